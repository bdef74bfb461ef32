// Window manager core state: the screen record's start values, atoms, the Motif information, the message log, counted grabs and the small helpers.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "wm_screen.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "Colorset.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "TScreen.h"
#include "tarqsys.h"
#include "screen.h"
#include "misc.h"
#include "bindings.h"
#include "userdir.h"

#include <sys/stat.h>

namespace {

// The core set up once on the binary's private X server (1280x1024).
void core_setup()
{
	// The set-up runs once per process although SetUp calls it before each test, so the tests
	// share one connection and one Scr, and a change left behind by one test is seen by the next.
	static bool done = false;
	if (done)
	{
		return;
	}
	// Set before the steps below, so a failed ASSERT, which returns from here, is not tried again
	// by the next test.
	done = true;
	tarq_test::default_display();
	// A null name makes Xlib read DISPLAY, so the server has to be chosen before this call.
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(KeyPressMask | KeyReleaseMask | FocusChangeMask);
	XMapWindow(dpy, Scr.NoFocusWin);
	InitVariables();
}

class Core : public ::testing::Test
{
protected:
	void SetUp() override
	{
		core_setup();
	}
};

// 1 when another client can grab the pointer now (it is then released again).
bool pointer_is_free()
{
	// A second connection is needed: the server lets a client that already holds the pointer grab
	// it again, and answers AlreadyGrabbed to a different client.
	Display *other = XOpenDisplay(nullptr);
	int rc = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
		GrabModeAsync, None, None, CurrentTime);
	// Has no effect when the grab was refused, because a client can release just its own grab.
	XUngrabPointer(other, CurrentTime);
	XCloseDisplay(other);
	return rc == GrabSuccess;
}

} // namespace

// Reads the shared Scr as set-up left it, so it stands first: googletest runs the tests of a suite
// in the order they are defined unless told to shuffle.
TEST_F(Core, StartValuesBeforeAnyConfiguration)
{
	EXPECT_EQ(Scr.MyDisplayWidth, 1280);
	EXPECT_EQ(Scr.MyDisplayHeight, 1024);
	// Twice the screen in each direction: 2 * 1280 and 2 * 1024.
	EXPECT_EQ(Scr.VxMax, 2560);
	EXPECT_EQ(Scr.VyMax, 2048);
	EXPECT_EQ(Scr.EdgeScrollX, 1280);
	EXPECT_EQ(Scr.EdgeScrollY, 1024);
	EXPECT_EQ(Scr.ClickTime, -150);
	EXPECT_EQ(Scr.MoveThreshold, 3);
	EXPECT_EQ(Scr.OpaqueSize, 5);
	EXPECT_EQ(Scr.ColormapFocus, 1);
	EXPECT_EQ(Scr.DefaultColorset, -1);
	EXPECT_EQ(Scr.TopLayer, 6);
	EXPECT_EQ(Scr.DefaultLayer, 4);
	EXPECT_EQ(Scr.BottomLayer, 2);
	EXPECT_EQ(Scr.cascade_window, &Scr.TarqRoot);
	EXPECT_EQ(Scr.pushed_window, &Scr.TarqRoot);
	EXPECT_EQ(Scr.TarqRoot.wins.client, Scr.Root);
	EXPECT_EQ(Scr.TarqRoot.attr_backup.colormap, Pcmap);
	EXPECT_EQ(Scr.last_added_item.type, ADDED_NONE);
	EXPECT_STREQ(Scr.DefaultDecor.tag, "Default");
	EXPECT_GE(nColorsets, 1);
	EXPECT_EQ(Scr.bo.do_enable_flickering_qt_dialogs_workaround, 1u);
	EXPECT_EQ(Scr.bo.is_raise_hack_needed, 0u);
	EXPECT_EQ(Scr.bo.is_modality_evil, 0u);
	// The fields are joined with & so that one clear bit gives 0; the next line joins with | so
	// that one set bit gives a nonzero value.
	EXPECT_EQ(Scr.gs.use_active_down_buttons & Scr.gs.use_inactive_buttons & Scr.gs.use_inactive_down_buttons, 1u);
	EXPECT_EQ(Scr.gs.do_emulate_mwm | Scr.gs.do_hide_position_window | Scr.gs.do_hide_resize_window, 0u);
	EXPECT_EQ(Scr.flags.is_pointer_on_this_screen, 1u);
	EXPECT_NE(Scr.TitleGC, nullptr);
	EXPECT_NE(Scr.MonoGC, nullptr);
	EXPECT_EQ(Scr.StdGC, nullptr);
	EXPECT_EQ(Scr.XorGC, nullptr);

	// The desk list head reports the whole screen as both work areas.
	ASSERT_NE(Scr.Desktops, nullptr);
	EXPECT_EQ(Scr.Desktops->desk, 0);
	EXPECT_EQ(Scr.Desktops->name, nullptr);
	EXPECT_EQ(Scr.Desktops->next, nullptr);
	desktop_working_area_t whole = {0, 0, 1280, 1024};
	EXPECT_EQ(memcmp(&Scr.Desktops->ewmh_working_area, &whole, sizeof(whole)), 0);
	EXPECT_EQ(memcmp(&Scr.Desktops->ewmh_dyn_working_area, &whole, sizeof(whole)), 0);
}

