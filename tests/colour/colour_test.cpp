// Tests of the visual set-up, colour tables and colour allocation on servers of every visual class.
#include <gtest/gtest.h>

#include "in_child.h"
#include "xserver.h"

#include "ColorTable.h"
#include "Grab.h"
#include "PictureBase.h"
#include "PictureColor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using tarq_test::in_child;
using tarq_test::in_child_result;
using tarq_test::XServer;

namespace {

// Xvfb visual classes of -cc.
// tolerance: how far a colour may land from the one asked for, from the
// coarsest step of the colours the class offers on Xvfb (half a step plus
// slack for the closeness measure, which weighs hue as well as distance).
struct VisualClass {
  // The report test looks for this text after "Class: ", so it must match the class name that
  // PicturePrintColorInfo prints, letter for letter.
  const char *name;
  // One number serves twice: it becomes the argument of -cc, and it is compared with c_class of
  // the visual the server then offers. This works because Xvfb numbers its classes like the X
  // constants, StaticGray 0 to DirectColor 5.
  int cc;
  // Counted in 8-bit channel units (0 to 255), and applied to each channel on its own.
  int tolerance;
};
const VisualClass depth8_classes[] = {
    {"StaticGray", StaticGray, 20},   {"GrayScale", GrayScale, 20},
    {"StaticColor", StaticColor, 64}, {"PseudoColor", PseudoColor, 64},
    {"TrueColor", TrueColor, 64},     {"DirectColor", DirectColor, 150},
};

std::vector<std::string> depth8_server(int cc)
{
  return {"-screen", "0", "64x64x8", "-cc", std::to_string(cc)};
}

// Must run before a test sets its own variables, since it would wipe them again, and before the
// display is initialised, since the set-up code reads them. Without it, values inherited from the
// environment of the test run would change which table is chosen.
void clear_colour_env()
{
  unsetenv("TARQ_COLORLIMIT");
  unsetenv("TARQ_COLORTABLE_TYPE");
  unsetenv("TARQ_VISUALID");
  unsetenv("TARQ_COLORMAP");
}

// The window manager's start-up of the colour code: the default visual, then
// white and black, the saved set and the colour table.
Display *wm_init(PictureColorLimitOption *opt = nullptr)
{
  Display *dpy = XOpenDisplay(nullptr);
  int s = DefaultScreen(dpy);
  Pdpy = dpy;
  Pvisual = DefaultVisual(dpy, s);
  Pdepth = (unsigned)DefaultDepth(dpy, s);
  Pcmap = DefaultColormap(dpy, s);
  Pdefault = 1;
  // This call and the next two take no display or visual, so they can work only from the globals
  // filled in above. White and black come before the save, because the saved set is what
  // PictureUseTarqVisual later restores, pixels included.
  PictureSetupWhiteAndBlack();
  PictureSaveTarqVisual();
  PictureInitColors(0, 1, opt, 1, 1);
  return dpy;
}

Display *module_init()
{
  Display *dpy = XOpenDisplay(nullptr);
  PictureInitCMap(dpy);
  return dpy;
}

// The default is returned only when the variable is unset. A variable that is set but empty gives
// "", so passing "unset" as the default tells a cleared variable from one that does not exist.
std::string env_or(const char *name, const char *def)
{
  const char *v = getenv(name);
  return v ? v : def;
}

// The table as text: one "r g b" line per entry (16-bit channels).
std::string table_text()
{
  // Pixel values are left out on purpose of comparison: a module that has not yet allocated its
  // colours can still be compared with the window manager's table. With a limit of 0 the loop does
  // not run and Pct, which may be null, is not touched.
  std::string s;
  for (int i = 0; i < PColorLimit; i++) {
    char buf[64];
    snprintf(buf, sizeof(buf), "%04x %04x %04x\n", Pct[i].color.red, Pct[i].color.green,
             Pct[i].color.blue);
    s += buf;
  }
  return s;
}

int free_cells(Display *dpy)
{
  // XAllocColorCells either grants all k cells or none, so asking for 1, 2, 3 and so on, and
  // giving each grant back, finds the largest request that fits. With 10 cells free, k = 11 fails
  // and the result is 10; if all 256 fit, k ends at 257 and the result is 256. Free cells belong
  // to the colormap, so any connection to the server sees the same number.
  unsigned long px[256];
  int k;
  Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
  for (k = 1; k <= 256; k++) {
    if (!XAllocColorCells(dpy, cmap, False, nullptr, 0, px, (unsigned)k))
      break;
    XFreeColors(dpy, cmap, px, k, 0);
  }
  return k - 1;
}

// The colour the server shows for a pixel, as 8-bit channels.
void server_rgb(Display *dpy, Pixel p, int rgb[3])
{
  // The query goes to Pcmap and not to the default colormap, so the pixel must come from the
  // colormap the library uses at this moment. The shift keeps the high byte of each 16-bit
  // channel: 0xc8c8 becomes 200.
  XColor c;
  c.pixel = p;
  XQueryColor(dpy, Pcmap, &c);
  rgb[0] = c.red >> 8;
  rgb[1] = c.green >> 8;
  rgb[2] = c.blue >> 8;
}

// Captures what a function writes to standard error.
std::string capture_stderr(const std::function<void()> &fn)
{
  char path[] = "/tmp/tarq-colour-XXXXXX";
  int fd = mkstemp(path);
  // Text already buffered has to leave for the real standard error before descriptor 2 is
  // switched, or it would end up in the captured output. The second flush, after the function,
  // does the reverse: it pushes the function's own text into the file before the descriptor is
  // restored.
  fflush(stderr);
  int saved = dup(2);
  dup2(fd, 2);
  fn();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string out;
  // Descriptor 2 was a duplicate of this one and shared its file offset, which now stands at the
  // end of the written text. Without the rewind the first read would return nothing.
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;)
    out.append(buf, (size_t)n);
  close(fd);
  unlink(path);
  return out;
}

// The cube rows in table order, as the tests need them to predict choices.
struct Row {
  // nr, ng and nb are the steps per channel of a colour cube, and ngrey is the length of a grey
  // ramp added to it, black and white included. A nonzero grey_bits describes a table of greys
  // alone, with 2 to that power entries; nr is then 0.
  int nr, ng, nb, ngrey, grey_bits;
};
// The index is one less than the table number used in TARQ_COLORTABLE_TYPE. Number 17 is therefore
// index 16, {4, 4, 4, 6, 0}: 64 cube colours plus 4 greys, 68 in all, because the two ends of the
// 6-grey ramp are already in the cube. Inserting or moving a row would shift the numbers that the
// tests expect.
const Row rows[31] = {
    {16, 32, 16, 0, 0}, {16, 16, 16, 0, 0}, {8, 16, 8, 0, 0}, {8, 8, 8, 0, 0},  {8, 8, 4, 0, 0},
    {0, 0, 0, 0, 8},    {6, 6, 6, 30, 0},   {6, 6, 6, 0, 0},  {6, 6, 5, 0, 0},  {6, 6, 4, 0, 0},
    {0, 0, 0, 0, 7},    {5, 5, 5, 0, 0},    {5, 5, 4, 0, 0},  {4, 4, 4, 23, 0}, {4, 4, 4, 16, 0},
    {4, 4, 4, 8, 0},    {4, 4, 4, 6, 0},    {4, 4, 4, 0, 0},  {0, 0, 0, 0, 6},  {4, 4, 3, 8, 0},
    {4, 4, 3, 0, 0},    {4, 4, 2, 0, 0},    {0, 0, 0, 0, 6},  {3, 3, 3, 4, 0},  {3, 3, 3, 0, 0},
    {0, 0, 0, 0, 4},    {2, 2, 2, 4, 0},    {2, 2, 2, 0, 0},  {0, 0, 0, 0, 3},  {0, 0, 0, 0, 2},
    {0, 0, 0, 0, 1},
};

