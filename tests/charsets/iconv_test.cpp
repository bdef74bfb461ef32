// Tests of charset conversion through iconv: round trips, cut characters, buffer growth, failures and their limit.
#include <gtest/gtest.h>

#include "owned_string.h"
#include "text_test_util.h"

#include "TlocaleCharset.h"
#include "TlocaleIconv.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <string>

using tarq_test::take;
using text_test::run_in_child;

namespace {

TlocaleCharset *cs(const char *x)
{
  return TlocaleCharsetOfXCharset(const_cast<char *>(x));
}

const std::string warn = "[tarq][convert_charsets]: WARNING -\n\t";

} // namespace

// Conversions set up process-wide state once, so every case runs in a child of a process that
// has not converted anything yet.

TEST(Iconv, RoundTripsAndCopies)
{
  auto r = run_in_child([] {
    TlocaleCharset *latin1 = cs("ISO8859-1");
    TlocaleCharset *utf8 = cs("ISO10646-1");
    std::string s;
    s += take(TiconvCharsetToUtf8(NULL, latin1, "\xe9t\xe9", 3)) + "|";
    s += take(TiconvUtf8ToCharset(NULL, latin1, "\xc3\xa9t\xc3\xa9", 5)) + "|";
    s += take(TiconvCharsetToUtf8(NULL, latin1, "abc", 3)) + "|";
    // Both sides chose an iconv name once.
    s += std::string(latin1->locale[latin1->iconv_index]) + "|" + utf8->locale[utf8->iconv_index] + "|";
    // A UTF-8 charset is copied without iconv, up to an earlier NUL.
    const char *in = "abc";
    char *out = TiconvCharsetToUtf8(NULL, cs("UTF-8"), in, 3);
    s += std::string(out == in ? "same" : "copy") + "|" + take(out) + "|";
    s += take(TiconvUtf8ToCharset(NULL, utf8, "ab\0cd", 5)) + "|";
    // Between two charsets through UTF-8.
    s += take(TiconvCharsetToCharset(NULL, latin1, cs("ISO8859-15"), "\xe9", 1)) + "|";
    s += take(TiconvCharsetToCharset(NULL, cs("KOI8-R"), utf8, "\xc1", 1)) + "|";
    s += take(TiconvCharsetToCharset(NULL, cs("KOI8-R"), latin1, "abc", 3)) + "|";
    const char *u = "\xc3\xa9";
    s += TiconvCharsetToCharset(NULL, utf8, cs("UTF-8"), u, 2) == u ? "input" : "other";
    return s;
  });
  EXPECT_EQ(r.out, "\xc3\xa9t\xc3\xa9|\xe9t\xe9|abc|ISO-8859-1|UTF-8|copy|abc|ab|\xe9|\xd0\xb0|abc|input");
  EXPECT_EQ(r.err, "");
}

TEST(Iconv, TextCutInTheMiddleOfACharacter)
{
  // "abé" cut after the first byte of é: only the complete characters, without a warning.
  auto r = run_in_child([] {
    const char *abe = "ab\xc3\xa9";
    std::string s;
    s += take(TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), abe, 3)) + "|";
    s += take(TiconvUtf8ToCharset(NULL, cs("ISO10646-1"), abe, 3)) + "|";
    s += take(TiconvCharsetToUtf8(NULL, cs("UTF-8"), abe, 3)) + "|";
    // Cut inside a three-byte character, after one and after two of its bytes, and not cut.
    s += take(TiconvCharsetToUtf8(NULL, cs("UTF-8"), "x\xe2\x82\xac", 2)) + "|";
    s += take(TiconvCharsetToUtf8(NULL, cs("UTF-8"), "x\xe2\x82\xac", 3)) + "|";
    s += take(TiconvCharsetToUtf8(NULL, cs("UTF-8"), "x\xe2\x82\xac", 4));
    return s;
  });
  EXPECT_EQ(r.out, "ab|ab|ab|x|x|x\xe2\x82\xac");
  EXPECT_EQ(r.err, "");
}

TEST(Iconv, OutputBufferGrows)
{
  // The euro sign of ISO8859-15 takes three bytes of UTF-8: the buffer doubles twice.
  auto r = run_in_child([] {
    std::string in(100, '\xa4');
    return take(TiconvCharsetToUtf8(NULL, cs("ISO8859-15"), in.data(), (unsigned)in.size()));
  });
  std::string expect;
  for (int i = 0; i < 100; i++)
    expect += "\xe2\x82\xac";
  EXPECT_EQ(r.out, expect);
}

