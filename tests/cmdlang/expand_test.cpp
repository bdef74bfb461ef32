// $-variable expansion: arguments and ranges, named variables, the environment, old forms, and quoting of client texts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Parse.h"
#include "cmdlang_fixture.h"
#include "expand.h"
#include "functions.h"
#include "Colorset.h"
#include "screen.h"
#include "tarq.h"

namespace {

std::string expand(const char *input, char **args, int addto = 0, int ismod = 0, cond_rc_t *rc = nullptr,
	const exec_context_t *exc = nullptr)
{
	char *out = expand_vars(input, args, addto, ismod, rc, exc);
	std::string s = (out != nullptr) ? out : "(null)";

	free(out);
	return s;
}

// The arguments of a function called as: F a "b c" d
struct ThreeArgs
{
	char all[16] = "a \"b c\" d";
	char a1[2] = "a";
	char a2[4] = "b c";
	char a3[2] = "d";
	char *args[11] = {all, a1, a2, a3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// A context naming a window record made for the test.
struct WindowContext
{
	TarqWindow fw;
	const exec_context_t *exc;

	explicit WindowContext(const char *name)
	{
		exec_context_changes_t ecc = {};

		memset(&fw, 0, sizeof(fw));
		fw.name.name = (char *)name;
		fw.wins.client = 0x2a0000c;
		fw.Desk = 3;
		fw.layer = 4;
		ecc.w.fw = &fw;
		ecc.w.wcontext = C_WINDOW;
		exc = exc_create_context(&ecc, ECC_FW | ECC_WCONTEXT);
	}
	~WindowContext()
	{
		exc_destroy_context(exc);
	}
};

} // namespace

TEST(Expand, PositionalArgumentsAndRanges)
{
	ThreeArgs a;
	struct
	{
		const char *in;
		const char *out;
	} cases[] = {
		{"$0", "a"},
		{"$1", "b c"},
		{"$2", "d"},
		{"$3 $9", " "},
		{"$*", "a \"b c\" d"},
		{"$[1-2]", "b c d"},
		{"$[1-]", "b c d"},
		{"$[*]", "a b c d"},
		{"$[0]", "a"},
		{"$[0-1]", "a b c"},
		{"$[3]", ""},
		{"$[2-1]", "$[2-1]"},
		{"$[1-x]", "$[1-x]"},
		{"$[1x]", "$[1x]"},
		{"<$$1>", "<$1>"},
		{"end$", "end$"},
		{"$q$-", "$q$-"},
		{"$[unclosed", "$[unclosed"},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(expand(c.in, a.args), c.out) << c.in;
	}
	// outside a function the positional variables vanish
	EXPECT_EQ(expand("x$0$*$[1-]y", nullptr), "xy");
}

TEST(Expand, AddToModeKeepsPositionalVariablesForTheFunction)
{
	ThreeArgs a;

	EXPECT_EQ(expand("Echo $0 $* $[1-2] $$", nullptr, 1), "Echo $0 $* $[1-2] $");
	// a present argument is still replaced, a bracket is never read
	EXPECT_EQ(expand("Echo $0 $[0]", a.args, 1), "Echo a $[0]");
}

TEST(Expand, PlusLineAddsToALastDefinedFunctionOnly)
{
	void *saved_item = Scr.last_added_item.item;
	last_added_item_t saved_type = Scr.last_added_item.type;

	Scr.last_added_item.type = ADDED_FUNCTION;
	EXPECT_EQ(expand("+ I Echo $0 $[1-]", nullptr), "+ I Echo $0 $[1-]");
	Scr.last_added_item.type = ADDED_MENU;
	EXPECT_EQ(expand("+ I Echo $0 $[1-]", nullptr), "+ I Echo  ");
	Scr.last_added_item.type = saved_type;
	Scr.last_added_item.item = saved_item;
}

TEST(Expand, ModuleModeLeavesLetterVariablesToTheModule)
{
	ThreeArgs a;

	Scr.Vx = 0;
	EXPECT_EQ(expand("*Mod: $x $w $0 $[vp.x] $$", a.args, 0, 1), "*Mod: $x $w a 0 $");
}

TEST(Expand, NamedVariablesEnvironmentAndUnknownNames)
{
	cond_rc_t rc = {COND_RC_NO_MATCH, 0};

	cmdlang_test::ensure_wm_globals();
	Scr.CurrentDesk = 2;
	Scr.Vx = Scr.MyDisplayWidth * 2;
	Scr.Vy = 0;
	Scr.VxMax = Scr.MyDisplayWidth * 3;
	Scr.VyMax = Scr.MyDisplayHeight;
	setenv("CMDLANG_TEST_VAR", "v 'a' l", 1);
	unsetenv("CMDLANG_UNSET_VAR");
	struct
	{
		const char *in;
		std::string out;
	} cases[] = {
		{"$[desk.n]", "2"},
		{"$[DESK.N]", "2"},
		{"$[page.nx] $[page.ny]", "2 0"},
		{"$[desk.pagesx] $[desk.pagesy]", "4 2"},
		{"$[desk.width]", std::to_string(Scr.MyDisplayWidth * 4)},
		{"$[vp.x] $[vp.width]", std::to_string(Scr.MyDisplayWidth * 2) + " " + std::to_string(Scr.MyDisplayWidth)},
		{"$[cond.rc]", "0"},
		{"$[CMDLANG_TEST_VAR]", "v 'a' l"},
		{"$[CMDLANG_UNSET_VAR]", "$[CMDLANG_UNSET_VAR]"},
		{"$[foo]", "$[foo]"},
		{"$[a[b]c]", "$[a[b]c]"},
		{"$[w.name] $[w.id] $[pointer.wx]", "$[w.name] $[w.id] $[pointer.wx]"},
		{"$[func.context]", "$[func.context]"},
		{"$[fg.cs01]", "$[fg.cs01]"},
		{"$[version.num]", TARQ_VERSION},
		// a desk past the range of int names no desk, and is not wrapped into one
		{"$[desk.name7]", "Desk 7"},
		{"$[desk.name-2147483648]", "Desk -2147483648"},
		{"$[desk.name99999999999]", "$[desk.name99999999999]"},
		{"$[desk.name-99999999999]", "$[desk.name-99999999999]"},
		{"$[desk.name2147483648]", "$[desk.name2147483648]"},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(expand(c.in, nullptr, 0, 0, &rc), c.out) << c.in;
	}
	// without a return record cond.rc is not expandable
	EXPECT_EQ(expand("$[cond.rc]", nullptr), "$[cond.rc]");
	Scr.Vx = 0;
	Scr.VxMax = 0;
	Scr.VyMax = 0;
}

TEST(Expand, ColorsetColoursAreRgbTexts)
{
	cmdlang_test::ensure_wm_globals();
	std::string fg = expand("$[fg.cs3]", nullptr);
	// rgb:rrrr/gggg/bbbb
	ASSERT_EQ(fg.size(), 18u) << fg;
	EXPECT_EQ(fg.substr(0, 4), "rgb:");
	EXPECT_EQ(fg[8], '/');
	EXPECT_EQ(fg[13], '/');
	EXPECT_GE(nColorsets, 4);
	for (const char *name : {"$[bg.cs0]", "$[hilight.cs0]", "$[shadow.cs0]", "$[fgsh.cs0]"})
	{
		EXPECT_EQ(expand(name, nullptr).substr(0, 4), "rgb:") << name;
	}
	for (const char *name : {"$[fg.cs03]", "$[fg.cs-1]", "$[fg.cs]", "$[fg.cs2x]"})
	{
		EXPECT_EQ(expand(name, nullptr), name);
	}
}

TEST(Expand, ColorsetNumbersBeyondTheStoreStayAsWritten)
{
	cmdlang_test::ensure_wm_globals();
	int made = nColorsets;
	for (const char *name : {"$[fg.cs10000]", "$[bg.cs2000000000]", "$[hilight.cs2147483647]",
		     "$[shadow.cs99999999999]", "$[fgsh.cs10000]"})
	{
		EXPECT_EQ(expand(name, nullptr), name);
	}
	EXPECT_EQ(nColorsets, made);
	EXPECT_EQ(expand("$[fg.cs9999]", nullptr).substr(0, 4), "rgb:");
}

TEST(Expand, OpenRangesStopAtTheLastArgument)
{
	ThreeArgs a;
	auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < 20; i++)
	{
		EXPECT_EQ(expand("<$[2147483647-]>", a.args), "<>");
		EXPECT_EQ(expand("<$[2147483646-2147483647]>", a.args), "<>");
	}
	EXPECT_EQ(expand("$[2-2147483647]", a.args), "d");
	auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
	EXPECT_LT(ms.count(), 1000);
}

TEST(Expand, DeepNestingIsCutWithOneMessage)
{
	// $[CMDLANG_SELF] gives its own name back, so nested lookups resolve at any depth
	setenv("CMDLANG_SELF", "CMDLANG_SELF", 1);
	auto nested = [](int levels) {
		std::string s;
		for (int i = 0; i < levels; i++)
		{
			s += "$[";
		}
		s += "CMDLANG_SELF";
		s += std::string(levels, ']');
		return s;
	};
	EXPECT_EQ(expand(nested(1).c_str(), nullptr), "CMDLANG_SELF");
	EXPECT_EQ(expand(nested(2).c_str(), nullptr), "CMDLANG_SELF");
	testing::internal::CaptureStderr();
	EXPECT_EQ(expand(nested(100).c_str(), nullptr), "CMDLANG_SELF");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	auto start = std::chrono::steady_clock::now();
	for (int levels : {101, 100000, 400000})
	{
		std::string deep = nested(levels);
		testing::internal::CaptureStderr();
		EXPECT_EQ(expand(deep.c_str(), nullptr), deep) << levels;
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"[tarq][expand_vars]: <<ERROR>> Variables nested deeper than 100 levels are not expanded\n")
			<< levels;
	}
	auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
	EXPECT_LT(ms.count(), 5000);
	unsetenv("CMDLANG_SELF");
}

