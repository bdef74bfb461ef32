// The built button bar module against a fake window manager (configuration, the bar window, clicks, run-time commands, reliefs, swallowed windows and panels) and its start-up messages under the built tarq.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <vector>

#include "vpacket.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const std::string buttons_path = BUTTONS_PATH;

// The module started by hand, with the two pipes of the protocol and its standard error.
struct FakeWm
{
	int commands = -1; // what the module sends
	int packets = -1;  // what the module reads
	int err = -1;
	// Set to -1 once the process has been reaped, so that the destructor does not signal or wait
	// for it again.
	pid_t pid = -1;

	explicit FakeWm(const std::string &alias)
	{
		int to_wm[2], from_wm[2], err_pipe[2];
		EXPECT_EQ(pipe(to_wm), 0);
		EXPECT_EQ(pipe(from_wm), 0);
		EXPECT_EQ(pipe(err_pipe), 0);
		pid = fork();
		if (pid == 0)
		{
			dup2(err_pipe[1], 2);
			close(to_wm[0]);
			close(from_wm[1]);
			close(err_pipe[0]);
			std::string w = std::to_string(to_wm[1]), r = std::to_string(from_wm[0]);
			// The module gets the descriptor it writes commands to, then the one it reads packets
			// from, three more values and last the alias. Both descriptors stay open across the
			// exec under the same numbers.
			execl(buttons_path.c_str(), buttons_path.c_str(), w.c_str(), r.c_str(), "none", "0", "0", alias.c_str(),
				(char *)nullptr);
			// Reached only when the exec fails. It ends the child at once, before it can return
			// into the test runner as a second copy of it.
			_exit(127);
		}
		// The parent must drop the child's ends. If it kept a write end of the command or error
		// pipe, reads there would never see the end of the data after the module has gone.
		close(to_wm[1]);
		close(from_wm[0]);
		close(err_pipe[1]);
		commands = to_wm[0];
		packets = from_wm[1];
		err = err_pipe[0];
	}
	~FakeWm()
	{
		// With WNOHANG a result of 0 means that the module is still running, so only then is it
		// killed and reaped.
		if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
		{
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		close(commands);
		close(packets);
		close(err);
	}

	// Loops because a pipe may hand over a frame in pieces. It gives up after 10 s without data,
	// at the end of the pipe or on an error.
	bool read_all(int fd, void *buf, size_t n)
	{
		char *p = (char *)buf;
		while (n > 0)
		{
			struct pollfd pfd = {fd, POLLIN, 0};
			if (poll(&pfd, 1, 10000) <= 0)
			{
				return false;
			}
			ssize_t got = read(fd, p, n);
			if (got <= 0)
			{
				return false;
			}
			p += got;
			n -= (size_t)got;
		}
		return true;
	}

	// The next command text, or nothing at the end of the pipe.
	bool next_command(std::string *text)
	{
		// A command frame is two words, the text and one closing word. head[1] is the length of
		// the text in bytes, and the closing word has to be read too, or the next frame would
		// start in the wrong place.
		unsigned long head[2];
		if (!read_all(commands, head, sizeof(head)))
		{
			return false;
		}
		text->assign(head[1], '\0');
		unsigned long cont;
		return read_all(commands, &(*text)[0], head[1]) && read_all(commands, &cont, sizeof(cont));
	}

	void send_packet(unsigned long type, const std::string &line)
	{
		// Header of a packet: start flag, type, length in words and a 0. The length is filled in
		// again below, once the text has been added.
		std::vector<unsigned long> words = {START_FLAG, type, 4, 0};
		if (type == M_CONFIG_INFO || type == M_STRING)
		{
			words.insert(words.end(), {0, 0, 0});
			// Rounds up to whole words and leaves at least one zero byte as terminator. With
			// 8-byte words, "DesktopSize 1 1\n" has 16 bytes and takes 16 / 8 + 1 = 3 words, so
			// the packet is 4 + 3 + 3 = 10 words long.
			std::vector<unsigned long> text(line.size() / sizeof(unsigned long) + 1, 0);
			memcpy(text.data(), line.data(), line.size());
			words.insert(words.end(), text.begin(), text.end());
		}
		words[2] = words.size();
		ASSERT_EQ(write(packets, words.data(), words.size() * sizeof(unsigned long)),
			(ssize_t)(words.size() * sizeof(unsigned long)));
	}

	// For packets whose body is numbers or already packed words; the header's length counts its
	// own four words as well.
	void send_words(unsigned long type, const std::vector<unsigned long> &body)
	{
		std::vector<unsigned long> words = {START_FLAG, type, 4 + body.size(), 0};
		words.insert(words.end(), body.begin(), body.end());
		ASSERT_EQ(write(packets, words.data(), words.size() * sizeof(unsigned long)),
			(ssize_t)(words.size() * sizeof(unsigned long)));
	}

	// Reads standard error until it holds text (kept in err_text); false after 5 s without it.
	std::string err_text;
	bool wait_err(const std::string &text)
	{
		// err_text is never emptied, so a text that arrived during an earlier wait is found at
		// once. To wait for a second occurrence of the same text this does not serve.
		while (err_text.find(text) == std::string::npos)
		{
			struct pollfd pfd = {err, POLLIN, 0};
			char buf[4096];
			ssize_t n;
			if (poll(&pfd, 1, 5000) <= 0 || (n = read(err, buf, sizeof(buf))) <= 0)
			{
				return false;
			}
			err_text.append(buf, (size_t)n);
		}
		return true;
	}

	// The exit status once the module has ended, and its standard error.
	int wait_exit(std::string *error_text)
	{
		char buf[4096];
		// Read to the end before waiting: a module blocked on a full error pipe would never exit.
		// Text that wait_err has already taken is not repeated here.
		for (ssize_t n; (n = read(err, buf, sizeof(buf))) > 0;)
		{
			error_text->append(buf, (size_t)n);
		}
		int status = 0;
		waitpid(pid, &status, 0);
		pid = -1;
		return status;
	}
};

struct ButtonsModule : ::testing::Test
{
	void SetUp() override
	{
		tarq_test::default_display();
	}
};

} // namespace

