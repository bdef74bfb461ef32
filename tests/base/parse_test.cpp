// Tests of the tokeniser, keyword matching and the argument parsers.
#include <gtest/gtest.h>

#include "owned_string.h"

#include "Parse.h"

#include <cstdlib>
#include <cstring>
#include <string>

using tarq_test::take;

namespace {

std::string str(const char *s)
{
  return s ? s : "<null>";
}

} // namespace

TEST(PeekToken, Table)
{
  struct Row {
    const char *name;
    const char *in;
    const char *token;
    const char *rest;
  } rows[] = {
    {"one char after the token", "   Move  10", "Move", " 10"},
    {"single quotes keep double quotes", "'a \"b\" c'", "a \"b\" c", ""},
    {"unterminated quote", "\"abc def", "abc def", ""},
    {"empty quotes are no token", "\"\"", nullptr, ""},
    {"empty quotes consumed", "'' x", nullptr, "x"},
    {"stretches join", "a\"b c\"d e", "ab cd", "e"},
    {"back quotes", "`x y`z w", "x yz", "w"},
    {"escaped blank", "a\\ b c", "a b", "c"},
    {"escaped quote", "\\\"a b", "\"a", "b"},
    {"escape inside quotes", "\"a\\\"b\" c", "a\"b", "c"},
    {"trailing backslash kept", "abc\\", "abc\\", ""},
    {"trailing backslash in quotes", "\"ab\\", "ab\\", ""},
    {"other quote inside", "\"it's\" x", "it's", "x"},
    {"empty text", "", nullptr, ""},
    {"only white space", " \t\n\v\f\r", nullptr, ""},
    {"newline ends a token", "abc\ndef", "abc", "def"},
    {"comma is a plain char", "a,b c", "a,b", "c"},
  };
  for (const Row &r : rows) {
    char *rest = nullptr;
    char *tok = PeekToken(r.in, &rest);
    EXPECT_EQ(str(tok), str(r.token)) << r.name;
    ASSERT_NE(rest, nullptr) << r.name;
    EXPECT_EQ(std::string(rest), r.rest) << r.name;
    // The rest points into the scanned text.
    EXPECT_TRUE(rest >= r.in && rest <= r.in + strlen(r.in)) << r.name;
  }
}

TEST(PeekToken, NullTextAndSharedBuffer)
{
  char *rest = (char *)"x";
  EXPECT_EQ(PeekToken(nullptr, &rest), nullptr);
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(PeekToken(nullptr, nullptr), nullptr);

  // Peeks return the one shared buffer; GetNextToken returns an owned copy.
  char *a = PeekToken("first", nullptr);
  char *b = PeekToken("second", nullptr);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "second");
  char *copy = nullptr;
  GetNextToken("third", &copy);
  EXPECT_NE(copy, a);
  PeekToken("other", nullptr);
  EXPECT_STREQ(copy, "third");
  free(copy);
}

TEST(PeekToken, LongTokenCutTo1022)
{
  std::string text(2000, 'k');
  text += " next";
  char *rest;
  char *tok = PeekToken(text.c_str(), &rest);
  ASSERT_NE(tok, nullptr);
  EXPECT_EQ(strlen(tok), 1022u);
  EXPECT_EQ(std::string(tok), std::string(1022, 'k'));
  EXPECT_STREQ(rest, "next");
}

TEST(GetNextToken, WalksAllTokens)
{
  const char *text = "  Exec  exec \"xterm -e top\"  ";
  std::string got;
  char *tok;
  const char *p = text;
  while ((p = GetNextToken(p, &tok)), tok) {
    got.append("[").append(tok).append("]");
    free(tok);
  }
  EXPECT_EQ(got, "[Exec][exec][xterm -e top]");
  char *t = (char *)"x";
  EXPECT_EQ(GetNextToken(nullptr, &t), nullptr);
  EXPECT_EQ(t, nullptr);
}

