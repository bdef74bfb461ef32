// Task bar on Xvfb: the module run with its pipes fed by the test, checked through its command frames, X properties and pixels.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <string>
#include <vector>

#include "gravity.h"
#include "pixels.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

// A command frame on the pipe is two unsigned long words (window, text length), then the text
// without a terminator, then one more word.
struct Frame
{
	unsigned long window = 0;
	// Holds the marker "<timeout>" or "<cut>" when reading failed, so a failed read shows up as a
	// text mismatch in the caller's check.
	std::string text;
};

// One task bar process; the test plays the window manager on its pipes.
class TaskBar
{
public:
	// Makes three pipes and forks. The module gets its descriptors as decimal numbers on its
	// command line, while standard error is redirected to the third pipe. The values in extra
	// follow the five fixed arguments; the alias test passes its name this way.
	explicit TaskBar(std::vector<std::string> extra = {})
	{
		int to_mod[2], from_mod[2], err[2];
		EXPECT_EQ(pipe(to_mod), 0);
		EXPECT_EQ(pipe(from_mod), 0);
		EXPECT_EQ(pipe(err), 0);
		pid_ = fork();
		if (pid_ == 0)
		{
			dup2(err[1], 2);
			// The child must drop its copy of the write end of its own input pipe. While it held
			// one, close_pipe() could not produce an end of file there.
			close(to_mod[1]);
			close(from_mod[0]);
			close(err[0]);
			std::vector<std::string> args = {"TarqTaskBar", std::to_string(from_mod[1]), std::to_string(to_mod[0]),
				"none", "0", "0"};
			args.insert(args.end(), extra.begin(), extra.end());
			// execv wants a null-terminated array of writable pointers. They point into the
			// strings of args, so args must not change after this loop.
			std::vector<char *> argv;
			for (auto &a : args)
				argv.push_back(a.data());
			argv.push_back(nullptr);
			execv(TASKBAR_PATH, argv.data());
			// _exit skips the exit handlers and destructors copied from the test binary, which
			// would otherwise run a second time in the child. Status 127 is seen only when execv
			// failed.
			_exit(127);
		}
		// The parent drops the child's ends too, so that reads on from_ and err_ reach end of file
		// once the module is gone instead of waiting on a writer in this process.
		close(to_mod[0]);
		close(from_mod[1]);
		close(err[1]);
		to_ = to_mod[1];
		from_ = from_mod[0];
		err_ = err[0];
		// Non-blocking, so that stderr_text() can read whatever is there and return when the pipe
		// is empty.
		fcntl(err_, F_SETFL, O_NONBLOCK);
		// A write to a module that has already exited then fails in packet()'s check instead of
		// killing the whole test binary. The setting is process-wide and stays on after this
		// object is gone.
		signal(SIGPIPE, SIG_IGN);
	}
	~TaskBar()
	{
		if (to_ >= 0)
			close(to_);
		close(from_);
		close(err_);
		// A status other than -1 means wait_exit() has already reaped the child, and its pid may
		// belong to another process by now. Otherwise the child is killed and reaped here, so that
		// a failed test leaves no process behind.
		if (pid_ > 0 && status_ == -1)
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}

	// The next command frame, or a frame with the text "<timeout>".
	Frame frame(int timeout_ms = 5000)
	{
		// The timeout applies to each wait for data, not to the frame as a whole, so a frame
		// arriving in pieces may take longer.
		Frame f;
		unsigned long head[2];
		if (!read_all((char *)head, sizeof(head), timeout_ms))
		{
			// End of file on the pipe ends up here as well, so a module that has exited also reads
			// as "<timeout>".
			f.text = "<timeout>";
			return f;
		}
		f.window = head[0];
		f.text.resize(head[1]);
		// The trailing word is read and dropped; left in the pipe, it would be taken for the
		// window of the next frame.
		unsigned long cont;
		if (!read_all(f.text.data(), head[1], timeout_ms) || !read_all((char *)&cont, sizeof(cont), timeout_ms))
			f.text = "<cut>";
		return f;
	}
	std::string text(int timeout_ms = 5000)
	{
		return frame(timeout_ms).text;
	}

	// Sends one packet: a four-word header, then the body. The third header word is the length in
	// words with the header included, so it must match the body exactly for the reader to find the
	// next packet.
	void packet(unsigned long type, const std::vector<unsigned long> &body)
	{
		std::vector<unsigned long> words = {START_FLAG, type, TARQ_PACKET_HEADER_SIZE + body.size(), 0};
		words.insert(words.end(), body.begin(), body.end());
		ASSERT_EQ(write(to_, words.data(), words.size() * sizeof(unsigned long)),
			(ssize_t)(words.size() * sizeof(unsigned long)));
	}
	// Words 1 and 2 stay zero. The rounding leaves at least one NUL after the text: 1 character
	// gives (1 + 8) / 8 = 1 word, and 8 characters give 16 / 8 = 2 words, the second all NUL.
	void text_packet(unsigned long type, unsigned long w, const std::string &text)
	{
		// The text from word 3 on, NUL-padded to whole words.
		std::vector<unsigned long> body(3 + (text.size() + 8) / 8, 0);
		body[0] = w;
		text.copy((char *)&body[3], text.size());
		packet(type, body);
	}

	// Answers the configuration request with the lines and reports the start-up frames up to "NOP FINISHED STARTUP".
	std::vector<std::string> start(const std::vector<std::string> &lines)
	{
		// The module speaks first, so its frames are collected until it asks for the
		// configuration, and only then are the lines sent. A timeout ends either loop early; the
		// returned list then lacks its last expected text, which the caller has to check.
		std::vector<std::string> seen;
		for (std::string t = text(); t != "<timeout>"; t = text())
		{
			seen.push_back(t);
			// A prefix test, because the request goes on with the module's name or its alias.
			if (t.rfind("Send_ConfigInfo", 0) == 0)
				break;
		}
		for (const std::string &l : lines)
			text_packet(M_CONFIG_INFO, 0, l + "\n");
		packet(M_END_CONFIG_INFO, {});
		for (std::string t = text(); t != "<timeout>"; t = text())
		{
			seen.push_back(t);
			if (t == "NOP FINISHED STARTUP")
				break;
		}
		return seen;
	}

