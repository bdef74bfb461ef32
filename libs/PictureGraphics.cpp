// Picture rendering: copying and tiling pictures with mask, alpha, added opacity and tint, by Render or in software.
#include "PictureGraphics.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Graphics.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "TRender.h"
#include "TShm.h"
#include "Grab.h"
#include "XError.h"
#include "XUtil.h"
#include "safemalloc.h"

// Set by PGrabImageErrorHandler when the server reports an error during a read. PGrabXImage clears
// it before each grab and throws the image away if it is set afterwards, so a value left over from
// an earlier grab has no effect on the next one.
int PGrabImageError = 0;

// Replaces the current X error handler while PGrabXImage reads a window. It only records that an
// error came in, so a failed read ends as a null image and the usual handler does not see it.
int PGrabImageErrorHandler(Display *, XErrorEvent *)
{
  PGrabImageError = 1;
  return 0;
}

namespace {

// Pixels cut below this opacity when there is no background to blend with.
constexpr int SOFT_ALPHA_CUT_OFF = 130;
// XQueryColors batches.
constexpr int QUERY_BATCH = 256;

// Fills in the red, green and blue of each entry from its pixel, so callers need to set only the
// pixel field. The list is cut into batches: 600 colours go out as 256, 256 and 88. An empty list
// sends no request, because the loop body never runs.
void query_colors(Display *dpy, std::vector<XColor> &colors)
{
  for (size_t i = 0; i < colors.size(); i += QUERY_BATCH) {
    int n = (int)std::min<size_t>(QUERY_BATCH, colors.size() - i);
    XQueryColors(dpy, Pcmap, &colors[i], n);
  }
}

// Destroys a TImage when it goes out of scope.
struct TImageOwner
{
  Display *dpy;
  TImage *im = nullptr;
  // Takes ownership of the given image. A null image is allowed, so an owner can be declared first
  // and have its im field filled later, as PCreateRenderPixmap does.
  explicit TImageOwner(Display *d, TImage *i = nullptr) : dpy(d), im(i)
  {
  }
  ~TImageOwner()
  {
    if (im != nullptr)
      TDestroyTImage(dpy, im);
  }
  // Copying is ruled out because two owners of one image would destroy it twice.
  TImageOwner(const TImageOwner &) = delete;
  TImageOwner &operator=(const TImageOwner &) = delete;
};

/* ---------------------------------------------------------------------------------------------
 * Copy with mask
 */

void PCopyArea(Display *dpy, Pixmap pixmap, Pixmap mask, int depth, Drawable d, GC gc, int src_x,
               int src_y, int src_w, int src_h, int dest_x, int dest_y)
{
  // Stays None when the caller brought a GC, which decides at the end whether the GC is freed or
  // has its clip mask taken off.
  GC my_gc = None;

  if (gc == None) {
    my_gc = tarqlib_XCreateGC(dpy, d, 0, nullptr);
    gc = my_gc;
  }
  XSetClipMask(dpy, gc, mask);
  // The mask shares the picture's coordinates, so its origin is shifted to bring mask pixel
  // (src_x, src_y) onto (dest_x, dest_y). With src_x 5 and dest_x 100 the origin is 95, and mask
  // column 5 falls on column 100.
  XSetClipOrigin(dpy, gc, dest_x - src_x, dest_y - src_y);
  if ((unsigned)depth == Pdepth) {
    XCopyArea(dpy, pixmap, d, gc, src_x, src_y, src_w, src_h, dest_x, dest_y);
  } else {
    // Colours are set only on a GC made here. A GC from the caller keeps its own foreground and
    // background, which become the colours of the set and clear bits of the bitmap.
    if (my_gc != None) {
      XSetForeground(dpy, my_gc, PictureWhitePixel());
      XSetBackground(dpy, my_gc, PictureBlackPixel());
    }
    XCopyPlane(dpy, pixmap, d, gc, src_x, src_y, src_w, src_h, dest_x, dest_y, 1);
  }
  if (my_gc != None)
    XFreeGC(dpy, my_gc);
  else
    XSetClipMask(dpy, gc, None);
}

/* ---------------------------------------------------------------------------------------------
 * Tiling
 */

namespace {

// A fresh w x h bitmap tiled with the depth-1 drawable tile, its (src_x, src_y) at the
// bitmap's origin; mono_gc is left solid again.
Pixmap tile_onto_bitmap(Display *dpy, GC mono_gc, Pixmap tile, int src_x, int src_y, int w, int h)
{
  // The bitmap is created from the tile itself, which puts it on the same screen. The caller owns
  // the result and has to free it.
  Pixmap bm = XCreatePixmap(dpy, tile, w, h, 1);
  XGCValues xgcv;
  xgcv.fill_style = FillTiled;
  xgcv.tile = tile;
  // A tile origin of -src_x brings tile column src_x to bitmap column 0: with src_x 5 the tile
  // starts at column -5, so column 0 shows tile column 5. The rows work the same way.
  xgcv.ts_x_origin = -src_x;
  xgcv.ts_y_origin = -src_y;
  XChangeGC(dpy, mono_gc, GCFillStyle | GCTile | GCTileStipXOrigin | GCTileStipYOrigin, &xgcv);
  XFillRectangle(dpy, bm, mono_gc, 0, 0, w, h);
  XSetFillStyle(dpy, mono_gc, FillSolid);
  return bm;
}

} // namespace

// Fills the destination rectangle with repetitions of the pixmap, starting at (src_x, src_y)
// within it, and leaves out what the mask hides. A source of the drawing depth is tiled directly
// by the GC, while a bitmap is first tiled into a scratch bitmap and then copied as a plane. GCs
// passed as None are made for the call and freed at the end.
void PTileRectangle(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, int depth, int src_x,
                    int src_y, Drawable d, GC gc, GC mono_gc, int dest_x, int dest_y, int dest_w,
                    int dest_h)
{
  GC my_gc = None;
  GC my_mono_gc = None;
  Pixmap clip = None;
  XGCValues xgcv;

  if (dest_w <= 0 || dest_h <= 0)
    return;
  if (gc == None) {
    my_gc = tarqlib_XCreateGC(dpy, d, 0, nullptr);
    gc = my_gc;
  }
  // A depth-1 GC is needed only to tile the mask or a bitmap source. It is created from whichever
  // of the two exists, since a GC can be used only with drawables of the depth it was made for.
  if (mono_gc == None && (mask != None || (unsigned)depth != Pdepth)) {
    my_mono_gc = tarqlib_XCreateGC(dpy, (mask != None) ? mask : pixmap, 0, nullptr);
    mono_gc = my_mono_gc;
  }

  // X does not repeat a clip mask the way it repeats a tile, so the mask is first tiled into a
  // bitmap as large as the destination, with the same starting offset as the picture.
  if (mask != None) {
    if (my_mono_gc != None) {
      XSetForeground(dpy, mono_gc, 1);
      XSetBackground(dpy, mono_gc, 0);
    }
    clip = tile_onto_bitmap(dpy, mono_gc, mask, src_x, src_y, dest_w, dest_h);
  }

  if ((unsigned)depth == Pdepth) {
    xgcv.fill_style = FillTiled;
    xgcv.tile = pixmap;
    // The tile origin is relative to the drawable and not to the rectangle. With dest_x 100 and
    // src_x 5 it is 95, so the rectangle's first column shows tile column 5. The clip bitmap
    // already has the offset worked in, so its origin is simply the destination corner.
    xgcv.ts_x_origin = dest_x - src_x;
    xgcv.ts_y_origin = dest_y - src_y;
    xgcv.clip_mask = clip;
    xgcv.clip_x_origin = dest_x;
    xgcv.clip_y_origin = dest_y;
    XChangeGC(dpy, gc,
              GCFillStyle | GCTile | GCTileStipXOrigin | GCTileStipYOrigin | GCClipMask |
                GCClipXOrigin | GCClipYOrigin,
              &xgcv);
    XFillRectangle(dpy, d, gc, dest_x, dest_y, dest_w, dest_h);
  } else {
    // A bitmap cannot be used as the tile of a GC of another depth. It is therefore tiled at depth
    // 1 and XCopyPlane then turns its bits into the foreground and background of gc.
    Pixmap scratch = tile_onto_bitmap(dpy, mono_gc, pixmap, src_x, src_y, dest_w, dest_h);
    xgcv.clip_mask = clip;
    xgcv.clip_x_origin = dest_x;
    xgcv.clip_y_origin = dest_y;
    XChangeGC(dpy, gc, GCClipMask | GCClipXOrigin | GCClipYOrigin, &xgcv);
    XCopyPlane(dpy, scratch, d, gc, 0, 0, dest_w, dest_h, dest_x, dest_y, 1);
    XFreePixmap(dpy, scratch);
  }

  if (my_gc != None) {
    XFreeGC(dpy, my_gc);
  } else {
    // A GC of the caller goes back without a clip mask and with solid fill. These are fixed values
    // and not the earlier ones, so a caller that relies on its own clip mask has to set it again
    // after this call.
    XSetClipMask(dpy, gc, None);
    XSetFillStyle(dpy, gc, FillSolid);
  }
  if (my_mono_gc != None) {
    XFreeGC(dpy, my_mono_gc);
  } else if (mono_gc != None) {
    XSetClipMask(dpy, mono_gc, None);
    XSetFillStyle(dpy, mono_gc, FillSolid);
  }
  if (clip != None)
    XFreePixmap(dpy, clip);
  (void)win;
}

/* ---------------------------------------------------------------------------------------------
 * Reading pixels back
 */

TImage *PGrabXImage(Display *dpy, Drawable d, int x, int y, int w, int h, Bool d_is_a_window)
{
  XErrorHandler saved = nullptr;

  // Cleared for pixmaps too: the check after the read looks at this flag in both cases, although
  // only window reads install the handler that sets it.
  PGrabImageError = 0;
  if (d_is_a_window) {
    XWindowAttributes xwa;
    // The grab keeps other clients from unmapping or moving the window between the check of its
    // state and the read. Each return from here on has to undo it.
    MyXGrabServer(dpy);
    if (!XGetWindowAttributes(dpy, d, &xwa)) {
      MyXUngrabServer(dpy);
      return nullptr;
    }
    // Flushes out errors of earlier requests while the previous handler is still in place, so they
    // are not mistaken for a failure of this read.
    XSync(dpy, False);
    // The server refuses to read an unmapped window that has no backing store, so that case ends
    // here as a null image without causing an X error.
    if (xwa.map_state != IsViewable && xwa.backing_store == NotUseful) {
      MyXUngrabServer(dpy);
      return nullptr;
    }
    // A window that is partly off screen or unmapped meanwhile makes the read fail.
    saved = XSetErrorHandler(PGrabImageErrorHandler);
  }
  TImage *im = TGetTImage(dpy, d, Pvisual, Pdepth, x, y, w, h, AllPlanes, ZPixmap);
  if (d_is_a_window) {
    // Waits for the errors of the read to arrive while the temporary handler is still installed.
    // Without it, a late error would go to the restored handler and the flag would be tested too
    // early.
    XSync(dpy, False);
    XSetErrorHandler(saved);
    MyXUngrabServer(dpy);
  }
  if (PGrabImageError && im != nullptr) {
    TDestroyTImage(dpy, im);
    im = nullptr;
  }
  return im;
}

/* ---------------------------------------------------------------------------------------------
 * Software composition
 */

// The colours a software composition allocated, one reference per distinct pixel, handed to the
// drawable that shows them.
struct RenderPixels
{
  // Array filled in by PictureCloseImageColorAllocator and owned by this struct. It is given back
  // with free(), so it must not come from new.
  Pixel *pixels = nullptr;
  int n = 0;
  // How the colours were allocated. It has to go back unchanged to PictureFreeColors together with
  // the pixels.
  int no_limit = 0;