TEST_F(ButtonsModule, AsksForItsLinesAndStartsSwallowedProgramsWhileParsing)
{
	FakeWm wm("Bar");
	std::string text;
	ASSERT_TRUE(wm.next_command(&text));
	// The module speaks first and asks for the lines of its alias; the answer ends with
	// M_END_CONFIG_INFO.
	EXPECT_EQ(text, "Send_ConfigInfo *Bar");
	wm.send_packet(M_CONFIG_INFO, "DesktopSize 1 1\n");
	wm.send_packet(M_CONFIG_INFO, "*Bar(Swallow \"x\" 'Exec echo $fg')");
	// With UseOld the command is not sent while the lines are read, so the list expected below has
	// no entry for it.
	wm.send_packet(M_CONFIG_INFO, "*Bar(Swallow (UseOld) \"y\" 'Exec echo $bg')");
	// Comes after the Swallow line, whose $fg has by then been expanded to the default black. The
	// line after it belongs to another alias and must leave no trace.
	wm.send_packet(M_CONFIG_INFO, "*BarFore white");
	wm.send_packet(M_CONFIG_INFO, "*Other(Swallow \"z\" 'Exec not mine')");
	wm.send_packet(M_END_CONFIG_INFO, "");
	std::vector<std::string> sent;
	while (wm.next_command(&text))
	{
		sent.push_back(text);
		if (text == "NOP FINISHED STARTUP")
		{
			break;
		}
	}
	// The subscription: the packet mask, then the extended mask with the property-change broadcast only.
	EXPECT_EQ(sent, (std::vector<std::string>{"Exec echo black", "SET_MASK " + std::to_string(0x684d7402UL),
						"SET_MASK " + std::to_string(MX_PROPERTY_CHANGE), "Send_WindowList", "NOP FINISHED STARTUP"}))
		<< "expanded with the colour at parse time";
	// The end of the packet pipe tells the module that the window manager has gone, and it then
	// exits with status 0. The -1 keeps the destructor from closing a descriptor number that may
	// have been reused.
	close(wm.packets);
	wm.packets = -1;
	std::string err;
	int status = wm.wait_exit(&err);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << err;
}

