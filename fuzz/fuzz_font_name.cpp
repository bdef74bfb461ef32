// Fuzz target: font names with their "Shadow=" and "StringEncoding=" prefixes, the font list after them and the charset named at their end.
#include <stdlib.h>
#include <string.h>

#include "Parse.h"
#include "Tlocale.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  char *fullname = text.data();
  int shadow_size = 0, shadow_offset = 0, shadow_dir = 0;
  char *encoding = nullptr;
  char *rest = TlocaleParseFontPrefixes(fullname, &shadow_size, &shadow_offset, &shadow_dir, &encoding,
                                        nullptr);
  if (rest != nullptr && (rest < fullname || rest > fullname + strlen(fullname)))
    abort();
  if (shadow_size < 0 || shadow_offset < 0)
    abort();
  free(encoding);
  // The alternatives of the font list, as the loader tries them.
  for (int i = 0; rest != nullptr && *rest != 0 && i < 4096; i++) {
    char *alt = nullptr;
    char *after = GetQuotedString(rest, &alt, ";", nullptr, nullptr, nullptr);
    char *charset = TlocaleGetCharsetFromName(alt);
    free(charset);
    free(alt);
    if (after == nullptr || after == rest)
      break;
    rest = after;
  }
  return 0;
}
