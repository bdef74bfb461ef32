// Desk and layout savers: geometry in increments, the word filter and quoting, and the files written for windows of the test's own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SavedCommand.h"
#include "test_files.h"
#include "fake_wm.h"
#include "wm_process.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

// Checks how saved windows become geometry strings, shell command lines and files, first by
// calling the saver functions directly and then by running the two modules. For the module runs,
// Programs creates windows that carry command words, body() packs window packets for them, and a
// fake window manager sends those packets up to the end of the window list, after which the module
// writes its file and exits. window() and body() use the same sizes, so 80x24 is the expected size
// in both halves. The last test feeds a saved file to a started window manager to see which words
// the programs receive.
SavedWindow window(long x, long y, unsigned long gravity = 1)
{
	SavedWindow w;
	w.frame_width = 500;
	w.frame_height = 350;
	w.base_width = 10;
	w.base_height = 4;
	w.width_inc = 6;
	w.height_inc = 13;
	w.boundary_width = 5;
	w.title_height = 20;
	w.frame_x = x;
	w.frame_y = y;
	w.gravity = gravity;
	return w;
}

TEST(Savers, GeometryInIncrementsWithViewportAndGravitySides)
{
	// (500 - 10 - 10) / 6 = 80, (350 - 20 - 10 - 4) / 13 = 24
	EXPECT_EQ(saved_geometry(window(10, 20), 0, 0, 1280, 1024), "80x24+10+20");
	// The viewport is added to the frame position: 1280 + 10 = 1290 and 1024 + 20 = 1044.
	EXPECT_EQ(saved_geometry(window(10, 20), 1280, 1024, 1280, 1024), "80x24+1290+1044");
	SavedWindow sticky = window(10, 20);
	// A window that is sticky across pages keeps its screen position, so the same viewport adds
	// nothing.
	sticky.sticky_across_pages = true;
	EXPECT_EQ(saved_geometry(sticky, 1280, 1024, 1280, 1024), "80x24+10+20");
	// Gravity 9 is south-east, so the distances count from the right and bottom edges. The frame
	// leaves 1280 - 700 - 500 = 80 and 1024 - 600 - 350 = 74 pixels there, and the saved distances
	// are 2 less.
	EXPECT_EQ(saved_geometry(window(700, 600, 9), 0, 0, 1280, 1024), "80x24-78-72");
	// Gravity 3 is north-east: x counts from the right edge and y from the top. The frame reaches
	// 120 pixels past the right edge, which becomes 0.
	EXPECT_EQ(saved_geometry(window(900, 0, 3), 0, 0, 1280, 1024), "80x24-0+0") << "never a negative distance";
	SavedWindow zero = window(0, 0);
	std::vector<unsigned long> body(CWP_BODY_BYTES / 8, 0);
	// The CWP_ constants are byte offsets, so they are divided by 8 to index the 8-byte words of
	// the body.
	body[CWP_FRAME_WIDTH / 8] = 100;
	body[CWP_FRAME_HEIGHT / 8] = 50;
	zero = saved_window_from_packet(body.data());
	EXPECT_EQ(zero.width_inc, 1) << "an increment of 0 counts as 1";
	EXPECT_EQ(saved_geometry(zero, 0, 0, 1280, 1024), "100x50+0+0");
}

