// Colour allocation under the colour limit: the strategy functions, image colour allocators, ordered dithering and the PrintInfo colour report.
#include "PictureColor.h"

#include "Grab.h"
#include "safemalloc.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <vector>

// Turns requested colours into pixel values, either through the limited table Pct or without a
// limit, and gives them back later. PictureAllocColor and PictureFreeColors pick the limited or
// the unlimited function from the slots in Pcsi; the allocation functions here ask the X server,
// compute the pixel from the visual's bit layout, or choose a table entry. Pct counts the users of
// each table entry, and Pac counts allocations by pixel value. An image is handled in a fixed
// order: open an allocator, allocate pixel by pixel, then close it, which frees the allocator and
// hands over the list of pixels the picture owns.
const unsigned char PDitherMatrix4[4][4] = {
    {0, 4, 1, 5},
    {6, 2, 7, 3},
    {1, 5, 0, 4},
    {7, 3, 6, 2},
};

namespace {

// A table entry with this count is pinned: alloc_color_in_pct no longer raises it and
// free_colors_in_table no longer lowers it.
constexpr unsigned long COUNT_STICKY = ULONG_MAX;

// Colours closer than this in every 16-bit channel count as already present.
constexpr int EXACT_MATCH_SLACK = 9;

// The kept copy of the colormap for the closest-colour search.
XColor cmap_copy[256];
// Number of cells in the copy; a different cell count forces a new read.
int cmap_copy_size = 0;
time_t cmap_copy_time = 0;
bool cmap_copy_valid = false;

// These are the visual classes whose colormap cells can be changed at run time, so allocations
// there can run out and are worth counting.
bool is_dynamic_class(int c_class)
{
  return c_class == GrayScale || c_class == PseudoColor || c_class == DirectColor;
}

// Number of pixel values at the current depth, for example 256 at depth 8. It is also the bound
// checked before Pac is indexed by a pixel.
unsigned long visual_cells(void)
{
  return Pdepth >= 62 ? (1UL << 62) : (1UL << Pdepth);
}

void print_color_line(const XColor &c, unsigned long count)
{
  fprintf(stderr, "    rgb:%.3i/%.3i/%.3i\t%lu\n", c.red >> 8, c.green >> 8, c.blue >> 8, count);
}

void print_colormap(Colormap cmap)
{
  // At most the first 256 cells are shown; depth 4 gives 16.
  int n = (Pdepth >= 8) ? 256 : (1 << Pdepth);
  std::vector<XColor> colors((size_t)n);
  for (int i = 0; i < n; i++)
    colors[(size_t)i].pixel = (unsigned long)i;
  XQueryColors(Pdpy, cmap, colors.data(), n);
  for (int i = 0; i < n; i++)
    fprintf(stderr, "    rgb(%.3i): %.3i/%.3i/%.3i\n", i, colors[(size_t)i].red >> 8,
            colors[(size_t)i].green >> 8, colors[(size_t)i].blue >> 8);
}

const char *class_name(int c_class)
{
  switch (c_class) {
  case TrueColor:
    return "TrueColor";
  case PseudoColor:
    return "PseudoColor";
  case DirectColor:
    return "DirectColor";
  case StaticColor:
    return "StaticColor";
  case GrayScale:
    return "GrayScale";
  case StaticGray:
    return "StaticGray";
  default:
    return "";
  }
}

const char *yes_no(int v)
{
  return v ? "Yes" : "No";
}

} // namespace

// Smaller means closer, and 0 means equal. The spread is 0 for a grey and grows with saturation,
// so a change of tint costs more than a change of brightness. From grey 100/100/100, the colour
// 110/100/100 scores 10 + 2 * 20 = 50, while the lighter grey 110/110/110 scores only 30. Both
// colours must use the same channel scale.
long color_closeness(long r1, long g1, long b1, long r2, long g2, long b2)
{
  long spread1 = labs(r1 - g1) + labs(g1 - b1) + labs(r1 - b1);
  long spread2 = labs(r2 - g2) + labs(g2 - b2) + labs(r2 - b2);
  return labs(r1 - r2) + labs(g1 - g2) + labs(b1 - b2) + 2 * labs(spread1 - spread2);
}