  // Gives the colormap references back and drops the array; for results that will not be shown.
  // Calling it on an empty object is harmless.
  void release(Display *dpy)
  {
    if (pixels != nullptr && n > 0)
      PictureFreeColors(dpy, Pcmap, pixels, n, 0, no_limit);
    forget();
  }
  // Drops the array but leaves the colormap references in place; for the case where another holder
  // has taken them over. Calling it without such a holder would lose track of the references.
  void forget()
  {
    free(pixels);
    pixels = nullptr;
    n = 0;
  }
};

// The colour references each drawable holds for the colours the software path drew into it: one
// per distinct pixel, kept as long as the drawable may show them, so that no other client can take
// those colour cells meanwhile. Drawing the same colours again takes no further reference.
struct HeldColors
{
  // Two lists, because PictureFreeColors has to be told for each pixel whether it was allocated
  // with or without the colour limit.
  std::vector<Pixel> pixels;
  std::vector<Pixel> no_limit_pixels;
};
// Keyed by X id. Ids can be reused after a drawable is freed, so its entry has to be removed
// before that, or a new drawable would inherit the old colours. PGraphicsFreePixmap keeps that
// order.
std::map<Drawable, HeldColors> held_colors;

void free_pixels(Display *dpy, std::vector<Pixel> &pixels, int no_limit)
{
  if (!pixels.empty())
    PictureFreeColors(dpy, Pcmap, pixels.data(), (int)pixels.size(), 0, no_limit);
  pixels.clear();
}

// Adds references to what d holds; those it already holds are surplus and given back now.
void hold_pixels(Display *dpy, Drawable d, const Pixel *pixels, int n, int no_limit)
{
  if (n <= 0)
    return;
  // Looking up the map creates the entry for a drawable that holds nothing yet, which is why n is
  // tested first.
  std::vector<Pixel> &have = no_limit ? held_colors[d].no_limit_pixels : held_colors[d].pixels;
  std::vector<Pixel> surplus;
  for (int i = 0; i < n; i++) {
    // Keeps one reference per pixel: if d holds 5 and 9 and now gets 9 and 12, then 12 is added
    // and the second reference on 9 is given back. The same rule covers a pixel that occurs twice
    // in the incoming list.
    if (std::find(have.begin(), have.end(), pixels[i]) != have.end())
      surplus.push_back(pixels[i]);
    else
      have.push_back(pixels[i]);
  }
  free_pixels(dpy, surplus, no_limit);
}

// Passes ownership from used to d. Afterwards used is empty, so a later release cannot free
// references that d now relies on.
void hold_colors(Display *dpy, Drawable d, RenderPixels &used)
{
  hold_pixels(dpy, d, used.pixels, used.n, used.no_limit);
  used.forget();
}

// What from shows has been copied into to: to takes over from's references.
void move_colors(Display *dpy, Drawable from, Drawable to)
{
  auto it = held_colors.find(from);
  if (it == held_colors.end())
    return;
  // The lists are taken out of the map before they are added to the new holder, so no reference is
  // recorded under two drawables at once. Pixels that the target already holds are given back by
  // hold_pixels.
  HeldColors h = std::move(it->second);
  held_colors.erase(it);
  hold_pixels(dpy, to, h.pixels.data(), (int)h.pixels.size(), 0);
  hold_pixels(dpy, to, h.no_limit_pixels.data(), (int)h.no_limit_pixels.size(), 1);
}

Pixmap PCreateRenderPixmap(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha,
                           int depth, int added_alpha_percent, Pixel tint, int tint_percent,
                           Bool d_is_a_window, Drawable d, GC gc, GC mono_gc, GC alpha_gc,
                           int src_x, int src_y, int src_w, int src_h, int dest_x, int dest_y,
                           int dest_w, int dest_h, Bool do_repeat, int *new_w, int *new_h,
                           Bool *new_do_repeat, Pixmap *new_mask, RenderPixels *used)
{
  // Gives the screen for new pixmaps and the default GC. The copy functions pass no window, and
  // the destination drawable then stands in for it.
  Drawable where = (win != None) ? win : d;
  Pixmap tmp_pixmap = None;
  Pixmap result = None;
  Pixmap out_mask = None;
  GC my_mono_gc = None;
  bool make_new_mask = false;
  // Offsets into the pixmap alone. Mask and alpha keep src_x and src_y, because a converted bitmap
  // contains just the wanted part and is read from 0,0 while the other two are still read at the
  // original place.
  int px = src_x, py = src_y;
  (void)alpha_gc;

  *new_mask = None;
  *new_do_repeat = do_repeat;
  if (src_w <= 0 || src_h <= 0 || dest_w <= 0 || dest_h <= 0)
    return None;

  // A bitmap source becomes a pixmap of the drawing depth first.
  if (pixmap != ParentRelative && (unsigned)depth != Pdepth) {
    GC g = (gc != None) ? gc : PictureDefaultGC(dpy, where);
    if (g == None)
      return None;
    tmp_pixmap = PictureBitmapToPixmap(dpy, where, pixmap, Pdepth, g, src_x, src_y, src_w, src_h);
    if (tmp_pixmap == None)
      return None;
    pixmap = tmp_pixmap;
    px = py = 0;
  }

  TImageOwner src_im(dpy), mask_im(dpy), alpha_im(dpy), bg_im(dpy), out_im(dpy), out_mask_im(dpy);
  // Common exit for failures once resources may exist. It frees whatever has been created so far
  // and relies on each handle being None until then. The images are left to their owners.
  auto fail = [&]() -> Pixmap {
    if (tmp_pixmap != None)
      XFreePixmap(dpy, tmp_pixmap);
    if (result != None)
      XFreePixmap(dpy, result);
    if (out_mask != None)
      XFreePixmap(dpy, out_mask);
    if (my_mono_gc != None)
      XFreeGC(dpy, my_mono_gc);
    used->release(dpy);
    return None;
  };

  // ParentRelative is not a real pixmap: the source is then what the drawable shows at the
  // destination, so it is read from there with the size of the destination.
  if (pixmap == ParentRelative)
    src_im.im = PGrabXImage(dpy, d, dest_x, dest_y, dest_w, dest_h, d_is_a_window);
  else
    src_im.im = TGetTImage(dpy, pixmap, Pvisual, Pdepth, px, py, src_w, src_h, AllPlanes, ZPixmap);
  if (src_im.im == nullptr)
    return fail();
  if (mask != None) {
    mask_im.im = TGetTImage(dpy, mask, Pvisual, 1, src_x, src_y, src_w, src_h, AllPlanes, ZPixmap);
    if (mask_im.im == nullptr)
      return fail();
    // The result starts at 0,0, whereas the given mask would still need the source offset. A new
    // mask starting at 0,0 keeps the two aligned when the caller draws with offset zero.
    if (src_x != 0 || src_y != 0)
      make_new_mask = true;
  }
  if (alpha != None) {
    alpha_im.im = TGetTImage(dpy, alpha, Pvisual, TRenderGetAlphaDepth(), src_x, src_y, src_w,
                             src_h, AllPlanes, ZPixmap);
    if (alpha_im.im == nullptr)
      return fail();
  }
  // The background is read only when something can be partly transparent. A mask or a tint alone
  // does not need it. If the read fails the composition still goes on, with each pixel either
  // fully drawn or left out.
  if (alpha != None || added_alpha_percent < 100)
    bg_im.im = PGrabXImage(dpy, d, dest_x, dest_y, dest_w, dest_h, d_is_a_window);
  bool have_bg = bg_im.im != nullptr;

  // Only the part of the source that fits into the destination is composed, so a source larger
  // than the destination costs no extra work.
  int work_w = std::min(src_w, dest_w);
  int work_h = std::min(src_h, dest_h);
  int res_w = work_w, res_h = work_h;
  // Blended pixels depend on the background beneath them, so a finished tile cannot simply be
  // repeated. The result is made as large as the destination and repeating is switched off. For a
  // 32x32 source on 100x80 it becomes 100x80. Without a background the result stays one tile and
  // the caller repeats it.
  if (have_bg && do_repeat && (src_w < dest_w || src_h < dest_h)) {
    res_w = dest_w;
    res_h = dest_h;
    *new_do_repeat = False;
    if (mask != None)
      make_new_mask = true;
  }
  *new_w = res_w;
  *new_h = res_h;

  result = XCreatePixmap(dpy, where, res_w, res_h, Pdepth);
  out_im.im = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, res_w, res_h);
  GC g = (gc != None) ? gc : PictureDefaultGC(dpy, where);
  if (result == None || out_im.im == nullptr || g == None)
    return fail();

