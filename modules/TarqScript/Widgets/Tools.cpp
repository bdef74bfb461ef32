// Drawing and input helpers shared by the widget kinds: set-up, relief, text, item fields, pop-up rows, button faces.
#include "TarqScript.h"

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "safemalloc.h"

#include <X11/cursorfont.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

void InitObjCommon(XObj *xobj, int hand_cursor, int with_font)
{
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
    xobj->Ffont = TlocaleLoadFont(dpy, xobj->font, (char *)ScriptName);
    if (!xobj->Ffont) {
      fprintf(stderr, "%s: Couldn't load font. Exiting!\n", ScriptName);
      exit(1);
    }
    if (xobj->Ffont->font)
      XSetFont(dpy, xobj->gc, xobj->Ffont->font->fid);
  }
  XSetLineAttributes(dpy, xobj->gc, 1, LineSolid, CapRound, JoinMiter);
}

void ResizeObjWindow(XObj *xobj)
{
  XResizeWindow(dpy, xobj->win, xobj->width, xobj->height);
  if (xobj->colorset >= 0)
    SetWindowBackground(dpy, xobj->win, xobj->width, xobj->height, &Colorset[xobj->colorset], Pdepth, xobj->gc, True);
  XSelectInput(dpy, xobj->win, ExposureMask);
}

void DestroyObjCommon(XObj *xobj)
{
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

int CountOption(const char *str)
{
  int n = 1;
  for (const char *p = str; p && *p; p++)
    if (*p == '|')
      n++;
  return n;
}

char *GetMenuTitle(const char *str, int id)
{
  const char *p = str ? str : "";
  for (int field = 1; field < id && *p; field++) {
    const char *bar = strchr(p, '|');
    p = bar ? bar + 1 : p + strlen(p);
  }
  if (id > 1 && !*p && CountOption(str) < id)
    return safestrdup("");
  size_t n = strcspn(p, "|");
  char *r = (char *)safemalloc((int)n + 1);
  memcpy(r, p, n);
  r[n] = 0;
  return r;
}

int GetXTextPosition(XObj *xobj, int obj_width, int str_len, int left_offset, int center_offset, int right_offset)
{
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
  if (clipped) {
    XDestroyRegion(region);
    XSetClipMask(d, xobj->gc, None);
  }
  TwinString->flags.has_clip_region = 0;
  TwinString->clip_region = nullptr;
}

void UnselectMenu(XObj *xobj, Window win, int hOpt, int value, unsigned int width, int asc, int start)
{
  int top = hOpt * (value - 1);
  XClearArea(dpy, win, 2, top + 2, width - 4, hOpt - 4, False);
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
  for (int r = StrtOpt; r <= xobj->value3; r++)
    UnselectMenu(xobj, win, h, r, w, xobj->Ffont->ascent, StrtOpt);
}

void SelectMenu(XObj *xobj, Window win, int hOpt, int value)
{
  unsigned int w, hh;
  if (!window_size(win, &w, &hh))
    return;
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

void DrawIconStr(int offset, XObj *xobj, int DoRedraw, int l_offset, int c_offset, int r_offset,
                 XRectangle *str_clip, XRectangle *, XEvent *evp)
{
  int ax = 4, ay = 4, aw = xobj->width - 8, ah = xobj->height - 8;
  if (evp) {
    int x2 = ax + aw, y2 = ay + ah;
    int ex2 = evp->xexpose.x + evp->xexpose.width, ey2 = evp->xexpose.y + evp->xexpose.height;
    ax = ax > evp->xexpose.x ? ax : evp->xexpose.x;
    ay = ay > evp->xexpose.y ? ay : evp->xexpose.y;
    aw = (x2 < ex2 ? x2 : ex2) - ax;
    ah = (y2 < ey2 ? y2 : ey2) - ay;
  }
  if (DoRedraw && aw > 0 && ah > 0)
    XClearArea(dpy, xobj->win, ax, ay, aw, ah, False);
  char *str = GetMenuTitle(xobj->title, 1);
  int tx = GetXTextPosition(xobj, xobj->width, TlocaleTextWidth(xobj->Ffont, str, strlen(str)), l_offset, c_offset,
                            r_offset);
  if (str[0] == 0 || xobj->iconPixmap) {
    int ix = (xobj->width - xobj->icon_w) / 2 + offset, iy = (xobj->height - xobj->icon_h) / 2 + offset;
    if (str[0]) {
      int y = xobj->icon_h + offset + xobj->Ffont->ascent + 3 * ((xobj->height - xobj->icon_h) / 4);
      MyDrawString(dpy, xobj, xobj->win, tx, y, str, 1, 3, 0, !xobj->flags[1], str_clip, evp);
    }
    if (xobj->iconPixmap)
      XCopyArea(dpy, xobj->iconPixmap, xobj->win, xobj->gc, 0, 0, xobj->icon_w, xobj->icon_h, ix, iy);
  } else {
    int y = xobj->height / 2 + xobj->Ffont->ascent + offset - xobj->Ffont->height / 2;
    MyDrawString(dpy, xobj, xobj->win, tx, y, str, 1, 3, 0, !xobj->flags[1], str_clip, evp);
  }
  free(str);
}

// Pauses t sixtieths of a second; sleeps rather than spinning so that a held button costs no processor time.
void Wait(int t)
{
  struct timespec ts;
  long us = (long)t * 16667;
  ts.tv_sec = us / 1000000;
  ts.tv_nsec = (us % 1000000) * 1000;
  while (nanosleep(&ts, &ts) != 0) {
  }
}
