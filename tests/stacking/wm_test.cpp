// Black-box runs of the built tarq on Xvfb with xlogo clients: layers and raises in the X order and the packets, DefaultLayers, the focus and raise click grabs and the focus packets of Focus and FlipFocus.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "grab_probe.h"
#include "test_files.h"
#include "wm_session.h"
#include "x_tree.h"

using wmtest::Client;
using wmtest::button_grabbed_elsewhere;
using wmtest::count_of;

namespace {

// The children of the root, bottom first.
std::vector<Window> stacking(Display *d)
{
	Window root, parent, *children = nullptr;
	unsigned int n = 0;
	XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
	std::vector<Window> v(children, children + n);
	if (children)
	{
		XFree(children);
	}
	return v;
}

int index_of(const std::vector<Window> &v, Window w)
{
	for (size_t i = 0; i < v.size(); i++)
	{
		if (v[i] == w)
		{
			return (int)i;
		}
	}
	return -1;
}

class WmStacking : public wmtest::WmSession
{
protected:
	WmStacking() : WmSession(PKTLOG_PATH) {}
};

// A window in a higher layer stays above a raised window of a lower one; the raise is announced with the
// client, the frame and the record; Layer moves relatively, absolutely and to the default; DefaultLayers
// refuses negative and non-numeric layers one by one.
TEST_F(WmStacking, LayersAndRaises)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	std::vector<Window> order = stacking(display);
	ASSERT_GT(index_of(order, b.frame), index_of(order, a.frame)) << "a new window is raised";

	run({"A: Layer 0 6", "B: Raise"});
	order = stacking(display);
	EXPECT_GT(index_of(order, a.frame), index_of(order, b.frame));
	ASSERT_TRUE(wm->wait_stderr("Log: pkt type=8 size=7 body=" + head_of(b))) << wm->err();

	run({"A: Lower", "B: Raise"});
	order = stacking(display);
	EXPECT_GT(index_of(order, a.frame), index_of(order, b.frame)) << "a lowered window stays in its layer";

	struct
	{
		const char *args;
		const char *want;
	} layers[] = {{"1", "7"}, {"-9", "0"}, {"2 7", "2"}, {"0 -1", "4"}, {"0 3", "3"}, {"default", "4"}, {"", "4"}};
	for (const auto &c : layers)
	{
		run({std::string("A: Layer ") + c.args, "A: Echo layer=$[w.layer]"});
		EXPECT_TRUE(wm->wait_stderr(std::string("[tarq][Echo]: layer=") + c.want + "\n", 10000, 1)) << c.args;
		std::string err = wm->err();
		std::string last = err.substr(err.rfind("[tarq][Echo]: layer="));
		EXPECT_EQ(last.substr(0, last.find('\n')), std::string("[tarq][Echo]: layer=") + c.want) << c.args;
	}
	// layer 3 is below B's layer 4, layer 5 above it
	run({"A: Layer 0 3"});
	order = stacking(display);
	EXPECT_LT(index_of(order, a.frame), index_of(order, b.frame));
	run({"A: Layer 0 5"});
	order = stacking(display);
	EXPECT_GT(index_of(order, a.frame), index_of(order, b.frame));

	const std::string refused = "[tarq][DefaultLayers]: <<ERROR>> Layer must be non-negative.\n";
	run({"DefaultLayers 1 -3 8"});
	EXPECT_EQ(count_of(wm->err(), refused), 1);
	run({"DefaultLayers 2 x 6"});
	EXPECT_EQ(count_of(wm->err(), refused), 2);
	xlogo(600, 100, "C");
	run({"C: Echo C layer=$[w.layer]"});
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: C layer=4\n")) << wm->err();
}

