// Decoration drawing on a private X server: frames client windows of its own, draws their title bars and borders, and reads the pixels back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
// Xlibint.h defines these as macros
#undef min
#undef max

#include "pixels.h"
#include "wm_screen.h"
#include "xserver.h"

#include "Colorset.h"
#include "Gradient.h"
#include "PictureBase.h"
#include "Tlocale.h"
#include "add_window.h"
#include "border_draw.h"
#include "colorset.h"
#include "condrc.h"
#include "decor.h"
#include "events.h"
#include "execcontext.h"
#include "frame.h"
#include "frame_windows.h"
#include "functable.h"
#include "geometry.h"
#include "misc.h"
#include "move_resize.h"
#include "screen.h"

namespace {

Display *cdpy;
TlocaleFont *font;

void wm_setup()
{
	static bool done = false;
	if (done)
	{
		return;
	}
	done = true;
	tarq_test::default_display();
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	XMapWindow(dpy, Scr.NoFocusWin);
	InitVariables();
	UngrabEm(1);
	frame_init();
	Scr.nr_left_buttons = 2;
	Scr.nr_right_buttons = 1;
	cdpy = XOpenDisplay(nullptr);
	ASSERT_NE(cdpy, nullptr);
	font = TlocaleLoadFont(dpy, (char *)"fixed", (char *)"tarq");
	ASSERT_NE(font, nullptr);
}

Pixel rgb(uint32_t c)
{
	XColor x;
	x.red = (unsigned short)(((c >> 16) & 0xff) * 257);
	x.green = (unsigned short)(((c >> 8) & 0xff) * 257);
	x.blue = (unsigned short)((c & 0xff) * 257);
	x.flags = DoRed | DoGreen | DoBlue;
	XAllocColor(dpy, Pcmap, &x);
	return x.pixel;
}

const uint32_t kBack = 0x808080, kFore = 0x000000, kHilight = 0xffffff, kShadow = 0x404040;
const uint32_t kHiBack = 0x0000ff, kHiFore = 0xffff00, kHiHilight = 0x00ff00, kHiShadow = 0x004000;

// A framed, mapped client: border 5, a north title of 20, buttons 1 and 3 left and 2 right.
struct Framed
{
	Window client;
	TarqWindow *fw = nullptr;

	explicit Framed(int x, int y, const char *name = "xlogo", int title_thickness = 20)
	{
		client = XCreateWindow(cdpy, DefaultRootWindow(cdpy), 0, 0, 290, 170, 0, CopyFromParent, InputOutput,
			CopyFromParent, 0, nullptr);
		XSync(cdpy, False);
		setup_window_structure(&fw, client, nullptr);
		XWindowAttributes attr;
		EXPECT_TRUE(setup_window_attr(fw, &attr));
		fw->boundary_width = 5;
		fw->unshaped_boundary_width = 5;
		fw->title_thickness = (short)title_thickness;
		fw->corner_width = 25;
		fw->flags.has_title = 1;
		fw->flags.has_handles = 1;
		fw->nr_left_buttons = 2;
		fw->nr_right_buttons = 1;
		fw->hints.win_gravity = NorthWestGravity;
		fw->hints.width_inc = 1;
		fw->hints.height_inc = 1;
		fw->g.frame = {x, y, 300, 200};
		fw->decor = &Scr.DefaultDecor;
		fw->title_font = font;
		fw->title_text_offset = font->ascent;
		fw->visible_name = (char *)name;
		fw->cs = fw->cs_hi = fw->border_cs = fw->border_cs_hi = -1;
		fw->colors = {rgb(kFore), rgb(kBack), rgb(kHilight), rgb(kShadow)};
		fw->hicolors = {rgb(kHiFore), rgb(kHiBack), rgb(kHiHilight), rgb(kHiShadow)};
		fw->border_colors = fw->colors;
		fw->border_hicolors = fw->hicolors;
		setup_auxiliary_windows(fw, True, 0x7);
		XReparentWindow(dpy, client, fw->wins.parent, 0, 0);
		XMapWindow(dpy, client);
		frame_force_setup_window(fw, x, y, 300, 200, False);
		XMapSubwindows(dpy, fw->wins.frame);
		XMapWindow(dpy, fw->wins.frame);
		XSync(dpy, False);
	}

	~Framed()
	{
		if (Scr.Hilite == fw)
		{
			Scr.Hilite = nullptr;
		}
		XReparentWindow(dpy, client, Scr.Root, 0, 0);
		destroy_auxiliary_windows(fw, True);
		XSync(dpy, False);
		XDestroyWindow(cdpy, client);
		XSync(cdpy, False);
		free(fw);
	}

