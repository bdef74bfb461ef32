// Push button widget: a raised button sending its click, Return, or an item of its button-3 pop-up.
#include "Track.h"

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "TEvent.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Follows a held mouse button, and builds a push button on top of that. TrackPress reads events
// until the release, calls the given look function as the pointer enters and leaves, and returns
// whether the pointer was last seen inside; taking the look as a parameter lets other kinds of
// widget share it. For a push button, push_look draws the two states and a release inside sends
// choice 1 through send_choice. Button 3 opens popup instead, which polls the pointer until the
// release and sends the row found there.
int TrackPress(XObj *xobj, void (*look)(XObj *, int pressed, int first))
{
  // The widget's own window is remembered at once: the pointer is queried when the crossing is read, which may be
  // after it already left the widget, so the window under it then is not the one pressed.
  Window remembered = 0;
  int have_remembered = 0;
  int inside = 0;
  XEvent ev;
  for (;;) {
    TNextEvent(dpy, &ev);
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    switch (ev.type) {
    case EnterNotify:
      TQueryPointer(dpy, *xobj->ParentWin, &root, &child, &rx, &ry, &wx, &wy, &mask);
      if (!have_remembered) {
        have_remembered = 1;
        remembered = xobj->win;
        if (child == remembered) {
          // The last argument is 1 for this opening call alone; later entries pass 0.
          look(xobj, 1, 1);
          inside = 1;
        }
      } else if (child == remembered) {
        look(xobj, 1, 0);
        inside = 1;
      } else if (inside) {
        inside = 0;
        look(xobj, 0, 0);
      }
      break;
    case LeaveNotify:
      TQueryPointer(dpy, *xobj->ParentWin, &root, &child, &rx, &ry, &wx, &wy, &mask);
      if (child == remembered) {
        inside = 1;
        look(xobj, 1, 0);
      } else if (inside) {
        look(xobj, 0, 0);
        inside = 0;
      }
      break;
    case ButtonRelease:
      // The answer comes from the last crossing read, not from the release's own position.
      return inside;
    default:
      break;
    }
  }
}

namespace {

int field_width(XObj *xobj, int n)
{
  char *s = GetMenuTitle(xobj->title, n);
  int w = TlocaleTextWidth(xobj->Ffont, s, strlen(s));
  free(s);
  return w;
}

void push_look(XObj *xobj, int pressed, int first)
{
  if (pressed) {
    // Swapping the two relief colours turns the raised edge into a sunken one.
    DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 2, 3);
    DrawIconStr(first ? 0 : 1, xobj, 1, 4, 0, 4, nullptr, nullptr, nullptr);
  } else {
    DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 3, 2);
    DrawIconStr(0, xobj, 1, 4, 0, 4, nullptr, nullptr, nullptr);
  }
}

void send_choice(XObj *xobj, int v)
{
  // value carries the choice during SendMsg and is 0 again afterwards, so the button keeps no
  // state.
  xobj->value = v;
  SendMsg(xobj, -1);
  xobj->value = 0;
}

