// Form module end to end: the built TarqForm run by the built tarq on Xvfb, driven by keys, clicks and live lines.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pixels.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::count_of;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

int ignore_errors(Display *, XErrorEvent *)
{
	return 0;
}

// Follows the top-level windows: which form owns which window, and their map states.
struct Watch
{
	Display *d = nullptr;
	Window root = 0;
	std::map<std::string, Window> forms;
	std::map<Window, bool> mapped;
	std::set<Window> destroyed;
	std::function<bool()> cond;

	Watch()
	{
		d = XOpenDisplay(nullptr);
		root = DefaultRootWindow(d);
		XSetErrorHandler(ignore_errors);
		XSelectInput(d, root, SubstructureNotifyMask);
		XSync(d, False);
	}
	// Made before the window manager and gone after it: waits until the forms have ended with it,
	// so that the next test does not see their windows (whose ids the server hands out again).
	~Watch()
	{
		until([&] {
			for (auto &f : forms)
			{
				if (!destroyed.count(f.second))
				{
					return false;
				}
			}
			return true;
		});
		XCloseDisplay(d);
	}

	void note_class(Window w)
	{
		XClassHint ch = {};
		if (XGetClassHint(d, w, &ch))
		{
			if (ch.res_class && std::string(ch.res_class) == "TarqForm" && ch.res_name)
			{
				forms[ch.res_name] = w;
			}
			XFree(ch.res_name);
			XFree(ch.res_class);
		}
	}

	void handle(const XEvent &ev)
	{
		switch (ev.type)
		{
		case CreateNotify:
			if (ev.xcreatewindow.parent == root)
			{
				// its own map and unmap events come wherever tarq reparents it; it may have been
				// mapped before the selection took effect, so its state is read once after it
				Window w = ev.xcreatewindow.window;
				XSelectInput(d, w, PropertyChangeMask | StructureNotifyMask);
				XWindowAttributes a;
				if (XGetWindowAttributes(d, w, &a) && a.map_state != IsUnmapped)
				{
					mapped[w] = true;
				}
				note_class(w);
			}
			break;
		case PropertyNotify:
			if (ev.xproperty.atom == XA_WM_CLASS)
			{
				note_class(ev.xproperty.window);
			}
			break;
		case MapNotify:
			mapped[ev.xmap.window] = true;
			break;
		case UnmapNotify:
			mapped[ev.xunmap.window] = false;
			break;
		case DestroyNotify:
			destroyed.insert(ev.xdestroywindow.window);
			break;
		default:
			break;
		}
	}

	static bool pred(const XEvent &ev, void *arg)
	{
		Watch *w = static_cast<Watch *>(arg);
		w->handle(ev);
		return w->cond();
	}

	// Handles events until c holds; false on timeout.
	bool until(std::function<bool()> c, int timeout_ms = 30000)
	{
		if (c())
		{
			return true;
		}
		cond = c;
		XEvent ev;
		return wmtest::wait_event(d, &ev, pred, this, timeout_ms);
	}

	Window form(const std::string &name)
	{
		until([&] { return forms.count(name) > 0; });
		return forms.count(name) ? forms[name] : 0;
	}

	bool wait_mapped(Window w, bool state)
	{
		return until([&] { return mapped.count(w) && mapped[w] == state; });
	}

	int map_state(Window w)
	{
		XWindowAttributes a;
		return XGetWindowAttributes(d, w, &a) ? a.map_state : -1;
	}
};

std::string hex(Window w)
{
	std::ostringstream s;
	s << "0x" << std::hex << w;
	return s.str();
}

// Sends the keys to the form's window, each pressed and released; then, when given, presses the last key without
// its release, for a key whose press ends the form: a release would go to a window that is gone.
void keys(Window w, const std::string &names, const std::string &last_pressed = "")
{
	int status = 0;
	std::string line = "xdotool key --window " + hex(w) + " " + names;
	if (!last_pressed.empty())
	{
		line += " keydown --window " + hex(w) + " " + last_pressed;
	}
	tarq_test::run_capture(line, &status);
	ASSERT_EQ(status, 0) << line;
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// Checks c (whose reads are round trips) until it holds; false after 30 s, a guard against a hang.
bool round_trips_until(const std::function<bool()> &c)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (std::chrono::steady_clock::now() < end)
	{
		if (c())
		{
			return true;
		}
	}
	return false;
}

