// Picture rendering: copying and tiling pictures with mask, alpha, added opacity and tint, by Render or in software.
#pragma once

#include <X11/Xlib.h>

#include "Picture.h"

// Set when an X error arrived while pixels were read back from a window.
extern int PGrabImageError;
int PGrabImageErrorHandler(Display *dpy, XErrorEvent *error);

// The general drawing entry: the source rectangle of pixmap (or ParentRelative) with its mask and
// alpha, copied or tiled (do_repeat) onto the destination rectangle of d. A destination size of
// 0 x 0 is the source size.
void PGraphicsRenderPixmaps(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha,
                            int depth, TarqRenderAttributes *fra, Drawable d, GC gc, GC mono_gc,
                            GC alpha_gc, int src_x, int src_y, int src_w, int src_h, int dest_x,
                            int dest_y, int dest_w, int dest_h, int do_repeat);
void PGraphicsRenderPicture(Display *dpy, Window win, TarqPicture *p, TarqRenderAttributes *fra,
                            Drawable d, GC gc, GC mono_gc, GC alpha_gc, int src_x, int src_y,
                            int src_w, int src_h, int dest_x, int dest_y, int dest_w, int dest_h,
                            int do_repeat);
void PGraphicsCopyPixmaps(Display *dpy, Pixmap pixmap, Pixmap mask, Pixmap alpha, int depth,
                          Drawable d, GC gc, int src_x, int src_y, int src_w, int src_h,
                          int dest_x, int dest_y);
void PGraphicsCopyTarqPicture(Display *dpy, TarqPicture *p, Drawable d, GC gc, int src_x,
                              int src_y, int src_w, int src_h, int dest_x, int dest_y);
// Tiles the source over the destination rectangle (src_w and src_h are not used).
void PGraphicsTileRectangle(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha,
                            int depth, Drawable d, GC gc, GC mono_gc, int src_x, int src_y,
                            int src_w, int src_h, int dest_x, int dest_y, int dest_w, int dest_h);
// New uncached pictures (count 1) scaled or tiled to dest_width x dest_height; null on failure.
TarqPicture *PGraphicsCreateStretchPicture(Display *dpy, Window win, TarqPicture *src,
                                           int dest_width, int dest_height, GC gc, GC mono_gc,
                                           GC alpha_gc);
TarqPicture *PGraphicsCreateTiledPicture(Display *dpy, Window win, TarqPicture *src,
                                         int dest_width, int dest_height, GC gc, GC mono_gc,
                                         GC alpha_gc);
// A new pixmap holding a tinted copy of what lies behind the rectangle of win, or None.
Pixmap PGraphicsCreateTransparency(Display *dpy, Window win, TarqRenderAttributes *fra, GC gc,
                                   int x, int y, int width, int height, int parent_relative);
// Tints a rectangle of a window in place.
void PGraphicsTintRectangle(Display *dpy, Window win, Pixel tint, int tint_percent, Drawable dest,
                            Bool dest_is_a_window, GC gc, GC mono_gc, GC alpha_gc, int dest_x,
                            int dest_y, int dest_w, int dest_h);
// A dithered copy of a pixmap of the library depth, tiled to out_width x out_height.
Pixmap PGraphicsCreateDitherPixmap(Display *dpy, Window win, Drawable src, Pixmap mask, int depth,
                                   GC gc, int in_width, int in_height, int out_width,
                                   int out_height);
// A new depth x src_w x src_h pixmap holding the bitmap's rectangle in gc's foreground (set bits)
// and background (clear bits).
Pixmap PictureBitmapToPixmap(Display *dpy, Window win, Pixmap src, int depth, GC gc, int src_x,
                             int src_y, int src_w, int src_h);
// Sets the window's backing-store attribute; returns the previous value, or -1 when unchanged.
int TSetBackingStore(Display *dpy, Window win, int backing_store);

// Colours the software path drew (on colour-table and dynamic visuals) stay allocated as long as
// the drawable that shows them: a pixmap drawn into or made here (transparency), or a window drawn
// into, holds one colour reference per distinct pixel. Its owner gives them back when it frees it.
// Frees the pixmap and the colour references it holds (None and ParentRelative: nothing).
void PGraphicsFreePixmap(Display *dpy, Pixmap pixmap);
// Gives back the colour references d holds (for a window being destroyed, or a drawable about to
// be redrawn entirely by other means).
void PGraphicsFreeDrawableColors(Display *dpy, Drawable d);
// What from shows was copied into to (or from became to's background): to takes over the
// colour references from holds.
void PGraphicsMoveDrawableColors(Display *dpy, Drawable from, Drawable to);
