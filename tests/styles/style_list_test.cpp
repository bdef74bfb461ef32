// The style list: merging by masks, matching identities, lookups, simplification, destruction and the style commands.
#include "style_fixture.h"

#include <string.h>

#include <algorithm>

#include "cpu_time.h"
#include "focus_policy.h"
#include "screen.h"

using styles_test::clear_styles;
using styles_test::error_line;
using styles_test::FakeWindow;
using styles_test::list_names;
using styles_test::Looked;
using styles_test::run;
using styles_test::run_all;
using styles_test::StyleTest;
using styles_test::warning_line;

namespace {

using Names = std::vector<std::string>;

class StyleList : public StyleTest
{
};

} // namespace

// A later entry wins option by option, never entry by entry, whatever the order of the entries.
TEST_F(StyleList, LaterEntriesWinOptionByOption)
{
	const struct
	{
		const char *name;
		std::vector<std::string> lines;
		bool sticky;
	} cases[] = {
		{"sticky then slippery", {"Style * Sticky", "Style * !Sticky"}, false},
		{"slippery then sticky", {"Style * !Sticky", "Style * Sticky"}, true},
		{"other pattern between", {"Style * Sticky", "Style xterm BorderWidth 5", "Style * Slippery"}, false},
	};
	for (const auto &c : cases)
	{
		clear_styles();
		run_all(c.lines);
		FakeWindow w("xterm");
		Looked l(&w.fw);
		EXPECT_EQ(l.s.flags.common.is_sticky_across_pages, c.sticky) << c.name;
		EXPECT_EQ(l.s.flags.common.is_sticky_across_desks, c.sticky) << c.name;
	}

	clear_styles();
	run_all({"Style * BorderWidth 2, Sticky", "Style xterm BorderWidth 5"});
	FakeWindow xterm("xterm");
	FakeWindow other("XClock");
	Looked lx(&xterm.fw);
	Looked lo(&other.fw);
	EXPECT_EQ(lx.s.border_width, 5);
	EXPECT_TRUE(lx.s.flags.common.is_sticky_across_pages);
	EXPECT_EQ(lo.s.border_width, 2);
	EXPECT_EQ(style_list_first()->border_width, 2);
}

TEST_F(StyleList, PatternsMatchEachNameOfAWindowWithCase)
{
	const struct
	{
		const char *pattern;
		bool matches;
	} cases[] = {
		{"XTerm", false}, {"xterm", true}, {"xt*", true}, {"res?ource", false}, {"resource", true},
		{"Shown title", true}, {"WM name", true}, {"styled", true}, {"*title", true}, {"nothing", false},
	};
	FakeWindow w("xterm", "resource", 0x200002);
	w.set("Shown title", "WM name", "styled");
	for (const auto &c : cases)
	{
		style_id_t id;
		memset(&id, 0, sizeof(id));
		id.name = const_cast<char *>(c.pattern);
		id.flags.has_name = 1;
		EXPECT_EQ(fw_match_style_id(&w.fw, id), c.matches ? 1 : 0) << c.pattern;
	}

	// A window-id entry selects only its window, whatever it is called.
	FakeWindow other("xterm", "resource", 0x300003);
	run("WindowStyle BorderWidth 9", &w.fw);
	Looked lw(&w.fw);
	Looked lo(&other.fw);
	EXPECT_EQ(lw.s.border_width, 9);
	EXPECT_FALSE(lo.s.flags.has_border_width);
	EXPECT_EQ(list_names(), Names({"0x200002"}));
	EXPECT_STREQ(style_list_first()->id.name, "");
}

