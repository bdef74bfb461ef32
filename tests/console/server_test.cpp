// The console server on a fake window manager with a raw socket client: block, version, commands, errors, ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "console_helpers.h"
#include "fake_wm.h"
#include "test_files.h"
#include "wm_process.h"

using contest::connect_console;
using contest::read_until;
using fakewm::Module;

namespace {

// The tests read up to this line to know that the whole start-up output has come, since it follows
// the configuration block.
const std::string VERSION_LINE = std::string("*TarqConsole version ") + TARQ_VERSION + "\n";

// Each test gets its own directory, passed as TARQ_USERDIR, so sockets of separate tests can't
// collide. The members are initialised in order and sock is built from dir, so dir must stay
// declared first.
struct ConsoleServer : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("console");
	std::string sock = dir + "/.TarqConsole-Socket";
	std::unique_ptr<Module> m;
	// -1 means that no connection is open; a test that closes s itself must put -1 back.
	int s = -1;

	// Starts the module with a terminal that does nothing and connects once it has announced its start.
	void start()
	{
		// The program true never connects, which leaves the client's place to the test's own
		// socket.
		m.reset(new Module(contest::module_path(), {"-terminal", "true"}, dir + "/err",
			{{"TARQ_USERDIR", dir}}));
		ASSERT_EQ(m->next_text(), "NOP FINISHED STARTUP") << m->err();
		// The socket listens before the terminal is started.
		s = connect_console(sock);
		ASSERT_GE(s, 0);
		// Taking the request off the queue here lets a test see only what comes after it; the test
		// then answers with m->config(). A failed ASSERT leaves start() only, not the calling
		// test.
		ASSERT_EQ(m->next_text(), "Send_ConfigInfo");
	}
	void TearDown() override
	{
		if (s >= 0)
		{
			close(s);
		}
		m.reset();
		std::string cmd = "rm -rf '" + dir + "'";
		EXPECT_EQ(system(cmd.c_str()), 0);
	}
};

TEST_F(ConsoleServer, ConfigurationBlockAndVersion)
{
	start();
	struct stat st;
	ASSERT_EQ(lstat(sock.c_str(), &st), 0);
	EXPECT_TRUE(S_ISSOCK(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	// Only the first and the last of these four lines are expected back: neither the bare word nor
	// the indented line gets through.
	m->config({"*TarqConsole: one", "x", "  y", "ImagePath /a"});
	EXPECT_EQ(read_until(s, VERSION_LINE),
		"_C_Config_Line_Begin_\n*TarqConsole: one\nImagePath /a\n_C_Config_Line_End_\n" + VERSION_LINE);
}

TEST_F(ConsoleServer, EmptyConfigurationGivesMarkersBackToBack)
{
	start();
	m->config({});
	EXPECT_EQ(read_until(s, VERSION_LINE), "_C_Config_Line_Begin_\n_C_Config_Line_End_\n" + VERSION_LINE);
}

TEST_F(ConsoleServer, EveryMessageIsOneCommandHoweverItArrives)
{
	start();
	m->config({});
	read_until(s, VERSION_LINE);
	auto put = [&](const std::string &bytes) {
		ASSERT_EQ(write(s, bytes.data(), bytes.size()), (ssize_t)bytes.size());
	};
	// The explicit lengths keep the NUL bytes, which end a message: six letters, a newline and a
	// NUL make 8. The newline before the NUL is optional.
	put(std::string("Exec a\n\0", 8));
	put(std::string("Exec b\0", 7));
	// Two messages in one write; the extra NUL ends an empty third one, which arrives as an empty
	// text.
	put(std::string("Exec c\0Exec d\n\0\0", 16));
	// No NUL yet, so this half waits until the next write completes it as "Exec ef".
	put("Exec e");
	EXPECT_EQ(m->next_text(), "Exec a");
	EXPECT_EQ(m->next_text(), "Exec b");
	EXPECT_EQ(m->next_text(), "Exec c");
	EXPECT_EQ(m->next_text(), "Exec d");
	EXPECT_EQ(m->next_text(), "");
	put(std::string("f\n\0", 3));
	EXPECT_EQ(m->next_text(), "Exec ef");
	// An over-long message is dropped whole, with one complaint, and the next one still runs.
	put(std::string(1500, 'z') + std::string(1, '\0') + std::string("Exec g\0", 7));
	EXPECT_EQ(m->next_text(), "Exec g");
	EXPECT_EQ(wmtest::count_of(m->err(), "dropped"), 1) << m->err();
}

TEST_F(ConsoleServer, ErrorTextsAreCutTo258Bytes)
{
	start();
	m->config({});
	read_until(s, VERSION_LINE);
	// The cut takes the newline too, so "short" follows directly after the 258th letter.
	m->packet(M_ERROR, fakewm::text_body(std::string(300, 'e') + "\n"));
	m->packet(M_CONFIG_INFO, fakewm::text_body("not relayed\n"));
	m->packet(M_ERROR, fakewm::text_body("short\n"));
	EXPECT_EQ(read_until(s, "short\n"), std::string(258, 'e') + "short\n");
}

TEST_F(ConsoleServer, EitherSideEndingRemovesTheSocket)
{
	start();
	m->config({});
	read_until(s, VERSION_LINE);
	close(s);
	// Keeps TearDown from closing the same descriptor number a second time.
	s = -1;
	EXPECT_EQ(m->wait_exit(), 0) << m->err();
	EXPECT_FALSE(contest::exists(sock));

	// The second run reuses the directory and the socket path, this time with the window manager's
	// side ending first.
	start();
	m->config({});
	read_until(s, VERSION_LINE);
	EXPECT_EQ(m->end(), 0) << m->err();
	EXPECT_FALSE(contest::exists(sock));
}

TEST_F(ConsoleServer, AlarmWhileWaitingForTheClientEndsTheModule)
{
	// The terminal never runs a client: the alarm that bounds the wait removes the socket.
	m.reset(new Module(contest::module_path(), {"-terminal", "true"}, dir + "/err", {{"TARQ_USERDIR", dir}}));
	ASSERT_EQ(m->next_text(), "NOP FINISHED STARTUP") << m->err();
	ASSERT_TRUE(contest::exists(sock));
	// Sending the signal by hand spares the test the real waiting time.
	ASSERT_EQ(kill(m->pid, SIGALRM), 0);
	EXPECT_EQ(m->wait_exit(), 0) << m->err();
	EXPECT_FALSE(contest::exists(sock));
}

TEST_F(ConsoleServer, UnusableSocketPathEndsWithAMessage)
{
	const std::string longdir = dir + "/" + std::string(120, 'd');
	// The name alone is longer than the 108 bytes of sun_path on Linux.
	ASSERT_EQ(mkdir(longdir.c_str(), 0700), 0);
	const struct
	{
		std::map<std::string, std::string> env;
		std::string message;
	} cases[] = {
		{{{"TARQ_USERDIR", "(unset)"}}, "TarqConsole: TARQ_USERDIR is not set\n"},
		{{{"TARQ_USERDIR", longdir}}, "TarqConsole: socket path too long"},
	};
	for (const auto &c : cases)
	{
		Module bad(contest::module_path(), {"-terminal", "true"}, dir + "/err2", c.env);
		EXPECT_EQ(bad.wait_exit(), 1) << c.message;
		EXPECT_NE(bad.err().find(c.message), std::string::npos) << bad.err();
	}
	// grep succeeds when ls prints at least one name, so this expects the directory to be still
	// empty.
	EXPECT_EQ(system(("ls -A '" + longdir + "' | grep -q .").c_str()) == 0, false);
}

} // namespace
