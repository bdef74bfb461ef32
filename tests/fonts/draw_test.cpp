// Tests of string drawing and measuring: lengths, shadows and their order, rotation, combining marks, name properties.
#include <gtest/gtest.h>
#include <locale.h>

#include "../charsets/text_test_util.h"
#include "in_child.h"
#include "pixels.h"
#include "xserver.h"

#include "ColorUtils.h"
#include "Colorset.h"
#include "PictureBase.h"
#include "TRender.h"
#include "Tlocale.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <fontconfig/fontconfig.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

using tarq_test::in_child;
using text_test::capture_stderr;

namespace {

// Tests that scan a canvas pixel by pixel loop over these two sizes, so such a canvas must be made
// with the default width and height.
const int W = 80;
const int H = 40;
// The three colours are written straight into GCs and colorsets and compared with the pixels read
// back, with no colour lookup in between. Their names hold for pixels laid out as 0xRRGGBB.
const Pixel white = 0xffffff;
const Pixel red = 0xff0000;
const Pixel blue = 0x0000ff;

// A small drawing surface: a pixmap of the screen's depth with a GC, cleared to black.
struct Canvas
{
  Display *dpy;
  Pixmap pix;
  GC gc;
  Canvas(Display *d, int w = W, int h = H) : dpy(d), w(w), h(h)
  {
    pix = XCreatePixmap(dpy, DefaultRootWindow(dpy), w, h, DefaultDepth(dpy, 0));
    gc = XCreateGC(dpy, pix, 0, NULL);
    // A new pixmap has undefined contents, so it must be filled before two canvases can be
    // compared.
    clear();
  }
  ~Canvas()
  {
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pix);
  }
  // Leaves the foreground white but does not touch the GC's font, so a test can clear a canvas and
  // draw on it again without another XSetFont. The foreground has to be restored because the black
  // fill goes through the same GC.
  void clear()
  {
    XSetForeground(dpy, gc, 0);
    XFillRectangle(dpy, pix, gc, 0, 0, w, h);
    XSetForeground(dpy, gc, white);
  }
  std::vector<unsigned long> pixels() const { return tarq_test::pixels24(dpy, pix, w, h); }
  // The pixels are stored row after row: on a canvas 80 wide, x 3 and y 2 is element 2 * 80 + 3 =
  // 163. There is no range check, so x and y must lie inside the canvas that the vector was read
  // from.
  unsigned long at(const std::vector<unsigned long> &v, int x, int y) const
  {
    return v[y * w + x];
  }
  int w, h;
};

// Prepares the picture colour map and the rendering layer on the new connection before any font is
// loaded or text is drawn with it.
Display *open_display()
{
  Display *dpy = XOpenDisplay(NULL);
  EXPECT_NE(dpy, nullptr);
  PictureInitCMap(dpy);
  TRenderInit(dpy);
  return dpy;
}

TlocaleFont *load(Display *dpy, const char *name)
{
  TlocaleFont *f = TlocaleLoadFont(dpy, const_cast<char *>(name), const_cast<char *>("test"));
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// Builds a drawing request for the canvas with x, y as the start of the baseline. The text is not
// copied: the request points at the caller's string, which must stay valid until the drawing is
// done.
TlocaleWinString request(Canvas &c, TlocaleFont *f, const char *text, int x = 10, int y = 20)
{
  TlocaleWinString ws;
  // Zeroing the whole request leaves it without a colorset, flags or length. A test then sets just
  // the fields it is about.
  memset(&ws, 0, sizeof ws);
  ws.str = const_cast<char *>(text);
  ws.win = c.pix;
  ws.gc = c.gc;
  ws.x = x;
  ws.y = y;
  // Only a font with a core font structure has an id for the GC. The plain XDrawString calls that
  // give the expected picture take their font from their own GC in the same way.
  if (f->font)
    XSetFont(c.dpy, c.gc, f->font->fid);
  return ws;
}

// Any pixel that is not black counts as one, however faint, so the partly covered edge pixels of
// anti-aliased text weigh as much as full ones.
int count_lit(const std::vector<unsigned long> &v)
{
  int n = 0;
  for (unsigned long p : v)
    n += p != 0;
  return n;
}

class Drawing : public ::testing::Test
{
protected:
  void SetUp() override
  {
    tarq_test::default_display();
  }
};

} // namespace

