// Black-box runs of the built tarq on Xvfb with an xlogo client: the frames that Maximize gives for its words,
// on the current page and on another one, and the desk and state hints that Stick and StickAcrossPages write.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../cmdserver/cmd_helpers.h"
#include "client_window.h"
#include "test_files.h"
#include "wm_session.h"

using wmtest::Geo;
using wmtest::hex;

namespace wmtest {

// Frames compare and print as geometry strings in the expectations.
bool operator==(const Geo &a, const Geo &b)
{
	return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::ostream &operator<<(std::ostream &os, const Geo &g)
{
	return os << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

} // namespace wmtest

namespace {

class WmMaximize : public wmtest::WmSession
{
protected:
	WmMaximize() : WmSession(PKTLOG_PATH)
	{
		park_x = 1200;
		park_y = 1000;
	}
	void SetUp() override
	{
		WmSession::SetUp();
		ASSERT_NE(display, nullptr);
		XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
		XSync(display, False);
	}
	// Starts tarq on a 2x2 desktop with the command server and the packet log (on standard error); with_xlogo
	// the commands go to an xlogo titled A with a 300x190 frame at (100, 100).
	void start(const std::string &config = "", bool with_xlogo = true)
	{
		WmSession::start("DesktopSize 2x2\n" + config);
		if (!with_xlogo || HasFatalFailure())
		{
			return;
		}
		use_client(xlogo(100, 100, "A").client);
		ASSERT_EQ(frame_geometry(), (Geo{100, 100, 300, 190}));
	}
	// A window of the test's own connection at (x, y) with the size hints, the commands' target when asked.
	Window own_window(int x, int y, int width, int height, XSizeHints hints, bool is_target)
	{
		Window w = XCreateSimpleWindow(
			display, DefaultRootWindow(display), x, y, (unsigned)width, (unsigned)height, 0, 0, 0);
		hints.flags |= USPosition;
		hints.x = x;
		hints.y = y;
		XSetWMNormalHints(display, w, &hints);
		XMapWindow(display, w);
		XSync(display, False);
		EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(w) + " ")) << wm->err();
		if (is_target)
		{
			use_client(w);
		}
		return w;
	}
	// Makes w the commands' target once tarq has framed it.
	void use_client(Window w)
	{
		client = w;
		ASSERT_NE(client, (Window)None);
		ASSERT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(client) + " ")) << wm->err();
		frame = wmtest::top_of(display, client);
		XSelectInput(display, client, PropertyChangeMask);
		// what tarq wrote while it took the window in is done, and its writes are not counted
		run({});
		state_writes = 0;
		desktop_writes = 0;
	}
	// Runs command lines for the client through a packet-logging module and waits until the X server has done
	// what they asked: the lines end with a desk name that tarq writes into the root's _NET_DESKTOP_NAMES, and tarq's
	// requests are carried out in order.
	void run(const std::vector<std::string> &lines)
	{
		std::string mark = "sync" + std::to_string(runs + 1);
		std::vector<std::string> all;
		for (const std::string &line : lines)
		{
			all.push_back("@win " + hex(client) + " " + line);
		}
		all.push_back("DesktopName 0 " + mark);
		send(all);
		ASSERT_TRUE(wait_mark(mark)) << wm->err();
	}
	// Reads property events until the root's desk names are mark, counting the client's hint writes meanwhile.
	bool wait_mark(const std::string &mark)
	{
		Atom names = XInternAtom(display, "_NET_DESKTOP_NAMES", False);
		Atom state = XInternAtom(display, "_NET_WM_STATE", False);
		Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
		for (;;)
		{
			XEvent ev;
			auto is_property = [](const XEvent &e, void *) { return e.type == PropertyNotify; };
			if (!wmtest::wait_event(display, &ev, is_property, nullptr, 10000))
			{
				ADD_FAILURE() << "the desk names never became " << mark;
				return false;
			}
			const XPropertyEvent &p = ev.xproperty;
			if (p.window == client && p.atom == state && p.state == PropertyNewValue)
			{
				state_writes++;
			}
			if (p.window == client && p.atom == desktop)
			{
				desktop_writes++;
			}
			if (p.window == DefaultRootWindow(display) && p.atom == names && root_names() == mark)
			{
				return true;
			}
		}
	}
	std::string root_names()
	{
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		std::string out;
		if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_DESKTOP_NAMES", False),
			    0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
			data != nullptr)
		{
			out.assign((const char *)data, strnlen((const char *)data, n));
		}
		if (data != nullptr)
		{
			XFree(data);
		}
		return out;
	}
	Geo frame_geometry()
	{
		return wmtest::geometry_of(display, frame);
	}
	// The client's property as xprop prints it.
	std::string xprop(const char *name)
	{
		std::string out = tarq_test::run_capture("xprop -id " + std::to_string(client) + " " + name);
		while (!out.empty() && out.back() == '\n')
		{
			out.pop_back();
		}
		return out;
	}

	Window client = None;
	Window frame = None;
	int state_writes = 0;
	int desktop_writes = 0;
};

