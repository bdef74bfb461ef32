// Anti-aliased fonts through Xft and fontconfig: opening with the encoding, turned variants, fallback fonts for missing characters, drawing and measuring.
#include "Tft.h"

#include "PictureBase.h"
#include "Strings.h"
#include "wild.h"
#include "TRender.h"
#include "Tlocale.h"
#include "safemalloc.h"
#include "tarqsys.h"

#include <fontconfig/fontconfig.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unordered_map>
#include <vector>

namespace {

Display *tftdpy = NULL;
int tftscreen = 0;
bool tft_initialized = false;

char enc_latin1[] = "ISO8859-1";
char enc_ucs[] = "ISO10646-1";

// The Xft and fontconfig calls, found in the library when the first anti-aliased font is asked for: a start
// that uses none (the core fonts, the font sets) does not load the library and the ones it brings.
struct xft_calls {
  decltype(&::FcCharSetAddChar) FcCharSetAddChar;
  decltype(&::FcCharSetCreate) FcCharSetCreate;
  decltype(&::FcCharSetDestroy) FcCharSetDestroy;
  decltype(&::FcPatternAddCharSet) FcPatternAddCharSet;
  decltype(&::FcPatternAddMatrix) FcPatternAddMatrix;
  decltype(&::FcPatternDel) FcPatternDel;
  decltype(&::FcPatternDestroy) FcPatternDestroy;
  decltype(&::FcPatternDuplicate) FcPatternDuplicate;
  decltype(&::FcPatternGetMatrix) FcPatternGetMatrix;
  decltype(&::FcPatternPrint) FcPatternPrint;
  decltype(&::FcUtf8ToUcs4) FcUtf8ToUcs4;
  decltype(&::XftCharExists) XftCharExists;
  decltype(&::XftDrawCharFontSpec) XftDrawCharFontSpec;
  decltype(&::XftDrawCharSpec) XftDrawCharSpec;
  decltype(&::XftDrawCreate) XftDrawCreate;
  decltype(&::XftDrawDestroy) XftDrawDestroy;
  decltype(&::XftDrawSetClip) XftDrawSetClip;
  decltype(&::XftDrawString16) XftDrawString16;
  decltype(&::XftDrawString32) XftDrawString32;
  decltype(&::XftDrawString8) XftDrawString8;
  decltype(&::XftDrawStringUtf8) XftDrawStringUtf8;
  decltype(&::XftFontMatch) XftFontMatch;
  decltype(&::XftFontOpenPattern) XftFontOpenPattern;
  decltype(&::XftNameParse) XftNameParse;
  decltype(&::XftTextExtents16) XftTextExtents16;
  decltype(&::XftTextExtents32) XftTextExtents32;
  decltype(&::XftTextExtents8) XftTextExtents8;
  decltype(&::XftTextExtentsUtf8) XftTextExtentsUtf8;
  decltype(&::XftFontClose) XftFontClose;
};

xft_calls calls;
const xft_calls *xft = nullptr;

bool load_xft(void)
{
  static int state = 0; // 0 not tried, 1 loaded, -1 missing
  if (state != 0)
    return state > 0;
  state = -1;
  // the fontconfig calls come from the library Xft itself loads
  const tarq_library_call rows[] = {
    {(void **)&calls.FcCharSetAddChar, "FcCharSetAddChar"},
    {(void **)&calls.FcCharSetCreate, "FcCharSetCreate"},
    {(void **)&calls.FcCharSetDestroy, "FcCharSetDestroy"},
    {(void **)&calls.FcPatternAddCharSet, "FcPatternAddCharSet"},
    {(void **)&calls.FcPatternAddMatrix, "FcPatternAddMatrix"},
    {(void **)&calls.FcPatternDel, "FcPatternDel"},
    {(void **)&calls.FcPatternDestroy, "FcPatternDestroy"},
    {(void **)&calls.FcPatternDuplicate, "FcPatternDuplicate"},
    {(void **)&calls.FcPatternGetMatrix, "FcPatternGetMatrix"},
    {(void **)&calls.FcPatternPrint, "FcPatternPrint"},
    {(void **)&calls.FcUtf8ToUcs4, "FcUtf8ToUcs4"},
    {(void **)&calls.XftCharExists, "XftCharExists"},
    {(void **)&calls.XftDrawCharFontSpec, "XftDrawCharFontSpec"},
    {(void **)&calls.XftDrawCharSpec, "XftDrawCharSpec"},
    {(void **)&calls.XftDrawCreate, "XftDrawCreate"},
    {(void **)&calls.XftDrawDestroy, "XftDrawDestroy"},
    {(void **)&calls.XftDrawSetClip, "XftDrawSetClip"},
    {(void **)&calls.XftDrawString16, "XftDrawString16"},
    {(void **)&calls.XftDrawString32, "XftDrawString32"},
    {(void **)&calls.XftDrawString8, "XftDrawString8"},
    {(void **)&calls.XftDrawStringUtf8, "XftDrawStringUtf8"},
    {(void **)&calls.XftFontMatch, "XftFontMatch"},
    {(void **)&calls.XftFontOpenPattern, "XftFontOpenPattern"},
    {(void **)&calls.XftNameParse, "XftNameParse"},
    {(void **)&calls.XftTextExtents16, "XftTextExtents16"},
    {(void **)&calls.XftTextExtents32, "XftTextExtents32"},
    {(void **)&calls.XftTextExtents8, "XftTextExtents8"},
    {(void **)&calls.XftTextExtentsUtf8, "XftTextExtentsUtf8"},
    {(void **)&calls.XftFontClose, "XftFontClose"},
  };
  if (!tarq_open_library("libXft.so.2", rows, (int)(sizeof(rows) / sizeof(rows[0])), "TftGetFont",
                         "anti-aliased fonts"))
    return false;
  xft = &calls;
  state = 1;
  return true;
}

// The colour of a pixel of Pcmap. With a static visual a pixel's colour never changes, so what the server said
// once is kept: asking it for every drawn text is a round trip per text, and a module redrawing a thousand
// buttons waits for a thousand replies.
XColor pixel_color(Display *dpy, Pixel pixel)
{
  static Display *cached_dpy;
  static Colormap cached_cmap;
  static std::unordered_map<Pixel, XColor> cache;
  XColor q;
  q.pixel = pixel;
  int c_class = Pvisual != nullptr ? Pvisual->c_class : PseudoColor;
  if (c_class != TrueColor && c_class != StaticColor && c_class != StaticGray)
  {
    XQueryColor(dpy, Pcmap, &q);
    return q;
  }
  // a bound on what a program drawing in many colours keeps
  if (dpy != cached_dpy || Pcmap != cached_cmap || cache.size() >= 4096)
  {
    cache.clear();
    cached_dpy = dpy;
    cached_cmap = Pcmap;
  }
  auto it = cache.find(pixel);
  if (it != cache.end())
    return it->second;
  XQueryColor(dpy, Pcmap, &q);
  cache.emplace(pixel, q);
  return q;
}

// Xft colour of a pixel, premultiplied by the text transparency.
XftColor tft_color(Display *dpy, Pixel pixel, double factor)
{
  XColor q = pixel_color(dpy, pixel);
  XftColor c;
  c.pixel = pixel;
  c.color.red = (unsigned short)(q.red * factor);
  c.color.green = (unsigned short)(q.green * factor);
  c.color.blue = (unsigned short)(q.blue * factor);
  c.color.alpha = (unsigned short)(factor * 65535);
  return c;
}

void tft_draw_text(XftDraw *draw, XftColor *color, TlocaleFont *flf, TftFont *font, int x, int y, char *str, int len)
{
  short type = flf->fc ? flf->fc->encoding_type : TLC_ENCODING_TYPE_NONE;
  switch (type)
  {
  case TLC_ENCODING_TYPE_UTF_8:
    xft->XftDrawStringUtf8(draw, color, font, x, y, (const FcChar8 *)str, len);
    break;
  case TLC_ENCODING_TYPE_USC_2:
    xft->XftDrawString16(draw, color, font, x, y, (const FcChar16 *)str, len / 2);
    break;
  case TLC_ENCODING_TYPE_USC_4:
    xft->XftDrawString32(draw, color, font, x, y, (const FcChar32 *)str, len / 4);
    break;
  default:
    xft->XftDrawString8(draw, color, font, x, y, (const FcChar8 *)str, len);
    break;
  }
}

// The characters of encoded text as UCS-4 codes.
std::vector<FcChar32> tft_chars(TlocaleFont *flf, const char *str, int len)
{
  std::vector<FcChar32> out;
  short type = flf->fc ? flf->fc->encoding_type : TLC_ENCODING_TYPE_NONE;
  const unsigned char *u = (const unsigned char *)str;
  switch (type)
  {
  case TLC_ENCODING_TYPE_UTF_8:
    for (int i = 0; i < len;)
    {
      FcChar32 c;
      int n = xft->FcUtf8ToUcs4(u + i, &c, len - i);
      if (n <= 0)
        break;
      out.push_back(c);
      i += n;
    }
    break;
  case TLC_ENCODING_TYPE_USC_2:
    for (int i = 0; i + 1 < len; i += 2)
      out.push_back(((const FcChar16 *)str)[i / 2]);
    break;
  case TLC_ENCODING_TYPE_USC_4:
    for (int i = 0; i + 3 < len; i += 4)
      out.push_back(((const FcChar32 *)str)[i / 4]);
    break;
  default:
    for (int i = 0; i < len; i++)
      out.push_back(u[i]);
    break;
  }
  return out;
}

// The fonts that draw the characters a font lacks, found as other Xft programs find them: fontconfig is asked for
// a font like this one (its size, weight, slant and rendering) that has the character. Each font keeps the fonts
// found for it and which of them draws each character met so far, so that a character costs one search.
struct fallback_font
{
  TftFont *font;
  TftFont *turned[3]; // for ROTATION_90, ROTATION_180 and ROTATION_270, opened on first use
};

struct fallback_set
{
  std::vector<fallback_font> fonts;
  std::unordered_map<FcChar32, int> font_of; // index into fonts, -1 when no installed font has the character
};

// Never destroyed: what is still kept when the process ends stays reachable.
std::unordered_map<TftFont *, fallback_set> &fallback_sets = *new std::unordered_map<TftFont *, fallback_set>;

// A bound on the characters remembered for one font: a text of many scripts forgets and searches again.
const size_t max_known_chars = 8192;

// What a matched pattern says of its own font file rather than of how text is to look: a search with any of
// them would find the same font again.
const char *const font_identity[] = {FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG,
                                     FC_FULLNAME, FC_FULLNAMELANG, FC_POSTSCRIPT_NAME, FC_FOUNDRY, FC_FONTFORMAT,
                                     FC_FONTVERSION, FC_CAPABILITY, FC_CHARSET, FC_LANG, FC_SPACING, FC_SYMBOL,
                                     FC_COLOR};

// The index in set of a font that has c, found by fontconfig when no font of the set has it; -1 when none has.
int find_fallback(TftFont *main, fallback_set &set, FcChar32 c)
{
  for (size_t k = 0; k < set.fonts.size(); k++)
  {
    if (xft->XftCharExists(tftdpy, set.fonts[k].font, c))
      return (int)k;
  }
  FcPattern *pat = xft->FcPatternDuplicate(main->pattern);
  if (pat == NULL)
    return -1;
  for (const char *e : font_identity)
    xft->FcPatternDel(pat, e);
  FcCharSet *cs = xft->FcCharSetCreate();
  bool ok = cs != NULL && xft->FcCharSetAddChar(cs, c) && xft->FcPatternAddCharSet(pat, FC_CHARSET, cs);
  if (cs != NULL)
    xft->FcCharSetDestroy(cs);
  TftFont *font = NULL;
  if (ok)
  {
    FcResult result;
    FcPattern *matched = xft->XftFontMatch(tftdpy, tftscreen, pat, &result);
    if (matched != NULL)
    {
      font = xft->XftFontOpenPattern(tftdpy, matched);
      // an equal font already open comes back from Xft's cache without taking the pattern
      if (font == NULL || font->pattern != matched)
        xft->FcPatternDestroy(matched);
    }
  }
  xft->FcPatternDestroy(pat);
  if (font == NULL)
    return -1;
  if (font == main || !xft->XftCharExists(tftdpy, font, c))
  {
    xft->XftFontClose(tftdpy, font);
    return -1;
  }
  set.fonts.push_back({font, {NULL, NULL, NULL}});
  return (int)set.fonts.size() - 1;
}

// The font that draws c in text of main: main itself when it has c or no installed font has it.
TftFont *font_for_char(TftFont *main, FcChar32 c)
{
  if (xft->XftCharExists(tftdpy, main, c))
    return main;
  fallback_set &set = fallback_sets[main];
  auto it = set.font_of.find(c);
  int k;
  if (it != set.font_of.end())
  {
    k = it->second;
  }
  else
  {
    if (set.font_of.size() >= max_known_chars)
      set.font_of.clear();
    k = find_fallback(main, set, c);
    set.font_of.emplace(c, k);
  }
  return k < 0 ? main : set.fonts[(size_t)k].font;
}

// The turned variant of a fallback font of main, opened on first use; NULL when it cannot be opened.
TftFont *turned_fallback(Display *dpy, TftFont *main, TftFont *f, rotation_t rot)
{
  fallback_set &set = fallback_sets[main];
  for (fallback_font &ff : set.fonts)
  {
    if (ff.font == f)
    {
      TftFont *&t = ff.turned[(int)rot - 1];
      if (t == NULL)
        t = TftGetRotatedFont(dpy, f, rot);
      return t;
    }
  }
  return NULL;
}

void drop_fallbacks(Display *dpy, TftFont *main)
{
  auto it = fallback_sets.find(main);
  if (it == fallback_sets.end())
    return;
  for (fallback_font &ff : it->second.fonts)
  {
    for (TftFont *t : ff.turned)
    {
      if (t != NULL)
        xft->XftFontClose(dpy, t);
    }
    xft->XftFontClose(dpy, ff.font);
  }
  fallback_sets.erase(it);
}

// One character of a text with the font that draws it and its pen offset along the text.
struct laid_glyph
{
  FcChar32 c;
  TftFont *font;
  int at;
};

// Lays out encoded text character by character when a character needs a fallback font, with *width its whole
// advance; false (and nothing laid out) when the font itself draws all of it.
bool lay_out_with_fallbacks(TlocaleFont *flf, const char *str, int len, std::vector<laid_glyph> &out, int *width)
{
  TftFont *main = flf->tftf.tftfont;
  std::vector<FcChar32> cs = tft_chars(flf, str, len);
  bool needed = false;
  for (FcChar32 c : cs)
  {
    if (font_for_char(main, c) != main)
    {
      needed = true;
      break;
    }
  }
  if (!needed)
    return false;
  out.clear();
  out.reserve(cs.size());
  int at = 0;
  for (FcChar32 c : cs)
  {
    TftFont *f = font_for_char(main, c);
    XGlyphInfo g;
    xft->XftTextExtents32(tftdpy, f, &c, 1, &g);
    out.push_back({c, f, at});
    at += g.xOff;
  }
  *width = at;
  return true;
}

// Text laid out with fallback fonts, from (x, y) along its rotation: rightwards, leftwards for ROTATION_180
// (x is then its right end, as for the font's own string calls), down for ROTATION_90 and up for ROTATION_270.
void tft_draw_laid_out(Display *dpy, XftDraw *draw, XftColor *color, TlocaleFont *flf, TftFont *main_font, int x,
                       int y, const std::vector<laid_glyph> &glyphs, rotation_t rot)
{
  TftFont *main = flf->tftf.tftfont;
  std::vector<XftCharFontSpec> spec;
  spec.reserve(glyphs.size());
  for (const laid_glyph &g : glyphs)
  {
    TftFont *f = g.font == main ? main_font : rot == ROTATION_0 ? g.font : turned_fallback(dpy, main, g.font, rot);
    if (f == NULL)
      continue;
    XftCharFontSpec s;
    s.font = f;
    s.ucs4 = g.c;
    s.x = (short)(rot == ROTATION_0 ? x + g.at : rot == ROTATION_180 ? x - g.at : x);
    s.y = (short)(rot == ROTATION_90 ? y + g.at : rot == ROTATION_270 ? y - g.at : y);
    spec.push_back(s);
  }
  if (!spec.empty())
    xft->XftDrawCharFontSpec(draw, color, spec.data(), (int)spec.size());
}

// Text of a quarter-turned font, laid out glyph by glyph down (`dir` 1) or up (`dir` -1) from
// (x, y). Xft turns the glyphs of a font with a matrix but advances them along y with the wrong
// sign, so its string calls would stack the characters of turned text in reverse order.
void tft_draw_turned(XftDraw *draw, XftColor *color, TlocaleFont *flf, TftFont *font, int x, int y, char *str,
                     int len, int dir)
{
  std::vector<FcChar32> cs = tft_chars(flf, str, len);
  std::vector<XftCharSpec> spec(cs.size());
  int at = 0;
  for (size_t k = 0; k < cs.size(); k++)
  {
    spec[k].ucs4 = cs[k];
    spec[k].x = (short)x;
    spec[k].y = (short)(y + dir * at);
    XGlyphInfo g;
    xft->XftTextExtents32(tftdpy, flf->tftf.tftfont, &cs[k], 1, &g);
    at += g.xOff;
  }
  if (!spec.empty())
    xft->XftDrawCharSpec(draw, color, font, spec.data(), (int)spec.size());
}

// The drawing states kept for drawables drawn into often (TftKeepDrawState). Never destroyed: a state still kept
// when the process ends stays reachable (it goes with the display's connection).
struct kept_draw
{
  Display *dpy;
  Drawable d;
  XftDraw *draw;
};
std::vector<kept_draw> &kept_draws = *new std::vector<kept_draw>;

XftDraw *kept_draw_of(Display *dpy, Drawable d)
{
  for (kept_draw &k : kept_draws)
  {
    if (k.dpy == dpy && k.d == d)
    {
      if (k.draw == NULL)
        k.draw = xft->XftDrawCreate(dpy, d, Pvisual, Pcmap);
      return k.draw;
    }
  }
  return NULL;
}

} // namespace

