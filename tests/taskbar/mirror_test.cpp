// Task bar parts in this process on Xvfb: option lines, which windows get buttons from packets, and title cutting.
#include <gtest/gtest.h>

#include <poll.h>
#include <string.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "TarqTaskBar.h"
#include "pixels.h"
#include "xserver.h"

namespace {

char module_name[] = "TarqTaskBar";
ModuleArgs test_module;
GC the_gc;

// The bar's display state, set up once: one window, one black GC for every context, the fixed font.
class InProcess : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
		tlib_init_graphics(dpy);
		screen = DefaultScreen(dpy);
		Root = RootWindow(dpy, screen);
		win = XCreateSimpleWindow(dpy, Root, 0, 0, 400, 21, 0, BlackPixel(dpy, screen), WhitePixel(dpy, screen));
		XSelectInput(dpy, win, ExposureMask);
		XMapWindow(dpy, win);
		XEvent ev;
		XWindowEvent(dpy, win, ExposureMask, &ev);
		XGCValues v;
		v.foreground = BlackPixel(dpy, screen);
		v.background = WhitePixel(dpy, screen);
		the_gc = XCreateGC(dpy, win, GCForeground | GCBackground, &v);
		for (GC *gc : {&graph, &shadow, &hilite, &focusgraph, &focusbackgraph, &focushilite, &focusshadow,
			     &checkered, &icongraph, &iconbackgraph, &iconhilite, &iconshadow, &whitegc, &blackgc})
			*gc = the_gc;
		ButtonFont = SelButtonFont = TlocaleLoadFont(dpy, (char *)"fixed", module_name);
		ASSERT_NE(ButtonFont, nullptr);
		TlocaleAllocateWinString(&TwinString);
		test_module.name = module_name;
		test_module.namelen = (int)strlen(module_name);
		module = &test_module;
		ASSERT_EQ(pipe(pipe_fds), 0);
		Tarq_fd[0] = pipe_fds[1];
		Tarq_fd[1] = -1;
	}
	static void TearDownTestSuite()
	{
		free(TwinString);
		TwinString = nullptr;
		TlocaleUnloadFont(dpy, ButtonFont);
		XFreeGC(dpy, the_gc);
		XDestroyWindow(dpy, win);
		XCloseDisplay(dpy);
		dpy = nullptr;
		close(pipe_fds[0]);
		close(pipe_fds[1]);
	}
	void SetUp() override
	{
		DeskOnly = PageOnly = ScreenOnly = UseSkipList = UseIconNames = ShowTransients = 0;
		NRows = 1;
		RowHeight = 21;
		button_width = 180;
		pad = 3;
		DeskNumber = 0;
		First = 0;
		Count = 0;
		screen_g = {0, 0, 1280, 1024};
		global_scr_g = {0, 0, 1280, 1024};
		InitList(&windows);
		InitArray(&buttons, 0, 0, 1280, 21, 180);
	}
	void TearDown() override
	{
		FreeList(&windows);
		FreeAllButtons(&buttons);
	}

	static std::vector<unsigned long> config_body(unsigned long w, long desk, std::vector<cwf_field> flags, int x = 0)
	{
		std::vector<unsigned long> body(CWP_BODY_BYTES / 8, 0);
		body[0] = w;
		body[CWP_FRAME_X / 8] = (unsigned long)(long)x;
		body[CWP_FRAME_WIDTH / 8] = 100;
		body[CWP_FRAME_HEIGHT / 8] = 100;
		body[CWP_DESK / 8] = (unsigned long)desk;
		uint32_t words[CWF_WORDS] = {};
		for (cwf_field f : flags)
			cwf_set(words, f, 1);
		memcpy((char *)body.data() + CWP_FLAGS, words, sizeof(words));
		return body;
	}
	static void configure(unsigned long w, long desk, std::vector<cwf_field> flags = {}, int x = 0,
		unsigned long type = M_CONFIGURE_WINDOW)
	{
		auto body = config_body(w, desk, flags, x);
		ProcessMessage(type, body.data(), (int)body.size());
	}
	static void name(unsigned long w, const char *text, unsigned long type = M_VISIBLE_NAME)
	{
		std::vector<unsigned long> body(3 + 8, 0);
		body[0] = w;
		strcpy((char *)&body[3], text);
		ProcessMessage(type, body.data(), (int)body.size());
	}
	static void packet(unsigned long type, std::vector<unsigned long> body)
	{
		ProcessMessage(type, body.data(), (int)body.size());
	}
	static std::string titles()
	{
		std::string s;
		for (Button *b = buttons.head; b; b = b->next)
			s += b->title;
		return s;
	}
	static int pipe_fds[2];
};
int InProcess::pipe_fds[2];

