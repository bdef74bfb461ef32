// Fuzz target: resource texts and client command lines through the lines kept for lookups, checked against the whole text's database and against what Xlib keeps.
#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include "XResource.h"

namespace {

const char *const resources[] = {"tarqstyle", "desk", "page", "tarqscreen"};
const int n_resources = 4;

// The names looked up under, chosen by the input's first byte; the last two are no plain names.
const char *const names[] = {"xterm", "XTerm", "a", "A", "x", "/usr/bin/xterm", "?", "a.b"};
const int n_names = (int)(sizeof(names) / sizeof(names[0]));

XrmOptionDescRec options[] = {
  {(char *)"-workspacf", (char *)"*junk", XrmoptionSepArg, nullptr},
  {(char *)"-workspace", (char *)"*desk", XrmoptionSepArg, nullptr},
  {(char *)"-xrn", nullptr, XrmoptionResArg, nullptr},
  {(char *)"-xrm", nullptr, XrmoptionResArg, nullptr},
};

// The words that texts compared with Xlib's own reading may be made of: the names, resources and options
// above and a few more. Xlib keeps every part of a name it reads for good, so only such texts are given to it.
const char *const words[] = {"xterm", "XTerm", "Xterm", "a", "A", "b", "x", "desk", "Desk", "page", "Page",
                             "tarqstyle", "Tarqstyle", "tarqscreen", "Tarqscreen", "foreground", "xrm", "xrn",
                             "workspace", "workspacf", "n"};

// The number the next name that Xlib keeps will take: it numbers them in turn, and has no name for a number it
// has not given yet.
long next_quark()
{
  static XrmQuark next = 1;
  while (XrmQuarkToString(next) != nullptr)
    next++;
  return (long)next;
}

// The input as NUL-terminated text cut at its first NUL, as the readers take it.
std::string text_of(const uint8_t *data, size_t size)
{
  std::string text((const char *)data, size);
  return std::string(text.c_str());
}

bool reference_plain(const std::string &name)
{
  if (name.empty() || name.size() > MAX_RESOURCE_NAME_LEN)
    return false;
  for (unsigned char c : name)
    if (c <= ' ' || c >= 0x7f || c == '.' || c == '*' || c == '?')
      return false;
  return true;
}

// Whether text is made only of the words, single digits and the punctuation of resource lines (no directive).
bool is_of_words(const std::string &text)
{
  for (size_t i = 0; i < text.size();) {
    if (isalpha((unsigned char)text[i])) {
      size_t j = i;
      while (j < text.size() && isalpha((unsigned char)text[j]))
        j++;
      bool known = false;
      for (const char *w : words)
        known = known || (strlen(w) == j - i && text.compare(i, j - i, w) == 0);
      if (!known)
        return false;
      i = j;
    } else if (isdigit((unsigned char)text[i])) {
      if (i + 1 < text.size() && isdigit((unsigned char)text[i + 1]))
        return false;
      i++;
    } else if (strchr(" \t\n.*?:!\\-", text[i]) != nullptr) {
      i++;
    } else {
      return false;
    }
  }
  return true;
}

std::string value_of(XrmDatabase db, const char *resource, const char *name)
{
  XrmValue v;
  if (!GetResourceString(db, resource, name, &v))
    return "<none>";
  return std::string(v.addr, v.size);
}

void lookups_equal(XrmDatabase a, XrmDatabase b, const char *name)
{
  for (const char *r : resources)
    if (value_of(a, r, name) != value_of(b, r, name))
      abort();
}

// The client's command line: the name, then the lines of the text as words.
std::vector<std::string> command_of(const char *name, const std::string &text)
{
  std::vector<std::string> argv = {name};
  for (size_t at = 0; at <= text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos)
      nl = text.size();
    argv.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return argv;
}

std::vector<char *> pointers(std::vector<std::string> &words)
{
  std::vector<char *> p;
  for (std::string &w : words)
    p.push_back(w.data());
  p.push_back(nullptr);
  return p;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  XrmInitialize();
  // what every lookup keeps anyway: the names and resources in both cases, the options' own names
  for (const char *n : names) {
    std::string s = n;
    XrmStringToQuark(s.c_str());
    s[0] = (char)tolower((unsigned char)s[0]);
    XrmStringToQuark(s.c_str());
    s[0] = (char)toupper((unsigned char)s[0]);
    XrmStringToQuark(s.c_str());
  }
  XrmDatabase db = nullptr;
  for (const char *n : names) {
    std::vector<std::string> argv = {n, "-workspace", "1", "-workspacf", "2", "-xrm", "*desk: 1"};
    std::vector<char *> p = pointers(argv);
    MergeClientCmdLineResources(&db, options, 4, n, (int)argv.size(), p.data(), resources, n_resources);
    for (const char *r : resources) {
      value_of(db, r, n);
      std::string cap = r;
      cap[0] = (char)toupper((unsigned char)cap[0]);
      XrmStringToQuark(cap.c_str());
    }
  }
  XrmStringToQuark("?");
  if (db)
    XrmDestroyDatabase(db);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  const char *name = names[data[0] % n_names];
  std::string text = text_of(data + 1, size - 1);
  if (IsPlainResourceName(text.substr(0, text.find('\n')).c_str()) != reference_plain(text.substr(0, text.find('\n'))))
    abort();

  // reading keeps nothing in Xlib's tables; a lookup's database keeps nothing but the name's
  long q0 = next_quark();
  ResourceLines rl;
  ResourceLinesRead(&rl, text.c_str(), text.size(), resources, n_resources);
  XrmDatabase kept = nullptr;
  ResourceLinesMerge(&rl, &kept, name);
  for (const char *r : resources)
    value_of(kept, r, name);
  if (next_quark() != q0)
    abort();
  if (rl.lines.size() != rl.by_name.size())
    abort();
  for (const std::string &line : rl.lines)
    if (line.find('\n') != std::string::npos && line.find("\\\n") == std::string::npos)
      abort();

  // a client's command line stores nothing but the name's
  std::vector<std::string> argv = command_of(name, text);
  std::vector<char *> p = pointers(argv);
  XrmDatabase client = nullptr;
  q0 = next_quark();
  MergeClientCmdLineResources(&client, options, 4, name, (int)argv.size(), p.data(), resources, n_resources);
  for (const char *r : resources)
    value_of(client, r, name);
  if (next_quark() != q0)
    abort();
  for (size_t i = 0; i < argv.size(); i++)
    if (p[i] != argv[i].data())
      abort();

  // the lines kept and those stored give what Xlib's reading of all of them does
  if (is_of_words(text)) {
    XrmDatabase whole = XrmGetStringDatabase(text.c_str());
    lookups_equal(whole, kept, name);
    if (whole)
      XrmDestroyDatabase(whole);
    XrmDatabase all = nullptr;
    int argc = (int)argv.size();
    XrmParseCommand(&all, options, 4, name, &argc, p.data());
    lookups_equal(all, client, name);
    if (all)
      XrmDestroyDatabase(all);
  }
  if (kept)
    XrmDestroyDatabase(kept);
  if (client)
    XrmDestroyDatabase(client);
  return 0;
}
