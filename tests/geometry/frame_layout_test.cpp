// Frame layout without an X server: title bar and buttons, side bars, border parts, window-part contexts, step counts and gravities.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "borders.h"
#include "frame.h"
#include "screen.h"

namespace {

// A framed window with made-up window ids: border 5, a north title of 20, buttons 0 and 2 left, 1 right.
struct Framed
{
	// The empty braces zero the members not set below. The tests rely on it: the title starts
	// without rotation and has_no_border starts clear.
	TarqWindow fw{};

	Framed()
	{
		fw.boundary_width = 5;
		fw.title_thickness = 20;
		fw.corner_width = 25;
		fw.flags.has_title = 1;
		fw.flags.has_handles = 1;
		fw.flags.common.title_dir = DIR_N;
		fw.nr_left_buttons = 2;
		fw.nr_right_buttons = 1;
		fw.wins.frame = 0x100;
		fw.wins.parent = 0x101;
		fw.wins.client = 0x102;
		fw.wins.title = 0x103;
		// Even button numbers sit on the left side and odd ones on the right, so the two left
		// buttons are 0 and 2 and slot 1 is the first right one. The last hex digit of each
		// button, corner and side id is its array index, which the context test expects back as
		// the part number.
		fw.wins.button_w[0] = 0x110;
		fw.wins.button_w[2] = 0x112;
		fw.wins.button_w[1] = 0x111;
		for (int i = 0; i < 4; i++)
		{
			fw.wins.corners[i] = 0x120 + i;
			fw.wins.sides[i] = 0x130 + i;
		}
		fw.wins.icon_title_w = 0x140;
		fw.wins.icon_pixmap_w = 0x141;
	}
};

::testing::AssertionResult rect_is(const rectangle &r, int x, int y, int w, int h)
{
	// Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both rectangles when
	// they differ.
	if (r.x == x && r.y == y && r.width == w && r.height == h)
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got (" << r.x << "," << r.y << "," << r.width << "," << r.height
		<< "), expected (" << x << "," << y << "," << w << "," << h << ")";
}

} // namespace

TEST(TitleLayout, ButtonsAndTitleAlongAHorizontalBar)
{
	Framed f;
	rectangle frame = {0, 0, 300, 200};
	frame_title_layout_t l;
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	// The bar is 300 - 2 * 5 = 290 long. Three square buttons of 20 leave 290 - 60 = 230 for the
	// title, which starts after the two left buttons at 5 + 40 = 45.
	EXPECT_TRUE(rect_is(l.button_g[0], 5, 5, 20, 20));
	EXPECT_TRUE(rect_is(l.button_g[2], 25, 5, 20, 20));
	EXPECT_TRUE(rect_is(l.title_g, 45, 5, 230, 20));
	EXPECT_TRUE(rect_is(l.button_g[1], 275, 5, 20, 20));
	// A slot without a button gets a 1x1 rectangle at -1,-1, outside the frame. The same marker
	// stands for buttons and titles dropped for lack of room.
	EXPECT_TRUE(rect_is(l.button_g[3], -1, -1, 1, 1));
	// The layout call also writes the title length back into the window, so it is not a pure
	// query.
	EXPECT_EQ(f.fw.title_length, 230);
	EXPECT_EQ(frame_get_titlebar_compression(&f.fw, &frame), 0);

	// Rotated by 180 the order is reverted: button 1 first, index 0 at the far end.
	f.fw.title_text_rotation = ROTATION_180;
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	EXPECT_TRUE(rect_is(l.button_g[1], 5, 5, 20, 20));
	EXPECT_TRUE(rect_is(l.title_g, 25, 5, 230, 20));
	EXPECT_TRUE(rect_is(l.button_g[2], 255, 5, 20, 20));
	EXPECT_TRUE(rect_is(l.button_g[0], 275, 5, 20, 20));

	// During a step that grows the frame by 40, the far parts stay where the old frame had them.
	f.fw.title_text_rotation = ROTATION_0;
	rectangle diff = {0, 0, 40, 0};
	rectangle bigger = {0, 0, 340, 200};
	frame_get_titlebar_dimensions(&f.fw, &bigger, &diff, &l);
	EXPECT_TRUE(rect_is(l.title_g, 45, 5, 270, 20));
	// The title already has its new length, 330 - 60 = 270, but button 1 would be at 315 in the
	// larger frame and is moved back by the difference of 40 to 275.
	EXPECT_TRUE(rect_is(l.button_g[1], 275, 5, 20, 20));
}

TEST(TitleLayout, VerticalAndSouthBars)
{
	Framed f;
	f.fw.flags.common.title_dir = DIR_E;
	rectangle frame = {0, 0, 200, 300};
	frame_title_layout_t l;
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	// On a vertical bar x is fixed at 200 - 5 - 20 = 175 and the buttons and title are laid out
	// along y, left buttons at the top.
	EXPECT_TRUE(rect_is(l.button_g[0], 175, 5, 20, 20));
	EXPECT_TRUE(rect_is(l.title_g, 175, 45, 20, 230));
	EXPECT_TRUE(rect_is(l.button_g[1], 175, 275, 20, 20));
	rectangle bar;
	// The sizes are the top left border, the bottom right border and their sum; the title is not
	// included in them.
	size_borders b = {{5, 5}, {5, 5}, {10, 10}};
	frame_get_titlebar_dimensions_only(&f.fw, &frame, &b, &bar);
	EXPECT_TRUE(rect_is(bar, 175, 5, 20, 290));

	f.fw.flags.common.title_dir = DIR_S;
	frame = {0, 0, 300, 200};
	rectangle diff = {0, 0, 0, -10};
	frame_get_titlebar_dimensions(&f.fw, &frame, &diff, &l);
	// A south bar hangs on the bottom edge, normally at 200 - 5 - 20 = 175. The height difference
	// is subtracted, and as it is -10 the bar lands at 185.
	EXPECT_TRUE(rect_is(l.title_g, 45, 185, 230, 20));
	frame_get_titlebar_dimensions_only(&f.fw, &frame, &b, &bar);
	// This call takes no difference, so the bar stays at 175. It covers buttons and title
	// together: 300 - 10 = 290.
	EXPECT_TRUE(rect_is(bar, 5, 175, 290, 20));
}

TEST(TitleLayout, CompressedBarShrinksButtonsEvenlyThenDropsThem)
{
	Framed f;
	// Bar of 50: 3 buttons of 20 and 10 for the title need 70; p = 6, buttons 14, 2 pixels left over.
	rectangle frame = {0, 0, 60, 100};
	frame_title_layout_t l;
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	// Compression is the shortfall in pixels, 70 - 50 = 20. Spread over three buttons that is 6
	// each with 2 left over, so two of them lose one more pixel: 14 + 13 + 13 + 10 = 50.
	EXPECT_EQ(frame_get_titlebar_compression(&f.fw, &frame), 20);
	EXPECT_TRUE(rect_is(l.button_g[0], 5, 5, 14, 20));
	EXPECT_TRUE(rect_is(l.button_g[2], 19, 5, 13, 20));
	EXPECT_TRUE(rect_is(l.title_g, 32, 5, 10, 20));
	EXPECT_TRUE(rect_is(l.button_g[1], 42, 5, 13, 20));
	// Rounding must leave no gap: the last button ends exactly where the right border starts, 60 -
	// 5 = 55.
	EXPECT_EQ(l.button_g[1].x + l.button_g[1].width, 55);

	// Bar of 14: buttons of 2, 1 and 1 pixels still fit beside the 10-pixel title.
	frame = {0, 0, 24, 100};
	// The shortfall is 70 - 14 = 56, so each button loses 18 and two lose another pixel. One pixel
	// less of bar makes it 57, or 19 each, and 20 - 19 = 1 is under the limit.
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	EXPECT_TRUE(rect_is(l.button_g[0], 5, 5, 2, 20));
	EXPECT_TRUE(rect_is(l.button_g[2], 7, 5, 1, 20));
	EXPECT_TRUE(rect_is(l.title_g, 8, 5, 10, 20));
	EXPECT_TRUE(rect_is(l.button_g[1], 18, 5, 1, 20));
	// Bar of 13: buttons would be below 2 pixels, so the title takes the whole bar.
	frame = {0, 0, 23, 100};
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	EXPECT_TRUE(rect_is(l.title_g, 5, 5, 13, 20));
	EXPECT_TRUE(rect_is(l.button_g[0], -1, -1, 1, 1));
	EXPECT_TRUE(rect_is(l.button_g[1], -1, -1, 1, 1));

	// A frame narrower than its borders leaves no title at all.
	frame = {0, 0, 8, 100};
	frame_get_titlebar_dimensions(&f.fw, &frame, nullptr, &l);
	EXPECT_EQ(f.fw.title_length, 0);
	EXPECT_TRUE(rect_is(l.title_g, -1, -1, 1, 1));
}

TEST(SideBars, CornersMarksAndPartRectangles)
{
	Framed f;
	// Both handle parts count as drawn, so a mark that comes back as 0 further down is due to the
	// frame size or the has_handles flag.
	f.fw.decor_state.parts_drawn = PART_X_HANDLES | PART_Y_HANDLES;
	rectangle frame = {0, 0, 300, 200};
	rectangle s;
	int xm, ym;
	frame_get_sidebar_geometry(&f.fw, nullptr, &frame, &s, &xm, &ym);
	// The result is the span between the corners: it starts at the corner width 25 and measures
	// 300 - 50 by 200 - 50.
	EXPECT_TRUE(rect_is(s, 25, 25, 250, 150));
	EXPECT_EQ(xm, 1);
	EXPECT_EQ(ym, 1);

	struct
	{
		window_parts part;
		int x, y, w, h;
		Window win;
	} rows[] = {
		{PART_BORDER_N, 25, 0, 250, 5, 0x130},
		{PART_BORDER_E, 295, 25, 5, 150, 0x131},
		{PART_BORDER_S, 25, 195, 250, 5, 0x132},
		{PART_BORDER_W, 0, 25, 5, 150, 0x133},
		{PART_BORDER_NW, 0, 0, 25, 25, 0x120},
		{PART_BORDER_NE, 275, 0, 25, 25, 0x121},
		{PART_BORDER_SW, 0, 175, 25, 25, 0x122},
		{PART_BORDER_SE, 275, 175, 25, 25, 0x123},
	};
	for (const auto &r : rows)
	{
		rectangle g;
		Window w;
		// Part rectangles are derived from the side bar rectangle s, so it must be computed first
		// for the same frame. The east side, for example, starts at 25 + 250 + 25 - 5 = 295.
		border_get_part_geometry(&f.fw, r.part, &s, &g, &w);
		EXPECT_TRUE(rect_is(g, r.x, r.y, r.w, r.h)) << r.part;
		EXPECT_EQ(w, r.win) << r.part;
	}

	// Narrower than 2 x 25 + 4: corners a third of the width, no marks across it.
	frame = {0, 0, 51, 200};
	frame_get_sidebar_geometry(&f.fw, nullptr, &frame, &s, &xm, &ym);
	// 51 is below 54, so the corners shrink to 51 / 3 = 17 and leave 17 between them. The height
	// of 200 is large enough and keeps its corners of 25.
	EXPECT_TRUE(rect_is(s, 17, 25, 17, 150));
	EXPECT_EQ(xm, 1);
	EXPECT_EQ(ym, 0);
	// Corners never get thinner than the border.
	frame = {0, 0, 12, 12};
	frame_get_sidebar_geometry(&f.fw, nullptr, &frame, &s, &xm, &ym);
	// A third of 12 would be 4, less than the border of 5, so 5 is used and 12 - 10 = 2 remains.
	EXPECT_TRUE(rect_is(s, 5, 5, 2, 2));

	f.fw.flags.has_handles = 0;
	frame = {0, 0, 300, 200};
	frame_get_sidebar_geometry(&f.fw, nullptr, &frame, &s, &xm, &ym);
	EXPECT_EQ(xm + ym, 0);
	f.fw.flags.common.has_no_border = 1;
	frame_get_sidebar_geometry(&f.fw, nullptr, &frame, &s, &xm, &ym);
	EXPECT_TRUE(rect_is(s, 0, 0, 0, 0));
}

TEST(SideBars, ParentHiddenWhenTheBordersFillTheFrame)
{
	Framed f;
	// Borders take 10 across, and borders plus title take 10 + 20 = 30 down. One pixel left in
	// both directions keeps the parent visible; none left in either one hides it.
	rectangle r = {0, 0, 11, 31};
	EXPECT_EQ(frame_is_parent_hidden(&f.fw, &r), 0);
	r = {0, 0, 10, 31};
	EXPECT_EQ(frame_is_parent_hidden(&f.fw, &r), 1);
	r = {0, 0, 11, 30};
	EXPECT_EQ(frame_is_parent_hidden(&f.fw, &r), 1);
}

TEST(Contexts, WindowIdToPart)
{
	Framed f;
	TarqWindow desk{};
	desk.wins.frame = 0x200;
	desk.wins.parent = 0x201;
	desk.wins.client = 0x202;
	// Scr is global and shared by the whole test program, so the fields set here are put back at
	// the end.
	Scr.EwmhDesktop = &desk;
	Scr.nr_left_buttons = 2;
	Scr.nr_right_buttons = 1;
	struct
	{
		Window w;
		int context, num;
	} rows[] = {
		{None, C_ROOT, -1},
		{0x103, C_TITLE, -1},
		{0x201, C_EWMH_DESKTOP, -1},
		{0x100, C_WINDOW, -1},
		{0x101, C_WINDOW, -1},
		{0x102, C_WINDOW, -1},
		{0x140, C_ICON, -1},
		{0x141, C_ICON, -1},
		{0x120, C_F_TOPLEFT, 0},
		{0x123, C_F_BOTTOMRIGHT, 3},
		{0x130, C_SB_TOP, 0},
		{0x133, C_SB_LEFT, 3},
		{0x110, C_L1, 0},
		{0x111, C_R1, 1},
		{0x112, C_L2, 2},
		{0x999, C_ROOT, -1},
	};
	for (const auto &r : rows)
	{
		// Starting from 42 proves that the function writes -1 itself for windows that have no part
		// number.
		int num = 42;
		EXPECT_EQ(frame_window_id_to_context(&f.fw, r.w, &num), r.context) << std::hex << r.w;
		EXPECT_EQ(num, r.num) << std::hex << r.w;
	}
	int num;
	EXPECT_EQ(frame_window_id_to_context(nullptr, 0x103, &num), C_ROOT);
	// A button beyond the configured number of its side belongs to nothing.
	Scr.nr_left_buttons = 1;
	EXPECT_EQ(frame_window_id_to_context(&f.fw, 0x112, &num), C_ROOT);
	EXPECT_EQ(num, -1);
	// Without handles every side and corner is the side bar.
	f.fw.flags.has_handles = 0;
	EXPECT_EQ(frame_window_id_to_context(&f.fw, 0x121, &num), (int)C_SIDEBAR);
	EXPECT_EQ(num, 1);
	EXPECT_EQ(frame_window_id_to_context(&f.fw, 0x132, &num), (int)C_SIDEBAR);
	Scr.EwmhDesktop = nullptr;
	Scr.nr_left_buttons = 0;
	Scr.nr_right_buttons = 0;
}

TEST(Engine, StepCounts)
{
	struct
	{
		int mode;
		rectangle delta;
		int anim_steps, steps;
	} rows[] = {
		{FRAME_MR_SHRINK, {0, 0, 0, -100}, 10, 11},
		{FRAME_MR_SHRINK, {0, 0, 0, -100}, 200, 100},
		{FRAME_MR_SHRINK, {0, 0, 0, -100}, -5, 20},
		{FRAME_MR_SHRINK, {0, 0, 0, -100}, 0, 1},
		{FRAME_MR_SCROLL, {0, 100, 0, -50}, 10, 11},
		{FRAME_MR_SHRINK, {0, 0, 0, 0}, 10, 1},
		{FRAME_MR_SETUP, {0, 0, 0, -100}, 10, 1},
		{FRAME_MR_OPAQUE, {0, 0, 0, -100}, 10, 1},
	};
	for (const auto &r : rows)
	{
		EXPECT_EQ(frame_count_anim_steps(r.mode, &r.delta, r.anim_steps), r.steps)
			<< r.mode << " " << r.anim_steps;
	}
}

TEST(Engine, DecorGravities)
{
	struct
	{
		const char *name;
		int title_dir, mode;
		rectangle delta;
		int decor, title, lbutton, rbutton, parent;
	} rows[] = {
		{"north title, set-up", DIR_N, FRAME_MR_SETUP, {5, 5, 10, 10}, NorthWestGravity, NorthWestGravity,
			NorthWestGravity, NorthEastGravity, NorthWestGravity},
		{"south title, set-up", DIR_S, FRAME_MR_SETUP, {0, 0, 10, 10}, SouthWestGravity, SouthWestGravity,
			SouthWestGravity, SouthEastGravity, NorthWestGravity},
		{"east title", DIR_E, FRAME_MR_OPAQUE, {0, 0, 10, 10}, NorthEastGravity, NorthEastGravity,
			NorthEastGravity, SouthEastGravity, NorthWestGravity},
		{"shrink moving down", DIR_N, FRAME_MR_SHRINK, {0, 10, 0, -10}, NorthWestGravity, NorthWestGravity,
			NorthWestGravity, NorthEastGravity, SouthWestGravity},
		{"scroll in place", DIR_N, FRAME_MR_SCROLL, {0, 0, 0, -10}, NorthWestGravity, NorthWestGravity,
			NorthWestGravity, NorthEastGravity, SouthEastGravity},
		{"scroll moving right", DIR_W, FRAME_MR_SCROLL, {10, 0, -10, 0}, NorthWestGravity, NorthWestGravity,
			NorthWestGravity, SouthWestGravity, SouthWestGravity},
	};
	for (const auto &r : rows)
	{
		frame_decor_gravities_type g;
		frame_get_resize_decor_gravities(&g, r.title_dir, r.mode, &r.delta);
		EXPECT_EQ(g.decor_grav, r.decor) << r.name;
		EXPECT_EQ(g.title_grav, r.title) << r.name;
		EXPECT_EQ(g.lbutton_grav, r.lbutton) << r.name;
		EXPECT_EQ(g.rbutton_grav, r.rbutton) << r.name;
		EXPECT_EQ(g.parent_grav, r.parent) << r.name;
		// The client is expected to follow the parent's gravity in every row, so the table has no
		// column of its own for it.
		EXPECT_EQ(g.client_grav, r.parent) << r.name;
	}
}
