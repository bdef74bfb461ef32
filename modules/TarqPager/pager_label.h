// Pager label texts: a format expanded with a window's names.
#pragma once

#include "pager.h"

// Appends s to the malloc'ed *dest (replacing it); NULL or empty s changes nothing.
void InsertExpand(char **dest, const char *s);

// A new malloc'ed string: fmt with %i, %t, %r, %c (icon, window, resource name and class) and %% expanded; other
// directives give nothing, a '%' at the end stays.
char *GetBalloonLabel(const PagerWindow *pw, const char *fmt);
