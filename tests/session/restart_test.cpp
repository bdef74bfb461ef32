// Restarts of the built tarq with xlogo clients: the state file a restart writes, the windows restored from it by
// id (place, desk, layer, iconic state), a client name that tries to forge a record, and a restart without state.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../cmdserver/cmd_helpers.h"
#include "wm_process.h"
#include "wm_session.h"
#include "xserver.h"

#include "session.h"
#include "tarq.h"

using wmtest::count_of;
using wmtest::hex;
using wmtest::parent_of;
using wmtest::TempDir;
using wmtest::top_of;
using wmtest::WmProcess;

namespace {

struct Client
{
	pid_t pid = -1;
	Window client = None;
};

class Restart : public testing::Test
{
protected:
	void SetUp() override
	{
		setenv("DISPLAY", tarq_test::default_display().c_str(), 1);
		display = XOpenDisplay(nullptr);
		ASSERT_NE(display, nullptr);
		XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 600, 500);
		XSync(display, False);
		home.write("wrap", "#!/bin/sh\ncp \"$TARQ_USERDIR\"/.ts-restart-* \"$TARQ_USERDIR\"/copy\nexec " +
				wmtest::tarq_binary() + " -d \"$DISPLAY\" -f \"$TARQ_USERDIR\"/config -restore \"$TARQ_USERDIR\"/kept\n",
			0755);
	}
	void TearDown() override
	{
		for (Client &c : clients)
		{
			kill(c.pid, SIGTERM);
			waitpid(c.pid, nullptr, 0);
		}
		if (wm)
		{
			EXPECT_TRUE(wm->alive()) << wm->err();
		}
		wm.reset();
		XCloseDisplay(display);
	}
	// The configuration of the next start: a command server of its own on a new stem.
	void configure()
	{
		stem = home.path + "/fifo" + std::to_string(++generation);
		// the _WIN_ hints are ignored: the _WIN_LAYER that the tarq before wrote on a window would bring
		// its layer back without the state file
		home.write("config", "Style * BorderWidth 5, HandleWidth 5, NoPPosition, CascadePlacement, GNOMEIgnoreHints\n"
							 "TitleStyle Height 20\n"
							 "DesktopSize 3x3\n"
							 // the saved desk and page are taken back after the start functions
							 "AddToFunc RestartFunction I GotoDeskAndPage 0 0 0\n"
							 "+ I Echo restarted\n"
							 "Module " PKTLOG_PATH " Log\n"
							 "Module TarqCommandS " +
				stem + "\n");
	}
	void start(const std::string &restore = "kept")
	{
		configure();
		wm = std::make_unique<WmProcess>(
			std::vector<std::string>{"-d", unix_display(), "-f", home.path + "/config", "-restore", home.path + "/" + restore},
			std::map<std::string, std::string>{{"HOME", home.path}, {"TARQ_USERDIR", home.path}, {"PKTLOG_FD", "2"}});
		ASSERT_TRUE(cmdtest::wait_for_file(stem + "C")) << wm->err();
	}
	// Runs the restart command and waits until the new instance has started up and serves commands.
	void restart(const std::string &command)
	{
		// the running tarq serves the stem of its own configuration
		const std::string running = stem;
		configure();
		int before = count_of(wm->err(), "[tarq][Echo]: restarted\n");
		cmdtest::run(home.path, {cmdtest::client_path(), "-f", running, command});
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: restarted\n", 20000, before + 1)) << wm->err();
		ASSERT_TRUE(cmdtest::wait_for_file(stem + "C")) << wm->err();
		run({});
	}
	void run(const std::vector<std::string> &commands)
	{
		std::string mark = "mark " + std::to_string(++marks);
		for (const std::string &c : commands)
		{
			cmdtest::Result r = cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, c});
			ASSERT_EQ(r.status, 0) << r.err;
		}
		// the X requests of the commands reach the server before the mark is printed
		cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "XSync"});
		cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "Echo " + mark});
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: " + mark + "\n")) << wm->err();
	}
	Window xlogo(int x, int y, const std::string &title, bool is_managed = true)
	{
		Client c;
		std::string geometry = "290x160+" + std::to_string(x) + "+" + std::to_string(y);
		c.pid = fork();
		if (c.pid == 0)
		{
			execlp("xlogo", "xlogo", "-geometry", geometry.c_str(), "-title", title.c_str(), (char *)nullptr);
			_exit(127);
		}
		std::string id = tarq_test::run_capture("xdotool search --sync --name '^" + title + "$' | head -1");
		c.client = strtoul(id.c_str(), nullptr, 10);
		EXPECT_NE(c.client, (Window)None) << title;
		clients.push_back(c);
		if (is_managed)
		{
			EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(c.client) + " ")) << wm->err();
		}
		return c.client;
	}
	// The words of the count-th window-added packet of a client (once the packet log module has logged it):
	// client, frame, id, x, y, w, h, desk, layer, ...
	std::vector<unsigned long> added(Window w, int count)
	{
		EXPECT_TRUE(wm->wait_stderr("Log: pkt type=" + hex(1UL << 29) + " size=39 body=" + hex(w) + " ", 10000, count))
			<< wm->err();
		std::string prefix = "Log: pkt type=" + hex(1UL << 29) + " ";
		std::string needle = "body=" + hex(w) + " ";
		const std::string &err = wm->err();
		std::vector<unsigned long> words;
		for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at + 1))
		{
			std::string line = err.substr(at, err.find('\n', at) - at);
			size_t body = line.find(needle);
			if (body == std::string::npos)
			{
				continue;
			}
			words.clear();
			std::istringstream in(line.substr(body + 5));
			for (std::string word; in >> word;)
			{
				words.push_back(strtoul(word.c_str(), nullptr, 16));
			}
		}
		return words;
	}
	// The display by its transport: HOSTDISPLAY, and so the restart file's name, holds a '/'.
	std::string unix_display()
	{
		char host[256] = "";
		gethostname(host, sizeof(host) - 1);
		return std::string("unix/") + host + DisplayString(display);
	}
	long root_long(const char *name)
	{
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		long v = -1;
		if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 1, False,
				AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
			data)
		{
			if (n > 0)
			{
				v = ((long *)data)[0];
			}
			XFree(data);
		}
		return v;
	}
	// The frame's rectangle on the root.
	std::vector<int> frame_of(Window w)
	{
		Window root;
		int x, y;
		unsigned int width, height, bw, depth;
		if (!XGetGeometry(display, top_of(display, w), &root, &x, &y, &width, &height, &bw, &depth))
		{
			return {};
		}
		return {x, y, (int)width, (int)height};
	}
	long wm_state(Window w)
	{
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		long state = -1;
		Atom a = XInternAtom(display, "WM_STATE", False);
		if (XGetWindowProperty(display, w, a, 0, 2, False, a, &type, &format, &n, &after, &data) == Success && data)
		{
			if (n > 0)
			{
				state = ((long *)data)[0];
			}
			XFree(data);
		}
		return state;
	}
	// The names in the client's _NET_WM_STATE, in the order tarq wrote them.
	std::vector<std::string> net_state(Window w)
	{
		std::vector<std::string> out;
		for (long a : wmtest::cardinals(display, w, "_NET_WM_STATE", XA_ATOM))
		{
			char *name = XGetAtomName(display, (Atom)a);
			out.push_back(name != nullptr ? name : "?");
			if (name != nullptr)
			{
				XFree(name);
			}
		}
		return out;
	}
	int viewable(Window w)
	{
		XWindowAttributes wa;
		return XGetWindowAttributes(display, top_of(display, w), &wa) && wa.map_state == IsViewable;
	}
	// The name of the restart file in the user directory: .ts-restart- and the display, its '/' made '_'.
	std::string restart_file_name()
	{
		std::string name = ".ts-restart-" + unix_display();
		std::replace(name.begin(), name.end(), '/', '_');
		return name;
	}
	std::vector<std::string> restart_files()
	{
		std::vector<std::string> out;
		DIR *d = opendir(home.path.c_str());
		while (struct dirent *e = d ? readdir(d) : nullptr)
		{
			if (std::string(e->d_name).rfind(".ts-restart-", 0) == 0)
			{
				out.push_back(e->d_name);
			}
		}
		if (d)
		{
			closedir(d);
		}
		return out;
	}

	Display *display = nullptr;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
	std::vector<Client> clients;
	std::string stem;
	int generation = 0;
	int marks = 0;
};

