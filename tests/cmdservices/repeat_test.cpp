// Repeat: which lines are recorded (top level, expanded, repeatable, outside start-up) and how the stored text is replayed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "builtin_defaults.h"
#include "cursor.h"
#include "fixture.h"
#include "repeat.h"
#include "screen.h"

#include <X11/extensions/Xfixes.h>

using cmdservices_test::echo_line;
using cmdservices_test::run_line;
using cmdservices_test::run_lines;

namespace {

class Repeat : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
		run_line("Echo start");
	}
	void TearDown() override
	{
		run_line("DestroyFunc RepeatTwo");
	}
};

} // namespace

TEST_F(Repeat, ReplaysTheLastRecordedLine)
{
	const struct
	{
		const char *line;
		std::string repeated;
	} cases[] = {
		{"Echo again", echo_line("again")},
		// commands that are never recorded leave the last line stored
		{"Nop", echo_line("start")},
		{"Repeat", echo_line("start")},
		{"SendToModule NoSuchModule text", echo_line("start")},
		// a line that is not expanded is not recorded
		{"-Echo not recorded", echo_line("start")},
	};

	for (const auto &c : cases)
	{
		run_line(c.line);
		EXPECT_EQ(run_line("Repeat"), c.repeated) << c.line;
		EXPECT_EQ(run_line("repeat command"), c.repeated) << c.line;
		run_line("Echo start");
	}
}

TEST_F(Repeat, TheStoredTextIsTheExpandedLine)
{
	setenv("REPEAT_VALUE", "one", 1);
	EXPECT_EQ(run_line("Echo $[REPEAT_VALUE] $$[REPEAT_VALUE]"), echo_line("one $[REPEAT_VALUE]"));
	setenv("REPEAT_VALUE", "two", 1);
	// not expanded again when replayed
	EXPECT_EQ(run_line("Repeat"), echo_line("one $[REPEAT_VALUE]"));
	unsetenv("REPEAT_VALUE");
}

TEST_F(Repeat, OnlyTopLevelLinesAreRecorded)
{
	run_lines({"AddToFunc RepeatTwo", "+ I Echo a", "+ I Echo b"});
	EXPECT_EQ(run_line("Function RepeatTwo"), echo_line("a") + echo_line("b"));
	// the whole function again, not its last item
	EXPECT_EQ(run_line("Repeat"), echo_line("a") + echo_line("b"));
	EXPECT_EQ(run_line("RepeatTwo"), echo_line("a") + echo_line("b"));
	EXPECT_EQ(run_line("Repeat"), echo_line("a") + echo_line("b"));
}

TEST_F(Repeat, NothingIsRecordedDuringStartUp)
{
	fTarqInStartup = 1;
	run_line("Echo during start-up");
	fTarqInStartup = 0;
	EXPECT_EQ(run_line("Repeat"), echo_line("start"));
}

TEST_F(Repeat, TheStoreKeepsItsOwnLineAndMenus)
{
	char *line = strdup("Echo offered");
	char *menu = strdup("MenuOne");

	EXPECT_EQ(set_repeat_data(line, REPEAT_COMMAND, nullptr), 0);
	// the stored line offered again is kept, not freed
	EXPECT_EQ(set_repeat_data(line, REPEAT_COMMAND, nullptr), 0);
	EXPECT_EQ(run_line("Repeat"), echo_line("offered"));
	EXPECT_EQ(set_repeat_data(nullptr, REPEAT_COMMAND, nullptr), 1);
	EXPECT_EQ(set_repeat_data(menu, REPEAT_MENU, nullptr), 0);
	EXPECT_EQ(set_repeat_data(menu, REPEAT_POPUP, nullptr), 0);
	EXPECT_EQ(set_repeat_data(menu, REPEAT_PAGE, nullptr), 1);
	EXPECT_EQ(set_repeat_data(strdup("MenuTwo"), REPEAT_POPUP, nullptr), 0);
	EXPECT_EQ(run_line("Repeat"), echo_line("offered"));
}

// A Repeat run by the repeated line, directly, through All or through a function, does nothing and says so once
// per stored line: replayed, each would replay the line once more per window, and All with two windows grew as
// 2 to the depth limit.
TEST_F(Repeat, ARepeatRunByTheRepeatedLineDoesNothing)
{
	TarqWindow *a = cmdservices_test::make_record("nested a", 100, 100, 50, 50);
	TarqWindow *b = cmdservices_test::make_record("nested b", 200, 100, 50, 50);
	run_lines({"AddToFunc RepeatTwo", "+ I Echo x", "+ I Repeat"});
	auto refused = [](const std::string &line) {
		return "[tarq][Repeat]: <<WARNING>> Repeat: a Repeat run by the repeated line does nothing: " + line + "\n";
	};
	const std::string x = echo_line("x");
	const struct
	{
		std::string line;
		std::string first;
		std::string again;
	} cases[] = {
		// the function's Repeat replays the function once, whose Repeat then does nothing
		{"Function RepeatTwo", x + x + refused("Function RepeatTwo"), x},
		// each window's Repeat replays the line, in which every window's Repeat does nothing
		{"All (nested*) Repeat", refused("All (nested*) Repeat"), ""},
		{"All (nested*) Function RepeatTwo", x + x + refused("All (nested*) Function RepeatTwo") + x + x + x + x,
			x + x},
	};

	for (const auto &c : cases)
	{
		ASSERT_EQ(run_line(c.line), c.first) << c.line;
		EXPECT_EQ(run_line("Repeat"), c.again) << c.line;
		EXPECT_EQ(run_line("Repeat"), c.again) << c.line << ", said once";
	}
	cmdservices_test::destroy_record(b);
	cmdservices_test::destroy_record(a);
}

TEST_F(Repeat, AWindowCommandAsksForTheWindowAgain)
{
	TarqWindow *fw = cmdservices_test::make_record("repeated", 100, 100, 100, 100);

	// recorded from a context with a window; replayed from one without, it asks
	run_line("Iconify", fw);
	XFixesSetCursorName(dpy, Scr.TarqCursors[CRS_SELECT], "crs-select");
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 5, 1015);
	XSync(dpy, True);
	{
		cmdservices_test::ActWhenCursorShows child("crs-select", "key Escape");
		EXPECT_EQ(run_line("Repeat"), "");
		EXPECT_TRUE(child.saw_cursor());
	}
	XSync(dpy, True);
	cmdservices_test::destroy_record(fw);
}
