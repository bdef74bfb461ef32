// Menus in use: positions and options, cursor moves and bindings, and whole invocations driven by real key and button input on a private X server.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "TEvent.h"

#include "condrc.h"
#include "execcontext.h"
#include "functions.h"
#include "menuroot.h"
#include "menus.h"
#include "misc.h"
#include "screen.h"

#include "wm_screen.h"
#include "xserver.h"

namespace {

// How long the input driver and the test wait for an event before they give up: only a guard.
const int guard_ms = 30000;

const char *const builtin_menu_lines[] = {
	"MenuStyle * tarq, Foreground black, Background grey, Greyed slategrey, MenuColorset, ActiveColorset, "
	"GreyedColorset",
	"Key Escape M A MenuClose",
	"Key Return M A MenuSelectItem",
	"Key Left M A MenuCursorLeft",
	"Key Right M A MenuCursorRight",
	"Key Up M A MenuMoveCursor -1",
	"Key Down M A MenuMoveCursor 1",
	"Mouse 1 MI A MenuSelectItem",
};

void run_line_in(const exec_context_t *exc, const std::string &line)
{
	cond_rc_t rc;

	condrc_init(&rc);
	execute_function(&rc, exc, line.c_str(), 0);
}

void run_line(const std::string &line)
{
	const exec_context_t *exc = exc_create_null_context();

	run_line_in(exc, line);
	exc_destroy_context(exc);
}

// The window manager's state as start-up leaves it, with the built-in menu bindings and the two test menus.
void ensure_globals()
{
	static bool is_done = false;
	static const char gray_bits[] = {0x02, 0x01};

	if (is_done)
		return;
	is_done = true;
	dpy = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	Scr.gray_bitmap = XCreateBitmapFromData(dpy, Scr.Root, gray_bits, 2, 2);
	Scr.MyDisplayWidth = DisplayWidth(dpy, Scr.screen);
	Scr.MyDisplayHeight = DisplayHeight(dpy, Scr.screen);
	for (const char *line : builtin_menu_lines)
		run_line(line);
	menu_bindings_startup_complete();
	// start-up ends by giving back the pointer grab it holds from the beginning
	UngrabEm(1);
	for (const char *line : {"AddToMenu M \"Title\" Title", "+ \"&Alpha\" Echo alpha", "+ \"Beta\" Echo beta",
			 "+ \"\" Nop", "+ \"Sub\" Popup S", "AddToMenu S \"Gamma\" Echo gamma"})
		run_line(line);
	XSync(dpy, False);
}

// A child process with its own connection that waits for menu windows and sends input with xdotool.
// Steps: "map" waits for the next window mapped on the root (and for the keyboard grab) and reports its
// geometry as "x y w h"; "unmap" waits for the next window unmapped; "at <n> <percent> <y>" warps the pointer to that percentage of the width of the n-th
// mapped window and y pixels below its top; "stop" stops the test process, as a busy machine that does not
// run it would, and "cont" lets it go on once the server has sent it all the input made in between; any
// other step is an xdotool command line. A driver that fails lets the test process go on and closes the menu
// with Escape, so that the menu loop under test ends.
class Driver
{
public:
	explicit Driver(const std::vector<std::string> &steps)
	{
		int ready[2];
		int out[2];

		EXPECT_EQ(pipe(ready), 0);
		EXPECT_EQ(pipe(out), 0);
		fflush(stdout);
		fflush(stderr);
		pid_ = fork();
		if (pid_ == 0)
		{
			close(ready[0]);
			close(out[0]);
			int rc = run(steps, ready[1], out[1]);
			if (rc != 0)
			{
				fprintf(stderr, "input driver failed with %d\n", rc);
				kill(getppid(), SIGCONT);
				std::string cmd = "DISPLAY=" + tarq_test::default_display() + " xdotool key Escape Escape Escape";
				if (system(cmd.c_str()) != 0)
					rc = 9;
			}
			_exit(rc);
		}
		close(ready[1]);
		close(out[1]);
		out_fd_ = out[0];
		char c = 0;
		EXPECT_EQ(read(ready[0], &c, 1), 1);
		close(ready[0]);
	}
	~Driver()
	{
		if (pid_ > 0)
			finish();
	}
	// Waits for the child; true when every step ran. Its map reports are in maps.
	bool finish()
	{
		int status = -1;
		char buf[256];
		ssize_t n;

		while ((n = read(out_fd_, buf, sizeof(buf))) > 0)
			text_.append(buf, (size_t)n);
		close(out_fd_);
		waitpid(pid_, &status, 0);
		pid_ = -1;
		maps.clear();
		size_t at = 0;
		while (at < text_.size())
		{
			size_t nl = text_.find('\n', at);
			std::vector<int> g(4, 0);
			sscanf(text_.c_str() + at, "%d %d %d %d", &g[0], &g[1], &g[2], &g[3]);
			maps.push_back(g);
			at = nl + 1;
		}
		return WIFEXITED(status) && WEXITSTATUS(status) == 0;
	}
	std::vector<std::vector<int>> maps;

private:
	static int run(const std::vector<std::string> &steps, int ready_fd, int out_fd)
	{
		Display *d = XOpenDisplay(tarq_test::default_display().c_str());
		if (d == nullptr)
			return 2;
		Window root = DefaultRootWindow(d);
		XSelectInput(d, root, SubstructureNotifyMask);
		XSync(d, False);
		if (write(ready_fd, "r", 1) != 1)
			return 2;
		close(ready_fd);
		std::vector<XRectangle> mapped;
		for (const auto &step : steps)
		{
			int n, percent, y;
			if (sscanf(step.c_str(), "at %d %d %d", &n, &percent, &y) == 3)
			{
				if (n >= (int)mapped.size())
					return 8;
				const XRectangle &g = mapped[(size_t)n];
				XWarpPointer(d, None, root, 0, 0, 0, 0, g.x + g.width * percent / 100, g.y + y);
				XSync(d, False);
			}
			else if (step == "stop")
			{
				if (kill(getppid(), SIGSTOP) != 0)
					return 11;
			}
			else if (step == "cont")
			{
				// the second round trip begins after the server has flushed what the first one's handling sent
				XSync(d, False);
				XSync(d, False);
				if (kill(getppid(), SIGCONT) != 0)
					return 11;
			}
			else if (step == "unmap")
			{
				XEvent ev;
				if (!wait_for(d, UnmapNotify, &ev))
					return 10;
			}
			else if (step == "map")
			{
				XEvent ev;
				if (!wait_map(d, &ev))
					return 5;
				Window r;
				int x, y;
				unsigned w, h, bw, depth;
				XGetGeometry(d, ev.xmap.window, &r, &x, &y, &w, &h, &bw, &depth);
				mapped.push_back({(short)x, (short)y, (unsigned short)w, (unsigned short)h});
				std::string line = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
					std::to_string(h) + "\n";
				if (write(out_fd, line.data(), line.size()) != (ssize_t)line.size())
					return 2;
				if (!wait_keyboard_grabbed(d))
					return 6;
			}
			else
			{
				std::string cmd = "DISPLAY=" + tarq_test::default_display() + " xdotool " + step;
				if (system(cmd.c_str()) != 0)
					return 7;
			}
		}
		XCloseDisplay(d);
		return 0;
	}
	static bool wait_map(Display *d, XEvent *ev)
	{
		return wait_for(d, MapNotify, ev);
	}
	static bool wait_for(Display *d, int type, XEvent *ev)
	{
		for (int waited = 0; waited < guard_ms;)
		{
			while (XPending(d))
			{
				XNextEvent(d, ev);
				if (ev->type == type)
					return true;
			}
			struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
			poll(&p, 1, 100);
			waited += 100;
		}
		return false;
	}
	// The menu holds the keyboard once a grab by another client fails. The probe grabs on an unmapped
	// window of its own, which can never succeed, so it never takes the keyboard from the menu.
	static bool wait_keyboard_grabbed(Display *d)
	{
		Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
		bool grabbed = false;

		for (int i = 0; i < guard_ms / 10 && !grabbed; i++)
		{
			grabbed = XGrabKeyboard(d, probe, False, GrabModeAsync, GrabModeAsync, CurrentTime) == AlreadyGrabbed;
			if (!grabbed)
				usleep(10000);
		}
		XDestroyWindow(d, probe);
		return grabbed;
	}
	pid_t pid_ = -1;
	int out_fd_ = -1;
	std::string text_;
};

void warp_to(int x, int y)
{
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, x, y);
	XSync(dpy, False);
}

