// Black-box runs of the built tarq on Xvfb: window conditions and selection commands, shading with its packets, closing windows, synthetic clicks and pointer moves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "wm_process.h"
#include "xserver.h"

using wmtest::count_of;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *const base_config = "Style * BorderWidth 5, HandleWidth 5\nTitleStyle Height 20\n";

long now_ms()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// A child process, killed at the end unless it has exited.
struct Child
{
	pid_t pid = -1;
	int status = -1;

	Child() = default;
	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;
	~Child()
	{
		if (pid > 0 && status < 0)
		{
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
	}
	// The exit status as from waitpid, or -1 when it has not ended within timeout_ms.
	int wait_exit(int timeout_ms)
	{
		for (long end = now_ms() + timeout_ms; status < 0 && now_ms() < end;)
		{
			int st;
			if (waitpid(pid, &st, WNOHANG) == pid)
			{
				status = st;
				break;
			}
			poll(nullptr, 0, 10);
		}
		return status;
	}
};

// Starts a program on the test's server.
void start_program(Child *child, const std::string &display, const std::vector<std::string> &argv)
{
	child->pid = fork();
	if (child->pid == 0)
	{
		setenv("DISPLAY", display.c_str(), 1);
		std::vector<char *> args;
		for (const auto &a : argv)
		{
			args.push_back((char *)a.c_str());
		}
		args.push_back(nullptr);
		execvp(args[0], args.data());
		_exit(127);
	}
}

// A client of our own in a child process: a window at (x, y, w, h) named name (class "WinCmds"), with or
// without WM_DELETE_WINDOW. It reports each button and key event as a line on *events_fd:
// "<type> synthetic=<0|1> detail=<button or key code> state=<hex> ms=<arrival time>", and with
// report_expose each Expose event as "Expose"; the protocol message ends it with status 0, a lost
// connection with status 4.
void start_client(Child *child, const std::string &display, const char *name, int x, int y, int w, int h,
	bool takes_delete, int *events_fd, bool report_expose = false)
{
	int fds[2];
	if (pipe(fds) != 0)
	{
		return;
	}
	fflush(stdout);
	fflush(stderr);
	child->pid = fork();
	if (child->pid != 0)
	{
		close(fds[1]);
		*events_fd = fds[0];
		return;
	}
	close(fds[0]);
	XSetIOErrorHandler([](Display *) -> int { _exit(4); });
	Display *d = XOpenDisplay(display.c_str());
	if (d == nullptr)
	{
		_exit(2);
	}
	XSetWindowAttributes a;
	a.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
		(report_expose ? ExposureMask : 0);
	a.background_pixel = WhitePixel(d, DefaultScreen(d));
	Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
		CWEventMask | CWBackPixel, &a);
	XSizeHints sh;
	memset(&sh, 0, sizeof(sh));
	sh.flags = USPosition | USSize;
	sh.x = x;
	sh.y = y;
	XSetWMNormalHints(d, win, &sh);
	XStoreName(d, win, name);
	XClassHint ch = {(char *)name, (char *)"WinCmds"};
	XSetClassHint(d, win, &ch);
	Atom wm_delete = XInternAtom(d, "WM_DELETE_WINDOW", False);
	if (takes_delete)
	{
		XSetWMProtocols(d, win, &wm_delete, 1);
	}
	XMapWindow(d, win);
	XFlush(d);
	for (;;)
	{
		XEvent e;
		XNextEvent(d, &e);
		if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == wm_delete)
		{
			_exit(0);
		}
		const char *kind = nullptr;
		unsigned detail = 0;
		unsigned state = 0;
		switch (e.type)
		{
		case ButtonPress:
		case ButtonRelease:
			kind = (e.type == ButtonPress) ? "ButtonPress" : "ButtonRelease";
			detail = e.xbutton.button;
			state = e.xbutton.state;
			break;
		case KeyPress:
		case KeyRelease:
			kind = (e.type == KeyPress) ? "KeyPress" : "KeyRelease";
			detail = e.xkey.keycode;
			state = e.xkey.state;
			break;
		}
		if (e.type == Expose && e.xexpose.count == 0)
		{
			if (write(fds[1], "Expose\n", 7) != 7)
			{
				_exit(5);
			}
		}
		if (kind != nullptr)
		{
			char line[160];
			int n = snprintf(line, sizeof(line), "%s synthetic=%d detail=%u state=%x ms=%ld\n", kind,
				e.xany.send_event ? 1 : 0, detail, state, now_ms());
			if (write(fds[1], line, (size_t)n) != n)
			{
				_exit(5);
			}
		}
	}
}

