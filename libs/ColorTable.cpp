// Colour limit and colour tables: chooses the strategy per visual class, builds the palette and its lookup tables, and hands the choice to modules.
#include "ColorTable.h"

#include "PictureColor.h"
#include "envvar.h"
#include "safemalloc.h"

#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// Sets up colour allocation for the current X visual and, where cells are scarce, builds the
// palette it draws from. PictureInitColors clears Pcsi, fills its function slots by visual class
// and, for writable colormaps, may call PictureAllocColorTable. That function tries a table number
// from the environment, then a table already in the colormap, then named colours, then rows of the
// cube table, and ends with black and white. The builders set Pct and PColorLimit, which
// finish_ct_init and create_mapping_table then read, so a table must exist before its lookup
// tables are made. In call type 0 the choice is also published as a number from which another
// process can rebuild the same colours.
PColor *Pct = nullptr;
// Counts the usable entries of Pct. The array holds one more, a copy of the last entry, which this
// number leaves out.
int PColorLimit = 0;
int PStrictColorLimit = 0;
int PAllocTable = 0;
PColor *Pac = nullptr;
// Gives the nearest Pct index for cell (r * ng + g) * nb + b of the grid described by nr, ng and
// nb in Pcsi. Built only for palettes that are not a regular cube.
short *PMappingTable = nullptr;
short *PDitherMappingTable = nullptr;
PColorsInfo Pcsi;

