// Render extension layer: probes RENDER, finds the picture formats, keeps the shade and tint pictures, and tints and composes pictures on the server.
#include "TRender.h"

#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
#include <stdio.h>
#include <string.h>

// Draws pictures on the X server through the RENDER extension, returning 0 from the drawing calls
// when the extension or a needed format is absent. TRenderInit probes first; the first drawing
// call then looks up the picture formats, once. Pictures for the caller's drawables live for a
// single call, while the one-pixel shade and tint pictures are kept in file-level state and
// refilled when their values change. TRenderRender prepares a source and a mask, tints the source
// through TRenderTintPicture, and composes the result over the destination.
static_assert(sizeof(TRenderPicture) == sizeof(Picture), "TRenderPicture is a Picture id");

namespace {

int render_supported = 0;
// Real X opcodes and error codes are never negative, so this value cannot match one while the
// extension is absent.
int render_major = -10000;
int render_event_base = 0;
int render_error_base = -10000;
int alpha_depth = 8;

// Set before the lookup starts, so a failed lookup is neither repeated nor reported again.
bool formats_looked_up = false;
XRenderPictFormat *visual_format = nullptr;
XRenderPictFormat *alpha_format = nullptr;
XRenderPictFormat *mask_format = nullptr;
XRenderPictFormat *direct_format = nullptr;
XRenderPictFormat *absolute_format = nullptr;

Pixmap shade_pixmap = None;
Picture shade_picture = None;
// Describes the shade's contents only once the picture has been filled; is_new covers the time
// before that.
int saved_alpha_percent = 0;

Pixmap tint_pixmap = None;
Picture tint_picture = None;
Pixel saved_tint = 0;
int saved_tint_percent = 0;

// Indexed by the distance from render_error_base, so the order must follow the extension's error
// numbering.
const char *const render_error_names[] = {"BadPictFormat", "BadPicture", "BadPictOp",
                                          "BadGlyphSet", "BadGlyph"};

// Asks for the first direct format that matches. Type and depth are compared in each lookup, the
// channels only where mask names them, so the zeros passed for colours in an alpha-only lookup are
// ignored. Each channel is given as a bit position and a value mask: red at 16 with 255 means bits
// 16 to 23.
XRenderPictFormat *find_direct(Display *dpy, unsigned long mask, int depth, int alpha,
                               int alpha_mask, int red, int red_mask, int green, int green_mask,
                               int blue, int blue_mask)
{
  XRenderPictFormat pf;
  memset(&pf, 0, sizeof(pf));
  pf.type = PictTypeDirect;
  pf.depth = depth;
  pf.direct.alpha = (short)alpha;
  pf.direct.alphaMask = (short)alpha_mask;
  pf.direct.red = (short)red;
  pf.direct.redMask = (short)red_mask;
  pf.direct.green = (short)green;
  pf.direct.greenMask = (short)green_mask;
  pf.direct.blue = (short)blue;
  pf.direct.blueMask = (short)blue_mask;
  return XRenderFindFormat(dpy, mask | PictFormatType | PictFormatDepth, &pf, 0);
}

constexpr unsigned long ALPHA_ONLY = PictFormatAlpha | PictFormatAlphaMask;
constexpr unsigned long ALL_CHANNELS = PictFormatAlpha | PictFormatAlphaMask | PictFormatRed |
                                       PictFormatRedMask | PictFormatGreen |
                                       PictFormatGreenMask | PictFormatBlue |
                                       PictFormatBlueMask;

// The server reads only the attributes named in valuemask, so without a repeat or clip request the
// picture gets the protocol defaults. The caller must free the result.
Picture create_picture(Display *dpy, Drawable d, XRenderPictFormat *fmt, int do_repeat,
                       Pixmap clip_mask)
{
  XRenderPictureAttributes pa;
  unsigned long valuemask = 0;
  memset(&pa, 0, sizeof(pa));
  if (do_repeat) {
    pa.repeat = True;
    valuemask |= CPRepeat;
  }
  if (clip_mask != None) {
    pa.clip_mask = clip_mask;
    valuemask |= CPClipMask;
  }
  return XRenderCreatePicture(dpy, d, fmt, valuemask, &pa);
}

// A fresh pixmap of the drawing depth holding the w x h area of from at (x, y), or None.
Pixmap copy_to_new_pixmap(Display *dpy, Window win, Drawable from, GC gc, int x, int y, int w,
                          int h)
{
  GC copy_gc = (gc != None) ? gc : PictureDefaultGC(dpy, win);
  Pixmap p = XCreatePixmap(dpy, win, (unsigned)w, (unsigned)h, Pdepth);
  if (p != None)
    XCopyArea(dpy, from, p, copy_gc, x, y, (unsigned)w, (unsigned)h, 0, 0);
  return p;
}

// TRenderVisualInit stops at its first failure, leaving the later formats null. A non-null
// absolute_format therefore implies that direct_format was found too, although it is not tested
// here.
bool have_formats(void)
{
  return visual_format != nullptr && alpha_format != nullptr && mask_format != nullptr &&
         absolute_format != nullptr;
}

} // namespace

