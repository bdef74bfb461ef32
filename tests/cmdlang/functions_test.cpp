// Complex functions: definitions, item kinds, arguments, Break through nested functions, DestroyFunc and EchoFuncDefinition.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include <X11/Xlib.h>

#include "TEvent.h"
#include "cmdlang_fixture.h"
#include "functions.h"
#include "screen.h"

using cmdlang_test::echo_line;
using cmdlang_test::run_line;
using cmdlang_test::run_lines;

namespace {

// Feeds command lines to the fixture and compares the text they print with the exact text
// expected, for complex functions being defined, listed, run, broken out of and destroyed.
// Definitions go in through AddToFunc, and a following + line appends to whatever was added last,
// so the order of lines matters. Functions live in the global Scr, which is why the test class
// empties them before and after each test.
std::string info(const std::string &fn, const std::string &text)
{
	return "[tarq][" + fn + "]: " + text + "\n";
}

class ComplexFunctions : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdlang_test::ensure_wm_globals();
		cmdlang_test::destroy_all_functions();
	}
	void TearDown() override
	{
		// This has to come before the functions are destroyed, while the list can still be walked.
		// A depth left above zero would mean a run did not release its function, and DestroyFunc
		// refuses functions in use.
		for (TarqFunction *f = Scr.functions; f != nullptr; f = f->next_func)
		{
			EXPECT_EQ(f->use_depth, 0) << f->name;
		}
		EXPECT_EQ(Scr.flags.is_executing_complex_function, 0u);
		cmdlang_test::destroy_all_functions();
	}
};

} // namespace

TEST_F(ComplexFunctions, DefinitionsAndTheirEcho)
{
	// The X line is refused with an error, and the bare m line adds nothing and prints nothing.
	// Move is cut to its first letter with a warning. Blanks inside an action are kept while
	// trailing ones are dropped, and kinds are listed in lower case.
	std::string out = run_lines({
		"AddToFunc Greet",
		"+ I Echo hello $0",
		"+ \"Click\" Echo clicked",
		"+ X Echo bad kind",
		"+ m",
		"+ Move Echo moved",
		"+ D   Echo   spaced  ",
		"AddToFunc Greet H Echo held",
		"EchoFuncDefinition greet",
	});
	EXPECT_EQ(out,
		"[tarq][AddToFunction]: <<ERROR>> Got 'X' instead of a valid function specifier\n"
		"[tarq][AddToFunction]: <<WARNING>> Got the command or function name 'Move' instead of a function "
		"specifier. This may indicate a syntax error in the configuration file. Using M as the specifier.\n" +
			info("EchoFuncDefinition", "definition of function 'greet':") +
			info("EchoFuncDefinition", "  i Echo hello $0") + info("EchoFuncDefinition", "  c Echo clicked") +
			info("EchoFuncDefinition", "  m Echo moved") + info("EchoFuncDefinition", "  d Echo   spaced") +
			info("EchoFuncDefinition", "  h Echo held") + info("EchoFuncDefinition", "end of definition"));
	// Built-in commands are found whatever the case, and a name starting with + counts as one too.
	EXPECT_EQ(run_lines({"EchoFuncDefinition", "EchoFuncDefinition +foo", "EchoFuncDefinition move",
				  "EchoFuncDefinition Nosuch"}),
		"[tarq][EchoFuncDefinition]: <<ERROR>> Missing argument\n" +
			info("EchoFuncDefinition", "function '+foo' is a built in command") +
			info("EchoFuncDefinition", "function 'move' is a built in command") +
			info("EchoFuncDefinition", "function 'Nosuch' not defined"));
}

TEST_F(ComplexFunctions, ItemFlagsComeFromTheFirstWord)
{
	run_lines({"AddToFunc F I Move 1 1", "+ I Echo x", "+ I WarpToWindow 5 5", "+ I MyFunc"});
	TarqFunction *f = find_complex_function("f");
	ASSERT_NE(f, nullptr);
	FunctionItem *fi = f->first_item;
	ASSERT_NE(fi, nullptr);
	// Items are linked in the order they were added: Move, Echo, WarpToWindow, MyFunc. A first
	// word that is no built-in command, such as MyFunc, gives no flags.
	EXPECT_EQ(fi->flags, FUNC_NEEDS_WINDOW);
	EXPECT_EQ(fi->next_item->flags, 0);
	EXPECT_EQ(fi->next_item->next_item->flags, FUNC_NEEDS_WINDOW | FUNC_ALLOW_UNMANAGED);
	EXPECT_EQ(fi->next_item->next_item->next_item->flags, 0);
	EXPECT_EQ(f->last_item, fi->next_item->next_item->next_item);
	EXPECT_EQ(functions_is_complex_function("F"), 1);
	EXPECT_EQ(functions_is_complex_function(""), 0);
	EXPECT_EQ(functions_is_complex_function(nullptr), 0);
}

TEST_F(ComplexFunctions, ArgumentsReachTheItems)
{
	run_lines({"AddToFunc Args I Echo [$0] [$1] [$2] [$*] [$[1-]] [$[*]]"});
	// The quotes around b c survive only in $*, which is the argument text as typed; $1 and the
	// bracket ranges use the parsed words.
	EXPECT_EQ(run_line("Args a \"b c\" d"), echo_line("[a] [b c] [d] [a \"b c\" d] [b c d] [a b c d]"));
	EXPECT_EQ(run_line("Function Args x"), echo_line("[x] [] [] [x] [] [x]"));
	EXPECT_EQ(run_line("ARGS"), echo_line("[] [] [] [] [] []"));
}

