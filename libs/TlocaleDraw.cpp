// String drawing and measuring: encoding for the font, shadows, rotated text, combining-mark overlays, name properties.
#include "Tlocale.h"

#include "ColorUtils.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PropertyBatch.h"
#include "Strings.h"
#include "TlocaleIconv.h"
#include "safemalloc.h"

#include <X11/Xatom.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// Converts strings to what a font can draw, then draws or measures them through one of three back
// ends: Tft fonts, font sets or core X fonts. TlocaleEncodeString composes combining characters
// and converts to the font's charset; marks without a composed form come back as a list, which
// TlocaleDrawString overlays at measured pixel offsets. Rotated text of core fonts and font sets
// takes a detour through one-bit bitmaps that are turned and used as a stipple. Lengths change
// meaning on the way: bytes for encoded text, characters once two-byte strings are in use. The two
// GCs are created at first use and kept.
GC my_gc = None;
// A GC fits only drawables of the depth it was created for, so the one-bit bitmaps need one apart
// from the window's.
GC font_gc = None;

bool is_utf8_font(TlocaleFont *flf)
{
  return flf->fc != NULL && flf->fc->encoding_type == TLC_ENCODING_TYPE_UTF_8;
}

// A core font drawn with two-byte characters.
bool needs_str2b(TlocaleFont *flf)
{
  return flf->font != NULL && (is_utf8_font(flf) || flf->flags.is_mb);
}

// Counts the horizontal sides the shadow reaches. Multiplied by the shadow's extent this is the
// extra width that TlocaleTextWidth adds, and callers that want the bare text width subtract the
// same product.
int we_groups(TlocaleFont *flf)
{
  return TlocaleShadowReachesWest(flf) + TlocaleShadowReachesEast(flf);
}

int ns_groups(TlocaleFont *flf)
{
  return TlocaleShadowReachesNorth(flf) + TlocaleShadowReachesSouth(flf);
}

// Tests both bytes, because a mark may have a zero in one of them: U+0301 is 03 01, U+0300 is 03
// 00.
bool is_mark_end(const superimpose_char_t *m)
{
  return m->c.byte1 == 0 && m->c.byte2 == 0;
}

Pixel gc_foreground(Display *dpy, GC gc)
{
  XGCValues v;
  if (gc != NULL && XGetGCValues(dpy, gc, GCForeground, &v))
    return v.foreground;
  return PictureBlackPixel();
}

// Fills `e_str` and `str2b` of a request; `*n2b` receives the number of two-byte characters.
void encode_win_string(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, int *do_free, int *len,
                       superimpose_char_t **comb_chars, int **l_to_v, int *n2b)
{
  int nl = 0;
  // The result can be `fws->str` itself; `do_free` tells whether it is a new string to free.
  fws->e_str = TlocaleEncodeString(dpy, flf, fws->str, do_free, *len, &nl, NULL, comb_chars, l_to_v);
  *len = nl;
  fws->str2b = NULL;
  *n2b = 0;
  // Only core fonts need two-byte strings. The byte length in `len` and the count in `n2b` differ
  // as soon as a character takes more than one byte.
  if (flf->font != NULL && fws->e_str != NULL)
  {
    if (is_utf8_font(flf))
      fws->str2b = TlocaleUtf8ToUnicodeStr2b(fws->e_str, nl, n2b);
    else if (flf->flags.is_mb)
      fws->str2b = TlocaleStringToString2b(dpy, flf, fws->e_str, nl, n2b);
  }
}

void draw_fontset_text(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, const char *text, int len, int x,
                       int y, Pixel fg, Pixel fgsh, int has_fg_pixels)
{
  tlocale_gstp_args args;
  int xx, yy;
  TlocaleInitGstpArgs(&args, flf, fws, x, y);
  if (flf->shadow_size > 0)
    XSetForeground(dpy, fws->gc, fgsh);
  // The loop has to run even without a shadow, because the call that ends it leaves the position
  // of the text itself in xx and yy for the final draw.
  while (TlocaleGetShadowTextPosition(&xx, &yy, &args))
  {
    if (flf->shadow_size > 0)
      XmbDrawString(dpy, fws->win, flf->fontset, fws->gc, xx, yy, text, len);
  }
  // Without given pixels the GC keeps the foreground the caller set.
  if (has_fg_pixels)
    XSetForeground(dpy, fws->gc, fg);
  XmbDrawString(dpy, fws->win, flf->fontset, fws->gc, xx, yy, text, len);
}

// The text of one mark in the font's string charset ("" when it cannot be converted).
char *mark_text(Display *dpy, TlocaleFont *flf, XChar2b c)
{
  // Room for the three bytes a two-byte character can need in UTF-8, and the zero.
  char buf[4];
  int n = TlocaleChar2bOneCharToUtf8(c, buf);
  char *t = TiconvUtf8ToCharset(dpy, flf->str_fc, buf, (unsigned)n);
  return t ? t : safestrdup("");
}

void rotate_draw_string(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, Pixel fg, Pixel fgsh,
                        int has_fg_pixels, int len, int byte_len, superimpose_char_t *comb_chars, int *pixel_pos,
                        int n_pos);

} // namespace

