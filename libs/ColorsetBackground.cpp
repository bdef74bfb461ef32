// Colorset backgrounds: background pixmaps, shapes and painted rectangles of windows from their colorset.
#include "ColorsetBackground.h"

#include <X11/extensions/shape.h>

#include <cstring>

#include "Graphics.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "Grab.h"
#include "XError.h"
#include "XUtil.h"

// Builds server pixmaps from a colorset and uses them as window backgrounds, window shapes or
// painted rectangles. CreateOffsetBackgroundPixmap is the centre: it picks the transparent, plain,
// tiled or stretched way, and the Set functions install or copy its result and then free it,
// unless it is ParentRelative. A root pixmap can vanish at any time because another client owns
// it, so requests that use one run under a temporary error handler that sets a flag, with XSync
// before and after to tie errors to the right requests. Two GCs, shape_gc and last_gc, are kept
// between calls.
int is_bad_gc = 0;

namespace {

// Depth-1 GC (foreground 1, background 0) for shape masks, made at the first one and kept.
GC shape_gc = None;
// The GC rectangles are painted with and the depth it was made for.
GC last_gc = None;
unsigned int last_depth = 0;

// pixmap_type counts only when pixmap is a real pixmap: with None or ParentRelative a root type
// left in the record has no effect.
bool is_root_transparent(const colorset_t *cs)
{
  return cs->pixmap != None && cs->pixmap != ParentRelative &&
         (cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN);
}

// A temporary GC for a drawable when the caller gave none.
struct TempGC
{
  Display *dpy;
  GC gc = None;
  TempGC(Display *d, Drawable on, GC given) : dpy(d)
  {
    // gc stays None when the caller gave a GC, so the destructor frees only what was created here.
    if (given == None)
      gc = tarqlib_XCreateGC(dpy, on, 0, nullptr);
  }
  ~TempGC()
  {
    if (gc != None)
      XFreeGC(dpy, gc);
  }
  // A copy would make two destructors free the same GC.
  TempGC(const TempGC &) = delete;
  TempGC &operator=(const TempGC &) = delete;
};

// Set when the root pixmap's geometry could not be read because the pixmap is gone.
int root_pixmap_gone = 0;

// Only the two errors a vanished pixmap causes are swallowed; others go on to the next handler.
int RootPixmapGoneHandler(Display *dpy, XErrorEvent *error)
{
  if (error->error_code == BadDrawable || error->error_code == BadPixmap) {
    root_pixmap_gone = 1;
    return 0;
  }
  return terror_call_next_error_handler(dpy, error);
}

// The size of the root pixmap, or false when another client freed it.
bool root_pixmap_size(Display *dpy, Pixmap p, unsigned int *w, unsigned int *h)
{
  Window root;
  int gx, gy;
  unsigned int bw, gdepth;
  // Flushes out errors of earlier requests while the previous handler is still set, so that they
  // are not taken for a missing root pixmap.
  XSync(dpy, False);
  root_pixmap_gone = 0;
  terror_set_temp_error_handler(RootPixmapGoneHandler);
  Status ok = XGetGeometry(dpy, p, &root, &gx, &gy, w, h, &bw, &gdepth);
  XSync(dpy, False);
  terror_reset_temp_error_handler();
  return ok && !root_pixmap_gone;
}

// Makes a width by height pixmap showing the part of the root background that lies behind position
// x, y of the window, tinted if the colorset says so. The caller owns the result; None means that
// the root pixmap has changed or gone, or that a resource could not be made.
Pixmap root_transparent_background(Display *dpy, Window win, int x, int y, int width, int height,
                                   colorset_t *cs, GC gc)
{
  if (cs->pixmap_type == PIXMAP_ROOT_TINTED) {
    unsigned int gw, gh;
    // The root background changed when its pixmap is gone or has another size.
    if (!root_pixmap_size(dpy, cs->pixmap, &gw, &gh) || gw != cs->width || gh != cs->height)
      return None;
  }

  int rx, ry;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  Pixmap p = XCreatePixmap(dpy, win, width, height, Pdepth);
  if (p == None)
    return None;
  // Brings the root position into one tile, also when the window hangs off the left or top edge.
  // With pw 100 and rx -30, the remainder -30 becomes 70 and the tile origin 100 - 70 = 30, so
  // column 0 of p shows column 70 of the root pixmap. A recorded size of 0 skips the division.
  int pw = cs->width, ph = cs->height;
  if (pw > 0)
    rx = ((rx % pw) + pw) % pw;
  if (ph > 0)
    ry = ((ry % ph) + ph) % ph;

  XGCValues xgcv;
  xgcv.fill_style = FillTiled;
  xgcv.tile = cs->pixmap;
  xgcv.ts_x_origin = pw - rx;
  xgcv.ts_y_origin = ph - ry;
  GC tile_gc = tarqlib_XCreateGC(dpy, win,
                                 GCFillStyle | GCTile | GCTileStipXOrigin | GCTileStipYOrigin,
                                 &xgcv);
  if (tile_gc == None) {
    XFreePixmap(dpy, p);
    return None;
  }

  // If the server could not make tile_gc, the fill raises BadGC, which the handler turns into
  // is_bad_gc. Earlier errors must arrive before the flag is cleared.
  XSync(dpy, False);
  is_bad_gc = 0;
  terror_set_temp_error_handler(BadGCErrorHandler);
  XFillRectangle(dpy, p, tile_gc, 0, 0, width, height);
  if (!is_bad_gc && cs->pixmap_type == PIXMAP_ROOT_TINTED && cs->tint_percent > 0) {
    TarqRenderAttributes fra;
    memset(&fra, 0, sizeof(fra));
    fra.mask = PICT_DRAW_TINT;
    fra.tint = cs->tint;
    fra.tint_percent = cs->tint_percent;
    PGraphicsRenderPixmaps(dpy, win, p, None, None, Pdepth, &fra, p, gc, None, None, 0, 0, width,
                           height, 0, 0, width, height, False);
  }
  // Errors arrive asynchronously, so the handler has to stay until this sync has brought them in;
  // only then is is_bad_gc final.
  XSync(dpy, False);
  terror_reset_temp_error_handler();

  XFreeGC(dpy, tile_gc);
  if (is_bad_gc) {
    // The root pixmap was freed meanwhile.
    PGraphicsFreePixmap(dpy, p);
    return None;
  }
  return p;
}

} // namespace

