// Edge paging driven directly on a private display: the page step, the pointer put outside the edge zone, the
// wrap at the last page, and the cases that end or never start a wait.
#include <gtest/gtest.h>

#include <string>

#include <X11/Xlib.h>

#include "TEvent.h"
#include "wm_display.h"

#include "screen.h"
#include "virtual.h"

namespace {

// A 3x3 desk of the 1280x1024 screen with the viewport at (vx, vy) and the pointer at (px, py).
void place(int vx, int vy, int px, int py)
{
	Scr.VxMax = 2 * 1280;
	Scr.VyMax = 2 * 1024;
	MoveViewport(vx, vy, False);
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, px, py);
	XSync(dpy, False);
}

XEvent enter_at(int x, int y)
{
	XEvent e = {};
	e.type = EnterNotify;
	e.xcrossing.x_root = x;
	e.xcrossing.y_root = y;
	e.xcrossing.window = Scr.PanFrameRight.win;
	return e;
}

void pointer(int *x, int *y)
{
	Window r, c;
	int wx, wy;
	unsigned int m;
	XQueryPointer(dpy, Scr.Root, &r, &c, x, y, &wx, &wy, &m);
}

TEST(EdgePaging, PagesAndPutsThePointerOutsideTheEdgeZone)
{
	desks_test::open_wm_display();
	struct
	{
		const char *name;
		int vx, vy, px, py;
		bool wrap_x;
		int want_rc, want_vx, want_vy, want_dx, want_dy, want_px, want_py;
	} cases[] = {
		{"right edge", 0, 0, 1279, 500, false, 1, 1280, 0, 1280, 0, 2, 500},
		{"left edge", 1280, 0, 0, 500, false, 1, 0, 0, -1280, 0, 1277, 500},
		{"bottom right corner", 0, 0, 1279, 1023, false, 1, 1280, 1024, 1280, 1024, 2, 2},
		{"last column without wrap", 2560, 0, 1279, 500, false, 0, 2560, 0, 0, 0, 1279, 500},
		{"last column with wrap", 2560, 0, 1279, 500, true, 1, 0, 0, -2560, 0, 2, 500},
		{"first column with wrap", 0, 0, 0, 500, true, 1, 2560, 0, 2560, 0, 1277, 500},
	};
	for (const auto &c : cases)
	{
		Scr.flags.do_edge_wrap_x = c.wrap_x;
		place(c.vx, c.vy, c.px, c.py);
		XEvent e = enter_at(c.px, c.py);
		int xl = -1, yt = -1, dx = 7, dy = 7;
		int rc = HandlePaging(&e, Scr.EdgeScrollX, Scr.EdgeScrollY, &xl, &yt, &dx, &dy, True, True, False, 0);
		EXPECT_EQ(rc, c.want_rc) << c.name;
		EXPECT_EQ(Scr.Vx, c.want_vx) << c.name;
		EXPECT_EQ(Scr.Vy, c.want_vy) << c.name;
		EXPECT_EQ(dx, c.want_dx) << c.name;
		EXPECT_EQ(dy, c.want_dy) << c.name;
		int x, y;
		pointer(&x, &y);
		EXPECT_EQ(x, c.want_px) << c.name;
		EXPECT_EQ(y, c.want_py) << c.name;
		if (rc == 1)
		{
			EXPECT_EQ(xl, c.want_px) << c.name;
			EXPECT_EQ(yt, c.want_py) << c.name;
		}
	}
	Scr.flags.do_edge_wrap_x = 0;
}

TEST(EdgePaging, CasesThatDoNotPage)
{
	desks_test::open_wm_display();
	int xl, yt, dx, dy;

	place(0, 0, 600, 500);
	XEvent middle = enter_at(600, 500);
	EXPECT_EQ(HandlePaging(&middle, 1280, 1024, &xl, &yt, &dx, &dy, True, True, False, 0), -1)
		<< "an entry away from the edges offers nothing";
	EXPECT_EQ(HandlePaging(nullptr, 1280, 1024, &xl, &yt, &dx, &dy, True, True, True, 0), -1)
		<< "no wait to continue";

	place(0, 0, 1279, 500);
	XEvent edge = enter_at(1279, 500);
	EXPECT_EQ(HandlePaging(&edge, 1280, 1024, &xl, &yt, &dx, &dy, True, True, False, -1), 0) << "paging off";
	EXPECT_EQ(HandlePaging(&edge, 0, 0, &xl, &yt, &dx, &dy, True, True, False, 0), 0) << "no step";
	EXPECT_EQ(Scr.Vx, 0);

	// a button press waiting in the queue cancels the wait
	XEvent press = {};
	press.type = ButtonPress;
	press.xbutton.window = Scr.Root;
	XPutBackEvent(dpy, &press);
	EXPECT_EQ(HandlePaging(&edge, 1280, 1024, &xl, &yt, &dx, &dy, True, True, False, 0), 0);
	EXPECT_EQ(Scr.Vx, 0);
	XEvent drop;
	XNextEvent(dpy, &drop);

	// a pointer that left the edge zone before the step ends the wait
	place(0, 0, 600, 500);
	EXPECT_EQ(HandlePaging(&edge, 1280, 1024, &xl, &yt, &dx, &dy, True, True, False, 0), 0);
	EXPECT_EQ(Scr.Vx, 0);
	EXPECT_EQ(dx, 0);
}

// Makes t the last event time, as if an event of that time had been read.
void read_event_of_time(Time t)
{
	XEvent e = {};
	e.type = PropertyNotify;
	e.xproperty.window = Scr.Root;
	e.xproperty.time = t;
	XPutBackEvent(dpy, &e);
	XEvent got;
	TNextEvent(dpy, &got);
	ASSERT_EQ(tev_get_evtime(), t);
}

// A wait of a move loop (no polling inside the call) whose event time jumps back behind its start begins again
// instead of taking the difference for a huge delay; it pages once the delay has passed from the new start.
TEST(EdgePaging, AWaitWhoseEventTimeFallsBehindItsStartRestarts)
{
	desks_test::open_wm_display();
	int xl, yt, dx, dy;
	place(0, 0, 1279, 500);
	XEvent edge = enter_at(1279, 500);
	read_event_of_time(50000000);
	EXPECT_EQ(HandlePaging(&edge, 1280, 1024, &xl, &yt, &dx, &dy, True, False, False, 1000), 0);
	read_event_of_time(50000000 - 40000);
	EXPECT_EQ(HandlePaging(nullptr, 1280, 1024, &xl, &yt, &dx, &dy, True, False, True, 1000), 0);
	EXPECT_EQ(Scr.Vx, 0);
	read_event_of_time(50000000 - 40000 + 1500);
	EXPECT_EQ(HandlePaging(nullptr, 1280, 1024, &xl, &yt, &dx, &dy, True, False, True, 1000), 1);
	EXPECT_EQ(Scr.Vx, 1280);
}

} // namespace