TEST_F(ButtonsModule, StartUpMessagesUnderTarq)
{
	struct
	{
		const char *name;
		std::string config;
		// Each text must turn up on standard error; with an empty list the case checks only that
		// tarq stays alive. For the argument count, the program name, two descriptors, file,
		// window and context make 6, and "X1 a b c d" adds 5 to reach 11.
		std::vector<std::string> messages;
	} cases[] = {
		{"no buttons", "Module TarqButtons Empty\n", {"Empty: No buttons defined. Quitting\n"}},
		{"overlapping fixed buttons",
			"*Ov: (1x1+0+0, Title A)\n*Ov: (1x1+0+0, Title B)\nModule TarqButtons Ov\n",
			{"Ov: Overlapping fixed buttons. Quitting.\nButton=1, x=0, y=0\n"}},
		{"unmatched End", "*Ue: (Title A)\n*Ue: (End)\nModule TarqButtons Ue\n",
			{"Ue: Unmatched END in config file\n"}},
		{"eleven arguments", "Module TarqButtons X1 a b c d\n",
			{std::string("TarqButtons version ") + TARQ_VERSION + " should only be executed by tarq!\n"}},
		{"pointer-over title on a transparent bar without its colorset",
			"*Ac: Pixmap none\n*Ac: (Title a)\n*Ac: (ActiveTitle b)\nModule TarqButtons Ac\n",
			{"Ac: Must specify ActiveColorset when using ActiveIcon or ActiveTitle with \"Pixmap none\".\n"}},
		{"a transparent bar with a container is checked before it is laid out",
			"*Tc: Pixmap none\n*Tc: (Container)\n*Tc: (Title a)\n*Tc: (End)\n*Tc: (Title b)\n"
			"Module TarqButtons Tc\n",
			{}},
		{"one transient word, then alias and file", "Module TarqButtons transient transientpanel /no/file\n",
			{"transientpanel: Couldn't open config file /no/file\n", "transientpanel: No buttons defined. Quitting\n"}},
	};
	for (auto &c : cases)
	{
		TempDir home;
		home.write("cfg", "Style * CascadePlacement\n" + c.config);
		WmProcess tarq({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
		for (const std::string &m : c.messages)
		{
			EXPECT_TRUE(tarq.wait_stderr(m)) << c.name << "\n" << tarq.err();
		}
		EXPECT_TRUE(tarq.alive()) << c.name;
	}
}

namespace {

// A bar started by the fake window manager with the lines (as the window manager stores them: a
// colon after the alias is gone); its window once mapped.
struct Bar
{
	Display *dpy = XOpenDisplay(nullptr);
	// Starts the module as soon as the member is initialised, so the constructor body already
	// finds it running.
	FakeWm wm{"Bar"};
	Window win = None;
	std::vector<std::string> startup;

	explicit Bar(const std::vector<std::string> &lines)
	{
		std::string text;
		// Takes the request for the configuration off the pipe, so that startup begins with
		// whatever the lines themselves cause, such as the command of a swallowed program.
		EXPECT_TRUE(wm.next_command(&text));
		for (const std::string &l : lines)
		{
			wm.send_packet(M_CONFIG_INFO, l + "\n");
		}
		wm.send_packet(M_END_CONFIG_INFO, "");
		while (wm.next_command(&text))
		{
			startup.push_back(text);
			if (text == "NOP FINISHED STARTUP")
			{
				break;
			}
		}
		// The bar's requests reach the server when it next waits: look for its window by round trips.
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (win == None && std::chrono::steady_clock::now() < end)
		{
			win = find_viewable("Bar");
		}
		EXPECT_NE(win, None) << ::testing::PrintToString(startup);
	}
	~Bar()
	{
		// The next bar is found by its name: this one's window must be gone first.
		if (wm.pid > 0)
		{
			kill(wm.pid, SIGKILL);
			waitpid(wm.pid, nullptr, 0);
			// The destructor of wm runs after this body and would otherwise wait for a process
			// that is already reaped. The display is closed last because the search for the window
			// still needs it.
			wm.pid = -1;
		}
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (find_viewable("Bar") != None && std::chrono::steady_clock::now() < end)
		{
		}
		XCloseDisplay(dpy);
	}

	// A top-level window may vanish while it is read (a client the test killed): its reads fail quietly.
	Window find_viewable(const char *wanted)
	{
		Window root, parent, *children = nullptr, found = None;
		unsigned n = 0;
		// Errors of earlier requests are brought in before the handler changes, so they still
		// reach the old one. The sync in the restore destructor does the same for the errors of
		// this search, which Xlib's default handler would answer by ending the test program.
		XSync(dpy, False);
		XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
		struct restore
		{
			Display *d;
			XErrorHandler h;
			~restore()
			{
				XSync(d, False);
				XSetErrorHandler(h);
			}
		} restore_handler{dpy, old};
		// Looks only at direct children of the root. A window that the bar has taken in is no
		// longer among them, so a search by name finds just the programs not yet held.
		XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
		for (unsigned i = 0; i < n && found == None; i++)
		{
			char *name = nullptr;
			XWindowAttributes wa;
			if (XFetchName(dpy, children[i], &name) && strcmp(name, wanted) == 0 &&
				XGetWindowAttributes(dpy, children[i], &wa) && wa.map_state == IsViewable)
			{
				found = children[i];
			}
			// The name is allocated whenever one exists, also when it does not match, so it is
			// freed outside the test above.
			if (name)
			{
				XFree(name);
			}
		}
		if (children)
		{
			XFree(children);
		}
		return found;
	}

	std::string command()
	{
		std::string text;
		// A timeout or a closed pipe becomes a text that no command equals, so the comparison in
		// the test fails and shows it.
		return wm.next_command(&text) ? text : "<none>";
	}
	void message(const std::string &text)
	{
		wm.send_packet(M_STRING, text);
	}
	static void xdotool(const std::string &args)
	{
		int status = 0;
		tarq_test::run_capture("xdotool " + args, &status);
		EXPECT_EQ(status, 0) << args;
	}
	// Reads pixels back, one round trip each, until pred holds; false after 30 s, a guard against a hang.
	template <typename Pred> bool wait_pixels(Pred pred)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (std::chrono::steady_clock::now() < end)
		{
			// The round trip makes the server handle what this client has sent before the
			// predicate looks.
			XSync(dpy, False);
			if (pred())
			{
				return true;
			}
		}
		return false;
	}
	unsigned long pixel(int x, int y)
	{
		// Coordinates are relative to the bar window, which has to be viewable, or the server
		// answers with an error and there is no image.
		XImage *im = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
		unsigned long p = XGetPixel(im, 0, 0);
		XDestroyImage(im);
		return p;
	}
};

// Two columns in a width of 200 put a at x 0 to 99 and b at 100 to 199, so the tests point at x 50
// and 150. Button b has its own actions for mouse buttons 2 and 3 and a general one for the rest.
const std::vector<std::string> two_buttons = {
	"*BarGeometry 200x50+0+0",
	"*BarColumns 2",
	"*Bar(Id a, Title A, Action 'Exec touch /t/a')",
	"*Bar(Id b, Title B, Action (Mouse 3) 'Exec touch /t/b3', Action (Mouse 2) 'Echo $left $right $top $bottom "
	"$width $height $-left $-bottom', Action 'Exec touch /t/b0')",
};

} // namespace

TEST_F(ButtonsModule, TheBarWindowIsNamedSizedAndPlaced)
{
	Bar bar(two_buttons);
	ASSERT_NE(bar.win, None);
	Window root;
	int x, y;
	unsigned w, h, bw, depth;
	ASSERT_TRUE(XGetGeometry(bar.dpy, bar.win, &root, &x, &y, &w, &h, &bw, &depth));
	EXPECT_EQ(std::vector<int>({x, y, (int)w, (int)h}), std::vector<int>({0, 0, 200, 50}));
	XClassHint cls;
	ASSERT_TRUE(XGetClassHint(bar.dpy, bar.win, &cls));
	EXPECT_STREQ(cls.res_name, "Bar");
	EXPECT_STREQ(cls.res_class, "TarqButtons");
	XFree(cls.res_name);
	XFree(cls.res_class);
	char *name = nullptr;
	ASSERT_TRUE(XFetchName(bar.dpy, bar.win, &name));
	EXPECT_STREQ(name, "Bar");
	XFree(name);
}

TEST_F(ButtonsModule, ClicksRunTheActionOfTheReleasedMouseButton)
{
	Bar bar(two_buttons);
	Bar::xdotool("mousemove 50 25 click 1");
	EXPECT_EQ(bar.command(), "Exec touch /t/a");
	Bar::xdotool("mousemove 150 25 click 3");
	EXPECT_EQ(bar.command(), "Exec touch /t/b3");
	Bar::xdotool("mousemove 150 25 click 1");
	EXPECT_EQ(bar.command(), "Exec touch /t/b0") << "button 1 has no action of its own";
	Bar::xdotool("mousemove 150 25 click 2");
	// Button b spans x 100 to 200 and y 0 to 50. The last two values are measured from the far
	// edges and fit a 1280 x 1024 screen: 1280 - 1 - 100 = 1179 and 1024 - 1 - 50 = 973.
	EXPECT_EQ(bar.command(), "Echo 100 200 0 50 100 50 1179 973");
	Bar::xdotool("mousemove 50 25 key Return");
	EXPECT_EQ(bar.command(), "Exec touch /t/a") << "Return runs action 0";
	// Press on a, release on b: nothing runs, so the next frame is the one asked for below.
	Bar::xdotool("mousemove 50 25 mousedown 1 mousemove 150 25 mouseup 1");
	bar.message("PressButton b 3");
	EXPECT_EQ(bar.command(), "Exec touch /t/b3");
}

TEST_F(ButtonsModule, RunTimeCommandsPressAndReport)
{
	Bar bar(two_buttons);
	bar.message("PressButton +0+0");
	EXPECT_EQ(bar.command(), "Exec touch /t/a");
	// 12 is taken as mouse button 1, for which b has no action, so its general action runs.
	bar.message("PressButton b 12");
	EXPECT_EQ(bar.command(), "Exec touch /t/b0") << "mouse numbers outside 1 to 9 are 1";
	bar.message("ExpandButtonVars a Echo $width $fg $bg");
	EXPECT_EQ(bar.command(), "Echo 100 black gray");
	bar.message("Silent ChangeButton hidden Title X");
	bar.message("ChangeButton nosuch Title X");
	EXPECT_TRUE(bar.wm.wait_err("Bar: Button id 'nosuch' does not exist\n")) << bar.wm.err_text;
	bar.message("Bogus text");
	EXPECT_TRUE(bar.wm.wait_err("Bar: Message not understood: Bogus text\n")) << bar.wm.err_text;
	bar.message("ChangeButton a Title New, Bogus 1, Icon");
	EXPECT_TRUE(bar.wm.wait_err("Bar: No title/icon to change specified.\n")) << bar.wm.err_text;
	// No wait is needed: the options are read from left to right, so this message came before the
	// one about the missing title or icon.
	EXPECT_NE(bar.wm.err_text.find("Bar: Unsupported button option line 'Bogus 1'\n"), std::string::npos)
		<< bar.wm.err_text;
	// Absence can be checked only now. The bar has answered messages sent after the silent one, so
	// a complaint about it would already be in err_text.
	EXPECT_EQ(bar.wm.err_text.find("Bar: Button id 'hidden' does not exist\n"), std::string::npos) << "Silent";
}

TEST_F(ButtonsModule, DumpButtonsPrintsTheTree)
{
	// "*Bar Fore red", with a space after the alias, defines a button titled Fore and sets no
	// colour. That makes six buttons in 3 columns and 2 rows, with Dump in the last cell, whose
	// centre is at 5/6 of the width and 3/4 of the height.
	Bar bar({"*Bar(Title A)", "*Bar(Title B)", "*Bar(Title C)", "*Bar(Title D)", "*Bar Fore red",
		"*Bar(Title Dump, Action DumpButtons)"});
	ASSERT_NE(bar.win, None);
	XWindowAttributes wa;
	ASSERT_TRUE(XGetWindowAttributes(bar.dpy, bar.win, &wa));
	Bar::xdotool("mousemove " + std::to_string(wa.width * 5 / 6) + " " + std::to_string(wa.height * 3 / 4) +
		" click 1");
	for (const char *text : {"Container(3x2=6 buttons (alloc 32), size", "Title(Fore)", "Title(Dump)",
			 "Action(DumpButtons,,,)"})
	{
		EXPECT_TRUE(bar.wm.wait_err(text)) << text << "\n" << bar.wm.err_text;
	}
}

// A container without buttons takes its cells with nothing in them; the bar goes on with the buttons after it.
TEST_F(ButtonsModule, AnEmptyContainerTakesItsPlace)
{
	// One column in a height of 50 gives two rows of 25, so y 12 hits the container and y 37 the
	// button.
	Bar bar({"*BarGeometry 100x50+0+0", "*Bar(Container, Title c)", "*Bar(End)", "*Bar(Title x, Action Nop)"});
	ASSERT_NE(bar.win, None) << bar.wm.err_text;
	// Two rows of one column: the empty container above, the button below.
	Bar::xdotool("mousemove 50 12 click 1 mousemove 50 37 click 1");
	EXPECT_EQ(bar.command(), "Nop") << "the click on the empty container sent nothing, the one below ran its action";
}

TEST_F(ButtonsModule, ReliefsFollowPressesAndTheCurrentDesk)
{
	// Each button is 50 x 50 with a relief 2 pixels wide. The points read below, such as (0, 0)
	// and (48, 48) for the first button, lie inside the relief at the two opposite corners.
	Bar bar({"*BarGeometry 100x50+0+0", "*BarColumns 2", "*Bar(Frame -2, Title S, Action Nop)",
		"*Bar(Frame 2, Title D3, Action 'GotoDesk 0 3')"});
	ASSERT_NE(bar.win, None);
	// Sunken: the top-left corner in the shadow colour, the bottom-right one lit; the raised button
	// beside it the other way round. Both buttons must be drawn before the colours are taken: a
	// corner still in the background colour is neither.
	unsigned long dark = 0, light = 0;
	ASSERT_TRUE(bar.wait_pixels([&] {
		dark = bar.pixel(0, 0);
		light = bar.pixel(48, 48);
		return dark != light && bar.pixel(50, 0) == light && bar.pixel(98, 48) == dark;
	}));
	Bar::xdotool("mousemove 25 25 mousedown 1");
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(0, 0) == light && bar.pixel(48, 48) == dark; }))
		<< "raised while held";
	Bar::xdotool("mouseup 1");
	EXPECT_EQ(bar.command(), "Nop");
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(0, 0) == dark; }));
	// The body is the number of the new desk. It equals the target of 'GotoDesk 0 3', so the
	// second button must change its relief without any click.
	bar.wm.send_words(M_NEW_DESK, {3});
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(50, 0) == dark && bar.pixel(98, 48) == light; }))
		<< "the desk button looks pressed on its desk";
	bar.wm.send_words(M_NEW_DESK, {0});
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(50, 0) == light; }));
}

