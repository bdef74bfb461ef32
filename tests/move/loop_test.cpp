// The move loop inside this process on a private X server, as hand placement runs it under its server grab
// (where no other client can send input): events queued beforehand end it at a position, ask for a resize or
// cancel it; and an interactive move that cannot read the window's geometry gives back all it took.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "wm_screen.h"
#include "xserver.h"

#include "cursor.h"
#include "execcontext.h"
#include "misc.h"
#include "move_resize.h"
#include "screen.h"
#include "signals.h"
#include "tarq.h"
#include "Grab.h"

namespace {

void wm_setup()
{
	static bool done = false;
	if (done)
	{
		return;
	}
	done = true;
	tarq_test::default_display();
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	// as at the end of start-up, which releases the start-up pointer grab
	UngrabEm(1);
	XSetErrorHandler(TarqErrorHandler);
	Scr.TarqRoot.attr_backup.colormap = DefaultColormap(dpy, DefaultScreen(dpy));
	// the loop reads the input that reaches the root window
	XSelectInput(dpy, Scr.Root, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask);
}

// One input event for the loop: a button press or release, a motion or a key press, at a root position.
struct Input
{
	int type;
	unsigned int detail; // the button, or the key's keysym
	int x, y;
	unsigned int state = 0; // the modifiers held
};

class MoveLoop : public ::testing::Test
{
protected:
	void SetUp() override
	{
		wm_setup();
		// other tests of this binary set sizes of their own
		Scr.MyDisplayWidth = DisplayWidth(dpy, DefaultScreen(dpy));
		Scr.MyDisplayHeight = DisplayHeight(dpy, DefaultScreen(dpy));
		fw = TarqWindow{};
		// a window being placed: not mapped yet, so the loop draws an outline
		fw.wins.frame = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 100, 80, 0, 0, 0);
		fw.wins.client = XCreateSimpleWindow(dpy, fw.wins.frame, 5, 25, 90, 50, 0, 0, 0);
		exec_context_changes_t ecc = {};
		ecc.w.fw = &fw;
		exc = exc_create_context(&ecc, ECC_FW);
		drain();
	}
	void TearDown() override
	{
		exc_destroy_context(exc);
		XDestroyWindow(dpy, fw.wins.frame);
		drain();
	}
	void drain()
	{
		XSync(dpy, False);
		XEvent e;
		while (XPending(dpy) > 0)
		{
			XNextEvent(dpy, &e);
		}
	}
	// Queues the events on the root window, as the server delivers them to the window manager.
	void queue(const std::vector<Input> &inputs)
	{
		for (const Input &in : inputs)
		{
			XEvent e;
			memset(&e, 0, sizeof(e));
			e.type = in.type;
			e.xany.display = dpy;
			e.xany.window = Scr.Root;
			long mask = 0;
			if (in.type == KeyPress)
			{
				e.xkey.root = Scr.Root;
				e.xkey.x_root = e.xkey.x = in.x;
				e.xkey.y_root = e.xkey.y = in.y;
				e.xkey.keycode = XKeysymToKeycode(dpy, (KeySym)in.detail);
				e.xkey.same_screen = True;
				e.xkey.state = in.state;
				mask = KeyPressMask;
			}
			else if (in.type == MotionNotify)
			{
				e.xmotion.root = Scr.Root;
				e.xmotion.x_root = e.xmotion.x = in.x;
				e.xmotion.y_root = e.xmotion.y = in.y;
				e.xmotion.same_screen = True;
				e.xmotion.state = in.state;
				mask = PointerMotionMask;
			}
			else
			{
				e.xbutton.root = Scr.Root;
				e.xbutton.x_root = e.xbutton.x = in.x;
				e.xbutton.y_root = e.xbutton.y = in.y;
				e.xbutton.button = in.detail;
				e.xbutton.same_screen = True;
				mask = in.type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
			}
			XSendEvent(dpy, Scr.Root, False, mask, &e);
		}
		XSync(dpy, False);
	}

	TarqWindow fw;
	const exec_context_t *exc = nullptr;
};

// Hand placement with the pointer at the display's origin offset: a click of button 1 ends at the release, a
// confirming key at the key's position, a button 2 click ends there and asks for a resize; Escape cancels and
// leaves the position as given (the outline never moved the window); the button that ended it is recorded.
TEST_F(MoveLoop, HandPlacementEndings)
{
	struct
	{
		const char *name;
		std::vector<Input> inputs;
		int want_rc;
		int want_x, want_y;
		int want_button;
	} rows[] = {
		{"click 1",
			{{MotionNotify, 0, 300, 200}, {ButtonPress, 1, 310, 210}, {MotionNotify, 0, 320, 220},
				{ButtonRelease, 1, 330, 230}},
			0, 330, 230, 1},
		{"Return", {{MotionNotify, 0, 40, 50}, {KeyPress, XK_Return, 45, 55}}, 0, 45, 55, 0},
		{"button 2 asks for a resize", {{ButtonPress, 2, 400, 300}}, 1, 400, 300, 2},
		{"Escape", {{MotionNotify, 0, 500, 500}, {KeyPress, XK_Escape, 500, 500}}, 0, -7, -7, 0},
		{"presses wait for their release",
			{{ButtonPress, 1, 10, 10}, {ButtonPress, 3, 20, 20}, {ButtonRelease, 3, 30, 40}}, 0, 30, 40, 3},
	};
	for (const auto &r : rows)
	{
		queue(r.inputs);
		int x = -7;
		int y = -7;
		fw.placed_by_button = 9;
		int rc = __move_loop(exc, 0, 0, 100, 80, &x, &y, False, CRS_POSITION);
		EXPECT_EQ(rc, r.want_rc) << r.name;
		EXPECT_EQ(x, r.want_x) << r.name;
		EXPECT_EQ(y, r.want_y) << r.name;
		EXPECT_EQ(fw.placed_by_button, r.want_button) << r.name;
		EXPECT_EQ(fw.flags.is_window_being_moved_opaque, 0u) << r.name;
		EXPECT_EQ(bad_window, (Window)None) << r.name;
		drain();
	}
}

