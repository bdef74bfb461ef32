// Fonts and text: the font record and cache, the locale for text, string drawing and measuring.
#pragma once

#include "Colorset.h"
#include "Tft.h"
#include "TlocaleCharset.h"
#include "TlocaleCombine.h"
#include "gravity.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// One loaded font: exactly one of `font`, `fontset` and `tftf.tftfont` is set.
typedef struct _TlocaleFont
{
  struct _TlocaleFont *next;
  char *name;
  int count;
  XFontStruct *font;
  XFontSet fontset;
  TftFontType tftf;
  TlocaleCharset *fc;
  TlocaleCharset *str_fc;
  int height;
  int ascent;
  int descent;
  int max_char_width;
  int shadow_size;
  int shadow_offset;
  struct
  {
    unsigned shadow_dir : 9;
    unsigned must_free_fc : 1;
    unsigned is_mb : 1;
  } flags;
} TlocaleFont;

// One string-drawing request.
typedef struct _TlocaleWinString
{
  char *str;
  char *e_str;
  XChar2b *str2b;
  GC gc;
  colorset_t *colorset;
  Window win;
  int x;
  int y;
  int len;
  Region clip_region;
  struct
  {
    unsigned text_rotation : 2;
    unsigned has_colorset : 1;
    unsigned has_clip_region : 1;
  } flags;
} TlocaleWinString;

// State of the shadow-position iterator.
typedef struct
{
  int step;
  int orig_x;
  int orig_y;
  int offset;
  int outer_offset;
  multi_direction_t direction;
  int inter_step;
  int num_inter_steps;
  int x_sign;
  int y_sign;
  int size;
  unsigned sdir : 9;
  rotation_t rot;
} tlocale_gstp_args;

// A window name read from a property; `name_list` owns `name` when set.
typedef struct
{
  char *name;
  char **name_list;
} TlocaleNameString;

// Draw flag: draw the request's `len` bytes instead of the whole text.
#define TLOCALE_DRAW_LEN 1

// The locale for text: set when not NULL.
extern char *Tlocale;
extern char *Tmodifiers;

// Locale set-up, once per program before any font is loaded.
void TlocaleInit(int category, const char *locale, const char *modifiers, const char *module);
void TlocaleSetlocaleForX(int category, const char *locale, const char *module);

// Font cache.
TlocaleFont *TlocaleLoadFont(Display *dpy, char *fontname, char *module);
void TlocaleUnloadFont(Display *dpy, TlocaleFont *flf);
void TlocalePrintLocaleInfo(Display *dpy, int verbose);
TlocaleFont *TlocaleGetFontOrFontSet(Display *dpy, char *fontname, char *encoding, char *fullname, char *module);
TlocaleFont *TlocaleGetTftFont(Display *dpy, char *fontname, char *encoding, char *module);
TlocaleFont *TlocaleGetFontSet(Display *dpy, char *fontname, char *encoding, char *module);
TlocaleFont *TlocaleGetFont(Display *dpy, char *fontname, char *encoding, char *module);
char *TlocaleFixNameForFontSet(Display *dpy, char *name, char *module);
char *TlocaleGetCharsetFromName(char *name);
char *TlocaleGetCharsetOfFontStruct(Display *dpy, XFontStruct *font);
char *TlocaleGetFullNameOfFontStruct(Display *dpy, XFontStruct *font);
// The largest shadow size and the largest shadow offset, in pixels. Every line of text grows by both and every
// string is drawn once per shadow pixel (per ring of the centre direction): larger values are refused with the
// bad size or offset warning rather than letting a window or its drawing time grow without bound.
#define TLOCALE_MAX_SHADOW 32
void TlocaleParseShadow(char *str, int *shadow_size, int *shadow_offset, int *direction, char *fontname, char *module);
// Reads the "Shadow=" and "StringEncoding=" prefixes (each ended by ':') at the start of a font
// name: the shadow into the three out-parameters, the last encoding into *encoding (a new string,
// or NULL; an earlier one is freed). Returns the rest, the font list, or NULL when a prefix is
// the whole name.
char *TlocaleParseFontPrefixes(char *fullname, int *shadow_size, int *shadow_offset, int *shadow_dir,
                               char **encoding, char *module);
// The head of the font cache (newest first).
TlocaleFont *TlocaleGetFontList(void);

// String drawing and measuring.
void TlocaleDrawString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, unsigned long flags);
void TlocaleDrawUnderline(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, int offset);
int TlocaleTextWidth(TlocaleFont *flf, char *str, int sl);
int TlocaleGetMinOffset(TlocaleFont *flf, rotation_t rotation);
void TlocaleAllocateWinString(TlocaleWinString **pfws);
char *TlocaleEncodeString(Display *dpy, TlocaleFont *flf, char *str, int *do_free, int len, int *nl, int *is_rtl,
                          superimpose_char_t **comb_chars, int **l_to_v);
void TlocaleEncodeWinString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, int *do_free, int *len,
                            superimpose_char_t **comb_chars, int **l_to_v);
void TlocaleFontStructDrawString(Display *dpy, TlocaleFont *flf, Drawable d, GC gc, int x, int y, Pixel fg,
                                 Pixel fgsh, int has_fg_pixels, TlocaleWinString *fws, int len, int image);
void TlocaleRotateDrawString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, Pixel fg, Pixel fgsh,
                             int has_fg_pixels, int len, superimpose_char_t *comb_chars, int *pixel_pos);
void TlocaleInitGstpArgs(tlocale_gstp_args *args, TlocaleFont *flf, TlocaleWinString *fws, int start_x, int start_y);
// Stores the next shadow position and returns 1; at the end stores the text's origin and returns 0.
int TlocaleGetShadowTextPosition(int *x, int *y, tlocale_gstp_args *args);

int TlocaleStringNumberOfBytes(TlocaleFont *flf, const char *str);
int TlocaleStringByteToCharOffset(TlocaleFont *flf, const char *str, int offset);
int TlocaleStringCharToByteOffset(TlocaleFont *flf, const char *str, int coffset);
int TlocaleStringCharLength(TlocaleFont *flf, const char *str);
XChar2b *TlocaleUtf8ToUnicodeStr2b(char *str, int len, int *nl);
XChar2b *TlocaleStringToString2b(Display *dpy, TlocaleFont *flf, char *str, int len, int *nl);
int TlocaleChar2bOneCharToUtf8(XChar2b c, char *buf);

// Window name properties in the locale's encoding.
void TlocaleGetNameProperty(Status (*func)(Display *, Window, XTextProperty *), Display *dpy, Window w,
                            TlocaleNameString *ret_name);
// The same for the text property of w, read only as far as the name's first `chars` characters need: the name
// it gives, cut to its first `chars` characters (as the locale counts them, a byte that starts none as one), is
// the one TlocaleGetNameProperty gives cut the same way. Reads through TGetWindowProperty.
void TlocaleGetNamePropertyStart(Display *dpy, Window w, Atom property, int chars, TlocaleNameString *ret_name);
void TlocaleFreeNameProperty(TlocaleNameString *ptext);
int TlocaleTextListToTextProperty(Display *dpy, char **list, int count, XICCEncodingStyle style,
                                  XTextProperty *text_prop_return);

// Shadow geometry shared by the drawing code: s and the direction groups it reaches.
int TlocaleShadowS(TlocaleFont *flf);
int TlocaleShadowReachesNorth(TlocaleFont *flf);
int TlocaleShadowReachesSouth(TlocaleFont *flf);
int TlocaleShadowReachesWest(TlocaleFont *flf);
int TlocaleShadowReachesEast(TlocaleFont *flf);