TEST_F(ButtonsModule, AMissingOrZeroRequestedSizeTakesTheComputedOne)
{
	struct
	{
		const char *geometry;
		bool want_computed_w, want_computed_h;
	} cases[] = {
		{"*BarGeometry 0x50+0+0", true, false},
		{"*BarGeometry 60x0+0+0", false, true},
	};
	for (auto &c : cases)
	{
		Bar bar({c.geometry, "*Bar(Title A, Action Nop)"});
		ASSERT_NE(bar.win, None) << c.geometry;
		XWindowAttributes wa;
		ASSERT_TRUE(XGetWindowAttributes(bar.dpy, bar.win, &wa));
		if (c.want_computed_w)
		{
			// The computed size depends on the font, so only a lower bound is checked, while the
			// dimension that was given must be kept exactly.
			EXPECT_GE(wa.width, 16) << c.geometry;
			EXPECT_EQ(wa.height, 50) << c.geometry;
		}
		else
		{
			EXPECT_EQ(wa.width, 60) << c.geometry;
			EXPECT_GE(wa.height, 16) << c.geometry;
		}
		bar.message("PressButton 0");
		EXPECT_EQ(bar.command(), "Nop") << "still running: " << c.geometry;
	}
}

TEST_F(ButtonsModule, NoPacketDescriptorEndsTheBarAtStart)
{
	int status = 0;
	// Descriptor 1 is the standard output, so any command the bar sent would be captured too. The
	// exact comparison therefore also shows that it sent nothing before giving up on descriptor
	// -1.
	std::string out = tarq_test::run_capture("'" + buttons_path + "' 1 -1 none 0 0 Bar 2>&1", &status);
	EXPECT_EQ(out, "Bar: no packets to read from the window manager\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST_F(ButtonsModule, APanelIsShownAboveItsButtonByAClickAndHiddenByTheNext)
{
	// The panel's program, and the packets a window manager sends when its window appears.
	pid_t clock_pid = fork();
	if (clock_pid == 0)
	{
		execlp("xclock", "xclock", "-geometry", "100x100+0+0", (char *)nullptr);
		_exit(127);
	}
	Bar bar({"*BarGeometry 100x50+500+500", "*Bar(Panel \"xclock\" 'Nop')"});
	ASSERT_FALSE(bar.startup.empty());
	EXPECT_EQ(bar.startup[0], "Nop") << "the program is started while the lines are read";
	auto viewable = [&](Window w) {
		XWindowAttributes wa;
		return XGetWindowAttributes(bar.dpy, w, &wa) && wa.map_state == IsViewable;
	};
	Window clock = None;
	ASSERT_TRUE(bar.wait_pixels([&] { return (clock = bar.find_viewable("xclock")) != None; }));
	std::vector<unsigned long> name = {clock, 0, 0};
	std::string text = "xclock";
	text.resize(2 * sizeof(unsigned long), '\0');
	// The body is the window, two more words and the name padded with zeros to two words, which
	// makes five.
	name.resize(5);
	memcpy(&name[3], text.data(), text.size());
	bar.wm.send_words(M_WINDOW_NAME, name);
	bar.wm.send_words(M_MAP, {clock, 0, 0});
	EXPECT_TRUE(bar.wait_pixels([&] { return !viewable(clock); })) << "withdrawn when found";

	Bar::xdotool("mousemove 550 525 click 1");
	char move[96];
	snprintf(move, sizeof(move), "Silent WindowId 0x%08x (!Sticky) MoveToDesk 0", (unsigned)clock);
	// The same command comes with the click that shows the panel and with the one that hides it,
	// so each has to be read off the pipe.
	EXPECT_EQ(bar.command(), move);
	// Without a window manager the panel is a child of the root: its position is on the screen.
	auto geometry = [&] {
		Window root;
		int x = -1, y = -1;
		unsigned w = 0, h = 0, bw, depth;
		XGetGeometry(bar.dpy, clock, &root, &x, &y, &w, &h, &bw, &depth);
		return std::vector<int>{x, y, (int)w, (int)h};
	};
	// The panel is 100 high and opens above a bar whose top is at 500, so its y is 500 - 100 =
	// 400, while x stays that of the button.
	EXPECT_TRUE(bar.wait_pixels([&] { return viewable(clock) && geometry() == std::vector<int>{500, 400, 100, 100}; }))
		<< ::testing::PrintToString(geometry());
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(bar.dpy, clock, &hints, &supplied));
	EXPECT_TRUE((hints.flags & PWinGravity) && hints.win_gravity == StaticGravity) << "kept where the bar puts it";

	Bar::xdotool("mousemove 550 525 click 1");
	EXPECT_EQ(bar.command(), move);
	EXPECT_TRUE(bar.wait_pixels([&] { return !viewable(clock); }));
	kill(clock_pid, SIGTERM);
	waitpid(clock_pid, nullptr, 0);
}

TEST_F(ButtonsModule, TheActiveColorsetShowsUnderThePointer)
{
	Bar bar({"*BarGeometry 100x50+0+0", "*BarColumns 2", "*Bar(Title A, ActiveColorset 3, Action Nop)",
		"*Bar(Title B, Action Nop)"});
	ASSERT_NE(bar.win, None);
	// Colorset 3 with a red background, as the window manager sends it.
	bar.wm.send_packet(M_CONFIG_INFO, "Colorset 3 0 ff0000 ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 64");
	// The pointer starts over B, so A is first seen in its normal colours, equal to those of B at
	// the same height.
	Bar::xdotool("mousemove 75 25");
	// The pixel value of pure red on a visual with 8 bits per colour and red in the highest of the
	// three bytes.
	const unsigned long red = 0xff0000;
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(10, 10) != red && bar.pixel(10, 10) == bar.pixel(60, 10); }));
	Bar::xdotool("mousemove 25 25");
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(10, 10) == red; })) << "under the pointer";
	EXPECT_NE(bar.pixel(60, 10), red);
	Bar::xdotool("mousemove 75 25");
	EXPECT_TRUE(bar.wait_pixels([&] { return bar.pixel(10, 10) == bar.pixel(60, 10); })) << "left again";
}