void pointer_at(int *x, int *y)
{
	Window r, c;
	int wx, wy;
	unsigned m;

	XQueryPointer(dpy, Scr.Root, &r, &c, x, y, &wx, &wy, &m);
}

// Reads the root event of the given type that the driver's input made (after the root was selected or grabbed).
bool read_trigger(int type, XEvent *ev)
{
	for (int waited = 0; waited < guard_ms;)
	{
		while (XPending(dpy))
		{
			TNextEvent(dpy, ev);
			if (ev->type == type)
				return true;
		}
		struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
		poll(&p, 1, 100);
		waited += 100;
	}
	return false;
}

// Runs the command with the event as its trigger; returns what it wrote to standard error.
std::string run_triggered(const XEvent &trigger, const std::string &line)
{
	exec_context_changes_t ecc = {};

	ecc.type = EXCT_EVENT;
	ecc.x.etrigger = (XEvent *)&trigger;
	ecc.w.wcontext = C_ROOT;
	ecc.w.w = Scr.Root;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_ETRIGGER | ECC_WCONTEXT | ECC_W);
	testing::internal::CaptureStderr();
	run_line_in(exc, line);
	std::string out = testing::internal::GetCapturedStderr();
	exc_destroy_context(exc);
	return out;
}

// F9 pressed by the driver runs the command line (by default "Menu M") with that key press as trigger; the
// driver then goes on with its steps.
std::string key_invoked_menu(const std::vector<std::string> &keys, std::vector<std::vector<int>> *maps = nullptr,
	const std::string &line = "Menu M")
{
	const KeyCode f9 = XKeysymToKeycode(dpy, XK_F9);
	std::vector<std::string> steps = {"key F9"};

	steps.insert(steps.end(), keys.begin(), keys.end());
	XGrabKey(dpy, f9, AnyModifier, Scr.Root, True, GrabModeAsync, GrabModeAsync);
	XSync(dpy, False);
	Driver driver(steps);
	XEvent trigger;
	EXPECT_TRUE(read_trigger(KeyPress, &trigger));
	std::string out = run_triggered(trigger, line);
	EXPECT_TRUE(driver.finish());
	XUngrabKey(dpy, f9, AnyModifier, Scr.Root);
	XSync(dpy, False);
	if (maps != nullptr)
		*maps = driver.maps;
	return out;
}

