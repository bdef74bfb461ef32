// Fuzz target: composing combining characters and the UTF-8 and UCS-2 conversions.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "TlocaleCombine.h"
#include "support.h"

namespace {

void combine(const std::string &text)
{
  std::vector<unsigned char> buf(text.begin(), text.end());
  buf.push_back(0);
  int len = (int)text.size();
  std::vector<unsigned short> ucs(len + 1);
  int in_chars = len > 0 ? convert_to_ucs2(buf.data(), ucs.data(), len) : 0;
  superimpose_char_t *comb = nullptr;
  int *l_to_v = nullptr;
  int n = CombineChars(buf.data(), len, &comb, &l_to_v);
  if (n < 0 || n > len || (len > 0 && buf[n] != 0))
    abort();
  if (len > 0) {
    // One entry per input character, each a character of the result, then the end (which is
    // 0, not -1, when no character was kept).
    for (int k = 0; k < in_chars; k++)
      if (l_to_v[k] < 0 || l_to_v[k] > n)
        abort();
    if (l_to_v[in_chars] != -1 && l_to_v[in_chars] != 0)
      abort();
    for (int k = 0; comb[k].c.byte1 != 0 || comb[k].c.byte2 != 0; k++)
      if (k >= 2 * len || comb[k].position < 0 || comb[k].position > n)
        abort();
  }
  free(comb);
  free(l_to_v);
}

void convert(const std::string &text)
{
  int len = (int)text.size();
  std::vector<unsigned short> ucs(len + 1);
  int chars = convert_to_ucs2((const unsigned char *)text.data(), ucs.data(), len);
  if (chars < 0 || chars > len)
    abort();
  std::vector<unsigned char> utf(3 * (size_t)chars + 1);
  int bytes = convert_to_utf8(ucs.data(), utf.data(), chars);
  if (bytes < 0 || bytes > 3 * chars)
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  combine(text);
  convert(text);
  return 0;
}