std::vector<XColor> row_colours(const Row &r)
{
  std::vector<XColor> v;
  // The arithmetic is done in int and cut to 16 bits only here. The division truncates, and
  // callers compare for exact equality, so the rounding matters: step 1 of 4 is 65535 / 3 = 21845,
  // or 0x5555.
  auto push = [&v](int red, int green, int blue) {
    XColor c;
    c.red = (unsigned short)red;
    c.green = (unsigned short)green;
    c.blue = (unsigned short)blue;
    v.push_back(c);
  };
  int ngrey = r.grey_bits ? (1 << r.grey_bits) : r.ngrey;
  if (r.nr) {
    for (int i = 0; i < r.nr; i++)
      for (int j = 0; j < r.ng; j++)
        for (int k = 0; k < r.nb; k++)
          push(i * 65535 / (r.nr - 1), j * 65535 / (r.ng - 1), k * 65535 / (r.nb - 1));
    // Starts at 1 and stops before ngrey - 1, since black and white are corners of the cube. For 6
    // greys it adds steps 1 to 4, the first being 65535 / 5 = 0x3333. With no greys the upper
    // bound is negative and nothing is added.
    for (int g = 1; g < ngrey - 1; g++)
      push(g * 65535 / (ngrey - 1), g * 65535 / (ngrey - 1), g * 65535 / (ngrey - 1));
  } else {
    for (int g = 0; g < ngrey; g++)
      push(g * 65535 / (ngrey - 1), g * 65535 / (ngrey - 1), g * 65535 / (ngrey - 1));
  }
  return v;
}

// The first row (of those that may be found present on this kind of visual)
// whose colours the server's default colormap already holds and which is
// small enough for the cells in use; -1 when there is none.
int row_already_in_colormap(Display *dpy, bool grey)
{
  Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
  // Assumes a colormap of exactly 256 entries, which holds for the depth 8 servers used here.
  // Querying a pixel outside the colormap would raise an X error.
  std::vector<XColor> cells(256);
  for (int i = 0; i < 256; i++)
    cells[(size_t)i].pixel = (unsigned long)i;
  XQueryColors(dpy, cmap, cells.data(), 256);
  std::set<std::tuple<int, int, int>> present;
  for (auto &c : cells)
    present.insert({c.red, c.green, c.blue});
  int nfree = free_cells(dpy);
  // Zero-based indexes into rows. A row outside these sets is skipped even when its colours are
  // all in the colormap, so the prediction covers just the rows the library may report as found.
  const std::set<int> found_colour = {6, 7, 8, 9, 11, 12, 13, 15, 16, 17};
  const std::set<int> found_grey = {5, 10, 18, 22};
  for (int row = 0; row < 31; row++) {
    if (!(grey ? found_grey : found_colour).count(row))
      continue;
    std::vector<XColor> colours = row_colours(rows[row]);
    // A row of n colours needs at least n cells in use, that is, at most 256 - n free ones. For 68
    // colours the row is passed over when more than 188 cells are free. The query above also
    // returns the contents of free cells, so matching colours alone would not be enough.
    if (nfree > 256 - (int)colours.size())
      continue;
    bool all = true;
    for (auto &c : colours)
      all = all && present.count({c.red, c.green, c.blue});
    if (all)
      return row;
  }
  return -1;
}

TEST(DitherMatrix, ValuesCountsAndNeighbours)
{
  std::map<int, int> counts;
  int equal_neighbours = 0, equal_two_apart = 0;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      int v = PDitherMatrix[y][x];
      counts[v]++;
      // Looks at the 24 cells around each position. A pair of equal values is met once from each
      // of its ends, so equal_two_apart counts every such pair twice.
      for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++) {
          if (!dx && !dy)
            continue;
          // The matrix tiles the plane, so neighbours wrap.
          if (PDitherMatrix[(y + dy + 128) % 128][(x + dx + 128) % 128] != v)
            continue;
          if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
            equal_neighbours++;
          else
            equal_two_apart++;
        }
    }
  // 64 values times 256 occurrences fill the 128 x 128 = 16384 cells exactly, so each threshold is
  // used equally often and the dither does not shift the mean colour.
  ASSERT_EQ(counts.size(), 64u);
  EXPECT_EQ(counts.begin()->first, 0);
  EXPECT_EQ(counts.rbegin()->first, 63);
  for (auto &kv : counts)
    EXPECT_EQ(kv.second, 256) << "value " << kv.first;
  EXPECT_EQ(equal_neighbours, 0);
  EXPECT_LT(equal_two_apart, 128 * 128 / 100) << "equal values are almost never two cells apart";
  // An ordered pattern tiled from a small matrix repeats itself; blue noise does not.
  for (int period : {4, 8, 16, 32, 64}) {
    // A pattern that repeated at this period would score the full 16384, while unrelated values
    // would agree about once in 64, or 256 times. The bound of 4096 lies well between the two.
    int same = 0;
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++)
        same += PDitherMatrix[y][x] == PDitherMatrix[y][(x + period) % 128];
    EXPECT_LT(same, 128 * 128 / 4) << "period " << period;
  }
  // Every 16x16 block holds a fair share of all levels.
  for (int by = 0; by < 128; by += 16)
    for (int bx = 0; bx < 128; bx += 16) {
      double sum = 0;
      for (int y = by; y < by + 16; y++)
        for (int x = bx; x < bx + 16; x++)
          sum += PDitherMatrix[y][x];
      // 31.5 is the mean of 0 to 63, so a block may be only slightly darker or lighter than the
      // whole matrix.
      EXPECT_NEAR(sum / 256.0, 31.5, 3.0) << "block " << bx << "," << by;
    }
}

TEST(DitherMatrix, FourByFourRows)
{
  // Each value from 0 to 7 occurs twice, which matches the three low bits that a 5-bit channel
  // drops from an 8-bit one. A remainder of r is greater than 2r of the 16 entries, so it is
  // rounded up in r eighths of the cells.
  const unsigned char expected[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};
  EXPECT_EQ(memcmp(PDitherMatrix4, expected, sizeof(expected)), 0);
}

