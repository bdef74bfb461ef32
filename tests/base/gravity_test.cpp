// Tests of gravities, directions, rotations and rectangle intersections.
#include <gtest/gtest.h>

#include "gravity.h"

#include <string>

namespace {

std::string rect_str(const rectangle &r)
{
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

} // namespace

TEST(Gravity, Offsets)
{
  struct Row {
    int grav, x, y;
  } rows[] = {
    {ForgetGravity, 0, 0},    {NorthWestGravity, -1, -1}, {NorthGravity, 0, -1}, {NorthEastGravity, 1, -1},
    {WestGravity, -1, 0},     {CenterGravity, 0, 0},      {EastGravity, 1, 0},   {SouthWestGravity, -1, 1},
    {SouthGravity, 0, 1},     {SouthEastGravity, 1, 1},   {StaticGravity, 0, 0}, {11, 0, 0},
    {-1, 0, 0},
  };
  for (const Row &r : rows) {
    int x = 7, y = 7;
    gravity_get_offsets(r.grav, &x, &y);
    EXPECT_EQ(x, r.x) << r.grav;
    EXPECT_EQ(y, r.y) << r.grav;
  }
}

TEST(Gravity, MoveAndResize)
{
  struct Row {
    int grav, wdiff, hdiff;
    const char *resized;
  } rows[] = {
    {SouthEastGravity, 10, 6, "90,94 110x56"},
    {CenterGravity, 10, 6, "95,97 110x56"},
    {NorthWestGravity, 10, 6, "100,100 110x56"},
    {CenterGravity, -3, -3, "101,101 97x47"}, // truncation toward zero
    {NorthGravity, 10, 6, "95,100 110x56"},
    {StaticGravity, 10, 6, "100,100 110x56"}, // the window's own corner stays
  };
  for (const Row &r : rows) {
    rectangle rect = {100, 100, 100, 50};
    gravity_resize(r.grav, &rect, r.wdiff, r.hdiff);
    EXPECT_EQ(rect_str(rect), r.resized) << r.grav;
  }
  rectangle rect = {100, 100, 10, 10};
  gravity_move(SouthEastGravity, &rect, 5, 3);
  EXPECT_EQ(rect_str(rect), "95,97 10x10");
  gravity_move(NorthWestGravity, &rect, 5, 3);
  EXPECT_EQ(rect_str(rect), "100,100 10x10");
  gravity_move(CenterGravity, &rect, 5, 3);
  EXPECT_EQ(rect_str(rect), "100,100 10x10");
}

TEST(Gravity, ParentChild)
{
  // The parent moved by (5, 5) and grew by 20 x 10.
  rectangle diff = {5, 5, 20, 10};
  struct Row {
    int grav;
    const char *child;
  } rows[] = {
    {NorthWestGravity, "15,15 4x4"},
    {SouthEastGravity, "25,15 4x4"},
    {CenterGravity, "20,15 4x4"},
  };
  for (const Row &r : rows) {
    rectangle child = {10, 10, 4, 4};
    gravity_move_resize_parent_child(r.grav, &diff, &child);
    EXPECT_EQ(rect_str(child), r.child) << r.grav;
  }
}

TEST(Gravity, DirectionsAndBack)
{
  struct Row {
    int grav;
    direction_t dir;
  } rows[] = {
    {NorthWestGravity, DIR_NW}, {NorthGravity, DIR_N}, {NorthEastGravity, DIR_NE}, {WestGravity, DIR_W},
    {EastGravity, DIR_E},       {SouthWestGravity, DIR_SW}, {SouthGravity, DIR_S},  {SouthEastGravity, DIR_SE},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(gravity_grav_to_dir(r.grav), r.dir) << r.grav;
    EXPECT_EQ(gravity_dir_to_grav(r.dir), r.grav) << r.dir;
  }
  for (int g : {CenterGravity, StaticGravity, ForgetGravity, 42})
    EXPECT_EQ(gravity_grav_to_dir(g), DIR_NONE) << g;
  for (int d : {(int)DIR_C, (int)DIR_NONE, 9})
    EXPECT_EQ(gravity_dir_to_grav(d), ForgetGravity) << d;
}

TEST(Gravity, SplitAndCombine)
{
  struct Row {
    int grav, gx, gy;
  } rows[] = {
    {NorthWestGravity, WestGravity, NorthGravity},   {NorthGravity, CenterGravity, NorthGravity},
    {NorthEastGravity, EastGravity, NorthGravity},   {WestGravity, WestGravity, CenterGravity},
    {CenterGravity, CenterGravity, CenterGravity},   {EastGravity, EastGravity, CenterGravity},
    {SouthWestGravity, WestGravity, SouthGravity},   {SouthGravity, CenterGravity, SouthGravity},
    {SouthEastGravity, EastGravity, SouthGravity},   {StaticGravity, CenterGravity, CenterGravity},
  };
  for (const Row &r : rows) {
    int gx, gy;
    gravity_split_xy_grav(&gx, &gy, r.grav);
    EXPECT_EQ(gx, r.gx) << r.grav;
    EXPECT_EQ(gy, r.gy) << r.grav;
    if (r.grav != StaticGravity) {
      EXPECT_EQ(gravity_combine_xy_grav(gx, gy), r.grav) << r.grav;
    }
  }
  EXPECT_EQ(gravity_combine_xy_grav(WestGravity, SouthGravity), SouthWestGravity);
  EXPECT_EQ(gravity_combine_xy_grav(CenterGravity, NorthGravity), NorthGravity);
  EXPECT_EQ(gravity_combine_xy_grav(NorthEastGravity, CenterGravity), EastGravity);
  // Each argument gives only its own axis.
  EXPECT_EQ(gravity_combine_xy_grav(NorthWestGravity, SouthEastGravity), SouthWestGravity);
}

TEST(Direction, SplitCombineOverride)
{
  int dx, dy;
  gravity_split_xy_dir(&dx, &dy, DIR_SE);
  EXPECT_EQ(dx, DIR_E);
  EXPECT_EQ(dy, DIR_S);
  gravity_split_xy_dir(&dx, &dy, DIR_C);
  EXPECT_EQ(dx, DIR_NONE);
  EXPECT_EQ(dy, DIR_NONE);

  EXPECT_EQ(gravity_combine_xy_dir(DIR_W, DIR_N), DIR_NW);
  EXPECT_EQ(gravity_combine_xy_dir(DIR_NE, DIR_SW), DIR_SE);
  EXPECT_EQ(gravity_combine_xy_dir(DIR_N, DIR_S), DIR_S);
  EXPECT_EQ(gravity_combine_xy_dir(DIR_E, DIR_E), DIR_E);
  EXPECT_EQ(gravity_combine_xy_dir(DIR_NONE, DIR_NONE), DIR_NONE);

  struct Row {
    int orig, mod, out;
  } rows[] = {
    {DIR_NE, DIR_W, DIR_NW}, {DIR_NE, DIR_S, DIR_SE}, {DIR_NE, DIR_C, DIR_NE},
    {DIR_NE, DIR_NONE, DIR_NE}, {DIR_N, DIR_E, DIR_NE}, {DIR_C, DIR_SW, DIR_SW},
  };
  for (const Row &r : rows)
    EXPECT_EQ(gravity_override_dir(r.orig, r.mod), r.out) << r.orig << " by " << r.mod;

  EXPECT_EQ(gravity_dir_to_sign_one_axis(DIR_N), -1);
  EXPECT_EQ(gravity_dir_to_sign_one_axis(DIR_W), -1);
  EXPECT_EQ(gravity_dir_to_sign_one_axis(DIR_E), 1);
  EXPECT_EQ(gravity_dir_to_sign_one_axis(DIR_S), 1);
  EXPECT_EQ(gravity_dir_to_sign_one_axis(DIR_NE), 0);
}

TEST(Direction, ParseWords)
{
  struct Row {
    const char *in;
    direction_t dir;
    const char *rest; // "=" means the input itself
  } rows[] = {
    {"topright x", DIR_NE, "x"}, {"TR", DIR_NE, ""},       {"^", DIR_NE, ""},         {"Centre", DIR_C, ""},
    {"center", DIR_C, ""},       {".", DIR_C, ""},         {"sideways", DIR_S, "="},  {"", DIR_S, "="},
    {"Up", DIR_N, ""},           {"r", DIR_E, ""},         {"Right", DIR_E, ""},      {"]", DIR_E, ""},
    {"Down", DIR_S, ""},         {"l", DIR_W, ""},         {"v", DIR_SW, ""},         {"dl", DIR_SW, ""},
    {"<", DIR_NW, ""},           {"UpLeft", DIR_NW, ""},   {"br", DIR_SE, ""},        {"North", DIR_N, ""},
    {"topr", DIR_S, "="},        {"-", DIR_N, ""},         {"_", DIR_S, ""},          {"[", DIR_W, ""},
  };
  for (const Row &r : rows) {
    char *rest = nullptr;
    EXPECT_EQ(gravity_parse_dir_argument(r.in, &rest, DIR_S), r.dir) << r.in;
    if (std::string(r.rest) == "=")
      EXPECT_EQ(rest, r.in) << r.in;
    else
      EXPECT_STREQ(rest, r.rest) << r.in;
  }
  const char *symbols = "-]_[^>v<.";
  for (int d = DIR_N; d <= DIR_C; d++)
    EXPECT_EQ(std::string(gravity_dir_to_string((direction_t)d, "?")), std::string(1, symbols[d]));
  EXPECT_STREQ(gravity_dir_to_string(DIR_NONE, "none"), "none");
  EXPECT_STREQ(gravity_dir_to_string((direction_t)9, "none"), "none");
}

TEST(MultiDirection, ParseIterateAndHighest)
{
  char *rest;
  EXPECT_EQ(gravity_parse_multi_dir_argument("ALL x", &rest), MULTI_DIR_ALL);
  EXPECT_STREQ(rest, "x");
  EXPECT_EQ(gravity_parse_multi_dir_argument("n", &rest), MULTI_DIR_N);
  EXPECT_EQ(gravity_parse_multi_dir_argument("C", &rest), MULTI_DIR_C);
  const char *text = "everywhere";
  EXPECT_EQ(gravity_parse_multi_dir_argument(text, &rest), MULTI_DIR_NONE);
  EXPECT_EQ(rest, text);

  int set = MULTI_DIR_N | MULTI_DIR_W | MULTI_DIR_C;
  multi_direction_t d = MULTI_DIR_NONE;
  std::vector<int> seen;
  do {
    gravity_get_next_multi_dir(set, &d);
    seen.push_back(d);
  } while (d != MULTI_DIR_NONE);
  EXPECT_EQ(seen, (std::vector<int>{1, 8, 256, 0}));

  EXPECT_EQ(gravity_multi_dir_to_dir(MULTI_DIR_NONE), DIR_NONE);
  EXPECT_EQ(gravity_multi_dir_to_dir(MULTI_DIR_N), DIR_N);
  EXPECT_EQ(gravity_multi_dir_to_dir((multi_direction_t)(MULTI_DIR_N | MULTI_DIR_SW)), DIR_SW);
  EXPECT_EQ(gravity_multi_dir_to_dir(MULTI_DIR_C), DIR_C);
  EXPECT_EQ(gravity_multi_dir_to_dir((multi_direction_t)512), DIR_NONE);
}

TEST(Rotation, RotateAndAdd)
{
  struct Row {
    rotation_t rot;
    int x, y;
  } rows[] = {
    {ROTATION_0, 3, 1}, {ROTATION_90, -1, 3}, {ROTATION_180, -3, -1}, {ROTATION_270, 1, -3},
  };
  for (const Row &r : rows) {
    int x, y;
    gravity_rotate_xy(r.rot, 3, 1, &x, &y);
    EXPECT_EQ(x, r.x) << r.rot;
    EXPECT_EQ(y, r.y) << r.rot;
  }
  EXPECT_EQ(gravity_add_rotations(ROTATION_270, ROTATION_180), ROTATION_90);
  EXPECT_EQ(gravity_add_rotations(ROTATION_90, ROTATION_270), ROTATION_0);
}

TEST(Rectangles, IntersectionsExcludeTouchingEdges)
{
  rectangle a = {0, 0, 10, 10};
  rectangle b = {10, 0, 10, 10}; // shares the edge x = 10
  rectangle c = {9, 9, 5, 5};
  EXPECT_EQ(tarqrect_do_intervals_intersect(0, 10, 10, 5), 0);
  EXPECT_EQ(tarqrect_do_intervals_intersect(0, 10, 9, 5), 1);
  EXPECT_EQ(tarqrect_do_rectangles_intersect(&a, &b), 0);
  EXPECT_EQ(tarqrect_do_rectangles_intersect(&a, &c), 1);
  EXPECT_EQ(trect_get_intersection(0, 0, 10, 10, 10, 0, 10, 10, nullptr), 0);
  EXPECT_EQ(trect_get_intersection(0, 0, 10, 10, 0, 10, 10, 10, nullptr), 0);
  XRectangle r;
  EXPECT_EQ(trect_get_intersection(0, 0, 10, 10, 9, 9, 5, 5, &r), 1);
  EXPECT_EQ(r.x, 9);
  EXPECT_EQ(r.y, 9);
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.height, 1);

