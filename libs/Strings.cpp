// String helpers of the command language: shared-buffer concatenation, trimmed copies, case-blind comparison, quoting.
#include "Strings.h"

#include "safemalloc.h"

#include <string.h>
#include <strings.h>

namespace {

// White space is always these six characters, whatever the locale says.
inline bool is_white(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The end is exclusive; an empty range gives a new empty string, not null.
char *copy_range(const char *start, const char *end)
{
  size_t len = (size_t)(end - start);
  char *s = (char *)safemalloc((int)len + 1);
  memcpy(s, start, len);
  s[len] = 0;
  return s;
}

} // namespace

// No argument may point into an earlier result: the buffer is overwritten here and may move when
// it grows.
char *CatString3(const char *a, const char *b, const char *c)
{
  static char *buffer = nullptr;
  static int buffer_len = 0;

  size_t la = a ? strlen(a) : 0;
  size_t lb = b ? strlen(b) : 0;
  size_t lc = c ? strlen(c) : 0;
  // The NUL is counted, so even three nulls need 1 byte and the first call allocates the buffer.
  int needed = (int)(la + lb + lc + 1);
  if (needed > buffer_len) {
    // Rounds up to a multiple of 256, so 257 becomes 512 and small growth seldom reallocates. The
    // buffer never shrinks.
    buffer_len = ((needed + 255) / 256) * 256;
    buffer = (char *)saferealloc(buffer, buffer_len);
  }
  char *p = buffer;
  if (la)
    memcpy(p, a, la);
  p += la;
  if (lb)
    memcpy(p, b, lb);
  p += lb;
  if (lc)
    memcpy(p, c, lc);
  p += lc;
  *p = 0;
  return buffer;
}

void CopyString(char **dest, const char *source)
{
  if (!source) {
    *dest = nullptr;
    return;
  }
  // Stopping at a newline makes text whose first line is blank yield an empty copy rather than the
  // second line.
  while (*source && *source != '\n' && is_white(*source))
    source++;
  const char *end = source;
  while (*end && *end != '\n')
    end++;
  while (end > source && is_white(end[-1]))
    end--;
  *dest = copy_range(source, end);
}

void CopyStringWithQuotes(char **dest, const char *src)
{
  if (!src) {
    *dest = nullptr;
    return;
  }
  const char *s = src;
  // Only spaces are skipped here; a tab before the quote leads to the plain copy, which keeps the
  // quotes.
  while (*s == ' ')
    s++;
  if (*s != '"') {
    CopyString(dest, src);
    return;
  }
  // CopyString trims before the closing quote is removed, so blanks after the opening quote are
  // lost but those before the closing one stay: `" ab "` gives `ab ` with its trailing blank.
  CopyString(dest, s + 1);
  size_t len = strlen(*dest);
  if (len > 0 && (*dest)[len - 1] == '"')
    (*dest)[len - 1] = 0;
}

// Unlike CopyString, this drops leading newlines too and keeps all inner lines.
char *stripcpy(const char *source)
{
  if (!source)
    return nullptr;
  while (is_white(*source))
    source++;
  const char *end = source + strlen(source);
  while (end > source && is_white(end[-1]))
    end--;
  return copy_range(source, end);
}

int StrEquals(const char *s1, const char *s2)
{
  if (!s1 && !s2)
    return 1;
  // Null and the empty string are therefore different.
  if (!s1 || !s2)
    return 0;
  return strcasecmp(s1, s2) == 0;
}

int StrHasPrefix(const char *string, const char *prefix)
{
  if (!prefix)
    return 1;
  if (!string)
    return 0;
  return strncasecmp(string, prefix, strlen(prefix)) == 0;
}

// Backslashes in source are not escaped: it's becomes 'it\'s'.
char *QuoteString(char *dest, const char *source)
{
  char *d = dest;
  *d++ = '\'';
  for (const char *s = source; *s; s++) {
    if (*s == '\'')
      *d++ = '\\';
    *d++ = *s;
  }
  *d++ = '\'';
  *d = 0;
  return d;
}

// The strings escape and escaper run in parallel, so escaper needs at least as many characters. An
// inner delim is escaped only if escape lists it.
char *QuoteEscapeString(char *dest, const char *source, char delim, const char *escape, const char *escaper)
{
  char *d = dest;
  *d++ = delim;
  for (const char *s = source; *s; s++) {
    const char *e = strchr(escape, *s);
    if (e)
      *d++ = escaper[e - escape];
    *d++ = *s;
  }
  *d++ = delim;
  *d = 0;
  return d;
}

// The test must stay the same as in QuoteEscapeString, since callers size buffers by it; they add
// 1 for the NUL.
unsigned int QuoteEscapeStringLength(const char *source, const char *escape)
{
  unsigned int len = 2;
  for (const char *s = source; *s; s++) {
    if (strchr(escape, *s))
      len++;
    len++;
  }
  return len;
}

char *EscapeString(const char *s, const char *qchars, char echar)
{
  // Starts at 1 for the NUL; a$b with $ in qchars needs 5 bytes.
  size_t len = 1;
  for (const char *t = s; *t; t++)
    len += strchr(qchars, *t) ? 2 : 1;
  char *ret = (char *)safemalloc((int)len);
  char *d = ret;
  for (const char *t = s; *t; t++) {
    if (strchr(qchars, *t))
      *d++ = echar;
    *d++ = *t;
  }
  *d = 0;
  return ret;
}
