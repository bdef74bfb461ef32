// X resources: merging the server's, the command line's and configuration lines' resources, and looking them up.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xresource.h>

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
// with xval's size 0 and address null.
Bool GetResourceString(XrmDatabase db, const char *resource, const char *prefix, XrmValue *xval);