	void draw(int has_focus, window_parts parts = PART_ALL)
	{
		border_draw_decorations(fw, parts, has_focus, 1, CLEAR_ALL, nullptr, nullptr);
		XSync(dpy, False);
	}
};

std::string run(void (*handler)(F_CMD_ARGS), const std::string &args)
{
	std::vector<char> buf(args.begin(), args.end());
	buf.push_back(0);
	exec_context_t exc;
	memset(&exc, 0, sizeof(exc));
	cond_rc_t rc;
	memset(&rc, 0, sizeof(rc));
	testing::internal::CaptureStderr();
	handler(&rc, &exc, buf.data());
	fflush(stderr);
	return testing::internal::GetCapturedStderr();
}

// The title-bar description of an unfocused draw of fw with nothing pressed.
titlebar_descr unfocused_title_descr(TarqWindow *fw)
{
	common_decorations_type cd;
	memset(&cd, 0, sizeof(cd));
	get_common_decorations(&cd, fw, PART_ALL, 0, 0, 1);
	titlebar_descr td;
	memset(&td, 0, sizeof(td));
	border_get_titlebar_descr(&cd, fw, PART_NONE, -1, PART_NONE, CLEAR_NONE, nullptr, nullptr, 0, &td);
	return td;
}

class DecorDraw : public testing::Test
{
protected:
	void SetUp() override
	{
		wm_setup();
		DestroyTarqDecor(&Scr.DefaultDecor);
		InitTarqDecor(&Scr.DefaultDecor);
		Scr.cur_decor = nullptr;
		Scr.Hilite = nullptr;
		PressedW = None;
	}
	void TearDown() override
	{
		PressedW = None;
		DestroyTarqDecor(&Scr.DefaultDecor);
	}
};

TEST_F(DecorDraw, ColorsetTitleFaceShowsLeftOfTheText)
{
	alloc_colorset(7);
	Colorset[7].bg = rgb(0xff0000);
	Colorset[7].fg = rgb(0x000000);
	Colorset[7].hilite = rgb(0xffffff);
	Colorset[7].shadow = rgb(0x000000);
	Colorset[7].pixmap = None;
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	EXPECT_EQ(run(CMD_AddTitleStyle, "Colorset 7"), "");
	Framed f(100, 100);
	f.draw(0);
	// the text starts 10 pixels in: left of it the face's red covers the window's grey back colour
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 4, 10), 0xff0000u);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 0, 0), 0xff0000u);
	EXPECT_EQ(f.fw->decor_state.parts_drawn, (unsigned)PART_ALL);
	EXPECT_EQ(f.fw->decor_state.buttons_drawn, 0x7u);
}

TEST_F(DecorDraw, WindowColorsetAndGradientTitles)
{
	// the window's title colours come from its colorset: the flat title's background shows it
	alloc_colorset(7);
	Colorset[7].bg = rgb(0xff0000);
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	{
		Framed f(100, 100);
		f.fw->cs = f.fw->cs_hi = 7;
		f.fw->colors.back = f.fw->hicolors.back = Colorset[7].bg;
		f.draw(0);
		EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 4, 10), 0xff0000u);
		f.draw(1);
		EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 4, 10), 0xff0000u);
	}
	// a horizontal gradient runs over the whole title from the first colour to the last
	EXPECT_EQ(run(CMD_TitleStyle, "HGradient 16 red blue -- Flat"), "");
	Framed f(100, 100, nullptr);
	f.draw(0);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 0, 10), 0xff0000u);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, f.fw->title_length - 1, 10), 0x0000ffu);
}

TEST_F(DecorDraw, FocusMovesAndOnlyOneWindowIsDrawnFocused)
{
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	Framed a(10, 10), b(500, 10);
	a.draw(0);
	b.draw(0);
	auto title_back = [](Framed &f) { return tarq_test::rgb_at(dpy, f.fw->wins.title, 4, 10); };
	// a 5-pixel border: rows of the outer dark, hilight and half-transparent layers, then the inner
	// half-transparent layer, whose top edge leaves the border's background showing
	auto border_back = [](Framed &f) { return tarq_test::rgb_at(dpy, f.fw->wins.sides[0], 40, 3); };
	EXPECT_EQ(title_back(a), kBack);
	EXPECT_EQ(border_back(a), kBack);
	a.draw(1);
	EXPECT_EQ(Scr.Hilite, a.fw);
	EXPECT_EQ(title_back(a), kHiBack);
	EXPECT_EQ(border_back(a), kHiBack);
	EXPECT_EQ(title_back(b), kBack);
	b.draw(1);
	EXPECT_EQ(Scr.Hilite, b.fw);
	EXPECT_EQ(title_back(a), kBack);
	EXPECT_EQ(border_back(a), kBack);
	EXPECT_EQ(title_back(b), kHiBack);
	EXPECT_EQ(border_back(b), kHiBack);
	// the relief of the outer hilight layer follows the state too
	EXPECT_EQ(tarq_test::rgb_at(dpy, b.fw->wins.sides[0], 40, 1), kHiHilight);
	EXPECT_EQ(tarq_test::rgb_at(dpy, a.fw->wins.sides[0], 40, 1), kHilight);
}

TEST_F(DecorDraw, ButtonStyleChangesEveryFigureAndResetRestoresThem)
{
	Framed f(100, 300);
	f.draw(0);
	const int buttons[] = {0, 1, 2};
	std::vector<std::vector<unsigned long>> built_in;
	rectangle g[3];
	for (int i = 0; i < 3; i++)
	{
		g[i] = f.fw->g.frame;
		XWindowAttributes a;
		XGetWindowAttributes(dpy, f.fw->wins.button_w[buttons[i]], &a);
		g[i] = {a.x, a.y, a.width, a.height};
		ASSERT_GT(g[i].width, 4);
		built_in.push_back(tarq_test::pixels24(dpy, f.fw->wins.button_w[buttons[i]], g[i].width, g[i].height));
	}
	EXPECT_EQ(run(CMD_ButtonStyle, "all Vector 4 20x20@1 80x20@1 80x80@0 20x80@0"), "");
	f.draw(0);
	for (int i = 0; i < 3; i++)
	{
		Window w = f.fw->wins.button_w[buttons[i]];
		int W = g[i].width, H = g[i].height;
		EXPECT_NE(tarq_test::pixels24(dpy, w, W, H), built_in[i]) << "button " << buttons[i];
		// the top line is in the hilight colour, the right and bottom lines in the shadow colour, no left line
		EXPECT_EQ(tarq_test::rgb_at(dpy, w, W / 2, H * 20 / 100), kHilight) << "button " << buttons[i];
		EXPECT_EQ(tarq_test::rgb_at(dpy, w, W / 2, H * 80 / 100), kShadow) << "button " << buttons[i];
		EXPECT_EQ(tarq_test::rgb_at(dpy, w, W * 80 / 100, H / 2), kShadow) << "button " << buttons[i];
		EXPECT_EQ(tarq_test::rgb_at(dpy, w, W * 20 / 100, H / 2), kBack) << "button " << buttons[i];
	}
	EXPECT_EQ(run(CMD_ButtonStyle, "reset"), "");
	f.draw(0);
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(tarq_test::pixels24(dpy, f.fw->wins.button_w[buttons[i]], g[i].width, g[i].height),
			built_in[i])
			<< "button " << buttons[i];
	}
}

