// Dock logic without the running module: the grid rule, size hints, gradient colours, relief colours, lock modifiers, option and button lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Colorset.h"
#include "PictureBase.h"
#include "Wharf.h"
#include "fake_wm.h"
#include "xserver.h"

namespace {

// ComputeGrid takes its row and column counts as pointers and overwrites them; 0 means the option
// was not given. With one count given, the other is seven divided by it and rounded up, so Columns
// 2 gives 4 rows. With both given and too few cells, as 3 x 2 = 6 for seven buttons, the rows stay
// and the columns grow to 3.
TEST(WharfGrid, RowsAndColumnsForSevenButtons)
{
	struct
	{
		const char *name;
		int rows, columns;
		int want_rows, want_columns;
	} cases[] = {
		{"neither given: one column", 0, 0, 7, 1},
		{"Columns 2", 0, 2, 4, 2},
		{"Rows 2", 2, 0, 2, 4},
		{"Rows 3 and Columns 2: widened, not rounded up", 3, 2, 3, 3},
		{"Rows 7", 7, 0, 7, 1},
		{"Columns 10: more room than buttons", 0, 10, 1, 10},
	};
	for (auto &c : cases)
	{
		int r = c.rows, col = c.columns;
		// Works on copies, because the call changes both values in place and the table row is
		// still needed for the comparison.
		ComputeGrid(7, &r, &col);
		EXPECT_EQ(r, c.want_rows) << c.name;
		EXPECT_EQ(col, c.want_columns) << c.name;
	}
}

// Runs ConstrainSize on one size per row. In the increments row 45 x 45 loses what does not fit
// above the base: 10 + 4 * 8 = 42 wide and 4 + 6 * 6 = 40 high. In the row on aspect growth the
// width 78 is 1 + 11 * 7, so it stops short of the exact 80 rather than break the increment.
TEST(WharfSizeHints, ConstrainSizeClampsRoundsAndKeepsAspect)
{
	struct
	{
		const char *name;
		// Says which of the pairs below count. A row leaves the pairs it does not flag at zero, so
		// a zero maximum without PMaxSize must not limit the size.
		long flags;
		int min_w, min_h, max_w, max_h, base_w, base_h, inc_w, inc_h;
		int min_ax, min_ay, max_ax, max_ay;
		int w, h;
		int want_w, want_h;
	} cases[] = {
		{"no hints", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 30, 100, 30},
		{"minimum", PMinSize, 50, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 30, 50, 40},
		{"maximum", PMaxSize, 0, 0, 40, 20, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 40, 20},
		{"base size is the minimum too", PBaseSize, 0, 0, 0, 0, 60, 60, 0, 0, 0, 0, 0, 0, 10, 100, 60, 100},
		{"increments above the base", PBaseSize | PResizeInc, 0, 0, 0, 0, 10, 4, 8, 6, 0, 0, 0, 0, 45, 45, 42,
			40},
		{"too narrow for 2:1 grows wider", PAspect, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 40, 40, 80, 40},
		{"too wide for 1:2 grows taller", PAspect, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 2, 40, 40, 40, 80},
		{"2:1 without room to widen gets lower", PAspect | PMaxSize, 0, 0, 50, 10000, 0, 0, 0, 0, 2, 1, 2, 1, 40,
			40, 40, 20},
		{"1:2 without room to grow taller gets narrower", PAspect | PMaxSize, 0, 0, 10000, 50, 0, 0, 0, 0, 1, 2, 1,
			2, 40, 40, 20, 40},
		{"aspect growth in whole increments", PAspect | PResizeInc, 0, 0, 0, 0, 0, 0, 7, 1, 2, 1, 2, 1, 41, 40,
			78, 40},
		{"a zero increment counts as one", PResizeInc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33, 17, 33, 17},
	};
	for (auto &c : cases)
	{
		XSizeHints hints;
		// Clears the members that no table column fills, so that no row depends on stack contents.
		memset(&hints, 0, sizeof(hints));
		hints.flags = c.flags;
		hints.min_width = c.min_w;
		hints.min_height = c.min_h;
		hints.max_width = c.max_w;
		hints.max_height = c.max_h;
		hints.base_width = c.base_w;
		hints.base_height = c.base_h;
		hints.width_inc = c.inc_w;
		hints.height_inc = c.inc_h;
		hints.min_aspect.x = c.min_ax;
		hints.min_aspect.y = c.min_ay;
		hints.max_aspect.x = c.max_ax;
		hints.max_aspect.y = c.max_ay;
		int w = c.w, h = c.h;
		ConstrainSize(&hints, &w, &h);
		EXPECT_EQ(w, c.want_w) << c.name;
		EXPECT_EQ(h, c.want_h) << c.name;
	}
}

// The module's globals on the binary's own server, with the default visual (pixels are 0xRRGGBB).
struct WharfState : ::testing::Test
{
	// The pipe that stands in for the window manager's end: frames[0] is read by sent(), frames[1]
	// is written to by the module code. It starts at -1 so that TearDown has no stray descriptor
	// to close when SetUp stops early.
	int frames[2] = {-1, -1};

