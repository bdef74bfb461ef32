// The process commands and the scheduler in the running window manager: Quit from a per-screen process ends every screen, QuitScreen only its own, Restart keeps the process, scheduled commands run from the event loop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using tarq_test::XServer;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

using tarq_test::children_of;

namespace {

// A home of its own; the binary's shared server is the current display again afterwards.
class WmCommands : public testing::Test
{
protected:
	void TearDown() override
	{
		tarq_test::default_display();
	}
	std::map<std::string, std::string> env() const
	{
		return {{"HOME", home.path}};
	}
	std::string config(const std::string &text)
	{
		home.write("config", text);
		return home.path + "/config";
	}

	TempDir home;
};

// Two screens, one process each; the second screen's process runs command when start-up is done.
struct TwoScreens
{
	explicit TwoScreens(WmCommands *)
	    : srv({"-screen", "0", "640x480x24", "-screen", "1", "640x480x24"}), d0(XOpenDisplay(srv.display().c_str())),
	      d1(XOpenDisplay(srv.display().c_str())), watch0(d0, 0), watch1(d1, 1)
	{
	}
	~TwoScreens()
	{
		XCloseDisplay(d0);
		XCloseDisplay(d1);
	}
	XServer srv;
	Display *d0;
	Display *d1;
	ManagerWatch watch0;
	ManagerWatch watch1;
};

const char *second_screen_runs = "Echo ready\n"
				 "PipeRead 'case \"$DISPLAY\" in *.1) echo \"Schedule 0 %s\";; esac'\n";

std::string with_command(const char *command)
{
	char buf[256];

	snprintf(buf, sizeof(buf), second_screen_runs, command);
	return buf;
}

} // namespace

TEST_F(WmCommands, QuitOnTheSecondScreenEndsTheFirstToo)
{
	TwoScreens x(this);
	WmProcess wm({"-f", config(with_command("Quit"))}, env());
	Window owner0 = x.watch0.wait_manager();
	Window owner1 = x.watch1.wait_manager();

	ASSERT_NE(owner0, (Window)None) << wm.err();
	ASSERT_NE(owner1, (Window)None) << wm.err();
	EXPECT_TRUE(x.watch1.wait_destroyed(owner1)) << wm.err();
	EXPECT_TRUE(x.watch0.wait_destroyed(owner0)) << wm.err();
	int status = wm.wait_exit();
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(WmCommands, QuitScreenEndsOnlyItsScreen)
{
	TwoScreens x(this);
	WmProcess wm({"-f", config(with_command("QuitScreen"))}, env());
	Window owner0 = x.watch0.wait_manager();
	Window owner1 = x.watch1.wait_manager();

	ASSERT_NE(owner0, (Window)None) << wm.err();
	ASSERT_NE(owner1, (Window)None) << wm.err();
	EXPECT_TRUE(x.watch1.wait_destroyed(owner1)) << wm.err();
	// the first screen's process still answers
	EXPECT_TRUE(wm.alive());
	EXPECT_EQ(x.watch0.owner(), owner0);
	wm.kill_now(SIGTERM);
	EXPECT_EQ(wm.wait_exit(), 0);
}

TEST_F(WmCommands, RestartKeepsTheProcess)
{
	XServer srv;
	Display *d = XOpenDisplay(srv.display().c_str());
	ManagerWatch watch(d, 0);
	std::string mark = home.path + "/restarted";
	WmProcess wm({"-f", config("Echo started\n"
				   "PipeRead 'test -e " +
			       mark + " || { touch " + mark + "; echo \"Schedule 0 Restart\"; }'\n")},
		env());

	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n", 10000, 2)) << wm.err();
	EXPECT_NE(watch.wait_manager(), (Window)None);
	EXPECT_TRUE(wm.alive());
	wm.kill_now(SIGTERM);
	EXPECT_EQ(wm.wait_exit(), 0);
	XCloseDisplay(d);
}

TEST_F(WmCommands, TheEventLoopRunsScheduledCommandsAndExecDoesNotWait)
{
	XServer srv;
	// The periodic command deschedules itself at its second run (a file marks the first), so that
	// a loaded machine that runs the loop late cannot merge the ticks.
	std::string mark = home.path + "/ticked";
	WmProcess wm({"-f", config("Exec exec sleep 30\n"
				   "Echo after-exec\n"
				   "Schedule 300 Echo scheduled\n"
				   "Schedule Periodic 50 7 PipeRead 'echo Echo tick; if test -e " + mark +
				   "; then echo Deschedule 7; echo Schedule 200 Echo done; echo Schedule 400 Echo end; fi; touch " +
				   mark + "'\n")},
		env());

	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: end\n", 30000)) << wm.err();
	std::string err = wm.err();
	EXPECT_LT(err.find("after-exec"), err.find("scheduled"));
	// no tick after the Deschedule, while the periodic command would have ticked four times more
	EXPECT_EQ(count_of(err, "[tarq][Echo]: tick\n"), 2) << err;
	EXPECT_LT(err.rfind("[tarq][Echo]: tick\n"), err.find("[tarq][Echo]: done\n"));
	// the started program is a child in a process group of its own
	bool is_sleep_found = false;
	for (pid_t c : children_of(wm.pid()))
	{
		std::ifstream f("/proc/" + std::to_string(c) + "/cmdline");
		std::string cmd;

		std::getline(f, cmd);
		if (cmd.rfind("sleep", 0) == 0)
		{
			is_sleep_found = true;
			EXPECT_EQ(getpgid(c), c);
			kill(c, SIGTERM);
		}
	}
	EXPECT_TRUE(is_sleep_found);
	EXPECT_TRUE(wm.alive());
	wm.kill_now(SIGTERM);
	EXPECT_EQ(wm.wait_exit(), 0);
}