// Judges by the lead byte alone. In UTF-8 the bit 0x20 separates two-byte from three-byte leads:
// C3 gives 2, E2 gives 3. In other multibyte charsets a set high bit means a pair. A zero byte
// counts as 1, so callers must stop at the end of the text themselves.
int TlocaleStringNumberOfBytes(TlocaleFont *flf, const char *str)
{
  unsigned char b = (unsigned char)str[0];
  if (is_utf8_font(flf))
  {
    if (b < 0x80)
      return 1;
    return (b & 0x20) ? 3 : 2;
  }
  if (flf->flags.is_mb && (b & 0x80))
    return 2;
  return 1;
}

// A byte offset inside a character counts that character as passed. For the UTF-8 bytes C3 A9 61,
// offset 0 gives 0, offsets 1 and 2 give 1, and 3 gives 2. Offsets beyond the end give the full
// count.
int TlocaleStringByteToCharOffset(TlocaleFont *flf, const char *str, int offset)
{
  int len = (int)strlen(str);
  int i = 0, c = 0;
  while (i < offset && i < len)
  {
    i += TlocaleStringNumberOfBytes(flf, str + i);
    c++;
  }
  return c;
}

// The reverse direction: for C3 A9 61, character 1 starts at byte 2.
int TlocaleStringCharToByteOffset(TlocaleFont *flf, const char *str, int coffset)
{
  int len = (int)strlen(str);
  int i = 0;
  for (int c = 0; c < coffset && c < len && i < len; c++)
    i += TlocaleStringNumberOfBytes(flf, str + i);
  // A character cut off at the end can carry the sum past the text, so the result is held to its
  // length.
  return i < len ? i : len;
}

int TlocaleStringCharLength(TlocaleFont *flf, const char *str)
{
  int len = (int)strlen(str);
  int c = 0;
  for (int i = 0; i < len; c++)
    i += TlocaleStringNumberOfBytes(flf, str + i);
  return c;
}

XChar2b *TlocaleUtf8ToUnicodeStr2b(char *str, int len, int *nl)
{
  const unsigned char *s = (const unsigned char *)str;
  // Each character consumes at least one byte, so `len` entries are enough. The caller frees the
  // array.
  XChar2b *out = (XChar2b *)safemalloc((len + 1) * (int)sizeof(XChar2b));
  int n = 0;
  int i = 0;
  while (i < len && s[i])
  {
    unsigned b = s[i];
    unsigned code;
    if (b < 0x80)
    {
      code = b;
      i++;
    }
    else if (!(b & 0x20) && i + 1 < len && s[i + 1])
    {
      // Five bits from the lead byte and six from the next: C3 A9 gives 3 << 6 | 29 hex, which is
      // E9.
      code = ((b & 0x1f) << 6) | (s[i + 1] & 0x3f);
      i += 2;
    }
    else if ((b & 0x20) && i + 2 < len && s[i + 1] && s[i + 2])
    {
      // Four bits and twice six: E2 82 AC gives 2000 | 80 | 2C, which is 20AC hex.
      code = ((b & 0x0f) << 12) | ((s[i + 1] & 0x3f) << 6) | (s[i + 2] & 0x3f);
      i += 3;
    }
    else
    {
      // A lead byte cut off at the end of the text: one replacement character.
      code = REPLACEMENT_CHARACTER;
      i = len;
    }
    // XChar2b holds the high byte first whatever the byte order of the machine.
    out[n].byte1 = (unsigned char)(code >> 8);
    out[n].byte2 = (unsigned char)(code & 0xff);
    n++;
  }
  *nl = n;
  return out;
}

// Builds the glyph indices of a double-byte font that is not Unicode. The result is allocated, and
// `nl` receives its number of characters.
XChar2b *TlocaleStringToString2b(Display *dpy, TlocaleFont *flf, char *str, int len, int *nl)
{
  char *conv = NULL;
  const unsigned char *s = (const unsigned char *)str;
  if (flf->fc != NULL && StrEquals(flf->fc->x, "jisx0208.1983-0"))
  {
    // In EUC-JP a JIS X 0208 character is its two JIS bytes with the high bits set, so going
    // through that encoding lets the loop below get the index by clearing those bits: A4 A2
    // becomes 24 22.
    conv = TiconvCharsetToCharset(dpy, flf->fc, TlocaleCharsetGetEUCJPCharset(), str, (unsigned)len);
    // The converter may hand back its input; clearing the pointer keeps the caller's string from
    // being freed below.
    if (conv == str)
      conv = NULL;
    if (conv != NULL)
    {
      s = (const unsigned char *)conv;
      len = (int)strlen(conv);
    }
  }
  bool big5 = flf->fc != NULL && StrEquals(flf->fc->x, "big5-0");
  // Allocated after the conversion because that can change `len`.
  XChar2b *out = (XChar2b *)safemalloc((len + 1) * (int)sizeof(XChar2b));
  int n = 0;
  int i = 0;
  while (i < len && s[i])
  {
    unsigned char b = s[i];
    if (b & 0x80)
    {
      if (i + 1 < len && s[i + 1])
      {
        // Big5 fonts are indexed by the bytes as they are; the other charsets use seven-bit pairs.
        out[n].byte1 = big5 ? b : (unsigned char)(b & 0x7f);
        out[n].byte2 = big5 ? s[i + 1] : (unsigned char)(s[i + 1] & 0x7f);
        i += 2;
      }
      else
      {
        // A lead byte with nothing after it becomes a zero character, and the loop steps on by one
        // byte.
        out[n].byte1 = 0;
        out[n].byte2 = 0;
        i++;
      }
    }
    else
    {
      // A single byte has no glyph of its own in a double-byte font. Row 23 hex holds the
      // full-width Latin letters in the JIS, GB and KS sets, so A becomes 23 41. For Big5 one
      // fixed pair replaces it.
      out[n].byte1 = big5 ? 0x21 : 0x23;
      out[n].byte2 = big5 ? 0x21 : b;
      i++;
    }
    n++;
  }
  free(conv);
  *nl = n;
  return out;
}

