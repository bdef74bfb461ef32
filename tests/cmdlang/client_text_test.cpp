// Black-box runs of the built tarq on Xvfb: window names, icon names and classes full of shell and command text reach Exec, PipeRead and SetEnv as one literal word.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../cmdserver/cmd_helpers.h"
#include "cmdlang_fixture.h"
#include "wm_session.h"

namespace {

class WmClientText : public wmtest::WmSession
{
protected:
	WmClientText() : WmSession(PKTLOG_PATH) {}
};

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
	{
		text.replace(at, from.size(), to);
	}
	return text;
}

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

} // namespace

// A client whose name, icon name and class carry the payload; each command line puts a variable
// bare, in the user's double quotes, in single quotes, glued into a word, or through SetEnv, for
// Exec and for PipeRead, at once or kept by a command that runs it later; every one must write
// exactly the payload, and the marker never appears.
TEST_F(WmClientText, ClientTextsReachTheShellAsOneLiteralWord)
{
	start("AddToMenu Choice \"Only\" Nop\n");
	// a shell of another grammar, here one that runs nothing: a file written shows that /bin/sh ran
	// the line instead
	home.write("rc", "#!/bin/sh\nexit 1\n");
	ASSERT_EQ(chmod((home.path + "/rc").c_str(), 0755), 0);
	// each payload touches a marker of its own when its text runs as a command
	const std::vector<std::string> payloads = {
		"it's",
		"say \"hi\" now",
		"'; touch MARK; #",
		"\"; touch MARK; #",
		"$(touch MARK)",
		"`touch MARK`",
		"a; touch MARK",
		"a | touch MARK &",
		"x\nExec touch MARK\n+ I Exec touch MARK",
		"x\rExec touch MARK",
		"$[HOME] $[w.id] $0 $$ $.",
		"a\\'; touch MARK; #",
		"'\"'\"'; touch MARK; #\"'",
		"trailing\\",
		"+ I Exec touch MARK",
		"\x01\x1b[31m\ttab > MARK *?[x] ~ {a,b}",
		"$[gt.'; touch MARK; #]",
	};
	auto marker = [this](size_t p) { return home.path + "/marker-" + std::to_string(p); };
	// OUT: the output file; Exec writes beside it and renames it, so that a file
	// that is there is whole; TEXT: the payload as a client would pass it; DESK: a desk of the payload
	enum Run
	{
		AT_ONCE,
		ON_MAP, // when a window named OUT is mapped
		ALONE, // with no other line queued (a Repeat elsewhere must not meet it)
		AT_EDGE, // when the pointer reaches the left edge
		ON_DOUBLE_CLICK, // when the root is clicked twice
		ON_ITEM, // when a click on the root opens a menu and a second one picks its item
	};
	struct Form
	{
		const char *name;
		std::vector<std::string> lines;
		const char *before; // the text the line puts before the variable's value
		const char *after;
		bool is_async;
		Run run = AT_ONCE;
	};
	const std::string exec_tail = " > OUT.t && mv OUT.t OUT";
	const std::vector<Form> forms = {
		{"exec bare", {"Exec printf %s $[w.name]" + exec_tail}, "", "", true},
		{"exec in double quotes", {"Exec printf %s \"$[w.iconname]\"" + exec_tail}, "", "", true},
		{"exec in single quotes", {"Exec printf %s '$[w.class]'" + exec_tail}, "", "", true},
		{"exec in a word", {"Exec printf %s \"<\"$[w.resource]'>'" + exec_tail}, "<", ">", true},
		{"exec inside quoted text", {"Exec printf %s \"[ $[w.name] ]\"" + exec_tail}, "[ ", " ]", true},
		{"exec old form", {"Exec printf %s '$n'" + exec_tail}, "", "", true},
		{"exec in a command substitution", {"Exec printf %s \"$(printf %s $[w.name])\"" + exec_tail}, "", "", true},
		{"exec in back quotes", {"Exec printf %s \"`printf %s $[w.class]`\"" + exec_tail}, "", "", true},
		{"setenv bare", {"SetEnv INJ $[w.name]", "Exec printf %s $[INJ]" + exec_tail}, "", "", true},
		{"setenv in double quotes", {"SetEnv INJ \"$[w.name]\"", "Exec printf %s \"$[INJ]\"" + exec_tail}, "", "",
			true},
		{"setenv in single quotes", {"SetEnv INJ '$[w.class]'", "Exec printf %s '$[INJ]'" + exec_tail}, "", "",
			true},
		{"setenv to piperead", {"SetEnv INJ $[w.name]", "PipeRead \"printf %s $[INJ] > OUT\""}, "", "", false},
		{"piperead bare", {"PipeRead \"printf %s $[w.name] > OUT\""}, "", "", false},
		{"piperead in double quotes", {"PipeRead 'printf %s \"$[w.iconname]\" > OUT'"}, "", "", false},
		{"piperead in single quotes", {"PipeRead \"printf %s '$[w.class]' > OUT\""}, "", "", false},
		{"piperead unquoted word", {"PipeRead printf\\ %s\\ $[w.resource]\\ >\\ OUT"}, "", "", false},
		// a function's arguments taken from client text
		{"function argument", {"Function ShowExec \"$[w.name]\" OUT"}, "", "", true},
		{"function argument to piperead", {"Function ShowPipe $[w.iconname] OUT"}, "", "", false},
		// a conditional expands the command it runs once more
		{"exec from a conditional", {"ThisWindow Exec printf %s \"$[w.name]\"" + exec_tail}, "", "", true},
		{"piperead from nested conditionals",
			{"Test (EnvIsSet HOME) ThisWindow PipeRead 'printf %s $[w.iconname] > OUT'"}, "", "", false},
		{"setenv from a conditional",
			{"Test (EnvIsSet HOME) SetEnv INJ $[w.name]", "Exec printf %s $[INJ]" + exec_tail}, "", "", true},
		// the arguments of a function as a whole and as a range
		{"all function arguments", {"Function ShowAll OUT \"$[w.name]\""}, "OUT ", "", true},
		{"function argument range", {"Function ShowRest OUT $[w.iconname]"}, "", "", true},
		{"function argument range to piperead", {"Function PipeRest OUT '$[w.class]'"}, "", "", false},
		// a value set later by Schedule or again by Repeat
		{"setenv from schedule",
			{"Schedule 0 SetEnv INJS $[w.name]", "Schedule 0 Exec printf %s $$[INJS]" + exec_tail}, "", "", true,
			ALONE},
		{"setenv again by repeat", {"SetEnv INJR $[w.name]", "Repeat", "Exec printf %s \"$[INJR]\"" + exec_tail}, "",
			"", true},
		// any client may name a desk
		{"desk name", {"-DesktopName DESK <TEXT>", "Exec printf %s $[desk.nameDESK]" + exec_tail}, "<", ">", true},
		{"exec through another kind of shell",
			{"ExecUseShell " + home.path + "/rc", "Exec printf %s \"$[w.name]\"" + exec_tail, "ExecUseShell /bin/sh"}, "",
			"", true},
		// commands kept to run later expand their command again
		{"initial map command", {"Style OUT InitialMapCommand Exec printf %s \"$[w.name]\"" + exec_tail}, "", "", true,
			ON_MAP},
		{"edge command", {"EdgeCommand West Exec printf %s $[w.iconname]" + exec_tail}, "", "", true, AT_EDGE},
		{"menu default action", {"Mouse 1 R A Menu Choice Exec printf %s '$[w.class]'" + exec_tail}, "", "", true,
			ON_DOUBLE_CLICK},
		{"window list default action",
			{"Mouse 1 R A WindowList NoGeometry 'Exec printf %s \"$[w.name]\"" + exec_tail + "'"}, "", "", true,
			ON_DOUBLE_CLICK},
		// a menu item keeps its action (the client text in its label too), which runs as it stands when the
		// item is picked, and which the command it runs may expand again
		{"menu item", {"AddToMenu ItemDESK \"$[w.name]\" Exec printf %s $[w.name]" + exec_tail, "Mouse 1 R A Menu ItemDESK"},
			"", "", true, ON_ITEM},
		{"menu item through a conditional",
			{"AddToMenu TestDESK \"$[w.iconname]\" Test (EnvIsSet HOME) Exec printf %s \"$[w.iconname]\"" + exec_tail,
				"Mouse 1 R A Menu TestDESK"},
			"", "", true, ON_ITEM},
		{"menu item added on, scheduled",
			{"AddToMenu PlusDESK", "+ '$[w.class]' Schedule 0 Exec printf %s '$[w.class]'" + exec_tail,
				"Mouse 1 R A Menu PlusDESK"},
			"", "", true, ON_ITEM},
		{"menu item built by a function", {"Function MakeItem FuncDESK OUT", "Mouse 1 R A Menu FuncDESK"}, "", "", true,
			ON_ITEM},
		{"menu item calling a function",
			{"AddToMenu CallDESK \"$[w.name]\" Function ShowExec \"$[w.name]\" OUT", "Mouse 1 R A Menu CallDESK"}, "", "",
			true, ON_ITEM},
		// a command word after a conditional that merely looks like one that runs a line later
		{"setenv of a name like a command from a conditional",
			{"Test (EnvIsSet HOME) SetEnv Menu $[w.name]", "Exec printf %s $[Menu]" + exec_tail}, "", "", true},
	};

	for (size_t p = 0; p < payloads.size(); p++)
	{
		const std::string text = replaced(payloads[p], "MARK", marker(p));
		own_window("client " + std::to_string(p), 20, 20, [this, text](Window w) {
			XStoreName(display, w, text.c_str());
			XSetIconName(display, w, text.c_str());
			XClassHint ch = {(char *)text.c_str(), (char *)text.c_str()};
			XSetClassHint(display, w, &ch);
		});
	}
	std::vector<std::string> lines{"DestroyFunc Probe", "AddToFunc Probe I PipeRead \"echo Echo pr:$[w.name]\"",
		"DestroyFunc ShowExec", "AddToFunc ShowExec I Exec printf %s \"$0\" > $1.t && mv $1.t $1",
		"DestroyFunc ShowPipe", "AddToFunc ShowPipe I PipeRead \"printf %s '$0' > $1\"", "DestroyFunc ShowAll",
		"AddToFunc ShowAll I Exec printf %s \"$*\" > $0.t && mv $0.t $0", "DestroyFunc ShowRest",
		"AddToFunc ShowRest I Exec printf %s \"$[1-]\" > $0.t && mv $0.t $0", "DestroyFunc PipeRest",
		"AddToFunc PipeRest I PipeRead 'printf %s $[1-] > $0'", "DestroyFunc MakeItem",
		"AddToFunc MakeItem I AddToMenu $0 \"$[w.resource]\" NoWindow Exec printf %s $[w.resource] > $1.t && mv $1.t $1"};
	auto out_of = [this](size_t p, size_t f) {
		return home.path + "/out-" + std::to_string(p) + "-" + std::to_string(f);
	};
	auto lines_of = [&](size_t p, size_t f) {
		std::vector<std::string> filled;
		for (const std::string &line : forms[f].lines)
		{
			std::string l = replaced(replaced(line, "OUT", out_of(p, f)), "DESK", std::to_string(40 + p));
			filled.push_back("@win " + wmtest::hex(clients[p].client) + " " +
				replaced(l, "TEXT", cmdlang_test::as_passed(replaced(payloads[p], "MARK", marker(p)))));
		}
		return filled;
	};
	for (size_t p = 0; p < payloads.size(); p++)
	{
		const std::string win = "@win " + wmtest::hex(clients[p].client) + " ";
		for (size_t f = 0; f < forms.size(); f++)
		{
			if (forms[f].run == AT_ONCE || forms[f].run == ON_MAP)
			{
				std::vector<std::string> filled = lines_of(p, f);
				lines.insert(lines.end(), filled.begin(), filled.end());
			}
		}
		// the usual one-argument PipeRead, inside a function called twice
		lines.push_back(win + "Function Probe");
		lines.push_back(win + "Function Probe");
	}
	run(lines);
	for (size_t p = 0; p < payloads.size(); p++)
	{
		for (size_t f = 0; f < forms.size(); f++)
		{
			if (forms[f].run == ON_MAP)
			{
				own_window(out_of(p, f), 400, 400, [](Window) {});
			}
		}
	}
	// one edge and one binding for all, and lines that run alone: each payload's lines are done before
	// the next one's are given
	XSelectInput(display, root(), SubstructureNotifyMask);
	// a menu is the only window mapped while a menu's rows run
	auto is_menu_mapped = [](const XEvent &e, void *) { return e.type == MapNotify; };
	for (size_t p = 0; p < payloads.size(); p++)
	{
		for (size_t f = 0; f < forms.size(); f++)
		{
			if (forms[f].run == AT_ONCE || forms[f].run == ON_MAP)
			{
				continue;
			}
			run(lines_of(p, f));
			if (forms[f].run == AT_EDGE)
			{
				XWarpPointer(display, None, root(), 0, 0, 0, 0, 0, 600);
				XSync(display, False);
			}
			else if (forms[f].run == ON_DOUBLE_CLICK)
			{
				int status = 0;
				tarq_test::run_capture("xdotool click --repeat 2 --delay 60 1", &status);
				EXPECT_EQ(status, 0);
			}
			else if (forms[f].run == ON_ITEM)
			{
				// the menu pops up with its one item under the pointer
				XEvent ev;
				int status = 0;
				XSync(display, True);
				tarq_test::run_capture("xdotool click 1", &status);
				EXPECT_EQ(status, 0);
				EXPECT_TRUE(wmtest::wait_event(display, &ev, is_menu_mapped, nullptr, 10000)) << forms[f].name;
				tarq_test::run_capture("xdotool click 1", &status);
				EXPECT_EQ(status, 0);
			}
			cmdtest::wait_for_file(out_of(p, f));
			XWarpPointer(display, None, root(), 0, 0, 0, 0, park_x, park_y);
			XSync(display, False);
		}
	}

	// the shells of Exec all started before the run ended: one deadline for all their files
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	int broken = 0;
	for (size_t p = 0; p < payloads.size(); p++)
	{
		const std::string expected = cmdlang_test::as_passed(replaced(payloads[p], "MARK", marker(p)));
		for (size_t f = 0; f < forms.size(); f++)
		{
			const std::string out = out_of(p, f);
			const std::string before = replaced(forms[f].before, "OUT", out);
			SCOPED_TRACE("payload " + std::to_string(p) + " (" + payloads[p] + "), " + forms[f].name);
			if (forms[f].is_async)
			{
				auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
					deadline - std::chrono::steady_clock::now());
				cmdtest::wait_for_file(out, std::max(0, (int)left.count()));
			}
			std::string written = exists(out) ? cmdtest::slurp(out) : "(no file)";
			EXPECT_EQ(written, before + expected + forms[f].after);
			broken += written != before + expected + forms[f].after;
		}
		EXPECT_FALSE(exists(marker(p))) << "payload " << p << " ran a command";
	}
	EXPECT_EQ(broken, 0) << "of " << payloads.size() * forms.size() << " lines";
	// every Probe ran its one Echo and nothing else
	EXPECT_EQ(wmtest::count_of(wm->err(), "[tarq][Echo]: pr:"), 2 * (int)payloads.size()) << wm->err();
}