	// The module keeps its state in globals that outlive a test, so each option and table that the
	// tests compare is put back here. A global that a new test changes needs its own reset in this
	// list.
	void SetUp() override
	{
		// Must come before XOpenDisplay, which with a null name takes the display from the
		// environment.
		tarq_test::default_display();
		// The connection is opened by the first test and shared by the later ones; TearDown leaves
		// it open.
		if (!dpy)
		{
			dpy = XOpenDisplay(nullptr);
			tlib_init_graphics(dpy);
		}
		ASSERT_NE(dpy, nullptr);
		ASSERT_EQ(pipe2(frames, O_CLOEXEC), 0);
		// Without this, sent() would hang on the empty pipe once it has read the last frame. Only
		// the read end is changed.
		fcntl(frames[0], F_SETFL, O_NONBLOCK);
		// The code under test writes its commands to fd[0], so they land in the pipe. No test here
		// feeds it packets, hence the -1 in fd[1].
		fd[0] = frames[1];
		fd[1] = -1;
		MyName = const_cast<char *>("TarqWharf");
		// The button and folder tests count from empty tables: the first button gets index 0 and
		// the first folder button index 99.
		ClearButtons();
		num_rows = num_columns = ROWS = 0;
		TextureType = TEXTURE_NONE;
		MaxColors = 16;
		global_colorset = -1;
		Pushable = 1;
		PushStyle = NoBorder = ForceSize = AnimationStyle = AnimateMain = 0;
		FromColor[0] = FromColor[1] = FromColor[2] = 0x4000;
		ToColor[0] = ToColor[1] = ToColor[2] = 0x8000;
	}
	void TearDown() override
	{
		close(frames[0]);
		close(frames[1]);
	}
	void lines(const std::vector<std::string> &ls)
	{
		// Takes each line by value because ParseConfigLine gets a writable buffer. The copy ends
		// with the pass, so nothing the tests look up later may point into it.
		for (std::string l : ls)
		{
			ParseConfigLine(&l[0]);
		}
	}
	// The command frames sent so far.
	std::vector<std::string> sent()
	{
		std::vector<std::string> out;
		// A frame is two unsigned longs, of which the second is the text length, then the text
		// without a terminator, then one more unsigned long.
		unsigned long head[2];
		// Ends when the pipe is empty, since the non-blocking read then returns -1. Frames are
		// consumed, so a second call in the same test returns just the newer ones.
		while (read(frames[0], head, sizeof(head)) == (ssize_t)sizeof(head))
		{
			std::string t(head[1], '\0');
			unsigned long cont;
			EXPECT_TRUE(fakewm::read_exact(frames[0], &t[0], head[1], 1000));
			// The trailing word is not compared, but it has to be read or the next header would
			// start one word too early.
			EXPECT_TRUE(fakewm::read_exact(frames[0], (char *)&cont, sizeof(cont), 1000));
			out.push_back(t);
		}
		return out;
	}
	// Keeps a null pointer apart from an empty string, and avoids building a std::string from
	// null, which is undefined. The button test relies on this: one action is "(none)" and another
	// is "".
	static std::string str(const char *s)
	{
		return s ? s : "(none)";
	}
};

// One colour step of the black-to-white gradient in 16 colours, as 0xRRGGBB.
unsigned long grey_step(int i)
{
	// Equals 255 * i / 16 rounded down: step 1 is 15 (0x0f), step 2 is 31 (0x1f) and step 15 is
	// 239 (0xef). The last step therefore stops short of full white.
	unsigned long v = i == 0 ? 0 : (unsigned long)(i * 16 - 1);
	return v << 16 | v << 8 | v;
}

// Channels go in as 16-bit values and come out as 8-bit ones. In both calls the last three
// arguments are the differences between the two colours, channel by channel.
TEST_F(WharfState, MakeColorsStepsInEightBitValues)
{
	int black[3] = {0, 0, 0}, white[3] = {65535, 65535, 65535};
	Pixel colors[16];
	ASSERT_EQ(MakeColors(dpy, black, white, 16, colors, 65535, 65535, 65535), 1);
	for (int i = 0; i < 16; i++)
	{
		EXPECT_EQ(colors[i] & 0xffffff, grey_step(i)) << "step " << i;
	}
	// Differences below the eighth bit give one colour throughout.
	int a[3] = {0x1000, 0x2000, 0x3000}, b[3] = {0x10ff, 0x20ff, 0x30ff};
	Pixel same[8];
	// From 0x1000 to 0x10ff the upper byte stays 0x10, and likewise 0x20 and 0x30 in the other
	// channels, so all eight entries have to be 0x102030.
	ASSERT_EQ(MakeColors(dpy, a, b, 8, same, 0xff, 0xff, 0xff), 1);
	for (Pixel p : same)
	{
		EXPECT_EQ(p & 0xffffff, 0x102030u);
	}
}

TEST_F(WharfState, GradientDrawings)
{
	int black[3] = {0, 0, 0}, white[3] = {65535, 65535, 65535}, grey[3] = {0x8000, 0x8000, 0x8000};
	struct
	{
		const char *name;
		// Draws on a 64 x 64 pixmap and returns the drawing function's own result, 1 when it has
		// drawn.
		std::function<int(Pixmap)> draw;
		// Sample positions as x, y; each belongs to the entry of want with the same index. Plain
		// lines give 64 / 16 = 4 rows per colour, so row 8 has step 2. The symmetric form goes
		// through the colours twice, which leaves 2 rows each, so row 2 already has step 1.
		std::vector<std::array<int, 2>> points;
		// With a colour count of zero or less the one colour is the first argument, which is why
		// the last row, from white to black, expects white.
		std::vector<unsigned long> want;
	} cases[] = {
		{"horizontal lines: four rows per colour",
			[&](Pixmap p) { return DrawHGradient(dpy, p, 0, 0, 64, 64, black, white, 16, 0); },
			{{10, 0}, {10, 3}, {10, 4}, {0, 8}, {63, 63}}, {grey_step(0), grey_step(0), grey_step(1), grey_step(2),
				grey_step(15)}},
		{"symmetric horizontal lines: the last colour in the middle, the first again at the bottom",
			[&](Pixmap p) { return DrawHGradient(dpy, p, 0, 0, 64, 64, black, white, 16, 1); },
			{{5, 0}, {5, 2}, {5, 32}, {5, 63}}, {grey_step(0), grey_step(1), grey_step(15), grey_step(0)}},
		{"vertical lines run from left to right",
			[&](Pixmap p) { return DrawVGradient(dpy, p, 0, 0, 64, 64, black, white, 16, 0); },
			{{0, 10}, {4, 10}, {63, 10}}, {grey_step(0), grey_step(1), grey_step(15)}},
		{"diagonal: each run in the colour of the next, rows start further on",
			[&](Pixmap p) { return DrawDegradeRelief(dpy, p, 0, 0, 64, 64, black, white, 16); },
			{{0, 0}, {63, 0}, {0, 63}, {63, 63}}, {grey_step(1), grey_step(7), grey_step(9), grey_step(15)}},
		{"diagonal between equal colours: one colour",
			[&](Pixmap p) { return DrawDegradeRelief(dpy, p, 0, 0, 64, 64, grey, grey, 16); },
			{{0, 0}, {40, 30}, {63, 63}}, {0x808080, 0x808080, 0x808080}},
		{"no colours asked for: one colour",
			[&](Pixmap p) { return DrawHGradient(dpy, p, 0, 0, 64, 64, black, white, 0, 0); },
			{{0, 0}, {63, 63}}, {0, 0}},
		{"a negative colour count: one colour",
			[&](Pixmap p) { return DrawVGradient(dpy, p, 0, 0, 64, 64, white, black, -4, 1); },
			{{0, 0}, {63, 63}}, {0xffffff, 0xffffff}},
	};
	for (auto &c : cases)
	{
		Pixmap p = XCreatePixmap(dpy, DefaultRootWindow(dpy), 64, 64, Pdepth);
		ASSERT_EQ(c.draw(p), 1) << c.name;
		// XGetImage waits for the server's reply, so the drawing requests sent before it are done
		// when the pixels arrive.
		XImage *im = XGetImage(dpy, p, 0, 0, 64, 64, AllPlanes, ZPixmap);
		for (size_t i = 0; i < c.points.size(); i++)
		{
			EXPECT_EQ(XGetPixel(im, c.points[i][0], c.points[i][1]) & 0xffffff, c.want[i])
				<< c.name << " at " << c.points[i][0] << "," << c.points[i][1];
		}
		XDestroyImage(im);
		XFreePixmap(dpy, p);
	}
	// Too small an area draws nothing.
	Pixmap p = XCreatePixmap(dpy, DefaultRootWindow(dpy), 4, 4, Pdepth);
	// A result of 0 means that nothing was drawn. The limit is on the side along which the colour
	// changes: a single row for horizontal lines, a single column for vertical ones.
	EXPECT_EQ(DrawHGradient(dpy, p, 0, 0, 4, 1, black, white, 16, 0), 0);
	EXPECT_EQ(DrawVGradient(dpy, p, 0, 0, 1, 4, black, white, 16, 0), 0);
	EXPECT_EQ(DrawDegradeRelief(dpy, p, 0, 0, 0, 4, black, white, 16), 0);
	EXPECT_EQ(DrawDegradeRelief(dpy, p, 0, 0, 4, 1, black, white, 16), 1) << "one row starts at the first colour";
	XFreePixmap(dpy, p);
}

// Target and texture have the same size and depth and one plain colour each, black and green, so a
// pixel's colour tells which of the two it came from.
TEST_F(WharfState, TexturedTextTakesItsPixelsFromTheTexture)
{
	XFontStruct *font = XLoadQueryFont(dpy, "fixed");
	ASSERT_NE(font, nullptr);
	Window root = DefaultRootWindow(dpy);
	Pixmap target = XCreatePixmap(dpy, root, 64, 32, Pdepth), texture = XCreatePixmap(dpy, root, 64, 32, Pdepth);
	GC gc = XCreateGC(dpy, target, 0, nullptr);
	XSetForeground(dpy, gc, 0x000000);
	XFillRectangle(dpy, target, gc, 0, 0, 64, 32);
	XSetForeground(dpy, gc, 0x00ff00);
	XFillRectangle(dpy, texture, gc, 0, 0, 64, 32);
	char text[] = "HH";
	// The position 10, 5 is the top left corner of the text, not its baseline: the box checked
	// below reaches from y = 5 down by ascent plus descent.
	DrawTexturedText(dpy, target, font, 10, 5, texture, text, 2);
	int w = XTextWidth(font, text, 2), h = font->ascent + font->descent;
	XImage *im = XGetImage(dpy, target, 0, 0, 64, 32, AllPlanes, ZPixmap);
	int inside = 0, outside = 0;
	for (int y = 0; y < 32; y++)
	{
		for (int x = 0; x < 64; x++)
		{
			unsigned long p = XGetPixel(im, x, y) & 0xffffff;
			// No mixed colours are allowed: the letters act as a one-bit mask, so a pixel is
			// either copied from the texture or left alone.
			EXPECT_TRUE(p == 0 || p == 0x00ff00) << x << "," << y;
			bool in = x >= 10 && x < 10 + w && y >= 5 && y < 5 + h;
			(in ? inside : outside) += p == 0x00ff00;
		}
	}
	EXPECT_GT(inside, 10) << "the letters are drawn in the texture's colour";
	// A count of w * h would mean that the whole text box had been filled instead of the letter
	// shapes.
	EXPECT_LT(inside, w * h) << "only the letters";
	EXPECT_EQ(outside, 0);
	XDestroyImage(im);
	XFreeGC(dpy, gc);
	XFreePixmap(dpy, target);
	XFreePixmap(dpy, texture);
	XFreeFont(dpy, font);
}

// The dark results are four fifths of the darker end: 0x80 is 128, which gives 102 or 0x66, and
// 0x40 gives 0x33. In the first row blue has the largest change, upwards by 0x8000, so the dark
// colour comes from the first argument. Swapping the arguments must not swap the results.
TEST_F(WharfState, ShadowColorsFollowTheDominantChannel)
{
	struct
	{
		const char *name;
		int from[3], to[3];
		unsigned long dark, light;
	} cases[] = {
		{"dark red to light blue: blue rises", {0x8000, 0, 0}, {0x4000, 0x6000, 0x8000}, 0x660000, 0x8090a0},
		{"the reverse falls: the same two colours", {0x4000, 0x6000, 0x8000}, {0x8000, 0, 0}, 0x660000, 0x8090a0},
		{"grey rising", {0x4000, 0x4000, 0x4000}, {0x8000, 0x8000, 0x8000}, 0x333333, 0xc0c0c0},
		{"light clamped at white", {0, 0, 0}, {0xffff, 0xffff, 0xffff}, 0x000000, 0xffffff},
	};
	for (auto &c : cases)
	{
		// Starts at 1, which no row expects, so an output that is never written fails the
		// comparison.
		Pixel dark = 1, light = 1;
		ASSERT_EQ(MakeShadowColors(dpy, c.from, c.to, &dark, &light), 1) << c.name;
		EXPECT_EQ(dark & 0xffffff, c.dark) << c.name;
		EXPECT_EQ(light & 0xffffff, c.light) << c.name;
	}
}

// lock_mods lists each non-empty combination of the lock modifiers and ends with 0. Two modifiers
// give 3 entries and the 0, three give 7 and the 0, hence the lengths 4 and 8 compared here.
TEST_F(WharfState, LockModifierCombinations)
{
	FindLockMods();
	// Caps Lock on Lock and Num Lock on Mod2, as the server starts.
	std::vector<unsigned int> want = {LockMask, Mod2Mask, LockMask | Mod2Mask, 0};
	EXPECT_EQ(std::vector<unsigned int>(lock_mods, lock_mods + 4), want);
	// Scroll Lock on Mod3 adds its combinations.
	XModifierKeymap *saved = XGetModifierMapping(dpy);
	// A second copy, because XInsertModifiermapEntry changes the map it is given and may return a
	// new one. The saved copy stays as it was for the restore.
	XModifierKeymap *map = XGetModifierMapping(dpy);
	map = XInsertModifiermapEntry(map, XKeysymToKeycode(dpy, XK_Scroll_Lock), Mod3MapIndex);
	ASSERT_EQ(XSetModifierMapping(dpy, map), MappingSuccess);
	FindLockMods();
	// The mapping belongs to the server and would carry over into later tests, so it goes back
	// before the result is compared. FindLockMods has to run before this line to see Scroll Lock.
	ASSERT_EQ(XSetModifierMapping(dpy, saved), MappingSuccess);
	XFreeModifiermap(map);
	XFreeModifiermap(saved);
	want = {LockMask, Mod2Mask, LockMask | Mod2Mask, Mod3Mask, LockMask | Mod3Mask, Mod2Mask | Mod3Mask,
		LockMask | Mod2Mask | Mod3Mask, 0};
	EXPECT_EQ(std::vector<unsigned int>(lock_mods, lock_mods + 8), want);
}

TEST_F(WharfState, OptionKeywordsArePrefixesInTableOrder)
{
	// Keywords match without regard to case, and a value may follow without a space, as in Rows4.
	lines({"*TarqWharfRows4", "*tarqwharfNOPUSH", "*TarqWharfAnimateMain", "*TarqWharfMaxColors x"});
	EXPECT_EQ(num_rows, 4);
	EXPECT_EQ(ROWS, 1);
	EXPECT_EQ(Pushable, 0);
	EXPECT_EQ(AnimateMain, 1);
	// Animate is a prefix of AnimateMain, so the longer keyword has to be tried first; otherwise
	// this line would set the wrong option.
	EXPECT_EQ(AnimationStyle, 0) << "AnimateMain is not Animate";
	// A value that is not a number leaves MaxColors at the 16 from SetUp. Rows behaves
	// differently: "many" below turns the earlier 4 into 0.
	EXPECT_EQ(MaxColors, 16);
	lines({"*TarqWharfAnimate", "*TarqWharfRows many", "*TarqWharfColumns 3"});
	EXPECT_EQ(AnimationStyle, 1);
	EXPECT_EQ(num_rows, 0);
	EXPECT_EQ(num_columns, 3);
	// ROWS records which of Rows and Columns came last, 1 for Rows. The later Columns line
	// therefore clears it even though a Rows line stands before it.
	EXPECT_EQ(ROWS, 0);

	// The later of Colorset and TextureType decides the background.
	lines({"*TarqWharfColorset 3", "*TarqWharfTextureType 2"});
	EXPECT_EQ(TextureType, 2);
	EXPECT_EQ(global_colorset, -1);
	lines({"*TarqWharfTextureType 2", "*TarqWharfColorset 3"});
	EXPECT_EQ(TextureType, TEXTURE_COLORSET);
	EXPECT_EQ(global_colorset, 3);
	// A negative number switches the colorset off and also takes back the texture type that the
	// line before had set.
	lines({"*TarqWharfColorset -2"});
	EXPECT_EQ(TextureType, TEXTURE_NONE);
	EXPECT_EQ(global_colorset, -1);

	lines({"*TarqWharfTextureColor red blue"});
	EXPECT_EQ(std::vector<int>(FromColor, FromColor + 3), (std::vector<int>{0xffff, 0, 0}));
	EXPECT_EQ(std::vector<int>(ToColor, ToColor + 3), (std::vector<int>{0, 0, 0xffff}));
	// One name: both colours black first, then the one name parsed.
	testing::internal::CaptureStderr();
	lines({"*TarqWharfTextureColor white", "*TarqWharfTextureColor nosuchcolour black"});
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "TarqWharf:You must specify two colors for the texture\nCannot parse nosuchcolour\n");
	EXPECT_EQ(TextureType, TEXTURE_NONE);
	// White comes from the first of the two lines. The unknown name in the second does not turn it
	// black, and the second colour of that line is still applied.
	EXPECT_EQ(std::vector<int>(FromColor, FromColor + 3), (std::vector<int>{0xffff, 0xffff, 0xffff}));
	EXPECT_EQ(std::vector<int>(ToColor, ToColor + 3), (std::vector<int>{0, 0, 0}));
}

