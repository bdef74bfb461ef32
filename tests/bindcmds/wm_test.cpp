// Black-box runs of the built tarq on Xvfb: bindings and options from the configuration, the grabs they leave on the server, and what a module hears of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "grab_probe.h"
#include "wm_process.h"
#include "wm_waits.h"
#include "xserver.h"

using wmtest::count_of;
using wmtest::key_grabbed_elsewhere;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

class WmBindings : public testing::Test
{
protected:
	void SetUp() override
	{
		display = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(display, nullptr);
	}
	void TearDown() override
	{
		XCloseDisplay(display);
		tarq_test::default_display();
	}
	// Starts tarq on the test's server with the configuration text; module log lines go to its standard error.
	void start(const std::string &config)
	{
		home.write("config", config);
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", home.path + "/config"},
			std::map<std::string, std::string>{{"HOME", home.path}, {"PKTLOG_FD", "2"}});
	}

	tarq_test::XServer srv;
	Display *display = nullptr;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
};

// A binding made before IgnoreModifiers L2 and one made after are both grabbed with NumLock held; the
// module hears the new set; a removal line ungrabs.
TEST_F(WmBindings, IgnoredModifiersReachGrabsAndModules)
{
	home.write("script", "IgnoreModifiers L2\nEcho changed\n");
	start("Key F11 A N Echo before\n"
	      "Module " PKTLOG_PATH " Log " + home.path + "/script\n"
	      "Echo configured\n");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: changed")) << wm->err();
	ASSERT_TRUE(wm->wait_stderr("text=IgnoreModifiers 18")) << wm->err();
	EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F11, Mod2Mask));
	EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F11, Mod2Mask | LockMask));
	EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F11, 0));
	EXPECT_FALSE(key_grabbed_elsewhere(display, XK_F11, ShiftMask));

	wm.reset();
	start("IgnoreModifiers L2\nKey F11 A N Echo before\nKey F12 A N Echo after\nKey F11 A N -\nEcho configured\n");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: configured")) << wm->err();
	EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F12, Mod2Mask));
	EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F12, Mod2Mask | LockMask));
	EXPECT_FALSE(key_grabbed_elsewhere(display, XK_F11, Mod2Mask));
	EXPECT_FALSE(key_grabbed_elsewhere(display, XK_F11, 0));
	EXPECT_TRUE(wm->alive());
}

// The messages of bad binding and option lines, exactly, and the listing of what was made; the
// click time given during start-up is what a module's configuration answer holds.
TEST_F(WmBindings, ConfigurationMessagesAndListing)
{
	home.write("script", "Send_ConfigInfo\n");
	start("ClickTime -5\n"
	      "Mouse 7 R A Nop\n"
	      "Mouse -1 A N Nop\n"
	      "Key (xterm X Nop\n"
	      "Key F1 A N --x\n"
	      "Stroke N789 0 A N Nop\n"
	      "GlobalOpts SmartPlacementIsReallySmart\n"
	      "BugOpts Frob, FlickeringMoveWorkaround\n"
	      "SetAnimation 600\n"
	      "SetAnimation 10 .1 .2 .3 .4 .5 .6 .7 .8 .9 .1 .2 .3 .4 .5 .6 .7 .8 .9 .1 .2 .3 .4 .5 .6 .7 .8 .9 .1 .2 .3 "
	      ".4 .5 .6 .7 .8 .9 .1 .2 .3 .4\n"
	      "PrintInfo Bindings\n"
	      "Module " PKTLOG_PATH " Log " + home.path + "/script\n"
	      "Echo configured\n");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: configured")) << wm->err();
	ASSERT_TRUE(wm->wait_stderr("text=ClickTime 0\\n")) << wm->err();
	const std::string &err = wm->err();
	const char *expected[] = {
		"[tarq][ParseBinding]: <<WARNING>> Got mouse button 7 when the maximum is 5.\n  You can't bind complex "
		"functions to this button.  To suppress this warning, use:\n  Silent Mouse 7 R A Nop\n",
		"[tarq][ParseBinding]: <<ERROR>> Illegal mouse button in line -1 A N Nop\n",
		"[tarq][ParseBinding]: <<ERROR>> Syntax error in line (xterm X Nop - missing ')'\n",
		"[tarq][ParseBinding]: <<ERROR>> Invalid action for global binding: --x\n",
		"[tarq][SetGlobalOptions]: <<ERROR>> The GlobalOpts command is obsolete.\n",
		"[tarq][SetGlobalOptions]: <<ERROR>> Please replace 'GlobalOpts SmartPlacementIsReallySmart' with 'Style * "
		"MinOverlapPlacement'.\n",
		"[tarq][SetBugOptions]: <<ERROR>> Unknown Bug Option 'Frob'\n",
		"[tarq][SetAnimation]: <<WARNING>> Using longer than .5 seconds as between frame animation delay\n",
		"Stroke\t123\t0\tA\tN\tNop\nMouse\t7\tR\tA\tNop\n",
	};
	size_t at = 0;
	for (const char *text : expected)
	{
		size_t found = err.find(text, at);
		EXPECT_NE(found, std::string::npos) << text << "\nin:\n" << err;
		if (found != std::string::npos)
		{
			at = found;
		}
	}
	EXPECT_EQ(count_of(err, "ERROR: AddressSanitizer"), 0) << err;
	EXPECT_TRUE(wm->alive());
}

} // namespace