void TRenderInit(Display *dpy)
{
  alpha_depth = 8;
  render_supported =
      XQueryExtension(dpy, "RENDER", &render_major, &render_event_base, &render_error_base) ? 1
                                                                                              : 0;
  if (render_supported)
    return;
  // The failed query may have written to these variables, so the impossible values are put back.
  render_major = -10000;
  render_error_base = -10000;
  render_supported = 0;
  int n = 0;
  int *depths = XListDepths(dpy, DefaultScreen(dpy), &n);
  // Stays 0 when no listed depth reaches 8. A screen listing 1, 24 and 32 gives 24.
  alpha_depth = 0;
  if (depths != nullptr) {
    // Depth 8 when the screen has it, else the smallest deeper one.
    for (int i = 0; i < n; i++) {
      if (depths[i] == 8) {
        alpha_depth = 8;
        break;
      }
      if (depths[i] > 8 && (alpha_depth == 0 || depths[i] < alpha_depth))
        alpha_depth = depths[i];
    }
    XFree(depths);
  }
}

int TRenderGetExtensionSupported(void)
{
  return render_supported;
}

int TRenderGetMajorOpCode(void)
{
  return render_major;
}

int TRenderGetErrorCodeBase(void)
{
  return render_error_base;
}

int TRenderGetAlphaDepth(void)
{
  return alpha_depth;
}

int TRenderGetErrorText(int code, char *msg)
{
  if (!render_supported)
    return 0;
  if (code >= render_error_base && code <= render_error_base + 4) {
    // The longest name is "BadPictFormat", so msg needs room for at least 14 bytes.
    strcpy(msg, render_error_names[code - render_error_base]);
    return 1;
  }
  return 0;
}

void TRenderVisualInit(Display *dpy)
{
  if (!render_supported || formats_looked_up)
    return;
  formats_looked_up = true;
  visual_format = XRenderFindVisualFormat(dpy, Pvisual);
  if (visual_format == nullptr) {
    fprintf(stderr, "[tarqlibs][TRenderInit] -- ERROR: fail to create XRender Visual Format\n");
    return;
  }
  // Eight bits of opacity per pixel, for the shade picture and for alpha channels.
  alpha_format = find_direct(dpy, ALPHA_ONLY, 8, 0, 255, 0, 0, 0, 0, 0, 0);
  if (alpha_format == nullptr) {
    fprintf(stderr, "[tarqlibs][TRenderInit] -- ERROR: fail to create XRender Alpha Format\n");
    return;
  }
  // One bit per pixel, so that a plain bitmap mask can serve as a picture.
  mask_format = find_direct(dpy, ALPHA_ONLY, 1, 0, 1, 0, 0, 0, 0, 0, 0);
  if (mask_format == nullptr) {
    fprintf(stderr, "[tarqlibs][TRenderInit] -- ERROR: fail to create XRender Mask Format\n");
    return;
  }
  direct_format = find_direct(dpy, ALL_CHANNELS, 24, 0, 0, 16, 255, 8, 255, 0, 255);
  if (direct_format == nullptr) {
    fprintf(stderr, "[tarqlibs][TRenderInit] -- ERROR: fail to create XRender Direct Format\n");
    return;
  }
  // Eight bits each for alpha, red, green and blue. The tint picture needs this format because it
  // must hold a colour together with its strength.
  absolute_format = find_direct(dpy, ALL_CHANNELS, 32, 24, 255, 16, 255, 8, 255, 0, 255);
  if (absolute_format == nullptr) {
    fprintf(stderr,
            "[tarqlibs][TRenderInit] -- ERROR: fail to create XRender Absolute Format\n");
    return;
  }
}

