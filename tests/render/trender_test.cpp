// Tests of the Render layer: the probe, error names, the cached shade and tint pictures, tinting and composed drawing read back from the server.
#include <gtest/gtest.h>

#include "in_child.h"
#include "pixels.h"
#include "xserver.h"

#include "PictureBase.h"
#include "TRender.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using tarq_test::in_child;
using tarq_test::XServer;

namespace {

// Connection state that start() hands to a test and finish() gives back. The pixmaps a test makes
// are not tracked here; the server frees them when the connection closes.
struct Session {
  Display *dpy;
  Window root;
  // Made on the root window, so X accepts it only for drawables of the root's depth. Tests also
  // pass it to TRenderRender as the source of foreground and background for depth-1 pictures.
  GC gc;
};

// A module's start-up: the picture library's visual and colormap, then Render.
Session start()
{
  // The variables are cleared before PictureInitCMap runs, so settings in the caller's environment
  // can't change the visual and colormap the expected pixels depend on.
  unsetenv("TARQ_VISUALID");
  unsetenv("TARQ_COLORTABLE_TYPE");
  unsetenv("TARQ_COLORLIMIT");
  Session s;
  s.dpy = XOpenDisplay(nullptr);
  PictureInitCMap(s.dpy);
  TRenderInit(s.dpy);
  s.root = DefaultRootWindow(s.dpy);
  s.gc = XCreateGC(s.dpy, s.root, 0, nullptr);
  return s;
}

void finish(Session &s)
{
  XFreeGC(s.dpy, s.gc);
  XCloseDisplay(s.dpy);
}

// Returns a pixmap with each pixel set to one value. A new pixmap has undefined contents, so it is
// painted in full before use. The GC is made on the pixmap itself because a GC only works with
// drawables of its own depth: masks here have depth 1, and the indexed screen uses depth 8. The
// default of 24 fits only the 24-bit servers.
Pixmap filled(const Session &s, int w, int h, unsigned long pixel, unsigned depth = 24)
{
  Pixmap p = XCreatePixmap(s.dpy, s.root, (unsigned)w, (unsigned)h, depth);
  GC gc = XCreateGC(s.dpy, p, 0, nullptr);
  XSetForeground(s.dpy, gc, pixel);
  XFillRectangle(s.dpy, p, gc, 0, 0, (unsigned)w, (unsigned)h);
  XFreeGC(s.dpy, gc);
  return p;
}

// Paints one rectangle of an existing drawable. As in filled(), a temporary GC made on the
// drawable keeps the depths equal, so the same helper serves colour pixmaps, 1-bit masks and 8-bit
// alpha.
void fill(const Session &s, Drawable d, int x, int y, int w, int h, unsigned long pixel)
{
  GC gc = XCreateGC(s.dpy, d, 0, nullptr);
  XSetForeground(s.dpy, gc, pixel);
  XFillRectangle(s.dpy, d, gc, x, y, (unsigned)w, (unsigned)h);
  XFreeGC(s.dpy, gc);
}

// The pixels of a drawable as rows of 24-bit values.
std::vector<unsigned long> pixels(const Session &s, Drawable d, int w, int h)
{
  return tarq_test::pixels24(s.dpy, d, w, h);
}

// One 24-bit server is shared by the whole suite. XOpenDisplay(nullptr) in start() follows
// DISPLAY, so SetUp makes the shared server current before each test body opens its connection.
class WithRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { server = std::make_unique<XServer>(std::vector<std::string>{"-screen", "0", "64x64x24"}); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override { server->make_current(); }
  static std::unique_ptr<XServer> server;
};
std::unique_ptr<XServer> WithRender::server;

TEST_F(WithRender, ProbeAndErrorNames)
{
  in_child([] {
    Session s = start();
    int op, ev, err;
    // The extension's numbers are assigned by the server at run time, so the expected opcode and
    // error base are asked from it instead of being written down. A failing ASSERT leaves only the
    // lambda, so the rest of the body, finish() included, is skipped.
    ASSERT_TRUE(XQueryExtension(s.dpy, "RENDER", &op, &ev, &err));
    EXPECT_EQ(TRenderGetExtensionSupported(), 1);
    EXPECT_EQ(TRenderGetMajorOpCode(), op);
    EXPECT_EQ(TRenderGetErrorCodeBase(), err);
    EXPECT_EQ(TRenderGetAlphaDepth(), 8);
    const char *names[] = {"BadPictFormat", "BadPicture", "BadPictOp", "BadGlyphSet", "BadGlyph"};
    for (int i = 0; i < 5; i++) {
      // The buffer starts empty in each round, so a name left from the previous code can't make
      // the comparison pass.
      char msg[64] = "";
      EXPECT_EQ(TRenderGetErrorText(err + i, msg), 1);
      EXPECT_STREQ(msg, names[i]);
    }
    char msg[64] = "untouched";
    // The five names cover err to err + 4. The codes just outside both ends must return 0 and
    // leave the caller's buffer as it was.
    EXPECT_EQ(TRenderGetErrorText(err + 5, msg), 0);
    EXPECT_EQ(TRenderGetErrorText(err - 1, msg), 0);
    EXPECT_STREQ(msg, "untouched");
    finish(s);
  });
}

TEST_F(WithRender, TintingWhiteWithFortyPercentBlack)
{
  in_child([] {
    Session s = start();
    Pixmap p = filled(s, 4, 4, 0xffffff);
    // Black at 40 % leaves 60 % of the white: 255 * 0.6 = 153 = 0x99 in each channel.
    ASSERT_EQ(TRenderTintRectangle(s.dpy, s.root, None, PictureBlackPixel(), 40, p, 0, 0, 4, 4), 1);
    for (unsigned long v : pixels(s, p, 4, 4))
      EXPECT_EQ(v, 0x999999u);

    // A mask limits the tint; a tint colour is premultiplied by its strength.
    Pixmap q = filled(s, 4, 1, 0x000000);
    Pixmap mask = filled(s, 4, 1, 0, 1);
    // Only the two left mask bits are set, so pixels 0 and 1 take the tint and pixels 2 and 3 stay
    // black.
    fill(s, mask, 0, 0, 2, 1, 1);
    ASSERT_EQ(TRenderTintRectangle(s.dpy, s.root, mask, 0xff0000, 50, q, 0, 0, 4, 1), 1);
    std::vector<unsigned long> v = pixels(s, q, 4, 1);
    // Half of full red is 65535 * 50 / 100 = 32767, or 0x7fff, whose high byte is 0x7f. The black
    // underneath adds nothing.
    EXPECT_EQ(v[0], 0x7f0000u);
    EXPECT_EQ(v[1], 0x7f0000u);
    EXPECT_EQ(v[2], 0u);
    EXPECT_EQ(v[3], 0u);
    finish(s);
  });
}

TEST_F(WithRender, ShadePictureIsFilledOnlyWhenTheOpacityChanges)
{
  in_child([] {
    Session s = start();
    TRenderPicture a = TRenderCreateShadePicture(s.dpy, s.root, 50);
    ASSERT_NE(a, 0u);
    XSync(s.dpy, False);
    // XNextRequest gives the serial number the next request will get. If it is unchanged after a
    // call, that call queued nothing.
    unsigned long before = XNextRequest(s.dpy);
    EXPECT_EQ(TRenderCreateShadePicture(s.dpy, s.root, 50), a);
    EXPECT_EQ(XNextRequest(s.dpy), before) << "the same opacity sends no request";
    // A new opacity refills the same picture and keeps its id, so a handle obtained earlier now
    // carries 60 too. A caller must not hold on to one shade while asking for another.
    EXPECT_EQ(TRenderCreateShadePicture(s.dpy, s.root, 60), a);
    EXPECT_GT(XNextRequest(s.dpy), before);

    // At 50 the shade carries alpha 32767: white over black comes out 0x7f.
    Pixmap src = filled(s, 2, 2, 0xffffff);
    Pixmap dst = filled(s, 2, 2, 0x000000);
    // The last opacity asked for was 60, so this draw at 50 also shows that going back to an
    // earlier value refills the picture: a stale shade would give a brighter grey than 0x7f.
    ASSERT_EQ(TRenderRender(s.dpy, s.root, src, None, None, 24, 50, 0, 0, dst, s.gc, None, 0, 0,
                            2, 2, 0, 0, 2, 2, 0),
              1);
    for (unsigned long v : pixels(s, dst, 2, 2))
      EXPECT_EQ(v, 0x7f7f7fu);
    finish(s);
  });
}

TEST_F(WithRender, ComposedDrawing)
{
  in_child([] {
    Session s = start();
    // A 2x2 source: red, green / blue, white.
    Pixmap src = filled(s, 2, 2, 0);
    fill(s, src, 0, 0, 1, 1, 0xff0000);
    fill(s, src, 1, 0, 1, 1, 0x00ff00);
    fill(s, src, 0, 1, 1, 1, 0x0000ff);
    fill(s, src, 1, 1, 1, 1, 0xffffff);

    // Opaque, no mask, no alpha: an exact copy of the source rectangle.
    Pixmap dst = filled(s, 3, 3, 0x101010);
    // Copies the right column of the source, 1x2 at (1, 0), to (2, 1) in the destination. Only
    // green and white may arrive, and the pixels around them keep 0x101010.
    ASSERT_EQ(TRenderRender(s.dpy, s.root, src, None, None, 24, 100, 0, 0, dst, s.gc, None, 1, 0,
                            1, 2, 2, 1, 1, 2, 0),
              1);
    std::vector<unsigned long> v = pixels(s, dst, 3, 3);
    // Pixels are stored row by row, so the index is y * width + x: this one is (2, 0), just above
    // the copied area.
    EXPECT_EQ(v[0 * 3 + 2], 0x101010u);
    EXPECT_EQ(v[1 * 3 + 2], 0x00ff00u);
    EXPECT_EQ(v[2 * 3 + 2], 0xffffffu);
    EXPECT_EQ(v[1 * 3 + 1], 0x101010u);

    // Repeat tiles source over a larger destination.
    Pixmap big = filled(s, 5, 3, 0);
    ASSERT_EQ(TRenderRender(s.dpy, s.root, src, None, None, 24, 100, 0, 0, big, s.gc, None, 0, 0,
                            2, 2, 0, 0, 5, 3, 1),
              1);
    v = pixels(s, big, 5, 3);
    const unsigned long tile[2][2] = {{0xff0000, 0x00ff00}, {0x0000ff, 0xffffff}};
    // The 5x3 target is no multiple of the 2x2 tile, so the last column and row check a tile cut
    // short: (4, 2) must be tile[0][0], red.
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 5; x++)
        EXPECT_EQ(v[(size_t)(y * 5 + x)], tile[y % 2][x % 2]) << x << "," << y;

    // A mask at 50 %: masked pixels at half opacity, nothing elsewhere.
    Pixmap white = filled(s, 4, 1, 0xffffff);
    Pixmap mask = filled(s, 4, 1, 0, 1);
    // Sets mask bits 1 and 2 only, which leaves an unmasked pixel at each end to catch drawing
    // outside the mask on either side.
    fill(s, mask, 1, 0, 2, 1, 1);
    Pixmap half = filled(s, 4, 1, 0);
    ASSERT_EQ(TRenderRender(s.dpy, s.root, white, mask, None, 24, 50, 0, 0, half, s.gc, None, 0,
                            0, 4, 1, 0, 0, 4, 1, 0),
              1);
    v = pixels(s, half, 4, 1);
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0x7f7f7fu);
    EXPECT_EQ(v[2], 0x7f7f7fu);
    EXPECT_EQ(v[3], 0u);
    // The same mask fully opaque.
    Pixmap full = filled(s, 4, 1, 0);
    TRenderRender(s.dpy, s.root, white, mask, None, 24, 100, 0, 0, full, s.gc, None, 0, 0, 4, 1, 0,
                  0, 4, 1, 0);
    v = pixels(s, full, 4, 1);
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0xffffffu);

