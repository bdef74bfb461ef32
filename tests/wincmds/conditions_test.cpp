// Window conditions parsed and matched on hand-made window records, the neighbour choice of Direction and ScanForWindow, the WindowShade decision, CursorMove's paging arithmetic and TKeysymToKeycode.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "xserver.h"

#include "client_lists.h"
#include "conditional.h"
#include "fake_input.h"
#include "focus.h"
#include "screen.h"
#include "window_commands.h"
#include "windowshade.h"

namespace {

// A mask made as the selection commands make it, freed at the end.
struct ParsedMask
{
	WindowConditionMask m;

	explicit ParsedMask(const char *condition, bool circulate_hits = true)
	{
		std::string text = condition;

		DefaultConditionMask(&m);
		if (circulate_hits)
		{
			m.my_flags.use_circulate_hit = 1;
			m.my_flags.use_circulate_hit_icon = 1;
			m.my_flags.use_circulate_hit_shaded = 1;
		}
		CreateConditionMask(text.data(), &m);
	}
	~ParsedMask() { FreeConditionMask(&m); }

	std::vector<std::vector<std::string>> names() const
	{
		std::vector<std::vector<std::string>> v;
		for (const name_condition *nc = m.name_condition; nc != nullptr; nc = nc->next)
		{
			std::vector<std::string> alternatives;
			for (const namelist *nl = nc->namelist; nl != nullptr; nl = nl->next)
			{
				alternatives.push_back(std::string(nc->invert ? "!" : "").append(nl->name));
			}
			v.push_back(alternatives);
		}
		return v;
	}
};

// A managed-looking record: named xterm (class XTerm, resource xterm), every function allowed, resizable.
struct FakeWindow
{
	TarqWindow fw;
	char name[32] = "xterm";
	char res_name[32] = "xterm";
	char res_class[32] = "XTerm";

	FakeWindow()
	{
		memset(&fw, 0, sizeof(fw));
		fw.name.name = name;
		fw.icon_name.name = name;
		fw.class_.res_name = res_name;
		fw.class_.res_class = res_class;
		fw.functions = ~0;
		fw.hints.min_width = 1;
		fw.hints.min_height = 1;
		fw.hints.max_width = 1000;
		fw.hints.max_height = 1000;
		fw.layer = 4;
	}
};

const std::string deprecated =
	"[tarq][CreateConditionMask]: <<DEPRECATED>> Use comma instead of whitespace to separate conditions\n";

} // namespace

// What each kind of keyword sets, the arguments it takes or leaves, and the messages.
TEST(ConditionMask, KeywordsArgumentsAndMessages)
{
	{
		testing::internal::CaptureStderr();
		ParsedMask mask("State 3, !State 5");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_EQ(mask.m.flags.common.user_states, 1u << 3);
		EXPECT_EQ(mask.m.flag_mask.common.user_states, (1u << 3) | (1u << 5));
		EXPECT_TRUE(mask.names().empty());
	}
	{
		// an unaccepted number stays in the option and is read as a name, with the deprecation message
		testing::internal::CaptureStderr();
		ParsedMask mask("State 32");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), deprecated);
		EXPECT_EQ(mask.m.flag_mask.common.user_states, 0u);
		EXPECT_EQ(mask.names(), (std::vector<std::vector<std::string>>{{"32"}}));
	}
	{
		testing::internal::CaptureStderr();
		ParsedMask mask("!Iconic !Sticky");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), deprecated);
		EXPECT_EQ(mask.m.flag_mask.is_iconified, 1u);
		EXPECT_EQ(mask.m.flags.is_iconified, 0u);
		EXPECT_EQ(mask.m.flag_mask.common.is_sticky_across_pages, 1u);
		EXPECT_EQ(mask.m.flag_mask.common.is_sticky_across_desks, 1u);
		EXPECT_EQ(mask.m.flags.common.is_sticky_across_pages, 0u);
	}
	{
		// the alternatives of one word, last first; a negated word; a quoted name with a blank
		ParsedMask mask("xterm|rxvt, !Emacs, \"my term\"");
		EXPECT_EQ(mask.names(),
			(std::vector<std::vector<std::string>>{{"my term"}, {"!Emacs"}, {"rxvt", "xterm"}}));
	}
	struct
	{
		const char *condition;
		int layer;
		unsigned needs_same_layer;
		const char *first_name;
	} layers[] = {
		{"Layer", -1, 1, nullptr},
		{"!Layer", -1, 0, nullptr},
		{"Layer 4", 4, 1, nullptr},
		{"Layer -3", -2, 1, nullptr},
		{"Layer, xlogo", -1, 1, "xlogo"},
	};
	for (const auto &c : layers)
	{
		ParsedMask mask(c.condition);
		EXPECT_EQ(mask.m.layer, c.layer) << c.condition;
		EXPECT_EQ(mask.m.my_flags.needs_same_layer, c.needs_same_layer) << c.condition;
		EXPECT_EQ(mask.names().empty(), c.first_name == nullptr) << c.condition;
	}
	{
		testing::internal::CaptureStderr();
		ParsedMask mask("PlacedByButton 1, PlacedByButton3");
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"[tarq][PlacedByButton3]: <<WARNING>> Condition always False.\n");
		EXPECT_EQ(mask.m.placed_by_button_mask, 5);
		EXPECT_EQ(mask.m.placed_by_button_set_mask, 5);
	}
	{
		ParsedMask mask("PlacedByButton");
		EXPECT_EQ(mask.m.placed_by_button_mask, 511);
		ParsedMask negated("!PlacedByButton 12");
		EXPECT_EQ(negated.m.placed_by_button_mask, 0);
		EXPECT_EQ(negated.m.placed_by_button_set_mask, 511);
		EXPECT_EQ(negated.names(), (std::vector<std::vector<std::string>>{{"12"}}));
	}
	{
		// the caller's circulate-hit bits can be switched off again by the condition
		ParsedMask mask("!CirculateHit, CurrentScreen, !Focused, HasPointer");
		EXPECT_EQ(mask.m.my_flags.use_circulate_hit, 0u);
		EXPECT_EQ(mask.m.my_flags.use_circulate_hit_icon, 1u);
		EXPECT_EQ(mask.m.my_flags.do_check_page, 1u);
		EXPECT_EQ(mask.m.my_flags.needs_current_page, 1u);
		EXPECT_EQ(mask.m.my_flags.needs_focus, 2u);
		EXPECT_EQ(mask.m.my_flags.needs_pointer, 1u);
	}
}

