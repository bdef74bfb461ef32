// Cursors: CursorStyle read back through XFixes on the root, the frame parts, icons and pan frames; glyphs, dot cursors, image files and colours; BusyCursor.
#include <gtest/gtest.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "PictureBase.h"
#include "cursor.h"
#include "fixture.h"
#include "in_child.h"
#include "screen.h"
#include "xserver.h"

using cmdservices_test::cursor_at;
using cmdservices_test::cursor_of;
using cmdservices_test::CursorShot;
using cmdservices_test::error_line;
using cmdservices_test::glyph_shot;
using cmdservices_test::run_line;

namespace {

// A spot of the root window that no test window covers.
constexpr int root_x = 5;
constexpr int root_y = 1015;

std::string cursor_error(const std::string &text)
{
	return error_line("CursorStyle", text);
}

class Cursors : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
	}
	void TearDown() override
	{
		run_line("CursorStyle ROOT");
	}
};

} // namespace

TEST_F(Cursors, EveryNameRestoresItsDefaultGlyph)
{
	const struct
	{
		const char *name;
		cursor_t cursor;
		unsigned int glyph;
	} cases[] = {
		{"POSITION", CRS_POSITION, XC_top_left_corner},
		{"TITLE", CRS_TITLE, XC_top_left_arrow},
		{"DEFAULT", CRS_DEFAULT, XC_top_left_arrow},
		{"SYS", CRS_SYS, XC_hand2},
		{"MOVE", CRS_MOVE, XC_fleur},
		{"RESIZE", CRS_RESIZE, XC_sizing},
		{"WAIT", CRS_WAIT, XC_watch},
		{"MENU", CRS_MENU, XC_top_left_arrow},
		{"SELECT", CRS_SELECT, XC_crosshair},
		{"DESTROY", CRS_DESTROY, XC_pirate},
		{"TOP", CRS_TOP, XC_top_side},
		{"RIGHT", CRS_RIGHT, XC_right_side},
		{"BOTTOM", CRS_BOTTOM, XC_bottom_side},
		{"LEFT", CRS_LEFT, XC_left_side},
		{"TOP_LEFT", CRS_TOP_LEFT, XC_top_left_corner},
		{"TOP_RIGHT", CRS_TOP_RIGHT, XC_top_right_corner},
		{"BOTTOM_LEFT", CRS_BOTTOM_LEFT, XC_bottom_left_corner},
		{"BOTTOM_RIGHT", CRS_BOTTOM_RIGHT, XC_bottom_right_corner},
		{"TOP_EDGE", CRS_TOP_EDGE, XC_top_side},
		{"RIGHT_EDGE", CRS_RIGHT_EDGE, XC_right_side},
		{"BOTTOM_EDGE", CRS_BOTTOM_EDGE, XC_bottom_side},
		{"LEFT_EDGE", CRS_LEFT_EDGE, XC_left_side},
		{"ROOT", CRS_ROOT, XC_left_ptr},
		{"stroke", CRS_STROKE, XC_plus},
	};

	EXPECT_EQ(Scr.TarqCursors[CRS_NONE], (Cursor)None);
	for (const auto &c : cases)
	{
		// first something else, then the name alone
		EXPECT_EQ(run_line(std::string("CursorStyle ") + c.name + " gumby"), "") << c.name;
		EXPECT_EQ(cursor_of(Scr.TarqCursors[c.cursor]), glyph_shot(XC_gumby)) << c.name;
		EXPECT_EQ(run_line(std::string("CursorStyle ") + c.name), "") << c.name;
		EXPECT_EQ(cursor_of(Scr.TarqCursors[c.cursor]), glyph_shot(c.glyph)) << c.name;
	}
}

