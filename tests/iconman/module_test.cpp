// The built icon manager under a fake window manager: the test writes its packets, reads its frames and frames its windows on a private Xvfb.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <poll.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PictureBase.h"
#include "TTips.h"
#include "fake_wm.h"
#include "iconman.h"
#include "pixels.h"
#include "test_files.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

const std::string iconman_path = ICONMAN_PATH;

// A configuration packet body for a frame on desk 0.
std::vector<unsigned long> config_body(unsigned long id, long x, long y, long w, long h, bool icon_suppressed = false)
{
	std::vector<unsigned long> body(CWP_BODY_BYTES / sizeof(unsigned long), 0);
	char *p = (char *)body.data();
	long v[] = {x, y, w, h};
	memcpy(p + CWP_W, &id, 8);
	memcpy(p + CWP_FRAME_X, &v[0], 8);
	memcpy(p + CWP_FRAME_Y, &v[1], 8);
	memcpy(p + CWP_FRAME_WIDTH, &v[2], 8);
	memcpy(p + CWP_FRAME_HEIGHT, &v[3], 8);
	uint32_t flags[CWF_WORDS] = {};
	cwf_set(flags, CWF_IS_ICON_SUPPRESSED, icon_suppressed);
	memcpy(p + CWP_FLAGS, flags, sizeof(flags));
	return body;
}

// The test as the display's window manager for the module's windows: each mapped top-level window is put
// into a frame of its own (reparented, as a window manager does), and configure requests move the frame to
// the asked root position and resize frame and window.
struct MiniWm
{
	Display *d = nullptr;
	std::map<Window, Window> frame_of;
	int configure_requests = 0;
	// the tallest window it lets a frame hold (0: any), as a window manager whose frames have a largest size
	int max_height = 0;

	MiniWm()
	{
		d = XOpenDisplay(nullptr);
		EXPECT_NE(d, nullptr);
		XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask | SubstructureNotifyMask);
		XSync(d, False);
	}
	~MiniWm()
	{
		XCloseDisplay(d);
	}
	void handle(const XEvent &ev)
	{
		if (ev.type == MapRequest)
		{
			Window w = ev.xmaprequest.window;
			XWindowAttributes a;
			if (!XGetWindowAttributes(d, w, &a))
				return; // gone already: its module ended
			Window f = XCreateSimpleWindow(d, DefaultRootWindow(d), a.x, a.y, (unsigned)a.width, (unsigned)a.height, 0,
				0, 0);
			XSelectInput(d, f, SubstructureRedirectMask);
			XReparentWindow(d, w, f, 0, 0);
			frame_of[w] = f;
			XMapWindow(d, w);
			XMapWindow(d, f);
		}
		else if (ev.type == ConfigureRequest)
		{
			configure_requests++;
			const XConfigureRequestEvent &c = ev.xconfigurerequest;
			auto it = frame_of.find(c.window);
			XWindowChanges ch = {};
			ch.x = c.x;
			ch.y = c.y;
			ch.width = c.width;
			ch.height = max_height > 0 ? std::min(c.height, max_height) : c.height;
			unsigned int mask = (unsigned)c.value_mask & (CWX | CWY | CWWidth | CWHeight);
			if (it == frame_of.end())
			{
				XConfigureWindow(d, c.window, mask, &ch);
				return;
			}
			XConfigureWindow(d, it->second, mask, &ch);
			XConfigureWindow(d, c.window, mask & (CWWidth | CWHeight), &ch);
			if (ch.height != c.height)
			{
				// the request is not granted as asked: the client is told where its window stands
				XConfigureEvent told = {};
				told.type = ConfigureNotify;
				told.event = told.window = c.window;
				told.x = c.x;
				told.y = c.y;
				told.width = c.width;
				told.height = ch.height;
				XSendEvent(d, c.window, False, StructureNotifyMask, (XEvent *)&told);
			}
		}
	}
	// Serves events until pred holds (checked after each round trip), at most timeout_ms.
	template <class P> bool serve_until(P pred, int timeout_ms = 5000)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
		for (;;)
		{
			XSync(d, False);
			while (XPending(d))
			{
				XEvent ev;
				XNextEvent(d, &ev);
				handle(ev);
			}
			XSync(d, False);
			if (pred())
				return true;
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
			if (left.count() <= 0)
				return false;
			struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
			poll(&pfd, 1, (int)std::min<long>(left.count(), 100));
		}
	}
	// The first framed window of the module whose WM_NAME is name, None when there is none yet.
	Window framed(const std::string &name)
	{
		for (auto &kv : frame_of)
		{
			char *wn = nullptr;
			bool same = XFetchName(d, kv.first, &wn) && wn && name == wn;
			if (wn)
				XFree(wn);
			if (same)
				return kv.first;
		}
		return None;
	}
	// Root geometry of w: x, y, width, height.
	std::vector<int> geometry(Window w)
	{
		XWindowAttributes a;
		Window child;
		int x = 0, y = 0;
		if (!XGetWindowAttributes(d, w, &a))
			return {};
		XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
		return {x, y, a.width, a.height};
	}
	bool wait_geometry(Window w, const std::vector<int> &g)
	{
		return serve_until([&] { return geometry(w) == g; });
	}
};

const std::vector<std::string> column_config = {"*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
	"*TarqIconMan ManagerGeometry 1x0-0+0", "*TarqIconMan Format %t"};

