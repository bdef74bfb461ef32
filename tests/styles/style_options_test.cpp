// Style options: what each option records in an entry, negation, the focus prefix and the messages of bad arguments.
#include "style_fixture.h"

#include <limits.h>
#include <string.h>

#include "screen.h"

using styles_test::clear_styles;
using styles_test::error_line;
using styles_test::run;
using styles_test::StyleTest;

namespace {

// The function name found in the brackets of many expected messages; messages that carry another
// name spell it out in place.
const std::string P = "style_parse_one_style_option";

// The first message of an output: a bad argument is often followed by the warning about what it left.
std::string first_line(const std::string &out)
{
	// The newline is kept so that the result compares equal to error_line(). With no newline, npos
	// + 1 wraps to 0 and the result is empty.
	return out.substr(0, out.find('\n') + 1);
}

class StyleOptions : public StyleTest
{
protected:
	// The entry made by one Style command for the pattern "t" on an empty list; *err gets the messages.
	window_style *entry(const std::string &options, std::string *err = nullptr, const std::string &cmd = "Style")
	{
		// Clearing the list first means that the pointer returned by an earlier call is no longer
		// valid; read everything needed from one entry before making the next.
		clear_styles();
		std::string out = run(cmd + " t " + options);
		if (err != nullptr)
		{
			*err = out;
		}
		else
		{
			// A caller that passes no err thereby asserts that the options are accepted silently.
			EXPECT_EQ(out, "") << options;
		}
		return style_list_last();
	}
};

} // namespace

TEST_F(StyleOptions, NegationAndConstants)
{
	// Three records are checked for each flag: its value, the mask that says the entry sets it,
	// and the change mask. "Title" gives value false but marked true, which is how it can override
	// an earlier NOTITLE, while "Sticky" leaves the title unmarked. Each "!" flips the sense, so
	// "!!Title" equals "Title".
	const struct
	{
		const char *options;
		bool has_no_title;
		bool has_no_title_marked;
	} titles[] = {
		{"Title", false, true}, {"!Title", true, true}, {"!!Title", false, true}, {"NOTITLE", true, true},
		{"!NOTITLE", false, true}, {"Sticky", false, false},
	};
	for (const auto &c : titles)
	{
		window_style *s = entry(c.options);
		EXPECT_EQ(s->flags.has_no_title, c.has_no_title) << c.options;
		EXPECT_EQ(s->flag_mask.has_no_title, c.has_no_title_marked) << c.options;
		EXPECT_EQ(s->change_mask.has_no_title, c.has_no_title_marked) << c.options;
	}
	EXPECT_EQ(entry("!TitleAtLeft")->flags.common.title_dir, 3u);
	EXPECT_EQ(entry("!BackingStore")->flags.use_backing_store, 1u);
	// The field is two bits wide, so switching it off has to mark both (3) or one bit of an
	// earlier entry would show through.
	EXPECT_EQ(entry("BackingStoreOff")->flag_mask.use_backing_store, 3u);
	EXPECT_FALSE(entry("!Borders")->flags.common.has_no_border == 0);
	// Negation has no effect on this old focus keyword: the entry still focuses on enter and does
	// not unfocus on leave.
	EXPECT_EQ(entry("!SloppyFocus")->flags.common.s.focus_policy.do_focus_enter, 1u);
	EXPECT_EQ(entry("!SloppyFocus")->flags.common.s.focus_policy.do_unfocus_leave, 0u);
}

