// Tests of the colorset array and its text line: growth, the exact line, parsing, rejection and the round trip.
#include <gtest/gtest.h>

#include "Colorset.h"

#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

// Each test starts with an empty array, as a fresh program does.
class ColorsetLine : public ::testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The members are static so that the static load() can share them. free() accepts only null or a
  // heap block, so a test that points Colorset at other storage must clear it before TearDown gets
  // here.
  static void reset()
  {
    free(Colorset);
    Colorset = nullptr;
    nColorsets = 0;
  }
  // Hands LoadColorset a writable copy of the text, which starts after the word "Colorset", and
  // keeps the return value in last_result. Returns the copy as the call left it.
  static std::string load(const char *text)
  {
    std::string s = text;
    last_result = LoadColorset(s.data());
    return s;
  }
  // The colorset number of the last load(), or -1 if the line was refused. reset() does not clear
  // it, so read it only after a load() in the same test.
  static inline int last_result;
};

// Builds the record that example_line spells out. The memset also clears the padding and every
// member not set below, which lets a test compare whole records with memcmp.
colorset_t example_record()
{
  colorset_t cs;
  memset(&cs, 0, sizeof(cs));
  cs.fg = 0;
  cs.bg = 0xbebebe;
  cs.hilite = 0xffffff;
  cs.shadow = 0x5f5f5f;
  cs.fg_alpha_percent = 100;
  cs.icon_alpha_percent = 100;
  return cs;
}

// The colorset number comes first, then twenty values, all in hex: both alpha percentages of 100
// appear as 64.
const char *example_line = "Colorset 3 0 bebebe ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 64";

TEST_F(ColorsetLine, DumpWritesTheExampleLine)
{
  colorset_t cs = example_record();
  EXPECT_STREQ(DumpColorset(3, &cs), example_line);
}

// Neighbouring members hold different values, so two swapped neighbours would change the line. The
// last two are written in decimal here and come out in hex: 30 as 1e, 80 as 50.
TEST_F(ColorsetLine, DumpPutsIconTintBeforeIconAlphaAndEveryFieldInWireOrder)
{
  colorset_t cs;
  memset(&cs, 0, sizeof(cs));
  cs.fg = 1;
  cs.bg = 2;
  cs.hilite = 3;
  cs.shadow = 4;
  cs.fgsh = 5;
  cs.tint = 6;
  cs.icon_tint = 7;
  cs.pixmap = 0x8;
  cs.shape_mask = 0x9;
  cs.fg_alpha_percent = 0xa;
  cs.width = 0xb;
  cs.height = 0xc;
  cs.pixmap_type = 5;
  cs.shape_width = 0xd;
  cs.shape_height = 0xe;
  cs.shape_type = 2;
  cs.tint_percent = 0xf;
  cs.do_dither_icon = 1;
  cs.icon_tint_percent = 30;
  cs.icon_alpha_percent = 80;
  EXPECT_STREQ(DumpColorset(0x1f, &cs), "Colorset 1f 1 2 3 4 5 6 7 8 9 a b c 5 d e 2 f 1 1e 50");
}

TEST_F(ColorsetLine, DumpOfLargestValuesFitsAndUsesLowerCaseHex)
{
  colorset_t cs;
  memset(&cs, 0xff, sizeof(cs));
  // The memset leaves every bit field at its maximum, such as 7f for a 7-bit percentage and fff
  // for a 12-bit size. The colours and pixmap ids are set again because an unsigned long may have
  // 64 bits, which would print as sixteen digits instead of eight.
  cs.fg = cs.bg = cs.hilite = cs.shadow = cs.fgsh = cs.tint = cs.icon_tint = 0xffffffffUL;
  cs.pixmap = cs.shape_mask = 0xffffffffUL;
  std::string line = DumpColorset(0x7fffffff, &cs);
  EXPECT_EQ(line, "Colorset 7fffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff "
                  "ffffffff 7f fff fff 7 fff fff 3 7f 1 7f 7f");
}

TEST_F(ColorsetLine, LoadOfTheExampleReproducesEveryMember)
{
  colorset_t want = example_record();
  std::string line = DumpColorset(3, &want);
  ASSERT_EQ(line.rfind("Colorset ", 0), 0u);
  // Skips the word but keeps the space after it, so the loader has to accept leading blanks.
  load(line.c_str() + strlen("Colorset"));
  ASSERT_EQ(last_result, 3);
  // Number 3 needs the indexes 0 to 3, hence four records.
  ASSERT_EQ(nColorsets, 4);
  EXPECT_EQ(memcmp(&Colorset[3], &want, sizeof(want)), 0);
  EXPECT_STREQ(DumpColorset(3, &Colorset[3]), example_line);
}

