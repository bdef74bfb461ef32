// Colorset backgrounds: background pixmaps, shapes and painted rectangles of windows from their colorset.
#pragma once

#include <X11/Xlib.h>

#include "Colorset.h"

// Set by BadGCErrorHandler when a BadGC error arrives while a root-transparent background is drawn.
extern int is_bad_gc;

// The size to which a src_w x src_h image is scaled, keeping its aspect, to cover dest_w x dest_h:
// returns 0 when the height overflows, 1 when the width overflows.
int get_aspect_dimensions(int *ret_w, int *ret_h, int dest_w, int dest_h, int src_w, int src_h);
// The size of the background pixmap the colorset gives a width x height window.
void GetWindowBackgroundPixmapSize(colorset_t *cs_t, int width, int height, int *w, int *h);
// The background (or, with is_shape_mask, the shape mask) of a width x height window lying at
// (x, y) of a larger imagined area. A new pixmap for the caller, ParentRelative, or None; the
// caller frees a pixmap with PGraphicsFreePixmap, which gives back the colours it holds.
Pixmap CreateOffsetBackgroundPixmap(Display *dpy, Window win, int x, int y, int width, int height,
                                    colorset_t *colorset, unsigned int depth, GC gc,
                                    Bool is_shape_mask);
Pixmap CreateBackgroundPixmap(Display *dpy, Window win, int width, int height,
                              colorset_t *colorset, unsigned int depth, GC gc, Bool is_shape_mask);
// A width x height copy of p scrolled by the offsets; p itself for no offset or when none can
// be made.
Pixmap ScrollPixmap(Display *dpy, Pixmap p, GC gc, int x_off, int y_off, int width, int height,
                    unsigned int depth);
// Gives a window its colorset background and shape (a size of 0 is the window's own).
void SetWindowBackgroundWithOffset(Display *dpy, Window win, int x_off, int y_off, int width,
                                   int height, colorset_t *colorset, unsigned int depth, GC gc,
                                   Bool clear_area);
void SetWindowBackground(Display *dpy, Window win, int width, int height, colorset_t *colorset,
                         unsigned int depth, GC gc, Bool clear_area);
// Refreshes a window whose background shows what lies behind it; 1 when it is of that kind.
Bool UpdateBackgroundTransparency(Display *dpy, Window win, int width, int height,
                                  colorset_t *colorset, unsigned int depth, GC gc,
                                  Bool clear_area);
// Paints the colorset background into a rectangle of win, limited to clip when given.
void SetClippedRectangleBackground(Display *dpy, Window win, int x, int y, int width, int height,
                                   XRectangle *clip, colorset_t *colorset, unsigned int depth,
                                   GC gc);
void SetRectangleBackground(Display *dpy, Window win, int x, int y, int width, int height,
                            colorset_t *colorset, unsigned int depth, GC gc);
// Temporary X error handler: BadGC sets is_bad_gc; other errors go to the handler it replaced.
int BadGCErrorHandler(Display *dpy, XErrorEvent *error);
