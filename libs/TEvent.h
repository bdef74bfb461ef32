// Event-reading wrappers: every program reads X events through these, which keep the current event, the previous one and the last server timestamp.
#pragma once

#include <X11/Xlib.h>

// Read group: block until an event is there; it becomes the current event.
int TNextEvent(Display *display, XEvent *event_return);
int TMaskEvent(Display *display, long event_mask, XEvent *event_return);
int TWindowEvent(Display *display, Window w, long event_mask, XEvent *event_return);
int TIfEvent(Display *display, XEvent *event_return,
             Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg);

// Check group: never block; only a found event becomes current.
int TCheckIfEvent(Display *display, XEvent *event_return,
                  Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg);
int TCheckMaskEvent(Display *display, long event_mask, XEvent *event_return);
int TCheckTypedEvent(Display *display, int event_type, XEvent *event_return);
int TCheckTypedWindowEvent(Display *display, Window w, int event_type, XEvent *event_return);
int TCheckWindowEvent(Display *display, Window w, long event_mask, XEvent *event_return);
// Removes every queued event of the type in one pass over the queue (after reading what the server has sent),
// and hands each to take in queue order; the last becomes current. Returns how many. A search by
// TCheckTypedEvent in a loop walks the queue from its head for each event.
int TCheckTypedEvents(Display *display, int event_type, void (*take)(const XEvent *, void *), void *arg);

// Like TCheckIfEvent and TCheckPeekIfEvent over what Xlib's queue holds now, without reading the connection: for a
// search right after a count (tev_queued_count) has read what the server sent, which must see every event of a
// reordered type that is queued (tev_reorder_queued_per_window).
int TCheckIfQueued(Display *display, XEvent *event_return, Bool (*predicate)(Display *, XEvent *, XPointer),
                   XPointer arg);
int TCheckPeekIfQueued(Display *display, XEvent *event_return, Bool (*predicate)(Display *, XEvent *, XPointer),
                       XPointer arg);

// Peek group: the event stays queued; only the timestamp may move.
int TPeekEvent(Display *display, XEvent *event_return);
int TPeekIfEvent(Display *display, XEvent *event_return,
                 Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg);
// Searches the queue without removing anything; the predicate sees the queued
// events in order up to and including the first match, each exactly once.
int TCheckPeekIfEvent(Display *display, XEvent *event_return,
                      Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg);

// Counts the queued events of one type on display (only those select takes, all without one), from now on.
// The count never falls below what Xlib's queue holds, so a count of 0 answers a search of the whole queue.
void tev_count_queued(Display *display, int type, Bool (*select)(const XEvent *));
// Drops the events of one type on display that drop takes (all without it) as Xlib converts them, from now on:
// nothing handles them, and a client could otherwise make the server send them faster than the queue drains.
// The type is counted (tev_count_queued, all of it unless it is counted already); the events dropped are never
// part of its count.
void tev_drop_events(Display *display, int type, Bool (*drop)(const XEvent *));
// Frees the slots of Xlib's event queue that it keeps for reuse; the queue gets new ones as it needs them.
void tev_release_queue_slots(Display *display);
// Hands observe every event of one type on display as Xlib converts it, before any drop or bound, from now on
// (one observer for a type): what the server reports is seen whatever becomes of the event in the queue. The type
// is counted (tev_count_queued, all of it unless it is counted already).
void tev_observe_events(Display *display, int type, void (*observe)(const XEvent *));
// Reads what the server has sent so far, then returns the count of the type, or -1 when it is not counted or
// an event left the queue uncounted.
int tev_queued_count(Display *display, int type);
// Also counts the events of a counted type per window, the one key names for an event (so that a search for
// the events of one window is skipped when none is queued). Call after tev_count_queued of the type.
void tev_count_queued_per_window(Display *display, int type, Window (*key)(const XEvent *));
// Like tev_queued_count, for the events of the type that key gives w.
int tev_queued_count_of(Display *display, int type, Window w);
// Bounds the queue of a type counted per window: while limit events of the type for one window are queued,
// further ones for it are dropped as Xlib converts them, until handling the queued ones makes room. So a client
// that sends events about a window faster than they can be handled costs a lookup for each instead of a place
// in a queue that it would fill faster than it drains, and the events of other windows keep their turn. Nothing
// is dropped once an event has left the queue uncounted: the counts may then be short.
void tev_limit_queued_per_window(Display *display, int type, int limit);
// Merges the events of a type counted per window: the window's next event is not queued but merged into the
// window's last queued event of the type (queued) when mergeable(queued, next) takes it (next alone does all that
// the two would); one that it does not take is queued, and later ones are merged into it, until a closing event
// (tev_close_limit_on) comes. A client that repeats such a request without pause so costs a count for each instead
// of a place in the queue. Nothing is merged once an event has left the queue uncounted.
void tev_merge_queued_per_window(Display *display, int type, Bool (*mergeable)(const XEvent *queued,
                                                                                const XEvent *next));
