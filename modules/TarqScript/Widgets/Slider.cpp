// Slider widgets (horizontal and vertical scroll bars) and the two-arrow spinner.
#include "Kinds.h"

#include "TEvent.h"

#include <X11/keysym.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

namespace {

// Lets the user pick a number between value2 and value3, with a thumb on a horizontal or vertical
// track or with two arrows. Both sliders share drag for the mouse and key_step for the arrow keys;
// these hide the thumb, change value, draw the thumb again and send a message. HideThumbH and
// HideThumbV work out the thumb's place from value, so they must run before value changes. The
// spinner draws no number, wraps at its bounds where the sliders stop, and repeats while an arrow
// is held.
int number_width(XObj *xobj, int n)
{
  char s[16];
  snprintf(s, sizeof(s), "%d", n);
  return ObjTextWidth(xobj, s);
}

void draw_number(XObj *xobj, int x, int y, int n, XEvent *evp)
{
  char s[16];
  snprintf(s, sizeof(s), "%d", n);
  MyDrawString(dpy, xobj, xobj->win, x, y, s, 1, 3, 0, !xobj->flags[1], nullptr, evp);
}

// The thumb's left edge; at the minimum end when the range or the travel is empty.
int thumb_x(XObj *xobj)
{
  long range = (long)xobj->value3 - xobj->value2;
  if (range <= 0 || xobj->width - 36 <= 0)
    return 2;
  // The travel is the width less 36. At width 136 with bounds 0 and 10, value 3 gives 100 * 3 / 10
  // + 2 = 32.
  return (int)((long)(xobj->width - 36) * (xobj->value - xobj->value2) / range + 2);
}

// The thumb's top edge; the minimum is at the bottom.
int thumb_y(XObj *xobj)
{
  long range = (long)xobj->value2 - xobj->value3;
  if (range >= 0 || xobj->height - 36 <= 0)
    return (xobj->height - 36 > 0 ? xobj->height - 36 : 0) + 2;
  // Range and offset are both counted from the maximum, so their signs cancel: height 136, bounds
  // 0 and 10 and value 3 give 100 * -7 / -10 + 2 = 72.
  return (int)((long)(xobj->height - 36) * (xobj->value - xobj->value3) / range + 2);
}

void init_slider(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  // An empty or reversed range becomes ten wide, since the thumb and drag formulas need value3
  // above value2.
  if (xobj->value3 - xobj->value2 < 1)
    xobj->value3 = xobj->value2 + 10;
  if (xobj->value < xobj->value2 || xobj->value > xobj->value3)
    xobj->value = xobj->value2;
}

// The value under the pointer along a travel of span pixels from lo to hi; 0 when the travel or range is empty.
int drag_value(int p, int span, int lo, int hi, int *out)
{
  // The caller keeps p between 15 and span - 21, so the two ends give exactly lo and hi. With span
  // 136, lo 0 and hi 10, p 65 scales to 50 * 136 / 100 = 68, and 68 * 10 / 136 gives 5.
  if (span - 36 <= 0 || hi == lo)
    return 0;
  *out = (int)(lo + ((long)(p - 15) * span / (span - 36)) * ((long)hi - lo) / span);
  return 1;
}

void drag(XObj *xobj, XButtonEvent *ev, int vertical)
{
  // A slider with any travel yields positions from 15 up, so starting at 0 makes the first pass
  // act on the press itself, before any movement.
  int previous = 0, reported = -1;
  for (;;) {
    XPoint pt = PointerInObj(xobj);
    int span = vertical ? xobj->height : xobj->width;
    int p = vertical ? pt.y : pt.x;
    p = p < 15 ? 15 : p;
    p = p > span - 21 ? span - 21 : p;
    if (p != previous) {
      previous = p;
      int nv;
      // The vertical call swaps the bounds, so the top of the window stands for the maximum.
      int ok = vertical ? drag_value(p, span, xobj->value3, xobj->value2, &nv)
                        : drag_value(p, span, xobj->value2, xobj->value3, &nv);
      if (ok && (xobj->value3 - xobj->value2) > 0 && nv != reported) {
        vertical ? HideThumbV(xobj) : HideThumbH(xobj);
        xobj->value = nv;
        vertical ? DrawThumbV(xobj, nullptr) : DrawThumbH(xobj, nullptr);
        reported = nv;
        SendMsg(xobj, -1);
        // Gets the new thumb onto the screen, then pauses 10 ms, which holds a fast drag to about
        // a hundred messages a second at most.
        XSync(dpy, False);
        struct timespec ts = {0, 10000000};
        nanosleep(&ts, nullptr);
      }
    }
    // Return comes in with a null event: the thumb jumps once to the pointer and no release is
    // awaited.
    if (!ev)
      break;
    WaitXInput(ButtonRelease);
    XEvent rel;
    if (TCheckTypedEvent(dpy, ButtonRelease, &rel))
      break;
  }
}

// One key step: down when dir is -1 and the value is above the minimum, up when 1 and below the maximum.
void key_step(XObj *xobj, int dir, int vertical)
{
  if ((dir < 0 && xobj->value <= xobj->value2) || (dir > 0 && xobj->value >= xobj->value3))
    return;
  vertical ? HideThumbV(xobj) : HideThumbH(xobj);
  xobj->value += dir;
  vertical ? DrawThumbV(xobj, nullptr) : DrawThumbH(xobj, nullptr);
  SendMsg(xobj, -1);
}

KeySym key_sym(XKeyEvent *ev)
{
  char buf[10];
  // 0 matches none of the callers' cases, so a key without a symbol does nothing.
  KeySym ks = 0;
  XLookupString(ev, buf, sizeof(buf), &ks, nullptr);
  return ks;
}

} // namespace