TEST(TrueColorDither, SixteenBitRedAtThreePositions)
{
  XServer srv({"-screen", "0", "64x64x16"});
  in_child([] {
    clear_colour_env();
    Display *dpy = module_init();
    ASSERT_EQ(Pdepth, 16u);
    ASSERT_NE(Pcsi.alloc_color_dither, nullptr);
    struct Pos {
      int x, y;
      Pixel pixel;
    };
    // Matrix values 0, 6 and 4 against the low bits 4 of 0x84.
    for (Pos p : {Pos{0, 0, 0x8800}, Pos{1, 0, 0x8000}, Pos{0, 1, 0x8000}, Pos{4, 4, 0x8800}}) {
      // The channels passed here are 8-bit numbers held in the 16-bit fields. 0x84 is 16 full
      // steps of 8 with a remainder of 4. The remainder is above 0 and gives step 17, pixel 17 <<
      // 11 = 0x8800; it is not above 4 or 6, which leaves step 16, 0x8000. Position 4,4 repeats
      // 0,0 because the matrix is 4 cells wide.
      XColor c;
      c.red = 0x84;
      c.green = c.blue = 0;
      ASSERT_TRUE(PictureAllocColorAllProp(dpy, Pcmap, &c, p.x, p.y, 0, 1, 1));
      EXPECT_EQ(c.pixel, p.pixel) << p.x << "," << p.y;
    }
    // Without the limit nothing is dithered.
    XColor c;
    c.red = 0x84;
    c.green = c.blue = 0;
    PictureAllocColorAllProp(dpy, Pcmap, &c, 0, 0, 1, 1, 1);
    EXPECT_EQ(c.pixel, 0x8000u);
    // Averaged over the 4x4 cell the dither reproduces the colour.
    double sum = 0;
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) {
        XColor d;
        d.red = 0x84;
        d.green = 0x42;
        d.blue = 0x17;
        PictureAllocColorAllProp(dpy, Pcmap, &d, x, y, 0, 1, 1);
        // Takes the five red bits of the 16-bit pixel and scales them back to 8 bits; green and
        // blue fall away in the shift. A remainder of 4 rounds up in half of the 16 cells, so the
        // mean is (8 * 0x88 + 8 * 0x80) / 16 = 0x84.
        sum += (double)((d.pixel >> 11) << 3);
      }
    EXPECT_NEAR(sum / 16, 0x84, 1.0);
    XCloseDisplay(dpy);
  });
  in_child([] {
    clear_colour_env();
    Display *dpy = XOpenDisplay(nullptr);
    PictureInitCMapRoot(dpy, 1, nullptr, 0, 0);
    EXPECT_EQ(Pcsi.alloc_color_dither, nullptr) << "dithering not allowed";
    XColor c;
    c.red = 0x84;
    c.green = c.blue = 0;
    PictureAllocColorAllProp(dpy, Pcmap, &c, 0, 0, 0, 1, 1);
    EXPECT_EQ(c.pixel, 0x8000u);
    XCloseDisplay(dpy);
  });
}

// Every visual class at depth 8: colours come back as the server shows them,
// and dithering averages to the colour asked for.
TEST(EveryVisualClass, AllocatedPixelsShowTheColourAllocated)
{
  for (const VisualClass &vc : depth8_classes) {
    SCOPED_TRACE(vc.name);
    XServer srv(depth8_server(vc.cc));
    in_child([&vc] {
      clear_colour_env();
      Display *dpy = wm_init();
      // Stops early if the server did not give the class asked for; the tolerances below would
      // otherwise be checked against the wrong kind of visual.
      ASSERT_EQ(Pvisual->c_class, vc.cc);
      bool grey = (vc.cc == StaticGray || vc.cc == GrayScale);
      struct Want {
        int r, g, b;
      };
      for (Want w : {Want{255, 0, 0}, Want{0, 0, 255}, Want{128, 128, 128}, Want{255, 255, 255},
                     Want{0, 0, 0}, Want{200, 120, 40}}) {
        XColor c;
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes exactly 65535 and 200
        // becomes 0xc8c8. The high byte, which server_rgb compares, is the original number again.
        c.red = (unsigned short)(w.r * 257);
        c.green = (unsigned short)(w.g * 257);
        c.blue = (unsigned short)(w.b * 257);
        ASSERT_TRUE(PictureAllocColor(dpy, Pcmap, &c, 0));
        int shown[3];
        server_rgb(dpy, c.pixel, shown);
        // The colour reported back is the one the pixel shows.
        if (vc.cc != TrueColor && vc.cc != DirectColor) {
          EXPECT_NEAR(shown[0], c.red >> 8, 1);
          EXPECT_NEAR(shown[1], c.green >> 8, 1);
          EXPECT_NEAR(shown[2], c.blue >> 8, 1);
        }
        // And it is near the colour asked for, within the table's steps.
        if (grey) {
          // The plain mean of the channels is close enough for single colours: 200, 120, 40 gives
          // 120, with 20 units of slack. The dithered check further down has a tighter bound and
          // needs the proper weights for each class.
          int lum = (w.r + w.g + w.b) / 3;
          EXPECT_NEAR(shown[0], lum, vc.tolerance);
          EXPECT_EQ(shown[0], shown[1]);
        } else {
          EXPECT_NEAR(shown[0], w.r, vc.tolerance);
          EXPECT_NEAR(shown[1], w.g, vc.tolerance);
          EXPECT_NEAR(shown[2], w.b, vc.tolerance);
        }
      }
      if (Pcsi.alloc_color_dither != nullptr) {
        // Dithered over a 32x32 patch, the mean is the colour asked for.
        const int want[3] = {150, 90, 200};
        double sum[3] = {0, 0, 0};
        for (int y = 0; y < 32; y++)
          for (int x = 0; x < 32; x++) {
            XColor c;
            c.red = (unsigned short)want[0];
            c.green = (unsigned short)want[1];
            c.blue = (unsigned short)want[2];
            ASSERT_TRUE(PictureAllocColorAllProp(dpy, Pcmap, &c, x, y, 0, 1, 1));
            int shown[3];
            server_rgb(dpy, c.pixel, shown);
            for (int i = 0; i < 3; i++)
              sum[i] += shown[i];
          }
        if (grey) {
          // A grey ramp weighs green double; the static greys are reached
          // through the nearest grey of a colour cube.
          double lum = vc.cc == GrayScale ? (want[0] + 2 * want[1] + want[2]) / 4.0
                                          : (want[0] + want[1] + want[2]) / 3.0;
          EXPECT_NEAR(sum[0] / 1024, lum, 12);
        } else {
          for (int i = 0; i < 3; i++)
            EXPECT_NEAR(sum[i] / 1024, want[i], 12) << "channel " << i;
        }
      }
      std::string report = capture_stderr([] { PicturePrintColorInfo(0); });
      // rfind with a start position of 0 can only match at the very beginning, which makes this a
      // test for a prefix.
      EXPECT_EQ(report.rfind("tarq info on colors\n", 0), 0u) << report;
      EXPECT_NE(report.find(std::string("Class: ") + vc.name + "\n"), std::string::npos) << report;
      XCloseDisplay(dpy);
    });
  }
}