bool pixel_becomes(Display *d, Window w, int x, int y, unsigned long value)
{
	return round_trips_until([&] { return (tarq_test::pixel_at(d, w, x, y) & 0xffffff) == value; });
}

// The displays every form test runs on: the binary's default server, and one of two Xinerama screens, where
// a form without a position is centred on the screen under the pointer.
enum class Display_kind
{
	one_screen,
	two_screens
};

struct FormWm : ::testing::TestWithParam<Display_kind>
{
	TempDir home;
	void SetUp() override
	{
		if (GetParam() == Display_kind::one_screen)
		{
			tarq_test::default_display();
			return;
		}
		static std::unique_ptr<tarq_test::XServer> two_screens;
		if (!two_screens)
		{
			two_screens = std::make_unique<tarq_test::XServer>(std::vector<std::string>{
				"+xinerama", "-screen", "0", "1280x1024x24", "-screen", "1", "1280x1024x24"});
		}
		two_screens->make_current();
	}

	// A tarq with the placement style, the given lines and TARQ_USERDIR in the temporary directory.
	std::unique_ptr<WmProcess> start(const std::string &lines)
	{
		home.write("cfg", "Style * CascadePlacement\n" + lines);
		return std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"},
			std::map<std::string, std::string>{{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
	}
};

TEST_P(FormWm, StartedOutsideTheWindowManager)
{
	struct Case
	{
		const char *args;
		const char *message;
	} cases[] = {
		{"", "TarqForm Version " TARQ_VERSION " should only be executed by tarq!\n"},
		{"1 2 3 0", "TarqForm Version " TARQ_VERSION " should only be executed by tarq!\n"},
		{"1 2 /dev/null 0 0", "TarqForm: could not open display\n"},
		{"1 2 /dev/null 0 0 F", "F: could not open display\n"},
	};
	for (const Case &c : cases)
	{
		int status = 0;
		std::string out = tarq_test::run_capture(std::string("DISPLAY=:none ") + TARQFORM_PATH + " " + c.args +
			" 2>&1 </dev/null", &status);
		EXPECT_EQ(out, c.message) << c.args;
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.args;
	}
}

TEST_P(FormWm, TextFormSizeNameAndClass)
{
	Watch watch;
	auto wm = start("*FText \"Hello\"\nModule TarqForm F\n");
	Window f = watch.form("F");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	Window r;
	int x, y;
	unsigned w, h, bw, depth;
	ASSERT_TRUE(XGetGeometry(watch.d, f, &r, &x, &y, &w, &h, &bw, &depth));
	EXPECT_EQ(w, 66u);
	EXPECT_EQ(h, 23u);
	char *name = nullptr;
	ASSERT_TRUE(XFetchName(watch.d, f, &name));
	EXPECT_STREQ(name, "F");
	XFree(name);
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(watch.d, f, &hints, &supplied));
	EXPECT_EQ(hints.win_gravity, NorthWestGravity);
	// centred on the screen under the pointer, which the hints name
	EXPECT_EQ(hints.x, -32109);
	EXPECT_EQ(hints.y, 1);
	// The close box ends the form.
	XEvent ev = {};
	ev.xclient.type = ClientMessage;
	ev.xclient.window = f;
	ev.xclient.message_type = XInternAtom(watch.d, "WM_PROTOCOLS", False);
	ev.xclient.format = 32;
	ev.xclient.data.l[0] = (long)XInternAtom(watch.d, "WM_DELETE_WINDOW", False);
	XSendEvent(watch.d, f, False, 0, &ev);
	XFlush(watch.d);
	ASSERT_TRUE(watch.until([&] { return watch.destroyed.count(f) > 0; })) << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, PositionWarpTitleAndSavedData)
{
	home.write("fdata", "*SavedFhost saved\n*SavedFs vb\n*SavedFc on\n");
	Watch watch;
	// frames without border or title leave the client where the form asks to be, so the corner and the warp
	// are the form's own; the warp puts the pointer on the bottom screen edge, where edge paging would move the
	// viewport (and the form with it) a screen up, so there is no paging here
	auto wm = start("EdgeThickness 0\nStyle * NoTitle, BorderWidth 0, HandleWidth 0\n*FPosition -1 -1\n*FWarpPointer\n*FTitle \"Saved \\\"data\\\"\"\n"
			"*FInput host 10 \"init\"\n*FSelection s single\n*FChoice a va on\n*FChoice b vb off\n"
			"*FSelection m multiple\n*FChoice c vc off\n*FUseData fdata *SavedF\n"
			"*FCommand Echo data $(host) $(s) $(m)\nModule TarqForm F\n");
	Window f = watch.form("F");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: data saved vb vc\n")) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	Window r, child;
	int x, y;
	unsigned w, h, bw, depth;
	ASSERT_TRUE(XGetGeometry(watch.d, f, &r, &x, &y, &w, &h, &bw, &depth));
	ASSERT_TRUE(XTranslateCoordinates(watch.d, f, r, 0, 0, &x, &y, &child));
	EXPECT_EQ(x + (int)w, DisplayWidth(watch.d, 0));
	EXPECT_EQ(y + (int)h, DisplayHeight(watch.d, 0));
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(watch.d, f, &hints, &supplied));
	EXPECT_EQ(hints.win_gravity, SouthEastGravity);
	int rx, ry, wx = -1, wy = -1;
	unsigned mask;
	ASSERT_TRUE(round_trips_until([&] {
		return XQueryPointer(watch.d, f, &r, &child, &rx, &ry, &wx, &wy, &mask) && wx == (int)w / 2 &&
		       wy == (int)h - 1;
	})) << wx << "," << wy;
	char *name = nullptr;
	ASSERT_TRUE(XFetchName(watch.d, f, &name));
	EXPECT_STREQ(name, "Saved \"data\"");
	XFree(name);
	EXPECT_EQ(count_of(wm->err(), "unknown command"), 0) << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, LiveLinesMapUnmapAndStopAPreloadedForm)
{
	Watch watch;
	// G is the remote control: its function keys send the live lines to F.
	auto wm = start("*FTitle \"t$A$B\"\n*FText \"hidden\"\n"
			"*GButton continue \"M\" F1\n*GCommand *FMap\n"
			"*GButton continue \"U\" F2\n*GCommand *FUnMap\n"
			"*GButton continue \"X\" F3\n*GCommand *FFoo\n"
			"*GButton continue \"T\" F4\n*GCommand *FText \"late\"\n"
			"*GButton continue \"S\" F5\n*GCommand *FStop\n"
			"Module TarqForm F preload A=1 B=2\nModule TarqForm G\n");
	Window f = watch.form("F");
	Window g = watch.form("G");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_NE(g, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(g, true)) << wm->err();
	char *name = nullptr;
	ASSERT_TRUE(watch.until([&] { return XFetchName(watch.d, f, &name) != 0; }));
	EXPECT_STREQ(name, "t12");
	XFree(name);
	EXPECT_EQ(watch.map_state(f), IsUnmapped);

	keys(g, "F1");
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	EXPECT_EQ(watch.map_state(f), IsViewable);
	keys(g, "F2");
	ASSERT_TRUE(watch.wait_mapped(f, false)) << wm->err();
	EXPECT_EQ(watch.map_state(f), IsUnmapped);
	keys(g, "F4 F3");
	ASSERT_TRUE(wm->wait_stderr("F: Active command unknown: *FFoo\n")) << wm->err();
	EXPECT_EQ(count_of(wm->err(), "F: Active command unknown: *FText"), 0) << wm->err();
	keys(g, "F5");
	ASSERT_TRUE(watch.until([&] { return watch.destroyed.count(f) > 0; })) << wm->err();
	EXPECT_EQ(watch.destroyed.count(g), 0u);
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, DefaultsFileIsReadOncePerRun)
{
	home.write(".TarqForm", "Echo dflt\n");
	Watch watch;
	// B starts only after A has stored the mark that the defaults were read.
	auto wm = start("*AText \"a\"\n*ACommand Module TarqForm B\n*BText \"b\"\nModule TarqForm A\n");
	Window b = watch.form("B");
	ASSERT_NE(b, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(b, true)) << wm->err();
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: dflt\n"), 1) << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, ReturnOnTheLastFieldRunsTheQuitButton)
{
	Watch watch;
	auto wm = start("*FInput host 10 \"abc\"\n*FButton quit \"OK\" ^M\n"
			"*FCommand Exec echo \"$(host)\" > " + home.path + "/f1 && echo f1-written >&2\n"
			"Module TarqForm F\n");
	Window f = watch.form("F");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	keys(f, "x y", "Return");
	ASSERT_TRUE(wm->wait_stderr("f1-written\n")) << wm->err();
	EXPECT_EQ(read_file(home.path + "/f1"), "xyabc\n");
	// Withdrawn first, then the module ends with its pipe.
	ASSERT_TRUE(watch.until([&] { return watch.destroyed.count(f) > 0; })) << wm->err();
	EXPECT_FALSE(watch.mapped[f]);
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, TimeoutRunsItsCommandOnTime)
{
	Watch watch;
	// The form counts from its own start, which comes after this; how late the command runs after its two
	// seconds depends on the machine, so only a hang of many times the timeout fails.
	auto before = std::chrono::steady_clock::now();
	auto wm = start("*TText \"t\"\n*TTimeout 2 \"Echo timeout-ran\" \"in %% s\"\nModule TarqForm T\n");
	Window t = watch.form("T");
	ASSERT_NE(t, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(t, true)) << wm->err();
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: timeout-ran\n", 15000)) << wm->err();
	double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
	EXPECT_GE(s, 2.0) << "run before its timeout";
	ASSERT_TRUE(watch.until([&] { return watch.destroyed.count(t) > 0; })) << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, RestartButtonRunsItsShellLineThenResetsTheFields)
{
	Watch watch;
	auto wm = start("*RInput v 10 \"init\"\n*RButton restart \"R\" F1\n"
			"*RCommand !echo \"$(v)\" > " + home.path + "/r1\n"
			"*RButton continue \"S\" F2\n*RCommand Echo now $(v)\nModule TarqForm R\n");
	Window r = watch.form("R");
	ASSERT_NE(r, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(r, true)) << wm->err();
	keys(r, "z F1 F2");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: now init\n")) << wm->err();
	EXPECT_EQ(read_file(home.path + "/r1"), "zinit\n");
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: now"), 1);
	EXPECT_TRUE(wm->alive());
}

// Sends a middle-button press to the form's first item window.
void middle_click_first_item(Display *d, Window form)
{
	Window r, parent, *children = nullptr;
	unsigned n = 0;
	ASSERT_TRUE(XQueryTree(d, form, &r, &parent, &children, &n));
	ASSERT_GE(n, 1u);
	XEvent ev = {};
	ev.xbutton.type = ButtonPress;
	ev.xbutton.display = d;
	ev.xbutton.window = children[0];
	ev.xbutton.root = r;
	ev.xbutton.x = 6;
	ev.xbutton.y = 6;
	ev.xbutton.button = Button2;
	ev.xbutton.same_screen = True;
	XSendEvent(d, children[0], False, ButtonPressMask, &ev);
	XSync(d, False);
	XFree(children);
}

// Sends a button event of button 1 at (x, y) to window w (to its creator, the form).
void send_button(Display *d, Window w, int type, int x, int y)
{
	XEvent ev = {};
	ev.xbutton.type = type;
	ev.xbutton.display = d;
	ev.xbutton.window = w;
	ev.xbutton.root = DefaultRootWindow(d);
	ev.xbutton.x = x;
	ev.xbutton.y = y;
	ev.xbutton.button = Button1;
	ev.xbutton.same_screen = True;
	XSendEvent(d, w, False, 0, &ev);
	XSync(d, False);
}

TEST_P(FormWm, ButtonBevelFollowsThePressAndARelease)
{
	Watch watch;
	auto wm = start("*BBack red\n*BItemBack blue\n*BText \"x\"\n*BButton continue \"OK\"\n"
			"*BCommand Echo clicked\nModule TarqForm B\n");
	Window b = watch.form("B");
	ASSERT_NE(b, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(b, true)) << wm->err();
	EXPECT_TRUE(pixel_becomes(watch.d, b, 1, 1, 0xff0000ul));
	Window r, parent, *children = nullptr;
	unsigned n = 0;
	ASSERT_TRUE(XQueryTree(watch.d, b, &r, &parent, &children, &n));
	ASSERT_EQ(n, 1u);
	Window button = children[0];
	XFree(children);
	int x, y;
	unsigned w, h, bw, depth;
	ASSERT_TRUE(XGetGeometry(watch.d, button, &r, &x, &y, &w, &h, &bw, &depth));
	int dx = (int)w - 1, dy = (int)h - 1;
	ASSERT_TRUE(pixel_becomes(watch.d, button, 3, dy / 2, 0x0000ff));
	// Raised: light top-left, dark bottom-right.
	unsigned long light = 0, dark = 0;
	ASSERT_TRUE(round_trips_until([&] {
		light = tarq_test::pixel_at(watch.d, button, 0, 0) & 0xffffff;
		dark = tarq_test::pixel_at(watch.d, button, dx, dy) & 0xffffff;
		return light != 0x0000ff && dark != 0x0000ff;
	}));
	ASSERT_NE(light, dark);

	send_button(watch.d, button, ButtonPress, 5, 5);
	EXPECT_TRUE(pixel_becomes(watch.d, button, 0, 0, dark));
	EXPECT_TRUE(pixel_becomes(watch.d, button, dx, dy, light));
	// Released outside: raised again, nothing runs.
	send_button(watch.d, button, ButtonRelease, -5, 5);
	EXPECT_TRUE(pixel_becomes(watch.d, button, 0, 0, light));
	send_button(watch.d, button, ButtonPress, 5, 5);
	send_button(watch.d, button, ButtonRelease, 5, 5);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: clicked\n")) << wm->err();
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: clicked\n"), 1);
	EXPECT_TRUE(wm->alive());
}

// A colorset number the library refuses counts as none: the form draws in its light grey, and the button in
// the item colorset 0 it keeps, or in the item colour (grey50) once its own colorset is none.
TEST_P(FormWm, ARefusedColorsetDrawsTheDefaultColours)
{
	struct Case
	{
		const char *line;
		unsigned long button;
	} cases[] = {
		{"*CColorset 10000\n", 0xbebebe},
		{"*CItemColorset 10000\n", 0x7f7f7f},
	};
	for (const Case &cs : cases)
	{
		const std::string line = cs.line;
		SCOPED_TRACE(line);
		Watch watch;
		auto wm = start(line + "*CText \"x\"\n*CButton continue \"OK\"\nModule TarqForm C\n");
		Window c = watch.form("C");
		ASSERT_NE(c, 0u) << wm->err();
		ASSERT_TRUE(watch.wait_mapped(c, true)) << wm->err();
		EXPECT_TRUE(pixel_becomes(watch.d, c, 1, 1, 0xd3d3d3ul)) << wm->err();
		Window r, parent, *children = nullptr;
		unsigned n = 0;
		ASSERT_TRUE(XQueryTree(watch.d, c, &r, &parent, &children, &n));
		ASSERT_EQ(n, 1u);
		Window button = children[0];
		XFree(children);
		int x, y;
		unsigned w, h, bw, depth;
		ASSERT_TRUE(XGetGeometry(watch.d, button, &r, &x, &y, &w, &h, &bw, &depth));
		EXPECT_TRUE(pixel_becomes(watch.d, button, 3, (int)(h - 1) / 2, cs.button)) << wm->err();
		EXPECT_EQ(count_of(wm->err(), "[tarqlibs][AllocColorset]: ERROR -- colorset number 10000 is too big (the "
									  "largest is 9999)\n"),
			1)
			<< wm->err();
		EXPECT_EQ(watch.map_state(c), IsViewable) << wm->err();
		EXPECT_TRUE(wm->alive());
	}
}

TEST_P(FormWm, MessageItemShowsTextsSentToTheForm)
{
	Watch watch;
	auto wm = start("*FMessage\n*FLine left\n*FButton continue \"S\" F1\n"
			"*FCommand SendToModule F hello there\nModule TarqForm F\n");
	Window f = watch.form("F");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	const int w = 200, h = 13;
	auto area = [&] {
		XImage *im = XGetImage(watch.d, f, 13, 5, w, h, AllPlanes, ZPixmap);
		int other = 0;
		unsigned long bg = XGetPixel(im, 0, 0);
		for (int y = 0; y < h; y++)
		{
			for (int x = 0; x < w; x++)
			{
				other += XGetPixel(im, x, y) != bg;
			}
		}
		XDestroyImage(im);
		return other;
	};
	EXPECT_EQ(area(), 0);
	keys(f, "F1");
	EXPECT_TRUE(round_trips_until([&] { return area() > 20; }));
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, PasteFillsFieldsAndNeverPressesAButton)
{
	Watch watch;
	auto wm = start("*PInput a 5\n*PInput b 5\n*PButton continue \"E\" F1\n*PCommand Echo pasted $(a)|$(b)\n"
			"*QInput a 5\n*QButton quit \"OK\" ^M\n*QCommand Echo pressed\n"
			"*QButton continue \"E\" F1\n*QCommand Echo value $(a)\n"
			"Module TarqForm P\nModule TarqForm Q\n");
	Window p = watch.form("P");
	Window q = watch.form("Q");
	ASSERT_NE(p, 0u) << wm->err();
	ASSERT_NE(q, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(p, true)) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(q, true)) << wm->err();

	XStoreBytes(watch.d, "a\tb", 3);
	middle_click_first_item(watch.d, p);
	keys(p, "F1");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: pasted a|b\n")) << wm->err();

	XStoreBytes(watch.d, "x\n", 2);
	middle_click_first_item(watch.d, q);
	keys(q, "F1");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: value x\n")) << wm->err();
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: pressed\n"), 0) << wm->err();
	EXPECT_EQ(watch.map_state(q), IsViewable);
	EXPECT_TRUE(wm->alive());
}