TEST(Savers, WordsAreFilteredAndQuotedSafely)
{
	// Old geometry and display options go together with their values, and so does -iconic. For
	// xterm the new geometry follows the program name, in the other cases it comes last; xterm's
	// -e takes all words after it, so an option placed behind it would be lost. A quote inside a
	// word closes the quoted part, adds an escaped quote and opens it again. An empty word needs
	// '' to survive as an argument. With for_commands set, a dollar sign is written four times.
	struct {
		std::vector<std::string> words;
		bool iconified, for_commands;
		const char *want;
	} cases[] = {
		{{"xclock", "-geometry", "1x1", "-display", ":3", "-iconic", "-update", "1"}, false, false,
			"xclock -update 1 -geometry G &\n"},
		{{"xclock"}, true, false, "xclock -ic -geometry G &\n"},
		{{"/usr/bin/xterm", "-title", "a b"}, false, false, "/usr/bin/xterm -geometry G -title 'a b' &\n"},
		{{"xterm", "-ic"}, true, false, "xterm -geometry G -ic &\n"},
		{{"xterm", "-title", "it's"}, false, false, "xterm -geometry G -title 'it'\\''s' &\n"},
		{{"xterm", "-title", "$HOME"}, false, false, "xterm -geometry G -title '$HOME' &\n"},
		{{"xterm", "-title", "$HOME"}, false, true, "xterm -geometry G -title '$$$$HOME' &\n"},
		{{"prog", ""}, false, false, "prog '' -geometry G &\n"},
	};
	for (const auto &c : cases)
	{
		std::string out;
		ASSERT_TRUE(saved_command_line(c.words, "G", c.iconified, c.for_commands, &out)) << c.want;
		EXPECT_EQ(out, c.want);
	}
	// A preset value shows that a refused window leaves the output string alone.
	std::string out = "unchanged";
	EXPECT_FALSE(saved_command_line({}, "G", false, false, &out)) << "no words: the window is left out";
	// A line break inside a word would begin a new line in the saved file, so the whole window is
	// refused.
	EXPECT_FALSE(saved_command_line({"xterm", "-e", "a\nExec rm"}, "G", false, false, &out));
	EXPECT_EQ(out, "unchanged");
	// Quotes, dollar, backslash and tab each become one question mark, so the pattern keeps the
	// length of the name.
	EXPECT_EQ(saved_wait_pattern("a \"b\" $c\\d\te'"), "a ?b? ?c?d?e?");
}

TEST(Savers, FilesAreReplacedWhole)
{
	char dir[] = "/tmp/tarq-savers-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string path = std::string(dir) + "/f";
	EXPECT_TRUE(saved_write_file(path, "one\n", "T"));
	// Appending would leave "one" in front of "two" in the result.
	EXPECT_TRUE(saved_write_file(path, "two\n", "T"));
	std::ifstream f(path);
	std::stringstream ss;
	ss << f.rdbuf();
	EXPECT_EQ(ss.str(), "two\n");
	testing::internal::CaptureStderr();
	EXPECT_FALSE(saved_write_file(std::string(dir) + "/missing/f", "x", "TarqSave"));
	std::string err = testing::internal::GetCapturedStderr();
	// rfind with position 0 tests for a prefix, which leaves the system's own error text after the
	// colon free.
	EXPECT_EQ(err.rfind("TarqSave: cannot write " + std::string(dir) + "/missing/f: ", 0), 0u) << err;
	system((std::string("rm -rf ") + dir).c_str());
}

// Client windows with command properties, standing for managed programs.
struct Programs
{
	Display *d;
	std::vector<Window> w;
	Programs()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
	}
	// Closing the connection destroys its windows, so the object has to outlive the module that
	// reads their command words.
	~Programs() { XCloseDisplay(d); }
	Window add(std::vector<std::string> argv)
	{
		Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
		std::vector<char *> a;
		for (auto &s : argv)
			a.push_back(&s[0]);
		// With no words the window gets no command property at all, a case the savers have to
		// leave out.
		if (!a.empty())
			XSetCommand(d, win, a.data(), (int)a.size());
		// The module reads the property over its own connection, so it must have reached the
		// server before the packets name the window.
		XSync(d, False);
		w.push_back(win);
		return win;
	}
};