TEST(DoPeekToken, SpacesDelimitersAndStopCharacter)
{
  struct Row {
    const char *in;
    const char *spaces;
    const char *delims;
    const char *token;
    char delim;
    const char *rest;
  } rows[] = {
    {"a , b", nullptr, ",", "a", ',', " b"},
    {"a,b", nullptr, ",", "a", ',', "b"},
    {"a b", nullptr, ",", "a", ' ', "b"},
    {"a", nullptr, ",", "a", 0, ""},
    {", b", nullptr, ",", nullptr, ',', " b"},
    {"::a::b", ":", nullptr, "a", ':', ":b"},
    {"\"a,b\",c", nullptr, ",", "a,b", ',', "c"},
    {"a\\,b,c", nullptr, ",", "a,b", ',', "c"},
    {"k=v", nullptr, "=", "k", '=', "v"},
  };
  for (const Row &r : rows) {
    char *tok = (char *)"unset";
    char delim = 'X';
    char *rest = DoPeekToken(r.in, &tok, r.spaces, r.delims, &delim);
    EXPECT_EQ(str(tok), str(r.token)) << r.in;
    EXPECT_EQ(delim, r.delim) << r.in;
    EXPECT_EQ(str(rest), r.rest) << r.in;
  }
  char *tok = (char *)"x";
  char delim = 'X';
  EXPECT_EQ(DoPeekToken(nullptr, &tok, nullptr, ",", &delim), nullptr);
  EXPECT_EQ(tok, nullptr);
  EXPECT_EQ(delim, 0);

  char *copy = nullptr;
  char *rest = DoGetNextToken("x;y", &copy, nullptr, ";", nullptr);
  EXPECT_EQ(take(copy), "x");
  EXPECT_STREQ(rest, "y");
}

TEST(GetNextSimpleOption, CommaSeparated)
{
  struct Row {
    const char *in;
    const char *option;
    const char *rest;
  } rows[] = {
    {"a, b", "a", " b"},
    {", b", nullptr, " b"},
    {"a ,b", "a", "b"},
    {"\"a, b\", c", "a, b", " c"},
    {"a b", "a", "b"},
    {"", nullptr, ""},
  };
  for (const Row &r : rows) {
    char *opt = nullptr;
    char *rest = GetNextSimpleOption(r.in, &opt);
    EXPECT_EQ(take(opt), str(r.option)) << r.in;
    EXPECT_EQ(str(rest), r.rest) << r.in;
  }
}

TEST(GetNextFullOption, RawTextUpToCommaOrNewline)
{
  struct Row {
    const char *in;
    const char *option;
    const char *rest;
  } rows[] = {
    {"x \"1,2\", y", "x \"1,2\"", " y"},
    {"a b\nc", "a b", "c"},
    {",x", "", "x"},
    {"'a,b' \\, c,d", "'a,b' \\, c", "d"},
    {"tail", "tail", ""},
    {"\"open, never closed", "\"open, never closed", ""},
  };
  for (const Row &r : rows) {
    char *opt = nullptr;
    char *rest = GetNextFullOption(r.in, &opt);
    EXPECT_EQ(take(opt), r.option) << r.in;
    EXPECT_EQ(str(rest), r.rest) << r.in;
  }
  char *opt = (char *)"x";
  EXPECT_EQ(GetNextFullOption(nullptr, &opt), nullptr);
  EXPECT_EQ(opt, nullptr);
}

TEST(GetQuotedString, BracketsAndQuoteSets)
{
  char *out;
  char *rest = GetQuotedString("a(b,c),d", &out, ",", nullptr, "(", ")");
  EXPECT_EQ(take(out), "a(b,c)");
  EXPECT_STREQ(rest, "d");

  // Brackets do not nest: the first closing bracket ends the unit.
  rest = GetQuotedString("((a),b),c", &out, ",", nullptr, "(", ")");
  EXPECT_EQ(take(out), "((a)");
  EXPECT_STREQ(rest, "b),c");

  // A quote inside brackets hides the closing bracket.
  rest = GetQuotedString("[\"]\"],x", &out, ",", nullptr, "[", "]");
  EXPECT_EQ(take(out), "[\"]\"]");
  EXPECT_STREQ(rest, "x");

  // With a chosen quote set only those characters quote.
  rest = GetQuotedString("'a,b',c", &out, ",", "\"", nullptr, nullptr);
  EXPECT_EQ(take(out), "'a");
  EXPECT_STREQ(rest, "b',c");

  EXPECT_EQ(GetQuotedString("abc", nullptr, ",", nullptr, nullptr, nullptr), nullptr);
}

