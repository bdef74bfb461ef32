// Window list module on Xvfb: the test plays the window manager on its pipes and checks frames, the window and clicks.
#include <gtest/gtest.h>

#include <poll.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "pixels.h"
#include "test_files.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

std::vector<unsigned long> window_body(unsigned long w)
{
	std::vector<unsigned long> body(CWP_BODY_BYTES / sizeof(unsigned long), 0);
	body[0] = w;
	return body;
}

// Frames up to and including "NOP FINISHED STARTUP" and the two mask frames after it.
std::vector<std::string> start(fakewm::Module &m, const std::vector<std::string> &config)
{
	std::vector<std::string> seen;
	for (std::string t = m.next_text(); t != "(none)"; t = m.next_text())
	{
		seen.push_back(t);
		if (t.rfind("Send_ConfigInfo", 0) == 0)
			break;
	}
	m.config(config);
	for (int i = 0; i < 6; i++)
		seen.push_back(m.next_text());
	return seen;
}

class WinListModule : public ::testing::Test
{
protected:
	void SetUp() override
	{
		tarq_test::default_display();
		dir_ = tarq_test::make_temp_dir("winlist");
		dpy_ = XOpenDisplay(nullptr);
		ASSERT_NE(dpy_, nullptr);
	}
	void TearDown() override
	{
		XCloseDisplay(dpy_);
	}
	// The top-level window whose class is TarqWinList and whose name is name, None when there is none.
	Window find(const std::string &name)
	{
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		Window found = None;
		XQueryTree(dpy_, DefaultRootWindow(dpy_), &r, &p, &kids, &n);
		for (unsigned int i = 0; i < n && found == None; i++)
		{
			char *wn = nullptr;
			if (XFetchName(dpy_, kids[i], &wn) && wn)
			{
				if (name == wn)
					found = kids[i];
				XFree(wn);
			}
		}
		if (kids)
			XFree(kids);
		return found;
	}
	// Waits for the window to be mapped with this size; its root position.
	bool wait_geometry(Window w, int width, int height, int *x, int *y)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		XSelectInput(dpy_, w, StructureNotifyMask);
		while (std::chrono::steady_clock::now() < end)
		{
			XWindowAttributes a;
			XGetWindowAttributes(dpy_, w, &a);
			if (a.width == width && a.height == height && a.map_state == IsViewable)
			{
				*x = a.x;
				*y = a.y;
				return true;
			}
			XEvent ev;
			struct pollfd pfd = {ConnectionNumber(dpy_), POLLIN, 0};
			if (!XPending(dpy_))
				poll(&pfd, 1, 100);
			while (XPending(dpy_))
				XNextEvent(dpy_, &ev);
		}
		return false;
	}
	Window wait_window(const std::string &name)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		for (Window w = find(name); std::chrono::steady_clock::now() < end; w = find(name))
		{
			if (w != None)
				return w;
			XSync(dpy_, False);
			usleep(10000);
		}
		return None;
	}
	std::string dir_;
	Display *dpy_ = nullptr;
};

TEST_F(WinListModule, StartsInOrderWithItsPrefix)
{
	const std::vector<std::string> rest = {"SET_MASK 1870939074", "SET_MASK 18446744071562067977",
		"Send_WindowList", "NOP FINISHED STARTUP", "SET_SYNC_MASK 768", "SET_NOGRAB_MASK 768"};
	struct Case
	{
		std::vector<std::string> args;
		std::string prefix;
	} cases[] = {
		{{}, "*TarqWinList"},
		{{"-Transient"}, "*TarqWinList"},
		{{"tRANSIENT"}, "*TarqWinList"},
		{{"WL2"}, "*WL2"},
		{{"WL3", "Transient"}, "*WL3"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.prefix);
		fakewm::Module m(WINLIST_PATH, c.args, dir_ + "/err");
		std::vector<std::string> expect = {"Send_ConfigInfo " + c.prefix};
		expect.insert(expect.end(), rest.begin(), rest.end());
		EXPECT_EQ(start(m, {}), expect);
		EXPECT_EQ(m.end(), 0);
	}
}