TEST(ColourTableChoice, WindowManagerRowsPerVisualClass)
{
  struct Case {
    int cc;
    // A null pointer means the variable must not exist at all after wm_init, which is stricter
    // than being empty.
    const char *env;   // expected TARQ_COLORTABLE_TYPE (null: not set)
    int limit;
  };
  const Case cases[] = {
      // No table of these sizes is present in Xvfb's grey colormap: 64 greys.
      {GrayScale, "100019", 64},
      // Xvfb's DirectColor default: a 4x4x2 cube, strict, allocated, not dynamic.
      {DirectColor, "1010022", 32},
      // Static visuals use the colormap itself and hand nothing to modules.
      {StaticColor, nullptr, 256},
      {StaticGray, nullptr, 256},
      {TrueColor, nullptr, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.cc);
    XServer srv(depth8_server(k.cc));
    in_child([&k] {
      clear_colour_env();
      Display *dpy = wm_init();
      EXPECT_EQ(PColorLimit, k.limit);
      const char *env = getenv("TARQ_COLORTABLE_TYPE");
      if (k.env)
        EXPECT_STREQ(env, k.env);
      else
        EXPECT_EQ(env, nullptr);
      XCloseDisplay(dpy);
    });
  }
}

TEST(ColourTableChoice, PseudoColorDetectsTheTableAlreadyInTheColormapAndModulesShareIt)
{
  XServer srv(depth8_server(PseudoColor));
  struct Wm {
    std::string env, table;
  };
  // The child hands its findings back as one string, since changes to its globals and environment
  // stay in its own process. The first line is the table type, and the rest is the table itself.
  std::string out = in_child_result([] {
    clear_colour_env();
    Display *probe = XOpenDisplay(nullptr);
    // The colormap has to be examined before wm_init runs, because the window manager's own
    // allocations would change both the colours present and the number of free cells.
    int row = row_already_in_colormap(probe, false);
    int before = free_cells(probe);
    XCloseDisplay(probe);

    Display *dpy = wm_init();
    if (row >= 0) {
      // Found present: kept allocated, not dynamic, at no cost in cells.
      EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", ""), std::to_string(1000000 + row + 1));
      EXPECT_EQ(Pcsi.pre_allocated_pallet, 1);
      EXPECT_EQ(PAllocTable, 1);
      EXPECT_EQ(PUseDynamicColors, 0);
      // Read-only cells with a colour that is already there are shared between clients, so keeping
      // the whole table allocated takes no new cell.
      EXPECT_EQ(free_cells(dpy), before);
    } else {
      EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", ""), "100017");
    }
    std::string result = env_or("TARQ_COLORTABLE_TYPE", "") + "\n" + table_text();
    XCloseDisplay(dpy);
    return result;
  });
  // The type is digits only, so the first newline is the border between it and the table text.
  size_t nl = out.find('\n');
  ASSERT_NE(nl, std::string::npos);
  const std::string env = out.substr(0, nl), wm_table = out.substr(nl + 1);

  // This child knows nothing of the window manager's table but the type string. Equal tables
  // therefore show that the string alone is enough for a module to rebuild it.
  in_child([&env, &wm_table] {
    clear_colour_env();
    setenv("TARQ_COLORTABLE_TYPE", env.c_str(), 1);
    Display *probe = XOpenDisplay(nullptr);
    int before = free_cells(probe);
    XCloseDisplay(probe);
    Display *dpy = module_init();
    EXPECT_EQ(table_text(), wm_table);
    for (int i = 0; i < PColorLimit; i++)
      EXPECT_EQ(Pct[i].alloc_count, 0u) << "a module allocates table colours on first use";
    EXPECT_EQ(free_cells(dpy), before);
    // One side is a std::string, so the text is compared and not the two addresses.
    EXPECT_EQ(getenv("TARQ_COLORTABLE_TYPE"), env) << "modules do not write the variable";
    // The first use allocates the entry's colour.
    XColor c;
    c.red = 65535;
    c.green = c.blue = 0;
    PictureAllocColor(dpy, Pcmap, &c, 0);
    int shown[3];
    server_rgb(dpy, c.pixel, shown);
    EXPECT_EQ(shown[0], 255);
    EXPECT_EQ(shown[1], 0);
    XCloseDisplay(dpy);
  });
}

TEST(ColourTableChoice, ColourLimitVariable)
{
  XServer srv(depth8_server(PseudoColor));
  struct Case {
    // A colon separates the limit from a row of option digits, the first of which is the strict
    // flag. The bare "61" gives a table of exactly 61 colours, while "61:0000" falls back to the
    // largest row that fits, number 20 with 4 x 4 x 3 + 6 = 54 colours.
    const char *limit;
    PictureColorLimitOption opt;
    int colours;
    const char *env;
  };
  // -1 leaves an option undecided, so that the variable or the library's own default settles it.
  const PictureColorLimitOption none = {-1, -1, -1, -1, -1};
  const Case cases[] = {
      {"61", none, 61, "101061"},
      {"61:0000", none, 54, "20"},
      {"9", none, 9, "101009"},
      {"64:1001", none, 64, "1010018"},
      {"2", none, 2, "100031"},
      // The variable wins over the command-line options.
      {"61:0000", {10, 1, 1, 1, 1}, 54, "20"},
      {nullptr, {61, -1, -1, -1, -1}, 61, "101061"},
      {nullptr, {40, 1, -1, 1, 0}, 32, "10022"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.limit ? k.limit : "options");
    in_child([&k] {
      clear_colour_env();
      if (k.limit)
        setenv("TARQ_COLORLIMIT", k.limit, 1);
      // The set-up takes a pointer to options it may write to, and the case list is const, so each
      // child works on a copy.
      PictureColorLimitOption opt = k.opt;
      Display *dpy = wm_init(&opt);
      EXPECT_EQ(PColorLimit, k.colours);
      EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", ""), k.env);
      XCloseDisplay(dpy);
    });
  }
}

