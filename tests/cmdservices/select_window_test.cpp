// Choosing a target window: the grab with the command's cursor, Escape, clicks on managed, unmanaged and root windows, press and release on different windows, keys, the bell.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xfixes.h>

#include "Bindings.h"
#include "cursor.h"
#include "fixture.h"
#include "functions.h"
#include "screen.h"
#include "xserver.h"

using cmdservices_test::ActWhenCursorShows;
using cmdservices_test::run_line;

namespace {

// A second client that counts the bells rung on the server.
class BellCounter
{
public:
	BellCounter()
	{
		int opcode;
		int error_base;
		int major = XkbMajorVersion;
		int minor = XkbMinorVersion;

		obs_ = XOpenDisplay(tarq_test::default_display().c_str());
		EXPECT_TRUE(XkbQueryExtension(obs_, &opcode, &event_base_, &error_base, &major, &minor));
		XkbSelectEvents(obs_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
		XSync(obs_, False);
	}
	~BellCounter()
	{
		XCloseDisplay(obs_);
	}
	// Bells rung since the last call; the window manager's requests are processed first.
	int take()
	{
		int n = 0;

		XSync(dpy, False);
		XSync(obs_, False);
		while (XPending(obs_) > 0)
		{
			XEvent ev;

			XNextEvent(obs_, &ev);
			if (ev.type == event_base_ && ((XkbAnyEvent *)&ev)->xkb_type == XkbBellNotify)
			{
				n++;
			}
		}
		return n;
	}

private:
	Display *obs_ = nullptr;
	int event_base_ = 0;
};

class ChooseWindow : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
		// the select cursor as the child sees it (CursorStyle may have replaced it)
		XFixesSetCursorName(dpy, Scr.TarqCursors[CRS_SELECT], "crs-select");
		fw = cmdservices_test::make_record("target", 100, 100, 200, 150);
		other = cmdservices_test::make_record("other", 400, 100, 200, 150);
		XSetWindowAttributes attr = {};
		attr.override_redirect = True;
		unmanaged = XCreateWindow(dpy, Scr.Root, 700, 100, 100, 100, 0, CopyFromParent, InputOutput,
			CopyFromParent, CWOverrideRedirect, &attr);
		// frames ask for button events as the real ones do
		for (TarqWindow *t : {fw, other})
		{
			XSelectInput(dpy, t->wins.frame, ButtonPressMask | ButtonReleaseMask);
			XMapRaised(dpy, t->wins.frame);
		}
		XMapRaised(dpy, unmanaged);
		park_pointer();
		bells.take();
	}
	void TearDown() override
	{
		cmdservices_test::destroy_record(fw);
		cmdservices_test::destroy_record(other);
		XDestroyWindow(dpy, unmanaged);
		XSync(dpy, False);
		EXPECT_TRUE(is_free_of_grabs());
	}
	// Over the root window, away from every window of the test; the events of earlier choices (the
	// release after a choosing press) are dropped, as the event loop would have handled them.
	static void park_pointer()
	{
		XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 5, 1015);
		XSync(dpy, True);
	}
	// True when another client can grab the pointer and the keyboard.
	static bool is_free_of_grabs()
	{
		Display *d = XOpenDisplay(tarq_test::default_display().c_str());
		Window root = DefaultRootWindow(d);
		bool is_free = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
				       CurrentTime) == GrabSuccess &&
			XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;

		XCloseDisplay(d);
		return is_free;
	}
	// Runs DeferExecution with the given record (or none) and window context; the child acts once the
	// select cursor shows.
	int choose(exec_context_changes_t *ecc, exec_context_change_mask_t *mask, const std::string &args)
	{
		ActWhenCursorShows child("crs-select", args);
		int rc = DeferExecution(ecc, mask, CRS_SELECT, KeyPress, 0);

		EXPECT_TRUE(child.saw_cursor()) << args;
		return rc;
	}

	TarqWindow *fw = nullptr;
	TarqWindow *other = nullptr;
	Window unmanaged = None;
	BellCounter bells;
};

} // namespace

TEST_F(ChooseWindow, EscapeReleasesTheGrabWithoutRunningTheCommand)
{
	ActWhenCursorShows child("crs-select", "key Escape");
	// a command that needs a window, run from the root with none
	EXPECT_EQ(run_line("Iconify"), "");
	EXPECT_TRUE(child.saw_cursor());
	EXPECT_EQ(bells.take(), 0);
}

TEST_F(ChooseWindow, AClickNamesTheManagedWindowUnderThePointer)
{
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = 0;

	ecc.w.wcontext = C_ROOT;
	EXPECT_EQ(choose(&ecc, &mask, "mousemove 200 200 click 1"), 0);
	EXPECT_EQ(ecc.w.fw, fw);
	EXPECT_TRUE(ecc.w.w == fw->wins.frame || ecc.w.w == fw->wins.client) << ecc.w.w;
	EXPECT_EQ(ecc.w.wcontext, (unsigned long)C_WINDOW);
	EXPECT_EQ(mask, (exec_context_change_mask_t)(ECC_ETRIGGER | ECC_W | ECC_WCONTEXT | ECC_FW));
	ASSERT_NE(ecc.x.etrigger, nullptr);
	EXPECT_EQ(ecc.x.etrigger->type, ButtonPress);
	EXPECT_EQ(bells.take(), 0);
}

