// Test fixture for black-box runs of the built tarq: its own Xvfb, tarq with the packet log and the command server, clients, command lines and packets.
#include "wm_session.h"

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "../cmdserver/cmd_helpers.h"

namespace wmtest {

namespace {

const char *const base_config = "Style * BorderWidth 5, HandleWidth 5, NoPPosition, CascadePlacement\n"
				"TitleStyle Height 20\n";

} // namespace

// Every match against the packet log goes through this, so the digits must stay as the module
// prints them: 65536 becomes "10000", with no 0x and no padding.
std::string hex(unsigned long v)
{
	char buf[32];
	snprintf(buf, sizeof(buf), "%lx", v);
	return buf;
}

Window parent_of(Display *d, Window w)
{
	Window root, parent, *children = nullptr;
	unsigned int n;
	if (!XQueryTree(d, w, &root, &parent, &children, &n))
	{
		return None;
	}
	if (children)
	{
		XFree(children);
	}
	return parent;
}

// Climbs one parent at a time until the next step would be the root. For a client inside an inner
// window inside a frame it returns the frame; for a direct child of the root it returns w itself.
// If a query fails on the way, the last window reached is returned.
Window top_of(Display *d, Window w)
{
	Window root = DefaultRootWindow(d);
	for (Window p = parent_of(d, w); p != None && p != root; p = parent_of(d, w))
	{
		w = p;
	}
	return w;
}

std::vector<long> cardinals(Display *d, Window w, const char *name, Atom type)
{
	Atom actual;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	std::vector<long> out;
	if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &actual, &format, &n, &after,
		    &data) == Success &&
		data != nullptr && format == 32)
	{
		// Xlib hands 32-bit items out sign-extended in longs; the wire value is the low 32 bits
		const long *v = (const long *)data;
		for (unsigned long i = 0; i < n; i++)
		{
			// On a 64-bit build the item 0xffffffff arrives as -1 and is stored as 4294967295.
			out.push_back(v[i] & 0xffffffffL);
		}
	}
	if (data)
	{
		XFree(data);
	}
	return out;
}

void WmSession::SetUp()
{
	// xdotool, started later in xlogo(), is given no display argument and finds this server
	// through DISPLAY.
	srv.make_current();
	display = XOpenDisplay(srv.display().c_str());
	ASSERT_NE(display, nullptr);
	// With the root as destination window, park_x and park_y are absolute positions. The sync
	// completes the move before a test can start tarq.
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, park_x, park_y);
	XSync(display, False);
}

void WmSession::TearDown()
{
	stop_clients();
	// wm is null when the test never called start().
	if (wm)
	{
		EXPECT_EQ(count_of(wm->err(), "vsrc:"), 0) << wm->err();
		EXPECT_TRUE(wm->alive()) << wm->err();
	}
	wm.reset();
	// Windows made by own_window() belong to this connection, so they last until here, after tarq
	// has gone.
	XCloseDisplay(display);
}

void WmSession::stop_clients()
{
	for (Client &c : clients)
	{
		// Clients from own_window() keep pid -1, and kill(-1, ...) would signal every process the
		// user may signal.
		if (c.pid > 0)
		{
			kill(c.pid, SIGTERM);
			waitpid(c.pid, nullptr, 0);
		}
	}
	// This ends the life of every Client reference and pointer handed out by xlogo(), own_window()
	// and named().
	clients.clear();
}

void WmSession::start(const std::string &config)
{
	stem = home.path + "/fifo";
	home.write("config", std::string(base_config) + config + "Module " + pktlog_ + " Log\n" +
		"Module TarqCommandS " + stem + "\n");
	std::map<std::string, std::string> env = wm_env;
	// insert leaves existing keys alone, so a HOME, TARQ_USERDIR or PKTLOG_FD that the test put in
	// wm_env wins. Descriptor 2 sends the packet log to the standard error that wm->err() holds.
	env.insert({{"HOME", home.path}, {"TARQ_USERDIR", home.path}, {"PKTLOG_FD", "2"}});
	std::vector<std::string> args{"-d", srv.display(), "-f", home.path + "/config"};
	if (ring_check)
	{
		args.insert(args.begin(), "-debug_stack_ring");
	}
	wm = std::make_unique<WmProcess>(args, env);
	ASSERT_TRUE(cmdtest::wait_for_file(stem + "C")) << wm->err();
}

void WmSession::run(const std::vector<std::string> &lines)
{
	// The mark is new for each call, so output of an earlier batch can't satisfy the wait. The
	// newline after it keeps "done 1" from matching "done 10".
	std::string mark = send(lines);
	// only a guard against a hang: a long batch whose lines start shells takes seconds on a busy machine
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: " + mark + "\n", 60000)) << wm->err();
}

std::string WmSession::send(const std::vector<std::string> &lines)
{
	// One number ties the batch together: the third call uses the mark "done 3", the file script3
	// and the module name Run3.
	std::string mark = "done " + std::to_string(++runs);
	std::string script;
	for (const std::string &line : lines)
	{
		size_t colon = line.find(": ");
		const Client *c = (colon == std::string::npos) ? nullptr : named(line.substr(0, colon));
		// With a client titled A whose window is 0x400001, "A: Raise" becomes "@win 400001 Raise".
		// A line whose text before the first ": " names no client goes through unchanged, so a
		// title that itself contains ": " can't be addressed.
		script += (c != nullptr) ? "@win " + hex(c->client) + " " + line.substr(colon + 2) + "\n" : line + "\n";
	}
	// the X requests of the lines reach the server before the mark is printed
	script += "XSync\nEcho " + mark + "\n";
	std::string file = "script" + std::to_string(runs);
	home.write(file, script);
	cmdtest::Result r = cmdtest::run(home.path,
		{cmdtest::client_path(), "-f", stem, "Module " + pktlog_ + " Run" + std::to_string(runs) + " " +
			home.path + "/" + file});
	EXPECT_EQ(r.status, 0);
	return mark;
}

