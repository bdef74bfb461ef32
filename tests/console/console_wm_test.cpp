// The console end to end: tarq starts the module, whose terminal runs the client in a private tmux server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "console_helpers.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

struct ConsoleWm : ::testing::Test
{
	TempDir home;
	std::string sock;
	std::unique_ptr<WmProcess> wm;

	void SetUp() override
	{
		tarq_test::default_display();
		const std::string &T = home.path;
		sock = T + "/.TarqConsole-Socket";
		// The terminal: logs its arguments and runs the words after -e in a detached tmux session.
		home.write("wrap",
			"#!/bin/sh\n"
			"for a in \"$@\"; do echo \"$a\"; done > " + T + "/args\n"
			"while [ \"$1\" != -e ]; do shift; done; shift\n"
			"unset TMUX\n"
			"exec tmux -f /dev/null -S " + T + "/sock new-session -d -s console -x 200 -y 50 \"$@\"\n",
			0755);
		home.write("cfg", "Style * CascadePlacement\nModule TarqConsole -terminal " + T + "/wrap\n");
		wm.reset(new WmProcess({"-f", T + "/cfg"}, {{"HOME", T}, {"TARQ_USERDIR", T}}));
	}
	void TearDown() override
	{
		EXPECT_TRUE(wm->alive()) << wm->err();
		tarq_test::run_capture("tmux -S " + home.path + "/sock kill-server 2>/dev/null");
		wm.reset();
	}
	std::string pane()
	{
		return tarq_test::run_capture("tmux -S " + home.path + "/sock capture-pane -p -J -N -t console");
	}
	// Waits until the pane shows text.
	bool pane_shows(const std::string &text, int timeout_ms = 10000)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
		while (pane().find(text) == std::string::npos)
		{
			if (std::chrono::steady_clock::now() > end)
			{
				return false;
			}
			// tmux offers no event for new pane text: ask again after a short pause.
			usleep(20000);
		}
		return true;
	}
	void type(const std::string &text)
	{
		tarq_test::run_capture("tmux -S " + home.path + "/sock send-keys -t console -l '" + text + "'");
		tarq_test::run_capture("tmux -S " + home.path + "/sock send-keys -t console Enter");
	}
	std::string mode(const std::string &path)
	{
		return tarq_test::run_capture("stat -c %A " + path);
	}
};

TEST_F(ConsoleWm, CommandsHistoryAndEnd)
{
	const std::string &T = home.path;
	ASSERT_TRUE(contest::wait_file(T + "/args", true)) << wm->err();
	ASSERT_TRUE(pane_shows("*TarqConsole version ")) << pane() << wm->err();
	EXPECT_EQ(contest::slurp(T + "/args"), "-title\nTarqConsole\n-name\nTarqConsole\n-e\n" +
		std::string(TARQ_BUILD_DIR) + "/modules/TarqConsoleC\n");
	EXPECT_EQ(mode(sock), "srwx------\n");

	type("Exec touch " + T + "/c1");
	EXPECT_TRUE(contest::wait_file(T + "/c1")) << pane();
	EXPECT_EQ(pane().find("_C_Config_Line_"), std::string::npos) << pane();

	// Continuation after a space: the backslash goes, and the joined command runs and is kept once.
	type("Exec touch " + T + "/c2 \\");
	type(T + "/c3");
	type("");
	EXPECT_TRUE(contest::wait_file(T + "/c3")) << pane();
	EXPECT_TRUE(contest::exists(T + "/c2"));
	const std::string hist = T + "/.TarqConsole-History";
	EXPECT_EQ(mode(hist), "-rw-------\n");
	std::string joined = "Exec touch " + T + "/c2 " + T + "/c3\n";
	std::string h = contest::slurp(hist);
	EXPECT_EQ(wmtest::count_of(h, joined), 1) << h;

	// Error texts of the window manager are shown.
	type("NoSuchCommandHere");
	EXPECT_TRUE(pane_shows("NoSuchCommandHere")) << pane();

	// Too long: the warning, the command cut to 998 characters, and the cut text as the last history entry.
	type("Echo " + std::string(994, 'x'));
	EXPECT_TRUE(pane_shows("line too long 999 chars max 998 ")) << pane();
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: " + std::string(993, 'x') + "\n")) << wm->err();
	h = contest::slurp(hist);
	std::string last = "Echo " + std::string(993, 'x') + "\n";
	ASSERT_GE(h.size(), last.size());
	EXPECT_EQ(h.substr(h.size() - last.size()), last);
	EXPECT_EQ(wmtest::count_of(h, "\n"), 4) << h;

	tarq_test::run_capture("tmux -S " + T + "/sock send-keys -t console C-d");
	EXPECT_TRUE(contest::wait_file(sock, false)) << wm->err();
}

TEST(ConsoleVersion, TarqListsReadLine)
{
	std::string out = tarq_test::run_capture(wmtest::tarq_binary() + " -V");
	EXPECT_NE(out.find("ReadLine"), std::string::npos) << out;
}

} // namespace
