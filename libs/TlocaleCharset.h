// Charset table: the known charsets with their X names and locale/iconv aliases, and the default charset.
#pragma once

#include <X11/Xlib.h>

#define TLC_ENCODING_TYPE_NONE 0
#define TLC_ENCODING_TYPE_FONT 1
#define TLC_ENCODING_TYPE_UTF_8 2
#define TLC_ENCODING_TYPE_USC_2 3
#define TLC_ENCODING_TYPE_USC_4 4
#define TLC_ENCODING_TYPE_UTF_16 5

// `translit_csname` value of a charset that iconv cannot transliterate to.
#define TLC_TRANSLIT_NONE ((char *)-1)

typedef struct
{
  char *x;               // X charset name (registry-encoding), "ISO8859-1"
  char **locale;         // NULL-terminated locale and iconv names
  int iconv_index;       // index in `locale` of iconv's name; -2 not looked up, -1 none
  char *bidi;            // bidi charset name or NULL
  short encoding_type;   // TLC_ENCODING_TYPE_*
  char *translit_csname; // iconv name with "//TRANSLIT", TLC_TRANSLIT_NONE, or NULL
} TlocaleCharset;

struct _TlocaleFont;

extern TlocaleCharset TlocaleCharsetTable[];

// The system locale's charset name, from nl_langinfo(CODESET).
const char *locale_charset(void);

// Initialises the static state once (locale charset, X output method charsets); later calls do nothing.
void TlocaleCharsetInit(Display *dpy, const char *module);
// The default charset; never NULL.
TlocaleCharset *TlocaleCharsetGetDefaultCharset(Display *dpy, char *module);
// Sets `fc` and `str_fc` of a new font from the charset hints, the string encoding and the font itself.
void TlocaleCharsetSetTlocaleCharset(Display *dpy, struct _TlocaleFont *flf, char *hints, char *encoding, char *module);

// Lookups; NULL when nothing matches.
TlocaleCharset *TlocaleCharsetOfXCharset(char *x);
TlocaleCharset *TlocaleCharsetOfLocaleCharset(char *l);
TlocaleCharset *TlocaleCharsetOfFontStruct(Display *dpy, XFontStruct *fs);

TlocaleCharset *TlocaleCharsetGetTLCXOMCharset(void);
TlocaleCharset *TlocaleCharsetGetUtf8Charset(void);
TlocaleCharset *TlocaleCharsetGetLocaleCharset(void);
TlocaleCharset *TlocaleCharsetGetUnknownCharset(void);
TlocaleCharset *TlocaleCharsetGetEUCJPCharset(void);

const char *TlocaleGetBidiCharset(Display *dpy, TlocaleCharset *fc);
// 1 when `charset` is the X name of one of the X output method's charsets, else 0.
int TlocaleCharsetIsCharsetXLocale(Display *dpy, char *charset, char *module);
// Prints "  XOM Charsets: ..." for the locale report on standard error.
void TlocaleCharsetPrintXOMInfo(void);