    // An alpha channel, alone and multiplied by an added opacity.
    Pixmap alpha = XCreatePixmap(s.dpy, s.root, 4, 1, 8);
    // Three alpha levels: 0 is transparent, 255 opaque and 102 is 102 / 255 = 40 %, so white over
    // black gives 0x66 there.
    fill(s, alpha, 0, 0, 1, 1, 0);
    fill(s, alpha, 1, 0, 1, 1, 255);
    fill(s, alpha, 2, 0, 2, 1, 102);
    for (int pct : {100, 50}) {
      // A fresh black target for each strength; otherwise the second pass would blend over the
      // result of the first.
      Pixmap d = filled(s, 4, 1, 0);
      ASSERT_EQ(TRenderRender(s.dpy, s.root, white, None, alpha, 24, pct, 0, 0, d, s.gc, None, 0,
                              0, 4, 1, 0, 0, 4, 1, 0),
                1);
      v = pixels(s, d, 4, 1);
      EXPECT_EQ(v[0], 0u) << pct;
      if (pct == 100) {
        EXPECT_EQ(v[1], 0xffffffu);
        EXPECT_EQ(v[2], 0x666666u);
      } else {
        EXPECT_EQ(v[1] & 0xff, 0x7fu);
        // 40 % alpha at half strength is 20 % of 255 = 51. Two scalings are multiplied here, so
        // one step of rounding either way is accepted.
        EXPECT_NEAR((double)(v[2] & 0xff), 51, 1);
      }
    }
    // No source at all: nothing to compose, and no request that could fail.
    EXPECT_EQ(TRenderRender(s.dpy, s.root, None, None, None, 24, 100, 0, 0, full, s.gc, None, 0,
                            0, 4, 1, 0, 0, 4, 1, 0),
              0);
    // Requests are buffered and errors arrive later. Waiting for the server here brings out an
    // error caused by the calls above while the test is still running.
    XSync(s.dpy, False);
    finish(s);
  });
}

