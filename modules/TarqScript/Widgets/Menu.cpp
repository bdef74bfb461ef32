// Menu bar entries and option (pop-up menu) buttons, with the pull-down window both open.
#include "Kinds.h"

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "TEvent.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Lays out menu bar entries side by side and option buttons as wide as their widest item, and lets
// the user choose from a list in a temporary window. Both kinds go through pulldown, which runs
// its own event loop and gives back a row counted from 1, or 0 for no choice; the mouse handlers
// then store the row in value and call SendMsg. A bar entry's title begins with its label, so its
// rows start at the second item, while an option button lists the whole title.
int field_width(XObj *xobj, int n)
{
  char *s = GetMenuTitle(xobj->title, n);
  int w = ObjTextWidth(xobj, s);
  free(s);
  return w;
}

// Opens the pull-down, follows the pointer and keys until it closes; returns the chosen row or 0.
int pulldown(XObj *xobj, XButtonEvent *ev, int is_menu)
{
  // Counted at each opening, so the rows follow the title as it stands; a menu has one row fewer
  // because of its label, and with no row left nothing opens.
  xobj->value3 = CountOption(xobj->title);
  int m = is_menu ? xobj->value3 - 1 : xobj->value3;
  if (m < 1)
    return 0;
  if (is_menu)
    DrawReliefRect(0, 0, xobj->width, xobj->height, xobj, 2, 3);
  int hc = xobj->Ffont->height + 10;
  int W = 0;
  int start = is_menu ? 1 : 0;
  if (is_menu) {
    for (int i = 2; i <= xobj->value3; i++) {
      int w = field_width(xobj, i) + 20;
      W = w > W ? w : W;
    }
  } else {
    W = xobj->width;
  }
  int H = m * hc;
  Window child;
  int px, py;
  // A menu hangs from the lower edge of its entry. An option list is shifted up so that its
  // current row covers the button: with value 3 and rows 24 high it starts 48 pixels above the
  // button's top.
  if (is_menu)
    XTranslateCoordinates(dpy, *xobj->ParentWin, x11base->root, xobj->x, xobj->y + xobj->height, &px, &py, &child);
  else
    XTranslateCoordinates(dpy, *xobj->ParentWin, x11base->root, xobj->x, xobj->y - (xobj->value - 1) * hc, &px, &py,
                          &child);
  px = px < 0 ? 0 : px;
  py = py < 0 ? 0 : py;
  if (px + W > DisplayWidth(dpy, screen))
    px = DisplayWidth(dpy, screen) - W;
  // py is the entry's lower edge here, so going up by H and the entry's height rests the menu on
  // the entry's top; an option list is just pushed up to fit.
  if (py + H > DisplayHeight(dpy, screen))
    py = is_menu ? py - H - xobj->height : DisplayHeight(dpy, screen) - H;
  int ww = is_menu ? W - 5 : W;
  XSetWindowAttributes attr;
  attr.background_pixel = xobj->TabColor[0];
  attr.border_pixel = 0;
  attr.colormap = Pcmap;
  attr.cursor = XCreateFontCursor(dpy, XC_hand2);
  attr.override_redirect = True;
  Window win = XCreateWindow(dpy, x11base->root, px, py, ww, H, 0, Pdepth, InputOutput, Pvisual,
                             CWBackPixel | CWBorderPixel | CWColormap | CWCursor | CWOverrideRedirect, &attr);
  if (xobj->colorset >= 0)
    SetWindowBackground(dpy, win, ww, H, &Colorset[xobj->colorset], Pdepth, xobj->gc, True);
  XMapRaised(dpy, win);
  DrawPMenu(xobj, win, hc, start);
  XGrabPointer(dpy, win, True,
               ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | PointerMotionMask |
                   ButtonMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  // Opened by a press, the list closes on a release; opened from the keyboard, with no button
  // held, it closes on the next press.
  int closing = ev ? ButtonRelease : ButtonPress;
  int have_time = ev != nullptr;
  Time press_time = ev ? ev->time : 0;
  int shown = 0;
  for (int done = 0; !done;) {
    Window root, ch;
    int rx, ry, wx, wy;
    unsigned int mask;
    TQueryPointer(dpy, x11base->root, &root, &ch, &rx, &ry, &wx, &wy, &mask);
    int x = rx - px, y = ry - py;
    int row = (x > 0 && x < W && y > 0 && y < H) ? y / hc + 1 : 0;
    if (row != shown) {
      if (shown)
        UnselectMenu(xobj, win, hc, shown, ww, xobj->Ffont->ascent, start);
      if (row)
        SelectMenu(xobj, win, hc, row);
      shown = row;
    }
    XEvent e;
    TNextEvent(dpy, &e);
    switch (e.type) {
    case KeyPress: {
      char buf[10];
      KeySym ks = 0;
      XLookupString(&e.xkey, buf, sizeof(buf), &ks, nullptr);
      if (ks == XK_Escape) {
        shown = 0;
        done = 1;
      } else if (ks == XK_Return) {
        done = 1;
      } else if (ks == XK_Up && (is_menu ? y >= 0 : y >= hc)) {
        // The arrow keys move the pointer itself by one row, and the query at the top of the loop
        // then finds the new row. In a menu, Up may leave the list from the first row, which
        // clears the selection; an option list stops there.
        TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, -hc);
      } else if (ks == XK_Down && y + hc <= H) {
        TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, hc);
      }
      break;
    }
    case ButtonPress:
      done = closing == ButtonPress;
      break;
    case ButtonRelease:
      // A quick click leaves the pull-down open until the next press.
      if (have_time && e.xbutton.time - press_time < 300) {
        closing = ButtonPress;
        have_time = 0;
      }
      // Must follow the quick-click test: once closing is ButtonPress, this release no longer ends
      // the loop.
      done = closing == ButtonRelease;
      break;
    default:
      break;
    }
  }
  XUngrabPointer(dpy, CurrentTime);
  XSync(dpy, False);
  XDestroyWindow(dpy, win);
  XFreeCursor(dpy, attr.cursor);
  return shown;
}

} // namespace

