// X resources: merging the server's, the command line's and configuration lines' resources, and looking them up.
#include "XResource.h"

#include "PropertyBatch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <ctype.h>
#include <stdint.h>
#include <string.h>
#include <algorithm>
#include <string>

namespace {

XrmOptionDescRec default_opts[] = {
  {(char *)"-fg", (char *)"*Foreground", XrmoptionSepArg, NULL},
  {(char *)"-bg", (char *)"*Background", XrmoptionSepArg, NULL},
  {(char *)"-fn", (char *)"*Font", XrmoptionSepArg, NULL},
  {(char *)"-geometry", (char *)"*Geometry", XrmoptionSepArg, NULL},
  {(char *)"-title", (char *)"*Title", XrmoptionSepArg, NULL},
};
constexpr int n_default_opts = (int)(sizeof(default_opts) / sizeof(default_opts[0]));

// One merge of a resource string; a missing string is skipped.
void DoMergeString(const char *resource, XrmDatabase *ptarget, Bool override)
{
  if (resource == NULL)
    return;
  XrmDatabase db = XrmGetStringDatabase(resource);
  XrmCombineDatabase(db, ptarget, override);
}

bool is_white(char c)
{
  return isspace((unsigned char)c) != 0;
}

// The atom of the screen's resources, kept with the connection (its contexts go when it closes): Xlib's own atom
// cache drops a name when another of the same hash comes, and asking again cost a round trip at every merge.
Atom screen_resources_atom(Display *dpy)
{
  static const XContext context = XUniqueContext();
  XPointer data = NULL;
  if (XFindContext(dpy, DefaultRootWindow(dpy), context, &data) == 0)
    return (Atom)(uintptr_t)data;
  Atom a = XInternAtom(dpy, "SCREEN_RESOURCES", False);
  if (a != None)
    XSaveContext(dpy, DefaultRootWindow(dpy), context, (XPointer)(uintptr_t)a);
  return a;
}

// The name of a resource line, as Xlib reads it up to the line's colon: the binding before each part ('.'
// tight, '*' loose, a run of them loose when it holds a '*'; a part at the start is bound tightly) and the
// parts. Names of more than two parts are only counted.
struct line_name {
  int parts = 0;
  char binding[2] = {'.', '.'};
  std::string part[2];
};

// A character of a part of a resource's name.
bool is_name_char(char c)
{
  unsigned char u = (unsigned char)c;
  return u > ' ' && u < 0x7f && c != '.' && c != '*' && c != ':';
}

bool is_blank(char c)
{
  return c == ' ' || c == '\t';
}

// Reads the name of a line from s up to colon; false for what is no plain name of parts: blanks or other
// characters among the parts, a binding with no part after it, a comment or directive.
bool read_line_name(const char *s, const char *colon, line_name *out)
{
  while (s < colon && is_blank(*s))
    s++;
  const char *e = colon;
  while (e > s && is_blank(e[-1]))
    e--;
  if (s == e || *s == '!' || *s == '#')
    return false;
  int n = 0;
  while (s < e) {
    char binding = '.';
    for (; s < e && (*s == '.' || *s == '*'); s++)
      if (*s == '*')
        binding = '*';
    const char *p = s;
    while (s < e && is_name_char(*s))
      s++;
    if (s == p)
      return false;
    if (n < 2) {
      out->binding[n] = binding;
      out->part[n].assign(p, (size_t)(s - p));
    }
    n++;
  }
  out->parts = n;
  return true;
}

// Whether part is word with its first letter in either case.
bool is_word_either_case(const std::string &part, const char *word)
{
  size_t len = strlen(word);
  return len > 0 && part.size() == len && part.compare(1, std::string::npos, word + 1) == 0 &&
         (part[0] == (char)tolower((unsigned char)word[0]) || part[0] == (char)toupper((unsigned char)word[0]));
}

// Whether a lookup of one of the resources may match part as the last part of its name.
bool is_resource_part(const std::string &part, const char *const *resources, int n)
{
  if (part == "?")
    return true;
  for (int i = 0; i < n; i++)
    if (is_word_either_case(part, resources[i]))
      return true;
  return false;
}

// Whether a lookup of <name>.<resource>, for some name and one of the resources, may match the line's name:
// one part bound loosely, or two parts of which the last is a resource.
bool is_lookup_name(const line_name &ln, const char *const *resources, int n)
{
  if (ln.parts == 1)
    return ln.binding[0] == '*' && is_resource_part(ln.part[0], resources, n);
  return ln.parts == 2 && is_resource_part(ln.part[1], resources, n);
}

// The line's first part for a lookup: "?" when any first part matches.
const std::string &first_part(const line_name &ln)
{
  static const std::string any = "?";
  return ln.parts == 1 ? any : ln.part[0];
}

std::string name_key(const line_name &ln)
{
  std::string key;
  for (int i = 0; i < ln.parts && i < 2; i++)
    key += ln.binding[i] + ln.part[i];
  return key;
}

std::string with_first(const char *name, int (*change)(int))
{
  std::string s = name;
  s[0] = (char)change((unsigned char)s[0]);
  return s;
}

// How many arguments after an option XrmParseCommand takes with it, of the left ones after it; -1: all.
int arguments_taken(const XrmOptionDescRec &opt, int left)
{
  switch (opt.argKind) {
  case XrmoptionSepArg:
  case XrmoptionResArg:
  case XrmoptionSkipArg:
    return left > 0 ? 1 : 0;
  case XrmoptionSkipNArgs:
    return (int)std::min<intptr_t>((intptr_t)opt.value, left);
  case XrmoptionSkipLine:
    return -1;
  default:
    return 0;
  }
}

// The option of the table that XrmParseCommand takes arg for: one whose text is arg (or begins arg, for a
// sticky or "is" option), else the only one of which arg is the start; -1 for none.
int matching_option(XrmOptionDescList opts, int num_opts, const char *arg)
{
  int matches = 0, found = -1;
  for (int i = 0; i < num_opts; i++) {
    const char *o = opts[i].option, *a = arg;
    while (*o != 0 && *a != 0 && *o == *a) {
      o++;
      a++;
    }
    if (*o == 0) {
      if (*a == 0 || opts[i].argKind == XrmoptionStickyArg || opts[i].argKind == XrmoptionIsArg)
        return i;
    } else if (*a == 0) {
      matches++;
      found = i;
    }
  }
  return matches == 1 ? found : -1;
}

} // namespace