TEST_F(StyleOptions, ButtonsAndBorders)
{
	// Button n uses bit n - 1, and 0 stands for button 10. "Button 0" therefore marks bit 9 and
	// leaves it clear (enabled), while "NoButton 3" marks and sets bit 2.
	window_style *s = entry("Button 0, NoButton 3");
	EXPECT_EQ(s->flags.is_button_disabled, 1u << 2);
	EXPECT_EQ(s->flag_mask.is_button_disabled, (1u << 9) | (1u << 2));
	EXPECT_EQ(entry("!Button 10")->flags.is_button_disabled, 1u << 9);

	const std::string button_error = error_line("CMD_Style", "Button and NoButton styles require an argument");
	for (const char *bad : {"Button 11", "Button", "NoButton -1"})
	{
		std::string err;
		s = entry(bad, &err);
		EXPECT_EQ(err, button_error) << bad;
		// A refused number leaves the mask empty, so the entry does not touch the buttons set by
		// earlier ones.
		EXPECT_EQ(s->flag_mask.is_button_disabled, 0u) << bad;
	}

	// a width no border can have is cut to 16 bits as before, and now said
	std::string said;
	s = entry("BorderWidth 70000, HandleWidth 4", &said);
	EXPECT_EQ(said, "[tarq][style_parse_one_style_option]: <<ERROR>> BorderWidth needs a width from 0 to 32767: 70000\n");
	// The value is reported but still stored: 70000 - 65536 = 4464 after the cut to 16 bits. The
	// option after it is parsed as usual.
	EXPECT_EQ(s->border_width, (short)70000);
	EXPECT_TRUE(s->flags.has_border_width);
	EXPECT_EQ(s->handle_width, 4);
	// Without a number the flag is cleared yet marked, so the entry takes back a width given by an
	// earlier one.
	s = entry("BorderWidth");
	EXPECT_FALSE(s->flags.has_border_width);
	EXPECT_TRUE(s->flag_mask.has_border_width);
}

TEST_F(StyleOptions, Colours)
{
	// The two colours may be parted by a slash or a blank. An rgb: colour has slashes of its own,
	// so in "rgb:11/22/33/rgb:44/55/66" the split falls at the third slash. A single colour is
	// kept as the foreground although the missing second one is reported.
	const struct
	{
		const char *options;
		const char *fore;
		const char *back;
		std::string err;
	} cases[] = {
		{"Color red/blue", "red", "blue", ""},
		{"Color red blue", "red", "blue", ""},
		{"Color red / blue", "red", "blue", ""},
		{"Color rgb:11/22/33/rgb:44/55/66", "rgb:11/22/33", "rgb:44/55/66", ""},
		{"Color rgb:11/22/33 / rgb:44/55/66", "rgb:11/22/33", "rgb:44/55/66", ""},
		{"Color red", "red", nullptr, error_line(P, "Color Style called with incomplete color argument.")},
		{"Color", nullptr, nullptr, error_line(P, "Color Style requires a color argument")},
		{"ForeColor", nullptr, nullptr, error_line(P, "ForeColor Style needs color argument")},
		{"BackColor", nullptr, nullptr,
			error_line("style_parse_on_estyle_option", "Style BackColor requires color argument")},
		{"ForeColor green, BackColor grey", "green", "grey", ""},
	};
	for (const auto &c : cases)
	{
		std::string err;
		window_style *s = entry(c.options, &err);
		EXPECT_EQ(err, c.err) << c.options;
		// EXPECT_STREQ takes two null pointers as equal but null and "" as different, so a null in
		// the table means that no name was stored at all.
		EXPECT_STREQ(s->fore_color_name, c.fore) << c.options;
		EXPECT_STREQ(s->back_color_name, c.back) << c.options;
		EXPECT_EQ(s->flags.has_color_fore, c.fore != nullptr) << c.options;
		EXPECT_EQ(s->flags.has_color_back, c.back != nullptr) << c.options;
	}

	std::string err;
	window_style *s = entry("HilightFore", &err);
	EXPECT_EQ(err, error_line(P, "HilightFore Style needs color argument"));
	// A highlight colour turns off the highlight colour set and marks that, while the normal
	// colour set 2 from the same command stays in use.
	s = entry("ColorSet 2, HilightBack black");
	EXPECT_TRUE(s->flags.use_colorset);
	EXPECT_EQ(s->colorset, 2);
	EXPECT_STREQ(s->back_color_name_hi, "black");
	EXPECT_FALSE(s->flags.use_colorset_hi);
	EXPECT_TRUE(s->flag_mask.use_colorset_hi);
	// ForeColor comes after ColorSet and switches the set off again; the later option wins.
	s = entry("ColorSet 2, ForeColor red");
	EXPECT_FALSE(s->flags.use_colorset);
	// A negative number means no colour set: it is stored as -1, whatever its size, with the flag
	// cleared but marked.
	s = entry("ColorSet -5");
	EXPECT_FALSE(s->flags.use_colorset);
	EXPECT_TRUE(s->flag_mask.use_colorset);
	EXPECT_EQ(s->colorset, -1);
	// The quotes group the font name and are not stored. UseDecor without a name marks the flag as
	// cleared, which drops a decor chosen earlier.
	s = entry("Font \"Sans 8\", UseDecor");
	EXPECT_STREQ(s->window_font, "Sans 8");
	EXPECT_TRUE(s->flags.common.has_window_font);
	EXPECT_FALSE(s->flags.has_decor);
	EXPECT_TRUE(s->flag_mask.has_decor);
}