TEST_F(DecorDraw, PressedRaisedButtonIsDrawnSunk)
{
	Framed f(600, 300);
	f.draw(1);
	Window w = f.fw->wins.button_w[0];
	EXPECT_EQ(tarq_test::rgb_at(dpy, w, 0, 0), kHiHilight);
	PressedW = w;
	f.draw(1, PART_BUTTONS);
	EXPECT_EQ(tarq_test::rgb_at(dpy, w, 0, 0), kHiShadow);
	EXPECT_EQ(f.fw->decor_state.buttons_inverted, 0x1u);
	PressedW = None;
	f.draw(1, PART_BUTTONS);
	EXPECT_EQ(tarq_test::rgb_at(dpy, w, 0, 0), kHiHilight);
	EXPECT_EQ(f.fw->decor_state.buttons_inverted, 0x0u);
}

TEST_F(DecorDraw, TextLengthAndOffset)
{
	Framed f(100, 600);
	int L = f.fw->title_length;
	ASSERT_GT(L, 100);
	int w_x = TlocaleTextWidth(font, (char *)"x", 1);
	std::string longname((size_t)(L / w_x + 5), 'x');
	// between 4 and 10 pixels shorter than the title
	ASSERT_LE(w_x, 6);
	std::string nearly((size_t)((L - 4) / w_x), 'x');
	const struct
	{
		const char *name;
		int just;
		int want_length;
		int want_offset; // -1: centred
	} cases[] = {
		{"xlogo", JUST_LEFT, 5 * w_x, 10},
		{"xlogo", JUST_RIGHT, 5 * w_x, L - 5 * w_x - 10},
		{"xlogo", JUST_CENTER, 5 * w_x, -1},
		{longname.c_str(), JUST_LEFT, L - 4, -1},
		{nullptr, JUST_LEFT, 0, -1},
	};
	for (const auto &c : cases)
	{
		f.fw->visible_name = (char *)c.name;
		Scr.DefaultDecor.titlebar.just = (unsigned)c.just;
		titlebar_descr td = unfocused_title_descr(f.fw);
		EXPECT_EQ(td.length, c.want_length) << (c.name ? c.name : "(none)") << " " << c.just;
		int want = c.want_offset >= 0 ? c.want_offset : (L - c.want_length) / 2;
		EXPECT_EQ(td.offset, want < 2 ? 2 : want) << (c.name ? c.name : "(none)") << " " << c.just;
	}
	// a left-justified text with less than 10 pixels to spare starts at title_length - length, not at 10
	f.fw->visible_name = (char *)nearly.c_str();
	Scr.DefaultDecor.titlebar.just = JUST_LEFT;
	common_decorations_type cd;
	memset(&cd, 0, sizeof(cd));
	titlebar_descr td;
	memset(&td, 0, sizeof(td));
	border_get_titlebar_descr(&cd, f.fw, PART_NONE, -1, PART_NONE, CLEAR_NONE, nullptr, nullptr, 0, &td);
	ASSERT_GT(td.length + 10, L);
	EXPECT_EQ(td.offset, L - td.length);
	f.fw->visible_name = (char *)"xlogo";
}

// A name of tens of kilobytes is measured and drawn only as far as it can show (a prefix not much longer than
// the title), and the title looks as it does for any name too long for it.
TEST_F(DecorDraw, AHugeNameIsCutWhereItLeavesTheTitle)
{
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	Framed f(100, 600);
	int L = f.fw->title_length;
	int T = f.fw->title_thickness;
	int w_x = TlocaleTextWidth(font, (char *)"x", 1);
	std::string too_long((size_t)(L / w_x + 5), 'x');
	std::string huge((size_t)65536, 'x');
	std::vector<unsigned long> seen[2];
	int i = 0;
	for (const std::string *name : {&too_long, &huge})
	{
		f.fw->visible_name = (char *)name->c_str();
		titlebar_descr td = unfocused_title_descr(f.fw);
		EXPECT_EQ(td.length, L - 4) << name->size();
		if (name == &huge)
		{
			EXPECT_LT(td.text_bytes, 2 * L);
			EXPECT_GT(td.text_bytes * w_x, L);
			// the prefix drawn reaches at most about twice as far as the title and a line of the font
			EXPECT_LE(td.text_bytes * w_x, 2 * (L + font->height) + w_x);
		}
		else
		{
			EXPECT_EQ(td.text_bytes, (int)name->size());
		}
		f.draw(0);
		seen[i++] = tarq_test::pixels24(dpy, f.fw->wins.title, L, T);
	}
	EXPECT_TRUE(seen[0] == seen[1]);
	f.fw->visible_name = (char *)"xlogo";
}

