// Tests of gradients on X servers: colour ramps and segment ends, natural sizes, drawing every type, clipping and colour hand-over.
#include <gtest/gtest.h>

#include "in_child.h"
#include "pixels.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Gradient.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "TRender.h"

using tarq_test::pixel_at;
using tarq_test::rgb_at;

namespace {

// The 24-bit server has fixed colours; the 8-bit one has a writable colormap, which the dynamic
// colour test needs.
enum class Server { TrueColor24, Pseudo8 };

const std::string &server(Server kind)
{
  // A server is started on the first request for its kind and then shared by later tests, as the
  // static map keeps it until the process ends.
  static std::map<Server, std::unique_ptr<tarq_test::XServer>> servers;
  auto &s = servers[kind];
  if (!s)
    s = std::make_unique<tarq_test::XServer>(std::vector<std::string>{
      "-screen", "0", kind == Server::TrueColor24 ? "320x240x24" : "320x240x8"});
  return s->display();
}

void with_library(Server kind, const std::function<void(Display *)> &body, const char *colorlimit = nullptr)
{
  // Starts the server in the parent before the child exists. Started inside the child, it would be
  // recorded in the child's copy of the map and lost to later tests.
  server(kind);
  // The library keeps its display and colormap in globals, so the body runs in a child process and
  // neither these nor the environment variable reach the next test.
  tarq_test::in_child([&] {
    if (colorlimit)
      setenv("TARQ_COLORLIMIT", colorlimit, 1);
    Display *dpy = XOpenDisplay(server(kind).c_str());
    // A failed ASSERT returns from this lambda, so the body does not run with a null display.
    ASSERT_NE(dpy, nullptr);
    PictureInitCMap(dpy);
    TRenderInit(dpy);
    body(dpy);
  });
}

uint32_t rgb_of(const XColor &c)
{
  // Keeps the high byte of each 16-bit channel: 43690 is 0xAAAA and becomes 0xAA. This makes ramp
  // entries comparable with pixels read from a 24-bit drawable.
  return ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
}

XColor *ramp(const char *text, int *n)
{
  // ParseGradient takes a writable string, so it gets a copy and not the literal.
  std::string s = text;
  char **colors;
  int *perc;
  int nsegs;
  *n = ParseGradient(s.data(), nullptr, &colors, &perc, &nsegs);
  // On failure the outputs below may be unset, so they must not be read. On success the caller
  // owns the returned array and releases it with free.
  if (*n == 0)
    return nullptr;
  return AllocAllGradientColors(colors, perc, nsegs, *n, 1);
}

// "10 2 red 30 green 70 blue": the ends fall at 3 (2.7 rounded) and 9, adjacent segments share
// their boundary colour.
TEST(GradientRamp, SegmentEndsAndSharedBoundaries)
{
  with_library(Server::TrueColor24, [](Display *) {
    int n;
    XColor *xcs = ramp("10 2 red 30 green 70 blue", &n);
    ASSERT_NE(xcs, nullptr);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(rgb_of(xcs[0]), 0xff0000u);
    EXPECT_EQ(rgb_of(xcs[3]), 0x00ff00u);
    EXPECT_EQ(rgb_of(xcs[9]), 0x0000ffu);
    // Red to green over indices 0-3: a third of the way at 1.
    EXPECT_EQ(xcs[1].red, 43690);
    // One third of 65535; red has the remaining two thirds, 43690.
    EXPECT_EQ(xcs[1].green, 21845);
    // Green to blue over 3-9: a sixth of the way at 4.
    EXPECT_EQ(xcs[4].green, 54613);
    // 65535 / 6 is 10922.5 and the other five sixths are 54612.5; both round up.
    EXPECT_EQ(xcs[4].blue, 10923);
    for (int i = 0; i < n; i++)
      EXPECT_EQ(xcs[i].flags, DoRed | DoGreen | DoBlue) << i;
    free(xcs);

    // A single two-colour ramp reaches both ends exactly.
    XColor *lin = AllocLinearGradient((char *)"black", (char *)"white", 3, 0, 0);
    ASSERT_NE(lin, nullptr);
    EXPECT_EQ(lin[0].red, 0);
    EXPECT_EQ(lin[1].red, 32768);
    EXPECT_EQ(lin[2].red, 65535);
    free(lin);
  });
}

TEST(GradientRamp, BadColoursAndCountsGiveMessages)
{
  with_library(Server::TrueColor24, [](Display *) {
    // Both texts parse. They fail later, when colours are looked up and shares are added, so two
    // messages follow: one from the allocator and one from its caller.
    struct
    {
      const char *text;
      const char *message;
    } cases[] = {
      {"10 red nosuchcolour", "Cannot parse color \"nosuchcolour\"\ncouldn't create gradient\n"},
      {"10 2 red 0 green 0 blue",
       "AllocNonlinearGradient: the segment percentages of a gradient add up to 0\ncouldn't create gradient\n"},
    };
    for (auto &c : cases) {
      testing::internal::CaptureStderr();
      int n;
      XColor *xcs = ramp(c.text, &n);
      EXPECT_EQ(xcs, nullptr) << c.text;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.text;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(AllocLinearGradient((char *)"red", (char *)"blue", 0, 0, 0), nullptr);
    char *names[] = {(char *)"red", (char *)"blue"};
    int clen[] = {100};
    // A ramp of one pixel cannot hold two end colours, so it is refused although names and shares
    // are valid.
    EXPECT_EQ(AllocNonlinearGradient(names, clen, 1, 1, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "AllocLinearGradient: Invalid number of pixels: 0\n"
              "Gradients must specify at least one segment and two colors\n");
  });
}

TEST(GradientSize, NaturalSizePerType)
{
  with_library(Server::TrueColor24, [](Display *dpy) {
    // The best tile size depends on the server, so the expected thickness is asked for instead of
    // being fixed; a failed or zero answer counts as 1.
    unsigned tw = 0, th = 0;
    if (!XQueryBestTile(dpy, DefaultRootWindow(dpy), 1, 1, &tw, &th) || tw == 0 || th == 0)
      tw = th = 1;
    struct
    {
      char type;
      int n, dither;
      // Diagonals need (n + 1) / 2 per side, since a 5 x 5 square has 5 + 5 - 1 = 9 diagonals for
      // 9 colours. C and S need 2 * n - 1 = 17, so that 9 steps fit between edge and centre.
      // Dithering lengthens the repeated side 128 times.
      int w, h;
    } cases[] = {
      {'H', 128, 0, 128, (int)th},
      {'H', 128, 1, 128, 128 * (int)th},
      {'V', 20, 0, (int)tw, 20},
      {'R', 10, 0, 5, 5},
      {'Y', 2, 0, 3, 3},
      {'B', 9, 0, 5, 5},
      {'D', 9, 0, 5, 5},
      {'C', 9, 0, 17, 17},
      {'S', 9, 0, 17, 17},
    };
    for (auto &c : cases) {
      // Starting at -1 makes an output that was not written fail the comparison.
      int w = -1, h = -1;
      EXPECT_EQ(CalculateGradientDimensions(dpy, DefaultRootWindow(dpy), c.n, c.type, c.dither, &w, &h), 1);
      EXPECT_EQ(w, c.w) << c.type << " " << c.n;
      EXPECT_EQ(h, c.h) << c.type << " " << c.n;
    }
    testing::internal::CaptureStderr();
    int w, h;
    EXPECT_EQ(CalculateGradientDimensions(dpy, DefaultRootWindow(dpy), 9, 'Q', 0, &w, &h), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QGradient not supported\n");
  });
}

// Every type draws its index rule at every pixel, whole and as a part of a larger gradient; a letter without one
// paints the first colour everywhere.
TEST(GradientDraw, EveryTypeFollowsItsRule)
{
  with_library(Server::TrueColor24, [](Display *dpy) {
    Window root = DefaultRootWindow(dpy);
    GC gc = XCreateGC(dpy, root, 0, nullptr);
    int n;
    XColor *xcs = ramp("6 3 red 1 yellow 1 green 1 blue", &n);
    ASSERT_NE(xcs, nullptr);
    // Drawing needs pixel values, so the ramp entries are allocated in the library's colormap
    // first.
    for (int i = 0; i < n; i++)
      PictureAllocColor(dpy, Pcmap, &xcs[i], 0);
    for (char t : std::string("BCDHRSVYX")) {
      // Unequal sides expose a rule that mixes up width and height.
      const int w = 9, h = 7;
      // With None as the target a new pixmap is created, which the caller has to free.
      Drawable d = CreateGradientPixmap(dpy, root, gc, t, w, h, n, xcs, 0, nullptr, nullptr, None, 0, 0,
                                        0, 0, nullptr);
      ASSERT_NE(d, (Drawable)None) << t;
      // every pixel: rows and columns that one type computes once and copies are checked too
      for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
          EXPECT_EQ(rgb_at(dpy, d, i, j), rgb_of(xcs[GradientColorIndex(t, i, j, w, h, n)]))
            << t << " at " << i << "," << j;
      XFreePixmap(dpy, d);
      // a part of a larger gradient, drawn at its own place with the colours the whole one has there
      const int gw = 40, gh = 30, px = 11, py = 7, pw = 9, ph = 6;
      // The pixmap has the whole gradient's size, but just the part is painted. Pixels outside it
      // have undefined content and are not compared.
      Pixmap part = XCreatePixmap(dpy, root, gw, gh, Pdepth);
      DrawGradientPart(dpy, gc, t, gw, gh, n, xcs, part, px, py, pw, ph);
      for (int j = py; j < py + ph; j++)
        for (int i = px; i < px + pw; i++)
          EXPECT_EQ(rgb_at(dpy, part, i, j), rgb_of(xcs[GradientColorIndex(t, i, j, gw, gh, n)]))
            << t << " part at " << i << "," << j;
      XFreePixmap(dpy, part);
    }
    free(xcs);
    XFreeGC(dpy, gc);
  });
}

TEST(GradientDraw, IntoADrawableWithClip)
{
  with_library(Server::TrueColor24, [](Display *dpy) {
    Window root = DefaultRootWindow(dpy);
    Pixmap target = XCreatePixmap(dpy, root, 10, 10, Pdepth);
    GC gc = XCreateGC(dpy, target, 0, nullptr);
    // A new pixmap has undefined content; filling it with 0 gives the checks outside the clip a
    // known value.
    XSetForeground(dpy, gc, 0);
    XFillRectangle(dpy, target, gc, 0, 0, 10, 10);
    int n;
    XColor *xcs = ramp("2 red blue", &n);
    for (int i = 0; i < n; i++)
      PictureAllocColor(dpy, Pcmap, &xcs[i], 0);
    // The clip is in target coordinates, not relative to the gradient at 2, 2. It leaves columns 3
    // to 5 of row 3. Over four columns two colours split evenly, so column 3 is red and column 5
    // blue.
    XRectangle clip = {3, 3, 4, 1};
    Drawable d = CreateGradientPixmap(dpy, root, gc, 'H', 0, 0, n, xcs, 0, nullptr, nullptr, target, 2,
                                      2, 4, 4, &clip);
    EXPECT_EQ(d, target);
    EXPECT_EQ(rgb_at(dpy, target, 3, 3), 0xff0000u);
    EXPECT_EQ(rgb_at(dpy, target, 5, 3), 0x0000ffu);
    EXPECT_EQ(rgb_at(dpy, target, 2, 2), 0u) << "outside the clip";
    EXPECT_EQ(rgb_at(dpy, target, 3, 4), 0u) << "outside the clip";
    EXPECT_EQ(CreateGradientPixmap(dpy, root, gc, 'H', -1, 4, n, xcs, 0, nullptr, nullptr, None, 0, 0, 0, 0,
                                   nullptr),
              (Drawable)None);
    // The GC's clip is removed again.
    XFillRectangle(dpy, target, gc, 0, 0, 10, 10);
    EXPECT_EQ(rgb_at(dpy, target, 2, 2), 0u);
    free(xcs);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, target);
  });
}

TEST(GradientFromString, NaturalSizeAndMessages)
{
  with_library(Server::TrueColor24, [](Display *dpy) {
    Window root = DefaultRootWindow(dpy);
    GC gc = XCreateGC(dpy, root, 0, nullptr);
    int w = 0, h = 0;
    // Deliberately wrong starting values: the function has to overwrite both, even when there is
    // nothing to hand over.
    Pixel *pixels = (Pixel *)1;
    int npixels = 5;
    std::string text = "4 black white";
    Pixmap p = CreateGradientPixmapFromString(dpy, root, gc, 'v', text.data(), &w, &h, &pixels, &npixels, 0);
    ASSERT_NE(p, (Pixmap)None);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(pixels, nullptr) << "no dynamic colours on TrueColor";
    EXPECT_EQ(npixels, 0);
    EXPECT_EQ(rgb_at(dpy, p, 0, 0), 0x000000u);
    EXPECT_EQ(rgb_at(dpy, p, 0, 3), 0xffffffu);
    XFreePixmap(dpy, p);

    testing::internal::CaptureStderr();
    std::string bad = "1 red blue";
    EXPECT_EQ(CreateGradientPixmapFromString(dpy, root, gc, 'H', bad.data(), &w, &h, nullptr, nullptr, 0),
              (Pixmap)None);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ParseGradient: illegal number of colors in gradient: '1 red blue'\n"
              "Can't parse gradient: '1 red blue'\n");
    XFreeGC(dpy, gc);
  });
}

// With dynamic colours the caller is handed the pixels to free later; without a place to
// put them the loss is reported.
TEST(GradientFromString, DynamicColoursAreHandedOver)
{
  with_library(
    Server::Pseudo8,
    [](Display *dpy) {
      // The rest relies on colours being allocated dynamically, so the test stops here if they are
      // not.
      ASSERT_EQ(PUseDynamicColors, 1);
      Window root = DefaultRootWindow(dpy);
      GC gc = XCreateGC(dpy, root, 0, nullptr);
      int w, h;
      Pixel *pixels = nullptr;
      int npixels = 0;
      std::string text = "8 red blue";
      Pixmap p = CreateGradientPixmapFromString(dpy, root, gc, 'H', text.data(), &w, &h, &pixels, &npixels, 0);
      ASSERT_NE(p, (Pixmap)None);
      EXPECT_EQ(npixels, 8);
      ASSERT_NE(pixels, nullptr);
      // Compares raw colormap indices, showing that the returned list begins with the pixel drawn
      // in the first column.
      EXPECT_EQ(pixel_at(dpy, p, 0, 0), pixels[0]);
      // Two separate releases: the colormap cells first, while the list naming them still exists,
      // then the list itself.
      PictureFreeColors(dpy, Pcmap, pixels, npixels, 0, 0);
      free(pixels);
      XFreePixmap(dpy, p);

      // Dithered: the allocator's list of distinct pixels.
      pixels = nullptr;
      p = CreateGradientPixmapFromString(dpy, root, gc, 'H', text.data(), &w, &h, &pixels, &npixels, 1);
      ASSERT_NE(p, (Pixmap)None);
      EXPECT_EQ(h % 128, 0) << "dithered gradients are 128 times longer";
      // Dithering mixes a limited set of colours, so the number of distinct pixels is not fixed by
      // the 8 in the text.
      EXPECT_GT(npixels, 0);
      PictureFreeColors(dpy, Pcmap, pixels, npixels, 0, 0);
      free(pixels);
      XFreePixmap(dpy, p);

      testing::internal::CaptureStderr();
      p = CreateGradientPixmapFromString(dpy, root, gc, 'H', text.data(), &w, &h, nullptr, nullptr, 0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "CreateGradient: potential color leak, losing track of pixels\n");
      XFreePixmap(dpy, p);
      XFreeGC(dpy, gc);
    },
    "64:0010");
}

} // namespace
