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
// end, else the whole list.
void publish_list(published_list *pl, Window w, Atom property, Atom type, const std::vector<long> &items);
// A PropertyNotify of the property: one that no write of tarq's caused means another client changed it, and the
// next write replaces the whole list.
void published_list_property_notify(published_list *pl, const XPropertyEvent *pe);

// The root client lists (_NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING, _WIN_CLIENT_LIST) are marked when
// windows go and written once, by this, before tarq waits for input or sends module packets: a burst of
// windows that go costs one write of each list, not one per window. (A new window or a restack writes them
// at once, with the requests that map or move the frame.) The window list's order changes only after this
// wrote what the lists were marked with.
void flush_client_lists(void);