// The first client wins when titles repeat.
const Client *WmSession::named(const std::string &title) const
{
	for (const Client &c : clients)
	{
		if (c.title == title)
		{
			return &c;
		}
	}
	return nullptr;
}

void WmSession::expect_still_serving(const std::string &why)
{
	ASSERT_TRUE(wm->alive()) << why << "\n" << wm->err();
	run({"Nop"});
	// run() has just raised the counter, so each call gets a title of its own.
	std::string title = "serving " + std::to_string(runs);
	Client &c = own_window(title, 50, 50, [](Window) {});
	EXPECT_NE(parent_of(display, c.client), root()) << why;
	for (const char *finding : {"AddressSanitizer", "LeakSanitizer", "runtime error", "*** internal error ***"})
	{
		EXPECT_EQ(count_of(wm->err(), finding), 0) << why << ": " << finding << "\n" << wm->err();
	}
}

Client &WmSession::xlogo(int x, int y, const std::string &title)
{
	Client c;
	c.title = title;
	std::string geometry = "290x160+" + std::to_string(x) + "+" + std::to_string(y);
	c.pid = fork();
	if (c.pid == 0)
	{
		execlp("xlogo", "xlogo", "-display", srv.display().c_str(), "-geometry", geometry.c_str(), "-title",
			title.c_str(), (char *)nullptr);
		// _exit skips the exit handlers inherited from the test binary; one of them kills the live
		// Xvfb servers.
		_exit(127);
	}
	// Stored before the waits, so that TearDown stops the process even when they fail. A deque
	// keeps references to its elements valid when more are appended.
	clients.push_back(c);
	Client &back = clients.back();
	std::string id = tarq_test::run_capture("xdotool search --sync --name '^" + title + "$' | head -1");
	// xdotool prints decimal ids. Empty output gives 0, which is None and fails the next check.
	back.client = strtoul(id.c_str(), nullptr, 10);
	EXPECT_NE(back.client, (Window)None) << title;
	EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(back.client) + " ")) << wm->err();
	// Read only after the packet: before the client is reparented, top_of() would return the
	// client itself.
	back.frame = top_of(display, back.client);
	back.parent = parent_of(display, back.client);
	return back;
}

Client &WmSession::own_window(const std::string &title, int x, int y, const std::function<void(Window)> &hints)
{
	Client c;
	c.title = title;
	c.client = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 290, 160, 0, 0, 0);
	XStoreName(display, c.client, title.c_str());
	XSizeHints size = {};
	size.flags = USPosition;
	size.x = x;
	size.y = y;
	XSetWMNormalHints(display, c.client, &size);
	// Runs after the default hints are set, so it can replace them, and before the window is
	// mapped.
	hints(c.client);
	XMapWindow(display, c.client);
	// The wait below watches tarq's log, not this connection, so requests still buffered here
	// might otherwise never be sent.
	XSync(display, False);
	clients.push_back(c);
	Client &back = clients.back();
	EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(back.client) + " ")) << wm->err();
	back.frame = top_of(display, back.client);
	back.parent = parent_of(display, back.client);
	return back;
}

std::vector<std::string> WmSession::packets(unsigned long type)
{
	std::vector<std::string> out;
	// The closing space keeps type 10 from matching type 100.
	std::string prefix = "Log: pkt type=" + hex(type) + " ";
	const std::string &err = wm->err();
	for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at + 1))
	{
		size_t body = err.find("body=", at) + 5;
		out.push_back(err.substr(body, err.find('\n', at) - body));
	}
	return out;
}

std::vector<std::string> WmSession::packets(unsigned long type, int n)
{
	EXPECT_TRUE(wm->wait_stderr("Log: pkt type=" + hex(type) + " ", 10000, n)) << wm->err();
	// Returns every packet logged so far, which can be more than n.
	return packets(type);
}

bool WmSession::logged(unsigned long type, const std::string &body, int count)
{
	// Words are counted by their single spaces, and the logged size is four more: "a b c" has two
	// spaces, so three words and size=7.
	size_t words = 1 + std::count(body.begin(), body.end(), ' ');
	return wm->wait_stderr(
		"Log: pkt type=" + hex(type) + " size=" + std::to_string(4 + words) + " body=" + body + "\n", 10000, count);
}

std::string WmSession::head_of(const Client &c)
{
	return hex(c.client) + " " + hex(c.frame) + " ";
}

Window WmSession::focus() const
{
	Window w;
	int revert;
	XGetInputFocus(display, &w, &revert);
	return w;
}

int WmSession::map_state(Window w) const
{
	XWindowAttributes a;
	// -1 can't be mistaken for a map state, as IsUnmapped is 0.
	return XGetWindowAttributes(display, w, &a) ? a.map_state : -1;
}

} // namespace wmtest
