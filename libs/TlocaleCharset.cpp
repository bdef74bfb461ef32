// Charset table: the known charsets, lookups by X name and alias, the default charset and font charsets.
#include "TlocaleCharset.h"

#include "Parse.h"
#include "Strings.h"
#include "Tlocale.h"
#include "safemalloc.h"

#include <X11/Xatom.h>
#include <langinfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Resolves charset names to rows of one static table and chooses the charsets of a font.
// TlocaleCharsetInit works out the locale's row and the X output method's rows once, and the
// default charset is taken from that shared state. TlocaleCharsetSetTlocaleCharset combines hints,
// font data and those defaults into two pointers: `fc` for the font's glyphs and `str_fc` for the
// strings drawn with it. Rows are shared and told apart by address, so a looked-up row must not be
// freed; a font owns its row only when must_free_fc is set.
#define S(x) const_cast<char *>(x)
// Fills the fields that start out alike: iconv_index -2 for not looked up, no bidi charset, no
// transliteration name. The cast in S is needed because the struct holds plain char pointers; the
// literals behind them must not be written to.
#define ROW(x, l, t) {S(x), l, -2, NULL, t, NULL}

namespace {

// An empty list instead of a NULL pointer, so that loops over `locale` need no check of their own.
char *no_names[] = {NULL};
char *armscii_8[] = {S("ARMSCII-8"), NULL};
char *big5[] = {S("BIG5"), S("big5"), S("zh_TW-big5"), NULL};
// Shares BIG5, big5 and zh_TW-big5 with the list above. An alias lookup of those names ends at the
// BIG5-0 row, which stands first; BIG5-HKSCS leads to this list's row.
char *big5hkscs[] = {S("BIG5-HKSCS"), S("BIG5"), S("big5"), S("zh_TW-big5"), NULL};
char *euc_tw[] = {S("EUCTW"), S("EUC-TW"), S("eucTW"), S("euc-tw"), S("euctw"), NULL};
char *cp437[] = {S("CP437"), NULL};
char *cp850[] = {S("CP850"), S("cp850"), S("IBM-850"), NULL};
char *euc_jp[] = {S("EUC-JP"), S("EUCJP"), S("euc_jp"), S("euc-jp"), S("eucjp"), NULL};
char *gb2312[] = {S("EUC-CN"), S("GB2312"), S("gb2312"), S("dechanzi"), S("hp15CN"), S("IBM-eucCN"), S("eucCN"), NULL};
char *gbk[] = {S("GBK"), NULL};
char *georgian_academy[] = {S("GEORGIAN-ACADEMY"), NULL};
char *georgian_ps[] = {S("GEORGIAN-PS"), NULL};
char *ibm_cp1133[] = {S("CP850"), NULL};
char *isiri_3342[] = {S("ISIRI-3342"), NULL};
char *utf_8[] = {S("UTF-8"), S("UTF8"), S("utf8"), S("utf_8"), NULL};
// The ASCII names belong here too. ANSI_X3.4-1968 is what glibc reports as the codeset of the C
// locale, so a program running in that locale gets the ISO8859-1 row.
char *iso8859_1[] = {S("ISO-8859-1"), S("ISO8859-1"), S("iso8859-1"), S("iso88591"), S("8859-1"), S("iso81"),
                     S("ascii"), S("ASCII"), S("646"), S("ANSI_X3.4-1968"), S("ISO_646.IRV:1983"), S("american_e"), NULL};
char *iso8859_2[] = {S("ISO-8859-2"), S("ISO8859-2"), S("iso8859-2"), S("iso88592"), S("8859-2"), S("iso82"), NULL};
char *iso8859_3[] = {S("ISO-8859-3"), S("ISO8859-3"), S("iso8859-3"), S("iso88593"), S("8859-3"), S("iso83"), NULL};
char *iso8859_4[] = {S("ISO-8859-4"), S("ISO8859-4"), S("iso8859-4"), S("iso88594"), S("8859-4"), S("iso84"), NULL};
char *iso8859_5[] = {S("ISO-8859-5"), S("ISO8859-5"), S("iso8859-5"), S("iso88595"), S("8859-5"), S("iso85"), NULL};
char *iso8859_6[] = {S("ISO-8859-6"), S("ISO8859-6"), S("iso8859-6"), S("iso88596"), S("8859-6"), S("iso86"), NULL};
char *iso8859_7[] = {S("ISO-8859-7"), S("ISO8859-7"), S("iso8859-7"), S("iso88597"), S("8859-7"), S("iso87"), NULL};
char *iso8859_8[] = {S("ISO-8859-8"), S("ISO8859-8"), S("iso88859-8"), S("iso88598"), S("8859-8"), S("iso88"), NULL};
char *iso8859_9[] = {S("ISO-8859-9"), S("ISO8859-9"), S("iso8859-9"), S("iso88599"), S("8859-9"), S("iso89"), NULL};
char *iso8859_10[] = {S("ISO-8859-10"), S("ISO8859-10"), S("iso8859-10"), S("iso885910"), S("8859-10"), S("iso80"),
                      S("iso10"), NULL};
char *iso8859_13[] = {S("ISO-8859-13"), S("ISO8859-13"), S("iso8859-13"), S("iso885913"), S("8859-13"), S("IBM-921"),
                      S("iso813"), S("iso13"), NULL};
char *iso8859_14[] = {S("ISO-8859-14"), S("ISO8859-14"), S("iso8859-14"), S("iso885914"), S("8859-14"), S("iso814"),
                      S("iso14"), NULL};
char *iso8859_15[] = {S("ISO-8859-15"), S("ISO88859-15"), S("iso88859-15"), S("iso885915"), S("8859-15"), S("iso815"),
                      S("iso15"), NULL};
char *iso8859_16[] = {S("ISO-8859-16"), S("ISO8859-16"), S("iso8859-16"), S("iso885916"), S("8859-16"), S("iso80"),
                      S("iso16"), NULL};
char *jisx0201[] = {S("JIS_X0201"), S("ISO-IR-14"), S("jis"), NULL};
char *jisx0208_1983[] = {S("JIS_X0208"), NULL};
char *jisx0208_1990[] = {S("JIS_X0208"), NULL};
char *jisx0212[] = {S("JIS_X0212"), NULL};
char *koi8_r[] = {S("KOI8-R"), NULL};
char *koi8_u[] = {S("KOI8-U"), NULL};
char *ksc5601[] = {S("KSC5636"), S("ko_KR-johap"), S("ko_KR-johap92"), S("ko_KR-euc"), S("eucKR"), S("EUC-KR"),
                   S("EUCKR"), S("euc-kr"), S("CP949"), NULL};
char *cp1251[] = {S("CP1251"), NULL};
char *cp1255[] = {S("CP1255"), NULL};
char *cp1256[] = {S("CP1256"), NULL};
char *mulelao[] = {S("MULELAO-1"), S("MULELAO"), NULL};
char *sjis[] = {S("SHIFT_JIS"), S("SJIS"), S("sjis"), S("PCK"), NULL};
char *tcvn[] = {S("TCVN"), NULL};
char *tis620[] = {S("TIS-620"), S("tis620"), S("TACTIS"), NULL};
char *viscii[] = {S("VISCII"), NULL};
char *usc_2[] = {S("USC-2"), S("USC2"), S("usc2"), S("usc-2"), S("usc_2"), NULL};
char *usc_4[] = {S("USC-4"), S("USC4"), S("usc4"), S("usc-4"), S("usc_4"), NULL};
char *utf_16[] = {S("UTF-16"), S("UTF16"), S("utf16"), S("utf_16"), NULL};

const short F = TLC_ENCODING_TYPE_FONT;

} // namespace

