// Tokeniser and argument parsers of the command language: words, quotes, escapes, keyword lists, numbers, toggles.
#include "Parse.h"

#include "safemalloc.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

parse_troubles_t parse_troubles = {0, 0};

namespace {

// The last peeked token; shared by every caller until the next tokeniser call.
char tmptok[MAX_TOKEN_LENGTH];

inline bool is_white(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool in_set(const char *set, int n, char c)
{
  return n > 0 && c != 0 && memchr(set, c, (size_t)n) != nullptr;
}

inline bool is_quote(char c)
{
  return c == '"' || c == '\'' || c == '`';
}

// Scans one token at src into dest (at most MAX_TOKEN_LENGTH - 1 characters kept)
// and returns the rest: one character past the stopping character, or past a
// delimiter that follows after white space.
char *CopyToken(const char *src, char *dest, const char *spaces, int snum, const char *delims, int dnum,
                char *out_delim)
{
  int len = 0;
  auto put = [&](char c) {
    if (len < MAX_TOKEN_LENGTH - 1)
      dest[len++] = c;
  };
  while (*src && !is_white(*src) && !in_set(spaces, snum, *src) && !in_set(delims, dnum, *src)) {
    if (is_quote(*src)) {
      char q = *src++;
      while (*src && *src != q) {
        if (*src == '\\' && src[1])
          src++;
        put(*src++);
      }
      if (*src == q)
        src++;
      else
        parse_troubles.open_quotes++;
    } else if (*src == '\\' && src[1]) {
      put(src[1]);
      src += 2;
    } else {
      put(*src++);
    }
  }
  dest[len] = 0;
  if (out_delim)
    *out_delim = *src;
  const char *next = SkipSpaces(src, spaces, snum);
  if (in_set(delims, dnum, *next)) {
    if (out_delim)
      *out_delim = *next;
    return (char *)next + 1;
  }
  return (char *)(*src ? src + 1 : src);
}

const char default_qlong[] = "\"'`";

} // namespace

int ScanLongInteger(const char *s, int base, long long *val)
{
  // strtoll saturates past the range of long long
  char *end;
  int saved_errno = errno;
  errno = 0;
  long long v = strtoll(s, &end, base);
  if (end == s) {
    errno = saved_errno;
    return 0;
  }
  if (errno == ERANGE)
    parse_troubles.saturated_numbers++;
  errno = saved_errno;
  *val = v;
  return (int)(end - s);
}

int ScanInteger(const char *s, int base, int *val)
{
  long long v;
  int used = ScanLongInteger(s, base, &v);
  if (used == 0)
    return 0;
  if (v < INT_MIN || v > INT_MAX)
    parse_troubles.saturated_numbers++;
  *val = SaturateInt(v);
  return used;
}

char *SkipSpaces(const char *indata, const char *spaces, int snum)
{
  if (!indata)
    return nullptr;
  while (*indata && (is_white(*indata) || in_set(spaces, snum, *indata)))
    indata++;
  return (char *)indata;
}

char *DoPeekToken(const char *indata, char **token, const char *spaces, const char *delims, char *out_delim)
{
  if (!indata) {
    if (token)
      *token = nullptr;
    if (out_delim)
      *out_delim = 0;
    return nullptr;
  }
  int snum = spaces ? (int)strlen(spaces) : 0;
  int dnum = delims ? (int)strlen(delims) : 0;
  const char *start = SkipSpaces(indata, spaces, snum);
  char *rest = CopyToken(start, tmptok, spaces, snum, delims, dnum, out_delim);
  if (token)
    *token = tmptok[0] ? tmptok : nullptr;
  return rest;
}

char *DoGetNextToken(const char *indata, char **token, const char *spaces, const char *delims, char *out_delim)
{
  char *tok;
  char *rest = DoPeekToken(indata, &tok, spaces, delims, out_delim);
  *token = tok ? safestrdup(tok) : nullptr;
  return rest;
}

char *PeekToken(const char *indata, char **outdata)
{
  char *tok;
  char *rest = DoPeekToken(indata, &tok, nullptr, nullptr, nullptr);
  if (outdata)
    *outdata = rest;
  return tok;
}

char *GetNextToken(const char *indata, char **token)
{
  return DoGetNextToken(indata, token, nullptr, nullptr, nullptr);
}

char *GetNextSimpleOption(const char *indata, char **option)
{
  return DoGetNextToken(indata, option, nullptr, ",", nullptr);
}

char *GetNextFullOption(const char *indata, char **option)
{
  return GetQuotedString(indata, option, ",\n", nullptr, nullptr, nullptr);
}

char *SkipNTokens(const char *indata, unsigned int n)
{
  char *rest = (char *)indata;
  for (; n > 0 && rest; n--)
    PeekToken(rest, &rest);
  return rest;
}

int MatchToken(const char *pstr, const char *tok)
{
  char *t = PeekToken(pstr, nullptr);
  return t && tok && strcasecmp(t, tok) == 0;
}

char *SkipQuote(const char *s, const char *qlong, const char *qstart, const char *qend)
{
  if (!s)
    return nullptr;
  if (!*s)
    return (char *)s;
  if (!qlong)
    qlong = default_qlong;
  if (!qstart)
    qstart = "";
  if (!qend)
    qend = "";
  if (*s == '\\' && s[1])
    return (char *)s + 2;
  if (strchr(qlong, *s)) {
    char q = *s++;
    while (*s && *s != q)
      s += (*s == '\\' && s[1]) ? 2 : 1;
    if (!*s)
      parse_troubles.open_quotes++;
    return (char *)(*s ? s + 1 : s);
  }
  const char *open = strchr(qstart, *s);
  if (open) {
    size_t k = (size_t)(open - qstart);
    char close = k < strlen(qend) ? qend[k] : 0;
    s++;
    // Brackets do not nest: inside them only quotes and escapes are units.
    while (*s && *s != close)
      s = SkipQuote(s, qlong, "", "");
    return (char *)(*s ? s + 1 : s);
  }
  return (char *)s + 1;
}

char *GetQuotedString(const char *sin, char **sout, const char *delims, const char *qlong, const char *qstart,
                      const char *qend)
{
  if (!sout)
    return nullptr;
  if (!sin) {
    *sout = nullptr;
    return nullptr;
  }
  const char *p = sin;
  while (*p && !(delims && strchr(delims, *p)))
    p = SkipQuote(p, qlong, qstart, qend);
  size_t len = (size_t)(p - sin);
  *sout = (char *)safemalloc((int)len + 1);
  memcpy(*sout, sin, len);
  (*sout)[len] = 0;
  return (char *)(*p ? p + 1 : p);
}

int GetTokenIndex(const char *token, const char *const *list, int len, char **next)
{
  if (!token || !list) {
    if (next)
      *next = nullptr;
    return -1;
  }
  size_t tlen = strlen(token);
  for (int i = 0; list[i]; i++) {
    size_t elen = strlen(list[i]);
    size_t matched;
    if (len == 0) {
      if (elen != tlen || strncasecmp(token, list[i], tlen) != 0)
        continue;
      matched = tlen;
    } else if (len > 0) {
      if (strncasecmp(token, list[i], (size_t)len) != 0)
        continue;
      // A token shorter than len matched up to its own end.
      matched = (size_t)len < tlen ? (size_t)len : tlen;
    } else {
      if (strncasecmp(token, list[i], elen) != 0)
        continue;
      matched = elen;
    }
    if (next)
      *next = (char *)token + matched;
    return i;
  }
  if (next)
    *next = (char *)token;
  return -1;
}

char *GetNextTokenIndex(const char *action, const char *const *list, int len, int *index)
{
  if (!index)
    return (char *)action;
  char *rest;
  char *token = PeekToken(action, &rest);
  if (!token) {
    *index = -1;
    return (char *)action;
  }
  *index = GetTokenIndex(token, list, len, nullptr);
  return *index == -1 ? (char *)action : rest;
}

int XCmpToken(const char *s, const char **t)
{
  if (!*t)
    return 1;
  if (!s)
    return -1;
  const char *w = *t;
  while (*w && (*s == *w || toupper((unsigned char)*s) == toupper((unsigned char)*w))) {
    s++;
    w++;
  }
  unsigned char cs = (unsigned char)*s;
  unsigned char cw = (unsigned char)*w;
  if (!cs && !cw)
    return 0;
  if (!cs && (ispunct(cw) || isspace(cw)))
    return 0;
  if (!cw && (ispunct(cs) || isspace(cs)))
    return 0;
  return toupper(cs) - toupper(cw);
}

int _get_suffixed_integer_arguments(const char *action, char **ret_action, int *retvals, int num,
                                    const char *suffixlist, int *ret_suffixnum, const char *parsestring)
{
  bool with_units = suffixlist && *suffixlist && ret_suffixnum;
  const char *text = action;
  int i;
  for (i = 0; i < num && text; i++) {
    char *rest;
    char *token = PeekToken(text, &rest);
    if (!token)
      break;
    text = rest;
    int n = ScanInteger(token, strchr(parsestring, 'i') ? 0 : 10, &retvals[i]);
    if (n == 0)
      break;
    if (with_units) {
      int last = tolower((unsigned char)token[strlen(token) - 1]);
      ret_suffixnum[i] = 0;
      for (int j = 0; suffixlist[j]; j++) {
        if (tolower((unsigned char)suffixlist[j]) == last) {
          ret_suffixnum[i] = j + 1;
          break;
        }
      }
    } else if (token[n] && !is_white(token[n])) {
      break;
    }
  }
  if (ret_action)
    *ret_action = (char *)text;
  return i;
}

int GetIntegerArguments(const char *action, char **ret_action, int *retvals, int num)
{
  return _get_suffixed_integer_arguments(action, ret_action, retvals, num, nullptr, nullptr, "%d%n");
}

int GetIntegerArgumentsAnyBase(const char *action, char **ret_action, int *retvals, int num)
{
  return _get_suffixed_integer_arguments(action, ret_action, retvals, num, nullptr, nullptr, "%i%n");
}

int GetSuffixedIntegerArguments(const char *action, char **ret_action, int *retvals, int num, const char *suffixlist,
                                int *ret_suffixnum)
{
  return _get_suffixed_integer_arguments(action, ret_action, retvals, num, suffixlist, ret_suffixnum, "%d%n");
}

int SaturateInt(long long value)
{
  return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : (int)value);
}