	pid_t pid() const
	{
		return pid_;
	}
	// Gives the module an end of file on its input. The -1 keeps the destructor from closing a
	// descriptor number that may have been reused.
	void close_pipe()
	{
		close(to_);
		to_ = -1;
	}
	// Returns the raw waitpid status, or -1 when the time is up. WIFEXITED(-1) is false, so the
	// callers' WIFEXITED check also catches a module that did not end.
	int wait_exit(int timeout_ms = 5000)
	{
		auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
		while (Clock::now() < end)
		{
			int st;
			if (waitpid(pid_, &st, WNOHANG) == pid_)
			{
				// Tells the destructor that the child is already reaped.
				status_ = st;
				return st;
			}
			// Drain standard error so that a chatty exit cannot block on a full pipe.
			stderr_text();
			poll(nullptr, 0, 10);
		}
		return -1;
	}
	// Reads until the pipe is empty or closed and returns everything since the start, not just the
	// new part. A search therefore also finds messages that an earlier call read.
	const std::string &stderr_text()
	{
		char buf[4096];
		ssize_t n;
		while ((n = read(err_, buf, sizeof(buf))) > 0)
			err_text_.append(buf, n);
		return err_text_;
	}
	bool wait_stderr(const std::string &needle, int timeout_ms = 5000)
	{
		auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
		while (stderr_text().find(needle) == std::string::npos)
		{
			if (Clock::now() >= end)
				return false;
			// Waits at most 50 ms at a time, so the deadline is checked regularly even when the
			// module prints nothing.
			struct pollfd p = {err_, POLLIN, 0};
			poll(&p, 1, 50);
		}
		return true;
	}

private:
	// A pipe may hand over a block in pieces, so this reads on until n bytes are there. With n 0,
	// as for a frame with empty text, it succeeds without touching the pipe.
	bool read_all(char *buf, size_t n, int timeout_ms)
	{
		size_t got = 0;
		while (got < n)
		{
			struct pollfd p = {from_, POLLIN, 0};
			if (poll(&p, 1, timeout_ms) <= 0)
				return false;
			ssize_t r = read(from_, buf + got, n - got);
			// Zero is end of file: the module closed its end in the middle of a block or before
			// it.
			if (r <= 0)
				return false;
			got += r;
		}
		return true;
	}
	pid_t pid_ = -1;
	// In to_, -1 also means that close_pipe() has closed it.
	int to_ = -1, from_ = -1, err_ = -1;
	// The raw wait status once the child is reaped, -1 until then.
	int status_ = -1;
	std::string err_text_;
};

// A window configuration packet body.
struct WinPacket
{
	// The CWP_ constants are byte offsets, so they are divided by 8 to index the 8-byte words.
	std::vector<unsigned long> body = std::vector<unsigned long>(CWP_BODY_BYTES / 8, 0);
	// Kept apart from body because the flags are 32-bit words; words() joins the two.
	uint32_t flags[CWF_WORDS] = {};
	WinPacket(unsigned long w, int x, int y, int width, int height, long desk = 0)
	{
		body[CWP_W / 8] = w;
		// A negative coordinate keeps its sign over the whole word: -5 is stored as
		// 0xfffffffffffffffb.
		body[CWP_FRAME_X / 8] = (unsigned long)(long)x;
		body[CWP_FRAME_Y / 8] = (unsigned long)(long)y;
		body[CWP_FRAME_WIDTH / 8] = width;
		body[CWP_FRAME_HEIGHT / 8] = height;
		body[CWP_DESK / 8] = (unsigned long)desk;
	}
	// Stores the value 1, which fits yes-or-no flags. A field with more values, such as the shade
	// direction, is set with cwf_set directly.
	WinPacket &flag(cwf_field f)
	{
		cwf_set(flags, f, 1);
		return *this;
	}
	std::vector<unsigned long> words()
	{
		std::vector<unsigned long> b = body;
		// The flags go into a copy, so a test can go on changing body and flags and call words()
		// again for the next packet.
		memcpy((char *)b.data() + CWP_FLAGS, flags, sizeof(flags));
		return b;
	}
};

// Fixture with the test's own connection to the shared server. It watches the root window's
// children, which is how map, unmap and move events of the bar and its tips are seen without any
// cooperation from the module.
class BarTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Must come before XOpenDisplay(nullptr) and before a TaskBar is started: both take the
		// server from DISPLAY, which this call sets.
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
		root = DefaultRootWindow(dpy);
		XSelectInput(dpy, root, SubstructureNotifyMask);
		// Waits until the server has the event selection and throws away queued events, so that
		// wait_mapped() starts from an empty queue.
		XSync(dpy, True);
	}
	void TearDown() override
	{
		XCloseDisplay(dpy);
	}

	// Waits for the bar to be mapped and returns its window.
	Window wait_mapped()
	{
		// Returns the window of the first MapNotify and drops other events on the way. A test that
		// has mapped something before must clear the queue first, or it gets the wrong window.
		XEvent ev;
		auto end = Clock::now() + std::chrono::seconds(5);
		while (Clock::now() < end)
		{
			// The queue is emptied before the poll because Xlib may already have read events from
			// the socket, where poll can no longer see them.
			while (XPending(dpy))
			{
				XNextEvent(dpy, &ev);
				if (ev.type == MapNotify)
					return ev.xmap.window;
			}
			struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
			poll(&p, 1, 100);
		}
		return None;
	}
	// Waits until the window has the given width.
	bool wait_width(Window w, unsigned int width)
	{
		auto end = Clock::now() + std::chrono::seconds(5);
		while (Clock::now() < end)
		{
			XWindowAttributes a;
			XGetWindowAttributes(dpy, w, &a);
			if ((unsigned)a.width == width)
				return true;
			poll(nullptr, 0, 10);
		}
		return false;
	}
	// Waits until a pixel of the window has the value.
	bool wait_pixel(Window w, int x, int y, unsigned long value)
	{
		auto end = Clock::now() + std::chrono::seconds(5);
		while (Clock::now() < end)
		{
			// Only the low 24 bits are compared, so value is a plain 0xRRGGBB number.
			if ((tarq_test::pixel_at(dpy, w, x, y) & 0xffffff) == value)
				return true;
			poll(nullptr, 0, 10);
		}
		return false;
	}

	// Sends the window list of the given windows (named "A", "B", ...), maps the bar and gives it a frame without borders.
	Window window_list(TaskBar &tb, std::vector<WinPacket> wins)
	{
		// Plays the window manager's answer to Send_WindowList: the desk, a configuration and a
		// name for each window, then the end mark. Only after that does it wait for the bar to be
		// mapped.
		tb.packet(M_NEW_DESK, {0});
		char name = 'A';
		for (WinPacket &w : wins)
		{
			tb.packet(M_ADD_WINDOW, w.words());
			tb.text_packet(M_VISIBLE_NAME, w.body[0], std::string(1, name++));
		}
		tb.packet(M_END_WINDOWLIST, {});
		Window bar = wait_mapped();
		EXPECT_NE(bar, None);
		// 1003 + 21 = 1024, so the bar sits on the bottom edge of the 1280x1024 screen. The click
		// positions at y 1013 in the tests rely on this place.
		WinPacket frame(bar, 0, 1003, 1280, 21);
		tb.packet(M_CONFIGURE_WINDOW, frame.words());
		EXPECT_TRUE(wait_width(bar, 1280));
		return bar;
	}

	// Moves the real pointer in root coordinates and clicks in one command, so the bar gets
	// ordinary input events from the server. A failed ASSERT ends only this helper, not the test
	// that called it.
	void click(int x, int y, int button)
	{
		int status = 0;
		tarq_test::run_capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " +
				std::to_string(button),
			&status);
		ASSERT_EQ(status, 0);
	}

	// Also used to park the pointer at 640,100, off the bar: the tests share one server, so the
	// pointer stays where the last test left it.
	void move_pointer(int x, int y)
	{
		int status = 0;
		tarq_test::run_capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y), &status);
		ASSERT_EQ(status, 0);
	}

	Display *dpy = nullptr;
	Window root = None;
};