// Unmarked defaults (focus policy, capture bit) travel until an entry sets them; an old focus keyword
// only supplies defaults and never overrides an explicit bit of an earlier entry.
TEST_F(StyleList, DefaultsNeverOverrideExplicitBits)
{
	run_all({"Style * !FPClickRaisesFocused", "Style xterm ClickToFocus"});
	FakeWindow w("xterm");
	{
		Looked l(&w.fw);
		const focus_policy_t &fp = l.s.flags.common.s.focus_policy;
		EXPECT_EQ(fp.do_raise_focused_click.client, 0u);
		// Defaults of ClickToFocus that no entry set explicitly apply.
		EXPECT_EQ(fp.do_raise_unfocused_click.client, 1u);
		EXPECT_EQ(fp.do_open_grabs_focus, 1u);
		EXPECT_EQ(fp.do_focus_click.client, 1u);
		EXPECT_EQ(fp.do_focus_enter, 0u);
		EXPECT_TRUE(l.s.flags.capture_honors_starts_on_page);
	}

	// An explicit bit of a later entry wins over the default of an earlier one.
	clear_styles();
	run_all({"Style * ClickToFocus", "Style xterm FPGrabFocus"});
	run("Style xclock !FPGrabFocus");
	FakeWindow xclock("xclock");
	Looked lc(&xclock.fw);
	EXPECT_EQ(lc.s.flags.common.s.focus_policy.do_open_grabs_focus, 0u);
	Looked lx(&w.fw);
	EXPECT_EQ(lx.s.flags.common.s.focus_policy.do_open_grabs_focus, 1u);

	// A window that no entry sets these bits for keeps the unmarked values of new entries.
	clear_styles();
	run_all({"Style zzz CaptureIgnoresStartsonPage", "Style * BorderWidth 1"});
	FakeWindow plain("plain");
	FakeWindow zzz("zzz");
	Looked lp(&plain.fw);
	Looked lz(&zzz.fw);
	focus_policy_t def;
	fpol_init_default_fp(&def);
	EXPECT_EQ(memcmp(&lp.s.flags.common.s.focus_policy, &def, sizeof(def)), 0);
	EXPECT_TRUE(lp.s.flags.capture_honors_starts_on_page);
	EXPECT_FALSE(lz.s.flags.capture_honors_starts_on_page);
}

TEST_F(StyleList, PlacementBitsOfEntriesCombine)
{
	run_all({"Style * SMARTPLACEMENT", "Style xterm CLEVERPLACEMENT", "Style xclock BorderWidth 1"});
	FakeWindow w("xterm");
	{
		Looked l(&w.fw);
		EXPECT_EQ(l.s.flags.placement_mode, 3u);
	}
	run("Style xterm ManualPlacement");
	Looked l(&w.fw);
	EXPECT_EQ(l.s.flags.placement_mode, 0u);
}

TEST_F(StyleList, StartShadedDirectionFollowsStartShaded)
{
	run_all({"Style * StartShaded West", "Style xterm BorderWidth 1"});
	FakeWindow w("xterm");
	{
		Looked l(&w.fw);
		EXPECT_TRUE(l.s.flags.do_start_shaded);
		EXPECT_EQ(l.s.flags.start_shaded_dir, (unsigned)DIR_W);
	}
	run("Style xterm StartShaded");
	Looked l(&w.fw);
	EXPECT_EQ(l.s.flags.start_shaded_dir, (unsigned)DIR_N);
}

// The two texts a lookup copies belong to the result, also across the _WIN_ base merge; a thousand
// lookups leak nothing (the sanitizer build checks) and free nothing twice.
TEST_F(StyleList, LookupCopiesBelongToTheCaller)
{
	run_all({"Style * PositionPlacement Center", "Style xterm InitialMapCommand Move 10 20",
		"Style xterm PositionPlacement UnderMouse"});
	FakeWindow w("xterm");
	for (int i = 0; i < 1000; i++)
	{
		Looked l(&w.fw);
		ASSERT_STREQ(l.s.pl_position_string, "UnderMouse");
		ASSERT_STREQ(l.s.initial_map_command_string, "Move 10 20");
		ASSERT_NE(l.s.pl_position_string, style_list_last()->pl_position_string);
	}
	// With the _WIN_ hints ignored the base merge is skipped; the copies are still the caller's.
	run("Style xterm GNOMEIgnoreHints");
	w.fw.flags.common.s.do_ignore_gnome_hints = 1;
	Looked l(&w.fw);
	EXPECT_STREQ(l.s.pl_position_string, "UnderMouse");
}