TEST(Expand, VariableNamesAreExpandedFirst)
{
	char all[] = "x y z";
	char range[] = "1-2";
	char desk_word[] = "n";
	char *args[11] = {all, range, desk_word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

	Scr.CurrentDesk = 5;
	EXPECT_EQ(expand("$[$0]", args), "y z");
	EXPECT_EQ(expand("$[desk.$1]", args), "5");
	Scr.CurrentDesk = 0;
}

TEST(Expand, WindowVariablesDescribeTheContextWindow)
{
	WindowContext wc("xterm");

	Scr.CurrentDesk = 1;
	EXPECT_EQ(expand("$[w.name] $[w.id] $[w.desk] $[w.layer] $[func.context]", nullptr, 0, 0, nullptr, wc.exc),
		"'xterm' 0x2a0000c 3 4 w");
	wc.fw.flags.common.is_sticky_across_desks = 1;
	EXPECT_EQ(expand("$[w.desk]", nullptr, 0, 0, nullptr, wc.exc), "1");
	// a window without a class keeps the old form as written, after the message
	testing::internal::CaptureStderr();
	EXPECT_EQ(expand("$n $c", nullptr, 0, 0, nullptr, wc.exc), "'xterm' $c");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"[tarq][expand_vars]: <<DEPRECATED>> Use $[w.name] instead of $n\n"
		"[tarq][expand_vars]: <<DEPRECATED>> Use $[w.class] instead of $c\n");
	Scr.CurrentDesk = 0;
}