TEST_F(WinListModule, WrongArgumentCountsAreRefused)
{
	for (int count : {5, 9})
	{
		std::string err = dir_ + "/argc";
		pid_t pid = fork();
		if (pid == 0)
		{
			freopen(err.c_str(), "w", stderr);
			std::vector<std::string> args = {"/some/where/TarqWinList", "1", "2", "x", "0", "0", "a", "b", "c"};
			std::vector<char *> argv;
			for (int i = 0; i < count; i++)
				argv.push_back(args[i].data());
			argv.push_back(nullptr);
			execv(WINLIST_PATH, argv.data());
			_exit(127);
		}
		int st = 0;
		waitpid(pid, &st, 0);
		ASSERT_TRUE(WIFEXITED(st));
		EXPECT_EQ(WEXITSTATUS(st), 1);
		std::string text = tarq_test::run_capture("cat " + err);
		EXPECT_EQ(text, "TarqWinList Version " TARQ_VERSION " should only be executed by tarq!\n") << count;
	}
}

TEST_F(WinListModule, SizesToItsRowsKeepingItsCornerAndSendsClicks)
{
	fakewm::Module m(WINLIST_PATH, {}, dir_ + "/err");
	start(m, {"*TarqWinListFont fixed", "*TarqWinListGeometry -0-0"});
	const char *names[] = {"A", "B", "C"};
	for (unsigned long w = 1; w <= 3; w++)
	{
		m.packet(M_ADD_WINDOW, window_body(w));
		m.packet(M_VISIBLE_NAME, fakewm::text_body(names[w - 1], w));
	}
	m.packet(M_END_WINDOWLIST, {});
	Window w = wait_window("TarqWinList");
	ASSERT_NE(w, None);
	int x, y;
	// fixed: 6 pixels a character, rows 13 + 2 * 2 + 3 high; "A" 6 + 8 + "()" 12 + 2.
	ASSERT_TRUE(wait_geometry(w, 28, 60, &x, &y));
	EXPECT_EQ(x, 1280 - 28);
	EXPECT_EQ(y, 1024 - 60);
	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(dpy_, w, &ch));
	EXPECT_STREQ(ch.res_name, "TarqWinList");
	EXPECT_STREQ(ch.res_class, "TarqWinList");
	XFree(ch.res_name);
	XFree(ch.res_class);

	// Its own window is listed too: "TarqWinList" 66 + 8 + 12 + 2, four rows. Mapped, it is only resized (the
	// window manager keeps its corner).
	m.packet(M_ADD_WINDOW, window_body(w));
	m.packet(M_VISIBLE_NAME, fakewm::text_body("TarqWinList", w));
	ASSERT_TRUE(wait_geometry(w, 88, 80, &x, &y));
	EXPECT_EQ(x, 1252);
	EXPECT_EQ(y, 964);

	// A button-2 click on the second row sends "Iconify" for B; button 1 sends both default commands for C.
	int status = 0;
	tarq_test::run_capture("xdotool mousemove 1260 994 click 2", &status);
	ASSERT_EQ(status, 0);
	fakewm::Frame f;
	ASSERT_TRUE(m.next(&f)) << m.err();
	EXPECT_EQ(f.text, "Iconify");
	EXPECT_EQ(f.window, 2u);
	tarq_test::run_capture("xdotool mousemove 1260 1014 click 1", &status);
	ASSERT_TRUE(m.next(&f));
	EXPECT_EQ(f.text, "Iconify -1");
	EXPECT_EQ(f.window, 3u);
	ASSERT_TRUE(m.next(&f));
	EXPECT_EQ(f.text, "Raise");
	EXPECT_EQ(f.window, 3u);
	// A press on a row and a release off every row sends nothing.
	tarq_test::run_capture("xdotool mousemove 1260 974 mousedown 3 mousemove 600 300 mouseup 3", &status);
	EXPECT_TRUE(m.quiet_for(300));

	// Destroying every window unmaps the list; the pipe closing ends it with status 0.
	for (unsigned long id : {1ul, 2ul, 3ul, (unsigned long)w})
		m.packet(M_DESTROY_WINDOW, {id});
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	XWindowAttributes a;
	do
	{
		XGetWindowAttributes(dpy_, w, &a);
	} while (a.map_state == IsViewable && std::chrono::steady_clock::now() < end);
	EXPECT_NE(a.map_state, IsViewable);
	// A row coming back maps it again, moved so that the remembered bottom-right corner, the display's, stays put.
	m.packet(M_ADD_WINDOW, window_body(7));
	m.packet(M_VISIBLE_NAME, fakewm::text_body("A", 7));
	ASSERT_TRUE(wait_geometry(w, 28, 20, &x, &y));
	EXPECT_EQ(x, 1280 - 28);
	EXPECT_EQ(y, 1024 - 20);
	EXPECT_EQ(m.end(), 0);
}