// The next event line of a client, or "" after timeout_ms.
std::string next_event_line(int fd, std::string *pending, int timeout_ms)
{
	for (long end = now_ms() + timeout_ms;;)
	{
		size_t nl = pending->find('\n');
		if (nl != std::string::npos)
		{
			std::string line = pending->substr(0, nl);
			pending->erase(0, nl + 1);
			return line;
		}
		long left = end - now_ms();
		if (left <= 0)
		{
			return "";
		}
		struct pollfd p = {fd, POLLIN, 0};
		if (poll(&p, 1, (int)left) > 0)
		{
			char buf[512];
			ssize_t n = read(fd, buf, sizeof(buf));
			if (n <= 0)
			{
				return "";
			}
			pending->append(buf, (size_t)n);
		}
	}
}

// A packet the pktlog module logged.
struct Packet
{
	unsigned long type;
	std::vector<unsigned long> body;
};

std::vector<Packet> logged_packets(const std::string &err)
{
	std::vector<Packet> v;
	std::istringstream in(err);
	std::string line;
	while (std::getline(in, line))
	{
		size_t at = line.find("Log: pkt type=");
		if (at == std::string::npos)
		{
			continue;
		}
		Packet p;
		p.type = strtoul(line.c_str() + at + 14, nullptr, 16);
		size_t b = line.find(" body=");
		if (b != std::string::npos)
		{
			std::istringstream words(line.substr(b + 6, line.find(" text=") - b - 6));
			std::string w;
			while (words >> w)
			{
				p.body.push_back(strtoul(w.c_str(), nullptr, 16));
			}
		}
		v.push_back(p);
	}
	return v;
}

const unsigned long M_DESTROY_WINDOW = 1UL << 7;
const unsigned long M_WINDOW_NAME = 1UL << 10;
const unsigned long M_MAP = 1UL << 16;
const unsigned long M_WINDOWSHADE = 1UL << 24;
const unsigned long M_DEWINDOWSHADE = 1UL << 25;
const unsigned long M_ADD_WINDOW = 1UL << 29;
const unsigned long M_CONFIGURE_WINDOW = 1UL << 30;

class WmCommands : public testing::Test
{
protected:
	void SetUp() override
	{
		display = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(display, nullptr);
	}
	void TearDown() override
	{
		wm.reset();
		XCloseDisplay(display);
	}
	// Starts tarq with the base configuration, extra lines and the pktlog module running script.
	void start(const std::string &extra, const std::string &script)
	{
		home.write("script", script);
		home.write("config", std::string(base_config) + extra + "Module " PKTLOG_PATH " Log " + home.path +
				"/script\n");
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", home.path + "/config"},
			std::map<std::string, std::string>{{"HOME", home.path}, {"PKTLOG_FD", "2"}});
	}
	std::string hex(unsigned long v)
	{
		char buf[32];
		snprintf(buf, sizeof(buf), "%lx", v);
		return buf;
	}
	bool wait_packet(unsigned long type, int count = 1)
	{
		return wm->wait_stderr("Log: pkt type=" + hex(type) + " ", 10000, count);
	}

	tarq_test::XServer srv{{"-screen", "0", "1024x768x24"}};
	Display *display = nullptr;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
};

} // namespace

