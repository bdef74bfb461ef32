// Drag well: message reading, the drag state machine on scripted answers, and real drags onto XDND targets on Xvfb.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "dragwell_message.h"
#include "fake_wm.h"
#include "test_files.h"
#include "vpacket.h"
#include "xdnd_source.h"
#include "xserver.h"

namespace {

TEST(DragWellMessage, OptionsAndTheOfferedText)
{
	DragWellMessage m = parseTarqMessage("DragData /tmp/a b");
	EXPECT_FALSE(m.has_type);
	EXPECT_EQ(m.type, "text/uri-list");
	EXPECT_EQ(m.data, "/tmp/a b");
	EXPECT_EQ(drop_text(m, "host"), "file://host/tmp/a b");
	m = parseTarqMessage("dragtype text/plain, DRAGDATA  hello  ");
	EXPECT_TRUE(m.has_type);
	EXPECT_EQ(m.type, "text/plain");
	EXPECT_EQ(m.data, "hello");
	EXPECT_EQ(drop_text(m, "host"), "hello") << "typed data is offered unchanged";
	m = parseTarqMessage("DragData \"x,y\", DragType t");
	EXPECT_EQ(m.data, "\"x,y\"") << "a comma inside quotes does not split";
	EXPECT_EQ(m.type, "t");
	m = parseTarqMessage("DragData a,, DragType t");
	EXPECT_FALSE(m.has_type) << "an empty option ends the list";
	EXPECT_TRUE(parseTarqMessage("DragData").data.empty());
	// An 80-character host name is cut to its first 64 characters in the address.
	EXPECT_EQ(drop_text(parseTarqMessage("DragData /f"), std::string(80, 'h').c_str()),
		"file://" + std::string(64, 'h') + "/f");
}

// The state machine on its own: one target (window 5) that answers as each case says.
struct Machine
{
	// The calls queue their messages in outbox, so these cases need no X server. The message atoms
	// are small distinct numbers that the expected lists can spell out: 10 enter, 11 position, 12
	// leave, 13 drop.
	DragSource ds;
	Machine()
	{
		ds.dragSrcWin = 1;
		ds.atomSel.xdndEnter = 10;
		ds.atomSel.xdndPosition = 11;
		ds.atomSel.xdndLeave = 12;
		ds.atomSel.xdndDrop = 13;
		ds.action = 99;
		ds.types = {42};
	}
	// Empties the outbox, so each call reports just what was queued since the previous one. Checks
	// on message fields have to come before it, or work on a copy.
	std::vector<Atom> sent()
	{
		std::vector<Atom> v;
		for (auto &o : ds.outbox)
			v.push_back(o.type);
		ds.outbox.clear();
		return v;
	}
	// Builds the five longs of a status from window 5. Coordinates and sizes are packed two to a
	// long, the first in the upper 16 bits: 100, 100 becomes 6553700.
	void status(long accept, long x, long y, long w, long h, long action)
	{
		long l[5] = {5, accept, (x << 16) | y, (w << 16) | h, action};
		xdndSrcReceiveStatus(&ds, l);
	}
};

TEST(DragSourceMachine, PositionsWaitForTheirStatusAndTheRectangleSuppressesThem)
{
	Machine m;
	// False as the second argument comes with a window and its version. The later calls with true
	// pass None and -1, because the pointer is still over the same window.
	xdnd_motion(&m.ds, false, 5, 3, 100, 100, 1000);
	ASSERT_EQ(m.ds.outbox.size(), 2u);
	EXPECT_EQ(m.ds.outbox[0].l[1] >> 24, 3) << "the target's lower version is announced";
	// Bit 0 clear tells the target that the type list fits in the message itself; here it is the
	// single type 42, followed by None.
	EXPECT_EQ(m.ds.outbox[0].l[1] & 1, 0);
	EXPECT_EQ(m.ds.outbox[0].l[2], 42);
	EXPECT_EQ(m.ds.outbox[0].l[3], (long)None);
	EXPECT_EQ(m.ds.outbox[1].l[2], (100L << 16) | 100);
	EXPECT_EQ(m.sent(), (std::vector<Atom>{10, 11}));
	// while the status is outstanding nothing goes out; the last position is sent when it comes
	xdnd_motion(&m.ds, true, None, -1, 110, 110, 1001);
	// This position replaces the waiting one, so 110,110 is never sent and the status releases
	// 120,130 with time 1002.
	xdnd_motion(&m.ds, true, None, -1, 120, 130, 1002);
	EXPECT_TRUE(m.sent().empty());
	// An empty rectangle suppresses nothing, so the held position goes out at once and is itself
	// waiting for a status from then on.
	m.status(1, 0, 0, 0, 0, 77);
	ASSERT_EQ(m.ds.outbox.size(), 1u);
	EXPECT_EQ(m.ds.outbox[0].l[2], (120L << 16) | 130);
	EXPECT_EQ(m.ds.outbox[0].l[3], 1002);
	EXPECT_EQ(m.sent(), (std::vector<Atom>{11}));
	// a rectangle 100..200 by 100..200: inside is quiet, its edges count as outside
	m.status(1, 100, 100, 100, 100, 77);
	xdnd_motion(&m.ds, true, None, -1, 150, 150, 1003);
	EXPECT_TRUE(m.sent().empty());
	// x = 100 lies exactly on the left edge, which is enough to send a position again.
	xdnd_motion(&m.ds, true, None, -1, 100, 150, 1004);
	EXPECT_EQ(m.sent(), (std::vector<Atom>{11}));
	// leaving for a window that is not aware
	xdnd_motion(&m.ds, false, 6, -1, 300, 300, 1005);
	// The position sent just before is still unanswered, but the leave does not wait for its
	// status. Version -1 means window 6 gets no enter.
	EXPECT_EQ(m.sent(), (std::vector<Atom>{12}));
	EXPECT_FALSE(m.ds.state & XDND_OVER_TARGET);
}

TEST(DragSourceMachine, AReleaseWhileWaitingDropsOnlyAfterAnAcceptingStatusWithAnAction)
{
	// After a drop the source is not done yet. An accepting status with action 0 counts as a
	// refusal, so it ends with a leave, just like accept 0.
	struct {
		long accept, action;
		std::vector<Atom> want;
		bool done;
	} cases[] = {{1, 77, {13}, false}, {1, 0, {12}, true}, {0, 77, {12}, true}};
	for (const auto &c : cases)
	{
		Machine m;
		xdnd_motion(&m.ds, false, 5, 5, 100, 100, 1000);
		// Answers the first position, so that the next motion is sent at once and its status is
		// the one outstanding at the release.
		m.status(1, 0, 0, 0, 0, 77);
		xdnd_motion(&m.ds, true, None, -1, 110, 110, 1001);
		m.sent();
		xdnd_release(&m.ds, 110, 110, 2000);
		EXPECT_TRUE(m.sent().empty()) << "waiting for the status of the last position";
		m.status(c.accept, 0, 0, 0, 0, c.action);
		// Copied because sent() clears the outbox and the drop's time is read afterwards.
		auto out = m.ds.outbox;
		EXPECT_EQ(m.sent(), c.want);
		EXPECT_EQ(m.ds.done, c.done);
		if (!c.done)
		{
			EXPECT_EQ(out[0].l[2], 2000) << "the drop carries the release's time";
		}
	}
	// released before the first status: the drop waits for it
	Machine m;
	xdnd_motion(&m.ds, false, 5, 5, 100, 100, 1000);
	m.sent();
	xdnd_release(&m.ds, 100, 100, 1500);
	EXPECT_TRUE(m.sent().empty());
	EXPECT_FALSE(m.ds.done);
	m.status(1, 0, 0, 0, 0, 77);
	EXPECT_EQ(m.sent(), (std::vector<Atom>{13}));
	// a target that never answers after the release gets a leave, unless the drop went out
	Machine q;
	xdnd_motion(&q.ds, false, 5, 5, 100, 100, 1000);
	q.status(1, 0, 0, 0, 0, 77);
	q.sent();
	// The accepting status is already in and no position is outstanding, so the release sends the
	// drop immediately.
	xdnd_release(&q.ds, 100, 100, 1500);
	EXPECT_EQ(q.sent(), (std::vector<Atom>{13}));
	xdnd_give_up(&q.ds);
	EXPECT_TRUE(q.sent().empty());
}

// A child process whose standard output is read line by line.
struct Proc
{
	pid_t pid = -1;
	int out = -1;
	std::string buf;
	explicit Proc(const std::vector<std::string> &args)
	{
		int p[2];
		EXPECT_EQ(pipe(p), 0);
		pid = fork();
		if (pid == 0)
		{
			dup2(p[1], 1);
			close(p[0]);
			std::vector<char *> argv;
			// execvp wants an array of writable char pointers, so argv points into this copy,
			// which has to stay alive until the call.
			std::vector<std::string> a = args;
			for (auto &s : a)
				argv.push_back(&s[0]);
			argv.push_back(nullptr);
			execvp(argv[0], argv.data());
			// Reached only if execvp fails. _exit skips the exit handlers and stdio buffers
			// inherited from the test process.
			_exit(127);
		}
		// The parent must give up its write end, or read would not report end of file after the
		// child has gone.
		close(p[1]);
		out = p[0];
	}
	~Proc()
	{
		// A failed fork leaves pid at -1, and kill(-1) would signal every process the user may
		// signal.
		if (pid > 0)
		{
			kill(pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
		close(out);
	}
	// The next line that starts with prefix within ms, "" on timeout; other lines are kept in seen.
	std::string line_with(const std::string &prefix, int ms)
	{
		// One deadline covers the whole call, so a stream of other lines cannot prolong the wait.
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
		for (;;)
		{
			size_t nl;
			// Complete lines already buffered are tried before the clock is looked at, and a
			// partial line stays in buf for the next read. Lines passed over are used up, so
			// callers must ask for them in the order the child prints them.
			while ((nl = buf.find('\n')) != std::string::npos)
			{
				std::string l = buf.substr(0, nl);
				buf.erase(0, nl + 1);
				seen.push_back(l);
				if (l.rfind(prefix, 0) == 0)
					return l;
			}
			int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
			if (left <= 0)
				return "";
			struct pollfd pfd = {out, POLLIN, 0};
			if (poll(&pfd, 1, left) <= 0)
				return "";
			char tmp[512];
			ssize_t n = read(out, tmp, sizeof(tmp));
			if (n <= 0)
				return "";
			buf.append(tmp, (size_t)n);
		}
	}
	std::vector<std::string> seen;
};

// Runs the module under a fake window manager and watches its window through a separate X
// connection. If the window is not found in time w stays None, which the tests check first.
struct Well
{
	Display *d;
	std::unique_ptr<fakewm::Module> m;
	Window w = None;
	std::string dir = tarq_test::make_temp_dir("tarq-dragwell");
	explicit Well(const std::vector<std::string> &config = {})
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		m.reset(new fakewm::Module(DRAGWELL_PATH, {}, dir + "/well.err"));
		EXPECT_EQ(m->next_text(), "Send_ConfigInfo");
		m->config(config);
		EXPECT_EQ(m->next_text(), "NOP FINISHED STARTUP");
		// The window is looked for by name among the root's direct children. Waiting until it is
		// viewable matters because XGetImage fails on an unmapped window.
		until([&] {
			Window r, p, *kids = nullptr;
			unsigned int n = 0;
			XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
			for (unsigned int i = 0; i < n; i++)
			{
				char *name = nullptr;
				if (XFetchName(d, kids[i], &name) && name)
				{
					if (std::string(name) == "TarqDragWell")
						w = kids[i];
					XFree(name);
				}
			}
			XFree(kids);
			XWindowAttributes a;
			return w != None && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
		});
	}
	~Well()
	{
		m->end();
		XCloseDisplay(d);
	}
	unsigned long pixel(int x, int y)
	{
		XImage *img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
		if (!img)
			return 0xffffffff;
		// The mask drops bits above the 24 colour bits, so no real pixel can equal the 0xffffffff
		// returned for a failed grab.
		unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
		XDestroyImage(img);
		return p;
	}
	bool until(const std::function<bool()> &cond, int ms = 3000)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
		while (std::chrono::steady_clock::now() < end)
		{
			// The round trip makes the server handle this connection's earlier requests before the
			// condition is tested. The condition may have side effects; the constructor's sets w.
			XSync(d, False);
			if (cond())
				return true;
		}
		return false;
	}
	void load(const std::string &text) { m->packet(M_STRING, fakewm::text_body(text)); }
};

std::string hostname_now()
{
	// The zeroed buffer and the byte held back keep the name terminated even if it is truncated.
	char h[256] = {0};
	gethostname(h, sizeof(h) - 1);
	return h;
}

void drag_to(int x, int y)
{
	// The press lands in the well and the moves after it make it a drag. For 450,450 the pointer
	// enters there, moves on to 455,455 and is released, so the target sees motion inside its
	// window.
	tarq_test::run_capture("xdotool mousemove 24 24 mousedown 1 mousemove 30 30 mousemove 200 200 mousemove " +
		std::to_string(x) + " " + std::to_string(y) + " mousemove " + std::to_string(x + 5) + " " +
		std::to_string(y + 5) + " mouseup 1");
}

TEST(DragWellRun, LoadingFillsTheWellFromTheBottomAndEmptyDataEmptiesIt)
{
	Well well;
	ASSERT_NE(well.w, None);
	EXPECT_EQ(well.pixel(24, 24), 0x000000UL);
	auto t0 = std::chrono::steady_clock::now();
	well.load("DragData " + well.dir + "/f");
	// y = 34 is below y = 24, so it takes the fill colour first; 24,24 turning grey then shows
	// that the fill has come up that far.
	EXPECT_TRUE(well.until([&] { return well.pixel(24, 34) == 0x999999; }, 2000));
	EXPECT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x999999; }, 2000));
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	EXPECT_GT(secs, 0.2) << "filled step by step";
	// pressing outside the well, or a press and release without moving, start nothing
	Proc target({XDND_TARGET_PATH, "400", "400", "accept"});
	ASSERT_NE(target.line_with("ready", 3000), "");
	tarq_test::run_capture("xdotool mousemove 24 24 click 1 mousemove 3 3 click 1");
	// An empty prefix matches any line, so "" here means the target printed nothing for 300 ms.
	EXPECT_EQ(target.line_with("", 300), "");
	well.load("DragData");
	EXPECT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x000000; }, 2000));
}

