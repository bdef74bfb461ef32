// Tile and cascade: lengths, the argument table, the filter, grid and cascade positions, and the module run against a fake window manager.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fake_wm.h"
#include "rearrange.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

TEST(Rearrange, LengthsArePixelsWithAUnitLetterElsePerCent)
{
	// A bare number is a percentage of ref, so "10" of 1280 gives 128. A trailing letter makes it
	// pixels whatever the letter and ref: "50x" with a ref of 7 stays 50. Fractions are cut off,
	// not rounded (1 per cent of 99 gives 0), an empty text gives 0, and negative values keep
	// their sign.
	struct {
		const char *v;
		unsigned long ref;
		int want;
	} cases[] = {{"10", 1280, 128}, {"10p", 1280, 10}, {"", 1280, 0}, {"50x", 7, 50}, {"33", 100, 33},
		{"-5", 1000, -50}, {"1", 99, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(atopixel(c.v, c.ref), c.want) << c.v;
}

// An argument vector that can be written to, without a program name: index 0 is the first real
// argument.
struct Args
{
	std::vector<std::string> words;
	// These point into the strings of words, so words must not change once argv is filled, and a
	// copied Args would still point at the strings of the one it was copied from.
	std::vector<char *> argv;
	explicit Args(std::vector<std::string> w) : words(std::move(w))
	{
		for (auto &s : words)
			argv.push_back(&s[0]);
	}
	int argc() const { return (int)argv.size(); }
};

// Runs the parser over words for a 1280x1024 area at the origin, which is what the percentages in
// these tests are taken of. The resize flag starts out equal to tile, as the switches may change
// it afterwards. Parser messages are returned through console_text when it is given.
RearrangeSettings parsed(bool tile, std::vector<std::string> words, std::string *console_text = nullptr)
{
	RearrangeSettings s;
	s.dx = 0;
	s.dy = 0;
	s.dwidth = 1280;
	s.dheight = 1024;
	s.tile = tile;
	s.resize = tile;
	Args a(std::move(words));
	FILE *f = tmpfile();
	parse_arguments(&s, a.argc(), a.argv.data(), "TarqTile", f);
	if (console_text)
	{
		// The stream was just written to, so it has to be repositioned before it can be read.
		rewind(f);
		char buf[512] = {0};
		size_t n = fread(buf, 1, sizeof(buf) - 1, f);
		*console_text = std::string(buf, n);
	}
	fclose(f);
	return s;
}

TEST(Rearrange, ArgumentsAreExactWordsThenPositionalValues)
{
	std::string console;
	// "-mn" takes the 2 with it, and the remaining words fill the positions in order: 10 per cent
	// of 1280 is 128, 10p is 10, 50 per cent of 1280 is 640, 20p is 20. The fifth positional value
	// has no place left and is reported.
	RearrangeSettings s = parsed(true, {"-mn", "2", "10", "10p", "50", "20p", "5"}, &console);
	EXPECT_EQ(s.maxnum, 2);
	EXPECT_EQ(s.ofsx, 128);
	EXPECT_EQ(s.ofsy, 10);
	EXPECT_EQ(s.maxx, 640);
	EXPECT_EQ(s.maxy, 20);
	EXPECT_EQ(console, "TarqTile: module args: ignoring unknown arg 5\n");

	s = parsed(false, {"0", "0", "300p", "200p"});
	EXPECT_EQ(s.maxw, 300) << "cascade reads the size limit, not the far corner";
	EXPECT_EQ(s.maxh, 200);
	EXPECT_EQ(s.maxx, 0);

	// case matters; a value-taking switch as the last word is a positional value
	s = parsed(true, {"-R", "-incx"});
	// Both words end up as positional values, "-R" as the x offset and "-incx", with nothing after
	// it, as the y offset; neither starts with a number, so both come out as 0.
	EXPECT_EQ(s.reversed, 0);
	EXPECT_EQ(s.ofsx, 0) << "-R is read as a length of 0 per cent";
	EXPECT_EQ(s.ofsy, 0);
	s = parsed(false, {"-incx", "10", "-incy", "5p", "-r", "-noraise", "-flatx", "-animate"});
	EXPECT_EQ(s.incx, 128);
	EXPECT_EQ(s.incy, 5);
	EXPECT_EQ(s.reversed, 1);
	EXPECT_EQ(s.raise_window, 0);
	EXPECT_EQ(s.flatx, 1);
	EXPECT_EQ(s.do_animate, 1);

	s = parsed(false, {"-a"});
	// With flags of 0 or 1, a sum of 6 means that all six are set.
	EXPECT_EQ(s.all + s.untitled + s.transients + s.maximized + s.sticky_desk + s.sticky_page, 6);
	s = parsed(true, {"-a"});
	EXPECT_EQ(s.sticky_page, 0) << "tiling with -a still leaves windows sticky across pages alone";
	s = parsed(true, {"-s", "-noresize"});
	EXPECT_EQ(s.sticky_page + s.sticky_desk, 2);
	EXPECT_EQ(s.resize, 0);
}

TEST(Rearrange, ModeComesFromTheNameOrAFirstTileArgument)
{
	// A name ending in Tile or Cascade settles the mode by itself, even against a "-tile"
	// argument. For the common name only the first argument counts.
	Args first({"-tile", "x"}), second({"x", "-tile"});
	EXPECT_TRUE(choose_tile_mode("TarqTile", 0, nullptr));
	EXPECT_FALSE(choose_tile_mode("TarqCascade", first.argc(), first.argv.data()));
	EXPECT_TRUE(choose_tile_mode("TarqRearrange", first.argc(), first.argv.data()));
	EXPECT_FALSE(choose_tile_mode("TarqRearrange", second.argc(), second.argv.data()));
	EXPECT_FALSE(choose_tile_mode("TarqRearrange", 0, nullptr));
}

// Builds a window packet body as the module receives it. The CWP_ constants are byte offsets,
// hence the division by 8 to index whole longs; this relies on 8-byte longs.
std::vector<unsigned long> window_body(Window w, unsigned long frame, long x, long y, long width, long height,
	std::vector<cwf_field> set = {CWF_IS_MAPPED, CWF_HAS_TITLE})
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	b[CWP_W / 8] = w;
	b[CWP_FRAME / 8] = frame;
	b[CWP_FRAME_X / 8] = (unsigned long)x;
	b[CWP_FRAME_Y / 8] = (unsigned long)y;
	b[CWP_FRAME_WIDTH / 8] = (unsigned long)width;
	b[CWP_FRAME_HEIGHT / 8] = (unsigned long)height;
	// Title height and border width are 16-bit fields within the body, so they are copied to their
	// byte offsets instead of being stored as longs.
	uint16_t th = 20, bw = 5;
	memcpy((char *)b.data() + CWP_TITLE_HEIGHT, &th, 2);
	memcpy((char *)b.data() + CWP_BORDER_WIDTH, &bw, 2);
	for (cwf_field f : set)
		cwf_set((uint32_t *)((char *)b.data() + CWP_FLAGS), f, 1);
	return b;
}

TEST(Rearrange, FilterRejectsAtTheFirstFailingTest)
{
	RearrangeSettings s = parsed(true, {});
	// Each rejected case differs from the plain window in one respect. The page covers x 0 to
	// 1279, so 1280 is the first column outside it, and a 100 wide window at -100 ends exactly at
	// the left edge without overlapping.
	struct {
		std::vector<cwf_field> flags;
		long x;
		bool viewable;
		bool want;
		const char *what;
	} cases[] = {
		{{CWF_IS_MAPPED, CWF_HAS_TITLE}, 10, true, true, "a plain window"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE}, 10, false, false, "client not viewable"},
		{{CWF_HAS_TITLE}, 10, true, false, "not mapped by the window manager"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE, CWF_IS_ICONIFIED}, 10, true, false, "iconified"},
		{{CWF_IS_MAPPED}, 10, true, false, "untitled"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE, CWF_IS_TRANSIENT}, 10, true, false, "transient"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE, CWF_IS_MAXIMIZED}, 10, true, false, "maximized"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE, CWF_IS_STICKY_ACROSS_PAGES}, 10, true, false, "sticky across pages"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE, CWF_DO_WINDOW_LIST_SKIP}, 10, true, false, "window list skip"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE}, 1280, true, false, "on the next page"},
		{{CWF_IS_MAPPED, CWF_HAS_TITLE}, -100, true, false, "only touching the left edge"},
	};
	for (const auto &c : cases)
	{
		auto b = window_body(1, 2, c.x, 10, 100, 100, c.flags);
		EXPECT_EQ(is_suitable_window(s, b.data(), c.viewable), c.want) << c.what;
	}
	RearrangeSettings wide = parsed(true, {"-desk", "-u", "-t", "-m", "-sp"});
	for (const auto &c : cases)
	{
		auto b = window_body(1, 2, c.x, 10, 100, 100, c.flags);
		// The switches admit untitled, transient, maximized, sticky and off-page windows, but the
		// conditions named here still reject. The cases are picked by their description, so
		// rewording one above means changing it here too.
		bool want = c.viewable && std::string(c.what) != "not mapped by the window manager" &&
			std::string(c.what) != "iconified" && std::string(c.what) != "window list skip";
		EXPECT_EQ(is_suitable_window(wide, b.data(), c.viewable), want) << "with the switches: " << c.what;
	}
}

