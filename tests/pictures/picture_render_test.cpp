// Tests of picture rendering: opacity and tint through Render and the software path, tiling, masks, transparency and colour accounting.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "picture_env.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ColorTable.h"
#include "Picture.h"
#include "PictureGraphics.h"

using namespace pictures_test;

namespace {

TarqRenderAttributes draw_attrs(unsigned mask, int alpha = 100, Pixel tint = 0, int tint_percent = 0)
{
  TarqRenderAttributes fra;
  memset(&fra, 0, sizeof(fra));
  fra.mask = mask;
  fra.added_alpha_percent = alpha;
  fra.tint = tint;
  fra.tint_percent = tint_percent;
  return fra;
}

int channel(uint32_t rgb, int shift)
{
  return (int)((rgb >> shift) & 0xff);
}

// The software blend of one 8-bit channel: computed on the 16-bit values of the colormap and
// allocated back at 8 bits.
int soft_blend(int c8, int bg8, int a)
{
  return ((a * c8 * 257 + (255 - a) * bg8 * 257) / 255) >> 8;
}

void expect_rgb_near(uint32_t got, uint32_t want, int tolerance, const char *what)
{
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(channel(got, shift), channel(want, shift), tolerance)
      << what << ": got " << std::hex << got << " want " << want;
}

uint32_t soft_blend_rgb(uint32_t c, uint32_t bg, int a)
{
  uint32_t r = 0;
  for (int shift : {16, 8, 0})
    r |= (uint32_t)soft_blend(channel(c, shift), channel(bg, shift), a) << shift;
  return r;
}

Window make_window(Display *dpy, int x, int y, int w, int h, uint32_t bg_rgb)
{
  XSetWindowAttributes a;
  a.override_redirect = True;
  a.background_pixel = alloc_rgb(dpy, bg_rgb);
  Window win = XCreateWindow(dpy, root_of(dpy), x, y, w, h, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapWindow(dpy, win);
  XSync(dpy, False);
  return win;
}

struct BlendCase
{
  const char *name;
  Server server;
  bool alpha_from_png; // else added opacity 50 % on an opaque source
  int tolerance;       // 0: the exact software formula
  bool no_window;      // drawn with the copy entry, which has no window
};

class Blending : public ::testing::TestWithParam<BlendCase>
{
};

// An opaque pixel at added alpha 50 % has a = 127 and blends as (127 c + 128 bg) / 255; an alpha
// channel of 128 blends as (128 c + 127 bg) / 255. Render gets within rounding of the same.
TEST_P(Blending, OpacityBlendsWithTheBackground)
{
  const BlendCase k = GetParam();
  with_library(k.server, [&](Display *dpy) {
    const uint32_t c = 0xc83264, bg = 0x3296fa;
    Pixmap dst = solid_pixmap(dpy, 4, 4, alloc_rgb(dpy, bg));
    int a;
    if (k.alpha_from_png) {
      TempDir dir;
      write_png(dir.file("half.png"), 4, 4, std::vector<uint32_t>(16, 0x80000000u | c));
      std::string d = dir.path(), n = "half.png";
      TarqPictureAttributes fpa;
      memset(&fpa, 0, sizeof(fpa));
      TarqPicture *p = PCacheTarqPicture(dpy, root_of(dpy), d.data(), n.data(), fpa);
      ASSERT_NE(p, nullptr);
      ASSERT_NE(p->alpha, (Pixmap)None);
      if (k.no_window)
        PGraphicsCopyTarqPicture(dpy, p, dst, None, 0, 0, 4, 4, 0, 0);
      else
        PGraphicsRenderPicture(dpy, root_of(dpy), p, nullptr, dst, None, None, None, 0, 0, 4, 4, 0,
                               0, 0, 0, False);
      PDestroyTarqPicture(dpy, p);
      a = 128;
    } else {
      Pixmap src = solid_pixmap(dpy, 4, 4, alloc_rgb(dpy, c));
      TarqRenderAttributes fra = draw_attrs(PICT_DRAW_ADDED_ALPHA, 50);
      PGraphicsRenderPixmaps(dpy, root_of(dpy), src, None, None, Pdepth, &fra, dst, None, None, None,
                             0, 0, 4, 4, 0, 0, 0, 0, False);
      XFreePixmap(dpy, src);
      a = 127;
    }
    uint32_t want = soft_blend_rgb(c, bg, a);
    expect_rgb_near(rgb_at(dpy, dst, 0, 0), want, k.tolerance, "top-left");
    expect_rgb_near(rgb_at(dpy, dst, 3, 3), want, k.tolerance, "bottom-right");
    XFreePixmap(dpy, dst);
  });
}

const BlendCase blend_cases[] = {
  {"AddedAlphaSoftware", Server::NoRender24, false, 0, false},
  {"AddedAlphaRender", Server::Render24, false, 2, false},
  {"AlphaChannelSoftware", Server::NoRender24, true, 0, false},
  {"AlphaChannelRender", Server::Render24, true, 2, false},
  {"CopyWithoutWindowSoftware", Server::NoRender24, true, 0, true},
  {"CopyWithoutWindowRender", Server::Render24, true, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Paths, Blending, ::testing::ValuesIn(blend_cases),
                         [](const testing::TestParamInfo<BlendCase> &i) { return i.param.name; });

// Tints: 100 % replaces the colour, 0 leaves it, 40 % black on white gives 60 % grey.
TEST(Tint, StrengthsOnBothPaths)
{
  for (Server s : {Server::NoRender24, Server::Render24}) {
    SCOPED_TRACE(s == Server::Render24 ? "Render" : "software");
    with_library(s, [](Display *dpy) {
      struct
      {
        uint32_t src, tint;
        int percent;
        uint32_t want;
      } cases[] = {
        {0xc83264, 0x0000ff, 100, 0x0000ff},
        {0xc83264, 0x0000ff, 0, 0xc83264},
        {0xffffff, 0x000000, 40, 0x999999},
      };
      for (auto &c : cases) {
        Pixmap src = solid_pixmap(dpy, 3, 3, alloc_rgb(dpy, c.src));
        Pixmap dst = solid_pixmap(dpy, 3, 3, alloc_rgb(dpy, 0x123456));
        TarqRenderAttributes fra = draw_attrs(PICT_DRAW_TINT, 100, alloc_rgb(dpy, c.tint), c.percent);
        PGraphicsRenderPixmaps(dpy, root_of(dpy), src, None, None, Pdepth, &fra, dst, None, None,
                               None, 0, 0, 3, 3, 0, 0, 0, 0, False);
        expect_rgb_near(rgb_at(dpy, dst, 1, 1), c.want, 1, "tinted pixel");
        // The source itself is never tinted.
        EXPECT_EQ(rgb_at(dpy, src, 1, 1), c.src);
        XFreePixmap(dpy, src);
        XFreePixmap(dpy, dst);
      }

      // Tinting a rectangle of a window in place.
      Window win = make_window(dpy, 10, 10, 20, 20, 0xffffff);
      PGraphicsTintRectangle(dpy, win, alloc_rgb(dpy, 0), 40, win, True, None, None, None, 5, 5, 4, 4);
      expect_rgb_near(rgb_at(dpy, win, 6, 6), 0x999999, 1, "tinted window");
      EXPECT_EQ(rgb_at(dpy, win, 2, 2), 0xffffffu);
      XDestroyWindow(dpy, win);
    });
  }
}

// Without a background to blend with (the read-back of a window that is partly off screen
// fails), opacity falls back to the threshold: 129 is left out, 130 drawn fully.
TEST(Software, ThresholdWithoutReadableBackground)
{
  with_library(Server::NoRender24, [](Display *dpy) {
    Window win = make_window(dpy, -10, 0, 30, 2, 0x00ff00);
    Pixmap src = solid_pixmap(dpy, 30, 1, alloc_rgb(dpy, 0xff0000));
    Pixmap alpha = XCreatePixmap(dpy, root_of(dpy), 30, 1, 8);
    GC agc = XCreateGC(dpy, alpha, 0, nullptr);
    XSetForeground(dpy, agc, 0);
    XFillRectangle(dpy, alpha, agc, 0, 0, 30, 1);
    XSetForeground(dpy, agc, 129);
    XDrawPoint(dpy, alpha, agc, 15, 0);
    XSetForeground(dpy, agc, 130);
    XDrawPoint(dpy, alpha, agc, 20, 0);
    TarqRenderAttributes fra = draw_attrs(PICT_DRAW_DEST_IS_WINDOW);
    PGraphicsRenderPixmaps(dpy, win, src, None, alpha, Pdepth, &fra, win, None, None, agc, 0, 0, 30, 1,
                           0, 0, 0, 0, False);
    XSync(dpy, False);
    EXPECT_EQ(PGrabImageError, 1) << "the background read failed and was absorbed";
    EXPECT_EQ(rgb_at(dpy, win, 15, 0), 0x00ff00u);
    EXPECT_EQ(rgb_at(dpy, win, 20, 0), 0xff0000u);
    EXPECT_EQ(rgb_at(dpy, win, 25, 0), 0x00ff00u);
    XFreeGC(dpy, agc);
    XFreePixmap(dpy, alpha);
    XFreePixmap(dpy, src);
    XDestroyWindow(dpy, win);
  });
}

// A 16 x 16 half-transparent source tiled over 100 x 40 with a background is blended
// everywhere, each repetition with the background under it.
TEST(Software, TiledBlendCoversTheDestination)
{
  with_library(Server::NoRender24, [](Display *dpy) {
    const uint32_t red = 0xff0000, green = 0x00ff00, bg = 0x204060;
    Pixmap src = solid_pixmap(dpy, 16, 16, alloc_rgb(dpy, red));
    GC gc = XCreateGC(dpy, src, 0, nullptr);
    XSetForeground(dpy, gc, alloc_rgb(dpy, green));
    XFillRectangle(dpy, src, gc, 8, 0, 8, 16);
    Pixmap dst = solid_pixmap(dpy, 100, 40, alloc_rgb(dpy, bg));
    // The right part of the destination has another background.
    XSetForeground(dpy, gc, alloc_rgb(dpy, 0xffffff));
    XFillRectangle(dpy, dst, gc, 50, 0, 50, 40);
    TarqRenderAttributes fra = draw_attrs(PICT_DRAW_ADDED_ALPHA, 50);
    PGraphicsRenderPixmaps(dpy, root_of(dpy), src, None, None, Pdepth, &fra, dst, None, None, None, 0,
                           0, 16, 16, 0, 0, 100, 40, True);
    EXPECT_EQ(rgb_at(dpy, dst, 4, 5), soft_blend_rgb(red, bg, 127));
    EXPECT_EQ(rgb_at(dpy, dst, 20, 5), soft_blend_rgb(red, bg, 127));
    EXPECT_EQ(rgb_at(dpy, dst, 28, 20), soft_blend_rgb(green, bg, 127));
    EXPECT_EQ(rgb_at(dpy, dst, 90, 35), soft_blend_rgb(green, 0xffffff, 127));
    EXPECT_EQ(rgb_at(dpy, dst, 99, 39), soft_blend_rgb(red, 0xffffff, 127));

    // Without a background (only a tint) the small result is tiled by the server.
    Pixmap dst2 = solid_pixmap(dpy, 100, 40, alloc_rgb(dpy, bg));
    TarqRenderAttributes tint = draw_attrs(PICT_DRAW_TINT, 100, alloc_rgb(dpy, 0x0000ff), 100);
    PGraphicsRenderPixmaps(dpy, root_of(dpy), src, None, None, Pdepth, &tint, dst2, None, None, None, 0,
                           0, 16, 16, 0, 0, 100, 40, True);
    EXPECT_EQ(rgb_at(dpy, dst2, 99, 39), 0x0000ffu);
    EXPECT_EQ(rgb_at(dpy, dst2, 37, 21), 0x0000ffu);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, src);
    XFreePixmap(dpy, dst);
    XFreePixmap(dpy, dst2);
  });
}

// Tiling from a source offset: the destination's top-left shows the source pixel (3, 5), and the
// mask is sampled at the same place.
TEST(Tiling, SourceOffsetAndMaskLineUp)
{
  with_library(Server::Render24, [](Display *dpy) {
    auto colour = [](int x, int y) { return (uint32_t)((x * 16) << 16 | (y * 16) << 8 | 0x80); };
    Pixmap src = XCreatePixmap(dpy, root_of(dpy), 8, 8, Pdepth);
    GC gc = XCreateGC(dpy, src, 0, nullptr);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        XSetForeground(dpy, gc, alloc_rgb(dpy, colour(x, y)));
        XDrawPoint(dpy, src, gc, x, y);
      }
    Pixmap mask = XCreatePixmap(dpy, root_of(dpy), 8, 8, 1);
    GC mgc = XCreateGC(dpy, mask, 0, nullptr);
    XSetForeground(dpy, mgc, 0);
    XFillRectangle(dpy, mask, mgc, 0, 0, 8, 8);
    XSetForeground(dpy, mgc, 1);
    XDrawPoint(dpy, mask, mgc, 3, 5);
    XDrawPoint(dpy, mask, mgc, 5, 6);
    Pixmap dst = solid_pixmap(dpy, 12, 12, alloc_rgb(dpy, 0));
    PGraphicsTileRectangle(dpy, root_of(dpy), src, mask, None, Pdepth, dst, None, None, 3, 5, 0, 0, 0,
                           0, 12, 12);
    EXPECT_EQ(rgb_at(dpy, dst, 0, 0), colour(3, 5));
    EXPECT_EQ(rgb_at(dpy, dst, 2, 1), colour(5, 6));
    EXPECT_EQ(rgb_at(dpy, dst, 1, 0), 0u);
    EXPECT_EQ(rgb_at(dpy, dst, 8, 8), colour(3, 5));
    EXPECT_EQ(rgb_at(dpy, dst, 9, 8), 0u);
    XFreeGC(dpy, gc);
    XFreeGC(dpy, mgc);
    XFreePixmap(dpy, src);
    XFreePixmap(dpy, mask);
    XFreePixmap(dpy, dst);
  });
}

TEST(Copy, BitmapWithoutGCIsWhiteOnBlack)
{
  with_library(Server::Render24, [](Display *dpy) {
    static const char bits[] = {0x01};
    Pixmap bm = XCreateBitmapFromData(dpy, root_of(dpy), bits, 2, 1);
    Pixmap dst = solid_pixmap(dpy, 2, 1, alloc_rgb(dpy, 0x808080));
    PGraphicsCopyPixmaps(dpy, bm, None, None, 1, dst, None, 0, 0, 2, 1, 0, 0);
    EXPECT_EQ(rgb_at(dpy, dst, 0, 0), 0xffffffu);
    EXPECT_EQ(rgb_at(dpy, dst, 1, 0), 0x000000u);

    GC gc = XCreateGC(dpy, dst, 0, nullptr);
    XSetForeground(dpy, gc, alloc_rgb(dpy, 0xff0000));
    XSetBackground(dpy, gc, alloc_rgb(dpy, 0x0000ff));
    Pixmap pm = PictureBitmapToPixmap(dpy, root_of(dpy), bm, Pdepth, gc, 0, 0, 2, 1);
    ASSERT_NE(pm, (Pixmap)None);
    EXPECT_EQ(rgb_at(dpy, pm, 0, 0), 0xff0000u);
    EXPECT_EQ(rgb_at(dpy, pm, 1, 0), 0x0000ffu);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pm);
    XFreePixmap(dpy, bm);
    XFreePixmap(dpy, dst);
  });
}