// Sets the flag but never clears it, so code that installs this handler must zero is_bad_gc first.
int BadGCErrorHandler(Display *dpy, XErrorEvent *error)
{
  if (error->error_code == BadGC) {
    is_bad_gc = 1;
    return 0;
  }
  return terror_call_next_error_handler(dpy, error);
}

// Finds the smallest size with the source's aspect that covers the destination, and returns 1 when
// the width sticks out, else 0. A 50x50 source for 200x100 has ratios 4 and 2 and gives 200x200
// with 0; for 100x200 it gives 200x200 with 1.
int get_aspect_dimensions(int *ret_w, int *ret_h, int dest_w, int dest_h, int src_w, int src_h)
{
  // A pixmap size of 4096 or more reads as 0 in the colorset's 12-bit fields.
  if (src_w <= 0 || src_h <= 0) {
    *ret_w = dest_w;
    *ret_h = dest_h;
    return 0;
  }
  double ratio_x = (double)dest_w / (double)src_w;
  double ratio_y = (double)dest_h / (double)src_h;
  if (ratio_x >= ratio_y) {
    *ret_w = dest_w;
    *ret_h = dest_w * src_h / src_w;
    return 0;
  }
  *ret_w = dest_h * src_w / src_h;
  *ret_h = dest_h;
  return 1;
}

void GetWindowBackgroundPixmapSize(colorset_t *cs_t, int width, int height, int *w, int *h)
{
  // Matches the 1x1 pixmap of colour bg that CreateOffsetBackgroundPixmap makes when there is no
  // pixmap.
  if (cs_t->pixmap == None) {
    *w = 1;
    *h = 1;
    return;
  }
  *w = cs_t->width;
  *h = cs_t->height;
  switch (cs_t->pixmap_type) {
  case PIXMAP_STRETCH_X:
    *w = width;
    break;
  case PIXMAP_STRETCH_Y:
    *h = height;
    break;
  case PIXMAP_STRETCH_ASPECT:
    get_aspect_dimensions(w, h, width, height, cs_t->width, cs_t->height);
    break;
  default:
    break;
  }
}

