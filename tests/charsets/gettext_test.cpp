// Tests of the message catalogue search list: LocalePath and its '+' rules, search order and rebinding.
#include <gtest/gtest.h>

#include "text_test_util.h"

#include "TGettext.h"

#include <libintl.h>
#include <stdlib.h>
#include <string>
#include <vector>

using text_test::capture_stderr;

namespace {

// The directories below are built from this string, so it has to be defined before them. It ends
// in a slash, which is why the case with the environment variable expects a double slash before
// "A".
const std::string base = std::string(TARQ_BUILD_DIR) + "/tests/charsets/locale/";
const std::string dirA = base + "A";
const std::string dirB = base + "B";
const std::string dirD = base + "D";

class Catalogues : public ::testing::Test
{
protected:
  // Runs once, before the first test. LC_ALL and LC_MESSAGES take precedence over LANG and are
  // therefore cleared, and gettext ignores LANGUAGE in the plain C locale.
  static void SetUpTestSuite()
  {
    // The catalogues are in the language "xx", chosen through LANGUAGE in a UTF-8 locale.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "xx", 1);
    TGettextInit("tarqtest", dirD.c_str(), "tarqtest");
  }
  // The search list outlives a test, and an empty path brings it back to the single default entry.
  void SetUp() override
  {
    TGettextSetLocalePath("");
  }
  static std::string printed()
  {
    return capture_stderr([] { TGettextPrintLocalePath(0); });
  }
  static std::string list(const std::vector<std::pair<std::string, std::string>> &entries)
  {
    std::string s = "tarq NLS gettext path:\n";
    for (auto &e : entries)
      s += "  dir: " + e.first + ", domain: " + e.second + "\n";
    return s;
  }
  static std::string tr(const char *s)
  {
    return TGettext(const_cast<char *>(s));
  }
};

} // namespace

TEST_F(Catalogues, DefaultEntry)
{
  EXPECT_EQ(printed(), list({{dirD, "tarqtest"}}));
  EXPECT_EQ(tr("Shared"), "Shared from D");
  // A message without translation comes back as the same pointer, not as a copy. The test needs an
  // array whose address it knows, as tr() would lose the pointer.
  char nowhere[] = "Nowhere";
  EXPECT_EQ(TGettext(nowhere), nowhere);
  EXPECT_EQ(TGettext(NULL), nullptr);
}

TEST_F(Catalogues, LocalePathEntries)
{
  setenv("TARQ_TEST_CATALOGUES", base.c_str(), 1);
  struct Case
  {
    std::string path;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // A colon separates entries and a semicolon separates directory from domain. A missing part is
  // filled from the default, so dirB alone gets the domain tarqtest and ";tarqtestB" gets dirD. A
  // relative directory is replaced by dirD too.
  const std::vector<Case> cases = {
    {dirA + ";tarqtestA:+:" + dirB + ";tarqtestB", {{dirA, "tarqtestA"}, {dirD, "tarqtest"}, {dirB, "tarqtestB"}}},
    {dirA + ";tarqtestA:" + dirB + ";tarqtestB", {{dirA, "tarqtestA"}, {dirB, "tarqtestB"}}},
    {"+:" + dirB + ";tarqtestB", {{dirD, "tarqtest"}, {dirB, "tarqtestB"}}},
    {dirA + ";tarqtestA:+", {{dirA, "tarqtestA"}, {dirD, "tarqtest"}}},
    {dirB, {{dirB, "tarqtest"}}},
    {";tarqtestB", {{dirD, "tarqtestB"}}},
    {"relative/dir;tarqtestA", {{dirD, "tarqtestA"}}},
    {"$TARQ_TEST_CATALOGUES/A;tarqtestA", {{base + "/A", "tarqtestA"}}},
    {"", {{dirD, "tarqtest"}}},
    {"NONE", {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.path);
    // A '+' stands for the list in force, so each case starts from the default; "+:" with dirB
    // then gives D followed by B.
    TGettextSetLocalePath("");
    TGettextSetLocalePath(c.path.c_str());
    EXPECT_EQ(printed(), list(c.entries));
  }
}

TEST_F(Catalogues, PlusKeepsTheCurrentList)
{
  TGettextSetLocalePath((dirA + ";tarqtestA").c_str());
  TGettextSetLocalePath(("+:" + dirB + ";tarqtestB").c_str());
  // The '+' also works at the end of an entry without a colon. The list was A, B after the second
  // call, so the new entry goes in front of both.
  TGettextSetLocalePath((dirD + ";tarqtestB+").c_str());
  EXPECT_EQ(printed(), list({{dirD, "tarqtestB"}, {dirA, "tarqtestA"}, {dirB, "tarqtestB"}}));
}

TEST_F(Catalogues, TwoPlusSignsAreRefused)
{
  TGettextSetLocalePath((dirA + ";tarqtestA").c_str());
  std::string path = dirB + ";tarqtestB:+:+" + dirB;
  std::string err = capture_stderr([&] { TGettextSetLocalePath(path.c_str()); });
  EXPECT_EQ(err, "[tarqtest][SetLocalePath]: To many '+' in locale path specification: " + path + "\n");
  // A refused path leaves the earlier list in force, not the default one.
  EXPECT_EQ(printed(), list({{dirA, "tarqtestA"}}));
}

TEST_F(Catalogues, SearchOrderAndRebinding)
{
  TGettextSetLocalePath((dirA + ";tarqtestA:+:" + dirB + ";tarqtestB").c_str());
  EXPECT_EQ(tr("Shared"), "Shared from A");
  // Both D and B have this message, and D wins because it stands earlier in the list.
  EXPECT_EQ(tr("D and B"), "D and B from D");
  EXPECT_EQ(tr("B only"), "B only from B");
  // The last lookup left the third entry bound; the next one starts again at the first.
  EXPECT_STREQ(textdomain(NULL), "tarqtestB");
  EXPECT_EQ(tr("A only"), "A only from A");
  EXPECT_STREQ(textdomain(NULL), "tarqtestA");
  char nowhere[] = "Nowhere";
  EXPECT_EQ(TGettext(nowhere), nowhere);

  // The program's domain looked up in another directory.
  TGettextSetLocalePath(dirB.c_str());
  EXPECT_EQ(tr("Shared"), "Shared from B with the program's domain");
  // The catalogue for the program's domain in B lacks this message and no other entry is left to
  // try, so the text comes back untranslated.
  EXPECT_EQ(tr("D and B"), "D and B");
}

TEST_F(Catalogues, NoneSwitchesTranslationOff)
{
  TGettextSetLocalePath("None");
  char shared[] = "Shared";
  EXPECT_EQ(TGettext(shared), shared);
  // The empty path also ends the switched-off state and restores the default entry.
  TGettextSetLocalePath("");
  EXPECT_EQ(tr("Shared"), "Shared from D");
}

TEST_F(Catalogues, CopyIsTrimmedToItsFirstLine)
{
  // The copy belongs to the caller, who releases it with free.
  char *c = TGettextCopy(const_cast<char *>("Padded"));
  EXPECT_STREQ(c, "Padded from D");
  free(c);
  EXPECT_EQ(TGettextCopy(NULL), nullptr);
}