// Conditions select windows by name and state; None inverts; All collects the windows first and its
// options stay a command when they end the line.
TEST_F(WmCommands, ConditionsAndSelection)
{
	start("AddToFunc Results\n"
	      "+ I WindowId\n"
	      "+ I TestRc (Error) Echo rc-id-empty-error\n"
	      "+ I WindowId root Nop\n"
	      "+ I TestRc (Match) Echo rc-root-match\n"
	      "+ I None (nosuch) Nop\n"
	      "+ I TestRc (Match) Echo rc-none-match\n"
	      "+ I None (xlogo) Nop\n"
	      "+ I TestRc (NoMatch) Echo rc-none-nomatch\n"
	      "+ I All (nosuch) Nop\n"
	      "+ I TestRc (NoMatch) Echo rc-all-nomatch\n"
	      "+ I Next (xlogo) Nop\n"
	      "+ I TestRc (Match) Echo rc-next-match\n"
	      "+ I ThisWindow Nop\n"
	      "+ I TestRc (Error) Echo rc-this-error\n",
		"@wait " + hex(M_MAP) +
			"\n"
			"Results\n"
			"All (!Iconic !Sticky) Echo c1\n"
			"All (xlogo) State 3 True\n"
			"All (State 3, !State 5) Echo s3\n"
			"All (State 4) Echo s4\n"
			"All (xlogo) State 32\n"
			"None (nosuch) Echo none-ok\n"
			"None (xlogo) Echo no\n"
			"Next (xlogo) Echo next-xlogo\n"
			"Current Echo current\n"
			"All (xlogo) ThisWindow (Iconic) Echo this-iconic\n"
			"All (xlogo) ThisWindow (!Iconic) Echo this-plain\n"
			"All Reverse\n"
			"WindowId root 5 Echo root-id\n"
			"WindowId 0x1 Echo nosuch-id\n"
			"Direction Sideways Echo never\n"
			"ScanForWindow East West Echo never\n"
			"ScanForWindow North NorthEast Echo never\n"
			"Echo done\n");
	Child xlogo;
	start_program(&xlogo, srv.display(), {"xlogo", "-geometry", "290x160+100+100"});
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: done")) << wm->err();
	const std::string &err = wm->err();
	EXPECT_EQ(count_of(err, "[tarq][CreateConditionMask]: <<DEPRECATED>> Use comma instead of whitespace to "
				"separate conditions\n"),
		1);
	const char *expected[] = {
		"[tarq][Echo]: rc-id-empty-error\n",
		"[tarq][Echo]: rc-root-match\n",
		"[tarq][Echo]: rc-none-match\n",
		"[tarq][Echo]: rc-none-nomatch\n",
		"[tarq][Echo]: rc-all-nomatch\n",
		"[tarq][Echo]: rc-next-match\n",
		"[tarq][Echo]: rc-this-error\n",
		"[tarq][Echo]: c1\n",
		"[tarq][Echo]: s3\n",
		"[tarq][CMD_State]: <<ERROR>> Illegal state 32\n",
		"[tarq][Echo]: none-ok\n",
		"[tarq][Echo]: next-xlogo\n",
		"[tarq][Echo]: this-plain\n",
		"No such command 'Reverse'\n",
		"[tarq][Echo]: root-id\n",
		"[tarq][Direction]: <<ERROR>> Invalid direction Sideways\n",
		"[tarq][Direction]: <<ERROR>> Invalid minor direction West\n",
		"[tarq][Direction]: <<ERROR>> Invalid minor direction NorthEast\n",
	};
	size_t at = 0;
	for (const char *text : expected)
	{
		size_t found = err.find(text, at);
		EXPECT_NE(found, std::string::npos) << text << "\n" << err;
		at = (found == std::string::npos) ? at : found;
	}
	for (const char *absent : {"[tarq][Echo]: s4\n", "[tarq][Echo]: no\n", "[tarq][Echo]: current\n",
		     "[tarq][Echo]: this-iconic\n", "[tarq][Echo]: nosuch-id\n", "[tarq][Echo]: never\n"})
	{
		EXPECT_EQ(err.find(absent), std::string::npos) << absent;
	}
	// once on standard error (the module hears it too, as a packet)
	EXPECT_EQ(count_of(err, "[tarq][__execute_function]: <<ERROR>> No such command 'Reverse'\n"), 1);
	EXPECT_TRUE(wm->alive());
}

