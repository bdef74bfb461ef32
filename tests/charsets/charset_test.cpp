// Tests of the charset table, the locale and X output method charsets and the default charset.
#include <gtest/gtest.h>

#include "text_test_util.h"
#include "xserver.h"

#include "TlocaleCharset.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <string>

using text_test::run_in_child;

namespace {

// Turns a failed lookup into the text "NULL", so that a null result can stand in the expectation
// tables and be joined into the strings the children return.
std::string x_of(TlocaleCharset *c)
{
  return c ? c->x : "NULL";
}

} // namespace

TEST(CharsetTable, RowsAndTerminator)
{
  int n = 0;
  // The row with a null x ends the table. The loop leaves n on that row, so the checks after it
  // read the terminator, and with 66 rows the last real one has index 65.
  while (TlocaleCharsetTable[n].x != NULL)
  {
    EXPECT_EQ(TlocaleCharsetTable[n].iconv_index, -2) << TlocaleCharsetTable[n].x;
    EXPECT_EQ(TlocaleCharsetTable[n].bidi, nullptr);
    n++;
  }
  EXPECT_EQ(n, 66);
  EXPECT_EQ(TlocaleCharsetTable[n].locale[0], nullptr);
  EXPECT_EQ(TlocaleCharsetTable[n].iconv_index, -2);
  EXPECT_EQ(TlocaleCharsetTable[n].encoding_type, TLC_ENCODING_TYPE_FONT);
  EXPECT_STREQ(TlocaleCharsetTable[0].x, "ARMSCII-8");
  EXPECT_STREQ(TlocaleCharsetTable[65].x, "UTF-16");

  // The unknown charset can be told from a table row by its iconv_index, -1 against the -2 of the
  // rows.
  TlocaleCharset *u = TlocaleCharsetGetUnknownCharset();
  EXPECT_STREQ(u->x, "Unknown");
  EXPECT_EQ(u->iconv_index, -1);
  EXPECT_EQ(u->encoding_type, TLC_ENCODING_TYPE_NONE);
  EXPECT_EQ(u->locale[0], nullptr);
}

