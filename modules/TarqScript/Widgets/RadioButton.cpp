// Radio button widget: a round indicator that a click or Return sets and reports.
#include "Track.h"

#include <X11/keysym.h>
#include <string.h>

namespace {

// Draws a round indicator and sets it on a click or Return. A press goes through TrackPress with
// radio_look, which empties the dot while the pointer is inside; a release inside sets value and
// sends the message, and one outside redraws the dot from value.
void dot(XObj *xobj, int on, int size)
{
  int c = xobj->height / 2;
  XSetForeground(dpy, xobj->gc, xobj->TabColor[on ? 1 : 0]);
  // X counts angles in 64ths of a degree, so 23040 is the full circle.
  XFillArc(dpy, xobj->win, xobj->gc, 2, c - 7, size, size, 0, 23040);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

void radio_look(XObj *xobj, int pressed, int)
{
  if (pressed)
    dot(xobj, 0, 9);
  else
    dot(xobj, xobj->value != 0, 8);
}

void set_and_send(XObj *xobj)
{
  // value is set, not toggled, so clicking a button that is already on sends the message again and
  // leaves it on.
  xobj->value = 1;
  dot(xobj, 1, 8);
  SendMsg(xobj, -1);
}

} // namespace

void InitRadioButton(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  xobj->height = xobj->Ffont->height + 5;
  xobj->width = TlocaleTextWidth(xobj->Ffont, xobj->title, strlen(xobj->title)) + 20;
  ResizeObjWindow(xobj);
}

void DestroyRadioButton(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawRadioButton(XObj *xobj, XEvent *evp)
{
  int c = xobj->height / 2;
  XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
  XDrawArc(dpy, xobj->win, xobj->gc, 1, c - 8, 11, 11, 45 * 64, 180 * 64);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
  XDrawArc(dpy, xobj->win, xobj->gc, 1, c - 8, 11, 11, 225 * 64, 180 * 64);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
  XDrawArc(dpy, xobj->win, xobj->gc, 2, c - 7, 9, 9, 0, 360 * 64);
  if (xobj->value)
    dot(xobj, 1, 9);
  MyDrawString(dpy, xobj, xobj->win, 16, c + 3, xobj->title, 1, 3, 0, !xobj->flags[1], nullptr, evp);
}

void EvtMouseRadioButton(XObj *xobj, XButtonEvent *)
{
  if (TrackPress(xobj, radio_look))
    set_and_send(xobj);
  else
    dot(xobj, xobj->value != 0, 8);
}

void EvtKeyRadioButton(XObj *xobj, XKeyEvent *ev)
{
  if (XLookupKeysym(ev, 0) == XK_Return)
    set_and_send(xobj);
}

void ProcessMsgRadioButton(XObj *, unsigned long, unsigned long *) {}