int alloc_color_x(Display *dpy, Colormap cmap, XColor *c)
{
  return XAllocColor(dpy, cmap, c);
}

// Computes the pixel without asking the server, so it cannot fail and leaves nothing to free. Each
// 16-bit channel keeps its top bits and moves to its place in the pixel: with red_prec 5 and
// red_shift 11, red 65535 becomes 31 << 11 = 0xf800.
int alloc_color_proportion(Display *, Colormap, XColor *c)
{
  c->pixel = ((unsigned long)(c->red >> (16 - Pcsi.red_prec)) << Pcsi.red_shift) +
             ((unsigned long)(c->green >> (16 - Pcsi.green_prec)) << Pcsi.green_shift) +
             ((unsigned long)(c->blue >> (16 - Pcsi.blue_prec)) << Pcsi.blue_shift);
  return 1;
}

// Expects 8-bit channels, unlike alloc_color_proportion. The tables, built by
// my_dither_depth_15_16_init, return 16-bit channels already rounded up or down for this position
// in the 4 by 4 pattern, so the plain function can finish the work.
int alloc_color_proportion_dither(Display *dpy, Colormap cmap, XColor *c, int x, int y)
{
  // The index is x, y and channel value in 2, 2 and 8 bits, which must match the layout used when
  // the tables are filled.
  int base = ((x & 3) << 10) | ((y & 3) << 8);
  c->red = Pcsi.red_dither[base | (c->red & 255)];
  c->green = Pcsi.green_dither[base | (c->green & 255)];
  c->blue = Pcsi.blue_dither[base | (c->blue & 255)];
  return alloc_color_proportion(dpy, cmap, c);
}

int alloc_color_in_table(Display *, Colormap, XColor *c)
{
  return alloc_color_in_pct(c, get_color_index(c->red, c->green, c->blue, 0));
}

// Expects 8-bit channels, because my_dither does its arithmetic on that scale.
int alloc_color_in_table_dither(Display *, Colormap, XColor *c, int x, int y)
{
  return alloc_color_in_pct(c, my_dither(x, y, c));
}

// Hands out table entry index and overwrites the colour in c with the entry's own. The first user
// makes the real allocation; later users only raise the count, so an entry holds one server
// allocation however many users it has. The index must lie inside Pct.
int alloc_color_in_pct(XColor *c, int index)
{
  PColor &entry = Pct[index];
  if (entry.alloc_count == 0) {
    // With the strict limit on, PictureAllocColor would turn the request for no limit into a
    // limited one, which can lead back to this function. The flag is therefore cleared for the
    // nested call and restored afterwards.
    int strict = PStrictColorLimit;
    PStrictColorLimit = 0;
    c->red = entry.color.red;
    c->green = entry.color.green;
    c->blue = entry.color.blue;
    PictureAllocColor(Pdpy, Pcmap, c, 1);
    entry.color.pixel = c->pixel;
    entry.alloc_count = 1;
    PStrictColorLimit = strict;
  } else {
    c->red = entry.color.red;
    c->green = entry.color.green;
    c->blue = entry.color.blue;
    c->pixel = entry.color.pixel;
    if (entry.alloc_count < COUNT_STICKY)
      entry.alloc_count++;
  }
  return 1;
}