TEST(Iconv, UnconvertibleTextAndTransliteration)
{
  auto r = run_in_child([] {
    std::string s = take(TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), "a\xe2\x82\xac", 4));
    TiconvSetTransliterateUtf8(1);
    s.append(" ").append(take(TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), "a\xe2\x82\xac", 4)));
    TiconvSetTransliterateUtf8(2);
    s.append(" ").append(take(TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), "a\xe2\x82\xac", 4)));
    TiconvSetTransliterateUtf8(-1);
    s.append(" ").append(take(TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), "b\xe2\x82\xac", 4)));
    TiconvSetTransliterateUtf8(-1);
    s.append(" ").append(take(TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), "b\xe2\x82\xac", 4)));
    return s;
  });
  EXPECT_EQ(r.out, "<null> aEUR <null> bEUR <null>");
  std::string one = warn + "Invalid byte sequence during conversion from UTF-8 to ISO-8859-1\n";
  EXPECT_EQ(r.err, one + one + one);
}

TEST(Iconv, FailureWarningsStopAfterEleven)
{
  auto r = run_in_child([] {
    int nulls = 0;
    for (int i = 0; i < 13; i++)
      nulls += take(TiconvCharsetToUtf8(NULL, cs("ISO10646-1"), "x", 1)) == "<null>"; // a copy, never fails
    for (int i = 0; i < 13; i++)
      nulls += TiconvUtf8ToCharset(NULL, cs("ISO8859-1"), "\xe2\x82\xac", 3) == NULL;
    return std::to_string(nulls);
  });
  EXPECT_EQ(r.out, "13");
  std::string one = warn + "Invalid byte sequence during conversion from UTF-8 to ISO-8859-1\n";
  std::string eleven;
  for (int i = 0; i < 11; i++)
    eleven += one;
  EXPECT_EQ(r.err, eleven);
}

TEST(Iconv, CharsetWithoutConverter)
{
  auto r = run_in_child([] {
    std::string s = take(TiconvUtf8ToCharset(NULL, cs("TATAR-CYR"), "a", 1));
    s.append(" ").append(take(TiconvUtf8ToCharset(NULL, cs("TATAR-CYR"), "a", 1)));
    s.append(" ").append(std::to_string(cs("TATAR-CYR")->iconv_index));
    s.append(" ").append(take(TiconvCharsetToUtf8(NULL, TlocaleCharsetGetUnknownCharset(), "a", 1)));
    return s;
  });
  EXPECT_EQ(r.out, "<null> <null> -1 <null>");
  EXPECT_EQ(r.err, "[tarqlibs] cannot get iconv converter for charset TATAR-CYR\n");
}

TEST(Iconv, DefaultCharsetWhenNoneIsNamed)
{
  auto r = run_in_child([] {
    setenv("CHARSET", "KOI8-R", 1);
    std::string s = take(TiconvCharsetToUtf8(NULL, NULL, "\xc1", 1));
    s.append(" ").append(take(TiconvUtf8ToCharset(NULL, NULL, "\xd0\xb0", 2)));
    return s;
  });
  EXPECT_EQ(r.out, "\xd0\xb0 \xc1");
  EXPECT_EQ(r.err, "");

  // No usable default charset: one warning, then every conversion gives NULL.
  r = run_in_child([] {
    setenv("CHARSET", "TATAR-CYR", 1);
    std::string s = take(TiconvCharsetToUtf8(NULL, cs("ISO8859-1"), "a", 1));
    s.append(" ").append(take(TiconvCharsetToUtf8(NULL, NULL, "a", 1)));
    return s;
  });
  EXPECT_EQ(r.out, "<null> <null>");
  EXPECT_EQ(r.err, "[tarq][TiconvInit]: WARN -- Cannot get default iconv charset for default charsets 'None' and "
                   "'TATAR-CYR'\n");
}

// Repair to well-formed UTF-8: valid text is kept whole, each ill-formed part (a stray byte, the valid start of a
// cut or broken sequence, an overlong form, a surrogate, a code past U+10FFFF) becomes one U+FFFD.
TEST(Iconv, RepairedUtf8)
{
  const std::string r = "\xef\xbf\xbd";
  const struct
  {
    const char *what;
    std::string in;
    std::string out;
  } cases[] = {
      {"valid", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"},
      {"empty", "", ""},
      {"stray continuation", "a\x80z", "a" + r + "z"},
      {"latin-1 bytes", "caf\xe9 na\xefve", "caf" + r + " na" + r + "ve"},
      {"cut at the end", "ab\xe2\x82", "ab" + r},
      {"broken in the middle", "\xe2\x82z\xc3", r + "z" + r},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", r + r + r + r + r},
      {"surrogate", "\xed\xa0\x80", r + r + r},
      {"beyond the last code", "\xf4\x90\x80\x80\xf5", r + r + r + r + r},
      {"up to a NUL", std::string("ok\0\xff", 4), "ok"},
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(take(TiconvRepairUtf8(c.in.data(), (unsigned)c.in.size())), c.out) << c.what;
  }
  EXPECT_EQ(take(TiconvRepairUtf8("abc\xff", 3)), "abc") << "only the given bytes";
}