// A colorset number the library refuses counts as none: reported, and the well is drawn in its default colours.
TEST(DragWellRun, ARefusedColorsetIsNone)
{
	Well well({"*TarqDragWellColorset 10000"});
	ASSERT_NE(well.w, None) << well.m->err();
	EXPECT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x000000; })) << std::hex << well.pixel(24, 24);
	// The whole error output is compared, so any further message fails the test too.
	EXPECT_EQ(well.m->err(),
		"[tarqlibs][AllocColorset]: ERROR -- colorset number 10000 is too big (the largest is 9999)\n");
}

TEST(DragWellRun, ADropHandsTheFileAddressToTheTarget)
{
	Well well;
	ASSERT_NE(well.w, None);
	well.load("DragData " + well.dir + "/f");
	ASSERT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x999999; }, 2000));
	Proc target({XDND_TARGET_PATH, "400", "400", "accept"});
	// The target has to be up before the pointer moves, or the drag would find no window at
	// 450,450.
	ASSERT_NE(target.line_with("ready", 3000), "");
	drag_to(450, 450);
	EXPECT_EQ(target.line_with("enter", 3000), "enter version=5 more=0 type=text/uri-list t2=0 t3=0") << well.m->err();
	std::string pos = target.line_with("position", 3000);
	int px = 0, py = 0;
	char act[64] = {0};
	EXPECT_EQ(sscanf(pos.c_str(), "position %d %d %63s", &px, &py, act), 3) << pos;
	EXPECT_TRUE(px >= 400 && py >= 400) << "the pointer's root position: " << pos;
	EXPECT_STREQ(act, "XdndActionMove");
	std::string drop = target.line_with("drop", 3000);
	EXPECT_EQ(drop, "drop") << [&] { std::string all; for (auto &l : target.seen) all += l + "\n"; return all; }()
		<< well.m->err();
	std::string data = target.line_with("data", 3000);
	std::string uri = "file://" + hostname_now() + well.dir + "/f";
	EXPECT_EQ(data, "data type=text/uri-list bytes=" + std::to_string(uri.size() + 1) + " text=" + uri + " last=0");
	// the drag is over: another one works
	drag_to(460, 460);
	// The first data line was already used up, so this one can only come from the second drag.
	EXPECT_NE(target.line_with("data", 3000), "");
	EXPECT_EQ(well.pixel(24, 24), 0x999999UL) << "the well stays full";
}

