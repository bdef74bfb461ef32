// Paths, environment and messages: ImagePath and its obsolete forms, LocalePath, ModulePath, SetEnv and UnsetEnv, PropertyChange to modules, Echo and PrintInfo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "PictureBase.h"
#include "TGettext.h"
#include "fixture.h"
#include "module_delivery.h"
#include "module_list.h"
#include "paths_env.h"
#include "screen.h"

using cmdservices_test::echo_line;
using cmdservices_test::error_line;
using cmdservices_test::run_line;
using cmdservices_test::run_lines;

namespace {

// Runs command lines through the interpreter and checks both what they write to standard error and
// the state they leave in the process environment, the image path, ModulePath and the locale list.
// That state belongs to the process and outlives a test, so many case tables depend on the order
// of their rows, and several tests end by putting a short or initial value back. The last test
// goes further: it starts a module and reads back, through a pipe, the packets that module logged.
class PathsEnv : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
	}
};

// Tells an unset variable from an empty one: after "SetEnv CMDSERVICES_FOO" the result is "",
// after UnsetEnv it is the missing text.
std::string getenv_or(const char *name, const char *missing)
{
	const char *value = getenv(name);

	return (value != nullptr) ? value : missing;
}

} // namespace

// The rows share one variable and run in order. The two nameless lines expect "(unset)" because
// the UnsetEnv row before them removed it.
TEST_F(PathsEnv, SetEnvAndUnsetEnv)
{
	const struct
	{
		const char *line;
		const char *value;
		std::string message;
	} cases[] = {
		{"SetEnv CMDSERVICES_FOO bar", "bar", ""},
		{"SetEnv CMDSERVICES_FOO \"two words\" ignored", "two words", ""},
		{"SetEnv CMDSERVICES_FOO", "", ""},
		{"setenv CMDSERVICES_FOO baz", "baz", ""},
		{"UnsetEnv CMDSERVICES_FOO", "(unset)", ""},
		// without a name nothing changes, and the line says so
		{"SetEnv", "(unset)", "[tarq][SetEnv]: <<ERROR>> SetEnv: no variable name given\n"},
		{"UnsetEnv", "(unset)", "[tarq][UnsetEnv]: <<ERROR>> UnsetEnv: no variable name given\n"},
	};

	for (const auto &c : cases)
	{
		// The command has to run before the variable is read on the next line.
		EXPECT_EQ(run_line(c.line), c.message) << c.line;
		EXPECT_EQ(getenv_or("CMDSERVICES_FOO", "(unset)"), c.value) << c.line;
	}
	// programs started afterwards see the variable
	EXPECT_EQ(run_lines({"SetEnv CMDSERVICES_FOO bar", "PipeRead 'echo Echo $CMDSERVICES_FOO'"}), echo_line("bar"));
	EXPECT_EQ(run_lines({"SetEnv CMDSERVICES_FOO", "PipeRead 'echo Echo \"[$CMDSERVICES_FOO]\"'"}), echo_line("[]"));
	run_line("UnsetEnv CMDSERVICES_FOO");
}

// Each row starts from the path the row before left, and '+' stands for that path: "/x", then
// "+:/y" gives "/x:/y", then "/z:+" gives "/z:/x:/y". The obsolete forms need no '+': "/a:/b" goes
// in front of "/x".
TEST_F(PathsEnv, ImagePathAndTheObsoleteForms)
{
	setenv("CMDSERVICES_DIR", "/from/env", 1);
	const struct
	{
		const char *line;
		const char *path;
		std::string out;
	} cases[] = {
		{"ImagePath  /x  ", "/x", ""},
		{"ImagePath +:/y", "/x:/y", ""},
		{"ImagePath /z:+", "/z:/x:/y", ""},
		{"ImagePath $CMDSERVICES_DIR:${CMDSERVICES_DIR}/b", "/from/env:/from/env/b", ""},
		{"ImagePath /x", "/x", ""},
		{"PixmapPath /a:/b", "/a:/b:/x",
			error_line("pixmapPath_function", "PixmapPath is deprecated since 2.3.0; use ImagePath instead.")},
		{"IconPath  /c ", "/c:/a:/b:/x",
			error_line("iconPath_function", "IconPath is deprecated since 2.3.0; use ImagePath instead.")},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
		EXPECT_STREQ(PictureGetImagePath(), c.path) << c.line;
	}
}