// Returns a new pixmap with p's contents shifted by the offsets and wrapped around, or p itself
// when there is nothing to shift or a resource is lacking. p is not freed, so the caller must
// compare the result with p before freeing either. depth must be that of p, since the GC made on p
// also draws on the new pixmap.
Pixmap ScrollPixmap(Display *dpy, Pixmap p, GC gc, int x_off, int y_off, int width, int height,
                    unsigned int depth)
{
  if (p == None || p == ParentRelative || (x_off == 0 && y_off == 0))
    return p;
  GC tgc = tarqlib_XCreateGC(dpy, p, 0, nullptr);
  if (tgc == None)
    return p;
  if (gc != None)
    XCopyGC(dpy, gc,
            GCFunction | GCPlaneMask | GCSubwindowMode | GCClipXOrigin | GCClipYOrigin |
              GCClipMask,
            tgc);
  XGCValues xgcv;
  xgcv.fill_style = FillTiled;
  xgcv.tile = p;
  // The tile starts at the offset: with p 10 wide and x_off 3, column 0 of the result shows column
  // 7 of p.
  xgcv.ts_x_origin = x_off;
  xgcv.ts_y_origin = y_off;
  XChangeGC(dpy, tgc, GCFillStyle | GCTile | GCTileStipXOrigin | GCTileStipYOrigin, &xgcv);
  Pixmap p2 = XCreatePixmap(dpy, p, width, height, depth);
  if (p2 == None) {
    XFreeGC(dpy, tgc);
    return p;
  }
  XFillRectangle(dpy, p2, tgc, 0, 0, width, height);
  XFreeGC(dpy, tgc);
  return p2;
}

