// Black-box runs of the built tarq on Xvfb with the hint client and xlogo: work area and struts, window types and initial states, client requests and their warnings.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "../cmdserver/cmd_helpers.h"
#include "client_window.h"
#include "test_files.h"
#include "wm_session.h"

using wmtest::count_of;
using wmtest::Client;
using wmtest::hex;

namespace {

class EwmhWin : public wmtest::WmSession
{
protected:
	// without the stacking ring check, which reports a window gone from the ring in the window-type runs
	EwmhWin() : WmSession(PKTLOG_PATH) {}
	void SetUp() override
	{
		WmSession::SetUp();
		ASSERT_NE(display, nullptr);
		XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
		XSync(display, False);
	}
	Atom atom(const char *name) { return XInternAtom(display, name, False); }
	// Runs command lines in tarq ("A: Iconify" runs Iconify for the client titled A) and waits until they are done.
	void run(const std::vector<std::string> &lines)
	{
		WmSession::run(lines);
		if (HasFatalFailure())
		{
			return;
		}
		barrier();
	}
	// Waits until tarq has handled every X request sent so far and the server has carried out tarq's own
	// requests and what they set off.
	void barrier()
	{
		ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
	}
	// The hint client with the given hints; returns once tarq has taken the window in (or left it alone, for
	// an override-redirect window).
	Client &hint(const std::string &title, const std::vector<std::string> &hints)
	{
		std::string cmd = std::string(HINT_CLIENT_PATH) + " name=" + title;
		for (const std::string &h : hints)
		{
			cmd += " " + h;
		}
		Client c;
		c.title = title;
		int fds[2];
		EXPECT_EQ(pipe(fds), 0);
		c.pid = fork();
		if (c.pid == 0)
		{
			dup2(fds[1], 1);
			close(fds[0]);
			execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), (char *)nullptr);
			_exit(127);
		}
		close(fds[1]);
		std::string id;
		char ch;
		while (read(fds[0], &ch, 1) == 1 && ch != '\n')
		{
			id += ch;
		}
		close(fds[0]);
		c.client = strtoul(id.c_str(), nullptr, 10);
		EXPECT_NE(c.client, (Window)None) << title;
		clients.push_back(c);
		barrier();
		return clients.back();
	}
	// Gives the focus to w and waits until tarq names it the active window (keyboard operations are the focused
	// window's).
	void give_focus(Window w)
	{
		XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
		XSync(display, False);
		Atom active = atom("_NET_ACTIVE_WINDOW");
		auto is_active = [](const XEvent &e, void *arg) {
			return e.type == PropertyNotify && e.xproperty.atom == *(Atom *)arg;
		};
		XEvent ev;
		while (prop(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW") != std::vector<long>{(long)w})
		{
			ASSERT_TRUE(wmtest::wait_event(display, &ev, is_active, &active, 10000)) << wm->err();
		}
	}
	// A client message about w (the root for root requests), sent to the root as pagers send them.
	void send(Window w, const char *type, const std::vector<long> &l)
	{
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = w;
		ev.xclient.message_type = atom(type);
		ev.xclient.format = 32;
		for (size_t i = 0; i < l.size() && i < 5; i++)
		{
			ev.xclient.data.l[i] = l[i];
		}
		XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
			&ev);
		XSync(display, False);
	}
	// Presses or releases button 1 through the test's own connection: the server has done it before any later
	// request of the test.
	void button_1(bool press)
	{
		XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
		XSync(display, False);
	}
	// The frame's place and size, to compare.
	std::vector<int> place_of(const Client &c)
	{
		wmtest::Geo g = frame_of(c);
		return {g.x, g.y, g.w, g.h};
	}
	// A format-32 property as numbers; empty when absent.
	std::vector<long> prop(Window w, const char *name) { return wmtest::cardinals(display, w, name, AnyPropertyType); }
	// The client's WM_STATE once it is `want` (tarq may still hold a state's write when the barrier's refusals
	// have been printed: an initial iconic state is written when tarq sees the map, after the map's normal state).
	long wm_state(Window w, long want) { return wmtest::wait_wm_state(display, w, want); }
	// The names of an atom-list property.
	std::vector<std::string> atom_names(Window w, const char *name)
	{
		std::vector<std::string> out;
		for (long a : prop(w, name))
		{
			char *s = XGetAtomName(display, (Atom)a);
			out.push_back(s != nullptr ? s : "?");
			if (s != nullptr)
			{
				XFree(s);
			}
		}
		return out;
	}
	static bool has(const std::vector<std::string> &v, const std::string &s)
	{
		for (const std::string &x : v)
		{
			if (x == s)
			{
				return true;
			}
		}
		return false;
	}
	std::vector<long> workarea(long x, long y, long w, long h, int n)
	{
		std::vector<long> v;
		for (int i = 0; i < n; i++)
		{
			v.insert(v.end(), {x, y, w, h});
		}
		return v;
	}
	wmtest::Geo frame_of(const Client &c) { return wmtest::geometry_of(display, wmtest::top_of(display, c.client)); }
	// Names a window of the test's own connection for command lines ("title: Raise").
	void name_window(Window w, const std::string &title)
	{
		Client c;
		c.client = w;
		c.title = title;
		clients.push_back(c);
	}
	// Waits until the server's focus is on w and tarq's record of it (the active window) names w, reading them at
	// each change of the active window; false when they do not agree on w within the time, a guard.
	bool focus_lands_on(Window w, int timeout_ms = 10000)
	{
		return wmtest::wait_property(
			display, root(), "_NET_ACTIVE_WINDOW",
			[&](const wmtest::PropertyValue &v) { return v.items == std::vector<long>{(long)w} && focus() == w; },
			timeout_ms);
	}
	// The same, and both still name w once tarq has served everything that led there.
	void expect_focus_stays_on(Window w, const std::string &label)
	{
		EXPECT_TRUE(focus_lands_on(w)) << label << ": focus " << hex(focus()) << ", active "
					       << (prop(root(), "_NET_ACTIVE_WINDOW").empty() ? 0 : prop(root(), "_NET_ACTIVE_WINDOW")[0]);
		barrier();
		EXPECT_EQ(focus(), w) << label;
		EXPECT_EQ(prop(root(), "_NET_ACTIVE_WINDOW"), std::vector<long>{(long)w}) << label;
	}
	// The value of a window variable ("$[w.layer]") for the client titled title.
	std::string var_of(const std::string &title, const std::string &var)
	{
		std::string tag = "var" + std::to_string(runs + 1) + "=";
		run({title + ": Echo " + tag + "$[" + var + "]"});
		const std::string &err = wm->err();
		size_t at = err.find("[tarq][Echo]: " + tag);
		if (at == std::string::npos)
		{
			return "?";
		}
		at += 14 + tag.size();
		return err.substr(at, err.find('\n', at) - at);
	}
	// The logged packets of one type, in order: their bodies as words.
	std::vector<std::vector<std::string>> packets(unsigned long type)
	{
		std::vector<std::vector<std::string>> out;
		for (const std::string &words : WmSession::packets(type))
		{
			std::vector<std::string> v;
			for (size_t p = 0; p < words.size();)
			{
				size_t sp = words.find(' ', p);
				if (sp == std::string::npos)
				{
					sp = words.size();
				}
				if (sp > p)
				{
					v.push_back(words.substr(p, sp - p));
				}
				p = sp + 1;
			}
			out.push_back(v);
		}
		return out;
	}
};

// Only windows sticky across pages that honour strut hints reserve edges; a short strut counts as absent; base
// struts add to the reservations; a strut set to zeros, deleted or cut short gives its edge back to the static
// and the dynamic area; the area is one quadruple per desktop and follows the desktop count and the panel's
// going away.
TEST_F(EwmhWin, WorkAreaFromStickyPanelsAndBaseStruts)
{
	start("Style panel Sticky\nStyle ignoring Sticky, EWMHIgnoreStrutHints\nStyle w EWMHMaximizeUseDynamicWorkingArea\n");
	Window root = DefaultRootWindow(display);
	EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(0, 0, 1280, 1024, 4));

	hint("loose", {"strut=0,0,60,0", "geometry=200x30+0+0"});
	hint("ignoring", {"strut=70,0,0,0", "geometry=70x200+0+100"});
	hint("short", {"strut=0,0,80", "geometry=200x30+300+0"});
	EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(0, 0, 1280, 1024, 4))
		<< "no strut of a window that is not sticky, ignores struts or gives fewer than four values";

	Client &panel = hint("panel", {"strut=0,0,0,50", "geometry=1280x50+0+974"});
	EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(0, 0, 1280, 974, 4));

	run({"EwmhBaseStruts 0 0 0 -1", "EwmhBaseStruts 1 2 3", "EwmhBaseStruts 10 10 0 0"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][CMD_EwmhBaseStruts]: <<ERROR>> EwmhBaseStruts needs four positive arguments\n"),
		2);
	EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(10, 0, 1260, 974, 4));

	// the panel hides and shows again: a strut of zeros or none gives the edge back to both work areas
	Client &w = hint("w", {"geometry=200x100+300+300"});
	auto set_strut = [&](const std::vector<long> &v) {
		if (v.empty())
		{
			XDeleteProperty(display, panel.client, atom("_NET_WM_STRUT"));
		}
		else
		{
			XChangeProperty(display, panel.client, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
				(const unsigned char *)v.data(), (int)v.size());
		}
		barrier();
	};
	const struct
	{
		const char *what;
		std::vector<long> strut;
		long height;
	} steps[] = {
		{"zeros", {0, 0, 0, 0}, 1024},
		{"shown", {0, 0, 0, 50}, 974},
		{"deleted", {}, 1024},
		{"shown again", {0, 0, 0, 40}, 984},
		{"too short", {0, 0, 0}, 1024},
		{"shown once more", {0, 0, 0, 50}, 974},
	};
	for (const auto &step : steps)
	{
		set_strut(step.strut);
		EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(10, 0, 1260, step.height, 4)) << step.what;
		// the dynamic area too: a window maximized into it fills what is left
		run({"w: Maximize on 100 100"});
		wmtest::Geo g = frame_of(w);
		EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{10, 0, 1260, (int)step.height})) << step.what;
		run({"w: Maximize off"});
	}

	run({"EwmhNumberOfDesktops 6"});
	EXPECT_EQ(prop(root, "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{6});
	EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(10, 0, 1260, 974, 6));

	// the server destroys the panel when it sees its client's connection close, which can come after the
	// barrier's messages unless the test waits for the destruction first
	XSelectInput(display, panel.client, StructureNotifyMask);
	XSync(display, False);
	kill(panel.pid, SIGTERM);
	waitpid(panel.pid, nullptr, 0);
	panel.pid = -1;
	XEvent gone;
	Window panel_window = panel.client;
	auto is_gone = [](const XEvent &e, void *w) { return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)w; };
	ASSERT_TRUE(wmtest::wait_event(display, &gone, is_gone, &panel_window, 10000));
	barrier();
	EXPECT_EQ(prop(root, "_NET_WORKAREA"), workarea(10, 0, 1260, 1024, 6)) << "a destroyed panel reserves nothing";
}

