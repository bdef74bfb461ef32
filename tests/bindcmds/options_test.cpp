// The global options: click time, colormap focus, module timeout, animation curve, emulation, bug options, the obsolete GlobalOpts and ColorLimit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_defaults.h"
#include "builtins.h"
#include "fixture.h"
#include "module_delivery.h"
#include "screen.h"

using bindcmds_test::error_line;
using bindcmds_test::run_line;
using bindcmds_test::warning_line;

namespace {

// The screen record is shared by every test in the process, so a value changed here stays changed
// for the tests that follow unless it is put back.
TEST(GlobalOptions, ClickTime)
{
	struct Case
	{
		std::string line;
		int in_startup;
		int want;
		std::string message = "";
	};
	const std::vector<Case> cases = {
		{"ClickTime 300", 0, 300},
		{"ClickTime", 0, 150},
		{"ClickTime -5", 0, 0},
		// a word that is no number takes the default, and says so
		{"ClickTime x", 0, 150, "[tarq][ClickTime]: <<ERROR>> ClickTime: bad number 'x'\n"},
		// start-up keeps the value negated until it ends
		{"ClickTime 300", 1, -300},
		{"ClickTime -5", 1, 0},
	};

	for (const auto &c : cases)
	{
		// The first call of the set-up clears fTarqInStartup, so it has to run before the case
		// stores its own value; left to run_line, it could overwrite that value.
		bindcmds_test::ensure_wm_globals();
		fTarqInStartup = c.in_startup;
		std::string out = run_line(c.line);
		// Cleared before the checks, so that neither they nor a later test run in the start-up
		// state.
		fTarqInStartup = 0;
		EXPECT_EQ(Scr.ClickTime, c.want) << c.line;
		EXPECT_EQ(out, c.message) << c.line;
	}
	// Puts back the value that ensure_wm_globals stored.
	Scr.ClickTime = 150;
}

TEST(GlobalOptions, ColormapFocusAndModuleTimeout)
{
	// An unknown word and a missing word give this same message, and neither touches the stored
	// mode: it is still 2 from the valid line before them.
	const std::string bad =
		error_line("SetColormapFocus", "ColormapFocus requires 1 arg: FollowsFocus or FollowsMouse");

	EXPECT_EQ(run_line("ColormapFocus followsfocus"), "");
	EXPECT_EQ(Scr.ColormapFocus, 2);
	EXPECT_EQ(run_line("ColormapFocus FollowsSomething"), bad);
	EXPECT_EQ(run_line("ColormapFocus"), bad);
	EXPECT_EQ(Scr.ColormapFocus, 2);
	EXPECT_EQ(run_line("ColormapFocus FollowsMouse"), "");
	EXPECT_EQ(Scr.ColormapFocus, 1);

	// Each line that should fall back to 30 follows one that stores another value, so the 30
	// cannot be left over. For example, 7 is stored first, then -3 must bring back 30.
	const std::vector<std::pair<std::string, int>> timeouts = {
		{"ModuleTimeout 5", 5}, {"ModuleTimeout 0", 30}, {"ModuleTimeout 7", 7}, {"ModuleTimeout -3", 30},
		{"ModuleTimeout 8", 8}, {"ModuleTimeout", 30}};
	for (const auto &t : timeouts)
	{
		run_line(t.first);
		EXPECT_EQ(moduleTimeout, t.second) << t.first;
	}
}

// The stored curve up to and including its end marker.
std::vector<float> curve()
{
	std::vector<float> out;

	// The table size bounds the loop, so a table without an end marker gives a result that does
	// not end in 1.0 instead of a read past the table.
	for (int i = 0; i < ANIMATION_CURVE_SIZE; i++)
	{
		out.push_back(rgpctMovementDefault[i]);
		// Exact comparison works because 1.0 has an exact float form. Whatever an earlier, longer
		// curve left behind the marker is not returned.
		if (rgpctMovementDefault[i] == 1.0f)
		{
			break;
		}
	}
	return out;
}

TEST(GlobalOptions, SetAnimation)
{
	// The next two checks expect the built-in delay and curve, so no earlier test in the process
	// may have run SetAnimation. The steps after them build on each other's stored values.
	bindcmds_test::ensure_wm_globals();
	EXPECT_EQ(cmsDelayDefault, 10);
	EXPECT_EQ(curve(), (std::vector<float>{-.01f, 0, .01f, .03f, .08f, .18f, .3f, .45f, .6f, .75f, .85f, .9f, .94f,
				   .97f, .99f, 1.0f}));

	// The end marker is appended when the values do not finish with 1.0, so the single 0.5 is
	// stored as 0.5, 1.0; the next line ends in 1.0 itself and gets no second marker.
	EXPECT_EQ(run_line("SetAnimation 20 0.5"), "");
	EXPECT_EQ(cmsDelayDefault, 20);
	EXPECT_EQ(curve(), (std::vector<float>{.5f, 1.0f}));
	EXPECT_EQ(run_line("SetAnimation 10 0.25 0.5 1.0"), "");
	EXPECT_EQ(curve(), (std::vector<float>{.25f, .5f, 1.0f}));

	// a bad value keeps what was stored before it, with nothing appended
	EXPECT_EQ(run_line("SetAnimation 10 0.75 x"),
		error_line("SetAnimation", "Use fractional values ending in 1.0 as args 2 and on"));
	// Values are written in place as they are read: 0.75 replaced the 0.25 in the first slot, then
	// x stopped the command, so 0.5 and 1.0 remain from the line before.
	EXPECT_EQ(curve(), (std::vector<float>{.75f, .5f, 1.0f}));

	EXPECT_EQ(run_line("SetAnimation 600"),
		warning_line("SetAnimation", "Using longer than .5 seconds as between frame animation delay"));
	// The long delay is only warned about and still stored, whereas the word in the next command
	// is refused and leaves 600 in place.
	EXPECT_EQ(cmsDelayDefault, 600);
	EXPECT_EQ(run_line("SetAnimation fast 0.5"),
		error_line("SetAnimation", "Improper milli-second delay as first argument"));
	EXPECT_EQ(cmsDelayDefault, 600);

	// more values than the table holds: the first 31 and the end marker, the rest ignored
	std::string line = "SetAnimation 10";
	for (int i = 1; i <= 40; i++)
	{
		// Gives 0.01 to 0.09, then 0.00, and so on. No value is 1.0, so curve() can stop only at
		// the marker the command adds.
		line += " 0.0" + std::to_string(i % 10);
	}
	EXPECT_EQ(run_line(line), "");
	std::vector<float> c = curve();
	ASSERT_EQ(c.size(), 32u);
	// Index 30 holds the 31st value, and 31 % 10 is 1, hence 0.01. The marker takes the 32nd and
	// last slot.
	EXPECT_EQ(c[30], .01f);
	EXPECT_EQ(c[31], 1.0f);
}

TEST(GlobalOptions, Emulate)
{
	struct Case
	{
		std::string line;
		int mwm;
		int win;
		bool redraws;
	};
	// The order matters, since each case starts from the state the previous one left. The unknown
	// style expects win still set by the line before it, and mwm is chosen again so that the last
	// case has something to clear.
	const std::vector<Case> cases = {
		{"Emulate mwm", 1, 0, true},
		{"Emulate WIN", 0, 1, true},
		{"Emulate other", 0, 1, false},
		{"Emulate", 0, 0, true},
		{"Emulate mwm", 1, 0, true},
		{"Emulate Tarq", 0, 0, true},
	};

	bindcmds_test::ensure_wm_globals();
	for (const auto &c : cases)
	{
		// Cleared for every case, so that a flag found set afterwards comes from this line alone.
		Scr.flags.do_need_window_update = 0;
		Scr.flags.has_default_font_changed = 0;
		Scr.flags.has_default_color_changed = 0;
		std::string out = run_line(c.line);
		EXPECT_EQ(out, c.redraws ? "" : error_line("Emulate", "Unknown style 'other'")) << c.line;
		EXPECT_EQ(Scr.gs.do_emulate_mwm, (unsigned)c.mwm) << c.line;
		EXPECT_EQ(Scr.gs.do_emulate_win, (unsigned)c.win) << c.line;
		EXPECT_EQ(Scr.flags.do_need_window_update && Scr.flags.has_default_font_changed &&
				  Scr.flags.has_default_color_changed,
			c.redraws)
			<< c.line;
	}
}

TEST(GlobalOptions, BugOpts)
{
	bindcmds_test::ensure_wm_globals();
	// the value rule: on and off set, toggle inverts, no value or another word clears
	struct Case
	{
		std::string line;
		unsigned want;
	};
	// From the second case on, each expected value is the opposite of the one before, so a line
	// that did nothing would fail. The toggles rely on this order: true leaves 1, the first toggle
	// gives 0 and the second 1.
	const std::vector<Case> cases = {
		{"BugOpts FlickeringMoveWorkaround on", 1},
		{"BugOpts FlickeringMoveWorkaround", 0},
		{"BugOpts flickeringmoveworkaround true", 1},
		{"BugOpts FlickeringMoveWorkaround toggle", 0},
		{"BugOpts FlickeringMoveWorkaround toggle", 1},
		{"BugOpts FlickeringMoveWorkaround maybe", 0},
		{"BugOpts FlickeringMoveWorkaround yes", 1},
		{"BugOpts FlickeringMoveWorkaround off", 0},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), "") << c.line;
		EXPECT_EQ(Scr.bo.do_disable_configure_notify, c.want) << c.line;
	}

	// several options; an unknown one between them is reported and the others still apply
	EXPECT_EQ(run_line("BugOpts MixedVisualWorkaround on, Frob, RaiseOverUnmanaged on, "
			   "EWMHIconicStateWorkaround on, DisplayNewWindowNames true"),
		error_line("SetBugOptions", "Unknown Bug Option 'Frob'"));
	EXPECT_EQ(Scr.bo.do_install_root_cmap, 1u);
	EXPECT_EQ(Scr.bo.do_raise_over_unmanaged, 1u);
	EXPECT_EQ(Scr.bo.do_enable_ewmh_iconic_state_workaround, 1u);
	EXPECT_EQ(Scr.bo.do_display_new_window_names, 1u);
	// The toggle starts from the 1 that the previous command stored, so it must end at 0.
	EXPECT_EQ(run_line("BugOpts EWMHIconicStateWorkaround toggle, ExplainWindowPlacement on, DebugCRMotionMethod on"),
		"");
	EXPECT_EQ(Scr.bo.do_enable_ewmh_iconic_state_workaround, 0u);
	EXPECT_EQ(Scr.bo.do_explain_window_placement, 1u);
	EXPECT_EQ(Scr.bo.do_debug_cr_motion_method, 1u);
	// the options stop at a newline after a comma
	run_line("BugOpts RaiseOverNativeWindows off");
	// RaiseOverNativeWindows was switched off just before, so a 0 afterwards shows that the text
	// behind the newline was not applied.
	EXPECT_EQ(run_line("BugOpts QtDragnDropWorkaround on,\nRaiseOverNativeWindows on"), "");
	EXPECT_EQ(Scr.bo.do_enable_qt_drag_n_drop_workaround, 1u);
	EXPECT_EQ(Scr.bo.is_raise_hack_needed, 0u);
	// ExplainWindowPlacement was on until here; named without a value as the last option, it is
	// cleared.
	EXPECT_EQ(run_line("BugOpts FlickeringQtDialogsWorkaround, TransliterateUtf8 off, ExplainWindowPlacement"), "");
	EXPECT_EQ(Scr.bo.do_enable_flickering_qt_dialogs_workaround, 0u);
	EXPECT_EQ(Scr.bo.do_explain_window_placement, 0u);
	// Clears all bug options directly, without running the command, so none set here reaches a
	// later test.
	memset(&Scr.bo, 0, sizeof(Scr.bo));
}

