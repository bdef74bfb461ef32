// The command server and client end to end: tarq runs TarqCommandS, and TarqCommand drives it from outside.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "CommandFifo.h"
#include "cmd_helpers.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using cmdtest::Result;
using wmtest::count_of;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// Gives every test its own home, window manager and command server. The stem lies in that home and
// is passed explicitly, so these tests do not depend on the default stem.
struct WmCommand : ::testing::Test
{
	TempDir home;
	std::string stem;
	std::unique_ptr<WmProcess> wm;

	void SetUp() override
	{
		tarq_test::default_display();
		stem = home.path + "/fifo";
		home.write("cfg", "Style * CascadePlacement\nModule TarqCommandS " + stem + "\n");
		wm.reset(new WmProcess({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}}));
		// The module starts on its own time after the window manager. The command FIFO shows that
		// the server is up, and a client run before that would find nobody to talk to.
		ASSERT_TRUE(cmdtest::wait_for_file(stem + "C")) << wm->err();
	}
	void TearDown() override
	{
		// A window manager that died on the way fails the test here, even if all client results
		// looked right.
		EXPECT_TRUE(wm->alive()) << wm->err();
		wm.reset();
	}
	// Puts the program and its stem in front, so that client({"Echo x"}) runs the client with -f,
	// the stem and "Echo x". Input from /dev/null is at its end at once.
	Result client(std::vector<std::string> args, const std::string &input = "/dev/null")
	{
		args.insert(args.begin(), {cmdtest::client_path(), "-f", stem});
		return cmdtest::run(home.path, args, {}, input);
	}
};

// Describes a file in the style of ls: a FIFO with mode 0600 gives "prw-------", a regular file
// with that mode "?rw-------". lstat reports a symlink as itself instead of following it.
std::string mode_of(const std::string &path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
	{
		return "missing";
	}
	return std::string(S_ISFIFO(st.st_mode) ? "p" : "?") + ((st.st_mode & 0777) == 0600 ? "rw-------" : "other");
}

TEST_F(WmCommand, RepliesCommandsAndErrors)
{
	EXPECT_EQ(mode_of(stem + "C"), "prw-------");
	EXPECT_EQ(mode_of(stem + "M"), "prw-------");

	Result r = client({"-i", "1", "Send_Reply ping"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "0x00000000 reply                ping\n");
	// The lock lives only as long as the client, so it must be gone once the client has returned.
	EXPECT_EQ(mode_of(stem + "R"), "missing") << "the lock is gone";

	r = client({"Echo hi", "Exec touch " + home.path + "/made"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "");
	// The client may return before the window manager has carried out its commands, so both
	// effects are waited for.
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: hi")) << wm->err();
	EXPECT_TRUE(cmdtest::wait_for_file(home.path + "/made"));

	// A command that fails in the window manager is reported on standard error but leaves the
	// client's own status at 0.
	r = client({"-i", "0", "Nosuch"});
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.err.find("No such command 'Nosuch'"), std::string::npos) << r.err;
	EXPECT_EQ(r.out, "");
}

TEST_F(WmCommand, WindowListOfTheEmptyDesktop)
{
	Result r = client({"-i", "3", "Send_WindowList"});
	EXPECT_EQ(r.status, 0) << r.err;
	std::vector<std::string> lines = tarq_test::lines_of(r.out);
	// Stops the test before the indexing below could run past the end.
	ASSERT_GE(lines.size(), 4u) << r.out;
	EXPECT_EQ(lines[0], "           new desk             0");
	// rfind with position 0 tests for a prefix, so the rest of the line may vary.
	EXPECT_EQ(lines[1].rfind("           new page             x 0, y 0, desk 0, max x 1280, max y 1024", 0), 0u)
		<< lines[1];
	EXPECT_EQ(count_of(r.out, "highlight 0x0, foreground 0x0, background 0x0\n"), 2) << r.out;
	EXPECT_EQ(lines.back(), "end windowlist      ");
}

TEST_F(WmCommand, PlantedLocksAreReportedNotRemoved)
{
	struct Case
	{
		const char *what;
		std::string content;
		const char *shown;
	};
	const Case cases[] = {
		{"a pid", "4242\n", "4242"},
		{"empty", "", "(unknown)"},
		{"control bytes", "42\x01\x1b" "7\n", "42??7"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The stem ends in "/fifo", so this name is the stem's lock file.
		home.write("fifoR", c.content, 0600);
		Result r = client({"-i", "1", "Send_Reply x"});
		EXPECT_EQ(r.status, 1);
		EXPECT_NE(r.err.find("TarqCommand lock file " + stem + "R is detected."), std::string::npos) << r.err;
		EXPECT_NE(r.err.find("running under process ID:\n" + std::string(c.shown) + "\n"), std::string::npos)
			<< r.err;
		EXPECT_NE(r.err.find("simply remove file:\n" + stem + "R\n\n"), std::string::npos) << r.err;
		EXPECT_EQ(r.out, "");
		// A leading "?" means that something other than a FIFO is still there; a removed lock
		// would give "missing".
		EXPECT_EQ(mode_of(stem + "R").substr(0, 1), "?") << "the lock stays";
	}
	// An ordinary open of a FIFO for reading waits for a writer. The client has to report this
	// lock as unknown instead of hanging on it.
	unlink((stem + "R").c_str());
	ASSERT_EQ(mkfifo((stem + "R").c_str(), 0600), 0);
	Result r = client({"Echo x"});
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("process ID:\n(unknown)\n"), std::string::npos) << r.err;
	unlink((stem + "R").c_str());
	// The link points to a name that does not exist. An open that followed it would create the
	// target, which the lstat below would find.
	ASSERT_EQ(symlink((home.path + "/elsewhere").c_str(), (stem + "R").c_str()), 0);
	r = client({"Echo x"});
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("TarqCommand error in writing lock file\n"), std::string::npos) << r.err;
	struct stat st;
	EXPECT_NE(lstat((home.path + "/elsewhere").c_str(), &st), 0) << "nothing written through the link";
	unlink((stem + "R").c_str());
}