// Packs a window packet with the sizes used by window(). Negative desks and positions keep their
// bit pattern in the unsigned words.
std::vector<unsigned long> body(Window w, long desk, long x, long y)
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	b[CWP_W / 8] = w;
	b[CWP_FRAME_X / 8] = (unsigned long)x;
	b[CWP_FRAME_Y / 8] = (unsigned long)y;
	b[CWP_FRAME_WIDTH / 8] = 500;
	b[CWP_FRAME_HEIGHT / 8] = 350;
	b[CWP_HINTS_BASE_WIDTH / 8] = 10;
	b[CWP_HINTS_BASE_HEIGHT / 8] = 4;
	b[CWP_HINTS_WIDTH_INC / 8] = 6;
	b[CWP_HINTS_HEIGHT_INC / 8] = 13;
	b[CWP_HINTS_WIN_GRAVITY / 8] = 1;
	b[CWP_DESK / 8] = (unsigned long)desk;
	// Title height and border width are 16-bit fields, so they are copied to their byte offsets
	// instead of filling a whole word.
	int16_t th = 20, bw = 5;
	memcpy((char *)b.data() + CWP_TITLE_HEIGHT, &th, 2);
	memcpy((char *)b.data() + CWP_BORDER_WIDTH, &bw, 2);
	return b;
}

