// Cascade placement arithmetic: offsets advance per window, wrap at half the screen and keep frames on the page.
#include <gtest/gtest.h>
#include "placement_cascade.h"

namespace
{
// Fills an input for a 1000x800 page at the origin, so x wraps beyond 500 and y beyond 400. The
// borders of 10 and 28 matter when a frame is pulled back from the page's edge.
cascade_input make_input(bool prev, int step, int dir, int w, int h)
{
	cascade_input in;
	in.have_previous = prev;
	in.ref_step = step;
	in.ref_title_dir = dir;
	in.placed_thickness = 18;
	in.width = w;
	in.height = h;
	in.border_width = 10;
	in.border_height = 28;
	in.page_p1 = {0, 0};
	in.page_p2 = {1000, 800};
	in.screen_g = {0, 0, 1000, 800};
	return in;
}
} // namespace

// From 10,10 a title on top gives x 10 + 18 = 28 and y 10 + 18 + 18 = 46. At 495 + 18 = 513 x
// passes 500 and restarts at 18, while 482 + 18 = 500 stays. A 950 wide frame at 100 would end at
// 1050, so it goes to 1000 - 950 - 10 = 40; the 790 high one would get 800 - 790 - 28 = -18 and is
// held at 0.
TEST(Cascade, StepsAndWraps)
{
	struct row
	{
		const char *what;
		int cx, cy;
		bool prev;
		int dir, w, h;
		int want_x, want_y, want_cx, want_cy;
	} rows[] = {
		{"first window keeps the offsets", 0, 0, false, DIR_N, 100, 100, 0, 0, 0, 0},
		{"title on top steps y twice", 10, 10, true, DIR_N, 100, 100, 28, 46, 28, 46},
		{"title at the bottom steps y twice", 10, 10, true, DIR_S, 100, 100, 28, 46, 28, 46},
		{"title at the left steps x twice", 10, 10, true, DIR_W, 100, 100, 46, 28, 46, 28},
		{"title at the right steps x twice", 10, 10, true, DIR_E, 100, 100, 46, 28, 46, 28},
		{"past half the width restarts x", 495, 10, true, DIR_N, 100, 100, 18, 46, 18, 46},
		{"past half the height restarts y", 10, 390, true, DIR_N, 100, 100, 28, 36, 28, 36},
		{"exactly half is kept", 482, 10, true, DIR_N, 100, 100, 500, 46, 500, 46},
		{"too wide frame is pulled back and x restarts", 100, 0, false, DIR_N, 950, 100, 40, 0, 18, 0},
		{"too tall frame is pulled back and y restarts twice", 0, 100, false, DIR_N, 100, 790, 0, 0, 0, 36},
		{"frame reaching the edge exactly is pulled back", 0, 0, false, DIR_W, 1000, 100, 0, 0, 36, 0},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		// Copies, because cascade_position writes the advanced offsets back through the pointers.
		// After a pull-back they differ from the returned position: x 40 is returned while 18 is
		// kept for the next window.
		int cx = r.cx, cy = r.cy;
		cascade_input in = make_input(r.prev, 18, r.dir, r.w, r.h);
		position p = cascade_position(&cx, &cy, &in);
		EXPECT_EQ(p.x, r.want_x);
		EXPECT_EQ(p.y, r.want_y);
		EXPECT_EQ(cx, r.want_cx);
		EXPECT_EQ(cy, r.want_cy);
	}
}

TEST(Cascade, PageOffsetAndSuccessiveWindows)
{
	// Three windows on a page whose corner is not the origin: each lands one step further on.
	int cx = 0, cy = 0;
	cascade_input in = make_input(false, 18, DIR_N, 200, 150);
	in.page_p1 = {1000, 800};
	in.page_p2 = {2000, 1600};
	position seen[3];
	for (int i = 0; i < 3; i++)
	{
		seen[i] = cascade_position(&cx, &cy, &in);
		// The first call must not advance the offsets; the later ones step by 18 and 36, relative
		// to the page's corner.
		in.have_previous = true;
	}
	EXPECT_EQ(seen[0].x, 1000);
	EXPECT_EQ(seen[0].y, 800);
	EXPECT_EQ(seen[1].x, 1018);
	EXPECT_EQ(seen[1].y, 836);
	EXPECT_EQ(seen[2].x, 1036);
	EXPECT_EQ(seen[2].y, 872);
}
