// Test, TestRc and Break, and the bracketed condition in front of a command.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "cmdlang_fixture.h"
#include "conditional.h"
#include "screen.h"

using cmdlang_test::echo_line;
using cmdlang_test::run_line;
using cmdlang_test::run_lines;

namespace {

// Gives the tests three kinds of environment variable: one with a value, one set but empty, and
// one not set. The difference between the last two matters, because EnvIsSet accepts an empty
// variable while EnvMatch treats empty and unset alike.
class Conditional : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdlang_test::ensure_wm_globals();
		cmdlang_test::destroy_all_functions();
		setenv("CMDLANG_SET", "value", 1);
		setenv("CMDLANG_EMPTY", "", 1);
		unsetenv("CMDLANG_UNSET");
	}
};

} // namespace

// Besides plain cuts, the table pins two rules for finding the end of a condition: a closing
// bracket inside quotes does not count, and the closing bracket must be of the same kind as the
// opening one, so "(a] b) c" yields "a] b".
TEST(CreateFlagString, CutsTheConditionOutOfTheLine)
{
	struct
	{
		const char *line;
		// A null here means that the line has no condition, which differs from "()", whose flags
		// are an empty string.
		const char *flags;
		// The blank after a condition is kept, but without a condition the leading blanks are
		// skipped: "() c" leaves " c", while "  Echo plain" leaves "Echo plain".
		const char *rest;
	} cases[] = {
		{"  (a, b) Echo x", "a, b", " Echo x"},
		{"[a] Echo", "a", " Echo"},
		{"(\"x)\" y) cmd", "\"x)\" y", " cmd"},
		{"(a] b) c", "a] b", " c"},
		{"() c", "", " c"},
		{"  Echo plain", nullptr, "Echo plain"},
	};

	for (const auto &c : cases)
	{
		char *rest = nullptr;
		char *flags = CreateFlagString(c.line, &rest);

		if (c.flags == nullptr)
		{
			EXPECT_EQ(flags, nullptr) << c.line;
		}
		else
		{
			ASSERT_NE(flags, nullptr) << c.line;
			EXPECT_STREQ(flags, c.flags) << c.line;
		}
		ASSERT_NE(rest, nullptr) << c.line;
		EXPECT_STREQ(rest, c.rest) << c.line;
		// The flags string belongs to the caller and is freed here; for a line without a condition
		// it is null, which free accepts. The rest is not freed.
		free(flags);
	}
	// Starting from a non-null pointer makes the later check meaningful: it passes only if the
	// failing call itself stores null in rest.
	char *rest = (char *)"unset";
	testing::internal::CaptureStderr();
	EXPECT_EQ(CreateFlagString("(a, b Echo", &rest), nullptr);
	EXPECT_EQ(rest, nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"[tarq][CreateFlagString]: <<ERROR>> Conditionals require closing parenthesis\n");
}