namespace {

// Situations in which a row of the cube table may be used.
enum {
  // The FOUND bits admit a row to the search for a table already in the colormap, the CHOSEN bits
  // to the choice by colour limit. Mask 6 is thus a colour row for both searches, 4 a colour row
  // for the limit only, and 24 a grey row for both.
  CT_FOUND_COLOR = 2,
  CT_CHOSEN_COLOR = 4,
  CT_FOUND_GREY = 8,
  CT_CHOSEN_GREY = 16
};

// Offsets of the flags in TARQ_COLORTABLE_TYPE.
enum {
  // The offsets are decimal digits added to a base number: row + 1 for a cube, or 1000 + n for n
  // named colours. Row 6 with all three flags gives 1110007. The base must stay below 10000 so
  // that the reader can peel the flags off again.
  CTT_STRICT = 10000,
  CTT_DYNAMIC = 100000,
  CTT_ALLOCATED = 1000000,
  CTT_NAMED = 1000
};

// A row holds either a colour cube with optional extra greys, or a pure grey ramp of 2^grey_bits
// levels. ngrey counts black and white too, although the cube supplies them. Axis counts are 0 or
// at least 2, which the divisions by nr - 1 and its siblings rely on.
struct cube_row {
  short nr, ng, nb;
  short ngrey;
  short grey_bits;
  int mask;
};

// The row numbers are part of TARQ_COLORTABLE_TYPE: keep all 31 in this order.
// Masks that depend on the depth are marked -1 and resolved by row_mask.
const cube_row cube_table[PICTURE_CUBE_ROWS] = {
    {16, 32, 16, 0, 0, 4}, // 0
    {16, 16, 16, 0, 0, 4}, // 1
    {8, 16, 8, 0, 0, 4},   // 2
    {8, 8, 8, 0, 0, 4},    // 3
    {8, 8, 4, 0, 0, 4},    // 4
    {0, 0, 0, 0, 8, 24},   // 5
    {6, 6, 6, 30, 0, 6},   // 6
    {6, 6, 6, 0, 0, 6},    // 7
    {6, 6, 5, 0, 0, 6},    // 8
    {6, 6, 4, 0, 0, 6},    // 9
    {0, 0, 0, 0, 7, 24},   // 10
    {5, 5, 5, 0, 0, 6},    // 11
    {5, 5, 4, 0, 0, 6},    // 12
    {4, 4, 4, 23, 0, 6},   // 13
    {4, 4, 4, 16, 0, 4},   // 14
    {4, 4, 4, 8, 0, 6},    // 15
    {4, 4, 4, 6, 0, 6},    // 16
    {4, 4, 4, 0, 0, 6},    // 17
    {0, 0, 0, 0, 6, 24},   // 18
    {4, 4, 3, 8, 0, 4},    // 19
    {4, 4, 3, 0, 0, 4},    // 20
    {4, 4, 2, 0, 0, 4},    // 21
    {0, 0, 0, 0, 6, 24},   // 22
    {3, 3, 3, 4, 0, 4},    // 23
    {3, 3, 3, 0, 0, -1},   // 24: 6 below depth 8, else 4
    {0, 0, 0, 0, 4, 16},   // 25
    {2, 2, 2, 4, 0, 4},    // 26
    {2, 2, 2, 0, 0, 4},    // 27
    {0, 0, 0, 0, 3, -1},   // 28: 24 below depth 5, else 16
    {0, 0, 0, 0, 2, -1},   // 29: 22 below depth 4, else 20
    {0, 0, 0, 0, 1, 20},   // 30
};

// A table of n named colours takes the first n entries, and only n is handed over in the
// environment. Changing the order changes the palette that a given number stands for.
const char *named_colors[PICTURE_NAMED_TABLE_MAX] = {
    "black", "white", "grey", "green", "blue", "red", "cyan", "yellow", "magenta",
    "DodgerBlue", "SteelBlue", "chartreuse", "wheat", "turquoise", "CadetBlue", "gray87",
    "CornflowerBlue", "YellowGreen", "NavyBlue", "MediumBlue", "plum", "aquamarine", "orchid",
    "ForestGreen", "lightyellow", "brown", "orange", "red3", "HotPink", "LightBlue", "gray47",
    "pink", "red4", "violet", "purple", "gray63", "gray94", "plum1", "PeachPuff", "maroon",
    "lavender", "salmon", "blue4", "PaleGreen4", "#AA7700", "#11EE88", "#884466", "#CC8888",
    "#EECC44", "#AAAA44", "#FF1188", "#992299", "#CCFFAA", "#664400", "#AADD99", "#66CCFF",
    "#CC2299", "#FF11CC", "#11CC99", "#AA77AA", "#EEBB77"};

int row_mask(int row)
{
  switch (row) {
  case 24:
    return Pdepth < 8 ? 6 : 4;
  case 28:
    return Pdepth < 5 ? 24 : 16;
  case 29:
    return Pdepth < 4 ? 22 : 20;
  default:
    return cube_table[row].mask;
  }
}

// Black and white are taken off ngrey because the cube's corners already hold them: row 6 has 6 *
// 6 * 6 + 30 - 2 = 244 colours. The result must match the number of entries alloc_color_cube fills
// in.
int cube_size(int nr, int ng, int nb, int ngrey, int grey_bits)
{
  int size = nr * ng * nb;
  if (ngrey > 0)
    size += ngrey - 2;
  if (grey_bits > 0)
    size += 1 << grey_bits;
  return size;
}

// Number of colours of the visual, 2^Pdepth.
long visual_colors(void)
{
  return Pdepth >= 62 ? (1L << 62) : (1L << Pdepth);
}

// These are the visual classes whose colormap cells a client can write.
bool is_dynamic_class(int c_class)
{
  return c_class == GrayScale || c_class == PseudoColor || c_class == DirectColor;
}

// Splits a channel mask into the position of its lowest set bit and the length of the run of ones
// from there: 0xF800 gives shift 11 and precision 5.
void decompose_mask(unsigned long mask, int *shift, int *prec)
{
  int s = 0, p = 0;
  // The test for zero ends the loop on an empty mask, which yields shift 0 and precision 0.
  while (mask != 0 && !(mask & 1)) {
    s++;
    mask >>= 1;
  }
  while (mask & 1) {
    p++;
    mask >>= 1;
  }
  *shift = s;
  *prec = p;
}

// Gives back the pixels of the entries marked as allocated, in one request, and clears their
// counts so that a second call does not free them again. The array itself stays with the caller.
void free_table_colors(PColor *color_table, int npixels)
{
  std::vector<Pixel> pixels;
  for (int i = 0; i < npixels; i++) {
    if (color_table[i].alloc_count != 0) {
      pixels.push_back(color_table[i].color.pixel);
      color_table[i].alloc_count = 0;
    }
  }
  if (!pixels.empty())
    XFreeColors(Pdpy, Pcmap, pixels.data(), (int)pixels.size(), 0);
}

// Allocates each entry's colour; on the first failure frees what was taken.
bool allocate_table_colors(PColor *table, int size)
{
  for (int i = 0; i < size; i++) {
    // XAllocColor overwrites its argument with the colour the server really gave, so it works on a
    // copy. The table keeps the requested red, green and blue and takes over only the pixel.
    XColor c = table[i].color;
    c.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(Pdpy, Pcmap, &c)) {
      // Entry i got no pixel, so just the i entries before it are released.
      free_table_colors(table, i);
      return false;
    }
    table[i].color.pixel = c.pixel;
    table[i].alloc_count = 1;
  }
  return true;
}