TEST(Expand, OldVariablesWithoutAWindowStayAndSayNothing)
{
	Scr.CurrentDesk = 7;
	Scr.Vx = 0;
	Scr.Vy = 0;
	testing::internal::CaptureStderr();
	EXPECT_EQ(expand("$c $n $r $w", nullptr), "$c $n $r $w");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	testing::internal::CaptureStderr();
	EXPECT_EQ(expand("$d $x $y", nullptr), "7 0 0");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"[tarq][expand_vars]: <<DEPRECATED>> Use $[desk.n] instead of $d\n"
		"[tarq][expand_vars]: <<DEPRECATED>> Use $[vp.x] instead of $x\n"
		"[tarq][expand_vars]: <<DEPRECATED>> Use $[vp.y] instead of $y\n");
	Scr.CurrentDesk = 0;
}

TEST(Expand, InputIsNeverWrittenTo)
{
	static const char line[] = "Echo $[desk.n] $[$0] $[1-] $0 $$";
	char copy[sizeof(line)];
	ThreeArgs a;

	memcpy(copy, line, sizeof(line));
	expand(copy, a.args);
	EXPECT_STREQ(copy, line);
}

// A window title may hold anything a client likes; a shell given the expanded line must see the title
// as one quoted word, and the window manager's tokeniser must read it back unchanged.
TEST(Expand, ClientTextsCannotEscapeTheirQuotes)
{
	std::string dir = cmdlang_test::make_temp_dir();
	std::string out_file = dir + "/out";
	std::string marker = dir + "/marker";
	std::string title = "it's; touch " + marker + "; echo 'x\\y";
	WindowContext wc(title.c_str());

	std::string line = expand(("echo $[w.name] >> " + out_file).c_str(), nullptr, 0, 0, nullptr, wc.exc);
	// what Exec does with its text
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0)
	{
		execl("/bin/sh", "/bin/sh", "-c", line.c_str(), (char *)nullptr);
		_exit(127);
	}
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_EQ(WEXITSTATUS(status), 0);
	std::ifstream in(out_file);
	std::stringstream written;
	written << in.rdbuf();
	EXPECT_EQ(written.str(), title + "\n");
	struct stat st;
	EXPECT_NE(stat(marker.c_str(), &st), 0) << "the title ran a command";

	std::string word = expand("$[w.name]", nullptr, 0, 0, nullptr, wc.exc);
	char *token = nullptr;
	GetNextToken(word.c_str(), &token);
	ASSERT_NE(token, nullptr);
	EXPECT_EQ(std::string(token), title);
	free(token);
}