class IconManModule : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		server = new tarq_test::XServer();
	}
	static void TearDownTestSuite()
	{
		delete server;
		server = nullptr;
	}
	void SetUp() override
	{
		server->make_current();
		dir = tarq_test::make_temp_dir("iconman");
	}

	// Frames up to "Send_ConfigInfo ...", then the configuration, then the six start-up frames.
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
	// A window known from its packets, named name in every name.
	void add_window(fakewm::Module &m, unsigned long id, const std::string &name, long x, long y,
		bool icon_suppressed = false)
	{
		m.packet(M_ADD_WINDOW, config_body(id, x, y, 100, 100, icon_suppressed));
		for (unsigned long t : {M_WINDOW_NAME, M_ICON_NAME, M_RES_CLASS, M_RES_NAME, M_VISIBLE_NAME})
			m.packet(t, fakewm::text_body(name, id));
		m.packet(MX_VISIBLE_ICON_NAME, fakewm::text_body(name, id));
	}

	// Waits until the module has handled the X events the test caused so far and the test has served the
	// requests the module made for them: the events reach the module before a packet written after a round
	// trip, and the module handles X events before a packet and flushes its requests before it answers.
	void settle(fakewm::Module &m, MiniWm &wm)
	{
		wm.serve_until([] { return true; });
		m.packet(M_DEICONIFY, {0x999, 0, 0});
		EXPECT_EQ(m.next_text(), "NOP UNLOCK");
		// the requests the module sent before its answer may still be on their way to the server: they have left
		// it once it sleeps in its main loop's select again
		EXPECT_TRUE(waits_in_select(m.pid));
		wm.serve_until([] { return true; });
	}

	// True once the process is blocked in select (its main loop's wait); false if it is not within 5 s.
	static bool waits_in_select(pid_t pid)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		do
		{
			std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
			long nr = -1;
			if (f >> nr && (nr == SYS_select || nr == SYS_pselect6))
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		} while (std::chrono::steady_clock::now() < end);
		return false;
	}

	// The same for a test that is no window manager: after a round trip of its own, a packet round trip.
	void settle_display(fakewm::Module &m, Display *d)
	{
		XSync(d, False);
		m.packet(M_DEICONIFY, {0x999, 0, 0});
		EXPECT_EQ(m.next_text(), "NOP UNLOCK");
		XSync(d, False);
	}

	// The column manager started with 30 windows, w000 to w029, framed at its full size and settled.
	void start_column_of_30(fakewm::Module &m, MiniWm &wm, Window &man)
	{
		start(m, column_config);
		char name[16];
		for (int i = 0; i < 30; i++)
		{
			snprintf(name, sizeof name, "w%03d", i);
			add_window(m, 0x1000 + (unsigned long)i, name, 10, 10);
		}
		m.packet(M_END_WINDOWLIST, {});
		ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
		ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 900}));
		settle(m, wm);
	}

	static tarq_test::XServer *server;
	std::string dir;
};

tarq_test::XServer *IconManModule::server = nullptr;

TEST_F(IconManModule, StartsInOrderWithItsPrefix)
{
	const std::vector<std::string> rest = {"SET_MASK 1875181507", "SET_MASK 18446744071562067977", "Send_WindowList",
		"NOP FINISHED STARTUP", "SET_SYNC_MASK 768", "SET_NOGRAB_MASK 768"};
	struct Case
	{
		std::vector<std::string> args;
		std::string prefix;
	} cases[] = {
		{{}, "*TarqIconMan"},
		{{"-TRANSIENT"}, "*TarqIconMan"},
		{{"Transient", "IM2"}, "*IM2"},
		{{"IM3"}, "*IM3"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.prefix);
		fakewm::Module m(iconman_path, c.args, dir + "/err");
		std::vector<std::string> expect = {"Send_ConfigInfo " + c.prefix};
		expect.insert(expect.end(), rest.begin(), rest.end());
		EXPECT_EQ(start(m, {c.prefix + " Title Mine"}), expect);
		EXPECT_EQ(m.end(), 0) << "a closed pipe is an orderly end";
		EXPECT_EQ(m.err(), "");
	}
}

TEST_F(IconManModule, StartUpFailuresEndWithStatusOne)
{
	int status = 0;
	std::string out = tarq_test::run_capture("'" + iconman_path + "' 1 2 none 2>&1", &status);
	EXPECT_EQ(out, "TarqIconMan version " TARQ_VERSION " should only be executed by tarq!\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

	out = tarq_test::run_capture("'" + iconman_path + "' 1 -1 none 0 0 2>&1", &status);
	EXPECT_EQ(out, "TarqIconMan: no packets to read from the window manager\n") << "a listen-only start";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan ManagerGeometry 0x0"});
	EXPECT_EQ(m.wait_exit(), 1);
	EXPECT_EQ(m.err(), "TarqIconMan: You specified a 0x0 window\n");
}

TEST_F(IconManModule, TheColumnGrowsAndShrinksAnchoredAtItsFarEdge)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	add_window(m, 0x100, "bbb", 10, 10);
	add_window(m, 0x200, "aaa", 120, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 60})) << "created for its two windows";
	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(wm.d, man, &ch));
	EXPECT_STREQ(ch.res_name, "TarqIconMan");
	EXPECT_STREQ(ch.res_class, "TarqIconMan");
	XFree(ch.res_name);
	XFree(ch.res_class);

	add_window(m, 0x300, "ccc", 230, 10);
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 90}));
	m.packet(M_DESTROY_WINDOW, {0x300, 0, 0});
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 60}));
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(wm.d, man, &hints, &supplied));
	EXPECT_EQ(hints.min_height, 60) << "the size is pinned for the window manager";
	EXPECT_EQ(hints.max_height, 60);
	EXPECT_EQ(hints.win_gravity, NorthEastGravity);
	EXPECT_EQ(m.err(), "");
}

// A count of columns past what a window may hold is read without wrapping and cut to the widest window X allows.
TEST_F(IconManModule, AManagerGeometryPastTheXRangesIsHeldToThem)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
				 "*TarqIconMan ManagerGeometry 2147483647", "*TarqIconMan Format %t"});
	add_window(m, 0x100, "bbb", 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	EXPECT_TRUE(wm.wait_geometry(man, {0, 0, 32767 / 200 * 200, 30})) << m.err();
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, AColumnAnchoredAtTheBottomGrowsUp)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
				 "*TarqIconMan ManagerGeometry 1x0+10-10", "*TarqIconMan Format %t"});
	add_window(m, 0x100, "bbb", 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	EXPECT_TRUE(wm.wait_geometry(man, {10, 1024 - 10 - 30, 200, 30}));
	add_window(m, 0x200, "aaa", 120, 10);
	EXPECT_TRUE(wm.wait_geometry(man, {10, 1024 - 10 - 60, 200, 60})) << "the bottom edge stays";
}

