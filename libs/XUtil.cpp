// Small X services: the Shape extension probe, WM_PROTOCOLS client messages and the subwindow of an event.
#include "XUtil.h"

#include "TEvent.h"

#include <X11/extensions/shape.h>
#include <string.h>

// Keeps the result of the Shape extension query, sends WM_PROTOCOLS messages and reads the
// subwindow out of input events. The Shape variables stay 0 until TShapeInit runs, while the
// protocol atom is fetched at the first send.
int TShapesSupported = 0;
int TShapeEventBase = 0;
int TShapeErrorBase = 0;
Atom _XA_WM_PROTOCOLS = None;

void TShapeInit(Display *dpy)
{
  TShapesSupported = XShapeQueryExtension(dpy, &TShapeEventBase, &TShapeErrorBase);
}

void send_clientmessage(Display *disp, Window w, Atom a, Time timestamp)
{
  XClientMessageEvent ev;

  // Interned once and then kept for the process, which relies on later calls using the same X
  // server.
  if (_XA_WM_PROTOCOLS == None)
    _XA_WM_PROTOCOLS = XInternAtom(disp, "WM_PROTOCOLS", False);
  memset(&ev, 0, sizeof(ev));
  ev.type = ClientMessage;
  ev.window = w;
  ev.message_type = _XA_WM_PROTOCOLS;
  ev.format = 32;
  ev.data.l[0] = (long)a;
  ev.data.l[1] = (long)timestamp;
  // With an empty event mask, X delivers the event to the client that created w.
  TSendEvent(disp, w, False, 0L, (XEvent *)&ev);
}

Window GetSubwindowFromEvent(Display *, const XEvent *eventp)
{
  if (eventp == NULL)
    return None;
  switch (eventp->type) {
  case KeyPress:
  case KeyRelease:
    return eventp->xkey.subwindow;
  case ButtonPress:
  case ButtonRelease:
    return eventp->xbutton.subwindow;
  case MotionNotify:
    return eventp->xmotion.subwindow;
  case EnterNotify:
  case LeaveNotify:
    return eventp->xcrossing.subwindow;
  default:
    return None;
  }
}
