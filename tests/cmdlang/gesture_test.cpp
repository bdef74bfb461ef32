// Complex-function gestures on a real X server: click, double click, motion and hold made with xdotool.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include <X11/Xlib.h>

#include "TEvent.h"
#include "cmdlang_fixture.h"
#include "functions.h"
#include "screen.h"
#include "xserver.h"

using cmdlang_test::echo_line;
using cmdlang_test::run_line;
using cmdlang_test::run_lines;

namespace {

struct QueuedCount
{
	int type;
	int wanted;
	int seen;
};

// Counts queued events of one type; true at the wanted count (each event is offered once).
Bool count_type(Display *, XEvent *e, XPointer arg)
{
	QueuedCount *c = (QueuedCount *)arg;

	if (e->type == c->type)
	{
		c->seen++;
	}
	return c->seen >= c->wanted;
}

// Stands in for a mouse binding on the root window: the press that starts the gesture is read
// like the event loop reads it, the rest of the gesture waits in the queue.
class Gestures : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdlang_test::ensure_wm_globals();
		cmdlang_test::destroy_all_functions();
		XSelectInput(dpy, Scr.Root, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask);
		XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 100, 100);
		// nothing of earlier tests or of the warp may stay queued
		XSync(dpy, True);
		saved_click_time = Scr.ClickTime;
		Scr.ClickTime = 400;
		run_lines({"AddToFunc G I Echo start", "+ C Echo click", "+ D Echo dbl", "+ M Echo move",
			"+ H Echo hold"});
	}
	void TearDown() override
	{
		xdo("mouseup 1");
		XSelectInput(dpy, Scr.Root, NoEventMask);
		XSync(dpy, True);
		Scr.ClickTime = saved_click_time;
		cmdlang_test::destroy_all_functions();
	}

	static void xdo(const std::string &args)
	{
		int status = 0;

		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}

	// Reads the first press as the current event, then waits until `count` events of `type`
	// (the end of the gesture) are queued behind it.
	static void start_gesture(int type, int count)
	{
		XEvent e;

		TMaskEvent(dpy, ButtonPressMask, &e);
		if (count > 0)
		{
			QueuedCount c = {type, count, 0};

			XPeekIfEvent(dpy, &e, count_type, (XPointer)&c);
		}
	}

	int saved_click_time = 0;
};

} // namespace

TEST_F(Gestures, Click)
{
	xdo("mousedown 1 mouseup 1");
	start_gesture(ButtonRelease, 1);
	EXPECT_EQ(run_line("G", EXCT_EVENT), echo_line("start") + echo_line("click"));
}

TEST_F(Gestures, DoubleClick)
{
	xdo("mousedown 1 mouseup 1 mousedown 1 mouseup 1");
	start_gesture(ButtonRelease, 2);
	EXPECT_EQ(run_line("G", EXCT_EVENT), echo_line("start") + echo_line("dbl"));
}

TEST_F(Gestures, ClickWithTwoButtonsIsNoDoubleClick)
{
	xdo("mousedown 1 mouseup 1 mousedown 3 mouseup 3");
	start_gesture(ButtonRelease, 2);
	EXPECT_EQ(run_line("G", EXCT_EVENT), echo_line("start") + echo_line("click"));
	XSync(dpy, True);
}

TEST_F(Gestures, Motion)
{
	xdo("mousedown 1 mousemove 160 170");
	start_gesture(MotionNotify, 1);
	EXPECT_EQ(run_line("G", EXCT_EVENT), echo_line("start") + echo_line("move"));
}

TEST_F(Gestures, Hold)
{
	xdo("mousedown 1");
	start_gesture(0, 0);
	EXPECT_EQ(run_line("G", EXCT_EVENT), echo_line("start") + echo_line("hold"));
}
