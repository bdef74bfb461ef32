// Window sliding and window-tree queries of the library, watched through the events of a private X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <vector>

#include "SlideWindow.h"
#include "xserver.h"

namespace {

// What the server reported about the window: "map", "unmap" or "x,y wxh".
using Trace = std::vector<std::string>;

struct Slide : ::testing::Test
{
	Display *dpy = nullptr;
	Window win = None;

	void SetUp() override
	{
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
		win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 100, 1, 0, 0, 0);
		XSelectInput(dpy, win, StructureNotifyMask);
	}
	void TearDown() override
	{
		XCloseDisplay(dpy);
	}

	void set_hints(long flags, int min_h, int inc_h)
	{
		XSizeHints h = {};
		h.flags = flags;
		h.min_width = 1;
		h.min_height = min_h;
		h.width_inc = 1;
		h.height_inc = inc_h;
		XSetWMNormalHints(dpy, win, &h);
	}

	// The events since the last call, after a round trip.
	Trace trace()
	{
		XSync(dpy, False);
		Trace t;
		XEvent ev;
		while (XCheckWindowEvent(dpy, win, StructureNotifyMask, &ev))
		{
			if (ev.type == MapNotify)
			{
				t.push_back("map");
			}
			else if (ev.type == UnmapNotify)
			{
				t.push_back("unmap");
			}
			else if (ev.type == ConfigureNotify)
			{
				const XConfigureEvent &c = ev.xconfigure;
				t.push_back(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
					std::to_string(c.height));
			}
		}
		return t;
	}
};

} // namespace

TEST_F(Slide, GrowsOutOfAnEdgeStepByStepAndMapsOnceVisible)
{
	SlideWindow(dpy, win, 0, 0, 100, 0, 0, 0, 100, 50, 5, 0, nullptr, 1, 0);
	EXPECT_EQ(trace(), (Trace{"0,0 100x10", "map", "0,0 100x20", "0,0 100x30", "0,0 100x40", "0,0 100x50"}))
		<< "the step of height 0 leaves the window unmapped";

	// Sliding away to no area ends unmapped, without a final placement (the first step changes
	// nothing, so the server reports nothing).
	SlideWindow(dpy, win, 0, 0, 100, 50, 0, 0, 100, 0, 5, 0, nullptr, 1, 0);
	EXPECT_EQ(trace(), (Trace{"0,0 100x40", "0,0 100x30", "0,0 100x20", "0,0 100x10", "unmap"}));
}

TEST_F(Slide, ResizeIncrementsRoundOffTheTopUnlessTooLarge)
{
	struct
	{
		const char *name;
		int inc;
		Trace last;
	} cases[] = {
		// 50 drawn as 41 (two increments of 20 above the minimum of 1), 9 px lower, then the end size there.
		{"increment 20", 20, {"0,9 100x41", "0,9 100x50"}},
		{"increment beyond both sizes is ignored", 60, {"0,10 100x40", "0,0 100x50"}},
	};
	for (auto &c : cases)
	{
		XUnmapWindow(dpy, win);
		set_hints(PMinSize | PResizeInc, 1, c.inc);
		trace();
		// Opening upwards: the bottom edge stays at 50.
		SlideWindow(dpy, win, 0, 50, 100, 0, 0, 0, 100, 50, 5, 0, nullptr, 1, 1);
		Trace t = trace();
		ASSERT_GE(t.size(), 2u) << c.name;
		EXPECT_EQ(Trace(t.end() - 2, t.end()), c.last) << c.name << "\n" << ::testing::PrintToString(t);
	}
}

TEST_F(Slide, NoStepsPlaceOrUnmapAtOnce)
{
	SlideWindow(dpy, win, 0, 0, 10, 10, 5, 6, 70, 80, 0, 100, nullptr, 1, 0);
	EXPECT_EQ(trace(), (Trace{"5,6 70x80", "map"}));
	SlideWindow(dpy, win, 5, 6, 70, 80, 5, 6, 0, 80, -3, 100, nullptr, 1, 0);
	EXPECT_EQ(trace(), (Trace{"unmap"}));
}