// Seven lines make five buttons: the second "clock" line merges into the first and the unknown
// option makes none.
TEST_F(WharfState, ButtonLinesMergeTitlesAndStartSwallowedPrograms)
{
	testing::internal::CaptureStderr();
	lines({"*TarqWharf clock nil Swallow \"xclock\" xclock -update 1  ",
		"*TarqWharf four a.xpm,b.xpm,c.xpm,d.xpm Exec four",
		"*TarqWharf clock one.xpm,two.xpm Exec xclock -digital",
		"*TarqWharf mod nil MaxSwallow \"Pager\" module TarqPager 0 1",
		"*TarqWharf quiet nil Swallow \"\" Exec true",
		"*TarqWharf empty ,",
		"*TarqWharfBogus 1"});
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "TarqWharf:invalid option *TarqWharfBogus 1\n");
	// Swallowed programs are started while their lines are read. "Exec " is put in front unless
	// the command starts with the word module, which is why "Exec true" goes out with two. The
	// second "clock" line sends nothing, as its command is a click action.
	EXPECT_EQ(sent(), (std::vector<std::string>{"Exec xclock -update 1", "module TarqPager 0 1", "Exec Exec true"}));
	ASSERT_EQ(num_buttons, 5);
	// The second "clock" line gives the swallowed button its icons and command, at the first one's place.
	EXPECT_EQ(str(Buttons[0].title), "clock");
	EXPECT_EQ(str(Buttons[0].action), "Exec xclock -digital");
	EXPECT_EQ(Buttons[0].iconno, 2);
	EXPECT_EQ(str(Buttons[0].icons[1].file), "two.xpm");
	// The button keeps waiting through the merge, as no window has been reported yet.
	EXPECT_EQ(Buttons[0].swallow, SW_WAITING);
	EXPECT_EQ(str(Buttons[0].hangon), "xclock");
	EXPECT_EQ(Buttons[0].maxsize, 0);
	EXPECT_EQ(Buttons[1].iconno, 3) << "a fourth icon name is ignored";
	EXPECT_EQ(str(Buttons[1].icons[2].file), "c.xpm");
	EXPECT_EQ(str(Buttons[2].hangon), "Pager");
	EXPECT_EQ(Buttons[2].maxsize, 1);
	EXPECT_EQ(Buttons[2].module, 1);
	// The swallow command is not kept as a click action, so this button has none.
	EXPECT_EQ(str(Buttons[2].action), "(none)");
	EXPECT_EQ(Buttons[3].swallow, SW_NONE) << "an empty name swallows nothing";
	EXPECT_EQ(Buttons[3].hangon, nullptr);
	EXPECT_EQ(Buttons[4].iconno, 1) << "a comma at the end adds no name";
	EXPECT_EQ(str(Buttons[4].icons[0].file), "");
	EXPECT_EQ(str(Buttons[4].action), "");
}