// Fixed fonts, because button widths and positions in pixels are checked. The start button and the
// goodies keep their defaults, unlike in base_config.
const std::vector<std::string> font_config = {
	"*TarqTaskBarFont fixed",
	"*TarqTaskBarSelFont fixed",
	"*TarqTaskBarStatusFont fixed",
};
// Without start button and goodies the window buttons fill the whole bar.
const std::vector<std::string> base_config = {
	"*TarqTaskBarFont fixed",
	"*TarqTaskBarSelFont fixed",
	"*TarqTaskBarStatusFont fixed",
	"*TarqTaskBarNoDefaultStartButton",
	"*TarqTaskBarMailbox None",
	"*TarqTaskBarClockFormat",
	"*TarqTaskBarDateFormat",
};

// Checks the start-up conversation frame by frame, then the properties of the mapped window, and
// at last the end through a closed pipe.
TEST_F(BarTest, StartsInOrderAndMakesItsWindow)
{
	TaskBar tb;
	// FontX comes first: the Font line after it sets the font that counts.
	std::vector<std::string> config = {"*TarqTaskBarFontX fixed"};
	config.insert(config.end(), base_config.begin(), base_config.end());
	// Of these two lines only the first may be reported: it carries the bar's own prefix with an
	// unknown option, while the second belongs to another module and must be passed over silently.
	config.push_back("*TarqTaskBarFrob 1");
	config.push_back("*OtherModuleFont fixed");
	std::vector<std::string> seen = tb.start(config);
	std::vector<std::string> expect = {"SET_MASK 1821139906", "SET_MASK 18446744071562067977",
		"Send_ConfigInfo *TarqTaskBar", "Send_WindowList", "NOP FINISHED STARTUP"};
	EXPECT_EQ(seen, expect);
	EXPECT_TRUE(tb.wait_stderr("TarqTaskBar: unknown configuration option *TarqTaskBarFrob 1\n"));
	// A prefix of the option keyword is the option: FontX is a Font line.
	EXPECT_EQ(tb.stderr_text().find("FontX"), std::string::npos) << tb.stderr_text();
	EXPECT_EQ(tb.stderr_text().find("OtherModule"), std::string::npos) << tb.stderr_text();
	Window bar = window_list(tb, {});
	Window r, child;
	int x, y;
	unsigned int w, h, bw, depth;
	XGetGeometry(dpy, bar, &r, &x, &y, &w, &h, &bw, &depth);
	// XGetGeometry gives a position relative to the parent, so x and y are overwritten here with
	// root coordinates.
	XTranslateCoordinates(dpy, bar, root, 0, 0, &x, &y, &child);
	EXPECT_EQ(w, 1280u);
	EXPECT_EQ(h, 21u);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 1003);

	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(dpy, bar, &ch));
	EXPECT_STREQ(ch.res_name, "TarqTaskBar");
	EXPECT_STREQ(ch.res_class, "TarqTaskBar");
	XFree(ch.res_name);
	XFree(ch.res_class);
	char *name = nullptr;
	ASSERT_TRUE(XFetchName(dpy, bar, &name));
	EXPECT_STREQ(name, "TarqTaskBar");
	XFree(name);

	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(dpy, bar, &hints, &supplied));
	EXPECT_EQ(hints.flags, 0x37f);
	EXPECT_EQ(hints.win_gravity, SouthWestGravity);
	// Equal minimum and maximum pin the width to the full screen.
	EXPECT_EQ(hints.min_width, 1280);
	EXPECT_EQ(hints.max_width, 1280);
	EXPECT_EQ(hints.min_height, 21);
	EXPECT_EQ(hints.base_height, 21);
	// Each further row adds 23 pixels: one row is 21 high, two are 44, and the maximum of eight is
	// 21 + 7 * 23 = 182.
	EXPECT_EQ(hints.height_inc, 23);
	EXPECT_EQ(hints.max_height, 21 + 7 * 23);
	XWMHints *wmh = XGetWMHints(dpy, bar);
	EXPECT_EQ(wmh, nullptr) << "no WM_HINTS";
	if (wmh)
		XFree(wmh);
	Atom *protocols;
	int n = 0;
	ASSERT_TRUE(XGetWMProtocols(dpy, bar, &protocols, &n));
	// An ASSERT, because the next line reads the first entry.
	ASSERT_EQ(n, 1);
	EXPECT_EQ(protocols[0], XInternAtom(dpy, "WM_DELETE_WINDOW", False));
	XFree(protocols);

	// The window manager's pipe closing ends the bar with status 0.
	tb.close_pipe();
	int st = tb.wait_exit();
	ASSERT_TRUE(WIFEXITED(st)) << st;
	EXPECT_EQ(WEXITSTATUS(st), 0) << tb.stderr_text();
}

// Checks that each mouse button sends its own action, one frame per comma-separated command, for
// the window whose button was hit. The blank after a comma stays in the text.
TEST_F(BarTest, ClicksSendTheActionsForTheWindowUnderThePointer)
{
	TaskBar tb;
	std::vector<std::string> config = base_config;
	config.push_back("*TarqTaskBarAction Click3 Echo L=$left T=$top W=$width H=$height, Echo second");
	config.push_back("*TarqTaskBarAction Click10 Echo never");
	// Quotes do not protect a comma: this action arrives as two frames, one ending in "x and the
	// next starting with y".
	config.push_back("*TarqTaskBarAction Click5 Echo \"x, y\"");
	tb.start(config);
	Window bar = window_list(tb, {WinPacket(0xa00001, 0, 0, 100, 100), WinPacket(0xb00001, 200, 0, 100, 100),
		WinPacket(0xc00001, 400, 0, 100, 100)});

	// Raised buttons 177 pixels wide: black right edge, then the 3-pixel gap in the background.
	EXPECT_TRUE(wait_pixel(bar, 176, 10, 0x000000));
	// The first slot is 180 pixels: the button covers columns 0 to 176 and the gap 177 to 179. The
	// wait above makes sure the button is drawn, so one read is enough here.
	EXPECT_EQ(tarq_test::pixel_at(dpy, bar, 178, 10) & 0xffffff, 0xffffffu);

	// With slots of 180, x 270 lies in the second (180 to 359) and x 450 in the third (360 to
	// 539). Button 4 has no action and gives "Nop".
	struct
	{
		int x, button;
		unsigned long window;
		std::vector<std::string> texts;
	} cases[] = {
		{270, 2, 0xb00001, {"Iconify +1", " Lower"}},
		{90, 1, 0xa00001, {"Iconify -1", " Raise", " Focus"}},
		{270, 3, 0xb00001, {"Echo L=180 T=1003 W=180 H=23", " Echo second"}},
		{450, 3, 0xc00001, {"Echo L=360 T=1003 W=180 H=23", " Echo second"}},
		{400, 4, 0xc00001, {"Nop"}},
		{100, 5, 0xa00001, {"Echo \"x", " y\""}},
	};
	// Three slots end at 540, so x 600 is beside the buttons. A stray frame from that click would
	// be read in place of the expected one and fail the comparison.
	for (auto &c : cases)
	{
		// A click beside the buttons sends nothing: the next frame is the following click's.
		click(600, 1013, 2);
		click(c.x, 1013, c.button);
		for (const std::string &t : c.texts)
		{
			Frame f = tb.frame();
			EXPECT_EQ(f.text, t) << "button " << c.button << " at " << c.x;
			EXPECT_EQ(f.window, c.window) << t;
		}
	}
}