// Wherever the user put the variable, the tokeniser reads the client text back as one word of exactly
// that text, with control characters turned into blanks.
TEST(Expand, ClientTextsAreOneLiteralWordInEveryQuote)
{
	const char *const titles[] = {"it's", "a\"b", "x`y", "back\\slash\\", "line\none\r\x01 end", "$[HOME]"};
	const struct
	{
		const char *line;
		const char *before;
		const char *after;
	} forms[] = {
		{"$[w.name]", "", ""},
		{"\"$[w.name]\"", "", ""},
		{"'$[w.name]'", "", ""},
		{"`$[w.name]`", "", ""},
		{"\"< $[w.name] >\"", "< ", " >"},
		{"<\\\"$[w.name]", "<\"", ""},
		{"'$n'", "", ""},
	};

	testing::internal::CaptureStderr();
	for (const char *title : titles)
	{
		WindowContext wc(title);
		std::string expected = cmdlang_test::as_passed(title);

		for (const auto &form : forms)
		{
			std::string line = expand(form.line, nullptr, 0, 0, nullptr, wc.exc);
			char *token = nullptr;
			const char *rest = GetNextToken(line.c_str(), &token);

			ASSERT_NE(token, nullptr) << form.line;
			EXPECT_EQ(std::string(token), form.before + expected + form.after) << form.line << " -> " << line;
			EXPECT_EQ(PeekToken(rest, nullptr), nullptr) << form.line << " -> " << line;
			free(token);
		}
	}
	testing::internal::GetCapturedStderr();
}

// A value SetEnv took from a line with client text expands quoted like the client text; one set from
// any other line expands as it stands, as before.
TEST(Expand, EnvironmentValuesFromClientTextsStayQuoted)
{
	cmdlang_test::ensure_wm_globals();
	WindowContext wc("a'b; c");
	const char *set_client = "SetEnv INJ $[w.name]";
	const char *set_plain = "SetEnv INJ 'x y'";
	const char *unset = "UnsetEnv INJ";

	execute_function(nullptr, wc.exc, set_client, 0);
	EXPECT_STREQ(getenv("INJ"), "a'b; c");
	EXPECT_EQ(expand("Exec echo \"$[INJ]\"", nullptr, 0, 0, nullptr, wc.exc), "Exec echo \"\"'a'\\''b; c'\"\"");
	EXPECT_EQ(expand("Echo $[INJ]", nullptr), "Echo 'a'\\''b; c'");
	execute_function(nullptr, wc.exc, set_plain, 0);
	EXPECT_EQ(expand("Echo $[INJ]", nullptr), "Echo x y");
	execute_function(nullptr, wc.exc, set_client, 0);
	execute_function(nullptr, wc.exc, unset, 0);
	setenv("INJ", "x y", 1);
	EXPECT_EQ(expand("Echo $[INJ]", nullptr), "Echo x y");
	unsetenv("INJ");
}