// A list of n equal windows with title height 20 and border 5. Frames are numbered from 1 in order
// of insertion, so the number shows a window's age.
struct Wins
{
	WindowList list;
	explicit Wins(int n, unsigned long w = 400, unsigned long h = 300)
	{
		for (int i = 1; i <= n; i++)
			list.insert((unsigned long)i, 20, 5, w, h);
	}
	// Flattens placements to {frame, x, y, w, h} for comparison. It reads through p.win, so the
	// list must still exist.
	std::vector<std::vector<int>> placed(const std::vector<Placement> &v)
	{
		std::vector<std::vector<int>> r;
		for (const Placement &p : v)
			r.push_back({(int)p.win->frame, p.x, p.y, p.w, p.h});
		return r;
	}
};

TEST(Rearrange, TileFillsRowsOrColumnsOfTheArea)
{
	using V = std::vector<std::vector<int>>;
	RearrangeSettings s = parsed(true, {"-mn", "2"});
	s.maxx = s.dx + s.dwidth;
	s.maxy = s.dy + s.dheight;
	// Five windows at two per row make three rows. A cell is 640x341; taking off two borders (10),
	// and the title (20) from the height, leaves 630x311.
	Wins five(5);
	// windows come newest first: 5 4 / 3 2 / 1, the last row one window in the first cell
	EXPECT_EQ(five.placed(tile_windows(s, five.list.ordered(false))),
		(V{{5, 0, 0, 630, 311}, {4, 640, 0, 630, 311}, {3, 0, 341, 630, 311}, {2, 640, 341, 630, 311},
			{1, 0, 682, 630, 311}}));
	// Now the cells fill downwards, two per column, oldest window first. Three columns step by
	// 427, as (1280 + 1) / 3 gives, and 427 - 10 leaves a width of 417; the height is 512 - 30 =
	// 482.
	s.horizontal = 1;
	EXPECT_EQ(five.placed(tile_windows(s, five.list.ordered(true))),
		(V{{1, 0, 0, 417, 482}, {2, 0, 512, 417, 482}, {3, 427, 0, 417, 482}, {4, 427, 512, 417, 482},
			{5, 854, 0, 417, 482}}));
	// Without stretching a window may shrink but not grow: 400 is cut to the cell's 310, while 300
	// is kept although the cell is far taller.
	RearrangeSettings one_row = parsed(true, {"-nostretch"});
	one_row.maxx = 1280;
	one_row.maxy = 1024;
	Wins four(4);
	EXPECT_EQ(four.placed(tile_windows(one_row, four.list.ordered(false))),
		(V{{4, 0, 0, 310, 300}, {3, 320, 0, 310, 300}, {2, 640, 0, 310, 300}, {1, 960, 0, 310, 300}}));
}