// Lookups return the first matching row, so the order of the rows matters.
TlocaleCharset TlocaleCharsetTable[] = {
  ROW("ARMSCII-8", armscii_8, F),
  ROW("BIG5-0", big5, F),
  ROW("BIG5HKSCS-0", big5hkscs, F),
  ROW("CNS11643.1986-1", euc_tw, F),
  ROW("CNS11643.1986-2", euc_tw, F),
  ROW("CNS11643.1992-3", euc_tw, F),
  ROW("CNS11643.1992-4", euc_tw, F),
  ROW("CNS11643.1992-5", euc_tw, F),
  ROW("CNS11643.1992-6", euc_tw, F),
  ROW("CNS11643.1992-7", euc_tw, F),
  ROW("DOSENCODING-CP437", cp437, F),
  ROW("DOSENCODING-CP850", cp850, F),
  ROW("EUC-JP", euc_jp, F),
  ROW("GB2312.1980-0", gb2312, F),
  ROW("GBK-0", gbk, F),
  ROW("GEORGIAN-ACADEMY", georgian_academy, F),
  ROW("GEORGIAN-PS", georgian_ps, F),
  ROW("IBM-CP1133", ibm_cp1133, F),
  ROW("ISIRI-3342", isiri_3342, F),
  ROW("ISO10646-1", utf_8, TLC_ENCODING_TYPE_UTF_8),
  ROW("ISO8859-1", iso8859_1, F),
  ROW("ISO8859-2", iso8859_2, F),
  ROW("ISO8859-3", iso8859_3, F),
  ROW("ISO8859-4", iso8859_4, F),
  ROW("ISO8859-5", iso8859_5, F),
  ROW("ISO8859-6", iso8859_6, F),
  ROW("ISO8859-6.8X", iso8859_6, F),
  ROW("ISO8859-7", iso8859_7, F),
  ROW("ISO8859-8", iso8859_8, F),
  ROW("ISO8859-9", iso8859_9, F),
  ROW("ISO8859-9E", iso8859_9, F),
  ROW("ISO8859-10", iso8859_10, F),
  ROW("ISO8859-13", iso8859_13, F),
  ROW("ISO8859-14", iso8859_14, F),
  ROW("ISO8859-15", iso8859_15, F),
  ROW("ISO8859-16", iso8859_16, F),
  ROW("JISX.UDC-1", jisx0201, F),
  ROW("JISX0201.1976-0", jisx0201, F),
  ROW("JISX0208.1983-0", jisx0208_1983, F),
  ROW("JISX0208.1990-0", jisx0208_1990, F),
  ROW("JISX0212.1990-0", jisx0212, F),
  ROW("KOI8-C", koi8_r, F),
  ROW("KOI8-R", koi8_r, F),
  ROW("KOI8-U", koi8_u, F),
  ROW("KSC5601.1987-0", ksc5601, F),
  ROW("KSC5601.1992-0", ksc5601, F),
  ROW("MICROSOFT-CP1251", cp1251, F),
  ROW("MICROSOFT-CP1255", cp1255, F),
  ROW("MICROSOFT-CP1256", cp1256, F),
  ROW("MULELAO-1", mulelao, F),
  ROW("SJISX-1", sjis, F),
  ROW("TATAR-CYR", no_names, F),
  ROW("TCVN-5712", tcvn, F),
  ROW("TIS620-0", tis620, F),
  ROW("VISCII1.1-1", viscii, F),
  ROW("ASCII-0", iso8859_1, F),
  ROW("BIBIG5HKSCS", big5, F),
  ROW("BIG5-E0", big5, F),
  ROW("BIG5-E1", big5, F),
  ROW("BIG5-1", big5, F),
  ROW("ISO646.1991-IRV", iso8859_1, F),
  ROW("TIS620.2533-1", tis620, F),
  ROW("UTF-8", utf_8, TLC_ENCODING_TYPE_UTF_8),
  ROW("USC-2", usc_2, TLC_ENCODING_TYPE_USC_2),
  ROW("USC-4", usc_4, TLC_ENCODING_TYPE_USC_4),
  ROW("UTF-16", utf_16, TLC_ENCODING_TYPE_UTF_16),
  {NULL, no_names, -2, NULL, TLC_ENCODING_TYPE_FONT, NULL},
};