TEST(DragWellRun, ARejectingTargetGetsALeaveAndASilentOneIsGivenUpOn)
{
	Well well;
	ASSERT_NE(well.w, None);
	well.load("DragData /x");
	ASSERT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x999999; }, 2000));
	{
		// The inner scope ends this target before the silent one opens at the same place.
		Proc target({XDND_TARGET_PATH, "400", "400", "reject"});
		ASSERT_NE(target.line_with("ready", 3000), "");
		drag_to(450, 450);
		EXPECT_NE(target.line_with("leave", 3000), "");
		EXPECT_EQ(well.pixel(24, 24), 0x999999UL);
	}
	Proc silent({XDND_TARGET_PATH, "400", "400", "silent"});
	ASSERT_NE(silent.line_with("ready", 3000), "");
	drag_to(450, 450);
	EXPECT_NE(silent.line_with("position", 3000), "");
	// Sent while the module may still be waiting for the silent target, so the well empties only
	// once that wait is over; hence the long 7000 ms limit.
	well.load("DragData");
	EXPECT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x000000; }, 7000))
		<< "the module reads its messages again after the wait";
	EXPECT_NE(silent.line_with("leave", 1000), "");
}

TEST(DragWellRun, AGtkTargetReceivesTheAddress)
{
	if (system("/usr/bin/python3 -c \"import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk\" "
			   ">/dev/null 2>&1") != 0)
		GTEST_SKIP() << "GTK 3 for python is not installed";
	Well well;
	ASSERT_NE(well.w, None);
	well.load("DragData " + well.dir + "/f");
	ASSERT_TRUE(well.until([&] { return well.pixel(24, 24) == 0x999999; }, 2000));
	Proc gtk({"/usr/bin/python3", GTK_TARGET_PATH, "400", "400"});
	std::string ready = gtk.line_with("ready", 10000);
	ASSERT_NE(ready, "");
	// without a window manager nobody marks the window as a client: do it here
	Window gw = (Window)strtoul(ready.substr(6).c_str(), nullptr, 16);
	Atom wm_state = XInternAtom(well.d, "WM_STATE", False);
	// WM_STATE holds the state, 1 for NormalState, and the icon window, here none. Xlib takes
	// format 32 data as an array of long, even where long has 64 bits.
	long state[2] = {1, 0};
	XChangeProperty(well.d, gw, wm_state, wm_state, 32, PropModeReplace, (unsigned char *)state, 2);
	// xdotool uses its own connection, so the property must have reached the server before the
	// drag starts.
	XSync(well.d, False);
	drag_to(450, 450);
	EXPECT_EQ(gtk.line_with("uris", 5000), "uris file://" + hostname_now() + well.dir + "/f")
		<< [&] { std::string all; for (auto &l : gtk.seen) all += l + "\n"; return all; }() << well.m->err();
}

} // namespace