// The caller frees the returned pixmap, except for ParentRelative, which is no pixmap; None means
// failure. The transparent ways take x and y as a position in the window, the others as the shift
// given to ScrollPixmap. For a shape mask the depth argument is ignored and 1 used.
Pixmap CreateOffsetBackgroundPixmap(Display *dpy, Window win, int x, int y, int width, int height,
                                    colorset_t *colorset, unsigned int depth, GC gc,
                                    Bool is_shape_mask)
{
  colorset_t *cs = colorset;

  if (!is_shape_mask && cs->pixmap == ParentRelative) {
    if (cs->tint_percent == 0)
      return ParentRelative;
    TarqRenderAttributes fra;
    memset(&fra, 0, sizeof(fra));
    fra.mask = PICT_DRAW_TINT | PICT_DRAW_DEST_IS_WINDOW;
    fra.tint = cs->tint;
    fra.tint_percent = cs->tint_percent;
    MyXGrabServer(dpy);
    Pixmap p = PGraphicsCreateTransparency(dpy, win, &fra, gc, x, y, width, height, True);
    MyXUngrabServer(dpy);
    // Without a tinted copy the window still gets plain transparency.
    return (p != None) ? p : ParentRelative;
  }
  if (!is_shape_mask && is_root_transparent(cs))
    return root_transparent_background(dpy, win, x, y, width, height, cs, gc);

  Pixmap src;
  int src_w, src_h;
  // 0 tiled, 1 stretched both ways, 2 covered keeping the aspect, 3 stretched horizontally,
  // 4 stretched vertically.
  enum { TILE, STRETCH, COVER, STRETCH_X, STRETCH_Y } layout;
  Drawable on;
  GC g;
  if (is_shape_mask) {
    src = cs->shape_mask;
    src_w = cs->shape_width;
    src_h = cs->shape_height;
    layout = (cs->shape_type == SHAPE_STRETCH_ASPECT) ? COVER
             : (cs->shape_type == SHAPE_STRETCH)      ? STRETCH
                                                      : TILE;
    depth = 1;
    // A GC fits only drawables of the depth it was made for, so it is made on the mask itself and
    // then serves later depth-1 masks too.
    if (src != None && shape_gc == None) {
      XGCValues xgcv;
      xgcv.foreground = 1;
      xgcv.background = 0;
      shape_gc = tarqlib_XCreateGC(dpy, src, GCForeground | GCBackground, &xgcv);
    }
    on = src;
    g = shape_gc;
  } else {
    src = cs->pixmap;
    src_w = cs->width;
    src_h = cs->height;
    switch (cs->pixmap_type) {
    case PIXMAP_STRETCH_ASPECT:
      layout = COVER;
      break;
    case PIXMAP_STRETCH:
      layout = STRETCH;
      break;
    case PIXMAP_STRETCH_X:
      layout = STRETCH_X;
      break;
    case PIXMAP_STRETCH_Y:
      layout = STRETCH_Y;
      break;
    default:
      layout = TILE;
      break;
    }
    on = win;
    g = gc;
  }

  Pixmap result = None;
  if (src == None) {
    result = XCreatePixmap(dpy, win, 1, 1, depth);
    if (result == None)
      return None;
    XGCValues xgcv;
    xgcv.foreground = cs->bg;
    GC fill_gc = tarqlib_XCreateGC(dpy, result, GCForeground, &xgcv);
    XFillRectangle(dpy, result, fill_gc, 0, 0, 1, 1);
    XFreeGC(dpy, fill_gc);
  } else {
    // Lives until the end of this block, so the early return in the COVER case frees the GC as
    // well.
    TempGC tmp(dpy, src, g);
    GC cg = (g != None) ? g : tmp.gc;
    switch (layout) {
    case COVER: {
      int sw, sh;
      int width_overflows = get_aspect_dimensions(&sw, &sh, width, height, src_w, src_h);
      Pixmap scaled = CreateStretchPixmap(dpy, src, src_w, src_h, depth, sw, sh, g);
      if (scaled == None)
        return None;
      result = XCreatePixmap(dpy, on, width, height, depth);
      if (result != None) {
        // Cuts the middle out of the scaled picture. For a 200x100 window and a 200x200 picture,
        // cy is 50 and rows 50 to 149 are kept.
        int cx = width_overflows ? (sw - width) / 2 : 0;
        int cy = width_overflows ? 0 : (sh - height) / 2;
        XCopyArea(dpy, scaled, result, cg, cx, cy, width, height, 0, 0);
      }
      XFreePixmap(dpy, scaled);
      break;
    }
    case STRETCH:
      result = CreateStretchPixmap(dpy, src, src_w, src_h, depth, width, height, g);
      break;
    // The result keeps the source height; as a window background the server repeats it downwards.
    case STRETCH_X:
      result = CreateStretchXPixmap(dpy, src, src_w, src_h, depth, width, g);
      break;
    case STRETCH_Y:
      result = CreateStretchYPixmap(dpy, src, src_w, src_h, depth, height, g);
      break;
    case TILE:
      // A shape mask is not repeated by the server, and what lies outside it is cut off the
      // window, so it must be tiled to the full size here.
      if (is_shape_mask) {
        result = CreateTiledPixmap(dpy, src, src_w, src_h, width, height, 1, cg);
      } else {
        // The X server tiles a window background itself: the pixmap at its own size will do.
        result = XCreatePixmap(dpy, on, src_w, src_h, depth);
        if (result != None)
          XCopyArea(dpy, src, result, cg, 0, 0, src_w, src_h, 0, 0);
      }
      break;
    }
  }

  if (result != None && (x != 0 || y != 0)) {
    Pixmap scrolled = ScrollPixmap(dpy, result, is_shape_mask ? shape_gc : gc, x, y, width,
                                   height, depth);
    // ScrollPixmap gives back result itself when it could not make a new one; freeing it then
    // would leave a dead pixmap to return.
    if (scrolled != result) {
      PGraphicsMoveDrawableColors(dpy, result, scrolled);
      XFreePixmap(dpy, result);
      result = scrolled;
    }
  }
  return result;
}

Pixmap CreateBackgroundPixmap(Display *dpy, Window win, int width, int height,
                              colorset_t *colorset, unsigned int depth, GC gc, Bool is_shape_mask)
{
  return CreateOffsetBackgroundPixmap(dpy, win, 0, 0, width, height, colorset, depth, gc,
                                      is_shape_mask);
}

