// Display widgets: the item drawing, the engraved rectangle and the two level gauges.
#include "Kinds.h"

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "TEvent.h"

#include <X11/keysym.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

// Implements the widgets that mainly show something, plus helpers for colours, pointer position,
// text width and waiting that other kinds share. Each kind's Init handler settles colours, size
// and window, and its Draw handler then paints from the fields of XObj. The item drawing reports
// clicks and keys to the script through SendMsg(), while the rectangle and the gauges ignore
// input. The gauges share one set-up routine and one routine that turns value, within value2 to
// value3, into pixels.
void ComputeObjColors(XObj *xobj)
{
  // A negative colorset means the widget uses its own colour names. Either way the slots are 0
  // background, 1 foreground, 2 shadow and 3 highlight, and the drawing code passes these numbers
  // around as colour indexes.
  if (xobj->colorset < 0) {
    xobj->TabColor[1] = GetColor(xobj->forecolor);
    xobj->TabColor[0] = GetColor(xobj->backcolor);
    xobj->TabColor[3] = GetColor(xobj->hilicolor);
    xobj->TabColor[2] = GetColor(xobj->shadcolor);
  } else {
    AllocColorset(xobj->colorset);
    xobj->TabColor[1] = Colorset[xobj->colorset].fg;
    xobj->TabColor[0] = Colorset[xobj->colorset].bg;
    xobj->TabColor[3] = Colorset[xobj->colorset].hilite;
    xobj->TabColor[2] = Colorset[xobj->colorset].shadow;
  }
}

XPoint PointerInObj(XObj *xobj)
{
  Window root, child;
  int rx, ry, wx, wy;
  unsigned int mask;
  // The query is made against the parent window, so the widget's position is taken off: a pointer
  // at 120 with x = 100 gives 20. The result is negative or beyond the size when the pointer is
  // outside the widget.
  TQueryPointer(dpy, *xobj->ParentWin, &root, &child, &rx, &ry, &wx, &wy, &mask);
  XPoint p;
  p.x = (short)(wx - xobj->x);
  p.y = (short)(wy - xobj->y);
  return p;
}

namespace {

// A predicate used only to look: it returns False for every event, so XCheckIfEvent() scans the
// whole queue and removes nothing. A match is reported by overwriting the wanted type with -1,
// which no event type equals.
Bool is_type(Display *, XEvent *ev, XPointer arg)
{
  if (ev->type == *(int *)arg)
    *(int *)arg = -1;
  return False;
}

} // namespace

void WaitXInput(int type)
{
  // An ending event already read from the connection needs no further wait.
  XEvent ev;
  int want = type;
  // Finding no match also flushes the output buffer, so pending drawing reaches the server before
  // the wait below.
  XCheckIfEvent(dpy, &ev, is_type, (XPointer)&want);
  if (want == -1)
    return;
  // Pointer motions read in meanwhile (also while waiting for a reply) mean the pointer moved: the caller queries
  // it again. They are taken from the queue so that each one wakes the loop once; the host has no use for them.
  int moved = 0;
  while (XCheckTypedEvent(dpy, MotionNotify, &ev))
    moved = 1;
  if (moved)
    return;
  // poll() watches only the socket and would not notice events that Xlib has already moved into
  // its queue, so a queue that grew here ends the wait first.
  int before = QLength(dpy);
  if (XEventsQueued(dpy, QueuedAfterReading) > before)
    return;
  struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
  // There is no timeout: the module sleeps here until the server sends something. The read that
  // follows moves the data into the queue, where the caller's check for its ending event can find
  // it.
  poll(&pfd, 1, -1);
  XEventsQueued(dpy, QueuedAfterReading);
}

int ObjTextWidth(XObj *xobj, const char *s)
{
  return TlocaleTextWidth(xobj->Ffont, (char *)s, (int)strlen(s));
}

// ---- ItemDraw

void InitItemDraw(XObj *xobj)
{
  InitObjCommon(xobj, 0, 1);
  int fh = xobj->Ffont->height;
  int tw = ObjTextWidth(xobj, xobj->title);
  int empty = xobj->title[0] == 0;
  int minw = 0, minh = 0;
  // Three layouts: a title alone needs its text plus 2 pixels each way, an icon alone needs its
  // own size, and both together need the wider of the two. With neither, the script's size stands.
  if (!xobj->icon) {
    if (!empty) {
      minh = fh + 2;
      minw = tw + 2;
    }
  } else if (empty) {
    minh = xobj->icon_h;
    minw = xobj->icon_w;
  } else {
    minw = xobj->icon_w > tw + 2 ? xobj->icon_w : tw + 2;
    // With icon and title the height is set outright, not just raised to a minimum: a 32-pixel
    // icon and a 13-pixel font give 47.
    xobj->height = xobj->icon_h + fh + 2;
  }
  xobj->width = xobj->width < minw ? minw : xobj->width;
  xobj->height = xobj->height < minh ? minh : xobj->height;
  ResizeObjWindow(xobj);
  // -1 marks that no pointer position has been recorded yet; a click or key stores one here.
  xobj->value2 = -1;
  xobj->value3 = -1;
}