TEST_F(StyleOptions, FocusPrefixAndPolicyOptions)
{
	// FocusStyle prefixes every option; a keyword already carrying the prefix is not prefixed twice.
	window_style *s = entry("ClickToFocus, FPEnterToFocus, !LeaveToUnfocus", nullptr, "FocusStyle");
	// Both pointers reach into the entry, so they must be taken again after the next entry() call,
	// as is done below for f.
	const focus_policy_t *f = &s->flags.common.s.focus_policy;
	const focus_policy_t *m = &s->flag_mask.common.s.focus_policy;
	EXPECT_EQ(f->do_focus_click.client, 1u);
	EXPECT_EQ(f->do_focus_enter, 1u);
	EXPECT_EQ(f->do_unfocus_leave, 0u);
	EXPECT_EQ(m->do_unfocus_leave, 1u);
	EXPECT_EQ(m->do_focus_enter, 1u);
	// No old-keyword defaults came with it.
	EXPECT_EQ(s->flag_default.common.s.focus_policy.do_open_grabs_focus, 0u);

	// The old keyword as a plain Style option, then an explicit bit of the same command.
	s = entry("ClickToFocus, FPEnterToFocus");
	f = &s->flags.common.s.focus_policy;
	EXPECT_EQ(f->do_focus_enter, 1u);
	EXPECT_EQ(f->do_focus_click.decor, 1u);
	EXPECT_EQ(f->do_open_grabs_focus, 1u);
	// The old keyword writes its extra bits to the values and to flag_default, not to flag_mask.
	// The mask stays 0 so that a merge can tell such a default from a bit somebody set explicitly,
	// which it must not override.
	EXPECT_EQ(s->flag_default.common.s.focus_policy.do_open_grabs_focus, 1u);
	EXPECT_EQ(s->flag_mask.common.s.focus_policy.do_open_grabs_focus, 0u);

	// Each digit n sets bit n - 1: "13" gives 1 + 4 = 5. The digit 0 selects all nine buttons
	// (0x1ff), and no argument gives buttons 1 to 3 (7). A bad character discards the digits
	// before it: "1x" yields 7, not 1.
	const struct
	{
		const char *options;
		unsigned buttons;
		std::string err;
	} buttons[] = {
		{"FPFocusClickButtons 13", 5, ""},
		{"FPFocusClickButtons 0", 0x1ff, ""},
		{"FPFocusClickButtons", 7, ""},
		{"FPFocusClickButtons 1x", 7, error_line("style_parse_focus_policy_style", "illegal mouse button 'x'")},
	};
	for (const auto &c : buttons)
	{
		std::string err;
		s = entry(c.options, &err);
		EXPECT_EQ(err, c.err) << c.options;
		EXPECT_EQ(s->flags.common.s.focus_policy.use_mouse_buttons, c.buttons) << c.options;
		// The whole nine-bit field is marked in every case, so a new button list replaces the
		// earlier one instead of adding to it.
		EXPECT_EQ(s->flag_mask.common.s.focus_policy.use_mouse_buttons, 0x1ffu) << c.options;
	}
	EXPECT_EQ(entry("FPFocusClickModifiers A")->flags.common.s.focus_policy.use_modifiers, 255u);
	EXPECT_EQ(entry("FPFocusClickModifiers S")->flags.common.s.focus_policy.use_modifiers, (unsigned)ShiftMask);

	std::string err;
	// The button list can't be negated; that form is reported like an unknown option, and parsing
	// goes on to the next one.
	entry("!FPFocusClickButtons 1, FPNoSuchBit", &err);
	EXPECT_EQ(err, error_line("style_parse_and_set_window_style", "Bad style option: !FPFocusClickButtons 1") +
			error_line("style_parse_and_set_window_style", "Bad style option: FPNoSuchBit"));
	// Here the negation picks the other value of a two-way choice, so the bit becomes 1 for the
	// negated form.
	s = entry("!FPSortWindowlistByFocus, GrabFocusTransientOff, Lenience, MouseFocusClickRaises");
	f = &s->flags.common.s.focus_policy;
	EXPECT_EQ(f->do_sort_windowlist_by, 1u);
	EXPECT_EQ(f->do_open_grabs_focus_transient, 0u);
	EXPECT_EQ(f->is_lenient, 1u);
	EXPECT_EQ(f->do_raise_focused_click.client, 1u);
	EXPECT_EQ(f->do_raise_unfocused_click.client, 1u);
}