TEST(Transparency, BackingStoreAndScreenEdge)
{
  for (Server s : {Server::Render24, Server::NoRender24}) {
    SCOPED_TRACE(s == Server::Render24 ? "Render" : "software");
    with_library(s, [](Display *dpy) {
      XSetWindowBackground(dpy, root_of(dpy), alloc_rgb(dpy, 0xffffff));
      XClearWindow(dpy, root_of(dpy));
      Window win = make_window(dpy, -30, 10, 100, 20, 0x00ff00);
      EXPECT_EQ(TSetBackingStore(dpy, win, Always), NotUseful);
      EXPECT_EQ(TSetBackingStore(dpy, win, Always), -1);
      TSetBackingStore(dpy, win, NotUseful);

      TarqRenderAttributes fra = draw_attrs(PICT_DRAW_TINT, 100, alloc_rgb(dpy, 0), 50);
      Pixmap p = PGraphicsCreateTransparency(dpy, win, &fra, None, 0, 0, 100, 20, True);
      ASSERT_NE(p, (Pixmap)None);
      Window root;
      int x, y;
      unsigned w, h, bw, depth;
      XGetGeometry(dpy, p, &root, &x, &y, &w, &h, &bw, &depth);
      EXPECT_EQ(w, 70u) << "the part left of the screen is cut off";
      EXPECT_EQ(h, 20u);
      // The root's white shows through, tinted half way to black.
      expect_rgb_near(rgb_at(dpy, p, 10, 10), 0x7f7f7f, 1, "transparency");
      XWindowAttributes xwa;
      XGetWindowAttributes(dpy, win, &xwa);
      EXPECT_EQ(xwa.backing_store, NotUseful) << "the backing store is put back";
      XFreePixmap(dpy, p);
      XDestroyWindow(dpy, win);
    });
  }
}