// The expected picture is drawn with plain Xlib calls on a second canvas, and the two are compared
// pixel for pixel. A character too many, a wrong position or a wrong colour would all show.
TEST_F(Drawing, DrawsOnlyTheLengthAskedFor)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "fixed");
    Canvas a(dpy), b(dpy);
    TlocaleWinString ws = request(a, f, "abcdef");
    ws.len = 3;
    TlocaleDrawString(dpy, f, &ws, TLOCALE_DRAW_LEN);
    // The work pointers in the request are null again after the call, and the same request is
    // drawn a second time further down.
    EXPECT_EQ(ws.e_str, nullptr);
    EXPECT_EQ(ws.str2b, nullptr);
    XSetFont(dpy, b.gc, f->font->fid);
    XDrawString(dpy, b.pix, b.gc, 10, 20, "abc", 3);
    EXPECT_EQ(a.pixels(), b.pixels());
    // Each character of this font is 6 pixels wide, so three of them measure 18. A length of -2
    // still measures two characters, 12, and a null text measures 0.
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("abcdef"), 3), 18);
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("abcdef"), -2), 12);
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("a"), 1), 6);
    EXPECT_EQ(TlocaleTextWidth(f, NULL, 1), 0);
    // Without the flag the whole text.
    a.clear();
    // The length is still 3 here, but it counts only together with TLOCALE_DRAW_LEN, so all six
    // characters are expected.
    ws.len = 3;
    TlocaleDrawString(dpy, f, &ws, 0);
    b.clear();
    XDrawString(dpy, b.pix, b.gc, 10, 20, "abcdef", 6);
    EXPECT_EQ(a.pixels(), b.pixels());
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, FailedRoundTripKeepsTheRequestedLength)
{
  // Lam and Alef of ISO8859-6 compose to a ligature that ISO8859-6 cannot hold: the text stays
  // as given, and still only the bytes asked for are drawn and measured.
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "StringEncoding=ISO8859-6:fixed");
    ASSERT_STREQ(f->str_fc->x, "ISO8859-6");
    // Five bytes: 0xe4, 0xc7 and the letters xyz. The escape ends before the x because x is no hex
    // digit. A length of 3 therefore covers both Arabic letters and the x, 3 * 6 = 18 pixels.
    const char *text = "\xe4\xc7xyz";
    Canvas a(dpy), b(dpy);
    TlocaleWinString ws = request(a, f, text);
    ws.len = 3;
    int width = 0;
    capture_stderr([&] {
      TlocaleDrawString(dpy, f, &ws, TLOCALE_DRAW_LEN);
      width = TlocaleTextWidth(f, const_cast<char *>(text), 3);
    });
    XSetFont(dpy, b.gc, f->font->fid);
    XDrawString(dpy, b.pix, b.gc, 10, 20, text, 3);
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_EQ(width, 18);
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, ShadowCopiesComeFirst)
{
  struct Case
  {
    const char *font;
    bool colorset;
    std::vector<std::pair<int, int>> copies; // shadow positions relative to the text's origin
  };
  // Without a direction the shadow falls to the south-east, with one copy for each step of the
  // size: size 2 gives (1,1) and (2,2). A second number moves the copies further out, so "1 1 SE"
  // gives (2,2). C surrounds the text with all eight neighbours, and several directions are drawn
  // one after the other.
  const Case cases[] = {
    {"Shadow=1:fixed", true, {{1, 1}}},
    {"Shadow=2:fixed", false, {{1, 1}, {2, 2}}},
    {"Shadow=1 C:fixed", true, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
    {"Shadow=2 N E:fixed", true, {{0, -1}, {0, -2}, {1, 0}, {2, 0}}},
    {"Shadow=1 1 SE:fixed", true, {{2, 2}}},
  };
  in_child([&] {
    Display *dpy = open_display();
    colorset_t cs;
    memset(&cs, 0, sizeof cs);
    cs.fg = red;
    cs.fgsh = blue;
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.font);
      TlocaleFont *f = load(dpy, c.font);
      Canvas a(dpy), b(dpy);
      TlocaleWinString ws = request(a, f, "Ag");
      if (c.colorset)
      {
        ws.colorset = &cs;
        ws.flags.has_colorset = 1;
      }
      TlocaleDrawString(dpy, f, &ws, 0);

      Pixel text = c.colorset ? red : white;
      // Without a colorset the text has the GC's foreground, which clear() left white, and the
      // shadow colour is derived from that.
      Pixel shadow = c.colorset ? blue : GetShadow(white);
      XSetFont(dpy, b.gc, f->font->fid);
      XSetForeground(dpy, b.gc, shadow);
      // All copies have one colour, so their order among themselves cannot show in the pixels.
      // What does show is that the text is drawn after them: where they overlap, the text's colour
      // must win.
      for (auto &p : c.copies)
        XDrawString(dpy, b.pix, b.gc, 10 + p.first, 20 + p.second, "Ag", 2);
      XSetForeground(dpy, b.gc, text);
      XDrawString(dpy, b.pix, b.gc, 10, 20, "Ag", 2);
      EXPECT_EQ(a.pixels(), b.pixels());
    }
    XCloseDisplay(dpy);
  });
}

// Checks the position iterator by itself, without a display, and so also the order of the copies,
// which a comparison of pictures cannot tell. The font and the request are zeroed structures in
// which only the fields that matter here are filled in.
TEST_F(Drawing, ShadowIteratorPositions)
{
  TlocaleFont f;
  memset(&f, 0, sizeof f);
  TlocaleWinString ws;
  memset(&ws, 0, sizeof ws);
  typedef std::pair<int, int> P;
  struct Case
  {
    int size, offset, dir;
    rotation_t rot;
    P origin;             // where the text goes, relative to the start point
    std::vector<P> copies; // shadow copies in drawing order
  };
  // A shadow of size 1 and offset 1 in direction C is the edge of a 5 by 5 square around the text,
  // at distance 2: 25 - 9 = 16 copies. The last cases turn the text so that its shadow falls to
  // the left or above. The text then moves by one pixel and the copy takes the start point itself.
  const Case cases[] = {
    {0, 0, 0, ROTATION_0, {0, 0}, {}},
    // A shadow to the west moves the text right so that the shadow starts at the start point.
    {1, 0, MULTI_DIR_W, ROTATION_0, {1, 0}, {{0, 0}}},
    {2, 0, MULTI_DIR_N | MULTI_DIR_E, ROTATION_0, {0, 0}, {{0, -1}, {0, -2}, {1, 0}, {2, 0}}},
    {1, 1, MULTI_DIR_C, ROTATION_0, {0, 0},
     {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1}, {2, -1}, {-2, 0}, {2, 0}, {-2, 1}, {2, 1}, {-2, 2},
      {-1, 2}, {0, 2}, {1, 2}, {2, 2}}},
    // Turned text turns its shadow: south of a quarter-turned text is to its left.
    {1, 0, MULTI_DIR_S, ROTATION_90, {1, 0}, {{0, 0}}},
    {1, 0, MULTI_DIR_E, ROTATION_180, {1, 0}, {{0, 0}}},
    {1, 0, MULTI_DIR_E, ROTATION_270, {0, 1}, {{0, 0}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.offset << " " << c.dir << " " << c.rot);
    f.shadow_size = c.size;
    f.shadow_offset = c.offset;
    f.flags.shadow_dir = c.dir;
    ws.flags.text_rotation = c.rot;
    tlocale_gstp_args args;
    // The start point (100, 200) is subtracted again from every result, so the table holds offsets
    // only. The two coordinates differ, so swapping them would show.
    TlocaleInitGstpArgs(&args, &f, &ws, 100, 200);
    std::vector<P> copies;
    int x, y;
    // The call that returns false still writes x and y: by then they hold the place of the text
    // itself, after all its shadow copies. With size 0 the first call already does this.
    while (TlocaleGetShadowTextPosition(&x, &y, &args))
      copies.push_back({x - 100, y - 200});
    EXPECT_EQ(P(x - 100, y - 200), c.origin);
    EXPECT_EQ(copies, c.copies);
  }
}