TEST_F(InProcess, OptionLinesMatchByPrefixAndKeepTheirLimits)
{
	char big[1100];
	memset(big, 'x', sizeof(big));
	std::string noicon = "*TarqTaskBarNoIconAction " + std::string(1000, 'x');
	struct Case
	{
		std::string line;
		int *value;
		int expect;
	} cases[] = {
		{"*TarqTaskBarButtonWidth 90", &button_width, 90},
		{"*TarqTaskBarButtonWidth -5", &button_width, 180},
		{"*TarqTaskBarPad 7", &pad, 7},
		{"*TarqTaskBarPad -1", &pad, 3},
		{"*TarqTaskBarUpdateInterval -2", &UpdateInterval, 30},
		{"*TarqTaskBarUpdateInterval 0", &UpdateInterval, 0},
		{"  *tarqtaskbardeskonly", &DeskOnly, 1},
		{"*TarqTaskBarColorset 3", &colorset, 3},
		{"*TarqTaskBarFore red", &colorset, -1},
		{"*TarqTaskBarColorset 2", &colorset, 2},
		{"*TarqTaskBarColorset -4", &colorset, -1},
		{"*TarqTaskBarColorset 99999", &colorset, -1},
		{"*TarqTaskBarFocusColorset 1", &focuscolorset, 1},
		{"*TarqTaskBarFocusBack blue", &focuscolorset, -1},
	};
	for (Case &c : cases)
	{
		std::vector<char> line(c.line.begin(), c.line.end());
		line.push_back('\n');
		line.push_back(0);
		ParseConfigLine(line.data());
		EXPECT_EQ(*c.value, c.expect) << c.line;
	}
	UpdateInterval = 30;
	DeskOnly = 0;

	std::vector<char> line(noicon.begin(), noicon.end());
	line.push_back(0);
	ParseConfigLine(line.data());
	ASSERT_NE(NoIconAction, nullptr);
	EXPECT_EQ(strlen(NoIconAction), 900u);
	free(NoIconAction);
	NoIconAction = nullptr;

	struct
	{
		const char *arg;
		int button;
		const char *expect;
	} actions[] = {
		{"Click3 Echo three  \n", 3, "Echo three"},
		{"  click 4   Exec x", 4, "Exec x"},
		{"Click10 Echo ten", 1, "Iconify -1, Raise, Focus"},
		{"Click0 Echo zero", 1, "Iconify -1, Raise, Focus"},
		{"Press2 Echo", 2, "Iconify +1, Lower"},
	};
	for (auto &a : actions)
	{
		LinkAction(a.arg);
		EXPECT_STREQ(ClickAction[a.button - 1], a.expect) << a.arg;
	}
}