TEST_F(ChooseWindow, AConfirmingKeyChoosesTheWindowUnderThePointer)
{
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = 0;

	EXPECT_EQ(choose(&ecc, &mask, "mousemove 450 200 key Return"), 0);
	EXPECT_EQ(ecc.w.fw, other);
	EXPECT_EQ(bells.take(), 0);
}

TEST_F(ChooseWindow, RootAndUnmanagedWindowsAreRefusedWithABell)
{
	const struct
	{
		const char *args;
		Window w;
	} cases[] = {
		{"mousemove 1000 600 click 1", Scr.Root},
		{"mousemove 750 150 click 1", unmanaged},
	};

	for (const auto &c : cases)
	{
		exec_context_changes_t ecc = {};
		exec_context_change_mask_t mask = 0;

		park_pointer();
		EXPECT_EQ(choose(&ecc, &mask, c.args), 1) << c.args;
		EXPECT_EQ(ecc.w.fw, nullptr) << c.args;
		EXPECT_EQ(ecc.w.w, c.w) << c.args;
		EXPECT_EQ(ecc.w.wcontext, (unsigned long)C_ROOT) << c.args;
		EXPECT_EQ(bells.take(), 1) << c.args;
	}
}

TEST_F(ChooseWindow, PressAndReleaseMustHitTheSameWindow)
{
	// a context with a record but the root context finishes on the release
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = 0;

	ecc.w.fw = other;
	ecc.w.wcontext = C_ROOT;
	EXPECT_EQ(choose(&ecc, &mask, "mousemove 200 200 mousedown 1 mousemove 450 200 mouseup 1"), 1);
	EXPECT_EQ(ecc.w.fw, other);
	EXPECT_EQ(ecc.w.wcontext, (unsigned long)C_ROOT);
	EXPECT_EQ(bells.take(), 1);

	park_pointer();
	ecc = {};
	ecc.w.fw = other;
	ecc.w.wcontext = C_NO_CONTEXT;
	mask = 0;
	EXPECT_EQ(choose(&ecc, &mask, "mousemove 200 200 mousedown 1 mousemove 210 210 mouseup 1"), 0);
	EXPECT_EQ(ecc.w.fw, fw);
	EXPECT_EQ(bells.take(), 0);
}

TEST_F(ChooseWindow, TheContextsWindowIsTakenAtOnceOrAfterTheRelease)
{
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = 0;

	ecc.w.fw = fw;
	ecc.w.w = fw->wins.client;
	ecc.w.wcontext = C_TITLE;
	EXPECT_EQ(DeferExecution(&ecc, &mask, CRS_SELECT, KeyPress, 0), 0);
	EXPECT_EQ(mask, 0u);

	// after a button press the command waits for the release (queued here before the wait begins)
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 200, 200);
	XSync(dpy, True);
	tarq_test::run_capture("xdotool mousedown 1 mouseup 1");
	XSync(dpy, False);
	EXPECT_EQ(XPending(dpy), 2);
	EXPECT_EQ(DeferExecution(&ecc, &mask, CRS_SELECT, ButtonPress, 0), 0);
	EXPECT_EQ(XPending(dpy), 0);
	EXPECT_EQ(ecc.w.fw, fw);
	EXPECT_EQ(ecc.w.wcontext, (unsigned long)C_TITLE);
	EXPECT_EQ(mask, 0u);

	// an unmanaged window is accepted as it is by a command that allows one
	ecc = {};
	ecc.w.w = unmanaged;
	ecc.w.wcontext = C_UNMANAGED;
	EXPECT_EQ(DeferExecution(&ecc, &mask, CRS_SELECT, ButtonPress, 1), 0);
	EXPECT_EQ(mask, 0u);
	EXPECT_EQ(bells.take(), 0);
}

TEST_F(ChooseWindow, SilentCommandsNeverAsk)
{
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = 0;

	Scr.flags.are_functions_silent = 1;
	EXPECT_EQ(DeferExecution(&ecc, &mask, CRS_SELECT, KeyPress, 0), 1);
	ecc.w.fw = fw;
	ecc.w.wcontext = C_TITLE;
	EXPECT_EQ(DeferExecution(&ecc, &mask, CRS_SELECT, ButtonPress, 0), 1);
	Scr.flags.are_functions_silent = 0;
	EXPECT_EQ(run_line("Silent Iconify"), "");
	EXPECT_EQ(mask, 0u);
	EXPECT_EQ(bells.take(), 0);
}