TEST_F(IconManModule, ANarrowButtonGeometryStillMakesAWindow)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan ButtonGeometry 0x30", "*TarqIconMan Resolution global"});
	add_window(m, 0x100, "bbb", 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	EXPECT_TRUE(wm.wait_geometry(man, {0, 0, 1, 30}));
	m.packet(M_ICONIFY, {0x100, 0, 0, 0, 0, 64, 64});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_DEICONIFY, {0x100, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK") << "still running: " << m.err();
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, IconifyRunsTheNoIconActionAndUnlocks)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	std::vector<std::string> config = column_config;
	config.push_back("*TarqIconMan NoIconAction \"Echo ANIM\"");
	start(m, config);
	add_window(m, 0x100, "bbb", 10, 10, true);
	add_window(m, 0x200, "aaa", 120, 10, true);
	add_window(m, 0x300, "ccc", 230, 10, true);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 90}));

	m.packet(M_ICONIFY, {0x200, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "Echo ANIM 120 10 100 100 1080 0 200 30") << "aaa sorts first";
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_DEICONIFY, {0x200, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "Echo ANIM 1080 0 200 30 120 10 100 100");
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	// A desk change right after an iconify is taken at once: nothing waits.
	m.packet(M_ICONIFY, {0x100, 0, 0, 0, 0, 0, 0});
	m.packet(M_NEW_DESK, {1});
	EXPECT_EQ(m.next_text(), "Echo ANIM 10 10 100 100 1080 30 200 30");
	EXPECT_EQ(m.next_text(1000), "NOP UNLOCK");
	// a window whose icon is shown is not animated
	add_window(m, 0x400, "ddd", 340, 10, false);
	m.packet(M_ICONIFY, {0x400, 0, 0, 0, 0, 64, 64});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, APageChangeRefilesByPageAndARunTimeLineShowsAll)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan ButtonGeometry 200x30", "*TarqIconMan ManagerGeometry 1x0-0+0", "*TarqIconMan Format %t"});
	m.packet(M_NEW_PAGE, {0, 0, 0});
	add_window(m, 0x100, "aaa", 10, 10);
	add_window(m, 0x200, "bbb", 1300, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 30}));
	char *name = nullptr;
	ASSERT_TRUE(XFetchName(wm.d, man, &name));
	EXPECT_STREQ(name, "TarqIconMan");
	XFree(name);

	// "GotoPage 1 0": the new page, then the moved windows.
	m.packet(M_NEW_PAGE, {1280, 0, 0});
	m.packet(M_CONFIGURE_WINDOW, config_body(0x100, 10 - 1280, 10, 100, 100));
	m.packet(M_CONFIGURE_WINDOW, config_body(0x200, 1300 - 1280, 10, 100, 100));
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 30}));
	m.packet(M_CONFIG_INFO, fakewm::text_body("*TarqIconManResolution global"));
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 60}));
	m.packet(M_CONFIG_INFO, fakewm::text_body("*TarqIconManResolution nowhere"));
	m.packet(M_DESTROY_WINDOW, {0x200, 0, 0});
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 30}));
	EXPECT_EQ(m.err(), "TarqIconMan: unknown resolution nowhere.\n");
}

TEST_F(IconManModule, TwoManagersShareTheWindowsByClass)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan NumManagers 2", "*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
				 "*TarqIconMan 1 ManagerGeometry 1x0-0+0", "*TarqIconMan 2 ManagerGeometry 1x0-0+200",
				 "*TarqIconMan 1 Show class=XLogo", "*TarqIconMan 2 Show class=XClock", "*TarqIconMan 3 Title Bad"});
	unsigned long id = 0x100;
	for (const char *cls : {"XLogo", "XLogo", "XClock"})
	{
		m.packet(M_ADD_WINDOW, config_body(id, 10, 10, 100, 100));
		for (unsigned long t : {M_WINDOW_NAME, M_ICON_NAME, M_RES_NAME, M_VISIBLE_NAME})
			m.packet(t, fakewm::text_body("w", id));
		m.packet(M_RES_CLASS, fakewm::text_body(cls, id));
		m.packet(MX_VISIBLE_ICON_NAME, fakewm::text_body("w", id));
		id += 0x100;
	}
	m.packet(M_END_WINDOWLIST, {});
	ASSERT_TRUE(wm.serve_until([&] { return wm.frame_of.size() == 2; })) << m.err();
	std::vector<std::vector<int>> seen;
	for (auto &kv : wm.frame_of)
	{
		char *name = nullptr;
		ASSERT_TRUE(XFetchName(wm.d, kv.first, &name));
		EXPECT_STREQ(name, "Bad");
		XFree(name);
	}
	Window first = wm.frame_of.begin()->first, second = std::next(wm.frame_of.begin())->first;
	EXPECT_TRUE(wm.serve_until([&] {
		std::vector<int> a = wm.geometry(first), b = wm.geometry(second);
		return (a == std::vector<int>{1080, 0, 200, 60} && b == std::vector<int>{1080, 200, 200, 30}) ||
			(b == std::vector<int>{1080, 0, 200, 60} && a == std::vector<int>{1080, 200, 200, 30});
	}));
	EXPECT_EQ(m.err(), "TarqIconMan: Bad line: *TarqIconMan 3 Title Bad\nTarqIconMan: This is not a valid manager: 3.\n");
}

