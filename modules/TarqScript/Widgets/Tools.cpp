// Drawing and input helpers shared by the widget kinds: set-up, relief, text, item fields, pop-up rows, button faces.
#include "TarqScript.h"

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "TEvent.h"
#include "gravity.h"
#include "safemalloc.h"

#include <X11/cursorfont.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

void InitObjCommon(XObj *xobj, int hand_cursor, int with_font)
{
  // The order of TabColor is relied on by all the drawing code: 0 background, 1 foreground, 2
  // shadow, 3 highlight. A negative colorset means that the four colours named in the object are
  // used.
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
  XSetWindowAttributes attr;
  unsigned long mask = CWBackPixel;
  // The back colour becomes the window's background, so that XClearArea erases with it.
  attr.background_pixel = xobj->TabColor[0];
  if (hand_cursor) {
    attr.cursor = XCreateFontCursor(dpy, XC_hand2);
    mask |= CWCursor;
  }
  xobj->win = XCreateWindow(dpy, *xobj->ParentWin, xobj->x, xobj->y, xobj->width, xobj->height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, mask, &attr);
  xobj->gc = tarqlib_XCreateGC(dpy, xobj->win, 0, nullptr);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
  if (with_font) {
    // A missing font ends the program, which is why drawing code for kinds set up with a font uses
    // Ffont without testing it.
    xobj->Ffont = TlocaleLoadFont(dpy, xobj->font, (char *)ScriptName);
    if (!xobj->Ffont) {
      fprintf(stderr, "%s: Couldn't load font. Exiting!\n", ScriptName);
      exit(1);
    }
    // A loaded font need not have a core X font behind it, and then there is no font id to put in
    // the gc.
    if (xobj->Ffont->font)
      XSetFont(dpy, xobj->gc, xobj->Ffont->font->fid);
  }
  XSetLineAttributes(dpy, xobj->gc, 1, LineSolid, CapRound, JoinMiter);
}

void ResizeObjWindow(XObj *xobj)
{
  // The window gets its final size before the colorset background is made for that same size.
  // Expose events are asked for last.
  XResizeWindow(dpy, xobj->win, xobj->width, xobj->height);
  if (xobj->colorset >= 0)
    SetWindowBackground(dpy, xobj->win, xobj->width, xobj->height, &Colorset[xobj->colorset], Pdepth, xobj->gc, True);
  XSelectInput(dpy, xobj->win, ExposureMask);
}

void DestroyObjCommon(XObj *xobj)
{
  // Each field is cleared once its resource is released, so a second call finds nothing left to
  // do. A gc that is the shared one of x11base is only forgotten, not freed.
  if (xobj->Ffont)
    TlocaleUnloadFont(dpy, xobj->Ffont);
  xobj->Ffont = nullptr;
  if (xobj->gc && xobj->gc != x11base->gc)
    XFreeGC(dpy, xobj->gc);
  xobj->gc = nullptr;
  if (xobj->win)
    XDestroyWindow(dpy, xobj->win);
  xobj->win = 0;
}

