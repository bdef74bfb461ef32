// Plain geometry: rectangles and their intersections, X gravities, compass directions and quarter-turn rotations.
#include "gravity.h"

#include "Parse.h"

#include <string.h>
#include <strings.h>

namespace {

struct grav_factor {
  int x;
  int y;
};

// Indexed by X gravity: -1 west/north side, 0 middle, +1 east/south side.
const grav_factor grav_factors[11] = {
  {0, 0},   // ForgetGravity
  {-1, -1}, // NorthWestGravity
  {0, -1},  // NorthGravity
  {1, -1},  // NorthEastGravity
  {-1, 0},  // WestGravity
  {0, 0},   // CenterGravity
  {1, 0},   // EastGravity
  {-1, 1},  // SouthWestGravity
  {0, 1},   // SouthGravity
  {1, 1},   // SouthEastGravity
  {0, 0},   // StaticGravity
};

// Seven words per direction in direction_t order; a word's index / 7 is its
// direction. The repeated words keep every row seven long.
const char *const gravity_dir_optlist[] = {
  "-", "N",  "North",     "Top",         "t",  "Up",        "u",
  "]", "E",  "East",      "Right",       "r",  "Right",     "r",
  "_", "S",  "South",     "Bottom",      "b",  "Down",      "d",
  "[", "W",  "West",      "Left",        "l",  "Left",      "l",
  "^", "NE", "NorthEast", "TopRight",    "tr", "UpRight",   "ur",
  ">", "SE", "SouthEast", "BottomRight", "br", "DownRight", "dr",
  "v", "SW", "SouthWest", "BottomLeft",  "bl", "DownLeft",  "dl",
  "<", "NW", "NorthWest", "TopLeft",     "tl", "UpLeft",    "ul",
  ".", "C",  "Center",    "Centre",      nullptr};

// The component of dir_mod on the axis of dir_orig's component (both are one-axis
// parts), or dir_orig when dir_mod has none.
int __gravity_override_one_axis(int dir_orig, int dir_mod)
{
  return dir_mod == DIR_NONE ? dir_orig : dir_mod;
}

// Horizontal part of a gravity: West, East or Center.
int grav_x_part(int grav)
{
  switch (grav) {
  case NorthWestGravity:
  case WestGravity:
  case SouthWestGravity:
    return WestGravity;
  case NorthEastGravity:
  case EastGravity:
  case SouthEastGravity:
    return EastGravity;
  default:
    return CenterGravity;
  }
}

// Vertical part of a gravity: North, South or Center.
int grav_y_part(int grav)
{
  switch (grav) {
  case NorthWestGravity:
  case NorthGravity:
  case NorthEastGravity:
    return NorthGravity;
  case SouthWestGravity:
  case SouthGravity:
  case SouthEastGravity:
    return SouthGravity;
  default:
    return CenterGravity;
  }
}

int seg_overlap(int x1, int w1, int x2, int w2, int *start, int *len)
{
  int lo = x1 > x2 ? x1 : x2;
  int hi1 = x1 + w1;
  int hi2 = x2 + w2;
  int hi = hi1 < hi2 ? hi1 : hi2;
  if (hi <= lo)
    return 0;
  if (start)
    *start = lo;
  if (len)
    *len = hi - lo;
  return 1;
}

} // namespace

void gravity_get_offsets(int grav, int *xp, int *yp)
{
  if (grav < ForgetGravity || grav > StaticGravity) {
    *xp = 0;
    *yp = 0;
    return;
  }
  *xp = grav_factors[grav].x;
  *yp = grav_factors[grav].y;
}

void gravity_move(int gravity, rectangle *rect, int xdiff, int ydiff)
{
  int xf, yf;
  gravity_get_offsets(gravity, &xf, &yf);
  rect->x -= xf * xdiff;
  rect->y -= yf * ydiff;
}

void gravity_resize(int gravity, rectangle *rect, int wdiff, int hdiff)
{
  int xf, yf;
  gravity_get_offsets(gravity, &xf, &yf);
  // A window of static gravity keeps its own position: the top-left corner stays.
  if (gravity == StaticGravity) {
    xf = -1;
    yf = -1;
  }
  rect->x -= (wdiff * (xf + 1)) / 2;
  rect->width += wdiff;
  rect->y -= (hdiff * (yf + 1)) / 2;
  rect->height += hdiff;
}

void gravity_move_resize_parent_child(int child_gravity, const rectangle *parent_diff_r, rectangle *child_r)
{
  int xf, yf;
  gravity_get_offsets(child_gravity, &xf, &yf);
  child_r->x -= xf * parent_diff_r->x;
  child_r->x += (parent_diff_r->width * (xf + 1)) / 2;
  child_r->y -= yf * parent_diff_r->y;
  child_r->y += (parent_diff_r->height * (yf + 1)) / 2;
}

