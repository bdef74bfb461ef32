// Scroll wrapper: frame sizes, thumbs and scroll positions, and the module holding a window of the test's own on Xvfb.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "scroll.h"
#include "vpacket.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

TEST(ScrollFrame, SizesFromReductionsAndPercentages)
{
	struct {
		int percent_v, reduction_v, percent_h, reduction_h, tw, th, want_w, want_h;
	} cases[] = {
		{-1, 2, -1, 2, 1000, 800, 526, 426},  // no arguments
		{30, 2, 50, 2, 1000, 800, 384, 512},  // 50p 30p
		{0, 2, 0, 2, 1000, 800, 1026, 826},   // 0p 0p: the whole target
		{-1, 2, 90, 2, 1000, 300, 526, 326},  // 90p of 1024 is more than 300
		{-1, 0, -1, -3, 1000, 800, 1026, 826}, // reductions below 1 count as 1
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(frame_length(c.percent_v, c.reduction_v, 1280, c.tw, c.tw + 26), c.want_w);
		EXPECT_EQ(frame_length(c.percent_h, c.reduction_h, 1024, c.th, c.th), c.want_h);
	}
}

TEST(ScrollFrame, PagesDragsAndResizesStayWithinTheTarget)
{
	ScrollView v = {526, 426, 1000, 1000, 0, 0};
	page_down(&v);
	EXPECT_EQ(v.yoff, 402);
	page_down(&v);
	EXPECT_EQ(v.yoff, 600) << "1000 - 426 + 26";
	page_up(&v);
	page_up(&v);
	EXPECT_EQ(v.yoff, 0);
	view_from_pointer_y(&v, 10000);
	EXPECT_EQ(v.yoff, 600);
	view_from_pointer_y(&v, 0);
	EXPECT_EQ(v.yoff, 0);
	view_from_pointer_y(&v, 14 + 191);
	EXPECT_EQ(v.yoff, 500) << "(y - 14) * 1000 / (426 - 44)";
	view_from_pointer_x(&v, 14 + 241);
	EXPECT_EQ(v.xoff, 500);
	page_right(&v);
	EXPECT_EQ(v.xoff, 500) << "already at 1000 - 526 + 26";
	view_resized(&v, 526, 826);
	EXPECT_EQ(v.yoff, 195) << "after a resize the limit is 21, not 26";
	view_resized(&v, 1026, 1026);
	EXPECT_EQ(v.xoff, 0);
	EXPECT_EQ(v.yoff, 0);
	ThumbRect t = vertical_thumb(v);
	EXPECT_EQ(t.y, 14);
	EXPECT_EQ(t.h, 982) << "a full view's thumb fills its trough";
}

TEST(ScrollFrame, ThumbsAndBarsOfTinyFrames)
{
	ScrollView v = {526, 426, 1000, 1000, 500, 600};
	ThumbRect t = vertical_thumb(v);
	EXPECT_EQ(t.x, 512);
	EXPECT_EQ(t.y, 600 * 382 / 1000 + 14);
	EXPECT_EQ(t.h, 382 * 400 / 1000);
	ThumbRect h = horizontal_thumb(v);
	EXPECT_EQ(h.x, 500 * 482 / 1000 + 14);
	EXPECT_EQ(h.w, 482 * 500 / 1000);
	// 44 pixels leave no room for a thumb: nothing moves and nothing divides by zero
	ScrollView tiny = {44, 40, 1000, 1000, 7, 9};
	EXPECT_FALSE(has_vertical_thumb(tiny));
	EXPECT_FALSE(has_horizontal_thumb(tiny));
	view_from_pointer_y(&tiny, 30);
	view_from_pointer_x(&tiny, 30);
	EXPECT_EQ(tiny.xoff, 7);
	EXPECT_EQ(tiny.yoff, 9);
	EXPECT_EQ(vertical_thumb(tiny).h, 0);
}

TEST(ScrollFrame, PointerRegionsInTestOrder)
{
	const int W = 276, H = 276;
	struct {
		int x, y, want;
	} cases[] = {
		{5, 265, MOTION_LEFT}, {250, 265, MOTION_RIGHT}, {266, 5, MOTION_UP}, {266, 250, MOTION_DOWN},
		{266, 100, MOTION_VBAR}, {100, 266, MOTION_HBAR}, {266, 266, MOTION_CLOSE}, {100, 100, MOTION_NONE},
	};
	for (const auto &c : cases)
		EXPECT_EQ(region_at(W, H, c.x, c.y), c.want) << c.x << "," << c.y;
	EXPECT_FALSE(left_region(MOTION_DOWN, W, H, 266, 250));
	EXPECT_TRUE(left_region(MOTION_DOWN, W, H, 266, 200));
	EXPECT_TRUE(left_region(MOTION_CLOSE, W, H, 200, 266));
	EXPECT_FALSE(left_region(MOTION_VBAR, W, H, 0, 0)) << "a bar drag is never left";
}