// FlipFocus marks its focus change as a flip in the focus packet, Focus does not; the X focus follows.
TEST_F(WmStacking, FocusPacketsTellAFlipFromAFocus)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	run({"A: FlipFocus NoWarp"});
	ASSERT_TRUE(wm->wait_stderr("Log: pkt type=40 size=9 body=" + head_of(a) + "1 ")) << wm->err();
	run({"B: Focus NoWarp"});
	ASSERT_TRUE(wm->wait_stderr("Log: pkt type=40 size=9 body=" + head_of(b) + "0 ")) << wm->err();
	std::vector<std::string> focus = packets(0x40);
	ASSERT_GE(focus.size(), 2u);
	EXPECT_EQ(focus[focus.size() - 2].rfind(head_of(a) + "1 ", 0), 0u) << focus[focus.size() - 2];
	EXPECT_EQ(focus.back().rfind(head_of(b) + "0 ", 0), 0u) << focus.back();
	Window w;
	int revert;
	XGetInputFocus(display, &w, &revert);
	EXPECT_EQ(w, b.client);
}

// WarpToWindow puts the pointer at a percentage of the frame, at pixels from its edges or at its corner, and
// raises the window.
TEST_F(WmStacking, WarpToWindowMovesThePointerAndRaises)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	Window root;
	int fx, fy;
	unsigned fw, fh, bw, depth;
	ASSERT_TRUE(XGetGeometry(display, a.frame, &root, &fx, &fy, &fw, &fh, &bw, &depth));
	EXPECT_EQ(fw, 300u);
	EXPECT_EQ(fh, 190u);
	struct
	{
		const char *args;
		int x, y;
	} cases[] = {
		{"50 50", fx + 50 * ((int)fw - 1) / 100, fy + 50 * ((int)fh - 1) / 100},
		{"-10p 20p", fx + (int)fw - 10, fy + 20},
		{"", fx, fy},
	};
	for (const auto &c : cases)
	{
		run({"B: Raise", std::string("A: WarpToWindow ") + c.args});
		Window child;
		int x, y, wx, wy;
		unsigned mask;
		XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
		EXPECT_EQ(x, c.x) << c.args;
		EXPECT_EQ(y, c.y) << c.args;
		std::vector<Window> order = stacking(display);
		EXPECT_GT(index_of(order, a.frame), index_of(order, b.frame)) << c.args;
	}
}

// A window that takes no input is offered the focus by WM_TAKE_FOCUS and never takes it from the focused
// window; a transient that goes away gives the focus back to its parent.
TEST_F(WmStacking, NoInputWindowsAndTransients)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	Atom take_focus = XInternAtom(display, "WM_TAKE_FOCUS", False);
	Client &n = own_window("N", 500, 100, [&](Window w) {
		XWMHints wm_hints = {};
		wm_hints.flags = InputHint;
		wm_hints.input = False;
		XSetWMHints(display, w, &wm_hints);
		XSetWMProtocols(display, w, &take_focus, 1);
	});
	Client &t = own_window("T", 150, 400, [&](Window w) { XSetTransientForHint(display, w, a.client); });
	run({"A: Focus NoWarp"});
	EXPECT_EQ(focus(), a.client);

	run({"N: Focus NoWarp"});
	XEvent ev;
	auto is_take_focus = [](const XEvent &e, void *atom) {
		return e.type == ClientMessage && (Atom)e.xclient.data.l[0] == *(Atom *)atom;
	};
	ASSERT_TRUE(wmtest::wait_event(display, &ev, is_take_focus, &take_focus, 5000)) << wm->err();
	EXPECT_EQ(ev.xclient.window, n.client);
	EXPECT_EQ(focus(), a.client) << "the no-input window did not take the focus";

	run({"T: Focus NoWarp"});
	EXPECT_EQ(focus(), t.client);
	XWithdrawWindow(display, t.client, DefaultScreen(display));
	XSync(display, False);
	ASSERT_TRUE(wm->wait_stderr("Log: pkt type=40 size=9 body=" + head_of(a), 10000, 2)) << wm->err();
	EXPECT_EQ(focus(), a.client);
}