// The size hints carry the gravity the geometry chose, so that the window manager keeps that corner of the list
// in place as rows come and go.
TEST_F(WinListModule, SizeHintsCarryTheGravityOfTheGeometry)
{
	struct Case
	{
		std::string geometry;
		int gravity;
		bool user_position;
	} cases[] = {
		{"-0-0", SouthEastGravity, true},
		{"+0-0", SouthWestGravity, true},
		{"-0+0", NorthEastGravity, true},
		{"+10+10", NorthWestGravity, true},
		{"", NorthWestGravity, false},
	};
	int n = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.geometry);
		// an alias of its own per case: the window of the last case may not be gone yet
		std::string alias = "WL" + std::to_string(n++);
		fakewm::Module m(WINLIST_PATH, {alias}, dir_ + "/err");
		std::vector<std::string> lines = {"*" + alias + "Font fixed"};
		if (!c.geometry.empty())
			lines.push_back("*" + alias + "Geometry " + c.geometry);
		start(m, lines);
		m.packet(M_ADD_WINDOW, window_body(1));
		m.packet(M_VISIBLE_NAME, fakewm::text_body("A", 1));
		m.packet(M_END_WINDOWLIST, {});
		Window w = wait_window(alias);
		ASSERT_NE(w, None);
		XSizeHints h = {};
		long supplied = 0;
		ASSERT_TRUE(XGetWMNormalHints(dpy_, w, &h, &supplied));
		EXPECT_TRUE(h.flags & PWinGravity);
		EXPECT_EQ(h.win_gravity, c.gravity);
		EXPECT_EQ((h.flags & USPosition) != 0, c.user_position);
		EXPECT_EQ(m.end(), 0);
	}
}

TEST_F(WinListModule, TransientModePicksOneRowAndEnds)
{
	struct Case
	{
		std::string release_at;
		std::string sent;
		unsigned long window;
	} cases[] = {
		{"640 532", "Iconify", 2},
		{"100 900", "", 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.release_at);
		int status = 0;
		tarq_test::run_capture("xdotool mousemove 640 512", &status);
		ASSERT_EQ(status, 0);
		fakewm::Module m(WINLIST_PATH, {"Transient"}, dir_ + "/err");
		start(m, {"*TarqWinListFont fixed", "*TarqWinListMinWidth 200", "*TarqWinListAction Click1 Iconify"});
		const char *names[] = {"A", "B", "C"};
		for (unsigned long w = 1; w <= 3; w++)
		{
			m.packet(M_ADD_WINDOW, window_body(w));
			m.packet(M_VISIBLE_NAME, fakewm::text_body(names[w - 1], w));
		}
		m.packet(M_END_WINDOWLIST, {});
		Window w = wait_window("TarqWinList");
		ASSERT_NE(w, None);
		int x, y;
		// Its first row is centred under the pointer.
		ASSERT_TRUE(wait_geometry(w, 200, 60, &x, &y));
		EXPECT_EQ(x, 540);
		EXPECT_EQ(y, 502);
		// The module holds the pointer once the test can no longer take it.
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync, GrabModeAsync, None, None,
			       CurrentTime) == GrabSuccess &&
			std::chrono::steady_clock::now() < end)
		{
			XUngrabPointer(dpy_, CurrentTime);
			XSync(dpy_, False);
		}
		tarq_test::run_capture("xdotool mousedown 1 mousemove " + c.release_at + " mouseup 1", &status);
		ASSERT_EQ(status, 0);
		fakewm::Frame f;
		if (c.sent.empty())
			EXPECT_FALSE(m.next(&f, 300)) << f.text;
		else
		{
			ASSERT_TRUE(m.next(&f)) << m.err();
			EXPECT_EQ(f.text, c.sent);
			EXPECT_EQ(f.window, c.window);
		}
		EXPECT_EQ(m.wait_exit(), 0);
	}
}