namespace {

// Stands outside the table, so no lookup returns it. Code that must hold a non-NULL charset stores
// its address, and other code recognises the case by comparing with that address.
TlocaleCharset UnknownCharset = {S("Unknown"), no_names, -1, NULL, TLC_ENCODING_TYPE_NONE, NULL};

bool TLCInitialized = false;
// NULL while the locale's charset name has no row; TlocaleCharsetGetDefaultCharset may fill it in
// later.
TlocaleCharset *TLCLocaleCharset = NULL;
// The array is owned here, its entries are not: they point into the table, or are NULL for a
// charset that has no row. Loops over it have to allow for such gaps.
TlocaleCharset **TLCXOMCharsetList = NULL;
int TLCXOMCharsetList_num = 0;
// Set from the output method at initialisation, or later from the first font of a font set when
// the output method gave nothing.
TlocaleCharset *TLCXOMCharset = NULL;
TlocaleCharset *TLCUtf8Charset = NULL;
bool TLCWarnDefaultCharset = true;
TlocaleCharset *TLCEUCJPCharset = NULL;
// Kept apart from the pointer so that a lookup that found nothing would also count as done.
bool TLCEUCJPLookedUp = false;

// Reads the X output method's required charsets into TLCXOMCharsetList.
void TlocaleInit_X_Charset(Display *dpy)
{
  if (dpy == NULL)
    return;
  XOM om = XOpenOM(dpy, NULL, NULL, NULL);
  if (om == NULL)
    return;
  // Zeroed so that the count reads 0 if the query leaves the structure alone.
  XOMCharSetList cs = {0, NULL};
  // XGetOMValues returns NULL on success and otherwise the name of the argument it could not
  // serve.
  if (XGetOMValues(om, XNRequiredCharSet, &cs, NULL) == NULL && cs.charset_count > 0)
  {
    free(TLCXOMCharsetList);
    TLCXOMCharsetList = (TlocaleCharset **)safecalloc(cs.charset_count, (int)sizeof(TlocaleCharset *));
    TLCXOMCharsetList_num = cs.charset_count;
    for (int i = 0; i < cs.charset_count; i++)
      TLCXOMCharsetList[i] = TlocaleCharsetOfXCharset(cs.charset_list[i]);
  }
  // The charset names belong to the output method, so they are turned into rows before it is
  // closed.
  XCloseOM(om);
  if (TLCXOMCharsetList_num > 0 && TLCXOMCharsetList[0] != NULL)
  {
    // Needs the locale charset, which is why TlocaleCharsetInit looks that up first.
    const char *want = TLCLocaleCharset ? TLCLocaleCharset->x : "ISO8859-1";
    // The first row is the fallback and the row matching the locale replaces it. With
    // JISX0208.1983-0 and ISO8859-15 listed and an ISO8859-15 locale, the second one is chosen;
    // with a KOI8-R locale the first one stays.
    TLCXOMCharset = TLCXOMCharsetList[0];
    for (int i = 0; i < TLCXOMCharsetList_num; i++)
    {
      if (TLCXOMCharsetList[i] && strcasecmp(TLCXOMCharsetList[i]->x, want) == 0)
      {
        TLCXOMCharset = TLCXOMCharsetList[i];
        break;
      }
    }
  }
}

} // namespace