// Fills the entries with blue varying fastest, then green, then red, and puts any extra greys
// behind the cube. Returns a heap array owned by the caller, or null if an allocation was wanted
// and failed; PColorLimit changes only on success.
PColor *alloc_color_cube(int nr, int ng, int nb, int ngrey, int grey_bits, int do_allocate)
{
  int size = cube_size(nr, ng, nb, ngrey, grey_bits);
  if (grey_bits > 0)
    ngrey = 1 << grey_bits;
  // One entry more than the palette needs, for the copy of the last colour added below.
  auto *table = (PColor *)safecalloc(size + 1, (int)sizeof(PColor));
  int i = 0;
  if (nr > 0 && ng > 0 && nb > 0) {
    for (int r = 0; r < nr; r++)
      for (int g = 0; g < ng; g++)
        for (int b = 0; b < nb; b++, i++) {
          // Spreads the levels evenly over 0 to 65535: with six levels, r = 2 gives 2 * 65535 / 5
          // = 26214.
          table[i].color.red = (unsigned short)(r * 65535 / (nr - 1));
          table[i].color.green = (unsigned short)(g * 65535 / (ng - 1));
          table[i].color.blue = (unsigned short)(b * 65535 / (nb - 1));
        }
    // Black and white are corners of the cube already.
    for (int grey = 1; grey < ngrey - 1; grey++, i++)
      table[i].color.red = table[i].color.green = table[i].color.blue =
          (unsigned short)(grey * 65535 / (ngrey - 1));
  } else {
    // A pure grey ramp has no cube corners to lean on, so it runs from black to white inclusive.
    for (int grey = 0; grey < ngrey; grey++, i++)
      table[i].color.red = table[i].color.green = table[i].color.blue =
          (unsigned short)(grey * 65535 / (ngrey - 1));
  }
  for (int j = 0; j < size; j++)
    table[j].color.flags = DoRed | DoGreen | DoBlue;
  if (do_allocate && !allocate_table_colors(table, size)) {
    free(table);
    return nullptr;
  }
  table[size] = table[size - 1];
  // The extra entry holds no pixel reference of its own, so its count must not claim one.
  table[size].alloc_count = 0;
  PColorLimit = size;
  return table;
}

// Builds a palette from the first *limit names and writes the clamped count back through the
// pointer. The count must be at least 1, because the last entry is copied. One name that cannot be
// parsed, or one refused cell, discards the whole table and returns null.
PColor *alloc_named_ct(int *limit, int do_allocate)
{
  if (*limit > PICTURE_NAMED_TABLE_MAX)
    *limit = PICTURE_NAMED_TABLE_MAX;
  int n = *limit;
  auto *table = (PColor *)safecalloc(n + 1, (int)sizeof(PColor));
  for (int i = 0; i < n; i++) {
    XColor c;
    int rc = XParseColor(Pdpy, Pcmap, named_colors[i], &c);
    if (!rc) {
      fprintf(stderr, "color_to_rgb: can't parse color %s, rc %d\n", named_colors[i], rc);
      free(table);
      return nullptr;
    }
    c.flags = DoRed | DoGreen | DoBlue;
    table[i].color = c;
  }
  if (do_allocate && !allocate_table_colors(table, n)) {
    free(table);
    return nullptr;
  }
  table[n] = table[n - 1];
  table[n].alloc_count = 0;
  PColorLimit = n;
  return table;
}

// Lists the colours of a regular grid in the same order as alloc_color_cube, so that a position
// here equals the cell index of the mapping table. The caller frees the array.
XColor *build_mapping_colors(int nr, int ng, int nb)
{
  auto *colors = (XColor *)safecalloc(nr * ng * nb, (int)sizeof(XColor));
  int i = 0;
  for (int r = 0; r < nr; r++)
    for (int g = 0; g < ng; g++)
      for (int b = 0; b < nb; b++, i++) {
        colors[i].red = (unsigned short)(r * 65535 / (nr - 1));
        colors[i].green = (unsigned short)(g * 65535 / (ng - 1));
        colors[i].blue = (unsigned short)(b * 65535 / (nb - 1));
      }
  return colors;
}

// For each cell of an nr x ng x nb grid, searches the whole palette for the closest colour and
// stores its index. This makes a later lookup a single array access. Pct and PColorLimit must
// already describe the finished palette.
short *build_mapping_table(int nr, int ng, int nb, int use_named)
{
  if (!use_named)
    return nullptr;
  int size = nr * ng * nb;
  XColor *colors = build_mapping_colors(nr, ng, nb);
  auto *table = (short *)safecalloc(size + 1, (int)sizeof(short));
  for (int i = 0; i < size; i++) {
    long best = -1;
    int best_j = 0;
    for (int j = 0; j < PColorLimit; j++) {
      // Differences are reduced to 8-bit scale before they are squared, which keeps the sums
      // small.
      long dr = ((long)colors[i].red - (long)Pct[j].color.red) >> 8;
      long dg = ((long)colors[i].green - (long)Pct[j].color.green) >> 8;
      long db = ((long)colors[i].blue - (long)Pct[j].color.blue) >> 8;
      long d = dr * dr + dg * dg + db * db;
      // The strict comparison lets the first of several equally close entries win.
      if (best < 0 || d < best) {
        best = d;
        best_j = j;
      }
    }
    table[i] = (short)best_j;
  }
  table[size] = table[size - 1];
  free(colors);
  return table;
}

