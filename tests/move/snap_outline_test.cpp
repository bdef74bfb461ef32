// Snapping a proposed position (the grid, window and display edges, edge resistance) and the rectangles of the
// move outline.
#include <gtest/gtest.h>

#include <vector>

#include <X11/Xlib.h>

#include "move_feedback.h"
#include "move_snap.h"
#include "screen.h"
#include "tarq.h"

namespace {

struct Snap : ::testing::Test
{
	TarqWindow moved{};
	std::vector<TarqWindow *> others;

	void SetUp() override
	{
		Scr.MyDisplayWidth = 1000;
		Scr.MyDisplayHeight = 800;
		Scr.TarqRoot.next = &moved;
		moved.g.frame = {0, 0, 100, 100};
	}
	void TearDown() override
	{
		Scr.TarqRoot.next = nullptr;
		for (TarqWindow *t : others)
		{
			delete t;
		}
	}
	TarqWindow *add(rectangle g, bool iconified = false)
	{
		TarqWindow *t = new TarqWindow{};
		t->g.frame = g;
		t->flags.is_iconified = iconified;
		t->next = Scr.TarqRoot.next;
		Scr.TarqRoot.next = t;
		others.push_back(t);
		return t;
	}
	struct Point
	{
		int x, y;
	};
	Point snap(int x, int y)
	{
		DoSnapAttract(&moved, 100, 100, &x, &y);
		return {x, y};
	}
};

// A window edge 3 pixels away attracts at proximity 5, one 5 pixels away does not; edges on the display border
// do not attract; the display edge wins only when strictly closer than the window edge.
TEST_F(Snap, AttractionToWindowsAndDisplay)
{
	add({300, 300, 200, 200});
	moved.snap_attraction = {5, SNAP_WINDOWS, 0};
	struct
	{
		int x, y;
		int want_x, want_y;
	} rows[] = {
		{197, 350, 200, 350}, // right edge 3 short of the other's left edge
		{195, 350, 195, 350}, // 5 short: outside the proximity
		{503, 350, 500, 350}, // left edge 3 beyond the other's right edge
		{350, 197, 350, 200}, // bottom against the top
		{350, 504, 350, 500},
		{3, 350, 3, 350}, // display edges do not attract in this mode
	};
	for (const auto &r : rows)
	{
		Point p = snap(r.x, r.y);
		EXPECT_EQ(p.x, r.want_x) << r.x << "," << r.y;
		EXPECT_EQ(p.y, r.want_y) << r.x << "," << r.y;
	}

	// a window touching the left display edge: its left edge lies far beyond the display and attracts nothing
	add({0, 0, 50, 800});
	EXPECT_EQ(snap(-3, 350).x, -3);

	moved.snap_attraction = {5, SNAP_WINDOWS | SNAP_SCREEN, 0};
	EXPECT_EQ(snap(3, 350).x, 0);
	// the right display edge 2 away, a window's left edge 1 away: the window edge holds
	add({999, 200, 1, 10});
	EXPECT_EQ(snap(898, 150).x, 999 - 100) << "the window edge is closer than the display edge";
	EXPECT_EQ(snap(898, 250).x, 900) << "beside the window the display edge attracts";
}

// Icons and windows attract each other only by mode: here an icon moves past a window.
TEST_F(Snap, ModesChooseWindowsOrIcons)
{
	add({300, 300, 200, 200});
	moved.flags.is_iconified = 1;
	moved.snap_attraction = {5, SNAP_WINDOWS, 0};
	EXPECT_EQ(snap(197, 350).x, 197) << "no window is attracted by an icon";
	moved.snap_attraction = {5, SNAP_ICONS | SNAP_WINDOWS, 0};
	EXPECT_EQ(snap(197, 350).x, 200);
	moved.snap_attraction = {5, SNAP_SAME, 0};
	EXPECT_EQ(snap(197, 350).x, 197);
}

// The grid works with attraction off, rounding halves away from the origin; resistance 20 holds a window pushed
// 15 pixels past an edge but not one pushed 25.
TEST_F(Snap, GridAndResistance)
{
	moved.snap_grid_x = 10;
	moved.snap_grid_y = 10;
	Point p = snap(14, -15);
	EXPECT_EQ(p.x, 10);
	EXPECT_EQ(p.y, -20);
	moved.snap_grid_x = 0;
	moved.snap_grid_y = 1;
	moved.edge_resistance_move = 20;
	struct
	{
		int x, y;
		int want_x, want_y;
	} rows[] = {
		{915, 300, 900, 300},
		{925, 300, 925, 300},
		{-15, 300, 0, 300},
		{-25, 300, -25, 300},
		{400, 715, 400, 700},
		{400, -19, 400, 0},
	};
	for (const auto &r : rows)
	{
		Point q = snap(r.x, r.y);
		EXPECT_EQ(q.x, r.want_x) << r.x << "," << r.y;
		EXPECT_EQ(q.y, r.want_y) << r.x << "," << r.y;
	}
}

// Nested frames up to three, and the lines at the thirds only where the inner area is wide or tall enough.
TEST(Outline, Rectangles)
{
	struct
	{
		int w, h;
		int want;
	} rows[] = {{4, 4, 1}, {14, 14, 3}, {30, 12, 4}, {30, 30, 5}, {7, 100, 2}};
	for (const auto &r : rows)
	{
		XRectangle rects[5];
		EXPECT_EQ(get_outline_rects(rects, 10, 20, r.w, r.h), r.want) << r.w << "x" << r.h;
		EXPECT_EQ(rects[0].x, 10);
		EXPECT_EQ(rects[0].width, r.w);
	}
	XRectangle rects[5];
	ASSERT_EQ(get_outline_rects(rects, 0, 0, 30, 12), 4);
	// inner area 24 x 6: the vertical lines at 24 / 3 + 3 from each side
	EXPECT_EQ(rects[3].x, 11);
	EXPECT_EQ(rects[3].y, 3);
	EXPECT_EQ(rects[3].width, 30 - 22);
	EXPECT_EQ(rects[3].height, 12 - 6);
	EXPECT_EQ(rects[2].x, 2);
	EXPECT_EQ(rects[2].width, 26);
}

} // namespace
