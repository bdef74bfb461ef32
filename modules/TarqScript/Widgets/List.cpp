// List widget: '|'-separated items in rows of a sunken box, with a scroll bar of its own.
#include "Kinds.h"

#include "TEvent.h"

#include <X11/keysym.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Shows a scrollable list of items and lets mouse or keys scroll it and pick one. xobj->title
// holds the items, value the selected item and value2 the first visible one, both counted from 1,
// with value 0 for no selection. The layout is recomputed from the widget by geom() at each use,
// so nothing cached can go stale. Input handlers change value or value2, redraw, and call
// SendMsg() only for a selection; holding an arrow or dragging the thumb loops inside the handler
// until the button is released.
struct ListGeom {
  int hc;       // row height
  int nvis;     // rows shown
  int n;        // items
  int maxfirst; // largest first visible item
};

ListGeom geom(XObj *xobj)
{
  ListGeom g;
  g.hc = xobj->Ffont->height + 3;
  g.nvis = (xobj->height - 8) / g.hc;
  g.n = CountOption(xobj->title);
  // The largest first item still fills the last row: a height of 100 and a 13-pixel font give rows
  // of 16 and 5 visible, so 12 items allow a first item of 8.
  g.maxfirst = g.n > g.nvis ? g.n - g.nvis + 1 : 1;
  return g;
}

void clamp_first(XObj *xobj)
{
  ListGeom g = geom(xobj);
  // The upper limit is at least 1, so the second test settles values of 0 or less.
  if (xobj->value2 > g.maxfirst)
    xobj->value2 = g.maxfirst;
  if (xobj->value2 < 1)
    xobj->value2 = 1;
}

XRectangle item_box(XObj *xobj)
{
  return XRectangle{6, 6, (unsigned short)(xobj->width - 35), (unsigned short)(xobj->height - 14)};
}

// The item under p in the item box: 0 past the last item, the last visible row for the strip at the bottom.
int row_at(XObj *xobj, XPoint p)
{
  ListGeom g = geom(xobj);
  int r = xobj->value2 + (p.y - 6) / g.hc;
  // This test comes before the strip's, so a strip lying past the last item also gives 0.
  // Otherwise, with 5 rows of 16 pixels starting at item 3, y = 90 computes item 8 and is brought
  // back to 7.
  if (r > g.n)
    return 0;
  if (r == xobj->value2 + g.nvis)
    r = xobj->value2 + g.nvis - 1;
  return r;
}

void select_at(XObj *xobj, XPoint p)
{
  int r = row_at(xobj, p);
  if (r != xobj->value) {
    xobj->value = r;
    DrawList(xobj, nullptr);
  }
  // Sent even when the selection did not change, so clicking the selected item again still reaches
  // the script.
  SendMsg(xobj, -1);
}

// Sets the first visible item and redraws the rows and the scroll bar when it changed.
void scroll_to(XObj *xobj, int first)
{
  if (first == xobj->value2)
    return;
  xobj->value2 = first;
  DrawCellule(xobj, nullptr);
  DrawVSbList(xobj, 0);
}

// Scrolls one row in dir (-1 up, 1 down) while the arrow at r is held.
void hold_arrow(XObj *xobj, XRectangle r, int dir)
{
  int state = dir < 0 ? 1 : 2;
  DrawVSbList(xobj, state);
  // Starting as "on" makes the first pass scroll at once. When the pointer comes back after
  // leaving, the arrow is first drawn pressed again.
  int was_on = 1;
  for (;;) {
    int on = PtInRect(PointerInObj(xobj), r);
    if (on) {
      if (was_on)
        Wait(8);
      else
        DrawVSbList(xobj, state);
      ListGeom g = geom(xobj);
      // The downward test lets value2 reach maxfirst and no further: with 12 items and 5 rows, 7
      // may still become 8. A list that fits entirely never scrolls.
      int can = dir < 0 ? xobj->value2 - 1 >= 1 : xobj->value2 <= g.n - g.nvis;
      if (can) {
        xobj->value2 += dir;
        DrawCellule(xobj, nullptr);
        if (was_on)
          DrawVSbList(xobj, state);
      }
    } else if (was_on) {
      DrawVSbList(xobj, 0);
    }
    was_on = on;
    // The wait only wakes the loop; the check after it takes the release and ends the hold.
    WaitXInput(ButtonRelease);
    XEvent rel;
    if (TCheckTypedEvent(dpy, ButtonRelease, &rel))
      break;
  }
  DrawVSbList(xobj, 0);
}

