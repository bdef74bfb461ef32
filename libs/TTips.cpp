// Tooltips: the one tip window of the process, its delays, placement, drawing and exposure.
#include "TTips.h"

#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

#include <X11/Xatom.h>

#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TEvent.h"

namespace {

// A new id in TTipsOn leads to TIP_WAITING, TTipsCheck moves on to TIP_SHOWN once the delay is
// over, and TTipsCancel returns to TIP_IDLE from either state.
enum
{
  TIP_IDLE = 0,
  TIP_WAITING = 1,
  TIP_SHOWN = 2
};

struct TipState
{
  Window win = None;
  GC gc = None;
  int state = TIP_IDLE;
  // Identity of the current item, compared by pointer value in TTipsOn; null after a cancel, so
  // the same item can start a new wait.
  void *boxID = nullptr;
  unsigned long onTime = 0;
  // Moment in now_ms time from which TTipsCheck may show the tip.
  unsigned long timeOut = 0;
  // The item's rectangle, relative to win_for; place_and_show adds the window's root position.
  int box_x = 0, box_y = 0, box_w = 0, box_h = 0;
  // Owned copy of the text, freed and replaced on each change.
  char *label = nullptr;
  Window win_for = None;
  ttips_config default_config{};
  // Borrowed from the caller of TTipsOn, so that config has to stay alive while the tip may still
  // use it.
  ttips_config *current_config = nullptr;
  TlocaleWinString fws{};
  Atom um_for = None;
  // Width the window has now, kept to skip needless border requests.
  int border_width = 1;
  Window last_for = 0;
};

TipState tip;

unsigned long now_ms(void)
{
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (unsigned long)tv.tv_sec * 1000 + (unsigned long)tv.tv_usec / 1000;
}

void set_defaults(ttips_config *c)
{
  // Fields not set below stay zero, among them the fg, bg and border_pixel used when there is no
  // colorset.
  memset(c, 0, sizeof(*c));
  c->colorset = 0;
  c->border_width = 1;
  c->Tfont = nullptr;
  c->placement = TTIPS_PLACEMENT_AUTO_UPDOWN;
  c->justification = TTIPS_JUSTIFICATION_LEFT_UP;
  c->placement_offset = 3;
  c->justification_offset = 2;
  c->delay = 1000;
  c->mapped_delay = 300;
}

// The colorset record of n, made when needed; null for a negative n or one that cannot exist.
colorset_t *colorset_of(int n)
{
  n = UseColorset(n);
  return n >= 0 ? &Colorset[n] : nullptr;
}

ttips_config *config(void)
{
  return tip.current_config ? tip.current_config : &tip.default_config;
}

void draw_label(Display *dpy)
{
  ttips_config *c = config();
  if (c->Tfont == nullptr || tip.win == None)
    return;
  colorset_t *cs = colorset_of(c->colorset);
  tip.fws.str = tip.label ? tip.label : (char *)"";
  tip.fws.win = tip.win;
  tip.fws.gc = tip.gc;
  // Half of the 4 pixels place_and_show adds to the text width, so the text has the same margin on
  // both sides.
  tip.fws.x = 2;
  tip.fws.y = c->Tfont->ascent;
  tip.fws.len = (int)strlen(tip.fws.str);
  tip.fws.colorset = cs;
  tip.fws.flags.has_colorset = cs != nullptr;
  TlocaleDrawString(dpy, c->Tfont, &tip.fws, 0);
}

// The side of the item for a configured placement, the automatic ones judged from the item's root position.
int resolve_side(const ttips_config *c, int box_x, int box_y, int box_w, int box_h, int ox, int oy, int W, int H)
{
  switch (c->placement)
  {
  case TTIPS_PLACEMENT_AUTO_UPDOWN:
    // Judged by the item's middle: with H 1080, a 20 high item at root y 100 has its middle at
    // 110, below 540, so the tip goes under it. An item exactly in the middle gets the tip above.
    return (oy + box_y) + box_h / 2 < H / 2 ? TTIPS_PLACEMENT_DOWN : TTIPS_PLACEMENT_UP;
  case TTIPS_PLACEMENT_AUTO_LEFTRIGHT:
    return (ox + box_x) + box_w / 2 < W / 2 ? TTIPS_PLACEMENT_RIGHT : TTIPS_PLACEMENT_LEFT;
  default:
    return c->placement;
  }
}

void place_and_show(Display *dpy)
{
  ttips_config *c = config();
  int bw = c->border_width;
  if (bw != tip.border_width)
  {
    XSetWindowBorderWidth(dpy, tip.win, (unsigned)bw);
    tip.border_width = bw;
  }
  int width = 4;
  if (tip.label && c->Tfont)
    width += TlocaleTextWidth(c->Tfont, tip.label, (int)strlen(tip.label));
  int height = c->Tfont ? c->Tfont->height + 1 : 1;

  int ox = 0, oy = 0;
  Window child;
  // Asked anew on each placement, since win_for may have moved since the last one.
  XTranslateCoordinates(dpy, tip.win_for, DefaultRootWindow(dpy), 0, 0, &ox, &oy, &child);
  int scr = DefaultScreen(dpy);
  int nx, ny;
  TTipsComputePosition(c, tip.box_x, tip.box_y, tip.box_w, tip.box_h, ox, oy, width, height,
                       DisplayWidth(dpy, scr), DisplayHeight(dpy, scr), &nx, &ny);
  XMoveResizeWindow(dpy, tip.win, nx, ny, (unsigned)width, (unsigned)height);

  colorset_t *cs = colorset_of(c->colorset);
  XGCValues gcv;
  unsigned long mask = GCForeground;
  gcv.foreground = cs ? cs->fg : c->fg;
  if (c->Tfont && c->Tfont->font)
  {
    gcv.font = c->Tfont->font->fid;
    mask |= GCFont;
  }
  XChangeGC(dpy, tip.gc, mask, &gcv);
  // Comes after the resize and the GC change because the background is made for the new size with
  // this GC.
  if (cs)
    SetWindowBackground(dpy, tip.win, width, height, cs, Pdepth, tip.gc, True);
  else
    XSetWindowBackground(dpy, tip.win, c->bg);
  if (bw > 0)
    XSetWindowBorder(dpy, tip.win, cs ? cs->fg : c->border_pixel);
  if (tip.state != TIP_SHOWN && tip.win_for != tip.last_for)
  {
    // Xlib takes format 32 property data as an array of long, whatever the size of long, hence the
    // unsigned long.
    unsigned long v = tip.win_for;
    XChangeProperty(dpy, tip.win, tip.um_for, XA_WINDOW, 32, PropModeReplace, (unsigned char *)&v, 1);
    tip.last_for = tip.win_for;
  }
  // Nothing is drawn here: the text follows with the Expose event, or from the callers that draw
  // right after.
  XMapRaised(dpy, tip.win);
  tip.state = TIP_SHOWN;
}

} // namespace