void TftKeepDrawState(Display *dpy, Drawable d, bool keep)
{
  for (size_t i = 0; i < kept_draws.size(); i++)
  {
    if (kept_draws[i].dpy == dpy && kept_draws[i].d == d)
    {
      if (!keep)
      {
        if (kept_draws[i].draw != NULL)
          xft->XftDrawDestroy(kept_draws[i].draw);
        kept_draws.erase(kept_draws.begin() + (long)i);
      }
      return;
    }
  }
  if (keep && d != None)
    kept_draws.push_back({dpy, d, NULL});
}

void init_tft(Display *dpy)
{
  if (tft_initialized)
    return;
  tftdpy = dpy;
  tftscreen = DefaultScreen(dpy);
  tft_initialized = true;
}

void TftPDumyFunc(void)
{
}

TftFontType *TftGetFont(Display *dpy, char *fontname, char *module)
{
  if (!TRenderGetExtensionSupported() || fontname == NULL || !load_xft())
    return NULL;
  init_tft(dpy);

  char *encoding = NULL;
  if (matchWildcards("*?8859-1*", fontname))
    encoding = enc_latin1;
  else if (matchWildcards("*?10646-1*", fontname))
    encoding = enc_ucs;

  FcPattern *pat = xft->XftNameParse(fontname);
  if (pat == NULL)
    return NULL;
  FcResult result;
  FcPattern *matched = xft->XftFontMatch(dpy, tftscreen, pat, &result);
  if (matched == NULL)
  {
    xft->FcPatternDestroy(pat);
    return NULL;
  }

  FcMatrix *m = NULL;
  if (xft->FcPatternGetMatrix(matched, FC_MATRIX, 0, &m) == FcResultMatch && m != NULL)
  {
    // A mirrored or sheared match would draw every glyph backwards or slanted.
    FcMatrix fixed = *m;
    bool changed = false;
    if (fixed.xx < 0)
    {
      fixed.xx = -fixed.xx;
      changed = true;
    }
    if (fixed.yx != 0)
    {
      fixed.yx = 0;
      changed = true;
    }
    if (changed)
    {
      xft->FcPatternDel(matched, FC_MATRIX);
      if (!xft->FcPatternAddMatrix(matched, FC_MATRIX, &fixed))
      {
        xft->FcPatternDestroy(matched);
        xft->FcPatternDestroy(pat);
        return NULL;
      }
    }
  }

  TftFontType *tftf = NULL;
  TftFont *font = xft->XftFontOpenPattern(dpy, matched);
  // An equal font already open comes back from Xft's cache without taking the pattern.
  if (font != NULL && font->pattern != matched)
    xft->FcPatternDestroy(matched);
  if (font != NULL)
  {
    tftf = (TftFontType *)safecalloc(1, (int)sizeof(TftFontType));
    tftf->tftfont = font;
    TftSetupEncoding(dpy, tftf, encoding, module);
  }
  else
  {
    xft->FcPatternDestroy(matched);
  }
  xft->FcPatternDestroy(pat);
  return tftf;
}