TEST_F(InProcess, DeskOnlyTestsOnFirstNameOnConfigureAndOnDeskChange)
{
	DeskOnly = 1;
	configure(0xa, 0);
	configure(0xb, 1);
	configure(0xc, 0, {CWF_IS_STICKY_ACROSS_DESKS});
	name(0xa, "A");
	name(0xb, "B");
	name(0xc, "C");
	EXPECT_EQ(titles(), "AC") << "B's first name came on another desk";
	configure(0xb, 0);
	EXPECT_EQ(titles(), "ACB") << "a new button goes to the end";
	packet(M_NEW_DESK, {1});
	EXPECT_EQ(titles(), "C") << "sticky windows keep their buttons";
	packet(M_NEW_DESK, {0});
	EXPECT_EQ(titles(), "ABC") << "the rebuild restores the order of creation";
	configure(0xa, 1);
	EXPECT_EQ(titles(), "BC");
	// The first desk packet opens the window list and rebuilds nothing.
	First = 1;
	packet(M_NEW_DESK, {1});
	EXPECT_EQ(titles(), "BC");
	EXPECT_EQ(First, 0);
}

TEST_F(InProcess, SkipListTransientsAndIconNames)
{
	UseSkipList = 1;
	configure(0xa, 0, {CWF_DO_WINDOW_LIST_SKIP});
	EXPECT_EQ(FindItem(&windows, 0xa), -1) << "a skip-listed window is not recorded at all";
	configure(0xa, 0);
	configure(0xb, 0);
	name(0xa, "A");
	name(0xb, "B");
	EXPECT_EQ(titles(), "AB");
	configure(0xa, 0, {CWF_DO_WINDOW_LIST_SKIP});
	EXPECT_EQ(titles(), "B");
	configure(0xa, 0);
	EXPECT_EQ(titles(), "BA");

	configure(0xd, 0, {CWF_IS_TRANSIENT});
	EXPECT_EQ(FindItem(&windows, 0xd), -1);
	ShowTransients = 1;
	configure(0xd, 0, {CWF_IS_TRANSIENT});
	EXPECT_NE(FindItem(&windows, 0xd), -1);

	UseIconNames = 1;
	name(0xd, "visible");
	EXPECT_EQ(ItemName(&windows, FindItem(&windows, 0xd)), nullptr);
	name(0xd, "D", MX_VISIBLE_ICON_NAME);
	EXPECT_EQ(titles(), "BAD");
	name(0xa, "renamed", M_VISIBLE_NAME);
	EXPECT_EQ(titles(), "BAD");
	name(0xa, "a", MX_VISIBLE_ICON_NAME);
	EXPECT_EQ(titles(), "BaD");
}

TEST_F(InProcess, FocusIconifiedLookAndDestroy)
{
	configure(0xa, 0);
	configure(0xb, 0);
	name(0xa, "A");
	name(0xb, "B");
	int a = FindItem(&windows, 0xa), b = FindItem(&windows, 0xb);
	packet(M_FOCUS_CHANGE, {0xb, 0, 0});
	EXPECT_EQ(find_n(&buttons, b)->state, 2);
	EXPECT_EQ(ButPressed, b);
	packet(M_FOCUS_CHANGE, {0xa, 0, 0});
	EXPECT_EQ(find_n(&buttons, a)->state, 2);
	EXPECT_EQ(find_n(&buttons, b)->state, 0);

	// A configure packet sets the iconified look and never clears it; the item follows the packet.
	configure(0xa, 0, {CWF_IS_ICONIFIED});
	EXPECT_EQ(find_n(&buttons, a)->iconified, 1);
	packet(M_FOCUS_CHANGE, {0xa, 0, 0});
	EXPECT_EQ(ButPressed, -1) << "an iconified window's button takes no focus look";
	EXPECT_EQ(find_n(&buttons, a)->state, 0);
	configure(0xa, 0);
	EXPECT_EQ(find_n(&buttons, a)->iconified, 1);
	EXPECT_EQ(IsItemIconified(&windows, 0xa), 0);

	packet(M_DESTROY_WINDOW, {0xa, 0, 0});
	EXPECT_EQ(FindItem(&windows, 0xa), -1);
	EXPECT_EQ(titles(), "B");
	packet(M_DESTROY_WINDOW, {0xa, 0, 0});
	EXPECT_EQ(titles(), "B");
}

