// The interpreter: blank and comment lines, prefix words, lookup, expansion, module configuration, decors, the depth limit.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "cmdlang_fixture.h"
#include "functions.h"
#include "screen.h"

using cmdlang_test::echo_line;
using cmdlang_test::run_line;
using cmdlang_test::run_lines;

namespace {

const std::string no_such(const std::string &word)
{
	return "[tarq][__execute_function]: <<ERROR>> No such command '" + word + "'\n";
}

class Interpreter : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdlang_test::ensure_wm_globals();
		cmdlang_test::destroy_all_functions();
	}
	void TearDown() override
	{
		cmdlang_test::destroy_all_functions();
		EXPECT_EQ(Scr.flags.are_functions_silent, 0u);
	}
};

} // namespace

TEST_F(Interpreter, LinesAndWords)
{
	setenv("CMDLANG_CMD", "Echo first", 1);
	struct
	{
		const char *line;
		std::string out;
	} cases[] = {
		{"", ""},
		{"   \t", ""},
		{"# Echo comment", ""},
		{"  #Echo comment", ""},
		{"Echo hello world", echo_line("hello world")},
		{"  eCHo mixed case", echo_line("mixed case")},
		{"\"Echo\" quoted word", echo_line("quoted word")},
		// a first word expanding to several words: only the first is looked up
		{"$[CMDLANG_CMD] second", echo_line("first second")},
		{"-Echo $[desk.n] $0 $$", echo_line("$[desk.n] $0 $$")},
		{"Nosuch arg", no_such("Nosuch")},
		// a function that does not exist is named, not passed over in silence
		{"Function Nosuch arg", "[tarq][Function]: <<ERROR>> Function: no such function 'Nosuch'\n"},
		{"Nop", ""},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
	}
}

TEST_F(Interpreter, PrefixWords)
{
	struct
	{
		const char *line;
		std::string out;
	} cases[] = {
		{"silent Nosuch", ""},
		{"Silent Echo shown", echo_line("shown")},
		{"keeprc silent KEEPRC silent Echo mixed", echo_line("mixed")},
		{"silent keeprc", ""},
		{"silent", ""},
		{"keeprc Nosuch", no_such("Nosuch")},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
		EXPECT_EQ(Scr.flags.are_functions_silent, 0u) << c.line;
	}
}

TEST_F(Interpreter, KeepRcKeepsTheCallersCodeButNotItsBreak)
{
	cond_rc_t rc;

	run_lines({"Test (False) Nop", "keeprc Test (True) Nop"}, EXCT_NULL, &rc);
	EXPECT_EQ(rc.rc, COND_RC_NO_MATCH);
	run_lines({"Test (True) Nop", "keeprc Break 3"}, EXCT_NULL, &rc);
	EXPECT_EQ(rc.rc, COND_RC_OK);
	EXPECT_EQ(rc.break_levels, 3);
}

TEST_F(Interpreter, SilentLastsForTheWholeCallButSilencesOnlyItsOwnWord)
{
	// the lines of the function see the flag (a window command is not asked for) ...
	EXPECT_EQ(run_lines({"AddToFunc Quiet I Echo [$[cond.rc]]", "+ I Iconify", "+ I Nosuch"}), "");
	EXPECT_EQ(run_line("silent Quiet"), "");
	// ... while an unknown word is reported unless its own line says silent
	EXPECT_EQ(run_lines({"DestroyFunc Quiet", "AddToFunc Quiet I Nosuch", "+ I Echo still"}), "");
	EXPECT_EQ(run_line("silent Quiet"), no_such("Nosuch") + echo_line("still"));
	EXPECT_EQ(run_lines({"DestroyFunc Quiet", "AddToFunc Quiet I silent Nosuch", "+ I Echo still"}), "");
	EXPECT_EQ(run_line("Quiet"), echo_line("still"));
}

TEST_F(Interpreter, WindowCommandsWithoutAWindowAreSkippedWhenTheCallMayNotAsk)
{
	const exec_context_t *exc = exc_create_null_context();

	testing::internal::CaptureStderr();
	execute_function(nullptr, exc, "Iconify", FUNC_DONT_DEFER);
	execute_function(nullptr, exc, "WarpToWindow 10 10", FUNC_DONT_DEFER);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	exc_destroy_context(exc);
}

TEST_F(Interpreter, ModuleConfigurationLinesAreNeverCommands)
{
	EXPECT_EQ(run_line("*CmdlangTest: Echo not a command"), "");
	EXPECT_EQ(run_line("*"), "");
}