  // First pass: the opacity of each pixel of the work area and the colours it needs.
  size_t nwork = (size_t)work_w * work_h;
  std::vector<unsigned char> opacity(nwork);
  std::vector<XColor> src_colors;
  std::vector<XColor> bg_colors;
  // Position of each pixel's colour in the colour lists, with -1 for none. Colours are collected
  // first and queried in batches afterwards, which avoids a round trip to the server for each
  // pixel.
  std::vector<int> src_index(nwork, -1);
  std::vector<int> bg_index(nwork, -1);
  for (int y = 0; y < work_h; y++) {
    for (int x = 0; x < work_w; x++) {
      size_t k = (size_t)y * work_w + x;
      int a;
      // A clear mask bit wins over the alpha channel. Without either, the pixel is opaque.
      if (mask_im.im != nullptr && XGetPixel(mask_im.im->im, x, y) == 0)
        a = 0;
      else if (alpha_im.im != nullptr)
        a = (int)(XGetPixel(alpha_im.im->im, x, y) & 0xff);
      else
        a = 255;
      // Scales the opacity and rounds down. An added alpha of 50 turns 255 into 127, which the
      // cut-off of 130 drops when there is no background, while 51 gives 130 and the pixel is
      // drawn fully.
      if (added_alpha_percent < 100)
        a = added_alpha_percent * a / 100;
      if (a > 0) {
        if (!have_bg) {
          a = (a >= SOFT_ALPHA_CUT_OFF) ? 255 : 0;
        } else if (a < 255) {
          // The background colour is needed only for a real blend. At 255 it would not contribute,
          // and at 0 the background pixel is copied as it is.
          XColor c;
          c.pixel = XGetPixel(bg_im.im->im, x, y);
          bg_index[k] = (int)bg_colors.size();
          bg_colors.push_back(c);
        }
      }
      if (a > 0) {
        XColor c;
        c.pixel = XGetPixel(src_im.im->im, x, y);
        src_index[k] = (int)src_colors.size();
        src_colors.push_back(c);
      } else if (!have_bg) {
        // Nothing to show through: the pixel is left out by a mask of our own.
        make_new_mask = true;
      }
      opacity[k] = (unsigned char)a;
    }
  }
  query_colors(dpy, src_colors);

