// Drawing primitives: the suite's GC constructor, relief bevels in four rotations, stretched, tiled and rotated pixmaps, triangles.
#include "Graphics.h"

#include "PictureBase.h"
#include "TShm.h"
#include "gravity.h"

#include <ctype.h>
#include <string.h>
#include <vector>

namespace {

// A GC made on demand for a builder whose caller gave none, freed with the owner.
struct temp_gc
{
  Display *dpy;
  GC gc;
  bool owned;
  // The GC is made for the drawable passed as on, and X lets a GC draw only on drawables of the
  // same root and depth. The builders pass src here, so it serves the new pixmap as long as the
  // depth they were given is that of src.
  temp_gc(Display *d, Drawable on, GC given) : dpy(d), gc(given), owned(given == NULL)
  {
    if (owned)
      gc = tarqlib_XCreateGC(dpy, on, 0, NULL);
  }
  ~temp_gc()
  {
    if (owned && gc != NULL)
      XFreeGC(dpy, gc);
  }
  // A copy would hold the same GC with owned set, and both destructors would free it.
  temp_gc(const temp_gc &) = delete;
  temp_gc &operator=(const temp_gc &) = delete;
};

// Destroys the image when the scope ends and skips a null one, so a function holding two images
// can return early when just one of them was made.
struct timage_owner
{
  Display *dpy;
  TImage *im;
  ~timage_owner()
  {
    if (im != NULL)
      TDestroyTImage(dpy, im);
  }
};

XSegment segment(int x1, int y1, int x2, int y2)
{
  XSegment s;
  s.x1 = (short)x1;
  s.y1 = (short)y1;
  s.x2 = (short)x2;
  s.y2 = (short)y2;
  return s;
}

// One edge row and one corner row per orientation 'u', 'd', 'l', 'r': a value equal to
// the pressed state draws in the shadow colour.
const int triangle_pattern[4][6] = {
  {1, 0, 0, 1, 1, 0},
  {1, 0, 1, 1, 0, 0},
  {1, 0, 0, 1, 1, 0},
  {1, 0, 1, 1, 1, 0},
};

} // namespace

// The flag is written into the caller's own struct for the length of the XCreateGC call and put
// back afterwards. That works because Xlib has taken the values by the time the call returns.
GC tarqlib_XCreateGC(Display *display, Drawable drawable, unsigned long valuemask, XGCValues *values)
{
  XGCValues local;
  if (values == NULL) {
    memset(&local, 0, sizeof(local));
    values = &local;
  }
  Bool old_exposures = values->graphics_exposures;
  // With exposures on, an XCopyArea through this GC would add GraphicsExpose or NoExpose events to
  // the client's queue; the stretch builders below make one copy per column or row.
  if (!(valuemask & GCGraphicsExposures)) {
    valuemask |= GCGraphicsExposures;
    values->graphics_exposures = False;
  }
  GC gc = XCreateGC(display, drawable, valuemask, values);
  values->graphics_exposures = old_exposures;
  return gc;
}

void do_relieve_rectangle(Display *dpy, Drawable d, int x, int y, int w, int h, GC ReliefGC, GC ShadowGC,
                          int line_width, Bool use_alternate_shading)
{
  do_relieve_rectangle_with_rotation(dpy, d, x, y, w, h, ReliefGC, ShadowGC, line_width, use_alternate_shading,
                                     ROTATION_0);
}

// The single bevel goes through a batch of its own, so it shares its geometry with the batched
// borders; lit lines are gathered before dark ones.
void do_relieve_rectangle_with_rotation(Display *dpy, Drawable d, int x, int y, int w, int h, GC ReliefGC,
                                        GC ShadowGC, int line_width, Bool use_alternate_shading, int rotation)
{
  segment_batch batch;
  add_relief_rectangle(&batch, x, y, w, h, ReliefGC, ShadowGC, line_width, use_alternate_shading, rotation);
  draw_segment_batch(dpy, d, batch);
}

namespace {

// The lines of gc in the batch, a new entry at the end for a GC not seen before.
std::vector<XSegment> &lines_of(segment_batch *batch, GC gc)
{
  // A linear search keeps the GCs in the order they first came, which is also the order of
  // drawing. The returned reference holds only until another new GC is added, because by_gc may
  // then move its entries.
  for (auto &entry : batch->by_gc) {
    if (entry.first == gc)
      return entry.second;
  }
  batch->by_gc.emplace_back(gc, std::vector<XSegment>());
  return batch->by_gc.back().second;
}

} // namespace

