// Read and PipeRead: the search order, the current file and its directory, continuation lines, nesting and errors.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../cmdserver/cmd_helpers.h"
#include "cmdlang_fixture.h"
#include "read.h"
#include "module_list.h"
#include "screen.h"
#include "userdir.h"

using cmdlang_test::echo_line;
using cmdlang_test::run_line;
using cmdlang_test::run_lines;
using cmdlang_test::write_file;

namespace {

std::string read_error(const std::string &text)
{
	return "[tarq][Read]: <<ERROR>> " + text + "\n";
}

class ReadFiles : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdlang_test::ensure_wm_globals();
		cmdlang_test::destroy_all_functions();
		dir = cmdlang_test::make_temp_dir();
		old_cwd = getcwd(nullptr, 0);
		ASSERT_EQ(chdir(dir.c_str()), 0);
	}
	void TearDown() override
	{
		EXPECT_EQ(get_current_read_file(), nullptr);
		EXPECT_EQ(chdir(old_cwd), 0);
		free(old_cwd);
	}

	std::string dir;
	char *old_cwd = nullptr;
};

} // namespace

TEST_F(ReadFiles, UserDirectoryComesBeforeTheWorkingDirectory)
{
	write_file(std::string(tarq_userdir) + "/both", "Echo from user dir\n");
	write_file(dir + "/both", "Echo from working dir\n");
	write_file(dir + "/cwdonly", "Echo [$.]\n");
	ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
	write_file(dir + "/sub/it's", "Echo [$.] [$[desk.n]]\n");
	Scr.CurrentDesk = 0;
	EXPECT_EQ(run_line("Read both"), echo_line("from user dir"));
	EXPECT_EQ(run_line("Read cwdonly"), echo_line("['']"));
	EXPECT_EQ(run_line("Read \"sub/it's\""), echo_line("['sub'] [0]"));
	EXPECT_EQ(run_line("Read " + dir + "/sub/it\\'s"), echo_line("['" + dir + "/sub'] [0]"));
	// no file is being read
	EXPECT_EQ(run_line("Echo [$.]"), echo_line("['.']"));
}

// A directory's name is data: read from a directory whose name holds quotes, a ";", a command
// substitution or back quotes, "$." reaches Exec and PipeRead's shell as one word of exactly that name.
TEST_F(ReadFiles, TheDirectoryOfTheFileReachesTheShellAsOneWord)
{
	const std::vector<std::string> names = {"it's", "'; touch MARK; #", "\"; touch MARK; #", "$(touch MARK)",
		"`touch MARK`", "a; touch MARK", "a\\'; touch MARK; #"};
	const struct
	{
		const char *line;
		bool is_async;
	} forms[] = {
		{"Exec printf %s $. > OUT.t && mv OUT.t OUT", true},
		{"Exec printf %s \"[$.]\" > OUT.t && mv OUT.t OUT", true},
		{"PipeRead \"printf %s $. > OUT\"", false},
		{"PipeRead 'printf %s \"$.\" > OUT'", false},
	};

	for (size_t n = 0; n < names.size(); n++)
	{
		const std::string marker = dir + "/marker-" + std::to_string(n);
		std::string name = names[n];
		if (name.find("MARK") != std::string::npos)
		{
			name.replace(name.find("MARK"), 4, marker);
		}
		// the name holds slashes: the directory is nested
		const std::string where = dir + "/d" + std::to_string(n) + "/" + name;
		std::filesystem::create_directories(where);
		std::string file;
		for (size_t f = 0; f < std::size(forms); f++)
		{
			std::string line = forms[f].line;
			const std::string out = dir + "/out-" + std::to_string(n) + "-" + std::to_string(f);
			for (size_t at; (at = line.find("OUT")) != std::string::npos;)
			{
				line.replace(at, 3, out);
			}
			file += line + "\n";
		}
		file += "PipeRead \"echo Echo $.\"\n";
		write_file(where + "/rc", file);
		// the path as one word of Read: every character but letters and digits escaped
		std::string word;
		for (char c : where + "/rc")
		{
			if (!isalnum((unsigned char)c))
			{
				word += '\\';
			}
			word += c;
		}
		SCOPED_TRACE(names[n]);
		EXPECT_EQ(run_line("Read " + word), echo_line(where));
		for (size_t f = 0; f < std::size(forms); f++)
		{
			const std::string out = dir + "/out-" + std::to_string(n) + "-" + std::to_string(f);
			const std::string expected = (f == 1) ? "[" + where + "]" : where;
			if (forms[f].is_async)
			{
				EXPECT_TRUE(cmdtest::wait_for_file(out)) << forms[f].line;
			}
			EXPECT_EQ(cmdtest::slurp(out), expected) << forms[f].line;
		}
		EXPECT_FALSE(std::filesystem::exists(marker));
	}
}