TEST(SkipQuote, Units)
{
  struct Row {
    const char *in;
    const char *qstart;
    const char *qend;
    size_t len;
  } rows[] = {
    {"abc", nullptr, nullptr, 1},
    {"\\abc", nullptr, nullptr, 2},
    {"\\", nullptr, nullptr, 1},
    {"\"a\\\"b\"c", nullptr, nullptr, 6},
    {"'abc", nullptr, nullptr, 4},
    {"(a)b", "(", ")", 3},
    {"(ab", "(", ")", 3},
    {"{x}y", "({", ")}", 3},
  };
  for (const Row &r : rows)
    EXPECT_EQ((size_t)(SkipQuote(r.in, nullptr, r.qstart, r.qend) - r.in), r.len) << r.in;
  const char *empty = "";
  EXPECT_EQ(SkipQuote(empty, nullptr, nullptr, nullptr), empty);
  EXPECT_EQ(SkipQuote(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(SkipNTokens, AndMatchToken)
{
  EXPECT_STREQ(SkipNTokens("a \"b c\" d e", 2), "d e");
  EXPECT_STREQ(SkipNTokens("a b", 5), "");
  const char *t = "x y";
  EXPECT_EQ(SkipNTokens(t, 0), t);
  EXPECT_EQ(SkipNTokens(nullptr, 3), nullptr);

  EXPECT_EQ(MatchToken("  Iconify on", "iconify"), 1);
  EXPECT_EQ(MatchToken("Iconify2", "iconify"), 0);
  EXPECT_EQ(MatchToken("", "x"), 0);
  EXPECT_EQ(MatchToken(nullptr, "x"), 0);
}

TEST(GetTokenIndex, MatchModes)
{
  static const char *const list[] = {"Foo", "FooBar", "bar", nullptr};
  struct Row {
    const char *token;
    int len;
    int index;
    const char *next;
  } rows[] = {
    {"foobar", 0, 1, ""},
    {"Foo", 0, 0, ""},
    {"Fo", 0, -1, "Fo"},
    {"FooBar", -1, 0, "Bar"},
    {"barn", -1, 2, "n"},
    {"ba", -1, -1, "ba"},
    {"Foxy", 2, 0, "xy"},
    {"BAR", 3, 2, ""},
    {"B", 3, -1, "B"},
  };
  for (const Row &r : rows) {
    char *next = nullptr;
    EXPECT_EQ(GetTokenIndex(r.token, list, r.len, &next), r.index) << r.token << " len " << r.len;
    EXPECT_EQ(str(next), r.next) << r.token << " len " << r.len;
  }
  char *next = (char *)"x";
  EXPECT_EQ(GetTokenIndex(nullptr, list, 0, &next), -1);
  EXPECT_EQ(next, nullptr);
  next = (char *)"x";
  EXPECT_EQ(GetTokenIndex("Foo", nullptr, 0, &next), -1);
  EXPECT_EQ(next, nullptr);
  // A token shorter than len never points past its own end.
  static const char *const shortlist[] = {"ab", nullptr};
  const char *tok = "ab";
  EXPECT_EQ(GetTokenIndex(tok, shortlist, 5, &next), 0);
  EXPECT_EQ(next, tok + 2);
}

TEST(GetNextTokenIndex, ConsumesOnlyOnMatch)
{
  static const char *const list[] = {"on", "off", nullptr};
  int index = 7;
  const char *text = " OFF rest";
  EXPECT_STREQ(GetNextTokenIndex(text, list, 0, &index), "rest");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(GetNextTokenIndex(text + 5, list, 0, &index), text + 5);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(GetNextTokenIndex("", list, 0, &index), std::string("")) ;
  EXPECT_EQ(index, -1);
  EXPECT_EQ(GetNextTokenIndex(text, list, 0, nullptr), text);
}

TEST(XCmpToken, KeywordEndsAtPunctuation)
{
  struct Row {
    const char *s;
    const char *kw;
    int sign;
  } rows[] = {
    {"Foo", "foo", 0},      {"Foo,x", "Foo", 0},  {"Foo bar", "FOO", 0}, {"Foo(1)", "Foo", 0},
    {"Foobar", "Foo", 1},   {"Fo", "Foo", -1},    {"Fo", "Fo(", 0},      {"Apple", "Banana", -1},
    {"cherry", "Banana", 1},
  };
  for (const Row &r : rows) {
    const char *kw = r.kw;
    int c = XCmpToken(r.s, &kw);
    EXPECT_EQ((c > 0) - (c < 0), r.sign) << r.s << " vs " << r.kw;
  }
  const char *none = nullptr;
  const char *kw = "x";
  EXPECT_EQ(XCmpToken("x", &none), 1);
  EXPECT_EQ(XCmpToken(nullptr, &kw), -1);

  // Binary search over a sorted table finds the keyword of a line.
  struct Cmd {
    const char *keyword;
    int id;
  };
  static const Cmd table[] = {{"Beep", 1}, {"Exec", 2}, {"Move", 3}, {"Resize", 4}};
  auto cmp = [](const void *key, const void *elem) {
    return XCmpToken((const char *)key, (const char **)elem);
  };
  const Cmd *hit = (const Cmd *)bsearch("move 10 20", table, 4, sizeof(Cmd), cmp);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->id, 3);
  EXPECT_EQ(bsearch("Moves", table, 4, sizeof(Cmd), cmp), nullptr);
}

TEST(GetIntegerArguments, Table)
{
  struct Row {
    const char *in;
    int num;
    int count;
    std::vector<int> values;
    const char *rest;
  } rows[] = {
    {"10 20x 30", 3, 1, {10, 20}, "30"},
    {"1 2 3 4", 3, 3, {1, 2, 3}, "4"},
    {"-5 +7", 2, 2, {-5, 7}, ""},
    {"abc 5", 2, 0, {}, "5"},
    {"", 2, 0, {}, ""},
    {"\"5 \" 6", 2, 2, {5, 6}, ""}, // white space after the number (inside quotes) is allowed
  };
  for (const Row &r : rows) {
    int vals[8] = {0};
    char *rest = nullptr;
    EXPECT_EQ(GetIntegerArguments(r.in, &rest, vals, r.num), r.count) << r.in;
    for (size_t i = 0; i < r.values.size(); i++)
      EXPECT_EQ(vals[i], r.values[i]) << r.in << " slot " << i;
    EXPECT_EQ(str(rest), r.rest) << r.in;
  }
  int v[1];
  EXPECT_EQ(GetIntegerArguments(nullptr, nullptr, v, 1), 0);
}

TEST(GetIntegerArgumentsAnyBase, Prefixes)
{
  int v[3] = {0};
  EXPECT_EQ(GetIntegerArgumentsAnyBase("0x10 010 10", nullptr, v, 3), 3);
  EXPECT_EQ(v[0], 16);
  EXPECT_EQ(v[1], 8);
  EXPECT_EQ(v[2], 10);
  // The decimal reader stops at the x.
  EXPECT_EQ(GetIntegerArguments("0x10", nullptr, v, 1), 0);
}

TEST(GetSuffixedIntegerArguments, UnitLetters)
{
  int v[3] = {0};
  int units[3] = {-1, -1, -1};
  char *rest;
  EXPECT_EQ(GetSuffixedIntegerArguments("50p 30C 7 9q", &rest, v, 4 > 3 ? 3 : 3, "pc", units), 3);
  EXPECT_EQ(v[0], 50);
  EXPECT_EQ(units[0], 1);
  EXPECT_EQ(v[1], 30);
  EXPECT_EQ(units[1], 2);
  EXPECT_EQ(v[2], 7);
  EXPECT_EQ(units[2], 0);
  EXPECT_STREQ(rest, "9q");
  // An unknown letter is unit 0, and still counts.
  EXPECT_EQ(GetSuffixedIntegerArguments("9q", nullptr, v, 1, "pc", units), 1);
  EXPECT_EQ(units[0], 0);
  // Without unit letters a suffix ends the list.
  EXPECT_EQ(GetSuffixedIntegerArguments("50p", nullptr, v, 1, "", units), 0);
}

TEST(SuffixToPercentValue, TruncatesTowardZero)
{
  const int units[] = {100, 1280, 1024};
  EXPECT_EQ(SuffixToPercentValue(50, 1, units), 640);
  EXPECT_EQ(SuffixToPercentValue(-1, 2, units), -10);
  EXPECT_EQ(SuffixToPercentValue(-1, 0, units), -1);
  const int tiny[] = {99};
  EXPECT_EQ(SuffixToPercentValue(-1, 0, tiny), 0);
  EXPECT_EQ(SuffixToPercentValue(2000000, 1, units), 25600000);
}

// Numbers beyond the int range read as the nearest int, never as their low 32 bits
// (99999999999 would otherwise become 1215752191), in every number reader.
TEST(NumberReaders, OutOfRangeSaturates)
{
  const int big = 2147483647;
  const int small = -2147483647 - 1;
  int v[4] = {0};
  EXPECT_EQ(GetIntegerArguments("99999999999 -99999999999 2147483648 123456789012345678901234", nullptr, v, 4), 4);
  EXPECT_EQ(v[0], big);
  EXPECT_EQ(v[1], small);
  EXPECT_EQ(v[2], big);
  EXPECT_EQ(v[3], big);
  EXPECT_EQ(GetIntegerArgumentsAnyBase("0x1ffffffff -0x1ffffffff", nullptr, v, 2), 2);
  EXPECT_EQ(v[0], big);
  EXPECT_EQ(v[1], small);
  int units[2];
  EXPECT_EQ(GetSuffixedIntegerArguments("99999999999p -99999999999w", nullptr, v, 2, "pw", units), 2);
  EXPECT_EQ(v[0], big);
  EXPECT_EQ(units[0], 1);
  EXPECT_EQ(v[1], small);
  EXPECT_EQ(units[1], 2);
  int w = 0, h = 0;
  EXPECT_EQ(GetRectangleArguments("99999999999x-99999999999", &w, &h), 2);
  EXPECT_EQ(w, big);
  EXPECT_EQ(h, small);
  int u1 = 7, u2 = 7;
  EXPECT_EQ(GetTwoPercentArguments("99999999999p -99999999999", &w, &h, &u1, &u2), 2);
  EXPECT_EQ(w, big);
  EXPECT_EQ(u1, 100);
  EXPECT_EQ(h, small);
  EXPECT_EQ(u2, 7);
  // Scaling by a unit saturates as well.
  const int table[] = {100, 1600};
  EXPECT_EQ(SuffixToPercentValue(big, 1, table), big);
  EXPECT_EQ(SuffixToPercentValue(small, 1, table), small);
  EXPECT_EQ(ApplyUnit(big, 1600), big);
  EXPECT_EQ(ApplyUnit(small, 100), small);
  EXPECT_EQ(ApplyUnit(-50, 1600), -800);
  EXPECT_EQ(SaturateInt(-5000000000LL), small);
  EXPECT_EQ(SaturateInt(5000000000LL), big);
}

TEST(GetRectangleArguments, WidthByHeight)
{
  int w = -1, h = -1;
  const char *text = "640x480 rest";
  EXPECT_EQ(GetRectangleArguments(text, &w, &h), 2);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  w = h = -1;
  EXPECT_EQ(GetRectangleArguments("640", &w, &h), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(GetRectangleArguments("", &w, &h), 0);
}

TEST(GetTwoPercentArguments, Table)
{
  struct Row {
    const char *in;
    int ret;
    int v1, v2, u1, u2;
  } rows[] = {
    {"50 50p", 2, 50, 50, 7, 100},
    {"50p 25", 2, 50, 25, 100, 7},
    {"640x480", 2, 640, 480, 7, 7},
    {"50", 0, 50, 0, 7, 7},
    {"", 0, 0, 0, 7, 7},
    {"-10 -20P", 2, -10, -20, 7, 100},
  };
  for (const Row &r : rows) {
    int v1 = -1, v2 = -1, u1 = 7, u2 = 7;
    EXPECT_EQ(GetTwoPercentArguments(r.in, &v1, &v2, &u1, &u2), r.ret) << r.in;
    if (r.ret == 2) {
      EXPECT_EQ(v1, r.v1) << r.in;
      EXPECT_EQ(v2, r.v2) << r.in;
    }
    EXPECT_EQ(u1, r.u1) << r.in;
    EXPECT_EQ(u2, r.u2) << r.in;
  }
}

TEST(GetOnePercentArgument, UnitAndValue)
{
  int v = 5, u = 3;
  EXPECT_EQ(GetOnePercentArgument("25p", &v, &u), 1);
  EXPECT_EQ(v, 25);
  EXPECT_EQ(u, 100);
  u = 3;
  EXPECT_EQ(GetOnePercentArgument("25", &v, &u), 1);
  EXPECT_EQ(u, 3);
  EXPECT_LE(GetOnePercentArgument("abc", &v, &u), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(GetOnePercentArgument(nullptr, &v, &u), 0);
}

TEST(ParseToggleArgument, Table)
{
  struct Row {
    const char *in;
    char no_toggle;
    int ret;
    const char *rest;
  } rows[] = {
    {"On x", 0, 1, "x"},     {"off", 0, 0, ""},       {"toggle x", 0, -1, "x"}, {"toggle x", 1, 9, "toggle x"},
    {"maybe", 0, 9, "maybe"}, {"", 0, 9, ""},         {"YES", 0, 1, ""},        {"no", 0, 0, ""},
    {"True", 0, 1, ""},      {"false", 0, 0, ""},     {"t", 0, 1, ""},          {"F", 0, 0, ""},
    {"y", 0, 1, ""},         {"n", 0, 0, ""},         {"onx", 0, 9, "onx"},
  };
  for (const Row &r : rows) {
    char *rest = nullptr;
    EXPECT_EQ(ParseToggleArgument(r.in, &rest, 9, r.no_toggle), r.ret) << r.in;
    EXPECT_EQ(str(rest), r.rest) << r.in;
  }
  EXPECT_EQ(ParseToggleArgument(nullptr, nullptr, 4, 0), 4);
}

TEST(GetModuleResource, Table)
{
  struct Row {
    const char *in;
    const char *resource;
    const char *rest; // "=" means the input itself
  } rows[] = {
    {"*MyPagerBack blue", "Back", "blue"},
    {"*mypagerFont fixed", "Font", "fixed"},
    {"*OtherBack blue", nullptr, "="},
    {"MyPagerBack blue", nullptr, "="},
    {"", nullptr, ""},
    {"   ", nullptr, ""},
    {"*MyPager x", "", "x"},
  };
  for (const Row &r : rows) {
    char *res = (char *)"unset";
    char *rest = GetModuleResource(r.in, &res, "MyPager");
    EXPECT_EQ(take(res), str(r.resource)) << r.in;
    if (strcmp(r.rest, "=") == 0)
      EXPECT_EQ(rest, r.in) << r.in;
    else
      EXPECT_EQ(str(rest), r.rest) << r.in;
  }
  char *res = (char *)"unset";
  const char *line = "*MyPagerBack";
  EXPECT_EQ(GetModuleResource(line, &res, nullptr), line);
  EXPECT_EQ(res, nullptr);
}

TEST(GetFileNameFromPath, AfterLastSlash)
{
  EXPECT_EQ(take(GetFileNameFromPath("/usr/lib/tarq/TarqPager")), "TarqPager");
  EXPECT_EQ(take(GetFileNameFromPath("TarqPager")), "TarqPager");
  EXPECT_EQ(take(GetFileNameFromPath("dir/")), "");
}
