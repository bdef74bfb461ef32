// Black-box runs of the built tarq on Xvfb: a window that maps while a command or function waits for the user is framed and shown at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "pixels.h"
#include "wm_session.h"
#include "wm_waits.h"
#include "xserver.h"

namespace {

class WmWaits : public wmtest::WmSession
{
protected:
	WmWaits() : WmSession(PKTLOG_PATH) {}
};

} // namespace

// A press or key that makes tarq wait for the user (whether the press is a click, which window a command is for,
// the release of the button) takes the events that come before the new window's map request; while it waits, the
// window is framed and shown. It stayed unframed, or framed with its parts unmapped and undrawn, until the user was
// done.
TEST_F(WmWaits, AWindowMappedWhileTarqWaitsForTheUserShowsAtOnce)
{
	start("DestroyFunc ClickOnly\n"
		  "AddToFunc ClickOnly C Nop\n"
		  "Mouse 1 R A ClickOnly\n"
		  "Mouse 2 R A Nop\n"
		  "Mouse 3 R A Raise\n"
		  "Mouse 3 T A Raise\n"
		  "Key F9 R A Raise\n");
	ASSERT_TRUE(wmtest::wait_startup_complete(display)) << wm->err();
	// away from the windows that the checks of tarq's service map at the top left
	wmtest::Client &a = own_window("A", 600, 500, [](Window) {});
	XWindowAttributes fa;
	ASSERT_TRUE(XGetWindowAttributes(display, a.frame, &fa));
	Display *d = display;
	auto button = [d](unsigned int b, bool press) { XTestFakeButtonEvent(d, b, press ? True : False, CurrentTime); };
	auto escape = [d]() {
		KeyCode k = XKeysymToKeycode(d, XK_Escape);
		XTestFakeKeyEvent(d, k, True, CurrentTime);
		XTestFakeKeyEvent(d, k, False, CurrentTime);
	};
	const struct
	{
		const char *what;
		// the pointer over A's title instead of the root
		bool on_title;
		std::function<void()> begin, end;
	} cases[] = {
		{"a function that waits to see a click", false, [&] { button(1, true); }, [&] { button(1, false); }},
		{"the wait for the button after a command", false, [&] { button(2, true); }, [&] { button(2, false); }},
		{"a command that waits for its button on a title", true, [&] { button(3, true); },
			[&] { button(3, false); }},
		{"a command that asks for its window after a press", false, [&] { button(3, true); },
			[&] {
				button(3, false);
				escape();
			}},
		{"a command that asks for its window after a key", false,
			[&] {
				KeyCode k = XKeysymToKeycode(d, XK_F9);
				XTestFakeKeyEvent(d, k, True, CurrentTime);
				XTestFakeKeyEvent(d, k, False, CurrentTime);
			},
			escape},
	};
	int n = 0;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		if (c.on_title)
		{
			XWarpPointer(display, None, root(), 0, 0, 0, 0, fa.x + fa.width / 2, fa.y + 10);
		}
		else
		{
			XWarpPointer(display, None, root(), 0, 0, 0, 0, park_x, park_y);
		}
		XSync(display, False);
		c.begin();
		// the new window's map request comes after the press or key that makes tarq wait
		Window w = XCreateSimpleWindow(display, root(), 300, 300, 120, 80, 0, 0, 0);
		XStoreName(display, w, ("new " + std::to_string(n++)).c_str());
		XMapWindow(display, w);
		XSync(display, False);
		// the map packet goes out where tarq maps the frame's parts and draws them, at the client's MapNotify
		EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + wmtest::hex(w) + " ")) << wm->err();
		EXPECT_NE(wmtest::parent_of(display, w), root());
		// tarq still waits: it holds the pointer
		EXPECT_TRUE(wmtest::pointer_grabbed_elsewhere(display));
		c.end();
		XSync(display, False);
		ASSERT_TRUE(wmtest::wait_pointer_free(display)) << wm->err();
		ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
		XDestroyWindow(display, w);
		XSync(display, False);
		expect_still_serving(c.what);
	}
}

// A new frame whose first drawing waits until the events read with it are handled, when a key among them starts a
// window choice: the choice draws it before it sleeps. It kept its blank face until the choice ended. The key comes
// from the window's own initial command, so that tarq reads it together with the window's exposures and map
// notifications.
TEST_F(WmWaits, AFrameWhoseDrawingWaitsIsDrawnBeforeAChoiceSleeps)
{
	start("Key F9 R A Raise\n"
		  "Style put-off InitialMapCommand PipeRead \"xdotool key F9; echo Nop\"\n");
	// a window mapped while tarq still takes in the windows at start-up gets no initial command, and the
	// start-up's own grab of the pointer would pass for the choice's
	ASSERT_TRUE(wmtest::wait_startup_complete(display)) << wm->err();
	Window w = XCreateSimpleWindow(display, root(), 200, 200, 300, 200, 0, 0, 0);
	XStoreName(display, w, "put-off");
	XSizeHints size = {};
	size.flags = USPosition;
	size.x = size.y = 200;
	XSetWMNormalHints(display, w, &size);
	XMapWindow(display, w);
	XSync(display, False);
	ASSERT_TRUE(wmtest::wait_pointer_grabbed_elsewhere(display)) << wm->err();
	// served inside the choice: its X requests are done when it is
	run({"Nop"});
	Window frame = wmtest::top_of(display, w);
	ASSERT_NE(frame, w);
	XWindowAttributes fa;
	ASSERT_TRUE(XGetWindowAttributes(display, frame, &fa));
	auto during = tarq_test::pixels24(display, frame, fa.width, fa.height);
	EXPECT_TRUE(wmtest::pointer_grabbed_elsewhere(display)) << "the choice still waits";
	tarq_test::run_capture("xdotool key Escape");
	ASSERT_TRUE(wmtest::wait_pointer_free(display)) << wm->err();
	ASSERT_TRUE(wmtest::wait_wm_served(display)) << wm->err();
	EXPECT_TRUE(tarq_test::pixels24(display, frame, fa.width, fa.height) == during)
		<< "the frame as the choice left it is the frame drawn";
}