// Columns of ink in the button's interior, counted as runs: one run per drawn dot.
int ink_runs(int w)
{
	XSync(dpy, False);
	int runs = 0;
	bool in = false;
	for (int x = 2; x < w - 2; x++)
	{
		bool ink = false;
		for (int y = 2; y < 19 && !ink; y++)
			ink = (tarq_test::pixel_at(dpy, win, x, y) & 0xffffff) == 0;
		if (ink && !in)
			runs++;
		in = ink;
	}
	return runs;
}

TEST_F(InProcess, TitlesAreCutWithTheLongestEllipsisThatFits)
{
	// The fixed font is 6 pixels a character; text starts 4 pixels in. A title of blanks leaves only the dots.
	// A name of 64 KiB is cut as a short one is (it took minutes when measured a byte at a time).
	std::string huge(65536, '.');
	struct Case
	{
		const char *title;
		int w;
		int dots, truncated;
	} cases[] = {
		{"          ", 40, 3, 1},
		{"          ", 25, 3, 1},
		{"          ", 24, 2, 1},
		{"          ", 19, 2, 1},
		{"          ", 18, 1, 1},
		{"          ", 13, 1, 1},
		{"          ", 12, 0, -1}, // nothing fits: no title, the flag is left alone
		{"  ", 40, 0, 0},
		{"......", 43, 6, 0},
		{"......", 42, 5, 1},
		{huge.c_str(), 42, 5, 1},
		{huge.c_str(), 200, 32, 1},
	};
	for (Case &c : cases)
	{
		XClearWindow(dpy, win);
		Button *b = ButtonNew(c.title, nullptr, 0, 0);
		b->truncate = 7;
		ButtonDraw(b, 0, 0, c.w, 21, nullptr);
		EXPECT_EQ(ink_runs(c.w), c.dots) << "'" << c.title << "' in " << c.w;
		if (c.truncated >= 0)
		{
			EXPECT_EQ(b->truncate, c.truncated) << "'" << c.title << "' in " << c.w;
		}
		EXPECT_EQ(b->needsupdate, 0);
		ButtonDelete(b);
	}
}

TEST_F(InProcess, PageAndScreenFiltersFollowTheFrame)
{
	ScreenOnly = 1;
	screen_g = {0, 0, 640, 1024};
	configure(0xa, 0, {}, 0);
	configure(0xb, 0, {}, 700);
	name(0xa, "A");
	name(0xb, "B");
	EXPECT_EQ(titles(), "A") << "B lies on the other screen";
	configure(0xb, 0, {}, 500);
	EXPECT_EQ(titles(), "AB");
	configure(0xa, 0, {}, 640);
	EXPECT_EQ(titles(), "B") << "touching the edge is not overlapping";
	configure(0xa, 0, {}, 639);
	EXPECT_EQ(titles(), "BA");

	ScreenOnly = 0;
	PageOnly = 1;
	configure(0xc, 0, {}, 2000);
	name(0xc, "C");
	EXPECT_EQ(titles(), "BA");
	configure(0xc, 0, {}, 1200);
	EXPECT_EQ(titles(), "BAC");
}

// Draws a button with a black mini icon of the given size and reports whether pixel (5, y) is black.
bool icon_ink(int iw, int ih, int y)
{
	Pixmap pm = XCreatePixmap(dpy, win, iw, ih, Pdepth);
	XFillRectangle(dpy, pm, the_gc, 0, 0, iw, ih);
	TarqPicture p = {};
	p.picture = pm;
	p.width = iw;
	p.height = ih;
	p.depth = Pdepth;
	XClearWindow(dpy, win);
	Button *b = ButtonNew(" ", &p, 0, 0);
	ButtonDraw(b, 0, 0, 100, 21, nullptr);
	ButtonDelete(b);
	XSync(dpy, False);
	bool ink = (tarq_test::pixel_at(dpy, win, 5, y) & 0xffffff) == 0;
	XFreePixmap(dpy, pm);
	return ink;
}

