// Tests of the colour utilities: shadow, highlight, text-shadow and tint colours, colour names and colorset references.
#include <gtest/gtest.h>

#include "in_child.h"
#include "picture_env.h"

#include "ColorUtils.h"
#include "Colorset.h"
#include "PictureColor.h"

#include <X11/Xlib.h>
#include <stdlib.h>
#include <string>

namespace {

class ColorUtils : public ::testing::Test {
protected:
  void SetUp() override
  {
    dpy = tarq_test::picture_display();
    ASSERT_NE(dpy, nullptr);
    ASSERT_EQ(Pvisual->c_class, TrueColor);
  }
  Pixel rgb(unsigned r, unsigned g, unsigned b)
  {
    XColor c = {};
    c.red = (unsigned short)r;
    c.green = (unsigned short)g;
    c.blue = (unsigned short)b;
    c.flags = DoRed | DoGreen | DoBlue;
    EXPECT_TRUE(XAllocColor(dpy, Pcmap, &c));
    return c.pixel;
  }
  static void expect_grey(const XColor *c, unsigned v)
  {
    EXPECT_EQ(c->red, v);
    EXPECT_EQ(c->green, v);
    EXPECT_EQ(c->blue, v);
  }
  Display *dpy = nullptr;
};

TEST_F(ColorUtils, ShadowAndHighlightOfWhiteBlackAndGrey)
{
  Pixel white = rgb(65535, 65535, 65535), black = rgb(0, 0, 0), grey = rgb(0x8080, 0x8080, 0x8080);
  expect_grey(GetShadowColor(white), 36044);
  expect_grey(GetHiliteColor(white), 52428);
  expect_grey(GetShadowColor(black), 19660);
  expect_grey(GetHiliteColor(black), 32767);
  // The middle rule scales a grey: 32896 / 2 and 32896 * 1.39999998 (single precision).
  expect_grey(GetShadowColor(grey), 16448);
  expect_grey(GetHiliteColor(grey), 46054);
  // Allocated, the colours keep the channel precision of the visual.
  XColor q;
  q.pixel = GetShadow(white);
  XQueryColor(dpy, Pcmap, &q);
  expect_grey(&q, 0x8c8c);
  q.pixel = GetHilite(black);
  XQueryColor(dpy, Pcmap, &q);
  expect_grey(&q, 0x7f7f);
}

TEST_F(ColorUtils, RuleBoundariesAndColourMultiplication)
{
  struct {
    unsigned short r, g, b;
    float light, dark, factor;
    unsigned short want_r, want_g, want_b;
  } cases[] = {
    {32768, 32768, 32768, 55, 70, 0.5f, 16384, 16384, 16384},
    {32768, 32768, 32768, 80, 50, 1.4f, 45875, 45875, 45875},
    // Brightness 58980 exactly takes the middle rule; one less is dark.
    {9830, 9830, 9830, 55, 70, 0.5f, 4915, 4915, 4915},
    {9829, 9830, 9830, 55, 70, 0.5f, 26540, 26541, 26541},
    // Brightness 334220 exactly takes the middle rule; one more is light.
    {55704, 55703, 55703, 55, 70, 0.5f, 27852, 27851, 27851},
    {55704, 55703, 55704, 55, 70, 0.5f, 30637, 30637, 30637},
    // A grey that the factor would take beyond white stops there.
    {40000, 40000, 40000, 80, 50, 1.9f, 65535, 65535, 65535},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b << " x " << c.factor);
    XColor col = {};
    col.red = c.r;
    col.green = c.g;
    col.blue = c.b;
    tarqlib_shadow_or_hilite_rgb(&col, c.light, c.dark, c.factor);
    EXPECT_EQ(col.red, c.want_r);
    EXPECT_EQ(col.green, c.want_g);
    EXPECT_EQ(col.blue, c.want_b);
  }