TEST_F(DecorDraw, TitleStyledButtonsContinueTheBarBackground)
{
	// a tiled colorset picture whose 8-pixel bands tell columns apart
	const uint32_t bands[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
	Pixmap tile = XCreatePixmap(dpy, Scr.Root, 32, 4, Pdepth);
	GC gc = XCreateGC(dpy, tile, 0, nullptr);
	for (int b = 0; b < 4; b++)
	{
		XSetForeground(dpy, gc, rgb(bands[b]));
		XFillRectangle(dpy, tile, gc, b * 8, 0, 8, 4);
	}
	XFreeGC(dpy, gc);
	alloc_colorset(8);
	Colorset[8].pixmap = tile;
	Colorset[8].width = 32;
	Colorset[8].height = 4;
	Colorset[8].pixmap_type = PIXMAP_TILED;
	Colorset[8].bg = rgb(0x808080);
	EXPECT_EQ(run(CMD_TitleStyle, "Colorset 8 -- Flat"), "");
	EXPECT_EQ(run(CMD_ButtonStyle, "all Simple -- UseTitleStyle Flat"), "");
	Framed f(700, 500, nullptr);
	f.draw(0);
	Colorset[8].pixmap = None;
	XFreePixmap(dpy, tile);
	auto band_at = [&](int frame_x) { return bands[((frame_x - f.fw->boundary_width) % 32) / 8]; };
	auto window_x = [](Window w) {
		XWindowAttributes a;
		XGetWindowAttributes(dpy, w, &a);
		return a.x;
	};
	Window windows[] = {f.fw->wins.title, f.fw->wins.button_w[0], f.fw->wins.button_w[1], f.fw->wins.button_w[2]};
	for (Window w : windows)
	{
		int x0 = window_x(w);
		for (int i = 0; i < 16; i++)
		{
			EXPECT_EQ(tarq_test::rgb_at(dpy, w, i, 5), band_at(x0 + i)) << "window 0x" << std::hex << w << std::dec
																		<< " column " << i;
		}
	}
}

TEST_F(DecorDraw, StickLinesOfAStippledTitle)
{
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	Framed f(100, 900, "xlogo", 16);
	f.fw->flags.common.s.has_stippled_title = 1;
	Scr.DefaultDecor.titlebar.just = JUST_CENTER;
	f.draw(1);
	// thickness 16: three sunk lines at 3, 7 and 11 left and right of the text
	std::vector<uint32_t> column;
	for (int y = 0; y < 16; y++)
	{
		column.push_back(tarq_test::rgb_at(dpy, f.fw->wins.title, 8, y));
	}
	std::vector<uint32_t> want(16, kHiBack);
	for (int i : {3, 7, 11})
	{
		want[i] = kHiShadow;
		want[i + 1] = kHiHilight;
	}
	EXPECT_EQ(column, want);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, f.fw->title_length - 8, 7), kHiShadow);
	// a sticky window that has the no-sticky-stipple style has no lines
	f.fw->flags.common.is_sticky_across_pages = 1;
	f.fw->flags.common.s.has_no_sticky_stippled_title = 1;
	f.draw(1);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 8, 7), kHiBack);
}

TEST_F(DecorDraw, TitleBarPartsDue)
{
	TarqWindow fw;
	memset(&fw, 0, sizeof(fw));
	fw.decor = &Scr.DefaultDecor;
	// button index 3 exists but lies beyond the screen's one right button
	for (int i = 0; i < 4; i++)
	{
		fw.wins.button_w[i] = (Window)(100 + i);
	}
	rectangle frame_g = {0, 0, 300, 200};
	const unsigned drawn_lit = PART_ALL;
	const struct
	{
		unsigned parts_drawn, parts_lit, buttons_drawn, buttons_lit;
		int lit;
		unsigned use_inactive;
		window_parts force;
		unsigned want_parts, want_bmask;
	} cases[] = {
		// never drawn: everything that exists and is in use
		{0, 0, 0, 0, 1, 1, PART_NONE, PART_TITLE | PART_BUTTONS, 0x7},
		// drawn focused, now unfocused: the title and each button change state
		{drawn_lit, drawn_lit, 0xf, 0xf, 0, 1, PART_NONE, PART_TITLE | PART_BUTTONS, 0x7},
		// without inactive faces the states stay the same and nothing is due
		{drawn_lit, drawn_lit, 0xf, 0xf, 0, 0, PART_NONE, PART_NONE, 0},
		// nothing changed
		{drawn_lit, 0, 0xf, 0, 0, 1, PART_NONE, PART_NONE, 0},
		// forced buttons are still limited to the buttons in use
		{drawn_lit, 0, 0xf, 0, 0, 1, PART_BUTTONS, PART_BUTTONS, 0x7},
	};
	for (const auto &c : cases)
	{
		Scr.gs.use_inactive_buttons = c.use_inactive;
		fw.decor_state.parts_drawn = c.parts_drawn;
		fw.decor_state.parts_lit = c.parts_lit;
		fw.decor_state.buttons_drawn = c.buttons_drawn;
		fw.decor_state.buttons_lit = c.buttons_lit;
		common_decorations_type cd;
		memset(&cd, 0, sizeof(cd));
		titlebar_descr td;
		memset(&td, 0, sizeof(td));
		td.cd = &cd;
		td.layout.title_g = {45, 5, 200, 20};
		for (int i = 0; i < 4; i++)
		{
			td.layout.button_g[i] = {5 + 20 * i, 5, 20, 20};
		}
		td.old_layout = td.layout;
		border_get_titlebar_descr_state(&fw, PART_NONE, -1, CLEAR_NONE, c.lit, &td.tbstate);
		window_parts got = border_get_tb_parts_to_draw(&fw, &td, &frame_g, &frame_g, c.force);
		SCOPED_TRACE(testing::Message() << "drawn " << c.parts_drawn << " lit " << c.lit << " inactive "
										<< c.use_inactive << " force " << c.force);
		EXPECT_EQ((unsigned)got, c.want_parts);
		EXPECT_EQ(td.tbstate.draw_bmask, c.want_bmask);
		EXPECT_EQ(td.tbstate.max_bmask, 0x7u);
	}
	Scr.gs.use_inactive_buttons = 1;
}