void TftSetupEncoding(Display *dpy, TftFontType *tftf, char *encoding, char *module)
{
  tftf->str_encoding = encoding;
  if (encoding != NULL)
  {
    tftf->encoding = encoding;
    return;
  }
  TlocaleCharset *dc = TlocaleCharsetGetDefaultCharset(dpy, module);
  tftf->encoding = (dc && StrEquals(dc->x, enc_latin1)) ? enc_latin1 : enc_ucs;
}

TftFont *TftGetRotatedFont(Display *dpy, TftFont *f, rotation_t rotation)
{
  if (f == NULL || rotation == ROTATION_0)
    return NULL;
  FcMatrix t;
  switch (rotation)
  {
  case ROTATION_90:
    t.xx = 0, t.xy = 1, t.yx = -1, t.yy = 0;
    break;
  case ROTATION_180:
    t.xx = -1, t.xy = 0, t.yx = 0, t.yy = -1;
    break;
  default:
    t.xx = 0, t.xy = -1, t.yx = 1, t.yy = 0;
    break;
  }
  FcPattern *pat = xft->FcPatternDuplicate(f->pattern);
  if (pat == NULL)
    return NULL;
  FcMatrix r = t;
  FcMatrix *m = NULL;
  if (xft->FcPatternGetMatrix(pat, FC_MATRIX, 0, &m) == FcResultMatch && m != NULL)
  {
    r.xx = t.xx * m->xx + t.xy * m->yx;
    r.xy = t.xx * m->xy + t.xy * m->yy;
    r.yx = t.yx * m->xx + t.yy * m->yx;
    r.yy = t.yx * m->xy + t.yy * m->yy;
  }
  xft->FcPatternDel(pat, FC_MATRIX);
  TftFont *rf = NULL;
  if (xft->FcPatternAddMatrix(pat, FC_MATRIX, &r))
    rf = xft->XftFontOpenPattern(dpy, pat);
  if (rf == NULL || rf->pattern != pat)
    xft->FcPatternDestroy(pat);
  return rf;
}