const char *locale_charset(void)
{
  // Reflects the locale set by setlocale; until the program calls that, this is the C locale's
  // codeset.
  const char *cs = nl_langinfo(CODESET);
  return cs ? cs : "";
}

// The display of the first call decides: with a NULL display the output method list stays empty,
// and a later call with a real display does not fill it.
void TlocaleCharsetInit(Display *dpy, const char *module)
{
  (void)module;
  if (TLCInitialized)
    return;
  TLCInitialized = true;

  // The CHARSET variable overrides the locale. Names under three characters count as unset, which
  // still lets the shortest numeric alias, 646, through.
  const char *name = getenv("CHARSET");
  if (name == NULL || strlen(name) < 3)
  {
    name = locale_charset();
    if (name == NULL || strlen(name) < 3)
      name = nl_langinfo(CODESET);
  }
  if (name != NULL && strlen(name) >= 3)
    TLCLocaleCharset = TlocaleCharsetOfLocaleCharset(const_cast<char *>(name));

  // Must follow the locale lookup, since the choice among the output method's charsets compares
  // with its result.
  TlocaleInit_X_Charset(dpy);
  TLCUtf8Charset = TlocaleCharsetOfXCharset(S("ISO10646-1"));
}

// Prefers the output method's charset, then the locale's, then ISO8859-1. The table has a row for
// the last one, so the result can be used without a NULL check.
TlocaleCharset *TlocaleCharsetGetDefaultCharset(Display *dpy, char *module)
{
  TlocaleCharsetInit(dpy, module);
  if (TLCXOMCharset != NULL)
    return TLCXOMCharset;
  if (TLCLocaleCharset != NULL)
    return TLCLocaleCharset;
  // Only reached once: the ISO8859-1 row becomes the locale charset for the rest of the run.
  if (TLCWarnDefaultCharset)
  {
    fprintf(stderr, "[%s][%s]: WARN -- Cannot find default locale charset with:\n\t", module ? module : "TARQlibs",
            "TlocaleGetDefaultCharset");
    fprintf(stderr, "X Ouput Method ");
    fprintf(stderr, ", CHARSET env variable");
    fprintf(stderr, ", locale_charset");
    fprintf(stderr, ", nl_langinfo");
    fprintf(stderr, "\n");
  }
  // TlocaleCharsetGetLocaleCharset returns this row too from now on, and the warning is not
  // repeated because the test above already succeeds.
  TLCLocaleCharset = TlocaleCharsetOfXCharset(S("ISO8859-1"));
  if (TLCWarnDefaultCharset)
    fprintf(stderr, "\tUse default charset: %s\n", "ISO8859-1");
  TLCWarnDefaultCharset = false;
  return TLCLocaleCharset;
}

