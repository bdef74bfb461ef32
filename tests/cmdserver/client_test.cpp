// The command client against a fake server of the test's own: each output line by record type and info level, configuration blocks and flags.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cmd_helpers.h"
#include "test_files.h"
#include "vpacket.h"

using cmdtest::record_bytes;
using cmdtest::text_body;

namespace {

// Copies the words as raw memory, eight bytes each, so the body has the byte order of the machine;
// words({3}) is 8 bytes long. The factor 8 relies on a 64-bit unsigned long.
std::string words(std::vector<unsigned long> w)
{
	return std::string((const char *)w.data(), w.size() * 8);
}

// FIFOs made as the server makes them; a thread answers the client's own
// Send_Reply and then writes the canned records.
struct FakeServer
{
	// Common path prefix of the two FIFOs: with the stem "fifo" the client's lines arrive on fifoC
	// and the records leave on fifoM.
	std::string stem;
	int fdC = -1;
	int fdM = -1;
	// Must be filled before start(), because the thread reads it without taking the lock.
	std::string canned;
	std::thread th;
	std::mutex mu;
	std::condition_variable cv;
	// Guarded by mu. Each complete line is appended with its newline, and cv is notified
	// afterwards.
	std::string received_lines;
	std::atomic<bool> stop{false};

	explicit FakeServer(const std::string &s) : stem(s)
	{
		// EXPECT and not ASSERT, because a constructor cannot use googletest's fatal assertions.
		EXPECT_EQ(mkfifo((stem + "C").c_str(), 0600), 0);
		EXPECT_EQ(mkfifo((stem + "M").c_str(), 0600), 0);
		// Opening a FIFO for reading and writing does not wait for a peer on Linux. The fake's own
		// write end also keeps reads from reporting end of file when a client leaves, so one
		// server can take several client runs in turn.
		fdC = open((stem + "C").c_str(), O_RDWR | O_NONBLOCK);
		// Left blocking, so a large batch of records waits for room in the pipe instead of being
		// cut short. The fake's own read end means a write raises no SIGPIPE when no client is
		// connected.
		fdM = open((stem + "M").c_str(), O_RDWR);
	}
	void start()
	{
		th = std::thread([this] { serve(); });
	}
	void serve()
	{
		std::string pending;
		while (!stop)
		{
			// The 50 ms limit lets the loop look at stop again while no client writes; without it
			// the join in the destructor could wait forever.
			struct pollfd p = {fdC, POLLIN, 0};
			if (poll(&p, 1, 50) <= 0)
			{
				continue;
			}
			char buf[4096];
			ssize_t n = read(fdC, buf, sizeof(buf));
			if (n <= 0)
			{
				continue;
			}
			// A read may end in the middle of a line. The rest stays in pending until its newline
			// arrives, and one read may also hold several lines.
			pending.append(buf, (size_t)n);
			size_t nl;
			while ((nl = pending.find('\n')) != std::string::npos)
			{
				std::string line = pending.substr(0, nl);
				pending.erase(0, nl + 1);
				{
					// The lock covers the append alone, so a write that blocks further down does
					// not hold up received().
					std::lock_guard<std::mutex> lock(mu);
					received_lines += line + "\n";
				}
				cv.notify_all();
				std::string out;
				// The prefix is 11 bytes long with its space, so "Send_Reply abc" is answered by a
				// reply record with the text "abc" and window word 0. Answers go out in the order
				// in which the lines came in.
				if (line.rfind("Send_Reply ", 0) == 0)
				{
					out = record_bytes(MX_REPLY, text_body(line.substr(11)));
				}
				else
				{
					// The whole canned batch is repeated for each such line, so a client that
					// sends two commands is sent every record twice.
					out = canned;
				}
				ssize_t rc = write(fdM, out.data(), out.size());
				(void)rc;
			}
		}
	}
	// The lines received so far, once text is among them (or after 5 seconds).
	std::string received(const std::string &text = "")
	{
		std::unique_lock<std::mutex> lock(mu);
		// The default empty text is found at once, so received() without an argument does not
		// wait. After a timeout the caller still gets the lines so far, and its own check then
		// fails with them at hand.
		cv.wait_for(lock, std::chrono::seconds(5),
			[&] { return received_lines.find(text) != std::string::npos; });
		return received_lines;
	}
	~FakeServer()
	{
		// The thread uses both descriptors, so it is stopped and joined before they are closed. It
		// is not joinable if start() was never called.
		stop = true;
		if (th.joinable())
		{
			th.join();
		}
		close(fdC);
		close(fdM);
	}
};

// A configuration body with distinct values and the given flag words.
std::string config_body(unsigned long w, const uint32_t *flags = nullptr)
{
	// Everything not set below stays zero, the flag words included when no flags are given.
	std::string b(CWP_BODY_BYTES, '\0');
	// Writes eight bytes at a byte offset; memcpy makes the alignment of the offset irrelevant.
	auto put = [&](int off, long v) { memcpy(&b[off], &v, 8); };
	put(CWP_W, (long)w);
	put(CWP_FRAME_X, -5);
	put(CWP_FRAME_Y, 20);
	put(CWP_FRAME_WIDTH, 300);
	put(CWP_FRAME_HEIGHT, 200);
	put(CWP_DESK, 2);
	put(CWP_HINTS_BASE_WIDTH, 4);
	put(CWP_HINTS_BASE_HEIGHT, 5);
	put(CWP_HINTS_WIDTH_INC, 6);
	put(CWP_HINTS_HEIGHT_INC, 7);
	put(CWP_HINTS_MIN_WIDTH, 1);
	put(CWP_HINTS_MIN_HEIGHT, 2);
	put(CWP_HINTS_MAX_WIDTH, 32767);
	put(CWP_HINTS_MAX_HEIGHT, 32766);
	put(CWP_HINTS_WIN_GRAVITY, 10);
	put(CWP_TEXT_PIXEL, 0xff);
	put(CWP_BACK_PIXEL, 0xee);
	// These two fields are two-byte shorts. Written through put, each would spill over the six
	// bytes behind it.
	short th = 18, bw = 4;
	memcpy(&b[CWP_TITLE_HEIGHT], &th, 2);
	memcpy(&b[CWP_BORDER_WIDTH], &bw, 2);
	if (flags)
	{
		memcpy(&b[CWP_FLAGS], flags, CWF_WORDS * 4);
	}
	return b;
}

// The expected block is in two parts because the flag lines, when printed, come between the
// desktop and the title height. The numbers are those of config_body with window 0xabc.
const char *const block_head = "0x00000abc frame                x -5, y 20, width 300, height 200\n"
			       "0x00000abc desktop              2\n";
// Gravity 10 in config_body is X's StaticGravity, hence the word Static.
const char *const block_tail = "0x00000abc title height         18\n"
			       "0x00000abc border width         4\n"
			       "0x00000abc base size            width 4, height 5\n"
			       "0x00000abc size increment       width 6, height 7\n"
			       "0x00000abc min size             width 1, height 2\n"
			       "0x00000abc max size             width 32767, height 32766\n"
			       "0x00000abc gravity              Static\n"
			       "0x00000abc pixel                text 0xff, back 0xee\n";

// Each test gets a temporary folder of its own, so FIFO names do not clash between tests.
struct ClientTest : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("cmdc");
	std::string stem = dir + "/fifo";

