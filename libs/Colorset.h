// Colorsets: the public colorset record, the process's growable array of them, and the one text line by which they travel.
#pragma once

#include <stddef.h>
#include <X11/Xlib.h>

// An X pixel value (the same type as the X toolkit's).
typedef unsigned long Pixel;

// One colorset. The window manager's own records begin with exactly these members,
// in this order and these widths, and add private members after them.
typedef struct
{
  Pixel fg;
  Pixel bg;
  Pixel hilite;
  Pixel shadow;
  Pixel fgsh;
  Pixel tint;
  Pixel icon_tint;
  Pixmap pixmap;     // None: plain bg; ParentRelative: transparent; else owned by the window manager
  Pixmap shape_mask; // depth-1 mask owned by the window manager, or None
  unsigned int width : 12;
  unsigned int height : 12;
  unsigned int pixmap_type : 3;
  unsigned int shape_width : 12;
  unsigned int shape_height : 12;
  unsigned int shape_type : 2;
  unsigned int do_dither_icon : 1;
  unsigned int fg_alpha_percent : 7;
  unsigned int tint_percent : 7;
  unsigned int icon_alpha_percent : 7;
  unsigned int icon_tint_percent : 7;
#ifdef TARQ_COLORSET_PRIVATE
  // The window manager's records carry its own members after the public ones.
#include "colorset_private.h"
#endif
} colorset_t;

// Values of pixmap_type: how the pixmap covers a window.
#define PIXMAP_TILED 0          // repeated from the window's origin
#define PIXMAP_STRETCH_X 1      // stretched to the width, tiled vertically
#define PIXMAP_STRETCH_Y 2      // stretched to the height, tiled horizontally
#define PIXMAP_STRETCH 3        // stretched to the window size
#define PIXMAP_STRETCH_ASPECT 4 // scaled keeping its aspect until it covers, centred
#define PIXMAP_ROOT_TINTED 5    // the root background behind the window, tinted; root size recorded
#define PIXMAP_ROOT_PLAIN 6     // the root background behind the window, no tint, no size check

// Values of shape_type: how the shape mask covers a window.
#define SHAPE_TILED 0
#define SHAPE_STRETCH 1
#define SHAPE_STRETCH_ASPECT 2

// Colorset numbers run from 0 to MAX_COLORSETS - 1. They come from configuration
// text and colour names, so larger numbers are reported and ignored rather than
// allowed to size the array.
#define MAX_COLORSETS 10000

// The process's colorsets, indexed by number; nColorsets is the highest number made + 1.
extern colorset_t *Colorset;
extern int nColorsets;

// Makes colorset n exist. New records are zeroed when the array was empty, else
// copies of colorset 0. A number of MAX_COLORSETS or more is reported and ignored;
// numbers below nColorsets (negative ones included) change nothing.
void AllocColorset(int n);

// The colorset number n as a reader of configuration text or a packet keeps it: colorset n
// is made through colorset_alloc_func and n comes back; a negative number, or one the array
// refuses (MAX_COLORSETS or more, reported there), gives -1, no colorset. Every number that
// will index Colorset goes through here.
int UseColorset(int n);

// The line "Colorset <n> <20 values>" for colorset n, in a static buffer that the
// next call overwrites.
char *DumpColorset(int n, colorset_t *cs);

// Parses the text after the word "Colorset" into Colorset[n], growing the array;
// returns n, or -1 when the line is rejected (the array is then untouched).
int LoadColorset(char *line);

// How this program grows its Colorset array and how big one record of it is. Modules
// and tools keep the defaults (AllocColorset, sizeof(colorset_t)); the window manager,
// whose records carry private members, sets its own growth function and record size
// at start-up, before any colour name is looked up.
extern void (*colorset_alloc_func)(int n);
extern size_t colorset_record_size;

// Colorset n of the program's array by its record size; NULL when n does not exist.
colorset_t *colorset_get(int n);
