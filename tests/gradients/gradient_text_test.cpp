// Tests of gradient texts and index rules without a display: parsing, messages, clamping and the per-type colour index.
#include <gtest/gtest.h>

#include "Gradient.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ParseCase
{
  const char *name;
  const char *text;
  int ncolors; // 0: parse fails
  std::vector<std::string> colors;
  std::vector<int> perc;
  const char *message; // exact standard error text
};

class ParseGradientTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseGradientTable, GivesColoursSharesAndMessages)
{
  const ParseCase &c = GetParam();
  std::string text = c.text;
  char **colors = nullptr;
  int *perc = nullptr;
  int nsegs = -1;
  char *rest = nullptr;

  testing::internal::CaptureStderr();
  int n = ParseGradient(text.data(), &rest, &colors, &perc, &nsegs);
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(n, c.ncolors);
  EXPECT_EQ(err, c.message);
  if (n == 0)
    return;
  ASSERT_EQ(nsegs, (int)c.perc.size());
  for (int i = 0; i <= nsegs; i++)
    EXPECT_STREQ(colors[i], c.colors[i].c_str()) << "colour " << i;
  for (int i = 0; i < nsegs; i++)
    EXPECT_EQ(perc[i], c.perc[i]) << "share " << i;
  for (int i = 0; i <= nsegs; i++)
    free(colors[i]);
  free(colors);
  free(perc);
}