TEST_F(ReadFiles, LinesContinueAfterABackslashAndNeverSplit)
{
	std::string long_word(3000, 'x');

	write_file(dir + "/lines",
		"  Echo leading blanks\n"
		"# Echo comment\n"
		"\n"
		"Echo con\\\n"
		"tin\\\n"
		"ued\n"
		"Echo " + long_word + "\n"
		"Echo a back\\slash stays\n"
		"Echo last line without newline\\");
	EXPECT_EQ(run_line("Read " + dir + "/lines"),
		echo_line("leading blanks") + echo_line("continued") + echo_line(long_word) +
			echo_line("a back\\slash stays") + echo_line("last line without newline\\"));
}

TEST_F(ReadFiles, MissingFilesAndArguments)
{
	struct
	{
		std::string line;
		std::string out;
	} cases[] = {
		{"Read", read_error("missing filename parameter")},
		{"Read nosuch", read_error("file 'nosuch' not found in " + std::string(tarq_userdir) +
						  " or " TARQ_DATADIR)},
		{"Read /no/such/file", read_error("file '/no/such/file' not found")},
		{"Read nosuch QUIET", ""},
		{"Read nosuch quietly", ""},
		{"Read nosuch qui", read_error("file 'nosuch' not found in " + std::string(tarq_userdir) +
						      " or " TARQ_DATADIR)},
		{"PipeRead", "[tarq][PipeRead]: <<ERROR>> missing filename parameter\n"},
	};

	for (const auto &c : cases)
	{
		cond_rc_t rc;

		EXPECT_EQ(run_line(c.line, EXCT_NULL, &rc), c.out) << c.line;
		EXPECT_EQ(rc.rc, COND_RC_ERROR) << c.line;
	}
}

TEST_F(ReadFiles, AFileThatReadsItselfStopsAtTheNestingLimit)
{
	std::string self = dir + "/self";
	std::string out;
	size_t dones = 0;

	write_file(self, "Read " + self + "\nEcho done\n");
	out = run_line("Read " + self);
	for (size_t p = out.find(echo_line("done")); p != std::string::npos; p = out.find(echo_line("done"), p + 1))
	{
		dones++;
	}
	EXPECT_EQ(dones, 40u);
	EXPECT_EQ(out.substr(0, out.find(echo_line("done"))), read_error("Nested Read limit 40 is reached"));
}

TEST_F(ReadFiles, ReadClearsTheCommandLineFlagAndKeepsItsReturnCode)
{
	cond_rc_t rc;

	// the commands of a file do not change the return code of the Read
	write_file(dir + "/fails", "Test (False) Nop\n");
	DoingCommandLine = 1;
	EXPECT_EQ(run_lines({"Read " + dir + "/fails", "Echo after [$[cond.rc]]"}, EXCT_NULL, &rc),
		echo_line("after [1]"));
	EXPECT_EQ(DoingCommandLine, 0);
	EXPECT_EQ(rc.rc, COND_RC_OK);
}

TEST_F(ReadFiles, PipeReadRunsTheOutputOfAShellCommand)
{
	cond_rc_t rc;

	EXPECT_EQ(run_line("PipeRead 'echo Echo piped'"), echo_line("piped"));
	EXPECT_EQ(run_line("PipeRead 'echo Echo one; echo Echo two'"), echo_line("one") + echo_line("two"));
	// the return code after PipeRead is that of the last command it read
	EXPECT_EQ(run_lines({"PipeRead \"echo 'Test (False) Nop'\"", "TestRc (NoMatch) Echo nomatch"}, EXCT_NULL, &rc),
		echo_line("nomatch"));
	EXPECT_EQ(rc.rc, COND_RC_NO_MATCH);
	// PipeRead does not change the current read file
	EXPECT_EQ(run_line("PipeRead 'echo Echo [$$.]'"), echo_line("['.']"));
	EXPECT_EQ(run_line("PipeRead 'exit 3' Quiet", EXCT_NULL, &rc), "");
	EXPECT_EQ(rc.rc, COND_RC_OK);
}

// A source without end (a program that writes for ever, a device) is read up to a bound and then left, with a
// message; a stream right at the bound is read whole.
TEST_F(ReadFiles, AStreamWithoutEndStopsAtItsBound)
{
	const std::string bound = " holds more than 100000 lines or 16777216 bytes: the rest is not read\n";
	struct
	{
		std::string line;
		std::string out;
	} cases[] = {
		{"PipeRead 'yes Nop'", "[tarq][PipeRead]: <<ERROR>> 'yes Nop'" + bound},
		{"Read /dev/zero", "[tarq][Read]: <<ERROR>> '/dev/zero'" + bound},
		{"PipeRead 'yes Nop | head -n 100000'", ""},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(run_lines({c.line, "Echo after"}), c.out + echo_line("after")) << c.line;
	}
}
