// Decoration drawing on a private X server: frames client windows of its own, draws their title bars and borders, and reads the pixels back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pixels.h"
#include "wm_screen.h"
#include "xserver.h"

#include "Colorset.h"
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

	explicit Framed(int x, int y, const char *name = "xlogo")
	{
		client = XCreateWindow(cdpy, DefaultRootWindow(cdpy), 0, 0, 290, 170, 0, CopyFromParent, InputOutput,
			CopyFromParent, 0, nullptr);
		XSync(cdpy, False);
		setup_window_structure(&fw, client, nullptr);
		XWindowAttributes attr;
		EXPECT_TRUE(setup_window_attr(fw, &attr));
		fw->boundary_width = 5;
		fw->unshaped_boundary_width = 5;
		fw->title_thickness = 20;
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
		common_decorations_type cd;
		memset(&cd, 0, sizeof(cd));
		get_common_decorations(&cd, f.fw, PART_ALL, 0, 0, 1);
		titlebar_descr td;
		memset(&td, 0, sizeof(td));
		border_get_titlebar_descr(&cd, f.fw, PART_NONE, -1, PART_NONE, CLEAR_NONE, nullptr, nullptr, 0, &td);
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

} // namespace