// Each iconify or deiconify packet must be answered with "NOP UNLOCK", with or without an
// animation before it.
TEST_F(BarTest, IconifyAnimatesOnlyButtonsOfIconlessWindowsAndAlwaysUnlocks)
{
	TaskBar tb;
	std::vector<std::string> config = base_config;
	config.push_back("*TarqTaskBarDeskOnly");
	config.push_back("*TarqTaskBarNoIconAction Echo anim");
	std::vector<std::string> seen = tb.start(config);
	EXPECT_EQ(seen.back(), "NOP FINISHED STARTUP");
	// These two frames follow the start-up mark. They have to be read here, or they would be taken
	// for the answer to the first packet below.
	EXPECT_EQ(tb.text(), "SET_SYNC_MASK 768");
	EXPECT_EQ(tb.text(), "SET_NOGRAB_MASK 768");

	WinPacket a(0xa00001, 10, 20, 300, 200), d(0xd00001, 500, 20, 300, 200);
	a.flag(CWF_IS_ICON_SUPPRESSED);
	d.flag(CWF_IS_ICON_SUPPRESSED);
	Window bar = window_list(tb, {a, d});
	// D moves to desk 1 and loses its button.
	WinPacket d1 = d;
	// The copy keeps D's flag; only the desk differs.
	d1.body[CWP_DESK / 8] = 1;
	tb.packet(M_CONFIGURE_WINDOW, d1.words());

	// The window is word 0 and its rectangle words 7 to 10. Cutting the body to 3 words gives the
	// short form without a rectangle.
	auto iconify = [&](unsigned long type, unsigned long w, size_t words) {
		std::vector<unsigned long> body = {w, 0, 0, 0, 0, 0, 0, 10, 20, 300, 200};
		body.resize(words);
		tb.packet(type, body);
	};
	iconify(M_ICONIFY, 0xa00001, 11);
	Frame f = tb.frame();
	// The first four numbers are the rectangle from the packet, the last four that of A's button
	// on the screen. Deiconifying swaps the two groups.
	EXPECT_EQ(f.text, "Echo anim 10 20 300 200 0 1003 178 21");
	EXPECT_EQ(f.window, 0u);
	EXPECT_EQ(tb.text(), "NOP UNLOCK");

	// The order of the cases matters, as they build on A's state. A is iconified when the table
	// starts; the short deiconify form sends no animation but still marks it as deiconified, so
	// the last case finds nothing to do.
	struct
	{
		const char *what;
		unsigned long type, w;
		size_t words;
	} unlock_only[] = {
		{"a known window without a button", M_ICONIFY, 0xd00001, 11},
		{"an unknown window", M_ICONIFY, 0xe00001, 11},
		{"a window already iconified", M_ICONIFY, 0xa00001, 11},
		{"the short deiconify form", M_DEICONIFY, 0xa00001, 3},
		{"a window no longer iconified", M_DEICONIFY, 0xa00001, 11},
	};
	for (auto &c : unlock_only)
	{
		iconify(c.type, c.w, c.words);
		EXPECT_EQ(tb.text(), "NOP UNLOCK") << c.what;
	}
	// A is not iconified after the table, so both directions now animate again.
	iconify(M_ICONIFY, 0xa00001, 11);
	EXPECT_EQ(tb.text(), "Echo anim 10 20 300 200 0 1003 178 21");
	EXPECT_EQ(tb.text(), "NOP UNLOCK");
	iconify(M_DEICONIFY, 0xa00001, 11);
	EXPECT_EQ(tb.text(), "Echo anim 0 1003 178 21 10 20 300 200");
	EXPECT_EQ(tb.text(), "NOP UNLOCK");

	// A shaded bar is unshaded for the animation and shaded again towards where it was.
	WinPacket shaded(bar, 0, 1003, 1280, 21);
	shaded.flag(CWF_IS_WINDOW_SHADED);
	// The direction is part of the state the bar has to restore, so it is sent along with the
	// shaded flag.
	cwf_set(shaded.flags, CWF_SHADED_DIR, DIR_S);
	tb.packet(M_CONFIGURE_WINDOW, shaded.words());
	iconify(M_ICONIFY, 0xa00001, 11);
	Frame off = tb.frame();
	EXPECT_EQ(off.text, "WindowShade Off");
	EXPECT_EQ(off.window, bar);
	EXPECT_EQ(tb.text(), "Echo anim 10 20 300 200 0 1003 178 21");
	// Shading again comes after the animation and before the unlock, and both shade commands name
	// the bar's own window.
	Frame again = tb.frame();
	EXPECT_EQ(again.text, "WindowShade _");
	EXPECT_EQ(again.window, bar);
	EXPECT_EQ(tb.text(), "NOP UNLOCK");
}

TEST_F(BarTest, EveryNormalEndExitsWithStatusZero)
{
	enum End
	{
		DELETE_WINDOW,
		TERMINATE,
		PIPE_CLOSED
	};
	struct
	{
		const char *what;
		End how;
	} cases[] = {
		{"the window manager asks the bar window to close", DELETE_WINDOW},
		{"SIGTERM", TERMINATE},
		{"the window manager's pipe closes", PIPE_CLOSED},
	};
	for (auto &c : cases)
	{
		// Created inside the loop, so each way of ending gets a fresh process.
		TaskBar tb;
		tb.start(base_config);
		Window bar = window_list(tb, {WinPacket(0xa00001, 0, 0, 100, 100)});
		if (c.how == DELETE_WINDOW)
		{
			// The message a window manager sends for WM_DELETE_WINDOW. With event mask 0 the
			// server delivers it to the client that created the window.
			XEvent ev = {};
			ev.xclient.type = ClientMessage;
			ev.xclient.window = bar;
			ev.xclient.format = 32;
			ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
			ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
			XSendEvent(dpy, bar, False, 0, &ev);
			// No further X request follows that would push the event out of Xlib's buffer before
			// the wait.
			XFlush(dpy);
		}
		else if (c.how == TERMINATE)
			kill(tb.pid(), SIGTERM);
		else
			tb.close_pipe();
		int st = tb.wait_exit();
		ASSERT_TRUE(WIFEXITED(st)) << c.what << ": " << st;
		EXPECT_EQ(WEXITSTATUS(st), 0) << c.what << ": " << tb.stderr_text();
	}
}

// Checks that the focus commands are sent when the tip opens, and not again on redraws.
TEST_F(BarTest, AutoFocusActsOnceWhenATipOpens)
{
	// The pointer must be off the bar before the bar starts, so that the tip opens through the
	// move below and not through a leftover position.
	move_pointer(640, 100);
	TaskBar tb;
	std::vector<std::string> config = base_config;
	config.push_back("*TarqTaskBarAutoFocus");
	tb.start(config);
	window_list(tb, {WinPacket(0xa00001, 0, 0, 100, 100), WinPacket(0xb00001, 200, 0, 100, 100)});
	move_pointer(270, 1013);
	// The tip opens a second after the pointer came to rest.
	for (const char *t : {"Iconify off", " Raise", " Focus"})
	{
		Frame f = tb.frame();
		EXPECT_EQ(f.text, t);
		EXPECT_EQ(f.window, 0xb00001u);
	}
	// Redraws while the tip stays open send nothing more: the next frame is the click's.
	tb.text_packet(M_VISIBLE_NAME, 0xb00001, "B again");
	tb.text_packet(M_VISIBLE_NAME, 0xa00001, "A again");
	// Button 3 has no action here, so its "Nop" marks the place in the stream: focus commands sent
	// by the redraws would come before it.
	click(270, 1013, 3);
	Frame f = tb.frame();
	EXPECT_EQ(f.text, "Nop");
	EXPECT_EQ(f.window, 0xb00001u);
}