void add_relief_rectangle(segment_batch *batch, int x, int y, int w, int h, GC ReliefGC, GC ShadowGC,
                          int line_width, Bool use_alternate_shading, int rotation)
{
  if (w <= 0 || h <= 0)
    return;
  rotation_t rot = (rotation_t)(rotation & ROTATION_MASK);
  // A sunken bevel is a raised one lit from the opposite side. A line_width of -2 at ROTATION_0
  // becomes 2 at ROTATION_180, which the next step turns into ROTATION_0 with the two GCs swapped.
  if (line_width < 0) {
    line_width = -line_width;
    rot = gravity_add_rotations(rot, ROTATION_180);
  }
  // Half a turn equals swapping the GCs, so from here on only ROTATION_0 and ROTATION_90 remain,
  // and these differ just in which vertical side is lit.
  if (rot == ROTATION_180 || rot == ROTATION_270) {
    rot = gravity_add_rotations(rot, ROTATION_180);
    GC swap = ReliefGC;
    ReliefGC = ShadowGC;
    ShadowGC = swap;
  }
  // The cap stops the lines of opposite sides from crossing. With w = 5 and line_width = 4, nv is
  // 3: the left lines take columns 0 to 2 and the right ones 5 to 3. With w = 4 it is 2, and
  // column 2 stays untouched.
  int nv = line_width < (w + 1) / 2 ? line_width : (w + 1) / 2;
  int nh = line_width < (h + 1) / 2 ? line_width : (h + 1) / 2;
  if (nv == 0 && nh == 0)
    return;
  int a = use_alternate_shading ? 1 : 0;

  // With a = 0 and i = 0 each corner belongs to one line: left takes both left corners, top the
  // upper right one, right the lower right one. With a = 1 the upper left corner passes from left
  // to top.
  auto left = [&](int i) { return segment(x + i, y + i + a, x + i, y + h - i + a); };
  auto right = [&](int i) { return segment(x + w - i, y + h - i - a, x + w - i, y + i + 1 - a); };
  auto top = [&](int i) { return segment(x + w - i - a, y + i, x + i + 1 - a, y + i); };
  auto bottom = [&](int i) { return segment(x + i + 1, y + h - i, x + w - i - 1 + a, y + h - i); };
  // the lit lines are the lit side's, then the top's; the dark ones the bottom's, then the dark side's
  {
    // The reference lives in a block of its own because the lookup for ShadowGC may add an entry
    // and leave it dangling.
    std::vector<XSegment> &lit = lines_of(batch, ReliefGC);
    for (int i = 0; i < nv; i++)
      lit.push_back(rot == ROTATION_90 ? right(i) : left(i));
    for (int i = 0; i < nh; i++)
      lit.push_back(top(i));
  }
  std::vector<XSegment> &dark = lines_of(batch, ShadowGC);
  for (int i = 0; i < nh; i++)
    dark.push_back(bottom(i));
  for (int i = 0; i < nv; i++)
    dark.push_back(rot == ROTATION_90 ? left(i) : right(i));
}

void draw_segment_batch(Display *dpy, Drawable d, const segment_batch &batch)
{
  for (const auto &entry : batch.by_gc)
    XDrawSegments(dpy, d, entry.first, const_cast<XSegment *>(entry.second.data()), (int)entry.second.size());
}

Pixmap CreateStretchXPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int src_depth,
                            int dest_width, GC gc)
{
  // A pixmap cannot have a zero size: the server would refuse it with an error.
  if (src_width <= 0 || src_height <= 0 || dest_width <= 0)
    return None;
  Pixmap pixmap = XCreatePixmap(dpy, src, (unsigned)dest_width, (unsigned)src_height, (unsigned)src_depth);
  if (pixmap == None)
    return None;
  temp_gc g(dpy, src, gc);
  // Column i comes from source column src_width * i / dest_width, which stays below src_width.
  // Stretching 3 columns to 5 reads 0, 0, 1, 1, 2; shrinking 4 to 2 reads 0 and 2.
  for (int i = 0; i < dest_width; i++)
    XCopyArea(dpy, src, pixmap, g.gc, (int)((long)src_width * i / dest_width), 0, 1, (unsigned)src_height, i, 0);
  return pixmap;
}

