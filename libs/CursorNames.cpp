// Cursor names: the glyphs of the X cursor font by name, for the CursorStyle command and the modules.
#include "CursorNames.h"

#include <ctype.h>
#include <string.h>

namespace {

// Finds the glyph number for a cursor name by binary search in a constant table. The name is first
// checked for length and copied in lower case to a local buffer, so the caller's string stays
// unchanged and strcmp can compare it with the rows. This works only while the table is in lower
// case and in strcmp order, where '_' sorts before letters: cross_reverse stands before crosshair.
// No state changes between calls.
struct cursor_row
{
  const char *name;
  int glyph;
};

// Sorted by name (strcmp order) for the binary search; the shuttle glyph has no row.
const cursor_row cursor_names[] = {
  {"arrow", 2},
  {"based_arrow_down", 4},
  {"based_arrow_up", 6},
  {"boat", 8},
  {"bogosity", 10},
  {"bottom_left_corner", 12},
  {"bottom_right_corner", 14},
  {"bottom_side", 16},
  {"bottom_tee", 18},
  {"box_spiral", 20},
  {"center_ptr", 22},
  {"circle", 24},
  {"clock", 26},
  {"coffee_mug", 28},
  {"cross", 30},
  {"cross_reverse", 32},
  {"crosshair", 34},
  {"diamond_cross", 36},
  {"dot", 38},
  {"dotbox", 40},
  {"double_arrow", 42},
  {"draft_large", 44},
  {"draft_small", 46},
  {"draped_box", 48},
  {"exchange", 50},
  {"fleur", 52},
  {"gobbler", 54},
  {"gumby", 56},
  {"hand1", 58},
  {"hand2", 60},
  {"heart", 62},
  {"icon", 64},
  {"iron_cross", 66},
  {"left_ptr", 68},
  {"left_side", 70},
  {"left_tee", 72},
  {"leftbutton", 74},
  {"ll_angle", 76},
  {"lr_angle", 78},
  {"man", 80},
  {"middlebutton", 82},
  {"mouse", 84},
  {"pencil", 86},
  {"pirate", 88},
  {"plus", 90},
  {"question_arrow", 92},
  {"right_ptr", 94},
  {"right_side", 96},
  {"right_tee", 98},
  {"rightbutton", 100},
  {"rtl_logo", 102},
  {"sailboat", 104},
  {"sb_down_arrow", 106},
  {"sb_h_double_arrow", 108},
  {"sb_left_arrow", 110},
  {"sb_right_arrow", 112},
  {"sb_up_arrow", 114},
  {"sb_v_double_arrow", 116},
  {"sizing", 120},
  {"spider", 122},
  {"spraycan", 124},
  {"star", 126},
  {"target", 128},
  {"tcross", 130},
  {"top_left_arrow", 132},
  {"top_left_corner", 134},
  {"top_right_corner", 136},
  {"top_side", 138},
  {"top_tee", 140},
  {"trek", 142},
  {"ul_angle", 144},
  {"umbrella", 146},
  {"ur_angle", 148},
  {"watch", 150},
  {"x_cursor", 0},
  {"xterm", 152},
};
constexpr int n_cursor_names = (int)(sizeof(cursor_names) / sizeof(cursor_names[0]));
// The numbers are even and run from 0 to 152, which would make 77 rows; 118 is left out, hence 76.
static_assert(n_cursor_names == 76, "one row per named glyph");

// Longest name accepted, plus one: longer names cannot be glyph names.
constexpr int max_cursor_name = 20;

} // namespace

int tarqCursorNameToIndex(const char *cursor_name)
{
  char name[max_cursor_name];

  // The longest row, bottom_right_corner, has 19 characters and just fits with its terminator; a
  // longer row could never be found without a larger buffer.
  if (cursor_name == NULL || cursor_name[0] == 0 || strlen(cursor_name) >= (size_t)max_cursor_name)
    return -1;
  int i;
  for (i = 0; cursor_name[i]; i++)
    name[i] = (char)tolower((unsigned char)cursor_name[i]);
  name[i] = 0;

  int low = 0, high = n_cursor_names - 1;
  while (low <= high) {
    // For "pirate" the middles are rows 37, 56, 46, 41 and 43, the last being the match.
    int middle = (low + high) / 2;
    int cmp = strcmp(name, cursor_names[middle].name);
    if (cmp == 0)
      return cursor_names[middle].glyph;
    if (cmp < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  // Failure must be -1, since 0 is the glyph of x_cursor.
  return -1;
}