// Finds the table entry for a colour given in 16-bit channels, or in 8-bit ones when is_8 is set.
// A grey table is indexed by the average: with 4 grey bits, an average of 200 gives 200 >> 4 = 12.
// Otherwise the table starts with a colour cube in which blue varies fastest, then green, then
// red.
int get_color_index(int r, int g, int b, int is_8)
{
  if (!is_8) {
    r >>= 8;
    g >>= 8;
    b >>= 8;
  }
  if (Pcsi.grey_bits > 0)
    return ((r + g + b) / 3) >> (8 - Pcsi.grey_bits);

  int nr = Pcsi.nr, ng = Pcsi.ng, nb = Pcsi.nb;
  // Position on the cube's axis: with nr 6, red 100 gives 100 * 5 / 255 = 1.96, between levels 1
  // and 2.
  float fr = (float)r * (float)(nr - 1) / 255.0f;
  float fg = (float)g * (float)(ng - 1) / 255.0f;
  float fb = (float)b * (float)(nb - 1) / 255.0f;
  if (PMappingTable != nullptr) {
    // Nearest integer, with an exact half rounding down.
    auto round_half_down = [](float f) {
      int i = (int)f;
      return (f - (float)i > 0.5f) ? i + 1 : i;
    };
    int ir = round_half_down(fr), ig = round_half_down(fg), ib = round_half_down(fb);
    return PMappingTable[ib + nb * (ig + ng * ir)];
  }
  // Without a mapping table, only the up to eight cube corners around the colour are compared. The
  // upper bounds matter at the top of an axis: red 255 already lands on level nr - 1, and one
  // level more would run out of the cube.
  int r0 = (int)fr, g0 = (int)fg, b0 = (int)fb;
  int best = -1;
  long best_d = 0;
  for (int ir = r0; ir <= std::min(r0 + 1, nr - 1); ir++)
    for (int ig = g0; ig <= std::min(g0 + 1, ng - 1); ig++)
      for (int ib = b0; ib <= std::min(b0 + 1, nb - 1); ib++) {
        int idx = ib + nb * (ig + ng * ir);
        const XColor &t = Pct[idx].color;
        long d = color_closeness(r, g, b, t.red >> 8, t.green >> 8, t.blue >> 8);
        if (best < 0 || d < best_d) {
          best = idx;
          best_d = d;
        }
      }
  if (Pcsi.ngrey > 2) {
    // The extra greys follow the cube and number ngrey - 2. With a 6 by 6 by 6 cube and ngrey 6
    // they are entries 216 to 219. One replaces the best corner only when strictly closer.
    int first = nr * ng * nb;
    for (int idx = first; idx <= first + Pcsi.ngrey - 3; idx++) {
      const XColor &t = Pct[idx].color;
      long d = color_closeness(r, g, b, t.red >> 8, t.green >> 8, t.blue >> 8);
      if (d < best_d) {
        best = idx;
        best_d = d;
      }
    }
  }
  return best < 0 ? 0 : best;
}

// Gives the table index for an 8-bit colour at position x, y. The 128 by 128 matrix repeats over
// the image, so neighbouring pixels of one colour can get different entries that average out to
// it.
int my_dither(int x, int y, XColor *c)
{
  int m = PDitherMatrix[y & 127][x & 127];
  if (Pcsi.grey_bits > 0) {
    int p = (Pcsi.grey_bits == 1) ? 2 : Pcsi.grey_bits;
    // Green weighs one half, red and blue one quarter each.
    int v = (c->green + ((c->red + c->blue) >> 1)) >> 1;
    v = v + ((m << 2) >> p);
    // Scales back to make room for the added threshold. With 4 grey bits, value 255 and m 63, the
    // sum is 270; less 16 it is 254, which gives level 15, while 270 itself would give 16, past
    // the last level.
    v = v - (v >> p);
    return v >> (8 - Pcsi.grey_bits);
  }
  // For m from 0 to 63 this runs from 7 to 255. Red 100 with d_nr 6 gives 500 + d, so level 1 for
  // d 7 and level 2 for d 255; red 255 never exceeds level 5.
  int d = (m << 2) | 7;
  int tr = (c->red * (Pcsi.d_nr - 1) + d) >> 8;
  // Green takes the threshold reversed, 7 becoming 255 and 255 becoming 7, so it is pushed up
  // least where red and blue are pushed up most.
  int tg = (c->green * (Pcsi.d_ng - 1) + 262 - d) >> 8;
  int tb = (c->blue * (Pcsi.d_nb - 1) + d) >> 8;
  int index = tr * Pcsi.d_ng * Pcsi.d_nb + tg * Pcsi.d_nb + tb;
  if (PDitherMappingTable != nullptr)
    index = PDitherMappingTable[index];
  return index;
}