  // Background colours under the partly transparent pixels of the further repetitions.
  bool repeated = (res_w > work_w || res_h > work_h);
  std::vector<int> rep_bg_index;
  if (repeated) {
    // Indexed by position in the whole result, unlike bg_index, which is indexed within the work
    // area. Both point into bg_colors, so that list may be queried only after this loop has added
    // its entries.
    rep_bg_index.assign((size_t)res_w * res_h, -1);
    // Steps through the tile corners. For a 32x32 tile on 100x80 the columns start at 0, 32, 64
    // and 96 and the rows at 0, 32 and 64. The inner loops cut the last ones to 4 columns and 16
    // rows. The tile at 0,0 is skipped since the first pass has covered it.
    for (int oy = 0; oy < res_h; oy += work_h) {
      for (int ox = 0; ox < res_w; ox += work_w) {
        if (ox == 0 && oy == 0)
          continue;
        for (int y = 0; y < work_h && oy + y < res_h; y++) {
          for (int x = 0; x < work_w && ox + x < res_w; x++) {
            int a = opacity[(size_t)y * work_w + x];
            if (a > 0 && a < 255) {
              XColor c;
              c.pixel = XGetPixel(bg_im.im->im, ox + x, oy + y);
              rep_bg_index[(size_t)(oy + y) * res_w + ox + x] = (int)bg_colors.size();
              bg_colors.push_back(c);
            }
          }
        }
      }
    }
  }
  query_colors(dpy, bg_colors);

  if (make_new_mask) {
    out_mask = XCreatePixmap(dpy, where, res_w, res_h, 1);
    out_mask_im.im = TCreateTImage(dpy, Pvisual, 1, ZPixmap, res_w, res_h);
    if (out_mask == None || out_mask_im.im == nullptr)
      return fail();
    if (mono_gc == None) {
      my_mono_gc = tarqlib_XCreateGC(dpy, out_mask, 0, nullptr);
      mono_gc = my_mono_gc;
    }
  }

  XColor tint_color;
  // The tint comes as a pixel, so its colour is looked up once here, before any mixing.
  if (tint_percent > 0) {
    tint_color.pixel = tint;
    XQueryColor(dpy, Pcmap, &tint_color);
  }
  // Every drawn colour goes through one image allocator, which keeps one colormap reference per
  // distinct pixel instead of one per drawn pixel; the drawable that shows them holds those.
  PictureImageColorAllocator *pica =
    PictureOpenImageColorAllocator(dpy, Pcmap, res_w, res_h, False, False, False, False);
  // Mixes c over the background by opacity a and allocates the result. At a 128, full red 65535
  // over 0 gives 128 * 65535 / 255 = 32896. The products fit an int. c is passed by value, so the
  // caller's tinted colour stays unblended and can be mixed again over another background.
  auto blend_alloc = [&](XColor c, const XColor *bg, int a, int x, int y) -> Pixel {
    if (bg != nullptr) {
      c.red = (unsigned short)((a * (int)c.red + (255 - a) * (int)bg->red) / 255);
      c.green = (unsigned short)((a * (int)c.green + (255 - a) * (int)bg->green) / 255);
      c.blue = (unsigned short)((a * (int)c.blue + (255 - a) * (int)bg->blue) / 255);
    }
    c.flags = DoRed | DoGreen | DoBlue;
    PictureAllocColorImage(dpy, pica, &c, x, y);
    return c.pixel;
  };

