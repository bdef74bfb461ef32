// Tests of allocation, the string helpers and wildcard matching.
#include <gtest/gtest.h>

#include "owned_string.h"

#include "Strings.h"
#include "safemalloc.h"
#include "wild.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/resource.h>

using tarq_test::take;

TEST(SafeMalloc, NonPositiveLengthGivesOneByte)
{
  for (int len : {0, -5}) {
    char *p = (char *)safemalloc(len);
    ASSERT_NE(p, nullptr);
    p[0] = 'x'; // one usable byte; ASan reports if there is none
    free(p);
  }
}

// A failed allocation prints the operation and size and exits 1. The child is a
// fresh process, so the sanitizer's allocator can be told to return null (it
// then prints a warning line of its own first).
TEST(SafeMallocDeathTest, FailurePrintsOperationAndSize)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char *old = getenv("ASAN_OPTIONS");
  std::string saved = old ? old : "";
  setenv("ASAN_OPTIONS", (saved + ":allocator_may_return_null=1:max_allocation_size_mb=64").c_str(), 1);
  auto limit_memory = [] {
#ifndef __SANITIZE_ADDRESS__
    struct rlimit rl = {256UL << 20, 256UL << 20};
    setrlimit(RLIMIT_AS, &rl);
#endif
  };
  EXPECT_EXIT((limit_memory(), safemalloc(INT_MAX)), testing::ExitedWithCode(1),
              "(^|\n)malloc of 2147483647 bytes failed\\. Exiting\n$");
  // calloc reports the size of one element, not the product.
  EXPECT_EXIT((limit_memory(), safecalloc(INT_MAX, 1000)), testing::ExitedWithCode(1),
              "(^|\n)calloc of 1000 bytes failed\\. Exiting\n$");
  EXPECT_EXIT((limit_memory(), saferealloc(nullptr, INT_MAX)), testing::ExitedWithCode(1),
              "(^|\n)realloc of 2147483647 bytes failed\\. Exiting\n$");
  if (old)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
}

TEST(CatString3, NullsAndConcatenation)
{
  EXPECT_STREQ(CatString3(nullptr, nullptr, nullptr), "");
  EXPECT_STREQ(CatString3("a", nullptr, "b"), "ab");
  EXPECT_STREQ(CatString3("x", "yy", "zzz"), "xyyzzz");
}

TEST(CatString3, GrowsInStepsOf256AndNeverShrinks)
{
  std::string big(300, 'q');
  char *p = CatString3(big.c_str(), nullptr, nullptr);
  EXPECT_EQ(strlen(p), 300u);
  // The capacity is now 512: all of it is writable (ASan checks).
  memset(p, 'w', 511);
  p[511] = 0;
  char *q = CatString3("short", nullptr, nullptr);
  EXPECT_EQ(p, q);
  EXPECT_STREQ(q, "short");
  memset(q, 'w', 511);
  q[511] = 0;
}

TEST(CopyString, FirstLineTrimmed)
{
  struct Row {
    const char *in;
    const char *out;
  } rows[] = {
    {"  Foo bar  \nsecond line", "Foo bar"},
    {"\nabc", ""},
    {"\t x y \t", "x y"},
    {"", ""},
    {"   ", ""},
  };
  for (const Row &r : rows) {
    char *d = (char *)"untouched";
    CopyString(&d, r.in);
    EXPECT_EQ(take(d), r.out) << "input: " << r.in;
  }
  char *d = (char *)"x";
  CopyString(&d, nullptr);
  EXPECT_EQ(d, nullptr);
}

TEST(CopyStringWithQuotes, LeadingQuoteRemoved)
{
  struct Row {
    const char *in;
    const char *out;
  } rows[] = {
    {"  \"abc\"", "abc"},
    {"\"abc", "abc"},
    {"abc\"", "abc\""},
    {"  plain text  ", "plain text"},
    {"\"a\"b\"", "a\"b"},
    {"\t\"abc\"", "\"abc\""}, // only blanks are skipped before the quote
  };
  for (const Row &r : rows) {
    char *d = nullptr;
    CopyStringWithQuotes(&d, r.in);
    EXPECT_EQ(take(d), r.out) << "input: " << r.in;
  }
  char *d = (char *)"x";
  CopyStringWithQuotes(&d, nullptr);
  EXPECT_EQ(d, nullptr);
}

TEST(Stripcpy, BothEndsOnly)
{
  EXPECT_EQ(take(stripcpy(" \t a\nb \n")), "a\nb");
  EXPECT_EQ(take(stripcpy("")), "");
  EXPECT_EQ(stripcpy(nullptr), nullptr);
}

TEST(StrEquals, CaseBlindWithNulls)
{
  struct Row {
    const char *a;
    const char *b;
    int eq;
  } rows[] = {
    {nullptr, nullptr, 1}, {"Abc", "aBC", 1}, {"a", nullptr, 0}, {nullptr, "a", 0}, {"ab", "abc", 0}, {"", "", 1},
  };
  for (const Row &r : rows)
    EXPECT_EQ(StrEquals(r.a, r.b), r.eq) << (r.a ? r.a : "null") << " / " << (r.b ? r.b : "null");
}

TEST(StrHasPrefix, CaseBlindWithNulls)
{
  struct Row {
    const char *s;
    const char *prefix;
    int has;
  } rows[] = {
    {"PipeRead x", "piperead", 1}, {"abc", nullptr, 1}, {nullptr, "a", 0},   {nullptr, nullptr, 1},
    {"abc", "", 1},                {"ab", "abc", 0},    {"Exec", "ex", 1},   {"Exec", "xe", 0},
  };
  for (const Row &r : rows)
    EXPECT_EQ(StrHasPrefix(r.s, r.prefix), r.has) << (r.s ? r.s : "null") << " / " << (r.prefix ? r.prefix : "null");
}