TEST_F(Core, AtomsAreInternedByName)
{
	struct Row
	{
		Atom *atom;
		const char *name;
	} rows[] = {
		{&_XA_MIT_PRIORITY_COLORS, "_MIT_PRIORITY_COLORS"}, {&_XA_WM_CHANGE_STATE, "WM_CHANGE_STATE"},
		{&_XA_WM_STATE, "WM_STATE"}, {&_XA_WM_PROTOCOLS, "WM_PROTOCOLS"}, {&_XA_MwmAtom, "_MOTIF_WM_HINTS"},
		{&_XA_MOTIF_WM, "_MOTIF_WM_INFO"}, {&_XA_OL_DECOR_ICON_NAME, "_OL_DECOR_ICON_NAME"},
		{&_XA_WINDOW_ROLE, "WINDOW_ROLE"}, {&_XA_XSETROOT_ID, "_XSETROOT_ID"},
	};
	for (const Row &r : rows)
	{
		// Checked first because XGetAtomName on None raises a BadAtom error instead of returning a
		// name.
		ASSERT_NE(*r.atom, (Atom)None) << r.name;
		char *name = XGetAtomName(dpy, *r.atom);
		EXPECT_STREQ(name, r.name);
		XFree(name);
	}
}

TEST_F(Core, MotifInformationIsWrittenOnceAndOnlyWhenModalityIsEvil)
{
	// Copies the property's two values to out and returns true, or leaves out alone and returns
	// false when the property is missing or has another type, format or too few items.
	auto read_info = [](unsigned long *out) {
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		XGetWindowProperty(dpy, Scr.Root, _XA_MOTIF_WM, 0, 2, False, _XA_MOTIF_WM, &type, &format, &n, &after,
			&data);
		bool ok = data != nullptr && n == 2 && format == 32;
		if (ok)
		{
			// Xlib hands format 32 data over as an array of longs, so where a long has 8 bytes
			// this copies 16 bytes, not 8.
			memcpy(out, data, 2 * sizeof(unsigned long));
		}
		if (data)
		{
			XFree(data);
		}
		return ok;
	};
	unsigned long info[2];
	// Clears any earlier value, so that the failed read below shows the call wrote nothing while
	// the flag was 0.
	XDeleteProperty(dpy, Scr.Root, _XA_MOTIF_WM);
	SetMWM_INFO(Scr.NoFocusWin);
	EXPECT_FALSE(read_info(info));
	Scr.bo.is_modality_evil = 1;
	SetMWM_INFO(Scr.NoFocusWin);
	ASSERT_TRUE(read_info(info));
	EXPECT_EQ(info[0], 2UL);
	EXPECT_EQ(info[1], Scr.NoFocusWin);
	// A different window is passed on purpose: the first one is still read back, so the second
	// call did not overwrite the property.
	SetMWM_INFO(Scr.Root);
	ASSERT_TRUE(read_info(info));
	EXPECT_EQ(info[1], Scr.NoFocusWin);
	// Scr is shared with the later tests, so the flag goes back to its start value.
	Scr.bo.is_modality_evil = 0;
}