// ModalityIsEvil announces the hidden focus window in _MOTIF_WM_INFO, once per run.
TEST(GlobalOptions, ModalityIsEvilSetsMotifInfo)
{
	bindcmds_test::ensure_wm_globals();
	Atom info = XInternAtom(dpy, "_MOTIF_WM_INFO", False);
	// Returns the property's values, or an empty vector if it is absent or has another type. It
	// reads over dpy, the connection the window manager itself uses, so the server handles the
	// read after any change run_line has requested.
	auto read_info = [&]() {
		Atom type;
		int format;
		unsigned long n = 0;
		unsigned long after;
		unsigned char *data = nullptr;
		std::vector<long> out;

		if (XGetWindowProperty(dpy, Scr.Root, info, 0, 2, False, info, &type, &format, &n, &after, &data) ==
				Success &&
			data != nullptr)
		{
			for (unsigned long i = 0; i < n; i++)
			{
				// Xlib hands back 32-bit property items as an array of long, even where long has
				// 64 bits, so the data is indexed as long.
				out.push_back(((long *)data)[i]);
			}
		}
		// Xlib can return a buffer even when there are no items, so it is freed whenever the
		// pointer is set and not only when values were read.
		if (data != nullptr)
		{
			XFree(data);
		}
		return out;
	};

	// Removes any earlier property, so that what is read below was written by the commands of this
	// test.
	XDeleteProperty(dpy, Scr.Root, info);
	run_line("BugOpts ModalityIsEvil off");
	EXPECT_TRUE(read_info().empty());
	// This must be the first time in the process that the option is switched on, because the
	// property is written only once.
	run_line("BugOpts ModalityIsEvil on");
	EXPECT_EQ(read_info(), (std::vector<long>{2, (long)Scr.NoFocusWin}));
	XDeleteProperty(dpy, Scr.Root, info);
	// The first toggle switches the option off and the second on again. The option ends up set,
	// yet the deleted property stays absent because it was already announced.
	run_line("BugOpts ModalityIsEvil toggle");
	run_line("BugOpts ModalityIsEvil toggle");
	EXPECT_EQ(Scr.bo.is_modality_evil, 1u);
	EXPECT_TRUE(read_info().empty());
	run_line("BugOpts ModalityIsEvil off");
}