void TftGetFontHeights(TftFontType *tftf, int *height, int *ascent, int *descent)
{
  *height = tftf->tftfont->height;
  *ascent = tftf->tftfont->ascent;
  *descent = tftf->tftfont->descent;
}

void TftGetFontWidths(TlocaleFont *flf, int *max_char_width)
{
  XGlyphInfo ext;
  if (flf->fc && flf->fc->encoding_type == TLC_ENCODING_TYPE_UTF_8)
    xft->XftTextExtentsUtf8(tftdpy, flf->tftf.tftfont, (const FcChar8 *)"W", 1, &ext);
  else
    xft->XftTextExtents8(tftdpy, flf->tftf.tftfont, (const FcChar8 *)"W", 1, &ext);
  *max_char_width = ext.xOff;
}

int TftTextWidth(TlocaleFont *flf, char *str, int len)
{
  if (flf == NULL || flf->tftf.tftfont == NULL || str == NULL)
    return 0;
  std::vector<laid_glyph> glyphs;
  int width;
  if (lay_out_with_fallbacks(flf, str, len, glyphs, &width))
    return width;
  XGlyphInfo ext;
  TftFont *font = flf->tftf.tftfont;
  short type = flf->fc ? flf->fc->encoding_type : TLC_ENCODING_TYPE_NONE;
  switch (type)
  {
  case TLC_ENCODING_TYPE_UTF_8:
    xft->XftTextExtentsUtf8(tftdpy, font, (const FcChar8 *)str, len, &ext);
    break;
  case TLC_ENCODING_TYPE_USC_2:
    xft->XftTextExtents16(tftdpy, font, (const FcChar16 *)str, len / 2, &ext);
    break;
  case TLC_ENCODING_TYPE_USC_4:
    xft->XftTextExtents32(tftdpy, font, (const FcChar32 *)str, len / 4, &ext);
    break;
  default:
    xft->XftTextExtents8(tftdpy, font, (const FcChar8 *)str, len, &ext);
    break;
  }
  return ext.xOff;
}