TEST(CharsetTable, LookupsTakeTheFirstMatchingRow)
{
  struct Case
  {
    const char *name;
    const char *by_alias; // TlocaleCharsetOfLocaleCharset
    const char *by_x;     // TlocaleCharsetOfXCharset
  };
  // The two lookups search different columns, so one name can lead to two rows: "KOI8-R" as an
  // alias gives KOI8-C, but as an x name it gives KOI8-R itself. A name that is only an alias,
  // such as "646", gives null from the x lookup. Case is ignored there too: "iso8859-15" finds
  // ISO8859-15.
  const Case cases[] = {
    {"646", "ISO8859-1", "NULL"},
    {"PCK", "SJISX-1", "NULL"},
    {"KOI8-R", "KOI8-C", "KOI8-R"},
    {"UTF-8", "ISO10646-1", "UTF-8"},
    {"utf8", "ISO10646-1", "NULL"},
    {"BIG5", "BIG5-0", "NULL"},
    {"CP850", "DOSENCODING-CP850", "NULL"},
    {"JIS_X0208", "JISX0208.1983-0", "NULL"},
    {"ANSI_X3.4-1968", "ISO8859-1", "NULL"},
    {"iso88859-8", "ISO8859-8", "NULL"},
    {"ISO88859-15", "ISO8859-15", "NULL"},
    {"iso8859-15", "ISO8859-15", "ISO8859-15"},
    {"usc-2", "USC-2", "USC-2"},
    {"TATAR-CYR", "TATAR-CYR", "TATAR-CYR"},
    {"ISO-8859-99", "NULL", "NULL"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The names are string literals behind the cast, so neither lookup may write to its argument.
    EXPECT_EQ(x_of(TlocaleCharsetOfLocaleCharset(const_cast<char *>(c.name))), c.by_alias);
    EXPECT_EQ(x_of(TlocaleCharsetOfXCharset(const_cast<char *>(c.name))), c.by_x);
  }
  EXPECT_EQ(TlocaleCharsetOfLocaleCharset(NULL), nullptr);
  EXPECT_EQ(TlocaleCharsetOfXCharset(NULL), nullptr);
  EXPECT_EQ(TlocaleCharsetOfXCharset(const_cast<char *>("ISO10646-1"))->encoding_type, TLC_ENCODING_TYPE_UTF_8);
  EXPECT_EQ(TlocaleCharsetOfXCharset(const_cast<char *>("USC-4"))->encoding_type, TLC_ENCODING_TYPE_USC_4);
}

TEST(CharsetLocale, CharsetVariableAndLocale)
{
  struct Case
  {
    const char *charset_env; // NULL: unset
    const char *ctype;       // locale for LC_CTYPE
    const char *expect;
  };
  const Case cases[] = {
    {"646", "C", "ISO8859-1"},
    {"PCK", "C", "SJISX-1"},
    {"KOI8-R", "C", "KOI8-C"},
    {"UTF-8", "C", "ISO10646-1"},
    // Shorter than 3 characters: ignored in favour of the locale's codeset.
    {"C", "C.UTF-8", "ISO10646-1"},
    {NULL, "C.UTF-8", "ISO10646-1"},
    {NULL, "C", "ISO8859-1"},
    {"NOSUCH", "C", "NULL"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.charset_env ? c.charset_env : "(unset)");
    // Each case runs in a child, so its CHARSET value, its locale and the charset chosen by the
    // init call do not carry over to the next case.
    auto r = run_in_child([&] {
      if (c.charset_env)
        setenv("CHARSET", c.charset_env, 1);
      else
        unsetenv("CHARSET");
      setlocale(LC_CTYPE, c.ctype);
      // The locale has to be set before this call, which reads it when CHARSET is unset or too
      // short: "C" then gives ISO8859-1 and "C.UTF-8" gives ISO10646-1. A long enough but unknown
      // name such as "NOSUCH" gives null and does not fall back to the locale.
      TlocaleCharsetInit(NULL, "test");
      return x_of(TlocaleCharsetGetLocaleCharset());
    });
    EXPECT_EQ(r.out, c.expect);
  }
}

TEST(CharsetLocale, MissingDefaultCharsetWarnsOnce)
{
  auto r = run_in_child([] {
    setenv("CHARSET", "NOSUCH", 1);
    std::string s = x_of(TlocaleCharsetGetDefaultCharset(NULL, NULL));
    // The second call has to return the same fallback without a second warning. The error output
    // is compared as a whole, so a repeated message would fail the test.
    s.append(" ").append(x_of(TlocaleCharsetGetDefaultCharset(NULL, NULL)));
    return s;
  });
  EXPECT_EQ(r.out, "ISO8859-1 ISO8859-1");
  EXPECT_EQ(r.err, "[TARQlibs][TlocaleGetDefaultCharset]: WARN -- Cannot find default locale charset with:\n"
                   "\tX Ouput Method , CHARSET env variable, locale_charset, nl_langinfo\n"
                   "\tUse default charset: ISO8859-1\n");
}

TEST(CharsetXOM, OutputMethodCharsets)
{
  // XOpenDisplay(NULL) takes the display name from the environment, so this call comes before the
  // first child is started.
  tarq_test::default_display();
  // C locale: the output method requires ISO8859-1 alone.
  auto r = run_in_child([] {
    unsetenv("CHARSET");
    setlocale(LC_CTYPE, "C");
    Display *dpy = XOpenDisplay(NULL);
    std::string s = x_of(TlocaleCharsetGetDefaultCharset(dpy, NULL));
    // This getter takes no display and returns what the call above found out, so the two cannot
    // change places.
    s.append(" ").append(x_of(TlocaleCharsetGetTLCXOMCharset()));
    s.append(" ").append(std::to_string(TlocaleCharsetIsCharsetXLocale(dpy, const_cast<char *>("iso8859-1"), NULL)));
    s.append(" ").append(std::to_string(TlocaleCharsetIsCharsetXLocale(dpy, const_cast<char *>("KOI8-R"), NULL)));
    TlocaleCharsetPrintXOMInfo();
    XCloseDisplay(dpy);
    return s;
  });
  EXPECT_EQ(r.out, "ISO8859-1 ISO8859-1 1 0");
  EXPECT_EQ(r.err, "  XOM Charsets: ISO8859-1 \n");

  // UTF-8 locale: many charsets; the one equal to the locale's charset is the method's charset.
  r = run_in_child([] {
    unsetenv("CHARSET");
    setlocale(LC_CTYPE, "C.UTF-8");
    Display *dpy = XOpenDisplay(NULL);
    std::string s = x_of(TlocaleCharsetGetDefaultCharset(dpy, NULL));
    // A row in the charset table is not enough to count as an X locale charset: KOI8-R and
    // ARMSCII-8 both have one, but only KOI8-R is accepted here.
    s.append(" ").append(std::to_string(TlocaleCharsetIsCharsetXLocale(dpy, const_cast<char *>("KOI8-R"), NULL)));
    s.append(" ").append(std::to_string(TlocaleCharsetIsCharsetXLocale(dpy, const_cast<char *>("ARMSCII-8"), NULL)));
    XCloseDisplay(dpy);
    return s;
  });
  EXPECT_EQ(r.out, "ISO10646-1 1 0");
}