TEST_F(StyleList, SimplificationKeepsTheEffectiveStyles)
{
	const struct
	{
		const char *name;
		std::vector<std::string> lines;
		Names after;
	} cases[] = {
		{"overridden entry goes", {"Style A Sticky", "Style B Slippery", "Style A !Sticky"}, {"B", "A"}},
		{"untouched entry moves forward", {"Style A Sticky", "Style B BorderWidth 3", "Style A NOTITLE"},
			{"B", "A"}},
		{"a later default keeps an earlier explicit bit",
			{"Style A !FPGrabFocus", "Style B Sticky", "Style A ClickToFocus"}, {"B", "A"}},
		{"explicit bit between", {"Style A !FPGrabFocus", "Style B FPGrabFocus", "Style A ClickToFocus"},
			{"A", "B", "A"}},
	};
	for (const auto &c : cases)
	{
		clear_styles();
		run_all(c.lines);
		FakeWindow a("A");
		Looked before(&a.fw);
		Scr.flags.do_need_style_list_update = 1;
		for (int pass = 0; pass < 5 && Scr.flags.do_need_style_list_update; pass++)
		{
			simplify_style_list();
		}
		EXPECT_FALSE(Scr.flags.do_need_style_list_update) << c.name;
		EXPECT_EQ(list_names(), c.after) << c.name;
		Looked after(&a.fw);
		EXPECT_EQ(memcmp(&before.s.flags, &after.s.flags, sizeof(style_flags)), 0) << c.name;
		EXPECT_EQ(before.s.border_width, after.s.border_width) << c.name;
	}
	// The merged A entry holds both options at the place of the second.
	clear_styles();
	run_all({"Style A Sticky, Color red/blue", "Style B BorderWidth 3", "Style A NOTITLE"});
	simplify_style_list();
	EXPECT_TRUE(Scr.flags.do_need_style_list_update);
	window_style *a = style_list_last();
	EXPECT_TRUE(a->flags.common.is_sticky_across_pages);
	EXPECT_TRUE(a->flags.has_no_title);
	EXPECT_STREQ(a->fore_color_name, "red");
	simplify_style_list();
	EXPECT_FALSE(Scr.flags.do_need_style_list_update);
}

// Whatever the order of the commands, simplifying the list changes no window's effective style.
TEST_F(StyleList, SimplificationPreservesEveryLookup)
{
	const char *patterns[] = {"A", "B", "*", "A*"};
	const char *options[] = {"Sticky", "!Sticky", "BorderWidth 2", "BorderWidth 7", "NOTITLE", "Title",
		"ClickToFocus", "FPGrabFocus", "!FPGrabFocus", "SMARTPLACEMENT", "CLEVERPLACEMENT", "ManualPlacement",
		"Color red/blue", "ForeColor green", "StartShaded East", "State 4", "!State 4", "Button 3", "NoButton 3",
		"SloppyFocus", "IconBox 0 0 9 9", "Layer 3"};
	FakeWindow windows[] = {FakeWindow("A"), FakeWindow("B"), FakeWindow("Ax"), FakeWindow("C")};
	unsigned seed = 12345;
	auto next = [&seed](unsigned n) {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 16) % n;
	};

	for (int round = 0; round < 200; round++)
	{
		clear_styles();
		int commands = 2 + (int)next(8);
		std::string log;
		for (int i = 0; i < commands; i++)
		{
			std::string line = std::string("Style ") + patterns[next(4)] + " " + options[next(22)];
			if (next(2))
			{
				line += std::string(", ") + options[next(22)];
			}
			run(line);
			log += line + "\n";
		}
		std::vector<std::string> before;
		for (auto &w : windows)
		{
			Looked l(&w.fw);
			before.push_back(std::string(reinterpret_cast<char *>(&l.s.flags), sizeof(style_flags)) +
				std::to_string(l.s.border_width) + "/" + std::to_string(l.s.layer) + "/" +
				(l.s.fore_color_name ? l.s.fore_color_name : "-") + "/" +
				(l.s.back_color_name ? l.s.back_color_name : "-") + "/" + (l.s.icon_boxes ? "box" : "none"));
		}
		Scr.flags.do_need_style_list_update = 1;
		for (int pass = 0; pass < 20 && Scr.flags.do_need_style_list_update; pass++)
		{
			simplify_style_list();
		}
		ASSERT_FALSE(Scr.flags.do_need_style_list_update) << round;
		for (size_t i = 0; i < 4; i++)
		{
			Looked l(&windows[i].fw);
			std::string after = std::string(reinterpret_cast<char *>(&l.s.flags), sizeof(style_flags)) +
				std::to_string(l.s.border_width) + "/" + std::to_string(l.s.layer) + "/" +
				(l.s.fore_color_name ? l.s.fore_color_name : "-") + "/" +
				(l.s.back_color_name ? l.s.back_color_name : "-") + "/" + (l.s.icon_boxes ? "box" : "none");
			ASSERT_EQ(after, before[i]) << "round " << round << " window " << i << "\n" << log;
		}
	}
}