int count_of(const std::string &text, const std::string &needle)
{
	int n = 0;
	for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
		n++;
	return n;
}

bool any_menu_mapped()
{
	for (MenuRoot *mr = Menus.all; mr != nullptr; mr = mr->d->next_menu)
	{
		XWindowAttributes wa;
		if (mr->d->window != None && XGetWindowAttributes(dpy, mr->d->window, &wa) && wa.map_state != IsUnmapped)
			return true;
	}
	return false;
}

TEST(MenuNumbers, ToleranceRounding)
{
	const struct
	{
		float in;
		int out;
	} cases[] = {{0.996f, 1}, {1.004f, 1}, {1.5f, 1}, {-0.996f, -1}, {-1.5f, -1}, {0.0f, 0}, {2.994f, 2},
		// past the range of int: saturated, NaN has no side
		{1e20f, INT_MAX}, {-1e20f, INT_MIN}, {HUGE_VALF, INT_MAX}, {-HUGE_VALF, INT_MIN}, {NAN, 0}};

	for (const auto &c : cases)
		EXPECT_EQ(float_to_int_with_tolerance(c.in), c.out) << c.in;
}

// The ticks on which a delay counter runs out, for delays of 1 and 3 ticks.
TEST(MenuNumbers, DelayTicks)
{
	const struct
	{
		int delay;
		std::vector<int> ran_out;
	} cases[] = {{1, {3, 5, 7, 9}}, {3, {5, 7, 9}}};

	for (const auto &c : cases)
	{
		int counter = 0;
		std::vector<int> ran_out;
		for (int tick = 1; tick <= 9; tick++)
			if (menu_delay_tick(&counter, c.delay))
				ran_out.push_back(tick);
		EXPECT_EQ(ran_out, c.ran_out) << "delay " << c.delay;
	}
}

// Position arguments for a 40 x 20 menu, with the pointer at (300, 200).
TEST(MenuOptions, PositionsFromContexts)
{
	ensure_globals();
	warp_to(300, 200);
	const struct
	{
		const char *text;
		bool has_hints;
		int x;
		int y;
		const char *rest;
	} cases[] = {
		{"rectangle 100x50+20+30 o50 o50", true, 20 + 50 - 20, 30 + 25 - 10, ""},
		{"mouse 10p 10p", true, 310, 210, ""},
		{"10 10", true, 300, 200, ""},
		{"window -100m 0", true, 300 - 40, 200, ""},
		{"rectangle 100x50+20+30 50-10p 0 Nop", true, 20 + 50 - 10, 30, "Nop"},
		{"root c c", true, 640 - 20, 512 - 10, ""},
		{"button10 0 0 Nop", false, 0, 0, "button10 0 0 Nop"},
		{"mouse +10.5p -1.5p", true, 310, 199, ""},
		// numbers far past the screen are held at a billion instead of wrapping
		{"mouse 99999999999999999999999999999999999999999999p 0p", true, 300 + 1000000000, 200, ""},
		{"mouse -99999999999999999999999999999999999999999999p 0p", true, 300 - 1000000000, 200, ""},
	};

	for (const auto &c : cases)
	{
		MenuOptions mo = {};
		std::vector<char> buf(c.text, c.text + strlen(c.text) + 1);
		char *rest = get_menu_options(buf.data(), Scr.Root, nullptr, nullptr, nullptr, nullptr, &mo);
		while (rest != nullptr && *rest == ' ')
			rest++;
		EXPECT_EQ((bool)mo.flags.has_poshints, c.has_hints) << c.text;
		EXPECT_STREQ(rest, c.rest) << c.text;
		if (c.has_hints)
		{
			int x, y;
			get_xy_from_position_hints(&mo.pos_hints, 40, 20, 0, &x, &y);
			EXPECT_EQ(x, c.x) << c.text;
			EXPECT_EQ(y, c.y) << c.text;
		}
	}
}