  // Second pass over the work area; keep each drawn pixel's tinted colour and pixel.
  std::vector<XColor> tinted(nwork);
  std::vector<Pixel> drawn(nwork);
  for (int y = 0; y < work_h; y++) {
    for (int x = 0; x < work_w; x++) {
      size_t k = (size_t)y * work_w + x;
      int a = opacity[k];
      if (a > 0) {
        XColor c = src_colors[src_index[k]];
        // Tinting comes before the blend, so the tint affects the picture and not the background
        // showing through. At 25 percent, a red of 40000 with a tint red of 0 becomes 75 * 40000 /
        // 100 = 30000.
        if (tint_percent > 0) {
          int p = tint_percent;
          c.red = (unsigned short)(((100 - p) * (int)c.red + p * (int)tint_color.red) / 100);
          c.green = (unsigned short)(((100 - p) * (int)c.green + p * (int)tint_color.green) / 100);
          c.blue = (unsigned short)(((100 - p) * (int)c.blue + p * (int)tint_color.blue) / 100);
        }
        tinted[k] = c;
        const XColor *bg = (a < 255 && have_bg) ? &bg_colors[bg_index[k]] : nullptr;
        drawn[k] = blend_alloc(c, bg, a, x, y);
        XPutPixel(out_im.im->im, x, y, drawn[k]);
        if (out_mask_im.im != nullptr)
          XPutPixel(out_mask_im.im->im, x, y, 1);
      } else {
        if (out_mask_im.im != nullptr)
          XPutPixel(out_mask_im.im->im, x, y, 0);
        // Pixels that are not drawn take an existing pixel value and allocate nothing. With a
        // background they show it unchanged. Without one the value does not matter, because the
        // new mask hides it.
        XPutPixel(out_im.im->im, x, y,
                  have_bg ? XGetPixel(bg_im.im->im, x, y) : XGetPixel(src_im.im->im, x, y));
      }
    }
  }

  // Further repetitions of the work area inside a result that covers the destination.
  if (repeated) {
    for (int oy = 0; oy < res_h; oy += work_h) {
      for (int ox = 0; ox < res_w; ox += work_w) {
        if (ox == 0 && oy == 0)
          continue;
        for (int y = 0; y < work_h && oy + y < res_h; y++) {
          for (int x = 0; x < work_w && ox + x < res_w; x++) {
            size_t k = (size_t)y * work_w + x;
            int rx = ox + x, ry = oy + y;
            int a = opacity[k];
            Pixel p;
            // An opaque pixel looks the same in each repetition, so the pixel from the second pass
            // is reused. A partly transparent one is blended again, from its tinted colour and the
            // background at its own place.
            if (a == 255) {
              p = drawn[k];
            } else if (a > 0) {
              p = blend_alloc(tinted[k], &bg_colors[rep_bg_index[(size_t)ry * res_w + rx]], a, rx,
                              ry);
            } else {
              p = XGetPixel(bg_im.im->im, rx, ry);
            }
            XPutPixel(out_im.im->im, rx, ry, p);
            if (out_mask_im.im != nullptr)
              XPutPixel(out_mask_im.im->im, rx, ry, a > 0 ? 1 : 0);
          }
        }
      }
    }
  }
  // Has to come after the last blend_alloc, since the allocator ends here and its references pass
  // to used. No failure exit follows, so the caller receives them together with the pixmap and
  // must hold or release them.
  PictureCloseImageColorAllocator(dpy, pica, &used->n, &used->pixels, &used->no_limit);

  TPutTImage(dpy, result, g, out_im.im, 0, 0, 0, 0, res_w, res_h);
  if (out_mask != None)
    TPutTImage(dpy, out_mask, mono_gc, out_mask_im.im, 0, 0, 0, 0, res_w, res_h);
  if (tmp_pixmap != None)
    XFreePixmap(dpy, tmp_pixmap);
  if (my_mono_gc != None)
    XFreeGC(dpy, my_mono_gc);
  *new_mask = out_mask;
  return result;
}

} // namespace

/* ---------------------------------------------------------------------------------------------
 * Drawing
 */

