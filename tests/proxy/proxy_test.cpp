// Proxy module on Xvfb: the module run with the test as its window manager, checked through its frames and X windows.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "pixels.h"
#include "test_files.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

std::vector<unsigned long> window_body(Window w, long x, long y, long width, long height, long desk = 0)
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	b[CWP_W / 8] = w;
	b[CWP_FRAME_X / 8] = (unsigned long)x;
	b[CWP_FRAME_Y / 8] = (unsigned long)y;
	b[CWP_FRAME_WIDTH / 8] = (unsigned long)width;
	b[CWP_FRAME_HEIGHT / 8] = (unsigned long)height;
	b[CWP_DESK / 8] = (unsigned long)desk;
	return b;
}

// The test's own connection: client windows standing for managed windows, and the root's map traffic.
struct Screen
{
	Display *d;
	Window root;
	Screen()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		root = DefaultRootWindow(d);
		XSelectInput(d, root, SubstructureNotifyMask);
		XSync(d, False);
	}
	~Screen()
	{
		XCloseDisplay(d);
	}
	Window client()
	{
		Window w = XCreateSimpleWindow(d, root, 0, 0, 50, 50, 0, 0, 0);
		XSync(d, False);
		return w;
	}
	// Waits for n map (or unmap) notices of override-redirect windows; the windows in arrival order.
	std::vector<Window> wait_maps(int n, int type = MapNotify)
	{
		std::vector<Window> got;
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while ((int)got.size() < n && std::chrono::steady_clock::now() < end)
		{
			XEvent e;
			if (XCheckTypedWindowEvent(d, root, type, &e))
			{
				if (type != MapNotify || e.xmap.override_redirect)
				{
					got.push_back(type == MapNotify ? e.xmap.window : e.xunmap.window);
				}
				continue;
			}
			struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
			poll(&pfd, 1, 50);
		}
		return got;
	}
	// Waits until pred holds, with a round trip before each look; false after 5 seconds.
	bool wait_until(const std::function<bool()> &pred)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (std::chrono::steady_clock::now() < end)
		{
			XSync(d, False);
			if (pred())
			{
				return true;
			}
			struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
			poll(&pfd, 1, 20);
		}
		return false;
	}
	XWindowAttributes attrs(Window w)
	{
		XWindowAttributes a;
		XGetWindowAttributes(d, w, &a);
		return a;
	}
};

void text_packet(fakewm::Module &m, Window w, const std::string &t, unsigned long type = M_STRING)
{
	m.packet(type, fakewm::text_body(t, w));
}

// A frame with the text want (and, when given, the window), skipping others; its window, 0 when none came.
Window wait_text(fakewm::Module &m, const std::string &want, std::vector<std::string> *skipped = nullptr)
{
	fakewm::Frame f;
	while (m.next(&f))
	{
		if (f.text == want)
		{
			return f.window ? f.window : (Window)-1;
		}
		if (skipped)
		{
			skipped->push_back(f.text);
		}
	}
	return 0;
}

// A module named name through its start-up, with its configuration lines and these windows' frames.
void start(fakewm::Module &m, const std::string &name, const std::vector<std::string> &lines,
	const std::vector<std::vector<unsigned long>> &windows)
{
	ASSERT_NE(wait_text(m, "Send_ConfigInfo *" + name), 0u);
	m.config(lines);
	ASSERT_NE(wait_text(m, "Send_WindowList"), 0u);
	ASSERT_NE(wait_text(m, "NOP FINISHED STARTUP"), 0u);
	for (const auto &w : windows)
	{
		m.packet(M_ADD_WINDOW, w);
	}
}

std::string err_file(const std::string &name)
{
	static std::string dir = tarq_test::make_temp_dir("proxy");
	return dir + "/" + name;
}

TEST(ProxyOnX, ShowPlacesCentredProxiesApartAndHideUnmapsThem)
{
	Screen s;
	Window a = s.client(), b = s.client(), c = s.client(), far = s.client();
	fakewm::Module m(PROXY_PATH, {}, err_file("show.err"));
	start(m, "TarqProxy", {},
		{window_body(a, 100, 100, 400, 300), window_body(b, 100, 100, 400, 300), window_body(c, 700, 500, 100, 100),
			window_body(far, 0, 0, 400, 300, 1)});
	text_packet(m, 0, "Show");
	std::vector<Window> shown = s.wait_maps(3);
	ASSERT_EQ(shown.size(), 3u);
	std::vector<XWindowAttributes> pa;
	for (Window w : shown)
	{
		XWindowAttributes at = s.attrs(w);
		EXPECT_TRUE(at.override_redirect);
		EXPECT_EQ(at.width, 180);
		EXPECT_EQ(at.height, 60);
		pa.push_back(at);
	}
	std::sort(pa.begin(), pa.end(), [](const XWindowAttributes &l, const XWindowAttributes &r) {
		return l.x != r.x ? l.x < r.x : l.y < r.y;
	});
	// The two equal frames: same x, 70 apart around the centre; the small window's proxy is centred on it.
	EXPECT_EQ(pa[0].x, 100 + (400 - 180) / 2);
	EXPECT_EQ(pa[1].x, pa[0].x);
	EXPECT_EQ(pa[1].y - pa[0].y, 70);
	EXPECT_EQ(pa[0].y + pa[1].y, 2 * (100 + (300 - 60) / 2));
	EXPECT_EQ(pa[2].x, 700 + (100 - 180) / 2);
	EXPECT_EQ(pa[2].y, 500 + (100 - 60) / 2);
	text_packet(m, 0, "Hide");
	EXPECT_EQ(s.wait_maps(3, UnmapNotify).size(), 3u);
	EXPECT_EQ(m.end(), 0);
}