TEST_F(StyleOptions, PlacementAndStartOptions)
{
	// These keywords combine by bits: together they give 5, and the mask marks just those bits, so
	// the other placement bits may still come from an earlier entry.
	window_style *s = entry("SMARTPLACEMENT, RANDOMPLACEMENT");
	EXPECT_EQ(s->flags.placement_mode, 5u);
	EXPECT_EQ(s->flag_mask.placement_mode, 5u);
	// These keywords choose a whole mode, so all four bits are marked (0xf) and nothing of an
	// earlier mode survives.
	s = entry("!CascadePlacement, DumbPlacement");
	EXPECT_EQ(s->flags.placement_mode, 4u);
	EXPECT_EQ(s->flag_mask.placement_mode, 0xfu);
	// With no argument the text is an empty string, not null, and the flag still says that a
	// position is present.
	s = entry("PositionPlacement");
	EXPECT_EQ(s->flags.placement_mode, 8u);
	EXPECT_STREQ(s->pl_position_string, "");
	EXPECT_TRUE(s->flags.has_placement_position_string);
	// The rest of the option is taken as it stands; the double blank inside it must survive.
	s = entry("PositionPlacement Center  Move");
	EXPECT_STREQ(s->pl_position_string, "Center  Move");
	s = entry("!InitialMapCommand Iconify");
	EXPECT_STREQ(s->initial_map_command_string, "Iconify");
	EXPECT_FALSE(s->flag_mask.has_initial_map_command_string);
	EXPECT_TRUE(s->change_mask.has_initial_map_command_string);

	// Numbers from 0 up are stored one higher, which leaves 0 free for "not given"; negative ones
	// are stored unchanged. Two numbers are a page, three a desk and a page, and one a desk alone:
	// "0 1 2" becomes desk 1, page 2 3. At the top end 2147483647 is first held at 2147483646, so
	// adding one gives INT_MAX without overflow.
	const struct
	{
		const char *options;
		int desk, x, y;
		bool use;
		std::string err;
	} starts[] = {
		{"StartsOnPage 1 2", 0, 2, 3, true, ""},
		{"StartsOnPage 0 1 2", 1, 2, 3, true, ""},
		{"StartsOnPage 4", 5, 0, 0, true, ""},
		{"StartsOnDesk -1", -1, 0, 0, true, ""},
		{"StartsOnDesk", 0, 0, 0, false, error_line(P, "bad StartsOnDesk arg: ")},
		{"StartsOnPage x", 0, 0, 0, false, error_line(P, "bad StartsOnPage args: x")},
		{"StartsOnDesk 2, StartsAnyWhere", 3, 0, 0, false, ""},
		// numbers at the ends of the int range are held one inside them, so that stored and given back they fit
		{"StartsOnPage 2147483647", INT_MAX, 0, 0, true, ""},
		{"StartsOnPage 2147483647 2147483647 99999999999", INT_MAX, INT_MAX, INT_MAX, true, ""},
		{"StartsOnDesk -2147483648", INT_MIN + 1, 0, 0, true, ""},
	};
	for (const auto &c : starts)
	{
		std::string err;
		s = entry(c.options, &err);
		EXPECT_EQ(err, c.err) << c.options;
		EXPECT_EQ(s->start_desk, c.desk) << c.options;
		EXPECT_EQ(s->start_page_x, c.x) << c.options;
		EXPECT_EQ(s->start_page_y, c.y) << c.options;
		// StartsAnyWhere clears the flag but leaves the stored desk, so start_desk means something
		// only while this flag is set.
		EXPECT_EQ(s->flags.use_start_on_desk, c.use) << c.options;
	}
	std::string err;
	// Three numbers at most are used: the page row 3 is stored as 4, and the fourth number is left
	// for the option loop to warn about.
	s = entry("StartsOnPage 1 2 3 4", &err);
	EXPECT_EQ(s->start_page_y, 4);
	EXPECT_NE(err.find("Unconsumed argument in StartsOnPage 1 2 3 4: 4"), std::string::npos) << err;

	s = entry("StartShaded SouthEast", &err);
	EXPECT_EQ(s->flags.start_shaded_dir, (unsigned)DIR_SE);
	// The direction is not marked on its own; it travels with do_start_shaded when entries are
	// merged.
	EXPECT_EQ(s->flag_mask.start_shaded_dir, 0u);
	s = entry("StartShaded Sideways", &err);
	EXPECT_EQ(err, error_line(P, "Option: Sideways is not valid with StartShaded"));
	// A bad direction is reported, but the window still starts shaded.
	EXPECT_TRUE(s->flags.do_start_shaded);

	// Values left out take the built-in ones: two numbers set normal and ontop while strut becomes
	// 50, and a single percentage sets p99 while p75 becomes 1.
	s = entry("MinOverlapPlacementPenalties 2 3, MinOverlapPercentPlacementPenalties 20");
	EXPECT_FLOAT_EQ(s->pl_penalty.normal, 2.0f);
	EXPECT_FLOAT_EQ(s->pl_penalty.ontop, 3.0f);
	EXPECT_FLOAT_EQ(s->pl_penalty.strut, 50.0f);
	EXPECT_EQ(s->pl_percent_penalty.p99, 20);
	EXPECT_EQ(s->pl_percent_penalty.p75, 1);
	// One negative number refuses the whole option; the valid 1 before it does not set the flag.
	s = entry("MinOverlapPlacementPenalties 1 -2", &err);
	EXPECT_EQ(err, error_line(P, "Bad argument to MinOverlapPlacementPenalties: 1 -2"));
	EXPECT_FALSE(s->flags.has_placement_penalty);
	// Negation restores the built-in penalties and reads no argument, so the 7 stays behind and
	// draws the warning.
	s = entry("!MinOverlapPlacementPenalties 7", &err);
	EXPECT_EQ(err, styles_test::warning_line("style_parse_and_set_window_style",
		"Unconsumed argument in !MinOverlapPlacementPenalties 7: 7"));
	EXPECT_FLOAT_EQ(s->pl_penalty.normal, 1.0f);
	EXPECT_FLOAT_EQ(s->pl_penalty.below, 0.05f);
	EXPECT_TRUE(s->flags.has_placement_penalty);
}