bool IsPlainResourceName(const char *name)
{
  if (name == NULL)
    return false;
  size_t len = strnlen(name, MAX_RESOURCE_NAME_LEN + 1);
  if (len == 0 || len > MAX_RESOURCE_NAME_LEN)
    return false;
  for (size_t i = 0; i < len; i++) {
    unsigned char c = (unsigned char)name[i];
    if (c <= ' ' || c >= 0x7f || c == '.' || c == '*' || c == '?')
      return false;
  }
  return true;
}

void ResourceLinesRead(ResourceLines *rl, const char *text, size_t len, const char *const *resources, int n)
{
  rl->lines.clear();
  rl->by_name.clear();
  rl->by_first.clear();
  if (text == NULL)
    return;
  const char *p = text;
  const char *end = text + strnlen(text, len);
  while (p < end) {
    const char *start = p;
    while (p < end && is_blank(*p))
      p++;
    // a comment or directive, and a line without a colon, end at the line's end; a resource's value
    // runs on over a line break after a backslash
    const char *colon = p;
    if (p < end && *p != '!' && *p != '#')
      while (colon < end && *colon != ':' && *colon != '\n')
        colon++;
    else
      colon = end;
    const char *eol = colon;
    if (colon < end && *colon == ':') {
      eol = colon + 1;
      while (eol < end && *eol != '\n')
        eol += (*eol == '\\' && eol + 1 < end) ? 2 : 1;
    } else {
      eol = (const char *)memchr(p, '\n', (size_t)(end - p));
      colon = NULL;
      if (eol == NULL)
        eol = end;
    }
    p = eol < end ? eol + 1 : end;
    line_name ln;
    if (colon == NULL || !read_line_name(start, colon, &ln) || !is_lookup_name(ln, resources, n))
      continue;
    std::string key = name_key(ln);
    auto known = rl->by_name.find(key);
    if (known != rl->by_name.end()) {
      rl->lines[known->second].assign(start, (size_t)(eol - start));
      continue;
    }
    rl->by_name.emplace(key, rl->lines.size());
    rl->by_first[first_part(ln)].push_back(rl->lines.size());
    rl->lines.emplace_back(start, (size_t)(eol - start));
  }
}

void ResourceLinesMerge(const ResourceLines *rl, XrmDatabase *pdb, const char *name)
{
  if (!IsPlainResourceName(name))
    return;
  std::string firsts[3] = {"?", with_first(name, tolower), with_first(name, toupper)};
  for (int i = 0; i < 3; i++) {
    if (i == 2 && firsts[2] == firsts[1])
      break;
    auto found = rl->by_first.find(firsts[i]);
    if (found == rl->by_first.end())
      continue;
    for (size_t k : found->second)
      XrmPutLineResource(pdb, rl->lines[k].c_str());
  }
}