direction_t gravity_grav_to_dir(int grav)
{
  switch (grav) {
  case NorthWestGravity:
    return DIR_NW;
  case NorthGravity:
    return DIR_N;
  case NorthEastGravity:
    return DIR_NE;
  case WestGravity:
    return DIR_W;
  case EastGravity:
    return DIR_E;
  case SouthWestGravity:
    return DIR_SW;
  case SouthGravity:
    return DIR_S;
  case SouthEastGravity:
    return DIR_SE;
  default:
    return DIR_NONE;
  }
}

int gravity_dir_to_grav(int dir)
{
  switch (dir) {
  case DIR_N:
    return NorthGravity;
  case DIR_E:
    return EastGravity;
  case DIR_S:
    return SouthGravity;
  case DIR_W:
    return WestGravity;
  case DIR_NE:
    return NorthEastGravity;
  case DIR_SE:
    return SouthEastGravity;
  case DIR_SW:
    return SouthWestGravity;
  case DIR_NW:
    return NorthWestGravity;
  default:
    return ForgetGravity;
  }
}

void gravity_split_xy_grav(int *ret_grav_x, int *ret_grav_y, int in_grav)
{
  *ret_grav_x = grav_x_part(in_grav);
  *ret_grav_y = grav_y_part(in_grav);
}

int gravity_combine_xy_grav(int grav_x, int grav_y)
{
  int gx = grav_x_part(grav_x);
  int gy = grav_y_part(grav_y);
  if (gx == CenterGravity)
    return gy;
  if (gy == CenterGravity)
    return gx;
  if (gy == NorthGravity)
    return gx == WestGravity ? NorthWestGravity : NorthEastGravity;
  return gx == WestGravity ? SouthWestGravity : SouthEastGravity;
}

void gravity_split_xy_dir(int *ret_dir_x, int *ret_dir_y, int in_dir)
{
  switch (in_dir) {
  case DIR_E:
  case DIR_NE:
  case DIR_SE:
    *ret_dir_x = DIR_E;
    break;
  case DIR_W:
  case DIR_SW:
  case DIR_NW:
    *ret_dir_x = DIR_W;
    break;
  default:
    *ret_dir_x = DIR_NONE;
    break;
  }
  switch (in_dir) {
  case DIR_N:
  case DIR_NE:
  case DIR_NW:
    *ret_dir_y = DIR_N;
    break;
  case DIR_S:
  case DIR_SE:
  case DIR_SW:
    *ret_dir_y = DIR_S;
    break;
  default:
    *ret_dir_y = DIR_NONE;
    break;
  }
}

int gravity_combine_xy_dir(int dir_x, int dir_y)
{
  int dx, dy, unused;
  gravity_split_xy_dir(&dx, &unused, dir_x);
  gravity_split_xy_dir(&unused, &dy, dir_y);
  if (dx == DIR_NONE)
    return dy;
  if (dy == DIR_NONE)
    return dx;
  if (dy == DIR_N)
    return dx == DIR_E ? DIR_NE : DIR_NW;
  return dx == DIR_E ? DIR_SE : DIR_SW;
}

int gravity_override_dir(int dir_orig, int dir_mod)
{
  int ox, oy, mx, my;
  gravity_split_xy_dir(&ox, &oy, dir_orig);
  gravity_split_xy_dir(&mx, &my, dir_mod);
  return gravity_combine_xy_dir(__gravity_override_one_axis(ox, mx), __gravity_override_one_axis(oy, my));
}

int gravity_dir_to_sign_one_axis(direction_t dir)
{
  switch (dir) {
  case DIR_N:
  case DIR_W:
    return -1;
  case DIR_E:
  case DIR_S:
    return 1;
  default:
    return 0;
  }
}

direction_t gravity_parse_dir_argument(const char *action, char **ret_action, direction_t default_ret)
{
  int index;
  char *rest = GetNextTokenIndex(action, gravity_dir_optlist, 0, &index);
  if (ret_action)
    *ret_action = rest;
  if (index < 0)
    return default_ret;
  return (direction_t)(index / 7);
}

const char *gravity_dir_to_string(direction_t dir, const char *default_str)
{
  if (dir < DIR_N || dir > DIR_C)
    return default_str;
  return gravity_dir_optlist[7 * (int)dir];
}

multi_direction_t gravity_parse_multi_dir_argument(const char *action, char **ret_action)
{
  char *rest;
  direction_t dir = gravity_parse_dir_argument(action, &rest, DIR_NONE);
  multi_direction_t ret;
  if (dir != DIR_NONE) {
    ret = (multi_direction_t)(1 << dir);
  } else {
    char *token = PeekToken(action, &rest);
    if (token && strcasecmp(token, "all") == 0) {
      ret = MULTI_DIR_ALL;
    } else {
      ret = MULTI_DIR_NONE;
      rest = (char *)action;
    }
  }
  if (ret_action)
    *ret_action = rest;
  return ret;
}