TEST_F(ComplexFunctions, WindowItemsWithoutAWindowAreSkippedSilently)
{
	// The first Echo needs no window, yet its text is missing from the expected output as well:
	// the function ends before any item prints.
	run_lines({"AddToFunc W I Echo before", "+ I Iconify", "+ I Echo after"});
	// the immediate window item would need a choice; a context without a window makes the
	// function end quietly when the choice cannot be made
	EXPECT_EQ(run_line("silent W"), "");
}

TEST_F(ComplexFunctions, BreakEndsTheGivenNumberOfFunctions)
{
	// The number given to Top is handed down as $0 through Outer and Inner until it reaches Break.
	run_lines({
		"AddToFunc Inner I Echo inner",
		"+ I Break $0",
		"+ I Echo inner-after",
		"AddToFunc Outer I Echo outer",
		"+ I Inner $0",
		"+ I Echo outer-after",
		"AddToFunc Top I Outer $0",
		"+ I Echo top-after",
	});
	// One level ends Inner alone, so Outer and Top both go on to their last items.
	EXPECT_EQ(run_line("Top 1"), echo_line("outer") + echo_line("inner") + echo_line("outer-after") +
					      echo_line("top-after"));
	// Two levels end Inner and Outer, and only Top continues.
	EXPECT_EQ(run_line("Top 2"), echo_line("outer") + echo_line("inner") + echo_line("top-after"));
	// Without an argument $0 expands to nothing, and a Break without a number ends the whole
	// chain.
	EXPECT_EQ(run_line("Top"), echo_line("outer") + echo_line("inner"));
	// the Break of a finished function chain does not linger
	EXPECT_EQ(run_line("Top 3"), echo_line("outer") + echo_line("inner"));
	EXPECT_EQ(run_line("Top 2"), echo_line("outer") + echo_line("inner") + echo_line("top-after"));
}

TEST_F(ComplexFunctions, BreakPropagatesThroughKeepRc)
{
	// Break 2 has to end Inner2 and Outer2 although it runs behind the keeprc prefix. If the
	// prefix held the break back, x and y would be printed before z.
	run_lines({"AddToFunc Inner2 I keeprc Break 2", "+ I Echo x", "AddToFunc Outer2 I Inner2", "+ I Echo y",
		"AddToFunc Top2 I Outer2", "+ I Echo z"});
	EXPECT_EQ(run_line("Top2"), echo_line("z"));
}

TEST_F(ComplexFunctions, DestroyingARunningFunctionIsRefused)
{
	run_lines({"AddToFunc G I DestroyFunc G", "+ I Echo still here"});
	EXPECT_EQ(run_line("G"),
		"[tarq][DestroyFunction]: <<ERROR>> Function G is in use (depth 1)\n" + echo_line("still here"));
	// Once the run is over the same DestroyFunc succeeds without a message, and the name is then
	// unknown.
	EXPECT_EQ(run_lines({"DestroyFunc G", "G"}), "[tarq][__execute_function]: <<ERROR>> No such command 'G'\n");
}

TEST_F(ComplexFunctions, PlusAfterDestroyFuncDoesNothing)
{
	// Q, not P, was added last, yet destroying P still clears the record of the last added item.
	// The + line therefore has no target, and Q keeps its single item.
	EXPECT_EQ(run_lines({"AddToFunc P I Echo p", "AddToFunc Q I Echo q", "DestroyFunc P", "+ I Echo more", "Q"}),
		echo_line("q"));
	TarqFunction *q = find_complex_function("Q");
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(q->first_item, q->last_item);
	EXPECT_EQ(Scr.last_added_item.type, ADDED_NONE);
}

TEST_F(ComplexFunctions, ItemsAppendedWhileRunningAreReached)
{
	// The second item appends a third while Grow is running, so the link to the next item must be
	// read after an item has run, not before.
	EXPECT_EQ(run_lines({"AddToFunc Grow I Echo one", "+ I AddToFunc Grow I Echo two", "Grow"}),
		echo_line("one") + echo_line("two"));
}

// Started from a key, a module, a menu or a timer, no button is held: the gesture items of
// the click kind run at once instead of waiting for a gesture that cannot come.
TEST_F(ComplexFunctions, GesturesWithoutAHeldButtonAreClicks)
{
	XEvent release;

	run_lines({"AddToFunc Gesture I Echo immediate", "+ C Echo click", "+ D Echo dbl", "+ M Echo move"});
	// Zeroing also leaves the button state empty, so the event reports no button as held.
	memset(&release, 0, sizeof(release));
	release.type = ButtonRelease;
	release.xbutton.button = 1;
	release.xbutton.window = Scr.Root;
	release.xbutton.root = Scr.Root;
	release.xbutton.same_screen = True;
	tev_fake_event(&release);
	// The immediate and click items run, while the double-click and move items are passed over.
	EXPECT_EQ(run_line("Gesture", EXCT_MODULE), echo_line("immediate") + echo_line("click"));

	XEvent key;
	memset(&key, 0, sizeof(key));
	key.type = KeyPress;
	key.xkey.window = Scr.Root;
	tev_fake_event(&key);
	// A key press as the current event gives the same result under an event context as the button
	// release did under a module context.
	EXPECT_EQ(run_line("Gesture", EXCT_EVENT), echo_line("immediate") + echo_line("click"));
}