TEST_F(Cursors, RootCursorChangesAtOnce)
{
	const struct
	{
		const char *line;
		unsigned int glyph;
	} cases[] = {
		{"CursorStyle ROOT fleur", XC_fleur},
		{"CursorStyle root WATCH", XC_watch},
		// the same glyph by its number
		{"CursorStyle Root 52", XC_fleur},
		{"CursorStyle ROOT 0", XC_X_cursor},
		{"CursorStyle ROOT 152", XC_xterm},
		{"CursorStyle ROOT", XC_left_ptr},
	};

	// the shots tell glyphs apart
	ASSERT_FALSE(glyph_shot(XC_fleur) == glyph_shot(XC_watch));
	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), "") << c.line;
		EXPECT_EQ(cursor_at(root_x, root_y), glyph_shot(c.glyph)) << c.line;
	}
}

TEST_F(Cursors, RefusedLinesKeepTheCursor)
{
	const struct
	{
		const char *line;
		std::string out;
	} cases[] = {
		{"CursorStyle", cursor_error("Bad cursor style")},
		{"CursorStyle NOSUCH fleur", cursor_error("Unknown cursor name NOSUCH")},
		{"CursorStyle ROOT 53", cursor_error("Bad cursor number 53")},
		{"CursorStyle ROOT 154", cursor_error("Bad cursor number 154")},
		{"CursorStyle ROOT -2", cursor_error("Bad cursor number -2")},
		{"CursorStyle ROOT no-such-cursor.xpm", cursor_error("Cursor no-such-cursor.xpm not found")},
	};

	run_line("CursorStyle ROOT fleur");
	Cursor before = Scr.TarqCursors[CRS_ROOT];
	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
		EXPECT_EQ(Scr.TarqCursors[CRS_ROOT], before) << c.line;
	}
	EXPECT_EQ(cursor_at(root_x, root_y), glyph_shot(XC_fleur));
}

TEST_F(Cursors, NoneIsInvisibleAndTinyIsOnePixel)
{
	run_line("CursorStyle ROOT None");
	CursorShot shot = cursor_at(root_x, root_y);
	ASSERT_EQ(shot.width, 1);
	ASSERT_EQ(shot.height, 1);
	EXPECT_EQ(shot.pixels[0] >> 24, 0u);
	run_line("CursorStyle ROOT tiny");
	shot = cursor_at(root_x, root_y);
	ASSERT_EQ(shot.width, 1);
	ASSERT_EQ(shot.height, 1);
	// one opaque black pixel
	EXPECT_EQ(shot.pixels[0] & 0xffffffffUL, 0xff000000UL);
}

TEST_F(Cursors, ImageFilesWithHotSpots)
{
	std::string dir = cmdservices_test::make_temp_dir();
	cmdservices_test::write_file(dir + "/arrow.xpm",
		"/* XPM */\nstatic char *arrow[] = {\n\"6 4 2 1 1 2\",\n\". c #ff0000\",\n\"# c #0000ff\",\n"
		"\"..##..\",\n\"..##..\",\n\"######\",\n\"......\"};\n");
	run_line("ImagePath " + dir);

	run_line("CursorStyle ROOT arrow.xpm 4 3");
	CursorShot shot = cursor_at(root_x, root_y);
	EXPECT_EQ(shot.width, 6);
	EXPECT_EQ(shot.height, 4);
	EXPECT_EQ(shot.xhot, 4);
	EXPECT_EQ(shot.yhot, 3);
	EXPECT_EQ(shot.pixels[0] & 0xffffffffUL, 0xffff0000UL);
	EXPECT_EQ(shot.pixels[2] & 0xffffffffUL, 0xff0000ffUL);
	// without numbers the hot spot comes from the file; the word after the file stays unread
	run_line("CursorStyle ROOT arrow.xpm");
	shot = cursor_at(root_x, root_y);
	EXPECT_EQ(shot.xhot, 1);
	EXPECT_EQ(shot.yhot, 2);
}

