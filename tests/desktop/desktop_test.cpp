// The installed desktop: tarq with its system configuration, its defaults and its setup dialogs, started as a new user would.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <dirent.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "pixels.h"
#include "wm_process.h"
#include "wm_session.h"
#include "wm_waits.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

using tarq_test::children_of;
using tarq_test::class_of;
using tarq_test::run_capture;
using wmtest::cardinals;

long now_ms()
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

std::string slurp(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

struct Geo
{
	int x = 0, y = 0, w = 0, h = 0;
	bool operator==(const Geo &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream &operator<<(std::ostream &o, const Geo &g)
{
	return o << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

// Position relative to the root and size of w.
Geo geometry(Display *d, Window w)
{
	Window root, child;
	int x, y;
	unsigned int width, height, bw, depth;
	Geo g;
	if (XGetGeometry(d, w, &root, &x, &y, &width, &height, &bw, &depth) &&
		XTranslateCoordinates(d, w, root, 0, 0, &g.x, &g.y, &child))
	{
		g.w = (int)width;
		g.h = (int)height;
	}
	return g;
}


bool viewable(Display *d, Window w)
{
	XWindowAttributes a;
	return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Whether w is viewable. Its ancestors below the root are watched first: the map that makes w viewable may be
// that of a window of its frame, of which the connection hears nothing otherwise, and a wait would not look again.
bool is_shown(Display *d, Window w)
{
	Window root = DefaultRootWindow(d);
	for (Window p = w;;)
	{
		Window r, parent, *children = nullptr;
		unsigned int n = 0;
		if (!XQueryTree(d, p, &r, &parent, &children, &n))
		{
			break;
		}
		if (children != nullptr)
		{
			XFree(children);
		}
		if (parent == None || parent == root)
		{
			break;
		}
		XSelectInput(d, parent, SubstructureNotifyMask);
		p = parent;
	}
	return viewable(d, w);
}

// A viewable window of that WM_CLASS class below w (w itself included), or None.
Window find_class(Display *d, Window w, const std::string &cls, int depth = 4, bool watch = false)
{
	if (class_of(d, w) == cls && is_shown(d, w))
	{
		return w;
	}
	if (depth == 0)
	{
		return None;
	}
	// with watch, a window created, reparented or mapped below w from now on sends the connection an event
	if (watch)
	{
		XSelectInput(d, w, SubstructureNotifyMask);
	}
	for (Window k : children_of(d, w))
	{
		if (Window f = find_class(d, k, cls, depth - 1, watch))
		{
			return f;
		}
	}
	return None;
}

std::vector<std::string> utf8_list(Display *d, Window w, const char *name)
{
	Atom actual;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	std::vector<std::string> out;
	if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &actual, &format,
		    &n, &after, &data) == Success &&
		data && format == 8)
	{
		for (unsigned long at = 0; at < n; at += out.back().size() + 1)
		{
			out.push_back((const char *)data + at);
		}
	}
	if (data)
	{
		XFree(data);
	}
	return out;
}

void xdotool(const std::string &args)
{
	int status = 0;
	run_capture("xdotool " + args, &status);
	EXPECT_EQ(status, 0) << args;
}

// A drag with button 1 from (x, y) by the relative moves, made with fake input in one write of this connection. A
// move or resize drawn as an outline grabs the server when it starts, and fake input that another client sends in
// several writes (xdotool writes each step apart) could then wait behind that grab for good, while the grab waits
// for the release. The server takes one write of a client's requests before it serves another client, so every
// step, the release too, is in before tarq's grab.
void drag(Display *d, int x, int y, const std::vector<std::pair<int, int>> &moves)
{
	XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
	XTestFakeButtonEvent(d, 1, True, CurrentTime);
	for (const auto &[dx, dy] : moves)
	{
		XTestFakeRelativeMotionEvent(d, dx, dy, CurrentTime);
	}
	XTestFakeButtonEvent(d, 1, False, CurrentTime);
	XFlush(d);
}

// The processes that tarq (parent) started as that program: their command lines, each split at its NULs.
std::vector<std::vector<std::string>> children_named(pid_t parent, const std::string &comm)
{
	std::vector<std::vector<std::string>> out;
	DIR *proc = opendir("/proc");
	if (!proc)
	{
		return out;
	}
	while (struct dirent *e = readdir(proc))
	{
		if (e->d_name[0] < '1' || e->d_name[0] > '9')
		{
			continue;
		}
		std::string dir = std::string("/proc/") + e->d_name;
		std::string stat = slurp(dir + "/stat");
		size_t open = stat.find('('), close = stat.rfind(')');
		if (open == std::string::npos || close == std::string::npos)
		{
			continue;
		}
		int ppid = 0;
		char state;
		if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != parent ||
			stat.substr(open + 1, close - open - 1) != comm)
		{
			continue;
		}
		std::vector<std::string> args;
		std::string cmd = slurp(dir + "/cmdline");
		for (size_t at = 0; at < cmd.size(); at = cmd.find('\0', at) + 1)
		{
			args.push_back(cmd.c_str() + at);
			if (cmd.find('\0', at) == std::string::npos)
			{
				break;
			}
		}
		out.push_back(args);
	}
	closedir(proc);
	return out;
}

// An installed tarq on a screen of its own, with a fresh home. Clients are windows of the test's connection.
class Desktop : public testing::Test
{
protected:
	void SetUp() override
	{
		srv.make_current();
		d = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(d, nullptr);
		// windows of other clients come and go while the tree is read
		XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
		XWarpPointer(d, None, root(), 0, 0, 0, 0, 1000, 400);
		XSync(d, False);
	}

	void TearDown() override
	{
		if (wm)
		{
			EXPECT_TRUE(wm->alive()) << wm->err();
		}
		wm.reset();
		XCloseDisplay(d);
	}

	Window root() const { return DefaultRootWindow(d); }

	// Starts the installed tarq as a user without any configuration would (HOME only), or with config as
	// ~/.tarq/config, and returns once start-up is complete (the start-up grab of the pointer is released).
	void start(const std::string &config = "")
	{
		if (!config.empty())
		{
			mkdir((home.path + "/.tarq").c_str(), 0700);
			home.write(".tarq/config", config);
		}
		wmtest::ManagerWatch watch(d, 0);
		wm = std::make_unique<wmtest::WmProcess>(std::vector<std::string>{}, std::map<std::string, std::string>{
										{"HOME", home_dir.empty() ? home.path : home_dir}, {"DISPLAY", srv.display()}},
			"", DESKTOP_PREFIX "/bin/tarq");
		ASSERT_NE(watch.wait_manager(20000), (Window)None) << wm->err() << " exit " << wm->wait_exit(100);
		ASSERT_TRUE(wmtest::wait_startup_complete(d)) << wm->err();
		XSelectInput(d, root(), StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
		XSync(d, False);
	}

	// Waits until done() holds, looking again after every event of the test's connection; events are
	// handed to seen() first. False when the deadline passes.
	bool wait_until(const std::function<bool()> &done, const std::function<void(const XEvent &)> &seen = nullptr,
		int timeout_ms = 20000)
	{
		long end = now_ms() + timeout_ms;
		XSync(d, False);
		while (!done())
		{
			while (XPending(d))
			{
				XEvent ev;
				XNextEvent(d, &ev);
				if (seen)
				{
					seen(ev);
				}
			}
			if (done())
			{
				return true;
			}
			long left = end - now_ms();
			if (left <= 0)
			{
				return false;
			}
			// the round trips of done() may have read events that came after its answers into the queue: those
			// are looked at before any wait on the connection, which would not see them
			if (XQLength(d) > 0)
			{
				continue;
			}
			struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
			poll(&p, 1, (int)left);
		}
		return true;
	}

	Window wait_class(const std::string &cls, Window below = None)
	{
		Window found = None;
		// the root's substructure is watched already; a window swallowed by a module is looked for again when
		// something changes inside that module's window
		wait_until([&] { return (found = find_class(d, below ? below : root(), cls, 4, below != None)) != None; });
		return found;
	}

	// The classes of the system configuration's modules, the task bar first.
	static constexpr const char *modules[] = {"TarqTaskBar", "TarqPager", "TarqButtons", "TarqIconMan"};

	// Adds the frames of those modules to frames, in that order, once each module's window is framed and shows:
	// a window found before tarq has framed it would stand for its frame.
	void wait_module_frames(std::vector<Window> &frames)
	{
		for (const char *cls : modules)
		{
			Window m = wait_class(cls);
			ASSERT_NE(m, (Window)None) << cls << "\n" << wm->err();
			Window frame = None;
			ASSERT_TRUE(wait_until([&] { return (frame = wmtest::top_of(d, m)) != m && is_shown(d, m); }))
				<< cls << "\n" << wm->err();
			frames.push_back(frame);
		}
	}

	// A client window of the test's connection that takes part in WM_DELETE_WINDOW, with the Motif hints when
	// motif is not empty; returns once its frame is mapped.
	Window client(const std::string &title, int w, int h, bool us_position = false, int x = 0, int y = 0,
		const std::vector<long> &motif = {})
	{
		Window c = XCreateSimpleWindow(d, root(), x, y, w, h, 0, 0, WhitePixel(d, 0));
		XStoreName(d, c, title.c_str());
		XClassHint ch = {(char *)"desktoptest", (char *)"DesktopTest"};
		XSetClassHint(d, c, &ch);
		XSizeHints size = {};
		size.flags = us_position ? USPosition : 0;
		size.x = x;
		size.y = y;
		XSetWMNormalHints(d, c, &size);
		Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
		XSetWMProtocols(d, c, &del, 1);
		if (!motif.empty())
		{
			Atom hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
			XChangeProperty(d, c, hints, hints, 32, PropModeReplace, (const unsigned char *)motif.data(),
				(int)motif.size());
		}
		XSelectInput(d, c, StructureNotifyMask | FocusChangeMask);
		XMapWindow(d, c);
		EXPECT_TRUE(wait_until([&] { return is_shown(d, c) && wmtest::top_of(d, c) != c; })) << wm->err();
		return c;
	}

	// Every event tarq received before this call has been handled when it returns: a resize request of a
	// window of ours is answered in turn.
	void barrier()
	{
		if (!fence)
		{
			fence = client("fence", 40, 40, true, 960, 700);
		}
		fence_w = fence_w == 40 ? 41 : 40;
		XResizeWindow(d, fence, fence_w, 40);
		bool answered = false;
		EXPECT_TRUE(wait_until([&] { return answered; },
			[&](const XEvent &e) {
				answered = answered || (e.type == ConfigureNotify && e.xconfigure.window == fence &&
							  e.xconfigure.width == fence_w);
			}))
			<< wm->err();
	}

	// The title-button windows of a frame: mapped children as high as the title and at most as wide, left to right.
	std::vector<Window> title_buttons(Window frame, Window title)
	{
		Geo t = geometry(d, title);
		std::vector<std::pair<int, Window>> found;
		for (Window k : children_of(d, frame))
		{
			Geo g = geometry(d, k);
			if (k != title && viewable(d, k) && g.y == t.y && g.h == t.h && g.w <= t.h)
			{
				found.push_back({g.x, k});
			}
		}
		std::sort(found.begin(), found.end());
		std::vector<Window> out;
		for (auto &f : found)
		{
			out.push_back(f.second);
		}
		return out;
	}

	// The title bar of a frame: its widest mapped child between the top side and the client.
	Window title_of(Window frame, Window c)
	{
		Geo cg = geometry(d, c), fg = geometry(d, frame);
		Window best = None;
		int widest = 0;
		for (Window k : children_of(d, frame))
		{
			Geo g = geometry(d, k);
			if (viewable(d, k) && g.y > fg.y && g.y + g.h <= cg.y && g.w > widest)
			{
				best = k;
				widest = g.w;
			}
		}
		return best;
	}

	// The next menu that open() maps on the root, or None: tarq maps its menus itself, as windows of the root
	// without children and larger than the size window.
	Window wait_menu(const std::function<void()> &open)
	{
		Window menu = None;
		open();
		wait_until([&] { return menu != None; },
			[&](const XEvent &e) {
				if (e.type == MapNotify && e.xmap.event == root() && children_of(d, e.xmap.window).empty() &&
					geometry(d, e.xmap.window).h > 40)
				{
					menu = e.xmap.window;
				}
			});
		return menu;
	}

	// The focused window's button in the task bar: the longest run of colorset 5's background along a row of
	// the bar, in root coordinates (height 1, at the run's row); width 0 while there is none of 20 pixels.
	Geo focused_task_button(Window bar)
	{
		Geo g = geometry(d, bar), best = {0, 0, 0, 1};
		std::vector<unsigned long> px = tarq_test::pixels24(d, bar, g.w, g.h);
		for (int y = 0; y < g.h; y++)
		{
			for (int x = 0, run = 0; x < g.w; x++)
			{
				run = (px[(size_t)y * g.w + x] & 0xffffff) == 0x4a78a8 ? run + 1 : 0;
				if (run > best.w)
				{
					best = {g.x + x - run + 1, g.y + y, run, 1};
				}
			}
		}
		return best.w >= 20 ? best : Geo{0, 0, 0, 1};
	}

	void click_at(int x, int y, int button = 1)
	{
		xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
	}

	std::vector<long> active() { return cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW); }

	tarq_test::XServer srv{{"-screen", "0", "1024x768x24"}};
	Display *d = nullptr;
	wmtest::TempDir home;
	// HOME for tarq when not empty (a folder below home), else home itself
	std::string home_dir;
	std::unique_ptr<wmtest::WmProcess> wm;
	Window fence = None;
	int fence_w = 40;
};

// A new user's first start: the system configuration's desktop, with every module up and nothing reported.
TEST_F(Desktop, SystemConfigurationStartsEveryModuleWithoutAnError)
{
	ASSERT_NO_FATAL_FAILURE(start());
	for (const char *cls : {"TarqTaskBar", "TarqPager", "TarqButtons", "TarqIconMan"})
	{
		EXPECT_NE(wait_class(cls), (Window)None) << cls << "\n" << wm->err();
	}
	// the clock sits in the button bar
	Window bar = wait_class("TarqButtons");
	ASSERT_NE(bar, (Window)None);
	Window clock = wait_class("XClock", bar);
	EXPECT_NE(clock, (Window)None) << wm->err();
	EXPECT_EQ(wmtest::top_of(d, clock), wmtest::top_of(d, bar));
	EXPECT_EQ(utf8_list(d, root(), "_NET_DESKTOP_NAMES"), (std::vector<std::string>{"Main", "Work", "Web", "Games"}));
	EXPECT_EQ(cardinals(d, root(), "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{4});
	Window c = client("A", 300, 200);
	EXPECT_NE(wmtest::top_of(d, c), c);
	EXPECT_EQ(wm->err(), "");
}

// On the system configuration's desktop a window made full screen by its client covers the whole screen above
// every module (pager, button bar, task bar, icon manager), and goes back under the task bar when it leaves full
// screen.
TEST_F(Desktop, FullScreenWindowStacksAboveEveryModule)
{
	ASSERT_NO_FATAL_FAILURE(start());
	std::vector<Window> module_frames;
	ASSERT_NO_FATAL_FAILURE(wait_module_frames(module_frames));
	Window c = client("Full", 300, 200);
	Window frame = wmtest::top_of(d, c);
	auto request = [&](long action) {
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = c;
		ev.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
		ev.xclient.format = 32;
		ev.xclient.data.l[0] = action;
		ev.xclient.data.l[1] = (long)XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
		XSendEvent(d, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
		XSync(d, False);
	};
	// The stacking order of the root's children, bottom first, as positions of the frames: every comparison
	// reads one snapshot, and the wait is for the order that proves the behaviour (a restack of tarq's may
	// still be on its way when the geometry has come).
	std::vector<Window> order;
	auto position = [&](Window w) { return (int)(std::find(order.begin(), order.end(), w) - order.begin()); };
	auto above_every_module = [&] {
		order = children_of(d, root());
		for (Window m : module_frames)
		{
			if (position(frame) <= position(m) || position(m) == (int)order.size())
			{
				return false;
			}
		}
		return position(frame) < (int)order.size();
	};
	auto stacking = [&] {
		std::string text;
		for (size_t i = 0; i < module_frames.size(); i++)
		{
			text += std::string(modules[i]) + " at " + std::to_string(position(module_frames[i])) + ", ";
		}
		return text + "the window at " + std::to_string(position(frame)) + " of " + std::to_string(order.size());
	};
	request(1);
	EXPECT_TRUE(wait_until([&] { return geometry(d, c) == (Geo{0, 0, 1024, 768}); })) << geometry(d, c);
	barrier();
	EXPECT_TRUE(wait_until(above_every_module)) << stacking();
	request(0);
	EXPECT_TRUE(wait_until([&] { return geometry(d, c).w == 300; })) << geometry(d, c);
	barrier();
	// the task bar is the module that stays on top of ordinary windows
	EXPECT_TRUE(wait_until([&] {
		order = children_of(d, root());
		return position(frame) < position(module_frames[0]) && position(module_frames[0]) < (int)order.size();
	})) << stacking();
	EXPECT_EQ(wm->err(), "");
}

// After a Restart, which starts the modules again after the programs' windows are back, a maximized window still
// covers the pager, the button bar and the icon manager, and the task bar stays above it.
TEST_F(Desktop, AfterARestartAMaximizedWindowStillCoversTheModules)
{
	ASSERT_NO_FATAL_FAILURE(start());
	std::vector<Window> first_frames;
	ASSERT_NO_FATAL_FAILURE(wait_module_frames(first_frames));
	Window c = client("Max", 300, 200);
	tarq_test::run_capture("wmctrl -i -r " + std::to_string(c) + " -b add,maximized_vert,maximized_horz");
	ASSERT_TRUE(wait_until([&] { return geometry(d, wmtest::top_of(d, c)).w == 1024; })) << wm->err();
	ASSERT_NE(wait_menu([&] { xdotool("key alt+F1"); }), (Window)None) << wm->err();
	// made once the menu is seen: it selects the root's events it waits for
	wmtest::ManagerWatch watch(d, 0);
	// the frames made after the restart are told by their creation, not by their ids: the new tarq's
	// connection may be given the ids of the old one, and a new frame can have the id of an old one
	XSelectInput(d, root(), StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
	xdotool("key r");
	ASSERT_NE(watch.wait_manager(20000), (Window)None) << wm->err();
	std::set<Window> created;
	auto note = [&](const XEvent &ev) {
		if (ev.type == CreateNotify && ev.xcreatewindow.parent == root())
		{
			created.insert(ev.xcreatewindow.window);
		}
		else if (ev.type == DestroyNotify)
		{
			created.erase(ev.xdestroywindow.window);
		}
	};
	// the modules' new frames, looked for again at each creation, map and change under the root
	std::vector<Window> frames(4, None);
	ASSERT_TRUE(wait_until(
		[&] {
			for (size_t i = 0; i < 4; i++)
			{
				Window m = find_class(d, root(), modules[i]);
				Window f = m != None ? wmtest::top_of(d, m) : None;
				if (f == None || f == m || created.count(f) == 0)
				{
					return false;
				}
				frames[i] = f;
			}
			return true;
		},
		note, 60000))
		<< wm->err();
	barrier();
	std::vector<Window> order = children_of(d, root());
	auto position = [&](Window w) { return (int)(std::find(order.begin(), order.end(), w) - order.begin()); };
	Window frame = wmtest::top_of(d, c);
	EXPECT_LT(position(frame), position(frames[0])) << modules[0];
	for (size_t i = 1; i < 4; i++)
	{
		EXPECT_GT(position(frame), position(frames[i])) << modules[i];
	}
	EXPECT_EQ(geometry(d, frame).w, 1024);
}

// Choosing a window in the window list (middle button on the desktop) shows its desk and focuses it.
TEST_F(Desktop, TheWindowListShowsTheChosenWindowWithTheFocus)
{
	ASSERT_NO_FATAL_FAILURE(start());
	auto desk = [&] { return cardinals(d, root(), "_NET_CURRENT_DESKTOP"); };
	client("one", 300, 200);
	xdotool("key ctrl+alt+Right");
	ASSERT_TRUE(wait_until([&] { return desk() == std::vector<long>{1}; })) << wm->err();
	Window two = client("two", 300, 200);
	xdotool("key ctrl+alt+Left");
	ASSERT_TRUE(wait_until([&] { return desk() == std::vector<long>{0}; })) << wm->err();
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 600 click 2"); }), (Window)None) << wm->err();
	// the items are numbered from 0 in window-list order: "two" is item 1
	xdotool("key 1");
	EXPECT_TRUE(wait_until([&] {
		return desk() == std::vector<long>{1} &&
		       cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW) == std::vector<long>{(long)two};
	})) << wm->err();
	EXPECT_EQ(wm->err(), "");
}

// The module entries of the root menu start a module that is not running as the desktop starts it, and bring a
// running one forward instead of starting it twice.
TEST_F(Desktop, TheModuleMenuStartsAMissingModuleAndNeverASecondCopy)
{
	ASSERT_NO_FATAL_FAILURE(start("Read " DESKTOP_DATADIR "/config\nDestroyFunc StartFunction\nAddToFunc StartFunction\n"
				      "+ I Module TarqTaskBar\n"));
	ASSERT_NE(wait_class("TarqTaskBar"), (Window)None) << wm->err();
	auto choose = [&](const std::string &key) {
		ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 600 click 1"); }), (Window)None) << wm->err();
		ASSERT_NE(wait_menu([&] { xdotool("key m"); }), (Window)None) << wm->err();
		xdotool("key " + key);
		barrier();
	};
	// the pager is not running: the menu starts it for the desktop's four desks
	ASSERT_NO_FATAL_FAILURE(choose("p"));
	EXPECT_NE(wait_class("TarqPager"), (Window)None) << wm->err();
	std::vector<std::vector<std::string>> pagers = children_named(wm->pid(), "TarqPager");
	ASSERT_EQ(pagers.size(), 1u);
	ASSERT_GE(pagers[0].size(), 2u);
	EXPECT_EQ(std::vector<std::string>(pagers[0].end() - 2, pagers[0].end()), (std::vector<std::string>{"0", "3"}));
	// chosen again, and the task bar that was there from the start: still one of each
	ASSERT_NO_FATAL_FAILURE(choose("p"));
	ASSERT_NO_FATAL_FAILURE(choose("t"));
	EXPECT_EQ(children_named(wm->pid(), "TarqPager").size(), 1u);
	EXPECT_EQ(children_named(wm->pid(), "TarqTaskBar").size(), 1u);
	// the console, from the module menu and from the root menu's "Issue tarq commands": one, once its
	// terminal shows
	ASSERT_NO_FATAL_FAILURE(choose("c"));
	ASSERT_NE(wait_class("XTerm"), (Window)None) << wm->err();
	ASSERT_NO_FATAL_FAILURE(choose("c"));
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 600 click 1"); }), (Window)None) << wm->err();
	xdotool("key 4");
	barrier();
	EXPECT_EQ(children_named(wm->pid(), "TarqConsole").size(), 1u);
	EXPECT_EQ(wm->err(), "");
}

// The quick setup's choice of two desks is followed by the desk keys: Ctrl-Alt-Right goes round desks 0 and 1.
TEST_F(Desktop, TheQuickSetupsDeskCountIsFollowedByTheDeskKeys)
{
	ASSERT_NO_FATAL_FAILURE(start());
	for (const char *cls : {"TarqTaskBar", "TarqPager", "TarqButtons", "TarqIconMan"})
	{
		ASSERT_NE(wait_class(cls), (Window)None) << cls << "\n" << wm->err();
	}
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 600 click 1"); }), (Window)None) << wm->err();
	xdotool("key 3");
	Window script = wait_class("TarqScript");
	ASSERT_NE(script, (Window)None) << wm->err();
	std::vector<Window> widgets = children_of(d, script);
	ASSERT_GE(widgets.size(), 13u);
	auto click_at = [&](int x, int y) { xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
	// the desk count's option button opens its five choices (1, 2, 4, 6, 8) with the current one over itself
	Geo button = geometry(d, widgets[5]);
	Window popup = None;
	click_at(button.x + button.w / 2, button.y + button.h / 2);
	ASSERT_TRUE(wait_until([&] { return popup != None; },
		[&](const XEvent &e) {
			if (e.type == MapNotify && e.xmap.override_redirect)
			{
				popup = e.xmap.window;
			}
		}))
		<< wm->err();
	Geo choices = geometry(d, popup);
	click_at(choices.x + choices.w / 2, choices.y + choices.h * 3 / 10);
	Geo apply = geometry(d, widgets[11]);
	click_at(apply.x + apply.w / 2, apply.y + apply.h / 2);
	ASSERT_TRUE(wait_until([&] { return cardinals(d, root(), "_NET_NUMBER_OF_DESKTOPS") == std::vector<long>{2}; }))
		<< wm->err();
	// The desk count is the apply's first command; the desk keys are bound by the next ones, before the pager is
	// started again for the two desks. A key pressed before tarq grabbed it anew was lost.
	auto pager_for_two_desks = [&] {
		for (const std::vector<std::string> &args : children_named(wm->pid(), "TarqPager"))
		{
			if (args.size() >= 2 && std::vector<std::string>(args.end() - 2, args.end()) ==
						    std::vector<std::string>{"0", "1"})
			{
				return true;
			}
		}
		return false;
	};
	ASSERT_TRUE(wait_until(pager_for_two_desks)) << wm->err();
	ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm->err();
	for (long want : {1, 0, 1})
	{
		xdotool("key ctrl+alt+Right");
		EXPECT_TRUE(wait_until([&] { return cardinals(d, root(), "_NET_CURRENT_DESKTOP") == std::vector<long>{want}; }))
			<< "after Ctrl-Alt-Right: " << cardinals(d, root(), "_NET_CURRENT_DESKTOP")[0];
	}
	xdotool("key ctrl+alt+Left");
	EXPECT_TRUE(wait_until([&] { return cardinals(d, root(), "_NET_CURRENT_DESKTOP") == std::vector<long>{0}; }));
	EXPECT_EQ(wm->err(), "");
}

// A dock that reserves the top edge and the task bar's bottom edge are both kept free by maximize: the dock stays
// bare where it put itself, and a maximized window fits between the two.
TEST_F(Desktop, MaximizeKeepsOutOfADocksStrutAndTheTaskBar)
{
	ASSERT_NO_FATAL_FAILURE(start());
	ASSERT_NE(wait_class("TarqTaskBar"), (Window)None) << wm->err();
	Window dock = XCreateSimpleWindow(d, root(), 0, 0, 1024, 40, 0, 0, WhitePixel(d, 0));
	Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
	XChangeProperty(d, dock, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
		(unsigned char *)&type, 1);
	long strut[4] = {0, 0, 40, 0};
	XChangeProperty(d, dock, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
		(unsigned char *)strut, 4);
	XSizeHints size = {};
	size.flags = USPosition;
	XSetWMNormalHints(d, dock, &size);
	XMapWindow(d, dock);
	ASSERT_TRUE(wait_until([&] {
		std::vector<long> area = cardinals(d, root(), "_NET_WORKAREA");
		return area.size() >= 4 && area[1] == 40 && area[1] + area[3] == 768 - 23;
	})) << wm->err();
	Window c = client("A", 300, 200);
	tarq_test::run_capture("wmctrl -i -r " + std::to_string(c) + " -b add,maximized_vert,maximized_horz");
	Window frame = wmtest::top_of(d, c);
	EXPECT_TRUE(tarq_test::round_trips_until(d, [&] {
		Geo g = geometry(d, frame);
		return g.y == 40 && g.y + g.h == 768 - 23 && g.w == 1024;
	})) << geometry(d, frame) << "\n" << wm->err();
	EXPECT_EQ(geometry(d, wmtest::top_of(d, dock)), (Geo{0, 0, 1024, 40}));
	EXPECT_EQ(wm->err(), "");
}

// An iconified window shows as its task-bar button and its icon-manager line only: no icon on the desktop.
TEST_F(Desktop, AnIconifiedWindowGetsNoDesktopIcon)
{
	ASSERT_NO_FATAL_FAILURE(start());
	for (const char *cls : {"TarqTaskBar", "TarqPager", "TarqButtons", "TarqIconMan"})
	{
		ASSERT_NE(wait_class(cls), (Window)None) << cls << "\n" << wm->err();
	}
	// the clock goes into the button bar through the root (managed, given up, taken by the bar) after the bar
	// shows: the windows of the root are counted once it is in and tarq has served its way there
	ASSERT_NE(wait_class("XClock", wait_class("TarqButtons")), (Window)None) << wm->err();
	Window c = client("A", 300, 200);
	barrier();
	auto shown = [&] {
		std::vector<Window> out;
		for (Window k : children_of(d, root()))
		{
			if (viewable(d, k))
			{
				out.push_back(k);
			}
		}
		return out;
	};
	std::vector<Window> before = shown();
	xdotool("windowminimize " + std::to_string(c));
	EXPECT_EQ(wmtest::wait_wm_state(d, c, IconicState), IconicState) << wm->err();
	barrier();
	// only the frame has gone
	std::vector<Window> after = shown();
	before.erase(std::find(before.begin(), before.end(), wmtest::top_of(d, c)));
	EXPECT_EQ(after, before);
	EXPECT_EQ(wm->err(), "");
}

// The focused window's task-bar button is drawn in the plain colours of its colorset: a run of pixels of colorset
// 5's background along the button, where a checkerboard of two colours had none.
TEST_F(Desktop, TheFocusedTaskBarButtonIsPlain)
{
	ASSERT_NO_FATAL_FAILURE(start());
	Window bar = wait_class("TarqTaskBar");
	ASSERT_NE(bar, (Window)None) << wm->err();
	client("A", 300, 200);
	Geo g = geometry(d, bar);
	auto longest_run = [&] {
		std::vector<unsigned long> px = tarq_test::pixels24(d, bar, g.w, g.h);
		int best = 0;
		for (int y = 0; y < g.h; y++)
		{
			int run = 0;
			for (int x = 0; x < g.w; x++)
			{
				run = (px[(size_t)y * g.w + x] & 0xffffff) == 0x4a78a8 ? run + 1 : 0;
				best = std::max(best, run);
			}
		}
		return best;
	};
	EXPECT_TRUE(tarq_test::round_trips_until(d, [&] { return longest_run() >= 20; })) << longest_run();
	EXPECT_EQ(wm->err(), "");
}

// A click on a window's line in the icon manager does what the task bar does: a covered window comes forward
// with the focus, a click on the focused one iconifies it, and one more brings it back.
TEST_F(Desktop, TheIconManagerBringsACoveredWindowForwardOrIconifiesTheFocusedOne)
{
	ASSERT_NO_FATAL_FAILURE(start());
	Window man = wait_class("TarqIconMan");
	ASSERT_NE(man, (Window)None) << wm->err();
	// the fence first, so that the lines are there before the clicks: A, B and fence by name, 16 pixels each
	barrier();
	Window a = client("A", 400, 300, true, 100, 100);
	Window b = client("B", 400, 300, true, 150, 150);
	auto active = [&] { return cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW); };
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)b} && geometry(d, man).h == 48; }))
		<< wm->err();
	Geo m = geometry(d, man);
	// B's line is drawn focused
	ASSERT_TRUE(tarq_test::round_trips_until(d, [&] { return (tarq_test::pixel_at(d, man, 40, 24) & 0xffffff) == 0x4a78a8; }));
	auto click_a = [&] { xdotool("mousemove " + std::to_string(m.x + 80) + " " + std::to_string(m.y + 8) + " click 1"); };
	// the stacking order of the root's children, bottom first, as positions of the frames
	auto position = [&](Window w) {
		std::vector<Window> order = children_of(d, root());
		return (int)(std::find(order.begin(), order.end(), wmtest::top_of(d, w)) - order.begin());
	};
	click_a();
	EXPECT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a}; })) << wm->err();
	barrier();
	EXPECT_EQ(wmtest::wm_state_of(d, a), NormalState);
	EXPECT_GT(position(a), position(b));
	click_a();
	EXPECT_EQ(wmtest::wait_wm_state(d, a, IconicState), IconicState) << wm->err();
	click_a();
	EXPECT_EQ(wmtest::wait_wm_state(d, a, NormalState), NormalState) << wm->err();
	EXPECT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a}; })) << wm->err();
	EXPECT_EQ(wm->err(), "");
}

