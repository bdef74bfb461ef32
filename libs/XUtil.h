// Small X services: the Shape extension probe, WM_PROTOCOLS client messages and the subwindow of an event.
#pragma once

#include <X11/Xlib.h>

// Whether the X server has the SHAPE extension, and its first event and error numbers
// (ShapeNotify is TShapeEventBase + 0). Set by TShapeInit.
extern int TShapesSupported;
extern int TShapeEventBase;
extern int TShapeErrorBase;

// The WM_PROTOCOLS atom; interned on first use when still 0.
extern Atom _XA_WM_PROTOCOLS;

// Probes the SHAPE extension; called once at start.
void TShapeInit(Display *dpy);

// Sends w a WM_PROTOCOLS ClientMessage (format 32) with the protocol atom a and
// timestamp in its first two data words, without propagation and with no event mask.
void send_clientmessage(Display *disp, Window w, Atom a, Time timestamp);

// The subwindow of a key, button, motion or crossing event; None for other or null events.
Window GetSubwindowFromEvent(Display *dpy, const XEvent *eventp);