// Builds the dither tables for the usual 5-6-5 and 5-5-5 pixel layouts and returns 1. With another
// depth or other masks it returns 0 and leaves the tables untouched. Each table has 4 * 4 * 256 =
// 4096 entries.
int my_dither_depth_15_16_init(void)
{
  bool d16 = (Pdepth == 16 && Pvisual->red_mask == 0xf800 && Pvisual->green_mask == 0x7e0 &&
              Pvisual->blue_mask == 0x1f);
  bool d15 = (Pdepth == 15 && Pvisual->red_mask == 0x7c00 && Pvisual->green_mask == 0x3e0 &&
              Pvisual->blue_mask == 0x1f);
  if (!d16 && !d15)
    return 0;
  Pcsi.red_dither = (unsigned short *)safecalloc(4096, (int)sizeof(unsigned short));
  Pcsi.green_dither = (unsigned short *)safecalloc(4096, (int)sizeof(unsigned short));
  Pcsi.blue_dither = (unsigned short *)safecalloc(4096, (int)sizeof(unsigned short));
  for (int x = 0; x < 4; x++)
    for (int y = 0; y < 4; y++) {
      int t = PDitherMatrix4[x][y];
      for (int v = 0; v < 256; v++) {
        int i = (x << 10) | (y << 8) | v;
        // The low three bits are lost at 5-bit precision, so they decide how many of the pattern's
        // cells round up. Value 100 has low bits 4: thresholds below 4 give 104, the others 96.
        // From 248 on there is no higher step, and adding 8 would wrap to 0.
        unsigned short rb = (t < (v & 7) && v < 248) ? (unsigned short)(((v + 8) & 0xf8) << 8)
                                                      : (unsigned short)((v & 0xf8) << 8);
        Pcsi.red_dither[i] = rb;
        Pcsi.blue_dither[i] = rb;
        if (d16)
          Pcsi.green_dither[i] = (t < ((v & 3) << 1) && v < 252)
                                     ? (unsigned short)(((v + 4) & 0xfc) << 8)
                                     : (unsigned short)((v & 0xfc) << 8);
        else
          Pcsi.green_dither[i] = (t < ((v & 7) << 1) && v < 252)
                                     ? (unsigned short)(((v + 4) & 0xf8) << 8)
                                     : (unsigned short)((v & 0xf8) << 8);
      }
    }
  return 1;
}