TEST_F(DecorDraw, UpsideDownTitleWithDecorRotation)
{
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	EXPECT_EQ(run(CMD_TitleStyle, "MultiPixmap Main Solid red LeftEnd Solid green"), "");
	Scr.DefaultDecor.titlebar.just = JUST_LEFT;
	Framed f(600, 800);
	f.fw->title_text_rotation = ROTATION_180;
	f.fw->flags.common.s.use_title_decor_rotation = 1;
	int L = f.fw->title_length;
	common_decorations_type cd;
	memset(&cd, 0, sizeof(cd));
	titlebar_descr td;
	memset(&td, 0, sizeof(td));
	border_get_titlebar_descr(&cd, f.fw, PART_NONE, -1, PART_NONE, CLEAR_NONE, nullptr, nullptr, 0, &td);
	// upside-down text begins at the right end: left-justified text goes there, clear of the
	// 10-pixel left end piece (which lies at that end) by 12 pixels
	ASSERT_GT(td.length, 0);
	EXPECT_EQ(td.offset, L - td.length - 10 - 12);
	titlebar_descr before = td;
	border_rotate_titlebar_descr(f.fw, &td);
	EXPECT_TRUE(td.td_is_rotated);
	EXPECT_FALSE(td.has_an_upsidedown_rotation);
	EXPECT_EQ(td.offset, L - before.offset - before.length);
	EXPECT_EQ(td.left_end_length, 10);
	border_rotate_titlebar_descr(f.fw, &td);
	EXPECT_EQ(memcmp(&td.layout, &before.layout, sizeof(td.layout)), 0);
	EXPECT_EQ(td.offset, before.offset);
	EXPECT_FALSE(td.td_is_rotated);
	// drawn turned, then the finished pixmap is turned: the left end piece lands at the right end
	f.draw(0);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, L - 3, 10), 0x00ff00u);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 3, 10), 0xff0000u);
}

// A button in the title's style is drawn as the title is: with the decor rotation of a title turned upside
// down, the title's horizontal gradient runs from right to left over the button as over the title.
TEST_F(DecorDraw, TitleStyledButtonTurnsWithTheTitle)
{
	EXPECT_EQ(run(CMD_TitleStyle, "HGradient 16 red blue -- Flat"), "");
	EXPECT_EQ(run(CMD_ButtonStyle, "all Simple -- UseTitleStyle Flat"), "");
	Framed f(100, 400, nullptr);
	f.fw->title_text_rotation = ROTATION_180;
	f.fw->flags.common.s.use_title_decor_rotation = 1;
	f.draw(0);
	XWindowAttributes a;
	ASSERT_TRUE(XGetWindowAttributes(dpy, f.fw->wins.button_w[0], &a));
	ASSERT_GT(a.width, 2);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.title, 0, 10), 0x0000ffu);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.button_w[0], 0, 10), 0x0000ffu);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.button_w[0], a.width - 1, 10), 0xff0000u);
}

// The colours of the top rows (0..4) of the north side at column x.
std::vector<uint32_t> north_rows(Framed &f, int x)
{
	std::vector<uint32_t> v;
	for (int y = 0; y < 5; y++)
	{
		v.push_back(tarq_test::rgb_at(dpy, f.fw->wins.sides[0], x, y));
	}
	return v;
}

TEST_F(DecorDraw, BorderReliefPressedSunkAndMarks)
{
	Framed f(10, 500);
	f.fw->flags.common.s.has_depressable_border = 1;
	f.draw(0);
	// own layout of a 5-pixel border: dark, hilight, half-transparent (lit top), inner half-transparent, inner dark
	const std::vector<uint32_t> raised = {kShadow, kHilight, kHilight, kBack, kShadow};
	EXPECT_EQ(north_rows(f, 40), raised);
	// handle marks at both ends of the side: relief lines at the start, shadow lines at the end
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.sides[0], 0, 3), kHilight);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.sides[0], 1, 2), kHilight);
	XWindowAttributes a;
	XGetWindowAttributes(dpy, f.fw->wins.sides[0], &a);
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.sides[0], a.width - 1, 3), kShadow);

	// a pressed part of a depressable border swaps relief and shadow, except the inner dark line
	PressedW = f.fw->wins.sides[0];
	f.draw(0, PART_FRAME);
	const std::vector<uint32_t> pressed = {kHilight, kShadow, kShadow, kBack, kHilight};
	EXPECT_EQ(north_rows(f, 40), pressed);
	EXPECT_EQ(f.fw->decor_state.parts_inverted, (unsigned)PART_BORDER_N);
	PressedW = None;

	// a sunk border face swaps them everywhere
	EXPECT_EQ(run(CMD_BorderStyle, "Simple -- Sunk"), "");
	f.draw(0, PART_FRAME);
	EXPECT_EQ(north_rows(f, 40), pressed);
	EXPECT_EQ(f.fw->decor_state.parts_inverted, 0u);
	// a flat border face has no relief and no marks
	EXPECT_EQ(run(CMD_BorderStyle, "Simple -- Flat"), "");
	f.draw(0, PART_FRAME);
	EXPECT_EQ(north_rows(f, 40), std::vector<uint32_t>(5, kBack));
	EXPECT_EQ(tarq_test::rgb_at(dpy, f.fw->wins.sides[0], 0, 3), kBack);
}