TEST(Rearrange, CascadeStepsByBorderAndTitle)
{
	using V = std::vector<std::vector<int>>;
	Wins three(3);
	RearrangeSettings s = parsed(false, {});
	// Each step goes right by the border (5) and down by border plus title (5 + 20 = 25).
	EXPECT_EQ(three.placed(cascade_windows(s, three.list.ordered(false))),
		(V{{3, 0, 0, 400, 300}, {2, 5, 25, 400, 300}, {1, 10, 50, 400, 300}}));
	// The x increment is added to the border, 10 + 5 = 15, and "-flaty" drops the downward step.
	// The limit of 350x500 cuts the width from 400 but leaves the height of 300, as nothing is
	// stretched.
	s = parsed(false, {"-flaty", "-incx", "10p", "-nostretch", "0", "0", "350p", "500p"});
	EXPECT_EQ(three.placed(cascade_windows(s, three.list.ordered(false))),
		(V{{3, 0, 0, 350, 300}, {2, 15, 0, 350, 300}, {1, 30, 0, 350, 300}}));
}

TEST(Rearrange, CommandTexts)
{
	window_item w{7, 20, 5, 400, 300, nullptr, nullptr};
	Placement p{&w, 10, 20, 300, 200};
	struct {
		std::vector<std::string> args;
		bool tile;
		const char *want;
	} cases[] = {
		{{}, true, "ResizeMove 300p 200p 10p 20p"},
		{{"-maximize"}, true, "ResizeMoveMaximize 300p 200p 10p 20p"},
		{{"-maximize"}, false, "ResizeMoveMaximize keep keep 10p 20p"},
		{{}, false, "Move 10p 20p"},
		{{"-animate"}, false, "AnimatedMove 10p 20p"},
		{{"-resize"}, false, "ResizeMove 300p 200p 10p 20p"},
	};
	// Tiling resizes by default and cascading does not, so a cascade gives a size only with
	// "-resize"; with "-maximize" alone it sends "keep keep" in place of the size.
	for (const auto &c : cases)
		EXPECT_EQ(move_command(parsed(c.tile, c.args), p), c.want);
}