// Works relative to the window first, then shifts to root coordinates and corrects at the display
// edges. With the default config, a 100x20 item at 10,10, ox and oy 0 and a 60x15 tip on a
// 1920x1080 display, the side is down and the result 12,33.
void TTipsComputePosition(const ttips_config *c, int box_x, int box_y, int box_w, int box_h, int ox, int oy,
                          int width, int height, int W, int H, int *nx, int *ny)
{
  int bw = c->border_width;
  int po = (int)c->placement_offset;
  int jo = (int)c->justification_offset;
  int side = resolve_side(c, box_x, box_y, box_w, box_h, ox, oy, W, H);
  int x = 0, y = 0;
  auto right_x = [&] { return box_x + box_w + po + 1; };
  // X positions a window by its outer corner, so left and up also subtract both borders. For box_y
  // 100, offset 3, height 15 and border 1, up_y gives 80, and the outer bottom edge at 97 leaves
  // the 3 pixels free.
  auto left_x = [&] { return box_x - po - width - 2 * bw - 1; };
  auto down_y = [&] { return box_y + box_h + po; };
  auto up_y = [&] { return box_y - po - height - 2 * bw; };
  // Across the side.
  auto along = [&](int start, int size, int extent) {
    switch (c->justification)
    {
    case TTIPS_JUSTIFICATION_CENTER:
      // For start 10, size 100, extent 60 and border 1 this gives 29; the right or down case with
      // offset 2 gives 46.
      return start + size / 2 - extent / 2 - bw;
    case TTIPS_JUSTIFICATION_RIGHT_DOWN:
      return start + size - extent - 2 * bw - jo;
    default:
      return start + jo;
    }
  };
  if (side == TTIPS_PLACEMENT_LEFT || side == TTIPS_PLACEMENT_RIGHT)
  {
    y = along(box_y, box_h, height);
    x = side == TTIPS_PLACEMENT_RIGHT ? right_x() : left_x();
  }
  else
  {
    x = along(box_x, box_w, width);
    y = side == TTIPS_PLACEMENT_DOWN ? down_y() : up_y();
  }
  int px = x + ox, py = y + oy;
  if (side == TTIPS_PLACEMENT_LEFT || side == TTIPS_PLACEMENT_RIGHT)
  {
    if (px < 2)
    {
      int x1 = right_x() + ox;
      // l1 is the part of the tip still visible at the left, l2 the room that would remain at the
      // right. With px -20 and width 60, l1 is 38, so the tip changes sides if more than 38 pixels
      // remain there.
      int l1 = px + width - 2;
      int l2 = W - (x1 + width) - bw - 2;
      if (l2 > l1)
        px = x1;
    }
    else if (px + width > W - 2 * bw - 2)
    {
      int x1 = left_x() + ox;
      int l1 = x1 + width - 2;
      // Negative in this branch, as it measures the overhang: W 1920, px 1900, width 60 and border
      // 1 give -44. The left side wins unless it would stick out at least as far.
      int l2 = W - (px + width) - 2 * bw - 2;
      if (l1 > l2)
        px = x1;
    }
    if (py < 2)
      py = 2;
    else if (py + height > H - 2 * bw - 2)
      py = H - height - 2 * bw - 2;
  }
  else
  {
    // Above and below are swapped without comparing the room, unlike left and right; the other
    // axis is then clamped.
    if (py < 2)
    {
      px = x + ox;
      py = down_y() + oy;
    }
    else if (py + height > H - 2 * bw - 2)
    {
      px = x + ox;
      py = up_y() + oy;
    }
    if (px < 2)
      px = 2;
    else if (px + width > W - 2 * bw - 2)
      px = W - width - 2 * bw - 2;
  }
  *nx = px;
  *ny = py;
}

