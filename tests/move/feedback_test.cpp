// The size window's texts and the choice between an opaque and an outline move by the frame's share of the
// display.
#include <gtest/gtest.h>

#include <string>

#include "move_feedback.h"
#include "move_resize.h"
#include "screen.h"

namespace {

// Positions carry their sign, left-aligned in four columns; sizes sit right- and left-aligned around the x.
TEST(SizeWindowText, PositionAndSizeColumns)
{
	struct
	{
		int a, b;
		const char *position;
		const char *size;
	} rows[] = {
		{5, -12, " +5   -12  ", "    5 x -12  "},
		{80, 24, " +80  +24  ", "   80 x 24   "},
		{0, 0, " +0   +0   ", "    0 x 0    "},
		{-1280, 10240, " -1280 +10240 ", " -1280 x 10240 "},
	};
	for (const auto &r : rows)
	{
		char buf[32];
		format_position_text(buf, r.a, r.b);
		EXPECT_EQ(std::string(buf), r.position) << r.a << "," << r.b;
		format_size_text(buf, r.a, r.b);
		EXPECT_EQ(std::string(buf), r.size) << r.a << "," << r.b;
	}
}

// The share is computed in single precision with 0.1 added: at the default of 5 percent a 200x250 (5.1) and a
// 200x249 (5.08) frame move by outline, a 220x220 (4.94) frame opaquely; a negative setting moves all opaquely.
TEST(OpaqueMove, ShareOfTheDisplay)
{
	const int width = Scr.MyDisplayWidth;
	const int height = Scr.MyDisplayHeight;
	const int setting = Scr.OpaqueSize;
	Scr.MyDisplayWidth = 1000;
	Scr.MyDisplayHeight = 1000;
	struct
	{
		int setting, width, height, want;
	} rows[] = {
		{5, 200, 250, 0},
		{5, 200, 249, 0},
		{5, 220, 220, 1},
		{5, 1, 1, 1},
		{0, 1, 1, 0},
		{100, 1000, 1000, 0},
		{-1, 1000, 1000, 1},
	};
	for (const auto &r : rows)
	{
		Scr.OpaqueSize = r.setting;
		EXPECT_EQ(is_opaque_move_size(r.width, r.height), r.want)
			<< r.width << "x" << r.height << " at " << r.setting;
	}
	Scr.OpaqueSize = setting;
	Scr.MyDisplayWidth = width;
	Scr.MyDisplayHeight = height;
}

} // namespace