TEST(GlobalOptions, GlobalOptsReplacements)
{
	struct Case
	{
		const char *option;
		const char *command;
		const char *text;
	};
	// The replacement is split into a command and its arguments. Some options keep their name,
	// others are renamed or get an Off suffix, and windowshadescrolls comes back in the lower case
	// it was given in.
	const std::vector<Case> cases = {
		{"WindowShadeShrinks", "Style", "* WindowShadeShrinks"},
		{"windowshadescrolls", "Style", "* windowshadescrolls"},
		{"SmartPlacementIsReallySmart", "Style", "* MinOverlapPlacement"},
		{"SmartPlacementIsNormal", "Style", "* TileCascadePlacement"},
		{"ClickToFocusDoesntPassClick", "Style", "* ClickToFocusPassesClickOff"},
		{"ClickToFocusPassesClick", "Style", "* ClickToFocusPassesClick"},
		{"ClickToFocusDoesntRaise", "Style", "* ClickToFocusRaisesOff"},
		{"ClickToFocusRaises", "Style", "* ClickToFocusRaises"},
		{"MouseFocusClickDoesntRaise", "Style", "* MouseFocusClickRaisesOff"},
		{"MouseFocusClickRaises", "Style", "* MouseFocusClickRaises"},
		{"NoStipledTitles", "Style", "* StippledTitleOff"},
		{"StipledTitles", "Style", "* StippledTitle"},
		{"CaptureHonorsStartsOnPage", "Style", "* CaptureHonorsStartsOnPage"},
		{"CaptureIgnoresStartsOnPage", "Style", "* CaptureIgnoresStartsOnPage"},
		{"RecaptureHonorsStartsOnPage", "Style", "* RecaptureHonorsStartsOnPage"},
		{"RecaptureIgnoresStartsOnPage", "Style", "* RecaptureIgnoresStartsOnPage"},
		{"ActivePlacementHonorsStartsOnPage", "Style", "* ManualPlacementHonorsStartsOnPage"},
		{"ActivePlacementIgnoresStartsOnPage", "Style", "* ManualPlacementIgnoresStartsOnPage"},
		{"RaiseOverNativeWindows", "BugOpts", "RaiseOverNativeWindows on"},
		{"IgnoreNativeWindows", "BugOpts", "RaiseOverNativeWindows off"},
	};

	for (const auto &c : cases)
	{
		// Declared inside the loop, so that a result left from the previous case cannot satisfy
		// the checks.
		std::string command;
		std::string text;

		ASSERT_TRUE(global_option_replacement(c.option, &command, &text)) << c.option;
		EXPECT_EQ(command, c.command) << c.option;
		EXPECT_EQ(text, c.text) << c.option;
	}
	std::string command;
	std::string text;
	// SmartPlacement is only the beginning of two known options, so this shows that a partial name
	// is not accepted.
	EXPECT_FALSE(global_option_replacement("SmartPlacement", &command, &text));
}