Pixmap CreateStretchYPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int src_depth,
                            int dest_height, GC gc)
{
  if (src_width <= 0 || src_height <= 0 || dest_height <= 0)
    return None;
  Pixmap pixmap = XCreatePixmap(dpy, src, (unsigned)src_width, (unsigned)dest_height, (unsigned)src_depth);
  if (pixmap == None)
    return None;
  temp_gc g(dpy, src, gc);
  for (int i = 0; i < dest_height; i++)
    XCopyArea(dpy, src, pixmap, g.gc, 0, (int)((long)src_height * i / dest_height), (unsigned)src_width, 1, 0, i);
  return pixmap;
}

// Stretching the width first and then the height takes dest_width + dest_height copies, with one
// GC shared by both passes.
Pixmap CreateStretchPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int src_depth,
                           int dest_width, int dest_height, GC gc)
{
  if (src_width <= 0 || src_height <= 0 || dest_width <= 0 || dest_height <= 0)
    return None;
  temp_gc g(dpy, src, gc);
  Pixmap wide = CreateStretchXPixmap(dpy, src, src_width, src_height, src_depth, dest_width, g.gc);
  if (wide == None)
    return None;
  Pixmap pixmap = CreateStretchYPixmap(dpy, wide, dest_width, src_height, src_depth, dest_height, g.gc);
  // The intermediate pixmap is freed whether or not the second pass succeeded; pixmap may be None
  // here.
  XFreePixmap(dpy, wide);
  return pixmap;
}

Pixmap CreateTiledPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int dest_width, int dest_height,
                         int depth, GC gc)
{
  // Unlike the stretch builders, this one makes no temporary GC, so a null gc is refused.
  if (src_width <= 0 || src_height <= 0 || dest_width <= 0 || dest_height <= 0 || gc == NULL)
    return None;
  Pixmap pixmap = XCreatePixmap(dpy, src, (unsigned)dest_width, (unsigned)dest_height, (unsigned)depth);
  if (pixmap == None)
    return None;
  XSetFillStyle(dpy, gc, FillTiled);
  XSetTile(dpy, gc, src);
  // Without this, an origin left in the caller's gc would shift the pattern away from the pixmap's
  // corner.
  XSetTSOrigin(dpy, gc, 0, 0);
  XFillRectangle(dpy, pixmap, gc, 0, 0, (unsigned)dest_width, (unsigned)dest_height);
  XSetFillStyle(dpy, gc, FillSolid);
  return pixmap;
}

Pixmap CreateRotatedPixmap(Display *dpy, Pixmap src, int src_width, int src_height, int depth, GC gc,
                           int rotation)
{
  if (src_width <= 0 || src_height <= 0 || rotation < ROTATION_0 || rotation > ROTATION_270)
    return None;
  bool quarter = (rotation == ROTATION_90 || rotation == ROTATION_270);
  int dest_width = quarter ? src_height : src_width;
  int dest_height = quarter ? src_width : src_height;
  Pixmap pixmap = XCreatePixmap(dpy, src, (unsigned)dest_width, (unsigned)dest_height, (unsigned)depth);
  if (pixmap == None)
    return None;
  temp_gc g(dpy, src, gc);
  // No pixel changes place, so the server can copy by itself and no image has to be fetched.
  if (rotation == ROTATION_0) {
    XCopyArea(dpy, src, pixmap, g.gc, 0, 0, (unsigned)src_width, (unsigned)src_height, 0, 0);
    return pixmap;
  }
  timage_owner from = {dpy, TGetTImage(dpy, src, Pvisual, (unsigned)depth, 0, 0, (unsigned)src_width,
                                       (unsigned)src_height, AllPlanes, ZPixmap)};
  timage_owner to = {dpy, TCreateTImage(dpy, Pvisual, (unsigned)depth, ZPixmap, (unsigned)dest_width,
                                        (unsigned)dest_height)};
  if (from.im == NULL || to.im == NULL) {
    XFreePixmap(dpy, pixmap);
    return None;
  }
  for (int sy = 0; sy < src_height; sy++) {
    for (int sx = 0; sx < src_width; sx++) {
      int dx, dy;
      switch (rotation) {
      // For a 3 x 2 source, pixel (0, 0) lands at (1, 0) of the 2 x 3 result here, at (2, 1) for
      // ROTATION_180 and at (0, 2) for ROTATION_270, the one value left for the default case.
      case ROTATION_90:
        dx = src_height - 1 - sy;
        dy = sx;
        break;
      case ROTATION_180:
        dx = src_width - 1 - sx;
        dy = src_height - 1 - sy;
        break;
      default:
        dx = sy;
        dy = src_width - 1 - sx;
        break;
      }
      XPutPixel(to.im->im, dx, dy, XGetPixel(from.im->im, sx, sy));
    }
  }
  TPutTImage(dpy, pixmap, g.gc, to.im, 0, 0, 0, 0, (unsigned)dest_width, (unsigned)dest_height);
  return pixmap;
}