// WindowShade towards the south, back, then towards the title: the frames the modules hear of before
// each shading packet, and the frame the server holds at the end.
TEST_F(WmCommands, ShadingAndItsPackets)
{
	start("", "@wait " + hex(M_MAP) +
			"\n"
			"All (xlogo) WindowShade South\n"
			"@wait " +
			hex(M_WINDOWSHADE) +
			"\n"
			"All (xlogo) WindowShade\n"
			"@wait " +
			hex(M_DEWINDOWSHADE) +
			"\n"
			"All (xlogo) WindowShade on\n"
			"@wait " +
			hex(M_WINDOWSHADE) +
			"\n"
			"All (xlogo) WindowShade on\n"
			"All (Shaded) WindowShade shadeagain East\n"
			"@wait " +
			hex(M_WINDOWSHADE) +
			"\n"
			"WindowShadeAnimate 20\n"
			"Echo done\n");
	Child xlogo;
	start_program(&xlogo, srv.display(), {"xlogo", "-geometry", "290x160+100+100"});
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: done")) << wm->err();
	std::vector<Packet> packets = logged_packets(wm->err());
	struct Shading
	{
		unsigned long type;
		long x, y, w, h;
	};
	std::vector<Shading> seen;
	for (size_t i = 1; i < packets.size(); i++)
	{
		const Packet &p = packets[i];
		const Packet &before = packets[i - 1];
		if ((p.type == M_WINDOWSHADE || p.type == M_DEWINDOWSHADE) && before.type == M_CONFIGURE_WINDOW &&
			before.body.size() > 6)
		{
			EXPECT_EQ(p.body.size(), 3u);
			EXPECT_EQ(p.body[0], before.body[0]);
			seen.push_back({p.type, (long)before.body[3], (long)before.body[4], (long)before.body[5],
				(long)before.body[6]});
		}
	}
	ASSERT_EQ(seen.size(), 4u) << wm->err();
	const Shading expected[] = {
		{M_WINDOWSHADE, 100, 260, 300, 30},
		{M_DEWINDOWSHADE, 100, 100, 300, 190},
		{M_WINDOWSHADE, 100, 100, 300, 30},
		// reshaded from the north to the east in one change: the borders wide, full height
		{M_WINDOWSHADE, 390, 100, 10, 190},
	};
	for (size_t i = 0; i < 4; i++)
	{
		EXPECT_EQ(seen[i].type, expected[i].type) << i;
		EXPECT_EQ(seen[i].x, expected[i].x) << i;
		EXPECT_EQ(seen[i].y, expected[i].y) << i;
		EXPECT_EQ(seen[i].w, expected[i].w) << i;
		EXPECT_EQ(seen[i].h, expected[i].h) << i;
	}
	EXPECT_NE(wm->err().find("[tarq][CMD_WindowShadeAnimate]: <<ERROR>> The WindowShadeAnimate command is obsolete. "
				 "Please use 'Style * WindowShadeSteps 20' instead.\n"),
		std::string::npos);
	EXPECT_TRUE(wm->alive());
}

// A shaded window taken under management again (Recapture, a restart) is shaded again without telling its
// client the shaded size: a client that takes a synthetic ConfigureNotify for its own size dies of a zero height.
TEST_F(WmCommands, ReshadedWindowKeepsItsClientSize)
{
	start("", "@wait " + hex(M_MAP) + "\nAll (xlogo) WindowShade on\n@wait " + hex(M_WINDOW_NAME) +
			"\nRecapture\nEcho done\n");
	Child xlogo;
	start_program(&xlogo, srv.display(), {"xlogo", "-geometry", "290x160+100+100"});
	ASSERT_TRUE(wait_packet(M_WINDOWSHADE)) << wm->err();
	Window client = None;
	for (const Packet &p : logged_packets(wm->err()))
	{
		if (p.type == M_MAP && !p.body.empty())
		{
			client = (Window)p.body[0];
		}
	}
	ASSERT_NE(client, None) << wm->err();
	XSelectInput(display, client, StructureNotifyMask);
	XStoreName(display, client, "renamed");
	XSync(display, False);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: done")) << wm->err();
	XSync(display, False);
	int configures = 0;
	while (XPending(display))
	{
		XEvent ev;
		XNextEvent(display, &ev);
		if (ev.type == ConfigureNotify && ev.xconfigure.window == client)
		{
			configures++;
			EXPECT_EQ(ev.xconfigure.width, 290) << "synthetic " << ev.xconfigure.send_event;
			EXPECT_EQ(ev.xconfigure.height, 160) << "synthetic " << ev.xconfigure.send_event;
		}
	}
	EXPECT_GT(configures, 0);
	EXPECT_EQ(xlogo.wait_exit(0), -1) << "xlogo ended";
	EXPECT_TRUE(wm->alive());
}