TEST_F(Restart, WindowsComeBackFromTheStateFile)
{
	// A session file given with -restore, of another version: ignored, and never removed.
	const std::string kept = "[TARQ_VERSION] 0\n[CLIENT] 1\n";
	home.write("kept", kept);
	start();
	Window b = xlogo(500, 100, "B");
	Window a = xlogo(100, 100, "A");
	Window c = xlogo(700, 500, "C");
	run({"All (A) Move 300p 200p", "All (A) Layer 0 6", "All (A) MoveToDesk 0 2", "All (C) Iconify on",
		"GotoDeskAndPage 1 1 0"});
	std::vector<int> b_before = frame_of(b);
	ASSERT_EQ(b_before.size(), 4u);
	// A's name tries to end its own record and give B another place.
	std::string flags = " [FLAGS]";
	for (int i = 0; i < 48; i++)
	{
		flags += " 00";
	}
	std::string forged = "x\n[CLIENT] " + hex(b) + "\n  [GEOMETRY] 1 1 50 50 0 0 1280 1024 0 0 0 0 1 0 0\n " + flags +
		"\n[CLIENT] " + hex(a);
	// the name packets of the maps are logged already: the one of the new name comes after them
	const std::string name_packet = "Log: pkt type=" + hex(1UL << 10) + " ";
	int names = count_of(wm->err(), name_packet);
	XChangeProperty(display, a, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char *)forged.data(),
		(int)forged.size());
	XSync(display, False);
	ASSERT_TRUE(wm->wait_stderr(name_packet, 10000, names + 1)) << wm->err();

	// The wrapper copies the restart file before it runs tarq again.
	restart("Restart " + home.path + "/wrap");
	std::string text = cmdtest::slurp(home.path + "/copy");
	EXPECT_EQ(text.rfind("# This file is generated by tarq. It stores global and window states.\n"
						 "# Normally, you must never delete this file, it will be auto-deleted.\n\n[TARQ_VERSION] ",
				  0),
		0u)
		<< text;
	// Records from the top of the stack: A is above B; the forged name stays inside one line.
	EXPECT_EQ(count_of(text, "\n[CLIENT] "), 3) << text;
	size_t at_a = text.find("[CLIENT] " + hex(a) + "\n");
	size_t at_b = text.find("[CLIENT] " + hex(b) + "\n");
	ASSERT_NE(at_a, std::string::npos) << text;
	ASSERT_NE(at_b, std::string::npos) << text;
	EXPECT_LT(at_a, at_b);
	std::string record_a = text.substr(at_a, text.find("\n[CLIENT] ", at_a) - at_a);
	EXPECT_NE(record_a.find("\n  [RES_NAME] xlogo\n  [RES_CLASS] XLogo\n  [WM_NAME] x\\n[CLIENT] " + hex(b) + "\\n"),
		std::string::npos)
		<< record_a;
	EXPECT_NE(record_a.find("\n  [GEOMETRY] 300 200 290 160 "), std::string::npos) << record_a;
	EXPECT_NE(record_a.find("\n  [DESK] 2\n  [LAYER] 6 4\n  [PLACED_BY_BUTTON] 0\n  [EWMH_DESKTOP] "),
		std::string::npos)
		<< record_a;
	EXPECT_NE(text.find("\n[GLOBAL]\n  [DESKTOP] 1\n  [VIEWPORT] 1280 0 2560 2048\n"), std::string::npos) << text;

	// Each window has its place, desk, layer and state again; the restart file is gone.
	EXPECT_TRUE(restart_files().empty());
	EXPECT_EQ(root_long("_NET_CURRENT_DESKTOP"), 1);
	EXPECT_EQ(frame_of(a), (std::vector<int>{300 - 1280, 200, 300, 190}));
	EXPECT_EQ(frame_of(b), b_before);
	std::vector<unsigned long> words = added(a, 2);
	ASSERT_GE(words.size(), 9u);
	EXPECT_EQ(words[7], 2UL);
	EXPECT_EQ(words[8], 6UL);
	EXPECT_EQ(wm_state(c), (long)IconicState);
	EXPECT_FALSE(viewable(a));
	run({"GotoDeskAndPage 2 0 0"});
	EXPECT_TRUE(viewable(a));

	// Without preserving the state the windows are only captured again: A is back in the default layer. The
	// restarted tarq keeps "-restore kept" on its command line: it still reads and removes its restart file only.
	run({"GotoDesk 0 0"});
	restart("Restart --dont-preserve-state");
	EXPECT_TRUE(restart_files().empty());
	EXPECT_EQ(cmdtest::slurp(home.path + "/kept"), kept);
	words = added(a, 3);
	ASSERT_GE(words.size(), 9u);
	EXPECT_EQ(words[8], 4UL);
}