// The focusing and raising clicks are grabbed on a window's inner parent exactly while the window wants them:
// click-to-focus while it is unfocused, click-to-raise while something in its layer overlaps it from above.
TEST_F(WmStacking, ClickGrabsFollowFocusAndStacking)
{
	struct Step
	{
		const char *command;
		bool a_grabbed;
		bool b_grabbed;
	};
	const std::vector<Step> click_to_focus = {
		// B took the focus when it was mapped; A wants its focusing click
		{"Nop", true, false},
		{"A: Focus NoWarp", true, true},
		{"A: Raise", false, true},
		{"B: Focus NoWarp", true, true},
		{"B: Raise", true, false},
	};
	struct
	{
		const char *config;
		std::vector<Step> steps;
		// the buttons of focusing and raising clicks, and of window bindings
		unsigned click_buttons;
		unsigned bound_buttons;
	} policies[] = {
		{"",
			{
				// raise-on-click wanted by the unfocused window under B
				{"Nop", true, false},
				{"A: Raise", false, true},
				{"B: Focus NoWarp", false, false},
				{"B: Raise", true, false},
			},
			0x7, 0},
		{"Style * ClickToFocus\nMouse 4 W A Nop\n", click_to_focus, 0x7, 0x8},
		{"Style * ClickToFocus, FPFocusClickButtons 19\n", click_to_focus, 0x101, 0},
	};
	for (const auto &p : policies)
	{
		SCOPED_TRACE(p.config);
		stop_clients();
		wm.reset();
		runs = 0;
		start(p.config);
		Client &a = xlogo(100, 100, "A");
		Client &b = xlogo(150, 150, "B");
		for (const Step &s : p.steps)
		{
			run({s.command});
			for (unsigned button = 1; button <= 9; button++)
			{
				unsigned bit = 1u << (button - 1);
				bool is_bound = (p.bound_buttons & bit) != 0;
				bool is_click = (p.click_buttons & bit) != 0;
				EXPECT_EQ(button_grabbed_elsewhere(display, button, a.parent), is_bound || (is_click && s.a_grabbed))
					<< s.command << ": A, button " << button;
				EXPECT_EQ(button_grabbed_elsewhere(display, button, b.parent), is_bound || (is_click && s.b_grabbed))
					<< s.command << ": B, button " << button;
			}
		}
		EXPECT_EQ(count_of(wm->err(), "vsrc:"), 0) << wm->err();
	}
}

// A client's move or resize changes the raising-click grabs of the windows below it that it uncovers or now
// covers; a window that moves from under the others drops its grab.
TEST_F(WmStacking, ClickGrabsFollowMovesAndResizes)
{
	struct Step
	{
		// the client that moves and resizes itself, or a command when it is empty
		std::string who;
		int x, y;
		unsigned width, height;
		const char *command;
		bool a_grabbed, b_grabbed, c_grabbed;
	};
	const std::vector<Step> steps = {
		{"", 0, 0, 0, 0, "Nop", true, false, false},
		{"B", 600, 600, 290, 160, nullptr, false, false, false},
		{"C", 120, 120, 290, 160, nullptr, true, false, false},
		{"B", 250, 220, 290, 160, nullptr, true, true, false},
		{"C", 120, 120, 50, 30, nullptr, true, false, false},
		{"C", 120, 120, 290, 160, nullptr, true, true, false},
		{"A", 900, 600, 290, 160, nullptr, false, true, false},
		{"C", 950, 650, 290, 160, nullptr, true, false, false},
		{"", 0, 0, 0, 0, "C: MoveToDesk 0 1", false, false, false},
		{"", 0, 0, 0, 0, "C: MoveToDesk 0 0", true, false, false},
		// B above both from a higher layer keeps A partly hidden whatever C does, and asks no grab of them
		{"", 0, 0, 0, 0, "B: Layer 0 6", true, false, false},
		{"B", 1000, 550, 290, 160, nullptr, true, false, false},
		// with the focus away from C, its going hands the focus to no one
		{"", 0, 0, 0, 0, "B: Focus NoWarp", true, false, false},
		// a window that goes uncovers the windows below it; C is not looked at once gone
		{"", 0, 0, 0, 0, "C: Destroy", false, false, false},
	};
	start("");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	Client &c = xlogo(800, 100, "C");
	bool is_c_gone = false;
	for (const Step &s : steps)
	{
		std::string what = std::to_string(&s - steps.data()) + " " + (s.command != nullptr ? s.command : s.who);
		if (s.command != nullptr)
		{
			bool destroys_c = strcmp(s.command, "C: Destroy") == 0;
			if (destroys_c)
			{
				XSelectInput(display, c.frame, StructureNotifyMask);
				XSync(display, False);
			}
			run({s.command});
			if (destroys_c)
			{
				// the frame goes after the grabs below it are brought up to date
				XEvent ev;
				auto is_gone = [](const XEvent &e, void *w) {
					return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)w;
				};
				ASSERT_TRUE(wmtest::wait_event(display, &ev, is_gone, &c.frame, 5000)) << wm->err();
				is_c_gone = true;
			}
		}
		else
		{
			const Client *k = named(s.who);
			ASSERT_NE(k, nullptr);
			XMoveResizeWindow(display, k->client, s.x, s.y, s.width, s.height);
			// once tarq has answered the move and served the visibility changes it caused, the second command
			// line syncs their grabs
			ASSERT_TRUE(wmtest::wait_wm_served(display)) << what << wm->err();
			run({"Nop"});
			run({"Nop"});
		}
		for (unsigned button = 1; button <= 3; button++)
		{
			EXPECT_EQ(button_grabbed_elsewhere(display, button, a.parent), s.a_grabbed) << what << ": A " << button;
			EXPECT_EQ(button_grabbed_elsewhere(display, button, b.parent), s.b_grabbed) << what << ": B " << button;
			if (!is_c_gone)
			{
				EXPECT_EQ(button_grabbed_elsewhere(display, button, c.parent), s.c_grabbed) << what << ": C " << button;
			}
		}
	}
	EXPECT_EQ(count_of(wm->err(), "vsrc:"), 0) << wm->err();
}

