// Charset conversion through iconv: chooses iconv's name of each charset once and converts via UTF-8.
#include "TlocaleIconv.h"

#include "Strings.h"
#include "safemalloc.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// These file-level variables are the state shared by all conversions. There is no locking here, so
// calls from several threads would need to be serialised by the caller.
bool TiconvInitialized = false;
TlocaleCharset *TLCIconvUtf8Charset = NULL;
TlocaleCharset *TLCIconvDefaultCharset = NULL;
bool do_transliterate_utf8 = false;
int error_count = 0;

const iconv_t no_cd = (iconv_t)-1;

// Returns 1 only if iconv can open the pair in both directions. The trial descriptors are closed
// again, since real conversions open their own.
int is_iconv_supported(char *c1, char *c2)
{
  if (c1 == NULL || c2 == NULL)
    return 0;
  iconv_t cd1 = iconv_open(c1, c2);
  if (cd1 == no_cd)
    return 0;
  iconv_t cd2 = iconv_open(c2, c1);
  iconv_close(cd1);
  if (cd2 == no_cd)
    return 0;
  iconv_close(cd2);
  return 1;
}

char *translit_csname(char *cs)
{
  return CatString3(cs, "//TRANSLIT", NULL);
}

// Like is_iconv_supported, but adds the suffix to the target name only, because iconv_open takes
// the target first and the source second.
int is_translit_supported(char *c1, char *c2)
{
  if (c1 == NULL || c2 == NULL)
    return 0;
  char *t1 = safestrdup(translit_csname(c1));
  char *t2 = safestrdup(translit_csname(c2));
  int ok = 0;
  iconv_t cd1 = iconv_open(t1, c2);
  if (cd1 != no_cd)
  {
    iconv_t cd2 = iconv_open(t2, c1);
    if (cd2 != no_cd)
    {
      ok = 1;
      iconv_close(cd2);
    }
    iconv_close(cd1);
  }
  free(t1);
  free(t2);
  return ok;
}

// Needs fc->iconv_index to be a valid index already. Afterwards translit_csname is either a heap
// copy or the TLC_TRANSLIT_NONE marker, which must be compared against before the field is used as
// a name.
void set_translit(TlocaleCharset *fc, char *utf8_name)
{
  char *name = fc->locale[fc->iconv_index];
  if (is_translit_supported(name, utf8_name))
    fc->translit_csname = safestrdup(translit_csname(name));
  else
    fc->translit_csname = TLC_TRANSLIT_NONE;
}

// Tries each UTF-8 spelling against each name of fc and keeps the first pair that works both ways.
// This fixes the UTF-8 name that later charsets are matched against. A null charset returns 0
// before any index is touched.
int set_default_iconv_charsets(TlocaleCharset *fc)
{
  if (fc == NULL || TLCIconvUtf8Charset == NULL)
    return 0;
  for (int i = 0; TLCIconvUtf8Charset->locale[i] != NULL; i++)
  {
    for (int j = 0; fc->locale[j] != NULL; j++)
    {
      if (is_iconv_supported(TLCIconvUtf8Charset->locale[i], fc->locale[j]))
      {
        TLCIconvUtf8Charset->iconv_index = i;
        fc->iconv_index = j;
        set_translit(fc, TLCIconvUtf8Charset->locale[i]);
        return 1;
      }
    }
  }
  TLCIconvUtf8Charset->iconv_index = -1;
  fc->iconv_index = -1;
  return 0;
}

// Requires the UTF-8 index to be 0 or more. TiconvSetupConversion ensures this by returning early
// when TLCIconvUtf8Charset is null.
void set_iconv_charset_index(TlocaleCharset *fc)
{
  char *utf8_name = TLCIconvUtf8Charset->locale[TLCIconvUtf8Charset->iconv_index];
  for (int i = 0; fc->locale[i] != NULL; i++)
  {
    if (is_iconv_supported(fc->locale[i], utf8_name))
    {
      fc->iconv_index = i;
      set_translit(fc, utf8_name);
      return;
    }
  }
  fc->iconv_index = -1;
}