// The parent is blocked in client() while the monitor runs, so a forked child has to end the
// server. The window manager itself must survive this, as TearDown checks.
TEST_F(WmCommand, MonitorWithoutInputRunsUntilTheServerEnds)
{
	// -m with standard input at its end reads records until the server goes.
	pid_t pid = fork();
	if (pid == 0)
	{
		// Once the monitor has shown its reply, the kill line ends the server.
		cmdtest::wait_for_file(home.path + "/run.out", 10000, "seen");
		// Without a reader, a non-blocking open for writing fails at once, so the child cannot get
		// stuck here.
		int fd = open((stem + "C").c_str(), O_WRONLY | O_NONBLOCK);
		ssize_t rc = write(fd, "KILLME\n", 7);
		(void)rc;
		// Leaves without running destructors: the child holds copies of the fixture's objects, and
		// the window manager belongs to the parent.
		_exit(0);
	}
	Result r = client({"-m", "-i", "1", "Send_Reply seen"});
	waitpid(pid, nullptr, 0);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "0x00000000 reply                seen\n");
}

TEST_F(WmCommand, SignalRemovesTheLock)
{
	pid_t pid = fork();
	if (pid == 0)
	{
		int null = open("/dev/null", O_RDWR);
		dup2(null, 1);
		dup2(null, 2);
		// Standard input stays a terminal-less pipe that never ends, so the monitor waits.
		int p[2];
		if (pipe(p) == 0)
		{
			// The write end p[1] stays open in this process across the exec, so a read on standard
			// input never sees the end.
			dup2(p[0], 0);
		}
		std::string c = cmdtest::client_path();
		execl(c.c_str(), c.c_str(), "-f", stem.c_str(), "-m", (char *)nullptr);
		_exit(127);
	}
	// The newline shows that the lock has been written in full. Only then is there something for
	// the signal to clean up.
	ASSERT_TRUE(cmdtest::wait_for_file(stem + "R", 10000, "\n"));
	kill(pid, SIGTERM);
	int status = 0;
	waitpid(pid, &status, 0);
	// The client has to catch SIGTERM and exit by itself; death by the signal would make WIFEXITED
	// false.
	EXPECT_TRUE(WIFEXITED(status)) << status;
	struct stat st;
	EXPECT_NE(lstat((stem + "R").c_str(), &st), 0) << "the lock is removed";
}