// A file that does not exist reads as an empty string, which lets a caller poll for it.
std::string read_file(const std::string &p)
{
	std::ifstream f(p);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

TEST(SaversRun, DeskSaverWritesDesksExecsAndWaits)
{
	char home[] = "/tmp/tarq-home-XXXXXX";
	ASSERT_NE(mkdtemp(home), nullptr);
	Programs p;
	Window term = p.add({"xterm", "-title", "a b", "-geometry", "9x9+1+1"});
	Window clock = p.add({"xclock", "-update", "1"});
	Window none = p.add({});
	// Written out as it stands, this title would add an Exec line of its own to the function.
	Window odd = p.add({"xterm", "-T", "x\n+ I Exec touch /tmp/p"});
	fakewm::Module m(MODULES_DIR "/TarqSaveDesk", {}, "savedesk.err", {{"HOME", home}});
	EXPECT_EQ(m.next_text(), "Send_WindowList");
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	m.packet(M_NEW_DESK, {0});
	// The second value is the viewport's y, so the saved positions become 20 + 1024 = 1044 and 40
	// + 1024 = 1064.
	m.packet(M_NEW_PAGE, {0, 1024});
	m.packet(M_CONFIGURE_WINDOW, body(term, 1, 10, 20));
	m.packet(M_WINDOW_NAME, fakewm::text_body("a b", term));
	m.packet(M_CONFIGURE_WINDOW, body(term, 2, 99, 99)); // later packets change nothing
	m.packet(M_CONFIGURE_WINDOW, body(clock, 0, 30, 40));
	m.packet(M_CONFIGURE_WINDOW, body(none, 0, 0, 0));
	m.packet(M_CONFIGURE_WINDOW, body(odd, 0, 0, 0));
	m.packet(M_CONFIGURE_WINDOW, body(p.add({"negative"}), -3, 0, 0));
	m.packet(M_END_WINDOWLIST, {});
	EXPECT_EQ(m.wait_exit(), 0);
	// Desk 1 comes before desk 0. The Wait line appears for the terminal alone, as the clock got
	// no name packet. The windows without words, with a line break in a word or on a negative desk
	// leave no trace.
	EXPECT_EQ(read_file(std::string(home) + "/.tarq2desk"),
		"AddToFunc InitFunction\t\"I\" Desk 0 1\n"
		"+\t\t\"I\" Exec xterm -geometry 80x24+10+1044 -title 'a b' &\n"
		"+\t\t\"I\" Wait a b\n"
		"+\t\"I\" Desk 0 0\n"
		"+\t\t\"I\" Exec xclock -update 1 -geometry 80x24+30+1064 &\n");
	EXPECT_EQ(m.err(), "");
	system((std::string("rm -rf ") + home).c_str());
}

TEST(SaversRun, LayoutSaverWritesOneLinePerProgramThenTarq)
{
	char home[] = "/tmp/tarq-home-XXXXXX";
	ASSERT_NE(mkdtemp(home), nullptr);
	{
		fakewm::Module m(MODULES_DIR "/TarqSave", {}, "save_empty.err", {{"HOME", home}});
		EXPECT_EQ(m.next_text(), "Send_WindowList");
		EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
		m.packet(M_END_WINDOWLIST, {});
		EXPECT_EQ(m.wait_exit(), 0);
		// Even an empty window list gives a usable file, whose one line starts tarq.
		EXPECT_EQ(read_file(std::string(home) + "/new.xinitrc"), "tarq\n");
	}
	Programs p;
	Window a = p.add({"xclock"});
	Window b = p.add({"xeyes", "-display", ":9"});
	fakewm::Module m(MODULES_DIR "/TarqSave", {}, "save.err", {{"HOME", home}});
	m.next_text();
	m.next_text();
	m.packet(M_CONFIGURE_WINDOW, body(a, 0, 10, 20));
	m.packet(M_CONFIGURE_WINDOW, body(b, 3, 0, 0));
	m.packet(M_END_WINDOWLIST, {});
	EXPECT_EQ(m.wait_exit(), 0);
	// The window sent last is written first, and the desk numbers play no part here.
	EXPECT_EQ(read_file(std::string(home) + "/new.xinitrc"),
		"xeyes -geometry 80x24+0+0 &\nxclock -geometry 80x24+10+20 &\ntarq\n");
	system((std::string("rm -rf ") + home).c_str());
}

TEST(SaversRun, SavedWordsReachTheProgramsAsGivenUnderAFreshTarq)
{
	char home[] = "/tmp/tarq-home-XXXXXX";
	ASSERT_NE(mkdtemp(home), nullptr);
	std::string h = home;
	// After "sh -c script" the next word becomes $0, so each program appends the word it received
	// to the file. The geometry added at the end arrives as further arguments, which the script
	// ignores.
	std::string script = "printf '%s\\n' \"$0\" >> " + h + "/out";
	Programs p;
	// If the quote in this word ended the shell's quoting, the touch would run and create the file
	// p.
	Window a = p.add({"sh", "-c", script, "x'; touch " + h + "/p; '"});
	Window b = p.add({"sh", "-c", script, "$HOME"});
	{
		fakewm::Module m(MODULES_DIR "/TarqSaveDesk", {}, "savedesk_words.err", {{"HOME", home}});
		m.next_text();
		m.next_text();
		m.packet(M_NEW_DESK, {0});
		m.packet(M_CONFIGURE_WINDOW, body(a, 0, 0, 0));
		m.packet(M_CONFIGURE_WINDOW, body(b, 0, 0, 0));
		m.packet(M_END_WINDOWLIST, {});
		EXPECT_EQ(m.wait_exit(), 0);
	}
	tarq_test::write_file(h + "/cfg", "Style * CascadePlacement\nRead " + h + "/.tarq2desk\n");
	{
		// HOME differs from the saved word's text, so a $HOME expanded on the way would show up in
		// the output as /nonexistent.
		wmtest::WmProcess wm({"-f", h + "/cfg"}, {{"HOME", "/nonexistent"}, {"TARQ_USERDIR", h}});
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		std::string out;
		// The programs start in the background, so the loop polls until both lines are there or
		// ten seconds have passed.
		while (std::chrono::steady_clock::now() < end && tarq_test::lines_of(out).size() < 2)
		{
			XSync(p.d, False);
			out = read_file(h + "/out");
		}
		std::vector<std::string> lines = tarq_test::lines_of(out);
		// Either program may write first; sorting puts the dollar word before the one starting
		// with x.
		std::sort(lines.begin(), lines.end());
		EXPECT_EQ(lines, (std::vector<std::string>{"$HOME", "x'; touch " + h + "/p; '"})) << wm.err();
	}
	struct stat st;
	EXPECT_NE(stat((h + "/p").c_str(), &st), 0) << "a saved title ran as a command";
	system((std::string("rm -rf ") + home).c_str());
}

} // namespace
