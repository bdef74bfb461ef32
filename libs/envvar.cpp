// Environment references ($NAME, ${NAME}) in configuration values, and putenv with owned strings.
#include "envvar.h"

#include "safemalloc.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

extern char **environ;

namespace {

// The process environment as tarq keeps it: environ points at env_array's data while no
// one else has changed it, and env_slot finds a name's entry there, so that setting or
// unsetting a variable costs the same with 30,000 of them as with ten (the C library
// searches its whole list for each name). The strings handed to the environment by
// tlib_putenv are kept in env_owned and freed only once they have left it. They live as long as the process
// (never destroyed: environ points into env_array up to the last exit handler).
struct kept_environment
{
  std::vector<char *> array;
  std::unordered_map<std::string, size_t> slot;
  std::unordered_map<std::string, char *> owned;
};
kept_environment &kept = *new kept_environment;
std::vector<char *> &env_array = kept.array;
std::unordered_map<std::string, size_t> &env_slot = kept.slot;
std::unordered_map<std::string, char *> &env_owned = kept.owned;

inline bool is_name_start(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool is_name_char(char c)
{
  return is_name_start(c) || (c >= '0' && c <= '9');
}

// The name of an entry "name=value" (the whole entry without '=').
std::string entry_name(const char *entry)
{
  const char *eq = strchr(entry, '=');
  return eq ? std::string(entry, (size_t)(eq - entry)) : std::string(entry);
}

// Takes the environment in again when someone else changed it: putenv or setenv put a new
// array in its place, unsetenv moves the entries of ours down in place. Later entries of a
// name already seen are left out: no lookup would find them.
void sync_env()
{
  size_t n = env_array.size();
  if (environ == env_array.data() && n > 0 && env_array[n - 1] == nullptr && (n < 2 || env_array[n - 2] != nullptr))
    return;
  std::vector<char *> fresh;
  env_slot.clear();
  for (char **ep = environ; ep != nullptr && *ep != nullptr; ep++) {
    if (env_slot.emplace(entry_name(*ep), fresh.size()).second)
      fresh.push_back(*ep);
  }
  fresh.push_back(nullptr);
  env_array.swap(fresh);
  environ = env_array.data();
}

// Puts entry (owned by the caller) in the slot of name, or appends it.
void set_entry(const std::string &name, char *entry)
{
  sync_env();
  auto it = env_slot.find(name);
  if (it != env_slot.end()) {
    env_array[it->second] = entry;
  } else {
    env_slot.emplace(name, env_array.size() - 1);
    env_array.back() = entry;
    env_array.push_back(nullptr);
  }
  environ = env_array.data();
}

// Takes name out of the environment; the last entry takes its slot.
void remove_entry(const std::string &name)
{
  sync_env();
  auto it = env_slot.find(name);
  if (it == env_slot.end())
    return;
  size_t slot = it->second;
  env_slot.erase(it);
  size_t last = env_array.size() - 2;
  if (slot != last) {
    env_array[slot] = env_array[last];
    env_slot[entry_name(env_array[slot])] = slot;
  }
  env_array[last] = nullptr;
  env_array.pop_back();
  environ = env_array.data();
}

// The value of name in the environment, or null.
const char *lookup_env(const std::string &name)
{
  sync_env();
  auto it = env_slot.find(name);
  if (it == env_slot.end())
    return nullptr;
  const char *eq = strchr(env_array[it->second], '=');
  return eq ? eq + 1 : "";
}

// Forgets the string kept for name, once it has left the environment.
void drop_owned(const std::string &name, const char *unless)
{
  auto it = env_owned.find(name);
  if (it == env_owned.end())
    return;
  if (it->second != unless)
    free(it->second);
  env_owned.erase(it);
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
  const char *value = lookup_env(name);
  return value ? value : "";
}

} // namespace

int envExpand(char *s, int maxstrlen)
{
  if (maxstrlen < 1)
    return 0;
  // The text is built once, left to right: copying it whole for each reference made a
  // line of many references cost the square of its length. The text as it would stand
  // after each replacement (done text, value, rest) is held to maxstrlen - 1 characters
  // by cutting the rest, and a cut inside the value ends the search.
  const size_t limit = (size_t)maxstrlen - 1;
  std::string raw(s);
  std::string out;
  size_t pos = 0;
  int count = 0;
  int len;
  const char *var;
  while ((var = findEnvVar(raw.c_str() + pos, &len))) {
    count++;
    const char *value = getEnv(var, len);
    size_t at = (size_t)(var - raw.c_str());
    out.append(raw, pos, at - pos);
    out += value;
    pos = at + (size_t)len;
    if (out.size() + (raw.size() - pos) > limit) {
      if (out.size() >= limit) {
        out.resize(limit);
        raw.resize(pos);
        break;
      }
      raw.resize(pos + (limit - out.size()));
    }
  }
  if (count == 0)
    return 0;
  out.append(raw, pos, std::string::npos);
  memcpy(s, out.c_str(), out.size() + 1);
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
  if (strchr(env, '=') == nullptr) {
    tlib_unsetenv(var);
    return;
  }
  char *owned = safestrdup(env);
  std::string name = entry_name(owned);
  set_entry(name, owned);
  drop_owned(name, owned);
  env_owned.emplace(name, owned);
}

void tlib_unsetenv(const char *name)
{
  remove_entry(name);
  drop_owned(name, nullptr);
}