bool IsResourceLineFor(const char *line, const char *name, const char *const *resources, int n)
{
  if (line == NULL || !IsPlainResourceName(name) || strchr(line, '\n') != NULL)
    return false;
  const char *colon = strchr(line, ':');
  line_name ln;
  if (colon == NULL || !read_line_name(line, colon, &ln) || !is_lookup_name(ln, resources, n))
    return false;
  return ln.parts == 1 || ln.part[0] == "?" || is_word_either_case(ln.part[0], name);
}

void MergeClientCmdLineResources(XrmDatabase *pdb, XrmOptionDescList opts, int num_opts, const char *name, int argc,
                                 char **argv, const char *const *resources, int n)
{
  if (!IsPlainResourceName(name) || argv == NULL || argc <= 0 || opts == NULL || num_opts <= 0)
    return;
  // the arguments as XrmParseCommand takes them, with the resource lines that may not be stored emptied
  static char empty[] = "";
  std::vector<char *> args(argv, argv + argc);
  args.push_back(NULL);
  for (int i = 1; i < argc; i++) {
    int o = matching_option(opts, num_opts, args[(size_t)i]);
    if (o < 0)
      continue;
    int taken = arguments_taken(opts[o], argc - 1 - i);
    if (taken < 0)
      break;
    if (opts[o].argKind == XrmoptionResArg && taken == 1 &&
        !IsResourceLineFor(args[(size_t)i + 1], name, resources, n))
      args[(size_t)i + 1] = empty;
    i += taken;
  }
  int count = argc;
  XrmParseCommand(pdb, opts, num_opts, name, &count, args.data());
}

void MergeXResources(Display *dpy, XrmDatabase *pdb, Bool override)
{
  if (*pdb == NULL)
    XrmPutStringResource(pdb, "", "");
  DoMergeString(XResourceManagerString(dpy), pdb, override);
  // the screen's resources as XScreenResourceString reads them; the atom is made once and then known, so that
  // a missing one costs no question to the server at each merge, and a batch of properties may hold the value
  unsigned long nitems = 0;
  unsigned char *screen_resources = TGetCheckedProperty(dpy, DefaultRootWindow(dpy), screen_resources_atom(dpy),
                                                        XA_STRING, 8, 1, 100000000L, false, &nitems);
  if (screen_resources != NULL) {
    DoMergeString((const char *)screen_resources, pdb, override);
    XFree(screen_resources);
  }
}

void MergeCmdLineResources(XrmDatabase *pdb, XrmOptionDescList opts, int num_opts, const char *name, int *pargc,
                           char **argv, Bool fNoDefaults)
{
  if (name == NULL)
    return;
  if (opts != NULL && num_opts > 0)
    XrmParseCommand(pdb, opts, num_opts, name, pargc, argv);
  if (!fNoDefaults)
    XrmParseCommand(pdb, default_opts, n_default_opts, name, pargc, argv);
}

Bool MergeConfigLineResource(XrmDatabase *pdb, const char *line, const char *prefix, const char *bindstr)
{
  if (line == NULL || prefix == NULL || *line != '*')
    return False;
  line++;
  size_t plen = strlen(prefix);
  if (strncasecmp(line, prefix, plen) != 0)
    return False;
  const char *word = line + plen;
  const char *end = word;
  while (*end && !is_white(*end))
    end++;
  if (end == word)
    return False;
  const char *value = end;
  while (*value && is_white(*value))
    value++;
  size_t vlen = strlen(value);
  while (vlen > 0 && is_white(value[vlen - 1]))
    vlen--;
  std::string resource = std::string(prefix) + (bindstr ? bindstr : "") + std::string(word, (size_t)(end - word));
  std::string val(value, vlen);
  XrmPutStringResource(pdb, resource.c_str(), val.c_str());
  return True;
}

Bool GetResourceString(XrmDatabase db, const char *resource, const char *prefix, XrmValue *xval)
{
  if (!IsPlainResourceName(prefix) || !IsPlainResourceName(resource)) {
    xval->size = 0;
    xval->addr = NULL;
    return False;
  }
  std::string name = std::string(prefix) + "." + resource;
  std::string cls = name;
  size_t second = strlen(prefix) + 1;
  name[0] = (char)tolower((unsigned char)name[0]);
  cls[0] = (char)toupper((unsigned char)cls[0]);
  if (second < name.size()) {
    name[second] = (char)tolower((unsigned char)name[second]);
    cls[second] = (char)toupper((unsigned char)cls[second]);
  }
  char *type = NULL;
  if (XrmGetResource(db, name.c_str(), cls.c_str(), &type, xval) && xval->addr != NULL && xval->size > 0 &&
      xval->addr[0] != 0)
    return True;
  xval->size = 0;
  xval->addr = NULL;
  return False;
}