void TftDrawString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, Pixel fg, Pixel fgsh, int has_fg_pixels,
                   int len, unsigned long flags)
{
  (void)flags;
  TftFontType *t = &flf->tftf;
  int s = TlocaleShadowS(flf);
  int x = fws->x;
  int y = fws->y;
  TftFont *font = t->tftfont;
  switch ((rotation_t)fws->flags.text_rotation)
  {
  case ROTATION_90:
    if (t->tftfont_rotated_90 == NULL)
      t->tftfont_rotated_90 = TftGetRotatedFont(dpy, t->tftfont, ROTATION_90);
    font = t->tftfont_rotated_90;
    x -= TlocaleShadowReachesSouth(flf) ? s : 0;
    break;
  case ROTATION_180:
    if (t->tftfont_rotated_180 == NULL)
      t->tftfont_rotated_180 = TftGetRotatedFont(dpy, t->tftfont, ROTATION_180);
    font = t->tftfont_rotated_180;
    x += TftTextWidth(flf, fws->e_str, len);
    break;
  case ROTATION_270:
    if (t->tftfont_rotated_270 == NULL)
      t->tftfont_rotated_270 = TftGetRotatedFont(dpy, t->tftfont, ROTATION_270);
    font = t->tftfont_rotated_270;
    x -= TlocaleShadowReachesNorth(flf) ? s : 0;
    y += TftTextWidth(flf, fws->e_str, len);
    break;
  default:
    break;
  }
  if (font == NULL || fws->e_str == NULL)
    return;

  XftDraw *kept = xft != NULL ? kept_draw_of(dpy, fws->win) : NULL;
  XftDraw *draw = kept != NULL ? kept : xft->XftDrawCreate(dpy, fws->win, Pvisual, Pcmap);
  if (draw == NULL)
    return;
  if (fws->flags.has_clip_region)
    xft->XftDrawSetClip(draw, fws->clip_region);
  else if (kept != NULL)
    xft->XftDrawSetClip(draw, NULL);

  Pixel text_pixel = fg;
  if (!has_fg_pixels)
  {
    text_pixel = PictureBlackPixel();
    XGCValues v;
    if (fws->gc != NULL && XGetGCValues(dpy, fws->gc, GCForeground, &v))
      text_pixel = v.foreground;
  }
  double factor = 1.0;
  if (fws->flags.has_colorset && fws->colorset != NULL)
    factor = fws->colorset->fg_alpha_percent / 100.0;
  XftColor text_color = tft_color(dpy, text_pixel, factor);
  bool shadow = flf->shadow_size > 0 && has_fg_pixels;
  XftColor shadow_color;
  if (shadow)
    shadow_color = tft_color(dpy, fgsh, factor);

  tlocale_gstp_args args;
  int xx, yy;
  TlocaleInitGstpArgs(&args, flf, fws, x, y);
  rotation_t rot = (rotation_t)fws->flags.text_rotation;
  std::vector<laid_glyph> glyphs;
  int laid_width;
  bool with_fallbacks = lay_out_with_fallbacks(flf, fws->e_str, len, glyphs, &laid_width);
  auto draw_text = [&](XftColor *color, int px, int py) {
    if (with_fallbacks)
      tft_draw_laid_out(dpy, draw, color, flf, font, px, py, glyphs, rot);
    else if (rot == ROTATION_90 || rot == ROTATION_270)
      tft_draw_turned(draw, color, flf, font, px, py, fws->e_str, len, rot == ROTATION_90 ? 1 : -1);
    else
      tft_draw_text(draw, color, flf, font, px, py, fws->e_str, len);
  };
  while (TlocaleGetShadowTextPosition(&xx, &yy, &args))
  {
    if (shadow)
      draw_text(&shadow_color, xx, yy);
  }
  draw_text(&text_color, xx, yy);
  if (kept == NULL)
    xft->XftDrawDestroy(draw);
}