void PGraphicsRenderPixmaps(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha,
                            int depth, TarqRenderAttributes *fra, Drawable d, GC gc, GC mono_gc,
                            GC alpha_gc, int src_x, int src_y, int src_w, int src_h, int dest_x,
                            int dest_y, int dest_w, int dest_h, int do_repeat)
{
  int alpha_percent = 100;
  int tint_percent = 0;
  Pixel tint = 0;
  Bool d_is_a_window = False;

  if (fra != nullptr) {
    // The colorset supplies the base values, and the explicit alpha and tint of the attributes are
    // applied after it and override them.
    if ((fra->mask & PICT_DRAW_ICON_COLORSET) && fra->colorset != nullptr) {
      alpha_percent = fra->colorset->icon_alpha_percent;
      tint_percent = fra->colorset->icon_tint_percent;
      tint = fra->colorset->icon_tint;
    }
    if (fra->mask & PICT_DRAW_ADDED_ALPHA)
      alpha_percent = fra->added_alpha_percent;
    if (fra->mask & PICT_DRAW_TINT) {
      tint_percent = fra->tint_percent;
      tint = fra->tint;
    }
    d_is_a_window = (fra->mask & PICT_DRAW_DEST_IS_WINDOW) ? True : False;
  }
  // Both sizes zero means no scaling or tiling was asked for, so the source size is used. One zero
  // alone is left as it is.
  if (dest_w == 0 && dest_h == 0) {
    dest_w = src_w;
    dest_h = src_h;
  }

  Pixmap new_pixmap = None;
  Pixmap new_mask = None;
  RenderPixels used;
  // A picture with no tint, no added alpha and no alpha channel skips composition and is copied or
  // tiled directly. Otherwise Render is tried first, and when it succeeds it has done all the
  // drawing.
  if (tint_percent > 0 || alpha_percent < 100 || alpha != None) {
    if (TRenderRender(dpy, win, pixmap, mask, alpha, depth, alpha_percent, tint, tint_percent, d,
                      gc, alpha_gc, src_x, src_y, src_w, src_h, dest_x, dest_y, dest_w, dest_h,
                      do_repeat))
      return;
    int new_w = 0, new_h = 0;
    Bool new_do_repeat = do_repeat;
    new_pixmap = PCreateRenderPixmap(dpy, win, pixmap, mask, alpha, depth, alpha_percent, tint,
                                     tint_percent, d_is_a_window, d, gc, mono_gc, alpha_gc, src_x,
                                     src_y, src_w, src_h, dest_x, dest_y, dest_w, dest_h,
                                     do_repeat, &new_w, &new_h, &new_do_repeat, &new_mask, &used);
    // From here on the composed pixmap replaces the source: it starts at 0,0, has its own size and
    // has the drawing depth. If composition failed, the original picture is drawn without alpha
    // and tint.
    if (new_pixmap != None) {
      pixmap = new_pixmap;
      src_x = src_y = 0;
      src_w = new_w;
      src_h = new_h;
      depth = Pdepth;
      if (new_mask != None)
        mask = new_mask;
      do_repeat = new_do_repeat;
    }
  }
  // ParentRelative stands for what is already visible there: nothing is left to copy.
  if (pixmap != ParentRelative) {
    if (do_repeat)
      PTileRectangle(dpy, win, pixmap, mask, depth, src_x, src_y, d, gc, mono_gc, dest_x, dest_y,
                     dest_w, dest_h);
    else
      PCopyArea(dpy, pixmap, mask, depth, d, gc, src_x, src_y, src_w, src_h, dest_x, dest_y);
  }
  if (new_pixmap != None)
    XFreePixmap(dpy, new_pixmap);
  if (new_mask != None)
    XFreePixmap(dpy, new_mask);
  // The colours are on d now: d holds them until its owner frees it.
  hold_colors(dpy, d, used);
}

void PGraphicsRenderPicture(Display *dpy, Window win, TarqPicture *p, TarqRenderAttributes *fra,
                            Drawable d, GC gc, GC mono_gc, GC alpha_gc, int src_x, int src_y,
                            int src_w, int src_h, int dest_x, int dest_y, int dest_w, int dest_h,
                            int do_repeat)
{
  PGraphicsRenderPixmaps(dpy, win, p->picture, p->mask, p->alpha, p->depth, fra, d, gc, mono_gc,
                         alpha_gc, src_x, src_y, src_w, src_h, dest_x, dest_y, dest_w, dest_h,
                         do_repeat);
}

void PGraphicsCopyPixmaps(Display *dpy, Pixmap pixmap, Pixmap mask, Pixmap alpha, int depth,
                          Drawable d, GC gc, int src_x, int src_y, int src_w, int src_h,
                          int dest_x, int dest_y)
{
  // Source and destination size are the same and no attributes are given, so an alpha channel in
  // the picture is the only thing that can lead to composition.
  PGraphicsRenderPixmaps(dpy, None, pixmap, mask, alpha, depth, nullptr, d, gc, None, None, src_x,
                         src_y, src_w, src_h, dest_x, dest_y, src_w, src_h, False);
}

void PGraphicsCopyTarqPicture(Display *dpy, TarqPicture *p, Drawable d, GC gc, int src_x,
                              int src_y, int src_w, int src_h, int dest_x, int dest_y)
{
  PGraphicsRenderPicture(dpy, None, p, nullptr, d, gc, None, None, src_x, src_y, src_w, src_h,
                         dest_x, dest_y, src_w, src_h, False);
}

void PGraphicsTileRectangle(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha,
                            int depth, Drawable d, GC gc, GC mono_gc, int src_x, int src_y, int,
                            int, int dest_x, int dest_y, int dest_w, int dest_h)
{
  PGraphicsRenderPixmaps(dpy, win, pixmap, mask, alpha, depth, nullptr, d, gc, mono_gc, None,
                         src_x, src_y, dest_w, dest_h, dest_x, dest_y, dest_w, dest_h, True);
}

/* ---------------------------------------------------------------------------------------------
 * Stretched and tiled pictures
 */

namespace {

// Wraps freshly made pixmaps in a picture. The depth is taken over from the source, since
// stretching and tiling change only the size.
TarqPicture *new_derived_picture(TarqPicture *src, Pixmap pixmap, Pixmap mask, Pixmap alpha,
                                 int width, int height)
{
  TarqPicture *q = PLoadTarqPictureFromPixmap(nullptr, None, nullptr, pixmap, mask, alpha, width,
                                              height, 0, nullptr, 0);
  q->depth = src->depth;
  return q;
}

// CreateTiledPixmap draws with the caller's GC; one is made for the call when none is given.
Pixmap tile_with(Display *dpy, Pixmap src, int w, int h, int dw, int dh, int depth, GC gc)
{
  GC my_gc = None;
  if (gc == None)
    gc = my_gc = tarqlib_XCreateGC(dpy, src, 0, nullptr);
  Pixmap p = CreateTiledPixmap(dpy, src, w, h, dw, dh, depth, gc);
  if (my_gc != None)
    XFreeGC(dpy, my_gc);
  return p;
}

} // namespace

TarqPicture *PGraphicsCreateStretchPicture(Display *dpy, Window, TarqPicture *src,
                                           int dest_width, int dest_height, GC gc, GC mono_gc,
                                           GC alpha_gc)
{
  if (src == nullptr || src->picture == None)
    return nullptr;
  // Picture, mask and alpha are stretched separately, each with its own GC, because the three can
  // differ in depth and a GC fits only one depth. A missing mask or alpha stays None in the new
  // picture.
  Pixmap pixmap = CreateStretchPixmap(dpy, src->picture, src->width, src->height, src->depth,
                                      dest_width, dest_height, gc);
  if (pixmap == None)
    return nullptr;
  Pixmap mask = None, alpha = None;
  if (src->mask != None)
    mask = CreateStretchPixmap(dpy, src->mask, src->width, src->height, 1, dest_width,
                               dest_height, mono_gc);
  if (src->alpha != None)
    alpha = CreateStretchPixmap(dpy, src->alpha, src->width, src->height, TRenderGetAlphaDepth(),
                                dest_width, dest_height, alpha_gc);
  return new_derived_picture(src, pixmap, mask, alpha, dest_width, dest_height);
}