// Looks for an existing colormap cell near the wanted colour and takes a reference to it. Without
// force, only cells within EXACT_MATCH_SLACK in each channel are accepted; with force, cells are
// tried from the closest outwards until one can be allocated. On success c holds the cell's colour
// and pixel; on failure c is unchanged and the result is 0.
int alloc_color_in_cmap(XColor *c, int force)
{
  int cells = (Pvisual->c_class == DirectColor) ? (int)std::min<unsigned long>(visual_cells(), 256)
                                                : std::min(Pvisual->map_entries, 256);
  time_t now = time(nullptr);
  // Reading the colormap is a round trip to the server, so a copy serves for up to two seconds. A
  // forced search always reads afresh, because it must work on the current cells.
  if (force || !cmap_copy_valid || cmap_copy_size != cells || now - cmap_copy_time >= 2) {
    for (int i = 0; i < cells; i++)
      cmap_copy[i].pixel = (unsigned long)i;
    XQueryColors(Pdpy, Pcmap, cmap_copy, cells);
    cmap_copy_size = cells;
    cmap_copy_time = now;
    cmap_copy_valid = true;
  }
  std::vector<CloseColor> order((size_t)cells);
  for (int i = 0; i < cells; i++) {
    order[(size_t)i].cols_index = i;
    order[(size_t)i].closeness = color_closeness(c->red, c->green, c->blue, cmap_copy[i].red,
                                                 cmap_copy[i].green, cmap_copy[i].blue);
  }
  std::sort(order.begin(), order.end(), [](const CloseColor &a, const CloseColor &b) {
    return a.closeness < b.closeness;
  });
  for (const CloseColor &cc : order) {
    const XColor &cell = cmap_copy[cc.cols_index];
    // The cells come in order of closeness, so the search ends at the first one outside the slack.
    if (!force && (abs((int)cell.red - (int)c->red) > EXACT_MATCH_SLACK ||
                   abs((int)cell.green - (int)c->green) > EXACT_MATCH_SLACK ||
                   abs((int)cell.blue - (int)c->blue) > EXACT_MATCH_SLACK))
      return 0;
    XColor tmp = cell;
    tmp.flags = DoRed | DoGreen | DoBlue;
    // The server can refuse a cell, for example one that another client holds as writable; the
    // next closest is then tried.
    if (XAllocColor(Pdpy, Pcmap, &tmp)) {
      c->red = tmp.red;
      c->green = tmp.green;
      c->blue = tmp.blue;
      c->pixel = tmp.pixel;
      return 1;
    }
  }
  return 0;
}

// Tries three ways in turn: a normal allocation, a nearly equal cell that already exists, and at
// last the closest cell that can be shared. The colour in c may therefore differ from the one
// asked for. Only a success is counted in Pac.
int alloc_color_dynamic_no_limit(Display *dpy, Colormap cmap, XColor *c)
{
  if (!XAllocColor(dpy, cmap, c)) {
    if (!alloc_color_in_cmap(c, 0)) {
      // Hold the server so that the colormap cannot change between reading
      // it and allocating; the grab nests inside any grab the caller holds.
      MyXGrabServer(dpy);
      int ok = alloc_color_in_cmap(c, 1);
      MyXUngrabServer(dpy);
      if (!ok)
        return 0;
    }
  }
  if (Pac != nullptr && c->pixel < visual_cells()) {
    Pac[c->pixel].alloc_count++;
    Pac[c->pixel].color.red = c->red;
    Pac[c->pixel].color.green = c->green;
    Pac[c->pixel].color.blue = c->blue;
    Pac[c->pixel].color.pixel = c->pixel;
  }
  return 1;
}

void free_colors_x(Display *dpy, Colormap cmap, Pixel *pixels, int n, unsigned long planes)
{
  XFreeColors(dpy, cmap, pixels, n, planes);
  if (Pac == nullptr)
    return;
  for (int i = 0; i < n; i++)
    if (pixels[i] < visual_cells() && Pac[pixels[i]].alloc_count > 0)
      Pac[pixels[i]].alloc_count--;
}

// Drops one use per listed pixel, so a pixel listed twice loses two. The server allocation belongs
// to the table entry, and is released only when the entry's count reaches 0. A pixel that matches
// no counted entry is passed on to the server directly. Without a table or without dynamic colours
// nothing is freed.
void free_colors_in_table(Display *dpy, Colormap cmap, Pixel *pixels, int n,
                          unsigned long planes)
{
  if (Pct == nullptr || !PUseDynamicColors)
    return;
  std::vector<Pixel> to_free;
  for (int i = 0; i < n; i++) {
    bool found = false;
    for (int j = 0; j < PColorLimit; j++) {
      PColor &e = Pct[j];
      if (e.alloc_count >= 1 && e.alloc_count < COUNT_STICKY && e.color.pixel == pixels[i]) {
        found = true;
        if (--e.alloc_count == 0)
          to_free.push_back(pixels[i]);
        break;
      }
    }
    if (!found)
      to_free.push_back(pixels[i]);
  }
  if (!to_free.empty())
    XFreeColors(dpy, cmap, to_free.data(), (int)to_free.size(), planes);
}