// `buf` must hold four bytes. U+0301 becomes CC 81: 301 hex shifted right by six is C, and the low
// six bits are 1.
int TlocaleChar2bOneCharToUtf8(XChar2b c, char *buf)
{
  unsigned code = ((unsigned)(unsigned char)c.byte1 << 8) | (unsigned char)c.byte2;
  int n;
  if (code <= 0x7f)
  {
    buf[0] = (char)code;
    n = 1;
  }
  else if (code <= 0x7ff)
  {
    buf[0] = (char)(0xc0 | (code >> 6));
    buf[1] = (char)(0x80 | (code & 0x3f));
    n = 2;
  }
  else
  {
    buf[0] = (char)(0xe0 | (code >> 12));
    buf[1] = (char)(0x80 | ((code >> 6) & 0x3f));
    buf[2] = (char)(0x80 | (code & 0x3f));
    n = 3;
  }
  buf[n] = 0;
  return n;
}

// The list and map pointers, where given, must start as NULL, because the fallback further down
// fills them only when they still are. The result is either `str` itself with `do_free` 0, or a
// new string with `do_free` 1.
char *TlocaleEncodeString(Display *dpy, TlocaleFont *flf, char *str, int *do_free, int len, int *nl, int *is_rtl,
                          superimpose_char_t **comb_chars, int **l_to_v)
{
  if (is_rtl)
    *is_rtl = 0;
  *do_free = 0;
  int n = len;
  char *text = str;

  char *utf8 = TiconvCharsetToUtf8(dpy, flf->str_fc, str, (unsigned)len);
  if (utf8 != NULL)
  {
    // Composition needs UTF-8, so the text goes there and back. This call also produces the
    // leftover marks and the position map.
    int ulen = CombineChars((unsigned char *)utf8, (int)strlen(utf8), comb_chars, l_to_v);
    char *back = TiconvUtf8ToCharset(dpy, flf->str_fc, utf8, (unsigned)ulen);
    free(utf8);
    if (back != NULL)
    {
      text = back;
      *do_free = 1;
      n = (int)strlen(back);
    }
    // Without the round trip the given text stays, still only the `len` bytes the caller asked for.
  }

  // Rows are compared by address. With the same row for string and font the text is already in the
  // font's charset.
  if (flf->str_fc != NULL && flf->fc != NULL && flf->str_fc != flf->fc)
  {
    char *conv = TiconvCharsetToCharset(dpy, flf->str_fc, flf->fc, text, (unsigned)n);
    if (conv != NULL && conv != text)
    {
      // An intermediate result of the first step is released before its pointer is replaced; the
      // caller's own string is not.
      if (*do_free)
        free(text);
      text = conv;
      *do_free = 1;
      n = (int)strlen(conv);
    }
  }
  else
  {
    // Composition may have produced no list, for instance when the text could not be converted to
    // UTF-8. A single zeroed entry is an empty list, because a zero character ends it.
    if (comb_chars && *comb_chars == NULL)
    {
      *comb_chars = (superimpose_char_t *)safecalloc(1, (int)sizeof(superimpose_char_t));
      (*comb_chars)[0].position = -1;
    }
    if (l_to_v && *l_to_v == NULL)
    {
      *l_to_v = (int *)safemalloc((n + 1) * (int)sizeof(int));
      // The substitute map sends each position to itself and ends with -1.
      for (int i = 0; i < n; i++)
        (*l_to_v)[i] = i;
      (*l_to_v)[n] = -1;
    }
  }
  *nl = n;
  return text;
}

void TlocaleEncodeWinString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, int *do_free, int *len,
                            superimpose_char_t **comb_chars, int **l_to_v)
{
  int n2b;
  encode_win_string(dpy, flf, fws, do_free, len, comb_chars, l_to_v, &n2b);
}

// `len` counts characters when the font takes two-byte strings and bytes otherwise. With `image`
// set the text is painted together with its background and without shadow, which is how the
// rotation code fills its bitmap.
void TlocaleFontStructDrawString(Display *dpy, TlocaleFont *flf, Drawable d, GC gc, int x, int y, Pixel fg,
                                 Pixel fgsh, int has_fg_pixels, TlocaleWinString *fws, int len, int image)
{
  bool two = needs_str2b(flf);
  if (two && fws->str2b == NULL)
    return;
  if (image)
  {
    if (two)
      XDrawImageString16(dpy, d, gc, x, y, fws->str2b, len);
    else
      XDrawImageString(dpy, d, gc, x, y, fws->e_str, len);
    return;
  }
  tlocale_gstp_args args;
  int xx, yy;
  TlocaleInitGstpArgs(&args, flf, fws, x, y);
  // The shadow colour has a meaning only when the caller passes pixels.
  bool shadow = flf->shadow_size > 0 && has_fg_pixels;
  if (shadow)
    XSetForeground(dpy, gc, fgsh);
  // Runs through without drawing when there is no shadow, since its end supplies the text's own
  // position.
  while (TlocaleGetShadowTextPosition(&xx, &yy, &args))
  {
    if (!shadow)
      continue;
    if (two)
      XDrawString16(dpy, d, gc, xx, yy, fws->str2b, len);
    else
      XDrawString(dpy, d, gc, xx, yy, fws->e_str, len);
  }
  if (has_fg_pixels)
    XSetForeground(dpy, gc, fg);
  if (two)
    XDrawString16(dpy, d, gc, xx, yy, fws->str2b, len);
  else
    XDrawString(dpy, d, gc, xx, yy, fws->e_str, len);
}