// The target: a 1000x1000 window of the test's own connection.
struct Target
{
	Display *d;
	Window w;
	Target()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		w = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 30, 1000, 1000, 0, 0, 0);
		XStoreName(d, w, "big");
		XMapWindow(d, w);
		XSync(d, False);
	}
	~Target() { XCloseDisplay(d); }
	Window parent(Window of)
	{
		return tarq_test::parent_of(d, of);
	}
	XWindowAttributes attrs(Window of)
	{
		XWindowAttributes a = {};
		XGetWindowAttributes(d, of, &a);
		return a;
	}
	bool until(const std::function<bool()> &cond)
	{
		return tarq_test::round_trips_until(d, cond);
	}
	std::string name(Window of)
	{
		char *n = nullptr;
		std::string r;
		if (XFetchName(d, of, &n) && n)
		{
			r = n;
			XFree(n);
		}
		return r;
	}
};

void start(fakewm::Module &m)
{
	EXPECT_EQ(m.next_text(), "SET_MASK " + std::to_string(M_SENDCONFIG | M_CONFIG_INFO | M_END_CONFIG_INFO));
	EXPECT_EQ(m.next_text(), "SET_MASK " + std::to_string(MX_PROPERTY_CHANGE));
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqScroll");
	m.config({});
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
}

void click(int x, int y)
{
	tarq_test::run_capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

TEST(ScrollRun, ArrowsPageThroughTheTargetAndTheCloseSquareGivesItBack)
{
	Target t;
	fakewm::Module m(SCROLL_PATH, {"4", "4"}, "scroll_run.err", {}, "", t.w);
	start(m);
	Window holder = None, frame = None;
	ASSERT_TRUE(t.until([&] {
		holder = t.parent(t.w);
		return holder != DefaultRootWindow(t.d) && t.attrs(t.w).map_state == IsViewable;
	}));
	frame = t.parent(holder);
	XWindowAttributes hf = t.attrs(holder), ff = t.attrs(frame);
	EXPECT_EQ(hf.width, 250);
	EXPECT_EQ(hf.height, 250);
	EXPECT_EQ(ff.width, 276);
	EXPECT_EQ(ff.height, 276);
	EXPECT_EQ(ff.x, 40) << "the frame stands where the target stood";
	EXPECT_EQ(ff.y, 30);
	EXPECT_EQ(t.name(frame), "big");
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(t.d, frame, &hints, &supplied));
	EXPECT_EQ(hints.max_width, 1026);
	EXPECT_EQ(hints.base_width, 26);

	for (int want : {-252, -504, -750})
	{
		click(40 + 266, 30 + 250);
		EXPECT_TRUE(t.until([&] { return t.attrs(t.w).y == want; })) << want;
	}
	// a new name of the target is the frame's
	XStoreName(t.d, t.w, "renamed");
	EXPECT_TRUE(t.until([&] { return t.name(frame) == "renamed"; }));

	// the frame passes the focus on, so that typing reaches the target
	XSetInputFocus(t.d, frame, RevertToParent, CurrentTime);
	EXPECT_TRUE(t.until([&] {
		Window f;
		int rev;
		XGetInputFocus(t.d, &f, &rev);
		return f == t.w;
	}));

	click(40 + 266, 30 + 266);
	EXPECT_EQ(m.wait_exit(), 0);
	XSync(t.d, False);
	EXPECT_EQ(t.parent(t.w), DefaultRootWindow(t.d));
	XWindowAttributes a = t.attrs(t.w);
	EXPECT_EQ(a.x, 40) << "given back where the frame was";
	EXPECT_EQ(a.y, 30);
}