// A program's splash screen on the desktop shows in the middle of the screen without a frame, leaves the focus
// where it was and gets no icon-manager line.
TEST_F(Desktop, ASplashScreenIsCentredUnfocusedAndNotListed)
{
	ASSERT_NO_FATAL_FAILURE(start());
	Window man = wait_class("TarqIconMan");
	ASSERT_NE(man, (Window)None) << wm->err();
	// the clock has a line of its own until the button bar has swallowed it
	Window bar = wait_class("TarqButtons");
	ASSERT_NE(bar, (Window)None) << wm->err();
	ASSERT_TRUE(tarq_test::round_trips_until(d, [&] { return find_class(d, bar, "XClock") != None; })) << wm->err();
	barrier();
	Window a = client("A", 400, 300, true, 100, 100);
	auto active = [&] { return cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW); };
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a}; })) << wm->err();

	Window splash = XCreateSimpleWindow(d, root(), 0, 0, 300, 200, 0, 0, WhitePixel(d, 0));
	XStoreName(d, splash, "C splash");
	Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
	long splash_type = (long)XInternAtom(d, "_NET_WM_WINDOW_TYPE_SPLASH", False);
	XChangeProperty(d, splash, type, XA_ATOM, 32, PropModeReplace, (const unsigned char *)&splash_type, 1);
	XSelectInput(d, splash, StructureNotifyMask);
	XMapWindow(d, splash);
	ASSERT_TRUE(wait_until([&] { return is_shown(d, splash) && wmtest::top_of(d, splash) != splash; })) << wm->err();
	barrier();
	EXPECT_EQ(geometry(d, wmtest::top_of(d, splash)), (Geo{362, 284, 300, 200}));
	EXPECT_EQ(active(), std::vector<long>{(long)a});

	// The lines by name, 16 pixels each: A, B, fence, and C splash after B were it listed. Once B's line shows the
	// focus, the icon manager has taken in the splash screen before it; its window grows through tarq, later.
	Window b = client("B", 400, 300, true, 150, 150);
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)b}; })) << wm->err();
	auto b_focused = [&] {
		return geometry(d, man).h >= 32 && (tarq_test::pixel_at(d, man, 40, 24) & 0xffffff) == 0x4a78a8;
	};
	EXPECT_TRUE(tarq_test::round_trips_until(d, [&] { return b_focused() && geometry(d, man).h == 48; }))
		<< geometry(d, man).h << "\n" << wm->err();
	barrier();
	EXPECT_EQ(geometry(d, man).h, 48);
	EXPECT_EQ(wm->err(), "");
}