TEST_F(ButtonsModule, AWindowIsTakenOnlyWhenItCanBeHeld)
{
	pid_t logo_pid = fork();
	if (logo_pid == 0)
	{
		execlp("xlogo", "xlogo", "-geometry", "100x100+300+300", (char *)nullptr);
		_exit(127);
	}
	Bar bar({"*BarGeometry 200x100+0+0", "*Bar(Swallow \"xlogo\" 'Nop')"});
	Window logo = None;
	ASSERT_TRUE(bar.wait_pixels([&] { return (logo = bar.find_viewable("xlogo")) != None; }));
	auto name_packet = [&](Window w) {
		std::vector<unsigned long> body = {w, 0, 0, 0, 0};
		// Six bytes are the five letters and the terminating zero.
		memcpy(&body[3], "xlogo", 6);
		bar.wm.send_words(M_WINDOW_NAME, body);
	};
	auto parent = [&] {
		Window root, p = None, *children = nullptr;
		unsigned n;
		if (XQueryTree(bar.dpy, logo, &root, &p, &children, &n) && children)
		{
			XFree(children);
		}
		return p;
	};

	// Another client redirects the window's resizing: the bar cannot hold it and waits again.
	XSelectInput(bar.dpy, logo, ResizeRedirectMask);
	// The selection must be in force at the server before the packets make the bar act. Only one
	// client at a time may select resize redirection on a window, so the bar's own attempt fails.
	XSync(bar.dpy, False);
	name_packet(logo);
	bar.wm.send_words(M_MAP, {logo, 0, 0});
	bar.message("ExpandButtonVars 0 Echo done");
	// Messages and packets share one pipe and are handled in order, so this reply shows that the
	// bar is done with the map packet. The parent can then be checked at once, without polling for
	// something that must not happen.
	EXPECT_EQ(bar.command(), "Echo done") << "a round trip through the bar";
	EXPECT_EQ(parent(), DefaultRootWindow(bar.dpy));

	// A late notice about a destroyed window of that name leaves the wait as it was.
	XSelectInput(bar.dpy, logo, NoEventMask);
	// Gives up the redirection first; with it still in force the second attempt would fail like
	// the first.
	XSync(bar.dpy, False);
	name_packet(0x3fffff0);
	name_packet(logo);
	bar.wm.send_words(M_MAP, {logo, 0, 0});
	EXPECT_TRUE(bar.wait_pixels([&] { return parent() == bar.win; }));
	kill(logo_pid, SIGTERM);
	waitpid(logo_pid, nullptr, 0);
}