TarqPicture *PGraphicsCreateTiledPicture(Display *dpy, Window, TarqPicture *src, int dest_width,
                                         int dest_height, GC gc, GC mono_gc, GC alpha_gc)
{
  if (src == nullptr || src->picture == None)
    return nullptr;
  // Picture, mask and alpha are tiled to the same size so that they still line up. When no GC is
  // given, tile_with creates it from the pixmap being tiled, which gives it the right depth in
  // each case.
  Pixmap pixmap = tile_with(dpy, src->picture, src->width, src->height, dest_width, dest_height,
                            src->depth, gc);
  if (pixmap == None)
    return nullptr;
  Pixmap mask = None, alpha = None;
  if (src->mask != None)
    mask = tile_with(dpy, src->mask, src->width, src->height, dest_width, dest_height, 1, mono_gc);
  if (src->alpha != None)
    alpha = tile_with(dpy, src->alpha, src->width, src->height, dest_width, dest_height,
                      TRenderGetAlphaDepth(), alpha_gc);
  return new_derived_picture(src, pixmap, mask, alpha, dest_width, dest_height);
}

/* ---------------------------------------------------------------------------------------------
 * Transparency and tinted rectangles
 */

int TSetBackingStore(Display *dpy, Window win, int backing_store)
{
  XWindowAttributes xwa;
  if (!XGetWindowAttributes(dpy, win, &xwa))
    return -1;
  // Returns -1 both when the window cannot be queried and when nothing had to change. Callers
  // therefore restore only for results of 0 or more, which are the old settings.
  if (xwa.backing_store == backing_store)
    return -1;
  XSetWindowAttributes xswa;
  xswa.backing_store = backing_store;
  XChangeWindowAttributes(dpy, win, CWBackingStore, &xswa);
  return xwa.backing_store;
}

// Returns a new pixmap with what win shows at the given place, tinted if wanted, or None. With
// parent_relative the window is first repainted with its parent's background, and the area is cut
// to the screen, so the pixmap can be smaller than requested. The caller frees it with
// PGraphicsFreePixmap, because it may hold colours.
Pixmap PGraphicsCreateTransparency(Display *dpy, Window win, TarqRenderAttributes *fra, GC gc,
                                   int x, int y, int width, int height, int parent_relative)
{
  Pixel tint = (fra != nullptr) ? fra->tint : 0;
  int tint_percent = (fra != nullptr) ? fra->tint_percent : 0;
  int old_backing_store = -1;
  Pixmap dp = None;

  if (parent_relative) {
    // Asks the server to keep the window's contents, so that more than its uncovered parts may be
    // readable. The previous setting is put back on each way out.
    old_backing_store = TSetBackingStore(dpy, win, Always);
    // The clear below paints the parent's background into the window. The window keeps this
    // background setting after the call.
    XSetWindowBackgroundPixmap(dpy, win, ParentRelative);
    XClearArea(dpy, win, x, y, width, height, False);
    XSync(dpy, False);

    Window root, child;
    int gx, gy, rx, ry;
    unsigned int gw, gh, bw, gdepth;
    bool ok = XGetGeometry(dpy, win, &root, &gx, &gy, &gw, &gh, &bw, &gdepth) != 0;
    if (ok) {
      XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
      int sw = DisplayWidth(dpy, DefaultScreen(dpy));
      int sh = DisplayHeight(dpy, DefaultScreen(dpy));
      if (rx >= sw || ry >= sh)
        ok = false;
      // Cuts off what lies left of the screen and moves the start by the same amount. With x 10,
      // rx -30 and width 100, x becomes 40, width 70 and rx 0. The rows are handled alike below.
      if (ok && rx < 0) {
        x -= rx;
        width += rx;
        rx = 0;
      }
      if (ok && ry < 0) {
        y -= ry;
        height += ry;
        ry = 0;
      }
      if (width <= 0 || height <= 0)
        ok = false;
      if (ok) {
        // Cuts at the right edge: with rx 1900, width 100 and a 1920 pixel wide screen, 20 columns
        // remain. The earlier test that rx is below sw keeps the width above zero.
        if (rx + width > sw)
          width = sw - rx;
        if (ry + height > sh)
          height = sh - ry;
      }
    }
    if (!ok) {
      if (old_backing_store >= 0)
        TSetBackingStore(dpy, win, old_backing_store);
      return None;
    }
  }

  if (TRenderGetExtensionSupported()) {
    dp = XCreatePixmap(dpy, win, width, height, Pdepth);
    // Render draws into the new pixmap at 0,0. If it declines, the pixmap is freed and dp goes
    // back to None, which leads into the software path below.
    if (dp != None &&
        !TRenderRender(dpy, win, ParentRelative, None, None, Pdepth, 100, tint, tint_percent, dp,
                       gc, None, x, y, width, height, 0, 0, width, height, False)) {
      XFreePixmap(dpy, dp);
      dp = None;
    }
  }
  if (dp == None) {
    int new_w, new_h;
    Bool new_do_repeat;
    Pixmap new_mask = None;
    RenderPixels used;
    // The window is both source and drawable here, so the source and destination positions are the
    // same, and the composed pixmap itself is the result.
    dp = PCreateRenderPixmap(dpy, win, ParentRelative, None, None, Pdepth, 100, tint,
                             tint_percent, True, win, gc, None, None, x, y, width, height, x, y,
                             width, height, False, &new_w, &new_h, &new_do_repeat, &new_mask,
                             &used);
    if (new_mask != None)
      XFreePixmap(dpy, new_mask);
    // The pixmap holds its colours until its owner frees it with PGraphicsFreePixmap.
    if (dp != None)
      hold_colors(dpy, dp, used);
    else
      used.release(dpy);
  }
  if (old_backing_store >= 0)
    TSetBackingStore(dpy, win, old_backing_store);
  return dp;
}