TEST(ColourTableChoice, ModulesDecodeTheTableType)
{
  XServer srv(depth8_server(PseudoColor));
  struct Case {
    // The number is a sum. The lowest three digits are a table number, or a count of colours when
    // 1000 is added; 10000 marks strict, 100000 dynamic and 1000000 allocated. So 1010022 is table
    // 22, strict and allocated, with 4 x 4 x 2 = 32 colours, and 1061 is a table of 61 colours
    // with no flag.
    const char *ctt;
    int colours;
    int strict, dynamic, allocated;
  };
  const Case cases[] = {
      {"100017", 68, 0, 1, 0},
      {"1061", 61, 0, 0, 0},
      {"1010022", 32, 1, 0, 1},
      {"31", 2, 0, 0, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.ctt);
    in_child([&k] {
      clear_colour_env();
      setenv("TARQ_COLORTABLE_TYPE", k.ctt, 1);
      Display *dpy = module_init();
      EXPECT_EQ(PColorLimit, k.colours);
      EXPECT_EQ(PStrictColorLimit, k.strict);
      EXPECT_EQ(PUseDynamicColors, k.dynamic);
      EXPECT_EQ(PAllocTable, k.allocated);
      for (int i = 0; i < PColorLimit; i++)
        ASSERT_EQ(Pct[i].alloc_count, 0u);
      XCloseDisplay(dpy);
    });
  }
  // 0 means no table; 1000 selects nothing and the module chooses itself.
  std::string own = in_child_result([] {
    clear_colour_env();
    Display *dpy = module_init();
    std::string t = table_text();
    XCloseDisplay(dpy);
    return t;
  });
  in_child([&own] {
    clear_colour_env();
    setenv("TARQ_COLORTABLE_TYPE", "1000", 1);
    Display *dpy = module_init();
    EXPECT_EQ(table_text(), own);
    XCloseDisplay(dpy);
  });
  in_child([] {
    clear_colour_env();
    setenv("TARQ_COLORTABLE_TYPE", "0", 1);
    Display *dpy = module_init();
    EXPECT_EQ(PColorLimit, 0);
    EXPECT_EQ(Pct, nullptr);
    XColor c;
    c.red = 65535;
    c.green = c.blue = 0;
    EXPECT_TRUE(PictureAllocColor(dpy, Pcmap, &c, 0)) << "plain allocation without a table";
    XCloseDisplay(dpy);
  });
}

TEST(ColourTableChoice, StaleTypeIsClearedOnEvenVisuals)
{
  XServer srv({"-screen", "0", "64x64x24"});
  in_child([] {
    clear_colour_env();
    setenv("TARQ_COLORTABLE_TYPE", "100017", 1);
    Display *dpy = wm_init();
    // The result "" and not "unset" shows that the variable is still there but emptied. Modules
    // started later inherit that, and not the old table number.
    EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", "unset"), "");
    EXPECT_EQ(PColorLimit, 0);
    EXPECT_EQ(PictureUseBWOnly(), 0);
    EXPECT_EQ(PictureDitherByDefault(), 0);
    XColor c;
    c.red = 0x1234;
    c.green = 0x5678;
    c.blue = 0x9abc;
    PictureAllocColor(dpy, Pcmap, &c, 0);
    // With 8 bits per channel the pixel is the high byte of each one: 0x12, 0x56 and 0x9a.
    EXPECT_EQ(c.pixel, 0x12569au);
    XCloseDisplay(dpy);
  });
}

// A dynamic table on PseudoColor: counts follow uses, and cells are given
// back when the last use ends.
class DynamicTable : public ::testing::Test {
protected:
  // One server is shared by all tests of the suite, so the cells a test takes must be gone before
  // the next one counts. That holds because the server frees a client's cells when its connection
  // closes.
  static void SetUpTestSuite() { server = std::make_unique<XServer>(depth8_server(PseudoColor)); }
  static void TearDownTestSuite() { server.reset(); }
  // Starting any other XServer may have changed which server is the current one, so each test
  // selects this one again before its child opens a display.
  void SetUp() override { server->make_current(); }

  // A module with the 4x4x4 cube and 6 greys, dynamic: its greys are not in
  // Xvfb's colormap, so they cost a cell each.
  static Display *open_row16()
  {
    clear_colour_env();
    setenv("TARQ_COLORTABLE_TYPE", "100017", 1);
    return module_init();
  }
  static int index_of_grey(unsigned short v)
  {
    // Compares all three 16-bit channels exactly, so the caller must pass the table's own
    // rounding, such as 0x3333 for the first of the ramp's five steps. The result is -1 when the
    // table has no such grey.
    for (int i = 0; i < PColorLimit; i++)
      if (Pct[i].color.red == v && Pct[i].color.green == v && Pct[i].color.blue == v)
        return i;
    return -1;
  }
  static std::unique_ptr<XServer> server;
};
std::unique_ptr<XServer> DynamicTable::server;

TEST_F(DynamicTable, ImageAllocatorKeepsOneReferencePerPixel)
{
  in_child([] {
    Display *dpy = open_row16();
    // Counted after the module has started, so the differences below come only from the image
    // colours.
    int before = free_cells(dpy);
    int grey = index_of_grey(0x3333);
    ASSERT_GE(grey, 0);
    PictureImageColorAllocator *pica =
        PictureOpenImageColorAllocator(dpy, Pcmap, 4, 4, 0, 0, 0, 0);
    ASSERT_NE(pica->pixels_table, nullptr);
    for (int i = 0; i < 3; i++) {
      XColor c;
      c.red = c.green = c.blue = 0x3333;
      ASSERT_TRUE(PictureAllocColorImage(dpy, pica, &c, i, 0));
    }
    EXPECT_EQ(Pct[grey].alloc_count, 3u);
    // Three references but one cell: the grey is the same read-only colour each time, and the
    // server shares it.
    EXPECT_EQ(free_cells(dpy), before - 1);
    // Starts at values the call cannot sensibly return, so a result that was not written fails the
    // checks below.
    int n = -1, no_limit = -1;
    Pixel *pixels = nullptr;
    PictureCloseImageColorAllocator(dpy, pica, &n, &pixels, &no_limit);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(pixels[0], Pct[grey].color.pixel);
    EXPECT_EQ(no_limit, 0);
    EXPECT_EQ(Pct[grey].alloc_count, 1u) << "two surplus references freed";
    // The caller owns both the one remaining reference per pixel and the array itself. The colours
    // have to be freed first, since that call still reads the array.
    PictureFreeColors(dpy, Pcmap, pixels, n, 0, 0);
    free(pixels);
    EXPECT_EQ(Pct[grey].alloc_count, 0u);
    EXPECT_EQ(free_cells(dpy), before) << "the last use gives the cell back";
    XCloseDisplay(dpy);
  });
}

TEST_F(DynamicTable, UnlimitedImageColoursLeakNoCells)
{
  in_child([] {
    Display *dpy = open_row16();
    int before = free_cells(dpy);
    PictureImageColorAllocator *pica =
        PictureOpenImageColorAllocator(dpy, Pcmap, 10, 10, 1, 0, 0, 1);
    ASSERT_NE(pica->pixels_table, nullptr);
    // A 10x10 image of five colours that are not in the colormap.
    for (int i = 0; i < 100; i++) {
      XColor c;
      // The channels are 8-bit numbers here, as the allocator was opened with 1 as its last
      // argument; the test above passes 0 and gives 16-bit ones. Red takes the values 17, 47, 77,
      // 107 and 137, so each colour is used by 20 of the 100 pixels.
      c.red = (unsigned short)(17 + (i % 5) * 30);
      c.green = 3;
      c.blue = 250;
      ASSERT_TRUE(PictureAllocColorImage(dpy, pica, &c, i % 10, i / 10));
    }
    int n = 0, no_limit = 0;
    Pixel *pixels = nullptr;
    PictureCloseImageColorAllocator(dpy, pica, &n, &pixels, &no_limit);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(no_limit, 1);
    for (int i = 1; i < n; i++)
      EXPECT_LT(pixels[i - 1], pixels[i]) << "in increasing pixel order";
    EXPECT_EQ(free_cells(dpy), before - 5);
    // The no_limit value returned on closing is passed on, so that the colours are released by the
    // same rules under which they were allocated.
    PictureFreeColors(dpy, Pcmap, pixels, n, 0, no_limit);
    free(pixels);
    EXPECT_EQ(free_cells(dpy), before);
    // The window manager's own record of colours outside the table is only
    // kept in the window manager.
    EXPECT_EQ(Pac, nullptr);
    XCloseDisplay(dpy);
  });
}

