// X resources: merging the server's, the command line's and configuration lines' resources, and looking them up.
#include "XResource.h"

#include "PropertyBatch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <ctype.h>
#include <stdint.h>
#include <string.h>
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

} // namespace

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
