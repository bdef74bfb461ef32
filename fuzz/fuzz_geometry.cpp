// Fuzz target: geometry strings with screens, screen specs and the direction keywords.
#include <stdlib.h>
#include <string.h>

#include "Parse.h"
#include "TScreen.h"
#include "gravity.h"
#include "support.h"

namespace {

// Feeds one input text to the geometry, screen and direction parsers and aborts when a result
// breaks a rule, which the fuzzer reports as a crash. The two helpers share only the text;
// directions reads it twice, first as single directions and then as sets.
void screens(const char *text)
{
  int x = 0, y = 0;
  unsigned int w = 0, h = 0;
  tscreen_scr_t scr = TSCREEN_GLOBAL;
  // Only values whose bit is in the mask are checked against the limits.
  int mask = TScreenParseGeometryWithScreen(text, &x, &y, &w, &h, &scr);
  // the numbers are held to what a window may have
  if (((mask & XValue) && (x < PARSE_X_COORD_MIN || x > PARSE_X_COORD_MAX)) ||
      ((mask & YValue) && (y < PARSE_X_COORD_MIN || y > PARSE_X_COORD_MAX)) ||
      ((mask & WidthValue) && w > PARSE_X_SIZE_MAX) || ((mask & HeightValue) && h > PARSE_X_SIZE_MAX))
    abort();
  TScreenParseGeometry(text, &x, &y, &w, &h);
  for (char def : {'g', 'c', 'p', 'w', 'x'}) {
    tscreen_scr_t s = TScreenGetScreenArgument(text, (tscreen_scr_spec_t)def);
    char buf[32];
    TScreenSpecToString(buf, (int)sizeof buf, s);
    // The terminator has to fall inside the buffer, so the longest text accepted is 31 characters.
    if (strlen(buf) >= sizeof buf)
      abort();
  }
}

void directions(const char *text)
{
  const char *rest = text;
  for (int i = 0; rest != nullptr && *rest != 0 && i < 4096; i++) {
    char *next = nullptr;
    direction_t d = gravity_parse_dir_argument(rest, &next, DIR_NONE);
    gravity_dir_to_string(d, "none");
    // A parser that consumed nothing would be given the same text again, so the walk ends here.
    if (next == nullptr || next == rest)
      break;
    if (next < rest || next > rest + strlen(rest))
      abort();
    rest = next;
  }
  // The first walk has moved rest forward, so the second starts again from the beginning.
  rest = text;
  for (int i = 0; rest != nullptr && *rest != 0 && i < 4096; i++) {
    char *next = nullptr;
    multi_direction_t md = gravity_parse_multi_dir_argument(rest, &next);
    if (md != MULTI_DIR_NONE) {
      // MULTI_DIR_NONE both starts the walk and marks its end.
      multi_direction_t one = MULTI_DIR_NONE;
      // Walking a set visits each of its directions once and ends.
      for (int k = 0; k < 16; k++) {
        gravity_get_next_multi_dir(md, &one);
        if (one == MULTI_DIR_NONE)
          break;
        // A set of three directions ends at k = 3; one still going at the sixteenth step counts as
        // endless.
        if (k == 15)
          abort();
        gravity_multi_dir_to_dir(one);
      }
    }
    if (next == nullptr || next == rest)
      break;
    if (next < rest || next > rest + strlen(rest))
      abort();
    rest = next;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  screens(text.c_str());
  directions(text.c_str());
  return 0;
}