// Matching hand-made records, one row per condition and window state.
TEST(ConditionMask, MatchesWindows)
{
	struct
	{
		const char *condition;
		std::function<void(FakeWindow &)> setup;
		int expected;
	} cases[] = {
		{"Sticky", [](FakeWindow &w) { w.fw.flags.common.is_sticky_across_pages = 1; }, 0},
		{"StickyAcrossPages", [](FakeWindow &w) { w.fw.flags.common.is_sticky_across_pages = 1; }, 1},
		{"Sticky", [](FakeWindow &w) {
			 w.fw.flags.common.is_sticky_across_pages = 1;
			 w.fw.flags.common.is_sticky_across_desks = 1;
		 }, 1},
		{"!Sticky", [](FakeWindow &w) { w.fw.flags.common.is_sticky_across_desks = 1; }, 0},
		{"State 3, !State 5", [](FakeWindow &w) { w.fw.flags.common.user_states = 1u << 3; }, 1},
		{"State 3, !State 5", [](FakeWindow &w) { w.fw.flags.common.user_states = (1u << 3) | (1u << 5); }, 0},
		{"State 3, !State 5", [](FakeWindow &) {}, 0},
		{"xterm|rxvt", [](FakeWindow &) {}, 1},
		{"XTerm", [](FakeWindow &) {}, 1},
		{"xterm|rxvt", [](FakeWindow &w) { strcpy(w.name, "rxvt"); strcpy(w.res_name, "rxvt"); }, 1},
		// names are matched whole and with case
		{"XTERM", [](FakeWindow &) {}, 0},
		{"xter", [](FakeWindow &) {}, 0},
		{"xt*", [](FakeWindow &) {}, 1},
		{"!xterm|rxvt", [](FakeWindow &) {}, 0},
		{"!xterm|rxvt", [](FakeWindow &w) {
			 strcpy(w.name, "emacs");
			 strcpy(w.res_name, "emacs");
			 strcpy(w.res_class, "Emacs");
		 }, 1},
		{"!Iconic, xterm", [](FakeWindow &) {}, 1},
		{"!Iconic, xterm", [](FakeWindow &w) { w.fw.flags.is_iconified = 1; }, 0},
		{"Layer 4", [](FakeWindow &) {}, 1},
		{"Layer 2", [](FakeWindow &) {}, 0},
		{"!Layer 2", [](FakeWindow &) {}, 1},
		{"Layer -3", [](FakeWindow &) {}, 1},
		// no focused window: the focused window's layer is not tested
		{"!Layer", [](FakeWindow &) {}, 1},
		{"!PlacedByButton", [](FakeWindow &) {}, 1},
		{"!PlacedByButton", [](FakeWindow &w) { w.fw.placed_by_button = 2; }, 0},
		{"PlacedByButton 2", [](FakeWindow &w) { w.fw.placed_by_button = 2; }, 1},
		{"PlacedByButton 2", [](FakeWindow &w) { w.fw.placed_by_button = 3; }, 0},
		// without a number no window is placed by all nine buttons at once
		{"PlacedByButton", [](FakeWindow &w) { w.fw.placed_by_button = 3; }, 0},
		// the fixed-size condition wants the style, not just size hints that forbid resizing
		{"FixedSize", [](FakeWindow &w) { w.fw.hints.max_width = 1; w.fw.hints.max_height = 1; }, 0},
		{"FixedSize", [](FakeWindow &w) { w.fw.flags.common.s.is_size_fixed = 1; }, 1},
		// ... and its negation a window that can be resized: such a window meets neither
		{"!FixedSize", [](FakeWindow &w) { w.fw.hints.max_width = 1; w.fw.hints.max_height = 1; }, 0},
		{"!FixedSize", [](FakeWindow &) {}, 1},
		{"Closable", [](FakeWindow &) {}, 1},
		{"Closable", [](FakeWindow &w) { w.fw.functions = 0; }, 0},
		{"!Iconifiable", [](FakeWindow &w) { w.fw.flags.common.s.is_uniconifiable = 1; }, 1},
		{"", [](FakeWindow &w) {
			 w.fw.flags.is_iconified = 1;
			 w.fw.flags.is_transient = 1;
			 w.fw.flags.is_iconified_by_parent = 1;
		 }, 0},
		{"AcceptsFocus", [](FakeWindow &w) { w.fw.flags.common.s.focus_policy.do_focus_by_function = 1; }, 1},
		{"AcceptsFocus", [](FakeWindow &) {}, 0},
		{"!Focused", [](FakeWindow &) {}, 1},
	};
	for (const auto &c : cases)
	{
		FakeWindow w;
		c.setup(w);
		ParsedMask mask(c.condition);
		EXPECT_EQ(MatchesConditionMask(&w.fw, &mask.m), c.expected) << "(" << c.condition << ")";
	}
	// the default mask of Next and Prev leaves out windows with the CirculateSkip styles
	FakeWindow skipped;
	skipped.fw.flags.common.s.do_circulate_skip = 1;
	ParsedMask plain("", false);
	ParsedMask hit("CirculateHit", false);
	ParsedMask hits_set("");
	EXPECT_EQ(MatchesConditionMask(&skipped.fw, &plain.m), 0);
	EXPECT_EQ(MatchesConditionMask(&skipped.fw, &hit.m), 1);
	EXPECT_EQ(MatchesConditionMask(&skipped.fw, &hits_set.m), 1);
	// Focused and the focused window's layer
	FakeWindow focused;
	FakeWindow other;
	other.fw.layer = 6;
	ParsedMask is_focused("Focused");
	ParsedMask other_layer("!Layer");
	ParsedMask same_layer("Layer");
	set_focus_window(&focused.fw);
	EXPECT_EQ(MatchesConditionMask(&focused.fw, &is_focused.m), 1);
	EXPECT_EQ(MatchesConditionMask(&other.fw, &is_focused.m), 0);
	EXPECT_EQ(MatchesConditionMask(&other.fw, &other_layer.m), 1);
	EXPECT_EQ(MatchesConditionMask(&other.fw, &same_layer.m), 0);
	set_focus_window(nullptr);
}