// The offset is the distance from the edge of the line's box, left or top, to the text's start
// point. Upright text and text turned by 270 degrees have the ascent, 10, on that side. With 90
// and 180 degrees the descent, 3, lies there.
TEST_F(Drawing, MinOffsetCentresTheLine)
{
  TlocaleFont f;
  memset(&f, 0, sizeof f);
  f.height = 13;
  f.ascent = 10;
  f.descent = 3;
  EXPECT_EQ(TlocaleGetMinOffset(&f, ROTATION_0), 10);
  EXPECT_EQ(TlocaleGetMinOffset(&f, ROTATION_90), 3);
  EXPECT_EQ(TlocaleGetMinOffset(&f, ROTATION_180), 3);
  EXPECT_EQ(TlocaleGetMinOffset(&f, ROTATION_270), 10);
}

// Draws the text upright into a pixmap of exactly its size, then looks up for every pixel of the
// turned picture which upright pixel it must come from. This checks shape, direction and position
// at once.
TEST_F(Drawing, RotatedCoreFontText)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "fixed");
    const char *text = "Tg";
    int w = 12, h = f->height, d = f->descent;
    ASSERT_EQ(TlocaleTextWidth(f, const_cast<char *>(text), 2), w);
    Canvas src(dpy, w, h);
    XSetFont(dpy, src.gc, f->font->fid);
    // The baseline lies d rows above the lower edge, so that the descender of the g still fits
    // into the pixmap.
    XDrawString(dpy, src.pix, src.gc, 0, h - d, text, 2);
    std::vector<unsigned long> s = src.pixels();

    for (rotation_t rot : {ROTATION_90, ROTATION_180, ROTATION_270})
    {
      SCOPED_TRACE(rot);
      Canvas c(dpy);
      TlocaleWinString ws = request(c, f, text, 30, 10);
      ws.flags.text_rotation = rot;
      TlocaleDrawString(dpy, f, &ws, 0);
      std::vector<unsigned long> got = c.pixels();
      // px, py is the upper left corner of the box that the turned text should fill, and tw by th
      // is its size. A half turn keeps width and height and moves the box up by the offset. A
      // quarter turn swaps them and moves the box left.
      int m = TlocaleGetMinOffset(f, rot);
      int px = rot == ROTATION_180 ? 30 : 30 - m;
      int py = rot == ROTATION_180 ? 10 - m : 10;
      int tw = rot == ROTATION_180 ? w : h;
      int th = rot == ROTATION_180 ? h : w;
      int mismatches = 0;
      for (int j = 0; j < H; j++)
      {
        for (int i = 0; i < W; i++)
        {
          int di = i - px, dj = j - py;
          // Outside the box black is expected, so a stray pixel anywhere on the canvas counts as a
          // mismatch as well.
          unsigned long want = 0;
          if (di >= 0 && dj >= 0 && di < tw && dj < th)
          {
            // The mapping runs backwards, from the turned pixel to the upright one. For h = 13 and
            // a quarter turn, di = 12 and dj = 0 give sx = 0 and sy = 0: the upper left corner of
            // the text ends up at the upper right. With 270 degrees that corner ends up at the
            // lower left, di = 0 and dj = w - 1.
            int sx = rot == ROTATION_90 ? dj : rot == ROTATION_180 ? w - 1 - di : w - 1 - dj;
            int sy = rot == ROTATION_90 ? h - 1 - di : rot == ROTATION_180 ? h - 1 - dj : di;
            want = src.at(s, sx, sy) ? white : 0;
          }
          mismatches += c.at(got, i, j) != want;
        }
      }
      EXPECT_EQ(mismatches, 0);
      // Two blank pictures would match as well, so some pixels must really have been drawn.
      EXPECT_GT(count_lit(got), 10);
    }
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, UnderlineOfTheFirstCharacter)
{
  in_child([] {
    Display *dpy = open_display();
    struct Case
    {
      const char *font;
      int offset;
      int x1, x2;
    };
    // Characters are 6 pixels wide, so the line under character 0 covers columns 0 to 5 and under
    // character 2 columns 12 to 17. A shadow of size 2 to the west pushes the text, and its
    // underline with it, 2 pixels to the right.
    const Case cases[] = {
      {"fixed", 0, 0, 5},
      {"fixed", 2, 12, 17},
      {"Shadow=2 W:fixed", 0, 2, 7},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.font);
      TlocaleFont *f = load(dpy, c.font);
      Canvas a(dpy);
      TlocaleWinString ws = request(a, f, "abc", 10, 20);
      TlocaleDrawUnderline(dpy, f, &ws, c.offset);
      std::vector<unsigned long> v = a.pixels();
      std::vector<int> lit;
      // Row 22 is two pixels below the baseline at 20. The columns are stored relative to the
      // start x of 10, as in the table.
      for (int x = 0; x < W; x++)
        if (a.at(v, x, 22))
          lit.push_back(x - 10);
      ASSERT_FALSE(lit.empty());
      EXPECT_EQ(lit.front(), c.x1);
      EXPECT_EQ(lit.back(), c.x2);
      // The count equals the distance between the ends, so the line has no gaps. The next check
      // finds no lit pixel outside this row: the line is one pixel thick and the text itself is
      // not drawn.
      EXPECT_EQ((int)lit.size(), c.x2 - c.x1 + 1);
      EXPECT_EQ(count_lit(v), (int)lit.size());
    }
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, CombiningMarks)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1");
    ASSERT_STREQ(f->fc->x, "ISO10646-1");
    Canvas a(dpy), b(dpy);
    XSetFont(dpy, b.gc, f->font->fid);

    // e + U+0301 is drawn as the precomposed U+00E9.
    TlocaleWinString ws = request(a, f, "e\xcc\x81x");
    TlocaleDrawString(dpy, f, &ws, 0);
    // XChar2b holds the high byte first, so {0x00, 0xe9} is U+00E9. The mark further down, {0x03,
    // 0x01}, is U+0301.
    XChar2b e_acute[] = {{0x00, 0xe9}, {0x00, 'x'}};
    XDrawString16(dpy, b.pix, b.gc, 10, 20, e_acute, 2);
    EXPECT_EQ(a.pixels(), b.pixels());
    // Three bytes, but one character of this 7 pixel wide font: the mark adds no width.
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("e\xcc\x81"), 3), 7);

    // q + U+0301 has no precomposed form: the mark is overlaid at the start of the q.
    a.clear();
    b.clear();
    ws = request(a, f, "aq\xcc\x81");
    TlocaleDrawString(dpy, f, &ws, 0);
    XChar2b aq[] = {{0x00, 'a'}, {0x00, 'q'}};
    XChar2b acute = {0x03, 0x01};
    XDrawString16(dpy, b.pix, b.gc, 10, 20, aq, 2);
    // The q is the second character, so it starts at 10 + 7 = 17. Drawing the mark there sets only
    // its own pixels and leaves the q below it intact.
    XDrawString16(dpy, b.pix, b.gc, 17, 20, &acute, 1);
    EXPECT_EQ(a.pixels(), b.pixels());
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, XftTextTransparencyAndTurnedFonts)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "xft:DejaVu Sans Mono:pixelsize=24");
    ASSERT_NE(f->tftf.tftfont, nullptr);
    colorset_t cs;
    memset(&cs, 0, sizeof cs);
    cs.fg = white;
    struct Case
    {
      int alpha;
      unsigned lo, hi;
    };
    // White text on black: at 100 percent a fully covered pixel must reach 255. At 50 percent it
    // is 127.5, and the range of 126 to 128 leaves room for rounding. Edge pixels are darker,
    // which is why only the brightest one is looked at.
    for (Case c : {Case{100, 255, 255}, Case{50, 126, 128}})
    {
      SCOPED_TRACE(c.alpha);
      cs.fg_alpha_percent = c.alpha;
      Canvas a(dpy);
      TlocaleWinString ws = request(a, f, "W");
      ws.colorset = &cs;
      ws.flags.has_colorset = 1;
      TlocaleDrawString(dpy, f, &ws, 0);
      unsigned brightest = 0;
      // One channel is enough, since white on black gives red, green and blue alike.
      for (unsigned long p : a.pixels())
        brightest = std::max(brightest, (unsigned)(p & 0xff));
      EXPECT_GE(brightest, c.lo);
      EXPECT_LE(brightest, c.hi);
    }

    // Turned fonts are opened on first use and kept; turned text reads like turned core-font
    // text: a quarter turn from top to bottom below its start point, three quarters from bottom to top.
    int width = TlocaleTextWidth(f, const_cast<char *>("WW.."), 4);
    struct Turn
    {
      rotation_t rot;
      double xx, xy, yx, yy;
    };
    // Fontconfig's matrix works with y pointing up. The reading direction (1, 0) becomes (xx, yx):
    // (0, -1) for 90 degrees, so the text runs down, and (0, 1) for 270 degrees, so it runs up.
    for (Turn t : {Turn{ROTATION_90, 0, 1, -1, 0}, Turn{ROTATION_270, 0, -1, 1, 0}})
    {
      SCOPED_TRACE(t.rot);
      Canvas a(dpy, 60, 100);
      TlocaleWinString ws = request(a, f, "WW..", 30, 10);
      ws.flags.text_rotation = t.rot;
      TlocaleDrawString(dpy, f, &ws, 0);
      TftFont *turned = t.rot == ROTATION_90 ? f->tftf.tftfont_rotated_90 : f->tftf.tftfont_rotated_270;
      ASSERT_NE(turned, nullptr);
      FcMatrix *m;
      ASSERT_EQ(FcPatternGetMatrix(turned->pattern, FC_MATRIX, 0, &m), FcResultMatch);
      EXPECT_EQ(m->xx, t.xx);
      EXPECT_EQ(m->xy, t.xy);
      EXPECT_EQ(m->yx, t.yx);
      EXPECT_EQ(m->yy, t.yy);
      // The second drawing must find the font that the first one opened, so the pointer stays the
      // same. It covers the same pixels again, which does not change which of them are lit.
      TlocaleDrawString(dpy, f, &ws, 0);
      EXPECT_EQ(t.rot == ROTATION_90 ? f->tftf.tftfont_rotated_90 : f->tftf.tftfont_rotated_270, turned);

      std::vector<unsigned long> v = a.pixels();
      // The start values are the wrong way round on purpose: if nothing is drawn, maxy - miny is
      // negative and the check of the extent fails.
      int miny = a.h, maxy = -1, top = 0, bottom = 0;
      for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++)
          if (a.at(v, x, y))
          {
            miny = std::min(miny, y), maxy = std::max(maxy, y);
            (y < 10 + width / 2 ? top : bottom)++;
          }
      // One pixel of slack at either end allows for the soft edges of the glyphs. The extent must
      // also exceed three quarters of the text's width, which text that was not turned would not
      // reach in height.
      EXPECT_GE(miny, 10 - 1);
      EXPECT_LE(maxy, 10 + width + 1);
      EXPECT_GT(maxy - miny, width * 3 / 4);
      // "WW" is heavier than "..": it comes first in reading order.
      if (t.rot == ROTATION_90)
        EXPECT_GT(top, 2 * bottom);
      else
        EXPECT_GT(bottom, 2 * top);
    }
    // No text was turned by 180 degrees, so that font must not have been opened.
    EXPECT_EQ(f->tftf.tftfont_rotated_180, nullptr);
    TlocaleUnloadFont(dpy, f);
    XCloseDisplay(dpy);
  });
}