TEST(Pictures, StretchedAndTiledCopies)
{
  with_library(Server::Render24, [](Display *dpy) {
    Pixmap pm = solid_pixmap(dpy, 2, 1, alloc_rgb(dpy, 0xff0000));
    GC gc = XCreateGC(dpy, pm, 0, nullptr);
    XSetForeground(dpy, gc, alloc_rgb(dpy, 0x0000ff));
    XDrawPoint(dpy, pm, gc, 1, 0);
    static const char bits[] = {0x01};
    Pixmap mask = XCreateBitmapFromData(dpy, root_of(dpy), bits, 2, 1);
    TarqPicture *src = PLoadTarqPictureFromPixmap(dpy, root_of(dpy), strdup("src"), pm, mask, None, 2,
                                                  1, 0, nullptr, 0);
    TarqPicture *st = PGraphicsCreateStretchPicture(dpy, root_of(dpy), src, 4, 2, None, None, None);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->width, 4u);
    EXPECT_EQ(st->height, 2u);
    EXPECT_EQ(st->count, 1u);
    EXPECT_EQ(st->name, nullptr);
    EXPECT_EQ(st->stamp, st->picture);
    EXPECT_EQ(rgb_at(dpy, st->picture, 1, 1), 0xff0000u);
    EXPECT_EQ(rgb_at(dpy, st->picture, 2, 0), 0x0000ffu);
    ASSERT_NE(st->mask, (Pixmap)None);
    EXPECT_EQ(pixel_at(dpy, st->mask, 1, 0), 1u);
    EXPECT_EQ(pixel_at(dpy, st->mask, 3, 1), 0u);

    TarqPicture *ti = PGraphicsCreateTiledPicture(dpy, root_of(dpy), src, 5, 1, gc, None, None);
    ASSERT_NE(ti, nullptr);
    EXPECT_EQ(rgb_at(dpy, ti->picture, 2, 0), 0xff0000u);
    EXPECT_EQ(rgb_at(dpy, ti->picture, 3, 0), 0x0000ffu);
    EXPECT_EQ(pixel_at(dpy, ti->mask, 4, 0), 1u);
    EXPECT_EQ(TarqPictureList, nullptr);
    EXPECT_EQ(PGraphicsCreateStretchPicture(dpy, root_of(dpy), nullptr, 4, 2, None, None, None), nullptr);
    PDestroyTarqPicture(dpy, st);
    PDestroyTarqPicture(dpy, ti);
    PDestroyTarqPicture(dpy, src);
    XFreeGC(dpy, gc);
  });
}