void gravity_get_next_multi_dir(int dir_set, multi_direction_t *dir)
{
  int bit = *dir == MULTI_DIR_NONE ? MULTI_DIR_FIRST : (int)*dir << 1;
  for (; bit <= MULTI_DIR_LAST; bit <<= 1) {
    if (dir_set & bit) {
      *dir = (multi_direction_t)bit;
      return;
    }
  }
  *dir = MULTI_DIR_NONE;
}

direction_t gravity_multi_dir_to_dir(multi_direction_t mdir)
{
  unsigned int m = (unsigned int)mdir;
  if (m == 0 || m >= ((unsigned int)MULTI_DIR_LAST << 1))
    return DIR_NONE;
  int n = 0;
  while (m >>= 1)
    n++;
  return (direction_t)n;
}

void gravity_rotate_xy(rotation_t rot, int x, int y, int *ret_x, int *ret_y)
{
  switch (rot) {
  case ROTATION_90:
    *ret_x = -y;
    *ret_y = x;
    break;
  case ROTATION_180:
    *ret_x = -x;
    *ret_y = -y;
    break;
  case ROTATION_270:
    *ret_x = y;
    *ret_y = -x;
    break;
  default:
    *ret_x = x;
    *ret_y = y;
    break;
  }
}

rotation_t gravity_add_rotations(rotation_t rot1, rotation_t rot2)
{
  return (rotation_t)(((int)rot1 + (int)rot2) & ROTATION_MASK);
}

int tarqrect_do_intervals_intersect(int x1, int width1, int x2, int width2)
{
  return seg_overlap(x1, width1, x2, width2, nullptr, nullptr);
}

int tarqrect_do_rectangles_intersect(const rectangle *r, const rectangle *s)
{
  return tarqrect_do_intervals_intersect(r->x, r->width, s->x, s->width) &&
         tarqrect_do_intervals_intersect(r->y, r->height, s->y, s->height);
}

void tarqrect_subtract_rectangles(rectangle *rdiff, const rectangle *r1, const rectangle *r2)
{
  rdiff->x = r1->x - r2->x;
  rdiff->y = r1->y - r2->y;
  rdiff->width = r1->width - r2->width;
  rdiff->height = r1->height - r2->height;
}

int tarqrect_rectangles_equal(const rectangle *r1, const rectangle *r2)
{
  if (r1 == r2)
    return 1;
  if (!r1 || !r2)
    return 0;
  return r1->x == r2->x && r1->y == r2->y && r1->width == r2->width && r1->height == r2->height;
}

namespace {

// Wraps one coordinate into [origin, origin + size) when the intervals do not overlap.
int wrap_axis(int *coord, int size, int origin, int target_size)
{
  if (target_size <= 0 || tarqrect_do_intervals_intersect(*coord, size, origin, target_size))
    return 0;
  int m = *coord % target_size;
  if (m < 0)
    m += target_size;
  *coord = origin + m;
  return 1;
}

} // namespace

int tarqrect_move_into_rectangle(rectangle *move_rec, const rectangle *target_rec)
{
  int moved = wrap_axis(&move_rec->x, move_rec->width, target_rec->x, target_rec->width);
  moved |= wrap_axis(&move_rec->y, move_rec->height, target_rec->y, target_rec->height);
  return moved;
}

int tarqrect_intersect_xrectangles(XRectangle *r1, const XRectangle *r2)
{
  int x = r1->x > r2->x ? r1->x : r2->x;
  int y = r1->y > r2->y ? r1->y : r2->y;
  int x1e = r1->x + r1->width;
  int x2e = r2->x + r2->width;
  int y1e = r1->y + r1->height;
  int y2e = r2->y + r2->height;
  int xe = x1e < x2e ? x1e : x2e;
  int ye = y1e < y2e ? y1e : y2e;
  r1->x = (short)x;
  r1->y = (short)y;
  r1->width = (unsigned short)(xe - x);
  r1->height = (unsigned short)(ye - y);
  return xe > x && ye > y;
}

int trect_get_intersection(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2, XRectangle *r)
{
  int x, w, y, h;
  if (!seg_overlap(x1, w1, x2, w2, &x, &w) || !seg_overlap(y1, h1, y2, h2, &y, &h))
    return 0;
  if (r) {
    r->x = (short)x;
    r->y = (short)y;
    r->width = (unsigned short)w;
    r->height = (unsigned short)h;
  }
  return 1;
}

int trect_get_seg_intersection(int x1, int w1, int x2, int w2, int *x, int *w)
{
  return seg_overlap(x1, w1, x2, w2, x, w);
}

int trect_get_rect_intersection(const XRectangle *a, const XRectangle *b, XRectangle *r)
{
  return trect_get_intersection(a->x, a->y, a->width, a->height, b->x, b->y, b->width, b->height, r);
}