TEST_F(WithRender, TintedDrawingLeavesTheSourceAlone)
{
  in_child([] {
    Session s = start();
    Pixmap white = filled(s, 3, 3, 0xffffff);
    Pixmap d = filled(s, 3, 3, 0);
    // The tint must be blended into the result only. 40 % black over white gives 0x99 in the
    // target, while the source pixmap, read back afterwards, must still be pure white.
    ASSERT_EQ(TRenderRender(s.dpy, s.root, white, None, None, 24, 100, PictureBlackPixel(), 40, d,
                            s.gc, None, 0, 0, 3, 3, 0, 0, 3, 3, 0),
              1);
    for (unsigned long v : pixels(s, d, 3, 3))
      EXPECT_EQ(v, 0x999999u);
    for (unsigned long v : pixels(s, white, 3, 3))
      EXPECT_EQ(v, 0xffffffu);
    finish(s);
  });
}

TEST_F(WithRender, BitmapsAndParentRelativeSources)
{
  in_child([] {
    Session s = start();
    // A depth-1 source is drawn in the GC's foreground and background.
    Pixmap bm = filled(s, 2, 1, 0, 1);
    // Bit 0 stays clear and bit 1 is set, so the first pixel must come out in the GC's background,
    // blue, and the second in its foreground, red.
    fill(s, bm, 1, 0, 1, 1, 1);
    XSetForeground(s.dpy, s.gc, 0xff0000);
    XSetBackground(s.dpy, s.gc, 0x0000ff);
    Pixmap d = filled(s, 2, 1, 0);
    ASSERT_EQ(TRenderRender(s.dpy, s.root, bm, None, None, 1, 100, 0, 0, d, s.gc, None, 0, 0, 2, 1,
                            0, 0, 2, 1, 0),
              1);
    std::vector<unsigned long> v = pixels(s, d, 2, 1);
    EXPECT_EQ(v[0], 0x0000ffu);
    EXPECT_EQ(v[1], 0xff0000u);

    // ParentRelative draws what the window shows now.
    Window w = XCreateSimpleWindow(s.dpy, s.root, 0, 0, 8, 8, 0, 0, 0x00ff00);
    XMapWindow(s.dpy, w);
    // The source is read from the window's own contents, so the green background has to be on
    // screen first: the window is mapped, cleared to its background, and the sync waits until the
    // server has done both.
    XClearWindow(s.dpy, w);
    XSync(s.dpy, False);
    XSetForeground(s.dpy, s.gc, 0);
    Pixmap pr = filled(s, 2, 2, 0);
    // The window itself is passed in place of the root, as its contents are the source. No GC is
    // given, and the 2x2 area at (2, 2) lies well inside the 8x8 window.
    ASSERT_EQ(TRenderRender(s.dpy, w, ParentRelative, None, None, 24, 100, 0, 0, pr, nullptr,
                            None, 2, 2, 2, 2, 0, 0, 2, 2, 0),
              1);
    for (unsigned long px : pixels(s, pr, 2, 2))
      EXPECT_EQ(px, 0x00ff00u);
    finish(s);
  });
}