TEST_F(IconManModule, TransientModeOpensAtThePointerAndEndsOnARelease)
{
	MiniWm wm;
	XWarpPointer(wm.d, None, DefaultRootWindow(wm.d), 0, 0, 0, 0, 300, 400);
	XSync(wm.d, False);
	fakewm::Module m(iconman_path, {"Transient"}, dir + "/err");
	start(m, {"*TarqIconMan Transient Resolution global", "*TarqIconMan Transient ButtonGeometry 200x30",
				 "*TarqIconMan Transient Format %t"});
	add_window(m, 0x100, "bbb", 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	EXPECT_TRUE(wm.wait_geometry(man, {300, 400, 200, 30}));
	// The release reaches the window, under the pointer, whether or not the module's grab came first.
	tarq_test::run_capture("xdotool mousemove 310 410 click 1");
	EXPECT_EQ(m.wait_exit(), 0);
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, ATransientManagerWithoutThePointerFails)
{
	MiniWm wm;
	ASSERT_EQ(XGrabPointer(wm.d, DefaultRootWindow(wm.d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
				  None, CurrentTime),
		GrabSuccess);
	XSync(wm.d, False);
	fakewm::Module m(iconman_path, {"-transient"}, dir + "/err");
	start(m, {"*TarqIconMan Transient Resolution global"});
	add_window(m, 0x100, "bbb", 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	wm.serve_until([&] { return m.wait_exit(0) >= 0; });
	EXPECT_EQ(m.wait_exit(), 1);
	EXPECT_EQ(m.err(), "TarqIconMan: Couldn't grab pointer\n");
	XUngrabPointer(wm.d, CurrentTime);
}

TEST_F(IconManModule, TerminationSignalsEndTheWaitInOrder)
{
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {});
	kill(m.pid, SIGTERM);
	EXPECT_EQ(m.wait_exit(), 0);
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, ButtonsAreDrawnInTheContextOfTheirWindow)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	add_window(m, 0x100, "aaa", 10, 10);
	add_window(m, 0x200, "bbb", 120, 10);
	add_window(m, 0x300, "ccc", 230, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 90}));
	auto at = [&](int x, int y) { return tarq_test::pixel_at(wm.d, man, x, y) & 0xffffff; };
	const unsigned long gray = 0xbebebe, black = 0;
	// Right of the text, inside the relief: the background of each button's context.
	EXPECT_TRUE(wm.serve_until([&] { return at(190, 15) == gray && at(190, 45) == gray && at(190, 75) == gray; }));
	m.packet(M_FOCUS_CHANGE, {0x200, 0, 0});
	EXPECT_TRUE(wm.serve_until([&] { return at(190, 45) == black; })) << "the focused window's button";
	EXPECT_EQ(at(190, 15), gray);
	// The icon mark of an iconified window: a relief square in the icon area, 4 pixels in.
	EXPECT_EQ(at(5, 65), gray);
	m.packet(M_ICONIFY, {0x300, 0, 0, 0, 0, 64, 64});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_TRUE(wm.serve_until([&] { return at(5, 65) != gray; }));
	EXPECT_EQ(at(15, 75), gray) << "inside the square";
	m.packet(M_FOCUS_CHANGE, {0x100, 0, 0});
	EXPECT_TRUE(wm.serve_until([&] { return at(190, 15) == black && at(190, 45) == gray; })) << "the focus moved";
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, AWindowWidenedByTheUserKeepsItsWiderButtons)
{
	struct Case
	{
		const char *geometry;
		std::vector<int> one, widened, two;
	} cases[] = {
		{"0x1+0+0", {0, 0, 200, 30}, {0, 0, 300, 30}, {0, 0, 600, 30}},
		{"1x0+0+0", {0, 0, 200, 30}, {0, 0, 300, 30}, {0, 0, 300, 60}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.geometry);
		MiniWm wm;
		fakewm::Module m(iconman_path, {}, dir + "/err");
		start(m, {"*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
					 std::string("*TarqIconMan ManagerGeometry ") + c.geometry});
		add_window(m, 0x100, "aaa", 10, 10);
		m.packet(M_END_WINDOWLIST, {});
		Window man = None;
		ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
		ASSERT_TRUE(wm.wait_geometry(man, c.one));
		settle(m, wm);
		XResizeWindow(wm.d, wm.frame_of[man], 300, 30);
		XResizeWindow(wm.d, man, 300, 30);
		settle(m, wm);
		EXPECT_TRUE(wm.wait_geometry(man, c.widened))
			<< "the module fits its window to the new width " << testing::PrintToString(wm.geometry(man));
		add_window(m, 0x200, "bbb", 10, 10);
		EXPECT_TRUE(wm.wait_geometry(man, c.two))
			<< "a further window has a button of the new width " << testing::PrintToString(wm.geometry(man));
		EXPECT_EQ(m.err(), "");
	}
}

// Both managers resized while the module is stopped: their ConfigureNotify events wait in one queue, and each
// manager must take its own size, not the other's.
TEST_F(IconManModule, TwoManagersResizedAtOnceKeepTheirOwnSizes)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan NumManagers 2", "*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
				 "*TarqIconMan 1 ManagerGeometry 1x0+0+0", "*TarqIconMan 2 ManagerGeometry 1x0+0+200",
				 "*TarqIconMan 1 Show class=XLogo", "*TarqIconMan 2 Show class=XClock"});
	unsigned long id = 0x100;
	auto add = [&](const char *cls) {
		m.packet(M_ADD_WINDOW, config_body(id, 10, 10, 100, 100));
		for (unsigned long t : {M_WINDOW_NAME, M_ICON_NAME, M_RES_NAME, M_VISIBLE_NAME})
			m.packet(t, fakewm::text_body("w", id));
		m.packet(M_RES_CLASS, fakewm::text_body(cls, id));
		m.packet(MX_VISIBLE_ICON_NAME, fakewm::text_body("w", id));
		id += 0x100;
	};
	add("XLogo");
	add("XClock");
	m.packet(M_END_WINDOWLIST, {});
	ASSERT_TRUE(wm.serve_until([&] { return wm.frame_of.size() == 2; })) << m.err();
	Window one = wm.frame_of.begin()->first, two = std::next(wm.frame_of.begin())->first;
	ASSERT_TRUE(wm.serve_until([&] {
		std::vector<int> a = wm.geometry(one), b = wm.geometry(two);
		return a.size() == 4 && b.size() == 4 && a[2] == 200 && b[2] == 200 && a[1] != b[1];
	}));
	if (wm.geometry(one)[1] > wm.geometry(two)[1])
		std::swap(one, two);
	settle(m, wm);

	kill(m.pid, SIGSTOP);
	XResizeWindow(wm.d, wm.frame_of[one], 300, 30);
	XResizeWindow(wm.d, one, 300, 30);
	XResizeWindow(wm.d, wm.frame_of[two], 400, 30);
	XResizeWindow(wm.d, two, 400, 30);
	XSync(wm.d, False);
	kill(m.pid, SIGCONT);
	settle(m, wm);
	// A further window in each manager lays it out again at the width it knows.
	add("XLogo");
	add("XClock");
	EXPECT_TRUE(wm.wait_geometry(one, {0, 0, 300, 60})) << testing::PrintToString(wm.geometry(one));
	EXPECT_TRUE(wm.wait_geometry(two, {0, 200, 400, 60})) << testing::PrintToString(wm.geometry(two));
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, AShapedManagerCoversOnlyItsButtons)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, {"*TarqIconMan Resolution global", "*TarqIconMan ButtonGeometry 200x30",
				 "*TarqIconMan ManagerGeometry 3x0+0+0", "*TarqIconMan Shape true"});
	for (const char *name : {"w1", "w2", "w3", "w4"})
		add_window(m, (unsigned long)(name[1] - '0') << 8, name, 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {0, 0, 600, 60}));
	auto shape = [&] {
		int count = 0, ordering;
		std::vector<std::vector<int>> out;
		XRectangle *r = XShapeGetRectangles(wm.d, man, ShapeBounding, &count, &ordering);
		for (int i = 0; i < count; i++)
			out.push_back({r[i].x, r[i].y, r[i].width, r[i].height});
		if (r)
			XFree(r);
		return out;
	};
	// A full first row and one button in the second.
	EXPECT_TRUE(wm.serve_until([&] {
		return shape() == std::vector<std::vector<int>>{{0, 0, 600, 30}, {0, 30, 200, 30}};
	})) << testing::PrintToString(shape());
	m.packet(M_DESTROY_WINDOW, {4 << 8, 0, 0});
	EXPECT_TRUE(wm.serve_until([&] { return shape() == std::vector<std::vector<int>>{{0, 0, 600, 30}}; }))
		<< testing::PrintToString(shape());
}

