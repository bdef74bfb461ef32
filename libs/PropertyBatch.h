// Properties read in one round trip: GetProperty requests (and a shape query) sent together, the readers answered from their replies.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// One property of a batch: its window, its name and the most 32-bit units any reader asks of it.
struct property_batch_row {
  Window w;
  Atom property;
  long length;
};

// Sends one GetProperty request (from offset 0, of any type) per row without waiting, on the connection of dpy;
// the replies are read at the first lookup of each. A batch in place is dropped first.
void PropertyBatchSend(Display *dpy, const property_batch_row *rows, int n);
// Drops the batch: every later read goes to the server.
void PropertyBatchDrop(void);
// Forgets one property of the batch: a write or delete of it by this program makes its reply stale.
void PropertyBatchForget(Window w, Atom property);
// Adds the query of w's shape extents to the batch (the server must have the SHAPE extension); its answer is
// read by TShapeQueryExtents of w and dropped with the batch.
void PropertyBatchSendShapeQuery(Display *dpy, Window w);
// XShapeQueryExtents, answered once from the batch's query of w when there is one.
Status TShapeQueryExtents(Display *dpy, Window w, Bool *bounding_shaped, int *x_bounding, int *y_bounding,
                          unsigned int *w_bounding, unsigned int *h_bounding, Bool *clip_shaped, int *x_clip,
                          int *y_clip, unsigned int *w_clip, unsigned int *h_clip);

// XGetWindowAttributes with its results in one round trip: the attributes and the geometry are asked together
// (Xlib asks the second only once the first is answered). A window that is gone gives 0 without an error report.
Status TGetWindowAttributes(Display *dpy, Window w, XWindowAttributes *wa);

// XSync(dpy, False), the events read while it waits taken into Xlib's queue as they come rather than all at its
// end: a client flooding the connection while tarq is short of processor time would otherwise have everything the
// server holds for tarq read and kept at once.
void TSync(Display *dpy);

// XGetWindowProperty with the same arguments and results. A property of the batch is answered from its reply
// as the server would have answered (part of it, another type asked for, absent); a read that deletes a present
// property, a part the reply does not hold, or a failed reply go to the server.
int TGetWindowProperty(Display *dpy, Window w, Atom property, long offset, long length, Bool do_delete,
                       Atom req_type, Atom *ret_type, int *ret_format, unsigned long *ret_nitems,
                       unsigned long *ret_after, unsigned char **ret_prop);

// A property read through TGetWindowProperty when it is of the given type (any type for AnyPropertyType) and
// format and holds at least min_items items (an empty value too when min_items is 0): the value (longs for
// format 32, as Xlib gives them; freed with XFree) and *nitems its count; NULL, *nitems 0, otherwise. A value of another type or format, or shorter than
// its reader indexes, counts as absent. At most length 32-bit units are read (XGetWindowProperty's count); a
// longer value counts as absent when whole is set, else its rest is left unread.
unsigned char *TGetCheckedProperty(Display *dpy, Window w, Atom property, Atom type, int format,
                                   unsigned long min_items, long length, bool whole, unsigned long *nitems);

// The Xlib hint readers of the same names with X for T, with their results, reading through TGetWindowProperty.
Status TGetTextProperty(Display *dpy, Window w, XTextProperty *tp, Atom property);
Status TGetWMName(Display *dpy, Window w, XTextProperty *tp);
Status TGetWMIconName(Display *dpy, Window w, XTextProperty *tp);
Status TGetClassHint(Display *dpy, Window w, XClassHint *ch);
Status TGetWMProtocols(Display *dpy, Window w, Atom **protocols, int *count);
Status TGetWMColormapWindows(Display *dpy, Window w, Window **windows, int *count);
Status TGetCommand(Display *dpy, Window w, char ***argv, int *argc);
XWMHints *TGetWMHints(Display *dpy, Window w);
Status TGetTransientForHint(Display *dpy, Window w, Window *transient_for);
Status TGetWMNormalHints(Display *dpy, Window w, XSizeHints *hints, long *supplied);