TEST_F(InProcess, MiniIconsAreCentredOrCutFromTheTop)
{
	// A 10-pixel icon in a 21-pixel button sits at rows 5 to 14.
	EXPECT_FALSE(icon_ink(10, 10, 4));
	EXPECT_TRUE(icon_ink(10, 10, 5));
	EXPECT_TRUE(icon_ink(10, 10, 14));
	EXPECT_FALSE(icon_ink(10, 10, 15));
	// A taller one starts at the top and is cut to 19 rows.
	EXPECT_TRUE(icon_ink(10, 30, 1));
	EXPECT_TRUE(icon_ink(10, 30, 18));
}

// The requests that fn sends. The sync first lets Xlib read every answer: once some 65000 requests have gone
// without one, Xlib slips in a request of its own to keep its count of them, and a count of fn's requests that
// took that one in came out one more, depending on what the process had sent before.
template <typename F> unsigned long requests_of(F fn)
{
	XSync(dpy, False);
	unsigned long before = XNextRequest(dpy);
	fn();
	return XNextRequest(dpy) - before;
}

// The requests a draw of the bar's buttons sends when every one of them is marked for it.
unsigned long requests_of_a_draw()
{
	UpdateArray(&buttons, -1, -1, -1, -1, -1);
	return requests_of([] { DrawButtonArray(&buttons, 0, nullptr); });
}

// The draw the bar's first exposure makes: the whole 400 × 21 window exposed.
void draw_at_exposure_of_the_whole_bar()
{
	XExposeEvent whole = {};
	whole.type = Expose;
	whole.window = win;
	whole.width = 400;
	whole.height = 21;
	DrawButtonArray(&buttons, 1, (XEvent *)&whole);
}

TEST_F(InProcess, ABurstOfDestroysDrawsOnlyWhatShowsAndEndsInTheWholeDraw)
{
	// 400 pixels of slots of 32: 13 buttons show, the other 987 run on past the window's edge.
	win_width = 400;
	win_height = 21;
	InitArray(&buttons, 0, 0, 400, 21, 180);
	auto add = [](int from, int to) {
		for (int i = from; i < to; i++)
		{
			configure(0x100 + i, 0);
			name(0x100 + i, ("w" + std::to_string(i)).c_str());
		}
	};
	add(0, 13);
	ASSERT_EQ(buttons.tw, 32);
	// nothing is drawn before the bar's first exposure; the GC takes the font once
	draw_at_exposure_of_the_whole_bar();
	unsigned long shown = requests_of_a_draw();
	add(13, 1000);
	ASSERT_EQ(buttons.tw, 32);
	EXPECT_EQ(requests_of_a_draw(), shown) << "buttons past the window are not drawn";

	// Windows go in a burst, the bar drawn now and then as the packets come: the picture it ends with is the one
	// a whole draw of the remaining buttons gives.
	XClearWindow(dpy, win);
	DrawButtonArray(&buttons, 1, nullptr);
	for (int i = 0; i < 1000; i++)
	{
		if (i % 3 == 0 || (i > 5 && i < 9))
			packet(M_DESTROY_WINDOW, {0x100 + (unsigned long)i, 0, 0});
		if (i % 50 == 7)
			DrawButtonArray(&buttons, 0, nullptr);
	}
	packet(M_DESTROY_WINDOW, {0x100 + 998, 0, 0});
	DrawButtonArray(&buttons, 0, nullptr);
	ASSERT_EQ(buttons.count, 1000 - 334 - 2 - 1);
	auto burst = tarq_test::pixels24(dpy, win, 400, 21);
	XClearWindow(dpy, win);
	DrawButtonArray(&buttons, 1, nullptr);
	EXPECT_EQ(tarq_test::pixels24(dpy, win, 400, 21), burst);
	EXPECT_EQ(titles().substr(0, 12), "w1w2w4w5w10w");
	win_width = win_height = 0;
}