// Each Maximize in turn from where the one before left the window: the toggle to the whole screen and back, the
// height alone, a second maximize with new values (percent counted back from 100, pixels from the width), off,
// growing sideways, a named screen without the work area. _NET_WM_STATE names the axes the window is maximized
// along, and is an empty list while it is not maximized.
TEST_F(WmMaximize, WordsInTurn)
{
	start();
	const std::string none = "_NET_WM_STATE(ATOM) = ";
	const std::string both = "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_HORZ, _NET_WM_STATE_MAXIMIZED_VERT";
	struct
	{
		const char *line;
		Geo want;
		std::string state;
	} steps[] = {
		{"Maximize", {0, 0, 1280, 1024}, both},
		{"Maximize", {100, 100, 300, 190}, none},
		{"Maximize 0 100", {100, 0, 300, 1024}, "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT"},
		{"Maximize on -20 -20p", {0, 0, 1024, 1004}, both},
		{"Maximize off", {100, 100, 300, 190}, none},
		{"Maximize off", {100, 100, 300, 190}, none},
		{"Maximize grow 0", {0, 100, 1280, 190}, "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_HORZ"},
		{"Maximize ewmhiwa screen 0 on 50 25", {0, 0, 640, 256}, both},
		{"Maximize toggle", {100, 100, 300, 190}, none},
	};
	for (const auto &s : steps)
	{
		run({s.line});
		EXPECT_EQ(frame_geometry(), s.want) << s.line;
		EXPECT_EQ(xprop("_NET_WM_STATE"), s.state) << s.line;
	}
}

// A window whose style forbids maximizing keeps its frame.
TEST_F(WmMaximize, NotMaximizable)
{
	start("Style A !Maximizable\n");
	run({"Maximize", "Maximize on 50 50"});
	EXPECT_EQ(frame_geometry(), (Geo{100, 100, 300, 190}));
}

// A window on the page right of the viewport is maximized within that page and comes back to its place there.
TEST_F(WmMaximize, OnItsOwnPage)
{
	start();
	run({"Move 1380p 100p"});
	ASSERT_EQ(frame_geometry(), (Geo{1380, 100, 300, 190}));
	run({"Maximize 100 50"});
	EXPECT_EQ(frame_geometry(), (Geo{1280, 0, 1280, 512}));
	run({"Maximize"});
	EXPECT_EQ(frame_geometry(), (Geo{1380, 100, 300, 190}));
}

// Growing stops at the frame below unless the layers to grow against leave it out; "growonlayers" with one
// integer grows against all layers and leaves the next word to be read.
TEST_F(WmMaximize, GrowOnLayers)
{
	start();
	own_window(100, 400, 290, 160, XSizeHints{}, false);
	struct
	{
		const char *line;
		Geo want;
	} steps[] = {
		{"Maximize 0 growdown", {100, 100, 300, 300}},
		{"Maximize growonlayers 6 6 on 0 growdown", {100, 100, 300, 924}},
		{"Maximize off", {100, 100, 300, 190}},
		{"Maximize growonwindowlayer 0 growdown", {100, 100, 300, 300}},
		{"Maximize off", {100, 100, 300, 190}},
		{"Maximize growonlayers 6 on 0 growdown", {100, 100, 300, 300}},
		{"Maximize off", {100, 100, 300, 190}},
		{"Maximize 0 grow", {100, 0, 300, 400}},
	};
	for (const auto &s : steps)
	{
		run({s.line});
		EXPECT_EQ(frame_geometry(), s.want) << s.line;
	}
}