const ParseCase parse_cases[] = {
  {"TwoColours", "128 red blue", 128, {"red", "blue"}, {100}, ""},
  {"Segments", "10 2 red 30 green 70 blue", 10, {"red", "green", "blue"}, {30, 70}, ""},
  {"QuotedColour", "5 \"light blue\" black", 5, {"light blue", "black"}, {100}, ""},
  {"ClampedToTenThousand", "20000 red blue", 10000, {"red", "blue"}, {100}, ""},
  {"SegmentCountClampedUp", "10 0 red 50 blue", 10, {"red", "blue"}, {50}, ""},
  {"ShareThatIsNoNumberIsZero", "10 2 red x green 40 blue", 10, {"red", "green", "blue"}, {0, 40},
   ""},
  {"ShareBelowOneIsZero", "10 2 red -5 green 40 blue", 10, {"red", "green", "blue"}, {0, 40}, ""},
  {"OneColourIsIllegal", "1 red blue", 0, {}, {},
   "ParseGradient: illegal number of colors in gradient: '1 red blue'\n"},
  {"NoNumber", "red blue", 0, {}, {},
   "ParseGradient: illegal number of colors in gradient: 'red blue'\n"},
  {"Incomplete", "10 red", 0, {}, {}, "Incomplete gradient style: '10 red'\n"},
  {"TooFewSegments", "10 3 red 50 green 50 blue", 0, {}, {},
   "ParseGradient: too few gradient segments: '10 3 red 50 green 50 blue'\n"},
  {"Overflow", "10 2 red 2147483647 green 1 blue", 0, {}, {},
   "ParseGradient: multi gradient overflow: '10 2 red 2147483647 green 1 blue'\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, ParseGradientTable, ::testing::ValuesIn(parse_cases),
                         [](const testing::TestParamInfo<ParseCase> &i) { return i.param.name; });

TEST(ParseGradient, RestFollowsTheLastTokenRead)
{
  std::string text = "4 red blue and more";
  char **colors;
  int *perc;
  int nsegs;
  char *rest = nullptr;
  ASSERT_EQ(ParseGradient(text.data(), &rest, &colors, &perc, &nsegs), 4);
  EXPECT_STREQ(rest, "and more");
  free(colors[0]);
  free(colors[1]);
  free(colors);
  free(perc);
}

TEST(GradientType, LettersInEitherCaseAndMessageForOthers)
{
  for (char t : std::string("BCDHRSVYbcdhrsvy"))
    EXPECT_EQ(IsGradientTypeSupported(t), 1) << t;
  testing::internal::CaptureStderr();
  EXPECT_EQ(IsGradientTypeSupported('x'), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "XGradient type is not supported\n");
}

// The picture each rule paints, read through the index of a few telling pixels.
TEST(GradientIndex, LinearAndDiagonalRules)
{
  // H and V: colours run left to right and top to bottom.
  EXPECT_EQ(GradientColorIndex('H', 0, 3, 4, 4, 2), 0);
  EXPECT_EQ(GradientColorIndex('H', 1, 3, 4, 4, 2), 0);
  EXPECT_EQ(GradientColorIndex('H', 2, 0, 4, 4, 2), 1);
  EXPECT_EQ(GradientColorIndex('V', 3, 3, 4, 4, 2), 1);
  EXPECT_EQ(GradientColorIndex('V', 3, 1, 4, 4, 2), 0);
  // D from top-left to bottom-right, B from bottom-left to top-right.
  EXPECT_EQ(GradientColorIndex('D', 0, 0, 5, 5, 9), 0);
  EXPECT_EQ(GradientColorIndex('D', 4, 4, 5, 5, 9), 8);
  EXPECT_EQ(GradientColorIndex('B', 0, 4, 5, 5, 9), 0);
  EXPECT_EQ(GradientColorIndex('B', 4, 0, 5, 5, 9), 8);
  // A letter without a rule paints the first colour.
  EXPECT_EQ(GradientColorIndex('X', 3, 2, 5, 5, 9), 0);
}

TEST(GradientIndex, RadialRules)
{
  // S: first colour at the edges, last at the centre; C: first at the centre, last at a corner.
  EXPECT_EQ(GradientColorIndex('S', 0, 8, 17, 17, 9), 0);
  EXPECT_EQ(GradientColorIndex('S', 8, 8, 17, 17, 9), 8);
  EXPECT_EQ(GradientColorIndex('C', 8, 8, 17, 17, 9), 0);
  EXPECT_EQ(GradientColorIndex('C', 0, 0, 17, 17, 9), 8);
  // R sweeps counter-clockwise from the right-hand direction: right of centre is the start,
  // above it a quarter turn later, below it three quarters.
  EXPECT_EQ(GradientColorIndex('R', 4, 2, 5, 5, 8), 0);
  EXPECT_EQ(GradientColorIndex('R', 2, 0, 5, 5, 8), 2);
  EXPECT_EQ(GradientColorIndex('R', 0, 2, 5, 5, 8), 4);
  EXPECT_EQ(GradientColorIndex('R', 2, 4, 5, 5, 8), 6);
}

// The S rule multiplies an area by twice the colour count: with 10000 colours on its natural
// 19999 x 19999 size that is far beyond 32 bits. Every index must stay on the ramp, the edges
// give the first colour and the centre the last.
TEST(GradientIndex, SquareRuleOnLargeGradientsStaysOnTheRamp)
{
  const int n = 10000, w = 2 * n - 1;
  EXPECT_EQ(GradientColorIndex('S', 0, 0, w, w, n), 0);
  EXPECT_EQ(GradientColorIndex('S', n - 1, n - 1, w, w, n), n - 1);
  int last = -1;
  for (int i = 0; i < n; i += 97) {
    int k = GradientColorIndex('S', i, i, w, w, n);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, n);
    EXPECT_GE(k, last) << "towards the centre the index never falls back, at " << i;
    last = k;
  }
  // Wide and flat: one side is long, the other short.
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 30000; i += 1499) {
      int k = GradientColorIndex('S', i, j, 30000, 3, n);
      EXPECT_GE(k, 0);
      EXPECT_LT(k, n);
    }
}

TEST(GradientIndex, EveryRuleStaysOnTheRamp)
{
  for (char t : std::string("BCDHRSVY"))
    for (int n : {2, 3, 10, 255})
      for (int w : {1, 2, 3, 7, 16})
        for (int h : {1, 2, 5, 16})
          for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
              int k = GradientColorIndex(t, i, j, w, h, n);
              ASSERT_GE(k, 0) << t << " " << i << "," << j << " " << w << "x" << h;
              ASSERT_LT(k, n) << t << " " << i << "," << j << " " << w << "x" << h;
            }
}

} // namespace
