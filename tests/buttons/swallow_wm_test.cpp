// The built button bar under the built tarq: programs swallowed into the bar and given back, respawned, taken when already running, a module's window held, and starts through the session proxy.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_files.h"
#include "wm_process.h"
#include "x_tree.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *const base_config = "Style * CascadePlacement, NoPPosition\n"
				"Style * !Title, !Borders, BorderWidth 0, HandleWidth 0\n"
				"Key F1 A A KillModule TarqButtons\n";

struct Geometry
{
	int x, y, w, h;
	bool operator==(const Geometry &o) const
	{
		return x == o.x && y == o.y && w == o.w && h == o.h;
	}
};

std::ostream &operator<<(std::ostream &os, const Geometry &g)
{
	return os << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

int ignore_errors(Display *, XErrorEvent *)
{
	return 0;
}

// Polls cond with a round trip each time until it holds; false after ms milliseconds, a guard against a hang.
// The polls pause on the connection: tree walks back to back would keep the server from the window manager and
// the bar on a busy machine.
bool wait_until(Display *dpy, const std::function<bool()> &cond, int ms = 30000)
{
	return tarq_test::round_trips_until(dpy, cond, ms);
}

// A window manager with a bar, watched from a connection of the test's own.
struct BarUnderTarq
{
	TempDir home;
	Display *dpy;
	std::unique_ptr<WmProcess> wm;

	explicit BarUnderTarq(const std::string &lines, std::map<std::string, std::string> env = {},
		const std::string &before = "")
	{
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		XSetErrorHandler(ignore_errors);
		home.write("cfg", std::string(base_config) + before + lines + "Module TarqButtons Bar\n");
		env["HOME"] = home.path;
		env["TARQ_USERDIR"] = home.path;
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"}, env);
	}
	~BarUnderTarq()
	{
		std::vector<pid_t> started = tarq_test::children_of(wm->pid());
		wm.reset();
		// The programs tarq started outlive it: end their connections, so the next test starts clean. A window
		// the server moves to the root while tarq's frames go can be missed by one walk of the tree, so the
		// wait lasts until the programs themselves have ended too.
		auto running = [](pid_t p) {
			std::ifstream st("/proc/" + std::to_string(p) + "/stat");
			std::string pid, comm, state;
			st >> pid >> comm >> state;
			return st && state != "Z";
		};
		wait_until(dpy, [&] {
			std::vector<Window> left = windows("XLogo");
			for (Window w : windows("XClock"))
			{
				left.push_back(w);
			}
			for (Window w : left)
			{
				XKillClient(dpy, w);
			}
			return left.empty() && windows_named("Bar").empty() &&
				std::none_of(started.begin(), started.end(), running);
		});
		XCloseDisplay(dpy);
	}

	void collect(Window w, const std::function<bool(Window)> &pred, std::vector<Window> *out)
	{
		Window root, parent, *children = nullptr;
		unsigned n = 0;
		if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
		{
			return;
		}
		for (unsigned i = 0; i < n; i++)
		{
			if (pred(children[i]))
			{
				out->push_back(children[i]);
			}
			collect(children[i], pred, out);
		}
		if (children)
		{
			XFree(children);
		}
	}
	// The windows of the class anywhere in the tree.
	std::vector<Window> windows(const char *res_class)
	{
		std::vector<Window> out;
		collect(DefaultRootWindow(dpy), [&](Window w) {
			XClassHint cls;
			if (!XGetClassHint(dpy, w, &cls))
			{
				return false;
			}
			bool match = strcmp(cls.res_class, res_class) == 0;
			XFree(cls.res_name);
			XFree(cls.res_class);
			return match;
		}, &out);
		return out;
	}
	std::vector<Window> windows_named(const char *name)
	{
		std::vector<Window> out;
		collect(DefaultRootWindow(dpy), [&](Window w) {
			char *n = nullptr;
			bool match = XFetchName(dpy, w, &n) && n && strcmp(n, name) == 0;
			if (n)
			{
				XFree(n);
			}
			return match;
		}, &out);
		return out;
	}
	Window bar()
	{
		std::vector<Window> b = windows_named("Bar");
		return b.size() == 1 ? b[0] : None;
	}
	Window parent_of(Window w)
	{
		Window root, parent = None, *children = nullptr;
		unsigned n;
		if (XQueryTree(dpy, w, &root, &parent, &children, &n) && children)
		{
			XFree(children);
		}
		return parent;
	}
	// Position in the parent and size.
	Geometry local(Window w)
	{
		Window root;
		int x = -1, y = -1;
		unsigned gw = 0, gh = 0, bw, depth;
		XGetGeometry(dpy, w, &root, &x, &y, &gw, &gh, &bw, &depth);
		return {x, y, (int)gw, (int)gh};
	}
	// Position on the screen and size.
	Geometry on_screen(Window w)
	{
		Geometry g = local(w);
		Window child;
		XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &g.x, &g.y, &child);
		return g;
	}
	bool viewable(Window w)
	{
		XWindowAttributes wa;
		return XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable;
	}
	// The one window of the class held by the bar, or None.
	Window held(const char *res_class)
	{
		std::vector<Window> ws = windows(res_class);
		Window b = bar();
		return ws.size() == 1 && b != None && parent_of(ws[0]) == b ? ws[0] : None;
	}
	bool wait_held(const char *res_class, Window *w, int ms = 30000)
	{
		return wait_until(dpy, [&] { return (*w = held(res_class)) != None; }, ms);
	}
	// The ancestor of w (or w) whose parent is the root.
	Window top_level(Window w)
	{
		Window root = DefaultRootWindow(dpy);
		for (Window p; w != None && (p = parent_of(w)) != root; w = p)
		{
			if (p == None)
			{
				return None;
			}
		}
		return w;
	}
	// Whether the window manager holds the window in a frame of its own (a top-level window that is not the bar).
	bool managed(Window w)
	{
		return top_level(w) != w && top_level(w) != bar() && top_level(w) != None;
	}
	pid_t bar_pid()
	{
		for (pid_t p : tarq_test::children_of(wm->pid()))
		{
			std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
			std::string name;
			std::getline(comm, name);
			if (name == "TarqButtons")
			{
				return p;
			}
		}
		return -1;
	}
	static void xdotool(const std::string &args)
	{
		int status = 0;
		tarq_test::run_capture("xdotool " + args, &status);
		EXPECT_EQ(status, 0) << args;
	}
};

} // namespace