void trough(XObj *xobj, XPoint p)
{
  ListGeom g = geom(xobj);
  int T = xobj->height - 42;
  if (T <= 0 || g.n <= 0)
    return;
  int y0 = 19 + (xobj->value2 - 1) * (T - 8) / g.n;
  // The 8 extra pixels keep the thumb visible however many items there are; when all items fit, it
  // fills the trough.
  int t = g.nvis < g.n ? g.nvis * (T - 8) / g.n + 8 : T;
  if (p.y >= y0 && p.y <= y0 + t) {
    // The offset is fixed at the press, so later passes follow the pointer's travel rather than
    // its place on the thumb.
    int grab = p.y - g.hc / 2 - y0 + 2;
    for (;;) {
      int y = PointerInObj(xobj).y - grab;
      int first = g.n * (y - 19) / T;
      // The pointer may be dragged far beyond the trough, so the row is limited at both ends.
      first = first > g.maxfirst ? g.maxfirst : first;
      first = first < 1 ? 1 : first;
      scroll_to(xobj, first);
      WaitXInput(ButtonRelease);
      XEvent rel;
      if (TCheckTypedEvent(dpy, ButtonRelease, &rel))
        break;
    }
  } else if (p.y < y0) {
    // A press beside the thumb moves one page towards it: from item 8 with 5 rows, up goes to 3
    // and then to 1.
    int first = xobj->value2 - g.nvis;
    scroll_to(xobj, first < 1 ? 1 : first);
  } else {
    int first = xobj->value2 + g.nvis;
    scroll_to(xobj, first > g.maxfirst ? g.maxfirst : first);
  }
}

} // namespace

void InitList(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  // Leaves room for at least three rows: a 13-pixel font gives 62, and (62 - 8) / 16 is 3.
  int minh = 3 * xobj->Ffont->height + 23;
  xobj->width = xobj->width < 108 ? 108 : xobj->width;
  xobj->height = xobj->height < minh ? minh : xobj->height;
  ResizeObjWindow(xobj);
  clamp_first(xobj);
}

void DestroyList(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawList(XObj *xobj, XEvent *evp)
{
  DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 3, 2);
  DrawReliefRect(4, 4, xobj->width - 27, xobj->height - 8, xobj, 2, 3);
  clamp_first(xobj);
  DrawCellule(xobj, evp);
  DrawVSbList(xobj, 0);
}