// The neighbour Direction and ScanForWindow choose among candidate centres (relative to the reference point).
TEST(DirectionChoice, ScoresAndScans)
{
	struct
	{
		const char *name;
		std::vector<direction_candidate_t> candidates;
		direction_t dir;
		int is_scan;
		int is_right_handed;
		int expected;
	} cases[] = {
		{"east ignores the same column", {{0, 50}}, DIR_E, 0, 0, -1},
		{"east takes the window to the right", {{0, 50}, {30, 0}}, DIR_E, 0, 0, 1},
		{"outside the cone costs a million", {{10, 50}, {40, 5}}, DIR_E, 0, 0, 1},
		{"behind is never taken", {{-40, 0}}, DIR_E, 0, 0, -1},
		{"equal scores keep the earlier", {{20, 0}, {20, 0}}, DIR_E, 0, 0, 0},
		{"north", {{0, 40}, {5, -30}}, DIR_N, 0, 0, 1},
		{"north-east lies on the turned axis", {{30, -10}, {20, -20}}, DIR_NE, 0, 0, 1},
		{"centre: the nearest anywhere", {{30, 40}, {-3, 4}}, DIR_C, 0, 0, 1},
		{"centre: the later wins ties", {{10, 0}, {0, 10}}, DIR_C, 0, 0, 1},
		{"scan: the next one ahead", {{30, 0}, {60, 0}, {-30, 40}}, DIR_E, 1, 1, 0},
		{"scan: wraps to the farthest behind", {{-30, 40}, {-60, 40}}, DIR_E, 1, 1, 1},
		{"scan: same column, the minor side", {{0, -20}, {0, 20}}, DIR_E, 1, 1, 1},
		{"scan: left-handed takes the other side", {{0, -20}, {0, 20}}, DIR_E, 1, 0, 0},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(direction_choose_candidate(c.candidates.data(), (int)c.candidates.size(), c.dir, c.is_scan,
				  c.is_right_handed),
			c.expected)
			<< c.name;
	}
}