// A click on the focused window's task-bar button iconifies it, and one more brings it back with the focus, as
// the README promises for the task bar and the icon manager alike.
TEST_F(Desktop, TheTaskBarIconifiesTheFocusedWindowAndBringsItBack)
{
	ASSERT_NO_FATAL_FAILURE(start());
	Window bar = wait_class("TarqTaskBar");
	ASSERT_NE(bar, (Window)None) << wm->err();
	Window a = client("A", 400, 300, true, 100, 100);
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a}; })) << wm->err();
	Geo b;
	ASSERT_TRUE(tarq_test::round_trips_until(d, [&] { return (b = focused_task_button(bar)).w > 0; }));
	click_at(b.x + b.w / 2, b.y);
	EXPECT_EQ(wmtest::wait_wm_state(d, a, IconicState), IconicState) << wm->err();
	click_at(b.x + b.w / 2, b.y);
	EXPECT_EQ(wmtest::wait_wm_state(d, a, NormalState), NormalState) << wm->err();
	EXPECT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a}; })) << wm->err();
	EXPECT_EQ(wm->err(), "");
}

// No module window of the desktop takes the focus from a click: after a click on the task bar, the pager, the
// button bar's clock and the icon manager, the focus is where the click's own action put it, on a program's
// window.
TEST_F(Desktop, NoModuleWindowTakesTheFocusFromAClick)
{
	ASSERT_NO_FATAL_FAILURE(start());
	std::vector<Window> frames;
	ASSERT_NO_FATAL_FAILURE(wait_module_frames(frames));
	// the clock is taken into the button bar without an event on the root: its tree is looked at again
	Window buttons = wait_class("TarqButtons"), clock = None;
	ASSERT_TRUE(tarq_test::round_trips_until(d, [&] { return (clock = find_class(d, buttons, "XClock")) != None; }))
		<< wm->err();
	barrier();
	// the task bar draws the focus after tarq has given it: the fence's button, focused first, is known before A
	// comes, so that A's is not taken for the fence's still drawn focused (the buttons keep the order the windows
	// came in, A's to the right)
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)fence}; })) << wm->err();
	Geo fence_button;
	ASSERT_TRUE(tarq_test::round_trips_until(
		d, [&] { return (fence_button = focused_task_button(wait_class("TarqTaskBar"))).w > 0; }));
	Window a = client("A", 300, 200, true, 300, 300);
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a}; })) << wm->err();
	Geo task;
	ASSERT_TRUE(tarq_test::round_trips_until(d, [&] {
		return (task = focused_task_button(wait_class("TarqTaskBar"))).w > 0 && task.x > fence_button.x;
	}));
	Geo pager = geometry(d, wait_class("TarqPager")), clk = geometry(d, clock), man = geometry(d, wait_class("TarqIconMan"));
	const struct
	{
		const char *what;
		int x, y, button;
		Window focused;
	} clicks[] = {
		// button 3 on a window's button runs nothing
		{"the task bar, button 3", task.x + task.w / 2, task.y, 3, a},
		// the first desk, the one shown: nothing changes
		{"the pager", pager.x + 30, pager.y + 30, 1, a},
		{"the clock in the button bar", clk.x + clk.w / 2, clk.y + clk.h / 2, 1, a},
		// the lines are A and fence, by name: the fence comes forward with the focus
		{"the icon manager", man.x + 80, man.y + 24, 1, fence},
		// the middle button iconifies and lowers A, which has not the focus
		{"the task bar, button 2", task.x + task.w / 2, task.y, 2, fence},
	};
	for (const auto &c : clicks)
	{
		// the press has been handled once tarq answers the fence; a module's command may come later
		click_at(c.x, c.y, c.button);
		barrier();
		Window focus = None;
		EXPECT_TRUE(wait_until([&] {
			int revert;
			XGetInputFocus(d, &focus, &revert);
			return active() == std::vector<long>{(long)c.focused} && focus == c.focused;
		})) << c.what << ": the focus is on 0x" << std::hex << focus;
	}
	EXPECT_EQ(wmtest::wait_wm_state(d, a, IconicState), IconicState) << wm->err();
	EXPECT_EQ(wm->err(), "");
}