  // Lightness 25000 and saturation 0.6 become 12500 and 0.3; the middle channel keeps
  // its place (a third of the way) between the others, so the hue stays.
  unsigned short r = 40000, g = 20000, b = 10000;
  color_mult(&r, &g, &b, 0.5);
  EXPECT_EQ(r, 16250);
  EXPECT_EQ(g, 11250);
  EXPECT_EQ(b, 8750);
  // Past half lightness the other formula: 37500 and 0.9.
  r = 10000, g = 20000, b = 40000;
  color_mult(&r, &g, &b, 1.5);
  EXPECT_EQ(b, 62731);
  EXPECT_EQ(r, 12268);
  EXPECT_EQ(g, 29089);
}

TEST_F(ColorUtils, TextShadowAndTint)
{
  Pixel white = rgb(65535, 65535, 65535), black = rgb(0, 0, 0);
  expect_grey(GetForeShadowColor(white, black), 16383);
  expect_grey(GetForeShadowColor(black, white), 49151);
  XColor *c = GetForeShadowColor(rgb(0x1010, 0x2020, 0x3030), black);
  EXPECT_EQ(c->red, 0);    // 4112 apart: too close for a shadow
  EXPECT_EQ(c->green, 2056); // 8224 apart
  EXPECT_EQ(c->blue, 3084);
  // Lighter text on a mid background: a quarter of the difference below the background.
  c = GetForeShadowColor(rgb(0xffff, 0xffff, 0xffff), rgb(0x8080, 0x8080, 0x8080));
  expect_grey(c, (5 * 32896 - 65535) / 4);

  expect_grey(GetTintedColor(white, black, 40), 39321);
  c = GetTintedColor(rgb(0, 0, 65535), rgb(65535, 0, 0), 100);
  EXPECT_EQ(c->red, 65535);
  EXPECT_EQ(c->blue, 0);
  XColor q;
  q.pixel = GetTintedPixel(white, black, 40);
  XQueryColor(dpy, Pcmap, &q);
  expect_grey(&q, 0x9999);
}