TEST_F(StyleOptions, LayersSizesAndBehaviour)
{
	// -9 is stored when no layer is chosen. The flag is then off but still marked, so "Layer"
	// alone cancels the layer of an earlier entry. The negated forms of StaysOnTop and
	// StaysOnBottom both give the default layer, 4 from SetUp().
	const struct
	{
		const char *options;
		int layer;
		bool use;
		std::string err;
	} layers[] = {
		{"Layer -4", -9, false, error_line(P, "Layer must be positive or zero.")},
		{"Layer 0", 0, true, ""},
		{"Layer", -9, false, ""},
		{"!StaysOnTop", 4, true, ""},
		{"!StaysOnBottom", 4, true, ""},
		{"StaysOnTop", 6, true, ""},
	};
	for (const auto &c : layers)
	{
		std::string err;
		window_style *s = entry(c.options, &err);
		EXPECT_EQ(err, c.err) << c.options;
		EXPECT_EQ(s->layer, c.layer) << c.options;
		EXPECT_EQ(s->flags.use_layer, c.use) << c.options;
		EXPECT_TRUE(s->flag_mask.use_layer) << c.options;
	}

	// A plain number is a percentage of the 1000x800 screen, so 50 50 gives 500x400; a "p" suffix
	// means pixels. The result is held between 100 and 32767: 20p is raised to 100 and 40000p
	// lowered to 32767. No argument gives the upper limit.
	const struct
	{
		const char *options;
		int w, h;
	} sizes[] = {
		{"MaxWindowSize 50 50", 500, 400},
		{"MaxWindowSize 20p 30p", 100, 100},
		{"MaxWindowSize", 32767, 32767},
		{"MaxWindowSize 40000p 200p", 32767, 200},
	};
	for (const auto &c : sizes)
	{
		window_style *s = entry(c.options);
		EXPECT_EQ(s->max_window_width, c.w) << c.options;
		EXPECT_EQ(s->max_window_height, c.h) << c.options;
	}
	// The minimum size has a floor of 0 instead of 100: 10 percent of 1000 is 100, and -5 ends as
	// 0.
	window_style *s = entry("MinWindowSize 10 -5");
	EXPECT_EQ(s->min_window_width, 100);
	EXPECT_EQ(s->min_window_height, 0);

	const struct
	{
		const char *options;
		int proximity, mode;
	} snaps[] = {
		{"SnapAttraction 8 Windows ScreenAll", 8, 65},
		{"SnapAttraction 8 Screen", 8, 11},
		{"SnapAttraction 0 Icons", 0, 3},
		{"SnapAttraction", 0, 3},
		{"SnapAttraction 5 None Bogus", 5, 0},
	};
	for (const auto &c : snaps)
	{
		// The messages are collected but not compared, so words left unread, as in "0 Icons" or
		// "None Bogus", don't fail the case.
		std::string err;
		// A zero proximity stores at once and leaves the kind unread.
		s = entry(c.options, &err);
		EXPECT_EQ(s->snap_attraction.proximity, c.proximity) << c.options;
		EXPECT_EQ(s->snap_attraction.mode, c.mode) << c.options;
	}

	s = entry("EdgeMoveDelay 70000, EdgeResizeDelay, EdgeMoveResistance 10, WindowShadeSteps 20p, SnapGrid 4");
	// The delay is cut to 16 bits: 70000 - 65536 = 4464.
	EXPECT_EQ(s->edge_delay_ms_move, 4464);
	EXPECT_FALSE(s->flags.has_edge_delay_ms_resize);
	EXPECT_EQ(s->edge_resistance_move, 10);
	EXPECT_TRUE(s->flags.has_edge_resistance_move);
	// A single number sets the plain resistance and leaves the one between Xinerama screens off.
	EXPECT_FALSE(s->flags.has_edge_resistance_xinerama_move);
	// The sign carries the unit: pixels ("20p") are stored as -20, while a plain 20 below stays
	// positive.
	EXPECT_EQ(s->shade_anim_steps, -20);
	// SnapGrid needs two numbers; with one, the grid falls back to 1.
	EXPECT_EQ(s->snap_grid_x, 1);
	EXPECT_EQ(entry("WindowShadeSteps 20")->shade_anim_steps, 20);

	// Each state has its own bit. Both named states are marked but only bit 3 is set, so the entry
	// turns state 5 off and leaves the others alone.
	s = entry("State 3, !State 5, MoveByProgramMethod ignoregravity");
	EXPECT_EQ(s->flags.common.user_states, 1u << 3);
	EXPECT_EQ(s->flag_mask.common.user_states, (1u << 3) | (1u << 5));
	EXPECT_EQ(s->flags.ws_cr_motion_method, 2u);
	std::string err;
	s = entry("State 32", &err);
	EXPECT_EQ(first_line(err), error_line(P, "bad State arg: 32"));
	// State 32 has no bit in a 32-bit field, so it is refused before anything is marked.
	EXPECT_EQ(s->flag_mask.common.user_states, 0u);

	// Slippery clears both sticky flags and the next option sets the desk one again, so the order
	// of the two matters.
	s = entry("Slippery, StickyAcrossDesks, !Closable, IgnoreRestack, WindowShadeBusy");
	EXPECT_FALSE(s->flags.common.is_sticky_across_pages);
	EXPECT_TRUE(s->flags.common.is_sticky_across_desks);
	EXPECT_TRUE(s->flags.common.s.is_unclosable);
	EXPECT_TRUE(s->flags.common.s.do_ignore_restack);
	EXPECT_EQ(s->flags.common.s.windowshade_laziness, 2u);
}

