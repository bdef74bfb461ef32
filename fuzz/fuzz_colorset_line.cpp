// Fuzz target: the colorset line modules receive, read into the colorset array and written back.
#include <stdlib.h>
#include <string.h>

#include "Colorset.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  int n = LoadColorset(text.data());
  if (n < 0)
    return 0;
  if (n >= nColorsets || n >= MAX_COLORSETS)
    abort();
  // The line written for the record reads back into the same record.
  colorset_t before = Colorset[n];
  std::string line = DumpColorset(n, &Colorset[n]);
  const char *word = "Colorset ";
  if (line.compare(0, strlen(word), word) != 0)
    abort();
  std::string rest = line.substr(strlen(word));
  if (LoadColorset(rest.data()) != n)
    abort();
  if (memcmp(&before, &Colorset[n], sizeof(before)) != 0)
    abort();
  return 0;
}