TEST_F(WinListModule, ShadedWindowResizesWhenUnshaded)
{
	fakewm::Module m(WINLIST_PATH, {}, dir_ + "/err");
	start(m, {"*TarqWinListFont fixed", "*TarqWinListGeometry +10+20"});
	m.packet(M_ADD_WINDOW, window_body(1));
	m.packet(M_VISIBLE_NAME, fakewm::text_body("A", 1));
	m.packet(M_END_WINDOWLIST, {});
	Window w = wait_window("TarqWinList");
	ASSERT_NE(w, None);
	int x, y;
	ASSERT_TRUE(wait_geometry(w, 28, 20, &x, &y));
	EXPECT_EQ(x, 10);
	EXPECT_EQ(y, 20);
	m.packet(M_WINDOWSHADE, {w});
	m.packet(M_ADD_WINDOW, window_body(2));
	m.packet(M_VISIBLE_NAME, fakewm::text_body("Longer", 2));
	// A round trip through the module: its answer to an iconify comes after the packets before it.
	m.packet(M_ICONIFY, {77, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	XWindowAttributes a;
	XGetWindowAttributes(dpy_, w, &a);
	EXPECT_EQ(a.width, 28);
	EXPECT_EQ(a.height, 20);
	m.packet(M_DEWINDOWSHADE, {w});
	// "Longer" 36 + 8 + 12 + 2; two rows.
	ASSERT_TRUE(wait_geometry(w, 58, 40, &x, &y));
	EXPECT_EQ(x, 10);
	EXPECT_EQ(y, 20);
	EXPECT_EQ(m.end(), 0);
}

// The count of pixels of the colour in the window, waited for until it is at least min (2 s at most; min 0: at once).
int wait_colour(Display *dpy, Window w, int width, int height, unsigned long rgb, int min)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	int n = 0;
	do
	{
		XSync(dpy, False);
		n = 0;
		for (unsigned long p : tarq_test::pixels24(dpy, w, width, height))
			n += p == rgb;
	} while (n < min && std::chrono::steady_clock::now() < end);
	return n;
}

TEST_F(WinListModule, RowsAreDrawnInTheColoursOfTheirState)
{
	fakewm::Module m(WINLIST_PATH, {}, dir_ + "/err");
	start(m, {"*TarqWinListFont fixed", "*TarqWinListFore #ff0000", "*TarqWinListBack #0000ff",
		"*TarqWinListFocusBack #00ff00", "*TarqWinListIconFore #ffff00"});
	m.packet(M_ADD_WINDOW, window_body(1));
	m.packet(M_VISIBLE_NAME, fakewm::text_body("AAAA", 1));
	m.packet(M_END_WINDOWLIST, {});
	Window w = wait_window("TarqWinList");
	ASSERT_NE(w, None);
	int x, y;
	// "AAAA" 24 + 8 + 12 + 2 wide, one row of 20.
	ASSERT_TRUE(wait_geometry(w, 46, 20, &x, &y));
	EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0xff0000, 20), 20) << "the text in the foreground";
	EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0x0000ff, 300), 300) << "the row in the background";
	// Focused: the focus background, the row drawn pressed.
	m.packet(M_FOCUS_CHANGE, {1, 0, 0});
	EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0x00ff00, 300), 300);
	EXPECT_EQ(wait_colour(dpy_, w, 46, 20, 0x0000ff, 0), 0);
	// Iconified and no longer focused: "(AAAA)" in the icon foreground on the icon background (the state 0 one).
	m.packet(M_FOCUS_CHANGE, {0, 0, 0});
	m.packet(M_ICONIFY, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0xffff00, 20), 20);
	EXPECT_EQ(wait_colour(dpy_, w, 46, 20, 0xff0000, 0), 0);
	EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0x0000ff, 300), 300);
	EXPECT_EQ(m.end(), 0);
}