int TRenderCompositeAndCheck(Display *dpy, int op, TRenderPicture src, TRenderPicture alpha,
                             TRenderPicture dest, int x, int y, int a_x, int a_y, int d_x,
                             int d_y, int d_w, int d_h)
{
  // The request is only queued and 1 is returned without waiting; Xlib delivers a protocol error
  // later, through the error handler.
  XRenderComposite(dpy, op, src, alpha, dest, x, y, a_x, a_y, d_x, d_y, (unsigned)d_w,
                   (unsigned)d_h);
  return 1;
}

// Returns a one-pixel repeating alpha picture that, used as a mask, gives uniform opacity over an
// area of any size. The picture is shared and owned by this layer: callers must not free it, and
// the next call with another percentage changes what an earlier caller holds.
TRenderPicture TRenderCreateShadePicture(Display *dpy, Window win, int alpha_percent)
{
  if (!render_supported)
    return 0;
  TRenderVisualInit(dpy);
  if (alpha_format == nullptr)
    return 0;
  bool is_new = false;
  if (shade_pixmap == None) {
    shade_pixmap = XCreatePixmap(dpy, win, 1, 1, 8);
    is_new = true;
  }
  if (shade_pixmap != None && shade_picture == None) {
    shade_picture = create_picture(dpy, shade_pixmap, alpha_format, 1, None);
    is_new = true;
  }
  if (shade_picture == None)
    return 0;
  // A new pixmap has undefined contents, so it is filled even when the requested percentage equals
  // the saved one, as with a first request for 0.
  if (is_new || alpha_percent != saved_alpha_percent) {
    XRenderColor color;
    color.red = color.green = color.blue = 0;
    // Scales 0..100 to 16 bits: 50 gives 32767 and 100 gives 65535. A percentage above 100 would
    // wrap in the cast.
    color.alpha = (unsigned short)(alpha_percent * 65535 / 100);
    // PictOpSrc replaces the pixel; an operator that blends would mix in the former opacity.
    XRenderFillRectangle(dpy, PictOpSrc, shade_picture, &color, 0, 0, 1, 1);
    saved_alpha_percent = alpha_percent;
  }
  return shade_picture;
}

// Lays a uniform colour over the given area of dest_picture, with tint_percent as its opacity. The
// colour sits in a cached repeating pixel, so painting again with the same tint and strength skips
// the round trip of XQueryColor.
int TRenderTintPicture(Display *dpy, Window win, Pixel tint, int tint_percent,
                       TRenderPicture dest_picture, int dest_x, int dest_y, int dest_w,
                       int dest_h)
{
  if (!render_supported)
    return 0;
  TRenderVisualInit(dpy);
  if (absolute_format == nullptr)
    return 0;
  bool is_new = false;
  if (tint_pixmap == None) {
    tint_pixmap = XCreatePixmap(dpy, win, 1, 1, 32);
    if (tint_pixmap == None)
      return 0;
    is_new = true;
  }
  if (tint_picture == None) {
    tint_picture = create_picture(dpy, tint_pixmap, absolute_format, 1, None);
    if (tint_picture == None)
      return 0;
    is_new = true;
  }
  if (is_new || tint != saved_tint || tint_percent != saved_tint_percent) {
    float p = (float)tint_percent / 100.0f;
    XColor c;
    c.pixel = tint;
    XQueryColor(dpy, Pcmap, &c);
    // Premultiplied: each channel carries the tint strength.
    XRenderColor color;
    // At 50 percent a full red of 65535 becomes 32767, and alpha becomes 32767 as well. PictOpOver
    // then adds this to the destination scaled by the remaining half.
    color.red = (unsigned short)((float)c.red * p);
    color.green = (unsigned short)((float)c.green * p);
    color.blue = (unsigned short)((float)c.blue * p);
    color.alpha = (unsigned short)(p * 65535.0f);
    XRenderFillRectangle(dpy, PictOpSrc, tint_picture, &color, 0, 0, 1, 1);
    saved_tint = tint;
    saved_tint_percent = tint_percent;
  }
  // An opaque mask leaves the strength to the tint's own alpha. This call also resets the shared
  // shade to 100, so a caller wanting another shade must request it after tinting.
  Picture shade = TRenderCreateShadePicture(dpy, win, 100);
  return TRenderCompositeAndCheck(dpy, PictOpOver, tint_picture, shade, dest_picture, 0, 0, 0, 0,
                                  dest_x, dest_y, dest_w, dest_h);
}