// Describes the palette to the allocation code through two grids in Pcsi: the d_ fields for
// dithering and the plain ones for direct lookup. A regular cube can be indexed by arithmetic,
// while an irregular palette needs a mapping table for each grid.
void create_mapping_table(int nr, int ng, int nb, int ngrey, int grey_bits,
                          int non_regular_pallet)
{
  // The cube the ordered dither works in.
  if (!non_regular_pallet) {
    Pcsi.d_nr = (short)nr;
    Pcsi.d_ng = (short)ng;
    Pcsi.d_nb = (short)nb;
    Pcsi.grey_bits = (short)grey_bits;
    // Finds the exponent if ngrey is a power of two of at least 4, otherwise leaves 0. Sixteen
    // greys give 4 bits; thirty stop at b = 5, where 32 differs from 30, and give 0.
    int b = 2;
    while ((1 << b) < ngrey)
      b++;
    Pcsi.d_ngrey_bits = (short)(((1 << b) == ngrey) ? b : 0);
  } else {
    Pcsi.grey_bits = 0;
    Pcsi.d_ngrey_bits = 0;
    // The grid grows with the palette: 61 named colours are dithered in 4 x 4 x 4 = 64 cells, a
    // static palette of 256 in 8 x 8 x 8 = 512.
    int d = (PColorLimit <= 9) ? 3 : (PColorLimit <= 64) ? 4 : 8;
    Pcsi.d_nr = Pcsi.d_ng = Pcsi.d_nb = (short)d;
    PDitherMappingTable = build_mapping_table(d, d, d, 1);
  }
  // The cube colours are looked up in.
  if (PColorLimit == 2) {
    // Two colours are treated as a one-bit grey ramp whatever they were built from, so no lookup
    // table is made for them.
    Pcsi.nr = Pcsi.ng = Pcsi.nb = Pcsi.ngrey = 0;
    Pcsi.grey_bits = 1;
  } else if (grey_bits > 0) {
    Pcsi.nr = Pcsi.ng = Pcsi.nb = Pcsi.ngrey = 0;
    Pcsi.grey_bits = (short)grey_bits;
  } else if (non_regular_pallet) {
    // Direct lookup uses a finer grid than dithering, since its error is not spread over
    // neighbouring pixels: 61 colours get 16 x 16 x 16 = 4096 cells.
    int n = (PColorLimit <= 9) ? 8 : 16;
    Pcsi.nr = Pcsi.ng = Pcsi.nb = (short)n;
    Pcsi.ngrey = 0;
    Pcsi.grey_bits = 0;
    PMappingTable = build_mapping_table(n, n, n, 1);
  } else {
    Pcsi.nr = (short)nr;
    Pcsi.ng = (short)ng;
    Pcsi.nb = (short)nb;
    Pcsi.ngrey = (short)ngrey;
    Pcsi.grey_bits = 0;
  }
}

// Common last step once Pct is chosen: call type 0 publishes the table number, and either type
// then builds the lookup data. ctt is a row number for a cube and the colour count for a named
// table.
void finish_ct_init(int call_type, int ctt, int nr, int ng, int nb, int ngrey, int grey_bits,
                    int use_named)
{
  if (call_type == 0) {
    // Rows are published one higher than their index because the reader takes 0 to mean no table.
    int value = use_named ? ctt + CTT_NAMED : ctt + 1;
    if (PStrictColorLimit)
      value += CTT_STRICT;
    if (PUseDynamicColors)
      value += CTT_DYNAMIC;
    if (PAllocTable)
      value += CTT_ALLOCATED;
    char buf[64];
    snprintf(buf, sizeof(buf), "TARQ_COLORTABLE_TYPE=%d", value);
    tlib_putenv("TARQ_COLORTABLE_TYPE", buf);
    // Room for one entry per possible pixel value, which is affordable only on shallow visuals.
    if (Pdepth <= 8)
      Pac = (PColor *)safecalloc(1 << Pdepth, (int)sizeof(PColor));
  }
  if (Pct != nullptr) {
    if (call_type == 0 && !PAllocTable)
      free_table_colors(Pct, PColorLimit);
    create_mapping_table(nr, ng, nb, ngrey, grey_bits, use_named);
  }
}

void finish_ct_row(int call_type, int row)
{
  const cube_row &r = cube_table[row];
  finish_ct_init(call_type, row, r.nr, r.ng, r.nb, r.ngrey, r.grey_bits, 0);
}

PColor *alloc_cube_row(int row, int do_allocate)
{
  const cube_row &r = cube_table[row];
  return alloc_color_cube(r.nr, r.ng, r.nb, r.ngrey, r.grey_bits, do_allocate);
}

