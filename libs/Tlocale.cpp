// Font loading and the font cache: core fonts, font sets and anti-aliased fonts, shadows, fallbacks, locale report.
#include "Tlocale.h"

#include "Parse.h"
#include "Strings.h"
#include "TlocaleIconv.h"
#include "safemalloc.h"

#include <X11/Xatom.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

// Turns a font description into a cached font record that drawing code can use. TlocaleInit sets
// the locale first, since the loaders try font sets only while Tlocale is set. TlocaleLoadFont
// looks the name up in the shared list, then strips the prefixes, tries each alternative through
// TlocaleGetFontOrFontSet and falls back to the built-in names; shadow sizes and charsets are
// settled before the record joins the list. Each successful load takes a reference that
// TlocaleUnloadFont gives back, and the last one frees the font. TlocalePrintLocaleInfo walks the
// same list to report it.
char *Tlocale = NULL;
char *Tmodifiers = NULL;

namespace {

// Head of the cache, linked through `next`. Loading pushes at the head and the last unload
// unlinks, so a record on the list has a count of at least 1.
TlocaleFont *TlocaleFontList = NULL;

// These are arrays rather than literals because they are passed on as char * and stored in `name`.
// The pointers may end up in a cached record, so such a name must not be freed.
char tft_fallback_font[] = "MonoSpace";
char mb_fallback_font[] = "-*-fixed-medium-r-semicondensed-*-13-*-*-*-*-*-*-*,"
                          "-*-fixed-medium-r-normal-*-14-*-*-*-*-*-*-*,"
                          "-*-*-medium-r-normal-*-16-*-*-*-*-*-*-*";
char fallback_font[] = "fixed";

// The order matters: TlocaleParseFontPrefixes takes index 0 as the shadow and any other index as
// the string encoding. A new prefix needs its own branch there.
const char *const prefix_list[] = {"Shadow=", "StringEncoding=", NULL};

// setlocale's answer is only valid until the category changes again: keep our own copy.
std::string TlocaleStore;
std::string TmodifiersStore;

// Counts the font sets reported with missing charsets, over the whole run, so that a poorly
// covered locale does not flood stderr. The fifth report also announces that no more will follow.
int missing_charset_reports = 0;

const char *mod_or(const char *module, const char *dflt)
{
  return module ? module : dflt;
}

// Must use the same comparison as set_cache_name: what is stored there as a built-in pointer is
// recognised here and kept out of free().
bool is_builtin_name(const char *name)
{
  return StrEquals(name, mb_fallback_font) || StrEquals(name, fallback_font);
}

// The name a font is cached under: the built-in text for the two built-in names, else a copy.
void set_cache_name(TlocaleFont *flf, char *fullname)
{
  if (StrEquals(fullname, mb_fallback_font))
    flf->name = mb_fallback_font;
  else if (StrEquals(fullname, fallback_font))
    flf->name = fallback_font;
  else
    CopyString(&flf->name, fullname);
}

bool has_wildcard(const char *s)
{
  return strchr(s, '*') != NULL || strchr(s, '?') != NULL;
}

// The count starts at 1 for the caller that asked for the load; later cache hits add to it.
TlocaleFont *new_font(void)
{
  TlocaleFont *flf = tarq_new(TlocaleFont);
  flf->count = 1;
  return flf;
}

// Frees a charset record owned by one font, which TlocaleUnloadFont recognises by must_free_fc.
// Shared charsets must not come here.
void free_private_charset(TlocaleCharset *fc)
{
  free(fc->x);
  free(fc->bidi);
  // `locale` is an array ended by NULL, and both the strings and the array belong to the record.
  for (char **a = fc->locale; a && *a; a++)
    free(*a);
  free(fc->locale);
  // TLC_TRANSLIT_NONE is a marker value, not an allocated string, so it has to be kept from
  // free().
  if (fc->translit_csname != NULL && fc->translit_csname != TLC_TRANSLIT_NONE)
    free(fc->translit_csname);
  free(fc);
}

} // namespace

TlocaleFont *TlocaleGetFontList(void)
{
  return TlocaleFontList;
}