void SetWindowBackgroundWithOffset(Display *dpy, Window win, int x_off, int y_off, int width,
                                   int height, colorset_t *colorset, unsigned int depth, GC gc,
                                   Bool clear_area)
{
  // One zero is enough to replace both sizes by the window's real ones.
  if (width == 0 || height == 0) {
    Window root;
    int gx, gy;
    unsigned int gw, gh, bw, gdepth;
    if (!XGetGeometry(dpy, win, &root, &gx, &gy, &gw, &gh, &bw, &gdepth))
      return;
    width = (int)gw;
    height = (int)gh;
  }
  // Without a shape mask the shape the window already has is left alone.
  if (colorset->shape_mask != None) {
    Pixmap shape = CreateBackgroundPixmap(dpy, win, width, height, colorset, 1, None, True);
    if (shape != None) {
      // The server turns the mask into a region at once, so the pixmap can be freed right after.
      XShapeCombineMask(dpy, win, ShapeBounding, 0, 0, shape, ShapeSet);
      XFreePixmap(dpy, shape);
    }
  }
  if (colorset->pixmap == None) {
    XSetWindowBackground(dpy, win, colorset->bg);
    // The final True makes the server send Expose events, so that the window's contents are drawn
    // again over the new background.
    if (clear_area)
      XClearArea(dpy, win, 0, 0, width, height, True);
    return;
  }
  Pixmap p = CreateOffsetBackgroundPixmap(dpy, win, x_off, y_off, width, height, colorset, depth,
                                          gc, False);
  // The window keeps its previous background when none could be made.
  if (p == None)
    return;
  XSetWindowBackgroundPixmap(dpy, win, p);
  if (clear_area)
    XClearArea(dpy, win, 0, 0, width, height, True);
  // The server holds its own reference to a background pixmap, so ours can go; ParentRelative is a
  // constant and must not be freed.
  if (p != ParentRelative) {
    // The window shows the pixmap's colours from now on.
    PGraphicsMoveDrawableColors(dpy, p, win);
    XFreePixmap(dpy, p);
  }
}

void SetWindowBackground(Display *dpy, Window win, int width, int height, colorset_t *colorset,
                         unsigned int depth, GC gc, Bool clear_area)
{
  SetWindowBackgroundWithOffset(dpy, win, 0, 0, width, height, colorset, depth, gc, clear_area);
}

// Redoes a background that depends on what lies behind the window. False means that the colorset
// is missing or not transparent and nothing was done.
Bool UpdateBackgroundTransparency(Display *dpy, Window win, int width, int height,
                                  colorset_t *colorset, unsigned int depth, GC gc,
                                  Bool clear_area)
{
  if (colorset == nullptr ||
      (colorset->pixmap != ParentRelative && !is_root_transparent(colorset)))
    return False;
  // The server takes an untinted ParentRelative background from the parent at each clear, so
  // clearing is enough; zero sizes cover the whole window, and clear_area only decides about
  // Expose events. Tinted and root backgrounds are copies and must be built again.
  if (colorset->pixmap == ParentRelative && colorset->tint_percent == 0)
    XClearArea(dpy, win, 0, 0, 0, 0, clear_area);
  else
    SetWindowBackgroundWithOffset(dpy, win, 0, 0, width, height, colorset, depth, gc, True);
  return True;
}