TEST_P(FormWm, OverlongCommandIsRefusedAndTheFormLivesOn)
{
	Watch watch;
	auto wm = start("*LMessage\n*LInput v 5 \"" + std::string(1200, 'v') + "\"\n"
			"*LButton continue \"B\" F1\n*LCommand Echo $(v)\n"
			"*LButton continue \"C\" F2\n*LCommand Echo alive\n"
			"*LButton continue \"U\" F3\n*LCommand *LUnMap\n"
			"*LButton continue \"M\" F4\n*LCommand *LMap\n"
			"Module TarqForm L\n");
	Window l = watch.form("L");
	ASSERT_NE(l, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(l, true)) << wm->err();
	keys(l, "F1 F2");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: alive\n")) << wm->err();
	EXPECT_EQ(count_of(wm->err(), "L: command of 1205 bytes not sent"), 1) << wm->err();
	EXPECT_EQ(count_of(wm->err(), "vvvvvvvvvv"), 0);
	keys(l, "F3");
	ASSERT_TRUE(watch.wait_mapped(l, false)) << wm->err();
	// Sent keys reach the unmapped form too: its own live line maps it again.
	keys(l, "F4");
	ASSERT_TRUE(watch.wait_mapped(l, true)) << wm->err();
	EXPECT_TRUE(wm->alive());
}