void DrawCellule(XObj *xobj, XEvent *evp)
{
  clamp_first(xobj);
  ListGeom g = geom(xobj);
  int w = xobj->width, h = xobj->height;
  XRectangle clip = {10, 6, (unsigned short)(w - 39), (unsigned short)(h - 14)};
  for (int k = 0; k < g.nvis; k++) {
    int i = xobj->value2 + k;
    int cx = 8, cy = 8 + k * g.hc, cw = w - 35, ch = g.hc - 2;
    // For an expose event the row is cut to the exposed part, and untouched rows are skipped. A
    // row at y 24 to 38 with an exposure from 30 to 50 repaints 30 to 38.
    if (evp) {
      int x1 = cx > evp->xexpose.x ? cx : evp->xexpose.x;
      int y1 = cy > evp->xexpose.y ? cy : evp->xexpose.y;
      int x2 = cx + cw < evp->xexpose.x + evp->xexpose.width ? cx + cw : evp->xexpose.x + evp->xexpose.width;
      int y2 = cy + ch < evp->xexpose.y + evp->xexpose.height ? cy + ch : evp->xexpose.y + evp->xexpose.height;
      if (x2 <= x1 || y2 <= y1)
        continue;
      cx = x1;
      cy = y1;
      cw = x2 - x1;
      ch = y2 - y1;
    }
    char *s = GetMenuTitle(xobj->title, i);
    int tw = ObjTextWidth(xobj, s);
    // flags[3] picks the alignment: 1 centres, 3 aligns right, and other values start at 10. With
    // w = 200 and a 41-pixel text, x is 60, 130 or 10.
    int tx = xobj->flags[3] == 1 ? (w - 39 - tw) / 2 : xobj->flags[3] == 3 ? w - 29 - tw : 10;
    int base = xobj->Ffont->ascent + 8 + k * g.hc;
    // Tested before the selection, so a row with empty text is blanked and never highlighted.
    if (s[0] == 0) {
      XClearArea(dpy, xobj->win, cx, cy, cw, ch, False);
    } else if (i == xobj->value) {
      XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
      XFillRectangle(dpy, xobj->win, xobj->gc, cx, cy, cw, ch);
      MyDrawString(dpy, xobj, xobj->win, tx, base, s, 1, 0, 2, !xobj->flags[1], &clip, evp);
    } else {
      XClearArea(dpy, xobj->win, cx, cy, cw, ch, False);
      MyDrawString(dpy, xobj, xobj->win, tx, base, s, 1, 3, 0, !xobj->flags[1], &clip, evp);
    }
    // The text belongs to this loop and is freed on each pass.
    free(s);
  }
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

void DrawVSbList(XObj *xobj, int state)
{
  int w = xobj->width, h = xobj->height;
  ListGeom g = geom(xobj);
  DrawReliefRect(w - 23, 4, 19, h - 8, xobj, 2, 3);
  DrawArrowN(xobj, w - 20, 7, state == 1);
  DrawArrowS(xobj, w - 20, h - 20, state == 2);
  // XClearArea() takes a height of 0 as "to the bottom of the window", so the call is skipped when
  // no room is left.
  if (h - 40 > 0)
    XClearArea(dpy, xobj->win, w - 21, 20, 15, h - 40, False);
  int H = h - 38;
  int ty = 19 + (xobj->value2 - 1) * (H - 8) / g.n;
  int th = g.nvis < g.n ? g.nvis * (H - 8) / g.n + 8 : H;
  if (th > 0)
    DrawReliefRect(w - 21, ty, 15, th, xobj, 3, 2);
}

void EvtMouseList(XObj *xobj, XButtonEvent *ev)
{
  if (!ev)
    return;
  // Brings the event into the same widget-relative coordinates that PointerInObj() gives, since
  // the drag loops compare the two.
  XPoint p = {(short)(ev->x - xobj->x), (short)(ev->y - xobj->y)};
  int w = xobj->width, h = xobj->height;
  XRectangle up = {(short)(w - 20), 7, 12, 12};
  XRectangle down = {(short)(w - 20), (short)(h - 20), 12, 12};
  XRectangle bar = {(short)(w - 21), 19, 15, (unsigned short)(h - 42 > 0 ? h - 42 : 0)};
  if (PtInRect(p, item_box(xobj)))
    select_at(xobj, p);
  else if (PtInRect(p, up))
    hold_arrow(xobj, up, -1);
  else if (PtInRect(p, down))
    hold_arrow(xobj, down, 1);
  else if (PtInRect(p, bar))
    trough(xobj, p);
}

void EvtKeyList(XObj *xobj, XKeyEvent *ev)
{
  char buf[10];
  KeySym ks = 0;
  XLookupString(ev, buf, sizeof(buf), &ks, nullptr);
  // Keys act on the row under the pointer, not on the selected one.
  XPoint p = PointerInObj(xobj);
  int inbox = PtInRect(p, item_box(xobj));
  int item = inbox ? row_at(xobj, p) : 0;
  ListGeom g = geom(xobj);
  switch (ks) {
  case XK_Return:
    if (inbox)
      select_at(xobj, p);
    break;
  case XK_Up:
    // Once the view cannot scroll further, the pointer itself moves by one row, so the arrow keys
    // can still reach each visible item for Return.
    if (xobj->value2 == 1) {
      if (inbox && item > 1)
        TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, -g.hc);
    } else {
      scroll_to(xobj, xobj->value2 - 1);
    }
    break;
  case XK_Down:
    if (xobj->value2 >= g.maxfirst) {
      if (inbox && item >= 1 && item <= g.n - 1)
        TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, g.hc);
    } else {
      scroll_to(xobj, xobj->value2 + 1);
    }
    break;
  case XK_Prior:
    if (xobj->value2 > 1)
      scroll_to(xobj, xobj->value2 - g.nvis < 1 ? 1 : xobj->value2 - g.nvis);
    break;
  case XK_Next:
    if (xobj->value2 <= g.n - g.nvis)
      scroll_to(xobj, xobj->value2 + g.nvis > g.maxfirst ? g.maxfirst : xobj->value2 + g.nvis);
    break;
  case XK_Home:
    if (xobj->value2 > 1)
      scroll_to(xobj, 1);
    break;
  case XK_End:
    if (xobj->value2 < g.maxfirst)
      scroll_to(xobj, g.maxfirst);
    break;
  default:
    break;
  }
}

void ProcessMsgList(XObj *, unsigned long, unsigned long *) {}