TEST_F(StyleList, ListEndsAndIconBoxOwnership)
{
	run("Style A Sticky");
	remove_style_from_list(style_list_first(), 1);
	EXPECT_EQ(style_list_first(), nullptr);
	EXPECT_EQ(style_list_last(), nullptr);
	run("Style B Sticky");
	EXPECT_EQ(style_list_first(), style_list_last());
	EXPECT_EQ(list_names(), Names({"B"}));

	// A box still held by a window is only marked orphan; the holder frees it.
	run("Style B IconBox 0 0 10 10, IconBox 20 20 30 30");
	icon_boxes *held = style_list_last()->icon_boxes;
	ASSERT_NE(held, nullptr);
	ASSERT_NE(held->next, nullptr);
	held->use_count = 1;
	remove_style_from_list(style_list_last(), 1);
	EXPECT_TRUE(held->is_orphan);
	EXPECT_EQ(held->IconBox[2], 10);
	free(held);
}

TEST_F(StyleList, StyleCommandsBuildOneEntryPerRun)
{
	// Consecutive commands for one pattern build one entry; the later option wins.
	run_all({"Style A BorderWidth 1, Color red/blue", "Style A BorderWidth 4", "Style B Sticky", "Style A Sticky"});
	EXPECT_EQ(list_names(), Names({"A", "B", "A"}));
	EXPECT_EQ(style_list_first()->border_width, 4);
	EXPECT_STREQ(style_list_first()->back_color_name, "blue");

	// A pattern without options is still an entry and asks for a window update.
	clear_styles();
	Scr.flags.do_need_window_update = 0;
	run("Style C");
	EXPECT_EQ(list_names(), Names({"C"}));
	EXPECT_TRUE(Scr.flags.do_need_window_update);
	EXPECT_TRUE(style_list_first()->has_style_changed);
	reset_style_changes();
	EXPECT_FALSE(style_list_first()->has_style_changed);

	// Without a pattern nothing happens, and the line says so.
	clear_styles();
	EXPECT_EQ(run("Style"), "[tarq][Style]: <<ERROR>> Style: no window name pattern given\n");
	EXPECT_EQ(run("FocusStyle"), "[tarq][FocusStyle]: <<ERROR>> FocusStyle: no window name pattern given\n");
	EXPECT_EQ(list_names(), Names());
}