// A dithered copy tiles the source to the output size; pixels under a clear mask bit are kept.
TEST(Dither, CopyTiledToTheOutputSize)
{
  with_library(Server::Pseudo8, [](Display *dpy) {
    Pixmap src = solid_pixmap(dpy, 2, 2, alloc_rgb(dpy, 0x808080));
    static const char bits[] = {0x01, 0x01};
    Pixmap mask = XCreateBitmapFromData(dpy, root_of(dpy), bits, 2, 2);
    Pixmap out = PGraphicsCreateDitherPixmap(dpy, root_of(dpy), src, mask, Pdepth, None, 2, 2, 5, 3);
    ASSERT_NE(out, (Pixmap)None);
    unsigned w, h;
    Window root;
    int x, y;
    unsigned bw, depth;
    XGetGeometry(dpy, out, &root, &x, &y, &w, &h, &bw, &depth);
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(pixel_at(dpy, out, 3, 2), pixel_at(dpy, src, 1, 0)) << "clear mask bit: source pixel";
    expect_rgb_near(rgb_at(dpy, out, 4, 2), 0x808080, 0x40, "dithered grey");
    EXPECT_EQ(PGraphicsCreateDitherPixmap(dpy, root_of(dpy), mask, None, 1, None, 2, 2, 5, 3), (Pixmap)None);
    XFreePixmap(dpy, out);
    XFreePixmap(dpy, mask);
    XFreePixmap(dpy, src);
  });
}

