// Drawing primitives: the suite's GC constructor, relief bevels in four rotations, stretched, tiled and rotated pixmaps, triangles.
#pragma once

#include <X11/Xlib.h>

#include <utility>
#include <vector>

// XCreateGC with graphics exposures off unless valuemask asks for them; values may be
// null and is left as the caller gave it.
GC tarqlib_XCreateGC(Display *display, Drawable drawable, unsigned long valuemask, XGCValues *values);

// A bevel of line_width lines around the pixels (x, y) to (x + w, y + h): ReliefGC lights
// top and left, ShadowGC bottom and right. A negative line_width draws it sunken; the
// rotation (a rotation_t) turns the light by quarter turns. use_alternate_shading moves
// the lines by one pixel so that the corners change colour.
void do_relieve_rectangle(Display *dpy, Drawable d, int x, int y, int w, int h, GC ReliefGC, GC ShadowGC,
                          int line_width, Bool use_alternate_shading);
void do_relieve_rectangle_with_rotation(Display *dpy, Drawable d, int x, int y, int w, int h, GC ReliefGC,
                                        GC ShadowGC, int line_width, Bool use_alternate_shading, int rotation);

// Lines gathered by GC and drawn with one request per GC, in the order the GCs first came: for bevels whose
// lines of different GCs never share a pixel (the nested bevels of a border), so that drawing them GC by GC
// gives the pixels that drawing them one by one gives, with a few requests instead of two per bevel.
struct segment_batch
{
  std::vector<std::pair<GC, std::vector<XSegment>>> by_gc;
};
// Adds the lines do_relieve_rectangle_with_rotation draws with the same arguments.
void add_relief_rectangle(segment_batch *batch, int x, int y, int w, int h, GC ReliefGC, GC ShadowGC,
                          int line_width, Bool use_alternate_shading, int rotation);
void draw_segment_batch(Display *dpy, Drawable d, const segment_batch &batch);

// New pixmaps made from src by whole columns and rows (nearest neighbour): stretched to
// dest_width x src_height, src_width x dest_height, or dest_width x dest_height. A null
// gc makes a temporary one. None on a bad size or failure; the caller frees the result.
Pixmap CreateStretchXPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int src_depth,
                            int dest_width, GC gc);
Pixmap CreateStretchYPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int src_depth,
                            int dest_height, GC gc);
Pixmap CreateStretchPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int src_depth,
                           int dest_width, int dest_height, GC gc);
// A new pixmap filled with src tiled from the origin, through the caller's gc (left with
// fill style FillSolid and src as its tile).
Pixmap CreateTiledPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int dest_width, int dest_height,
                         int depth, GC gc);
// A new pixmap holding src turned by rotation (a rotation_t, a quarter turn clockwise per
// step); None for rotations other than 0 to 3.
Pixmap CreateRotatedPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int depth, GC gc,
                           int rotation);

// A small triangle centred in the box shrunk by bw, pointing 'u', 'd', 'l' or 'r' (any
// case): filled with FillGC when do_fill, and with its edges and corners in ReliefGC and
// ShadowGC when draw_relief (colours swapped when is_pressed).
void DrawTrianglePattern(Display *dpy, Drawable d, GC ReliefGC, GC ShadowGC, GC FillGC, int x, int y, int width,
                         int height, int bw, char orientation, Bool draw_relief, Bool do_fill, Bool is_pressed);
