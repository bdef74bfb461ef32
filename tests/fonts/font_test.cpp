// Tests of font loading and the font cache: core fonts, font sets and Xft fonts, shadows, charsets and fallbacks.
#include <gtest/gtest.h>

#include "../charsets/text_test_util.h"
#include "in_child.h"
#include "xserver.h"

#include "PictureBase.h"
#include "TRender.h"
#include "Tlocale.h"

#include <fontconfig/fontconfig.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <string>

using tarq_test::in_child;
using text_test::capture_stderr;
using text_test::capture_stdout;

namespace {

// Adjacent literals join into one comma-separated list with no spaces. Tests compare it character
// by character with the name of a font loaded by default and with the text of the fallback
// warning, so any change here must match the library's own default list exactly.
const char *mb_fallback = "-*-fixed-medium-r-semicondensed-*-13-*-*-*-*-*-*-*,"
                          "-*-fixed-medium-r-normal-*-14-*-*-*-*-*-*-*,"
                          "-*-*-medium-r-normal-*-16-*-*-*-*-*-*-*";

// A server without the Render extension, for the cases where anti-aliased fonts cannot open.
tarq_test::XServer &no_render_server()
{
  // Built on the first call and never deleted, so its destructor does not run when the process
  // ends. Later calls return the same server.
  static tarq_test::XServer *srv = new tarq_test::XServer({"-screen", "0", "640x480x24", "-extension", "RENDER"});
  return *srv;
}

// Each case runs in a child of its own: the font cache, the locale and the charsets are per process.
class Fonts : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Runs before the test body, and so before any child opens a display through
    // XOpenDisplay(NULL), which takes the name from DISPLAY.
    tarq_test::default_display();
  }
  // The helpers are static so that the capture-free lambdas passed to in_child can call them
  // without a fixture pointer.
  static Display *open_display()
  {
    Display *dpy = XOpenDisplay(NULL);
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which does not
    // compile in a function returning Display *.
    EXPECT_NE(dpy, nullptr);
    // Both initialisers run before any font is loaded. The test without Render reads
    // TRenderGetExtensionSupported() straight after this helper, so the extension query has to be
    // finished here.
    PictureInitCMap(dpy);
    TRenderInit(dpy);
    return dpy;
  }
  static TlocaleFont *load(Display *dpy, const char *name)
  {
    // The casts only satisfy the char * parameters. "test" is the module name and comes back as
    // the "[test]" prefix of each warning the tests compare.
    return TlocaleLoadFont(dpy, const_cast<char *>(name), const_cast<char *>("test"));
  }
  static int cache_size()
  {
    // Counts cache entries, not references: a font loaded three times under one name still adds 1.
    int n = 0;
    for (TlocaleFont *f = TlocaleGetFontList(); f; f = f->next)
      n++;
    return n;
  }
};

} // namespace