// ---- Menu bar entry

void InitMenu(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  xobj->width = field_width(xobj, 1) + 6;
  xobj->height = xobj->Ffont->height + 4;
  xobj->y = 2;
  xobj->x = 2;
  // Each earlier menu moves this one right by its label width plus 10. Labels 30 and 40 wide put
  // the third entry at 2 + 40 + 50 = 92.
  for (int i = 0; i < nbwidgets && tabxobj[i] != xobj; i++)
    if (tabxobj[i]->TypeWidget == KIND_MENU && tabxobj[i]->Ffont)
      xobj->x += field_width(tabxobj[i], 1) + 10;
  XMoveWindow(dpy, xobj->win, xobj->x, xobj->y);
  ResizeObjWindow(xobj);
}

void DestroyMenu(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawMenu(XObj *xobj, XEvent *evp)
{
  // InitMenu leaves x at 2 when it counted no earlier menu, so the first entry draws the bar for
  // all.
  if (xobj->x == 2) {
    // The bar's relief on the main window, with this widget's colours.
    Window own = xobj->win;
    xobj->win = *xobj->ParentWin;
    DrawReliefRect(0, 0, x11base->size.width, xobj->height + 4, xobj, 3, 2);
    xobj->win = own;
  }
  if (evp && evp->xexpose.window != xobj->win)
    evp = nullptr;
  DrawIconStr(0, xobj, 1, 2, 0, 2, nullptr, nullptr, evp);
}

void EvtMouseMenu(XObj *xobj, XButtonEvent *ev)
{
  if (CountOption(xobj->title) < 2)
    return;
  int row = pulldown(xobj, ev, 1);
  if (row) {
    xobj->value = row;
    SendMsg(xobj, -1);
    // value holds the row just for the message; an entry keeps no lasting choice.
    xobj->value = 0;
  }
  // Zero sizes clear the whole window, which removes the relief pulldown drew, and True asks for
  // an Expose event to bring the label back.
  XClearArea(dpy, xobj->win, 0, 0, 0, 0, True);
}

void EvtKeyMenu(XObj *xobj, XKeyEvent *ev)
{
  if (XLookupKeysym(ev, 0) == XK_Return)
    EvtMouseMenu(xobj, nullptr);
}

void ProcessMsgMenu(XObj *, unsigned long, unsigned long *) {}

// ---- Option button

void InitPopupMenu(XObj *xobj)
{
  InitObjCommon(xobj, 1, 1);
  xobj->value3 = CountOption(xobj->title);
  // The upper limit goes first: a count of 0 pulls value to 0, and the next line lifts it to 1.
  xobj->value = xobj->value > xobj->value3 ? xobj->value3 : xobj->value;
  xobj->value = xobj->value < 1 ? 1 : xobj->value;
  xobj->height = xobj->Ffont->height + 12;
  xobj->width = 30;
  for (int i = 1; i <= xobj->value3; i++) {
    int w = field_width(xobj, i) + 34;
    xobj->width = w > xobj->width ? w : xobj->width;
  }
  ResizeObjWindow(xobj);
}

void DestroyPopupMenu(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawPopupMenu(XObj *xobj, XEvent *evp)
{
  int a = xobj->Ffont->ascent, w = xobj->width;
  DrawReliefRect(0, 0, w, xobj->height, xobj, 3, 2);
  Window win = xobj->win;
  GC gc = xobj->gc;
  XSetForeground(dpy, gc, xobj->TabColor[2]);
  XDrawLine(dpy, win, gc, 7, a, 19, a);
  XDrawLine(dpy, win, gc, 8, a, 13, a + 5);
  XDrawLine(dpy, win, gc, 6, a - 1, 19, a - 1);
  XDrawLine(dpy, win, gc, 7, a, 12, a + 5);
  XSetForeground(dpy, gc, xobj->TabColor[3]);
  XDrawLine(dpy, win, gc, 17, a + 1, 13, a + 5);
  XDrawLine(dpy, win, gc, 19, a, 14, a + 5);
  char *s = GetMenuTitle(xobj->title, xobj->value);
  int tw = ObjTextWidth(xobj, s);
  // For w 100 and tw 40 the text starts at 38 when centred, at 52 when right-aligned and otherwise
  // at 25, past the arrow.
  int x = xobj->flags[3] == 1 ? 8 + (w - tw) / 2 : xobj->flags[3] == 3 ? w - tw - 8 : 25;
  MyDrawString(dpy, xobj, win, x, a + 5, s, 1, 3, 0, !xobj->flags[1], nullptr, evp);
  free(s);
}

void EvtMousePopupMenu(XObj *xobj, XButtonEvent *ev)
{
  int row = pulldown(xobj, ev, 0);
  if (row) {
    // The choice is kept, and the next opening lines the list up with it.
    xobj->value = row;
    SendMsg(xobj, -1);
  }
}

void EvtKeyPopupMenu(XObj *xobj, XKeyEvent *ev)
{
  if (XLookupKeysym(ev, 0) == XK_Return)
    EvtMousePopupMenu(xobj, nullptr);
}

void ProcessMsgPopupMenu(XObj *, unsigned long, unsigned long *) {}