TEST(SwallowUnderTarq, NoCloseGivesTheWindowBackWhereItWasWhenTheBarEnds)
{
	for (bool killed : {false, true})
	{
		SCOPED_TRACE(killed ? "bar killed" : "KillModule");
		BarUnderTarq t("*Bar: Geometry 200x100+0+0\n"
			       "*Bar: (Swallow (NoClose) \"xlogo\" 'Exec exec xlogo -geometry 100x100+600+300')\n");
		Window logo = None;
		ASSERT_TRUE(t.wait_held("XLogo", &logo)) << t.wm->err();
		EXPECT_TRUE(wait_until(t.dpy, [&] { return t.local(logo) == Geometry{2, 2, 196, 96}; }))
			<< t.local(logo);
		if (killed)
		{
			// Held in the bar's save-set, the window survives the bar.
			pid_t pid = t.bar_pid();
			ASSERT_GT(pid, 0);
			kill(pid, SIGKILL);
		}
		else
		{
			BarUnderTarq::xdotool("key F1");
		}
		ASSERT_TRUE(wait_until(t.dpy, [&] { return t.bar() == None && t.managed(logo) && t.viewable(logo); }))
			<< t.wm->err();
		if (!killed)
		{
			// Given back at the place and size it had when it was taken: the frame is there.
			EXPECT_TRUE(wait_until(t.dpy, [&] { return t.on_screen(t.top_level(logo)) == Geometry{600, 300, 100, 100}; }))
				<< t.on_screen(t.top_level(logo));
			EXPECT_EQ(t.local(logo).w * 1000 + t.local(logo).h, 100100);
		}
		EXPECT_TRUE(t.wm->alive());
	}
}

TEST(SwallowUnderTarq, RespawnStartsTheProgramAgainWhenItsWindowIsDestroyed)
{
	for (bool respawn : {true, false})
	{
		SCOPED_TRACE(respawn ? "Respawn" : "no Respawn");
		BarUnderTarq t(std::string("*Bar: Geometry 200x100+0+0\n*Bar: (Swallow ") + (respawn ? "(Respawn) " : "") +
			"\"xlogo\" 'Exec exec xlogo')\n");
		Window first = None;
		ASSERT_TRUE(t.wait_held("XLogo", &first)) << t.wm->err();
		// A new program may get the same window id: wait for the old window's end first.
		XSelectInput(t.dpy, first, StructureNotifyMask);
		XSync(t.dpy, False);
		BarUnderTarq::xdotool("windowkill " + std::to_string(first));
		XEvent ev;
		ASSERT_TRUE(wmtest::wait_event(t.dpy, &ev,
			[](const XEvent &e, void *w) { return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)w; },
			&first, 30000));
		Window second = None;
		bool again = t.wait_held("XLogo", &second, respawn ? 30000 : 1500);
		EXPECT_EQ(again, respawn) << t.wm->err();
		EXPECT_TRUE(t.wm->alive());
	}
}

