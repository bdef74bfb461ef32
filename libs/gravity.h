// Plain geometry: rectangles and their intersections, X gravities, compass directions and quarter-turn rotations.
#pragma once

#include <X11/Xlib.h>

typedef struct {
  int x;
  int y;
  int width;
  int height;
} rectangle;

typedef struct {
  int x;
  int y;
} position;

typedef struct {
  int width;
  int height;
} size_rect;

// Border widths: left/top, right/bottom, and their sums.
typedef struct {
  size_rect top_left;
  size_rect bottom_right;
  size_rect total_size;
} size_borders;

typedef enum {
  DIR_NONE = -1,
  DIR_N = 0,
  DIR_E = 1,
  DIR_S = 2,
  DIR_W = 3,
  DIR_MAJOR_MASK = 3,
  DIR_NE = 4,
  DIR_SE = 5,
  DIR_SW = 6,
  DIR_NW = 7,
  DIR_MINOR_MASK = 7,
  DIR_MASK = 7,
  DIR_C = 8,
  DIR_ALL_MASK = 8
} direction_t;

// One bit per direction_t value.
typedef enum {
  MULTI_DIR_NONE = 0,
  MULTI_DIR_FIRST = 1,
  MULTI_DIR_N = 1 << DIR_N,
  MULTI_DIR_E = 1 << DIR_E,
  MULTI_DIR_S = 1 << DIR_S,
  MULTI_DIR_W = 1 << DIR_W,
  MULTI_DIR_NE = 1 << DIR_NE,
  MULTI_DIR_SE = 1 << DIR_SE,
  MULTI_DIR_SW = 1 << DIR_SW,
  MULTI_DIR_NW = 1 << DIR_NW,
  MULTI_DIR_ALL = 255,
  MULTI_DIR_C = 1 << DIR_C,
  MULTI_DIR_LAST = 1 << DIR_C
} multi_direction_t;

typedef enum {
  ROTATION_0 = 0,
  ROTATION_90 = 1,
  ROTATION_180 = 2,
  ROTATION_270 = 3,
  ROTATION_MASK = 3
} rotation_t;

// Gravity: factors -1 (west/north), 0 (middle), +1 (east/south); (0, 0) outside 0..10.
void gravity_get_offsets(int grav, int *xp, int *yp);
// Moves rect against the gravity: x -= xfactor * xdiff, y -= yfactor * ydiff.
void gravity_move(int gravity, rectangle *rect, int xdiff, int ydiff);
// Resizes rect by wdiff x hdiff keeping the point named by the gravity fixed; StaticGravity keeps the top-left.
void gravity_resize(int gravity, rectangle *rect, int wdiff, int hdiff);
// Adjusts a child rectangle (relative to its parent) after the parent changed by parent_diff_r.
void gravity_move_resize_parent_child(int child_gravity, const rectangle *parent_diff_r, rectangle *child_r);
direction_t gravity_grav_to_dir(int grav);
int gravity_dir_to_grav(int dir);
void gravity_split_xy_grav(int *ret_grav_x, int *ret_grav_y, int in_grav);
int gravity_combine_xy_grav(int grav_x, int grav_y);

// Directions.
void gravity_split_xy_dir(int *ret_dir_x, int *ret_dir_y, int in_dir);
int gravity_combine_xy_dir(int dir_x, int dir_y);
// dir_orig with each axis replaced by dir_mod's component on that axis, when it has one.
int gravity_override_dir(int dir_orig, int dir_mod);
// -1 for N and W, +1 for E and S, else 0.
int gravity_dir_to_sign_one_axis(direction_t dir);
// The direction named by the next word (consumed), or default_ret (nothing consumed).
direction_t gravity_parse_dir_argument(const char *action, char **ret_action, direction_t default_ret);
// The direction's one-character symbol, or default_str outside 0..8.
const char *gravity_dir_to_string(direction_t dir, const char *default_str);
// A direction word gives its bit, "all" MULTI_DIR_ALL; else MULTI_DIR_NONE with nothing consumed.
multi_direction_t gravity_parse_multi_dir_argument(const char *action, char **ret_action);
// Iterator: *dir becomes the next bit of dir_set above *dir, or MULTI_DIR_NONE.
void gravity_get_next_multi_dir(int dir_set, multi_direction_t *dir);
// The direction of the highest bit set; DIR_NONE for 0 or bits above MULTI_DIR_C.
direction_t gravity_multi_dir_to_dir(multi_direction_t mdir);

// Rotations.
void gravity_rotate_xy(rotation_t rot, int x, int y, int *ret_x, int *ret_y);
rotation_t gravity_add_rotations(rotation_t rot1, rotation_t rot2);

// Rectangles; touching edges never count as an overlap.
int tarqrect_do_intervals_intersect(int x1, int width1, int x2, int width2);
int tarqrect_do_rectangles_intersect(const rectangle *r, const rectangle *s);
// rdiff = r1 - r2, field by field.
void tarqrect_subtract_rectangles(rectangle *rdiff, const rectangle *r1, const rectangle *r2);
int tarqrect_rectangles_equal(const rectangle *r1, const rectangle *r2);
// Wraps move_rec into target_rec on each axis where they do not overlap; 1 when moved.
int tarqrect_move_into_rectangle(rectangle *move_rec, const rectangle *target_rec);
// r1 = r1 intersected with r2; 1 when not empty.
int tarqrect_intersect_xrectangles(XRectangle *r1, const XRectangle *r2);
// 1 and the intersection in *r (when given) when the rectangles overlap, else 0.
int trect_get_intersection(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2, XRectangle *r);
// One-axis form: start and length of the overlap through the optional x and w.
int trect_get_seg_intersection(int x1, int w1, int x2, int w2, int *x, int *w);
int trect_get_rect_intersection(const XRectangle *a, const XRectangle *b, XRectangle *r);