TEST_F(IconManModule, MiniIconsAreDrawnWhenAsked)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	std::vector<std::string> config = column_config;
	config.push_back("*TarqIconMan DrawIcons true");
	start(m, config);
	add_window(m, 0x100, "aaa", 10, 10);
	add_window(m, 0x200, "bbb", 120, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 60}));
	// The window manager's picture: a red 16x16 pixmap, owned by the test.
	int depth = DefaultDepth(wm.d, DefaultScreen(wm.d));
	Pixmap red = XCreatePixmap(wm.d, DefaultRootWindow(wm.d), 16, 16, (unsigned)depth);
	GC gc = XCreateGC(wm.d, red, 0, nullptr);
	XSetForeground(wm.d, gc, 0xff0000);
	XFillRectangle(wm.d, red, gc, 0, 0, 16, 16);
	XSync(wm.d, False);
	for (unsigned long id : {0x100ul, 0x200ul})
		m.packet(M_MINI_ICON, {id, 0, 0, 16, 16, (unsigned long)depth, red, 0, 0, 0});
	auto at = [&](int x, int y) { return tarq_test::pixel_at(wm.d, man, x, y) & 0xffffff; };
	// "true" shows the picture of iconified windows only: bbb (slot 1) gets it, aaa keeps its background.
	m.packet(M_ICONIFY, {0x200, 0, 0, 0, 0, 64, 64});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_TRUE(wm.serve_until([&] { return at(4 + 8, 30 + 7 + 8) == 0xff0000; }));
	EXPECT_EQ(at(4 + 8, 7 + 8), 0xbebebeul);
	XFreeGC(wm.d, gc);
	XFreePixmap(wm.d, red);
	m.end();
}

TEST_F(IconManModule, NothingIsDrawnBeforeTheWindowIsReparented)
{
	Display *d = XOpenDisplay(nullptr);
	ASSERT_NE(d, nullptr);
	XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
	XSync(d, False);
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	add_window(m, 0x100, "aaa", 10, 10);
	m.packet(M_FOCUS_CHANGE, {0x100, 0, 0});
	m.packet(M_END_WINDOWLIST, {});
	// No window manager: the module maps its window itself.
	Window man = None;
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (man == None && std::chrono::steady_clock::now() < end)
	{
		struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
		if (!XPending(d))
			poll(&pfd, 1, 100);
		while (XPending(d))
		{
			XEvent ev;
			XNextEvent(d, &ev);
			if (ev.type == MapNotify)
				man = ev.xmap.window;
		}
	}
	ASSERT_NE(man, None) << m.err();
	settle_display(m, d);
	auto at = [&](int x, int y) { return tarq_test::pixel_at(d, man, x, y) & 0xffffff; };
	EXPECT_EQ(at(190, 15), 0xbebebeul) << "only the window background: the focused button is not drawn yet";
	Window frame = XCreateSimpleWindow(d, DefaultRootWindow(d), 1080, 0, 200, 30, 0, 0, 0);
	XReparentWindow(d, man, frame, 0, 0);
	XMapWindow(d, frame);
	settle_display(m, d);
	EXPECT_EQ(at(190, 15), 0ul) << "drawn once reparented";
	XCloseDisplay(d);
}

// One count of a process's /proc io ("wchar:" the bytes written so far, its X requests and its packets;
// "rchar:" the bytes read).
long io_count(pid_t pid, const std::string &which)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/io");
	std::string key;
	long v;
	while (f >> key >> v)
		if (key == which)
			return v;
	return -1;
}

long written(pid_t pid)
{
	return io_count(pid, "wchar:");
}