TEST_F(Core, MessageHeadsByLevelAndScreenCount)
{
	struct Case
	{
		tarq_msg_t level;
		const char *expected;
	} cases[] = {
		{DBG, "[tarq][f]: <<DEBUG>> x=1\n"},
		{INFO, "[tarq][f]: x=1\n"},
		{WARN, "[tarq][f]: <<WARNING>> x=1\n"},
		{OLD, "[tarq][f]: <<DEPRECATED>> x=1\n"},
		{ERR, "[tarq][f]: <<ERROR>> x=1\n"},
	};
	for (const Case &c : cases)
	{
		testing::internal::CaptureStderr();
		tarq_msg(c.level, "f", "x=%d", 1);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
	}
	// ECHO text is printed as it is, not used as a format: the %s has no argument here and the
	// final % stays.
	const char *echo_text = "%s and 100%";
	testing::internal::CaptureStderr();
	tarq_msg(ECHO, "Echo", echo_text);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tarq][Echo]: %s and 100%\n");

	int saved_n = Scr.NumberOfScreens;
	unsigned long saved_s = Scr.screen;
	// With more than one screen the head carries the screen number, so screen 1 gives [tarq.1];
	// with one screen it is left out.
	Scr.NumberOfScreens = 2;
	Scr.screen = 1;
	testing::internal::CaptureStderr();
	tarq_msg(WARN, "f", "two");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tarq.1][f]: <<WARNING>> two\n");
	Scr.NumberOfScreens = saved_n;
	Scr.screen = saved_s;

	// Errors are printed in full whatever their length.
	std::string long_text(2000, 'e');
	testing::internal::CaptureStderr();
	tarq_msg(ERR, "f", "%s", long_text.c_str());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tarq][f]: <<ERROR>> " + long_text + "\n");
}

TEST_F(Core, CountedGrabs)
{
	// The start-up grab is counted from the beginning but was never made here.
	testing::internal::CaptureStderr();
	EXPECT_EQ(GrabEm(CRS_NONE, 8), 0);
	EXPECT_EQ(GrabEm(CRS_NONE, 1), 0);
	EXPECT_EQ(UngrabEm(0), 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"[tarq][GrabEm]: <<ERROR>> Bug: Called with illegal context 8\n"
		"[tarq][GrabEm]: <<ERROR>> Bug: Called with illegal context 1\n"
		"[tarq][UngrabEm]: <<ERROR>> Bug: Called with illegal context 0\n");
	// Context 3 is a legal one, but nothing is counted for it, so there is nothing to release and
	// the result is 0.
	EXPECT_EQ(UngrabEm(3), 0);

	// A busy grab during start-up only counts.
	EXPECT_EQ(GrabEm(CRS_WAIT, 4), 1);
	// The grab above returned 1 although the server was not asked for the pointer, so the return
	// value tells that a grab was counted, not that it was made.
	EXPECT_TRUE(pointer_is_free());
	EXPECT_EQ(UngrabEm(4), 1);
	// Start-up completes: the last counted grab goes, the pointer is ungrabbed.
	EXPECT_EQ(UngrabEm(1), 1);
	EXPECT_EQ(UngrabEm(1), 0);

	// With the start-up count gone, this grab reaches the server. The total then goes 1 here, 2
	// with context 3, 1 after its release, 2 with context 6, 1 after context 2 is released and 0
	// after context 6.
	EXPECT_EQ(GrabEm(CRS_MOVE, 2), 1);
	EXPECT_FALSE(pointer_is_free());
	// Nested: counted, the grab is kept until the outermost release.
	EXPECT_EQ(GrabEm(CRS_MENU, 3), 1);
	EXPECT_EQ(UngrabEm(3), 1);
	EXPECT_FALSE(pointer_is_free());
	// A passive grab is only counted, but it is part of the total.
	EXPECT_EQ(GrabEm(CRS_NONE, 6), 1);
	// Releases the context that made the grab, yet the pointer stays held because context 6 still
	// counts; the total decides, not the context.
	EXPECT_EQ(UngrabEm(2), 1);
	EXPECT_FALSE(pointer_is_free());
	EXPECT_EQ(UngrabEm(6), 1);
	EXPECT_EQ(UngrabEm(6), 0);
	EXPECT_TRUE(pointer_is_free());
}

TEST(Helpers, TruncateToMultiple)
{
	// Rounds towards minus infinity, unlike C++ division: -1 / 10 * 10 would be 0, but -10 is
	// expected. Exact multiples stay unchanged.
	struct Case
	{
		int x, m, r;
	} cases[] = {{-1, 10, -10}, {-10, 10, -10}, {-11, 10, -20}, {19, 10, 10}, {0, 10, 0}, {20, 10, 20}};
	for (const Case &c : cases)
	{
		EXPECT_EQ(truncate_to_multiple(c.x, c.m), c.r) << c.x << " " << c.m;
	}
}