TEST_F(DecorDraw, ColorsetBorderIsOnePictureCutIntoTheParts)
{
	const uint32_t bands[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
	Pixmap tile = XCreatePixmap(dpy, Scr.Root, 32, 4, Pdepth);
	GC gc = XCreateGC(dpy, tile, 0, nullptr);
	for (int b = 0; b < 4; b++)
	{
		XSetForeground(dpy, gc, rgb(bands[b]));
		XFillRectangle(dpy, tile, gc, b * 8, 0, 8, 4);
	}
	XFreeGC(dpy, gc);
	alloc_colorset(8);
	Colorset[8].pixmap = tile;
	Colorset[8].width = 32;
	Colorset[8].height = 4;
	Colorset[8].pixmap_type = PIXMAP_TILED;
	Colorset[8].bg = rgb(0x808080);
	EXPECT_EQ(run(CMD_BorderStyle, "Colorset 8 -- Flat"), "");
	Framed f(400, 500);
	f.draw(0);
	Colorset[8].pixmap = None;
	XFreePixmap(dpy, tile);
	// every part shows the frame-wide picture at its own place
	Window parts[] = {f.fw->wins.sides[0], f.fw->wins.corners[1], f.fw->wins.sides[2], f.fw->wins.corners[3]};
	for (Window w : parts)
	{
		XWindowAttributes a;
		XGetWindowAttributes(dpy, w, &a);
		// rows inside the border strip: the client covers the inner part of a corner
		int row = (a.y > 0) ? a.height - 3 : 2;
		for (int i = 0; i < 12; i++)
		{
			EXPECT_EQ(tarq_test::rgb_at(dpy, w, i, row), bands[((a.x + i) % 32) / 8])
				<< "window 0x" << std::hex << w << std::dec << " column " << i;
		}
	}
}

// Lays out a MultiPixmap face whose beside-text and end parts are pictures of the given widths (0: none).
titlebar_descr mp_layout(int L, int length, int just, const int widths[4], int bar_height = 20)
{
	const int parts[4] = {TBMP_LEFT_OF_TEXT, TBMP_RIGHT_OF_TEXT, TBMP_LEFT_END, TBMP_RIGHT_END};
	TarqPicture pics[4];
	TarqPicture *pm[TBMP_NUM_PIXMAPS] = {};
	TarqAcs acs[TBMP_NUM_PIXMAPS];
	Pixel pixels[TBMP_NUM_PIXMAPS] = {};
	for (auto &a : acs)
	{
		a = {-1, 100};
	}
	for (int k = 0; k < 4; k++)
	{
		memset(&pics[k], 0, sizeof(pics[k]));
		pics[k].width = (unsigned)widths[k];
		pics[k].height = (unsigned)bar_height;
		pm[parts[k]] = widths[k] > 0 ? &pics[k] : nullptr;
	}
	DecorFace df;
	memset(&df, 0, sizeof(df));
	df.style.face_type = MultiPixmap;
	df.u.mp.pixmaps = pm;
	df.u.mp.acs = acs;
	df.u.mp.pixels = pixels;
	TarqWindow fw;
	memset(&fw, 0, sizeof(fw));
	TarqDecor decor;
	memset(&decor, 0, sizeof(decor));
	decor.titlebar.just = (unsigned)just;
	fw.decor = &decor;
	fw.title_length = (short)L;
	titlebar_descr td;
	memset(&td, 0, sizeof(td));
	td.layout.title_g = {30, 5, L, bar_height};
	td.bar_g = {5, 5, L + 60, bar_height};
	td.left_buttons_g = {5, 5, 25, bar_height};
	td.right_buttons_g = {30 + L, 5, 35, bar_height};
	td.length = length;
	td.offset = just == JUST_LEFT ? 10 : just == JUST_RIGHT ? L - length - 10 : (L - length) / 2;
	border_mp_get_titlebar_descr(&fw, &td, &df);
	return td;
}

TEST(MultiPixmapLayout, PiecesTextPlaceAndMainAreas)
{
	const struct
	{
		int L, length, just;
		int widths[4]; // left of text, right of text, left end, right end
		int want_lot, want_rot, want_le, want_re, want_offset;
	} cases[] = {
		// a left end of 20 and a left-of-text piece of 10 push left-justified text to 42
		{200, 50, JUST_LEFT, {10, 0, 20, 0}, 10, 0, 20, 0, 42},
		// pieces that do not fit with the under-text area and 14 pixels are dropped in order
		{100, 40, JUST_LEFT, {30, 30, 10, 10}, 30, 0, 0, 0, 42},
		// text longer than the title fills it and is centred whatever the justification
		{100, 96, JUST_LEFT, {0, 0, 0, 0}, 0, 0, 0, 0, 2},
		// right-justified text stays clear of the right end and its piece
		{200, 50, JUST_RIGHT, {0, 10, 0, 20}, 0, 10, 0, 20, 200 - 50 - 20 - 10 - 12},
	};
	for (const auto &c : cases)
	{
		titlebar_descr td = mp_layout(c.L, c.length, c.just, c.widths);
		SCOPED_TRACE(testing::Message() << "L " << c.L << " length " << c.length << " just " << c.just);
		EXPECT_EQ(td.left_of_text_length, c.want_lot);
		EXPECT_EQ(td.right_of_text_length, c.want_rot);
		EXPECT_EQ(td.left_end_length, c.want_le);
		EXPECT_EQ(td.right_end_length, c.want_re);
		EXPECT_EQ(td.offset, c.want_offset);
		int under = c.length + 10 > c.L ? c.L : c.length + 10;
		int before = td.offset - (under - c.length) / 2;
		EXPECT_EQ(td.under_text_g.x, before);
		EXPECT_EQ(td.under_text_g.width, under);
		EXPECT_EQ(td.left_main_g.width, before);
		EXPECT_EQ(td.right_main_g.x, before + under);
		EXPECT_EQ(td.right_main_g.width, c.L - before - under);
		// the full main areas carry on over the buttons of their side, in frame coordinates
		EXPECT_EQ(td.full_left_main_g.x, 5);
		EXPECT_EQ(td.full_left_main_g.width, before + 25);
		EXPECT_EQ(td.full_right_main_g.x, 5 + before + 25 + under);
		EXPECT_EQ(td.full_right_main_g.width, c.L - before - under + 35);
	}
	// a colorset part of a bar 16 pixels high is 8 pixels long
	titlebar_descr td;
	memset(&td, 0, sizeof(td));
	td.bar_g = {0, 0, 300, 16};
	TarqAcs acs[TBMP_NUM_PIXMAPS];
	for (auto &a : acs)
	{
		a = {-1, 100};
	}
	acs[TBMP_LEFT_END].cs = 3;
	EXPECT_EQ(border_mp_get_length(&td, nullptr, acs, 0, TBMP_LEFT_END), 8);
	EXPECT_EQ(border_mp_get_length(&td, nullptr, acs, 0, TBMP_RIGHT_END), 0);
}

TEST_F(DecorDraw, MultiPixmapTitleDrawsItsParts)
{
	EXPECT_EQ(run(CMD_TitleStyle, "-- Flat"), "");
	EXPECT_EQ(run(CMD_TitleStyle, "MultiPixmap Main Solid red LeftEnd Solid green RightOfText Solid yellow"), "");
	Scr.DefaultDecor.titlebar.just = JUST_LEFT;
	Framed f(100, 800);
	f.draw(0);
	Window t = f.fw->wins.title;
	// the left end is half the 20-pixel bar long; the text starts 12 pixels after it
	EXPECT_EQ(tarq_test::rgb_at(dpy, t, 3, 10), 0x00ff00u);
	EXPECT_EQ(tarq_test::rgb_at(dpy, t, 12, 10), 0xff0000u);
	EXPECT_EQ(tarq_test::rgb_at(dpy, t, f.fw->title_length - 3, 10), 0xff0000u);
	int w_x = TlocaleTextWidth(font, (char *)"x", 1);
	int text_end = 22 + 5 * w_x;
	// the under-text area reaches 5 pixels past the text; the right-of-text piece follows it
	EXPECT_EQ(tarq_test::rgb_at(dpy, t, text_end + 5 + 2, 10), 0xffff00u);
	EXPECT_EQ(tarq_test::rgb_at(dpy, t, text_end + 5 + 12, 10), 0xff0000u);
}

// The bytes of pixmaps the server holds for the client owning resource id, window backgrounds included, as
// the X-Resource extension counts them; asked on another connection, so measured from outside that client.
unsigned long long client_pixmap_bytes(Display *d, XID id)
{
	int op = 0, ev = 0, err = 0;
	if (!XQueryExtension(d, "X-Resource", &op, &ev, &err))
	{
		ADD_FAILURE() << "the server has no X-Resource extension";
		return 0;
	}
	struct PixmapBytesRequest
	{
		CARD8 major;
		CARD8 minor;
		CARD16 length;
		CARD32 client;
	};
	struct PixmapBytesReply
	{
		BYTE type;
		CARD8 pad1;
		CARD16 sequence;
		CARD32 length;
		CARD32 bytes;
		CARD32 bytes_overflow;
		CARD32 pad[4];
	};
	LockDisplay(d);
	auto *req = (PixmapBytesRequest *)_XGetRequest(d, 3, sizeof(PixmapBytesRequest));
	req->major = (CARD8)op;
	req->minor = 3; // QueryClientPixmapBytes
	req->client = (CARD32)id;
	PixmapBytesReply rep;
	memset(&rep, 0, sizeof(rep));
	Status ok = _XReply(d, (xReply *)&rep, 0, xTrue);
	UnlockDisplay(d);
	SyncHandle();
	EXPECT_TRUE(ok);
	return ((unsigned long long)rep.bytes_overflow << 32) | rep.bytes;
}

// The on-screen pixels of the title, the sides and the corners of f, each window's visible part row by row.
std::vector<unsigned long> visible_decor_pixels(Framed &f)
{
	std::vector<Window> wins = {f.fw->wins.title};
	for (int i = 0; i < 4; i++)
	{
		wins.push_back(f.fw->wins.sides[i]);
		wins.push_back(f.fw->wins.corners[i]);
	}
	std::vector<unsigned long> v;
	for (Window w : wins)
	{
		XWindowAttributes a;
		XGetWindowAttributes(dpy, w, &a);
		if (a.map_state != IsViewable)
		{
			continue;
		}
		int rx = 0, ry = 0;
		Window child;
		XTranslateCoordinates(dpy, w, Scr.Root, 0, 0, &rx, &ry, &child);
		int left = std::max(0, -rx), top = std::max(0, -ry);
		int right = std::min(a.width, Scr.MyDisplayWidth - rx), bottom = std::min(a.height, Scr.MyDisplayHeight - ry);
		if (right <= left || bottom <= top)
		{
			continue;
		}
		XImage *im = XGetImage(dpy, w, left, top, (unsigned)(right - left), (unsigned)(bottom - top), AllPlanes, ZPixmap);
		for (int y = 0; y < bottom - top; y++)
		{
			for (int x = 0; x < right - left; x++)
			{
				v.push_back(XGetPixel(im, x, y) & 0xffffff);
			}
		}
		XDestroyImage(im);
	}
	return v;
}

// What the decorations of f may hold, at 4 bytes a pixel: along each axis a window no longer than the screen
// counts whole, a longer one only as far as it lies on the screen (at least 1).
unsigned long long visible_decor_bytes(Framed &f)
{
	std::vector<Window> wins = {f.fw->wins.title};
	for (int i = 0; i < 4; i++)
	{
		wins.push_back(f.fw->wins.sides[i]);
		wins.push_back(f.fw->wins.corners[i]);
	}
	for (Window b : f.fw->wins.button_w)
	{
		if (b != None)
		{
			wins.push_back(b);
		}
	}
	unsigned long long bytes = 0;
	for (Window w : wins)
	{
		XWindowAttributes a;
		XGetWindowAttributes(dpy, w, &a);
		int rx = 0, ry = 0;
		Window child;
		XTranslateCoordinates(dpy, w, Scr.Root, 0, 0, &rx, &ry, &child);
		long long vw = a.width <= Scr.MyDisplayWidth ? a.width
			: std::min(rx + a.width, Scr.MyDisplayWidth) - std::max(rx, 0);
		long long vh = a.height <= Scr.MyDisplayHeight ? a.height
			: std::min(ry + a.height, Scr.MyDisplayHeight) - std::max(ry, 0);
		bytes += 4ull * (unsigned long long)std::max(vw, 1ll) * (unsigned long long)std::max(vh, 1ll);
	}
	return bytes;
}

TEST_F(DecorDraw, AFrameLargerThanTheScreenIsDrawnOnlyWhereItShows)
{
	EXPECT_EQ(run(CMD_TitleStyle, "HGradient 16 red blue"), "");
	const int W = Scr.MyDisplayWidth, H = Scr.MyDisplayHeight;
	const unsigned long long before = client_pixmap_bytes(cdpy, Scr.NoFocusWin);
	Framed f(100, 100, "huge");
	// the reference: the same frame drawn whole, as if the screen reached past it
	auto drawn_whole = [&](int x, int y) {
		Scr.MyDisplayWidth = Scr.MyDisplayHeight = 40000;
		frame_force_setup_window(f.fw, x, y, 32767, 32767, False);
		f.draw(0);
		Scr.MyDisplayWidth = W;
		Scr.MyDisplayHeight = H;
		return visible_decor_pixels(f);
	};
	// bounded: the frame starts inside the screen, so its pixmaps hold no more than the screen's part of it
	struct Case
	{
		int x, y;
		bool bounded;
	} cases[] = {{50, 40, true}, {W - 30, 10, true}, {-300, 30, false}, {40, -300, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "frame at " << c.x << "," << c.y);
		const std::vector<unsigned long> expected = drawn_whole(c.x, c.y);
		ASSERT_GT(expected.size(), 0u);
		frame_force_setup_window(f.fw, c.x, c.y, 32767, 32767, False);
		f.draw(0);
		EXPECT_EQ(visible_decor_pixels(f), expected);
		if (c.bounded)
		{
			EXPECT_LE(client_pixmap_bytes(cdpy, Scr.NoFocusWin) - before, visible_decor_bytes(f));
		}
	}
	// the gradient's colours are those of the whole 32767-pixel title at each place that shows
	frame_force_setup_window(f.fw, 50, 40, 32767, 32767, False);
	f.draw(0);
	titlebar_descr td = unfocused_title_descr(f.fw);
	rectangle tg = td.layout.title_g;
	DecorFace *df = &Scr.DefaultDecor.titlebar.state[td.tbstate.tstate];
	ASSERT_EQ(df->style.face_type, GradientButton);
	for (int x : {3, 400, W - 200})
	{
		Pixel p = df->u.grad.xcs[GradientColorIndex('H', x, 10, tg.width, tg.height, df->u.grad.npixels)].pixel;
		EXPECT_EQ(tarq_test::pixel_at(dpy, f.fw->wins.title, x, 10) & 0xffffff, p & 0xffffff) << x;
	}
	// a move brings other parts of the frame onto the screen, and they are drawn
	const std::vector<unsigned long> expected = drawn_whole(-5000, 30);
	frame_force_setup_window(f.fw, 50, 40, 32767, 32767, False);
	f.draw(0);
	frame_setup_window(f.fw, -5000, 30, 32767, 32767, False);
	XSync(dpy, False);
	EXPECT_EQ(visible_decor_pixels(f), expected);
}

// A frame drawn only where it shows, then resized so that parts of an unchanged size come onto the screen (the far
// side and its corners, a title that a resize from the top brings down), shows them drawn as a frame drawn whole
// at the new size shows them.
TEST_F(DecorDraw, AResizeOfAFrameDrawnInPartDrawsWhatComesOntoTheScreen)
{
	EXPECT_EQ(run(CMD_TitleStyle, "HGradient 16 red blue"), "");
	const int W = Scr.MyDisplayWidth, H = Scr.MyDisplayHeight;
	Framed f(100, 100, "resized");
	struct Case
	{
		const char *name;
		rectangle from, to;
	} cases[] = {
		{"narrower", {50, 40, W + 400, 300}, {50, 40, W - 300, 300}},
		{"lower", {50, 40, 400, H + 400}, {50, 40, 400, H - 300}},
		{"down from the top", {50, -100, 400, H + 400}, {50, 40, 400, H + 260}},
		{"in from the left", {-W - 300, 40, 2 * W + 400, 300}, {50, 40, W + 50, 300}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		frame_force_setup_window(f.fw, c.to.x, c.to.y, c.to.width, c.to.height, False);
		f.draw(0);
		const std::vector<unsigned long> expected = visible_decor_pixels(f);
		ASSERT_GT(expected.size(), 0u);
		frame_force_setup_window(f.fw, c.from.x, c.from.y, c.from.width, c.from.height, False);
		f.draw(0);
		frame_setup_window(f.fw, c.to.x, c.to.y, c.to.width, c.to.height, False);
		XSync(dpy, False);
		const std::vector<unsigned long> shown = visible_decor_pixels(f);
		ASSERT_EQ(shown.size(), expected.size());
		size_t differ = 0;
		for (size_t i = 0; i < shown.size(); i++)
		{
			differ += shown[i] != expected[i];
		}
		EXPECT_EQ(differ, 0u) << "of " << shown.size() << " pixels";
	}
}

// A frame larger than the screen that slides in steps shows at its end the parts the slide brought onto the
// screen drawn, as the same frame drawn whole at that place shows them.
TEST_F(DecorDraw, ASlideOfAFrameDrawnInPartDrawsWhatComesOntoTheScreen)
{
	EXPECT_EQ(run(CMD_TitleStyle, "HGradient 16 red blue"), "");
	const int W = Scr.MyDisplayWidth, H = Scr.MyDisplayHeight;
	Framed f(100, 100, "slid");
	// the functions the window's hints allow: all
	f.fw->functions = ~0;
	Scr.MyDisplayWidth = Scr.MyDisplayHeight = 40000;
	frame_force_setup_window(f.fw, -5000, 30, 32767, 32767, False);
	f.draw(0);
	Scr.MyDisplayWidth = W;
	Scr.MyDisplayHeight = H;
	const std::vector<unsigned long> expected = visible_decor_pixels(f);
	ASSERT_GT(expected.size(), 0u);
	frame_force_setup_window(f.fw, 50, 40, 32767, 32767, False);
	f.draw(0);
	// as AnimatedMove does: the slide, then the frame set to where it ended
	AnimatedMoveTarqWindow(f.fw, f.fw->wins.frame, -1, -1, -5000, 30, False, 0, nullptr);
	ASSERT_EQ(f.fw->g.frame.x, -5000) << "the frame did not slide";
	frame_setup_window(f.fw, -5000, 30, 32767, 32767, True);
	XSync(dpy, False);
	EXPECT_TRUE(visible_decor_pixels(f) == expected) << "the parts the slide brought onto the screen";
}

} // namespace