TEST_F(ButtonsModule, AfterTheHeldWindowIsDestroyedTheButtonRestartsWaitsOrEmpties)
{
	struct
	{
		const char *option;
		// restarts: the bar sends the start command again. takes_next: it accepts another window
		// of that name, whether it asked for that program or not.
		bool restarts, takes_next;
	} cases[] = {
		{"(Respawn) ", true, true},
		{"(SwallowNew) ", false, true},
		{"", false, false},
	};
	for (auto &c : cases)
	{
		SCOPED_TRACE(c.option);
		Bar bar({"*BarGeometry 200x100+0+0", std::string("*Bar(Swallow ") + c.option + "\"xlogo\" 'Exec exec xlogo')"});
		// The programs are the test's own: what the bar asks to start is only read back.
		auto start = [&](Window *w) {
			pid_t pid = fork();
			if (pid == 0)
			{
				execlp("xlogo", "xlogo", (char *)nullptr);
				_exit(127);
			}
			// The first window is inside the bar or destroyed by the time of the second call, so
			// the search cannot return it again.
			EXPECT_TRUE(bar.wait_pixels([&] { return (*w = bar.find_viewable("xlogo")) != None; }));
			std::vector<unsigned long> body = {*w, 0, 0, 0, 0};
			memcpy(&body[3], "xlogo", 6);
			bar.wm.send_words(M_WINDOW_NAME, body);
			bar.wm.send_words(M_MAP, {*w, 0, 0});
			return pid;
		};
		auto parent = [&](Window w) {
			Window root, p = None, *children = nullptr;
			unsigned n;
			if (XQueryTree(bar.dpy, w, &root, &p, &children, &n) && children)
			{
				XFree(children);
			}
			return p;
		};
		Window first = None, second = None;
		pid_t first_pid = start(&first);
		ASSERT_TRUE(bar.wait_pixels([&] { return parent(first) == bar.win; }));
		kill(first_pid, SIGKILL);
		waitpid(first_pid, nullptr, 0);
		bar.message("ExpandButtonVars 0 Echo done");
		if (c.restarts)
		{
			// The restart command comes before the reply to the message. Without Respawn the reply
			// has to be the very next command, which shows that nothing was started.
			EXPECT_EQ(bar.command(), "Exec exec xlogo");
		}
		EXPECT_EQ(bar.command(), "Echo done");
		pid_t second_pid = start(&second);
		bar.message("ExpandButtonVars 0 Echo again");
		// Read before the parent is checked: the bar has then handled the packets of the second
		// window, so still finding it under the root means it was refused and not merely late.
		EXPECT_EQ(bar.command(), "Echo again");
		if (c.takes_next)
		{
			EXPECT_TRUE(bar.wait_pixels([&] { return parent(second) == bar.win; }));
		}
		else
		{
			EXPECT_EQ(parent(second), DefaultRootWindow(bar.dpy));
		}
		kill(second_pid, SIGKILL);
		waitpid(second_pid, nullptr, 0);
	}
}