// All runs for the windows collected before the first command, in list order or reversed; Direction
// and ScanForWindow choose neighbours on the screen; a command that closes windows collected after its
// own leaves the rest of the loop sound.
TEST_F(WmCommands, AllAndNeighbours)
{
	std::string add = "@wait " + hex(M_ADD_WINDOW) + "\n";
	std::string destroyed = "@wait " + hex(M_DESTROY_WINDOW) + "\n";
	start("", add + add + add +
			"All (WinCmds) Echo all $[w.name]\n"
			"All Reverse (WinCmds) Echo rev $[w.name]\n"
			"All UseStack Reverse (WinCmds) Echo stack\n"
			"All (left) Direction East ThisWindow (middle) Echo east-of-left\n"
			"All (left) Direction West Echo west-of-left\n"
			"All (middle) ScanForWindow East South ThisWindow (right) Echo scan\n"
			"All (right) ScanForWindow East South ThisWindow (left) Echo scan-wrap\n"
			"Refresh\n"
			"All (left) RefreshWindow\n"
			"Echo listed\n"
			"All (WinCmds) All (WinCmds) Close\n" +
			destroyed + destroyed + destroyed + "Echo done\n");
	Child children[3];
	int fds[3] = {-1, -1, -1};
	const char *names[] = {"left", "middle", "right"};
	for (int i = 0; i < 3; i++)
	{
		start_client(&children[i], srv.display(), names[i], 10 + 300 * i, 300, 100, 100, false, &fds[i]);
		ASSERT_GT(children[i].pid, 0);
	}
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: done")) << wm->err();
	const std::string &err = wm->err();
	std::vector<std::string> all;
	std::vector<std::string> rev;
	std::istringstream in(err);
	std::string line;
	while (std::getline(in, line))
	{
		if (line.rfind("[tarq][Echo]: all ", 0) == 0)
			all.push_back(line.substr(18));
		if (line.rfind("[tarq][Echo]: rev ", 0) == 0)
			rev.insert(rev.begin(), line.substr(18));
	}
	ASSERT_EQ(all.size(), 3u) << err;
	EXPECT_EQ(rev, all);
	EXPECT_EQ(count_of(err, "[tarq][Echo]: stack\n"), 3);
	for (const char *text : {"[tarq][Echo]: east-of-left\n", "[tarq][Echo]: scan\n", "[tarq][Echo]: scan-wrap\n"})
	{
		EXPECT_NE(err.find(text), std::string::npos) << text << err;
	}
	EXPECT_EQ(err.find("[tarq][Echo]: west-of-left\n"), std::string::npos);
	for (int i = 0; i < 3; i++)
	{
		int status = children[i].wait_exit(10000);
		ASSERT_TRUE(WIFEXITED(status)) << names[i];
		EXPECT_EQ(WEXITSTATUS(status), 4) << names[i];
		close(fds[i]);
	}
	EXPECT_TRUE(wm->alive());
}

// A new window is announced to the modules once: the frame's own map notification, which comes after the
// client's, neither maps nor announces it again.
TEST_F(WmCommands, ANewWindowIsAnnouncedOnce)
{
	start("", "");
	Child first, second;
	int fds[2] = {-1, -1};
	start_client(&first, srv.display(), "first", 10, 10, 100, 100, false, &fds[0]);
	ASSERT_TRUE(wait_packet(M_MAP)) << wm->err();
	Window client = None, frame = None;
	for (const Packet &p : logged_packets(wm->err()))
	{
		if (p.type == M_MAP && p.body.size() >= 2)
		{
			client = (Window)p.body[0];
			frame = (Window)p.body[1];
		}
	}
	ASSERT_NE(frame, None) << wm->err();
	// once the frame is viewable, its map notification is queued to tarq before the second window's request
	bool viewable = false;
	for (long end = now_ms() + 10000; !viewable && now_ms() < end; poll(nullptr, 0, 5))
	{
		XWindowAttributes wa;
		viewable = XGetWindowAttributes(display, frame, &wa) && wa.map_state == IsViewable;
	}
	ASSERT_TRUE(viewable);
	start_client(&second, srv.display(), "second", 300, 10, 100, 100, false, &fds[1]);
	ASSERT_TRUE(wait_packet(M_MAP, 2)) << wm->err();
	int maps_of_first = 0;
	bool second_mapped = false;
	for (const Packet &p : logged_packets(wm->err()))
	{
		if (p.type == M_MAP && !p.body.empty())
		{
			maps_of_first += (Window)p.body[0] == client;
			second_mapped |= (Window)p.body[0] != client;
		}
	}
	EXPECT_EQ(maps_of_first, 1) << wm->err();
	EXPECT_TRUE(second_mapped) << wm->err();
	for (int fd : fds)
	{
		close(fd);
	}
	EXPECT_TRUE(wm->alive());
}