// A character that the anti-aliased font lacks is drawn and measured with a font that fontconfig finds for it, as
// other Xft programs draw it; the font itself still draws every character it has, also in turned text.
TEST_F(Drawing, XftDrawsMissingCharactersWithAnInstalledFontThatHasThem)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "xft:DejaVu Sans:pixelsize=20:encoding=iso10646-1");
    ASSERT_NE(f->tftf.tftfont, nullptr);
    TftFont *own = f->tftf.tftfont;
    // 日 and 鬱, Japanese (and Chinese) characters that DejaVu lacks
    const FcChar32 sun = 0x65e5, dense = 0x9b31;
    // If the font had these characters itself, the search for another font would never be
    // exercised.
    ASSERT_FALSE(XftCharExists(dpy, own, sun));
    ASSERT_FALSE(XftCharExists(dpy, own, dense));
    // the font fontconfig finds for them, asked as a program would ask it
    FcPattern *pat = FcNameParse((const FcChar8 *)"DejaVu Sans:pixelsize=20");
    FcCharSet *cs = FcCharSetCreate();
    FcCharSetAddChar(cs, sun);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    // The pattern keeps its own reference to the character set, so this one can be given up at
    // once.
    FcCharSetDestroy(cs);
    FcResult result;
    XftFont *other = XftFontOpenPattern(dpy, XftFontMatch(dpy, 0, pat, &result));
    FcPatternDestroy(pat);
    ASSERT_NE(other, nullptr);
    // The pattern asked for the first character only. The second is drawn further down, so the
    // font found must be shown to have it too.
    ASSERT_TRUE(XftCharExists(dpy, other, sun) && XftCharExists(dpy, other, dense))
        << "no installed font has these characters: tools/packages.txt names one (fonts-wqy-microhei)";
    // xOff is how far the pen moves on, not the width of the visible ink, so these values can be
    // added up to the width of a text.
    auto advance = [&](XftFont *font, FcChar32 c) {
      XGlyphInfo g;
      XftTextExtents32(dpy, font, &c, 1, &g);
      return (int)g.xOff;
    };
    int a = advance(own, 'A'), b = advance(own, 'B'), s = advance(other, sun);
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("\xe6\x97\xa5"), 3), s);
    // One, three and one byte make 5. The B stands in a literal of its own because B is a hex
    // digit and would otherwise be read as part of the escape before it.
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("A\xe6\x97\xa5" "B"), 5), a + s + b);
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("AB"), 2), a + b);

    // A and B in the font's own glyphs, 日 in the other font's, one after the other on the same baseline
    Canvas got(dpy), want(dpy);
    TlocaleWinString ws = request(got, f, "A\xe6\x97\xa5" "B", 10, 30);
    TlocaleDrawString(dpy, f, &ws, 0);
    XftDraw *draw = XftDrawCreate(dpy, want.pix, DefaultVisual(dpy, 0), DefaultColormap(dpy, 0));
    // The colour is filled in by hand instead of being allocated from the colormap, so there is
    // nothing to free afterwards.
    XftColor white_color;
    white_color.pixel = white;
    white_color.color = {0xffff, 0xffff, 0xffff, 0xffff};
    const FcChar32 A = 'A', B = 'B';
    XftDrawString32(draw, &white_color, own, 10, 30, &A, 1);
    XftDrawString32(draw, &white_color, other, 10 + a, 30, &sun, 1);
    XftDrawString32(draw, &white_color, own, 10 + a + s, 30, &B, 1);
    XftDrawDestroy(draw);
    EXPECT_EQ(got.pixels(), want.pixels());

    // turned, 鬱 is drawn as densely as upright, not as the font's empty box
    Canvas upright(dpy, 60, 60);
    ws = request(upright, f, "\xe9\xac\xb1", 10, 30);
    TlocaleDrawString(dpy, f, &ws, 0);
    int lit_upright = count_lit(upright.pixels());
    EXPECT_GT(lit_upright, 0);
    for (rotation_t rot : {ROTATION_90, ROTATION_180, ROTATION_270})
    {
      SCOPED_TRACE(rot);
      Canvas turned(dpy, 60, 60);
      // The start points differ so that the turned glyph stays inside the 60 by 60 canvas: cut-off
      // pixels would spoil the count.
      ws = request(turned, f, "\xe9\xac\xb1", rot == ROTATION_180 ? 20 : 30, rot == ROTATION_180 ? 20 : 10);
      ws.flags.text_rotation = rot;
      TlocaleDrawString(dpy, f, &ws, 0);
      int lit_turned = count_lit(turned.pixels());
      // Turned glyphs are rasterised anew, so the counts need not be equal: between 80 and 125
      // percent is accepted. With 200 lit pixels upright that is 160 to 250. Integer products
      // avoid the rounding of a division.
      EXPECT_GE(lit_turned * 5, lit_upright * 4);
      EXPECT_LE(lit_turned * 4, lit_upright * 5);
    }
    XftFontClose(dpy, other);
    TlocaleUnloadFont(dpy, f);
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, MarksAloneMeasureAsASpace)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "xft:DejaVu Sans:pixelsize=20:encoding=iso10646-1");
    ASSERT_STREQ(f->fc->x, "ISO10646-1");
    int space = TlocaleTextWidth(f, const_cast<char *>(" "), 1);
    EXPECT_GT(space, 0);
    // Two marks of two bytes each with no letter to sit on: they measure as one space, not as
    // nothing. After a letter a mark adds no width, so e with an acute is as wide as the single
    // character U+00E9.
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("\xcc\x81\xcc\x82"), 4), space);
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("e\xcc\x81"), 3),
              TlocaleTextWidth(f, const_cast<char *>("\xc3\xa9"), 2));
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, FontSetText)
{
  in_child([] {
    // A font set is made for the character sets of the current locale, so the locale has to be set
    // before the font is loaded.
    TlocaleInit(LC_CTYPE, "C.UTF-8", "", "test");
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "Shadow=1:");
    ASSERT_NE(f->fontset, nullptr);
    colorset_t cs;
    memset(&cs, 0, sizeof cs);
    cs.fg = red;
    cs.fgsh = blue;
    Canvas a(dpy), b(dpy);
    TlocaleWinString ws = request(a, f, "h\xc3\xa9llo");
    ws.colorset = &cs;
    ws.flags.has_colorset = 1;
    TlocaleDrawString(dpy, f, &ws, 0);
    XSetForeground(dpy, b.gc, blue);
    XmbDrawString(dpy, b.pix, f->fontset, b.gc, 11, 21, "h\xc3\xa9llo", 6);
    XSetForeground(dpy, b.gc, red);
    XmbDrawString(dpy, b.pix, f->fontset, b.gc, 10, 20, "h\xc3\xa9llo", 6);
    EXPECT_EQ(a.pixels(), b.pixels());
    // Six bytes for five characters, as the accented e takes two. The extra pixel is the shadow,
    // which reaches one pixel further to the right than the text.
    EXPECT_EQ(TlocaleTextWidth(f, const_cast<char *>("h\xc3\xa9llo"), 6),
              XmbTextEscapement(f->fontset, "h\xc3\xa9llo", 6) + 1);

    // Turned font-set text goes through a bitmap of the text's size, turned.
    TlocaleFont *plain = load(dpy, "");
    Canvas c(dpy, 60, 80);
    ws = request(c, plain, "h\xc3\xa9llo", 30, 5);
    ws.flags.text_rotation = ROTATION_90;
    TlocaleDrawString(dpy, plain, &ws, 0);
    int w = TlocaleTextWidth(plain, const_cast<char *>("h\xc3\xa9llo"), 6);
    // Turned by 90 degrees the text fills a box as wide as the font is high and as tall as the
    // text is long, starting at y = 5. Every lit pixel must lie in it, and more than 20 must be
    // lit so that a blank picture does not pass.
    int left = 30 - TlocaleGetMinOffset(plain, ROTATION_90);
    std::vector<unsigned long> v = c.pixels();
    int inside = 0, outside = 0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++)
        if (c.at(v, x, y))
          (x >= left && x < left + plain->height && y >= 5 && y < 5 + w ? inside : outside)++;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    XCloseDisplay(dpy);
  });
}