// The WindowShade decision table for a window whose title is at the top.
TEST(WindowShadeDecision, Table)
{
	struct
	{
		int is_shaded;
		direction_t shaded_dir;
		int used_title_dir;
		const char *args;
		shade_action_t action;
		direction_t dir;
	} cases[] = {
		{0, DIR_N, 0, "", SHADE_SHADE, DIR_N},
		{0, DIR_N, 0, "toggle", SHADE_SHADE, DIR_N},
		{0, DIR_N, 0, "on", SHADE_SHADE, DIR_N},
		{0, DIR_N, 0, "1", SHADE_SHADE, DIR_N},
		{0, DIR_N, 0, "off", SHADE_NOTHING, DIR_NONE},
		{0, DIR_N, 0, "2", SHADE_NOTHING, DIR_NONE},
		{0, DIR_N, 0, "South", SHADE_SHADE, DIR_S},
		{0, DIR_N, 0, "sw", SHADE_SHADE, DIR_SW},
		{0, DIR_W, 0, "Last", SHADE_SHADE, DIR_W},
		{0, DIR_W, 1, "Last", SHADE_SHADE, DIR_N},
		{1, DIR_S, 0, "", SHADE_UNSHADE, DIR_S},
		{1, DIR_S, 0, "toggle", SHADE_UNSHADE, DIR_S},
		{1, DIR_S, 0, "off", SHADE_UNSHADE, DIR_S},
		{1, DIR_S, 0, "2", SHADE_UNSHADE, DIR_S},
		{1, DIR_S, 0, "on", SHADE_NOTHING, DIR_NONE},
		{1, DIR_S, 0, "1", SHADE_NOTHING, DIR_NONE},
		{1, DIR_S, 0, "South", SHADE_UNSHADE, DIR_S},
		{1, DIR_S, 0, "Last", SHADE_UNSHADE, DIR_S},
		{1, DIR_N, 0, "East", SHADE_UNSHADE, DIR_E},
		{1, DIR_N, 0, "shadeagain East", SHADE_SHADE, DIR_E},
		// shadeagain towards the current direction unshades, as without it
		{1, DIR_N, 0, "shadeagain North", SHADE_UNSHADE, DIR_N},
	};
	for (const auto &c : cases)
	{
		direction_t dir = DIR_NONE;
		int has_dir = -1;
		shade_action_t action = windowshade_decide(c.is_shaded, c.shaded_dir, c.used_title_dir, DIR_N, c.args,
			&dir, &has_dir);
		EXPECT_EQ(action, c.action) << c.is_shaded << " '" << c.args << "'";
		if (c.action != SHADE_NOTHING)
		{
			EXPECT_EQ(dir, c.dir) << c.is_shaded << " '" << c.args << "'";
		}
	}
}

// Where CursorMove puts the pointer and the viewport on a 1000x800 display with a desk of 3x2 pages.
TEST(CursorMoveTarget, PagingArithmetic)
{
	struct
	{
		const char *name;
		int x, y, vx, vy, dx, dy, edge;
		int moves, ex, ey, evx, evy;
	} cases[] = {
		{"pixels within the page", 500, 500, 0, 0, 10, -10, 0, 1, 510, 490, 0, 0},
		{"one page right, same screen position", 100, 100, 0, 0, 1000, 0, 100, 1, 100, 100, 1000, 0},
		{"paging off: nothing", 100, 100, 0, 0, 1000, 0, 0, 0, 100, 100, 1000, 0},
		{"left of the desk: clamped, overshoot kept", 100, 100, 0, 0, -300, 0, 100, 1, -200, 100, 0, 0},
		{"below the last row: clamped", 100, 700, 0, 800, 0, 300, 100, 1, 100, 1000, 0, 800},
	};
	for (const auto &c : cases)
	{
		int x = c.x, y = c.y, vx = c.vx, vy = c.vy;
		int moves = cursor_move_target(&x, &y, &vx, &vy, c.dx, c.dy, 1000, 800, 2000, 800, c.edge, c.edge);
		EXPECT_EQ(moves, c.moves) << c.name;
		EXPECT_EQ(vx, c.evx) << c.name;
		EXPECT_EQ(vy, c.evy) << c.name;
		if (moves)
		{
			EXPECT_EQ(x, c.ex) << c.name;
			EXPECT_EQ(y, c.ey) << c.name;
		}
	}
}

