// One step of the interactive resize without a display: which edge moves for a pointer position, the switch to
// the opposite edge, the fixed direction, rounding up to the size increments; and the edges chosen from the
// pressed frame part and from the pointer's closeness to the border.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "execcontext.h"
#include "move_feedback.h"
#include "resize.h"
#include "screen.h"
#include "tarq.h"

namespace {

struct ResizeStep : ::testing::Test
{
	TarqWindow fw{};
	const exec_context_t *exc = nullptr;

	void SetUp() override
	{
		Scr.MyDisplayWidth = 1280;
		Scr.MyDisplayHeight = 1024;
		Scr.gs.do_hide_resize_window = 1;
		fw.boundary_width = 5;
		fw.hints.width_inc = 1;
		fw.hints.height_inc = 1;
		fw.hints.min_width = 1;
		fw.hints.min_height = 1;
		fw.hints.max_width = 10000;
		fw.hints.max_height = 10000;
		fw.max_window_width = 10000;
		fw.max_window_height = 10000;
		exec_context_changes_t ecc = {};
		ecc.w.fw = &fw;
		exc = exc_create_context(&ecc, ECC_FW);
	}
	void TearDown() override
	{
		exc_destroy_context(exc);
		// the outline is drawn without a display: forget it
		draw_move_resize_grid(0, 0, 0, 0);
		switch_move_resize_grid(0);
	}
};

// orig is 300 x 200 at (100, 100): its right edge is x 399, its bottom edge y 299.
TEST_F(ResizeStep, EdgesFollowThePointer)
{
	struct
	{
		const char *name;
		int inc;
		int xmotion, ymotion, x_off, y_off;
		bool fixed;
		int x_root, y_root;
		rectangle want;
		int want_xmotion, want_ymotion, want_x_off;
	} cases[] = {
		{"right edge outwards", 1, -1, 0, 0, 0, false, 450, 150, {100, 100, 351, 200}, -1, 0, 0},
		{"left edge inwards", 1, 1, 0, 0, 0, false, 150, 150, {150, 100, 250, 200}, 1, 0, 0},
		{"bottom-right corner with the grip offset", 1, -1, -1, 4, 4, false, 445, 325, {100, 100, 350, 230}, -1,
			-1, 4},
		// the right edge dragged past the left one becomes the left edge, the offset mirrored
		{"right edge across the left", 1, -1, 0, 4, 0, false, 50, 150, {46, 100, 354, 200}, 1, 0, -4},
		{"left edge across the right", 1, 1, 0, -4, 0, false, 500, 150, {100, 100, 405, 200}, -1, 0, 4},
		// an axis that does not move yet starts moving once the pointer leaves the window on it
		{"both axes start outside", 1, 0, 0, 0, 0, false, 50, 400, {50, 100, 350, 301}, 1, -1, 0},
		{"pointer inside moves nothing", 1, 0, 0, 0, 0, false, 200, 200, {100, 100, 300, 200}, 0, 0, 0},
		// with the direction fixed the first edge stays the moving one and the other axis stays still
		{"fixed right edge past the left", 1, -1, 0, 0, 0, true, 50, 400, {100, 100, 11, 200}, -1, 0, 0},
		{"fixed bottom edge", 1, 0, -1, 0, 0, true, 20, 350, {100, 100, 300, 251}, 0, -1, 0},
		// rounding up to the increment; a moving left edge is re-anchored on the fixed right edge
		{"left edge rounds up", 10, 1, 0, 0, 0, false, 55, 150, {50, 100, 350, 200}, 1, 0, 0},
		{"right edge rounds up", 10, -1, 0, 0, 0, false, 441, 150, {100, 100, 350, 200}, -1, 0, 0},
	};
	const rectangle orig = {100, 100, 300, 200};
	for (const auto &c : cases)
	{
		fw.hints.width_inc = c.inc;
		rectangle drag = orig;
		int xmotion = c.xmotion;
		int ymotion = c.ymotion;
		int x_off = c.x_off;
		int y_off = c.y_off;
		__resize_step(exc, c.x_root, c.y_root, &x_off, &y_off, &drag, &orig, &xmotion, &ymotion, False,
			c.fixed ? True : False);
		EXPECT_EQ(drag.x, c.want.x) << c.name;
		EXPECT_EQ(drag.y, c.want.y) << c.name;
		EXPECT_EQ(drag.width, c.want.width) << c.name;
		EXPECT_EQ(drag.height, c.want.height) << c.name;
		EXPECT_EQ(xmotion, c.want_xmotion) << c.name;
		EXPECT_EQ(ymotion, c.want_ymotion) << c.name;
		EXPECT_EQ(x_off, c.want_x_off) << c.name;
	}
}

// A drag that crosses back keeps the mirrored offset: the edge follows the pointer at the same distance both
// ways.
TEST_F(ResizeStep, CrossingBackAndForth)
{
	const rectangle orig = {100, 100, 300, 200};
	rectangle drag = orig;
	int xmotion = -1, ymotion = 0, x_off = 4, y_off = 0;
	__resize_step(exc, 50, 150, &x_off, &y_off, &drag, &orig, &xmotion, &ymotion, False, False);
	EXPECT_EQ(drag.x, 46);
	EXPECT_EQ(xmotion, 1);
	__resize_step(exc, 500, 150, &x_off, &y_off, &drag, &orig, &xmotion, &ymotion, False, False);
	EXPECT_EQ(xmotion, -1);
	EXPECT_EQ(x_off, 4);
	EXPECT_EQ(drag.x, 100);
	EXPECT_EQ(drag.width, 504 - 100 + 1);
}

// The sides and corners of the frame name the edges they move; the title, the client and the root none. The
// proximity rule takes the border width from each edge; outside the frame it gives nothing.
TEST_F(ResizeStep, DirectionFromPartAndProximity)
{
	for (int i = 0; i < 4; i++)
	{
		fw.wins.sides[i] = 0x100 + i;
		fw.wins.corners[i] = 0x200 + i;
	}
	fw.wins.title = 0x300;
	Scr.Root = 0x1;
	struct
	{
		Window w;
		int xmotion, ymotion;
	} parts[] = {
		{0x100, 0, 1}, {0x101, -1, 0}, {0x102, 0, -1}, {0x103, 1, 0},
		{0x200, 1, 1}, {0x201, -1, 1}, {0x202, 1, -1}, {0x203, -1, -1},
		{0x300, 0, 0}, {0x1, 0, 0}, {None, 0, 0},
	};
	for (const auto &p : parts)
	{
		int xm = 0, ym = 0;
		__resize_get_dir_from_window(&xm, &ym, &fw, p.w);
		EXPECT_EQ(xm, p.xmotion) << std::hex << p.w;
		EXPECT_EQ(ym, p.ymotion) << std::hex << p.w;
	}

	// a 300 x 200 frame with a border of 5
	struct
	{
		int px, py;
		int xmotion, ymotion;
	} points[] = {
		{4, 100, 1, 0}, {5, 100, 0, 0}, {294, 100, 0, 0}, {295, 100, -1, 0}, {299, 199, -1, -1},
		{150, 0, 0, 1}, {150, 195, 0, -1}, {300, 100, 0, 0}, {-1, 100, 0, 0},
	};
	for (const auto &p : points)
	{
		int xm = 0, ym = 0;
		__resize_get_dir_proximity(&xm, &ym, &fw, 300 - 1 - p.px, 200 - 1 - p.py, p.px, p.py);
		EXPECT_EQ(xm, p.xmotion) << p.px << "," << p.py;
		EXPECT_EQ(ym, p.ymotion) << p.px << "," << p.py;
	}

	int rx, ry;
	__resize_get_refpos(&rx, &ry, 1, -1, 300, 200, &fw);
	EXPECT_EQ(rx, 0);
	EXPECT_EQ(ry, 199);
	__resize_get_refpos(&rx, &ry, -1, 0, 300, 201, &fw);
	EXPECT_EQ(rx, 299);
	EXPECT_EQ(ry, 100);
}

} // namespace