TEST(ProxyOnX, BadOptionValuesAreReportedOrTakeTheirFallback)
{
	Screen s;
	Window a = s.client();
	fakewm::Module m(PROXY_PATH, {}, err_file("options.err"));
	start(m, "TarqProxy", {"*TarqProxyWidth abc", "*TarqProxyBogus 3"}, {window_body(a, 100, 100, 400, 300)});
	text_packet(m, 0, "Show");
	std::vector<Window> shown = s.wait_maps(1);
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(s.attrs(shown[0]).width, 15);
	EXPECT_EQ(m.end(), 0);
	EXPECT_NE(m.err().find("Unknown: \"3\"\n"), std::string::npos) << m.err();
}

TEST(ProxyOnX, MarksWalkLayoutOrderAndHideSelectsTheMarked)
{
	Screen s;
	Window a = s.client(), b = s.client(), c = s.client();
	fakewm::Module m(PROXY_PATH, {}, err_file("select.err"));
	// Layout order is left to right: b, c, a.
	start(m, "TarqProxy",
		{"*TarqProxyAction Select Exec touch $[w.id]", "*TarqProxyAction Show Shown", "*TarqProxyAction Hide Hidden",
			"*TarqProxyAction Abort Aborted", "*TarqProxyAction Mark Marked", "*TarqProxyAction Unmark Unmarked",
			"*TarqProxyAction ModifierRelease S Released"},
		{window_body(a, 600, 100, 200, 200), window_body(b, 100, 100, 200, 200), window_body(c, 350, 100, 200, 200)});
	struct Step
	{
		const char *text;
		Window context;
		std::vector<std::pair<std::string, Window>> frames;
	};
	std::vector<Step> steps = {
		// No watched modifier is held: the release action follows the showing at once.
		{"Show", 0, {{"Shown", 0}, {"Released", 0}}},
		// Prev from the first proxy wraps to the last.
		{"Mark", b, {{"Marked", b}}},
		{"Prev", 0, {{"Unmarked", b}, {"Marked", a}}},
		// Abort selects nothing.
		{"Abort", 0, {{"Aborted", 0}}},
		{"Next", 0, {{"Shown", 0}, {"Marked", b}, {"Released", 0}}},
		{"Next", 0, {{"Unmarked", b}, {"Marked", c}}},
		{"Hide", 0, {{"Exec touch $[w.id]", c}, {"Hidden", 0}}},
		// The next show starts at the window selected last.
		{"Next", 0, {{"Shown", 0}, {"Marked", c}, {"Released", 0}}},
	};
	for (const Step &st : steps)
	{
		text_packet(m, st.context, st.text);
		for (const auto &want : st.frames)
		{
			fakewm::Frame f;
			// Stamp requests of the new windows may come first.
			do
			{
				ASSERT_TRUE(m.next(&f)) << st.text;
			} while (f.text.rfind("SendToModule TarqProxy Stamp", 0) == 0);
			EXPECT_EQ(f.text, want.first) << st.text;
			EXPECT_EQ(f.window, want.second) << st.text << " " << want.first;
		}
	}
	EXPECT_TRUE(m.quiet_for(200));
	EXPECT_EQ(m.end(), 0);
}

