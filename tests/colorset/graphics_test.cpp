// Tests of the drawing primitives, read back pixel by pixel: reliefs, stretched, tiled and rotated pixmaps, triangles, GCs.
#include <gtest/gtest.h>

#include "picture_env.h"

#include "Graphics.h"
#include "gravity.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <map>
#include <string>
#include <vector>

namespace {

using Picture = std::vector<std::string>;

class Drawing : public ::testing::Test {
protected:
  void SetUp() override
  {
    dpy = tarq_test::picture_display();
    ASSERT_NE(dpy, nullptr);
    ASSERT_EQ(Pdepth, 24u);
    root = DefaultRootWindow(dpy);
    relief = gc_of(0xffffff);
    shadow = gc_of(0x000000);
    fill = gc_of(0x0000ff);
    letters = {{0xffffff, 'R'}, {0x000000, 'S'}, {0x808080, '.'}, {0x0000ff, 'F'},
               {0x110000, 'a'}, {0x220000, 'b'}, {0x330000, 'c'}, {0x440000, 'd'},
               {0x550000, 'e'}, {0x660000, 'f'}};
  }
  void TearDown() override
  {
    for (GC gc : gcs)
      XFreeGC(dpy, gc);
    for (Pixmap p : pixmaps)
      XFreePixmap(dpy, p);
  }
  GC gc_of(unsigned long pixel)
  {
    XGCValues v;
    v.foreground = pixel;
    GC gc = tarqlib_XCreateGC(dpy, root, GCForeground, &v);
    gcs.push_back(gc);
    return gc;
  }
  Pixel pixel_of(char letter)
  {
    for (auto &l : letters)
      if (l.second == letter)
        return l.first;
    ADD_FAILURE() << "no colour for " << letter;
    return 0;
  }
  // A pixmap painted from a picture of letters.
  Pixmap make(const Picture &pic)
  {
    int w = (int)pic[0].size(), h = (int)pic.size();
    Pixmap p = XCreatePixmap(dpy, root, (unsigned)w, (unsigned)h, Pdepth);
    pixmaps.push_back(p);
    GC gc = gc_of(0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        XSetForeground(dpy, gc, pixel_of(pic[y][x]));
        XDrawPoint(dpy, p, gc, x, y);
      }
    return p;
  }
  Pixmap blank(int w, int h) { return make(Picture(h, std::string(w, '.'))); }
  Picture read(Pixmap p, int w, int h)
  {
    XImage *im = XGetImage(dpy, p, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    Picture pic(h, std::string(w, '?'));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        auto it = letters.find(XGetPixel(im, x, y) & 0xffffff);
        if (it != letters.end())
          pic[y][x] = it->second;
      }
    XDestroyImage(im);
    return pic;
  }
  Picture relieve(int w, int h, int line_width, Bool alt, int rotation, int size = 5)
  {
    Pixmap p = blank(size, size);
    do_relieve_rectangle_with_rotation(dpy, p, 0, 0, w, h, relief, shadow, line_width, alt, rotation);
    return read(p, size, size);
  }
  Picture triangle(char orientation, int bw, Bool draw_relief, Bool do_fill, Bool pressed)
  {
    Pixmap p = blank(10, 10);
    DrawTrianglePattern(dpy, p, relief, shadow, fill, 0, 0, 10, 10, bw, orientation, draw_relief, do_fill, pressed);
    return read(p, 10, 10);
  }
  Picture own(Pixmap p, int w, int h)
  {
    if (p == None)
      return {};
    pixmaps.push_back(p);
    return read(p, w, h);
  }
  Display *dpy = nullptr;
  Window root = None;
  GC relief = nullptr, shadow = nullptr, fill = nullptr;
  std::map<unsigned long, char> letters;
  std::vector<GC> gcs;
  std::vector<Pixmap> pixmaps;
};

TEST_F(Drawing, ReliefsInEveryRotation)
{
  EXPECT_EQ(relieve(3, 3, 1, False, ROTATION_0), (Picture{"RRRR.", "R..S.", "R..S.", "RSSS.", "....."}));
  EXPECT_EQ(relieve(3, 3, 1, False, ROTATION_90), (Picture{"SRRR.", "S..R.", "S..R.", "SSSR.", "....."}));
  EXPECT_EQ(relieve(3, 3, 1, False, ROTATION_180), (Picture{"SSSS.", "S..R.", "S..R.", "SRRR.", "....."}));
  EXPECT_EQ(relieve(3, 3, 1, False, ROTATION_270), (Picture{"RSSS.", "R..S.", "R..S.", "RRRS.", "....."}));
  EXPECT_EQ(relieve(3, 3, 2, False, ROTATION_0), (Picture{"RRRR.", "RRRS.", "RSSS.", "RSSS.", "....."}));
  // Sunken is the half turn of raised.
  EXPECT_EQ(relieve(3, 3, -2, False, ROTATION_0), relieve(3, 3, 2, False, ROTATION_180));
  EXPECT_EQ(relieve(3, 3, -1, False, ROTATION_90), relieve(3, 3, 1, False, ROTATION_270));
  // Alternate shading moves the lines by a pixel: the top-right corner turns dark.
  EXPECT_EQ(relieve(3, 3, 1, True, ROTATION_0), (Picture{"RRRS.", "R..S.", "R..S.", "RSSS.", "R...."}));
}

TEST_F(Drawing, ReliefLineCountsAndEmptyBoxes)
{
  Picture nothing(5, ".....");
  EXPECT_EQ(relieve(3, 3, 0, False, ROTATION_0), nothing);
  EXPECT_EQ(relieve(0, 3, 2, False, ROTATION_0), nothing);
  EXPECT_EQ(relieve(3, -1, 2, False, ROTATION_0), nothing);
  // A line width beyond half the box draws no more lines than fit.
  EXPECT_EQ(relieve(3, 3, 9, False, ROTATION_0), relieve(3, 3, 2, False, ROTATION_0));
  // The width allows three vertical lines per side, the height only two horizontal
  // ones; the third right line runs from y + 1 to y + h.
  EXPECT_EQ(relieve(6, 3, 3, False, ROTATION_0, 7),
            (Picture{"RRRRRRR", "RRRRSRS", "RRSSSSS", "RSSSSSS", ".......", ".......", "......."}));
}

// Nested bevels, each inside the one before it as a border draws them, gathered by GC and drawn with a request
// per GC give the pixels of drawing them one by one, in turns of colours where one GC lights a bevel and
// shadows the next, with bevels wider than the box holds and a part's offset into the frame.
TEST_F(Drawing, NestedBevelsDrawnGCByGCMatchOneByOne)
{
  GC a = gc_of(0x110000), b = gc_of(0x220000), c = gc_of(0x330000);
  struct Bevel {
    int width;
    GC lit, dark;
  };
  struct Case {
    const char *name;
    int w, h, offset_x, offset_y;
    std::vector<Bevel> bevels;
  } cases[] = {
      {"raised, flat, sunken", 13, 11, 0, 0, {{1, relief, shadow}, {2, a, a}, {1, shadow, relief}}},
      {"one GC lights and shadows", 13, 11, 0, 0, {{2, a, b}, {1, b, c}, {2, c, a}}},
      {"wider than the box", 7, 5, 0, 0, {{1, relief, shadow}, {5, a, b}, {2, c, a}}},
      {"a part inside the frame", 40, 30, -3, -4, {{2, relief, shadow}, {3, a, b}, {1, shadow, relief}}},
  };
  for (const Case &k : cases) {
    auto draw = [&](bool batched) {
      Pixmap p = blank(15, 13);
      segment_batch lines;
      int x = k.offset_x, y = k.offset_y, w = k.w, h = k.h;
      for (const Bevel &bevel : k.bevels) {
        if (batched)
          add_relief_rectangle(&lines, x, y, w, h, bevel.lit, bevel.dark, bevel.width, False, ROTATION_0);
        else
          do_relieve_rectangle(dpy, p, x, y, w, h, bevel.lit, bevel.dark, bevel.width, False);
        x += bevel.width;
        y += bevel.width;
        w -= 2 * bevel.width;
        h -= 2 * bevel.width;
      }
      draw_segment_batch(dpy, p, lines);
      return read(p, 15, 13);
    };
    Picture one_by_one = draw(false);
    EXPECT_EQ(draw(true), one_by_one) << k.name;
    EXPECT_NE(one_by_one, Picture(13, std::string(15, '.'))) << k.name;
  }
}

TEST_F(Drawing, StretchingRepeatsOrDropsWholeColumnsAndRows)
{
  Pixmap row = make({"abcd"});
  EXPECT_EQ(own(CreateStretchXPixmap(dpy, row, 4, 1, 24, 8, nullptr), 8, 1), (Picture{"aabbccdd"}));
  EXPECT_EQ(own(CreateStretchXPixmap(dpy, row, 4, 1, 24, 2, relief), 2, 1), (Picture{"ac"}));
  Pixmap column = make({"a", "b", "c"});
  EXPECT_EQ(own(CreateStretchYPixmap(dpy, column, 1, 3, 24, 5, nullptr), 1, 5), (Picture{"a", "a", "b", "b", "c"}));
  Pixmap square = make({"ab", "cd"});
  EXPECT_EQ(own(CreateStretchPixmap(dpy, square, 2, 2, 24, 3, 4, nullptr), 3, 4),
            (Picture{"aab", "aab", "ccd", "ccd"}));
  // Bad sizes give no pixmap (and no X error for a size of zero).
  EXPECT_EQ(CreateStretchXPixmap(dpy, row, 4, 1, 24, -1, nullptr), (Pixmap)None);
  EXPECT_EQ(CreateStretchXPixmap(dpy, row, 4, 1, 24, 0, nullptr), (Pixmap)None);
  EXPECT_EQ(CreateStretchYPixmap(dpy, column, -1, 3, 24, 4, nullptr), (Pixmap)None);
  EXPECT_EQ(CreateStretchPixmap(dpy, square, 2, 2, 24, 3, 0, nullptr), (Pixmap)None);
  XSync(dpy, False);
}

TEST_F(Drawing, TilingFromTheOrigin)
{
  Pixmap tile = make({"ab", "cd"});
  GC gc = gc_of(0);
  EXPECT_EQ(own(CreateTiledPixmap(dpy, tile, 2, 2, 5, 3, 24, gc), 5, 3), (Picture{"ababa", "cdcdc", "ababa"}));
  XGCValues v;
  XGetGCValues(dpy, gc, GCFillStyle, &v);
  EXPECT_EQ(v.fill_style, FillSolid);
  EXPECT_EQ(CreateTiledPixmap(dpy, tile, 2, 2, 5, 3, 24, nullptr), (Pixmap)None);
  EXPECT_EQ(CreateTiledPixmap(dpy, tile, 2, 2, -5, 3, 24, gc), (Pixmap)None);
}

TEST_F(Drawing, RotationByQuarterTurns)
{
  Pixmap src = make({"abc", "def"});
  EXPECT_EQ(own(CreateRotatedPixmap(dpy, src, 3, 2, 24, nullptr, ROTATION_0), 3, 2), (Picture{"abc", "def"}));
  EXPECT_EQ(own(CreateRotatedPixmap(dpy, src, 3, 2, 24, nullptr, ROTATION_90), 2, 3), (Picture{"da", "eb", "fc"}));
  EXPECT_EQ(own(CreateRotatedPixmap(dpy, src, 3, 2, 24, relief, ROTATION_180), 3, 2), (Picture{"fed", "cba"}));
  EXPECT_EQ(own(CreateRotatedPixmap(dpy, src, 3, 2, 24, nullptr, ROTATION_270), 2, 3), (Picture{"cf", "be", "ad"}));
  EXPECT_EQ(CreateRotatedPixmap(dpy, src, 3, 2, 24, nullptr, 4), (Pixmap)None);
  EXPECT_EQ(CreateRotatedPixmap(dpy, src, 3, 2, 24, nullptr, -1), (Pixmap)None);
  EXPECT_EQ(CreateRotatedPixmap(dpy, src, 0, 2, 24, nullptr, ROTATION_90), (Pixmap)None);
}

TEST_F(Drawing, TrianglesPointingRightAndUp)
{
  // 'r' in a 10x10 box: base 9, height 5, corners (2,0), (6,4), (2,8).
  Picture r = triangle('r', 0, True, False, False);
  EXPECT_EQ(r[0][2], 'R');
  EXPECT_EQ(r[4][6], 'R');
  EXPECT_EQ(r[8][2], 'S');
  for (int y = 1; y < 8; y++)
    EXPECT_EQ(r[y][2], 'R') << y; // the base is in the relief colour
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 10; x++) {
      if (x < 2 || x > 6 || y > 8) {
        EXPECT_EQ(r[y][x], '.') << x << "," << y;
      }
    }
  }
  EXPECT_EQ(r[1][3], 'R'); // upper edge, relief
  EXPECT_EQ(r[7][3], 'S'); // lower edge, shadow

  Picture pressed = triangle('r', 0, True, False, True);
  EXPECT_EQ(pressed[0][2], 'S');
  EXPECT_EQ(pressed[4][6], 'S');
  EXPECT_EQ(pressed[8][2], 'R');
  EXPECT_EQ(pressed[4][2], 'S');

  // 'u': base 9, height 5, corners (0,6), (4,2), (8,6); the base and right edge are dark.
  Picture u = triangle('u', 0, True, False, False);
  EXPECT_EQ(u[6][0], 'R');
  EXPECT_EQ(u[2][4], 'R');
  EXPECT_EQ(u[6][8], 'S');
  for (int x = 1; x < 8; x++)
    EXPECT_EQ(u[6][x], 'S') << x;
  EXPECT_EQ(u[4][2], 'R');
  EXPECT_EQ(u[4][6], 'S');
  EXPECT_EQ(u[1], "..........");
  EXPECT_EQ(u[7], "..........");
}