// A maximized window on another desk keeps both across a restart: its normal place comes back with
// "Maximize off". Without the state, the window is captured at the size it had: nothing remembers that it
// was maximized.
TEST_F(Restart, MaximizedWindowAndItsDeskComeBackOnlyWithTheState)
{
	home.write("kept", "[TARQ_VERSION] 0\n");
	start();
	Window a = xlogo(100, 100, "A");
	auto desktop_of = [&](Window w) {
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		long v = -1;
		if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_DESKTOP", False), 0, 1, False,
				XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
			data)
		{
			if (n > 0)
			{
				v = ((long *)data)[0];
			}
			XFree(data);
		}
		return v;
	};
	run({"All (A) Maximize 50 50", "All (A) MoveToDesk 0 2"});
	restart("Restart");
	run({"All (A) Maximize off", "GotoDesk 0 2"});
	EXPECT_EQ(frame_of(a), (std::vector<int>{100, 100, 300, 190}));
	EXPECT_EQ(desktop_of(a), 2);
	EXPECT_TRUE(restart_files().empty());

	run({"All (A) Maximize 50 50"});
	restart("Restart --dont-preserve-state");
	run({"All (A) Maximize off"});
	std::vector<int> g = frame_of(a);
	ASSERT_EQ(g.size(), 4u);
	EXPECT_EQ(g[2], 640);
	EXPECT_EQ(g[3], 512);
}