TEST_F(Cursors, RecolouringNeedsBothColours)
{
	// the one-pixel cursor shows its foreground (font glyphs may come from an image theme, which keeps
	// its own colours)
	const struct
	{
		const char *line;
		unsigned long pixel;
		std::string out;
	} cases[] = {
		{"CursorStyle ROOT tiny red blue", 0xffff0000UL, ""},
		{"CursorStyle ROOT tiny #00ff00 black", 0xff00ff00UL, ""},
		{"CursorStyle ROOT tiny red", 0xff000000UL, ""},
		// a colour that cannot be had leaves pixel 0 in its place, which was never allocated
		{"CursorStyle ROOT tiny nosuchcolour blue", 0xff000000UL, "Cannot parse color \"nosuchcolour\"\n"},
		{"CursorStyle ROOT tiny #0000ff nosuchcolour", 0xff0000ffUL, "Cannot parse color \"nosuchcolour\"\n"},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
		CursorShot shot = cursor_at(root_x, root_y);
		ASSERT_EQ(shot.pixels.size(), 1u) << c.line;
		EXPECT_EQ(shot.pixels[0] & 0xffffffffUL, c.pixel) << c.line;
	}
}

// On a display with a colour table the colours of a recolouring are allocated and given back; a colour
// that could not be had was never allocated and must not be given back.
TEST_F(Cursors, RecolouringWithABadColourOnAColourTableDisplay)
{
	tarq_test::XServer srv({"-screen", "0", "640x480x8"});

	tarq_test::in_child([&srv] {
		dpy = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(dpy, nullptr);
		Scr.screen = (unsigned long)DefaultScreen(dpy);
		Scr.Root = DefaultRootWindow(dpy);
		PictureInitCMap(dpy);
		Scr.TarqCursors = CreateCursors(dpy);
		Scr.PanFrameTop.win = Scr.PanFrameLeft.win = Scr.PanFrameRight.win = Scr.PanFrameBottom.win = None;
		for (const char *line : {"CursorStyle ROOT tiny nosuchcolour blue", "CursorStyle ROOT tiny red nosuchcolour",
			     "CursorStyle ROOT tiny red blue"})
		{
			run_line(line);
			// an X error ends the child
			XSync(dpy, False);
		}
	});
	// the server of this test set DISPLAY for itself: the other tests and their helpers use the default one
	tarq_test::default_display();
}