// The root position of the centre of a form's item window.
void centre_of(Display *d, Window item, int *x, int *y)
{
	Window r, child;
	int ix, iy;
	unsigned w, h, bw, depth;
	XGetGeometry(d, item, &r, &ix, &iy, &w, &h, &bw, &depth);
	XTranslateCoordinates(d, item, DefaultRootWindow(d), (int)w / 2, (int)h / 2, x, y, &child);
}

// Real clicks through the window manager's grabs reach every button of the form, one after the other: each
// click on a button that runs a shell line sending a message back to the form, and on a second button, runs
// its command once.
TEST_P(FormWm, EveryClickOnAButtonRunsItsCommand)
{
	Watch watch;
	auto wm = start("*KMessage\n*KLine expand\n*KButton continue \"Write\"\n"
			"*KCommand PipeRead 'echo SendToModule K written; echo Echo write'\n"
			"*KButton continue \"Close\"\n*KCommand Echo close\nModule TarqForm K\n");
	Window k = watch.form("K");
	ASSERT_NE(k, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(k, true)) << wm->err();
	Window r, parent, *children = nullptr;
	unsigned n = 0;
	ASSERT_TRUE(XQueryTree(watch.d, k, &r, &parent, &children, &n));
	ASSERT_EQ(n, 2u);
	Window buttons[2] = {children[0], children[1]};
	XFree(children);
	const char *said[2] = {"[tarq][Echo]: write\n", "[tarq][Echo]: close\n"};
	int counts[2] = {0, 0};
	for (int click = 0; click < 8; click++)
	{
		int b = (click / 2) % 2;
		int x, y;
		centre_of(watch.d, buttons[b], &x, &y);
		// the pointer leaves the button first: a move to where it is would wait for a motion that never comes
		tarq_test::run_capture("xdotool mousemove --sync 0 0 mousemove --sync " + std::to_string(x) + " " +
				       std::to_string(y) + " click 1");
		counts[b]++;
		ASSERT_TRUE(wm->wait_stderr(said[b], 10000, counts[b])) << "click " << click << wm->err();
	}
	EXPECT_TRUE(wm->alive());
}