	// Call it once per server: it starts the thread, and assigning a new thread over a running one
	// terminates the program. Later runs against the same server go through cmdtest::run directly.
	cmdtest::Result client(FakeServer &s, std::vector<std::string> args)
	{
		s.start();
		args.insert(args.begin(), {cmdtest::client_path(), "-f", stem, "-w", "200000"});
		return cmdtest::run(dir, args);
	}
};

// Sends every record at every level, so a record that should stay silent is checked as well as one
// that should print. At level 2 the rows of levels 1 and 2 are expected on standard output, and
// the error row on standard error.
TEST_F(ClientTest, EachRecordByInfoLevel)
{
	struct Row
	{
		int level; // lowest info level that prints it; 0 for standard error at every level
		std::string record;
		std::string line;
	};
	// The order matters: records are sent and lines expected in table order, and the focus change
	// with four words has to follow the iconify with seven, whose last words could otherwise show
	// as its colours.
	const std::vector<Row> rows = {
		{1, record_bytes(M_WINDOW_NAME, text_body("xterm", 0x123)), "0x00000123 window               xterm\n"},
		{1, record_bytes(M_ICON_NAME, text_body("xt", 0x123)), "0x00000123 icon                 xt\n"},
		{1, record_bytes(M_RES_CLASS, text_body("XTerm", 0x123)), "0x00000123 class                XTerm\n"},
		{1, record_bytes(M_RES_NAME, text_body("xterm", 0x123)), "0x00000123 resource             xterm\n"},
		{1, record_bytes(M_ICON_FILE, text_body("a.xpm", 0x123)), "0x00000123 icon file            a.xpm\n"},
		{1, record_bytes(M_DEFAULT_ICON, text_body("d.xpm")), "0x00000000 default icon         d.xpm\n"},
		{1, record_bytes(MX_REPLY, text_body("pong", 0x5)), "0x00000005 reply                pong\n"},
		{1, record_bytes(M_CONFIG_INFO, text_body("DesktopSize 2 2")), "DesktopSize 2 2\n"},
		{1, record_bytes(M_ICON_LOCATION, words({5, 0, 0, 1, 2, 3, 4})),
			"0x00000005 icon location        x 1, y 2, width 3, height4\n"},
		{1, record_bytes(M_MINI_ICON, words({6, 0, 0, 16, 15, 24})),
			"0x00000006 mini icon            width 16, height 15, depth 24\n"},
		{1, record_bytes(M_END_CONFIG_INFO, ""), "end configinfo      \n"},
		{1, record_bytes(M_END_WINDOWLIST, ""), "end windowlist      \n"},
		{2, record_bytes(M_STRING, text_body("hello", 0x7)), "0x00000007 string               hello\n"},
		{2, record_bytes(M_CONFIGURE_WINDOW, config_body(0xabc)), std::string(block_head) + block_tail},
		{3, record_bytes(M_NEW_PAGE, words({0, 1024, 1, 1280, 1024})),
			"           new page             x 0, y 1024, desk 1, max x 1280, max y 1024\n"},
		{3, record_bytes(M_NEW_DESK, words({3})), "           new desk             3\n"},
		{3, record_bytes(M_RAISE_WINDOW, words({7, 0, 0, 0})), "0x00000007 raise\n"},
		{3, record_bytes(M_LOWER_WINDOW, words({7, 0, 0, 0})), "0x00000007 lower\n"},
		{3, record_bytes(M_DESTROY_WINDOW, words({7, 0, 0, 0})), "0x00000007 destroy\n"},
		{3, record_bytes(M_ICONIFY, words({9, 0, 0, 1, 2, 3, 4})),
			"0x00000009 iconify              x 1, y 2, width 3, hight 4\n"},
		// Behind a record with more words: those words do not show through.
		{3, record_bytes(M_FOCUS_CHANGE, words({8, 0, 1, 0x20})),
			"0x00000008 focus change         highlight 0x20, foreground 0x0, background 0x0\n"},
		{3, record_bytes(M_DEICONIFY, words({7, 0, 0, 0})), "0x00000007 deiconify\n"},
		{3, record_bytes(M_MAP, words({7, 0, 0, 0})), "0x00000007 map\n"},
		{3, record_bytes(M_WINDOWSHADE, words({7, 0, 0, 0})), "0x00000007 windowshade\n"},
		{3, record_bytes(M_DEWINDOWSHADE, words({7, 0, 0, 0})), "0x00000007 dewindowshade\n"},
		{3, record_bytes(M_ADD_WINDOW, config_body(0xabc)),
			std::string("0x00000abc add\n") + block_head + block_tail},
		{3, record_bytes(MX_ENTER_WINDOW, words({0xa, 0, 0, 0})), "0xa type 0xffffffff80000002\n"},
		{0, record_bytes(M_ERROR, text_body("Bad thing\n")), "Bad thing\n"},
	};
	for (int level : {0, 1, 2, 3})
	{
		SCOPED_TRACE(level);
		// The fake does not remove its FIFOs and mkfifo fails on an existing name, so each level
		// gets its own stem, such as fifo0 and fifo1.
		std::string stem_l = stem + std::to_string(level);
		FakeServer s(stem_l);
		std::string out, err;
		for (const Row &r : rows)
		{
			s.canned += r.record;
			if (r.level == 0)
			{
				err += r.line;
			}
			else if (level >= r.level)
			{
				out += r.line;
			}
		}
		s.start();
		// Flag lines are switched off here, so a configuration block is expected as head and tail
		// alone.
		cmdtest::Result res = cmdtest::run(dir, {cmdtest::client_path(), "-f", stem_l, "-w", "200000", "-F", "0",
			"-i", std::to_string(level), "Send_WindowList"});
		EXPECT_EQ(res.status, 0) << res.err;
		EXPECT_EQ(res.out, out);
		EXPECT_EQ(res.err, err);
		std::string got = s.received("Send_WindowList\n");
		// The client sends a line of its own ahead of the command. That first line is cut off, and
		// what remains must be the command exactly once.
		EXPECT_EQ(got.substr(got.find('\n') + 1), "Send_WindowList\n") << got;
	}
}

