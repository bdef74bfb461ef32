// Gradients: parsing of gradient texts, colour ramps, natural sizes and drawing of every gradient type.
#pragma once

#include <X11/Xlib.h>

#include "PictureBase.h"

// Gradient texts hold 2..10000 colours in 1..1000 segments.
#define MAX_GRADIENT_COLORS 10000
#define MAX_GRADIENT_SEGMENTS 1000

// 1 for a gradient letter B, C, D, H, R, S, V or Y in either case; else a message and 0.
int IsGradientTypeSupported(char type);
// Parses "ncolors from to" or "ncolors nsegs c0 p0 c1 p1 ... cn": returns ncolors (0 on error)
// and new arrays of nsegs + 1 colour names and nsegs percentages.
int ParseGradient(char *gradient, char **rest, char ***colors_return, int **perc_return,
                  int *nsegs_return);
// A ramp of npixels colours from s_from to s_to; allocated unless dither is set.
XColor *AllocLinearGradient(char *s_from, char *s_to, int npixels, int skip_first_color,
                            int dither);
// A ramp of npixels colours through nsegs + 1 colours with segment shares clen.
XColor *AllocNonlinearGradient(char **s_colors, int *clen, int nsegs, int npixels, int dither);
// The ramp of a parsed gradient; frees the parsed arrays.
XColor *AllocAllGradientColors(char **color_names, int *perc, int nsegs, int ncolors, int dither);
// The natural size of a gradient of upper-case type; 1, or a message and 0.
int CalculateGradientDimensions(Display *dpy, Drawable d, int ncolors, char type, int dither,
                                int *width_ret, int *height_ret);
// Draws the gradient into a new g_width x g_height pixmap (in_drawable None) or into the
// d_width x d_height rectangle at (d_x, d_y) of in_drawable; returns the target or None.
Drawable CreateGradientPixmap(Display *dpy, Drawable d, GC gc, int type, int g_width, int g_height,
                              int ncolors, XColor *xcs, int dither, Pixel **d_pixels,
                              int *d_npixels, Drawable in_drawable, int d_x, int d_y, int d_width,
                              int d_height, XRectangle *rclip);
// Draws the w x h rectangle at (x, y) of a g_width x g_height undithered gradient at the same place of
// in_drawable, so that a gradient far larger than what can be seen is computed only where it shows.
void DrawGradientPart(Display *dpy, GC gc, int type, int g_width, int g_height, int ncolors, XColor *xcs,
                      Drawable in_drawable, int x, int y, int w, int h);
// A new gradient pixmap of its natural size from a type letter and a gradient text.
Pixmap CreateGradientPixmapFromString(Display *dpy, Drawable d, GC gc, int type, char *action,
                                      int *width_return, int *height_return,
                                      Pixel **pixels_return, int *nalloc_pixels, int dither);

// The ramp index of pixel (i, j) of a width x height gradient of the given type and colour
// count; always within 0..ncolors - 1 (a type without a rule gives 0).
int GradientColorIndex(int type, int i, int j, int width, int height, int ncolors);