// The command reports itself obsolete, runs each replacement and names it; the BugOpts
// replacements take effect at once.
TEST(GlobalOptions, GlobalOptsRunsAndReports)
{
	bindcmds_test::ensure_wm_globals();
	std::string out = run_line("GlobalOpts SmartPlacementIsReallySmart, Frob, RaiseOverNativeWindows");
	std::string obsolete = error_line("SetGlobalOptions", "The GlobalOpts command is obsolete.");
	std::string hint = error_line("SetGlobalOptions",
		"Please replace 'GlobalOpts SmartPlacementIsReallySmart' with 'Style * MinOverlapPlacement'.");
	std::string unknown = error_line("SetGlobalOptions", "Unknown Global Option 'Frob'");
	std::string bug_hint = error_line("SetGlobalOptions",
		"Please replace 'GlobalOpts RaiseOverNativeWindows' with 'BugOpts RaiseOverNativeWindows on'.");

	// Searching backwards from position 0 can match only at the start, so this tests that the
	// output begins with the message.
	ASSERT_EQ(out.rfind(obsolete, 0), 0u) << out;
	// The hint is searched for, not expected at a fixed place, so other output may stand between
	// it and its neighbours.
	size_t at_hint = out.find(hint);
	size_t at_unknown = out.find(unknown);
	ASSERT_NE(at_hint, std::string::npos) << out;
	ASSERT_NE(at_unknown, std::string::npos) << out;
	EXPECT_LT(at_hint, at_unknown);
	// The subtraction cannot wrap: the asserts above have shown that the output holds other
	// messages which together are longer than bug_hint.
	EXPECT_EQ(out.substr(out.size() - bug_hint.size()), bug_hint) << out;
	// The hint follows the unknown-option message directly, so running the BugOpts replacement
	// printed nothing itself. As the output also ends with this hint, it appears exactly once.
	EXPECT_EQ(out.find(bug_hint), at_unknown + unknown.size()) << out;
	EXPECT_EQ(Scr.bo.is_raise_hack_needed, 1u);
	// Checks the opposite replacement and leaves the option off for the tests that follow.
	run_line("GlobalOpts IgnoreNativeWindows");
	EXPECT_EQ(Scr.bo.is_raise_hack_needed, 0u);
}

TEST(GlobalOptions, ColorLimitIsObsolete)
{
	// The whole output is compared, so the command may print nothing besides this two-line
	// warning.
	EXPECT_EQ(run_line("ColorLimit 64"),
		warning_line("ColorLimit", "ColorLimit is obsolete,\n\tuse the tarq -color-limit option"));
}

} // namespace