// The setup dialogs' focus choice keeps the styles the system configuration gives its modules: with the
// configuration the setup form writes, and after the quick setup's Apply, a click on the focused window's line
// in the icon manager still iconifies it.
class SetupDialogs : public Desktop
{
protected:
	void expect_icon_manager_iconifies_the_focused_window()
	{
		Window man = wait_class("TarqIconMan");
		ASSERT_NE(man, (Window)None) << wm->err();
		Window a = client("A", 300, 200, true, 300, 300);
		ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)a} && geometry(d, man).h == 16; }))
			<< wm->err();
		Geo m = geometry(d, man);
		click_at(m.x + 80, m.y + 8);
		EXPECT_EQ(wmtest::wait_wm_state(d, a, IconicState), IconicState) << wm->err();
		EXPECT_EQ(wm->err(), "");
	}
};

TEST_F(SetupDialogs, TheSetupFormsConfigurationKeepsTheModulesStyles)
{
	int status = -1;
	run_capture("env -u TARQ_USERDIR HOME='" + home.path + "' sh " DESKTOP_DATADIR "/setup-config ClickToFocus 4 "
		    "'TarqPager TarqTaskBar TarqButtons TarqIconMan'", &status);
	ASSERT_EQ(status, 0);
	ASSERT_NO_FATAL_FAILURE(start());
	expect_icon_manager_iconifies_the_focused_window();
}

