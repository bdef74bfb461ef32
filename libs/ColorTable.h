// Colour limit and colour tables: the strategy per visual class, the shared palette and its lookup tables, and the TARQ_COLORTABLE_TYPE hand-over to modules.
#pragma once

#include <X11/Xlib.h>

#include "PictureBase.h"

// One entry of the colour table.
typedef struct {
  XColor color;
  // Holders of the entry's pixel; 0 = not allocated. The largest value is sticky.
  unsigned long alloc_count;
} PColor;

// The allocation strategy chosen for the visual, and the shapes of the table.
typedef struct {
  short nr, ng, nb;
  short ngrey;
  short grey_bits;
  short d_nr, d_ng, d_nb;
  short d_ngrey_bits;
  int pre_allocated_pallet;
  int red_shift, green_shift, blue_shift;
  int red_prec, green_prec, blue_prec;
  unsigned short *red_dither;
  unsigned short *green_dither;
  unsigned short *blue_dither;
  int (*alloc_color)(Display *dpy, Colormap cmap, XColor *c);
  int (*alloc_color_no_limit)(Display *dpy, Colormap cmap, XColor *c);
  int (*alloc_color_dither)(Display *dpy, Colormap cmap, XColor *c, int x, int y);
  void (*free_colors)(Display *dpy, Colormap cmap, Pixel *pixels, int n, unsigned long planes);
  void (*free_colors_no_limit)(Display *dpy, Colormap cmap, Pixel *pixels, int n,
                               unsigned long planes);
} PColorsInfo;

// Library-private state of the colour table (read by the allocation code).
extern PColor *Pct;
extern int PColorLimit;
extern int PStrictColorLimit;
extern int PAllocTable;
extern PColor *Pac;
extern short *PMappingTable;
extern short *PDitherMappingTable;
extern PColorsInfo Pcsi;

// Chooses the strategy for the current visual and returns the colour limit
// (0 = no table). call_type 0 in the window manager, 1 in a module or tool.
int PictureInitColors(int call_type, int init_color_limit, PictureColorLimitOption *opt,
                      int use_my_color_limit, int init_dither);
// Chooses and builds the colour table; returns PColorLimit.
int PictureAllocColorTable(PictureColorLimitOption *opt, int call_type, int use_my_color_limit);

// Size of the row of the cube table (red x green x blue + greys).
int PictureCubeRowSize(int row);
#define PICTURE_CUBE_ROWS 31
#define PICTURE_NAMED_TABLE_MAX 61

// Free cells of the colormap: the largest k of up to max_check private cells
// that can be allocated at once.
int get_nbr_of_free_colors(int max_check);