namespace {

// One number of a geometry string: an optional sign and decimal digits, the digits read without wrapping.
// Null when no digit follows.
const char *read_geometry_number(const char *s, long long *value)
{
  long long sign = 1;
  if (*s == '+') {
    s++;
  } else if (*s == '-') {
    s++;
    sign = -1;
  }
  const char *digits = s;
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    // past any range a geometry may hold: the exact value no longer matters
    if (v < 1000000000000LL)
      v = v * 10 + (*s - '0');
  }
  *value = sign * v;
  return s == digits ? nullptr : s;
}

long long hold_in(long long v, long long lo, long long hi)
{
  if (v < lo || v > hi) {
    parse_troubles.saturated_numbers++;
    return v < lo ? lo : hi;
  }
  return v;
}

} // namespace

int ParseGeometry(const char *text, int *x_return, int *y_return, unsigned int *width_return,
                  unsigned int *height_return)
{
  if (text == nullptr || *text == '\0')
    return 0;
  const char *s = text;
  if (*s == '=')
    s++;
  int mask = 0;
  long long w = 0, h = 0, x = 0, y = 0;
  if (*s != '+' && *s != '-' && *s != 'x') {
    if ((s = read_geometry_number(s, &w)) == nullptr)
      return 0;
    mask |= WidthValue;
  }
  if (*s == 'x' || *s == 'X') {
    if ((s = read_geometry_number(s + 1, &h)) == nullptr)
      return 0;
    mask |= HeightValue;
  }
  if (*s == '+' || *s == '-') {
    bool is_negative = *s == '-';
    if ((s = read_geometry_number(s + 1, &x)) == nullptr)
      return 0;
    if (is_negative) {
      x = -x;
      mask |= XNegative;
    }
    mask |= XValue;
    if (*s == '+' || *s == '-') {
      is_negative = *s == '-';
      if ((s = read_geometry_number(s + 1, &y)) == nullptr)
        return 0;
      if (is_negative) {
        y = -y;
        mask |= YNegative;
      }
      mask |= YValue;
    }
  }
  if (*s != '\0')
    return 0;
  if (mask & XValue)
    *x_return = (int)hold_in(x, PARSE_X_COORD_MIN, PARSE_X_COORD_MAX);
  if (mask & YValue)
    *y_return = (int)hold_in(y, PARSE_X_COORD_MIN, PARSE_X_COORD_MAX);
  if (mask & WidthValue)
    *width_return = (unsigned int)hold_in(w, 0, PARSE_X_SIZE_MAX);
  if (mask & HeightValue)
    *height_return = (unsigned int)hold_in(h, 0, PARSE_X_SIZE_MAX);
  return mask;
}