void warn_head(void)
{
  fprintf(stderr, "[tarq][convert_charsets]: WARNING -\n\t");
}

// Returns a new null-terminated string that the caller frees, or NULL for null input, an
// unavailable pair or a failed conversion. Empty input gives an empty string, as the loop is never
// entered.
char *convert_charsets(const char *in_charset, const char *out_charset, const char *in, unsigned in_size)
{
  if (in == NULL)
    return NULL;
  iconv_t cd = iconv_open(out_charset, in_charset);
  if (cd == no_cd)
  {
    // The count is tested before it is raised, so the first eleven failures are reported and later
    // ones are silent.
    if (error_count <= 10)
    {
      warn_head();
      if (errno == EINVAL)
        fprintf(stderr, "conversion from `%s' to `%s' not available\n", in_charset, out_charset);
      else
        fprintf(stderr, "conversion from `%s' to `%s' fail (init)\n", in_charset, out_charset);
    }
    error_count++;
    return NULL;
  }

  size_t cap = (size_t)in_size + 1;
  char *out = (char *)safemalloc((int)cap);
  char *inp = const_cast<char *>(in);
  size_t in_left = in_size;
  char *outp = out;
  // One byte of the capacity is held back throughout for the terminator written after the loop.
  size_t out_left = cap - 1;
  bool failed = false;
  while (in_left > 0)
  {
    if (iconv(cd, &inp, &in_left, &outp, &out_left) != (size_t)-1)
      break;
    // The output is full, but iconv has already advanced inp and in_left past what it converted,
    // so the loop resumes there. The block may move, so outp is rebuilt from its offset. With
    // in_size 3, cap goes from 4 to 8; if 3 bytes are used, out_left becomes 8 - 1 - 3 = 4.
    if (errno == E2BIG)
    {
      size_t used = (size_t)(outp - out);
      cap *= 2;
      out = (char *)saferealloc(out, (int)cap);
      outp = out + used;
      out_left = cap - 1 - used;
      continue;
    }
    if (errno == EINVAL)
      break; // an incomplete character at the end: keep what was converted
    if (error_count <= 10)
    {
      warn_head();
      if (errno == EILSEQ)
        fprintf(stderr, "Invalid byte sequence during conversion from %s to %s\n", in_charset, out_charset);
      else
        fprintf(stderr, "Error during conversion from %s to %s\n", in_charset, out_charset);
    }
    failed = true;
    break;
  }
  *outp = 0;
  if (iconv_close(cd) != 0)
    fprintf(stderr, "[tarq][convert_charsets]: WARNING - iconv_close fail\n");
  if (failed)
  {
    error_count++;
    free(out);
    return NULL;
  }
  return out;
}

char *iconv_name(TlocaleCharset *fc)
{
  return fc->locale[fc->iconv_index];
}

// A copy of at most `in_size` bytes of UTF-8, cut back to the last complete character so that a
// name cut to a byte length never ends in a partial character.
char *copy_utf8(const char *in, unsigned in_size)
{
  if (in == NULL)
    return NULL;
  size_t n = strnlen(in, in_size);
  const unsigned char *s = (const unsigned char *)in;
  if (n > 0)
  {
    size_t j = n - 1;
    // Steps back over continuation bytes to the lead byte of the last character, looking at no
    // more than four bytes because UTF-8 characters are no longer than that.
    while (j > 0 && (s[j] & 0xc0) == 0x80 && n - j < 4)
      j--;
    unsigned char lead = s[j];
    size_t need = 1;
    if (lead >= 0xf0)
      need = 4;
    else if (lead >= 0xe0)
      need = 3;
    else if (lead >= 0xc0)
      need = 2;
    // The lead byte promises more bytes than remain, so the whole character is dropped. For 61 E2
    // 82, j stops at 1, need is 3 and only 2 bytes are left, so n becomes 1 and just 61 is copied.
    if (need > n - j)
      n = j;
  }
  char *out = (char *)safemalloc((int)n + 1);
  memcpy(out, in, n);
  out[n] = 0;
  return out;
}

} // namespace