void DestroyItemDraw(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawItemDraw(XObj *xobj, XEvent *evp)
{
  // An expose event clears just its own area; a call without an event repaints the whole window.
  if (evp)
    XClearArea(dpy, xobj->win, evp->xexpose.x, evp->xexpose.y, evp->xexpose.width, evp->xexpose.height, False);
  else
    XClearWindow(dpy, xobj->win);
  DrawIconStr(0, xobj, 0, 1, 0, 1, nullptr, nullptr, evp);
}

void EvtMouseItemDraw(XObj *xobj, XButtonEvent *)
{
  // The position is queried afresh and the event is not read, which is why the Return key can call
  // this handler with a null event.
  XPoint p = PointerInObj(xobj);
  xobj->value2 = p.x;
  xobj->value3 = p.y;
  SendMsg(xobj, -1);
}

void EvtKeyItemDraw(XObj *xobj, XKeyEvent *ev)
{
  XPoint p = PointerInObj(xobj);
  xobj->value2 = p.x;
  xobj->value3 = p.y;
  char buf[10];
  KeySym ks = 0;
  XLookupString(ev, buf, sizeof(buf), &ks, nullptr);
  switch (ks) {
  case XK_Left:
    // The arrow keys move the real pointer by one pixel, relative to where it is, and stop at the
    // widget's edge: with a width of 100, Right works up to 98 and so ends at 99.
    if (xobj->value2 > 0)
      TWarpPointer(dpy, None, None, 0, 0, 0, 0, -1, 0);
    break;
  case XK_Right:
    if (xobj->value2 < xobj->width - 1)
      TWarpPointer(dpy, None, None, 0, 0, 0, 0, 1, 0);
    break;
  case XK_Up:
    if (xobj->value3 > 0)
      TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, -1);
    break;
  case XK_Down:
    if (xobj->value3 < xobj->height - 1)
      TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, 1);
    break;
  case XK_Return:
    EvtMouseItemDraw(xobj, nullptr);
    break;
  default:
    break;
  }
}

void ProcessMsgItemDraw(XObj *, unsigned long, unsigned long *) {}

// ---- Rectangle: a groove drawn on the main window; its own window is a placeholder outside it.

void InitRectangle(XObj *xobj)
{
  ComputeObjColors(xobj);
  // The GC is made for the parent window because that is where the groove is drawn.
  xobj->gc = tarqlib_XCreateGC(dpy, *xobj->ParentWin, 0, nullptr);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
  XSetBackground(dpy, xobj->gc, xobj->TabColor[0]);
  XSetLineAttributes(dpy, xobj->gc, 1, LineSolid, CapRound, JoinMiter);
  XSetWindowAttributes attr;
  xobj->win = XCreateWindow(dpy, *xobj->ParentWin, -1000, -1000, xobj->width, xobj->height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, 0, &attr);
}