int ApplyUnit(int value, int unit)
{
  // Wide intermediate: a large value times a screen size must not overflow int.
  return SaturateInt((long long)value * unit / 100);
}

int SuffixToPercentValue(int value, int suffix, const int *unit_table)
{
  return ApplyUnit(value, unit_table[suffix]);
}

int GetRectangleArguments(const char *action, int *width, int *height)
{
  char *token = PeekToken(action, nullptr);
  if (!token)
    return 0;
  int n = ScanInteger(token, 10, width);
  if (n == 0 || token[n] == 0)
    return 0;
  return ScanInteger(token + n + 1, 10, height) > 0 ? 2 : 0;
}

int GetOnePercentArgument(const char *action, int *value, int *unit_io)
{
  *value = 0;
  if (!action)
    return 0;
  char *token = PeekToken(action, nullptr);
  if (!token)
    return 0;
  size_t len = strlen(token);
  if (token[len - 1] == 'p' || token[len - 1] == 'P') {
    *unit_io = 100;
    token[len - 1] = 0;
  }
  return ScanInteger(token, 10, value) > 0 ? 1 : 0;
}

int GetTwoPercentArguments(const char *action, int *val1, int *val2, int *val1_unit, int *val2_unit)
{
  *val1 = 0;
  *val2 = 0;
  char *tok1;
  char *tok2;
  char *rest = GetNextToken(action, &tok1);
  if (!tok1)
    return 0;
  GetNextToken(rest, &tok2);
  int ret;
  if (GetOnePercentArgument(tok2, val2, val2_unit) == 1 && GetOnePercentArgument(tok1, val1, val1_unit) == 1)
    ret = 2;
  else
    ret = GetRectangleArguments(tok1, val1, val2);
  free(tok1);
  free(tok2);
  return ret;
}

