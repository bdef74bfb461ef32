// Root window lists of managed clients, written only as far as they changed since tarq last wrote them.
#pragma once

#include <deque>
#include <vector>

#include <X11/Xlib.h>

// What tarq last wrote to one root list property, and the serials of its writes whose PropertyNotify is due.
struct published_list
{
	std::vector<long> items;
	bool is_known = false;
	std::deque<unsigned long> pending_serials;
};

// Writes items to the property of w: nothing when it holds them already, an append when they only add to its
// end, a prepend when they only add to its start, else the whole list. The first unchanged items of items are known to equal what was last written
// (everything when only appends happened since): an append then costs what it adds, not the whole list.
void publish_list(published_list *pl, Window w, Atom property, Atom type, const std::vector<long> &items,
	size_t unchanged = 0);
// A PropertyNotify of the property: one that no write of tarq's caused means another client changed it, and the
// next write replaces the whole list.
void published_list_property_notify(published_list *pl, const XPropertyEvent *pe);

// The root client lists (_NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING, _WIN_CLIENT_LIST) are marked when
// windows go and written once, by this, before tarq waits for input or sends module packets: a burst of
// windows that go costs one write of each list, not one per window. (A new window or a restack writes them
// at once, with the requests that map or move the frame.) The window list's order changes only after this
// wrote what the lists were marked with.
void flush_client_lists(void);

struct TarqWindow;

// The window list headed by Scr.TarqRoot (next/prev), together with an array of its client windows in the same
// order, kept so that _NET_CLIENT_LIST and _WIN_CLIENT_LIST are written without walking the windows.
// Empties the list (at start-up, before any window is managed).
void window_list_reset(void);
// Links fw at the end of the list.
void window_list_append(TarqWindow *fw);
// Unlinks fw from the list (nothing when it is not on it).
void window_list_remove(TarqWindow *fw);
// Moves fw, on the list, to its front; with do_rotate the windows before fw go behind the last one instead.
void window_list_to_front(TarqWindow *fw, bool do_rotate);
// The last window of the list; Scr.TarqRoot when the list is empty.
TarqWindow *window_list_last(void);
// Brings the array up to date with fw's WindowListSkip after its style was set again.
void window_list_skip_changed(TarqWindow *fw);
// The client windows in window-list order; those of windows without WindowListSkip; and, for each, how many of
// its first items are unchanged since the last call of the matching *_written.
const std::vector<long> &window_list_clients(size_t *unchanged);
const std::vector<long> &window_list_unskipped_clients(size_t *unchanged);
void window_list_clients_written(void);
void window_list_unskipped_clients_written(void);

// The stacking ring's client windows, bottom-most first, kept as the ring changes: the ring's link and unlink
// primitives report each window of the ring headed by Scr.TarqRoot that they move (temporary rings are not
// followed).
// Empties the array with the ring.
void stacking_array_reset(void);
// t was just linked into a ring: recorded when it is the main ring.
void stacking_array_linked(TarqWindow *t);
// t is about to be unlinked from its ring.
void stacking_array_unlinked(TarqWindow *t);
const std::vector<long> &stacking_clients(size_t *unchanged);
void stacking_clients_written(void);