// Key codes and the modifier that produces a keysym, on the binary's X server.
TEST(TKeysymToKeycode, KeysAndShift)
{
	Display *d = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(d, nullptr);
	unsigned keycode = 0;
	unsigned modifiers = 99;
	ASSERT_EQ(TKeysymToKeycode(d, XK_a, &keycode, &modifiers), 1);
	EXPECT_EQ(keycode, (unsigned)XKeysymToKeycode(d, XK_a));
	EXPECT_EQ(modifiers, 0u);
	ASSERT_EQ(TKeysymToKeycode(d, XK_A, &keycode, &modifiers), 1);
	EXPECT_EQ(keycode, (unsigned)XKeysymToKeycode(d, XK_a));
	EXPECT_EQ(modifiers, (unsigned)ShiftMask);
	// a keysym on no key
	EXPECT_EQ(TKeysymToKeycode(d, 0x1002a6d, &keycode, &modifiers), 0);
	XCloseDisplay(d);
}

// The window-list walk of Next, Prev and Current over three hand-made windows first, second and third.
TEST(Circulate, WalksTheWindowListAndWraps)
{
	FakeWindow w[3];
	const char *names[] = {"first", "second", "third"};
	ASSERT_EQ(Scr.TarqRoot.next, nullptr);
	for (int i = 0; i < 3; i++)
	{
		strcpy(w[i].name, names[i]);
		strcpy(w[i].res_name, names[i]);
		window_list_append(&w[i].fw);
	}
	auto walk = [](TarqWindow *from, const char *line, int dir) {
		std::string text = line;
		char *rest = nullptr;
		TarqWindow *found = Circulate(from, text.data(), dir, &rest);
		return found;
	};
	EXPECT_EQ(walk(&w[0].fw, "Echo", 1), &w[2].fw);
	EXPECT_EQ(walk(&w[2].fw, "Echo", 1), &w[1].fw);
	EXPECT_EQ(walk(&w[0].fw, "Echo", -1), &w[1].fw);
	EXPECT_EQ(walk(&w[1].fw, "Echo", -1), &w[2].fw);
	// the start window is the last candidate of the circle
	EXPECT_EQ(walk(&w[0].fw, "(first) Echo", 1), &w[0].fw);
	EXPECT_EQ(walk(&w[1].fw, "(nosuch) Echo", -1), nullptr);
	// CirculateSkip windows are passed over unless the condition says CirculateHit
	w[2].fw.flags.common.s.do_circulate_skip = 1;
	EXPECT_EQ(walk(&w[0].fw, "Echo", 1), &w[1].fw);
	EXPECT_EQ(walk(&w[0].fw, "(CirculateHit) Echo", 1), &w[2].fw);
	// Current tests the focused window only, skipped or not, and without one finds nothing
	EXPECT_EQ(walk(&w[0].fw, "Echo", 0), nullptr);
	set_focus_window(&w[2].fw);
	EXPECT_EQ(walk(&w[0].fw, "Echo", 0), &w[2].fw);
	EXPECT_EQ(walk(&w[0].fw, "(first) Echo", 0), nullptr);
	// without a start window Next begins at the tail
	w[2].fw.flags.common.s.do_circulate_skip = 0;
	set_focus_window(nullptr);
	EXPECT_EQ(walk(nullptr, "Echo", 1), &w[2].fw);
	EXPECT_EQ(walk(nullptr, "Echo", -1), &w[0].fw);
	{
		// a condition without its closing bracket leaves no command
		std::string text = "(first Echo";
		char *rest = (char *)"x";
		testing::internal::CaptureStderr();
		Circulate(&w[0].fw, text.data(), 1, &rest);
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(rest, nullptr);
	}
	for (FakeWindow &f : w)
	{
		window_list_remove(&f.fw);
	}
}