TEST_F(BarTest, ResizingTheBarChangesRowsAndSlots)
{
	move_pointer(640, 100);
	TaskBar tb;
	tb.start(base_config);
	std::vector<WinPacket> wins;
	for (int i = 0; i < 20; i++)
		wins.emplace_back(0x100001 + i, 0, 0, 100, 100);
	Window bar = window_list(tb, wins);
	// One row: 20 slots of 64 pixels.
	click(200, 1013, 3);
	// 200 / 64 = 3, so the click hits the fourth slot; the windows are numbered from 0x100001.
	EXPECT_EQ(tb.frame().window, 0x100004u);
	// Two rows (44 pixels): slots of 1280 / (20 / 2 + 1) = 116, eleven in the first row.
	XMoveResizeWindow(dpy, bar, 0, 980, 1280, 44);
	// The server must have carried out the resize before xdotool, on a connection of its own,
	// sends the clicks.
	XSync(dpy, False);
	// With the bar at y 980, y 985 is in the first row and y 1010 in the second. Example: x 350
	// gives 350 / 116 = 3, the fourth slot of the second row, so window 11 + 4 = 15, which is
	// 0x10000f.
	struct
	{
		int x, y;
		unsigned long window;
	} cases[] = {{200, 985, 0x100002}, {10, 1010, 0x10000c}, {1170, 985, 0x10000b}, {350, 1010, 0x10000f}};
	for (auto &c : cases)
	{
		click(c.x, c.y, 3);
		Frame f = tb.frame();
		EXPECT_EQ(f.text, "Nop");
		EXPECT_EQ(f.window, c.window) << c.x << "," << c.y;
	}
}

TEST_F(BarTest, HighlightFocusFocusesTheWindowUnderThePointer)
{
	move_pointer(640, 100);
	TaskBar tb;
	std::vector<std::string> config = base_config;
	config.push_back("*TarqTaskBarHighlightFocus");
	tb.start(config);
	window_list(tb, {WinPacket(0xa00001, 0, 0, 100, 100), WinPacket(0xb00001, 200, 0, 100, 100)});
	// Pointer over a button: "Focus 0" for its window (once per crossing or motion until the
	// window manager reports the focus); a release sends the click action, then "Focus 0" again.
	struct
	{
		int x;
		unsigned long window;
	} steps[] = {{270, 0xb00001}, {90, 0xa00001}};
	for (auto &st : steps)
	{
		move_pointer(st.x, 1013);
		Frame f = tb.frame();
		EXPECT_EQ(f.text, "Focus 0");
		EXPECT_EQ(f.window, st.window);
		// Reports the focus as the window manager would, which ends the repeated "Focus 0" frames.
		tb.packet(M_FOCUS_CHANGE, {st.window, 0, 0});
		click(st.x, 1013, 3);
		// Crossings and motion may have queued several "Focus 0" frames before the report arrived.
		// They are skipped up to the click's "Nop", but each must name the right window.
		for (f = tb.frame(); f.text == "Focus 0"; f = tb.frame())
			EXPECT_EQ(f.window, st.window) << "only the window under the pointer is focused";
		EXPECT_EQ(f.text, "Nop");
		EXPECT_EQ(f.window, st.window);
		f = tb.frame();
		EXPECT_EQ(f.text, "Focus 0");
		EXPECT_EQ(f.window, st.window);
	}
}

// The alias replaces the module's name in the configuration request, the option prefix, the
// messages and the window name; the class stays the same.
TEST_F(BarTest, AnAliasNamesTheBarAndItsOptionLines)
{
	TaskBar tb({"MyBar"});
	// The prefix is matched without regard to case, so the *mybar line belongs to this bar, while
	// the line with the module's own name does not.
	std::vector<std::string> seen = tb.start({"*TarqTaskBarFrob 1", "*MyBarFont fixed", "*mybarFrob 2"});
	ASSERT_GE(seen.size(), 3u);
	EXPECT_EQ(seen[2], "Send_ConfigInfo *MyBar");
	EXPECT_TRUE(tb.wait_stderr("MyBar: unknown configuration option *mybarFrob 2\n"));
	EXPECT_EQ(tb.stderr_text().find("TarqTaskBarFrob"), std::string::npos) << "not its own line";
	Window bar = window_list(tb, {});
	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(dpy, bar, &ch));
	EXPECT_STREQ(ch.res_name, "MyBar");
	EXPECT_STREQ(ch.res_class, "TarqTaskBar");
	XFree(ch.res_name);
	XFree(ch.res_class);
	char *name = nullptr;
	ASSERT_TRUE(XFetchName(dpy, bar, &name));
	EXPECT_STREQ(name, "MyBar");
	XFree(name);
}

// The bar's position on the root window.
void root_position(Display *dpy, Window w, int *x, int *y)
{
	Window child;
	// Translates the window's own corner to the root, which gives the right position even when a
	// window has another parent. The child argument is required by the call but not used.
	XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, x, y, &child);
}

std::string temp_dir()
{
	// A writable array, because mkdtemp replaces the X characters in place. The result is empty on
	// failure; the caller removes the directory.
	char tmpl[] = "/tmp/tarq-taskbar-XXXXXX";
	return mkdtemp(tmpl) ? std::string(tmpl) : std::string();
}

