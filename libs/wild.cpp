// Shell-like wildcard matching of window names, classes, resources and module aliases.
#include "wild.h"

#include <string.h>

#include <vector>

namespace {

// The pattern rest at p is exactly one "*".
bool is_lone_star(const char *p)
{
  return p[0] == '*' && p[1] == 0;
}

// Patterns without '*' need no table: each pattern character takes at most one string character.
int match_without_star(const char *pattern, const char *string)
{
  while (*string && *pattern) {
    if (*pattern == '\\') {
      pattern++;
      if (!*pattern || *pattern != *string)
        return 0;
    } else if (*pattern != '?' && *pattern != *string) {
      return 0;
    }
    string++;
    pattern++;
  }
  return !*string && !*pattern;
}

} // namespace

// Whether pattern[p..] matches string[s..] is worked out for all p and s from the end of the
// pattern backwards, one row of string positions per pattern position, so that the time is
// linear in pattern length times string length whatever the stars.  The rules:
//  - at the end of the string or of the pattern: a match when both end, or when the string
//    ends and the pattern rest is exactly one "*";
//  - "?" and a plain character take one string character; "\" makes the next pattern character
//    plain (a "\" at the end of the pattern matches nothing);
//  - a "*" that ends the pattern matches any rest that is not empty; another "*" matches when
//    the pattern after it matches the string at this or any later position before the end.
int matchWildcards(const char *pattern, const char *string)
{
  if (!string)
    return !pattern || strcmp(pattern, "*") == 0;
  if (!pattern)
    return 1;
  if (!strchr(pattern, '*'))
    return match_without_star(pattern, string);

  const long plen = (long)strlen(pattern);
  const long slen = (long)strlen(string);
  // rows p, p + 1 and p + 2 (the last for "\" escapes)
  std::vector<unsigned char> cur((size_t)slen + 1), next1((size_t)slen + 1), next2((size_t)slen + 1);
  for (long p = plen; p >= 0; p--) {
    const char c = pattern[p];
    cur[(size_t)slen] = (p == plen) || is_lone_star(pattern + p);
    if (p == plen) {
      for (long s = 0; s < slen; s++)
        cur[(size_t)s] = 0;
    } else {
      for (long s = slen - 1; s >= 0; s--) {
        unsigned char m;
        switch (c) {
        case '?':
          m = next1[(size_t)s + 1];
          break;
        case '*':
          if (pattern[p + 1] == 0)
            m = 1;
          else
            m = next1[(size_t)s] || (s + 1 < slen && cur[(size_t)s + 1]);
          break;
        case '\\':
          m = pattern[p + 1] != 0 && pattern[p + 1] == string[s] && next2[(size_t)s + 1];
          break;
        default:
          m = (c == string[s]) && next1[(size_t)s + 1];
          break;
        }
        cur[(size_t)s] = m;
      }
    }
    next2.swap(next1);
    next1.swap(cur);
  }
  return next1[0];
}