// Across a restart each window keeps its state, and _NET_WM_STATE says it again: a maximized sticky window comes
// back on the screen although the viewport was not at 0 0 (and "Maximize off" gives its normal place back), an
// iconified window is announced hidden, a shaded one shaded.
TEST_F(Restart, WindowStatesComeBackOnTheScreenAndArePublished)
{
	home.write("kept", "[TARQ_VERSION] 0\n");
	start();
	struct
	{
		const char *title;
		int x, y;
		std::vector<std::string> commands;
		std::vector<int> frame;
		long wm_state;
		std::vector<std::string> state;
		std::vector<int> frame_after_maximize_off;
	} cases[] = {
		{"A", 100, 100, {"Stick on", "Maximize 50 50"}, {0, 0, 640, 512}, NormalState,
			{"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_STICKY"},
			{100, 100, 300, 190}},
		{"B", 500, 100, {"Stick on", "Iconify on"}, {}, IconicState,
			{"_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_STICKY"}, {}},
		{"C", 700, 500, {"Stick on", "WindowShade on"}, {700, 500, 300, 30}, NormalState,
			{"_NET_WM_STATE_SHADED", "_NET_WM_STATE_STICKY"}, {}},
	};
	std::vector<Window> windows;
	for (const auto &c : cases)
	{
		windows.push_back(xlogo(c.x, c.y, c.title));
		for (const std::string &command : c.commands)
		{
			run({std::string("All (") + c.title + ") " + command});
		}
	}
	run({"GotoPage 1 0"});
	restart("Restart");
	EXPECT_EQ(root_long("_NET_DESKTOP_VIEWPORT"), 1280);
	for (size_t i = 0; i < windows.size(); i++)
	{
		const auto &c = cases[i];
		if (!c.frame.empty())
		{
			EXPECT_EQ(frame_of(windows[i]), c.frame) << c.title;
		}
		EXPECT_EQ(wm_state(windows[i]), c.wm_state) << c.title;
		EXPECT_EQ(net_state(windows[i]), c.state) << c.title;
		if (!c.frame_after_maximize_off.empty())
		{
			run({std::string("All (") + c.title + ") Maximize off"});
			EXPECT_EQ(frame_of(windows[i]), c.frame_after_maximize_off) << c.title;
		}
	}
}