TEST_F(BarTest, StartAndLaunchButtonsSendTheirMenusAndCommands)
{
	// Longer than any other action text here, to show that it arrives whole.
	const std::string long_menu(300, 'M');
	// One case is a set of option lines, the clicks to make, the frames they must cause in order,
	// and a message expected on standard error or null. A click that hits nothing has no entry in
	// expect.
	struct Case
	{
		const char *what;
		std::vector<std::string> lines;
		std::vector<std::pair<int, int>> clicks; // x, mouse button
		std::vector<std::string> expect;
		const char *err;
	};
	// The default start button is 40 pixels wide and the window buttons begin at 44. "Go" makes it
	// 22 wide, so with a right margin of 10 the launch buttons begin at 32. A wrong mouse number
	// or button option is reported, but its action still counts for a button without a line of its
	// own: button 2 gets M, not the later RootMenu.
	std::vector<Case> cases = {
		{"configured start button",
			{"*TarqTaskBarStartName Start", "*TarqTaskBarStartMenu RootMenu", "*TarqTaskBarStartIcon none.xpm"},
			{{20, 1}, {50, 3}}, {"Popup RootMenu rectangle 40x21+0+1003 0 -100m", "Echo L=44"}, nullptr},
		{"built-in start button", {}, {{20, 1}, {50, 3}},
			{"Popup RootMenu rectangle 40x21+0+1003 0 -100m", "Echo L=44"}, nullptr},
		{"launch button after a start name",
			{"*TarqTaskBarStartName Go", "*TarqTaskBarButton Title Term, Action (Mouse 1) Exec touch launched"},
			{{10, 1}, {39, 1}, {39, 3}}, {"Popup StartMenu", "Exec touch launched", "Nop"}, nullptr},
		{"per-button menus, first line wins, bad mouse number",
			{"*TarqTaskBarStartMenu (Mouse 3) WindowMenu", "*TarqTaskBarStartMenu (Mouse 12) M",
				"*TarqTaskBarStartMenu RootMenu", "*TarqTaskBarStartName Go", "*TarqTaskBarStartName Gone"},
			{{10, 3}, {10, 2}}, {"Popup WindowMenu rectangle 22x21+0+1003 0 -100m",
				"Popup M rectangle 22x21+0+1003 0 -100m"}, "TarqTaskBar: Invalid mouse button 12\n"},
		{"start command before launch buttons, long menu name",
			{"*TarqTaskBarButton Title T, Action (Frob) Exec a, Action Exec b",
				"*TarqTaskBarButton Title U, Action (Mouse 2) " + long_menu, "*TarqTaskBarStartName Go",
				"*TarqTaskBarStartCommand Exec start", "*TarqTaskBarStartButtonRightMargin 10"},
			{{10, 1}, {27, 1}, {38, 1}, {50, 2}},
			// The gap after the start button hits nothing; the first launch button is at 32, 16 wide.
			{"Exec start", "Exec a", long_menu}, "TarqTaskBar: Invalid taskbar button option 'Frob'\n"},
	};
	// A Button line is read for 98 parts: a Title as the 99th is ignored, leaving a 10-pixel button.
	std::string many = "*TarqTaskBarButton Action Exec one";
	// The Action is part 1 and these are parts 2 to 98, so the Title added below is the 99th. The
	// window buttons then begin at 14, four pixels after the 10-pixel button.
	for (int i = 0; i < 97; i++)
		many += ", x";
	many += ", Title WideWideWide";
	cases.push_back({"parts past the 98th", {"*TarqTaskBarNoDefaultStartButton", many}, {{5, 3}, {15, 3}},
		{"Exec one", "Echo L=14"}, nullptr});
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		TaskBar tb;
		std::vector<std::string> config = font_config;
		config.push_back("*TarqTaskBarMailbox None");
		// Makes a click with button 3 on a window button report where the window buttons begin,
		// which shows how much room the buttons before them take.
		config.push_back("*TarqTaskBarAction Click3 Echo L=$left");
		config.insert(config.end(), c.lines.begin(), c.lines.end());
		tb.start(config);
		window_list(tb, {WinPacket(0xa00001, 0, 0, 100, 100)});
		// All clicks are made before anything is read; the frames wait in the pipe in the order of
		// the clicks.
		for (auto [x, b] : c.clicks)
			click(x, 1013, b);
		for (const std::string &e : c.expect)
		{
			std::string t = tb.text();
			// Only the beginning is compared, so a case may leave out the rectangle that follows a
			// menu name.
			EXPECT_EQ(t.substr(0, e.size()), e);
		}
		if (c.err)
		{
			EXPECT_TRUE(tb.wait_stderr(c.err)) << tb.stderr_text();
		}
	}
}

TEST_F(BarTest, NoStartButtonWithoutRecordsLeavesTheWholeWidthToWindowButtons)
{
	TaskBar tb;
	std::vector<std::string> config = font_config;
	config.push_back("*TarqTaskBarNoDefaultStartButton");
	config.push_back("*TarqTaskBarMailbox None");
	config.push_back("*TarqTaskBarAction Click3 Echo L=$left");
	tb.start(config);
	window_list(tb, {WinPacket(0xa00001, 0, 0, 100, 100)});
	// Without the start button the first window button begins at 0 instead of 44.
	click(5, 1013, 3);
	EXPECT_EQ(tb.text(), "Echo L=0");
}

// The bar's row as 24-bit pixels.
std::vector<unsigned long> bar_row(Display *dpy, Window bar)
{
	return tarq_test::pixels24(dpy, bar, 1280, 21);
}

// Shows that a timer tick redraws the clock and nothing else, then that the date tip opens under
// the pointer and closes when it leaves.
TEST_F(BarTest, ClockRedrawsOnTheTimerAndTheDateTipFollowsThePointer)
{
	move_pointer(640, 100);
	TaskBar tb;
	std::vector<std::string> config = font_config;
	for (const char *l : {"*TarqTaskBarMailbox None", "*TarqTaskBarClockFormat %S", "*TarqTaskBarUpdateInterval 1",
			 "*TarqTaskBarShowTips", "*TarqTaskBarDateFormat %Y-%m-%d"})
		config.push_back(l);
	tb.start(config);
	Window bar = window_list(tb, {});
	XSync(dpy, False);
	// The clock shows seconds, so with an update interval of 1 two pictures must differ well
	// within the four seconds allowed.
	std::vector<unsigned long> before = bar_row(dpy, bar), after = before;
	auto end = Clock::now() + std::chrono::seconds(4);
	while (after == before && Clock::now() < end)
	{
		poll(nullptr, 0, 50);
		after = bar_row(dpy, bar);
	}
	ASSERT_NE(after, before) << "the clock was not redrawn";
	for (size_t i = 0; i < after.size(); i++)
	{
		if (after[i] != before[i])
		{
			// The pixels are stored row after row, 1280 to a row, so the remainder is the column.
			// Changes are allowed only in the last 19 columns, 1261 to 1279.
			ASSERT_GE(i % 1280, 1261u) << "changed column " << i % 1280;
		}
	}

	// Drops old events, so that the next window seen being mapped is the tip.
	XSync(dpy, True);
	move_pointer(1270, 1013);
	Window tip = wait_mapped();
	ASSERT_NE(tip, None);
	XWindowAttributes a;
	XGetWindowAttributes(dpy, tip, &a);
	EXPECT_TRUE(a.override_redirect);
	EXPECT_EQ(a.x, 1205);
	EXPECT_EQ(a.y, 984);
	EXPECT_EQ(a.width, 70);
	EXPECT_EQ(a.height, 21);
	// Shaped: the shadow corner at the top right is outside the bounding shape.
	int nrects = 0, order;
	// An unshaped window would report a single rectangle covering the corner. The loop tests the
	// pixel at column 69, row 0, the last one in the top row of the 70-pixel window.
	XRectangle *rects = XShapeGetRectangles(dpy, tip, ShapeBounding, &nrects, &order);
	bool corner_in = false;
	for (int i = 0; i < nrects; i++)
		if (rects[i].x <= 69 && 69 < rects[i].x + rects[i].width && rects[i].y <= 0 && 0 < rects[i].y + rects[i].height)
			corner_in = true;
	XFree(rects);
	EXPECT_GT(nrects, 1);
	EXPECT_FALSE(corner_in);

	move_pointer(640, 100);
	XEvent ev;
	bool unmapped = false;
	end = Clock::now() + std::chrono::seconds(5);
	while (!unmapped && Clock::now() < end)
	{
		while (XPending(dpy) && !unmapped)
		{
			XNextEvent(dpy, &ev);
			unmapped = ev.type == UnmapNotify && ev.xunmap.window == tip;
		}
		struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
		poll(&p, 1, 50);
	}
	EXPECT_TRUE(unmapped);
}