// Main-dock buttons fill the table from index 0 upwards while folder buttons fill it from the end
// downwards. The first folder's three lines take 99, 98 and 97, so firstbutton is 97 and walking
// up from there meets c, b, a. The second folder goes on at 96.
TEST_F(WharfState, FolderButtonsComeFromTheTopDownInReverseOrder)
{
	lines({"*TarqWharf f nil Folder",
		"*TarqWharf a nil Exec a",
		"*TarqWharf b nil Exec b",
		"*TarqWharf c nil Exec c",
		"*TarqWharf ~Folder",
		"*TarqWharf lower nil folder is no folder",
		"*TarqWharf a nil Exec main a",
		"*TarqWharf g nil Folder",
		"*TarqWharf f nil Exec in g",
		"*TarqWharf ~Folder"});
	ASSERT_EQ(num_folders, 2);
	ASSERT_EQ(num_buttons, 4) << "folder titles do not merge with main-dock titles";
	// On a main-dock button this is the index of the folder it opens, or -1 for none; on a
	// folder's button it is the folder it belongs to.
	EXPECT_EQ(Buttons[0].folder, 0);
	EXPECT_EQ(Folders[0].firstbutton, 97);
	EXPECT_EQ(Folders[0].count, 3);
	EXPECT_EQ(Folders[0].mapped, 1);
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(str(Buttons[97 + i].action), std::string("Exec ") + "cba"[i]);
		EXPECT_EQ(Buttons[97 + i].folder, 0);
		// The button holds the address of the folder's window variable, not the window itself, so
		// a value stored there later is seen through it. The folder entries must therefore not
		// move.
		EXPECT_EQ(Buttons[97 + i].parent, &Folders[0].win);
	}
	EXPECT_EQ(Buttons[1].folder, -1) << "lower-case folder starts nothing";
	EXPECT_EQ(str(Buttons[2].action), "Exec main a");
	EXPECT_EQ(Buttons[3].folder, 1);
	EXPECT_EQ(Folders[1].firstbutton, 96);
	EXPECT_EQ(Folders[1].count, 1);
	EXPECT_EQ(str(Buttons[96].action), "Exec in g");
	// Despite its name this is the lowest index taken by a folder button, not a count.
	EXPECT_EQ(num_folderbuttons, 96);
}

