// Size words and the size-and-position line: client and frame units, increments with the base size, relative
// sizes, the "br" corner, the options before the sizes and the lower-case-only units.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "move_args.h"
#include "screen.h"

namespace {

struct SizeArgs : ::testing::Test
{
	void SetUp() override
	{
		Scr.MyDisplayWidth = 1280;
		Scr.MyDisplayHeight = 1024;
		sb = {};
		sb.total_size.width = 10;
		sb.total_size.height = 30;
	}
	size_borders sb;
};

TEST_F(SizeArgs, OneWord)
{
	struct
	{
		const char *word;
		int cur;
		int want_ok;
		int want;
	} rows[] = {
		// absolute sizes count in client units: the 10 pixels of borders are added
		{"100p", 77, 1, 110},
		{"+100p", 77, 1, 110},
		{"50", 77, 1, 650},
		{"-0", 77, 1, 1290},
		{"-2000p", 77, 1, 0},
		// increments, with the base size for absolute sizes only
		{"80c", 77, 1, 4 + 80 * 6 + 10},
		{"w+2c", 77, 1, 89},
		// relative sizes change the frame size directly
		{"w-1000p", 300, 1, 0},
		{"w-100p", 300, 1, 200},
		{"w+10p", 300, 1, 310},
		{"w10", 300, 1, 428},
		{"w", 300, 1, 300},
		{"keep", 300, 1, 300},
		{"KEEP", 300, 1, 300},
		// upper-case units are no units: "100P" is 100 percent of the display, "W+5p" is no relative size
		{"100P", 300, 1, 1290},
		{"50C", 300, 1, 650},
		{"W+5p", 300, 0, 300},
		{"", 300, 0, 300},
		{"x12", 300, 0, 300},
		// sizes are clamped to what an X window can be, never wrapped
		{"2147483647", 300, 1, 32767},
		{"2147483647p", 300, 1, 32767},
		{"99999999999c", 300, 1, 32767},
		{"w+2147483647", 300, 1, 32767},
		{"w-2147483647", 300, 1, 0},
		{"-2147483647", 300, 1, 0},
		{"-99999999999p", 300, 1, 0},
		{"--99999999999p", 300, 1, 32767},
	};
	for (const auto &r : rows)
	{
		char buf[32];
		strcpy(buf, r.word);
		int size = r.cur;
		EXPECT_EQ(ParseOneResizeArgument(buf, 1280, 4, 6, 10, &size), r.want_ok) << r.word;
		EXPECT_EQ(size, r.want) << r.word;
	}
}

TEST_F(SizeArgs, WholeSizes)
{
	struct
	{
		const char *line;
		int want_n;
		int want_w, want_h;
		int want_dir;
		int want_fixed, want_warp;
		const char *rest;
	} rows[] = {
		{"100p 50p", 2, 110, 80, DIR_NONE, 0, 0, ""},
		{"frame 100p 50p tail", 2, 100, 50, DIR_NONE, 0, 0, "tail"},
		{"80c 24c", 2, 4 + 480 + 10, 4 + 312 + 30, DIR_NONE, 0, 0, ""},
		{"br 100p 100p", 2, 91, 91, DIR_NONE, 0, 0, ""},
		{"bottomright -0 -0", 2, 1271, 1015, DIR_NONE, 0, 0, ""},
		{"direction S warptoborder 100p keep", 2, 110, 200, DIR_S, 1, 1, ""},
		{"fixeddirection keep w+1p", 2, 300, 201, DIR_NONE, 1, 0, ""},
		{"100p", 0, 300, 200, DIR_NONE, 0, 0, "100p"},
		{"br 100p", 0, 300, 200, DIR_NONE, 0, 0, "br 100p"},
		{"100p zz", 0, 110, 200, DIR_NONE, 0, 0, ""},
	};
	for (const auto &r : rows)
	{
		std::string line = r.line;
		char *action = line.data();
		int w = 300, h = 200;
		direction_t dir;
		int fixed = -1, warp = -1;
		int n = GetResizeArguments(&action, 10, 10, 4, 4, 6, 13, &sb, &w, &h, &dir, &fixed, &warp);
		EXPECT_EQ(n, r.want_n) << r.line;
		EXPECT_EQ(w, r.want_w) << r.line;
		EXPECT_EQ(h, r.want_h) << r.line;
		EXPECT_EQ((int)dir, r.want_dir) << r.line;
		EXPECT_EQ(fixed, r.want_fixed) << r.line;
		EXPECT_EQ(warp, r.want_warp) << r.line;
		while (*action == ' ')
		{
			action++;
		}
		EXPECT_STREQ(action, r.rest) << r.line;
	}
}

// The position is read for the new size; without a whole size or a whole position nothing is taken.
TEST_F(SizeArgs, SizeThenPosition)
{
	struct
	{
		const char *line;
		int want_n;
		int want_x, want_y, want_w, want_h, want_warp;
	} rows[] = {
		{"100p 50p -0 -0", 4, 1170, 944, 110, 80, 0},
		{"frame 100p 50p 10p keep Warp", 4, 10, 20, 100, 50, 1},
		{"100p 50p 10p", 0, 10, 20, 110, 80, 0},
		{"100p", 0, 10, 20, 300, 200, 0},
	};
	for (const auto &r : rows)
	{
		std::string line = r.line;
		char *action = line.data();
		int x = 10, y = 20, w = 300, h = 200, warp = 0;
		int n = GetResizeMoveArguments(&action, 0, 0, 1, 1, &sb, &x, &y, &w, &h, &warp, nullptr);
		EXPECT_EQ(n, r.want_n) << r.line;
		EXPECT_EQ(x, r.want_x) << r.line;
		EXPECT_EQ(y, r.want_y) << r.line;
		EXPECT_EQ(w, r.want_w) << r.line;
		EXPECT_EQ(h, r.want_h) << r.line;
		EXPECT_EQ(warp, r.want_warp) << r.line;
	}
}

} // namespace