TEST(MenuOptions, BadRectanglesAndOptionWords)
{
	ensure_globals();
	const struct
	{
		const char *text;
		const char *message;
	} cases[] = {
		{"rectangle", "[tarq][get_menu_options]: <<ERROR>> missing rectangle geometry\n"},
		{"rectangle 100x50", "[tarq][get_menu_options]: <<ERROR>> invalid rectangle geometry\n"},
		{"window x y", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		// terms are signed decimal numbers: no base prefix, exponent, infinity or bare sign
		{"root 0x10 0", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root 1e400 0", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root 0 1e2", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root inf 0", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root 0 nan", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root o0x10 0", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root - 0", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
		{"root 10. .", "[tarq][get_menu_options]: <<ERROR>> invalid position arguments\n"},
	};
	for (const auto &c : cases)
	{
		MenuOptions mo = {};
		std::vector<char> buf(c.text, c.text + strlen(c.text) + 1);
		testing::internal::CaptureStderr();
		get_menu_options(buf.data(), Scr.Root, nullptr, nullptr, nullptr, nullptr, &mo);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
		EXPECT_FALSE(mo.flags.has_poshints) << c.text;
	}

	MenuOptions mo = {};
	char both[] = "SelectInPlace SelectWarp Nop";
	char *rest = get_menu_options(both, Scr.Root, nullptr, nullptr, nullptr, nullptr, &mo);
	EXPECT_TRUE(mo.flags.do_select_in_place);
	EXPECT_TRUE(mo.flags.do_warp_on_select);
	EXPECT_STREQ(rest, "Nop");
	MenuOptions mo2 = {};
	char warp_only[] = "SelectWarp NoWarp";
	get_menu_options(warp_only, Scr.Root, nullptr, nullptr, nullptr, nullptr, &mo2);
	EXPECT_FALSE(mo2.flags.do_warp_on_select);
	EXPECT_TRUE(mo2.flags.do_not_warp);
}

// Cursor moves of MenuMoveCursor from a given item, through the key bindings of F1 to F8.
TEST(MenuBindings, CursorMoves)
{
	ensure_globals();
	run_line("AddToMenu Moves \"T\" Title");
	for (const char *line : {"+ \"a\" Nop", "+ \"b\" Nop", "+ \"\" Nop", "+ \"c\" Nop", "+ \"d\" Nop", "+ \"\" Nop",
			 "+ \"e\" Nop"})
		run_line(line);
	MenuRoot *mr = menus_find_menu("Moves");
	ASSERT_NE(mr, nullptr);
	MenuParameters mp = {};
	mp.menu = mr;
	update_menu(mr, &mp);
	std::vector<MenuItem *> sel;
	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
		if (mi->flags.is_selectable)
			sel.push_back(mi);
	ASSERT_EQ(sel.size(), 5u);

	const struct
	{
		const char *args;
		int from;
		int to;
	} cases[] = {
		{"1", 4, 0},    // down from the last wraps to the first
		{"-1", 0, 4},   // up from the first wraps to the last
		{"-5", 2, 0},   // up by 5 from the third stops at the first
		{"2", 0, 2},
		{"0 -1", 1, 4}, // the last
		{"0 -2", 1, 3}, // counted back from the last
		{"0 0", 3, 0},  // the first
		{"1s", 0, 2},   // the next section
		{"1s", 4, 0},   // after the last section: the first
		{"-1s", 0, 4},  // before the first section: the last section
	};
	const KeySym keys[] = {XK_F1, XK_F2, XK_F3, XK_F4, XK_F5, XK_F6, XK_F7, XK_F8, XK_F10, XK_F11};
	static_assert(sizeof(keys) / sizeof(keys[0]) == sizeof(cases) / sizeof(cases[0]));
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
	{
		char key[16];
		snprintf(key, sizeof(key), "%s", XKeysymToString(keys[i]));
		run_line(std::string("Key ") + key + " M A MenuMoveCursor " + cases[i].args);
		XEvent ev = {};
		ev.type = KeyPress;
		ev.xkey.display = dpy;
		ev.xkey.keycode = XKeysymToKeycode(dpy, keys[i]);
		MenuReturn mret = {};
		double_keypress dkp = {};
		MenuItem *mi = sel[(size_t)cases[i].from];
		int mx = 0, my = 0;
		menu_shortcuts(mr, &mp, &mret, &ev, &mi, &dkp, &mx, &my);
		EXPECT_TRUE(mret.rc == MENU_NEWITEM || mret.rc == MENU_NEWITEM_MOVEMENU) << cases[i].args;
		EXPECT_EQ(mi, sel[(size_t)cases[i].to]) << "MenuMoveCursor " << cases[i].args << " from " << cases[i].from;
	}
}

// A wheel step (MenuScroll, the pointer scrolling) moves to the next item and puts the pointer on its middle,
// step after step; MenuEnterContinuation on a menu whose last item opens nothing keeps the current item.
TEST(MenuBindings, WheelScrollAndContinuation)
{
	ensure_globals();
	run_line("AddToMenu Wheel \"T\" Title");
	for (const char *line : {"+ \"a\" Nop", "+ \"b\" Nop", "+ \"c\" Nop", "+ \"d\" Nop", "+ \"e\" Nop"})
		run_line(line);
	run_line("Mouse 5 M A MenuScroll 1");
	run_line("Key F12 M A MenuEnterContinuation");
	MenuRoot *mr = menus_find_menu("Wheel");
	ASSERT_NE(mr, nullptr);
	MenuParameters mp = {};
	mp.menu = mr;
	update_menu(mr, &mp);
	make_menu(mr, 0);
	ASSERT_NE(mr->d->window, (Window)None);
	XMoveWindow(dpy, mr->d->window, 100, 100);
	std::vector<MenuItem *> sel;
	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
		if (mi->flags.is_selectable)
			sel.push_back(mi);
	ASSERT_EQ(sel.size(), 5u);
	MenuStyle *ms = mr->s->ms;
	XWarpPointer(dpy, None, mr->d->window, 0, 0, 0, 0, 10, menuitem_middle_y_offset(sel[0], ms));
	XSync(dpy, False);

	for (size_t step = 0; step < 3; step++)
	{
		XEvent ev = {};
		ev.type = ButtonRelease;
		ev.xbutton.display = dpy;
		ev.xbutton.window = mr->d->window;
		ev.xbutton.button = 5;
		MenuReturn mret = {};
		double_keypress dkp = {};
		MenuItem *mi = sel[step];
		int mx = 0, my = 0;
		menu_shortcuts(mr, &mp, &mret, &ev, &mi, &dkp, &mx, &my);
		EXPECT_EQ(mret.rc, MENU_NEWITEM) << "step " << step;
		EXPECT_EQ(mi, sel[step + 1]) << "step " << step;
		Window root, child;
		int rx, ry, wx = -1, wy = -1;
		unsigned mask;
		XQueryPointer(dpy, mr->d->window, &root, &child, &rx, &ry, &wx, &wy, &mask);
		EXPECT_EQ(wy, menuitem_middle_y_offset(sel[step + 1], ms)) << "the pointer rests on the new item, step " << step;
	}

	// a continuation whose last item is no pop-up
	mr->d->continuation_menu = menus_find_menu("S");
	XEvent ev = {};
	ev.type = KeyPress;
	ev.xkey.display = dpy;
	ev.xkey.keycode = XKeysymToKeycode(dpy, XK_F12);
	MenuReturn mret = {};
	double_keypress dkp = {};
	MenuItem *mi = sel[1];
	int mx = 0, my = 0;
	menu_shortcuts(mr, &mp, &mret, &ev, &mi, &dkp, &mx, &my);
	mr->d->continuation_menu = nullptr;
	EXPECT_EQ(mret.rc, MENU_NOP);
	EXPECT_EQ(mi, sel[1]);
}

// A torn-off menu moved by a scroll step moves as the window it is: the window record, the frame and the
// client's synthetic ConfigureNotify agree on the new place.
TEST(MenuBindings, TornOffMenuMovesItsWindowRecord)
{
	ensure_globals();
	MenuRoot *mr = menus_find_menu("M");
	ASSERT_NE(mr, nullptr);
	TarqWindow *fw = (TarqWindow *)calloc(1, sizeof(TarqWindow));
	fw->wins.frame = XCreateSimpleWindow(dpy, Scr.Root, 40, 50, 100, 80, 0, 0, 0);
	fw->wins.client = XCreateSimpleWindow(dpy, fw->wins.frame, 0, 0, 100, 80, 0, 0, 0);
	XSelectInput(dpy, fw->wins.client, StructureNotifyMask);
	fw->g.frame = {40, 50, 100, 80};
	// every function allowed, as for a window without hints that limit them
	fw->functions = 0xff;
	MenuParameters mp = {};
	mp.menu = mr;
	mp.tear_off_root_menu_window = fw;
	mr->d->dflags.is_tear_off_menu = 1;
	move_any_menu(mr, &mp, 300, 200);
	mr->d->dflags.is_tear_off_menu = 0;
	XSync(dpy, False);
	EXPECT_EQ(fw->g.frame.x, 300);
	EXPECT_EQ(fw->g.frame.y, 200);
	XWindowAttributes a;
	ASSERT_TRUE(XGetWindowAttributes(dpy, fw->wins.frame, &a));
	EXPECT_EQ(a.x, 300);
	EXPECT_EQ(a.y, 200);
	bool told = false;
	XEvent ev;
	while (XCheckTypedWindowEvent(dpy, fw->wins.client, ConfigureNotify, &ev))
		told = told || (ev.xconfigure.send_event && ev.xconfigure.x == 300 && ev.xconfigure.y == 200);
	EXPECT_TRUE(told) << "the client hears of its new place";
	XDestroyWindow(dpy, fw->wins.frame);
	free(fw);
}

TEST(MenuBindings, BindingMessages)
{
	ensure_globals();
	testing::internal::CaptureStderr();
	run_line("Key F1 MW A MenuClose");
	run_line("Mouse 1 M N -");
	run_line("Key F1 M A MenuMoveCursor 1 2 3");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("[tarq][menu_binding]: <<ERROR>> invalid context in combination with menu context.\n"),
		std::string::npos)
		<< err;
	EXPECT_NE(err.find("[tarq][menu_binding]: <<WARNING>> The syntax for disabling the tear off button has changed.\n"),
		std::string::npos)
		<< err;

	MenuRoot *mr = menus_find_menu("M");
	ASSERT_NE(mr, nullptr);
	menu_shortcut_action sa;
	int n = 7, sect = 0;
	char *cmd = nullptr;
	testing::internal::CaptureStderr();
	parse_menu_action(mr, "MenuMoveCursor 1 2", &sa, &n, &sect, &cmd);
	EXPECT_EQ(sa, SA_NONE);
	parse_menu_action(mr, "Frob 1", &sa, &n, &sect, &cmd);
	EXPECT_EQ(sa, SA_NONE);
	parse_menu_action(mr, "MenuCloseAndExec Echo x", &sa, &n, &sect, &cmd);
	EXPECT_EQ(sa, SA_EXEC_CMD);
	EXPECT_STREQ(cmd, "Echo x");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"[tarq][parse_menu_action]: <<ERROR>> invalid MenuMoveCursor arguments '1 2'\n"
		"[tarq][parse_menu_action]: <<ERROR>> unknown action 'Frob 1'\n");
}