void TlocaleRotateDrawString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, Pixel fg, Pixel fgsh,
                             int has_fg_pixels, int len, superimpose_char_t *comb_chars, int *pixel_pos)
{
  // For two-byte fonts `len` is a number of characters, while measuring the string needs bytes.
  int byte_len = needs_str2b(flf) && fws->str ? (int)strlen(fws->str) : len;
  int n_pos = 0;
  // `pixel_pos` is taken to have one entry per character of the encoded text and one for its end.
  if (pixel_pos != NULL)
    n_pos = TlocaleStringCharLength(flf, fws->e_str ? fws->e_str : "") + 1;
  rotate_draw_string(dpy, flf, fws, fg, fgsh, has_fg_pixels, len, byte_len, comb_chars, pixel_pos, n_pos);
}

namespace {

void rotate_draw_string(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, Pixel fg, Pixel fgsh,
                        int has_fg_pixels, int len, int byte_len, superimpose_char_t *comb_chars, int *pixel_pos,
                        int n_pos)
{
  rotation_t rot = (rotation_t)fws->flags.text_rotation;
  if (fws->str == NULL || fws->e_str == NULL || *fws->str == 0 || len < 1 || rot == ROTATION_0)
    return;
  if (flf->font == NULL && flf->fontset == NULL)
    return;

  if (my_gc == None)
    my_gc = tarqlib_XCreateGC(dpy, fws->win, 0, NULL);
  XGCValues v;
  // Colours are copied to a GC of this file, so the stipple and fill style set later do not
  // disturb the caller's GC.
  if (fws->gc != NULL && XGetGCValues(dpy, fws->gc, GCForeground | GCBackground, &v))
    XChangeGC(dpy, my_gc, GCForeground | GCBackground, &v);

  int s = TlocaleShadowS(flf);
  // The bitmap holds bare text, so the room for the shadow is taken off width, height and descent.
  // With an extent of 2 and a shadow on both sides, a measured width of 44 becomes 40.
  int w = TlocaleTextWidth(flf, fws->str, byte_len) - s * we_groups(flf);
  int h = flf->height - s * ns_groups(flf);
  int d = flf->descent - (TlocaleShadowReachesSouth(flf) ? s : 0);
  // The X server rejects a pixmap with a zero dimension.
  if (w < 1)
    w = 1;
  if (h < 1)
    h = 1;

  Pixmap canvas = XCreatePixmap(dpy, fws->win, w, h, 1);
  if (font_gc == None)
  {
    XGCValues fv;
    fv.foreground = 1;
    fv.background = 0;
    font_gc = tarqlib_XCreateGC(dpy, canvas, GCForeground | GCBackground, &fv);
  }
  // A new pixmap has undefined contents, so it is cleared before the text goes in.
  XSetForeground(dpy, font_gc, 0);
  XFillRectangle(dpy, canvas, font_gc, 0, 0, w, h);
  XSetForeground(dpy, font_gc, 1);
  XSetBackground(dpy, font_gc, 0);

  // The text and its marks in one bitmap, unrotated and without shadow.
  TlocaleWinString plain = *fws;
  plain.flags.text_rotation = ROTATION_0;
  if (flf->font != NULL)
  {
    XSetFont(dpy, font_gc, flf->font->fid);
    TlocaleFontStructDrawString(dpy, flf, canvas, font_gc, 0, h - d, 1, 0, 0, &plain, len, 1);
  }
  else
  {
    XmbDrawString(dpy, canvas, flf->fontset, font_gc, 0, h - d, fws->e_str, len);
  }
  for (superimpose_char_t *m = comb_chars; m != NULL && !is_mark_end(m); m++)
  {
    // Marks sit at the left edge of their base character; without a usable position they go to the
    // start of the text.
    int off = (pixel_pos && m->position >= 0 && m->position < n_pos) ? pixel_pos[m->position] : 0;
    char *text = mark_text(dpy, flf, m->c);
    int tl = (int)strlen(text);
    if (flf->font != NULL)
    {
      XChar2b c2 = m->c;
      XChar2b *s2 = NULL;
      int n2 = tl;
      if (is_utf8_font(flf))
      {
        // The mark is already a Unicode character and serves as the glyph index directly. It
        // points at a local variable, which is why the free below leaves it out.
        s2 = &c2;
        n2 = 1;
      }
      else if (flf->flags.is_mb)
      {
        s2 = TlocaleStringToString2b(dpy, flf, text, tl, &n2);
      }
      if (s2)
        XDrawString16(dpy, canvas, font_gc, off, h - d, s2, n2);
      else
        XDrawString(dpy, canvas, font_gc, off, h - d, text, tl);
      if (s2 && s2 != &c2)
        free(s2);
    }
    else
    {
      XmbDrawString(dpy, canvas, flf->fontset, font_gc, off, h - d, text, tl);
    }
    free(text);
  }

  // One bit a pixel, rounded up to whole bytes: a width of 13 takes 2 bytes a row.
  int bpl = (w + 7) / 8;
  char *src_data = (char *)safecalloc(bpl * h, 1);
  // From here the image owns the buffer and XDestroyImage frees both; only a failed creation
  // leaves the buffer to be freed by hand.
  XImage *src = XCreateImage(dpy, Pvisual, 1, XYBitmap, 0, src_data, w, h, 8, bpl);
  if (src == NULL)
  {
    free(src_data);
    XFreePixmap(dpy, canvas);
    return;
  }
  // Both images get the same bit layout whatever the server uses; Xlib converts when it sends the
  // data.
  src->bitmap_bit_order = MSBFirst;
  src->byte_order = MSBFirst;
  if (XGetSubImage(dpy, canvas, 0, 0, w, h, 1, XYPixmap, src, 0, 0) == NULL)
  {
    XDestroyImage(src);
    XFreePixmap(dpy, canvas);
    return;
  }
  XFreePixmap(dpy, canvas);

  // A quarter turn swaps width and height, a half turn keeps them.
  int tw = (rot == ROTATION_180) ? w : h;
  int th = (rot == ROTATION_180) ? h : w;
  int tbpl = (tw + 7) / 8;
  char *dst_data = (char *)safecalloc(tbpl * th, 1);
  XImage *dst = XCreateImage(dpy, Pvisual, 1, XYBitmap, 0, dst_data, tw, th, 8, tbpl);
  if (dst == NULL)
  {
    free(dst_data);
    XDestroyImage(src);
    return;
  }
  dst->bitmap_bit_order = MSBFirst;
  dst->byte_order = MSBFirst;
  // Walks over the target and fetches the source pixel for each place, so no target pixel is left
  // out. For a 40 by 12 text the source pixel 0,0 ends up at 11,0 for 90 degrees, at 39,11 for 180
  // and at 0,39 in the remaining case.
  for (int j = 0; j < th; j++)
  {
    for (int i = 0; i < tw; i++)
    {
      int sx, sy;
      switch (rot)
      {
      case ROTATION_90:
        sx = j;
        sy = h - 1 - i;
        break;
      case ROTATION_180:
        sx = w - 1 - i;
        sy = h - 1 - j;
        break;
      default:
        sx = w - 1 - j;
        sy = i;
        break;
      }
      XPutPixel(dst, i, j, XGetPixel(src, sx, sy));
    }
  }
  Pixmap turned = XCreatePixmap(dpy, fws->win, tw, th, 1);
  // An image in XYBitmap format is painted with the GC's foreground for ones and background for
  // zeros; 1 and 0 copy the bits unchanged.
  XSetForeground(dpy, font_gc, 1);
  XSetBackground(dpy, font_gc, 0);
  XPutImage(dpy, turned, font_gc, dst, 0, 0, 0, 0, tw, th);
  XDestroyImage(src);
  XDestroyImage(dst);

  // The caller's position refers to the baseline, the rectangle below to a corner of the bitmap.
  // The offset leads from one to the other: vertically for upside-down text, horizontally for
  // quarter turns.
  int m = TlocaleGetMinOffset(flf, rot);
  int px = fws->x;
  int py = fws->y;
  if (rot == ROTATION_180)
    py = fws->y - m + (TlocaleShadowReachesSouth(flf) ? s : 0);
  else
    px = fws->x - m;

  // A stippled fill paints the foreground where the bitmap has ones and leaves the window
  // untouched elsewhere, so rotated text keeps its background.
  XSetFillStyle(dpy, my_gc, FillStippled);
  XSetStipple(dpy, my_gc, turned);
  tlocale_gstp_args args;
  int xx, yy;
  TlocaleInitGstpArgs(&args, flf, fws, px, py);
  bool shadow = flf->shadow_size > 0 && has_fg_pixels;
  if (shadow)
    XSetForeground(dpy, my_gc, fgsh);
  while (TlocaleGetShadowTextPosition(&xx, &yy, &args))
  {
    if (!shadow)
      continue;
    // The stipple pattern is anchored at this origin, not at the rectangle. It has to move along
    // with each copy or the text would appear shifted and wrapped.
    XSetTSOrigin(dpy, my_gc, xx, yy);
    XFillRectangle(dpy, fws->win, my_gc, xx, yy, tw, th);
  }
  if (has_fg_pixels)
    XSetForeground(dpy, my_gc, fg);
  else if (fws->gc != NULL && XGetGCValues(dpy, fws->gc, GCForeground, &v))
    XSetForeground(dpy, my_gc, v.foreground);
  XSetTSOrigin(dpy, my_gc, xx, yy);
  XFillRectangle(dpy, fws->win, my_gc, xx, yy, tw, th);
  // The GC is kept for the next call, so its fill style goes back to solid.
  XSetFillStyle(dpy, my_gc, FillSolid);
  XFreePixmap(dpy, turned);
}

} // namespace