// Two windows of one client leader, named ga and gb, shown, and one of no group on another desk.
struct GroupRun
{
	Screen s;
	Window ga, gb, other;
	fakewm::Module m;
	GroupRun(const std::string &err, const std::vector<std::string> &lines)
		: m(PROXY_PATH, {}, err_file(err))
	{
		ga = s.client();
		gb = s.client();
		other = s.client();
		Window leader = s.client();
		Atom a = XInternAtom(s.d, "WM_CLIENT_LEADER", False);
		for (Window w : {ga, gb})
		{
			XChangeProperty(s.d, w, a, XA_WINDOW, 32, PropModeReplace, (unsigned char *)&leader, 1);
		}
		XSync(s.d, False);
		start(m, "TarqProxy", lines, {window_body(ga, 100, 100, 400, 300), window_body(gb, 700, 100, 400, 300),
			window_body(other, 0, 0, 100, 100, 1)});
		text_packet(m, ga, "ga", M_WINDOW_NAME);
		text_packet(m, gb, "gb", M_WINDOW_NAME);
		text_packet(m, 0, "Show");
	}
	// Waits until both proxies show the group button in colour rgb.
	bool buttons_are(unsigned long rgb)
	{
		std::vector<Window> shown = s.wait_maps(2);
		if (shown.size() != 2)
		{
			return false;
		}
		return s.wait_until([&] {
			for (Window w : shown)
			{
				if ((tarq_test::pixel_at(s.d, w, 32, 12) & 0xffffff) != rgb)
				{
					return false;
				}
			}
			return true;
		});
	}
};

TEST(ProxyOnX, GroupButtonsShowMembershipByLeader)
{
	struct Case
	{
		const char *name;
		std::vector<std::string> lines;
		unsigned long rgb;
	} cases[] = {
		{"grouped", {"*TarqProxyGroup \"G\" Include \"g*\""}, 0xff0000},
		{"no group line", {}, 0xffcccc},
		{"weak include", {"*TarqProxyGroup \"G\" WeakInclude \"g*\""}, 0xffcccc},
	};
	for (const Case &c : cases)
	{
		GroupRun run(std::string("group_") + c.name + ".err", c.lines);
		EXPECT_TRUE(run.buttons_are(c.rgb)) << c.name;
		EXPECT_EQ(run.m.end(), 0) << c.name;
	}
}

TEST(ProxyOnX, GroupMembersFollowRaiseAndIconify)
{
	GroupRun run("follow.err", {"*TarqProxyGroup \"G\" Include \"g*\""});
	ASSERT_TRUE(run.buttons_are(0xff0000));
	// The window manager has raised ga over other, gb lies at the bottom. Raising ga raises gb first
	// and ga last, by X requests on the client windows.
	run.m.packet(M_RESTACK, {run.ga, 0, 0, run.other, 0, 0, run.gb, 0, 0});
	run.m.packet(M_RAISE_WINDOW, {run.ga, 0, 0});
	Screen &s = run.s;
	EXPECT_TRUE(s.wait_until([&] {
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		XQueryTree(s.d, s.root, &r, &p, &kids, &n);
		bool ok = n >= 2 && kids[n - 1] == run.ga && kids[n - 2] == run.gb;
		XFree(kids);
		return ok;
	}));
	// Iconifying ga asks for gb to be iconified.
	run.m.packet(M_ICONIFY, {run.ga, 0, 0});
	EXPECT_EQ(wait_text(run.m, "Iconify On"), run.gb);
	EXPECT_EQ(run.m.end(), 0);
}

TEST(ProxyOnX, GroupButtonPressesSetTheGroupAndBodyPressesRunClicks)
{
	GroupRun run("press.err", {});
	ASSERT_TRUE(run.buttons_are(0xffcccc));
	// ga's proxy lies at 210,220 (centred on its 400x300 frame at 100,100); its group-1 button at 24..40, 4..20.
	auto click = [](int x, int y) {
		std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
		ASSERT_EQ(system(cmd.c_str()), 0);
	};
	Screen &s = run.s;
	auto ga_button = [&]() {
		Window child;
		int x, y;
		XTranslateCoordinates(s.d, s.root, s.root, 210 + 32, 220 + 12, &x, &y, &child);
		return child ? tarq_test::pixel_at(s.d, child, 32, 12) & 0xffffff : 0;
	};
	click(210 + 32, 220 + 12);
	EXPECT_TRUE(s.wait_until([&] { return ga_button() == 0xff0000; }));
	click(210 + 32, 220 + 12);
	EXPECT_TRUE(s.wait_until([&] { return ga_button() == 0xffcccc; }));
	// Below the slot row a press runs the Click action of its button with the window.
	click(210 + 90, 220 + 40);
	EXPECT_EQ(wait_text(run.m, "Raise"), run.ga);
	EXPECT_EQ(run.m.end(), 0);
}