TEST(MenuCommand, MissingMenus)
{
	ensure_globals();
	testing::internal::CaptureStderr();
	run_line("Menu NoSuchMenu");
	run_line("Menu");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tarq][menu_func]: <<ERROR>> No such menu NoSuchMenu\n");
}

// A key-invoked menu: the hotkey chooses and the pointer goes back; an automatic hotkey does nothing; the
// cursor keys reach the sub-menu, which opens at 67 percent of the parent's width.
TEST(MenuLoop, KeyInvokedChoices)
{
	ensure_globals();
	warp_to(600, 600);
	std::string out = key_invoked_menu({"map", "key a"});
	EXPECT_EQ(count_of(out, "[tarq][Echo]: alpha\n"), 1) << out;
	int x, y;
	pointer_at(&x, &y);
	EXPECT_EQ(x, 600);
	EXPECT_EQ(y, 600);

	out = key_invoked_menu({"map", "key b", "key Escape"});
	EXPECT_EQ(out.find("[tarq][Echo]: beta\n"), std::string::npos) << out;
	EXPECT_FALSE(any_menu_mapped());

	std::vector<std::vector<int>> maps;
	out = key_invoked_menu({"map", "key Down Down Right", "map", "key Return"}, &maps);
	EXPECT_EQ(count_of(out, "[tarq][Echo]: gamma\n"), 1) << out;
	EXPECT_EQ(out.find("[tarq][Echo]: beta\n"), std::string::npos) << out;
	ASSERT_EQ(maps.size(), 2u);
	EXPECT_EQ(maps[1][0], maps[0][0] + maps[0][2] * 67 / 100);
	EXPECT_FALSE(any_menu_mapped());
}

