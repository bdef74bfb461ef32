// The console client against a socket of the test's own, typed at in a private tmux server.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>

#include "console_helpers.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;

namespace {

std::string client_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqConsoleC";
}

// A test calls start() first, because type(), message() and pane_shows() need the session and the
// connection it makes. A history file the client should find is written before that.
struct ConsoleClient : ::testing::Test
{
	TempDir home;
	// Members are initialised in declaration order, so home has to stay above this line.
	std::string hist = home.path + "/.TarqConsole-History";
	int listener = -1;
	int conn = -1;
	// Bytes read from conn beyond the last message returned. A stream socket keeps no message
	// borders, so one read may bring half a message or several.
	std::string pending;

	std::string tmux(const std::string &args)
	{
		// Clearing TMUX lets this run from inside another tmux session. The socket in home keeps
		// the server private, so kill-server in TearDown ends no other one.
		return tarq_test::run_capture("TMUX= tmux -f /dev/null -S " + home.path + "/sock " + args);
	}
	// Listens, starts the client in tmux and accepts it.
	void start()
	{
		listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		struct sockaddr_un a = {};
		a.sun_family = AF_UNIX;
		snprintf(a.sun_path, sizeof(a.sun_path), "%s/.TarqConsole-Socket", home.path.c_str());
		ASSERT_EQ(bind(listener, (struct sockaddr *)&a, sizeof(a)), 0);
		ASSERT_EQ(listen(listener, 5), 0);
		tmux("new-session -d -s c -x 200 -y 50 env TARQ_USERDIR=" + home.path + " " + client_path());
		// accept4 alone would block forever if the client never connected; the poll limits the
		// wait to 10 seconds.
		struct pollfd p = {listener, POLLIN, 0};
		ASSERT_EQ(poll(&p, 1, 10000), 1);
		conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
		ASSERT_GE(conn, 0);
	}
	void TearDown() override
	{
		tmux("kill-server 2>/dev/null");
		if (conn >= 0)
		{
			close(conn);
		}
		if (listener >= 0)
		{
			close(listener);
		}
	}
	void type(const std::string &text)
	{
		if (!text.empty())
		{
			// With -l a text such as "Enter" is typed letter by letter instead of pressed as a
			// key, hence the separate call below. The shell sees the text in single quotes, so it
			// must not contain one.
			tmux("send-keys -t c -l '" + text + "'");
		}
		tmux("send-keys -t c Enter");
	}
	// The next NUL-ended message from the client, "(none)" on timeout.
	std::string message(int timeout_ms = 5000)
	{
		for (;;)
		{
			size_t nul = pending.find('\0');
			if (nul != std::string::npos)
			{
				std::string m = pending.substr(0, nul);
				pending.erase(0, nul + 1);
				return m;
			}
			struct pollfd p = {conn, POLLIN, 0};
			char buf[2048];
			ssize_t r;
			// The timeout applies to each wait, not to the whole message. A closed connection
			// gives "(none)" too.
			if (poll(&p, 1, timeout_ms) <= 0 || (r = read(conn, buf, sizeof(buf))) <= 0)
			{
				return "(none)";
			}
			pending.append(buf, (size_t)r);
		}
	}
	bool pane_shows(const std::string &text)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		// -J joins wrapped lines, so 300 characters are found whole in a pane of 200 columns; -N
		// keeps trailing spaces, which a searched text may end with.
		while (tmux("capture-pane -p -J -N -t c").find(text) == std::string::npos)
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
};

TEST_F(ConsoleClient, LineJoiningAndLengths)
{
	start();
	// A final backslash joins the next line, with a space added only where no blank precedes it. A
	// joined line that is empty sends nothing, so the next message is "Echo after". "Echo " and
	// 993 letters make 998 characters, the longest line sent whole; 1205 are cut to that.
	const struct
	{
		std::vector<std::string> lines;
		std::string sent;
	} cases[] = {
		{{"Echo a\\", "b"}, "Echo a b\n"},
		{{"Echo a \\", "b"}, "Echo a b\n"},
		{{"Echo a\t\\", "b\\", "c"}, "Echo a\tb c\n"},
		{{"\\", "", "Echo after"}, "Echo after\n"},
		{{"Echo " + std::string(993, 'y')}, "Echo " + std::string(993, 'y') + "\n"},
		{{"Echo " + std::string(1200, 'z')}, "Echo " + std::string(993, 'z') + "\n"},
		{{"Echo tab\there"}, "Echo tab\there\n"},
	};
	for (const auto &c : cases)
	{
		for (const std::string &l : c.lines)
		{
			type(l);
		}
		EXPECT_EQ(message(), c.sent) << c.lines[0].substr(0, 20);
	}
	EXPECT_TRUE(pane_shows("line too long 1205 chars max 998 "));
	std::vector<std::string> h = tarq_test::lines_of(contest::slurp(hist));
	// One entry per case: joined lines count once, and the empty line leaves none.
	ASSERT_EQ(h.size(), 7u);
	EXPECT_EQ(h[3], "Echo after");
	EXPECT_EQ(h[5], "Echo " + std::string(993, 'z'));
}

TEST_F(ConsoleClient, HistoryKeepsTheLatestHundred)
{
	std::string old;
	for (int i = 0; i < 100; i++)
	{
		old += "old " + std::to_string(i) + "\n";
	}
	home.write(".TarqConsole-History", old, 0600);
	start();
	type("Echo new");
	EXPECT_EQ(message(), "Echo new\n");
	std::vector<std::string> h = tarq_test::lines_of(contest::slurp(hist));
	// 100 old lines and the new one make 101, so "old 0" drops out.
	ASSERT_EQ(h.size(), 100u);
	EXPECT_EQ(h.front(), "old 1");
	EXPECT_EQ(h.back(), "Echo new");
}

TEST_F(ConsoleClient, ShowsWhatTheServerSendsButTheBlock)
{
	start();
	std::string out = "_C_Config_Line_Begin_\n*TarqConsole: secret\n_C_Config_Line_End_\n*TarqConsole version 1\n" +
		std::string(300, 'w') + "\nlast line\n";
	ASSERT_EQ(write(conn, out.data(), out.size()), (ssize_t)out.size());
	// The last text sent is awaited first; otherwise the checks for absent text could pass before
	// the client had printed anything.
	ASSERT_TRUE(pane_shows("last line"));
	std::string p = tmux("capture-pane -p -J -N -t c");
	EXPECT_EQ(p.find("_C_Config"), std::string::npos) << p;
	EXPECT_EQ(p.find("secret"), std::string::npos) << p;
	EXPECT_NE(p.find("*TarqConsole version 1"), std::string::npos) << p;
	EXPECT_NE(p.find(std::string(300, 'w')), std::string::npos) << p;
	// The server closing ends the client: the pane's program is gone.
	close(conn);
	// Keeps TearDown from closing the descriptor a second time.
	conn = -1;
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (tmux("has-session -t c 2>/dev/null && echo up") == "up\n" && std::chrono::steady_clock::now() < end)
	{
		usleep(20000);
	}
	EXPECT_NE(tmux("has-session -t c 2>/dev/null && echo up"), "up\n");
}

TEST(ConsoleClientStart, NoServerIsAConnectError)
{
	TempDir home;
	int status = 0;
	std::string out = tarq_test::run_capture(
		"TARQ_USERDIR=" + home.path + " " + client_path() + " </dev/null 2>&1", &status);
	// rfind at position 0 tests for a prefix, leaving the system's error text open.
	EXPECT_EQ(out.rfind("TarqConsoleC error in connect: ", 0), 0u) << out;
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

} // namespace
