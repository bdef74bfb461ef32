// Tests of colorset backgrounds: sizes, every pixmap type, root transparency, scrolling, window shapes and painted rectangles.
#include <gtest/gtest.h>

#include "picture_env.h"

#include <X11/extensions/shape.h>

#include <cstring>

#include "ColorsetBackground.h"
#include "XUtil.h"

using namespace pictures_test;

namespace {

colorset_t plain_colorset(Pixel bg)
{
  colorset_t cs;
  memset(&cs, 0, sizeof(cs));
  cs.bg = bg;
  return cs;
}

colorset_t pixmap_colorset(Pixmap pm, int w, int h, int type)
{
  colorset_t cs = plain_colorset(0);
  cs.pixmap = pm;
  cs.width = w;
  cs.height = h;
  cs.pixmap_type = type;
  return cs;
}

void size_of(Display *dpy, Pixmap p, unsigned *w, unsigned *h)
{
  Window root;
  int x, y;
  unsigned bw, depth;
  XGetGeometry(dpy, p, &root, &x, &y, w, h, &bw, &depth);
}

TEST(AspectDimensions, CoveringSizeAndWhichSideOverflows)
{
  int w, h;
  EXPECT_EQ(get_aspect_dimensions(&w, &h, 200, 100, 50, 50), 0);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(get_aspect_dimensions(&w, &h, 100, 200, 50, 50), 1);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(get_aspect_dimensions(&w, &h, 30, 10, 4, 3), 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 22);
  // A 4096-pixel side reads as 0 from the colorset's 12-bit fields: no division by it.
  EXPECT_EQ(get_aspect_dimensions(&w, &h, 30, 10, 0, 3), 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 10);
}

TEST(BackgroundSize, PerPixmapType)
{
  struct
  {
    Pixmap pixmap;
    int type;
    int want_w, want_h;
  } cases[] = {
    {None, 0, 1, 1},     // plain colour
    {100, 0, 50, 40},    // tiled: the pixmap's own size
    {100, 1, 300, 40},   // stretched horizontally
    {100, 2, 50, 200},   // stretched vertically
    {100, 3, 50, 40},    // stretched both ways: the pixmap's size is reported
    {100, 4, 300, 240},  // covering size
  };
  for (auto &c : cases) {
    colorset_t cs = pixmap_colorset(c.pixmap, 50, 40, c.type);
    int w, h;
    GetWindowBackgroundPixmapSize(&cs, 300, 200, &w, &h);
    EXPECT_EQ(w, c.want_w) << "type " << c.type;
    EXPECT_EQ(h, c.want_h) << "type " << c.type;
  }
}

// A 50 x 50 pixmap whose pixel (x, y) has red x and green y.
Pixmap coordinate_pixmap(Display *dpy, int w, int h)
{
  Pixmap pm = XCreatePixmap(dpy, root_of(dpy), w, h, Pdepth);
  XImage *im = XGetImage(dpy, pm, 0, 0, w, h, AllPlanes, ZPixmap);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      XPutPixel(im, x, y, alloc_rgb(dpy, (uint32_t)((x & 0xff) << 16 | (y & 0xff) << 8)));
  GC gc = XCreateGC(dpy, pm, 0, nullptr);
  XPutImage(dpy, pm, gc, im, 0, 0, 0, 0, w, h);
  XFreeGC(dpy, gc);
  XDestroyImage(im);
  return pm;
}

uint32_t coord(int x, int y)
{
  return (uint32_t)((x & 0xff) << 16 | (y & 0xff) << 8);
}

// Each pixmap type lays the pixmap out its own way over a 200 x 100 window.
TEST(Background, EveryPixmapTypeHasItsLayout)
{
  with_library(Server::Render24, [](Display *dpy) {
    Pixmap pm = coordinate_pixmap(dpy, 50, 50);
    GC gc = XCreateGC(dpy, root_of(dpy), 0, nullptr);
    struct
    {
      int type;
      unsigned w, h;
      std::vector<std::pair<std::pair<int, int>, uint32_t>> points;
    } cases[] = {
      // Tiled: the pixmap at its own size, the server tiles it.
      {0, 50, 50, {{{49, 49}, coord(49, 49)}}},
      // Stretched horizontally: column x shows source column 50 x / 200.
      {1, 200, 50, {{{199, 7}, coord(49, 7)}, {{100, 0}, coord(25, 0)}}},
      // Stretched vertically.
      {2, 50, 100, {{{7, 99}, coord(7, 49)}, {{0, 50}, coord(0, 25)}}},
      // Stretched both ways.
      {3, 200, 100, {{{199, 99}, coord(49, 49)}, {{8, 2}, coord(2, 1)}}},
      // Scaled to 200 x 200 to cover, the middle band (rows 50 to 149) kept.
      {4, 200, 100, {{{0, 0}, coord(0, 12)}, {{199, 99}, coord(49, 37)}, {{100, 50}, coord(25, 25)}}},
    };
    for (auto &c : cases) {
      colorset_t cs = pixmap_colorset(pm, 50, 50, c.type);
      Pixmap bg = CreateBackgroundPixmap(dpy, root_of(dpy), 200, 100, &cs, Pdepth, gc, False);
      ASSERT_NE(bg, (Pixmap)None) << "type " << c.type;
      unsigned w, h;
      size_of(dpy, bg, &w, &h);
      EXPECT_EQ(w, c.w) << "type " << c.type;
      EXPECT_EQ(h, c.h) << "type " << c.type;
      for (auto &pt : c.points)
        EXPECT_EQ(rgb_at(dpy, bg, pt.first.first, pt.first.second), pt.second)
          << "type " << c.type << " at " << pt.first.first << "," << pt.first.second;
      XFreePixmap(dpy, bg);
    }

    colorset_t plain = plain_colorset(alloc_rgb(dpy, 0x336699));
    Pixmap one = CreateBackgroundPixmap(dpy, root_of(dpy), 200, 100, &plain, Pdepth, gc, False);
    unsigned w, h;
    size_of(dpy, one, &w, &h);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(rgb_at(dpy, one, 0, 0), 0x336699u);
    XFreePixmap(dpy, one);

    // Offsets place the window inside a larger area.
    colorset_t tiled = pixmap_colorset(pm, 50, 50, 0);
    Pixmap off = CreateOffsetBackgroundPixmap(dpy, root_of(dpy), 10, 20, 30, 30, &tiled, Pdepth, gc, False);
    size_of(dpy, off, &w, &h);
    EXPECT_EQ(w, 30u);
    EXPECT_EQ(rgb_at(dpy, off, 10, 20), coord(0, 0));
    EXPECT_EQ(rgb_at(dpy, off, 0, 0), coord(40, 30));
    XFreePixmap(dpy, off);
    EXPECT_EQ(ScrollPixmap(dpy, pm, gc, 0, 0, 50, 50, Pdepth), pm);
    EXPECT_EQ(ScrollPixmap(dpy, ParentRelative, gc, 3, 3, 50, 50, Pdepth), (Pixmap)ParentRelative);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pm);
  });
}