int PictureAllocColor(Display *dpy, Colormap cmap, XColor *c, int no_limit)
{
  // Under a strict limit a caller's wish for no limit is overruled, provided there is a table to
  // choose from.
  if (PStrictColorLimit && Pct != nullptr)
    no_limit = 0;
  if (no_limit)
    return Pcsi.alloc_color_no_limit(dpy, cmap, c);
  return Pcsi.alloc_color(dpy, cmap, c);
}

// Brings the channels to the scale the chosen function needs: dithering works on 8 bits, plain
// allocation on 16. The colour in c is changed either way, so a caller must set it again for each
// pixel. A request without limit is never dithered.
int PictureAllocColorAllProp(Display *dpy, Colormap cmap, XColor *c, int x, int y,
                             int no_limit, int is_8, int do_dither)
{
  if (!no_limit && do_dither && Pcsi.alloc_color_dither != nullptr) {
    if (!is_8) {
      c->red >>= 8;
      c->green >>= 8;
      c->blue >>= 8;
    }
    return Pcsi.alloc_color_dither(dpy, cmap, c, x, y);
  }
  if (is_8) {
    c->red = (unsigned short)(c->red << 8);
    c->green = (unsigned short)(c->green << 8);
    c->blue = (unsigned short)(c->blue << 8);
  }
  return PictureAllocColor(dpy, cmap, c, no_limit);
}

// The returned allocator must be closed with PictureCloseImageColorAllocator, which frees it.
// Pixels are counted only where they may have to be given back: at depth 8 or less, on a
// changeable colormap, and when the caller wants them saved. Otherwise pixels_table stays null and
// closing yields an empty list.
PictureImageColorAllocator *PictureOpenImageColorAllocator(Display *, Colormap cmap, int, int,
                                                           int no_limit,
                                                           int do_not_save_pixels, int dither,
                                                           int is_8)
{
  auto *pica = (PictureImageColorAllocator *)safecalloc(1, (int)sizeof(PictureImageColorAllocator));
  pica->cmap = cmap;
  pica->dither = dither;
  pica->no_limit = no_limit;
  pica->is_8 = is_8;
  // Without a colour table every allocation is an XAllocColor reference: count those too.
  if (Pdepth <= 8 && !do_not_save_pixels && is_dynamic_class(Pvisual->c_class) &&
      ((PUseDynamicColors && Pct != nullptr) || Pct == nullptr || no_limit)) {
    pica->pixels_table_size = 1 << Pdepth;
    pica->pixels_table =
        (unsigned long *)safecalloc(pica->pixels_table_size, (int)sizeof(unsigned long));
  }
  return pica;
}

int PictureAllocColorImage(Display *dpy, PictureImageColorAllocator *pica, XColor *c, int x,
                           int y)
{
  int r = PictureAllocColorAllProp(dpy, pica->cmap, c, x, y, pica->no_limit, pica->is_8,
                                   pica->dither);
  if (r && pica->pixels_table != nullptr && c->pixel < (unsigned long)pica->pixels_table_size)
    pica->pixels_table[c->pixel]++;
  return r;
}