void TlocaleDrawString(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, unsigned long flags)
{
  if (fws == NULL || fws->str == NULL || flf == NULL)
    return;
  // With TLOCALE_DRAW_LEN just the first `fws->len` bytes are drawn; otherwise the string runs to
  // its zero byte.
  int byte_len = (flags & TLOCALE_DRAW_LEN) ? fws->len : (int)strlen(fws->str);
  int len = byte_len;
  int do_free = 0;
  int n2b = 0;
  superimpose_char_t *comb_chars = NULL;
  encode_win_string(dpy, flf, fws, &do_free, &len, &comb_chars, NULL, &n2b);
  char *enc = fws->e_str;
  if (enc == NULL)
  {
    free(comb_chars);
    return;
  }

  int chars = 0;
  std::vector<int> nb_of;
  // Records the byte length of each encoded character, which the offsets below and the two-byte
  // length both depend on.
  for (int i = 0; i < len && enc[i];)
  {
    int nb = TlocaleStringNumberOfBytes(flf, enc + i);
    nb_of.push_back(nb);
    i += nb;
    chars++;
  }

  bool has_marks = comb_chars != NULL && !is_mark_end(&comb_chars[0]);
  std::vector<int> pixel_pos(chars + 1, 0);
  // Measuring character by character is costly and serves only to place marks, so it is left out
  // for text without them. Characters 10 pixels wide give offsets 0, 10, 20 and so on, the last
  // entry being the end of the text.
  if (has_marks)
  {
    int s = TlocaleShadowS(flf);
    int at = 0;
    for (int k = 0; k < chars; k++)
    {
      // TlocaleTextWidth includes the shadow's room in each result. Left in, it would add up and
      // push later marks too far right.
      int w = TlocaleTextWidth(flf, enc + at, nb_of[k]) - s * we_groups(flf);
      pixel_pos[k + 1] = pixel_pos[k] + w;
      at += nb_of[k];
    }
  }

  Pixel fg = 0, fgsh = 0;
  int has_fg_pixels = 0;
  if (fws->flags.has_colorset && fws->colorset != NULL)
  {
    fg = fws->colorset->fg;
    fgsh = fws->colorset->fgsh;
    has_fg_pixels = 1;
  }
  else if (flf->shadow_size > 0)
  {
    // A font with a shadow but no colorset takes its text colour from the GC and derives the
    // shadow colour from that. With neither, the GC is used as it stands.
    fg = gc_foreground(dpy, fws->gc);
    fgsh = GetShadow(fg);
    has_fg_pixels = 1;
  }

  // From here `len` counts characters for two-byte fonts. The smaller count keeps the draw within
  // the converted array.
  if (needs_str2b(flf))
    len = chars < n2b ? chars : n2b;

  rotation_t rot = (rotation_t)fws->flags.text_rotation;
  // Tft fonts get the rotation through `fws` and do not take the bitmap route.
  bool rotated_x = rot != ROTATION_0 && flf->tftf.tftfont == NULL;
  if (rotated_x)
  {
    rotate_draw_string(dpy, flf, fws, fg, fgsh, has_fg_pixels, len, byte_len, comb_chars, pixel_pos.data(),
                       (int)pixel_pos.size());
  }
  else if (flf->tftf.tftfont != NULL)
  {
    TftDrawString(dpy, flf, fws, fg, fgsh, has_fg_pixels, len, flags);
  }
  else if (flf->fontset != NULL)
  {
    draw_fontset_text(dpy, flf, fws, enc, len, fws->x, fws->y, fg, fgsh, has_fg_pixels);
  }
  else if (flf->font != NULL)
  {
    TlocaleFontStructDrawString(dpy, flf, fws->win, fws->gc, fws->x, fws->y, fg, fgsh, has_fg_pixels, fws, len, 0);
  }

  // Marks without a precomposed form go over their base character; rotated bitmaps already hold them.
  for (superimpose_char_t *m = comb_chars; has_marks && !rotated_x && !is_mark_end(m); m++)
  {
    int off = (m->position >= 0 && m->position <= chars) ? pixel_pos[m->position] : 0;
    char *text = mark_text(dpy, flf, m->c);
    int tl = (int)strlen(text);
    // Works on a copy, so the string, its encoded forms and its position in `fws` stay intact for
    // the cleanup.
    TlocaleWinString mark = *fws;
    mark.e_str = text;
    mark.str2b = NULL;
    if (flf->tftf.tftfont != NULL)
    {
      mark.x = fws->x + off;
      TftDrawString(dpy, flf, &mark, fg, fgsh, has_fg_pixels, tl, flags);
    }
    else if (flf->fontset != NULL)
    {
      draw_fontset_text(dpy, flf, &mark, text, tl, fws->x + off, fws->y, fg, fgsh, has_fg_pixels);
    }
    else if (flf->font != NULL)
    {
      XChar2b c2 = m->c;
      int n = tl;
      if (is_utf8_font(flf))
      {
        mark.str2b = &c2;
        n = 1;
      }
      else if (flf->flags.is_mb)
      {
        mark.str2b = TlocaleStringToString2b(dpy, flf, text, tl, &n);
      }
      TlocaleFontStructDrawString(dpy, flf, fws->win, fws->gc, fws->x + off, fws->y, fg, fgsh, has_fg_pixels, &mark,
                                  n, 0);
      // The two-byte string is either the local character, which must not be freed, or an
      // allocated or NULL one, which may be.
      if (mark.str2b != &c2)
        free(mark.str2b);
    }
    free(text);
  }

  if (do_free)
    free(fws->e_str);
  // Both pointers are cleared because `fws` belongs to the caller and would otherwise keep
  // addresses of freed memory.
  fws->e_str = NULL;
  free(fws->str2b);
  fws->str2b = NULL;
  free(comb_chars);
}