// The server fixes these colours, so the palette is read from the colormap instead of chosen. The
// first n pixels become the entries, at most 256, and index and pixel are the same number. Such a
// palette has no regular shape, hence the mapping tables.
void init_static_colors_table(void)
{
  int n = (Pdepth >= 8) ? 256 : (1 << Pdepth);
  PColorLimit = n;
  Pct = (PColor *)safecalloc(n + 1, (int)sizeof(PColor));
  std::vector<XColor> colors((size_t)n);
  for (int i = 0; i < n; i++)
    colors[(size_t)i].pixel = (unsigned long)i;
  XQueryColors(Pdpy, Pcmap, colors.data(), n);
  for (int i = 0; i < n; i++) {
    Pct[i].color = colors[(size_t)i];
    Pct[i].color.flags = DoRed | DoGreen | DoBlue;
    Pct[i].alloc_count = 1;
  }
  Pct[n] = Pct[n - 1];
  create_mapping_table(0, 0, 0, 0, 0, 1);
}

// Writes a linear ramp into a DirectColor colormap so that a pixel composed from the channel masks
// shows the matching colour. Without use_my_color_limit no cell is written. Above depth 16 the
// shifts and precisions must have been set beforehand, as PictureInitColors does.
void alloc_direct_colors(int, int use_my_color_limit)
{
  if (Pdepth <= 16) {
    decompose_mask(Pvisual->red_mask, &Pcsi.red_shift, &Pcsi.red_prec);
    decompose_mask(Pvisual->green_mask, &Pcsi.green_shift, &Pcsi.green_prec);
    decompose_mask(Pvisual->blue_mask, &Pcsi.blue_shift, &Pcsi.blue_prec);
  }
  if (!use_my_color_limit)
    return;
  int rl = 1 << Pcsi.red_prec, gl = 1 << Pcsi.green_prec, bl = 1 << Pcsi.blue_prec;
  auto level_value = [](int v, int levels) {
    return (unsigned short)(levels > 1 ? v * 65535 / (levels - 1) : 0);
  };
  // Keeps the top bits of each 16-bit value and moves them into the channel's field. This recovers
  // the level that level_value started from: level 128 of 256 becomes 32896, and 32896 >> 8 is 128
  // again.
  auto pixel_of = [](unsigned short r, unsigned short g, unsigned short b) {
    return ((unsigned long)(r >> (16 - Pcsi.red_prec)) << Pcsi.red_shift) |
           ((unsigned long)(g >> (16 - Pcsi.green_prec)) << Pcsi.green_shift) |
           ((unsigned long)(b >> (16 - Pcsi.blue_prec)) << Pcsi.blue_shift);
  };
  if (Pdepth > 16) {
    // Deep visuals: the cells of each channel are independent, so one colour
    // per level gives the same colormap as the full ramp at a fraction of the
    // requests.
    int levels = rl > gl ? rl : gl;
    levels = levels > bl ? levels : bl;
    std::vector<XColor> colors((size_t)levels);
    for (int i = 0; i < levels; i++) {
      XColor &c = colors[(size_t)i];
      // A channel with fewer levels than the widest one repeats its last level, so its index never
      // leaves its field.
      c.red = level_value(i < rl ? i : rl - 1, rl);
      c.green = level_value(i < gl ? i : gl - 1, gl);
      c.blue = level_value(i < bl ? i : bl - 1, bl);
      c.pixel = pixel_of(c.red, c.green, c.blue);
      c.flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(Pdpy, Pcmap, colors.data(), levels);
    return;
  }
  // The buffer is reused for each pair of red and green levels, with one request per pair. Masks
  // of 5, 6 and 5 bits give 32 * 64 = 2048 requests of 32 cells.
  std::vector<XColor> colors((size_t)bl);
  for (int r = 0; r < rl; r++)
    for (int g = 0; g < gl; g++) {
      for (int b = 0; b < bl; b++) {
        XColor &c = colors[(size_t)b];
        c.red = level_value(r, rl);
        c.green = level_value(g, gl);
        c.blue = level_value(b, bl);
        c.pixel = pixel_of(c.red, c.green, c.blue);
        c.flags = DoRed | DoGreen | DoBlue;
      }
      XStoreColors(Pdpy, Pcmap, colors.data(), bl);
    }
}

// Applies the four flag characters of TARQ_COLORLIMIT: strict, named table,
// dynamic, allocate; a missing character counts as off.
void apply_colorlimit_flags(const char *flags, int *use_named)
{
  // All four settings are overwritten, including the dynamic default and a named table implied by
  // the limit. "61:1" therefore means strict, but not named, not dynamic and not allocated.
  int v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && flags[i] != 0; i++)
    v[i] = (flags[i] == '1');
  PStrictColorLimit = v[0];
  *use_named = v[1];
  PUseDynamicColors = v[2];
  PAllocTable = v[3];
}