TEST_F(Interpreter, CommandsOutsideTheDecorVocabularyRunAtOnceWithAMessage)
{
	TarqDecor decor = {};

	Scr.cur_decor = &decor;
	EXPECT_EQ(run_line("silent Echo in decor"),
		"[tarq][__execute_function]: <<ERROR>> Command can not be added to a decor; executing command now: "
		"'silent Echo in decor'\n" +
			echo_line("in decor"));
	Scr.cur_decor = &Scr.DefaultDecor;
	EXPECT_EQ(run_line("Echo in default decor"), echo_line("in default decor"));
	Scr.cur_decor = nullptr;
}

TEST_F(Interpreter, DepthLimitStopsTheInnermostCallOnly)
{
	std::string out = run_lines({"AddToFunc Deep I Deep", "+ I Echo back", "Deep"});
	std::string message =
		"[tarq][__execute_function]: <<ERROR>> Function 'Deep' called with a depth of 513, stopping function "
		"execution!\n";
	size_t pos = out.find(message);

	ASSERT_NE(pos, std::string::npos) << out.substr(0, 300);
	EXPECT_EQ(out.find(message, pos + 1), std::string::npos);
	// the innermost function's next item is refused too; every outer level finishes and echoes
	EXPECT_NE(out.find("Function 'Echo back' called with a depth of 513"), std::string::npos);
	size_t echoes = 0;
	for (size_t p = out.find(echo_line("back")); p != std::string::npos; p = out.find(echo_line("back"), p + 1))
	{
		echoes++;
	}
	EXPECT_EQ(echoes, 511u);
	EXPECT_EQ(Scr.flags.is_executing_complex_function, 0u);
	// the depth is back at the start: a normal line runs
	EXPECT_EQ(run_line("Echo after"), echo_line("after"));
}

static std::string depth_message(const std::string &line)
{
	return "[tarq][__execute_function]: <<ERROR>> Function '" + line +
	       "' called with a depth of 513, stopping function execution!\n";
}

// Once a call has reached the depth limit, no function runs again until the item of the outermost function
// that started the runaway chain has ended: a function that calls functions twice per level would otherwise
// make 2^512 calls. The commands of the inner levels still run; the next items of the outermost function,
// the functions they call and the next line run as usual.
TEST_F(Interpreter, DepthLimitEndsTheRunawayChainAndTheItemThatStartedIt)
{
	std::string out = run_lines({"AddToFunc Down I Down", "+ I Side", "+ I Echo back", "AddToFunc Side I Echo side",
		"Down"});
	size_t pos = out.find(depth_message("Down"));
	ASSERT_NE(pos, std::string::npos) << out.substr(0, 300);
	EXPECT_EQ(out.find(depth_message("Down"), pos + 1), std::string::npos);
	// only the outermost Down, whose first item started the chain, runs Side after it
	const std::string tail = echo_line("back") + echo_line("side") + echo_line("back");
	ASSERT_GE(out.size(), tail.size());
	EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out.substr(out.size() - 300);
	EXPECT_EQ(out.find(echo_line("side")), out.size() - tail.size() + echo_line("back").size());
	EXPECT_EQ(run_line("Side"), echo_line("side"));

	struct Case
	{
		const char *what;
		std::vector<std::string> lines;
		std::string out;
	} cases[] = {
		// a start-up function with one runaway item runs the items and functions after it
		{"runaway item",
			{"AddToFunc Runaway I Runaway", "AddToFunc Later I Echo later", "AddToFunc StartFunction I Runaway",
				"+ I Echo next", "+ I Later", "Function StartFunction", "Later"},
			depth_message("Runaway") + echo_line("next") + echo_line("later") + echo_line("later")},
		// a runaway chain in a function called by the outermost one ends that function's item too
		{"runaway in a callee",
			{"AddToFunc Runaway I Runaway", "AddToFunc Later I Echo later", "AddToFunc Setup I Runaway",
				"+ I Echo setup", "+ I Later", "AddToFunc Outer I Setup", "+ I Later", "Outer"},
			depth_message("Runaway") + echo_line("setup") + echo_line("later")},
		// two calls of itself per level: each item of the outermost level ends with the innermost level,
		// whose two calls are refused; linear in the limit
		{"two calls per level", {"AddToFunc Twice I Twice", "+ I Twice", "Twice", "Echo done"},
			depth_message("Twice") + depth_message("Twice") + depth_message("Twice") + depth_message("Twice") +
				echo_line("done")},
	};
	for (const Case &c : cases)
	{
		cmdlang_test::destroy_all_functions();
		EXPECT_EQ(run_lines(c.lines), c.out) << c.what;
		EXPECT_EQ(Scr.flags.is_executing_complex_function, 0u) << c.what;
	}
}

TEST_F(Interpreter, OverrideWindowWithoutWindowRunsInTheRootContext)
{
	testing::internal::CaptureStderr();
	execute_function_override_window(nullptr, nullptr, "Echo $[func.context]", 0, nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), echo_line("r"));
}
