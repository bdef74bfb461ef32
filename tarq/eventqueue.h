// Event queue utilities: dropping and merging queued events, pending exposures, button release, synthetic EnterNotify, sync mode.
#pragma once

#include <X11/Xlib.h>

#include "functions.h"

struct TarqWindow;

// Removes every queued Expose event of w; returns how many.
int flush_expose(Window w);
// Removes every queued Expose event of w and widens e's rectangle to cover them; returns how many.
int flush_accumulate_expose(Window w, XEvent *e);
// Dispatches every queued exposure event now, leaving the current event as it was.
void handle_all_expose(void);
// Starts counting the queued events that the searches for each new window and for the later requests of a
// configuring window look for, and bounds the client messages queued for each window (once, at start-up).
void count_queued_events(void);
// Merges the changes of a client window's shape that arrive while one of the window is queued (once, after the
// Shape extension is set up, whose converter the count wraps).
void count_queued_shape_changes(void);
// Drops the property changes that no handler reads as they arrive (once, when the root properties tarq writes
// are known).
void drop_unused_property_changes(void);
// Logs how many client messages the queue's bound for each window has dropped, at most every few seconds.
void report_dropped_client_messages(void);
// False when no withdrawal sent by a client can be queued, so the search for one can be left out.
bool may_hold_withdrawal(void);
// Takes the root's children that a query of the tree found as existing (the server reports the later ones).
void note_top_level_windows(const Window *children, unsigned int count);
// False when w is no child of the root as far as the server has reported (made up, destroyed or embedded), once
// the windows there before tarq are known.
bool may_be_top_level(Window w);
// Whether the destruction of window w is queued (a map request of a window already gone asks for nothing).
bool is_destruction_queued(Window w);
// False when no event of a type count_queued_events counts (FocusIn, ColormapNotify, ...) can be queued, so
// that a search for one can be left out.
bool may_hold_event_of_type(int type);
// After a sync, removes every queued event matching the mask (of window w); returns how many.
int discard_events(long event_mask);
int discard_window_events(Window w, long event_mask);
// After a sync, removes every queued PropertyNotify of w for atom; returns how many.
int flush_property_notify(Atom atom, Window w);
// Whether e brings a new window up: its MapRequest, or the MapNotify that a window reports to itself (a client's,
// on which its frame's parts are mapped and drawn). The waits for the user's input hand these to the dispatcher,
// so that a window that maps meanwhile shows framed and drawn at once, not when the user is done.
bool is_new_window_event(const XEvent *e);
// The same as a queue predicate for TCheckIfEvent.
Bool test_new_window_event(Display *display, XEvent *event, XPointer arg);
// Returns when no mouse button is held any more; exposures are handled meanwhile when asked, and new windows.
void WaitForButtonsUp(Bool do_handle_expose);
// Hands the EnterNotify handler a synthetic event for the window under the pointer.
void CoerceEnterNotifyOnCurrentWindow(void);
// False when no request of client window w that changes its geometry can be queued, so that the search for one
// can be left out (O(1)): a queued change of its size hints alone would end a merge of requests all the same.
bool may_hold_resizing_request(Window w);
// A search of the whole queue found none of those events of w.
void note_no_resizing_event(Window w);
// For a configure request that has left the queue: it takes the values of the last of its window's requests that
// were merged into it (they set the same ones), which are answered with it; returns how many were.
long take_merged_requests(XConfigureRequestEvent *cre);
// 1 when a PropertyNotify of WM_NORMAL_HINTS on fw's client is queued.
int is_resizing_event_pending(struct TarqWindow *fw);
// Synchronous X connection: 1 on, -1 invert, anything else off.
void sync_server(int toggle);

void CMD_XSynchronize(F_CMD_ARGS);
void CMD_XSync(F_CMD_ARGS);
