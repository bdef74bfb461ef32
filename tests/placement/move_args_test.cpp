// Move position words: screen, window and pixel units, far-edge counting, "keep", "Warp", "pointer" and short input.
#include <gtest/gtest.h>

#include <string>

#include "move_args.h"
#include "screen.h"

#include "Parse.h"

namespace
{
// Fixes the screen at 1280x1024, so one percent is 12.8 pixels across and 10.24 down; a number
// without a suffix is counted in these units.
struct MoveArgs : ::testing::Test
{
	void SetUp() override
	{
		Scr.MyDisplayWidth = 1280;
		Scr.MyDisplayHeight = 1024;
	}
};
} // namespace

// 3 * 0.5 = 1.5 becomes 2 and -1.5 becomes -2, so both signs shift by the same distance. Products
// beyond the int range stop at its ends instead of overflowing. For the suffix, the return value
// tells whether a letter was taken: p gives a factor of 1, w in either case the window factor, and
// anything else the screen factor with 0 returned.
TEST(MoveArgsShift, RoundsHalvesAwayFromZero)
{
	EXPECT_EQ(__get_shift(3, 0.5f), 2);
	EXPECT_EQ(__get_shift(-3, 0.5f), -2);
	EXPECT_EQ(__get_shift(2, 0.5f), 1);
	EXPECT_EQ(__get_shift(-2, 0.5f), -1);
	EXPECT_EQ(__get_shift(50, 12.8f), 640);
	EXPECT_EQ(__get_shift(2147483647, 12.8f), 2147483647);
	EXPECT_EQ(__get_shift(-2147483647 - 1, 12.8f), -2147483647 - 1);
	float f = 0;
	char p[] = "p", w[] = "W", none[] = "", x[] = "x";
	EXPECT_EQ(ParsePositionArgumentSuffix(&f, p, 2.0f, 3.0f), 1);
	EXPECT_EQ(f, 1.0f);
	EXPECT_EQ(ParsePositionArgumentSuffix(&f, w, 2.0f, 3.0f), 1);
	EXPECT_EQ(f, 2.0f);
	EXPECT_EQ(ParsePositionArgumentSuffix(&f, none, 2.0f, 3.0f), 0);
	EXPECT_EQ(f, 3.0f);
	EXPECT_EQ(ParsePositionArgumentSuffix(&f, x, 2.0f, 3.0f), 0);
	EXPECT_EQ(f, 3.0f);
}

// "50-50w" is 640 - 100 = 540, half the screen less half the frame. "-10p" counts from the far
// edge: 1280 - 200 - 10 = 1070. A leading w starts from the incoming value, so "w-10" is 200 - 102
// = 98. With fewer than two words the result is 0 and the incoming values are used, negative ones
// from the far edge: -30 gives 1250. Clamping applies to the final sum, so 32000 + 32000 - 32000
// stays 32000.
TEST_F(MoveArgs, PositionsFor200x100Frame)
{
	struct row
	{
		const char *line;
		int in_x, in_y;
		int keep;
		int want_n, want_x, want_y;
	} rows[] = {
		{"50-50w 50-50w", 7, 7, 0, 2, 540, 462},
		{"-0 -0", 7, 7, 0, 2, 1080, 924},
		{"-10p +10p", 7, 7, 0, 2, 1070, 10},
		{"10 20", 7, 7, 0, 2, 128, 205},
		{"w+10p w-5p", 100, 200, 0, 2, 110, 195},
		{"W+1w w-10", 100, 200, 0, 2, 102, 98},
		{"10p-5p+2p 0-0", 7, 7, 0, 2, 7, 0},
		{"keep 10p", 33, 44, 1, 2, 33, 10},
		{"keep 10p", 33, 44, 0, 2, 0, 10},
		{"abc 10pxyz", 33, 44, 0, 2, 0, 10},
		{"10", -30, -5, 0, 0, 1250, 1019},
		// positions are clamped to the X coordinate range, however large the numbers or their sum
		{"40000p -40000p", 7, 7, 0, 2, 32767, -32768},
		{"2147483647p 2147483647p", 7, 7, 0, 2, 32767, 32767},
		{"-2147483648p 99999999999", 7, 7, 0, 2, -32768, 32767},
		{"w+2147483647p+2147483647p w-99999999999w", 7, 7, 0, 2, 32767, -32768},
		{"32000p+32000p-32000p 1000000000p-1000000000p", 7, 7, 0, 2, 32000, 0},
		{"", 5, 6, 0, 0, 5, 6},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.line);
		// A writable copy that owns the text, as action is moved along inside it during the parse.
		std::string s = r.line;
		char *action = s.data();
		int x = r.in_x, y = r.in_y;
		EXPECT_EQ(GetMoveArguments(&action, 200, 100, &x, &y, nullptr, nullptr, r.keep), r.want_n);
		EXPECT_EQ(x, r.want_x);
		EXPECT_EQ(y, r.want_y);
	}
}

TEST_F(MoveArgs, WarpAndPointerWordsOnlyWhenAsked)
{
	{
		std::string s = "10p 20p Warp rest";
		char *action = s.data();
		int x = 0, y = 0, warp = 0;
		EXPECT_EQ(GetMoveArguments(&action, 10, 10, &x, &y, &warp, nullptr, 0), 2);
		EXPECT_EQ(warp, 1);
		// Looks at what is left to show where the parse stopped: Warp was consumed along with the
		// two positions.
		EXPECT_STREQ(PeekToken(action, nullptr), "rest");
	}
	{
		// Without a warp flag the word stays for the caller.
		std::string s = "10p 20p Warp";
		char *action = s.data();
		int x = 0, y = 0;
		EXPECT_EQ(GetMoveArguments(&action, 10, 10, &x, &y, nullptr, nullptr, 0), 2);
		EXPECT_STREQ(PeekToken(action, nullptr), "Warp");
	}
	{
		std::string s = "pointer 10p";
		char *action = s.data();
		int x = 3, y = 4, pointer = 0;
		// When pointer is asked for, the word ends the parse at once: the count is 0, x keeps its
		// value and the next word stays for the caller.
		EXPECT_EQ(GetMoveArguments(&action, 10, 10, &x, &y, nullptr, &pointer, 0), 0);
		EXPECT_EQ(pointer, 1);
		EXPECT_EQ(x, 3);
		EXPECT_STREQ(PeekToken(action, nullptr), "10p");
	}
	{
		// Where "pointer" is not asked for it is a word without a term: the screen origin.
		std::string s = "pointer 10p";
		char *action = s.data();
		int x = 3, y = 4;
		EXPECT_EQ(GetMoveArguments(&action, 10, 10, &x, &y, nullptr, nullptr, 0), 2);
		EXPECT_EQ(x, 0);
		EXPECT_EQ(y, 10);
	}
}
