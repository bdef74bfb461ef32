// Everyday toolkit programs (GTK 3, Tk, Qt 5) and xterm under the installed desktop: framed, focused, their dialogs decorated and above them, maximize and fullscreen, closing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "wm_process.h"
#include "wm_session.h"
#include "wm_waits.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

using tarq_test::children_of;
using tarq_test::class_of;
using tarq_test::name_of;
using tarq_test::round_trips_until;
using wmtest::cardinals;
using wmtest::top_of;

const char *const clients_dir = TARQ_SOURCE_DIR "/tests/toolkits/clients";

struct Rect
{
	int x = 0, y = 0, w = 0, h = 0;
	bool overlaps(const Rect &o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

std::ostream &operator<<(std::ostream &o, const Rect &r)
{
	return o << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// The rectangle of w relative to the root, its border included.
Rect rect_of(Display *d, Window w)
{
	Window root, child;
	int x, y;
	unsigned int width, height, bw, depth;
	Rect r;
	if (XGetGeometry(d, w, &root, &x, &y, &width, &height, &bw, &depth) &&
		XTranslateCoordinates(d, w, root, -(int)bw, -(int)bw, &r.x, &r.y, &child))
	{
		r.w = (int)(width + 2 * bw);
		r.h = (int)(height + 2 * bw);
	}
	return r;
}

std::vector<Window> windows_of(Display *d, Window w, const char *name)
{
	std::vector<Window> out;
	for (long v : cardinals(d, w, name, XA_WINDOW))
	{
		out.push_back((Window)v);
	}
	return out;
}

// The names of the atoms in an ATOM list property of w.
std::vector<std::string> atom_names(Display *d, Window w, const char *name)
{
	std::vector<std::string> out;
	for (long a : cardinals(d, w, name, XA_ATOM))
	{
		char *s = XGetAtomName(d, (Atom)a);
		out.push_back(s ? s : "");
		if (s)
		{
			XFree(s);
		}
	}
	return out;
}

bool has(const std::vector<std::string> &v, const std::string &s)
{
	return std::find(v.begin(), v.end(), s) != v.end();
}



// A program of the test: started with a pipe to its standard input, where the toolkit clients read their
// commands, and one from its standard output, where they answer; killed at the end when it has not ended by
// itself.
class Program
{
public:
	Program(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env)
	{
		int in[2], out[2];
		if (pipe2(in, O_CLOEXEC) != 0)
		{
			return;
		}
		if (pipe2(out, O_CLOEXEC) != 0)
		{
			close(in[0]);
			close(in[1]);
			return;
		}
		pid_ = fork();
		if (pid_ == 0)
		{
			dup2(in[0], 0);
			dup2(out[1], 1);
			for (auto &e : env)
			{
				setenv(e.first.c_str(), e.second.c_str(), 1);
			}
			std::vector<char *> args;
			for (auto &a : argv)
			{
				args.push_back((char *)a.c_str());
			}
			args.push_back(nullptr);
			execv(args[0], args.data());
			_exit(127);
		}
		close(in[0]);
		close(out[1]);
		in_ = in[1];
		out_ = out[0];
	}
	~Program()
	{
		if (in_ >= 0)
		{
			close(in_);
		}
		if (out_ >= 0)
		{
			close(out_);
		}
		if (pid_ > 0 && status_ < 0)
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}
	Program(const Program &) = delete;
	Program &operator=(const Program &) = delete;

	void say(const std::string &command)
	{
		std::string line = command + "\n";
		ASSERT_EQ(write(in_, line.data(), line.size()), (ssize_t)line.size());
	}

	// True once the program has written that line, false when it has not within timeout_ms.
	bool wait_line(const std::string &want, int timeout_ms)
	{
		struct timespec start;
		clock_gettime(CLOCK_MONOTONIC, &start);
		for (;;)
		{
			for (size_t end; (end = heard_.find('\n')) != std::string::npos;)
			{
				std::string line = heard_.substr(0, end);
				heard_.erase(0, end + 1);
				if (line == want)
				{
					return true;
				}
			}
			struct timespec now;
			clock_gettime(CLOCK_MONOTONIC, &now);
			long left = timeout_ms - ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
			struct pollfd p = {out_, POLLIN, 0};
			if (left <= 0 || poll(&p, 1, (int)left) <= 0)
			{
				return false;
			}
			char buf[256];
			ssize_t n = read(out_, buf, sizeof(buf));
			if (n <= 0)
			{
				return false;
			}
			heard_.append(buf, (size_t)n);
		}
	}

	// The exit status once the program has ended, -1 while it runs after timeout_ms.
	int wait_exit(int timeout_ms)
	{
		for (int waited = 0; status_ < 0; waited += 10)
		{
			int st;
			if (waitpid(pid_, &st, WNOHANG) == pid_)
			{
				status_ = st;
				break;
			}
			if (waited >= timeout_ms)
			{
				break;
			}
			struct timespec ts = {0, 10 * 1000 * 1000};
			nanosleep(&ts, nullptr);
		}
		return status_;
	}

private:
	pid_t pid_ = -1;
	int in_ = -1;
	int out_ = -1;
	std::string heard_;
	int status_ = -1;
};

struct Toolkit
{
	const char *name;   // the prefix of the program's window titles
	const char *script; // in tests/toolkits/clients
	// whether the program asks to leave a state only when its own record of the state holds it: it answers the
	// mark property, so that a command waits until the record is up to date
	bool marks;
};

const Toolkit toolkits[] = {
	{"gtk", "gtk_client.py", false},
	{"tk", "tk_client.py", false},
	{"qt", "qt_client.py", true},
};

// The installed tarq with its system configuration and a fresh home, as a new user starts it.
class ToolkitDesktop : public testing::Test
{
protected:
	void SetUp() override
	{
		srv.make_current();
		d = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(d, nullptr);
		// windows of other clients come and go while the tree is read
		XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
		XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 640, 900);
		XSync(d, False);
		wmtest::ManagerWatch watch(d, 0);
		wm = std::make_unique<wmtest::WmProcess>(std::vector<std::string>{},
			std::map<std::string, std::string>{{"HOME", home.path}, {"DISPLAY", srv.display()}}, "",
			DESKTOP_PREFIX "/bin/tarq");
		ASSERT_NE(watch.wait_manager(20000), (Window)None) << wm->err() << " exit " << wm->wait_exit(100);
		ASSERT_TRUE(wmtest::wait_startup_complete(d)) << wm->err();
		// the desktop is complete once its four modules are managed
		ASSERT_TRUE(until([&] { return module_frames().size() == 4; })) << wm->err();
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

	bool until(const std::function<bool()> &cond, int ms = 30000) { return round_trips_until(d, cond, ms); }

	std::unique_ptr<Program> start(const std::string &path, const std::vector<std::string> &args = {})
	{
		std::vector<std::string> argv{path};
		argv.insert(argv.end(), args.begin(), args.end());
		return std::make_unique<Program>(argv, std::map<std::string, std::string>{{"DISPLAY", srv.display()},
								{"HOME", home.path}, {"XDG_RUNTIME_DIR", home.path},
								{"NO_AT_BRIDGE", "1"}, {"QT_QPA_PLATFORM", "xcb"},
								{"TARQ_TEST_MARK_ATOM", std::to_string(mark_atom())}});
	}

	Atom mark_atom() { return XInternAtom(d, "_TARQ_TEST_MARK", False); }

	// True once a program that answers the mark has handled every event sent to it before the mark set on w now.
	bool handled_so_far(Program &prog, const Toolkit &tk, Window w)
	{
		if (!tk.marks)
		{
			return true;
		}
		long one = 1;
		XChangeProperty(d, w, mark_atom(), XA_CARDINAL, 32, PropModeReplace, (unsigned char *)&one, 1);
		XFlush(d);
		return prog.wait_line("marked", 30000);
	}

	// The managed client window of that title, or None.
	Window managed(const std::string &title)
	{
		for (Window w : windows_of(d, root(), "_NET_CLIENT_LIST"))
		{
			if (name_of(d, w) == title)
			{
				return w;
			}
		}
		return None;
	}

	Window wait_managed(const std::string &title)
	{
		Window w = None;
		until([&] { return (w = managed(title)) != None && top_of(d, w) != w; });
		return w;
	}

	Window active()
	{
		std::vector<Window> a = windows_of(d, root(), "_NET_ACTIVE_WINDOW");
		return a.empty() ? None : a[0];
	}

	// True when the X focus is in w or one of its descendants.
	bool has_focus(Window w)
	{
		Window f;
		int revert;
		XGetInputFocus(d, &f, &revert);
		for (; f != None && f != PointerRoot && f != root(); f = tarq_test::parent_of(d, f))
		{
			if (f == w)
			{
				return true;
			}
		}
		return false;
	}

	// The frames of tarq's own modules, in stacking order from the bottom.
	std::vector<Window> module_frames()
	{
		std::vector<Window> out;
		for (Window w : windows_of(d, root(), "_NET_CLIENT_LIST_STACKING"))
		{
			if (class_of(d, w).rfind("Tarq", 0) == 0)
			{
				out.push_back(top_of(d, w));
			}
		}
		return out;
	}

	// The position of w's frame among the root's children, from the bottom.
	int stack_index(Window w)
	{
		std::vector<Window> kids = children_of(d, root());
		return (int)(std::find(kids.begin(), kids.end(), top_of(d, w)) - kids.begin());
	}

	// The frame's extents (left, right, top, bottom) that tarq announces: a title makes the top larger than a side.
	std::vector<long> extents(Window w) { return cardinals(d, w, "_NET_FRAME_EXTENTS"); }

	bool decorated(Window w)
	{
		std::vector<long> e = extents(w);
		return e.size() == 4 && e[0] > 0 && e[2] > e[0];
	}

	tarq_test::XServer srv{{"-screen", "0", "1280x1024x24"}};
	Display *d = nullptr;
	wmtest::TempDir home;
	std::unique_ptr<wmtest::WmProcess> wm;
};

class ToolkitClient : public ToolkitDesktop, public testing::WithParamInterface<Toolkit>
{
};

// The whole life of one toolkit program under the shipped desktop, in the order a user meets it.
TEST_P(ToolkitClient, BehavesUnderTheShippedDesktop)
{
	const Toolkit &tk = GetParam();
	const std::string main_title = std::string(tk.name) + "-main", dialog_title = std::string(tk.name) + "-dialog";
	std::unique_ptr<Program> prog = start("/usr/bin/python3", {std::string(clients_dir) + "/" + tk.script});

	// framed with a title, and focused once mapped
	Window w = wait_managed(main_title);
	ASSERT_NE(w, (Window)None) << wm->err();
	EXPECT_TRUE(until([&] { return decorated(w); })) << "extents of " << main_title;
	EXPECT_TRUE(until([&] { return active() == w && has_focus(w); })) << main_title << " is not focused";

	// its dialog has a title and handles, takes the focus and is above it
	prog->say("dialog");
	Window dialog = wait_managed(dialog_title);
	ASSERT_NE(dialog, (Window)None) << wm->err();
	EXPECT_TRUE(until([&] { return decorated(dialog); })) << "extents of " << dialog_title;
	EXPECT_TRUE(until([&] { return active() == dialog && has_focus(dialog); })) << dialog_title << " is not focused";
	EXPECT_GT(stack_index(dialog), stack_index(w));
	// activating the main window (a task bar's or pager's request) raises it, and the dialog stays above it
	tarq_test::run_capture("xdotool windowactivate --sync " + std::to_string(w));
	EXPECT_TRUE(until([&] { return active() == w; })) << main_title << " not activated";
	// the raise that comes with the activation is done (the active window can be set before it)
	ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm->err();
	EXPECT_GT(stack_index(dialog), stack_index(w));

	// maximized: the state reads back, the window stays inside the work area (the task bar stays visible) and no
	// module window covers its title bar
	prog->say("maximize");
	EXPECT_TRUE(until([&] {
		std::vector<std::string> s = atom_names(d, w, "_NET_WM_STATE");
		return has(s, "_NET_WM_STATE_MAXIMIZED_VERT") && has(s, "_NET_WM_STATE_MAXIMIZED_HORZ");
	})) << main_title << " does not read as maximized";
	// the frame is resized (the state can read back before)
	ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm->err();
	std::vector<long> area = cardinals(d, root(), "_NET_WORKAREA");
	ASSERT_GE(area.size(), 4u);
	Rect frame = rect_of(d, top_of(d, w));
	EXPECT_LE(frame.y + frame.h, area[1] + area[3]) << frame;
	EXPECT_GT(frame.w, 1000) << frame;
	std::vector<long> e = extents(w);
	ASSERT_EQ(e.size(), 4u);
	Rect title_bar{frame.x, frame.y, frame.w, (int)e[2]};
	for (Window m : module_frames())
	{
		Rect r = rect_of(d, m);
		EXPECT_FALSE(r.overlaps(title_bar) && stack_index(m) > stack_index(w))
			<< class_of(d, m) << " " << r << " covers the title of " << main_title << " " << title_bar;
	}
	ASSERT_TRUE(handled_so_far(*prog, tk, w)) << tk.name << " did not answer the mark";
	prog->say("unmaximize");
	EXPECT_TRUE(until([&] {
		std::vector<std::string> s = atom_names(d, w, "_NET_WM_STATE");
		return !has(s, "_NET_WM_STATE_MAXIMIZED_VERT") && !has(s, "_NET_WM_STATE_MAXIMIZED_HORZ");
	})) << main_title << " still reads as maximized";

	// fullscreen: the whole screen, above every module, the task bar included
	ASSERT_TRUE(handled_so_far(*prog, tk, w)) << tk.name << " did not answer the mark";
	prog->say("fullscreen");
	EXPECT_TRUE(until([&] {
		Rect r = rect_of(d, w);
		if (r.w != 1280 || r.h != 1024 || !has(atom_names(d, w, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"))
		{
			return false;
		}
		for (Window m : module_frames())
		{
			if (stack_index(m) > stack_index(w))
			{
				return false;
			}
		}
		return true;
	})) << main_title << " is not fullscreen above the modules: " << rect_of(d, w);
	ASSERT_TRUE(handled_so_far(*prog, tk, w)) << tk.name << " did not answer the mark";
	prog->say("unfullscreen");
	EXPECT_TRUE(until([&] { return !has(atom_names(d, w, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"); }));

	// Alt-F4 closes the focused window through WM_DELETE_WINDOW: the dialog first, then the main window, and
	// the program ends
	tarq_test::run_capture("xdotool windowactivate --sync " + std::to_string(dialog));
	ASSERT_TRUE(until([&] { return active() == dialog; })) << dialog_title << " not activated";
	// the focus that the key goes by is set too
	ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm->err();
	tarq_test::run_capture("xdotool key alt+F4");
	EXPECT_TRUE(until([&] { return managed(dialog_title) == None; })) << dialog_title << " not closed";
	tarq_test::run_capture("xdotool windowactivate --sync " + std::to_string(w));
	ASSERT_TRUE(until([&] { return active() == w; })) << main_title << " not activated";
	// the focus that the key goes by is set too
	ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm->err();
	tarq_test::run_capture("xdotool key alt+F4");
	EXPECT_EQ(prog->wait_exit(30000), 0) << tk.name << " did not end";
	EXPECT_EQ(wm->err(), "");
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ToolkitClient, testing::ValuesIn(toolkits),
	[](const testing::TestParamInfo<Toolkit> &i) { return std::string(i.param.name); });

// Programs started one after another each take the keyboard focus in turn.
TEST_F(ToolkitDesktop, EachNewProgramTakesTheFocusInTurn)
{
	std::unique_ptr<Program> gtk = start("/usr/bin/python3", {std::string(clients_dir) + "/gtk_client.py"});
	Window g = wait_managed("gtk-main");
	ASSERT_NE(g, (Window)None) << wm->err();
	EXPECT_TRUE(until([&] { return active() == g && has_focus(g); }));
	std::unique_ptr<Program> tk = start("/usr/bin/python3", {std::string(clients_dir) + "/tk_client.py"});
	Window t = wait_managed("tk-main");
	ASSERT_NE(t, (Window)None) << wm->err();
	EXPECT_TRUE(until([&] { return active() == t && has_focus(t); }));
	std::unique_ptr<Program> xterm = start("/usr/bin/xterm", {"-T", "term-main", "-geometry", "40x10"});
	Window x = wait_managed("term-main");
	ASSERT_NE(x, (Window)None) << wm->err();
	EXPECT_TRUE(until([&] { return active() == x && has_focus(x); }));
	EXPECT_EQ(wm->err(), "");
}

} // namespace