// ---- Horizontal slider

void InitHScrollBar(XObj *xobj)
{
  // Goes first because it may change the bounds, whose printed widths set the minimum width below.
  init_slider(xobj);
  // The height follows from the font alone and replaces any earlier one, while the width is only
  // raised when too small.
  xobj->height = 2 * xobj->Ffont->height + 30;
  int minw = number_width(xobj, xobj->value2) + number_width(xobj, xobj->value3) + 20;
  xobj->width = xobj->width < minw ? minw : xobj->width;
  ResizeObjWindow(xobj);
}

void DestroyHScrollBar(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawThumbH(XObj *xobj, XEvent *evp)
{
  int x = thumb_x(xobj), y = xobj->height / 2 - 11;
  DrawReliefRect(x, y, 32, 22, xobj, 3, 2);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
  XDrawLine(dpy, xobj->win, xobj->gc, x + 15, y + 3, x + 15, y + 19);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
  XDrawLine(dpy, xobj->win, xobj->gc, x + 16, y + 3, x + 16, y + 19);
  int tw = number_width(xobj, xobj->value);
  // Centred over the thumb's grip lines, so the number travels with the thumb.
  draw_number(xobj, x + 15 - tw / 2, y - xobj->Ffont->descent - 4, xobj->value, evp);
}

void HideThumbH(XObj *xobj)
{
  XClearArea(dpy, xobj->win, thumb_x(xobj), xobj->height / 2 - 11, 32, 22, False);
  // The value's text lies in this strip above the track. The test matters because XClearArea takes
  // a height of 0 as everything down to the window's bottom.
  if (xobj->height / 2 - 15 > 0)
    XClearArea(dpy, xobj->win, 0, 0, xobj->width, xobj->height / 2 - 15, False);
}

void DrawHScrollBar(XObj *xobj, XEvent *evp)
{
  int w = xobj->width, h = xobj->height;
  DrawThumbH(xobj, evp);
  // The track is 26 high and the thumb 22, which leaves 2 pixels above and below for the relief.
  DrawReliefRect(0, h / 2 - 13, w, 26, xobj, 2, 3);
  int base = h / 2 - 13 + xobj->Ffont->ascent + 26;
  draw_number(xobj, 4, base, xobj->value2, evp);
  draw_number(xobj, w - number_width(xobj, xobj->value3) - 4, base, xobj->value3, evp);
}

void EvtMouseHScrollBar(XObj *xobj, XButtonEvent *ev) { drag(xobj, ev, 0); }

void EvtKeyHScrollBar(XObj *xobj, XKeyEvent *ev)
{
  switch (key_sym(ev)) {
  case XK_Left:
    key_step(xobj, -1, 0);
    break;
  case XK_Right:
    key_step(xobj, 1, 0);
    break;
  case XK_Return:
    EvtMouseHScrollBar(xobj, nullptr);
    break;
  default:
    break;
  }
}

void ProcessMsgHScrollBar(XObj *, unsigned long, unsigned long *) {}

// ---- Vertical slider

void InitVScrollBar(XObj *xobj)
{
  init_slider(xobj);
  int minh = 2 * xobj->Ffont->height + 30;
  xobj->height = xobj->height < minh ? minh : xobj->height;
  int a = number_width(xobj, xobj->value2), b = number_width(xobj, xobj->value3);
  // The track is centred with the value on its left and the bounds on its right, so the wider
  // bound is counted twice.
  xobj->width = 2 * (a > b ? a : b) + 30;
  ResizeObjWindow(xobj);
}

void DestroyVScrollBar(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawThumbV(XObj *xobj, XEvent *evp)
{
  int x = xobj->width / 2 - 10, y = thumb_y(xobj);
  DrawReliefRect(x, y, 20, 32, xobj, 3, 2);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
  XDrawLine(dpy, xobj->win, xobj->gc, x + 3, y + 15, x + 17, y + 15);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
  XDrawLine(dpy, xobj->win, xobj->gc, x + 3, y + 16, x + 17, y + 16);
  int tw = number_width(xobj, xobj->value);
  // The text ends 6 pixels left of the thumb, inside the column that HideThumbV clears.
  draw_number(xobj, x - tw - 6, y + xobj->Ffont->ascent / 2 + 13, xobj->value, evp);
}

void HideThumbV(XObj *xobj)
{
  XClearArea(dpy, xobj->win, xobj->width / 2 - 10, thumb_y(xobj), 20, 32, False);
  if (xobj->width / 2 - 14 > 0)
    XClearArea(dpy, xobj->win, 0, 0, xobj->width / 2 - 14, xobj->height, False);
}

void DrawVScrollBar(XObj *xobj, XEvent *evp)
{
  int w = xobj->width, h = xobj->height;
  DrawThumbV(xobj, evp);
  DrawReliefRect(w / 2 - 12, 0, 24, h, xobj, 2, 3);
  // The minimum stands at the bottom and the maximum at the top, matching thumb_y.
  draw_number(xobj, w / 2 + 14, h - xobj->Ffont->descent - 2, xobj->value2, evp);
  draw_number(xobj, w / 2 + 14, xobj->Ffont->ascent + 2, xobj->value3, evp);
}

void EvtMouseVScrollBar(XObj *xobj, XButtonEvent *ev) { drag(xobj, ev, 1); }

void EvtKeyVScrollBar(XObj *xobj, XKeyEvent *ev)
{
  switch (key_sym(ev)) {
  case XK_Down:
    key_step(xobj, -1, 1);
    break;
  case XK_Up:
    key_step(xobj, 1, 1);
    break;
  case XK_Return:
    EvtMouseVScrollBar(xobj, nullptr);
    break;
  default:
    break;
  }
}

void ProcessMsgVScrollBar(XObj *, unsigned long, unsigned long *) {}

// ---- Spinner

namespace {

void draw_arrows(XObj *xobj, int pressed)
{
  // At most one arrow is drawn pressed; 0 releases both.
  DrawArrowN(xobj, 3, 3, pressed == 1);
  DrawArrowS(xobj, 3, 18, pressed == 2);
}

// One step up (dir 1) or down (2), wrapping at the bounds, reported to the script.
void spin(XObj *xobj, int dir)
{
  // With bounds 0 and 5, a step up from 5 gives 0 and a step down from 0 gives 5.
  if (dir == 1) {
    xobj->value++;
    if (xobj->value > xobj->value3)
      xobj->value = xobj->value2;
  } else {
    xobj->value--;
    if (xobj->value < xobj->value2)
      xobj->value = xobj->value3;
  }
  SendMsg(xobj, -1);
}

// The arrow under the pointer: 1 the upper half, 2 the lower half, 0 neither.
int arrow_under_pointer(XObj *xobj)
{
  XPoint p = PointerInObj(xobj);
  int w = xobj->width, h = xobj->height;
  // With h 34, y from 1 to 16 is the up arrow, 18 to 33 the down arrow, and 17 belongs to neither.
  if (p.x <= 0 || p.x >= w || p.y <= 0 || p.y >= h || p.y == h / 2)
    return 0;
  return p.y < h / 2 ? 1 : 2;
}

} // namespace

void InitMiniScroll(XObj *xobj)
{
  xobj->width = 19;
  xobj->height = 34;
  InitObjCommon(xobj, 0, 0);
  // Reversed bounds are swapped here, not widened as in init_slider, and equal ones are left
  // alone; spin then stays on the single value.
  if (xobj->value3 < xobj->value2) {
    int t = xobj->value3;
    xobj->value3 = xobj->value2;
    xobj->value2 = t;
  }
  if (xobj->value < xobj->value2 || xobj->value > xobj->value3)
    xobj->value = xobj->value2;
  ResizeObjWindow(xobj);
}

void DestroyMiniScroll(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawMiniScroll(XObj *xobj, XEvent *)
{
  // The rectangle starts one pixel outside the window, so its outermost ring is clipped away.
  DrawReliefRect(-1, -1, xobj->width + 2, xobj->height + 2, xobj, 3, 2);
  draw_arrows(xobj, 0);
}

void EvtMouseMiniScroll(XObj *xobj, XButtonEvent *ev)
{
  int pressed = 0;
  // Pass 0 steps at once, pass 1 only waits, and later passes step again after the shorter
  // Wait(8), so a short click gives one step and a held button repeats. Moving to the other arrow
  // steps without that wait.
  for (int pass = 0;; pass++) {
    // -1 marks the waiting pass, so that it is not mistaken below for a pointer off both arrows.
    int over = -1;
    if (pass == 1) {
      Wait(16);
    } else {
      over = arrow_under_pointer(xobj);
      if (over) {
        if (pressed == over) {
          Wait(8);
        } else {
          pressed = over;
          draw_arrows(xobj, pressed);
        }
        spin(xobj, over);
      } else if (pressed) {
        pressed = 0;
        draw_arrows(xobj, 0);
      }
    }
    // Return has no release to wait for, so a single pass steps the arrow under the pointer, if
    // there is one.
    if (!ev)
      break;
    XEvent rel;
    if (TCheckTypedEvent(dpy, ButtonRelease, &rel))
      break;
    // Off both arrows nothing changes until the pointer moves or the button is released.
    if (over == 0)
      WaitXInput(ButtonRelease);
  }
  draw_arrows(xobj, 0);
}

void EvtKeyMiniScroll(XObj *xobj, XKeyEvent *ev)
{
  switch (key_sym(ev)) {
  case XK_Up:
    spin(xobj, 1);
    break;
  case XK_Down:
    spin(xobj, 2);
    break;
  case XK_Return:
    EvtMouseMiniScroll(xobj, nullptr);
    break;
  default:
    break;
  }
}

void ProcessMsgMiniScroll(XObj *, unsigned long, unsigned long *) {}