// Conditions are taken from left to right and the first one that fails ends the test: in "True,
// False, Nosuch" the False gives NO_MATCH and Nosuch is never reported. An unknown word that is
// reached gives ERROR, and a "!" in front does not turn that into a match.
TEST_F(Conditional, TestConditions)
{
	struct
	{
		const char *line;
		// The code is checked besides the output because a false condition and an incomplete one
		// can both print nothing: "EnvIsSet CMDLANG_UNSET" gives NO_MATCH, a bare "EnvIsSet" gives
		// ERROR. A malformed version or operator prints a message, yet counts as NO_MATCH.
		cond_rc_enum rc;
		// What Echo prints shows that the command ran, so a row that expects COND_RC_OK also
		// expects its echo line. Some words take an optional argument: in "!EdgeIsActive True" the
		// True is no direction and is read as the next condition.
		std::string out;
	} cases[] = {
		{"Test Echo plain", COND_RC_OK, echo_line("plain")},
		{"Test () Echo empty", COND_RC_OK, echo_line("empty")},
		{"Test (True) Echo t", COND_RC_OK, echo_line("t")},
		{"Test (False) Echo f", COND_RC_NO_MATCH, ""},
		{"Test (!False) Echo nf", COND_RC_OK, echo_line("nf")},
		{"Test (True, False, Nosuch) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (True True) Echo blank", COND_RC_OK, echo_line("blank")},
		{"Test (Nosuch) Echo x", COND_RC_ERROR, "Unrecognised condition \"Nosuch\" in Test command.\n"},
		{"Test (!Nosuch) Echo x", COND_RC_ERROR, "Unrecognised condition \"Nosuch\" in Test command.\n"},
		{"Test (EnvIsSet HOME) Echo home", COND_RC_OK, echo_line("home")},
		{"Test (EnvIsSet CMDLANG_SET) Echo set", COND_RC_OK, echo_line("set")},
		{"Test (EnvIsSet CMDLANG_EMPTY) Echo empty", COND_RC_OK, echo_line("empty")},
		{"Test (EnvIsSet CMDLANG_UNSET) Echo unset", COND_RC_NO_MATCH, ""},
		{"Test (!EnvIsSet CMDLANG_UNSET) Echo notset", COND_RC_OK, echo_line("notset")},
		{"Test (EnvIsSet) Echo x", COND_RC_ERROR, ""},
		{"Test (EnvMatch CMDLANG_SET v*) Echo m", COND_RC_OK, echo_line("m")},
		{"Test (EnvMatch CMDLANG_SET x*) Echo m", COND_RC_NO_MATCH, ""},
		{"Test (EnvMatch CMDLANG_UNSET *) Echo star", COND_RC_OK, echo_line("star")},
		{"Test (EnvMatch CMDLANG_SET) Echo x", COND_RC_ERROR, ""},
		// a quoted empty pattern is a pattern: it matches an empty or unset value only
		{"Test (EnvMatch CMDLANG_EMPTY \"\") Echo e", COND_RC_OK, echo_line("e")},
		{"Test (EnvMatch CMDLANG_UNSET '', True) Echo u", COND_RC_OK, echo_line("u")},
		{"Test (EnvMatch CMDLANG_SET \"\") Echo x", COND_RC_NO_MATCH, ""},
		{"Test (x sh) Echo onpath", COND_RC_OK, echo_line("onpath")},
		{"Test (x /bin/sh) Echo abs", COND_RC_OK, echo_line("abs")},
		{"Test (x no-such-program-here) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (f /bin/sh) Echo exists", COND_RC_OK, echo_line("exists")},
		{"Test (f /no/such/file) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (r /bin/sh, !w /no/such/file) Echo rw", COND_RC_OK, echo_line("rw")},
		{"Test (f) Echo x", COND_RC_ERROR, ""},
		{"Test (Version " TARQ_VERSION ") Echo ver", COND_RC_OK, echo_line("ver")},
		{"Test (Version 999.*) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (Version >= 0.0.1) Echo newer", COND_RC_OK, echo_line("newer")},
		{"Test (Version < 0.0.1) Echo x", COND_RC_NO_MATCH, ""},
		// versions too large for an int compare as large, without overflowing
		{"Test (Version < 777777.1.2) Echo big", COND_RC_OK, echo_line("big")},
		{"Test (Version >= 99999999999.0.0) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (Version == " TARQ_VERSION ") Echo same", COND_RC_OK, echo_line("same")},
		{"Test (Version >= 0.1) Echo x", COND_RC_NO_MATCH, "match_version: Invalid version: 0.1\n"},
		{"Test (Version ~ 1.2.3) Echo x", COND_RC_NO_MATCH, "match_version: Invalid operator: ~\n"},
		{"Test (Version " TARQ_VERSION ", True) Echo x", COND_RC_NO_MATCH,
			"match_version: Invalid version: True\n"},
		{"Test (Version) Echo x", COND_RC_ERROR, ""},
		{"Test (EdgeIsActive) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (!EdgeIsActive North) Echo noedge", COND_RC_OK, echo_line("noedge")},
		{"Test (!EdgeIsActive Any, True) Echo any", COND_RC_OK, echo_line("any")},
		{"Test (!EdgeIsActive True) Echo next", COND_RC_OK, echo_line("next")},
		{"Test (EdgeIsActive NorthWest) Echo x", COND_RC_ERROR, ""},
		{"Test (EdgeHasPointer) Echo x", COND_RC_NO_MATCH, ""},
		{"Test (True Echo x", COND_RC_ERROR,
			"[tarq][CreateFlagString]: <<ERROR>> Conditionals require closing parenthesis\n"},
	};

	for (const auto &c : cases)
	{
		cond_rc_t rc;

		// This call has to come before the check of rc.rc, since it is what fills the record
		// declared just above.
		EXPECT_EQ(run_line(c.line, EXCT_NULL, &rc), c.out) << c.line;
		EXPECT_EQ(rc.rc, c.rc) << c.line;
	}
}

// The file does exist in the current directory, so the NO_MATCH can only come from its path being
// relative; the same file given by its absolute path then matches.
TEST_F(Conditional, RelativeFilesAreNeverReadableOrPresent)
{
	std::string dir = cmdlang_test::make_temp_dir();
	// With a null buffer getcwd allocates the string itself, hence the free at the end.
	char *old_cwd = getcwd(nullptr, 0);

	cmdlang_test::write_file(dir + "/here", "");
	ASSERT_EQ(chdir(dir.c_str()), 0);
	cond_rc_t rc;
	EXPECT_EQ(run_line("Test (f here) Echo x", EXCT_NULL, &rc), "");
	EXPECT_EQ(rc.rc, COND_RC_NO_MATCH);
	EXPECT_EQ(run_line("Test (f " + dir + "/here) Echo abs"), echo_line("abs"));
	// The working directory belongs to the whole process, so it is put back before later tests
	// run.
	ASSERT_EQ(chdir(old_cwd), 0);
	free(old_cwd);
}