// Leaves Tlocale either pointing into TlocaleStore or NULL. NULL covers both a locale the C
// library refuses and one that X does not support, and makes the font loader skip font sets.
void TlocaleSetlocaleForX(int category, const char *locale, const char *module)
{
  char *l = setlocale(category, locale);
  if (l == NULL)
  {
    Tlocale = NULL;
    fprintf(stderr, "[%s][%s]: ERROR -- Cannot set locale. Please check your $LC_CTYPE or $LANG.\n",
            mod_or(module, ""), "TlocaleSetlocaleForX");
    return;
  }
  TlocaleStore = l;
  // Taken after the assignment, because assigning to the string may move its buffer and leave an
  // earlier pointer dangling.
  Tlocale = TlocaleStore.data();
  if (!XSupportsLocale())
  {
    fprintf(stderr, "[%s][%s]: WARNING -- X does not support locale %s\n", mod_or(module, ""),
            "TlocaleSetlocaleForX", Tlocale);
    Tlocale = NULL;
  }
}

void TlocaleInit(int category, const char *locale, const char *modifiers, const char *module)
{
  // Has to come first: X locale modifiers apply to the current locale, and they are skipped when
  // no usable locale was set. Tmodifiers then keeps its former value.
  TlocaleSetlocaleForX(category, locale, module);
  if (Tlocale != NULL && modifiers != NULL)
  {
    char *m = XSetLocaleModifiers(modifiers);
    if (m == NULL)
    {
      Tmodifiers = NULL;
      fprintf(stderr, "[%s][%s]: WARNING -- Cannot set locale modifiers\n", mod_or(module, ""), "TlocaleInit");
    }
    else
    {
      TmodifiersStore = m;
      Tmodifiers = TmodifiersStore.data();
    }
  }
}

// The FONT property holds an atom, whose text is the full font name. The result comes from Xlib,
// so the caller releases it with XFree; NULL means the font has no such property.
char *TlocaleGetFullNameOfFontStruct(Display *dpy, XFontStruct *font)
{
  unsigned long value;
  if (dpy == NULL || font == NULL || !XGetFontProperty(font, XA_FONT, &value))
    return NULL;
  return XGetAtomName(dpy, (Atom)value);
}

// A full X font name has 14 fields, each led by a dash, and the charset is the last two. Skipping
// 13 dashes therefore leaves for example "iso8859-1". A name with fewer dashes gives NULL. The
// caller frees the result.
char *TlocaleGetCharsetOfFontStruct(Display *dpy, XFontStruct *font)
{
  char *full = TlocaleGetFullNameOfFontStruct(dpy, font);
  if (full == NULL)
    return NULL;
  char *p = full;
  int dashes = 0;
  while (*p && dashes < 13)
  {
    if (*p == '-')
      dashes++;
    p++;
  }
  char *cs = (dashes == 13) ? safestrdup(p) : NULL;
  XFree(full);
  return cs;
}

// Cuts out the last two dash-separated fields. In "-misc-fixed-iso8859-1", `last` is the dash
// before "1" and `prev` the one before "iso8859", so the copy is "iso8859-1". An alias such as
// "fixed" has no dash and gives NULL. The caller frees the copy.
char *TlocaleGetCharsetFromName(char *name)
{
  if (name == NULL)
    return NULL;
  char *last = strrchr(name, '-');
  if (last == NULL || last[1] == 0)
    return NULL;
  char *prev = last - 1;
  while (prev >= name && *prev != '-')
    prev--;
  // Refuses a name without a second dash, one whose second dash is its very first character, and
  // an empty field as in "--1".
  if (prev <= name || prev == last - 1)
    return NULL;
  return safestrdup(prev + 1);
}

// Decides whether a name is fit for a font set in this locale. Returns `name` itself, not a copy,
// or NULL when its charset is known and does not belong to the locale. A comma list passes
// unchecked.
char *TlocaleFixNameForFontSet(Display *dpy, char *name, char *module)
{
  if (name == NULL)
    return NULL;
  if (strchr(name, ',') != NULL)
    return name;
  char *charset = TlocaleGetCharsetFromName(name);
  // An exact name that shows no charset, such as an alias, is loaded briefly to ask the server for
  // it. A pattern is not, as it can match many fonts.
  if (charset == NULL && !has_wildcard(name))
  {
    XFontStruct *fs = XLoadQueryFont(dpy, name);
    if (fs != NULL)
    {
      charset = TlocaleGetCharsetOfFontStruct(dpy, fs);
      XFreeFont(dpy, fs);
    }
  }
  char *result = name;
  // An undetermined or wildcard charset is let through, leaving the choice to XCreateFontSet.
  if (charset != NULL && !has_wildcard(charset) && !TlocaleCharsetIsCharsetXLocale(dpy, charset, module))
    result = NULL;
  free(charset);
  return result;
}