int TRenderTintRectangle(Display *dpy, Window win, Pixmap mask, Pixel tint, int tint_percent,
                         Drawable d, int dest_x, int dest_y, int dest_w, int dest_h)
{
  if (!render_supported)
    return 0;
  TRenderVisualInit(dpy);
  if (!have_formats())
    return 0;
  // The mask becomes the picture's clip, so only pixels whose mask bit is set are tinted; with
  // None the whole rectangle is.
  Picture picture = create_picture(dpy, d, visual_format, 0, mask);
  if (picture == None)
    return 0;
  int rc = TRenderTintPicture(dpy, win, tint, tint_percent, picture, dest_x, dest_y, dest_w,
                              dest_h);
  XRenderFreePicture(dpy, picture);
  return rc;
}

// Works in stages: obtain a source picture of the drawing depth, tint it, build one mask that
// combines shape and opacity, then compose. Later failures jump to cleanup, which frees whatever
// exists by then and returns rc, still 0.
int TRenderRender(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha, int depth,
                  int added_alpha_percent, Pixel tint, int tint_percent, Drawable d, GC gc,
                  GC alpha_gc, int src_x, int src_y, int src_w, int src_h, int dest_x,
                  int dest_y, int dest_w, int dest_h, int do_repeat)
{
  if (!render_supported)
    return 0;
  TRenderVisualInit(dpy);
  if (!have_formats())
    return 0;

  // The mask offset is tracked apart from the source offset. Copying the source into a temporary
  // pixmap resets src_x and src_y, while the caller's mask or alpha must still be read at the
  // original position.
  int ax = src_x, ay = src_y;
  // Everything starts as None so that cleanup can tell what was created, whichever stage was
  // reached.
  Pixmap tmp_src = None;
  Pixmap tmp_alpha = None;
  Picture src_picture = None;
  Picture alpha_picture = None;
  Picture mask_picture = None;
  Picture dest_picture = None;
  Picture final_mask = None;
  int rc = 0;

  // The visual format fits only pixmaps of depth Pdepth, so one of another depth, such as a bitmap
  // of depth 1, is converted first. The conversion takes just the source area, which then starts
  // at 0, 0.
  if (pixmap != None && pixmap != ParentRelative && (unsigned int)depth != Pdepth) {
    tmp_src = PictureBitmapToPixmap(dpy, win, pixmap, Pdepth, gc, src_x, src_y, src_w, src_h);
    if (tmp_src == None)
      return 0;
    src_x = src_y = 0;
  }

  if (pixmap == ParentRelative) {
    // ParentRelative is no drawable; the current contents of win serve as the source instead.
    tmp_src = copy_to_new_pixmap(dpy, win, win, gc, src_x, src_y, src_w, src_h);
    src_x = src_y = 0;
  } else if (tint_percent > 0 && tmp_src == None && pixmap != None) {
    // Tinting works on a copy so that the caller's pixmap stays as it was.
    tmp_src = copy_to_new_pixmap(dpy, win, pixmap, gc, src_x, src_y, src_w, src_h);
    src_x = src_y = 0;
  } else if (tmp_src == None && pixmap != None) {
    src_picture = create_picture(dpy, pixmap, visual_format, do_repeat, None);
  }
  // Covers all three kinds of temporary source: converted, copied from the window, or copied for
  // tinting.
  if (tmp_src != None && src_picture == None)
    src_picture = create_picture(dpy, tmp_src, visual_format, do_repeat, None);
  if (src_picture == None)
    goto cleanup;

  // With a tint the source is always one of the temporary copies, so this paints nothing the
  // caller owns. The result is ignored: if tinting fails, the picture is still drawn untinted.
  if (tint_percent > 0)
    TRenderTintPicture(dpy, win, tint, tint_percent, src_picture, src_x, src_y, src_w, src_h);

  // With no opacity to add, the caller's alpha or mask can be used directly, without a scratch
  // pixmap.
  if (added_alpha_percent >= 100) {
    if (alpha != None) {
      alpha_picture = create_picture(dpy, alpha, alpha_format, do_repeat, None);
      final_mask = alpha_picture;
    } else if (mask != None) {
      mask_picture = create_picture(dpy, mask, mask_format, do_repeat, None);
      final_mask = mask_picture;
    } else {
      final_mask = TRenderCreateShadePicture(dpy, win, 100);
      if (final_mask == None)
        goto cleanup;
      // The shade is one repeating pixel, so no offset into it is needed.
      ax = ay = 0;
    }
  } else {
    if (alpha != None) {
      // The scaling below writes into the alpha channel, so it works on a copy and the caller's
      // pixmap keeps its values.
      tmp_alpha = XCreatePixmap(dpy, win, (unsigned)src_w, (unsigned)src_h, 8);
      if (tmp_alpha != None) {
        GC agc = alpha_gc;
        bool own_gc = false;
        if (agc == None) {
          // A GC works only with drawables of its own depth, so one made for the drawing depth
          // cannot serve this 8-bit pixmap.
          agc = tarqlib_XCreateGC(dpy, tmp_alpha, 0, nullptr);
          own_gc = true;
        }
        XCopyArea(dpy, alpha, tmp_alpha, agc, ax, ay, (unsigned)src_w, (unsigned)src_h, 0, 0);
        if (own_gc)
          XFreeGC(dpy, agc);
        alpha_picture = create_picture(dpy, tmp_alpha, alpha_format, do_repeat, None);
      }
      ax = ay = 0;
    } else if (mask != None) {
      // A one-bit mask cannot hold partial opacity, so the product goes into an 8-bit pixmap. It
      // is cleared because new pixmaps have undefined contents. Here ax and ay keep the source
      // position, as the mask itself is not copied.
      tmp_alpha = XCreatePixmap(dpy, win, (unsigned)src_w, (unsigned)src_h, 8);
      if (tmp_alpha != None) {
        alpha_picture = create_picture(dpy, tmp_alpha, alpha_format, do_repeat, None);
        XRenderColor clear = {0, 0, 0, 0};
        XRenderFillRectangle(dpy, PictOpSrc, alpha_picture, &clear, 0, 0, (unsigned)src_w,
                             (unsigned)src_h);
      }
      mask_picture = create_picture(dpy, mask, mask_format, do_repeat, None);
    } else {
      ax = ay = 0;
    }
    // Requested only after the tint step, which sets the same shared picture to 100 percent.
    Picture shade = TRenderCreateShadePicture(dpy, win, added_alpha_percent);
    if (shade == None)
      goto cleanup;
    // For alpha values PictOpAtopReverse leaves the product of shade and mask. At 50 percent an
    // alpha of 200 becomes about 100; a set mask bit becomes about half of 255, and a clear one
    // stays 0.
    if (alpha_picture != None) {
      if (alpha != None) {
        // Multiply the copied alpha values by the opacity.
        TRenderCompositeAndCheck(dpy, PictOpAtopReverse, shade, alpha_picture, alpha_picture, 0,
                                 0, ax, ay, 0, 0, src_w, src_h);
      } else {
        // The cleared alpha becomes the mask scaled to the opacity.
        TRenderCompositeAndCheck(dpy, PictOpAtopReverse, shade, mask_picture, alpha_picture, 0,
                                 0, ax, ay, 0, 0, src_w, src_h);
      }
      // The product was written from 0, 0 of the scratch pixmap, so the final composition must
      // read it from there.
      ax = ay = 0;
      final_mask = alpha_picture;
    } else {
      // Without a per-pixel alpha picture the shade alone gives one opacity for the whole area.
      final_mask = shade;
    }
  }

  dest_picture = create_picture(dpy, d, visual_format, 0, None);
  // rc becomes 1 only here, so a missing destination picture still reports 0.
  if (dest_picture != None)
    rc = TRenderCompositeAndCheck(dpy, PictOpOver, src_picture, final_mask, dest_picture, src_x,
                                  src_y, ax, ay, dest_x, dest_y, dest_w, dest_h);

cleanup:
  if (dest_picture != None)
    XRenderFreePicture(dpy, dest_picture);
  if (src_picture != None)
    XRenderFreePicture(dpy, src_picture);
  // The cached shade must outlive this call. final_mask is only another name for one of these
  // pictures and is not freed itself.
  if (alpha_picture != None && alpha_picture != shade_picture)
    XRenderFreePicture(dpy, alpha_picture);
  if (mask_picture != None)
    XRenderFreePicture(dpy, mask_picture);
  if (tmp_alpha != None)
    XFreePixmap(dpy, tmp_alpha);
  if (tmp_src != None)
    XFreePixmap(dpy, tmp_src);
  return rc;
}