// Delete and Close ask a client that takes part in WM_DELETE_WINDOW to leave; Delete only rings the bell
// for one that does not, Close kills it and its window is unmanaged.
TEST_F(WmCommands, DeleteAndClose)
{
	std::string add = "@wait " + hex(M_ADD_WINDOW) + "\n";
	start("", add + add + add +
			"All (polite) Delete\n"
			"All (polite2) Close\n"
			"All (plain) Delete\n"
			"All (plain) Close\n"
			"@wait " +
			hex(M_DESTROY_WINDOW) + "\nEcho done\n");
	struct
	{
		const char *name;
		int x;
		bool takes_delete;
		int exit_status;
	} clients[] = {
		{"polite", 10, true, 0},
		{"polite2", 300, true, 0},
		// the lost connection: killed, not asked
		{"plain", 600, false, 4},
	};
	Child children[3];
	int fds[3] = {-1, -1, -1};
	for (int i = 0; i < 3; i++)
	{
		start_client(&children[i], srv.display(), clients[i].name, clients[i].x, 100, 100, 100,
			clients[i].takes_delete, &fds[i]);
		ASSERT_GT(children[i].pid, 0);
	}
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: done")) << wm->err();
	for (int i = 0; i < 3; i++)
	{
		int status = children[i].wait_exit(10000);
		ASSERT_TRUE(WIFEXITED(status)) << clients[i].name;
		EXPECT_EQ(WEXITSTATUS(status), clients[i].exit_status) << clients[i].name;
		close(fds[i]);
	}
	EXPECT_TRUE(wm->alive());
}

// FakeClick and FakeKeypress send synthetic events to the window under the pointer, with the script's
// wait between them and the buttons and modifiers in their state; CursorMove moves the pointer by pixels.
TEST_F(WmCommands, SyntheticInputAndCursorMove)
{
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 550, 170);
	XSync(display, False);
	start("", "@wait " + hex(M_MAP) +
			"\n"
			"FakeClick depth 1 press 1 wait 300 release 1\n"
			"FakeClick press 10\n"
			"All (plain) FakeKeypress modifiers 8 wait 10 press A\n"
			"FakeClick bounce 1\n"
			"CursorMove 1\n"
			"PointerWindow (plain) Echo pointer-plain\n"
			"PointerWindow (!plain) Echo pointer-other\n"
			"Echo clicked\n"
			"@wait " +
			hex(M_ADD_WINDOW) +
			"\n"
			"CursorMove 10p -10p\n"
			"Echo moved\n");
	int events_fd = -1;
	Child plain;
	// the script's clicks follow the client's map, so they are sent after this time
	ASSERT_TRUE(wm->wait_stderr("Log: started")) << wm->err();
	long before_map = now_ms();
	start_client(&plain, srv.display(), "plain", 500, 100, 100, 100, false, &events_fd);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: clicked")) << wm->err();
	std::string pending;
	std::string press = next_event_line(events_fd, &pending, 5000);
	std::string release = next_event_line(events_fd, &pending, 5000);
	std::string key = next_event_line(events_fd, &pending, 5000);
	EXPECT_EQ(press.substr(0, press.find(" ms=")), "ButtonPress synthetic=1 detail=1 state=0");
	EXPECT_EQ(release.substr(0, release.find(" ms=")), "ButtonRelease synthetic=1 detail=1 state=100");
	// The release is sent at least the script's wait after the press. The client's arrival times show
	// that only from a time before the press was sent: a press that arrives late shortens the gap between
	// the two arrivals. The upper bound (well above what a busy machine adds) catches a wait taken in
	// seconds.
	long pressed = atol(press.c_str() + press.find(" ms=") + 4);
	long released = atol(release.c_str() + release.find(" ms=") + 4);
	EXPECT_GE(released - before_map, 300);
	EXPECT_GE(released, pressed);
	EXPECT_LT(released - pressed, 5000);
	unsigned keycode = XKeysymToKeycode(display, XK_a);
	EXPECT_EQ(key.substr(0, key.find(" ms=")),
		"KeyPress synthetic=1 detail=" + std::to_string(keycode) + " state=5")
		<< wm->err();
	const std::string &err = wm->err();
	for (const char *text : {
		     "[tarq][__fake_event]: <<ERROR>> Invalid button specifier in \"press 10\" for FakeClick.\n",
		     "[tarq][__fake_event]: <<ERROR>> Invalid command (bounce) in \"bounce 1\"\n",
		     "[tarq][movecursor]: <<ERROR>> CursorMove needs 2 arguments\n",
		     "[tarq][Echo]: pointer-plain\n",
	     })
	{
		EXPECT_NE(err.find(text), std::string::npos) << text << err;
	}
	EXPECT_EQ(err.find("[tarq][Echo]: pointer-other\n"), std::string::npos);
	// nothing more reached the client
	EXPECT_EQ(next_event_line(events_fd, &pending, 200), "");

	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 500, 500);
	XSync(display, False);
	int other_fd = -1;
	Child other;
	start_client(&other, srv.display(), "other", 800, 600, 50, 50, false, &other_fd);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: moved")) << wm->err();
	Window root, child;
	int x, y, wx, wy;
	unsigned int mask;
	XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
	EXPECT_EQ(x, 510);
	EXPECT_EQ(y, 490);
	close(events_fd);
	close(other_fd);
	EXPECT_TRUE(wm->alive());
}