// Lays the background out over the whole rectangle x, y, width, height but paints only clip, or
// all of it when clip is null. This way a partial repaint lines up with what was painted before.
void SetClippedRectangleBackground(Display *dpy, Window win, int x, int y, int width, int height,
                                   XRectangle *clip, colorset_t *colorset, unsigned int depth,
                                   GC gc)
{
  colorset_t *cs = colorset;
  XRectangle area;
  if (clip != nullptr) {
    // area is fixed before the root case below moves x and y to 0, so the painted part stays where
    // the caller asked.
    area = *clip;
  } else {
    area.x = x;
    area.y = y;
    area.width = width;
    area.height = height;
  }

  if (cs->pixmap == ParentRelative) {
    XClearArea(dpy, win, area.x, area.y, area.width, area.height, False);
    if (cs->tint_percent > 0)
      PGraphicsTintRectangle(dpy, win, cs->tint, cs->tint_percent, win, True, gc, None, None,
                             area.x, area.y, area.width, area.height);
    return;
  }

  if (is_root_transparent(cs)) {
    // The background lines up with the root from the window's origin.
    width += x;
    height += y;
    x = 0;
    y = 0;
  }
  // The kept GC is valid for one depth only and is made anew when the depth changes.
  if (last_gc != None && last_depth != depth) {
    XFreeGC(dpy, last_gc);
    last_gc = None;
  }
  if (last_gc == None)
    last_gc = tarqlib_XCreateGC(dpy, win, 0, nullptr);
  last_depth = depth;

  GC draw_gc = last_gc;
  GC shape_clip_gc = None;
  Pixmap shape = None;
  if (cs->shape_mask != None) {
    shape = CreateBackgroundPixmap(dpy, win, width, height, cs, 1, None, True);
    if (shape != None) {
      XGCValues xgcv;
      xgcv.clip_mask = shape;
      xgcv.clip_x_origin = x;
      xgcv.clip_y_origin = y;
      // A GC of its own, so that the clip mask does not stay behind in last_gc for later calls.
      shape_clip_gc =
        tarqlib_XCreateGC(dpy, win, GCClipMask | GCClipXOrigin | GCClipYOrigin, &xgcv);
      draw_gc = shape_clip_gc;
    }
  }

  if (cs->pixmap != None) {
    Pixmap bg = CreateBackgroundPixmap(dpy, win, width, height, cs, depth, gc, False);
    if (bg != None && bg != ParentRelative) {
      Window root;
      int gx, gy;
      unsigned int bw_, bh_, bborder, bdepth;
      // The size of bg depends on the pixmap type, so it is asked from the server.
      XGetGeometry(dpy, bg, &root, &gx, &gy, &bw_, &bh_, &bborder, &bdepth);
      int bw = (int)bw_, bh = (int)bh_;
      Pixmap full = None;
      switch (cs->pixmap_type) {
      case PIXMAP_STRETCH_X:
        full = (bh != height) ? CreateStretchYPixmap(dpy, bg, bw, bh, depth, height, gc) : None;
        break;
      case PIXMAP_STRETCH_Y:
        full = (bw != width) ? CreateStretchXPixmap(dpy, bg, bw, bh, depth, width, gc) : None;
        break;
      case PIXMAP_STRETCH:
        break;
      default:
        // XCopyArea does not repeat its source, so a tile at its own size has to be laid out over
        // the whole rectangle first.
        full = CreateTiledPixmap(dpy, bg, bw, bh, width, height, depth,
                                 (gc != None) ? gc : last_gc);
        break;
      }
      if (full != None) {
        PGraphicsMoveDrawableColors(dpy, bg, full);
        XFreePixmap(dpy, bg);
        bg = full;
      }
      // Translates the painted part into bg's coordinates: with the rectangle at x 10 and the clip
      // at 25, copying starts at column 15.
      XCopyArea(dpy, bg, win, draw_gc, area.x - x, area.y - y, area.width, area.height, area.x,
                area.y);
      PGraphicsMoveDrawableColors(dpy, bg, win);
      XFreePixmap(dpy, bg);
    }
  } else {
    // last_gc may still hold the colour of an earlier call, so the foreground is set before each
    // fill.
    XSetForeground(dpy, draw_gc, cs->bg);
    XFillRectangle(dpy, win, draw_gc, area.x, area.y, area.width, area.height);
  }

  if (shape != None)
    XFreePixmap(dpy, shape);
  if (shape_clip_gc != None)
    XFreeGC(dpy, shape_clip_gc);
}

void SetRectangleBackground(Display *dpy, Window win, int x, int y, int width, int height,
                            colorset_t *colorset, unsigned int depth, GC gc)
{
  SetClippedRectangleBackground(dpy, win, x, y, width, height, nullptr, colorset, depth, gc);
}