// Takes several bit fields to their limits: 4095 fills 12 bits, 127 fills 7 and 3 fills 2. Members
// are compared one by one so that a failure names the one that was lost.
TEST_F(ColorsetLine, RoundTripOfEveryFieldAtItsWidth)
{
  colorset_t want;
  memset(&want, 0, sizeof(want));
  want.fg = 0x123456;
  want.bg = 0xfedcba;
  want.hilite = 0xffffffffUL;
  want.shadow = 1;
  want.fgsh = 0xabcdef;
  want.tint = 0x10;
  want.icon_tint = 0x20;
  want.pixmap = ParentRelative;
  want.shape_mask = 0x2a00007;
  want.fg_alpha_percent = 55;
  want.width = 4095;
  want.height = 17;
  want.pixmap_type = 6;
  want.shape_width = 1;
  want.shape_height = 4095;
  want.shape_type = 3;
  want.tint_percent = 100;
  want.do_dither_icon = 1;
  want.icon_tint_percent = 127;
  want.icon_alpha_percent = 0;
  std::string line = DumpColorset(12, &want);
  load(line.c_str() + strlen("Colorset"));
  ASSERT_EQ(last_result, 12);
  const colorset_t &got = Colorset[12];
  EXPECT_EQ(got.fg, want.fg);
  EXPECT_EQ(got.bg, want.bg);
  EXPECT_EQ(got.hilite, want.hilite);
  EXPECT_EQ(got.shadow, want.shadow);
  EXPECT_EQ(got.fgsh, want.fgsh);
  EXPECT_EQ(got.tint, want.tint);
  EXPECT_EQ(got.icon_tint, want.icon_tint);
  EXPECT_EQ(got.pixmap, (Pixmap)ParentRelative);
  EXPECT_EQ(got.shape_mask, want.shape_mask);
  EXPECT_EQ(got.fg_alpha_percent, want.fg_alpha_percent);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.pixmap_type, want.pixmap_type);
  EXPECT_EQ(got.shape_width, want.shape_width);
  EXPECT_EQ(got.shape_height, want.shape_height);
  EXPECT_EQ(got.shape_type, want.shape_type);
  EXPECT_EQ(got.tint_percent, want.tint_percent);
  EXPECT_EQ(got.do_dither_icon, want.do_dither_icon);
  EXPECT_EQ(got.icon_tint_percent, want.icon_tint_percent);
  EXPECT_EQ(got.icon_alpha_percent, want.icon_alpha_percent);
}

// The array starts empty and no line here is accepted, so a null Colorset after each one shows
// that the line was refused before anything was allocated. The fifth line has all twenty values,
// but the last is not hex.
TEST_F(ColorsetLine, RejectedLinesLeaveTheArrayUntouched)
{
  const char *rejected[] = {
    "",
    "   ",
    "zz 0 bebebe ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 64",
    // 19 values after the number
    "3 0 bebebe ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0",
    "3 0 bebebe ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 g",
    "3",
  };
  for (const char *text : rejected) {
    SCOPED_TRACE(text);
    load(text);
    EXPECT_EQ(last_result, -1);
    EXPECT_EQ(nColorsets, 0);
    EXPECT_EQ(Colorset, nullptr);
  }
  // Called directly, since load() would build a std::string from the null pointer, which is
  // undefined.
  EXPECT_EQ(LoadColorset(nullptr), -1);
  EXPECT_EQ(nColorsets, 0);
}

// The sixteen values 0 to f and four 1s make up the twenty; 99 and the word after it are left
// over. The number may carry a 0x prefix and be followed by a tab.
TEST_F(ColorsetLine, TwentyFirstValueIsIgnoredAndSpacingIsFree)
{
  load("  0x2\t0 1 2 3 4 5 6 7 8 9 a b c d e f 1 1 1 1 99 trailing");
  EXPECT_EQ(last_result, 2);
  EXPECT_EQ(Colorset[2].icon_alpha_percent, 1u);
  EXPECT_EQ(Colorset[2].bg, 1ul);
}

// Wide values are neither refused nor clamped but cut to the width of their field: 1000 loses its
// only set bit in 12 bits and gives 0, 1001 gives 1, and c8 in 7 bits gives 48.
TEST_F(ColorsetLine, ValuesTooWideKeepOnlyTheirLowBits)
{
  load("1 0 0 0 0 0 0 0 0 0 ff 1000 1fff f 1001 0 7 80 2 81 c8");
  ASSERT_EQ(last_result, 1);
  const colorset_t &cs = Colorset[1];
  EXPECT_EQ(cs.fg_alpha_percent, 0x7fu);
  EXPECT_EQ(cs.width, 0u);
  EXPECT_EQ(cs.height, 0xfffu);
  EXPECT_EQ(cs.pixmap_type, 7u);
  EXPECT_EQ(cs.shape_width, 1u);
  EXPECT_EQ(cs.shape_type, 3u);
  EXPECT_EQ(cs.tint_percent, 0u);
  EXPECT_EQ(cs.do_dither_icon, 0u);
  EXPECT_EQ(cs.icon_tint_percent, 1u);
  EXPECT_EQ(cs.icon_alpha_percent, 0x48u);
}