// Root transparency: the window at root position (-30, 10) over a 1024 x 768 root pixmap shows
// the root pixmap's column 994 at its left edge. A type-5 colorset whose root pixmap changed
// size (or is gone) gives no background; type 6 still draws.
TEST(Background, RootTransparency)
{
  with_library(Server::Render24, [](Display *dpy) {
    Pixmap rootpm = XCreatePixmap(dpy, root_of(dpy), 1024, 768, Pdepth);
    XImage *im = XGetImage(dpy, rootpm, 0, 0, 1024, 768, AllPlanes, ZPixmap);
    for (int y = 0; y < 768; y++)
      for (int x = 0; x < 1024; x++)
        XPutPixel(im, x, y, (unsigned long)(x << 8 | (y & 0xff)));
    GC gc = XCreateGC(dpy, rootpm, 0, nullptr);
    XPutImage(dpy, rootpm, gc, im, 0, 0, 0, 0, 1024, 768);
    XDestroyImage(im);
    XSetWindowAttributes a;
    a.override_redirect = True;
    Window win = XCreateWindow(dpy, root_of(dpy), -30, 10, 40, 20, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect, &a);
    for (int type : {5, 6}) {
      colorset_t cs = pixmap_colorset(rootpm, 1024, 768, type);
      Pixmap bg = CreateBackgroundPixmap(dpy, win, 40, 20, &cs, Pdepth, gc, False);
      ASSERT_NE(bg, (Pixmap)None) << "type " << type;
      EXPECT_EQ(pixel_at(dpy, bg, 0, 0), (unsigned long)(994 << 8 | 10)) << "type " << type;
      EXPECT_EQ(pixel_at(dpy, bg, 35, 5), (unsigned long)(5 << 8 | 15)) << "type " << type;
      XFreePixmap(dpy, bg);
    }

    // The root background changed: the recorded size no longer matches.
    colorset_t stale5 = pixmap_colorset(rootpm, 800, 600, 5);
    EXPECT_EQ(CreateBackgroundPixmap(dpy, win, 40, 20, &stale5, Pdepth, gc, False), (Pixmap)None);
    colorset_t stale6 = pixmap_colorset(rootpm, 800, 600, 6);
    Pixmap bg6 = CreateBackgroundPixmap(dpy, win, 40, 20, &stale6, Pdepth, gc, False);
    EXPECT_NE(bg6, (Pixmap)None);
    if (bg6 != None)
      XFreePixmap(dpy, bg6);

    // A tinted type-5 background.
    colorset_t tinted = pixmap_colorset(rootpm, 1024, 768, 5);
    tinted.tint = alloc_rgb(dpy, 0xffffff);
    tinted.tint_percent = 100;
    Pixmap tb = CreateBackgroundPixmap(dpy, win, 40, 20, &tinted, Pdepth, gc, False);
    ASSERT_NE(tb, (Pixmap)None);
    EXPECT_EQ(rgb_at(dpy, tb, 3, 3), 0xffffffu);
    XFreePixmap(dpy, tb);

    // The root pixmap is gone: no background, and the program goes on.
    XFreePixmap(dpy, rootpm);
    colorset_t gone = pixmap_colorset(rootpm, 1024, 768, 5);
    EXPECT_EQ(CreateBackgroundPixmap(dpy, win, 40, 20, &gone, Pdepth, gc, False), (Pixmap)None);
    XSync(dpy, False);
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, win);
  });
}