void popup(XObj *xobj)
{
  int hOpt = xobj->Ffont->height + 10;
  // The first title item is the button's label and gets no row. The caller makes sure value3 is
  // above 1; otherwise H would be 0, a size the X server rejects.
  int H = (xobj->value3 - 1) * hOpt;
  int W = 0;
  for (int i = 2; i <= xobj->value3; i++) {
    int w = field_width(xobj, i) + 34;
    W = w > W ? w : W;
  }
  Window child;
  int px, py;
  XTranslateCoordinates(dpy, *xobj->ParentWin, x11base->root, xobj->x, xobj->y + xobj->height, &px, &py, &child);
  px = px < 0 ? 0 : px;
  py = py < 0 ? 0 : py;
  if (px + W > DisplayWidth(dpy, screen))
    px = DisplayWidth(dpy, screen) - W;
  // With py 900, H 72, a button 30 high and a screen of 950, the end at 972 is too low, so the
  // list moves to 798 and ends at 870, the button's top.
  if (py + H > DisplayHeight(dpy, screen))
    py = py - H - xobj->height;
  XSetWindowAttributes attr;
  attr.background_pixel = xobj->TabColor[0];
  attr.border_pixel = 0;
  attr.colormap = Pcmap;
  attr.cursor = XCreateFontCursor(dpy, XC_hand2);
  attr.override_redirect = True;
  Window win = XCreateWindow(dpy, x11base->root, px, py, W - 5, H, 0, Pdepth, InputOutput, Pvisual,
                             CWBackPixel | CWBorderPixel | CWColormap | CWCursor | CWOverrideRedirect, &attr);
  if (xobj->colorset >= 0)
    SetWindowBackground(dpy, win, W - 5, H, &Colorset[xobj->colorset], Pdepth, xobj->gc, True);
  XMapRaised(dpy, win);
  DrawPMenu(xobj, win, hOpt, 1);
  int shown = 0;
  XEvent ev;
  for (;;) {
    Window root, ch;
    int rx, ry, wx, wy;
    unsigned int mask;
    TQueryPointer(dpy, x11base->root, &root, &ch, &rx, &ry, &wx, &wy, &mask);
    int x = rx - px, y = ry - py;
    // With hOpt 24, a y of 50 gives 50 / 24 + 1 = row 3, which is the title's fourth item.
    int row = (x > 0 && x < W && y > 0 && y < H) ? y / hOpt + 1 : 0;
    if (row != shown) {
      UnselectMenu(xobj, win, hOpt, shown, W - 5, xobj->Ffont->ascent, 1);
      SelectMenu(xobj, win, hOpt, row);
      shown = row;
    }
    // Checks without blocking, so the loop goes on following the pointer while the button stays
    // down.
    if (TCheckTypedEvent(dpy, ButtonRelease, &ev)) {
      // The row is the one under the pointer at the release itself, which may differ from the last poll.
      int rx2 = ev.xbutton.x_root - px, ry2 = ev.xbutton.y_root - py;
      shown = (rx2 > 0 && rx2 < W && ry2 > 0 && ry2 < H) ? ry2 / hOpt + 1 : 0;
      break;
    }
    // A short pause between pointer polls keeps a held button from costing a whole processor.
    struct timespec ts = {0, 10000000};
    nanosleep(&ts, nullptr);
  }
  XDestroyWindow(dpy, win);
  XFreeCursor(dpy, attr.cursor);
  // A release outside the list leaves shown at 0 and sends nothing.
  if (shown != 0)
    send_choice(xobj, shown);
  xobj->DrawObj(xobj, nullptr);
}

} // namespace

void InitPushButton(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  int fh = xobj->Ffont->height;
  int w1 = field_width(xobj, 1);
  int minh, minw;
  // The smallest size depends on whether there is a label, an icon or both. With a font height of
  // 14, a label alone needs a height of 26, a 32-pixel icon alone 42, and both 32 + 28 + 20 = 80.
  if (!xobj->icon) {
    minh = fh + 12;
    minw = w1 + 16;
  } else if (w1 == 0) {
    // A measured width of 0 does not prove the label empty, so the text itself decides whether
    // room is kept for it.
    char *s = GetMenuTitle(xobj->title, 1);
    int empty = s[0] == 0;
    free(s);
    minh = xobj->icon_h + 10;
    minw = xobj->icon_w + 10;
    if (!empty) {
      minh = xobj->icon_h + 2 * fh + 20;
      minw = xobj->icon_w + 10 > w1 + 16 ? xobj->icon_w + 10 : w1 + 16;
    }
  } else {
    minh = xobj->icon_h + 2 * fh + 20;
    minw = xobj->icon_w + 10 > w1 + 16 ? xobj->icon_w + 10 : w1 + 16;
  }
  // A larger size already set is kept; a smaller one is raised to the minimum.
  xobj->height = xobj->height < minh ? minh : xobj->height;
  xobj->width = xobj->width < minw ? minw : xobj->width;
  ResizeObjWindow(xobj);
  // The button-3 test and popup both rely on this count.
  xobj->value3 = CountOption(xobj->title);
}

void DestroyPushButton(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawPushButton(XObj *xobj, XEvent *evp)
{
  DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 3, 2);
  DrawIconStr(0, xobj, 1, 4, 0, 4, nullptr, nullptr, evp);
}

void EvtMousePushButton(XObj *xobj, XButtonEvent *ev)
{
  if (ev && ev->button == 3) {
    if (xobj->value3 > 1)
      popup(xobj);
    return;
  }
  if (ev && ev->button != 1)
    return;
  int inside = TrackPress(xobj, push_look);
  // Drawn raised before the message goes out, and also when the release came outside.
  push_look(xobj, 0, 0);
  if (inside)
    send_choice(xobj, 1);
}

void EvtKeyPushButton(XObj *xobj, XKeyEvent *ev)
{
  if (XLookupKeysym(ev, 0) == XK_Return)
    send_choice(xobj, 1);
}

void ProcessMsgPushButton(XObj *, unsigned long, unsigned long *) {}
