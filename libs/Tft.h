// Anti-aliased fonts through Xft and fontconfig: opening, turned variants, fallback fonts, drawing and measuring.
#pragma once

#include "PictureBase.h"
#include "gravity.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

typedef XftFont TftFont;
typedef unsigned short TftChar16;

// The anti-aliased font inside a TlocaleFont; the turned variants are opened on first use.
typedef struct
{
  TftFont *tftfont;
  TftFont *tftfont_rotated_90;
  TftFont *tftfont_rotated_180;
  TftFont *tftfont_rotated_270;
  char *encoding;     // glyph encoding: "ISO8859-1" or "ISO10646-1" (shared texts)
  char *str_encoding; // the X charset the font name named, or NULL
} TftFontType;

struct _TlocaleFont;
struct _TlocaleWinString;

void init_tft(Display *dpy);
// A new TftFontType (the caller copies and frees the record), or NULL.
TftFontType *TftGetFont(Display *dpy, char *fontname, char *module);
void TftSetupEncoding(Display *dpy, TftFontType *tftf, char *encoding, char *module);
TftFont *TftGetRotatedFont(Display *dpy, TftFont *f, rotation_t rotation);
void TftGetFontHeights(TftFontType *tftf, int *height, int *ascent, int *descent);
void TftGetFontWidths(struct _TlocaleFont *flf, int *max_char_width);
// Draws `len` bytes of the request's encoded text; `flags` is not used. Here and in TftTextWidth a character that
// the font lacks is drawn and measured with a font that fontconfig finds for it, when one is installed.
void TftDrawString(Display *dpy, struct _TlocaleFont *flf, struct _TlocaleWinString *fws, Pixel fg, Pixel fgsh,
                   int has_fg_pixels, int len, unsigned long flags);
// Keeps the drawing state of text drawn into d from one draw to the next, or with keep false frees it: a drawable
// drawn into often (a module's window) then costs no picture made and freed for each text. The caller frees it
// before d is destroyed.
void TftKeepDrawState(Display *dpy, Drawable d, bool keep);
int TftTextWidth(struct _TlocaleFont *flf, char *str, int len);
void TftPrintPatternInfo(TftFont *f, int vertical);
// Closes an anti-aliased font (nothing when none was ever opened).
void TftFontClose(Display *dpy, TftFont *f);
// UTF-8 to 16-bit characters; `*nl` receives the number of characters. The caller frees the result.
TftChar16 *TftUtf8ToTftString16(unsigned char *str, int len, int *nl);
void TftPDumyFunc(void);