// The first line makes every member nonzero, so any member the second load passed over would still
// show in the memcmp.
TEST_F(ColorsetLine, LoadOverwritesTheWholeRecord)
{
  load("0 1 2 3 4 5 6 7 8 9 a b c 1 d e 1 f 1 1e 50");
  ASSERT_EQ(last_result, 0);
  load("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  ASSERT_EQ(last_result, 0);
  colorset_t zero;
  memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(memcmp(&Colorset[0], &zero, sizeof(zero)), 0);
}

// AllocColorset(n) makes index n valid, so the count becomes n + 1. It only ever grows the array.
TEST_F(ColorsetLine, AllocZeroesAFreshArrayThenCopiesColorsetZero)
{
  AllocColorset(2);
  ASSERT_EQ(nColorsets, 3);
  colorset_t zero;
  memset(&zero, 0, sizeof(zero));
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(memcmp(&Colorset[i], &zero, sizeof(zero)), 0) << i;
  // Records 1 and 2 already exist and do not follow this change; only records added later copy
  // record 0 as it is at that moment.
  Colorset[0].fg = 0x111;
  Colorset[0].tint_percent = 40;
  Colorset[1].fg = 0x222;
  AllocColorset(1); // below nColorsets: nothing happens
  AllocColorset(-4);
  EXPECT_EQ(nColorsets, 3);
  EXPECT_EQ(Colorset[1].fg, 0x222ul);
  AllocColorset(5);
  ASSERT_EQ(nColorsets, 6);
  for (int i = 3; i <= 5; i++)
    EXPECT_EQ(memcmp(&Colorset[i], &Colorset[0], sizeof(colorset_t)), 0) << i;
  EXPECT_EQ(Colorset[1].fg, 0x222ul);
}

// Growing from 3 to 8 records fills 3 to 7 with copies of record 0, then the line overwrites
// record 7, whose bg becomes 2 instead of abc.
TEST_F(ColorsetLine, LoadingANewNumberGrowsWithCopiesOfColorsetZero)
{
  AllocColorset(2);
  Colorset[0].bg = 0xabc;
  load("7 1 2 3 4 5 6 7 8 9 a b c 1 d e 1 f 1 1e 50");
  ASSERT_EQ(last_result, 7);
  ASSERT_EQ(nColorsets, 8);
  for (int i = 3; i <= 6; i++)
    EXPECT_EQ(Colorset[i].bg, 0xabcul) << i;
  EXPECT_EQ(Colorset[7].bg, 2ul);
}

// The lines give the number in hex while the messages print it in decimal: 98967f is 9999999. The
// other two exceed a signed 32-bit int and must be reported as large positive numbers, not taken
// for negative ones.
TEST_F(ColorsetLine, HugeNumbersAreReportedAndIgnored)
{
  struct {
    const char *line;
    const char *message;
  } cases[] = {
    {"98967f 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
     "[tarqlibs][LoadColorset]: ERROR -- colorset number 9999999 is too big (the largest is 9999)\n"},
    {"80000000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
     "[tarqlibs][LoadColorset]: ERROR -- colorset number 2147483648 is too big (the largest is 9999)\n"},
    {"ffffffff 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
     "[tarqlibs][LoadColorset]: ERROR -- colorset number 4294967295 is too big (the largest is 9999)\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.line);
    testing::internal::CaptureStderr();
    load(c.line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(last_result, -1);
    EXPECT_EQ(nColorsets, 0);
  }
  testing::internal::CaptureStderr();
  AllocColorset(99999999);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[tarqlibs][AllocColorset]: ERROR -- colorset number 99999999 is too big (the largest is 9999)\n");
  EXPECT_EQ(nColorsets, 0);
  // The largest number allowed is still accepted and brings the count to exactly MAX_COLORSETS.
  AllocColorset(MAX_COLORSETS - 1);
  EXPECT_EQ(nColorsets, MAX_COLORSETS);
}

// Checks that colorset_get steps by colorset_record_size rather than by sizeof(colorset_t), as
// plain indexing of Colorset would.
TEST_F(ColorsetLine, RecordsOfALargerArrayAreReachedByTheRecordSize)
{
  // The window manager's records carry private members after the public ones.
  struct big_record {
    colorset_t pub;
    int priv[5];
  };
  static big_record big[4];
  memset(big, 0, sizeof(big));
  big[2].pub.fg = 0x42;
  Colorset = &big[0].pub;
  nColorsets = 3;
  colorset_record_size = sizeof(big_record);
  EXPECT_EQ(colorset_get(2), &big[2].pub);
  EXPECT_EQ(colorset_get(2)->fg, 0x42ul);
  // The storage holds a fourth record, but nColorsets is 3, so the count sets the limit.
  EXPECT_EQ(colorset_get(3), nullptr);
  EXPECT_EQ(colorset_get(-1), nullptr);
  // reset() does not restore the record size, and its free() must not see the static array, so all
  // three are put back here. The checks above are EXPECTs, which do not leave the test early and
  // skip these lines.
  colorset_record_size = sizeof(colorset_t);
  Colorset = nullptr;
  nColorsets = 0;
}

} // namespace