void DestroyRectangle(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawRectangle(XObj *xobj, XEvent *)
{
  Window w = *xobj->ParentWin;
  int X = xobj->x, Y = xobj->y, W = xobj->width, H = xobj->height;
  // Shadow and highlight lines lie one pixel apart, which gives the engraved look. With X = 10 and
  // W = 100 the left pair is at 10 and 11, and the right pair at 108 and 109.
  XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
  XDrawLine(dpy, w, xobj->gc, X, Y, X + W - 1, Y);
  XDrawLine(dpy, w, xobj->gc, X, Y, X, Y + H - 1);
  XDrawLine(dpy, w, xobj->gc, X + 2, Y + H - 2, X + W - 2, Y + H - 2);
  XDrawLine(dpy, w, xobj->gc, X + W - 2, Y + 2, X + W - 2, Y + H - 2);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
  XDrawLine(dpy, w, xobj->gc, X + 1, Y + 1, X + W - 1, Y + 1);
  XDrawLine(dpy, w, xobj->gc, X + 1, Y + 1, X + 1, Y + H - 1);
  XDrawLine(dpy, w, xobj->gc, X + 1, Y + H - 1, X + W - 1, Y + H - 1);
  XDrawLine(dpy, w, xobj->gc, X + W - 1, Y + 1, X + W - 1, Y + H - 1);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

void EvtMouseRectangle(XObj *, XButtonEvent *) {}
void EvtKeyRectangle(XObj *, XKeyEvent *) {}
void ProcessMsgRectangle(XObj *, unsigned long, unsigned long *) {}

// ---- Dipsticks

namespace {

void init_dipstick(XObj *xobj, int minw, int minh, unsigned long background)
{
  ComputeObjColors(xobj);
  xobj->width = xobj->width < minw ? minw : xobj->width;
  xobj->height = xobj->height < minh ? minh : xobj->height;
  XSetWindowAttributes attr;
  attr.background_pixel = background;
  xobj->win = XCreateWindow(dpy, *xobj->ParentWin, xobj->x, xobj->y, xobj->width, xobj->height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWBackPixel, &attr);
  xobj->gc = tarqlib_XCreateGC(dpy, xobj->win, 0, nullptr);
  if (xobj->colorset >= 0)
    SetWindowBackground(dpy, xobj->win, xobj->width, xobj->height, &Colorset[xobj->colorset], Pdepth, xobj->gc, True);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
  XSetLineAttributes(dpy, xobj->gc, 1, LineSolid, CapRound, JoinMiter);
  // The range is settled before the value is clamped to it. A minimum of 20 with a maximum of 0
  // becomes 20 to 70, and a value of 5 then becomes 20. Equal limits are kept, and level_length()
  // answers them with 0.
  if (xobj->value3 < xobj->value2)
    xobj->value3 = xobj->value2 + 50;
  if (xobj->value < xobj->value2)
    xobj->value = xobj->value2;
  if (xobj->value > xobj->value3)
    xobj->value = xobj->value3;
  XSelectInput(dpy, xobj->win, ExposureMask);
}

// The level length for a trough of span pixels; 0 for an empty range, the level clamped to the range.
int level_length(XObj *xobj, int span)
{
  long range = (long)xobj->value3 - xobj->value2;
  if (range <= 0 || span <= 0)
    return 0;
  // The value is clamped again on a copy, so one changed since set-up cannot overrun the trough.
  // Multiplying before dividing keeps precision: span 96, range 0 to 50 and value 25 give 48.
  long v = xobj->value < xobj->value2 ? xobj->value2 : xobj->value;
  v = v > xobj->value3 ? xobj->value3 : v;
  return (int)((long)span * (v - xobj->value2) / range);
}

} // namespace

void InitHDipstick(XObj *xobj) { init_dipstick(xobj, 30, 11, xobj->TabColor[0]); }

void InitVDipstick(XObj *xobj)
{
  init_dipstick(xobj, 11, 30, x11base->TabColor[0]);
}

void DestroyHDipstick(XObj *xobj) { DestroyObjCommon(xobj); }
void DestroyVDipstick(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawHDipstick(XObj *xobj, XEvent *)
{
  DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 2, 3);
  int L = level_length(xobj, xobj->width - 4);
  if (L == 0)
    return;
  DrawReliefRect(2, 2, L, xobj->height - 4, xobj, 3, 2);
  // The bar's relief takes 2 pixels on each side, so a bar of 4 or less has no inside to fill; a
  // negative width would turn into a huge unsigned one.
  if (L - 4 >= 1)
    XFillRectangle(dpy, xobj->win, xobj->gc, 4, 4, L - 4, xobj->height - 8);
}

void DrawVDipstick(XObj *xobj, XEvent *)
{
  DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 2, 3);
  int L = level_length(xobj, xobj->height - 4);
  if (L == 0)
    return;
  // The level grows upwards from the bottom: with a height of 100 and L = 48 the bar starts at 50
  // and ends just above 98.
  DrawReliefRect(2, xobj->height - L - 2, xobj->width - 4, L, xobj, 3, 2);
  if (L - 4 >= 1)
    XFillRectangle(dpy, xobj->win, xobj->gc, 4, xobj->height - L, xobj->width - 8, L - 4);
}

void EvtMouseHDipstick(XObj *, XButtonEvent *) {}
void EvtKeyHDipstick(XObj *, XKeyEvent *) {}
void ProcessMsgHDipstick(XObj *, unsigned long, unsigned long *) {}
void EvtMouseVDipstick(XObj *, XButtonEvent *) {}
void EvtKeyVDipstick(XObj *, XKeyEvent *) {}
void ProcessMsgVDipstick(XObj *, unsigned long, unsigned long *) {}