// A window on a desk that is not shown is iconic, and stays so across a restart, with the state file and without:
// it comes back unmapped on its desk, and its desk shows it normal again.
TEST_F(Restart, AWindowOnAnotherDeskStaysIconic)
{
	home.write("kept", "[TARQ_VERSION] 0\n");
	start();
	Window a = xlogo(100, 100, "A");
	run({"All (A) MoveToDesk 0 2"});
	ASSERT_EQ(wm_state(a), (long)IconicState);
	for (const char *restart_command : {"Restart", "Restart --dont-preserve-state"})
	{
		restart(restart_command);
		EXPECT_EQ(root_long("_NET_CURRENT_DESKTOP"), 0) << restart_command;
		EXPECT_EQ(wm_state(a), (long)IconicState) << restart_command;
		EXPECT_FALSE(viewable(a)) << restart_command;
		run({"GotoDesk 0 2"});
		EXPECT_TRUE(viewable(a)) << restart_command;
		EXPECT_EQ(wm_state(a), (long)NormalState) << restart_command;
		run({"GotoDesk 0 0"});
		EXPECT_EQ(wm_state(a), (long)IconicState) << restart_command;
	}
}

// A window that asked to be maximized before its first map comes back across a restart in the state it has, with
// the state file and without: unmaximized by the user it stays so, still maximized it is maximized again.
TEST_F(Restart, AMaximizeAskedBeforeTheMapIsNotReplayedOnceUndone)
{
	home.write("kept", "[TARQ_VERSION] 0\n");
	start();
	auto own_maximized = [&](const char *title, int x, int y) {
		Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 290, 160, 0, 0, 0);
		XStoreName(display, w, title);
		// a command: the restart's state file keeps the window
		char *command[] = {(char *)title};
		XSetCommand(display, w, command, 1);
		XSizeHints size = {};
		size.flags = USPosition;
		size.x = x;
		size.y = y;
		XSetWMNormalHints(display, w, &size);
		Atom states[2] = {XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
			XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
		XChangeProperty(display, w, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
			(unsigned char *)states, 2);
		XMapWindow(display, w);
		XSync(display, False);
		EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(w) + " ")) << wm->err();
		return w;
	};
	Window undone = own_maximized("U", 100, 100);
	Window kept = own_maximized("K", 500, 300);
	const std::vector<std::string> maximized = {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"};
	const std::vector<int> screen = {0, 0, 1280, 1024};
	run({});
	EXPECT_EQ(net_state(undone), maximized);
	EXPECT_EQ(frame_of(undone), screen);
	run({"All (U) Maximize off"});
	EXPECT_EQ(frame_of(undone), (std::vector<int>{100, 100, 300, 190}));
	for (const char *restart_command : {"Restart", "Restart --dont-preserve-state"})
	{
		restart(restart_command);
		EXPECT_EQ(net_state(undone), std::vector<std::string>{}) << restart_command;
		EXPECT_EQ(frame_of(undone), (std::vector<int>{100, 100, 300, 190})) << restart_command;
		EXPECT_EQ(net_state(kept), maximized) << restart_command;
		EXPECT_EQ(frame_of(kept), screen) << restart_command;
	}
}