TEST_F(DynamicTable, NextColourWrapsAroundTheTable)
{
  in_child([] {
    Display *dpy = open_row16();
    XColor first, last;
    // Reads the pixels of the first and last entries by table index. Allocating them is needed
    // because a module's table starts with no entry allocated.
    alloc_color_in_pct(&first, 0);
    alloc_color_in_pct(&last, PColorLimit - 1);
    EXPECT_EQ(PictureGetNextColor(last.pixel, 1), first.pixel);
    EXPECT_EQ(PictureGetNextColor(first.pixel, -1), last.pixel);
    EXPECT_EQ(PictureGetNextColor(0xfedcba, 1), 0xfedcbau) << "not a table pixel";
    XCloseDisplay(dpy);
  });
}

TEST_F(DynamicTable, ReducedColourNames)
{
  in_child([] {
    Display *dpy = open_row16();
    struct Case {
      const char *in, *out;
    };
    // 0x40 lies 13 units above the ramp's grey 0x33 and 21 below the cube's 0x55, so the result is
    // #333333.
    for (Case k : {Case{"red", "#ff0000"}, Case{"#404040", "#333333"}, Case{"NONE", "NONE"},
                   Case{"#fe0101", "#ff0000"}}) {
      // The function gets the address of the pointer and may put another string in its place, so
      // the name must be on the heap and is freed through the updated pointer.
      char *name = strdup(k.in);
      PictureReduceColorName(&name);
      EXPECT_STREQ(name, k.out) << k.in;
      free(name);
    }
    char *bad = strdup("no-such-colour");
    std::string err = capture_stderr([&bad] { PictureReduceColorName(&bad); });
    EXPECT_STREQ(bad, "no-such-colour");
    EXPECT_EQ(err, "color_to_rgb: can't parse color no-such-colour\n");
    free(bad);
    XCloseDisplay(dpy);
  });
}

TEST_F(DynamicTable, ClosestColourInAFullColormap)
{
  in_child([] {
    clear_colour_env();
    // The window manager starts before the cells are taken, so its table is chosen under normal
    // conditions. Only the searches that follow meet a full colormap.
    Display *dpy = wm_init();
    // Another client takes every free cell for itself.
    Display *hog = XOpenDisplay(nullptr);
    Colormap cmap = DefaultColormap(hog, DefaultScreen(hog));
    unsigned long px[256];
    int n = free_cells(hog);
    // These cells are private and writable. They fill the colormap, but no other client may share
    // them, so they cannot be the answer to a search for the closest colour.
    ASSERT_TRUE(XAllocColorCells(hog, cmap, False, nullptr, 0, px, (unsigned)n));
    XSync(hog, False);
    ASSERT_EQ(free_cells(dpy), 0);

    XColor c;
    c.red = c.green = c.blue = 0x3000;
    // The second argument decides what happens without a near match: 0 gives up, and 1 accepts the
    // closest colour however far away it is.
    EXPECT_EQ(alloc_color_in_cmap(&c, 0), 0) << "nothing within 9 units";
    ASSERT_EQ(alloc_color_in_cmap(&c, 1), 1);
    EXPECT_EQ(c.red, 0x2a2a) << "the closest shareable cell";
    // The unlimited path finds it too, under a server grab.
    XColor d;
    d.red = d.green = d.blue = 0x3000;
    ASSERT_EQ(PictureAllocColor(dpy, Pcmap, &d, 1), 1);
    EXPECT_EQ(d.red, 0x2a2a);
    ASSERT_NE(Pac, nullptr);
    // Pac is indexed by pixel value, not by table position, and counts the uses of colours that
    // were allocated outside the table.
    EXPECT_EQ(Pac[d.pixel].alloc_count, 1u);
    // Inside a caller's grab the search keeps that grab.
    MyXGrabServer(dpy);
    XColor g;
    g.red = g.green = g.blue = 0x3100;
    ASSERT_EQ(PictureAllocColor(dpy, Pcmap, &g, 1), 1);
    // The count is back at the caller's 1: the allocation has undone just its own grab. Had it
    // released too much, other clients could have changed the colormap in the middle of the
    // caller's work.
    EXPECT_EQ(myxgrabcount, 1);
    MyXUngrabServer(dpy);
    EXPECT_EQ(myxgrabcount, 0);
    // An exact colour already present is found without forcing.
    XColor e;
    // Four units off in 16 bits is less than one 8-bit step, so it counts as the same colour. The
    // structure then holds the value of the cell, 0x5555, and not the one requested.
    e.red = 0x5555 + 4;
    e.green = 0;
    e.blue = 0xaaaa;
    EXPECT_EQ(alloc_color_in_cmap(&e, 0), 1);
    EXPECT_EQ(e.red, 0x5555);
    XCloseDisplay(hog);
    XCloseDisplay(dpy);
  });
}

TEST_F(DynamicTable, ColourReportOfTheWindowManager)
{
  in_child([] {
    clear_colour_env();
    Display *dpy = wm_init();
    XColor c;
    c.red = 0x1111;
    c.green = 0x2222;
    c.blue = 0x3333;
    PictureAllocColor(dpy, Pcmap, &c, 1);
    // Has to be counted after the allocation above and before the report, as the report prints the
    // number of free cells at the time it runs.
    int nfree = free_cells(dpy);
    char head[512];
    snprintf(head, sizeof(head),
             "tarq info on colors\n"
             "  Visual ID: 0x%x, Default?: Yes, Class: PseudoColor\n"
             "  Depth: 8, Number of colors: 256\n"
             "  Pallet with %d colors, Number of free colors: %d\n"
             "  Auto Detected: %s, Strict: No, Allocated: %s, Dynamic: %s\n",
             (unsigned)XVisualIDFromVisual(Pvisual), PColorLimit, nfree,
             Pcsi.pre_allocated_pallet ? "Yes" : "No", PAllocTable ? "Yes" : "No",
             PUseDynamicColors ? "Yes" : "No");
    int in_table = 0;
    // Counts entries in use and not references, so a colour used many times adds one.
    for (int i = 0; i < PColorLimit; i++)
      in_table += Pct[i].alloc_count != 0;
    char tail[256];
    snprintf(tail, sizeof(tail),
             "  Number of colours used by tarq:\n    In the table: %d\n    Out of the table: 1\n"
             "    Total: %d\n",
             in_table, in_table + 1);
    std::string quiet = capture_stderr([] { PicturePrintColorInfo(0); });
    EXPECT_EQ(quiet, std::string(head) + tail);

    std::string verbose = capture_stderr([] { PicturePrintColorInfo(1); });
    EXPECT_NE(verbose.find("  The tarq colors table:\n    rgb:000/000/000\t"), std::string::npos);
    // The report prints 8-bit channels in decimal, so 0x11, 0x22 and 0x33 become 017, 034 and 051,
    // followed by the number of uses.
    EXPECT_NE(verbose.find("  tarq colors not in the table:\n    rgb:017/034/051\t1\n"),
              std::string::npos)
        << verbose;
    std::string very = capture_stderr([] { PicturePrintColorInfo(2); });
    EXPECT_NE(very.find("\n  Default Colormap:\n    rgb(000): 000/000/000\n    rgb(001): 255/255/255\n"),
              std::string::npos);
    XCloseDisplay(dpy);
  });
}

