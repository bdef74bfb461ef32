// Fuzz target: binding contexts and modifiers, their masks and the letters written back for them.
#include <stdlib.h>
#include <string.h>

#include "Bindings.h"
#include "support.h"

namespace {

void round_trip(const char *text, charmap_t *table)
{
  int mask = 0;
  charmap_string_to_mask(&mask, text, table, "bad");
  char *letters = charmap_table_to_string(mask, table);
  // The letters written for a mask are valid and name at least every bit of it.
  int back = 0;
  if (charmap_string_to_mask(&back, letters, table, "bad") != 0)
    abort();
  if ((back & mask) != mask)
    abort();
  free(letters);
  if (strlen(text) == 1)
    charmap_mask_to_char(mask, table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  round_trip(text.c_str(), win_contexts);
  round_trip(text.c_str(), key_modifiers);
  int ctx = 0, mods = 0;
  wcontext_string_to_wcontext(text.c_str(), &ctx);
  modifiers_string_to_modmask(text.c_str(), &mods);
  wcontext_wcontext_to_char(wcontext_merge_border_wcontext((win_context_t)ctx));
  is_pass_through_action(text.c_str());
  return 0;
}
