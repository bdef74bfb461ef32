// Charset conversion through iconv: any charset of the table to and from UTF-8, and between two charsets.
#pragma once

#include "TlocaleCharset.h"

#include <X11/Xlib.h>

// `in_size` bytes of UTF-8 converted to `fc` (NULL: the default charset); a new string or NULL.
char *TiconvUtf8ToCharset(Display *dpy, TlocaleCharset *fc, const char *in, unsigned in_size);
// `in_size` bytes in `fc` (NULL: the default charset) converted to UTF-8; a new string or NULL.
char *TiconvCharsetToUtf8(Display *dpy, TlocaleCharset *fc, const char *in, unsigned in_size);
// Through UTF-8; a new string, NULL, or `in` itself when both charsets are UTF-8.
char *TiconvCharsetToCharset(Display *dpy, TlocaleCharset *in_fc, TlocaleCharset *out_fc, const char *in,
                             unsigned in_size);
// A copy of the first `in_size` bytes of `in` (up to a NUL) that is well-formed UTF-8: each ill-formed sequence,
// as far as it is the start of a valid one, becomes U+FFFD. Always a new string.
char *TiconvRepairUtf8(const char *in, unsigned in_size);
// 1 on, 0 off, -1 toggle; any other value turns transliteration from UTF-8 off.
void TiconvSetTransliterateUtf8(int toggle);

void TiconvInit(Display *dpy, const char *module);
// The charset ready for conversion (NULL: the default charset), or NULL when iconv has no name for it.
TlocaleCharset *TiconvSetupConversion(Display *dpy, TlocaleCharset *fc);