TEST_F(Drawing, TriangleFillOrientationsAndBorders)
{
  Picture filled = triangle('r', 0, False, True, False);
  EXPECT_EQ(filled[4][3], 'F');
  EXPECT_EQ(filled[4][5], 'F');
  EXPECT_EQ(filled[0][8], '.');
  EXPECT_EQ(triangle('U', 0, True, True, False), triangle('u', 0, True, True, False));
  EXPECT_EQ(triangle('D', 1, True, False, True), triangle('d', 1, True, False, True));
  Picture nothing(10, "..........");
  EXPECT_EQ(triangle('x', 0, True, True, False), nothing);
  EXPECT_EQ(triangle('l', 5, True, True, False), nothing); // the border leaves no box
  // 'l' shrunk by 2: a 6x6 box at (2,2); base 5, height 3, corners (5,2), (3,4), (5,6).
  Picture l = triangle('l', 2, True, False, False);
  EXPECT_EQ(l[2][5], 'R');
  EXPECT_EQ(l[4][3], 'R');
  EXPECT_EQ(l[6][5], 'S');
  EXPECT_EQ(l[4][5], 'S'); // the base of a left triangle is dark
  EXPECT_EQ(l[4][2], '.');
  EXPECT_EQ(l[1], "..........");
  EXPECT_EQ(l[7], "..........");
}

TEST_F(Drawing, GcsAreMadeWithoutGraphicsExposures)
{
  GC plain = tarqlib_XCreateGC(dpy, root, 0, nullptr);
  XGCValues v;
  XGetGCValues(dpy, plain, GCGraphicsExposures, &v);
  EXPECT_FALSE(v.graphics_exposures);
  XFreeGC(dpy, plain);

  XGCValues mine = {};
  mine.graphics_exposures = True;
  mine.foreground = 1;
  GC off = tarqlib_XCreateGC(dpy, root, GCForeground, &mine);
  XGetGCValues(dpy, off, GCGraphicsExposures, &v);
  EXPECT_FALSE(v.graphics_exposures);
  EXPECT_TRUE(mine.graphics_exposures); // the caller's record is left as it was
  XFreeGC(dpy, off);
  GC on = tarqlib_XCreateGC(dpy, root, GCGraphicsExposures, &mine);
  XGetGCValues(dpy, on, GCGraphicsExposures, &v);
  EXPECT_TRUE(v.graphics_exposures);
  XFreeGC(dpy, on);
}

} // namespace