TEST_F(InProcess, ANewButtonDrawsOnlyItselfOnceTheSlotsStopShrinking)
{
	// slots of 160 / count pixels down to 32, the fifth button on; 13 slots show in the 400 pixels of the window
	win_width = 400;
	win_height = 21;
	InitArray(&buttons, 0, 0, 160, 21, 180);
	draw_at_exposure_of_the_whole_bar();
	int i = 0;
	// the requests of one new window's packets, drawn at once as they come
	auto add = [&i] {
		return requests_of([&i] {
			configure(0x100 + i, 0);
			name(0x100 + i, ("w" + std::to_string(i)).c_str());
			i++;
		});
	};
	for (; i < 5;)
	{
		add();
	}
	ASSERT_EQ(buttons.tw, 32);
	// a new button that shows costs the draw of that button alone
	while (i < 13)
	{
		unsigned long cost = add();
		Button *last = buttons.head;
		while (last->next != nullptr)
		{
			last = last->next;
		}
		last->needsupdate = 1;
		ForgetDrawnSlots(&buttons);
		EXPECT_EQ(cost, requests_of([] { DrawButtonArray(&buttons, 0, nullptr); })) << "button " << i;
	}
	// and nothing past the window's edge
	unsigned long past = 0;
	while (i < 200)
	{
		past += add();
	}
	EXPECT_EQ(past, 0u);
	ASSERT_EQ(buttons.tw, 32);
	ASSERT_EQ(buttons.count, 200);
	// the bar shows what a whole draw of it shows
	auto drawn = tarq_test::pixels24(dpy, win, 400, 21);
	XClearWindow(dpy, win);
	DrawButtonArray(&buttons, 1, nullptr);
	EXPECT_EQ(tarq_test::pixels24(dpy, win, 400, 21), drawn);
	win_width = win_height = 0;
}

TEST_F(InProcess, RootTransparentColorsetsMarkTheirButtons)
{
	configure(0xa, 0, {CWF_IS_ICONIFIED});
	configure(0xb, 0);
	name(0xa, "A");
	name(0xb, "B");
	for (Button *b = buttons.head; b; b = b->next)
		b->needsupdate = 0;
	iconcolorset = focuscolorset = -1;
	EXPECT_EQ(CheckRootTransparentButtons(&buttons), 0);
	AllocColorset(5);
	colorset_t *cs = colorset_get(5);
	ASSERT_NE(cs, nullptr);
	colorset_t saved = *cs;
	cs->pixmap = 1234;
	cs->pixmap_type = PIXMAP_ROOT_TINTED;
	iconcolorset = 5;
	EXPECT_EQ(CheckRootTransparentButtons(&buttons), 1);
	EXPECT_EQ(buttons.head->needsupdate, 1) << "the iconified button";
	EXPECT_EQ(buttons.head->next->needsupdate, 0);
	cs->pixmap_type = PIXMAP_TILED;
	EXPECT_EQ(CheckRootTransparentButtons(&buttons), 0);
	*cs = saved;
	iconcolorset = -1;
}

} // namespace