namespace {

// The child of the root that holds w (w's frame once it is managed).
Window top_level_of(Display *d, Window w)
{
	for (;;)
	{
		Window root, parent, *children = nullptr;
		unsigned n = 0;
		if (!XQueryTree(d, w, &root, &parent, &children, &n))
		{
			return None;
		}
		if (children != nullptr)
		{
			XFree(children);
		}
		if (parent == root)
		{
			return w;
		}
		w = parent;
	}
}

// 10,000 key bindings for the contexts given: twelve keys under eight modifier sets, each for many window names,
// with three modifiers ignored.
std::string many_bindings(const char *contexts)
{
	const char *keys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
	const char *mods[] = {"N", "C", "S", "M", "CS", "CM", "SM", "CSM"};
	std::string config = "Style * CascadePlacement\nIgnoreModifiers L25\n";
	for (int i = 0; i < 10000; i++)
	{
		config += std::string("Key (win") + std::to_string(i) + ") " + keys[i % 12] + " " + contexts + " " +
			mods[(i / 12) % 8] + " Nop\n";
	}
	return config;
}

// The longest round trip of the other client, in seconds, made one after another until done() holds (a deadline
// of 30 s guards against a hang).
double worst_round_trip_until(Display *other, const std::function<bool()> &done)
{
	double worst = 0;
	auto t0 = std::chrono::steady_clock::now();
	while (!done() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30))
	{
		auto t = std::chrono::steady_clock::now();
		XSync(other, False);
		worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
	}
	return worst;
}

} // namespace

// 10,000 key bindings for window contexts (twelve keys under eight modifier sets, each for many window names,
// and three modifiers ignored): a new window gets every key its frame needs, and while it is framed another
// client's round trips are never held up; the frame's grabs were made one binding at a time under a server
// grab, which held every other client for the whole batch.
TEST_F(WmBindings, ManyBindingsHoldNoOtherClientWhileAWindowIsFramed)
{
	start(many_bindings("WT"));
	ASSERT_TRUE(wmtest::wait_startup_complete(display)) << wm->err();
	Display *other = XOpenDisplay(srv.display().c_str());
	ASSERT_NE(other, nullptr);
	double worst = 0;
	for (int round = 0; round < 3; round++)
	{
		Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
		XMapWindow(display, w);
		XFlush(display);
		// the other client's round trips while tarq frames the window
		worst = std::max(worst, worst_round_trip_until(other, [&] {
			return wmtest::property_of(display, w, "WM_STATE").present;
		}));
		ASSERT_TRUE(wmtest::wait_managed(display, w)) << wm->err();
		ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
		Window frame = top_level_of(display, w);
		ASSERT_NE(frame, w);
		EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F12, ControlMask | ShiftMask | Mod1Mask, frame));
		EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F1, LockMask | Mod2Mask | Mod5Mask, frame));
		EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F5, ShiftMask | Mod2Mask, frame));
		EXPECT_FALSE(key_grabbed_elsewhere(display, XK_F5, Mod4Mask, frame));
	}
	XCloseDisplay(other);
	// the batch held other clients for seconds; a busy machine's round trip is far shorter
	printf("worst round trip of another client: %.3f s\n", worst);
	EXPECT_LT(worst, 0.5) << "another client's round trip took " << worst << " s while a window was framed";
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// The same 10,000 bindings for the icon context: an icon made for a window that is iconified gets every key of
// its bindings, and while it is made another client's round trips are never held up; the icon's grabs were made
// under a server grab, which held every other client for the whole batch.
TEST_F(WmBindings, ManyBindingsHoldNoOtherClientWhileAWindowIsIconified)
{
	start(many_bindings("I"));
	ASSERT_TRUE(wmtest::wait_startup_complete(display)) << wm->err();
	Display *other = XOpenDisplay(srv.display().c_str());
	ASSERT_NE(other, nullptr);
	double worst = 0;
	for (int round = 0; round < 3; round++)
	{
		Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
		XMapWindow(display, w);
		ASSERT_TRUE(wmtest::wait_managed(display, w)) << wm->err();
		ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
		Window frame = top_level_of(display, w);
		XIconifyWindow(display, w, DefaultScreen(display));
		XFlush(display);
		// the other client's round trips while tarq makes the icon
		worst = std::max(worst, worst_round_trip_until(other, [&] {
			return wmtest::wm_state_of(display, w) == IconicState;
		}));
		ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
		// the icon is a child of the root that is not the frame, and holds the keys of the icon context
		Window root, parent, *children = nullptr;
		unsigned n = 0;
		ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n));
		int icons = 0;
		for (unsigned i = 0; i < n; i++)
		{
			if (children[i] != frame &&
				key_grabbed_elsewhere(display, XK_F12, ControlMask | ShiftMask | Mod1Mask | Mod2Mask, children[i]))
			{
				icons++;
				EXPECT_TRUE(key_grabbed_elsewhere(display, XK_F1, LockMask | Mod2Mask | Mod5Mask, children[i]));
				EXPECT_FALSE(key_grabbed_elsewhere(display, XK_F5, Mod4Mask, children[i]));
			}
		}
		XFree(children);
		EXPECT_GE(icons, 1) << "round " << round;
		XDestroyWindow(display, w);
	}
	XCloseDisplay(other);
	printf("worst round trip of another client: %.3f s\n", worst);
	EXPECT_LT(worst, 0.5) << "another client's round trip took " << worst << " s while a window was iconified";
	EXPECT_TRUE(wm->alive()) << wm->err();
}