TEST_F(Drawing, CharacterOffsets)
{
  TlocaleCharset *utf8 = TlocaleCharsetOfXCharset(const_cast<char *>("ISO10646-1"));
  TlocaleFont f;
  memset(&f, 0, sizeof f);
  f.fc = utf8;
  // Seven bytes, four characters: a at byte 0, é at 1, the euro sign at 3 and b at 6.
  const char *s = "a\xc3\xa9\xe2\x82\xac" "b";
  EXPECT_EQ(TlocaleStringNumberOfBytes(&f, s + 1), 2);
  EXPECT_EQ(TlocaleStringNumberOfBytes(&f, s + 3), 3);
  EXPECT_EQ(TlocaleStringCharLength(&f, s), 4);
  EXPECT_EQ(TlocaleStringByteToCharOffset(&f, s, 3), 2);
  // An offset beyond the end of the text gives the number of characters, 4.
  EXPECT_EQ(TlocaleStringByteToCharOffset(&f, s, 100), 4);
  EXPECT_EQ(TlocaleStringCharToByteOffset(&f, s, 2), 3);
  EXPECT_EQ(TlocaleStringCharToByteOffset(&f, s, 3), 6);

  int n = 0;
  XChar2b *c = TlocaleUtf8ToUnicodeStr2b(const_cast<char *>(s), 7, &n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(c[1].byte1, 0x00);
  EXPECT_EQ(c[1].byte2, 0xe9);
  EXPECT_EQ(c[2].byte1, 0x20);
  EXPECT_EQ(c[2].byte2, 0xac);
  free(c);
  // A lead byte cut off at the end gives one replacement character.
  c = TlocaleUtf8ToUnicodeStr2b(const_cast<char *>("a\xe2\x82"), 3, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(c[1].byte2, '?');
  free(c);

  char buf[4];
  EXPECT_EQ(TlocaleChar2bOneCharToUtf8(XChar2b{0x20, 0xac}, buf), 3);
  EXPECT_STREQ(buf, "\xe2\x82\xac");
  // The buffer still holds the three bytes from before, so this also checks that the shorter
  // result is terminated. Four bytes are needed for the longest result here, three and the NUL.
  EXPECT_EQ(TlocaleChar2bOneCharToUtf8(XChar2b{0x00, 0x41}, buf), 1);
  EXPECT_STREQ(buf, "A");

  // Two-byte core fonts of a multibyte charset.
  f.fc = TlocaleCharsetOfXCharset(const_cast<char *>("GB2312.1980-0"));
  f.flags.is_mb = 1;
  // A two-byte character loses its high bits, 0xb0 0xa1 becoming 0x30 0x21, and the ASCII letter
  // is put into row 0x23. The last byte has no partner and becomes a zero character, so four bytes
  // give three characters.
  c = TlocaleStringToString2b(NULL, &f, const_cast<char *>("A\xb0\xa1\xb0"), 4, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(c[0].byte1, 0x23);
  EXPECT_EQ(c[0].byte2, 'A');
  EXPECT_EQ(c[1].byte1, 0x30);
  EXPECT_EQ(c[1].byte2, 0x21);
  EXPECT_EQ(c[2].byte1, 0);
  EXPECT_EQ(c[2].byte2, 0);
  free(c);
  f.fc = TlocaleCharsetOfXCharset(const_cast<char *>("BIG5-0"));
  // With this charset the two bytes of a character are kept as they are, high bit included, and
  // the ASCII letter becomes 0x21 0x21.
  c = TlocaleStringToString2b(NULL, &f, const_cast<char *>("A\xa4\x40"), 3, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(c[0].byte1, 0x21);
  EXPECT_EQ(c[0].byte2, 0x21);
  EXPECT_EQ(c[1].byte1, 0xa4);
  EXPECT_EQ(c[1].byte2, 0x40);
  free(c);
}

TEST_F(Drawing, NameProperties)
{
  in_child([] {
    Display *dpy = open_display();
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    TlocaleNameString ns = {NULL, NULL};
    // No property: untouched.
    TlocaleGetNameProperty(XGetWMName, dpy, w, &ns);
    EXPECT_EQ(ns.name, nullptr);

    // STRING is ISO 8859-1, converted like every other encoding: unchanged in the C locale, whose text it is.
    XStoreName(dpy, w, "plain name");
    TlocaleGetNameProperty(XGetWMName, dpy, w, &ns);
    EXPECT_STREQ(ns.name, "plain name");
    // A converted name comes with a name_list, while a name kept as raw bytes, further down, has
    // none. The same TlocaleFreeNameProperty call releases both and sets the name back to null, so
    // the structure can be used again.
    EXPECT_NE(ns.name_list, nullptr);
    TlocaleFreeNameProperty(&ns);
    EXPECT_EQ(ns.name, nullptr);
    XStoreName(dpy, w, "caf\xe9");
    TlocaleGetNameProperty(XGetWMName, dpy, w, &ns);
    EXPECT_STREQ(ns.name, "caf\xe9");
    TlocaleFreeNameProperty(&ns);

    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, w, XA_WM_NAME, utf8, 8, PropModeReplace, (unsigned char *)"abc", 3);
    TlocaleGetNameProperty(XGetWMName, dpy, w, &ns);
    EXPECT_STREQ(ns.name, "abc");
    EXPECT_NE(ns.name_list, nullptr);
    TlocaleFreeNameProperty(&ns);

    // An encoding without a converter keeps its raw bytes.
    Atom odd = XInternAtom(dpy, "TARQ_TEST_ENCODING", False);
    XChangeProperty(dpy, w, XA_WM_ICON_NAME, odd, 8, PropModeReplace, (unsigned char *)"raw\x01", 4);
    TlocaleGetNameProperty(XGetWMIconName, dpy, w, &ns);
    EXPECT_STREQ(ns.name, "raw\x01");
    EXPECT_EQ(ns.name_list, nullptr);
    TlocaleFreeNameProperty(&ns);

    // Without a locale a text list becomes a STRING property.
    char *list[] = {const_cast<char *>("one"), const_cast<char *>("two")};
    XTextProperty tp;
    ASSERT_EQ(TlocaleTextListToTextProperty(dpy, list, 2, XStringStyle, &tp), 1);
    EXPECT_EQ(tp.encoding, XA_STRING);
    EXPECT_EQ(tp.nitems, 7u); // "one", NUL, "two"
    XFree(tp.value);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
  });
}

// In a UTF-8 locale a STRING name (ISO 8859-1, as WM_NAME and WM_ICON_NAME are by default) reads as UTF-8.
TEST_F(Drawing, Latin1NamesInAUtf8Locale)
{
  in_child([] {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    Display *dpy = open_display();
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(dpy, w, "caf\xe9 na\xefve");
    XSetIconName(dpy, w, "\xa9 plain");
    TlocaleNameString ns = {NULL, NULL};
    TlocaleGetNameProperty(XGetWMName, dpy, w, &ns);
    EXPECT_STREQ(ns.name, "caf\xc3\xa9 na\xc3\xafve");
    TlocaleFreeNameProperty(&ns);
    TlocaleGetNameProperty(XGetWMIconName, dpy, w, &ns);
    EXPECT_STREQ(ns.name, "\xc2\xa9 plain");
    TlocaleFreeNameProperty(&ns);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
  });
}

// A name read only as far as its cut keeps is the whole name cut: for every encoding and format the hostile
// clients give (random bytes, bad sequences, zero bytes), at every length around the cut and the first read, and
// for starts that convert to few characters (escapes, bad UTF-8), in the C and a UTF-8 locale.
TEST_F(Drawing, NameStartsReadAsFarAsTheCutKeeps)
{
  for (const char *locale : {"C", "C.UTF-8"})
  {
    SCOPED_TRACE(locale);
    in_child([locale] {
      ASSERT_NE(setlocale(LC_CTYPE, locale), nullptr);
      Display *dpy = open_display();
      Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
      const int chars = 200;
      // a name cut to its first characters as the locale counts them
      auto cut = [&](TlocaleNameString &ns) {
        if (ns.name == NULL)
          return std::string("(none)");
        std::string s = ns.name;
        size_t pos = 0;
        // Resets the shift state of mblen, so that an earlier name cannot influence this one.
        mblen(NULL, 0);
        for (int count = 0; pos < s.size() && count < chars; count++)
        {
          int n = mblen(s.data() + pos, s.size() - pos);
          pos += n > 0 ? (size_t)n : 1;
        }
        TlocaleFreeNameProperty(&ns);
        return s.substr(0, pos);
      };
      auto whole_cut = [&](Atom prop) {
        TlocaleNameString ns = {NULL, NULL};
        TlocaleGetNameProperty(prop == XA_WM_NAME ? XGetWMName : XGetWMIconName, dpy, w, &ns);
        return cut(ns);
      };
      auto start_cut = [&](Atom prop) {
        TlocaleNameString ns = {NULL, NULL};
        TlocaleGetNamePropertyStart(dpy, w, prop, chars, &ns);
        return cut(ns);
      };
      Atom types[] = {XA_STRING, XInternAtom(dpy, "UTF8_STRING", False), XInternAtom(dpy, "COMPOUND_TEXT", False),
                      XInternAtom(dpy, "TARQ_TEST_ENCODING", False)};
      const size_t lengths[] = {1, 199, 200, 201, 216, 217, 230, 1100, 2047, 2048, 2049, 2100, 20000, 65536};
      unsigned seed = 89;
      // A small generator with a fixed seed: each run and each locale gets the same bytes, so a
      // failure can be repeated.
      auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
      };
      int cases = 0;
      for (Atom type : types)
        for (int format : {8, 16, 32})
          for (size_t len : lengths)
            for (int fill = 0; fill < 4; fill++)
            {
              // Fill 0 stays all x. For fill 2 the zero byte is the last one of any value up to
              // 3001 bytes, and byte 3000 of longer ones. Fill 3 alternates in steps of three
              // bytes between bad UTF-8 and escapes, except for STRING, which gets control
              // characters, over at most the first 6000 bytes.
              std::string v(len, 'x');
              if (fill == 1) // bytes of every kind among the letters, as the storm's names have
                for (size_t i = 0; i < len; i += 1 + next() % 50)
                  v[i] = (char)(1 + next() % 255);
              else if (fill == 2) // a zero byte beyond the first read: the first part goes on
                v[std::min(len - 1, (size_t)3000)] = 0;
              else if (fill == 3) // a start that converts to no characters: escapes, bad sequences
                for (size_t i = 0; i + 3 <= len && i < 6000; i += 3)
                  memcpy(&v[i], type == XA_STRING ? "x\x01y" : i % 2 ? "\x1b(B" : "\x80\xbf\xfe", 3);
              // XChangeProperty counts elements, not bytes, and with format 32 it reads an array
              // of long, whatever the size of long. 230 bytes are 115 elements of format 16. One
              // byte is not even one element there, so that case is skipped.
              int n = (int)(len / (format == 32 ? sizeof(long) : (size_t)format / 8));
              if (n == 0)
                continue;
              // The two properties take turns, so both are read in both ways.
              Atom prop = cases % 2 ? XA_WM_NAME : XA_WM_ICON_NAME;
              XChangeProperty(dpy, w, prop, type, format, PropModeReplace, (const unsigned char *)v.data(), n);
              SCOPED_TRACE("type " + std::to_string(type) + " format " + std::to_string(format) + " length " +
                           std::to_string(len) + " fill " + std::to_string(fill));
              ASSERT_EQ(start_cut(prop), whole_cut(prop));
              cases++;
            }
      // 4 types, 3 formats, 14 lengths and 4 fills make 672 cases, less the 32 of length 1 in
      // formats 16 and 32: 640. The bound notices if the loops ever skip most of their work.
      EXPECT_GT(cases, 400);
      XDeleteProperty(dpy, w, XA_WM_NAME);
      EXPECT_EQ(start_cut(XA_WM_NAME), "(none)");
      XDestroyWindow(dpy, w);
      XCloseDisplay(dpy);
    });
  }
}