// A '+' that the image path keeps is only a character to the obsolete forms: each puts its directories in front
// once, and the path grows by them alone.
TEST_F(PathsEnv, ThePlusOfAPathIsTakenOnce)
{
	run_line("ImagePath /x");
	// The first '+' becomes the old path "/x" and the second stays as a character, hence "/a/x+b".
	run_line("ImagePath /a++b");
	std::string path = "/a/x+b";
	ASSERT_STREQ(PictureGetImagePath(), path.c_str());
	for (int i = 0; i < 25; i++)
	{
		const char *line = (i % 2 == 0) ? "PixmapPath x" : "IconPath y";
		run_line(line);
		// Builds the expected path independently: "x:/a/x+b", then "y:x:/a/x+b". Were the kept '+'
		// replaced again, the old path would be inserted at it and the comparison would fail.
		path = std::string(i % 2 == 0 ? "x:" : "y:") + path;
		ASSERT_EQ(std::string(PictureGetImagePath()), path) << line << " #" << i;
	}
}

// No path command makes a path longer than 64 KiB: it says so and the old path stays.
TEST_F(PathsEnv, APathPastTheBoundIsRefused)
{
	// With its colon, each step adds 4001 bytes. Sixteen steps on top of "/x" make 2 + 16 * 4001 =
	// 64018 bytes; a seventeenth would make 68019, past 65536.
	const std::string dir(4000, 'd');
	run_line("ImagePath /x");
	std::string path = "/x";
	int taken = 0;
	// The limit of 20 ends the loop even if no step is refused; taken is then 20 and the check for
	// 16 fails.
	for (; taken < 20; taken++)
	{
		std::string out = run_line("ImagePath +:" + dir);
		if (!out.empty())
		{
			EXPECT_EQ(out, error_line("ImagePath", "ImagePath: the path would be longer than 65536 bytes; it stays as it was"));
			break;
		}
		path += ":" + dir;
		ASSERT_EQ(std::string(PictureGetImagePath()), path);
	}
	EXPECT_EQ(taken, 16) << "16 steps of 4001 bytes fit";
	EXPECT_EQ(std::string(PictureGetImagePath()), path);
	// Longer than the bound on its own, so it is refused whatever the current path is.
	const std::string huge(70000, 'h');
	EXPECT_EQ(run_line("PixmapPath " + huge),
		error_line("pixmapPath_function", "PixmapPath is deprecated since 2.3.0; use ImagePath instead.") +
			error_line("PixmapPath", "PixmapPath: the path would be longer than 65536 bytes; it stays as it was"));
	EXPECT_EQ(std::string(PictureGetImagePath()), path);
	// Copies the text, so that the later comparison is against the value from before the command.
	std::string module_path = ModulePath;
	EXPECT_EQ(run_line("ModulePath " + huge),
		error_line("ModulePath", "ModulePath: the path would be longer than 65536 bytes; it stays as it was"));
	EXPECT_EQ(std::string(ModulePath), module_path);
	run_line("ImagePath /x");
}

TEST_F(PathsEnv, ModulePathStartsAtTheModuleDirectory)
{
	std::string initial = TARQ_MODULEDIR_DEFAULT;

	// Holds as long as no earlier command in this process changed ModulePath, which is why this
	// test ends by setting the initial value again.
	EXPECT_EQ(std::string(ModulePath), initial);
	run_line("ModulePath +:/extra");
	EXPECT_EQ(std::string(ModulePath), initial + ":/extra");
	run_line("ModulePath /first:+");
	EXPECT_EQ(std::string(ModulePath), "/first:" + initial + ":/extra");
	run_line("ModulePath " + initial);
	EXPECT_EQ(std::string(ModulePath), initial);
}

TEST_F(PathsEnv, LocalePathReachesTheCatalogueSearch)
{
	// Static, so the catalogue is initialised once per process even when the test is repeated.
	static bool is_init = false;

	if (!is_init)
	{
		TGettextInit("tarq", "/usr/share/locale", "tarq");
		is_init = true;
	}
	// an empty path leaves the default entry alone
	run_line("LocalePath");
	// The semicolon separates directory from domain, and '+' keeps the default entry, which is
	// therefore listed second.
	EXPECT_EQ(run_lines({"LocalePath /my/locale;mydomain:+", "PrintInfo NLS"}),
		"tarq NLS gettext path:\n  dir: /my/locale, domain: mydomain\n  dir: /usr/share/locale, domain: tarq\n");
	EXPECT_EQ(run_lines({"LocalePath None", "PrintInfo nls 1"}), "tarq NLS gettext path:\n");
	run_line("LocalePath");
}

// The percent signs show that the text is never taken as a format. Inner and trailing blanks stay,
// while a final newline is dropped.
TEST_F(PathsEnv, EchoPrintsItsTextAsItIs)
{
	const struct
	{
		const char *line;
		std::string out;
	} cases[] = {
		{"Echo %n%s%x", echo_line("%n%s%x")},
		{"Echo 100% sure %d", echo_line("100% sure %d")},
		{"Echo", echo_line("")},
		{"Echo two  spaces ", echo_line("two  spaces ")},
		{"Echo with newline\n", echo_line("with newline")},
	};

	for (const auto &c : cases)
	{
		EXPECT_EQ(run_line(c.line), c.out) << c.line;
	}
}