// A click focuses and raises an unfocused window under click-to-focus and reaches the client unfrozen.
TEST_F(WmStacking, ClickToFocusFocusesAndRaises)
{
	start("Style * ClickToFocus\n");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	struct
	{
		int x, y;
		const Client *want;
	} clicks[] = {{120, 200, &a}, {440, 300, &b}, {120, 200, &a}};
	for (const auto &c : clicks)
	{
		tarq_test::run_capture("xdotool mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " click 1");
		// the click is handled: a command from a module can be served before X events that came with it
		ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
		Window w;
		int revert;
		XGetInputFocus(display, &w, &revert);
		EXPECT_EQ(w, c.want->client) << c.x << "," << c.y;
		std::vector<Window> order = stacking(display);
		const Client *other = (c.want == &a) ? &b : &a;
		EXPECT_GT(index_of(order, c.want->frame), index_of(order, other->frame)) << c.x << "," << c.y;
		EXPECT_TRUE(wmtest::wait_pointer_free(display)) << "the pointer is not left frozen";
	}
	tarq_test::run_capture("xdotool mousemove 1100 900");
	ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
	Window w;
	int revert;
	XGetInputFocus(display, &w, &revert);
	EXPECT_EQ(w, a.client) << "leaving a click-to-focus window keeps its focus";
}

// A new transient of a window that stacks with its parent goes above the parent, the parent above the other
// windows of its layer, and a window of a higher layer stays on top; on the way the ring check finds X and
// the ring in agreement (TearDown counts its complaints).
TEST_F(WmStacking, NewTransientsStackWithTheirParent)
{
	start("Style * StackTransientParent, RaiseTransient\nStyle Top StaysOnTop\n");
	Client &top = xlogo(600, 100, "Top");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	Window parent = a.client;
	Client &t1 = own_window("T1", 200, 200, [&](Window w) { XSetTransientForHint(display, w, parent); });
	Client &t2 = own_window("T2", 250, 250, [&](Window w) { XSetTransientForHint(display, w, parent); });
	run({"Nop"});
	std::vector<Window> order = stacking(display);
	EXPECT_GT(index_of(order, top.frame), index_of(order, t2.frame));
	EXPECT_GT(index_of(order, t2.frame), index_of(order, t1.frame));
	EXPECT_GT(index_of(order, t1.frame), index_of(order, a.frame));
	EXPECT_GT(index_of(order, a.frame), index_of(order, b.frame));
	EXPECT_EQ(count_of(wm->err(), "vsrc:"), 0) << wm->err();
}

// A chain of transients mapped at once ends stacked as if each had come alone: every window above the one it is
// transient for, the chain above the window it starts from; the last whole ring the modules hear lists the
// frames in the server's order.
TEST_F(WmStacking, AChainOfTransientsMappedAtOnceEndsInOrder)
{
	// the ring check restacks at every change: off, so that the burst is served as tarq serves it
	ring_check = false;
	start("Style * StackTransientParent, RaiseTransient\n");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	std::vector<Window> chain;
	Window parent = a.client;
	for (int i = 0; i < 30; i++)
	{
		Window w = XCreateSimpleWindow(display, root(), 200 + 5 * i, 200 + 5 * i, 100, 80, 0, 0, 0);
		XSizeHints size = {};
		size.flags = USPosition;
		size.x = 200 + 5 * i;
		size.y = 200 + 5 * i;
		XSetWMNormalHints(display, w, &size);
		XSetTransientForHint(display, w, parent);
		chain.push_back(w);
		parent = w;
	}
	for (Window w : chain)
	{
		XMapWindow(display, w);
	}
	XFlush(display);
	// bottom first: B, A, then the chain in its order
	std::vector<Window> clients = {b.client, a.client};
	clients.insert(clients.end(), chain.begin(), chain.end());
	std::vector<Window> frames;
	auto in_order = [&] {
		frames.clear();
		for (Window c : clients)
		{
			Window f = wmtest::top_of(display, c);
			if (f == c)
			{
				return false;
			}
			frames.push_back(f);
		}
		std::vector<Window> order = stacking(display);
		for (size_t i = 1; i < frames.size(); i++)
		{
			if (index_of(order, frames[i]) <= index_of(order, frames[i - 1]))
			{
				return false;
			}
		}
		return true;
	};
	ASSERT_TRUE(tarq_test::round_trips_until(display, in_order, 20000)) << wm->err();
	// top first, each window's client and frame before its record
	std::string expected;
	for (size_t i = clients.size(); i-- > 0;)
	{
		expected += wmtest::hex(clients[i]) + " " + wmtest::hex(frames[i]) + " ";
	}
	auto last_ring_heard = [&] {
		std::string whole;
		for (const std::string &p : packets(0x10000000))
		{
			std::istringstream in(p);
			std::string client, frame, record, words;
			int n = 0;
			while (in >> client >> frame >> record)
			{
				words += client + " " + frame + " ";
				n++;
			}
			if (n == (int)clients.size())
			{
				whole = words;
			}
		}
		return whole == expected;
	};
	EXPECT_TRUE(tarq_test::round_trips_until(display, last_ring_heard, 10000)) << wm->err();
}

// RaiseLower lowers a window whose only windows above it in its layer are its own raised transients, whatever
// layer the stacking last looked at: a raise in another layer just before must not make the transient count as
// a stranger and turn the lower into a raise.
TEST_F(WmStacking, RaiseLowerCountsTheTransientsAboveAfterARaiseInAnotherLayer)
{
	start("Style * CascadePlacement, RaiseTransient, LowerTransient\n");
	Client &a = xlogo(100, 100, "A");
	Client &c = xlogo(150, 150, "C");
	Client &b = xlogo(600, 400, "B");
	Window parent = a.client;
	Client &t = own_window("T", 120, 120, [&](Window w) { XSetTransientForHint(display, w, parent); });
	// B's transient makes B's raise look at B's layer for the windows that go with it
	Window b_client = b.client;
	own_window("BT", 650, 450, [&](Window w) { XSetTransientForHint(display, w, b_client); });
	run({"A: Raise", "B: Layer 0 6", "B: Raise", "A: RaiseLower"});
	std::vector<Window> order = stacking(display);
	EXPECT_GT(index_of(order, c.frame), index_of(order, a.frame)) << "A was not lowered";
	EXPECT_GT(index_of(order, c.frame), index_of(order, t.frame)) << "A's transient was not lowered";
	EXPECT_GT(index_of(order, b.frame), index_of(order, c.frame));
	EXPECT_EQ(count_of(wm->err(), "vsrc:"), 0) << wm->err();
}

} // namespace
