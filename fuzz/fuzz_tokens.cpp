// Fuzz target: arbitrary bytes through the tokeniser, the argument parsers and environment expansion.
#include "Parse.h"
#include "envvar.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // Values of every kind: short, long, empty, and holding references themselves.
  setenv("HOME", "/home/fuzz", 1);
  setenv("A", "a-much-longer-value-than-its-name-to-grow-the-text", 1);
  setenv("E", "", 1);
  setenv("D", "$HOME ${A} $", 1);
  setenv("_x1", "\"quoted, value\"", 1);
  return 0;
}

namespace {

// Bounds every walk; each step consumes at least one character anyway.
const int max_steps = 1 << 16;

void walk_peek(const char *text)
{
  const char *rest = text;
  for (int i = 0; rest && *rest && i < max_steps; i++) {
    char *next;
    char *tok = PeekToken(rest, &next);
    if (tok && strlen(tok) >= MAX_TOKEN_LENGTH)
      abort();
    if (next < rest || next > rest + strlen(rest))
      abort();
    rest = next;
  }
}

void walk_get(const char *text)
{
  const char *rest = text;
  for (int i = 0; rest && *rest && i < max_steps; i++) {
    char *tok;
    rest = GetNextToken(rest, &tok);
    free(tok);
  }
  rest = text;
  for (int i = 0; rest && *rest && i < max_steps; i++) {
    char *opt;
    rest = GetNextSimpleOption(rest, &opt);
    free(opt);
  }
  rest = text;
  for (int i = 0; rest && *rest && i < max_steps; i++) {
    char *opt;
    rest = GetNextFullOption(rest, &opt);
    free(opt);
  }
}

void quoted(const char *text)
{
  char *out;
  const char *rest = GetQuotedString(text, &out, ",", nullptr, nullptr, nullptr);
  free(out);
  rest = GetQuotedString(rest, &out, ",;", "\"'", "([{", ")]}");
  free(out);
  rest = GetQuotedString(rest, &out, nullptr, nullptr, "(", ")");
  free(out);
}

void numbers(const char *text)
{
  int vals[6];
  char *rest;
  GetIntegerArguments(text, &rest, vals, 6);
  GetIntegerArgumentsAnyBase(rest, &rest, vals, 6);
  int units[6];
  GetSuffixedIntegerArguments(text, nullptr, vals, 6, "pPcC", units);
  int v1, v2, u1 = 0, u2 = 0;
  GetTwoPercentArguments(text, &v1, &v2, &u1, &u2);
  GetTwoPercentArguments(rest, &v1, &v2, &u1, &u2);
}

void expand(const std::string &text)
{
  // In place, in a buffer just big enough and in a very small one.
  std::string buf = text;
  buf.resize(text.size() + 1);
  envExpand(buf.data(), (int)buf.size());
  char tiny[8];
  size_t n = text.size() < sizeof tiny - 1 ? text.size() : sizeof tiny - 1;
  memcpy(tiny, text.data(), n);
  tiny[n] = 0;
  envExpand(tiny, sizeof tiny);

  char *dup = envDupExpand(text.c_str(), 3);
  // The promised room after the NUL must be writable.
  memset(dup + strlen(dup) + 1, 0, 3);
  free(dup);

  int beg, end;
  const char *value = getFirstEnv(text.c_str(), &beg, &end);
  if (value && (beg < 0 || end <= beg || (size_t)end > text.size()))
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text((const char *)data, size);
  text = text.c_str(); // the parsers read NUL-terminated text
  walk_peek(text.c_str());
  walk_get(text.c_str());
  quoted(text.c_str());
  numbers(text.c_str());
  expand(text);
  return 0;
}