// The module's run: windows of the test's own connection stand for managed clients.
struct Clients
{
	Display *d;
	std::vector<Window> w;
	explicit Clients(int n)
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		for (int i = 0; i < n; i++)
		{
			w.push_back(XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0));
			XMapWindow(d, w.back());
		}
		// The windows must be mapped at the server before the module looks at them over its own
		// connection, since the filter rejects clients that are not viewable.
		XSync(d, False);
	}
	// Closing the connection destroys the windows, so a Clients object has to outlive the module
	// run that uses them.
	~Clients() { XCloseDisplay(d); }
};

std::vector<unsigned long> reply_body(const std::string &text)
{
	return fakewm::text_body(text);
}

TEST(RearrangeRun, TileMovesOneWindowAtATimeAndGoesOnAtTheReplyOrTheConfigurePacket)
{
	Clients c(3);
	fakewm::Module m(MODULES_DIR "/TarqTile", {"-noraise"}, "rearrange_tile.err");
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqTile");
	m.config({});
	EXPECT_EQ(m.next_text(), "SET_MASK 1073758208");
	EXPECT_EQ(m.next_text(), "SET_MASK 18446744071562067984");
	EXPECT_EQ(m.next_text(), "Send_WindowList");
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	int W = DisplayWidth(c.d, 0), H = DisplayHeight(c.d, 0);
	for (int i = 0; i < 3; i++)
		m.packet(M_CONFIGURE_WINDOW, window_body(c.w[i], 0x100 + i, 10, 10, 100, 100));
	m.packet(M_END_WINDOWLIST, {});
	// One row of three cells across the real screen: at a width of 1280 the cell is 427, so the
	// windows are 417 wide at x 0, 427 and 854.
	int cell = (W + 1) / 3;
	for (int i = 0; i < 3; i++)
	{
		fakewm::Frame f;
		ASSERT_TRUE(m.next(&f));
		// The newest window is placed first, so the frames come as 0x102, 0x101, 0x100.
		EXPECT_EQ(f.window, 0x102UL - i);
		EXPECT_EQ(f.text, "ResizeMove " + std::to_string(cell - 10) + "p " + std::to_string(H + 1 - 30) + "p " +
			std::to_string(i * cell) + "p 0p");
		EXPECT_EQ(m.next_text(), "Send_Reply TarqTile done " + std::to_string(i + 1));
		// nothing further until this window is done
		EXPECT_TRUE(m.quiet_for(100));
		if (i == 0)
		{
			// a stale reply and another window's packet do not count
			m.packet(MX_REPLY, reply_body("TarqTile done 7"));
			// This carries the client window of the one being moved but another frame, so it shows
			// that the frame decides the match.
			m.packet(M_CONFIGURE_WINDOW, window_body(c.w[2], 0x101, 0, 0, 1, 1));
			EXPECT_TRUE(m.quiet_for(100));
			m.packet(M_CONFIGURE_WINDOW, window_body(c.w[2], 0x102, 0, 0, 1, 1));
		}
		else
		{
			m.packet(MX_REPLY, reply_body("TarqTile done " + std::to_string(i + 1)));
		}
	}
	EXPECT_EQ(m.wait_exit(), 0);
}