// Follows the reference count through loads and unloads. Three loads of "fixed" bring it to 3, so
// the first two unloads leave the entry in the list and the third removes it.
TEST_F(Fonts, SameNameSharesOneCacheEntry)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *a = load(dpy, "fixed");
    ASSERT_NE(a, nullptr);
    // With no locale set, the name opens as a core font. The other two handles, fontset and
    // tftf.tftfont, stay null, which is how the tests tell the kinds of font apart.
    EXPECT_NE(a->font, nullptr);
    EXPECT_EQ(a->fontset, nullptr);
    EXPECT_EQ(a->tftf.tftfont, nullptr);
    EXPECT_STREQ(a->name, "fixed");
    TlocaleFont *b = load(dpy, "fixed");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->count, 2);
    // Quotes are removed before the lookup; case counts.
    EXPECT_EQ(load(dpy, "'fixed'"), a);
    EXPECT_EQ(a->count, 3);
    TlocaleFont *c = load(dpy, "Fixed");
    EXPECT_NE(c, a);
    EXPECT_EQ(cache_size(), 2);
    // New entries go to the head of the list, so the font loaded last is the one returned.
    EXPECT_EQ(TlocaleGetFontList(), c);

    TlocaleUnloadFont(dpy, a);
    TlocaleUnloadFont(dpy, a);
    EXPECT_EQ(cache_size(), 2);
    // The count drops from 1 to 0 here and the entry leaves the cache; a, which is also b, must
    // not be dereferenced afterwards.
    TlocaleUnloadFont(dpy, a);
    EXPECT_EQ(cache_size(), 1);
    TlocaleUnloadFont(dpy, c);
    EXPECT_EQ(cache_size(), 0);
    // Unloading a null font is accepted and does nothing that would end the child.
    TlocaleUnloadFont(dpy, NULL);
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, CoreFontMetricsAndCharset)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1");
    ASSERT_NE(f, nullptr);
    // Ascent and descent come from max_bounds, the extremes over all characters of the font, and
    // the line height is their sum.
    EXPECT_EQ(f->ascent, f->font->max_bounds.ascent);
    EXPECT_EQ(f->descent, f->font->max_bounds.descent);
    EXPECT_EQ(f->height, f->ascent + f->descent);
    // The name asks for a cell font with an average width of 70. XLFD gives that field in tenths
    // of a pixel, hence 7 pixels.
    EXPECT_EQ(f->max_char_width, 7);
    EXPECT_STREQ(f->fc->x, "ISO8859-1");
    EXPECT_EQ(f->str_fc, f->fc);
    EXPECT_EQ(f->flags.is_mb, 0u);

    // A font of two-byte characters.
    TlocaleFont *u = load(dpy, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1");
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->fc->x, "ISO10646-1");
    EXPECT_EQ(u->flags.is_mb, 1u);

    // The first name of a list that loads; an empty name stands for "fixed".
    TlocaleFont *l = load(dpy, "nosuchfont-1,,nosuchfont-2");
    ASSERT_NE(l, nullptr);
    // The returned string belongs to the caller and is released with XFree. Its width field of 60
    // tells this font from the 70 wide ones loaded above, which shows that the empty list item
    // really opened "fixed".
    char *full = TlocaleGetFullNameOfFontStruct(dpy, l->font);
    EXPECT_STREQ(full, "-Misc-Fixed-Medium-R-SemiCondensed--13-120-75-75-C-60-ISO8859-1");
    XFree(full);
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, ShadowPrefixGrowsTheMetrics)
{
  // One row per font name: size, offset and dir are the parsed values, the d_ fields are the
  // growth compared with plain "fixed", and err is the complete stderr output, empty when no
  // warning is due.
  struct Case
  {
    const char *name;
    int size, offset, dir;
    int d_ascent, d_descent, d_height, d_width;
    const char *err;
  };
  // Direction bits seen here are N 1, E 2, S 4, W 8; 32 is the default, 255 is "all" and 256 is C.
  // A side grows by size plus offset: "1 1 N W" adds 1+1=2 to ascent, height and width, while
  // "all" with size 1 adds 1 on each side, so height and width grow by 2. C adds nothing. A bad
  // size drops the whole shadow, a bad offset becomes 0 with the rest kept, and a bad direction
  // falls back to 32.
  const Case cases[] = {
    {"Shadow=2:fixed", 2, 0, 32, 0, 2, 2, 2, ""},
    {"Shadow=1 1 N W:fixed", 1, 1, 1 | 8, 2, 0, 2, 2, ""},
    {"Shadow=1 all:fixed", 1, 0, 255, 1, 1, 2, 2, ""},
    {"Shadow=3 C:fixed", 3, 0, 256, 0, 0, 0, 0, ""},
    {"Shadow=0:fixed", 0, 0, 0, 0, 0, 0, 0, ""},
    {"Shadow=-1:fixed", 0, 0, 0, 0, 0, 0, 0,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'Shadow=-1:fixed'\n"},
    {"Shadow=x:fixed", 0, 0, 0, 0, 0, 0, 0,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'Shadow=x:fixed'\n"},
    {"Shadow=2 foo:fixed", 2, 0, 32, 0, 2, 2, 2,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow direction in font description:\n\tShadow=2 foo:fixed\n"},
    {"Shadow=1 -3 E:fixed", 1, 0, 2, 0, 0, 0, 1,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow offset in font name:\n\t'Shadow=1 -3 E:fixed'\n"},
    // A shadow grows every line of text by its size and offset and is drawn once per pixel of it: sizes and
    // offsets past the largest are refused like negative ones.
    {"Shadow=32 32 C:fixed", 32, 32, 256, 0, 0, 0, 0, ""},
    {"Shadow=32 32 N:fixed", 32, 32, 1, 64, 0, 64, 0, ""},
    {"Shadow=33:fixed", 0, 0, 0, 0, 0, 0, 0,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'Shadow=33:fixed'\n"},
    {"Shadow=2000000000:fixed", 0, 0, 0, 0, 0, 0, 0,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'Shadow=2000000000:fixed'\n"},
    {"Shadow=99999999999 C:fixed", 0, 0, 0, 0, 0, 0, 0,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'Shadow=99999999999 C:fixed'\n"},
    {"Shadow=1 2000000000 S:fixed", 1, 0, 4, 0, 1, 1, 0,
     "[test][TlocaleParseShadow]: WARNING -- bad shadow offset in font name:\n\t'Shadow=1 2000000000 S:fixed'\n"},
  };
  in_child([&] {
    Display *dpy = open_display();
    // Baseline for the differences below. It stays loaded for the whole loop.
    TlocaleFont *plain = load(dpy, "fixed");
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      TlocaleFont *f = NULL;
      std::string err = capture_stderr([&] { f = load(dpy, c.name); });
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(err, c.err);
      // The stored name keeps the prefix, so each shadow variant is a cache entry of its own,
      // apart from "fixed".
      EXPECT_STREQ(f->name, c.name);
      EXPECT_EQ(f->shadow_size, c.size);
      EXPECT_EQ(f->shadow_offset, c.offset);
      EXPECT_EQ((int)f->flags.shadow_dir, c.dir);
      EXPECT_EQ(f->ascent - plain->ascent, c.d_ascent);
      EXPECT_EQ(f->descent - plain->descent, c.d_descent);
      EXPECT_EQ(f->height - plain->height, c.d_height);
      EXPECT_EQ(f->max_char_width - plain->max_char_width, c.d_width);
    }
    // Loaded twice: one cache entry with count 2.
    int before = cache_size();
    // The loop unloads nothing, so the first row's reference is still held; this load raises the
    // count from 1 to 2 without adding an entry.
    TlocaleFont *again = load(dpy, "Shadow=2:fixed");
    EXPECT_EQ(again->count, 2);
    EXPECT_EQ(cache_size(), before);
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, AlternativesAndFallbackWithoutLocale)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = NULL;
    // A semicolon separates alternatives that are tried in turn, and moving on to the next one is
    // silent. The entry is still named after the full string, not after the alternative that
    // opened.
    std::string err = capture_stderr([&] { f = load(dpy, "nosuchfont-1;fixed"); });
    EXPECT_EQ(err, "");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "nosuchfont-1;fixed");

    err = capture_stderr([&] { f = load(dpy, "nosuchfont-2"); });
    EXPECT_EQ(err, "[test][TlocaleLoadFont]: WARNING -- can't load font 'nosuchfont-2', trying default:\n\tfixed\n");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->font, nullptr);
    // Unlike a matched alternative, a default font is stored under the default's own name, so the
    // requested name is lost.
    EXPECT_STREQ(f->name, "fixed");

    // The shadow still applies to the fallback.
    err = capture_stderr([&] { f = load(dpy, "Shadow=1:nosuchfont-3"); });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->shadow_size, 1);
    EXPECT_STREQ(f->name, "fixed");

    // The default font: the fallback list as core fonts, without a message.
    for (const char *name : {(const char *)NULL, ""})
    {
      err = capture_stderr([&] { f = load(dpy, name); });
      EXPECT_EQ(err, "");
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->name, mb_fallback);
      EXPECT_NE(f->font, nullptr);
    }
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, FontSetsWithALocale)
{
  in_child([] {
    // Cleared before TlocaleInit so that a value inherited from the environment cannot influence
    // the charset chosen for the locale.
    unsetenv("CHARSET");
    // Comes before the first load: once a locale is set, names open as font sets instead of core
    // fonts. The change is per process, hence the child.
    std::string err = capture_stderr([] { TlocaleInit(LC_CTYPE, "C.UTF-8", "", "test"); });
    EXPECT_EQ(err, "");
    ASSERT_NE(Tlocale, nullptr);
    EXPECT_STREQ(Tlocale, "C.UTF-8");
    Display *dpy = open_display();

    TlocaleFont *f = load(dpy, NULL);
    ASSERT_NE(f, nullptr);
    // The same default request gives a core font when no locale is set; here the result is a font
    // set under the same name.
    EXPECT_NE(f->fontset, nullptr);
    EXPECT_EQ(f->font, nullptr);
    EXPECT_STREQ(f->name, mb_fallback);
    EXPECT_STREQ(f->fc->x, "ISO10646-1");
    // The structure belongs to the font set and must not be freed. Its y is measured downwards
    // from the baseline, so the top of the ink is negative: a y of -11 would mean an ascent of 11.
    XFontSetExtents *ext = XExtentsOfFontSet(f->fontset);
    EXPECT_EQ(f->height, ext->max_ink_extent.height);
    EXPECT_EQ(f->ascent, -ext->max_ink_extent.y);

    // With a locale the font-set fallback comes before "fixed".
    err = capture_stderr([&] { f = load(dpy, "nosuchfont"); });
    EXPECT_EQ(err, std::string("[test][TlocaleLoadFont]: WARNING -- can't load font 'nosuchfont', trying default:\n\t") +
                     mb_fallback + "\n");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->fontset, nullptr);
    EXPECT_STREQ(f->name, mb_fallback);

    // A charset the output method does not use refuses the font set; the core font stands in.
    f = load(dpy, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-16");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fontset, nullptr);
    EXPECT_NE(f->font, nullptr);
    EXPECT_STREQ(f->fc->x, "ISO8859-16");
    // Comparing with a std::string compares the characters, not the pointers. A name without a
    // refused charset passes unchanged, one naming iso8859-16 gives null, and a wildcard in the
    // charset is not refused.
    EXPECT_EQ(TlocaleFixNameForFontSet(dpy, const_cast<char *>("a-b,c"), NULL), std::string("a-b,c"));
    EXPECT_EQ(TlocaleFixNameForFontSet(dpy, const_cast<char *>("-x-y-iso8859-16"), NULL), nullptr);
    EXPECT_NE(TlocaleFixNameForFontSet(dpy, const_cast<char *>("-x-y-iso8859-*"), NULL), nullptr);
    XCloseDisplay(dpy);
  });
}

// Loads seven distinct names so that the limit of five reports is passed with two loads to spare.
// All seven still have to give usable font sets: the limit silences the message, not the loading.
TEST_F(Fonts, MissingCharsetReportsStopAfterFive)
{
  in_child([] {
    TlocaleInit(LC_CTYPE, "C.UTF-8", "", "test");
    Display *dpy = open_display();
    std::string err = capture_stderr([&] {
      // Distinct names of one ISO8859-1 font: each is a new font set lacking the other charsets.
      const char *names[] = {
        "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", "-misc-fixed-medium-r-normal--13-*-75-75-c-70-iso8859-1",
        "-misc-fixed-medium-r-normal--13-120-*-75-c-70-iso8859-1", "-misc-fixed-medium-r-normal--13-120-75-*-c-70-iso8859-1",
        "-misc-fixed-medium-r-normal--*-120-75-75-c-70-iso8859-1", "-misc-fixed-medium-r-normal--13-120-75-75-*-70-iso8859-1",
        "-misc-fixed-medium-r-normal--13-120-75-75-c-*-iso8859-1"};
      for (const char *name : names)
      {
        TlocaleFont *f = load(dpy, name);
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f->fontset, nullptr);
      }
    });
    size_t reports = 0;
    // Restarting one character after each match counts every occurrence of the heading.
    for (size_t p = err.find("Missing font charsets:\n"); p != std::string::npos;
         p = err.find("Missing font charsets:\n", p + 1))
      reports++;
    EXPECT_EQ(reports, 5u);
    EXPECT_NE(err.find("[test][TlocaleGetFontSet]: (-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1) "
                       "Missing font charsets:\n"),
              std::string::npos);
    EXPECT_NE(err.find("ISO8859-2, "), std::string::npos);
    size_t last = err.find("[test][TlocaleGetFontSet]: No more missing charset reportings\n");
    // Checked before the search that starts from last: with last at npos, that search would find
    // nothing and pass whatever the output held.
    EXPECT_NE(last, std::string::npos);
    EXPECT_EQ(err.find("Missing font charsets", last), std::string::npos);
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, CharsetHintsAndStringEncoding)
{
  in_child([] {
    Display *dpy = open_display();
    // Text after the first slash names the font's X charset and overrides the one from the font;
    // text after a second slash names the encoding. With "*" as the charset, the encoding alone
    // leads to the same ISO8859-15 entry.
    TlocaleFont *f = load(dpy, "fixed/iso8859-15");
    EXPECT_STREQ(f->fc->x, "ISO8859-15");
    EXPECT_EQ(f->str_fc, f->fc);
    f = load(dpy, "fixed/*/ISO-8859-15");
    EXPECT_STREQ(f->fc->x, "ISO8859-15");
    // Zero means that fc is a shared charset entry, not a copy belonging to this font.
    EXPECT_EQ(f->flags.must_free_fc, 0u);

    // Pointer to the shared ISO8859-1 entry, kept so that the checks below can tell that entry
    // from a private copy with the same X name.
    TlocaleCharset *latin1 = TlocaleCharsetOfXCharset(const_cast<char *>("ISO8859-1"));
    f = load(dpy, "fixed/ISO8859-1/iso88591");
    EXPECT_EQ(f->fc, latin1);
    EXPECT_EQ(latin1->iconv_index, 3);

    f = load(dpy, "fixed/ISO8859-1/LATIN-1");
    // LATIN-1 does not lead to the shared entry, so the font gets a charset of its own: same X
    // name, a null-terminated list holding just the given encoding, and must_free_fc set to mark
    // the ownership.
    EXPECT_NE(f->fc, latin1);
    EXPECT_EQ(f->flags.must_free_fc, 1u);
    EXPECT_STREQ(f->fc->x, "ISO8859-1");
    EXPECT_STREQ(f->fc->locale[0], "LATIN-1");
    EXPECT_EQ(f->fc->locale[1], nullptr);
    EXPECT_EQ(f->fc->iconv_index, -2);
    // The name was loaded once, so this drops the entry. Neither f nor its private fc may be read
    // until f is assigned again.
    TlocaleUnloadFont(dpy, f);

    // This prefix changes only str_fc, the charset of the strings to draw; fc, the charset of the
    // font, stays as it was.
    f = load(dpy, "StringEncoding=UTF-8:fixed");
    EXPECT_STREQ(f->str_fc->x, "UTF-8");
    EXPECT_STREQ(f->fc->x, "ISO8859-1");
    // Prefixes can be stacked and the later one wins: the empty value cancels koi8-r and str_fc is
    // fc again.
    f = load(dpy, "StringEncoding=koi8-r:StringEncoding=:fixed");
    EXPECT_EQ(f->str_fc, f->fc);

    std::string err = capture_stderr([&] { f = load(dpy, "StringEncoding=nosuch:fixed"); });
    EXPECT_EQ(err, "[test][TlocaleLoadFont]: WARNING -- Unknown string encoding for font\n"
                   "\t'StringEncoding=nosuch:fixed'\n");
    // An unknown encoding costs a warning but not the font: str_fc ends up as the ISO8859-1 entry.
    EXPECT_EQ(f->str_fc, latin1);

    const char *name = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-11";
    err = capture_stderr([&] { f = load(dpy, name); });
    EXPECT_EQ(err, std::string("[test][TlocaleLoadFont]: WARNING -- Unknown charset for font\n\t'") + name + "'\n");
    EXPECT_EQ(f->fc, latin1);
    EXPECT_EQ(f->str_fc, latin1);
    XCloseDisplay(dpy);
  });
}

// Works on strings alone, with no display or cache, so it needs no child. The charset is the last
// two dash-separated parts: "ab-c-d" gives "c-d". An empty part among them gives null, as in
// "a-b-" and "a--c", and so does a name whose second last dash is its first character, as in
// "-b-c".
TEST_F(Fonts, NameFunctions)
{
  struct Case
  {
    const char *name;
    const char *charset;
  };
  const Case cases[] = {
    {"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", "iso8859-1"},
    {"-*-*-iso10646-1", "iso10646-1"},
    {"fixed", NULL},
    {"a-b-", NULL},
    {"-b-c", NULL},
    {"a--c", NULL},
    {"ab-c-d", "c-d"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    char *cs = TlocaleGetCharsetFromName(const_cast<char *>(c.name));
    if (c.charset)
      EXPECT_STREQ(cs, c.charset);
    else
      EXPECT_EQ(cs, nullptr);
    // The result is allocated for the caller; free accepts the null of the rows without a charset.
    free(cs);
  }
}

TEST_F(Fonts, XftFontsOpenWithRender)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "xft:DejaVu Sans Mono");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->tftf.tftfont, nullptr);
    EXPECT_EQ(f->font, nullptr);
    EXPECT_EQ(f->fontset, nullptr);
    EXPECT_STREQ(f->name, "xft:DejaVu Sans Mono");
    // No locale: the default charset is ISO8859-1, so is the glyph encoding.
    EXPECT_STREQ(f->tftf.encoding, "ISO8859-1");
    // Without an encoding in the name only the glyph encoding is set; str_encoding stays null
    // until the name asks for one, as the next font does.
    EXPECT_EQ(f->tftf.str_encoding, nullptr);
    EXPECT_STREQ(f->fc->x, "ISO8859-1");
    EXPECT_EQ(f->height, f->tftf.tftfont->height);
    EXPECT_EQ(f->ascent, f->tftf.tftfont->ascent);
    EXPECT_GT(f->max_char_width, 0);
    char *value;
    // Fontconfig hands out a pointer into the pattern, so value is not freed and is valid only as
    // long as the font. The cast is there because FcChar8 is an unsigned char.
    ASSERT_EQ(FcPatternGetString(f->tftf.tftfont->pattern, FC_FAMILY, 0, (FcChar8 **)&value), FcResultMatch);
    EXPECT_STREQ(value, "DejaVu Sans Mono");

    TlocaleFont *u = load(dpy, "xft:DejaVu Sans Mono:encoding=iso10646-1");
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->tftf.encoding, "ISO10646-1");
    EXPECT_STREQ(u->tftf.str_encoding, "ISO10646-1");
    EXPECT_STREQ(u->fc->x, "ISO10646-1");
    EXPECT_STREQ(u->str_fc->x, "ISO10646-1");

    // The shadow prefix is taken off before "xft:" is looked at, and the metrics grow as for core
    // fonts: 1+1=2 upwards and to the left, nothing below.
    TlocaleFont *s = load(dpy, "Shadow=1 1 N W:xft:DejaVu Sans Mono");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ascent, f->ascent + 2);
    EXPECT_EQ(s->height, f->height + 2);
    EXPECT_EQ(s->max_char_width, f->max_char_width + 2);
    EXPECT_EQ(s->descent, f->descent);

    // A mirrored and sheared match is straightened.
    TlocaleFont *m = load(dpy, "xft:DejaVu Sans Mono:pixelsize=17:matrix=-1 0 0.5 1");
    ASSERT_NE(m, nullptr);
    FcMatrix *mx;
    // mx points into the font's pattern and must not be freed.
    ASSERT_EQ(FcPatternGetMatrix(m->tftf.tftfont->pattern, FC_MATRIX, 0, &mx), FcResultMatch);
    EXPECT_EQ(mx->xx, 1);
    EXPECT_EQ(mx->xy, 0);
    EXPECT_EQ(mx->yx, 0);
    EXPECT_EQ(mx->yy, 1);

    // The "xft:" prefix in any case, an empty family name gives the fallback family.
    TlocaleFont *e = load(dpy, "XFT:");
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->tftf.tftfont, nullptr);

    // Each of the five was loaded once under its own name, so one unload apiece has to leave the
    // list empty. An entry left over would mean a reference taken and not returned.
    for (TlocaleFont *x : {f, u, s, m, e})
      TlocaleUnloadFont(dpy, x);
    EXPECT_EQ(TlocaleGetFontList(), nullptr);
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, XftFontsFallBackWithoutRender)
{
  // Called ahead of in_child so that the server object is built in the parent; the call inside the
  // body then finds it instead of constructing another.
  no_render_server();
  in_child([] {
    // Set inside the child, so the other tests keep their display, and before open_display,
    // because XOpenDisplay(NULL) reads DISPLAY.
    setenv("DISPLAY", no_render_server().display().c_str(), 1);
    Display *dpy = open_display();
    // Precondition of the whole case: with Render present the Xft font would open and the fallback
    // would not be reached.
    ASSERT_EQ(TRenderGetExtensionSupported(), 0);
    TlocaleFont *f = NULL;
    std::string err = capture_stderr([&] { f = load(dpy, "xft:DejaVu Sans Mono"); });
    EXPECT_EQ(err,
              "[test][TlocaleLoadFont]: WARNING -- can't load font 'xft:DejaVu Sans Mono', trying default:\n\tfixed\n");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tftf.tftfont, nullptr);
    EXPECT_NE(f->font, nullptr);
    // The next alternative, without a message.
    err = capture_stderr([&] { f = load(dpy, "xft:DejaVu Sans Mono;fixed"); });
    EXPECT_EQ(err, "");
    EXPECT_NE(f->font, nullptr);
    XCloseDisplay(dpy);
  });
}

