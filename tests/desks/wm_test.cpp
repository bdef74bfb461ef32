// Black-box runs of the built tarq on Xvfb with xlogo clients: the extended-hint identity and desktop properties,
// desk switches, pages and Scroll, edge paging, the client lists and the obsolete EdgeResistance form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pixels.h"
#include "test_files.h"
#include "wm_session.h"

using wmtest::Client;
using wmtest::count_of;

namespace {

class WmDesks : public wmtest::WmSession
{
protected:
	WmDesks() : WmSession(PKTLOG_PATH)
	{
		park_x = 600;
		park_y = 500;
	}
	// A format-32 property as numbers (empty when absent).
	std::vector<long> longs(Window w, const char *name)
	{
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		std::vector<long> out;
		if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 100000, False, AnyPropertyType,
			    &type, &format, &n, &after, &data) == Success &&
			data != nullptr)
		{
			if (format == 32)
			{
				out.assign((long *)data, (long *)data + n);
			}
			XFree(data);
		}
		return out;
	}
	// A format-8 property as bytes, with its type.
	std::string bytes(Window w, const char *name, Atom *type_out = nullptr)
	{
		Atom type = None;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		std::string out;
		if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 100000, False, AnyPropertyType,
			    &type, &format, &n, &after, &data) == Success &&
			data != nullptr)
		{
			out.assign((char *)data, n);
			XFree(data);
		}
		if (type_out)
		{
			*type_out = type;
		}
		return out;
	}
	std::vector<std::string> atom_names(const std::vector<long> &atoms)
	{
		std::vector<std::string> out;
		for (long a : atoms)
		{
			char *n = XGetAtomName(display, (Atom)a);
			out.push_back(n ? n : "?");
			XFree(n);
		}
		return out;
	}
	std::vector<long> viewport()
	{
		std::vector<long> v = longs(root(), "_NET_DESKTOP_VIEWPORT");
		v.resize(2);
		return v;
	}
};

// The check window names the window manager; the supported list, the desk count, the viewport and the desk
// geometry are published at start-up; desk names set in the configuration reach the root up to the first gap.
TEST_F(WmDesks, IdentityAndDesktopProperties)
{
	start("DesktopName 0 Work\nDesktopName 1   Mail  \nDesktopName 3 Far\n");
	run({"Nop"});
	std::string m = tarq_test::run_capture("wmctrl -m");
	EXPECT_NE(m.find("Name: TARQ\n"), std::string::npos) << m;

	std::vector<long> check = longs(root(), "_NET_SUPPORTING_WM_CHECK");
	ASSERT_EQ(check.size(), 1u);
	EXPECT_EQ(longs((Window)check[0], "_NET_SUPPORTING_WM_CHECK"), check) << "the check window names itself";
	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(display, (Window)check[0], &ch));
	EXPECT_STREQ(ch.res_name, "tarq");
	EXPECT_STREQ(ch.res_class, "TARQ");
	XFree(ch.res_name);
	XFree(ch.res_class);
	Atom type;
	EXPECT_EQ(bytes((Window)check[0], "_NET_WM_NAME", &type), "TARQ");
	EXPECT_EQ(type, XInternAtom(display, "UTF8_STRING", False));
	EXPECT_EQ(bytes((Window)check[0], "WM_NAME"), "tarq");

	std::vector<std::string> supported = atom_names(longs(root(), "_NET_SUPPORTED"));
	ASSERT_EQ(supported.size(), 64u);
	EXPECT_EQ(supported.front(), "_NET_CURRENT_DESKTOP");
	EXPECT_EQ(supported.back(), "_NET_WM_VISIBLE_NAME");

	EXPECT_EQ(longs(root(), "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{4});
	EXPECT_EQ(longs(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{0});
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_VIEWPORT"), std::vector<long>(8, 0));
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{3840, 3072}));
	EXPECT_EQ(bytes(root(), "_KDE_NET_SYSTEM_TRAY_WINDOWS", &type), "");
	EXPECT_EQ(type, XA_WINDOW) << "the tray list is emptied at start-up";
	EXPECT_EQ(bytes(root(), "_NET_DESKTOP_NAMES"), std::string("Work\0Mail\0", 10));

	// at run time the names are republished, from desk 0 up to the first gap
	run({"DesktopName 2   Three  "});
	EXPECT_EQ(bytes(root(), "_NET_DESKTOP_NAMES"), std::string("Work\0Mail\0Three\0Far\0", 20));
	EXPECT_TRUE(wm->wait_stderr("text=DesktopName 2   Three  \n")) << "the modules get the untrimmed text";
	run({"DesktopName 1"});
	EXPECT_EQ(bytes(root(), "_NET_DESKTOP_NAMES"), std::string("Work\0", 5));
	EXPECT_TRUE(wm->wait_stderr("text=DesktopName 1 Desk 1\n"));
	run({"DesktopName 1 Mail", "DesktopName x"});
	EXPECT_EQ(bytes(root(), "_NET_DESKTOP_NAMES"), std::string("Work\0Mail\0Three\0Far\0", 20));
	EXPECT_EQ(count_of(wm->err(), "[tarq][CMD_DesktopName]: <<ERROR>> First argument to DesktopName must be an "
				      "integer: x\n"),
		1);
	run({"DesktopSize 4x2"});
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{5120, 2048}));
	ASSERT_TRUE(logged(1, "0 0 0 500 400 4 2"));
	EXPECT_EQ(packets(1).back(), "0 0 0 500 400 4 2");
	run({"DesktopSize 0 0", "DesktopSize 7"});
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{1280, 1024}));
	EXPECT_EQ(count_of(wm->err(), "[tarq][CMD_DesktopSize]: <<ERROR>> DesktopSize requires two arguments\n"), 1);
}