TEST_F(IconManModule, AColumnPastTheScreenDrawsWhatShowsAndWhatComesIntoView)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	char name[16];
	auto add = [&](int from, int to) {
		for (int i = from; i < to; i++)
		{
			snprintf(name, sizeof name, "w%03d", i);
			add_window(m, 0x1000 + (unsigned long)i, name, 10, 10);
		}
	};
	add(0, 30);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 900}));
	settle(m, wm);
	// The top window goes: every button below it moves up a slot and is drawn again, those on the screen only.
	auto cost_of_the_top_going = [&](int first, int height) {
		long before = written(m.pid);
		m.packet(M_DESTROY_WINDOW, {0x1000 + (unsigned long)first, 0, 0});
		EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, height}));
		settle(m, wm);
		return written(m.pid) - before;
	};
	// the least of three: a change is drawn once or a few times, as the events come
	auto least_cost = [&](int first, int height) {
		long least = LONG_MAX;
		for (int i = 0; i < 3; i++)
			least = std::min(least, cost_of_the_top_going(first + i, height - 30 * i));
		return least;
	};
	long all_shown = least_cost(0, 870);
	add(30, 1000);
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 29910}));
	settle(m, wm);
	long past_the_screen = least_cost(3, 29880);
	// 29 buttons drawn against 35 of 996 (at most a few times each)
	EXPECT_LT(past_the_screen, 6 * all_shown);

	// Moved up as a window manager moves it (the frame, then a ConfigureNotify sent to the window), the manager
	// shows buttons never drawn before: the server exposes them, and they are drawn with no packet to ask for it.
	XMoveWindow(wm.d, wm.frame_of[man], 1080, -3000);
	XConfigureEvent told = {};
	told.type = ConfigureNotify;
	told.event = told.window = man;
	told.x = 1080;
	told.y = -3000;
	told.width = 200;
	told.height = 29820;
	XSendEvent(wm.d, man, False, StructureNotifyMask, (XEvent *)&told);
	auto shown = [&] {
		XImage *im = XGetImage(wm.d, man, 0, 3000, 200, 1024, AllPlanes, ZPixmap);
		std::vector<unsigned long> v;
		for (int y = 0; y < 1024; y++)
			for (int x = 0; x < 200; x++)
				v.push_back(XGetPixel(im, x, y) & 0xffffff);
		XDestroyImage(im);
		return v;
	};
	std::vector<unsigned long> moved_in;
	EXPECT_TRUE(wm.serve_until([&] {
		moved_in = shown();
		return std::set<unsigned long>(moved_in.begin(), moved_in.end()).size() > 2;
	})) << "buttons with their text";
	// and they are all there: later draws change nothing
	settle(m, wm);
	EXPECT_EQ(shown(), moved_in);
	EXPECT_EQ(m.err(), "");
}

// The write system calls a process has made so far, from its /proc io.
long write_calls(pid_t pid)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/io");
	std::string key;
	long v;
	while (f >> key >> v)
		if (key == "syscw:")
			return v;
	return -1;
}

// A draw of the manager sends its buttons' requests together: a flush per button made the module and the server
// pay a system call for each button drawn.
TEST_F(IconManModule, ADrawOfEveryButtonWritesToTheServerOnlyAFewTimes)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	Window man = None;
	ASSERT_NO_FATAL_FAILURE(start_column_of_30(m, wm, man));
	// the top window goes: the 29 buttons below it move up a slot and are drawn again; the least of three, as a
	// change may be drawn a few times while the events come
	long least = LONG_MAX;
	for (int i = 0; i < 3; i++)
	{
		long before = write_calls(m.pid);
		ASSERT_GE(before, 0);
		m.packet(M_DESTROY_WINDOW, {0x1000 + (unsigned long)i, 0, 0});
		EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 870 - 30 * i}));
		settle(m, wm);
		least = std::min(least, write_calls(m.pid) - before);
	}
	// the draw, the resize, and the round trip and answer of the settling; one write a button made over 29
	EXPECT_LE(least, 12);
	EXPECT_EQ(m.err(), "");
}

// A window gone redraws only the buttons that moved: the last one gone leaves the others as drawn (every button
// shown was drawn again for each window come or gone), the first one gone draws all that move up. Either way the
// manager shows what a whole draw of it shows.
TEST_F(IconManModule, AWindowGoneDrawsOnlyTheButtonsThatMoved)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	Window man = None;
	ASSERT_NO_FATAL_FAILURE(start_column_of_30(m, wm, man));
	auto bytes_of_a_window_gone = [&](unsigned long w, int height) {
		long before = io_count(m.pid, "wchar:");
		m.packet(M_DESTROY_WINDOW, {w, 0, 0});
		EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, height}));
		settle(m, wm);
		return io_count(m.pid, "wchar:") - before;
	};
	auto shown_as_a_whole_draw = [&](int height) {
		auto drawn = tarq_test::pixels24(wm.d, man, 200, height);
		XClearArea(wm.d, man, 0, 0, 0, 0, True);
		settle(m, wm);
		return tarq_test::pixels24(wm.d, man, 200, height) == drawn;
	};
	long last = bytes_of_a_window_gone(0x1000 + 29, 870);
	EXPECT_TRUE(shown_as_a_whole_draw(870));
	long first = bytes_of_a_window_gone(0x1000, 840);
	EXPECT_TRUE(shown_as_a_whole_draw(840));
	EXPECT_LT(last * 4, first) << "the last window gone wrote " << last << " bytes, the first " << first;
	EXPECT_EQ(m.err(), "");
}

// A manager of more windows than a window's side can hold stops at the largest side, in its size and in the
// hints it writes, and grows back to its buttons' size when windows go.
TEST_F(IconManModule, AManagerStopsAtTheLargestWindowSide)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	for (int i = 0; i < 1200; i++)
		add_window(m, 0x1000 + (unsigned long)i, "w" + std::to_string(1000 + i), 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	// 1200 buttons of 30 would be 36000 high
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 32767})) << m.err();
	settle(m, wm);
	XSizeHints hints = {};
	long supplied = 0;
	ASSERT_TRUE(XGetWMNormalHints(wm.d, man, &hints, &supplied));
	EXPECT_EQ(hints.min_height, 32767);
	EXPECT_EQ(hints.max_height, 32767);
	for (int i = 0; i < 200; i++)
		m.packet(M_DESTROY_WINDOW, {0x1000 + (unsigned long)i, 0, 0});
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 30000})) << m.err();
	EXPECT_EQ(m.err(), "");
}

