// Check box widget: a square box whose cross a click or Return toggles and reports.
#include "Track.h"

#include <X11/keysym.h>
#include <string.h>

namespace {

// Draws a check box and flips it on an accepted press or on Return. xobj->value holds the state:
// toggle_and_send() flips it, draws the box unpressed and runs the script, and its callers then
// draw the cross from whatever value holds by then. InitObjCommon() must come first, since sizes
// and positions are taken from Ffont.
void box(XObj *xobj, int pressed)
{
  int a = xobj->Ffont->ascent;
  if (pressed)
    DrawReliefRect(0, a - 11, xobj->height, xobj->height, xobj, 2, 3);
  else
    DrawReliefRect(0, a - 11, xobj->height, xobj->height, xobj, 3, 2);
}

void cross(XObj *xobj)
{
  int h = xobj->height;
  if (xobj->value) {
    XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
    XSetLineAttributes(dpy, xobj->gc, 2, LineSolid, CapProjecting, JoinMiter);
    XDrawLine(dpy, xobj->win, xobj->gc, 5, 5, h - 6, h - 6);
    XDrawLine(dpy, xobj->win, xobj->gc, 5, h - 6, h - 6, 5);
    XSetLineAttributes(dpy, xobj->gc, 1, LineSolid, CapRound, JoinMiter);
  } else {
    // Unchecked, an earlier cross has to be erased: with h = 18 this clears 10 x 10 pixels from
    // 4,4, around line ends at 5 and 12.
    XClearArea(dpy, xobj->win, 4, 4, h - 8, h - 8, False);
  }
}

void check_look(XObj *xobj, int pressed, int) { box(xobj, pressed); }

void toggle_and_send(XObj *xobj)
{
  xobj->value = xobj->value == 0 ? 1 : 0;
  box(xobj, 0);
  SendMsg(xobj, -1);
}

} // namespace

void InitCheckBox(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  xobj->height = xobj->Ffont->height + 5;
  xobj->width = TlocaleTextWidth(xobj->Ffont, xobj->title, strlen(xobj->title)) + 30;
  ResizeObjWindow(xobj);
}

void DestroyCheckBox(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawCheckBox(XObj *xobj, XEvent *evp)
{
  box(xobj, 0);
  MyDrawString(dpy, xobj, xobj->win, 23, xobj->Ffont->ascent, xobj->title, 1, 3, 0, !xobj->flags[1], nullptr, evp);
  if (xobj->value)
    cross(xobj);
}

void EvtMouseCheckBox(XObj *xobj, XButtonEvent *)
{
  if (TrackPress(xobj, check_look))
    toggle_and_send(xobj);
  // Runs even when the press did not count, and after the script, so a value set by the script is
  // the one shown.
  cross(xobj);
}

void EvtKeyCheckBox(XObj *xobj, XKeyEvent *ev)
{
  if (XLookupKeysym(ev, 0) == XK_Return) {
    toggle_and_send(xobj);
    cross(xobj);
  }
}

void ProcessMsgCheckBox(XObj *, unsigned long, unsigned long *) {}