// Compares without regard to case, since X font names are case-insensitive: iso8859-1 finds
// ISO8859-1. Aliases are not consulted. The row with a NULL name ends the search.
TlocaleCharset *TlocaleCharsetOfXCharset(char *x)
{
  if (x == NULL)
    return NULL;
  for (TlocaleCharset *c = TlocaleCharsetTable; c->x != NULL; c++)
  {
    if (strcasecmp(c->x, x) == 0)
      return c;
  }
  return NULL;
}

// Tests the X name and then the aliases of one row before going on to the next, so an alias in an
// early row beats an X name further down. UTF-8 therefore gives the ISO10646-1 row, where it is an
// alias, and not the later row that is named UTF-8.
TlocaleCharset *TlocaleCharsetOfLocaleCharset(char *l)
{
  if (l == NULL)
    return NULL;
  for (TlocaleCharset *c = TlocaleCharsetTable; c->x != NULL; c++)
  {
    if (StrEquals(c->x, l))
      return c;
    for (char **a = c->locale; *a != NULL; a++)
    {
      if (StrEquals(*a, l))
        return c;
    }
  }
  return NULL;
}

TlocaleCharset *TlocaleCharsetOfFontStruct(Display *dpy, XFontStruct *fs)
{
  char *name = TlocaleGetCharsetOfFontStruct(dpy, fs);
  if (name == NULL)
    return NULL;
  TlocaleCharset *c = TlocaleCharsetOfXCharset(name);
  // The name is this function's to free; the result points into the table and outlives it.
  free(name);
  return c;
}

TlocaleCharset *TlocaleCharsetGetTLCXOMCharset(void)
{
  return TLCXOMCharset;
}

// NULL until TlocaleCharsetInit has run, as this getter does not start it.
TlocaleCharset *TlocaleCharsetGetUtf8Charset(void)
{
  return TLCUtf8Charset;
}

TlocaleCharset *TlocaleCharsetGetLocaleCharset(void)
{
  return TLCLocaleCharset;
}

TlocaleCharset *TlocaleCharsetGetUnknownCharset(void)
{
  return &UnknownCharset;
}

TlocaleCharset *TlocaleCharsetGetEUCJPCharset(void)
{
  if (!TLCEUCJPLookedUp)
  {
    TLCEUCJPCharset = TlocaleCharsetOfXCharset(S("EUC-JP"));
    TLCEUCJPLookedUp = true;
  }
  return TLCEUCJPCharset;
}

const char *TlocaleGetBidiCharset(Display *dpy, TlocaleCharset *fc)
{
  (void)dpy;
  if (fc == NULL || fc == &UnknownCharset)
    return NULL;
  return fc->bidi;
}

// Compares X names only, so an alias such as utf8 gives 0 even when ISO10646-1 is in the list.
int TlocaleCharsetIsCharsetXLocale(Display *dpy, char *charset, char *module)
{
  TlocaleCharsetInit(dpy, module);
  if (TLCXOMCharsetList_num == 0 || charset == NULL)
    return 0;
  for (int i = 0; i < TLCXOMCharsetList_num; i++)
  {
    const char *x = TLCXOMCharsetList[i] ? TLCXOMCharsetList[i]->x : "None";
    if (strcasecmp(x, charset) == 0)
      return 1;
  }
  return 0;
}

// Does not initialise anything: before TlocaleCharsetInit the list is empty and just the label is
// printed.
void TlocaleCharsetPrintXOMInfo(void)
{
  fprintf(stderr, "  XOM Charsets: ");
  for (int i = 0; i < TLCXOMCharsetList_num; i++)
    fprintf(stderr, "%s ", TLCXOMCharsetList[i] ? TLCXOMCharsetList[i]->x : "None");
  fprintf(stderr, "\n");
}

namespace {

// Tries X names over the whole table before aliases. UTF-8 gives the row of that name here, while
// TlocaleCharsetOfLocaleCharset alone would give ISO10646-1. The two are different pointers, which
// matters where `fc` and `str_fc` are compared.
TlocaleCharset *charset_by_x_or_alias(char *name)
{
  TlocaleCharset *c = TlocaleCharsetOfXCharset(name);
  return c ? c : TlocaleCharsetOfLocaleCharset(name);
}

} // namespace