// Reduces the image's many references to one per distinct pixel and passes these to the caller,
// who owns the new list. If pixel 5 was used three times and pixel 9 once, two references to 5 are
// freed and the list is 5, 9. The outputs are cleared first, so they read 0 and null when nothing
// was counted. Each output pointer may be null.
void PictureCloseImageColorAllocator(Display *dpy, PictureImageColorAllocator *pica,
                                     int *nalloc_pixels, Pixel **alloc_pixels, int *no_limit)
{
  if (nalloc_pixels != nullptr)
    *nalloc_pixels = 0;
  if (alloc_pixels != nullptr)
    *alloc_pixels = nullptr;
  if (no_limit != nullptr)
    *no_limit = 0;
  if (pica->pixels_table != nullptr) {
    // Keep one reference per distinct pixel: the picture owns it.
    std::vector<Pixel> surplus;
    int distinct = 0;
    for (int p = 0; p < pica->pixels_table_size; p++) {
      unsigned long k = pica->pixels_table[p];
      if (k > 0)
        distinct++;
      for (unsigned long i = 1; i < k; i++)
        surplus.push_back((Pixel)p);
    }
    if (!surplus.empty())
      PictureFreeColors(dpy, pica->cmap, surplus.data(), (int)surplus.size(), 0,
                        pica->no_limit);
    if (nalloc_pixels != nullptr && alloc_pixels != nullptr && distinct > 0) {
      Pixel *pixels = (Pixel *)safemalloc(distinct * (int)sizeof(Pixel));
      int j = 0;
      for (int p = 0; p < pica->pixels_table_size; p++)
        if (pica->pixels_table[p] > 0)
          pixels[j++] = (Pixel)p;
      *nalloc_pixels = distinct;
      *alloc_pixels = pixels;
      if (no_limit != nullptr)
        *no_limit = pica->no_limit;
    }
    free(pica->pixels_table);
  }
  free(pica);
}

// The caller must pass the no_limit value that came with the pixels, since it selects the matching
// free function. An empty slot makes this a no-op.
void PictureFreeColors(Display *dpy, Colormap cmap, Pixel *pixels, int n, unsigned long planes,
                       int no_limit)
{
  auto slot = no_limit ? Pcsi.free_colors_no_limit : Pcsi.free_colors;
  if (slot != nullptr)
    slot(dpy, cmap, pixels, n, planes);
}

// Steps to the neighbouring table entry and wraps at both ends. Only the sign of n counts: 5 moves
// one entry forward, just as 0 does. The new colour gains a use, while the use of p is not
// dropped. Without a table, or when p is not in it, p comes back unchanged.
Pixel PictureGetNextColor(Pixel p, int n)
{
  if (Pct == nullptr)
    return p;
  for (int j = 0; j < PColorLimit; j++) {
    if (Pct[j].color.pixel != p)
      continue;
    int k = (n >= 0) ? j + 1 : j - 1;
    if (k >= PColorLimit)
      k = 0;
    if (k < 0)
      k = PColorLimit - 1;
    XColor c;
    alloc_color_in_pct(&c, k);
    return c.pixel;
  }
  return p;
}

// Replaces the name by the "#rrggbb" form of the nearest table colour. The old string is freed, so
// it must come from malloc or safemalloc, and the caller owns the new one. The name "none", a
// missing table and an unparsable colour leave the string alone.
void PictureReduceColorName(char **my_color)
{
  if (strcasecmp(*my_color, "none") == 0 || Pct == nullptr)
    return;
  XColor c;
  if (!XParseColor(Pdpy, Pcmap, *my_color, &c)) {
    fprintf(stderr, "color_to_rgb: can't parse color %s\n", *my_color);
    return;
  }
  int index = get_color_index(c.red, c.green, c.blue, 0);
  // Eight bytes hold the '#', six hexadecimal digits and the closing zero.
  char *name = (char *)safemalloc(8);
  snprintf(name, 8, "#%02x%02x%02x", Pct[index].color.red >> 8, Pct[index].color.green >> 8,
           Pct[index].color.blue >> 8);
  free(*my_color);
  *my_color = name;
}

int PictureDitherByDefault(void)
{
  return Pct != nullptr ? 1 : 0;
}

// True when only two colours can appear: at depth 1, or with a strict limit of exactly two.
int PictureUseBWOnly(void)
{
  if (Pdepth < 2)
    return 1;
  if (PStrictColorLimit && PColorLimit == 2)
    return 1;
  return 0;
}

