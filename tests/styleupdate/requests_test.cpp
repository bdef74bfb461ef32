// Which update requests a changed style option makes for a window, and how colorset changes mark styles; without an X server.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Colorset.h"
#include "colorset.h"
#include "screen.h"
#include "style.h"
#include "style_change.h"

namespace {

// The names of the set requests, in declaration order.
std::vector<std::string> set_requests(const update_win &f)
{
	// The result keeps the order of the NOTE lines below, and callers compare it as an ordered
	// vector, so moving a line here means reordering the expected lists too.
	std::vector<std::string> out;
// Tests one bit-field and, through #bit, stores its own name as the string; a request without a
// NOTE line would not show up in the result.
#define NOTE(bit) \
	if (f.bit) \
		out.push_back(#bit);
	NOTE(do_broadcast_focus)
	NOTE(do_redecorate)
	NOTE(do_redecorate_transient)
	NOTE(do_redraw_decoration)
	NOTE(do_redraw_icon)
	NOTE(do_refresh)
	NOTE(do_resize_window)
	NOTE(do_setup_focus_policy)
	NOTE(do_setup_frame)
	NOTE(do_update_cr_motion_method)
	NOTE(do_update_ewmh_allowed_actions)
	NOTE(do_update_ewmh_icon)
	NOTE(do_update_ewmh_mini_icon)
	NOTE(do_update_ewmh_stacking_hints)
	NOTE(do_update_ewmh_state_hints)
	NOTE(do_update_frame_attributes)
	NOTE(do_update_gnome_styles)
	NOTE(do_update_icon)
	NOTE(do_update_icon_background_cs)
	NOTE(do_update_icon_boxes)
	NOTE(do_update_icon_font)
	NOTE(do_update_icon_placement)
	NOTE(do_update_icon_size_limits)
	NOTE(do_update_icon_title)
	NOTE(do_update_icon_title_cs)
	NOTE(do_update_icon_title_cs_hi)
	NOTE(do_update_mini_icon)
	NOTE(do_update_layer)
	NOTE(do_update_modules_flags)
	NOTE(do_update_placement_penalty)
	NOTE(do_update_rotated_title)
	NOTE(do_update_stick)
	NOTE(do_update_stick_icon)
	NOTE(do_update_title_dir)
	NOTE(do_update_title_text_dir)
	NOTE(do_update_visible_icon_name)
	NOTE(do_update_visible_window_name)
	NOTE(do_update_window_color)
	NOTE(do_update_window_color_hi)
	NOTE(do_update_window_font)
	NOTE(do_update_window_font_height)
	NOTE(do_update_window_grabs)
	NOTE(do_update_working_area)
#undef NOTE
	return out;
}

// One row of the request table: change edits a zeroed style and zeroed window flags, and requests
// lists the names expected from set_requests, in its order. An empty list means the change must
// ask for nothing.
struct RequestCase
{
	const char *name;
	std::function<void(window_style *, window_flags *)> change;
	std::vector<std::string> requests;
};

// Feeds style_change_requests one changed option at a time. In a style, change_mask says which
// options changed and flags holds their new values, so a row that sets just the mask stands for an
// option changed to off or zero.
TEST(StyleRequests, ChangedOptionsMapToTheirRequests)
{
	using V = std::vector<std::string>;
	// Shared by the rows whose change affects the frame's decoration: border width, a disabled
	// button and the common no-border bit.
	const V decoration = {"do_redecorate", "do_update_ewmh_allowed_actions", "do_update_modules_flags"};
	const RequestCase cases[] = {
		{"nothing changed", [](window_style *, window_flags *) {}, {}},
		{"border width", [](window_style *s, window_flags *) { s->change_mask.has_border_width = 1; }, decoration},
		{"one disabled button", [](window_style *s, window_flags *) { s->change_mask.is_button_disabled = 4; },
			decoration},
		{"no border (a common bit)", [](window_style *s, window_flags *) { s->change_mask.common.has_no_border = 1; },
			decoration},
		{"decor", [](window_style *s, window_flags *) { s->change_mask.has_decor = 1; },
			{"do_redecorate", "do_update_window_font_height"}},
		{"no title", [](window_style *s, window_flags *) { s->change_mask.has_no_title = 1; },
			{"do_redecorate", "do_update_window_font"}},
		{"indexed window name",
			[](window_style *s, window_flags *) { s->change_mask.common.s.use_indexed_window_name = 1; },
			{"do_redecorate", "do_update_visible_window_name"}},
		{"mini icon", [](window_style *s, window_flags *) { s->change_mask.has_mini_icon = 1; },
			{"do_redecorate", "do_update_ewmh_mini_icon", "do_update_mini_icon"}},
		{"minimum size", [](window_style *s, window_flags *) { s->change_mask.has_min_window_size = 1; },
			{"do_resize_window", "do_update_ewmh_allowed_actions", "do_update_modules_flags"}},
		{"colours", [](window_style *s, window_flags *) { s->change_mask.use_colorset = 1; },
			{"do_update_window_color"}},
		{"focused border colorset", [](window_style *s, window_flags *) { s->change_mask.use_border_colorset_hi = 1; },
			{"do_update_window_color_hi"}},
		{"parent relative turned on",
			[](window_style *s, window_flags *) {
				// Changed and now on, which asks for a refresh besides the frame attributes; the
				// next row leaves the flag at 0 and expects the frame attributes alone.
				s->change_mask.use_parent_relative = 1;
				s->flags.use_parent_relative = 1;
			},
			{"do_refresh", "do_update_frame_attributes"}},
		{"parent relative turned off", [](window_style *s, window_flags *) { s->change_mask.use_parent_relative = 1; },
			{"do_update_frame_attributes"}},
		{"gnome hints now used",
			[](window_style *s, window_flags *) { s->change_mask.common.s.do_ignore_gnome_hints = 1; },
			{"do_update_gnome_styles"}},
		{"gnome hints now ignored",
			[](window_style *s, window_flags *) {
				// With the new value set, hints are ignored and no request is due; the row before
				// has the same mask bit but value 0, and expects do_update_gnome_styles.
				s->change_mask.common.s.do_ignore_gnome_hints = 1;
				s->flags.common.s.do_ignore_gnome_hints = 1;
			},
			{}},
		{"focus on enter",
			[](window_style *s, window_flags *) { s->change_mask.common.s.focus_policy.do_focus_enter = 1; },
			{"do_setup_focus_policy"}},
		{"sticky", [](window_style *s, window_flags *) { s->change_mask.common.is_sticky_across_desks = 1; },
			{"do_update_stick"}},
		{"icon sticky on an iconified window",
			[](window_style *s, window_flags *w) {
				// Icon stickiness matters here only for a window that is iconified and not yet
				// sticky itself; the two rows after this one break one condition each and expect
				// no request.
				s->change_mask.common.s.is_icon_sticky_across_pages = 1;
				w->is_iconified = 1;
			},
			{"do_update_stick_icon"}},
		{"icon sticky on an iconified window already sticky",
			[](window_style *s, window_flags *w) {
				s->change_mask.common.s.is_icon_sticky_across_pages = 1;
				w->is_iconified = 1;
				// The window is already sticky across pages, so making its icon sticky across
				// pages adds nothing.
				w->common.is_sticky_across_pages = 1;
			},
			{}},
		{"icon sticky on a mapped window",
			[](window_style *s, window_flags *) { s->change_mask.common.s.is_icon_sticky_across_desks = 1; }, {}},
		{"icon boxes", [](window_style *s, window_flags *) { s->change_mask.has_icon_boxes = 1; },
			{"do_update_icon", "do_update_icon_boxes"}},
		{"icon title off",
			[](window_style *s, window_flags *) { s->change_mask.common.s.has_no_icon_title = 1; },
			{"do_update_icon", "do_update_icon_font", "do_update_icon_title", "do_update_modules_flags"}},
		{"title direction", [](window_style *s, window_flags *) { s->change_mask.common.title_dir = 3; },
			{"do_update_title_dir"}},
		{"layer", [](window_style *s, window_flags *) { s->change_mask.use_layer = 1; }, {"do_update_layer"}},
		{"motion method", [](window_style *s, window_flags *) { s->change_mask.ws_cr_motion_method = 3; },
			{"do_update_cr_motion_method"}},
		{"strut hints", [](window_style *s, window_flags *) { s->change_mask.common.s.do_ewmh_ignore_strut_hints = 1; },
			{"do_update_working_area"}},
		{"fixed size", [](window_style *s, window_flags *) { s->change_mask.common.s.is_size_fixed = 1; },
			{"do_update_ewmh_allowed_actions", "do_update_modules_flags"}},
	};
	for (const RequestCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		window_style style;
		window_flags wflags;
		update_win flags;
		// The locals start out indeterminate; zeroing them leaves the bits set by this row's
		// change as the sole difference from an untouched style and window.
		memset(&style, 0, sizeof(style));
		memset(&wflags, 0, sizeof(wflags));
		memset(&flags, 0, sizeof(flags));
		c.change(&style, &wflags);
		style_change_requests(&style, &wflags, &flags);
		// Whole lists are compared, so an extra request fails the row just as a missing one does.
		EXPECT_EQ(set_requests(flags), c.requests);
	}
}

// Only the entries using the colorset, and only the options that use it, are marked.
TEST(StyleRequests, ColorsetChangeMarksOnlyItsUsers)
{
	// These entries live on the stack but get linked into the global style list, so they must be
	// unlinked before the test returns. The checks are EXPECTs, which do not return early, so the
	// removals at the end are reached.
	window_style a, b, c;
	for (window_style *s : {&a, &b, &c})
	{
		memset(s, 0, sizeof(*s));
		s->id.name = (char *)"x";
		s->id.flags.has_name = 1;
	}
	// Two options of the same entry use different colorsets, 3 and 4. Updating colorset 3 must
	// mark the first and leave the second unmarked.
	a.flags.use_colorset = 1;
	a.colorset = 3;
	a.flags.use_icon_background_colorset = 1;
	a.icon_background_colorset = 4;
	b.flags.use_border_colorset_hi = 1;
	b.border_colorset_hi = 3;
	c.colorset = 3; // a number without its use bit
	add_style_to_list(&a);
	add_style_to_list(&b);
	add_style_to_list(&c);
	// Cleared after the entries are added, so that the value checked below comes from
	// update_style_colorset.
	Scr.flags.do_need_window_update = 0;
	update_style_colorset(3);
	EXPECT_TRUE(a.has_style_changed);
	EXPECT_TRUE(a.change_mask.use_colorset);
	EXPECT_FALSE(a.change_mask.use_icon_background_colorset);
	EXPECT_TRUE(b.has_style_changed);
	EXPECT_TRUE(b.change_mask.use_border_colorset_hi);
	EXPECT_FALSE(c.has_style_changed);
	EXPECT_TRUE(Scr.flags.do_need_window_update);
	// Unlinks the entries while they still exist; the list would otherwise keep pointers to dead
	// stack memory.
	remove_style_from_list(&a, 0);
	remove_style_from_list(&b, 0);
	remove_style_from_list(&c, 0);
	// Scr is global, so the flags are put back to 0 for the tests that run after this one.
	Scr.flags.do_need_window_update = 0;
	Scr.flags.do_need_style_list_update = 0;
}

// Colours from colorsets; with neither colours nor a colorset and no default colorset, the
// screen's default colours (there is no colorset -1 to read).
TEST(StyleRequests, WindowColoursFromColorsetsOrTheDefaults)
{
	// Must come before the writes below, which reach index 4 of the Colorset array.
	alloc_colorset(4);
	// The tens digit names the colorset and the units digit the colour, while the screen defaults
	// are plain 1 to 4, so a wrong value tells where it was taken from: 42 is the background of
	// colorset 4.
	Colorset[2].fg = 21;
	Colorset[2].bg = 22;
	Colorset[2].hilite = 23;
	Colorset[2].shadow = 24;
	Colorset[4].fg = 41;
	Colorset[4].bg = 42;
	Colorset[4].hilite = 43;
	Colorset[4].shadow = 44;
	Scr.StdFore = 1;
	Scr.StdBack = 2;
	Scr.StdHilite = 3;
	Scr.StdShadow = 4;
	struct
	{
		const char *name;
		// Goes into Scr.DefaultColorset; -1 means there is none.
		int default_cs;
		int use_cs; // -1: none
		int border_cs;
		color_quad colors;
		// The fore slot is 0 as a filler and is not compared. Without a border colorset the other
		// three repeat the window's own colours.
		color_quad border;
		// Expected cs_hi, the colorset the style itself names. It stays -1 when the colours come
		// from the default colorset, as in the second row, where they are 41 to 44.
		int cs;
	} cases[] = {
		{"no colours at all", -1, -1, -1, {1, 2, 3, 4}, {0, 2, 3, 4}, -1},
		{"the default colorset", 4, -1, -1, {41, 42, 43, 44}, {0, 42, 43, 44}, -1},
		{"the style's colorset", 4, 2, -1, {21, 22, 23, 24}, {0, 22, 23, 24}, 2},
		{"a border colorset", -1, -1, 4, {1, 2, 3, 4}, {0, 42, 43, 44}, -1},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		window_style style;
		TarqWindow fw;
		memset(&style, 0, sizeof(style));
		memset(&fw, 0, sizeof(fw));
		Scr.DefaultColorset = c.default_cs;
		// For -1 the use bit is off but the number is still stored, so the update has to go by the
		// bit and not index Colorset with -1.
		style.flags.use_colorset_hi = c.use_cs >= 0;
		style.colorset_hi = c.use_cs;
		style.flags.use_border_colorset_hi = c.border_cs >= 0;
		style.border_colorset_hi = c.border_cs;
		update_window_color_hi_style(&fw, &style);
		EXPECT_EQ(fw.cs_hi, c.cs);
		EXPECT_EQ(fw.hicolors.fore, c.colors.fore);
		EXPECT_EQ(fw.hicolors.back, c.colors.back);
		EXPECT_EQ(fw.hicolors.hilight, c.colors.hilight);
		EXPECT_EQ(fw.hicolors.shadow, c.colors.shadow);
		EXPECT_EQ(fw.border_hicolors.back, c.border.back);
		EXPECT_EQ(fw.border_hicolors.hilight, c.border.hilight);
		EXPECT_EQ(fw.border_hicolors.shadow, c.border.shadow);
		// Stays -1 without a border colorset, even where the border's colours come from the
		// window's colorset, as in the third row with 22, 23 and 24.
		EXPECT_EQ(fw.border_cs_hi, c.border_cs);
	}
	// Leaves the global without a default colorset whatever the last row of the table holds.
	Scr.DefaultColorset = -1;
}

} // namespace