// The first ':' that is not inside quotes, or null.
const char *find_flag_separator(const char *s)
{
  // Remembers which quote character is open, so other quote characters inside it count as plain
  // text. A quote that is never closed hides the colons after it.
  char quote = 0;
  for (; *s; s++) {
    if (quote) {
      if (*s == quote)
        quote = 0;
    } else if (*s == '"' || *s == '\'' || *s == '`') {
      quote = *s;
    } else if (*s == ':') {
      return s;
    }
  }
  return nullptr;
}

// Fills the slots for the writable visual classes. It reads PUseDynamicColors, so it must run
// after the table has been chosen.
void set_slots_dynamic(bool with_table)
{
  bool dc = (Pvisual->c_class == DirectColor);
  if (with_table) {
    Pcsi.alloc_color = alloc_color_in_table;
    Pcsi.alloc_color_no_limit = dc ? alloc_color_proportion : alloc_color_dynamic_no_limit;
    Pcsi.alloc_color_dither = alloc_color_in_table_dither;
    // A fixed table keeps its cells, so no release function is offered for it.
    Pcsi.free_colors = PUseDynamicColors ? free_colors_in_table : nullptr;
    Pcsi.free_colors_no_limit = dc ? nullptr : free_colors_x;
  } else {
    Pcsi.alloc_color = alloc_color_dynamic_no_limit;
    Pcsi.alloc_color_no_limit = dc ? alloc_color_proportion : alloc_color_dynamic_no_limit;
    Pcsi.alloc_color_dither = nullptr;
    Pcsi.free_colors = free_colors_x;
    Pcsi.free_colors_no_limit = dc ? nullptr : free_colors_x;
  }
}

} // namespace

int PictureCubeRowSize(int row)
{
  if (row < 0 || row >= PICTURE_CUBE_ROWS)
    return 0;
  const cube_row &r = cube_table[row];
  return cube_size(r.nr, r.ng, r.nb, r.ngrey, r.grey_bits);
}

// Probes with 1, 2, 3 and more private cells, releasing each batch before trying the next, and
// returns the last size that worked. With three free cells the fourth probe fails and the result
// is 3.
int get_nbr_of_free_colors(int max_check)
{
  if (max_check < 1)
    return 0;
  long cmap_size = (Pvisual->c_class == DirectColor) ? visual_colors() : Pvisual->map_entries;
  // The bound never exceeds 256, the size of the pixels array that the probes write into.
  long bound = (cmap_size > 256) ? 256 : (max_check < cmap_size ? max_check : cmap_size);
  unsigned long pixels[256];
  int found = 0;
  for (int k = 1; k <= bound; k++) {
    if (!XAllocColorCells(Pdpy, Pcmap, False, nullptr, 0, pixels, (unsigned int)k))
      break;
    XFreeColors(Pdpy, Pcmap, pixels, k, 0);
    found = k;
  }
  return found;
}