// The offset is kept between the pointer and the window's corner; snapping to the window's grid applies to
// every proposed position and to the final one.
TEST_F(MoveLoop, OffsetAndGrid)
{
	fw.snap_grid_x = 10;
	fw.snap_grid_y = 10;
	queue({{MotionNotify, 0, 264, 130}, {ButtonPress, 1, 264, 130}, {ButtonRelease, 1, 264, 130}});
	int x = 0;
	int y = 0;
	EXPECT_EQ(__move_loop(exc, -150, -15, 100, 80, &x, &y, False, CRS_POSITION), 0);
	EXPECT_EQ(x, 110);
	EXPECT_EQ(y, 120);
}

// Holding Alt suspends snapping, but only after an event without Alt: a move begun with Alt held snaps, and
// letting Alt go snaps again. (A key that is no movement key only flips the switch; a queued press would take
// the place of the motion before it.)
TEST_F(MoveLoop, AltSuspendsSnapping)
{
	fw.snap_grid_x = 10;
	fw.snap_grid_y = 10;
	struct
	{
		const char *name;
		std::vector<Input> inputs;
		int want_x, want_y;
	} rows[] = {
		{"Alt after an event without",
			{{KeyPress, XK_a, 0, 0}, {MotionNotify, 0, 264, 130, Mod1Mask}, {ButtonRelease, 1, 264, 130}}, 114,
			115},
		{"begun with Alt", {{MotionNotify, 0, 264, 130, Mod1Mask}, {ButtonRelease, 1, 264, 130}}, 110, 120},
		{"Alt let go",
			{{KeyPress, XK_a, 0, 0}, {KeyPress, XK_a, 0, 0, Mod1Mask}, {KeyPress, XK_a, 0, 0},
				{ButtonRelease, 1, 264, 130}},
			110, 120},
	};
	for (const auto &r : rows)
	{
		queue(r.inputs);
		int x = 0;
		int y = 0;
		EXPECT_EQ(__move_loop(exc, -150, -15, 100, 80, &x, &y, False, CRS_POSITION), 0) << r.name;
		EXPECT_EQ(x, r.want_x) << r.name;
		EXPECT_EQ(y, r.want_y) << r.name;
		drain();
	}
}

// Keyboard steps that the display edge stops still count: with the pointer on the last column of a desk of
// one page (nothing to page to), two steps right and one back leave the window 5 pixels past the pointer.
TEST_F(MoveLoop, KeyboardStepsPastTheEdge)
{
	int vx_max = Scr.VxMax;
	int vy_max = Scr.VyMax;
	Scr.VxMax = 0;
	Scr.VyMax = 0;
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 1279, 500);
	queue({{KeyPress, XK_Right, 1279, 500}, {KeyPress, XK_Right, 1279, 500}, {KeyPress, XK_Left, 1279, 500},
		{KeyPress, XK_Return, 1279, 500}});
	int x = 0;
	int y = 0;
	EXPECT_EQ(__move_loop(exc, 0, 0, 100, 80, &x, &y, False, CRS_POSITION), 0);
	EXPECT_EQ(x, 1284);
	EXPECT_EQ(y, 500);
	Scr.VxMax = vx_max;
	Scr.VyMax = vy_max;
}

// An interactive move of a window whose geometry cannot be read moves nothing, and gives back the server grab
// and the colormap it installed, in that order: no grab and no colormap push is left behind.
TEST_F(MoveLoop, UnreadableGeometryGivesEverythingBack)
{
	for (int root_cmap = 0; root_cmap <= 1; root_cmap++)
	{
		Scr.bo.do_install_root_cmap = root_cmap;
		int root_pushes = Scr.root_pushes;
		int tarq_pushes = Scr.tarq_pushes;
		int server_grabs = myxgrabcount;
		unsigned keyboard_grabs = keyboard_grab_count;
		Window gone = None;
		int x = 12;
		int y = 34;
		InteractiveMove(&gone, exc, &x, &y, 0);
		EXPECT_EQ(x, 12);
		EXPECT_EQ(y, 34);
		EXPECT_EQ(Scr.root_pushes, root_pushes) << root_cmap;
		EXPECT_EQ(Scr.tarq_pushes, tarq_pushes) << root_cmap;
		EXPECT_EQ(myxgrabcount, server_grabs) << root_cmap;
		EXPECT_EQ(keyboard_grab_count, keyboard_grabs) << root_cmap;
	}
	Scr.bo.do_install_root_cmap = 0;
}

} // namespace