void TlocaleCharsetSetTlocaleCharset(Display *dpy, TlocaleFont *flf, char *hints, char *encoding, char *module)
{
  TlocaleCharsetInit(dpy, module);

  TlocaleCharset *fc = NULL;
  char *xname = NULL;
  char *iconv = NULL;
  if (hints != NULL && *hints != 0)
  {
    // Hints have the form charset/iconv-name. For ISO8859-1/CP1252 the X name is ISO8859-1 and the
    // iconv name CP1252. Only `xname` is freed below; `iconv` is not a separate allocation.
    char *rest = GetQuotedString(hints, &xname, "/", NULL, NULL, NULL);
    if (rest != NULL && *rest != 0)
      iconv = rest;
    // An empty name or one starting with a star leaves the charset open, to be found from the
    // iconv name or the font.
    if (xname != NULL && *xname != 0 && *xname != '*')
      fc = charset_by_x_or_alias(xname);
    if (fc == NULL && iconv != NULL)
      fc = TlocaleCharsetOfLocaleCharset(iconv);
  }

  // The hints decided nothing, so the font itself is asked, in the same order of font kinds that
  // drawing uses.
  if (fc == NULL)
  {
    if (flf->tftf.tftfont != NULL)
    {
      fc = TlocaleCharsetOfXCharset(flf->tftf.encoding);
    }
    else if (flf->fontset != NULL)
    {
      if (TLCXOMCharset != NULL)
      {
        fc = TLCXOMCharset;
      }
      else
      {
        XFontStruct **fs_list;
        char **ml;
        if (XFontsOfFontSet(flf->fontset, &fs_list, &ml) > 0)
        {
          fc = TlocaleCharsetOfFontStruct(dpy, fs_list[0]);
          // Kept for later font sets, and from here on TlocaleCharsetGetDefaultCharset prefers it
          // as well.
          TLCXOMCharset = fc;
        }
      }
    }
    else if (flf->font != NULL)
    {
      fc = TlocaleCharsetOfFontStruct(dpy, flf->font);
    }
  }

  bool iconv_found = false;
  if (fc != NULL && iconv != NULL)
  {
    for (int i = 0; fc->locale[i] != NULL; i++)
    {
      if (strcmp(fc->locale[i], iconv) == 0)
      {
        // Written to the shared table row, so the choice holds for other fonts on that row too.
        // The comparison is exact, case included.
        fc->iconv_index = i;
        iconv_found = true;
        break;
      }
    }
  }
  // The row does not know this iconv name, so the font gets a row of its own. For ISO8859-1/CP1252
  // it keeps the X name ISO8859-1 and has CP1252 as its single locale name. The strings are
  // copied, and must_free_fc marks the row as the font's to free.
  if (iconv != NULL && !iconv_found)
  {
    TlocaleCharset *pc = tarq_new(TlocaleCharset);
    pc->x = safestrdup(fc ? fc->x : "Unknown");
    pc->encoding_type = fc ? fc->encoding_type : TLC_ENCODING_TYPE_FONT;
    pc->bidi = (fc && fc->bidi) ? safestrdup(fc->bidi) : NULL;
    // Two zeroed slots: one for the name and one for the NULL that ends the list.
    pc->locale = (char **)safecalloc(2, (int)sizeof(char *));
    pc->locale[0] = safestrdup(iconv);
    pc->iconv_index = -2;
    pc->translit_csname = NULL;
    flf->flags.must_free_fc = 1;
    fc = pc;
  }
  free(xname);
  if (fc == NULL)
    fc = &UnknownCharset;
  flf->fc = fc;

  // An explicit encoding decides the string charset. If it is not known the result is
  // UnknownCharset, not the default charset.
  if (encoding != NULL)
  {
    TlocaleCharset *sc = charset_by_x_or_alias(encoding);
    flf->str_fc = sc ? sc : &UnknownCharset;
  }
  else if (flf->tftf.tftfont != NULL)
  {
    if (flf->tftf.str_encoding != NULL)
    {
      TlocaleCharset *sc = charset_by_x_or_alias(flf->tftf.str_encoding);
      flf->str_fc = sc ? sc : &UnknownCharset;
    }
    else
    {
      flf->str_fc = TlocaleCharsetGetDefaultCharset(dpy, module);
    }
  }
  else
  {
    // Strings for a core font or font set are taken to be in the font's own charset. Equal
    // pointers then let TlocaleEncodeString skip its second conversion. With an unknown font
    // charset the default is used.
    flf->str_fc = (fc == &UnknownCharset) ? TlocaleCharsetGetDefaultCharset(dpy, module) : fc;
  }
}