TEST_F(Cursors, FramePartsIconsAndPanFramesGetTheirCursors)
{
	TarqWindow *fw = cmdservices_test::make_record("handles", 100, 100, 200, 150, true);
	TarqWindow *plain = cmdservices_test::make_record("plain", 400, 100, 100, 100, false);
	XSetWindowAttributes attr = {};
	PanFrame *const pans[] = {&Scr.PanFrameTop, &Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameBottom};
	const int pan_x[] = {640, 0, 1275, 640};
	const int pan_y[] = {0, 512, 512, 1019};

	attr.override_redirect = True;
	Scr.nr_left_buttons = 1;
	Scr.nr_right_buttons = 1;
	XMapRaised(dpy, fw->wins.frame);
	XMapRaised(dpy, plain->wins.frame);
	for (int i = 0; i < 4; i++)
	{
		pans[i]->win = XCreateWindow(dpy, Scr.Root, pan_x[i] - 2, pan_y[i] - 2, 5, 5, 0, CopyFromParent,
			InputOnly, CopyFromParent, CWOverrideRedirect, &attr);
		XMapRaised(dpy, pans[i]->win);
	}
	// icon windows of an iconified window: the icon title is skipped when the window has none
	fw->flags.is_iconified = 1;
	fw->wins.icon_title_w = XCreateWindow(dpy, Scr.Root, 700, 300, 20, 20, 0, CopyFromParent, InputOnly,
		CopyFromParent, CWOverrideRedirect, &attr);
	fw->wins.icon_pixmap_w = XCreateWindow(dpy, Scr.Root, 700, 330, 20, 20, 0, CopyFromParent, InputOnly,
		CopyFromParent, CWOverrideRedirect, &attr);
	XMapRaised(dpy, fw->wins.icon_title_w);
	XMapRaised(dpy, fw->wins.icon_pixmap_w);

	const struct
	{
		const char *line;
		int x;
		int y;
		unsigned int glyph;
	} cases[] = {
		{"CursorStyle TOP_LEFT pirate", 102, 102, XC_pirate},
		{"CursorStyle BOTTOM_RIGHT gumby", 295, 245, XC_gumby},
		{"CursorStyle TOP heart", 200, 102, XC_heart},
		{"CursorStyle LEFT spider", 102, 200, XC_spider},
		{"CursorStyle SYS watch", 115, 115, XC_watch},
		{"CursorStyle SYS watch", 285, 115, XC_watch},
		{"CursorStyle TITLE boat", 200, 115, XC_boat},
		// the default cursor on the client area (through the frame interior) and on the icon picture
		{"CursorStyle DEFAULT dot", 200, 200, XC_dot},
		{"CursorStyle DEFAULT dot", 710, 340, XC_dot},
		{"CursorStyle TOP_EDGE draft_large", pan_x[0], pan_y[0], XC_draft_large},
		{"CursorStyle LEFT_EDGE sb_h_double_arrow", pan_x[1], pan_y[1], XC_sb_h_double_arrow},
		{"CursorStyle RIGHT_EDGE umbrella", pan_x[2], pan_y[2], XC_umbrella},
		{"CursorStyle BOTTOM_EDGE sailboat", pan_x[3], pan_y[3], XC_sailboat},
	};

	fw->flags.common.s.has_no_icon_title = 1;
	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), "") << c.line;
		EXPECT_EQ(cursor_at(c.x, c.y), glyph_shot(c.glyph)) << c.line;
	}
	// a window without handles and the icon title of a window without one keep their cursors
	CursorShot none_defined = cursor_at(root_x, root_y);
	EXPECT_EQ(cursor_at(450, 150), none_defined);
	EXPECT_EQ(cursor_at(710, 310), none_defined);
	// changing another cursor leaves the default cursor where it is
	run_line("CursorStyle MOVE fleur");
	EXPECT_EQ(cursor_at(200, 200), glyph_shot(XC_dot));

	run_line("CursorStyle DEFAULT");
	for (int i = 0; i < 4; i++)
	{
		XDestroyWindow(dpy, pans[i]->win);
		pans[i]->win = None;
	}
	cmdservices_test::destroy_record(fw);
	cmdservices_test::destroy_record(plain);
	Scr.nr_left_buttons = 0;
	Scr.nr_right_buttons = 0;
}

TEST_F(Cursors, BusyCursorSettings)
{
	const struct
	{
		int before;
		const char *line;
		int after;
		std::string out;
	} cases[] = {
		{0, "BusyCursor read on, wait off", 1, ""},
		{2, "BusyCursor read on, wait off", 1, ""},
		{0, "BusyCursor * on", 15, ""},
		{15, "BusyCursor DynamicMenu False, ModuleSynchronous n", 3, ""},
		{15, "BusyCursor *  no", 0, ""},
		{0, "BusyCursor wait yes, nosuch on, read t", 3,
			error_line("BusyCursor", "unknown context 'nosuch'")},
		{0, "BusyCursor wait on, read, dynamicmenu on", 2,
			error_line("BusyCursor", "error in boolean specification")},
		{0, "BusyCursor wait toggle, read on", 0, error_line("BusyCursor", "error in boolean specification")},
		{0, "BusyCursor read on,, wait on", 1, ""},
		{4, "BusyCursor", 4, ""},
	};

	for (const auto &c : cases)
	{
		Scr.BusyCursor = c.before;
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
		EXPECT_EQ(Scr.BusyCursor, c.after) << c.line;
	}
	Scr.BusyCursor = 0;
}