TEST(ProxyOnX, MovesOfAMemberAreFollowedAfterTheResolveEcho)
{
	GroupRun run("shift.err", {"*TarqProxyGroup \"G\" Include \"g*\""});
	ASSERT_TRUE(run.buttons_are(0xff0000));
	// While the proxies are shown nothing follows; after Abort a move of ga is passed on to gb.
	text_packet(run.m, 0, "Abort");
	run.m.packet(M_CONFIGURE_WINDOW, window_body(run.ga, 150, 130, 400, 300));
	std::vector<std::string> skipped;
	EXPECT_EQ(wait_text(run.m, "SendToModule TarqProxy Resolve", &skipped), run.gb);
	for (const std::string &t : skipped)
	{
		EXPECT_EQ(t.find("ResizeMove"), std::string::npos) << t;
	}
	text_packet(run.m, run.gb, "Resolve");
	EXPECT_EQ(wait_text(run.m, "ResizeMove frame 400p 300p +750p +130p"), run.gb);
	// The packet answering that move is not taken for a move of gb: ga stays where it is.
	run.m.packet(M_CONFIGURE_WINDOW, window_body(run.gb, 750, 130, 400, 300));
	text_packet(run.m, 0, "Show");
	skipped.clear();
	EXPECT_NE(wait_text(run.m, "Nop", &skipped), 0u);
	EXPECT_TRUE(skipped.empty()) << skipped[0];
	EXPECT_EQ(run.m.end(), 0);
}

TEST(ProxyOnX, EnteringAProxyMarksItWithEnterSelect)
{
	Screen s;
	Window a = s.client(), b = s.client();
	ASSERT_EQ(system("xdotool mousemove 0 0"), 0);
	fakewm::Module m(PROXY_PATH, {}, err_file("enter.err"));
	start(m, "TarqProxy", {"*TarqProxyEnterSelect on", "*TarqProxyAction Mark Marked", "*TarqProxyAction Unmark Unmarked"},
		{window_body(a, 100, 100, 400, 300), window_body(b, 700, 100, 400, 300)});
	text_packet(m, 0, "Show");
	ASSERT_EQ(s.wait_maps(2).size(), 2u);
	ASSERT_EQ(system("xdotool mousemove 300 250"), 0);
	EXPECT_EQ(wait_text(m, "Marked"), a);
	ASSERT_EQ(system("xdotool mousemove 900 250"), 0);
	EXPECT_EQ(wait_text(m, "Unmarked"), a);
	EXPECT_EQ(wait_text(m, "Marked"), b);
	EXPECT_EQ(m.end(), 0);
}

TEST(ProxyOnX, WithoutTheProtocolArgumentsItRefusesToRun)
{
	int status = -1;
	std::string out = tarq_test::run_capture(std::string(PROXY_PATH) + " 2>&1", &status);
	EXPECT_EQ(out, "TarqProxy should only be executed by tarq!\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(ProxyOnX, UndoAndRedoMoveTheFrameBackAndForth)
{
	Screen s;
	Window w = s.client();
	fakewm::Module m(PROXY_PATH, {}, err_file("undo.err"));
	start(m, "TarqProxy", {}, {window_body(w, 10, 20, 100, 80)});
	EXPECT_EQ(wait_text(m, "SendToModule TarqProxy Stamp 0 0 0 0"), w);
	text_packet(m, w, "Stamp 0 0 0 0");
	// The user's move asks for a stamp of the geometry before it.
	m.packet(M_CONFIGURE_WINDOW, window_body(w, 300, 200, 100, 80));
	EXPECT_EQ(wait_text(m, "SendToModule TarqProxy Stamp 10 20 100 80"), w);
	text_packet(m, w, "Stamp 10 20 100 80");
	text_packet(m, 0, "Undo");
	EXPECT_EQ(wait_text(m, "ResizeMove frame 100p 80p +10p +20p"), w);
	EXPECT_EQ(wait_text(m, "SendToModule TarqProxy Resolve"), w);
	// The answer to the undo asks for no stamp.
	m.packet(M_CONFIGURE_WINDOW, window_body(w, 10, 20, 100, 80));
	text_packet(m, w, "Resolve");
	text_packet(m, 0, "Redo");
	std::vector<std::string> skipped;
	EXPECT_EQ(wait_text(m, "ResizeMove frame 100p 80p +300p +200p", &skipped), w);
	EXPECT_TRUE(skipped.empty()) << skipped[0];
	EXPECT_EQ(m.end(), 0);
}

TEST(ProxyOnX, TextsToItselfUseTheNameItRunsAs)
{
	Screen s;
	Window w = s.client();
	fakewm::Module m(PROXY_PATH, {}, err_file("alias.err"), {}, "Px");
	start(m, "Px", {"*PxAction Mark Exec echo marked"}, {window_body(w, 10, 20, 100, 80)});
	EXPECT_EQ(wait_text(m, "SendToModule Px Stamp 0 0 0 0"), w);
	m.packet(M_FOCUS_CHANGE, {w, 0, 0});
	text_packet(m, 0, "Circulate");
	EXPECT_EQ(wait_text(m, " SendToModule Px Mark"), w);
	text_packet(m, w, "Mark");
	EXPECT_EQ(wait_text(m, "Exec echo marked"), w);
	EXPECT_EQ(m.end(), 0);
}

} // namespace