TEST_F(SetupDialogs, TheQuickSetupKeepsTheModulesStyles)
{
	ASSERT_NO_FATAL_FAILURE(start());
	std::vector<Window> frames;
	ASSERT_NO_FATAL_FAILURE(wait_module_frames(frames));
	// the icon manager started again is known by its frame: a new client may get the window id of one gone
	Window old_frame = frames[3];
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 600 click 1"); }), (Window)None) << wm->err();
	xdotool("key 3");
	Window script = wait_class("TarqScript");
	ASSERT_NE(script, (Window)None) << wm->err();
	std::vector<Window> widgets = children_of(d, script);
	ASSERT_GE(widgets.size(), 13u);
	// Apply with the choices as they are (click to focus, four desks, every module), then Close, each pressed
	// with Return on the button under the pointer once the dialog has the focus
	ASSERT_TRUE(wait_until([&] { return active() == std::vector<long>{(long)script}; })) << wm->err();
	auto press = [&](Window button) {
		Geo g = geometry(d, button);
		xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2) + " key Return");
	};
	press(widgets[11]);
	ASSERT_TRUE(wait_until([&] {
		Window m = find_class(d, root(), "TarqIconMan");
		return m != None && wmtest::top_of(d, m) != m && wmtest::top_of(d, m) != old_frame;
	})) << wm->err();
	press(widgets[12]);
	ASSERT_TRUE(wait_until([&] { return find_class(d, root(), "TarqScript") == None; })) << wm->err();
	expect_icon_manager_iconifies_the_focused_window();
}