// The caller owns the result and may change fields before passing it to TTipsOn, which keeps the
// pointer.
ttips_config *TTipsNewConfig(void)
{
  ttips_config *c = (ttips_config *)malloc(sizeof(ttips_config));
  set_defaults(c);
  return c;
}

// Returns 0 when the window or its GC could not be made. The window starts unmapped at 1x1;
// place_and_show gives it its real size.
int TTipsInit(Display *dpy)
{
  set_defaults(&tip.default_config);
  tip.current_config = &tip.default_config;
  ttips_config *c = &tip.default_config;
  colorset_t *cs = colorset_of(c->colorset);
  XSetWindowAttributes attr;
  // Colormap and border pixel are given explicitly because X refuses a window whose visual or
  // depth differs from the parent's if it would inherit them.
  unsigned long mask = CWOverrideRedirect | CWEventMask | CWColormap | CWBorderPixel;
  // Keeps the window manager from framing or placing the tip.
  attr.override_redirect = True;
  attr.event_mask = ExposureMask;
  attr.colormap = Pcmap;
  if (cs)
  {
    attr.border_pixel = cs->fg;
    if (cs->pixmap == None)
    {
      attr.background_pixel = cs->bg;
      mask |= CWBackPixel;
    }
    else
    {
      attr.background_pixmap = None;
      mask |= CWBackPixmap;
    }
  }
  else
  {
    attr.border_pixel = c->border_pixel;
    attr.background_pixel = c->bg;
    mask |= CWBackPixel;
  }
  tip.border_width = c->border_width;
  tip.win = XCreateWindow(dpy, RootWindow(dpy, DefaultScreen(dpy)), 0, 0, 1, 1, (unsigned)c->border_width,
                          (int)Pdepth, InputOutput, Pvisual, mask, &attr);
  if (tip.win == None)
    return 0;
  Atom type = XInternAtom(dpy, "_NET_UM_WINDOW_TYPE", False);
  Atom tips = XInternAtom(dpy, "_NET_UM_WINDOW_TYPE_TOOLTIPS", False);
  tip.um_for = XInternAtom(dpy, "_NET_UM_FOR", False);
  unsigned long v = tips;
  XChangeProperty(dpy, tip.win, type, XA_ATOM, 32, PropModeReplace, (unsigned char *)&v, 1);
  XGCValues gcv;
  gcv.foreground = cs ? cs->fg : c->fg;
  tip.gc = tarqlib_XCreateGC(dpy, tip.win, GCForeground, &gcv);
  if (tip.gc == None)
    return 0;
  return 1;
}

