// Window geometry without an X server: borders, gravity conversions, shading, title size, pages, size constraints and icon geometry.
#include <gtest/gtest.h>

#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "geometry.h"
#include "screen.h"

namespace {

// A bordered window with a north title and hints that allow any size.
struct Win
{
	// Value-initialised, so flags and sizes the constructor leaves alone start at zero. The
	// constructor stores the addresses of decor and font in this member, so a copied Win would
	// still point into the object it was copied from; the tests build theirs in place.
	TarqWindow fw{};
	TarqDecor decor{};
	TlocaleFont font{};

	// The defaults make the frame 2 * 5 = 10 pixels wider and 2 * 5 + 20 = 30 pixels taller than
	// the client; the 390 x 270 clients inside 400 x 300 frames below follow from this.
	Win(int bw = 5, int title = 20, bool has_title = true)
	{
		fw.boundary_width = (short)bw;
		fw.unshaped_boundary_width = (short)bw;
		fw.title_thickness = (short)title;
		fw.flags.has_title = has_title;
		fw.flags.common.title_dir = DIR_N;
		fw.hints.min_width = 1;
		fw.hints.min_height = 1;
		fw.hints.max_width = 32767;
		fw.hints.max_height = 32767;
		fw.hints.width_inc = 1;
		fw.hints.height_inc = 1;
		// These limits apply to the whole frame, borders included, while the limits in hints apply
		// to the client. A limit of 210 with 10 pixels of border therefore allows a client of 200.
		fw.max_window_width = 32767;
		fw.max_window_height = 32767;
		fw.decor = &decor;
		fw.title_font = &font;
	}
};

bool same(const rectangle &a, const rectangle &b)
{
	return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

::testing::AssertionResult rect_is(const rectangle &r, int x, int y, int w, int h)
{
	rectangle e = {x, y, w, h};
	if (same(r, e))
	{
		return ::testing::AssertionSuccess();
	}
	// Returning a result object instead of asserting here lets EXPECT_TRUE report the caller's
	// line together with both rectangles.
	return ::testing::AssertionFailure() << "got (" << r.x << "," << r.y << "," << r.width << "," << r.height
		<< "), expected (" << x << "," << y << "," << w << "," << h << ")";
}

void set_screen(int w, int h, int vx, int vy)
{
	// Scr is global and outlives a test. Tests that move the viewport off the origin set it back
	// as their last step, and since EXPECT failures do not leave the function, that step also runs
	// after a failed check.
	Scr.MyDisplayWidth = w;
	Scr.MyDisplayHeight = h;
	Scr.Vx = vx;
	Scr.Vy = vy;
}

} // namespace

TEST(Borders, TitleThicknessGoesToTheTitleSide)
{
	struct
	{
		int dir;
		// A plain side is 5 wide, the side carrying the title 5 + 20 = 25. total_size adds
		// opposite sides, so a north title gives 10 x 30.
		int left, top, right, bottom;
	} rows[] = {
		{DIR_N, 5, 25, 5, 5},
		{DIR_E, 5, 5, 25, 5},
		{DIR_S, 5, 5, 5, 25},
		{DIR_W, 25, 5, 5, 5},
	};
	for (const auto &r : rows)
	{
		Win w;
		w.fw.flags.common.title_dir = r.dir;
		size_borders b;
		get_window_borders(&w.fw, &b);
		EXPECT_EQ(b.top_left.width, r.left) << r.dir;
		EXPECT_EQ(b.top_left.height, r.top) << r.dir;
		EXPECT_EQ(b.bottom_right.width, r.right) << r.dir;
		EXPECT_EQ(b.bottom_right.height, r.bottom) << r.dir;
		EXPECT_EQ(b.total_size.width, r.left + r.right) << r.dir;
		EXPECT_EQ(b.total_size.height, r.top + r.bottom) << r.dir;
		get_window_borders_no_title(&w.fw, &b);
		EXPECT_EQ(b.total_size.width, 10);
		EXPECT_EQ(b.total_size.height, 10);
	}
	// Thickness 20 is still stored here; has_title decides whether it counts, so the height is 10
	// and not 30.
	Win untitled(5, 20, false);
	size_borders b;
	get_window_borders(&untitled.fw, &b);
	EXPECT_EQ(b.total_size.height, 10);
}

TEST(Borders, ShapedClientUsesNoBorderButRemembersTheStylesWidth)
{
	Win w;
	// Set before the call, because set_window_border_size picks the effective width from this
	// flag: 0 for a shaped client, with the requested 7 kept aside.
	w.fw.wShaped = 1;
	set_window_border_size(&w.fw, 7);
	EXPECT_EQ(w.fw.boundary_width, 0);
	EXPECT_EQ(w.fw.unshaped_boundary_width, 7);
	w.fw.wShaped = 0;
	set_window_border_size(&w.fw, 7);
	EXPECT_EQ(w.fw.boundary_width, 7);
	// A negative width is clamped to 0 in both fields, and a zero border counts as minimal.
	set_window_border_size(&w.fw, -3);
	EXPECT_EQ(w.fw.boundary_width, 0);
	EXPECT_EQ(w.fw.unshaped_boundary_width, 0);
	EXPECT_TRUE(is_window_border_minimal(&w.fw));
}

TEST(Gravity, NakedGeometryNamesTheGravitysFramePixel)
{
	Win w;
	rectangle frame = {100, 100, 400, 300};
	rectangle r;
	gravity_get_naked_geometry(NorthWestGravity, &w.fw, &r, &frame);
	EXPECT_TRUE(rect_is(r, 100, 100, 390, 270));
	// For south-east the position is the frame's last pixel, 100 + 400 - 1 = 499 and 100 + 300 - 1
	// = 399, while the size is the client's. x and y are thus not the client's origin.
	gravity_get_naked_geometry(SouthEastGravity, &w.fw, &r, &frame);
	EXPECT_TRUE(rect_is(r, 499, 399, 390, 270));
	// (g + 1) * (w - 1) / 2 for the centre: 399 / 2 truncated.
	gravity_get_naked_geometry(CenterGravity, &w.fw, &r, &frame);
	// Vertically 299 / 2 truncates to 149, giving 249.
	EXPECT_TRUE(rect_is(r, 299, 249, 390, 270));

	rectangle client = {0, 0, 390, 270};
	// The lower right corner stays put, so the extra 10 x 30 pixels push the origin to -10, -30.
	gravity_add_decoration(SouthEastGravity, &w.fw, &r, &client);
	EXPECT_TRUE(rect_is(r, -10, -30, 400, 300));

	// The backed-up border counts on both sides: 390 + 2 * 2 - 1 = 393 and 270 + 2 * 2 - 1 = 273
	// come off the reference pixel. The variant without it takes off 389 and 269.
	w.fw.attr_backup.border_width = 2;
	rectangle ref = {499, 399, 390, 270};
	gravity_translate_to_northwest_geometry(SouthEastGravity, &w.fw, &r, &ref);
	EXPECT_TRUE(rect_is(r, 499 - 393, 399 - 273, 390, 270));
	// Input and output are the same rectangle here, so the function must not read a field after
	// overwriting it.
	gravity_translate_to_northwest_geometry_no_bw(SouthEastGravity, &w.fw, &ref, &ref);
	EXPECT_TRUE(rect_is(ref, 499 - 389, 399 - 269, 390, 270));
}

TEST(Shading, ShadedRectanglePerDirection)
{
	struct
	{
		int dir;
		// A shaded axis shrinks to what the borders need: 25 + 5 = 30 rows or 5 + 5 = 10 columns.
		// South and east move the origin to keep the far edge, 100 + 300 - 30 = 370 and 100 + 400
		// - 10 = 490; a diagonal shrinks both axes.
		int x, y, w, h;
	} rows[] = {
		{DIR_N, 100, 100, 400, 30},
		{DIR_S, 100, 370, 400, 30},
		{DIR_E, 490, 100, 10, 300},
		{DIR_W, 100, 100, 10, 300},
		{DIR_SE, 490, 370, 10, 30},
		{DIR_NW, 100, 100, 10, 30},
	};
	for (const auto &r : rows)
	{
		Win w;
		rectangle big = {100, 100, 400, 300};
		rectangle small;
		get_shaded_geometry_with_dir(&w.fw, &small, &big, (direction_t)r.dir);
		EXPECT_TRUE(rect_is(small, r.x, r.y, r.w, r.h)) << "dir " << r.dir;
		// The direction is an argument of this one query and must not stay behind in the window's
		// own state.
		EXPECT_EQ(w.fw.flags.shaded_dir, 0u);
	}
	// Without border and title one pixel is kept; south and east keep the far edge.
	Win bare(0, 0, false);
	rectangle big = {10, 10, 50, 40};
	rectangle small;
	get_shaded_geometry_with_dir(&bare.fw, &small, &big, DIR_N);
	EXPECT_TRUE(rect_is(small, 10, 10, 50, 1));
	get_shaded_geometry_with_dir(&bare.fw, &small, &big, DIR_S);
	EXPECT_TRUE(rect_is(small, 10, 49, 50, 1));
	get_shaded_geometry_with_dir(&bare.fw, &small, &big, DIR_E);
	EXPECT_TRUE(rect_is(small, 59, 10, 1, 40));
}

TEST(Shading, StoredGeometryKeepsTheUnshadedExtent)
{
	set_screen(1280, 1024, 1280, 0);
	Win w;
	// Stored positions count from the desktop's origin, frame positions from the viewport. With
	// the viewport at 1280, frame x 100 is stored as 1380.
	w.fw.g.normal = {1380, 100, 400, 300};
	w.fw.flags.is_window_shaded = 1;
	w.fw.flags.shaded_dir = DIR_S;
	// Shaded south and then moved by 50 down: the bottom edge of the stored rectangle follows the frame's.
	w.fw.g.frame = {100, 420, 400, 30};
	// The frame's bottom edge is 420 + 30 = 450, so the stored top becomes 450 - 300 = 150.
	// Storing the frame's own y would misplace the unshaded window by 270 rows.
	update_absolute_geometry(&w.fw);
	EXPECT_TRUE(rect_is(w.fw.g.normal, 1380, 150, 400, 300));

	rectangle r;
	EXPECT_TRUE(get_unshaded_geometry(&w.fw, &r));
	EXPECT_TRUE(rect_is(r, 100, 150, 400, 300));
	get_client_geometry(&w.fw, &r);
	EXPECT_TRUE(rect_is(r, 105, 175, 390, 270));
	get_shaded_client_window_pos(&w.fw, &r);
	// This is -269: a client 270 rows high then ends at row 0.
	EXPECT_EQ(r.y, 30 - 300 + 1);
	EXPECT_EQ(r.x, 0);

	// The inverse direction: from the stored rectangle, 1380 - 1280 = 100 and 150 + 300 - 30 = 420
	// give back the same shaded frame.
	update_relative_geometry(&w.fw);
	EXPECT_TRUE(rect_is(w.fw.g.frame, 100, 420, 400, 30));

	w.fw.flags.is_window_shaded = 0;
	// While maximized the frame is recorded in g.max instead of g.normal, again with the viewport
	// added.
	w.fw.flags.is_maximized = 1;
	w.fw.g.frame = {0, 0, 1280, 1024};
	update_absolute_geometry(&w.fw);
	EXPECT_TRUE(rect_is(w.fw.g.max, 1280, 0, 1280, 1024));
	set_screen(1280, 1024, 0, 0);
}

TEST(Title, GeometryAndGravityFactorsPerDirection)
{
	struct
	{
		int dir;
		// The far sides subtract border and title: y is 300 - 5 - 20 = 275 for south, x is 400 - 5
		// - 20 = 375 for east. The factors are 1 for a title at the top or left, -1 at the bottom
		// or right, and 0 on the other axis.
		int x, y, w, h, fx, fy;
	} rows[] = {
		{DIR_N, 5, 5, 390, 20, 0, 1},
		{DIR_S, 5, 275, 390, 20, 0, -1},
		{DIR_E, 375, 5, 20, 290, -1, 0},
		{DIR_W, 5, 5, 20, 290, 1, 0},
	};
	for (const auto &r : rows)
	{
		Win w;
		w.fw.flags.common.title_dir = r.dir;
		w.fw.g.frame = {0, 0, 400, 300};
		rectangle g = {0, 0, 0, 0};
		get_title_geometry(&w.fw, &g);
		EXPECT_TRUE(rect_is(g, r.x, r.y, r.w, r.h)) << "dir " << r.dir;
		int fx, fy;
		get_title_gravity_factors(&w.fw, &fx, &fy);
		EXPECT_EQ(fx, r.fx);
		EXPECT_EQ(fy, r.fy);
	}
	Win w;
	rectangle g = {0, 0, 0, 0};
	EXPECT_EQ(get_title_button_geometry(&w.fw, &g, C_L2), 0);
}

TEST(Title, FontSizeDecorHeightAndMinimum)
{
	Win w;
	w.font.height = 13;
	w.font.ascent = 11;
	w.font.descent = 2;
	int size, offset;
	get_title_font_size_and_offset(&w.fw, DIR_N, False, False, False, False, &size, &offset);
	EXPECT_EQ(size, 16);
	EXPECT_EQ(offset, 11);
	EXPECT_EQ(w.fw.title_text_rotation, ROTATION_0);

	w.decor.min_title_height = 20;
	int size2, offset2;
	get_title_font_size_and_offset(&w.fw, DIR_N, False, False, False, False, &size2, &offset2);
	// Four rows more than the 16 the font led to; half of them go above the text, hence offset +
	// 2.
	EXPECT_EQ(size2, 20);
	EXPECT_EQ(offset2, offset + 2);

	// A decor height below the font's is used as asked; only positive extra moves the text.
	w.decor.min_title_height = 0;
	w.decor.title_height = 12;
	get_title_font_size_and_offset(&w.fw, DIR_N, False, False, False, False, &size2, &offset2);
	EXPECT_EQ(size2, 12);
	EXPECT_EQ(offset2, offset);

	struct
	{
		int dir;
		// A direction reacts to its own flag: l for west, r for east, t for north, b for south. A
		// flag of another side changes nothing, as in the east row with l set, which still gives
		// 270.
		Bool l, r, t, b;
		rotation_t rot;
	} rows[] = {
		{DIR_W, True, False, False, False, ROTATION_90},
		{DIR_W, False, False, False, False, ROTATION_270},
		{DIR_E, False, True, False, False, ROTATION_90},
		{DIR_E, True, False, False, False, ROTATION_270},
		{DIR_N, False, False, True, False, ROTATION_180},
		{DIR_S, False, False, True, False, ROTATION_0},
		{DIR_S, False, False, False, True, ROTATION_180},
	};
	for (const auto &r : rows)
	{
		get_title_font_size_and_offset(&w.fw, (direction_t)r.dir, r.l, r.r, r.t, r.b, &size, &offset);
		// The rotation is a side effect stored in the window, not one of the output parameters.
		EXPECT_EQ(w.fw.title_text_rotation, r.rot) << r.dir;
	}
	// Rotated 180 the offset measures from the descent side; with decor rotation the text stays unrotated.
	get_title_font_size_and_offset(&w.fw, DIR_N, False, False, True, False, &size, &offset);
	EXPECT_EQ(offset, (13 + 2 - 11) / 2);
	w.fw.flags.common.s.use_title_decor_rotation = 1;
	get_title_font_size_and_offset(&w.fw, DIR_N, False, False, True, False, &size, &offset);
	EXPECT_EQ(offset, 11);
	EXPECT_EQ(w.fw.title_text_rotation, ROTATION_180);
}

TEST(Pages, PageOfTheCentreAndMaximizedOffset)
{
	set_screen(1280, 1024, 1280, 0);
	// The rectangle's centre is at -150 + 50 = -100, which is 1180 on the desktop and so on the
	// first page. Seen from the viewport at 1280 that page starts at -1280.
	rectangle r = {-100 - 50, 10, 100, 100};
	int px, py;
	get_page_offset_rectangle(&px, &py, &r);
	EXPECT_EQ(px, -1280);
	EXPECT_EQ(py, 0);
	// The centre 1350 lies at 2630 on the desktop, on the page starting at 2560, which is 1280
	// from the viewport. Vertically 1150 falls on the page at 1024.
	r = {1300, 1100, 100, 100};
	get_page_offset_rectangle(&px, &py, &r);
	EXPECT_EQ(px, 1280);
	EXPECT_EQ(py, 1024);

	Win w;
	w.fw.flags.is_maximized = 1;
	w.fw.g.max = {0, 0, 1280, 1024};
	w.fw.g.max_offset = {10, 10};
	// Two pages too far right and one too far up, measured from max_offset. Whole pages are
	// removed and the remainders 5 and -3 survive.
	w.fw.g.normal = {10 + 2 * 1280 + 5, 10 - 1024 - 3, 100, 100};
	maximize_adjust_offset(&w.fw);
	EXPECT_EQ(w.fw.g.normal.x, 10 + 5);
	EXPECT_EQ(w.fw.g.normal.y, 10 - 3);
	set_screen(1280, 1024, 0, 0);
}

TEST(Constrain, IncrementsMinimumMaximum)
{
	struct
	{
		const char *name;
		int min_w, max_w, inc, base, style_max_w, flags;
		// Client widths; the loop adds the 10 border pixels. Rounding counts from the base: (102 -
		// 5) / 10 gives 9 steps, so 95, or 105 upwards. In the third row 50 rounds down to 40,
		// below the minimum, and one step of 20 makes it 60.
		int in_w, out_w;
	} rows[] = {
		{"round down to increment", 1, 32767, 10, 5, 32767, 0, 102, 95},
		{"round up to increment", 1, 32767, 10, 5, 32767, CSF_ROUND_UP, 102, 105},
		{"below minimum after rounding gets one increment", 50, 32767, 20, 0, 32767, 0, 50, 60},
		{"clamped to maximum", 1, 200, 1, 0, 32767, 0, 500, 200},
		{"style maximum lowers the hints' minimum", 300, 32767, 1, 0, 210, 0, 400, 200},
		{"unchanged without increments", 1, 32767, 1, 0, 32767, 0, 123, 123},
		// No multiple of the step fits between minimum and maximum: the clamped size stays.
		{"a step wider than the room keeps the size", 1, 32767, 32767, 0, 32767, 0, 300, 300},
		{"a step wider than the room, rounding up", 1, 32767, 32767, 0, 32767, CSF_ROUND_UP, 300, 300},
		{"a step wider than the room at the minimum", 40, 32767, 32767, 0, 32767, 0, 10, 40},
	};
	for (const auto &r : rows)
	{
		Win w(5, 20, true);
		w.fw.hints.min_width = r.min_w;
		w.fw.hints.max_width = r.max_w;
		w.fw.hints.width_inc = r.inc;
		w.fw.hints.base_width = r.base;
		// The frame limit leaves 10 pixels less for the client, so 32767 still allows just 32757.
		// That is why a single step of 32767 does not fit in the last rows.
		w.fw.max_window_width = r.style_max_w;
		int fw = r.in_w + 10;
		int fh = 100 + 30;
		constrain_size(&w.fw, nullptr, &fw, &fh, 0, 0, r.flags);
		EXPECT_EQ(fw - 10, r.out_w) << r.name;
		EXPECT_EQ(fh - 30, 100) << r.name;
	}
}

TEST(Constrain, RoundingUpStopsAtTheScreenEdgeThePointerReached)
{
	// The display width is needed to tell how far the pointer is from the right edge.
	set_screen(1280, 1024, 0, 0);
	Win w(0, 0, false);
	w.fw.hints.width_inc = 10;
	w.fw.hints.base_width = 5;
	XEvent e;
	memset(&e, 0, sizeof(e));
	e.type = MotionNotify;
	e.xmotion.x_root = 3;
	int fw = 102, fh = 100;
	// Rounding added 3 and the pointer is 3 pixels from the left edge moving right: no correction.
	constrain_size(&w.fw, &e, &fw, &fh, 1, 0, CSF_ROUND_UP);
	EXPECT_EQ(fw, 105);
	fw = 100;
	// Rounding adds 5 and the pointer is within 5 pixels: one increment less.
	constrain_size(&w.fw, &e, &fw, &fh, 1, 0, CSF_ROUND_UP);
	EXPECT_EQ(fw, 95);
	// Two columns, 1278 and 1279, remain to the right of the pointer, fewer than the 5 that
	// rounding 100 up to 105 adds. The negative x motion selects this edge.
	e.xmotion.x_root = 1277;
	fw = 100;
	constrain_size(&w.fw, &e, &fw, &fh, -1, 0, CSF_ROUND_UP);
	EXPECT_EQ(fw, 95);
	// Not a motion event: no correction.
	e.type = ButtonPress;
	fw = 100;
	constrain_size(&w.fw, &e, &fw, &fh, -1, 0, CSF_ROUND_UP);
	EXPECT_EQ(fw, 105);
}

TEST(Constrain, AspectRatio)
{
	struct
	{
		const char *name;
		// With both aspects at 1:1 the result has to be square. 200 x 100 shrinks to width 100
		// unless min_w forbids it; then the height grows to 200 unless max_h forbids that too.
		int flags, ymotion, in_w, in_h, min_w, max_h, out_w, out_h;
	} rows[] = {
		{"too wide: width reduced", 0, 0, 200, 100, 1, 32767, 100, 100},
		{"too wide, rounding up without vertical motion: height raised", CSF_ROUND_UP, 0, 200, 100, 1, 32767, 200, 200},
		{"rounding up while moving vertically: width reduced", CSF_ROUND_UP, 1, 200, 100, 1, 32767, 100, 100},
		{"width may not shrink below minimum: height raised", 0, 0, 200, 100, 150, 32767, 200, 200},
		{"neither fits: unchanged", 0, 0, 200, 100, 150, 150, 200, 100},
		{"already in range", 0, 0, 120, 120, 1, 32767, 120, 120},
	};
	for (const auto &r : rows)
	{
		Win w(0, 0, false);
		w.fw.hints.flags = PAspect;
		w.fw.hints.min_aspect = {1, 1};
		w.fw.hints.max_aspect = {1, 1};
		w.fw.hints.min_width = r.min_w;
		w.fw.hints.max_height = r.max_h;
		int fw = r.in_w, fh = r.in_h;
		constrain_size(&w.fw, nullptr, &fw, &fh, 0, r.ymotion, r.flags);
		EXPECT_EQ(fw, r.out_w) << r.name;
		EXPECT_EQ(fh, r.out_h) << r.name;
	}
	// With a base size only the part above it keeps the ratio.
	Win w(0, 0, false);
	w.fw.hints.flags = PAspect | PBaseSize;
	w.fw.hints.min_aspect = {1, 1};
	w.fw.hints.max_aspect = {1, 1};
	w.fw.hints.base_width = 20;
	w.fw.hints.base_height = 10;
	// Without the base this is 200 x 100, reduced to 100 x 100; adding 20 and 10 back gives 120 x
	// 110.
	int fw = 220, fh = 110;
	constrain_size(&w.fw, nullptr, &fw, &fh, 0, 0, 0);
	EXPECT_EQ(fw, 120);
	EXPECT_EQ(fh, 110);
}

TEST(Constrain, MaximizedDefectAndFullscreen)
{
	Win w(0, 0, false);
	w.fw.hints.width_inc = 10;
	w.fw.hints.height_inc = 10;
	w.fw.flags.is_maximized = 1;
	int fw = 1278, fh = 1020;
	constrain_size(&w.fw, nullptr, &fw, &fh, 0, 0, CSF_MAX_DEFECT);
	EXPECT_EQ(fw, 1270);
	EXPECT_EQ(fh, 1020);
	EXPECT_EQ(w.fw.g.max_defect.width, 8);
	// The 8 pixels lost from 1278 are remembered, so feeding the constrained size back in must
	// neither shrink it further nor reset the defect to 0.
	int fw2 = fw, fh2 = fh;
	constrain_size(&w.fw, nullptr, &fw2, &fh2, 0, 0, CSF_MAX_DEFECT);
	EXPECT_EQ(fw2, 1270);
	EXPECT_EQ(w.fw.g.max_defect.width, 8);

	// gravity_constrain_size restores the unconstrained size first, then keeps the gravity's corner.
	rectangle r = {0, 0, 1270, 1020};
	gravity_constrain_size(SouthEastGravity, &w.fw, &r, CSF_MAX_DEFECT);
	EXPECT_TRUE(rect_is(r, 0, 0, 1270, 1020));
	w.fw.flags.is_maximized = 0;
	// Rounding drops 5 from both sizes, so the origin moves by 5 and the corner stays at 205, 155.
	r = {100, 100, 105, 55};
	gravity_constrain_size(SouthEastGravity, &w.fw, &r, 0);
	EXPECT_TRUE(rect_is(r, 105, 105, 100, 50));

	w.fw.flags.do_disable_constrain_size_fullscreen = 1;
	// Neither 1283 nor 1 is a multiple of the increment 10, yet both pass through untouched with
	// the flag set.
	fw = 1283;
	fh = 1;
	constrain_size(&w.fw, nullptr, &fw, &fh, 0, 0, 0);
	EXPECT_EQ(fw, 1283);
	EXPECT_EQ(fh, 1);
}

TEST(IconGeometry, PositionAndVisibility)
{
	Win bare;
	bare.fw.flags.common.s.has_no_icon_title = 1;
	// With neither picture nor title the position is kept in the picture rectangle at size zero,
	// so the icon still has a place.
	set_icon_position(&bare.fw, 10, 20);
	EXPECT_TRUE(rect_is(bare.fw.icon_g.picture_w_g, 10, 20, 0, 0));
	EXPECT_TRUE(rect_is(bare.fw.icon_g.title_w_g, 0, 0, 0, 0));
	set_icon_picture_size(&bare.fw, 48, 48);
	EXPECT_EQ(bare.fw.icon_g.picture_w_g.width, 0);
	// The arguments are offsets, not a new position: 10 + 5 and 20 + 5.
	modify_icon_position(&bare.fw, 5, 5);
	EXPECT_TRUE(rect_is(bare.fw.icon_g.picture_w_g, 15, 25, 0, 0));
	rectangle r;
	get_icon_geometry(&bare.fw, &r);
	EXPECT_TRUE(rect_is(r, 15, 25, 0, 0));

	Win w;
	w.fw.icon_g.picture_w_g = {0, 0, 64, 64};
	w.fw.icon_g.title_w_g = {0, 0, 80, 16};
	set_icon_position(&w.fw, 100, 100);
	EXPECT_TRUE(rect_is(w.fw.icon_g.picture_w_g, 100, 100, 64, 64));
	// The title is centred below the picture: 100 - (80 - 64) / 2 = 92, and 100 + 64 = 164.
	EXPECT_TRUE(rect_is(w.fw.icon_g.title_w_g, 92, 164, 80, 16));
	resize_icon_title_height(&w.fw, 4);
	EXPECT_EQ(w.fw.icon_g.title_w_g.height, 20);

	EXPECT_EQ(get_visible_icon_geometry(&w.fw, &r), 0);
	EXPECT_TRUE(rect_is(r, 0, 0, 0, 0));
	get_icon_geometry(&w.fw, &r);
	// The width is the picture's 64 even though the title is 80 wide; the height adds both, 64 +
	// 20.
	EXPECT_TRUE(rect_is(r, 100, 100, 64, 84));
	EXPECT_EQ(get_icon_title_geometry(&w.fw, &r), 1);

	w.fw.flags.is_iconified = 1;
	EXPECT_EQ(get_visible_icon_geometry(&w.fw, &r), 1);
	EXPECT_TRUE(rect_is(r, 100, 100, 64, 84));
	EXPECT_EQ(get_visible_icon_picture_geometry(&w.fw, &r), 1);
	EXPECT_EQ(get_visible_icon_title_geometry(&w.fw, &r), 1);
	w.fw.flags.is_icon_unmapped = 1;
	EXPECT_EQ(get_visible_window_or_icon_geometry(&w.fw, &r), 0);
	EXPECT_TRUE(rect_is(r, 0, 0, 0, 0));
	// The unmapped flag is still set, but it matters just for an iconified window, so the frame is
	// reported.
	w.fw.flags.is_iconified = 0;
	w.fw.g.frame = {1, 2, 3, 4};
	EXPECT_EQ(get_visible_window_or_icon_geometry(&w.fw, &r), 1);
	EXPECT_TRUE(rect_is(r, 1, 2, 3, 4));
}

TEST(IconGeometry, CornerByTitleDirection)
{
	struct
	{
		int dir, x, y;
	} rows[] = {{DIR_N, 100, 50}, {DIR_W, 100, 50}, {DIR_E, 100 + 400 - 64, 50}, {DIR_S, 100, 50 + 300 - 48}};
	for (const auto &r : rows)
	{
		Win w;
		w.fw.flags.common.title_dir = r.dir;
		w.fw.g.frame = {100, 50, 400, 300};
		// Width and height are inputs, x and y are filled in: the icon takes the frame corner
		// nearest the title, using the top left for north and west.
		rectangle g = {0, 0, 64, 48};
		get_icon_corner(&w.fw, &g);
		EXPECT_TRUE(rect_is(g, r.x, r.y, 64, 48)) << r.dir;
	}
}