void DrawTrianglePattern(Display *dpy, Drawable d, GC ReliefGC, GC ShadowGC, GC FillGC, int x, int y, int width,
                         int height, int bw, char orientation, Bool draw_relief, Bool do_fill, Bool is_pressed)
{
  x += bw;
  y += bw;
  width -= 2 * bw;
  height -= 2 * bw;
  if (width <= 0 || height <= 0)
    return;
  int row, b, t;
  switch (tolower((unsigned char)orientation)) {
  case 'u':
    row = 0;
    b = width;
    t = height;
    break;
  case 'd':
    row = 1;
    b = width;
    t = height;
    break;
  case 'l':
    row = 2;
    b = height;
    t = width;
    break;
  case 'r':
    row = 3;
    b = height;
    t = width;
    break;
  default:
    return;
  }
  // The base is odd so that the tip sits on a pixel column (row).
  if (b % 2 == 0)
    b--;
  // Base and depth are fitted to each other so that the slanted edges move one pixel sideways per
  // step. A 10 x 4 box pointing up starts with b = 9, needs depth 5, has 4, and so gets b = 7; a
  // 10 x 20 box keeps b = 9 and gets t = 5. Either way b stays odd.
  if (t < b / 2 + 1)
    b = 2 * t - 1;
  else
    t = b / 2 + 1;
  bool vertical_base = (row >= 2);
  int ex = vertical_base ? t : b;
  int ey = vertical_base ? b : t;
  int x0 = x + (width - ex) / 2;
  int y0 = y + (height - ey) / 2;

  XPoint p[3];
  auto set = [](XPoint &pt, int px, int py) {
    pt.x = (short)px;
    pt.y = (short)py;
  };
  // In each case p[1] is the tip and p[0] and p[2] are the ends of the base. Edge k runs from p[k]
  // to the next point, so edge 2 is the base; the columns of triangle_pattern rely on this order.
  switch (row) {
  case 0:
    set(p[0], x0, y0 + ey - 1);
    set(p[1], x0 + (ex - 1) / 2, y0);
    set(p[2], x0 + ex - 1, y0 + ey - 1);
    break;
  case 1:
    set(p[0], x0, y0);
    set(p[1], x0 + (ex - 1) / 2, y0 + ey - 1);
    set(p[2], x0 + ex - 1, y0);
    break;
  case 2:
    set(p[0], x0 + ex - 1, y0);
    set(p[1], x0, y0 + (ey - 1) / 2);
    set(p[2], x0 + ex - 1, y0 + ey - 1);
    break;
  default:
    set(p[0], x0, y0);
    set(p[1], x0 + ex - 1, y0 + (ey - 1) / 2);
    set(p[2], x0, y0 + ey - 1);
    break;
  }

  // The fill goes first so that the relief lines stay visible on top of it.
  if (do_fill)
    XFillPolygon(dpy, d, FillGC, p, 3, Convex, CoordModeOrigin);
  if (draw_relief) {
    // The pattern holds 0 and 1, so any nonzero Bool has to become 1 before the comparison.
    int pressed = is_pressed ? 1 : 0;
    for (int k = 0; k < 3; k++) {
      GC gc = (triangle_pattern[row][k] == pressed) ? ShadowGC : ReliefGC;
      XDrawLine(dpy, d, gc, p[k].x, p[k].y, p[(k + 1) % 3].x, p[(k + 1) % 3].y);
    }
    // Two edges meet in each corner and the later one would decide its colour, so the corners are
    // drawn again from the last three pattern columns.
    for (int k = 0; k < 3; k++) {
      GC gc = (triangle_pattern[row][3 + k] == pressed) ? ShadowGC : ReliefGC;
      XDrawPoint(dpy, d, gc, p[k].x, p[k].y);
    }
  }
}