// Writes the colour report to standard error. With verbose above 0 it lists the single colours,
// and above 1 it adds the default colormap at depths up to 8. Tables of more than 256 colours get
// the summary lines only.
void PicturePrintColorInfo(int verbose)
{
  int c_class = Pvisual->c_class;
  bool dynamic = is_dynamic_class(c_class);

  fprintf(stderr, "tarq info on colors\n");
  fprintf(stderr, "  Visual ID: 0x%x, Default?: %s, Class: ",
          (unsigned int)XVisualIDFromVisual(Pvisual), yes_no(Pdefault));
  fprintf(stderr, "%s\n", class_name(c_class));
  fprintf(stderr, "  Depth: %i, Number of colors: %lu", Pdepth, visual_cells());
  if (Pct != nullptr) {
    fprintf(stderr, "\n  Pallet with %i colors", PColorLimit);
    if (dynamic) {
      fprintf(stderr, ", Number of free colors: %i\n",
              get_nbr_of_free_colors((int)std::min<unsigned long>(visual_cells(), INT_MAX)));
      fprintf(stderr, "  Auto Detected: %s, Strict: %s, Allocated: %s, Dynamic: %s\n",
              yes_no(Pcsi.pre_allocated_pallet), yes_no(PStrictColorLimit), yes_no(PAllocTable),
              yes_no(PUseDynamicColors));
    } else {
      fprintf(stderr, " (default colormap)\n");
    }
    if (PColorLimit <= 256) {
      int in_table = 0, out_table = 0;
      if (verbose > 0)
        fprintf(stderr, "  The tarq colors table:\n");
      for (int i = 0; i < PColorLimit; i++) {
        if (verbose > 0)
          print_color_line(Pct[i].color, Pct[i].alloc_count);
        if (Pct[i].alloc_count != 0)
          in_table++;
      }
      if (dynamic && Pac != nullptr) {
        if (verbose > 0)
          fprintf(stderr, "  tarq colors not in the table:\n");
        unsigned long n = visual_cells();
        for (unsigned long p = 0; p < n; p++) {
          if (Pac[p].alloc_count == 0)
            continue;
          bool in = false;
          // A pixel that an entry in use already holds was counted with the table, so it is left
          // out here and the total does not count it twice.
          for (int j = 0; j < PColorLimit && !in; j++)
            in = (Pct[j].alloc_count != 0 && Pct[j].color.pixel == p);
          if (in)
            continue;
          out_table++;
          if (verbose > 0)
            print_color_line(Pac[p].color, Pac[p].alloc_count);
        }
        if (verbose > 0 && out_table == 0)
          fprintf(stderr, "    None\n");
      }
      if (dynamic) {
        fprintf(stderr, "  Number of colours used by tarq:\n");
        fprintf(stderr, "    In the table: %i\n", in_table);
        fprintf(stderr, "    Out of the table: %i\n", out_table);
        fprintf(stderr, "    Total: %i\n", in_table + out_table);
      }
    }
  } else {
    if (c_class == DirectColor)
      fprintf(stderr, ", Pseudo Pallet with: %i colors\n",
              1 << (Pcsi.red_prec + Pcsi.green_prec + Pcsi.blue_prec));
    else
      fprintf(stderr, ", No Pallet (static colors)\n");
    fprintf(stderr, "  red: %i, green: %i, blue %i\n", 1 << Pcsi.red_prec, 1 << Pcsi.green_prec,
            1 << Pcsi.blue_prec);
    if (verbose > 0 && Pdepth <= 8) {
      fprintf(stderr, c_class == DirectColor ? "  Colormap:\n" : "  Static Colormap used by tarq:\n");
      print_colormap(Pcmap);
    }
  }
  if (Pdepth <= 8 && verbose > 1) {
    fprintf(stderr, "\n  Default Colormap:\n");
    print_colormap(DefaultColormap(Pdpy, DefaultScreen(Pdpy)));
  }
}