TEST(ColourTableChoice, RootToolsWithTheirOwnLimitOrNone)
{
  XServer srv(depth8_server(PseudoColor));
  in_child([] {
    clear_colour_env();
    setenv("TARQ_COLORTABLE_TYPE", "100017", 1);
    Display *dpy = XOpenDisplay(nullptr);
    PictureColorLimitOption opt = {10, -1, -1, -1, -1};
    PictureInitCMapRoot(dpy, 1, &opt, 1, 1);
    // The largest row within 10 colours is the 2 x 2 x 2 cube with 4 greys: 8 corners plus the 2
    // greys between black and white.
    EXPECT_EQ(PColorLimit, 10) << "its own limit, not the window manager's table";
    EXPECT_EQ(Pcsi.nr, 2);
    EXPECT_EQ(Pcsi.ngrey, 4);
    EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", ""), "100017") << "a tool exports nothing";
    XCloseDisplay(dpy);
  });
  in_child([] {
    clear_colour_env();
    Display *dpy = XOpenDisplay(nullptr);
    PictureInitCMapRoot(dpy, 0, nullptr, 0, 0);
    EXPECT_EQ(PColorLimit, 0);
    EXPECT_EQ(Pct, nullptr);
    XColor c;
    c.red = 0x1234;
    c.green = 0x8765;
    c.blue = 0x4321;
    ASSERT_TRUE(PictureAllocColor(dpy, Pcmap, &c, 0));
    int shown[3];
    server_rgb(dpy, c.pixel, shown);
    EXPECT_EQ(shown[0], 0x12) << "no limit: the colour itself";
    EXPECT_EQ(shown[1], 0x87);
    XCloseDisplay(dpy);
  });
}

TEST(ColourTableChoice, BlackAndWhiteOnly)
{
  XServer srv(depth8_server(PseudoColor));
  in_child([] {
    clear_colour_env();
    // The digit after the colon asks for a strict limit. Two colours are table number 31, and with
    // 10000 added for strict this gives 10031.
    setenv("TARQ_COLORLIMIT", "2:1", 1);
    Display *dpy = wm_init();
    EXPECT_EQ(PColorLimit, 2);
    EXPECT_EQ(PictureUseBWOnly(), 1);
    EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", ""), "10031");
    XColor c;
    // 40000 is above the middle of the range, 32767.5, so white is the nearer of the two entries.
    c.red = 40000;
    c.green = 40000;
    c.blue = 40000;
    PictureAllocColor(dpy, Pcmap, &c, 1);
    EXPECT_EQ(c.red, 65535) << "strict: even unlimited requests use the table";
    XCloseDisplay(dpy);
  });
}

TEST(VisualSetup, ModuleVisualFromTheEnvironment)
{
  XServer srv({"-screen", "0", "64x64x24"});
  in_child([] {
    clear_colour_env();
    setenv("TARQ_VISUALID", "", 1);
    Display *dpy = module_init();
    EXPECT_EQ(Pdefault, 1) << "an empty id counts as unset";
    EXPECT_EQ(Pvisual, DefaultVisual(dpy, 0));
    XCloseDisplay(dpy);
  });
  in_child([] {
    clear_colour_env();
    Display *dpy = XOpenDisplay(nullptr);
    XVisualInfo tmpl;
    // XGetVisualInfo reads only the template fields named in its mask, so the others can stay
    // unset.
    tmpl.c_class = DirectColor;
    tmpl.depth = 24;
    int n = 0;
    XVisualInfo *vi = XGetVisualInfo(dpy, VisualClassMask | VisualDepthMask, &tmpl, &n);
    ASSERT_GT(n, 0);
    Colormap cmap = XCreateColormap(dpy, DefaultRootWindow(dpy), vi[0].visual, AllocNone);
    XSync(dpy, False);
    char id[32], cm[32];
    // Both ids are written in hexadecimal without a 0x prefix, the form in which the library reads
    // them.
    snprintf(id, sizeof(id), "%lx", vi[0].visualid);
    snprintf(cm, sizeof(cm), "%lx", cmap);
    setenv("TARQ_VISUALID", id, 1);
    setenv("TARQ_COLORMAP", cm, 1);
    PictureInitCMap(dpy);
    EXPECT_EQ(Pdefault, 0);
    EXPECT_EQ(Pvisual->visualid, vi[0].visualid);
    EXPECT_EQ(Pcmap, cmap);
    EXPECT_EQ(PColorLimit, 0);

    Visual *own = Pvisual;
    // Kept to show that switching to the default visual and back restores the white and black
    // pixels along with the visual and the colormap.
    Pixel white = PWhitePixel, black = PBlackPixel;
    PictureUseDefaultVisual();
    EXPECT_EQ(Pvisual, DefaultVisual(dpy, 0));
    EXPECT_EQ(Pcmap, DefaultColormap(dpy, 0));
    PictureUseTarqVisual();
    EXPECT_EQ(Pvisual, own);
    EXPECT_EQ(Pcmap, cmap);
    EXPECT_EQ(PWhitePixel, white);
    EXPECT_EQ(PBlackPixel, black);
    EXPECT_EQ(Pdefault, 0);
    EXPECT_EQ(PictureDefaultGC(dpy, DefaultRootWindow(dpy)), DefaultGC(dpy, 0))
        << "same depth as the screen: the screen's GC";
    XFree(vi);
    XCloseDisplay(dpy);
  });
}