// Underlines the character at byte `offset` of the original string. Composition can merge
// characters, so the offset goes from byte to character, through the map to the character of the
// encoded text, and from there to a byte again.
void TlocaleDrawUnderline(Display *dpy, TlocaleFont *flf, TlocaleWinString *fws, int offset)
{
  if (fws == NULL || fws->str == NULL || flf == NULL)
    return;
  int do_free = 0;
  int nl = 0;
  int *l_to_v = NULL;
  int len = (int)strlen(fws->str);
  char *enc = TlocaleEncodeString(dpy, flf, fws->str, &do_free, len, &nl, NULL, NULL, &l_to_v);
  if (enc == NULL)
  {
    free(l_to_v);
    return;
  }
  int ci = TlocaleStringByteToCharOffset(flf, fws->str, offset);
  int vi = ci;
  if (l_to_v != NULL)
  {
    int n = 0;
    while (l_to_v[n] != -1)
      n++;
    // An offset beyond the text falls back to the map's last entry.
    if (n > 0)
      vi = l_to_v[ci < n ? ci : n - 1];
  }
  int b = TlocaleStringCharToByteOffset(flf, enc, vi);
  int s = TlocaleShadowS(flf);
  int x1;
  // The measured width has shadow room on both sides, but only the western part shifts the text.
  // With an extent of 1 on both sides and 20 pixels of text before, 22 - 1 gives 21.
  if (b > 0)
    x1 = TlocaleTextWidth(flf, enc, b) - (TlocaleShadowReachesEast(flf) ? s : 0);
  else
    x1 = TlocaleShadowReachesWest(flf) ? s : 0;
  int cw = enc[b] ? TlocaleTextWidth(flf, enc + b, TlocaleStringNumberOfBytes(flf, enc + b)) : 0;
  // Takes the shadow's room off again and makes the end inclusive. An 8 pixel character at 21
  // measures 10, so the line runs to 21 + 10 - 2 - 1 = 28.
  int x2 = x1 + cw - s * we_groups(flf) - 1;
  XDrawLine(dpy, fws->win, fws->gc, fws->x + x1, fws->y + 2, fws->x + x2, fws->y + 2);
  if (do_free)
    free(enc);
  free(l_to_v);
}