// Focused rows take colorset 1, which the window manager defines only when the user does: undefined, it has the
// colours of an undefined colorset (black on grey), whatever colorset 0 is.
TEST_F(WinListModule, FocusedRowsOfAnUndefinedColorsetAreReadable)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> lines;
		unsigned long normal_bg;
	} cases[] = {
		{"no colorset sent", {"*TarqWinListFont fixed"}, 0xbebebe},
		{"colorset 0 blue", {"Colorset 0 0 0000ff ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 64",
			"*TarqWinListFont fixed"}, 0x0000ff},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		fakewm::Module m(WINLIST_PATH, {}, dir_ + "/err");
		start(m, c.lines);
		m.packet(M_ADD_WINDOW, window_body(1));
		m.packet(M_VISIBLE_NAME, fakewm::text_body("AAAA", 1));
		m.packet(M_END_WINDOWLIST, {});
		Window w = wait_window("TarqWinList");
		ASSERT_NE(w, None);
		int x, y;
		ASSERT_TRUE(wait_geometry(w, 46, 20, &x, &y));
		EXPECT_GT(wait_colour(dpy_, w, 46, 20, c.normal_bg, 300), 300) << "the row in colorset 0";
		m.packet(M_FOCUS_CHANGE, {1, 0, 0});
		EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0xbebebe, 300), 300) << "the focused row's background";
		EXPECT_GT(wait_colour(dpy_, w, 46, 20, 0x000000, 20), 20) << "the focused row's text";
		EXPECT_EQ(m.end(), 0);
	}
}

TEST_F(WinListModule, QuitKeyAndDeleteRequestEndIt)
{
	for (int quit_by_key : {1, 0})
	{
		SCOPED_TRACE(quit_by_key ? "q key" : "WM_DELETE_WINDOW");
		fakewm::Module m(WINLIST_PATH, {}, dir_ + "/err");
		start(m, {"*TarqWinListFont fixed"});
		m.packet(M_ADD_WINDOW, window_body(1));
		m.packet(M_VISIBLE_NAME, fakewm::text_body("A", 1));
		m.packet(M_END_WINDOWLIST, {});
		Window w = wait_window("TarqWinList");
		ASSERT_NE(w, None);
		int x, y;
		ASSERT_TRUE(wait_geometry(w, 28, 20, &x, &y));
		XEvent ev = {};
		if (quit_by_key)
		{
			ev.xkey.type = KeyPress;
			ev.xkey.window = w;
			ev.xkey.root = DefaultRootWindow(dpy_);
			ev.xkey.keycode = XKeysymToKeycode(dpy_, XK_q);
			XSendEvent(dpy_, w, False, KeyPressMask, &ev);
		}
		else
		{
			ev.xclient.type = ClientMessage;
			ev.xclient.window = w;
			ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
			ev.xclient.format = 32;
			ev.xclient.data.l[0] = (long)XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
			XSendEvent(dpy_, w, False, NoEventMask, &ev);
		}
		XFlush(dpy_);
		EXPECT_EQ(m.wait_exit(), 0);
	}
}

} // namespace