// Desk switches announce only real changes, raise the published count, and hide the windows of the old desk by
// unmapping their frames with WM_STATE Iconic; the windows come back when their desk is shown again.
TEST_F(WmDesks, DeskSwitchesAndMovesBetweenDesks)
{
	// a policy that keeps the focus when the pointer leaves, so that the focus memory of the desks shows
	start("Style * SloppyFocus\n");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(200, 200, "B");
	run({"A: Focus"});
	ASSERT_EQ(focus(), a.client);
	run({"GotoDesk 0 3", "GotoDesk 1 0 3", "GotoDesk -1 0 3", "GotoDesk 0 7 0 3", "GotoDesk prev", "GotoDesk 0 10",
		"GotoDesk 1 0 3"});
	ASSERT_TRUE(logged(2, "7"));
	std::vector<std::string> desks = packets(2);
	EXPECT_EQ(desks, (std::vector<std::string>{"3", "0", "3", "0", "a", "7"}));
	EXPECT_EQ(longs(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{7});
	EXPECT_EQ(longs(root(), "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{8});
	EXPECT_EQ(map_state(a.frame), IsUnmapped);
	std::vector<long> state = longs(a.client, "WM_STATE");
	ASSERT_FALSE(state.empty());
	EXPECT_EQ(state[0], IconicState);
	EXPECT_TRUE(wm->alive()) << "tarq's own unmaps are not withdrawals";

	EXPECT_NE(focus(), a.client);
	run({"GotoDesk 0 0"});
	EXPECT_EQ(map_state(a.frame), IsViewable);
	EXPECT_EQ(longs(a.client, "WM_STATE")[0], NormalState);
	EXPECT_EQ(focus(), a.client) << "the window focused when its desk was left gets the focus back";

	run({"B: MoveToDesk 0 2"});
	EXPECT_EQ(map_state(b.frame), IsUnmapped);
	EXPECT_EQ(longs(b.client, "_NET_WM_DESKTOP"), std::vector<long>{2});
	// back on desk 0 the count fell to the configured 4; a window on desk 6 raises it to 7
	EXPECT_EQ(longs(root(), "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{4});
	run({"B: MoveToDesk 0 6"});
	EXPECT_EQ(longs(root(), "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{7});
	run({"GotoDesk 0 6"});
	EXPECT_EQ(map_state(b.frame), IsViewable);
	EXPECT_EQ(map_state(a.frame), IsUnmapped);
	run({"B: MoveToDesk 0 0"});
	EXPECT_EQ(map_state(b.frame), IsUnmapped);
	EXPECT_EQ(longs(b.client, "_NET_WM_DESKTOP"), std::vector<long>{0});
	run({"GotoDesk 0 0"});
	EXPECT_EQ(map_state(a.frame), IsViewable);
	EXPECT_EQ(map_state(b.frame), IsViewable);

	// the switches left the manager's own selection on the client: a client that unmaps itself is withdrawn
	XUnmapWindow(display, a.client);
	XFlush(display);
	EXPECT_TRUE(wmtest::wait_property(display, a.client, "WM_STATE", [](const wmtest::PropertyValue &v) {
		return !v.present || (!v.items.empty() && v.items[0] == WithdrawnState);
	}));
}

// The older desk properties follow the desk switches: the workspace count falls again when the view comes back
// from a high desk (GotoDesk and GotoDeskAndPage alike), and a window sticky across desks names the desk shown.
TEST_F(WmDesks, OlderDeskPropertiesFollowDeskSwitches)
{
	start("Style S StickyAcrossDesks\n");
	Client &a = xlogo(100, 100, "A");
	Client &sticky = xlogo(300, 300, "S");
	run({"GotoDesk 0 7"});
	EXPECT_EQ(longs(root(), "_WIN_WORKSPACE_COUNT"), std::vector<long>{8});
	EXPECT_EQ(longs(sticky.client, "_WIN_WORKSPACE"), std::vector<long>{7});
	run({"GotoDesk 0 0"});
	EXPECT_EQ(longs(root(), "_WIN_WORKSPACE_COUNT"), std::vector<long>{1});
	EXPECT_EQ(longs(sticky.client, "_WIN_WORKSPACE"), std::vector<long>{0});
	run({"GotoDeskAndPage 5 1 0"});
	EXPECT_EQ(longs(root(), "_WIN_WORKSPACE_COUNT"), std::vector<long>{6});
	EXPECT_EQ(longs(sticky.client, "_WIN_WORKSPACE"), std::vector<long>{5});
	run({"GotoDeskAndPage 0 0 0"});
	EXPECT_EQ(longs(root(), "_WIN_WORKSPACE_COUNT"), std::vector<long>{1});
	EXPECT_EQ(longs(sticky.client, "_WIN_WORKSPACE"), std::vector<long>{0});
	EXPECT_EQ(longs(a.client, "_WIN_WORKSPACE"), std::vector<long>{0});
}

// The window that had the focus when its desk was left gets it back when the desk is shown again, unless its
// policy lets the pointer decide (the default, which takes the focus away on leaving): then the window under the
// pointer is focused by the pointer entering it, and with the pointer on the root no window has the focus.
TEST_F(WmDesks, FocusComesBackWithTheDeskByThePolicy)
{
	struct
	{
		const char *style;
		bool pointer_on_a;
		bool a_focused;
	} cases[] = {
		{"", true, true},
		{"", false, false},
		{"Style * ClickToFocus\n", false, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::string(c.style) + (c.pointer_on_a ? " pointer on A" : " pointer on the root"));
		stop_clients();
		wm.reset();
		runs = 0;
		// the pointer leaves where the last case put it before this case's window can be mapped there: a warp
		// left in the queue crossed out of A and took the focus away after the Focus below
		XWarpPointer(display, None, root(), 0, 0, 0, 0, park_x, park_y);
		XSync(display, False);
		start(c.style);
		Client &a = xlogo(100, 100, "A");
		if (c.pointer_on_a)
		{
			XWarpPointer(display, None, root(), 0, 0, 0, 0, 200, 200);
			XSync(display, False);
		}
		// tarq has handled the crossings of the new frame and of the warp before the command
		ASSERT_TRUE(wmtest::wait_wm_served(display));
		run({"A: Focus NoWarp"});
		ASSERT_EQ(focus(), a.client);
		run({"GotoDesk 0 1"});
		EXPECT_NE(focus(), a.client);
		run({"GotoDesk 0 0"});
		// the crossing events of the switch are handled after the commands that made them
		for (int rounds = 0; rounds < 20 && c.a_focused && focus() != a.client; rounds++)
		{
			run({"Nop"});
		}
		run({"Nop"});
		EXPECT_EQ(focus() == a.client, c.a_focused);
	}
}

// A desk shown again maps its frames as they were drawn: nothing of them is made anew (tarq allocates no
// resource for them, so that the frame of the next window has the id it would have had after no switch), and
// what changed while the desk was hidden is drawn on its return: a window whose style was changed meanwhile shows
// the frame of a window that had the style from the start.
TEST_F(WmDesks, ADeskShownAgainKeepsItsDrawnFramesAndDrawsWhatChangedMeanwhile)
{
	// the pointer stays away from every window (it waits at 600, 500): none has the focus, so that a switch
	// changes how none of them is drawn
	start("Style * SloppyFocus\n");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(800, 100, "B");
	// the ids tarq takes between two new windows, with a command line between that switches nothing
	Client &c1 = xlogo(100, 700, "C1");
	run({"GotoDesk 0 0", "GotoDesk 0 0"});
	Client &c2 = xlogo(800, 700, "C2");
	const long without_switch = (long)c2.frame - (long)c1.frame;
	run({"GotoDesk 0 1", "GotoDesk 0 0"});
	ASSERT_EQ(map_state(a.frame), IsViewable);
	Client &c3 = xlogo(450, 700, "C3");
	for (const Client *c : {&a, &b, &c1, &c2, &c3})
	{
		EXPECT_NE(focus(), c->client) << c->title;
	}
	EXPECT_EQ((long)c3.frame - (long)c2.frame, without_switch) << "ids taken by the switch there and back";

	XWindowAttributes fa;
	ASSERT_TRUE(XGetWindowAttributes(display, a.frame, &fa));
	// the border and the title bar above the client
	const int rows = 25;
	const std::vector<unsigned long> before = tarq_test::pixels24(display, a.frame, fa.width, rows);
	run({"GotoDesk 0 1"});
	ASSERT_EQ(map_state(a.frame), IsUnmapped);
	run({"Style A BackColor red", "UpdateStyles"});
	run({"GotoDesk 0 0"});
	ASSERT_EQ(map_state(a.frame), IsViewable);
	Client &same = xlogo(900, 300, "A");
	ASSERT_TRUE(wmtest::wait_wm_served(display));
	const std::vector<unsigned long> after = tarq_test::pixels24(display, a.frame, fa.width, rows);
	EXPECT_NE(after, before);
	EXPECT_EQ(after, tarq_test::pixels24(display, same.frame, fa.width, rows));
}

// GotoPage moves every window by the opposite amount and announces the page; the page grammar, GotoPage prev and
// Scroll with large values wrap as the viewport moves.
TEST_F(WmDesks, PagesAndScroll)
{
	start("Style S StickyAcrossPages\n");
	Client &a = xlogo(100, 100, "A");
	Client &sticky = xlogo(300, 300, "S");
	XWindowAttributes before, sticky_before;
	XGetWindowAttributes(display, a.frame, &before);
	XGetWindowAttributes(display, sticky.frame, &sticky_before);
	run({"GotoPage 1 2"});
	XWindowAttributes after;
	XGetWindowAttributes(display, a.frame, &after);
	EXPECT_EQ(after.x, before.x - 1280);
	EXPECT_EQ(after.y, before.y - 2048);
	XGetWindowAttributes(display, sticky.frame, &after);
	EXPECT_EQ(after.x, sticky_before.x) << "a window sticky across pages keeps its place on the screen";
	EXPECT_EQ(after.y, sticky_before.y);
	ASSERT_TRUE(logged(1, "500 800 0 500 400 3 3"));
	EXPECT_EQ(packets(1).back(), "500 800 0 500 400 3 3");
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_VIEWPORT"), (std::vector<long>{1280, 2048, 1280, 2048, 1280, 2048, 1280,
								   2048}));
	struct
	{
		const char *command;
		long x, y;
	} steps[] = {
		{"GotoPage -1 -1", 2560, 2048},
		{"GotoPage wrapx 4 0", 1280, 0},
		{"GotoPage 5 0", 2560, 0},
		{"GotoPage prev", 1280, 0},
		{"GotoPage 2 0", 2560, 0},
		{"Scroll 100000 0", 0, 1024},
		{"Scroll -100000 0", 2560, 0},
		{"Scroll -10p 5p", 2550, 5},
		{"GotoPage 0 0", 0, 0},
	};
	for (const auto &s : steps)
	{
		run({s.command});
		EXPECT_EQ(viewport(), (std::vector<long>{s.x, s.y})) << s.command;
	}
	XGetWindowAttributes(display, a.frame, &after);
	EXPECT_EQ(after.x, before.x) << "back on the first page, the window is where it was";
	EXPECT_EQ(after.y, before.y);
	run({"GotoPage 1", "GotoPage 0 0"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][goto_page_func]: <<ERROR>> GotoPage: invalid arguments: 1\n"), 1);
	ASSERT_TRUE(logged(1, "0 0 0 500 400 3 3", 1));
	size_t pages = packets(1).size();
	run({"GotoPage 0 0", "GotoPage 0 1", "GotoPage 0 0"});
	ASSERT_TRUE(logged(1, "0 0 0 500 400 3 3", 2));
	EXPECT_EQ(packets(1).size(), pages + 2) << "no packet for the page already shown";

	run({"GotoDeskAndPage 1 1 1"});
	ASSERT_TRUE(logged(2, "1"));
	std::vector<std::string> p = packets(1);
	EXPECT_EQ(p.back(), "500 400 0 500 400 3 3") << "the page changes before the desk";
	EXPECT_EQ(packets(2).back(), "1");
	EXPECT_EQ(longs(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{1});
	EXPECT_EQ(map_state(a.frame), IsUnmapped);
	run({"GotoDeskAndPage prev"});
	EXPECT_EQ(viewport(), (std::vector<long>{0, 0}));
	EXPECT_EQ(map_state(a.frame), IsViewable);
}

// The pan frames along the edges are shown only where the viewport can page: not at the desk's own edges, not
// with EdgeThickness 0 or a zero EdgeScroll, and always where an edge command waits.
TEST_F(WmDesks, PanFramesFollowTheViewportAndTheEdgeSettings)
{
	start("");
	xlogo(100, 100, "A");
	// which of the left, right, top and bottom frames are mapped, as "LRTB" with '-' for an unmapped one
	auto frames = [this]() {
		struct
		{
			char letter;
			int x, y, w, h;
		} sides[] = {{'L', 0, 0, 2, 1024}, {'R', 1278, 0, 2, 1024}, {'T', 0, 0, 1280, 2}, {'B', 0, 1022, 1280, 2}};
		std::string shown = "----";
		Window r, p, *children = nullptr;
		unsigned int n = 0;
		XQueryTree(display, root(), &r, &p, &children, &n);
		for (unsigned int i = 0; i < n; i++)
		{
			XWindowAttributes wa;
			if (!XGetWindowAttributes(display, children[i], &wa) || wa.c_class != InputOnly)
			{
				continue;
			}
			for (int s = 0; s < 4; s++)
			{
				if (wa.x == sides[s].x && wa.y == sides[s].y && wa.width == sides[s].w &&
					wa.height == sides[s].h && wa.map_state == IsViewable)
				{
					shown[s] = sides[s].letter;
				}
			}
		}
		XFree(children);
		return shown;
	};
	EXPECT_EQ(frames(), "-R-B");
	struct
	{
		const char *command;
		const char *want;
	} steps[] = {
		{"GotoPage 1 1", "LRTB"},
		{"GotoPage 2 2", "L-T-"},
		{"EdgeScroll 100000 0", "LR--"},
		{"EdgeScroll 0 100", "--T-"},
		{"EdgeScroll 100 100", "L-T-"},
		{"EdgeCommand East Nop", "LRT-"},
		{"EdgeThickness 0", "----"},
		{"EdgeThickness 2", "LRT-"},
		{"EdgeLeaveCommand South Nop", "LRTB"},
		{"EdgeCommand", "L-TB"},
		{"EdgeLeaveCommand", "L-T-"},
		{"DesktopSize 1 1", "----"},
	};
	for (const auto &s : steps)
	{
		run({s.command});
		EXPECT_EQ(frames(), s.want) << s.command;
	}
	run({"EdgeThickness 3", "EdgeThickness", "EdgeScroll 5", "EdgeCommand Middle Nop"});
	for (const char *refused : {"[tarq][setEdgeThickness]: <<ERROR>> EdgeThickness arg must be between 0 and 2, "
				    "found 3\n",
		     "[tarq][setEdgeThickness]: <<ERROR>> EdgeThickness requires 1 numeric argument, found 0 args\n",
		     "[tarq][SetEdgeScroll]: <<ERROR>> EdgeScroll requires two arguments\n",
		     "[tarq][EdgeCommand]: <<ERROR>> EdgeCommand [direction [function]]\n"})
	{
		EXPECT_EQ(count_of(wm->err(), refused), 1) << refused;
	}
}

// The stacking client list lists the bottom window first; the state of a window in the top layer names both
// above atoms; the obsolete EdgeResistance form is reported and rewritten.
TEST_F(WmDesks, ClientListsStateAndObsoleteEdgeResistance)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(200, 200, "B");
	run({"Nop"});
	std::vector<long> list = longs(root(), "_NET_CLIENT_LIST");
	EXPECT_EQ(list, (std::vector<long>{(long)a.client, (long)b.client}));
	run({"A: Layer 0 6", "B: Raise"});
	EXPECT_EQ(longs(root(), "_NET_CLIENT_LIST_STACKING"), (std::vector<long>{(long)b.client, (long)a.client}));
	EXPECT_EQ(atom_names(longs(a.client, "_NET_WM_STATE")),
		(std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"}));
	run({"A: Layer 0 4"});
	EXPECT_EQ(longs(a.client, "_NET_WM_STATE"), std::vector<long>{}) << "no state, no property";

	run({"EdgeResistance 250 10", "Echo delay"});
	const std::string &err = wm->err();
	size_t at = err.find("[tarq][CMD_EdgeResistance]: <<DEPRECATED>> The command EdgeResistance with three "
			     "arguments is obsolete. Please use the following commands instead:\n"
			     "[tarq][]: <<DEPRECATED>> EdgeResistance 250\n"
			     "[tarq][]: <<DEPRECATED>> Style * EdgeMoveDelay 250\n"
			     "[tarq][]: <<DEPRECATED>> Style * EdgeMoveResistance 10\n");
	EXPECT_NE(at, std::string::npos) << err;
	run({"EdgeResistance"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][CMD_EdgeResistance]: <<ERROR>> EdgeResistance requires two or three "
				      "arguments\n"),
		1);
}

} // namespace

namespace {

// The screen layout commands announce the new layout to the modules only when they change it (the primary screen
// always), as a "XineramaConfig" line.
TEST_F(WmDesks, ScreenLayoutCommandsAnnounceChanges)
{
	start("");
	struct
	{
		const char *command;
		int announced;
		const char *line_end;
	} steps[] = {
		{"XineramaSls on", 1, nullptr},
		{"XineramaSls on", 0, nullptr},
		{"XineramaSlsSize 2x1", 1, nullptr},
		{"XineramaSlsSize 2 1", 0, nullptr},
		{"XineramaSlsScreens 2 0 0 640 480 640 0 640 480", 1, " 1 1 2 0 0 640 480 640 0 640 480"},
		{"XineramaPrimaryScreen 1", 1, nullptr},
		{"XineramaPrimaryScreen 1", 1, nullptr},
		{"Xinerama", 1, nullptr},
		{"Xinerama", 1, nullptr},
		{"XineramaSls off", 1, nullptr},
	};
	const std::string prefix = "Log: pkt type=40000 ";
	int mark = 0;
	size_t seen = 0;
	for (const auto &s : steps)
	{
		std::string marker = "mark" + std::to_string(++mark);
		run({s.command, "DesktopName 9 " + marker});
		// the packet-log module's own line of the marker: everything it logged before belongs to this step
		std::string text = "text=DesktopName 9 " + marker + "\n";
		auto log_line = [&]() {
			const std::string &err = wm->err();
			for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1))
			{
				if (err.compare(err.rfind('\n', at) + 1, prefix.size(), prefix) == 0)
				{
					return at;
				}
			}
			return std::string::npos;
		};
		for (int n = 1; n < 64 && log_line() == std::string::npos; n++)
		{
			ASSERT_TRUE(wm->wait_stderr(text, 10000, n)) << s.command;
		}
		const std::string &err = wm->err();
		size_t end = log_line();
		ASSERT_NE(end, std::string::npos);
		std::vector<std::string> lines;
		for (size_t at = err.find("text=XineramaConfig ", seen); at != std::string::npos && at < end;
			at = err.find("text=XineramaConfig ", at + 1))
		{
			if (err.compare(err.rfind('\n', at) + 1, prefix.size(), prefix) == 0)
			{
				lines.push_back(err.substr(at + 5, err.find('\n', at) - at - 5));
			}
		}
		EXPECT_EQ((int)lines.size(), s.announced) << s.command;
		if (s.line_end != nullptr && !lines.empty())
		{
			const std::string &l = lines.back();
			std::string want = s.line_end;
			EXPECT_EQ(l.substr(l.size() - std::min(l.size(), want.size())), want) << l;
		}
		seen = end;
	}
}

} // namespace

// The pointer reaching a screen edge pages the viewport and comes back in just inside the opposite edge; the page
// stays when the pointer rests there, and no paging happens without edge frames.
TEST_F(WmDesks, PointerAtAnEdgePagesTheViewport)
{
	start("EdgeScroll 100 100\n");
	auto pointer_x = [this]() {
		Window r, c;
		int rx = -1, ry = -1, wx, wy;
		unsigned int mask;
		XQueryPointer(display, root(), &r, &c, &rx, &ry, &wx, &wy, &mask);
		return std::make_pair(rx, ry);
	};
	auto until = [this](const std::function<bool()> &cond) {
		for (int i = 0; i < 300; i++)
		{
			XSync(display, False);
			if (cond())
				return true;
			usleep(10000);
		}
		return false;
	};
	run({"Nop"});
	tarq_test::run_capture("xdotool mousemove 640 500 mousemove 1279 500");
	EXPECT_TRUE(until([&] { return viewport() == std::vector<long>{1280, 0}; }));
	EXPECT_TRUE(until([&] { return pointer_x() == std::make_pair(2, 500); }));
	// every crossing of the moves is handled (a module's command can be served before them)
	ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
	EXPECT_EQ(viewport(), (std::vector<long>{1280, 0})) << "resting inside the screen pages no further";
	tarq_test::run_capture("xdotool mousemove 0 500");
	EXPECT_TRUE(until([&] { return viewport() == std::vector<long>{0, 0}; }));
	EXPECT_TRUE(until([&] { return pointer_x() == std::make_pair(1277, 500); }));
	run({"EdgeThickness 0"});
	tarq_test::run_capture("xdotool mousemove 640 500 mousemove 1279 500");
	ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
	EXPECT_EQ(viewport(), (std::vector<long>{0, 0}));
}

namespace {

// Numbers at and beyond the int range on the command lines of the desk, page, pointer and window commands:
// tarq neither overflows (the sanitizer build would end) nor wraps them; they clamp to what each command can
// do. The desk is at most as large as X coordinates reach (25 x 32 pages of 1280 x 1024).
TEST_F(WmDesks, HugeNumbersClampAndNeverWrap)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	auto frame_at = [&] {
		XWindowAttributes wa;
		XGetWindowAttributes(display, a.frame, &wa);
		return std::make_pair(wa.x, wa.y);
	};
	run({"DesktopSize 2147483647x2147483647"});
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{32000, 32768}));
	run({"DesktopSize 99999999999 -99999999999"});
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{32000, 1024}));
	run({"DesktopSize 2147483647 2147483647"});
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{32000, 32768}));
	struct
	{
		const char *command;
		long x, y;
	} steps[] = {
		{"GotoPage 99999999p 99999999p", 30720, 31744},
		{"GotoPage -99999999p -99999999p", 0, 0},
		{"GotoPage 99999999999 99999999999", 30720, 31744},
		{"GotoPage wrapx wrapy 2147483647w -2147483647w", -1, -1},
		{"GotoPage 0 0", 0, 0},
		{"Scroll 2147483647 2147483647", -1, -1},
		{"Scroll -2147483647 -2147483647", -1, -1},
		{"Scroll 2147483647p 2147483647p", -1, -1},
		{"Scroll -2147483647p -2147483647p", -1, -1},
		{"GotoDeskAndPage 2147483647 2147483647 2147483647", 30720, 31744},
		{"GotoDeskAndPage -2147483647 -2147483647 -2147483647", 0, 0},
		{"GotoDeskAndPage 0 0 0", 0, 0},
		{"EdgeScroll 2147483647 2147483647", 0, 0},
		{"EdgeScroll -2147483647p 2147483647p", 0, 0},
		{"CursorMove 2147483647 2147483647", -1, -1},
		{"CursorMove -2147483647 -2147483647", -1, -1},
		{"GotoPage 0 0", 0, 0},
	};
	for (const auto &s : steps)
	{
		run({s.command});
		std::vector<long> v = viewport();
		if (s.x >= 0)
		{
			EXPECT_EQ(v, (std::vector<long>{s.x, s.y})) << s.command;
		}
		else
		{
			EXPECT_TRUE(v[0] >= 0 && v[0] <= 30720 && v[1] >= 0 && v[1] <= 31744) << s.command << " " << v[0];
		}
	}
	EXPECT_EQ(longs(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{0});
	// a desk shrunk under the viewport takes the viewport back inside it
	run({"GotoPage 99999999999 99999999999", "DesktopSize 1x1"});
	EXPECT_EQ(viewport(), (std::vector<long>{0, 0}));
	EXPECT_EQ(longs(root(), "_NET_DESKTOP_GEOMETRY"), (std::vector<long>{1280, 1024}));
	run({"DesktopSize 3x2", "GotoPage 2 0", "DesktopSize 2x3"});
	EXPECT_EQ(viewport(), (std::vector<long>{1280, 0}));
	run({"GotoPage 0 0", "DesktopSize 2147483647 2147483647"});
	// desk numbers past int are refused, not saturated into a far desk or wrapped into a near one
	for (const char *line : {"GotoDesk -99999999999", "GotoDesk 99999999999", "GotoDesk 0 99999999999",
		     "GotoDesk 2147483647", "GotoDesk 1 0 2147483647"})
	{
		run({line});
		EXPECT_EQ(longs(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{0}) << line;
		EXPECT_EQ(count_of(wm->err(), std::string("[tarq][GotoDesk]: <<ERROR>> GotoDesk: desk number out of range: ") +
						 (line + 9) + "\n"),
			1)
			<< line << wm->err();
	}
	run({"GotoDesk 0 3"});
	EXPECT_EQ(longs(root(), "_NET_CURRENT_DESKTOP"), std::vector<long>{3});
	run({"GotoDesk 0 0"});

	// the window commands: the window stays where X coordinates reach and where tarq says it is
	run({"A: MoveToPage 99999999p 99999999p"});
	EXPECT_EQ(frame_at(), std::make_pair(30720 + 100, 31744 + 100));
	run({"A: MoveToPage 0 0", "A: MoveToPage 2147483647 2147483647"});
	EXPECT_EQ(frame_at(), std::make_pair(30720 + 100, 31744 + 100));
	run({"A: MoveToPage 0 0", "A: MoveToPage nodesklimitx 99999999999p 0"});
	EXPECT_LE(frame_at().first, 32767 - 300 + 1);
	EXPECT_GE(frame_at().first, 30720);
	run({"A: MoveToPage 0 0", "A: Move 100p 100p"});
	EXPECT_EQ(frame_at(), std::make_pair(100, 100));
	run({"A: AnimatedMove 2147483647 2147483647"});
	EXPECT_EQ(frame_at(), std::make_pair(32767, 32767));
	run({"A: Move 100p 100p", "A: WarpToWindow 2147483647 2147483647", "A: WarpToWindow -2147483647p -2147483647p"});
	run({"A: Layer 2147483647", "A: Layer 2147483647", "A: Layer -2147483647", "A: Layer 0 4"});
	EXPECT_EQ(longs(a.client, "_NET_WM_STATE"), std::vector<long>{});
	run({"Style * MaxWindowSize 2147483647 2147483647", "Style * MinWindowSize 99999999999 -99999999999",
		"Style * MinWindowSize 0 0"});
	EXPECT_EQ(wm->err().find("runtime error"), std::string::npos) << wm->err();
	EXPECT_TRUE(wm->alive());
}

} // namespace