// EwmhNumberOfDesktops refuses a maximum below the number and counts only above zero; the desktop requests of
// clients are refused with their warnings outside their ranges and carried out inside them.
TEST_F(EwmhWin, DesktopCountsAndRootRequests)
{
	start("DesktopSize 2x2\n");
	Window root = DefaultRootWindow(display);
	run({"EwmhNumberOfDesktops 4 2", "EwmhNumberOfDesktops 0", "EwmhNumberOfDesktops 4 0"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][EwmhNumberOfDesktops]: <<ERROR>> Bad arguments to EwmhNumberOfDesktops\n"), 2);
	EXPECT_EQ(prop(root, "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{4});

	tarq_test::run_capture("wmctrl -g 640,480");
	ASSERT_TRUE(wm->wait_stderr("[tarq][ewmh_DesktopGeometry]: <<WARNING>> The application window (id 0)\n"
				    "  \"(none)\" tried to set an invalid desktop geometry (640x480)\n"
				    "  using an EWMH client message.\n    tarq is ignoring this request.\n"))
		<< wm->err();
	send(root, "_NET_DESKTOP_GEOMETRY", {0x80000000L, 1024});
	send(root, "_NET_CURRENT_DESKTOP", {-1});
	send(root, "_NET_NUMBER_OF_DESKTOPS", {0});
	send(root, "_NET_DESKTOP_VIEWPORT", {-1280, 0});
	barrier();
	const std::string &err = wm->err();
	EXPECT_EQ(count_of(err, "tried to set an invalid desktop geometry (-2147483648x1024)"), 1) << err;
	EXPECT_EQ(count_of(err, "tried to switch to an invalid desktop (-1)"), 1) << err;
	EXPECT_EQ(count_of(err, "tried to set an invalid number of desktops (0)"), 1) << err;
	EXPECT_EQ(count_of(err, "tried to switch to an invalid page (-1280x0)"), 1) << err;
	EXPECT_EQ(prop(root, "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{2560, 2048}));

	send(root, "_NET_DESKTOP_GEOMETRY", {3840, 1024});
	send(root, "_NET_DESKTOP_VIEWPORT", {1280, 0});
	send(root, "_NET_CURRENT_DESKTOP", {2});
	barrier();
	EXPECT_EQ(prop(root, "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{3840, 1024}));
	EXPECT_EQ(prop(root, "_NET_CURRENT_DESKTOP"), std::vector<long>{2});
	std::vector<long> viewport = prop(root, "_NET_DESKTOP_VIEWPORT");
	ASSERT_EQ(viewport.size(), 8u);
	EXPECT_EQ(viewport[0], 1280);
	EXPECT_EQ(viewport[1], 0);
}

// A dock is sticky on every desk, skipped by pagers and task bars and can be neither iconified nor maximized;
// an initial HIDDEN state starts the window iconic, an initial desktop places it; EWMHIgnoreStateHints
// ignores both; the frame extents and the allowed actions of a plain window.
TEST_F(EwmhWin, WindowTypesAndInitialStates)
{
	start("Style stubborn EWMHIgnoreStateHints\n");
	Client &dock = hint("dock", {"type=_NET_WM_WINDOW_TYPE_FOO,_NET_WM_WINDOW_TYPE_DOCK", "geometry=64x64+0+0"});
	EXPECT_EQ(prop(dock.client, "_NET_WM_DESKTOP"), std::vector<long>{4294967295L});
	std::vector<std::string> state = atom_names(dock.client, "_NET_WM_STATE");
	EXPECT_EQ(state, (std::vector<std::string>{"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR",
				 "_NET_WM_STATE_STICKY"}));
	std::vector<std::string> actions = atom_names(dock.client, "_NET_WM_ALLOWED_ACTIONS");
	for (const char *no : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
		     "_NET_WM_ACTION_FULLSCREEN"})
	{
		EXPECT_FALSE(has(actions, no)) << no;
	}
	for (const char *yes : {"_NET_WM_ACTION_CHANGE_DESKTOP", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_SHADE",
		     "_NET_WM_ACTION_STICK", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE"})
	{
		EXPECT_TRUE(has(actions, yes)) << yes;
	}

	Client &plain = hint("plain", {"geometry=290x160+100+100"});
	EXPECT_EQ(prop(plain.client, "_NET_FRAME_EXTENTS"), (std::vector<long>{5, 5, 25, 5}));
	EXPECT_EQ(prop(plain.client, "_NET_WM_ALLOWED_ACTIONS").size(), 10u);
	EXPECT_EQ(prop(plain.client, "_NET_WM_DESKTOP"), std::vector<long>{0});
	EXPECT_TRUE(prop(plain.client, "_NET_WM_STATE").empty());

	Client &hidden = hint("hidden", {"state=_NET_WM_STATE_HIDDEN", "geometry=100x50+400+400"});
	EXPECT_EQ(wm_state(hidden.client, IconicState), IconicState);

	Client &stubborn = hint("stubborn", {"state=_NET_WM_STATE_HIDDEN", "desktop=2", "geometry=100x50+400+400"});
	EXPECT_EQ(wm_state(stubborn.client, NormalState), NormalState);
	EXPECT_EQ(prop(stubborn.client, "_NET_WM_DESKTOP"), std::vector<long>{0});

	// a window that starts on another desk takes the view there
	Client &on2 = hint("on2", {"desktop=2", "geometry=100x50+400+400"});
	EXPECT_EQ(prop(on2.client, "_NET_WM_DESKTOP"), std::vector<long>{2});
	EXPECT_EQ(prop(DefaultRootWindow(display), "_NET_CURRENT_DESKTOP"), std::vector<long>{2});
}

// Requests about managed windows run the user's commands; move-resize requests act on managed windows only;
// the iconic-state workaround rewrites the state of windows on other desks.
TEST_F(EwmhWin, WindowRequestsRunCommands)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	wmtest::Geo before = frame_of(a);
	EXPECT_EQ(before.w, 300);
	EXPECT_EQ(before.h, 190);

	// a move by the extended hints: x and y given, north-west gravity
	send(a.client, "_NET_MOVERESIZE_WINDOW", {(3 << 8) | NorthWestGravity, 200, 150, 0, 0});
	barrier();
	wmtest::Geo moved = frame_of(a);
	EXPECT_EQ(moved.x, 200);
	EXPECT_EQ(moved.y, 150);

	// an override-redirect window of the test is not tarq's to move
	Client &free_win = hint("free", {"override=1", "geometry=50x50+600+600"});
	send(free_win.client, "_NET_MOVERESIZE_WINDOW", {(15 << 8) | NorthWestGravity, 10, 10, 300, 300});
	send(free_win.client, "_NET_RESTACK_WINDOW", {2, (long)None, Below});
	barrier();
	wmtest::Geo untouched = wmtest::geometry_of(display, free_win.client);
	EXPECT_EQ(untouched.x, 600);
	EXPECT_EQ(untouched.y, 600);
	EXPECT_EQ(untouched.w, 50);
	EXPECT_EQ(untouched.h, 50);

	send(a.client, "_NET_WM_STATE", {1, (long)atom("_NET_WM_STATE_SHADED"), 0});
	barrier();
	EXPECT_EQ(atom_names(a.client, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_SHADED"});
	send(a.client, "_NET_WM_STATE", {2, (long)atom("_NET_WM_STATE_SHADED"), 0});
	send(a.client, "_NET_WM_STATE", {1, (long)atom("_NET_WM_STATE_HIDDEN"), 0});
	barrier();
	EXPECT_EQ(wm_state(a.client, IconicState), IconicState);
	EXPECT_EQ(atom_names(a.client, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_HIDDEN"});
	send(a.client, "_NET_WM_STATE", {0, (long)atom("_NET_WM_STATE_HIDDEN"), 0});
	send(a.client, "_NET_WM_DESKTOP", {3});
	send(a.client, "_NET_WM_DESKTOP", {-5});
	barrier();
	EXPECT_EQ(wm_state(a.client, IconicState), IconicState) << "on another desk a window is announced iconic";
	EXPECT_TRUE(prop(a.client, "_NET_WM_STATE").empty());
	EXPECT_EQ(prop(a.client, "_NET_WM_DESKTOP"), std::vector<long>{3});
	EXPECT_TRUE(wm->wait_stderr("[tarq][ewmh_WMDesktop]: <<WARNING>> The application window (id 0x" +
		hex(a.client) + ")\n  \"A\" tried to move to an invalid desk (-5)\n"))
		<< wm->err();
	// the workaround announces windows of other desks as normal, and as iconic again when toggled off
	run({"BugOpts EWMHIconicStateWorkaround on"});
	EXPECT_EQ(wm_state(a.client, NormalState), NormalState);
	run({"BugOpts EWMHIconicStateWorkaround toggle"});
	EXPECT_EQ(wm_state(a.client, IconicState), IconicState);

	// a resize request whose direction is out of range does nothing; the close request closes
	send(a.client, "_NET_WM_MOVERESIZE", {0, 0, 11, 1, 0});
	send(a.client, "_NET_CLOSE_WINDOW", {0, 0});
	int status = 0;
	EXPECT_EQ(waitpid(a.pid, &status, 0), a.pid);
	a.pid = -1;
	EXPECT_TRUE(wm->wait_stderr("Log: pkt type=80 size=7 body=" + hex(a.client) + " ")) << wm->err();
}

// Runs of one state request sent at once, as a client that repeats itself sends them (tarq may carry out only
// the last of a run of adds or removes): each run leaves the window as one request would, and a run of toggles
// as each toggle in turn would. (Without the stacking hints: with them, a full-screen window that was asked
// twice stays in the top layer when full screen ends, however the requests came.)
TEST_F(EwmhWin, RunsOfRepeatedStateRequestsEndAsOneWould)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	wmtest::Geo normal = frame_of(a);
	const long remove = 0, add = 1, toggle = 2;
	const char *full = "_NET_WM_STATE_FULLSCREEN";
	struct Row
	{
		const char *name;
		long action;
		bool with_above;
		int count;
		bool is_full;
	};
	const Row rows[] = {
		{"adds", add, false, 40, true},
		{"removes", remove, false, 40, false},
		{"two toggles", toggle, false, 2, false},
		{"three toggles", toggle, false, 3, true},
		{"removes after toggles", remove, false, 40, false},
		{"adds with above", add, true, 40, true},
		{"removes with above", remove, true, 40, false},
	};
	wmtest::Geo full_g = {0, 0, 0, 0};
	for (const Row &row : rows)
	{
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = a.client;
		ev.xclient.message_type = atom("_NET_WM_STATE");
		ev.xclient.format = 32;
		ev.xclient.data.l[0] = row.action;
		ev.xclient.data.l[1] = (long)atom(full);
		ev.xclient.data.l[2] = row.with_above ? (long)atom("_NET_WM_STATE_ABOVE") : 0;
		ev.xclient.data.l[3] = 1;
		for (int i = 0; i < row.count; i++)
		{
			XSendEvent(display, DefaultRootWindow(display), False,
				SubstructureRedirectMask | SubstructureNotifyMask, &ev);
		}
		XSync(display, False);
		barrier();
		EXPECT_EQ(atom_names(a.client, "_NET_WM_STATE"),
			row.is_full ? std::vector<std::string>{full} : std::vector<std::string>{})
			<< row.name;
		EXPECT_EQ(var_of("A", "w.layer"), "4") << row.name;
		wmtest::Geo g = frame_of(a);
		if (!row.is_full)
		{
			EXPECT_EQ(g.x, normal.x) << row.name;
			EXPECT_EQ(g.y, normal.y) << row.name;
			EXPECT_EQ(g.w, normal.w) << row.name;
			EXPECT_EQ(g.h, normal.h) << row.name;
			continue;
		}
		if (full_g.w == 0)
		{
			full_g = g;
			EXPECT_GE(g.w, 1280) << "the client covers the screen";
		}
		EXPECT_EQ(g.x, full_g.x) << row.name;
		EXPECT_EQ(g.y, full_g.y) << row.name;
		EXPECT_EQ(g.w, full_g.w) << row.name;
		EXPECT_EQ(g.h, full_g.h) << row.name;
	}
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A pager's activation runs EWMHActivateWindowFunc: an unknown command until the defaults file defines it.
TEST_F(EwmhWin, ActivationNeedsTheDefaultsFile)
{
	start("");
	xlogo(100, 100, "A");
	tarq_test::run_capture("wmctrl -a A");
	EXPECT_TRUE(wm->wait_stderr("No such command 'EWMHActivateWindowFunc'")) << wm->err();
}

TEST_F(EwmhWin, ActivationFocusesOnceTheDefaultsAreRead)
{
	start(std::string("Read ") + TARQ_SOURCE_DIR "/tarq/ConfigTarqDefaults\n");
	Client &a = xlogo(100, 100, "A");
	xlogo(400, 400, "B");
	run({"A: Iconify on"});
	tarq_test::run_capture("wmctrl -a A");
	Atom active = atom("_NET_ACTIVE_WINDOW");
	Window root = DefaultRootWindow(display);
	XEvent ev;
	auto is_active = [](const XEvent &e, void *arg) {
		return e.type == PropertyNotify && e.xproperty.atom == *(Atom *)arg;
	};
	while (prop(root, "_NET_ACTIVE_WINDOW") != std::vector<long>{(long)a.client})
	{
		ASSERT_TRUE(wmtest::wait_event(display, &ev, is_active, &active, 10000)) << wm->err();
	}
	EXPECT_EQ(wm_state(a.client, NormalState), NormalState);
	EXPECT_EQ(count_of(wm->err(), "No such command"), 0) << wm->err();
}

// Maximize requests and commands fill the axes they name, and _NET_WM_STATE reports exactly the axes the window
// is maximized along; remove and toggle give the normal place back and drop them, an add on a maximized window
// does nothing, a resize ends the maximize; initial maximized states maximize the axes they name (one spelling
// of each axis is enough) and are published under the standard names.
TEST_F(EwmhWin, MaximizedStatesFollowTheAxes)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	const std::string horz = "_NET_WM_STATE_MAXIMIZED_HORZ", vert = "_NET_WM_STATE_MAXIMIZED_VERT";
	const wmtest::Geo normal = {100, 100, 300, 190};
	struct
	{
		const char *what;
		// "wmctrl ..." runs wmctrl on A, anything else is a command for A
		std::string action;
		wmtest::Geo want;
		std::vector<std::string> state;
	} steps[] = {
		{"add vertical", "wmctrl add,maximized_vert", {100, 0, 300, 1024}, {vert}},
		// each axis is asked for on its own, as some toolkits do in two messages
		{"add the other axis", "wmctrl add,maximized_horz", {0, 0, 1280, 1024}, {horz, vert}},
		{"add again", "wmctrl add,maximized_horz", {0, 0, 1280, 1024}, {horz, vert}},
		{"remove one axis", "wmctrl remove,maximized_vert", {0, 100, 1280, 190}, {horz}},
		{"remove the other", "wmctrl remove,maximized_horz", normal, {}},
		{"remove on a normal window", "wmctrl remove,maximized_horz", normal, {}},
		{"toggle both", "wmctrl toggle,maximized_vert,maximized_horz", {0, 0, 1280, 1024}, {horz, vert}},
		{"toggle one of them", "wmctrl toggle,maximized_horz", {100, 0, 300, 1024}, {vert}},
		{"toggle the last", "wmctrl toggle,maximized_vert", normal, {}},
		{"command on the horizontal axis", "Maximize 100 0", {0, 100, 1280, 190}, {horz}},
		{"command off", "Maximize off", normal, {}},
		{"growing", "Maximize grow grow", {0, 0, 1280, 1024}, {horz, vert}},
		{"a resize ends the maximize", "Resize 400p 300p", {0, 0, 410, 330}, {}},
	};
	for (const auto &s : steps)
	{
		if (s.action.rfind("wmctrl ", 0) == 0)
		{
			tarq_test::run_capture("wmctrl -r A -b " + s.action.substr(7));
			barrier();
		}
		else
		{
			run({"A: " + s.action});
		}
		wmtest::Geo g = frame_of(a);
		EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{s.want.x, s.want.y, s.want.w, s.want.h}))
			<< s.what;
		EXPECT_EQ(atom_names(a.client, "_NET_WM_STATE"), s.state) << s.what;
	}

	// maximized states a client sets before it is mapped
	struct
	{
		const char *title;
		const char *state;
		int w, h;
		std::vector<std::string> published;
	} initial[] = {
		{"both", "_NET_WM_STATE_MAXIMIZED_HORIZ,_NET_WM_STATE_MAXIMIZED_VERT", 1280, 1024, {horz, vert}},
		{"horz", "_NET_WM_STATE_MAXIMIZED_HORZ", 1280, 80, {horz}},
		{"vert", "_NET_WM_STATE_MAXIMIZED_VERT", 110, 1024, {vert}},
	};
	for (const auto &c : initial)
	{
		Client &w = hint(c.title, {std::string("state=") + c.state, "geometry=100x50+300+300"});
		wmtest::Geo g = frame_of(w);
		EXPECT_EQ(g.w, c.w) << c.title;
		EXPECT_EQ(g.h, c.h) << c.title;
		EXPECT_EQ(atom_names(w.client, "_NET_WM_STATE"), c.published) << c.title;
	}
}

// A window that starts iconic, by its own hint, a style or its initial state, publishes HIDDEN with its iconic
// WM_STATE, and drops it when its own map request brings it back; one that starts shaded, by a style or its
// initial state, publishes SHADED.
TEST_F(EwmhWin, StatesAWindowStartsInArePublished)
{
	start("Style styleiconic StartIconic\nStyle styleshaded StartShaded\n");
	const std::vector<std::string> hidden = {"_NET_WM_STATE_HIDDEN"};
	const std::vector<std::string> shaded = {"_NET_WM_STATE_SHADED"};
	// the client's own iconic hint: an Xt program started with -iconic
	Client iconic;
	iconic.title = "xticonic";
	iconic.pid = fork();
	if (iconic.pid == 0)
	{
		execlp("xlogo", "xlogo", "-display", srv.display().c_str(), "-iconic", "-geometry", "290x160+100+100",
			"-title", "xticonic", (char *)nullptr);
		_exit(127);
	}
	clients.push_back(iconic);
	Client &xt = clients.back();
	xt.client = strtoul(tarq_test::run_capture("xdotool search --sync --name '^xticonic$' | head -1").c_str(), nullptr, 10);
	ASSERT_NE(xt.client, (Window)None);
	EXPECT_EQ(wm_state(xt.client, IconicState), IconicState);
	barrier();
	EXPECT_EQ(atom_names(xt.client, "_NET_WM_STATE"), hidden) << "iconic hint";

	struct
	{
		const char *title;
		std::vector<std::string> hints;
		long wm_state;
		std::vector<std::string> state;
	} cases[] = {
		{"styleiconic", {}, IconicState, hidden},
		{"stateiconic", {"state=_NET_WM_STATE_HIDDEN"}, IconicState, hidden},
		{"styleshaded", {}, NormalState, shaded},
		{"stateshaded", {"state=_NET_WM_STATE_SHADED"}, NormalState, shaded},
	};
	int x = 0;
	for (const auto &c : cases)
	{
		std::vector<std::string> hints = c.hints;
		hints.push_back("geometry=100x50+" + std::to_string(x += 110) + "+400");
		Client &w = hint(c.title, hints);
		EXPECT_EQ(wm_state(w.client, c.wm_state), c.wm_state) << c.title;
		EXPECT_EQ(atom_names(w.client, "_NET_WM_STATE"), c.state) << c.title;
	}

	// the client maps its iconic window: back to normal, without HIDDEN
	XMapWindow(display, xt.client);
	XSync(display, False);
	EXPECT_EQ(wm_state(xt.client, NormalState), NormalState);
	barrier();
	EXPECT_TRUE(prop(xt.client, "_NET_WM_STATE").empty());
}

// Reservations are bounded by the screen: a side reserves at most the screen, two sides that leave no room
// between them reserve nothing, so _NET_WORKAREA stays on the screen and a window maximized into the work area
// fills it there.
TEST_F(EwmhWin, StrutsPastTheScreenAreBounded)
{
	start("Style * EWMHMaximizeUseWorkingArea\n");
	Client &a = xlogo(100, 100, "A");
	struct
	{
		const char *struts;
		int x, y, w, h;
	} cases[] = {
		{"2000 0 0 0", 0, 0, 1280, 1024},
		{"0 0 0 99999", 0, 0, 1280, 1024},
		{"1000 400 0 0", 0, 0, 1280, 1024},
		{"0 0 600 424", 0, 0, 1280, 1024},
		{"0 0 600 423", 0, 600, 1280, 1},
		{"1000 0 0 0", 1000, 0, 280, 1024},
		{"10 20 30 40", 10, 30, 1250, 954},
	};
	for (const auto &c : cases)
	{
		run({std::string("EwmhBaseStruts ") + c.struts, "A: Maximize on 100 100"});
		EXPECT_EQ(prop(root(), "_NET_WORKAREA"), workarea(c.x, c.y, c.w, c.h, 4)) << c.struts;
		wmtest::Geo g = frame_of(a);
		if (c.h > 100)
		{
			EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{c.x, c.y, c.w, c.h})) << c.struts;
		}
		else
		{
			// no room for the title: the window keeps its smallest frame at the area's corner
			EXPECT_EQ((std::vector<int>{g.x, g.y}), (std::vector<int>{c.x, c.y})) << c.struts;
		}
	}
}

// With the installed defaults, above and below requests take the window to the top and the bottom layer and back,
// and _NET_WM_STATE says where it is.
TEST_F(EwmhWin, AboveAndBelowRequestsUnderTheDefaults)
{
	start(std::string("Read ") + TARQ_SOURCE_DIR "/tarq/ConfigTarqDefaults\n");
	Client &a = xlogo(100, 100, "A");
	const std::vector<std::string> above = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"};
	struct
	{
		const char *request;
		const char *layer;
		std::vector<std::string> state;
	} steps[] = {
		{"add,above", "6", above},
		{"add,above", "6", above},
		{"remove,above", "4", {}},
		{"toggle,below", "2", {"_NET_WM_STATE_BELOW"}},
		{"add,above", "6", above},
		{"toggle,above", "4", {}},
		{"remove,below", "4", {}},
	};
	for (const auto &s : steps)
	{
		tarq_test::run_capture(std::string("wmctrl -r A -b ") + s.request);
		barrier();
		EXPECT_EQ(var_of("A", "w.layer"), s.layer) << s.request;
		EXPECT_EQ(atom_names(a.client, "_NET_WM_STATE"), s.state) << s.request;
	}
}

// A client icon geometry of fewer than four values is refused with its warning.
TEST_F(EwmhWin, ShortIconGeometryWarns)
{
	start("");
	Client &c = hint("geo", {"icongeom=1,2", "geometry=100x50+100+100"});
	EXPECT_TRUE(wm->wait_stderr("[tarq][ewmh_WMIconGeometry]: <<WARNING>> The application window (id 0x" +
		hex(c.client) + ")\n  \"geo\" tried to set to an icon geometry via EWMH\n  but provided only 2 of the 4 values "
				 "required.\n    tarq is ignoring this request.\n"))
		<< wm->err();
}

// A client property of another format than its kind asks for counts as absent: a CARDINAL desk of one byte or
// two is not read past its end, and four bytes or two halves are not taken for one number.
TEST_F(EwmhWin, PropertiesOfAnotherFormatCountAsAbsent)
{
	start("");
	const struct
	{
		const char *name;
		const char *raw;
		long desk;
	} cases[] = {
		{"net8", "_NET_WM_DESKTOP:CARDINAL:8:2", 0},
		{"net16", "_NET_WM_DESKTOP:CARDINAL:16:2", 0},
		{"net8x4", "_NET_WM_DESKTOP:CARDINAL:8:2,0,0,0", 0},
		{"net16x2", "_NET_WM_DESKTOP:CARDINAL:16:2,0", 0},
		{"win8x4", "_WIN_WORKSPACE:CARDINAL:8:2,0,0,0", 0},
		{"win16x2", "_WIN_WORKSPACE:CARDINAL:16:2,0", 0},
		{"net32", "_NET_WM_DESKTOP:CARDINAL:32:2", 2},
	};
	for (const auto &c : cases)
	{
		Client &w = hint(c.name, {std::string("raw=") + c.raw, "geometry=100x50+100+100"});
		// the move to the window's desk comes after its framing: wait for the final values
		EXPECT_TRUE(wmtest::wait_property_items(display, w.client, "_NET_WM_DESKTOP", {c.desk})) << c.name;
		EXPECT_TRUE(wmtest::wait_property_items(display, w.client, "_WIN_WORKSPACE", {c.desk})) << c.name;
		EXPECT_TRUE(wmtest::wait_property_items(display, root(), "_NET_CURRENT_DESKTOP", {c.desk})) << c.name;
	}
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// Desk and page numbers at the end of the int range, from a client and from a style, are held inside the desks
// and pages there are: the last page of the desk, the desk one below the largest int.
TEST_F(EwmhWin, DeskAndPageNumbersAtTheEndOfTheIntRange)
{
	start("DesktopSize 3x3\nStyle page StartsOnPage 0 2147483647 2147483647\n");
	Client &page = hint("page", {"geometry=100x50+100+100"});
	// Moving to the window's page comes after its framing: wait for the final values.
	EXPECT_TRUE(wmtest::wait_property_items(display, page.client, "_NET_WM_DESKTOP", {0}))
		<< prop(page.client, "_NET_WM_DESKTOP").size();
	std::vector<long> viewport;
	EXPECT_TRUE(wmtest::wait_property(display, root(), "_NET_DESKTOP_VIEWPORT",
		[&](const wmtest::PropertyValue &v) {
			viewport = v.items;
			return v.items.size() >= 2 && v.items[0] == 2560 && v.items[1] == 2048;
		}));
	viewport.resize(2);
	EXPECT_EQ(viewport, (std::vector<long>{2560, 2048}));

	Client &last = hint("last", {"raw=_WIN_WORKSPACE:CARDINAL:32:0x7fffffff", "geometry=100x50+100+100"});
	const struct
	{
		Window w;
		const char *name;
		long want;
	} finals[] = {
		{last.client, "_NET_WM_DESKTOP", 2147483646},
		{last.client, "_WIN_WORKSPACE", 2147483646},
		{root(), "_NET_CURRENT_DESKTOP", 2147483646},
		{root(), "_NET_NUMBER_OF_DESKTOPS", 2147483647},
		{root(), "_WIN_WORKSPACE_COUNT", 2147483647},
	};
	for (const auto &f : finals)
	{
		EXPECT_TRUE(wmtest::wait_property_items(display, f.w, f.name, {f.want}))
			<< f.name << " is " << (prop(f.w, f.name).empty() ? -1 : prop(f.w, f.name)[0]);
	}
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// Client messages of format 8 or 16 are not read as words: their bytes would read as a desk number.
TEST_F(EwmhWin, MessagesOfFormat8Or16AreNotRead)
{
	start("");
	const struct
	{
		const char *type;
		int format;
		long desk, current;
	} cases[] = {
		{"_NET_CURRENT_DESKTOP", 8, 3, 0},
		{"_NET_CURRENT_DESKTOP", 16, 3, 0},
		{"_WIN_WORKSPACE", 8, 3, 0},
		{"_WIN_WORKSPACE", 16, 3, 0},
		{"_NET_CURRENT_DESKTOP", 32, 1, 1},
		{"_WIN_WORKSPACE", 32, 2, 2},
	};
	for (const auto &c : cases)
	{
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = root();
		ev.xclient.message_type = atom(c.type);
		ev.xclient.format = c.format;
		// the first item of each format holds the desk, and the items after it are 0: read as a long, the
		// first eight bytes of an 8- or 16-bit message give that desk
		if (c.format == 8)
		{
			ev.xclient.data.b[0] = (char)c.desk;
		}
		else if (c.format == 16)
		{
			ev.xclient.data.s[0] = (short)c.desk;
		}
		else
		{
			ev.xclient.data.l[0] = c.desk;
		}
		XSendEvent(display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
		barrier();
		EXPECT_EQ(prop(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{c.current}) << c.type << " " << c.format;
	}
}

// The client window's own rectangle: its inner top-left corner on the root and its size.
static wmtest::Geo client_rect(Display *d, Window w)
{
	int x = 0, y = 0;
	Window child;
	XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
	wmtest::Geo g = wmtest::geometry_of(d, w);
	return {x, y, g.w, g.h};
}

static std::string rect_str(const wmtest::Geo &g)
{
	return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.w) + "x" + std::to_string(g.h);
}

// A client of static gravity stays where it asked to be, on its first map and for every request;
// a request that gives only a size keeps its place. The other gravities keep their reference point, the frame
// (5 pixel borders, a 20 pixel title at the top) laid around it. The clients announce their process, as the
// toolkits do, so that their requests are read by their gravity.
TEST_F(EwmhWin, ClientsKeepTheReferencePointOfTheirGravity)
{
	start("");
	const struct
	{
		const char *name;
		int gravity;
		const char *mapped, *moved, *resized;
	} rows[] = {
		{"static", StaticGravity, "100,100 290x160", "200,150 290x160", "200,150 400x300"},
		{"northwest", NorthWestGravity, "105,125 290x160", "205,175 290x160", "205,175 400x300"},
		{"center", CenterGravity, "100,110 290x160", "200,160 290x160", "145,90 400x300"},
		{"southeast", SouthEastGravity, "95,95 290x160", "195,145 290x160", "85,5 400x300"},
	};
	for (const auto &r : rows)
	{
		Client &c = hint(r.name, {"geometry=290x160+100+100", "pid=" + std::to_string(getpid()),
						 "gravity=" + std::to_string(r.gravity)});
		EXPECT_EQ(rect_str(client_rect(display, c.client)), r.mapped) << r.name << " mapped";
		XMoveWindow(display, c.client, 200, 150);
		barrier();
		EXPECT_EQ(rect_str(client_rect(display, c.client)), r.moved) << r.name << " moved";
		XResizeWindow(display, c.client, 400, 300);
		barrier();
		EXPECT_EQ(rect_str(client_rect(display, c.client)), r.resized) << r.name << " resized";
	}
}

// A move-resize request whose size the size hints clamp keeps the position it gives, or the window's own when it
// gives none; the gravity of the request or of the window names the point that stays.
TEST_F(EwmhWin, MoveResizeRequestsClampedByTheSizeHintsKeepThePosition)
{
	start("");
	const long xywh = 15 << 8, wh = 12 << 8;
	const struct
	{
		const char *name;
		std::vector<std::string> hints;
		std::vector<long> request;
		const char *frame;
	} rows[] = {
		{"toolarge", {"maxsize=300x200"}, {xywh | NorthWestGravity, 100, 100, 500, 350}, "100,100 310x230"},
		{"toosmall", {"minsize=200x120"}, {xywh | NorthWestGravity, 300, 300, 50, 40}, "300,300 210x150"},
		{"sizeonly", {"maxsize=300x200"}, {wh, -1, -1, 500, 350}, "100,100 310x230"},
		{"staticsizeonly", {"maxsize=300x200", "gravity=10"}, {wh, -1, -1, 500, 350}, "95,75 310x230"},
		{"staticmove", {"maxsize=300x200", "gravity=10"}, {xywh, 105, 125, 500, 350}, "100,100 310x230"},
		{"static", {"maxsize=300x200"}, {xywh | StaticGravity, 105, 125, 500, 350}, "100,100 310x230"},
	};
	for (const auto &r : rows)
	{
		std::vector<std::string> hints = r.hints;
		hints.insert(hints.end(), {"geometry=290x160+100+100", "pid=" + std::to_string(getpid())});
		Client &c = hint(r.name, hints);
		send(c.client, "_NET_MOVERESIZE_WINDOW", r.request);
		barrier();
		EXPECT_EQ(rect_str(frame_of(c)), r.frame) << r.name;
	}
}

// An activation request de-iconifies and focuses a window of each input model that takes the focus: tarq focuses
// a passive or locally active window itself, a globally active one (no input, WM_TAKE_FOCUS) focuses itself
// when told to. Each window is activated shown while no window has the focus (the one before it is iconic),
// then iconified out of the focus and activated again. A window that takes no input is shown but not focused.
TEST_F(EwmhWin, ActivationFocusesEveryInputModel)
{
	start("DestroyFunc EWMHActivateWindowFunc\nAddToFunc EWMHActivateWindowFunc\n+ I Iconify off\n+ I Focus\n"
	      "+ I Raise\n");
	Window root = DefaultRootWindow(display);
	Atom active = atom("_NET_ACTIVE_WINDOW");
	auto is_active = [](const XEvent &e, void *arg) {
		return e.type == PropertyNotify && e.xproperty.atom == *(Atom *)arg;
	};
	const struct
	{
		const char *name;
		std::vector<std::string> hints;
		bool takes_focus;
	} models[] = {
		{"passive", {"input=1"}, true},
		{"locally", {"input=1", "takefocus=1"}, true},
		{"globally", {"input=0", "takefocus=1"}, true},
		{"noinput", {"input=0"}, false},
	};
	for (const auto &m : models)
	{
		std::vector<std::string> hints = m.hints;
		hints.push_back("geometry=200x100+100+100");
		Client &c = hint(m.name, hints);
		for (const char *how : {"shown", "iconic"})
		{
			std::string label = std::string(m.name) + " " + how;
			if (how == std::string("iconic"))
			{
				run({std::string(m.name) + ": Iconify on"});
				ASSERT_EQ(wm_state(c.client, IconicState), IconicState) << label;
			}
			send(c.client, "_NET_ACTIVE_WINDOW", {2, 0, 0});
			barrier();
			EXPECT_EQ(wm_state(c.client, NormalState), NormalState) << label;
			XEvent ev;
			while (m.takes_focus && prop(root, "_NET_ACTIVE_WINDOW") != std::vector<long>{(long)c.client})
			{
				ASSERT_TRUE(wmtest::wait_event(display, &ev, is_active, &active, 10000)) << label << wm->err();
			}
			if (!m.takes_focus)
			{
				EXPECT_NE(prop(root, "_NET_ACTIVE_WINDOW"), std::vector<long>{(long)c.client}) << label;
			}
		}
		run({std::string(m.name) + ": Iconify on"});
	}
}

// Docks (panels, trays) and splash windows are shown bare, without title or border; a dock stays where it put
// itself, by its program's position hint (which the style ignores) or inside another panel's strut, and its own
// strut is honoured.
TEST_F(EwmhWin, DocksAndSplashesAreBare)
{
	start("Style * NoPPosition, CascadePlacement\n");
	const char *dock = "type=_NET_WM_WINDOW_TYPE_DOCK";
	const struct
	{
		const char *name;
		std::vector<std::string> hints;
	} rows[] = {
		{"panel", {dock, "strut=0,0,0,40", "geometry=1280x40+0+984"}},
		{"tray", {dock, "pposition=1", "geometry=80x40+1200+984"}},
		{"toppanel", {dock, "pposition=1", "strut=0,0,30,0", "geometry=1280x30+0+0"}},
		{"splash", {"type=_NET_WM_WINDOW_TYPE_SPLASH", "geometry=300x200+490+412"}},
	};
	for (const auto &r : rows)
	{
		Client &c = hint(r.name, r.hints);
		std::string asked = r.hints.back().substr(9);
		wmtest::Geo g = frame_of(c);
		char want[64];
		snprintf(want, sizeof(want), "%dx%d+%d+%d", g.w, g.h, g.x, g.y);
		EXPECT_EQ(want, asked) << r.name;
		EXPECT_EQ(rect_str(client_rect(display, c.client)), rect_str(g)) << r.name << " fills its frame";
		EXPECT_EQ(prop(c.client, "_NET_FRAME_EXTENTS"), (std::vector<long>{0, 0, 0, 0})) << r.name;
	}
	EXPECT_EQ(prop(DefaultRootWindow(display), "_NET_WORKAREA"), workarea(0, 30, 1280, 954, 4));
}

// A splash screen is shown bare in the middle of the screen, wherever its program asked to put it, and never takes
// the focus: not when it appears, nor by a click, Alt-Tab's Next or the Focus command, nor by being told to take it
// (it would, were it asked); task bars, pagers and window lists skip it. A position the user gave is kept.
TEST_F(EwmhWin, ASplashScreenIsCentredAndNeverFocused)
{
	start("Style * ClickToFocus, GrabFocus, GrabFocusTransient, CascadePlacement\n");
	Client &app = hint("app", {"geometry=400x300+50+50"});
	run({"app: Focus"});
	ASSERT_EQ(focus(), app.client);
	const char *splash_type = "type=_NET_WM_WINDOW_TYPE_SPLASH";
	Client &splash = hint("splash", {splash_type, "pposition=1", "takefocus=1", "geometry=300x200+20+30"});
	EXPECT_EQ(rect_str(frame_of(splash)), "490,412 300x200");
	EXPECT_EQ(prop(splash.client, "_NET_FRAME_EXTENTS"), (std::vector<long>{0, 0, 0, 0}));
	EXPECT_EQ(atom_names(splash.client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR"}));
	EXPECT_EQ(focus(), app.client);
	const struct
	{
		const char *name;
		std::function<void()> act;
	} ways[] = {
		{"click", [&]() { tarq_test::run_capture("xdotool mousemove 640 512 click 1"); }},
		{"Focus", [&]() { run({"splash: Focus"}); }},
		{"Next", [&]() { run({"app: Next (AcceptsFocus) Focus"}); }},
		{"activation", [&]() { send(splash.client, "_NET_ACTIVE_WINDOW", {2, 0, 0}); }},
	};
	for (const auto &way : ways)
	{
		way.act();
		barrier();
		EXPECT_EQ(focus(), app.client) << way.name;
	}
	Client &placed = hint("placed", {splash_type, "geometry=100x50+20+30"});
	EXPECT_EQ(rect_str(frame_of(placed)), "20,30 100x50");
	EXPECT_EQ(focus(), app.client);
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// With the stacking hints a dock and a client asking to be above go to the top layer, one asking to be below
// to the bottom layer, and a request takes the window there and back; without them a dock stays in the
// default layer. A desktop window lies in layer 0 without title or borders; a dialog of it does not.
TEST_F(EwmhWin, LayersFromHints)
{
	start("Style stacked* EWMHUseStackingOrderHints\n");
	hint("plaindock", {"type=_NET_WM_WINDOW_TYPE_DOCK", "geometry=64x64+0+0"});
	hint("stackeddock", {"type=_NET_WM_WINDOW_TYPE_DOCK", "geometry=64x64+100+0"});
	hint("stackedabove", {"state=_NET_WM_STATE_ABOVE", "geometry=64x64+200+0"});
	hint("stackedbelow", {"state=_NET_WM_STATE_BELOW", "geometry=64x64+400+0"});
	hint("plainbelow", {"state=_NET_WM_STATE_BELOW", "geometry=64x64+500+0"});
	Client &req = hint("stackedreq", {"geometry=64x64+300+0"});
	Client &desk = hint("desktop", {"type=_NET_WM_WINDOW_TYPE_DESKTOP", "geometry=1280x1024+0+0"});
	hint("dialog", {"type=_NET_WM_WINDOW_TYPE_DIALOG", "transient=" + std::to_string(desk.client),
		"geometry=64x64+600+0"});
	EXPECT_EQ(var_of("plaindock", "w.layer"), "4");
	EXPECT_EQ(var_of("stackeddock", "w.layer"), "6");
	EXPECT_EQ(var_of("stackedabove", "w.layer"), "6");
	EXPECT_EQ(atom_names(named("stackedabove")->client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"}));
	EXPECT_EQ(var_of("stackedbelow", "w.layer"), "2");
	EXPECT_EQ(atom_names(named("stackedbelow")->client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_BELOW"}));
	EXPECT_EQ(var_of("plainbelow", "w.layer"), "4") << "without the stacking hints the state is not read";
	EXPECT_EQ(var_of("dialog", "w.layer"), "4") << "a dialog of the desktop stacks with the normal windows";

	send(req.client, "_NET_WM_STATE", {1, (long)atom("_NET_WM_STATE_ABOVE"), 0});
	barrier();
	EXPECT_EQ(var_of("stackedreq", "w.layer"), "6");
	send(req.client, "_NET_WM_STATE", {2, (long)atom("_NET_WM_STATE_STAYS_ON_TOP"), 0});
	barrier();
	EXPECT_EQ(var_of("stackedreq", "w.layer"), "4");
	send(req.client, "_NET_WM_STATE", {1, (long)atom("_NET_WM_STATE_BELOW"), 0});
	barrier();
	EXPECT_EQ(var_of("stackedreq", "w.layer"), "2");

	// commands on the desktop window act as on the root: its layer shows in the stacking order
	Window root_w, parent_w, *children = nullptr;
	unsigned n = 0;
	XQueryTree(display, DefaultRootWindow(display), &root_w, &parent_w, &children, &n);
	std::vector<Window> order(children, children + n);
	XFree(children);
	auto index_of = [&](Window w) {
		for (size_t i = 0; i < order.size(); i++)
		{
			if (order[i] == w)
			{
				return (int)i;
			}
		}
		return -1;
	};
	Window low = wmtest::top_of(display, named("plaindock")->client);
	EXPECT_GE(index_of(low), 0);
	EXPECT_LT(index_of(wmtest::top_of(display, desk.client)), index_of(low)) << "the desktop lies below the default layer";
	wmtest::Geo g = frame_of(desk);
	EXPECT_EQ(g.w, 1280) << "no border";
	EXPECT_EQ(g.h, 1024) << "no title";
	EXPECT_EQ(prop(desk.client, "_NET_FRAME_EXTENTS"), (std::vector<long>{0, 0, 0, 0}));
}

// A window the client withdraws keeps only the states and the desk it had asked for itself.
TEST_F(EwmhWin, ReleaseGivesBackTheClientsOwnHints)
{
	start("");
	Client &own = hint("own", {"state=_NET_WM_STATE_SKIP_PAGER", "desktop=0", "geometry=100x50+100+100"});
	Client &bare = hint("bare", {"geometry=100x50+300+100"});
	run({"own: WindowShade on", "bare: WindowShade on"});
	EXPECT_EQ(atom_names(own.client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_SHADED", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR"}));
	EXPECT_EQ(prop(bare.client, "_NET_WM_DESKTOP"), std::vector<long>{0});
	for (const Client *c : {&own, &bare})
	{
		XUnmapWindow(display, c->client);
		XEvent ev = {};
		ev.xunmap.type = UnmapNotify;
		ev.xunmap.event = DefaultRootWindow(display);
		ev.xunmap.window = c->client;
		XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
			&ev);
	}
	XSync(display, False);
	barrier();
	EXPECT_EQ(atom_names(own.client, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_SKIP_PAGER"});
	EXPECT_EQ(prop(own.client, "_NET_WM_DESKTOP"), std::vector<long>{0});
	EXPECT_TRUE(prop(bare.client, "_NET_WM_STATE").empty());
	EXPECT_TRUE(prop(bare.client, "_NET_WM_DESKTOP").empty()) << "the desk tarq set goes with the window";
}

// With its icon suppressed, a window's own icon geometry is the icon rectangle the modules are told about.
TEST_F(EwmhWin, IconGeometryReachesTheIconifyPackets)
{
	start("Style geo NoIcon\n");
	hint("geo", {"icongeom=10,20,30,40", "geometry=100x50+100+100"});
	hint("iconic", {"icongeom=10,20,30,40", "geometry=100x50+300+100"});
	run({"geo: Iconify on", "iconic: Iconify on"});
	// the log module writes the packets in its own time
	ASSERT_TRUE(wm->wait_stderr("Log: pkt type=100 ", 10000, 2)) << wm->err();
	std::vector<std::vector<std::string>> iconify = packets(0x100);
	ASSERT_EQ(iconify.size(), 2u) << wm->err();
	ASSERT_GE(iconify[0].size(), 7u);
	EXPECT_EQ(std::vector<std::string>(iconify[0].begin() + 3, iconify[0].begin() + 7),
		(std::vector<std::string>{"a", "14", "1e", "28"}));
	EXPECT_NE(std::vector<std::string>(iconify[1].begin() + 3, iconify[1].begin() + 7),
		(std::vector<std::string>{"a", "14", "1e", "28"}))
		<< "a window with an icon shows it where tarq put it";
}

// A pointer resize request, sent while a button is held, warps the pointer to the point of the window its
// direction names first. The resize is opaque (an outline grabs the server, which stops the test's own requests);
// it shows the size window while it runs, and Escape ends it.
bool is_size_window_map(const XEvent &ev, void *arg)
{
	Window *w = (Window *)arg;
	// tarq maps its own child of the root; no client window is mapped meanwhile
	if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(ev.xmap.display))
	{
		*w = ev.xmap.window;
		return true;
	}
	return false;
}

bool is_unmap_of(const XEvent &ev, void *arg)
{
	return ev.type == UnmapNotify && ev.xunmap.window == *(Window *)arg;
}

TEST_F(EwmhWin, MoveResizeDirectionsWarpThePointer)
{
	// the button is held on the root, where it is bound to nothing (a binding's command waits for the release)
	start("Style * ResizeOpaque\nMouse 1 R A -\n");
	Client &a = xlogo(100, 100, "A");
	XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | SubstructureNotifyMask);
	XSync(display, True);
	struct
	{
		long direction;
		int x, y;
	} cases[] = {{4, 399, 289}, {1, 249, 100}, {7, 100, 194}, {0, 100, 100}};
	for (const auto &c : cases)
	{
		XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, park_x, park_y);
		XSync(display, False);
		button_1(true);
		send(a.client, "_NET_WM_MOVERESIZE", {0, 0, c.direction, 1, 0});
		Window size_w = None;
		XEvent ev;
		ASSERT_TRUE(wmtest::wait_event(display, &ev, is_size_window_map, &size_w, 10000)) << wm->err();
		Window root, child;
		int rx, ry, wx, wy;
		unsigned mask;
		XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
		EXPECT_EQ(rx, c.x) << c.direction;
		EXPECT_EQ(ry, c.y) << c.direction;
		tarq_test::run_capture("xdotool key Escape");
		ASSERT_TRUE(wmtest::wait_event(display, &ev, is_unmap_of, &size_w, 10000)) << wm->err();
		button_1(false);
		barrier();
	}
}

// A pointer-driven move or resize request sent while no button is held (a client asking out of turn) ends at
// once: the window stays where it was and tarq keeps neither the pointer nor the server, also for an outline,
// which grabs the server while it runs (every other client stood still until a user pressed something). The
// keyboard forms still start an operation that waits for the keys, for the focused window.
TEST_F(EwmhWin, PointerMoveResizeRequestsWithoutAButtonEndAtOnce)
{
	start("OpaqueMoveSize -1\nStyle * ResizeOpaque\n");
	Client &a = xlogo(100, 100, "A");
	const std::vector<int> before = place_of(a);
	for (const char *how : {"opaque", "outline"})
	{
		if (std::string(how) == "outline")
		{
			run({"OpaqueMoveSize 0", "Style * ResizeOutline"});
		}
		for (long dir = 0; dir <= 8; dir++)
		{
			send(a.client, "_NET_WM_MOVERESIZE", {0, 0, dir, 1, 0});
			barrier();
			EXPECT_FALSE(wmtest::pointer_grabbed_elsewhere(display)) << how << " " << dir;
			EXPECT_EQ(place_of(a), before) << how << " " << dir;
		}
		expect_still_serving(std::string("after pointer requests without a button, ") + how);
	}
	run({"OpaqueMoveSize -1", "Style * ResizeOpaque"});
	XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | SubstructureNotifyMask);
	give_focus(a.client);
	XSync(display, True);
	for (long dir : {9L, 10L})
	{
		// the operation shows its size or position window and waits for the keys, holding the pointer
		send(a.client, "_NET_WM_MOVERESIZE", {0, 0, dir, 1, 0});
		Window shown = None;
		XEvent ev;
		ASSERT_TRUE(wmtest::wait_event(display, &ev, is_size_window_map, &shown, 10000)) << dir << "\n" << wm->err();
		// a move shows its position window just before it takes the pointer
		EXPECT_TRUE(wmtest::wait_pointer_grabbed_elsewhere(display)) << dir;
		tarq_test::run_capture("xdotool key Escape");
		ASSERT_TRUE(wmtest::wait_event(display, &ev, is_unmap_of, &shown, 10000)) << dir << "\n" << wm->err();
		barrier();
		EXPECT_EQ(place_of(a), before) << dir;
	}
}

// A keyboard move or resize that a client asked for waits for the keys, but not for a window that is gone: when the
// client destroys or withdraws its window meanwhile, the operation ends, tarq lets the pointer go, gives a withdrawn
// window back and frames the next window. It waited for a key for ever, and no other window was framed and no module
// served meanwhile.
TEST_F(EwmhWin, AKeyboardMoveResizeEndsWhenItsWindowGoes)
{
	start("OpaqueMoveSize -1\nStyle * ResizeOpaque\n");
	XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | SubstructureNotifyMask);
	const struct
	{
		const char *how;
		void (*go)(Display *, Window);
	} ways[] = {
		{"destroyed", [](Display *d, Window w) { XDestroyWindow(d, w); }},
		{"unmapped", [](Display *d, Window w) { XUnmapWindow(d, w); }},
		// the withdrawal a client of the old rules sends, without an unmap of its own
		{"withdrawn by a message",
			[](Display *d, Window w) {
				XEvent ev = {};
				ev.xunmap.type = UnmapNotify;
				ev.xunmap.event = DefaultRootWindow(d);
				ev.xunmap.window = w;
				XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
			}},
	};
	for (const auto &way : ways)
	{
		for (long dir : {9L, 10L})
		{
			const std::string what = std::string(way.how) + " " + std::to_string(dir);
			Client &gone = own_window("gone " + what, 100, 100, [](Window) {});
			barrier();
			give_focus(gone.client);
			// the maps of the window's frame are no longer in the queue: the next map on the root is tarq's own
			// window
			XSync(display, True);
			send(gone.client, "_NET_WM_MOVERESIZE", {0, 0, dir, 1, 0});
			Window shown = None;
			XEvent ev;
			ASSERT_TRUE(wmtest::wait_event(display, &ev, is_size_window_map, &shown, 10000)) << what << "\n"
																							   << wm->err();
			ASSERT_TRUE(wmtest::wait_pointer_grabbed_elsewhere(display)) << what;
			way.go(display, gone.client);
			XSync(display, False);
			ASSERT_TRUE(wmtest::wait_event(display, &ev, is_unmap_of, &shown, 10000)) << what << "\n" << wm->err();
			barrier();
			EXPECT_FALSE(wmtest::pointer_grabbed_elsewhere(display)) << what;
			if (std::string(way.how) != "destroyed")
			{
				EXPECT_EQ(wm_state(gone.client, WithdrawnState), WithdrawnState) << what;
				EXPECT_EQ(wmtest::parent_of(display, gone.client), root()) << what;
			}
			expect_still_serving("after the window of a keyboard operation went, " + what);
		}
	}
}

// Each window type folds its own options into the style: what the window publishes shows them (a desktop
// window lies in layer 0, below the bottom layer).
TEST_F(EwmhWin, WindowTypeTable)
{
	start("Style untyped EWMHIgnoreWindowType\n");
	const std::vector<std::string> skip = {"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR"};
	const std::vector<std::string> skip_sticky = {
		"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY"};
	struct
	{
		const char *title;
		const char *type;
		std::vector<std::string> state;
		long desktop;
		bool can_minimize;
	} cases[] = {
		{"toolbar", "_NET_WM_WINDOW_TYPE_TOOLBAR", skip_sticky, 4294967295L, true},
		{"menu", "_NET_WM_WINDOW_TYPE_MENU", skip, 0, true},
		{"dialog", "_NET_WM_WINDOW_TYPE_DIALOG", {}, 0, true},
		{"normal", "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, true},
		{"desktop", "_NET_WM_WINDOW_TYPE_DESKTOP",
			{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY"},
			4294967295L, false},
		{"untyped", "_NET_WM_WINDOW_TYPE_DOCK", {}, 0, true},
	};
	int x = 0;
	for (const auto &c : cases)
	{
		Client &w = hint(c.title, {std::string("type=") + c.type, "geometry=64x64+" + std::to_string(x += 70) + "+300"});
		EXPECT_EQ(atom_names(w.client, "_NET_WM_STATE"), c.state) << c.title;
		EXPECT_EQ(prop(w.client, "_NET_WM_DESKTOP"), std::vector<long>{c.desktop}) << c.title;
		EXPECT_EQ(has(atom_names(w.client, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_MINIMIZE"), c.can_minimize)
			<< c.title;
	}
	// a second desktop window replaces the first, with a warning
	Client &second = hint("second", {"type=_NET_WM_WINDOW_TYPE_DESKTOP", "geometry=64x64+0+500"});
	EXPECT_TRUE(wm->wait_stderr("[tarq][ewmh_HandleDesktop]: <<WARNING>> A Desktop application (0x" +
		hex(named("desktop")->client) + ") already runs! This can cause problems\n"))
		<< wm->err();
	(void)second;
}

// A full-screen request, initial or live, marks the window full screen and fills the screen under it;
// a window that may not be resized is not made full screen.
TEST_F(EwmhWin, FullScreenRequests)
{
	start("Style fixed FixedSize\n");
	Client &initial = hint("initial", {"state=_NET_WM_STATE_FULLSCREEN", "geometry=100x50+100+100"});
	Client &live = hint("live", {"geometry=100x50+300+100"});
	Client &fixed = hint("fixed", {"geometry=100x50+500+100"});
	send(live.client, "_NET_WM_STATE", {1, (long)atom("_NET_WM_STATE_FULLSCREEN"), 0});
	send(fixed.client, "_NET_WM_STATE", {1, (long)atom("_NET_WM_STATE_FULLSCREEN"), 0});
	barrier();
	EXPECT_TRUE(has(atom_names(initial.client, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"));
	EXPECT_TRUE(prop(fixed.client, "_NET_WM_STATE").empty());
	EXPECT_FALSE(has(atom_names(fixed.client, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_FULLSCREEN"));
	EXPECT_TRUE(has(atom_names(live.client, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_FULLSCREEN"));
	for (const Client *c : {&initial, &live})
	{
		// full screen drops the borders and the title: the bare frame is the screen
		wmtest::Geo g = frame_of(*c);
		EXPECT_EQ(g.x, 0) << c->title;
		EXPECT_EQ(g.y, 0) << c->title;
		EXPECT_EQ(g.w, 1280) << c->title;
		EXPECT_EQ(g.h, 1024) << c->title;
	}
	// the live request's state is published by the resize that made it
	EXPECT_TRUE(has(atom_names(live.client, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"));
}


// A managed window with no state has an empty _NET_WM_STATE, deleted only when the window is given back.
// Leaving full screen takes back the layer and the size full screen gave and nothing else: a maximize from before
// comes back, and a second request for full screen while in it, or one to leave it while not in it, changes
// nothing. The runs of requests are those
// Qt 5 sends for two presses of F11 in a program that believes itself maximized.
TEST_F(EwmhWin, LeavingFullScreenTakesBackOnlyWhatItGave)
{
	start("Style * EWMHUseStackingOrderHints\n");
	Client &q = hint("Q", {"geometry=400x300+100+100"});
	const wmtest::Geo normal = frame_of(q);
	auto is_empty_list = [&]() {
		Atom type = None;
		int format;
		unsigned long n = 1, after;
		unsigned char *data = nullptr;
		XGetWindowProperty(display, q.client, atom("_NET_WM_STATE"), 0, 16, False, AnyPropertyType, &type, &format,
			&n, &after, &data);
		if (data != nullptr)
		{
			XFree(data);
		}
		return type == XA_ATOM && format == 32 && n == 0;
	};
	// the requests by letters: M maximized both ways, F full screen; 0 remove, 1 add
	auto requests = [&](const std::string &run) {
		for (size_t i = 0; i + 1 < run.size(); i += 3)
		{
			long a = run[i] - '0';
			if (run[i + 1] == 'M')
			{
				send(q.client, "_NET_WM_STATE",
					{a, (long)atom("_NET_WM_STATE_MAXIMIZED_HORZ"), (long)atom("_NET_WM_STATE_MAXIMIZED_VERT")});
			}
			else
			{
				send(q.client, "_NET_WM_STATE", {a, (long)atom("_NET_WM_STATE_FULLSCREEN"), 0});
			}
		}
		barrier();
	};
	const std::vector<std::string> maximized = {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"};
	EXPECT_TRUE(is_empty_list()) << "a new window in no state";
	requests("1M");
	EXPECT_EQ(atom_names(q.client, "_NET_WM_STATE"), maximized);
	const wmtest::Geo max = frame_of(q);
	requests("0M");
	EXPECT_TRUE(is_empty_list()) << "restored";

	requests("0M 1F 0M 1F");
	EXPECT_EQ(atom_names(q.client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_STAYS_ON_TOP"}));
	EXPECT_EQ(var_of("Q", "w.layer"), "6");
	wmtest::Geo g = frame_of(q);
	EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{0, 0, 1280, 1024}));

	requests("0F");
	EXPECT_TRUE(is_empty_list()) << "full screen left";
	EXPECT_EQ(var_of("Q", "w.layer"), "4");
	g = frame_of(q);
	EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{normal.x, normal.y, normal.w, normal.h}));

	requests("1M 1F 1M 0M 0F 0M 0F 1M 1M");
	EXPECT_EQ(atom_names(q.client, "_NET_WM_STATE"), maximized);
	EXPECT_EQ(var_of("Q", "w.layer"), "4");
	requests("0F");
	EXPECT_EQ(atom_names(q.client, "_NET_WM_STATE"), maximized) << "not in full screen: the maximize stays";
	// full screen from a maximize gives the maximize back
	requests("1F");
	EXPECT_EQ(atom_names(q.client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_STAYS_ON_TOP"}));
	requests("0F");
	EXPECT_EQ(atom_names(q.client, "_NET_WM_STATE"), maximized);
	EXPECT_EQ(var_of("Q", "w.layer"), "4");
	g = frame_of(q);
	EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{max.x, max.y, max.w, max.h}));
	requests("0M");
	g = frame_of(q);
	EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{normal.x, normal.y, normal.w, normal.h}));

	// given back, the window keeps no state of tarq's
	XUnmapWindow(display, q.client);
	XSync(display, False);
	barrier();
	EXPECT_EQ(wm_state(q.client, WithdrawnState), WithdrawnState);
	EXPECT_TRUE(prop(q.client, "_NET_WM_STATE").empty());
	EXPECT_FALSE(is_empty_list());
}
// A restack request is honoured only for windows whose style uses the stacking hints.
TEST_F(EwmhWin, RestackNeedsTheStackingHints)
{
	start("Style stacked* EWMHUseStackingOrderHints\n");
	Client &plain_low = hint("plainlow", {"geometry=100x50+100+100"});
	Client &plain_high = hint("plainhigh", {"geometry=100x50+150+150"});
	Client &low = hint("stackedlow", {"geometry=100x50+400+100"});
	Client &high = hint("stackedhigh", {"geometry=100x50+450+150"});
	send(plain_high.client, "_NET_RESTACK_WINDOW", {2, (long)None, Below});
	send(high.client, "_NET_RESTACK_WINDOW", {2, (long)None, Below});
	barrier();
	Window root_w, parent_w, *children = nullptr;
	unsigned n = 0;
	XQueryTree(display, DefaultRootWindow(display), &root_w, &parent_w, &children, &n);
	std::vector<Window> order(children, children + n);
	XFree(children);
	auto index_of = [&](const Client &c) {
		Window f = wmtest::top_of(display, c.client);
		for (size_t i = 0; i < order.size(); i++)
		{
			if (order[i] == f)
			{
				return (int)i;
			}
		}
		return -1;
	};
	EXPECT_GT(index_of(plain_high), index_of(plain_low)) << "no stacking hints: the request is ignored";
	EXPECT_LT(index_of(high), index_of(low)) << "with the stacking hints the window goes below";
	EXPECT_GE(index_of(plain_low), 0);
}

} // namespace

// A window that sets every hint before it is mapped is managed by each of them: the extended names over the old
// ones, its class, its transient-for, its size hints, its initial states and strut, the Motif decorations and
// the protocols it takes part in.
TEST_F(EwmhWin, AWindowWithEveryHintIsManagedByThem)
{
	start("Style everyres MwmDecor\n");
	Client &parent = own_window("parent", 500, 300, [](Window) {});
	Atom utf8 = atom("UTF8_STRING");
	Window parent_window = parent.client;
	Client &every = own_window("every", 100, 100, [&](Window w) {
		auto text = [&](const char *name, Atom type, const std::string &value) {
			XChangeProperty(display, w, atom(name), type, 8, PropModeReplace, (const unsigned char *)value.data(),
				(int)value.size());
		};
		auto longs = [&](const char *name, Atom type, std::vector<long> v) {
			XChangeProperty(display, w, atom(name), type, 32, PropModeReplace, (const unsigned char *)v.data(),
				(int)v.size());
		};
		text("_NET_WM_NAME", utf8, "Every \xe2\x9c\x93");
		text("WM_NAME", XA_STRING, "legacy name");
		text("_NET_WM_ICON_NAME", utf8, "Every icon");
		text("WM_ICON_NAME", XA_STRING, "legacy icon");
		XClassHint ch = {(char *)"everyres", (char *)"EveryClass"};
		XSetClassHint(display, w, &ch);
		XSetTransientForHint(display, w, parent_window);
		XSizeHints sh = {};
		sh.flags = USPosition | PMinSize | PResizeInc | PBaseSize;
		sh.x = sh.y = 100;
		sh.min_width = sh.min_height = 45;
		sh.width_inc = sh.height_inc = 10;
		sh.base_width = sh.base_height = 5;
		XSetWMNormalHints(display, w, &sh);
		XWMHints wmh = {};
		wmh.flags = InputHint | StateHint;
		wmh.input = False;
		wmh.initial_state = NormalState;
		XSetWMHints(display, w, &wmh);
		Atom protocols[] = {atom("WM_DELETE_WINDOW"), atom("WM_TAKE_FOCUS")};
		XSetWMProtocols(display, w, protocols, 2);
		longs("_NET_WM_STATE", XA_ATOM, {(long)atom("_NET_WM_STATE_STICKY"), (long)atom("_NET_WM_STATE_SKIP_TASKBAR")});
		longs("_NET_WM_STRUT", XA_CARDINAL, {0, 0, 40, 0});
		longs("_NET_WM_PID", XA_CARDINAL, {(long)getpid()});
		// the Motif decorations hint: border only, no title
		longs("_MOTIF_WM_HINTS", atom("_MOTIF_WM_HINTS"), {2, 0, 2, 0, 0});
		XSelectInput(display, w, StructureNotifyMask | PropertyChangeMask);
	});
	barrier();

	EXPECT_EQ(var_of("every", "w.name"), "'Every \xe2\x9c\x93'");
	EXPECT_EQ(var_of("every", "w.iconname"), "'Every icon'");
	EXPECT_EQ(var_of("every", "w.resource"), "'everyres'");
	EXPECT_EQ(var_of("every", "w.class"), "'EveryClass'");
	run({"every: ThisWindow (Transient) Echo is-transient"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: is-transient\n"), 1);
	EXPECT_EQ(atom_names(every.client, "_NET_WM_STATE"),
		(std::vector<std::string>{"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY"}));
	EXPECT_EQ(prop(every.client, "_NET_WM_DESKTOP"), std::vector<long>{4294967295L});
	EXPECT_EQ(prop(DefaultRootWindow(display), "_NET_WORKAREA"), workarea(0, 40, 1280, 984, 4));
	EXPECT_EQ(prop(every.client, "_NET_FRAME_EXTENTS"), (std::vector<long>{5, 5, 5, 5}));

	// the size hints: a frame resize leaves the client at its base size and a whole number of increments
	run({"every: Resize 213p 153p"});
	wmtest::Geo g = wmtest::geometry_of(display, every.client);
	EXPECT_EQ(g.w, 205);
	EXPECT_EQ(g.h, 145);

	// the protocols: focus is offered by WM_TAKE_FOCUS (the window takes no input itself), Close asks to delete
	auto protocol_message = [](const XEvent &e, void *w) {
		return e.type == ClientMessage && e.xclient.window == *(Window *)w;
	};
	Window client = every.client;
	for (const char *want : {"WM_TAKE_FOCUS", "WM_DELETE_WINDOW"})
	{
		run({std::string("every: ") + (strcmp(want, "WM_TAKE_FOCUS") == 0 ? "Focus" : "Close")});
		XEvent ev;
		ASSERT_TRUE(wmtest::wait_event(display, &ev, protocol_message, &client, 10000)) << want;
		EXPECT_EQ(ev.xclient.message_type, atom("WM_PROTOCOLS")) << want;
		EXPECT_EQ((Atom)ev.xclient.data.l[0], atom(want));
	}
	EXPECT_EQ(map_state(every.client), IsViewable);
}

namespace {

// One step of a client-list run: map a hint client (with Transient, "T P" maps T transient for P), run a command
// for one, withdraw one, or write a list from outside tarq.
struct ListStep
{
	enum Kind { Map, Transient, Command, Withdraw, ForeignWrite } kind;
	std::string arg;
};

struct ListCase
{
	const char *what;
	std::vector<ListStep> steps;
	// titles: managed order, stacking bottom first, and the _WIN_ list (which skips WindowListSkip windows)
	std::vector<std::string> clients, stacking, win_clients;
};

} // namespace

// The root client lists hold exactly the managed windows after maps, withdrawals, destroys and restacks, also
// after another client wrote over them; and one map writes each list once.
TEST_F(EwmhWin, ClientListsFollowEveryChange)
{
	using K = ListStep::Kind;
	const std::vector<ListCase> cases = {
		{"maps", {{K::Map, "A"}, {K::Map, "B"}, {K::Map, "C"}}, {"A", "B", "C"}, {"A", "B", "C"}, {"A", "B"}},
		{"restacks",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Map, "C"}, {K::Command, "A: Raise"}, {K::Command, "C: Lower"},
				{K::Command, "A: Raise"}},
			{"A", "B", "C"}, {"C", "B", "A"}, {"A", "B"}},
		{"withdraw in the middle",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Map, "C"}, {K::Withdraw, "B"}, {K::Map, "D"}},
			{"A", "C", "D"}, {"A", "C", "D"}, {"A", "D"}},
		{"destroy at the end and at the start",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Map, "C"}, {K::Command, "C: Destroy"}, {K::Command, "A: Destroy"},
				{K::Map, "D"}},
			{"B", "D"}, {"B", "D"}, {"B", "D"}},
		{"written from outside",
			{{K::Map, "A"}, {K::ForeignWrite, ""}, {K::Map, "B"}, {K::Command, "A: Raise"}, {K::ForeignWrite, ""},
				{K::Map, "D"}},
			{"A", "B", "D"}, {"B", "A", "D"}, {"A", "B", "D"}},
		{"focus reorders the window list",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Map, "C"}, {K::Command, "C: Focus"}, {K::Map, "D"},
				{K::Command, "B: Focus"}, {K::Command, "D: Focus"}, {K::Map, "E"}, {K::Command, "E: Focus"},
				{K::Command, "A: Destroy"}},
			{"E", "D", "C", "B"}, {"B", "C", "D", "E"}, {"E", "D", "B"}},
		{"layers and transients",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Command, "A: Layer 0 6"}, {K::Map, "C"}, {K::Transient, "T B"},
				{K::Command, "B: Raise"}, {K::Command, "C: Layer 0 2"}, {K::Map, "D"}, {K::Command, "T: Lower"},
				{K::Command, "A: Layer 0 4"}},
			{"A", "B", "C", "T", "D"}, {"C", "A", "T", "B", "D"}, {"A", "B", "T", "D"}},
		{"windows that take the focus when mapped come first in the window list",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Command, "Style * GrabFocus"}, {K::Map, "D"}, {K::Map, "E"},
				{K::Command, "Style * GrabFocusOff"}},
			{"E", "D", "A", "B"}, {"A", "B", "D", "E"}, {"E", "D", "A", "B"}},
		// last: the styles stay for the cases after
		{"WindowListSkip set and taken back by styles",
			{{K::Map, "A"}, {K::Map, "B"}, {K::Command, "Style B WindowListSkip"}, {K::Map, "C"},
				{K::Command, "Style B WindowListHit"}, {K::Command, "Style A WindowListSkip"}, {K::Map, "D"}},
			{"A", "B", "C", "D"}, {"A", "B", "C", "D"}, {"B", "D"}},
	};
	start("Style C WindowListSkip\n");
	for (const ListCase &lc : cases)
	{
		SCOPED_TRACE(lc.what);
		// the clients of the case before go, and tarq takes their windows off the list
		stop_clients();
		XEvent ev;
		auto is_list_change = [](const XEvent &e, void *a) {
			return e.type == PropertyNotify && e.xproperty.atom == *(Atom *)a;
		};
		Atom list_atom = atom("_NET_CLIENT_LIST");
		while (!prop(root(), "_NET_CLIENT_LIST").empty())
		{
			ASSERT_TRUE(wmtest::wait_event(display, &ev, is_list_change, &list_atom, 10000)) << wm->err();
		}
		int x = 0;
		for (const ListStep &s : lc.steps)
		{
			switch (s.kind)
			{
			case K::Map:
				hint(s.arg, {"geometry=100x50+" + std::to_string(50 + 60 * x++) + "+100"});
				break;
			case K::Transient:
			{
				const Client *parent = named(s.arg.substr(2));
				ASSERT_NE(parent, nullptr);
				hint(s.arg.substr(0, 1), {"geometry=100x50+" + std::to_string(50 + 60 * x++) + "+100",
											 "transient=" + std::to_string(parent->client)});
				break;
			}
			case K::Command:
				run({s.arg});
				break;
			case K::Withdraw:
			{
				const Client *c = named(s.arg);
				ASSERT_NE(c, nullptr);
				XUnmapWindow(display, c->client);
				XEvent ev = {};
				ev.xunmap.type = UnmapNotify;
				ev.xunmap.event = DefaultRootWindow(display);
				ev.xunmap.window = c->client;
				XSendEvent(display, DefaultRootWindow(display), False,
					SubstructureRedirectMask | SubstructureNotifyMask, &ev);
				XSync(display, False);
				barrier();
				break;
			}
			case K::ForeignWrite:
			{
				long junk[] = {1, 2};
				for (const char *name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"})
				{
					XChangeProperty(display, DefaultRootWindow(display), atom(name), XA_WINDOW, 32, PropModeReplace,
						(unsigned char *)junk, 2);
				}
				XDeleteProperty(display, DefaultRootWindow(display), atom("_WIN_CLIENT_LIST"));
				XSync(display, False);
				barrier();
				break;
			}
			}
			ASSERT_FALSE(HasFatalFailure());
		}
		auto ids = [this](const std::vector<std::string> &titles) {
			std::vector<long> v;
			for (const std::string &t : titles)
			{
				const Client *c = named(t);
				v.push_back(c != nullptr ? (long)c->client : 0);
			}
			return v;
		};
		EXPECT_EQ(prop(root(), "_NET_CLIENT_LIST"), ids(lc.clients));
		EXPECT_EQ(prop(root(), "_NET_CLIENT_LIST_STACKING"), ids(lc.stacking));
		EXPECT_EQ(prop(root(), "_WIN_CLIENT_LIST"), ids(lc.win_clients));
	}

	// One more map changes each list once, and so writes each once.
	XSync(display, True);
	hint("E", {"geometry=100x50+600+300"});
	std::map<Atom, int> writes;
	XEvent ev;
	while (XCheckTypedWindowEvent(display, root(), PropertyNotify, &ev))
	{
		writes[ev.xproperty.atom]++;
	}
	for (const char *name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_WIN_CLIENT_LIST"})
	{
		EXPECT_EQ(writes[atom(name)], 1) << name;
	}
}

// Forty windows of one client mapped at once, restacked by the client and then taken down at once when it
// closes its connection: the lists hold them in map order and in the X stacking order of their frames after
// each burst, and the burst of windows going writes each list a few times, not once per window.
TEST_F(EwmhWin, ClientListsAfterBurstsOfWindows)
{
	start("");
	hint("A", {"geometry=100x50+10+10"});
	const std::vector<long> before = prop(root(), "_NET_CLIENT_LIST");
	ASSERT_EQ(before.size(), 1u);
	const char *const lists[] = {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_WIN_CLIENT_LIST"};
	std::map<Atom, int> writes;
	// Waits until each list holds what want gives it, counting the writes of the lists meanwhile.
	auto wait_lists = [&](const std::vector<std::vector<long>> &want) {
		auto is_root_property = [](const XEvent &e, void *) { return e.type == PropertyNotify; };
		for (;;)
		{
			bool is_done = true;
			for (size_t i = 0; i < 3; i++)
			{
				is_done = is_done && prop(root(), lists[i]) == want[i];
			}
			if (is_done)
			{
				return true;
			}
			XEvent ev;
			if (!wmtest::wait_event(display, &ev, is_root_property, nullptr, 20000))
			{
				return false;
			}
			writes[ev.xproperty.atom]++;
		}
	};
	// The managed clients in the X stacking order of their frames, bottom first.
	auto x_stacking = [&](const std::vector<long> &managed) {
		Window r, parent, *children = nullptr;
		unsigned int n = 0;
		XQueryTree(display, root(), &r, &parent, &children, &n);
		std::vector<long> v;
		for (unsigned int i = 0; i < n; i++)
		{
			for (long c : managed)
			{
				if (wmtest::top_of(display, (Window)c) == children[i])
				{
					v.push_back(c);
				}
			}
		}
		if (children != nullptr)
		{
			XFree(children);
		}
		return v;
	};

	Display *burst = XOpenDisplay(DisplayString(display));
	ASSERT_NE(burst, nullptr);
	const int n = 40;
	std::vector<long> mapped = before;
	for (int i = 0; i < n; i++)
	{
		Window w = XCreateSimpleWindow(burst, DefaultRootWindow(burst), 0, 0, 60, 40, 0, 0, 0);
		XSizeHints h = {};
		h.flags = USPosition;
		h.x = 20 * (i % 20);
		h.y = 100 + 10 * (i / 20);
		XSetWMNormalHints(burst, w, &h);
		XStoreName(burst, w, ("burst" + std::to_string(i)).c_str());
		mapped.push_back((long)w);
	}
	for (size_t i = 1; i < mapped.size(); i++)
	{
		XMapWindow(burst, (Window)mapped[i]);
	}
	XSync(burst, False);
	ASSERT_TRUE(wait_lists({mapped, mapped, mapped})) << "every new window is raised above the ones before";
	EXPECT_EQ(x_stacking(mapped), mapped);

	// the first burst window up, the last one down, one in the middle up
	std::vector<long> stacking = mapped;
	auto move = [&stacking](long w, bool to_top) {
		stacking.erase(std::find(stacking.begin(), stacking.end(), w));
		stacking.insert(to_top ? stacking.end() : stacking.begin(), w);
	};
	XRaiseWindow(burst, (Window)mapped[1]);
	move(mapped[1], true);
	XLowerWindow(burst, (Window)mapped[n]);
	move(mapped[n], false);
	XRaiseWindow(burst, (Window)mapped[n / 2]);
	move(mapped[n / 2], true);
	XSync(burst, False);
	ASSERT_TRUE(wait_lists({mapped, stacking, mapped}));
	EXPECT_EQ(x_stacking(mapped), stacking);

	XSync(display, False);
	XEvent old;
	while (XCheckTypedWindowEvent(display, root(), PropertyNotify, &old))
	{
	}
	writes.clear();
	// The burst goes while tarq is stopped, so that every event of it is waiting when tarq reads again: how
	// many reads the events then take no longer depends on how the server and tarq were scheduled meanwhile,
	// and a write per read of a trickling burst is not mistaken for a write per window. The test's own
	// DestroyNotify of the last window says that the server has closed the whole burst.
	for (size_t i = 1; i < mapped.size(); i++)
	{
		XSelectInput(display, (Window)mapped[i], StructureNotifyMask);
	}
	XSync(display, False);
	ASSERT_EQ(kill(wm->pid(), SIGSTOP), 0);
	XCloseDisplay(burst);
	auto is_destroy = [](const XEvent &e, void *) { return e.type == DestroyNotify; };
	int destroyed = 0;
	XEvent gone;
	while (destroyed < n && wmtest::wait_event(display, &gone, is_destroy, nullptr, 60000))
	{
		destroyed++;
	}
	ASSERT_EQ(kill(wm->pid(), SIGCONT), 0);
	ASSERT_EQ(destroyed, n);
	ASSERT_TRUE(wait_lists({before, before, before})) << wm->err();
	// the writes that came after the last one waited for
	barrier();
	XSync(display, False);
	while (XCheckTypedWindowEvent(display, root(), PropertyNotify, &old))
	{
		writes[old.xproperty.atom]++;
	}
	for (const char *name : lists)
	{
		EXPECT_GE(writes[atom(name)], 1) << name;
		EXPECT_LE(writes[atom(name)], n / 4) << name << ": written for each window that went";
	}
	run({"A: Raise"});
	EXPECT_EQ(prop(root(), "_NET_CLIENT_LIST"), before);
	EXPECT_TRUE(wm->alive());
}

// A dialog mapped modal keeps _NET_WM_STATE_MODAL, and the window it blocks hands the focus on to it: a click
// on the parent, a Focus of the parent and an activation of the parent each focus the dialog, and a raise of
// the parent takes the dialog along above it, with no transient style at all. When the dialog goes, its
// parent takes the focus back.
TEST_F(EwmhWin, AModalDialogTakesItsParentsFocusAndStaysAboveIt)
{
	start("Style * ClickToFocus\nDestroyFunc EWMHActivateWindowFunc\nAddToFunc EWMHActivateWindowFunc\n"
	      "+ I Iconify off\n+ I Focus\n+ I Raise\n");
	Client &p = hint("parent", {"geometry=400x300+100+100"});
	Client &d = hint("dialog",
		{"geometry=150x80+700+600", "transient=" + std::to_string(p.client), "state=_NET_WM_STATE_MODAL"});
	hint("other", {"geometry=200x100+800+100"});
	EXPECT_EQ(atom_names(d.client, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_MODAL"});
	auto above_parent = [&]() {
		std::vector<long> s = prop(root(), "_NET_CLIENT_LIST_STACKING");
		auto at = [&](Window w) { return std::find(s.begin(), s.end(), (long)w) - s.begin(); };
		return at(d.client) > at(p.client);
	};
	const struct
	{
		const char *name;
		std::function<void()> act;
		bool focuses, raises;
	} ways[] = {
		{"click", [&]() { tarq_test::run_capture("xdotool mousemove 300 250 click 1"); }, true, false},
		{"Focus", [&]() { run({"parent: Focus"}); }, true, false},
		{"activation", [&]() { send(p.client, "_NET_ACTIVE_WINDOW", {2, 0, 0}); }, true, true},
		{"Raise", [&]() { run({"parent: Raise"}); }, false, true},
	};
	for (const auto &way : ways)
	{
		run({"other: Focus", "dialog: Lower"});
		ASSERT_EQ(focus(), named("other")->client) << way.name;
		ASSERT_FALSE(above_parent()) << way.name;
		way.act();
		barrier();
		if (way.focuses)
		{
			EXPECT_EQ(focus(), d.client) << way.name;
		}
		EXPECT_EQ(above_parent(), way.raises) << way.name;
	}
	// a dialog taken in again is still modal
	run({"dialog: RecaptureWindow"});
	EXPECT_EQ(atom_names(d.client, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_MODAL"});
	run({"other: Focus", "parent: Focus"});
	EXPECT_EQ(focus(), d.client);
	// the dialog that goes hands the focus to its parent, not back to itself
	kill(d.pid, SIGTERM);
	waitpid(d.pid, nullptr, 0);
	d.pid = -1;
	barrier();
	EXPECT_EQ(focus(), p.client);
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A frame that takes no input itself and takes the focus when told to (WM_HINTS input False, WM_TAKE_FOCUS, as
// Java frames do) gets it back each time its dialog, of the same input model, is withdrawn: the server's focus
// and tarq's record both land on the frame, and on the dialog each time it is mapped again.
TEST_F(EwmhWin, AFrameThatFocusesItselfGetsTheFocusBackFromItsDialog)
{
	start("");
	Client &f = hint("frame", {"geometry=400x300+100+100", "input=0", "takefocus=1"});
	run({"frame: Focus"});
	expect_focus_stays_on(f.client, "frame");
	Client &d = hint("dialog",
		{"geometry=200x100+200+200", "input=0", "takefocus=1", "transient=" + std::to_string(f.client)});
	for (int round = 0; round < 10 && !HasFailure(); round++)
	{
		std::string label = "round " + std::to_string(round);
		if (round > 0)
		{
			XMapWindow(display, d.client);
			XSync(display, False);
		}
		expect_focus_stays_on(d.client, label + ", dialog mapped");
		// The last event tarq reads before the dialog goes carries the server's time, as the click that closes
		// a real dialog does (the waits above ask with no time at all): the dialog changes its name.
		const std::string name_packet = "Log: pkt type=" + hex(1UL << 10) + " size=";
		int names = count_of(wm->err(), name_packet);
		XStoreName(display, d.client, ("dialog " + std::to_string(round)).c_str());
		XSync(display, False);
		ASSERT_TRUE(wm->wait_stderr(name_packet, 10000, names + 1)) << label;
		XWithdrawWindow(display, d.client, DefaultScreen(display));
		XSync(display, False);
		expect_focus_stays_on(f.client, label + ", dialog withdrawn");
	}
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A modal dialog mapped right after its parent, before tarq has seen either map, ends with the focus, and the
// server's focus and tarq's record agree; a click on the parent leaves it there.
TEST_F(EwmhWin, AModalDialogMappedWithItsParentEndsWithTheFocus)
{
	start("Style * ClickToFocus\n");
	Atom modal = atom("_NET_WM_STATE_MODAL");
	for (int round = 0; round < 20 && !HasFailure(); round++)
	{
		std::string label = "round " + std::to_string(round);
		auto make = [&](const char *name, int x, int y, int w, int h) {
			Window win = XCreateSimpleWindow(display, root(), x, y, w, h, 0, 0, WhitePixel(display, 0));
			XStoreName(display, win, name);
			XSizeHints sh = {};
			sh.flags = USPosition | USSize;
			sh.x = x;
			sh.y = y;
			XSetWMNormalHints(display, win, &sh);
			return win;
		};
		Window p = make("parent", 100, 100, 400, 300);
		Window d = make("dialog", 700, 500, 200, 100);
		XSetTransientForHint(display, d, p);
		XChangeProperty(display, d, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace, (unsigned char *)&modal, 1);
		XMapWindow(display, p);
		XMapWindow(display, d);
		XFlush(display);
		expect_focus_stays_on(d, label);
		tarq_test::run_capture("xdotool mousemove 300 250 click 1");
		barrier();
		expect_focus_stays_on(d, label + ", parent clicked");
		XDestroyWindow(display, d);
		XDestroyWindow(display, p);
		barrier();
	}
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A window of the test's own connection named title at x, y (w x h), in the window group of leader (None: none),
// transient for transient_for (None: no hint), with the given window type and initial states; mapped at once.
Window group_window(Display *d, const char *title, int x, int y, int w, int h, Window leader, Window transient_for,
	const char *type, const std::vector<Atom> &states)
{
	Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, w, h, 0, 0, WhitePixel(d, 0));
	XStoreName(d, win, title);
	XSizeHints sh = {};
	sh.flags = USPosition | USSize;
	sh.x = x;
	sh.y = y;
	XSetWMNormalHints(d, win, &sh);
	if (leader != None)
	{
		XWMHints wmh = {};
		wmh.flags = WindowGroupHint;
		wmh.window_group = leader;
		XSetWMHints(d, win, &wmh);
	}
	if (transient_for != None)
	{
		XSetTransientForHint(d, win, transient_for);
	}
	if (type != nullptr)
	{
		Atom t = XInternAtom(d, type, False);
		XChangeProperty(d, win, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
			(unsigned char *)&t, 1);
	}
	if (!states.empty())
	{
		XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
			(const unsigned char *)states.data(), (int)states.size());
	}
	XMapWindow(d, win);
	return win;
}

// A modal window of a window group without a transient hint (none, or one naming the root) blocks the group as a
// modal transient blocks its parent: a click on a window of the group, a Focus of it and an activation of it
// each focus the dialog, and a raise of it takes the dialog along above it. A window of no group is not blocked.
// MODAL asked for by a message after the map counts the same, and a message taking it back frees the group.
TEST_F(EwmhWin, AModalDialogOfAGroupBlocksTheGroup)
{
	start("Style * ClickToFocus\nDestroyFunc EWMHActivateWindowFunc\nAddToFunc EWMHActivateWindowFunc\n"
	      "+ I Iconify off\n+ I Focus\n+ I Raise\n");
	Atom modal = atom("_NET_WM_STATE_MODAL");
	const struct
	{
		const char *name;
		bool is_transient_for_root;
		bool is_modal_later;
	} rows[] = {
		{"no transient hint", false, false},
		{"transient for the root", true, false},
		{"made modal after the map", false, true},
	};
	int n = 0;
	for (const auto &r : rows)
	{
		std::string k = std::to_string(n++);
		std::string main = "main" + k, dialog = "dialog" + k, other = "other" + k;
		Window leader = XCreateSimpleWindow(display, root(), 0, 0, 1, 1, 0, 0, 0);
		Window m = group_window(display, main.c_str(), 100, 100, 400, 300, leader, None, nullptr, {});
		Window g = group_window(display, dialog.c_str(), 700, 600, 150, 80, leader,
			r.is_transient_for_root ? root() : None, nullptr,
			r.is_modal_later ? std::vector<Atom>{} : std::vector<Atom>{modal});
		Window o = group_window(display, other.c_str(), 800, 100, 200, 100, None, None, nullptr, {});
		for (Window w : {m, g, o})
		{
			ASSERT_TRUE(wmtest::wait_managed(display, w)) << r.name << wm->err();
		}
		name_window(m, main);
		name_window(g, dialog);
		name_window(o, other);
		if (r.is_modal_later)
		{
			send(g, "_NET_WM_STATE", {1, (long)modal, 0});
		}
		barrier();
		EXPECT_EQ(atom_names(g, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_MODAL"}) << r.name;
		auto above_main = [&]() {
			std::vector<long> st = prop(root(), "_NET_CLIENT_LIST_STACKING");
			auto at = [&](Window w) { return std::find(st.begin(), st.end(), (long)w) - st.begin(); };
			return at(g) > at(m);
		};
		const struct
		{
			const char *name;
			std::function<void()> act;
			bool focuses, raises;
		} ways[] = {
			{"click", [&]() { tarq_test::run_capture("xdotool mousemove 300 250 click 1"); }, true, false},
			{"Focus", [&]() { run({main + ": Focus"}); }, true, false},
			{"activation", [&]() { send(m, "_NET_ACTIVE_WINDOW", {2, 0, 0}); }, true, true},
			{"Raise", [&]() { run({main + ": Raise"}); }, false, true},
		};
		for (const auto &way : ways)
		{
			std::string label = std::string(r.name) + ", " + way.name;
			run({other + ": Focus", dialog + ": Lower"});
			ASSERT_EQ(focus(), o) << label;
			ASSERT_FALSE(above_main()) << label;
			way.act();
			barrier();
			if (way.focuses)
			{
				EXPECT_EQ(focus(), g) << label;
			}
			EXPECT_EQ(above_main(), way.raises) << label;
		}
		// taken back, MODAL frees the group
		send(g, "_NET_WM_STATE", {0, (long)modal, 0});
		barrier();
		EXPECT_EQ(atom_names(g, "_NET_WM_STATE"), std::vector<std::string>{}) << r.name;
		run({other + ": Focus", main + ": Focus"});
		EXPECT_EQ(focus(), m) << r.name;
		for (Window w : {g, m, o, leader})
		{
			XDestroyWindow(display, w);
		}
		barrier();
	}
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A dialog of a window group without a transient hint stays above the group's main windows, as a transient stays
// above its parent: a click on the main window or its Raise brings the main window up under the dialog. The
// main window takes the focus (the dialog is not modal), and a window of no group goes over the dialog.
TEST_F(EwmhWin, ADialogOfAGroupStaysAboveTheGroupsMainWindow)
{
	start("Style * ClickToFocus\n");
	Window leader = XCreateSimpleWindow(display, root(), 0, 0, 1, 1, 0, 0, 0);
	Window m = group_window(display, "main", 100, 100, 400, 300, leader, None, nullptr, {});
	Window d = group_window(display, "dialog", 300, 250, 200, 100, leader, None, "_NET_WM_WINDOW_TYPE_DIALOG", {});
	Window o = group_window(display, "other", 450, 300, 200, 100, None, None, nullptr, {});
	for (Window w : {m, d, o})
	{
		ASSERT_TRUE(wmtest::wait_managed(display, w)) << wm->err();
	}
	name_window(m, "main");
	name_window(d, "dialog");
	name_window(o, "other");
	barrier();
	auto at = [&](Window w) {
		std::vector<long> st = prop(root(), "_NET_CLIENT_LIST_STACKING");
		return std::find(st.begin(), st.end(), (long)w) - st.begin();
	};
	const struct
	{
		const char *name;
		std::function<void()> act;
		bool focuses;
	} ways[] = {
		// a point of the main window that neither the dialog nor the other window covers
		{"click", [&]() { tarq_test::run_capture("xdotool mousemove 130 400 click 1"); }, true},
		{"Raise", [&]() { run({"main: Raise"}); }, false},
	};
	for (const auto &way : ways)
	{
		run({"other: Focus", "other: Raise", "main: Lower", "dialog: Lower"});
		ASSERT_LT(at(d), at(o)) << way.name;
		way.act();
		barrier();
		EXPECT_GT(at(m), at(o)) << way.name;
		EXPECT_GT(at(d), at(m)) << way.name;
		EXPECT_EQ(focus(), way.focuses ? m : o) << way.name;
	}
	tarq_test::run_capture("xdotool mousemove 620 390 click 1");
	barrier();
	EXPECT_EQ(focus(), o);
	EXPECT_GT(at(o), at(d));
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A client that asks for its frame extents before it maps its window is answered on that window with the
// extents its style gives (none for a window left unmanaged), the ones its frame has once it is mapped; the
// request is listed as supported.
TEST_F(EwmhWin, FrameExtentsAreAnsweredBeforeTheMap)
{
	start("Style bare NoTitle, BorderWidth 2, HandleWidth 2\nStyle alone Unmanaged\n");
	EXPECT_TRUE(has(atom_names(root(), "_NET_SUPPORTED"), "_NET_REQUEST_FRAME_EXTENTS"));
	const struct
	{
		const char *name;
		std::vector<long> extents;
		bool is_managed;
	} rows[] = {
		{"titled", {5, 5, 25, 5}, true},
		{"bare", {2, 2, 2, 2}, true},
		{"alone", {0, 0, 0, 0}, false},
	};
	for (const auto &r : rows)
	{
		Window w = XCreateSimpleWindow(display, root(), 300, 200, 200, 100, 0, 0, 0);
		XClassHint ch = {(char *)r.name, (char *)r.name};
		XSetClassHint(display, w, &ch);
		XStoreName(display, w, r.name);
		send(w, "_NET_REQUEST_FRAME_EXTENTS", {});
		barrier();
		EXPECT_EQ(prop(w, "_NET_FRAME_EXTENTS"), r.extents) << r.name;
		if (r.is_managed)
		{
			XMapWindow(display, w);
			ASSERT_TRUE(wmtest::wait_managed(display, w)) << r.name << wm->err();
			wmtest::Geo f = wmtest::geometry_of(display, wmtest::top_of(display, w));
			EXPECT_EQ(f.w, 200 + r.extents[0] + r.extents[1]) << r.name;
			EXPECT_EQ(f.h, 100 + r.extents[2] + r.extents[3]) << r.name;
			EXPECT_EQ(prop(w, "_NET_FRAME_EXTENTS"), r.extents) << r.name;
		}
		XDestroyWindow(display, w);
	}
	barrier();
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// The frame extents are answered for a window however it became a child of the root: created there before
// tarq started or after, or reparented to it from a window of its client; a window its client has embedded in
// another is no child of the root and is left unanswered.
TEST_F(EwmhWin, FrameExtentsAreAnsweredForEveryChildOfTheRoot)
{
	Window earlier = XCreateSimpleWindow(display, root(), 300, 200, 200, 100, 0, 0, 0);
	XSync(display, False);
	start("");
	Window holder = XCreateSimpleWindow(display, root(), 0, 0, 400, 300, 0, 0, 0);
	const struct
	{
		const char *how;
		Window (*make)(Display *, Window root, Window holder, Window earlier);
		std::vector<long> extents;
	} rows[] = {
		{"created before tarq started", [](Display *, Window, Window, Window earlier) { return earlier; },
			{5, 5, 25, 5}},
		{"created on the root",
			[](Display *d, Window root, Window, Window) {
				return XCreateSimpleWindow(d, root, 300, 200, 200, 100, 0, 0, 0);
			},
			{5, 5, 25, 5}},
		{"reparented to the root",
			[](Display *d, Window root, Window holder, Window) {
				Window w = XCreateSimpleWindow(d, holder, 10, 10, 200, 100, 0, 0, 0);
				XReparentWindow(d, w, root, 300, 200);
				return w;
			},
			{5, 5, 25, 5}},
		{"embedded in a window of its client",
			[](Display *d, Window root, Window holder, Window) {
				Window w = XCreateSimpleWindow(d, root, 300, 200, 200, 100, 0, 0, 0);
				XReparentWindow(d, w, holder, 10, 10);
				return w;
			},
			{}},
		{"embedded and taken back to the root",
			[](Display *d, Window root, Window holder, Window) {
				Window w = XCreateSimpleWindow(d, root, 300, 200, 200, 100, 0, 0, 0);
				XReparentWindow(d, w, holder, 10, 10);
				XReparentWindow(d, w, root, 300, 200);
				return w;
			},
			{5, 5, 25, 5}},
	};
	for (const auto &r : rows)
	{
		Window w = r.make(display, root(), holder, earlier);
		send(w, "_NET_REQUEST_FRAME_EXTENTS", {});
		barrier();
		EXPECT_EQ(prop(w, "_NET_FRAME_EXTENTS"), r.extents) << r.how;
		XDestroyWindow(display, w);
	}
	barrier();
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// An activation while another program holds the pointer (its menu is open) is carried out: a function of
// immediate items takes no grab. A function with a gesture item needs the pointer and says that it cannot run.
TEST_F(EwmhWin, ActivationRunsWhileAnotherProgramHoldsThePointer)
{
	start("DestroyFunc EWMHActivateWindowFunc\nAddToFunc EWMHActivateWindowFunc\n+ I Iconify off\n+ I Focus\n"
	      "+ I Raise\nDestroyFunc Gesture\nAddToFunc Gesture\n+ I Echo gesture ran\n+ C Nop\n");
	Client &a = hint("A", {"geometry=200x100+100+100"});
	hint("B", {"geometry=200x100+500+500"});
	run({"A: Iconify on", "B: Focus"});
	ASSERT_EQ(XGrabPointer(display, root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
				  CurrentTime),
		GrabSuccess);
	send(a.client, "_NET_ACTIVE_WINDOW", {2, 0, 0});
	barrier();
	EXPECT_EQ(wm_state(a.client, NormalState), NormalState);
	EXPECT_EQ(focus(), a.client);
	run({"Gesture"});
	XUngrabPointer(display, CurrentTime);
	XSync(display, False);
	EXPECT_EQ(count_of(wm->err(), "Grab failed in function EWMHActivateWindowFunc"), 0) << wm->err();
	EXPECT_EQ(count_of(wm->err(),
				  "[tarq][ComplexFunction]: <<ERROR>> Grab failed in function Gesture, unable to execute immediate "
				  "action\n"),
		1)
		<< wm->err();
	EXPECT_EQ(count_of(wm->err(), "gesture ran"), 0);
	EXPECT_TRUE(wm->alive()) << wm->err();
}