// Measures the first `sl` bytes as they would be drawn, composition included; a negative length
// counts by its size. Shadow room is part of the result, so widths of pieces cannot simply be
// added up.
int TlocaleTextWidth(TlocaleFont *flf, char *str, int sl)
{
  if (flf == NULL || str == NULL || sl == 0)
    return 0;
  if (sl < 0)
    sl = -sl;
  char *text = str;
  int n = sl;
  int do_free = 0;
  // A single byte has nothing to combine with, so the conversion is skipped.
  if (sl > 1)
  {
    superimpose_char_t *marks = NULL;
    text = TlocaleEncodeString(Pdpy, flf, str, &do_free, sl, &n, NULL, &marks, NULL);
    bool has_marks = marks != NULL && !is_mark_end(&marks[0]);
    free(marks);
    // Text made only of marks encodes to nothing. It is measured as one space so that it still
    // takes up room; `do_free` is cleared because the space is a literal.
    if (text != NULL && n == 0 && has_marks)
    {
      if (do_free)
        free(text);
      do_free = 0;
      text = const_cast<char *>(" ");
      n = 1;
    }
  }
  if (text == NULL)
    return 0;

  int w = 0;
  if (flf->tftf.tftfont != NULL)
  {
    w = TftTextWidth(flf, text, n);
  }
  else if (flf->fontset != NULL)
  {
    w = XmbTextEscapement(flf->fontset, text, n);
  }
  else if (flf->font != NULL)
  {
    if (is_utf8_font(flf) || flf->flags.is_mb)
    {
      int n2 = 0;
      XChar2b *s2 = is_utf8_font(flf) ? TlocaleUtf8ToUnicodeStr2b(text, n, &n2)
                                      : TlocaleStringToString2b(Pdpy, flf, text, n, &n2);
      w = XTextWidth16(flf->font, s2, n2);
      free(s2);
    }
    else
    {
      w = XTextWidth(flf->font, text, n);
    }
  }
  if (do_free)
    free(text);
  // Text without width gets no room for a shadow either.
  if (w != 0)
    w += TlocaleShadowS(flf) * we_groups(flf);
  return w;
}

// With ascent 12, descent 4 and height 16 the result is 12, the ascent, when upright, and (16 + 4
// - 12) / 2 = 4, the descent, for 90 and 180 degrees, where the two change roles.
int TlocaleGetMinOffset(TlocaleFont *flf, rotation_t rotation)
{
  int a = flf->ascent;
  int d = flf->descent;
  if (rotation == ROTATION_90 || rotation == ROTATION_180)
  {
    a = flf->descent;
    d = flf->ascent;
  }
  return (flf->height + a - d) / 2;
}

void TlocaleAllocateWinString(TlocaleWinString **pfws)
{
  *pfws = (TlocaleWinString *)safecalloc(1, (int)sizeof(TlocaleWinString));
}