TEST(SwallowUnderTarq, UseOldTakesTheRunningProgramWithoutStartingAnother)
{
	// The program runs before the window manager and the bar start.
	tarq_test::default_display();
	pid_t logo_pid = fork();
	if (logo_pid == 0)
	{
		execlp("xlogo", "xlogo", (char *)nullptr);
		_exit(127);
	}
	Display *probe = XOpenDisplay(nullptr);
	ASSERT_TRUE(wait_until(probe, [&] {
		Window root, parent, *children = nullptr;
		unsigned n = 0;
		bool mapped = false;
		XQueryTree(probe, DefaultRootWindow(probe), &root, &parent, &children, &n);
		for (unsigned i = 0; i < n; i++)
		{
			XClassHint cls;
			XWindowAttributes wa;
			if (XGetClassHint(probe, children[i], &cls))
			{
				mapped |= strcmp(cls.res_class, "XLogo") == 0 && XGetWindowAttributes(probe, children[i], &wa) &&
					wa.map_state == IsViewable;
				XFree(cls.res_name);
				XFree(cls.res_class);
			}
		}
		if (children)
		{
			XFree(children);
		}
		return mapped;
	}));
	XCloseDisplay(probe);
	{
		BarUnderTarq t("*Bar: Geometry 200x100+0+0\n*Bar: (Swallow (UseOld) \"xlogo\" 'Exec exec xlogo')\n");
		Window logo = None;
		ASSERT_TRUE(t.wait_held("XLogo", &logo)) << t.wm->err();
		EXPECT_FALSE(wait_until(t.dpy, [&] { return t.windows("XLogo").size() > 1; }, 1500))
			<< "a second program was started";
	}
	waitpid(logo_pid, nullptr, 0);
}

TEST(SwallowUnderTarq, StartsGoThroughTheSessionProxyWhenASessionManagerIsNamed)
{
	const std::string wrapper = "AddToFunc TSMExecFuncWithSessionManagment\n"
				    "+ I Echo TSM [$0] [$1] [$2]\n"
				    "+ I $1\n";
	const std::string bar_lines = "*Bar: Geometry 200x100+0+0\n*Bar: (Swallow \"xlogo\" 'Exec exec xlogo')\n";
	auto tsm_files = [](const std::string &dir) {
		int n = 0;
		DIR *d = opendir(dir.c_str());
		for (struct dirent *e; d && (e = readdir(d));)
		{
			n += strncmp(e->d_name, ".tsm-", 5) == 0;
		}
		if (d)
		{
			closedir(d);
		}
		return n;
	};
	{
		BarUnderTarq t(bar_lines, {{"SESSION_MANAGER", "local/nowhere:/nonexistent"}}, wrapper);
		ASSERT_TRUE(t.wm->wait_stderr("[tarq][Echo]: TSM [")) << t.wm->err();
		ASSERT_TRUE(t.wm->wait_stderr("] [Exec exec xlogo] [local/nowhere:/nonexistent]\n")) << t.wm->err();
		std::string err = t.wm->err();
		size_t at = err.find("[tarq][Echo]: TSM [") + strlen("[tarq][Echo]: TSM [");
		std::string list = err.substr(at, err.find(']', at) - at);
		EXPECT_NE(list, "local/nowhere:/nonexistent");
		EXPECT_FALSE(list.empty());
		Window logo = None;
		ASSERT_TRUE(t.wait_held("XLogo", &logo)) << err;
		EXPECT_EQ(tsm_files(t.home.path), 1);

		// The properties sit on the client leader.
		Atom leader_atom = XInternAtom(t.dpy, "WM_CLIENT_LEADER", False);
		auto text_of = [&](Window w, const char *name) {
			Atom type;
			int format;
			unsigned long n, after;
			unsigned char *data = nullptr;
			std::string out = "<none>";
			if (XGetWindowProperty(t.dpy, w, XInternAtom(t.dpy, name, False), 0, 1024, False, AnyPropertyType, &type,
					&format, &n, &after, &data) == Success && data)
			{
				out.assign((char *)data, n);
			}
			if (data)
			{
				XFree(data);
			}
			return out;
		};
		Window leader = logo;
		{
			Atom type;
			int format;
			unsigned long n, after;
			unsigned char *data = nullptr;
			if (XGetWindowProperty(t.dpy, logo, leader_atom, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
					&data) == Success && data && n == 1)
			{
				leader = *(Window *)data;
			}
			if (data)
			{
				XFree(data);
			}
		}
		EXPECT_TRUE(wait_until(t.dpy, [&] { return text_of(leader, "SESSION_MANAGER") == list; }))
			<< text_of(leader, "SESSION_MANAGER");
		EXPECT_EQ(text_of(leader, "SM_CLIENT_ID"), "0");
		BarUnderTarq::xdotool("key F1");
		EXPECT_TRUE(wait_until(t.dpy, [&] { return t.bar() == None && tsm_files(t.home.path) == 0; }))
			<< t.wm->err();
	}
	{
		BarUnderTarq t(bar_lines, {}, wrapper);
		Window logo = None;
		ASSERT_TRUE(t.wait_held("XLogo", &logo)) << t.wm->err();
		EXPECT_EQ(t.wm->err().find("TSM"), std::string::npos) << t.wm->err();
		EXPECT_EQ(tsm_files(t.home.path), 0);
	}
}

TEST(SwallowUnderTarq, AModulesWindowIsHeldLikeAProgramsWindow)
{
	BarUnderTarq t("*Bar: Geometry 200x100+0+0\n*Bar: (Swallow \"TarqPager\" 'Module TarqPager 0 1')\n");
	Window pager = None;
	ASSERT_TRUE(t.wait_held("TarqPager", &pager)) << t.wm->err();
	EXPECT_TRUE(wait_until(t.dpy, [&] { return t.viewable(pager); }));
	EXPECT_TRUE(t.wm->alive());
}
