// The console server's terminal command line built from the module's user arguments.
#include <gtest/gtest.h>

#include "../../modules/TarqConsole/TerminalArgs.h"

namespace {

struct Case
{
	std::vector<std::string> user;
	std::vector<std::string> want;
};

TEST(TerminalArgs, TableOfUserArguments)
{
	const std::string N = "TarqConsole", C = "/m/TarqConsoleC";
	const std::vector<std::string> head = {"-title", N, "-name", N};
	// Puts the fixed title and name options between the program and the tail, so that a row spells
	// out only what differs.
	auto with = [&](const std::string &prog, std::vector<std::string> tail) {
		std::vector<std::string> v = {prog};
		v.insert(v.end(), head.begin(), head.end());
		v.insert(v.end(), tail.begin(), tail.end());
		return v;
	};
	// The rows fix how far options are read: -terminal P is taken out wherever it stands before
	// -e, but after -e it belongs to the user's command and stays. A -terminal or -e with nothing
	// after it counts as not given.
	const Case cases[] = {
		{{}, with("xterm", {"-e", C})},
		{{"-terminal", "P", "-geometry", "80x10"}, with("P", {"-geometry", "80x10", "-e", C})},
		{{"-geometry", "80x10", "-terminal", "P"}, with("P", {"-geometry", "80x10", "-e", C})},
		{{"-terminal"}, with("xterm", {"-e", C})},
		{{"-e", "top", "-d", "5"}, with("xterm", {"-e", "top", "-d", "5"})},
		{{"-fg", "red", "-e", "top", "-terminal", "Q"}, with("xterm", {"-fg", "red", "-e", "top", "-terminal", "Q"})},
		{{"-e"}, with("xterm", {"-e", C})},
	};
	for (const Case &c : cases)
	{
		// Names the failing row by its user arguments.
		std::string label;
		for (const std::string &w : c.user)
		{
			label += w + " ";
		}
		EXPECT_EQ(console_terminal_args(N, C, c.user), c.want) << label;
	}
}

} // namespace