// Sources are tried in order of authority, and the first that yields a table returns at once. A
// caller with use_my_color_limit skips the published number and decides for itself.
int PictureAllocColorTable(PictureColorLimitOption *opt, int call_type, int use_my_color_limit)
{
  bool grey = (Pvisual->c_class == GrayScale);
  int found_bit = grey ? CT_FOUND_GREY : CT_FOUND_COLOR;
  int chosen_bit = grey ? CT_CHOSEN_GREY : CT_CHOSEN_COLOR;
  bool private_cmap = !Pdefault;
  int use_named = 0;
  long explicit_limit = 0;

  PStrictColorLimit = 0;
  PUseDynamicColors = 1;
  PAllocTable = 0;

  // The window manager's table, as a module finds it in its environment.
  const char *ctt_env = use_my_color_limit ? nullptr : getenv("TARQ_COLORTABLE_TYPE");
  if (ctt_env != nullptr) {
    long ctt = atol(ctt_env);
    PAllocTable = 0;
    PUseDynamicColors = 0;
    PStrictColorLimit = 0;
    // Flags are taken off from the largest down, since each test compares the whole remainder:
    // 1100007 is allocated, then dynamic, and leaves 7, which is row 6.
    if (ctt >= CTT_ALLOCATED) {
      ctt -= CTT_ALLOCATED;
      PAllocTable = 1;
    }
    if (ctt >= CTT_DYNAMIC) {
      ctt -= CTT_DYNAMIC;
      PUseDynamicColors = 1;
    }
    if (ctt >= CTT_STRICT) {
      ctt -= CTT_STRICT;
      PStrictColorLimit = 1;
    }
    // Also reached when atol finds no number in the text.
    if (ctt == 0) {
      PColorLimit = 0;
      return 0;
    }
    if (ctt >= CTT_NAMED) {
      int n = (int)(ctt - CTT_NAMED > PICTURE_NAMED_TABLE_MAX ? PICTURE_NAMED_TABLE_MAX
                                                              : ctt - CTT_NAMED);
      // The table is built without allocating cells, even if the allocated flag is set; the
      // process that published the number is the one that may hold them.
      if (n > 0 && (Pct = alloc_named_ct(&n, 0)) != nullptr) {
        finish_ct_init(call_type, n, 0, 0, 0, 0, 0, 1);
        return PColorLimit;
      }
    } else if (ctt >= 1 && ctt <= PICTURE_CUBE_ROWS) {
      if ((Pct = alloc_cube_row((int)ctt - 1, 0)) != nullptr) {
        finish_ct_row(call_type, (int)ctt - 1);
        return PColorLimit;
      }
    }
    // Nothing usable in the variable: choose as if it were not there.
    PStrictColorLimit = 0;
    PUseDynamicColors = 1;
    PAllocTable = 0;
  }

  long ncolors = visual_colors();
  const char *cl_env = getenv("TARQ_COLORLIMIT");
  // Once this variable is set the options in opt are ignored altogether, even if its text holds no
  // usable limit.
  if (cl_env != nullptr) {
    const char *sep = find_flag_separator(cl_env);
    std::string head = sep ? std::string(cl_env, (size_t)(sep - cl_env)) : std::string(cl_env);
    int v = atoi(head.c_str());
    if (v >= 0)
      explicit_limit = v;
    if (v == 9 || v == 61)
      use_named = 1;
    // A colon with nothing after it changes no setting, unlike a flag string, which replaces all
    // four.
    if (sep != nullptr && sep[1] != 0)
      apply_colorlimit_flags(sep + 1, &use_named);
  } else if (opt != nullptr) {
    // For the options below, a positive value switches on, 0 switches off and a negative one keeps
    // the current setting. An explicit 0 for the named table therefore cancels what limit 9 or 61
    // implied.
    if (opt->color_limit > 0) {
      explicit_limit = opt->color_limit;
      if (opt->color_limit == 9 || opt->color_limit == 61)
        use_named = 1;
    }
    if (opt->strict > 0)
      PStrictColorLimit = 1;
    else if (opt->strict == 0)
      PStrictColorLimit = 0;
    if (opt->use_named_table > 0)
      use_named = 1;
    else if (opt->use_named_table == 0)
      use_named = 0;
    if (opt->not_dynamic > 0)
      PUseDynamicColors = 0;
    else if (opt->not_dynamic == 0)
      PUseDynamicColors = 1;
    if (opt->allocate > 0)
      PAllocTable = 1;
    else if (opt->allocate == 0)
      PAllocTable = 0;
  }
  bool default_limit = (explicit_limit <= 0);

  // A table that another client already put into the default colormap is
  // shared at no cost in cells.
  if (Pdepth <= 8 && !private_cmap && default_limit && is_dynamic_class(Pvisual->c_class)) {
    int free_cells = get_nbr_of_free_colors((int)ncolors);
    for (int row = 0; row < PICTURE_CUBE_ROWS; row++) {
      int size = PictureCubeRowSize(row);
      if (size > ncolors || !(row_mask(row) & found_bit))
        continue;
      // Fewer than size cells are in use here, so the whole table cannot be present. With 256
      // cells, 50 free and a row of 216, 50 exceeds 40 and the row is skipped.
      if (free_cells > ncolors - size)
        continue;
      PColor *table = alloc_cube_row(row, 1);
      if (table == nullptr)
        continue;
      // XAllocColor shares a matching read-only cell if there is one. A drop in free cells shows
      // that new ones were taken, so the table was not there before and is given back.
      if (get_nbr_of_free_colors((int)ncolors) < free_cells) {
        free_table_colors(table, size);
        free(table);
        continue;
      }
      Pct = table;
      PUseDynamicColors = 0;
      // Must be set before finish_ct_row, which would otherwise release the cells just taken.
      PAllocTable = 1;
      Pcsi.pre_allocated_pallet = 1;
      finish_ct_row(call_type, row);
      return PColorLimit;
    }
  }

  long limit = default_limit ? ncolors : (explicit_limit < ncolors ? explicit_limit : ncolors);
  // Without an explicit limit, part of a shared colormap is left to other clients. A PseudoColor
  // visual of depth 8 gets 68, and the first colour row that fits is row 16: 4 * 4 * 4 + 6 - 2 =
  // 68.
  if (default_limit && !private_cmap) {
    if (limit > 256)
      limit = (Pdepth >= 16) ? 8192 : (Pdepth == 15) ? 4096 : 512;
    else if (limit == 256)
      limit = grey ? 64 : (Pvisual->c_class == DirectColor) ? 32 : 68;
    else if (limit == 128 || limit == 64)
      limit = grey ? 32 : 31;
    else if (limit >= 16)
      limit = grey ? 8 : 10;
    else if (limit >= 8)
      limit = 4;
    else
      limit = 2;
  }
  if (limit < 2)
    limit = 2;

  // Overrides whatever the environment or the options asked for.
  if (Pvisual->c_class == DirectColor) {
    PUseDynamicColors = 0;
    PAllocTable = 1;
    PStrictColorLimit = 1;
  }

  if (use_named) {
    // Each failure drops the last name and tries again, down to two colours. If even those fail,
    // the cube rows below get their turn.
    for (int n = (int)(limit > PICTURE_NAMED_TABLE_MAX ? PICTURE_NAMED_TABLE_MAX : limit); n >= 2;
         n--) {
      int size = n;
      if ((Pct = alloc_named_ct(&size, PAllocTable)) != nullptr) {
        finish_ct_init(call_type, size, 0, 0, 0, 0, 0, 1);
        return PColorLimit;
      }
    }
  }

  // The first row that fits the limit and can be allocated wins, so the order of the table is also
  // the order of preference.
  for (int row = 0; row < PICTURE_CUBE_ROWS; row++) {
    if (!(row_mask(row) & chosen_bit) || PictureCubeRowSize(row) > limit)
      continue;
    if ((Pct = alloc_cube_row(row, PAllocTable)) != nullptr) {
      finish_ct_row(call_type, row);
      return PColorLimit;
    }
  }

  // Black and white always fit.
  Pct = alloc_color_cube(0, 0, 0, 0, 1, 0);
  finish_ct_row(call_type, PICTURE_CUBE_ROWS - 1);
  PColorLimit = 2;
  return PColorLimit;
}