TEST_F(StyleList, OptionLoopReportsAndStopsAtAnEmptyOption)
{
	const struct
	{
		const char *line;
		std::string err;
	} cases[] = {
		{"Style * Frobnicate 3 4, Sticky",
			error_line("style_parse_and_set_window_style", "Bad style option: Frobnicate 3 4")},
		{"Style * BorderWidth 3 4", warning_line("style_parse_and_set_window_style",
			"Unconsumed argument in BorderWidth 3 4: 4")},
		{"Style * 9Lives", error_line("style_parse_and_set_window_style", "Bad style option: 9Lives")},
		{"Style * EWMHFrobnicate", error_line("style_parse_and_set_window_style", "Bad style option: EWMHFrobnicate")},
		{"Style * EWMHDonateIcon, EWMHIgnoreWindowType", ""},
		{"Style * Sticky,, NOTITLE", ""},
	};
	for (const auto &c : cases)
	{
		clear_styles();
		EXPECT_EQ(run(c.line), c.err) << c.line;
	}
	EXPECT_TRUE(style_list_first()->flags.common.is_sticky_across_pages);
	EXPECT_FALSE(style_list_first()->flag_mask.has_no_title);
	clear_styles();
	run("Style * Frobnicate, Sticky");
	EXPECT_TRUE(style_list_first()->flags.common.is_sticky_across_pages);
	run("Style * EWMHDonateIcon, EWMHIgnoreWindowType");
	EXPECT_TRUE(style_list_first()->flags.common.s.do_ewmh_donate_icon);
	EXPECT_TRUE(style_list_first()->flag_mask.common.s.do_ewmh_ignore_window_type);
}

TEST_F(StyleList, StarIconIsTheDefaultIcon)
{
	run("Style * Icon default.xpm, Sticky");
	ASSERT_NE(Scr.DefaultIcon, nullptr);
	EXPECT_STREQ(Scr.DefaultIcon, "default.xpm");
	window_style *s = style_list_first();
	EXPECT_EQ(s->icon_name, nullptr);
	EXPECT_FALSE(s->flags.has_icon);
	EXPECT_FALSE(s->flag_mask.has_icon);
	EXPECT_TRUE(s->change_mask.has_icon);
	run("Style *x Icon other.xpm");
	EXPECT_STREQ(Scr.DefaultIcon, "default.xpm");
	EXPECT_STREQ(style_list_last()->icon_name, "other.xpm");
	free(Scr.DefaultIcon);
	Scr.DefaultIcon = nullptr;
}

TEST_F(StyleList, DestroyStyleRemovesExactNamesAndMarksWindows)
{
	FakeWindow w("xterm");
	FakeWindow other("XClock");
	w.fw.next = &other.fw;
	Scr.TarqRoot.next = &w.fw;
	run_all({"Style xterm Sticky", "Style * BorderWidth 1", "Style xterm NOTITLE"});

	Scr.flags.do_need_style_list_update = 0;
	Scr.flags.do_need_window_update = 0;
	run("DestroyStyle XTerm");
	EXPECT_EQ(list_names(), Names({"xterm", "*", "xterm"}));
	EXPECT_FALSE(Scr.flags.do_need_style_list_update);
	EXPECT_FALSE(w.fw.flags.is_style_deleted);

	run("DestroyStyle xterm");
	EXPECT_EQ(list_names(), Names({"*"}));
	EXPECT_TRUE(Scr.flags.do_need_style_list_update);
	EXPECT_TRUE(Scr.flags.do_need_window_update);
	EXPECT_TRUE(w.fw.flags.is_style_deleted);
	EXPECT_FALSE(other.fw.flags.is_style_deleted);

	run("WindowStyle Sticky", &other.fw);
	run("DestroyWindowStyle", &other.fw);
	EXPECT_EQ(list_names(), Names({"*"}));
	EXPECT_TRUE(other.fw.flags.is_style_deleted);
	Scr.TarqRoot.next = nullptr;
}