TEST_F(WharfState, TablesAreNeverOverrun)
{
	testing::internal::CaptureStderr();
	for (int i = 0; i < 11; i++)
	{
		// Each accepted folder takes one main-dock button and one folder button. The repeated
		// title "in" does not merge, because the buttons belong to different folders.
		lines({"*TarqWharf f" + std::to_string(i) + " nil Folder", "*TarqWharf in nil Exec x", "*TarqWharf ~Folder"});
	}
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "TarqWharf: Out of Folders!\n");
	EXPECT_EQ(num_folders, 10);
	// The eleventh folder's inner line must be dropped as well; taken as a main-dock line it would
	// make this 11.
	EXPECT_EQ(num_buttons, 10) << "the refused folder's button and its lines are dropped";
	EXPECT_EQ(num_folderbuttons, 90);
	// 80 more main-dock buttons fill the shared range; the next one is refused.
	testing::internal::CaptureStderr();
	for (int i = 0; i < 81; i++)
	{
		// Each title is new, so no line merges into an earlier button. Ten openers and 80 of these
		// reach index 89, right below the lowest folder button at 90.
		lines({"*TarqWharf m" + std::to_string(i) + " nil Exec m"});
	}
	err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "TarqWharf: Out of Buttons!\n");
	EXPECT_EQ(num_buttons, 90);
	// These two entries must have no title after the refused line, which shows that it was not
	// written there instead.
	EXPECT_EQ(Buttons[BACK_BUTTON].title, nullptr);
	EXPECT_EQ(Buttons[BACK_BUTTON + 1].title, nullptr);
}

} // namespace