void TiconvInit(Display *dpy, const char *module)
{
  if (TiconvInitialized)
    return;
  // Set before the outcome is known, so a failed setup is not tried again and later conversions
  // return NULL.
  TiconvInitialized = true;
  TlocaleCharsetInit(dpy, module);
  TLCIconvUtf8Charset = TlocaleCharsetGetUtf8Charset();
  TLCIconvDefaultCharset = TlocaleCharsetGetTLCXOMCharset();
  // The XOM charset is preferred; the locale charset is the fallback.
  if (set_default_iconv_charsets(TLCIconvDefaultCharset))
    return;
  TLCIconvDefaultCharset = TlocaleCharsetGetLocaleCharset();
  if (set_default_iconv_charsets(TLCIconvDefaultCharset))
    return;
  TlocaleCharset *xom = TlocaleCharsetGetTLCXOMCharset();
  TlocaleCharset *loc = TlocaleCharsetGetLocaleCharset();
  fprintf(stderr, "[%s][TiconvInit]: WARN -- Cannot get default iconv charset for default charsets '%s' and '%s'\n",
          module ? module : "", xom ? xom->x : "None", loc ? loc->x : "None");
  // Clearing the pointer is what tells TiconvSetupConversion that no conversion is possible.
  TLCIconvUtf8Charset = NULL;
  TLCIconvDefaultCharset = NULL;
}

// Every public conversion passes through here first. It initialises on demand, replaces a null
// charset with the default and returns NULL unless the result has a usable iconv name.
TlocaleCharset *TiconvSetupConversion(Display *dpy, TlocaleCharset *fc)
{
  if (!TiconvInitialized)
    TiconvInit(dpy, "tarq");
  if (TLCIconvUtf8Charset == NULL)
    return NULL;
  if (fc == NULL)
  {
    fc = TLCIconvDefaultCharset;
    if (fc == NULL)
      return NULL;
  }
  // An index of -2 means the names have not been tried yet, and -1 that none worked. The search
  // replaces -2 with one or the other, so it runs, and warns, once per charset.
  if (fc->iconv_index == -2)
  {
    set_iconv_charset_index(fc);
    if (fc->iconv_index < 0)
    {
      fprintf(stderr, "[tarqlibs] cannot get iconv converter for charset %s\n", fc->x ? fc->x : "None");
      return NULL;
    }
  }
  if (fc->iconv_index < 0)
    return NULL;
  return fc;
}

char *TiconvUtf8ToCharset(Display *dpy, TlocaleCharset *fc, const char *in, unsigned in_size)
{
  fc = TiconvSetupConversion(dpy, fc);
  if (fc == NULL)
    return NULL;
  // No iconv call is needed here. The bytes are copied without validation; only an incomplete last
  // character is removed.
  if (fc->encoding_type == TLC_ENCODING_TYPE_UTF_8)
    return copy_utf8(in, in_size);
  char *to = iconv_name(fc);
  if (do_transliterate_utf8 && fc->translit_csname != NULL && fc->translit_csname != TLC_TRANSLIT_NONE)
    to = fc->translit_csname;
  return convert_charsets(iconv_name(TLCIconvUtf8Charset), to, in, in_size);
}

char *TiconvCharsetToUtf8(Display *dpy, TlocaleCharset *fc, const char *in, unsigned in_size)
{
  fc = TiconvSetupConversion(dpy, fc);
  if (fc == NULL)
    return NULL;
  if (fc->encoding_type == TLC_ENCODING_TYPE_UTF_8)
    return copy_utf8(in, in_size);
  return convert_charsets(iconv_name(fc), iconv_name(TLCIconvUtf8Charset), in, in_size);
}

