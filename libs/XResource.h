// X resources: merging the server's, the command line's and configuration lines' resources, and looking them up.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <string>
#include <unordered_map>
#include <vector>

// Merges the server's resource string and the default screen's resource string into
// *pdb (created empty when null); override lets them replace existing entries.
void MergeXResources(Display *dpy, XrmDatabase *pdb, Bool override);

// Parses argv with opts (when given) and, unless fNoDefaults, the standard options
// -fg, -bg, -fn, -geometry and -title into *pdb under name; recognised options are
// removed from argv and *pargc updated. Does nothing without name.
void MergeCmdLineResources(XrmDatabase *pdb, XrmOptionDescList opts, int num_opts, const char *name, int *pargc,
                           char **argv, Bool fNoDefaults);

// Stores a line "*<prefix><resource> <value>" as the resource <prefix><bindstr><resource>;
// returns 1 when stored, 0 when the line is not of that form.
Bool MergeConfigLineResource(XrmDatabase *pdb, const char *line, const char *prefix, const char *bindstr);

// Looks up <prefix>.<resource> (first letters lower case) with the class of the same
// words with capital first letters; 1 with *xval filled for a non-empty value, else 0
// with xval's size 0 and address null. A prefix or resource that is not a plain name
// (IsPlainResourceName) is not looked up: 0.
Bool GetResourceString(XrmDatabase db, const char *resource, const char *prefix, XrmValue *xval);

// The longest name that a lookup takes as one part.
constexpr size_t MAX_RESOURCE_NAME_LEN = 256;

// Whether name can be one part of a resource lookup's name: 1 to MAX_RESOURCE_NAME_LEN
// printable ASCII characters, none of them a blank, a separator ('.') or a wildcard ('*',
// '?'). Xlib splits a lookup's name at its separators into a list of fixed length on its
// stack, and keeps every part it is given in its tables for good.
bool IsPlainResourceName(const char *name);

// The lines of a resource text (as xrdb writes one) that a lookup of <name>.<resource> may
// match, for any plain name and one of a few resources: a name of one part bound loosely
// ("*desk"), or of two parts whose last is one of the resources or '?' ("xterm.desk",
// "?*Page"). The others, comments and directives ('#include') are dropped as the text is
// read; of lines naming the same, the last is kept. The lines are kept as text, so that
// reading puts nothing into Xlib's tables, and a lookup's database gets those of its name.
struct ResourceLines {
  // the lines as given, continuations and all
  std::vector<std::string> lines;
  // the lines by the names they were given with ('.' or '*' before each part)
  std::unordered_map<std::string, size_t> by_name;
  // the lines by their first part
  std::unordered_map<std::string, std::vector<size_t>> by_first;
};

// Reads text (up to its end or its first NUL) into *rl (emptied first), keeping the lines
// that a lookup of one of the n resources may match.
void ResourceLinesRead(ResourceLines *rl, const char *text, size_t len, const char *const *resources, int n);

// Stores into *pdb (made when null) the lines of rl that a lookup under name may match, as
// XrmPutLineResource does: replacing entries of the same names. Nothing for a name that is
// not plain.
void ResourceLinesMerge(const ResourceLines *rl, XrmDatabase *pdb, const char *name);

// Whether a resource line given by a client can only match a lookup of one of the n
// resources under name: no line break, no comment or directive, and its name's parts are
// name, the resource (either with its first letter in either case) or '?'. Storing such a
// line puts no text of the client's into Xlib's tables but name.
bool IsResourceLineFor(const char *line, const char *name, const char *const *resources, int n);

// MergeCmdLineResources without the default options for a client's command line: argv is
// parsed with opts under name as XrmParseCommand does, but a resource line that an option
// of the kind XrmoptionResArg gives is stored only when IsResourceLineFor. argv is left as
// it is. Nothing for a name that is not plain.
void MergeClientCmdLineResources(XrmDatabase *pdb, XrmOptionDescList opts, int num_opts, const char *name, int argc,
                                 char **argv, const char *const *resources, int n);