TEST_F(ColorUtils, ColourNamesAndTheirMessages)
{
  struct {
    const char *name;
    Pixel want;
    const char *message;
  } cases[] = {
    {"red", 0xff0000, ""},
    {"#00ff00", 0x00ff00, ""},
    {"RGB:ffff/0/0", 0xff0000, ""},
    {"rgb:0/0/ffff", 0x0000ff, ""},
    {"rgb:1/2", 0, "Illegal RGB format \"rgb:1/2\"\n"},
    {"rgb:1/2/3/4", 0, "Illegal RGB format \"rgb:1/2/3/4\"\n"},
    {"nosuchcolour", 0, "Cannot parse color \"nosuchcolour\"\n"},
    {"$[fgx]", 0, "Cannot parse color \"$[fgx]\"\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    Pixel p = GetColor(c.name);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(p, c.want);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetSimpleColor(nullptr), 0ul);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot parse color \"<blank>\"\n");
}

TEST_F(ColorUtils, ColorsetReferences)
{
  free(Colorset);
  Colorset = nullptr;
  nColorsets = 0;
  AllocColorset(0);
  Colorset[0].fg = rgb(0x1111, 0x2222, 0x3333);
  Colorset[0].bg = rgb(0x4444, 0x5555, 0x6666);
  struct {
    const char *name;
    Pixel want;
    int colorsets;
    const char *message;
  } cases[] = {
    {"$[fg.cs0]", 0x112233, 1, ""},
    {"$[BG.CS3]", 0x445566, 4, ""}, // new records are copies of colorset 0
    {"$[hilight.cs2]", 0, 4, ""},
    {"$[fg.cs03]", 0, 4, "Invalid colorset number in color '$[fg.cs03]'\n"},
    {"$[fg.cs-1]", 0, 4, "Invalid colorset number in color '$[fg.cs-1]'\n"},
    {"$[fg.csx]", 0, 4, "Invalid colorset number in color '$[fg.csx]'\n"},
    {"$[fg.cs]", 0, 4, "Invalid colorset number in color '$[fg.cs]'\n"},
    {"$[fg.cs3", 0, 4, "No closing brace after '3' in color '$[fg.cs3'\n"},
    {"$[fg.cs3]x", 0, 4, "Trailing characters after brace in color '$[fg.cs3]x'\n"},
    // Huge numbers are refused instead of sizing the array (or overflowing an int).
    {"$[fg.cs99999999]", 0, 4, "Invalid colorset number in color '$[fg.cs99999999]'\n"},
    {"$[fg.cs99999999999999999999]", 0, 4, "Invalid colorset number in color '$[fg.cs99999999999999999999]'\n"},
    {"$[fg.cs10000]", 0, 4, "Invalid colorset number in color '$[fg.cs10000]'\n"},
    {"$[shadow.cs9999]", 0, 10000, ""},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    Pixel p = GetColor(c.name);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(p, c.want);
    EXPECT_EQ(nColorsets, c.colorsets);
  }
  Colorset[5].shadow = rgb(0xabab, 0xcdcd, 0xefef);
  EXPECT_EQ(GetColor("$[shadow.cs5]"), 0xabcdeful);
  free(Colorset);
  Colorset = nullptr;
  nColorsets = 0;
}

TEST_F(ColorUtils, ColourStringsAndReferences)
{
  char buf[32];
  Pixel red = rgb(65535, 0, 0);
  EXPECT_EQ(pixel_to_color_string(dpy, Pcmap, red, buf, 1), 13);
  EXPECT_STREQ(buf, "#ffff00000000");
  EXPECT_EQ(pixel_to_color_string(dpy, Pcmap, red, buf, 0), 18);
  EXPECT_STREQ(buf, "rgb:ffff/0000/0000");
  EXPECT_EQ(tarqlib_clone_color(red), red);
  Pixel dst = 0;
  tarqlib_copy_color(dpy, &dst, &red, 0, 1);
  EXPECT_EQ(dst, red);
  Pixel keep = 7;
  tarqlib_copy_color(dpy, &keep, &red, 0, 0);
  EXPECT_EQ(keep, 7ul);
}

// On a dynamic visual freeing is real: a pixel freed once too often, or pixel 0 freed
// although it was never taken, is an X error that ends the test child.
TEST(ColorReferences, FreeingSkipsNoColourAndCountsReferences)
{
  tarq_test::XServer pseudo({"-screen", "0", "320x240x8"});
  tarq_test::in_child([&] {
    Display *dpy = XOpenDisplay(pseudo.display().c_str());
    ASSERT_NE(dpy, nullptr);
    PictureInitCMap(dpy);
    ASSERT_EQ(Pvisual->c_class, PseudoColor);
    Colormap own = XCreateColormap(dpy, DefaultRootWindow(dpy), Pvisual, AllocNone);
    Pcmap = own;
    XSync(dpy, False);
    // Another client holds cell 0, so that freeing pixel 0 from here would be an error.
    Display *other = XOpenDisplay(pseudo.display().c_str());
    ASSERT_NE(other, nullptr);
    XColor black = {};
    black.flags = DoRed | DoGreen | DoBlue;
    ASSERT_TRUE(XAllocColor(other, own, &black));
    ASSERT_EQ(black.pixel, 0ul);
    XSync(other, False);
    // How many cells can be taken read-write (and given back) from the unused colormap.
    auto free_cells = [&] {
      unsigned long cells[256];
      int n = 0;
      while (n < 256 && XAllocColorCells(dpy, own, False, nullptr, 0, &cells[n], 1))
        n++;
      XFreeColors(dpy, own, cells, n, 0);
      XSync(dpy, False);
      return n;
    };
    int all = free_cells();
    Pixel p = GetSimpleColor("#123456");
    ASSERT_NE(p, 0ul);
    Pixel clone = tarqlib_clone_color(p);
    EXPECT_EQ(clone, p);
    Pixel pixels[2] = {0, p};
    tarqlib_free_colors(dpy, pixels, 2, True); // one reference of p goes, 0 is skipped
    Pixel copy = 0;
    tarqlib_copy_color(dpy, &copy, &p, 1, 1); // 0 is not freed; copy takes a reference
    EXPECT_EQ(copy, p);
    Pixel two[2] = {copy, p};
    tarqlib_free_colors(dpy, two, 2, True);
    XSync(dpy, False);
    // Every reference is gone: the cell can be taken read-write again.
    EXPECT_EQ(free_cells(), all);
    XCloseDisplay(other);
    XFreeColormap(dpy, own);
    XCloseDisplay(dpy);
  });
  tarq_test::default_display();
}

} // namespace