char *TiconvCharsetToCharset(Display *dpy, TlocaleCharset *in_fc, TlocaleCharset *out_fc, const char *in,
                             unsigned in_size)
{
  in_fc = TiconvSetupConversion(dpy, in_fc);
  out_fc = TiconvSetupConversion(dpy, out_fc);
  if (in_fc == NULL || out_fc == NULL)
    return NULL;
  char *utf8 = const_cast<char *>(in);
  if (in_fc->encoding_type != TLC_ENCODING_TYPE_UTF_8)
  {
    utf8 = TiconvCharsetToUtf8(dpy, in_fc, in, in_size);
    if (utf8 == NULL)
      return NULL;
    // The intermediate text has its own length, so the caller's size no longer applies.
    in_size = (unsigned)strlen(utf8);
  }
  if (out_fc->encoding_type == TLC_ENCODING_TYPE_UTF_8)
    return utf8;
  char *out = TiconvUtf8ToCharset(dpy, out_fc, utf8, in_size);
  // Only an intermediate string made here is freed; when the source was already UTF-8, utf8 is
  // still the caller's buffer.
  if (utf8 != in)
    free(utf8);
  return out;
}

// Copies well-formed characters and puts U+FFFD in place of each malformed sequence. The caller
// frees the result, which is an empty string rather than NULL for null input.
char *TiconvRepairUtf8(const char *in, unsigned in_size)
{
  const unsigned char *s = (const unsigned char *)in;
  size_t n = in == NULL ? 0 : strnlen(in, in_size);
  // at most three bytes of U+FFFD for each byte of input
  char *out = (char *)safemalloc((int)(3 * n + 1));
  size_t o = 0;
  size_t i = 0;
  while (i < n)
  {
    unsigned char c = s[i];
    // Stays 0 for bytes that cannot start a character, such as a stray continuation byte, C0, C1
    // or F5 and above; each of these is replaced singly.
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xbf; // the range of the second byte
    if (c < 0x80)
    {
      out[o++] = (char)c;
      i++;
      continue;
    }
    if (c >= 0xc2 && c <= 0xdf)
      need = 1;
    else if (c >= 0xe0 && c <= 0xef)
    {
      need = 2;
      if (c == 0xe0)
        lo = 0xa0; // no overlong forms
      else if (c == 0xed)
        hi = 0x9f; // no surrogates
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
      need = 3;
      if (c == 0xf0)
        lo = 0x90;
      else if (c == 0xf4)
        hi = 0x8f; // nothing above U+10FFFF
    }
    size_t k = 1;
    if (need > 0)
    {
      // Counts the bytes that fit the sequence, the lead included, and stops at the first bad one
      // or at the end of input. Only the second byte has the narrowed range.
      for (; k <= need && i + k < n; k++)
      {
        unsigned char b = s[i + k];
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xbf))
          break;
      }
    }
    if (need > 0 && k == need + 1)
    {
      memcpy(out + o, s + i, k);
      o += k;
    }
    else
    {
      memcpy(out + o, "\xef\xbf\xbd", 3);
      o += 3;
    }
    // Skips just the bytes that were accepted, so the one that broke the sequence is examined
    // afresh. E2 82 41 stops with k at 2, gives one U+FFFD, and 41 is then copied as an ordinary
    // letter.
    i += k;
  }
  out[o] = 0;
  return out;
}

// 1 turns transliteration on, -1 flips it and any other value turns it off. It takes effect from
// the next TiconvUtf8ToCharset call, since each conversion opens its own descriptor.
void TiconvSetTransliterateUtf8(int toggle)
{
  switch (toggle)
  {
  case 1:
    do_transliterate_utf8 = true;
    break;
  case -1:
    do_transliterate_utf8 = !do_transliterate_utf8;
    break;
  default:
    do_transliterate_utf8 = false;
    break;
  }
}