TEST(RearrangeRun, CascadeWithoutSuitableWindowsSendsNothingAndACommonNameCascades)
{
	Clients c(1);
	fakewm::Module m(MODULES_DIR "/TarqRearrange", {"x", "-tile"}, "rearrange_none.err");
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqRearrange");
	m.config({});
	// Skips the two masks, the window list request and the end of start-up, whose texts the tiling
	// run checks.
	for (int i = 0; i < 4; i++)
		m.next_text();
	// an untitled window is left alone; "-tile" as the second word chose no tiling
	m.packet(M_CONFIGURE_WINDOW, window_body(c.w[0], 0x100, 10, 10, 100, 100, {CWF_IS_MAPPED}));
	m.packet(M_END_WINDOWLIST, {});
	EXPECT_EQ(m.wait_exit(), 0);
	EXPECT_EQ(m.next_text(500), "(none)");

	fakewm::Module m2(MODULES_DIR "/TarqCascade", {}, "rearrange_cascade.err");
	EXPECT_EQ(m2.next_text(), "Send_ConfigInfo *TarqCascade");
	m2.config({});
	for (int i = 0; i < 4; i++)
		m2.next_text();
	m2.packet(M_CONFIGURE_WINDOW, window_body(c.w[0], 0x100, 10, 10, 100, 100));
	// an unexpected packet ends the collecting; what came before is still arranged
	m2.packet(M_NEW_DESK, {1});
	fakewm::Frame f;
	ASSERT_TRUE(m2.next(&f));
	EXPECT_EQ(f.text, "Move 0p 0p");
	EXPECT_EQ(f.window, 0x100UL);
	// Raising is the default; the tiling run switched it off with "-noraise". It comes before the
	// reply request, so the reply covers both commands.
	EXPECT_EQ(m2.next_text(), "Raise");
	EXPECT_EQ(m2.next_text(), "Send_Reply TarqCascade done 1");
	m2.packet(MX_REPLY, reply_body("TarqCascade done 1"));
	EXPECT_EQ(m2.wait_exit(), 0);
}

TEST(RearrangeRun, WithoutTheProtocolArgumentsItRefusesToRun)
{
	int status = 0;
	std::string out = tarq_test::run_capture(MODULES_DIR "/TarqTile 2>&1", &status);
	// The message goes to stderr, hence the redirection, and it names TarqRearrange even when the
	// program is run as TarqTile.
	EXPECT_EQ(out, "TarqRearrange: module should be executed by tarq only\n");
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 255);
}

} // namespace