TEST_F(PathsEnv, PrintInfoSubjects)
{
	const struct
	{
		const char *line;
		std::string begins;
	} cases[] = {
		{"PrintInfo nosuch", error_line("PrintInfo", "Unknown subject 'nosuch'")},
		{"PrintInfo nosuch 2", error_line("PrintInfo", "Unknown subject 'nosuch 2'")},
		{"PrintInfo", error_line("PrintInfo", "Unknown subject ''")},
		{"PrintInfo ImageCache", "tarq info on Image cache:\n0 images in cache (0 reuses) (0 masks, 0 alpha"},
		{"PrintInfo colors", "tarq info on colors\n"},
		{"PrintInfo Locale 1", "tarq info on locale:\n"},
		{"PrintInfo bindings", "Current list of bindings:\n\n"},
		{"PrintInfo Style 2", "Info on tarq Styles:\n  List of Styles Names:\n"},
	};

	for (const auto &c : cases)
	{
		std::string out = run_line(c.line);

		// Compares just the beginning, since the rest of a listing may vary. Output shorter than
		// the expected text still fails, because substr stops at its end.
		EXPECT_EQ(out.substr(0, c.begins.size()), c.begins) << c.line;
	}
}

// PropertyChange reaches a real module (the pktlog test module) as an extended packet.
TEST_F(PathsEnv, PropertyChangeIsBroadcastToModules)
{
	int fds[2];
	std::string log;
	std::string dir = cmdservices_test::make_temp_dir();

	ASSERT_EQ(pipe(fds), 0);
	// Keeps the read end out of the started module; the write end stays inheritable, and the
	// module learns its number from PKTLOG_FD.
	fcntl(fds[0], F_SETFD, FD_CLOEXEC);
	setenv("PKTLOG_FD", std::to_string(fds[1]).c_str(), 1);
	// read the log until text shows up
	auto wait_for = [&](const std::string &text) {
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);

		while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
		{
			fd_set in;
			// Set anew each round because select may change it. The 100 ms limit lets the loop
			// flush the queues again and check the deadline.
			struct timeval tv = {0, 100000};
			char buf[4096];

			FlushAllMessageQueues();
			FD_ZERO(&in);
			FD_SET(fds[0], &in);
			if (select(fds[0] + 1, &in, nullptr, nullptr, &tv) > 0)
			{
				ssize_t n = read(fds[0], buf, sizeof(buf));

				if (n > 0)
				{
					log.append(buf, (size_t)n);
				}
			}
		}
		return log.find(text) != std::string::npos;
	};

	cmdservices_test::write_file(dir + "/script", "");
	run_line(std::string("Module ") + PKTLOG_PATH + " Props " + dir + "/script");
	// Wait for the module to report its start before sending, so that the packets find it running.
	ASSERT_TRUE(wait_for("Props: started\n")) << log;
	run_lines({"PropertyChange 1", "PropertyChange x 1", "PropertyChange", "PropertyChange 2 x 5",
		"PropertyChange 2 1 4660 swallowed by  TarqButtons", "PropertyChange 9 9 9"});
	// The last line sent serves as a marker: once its packet is logged, the earlier ones should be
	// too.
	ASSERT_TRUE(wait_for("body=9 9 9")) << log;
	module_kill_all();
	close(fds[1]);
	// The result is not checked; the call collects what is left of the log before the read end
	// closes.
	wait_for("Props: eof");
	close(fds[0]);
	unsetenv("PKTLOG_FD");

	std::string packets;
	for (size_t pos = log.find("pkt type=ffffffff80000008"); pos != std::string::npos;
		pos = log.find("pkt type=ffffffff80000008", pos + 1))
	{
		packets += log.substr(pos, log.find('\n', pos) - pos + 1);
	}
	std::string text = "swallowed by  TarqButtons";
	// Six lines give four packets: those with "x" or nothing as first argument send none, while "2
	// x 5" sends 2 0 0. The argument 4660 is logged as hexadecimal 1234. The 25 characters of text
	// fill four eight-byte words, so the body has 3 + 4 words and the size is 11; an empty text
	// takes one word, giving 8.
	EXPECT_EQ(packets,
		"pkt type=ffffffff80000008 size=8 body=1 0 0 0 text=\n"
		"pkt type=ffffffff80000008 size=8 body=2 0 0 0 text=\n"
		"pkt type=ffffffff80000008 size=11 body=2 1 1234 65776f6c6c617773 6154202079622064 6e6f747475427172 73 text=" +
			text + "\n"
			   "pkt type=ffffffff80000008 size=8 body=9 9 9 0 text=\n")
		<< log;
}
