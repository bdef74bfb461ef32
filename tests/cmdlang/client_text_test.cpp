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
// Exec and for PipeRead; every one must write exactly the payload, and the marker never appears.
TEST_F(WmClientText, ClientTextsReachTheShellAsOneLiteralWord)
{
	start("");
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
	// that is there is whole
	struct Form
	{
		const char *name;
		std::vector<std::string> lines;
		const char *before; // the text the line puts before the variable's value
		const char *after;
		bool is_async;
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
		"DestroyFunc ShowPipe", "AddToFunc ShowPipe I PipeRead \"printf %s '$0' > $1\""};
	for (size_t p = 0; p < payloads.size(); p++)
	{
		const std::string win = "@win " + wmtest::hex(clients[p].client) + " ";
		for (size_t f = 0; f < forms.size(); f++)
		{
			const std::string out = home.path + "/out-" + std::to_string(p) + "-" + std::to_string(f);
			for (const std::string &line : forms[f].lines)
			{
				lines.push_back(win + replaced(line, "OUT", out));
			}
		}
		// the usual one-argument PipeRead, inside a function called twice
		lines.push_back(win + "Function Probe");
		lines.push_back(win + "Function Probe");
	}
	run(lines);

	// the shells of Exec all started before the run ended: one deadline for all their files
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	int broken = 0;
	for (size_t p = 0; p < payloads.size(); p++)
	{
		const std::string expected = cmdlang_test::as_passed(replaced(payloads[p], "MARK", marker(p)));
		for (size_t f = 0; f < forms.size(); f++)
		{
			const std::string out = home.path + "/out-" + std::to_string(p) + "-" + std::to_string(f);
			SCOPED_TRACE("payload " + std::to_string(p) + " (" + payloads[p] + "), " + forms[f].name);
			if (forms[f].is_async)
			{
				auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
					deadline - std::chrono::steady_clock::now());
				cmdtest::wait_for_file(out, std::max(0, (int)left.count()));
			}
			std::string written = exists(out) ? cmdtest::slurp(out) : "(no file)";
			EXPECT_EQ(written, forms[f].before + expected + forms[f].after);
			broken += written != forms[f].before + expected + forms[f].after;
		}
		EXPECT_FALSE(exists(marker(p))) << "payload " << p << " ran a command";
	}
	EXPECT_EQ(broken, 0) << "of " << payloads.size() * forms.size() << " lines";
	// every Probe ran its one Echo and nothing else
	EXPECT_EQ(wmtest::count_of(wm->err(), "[tarq][Echo]: pr:"), 2 * (int)payloads.size()) << wm->err();
}