void DrawReliefRect(int x, int y, int width, int height, XObj *xobj, unsigned int LiC, unsigned int ShadC)
{
  // Draws two nested one-pixel frames; W and H are the offsets of the last pixel. For width 20 the
  // vertical lines lie at 0 and 19, then at 1 and 18. LiC and ShadC are indices into TabColor, and
  // exchanging them turns a raised look into a sunken one.
  int W = width - 1, H = height - 1;
  for (int i = 0; i < 2; i++) {
    XSetForeground(dpy, xobj->gc, xobj->TabColor[LiC]);
    XDrawLine(dpy, xobj->win, xobj->gc, x + i, y + i, x + i, y + H - i);
    XDrawLine(dpy, xobj->win, xobj->gc, x + i, y + i, x + W - i, y + i);
    XSetForeground(dpy, xobj->gc, xobj->TabColor[ShadC]);
    XDrawLine(dpy, xobj->win, xobj->gc, x + W - i, y + i + 1, x + W - i, y + H - i);
    XDrawLine(dpy, xobj->win, xobj->gc, x + i + 1, y + H - i, x + W - i, y + H - i);
  }
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

int GetXTextPosition(XObj *xobj, int obj_width, int str_len, int left_offset, int center_offset, int right_offset)
{
  // Zero asks for the kind's default: centred for push buttons and item draws, left for the rest.
  // For a width of 100 and a text of 40, centring with no offset gives 30, and right alignment
  // with an offset of 8 gives 52.
  int align = xobj->flags[3];
  if (align == 0)
    align = (xobj->TypeWidget == KIND_PUSHBUTTON || xobj->TypeWidget == KIND_ITEMDRAW) ? 1 : 2;
  if (align == 1)
    return center_offset + (obj_width - str_len) / 2;
  if (align == 2)
    return left_offset;
  return obj_width - str_len - right_offset;
}

void MyDrawString(Display *d, XObj *xobj, Window win, int x, int y, const char *str, unsigned long ForeC,
                  unsigned long HiC, unsigned long BackC, int WithRelief, XRectangle *clip, XEvent *evp)
{
  XRectangle r;
  int clipped = 0;
  // With both a clip and an expose event, drawing is limited to their overlap, and nothing is
  // drawn if they do not meet. A clip from 4 to 96 and an exposed part from 50 to 150 leave x = 50
  // and width 46.
  if (clip && evp) {
    int x1 = clip->x > evp->xexpose.x ? clip->x : evp->xexpose.x;
    int y1 = clip->y > evp->xexpose.y ? clip->y : evp->xexpose.y;
    int x2 = clip->x + clip->width, ex2 = evp->xexpose.x + evp->xexpose.width;
    int y2 = clip->y + clip->height, ey2 = evp->xexpose.y + evp->xexpose.height;
    x2 = x2 < ex2 ? x2 : ex2;
    y2 = y2 < ey2 ? y2 : ey2;
    if (x2 <= x1 || y2 <= y1)
      return;
    r = {(short)x1, (short)y1, (unsigned short)(x2 - x1), (unsigned short)(y2 - y1)};
    clipped = 1;
  } else if (clip) {
    r = *clip;
    clipped = 1;
  } else if (evp) {
    r = {(short)evp->xexpose.x, (short)evp->xexpose.y, (unsigned short)evp->xexpose.width,
         (unsigned short)evp->xexpose.height};
    clipped = 1;
  }
  Region region = nullptr;
  if (clipped) {
    // The clip is passed on twice, as a rectangle in the gc and as a region in TwinString. The
    // region has to live until the last TlocaleDrawString call below.
    region = XCreateRegion();
    XUnionRectWithRegion(&r, region, region);
    XSetClipRectangles(d, xobj->gc, 0, 0, &r, 1, Unsorted);
    TwinString->clip_region = region;
    TwinString->flags.has_clip_region = 1;
  } else {
    TwinString->flags.has_clip_region = 0;
  }
  TwinString->win = win;
  TwinString->str = (char *)str;
  TwinString->gc = xobj->gc;
  TwinString->flags.has_colorset = 0;
  if (xobj->colorset >= 0) {
    TwinString->colorset = &Colorset[xobj->colorset];
    TwinString->flags.has_colorset = 1;
  }
  // The highlight copy is drawn first, one pixel right and down, so that the foreground text lies
  // on top of it. A font with a shadow of its own skips this and is drawn once. ForeC, HiC and
  // BackC are indices into TabColor, not pixel values.
  if (WithRelief && xobj->Ffont->shadow_size == 0) {
    XSetBackground(d, xobj->gc, xobj->TabColor[BackC]);
    XSetForeground(d, xobj->gc, xobj->TabColor[HiC]);
    TwinString->x = x + 1;
    TwinString->y = y + 1;
    TlocaleDrawString(d, xobj->Ffont, TwinString, 0);
    XSetForeground(d, xobj->gc, xobj->TabColor[ForeC]);
    TwinString->x = x;
    TwinString->y = y;
    TlocaleDrawString(d, xobj->Ffont, TwinString, 0);
  } else {
    XSetBackground(d, xobj->gc, xobj->TabColor[BackC]);
    XSetForeground(d, xobj->gc, xobj->TabColor[ForeC]);
    TwinString->x = x;
    TwinString->y = y + 1;
    TlocaleDrawString(d, xobj->Ffont, TwinString, 0);
  }
  // The gc and TwinString are used again by other drawing, so the clip is taken off both;
  // otherwise TwinString would keep pointing at the destroyed region.
  if (clipped) {
    XDestroyRegion(region);
    XSetClipMask(d, xobj->gc, None);
  }
  TwinString->flags.has_clip_region = 0;
  TwinString->clip_region = nullptr;
}

void UnselectMenu(XObj *xobj, Window win, int hOpt, int value, unsigned int width, int asc, int start)
{
  // Rows count from 1: with hOpt = 20, row 3 starts at 40. The cleared area leaves out two pixels
  // on each side and covers exactly the frame that SelectMenu draws, so this call also removes a
  // highlight.
  int top = hOpt * (value - 1);
  XClearArea(dpy, win, 2, top + 2, width - 4, hOpt - 4, False);
  // The row shows field value + start of the title, so with start 1 the first row shows field 2.
  // The string is a copy and is freed below.
  char *str = GetMenuTitle(xobj->title, value + start);
  int x = GetXTextPosition(xobj, width, TlocaleTextWidth(xobj->Ffont, str, strlen(str)), 8, 0, 8);
  MyDrawString(dpy, xobj, win, x, asc + top + 4, str, 1, 3, 0, !xobj->flags[1], nullptr, nullptr);
  free(str);
}

static int window_size(Window win, unsigned int *w, unsigned int *h)
{
  Window root;
  int x, y;
  unsigned int bw, depth;
  // The result is XGetGeometry's status; on 0 the callers leave without drawing, since w and h are
  // then not set.
  return XGetGeometry(dpy, win, &root, &x, &y, w, h, &bw, &depth);
}

void DrawPMenu(XObj *xobj, Window win, int h, int StrtOpt)
{
  unsigned int w, hh;
  if (!window_size(win, &w, &hh))
    return;
  int W = (int)w, H = (int)hh;
  for (int i = 0; i < 2; i++) {
    XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
    XDrawLine(dpy, win, xobj->gc, i, i, W - i - 1, i);
    XDrawLine(dpy, win, xobj->gc, i, i, i, H - i - 1);
    XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
    XDrawLine(dpy, win, xobj->gc, i + 1, H - i - 1, W - i - 1, H - i - 1);
    XDrawLine(dpy, win, xobj->gc, W - i - 1, i, W - i - 1, H - i - 1);
  }
  // Rows run up to and including value3. With StrtOpt = 1 and value3 = 3, rows 1, 2 and 3 show
  // fields 2, 3 and 4.
  for (int r = StrtOpt; r <= xobj->value3; r++)
    UnselectMenu(xobj, win, h, r, w, xobj->Ffont->ascent, StrtOpt);
}

void SelectMenu(XObj *xobj, Window win, int hOpt, int value)
{
  unsigned int w, hh;
  if (!window_size(win, &w, &hh))
    return;
  // Only a two-line raised frame is drawn and the row's text stays as it is. For hOpt = 20 and
  // value = 2 the outer frame runs from y = 22 to y = 37.
  int top = hOpt * (value - 1);
  int W = (int)w;
  for (int i = 0; i < 2; i++) {
    int x1 = 2 + i, y1 = top + 2 + i, x2 = W - 3 - i, y2 = top + hOpt - 3 - i;
    XSetForeground(dpy, xobj->gc, xobj->TabColor[3]);
    XDrawLine(dpy, win, xobj->gc, x1, y1, x2, y1);
    XDrawLine(dpy, win, xobj->gc, x1, y1, x1, y2);
    XSetForeground(dpy, xobj->gc, xobj->TabColor[2]);
    XDrawLine(dpy, win, xobj->gc, x1 + 1, y2, x2, y2);
    XDrawLine(dpy, win, xobj->gc, x2, y1 + 1, x2, y2);
  }
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

// Cuts r to the rectangle (x, y, w, h); 0 when nothing is left.
static int cut_rect(XRectangle *r, int x, int y, int w, int h)
{
  // The overlap goes into a separate rectangle, so r keeps its old value when nothing is left.
  XRectangle out;
  if (!trect_get_intersection(r->x, r->y, r->width, r->height, x, y, w, h, &out))
    return 0;
  *r = out;
  return 1;
}

void DrawIconStr(int offset, XObj *xobj, int DoRedraw, int l_offset, int c_offset, int r_offset,
                 XRectangle *str_clip, XRectangle *icon_clip, XEvent *evp)
{
  // The size test comes before the conversion because unsigned short would wrap: a width of 6
  // would otherwise turn into 65534.
  XRectangle area = {4, 4, (unsigned short)(xobj->width > 8 ? xobj->width - 8 : 0),
                     (unsigned short)(xobj->height > 8 ? xobj->height - 8 : 0)};
  int have_area = area.width > 0 && area.height > 0;
  if (have_area && evp)
    have_area = cut_rect(&area, evp->xexpose.x, evp->xexpose.y, evp->xexpose.width, evp->xexpose.height);
  // have_area also keeps a zero size from XClearArea, which would clear up to the window's edge.
  if (DoRedraw && have_area)
    XClearArea(dpy, xobj->win, area.x, area.y, area.width, area.height, False);
  char *str = GetMenuTitle(xobj->title, 1);
  int tx = GetXTextPosition(xobj, xobj->width, TlocaleTextWidth(xobj->Ffont, str, strlen(str)), l_offset, c_offset,
                            r_offset);
  if (str[0] == 0 || xobj->iconPixmap) {
    int ix = (xobj->width - xobj->icon_w) / 2 + offset, iy = (xobj->height - xobj->icon_h) / 2 + offset;
    XRectangle ir = {(short)ix, (short)iy, (unsigned short)xobj->icon_w, (unsigned short)xobj->icon_h};
    // The icon is cut first to icon_clip and then to the exposed part; once a cut leaves nothing,
    // the later steps are skipped.
    int draw_icon = xobj->iconPixmap != None && xobj->icon_w > 0 && xobj->icon_h > 0;
    if (draw_icon && icon_clip)
      draw_icon = cut_rect(&ir, icon_clip->x, icon_clip->y, icon_clip->width, icon_clip->height);
    if (draw_icon && evp)
      draw_icon = cut_rect(&ir, evp->xexpose.x, evp->xexpose.y, evp->xexpose.width, evp->xexpose.height);
    if (str[0]) {
      int y = xobj->icon_h + offset + xobj->Ffont->ascent + 3 * ((xobj->height - xobj->icon_h) / 4);
      MyDrawString(dpy, xobj, xobj->win, tx, y, str, 1, 3, 0, !xobj->flags[1], str_clip, evp);
    }
    if (draw_icon) {
      TarqRenderAttributes fra;
      memset(&fra, 0, sizeof(fra));
      fra.mask = PICT_DRAW_DEST_IS_WINDOW;
      if (xobj->colorset >= 0) {
        fra.mask |= PICT_DRAW_ICON_COLORSET;
        fra.colorset = &Colorset[xobj->colorset];
      }
      // ir is what remains after the cuts and ix, iy is where the whole icon would start, so their
      // difference is the place in the pixmap to copy from. With ix = 10 and ir.x = 25, copying
      // starts at column 15.
      PGraphicsRenderPixmaps(dpy, xobj->win, xobj->iconPixmap, xobj->icon_maskPixmap, xobj->icon_alphaPixmap,
                             Pdepth, &fra, xobj->win, xobj->gc, None, None, ir.x - ix, ir.y - iy, ir.width,
                             ir.height, ir.x, ir.y, ir.width, ir.height, False);
    }
  } else {
    // Centres the line of text and converts its top to a baseline. Height 40, font height 14,
    // ascent 11 and offset 0 give 20 + 11 - 7 = 24.
    int y = xobj->height / 2 + xobj->Ffont->ascent + offset - xobj->Ffont->height / 2;
    MyDrawString(dpy, xobj, xobj->win, tx, y, str, 1, 3, 0, !xobj->flags[1], str_clip, evp);
  }
  free(str);
}

// One arrow: the lines of its first group in one colour, the rest in the other; pressed swaps them.
struct ArrowLine {
  // Line ends are offsets from the arrow's top left corner; the tables below stay within 0 to 12.
  signed char x1, y1, x2, y2;
};

static void draw_arrow(XObj *xobj, int x, int y, int press, const ArrowLine *first, int nfirst,
                       const ArrowLine *second, int nsecond)
{
  // Only a press value of exactly 1 gives the pressed colours. The second group is drawn after the
  // first and covers it where they meet.
  unsigned long c1 = xobj->TabColor[press == 1 ? 2 : 3], c2 = xobj->TabColor[press == 1 ? 3 : 2];
  XSetForeground(dpy, xobj->gc, c1);
  for (int i = 0; i < nfirst; i++)
    XDrawLine(dpy, xobj->win, xobj->gc, x + first[i].x1, y + first[i].y1, x + first[i].x2, y + first[i].y2);
  XSetForeground(dpy, xobj->gc, c2);
  for (int i = 0; i < nsecond; i++)
    XDrawLine(dpy, xobj->win, xobj->gc, x + second[i].x1, y + second[i].y1, x + second[i].x2, y + second[i].y2);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

// The arrows pointing left and right are the up and down arrows with x and y exchanged.
static const ArrowLine arrow_n_lit[] = {{5, 1, 0, 12}, {5, 3, 1, 12}};
static const ArrowLine arrow_n_dark[] = {{2, 11, 11, 11}, {1, 12, 12, 12}, {6, 0, 12, 12}, {6, 2, 10, 11}};
static const ArrowLine arrow_s_lit[] = {{0, 0, 12, 0}, {1, 1, 11, 1}, {1, 1, 5, 10}, {2, 1, 5, 8}};
static const ArrowLine arrow_s_dark[] = {{6, 11, 12, 1}, {6, 10, 10, 2}};
static const ArrowLine arrow_w_lit[] = {{1, 5, 12, 0}, {3, 5, 12, 1}};
static const ArrowLine arrow_w_dark[] = {{11, 2, 11, 11}, {12, 1, 12, 12}, {0, 6, 12, 12}, {2, 6, 11, 10}};
static const ArrowLine arrow_e_lit[] = {{0, 0, 0, 12}, {1, 1, 1, 11}, {1, 1, 10, 5}, {1, 2, 8, 5}};
static const ArrowLine arrow_e_dark[] = {{11, 6, 1, 12}, {10, 6, 2, 10}};

// The line counts come from the array sizes, so a line added to a table is drawn without further
// changes.
#define ARROW(name, lit, dark) \
  void name(XObj *xobj, int x, int y, int Press) \
  { \
    draw_arrow(xobj, x, y, Press, lit, (int)(sizeof(lit) / sizeof(lit[0])), dark, \
               (int)(sizeof(dark) / sizeof(dark[0]))); \
  }
ARROW(DrawArrowN, arrow_n_lit, arrow_n_dark)
ARROW(DrawArrowS, arrow_s_lit, arrow_s_dark)
ARROW(DrawArrowW, arrow_w_lit, arrow_w_dark)
ARROW(DrawArrowE, arrow_e_lit, arrow_e_dark)
#undef ARROW

int IsItDoubleClic(XObj *)
{
  XEvent ev;
  // Requests still in the buffer are sent before the pause, so that drawing done so far shows
  // during it. The second press has 12 sixtieths of a second, about 200 ms, to arrive.
  XFlush(dpy);
  Wait(12);
  return TCheckTypedEvent(dpy, ButtonPress, &ev) ? 1 : 0;
}

// Pauses t sixtieths of a second; sleeps rather than spinning so that a held button costs no processor time.
void Wait(int t)
{
  struct timespec ts;
  // For t = 12 this is 200004 microseconds, which gives 0 seconds and 200004000 nanoseconds. The
  // split keeps tv_nsec below one second, as nanosleep requires.
  long us = (long)t * 16667;
  ts.tv_sec = us / 1000000;
  ts.tv_nsec = (us % 1000000) * 1000;
  // When a signal interrupts the sleep, nanosleep writes the time left into ts, so the next pass
  // sleeps only for the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}