// Reads a size, an optional offset and any number of directions, such as "2 1" followed by
// direction words. A bad size turns the shadow off and ends parsing; a bad offset only becomes 0.
// Without an offset, *shadow_offset keeps the caller's value.
void TlocaleParseShadow(char *str, int *shadow_size, int *shadow_offset, int *direction, char *fontname, char *module)
{
  *direction = MULTI_DIR_NONE;
  char *rest = str;
  int val = 0;
  if (GetIntegerArguments(str, &rest, &val, 1) != 1 || val < 0 || val > TLOCALE_MAX_SHADOW)
  {
    *shadow_size = 0;
    fprintf(stderr, "[%s][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'%s'\n",
            mod_or(module, "tarq"), fontname ? fontname : "");
    return;
  }
  *shadow_size = val;
  if (val == 0)
    return;

  char *after = NULL;
  int off = 0;
  if (GetIntegerArguments(rest, &after, &off, 1) == 1)
  {
    // Moves on only when a number was read; otherwise the same text is parsed below as a
    // direction.
    rest = after;
    if (off < 0 || off > TLOCALE_MAX_SHADOW)
    {
      off = 0;
      fprintf(stderr, "[%s][TlocaleParseShadow]: WARNING -- bad shadow offset in font name:\n\t'%s'\n",
              mod_or(module, "tarqlibs"), fontname ? fontname : "");
    }
    *shadow_offset = off;
  }

  while (rest != NULL)
  {
    while (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\f' || *rest == '\v')
      rest++;
    if (*rest == 0 || *rest == '\n')
      break;
    char *next = NULL;
    multi_direction_t d = gravity_parse_multi_dir_argument(rest, &next);
    if (d == MULTI_DIR_NONE)
    {
      fprintf(stderr, "[%s][TlocaleParseShadow]: WARNING -- bad shadow direction in font description:\n\t%s\n",
              mod_or(module, "tarqlibs"), fontname ? fontname : "");
      // Steps over the unknown word so that directions after it still count.
      PeekToken(rest, &next);
    }
    else
    {
      *direction |= d;
    }
    // Stops when the parser made no progress, which would otherwise loop forever.
    if (next == NULL || next == rest)
      break;
    rest = next;
  }
  // With no valid direction given, a shadow of non-zero size falls to the south-east.
  if (*direction == MULTI_DIR_NONE)
    *direction = MULTI_DIR_SE;
}

TlocaleFont *TlocaleGetTftFont(Display *dpy, char *fontname, char *encoding, char *module)
{
  char *name = NULL;
  // The part before "/" names the font and the rest goes to the charset set-up as hints. `hints`
  // is still used after `name` is freed, so it has to refer to `fontname`.
  char *hints = GetQuotedString(fontname, &name, "/", NULL, NULL, NULL);
  TftFontType *tftf = TftGetFont(dpy, (name && *name) ? name : tft_fallback_font, module);
  free(name);
  if (tftf == NULL)
    return NULL;
  TlocaleFont *flf = new_font();
  // Copies the font pointers into the record, which then owns them and closes them at unload; only
  // the outer record is freed here.
  flf->tftf = *tftf;
  free(tftf);
  TlocaleCharsetSetTlocaleCharset(dpy, flf, hints, encoding, module);
  TftGetFontHeights(&flf->tftf, &flf->height, &flf->ascent, &flf->descent);
  TftGetFontWidths(flf, &flf->max_char_width);
  return flf;
}

TlocaleFont *TlocaleGetFontSet(Display *dpy, char *fontname, char *encoding, char *module)
{
  char *name = NULL;
  char *hints = GetQuotedString(fontname, &name, "/", NULL, NULL, NULL);
  char *fn = mb_fallback_font;
  if (name != NULL && *name != 0)
  {
    fn = TlocaleFixNameForFontSet(dpy, name, module);
    if (fn == NULL)
    {
      // Returning NULL here lets TlocaleGetFontOrFontSet go on to a core font of the same name.
      free(name);
      return NULL;
    }
  }
  char **missing = NULL;
  int nmissing = 0;
  char *def_string = NULL;
  XFontSet fs = XCreateFontSet(dpy, fn, &missing, &nmissing, &def_string);
  if (fs == NULL)
  {
    if (missing)
      XFreeStringList(missing);
    free(name);
    return NULL;
  }
  if (nmissing > 0)
  {
    if (missing_charset_reports < 5)
    {
      const char *m = mod_or(module, "tarqlibs");
      fprintf(stderr, "[%s][TlocaleGetFontSet]: (%s) Missing font charsets:\n", m, fn);
      for (int i = 0; i < nmissing; i++)
        fprintf(stderr, i ? ", %s" : "%s", missing[i]);
      fprintf(stderr, "\n");
      missing_charset_reports++;
      if (missing_charset_reports == 5)
        fprintf(stderr, "[%s][TlocaleGetFontSet]: No more missing charset reportings\n", m);
    }
  }
  // The list of missing charsets is ours to free, while def_string belongs to Xlib.
  if (missing)
    XFreeStringList(missing);
  // Not earlier: `fn` may be the same pointer as `name`, and both the creation and the report
  // above read it.
  free(name);

  TlocaleFont *flf = new_font();
  flf->fontset = fs;
  TlocaleCharsetSetTlocaleCharset(dpy, flf, hints, encoding, module);
  XFontSetExtents *ext = XExtentsOfFontSet(fs);
  flf->height = ext->max_ink_extent.height;
  // The ink box is measured from the baseline with y pointing down, so y is normally negative.
  // With y -11 and height 14 the ascent is 11 and the descent 3, which add up to the height.
  flf->ascent = -ext->max_ink_extent.y;
  flf->descent = ext->max_ink_extent.height + ext->max_ink_extent.y;
  flf->max_char_width = ext->max_ink_extent.width;
  return flf;
}

// Tries the comma-separated names from left to right and keeps the first core font the server can
// load. An empty entry stands for the built-in "fixed". Returns NULL if none loads.
TlocaleFont *TlocaleGetFont(Display *dpy, char *fontname, char *encoding, char *module)
{
  char *list = NULL;
  char *hints = GetQuotedString(fontname, &list, "/", NULL, NULL, NULL);
  XFontStruct *font = NULL;
  char *rest = list;
  while (font == NULL && rest != NULL)
  {
    char *one = NULL;
    char *after = GetQuotedString(rest, &one, ",", NULL, NULL, NULL);
    font = XLoadQueryFont(dpy, (one && *one) ? one : fallback_font);
    free(one);
    if (after == NULL || *after == 0)
      break;
    rest = after;
  }
  free(list);
  if (font == NULL)
    return NULL;
  TlocaleFont *flf = new_font();
  flf->font = font;
  TlocaleCharsetSetTlocaleCharset(dpy, flf, hints, encoding, module);
  // The measures come from the largest glyph bounds, not from the font's own ascent and descent
  // fields.
  flf->height = font->max_bounds.ascent + font->max_bounds.descent;
  flf->ascent = font->max_bounds.ascent;
  flf->descent = font->max_bounds.descent;
  flf->max_char_width = font->max_bounds.width;
  // A non-zero max_byte1 means that glyphs are indexed by two bytes, so strings need 16-bit
  // characters.
  if (font->max_byte1 != 0)
    flf->flags.is_mb = 1;
  return flf;
}

// Loads one alternative of the list, but names the record after `fullname`, the whole description.
// If "a;b" is asked for and only "b" loads, the cache entry is still "a;b", so the next request
// finds it without trying "a" again.
TlocaleFont *TlocaleGetFontOrFontSet(Display *dpy, char *fontname, char *encoding, char *fullname, char *module)
{
  TlocaleFont *flf = NULL;
  if (fontname != NULL && strlen(fontname) >= 4 && strncasecmp(fontname, "xft:", 4) == 0)
  {
    // An anti-aliased alternative never falls back to the other kinds.
    flf = TlocaleGetTftFont(dpy, fontname + 4, encoding, module);
    if (flf != NULL)
      CopyString(&flf->name, fullname);
    return flf;
  }
  if (Tlocale != NULL)
    flf = TlocaleGetFontSet(dpy, fontname, encoding, module);
  if (flf == NULL)
    flf = TlocaleGetFont(dpy, fontname, encoding, module);
  if (flf != NULL)
    set_cache_name(flf, fullname);
  return flf;
}

char *TlocaleParseFontPrefixes(char *fullname, int *shadow_size, int *shadow_offset, int *shadow_dir,
                               char **encoding, char *module)
{
  char *str = fullname;
  for (;;)
  {
    char *after = NULL;
    int idx = GetTokenIndex(str, prefix_list, -1, &after);
    if (idx < 0)
      break;
    char *value = NULL;
    str = GetQuotedString(after, &value, ":", NULL, NULL, NULL);
    if (idx == 0)
    {
      TlocaleParseShadow(value, shadow_size, shadow_offset, shadow_dir, fullname, module);
    }
    else
    {
      free(*encoding);
      *encoding = (value && *value) ? safestrdup(value) : NULL;
    }
    free(value);
    // The whole name was prefixes; leaving here keeps NULL out of the next token search.
    if (str == NULL)
      break;
  }
  return str;
}

// Returns a counted reference, to be given back with TlocaleUnloadFont, or NULL when even the
// built-in fonts fail. A NULL or empty name means the built-in default.
TlocaleFont *TlocaleLoadFont(Display *dpy, char *fontname, char *module)
{
  std::string whole = fontname ? fontname : "";
  if (!whole.empty() && (whole[0] == '"' || whole[0] == '\'' || whole[0] == '`'))
  {
    char q = whole[0];
    whole.erase(0, 1);
    // The opening quote is dropped even if no matching one closes the text.
    if (!whole.empty() && whole.back() == q)
      whole.pop_back();
  }
  bool is_default = whole.empty();
  if (is_default)
    whole = mb_fallback_font;

  // The key is the full text, prefixes included, because shadow and encoding are part of the
  // record: the same font with and without "Shadow=" makes two entries. The display plays no part
  // in the match.
  for (TlocaleFont *f = TlocaleFontList; f != NULL; f = f->next)
  {
    if (f->name != NULL && strcmp(f->name, whole.c_str()) == 0)
    {
      f->count++;
      return f;
    }
  }

  const char *mod = mod_or(module, "tarqlibs");
  // Points into `whole`, which dies on return; set_cache_name therefore stores a copy or a static
  // built-in name.
  char *fullname = whole.data();
  int shadow_size = 0;
  int shadow_offset = 0;
  int shadow_dir = MULTI_DIR_SE;
  char *encoding = NULL;
  char *str = TlocaleParseFontPrefixes(fullname, &shadow_size, &shadow_offset, &shadow_dir, &encoding, module);

  TlocaleFont *flf = NULL;
  // Only prefixes were given, so the default font is loaded with the requested shadow and
  // encoding, and cached under the full text.
  if (str == NULL || *str == 0)
  {
    flf = TlocaleGetFontOrFontSet(dpy, mb_fallback_font, encoding, fullname, module);
  }
  else
  {
    char *rest = str;
    while (flf == NULL && rest != NULL)
    {
      char *alt = NULL;
      char *after = GetQuotedString(rest, &alt, ";", NULL, NULL, NULL);
      flf = TlocaleGetFontOrFontSet(dpy, alt, encoding, fullname, module);
      free(alt);
      if (after == NULL || *after == 0)
        break;
      rest = after;
    }
  }

  if (flf == NULL)
  {
    if (!is_default)
      fprintf(stderr, "[%s][TlocaleLoadFont]: WARNING -- can't load font '%s', trying default:\n", mod, fullname);
    if (Tlocale != NULL)
    {
      if (!is_default)
        fprintf(stderr, "\t%s\n", mb_fallback_font);
      // The built-in font set needs a locale; without one, or if it fails, the single core font
      // "fixed" is the last resort.
      flf = TlocaleGetFontSet(dpy, mb_fallback_font, NULL, module);
      if (flf != NULL)
        flf->name = mb_fallback_font;
    }
    if (flf == NULL)
    {
      if (!is_default)
        fprintf(stderr, "\t%s\n", fallback_font);
      flf = TlocaleGetFont(dpy, fallback_font, NULL, module);
      if (flf != NULL)
        flf->name = fallback_font;
    }
    if (flf == NULL)
    {
      if (is_default)
      {
        fprintf(stderr, "[%s][TlocaleLoadFont]: ERROR -- can't load default font:\n", mod);
        fprintf(stderr, "\t%s\n", mb_fallback_font);
        fprintf(stderr, "\t%s\n", fallback_font);
      }
      else
      {
        fprintf(stderr, "[%s][TlocaleLoadFont]: ERROR -- can't load font.\n", mod);
      }
      free(encoding);
      return NULL;
    }
    // The fallbacks draw strings in the default charset, whatever the name asked for.
    free(encoding);
    // Also keeps the string-encoding warning below from complaining about a name that was given
    // up, and makes the final free() harmless.
    encoding = NULL;
  }

  if (shadow_size > 0)
  {
    flf->shadow_size = shadow_size;
    flf->shadow_offset = shadow_offset;
    // The mask matches the 9-bit width of the field.
    flf->flags.shadow_dir = (unsigned)shadow_dir & 0x1ff;
    // Room is added on each side the shadow reaches. Size 2 and offset 1 give 3 pixels: a shadow
    // going both north and south adds 3 to ascent, 3 to descent and 6 to height, so height stays
    // in step with the other two.
    int s = shadow_size + shadow_offset;
    int ns = 0, we = 0;
    if (TlocaleShadowReachesSouth(flf))
    {
      flf->descent += s;
      ns++;
    }
    if (TlocaleShadowReachesNorth(flf))
    {
      flf->ascent += s;
      ns++;
    }
    we = TlocaleShadowReachesWest(flf) + TlocaleShadowReachesEast(flf);
    flf->height += s * ns;
    flf->max_char_width += s * we;
  }

  TlocaleCharset *unknown = TlocaleCharsetGetUnknownCharset();
  // The unknown charset is only a marker to compare against, and is replaced by the default before
  // the record is handed out. A missing string encoding is replaced without a warning unless one
  // was named.
  if (flf->fc == unknown)
  {
    fprintf(stderr, "[%s][TlocaleLoadFont]: WARNING -- Unknown charset for font\n\t'%s'\n", mod,
            flf->name ? flf->name : "");
    flf->fc = TlocaleCharsetGetDefaultCharset(dpy, module);
  }
  else if (flf->str_fc == unknown && (encoding != NULL || (flf->tftf.tftfont && flf->tftf.str_encoding)))
  {
    fprintf(stderr, "[%s][TlocaleLoadFont]: WARNING -- Unknown string encoding for font\n\t'%s'\n", mod,
            flf->name ? flf->name : "");
  }
  if (flf->str_fc == unknown)
    flf->str_fc = TlocaleCharsetGetDefaultCharset(dpy, module);
  free(encoding);

  // Linked in last, so a failed load leaves no trace in the cache.
  flf->next = TlocaleFontList;
  TlocaleFontList = flf;
  return flf;
}

// Gives back one reference; the resources go only with the last. NULL is accepted. After the last
// call every pointer to the record is dangling.
void TlocaleUnloadFont(Display *dpy, TlocaleFont *flf)
{
  if (flf == NULL)
    return;
  if (--flf->count > 0)
    return;
  if (flf->name != NULL && !is_builtin_name(flf->name))
    free(flf->name);
  TftFontType *t = &flf->tftf;
  for (TftFont *f : {t->tftfont, t->tftfont_rotated_90, t->tftfont_rotated_180, t->tftfont_rotated_270})
  {
    // The turned variants are opened on demand, so any of them can still be NULL.
    if (f != NULL)
      TftFontClose(dpy, f);
  }
  if (flf->fontset != NULL)
    XFreeFontSet(dpy, flf->fontset);
  if (flf->font != NULL)
    XFreeFont(dpy, flf->font);
  if (flf->flags.must_free_fc)
    free_private_charset(flf->fc);
  // Walks the links rather than the records, so removing the head needs no special case. It must
  // run before the record is freed, as it reads flf->next.
  for (TlocaleFont **pp = &TlocaleFontList; *pp != NULL; pp = &(*pp)->next)
  {
    if (*pp == flf)
    {
      *pp = flf->next;
      break;
    }
  }
  free(flf);
}

namespace {

void print_charset(const char *head, TlocaleCharset *fc)
{
  const char *iconv = "Not defined";
  // iconv_index selects an entry of `locale`; a negative value means that none has been chosen.
  if (fc != NULL && fc->iconv_index >= 0)
    iconv = fc->locale[fc->iconv_index];
  fprintf(stderr, "%s  X: %s, Iconv: %s, Bidi: %s\n", head, fc && fc->x ? fc->x : "None", iconv,
          (fc && fc->bidi) ? "Yes" : "No");
}

} // namespace

// Level 0 stops after the font count, level 1 adds a block for each cached font, and higher levels
// add the underlying Xft or X font names.
void TlocalePrintLocaleInfo(Display *dpy, int verbose)
{
  // Pushes out buffered output first, so that earlier text does not land in the middle of the
  // report.
  fflush(stderr);
  fflush(stdout);
  fprintf(stderr, "tarq info on locale:\n");
  fprintf(stderr, "  locale: %s, Modifier: %s\n", Tlocale ? Tlocale : "", Tmodifiers ? Tmodifiers : "");
  print_charset("  Default Charset:", TlocaleCharsetGetDefaultCharset(dpy, NULL));
  TlocaleCharsetPrintXOMInfo();
  int count = 0;
  for (TlocaleFont *f = TlocaleFontList; f != NULL; f = f->next)
    count++;
  fprintf(stderr, "  Number of loaded font: %i\n", count);
  if (verbose == 0)
    return;
  int i = 0;
  for (TlocaleFont *f = TlocaleFontList; f != NULL; f = f->next, i++)
  {
    fprintf(stderr, "  * Font number %i\n", i);
    fprintf(stderr, "    tarq info:\n");
    fprintf(stderr, "      Name: %s\n", f->name ? f->name : "");
    fprintf(stderr, "      Cache count: %i\n", f->count);
    fprintf(stderr, "      Type: ");
    if (f->tftf.tftfont)
      fprintf(stderr, "XftFont\n");
    else if (f->fontset)
      fprintf(stderr, "FontSet\n");
    else
      fprintf(stderr, "FontStruct\n");
    print_charset("      Charset:", f->fc);
    fprintf(stderr, "      height: %i, ascent: %i, descent: %i\n", f->height, f->ascent, f->descent);
    fprintf(stderr, "      shadow size: %i, shadow offset: %i, shadow direction:%i\n", f->shadow_size,
            f->shadow_offset, (int)f->flags.shadow_dir);
    if (verbose <= 1)
      continue;
    if (f->tftf.tftfont)
    {
      fprintf(stderr, "    Xft info:\n      - Vertical font:");
      TftPrintPatternInfo(f->tftf.tftfont, 0);
      struct
      {
        const char *label;
        TftFont *font;
      } turned[] = {{"      - Rotated font 90:", f->tftf.tftfont_rotated_90},
                    {"      - Rotated font 270:", f->tftf.tftfont_rotated_270},
                    {"      - Rotated font 180:", f->tftf.tftfont_rotated_180}};
      for (auto &t : turned)
      {
        fprintf(stderr, "%s", t.label);
        if (t.font)
          TftPrintPatternInfo(t.font, 1);
        else
          fprintf(stderr, " None\n");
      }
    }
    else if (f->font)
    {
      char *full = TlocaleGetFullNameOfFontStruct(dpy, f->font);
      fprintf(stderr, "    X info:\n      %s\n", full ? full : "?");
      if (full)
        XFree(full);
    }
    else if (f->fontset)
    {
      XFontStruct **fs_list;
      char **names;
      // Both arrays belong to the font set and must not be freed, unlike the atom name above.
      int n = XFontsOfFontSet(f->fontset, &fs_list, &names);
      fprintf(stderr, "    X info:\n");
      for (int k = 0; k < n; k++)
        fprintf(stderr, "      %s\n", names[k]);
    }
  }
}