// User bindings come before the defaults; Escape always closes; removing the user binding brings the default back.
TEST(MenuLoop, UserBindingsOverrideDefaults)
{
	ensure_globals();
	warp_to(600, 600);
	run_line("Key Down M A MenuMoveCursor 2");
	run_line("Key Escape M A MenuMoveCursor 1");
	std::string out = key_invoked_menu({"map", "key Down Return", "map", "key Return"});
	EXPECT_EQ(count_of(out, "[tarq][Echo]: gamma\n"), 1) << out;

	out = key_invoked_menu({"map", "key Escape"});
	EXPECT_EQ(out.find("[tarq][Echo]"), std::string::npos) << out;
	EXPECT_FALSE(any_menu_mapped());

	run_line("Key Down M A -");
	run_line("Key Escape M A -");
	out = key_invoked_menu({"map", "key Down Return"});
	EXPECT_EQ(count_of(out, "[tarq][Echo]: beta\n"), 1) << out;
}

// A sticky menu centred on the screen stays open over the release of the invoking click; a double click
// runs the default action instead.
TEST(MenuLoop, StickyMenuAndDoubleClick)
{
	ensure_globals();
	warp_to(100, 100);
	run_line("MenuStyle * DoubleClickTime 30000");
	XGrabButton(dpy, 3, AnyModifier, Scr.Root, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
		GrabModeAsync, None, None);
	XSync(dpy, False);
	{
		Driver driver({"mousedown 3", "map", "mouseup 3", "key Escape"});
		XEvent trigger;
		ASSERT_TRUE(read_trigger(ButtonPress, &trigger));
		std::string out = run_triggered(trigger, "Menu M root c c Echo dbl");
		ASSERT_TRUE(driver.finish());
		ASSERT_EQ(driver.maps.size(), 1u);
		const auto &g = driver.maps[0];
		EXPECT_NEAR(g[0] + g[2] / 2, 640, 1);
		EXPECT_NEAR(g[1] + g[3] / 2, 512, 1);
		EXPECT_EQ(out.find("[tarq][Echo]: dbl\n"), std::string::npos) << out;
	}
	{
		Driver driver({"mousedown 3", "map", "mouseup 3", "click 3"});
		XEvent trigger;
		ASSERT_TRUE(read_trigger(ButtonPress, &trigger));
		std::string out = run_triggered(trigger, "Menu M root c c Echo dbl");
		ASSERT_TRUE(driver.finish());
		EXPECT_EQ(count_of(out, "[tarq][Echo]: dbl\n"), 1) << out;
	}
	EXPECT_FALSE(any_menu_mapped());
	XUngrabButton(dpy, 3, AnyModifier, Scr.Root);
	XSync(dpy, False);
	run_line("MenuStyle * DoubleClickTime 450");
}

