// The built tarq on Xvfb showing WindowList menus: the order from the focused window, desk passes, the picked
// window's function, the default action on a double press, the select-on-release key and option messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include <X11/Xlib.h>

#include "client_window.h"
#include "pixels.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using tarq_test::XServer;
using wmtest::ClientWindow;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *const base_config = "Style * BorderWidth 5, HandleWidth 5, NoPPosition, CascadePlacement\n"
				"TitleStyle Height 20\n"
				"EdgeThickness 0\n"
				"AddToFunc WindowListFunc I Echo picked $[w.name]\n"
				"AddToFunc StartFunction I Echo started\n"
				"Key F9 A N Echo marker\n"
				"Key F8 A N Quit\n";

// A grab by another client is seen when a grab of our own fails with AlreadyGrabbed. The probe window is
// never mapped, so the probe itself can never take the keyboard.
int keyboard_grab_status(Display *d, Window probe)
{
	int rc = XGrabKeyboard(d, probe, False, GrabModeAsync, GrabModeAsync, CurrentTime);

	if (rc == GrabSuccess)
	{
		XUngrabKeyboard(d, CurrentTime);
	}
	return rc;
}

class WmWindowList : public testing::Test
{
protected:
	void SetUp() override
	{
		display = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(display, nullptr);
		XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 1100, 900);
		probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
		XSync(display, False);
	}
	void TearDown() override
	{
		if (wm)
		{
			// a clean exit lets the sanitizers report what the lists left behind
			EXPECT_TRUE(wm->alive()) << wm->err();
			press("F8");
			EXPECT_EQ(wm->wait_exit(), 0) << wm->err();
			EXPECT_EQ(count_of(wm->err(), "Sanitizer"), 0) << wm->err();
		}
		clients.clear();
		wm.reset();
		XCloseDisplay(display);
	}
	void start(const std::string &config)
	{
		ManagerWatch watch{display, 0};

		home.write("config", std::string(base_config) + config);
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", home.path + "/config"},
			std::map<std::string, std::string>{{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
		ASSERT_NE(watch.wait_manager(), (Window)None) << wm->err();
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: started\n")) << wm->err();
	}
	void client(const char *name, int x, int y)
	{
		clients.push_back(std::make_unique<ClientWindow>(display, name, x, y, 290, 160, 0));
		ASSERT_TRUE(clients.back()->ok()) << name;
	}
	void xdo(const std::string &args)
	{
		int status = 0;

		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}
	void press(const std::string &keys)
	{
		xdo("key " + keys);
	}
	// Presses the keys that open a menu and waits until the menu holds the keyboard.
	void open_menu(const std::string &keys)
	{
		press(keys);
		wait_menu_open();
	}
	void wait_menu_open()
	{
		bool grabbed = false;
		for (int i = 0; i < 500 && !grabbed; i++)
		{
			grabbed = keyboard_grab_status(display, probe) == AlreadyGrabbed;
			if (!grabbed)
			{
				usleep(10000);
			}
		}
		ASSERT_TRUE(grabbed) << wm->err();
	}
	// Waits until no menu holds the keyboard any more.
	void wait_menu_closed()
	{
		bool free = false;
		for (int i = 0; i < 500 && !free; i++)
		{
			free = keyboard_grab_status(display, probe) != AlreadyGrabbed;
			if (!free)
			{
				usleep(10000);
			}
		}
		ASSERT_TRUE(free) << wm->err();
	}
	// Runs a bound key whose function ends with XSync and Echo of the mark, and waits for the mark.
	void run_key(const std::string &key, const std::string &mark, int count = 1)
	{
		press(key);
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: " + mark + "\n", 10000, count)) << wm->err();
	}
	// Opens the list with keys, picks the item with the hotkey and waits for the function's echo.
	void pick(const std::string &open, const std::string &hotkey, const std::string &expected, int count = 1)
	{
		open_menu(open);
		press(hotkey);
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: picked '" + expected + "'\n", 10000, count)) << wm->err();
		wait_menu_closed();
	}

	XServer srv{{"-screen", "0", "1280x1024x24"}};
	Display *display = nullptr;
	Window probe = None;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
	std::vector<std::unique_ptr<ClientWindow>> clients;
};

// The list starts at the focused window, so hotkey 0 is the focused window and 1 the next; with CurrentAtEnd the
// focused window comes last. A title with picture markers is listed as text, loading nothing, and sorts first. Click to focus
// keeps the focus while the pointer rests on the root.
TEST_F(WmWindowList, ListStartsAtTheFocusedWindow)
{
	start("Style * ClickToFocus\n"
	      "Key F10 A N WindowList NoGeometry\n"
	      "Key F11 A N WindowList NoGeometry, CurrentAtEnd\n"
	      "Key F12 A N WindowList NoGeometry, Alphabetic\n"
	      "AddToFunc FocusA I All (A) Focus NoWarp\n"
	      "+ I XSync\n"
	      "+ I Echo focused\n"
	      "Key F5 A N FocusA\n");
	client("A", 100, 100);
	client("B", 500, 100);
	run_key("F5", "focused");
	pick("F10", "1", "B");
	pick("F10", "0", "A");
	pick("F11", "0", "B", 2);
	pick("F11", "1", "A", 2);

	client("*/no/such.xpm*T", 100, 500);
	pick("F12", "0", "*/no/such.xpm*T");
	EXPECT_EQ(count_of(wm->err(), "Couldn't load image"), 0) << wm->err();
}

// With the desk options: NoDeskSort lists every desk despite Desk 2; Desk 2 alone lists only that (empty) desk.
TEST_F(WmWindowList, DeskPassesAndNoDeskSort)
{
	start("Key F10 A N WindowList Desk 2, NoDeskSort\n"
	      "Key F11 A N WindowList Desk 2\n"
	      "Key F12 A N WindowList NoGeometry\n"
	      "Key F7 A N Menu \"Desk: 2\tGeometry\"\n"
	      "AddToFunc SendB I All (B) MoveToDesk 0 1\n"
	      "+ I XSync\n"
	      "+ I Echo moved\n"
	      "Key F5 A N SendB\n");
	client("A", 100, 100);
	client("B", 500, 100);
	run_key("F5", "moved");
	open_menu("F10");
	press("0");
	wait_menu_closed();
	open_menu("F10");
	press("1");
	wait_menu_closed();
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: picked ", 10000, 2)) << wm->err();
	std::string err = wm->err();
	EXPECT_EQ(count_of(err, "[tarq][Echo]: picked 'A'\n"), 1) << err;
	EXPECT_EQ(count_of(err, "[tarq][Echo]: picked 'B'\n"), 1) << err;

	// the list of desk 2 holds only its title: the hotkey picks nothing
	open_menu("F11");
	press("0 Escape");
	wait_menu_closed();
	// the list of all desks in order: desk 0 (A) before desk 1 (B)
	pick("F12", "1", "B", 2);
	// the lists were temporary menus, named by their top title, and are gone
	press("F7");
	run_key("F9", "marker");
	err = wm->err();
	EXPECT_EQ(count_of(err, "[tarq][Echo]: picked "), 3) << err;
	EXPECT_EQ(count_of(err, "No such menu Desk: 2\tGeometry"), 1) << err;
}

// A double click that opens the list runs the default action instead of a pick;
// unknown words before the last are reported; the deprecated skip-list names say so and include the skipped
// window; a condition in brackets also holds windows that circulation skips.
TEST_F(WmWindowList, DefaultActionAndOptionWords)
{
	start("Style C WindowListSkip\n"
	      "Style A CirculateSkip\n"
	      "Key F5 A N WindowList (A) NoGeometry\n"
	      "AddToFunc Twice I Echo default action\n"
	      "Mouse 1 R A WindowList NoGeometry, NoCurrentDeskTitle Twice\n"
	      "Key F11 A N WindowList Bogus, UseListSkip, NoGeometry, Alphabetic\n"
	      "Key F12 A N WindowList OnlyListSkip, NoGeometry\n");
	client("A", 100, 100);
	client("C", 500, 100);
	xdo("click --repeat 2 --delay 60 1");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: default action\n")) << wm->err();
	wait_menu_closed();

	pick("F11", "1", "C");
	std::string err = wm->err();
	EXPECT_EQ(count_of(err, "Unknown option 'Bogus'"), 1) << err;
	EXPECT_EQ(count_of(err, "UseListSkip is deprecated. Please use \"UseSkipList\".\n"), 1) << err;
	pick("F12", "0", "C", 2);
	EXPECT_EQ(count_of(wm->err(), "OnlyListSkip is deprecated. Please use \"OnlySkipList\".\n"), 1) << wm->err();
	// a condition lists windows that circulation skips
	pick("F5", "0", "A");
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: picked "), 3) << wm->err();
}

// The list takes the menu style named "WindowList" when there is one; other menus keep theirs.
TEST_F(WmWindowList, ListUsesTheWindowListStyle)
{
	start("MenuStyle WindowList Background red\n"
	      "Key F10 A N WindowList NoGeometry\n"
	      "AddToMenu Plain \"Only\" Echo plain\n"
	      "Key F11 A N Menu Plain\n");
	client("A", 100, 100);
	XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
	XSync(display, False);
	auto red_pixels_of_next_menu = [&](const std::string &key) {
		XEvent ev;
		auto mapped = [](const XEvent &e, void *) { return e.type == MapNotify; };

		press(key);
		EXPECT_TRUE(wmtest::wait_event(display, &ev, mapped, nullptr, 10000)) << key;
		wait_menu_open();
		wmtest::Geo g = wmtest::geometry_of(display, ev.xmap.window);
		std::vector<unsigned long> px = tarq_test::pixels24(display, ev.xmap.window, g.w, g.h);
		press("Escape");
		wait_menu_closed();
		return std::count(px.begin(), px.end(), 0xff0000UL);
	};
	EXPECT_GT(red_pixels_of_next_menu("F10"), 0);
	EXPECT_EQ(red_pixels_of_next_menu("F11"), 0);
}

// SelectOnRelease: releasing the named key picks the current item; afterwards the menu style has its own key
// again, so a plain menu of the same style is not closed by that release.
TEST_F(WmWindowList, SelectOnReleaseKeyHoldsForTheMenuOnly)
{
	start("Style * ClickToFocus\n"
	      "Key F10 A C WindowList NoGeometry, SelectOnRelease Control_L\n"
	      "AddToMenu Plain \"Only\" Echo plain\n"
	      "Key F11 A C Menu Plain\n"
	      "AddToFunc FocusA I All (A) Focus NoWarp\n"
	      "+ I XSync\n"
	      "+ I Echo focused\n"
	      "Key F5 A N FocusA\n");
	client("A", 100, 100);
	client("B", 500, 100);
	run_key("F5", "focused");
	xdo("keydown Control_L");
	open_menu("F10");
	press("Down");
	xdo("keyup Control_L");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: picked 'B'\n")) << wm->err();
	wait_menu_closed();

	xdo("keydown Control_L");
	open_menu("F11");
	xdo("keyup Control_L");
	// a release that picked the item would have run it before the menu reads the Escape
	press("Escape");
	wait_menu_closed();
	run_key("F9", "marker");
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: plain\n"), 0) << wm->err();
}

} // namespace