TEST_F(Fonts, LocaleReport)
{
  in_child([] {
    Display *dpy = open_display();
    TlocaleFont *f = load(dpy, "Shadow=1 2:fixed");
    ASSERT_NE(f, nullptr);
    // No TlocaleInit has run, so locale and modifier print as empty. Level 0 gives the summary
    // with the number of loaded fonts; level 2 adds a block for each font.
    std::string err = capture_stderr([&] { TlocalePrintLocaleInfo(dpy, 0); });
    EXPECT_EQ(err, "tarq info on locale:\n"
                   "  locale: , Modifier: \n"
                   "  Default Charset:  X: ISO8859-1, Iconv: Not defined, Bidi: No\n"
                   "  XOM Charsets: ISO8859-1 \n"
                   "  Number of loaded font: 1\n");
    err = capture_stderr([&] { TlocalePrintLocaleInfo(dpy, 2); });
    // The metrics are taken from the loaded font, as they depend on the server's font. Direction
    // 32 is the default, since the name gives only size 1 and offset 2.
    EXPECT_EQ(err, "tarq info on locale:\n"
                   "  locale: , Modifier: \n"
                   "  Default Charset:  X: ISO8859-1, Iconv: Not defined, Bidi: No\n"
                   "  XOM Charsets: ISO8859-1 \n"
                   "  Number of loaded font: 1\n"
                   "  * Font number 0\n"
                   "    tarq info:\n"
                   "      Name: Shadow=1 2:fixed\n"
                   "      Cache count: 1\n"
                   "      Type: FontStruct\n"
                   "      Charset:  X: ISO8859-1, Iconv: Not defined, Bidi: No\n"
                   "      height: " + std::to_string(f->height) + ", ascent: " + std::to_string(f->ascent) +
                     ", descent: " + std::to_string(f->descent) + "\n"
                   "      shadow size: 1, shadow offset: 2, shadow direction:32\n"
                   "    X info:\n"
                   "      -Misc-Fixed-Medium-R-SemiCondensed--13-120-75-75-C-60-ISO8859-1\n");

    TlocaleFont *x = load(dpy, "xft:DejaVu Sans Mono");
    ASSERT_NE(x, nullptr);
    std::string out;
    // Two nested captures because the report uses both streams: the text goes to stderr, while the
    // description of the Xft font is printed to stdout.
    err = capture_stderr([&] { out = capture_stdout([&] { TlocalePrintLocaleInfo(dpy, 2); }); });
    EXPECT_NE(err.find("      Type: XftFont\n"), std::string::npos);
    EXPECT_NE(err.find("    Xft info:\n      - Vertical font:      - Rotated font 90: None\n"
                       "      - Rotated font 270: None\n      - Rotated font 180: None\n"),
              std::string::npos)
      << err;
    // A position of 0 means that stdout begins with this text, not merely that it contains it.
    EXPECT_EQ(out.find("\n        height: " + std::to_string(x->tftf.tftfont->height)), 0u) << out;
    EXPECT_NE(out.find("family: \"DejaVu Sans Mono\""), std::string::npos) << out;
    XCloseDisplay(dpy);
  });
}