// The pointer in the right part of a popup item opens its sub-menu after the pop-up delay; button 1
// released over an item of the sub-menu chooses it, and the whole chain closes.
TEST(MenuLoop, PointerOpensSubmenuAndChooses)
{
	ensure_globals();
	warp_to(600, 600);
	std::vector<std::vector<int>> maps;
	MenuRoot *m = menus_find_menu("M");
	MenuRoot *sub = menus_find_menu("S");
	ASSERT_NE(m, nullptr);
	ASSERT_NE(sub, nullptr);
	MenuParameters mp = {};
	mp.menu = m;
	update_menu(m, &mp);
	mp.menu = sub;
	update_menu(sub, &mp);
	const std::string sub_y = std::to_string(menuitem_middle_y_offset(m->s->last, m->s->ms));
	const std::string gamma_y = std::to_string(menuitem_middle_y_offset(sub->s->first, sub->s->ms));
	std::string out = key_invoked_menu(
		{"map", "at 0 85 " + sub_y, "map", "at 1 50 " + gamma_y, "click 1"}, &maps);
	EXPECT_EQ(count_of(out, "[tarq][Echo]: gamma\n"), 1) << out;
	EXPECT_EQ(out.find("[tarq][Echo]: beta\n"), std::string::npos) << out;
	ASSERT_EQ(maps.size(), 2u);
	EXPECT_FALSE(any_menu_mapped());
}

} // namespace

namespace {

// A second press of the invoking key within the double-click time runs the default action; a popup item
// whose menu does not exist runs the missing-sub-menu function and shows the menu it made.
TEST(MenuLoop, DoubleKeyPressAndMissingSubmenu)
{
	ensure_globals();
	warp_to(600, 600);
	run_line("MenuStyle * DoubleClickTime 30000");
	std::string out = key_invoked_menu({"map", "key F9"}, nullptr, "Menu M Echo twice");
	EXPECT_EQ(count_of(out, "[tarq][Echo]: twice\n"), 1) << out;
	EXPECT_FALSE(any_menu_mapped());
	run_line("MenuStyle * DoubleClickTime 450");

	for (const char *line : {"AddToMenu D MissingSubmenuFunction AddToMenu Ghost \"Made\" Echo made",
			 "+ \"Ghost\" Popup Ghost"})
		run_line(line);
	out = key_invoked_menu({"map", "key Right", "map", "key Return"}, nullptr, "Menu D");
	EXPECT_EQ(count_of(out, "[tarq][Echo]: made\n"), 1) << out;
	EXPECT_FALSE(any_menu_mapped());

	// a complex function gets the menu name as its argument, once for the visit
	for (const char *line : {"AddToFunc MakeIt", "+ I Echo making $0", "+ I AddToMenu $0 \"Made2\" Echo made2",
			 "AddToMenu E MissingSubmenuFunction MakeIt", "+ \"Ghost2\" Popup Ghost2"})
		run_line(line);
	out = key_invoked_menu({"map", "key Right", "map", "key Return"}, nullptr, "Menu E");
	EXPECT_EQ(count_of(out, "[tarq][Echo]: making Ghost2\n"), 1) << out;
	EXPECT_EQ(count_of(out, "[tarq][Echo]: made2\n"), 1) << out;
	EXPECT_FALSE(any_menu_mapped());
}

} // namespace