// The setup form's report of what it wrote shows whole in the form with a long home folder: no text reaches the
// form's right edge on the line of the report.
TEST_F(Desktop, TheSetupFormsReportIsNotCutWithALongHome)
{
	home_dir = home.path + "/" + std::string(150, 'h');
	ASSERT_EQ(mkdir(home_dir.c_str(), 0700), 0);
	ASSERT_NO_FATAL_FAILURE(start());
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 600 click 1"); }), (Window)None) << wm->err();
	xdotool("key 2");
	Window form = wait_class("TarqForm");
	ASSERT_NE(form, (Window)None) << wm->err();
	std::vector<Window> items = children_of(d, form);
	ASSERT_EQ(items.size(), 15u);
	// the report's line lies between the replace box (the last choice) and the Write button
	Geo f = geometry(d, form), above = geometry(d, items[12]), below = geometry(d, items[13]);
	int top = above.y + above.h - f.y + 2, bottom = below.y - f.y - 2;
	ASSERT_LT(top, bottom);
	xdotool("key Return");
	// whether the line shows some text on the screen, and any of it within 6 pixels of the form's right edge or
	// the screen's, whichever comes first
	bool shown = false, at_edge = true;
	Geo g;
	EXPECT_TRUE(tarq_test::round_trips_until(d, [&] {
		g = geometry(d, form);
		int left = std::max(g.x, 0), right = std::min(g.x + g.w, 1024);
		XImage *im = XGetImage(d, root(), left, g.y + top, (unsigned)(right - left), (unsigned)(bottom - top),
			AllPlanes, ZPixmap);
		if (im == nullptr)
		{
			return false;
		}
		shown = false;
		at_edge = false;
		for (int y = 0; y < bottom - top; y++)
		{
			for (int x = 0; x < right - left; x++)
			{
				if ((XGetPixel(im, x, y) & 0xffffff) != 0xc8ccd0)
				{
					shown = true;
					at_edge = at_edge || x >= right - left - 6;
				}
			}
		}
		XDestroyImage(im);
		return shown && !at_edge;
	}, 10000)) << "shown " << shown << ", at the edge " << at_edge << ", the form at " << g;
	EXPECT_EQ(slurp(home_dir + "/.tarq/config").rfind("# Written by the tarq setup form.", 0), 0u);
	EXPECT_EQ(wm->err(), "");
}

// The menu item under the pointer is drawn across the menu's width in the colours of the selected item.
TEST_F(Desktop, TheSelectedMenuItemIsFilledWithTheHighlight)
{
	ASSERT_NO_FATAL_FAILURE(start());
	ASSERT_NE(wait_class("TarqTaskBar"), (Window)None) << wm->err();
	Window menu = wait_menu([&] { xdotool("mousemove 500 600 click 1"); });
	ASSERT_NE(menu, (Window)None) << wm->err();
	Geo g = geometry(d, menu);
	// the first item, below the title and its line
	const int y = 32;
	xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + y));
	EXPECT_TRUE(tarq_test::round_trips_until(
		d, [&] { return (tarq_test::pixel_at(d, menu, g.w - 6, y) & 0xffffff) == 0x2c5a8a; }))
		<< std::hex << (tarq_test::pixel_at(d, menu, g.w - 6, y) & 0xffffff);
	xdotool("key Escape");
	EXPECT_EQ(wm->err(), "");
}

// The title of a window that asks for attention stays readable on the desktop, also while the window has the focus
// and its title is drawn on the focused window's gradient: its text contrasts with the title behind it at least as
// much as readable text must (a contrast ratio of 4.5, as the accessibility guidelines measure it).
TEST_F(Desktop, AnUrgentWindowsTitleIsReadable)
{
	ASSERT_NO_FATAL_FAILURE(start());
	Window c = client("Attention please", 400, 200);
	ASSERT_TRUE(wait_until([&] { return cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW) == std::vector<long>{(long)c}; }))
		<< wm->err();
	Window frame = wmtest::top_of(d, c);
	Window title = title_of(frame, c);
	ASSERT_NE(title, (Window)None);
	Geo fg = geometry(d, frame), tg = geometry(d, title);
	auto border_rgb = [&] { return tarq_test::pixel_at(d, frame, 2, fg.h / 2) & 0xffffff; };
	unsigned long normal_border = border_rgb();
	XWMHints *hints = XAllocWMHints();
	hints->flags = XUrgencyHint;
	XSetWMHints(d, c, hints);
	XFree(hints);
	ASSERT_TRUE(tarq_test::round_trips_until(d, [&] { return border_rgb() != normal_border; })) << wm->err();
	ASSERT_TRUE(wmtest::wait_wm_served(d));
	ASSERT_EQ(cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW), std::vector<long>{(long)c});

	// relative luminance of a 0xRRGGBB colour and the contrast ratio of two colours
	auto luminance = [](unsigned long rgb) {
		auto channel = [](unsigned v) {
			double c = v / 255.0;
			return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
		};
		return 0.2126 * channel((rgb >> 16) & 0xff) + 0.7152 * channel((rgb >> 8) & 0xff) + 0.0722 * channel(rgb & 0xff);
	};
	auto contrast = [&](unsigned long a, unsigned long b) {
		double la = luminance(a), lb = luminance(b);
		return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
	};
	// The title behind the text is the same down each column (a horizontal gradient or a plain colour): its top
	// row. The text's own colour is where its glyphs cover whole pixels, the pixel of a column that differs most.
	std::vector<unsigned long> px = tarq_test::pixels24(d, title, tg.w, tg.h);
	double best = 0;
	int text_pixels = 0;
	for (int x = 0; x < tg.w; x++)
	{
		unsigned long back = px[(size_t)x];
		for (int y = 1; y < tg.h; y++)
		{
			unsigned long p = px[(size_t)y * tg.w + x];
			if (p != back)
			{
				text_pixels++;
				best = std::max(best, contrast(p, back));
			}
		}
	}
	EXPECT_GT(text_pixels, 20);
	EXPECT_GE(best, 4.5) << wm->err();
	EXPECT_EQ(wm->err(), "");
}

// The defaults alone (a configuration with only a placement line): title buttons, moving and resizing by the
// pointer, closing and the window menu.
class Defaults : public Desktop
{
protected:
	// Clicks the middle of button and waits until tarq asks window w to delete itself (WM_DELETE_WINDOW).
	void click_and_wait_delete(const Geo &button, Window w)
	{
		xdotool("mousemove " + std::to_string(button.x + button.w / 2) + " " +
			std::to_string(button.y + button.h / 2) + " click 1");
		Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), del = XInternAtom(d, "WM_DELETE_WINDOW", False);
		bool asked = false;
		EXPECT_TRUE(wait_until([&] { return asked; },
			[&](const XEvent &e) {
				asked = asked || (e.type == ClientMessage && e.xclient.window == w &&
							 e.xclient.message_type == protocols && (Atom)e.xclient.data.l[0] == del);
			}))
			<< wm->err();
	}
	void SetUp() override
	{
		Desktop::SetUp();
		ASSERT_NO_FATAL_FAILURE(start("Style * CascadePlacement\n"));
		win = client("A", 300, 200);
		frame = wmtest::top_of(d, win);
		title = title_of(frame, win);
		ASSERT_NE(title, (Window)None);
	}
	Window win = None, frame = None, title = None;
};

TEST_F(Defaults, TitleHasTheMenuButtonLeftAndCloseMaximizeIconifyRight)
{
	std::vector<Window> buttons = title_buttons(frame, title);
	ASSERT_EQ(buttons.size(), 4u) << wm->err();
	Geo t = geometry(d, title), f = geometry(d, frame);
	Geo menu = geometry(d, buttons[0]), close = geometry(d, buttons[3]);
	EXPECT_LT(menu.x, t.x);
	EXPECT_GT(geometry(d, buttons[1]).x, t.x + t.w - 1);
	// the close button is the one at the right edge
	EXPECT_GT(close.x + close.w, f.x + f.w - 10);
}