// The word a client text becomes, by where it stands: the shell's quotes closed and reopened after
// Exec, escaped once more for the tokeniser in PipeRead's word, escaped for a back-quoted command, and
// its dollars doubled once for each conditional, Schedule or binding that expands the command again (but
// not in their conditions).
TEST(Expand, ClientWordsFollowTheQuotesAndCommandsAroundThem)
{
	WindowContext wc("a'b$c");
	const struct
	{
		const char *in;
		const char *out;
	} cases[] = {
		{"Exec echo $[w.name]", "Exec echo 'a'\\''b$c'"},
		{"Exec echo \"$[w.name]\"", "Exec echo \"\"'a'\\''b$c'\"\""},
		{"Exec echo '$[w.name]'", "Exec echo '''a'\\''b$c'''"},
		{"Exec echo 'x\\' \"$[w.name]\"", "Exec echo 'x\\' \"\"'a'\\''b$c'\"\""},
		{"Exec echo `echo $[w.name]`", "Exec echo `echo 'a'\\\\''b\\$c'`"},
		{"Exec echo \"$(echo $[w.name])\"", "Exec echo \"$(echo 'a'\\''b$c')\""},
		{"PipeRead \"echo $[w.name]\"", "PipeRead \"echo 'a'\\\\''b$c'\""},
		{"PipeRead 'echo \"$[w.name]\"'", "PipeRead 'echo \"\"\\'a\\'\\\\\\'\\'b$c\\'\"\"'"},
		{"PipeRead echo\\ $[w.name]", "PipeRead echo\\ \\'a\\'\\\\\\'\\'b\\$c\\'"},
		{"ThisWindow Exec echo $[w.name]", "ThisWindow Exec echo 'a'\\''b$$c'"},
		{"Schedule 9 Test (EnvIsSet X) Exec echo $[w.name]", "Schedule 9 Test (EnvIsSet X) Exec echo 'a'\\''b$$$$c'"},
		{"Test (EnvMatch X $[w.name]) Nop", "Test (EnvMatch X 'a'\\''b$c') Nop"},
		{"Echo next $[w.name]", "Echo next 'a'\\''b$c'"},
		{"Key F1 A M Exec echo $[w.name]", "Key F1 A M Exec echo 'a'\\''b$$c'"},
		{"Mouse 1 R A Menu Choice Exec echo '$[w.name]'", "Mouse 1 R A Menu Choice Exec echo '''a'\\''b$$$$c'''"},
		{"Style x InitialMapCommand Exec echo $[w.name]", "Style x InitialMapCommand Exec echo 'a'\\''b$$c'"},
		// only a command word counts: the first of the line, after a conditional's condition or a binding's
		// words, or of a menu item's action (which runs as it stands)
		{"Test (EnvIsSet X) Echo the menu $[w.name]", "Test (EnvIsSet X) Echo the menu 'a'\\''b$$c'"},
		{"Key F1 A M MyFunc the menu $[w.name]", "Key F1 A M MyFunc the menu 'a'\\''b$$c'"},
		{"Key Delete A M Menu Choice Exec echo $[w.name]", "Key Delete A M Menu Choice Exec echo 'a'\\''b$$$$c'"},
		{"Silent Test (EnvIsSet X) Exec echo $[w.name]", "Silent Test (EnvIsSet X) Exec echo 'a'\\''b$$c'"},
		{"AddToMenu M \"$[w.name]\" Exec echo $[w.name]", "AddToMenu M \"\"'a'\\''b$c'\"\" Exec echo 'a'\\''b$c'"},
		{"AddToMenu M \"$[w.name]\" Test (EnvIsSet X) Exec echo $[w.name]",
			"AddToMenu M \"\"'a'\\''b$c'\"\" Test (EnvIsSet X) Exec echo 'a'\\''b$$c'"},
		// a function's item is expanded again when the function runs
		{"AddToFunc F I Exec echo $n", "AddToFunc F I Exec echo 'a'\\''b$$c'"},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(expand(c.in, nullptr, 0, 0, nullptr, wc.exc), c.out) << c.in;
	}
}

// A window's text doubles its dollars for each command on the line that expands it again; past 4 KB
// they are left out with one warning, so that a line of many such commands neither freezes tarq nor
// takes its memory.
TEST(Expand, ClientTextNestedTooDeeplyLosesItsDollars)
{
	WindowContext wc("a$b");
	const struct
	{
		int levels;
		size_t dollars;
	} cases[] = {{1, 2}, {3, 8}, {11, 2048}, {12, 0}, {64, 0}};

	for (const auto &c : cases)
	{
		std::string line;
		for (int i = 0; i < c.levels; i++)
		{
			line += "ThisWindow ";
		}
		std::string head = line + "Exec echo ";
		line = head + "$[w.name]";
		testing::internal::CaptureStderr();
		auto start = std::chrono::steady_clock::now();
		std::string out = expand(line.c_str(), nullptr, 0, 0, nullptr, wc.exc);
		auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
		std::string err = testing::internal::GetCapturedStderr();
		ASSERT_EQ(out.compare(0, head.size(), head), 0) << c.levels;
		std::string word = out.substr(head.size());
		EXPECT_EQ(word, "'a" + std::string(c.dollars, '$') + "b'") << c.levels;
		EXPECT_EQ(err, (c.dollars != 0) ? std::string() :
			"[tarq][expand_vars]: <<WARNING>> A window's text stands in " + std::to_string(c.levels) +
			" commands that expand it again: its $ are left out\n") << c.levels;
		EXPECT_LT(ms.count(), 1000) << c.levels;
	}
}