namespace {

// An xlogo of the test's own, announced to the bar as a window manager would; its window in *w.
pid_t announce_xlogo(Bar &bar, Window *w)
{
	pid_t pid = fork();
	if (pid == 0)
	{
		// Without the bar's pipes: the bar sees the end of its packets when the test closes them.
		close(bar.wm.packets);
		close(bar.wm.commands);
		close(bar.wm.err);
		execlp("xlogo", "xlogo", (char *)nullptr);
		_exit(127);
	}
	// The packets need the window's id, so they wait until the program has mapped its window.
	EXPECT_TRUE(bar.wait_pixels([&] { return (*w = bar.find_viewable("xlogo")) != None; }));
	std::vector<unsigned long> body = {*w, 0, 0, 0, 0};
	memcpy(&body[3], "xlogo", 6);
	bar.wm.send_words(M_WINDOW_NAME, body);
	bar.wm.send_words(M_MAP, {*w, 0, 0});
	return pid;
}

} // namespace

TEST_F(ButtonsModule, UseTitleTakesTheHeldWindowsNameAndFollowsIt)
{
	Bar bar({"*BarGeometry 200x100+0+0", "*Bar(Swallow (UseTitle) \"xlogo\" 'Nop')",
		"*Bar(Title Dump, Action DumpButtons)"});
	Window logo = None;
	pid_t pid = announce_xlogo(bar, &logo);
	bar.message("PressButton 1");
	EXPECT_TRUE(bar.wm.wait_err("Title(xlogo)")) << bar.wm.err_text;
	XStoreName(bar.dpy, logo, "renamed");
	// The rename has to be at the server before the bar is asked for anything more; the round trip
	// after it gives the bar a turn before the second dump.
	XSync(bar.dpy, False);
	bar.message("ExpandButtonVars 0 Echo sync");
	EXPECT_EQ(bar.command(), "Echo sync");
	bar.message("PressButton 1");
	// The first dump is still in err_text, but it holds the old name and cannot satisfy this wait.
	EXPECT_TRUE(bar.wm.wait_err("Title(renamed)")) << bar.wm.err_text;
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
}

