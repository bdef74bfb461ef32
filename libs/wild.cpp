// Shell-like wildcard matching of window names, classes, resources and module aliases.
#include "wild.h"

#include <string.h>

int matchWildcards(const char *pattern, const char *string)
{
  if (!string)
    return !pattern || strcmp(pattern, "*") == 0;
  if (!pattern)
    return 1;
  while (*string && *pattern) {
    switch (*pattern) {
    case '?':
      string++;
      pattern++;
      break;
    case '*':
      pattern++;
      if (!*pattern)
        return 1;
      // Try the rest of the pattern at every remaining character; an empty tail
      // is never tried, so "a*b" does not match "a".
      for (; *string; string++) {
        if (matchWildcards(pattern, string))
          return 1;
      }
      return 0;
    case '\\':
      pattern++;
      if (!*pattern || *pattern != *string)
        return 0;
      string++;
      pattern++;
      break;
    default:
      if (*pattern != *string)
        return 0;
      string++;
      pattern++;
      break;
    }
  }
  if (!*string && !*pattern)
    return 1;
  return !*string && strcmp(pattern, "*") == 0;
}