namespace {

// At the right edge of the screen the sub-menu does not fit on the right and opens on the left of its parent.
TEST(MenuLoop, SubmenuOpensLeftAtScreenEdge)
{
	ensure_globals();
	warp_to(1275, 600);
	std::vector<std::vector<int>> maps;
	std::string out = key_invoked_menu({"map", "key Down Down Right", "map", "key Escape"}, &maps);
	ASSERT_EQ(maps.size(), 2u) << out;
	EXPECT_EQ(maps[0][0] + maps[0][2], 1280);
	EXPECT_LE(maps[1][0] + maps[1][2], maps[0][0] + 3);
	EXPECT_GE(maps[1][0], 0);
	EXPECT_FALSE(any_menu_mapped());
}

} // namespace

namespace {

// A click on a popup item posts its sub-menu, which stays open without a held button; a click in it chooses.
TEST(MenuLoop, ClickPostsSubmenu)
{
	ensure_globals();
	warp_to(600, 600);
	MenuRoot *m = menus_find_menu("M");
	MenuRoot *sub = menus_find_menu("S");
	ASSERT_NE(m, nullptr);
	ASSERT_NE(sub, nullptr);
	MenuParameters mp = {};
	mp.menu = m;
	update_menu(m, &mp);
	mp.menu = sub;
	update_menu(sub, &mp);
	const std::string sub_y = std::to_string(menuitem_middle_y_offset(m->s->last, m->s->ms));
	const std::string gamma_y = std::to_string(menuitem_middle_y_offset(sub->s->first, sub->s->ms));
	// the menu loop reads the pointer move before the click comes, or finds the move and the whole click queued
	for (bool is_queued : {false, true})
	{
		std::vector<std::string> steps = {"map", "at 0 30 " + sub_y, "click 1", "map", "at 1 50 " + gamma_y, "click 1"};
		if (is_queued)
		{
			steps.insert(steps.begin() + 3, "cont");
			steps.insert(steps.begin() + 1, "stop");
		}
		std::vector<std::vector<int>> maps;
		std::string out = key_invoked_menu(steps, &maps);
		EXPECT_EQ(count_of(out, "[tarq][Echo]: gamma\n"), 1) << "queued " << is_queued << ": " << out;
		EXPECT_EQ(maps.size(), 2u) << "queued " << is_queued;
		EXPECT_FALSE(any_menu_mapped());
	}
}

} // namespace

namespace {

// A menu opened by a command chosen from a menu runs after the first menu has closed, and takes keys through
// the keyboard grab the first invocation still holds.
TEST(MenuLoop, MenuChosenFromMenu)
{
	ensure_globals();
	warp_to(600, 600);
	run_line("AddToMenu R \"Open\" Menu S");
	std::vector<std::vector<int>> maps;
	std::string out = key_invoked_menu({"map", "key Return", "map", "key Return"}, &maps, "Menu R");
	EXPECT_EQ(count_of(out, "[tarq][Echo]: gamma\n"), 1) << out;
	EXPECT_EQ(maps.size(), 2u);
	EXPECT_FALSE(any_menu_mapped());
	int x, y;
	pointer_at(&x, &y);
	EXPECT_EQ(x, 600);
	EXPECT_EQ(y, 600);
}

} // namespace

namespace {

// With RemoveSubmenus, leaving a sub-menu with a key closes it at once.
TEST(MenuLoop, RemoveSubmenusClosesOnKeyLeave)
{
	ensure_globals();
	warp_to(600, 600);
	for (const char *line : {"MenuStyle RM RemoveSubmenus", "AddToMenu P \"Sub\" Popup S", "+ \"Other\" Nop",
			 "ChangeMenuStyle RM P"})
		run_line(line);
	std::vector<std::vector<int>> maps;
	std::string out =
		key_invoked_menu({"map", "key Right", "map", "key Left", "unmap", "key Escape"}, &maps, "Menu P");
	EXPECT_EQ(maps.size(), 2u) << out;
	EXPECT_FALSE(any_menu_mapped());
}

} // namespace