TEST(WindowBackground, PixmapColourShapeAndTransparency)
{
  with_library(Server::Render24, [](Display *dpy) {
    TShapeInit(dpy);
    XSetWindowAttributes a;
    a.override_redirect = True;
    Window win = XCreateWindow(dpy, root_of(dpy), 20, 20, 20, 10, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect, &a);
    XMapWindow(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    Pixmap pm = solid_pixmap(dpy, 2, 1, alloc_rgb(dpy, 0xff0000));
    XSetForeground(dpy, gc, alloc_rgb(dpy, 0x0000ff));
    XDrawPoint(dpy, pm, gc, 1, 0);

    colorset_t stretched = pixmap_colorset(pm, 2, 1, 3);
    SetWindowBackground(dpy, win, 0, 0, &stretched, Pdepth, gc, True);
    XSync(dpy, False);
    EXPECT_EQ(rgb_at(dpy, win, 9, 9), 0xff0000u);
    EXPECT_EQ(rgb_at(dpy, win, 10, 0), 0x0000ffu);

    colorset_t plain = plain_colorset(alloc_rgb(dpy, 0x00ff00));
    SetWindowBackground(dpy, win, 0, 0, &plain, Pdepth, gc, True);
    XSync(dpy, False);
    EXPECT_EQ(rgb_at(dpy, win, 5, 5), 0x00ff00u);
    EXPECT_EQ(UpdateBackgroundTransparency(dpy, win, 20, 10, &plain, Pdepth, gc, True), False);
    EXPECT_EQ(UpdateBackgroundTransparency(dpy, win, 20, 10, nullptr, Pdepth, gc, True), False);
    colorset_t see_through = plain_colorset(0);
    see_through.pixmap = ParentRelative;
    EXPECT_EQ(UpdateBackgroundTransparency(dpy, win, 20, 10, &see_through, Pdepth, gc, True), True);

    // A shape mask stretched to the window: only its left half stays.
    static const char bits[] = {0x01};
    Pixmap mask = XCreateBitmapFromData(dpy, root_of(dpy), bits, 2, 1);
    colorset_t shaped = plain_colorset(alloc_rgb(dpy, 0x00ff00));
    shaped.shape_mask = mask;
    shaped.shape_width = 2;
    shaped.shape_height = 1;
    shaped.shape_type = SHAPE_STRETCH;
    SetWindowBackground(dpy, win, 0, 0, &shaped, Pdepth, gc, True);
    Bool bounding, clip;
    int bx, by, cx, cy;
    unsigned bw, bh, cw, ch;
    XShapeQueryExtents(dpy, win, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
    EXPECT_TRUE(bounding);
    EXPECT_EQ(bw, 10u);
    EXPECT_EQ(bh, 10u);
    XFreePixmap(dpy, mask);
    XFreePixmap(dpy, pm);
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, win);
  });
}

// Painting a rectangle: a stretched type fills it, other types tile, a clip limits it.
TEST(RectangleBackground, StretchTileAndClip)
{
  with_library(Server::Render24, [](Display *dpy) {
    XSetWindowAttributes a;
    a.override_redirect = True;
    a.background_pixel = alloc_rgb(dpy, 0);
    Window win = XCreateWindow(dpy, root_of(dpy), 0, 0, 60, 40, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    Pixmap pm = coordinate_pixmap(dpy, 4, 4);

    // Type 1 stretches horizontally over the rectangle and then to its height.
    colorset_t sx = pixmap_colorset(pm, 4, 4, 1);
    SetRectangleBackground(dpy, win, 10, 10, 40, 8, &sx, Pdepth, gc);
    EXPECT_EQ(rgb_at(dpy, win, 10, 10), coord(0, 0));
    EXPECT_EQ(rgb_at(dpy, win, 49, 17), coord(3, 3));
    EXPECT_EQ(rgb_at(dpy, win, 9, 10), 0u);

    // Type 0 tiles from the rectangle's origin.
    colorset_t tiled = pixmap_colorset(pm, 4, 4, 0);
    SetRectangleBackground(dpy, win, 0, 20, 12, 12, &tiled, Pdepth, gc);
    EXPECT_EQ(rgb_at(dpy, win, 5, 26), coord(1, 2));

    // A clip limits the painted area.
    colorset_t plain = plain_colorset(alloc_rgb(dpy, 0xffffff));
    XRectangle clip = {30, 25, 2, 2};
    SetClippedRectangleBackground(dpy, win, 20, 20, 30, 15, &clip, &plain, Pdepth, gc);
    EXPECT_EQ(rgb_at(dpy, win, 31, 26), 0xffffffu);
    EXPECT_EQ(rgb_at(dpy, win, 29, 26), 0u);
    XFreePixmap(dpy, pm);
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, win);
  });
}

} // namespace