TEST(QuoteString, EscapesSingleQuotesAndChains)
{
  char buf[2 * 4 + 3];
  char *end = QuoteString(buf, "it's");
  EXPECT_STREQ(buf, "'it\\'s'");
  EXPECT_EQ(end, buf + 7);
  EXPECT_EQ(*end, 0);

  char two[32];
  QuoteString(QuoteString(two, "a"), "b");
  EXPECT_STREQ(two, "'a''b'");
}

TEST(QuoteEscapeString, EscaperPerCharacter)
{
  const char *src = "a\"b\\c";
  const char *escape = "\"\\";
  const char *escaper = "\\\\";
  unsigned int n = QuoteEscapeStringLength(src, escape);
  EXPECT_EQ(n, 2u + 5u + 2u);
  std::string buf(n + 1, '\xff');
  char *end = QuoteEscapeString(buf.data(), src, '"', escape, escaper);
  EXPECT_STREQ(buf.c_str(), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(end - buf.data(), (long)n);

  // Different escapers per escaped character.
  char out[16];
  QuoteEscapeString(out, "x$y", '\'', "$", "%");
  EXPECT_STREQ(out, "'x%$y'");
}

TEST(EscapeString, ExactSize)
{
  char *s = EscapeString("a b'c", " '", '\\');
  EXPECT_STREQ(s, "a\\ b\\'c");
  // Exactly 1 + strlen + escapes bytes; ASan reports a write past them.
  EXPECT_EQ(strlen(s) + 1, 1 + 5 + 2u);
  free(s);
  EXPECT_EQ(take(EscapeString("", "x", '\\')), "");
}

TEST(MatchWildcards, Table)
{
  struct Row {
    const char *pattern;
    const char *string;
    int match;
  } rows[] = {
    {"x*", "x", 1},
    {"*", "", 1},
    {"?", "", 0},
    {"a\\*", "a*", 1},
    {"a\\*", "ab", 0},
    {"Xterm", "xterm", 0},
    {"*b*", "abc", 1},
    {"*b*", "acd", 0},
    {"a?c", "abc", 1},
    {"a?c", "ac", 0},
    {"*.c", "main.c", 1},
    {"*.c", "main.cc", 0},
    {"a*b*c", "aXbYc", 1},
    {"a*b", "a", 0},
    {"abc\\", "abc", 0},   // a lone backslash at the end never matches
    {"ab\\", "abc", 0},
    {"\\?", "?", 1},
    {"\\?", "x", 0},
    {"", "", 1},
    {"", "a", 0},
    {"**", "", 0},         // only a single star matches the empty rest
    {"a**", "a", 0},
    {"*a", "aaa", 1},
  };
  for (const Row &r : rows)
    EXPECT_EQ(matchWildcards(r.pattern, r.string), r.match) << r.pattern << " ~ " << r.string;
}

namespace {

// The matching rules written as plain backtracking: the answers the fast matcher must give.
int backtracking_match(const char *pattern, const char *string)
{
  while (*string && *pattern) {
    switch (*pattern) {
    case '?':
      string++;
      pattern++;
      break;
    case '*':
      pattern++;
      if (!*pattern)
        return 1;
      for (; *string; string++)
        if (backtracking_match(pattern, string))
          return 1;
      return 0;
    case '\\':
      pattern++;
      if (!*pattern || *pattern != *string)
        return 0;
      string++;
      pattern++;
      break;
    default:
      if (*pattern != *string)
        return 0;
      string++;
      pattern++;
      break;
    }
  }
  if (!*string && !*pattern)
    return 1;
  return !*string && strcmp(pattern, "*") == 0;
}

// Every word of up to max_len characters over the alphabet.
std::vector<std::string> all_words(const std::string &alphabet, size_t max_len)
{
  std::vector<std::string> words = {""};
  for (size_t i = 0; i < words.size(); i++)
    if (words[i].size() < max_len)
      for (char c : alphabet)
        words.push_back(words[i] + c);
  return words;
}

} // namespace

TEST(MatchWildcards, SameAnswersAsBacktrackingForAllShortWords)
{
  std::vector<std::string> patterns = all_words("ab*?\\", 5);
  std::vector<std::string> strings = all_words("ab*?\\", 4);
  int mismatches = 0;
  for (const std::string &p : patterns)
    for (const std::string &s : strings)
      if (matchWildcards(p.c_str(), s.c_str()) != backtracking_match(p.c_str(), s.c_str()) && ++mismatches < 10)
        ADD_FAILURE() << "'" << p << "' ~ '" << s << "'";
  EXPECT_EQ(mismatches, 0);
}

TEST(MatchWildcards, ManyStarsCostPatternTimesText)
{
  // Backtracking tries every way to share 60 characters among 40 stars.
  std::string stars(40, '*');
  std::string text(60, 'a');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(matchWildcards((stars + "x").c_str(), text.c_str()), 0);
  EXPECT_EQ(matchWildcards((stars + "a").c_str(), text.c_str()), 1);
  std::string long_text(20000, 'a');
  EXPECT_EQ(matchWildcards("*a*a*a*a*a*b", long_text.c_str()), 0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(ms.count(), 2000);
}

TEST(MatchWildcards, NullArguments)
{
  EXPECT_EQ(matchWildcards(nullptr, nullptr), 1);
  EXPECT_EQ(matchWildcards("*", nullptr), 1);
  EXPECT_EQ(matchWildcards("a*", nullptr), 0);
  EXPECT_EQ(matchWildcards(nullptr, "abc"), 1);
}