// A message wider than the form widens it to hold the text with the form's margins.
TEST_P(FormWm, AMessageWiderThanTheFormWidensIt)
{
	Watch watch;
	const std::string text(110, 'w');
	auto wm = start("*WMessage\n*WLine left\n*WButton continue \"Long\" F1\n*WCommand SendToModule W " + text +
			"\nModule TarqForm W\n");
	Window f = watch.form("W");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	XFontStruct *font = XLoadQueryFont(watch.d, "8x13bold");
	ASSERT_NE(font, nullptr);
	int want = 10 + 6 + XTextWidth(font, text.c_str(), (int)text.size()) + 10;
	XFreeFont(watch.d, font);
	auto width = [&] {
		XWindowAttributes a;
		return XGetWindowAttributes(watch.d, f, &a) ? a.width : -1;
	};
	ASSERT_LT(width(), want);
	keys(f, "F1");
	EXPECT_TRUE(round_trips_until([&] { return width() == want; })) << width() << " " << want;
	EXPECT_TRUE(wm->alive());
}

// A form widened by a message keeps on the screen: placed in the middle, it moves left as far as its frame's
// right edge would pass the screen's.
TEST_P(FormWm, AWidenedFormKeepsOnTheScreen)
{
	Watch watch;
	Window root = DefaultRootWindow(watch.d);
	const int screen_w = DisplayWidth(watch.d, DefaultScreen(watch.d));
	const std::string text((size_t)(screen_w * 9 / 10 / 8), 'w');
	auto wm = start("*WMessage\n*WLine left\n*WButton continue \"Long\" F1\n*WCommand SendToModule W " + text +
			"\nModule TarqForm W\n");
	Window f = watch.form("W");
	ASSERT_NE(f, 0u) << wm->err();
	ASSERT_TRUE(watch.wait_mapped(f, true)) << wm->err();
	int want = 10 + 6 + 8 * (int)text.size() + 10;
	// the form's frame: its ancestor that is a child of the root
	auto frame_of = [&] {
		Window w = f, r, parent, *kids = nullptr;
		unsigned n;
		while (XQueryTree(watch.d, w, &r, &parent, &kids, &n) && parent != root)
		{
			XFree(kids);
			w = parent;
		}
		XFree(kids);
		return w;
	};
	auto right_edge = [&] {
		XWindowAttributes a;
		Window frame = frame_of();
		return XGetWindowAttributes(watch.d, frame, &a) ? a.x + a.width + 2 * a.border_width : -1;
	};
	auto width = [&] {
		XWindowAttributes a;
		return XGetWindowAttributes(watch.d, f, &a) ? a.width : -1;
	};
	int x, y;
	Window child;
	XTranslateCoordinates(watch.d, f, root, 0, 0, &x, &y, &child);
	ASSERT_GT(x + want, screen_w) << "the form must start far enough right";
	keys(f, "F1");
	EXPECT_TRUE(round_trips_until([&] { return width() == want && right_edge() <= screen_w; }))
		<< width() << " " << want << ", right edge " << right_edge();
	EXPECT_TRUE(wm->alive());
}

INSTANTIATE_TEST_SUITE_P(Displays, FormWm, ::testing::Values(Display_kind::one_screen, Display_kind::two_screens),
	[](const ::testing::TestParamInfo<Display_kind> &info) {
		return info.param == Display_kind::one_screen ? std::string("OneScreen") : std::string("TwoScreens");
	});

} // namespace