TEST(VisualSetup, DefaultGCForAnotherDepth)
{
  XServer srv({"-screen", "0", "64x64x24"});
  in_child([] {
    clear_colour_env();
    Display *dpy = XOpenDisplay(nullptr);
    XVisualInfo tmpl;
    tmpl.depth = 32;
    tmpl.c_class = TrueColor;
    int n = 0;
    XVisualInfo *vi = XGetVisualInfo(dpy, VisualDepthMask | VisualClassMask, &tmpl, &n);
    ASSERT_GT(n, 0);
    Colormap cmap = XCreateColormap(dpy, DefaultRootWindow(dpy), vi[0].visual, AllocNone);
    char id[32], cm[32];
    snprintf(id, sizeof(id), "%lx", vi[0].visualid);
    snprintf(cm, sizeof(cm), "%lx", cmap);
    setenv("TARQ_VISUALID", id, 1);
    setenv("TARQ_COLORMAP", cm, 1);
    PictureInitCMap(dpy);
    ASSERT_EQ(Pdepth, 32u);
    // A GC can be used only with drawables of the depth it was created for. The screen's GC has
    // depth 24, so these pixmaps of depth 32 need another one.
    Pixmap a = XCreatePixmap(dpy, DefaultRootWindow(dpy), 1, 1, 32);
    Pixmap b = XCreatePixmap(dpy, DefaultRootWindow(dpy), 1, 1, 32);
    GC gc = PictureDefaultGC(dpy, a);
    ASSERT_NE(gc, DefaultGC(dpy, 0));
    EXPECT_EQ(PictureDefaultGC(dpy, b), gc) << "one GC for the life of the process";
    XGCValues v;
    XGetGCValues(dpy, gc, GCForeground | GCBackground | GCGraphicsExposures, &v);
    EXPECT_EQ(v.foreground, PictureBlackPixel());
    EXPECT_EQ(v.background, PictureWhitePixel());
    EXPECT_EQ(v.graphics_exposures, False);
    // White and black were allocated in the program's own colormap.
    XColor w;
    w.pixel = PictureWhitePixel();
    XQueryColor(dpy, cmap, &w);
    EXPECT_EQ(w.red, 65535);
    XFillRectangle(dpy, a, gc, 0, 0, 1, 1);
    // A GC of the wrong depth would make the fill fail with BadMatch. X errors arrive later, so
    // the sync waits for it here, where Xlib's default handler would end the child and fail the
    // test.
    XSync(dpy, False);
    XFree(vi);
    XCloseDisplay(dpy);
  });
}

TEST(VisualSetup, WindowManagerRampOnItsOwnDirectColorVisual)
{
  for (int depth : {16, 24}) {
    SCOPED_TRACE(depth);
    XServer srv({"-screen", "0", "64x64x" + std::to_string(depth)});
    in_child([depth] {
      clear_colour_env();
      setenv("TARQ_COLORTABLE_TYPE", "100017", 1);
      Display *dpy = XOpenDisplay(nullptr);
      XVisualInfo tmpl;
      tmpl.c_class = DirectColor;
      tmpl.depth = depth;
      int n = 0;
      XVisualInfo *vi = XGetVisualInfo(dpy, VisualClassMask | VisualDepthMask, &tmpl, &n);
      ASSERT_GT(n, 0);
      // The globals are filled in by hand because wm_init uses the default visual, and this test
      // needs one that is not.
      Pdpy = dpy;
      Pvisual = vi[0].visual;
      Pdepth = (unsigned)depth;
      // AllocAll makes every cell writable and owned by this client, with undefined contents. The
      // colours checked below are therefore right only if PictureInitColors has stored a ramp.
      Pcmap = XCreateColormap(dpy, DefaultRootWindow(dpy), Pvisual, AllocAll);
      Pdefault = 0;
      PictureSetupWhiteAndBlack();
      PictureSaveTarqVisual();
      PictureInitColors(0, 1, nullptr, 1, 1);
      EXPECT_EQ(PColorLimit, 0);
      EXPECT_EQ(env_or("TARQ_COLORTABLE_TYPE", "unset"), "") << "no stale table for modules";
      struct Want {
        unsigned short r, g, b;
      };
      for (Want w : {Want{65535, 0, 0}, Want{0, 65535, 0}, Want{0x8000, 0x4000, 0xc000}}) {
        XColor c;
        c.red = w.r;
        c.green = w.g;
        c.blue = w.b;
        ASSERT_TRUE(PictureAllocColor(dpy, Pcmap, &c, 0));
        XColor shown;
        shown.pixel = c.pixel;
        XQueryColor(dpy, Pcmap, &shown);
        // 8 units is one step of a 5-bit channel, the coarsest at depth 16.
        EXPECT_NEAR(shown.red >> 8, w.r >> 8, 8);
        EXPECT_NEAR(shown.green >> 8, w.g >> 8, 8);
        EXPECT_NEAR(shown.blue >> 8, w.b >> 8, 8);
      }
      std::string report = capture_stderr([] { PicturePrintColorInfo(0); });
      EXPECT_NE(report.find("Default?: No, Class: DirectColor\n"), std::string::npos) << report;
      EXPECT_NE(report.find(", Pseudo Pallet with: "), std::string::npos) << report;
      XFree(vi);
      XCloseDisplay(dpy);
    });
  }
}

TEST(ImagePath, SettingAndSearching)
{
  in_child([] {
    char dir[] = "/tmp/tarq-imgpath-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d1 = std::string(dir) + "/one", d2 = std::string(dir) + "/two";
    mkdir(d1.c_str(), 0700);
    mkdir(d2.c_str(), 0700);
    auto touch = [](const std::string &p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); };
    touch(d2 + "/a.xpm.gz");
    // The colon is part of the file name here. The lookups below use it to tell a name with a
    // colon from a name followed by options.
    touch(d2 + "/x.svg:a");
    touch(d1 + "/b.png");

    EXPECT_STREQ(PictureGetImagePath(), "/usr/include/X11/bitmaps:/usr/include/X11/pixmaps");
    // The + stands for the default directories, so the new one is added after them instead of
    // replacing them.
    PictureSetImagePath(("+:" + d1).c_str());
    EXPECT_EQ(std::string(PictureGetImagePath()),
              "/usr/include/X11/bitmaps:/usr/include/X11/pixmaps:" + d1);
    std::string both = d1 + ":" + d2;
    PictureSetImagePath(both.c_str());
    EXPECT_EQ(std::string(PictureGetImagePath()), both);

    struct Case {
      // A name is also tried with .gz added, which is how a.xpm is found. For "x.svg:a:b" no file
      // has the whole name, so the part after the last colon is split off; the result is that part
      // between colons, followed by the path of the file x.svg:a. When the whole name exists, as
      // with "x.svg:a", nothing is split.
      const char *name;
      std::string found;
    };
    const Case cases[] = {
        {"a.xpm", d2 + "/a.xpm.gz"},
        {"b.png", d1 + "/b.png"},
        {"x.svg:a:b", ":b:" + d2 + "/x.svg:a"},
        {"x.svg:a", d2 + "/x.svg:a"},
        {"missing.png", ""},
        {"missing.svg:10x10", ""},
    };
    for (const Case &k : cases) {
      char *f = PictureFindImageFile(k.name, nullptr, R_OK);
      // A null result means not found and is turned into an empty string, which is how the cases
      // write it. The caller owns the returned string, and free accepts null.
      EXPECT_EQ(f ? std::string(f) : std::string(), k.found) << k.name;
      free(f);
    }
    EXPECT_EQ(PictureFindImageFile(nullptr, nullptr, R_OK), nullptr);
    char *f = PictureFindImageFile("b.png", d2.c_str(), R_OK);
    EXPECT_EQ(f, nullptr) << "an explicit list replaces the image path";
    free(f);
    std::string rm = "rm -rf " + std::string(dir);
    EXPECT_EQ(system(rm.c_str()), 0);
  });
}

} // namespace