// The Motif hints of a program choose its decorations and its title buttons: a program that asks for no
// maximize and no iconify button, or forbids those operations, keeps the menu and close buttons; one that asks
// for no decorations gets neither title nor border.
TEST_F(Defaults, MotifHintsChooseTheTitleAndTheButtonsThatShow)
{
	const struct
	{
		const char *name;
		std::vector<long> motif;
		size_t buttons;
	} cases[] = {
		{"border, title and menu", {2, 0, 2 | 8 | 16, 0, 0}, 2},
		{"all but iconify and maximize", {1, 1 | 8 | 16, 0, 0, 0}, 2},
		{"no decorations", {2, 0, 0, 0, 0}, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		Window w = client(c.name, 300, 200, false, 0, 0, c.motif);
		Window f = wmtest::top_of(d, w);
		Window t = title_of(f, w);
		if (c.buttons == 0)
		{
			EXPECT_EQ(t, (Window)None);
			EXPECT_EQ(geometry(d, f), geometry(d, w));
			continue;
		}
		ASSERT_NE(t, (Window)None);
		std::vector<Window> buttons = title_buttons(f, t);
		ASSERT_EQ(buttons.size(), c.buttons) << wm->err();
		Geo fg = geometry(d, f), tg = geometry(d, t), menu = geometry(d, buttons[0]), close = geometry(d, buttons[1]);
		EXPECT_LT(menu.x, tg.x);
		EXPECT_GT(close.x + close.w, fg.x + fg.w - 10);
		// the button at the right edge is the close button
		click_and_wait_delete(close, w);
		XDestroyWindow(d, w);
	}
	EXPECT_EQ(wm->err(), "");
}

TEST_F(Defaults, DraggingTheTitleMovesTheWindowWithThePointerUntilTheRelease)
{
	Geo before = geometry(d, frame), t = geometry(d, title);
	int px = t.x + t.w / 2, py = t.y + t.h / 2;
	drag(d, px, py, {{20, 10}, {40, 30}, {50, 20}});
	barrier();
	Geo after = geometry(d, frame);
	EXPECT_EQ(after, (Geo{before.x + 110, before.y + 60, before.w, before.h})) << wm->err();
	// nothing follows the pointer after the release
	xdotool("mousemove_relative 30 30");
	barrier();
	EXPECT_EQ(geometry(d, frame), after);
}

// A large window moves with the pointer while the button is down, and the server serves other clients meanwhile:
// an outline move would hold the server until the release, and nothing would reach this connection.
TEST_F(Defaults, ALargeWindowMovesOpaquelyWithoutHoldingTheServer)
{
	Window big = client("big", 600, 400);
	Window f = wmtest::top_of(d, big);
	Window t = title_of(f, big);
	ASSERT_NE(t, (Window)None);
	Geo before = geometry(d, f), tg = geometry(d, t);
	XTestFakeMotionEvent(d, DefaultScreen(d), tg.x + tg.w / 2, tg.y + tg.h / 2, CurrentTime);
	XTestFakeButtonEvent(d, 1, True, CurrentTime);
	for (int i = 0; i < 4; i++)
	{
		XTestFakeRelativeMotionEvent(d, 20, 10, CurrentTime);
	}
	XFlush(d);
	// the frame's move, seen before the release, with no request that an outline's grab would hold
	bool moved = false;
	for (long end = now_ms() + 20000; !moved && now_ms() < end;)
	{
		while (!moved && XPending(d))
		{
			XEvent e;
			XNextEvent(d, &e);
			moved = e.type == ConfigureNotify && e.xconfigure.window == f && e.xconfigure.x == before.x + 80 &&
				e.xconfigure.y == before.y + 40;
		}
		struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
		poll(&p, 1, moved ? 0 : (int)std::max(0L, end - now_ms()));
	}
	if (!moved)
	{
		// an outline move holds the server: ending tarq ends its grab
		wm->kill_now(SIGKILL);
		wm.reset();
		FAIL() << "the frame did not follow the pointer before the release";
	}
	XTestFakeButtonEvent(d, 1, False, CurrentTime);
	barrier();
	EXPECT_EQ(geometry(d, f), (Geo{before.x + 80, before.y + 40, before.w, before.h})) << wm->err();
	EXPECT_EQ(wm->err(), "");
}

// A quick drag (press, moves and release taken in before tarq takes its grab) is a drag all the same, and the
// resize ends at the size where the button went up.
TEST_F(Defaults, DraggingACornerResizesTheWindowUntilTheRelease)
{
	Geo before = geometry(d, frame);
	int px = before.x + before.w - 2, py = before.y + before.h - 2;
	drag(d, px, py, {{30, 10}, {40, 30}});
	barrier();
	Geo after = geometry(d, frame);
	EXPECT_EQ(after, (Geo{before.x, before.y, before.w + 70, before.h + 40})) << wm->err();
	xdotool("mousemove_relative 30 30");
	barrier();
	EXPECT_EQ(geometry(d, frame), after);
}

TEST_F(Defaults, TheCloseButtonAsksTheClientToDeleteItsWindow)
{
	std::vector<Window> buttons = title_buttons(frame, title);
	ASSERT_EQ(buttons.size(), 4u);
	Geo close = geometry(d, buttons[3]);
	click_and_wait_delete(close, win);
	// the window is still there: closing is the client's business
	EXPECT_TRUE(viewable(d, win));
}

TEST_F(Defaults, TheWindowMenuOpensOnTheTitleAndOnTheMenuButton)
{
	Geo t = geometry(d, title);
	Window menu = wait_menu([&] {
		xdotool("mousemove " + std::to_string(t.x + t.w / 2) + " " + std::to_string(t.y + t.h / 2) + " click 3");
	});
	ASSERT_NE(menu, (Window)None) << wm->err();
	// Iconify by its hot key
	xdotool("key i");
	EXPECT_TRUE(wait_until([&] { return !viewable(d, win); })) << wm->err();
	// the root menu holds the modules menu and, from the keyboard, opens with Alt-F1
	Window root_menu = wait_menu([&] { xdotool("mousemove 500 700 key alt+F1"); });
	EXPECT_NE(root_menu, (Window)None) << wm->err();
	xdotool("key Escape");
}

// A window that sets the urgency hint gets the attention colours in its title until it clears the hint; the focus
// stays where it was.
TEST_F(Defaults, AnUrgentWindowIsMarkedUntilItAsksNoMore)
{
	Geo t = geometry(d, title);
	auto title_rgb = [&] { return tarq_test::pixel_at(d, title, 4, t.h / 2) & 0xffffff; };
	// the title and the focus as tarq has them once it has served everything so far (the focus of the new
	// window may still have been on its way)
	ASSERT_TRUE(wmtest::wait_wm_served(d));
	std::vector<long> focused = cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
	unsigned long normal = title_rgb();
	XWMHints *hints = XAllocWMHints();
	hints->flags = XUrgencyHint;
	XSetWMHints(d, win, hints);
	EXPECT_TRUE(tarq_test::round_trips_until(d, [&] { return title_rgb() == 0xb35900; })) << std::hex << title_rgb() << "\n" << wm->err();
	hints->flags = 0;
	XSetWMHints(d, win, hints);
	XFree(hints);
	EXPECT_TRUE(tarq_test::round_trips_until(d, [&] { return title_rgb() == normal; })) << std::hex << title_rgb();
	EXPECT_EQ(cardinals(d, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW), focused);
	EXPECT_EQ(wm->err(), "");
}

// The setup entries of the root menu open dialogs that work.
TEST_F(Defaults, TheSetupFormWritesTheChosenConfiguration)
{
	const std::string file = home.path + "/.tarq/config";
	const std::string written = slurp(file);
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 700 click 1"); }), (Window)None) << wm->err();
	xdotool("key 2");
	Window form = wait_class("TarqForm");
	ASSERT_NE(form, (Window)None) << wm->err();
	// its items, in the order of the form: focus 3, desks 5, modules 4, replace 1, then Write and Close
	std::vector<Window> items = children_of(d, form);
	ASSERT_EQ(items.size(), 15u);
	int fd = inotify_init1(IN_CLOEXEC);
	ASSERT_GE(fd, 0);
	inotify_add_watch(fd, (home.path + "/.tarq").c_str(), IN_MOVED_TO);
	auto click = [&](int item) {
		Geo g = geometry(d, items[item]);
		xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2) + " click 1");
	};
	// waits until a file of that name is moved into ~/.tarq (the form writes a new file, then renames it)
	auto wait_moved = [&](const std::string &name) {
		alignas(struct inotify_event) char buf[4096];
		for (long end = now_ms() + 20000; now_ms() < end;)
		{
			struct pollfd p = {fd, POLLIN, 0};
			if (poll(&p, 1, (int)(end - now_ms())) != 1)
			{
				break;
			}
			ssize_t n = read(fd, buf, sizeof(buf));
			for (ssize_t at = 0; at < n;)
			{
				const struct inotify_event *e = (const struct inotify_event *)(buf + at);
				if (e->len && name == e->name)
				{
					return true;
				}
				at += sizeof(struct inotify_event) + e->len;
			}
		}
		return false;
	};
	// an existing file is not replaced unless asked: the focus following the mouse, two desks, no icon manager
	// (Write is pressed by its hot key, Return: a click on it counts only when the pointer is still on it once
	// the form has read the release)
	click(1);
	click(4);
	click(11);
	xdotool("key Return");
	// asked to replace it, the form writes the choices and keeps the old file (so the Write before replaced nothing)
	click(12);
	xdotool("key Return");
	ASSERT_TRUE(wait_moved("config")) << wm->err();
	EXPECT_EQ(slurp(file + ".old"), written);
	std::string text = slurp(file);
	EXPECT_NE(text.find("\nRead " DESKTOP_DATADIR "/config\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nStyle * FocusFollowsMouse\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nEwmhNumberOfDesktops 2\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\n+ I Module TarqPager 0 1\n+ I Module TarqTaskBar\n+ I Module TarqButtons\n"),
		std::string::npos)
		<< text;
	EXPECT_EQ(text.find("TarqIconMan"), std::string::npos) << text;
	close(fd);
	// the file written is a configuration tarq reads without a complaint
	wm->kill_now(SIGTERM);
	wm->wait_exit();
	wm.reset();
	ASSERT_NO_FATAL_FAILURE(start());
	EXPECT_NE(wait_class("TarqPager"), (Window)None) << wm->err();
	EXPECT_EQ(cardinals(d, root(), "_NET_NUMBER_OF_DESKTOPS"), std::vector<long>{2});
	EXPECT_EQ(wm->err(), "");
}