// Sends one block with no flag set and then one block for each flag. A label that reads the wrong
// bit shows up twice: its own line stays unchanged in its block, and it changes in the block of
// another flag.
TEST_F(ClientTest, FlagLinesEachAtItsMask)
{
	struct Flag
	{
		const char *label;
		cwf_field field;
		// True where the label says the opposite of the stored bit: has_border is read from
		// CWF_HAS_NO_BORDER and prints 1 while that bit is clear.
		bool inverted;
	};
	// In the order they are printed.
	const Flag flags[] = {
		{"is_sticky_across_pages", CWF_IS_STICKY_ACROSS_PAGES, false},
		{"is_sticky_across_desks", CWF_IS_STICKY_ACROSS_DESKS, false},
		{"has_icon_font", CWF_HAS_ICON_FONT, false},
		{"has_window_font", CWF_HAS_WINDOW_FONT, false},
		{"do_circulate_skip", CWF_DO_CIRCULATE_SKIP, false},
		{"do_circulate_skip_icon", CWF_DO_CIRCULATE_SKIP_ICON, false},
		{"do_circulate_skip_shaded", CWF_DO_CIRCULATE_SKIP_SHADED, false},
		{"do_grab_focus_when_created", CWF_FP_DO_OPEN_GRABS_FOCUS, false},
		{"do_grab_focus_when_transient_created", CWF_FP_DO_OPEN_GRABS_FOCUS_TRANSIENT, false},
		{"do_ignore_restack", CWF_DO_IGNORE_RESTACK, false},
		{"do_lower_transient", CWF_DO_LOWER_TRANSIENT, false},
		{"do_not_show_on_map", CWF_DO_NOT_SHOW_ON_MAP, false},
		{"do_not_pass_click_focus_click", CWF_FP_DO_PASS_FOCUS_CLICK, true},
		{"do_raise_transient", CWF_DO_RAISE_TRANSIENT, false},
		{"do_resize_opaque", CWF_DO_RESIZE_OPAQUE, false},
		{"do_shrink_windowshade", CWF_DO_SHRINK_WINDOWSHADE, false},
		{"do_stack_transient_parent", CWF_DO_STACK_TRANSIENT_PARENT, false},
		{"do_window_list_skip", CWF_DO_WINDOW_LIST_SKIP, false},
		{"has_depressable_border", CWF_HAS_DEPRESSABLE_BORDER, false},
		{"has_mwm_border", CWF_HAS_MWM_BORDER, false},
		{"has_mwm_buttons", CWF_HAS_MWM_BUTTONS, false},
		{"has_mwm_override", CWF_HAS_MWM_OVERRIDE, false},
		{"has_no_icon_title", CWF_HAS_NO_ICON_TITLE, false},
		{"has_override_size", CWF_HAS_OVERRIDE_SIZE, false},
		{"has_stippled_title", CWF_HAS_STIPPLED_TITLE, false},
		{"is_fixed", CWF_IS_FIXED, false},
		{"is_icon_sticky_across_pages", CWF_IS_ICON_STICKY_ACROSS_PAGES, false},
		{"is_icon_sticky_across_desks", CWF_IS_ICON_STICKY_ACROSS_DESKS, false},
		{"is_icon_suppressed", CWF_IS_ICON_SUPPRESSED, false},
		{"is_lenient", CWF_FP_IS_LENIENT, false},
		{"does_wm_delete_window", CWF_DOES_WM_DELETE_WINDOW, false},
		{"does_wm_take_focus", CWF_DOES_WM_TAKE_FOCUS, false},
		{"do_iconify_after_map", CWF_DO_ICONIFY_AFTER_MAP, false},
		{"do_reuse_destroyed", CWF_DO_REUSE_DESTROYED, false},
		{"has_border", CWF_HAS_NO_BORDER, true},
		{"has_title", CWF_HAS_TITLE, false},
		{"is_iconify_pending", CWF_IS_ICONIFY_PENDING, false},
		{"is_fully_visible", CWF_IS_FULLY_VISIBLE, false},
		{"is_iconified", CWF_IS_ICONIFIED, false},
		{"is_iconfied_by_parent", CWF_IS_ICONIFIED_BY_PARENT, false},
		{"is_icon_entered", CWF_IS_ICON_ENTERED, false},
		{"is_icon_font_loaded", CWF_IS_ICON_FONT_LOADED, false},
		{"is_icon_moved", CWF_IS_ICON_MOVED, false},
		{"is_icon_ours", CWF_IS_ICON_OURS, false},
		{"is_icon_shaped", CWF_IS_ICON_SHAPED, false},
		{"is_icon_unmapped", CWF_IS_ICON_UNMAPPED, false},
		{"is_mapped", CWF_IS_MAPPED, false},
		{"is_map_pending", CWF_IS_MAP_PENDING, false},
		{"is_maximized", CWF_IS_MAXIMIZED, false},
		{"is_name_changed", CWF_IS_NAME_CHANGED, false},
		{"is_partially_visible", CWF_IS_PARTIALLY_VISIBLE, false},
		{"is_pixmap_ours", CWF_IS_PIXMAP_OURS, false},
		{"is_size_inc_set", CWF_IS_SIZE_INC_SET, false},
		{"is_transient", CWF_IS_TRANSIENT, false},
		{"is_window_drawn_once", CWF_IS_WINDOW_DRAWN_ONCE, false},
		{"is_viewport_moved", CWF_IS_VIEWPORT_MOVED, false},
		{"is_window_being_moved_opaque", CWF_IS_WINDOW_BEING_MOVED_OPAQUE, false},
		{"is_window_font_loaded", CWF_IS_WINDOW_FONT_LOADED, false},
		{"is_window_shaded", CWF_IS_WINDOW_SHADED, false},
		{"title_dir", CWF_TITLE_DIR, false},
	};
	// The loops below count to a literal 60, so a row added or removed must fail here first.
	ASSERT_EQ(sizeof(flags) / sizeof(flags[0]), 60u);
	// The flag lines with only flag number `on` at its full value (and none when on is -1).
	auto flag_lines = [&](int on) {
		std::string out = "Packet flags\n";
		for (int i = 0; i < 60; i++)
		{
			// Shifting the mask down by its trailing zero bits gives the largest value of the
			// field: a mask of 0x30 would give 3, a single bit gives 1.
			int v = i == on ? (flags[i].field.mask >> __builtin_ctz(flags[i].field.mask)) : 0;
			if (flags[i].inverted)
			{
				v = !v;
			}
			// The line for is_window_shaded has a space where the others have a colon and a space.
			out += std::string(flags[i].label) + (strcmp(flags[i].label, "is_window_shaded") ? ": " : " ") +
				std::to_string(v) + "\n";
		}
		return out;
	};
	FakeServer s(stem);
	std::string expected;
	for (int on = -1; on < 60; on++)
	{
		// Hides the words() function inside this loop. A fresh zeroed array each time keeps the
		// previous flag from staying set.
		uint32_t words[CWF_WORDS] = {};
		if (on >= 0)
		{
			words[flags[on].field.word] = flags[on].field.mask;
		}
		s.canned += record_bytes(M_CONFIGURE_WINDOW, config_body(0xabc, words));
		expected += std::string(block_head) + flag_lines(on) + block_tail;
	}
	// No -F is given, and the flag lines are expected all the same.
	cmdtest::Result r = client(s, {"-i", "2", "Send_WindowList"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, expected);

	// Only -F 2 prints them.
	FakeServer s1(stem + "1");
	s1.canned = record_bytes(M_CONFIGURE_WINDOW, config_body(0xabc));
	s1.start();
	r = cmdtest::run(dir, {cmdtest::client_path(), "-f", stem + "1", "-w", "200000", "-F", "1", "-i", "2", "x"});
	EXPECT_EQ(r.out, std::string(block_head) + block_tail);
}

// Checks both sides of each limit: an argument of 999 bytes is sent and one of 1000 refused, while
// an input line may have 998 bytes before its newline and is refused at 999.
TEST_F(ClientTest, LongCommandsAndRecordsAreRefused)
{
	FakeServer s(stem);
	s.canned = record_bytes(M_STRING, std::string(2241, 'a'));
	std::string longest(999, 'e');
	// The empty argument sits between two commands to show that it sends no blank line: the check
	// further down wants "Echo y" directly behind the longest command.
	cmdtest::Result r = client(s, {"-i", "-1", std::string(1000, 'x'), longest, "", "Echo y\n"});
	// A refused command does not change the exit status, and the commands after it are still sent.
	EXPECT_EQ(r.status, 0) << r.err;
	// the refusal names the command by its first bytes
	EXPECT_EQ(r.err, "TarqCommand error in command too long: " + std::string(40, 'x') + "...\n");
	// A record longer than the body buffer ends the client.
	r = cmdtest::run(dir, {cmdtest::client_path(), "-f", stem, "-i", "2", "Send_WindowList"});
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("TarqCommand error in reading message\n"), std::string::npos) << r.err;
	EXPECT_EQ(r.out, "");
	// Waits for the last command of the first run, so the search for the refused one looks at
	// everything sent before it.
	std::string lines = s.received("Echo y\n");
	EXPECT_EQ(lines.find(std::string(1000, 'x')), std::string::npos);
	EXPECT_NE(lines.find(longest + "\nEcho y\n"), std::string::npos);

	// Over-long input lines are refused too.
	tarq_test::write_file(dir + "/in", std::string(999, 'z') + "\nEcho z\n" + std::string(998, 'w') + "\n");
	// With -c the commands come from standard input, here the file just written.
	r = cmdtest::run(dir, {cmdtest::client_path(), "-f", stem, "-c"}, {}, dir + "/in");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "TarqCommand error in command too long: " + std::string(40, 'z') + "...\n");
	lines = s.received(std::string(998, 'w') + "\n");
	EXPECT_EQ(lines.find(std::string(999, 'z')), std::string::npos) << "no part of the long line runs";
	// The newline in front of "Echo z" shows that it begins a line of its own and is not glued to
	// a remainder of the refused line.
	EXPECT_NE(lines.find("\nEcho z\n" + std::string(998, 'w') + "\n"), std::string::npos);
}

} // namespace