  int x = -1, w = -1;
  EXPECT_EQ(trect_get_seg_intersection(0, 10, 5, 10, &x, &w), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(trect_get_seg_intersection(0, 10, 10, 10, &x, &w), 0);
  EXPECT_EQ(trect_get_seg_intersection(0, 10, 5, 10, nullptr, nullptr), 1);

  XRectangle xa = {0, 0, 10, 10}, xb = {10, 0, 10, 10}, xc = {-5, 2, 8, 4};
  EXPECT_EQ(trect_get_rect_intersection(&xa, &xb, &r), 0);
  EXPECT_EQ(trect_get_rect_intersection(&xa, &xc, &r), 1);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(tarqrect_intersect_xrectangles(&xa, &xb), 0);
  XRectangle xd = {0, 0, 10, 10};
  EXPECT_EQ(tarqrect_intersect_xrectangles(&xd, &xc), 1);
  EXPECT_EQ(xd.x, 0);
  EXPECT_EQ(xd.y, 2);
  EXPECT_EQ(xd.width, 3);
  EXPECT_EQ(xd.height, 4);
}

TEST(Rectangles, EqualSubtractMoveInto)
{
  rectangle a = {1, 2, 3, 4}, b = {1, 2, 3, 4}, c = {1, 2, 3, 5};
  EXPECT_EQ(tarqrect_rectangles_equal(&a, &b), 1);
  EXPECT_EQ(tarqrect_rectangles_equal(&a, &a), 1);
  EXPECT_EQ(tarqrect_rectangles_equal(nullptr, nullptr), 1);
  EXPECT_EQ(tarqrect_rectangles_equal(&a, nullptr), 0);
  EXPECT_EQ(tarqrect_rectangles_equal(&a, &c), 0);

  rectangle d;
  tarqrect_subtract_rectangles(&d, &c, &a);
  EXPECT_EQ(rect_str(d), "0,0 0x1");

  struct Row {
    rectangle move;
    int moved;
    const char *result;
  } rows[] = {
    {{-30, 10, 10, 10}, 1, "70,10 10x10"},
    {{250, 10, 10, 10}, 1, "50,10 10x10"},
    {{10, -130, 10, 10}, 1, "10,70 10x10"},
    {{95, 10, 10, 10}, 0, "95,10 10x10"}, // overlaps: stays
    {{100, 100, 10, 10}, 1, "0,0 10x10"},
  };
  rectangle target = {0, 0, 100, 100};
  for (Row r : rows) {
    EXPECT_EQ(tarqrect_move_into_rectangle(&r.move, &target), r.moved) << r.result;
    EXPECT_EQ(rect_str(r.move), r.result);
  }
  rectangle off = {-30, 0, 10, 10};
  rectangle t2 = {200, 0, 100, 100};
  tarqrect_move_into_rectangle(&off, &t2);
  EXPECT_EQ(off.x, 270);
}