TEST(ScrollRun, ClosingTheFrameAsksTheTargetToCloseAndAnEndedPipeGivesItBack)
{
	Target t;
	{
		fakewm::Module m(SCROLL_PATH, {}, "scroll_delete.err", {}, "", t.w);
		start(m);
		Window holder = None;
		ASSERT_TRUE(t.until([&] { return (holder = t.parent(t.w)) != DefaultRootWindow(t.d); }));
		Window frame = t.parent(holder);
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = frame;
		ev.xclient.message_type = XInternAtom(t.d, "WM_PROTOCOLS", False);
		ev.xclient.format = 32;
		ev.xclient.data.l[0] = (long)XInternAtom(t.d, "WM_DELETE_WINDOW", False);
		XSendEvent(t.d, frame, False, NoEventMask, &ev);
		XFlush(t.d);
		EXPECT_EQ(m.wait_exit(), 0);
		XSync(t.d, False);
		EXPECT_EQ(t.parent(t.w), DefaultRootWindow(t.d));
		bool asked = false;
		XEvent got;
		while (XCheckTypedWindowEvent(t.d, t.w, ClientMessage, &got))
			asked = asked || (Atom)got.xclient.data.l[0] == XInternAtom(t.d, "WM_DELETE_WINDOW", False);
		EXPECT_TRUE(asked);
	}
	XMapWindow(t.d, t.w);
	XSync(t.d, False);
	fakewm::Module m(SCROLL_PATH, {"0p", "0p"}, "scroll_pipe.err", {}, "", t.w);
	start(m);
	Window holder = None;
	ASSERT_TRUE(t.until([&] { return (holder = t.parent(t.w)) != DefaultRootWindow(t.d); }));
	EXPECT_EQ(t.attrs(t.parent(holder)).width, 1026);
	EXPECT_EQ(m.end(), 0);
	XSync(t.d, False);
	EXPECT_EQ(t.parent(t.w), DefaultRootWindow(t.d));
	XWindowAttributes a = t.attrs(t.w);
	EXPECT_EQ(a.x, 0);
	EXPECT_EQ(a.y, 0);
}

TEST(ScrollRun, WithoutTheProtocolArgumentsItRefusesToRun)
{
	int status = 0;
	std::string out = tarq_test::run_capture(std::string(SCROLL_PATH) + " 2>&1", &status);
	EXPECT_NE(out.find("TarqScroll Version "), std::string::npos);
	EXPECT_NE(out.find(" should only be executed by tarq!\n"), std::string::npos);
	EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace

#include "test_files.h"
#include "wm_process.h"

namespace {

// A tarq with the style that wraps windows named "scrolled" on their first map, and the test's own connection.
struct UnderTarq
{
	Display *d = nullptr;
	std::string dir = tarq_test::make_temp_dir("tarq-scroll");
	std::unique_ptr<wmtest::WmProcess> wm;
	UnderTarq()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		// The frames and holders asked about go away while the window moves between them: a query about one
		// that is gone fails (its size reads 0x0) instead of ending the test.
		XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
		tarq_test::write_file(dir + "/cfg", "Style * CascadePlacement\nStyle scrolled InitialMapCommand Module TarqScroll 4 4\n"
			"AddToFunc Stop I Echo stopping\n+ I KillModule TarqScroll\nKey F7 A N Stop\nKey F8 A N Echo marker\n"
			"AddToFunc StartFunction I Echo started\n");
		wm = std::make_unique<wmtest::WmProcess>(std::vector<std::string>{"-f", dir + "/cfg"},
			std::map<std::string, std::string>{{"TARQ_USERDIR", dir}});
	}
	~UnderTarq()
	{
		wm.reset();
		if (d)
			XCloseDisplay(d);
	}
	Window scrolled(int size)
	{
		Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, size, size, 0, 0, 0);
		XClassHint ch = {(char *)"scrolled", (char *)"Scrolled"};
		XSetClassHint(d, w, &ch);
		XStoreName(d, w, "scrolled");
		XMapWindow(d, w);
		XSync(d, False);
		return w;
	}
	Window parent(Window of)
	{
		return tarq_test::parent_of(d, of);
	}
	std::string size(Window of)
	{
		XWindowAttributes a = {};
		XGetWindowAttributes(d, of, &a);
		return std::to_string(a.width) + "x" + std::to_string(a.height);
	}
	bool until(const std::function<bool()> &cond)
	{
		return tarq_test::round_trips_until(d, cond);
	}
	// The scroll modules tarq has running (ended ones not yet reaped do not count).
	int modules()
	{
		int n = 0;
		for (pid_t c : tarq_test::children_of(wm->pid()))
		{
			std::ifstream f("/proc/" + std::to_string(c) + "/stat");
			std::string pid, comm, state;
			if (f >> pid >> comm >> state && comm == "(TarqScroll)" && state != "Z")
				n++;
		}
		return n;
	}
	// Tarq has handled everything the test's connection sent before.
	bool marker()
	{
		tarq_test::run_capture("xdotool key F8");
		return wm->wait_stderr("[tarq][Echo]: marker", 30000, ++markers);
	}
	int markers = 0;
};