TEST_F(StyleList, BlockOperations)
{
	char a[3] = {0x0f, 0x00, 0x11};
	char b[3] = {0x01, 0x00, 0x10};
	char m[3] = {0x01, 0x7f, 0x10};
	char d[3];
	EXPECT_EQ(blockissubset(b, a, 3), 1);
	EXPECT_EQ(blockissubset(a, b, 3), 0);
	EXPECT_EQ(blocksintersect(a, b, 3), 1);
	EXPECT_EQ(blockcmpmask(a, b, m, 3), 1);
	m[0] = 0x02;
	EXPECT_EQ(blockcmpmask(a, b, m, 3), 0);
	EXPECT_EQ(blockunmask(d, a, a, 3), 0);
	EXPECT_EQ(blockand(d, a, b, 3), 1);
	EXPECT_EQ(memcmp(d, b, 3), 0);
	EXPECT_EQ(blockor(d, b, b, 3), 1);
}

TEST(FocusPolicy, Queries)
{
	focus_policy_t fp;
	memset(&fp, 0, sizeof(fp));
	EXPECT_EQ(fpol_query_allow_set_focus(&fp, FOCUS_SET_FORCE), 1);
	fp.do_focus_click.icon = 1;
	EXPECT_FALSE(fpol_query_allow_user_focus(&fp));
	EXPECT_EQ(fpol_query_allow_set_focus(&fp, FOCUS_SET_BY_CLICK_ICON), 1);
	EXPECT_EQ(fpol_query_allow_set_focus(&fp, FOCUS_SET_BY_CLICK_CLIENT), 0);
	EXPECT_EQ(fpol_query_allow_set_focus(&fp, (fpol_set_focus_by_t)7), 0);

	fpol_init_default_fp(&fp);
	EXPECT_TRUE(fpol_query_allow_user_focus(&fp));
	EXPECT_EQ(fp.use_mouse_buttons, 7u);
	EXPECT_EQ(fp.do_raise_unfocused_click.client, 1u);
	EXPECT_EQ(fp.do_raise_focused_click.client, 0u);
	EXPECT_EQ(fp.do_open_grabs_focus_transient, 1u);
	EXPECT_EQ(fp.do_close_releases_focus, 0u);

	focus_policy_t change;
	memset(&change, 0, sizeof(change));
	change.do_pass_focus_click = 1;
	change.do_pass_raise_click = 1;
	change.do_focus_click.icon = 1;
	EXPECT_EQ(fpol_is_policy_changed(&change), 0);
	change.use_modifiers = 1;
	EXPECT_EQ(fpol_is_policy_changed(&change), 1);
}

// Simplifying a list of many styles costs in proportion to its length: ten times as many entries, each for a
// name of its own with now and then one more for a shared name, may cost far less than thirty times as much
// (and 50 ms for the caches a longer list misses; the square of the length costs minutes).
// The shared name's entries still merge as before.
TEST_F(StyleList, SimplifyingALongListCostsLinearly)
{
	auto simplify = [](int n) {
		clear_styles();
		std::vector<std::string> lines;
		for (int i = 0; i < n; i++)
		{
			lines.push_back(i % 100 == 0 ? "Style shared BorderWidth " + std::to_string(i % 7)
										 : "Style name" + std::to_string(i) + " Sticky");
		}
		run_all(lines);
		// the thread's processor time: a busy machine's waits for a core would fall on the longer list
		double t0 = tarq_test::thread_cpu_seconds();
		Scr.flags.do_need_style_list_update = 1;
		for (int pass = 0; pass < 20 && Scr.flags.do_need_style_list_update; pass++)
		{
			simplify_style_list();
		}
		double s = tarq_test::thread_cpu_seconds() - t0;
		EXPECT_FALSE(Scr.flags.do_need_style_list_update);
		int shared = 0;
		for (const std::string &name : list_names())
		{
			shared += name == "shared" ? 1 : 0;
		}
		EXPECT_EQ(shared, 1) << n;
		return s;
	};
	double small = 1e9, large = 1e9;
	for (int i = 0; i < 3; i++)
	{
		small = std::min(small, simplify(2000));
		large = std::min(large, simplify(20000));
	}
	EXPECT_LT(large, 30 * small + 0.05) << small << " s for 2,000 styles, " << large << " s for 20,000";
	FakeWindow a("shared");
	Looked l(&a.fw);
	EXPECT_EQ(l.s.border_width, 19900 % 7);
}