// StrokeFunc started without a pressed trigger records the pointer's path until the next button press,
// prints its sequence and runs the matching Stroke binding.
TEST_F(WmCommands, StrokeRunsItsBinding)
{
	start("Stroke 456 0 A N Echo stroked\n", "@wait " + hex(M_ADD_WINDOW) + "\nStrokeFunc EchoSequence, FeedBack\n");
	ASSERT_TRUE(wm->wait_stderr("Log: started")) << wm->err();
	ASSERT_TRUE(wmtest::wait_pointer_free(display)) << wm->err();
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 100, 400);
	XSync(display, False);
	int fd = -1;
	Child client;
	start_client(&client, srv.display(), "client", 800, 600, 50, 50, false, &fd);
	long end = now_ms() + 10000;
	while (!wmtest::pointer_grabbed_elsewhere(display) && now_ms() < end)
	{
		poll(nullptr, 0, 10);
	}
	ASSERT_TRUE(wmtest::pointer_grabbed_elsewhere(display)) << wm->err();
	// a straight stroke from left to right, enough points for the stroke library
	std::vector<std::string> argv = {"xdotool"};
	for (int x = 100; x <= 400; x += 5)
	{
		argv.insert(argv.end(), {"mousemove", std::to_string(x), "400"});
	}
	argv.insert(argv.end(), {"click", "1"});
	Child xdotool;
	start_program(&xdotool, srv.display(), argv);
	ASSERT_EQ(xdotool.wait_exit(10000), 0);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: stroked")) << wm->err();
	EXPECT_NE(wm->err().find("[tarq][StrokeFunc]: stroke sequence: 456 (N456)\n"), std::string::npos)
		<< wm->err();
	EXPECT_TRUE(wmtest::wait_pointer_free(display));
	close(fd);
	EXPECT_TRUE(wm->alive());
}

// Refresh and RefreshWindow make the server expose the windows beneath.
TEST_F(WmCommands, RefreshExposes)
{
	std::string add = "@wait " + hex(M_ADD_WINDOW) + "\n";
	start("", add + add + "Refresh\nEcho refreshed\n" + add + "All (painted) RefreshWindow\nEcho done\n");
	int fd = -1;
	Child painted;
	start_client(&painted, srv.display(), "painted", 100, 100, 100, 100, false, &fd, true);
	std::string pending;
	// the first exposure, when the window is mapped
	ASSERT_EQ(next_event_line(fd, &pending, 10000), "Expose") << wm->err();
	int other_fd[2] = {-1, -1};
	Child others[2];
	start_client(&others[0], srv.display(), "other", 600, 100, 50, 50, false, &other_fd[0]);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: refreshed")) << wm->err();
	EXPECT_EQ(next_event_line(fd, &pending, 10000), "Expose");
	start_client(&others[1], srv.display(), "other", 600, 300, 50, 50, false, &other_fd[1]);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: done")) << wm->err();
	EXPECT_EQ(next_event_line(fd, &pending, 10000), "Expose");
	close(fd);
	close(other_fd[0]);
	close(other_fd[1]);
	EXPECT_TRUE(wm->alive());
}