void TftPrintPatternInfo(TftFont *f, int vertical)
{
  if (f == NULL)
    return;
  fflush(stderr);
  printf("\n        height: %i, ascent: %i, descent: %i, maw: %i\n", f->height, f->ascent, f->descent,
         f->max_advance_width);
  if (!vertical)
  {
    printf("        ");
    fflush(stdout);
    xft->FcPatternPrint(f->pattern);
  }
  else
  {
    FcMatrix *m = NULL;
    if (xft->FcPatternGetMatrix(f->pattern, FC_MATRIX, 0, &m) == FcResultMatch && m != NULL)
      printf("         matrix: (%f %f %f %f)\n", m->xx, m->xy, m->yx, m->yy);
  }
  fflush(stdout);
}

TftChar16 *TftUtf8ToTftString16(unsigned char *str, int len, int *nl)
{
  TftChar16 *out = (TftChar16 *)safemalloc((len + 1) * (int)sizeof(TftChar16));
  int n = 0;
  int i = 0;
  while (i < len && str[i])
  {
    unsigned b = str[i];
    if (b < 0x80)
    {
      out[n++] = (TftChar16)b;
      i++;
    }
    else if (b <= 0xdf && i + 1 < len && str[i + 1])
    {
      out[n++] = (TftChar16)(((b & 0x1f) << 6) | (str[i + 1] & 0x3f));
      i += 2;
    }
    else if (b > 0xdf && i + 2 < len && str[i + 1] && str[i + 2])
    {
      out[n++] = (TftChar16)(((b & 0x0f) << 12) | ((str[i + 1] & 0x3f) << 6) | (str[i + 2] & 0x3f));
      i += 3;
    }
    else
    {
      break;
    }
  }
  *nl = n;
  return out;
}

void TftFontClose(Display *dpy, TftFont *f)
{
  if (xft != nullptr && f != NULL)
  {
    drop_fallbacks(dpy, f);
    xft->XftFontClose(dpy, f);
  }
}