TEST_F(ButtonsModule, AtTheEndHeldWindowsAreClosedOrKilled)
{
	struct
	{
		const char *option;
		bool closed; // asked to close (the program ends normally), else its connection is killed
	} cases[] = {{"", true}, {"(Kill) ", false}};
	for (auto &c : cases)
	{
		SCOPED_TRACE(c.option);
		Window logo = None;
		pid_t pid;
		{
			// The bar lives in an inner block, so it is gone and its pipes are closed before the
			// fate of xlogo is looked at.
			Bar bar({"*BarGeometry 200x100+0+0", std::string("*Bar(Swallow ") + c.option + "\"xlogo\" 'Nop')"});
			pid = announce_xlogo(bar, &logo);
			bar.message("ExpandButtonVars 0 Echo held");
			// The reply shows that the bar has handled the packets about xlogo, so the window is
			// held when the packet pipe is closed.
			EXPECT_EQ(bar.command(), "Echo held");
			// The window manager goes: the bar ends and lets go of what it holds.
			close(bar.wm.packets);
			bar.wm.packets = -1;
			std::string err;
			int status = bar.wm.wait_exit(&err);
			EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << err;
		}
		int status = 0;
		EXPECT_EQ(waitpid(pid, &status, 0), pid);
		// A program asked to close exits with status 0. One whose connection is cut is ended by
		// Xlib's handling of the broken connection, with a status other than 0.
		EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.closed) << status;
	}
}