// A window manager that holds the manager below the size it asks for (its frames reach the largest side, the
// window inside them does not) is asked once: asked again at each answer, the manager and the window manager
// kept each other busy for ever.
TEST_F(IconManModule, AManagerHeldBelowItsSizeAsksForItOnce)
{
	MiniWm wm;
	wm.max_height = 32765;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	for (int i = 0; i < 1200; i++)
		add_window(m, 0x1000 + (unsigned long)i, "w" + std::to_string(1000 + i), 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 32765})) << m.err();
	settle(m, wm);
	int asked = wm.configure_requests;
	settle(m, wm);
	settle(m, wm);
	EXPECT_EQ(wm.configure_requests, asked);
	// windows going still shrink it, to the size of its buttons
	for (int i = 0; i < 200; i++)
		m.packet(M_DESTROY_WINDOW, {0x1000 + (unsigned long)i, 0, 0});
	EXPECT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 30000})) << m.err();
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, AManagerPastTheScreenIsResizedFourTimesASecondWhileWindowsKeepGoing)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	for (int i = 0; i < 1000; i++)
		add_window(m, 0x1000 + (unsigned long)i, "w" + std::to_string(1000 + i), 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 30000}));
	settle(m, wm);
	// A window goes every 10 ms for half a second and more: the stream of a burst that lasts, which a
	// manager within the screen follows at every 20 ms.
	int before = wm.configure_requests;
	auto t0 = std::chrono::steady_clock::now();
	for (int i = 0; i < 50; i++)
	{
		m.packet(M_DESTROY_WINDOW, {0x1000 + (unsigned long)i, 0, 0});
		wm.serve_until([] { return true; });
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 28500}));
	long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
	EXPECT_LE(wm.configure_requests - before, ms / 250 + 2) << ms << " ms";
	EXPECT_EQ(m.err(), "");
}

long read_bytes(pid_t pid)
{
	return io_count(pid, "rchar:");
}

// While packets come faster than the manager draws, what the server exposes is drawn with the paced draw: a
// button both changed and exposed is drawn whole, and a window cleared in the middle of a burst shows at the end
// what it shows when it is cleared with nothing going on.
TEST_F(IconManModule, ExposuresDuringABurstAreDrawnWithThePacedDraw)
{
	MiniWm wm;
	fakewm::Module m(iconman_path, {}, dir + "/err");
	start(m, column_config);
	// 60 buttons of 30 run past the screen: the manager draws at most four times a second while packets come
	for (int i = 0; i < 60; i++)
		add_window(m, 0x1000 + (unsigned long)i, "w" + std::to_string(1000 + i), 10, 10);
	m.packet(M_END_WINDOWLIST, {});
	Window man = None;
	ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 1800}));
	settle(m, wm);
	auto at = [&](int x, int y) { return tarq_test::pixel_at(wm.d, man, x, y) & 0xffffff; };
	const unsigned long gray = 0xbebebe, black = 0;
	ASSERT_EQ(at(190, 45), gray);

	// The settling's answer was a draw: a focus change now is put off, and the left half of its button is
	// exposed before the draw comes.
	long before = read_bytes(m.pid);
	m.packet(M_FOCUS_CHANGE, {0x1001, 0, 0});
	ASSERT_TRUE(wm.serve_until([&] { return read_bytes(m.pid) >= before + 7 * 8 && waits_in_select(m.pid); }));
	XClearArea(wm.d, man, 0, 30, 100, 30, True);
	XFlush(wm.d);
	EXPECT_TRUE(wm.serve_until([&] { return at(95, 45) == black && at(190, 45) == black; }))
		<< std::hex << at(95, 45) << " " << at(190, 45);

	// The top windows go one by one while the whole window is cleared now and then.
	for (int i = 0; i < 20; i++)
	{
		m.packet(M_DESTROY_WINDOW, {0x1000 + (unsigned long)i, 0, 0});
		if (i % 5 == 2)
		{
			XClearArea(wm.d, man, 0, 0, 0, 0, True);
			XFlush(wm.d);
		}
	}
	ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 1200}));
	settle(m, wm);
	std::vector<unsigned long> after_burst = tarq_test::pixels24(wm.d, man, 200, 1024);
	EXPECT_GT(std::set<unsigned long>(after_burst.begin(), after_burst.end()).size(), 2u) << "buttons with text";
	XClearArea(wm.d, man, 0, 0, 0, 0, True);
	XFlush(wm.d);
	EXPECT_TRUE(wm.serve_until([&] { return tarq_test::pixels24(wm.d, man, 200, 1024) == after_burst; }));
	EXPECT_EQ(m.err(), "");
}

TEST_F(IconManModule, ClicksRunTheBindingsOfTheirButton)
{
	struct Case
	{
		std::string line;
	} cases[] = {
		{"*TarqIconMan Action Mouse 3 N sendcommand \"Echo $left $top $width $height\""},
		{"*TarqIconMan Action Mouse 1 N gotobutton next select"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.line);
		MiniWm wm;
		fakewm::Module m(iconman_path, {}, dir + "/err");
		std::vector<std::string> config = column_config;
		config.push_back(c.line);
		start(m, config);
		add_window(m, 0x100, "bbb", 10, 10);
		add_window(m, 0x200, "aaa", 120, 10);
		add_window(m, 0x300, "ccc", 230, 10);
		m.packet(M_END_WINDOWLIST, {});
		Window man = None;
		ASSERT_TRUE(wm.serve_until([&] { return (man = wm.framed("TarqIconMan")) != None; })) << m.err();
		ASSERT_TRUE(wm.wait_geometry(man, {1080, 0, 200, 90}));
		settle(m, wm);
		struct Click
		{
			int button, y;
			unsigned long window;
			std::string text;
		} clicks[] = {
			{1, 15, 0x200, "Silent Iconify"},
			{3, 45, 0x100, "Echo 1080 30 200 30"},
			{1, 45, 0x100, "Silent Iconify"},
		};
		for (const Click &k : clicks)
		{
			if (k.button == 3 && c.line.find("Mouse 3") == std::string::npos)
				continue;
			tarq_test::run_capture("xdotool mousemove 1180 " + std::to_string(k.y) + " click " +
				std::to_string(k.button));
			fakewm::Frame f;
			ASSERT_TRUE(m.next(&f)) << m.err();
			EXPECT_EQ(f.text, k.text);
			EXPECT_EQ(f.window, k.window) << k.text;
		}
	}
}

// The viewable top-level windows carrying the tooltip window type.
std::vector<Window> shown_tips(Display *d)
{
	std::vector<Window> out;
	Atom type_atom = XInternAtom(d, "_NET_UM_WINDOW_TYPE", False);
	Window r, p, *kids = nullptr;
	unsigned int n = 0;
	XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
	for (unsigned int i = 0; i < n; i++)
	{
		XWindowAttributes a;
		Atom type;
		int format;
		unsigned long cnt, after;
		unsigned char *data = nullptr;
		if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
			XGetWindowProperty(d, kids[i], type_atom, 0, 1, False, AnyPropertyType, &type, &format, &cnt, &after,
				&data) == Success && data)
			out.push_back(kids[i]);
		if (data)
			XFree(data);
	}
	if (kids)
		XFree(kids);
	return out;
}