// Pixels on this screen are colormap indexes, not RGB values, so the results are read with
// XGetImage and looked up in Pcmap. The test starts its own 8-bit server, which lives until the
// end of the test and so outlasts the body run in in_child.
TEST(RenderOnIndexedVisual, TintOnAnEightBitPseudoColorScreen)
{
  XServer srv({"-screen", "0", "64x64x8"});
  in_child([] {
    Session s = start();
    ASSERT_EQ(Pvisual->c_class, PseudoColor);
    Pixmap p = filled(s, 3, 3, PictureWhitePixel(), 8);
    ASSERT_EQ(TRenderTintRectangle(s.dpy, s.root, None, PictureBlackPixel(), 40, p, 0, 0, 3, 3), 1);
    XImage *im = XGetImage(s.dpy, p, 0, 0, 3, 3, AllPlanes, ZPixmap);
    XColor c;
    // XQueryColor takes the index from c.pixel and fills in the colour, so the pixel has to be
    // copied out before the image is destroyed.
    c.pixel = XGetPixel(im, 1, 1);
    XDestroyImage(im);
    XQueryColor(s.dpy, Pcmap, &c);
    // The server maps the result to the nearest colour of the colormap.
    EXPECT_NEAR(c.red >> 8, 0x99, 8);
    EXPECT_EQ(c.red, c.green);

    Pixmap src = filled(s, 2, 2, PictureBlackPixel(), 8);
    Pixmap dst = filled(s, 2, 2, PictureWhitePixel(), 8);
    ASSERT_EQ(TRenderRender(s.dpy, s.root, src, None, None, 8, 100, 0, 0, dst, s.gc, None, 0, 0,
                            2, 2, 0, 0, 2, 2, 0),
              1);
    im = XGetImage(s.dpy, dst, 0, 0, 2, 2, AllPlanes, ZPixmap);
    // An opaque untinted copy needs no blending, so the index itself must match, not just a nearby
    // colour.
    EXPECT_EQ(XGetPixel(im, 0, 0), PictureBlackPixel());
    XDestroyImage(im);
    finish(s);
  });
}