// Call again as the pointer moves: a new id starts a wait, the same id while waiting just polls
// the timer, and the same id while shown updates the stored values without redrawing.
void TTipsOn(Display *dpy, Window win_for, ttips_config *fc, void *id, char *str, int x, int y, int w, int h)
{
  tip.box_x = x;
  tip.box_y = y;
  tip.box_w = w;
  tip.box_h = h;
  tip.current_config = fc ? fc : &tip.default_config;
  free(tip.label);
  tip.label = nullptr;
  CopyString(&tip.label, str ? str : "");
  tip.win_for = win_for;
  if (id != tip.boxID)
  {
    tip.onTime = now_ms();
    unsigned long delay = tip.current_config->delay;
    if (tip.state == TIP_SHOWN)
    {
      // Must precede the assignments below, since it clears boxID and state. Moving from a shown
      // tip to another item uses the mapped delay, by default 300 ms instead of 1000.
      TTipsCancel(dpy);
      delay = tip.current_config->mapped_delay;
    }
    tip.boxID = id;
    tip.timeOut = tip.onTime + delay;
    tip.state = TIP_WAITING;
    if (delay == 0)
      TTipsCheck(dpy);
  }
  else if (id != nullptr && tip.state == TIP_WAITING)
  {
    TTipsCheck(dpy);
  }
}

void TTipsCancel(Display *dpy)
{
  if (tip.state == TIP_SHOWN && tip.win != None)
    XUnmapWindow(dpy, tip.win);
  tip.boxID = nullptr;
  tip.state = TIP_IDLE;
}

// There is no timer here, so the caller has to call again after the returned milliseconds: timeOut
// 6000 at time 5400 gives 600. 0 means nothing is left to wait for.
unsigned long TTipsCheck(Display *dpy)
{
  if (tip.state != TIP_WAITING || tip.win == None)
    return 0;
  unsigned long now = now_ms();
  if (now < tip.timeOut)
  {
    // Also sends out an unmap still buffered from TTipsCancel while the next tip waits.
    XFlush(dpy);
    return tip.timeOut - now;
  }
  place_and_show(dpy);
  XFlush(dpy);
  return 0;
}

int TTipsExpose(Display *dpy, XEvent *ev)
{
  if (tip.win == None || ev->type != Expose || ev->xany.window != tip.win)
    return 0;
  XEvent more;
  // draw_label draws the whole text, so one pass answers all queued exposures.
  while (TCheckTypedWindowEvent(dpy, tip.win, Expose, &more))
    ;
  draw_label(dpy);
  return 1;
}

int TTipsHandleEvents(Display *dpy, XEvent *ev)
{
  if (tip.win == None || ev->xany.window != tip.win)
    return 0;
  if (ev->type == Expose)
    TTipsExpose(dpy, ev);
  // Events of the tip window count as handled even when they are not exposures.
  return 1;
}

void TTipsUpdateLabel(Display *dpy, char *str)
{
  // While waiting, replacing the text is enough, as place_and_show measures it later.
  if (tip.state != TIP_WAITING && tip.state != TIP_SHOWN)
    return;
  free(tip.label);
  tip.label = nullptr;
  CopyString(&tip.label, str ? str : "");
  if (tip.state == TIP_SHOWN && tip.win != None)
  {
    place_and_show(dpy);
    // XClearWindow repaints the background but generates no Expose, so the text is drawn directly.
    XClearWindow(dpy, tip.win);
    draw_label(dpy);
  }
}

void TTipsColorsetChanged(Display *dpy, int cs)
{
  // A waiting tip needs nothing here: it reads the colorset when it is shown.
  if (tip.state != TIP_SHOWN || tip.win == None || config()->colorset != cs)
    return;
  place_and_show(dpy);
  XClearWindow(dpy, tip.win);
  draw_label(dpy);
}
