// Colour allocation under the colour limit, image colour allocators, ordered dithering and the colour report.
#pragma once

#include <X11/Xlib.h>

#include "ColorTable.h"

// Allocation state of one image conversion or gradient: counts the uses of
// each pixel so that the image ends up with exactly one colormap reference per
// distinct pixel.
typedef struct {
  Colormap cmap;
  int dither;
  int no_limit;
  int is_8;
  unsigned long *pixels_table;
  int pixels_table_size;
} PictureImageColorAllocator;

// A colormap cell and its distance to a wanted colour.
typedef struct {
  int cols_index;
  long closeness;
} CloseColor;

int PictureAllocColor(Display *dpy, Colormap cmap, XColor *c, int no_limit);
int PictureAllocColorAllProp(Display *dpy, Colormap cmap, XColor *c, int x, int y,
                             int no_limit, int is_8, int do_dither);
PictureImageColorAllocator *PictureOpenImageColorAllocator(Display *dpy, Colormap cmap, int x,
                                                           int y, int no_limit,
                                                           int do_not_save_pixels, int dither,
                                                           int is_8);
int PictureAllocColorImage(Display *dpy, PictureImageColorAllocator *pica, XColor *c, int x,
                           int y);
void PictureCloseImageColorAllocator(Display *dpy, PictureImageColorAllocator *pica,
                                     int *nalloc_pixels, Pixel **alloc_pixels, int *no_limit);
void PictureFreeColors(Display *dpy, Colormap cmap, Pixel *pixels, int n, unsigned long planes,
                       int no_limit);
Pixel PictureGetNextColor(Pixel p, int n);
void PictureReduceColorName(char **my_color);
int PictureDitherByDefault(void);
int PictureUseBWOnly(void);
void PicturePrintColorInfo(int verbose);

// The strategy functions that fill the slots of Pcsi.
int alloc_color_x(Display *dpy, Colormap cmap, XColor *c);
int alloc_color_proportion(Display *dpy, Colormap cmap, XColor *c);
int alloc_color_proportion_dither(Display *dpy, Colormap cmap, XColor *c, int x, int y);
int alloc_color_in_table(Display *dpy, Colormap cmap, XColor *c);
int alloc_color_in_table_dither(Display *dpy, Colormap cmap, XColor *c, int x, int y);
int alloc_color_dynamic_no_limit(Display *dpy, Colormap cmap, XColor *c);
void free_colors_x(Display *dpy, Colormap cmap, Pixel *pixels, int n, unsigned long planes);
void free_colors_in_table(Display *dpy, Colormap cmap, Pixel *pixels, int n,
                          unsigned long planes);

// Steps behind the slots.
int alloc_color_in_pct(XColor *c, int index);
int get_color_index(int r, int g, int b, int is_8);
int my_dither(int x, int y, XColor *c);
int alloc_color_in_cmap(XColor *c, int force);
// Builds the 15/16-bit dither tables of Pcsi; 0 for other visuals.
int my_dither_depth_15_16_init(void);
// Sum of channel differences plus twice the difference of the spreads.
long color_closeness(long r1, long g1, long b1, long r2, long g2, long b2);

// The 128x128 ordered-dither matrix of the colour tables, indexed [y mod 128][x mod 128].
extern const signed char PDitherMatrix[128][128];
// The 4x4 matrix of 15/16-bit dithering, indexed [x mod 4][y mod 4].
extern const unsigned char PDitherMatrix4[4][4];