// Reorders the events of a merged type (tev_merge_queued_per_window) that reorderable takes: while only such events
// (of any window) and events of the between types, which must be counted, were queued after a window's event that
// it takes, the window's next one that it takes replaces that one: the earlier one leaves its place, those queued
// after it move up by one, and the new one takes the last of their places (before the between events queued
// among them), with the earlier one and those merged into it counted as merged into it (tev_take_merged). An event
// leaving the queue from among them leaves them; any other event ends them. A search that reads the connection
// may miss such an event moved up into a place it had looked at before it read: it is still queued, in its turn. So a client repeating such requests for a few windows in turn without
// pause costs a place in the queue for each window, where each request would take one. For events whose effect
// a later one of the same window undoes whatever came between (a raise of a window to the top).
void tev_reorder_queued_per_window(Display *display, int type, Bool (*reorderable)(const XEvent *),
                                   const int *between, int n_between);
// The window of the last event of a type counted per window that was queued or merged into a queued one, as its
// key names it (for a merge rule: whether another window's event came after the one it would merge into).
Window tev_last_queued_key(int type);
// For the handling of an event of the type for w that has left the queue: how many later events were merged into
// it (the last of them in *last), and forgets them; 0 when none were.
long tev_take_merged(Display *display, int type, Window w, XEvent *last);
// How many events of the type the bound has dropped since the last call.
long tev_take_dropped_count(int type);
// An event of closing_type (a counted type) for a window, the one closing_key names, closes the limit and the
// merging of the type for that window: its events queued before the closing event no longer count against the
// limit, so the window's next ones are queued again (a withdrawal between two map requests must not lose the
// second), and none is merged into them (a request after new size hints is served under those). Call after
// tev_count_queued_per_window of the type; one closing type for a type.
void tev_close_limit_on(Display *display, int type, int closing_type, Window (*closing_key)(const XEvent *));
// Bounds the queue of a counted type as a whole: while limit events of the type are queued, further ones are
// dropped as Xlib converts them (merges still take theirs), whatever window they name. Nothing is dropped once
// an event has left the queue uncounted.
void tev_limit_queued(Display *display, int type, int limit);
// How many events of the type the bound of the whole queue has dropped since the last call.
long tev_take_dropped_over_total(int type);
// A search of the whole queue found no event of the type for w: its count starts again from 0 (an event that
// left around the wrappers kept it high).
void tev_note_none_queued_of(Display *display, int type, Window w);

// Reads of changed properties. A read of window w's property atom made by request serial makes the changes
// of it that the server reported before that request stale: the read gets the newest value. Where PropertyNotify
// is counted on display (tev_count_queued), a stale change is dropped as Xlib converts it and never queued, and
// so is a change of a property read before when the window's last queued change is a new value of the same
// property that is still queued: its handling reads the newer value. So a client changing a property without
// pause costs a lookup per change instead of a place in the queue, which it would otherwise fill faster than it
// drains.
void tev_note_property_read(Display *display, Window w, Atom atom, unsigned long serial);
// Whether a change already queued is stale.
bool tev_is_stale_property_change(const XPropertyEvent *pe);
// Forgets the reads of w's properties (it is no longer managed).
void tev_forget_property_reads(Window w);

// Puts an event back and makes the event before the last read current again.
int TPutBackEvent(Display *display, XEvent *event);

// Pass-through wrappers: they change none of the kept state.
int TAllowEvents(Display *display, int event_mode, Time time);
int TEventsQueued(Display *display, int mode);
XTimeCoord *TGetMotionEvents(Display *display, Window w, Time start, Time stop, int *nevents_return);
int TPending(Display *display);
// Sends the requests Xlib still holds; does nothing when it holds none (XFlush reads the connection even then).
void TFlushHeldRequests(Display *display);
int TQLength(Display *display);
int TQueryPointer(Display *display, Window w, Window *root_return, Window *child_return,
                  int *root_x_return, int *root_y_return, int *win_x_return, int *win_y_return,
                  unsigned int *mask_return);
int TSendEvent(Display *display, Window w, Bool propagate, long event_mask, XEvent *event_send);
int TWarpPointer(Display *display, Window src_w, Window dest_w, int src_x, int src_y,
                 unsigned int src_width, unsigned int src_height, int dest_x, int dest_y);
// Warps, then records the new root position in ev when dest_w is the default root window.
int TWarpPointerUpdateEvpos(XEvent *ev, Display *display, Window src_w, Window dest_w,
                            int src_x, int src_y, unsigned int src_width,
                            unsigned int src_height, int dest_x, int dest_y);

// The last event timestamp: moves forward only, unless a time more than 30 s older arrives.
Time tev_get_evtime(void);
// Copy the current event into the caller's record (two names, one operation).
void tev_get_last_event(XEvent *ev);
void tev_copy_last_event(XEvent *dest);
// Address of the current-event storage; its contents change with every read or fake.
XEvent *tev_get_last_event_address(void);
// Root pointer position at event e, or a fresh pointer query on w for events without one.
int tev_get_evpos_or_query(Display *dpy, Window w, const XEvent *e, int *ret_x, int *ret_y);
// Overwrites the root position of key, button and same-screen motion events; 1 when set.
int tev_set_evpos(XEvent *e, int x, int y);
// Makes a copy of *ev the current event without moving the timestamp.
void tev_fake_event(XEvent *ev);
// A heap copy of the current event, and putting it back (which frees it).
void *tev_save_event(void);
void tev_restore_event(void *saved);
// An event of type 0: all zero except the current event's serial and the display.
void tev_make_null_event(XEvent *ev, Display *dpy);