TEST_F(IconManModule, TheTipLibraryWaitsShowsAndCancels)
{
	Display *d = XOpenDisplay(nullptr);
	ASSERT_NE(d, nullptr);
	PictureInitCMap(d);
	ASSERT_EQ(TTipsInit(d), 1);
	Window holder = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 200, 300, 100, 0, 0, 0);
	XMapWindow(d, holder);
	XSync(d, False);
	ttips_config *c = TTipsNewConfig();
	int a = 0, b = 0, e = 0;

	c->delay = 0;
	TTipsOn(d, holder, c, &a, (char *)"", 10, 10, 50, 20);
	XSync(d, False);
	std::vector<Window> tips = shown_tips(d);
	ASSERT_EQ(tips.size(), 1u) << "a delay of 0 shows the tip at once";
	Window tip = tips[0];
	XWindowAttributes attr;
	ASSERT_TRUE(XGetWindowAttributes(d, tip, &attr));
	EXPECT_EQ(attr.width, 4) << "no label, no font";
	EXPECT_EQ(attr.height, 1);
	EXPECT_EQ(attr.x, 100 + 10 + 2);
	EXPECT_EQ(attr.y, 200 + 10 + 20 + 3);
	XEvent ev = {};
	ev.type = ButtonPress;
	ev.xany.window = tip;
	EXPECT_EQ(TTipsHandleEvents(d, &ev), 1) << "the tip's own events are taken";
	ev.xany.window = holder;
	EXPECT_EQ(TTipsHandleEvents(d, &ev), 0);
	TTipsCancel(d);
	XSync(d, False);
	EXPECT_TRUE(shown_tips(d).empty());
	EXPECT_EQ(TTipsCheck(d), 0ul) << "nothing waits";

	c->delay = 60000;
	c->mapped_delay = 20000;
	TTipsOn(d, holder, c, &a, (char *)"x", 10, 10, 50, 20);
	unsigned long left = TTipsCheck(d);
	EXPECT_GT(left, 50000ul);
	EXPECT_LE(left, 60000ul);
	TTipsOn(d, holder, c, &a, (char *)"x", 10, 10, 50, 20);
	EXPECT_LE(TTipsCheck(d), left) << "the same item keeps its timer";
	TTipsOn(d, holder, c, &b, (char *)"y", 10, 40, 50, 20);
	EXPECT_GT(TTipsCheck(d), 50000ul) << "another item waits the full delay";
	XSync(d, False);
	EXPECT_TRUE(shown_tips(d).empty());

	c->delay = 0;
	TTipsOn(d, holder, c, &e, (char *)"z", 10, 10, 50, 20);
	c->delay = 60000;
	TTipsOn(d, holder, c, &a, (char *)"z", 10, 10, 50, 20);
	left = TTipsCheck(d);
	EXPECT_GT(left, 10000ul) << "after a shown tip: the mapped delay";
	EXPECT_LE(left, 20000ul);
	XSync(d, False);
	EXPECT_TRUE(shown_tips(d).empty()) << "the shown tip went";
	TTipsCancel(d);
	free(c);
	XCloseDisplay(d);
}

TEST_F(IconManModule, AKeyEntryBindsEveryKeyCodeOfItsSymbol)
{
	theDisplay = XOpenDisplay(nullptr);
	ASSERT_NE(theDisplay, nullptr);
	MyName = (char *)"TarqIconMan";
	int min, max;
	XDisplayKeycodes(theDisplay, &min, &max);
	KeySym f7 = XStringToKeysym("F7");
	// One more key code producing F7: a spare code at the top of the range.
	KeySym syms[1] = {f7};
	XChangeKeyboardMapping(theDisplay, max, 1, syms, 1);
	XSync(theDisplay, False);
	std::vector<int> codes;
	for (int k = min; k <= max; k++)
	{
		int n;
		KeySym *s = XGetKeyboardMapping(theDisplay, (KeyCode)k, 1, &n);
		if (n > 0 && s[0] == f7)
			codes.push_back(k);
		XFree(s);
	}
	ASSERT_GE(codes.size(), 2u);

	std::string text = "F7 C gotobutton next, select";
	testing::internal::CaptureStderr();
	Binding *b = ParseKeyEntry(&text[0]);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	std::vector<int> bound;
	for (Binding *r = b; r; r = r->NextBinding)
	{
		bound.insert(bound.begin(), r->Button_Key);
		EXPECT_EQ(r->type, BIND_KEYPRESS);
		EXPECT_EQ(r->Modifier, ControlMask);
		EXPECT_EQ(r->Action2, b->Action2) << "one shared action";
	}
	EXPECT_EQ(bound, codes);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->key_name, nullptr) << "only the first record keeps the name";
	for (Binding *r = b, *next; r; r = next)
	{
		next = r->NextBinding;
		if (next == nullptr)
		{
			EXPECT_STREQ(r->key_name, "F7");
			EXPECT_STREQ(r->Action, "gotobutton next, select");
		}
		free(r);
	}

	struct Case
	{
		std::string text, messages;
	} cases[] = {
		{"NoSuchKey N select", "TarqIconMan: Can't find keysym: NoSuchKey\n"},
		{"F7", "TarqIconMan: Syntax error in line F7\n"},
		{"F7 N frob", "TarqIconMan: Unknown function: frob\nTarqIconMan: No function defined\n"
					  "TarqIconMan: Bad action: frob\n"},
	};
	for (Case &c : cases)
	{
		testing::internal::CaptureStderr();
		EXPECT_EQ(ParseKeyEntry(&c.text[0]), nullptr) << c.text;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.text;
	}
	KeySym none[1] = {NoSymbol};
	XChangeKeyboardMapping(theDisplay, max, 1, none, 1);
	XCloseDisplay(theDisplay);
	theDisplay = nullptr;
}

} // namespace