TEST(WithoutRender, EveryServiceSaysNo)
{
  // The server is started with the RENDER extension switched off, so TRenderInit finds nothing to
  // use.
  XServer srv({"-screen", "0", "64x64x24", "-extension", "RENDER"});
  in_child([] {
    Session s = start();
    EXPECT_EQ(TRenderGetExtensionSupported(), 0);
    EXPECT_EQ(TRenderGetMajorOpCode(), -10000);
    EXPECT_EQ(TRenderGetErrorCodeBase(), -10000);
    // The screen lists depth 8, so alpha pixmaps can still be kept.
    EXPECT_EQ(TRenderGetAlphaDepth(), 8);
    char msg[32] = "x";
    // With no extension the error base is -10000, and -9998 is that base plus 2, which would name
    // an error if the base were used unchecked. Small and ordinary codes must be refused as well.
    for (int code : {-10000, -9998, 0, 2, 150})
      EXPECT_EQ(TRenderGetErrorText(code, msg), 0) << code;
    Pixmap p = filled(s, 2, 2, 0xffffff);
    EXPECT_EQ(TRenderCreateShadePicture(s.dpy, s.root, 50), 0u);
    EXPECT_EQ(TRenderTintRectangle(s.dpy, s.root, None, PictureBlackPixel(), 40, p, 0, 0, 2, 2), 0);
    // Source and target are the same white pixmap. The 0 has to mean that nothing was drawn, which
    // the pixel check below confirms for the tint call as well.
    EXPECT_EQ(TRenderRender(s.dpy, s.root, p, None, None, 24, 50, 0, 0, p, s.gc, None, 0, 0, 2, 2,
                            0, 0, 2, 2, 0),
              0);
    for (unsigned long v : pixels(s, p, 2, 2))
      EXPECT_EQ(v, 0xffffffu) << "nothing drawn: the caller falls back to software";
    finish(s);
  });
}

} // namespace