// A client with size increments gets the largest frame of its increments that fits, the same again when it is
// maximized anew with the same values.
TEST_F(WmMaximize, SizeIncrements)
{
	start("", false);
	XSizeHints hints = {};
	hints.flags = PMinSize | PBaseSize | PResizeInc;
	hints.min_width = hints.min_height = hints.base_width = hints.base_height = 10;
	hints.width_inc = 8;
	hints.height_inc = 11;
	own_window(100, 100, 282, 164, hints, true);
	ASSERT_EQ(frame_geometry(), (Geo{100, 100, 292, 194}));
	struct
	{
		const char *line;
		Geo want;
	} steps[] = {
		{"Maximize", {0, 0, 1276, 1019}},
		{"Maximize", {100, 100, 292, 194}},
		{"Maximize 50 50", {0, 0, 636, 502}},
		{"Maximize on 50 50", {0, 0, 636, 502}},
		{"Maximize off", {100, 100, 292, 194}},
	};
	for (const auto &s : steps)
	{
		run({s.line});
		EXPECT_EQ(frame_geometry(), s.want) << s.line;
	}
}

// A shaded window is maximized from its unshaded size: the height it keeps is its own, not the shaded one.
TEST_F(WmMaximize, ShadedKeepsItsHeight)
{
	start();
	run({"WindowShade on"});
	ASSERT_EQ(frame_geometry(), (Geo{100, 100, 300, 30}));
	run({"Maximize 100 0"});
	EXPECT_EQ(frame_geometry(), (Geo{0, 100, 1280, 30}));
	run({"WindowShade off"});
	EXPECT_EQ(frame_geometry(), (Geo{0, 100, 1280, 190}));
	run({"Maximize"});
	EXPECT_EQ(frame_geometry(), (Geo{100, 100, 300, 190}));
}

// Stick makes the window sticky both ways; StickAcrossPages leaves it sticky across desks only; Stick on a
// window sticky one way makes it sticky in neither, and again in both. A page change leaves it in place.
// Asking for the state the window has changes nothing and writes no hint.
TEST_F(WmMaximize, StickAndPages)
{
	start();
	const std::string on_all_desks = "_NET_WM_DESKTOP(CARDINAL) = 4294967295";
	const std::string sticky = "_NET_WM_STATE(ATOM) = _NET_WM_STATE_STICKY";
	const std::string no_state = "_NET_WM_STATE(ATOM) = ";
	struct
	{
		const char *line;
		std::string desktop;
		std::string state;
		int writes;
	} steps[] = {
		{"Stick", on_all_desks, sticky, 1},
		{"StickAcrossPages", on_all_desks, no_state, 1},
		{"StickAcrossPages off", on_all_desks, no_state, 0},
		{"StickAcrossDesks on", on_all_desks, no_state, 0},
		{"Stick", "_NET_WM_DESKTOP(CARDINAL) = 0", no_state, 1},
		{"Stick", on_all_desks, sticky, 1},
	};
	for (const auto &s : steps)
	{
		desktop_writes = 0;
		run({s.line});
		EXPECT_EQ(desktop_writes, s.writes) << s.line;
		EXPECT_EQ(xprop("_NET_WM_DESKTOP"), s.desktop) << s.line;
		EXPECT_EQ(xprop("_NET_WM_STATE"), s.state) << s.line;
	}
	run({"GotoPage 1 0"});
	EXPECT_EQ(frame_geometry(), (Geo{100, 100, 300, 190}));
	// the page did change: a window that does not stick is left behind
	run({"Stick off", "GotoPage 0 0"});
	EXPECT_EQ(frame_geometry(), (Geo{100 + 1280, 100, 300, 190}));
}

// A window on another desk that becomes sticky across desks comes to the current desk; one that stops being
// sticky stays on the desk shown then.
TEST_F(WmMaximize, StickAcrossDesksFromAnotherDesk)
{
	start();
	struct
	{
		const char *line;
		const char *desktop;
		bool viewable;
	} steps[] = {
		{"MoveToDesk 0 1", "_NET_WM_DESKTOP(CARDINAL) = 1", false},
		{"StickAcrossDesks", "_NET_WM_DESKTOP(CARDINAL) = 4294967295", true},
		{"GotoDesk 0 1", "_NET_WM_DESKTOP(CARDINAL) = 4294967295", true},
		{"StickAcrossDesks", "_NET_WM_DESKTOP(CARDINAL) = 1", true},
		{"GotoDesk 0 0", "_NET_WM_DESKTOP(CARDINAL) = 1", false},
	};
	for (const auto &s : steps)
	{
		run({s.line});
		EXPECT_EQ(xprop("_NET_WM_DESKTOP"), s.desktop) << s.line;
		XWindowAttributes a;
		ASSERT_TRUE(XGetWindowAttributes(display, frame, &a));
		EXPECT_EQ(a.map_state == IsViewable, s.viewable) << s.line;
	}
	EXPECT_EQ(frame_geometry(), (Geo{100, 100, 300, 190}));
}

} // namespace