// The envelope area of the bar, 13 x 9 pixels.
std::vector<unsigned long> envelope(Display *dpy, Window bar)
{
	// Reads colours instead of raw pixel values, so the result can be compared with 0xRRGGBB
	// numbers. The area ends at 1263 + 13 = 1276, four pixels from the bar's right edge.
	XImage *im = XGetImage(dpy, bar, 1263, 6, 13, 9, AllPlanes, ZPixmap);
	std::vector<unsigned long> v;
	for (int y = 0; y < 9; y++)
		for (int x = 0; x < 13; x++)
		{
			XColor c;
			c.pixel = XGetPixel(im, x, y);
			XQueryColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
			v.push_back(((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8));
		}
	XDestroyImage(im);
	return v;
}

// The envelope drawn in fg on bg.
std::vector<unsigned long> envelope_in(unsigned long fg, unsigned long bg)
{
	static const unsigned char bits[] = {0xff, 0x1f, 0x01, 0x10, 0x03, 0x18, 0x05, 0x14, 0x09, 0x12, 0x19, 0x13,
		0xe5, 0x14, 0x03, 0x18, 0xff, 0x1f};
	// Each row takes two bytes, with the leftmost pixel in the lowest bit: x 10 in row 2 is bit 2
	// of byte 2 * 2 + 1 = 5.
	std::vector<unsigned long> v;
	for (int y = 0; y < 9; y++)
		for (int x = 0; x < 13; x++)
			v.push_back((bits[y * 2 + x / 8] >> (x % 8)) & 1 ? fg : bg);
	return v;
}

// Sets both times outright, so that the mail state depends on the test's numbers and not on the
// clock or the file system's access time updates.
void set_times(const std::string &path, time_t atime, time_t mtime)
{
	struct timespec ts[2] = {{atime, 0}, {mtime, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
}

void append(const std::string &path)
{
	// Opened without O_CREAT, so the file must already exist.
	int fd = open(path.c_str(), O_WRONLY | O_APPEND);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "x\n", 2), 2);
	close(fd);
}

TEST_F(BarTest, EnvelopeFollowsTheMailboxAndADoubleClickRunsTheMailCommand)
{
	move_pointer(640, 100);
	std::string dir = temp_dir();
	std::string mbox = dir + "/mbox";
	// An empty file, which must count as no mail.
	close(open(mbox.c_str(), O_WRONLY | O_CREAT, 0600));
	TaskBar tb;
	std::vector<std::string> config = font_config;
	for (std::string l : {"*TarqTaskBarMailbox " + mbox, std::string("*TarqTaskBarMailcheck 1"),
			 std::string("*TarqTaskBarUpdateInterval 1"), std::string("*TarqTaskBarFore red"),
			 std::string("*TarqTaskBarBack grey"), "*TarqTaskBarMailCommand Exec touch " + dir + "/mailcmd"})
		config.push_back(l);
	tb.start(config);
	Window bar = window_list(tb, {});
	// The three states differ in colour: plain background for no mail, black on white for unread
	// and the configured red on grey for read mail.
	const std::vector<unsigned long> empty(13 * 9, 0xbebebe), fresh = envelope_in(0, 0xffffff),
		old = envelope_in(0xff0000, 0xbebebe);
	// Retries for up to five seconds, because the bar notices a change only at its next mail
	// check; the last picture decides.
	auto wait_envelope = [&](const std::vector<unsigned long> &want) {
		auto end = Clock::now() + std::chrono::seconds(5);
		while (envelope(dpy, bar) != want && Clock::now() < end)
			poll(nullptr, 0, 50);
		return envelope(dpy, bar) == want;
	};
	EXPECT_TRUE(wait_envelope(empty));
	append(mbox);
	// Modified at 2000 after the last access at 1000: unread. The next step moves the access to
	// 3000, past the change, which makes the same mail read.
	set_times(mbox, 1000, 2000);
	EXPECT_TRUE(wait_envelope(fresh)) << "unread mail";
	set_times(mbox, 3000, 2000);
	EXPECT_TRUE(wait_envelope(old)) << "read mail";
	append(mbox);
	set_times(mbox, 3000, 4000);
	EXPECT_TRUE(wait_envelope(fresh)) << "more mail";
	// The file is left alone here; the click itself turns unread mail into old mail.
	click(1268, 1013, 1);
	EXPECT_TRUE(wait_envelope(old)) << "after a click";
	EXPECT_EQ(tb.text(400), "<timeout>") << "a single click runs nothing";
	int status = 0;
	// The pointer still rests on the envelope from the click above, so two clicks 100 ms apart are
	// enough.
	tarq_test::run_capture("xdotool click --repeat 2 --delay 100 1", &status);
	EXPECT_EQ(tb.text(), "Exec touch " + dir + "/mailcmd");
	// The test only reads the command and does not run it, so the mailbox is the one file to
	// remove before rmdir, which needs an empty directory.
	unlink(mbox.c_str());
	rmdir(dir.c_str());
}

TEST_F(BarTest, AMaildirCountsNewAsUnreadAndCurAsOldMail)
{
	move_pointer(640, 100);
	std::string dir = temp_dir();
	ASSERT_EQ(mkdir((dir + "/new").c_str(), 0700), 0);
	ASSERT_EQ(mkdir((dir + "/cur").c_str(), 0700), 0);
	TaskBar tb;
	std::vector<std::string> config = font_config;
	for (std::string l : {"*TarqTaskBarMailbox " + dir, std::string("*TarqTaskBarMailDir"),
			 std::string("*TarqTaskBarMailcheck 1"), std::string("*TarqTaskBarUpdateInterval 1"),
			 std::string("*TarqTaskBarFore red"), std::string("*TarqTaskBarBack grey")})
		config.push_back(l);
	tb.start(config);
	Window bar = window_list(tb, {});
	auto wait_envelope = [&](const std::vector<unsigned long> &want) {
		auto end = Clock::now() + std::chrono::seconds(5);
		while (envelope(dpy, bar) != want && Clock::now() < end)
			poll(nullptr, 0, 50);
		return envelope(dpy, bar) == want;
	};
	EXPECT_TRUE(wait_envelope(std::vector<unsigned long>(13 * 9, 0xbebebe)));
	close(open((dir + "/new/1").c_str(), O_WRONLY | O_CREAT, 0600));
	EXPECT_TRUE(wait_envelope(envelope_in(0, 0xffffff))) << "an entry in new";
	// Moves the message the way a mail reader does once it has been seen.
	ASSERT_EQ(rename((dir + "/new/1").c_str(), (dir + "/cur/1").c_str()), 0);
	EXPECT_TRUE(wait_envelope(envelope_in(0xff0000, 0xbebebe))) << "only an entry in cur";
	unlink((dir + "/cur/1").c_str());
	EXPECT_TRUE(wait_envelope(std::vector<unsigned long>(13 * 9, 0xbebebe))) << "empty again";
	rmdir((dir + "/new").c_str());
	rmdir((dir + "/cur").c_str());
	rmdir(dir.c_str());
}

TEST_F(BarTest, AMailboxThatIsNoRegularFileIsNoMailAndNeverBlocks)
{
	move_pointer(640, 100);
	std::string dir = temp_dir();
	std::string fifo = dir + "/fifo";
	// Opening a FIFO for reading normally blocks until a writer comes, and none comes here. A bar
	// that did so would stop answering.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	TaskBar tb;
	std::vector<std::string> config = font_config;
	for (std::string l : {"*TarqTaskBarMailbox " + fifo, std::string("*TarqTaskBarMailcheck 1"),
			 std::string("*TarqTaskBarBack grey")})
		config.push_back(l);
	tb.start(config);
	Window bar = window_list(tb, {});
	XSync(dpy, False);
	// The bar still answers a click after its mail check ran.
	click(20, 1013, 1);
	EXPECT_EQ(tb.text().substr(0, 14), "Popup RootMenu");
	EXPECT_EQ(envelope(dpy, bar), std::vector<unsigned long>(13 * 9, 0xbebebe));
	unlink(fifo.c_str());
	rmdir(dir.c_str());
}

// Follows the bar through the configure events on the root window, to see the slide itself as well
// as where it ends.
TEST_F(BarTest, AutoHideSlidesTheBarInAndOutOnlyOffTheBar)
{
	move_pointer(640, 100);
	TaskBar tb;
	std::vector<std::string> config = font_config;
	config.push_back("*TarqTaskBarMailbox None");
	config.push_back("*TarqTaskBarAutoHide");
	tb.start(config);
	Window bar = window_list(tb, {});
	int x, y;
	root_position(dpy, bar, &x, &y);
	// Hidden, the bar keeps 1024 - 1021 = 3 pixel rows on the screen, which the pointer can touch
	// to bring it back.
	EXPECT_EQ(y, 1021);
	XSync(dpy, True);

	// Collects the bar's positions until it rests at want or the time is up.
	auto track = [&](int want, int ms) {
		std::vector<int> seen;
		auto end = Clock::now() + std::chrono::milliseconds(ms);
		while (Clock::now() < end)
		{
			while (XPending(dpy))
			{
				XEvent ev;
				XNextEvent(dpy, &ev);
				if (ev.type == ConfigureNotify && ev.xconfigure.window == bar)
					seen.push_back(ev.xconfigure.y);
			}
			// A want of -1 is a position the bar does not take, so the tracking then runs for its
			// whole time and shows any movement.
			if (!seen.empty() && seen.back() == want)
				break;
			struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
			poll(&p, 1, 20);
		}
		return seen;
	};
	move_pointer(640, 1023);
	std::vector<int> in = track(1003, 1000);
	ASSERT_FALSE(in.empty());
	EXPECT_EQ(in.back(), 1003);
	// Several positions on the way mean that the bar slid in instead of jumping.
	EXPECT_GE(in.size(), 3u);
	// Resting on the bar keeps it in view.
	for (int at : track(-1, 1500))
	{
		// No movement at all passes too, since the list is then empty.
		EXPECT_EQ(at, 1003);
	}
	move_pointer(640, 100);
	for (int at : track(-1, 500))
	{
		EXPECT_EQ(at, 1003) << "hidden too early";
	}
	std::vector<int> out = track(1021, 2000);
	ASSERT_FALSE(out.empty());
	EXPECT_EQ(out.back(), 1021);
	root_position(dpy, bar, &x, &y);
	EXPECT_EQ(y, 1021);
}

TEST_F(BarTest, AutoStickPutsAMovedBarBackAtTheNearerEdge)
{
	TaskBar tb;
	std::vector<std::string> config = font_config;
	config.push_back("*TarqTaskBarMailbox None");
	config.push_back("*TarqTaskBarAutoStick");
	tb.start(config);
	Window bar = window_list(tb, {});
	// Played window manager: the bar is dragged to y 600 (below the middle line), and the move is announced.
	XMoveWindow(dpy, bar, 0, 600);
	// Moving the window alone is not what this test plays: a window manager also tells the client
	// its root position with a synthetic ConfigureNotify, and that is sent here.
	XEvent ev = {};
	ev.xconfigure.type = ConfigureNotify;
	ev.xconfigure.send_event = True;
	ev.xconfigure.event = ev.xconfigure.window = bar;
	ev.xconfigure.x = 0;
	ev.xconfigure.y = 600;
	ev.xconfigure.width = 1280;
	ev.xconfigure.height = 21;
	XSendEvent(dpy, bar, False, StructureNotifyMask, &ev);
	XSync(dpy, False);
	auto moved_at = Clock::now();
	int x = 0, y = 600;
	auto end = moved_at + std::chrono::seconds(3);
	// The middle of the 1024-pixel screen is 512, so from y 600 the bottom edge is nearer and the
	// bar must return to 1003.
	while (y != 1003 && Clock::now() < end)
	{
		poll(nullptr, 0, 20);
		root_position(dpy, bar, &x, &y);
	}
	EXPECT_EQ(y, 1003);
	// The bar must not snap back in the middle of a drag, so an immediate return is a failure as
	// well.
	EXPECT_GE(Clock::now() - moved_at, std::chrono::milliseconds(500)) << "stuck before the alarm";
}

TEST_F(BarTest, AutoHideWaitsWhileThePointerIsOnTheFrameTitle)
{
	move_pointer(640, 100);
	TaskBar tb;
	std::vector<std::string> config = font_config;
	config.push_back("*TarqTaskBarMailbox None");
	config.push_back("*TarqTaskBarAutoHide");
	tb.start(config);
	Window bar = window_list(tb, {});
	// The frame gets a 10-pixel title above the bar.
	WinPacket frame(bar, 0, 993, 1280, 31);
	frame.flag(CWF_HAS_TITLE);
	short t = 10;
	// The title height is a short at a byte offset inside a word, so it is copied in place instead
	// of assigned through the word array.
	memcpy((char *)frame.body.data() + CWP_TITLE_HEIGHT, &t, sizeof(t));
	tb.packet(M_CONFIGURE_WINDOW, frame.words());
	auto wait_y = [&](int want, int ms) {
		int x, y;
		auto end = Clock::now() + std::chrono::milliseconds(ms);
		root_position(dpy, bar, &x, &y);
		while (y != want && Clock::now() < end)
		{
			poll(nullptr, 0, 20);
			root_position(dpy, bar, &x, &y);
		}
		// Returns the last position seen, so one helper serves both checks: that the bar got to a
		// place and that it did not.
		return y;
	};
	EXPECT_EQ(wait_y(1021, 2000), 1021);
	move_pointer(640, 1023);
	EXPECT_EQ(wait_y(1003, 2000), 1003);
	// On the title (5 pixels above the bar window): the hide alarm comes and is set again.
	move_pointer(640, 998);
	EXPECT_NE(wait_y(1021, 2500), 1021) << "hidden with the pointer on the title";
	// Off both the bar and its title, the bar must hide after all, which shows that the wait was
	// put off and not given up.
	move_pointer(640, 100);
	EXPECT_EQ(wait_y(1021, 2500), 1021);
}

} // namespace