// Colour cells of the default colormap that another client can still take: those nobody holds.
int cells_left_for_others(const std::string &display)
{
  Display *other = XOpenDisplay(display.c_str());
  if (other == nullptr)
    return -1;
  Colormap cmap = DefaultColormap(other, DefaultScreen(other));
  int n = 0;
  unsigned long pixel;
  while (XAllocColorCells(other, cmap, False, nullptr, 0, &pixel, 1))
    n++;
  XCloseDisplay(other); // gives every cell back
  return n;
}

// A 4 x 4 pixmap of 16 grey steps, the source of the software draws below.
Pixmap sixteen_greys(Display *dpy)
{
  Pixmap src = XCreatePixmap(dpy, root_of(dpy), 4, 4, Pdepth);
  GC gc = XCreateGC(dpy, src, 0, nullptr);
  for (int i = 0; i < 16; i++) {
    XSetForeground(dpy, gc, alloc_rgb(dpy, (uint32_t)(i * 0x0f0f0f)));
    XDrawPoint(dpy, src, gc, i % 4, i / 4);
  }
  XFreeGC(dpy, gc);
  return src;
}

// The software path allocates a colour for every pixel it draws. The colours must stay taken as
// long as something shows them (else another client can take the cells and change the drawn
// pixels), must not pile up when the same pixmap is drawn again, and go back with the pixmap.
// Measured as the colour table's use counts with a dynamic table, and as the cells left for
// other clients without a table (each drawn pixel an XAllocColor reference).
TEST(Software, DrawnColoursLastAsLongAsThePixmapThatShowsThem)
{
  const std::string &display = server(Server::NoRender8);
  struct Case
  {
    const char *name;
    const char *env, *value;
  } cases[] = {
    {"dynamic colour table", "TARQ_COLORLIMIT", "64:0010"},
    {"no colour table", "TARQ_COLORTABLE_TYPE", "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tarq_test::in_child([&] {
      setenv(c.env, c.value, 1);
      Display *dpy = open_library(Server::NoRender8);
      ASSERT_NE(dpy, nullptr);
      bool table = (Pct != nullptr);
      ASSERT_EQ(table, strcmp(c.env, "TARQ_COLORLIMIT") == 0);
      // What the program holds: table uses, or cells no other client can have.
      auto held = [&] { return table ? (long)table_uses() : 256L - cells_left_for_others(display); };
      Pixmap src = sixteen_greys(dpy);
      Pixmap dst = solid_pixmap(dpy, 4, 4, alloc_rgb(dpy, 0x000000));
      // Tinted halfway to blue: new colours, the same in every round.
      TarqRenderAttributes fra = draw_attrs(PICT_DRAW_TINT, 100, alloc_rgb(dpy, 0x0000ff), 50);
      XSync(dpy, False);
      long before = held();

      long drawn = 0;
      for (int round = 0; round < 3; round++) {
        PGraphicsRenderPixmaps(dpy, root_of(dpy), src, None, None, Pdepth, &fra, dst, None, None, None, 0,
                               0, 4, 4, 0, 0, 0, 0, False);
        XSync(dpy, False);
        if (round == 0) {
          drawn = held();
          EXPECT_GT(drawn, before) << "the tinted colours are held while dst shows them";
        } else {
          EXPECT_EQ(held(), drawn) << "drawing again takes no more, round " << round;
        }
      }
      PGraphicsFreePixmap(dpy, dst);
      XSync(dpy, False);
      EXPECT_EQ(held(), before) << "freeing the pixmap gives its colours back";

      // A transparency pixmap holds the tinted colours of what lies behind the window.
      Window win = make_window(dpy, 10, 10, 20, 20, 0xffffff);
      TarqRenderAttributes tint = draw_attrs(PICT_DRAW_TINT, 100, alloc_rgb(dpy, 0x00ff00), 30);
      XSync(dpy, False);
      before = held();
      Pixmap p = PGraphicsCreateTransparency(dpy, win, &tint, None, 0, 0, 20, 20, True);
      ASSERT_NE(p, (Pixmap)None);
      XSync(dpy, False);
      EXPECT_GT(held(), before) << "the tinted colours are held while the pixmap lives";
      PGraphicsFreePixmap(dpy, p);
      XSync(dpy, False);
      EXPECT_EQ(held(), before);

      // A tinted rectangle of a window: the window shows the colours and holds them.
      PGraphicsTintRectangle(dpy, win, tint.tint, tint.tint_percent, win, True, None, None, None, 2, 2, 8, 8);
      XSync(dpy, False);
      EXPECT_GT(held(), before) << "the window holds the colours of its tinted rectangle";
      PGraphicsFreeDrawableColors(dpy, win);
      XSync(dpy, False);
      EXPECT_EQ(held(), before);
      XDestroyWindow(dpy, win);
      XFreePixmap(dpy, src);
      XCloseDisplay(dpy);
    });
  }
}

} // namespace
