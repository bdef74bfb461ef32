// Environment references ($NAME, ${NAME}) in configuration values, and putenv with owned strings.
#include "envvar.h"

#include "safemalloc.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

struct env_list_item {
  char *var;
  char *env;
};

// Strings handed to putenv stay part of the environment, so they are kept here
// and freed only when the same variable is set again or unset.
env_list_item *env_list = nullptr;
int env_len = 0;
int env_len_allocated = 0;

inline bool is_name_start(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool is_name_char(char c)
{
  return is_name_start(c) || (c >= '0' && c <= '9');
}

// The next reference in s and its length in *len, or null.
const char *findEnvVar(const char *s, int *len)
{
  for (const char *p = s; *p; p++) {
    if (*p != '$')
      continue;
    const char *q = p + 1;
    if (*q == '{') {
      const char *r = q + 1;
      while (is_name_char(*r))
        r++;
      if (*r == '}') {
        *len = (int)(r + 1 - p);
        return p;
      }
      // Not closed: go on from the character that ended the name, which may
      // itself start a reference.
      p = r - 1;
    } else if (is_name_start(*q)) {
      const char *r = q;
      while (is_name_char(*r))
        r++;
      *len = (int)(r - p);
      return p;
    }
  }
  return nullptr;
}

// Value of the reference of len characters at text; "" when unset.
const char *getEnv(const char *text, int len)
{
  std::string name = len > 0 ? std::string(text, strnlen(text, (size_t)len)) : std::string(text);
  if (!name.empty() && name[0] == '$')
    name.erase(0, 1);
  if (!name.empty() && name[0] == '{')
    name.erase(0, 1);
  size_t brace = name.find('}');
  if (brace != std::string::npos)
    name.resize(brace);
  const char *value = getenv(name.c_str());
  return value ? value : "";
}

// Removes n characters at idx (fewer when the text ends first).
void strDel(char *s, size_t idx, size_t n)
{
  size_t len = strlen(s);
  if (idx >= len)
    return;
  if (n > len - idx)
    n = len - idx;
  memmove(s + idx, s + idx + n, len - idx - n + 1);
}

// Inserts ins at idx, keeping at most maxstrlen - 1 characters.
void strIns(char *s, const char *ins, size_t idx, int maxstrlen)
{
  if (maxstrlen < 1)
    return;
  size_t len = strlen(s);
  if (idx > len)
    idx = len;
  std::string out(s, idx);
  out += ins;
  out += s + idx;
  size_t keep = out.size() < (size_t)maxstrlen - 1 ? out.size() : (size_t)maxstrlen - 1;
  memcpy(s, out.data(), keep);
  s[keep] = 0;
}

// Sets (env given, owned by the list from now on) or forgets (env null) the record of var.
void add_to_envlist(const char *var, char *env)
{
  for (int i = 0; i < env_len; i++) {
    if (strcmp(env_list[i].var, var) != 0)
      continue;
    free(env_list[i].var);
    free(env_list[i].env);
    if (env) {
      env_list[i].var = safestrdup(var);
      env_list[i].env = env;
    } else {
      env_list[i] = env_list[--env_len];
    }
    return;
  }
  if (!env)
    return;
  if (env_len >= env_len_allocated) {
    env_len_allocated += 10;
    env_list = (env_list_item *)saferealloc(env_list, env_len_allocated * (int)sizeof(env_list_item));
  }
  env_list[env_len].var = safestrdup(var);
  env_list[env_len].env = env;
  env_len++;
}

} // namespace

int envExpand(char *s, int maxstrlen)
{
  int count = 0;
  const char *from = s;
  int len;
  const char *var;
  while ((var = findEnvVar(from, &len))) {
    count++;
    const char *value = getEnv(var, len);
    size_t idx = (size_t)(var - s);
    strDel(s, idx, (size_t)len);
    strIns(s, value, idx, maxstrlen);
    // Go on after the inserted value, so that a '$' inside it stays as it is;
    // a cut text ends the search at its end.
    size_t next = idx + strlen(value);
    size_t total = strlen(s);
    from = s + (next < total ? next : total);
  }
  return count;
}

char *envDupExpand(const char *s, int extra)
{
  if (!s)
    return nullptr;
  if (extra < 0)
    extra = 0;
  size_t size = strlen(s) + (size_t)extra + 1;
  const char *from = s;
  int len;
  const char *var;
  while ((var = findEnvVar(from, &len))) {
    size_t vlen = strlen(getEnv(var, len));
    size += vlen > (size_t)len ? vlen : (size_t)len;
    from = var + len;
  }
  if (size > (size_t)INT_MAX)
    return nullptr;
  char *buf = (char *)safemalloc((int)size);
  strcpy(buf, s);
  envExpand(buf, (int)size - extra);
  return buf;
}

const char *getFirstEnv(const char *s, int *beg, int *end)
{
  int len;
  const char *var = s ? findEnvVar(s, &len) : nullptr;
  if (!var) {
    *beg = 0;
    *end = 0;
    return nullptr;
  }
  *beg = (int)(var - s);
  *end = *beg + len;
  return getEnv(var, len);
}

void tlib_putenv(const char *var, const char *env)
{
  char *owned = safestrdup(env);
  putenv(owned);
  add_to_envlist(var, owned);
}

void tlib_unsetenv(const char *name)
{
  unsetenv(name);
  add_to_envlist(name, nullptr);
}