TEST_F(Slide, InvisibleStepsTakeNoTime)
{
	// Below the minimum height of 40 the window is not shown: of ten steps of 300 ms only the two
	// visible ones before the last wait.
	set_hints(PMinSize, 40, 1);
	auto start = std::chrono::steady_clock::now();
	SlideWindow(dpy, win, 0, 0, 100, 0, 0, 0, 100, 50, 10, 300, nullptr, 1, 1);
	auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
	EXPECT_GE(ms, 600);
	EXPECT_LT(ms, 1500) << "eight invisible steps would add 2.4 s";
	Trace t = trace();
	ASSERT_FALSE(t.empty());
	EXPECT_EQ(t.front(), "0,0 100x40");
	EXPECT_EQ(t.back(), "0,0 100x50");
}

TEST_F(Slide, AProgressTableReplacesTheStepNumber)
{
	float progress[] = {0, 3, 3, 3};
	SlideWindow(dpy, win, 0, 0, 100, 40, 100, 0, 100, 40, 4, 0, progress, 1, 0);
	// Steps 1 to 3 all stand at three quarters; repeated placements are not reported again.
	EXPECT_EQ(trace(), (Trace{"0,0 100x40", "map", "75,0 100x40", "100,0 100x40"}));
}

namespace {

int ignore_errors(Display *, XErrorEvent *)
{
	return 0;
}

} // namespace

TEST_F(Slide, TopAncestorIsTheTopLevelWindowAboveAChild)
{
	Window child = XCreateSimpleWindow(dpy, win, 0, 0, 10, 10, 0, 0, 0);
	Window grandchild = XCreateSimpleWindow(dpy, child, 0, 0, 5, 5, 0, 0, 0);
	EXPECT_EQ(GetTopAncestorWindow(dpy, grandchild), win);
	EXPECT_EQ(GetTopAncestorWindow(dpy, child), win);
	EXPECT_EQ(GetTopAncestorWindow(dpy, win), (Window)None) << "a top-level window has none";
	EXPECT_EQ(GetTopAncestorWindow(dpy, None), (Window)None);
}

TEST_F(Slide, EqualSizeChildrenCoverTheWindowExactly)
{
	XResizeWindow(dpy, win, 40, 30);
	Window offset = XCreateSimpleWindow(dpy, win, 1, 0, 40, 30, 0, 0, 0);
	Window *list = (Window *)1;
	EXPECT_EQ(GetEqualSizeChildren(dpy, win, 0, 0, 0, &list), 0);
	EXPECT_EQ(list, nullptr);

	Window a = XCreateSimpleWindow(dpy, win, 0, 0, 40, 30, 0, 0, 0);
	XSetWindowAttributes none = {};
	XCreateWindow(dpy, win, 0, 0, 40, 30, 0, 0, InputOnly, CopyFromParent, 0, &none);
	Window b = XCreateSimpleWindow(dpy, win, 0, 0, 40, 30, 0, 0, 0);
	int depth = DefaultDepth(dpy, DefaultScreen(dpy));
	ASSERT_EQ(GetEqualSizeChildren(dpy, win, depth, 0, 0, &list), 2);
	EXPECT_EQ(std::vector<Window>(list, list + 2), (std::vector<Window>{a, b})) << "in stacking order";
	XFree(list);
	(void)offset;

	EXPECT_EQ(GetEqualSizeChildren(dpy, win, depth == 24 ? 8 : 24, 0, 0, &list), -1) << "the window's own depth";
	XErrorHandler old = XSetErrorHandler(ignore_errors);
	EXPECT_EQ(GetEqualSizeChildren(dpy, 0x3ffffff, 0, 0, 0, &list), -1);
	XSync(dpy, False);
	XSetErrorHandler(old);
}