TEST_F(Core, RectangleOnThisPage)
{
	// The right and bottom edges are exclusive: x -100 with width 100 ends at column -1 and is off
	// the page, width 101 reaches column 0 and is on it. One shared pixel is enough, as at
	// 1279,1023. The last case lies inside the screen and is refused for its desk alone.
	struct Case
	{
		rectangle r;
		int desk;
		int on;
	} cases[] = {
		{{-100, 0, 100, 10}, 0, 0},
		{{-100, 0, 101, 10}, 0, 1},
		{{1279, 1023, 5, 5}, 0, 1},
		{{1280, 0, 5, 5}, 0, 0},
		{{0, -5, 5, 5}, 0, 0},
		{{10, 10, 5, 5}, 1, 0},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(IsRectangleOnThisPage(&c.r, c.desk), c.on) << c.r.x << "," << c.r.y << " desk " << c.desk;
	}
}

TEST_F(Core, WindowHelpers)
{
	TarqWindow a;
	TarqWindow b;
	// Zeroing leaves next null, so the window list made below ends after a.
	memset(&a, 0, sizeof(a));
	memset(&b, 0, sizeof(b));
	Scr.TarqRoot.next = &a;
	EXPECT_EQ(check_if_tarq_window_exists(&a), 1);
	EXPECT_EQ(check_if_tarq_window_exists(&b), 0);
	// Unlinks a, which lives on this test's stack and must not stay in the shared list.
	Scr.TarqRoot.next = nullptr;
	// The pointer rests on the root.
	EXPECT_EQ(get_pointer_tarq_window(), nullptr);

	Time before = tev_get_evtime();
	Time t = get_server_time();
	EXPECT_GT(t, 0UL);
	EXPECT_GE(t, before);

	set_last_added_item(ADDED_FUNCTION, &a);
	EXPECT_EQ(Scr.last_added_item.type, ADDED_FUNCTION);
	EXPECT_EQ(Scr.last_added_item.item, &a);
	// Drops the pointer to the local window before it goes out of scope.
	set_last_added_item(ADDED_NONE, nullptr);

	int v1, v2, u1, u2;
	// The numbers come back as written, and the units tell the suffix: none gives the screen
	// width, 1280, and p gives 100.
	char args[] = "50 25p";
	EXPECT_EQ(GetTwoArguments(args, &v1, &v2, &u1, &u2), 2);
	EXPECT_EQ(v1, 50);
	EXPECT_EQ(u1, 1280);
	EXPECT_EQ(v2, 25);
	EXPECT_EQ(u2, 100);

	// The ranges in the output are start and start plus size: 1 + 30 = 31 and -2 + 40 = 38. A null
	// title prints as empty text and a null rectangle as (null).
	rectangle g = {1, -2, 30, 40};
	testing::internal::CaptureStderr();
	print_g("geo", &g);
	print_g(nullptr, nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "geo:    1   -2   30x  40 (   1 -   31,   -2 -   38)\n: (null)\n");
}

TEST_F(Core, UserDirectoryIsCreatedPrivate)
{
	// A writable array, because mkdtemp replaces the X characters in place.
	char templ[] = "/tmp/tarq-home-XXXXXX";
	std::string home = mkdtemp(templ);
	const char *saved = getenv("TARQ_USERDIR");
	// Copied because changing the environment may invalidate the string getenv returned;
	// afterwards saved is just tested for null.
	std::string saved_value = saved ? saved : "";
	unsetenv("TARQ_USERDIR");
	// With an empty mask the 0700 checked below has to come from init_user_dir itself, not from
	// the umask of whoever runs the test.
	mode_t old_mask = umask(0);
	EXPECT_EQ(std::string(init_user_dir(home.c_str())), home + "/.tarq");
	umask(old_mask);
	struct stat st;
	ASSERT_EQ(stat((home + "/.tarq").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_STREQ(getenv("TARQ_USERDIR"), (home + "/.tarq").c_str());

	// A directory given in the environment is used as it is; one without write permission is reported.
	std::string ro = home + "/ro";
	mkdir(ro.c_str(), 0500);
	setenv("TARQ_USERDIR", ro.c_str(), 1);
	testing::internal::CaptureStderr();
	EXPECT_EQ(std::string(init_user_dir(home.c_str())), ro);
	std::string err = testing::internal::GetCapturedStderr();
	// Root may write whatever the mode bits say, so the message is expected for other users only.
	if (geteuid() != 0)
	{
		EXPECT_EQ(err, "[tarq][main]: <<ERROR>> No write permissions in `" + ro + "/'.\n\n");
	}
	// Inner directories go first, since rmdir removes empty directories only.
	rmdir(ro.c_str());
	rmdir((home + "/.tarq").c_str());
	rmdir(home.c_str());
	if (saved)
	{
		setenv("TARQ_USERDIR", saved_value.c_str(), 1);
	}
	else
	{
		unsetenv("TARQ_USERDIR");
	}
}
