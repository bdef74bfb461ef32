// The interpreter driven by a real module (the pktlog test module): its command lines, errors sent back, and pipes served during a gesture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <X11/Xlib.h>

#include "TEvent.h"
#include "cmdlang_fixture.h"
#include "module_commands.h"
#include "module_delivery.h"
#include "module_list.h"
#include "screen.h"
#include "xserver.h"

using cmdlang_test::echo_line;
using cmdlang_test::run_line;
using cmdlang_test::run_lines;

namespace {

// Runs a line without capturing its output (the tests capture around whole module exchanges).
void execute(const std::string &line)
{
	const exec_context_t *exc = exc_create_null_context();

	execute_function(nullptr, exc, line.c_str(), 0);
	exc_destroy_context(exc);
}

// pktlog modules started by the tests, with the log they write to a pipe of ours.
class Modules : public testing::Test
{
protected:
	void SetUp() override
	{
		int fds[2];

		cmdlang_test::ensure_wm_globals();
		cmdlang_test::destroy_all_functions();
		ASSERT_EQ(pipe(fds), 0);
		log_rd = fds[0];
		log_wr = fds[1];
		fcntl(log_rd, F_SETFD, FD_CLOEXEC);
		fcntl(log_rd, F_SETFL, O_NONBLOCK);
		setenv("PKTLOG_FD", std::to_string(log_wr).c_str(), 1);
		dir = cmdlang_test::make_temp_dir();
	}
	void TearDown() override
	{
		module_kill_all();
		close(log_wr);
		// every pktlog ends once its pipes are gone and closes its copy of the log
		wait_for_log([] { return false; }, 2000);
		close(log_rd);
		unsetenv("PKTLOG_FD");
		cmdlang_test::destroy_all_functions();
	}

	// Starts pktlog as a module named name that sends the script's lines, and waits until it runs.
	void start(const std::string &name, const std::string &script)
	{
		std::string path = dir + "/" + name + ".script";

		cmdlang_test::write_file(path, script);
		execute(std::string("Module ") + PKTLOG_PATH + " " + name + " " + path);
		ASSERT_TRUE(wait_for_log([&] { return log.find(name + ": started\n") != std::string::npos; }));
	}

	// Reads the log (and nothing of the modules) until pred holds; false after timeout_ms.
	bool wait_for_log(const std::function<bool()> &pred, int timeout_ms = 10000)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);

		while (!pred())
		{
			fd_set in;
			struct timeval tv = {0, 50000};
			char buf[4096];

			if (std::chrono::steady_clock::now() > end)
			{
				return false;
			}
			FD_ZERO(&in);
			FD_SET(log_rd, &in);
			if (select(log_rd + 1, &in, nullptr, nullptr, &tv) > 0)
			{
				ssize_t n = read(log_rd, buf, sizeof(buf));

				if (n == 0)
				{
					return pred();
				}
				if (n > 0)
				{
					log.append(buf, (size_t)n);
				}
			}
		}
		return true;
	}

	// One pass of the module loop as the event loop makes it, until pred holds.
	bool serve_until(const std::function<bool()> &pred)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);

		while (!pred())
		{
			tmodule_list_itr itr;
			tmodule *m;

			if (std::chrono::steady_clock::now() > end)
			{
				return false;
			}
			module_list_itr_init(&itr);
			while ((m = module_list_itr_next(&itr)) != nullptr)
			{
				fd_set in;
				struct timeval tv = {0, 0};

				FD_ZERO(&in);
				FD_SET(m->xreadPipe, &in);
				if (select(m->xreadPipe + 1, &in, nullptr, nullptr, &tv) > 0)
				{
					module_input_enqueue(module_receive(m));
				}
			}
			ExecuteCommandQueue();
			module_cleanup();
			wait_for_log([] { return true; }, 0);
			wait_for_log([] { return false; }, 20);
		}
		return true;
	}

	bool has_text_packet(const std::string &name, const std::string &text) const
	{
		return log.find(name + ": pkt ") != std::string::npos &&
			log.find(" text=" + text) != std::string::npos;
	}

	int log_rd = -1;
	int log_wr = -1;
	std::string log;
	std::string dir;
};

} // namespace

TEST_F(Modules, CommandLinesFromAModuleAreInterpreted)
{
	testing::internal::CaptureStderr();
	start("Talker", "Echo from $[desk.n]\nsilent Nosuch\nNosuch\nSend_Reply done\n");
	bool is_done = serve_until([&] { return has_text_packet("Talker", "done"); });
	std::string err = testing::internal::GetCapturedStderr();

	ASSERT_TRUE(is_done) << log;
	EXPECT_NE(err.find(echo_line("from 0")), std::string::npos) << err;
	std::string no_such = "No such command 'Nosuch'";
	size_t pos = err.find(no_such);
	ASSERT_NE(pos, std::string::npos) << err;
	EXPECT_EQ(err.find(no_such, pos + 1), std::string::npos) << err;
	// the error also went to the module
	EXPECT_NE(log.find("[tarq][__execute_function]: <<ERROR>> " + no_such), std::string::npos) << log;
}

// While a complex function waits for the gesture, the module's command is read from its pipe
// (and queued); the test itself never reads the module before the queue runs.
TEST_F(Modules, ModulePipesAreServedWhileAGestureIsAwaited)
{
	XEvent e;
	int status = 0;

	run_lines({"AddToFunc Held I Nop", "+ H Echo hold", "+ C Echo click"});
	start("Waiter", "Send_Reply during\n");
	XSelectInput(dpy, Scr.Root, ButtonPressMask | ButtonReleaseMask | ButtonMotionMask);
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 200, 200);
	XSync(dpy, True);
	tarq_test::run_capture("xdotool mousedown 1", &status);
	ASSERT_EQ(status, 0);
	TMaskEvent(dpy, ButtonPressMask, &e);
	EXPECT_EQ(run_line("Held", EXCT_EVENT), echo_line("hold"));
	tarq_test::run_capture("xdotool mouseup 1", &status);
	XSelectInput(dpy, Scr.Root, NoEventMask);
	XSync(dpy, True);

	ExecuteCommandQueue();
	EXPECT_TRUE(wait_for_log([&] { return has_text_packet("Waiter", "during"); }, 3000)) << log;
}