// A tarq killed without a chance to give its windows back: the next one captures them as their properties
// describe them. A maximized window is maximized again and fills the screen, a shaded one is shaded.
TEST_F(Restart, CapturedWindowsKeepWhatTheirPropertiesSay)
{
	home.write("kept", "[TARQ_VERSION] 0\n");
	start();
	Window a = xlogo(100, 100, "A");
	Window b = xlogo(500, 100, "B");
	run({"All (A) Maximize", "All (B) WindowShade on"});
	Window frame = top_of(display, b);
	XSelectInput(display, frame, StructureNotifyMask);
	XSync(display, False);
	wm->kill_now(SIGKILL);
	wm->wait_exit();
	// the server takes the frames away once it has seen tarq's connection close
	XEvent ev;
	auto is_gone = [](const XEvent &e, void *w) { return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)w; };
	ASSERT_TRUE(wmtest::wait_event(display, &ev, is_gone, &frame, 10000));
	start();
	run({});
	struct
	{
		Window w;
		const char *what;
		std::vector<int> frame;
		std::vector<std::string> state;
	} cases[] = {
		{a, "maximized", {0, 0, 1280, 1024}, {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"}},
		// only the title and the borders show; the frame goes where the killed tarq had left the client
		{b, "shaded", {505, 125, 300, 30}, {"_NET_WM_STATE_SHADED"}},
	};
	for (const auto &k : cases)
	{
		EXPECT_EQ(frame_of(k.w), k.frame) << k.what;
		EXPECT_EQ(net_state(k.w), k.state) << k.what;
	}
}

TEST_F(Restart, SessionFileRestoresWindowsByClassNameAndCommand)
{
	// The clients run before tarq, which captures them at start-up and gives each the record that describes it.
	Window a = xlogo(100, 100, "A", false);
	Window b = xlogo(500, 100, "B", false);
	char **argv = nullptr;
	int argc = 0;
	ASSERT_TRUE(XGetCommand(display, a, &argv, &argc));
	std::string command = "  [WM_COMMAND] " + std::to_string(argc);
	for (int i = 0; i < argc; i++)
	{
		command += std::string(" ") + unspace_string(argv[i]);
	}
	XFreeStringList(argv);
	auto flags_line = [](const window_flags &f) {
		std::string line = "  [FLAGS] ";
		for (size_t i = 0; i < sizeof(f); i++)
		{
			char buf[4];
			snprintf(buf, sizeof(buf), "%02x ", ((const unsigned char *)&f)[i]);
			line += buf;
		}
		return line + "\n";
	};
	window_flags maximized = {};
	maximized.is_maximized = 1;
	// The record's window id is another session's: matching goes by class, name and command.
	home.write("session", std::string("[TARQ_VERSION] ") + get_version_string() + "\n" +
			"[CLIENT] 1\n  [RES_NAME] xlogo\n  [RES_CLASS] XLogo\n  [WM_NAME] A\n" + command + "\n" +
			"  [GEOMETRY] 200 150 290 160 0 0 640 512 0 0 0 0 1 0 0\n  [DESK] 1\n  [LAYER] 6 4\n" +
			flags_line(maximized) + "[GLOBAL]\n  [DESKTOP] 1\n  [VIEWPORT] 0 0 0 0\n");
	start("session");
	run({});
	EXPECT_EQ(frame_of(a), (std::vector<int>{0, 0, 640, 512}));
	std::vector<unsigned long> words = added(a, 1);
	ASSERT_GE(words.size(), 9u);
	EXPECT_EQ(words[7], 1UL);
	EXPECT_EQ(words[8], 6UL);
	EXPECT_EQ(root_long("_NET_CURRENT_DESKTOP"), 1);
	EXPECT_TRUE(viewable(a));
	// B has no record: placed as usual, on the desk where tarq started.
	words = added(b, 1);
	ASSERT_GE(words.size(), 9u);
	EXPECT_EQ(words[7], 0UL);
	EXPECT_EQ(words[8], 4UL);
	// A session file outlives the start that read it.
	EXPECT_NE(cmdtest::slurp(home.path + "/session"), "");
}

// A restart from a state file tampered with: no number wraps or overflows (the test build ends tarq at the first
// signed overflow or unexpected X error), every value is held to what a window may have, only the flags a window
// may get back are taken, and a line that does not parse is skipped with a message naming it.
TEST_F(Restart, TamperedStateFilesGiveTheWindowOnlyWhatAWindowMayHave)
{
	home.write("kept", "[TARQ_VERSION] 0\n");
	// the restarted tarq reads its restart file, which this wrapper replaces with the tampered one first
	home.write("tamper", "#!/bin/sh\nfor f in \"$TARQ_USERDIR\"/.ts-restart-*; do cp \"$TARQ_USERDIR\"/tampered \"$f\"; done\n"
						 "exec " + wmtest::tarq_binary() + " -d \"$DISPLAY\" -f \"$TARQ_USERDIR\"/config\n",
		0755);
	start();
	Window a = xlogo(100, 100, "A");
	std::string flags_of_ff = "  [FLAGS]";
	std::string flags_of_00 = "  [FLAGS]";
	for (int i = 0; i < 48; i++)
	{
		flags_of_ff += " ff";
		flags_of_00 += " 00";
	}
	auto flags_of = [](const window_flags &f) {
		std::string line = "  [FLAGS] ";
		for (size_t i = 0; i < sizeof(f); i++)
		{
			char buf[4];
			snprintf(buf, sizeof(buf), "%02x ", ((const unsigned char *)&f)[i]);
			line += buf;
		}
		return line + "\n";
	};
	window_flags maximized = {};
	maximized.is_maximized = 1;
	maximized.is_maximized_horiz = 1;
	maximized.is_maximized_vert = 1;
	window_flags shaded_maximized = maximized;
	shaded_maximized.is_window_shaded = 1;
	shaded_maximized.shaded_dir = 5;
	shaded_maximized.common.is_sticky_across_pages = 1;
	const std::string geometry = "  [GEOMETRY] 200 150 290 160 0 0 1280 1024 0 0 0 0 1 0 0\n";
	const std::string huge = "99999999999999999999999";
	auto skipped = [](const char *fn, int line, const char *keyword) {
		return std::string("[tarq][") + fn + "]: <<ERROR>> State file @, line " + std::to_string(line) + ": invalid " +
		       keyword + " line skipped\n";
	};
	struct Case
	{
		const char *what;
		// the lines of A's record after its [CLIENT] line (line 3 of the file), and of the global record
		std::string record;
		std::string global;
		// the frame of A afterwards, when it is known exactly; the messages, with @ for the file's name
		std::vector<int> frame;
		std::string messages;
		// A's desk and layer afterwards (_NET_WM_DESKTOP, _WIN_LAYER), when they are known
		long desk = -1;
		long layer = -1;
	} cases[] = {
		{"as written", geometry + "  [DESK] 1\n  [LAYER] 6 4\n" + flags_of_00, "", {200, 150, 300, 190}, "", 1, 6},
		{"%i forms", "  [GEOMETRY] 0xc8 0226 290 160 0 0 1280 1024 0 0 0 0 1 0 0\n  [DESK] 0x2\n" + flags_of_00, "",
			{200, 150, 300, 190}, "", 2},
		{"int extremes",
			"  [GEOMETRY] 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 "
			"2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647\n" +
				flags_of_00,
			"", {}, ""},
		{"negative extremes",
			"  [GEOMETRY] -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 "
			"-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648\n" +
				flags_of_00,
			"", {}, ""},
		{"past the range of long", "  [GEOMETRY] " + huge + " -" + huge + " " + huge + " " + huge + " 0 0 " + huge +
				" " + huge + " " + huge + " " + huge + " -" + huge + " " + huge + " " + huge + " " + huge + " -" +
				huge + "\n" + flags_of_00,
			"", {}, ""},
		{"maximized to the ends",
			"  [GEOMETRY] 100 100 290 160 32767 -32768 2147483647 2147483647 2147483647 2147483647 0 0 1 -2147483648 "
			"2147483647\n" + flags_of(maximized),
			"", {}, ""},
		{"shaded and maximized at the ends",
			"  [GEOMETRY] -2147483648 2147483647 1 1 -2147483648 2147483647 1 1 2147483647 2147483647 0 0 1 "
			"2147483647 -2147483648\n" + flags_of(shaded_maximized),
			"", {}, ""},
		{"every flag", geometry + flags_of_ff, "", {}, ""},
		{"every flag at the ends",
			"  [GEOMETRY] 2147483647 -2147483648 2147483647 2147483647 -2147483648 2147483647 2147483647 "
			"2147483647 2147483647 2147483647 2147483647 -2147483648 2147483647 2147483647 -2147483648\n" +
				flags_of_ff + "\n  [DESK] 2147483647\n  [LAYER] 2147483647 2147483647\n  [PLACED_BY_BUTTON] 99999\n"
							  "  [EWMH_DESKTOP] 18446744073709551615",
			"", {}, "", -1, 2147483647},
		{"desks and layers at the ends",
			geometry + "  [DESK] 2147483648\n  [LAYER] -2147483648 -5\n  [PLACED_BY_BUTTON] -1\n  [EWMH_DESKTOP] -1\n" +
				flags_of_00,
			"", {}, "", 2147483646, 0},
		{"global record at the ends", geometry + flags_of_00, "  [DESKTOP] " + huge + "\n  [VIEWPORT] -" + huge +
				" " + huge + " 0 0\n", {}, ""},
		{"lines that do not parse",
			"  [GEOMETRY] 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n  [DESK] two\n  [LAYER] 4\n  [PLACED_BY_BUTTON] 1 2\n"
			"  [EWMH_DESKTOP] 0x\n  [GEOMETRY] 100 100 290 160 0 0 1280 1024 0 0 0 0 1 0 0 junk\n" +
				geometry + flags_of_00,
			"  [DESKTOP] 1 1\n  [VIEWPORT] 0\n",
			{200, 150, 300, 190},
			skipped("LoadWindowStates", 4, "[GEOMETRY]") + skipped("LoadWindowStates", 5, "[DESK]") +
				skipped("LoadWindowStates", 6, "[LAYER]") + skipped("LoadWindowStates", 7, "[PLACED_BY_BUTTON]") +
				skipped("LoadWindowStates", 8, "[EWMH_DESKTOP]") + skipped("LoadWindowStates", 9, "[GEOMETRY]") +
				skipped("LoadGlobalState", 13, "[DESKTOP]") + skipped("LoadGlobalState", 14, "[VIEWPORT]")},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string file = home.path + "/" + restart_file_name();
		std::string record = c.record;
		if (record.back() != '\n')
		{
			record += '\n';
		}
		home.write("tampered", std::string("[TARQ_VERSION] ") + get_version_string() + "\n\n[CLIENT] " + hex(a) + "\n" +
				record + "[GLOBAL]\n" + (c.global.empty() ? "  [DESKTOP] 0\n  [VIEWPORT] 0 0 0 0\n" : c.global));
		size_t before = wm->err().size();
		restart("Restart " + home.path + "/tamper");
		ASSERT_TRUE(wm->alive()) << wm->err().substr(before);
		std::string err = wm->err().substr(before);
		std::string want = c.messages;
		for (size_t at = want.find('@'); at != std::string::npos; at = want.find('@', at + file.size()))
		{
			want.replace(at, 1, file);
		}
		std::string said;
		std::istringstream lines(err);
		for (std::string line; std::getline(lines, line);)
		{
			// tarq's own messages about the file, and a sanitizer's report (the packet log repeats the former)
			if ((line.rfind("[tarq]", 0) == 0 && line.find("State file") != std::string::npos) ||
				line.find("runtime error") != std::string::npos || line.find("Sanitizer") != std::string::npos)
			{
				said += line + "\n";
			}
		}
		EXPECT_EQ(said, want);
		std::vector<int> frame = frame_of(a);
		ASSERT_EQ(frame.size(), 4u);
		if (!c.frame.empty())
		{
			EXPECT_EQ(frame, c.frame);
		}
		if (c.desk >= 0)
		{
			EXPECT_EQ(wmtest::cardinals(display, a, "_NET_WM_DESKTOP", XA_CARDINAL), std::vector<long>{c.desk});
		}
		if (c.layer >= 0)
		{
			EXPECT_EQ(wmtest::cardinals(display, a, "_WIN_LAYER", XA_CARDINAL), std::vector<long>{c.layer});
		}
		// the window is still managed, whatever the record said
		run({"All (A) Iconify off", "All (A) WindowShade off", "All (A) Maximize off", "All (A) Stick off",
			"All (A) MoveToDesk 0 0", "All (A) Layer 0 4", "GotoDeskAndPage 0 0 0", "All (A) Move 100p 100p",
			"All (A) Resize frame 300p 190p"});
		EXPECT_EQ(frame_of(a), (std::vector<int>{100, 100, 300, 190}));
	}
}

} // namespace