// Decides by visual class how colours become pixels, and returns PColorLimit. A table is built
// only for static visuals and for writable ones that do not take the direct ramp, and only if
// init_color_limit is set.
int PictureInitColors(int call_type, int init_color_limit, PictureColorLimitOption *opt,
                      int use_my_color_limit, int init_dither)
{
  int c_class = Pvisual->c_class;

  // Has to come first: the table builders store their grid shapes in Pcsi, and slots not assigned
  // below must read as null.
  memset(&Pcsi, 0, sizeof(Pcsi));
  switch (c_class) {
  case StaticGray:
  case StaticColor:
    if (init_color_limit) {
      Pcsi.alloc_color = alloc_color_in_table;
      Pcsi.alloc_color_no_limit = alloc_color_x;
      Pcsi.alloc_color_dither = alloc_color_in_table_dither;
      init_static_colors_table();
    } else {
      Pcsi.alloc_color = alloc_color_x;
      Pcsi.alloc_color_no_limit = alloc_color_x;
    }
    break;
  case TrueColor:
    decompose_mask(Pvisual->red_mask, &Pcsi.red_shift, &Pcsi.red_prec);
    decompose_mask(Pvisual->green_mask, &Pcsi.green_shift, &Pcsi.green_prec);
    decompose_mask(Pvisual->blue_mask, &Pcsi.blue_shift, &Pcsi.blue_prec);
    Pcsi.alloc_color = alloc_color_proportion;
    Pcsi.alloc_color_no_limit = alloc_color_proportion;
    // The dither slot stays null unless the dither setup reports success.
    if (init_dither && (Pdepth == 15 || Pdepth == 16) && my_dither_depth_15_16_init())
      Pcsi.alloc_color_dither = alloc_color_proportion_dither;
    PColorLimit = 0;
    break;
  default:
    if (c_class == DirectColor) {
      decompose_mask(Pvisual->red_mask, &Pcsi.red_shift, &Pcsi.red_prec);
      decompose_mask(Pvisual->green_mask, &Pcsi.green_shift, &Pcsi.green_prec);
      decompose_mask(Pvisual->blue_mask, &Pcsi.blue_shift, &Pcsi.blue_prec);
    }
    if (c_class == DirectColor && !Pdefault) {
      // A visual of the window manager's own: pixels follow from the masks
      // over a ramp that the window manager writes into its colormap.
      Pcsi.alloc_color = alloc_color_proportion;
      Pcsi.alloc_color_no_limit = alloc_color_proportion;
      break;
    }
    if (init_color_limit)
      PictureAllocColorTable(opt, call_type, use_my_color_limit);
    // The table may have been declined with a limit of 0, in which case the slots for direct
    // server allocation are used.
    set_slots_dynamic(init_color_limit && PColorLimit > 0);
    break;
  }

  bool even_class = (c_class == StaticGray || c_class == StaticColor || c_class == TrueColor);
  bool own_direct = (c_class == DirectColor && !Pdefault);
  if (even_class)
    PUseDynamicColors = 0;
  if (own_direct) {
    PColorLimit = 0;
    PUseDynamicColors = 0;
    alloc_direct_colors(0, use_my_color_limit);
  }
  // These classes publish no table number of their own, so one inherited from the environment is
  // replaced and not left standing.
  if ((even_class || own_direct) && call_type == 0 && getenv("TARQ_COLORTABLE_TYPE") != nullptr)
    tlib_putenv("TARQ_COLORTABLE_TYPE", "TARQ_COLORTABLE_TYPE=");
  return PColorLimit;
}