// Draws that would put on the bar what it shows already send nothing, and the kept state of anti-aliased text
// draws the same pixels as a state made for each text: a name sent again as it was, the clock and mail box asked
// for after every event while the minute stays the same, and a bar of buttons drawn with and without the state.
TEST_F(InProcess, DrawsOfWhatDidNotChangeSendNothing)
{
	win_width = 400;
	win_height = 21;
	InitArray(&buttons, 0, 0, 400, 21, 180);
	draw_at_exposure_of_the_whole_bar();
	configure(0x100, 0);
	name(0x100, "first");
	EXPECT_EQ(requests_of([] { name(0x100, "first"); }), 0u) << "the same name again";
	EXPECT_GT(requests_of([] { name(0x100, "second"); }), 0u) << "a new name";
	EXPECT_EQ(requests_of([] { name(0x100, "second"); }), 0u);

	char no_mail[] = "Mailbox None";
	char font[] = "StatusFont fixed";
	ASSERT_EQ(GoodiesParseConfig(no_mail), 1);
	ASSERT_EQ(GoodiesParseConfig(font), 1);
	LoadGoodiesFont();
	InitGoodies();
	ASSERT_GT(stwin_width, 0);
	EXPECT_GT(requests_of([] { RefreshGoodies(); }), 0u) << "the clock's first draw";
	EXPECT_EQ(requests_of([] { RefreshGoodies(); }), 0u) << "the clock as drawn";
	EXPECT_EQ(change_goody_colorset(1, 1), 1);
	EXPECT_GT(requests_of([] { RefreshGoodies(); }), 0u) << "new colours";
	win_width = 380;
	EXPECT_GT(requests_of([] { RefreshGoodies(); }), 0u) << "the bar's width changed";
	stwin_width = 0;

	TlocaleFont *aa = TlocaleLoadFont(dpy, (char *)"xft:DejaVu Sans:pixelsize=11", module_name);
	ASSERT_NE(aa, nullptr);
	ASSERT_NE(aa->tftf.tftfont, nullptr);
	TlocaleFont *core = ButtonFont;
	ButtonFont = SelButtonFont = aa;
	// a short title and two cut with an ellipsis: five texts
	name(0x100, "ab");
	configure(0x101, 0);
	name(0x101, "a title much too long for its button of the bar");
	configure(0x102, 0);
	name(0x102, "another title much too long for its button");
	auto whole_draw = [] {
		XClearWindow(dpy, win);
		return requests_of([] { DrawButtonArray(&buttons, 1, nullptr); });
	};
	unsigned long made_each_time = whole_draw();
	auto made = tarq_test::pixels24(dpy, win, 400, 21);
	TftKeepDrawState(dpy, win, true);
	unsigned long kept = whole_draw();
	EXPECT_EQ(tarq_test::pixels24(dpy, win, 400, 21), made);
	// a picture made and freed for each of the five texts, less the one picture kept
	EXPECT_LE(kept + 2 * 5 - 1, made_each_time);
	TftKeepDrawState(dpy, win, false);
	EXPECT_EQ(whole_draw(), made_each_time);
	EXPECT_EQ(tarq_test::pixels24(dpy, win, 400, 21), made);
	ButtonFont = SelButtonFont = core;
	TlocaleUnloadFont(dpy, aa);
	win_width = win_height = 0;
}

// A window gone moves the later buttons one slot on: the slots that show the same look as before are not drawn
// again, and slots left without a button show the background. The bar ends as a whole draw leaves it.
TEST_F(InProcess, AWindowGoneDrawsOnlyTheSlotsWhoseLookChanged)
{
	win_width = 400;
	win_height = 21;
	struct Case
	{
		const char *what;
		int slot_limit, windows, gone;
	} cases[] = {
		{"slots of 32, windows past the edge", 180, 20, 3},
		{"slots of 60, the last one left empty", 60, 4, 1},
	};
	for (const Case &c : cases)
	{
		button_width = c.slot_limit;
		InitArray(&buttons, 0, 0, 400, 21, 180);
		for (int i = 0; i < c.windows; i++)
		{
			configure(0x100 + i, 0);
			name(0x100 + i, i < 10 ? "same" : ("w" + std::to_string(i)).c_str());
		}
		int tw = buttons.tw;
		XClearWindow(dpy, win);
		draw_at_exposure_of_the_whole_bar();
		XClearWindow(dpy, win);
		unsigned long whole = requests_of([] { DrawButtonArray(&buttons, 1, nullptr); });
		unsigned long gone = requests_of([&] { packet(M_DESTROY_WINDOW, {0x100 + (unsigned long)c.gone, 0, 0}); });
		ASSERT_EQ(buttons.tw, tw) << c.what;
		EXPECT_LT(gone, whole / 2) << c.what;
		auto drawn = tarq_test::pixels24(dpy, win, 400, 21);
		XClearWindow(dpy, win);
		DrawButtonArray(&buttons, 1, nullptr);
		EXPECT_EQ(tarq_test::pixels24(dpy, win, 400, 21), drawn) << c.what;
		FreeList(&windows);
		InitList(&windows);
		FreeAllButtons(&buttons);
	}
	win_width = win_height = 0;
}
