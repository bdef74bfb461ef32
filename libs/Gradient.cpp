// Gradients: parsing of gradient texts, colour ramps, natural sizes and drawing of every gradient type.
#include "Gradient.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>

#include "Parse.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "TShm.h"
#include "safemalloc.h"

namespace {

// Turns a gradient text into a colour ramp and paints that ramp over a new pixmap or into an
// existing drawable. ParseGradient yields colour names and segment shares, AllocAllGradientColors
// uses them up to build an XColor array, and the drawing functions ask GradientColorIndex which
// entry a pixel takes, so whole and partial drawings agree. CreateGradientPixmapFromString runs
// the whole chain at the gradient's natural size. Without dithering the ramp's colours are
// allocated while it is built; with dithering this waits until the pixels are drawn, so the same
// dither value must go to both steps.
const char gradient_types[] = "BCDHRSVY";

void free_names(char **names, int n)
{
  // Entries may be null, so an array given up halfway through parsing can be passed with its full
  // length.
  if (names == nullptr)
    return;
  for (int i = 0; i < n; i++)
    free(names[i]);
  free(names);
}

} // namespace

int IsGradientTypeSupported(char type)
{
  char t = (char)toupper((unsigned char)type);
  // strchr also matches the terminator of its string, so without the first test a '\0' type would
  // count as supported.
  if (t != '\0' && strchr(gradient_types, t) != nullptr)
    return 1;
  fprintf(stderr, "%cGradient type is not supported\n", t);
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Gradient texts
 */

int ParseGradient(char *gradient, char **rest, char ***colors_return, int **perc_return,
                  int *nsegs_return)
{
  char *item;
  char *token = nullptr;
  int ncolors;
  int nsegs;
  char **colors = nullptr;
  int *perc = nullptr;

  // Most failures leave rest at the start of the text; only a text that ends before or right after
  // its first token moves it to where reading stopped.
  if (rest != nullptr)
    *rest = gradient;
  if (GetIntegerArguments(gradient, &item, &ncolors, 1) != 1 || ncolors < 2) {
    fprintf(stderr, "ParseGradient: illegal number of colors in gradient: '%s'\n",
            gradient ? gradient : "");
    return 0;
  }
  item = GetNextToken(item, &token);
  if (item != nullptr)
    item = SkipSpaces(item, nullptr, 0);
  if (token == nullptr || item == nullptr || *item == '\0') {
    if (rest != nullptr)
      *rest = item;
    fprintf(stderr, "Incomplete gradient style: '%s'\n", gradient);
    free(token);
    return 0;
  }

  int n;
  // A number here means the segmented form, anything else is the first colour of a simple one. "64
  // 2 red 30 blue 70 green" gives 64 colours in two segments with shares 30 and 70; "64 red blue"
  // gives one segment with share 100.
  if (GetIntegerArguments(token, nullptr, &n, 1) == 1) {
    free(token);
    // The count from the text sizes both arrays, so it is limited before they are allocated. Each
    // segment runs between two names, hence one more name than segments.
    nsegs = n < 1 ? 1 : (n > MAX_GRADIENT_SEGMENTS ? MAX_GRADIENT_SEGMENTS : n);
    colors = (char **)safecalloc(nsegs + 1, sizeof(char *));
    perc = (int *)safecalloc(nsegs, sizeof(int));
    for (int i = 0; i <= nsegs; i++) {
      item = GetNextToken(item, &colors[i]);
      if (colors[i] == nullptr) {
        fprintf(stderr, "ParseGradient: too few gradient segments: '%s'\n", gradient);
        free_names(colors, nsegs + 1);
        free(perc);
        return 0;
      }
      if (i < nsegs) {
        // A missing or non-positive share becomes 0, which later makes an empty segment.
        if (GetIntegerArguments(item, &item, &perc[i], 1) != 1 || perc[i] < 1)
          perc[i] = 0;
      }
    }
  } else {
    nsegs = 1;
    colors = (char **)safecalloc(2, sizeof(char *));
    perc = (int *)safecalloc(1, sizeof(int));
    // The token now belongs to the colour array and is freed with it, unlike in the branch above,
    // where it only held a number.
    colors[0] = token;
    perc[0] = 100;
    item = GetNextToken(item, &colors[1]);
    if (colors[1] == nullptr) {
      fprintf(stderr, "Incomplete gradient style: '%s'\n", gradient);
      free_names(colors, 2);
      free(perc);
      return 0;
    }
  }

  int sum = 0;
  for (int i = 0; i < nsegs; i++) {
    // Tested before adding, because signed overflow is undefined; the shares are at least 0 here,
    // so the subtraction cannot overflow.
    if (perc[i] > INT_MAX - sum) {
      fprintf(stderr, "ParseGradient: multi gradient overflow: '%s'\n", gradient);
      free_names(colors, nsegs + 1);
      free(perc);
      return 0;
    }
    sum += perc[i];
  }

  if (ncolors > MAX_GRADIENT_COLORS)
    ncolors = MAX_GRADIENT_COLORS;
  *colors_return = colors;
  *perc_return = perc;
  *nsegs_return = nsegs;
  // On success the caller owns both arrays, with nsegs + 1 names, until it hands them to
  // AllocAllGradientColors.
  if (rest != nullptr)
    *rest = item;
  return ncolors;
}

/* ---------------------------------------------------------------------------------------------
 * Colour ramps
 */

XColor *AllocLinearGradient(char *s_from, char *s_to, int npixels, int skip_first_color,
                            int dither)
{
  XColor from, to;

  if (npixels <= 0) {
    fprintf(stderr, "AllocLinearGradient: Invalid number of pixels: %d\n", npixels);
    return nullptr;
  }
  if (s_from == nullptr || !XParseColor(Pdpy, Pcmap, s_from, &from)) {
    fprintf(stderr, "Cannot parse color \"%s\"\n", s_from ? s_from : "<blank>");
    return nullptr;
  }
  if (s_to == nullptr || !XParseColor(Pdpy, Pcmap, s_to, &to)) {
    fprintf(stderr, "Cannot parse color \"%s\"\n", s_to ? s_to : "<blank>");
    return nullptr;
  }

  XColor *xcs = (XColor *)safecalloc(npixels, sizeof(XColor));
  // The ramp has npixels - 1 steps, so both end colours are hit exactly. From red 0 to 65535 over
  // 5 pixels the step is 16383.75 and the entries are 0, 16384, 32768, 49151 and 65535. For a
  // single pixel the divisor 1 avoids a division by zero.
  float m = (npixels > 1) ? (float)(npixels - 1) : 1.0f;
  float dr = ((float)to.red - (float)from.red) / m;
  float dg = ((float)to.green - (float)from.green) / m;
  float db = ((float)to.blue - (float)from.blue) / m;
  bool failed = false;
  // A skipped first entry stays zeroed and unallocated: it is the border colour that the previous
  // segment has already allocated.
  for (int i = skip_first_color ? 1 : 0; i < npixels; i++) {
    XColor *c = &xcs[i];
    c->red = (unsigned short)((float)from.red + dr * (float)i + 0.5f);
    c->green = (unsigned short)((float)from.green + dg * (float)i + 0.5f);
    c->blue = (unsigned short)((float)from.blue + db * (float)i + 0.5f);
    c->flags = DoRed | DoGreen | DoBlue;
    c->pixel = 0;
    // A failed allocation does not stop the ramp; it is reported once after the loop and the array
    // is still returned.
    if (!dither && !PictureAllocColor(Pdpy, Pcmap, c, False))
      failed = true;
  }
  if (failed)
    fprintf(stderr, "Cannot alloc color gradient %s to %s\n", s_from, s_to);
  return xcs;
}

// Turns the shares into the last ramp index of each segment, then joins linear ramps that share
// their border entry. The caller owns the returned array.
XColor *AllocNonlinearGradient(char **s_colors, int *clen, int nsegs, int npixels, int dither)
{
  if (nsegs < 1 || npixels < 2) {
    fprintf(stderr, "Gradients must specify at least one segment and two colors\n");
    return nullptr;
  }

  int *seg_end_colors = (int *)safecalloc(nsegs, sizeof(int));
  if (nsegs == 1) {
    // With one segment its share does not matter, not even when it is 0.
    seg_end_colors[0] = npixels - 1;
  } else {
    long long total = 0;
    for (int i = 0; i < nsegs; i++)
      total += clen[i];
    if (total <= 0) {
      // Without a positive share there is nowhere to put the segment ends.
      fprintf(stderr,
              "AllocNonlinearGradient: the segment percentages of a gradient add up to 0\n");
      free(seg_end_colors);
      return nullptr;
    }
    float sum = 0;
    for (int i = 0; i < nsegs; i++) {
      // Shares count relative to their total, so they need not add up to 100. With 11 pixels and
      // shares 30 and 70 the running sums are 3 and 10: the first segment fills entries 0 to 3,
      // the second 4 to 10. Rounding the running sum instead of each length keeps errors from
      // piling up.
      sum += (float)(npixels - 1) * (float)clen[i] / (float)total;
      seg_end_colors[i] = (int)(sum + 0.5f);
    }
    if (seg_end_colors[nsegs - 1] > npixels - 1) {
      fprintf(stderr,
              "BUG: (AllocNonlinearGradient): seg_end_colors[nsegs - 1] (%d) > npixels - 1 (%d)."
              " Gradient drawing aborted\n",
              seg_end_colors[nsegs - 1], npixels - 1);
      free(seg_end_colors);
      return nullptr;
    }
    // Rounding may leave the last end short; setting it makes the ramp reach its final entry.
    seg_end_colors[nsegs - 1] = npixels - 1;
  }

  XColor *xcs = (XColor *)safecalloc(npixels, sizeof(XColor));
  int curpixel = 0;
  for (int i = 0; i < nsegs; i++) {
    // The count includes both border entries. A segment that ends where the previous one did has n
    // = 1 and adds nothing, so in the middle of a ramp it makes a sharp change of colour.
    int n = (i == 0) ? seg_end_colors[0] + 1 : seg_end_colors[i] - seg_end_colors[i - 1] + 1;
    if (n >= 2) {
      // Tested by entries filled and not by i, so that after empty leading segments the first real
      // one still writes entry 0.
      int skip = curpixel > 0;
      XColor *c = AllocLinearGradient(s_colors[i], s_colors[i + 1], n, skip, dither);
      if (c == nullptr) {
        free(xcs);
        free(seg_end_colors);
        return nullptr;
      }
      memcpy(&xcs[curpixel + skip], &c[skip], (size_t)(n - skip) * sizeof(XColor));
      // The last entry is shared with the next segment, so curpixel stays on it and does not move
      // past it.
      curpixel += n - 1;
      free(c);
    }
    if (curpixel != seg_end_colors[i]) {
      fprintf(stderr,
              "BUG: (AllocNonlinearGradient): nsegs %d, i %d, curpixel %d,"
              " seg_end_colors[i] = %d, npixels %d, n %d\n",
              nsegs, i, curpixel, seg_end_colors[i], npixels, n);
      free(xcs);
      free(seg_end_colors);
      return nullptr;
    }
  }
  free(seg_end_colors);
  return xcs;
}

// Takes over color_names and perc and frees them even when it fails, so the caller must not touch
// them afterwards.
XColor *AllocAllGradientColors(char **color_names, int *perc, int nsegs, int ncolors, int dither)
{
  XColor *xcs = AllocNonlinearGradient(color_names, perc, nsegs, ncolors, dither);
  free_names(color_names, nsegs + 1);
  free(perc);
  if (xcs == nullptr)
    fprintf(stderr, "couldn't create gradient\n");
  return xcs;
}

/* ---------------------------------------------------------------------------------------------
 * Sizes
 */

namespace {

bool best_tile_known = false;
unsigned int best_tile_width = 1;
unsigned int best_tile_height = 1;

void get_best_tile_size(Display *dpy, Drawable d)
{
  if (best_tile_known)
    return;
  // Set before the query, so the server is asked once per process; a failed query is remembered as
  // a 1 x 1 tile.
  best_tile_known = true;
  unsigned int w = 0, h = 0;
  if (!XQueryBestTile(dpy, d, 1, 1, &w, &h) || w == 0 || h == 0) {
    w = 1;
    h = 1;
  }
  best_tile_width = w;
  best_tile_height = h;
}

} // namespace

// Picks the smallest sensible size at which the ramp can show, without drawing anything. The type
// letter must be in upper case; for an unknown one the sizes are left unset and 0 is returned.
int CalculateGradientDimensions(Display *dpy, Drawable d, int ncolors, char type, int dither,
                                int *width_ret, int *height_ret)
{
  get_best_tile_size(dpy, d);
  // Applies only to the direction in which H and V keep their colour; dithering gets a longer
  // stretch there.
  int f = (dither >= 1) ? 128 : 1;
  int n = ncolors;
  switch (type) {
  case 'H':
    *width_ret = n;
    *height_ret = f * (int)best_tile_height;
    break;
  case 'V':
    *width_ret = f * (int)best_tile_width;
    *height_ret = n;
    break;
  case 'B':
  // A w x h area has w + h - 1 diagonals, and this split gives one per colour: 10 colours make 5 x
  // 6.
  case 'D':
    *width_ret = (n + 1) / 2;
    *height_ret = n - (n + 1) / 2 + 1;
    break;
  case 'C':
  // One ring per colour on each side of a shared middle pixel: 3 colours make 5 x 5.
  case 'S':
    *width_ret = 2 * n - 1;
    *height_ret = 2 * n - 1;
    break;
  case 'R':
  case 'Y': {
    int w = 3;
    // Grows an odd width until a circle of diameter w - 1 is at least n around. For 16 colours, 3
    // and 5 give about 6.3 and 12.6, and 7 is taken with 18.8.
    while ((w - 1) * M_PI < n)
      w += 2;
    *width_ret = w;
    *height_ret = w;
    break;
  }
  default:
    fprintf(stderr, "%cGradient not supported\n", type);
    return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * Drawing
 */

namespace {

// The angle of (x, y) from the positive x axis, counter-clockwise, in -pi/2 .. 3 pi/2.
double gradient_angle(double x, double y)
{
  double a;
  if (x != 0)
    a = atan(y / x);
  else
    a = (y >= 0) ? M_PI / 2 : -M_PI / 2;
  // atan covers only the right half plane; the left half is reached by half a turn. (-1, 1) gives
  // -pi/4 + pi = 3 pi/4.
  if (x < 0)
    a += M_PI;
  return a;
}

} // namespace

// Maps pixel (i, j) of a width x height gradient to a ramp entry in 0 .. ncolors - 1. The
// coordinates count from the corner of the whole gradient, also when only part of it is drawn.
// Lower-case letters fall to the default and give entry 0.
int GradientColorIndex(int type, int i, int j, int width, int height, int ncolors)
{
  long long n = ncolors;
  long long W = width, H = height;
  long long k;

  if (ncolors <= 0 || width <= 0 || height <= 0)
    return 0;
  switch (type) {
  case 'H':
    // With 4 colours over 100 columns, column 24 gives 0, column 25 gives 1 and column 99 gives 3.
    k = i * n / W;
    break;
  case 'V':
    k = j * n / H;
    break;
  case 'D':
    k = (i + j) * n / (W + H - 1);
    break;
  case 'B':
    // Like D with j counted from the bottom, so the ramp starts at the lower left corner instead
    // of the upper left.
    k = (i + H - 1 - j) * n / (W + H - 1);
    break;
  case 'S': {
    // m x 2n overflows 32 bits for large gradients.
    long long mi = (i < W - 1 - i) ? i : W - 1 - i;
    long long mj = (j < H - 1 - j) ? j : H - 1 - j;
    // Each distance to the nearest side is scaled by the other dimension, so the bands keep the
    // proportions of the area.
    long long m = (mi * H < mj * W) ? mi * H : mj * W;
    // In a 5 x 5 area with 3 colours, the pixel (1, 2) has m = 5 and gives 29 / 25 = 1. On the
    // border m is 0, and -1 divided by the area truncates to 0.
    k = (m * 2 * n - 1) / (W * H);
    break;
  }
  case 'C': {
    // Scaling x by the height and y by the width turns circles into ellipses that fit the area.
    // The divisor below is the scaled distance of a corner, so the ramp runs from the centre to
    // the corners.
    double x = (2.0 * i - (double)W) * (double)H / 4;
    double y = ((double)H - 2.0 * j) * (double)W / 4;
    double r = sqrt(x * x + y * y);
    k = (long long)(((double)n * r - 0.5) / ((double)W * (double)H / sqrt(8.0)));
    break;
  }
  case 'R':
  case 'Y': {
    double x, y;
    if (type == 'R') {
      x = (2.0 * i - (double)(W - 1)) * (double)(H - 1) / 4;
      y = ((double)(H - 1) - 2.0 * j) * (double)(W - 1) / 4;
    } else {
      x = (2.0 * i - (double)W) * (double)H / 4;
      y = ((double)H - 2.0 * j) * (double)W / 4;
    }
    double a = gradient_angle(x, y);
    if (type == 'Y') {
      double r = sqrt(x * x + y * y);
      double r0 = (double)(W * H / 4);
      // Within the inscribed ellipse the angle is turned back by a quarter turn at the centre,
      // falling to nothing at the rim, which bends the rays into a swirl. The test also keeps the
      // argument of acos at 1 or below.
      if (r <= r0)
        a -= acos(r / r0);
    }
    // Brings the angle into one full turn: -pi/2 becomes 3 pi/2, three quarters along the ramp.
    if (a < 0)
      a += 2 * M_PI;
    k = (long long)((double)n * a / (2 * M_PI));
    break;
  }
  default:
    k = 0;
    break;
  }
  // Rounding at the edges of the angle and ellipse rules may reach n; keep within the ramp.
  if (k < 0)
    k = 0;
  if (k > n - 1)
    k = n - 1;
  return (int)k;
}

namespace {

// Sets gc to copy every plane solidly without a clip, as the image of a gradient is put.
void set_plain_copy(Display *dpy, GC gc)
{
  // These values stay in the caller's gc after drawing, and a clip it had before is gone.
  XGCValues xgcv;
  xgcv.function = GXcopy;
  xgcv.plane_mask = AllPlanes;
  xgcv.fill_style = FillSolid;
  xgcv.clip_mask = None;
  XChangeGC(dpy, gc, GCFunction | GCPlaneMask | GCFillStyle | GCClipMask, &xgcv);
}

} // namespace

// Without in_drawable it draws a new g_width x g_height pixmap that the caller must free. With it,
// the gradient is stretched over the d_ rectangle and in_drawable itself is returned, so the
// result is not always the caller's to free. None means failure.
Drawable CreateGradientPixmap(Display *dpy, Drawable d, GC gc, int type, int g_width, int g_height,
                              int ncolors, XColor *xcs, int dither, Pixel **d_pixels,
                              int *d_npixels, Drawable in_drawable, int d_x, int d_y, int d_width,
                              int d_height, XRectangle *rclip)
{
  // On entry *d_pixels must be null or a heap array from an earlier call. Its colours and the
  // array are released first, even if the call then fails.
  if (d_pixels != nullptr && *d_pixels != nullptr) {
    if (d_npixels != nullptr && *d_npixels > 0)
      PictureFreeColors(dpy, Pcmap, *d_pixels, *d_npixels, 0, False);
    free(*d_pixels);
    *d_pixels = nullptr;
  }
  if (d_npixels != nullptr)
    *d_npixels = 0;
  if (g_width < 0 || g_height < 0 || d_width < 0 || d_height < 0)
    return None;

  type = toupper(type);
  Drawable target;
  Pixmap pixmap = None;
  int t_x = 0, t_y = 0;
  int W, H;
  if (in_drawable == None) {
    pixmap = XCreatePixmap(dpy, d, g_width, g_height, Pdepth);
    if (pixmap == None)
      return None;
    target = pixmap;
    W = g_width;
    H = g_height;
  } else {
    target = in_drawable;
    t_x = d_x;
    t_y = d_y;
    W = d_width;
    H = d_height;
  }

  TImage *image = TCreatePutTImage(dpy, Pvisual, Pdepth, ZPixmap, W, H);
  if (image == nullptr) {
    fprintf(stderr, "%cGradient couldn't get image\n", type);
    if (pixmap != None)
      XFreePixmap(dpy, pixmap);
    return None;
  }

  PictureImageColorAllocator *pica = nullptr;
  if (dither)
    pica = PictureOpenImageColorAllocator(dpy, Pcmap, W, H, False, False, True, False);
  // The row and column shortcuts need a colour that depends on one coordinate only; the dithering
  // allocator is given both, so it takes the general loop. Row 0 must exist before it is written,
  // hence the height test.
  if (pica == nullptr && type == 'H' && H > 0) {
    // every row is the first one: it is computed once and copied
    for (int i = 0; i < W; i++)
      XPutPixel(image->im, i, 0, xcs[GradientColorIndex(type, i, 0, W, H, ncolors)].pixel);
    XImage *im = image->im;
    for (int j = 1; j < H; j++)
      memcpy(im->data + (size_t)j * (size_t)im->bytes_per_line, im->data, (size_t)im->bytes_per_line);
  } else if (pica == nullptr && type == 'V') {
    // one colour per row
    for (int j = 0; j < H; j++) {
      Pixel p = xcs[GradientColorIndex(type, 0, j, W, H, ncolors)].pixel;
      for (int i = 0; i < W; i++)
        XPutPixel(image->im, i, j, p);
    }
  } else {
    for (int j = 0; j < H; j++) {
      for (int i = 0; i < W; i++) {
        // Works on a copy, because the allocator is handed the address and the ramp entry serves
        // many pixels.
        XColor c = xcs[GradientColorIndex(type, i, j, W, H, ncolors)];
        if (pica != nullptr)
          PictureAllocColorImage(dpy, pica, &c, i, j);
        XPutPixel(image->im, i, j, c.pixel);
      }
    }
  }
  if (pica != nullptr) {
    // The list of allocated colours is handed over only when the caller can take both the array
    // and its length.
    if (d_pixels != nullptr && d_npixels != nullptr)
      PictureCloseImageColorAllocator(dpy, pica, d_npixels, d_pixels, nullptr);
    else
      PictureCloseImageColorAllocator(dpy, pica, nullptr, nullptr, nullptr);
  }

  // Must come before the clip is set, since it clears the clip of gc.
  set_plain_copy(dpy, gc);
  if (rclip != nullptr) {
    // The clip origin is 0, 0, so rclip is in coordinates of the target, not of the gradient.
    XSetClipRectangles(dpy, gc, 0, 0, rclip, 1, Unsorted);
    TPutTImage(dpy, target, gc, image, 0, 0, t_x, t_y, W, H);
    XSetClipMask(dpy, gc, None);
  } else {
    TPutTImage(dpy, target, gc, image, 0, 0, t_x, t_y, W, H);
  }
  TDestroyTImage(dpy, image);
  return target;
}

// Draws one rectangle of a g_width x g_height gradient whose corner lies at 0, 0 of the drawable,
// computing only those pixels. The ramp must hold allocated pixels, so it has to be built without
// dithering. A rectangle that is empty or reaches outside the gradient draws nothing.
void DrawGradientPart(Display *dpy, GC gc, int type, int g_width, int g_height, int ncolors, XColor *xcs,
                      Drawable in_drawable, int x, int y, int w, int h)
{
  if (g_width <= 0 || g_height <= 0 || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > g_width ||
      y + h > g_height)
    return;
  type = toupper(type);
  TImage *image = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, w, h);
  if (image == nullptr) {
    fprintf(stderr, "%cGradient couldn't get image\n", type);
    return;
  }
  XImage *im = image->im;
  if (type == 'H') {
    // every row is the first one: it is computed once and copied
    for (int i = 0; i < w; i++)
      XPutPixel(im, i, 0, xcs[GradientColorIndex(type, x + i, 0, g_width, g_height, ncolors)].pixel);
    for (int j = 1; j < h; j++)
      memcpy(im->data + (size_t)j * (size_t)im->bytes_per_line, im->data, (size_t)im->bytes_per_line);
  } else if (type == 'V') {
    // one colour per row
    for (int j = 0; j < h; j++) {
      Pixel p = xcs[GradientColorIndex(type, 0, y + j, g_width, g_height, ncolors)].pixel;
      for (int i = 0; i < w; i++)
        XPutPixel(im, i, j, p);
    }
  } else {
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++)
        XPutPixel(im, i, j, xcs[GradientColorIndex(type, x + i, y + j, g_width, g_height, ncolors)].pixel);
  }
  set_plain_copy(dpy, gc);
  TPutTImage(dpy, in_drawable, gc, image, 0, 0, x, y, w, h);
  TDestroyTImage(dpy, image);
}

// Returns a pixmap the caller owns, or None. The sizes are stored only once the ramp exists; after
// an earlier failure they keep their old values, while the pixel list is already reset.
Pixmap CreateGradientPixmapFromString(Display *dpy, Drawable d, GC gc, int type, char *action,
                                      int *width_return, int *height_return,
                                      Pixel **pixels_return, int *nalloc_pixels, int dither)
{
  char **colors;
  int *perc;
  int nsegs;
  Pixel *d_pixels = nullptr;
  int d_npixels = 0;
  Pixmap pixmap = None;

  if (pixels_return != nullptr)
    *pixels_return = nullptr;
  if (nalloc_pixels != nullptr)
    *nalloc_pixels = 0;

  int ncolors = ParseGradient(action, nullptr, &colors, &perc, &nsegs);
  if (ncolors == 0) {
    fprintf(stderr, "Can't parse gradient: '%s'\n", action ? action : "");
    return None;
  }
  XColor *xcs = AllocAllGradientColors(colors, perc, nsegs, ncolors, dither);
  if (xcs == nullptr)
    return None;

  type = toupper(type);
  int w = 0, h = 0;
  if (CalculateGradientDimensions(dpy, d, ncolors, (char)type, dither, &w, &h)) {
    pixmap = CreateGradientPixmap(dpy, d, gc, type, w, h, ncolors, xcs, dither, &d_pixels,
                                  &d_npixels, None, 0, 0, 0, 0, nullptr);
  }
  if (width_return != nullptr)
    *width_return = w;
  if (height_return != nullptr)
    *height_return = h;

  // Dynamic colours have to be given back later, so the caller receives their pixels: the
  // allocator's list when dithering, otherwise a copy of the ramp's pixels, as the ramp is freed
  // below.
  if (PUseDynamicColors) {
    if (pixels_return != nullptr && nalloc_pixels != nullptr) {
      if (dither) {
        *pixels_return = d_pixels;
        *nalloc_pixels = d_npixels;
        // The array now belongs to the caller; clearing the pointer keeps the free at the end from
        // releasing it.
        d_pixels = nullptr;
      } else {
        Pixel *p = (Pixel *)safemalloc(ncolors * (int)sizeof(Pixel));
        for (int i = 0; i < ncolors; i++)
          p[i] = xcs[i].pixel;
        *pixels_return = p;
        *nalloc_pixels = ncolors;
      }
    } else {
      fprintf(stderr, "CreateGradient: potential color leak, losing track of pixels\n");
    }
  }
  // Frees only the array; the colours stay allocated for the pixmap.
  free(xcs);
  free(d_pixels);
  return pixmap;
}