namespace {

// The name a text property gives, as TlocaleGetNameProperty gives it; takes the property's value. False when
// that is the value itself, unconverted.
bool name_of_text(Display *dpy, XTextProperty *tp, TlocaleNameString *ret_name)
{
  // Every encoding is converted, STRING too: its bytes are ISO 8859-1, which is not the text of a UTF-8 locale.
  char **list = NULL;
  int num = 0;
  // Negative results are errors. A positive one counts characters that could not be converted, and
  // the text is still usable then, so it is accepted.
  int rc = XmbTextPropertyToTextList(dpy, tp, &list, &num);
  if (rc >= Success && list != NULL && num > 0 && list[0] != NULL && *list[0] != 0)
  {
    // The list holds its own copy of the text, so the raw value can go.
    XFree(tp->value);
    ret_name->name = list[0];
    ret_name->name_list = list;
    return true;
  }
  if (list != NULL)
    XFreeStringList(list);
  // The raw value becomes the name, and with it passes the duty to free it; the NULL list tells
  // TlocaleFreeNameProperty which kind it has.
  ret_name->name = (char *)tp->value;
  ret_name->name_list = NULL;
  return false;
}

// Whether text holds at least n characters of the locale's encoding, a byte that starts none counting as one.
bool has_chars(const char *text, int n)
{
  size_t len = strlen(text);
  size_t pos = 0;
  // Puts mblen back into its initial shift state, which matters for encodings that have one.
  mblen(NULL, 0);
  for (int count = 0; count < n; count++)
  {
    if (pos >= len)
      return false;
    int step = mblen(text + pos, len - pos);
    // An invalid or incomplete sequence moves on by one byte, so the loop gets ahead on bad input
    // too.
    pos += step > 0 ? (size_t)step : 1;
  }
  return true;
}

} // namespace

void TlocaleGetNameProperty(Status (*func)(Display *, Window, XTextProperty *), Display *dpy, Window w,
                            TlocaleNameString *ret_name)
{
  XTextProperty tp;
  // On failure `ret_name` is left as it was, so callers have to set it beforehand.
  if (!func(dpy, w, &tp))
    return;
  name_of_text(dpy, &tp, ret_name);
}

void TlocaleGetNamePropertyStart(Display *dpy, Window w, Atom property, int chars, TlocaleNameString *ret_name)
{
  // A name is converted from its start on, one character after the other, and its first part ends at a zero
  // byte: once the text from the first part of the value holds the characters asked for and a few more (the
  // last ones can come from a character that the read cut through), or that part ended within the value read,
  // the rest of the value changes none of them. Names of every size are read in one request; a longer one that
  // converts to few characters is read again, longer, up to the length Xlib's own reader asks for.
  const int margin = 16;
  const long whole = 1000000;
  // Property lengths count units of four bytes, so the first request covers 2048 bytes. The
  // following ones ask for 4096, 32768, 262144 and at last 1000000 units, where `ended` is true
  // and the loop must stop.
  for (long length = 512;; length = length * 8 < whole ? length * 8 : whole)
  {
    Atom type = None;
    int format = 0;
    unsigned long nitems = 0, after = 0;
    unsigned char *value = NULL;
    if (TGetWindowProperty(dpy, w, property, 0, length, False, AnyPropertyType, &type, &format, &nitems, &after,
                           &value) != Success ||
        type == None)
    {
      if (value != NULL)
        XFree(value);
      return;
    }
    XTextProperty tp = {value, type, format, nitems};
    // Xlib delivers items of format 32 as longs, which take eight bytes each on common 64-bit
    // systems.
    size_t bytes = nitems * (format == 32 ? sizeof(long) : (size_t)format / 8);
    bool ended = after == 0 || length == whole || memchr(value, 0, bytes) != NULL;
    TlocaleNameString got = {NULL, NULL};
    bool converted = name_of_text(dpy, &tp, &got);
    // Xlib converts only 8-bit values: another value is taken as it is, the whole one too. An 8-bit value whose
    // first part converts to nothing is taken as it is, but the rest of it could convert to something.
    bool same_way = converted || format != 8;
    if (ended || (same_way && has_chars(got.name, chars + margin)))
    {
      *ret_name = got;
      return;
    }
    // The part read so far is released before the longer read replaces it.
    TlocaleFreeNameProperty(&got);
  }
}

// Handles both forms name_of_text produces: a name inside a string list, freed with the list, and
// a raw property value, freed alone. A name set apart from its list is freed separately. Clearing
// both pointers makes a second call harmless.
void TlocaleFreeNameProperty(TlocaleNameString *ptext)
{
  if (ptext->name_list != NULL)
  {
    if (ptext->name != NULL && ptext->name != ptext->name_list[0])
      XFree(ptext->name);
    XFreeStringList(ptext->name_list);
  }
  else if (ptext->name != NULL)
  {
    XFree(ptext->name);
  }
  ptext->name = NULL;
  ptext->name_list = NULL;
}

int TlocaleTextListToTextProperty(Display *dpy, char **list, int count, XICCEncodingStyle style,
                                  XTextProperty *text_prop_return)
{
  if (Tlocale != NULL)
  {
    int rc = XmbTextListToTextProperty(dpy, list, count, style, text_prop_return);
    // A positive result counts characters that were replaced in the conversion; the property is
    // filled in all the same.
    if (rc >= 0)
      return 1;
  }
  // Without a locale, or when the conversion failed, the strings are stored byte for byte as a
  // STRING property. The result is 1 for success and 0 for failure, unlike the Xmb call's codes.
  return XStringListToTextProperty(list, count, text_prop_return) ? 1 : 0;
}