TEST_F(Defaults, TheQuickSetupScriptAppliesItsChoicesToTheRunningDesktop)
{
	ASSERT_NE(wait_menu([&] { xdotool("mousemove 500 700 click 1"); }), (Window)None) << wm->err();
	xdotool("key 3");
	Window script = wait_class("TarqScript");
	ASSERT_NE(script, (Window)None) << wm->err();
	std::vector<Window> widgets = children_of(d, script);
	ASSERT_GE(widgets.size(), 13u);
	auto click = [&](int widget) {
		Geo g = geometry(d, widgets[widget]);
		xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2) + " click 1");
	};
	// focus follows the mouse, the default four desks, without the button bar and the icon manager
	click(2);
	click(9);
	click(10);
	click(11);
	for (const char *cls : {"TarqTaskBar", "TarqPager"})
	{
		EXPECT_NE(wait_class(cls), (Window)None) << cls << "\n" << wm->err();
	}
	EXPECT_TRUE(wait_until([&] { return cardinals(d, root(), "_NET_NUMBER_OF_DESKTOPS") == std::vector<long>{4}; }))
		<< wm->err();
	EXPECT_EQ(find_class(d, root(), "TarqButtons"), (Window)None);
	// the focus now follows the pointer into the window (at its top, which the new windows leave free)
	Geo g = geometry(d, win);
	bool focused = false;
	xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + 4));
	EXPECT_TRUE(wait_until([&] { return focused; },
		[&](const XEvent &e) { focused = focused || (e.type == FocusIn && e.xfocus.window == win); }))
		<< wm->err();
}

// What clients are promised, under the desktop and under the defaults alone: a window that asks for its frame
// extents before it is mapped is told them, a border width asked alone is answered with the geometry the window
// has, a modal dialog keeps its state and takes the focus that a click on its parent or an activation of the
// parent would give the parent, and an activation is carried out while another program holds the pointer.
class Promises : public Desktop
{
protected:
	Atom atom(const char *name) { return XInternAtom(d, name, False); }
	void send_request(Window w, const char *type, long l0)
	{
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = w;
		ev.xclient.message_type = atom(type);
		ev.xclient.format = 32;
		ev.xclient.data.l[0] = l0;
		XSendEvent(d, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
		XFlush(d);
	}
	void keep_promises()
	{
		Window parent = client("parent", 400, 300, true, 300, 250);
		Window other = client("other", 200, 100, true, 750, 50);
		std::vector<long> extents = cardinals(d, parent, "_NET_FRAME_EXTENTS");
		ASSERT_EQ(extents.size(), 4u);

		Window unmapped = XCreateSimpleWindow(d, root(), 0, 0, 100, 100, 0, 0, 0);
		XSelectInput(d, unmapped, PropertyChangeMask);
		send_request(unmapped, "_NET_REQUEST_FRAME_EXTENTS", 0);
		EXPECT_TRUE(wait_until([&] { return !cardinals(d, unmapped, "_NET_FRAME_EXTENTS").empty(); })) << wm->err();
		EXPECT_EQ(cardinals(d, unmapped, "_NET_FRAME_EXTENTS"), extents);
		XDestroyWindow(d, unmapped);

		bool answered = false;
		XSetWindowBorderWidth(d, parent, 3);
		EXPECT_TRUE(wait_until([&] { return answered; },
			[&](const XEvent &e) {
				answered = answered || (e.type == ConfigureNotify && e.xconfigure.send_event &&
							   e.xconfigure.window == parent && e.xconfigure.width == 400 &&
							   e.xconfigure.border_width == 0);
			}))
			<< wm->err();

		Window dialog = XCreateSimpleWindow(d, root(), 100, 500, 150, 80, 0, 0, WhitePixel(d, 0));
		XStoreName(d, dialog, "dialog");
		XSizeHints size = {};
		size.flags = USPosition;
		size.x = 100;
		size.y = 500;
		XSetWMNormalHints(d, dialog, &size);
		XSetTransientForHint(d, dialog, parent);
		long modal = (long)atom("_NET_WM_STATE_MODAL");
		XChangeProperty(d, dialog, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace, (unsigned char *)&modal, 1);
		XMapWindow(d, dialog);
		ASSERT_TRUE(wait_until([&] { return is_shown(d, dialog) && wmtest::top_of(d, dialog) != dialog; }))
			<< wm->err();
		barrier();
		EXPECT_EQ(cardinals(d, dialog, "_NET_WM_STATE", XA_ATOM), std::vector<long>{modal});
		auto focus = [&] {
			Window w;
			int revert;
			XGetInputFocus(d, &w, &revert);
			return w;
		};
		auto position = [&](Window w) {
			std::vector<Window> order = children_of(d, root());
			return (int)(std::find(order.begin(), order.end(), wmtest::top_of(d, w)) - order.begin());
		};
		xdotool("mousemove 500 400 click 1");
		barrier();
		EXPECT_EQ(focus(), dialog);
		EXPECT_GT(position(dialog), position(parent));

		// another program's menu holds the pointer
		ASSERT_EQ(XGrabPointer(d, root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
					  CurrentTime),
			GrabSuccess);
		send_request(other, "_NET_ACTIVE_WINDOW", 2);
		barrier();
		EXPECT_EQ(focus(), other);
		send_request(parent, "_NET_ACTIVE_WINDOW", 2);
		barrier();
		EXPECT_EQ(focus(), dialog);
		EXPECT_GT(position(dialog), position(parent));
		XUngrabPointer(d, CurrentTime);
		XDestroyWindow(d, dialog);
		barrier();
		EXPECT_EQ(wm->err(), "");
	}
};

TEST_F(Promises, AreKeptUnderTheDesktop)
{
	ASSERT_NO_FATAL_FAILURE(start());
	keep_promises();
}

TEST_F(Promises, AreKeptUnderTheDefaultsAlone)
{
	ASSERT_NO_FATAL_FAILURE(start("Style * CascadePlacement\n"));
	keep_promises();
}

} // namespace
