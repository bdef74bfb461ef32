// Fuzz target: wildcard matching, checked against a plain table-driven matcher of the same rules.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "support.h"
#include "wild.h"

namespace {

// The rules, computed over every (pattern position, string position) pair from the ends back:
// '?' takes one character; a star that is not the last pattern character lets the rest match
// from the current character or any later one, never from the empty end; a backslash makes the
// next pattern character literal and never matches when there is none; other characters match
// themselves. When the string is used up, what is left of the pattern must be nothing or "*".
bool reference_match(const std::string &pat, const std::string &str)
{
  const size_t P = pat.size(), S = str.size();
  // rows[p % 3][s]: pattern from p matches string from s.
  std::vector<char> rows[3];
  for (auto &r : rows)
    r.assign(S + 1, 0);
  for (size_t p = P + 1; p-- > 0;) {
    std::vector<char> &f = rows[p % 3];
    const std::vector<char> &f1 = rows[(p + 1) % 3];
    const std::vector<char> &f2 = rows[(p + 2) % 3];
    f[S] = (p == P) || (p + 1 == P && pat[p] == '*');
    char any_later = 0; // OR of f1[k] for k from s to S - 1
    for (size_t s = S; s-- > 0;) {
      any_later = any_later || f1[s];
      char v = 0;
      if (p == P)
        v = 0;
      else if (pat[p] == '?')
        v = f1[s + 1];
      else if (pat[p] == '*')
        v = (p + 1 == P) ? 1 : any_later;
      else if (pat[p] == '\\')
        v = (p + 1 < P && pat[p + 1] == str[s]) ? f2[s + 1] : 0;
      else
        v = (pat[p] == str[s]) ? f1[s + 1] : 0;
      f[s] = v;
    }
  }
  return rows[0][0] != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // The pattern is the text up to the first newline, the string the rest.
  std::string text = fuzz_support::text_of(data, size);
  size_t nl = text.find('\n');
  std::string pat = text.substr(0, nl);
  std::string str = (nl == std::string::npos) ? "" : text.substr(nl + 1);
  int got = matchWildcards(pat.c_str(), str.c_str());
  if ((got != 0) != reference_match(pat, str))
    abort();
  if (!matchWildcards(nullptr, str.c_str()))
    abort();
  if ((matchWildcards(pat.c_str(), nullptr) != 0) != (pat == "*"))
    abort();
  return 0;
}