TEST_F(StyleOptions, UseStyleMergesNamedEntries)
{
	run("Style base BorderWidth 2, Sticky");
	run("Style other Color red/blue");
	run("Style BASE HandleWidth 7, BorderWidth 3");
	// UseStyle finds names without regard to case, unlike the matching of windows, and merges each
	// entry of that name in list order. "Base" picks up both "base" and "BASE": Sticky from the
	// first, handle width 7 from the second. BorderWidth 9 follows UseStyle and so replaces the
	// merged 3.
	run("Style t UseStyle Base, BorderWidth 9");
	window_style *s = style_list_last();
	EXPECT_EQ(s->border_width, 9);
	EXPECT_EQ(s->handle_width, 7);
	EXPECT_TRUE(s->flags.common.is_sticky_across_pages);
	// The colours belong to "other", which was not named, so they must not appear here.
	EXPECT_EQ(s->fore_color_name, nullptr);

	clear_styles();
	EXPECT_EQ(run("Style t UseStyle nothing"), error_line(P, "UseStyle: nothing style not found"));
	EXPECT_EQ(run("Style t UseStyle"), error_line(P, "UseStyle needs an argument"));
}

TEST_F(StyleOptions, IconOptions)
{
	window_style *s = entry("IconBox 10 10 200 -100");
	// ASSERT leaves the test at once on failure, which keeps the lines after it from reading
	// through a null pointer.
	ASSERT_NE(s->icon_boxes, nullptr);
	EXPECT_EQ(std::vector<int>(s->icon_boxes->IconBox, s->icon_boxes->IconBox + 4),
		std::vector<int>({10, 10, 200, -100}));
	// The signs include zero bytes, so the length 4 must be given on both sides; a plain C string
	// would end at the first of them.
	EXPECT_EQ(std::string(s->icon_boxes->IconSign, 4), std::string("\0\0\0-", 4));
	EXPECT_EQ(s->icon_boxes->IconGrid[0], 3);

	s = entry("IconBox 200x100-0+10");
	ASSERT_NE(s->icon_boxes, nullptr);
	// An offset of -0 counts from the right edge and is stored as -2, so the left side is -2 - 200
	// = -202. Vertically the box runs from 10 to 10 + 100 = 110. The signs mark both x values as
	// negative.
	EXPECT_EQ(std::vector<int>(s->icon_boxes->IconBox, s->icon_boxes->IconBox + 4),
		std::vector<int>({-202, 10, -2, 110}));
	EXPECT_EQ(std::string(s->icon_boxes->IconSign, 4), std::string("-\0-\0", 4));

	s = entry("IconBox screen p 0 0 100 100");
	ASSERT_NE(s->icon_boxes, nullptr);
	EXPECT_TRUE(s->flags.has_icon_boxes);
	std::string err;
	// After a screen name only the four-number form is accepted, so a geometry that would do
	// elsewhere is refused.
	s = entry("IconBox screen p 100x100+0+0", &err);
	EXPECT_EQ(first_line(err),
		error_line("CMD_Style", "IconBox requires 4 numbers if screen is given! Invalid: <100x100+0+0>."));
	EXPECT_EQ(s->icon_boxes, nullptr);
	EXPECT_FALSE(s->flags.has_icon_boxes);
	// The failed box leaves the flag off but marked, so the entry still overrides icon boxes set
	// earlier.
	EXPECT_TRUE(s->flag_mask.has_icon_boxes);
	s = entry("IconBox +5+5", &err);
	EXPECT_EQ(err, error_line("CMD_Style", "IconBox requires 4 numbers or geometry! Invalid string <+5+5>."));
	// a text too long for any geometry is reported the same way, and the box is dropped
	s = entry("IconBox 1000000000x1000000000+0+0, IconGrid 2 2", &err);
	EXPECT_EQ(first_line(err), error_line("CMD_Style",
		"IconBox requires 4 numbers or geometry! Invalid string <1000000000x1000000000+0+0>."));
	EXPECT_EQ(s->icon_boxes, nullptr);

	// Boxes of one command are chained in the order given, and IconGrid changes the latest one:
	// the first box keeps its grid of 3.
	s = entry("IconBox 0 0 10 10, IconBox 20 20 30 30, IconGrid 5 6");
	ASSERT_NE(s->icon_boxes, nullptr);
	ASSERT_NE(s->icon_boxes->next, nullptr);
	EXPECT_EQ(s->icon_boxes->IconGrid[0], 3);
	EXPECT_EQ(s->icon_boxes->next->IconGrid[0], 5);
	EXPECT_EQ(s->icon_boxes->next->IconGrid[1], 6);
	EXPECT_EQ(s->icon_boxes->next->IconBox[0], 20);

	s = entry("IconGrid 5 5", &err);
	EXPECT_EQ(first_line(err), error_line("CMD_Style", "IconGrid must follow an IconBox in same Style command"));
	s = entry("IconBox 0 0 9 9, IconGrid 5 0", &err);
	EXPECT_EQ(err, error_line("CMD_Style", "IconGrid needs 2 numbers > 0. Got 2 numbers. x=5 y=0!"));

	// The order of the words counts: "Bottom Right" gives 7 and "Right Bottom" 3, the difference
	// of 4 marking that the vertical direction came first. "Top Left" sets that bit alone.
	const struct
	{
		const char *fill;
		unsigned flags;
		std::string err;
	} fills[] = {
		{"Top Left", 4, ""},
		{"Bottom Right", 7, ""},
		{"Right Bottom", 3, ""},
		{"Left Right", 0, error_line("CMD_Style", "IconFill must specify a horizontal and vertical direction.")},
		{"Up Left", 0, error_line("CMD_Style", "IconFill must be followed by T|B|R|L, found Up.")},
		{"Top", 0, error_line("CMD_Style", "IconFill must be followed by T|B|R|L, found (none).")},
	};
	for (const auto &c : fills)
	{
		// the option takes two words, a bad first one too: nothing else is reported
		s = entry(std::string("IconBox 0 0 9 9, IconFill ") + c.fill, &err);
		EXPECT_EQ(err, c.err) << c.fill;
		// The box itself survives a bad fill, with its flags still 0.
		EXPECT_EQ(s->icon_boxes->IconFlags, c.flags) << c.fill;
	}

	// Two numbers serve as both minimum and maximum.
	s = entry("IconSize 32 32");
	EXPECT_EQ(s->min_icon_width, 32u);
	EXPECT_EQ(s->max_icon_height, 32u);
	EXPECT_EQ(s->icon_resize_type, 0u);
	s = entry("IconSize Shrunk 300 10 0 0", &err);
	EXPECT_EQ(err, error_line("CMD_Style", "IconSize dimension (300) not in valid range (0-255)"));
	// Only the dimension out of range is replaced by 0; the 10 beside it and the resize type are
	// kept.
	EXPECT_EQ(s->min_icon_width, 0u);
	EXPECT_EQ(s->min_icon_height, 10u);
	EXPECT_EQ(s->icon_resize_type, 3u);
	s = entry("IconSize 10", &err);
	EXPECT_EQ(err, error_line("CMD_Style", "IconSize requires exactly 0, 2 or 4 numerical arguments"));
	EXPECT_FALSE(s->flag_mask.has_icon_size_limits);

	s = entry("IconBox none");
	EXPECT_TRUE(s->flags.common.s.do_ignore_icon_boxes);
	// run() is used here because entry() would clear the list; the command must extend the same
	// entry to show that a plain IconBox lifts "none".
	run("Style t IconBox");
	EXPECT_FALSE(style_list_last()->flags.common.s.do_ignore_icon_boxes);

	// Negated Icon suppresses the icon and leaves the names of earlier entries alone.
	clear_styles();
	// Both commands name the same pattern in a row and so build one entry, which is why one.xpm is
	// still there after !Icon.
	run("Style t Icon one.xpm");
	run("Style t !Icon, MiniIcon mini.xpm, IconTitleRelief 90, IconBackgroundPadding");
	s = style_list_last();
	EXPECT_STREQ(s->icon_name, "one.xpm");
	EXPECT_TRUE(s->flags.common.s.is_icon_suppressed);
	EXPECT_STREQ(s->mini_icon_name, "mini.xpm");
	// The relief is limited to 50, so 90 is cut; the padding option without a number gives 0.
	EXPECT_EQ(s->icon_title_relief, 50);
	EXPECT_EQ(s->icon_background_padding, 0u);
	EXPECT_EQ(run("Style t MiniIcon"), error_line(P, "MiniIcon Style requires an Argument"));
}