// The frame carries the names of the window it holds, so the style that wrapped the window matches the frame too;
// the module started for the frame leaves it alone, and each window is wrapped once.
TEST(ScrollUnderTarq, AStyleMatchingTheFrameWrapsEachWindowOnce)
{
	UnderTarq t;
	ASSERT_TRUE(t.wm->wait_stderr("[tarq][Echo]: started")) << t.wm->err();
	std::vector<Window> ws;
	for (int i = 0; i < 3; i++)
		ws.push_back(t.scrolled(200));
	// each window in a viewport of 50x50 (200 / 4), whose frame tarq manages
	ASSERT_TRUE(t.until([&] {
		for (Window w : ws)
		{
			Window holder = t.parent(w);
			if (holder == DefaultRootWindow(t.d) || t.size(holder) != "50x50" ||
				t.parent(t.parent(holder)) == DefaultRootWindow(t.d))
				return false;
		}
		return true;
	})) << t.wm->err();
	// tarq has run the style's command for each frame by now; the modules started for them end at once
	ASSERT_TRUE(t.marker()) << t.wm->err();
	EXPECT_TRUE(t.until([&] { return t.modules() == 3; })) << t.modules() << " scroll modules";
	for (Window w : ws)
	{
		Window frame = t.parent(t.parent(w));
		EXPECT_EQ(t.size(frame), "76x76");
		XClassHint ch = {};
		ASSERT_TRUE(XGetClassHint(t.d, frame, &ch));
		EXPECT_STREQ(ch.res_class, "TarqScroll");
		EXPECT_STREQ(ch.res_name, "TarqScroll");
		XFree(ch.res_name);
		XFree(ch.res_class);
		// still managed by tarq itself, not wrapped into another scroll frame
		XClassHint outer = {};
		Window above = t.parent(frame);
		EXPECT_TRUE(above != DefaultRootWindow(t.d) && !XGetClassHint(t.d, above, &outer));
	}
	EXPECT_TRUE(t.wm->alive()) << t.wm->err();
}

// Under tarq: the window is taken from tarq into the scroll frame, which tarq manages, and given back to be managed
// again when the module is stopped.
TEST(ScrollUnderTarq, TheWindowMovesIntoTheFrameAndBackUnderTheWindowManager)
{
	UnderTarq t;
	Display *d = t.d;
	ASSERT_TRUE(t.wm->wait_stderr("[tarq][Echo]: started")) << t.wm->err();
	Window w = t.scrolled(1000);
	Window holder = None;
	ASSERT_TRUE(t.until([&] {
		holder = t.parent(w);
		return holder != None && t.size(holder) == "250x250";
	})) << t.wm->err();
	Window frame = t.parent(holder);
	EXPECT_EQ(t.size(frame), "276x276");
	EXPECT_TRUE(t.until([&] { return t.parent(frame) != DefaultRootWindow(d); })) << "tarq frames the scroll frame";
	// The window given back is a new window to tarq: renamed out of the style, it is not wrapped again.
	XClassHint ch = {(char *)"plain", (char *)"Plain"};
	XSetClassHint(d, w, &ch);
	XStoreName(d, w, "plain");
	XSync(d, False);
	tarq_test::run_capture("xdotool key F7");
	// given back, and managed again: a frame of tarq's own around the full-size window
	EXPECT_TRUE(t.until([&] {
		Window p = t.parent(w);
		return p != holder && p != DefaultRootWindow(d) && t.size(w) == "1000x1000";
	})) << "parent " << t.parent(w) << " (holder " << holder << ", root " << DefaultRootWindow(d) << ") size "
		<< t.size(w) << t.wm->err();
	EXPECT_TRUE(t.until([&] { return wmtest::wm_state_of(d, w) == NormalState; }));
	ASSERT_TRUE(t.marker()) << t.wm->err();
	EXPECT_TRUE(t.until([&] { return t.modules() == 0; })) << t.modules() << " scroll modules";
	EXPECT_TRUE(t.wm->alive()) << t.wm->err();
}

} // namespace