// Runs the six words one by one in a context of the same type and joins what they echo, so that a
// word matching wrongly shows up as well as one that is missing.
TEST_F(Conditional, ContextTypeConditions)
{
	struct
	{
		exec_context_type_t type;
		// The words that must match, separated by single blanks and in the order of the words
		// array, because the outputs are compared as one string.
		std::string yes;
	} cases[] = {
		{EXCT_INIT, "Start Init"},
		{EXCT_RESTART, "Start Restart"},
		{EXCT_QUIT, "Exit Quit"},
		{EXCT_TORESTART, "Exit ToRestart"},
		{EXCT_EVENT, ""},
	};
	const char *words[] = {"Start", "Init", "Restart", "Exit", "Quit", "ToRestart"};

	for (const auto &c : cases)
	{
		std::string out;

		for (const char *w : words)
		{
			out += run_line(std::string("Test (") + w + ") Echo " + w, c.type);
		}
		std::string expected;
		size_t start = 0;
		// Turns the word list into echo lines. For "Start Init" the first blank is at 5, giving
		// "Start" and start = 6; no blank follows, so end becomes 10, giving "Init", and start =
		// 11 ends the loop. An empty list expects no output.
		while (start < c.yes.size())
		{
			size_t end = c.yes.find(' ', start);
			if (end == std::string::npos)
			{
				end = c.yes.size();
			}
			expected += echo_line(c.yes.substr(start, end - start));
			start = end + 1;
		}
		EXPECT_EQ(out, expected) << (char)c.type;
	}
}

// Shows what TestRc makes of the code left by the line before it. Without a condition it runs its
// command on NO_MATCH, and "!Match" accepts an error as well as a failed match. An unknown word is
// reported and then treated like no condition: the command runs after False but not after True.
TEST_F(Conditional, TestRcChains)
{
	struct
	{
		const char *first;
		const char *second;
		std::string out;
	} cases[] = {
		{"Test (True) Nop", "TestRc (Match) Echo m", echo_line("m")},
		{"Test (True) Nop", "TestRc (1) Echo one", echo_line("one")},
		{"Test (True) Nop", "TestRc (!Match) Echo x", ""},
		{"Test (False) Nop", "TestRc (!Match) Echo notmatch", echo_line("notmatch")},
		{"Test (False) Nop", "TestRc (NoMatch) Echo nm", echo_line("nm")},
		{"Test (False) Nop", "TestRc Echo bare", echo_line("bare")},
		{"Test (True) Nop", "TestRc Echo x", ""},
		{"Test (Nosuch) Nop", "TestRc (!match) Echo err", "Unrecognised condition \"Nosuch\" in Test command.\n" +
				echo_line("err")},
		{"Test (EnvIsSet) Nop", "TestRc (Error) Echo e", echo_line("e")},
		{"Test (EnvIsSet) Nop", "TestRc (-1) Echo minus", echo_line("minus")},
		{"Break", "TestRc (break) Echo b", echo_line("b")},
		{"Test (True) Nop", "TestRc (bogus) Echo x", "Unrecognised condition \"bogus\" in TestRc command.\n"},
		{"Test (False) Nop", "TestRc (bogus) Echo nomatch", "Unrecognised condition \"bogus\" in TestRc command.\n" +
				echo_line("nomatch")},
	};

	for (const auto &c : cases)
	{
		// Both lines go into one call because they must share a return record; with separate calls
		// TestRc would not see the code of the first line.
		EXPECT_EQ(run_lines({c.first, c.second}), c.out) << c.first << " / " << c.second;
	}
}

TEST_F(Conditional, TestRcLeavesTheCodeAndBreakSetsIt)
{
	cond_rc_t rc;

	// The TestRc condition does not hold here, and the code afterwards is still the one that the
	// failed Test left.
	run_lines({"Test (False) Nop", "TestRc (Match) Nop"}, EXCT_NULL, &rc);
	EXPECT_EQ(rc.rc, COND_RC_NO_MATCH);
	struct
	{
		const char *line;
		// Only a positive number is kept as the count; a missing, zero, negative or non-numeric
		// argument gives -1.
		int levels;
	} cases[] = {{"Break", -1}, {"Break 2", 2}, {"Break 0", -1}, {"Break -3", -1}, {"Break x", -1}};
	for (const auto &c : cases)
	{
		run_line(c.line, EXCT_NULL, &rc);
		EXPECT_EQ(rc.rc, COND_RC_BREAK) << c.line;
		EXPECT_EQ(rc.break_levels, c.levels) << c.line;
	}
	// Test replaces the code its command left, but not the Break levels
	run_line("Test (True) Break 1", EXCT_NULL, &rc);
	EXPECT_EQ(rc.rc, COND_RC_OK);
	EXPECT_EQ(rc.break_levels, 1);
}