int ParseToggleArgument(const char *action, char **ret_action, int default_ret, char no_toggle)
{
  static const char *const optlist[] = {"toggle", "yes", "no", "true", "false", "on", "off",
                                        "t",      "f",   "y",  "n",    nullptr};
  int index;
  char *rest = GetNextTokenIndex(action, optlist, 0, &index);
  int ret;
  if (index == 0 && no_toggle == 0) {
    ret = -1;
  } else if (index <= 0) {
    ret = default_ret;
    rest = (char *)action;
  } else {
    ret = (index & 1) ? 1 : 0;
  }
  if (ret_action)
    *ret_action = rest;
  return ret;
}

char *GetModuleResource(const char *indata, char **resource, const char *module_name)
{
  if (!module_name) {
    *resource = nullptr;
    return (char *)indata;
  }
  char *rest;
  char *token = PeekToken(indata, &rest);
  if (!token) {
    *resource = nullptr;
    return rest;
  }
  size_t mlen = strlen(module_name);
  if (token[0] != '*' || strncasecmp(token + 1, module_name, mlen) != 0) {
    *resource = nullptr;
    return (char *)indata;
  }
  CopyString(resource, token + 1 + mlen);
  return rest;
}

char *GetFileNameFromPath(const char *path)
{
  if (!path)
    return nullptr;
  const char *slash = strrchr(path, '/');
  return safestrdup(slash ? slash + 1 : path);
}