void PGraphicsTintRectangle(Display *dpy, Window win, Pixel tint, int tint_percent, Drawable dest,
                            Bool dest_is_a_window, GC gc, GC, GC alpha_gc, int dest_x, int dest_y,
                            int dest_w, int dest_h)
{
  if (TRenderRender(dpy, win, ParentRelative, None, None, Pdepth, 100, tint, tint_percent, win,
                    gc, alpha_gc, dest_x, dest_y, dest_w, dest_h, dest_x, dest_y, dest_w, dest_h,
                    False))
    return;
  // The software path reads the destination back as a window, so without Render any other drawable
  // is left unchanged.
  if (!dest_is_a_window)
    return;
  // Zeroing the attributes leaves the colorset unset and the unused fields defined. Only the tint
  // and the window flag are then filled in.
  TarqRenderAttributes fra;
  memset(&fra, 0, sizeof(fra));
  fra.mask = PICT_DRAW_TINT | PICT_DRAW_DEST_IS_WINDOW;
  fra.tint = tint;
  fra.tint_percent = tint_percent;
  // Passing False for parent_relative takes what the window shows now, without clearing it first,
  // so the tint is applied to the current contents.
  Pixmap p = PGraphicsCreateTransparency(dpy, dest, &fra, gc, dest_x, dest_y, dest_w, dest_h,
                                         False);
  if (p == None)
    return;
  GC g = (gc != None) ? gc : PictureDefaultGC(dpy, dest);
  XCopyArea(dpy, p, dest, g, 0, 0, dest_w, dest_h, dest_x, dest_y);
  // The window now shows the colours of the pixmap, so it takes over their references. This has to
  // come before the pixmap is freed, while its id still stands for it.
  move_colors(dpy, p, dest);
  XFreePixmap(dpy, p);
}

// For callers that copy a pixmap to another drawable themselves. The same drawable on both sides
// is left alone, as its references are already in the right place.
void PGraphicsMoveDrawableColors(Display *dpy, Drawable from, Drawable to)
{
  if (from != to)
    move_colors(dpy, from, to);
}

// Gives back the colour references that drawing recorded for d. Call it before d is destroyed or
// when its contents are no longer shown. A drawable without an entry is ignored, so a second call
// does nothing.
void PGraphicsFreeDrawableColors(Display *dpy, Drawable d)
{
  auto it = held_colors.find(d);
  if (it == held_colors.end())
    return;
  free_pixels(dpy, it->second.pixels, 0);
  free_pixels(dpy, it->second.no_limit_pixels, 1);
  held_colors.erase(it);
}

void PGraphicsFreePixmap(Display *dpy, Pixmap pixmap)
{
  // None and ParentRelative are special values and not pixmaps of the server, so there is nothing
  // to free for them.
  if (pixmap == None || pixmap == ParentRelative)
    return;
  PGraphicsFreeDrawableColors(dpy, pixmap);
  XFreePixmap(dpy, pixmap);
}

/* ---------------------------------------------------------------------------------------------
 * Dithering and bitmaps
 */

namespace {

// Makes a dithered pixmap of the output size by repeating the input over it. It works only for
// sources of the drawing depth and returns None for other depths, for empty sizes and when an
// image cannot be read or created. The caller owns the returned pixmap.
Pixmap PCreateDitherPixmap(Display *dpy, Window win, Drawable src, Pixmap mask, int depth, GC gc,
                           int in_width, int in_height, int out_width, int out_height)
{
  if ((unsigned)depth != Pdepth || in_width <= 0 || in_height <= 0 || out_width <= 0 ||
      out_height <= 0)
    return None;
  TImageOwner src_im(dpy, TGetTImage(dpy, src, Pvisual, Pdepth, 0, 0, in_width, in_height,
                                     AllPlanes, ZPixmap));
  if (src_im.im == nullptr)
    return None;
  TImageOwner mask_im(dpy);
  if (mask != None) {
    mask_im.im = TGetTImage(dpy, mask, Pvisual, 1, 0, 0, in_width, in_height, AllPlanes, ZPixmap);
    if (mask_im.im == nullptr)
      return None;
  }
  Pixmap out = XCreatePixmap(dpy, win, out_width, out_height, Pdepth);
  TImageOwner out_im(dpy, TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, out_width, out_height));
  if (out == None || out_im.im == nullptr) {
    if (out != None)
      XFreePixmap(dpy, out);
    return None;
  }

  // The source colours are queried once for the input size and reused for each repetition.
  std::vector<XColor> colors((size_t)in_width * in_height);
  for (int y = 0; y < in_height; y++)
    for (int x = 0; x < in_width; x++)
      colors[(size_t)y * in_width + x].pixel = XGetPixel(src_im.im->im, x, y);
  query_colors(dpy, colors);

  for (int y = 0; y < out_height; y++) {
    // Wraps around in the input: with an input height of 32, output row 70 reads source row 6.
    int sy = y % in_height;
    for (int x = 0; x < out_width; x++) {
      int sx = x % in_width;
      if (mask_im.im == nullptr || XGetPixel(mask_im.im->im, sx, sy)) {
        // Works on a copy, because the allocation writes its result into the colour and later
        // repetitions need the original.
        XColor c = colors[(size_t)sy * in_width + sx];
        c.flags = DoRed | DoGreen | DoBlue;
        // The dither position is the output position and not the source position, so the dither
        // pattern runs on across the seams between repetitions.
        PictureAllocColorAllProp(dpy, Pcmap, &c, x, y, False, False, True);
        XPutPixel(out_im.im->im, x, y, c.pixel);
      } else {
        // Pixels outside the mask keep their source value and are neither dithered nor allocated.
        XPutPixel(out_im.im->im, x, y, XGetPixel(src_im.im->im, sx, sy));
      }
    }
  }
  GC g = (gc != None) ? gc : PictureDefaultGC(dpy, win);
  TPutTImage(dpy, out, g, out_im.im, 0, 0, 0, 0, out_width, out_height);
  return out;
}

} // namespace

Pixmap PGraphicsCreateDitherPixmap(Display *dpy, Window win, Drawable src, Pixmap mask, int depth,
                                   GC gc, int in_width, int in_height, int out_width,
                                   int out_height)
{
  return PCreateDitherPixmap(dpy, win, src, mask, depth, gc, in_width, in_height, out_width,
                             out_height);
}

// Turns a rectangle of a bitmap into a new pixmap of the given depth, starting at 0,0. Set bits
// get the foreground of the GC and clear bits its background, so a passed GC must match that
// depth. The caller frees the pixmap.
Pixmap PictureBitmapToPixmap(Display *dpy, Window win, Pixmap src, int depth, GC gc, int src_x,
                             int src_y, int src_w, int src_h)
{
  Pixmap p = XCreatePixmap(dpy, win, src_w, src_h, depth);
  if (p == None)
    return None;
  GC g = (gc != None) ? gc : PictureDefaultGC(dpy, win);
  if (g != None)
    XCopyPlane(dpy, src, p, g, src_x, src_y, src_w, src_h, 0, 0, 1);
  return p;
}
