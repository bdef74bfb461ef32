// Root background handshake: how a program that sets the root background takes it over from the one before and publishes its pixmap.
#pragma once

#include <X11/Xlib.h>

// Steps before drawing: reads and deletes _XSETROOT_ID and ESETROOT_PMAP_ID (asking for prop_type:
// AnyPropertyType, or XA_PIXMAP so that a property of another type stays), kills the owner of each
// non-zero one-item PIXMAP value that still names a pixmap, and deletes _XROOTPMAP_ID when a retained
// pixmap was killed, unless keep_rootpmap is set. Returns 1 when a retained pixmap was killed.
int root_background_release(Display *dpy, Window root, Atom prop_type, int keep_rootpmap);

// The last step: with a retained pixmap (the caller set RetainPermanent) writes it into
// ESETROOT_PMAP_ID and then _XROOTPMAP_ID; with None writes 0 into _XSETROOT_ID.
void root_background_publish(Display *dpy, Window root, Pixmap retained);