// Works without the fixture because the Module line must name no stem here: the first server has
// to take the default one.
TEST(CommandClient, DashSStartsAnotherServerThroughTheDefaultOne)
{
	tarq_test::default_display();
	TempDir home;
	home.write("cfg", "Style * CascadePlacement\nModule TarqCommandS\n");
	char *def = fifos_get_default_name();
	// A null name must stop the test here, since a std::string cannot be built from it. The name
	// is the caller's to free.
	ASSERT_NE(def, nullptr);
	std::string default_stem = def;
	free(def);
	WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
	ASSERT_TRUE(cmdtest::wait_for_file(default_stem + "C")) << wm.err();
	ASSERT_EQ(mkdir((home.path + "/a \"b\"").c_str(), 0700), 0);
	// A stem with a blank and quotes reaches the new server as one word.
	std::string stem = home.path + "/a \"b\"/fifo";
	// The request for the new server goes through the default one, while -f with the same stem
	// sends the command to the new server.
	Result r = cmdtest::run(home.path,
		{cmdtest::client_path(), "-S", stem, "-f", stem, "-i", "1", "-r", "Send_Reply from the new one"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "0x00000000 reply                from the new one\n");
	// Without -f the copy still gets through, and this client talks to the default server.
	std::string other = home.path + "/other";
	r = cmdtest::run(home.path, {cmdtest::client_path(), "-S", other, "-i", "1", "Send_Reply default"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "0x00000000 reply                default\n");
	// The reply came from the default server and says nothing about the new one, so its FIFO is
	// waited for separately.
	EXPECT_TRUE(cmdtest::wait_for_file(other + "C"));
	EXPECT_TRUE(wm.alive());
}

TEST(CommandClient, UsageVersionAndBadOptions)
{
	std::string dir = tarq_test::make_temp_dir("cmdu");
	Result r = cmdtest::run(dir, {cmdtest::client_path(), "-h"});
	EXPECT_EQ(r.status, 0);
	std::vector<std::string> lines = tarq_test::lines_of(r.err);
	ASSERT_EQ(lines.size(), 21u) << r.err;
	EXPECT_EQ(lines[0], "Usage: TarqCommand [OPTION] [COMMAND]...");
	EXPECT_EQ(lines[1], "Send commands to tarq via TarqCommandS");
	EXPECT_EQ(lines[4], "                      The COMMAND if any is ignored.");
	EXPECT_EQ(lines[5], "  -S <file name>      invoke another TarqCommand server with fifo <file name>");
	EXPECT_EQ(lines[11], "                     -1 - none (default, much faster)");
	EXPECT_EQ(lines[17], "  -w <micro sec>      waiting time for the reponse from tarq");
	EXPECT_EQ(lines[19], "Default fifo names are ~/.TarqCommandC and ~/.TarqCommandM");
	EXPECT_EQ(lines[20], "Default waiting time is 500,000 us");
	// --help is -h, also after other options
	for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-r", "--help", "Beep"}})
	{
		// With the program in front, args[1] in the failure messages is the first option, "--help"
		// or "-r".
		args.insert(args.begin(), cmdtest::client_path());
		Result h = cmdtest::run(dir, args);
		EXPECT_EQ(h.status, 0) << args[1];
		EXPECT_EQ(h.err, r.err) << args[1];
	}
	r = cmdtest::run(dir, {cmdtest::client_path(), "-v"});
	EXPECT_EQ(r.status, 0);
	// Only the start is compared, so the test does not depend on the version number.
	EXPECT_EQ(r.out.rfind("TarqCommand ", 0), 0u) << r.out;
	r = cmdtest::run(dir, {cmdtest::client_path(), "-x"});
	EXPECT_EQ(r.status, 3);
}

} // namespace
