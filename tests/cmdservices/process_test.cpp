// Process commands: Exec starting the shell at once in its own process group with /dev/null as input, the text reaching the shell untouched, ExecUseShell, and the failures of fork and exec.
#include <gtest/gtest.h>

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fixture.h"
#include "functions.h"
#include "in_child.h"
#include "process_commands.h"

using cmdservices_test::echo_line;
using cmdservices_test::error_line;
using cmdservices_test::run_line;
using cmdservices_test::run_lines;

namespace {

// The descriptor on which commands started by Exec report to the test.
constexpr int report_fd = 9;

// A pipe whose write end is descriptor 9 while a command is started; read() returns what the started
// processes wrote to it once all of them closed it.
class Report
{
public:
	Report()
	{
		int fds[2];

		EXPECT_EQ(pipe(fds), 0);
		read_fd_ = fds[0];
		EXPECT_EQ(dup2(fds[1], report_fd), report_fd);
		close(fds[1]);
	}
	~Report()
	{
		close(read_fd_);
	}
	// Call after the command started: then only the started processes hold the write end.
	std::string read(int timeout_ms = 5000)
	{
		std::string out;
		char buf[256];

		close(report_fd);
		for (;;)
		{
			struct pollfd pfd = {read_fd_, POLLIN, 0};

			if (poll(&pfd, 1, timeout_ms) <= 0)
			{
				ADD_FAILURE() << "no end of the report after " << timeout_ms << " ms: " << out;
				return out;
			}
			ssize_t n = ::read(read_fd_, buf, sizeof(buf));
			if (n <= 0)
			{
				return out;
			}
			out.append(buf, (size_t)n);
		}
	}

private:
	int read_fd_ = -1;
};

class Exec : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
		dir = cmdservices_test::make_temp_dir();
	}
	void TearDown() override
	{
		run_line("ExecUseShell /bin/sh");
	}
	std::string script(const std::string &name, const std::string &text)
	{
		std::string path = dir + "/" + name;

		cmdservices_test::write_file(path, "#!/bin/sh\n" + text);
		chmod(path.c_str(), 0755);
		return path;
	}

	std::string dir;
};

// Makes fork fail with EAGAIN in this process from now on.
bool forbid_fork()
{
	struct sock_filter filter[] = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 4, 0),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fork, 3, 0),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_vfork, 2, 0),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
	};
	struct sock_fprog prog = {(unsigned short)(sizeof(filter) / sizeof(filter[0])), filter};

	return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

} // namespace

TEST_F(Exec, ReturnsAtOnce)
{
	auto start = std::chrono::steady_clock::now();
	std::string out = run_lines({"Exec sleep 5", "Echo next"});

	EXPECT_EQ(out, echo_line("next"));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(Exec, TheChildHasItsOwnProcessGroupAndNoInput)
{
	// exec keeps the pid of the process Exec made: its pid, its process group, its standard input
	std::string probe =
		script("probe", "echo \"$$ $(cut -d' ' -f5 /proc/$$/stat) $(readlink /proc/$$/fd/0)\" >&9\n");
	Report report;

	EXPECT_EQ(run_line("Exec exec " + probe), "");
	std::string line = report.read();
	long pid = 0;
	long pgid = 0;
	char input[256] = "";
	ASSERT_EQ(sscanf(line.c_str(), "%ld %ld %255s", &pid, &pgid, input), 3) << line;
	EXPECT_EQ(pid, pgid);
	EXPECT_NE(pgid, (long)getpgrp());
	EXPECT_STREQ(input, "/dev/null");
}

TEST_F(Exec, TheShellGetsTheTextUntouched)
{
	// each command runs inside "{ ...; } >&9", so that all its output reaches the test
	const struct
	{
		const char *command;
		const char *out;
	} cases[] = {
		{"printf '[%s]' \"Window 'one' \\\"two\\\"\"", "[Window 'one' \"two\"]"},
		{"printf '%s|' \"a  b\" 'c\"d' && printf 'x;y' || echo no", "a  b|c\"d|x;y"},
		// "$$" is the interpreter's own escape; what follows is the shell's
		{"echo $$EXEC_TEST_VALUE; echo '$$'", "from the environment\n$\n"},
	};

	setenv("EXEC_TEST_VALUE", "from the environment", 1);
	for (const auto &c : cases)
	{
		Report report;
		std::string line = std::string("Exec { ") + c.command + "; } >&9";

		EXPECT_EQ(run_line(line), "") << line;
		EXPECT_EQ(report.read(), c.out) << line;
	}
}

TEST_F(Exec, UsesTheShellOfExecUseShell)
{
	std::string shell = script("shell", "for a in \"$0\" \"$@\"; do echo \"<$a>\"; done >&9\n");
	{
		Report report;

		run_lines({"ExecUseShell " + shell, "Exec hello  \"world\""});
		EXPECT_EQ(report.read(), "<" + shell + ">\n<-c>\n<hello  \"world\">\n");
	}
	// without a name: $SHELL, else /bin/sh; each replaced name was a copy of its own
	setenv("SHELL", shell.c_str(), 1);
	run_line("ExecUseShell");
	EXPECT_EQ(std::string(exec_shell_name), shell);
	unsetenv("SHELL");
	run_line("ExecUseShell");
	EXPECT_EQ(std::string(exec_shell_name), "/bin/sh");
	run_line("ExecUseShell \"" + shell + "\"");
	EXPECT_EQ(std::string(exec_shell_name), shell);
}

TEST_F(Exec, AChildThatCannotStartTheShellWritesOneLineAndLeavesWith100)
{
	std::string out = tarq_test::in_child_result([] {
		int status = 0;
		int fds[2];
		const exec_context_t *exc = exc_create_null_context();
		std::string err;
		char buf[512];

		// exit handlers of the window manager must not run in the child
		atexit([] { fprintf(stderr, "exit handler ran\n"); });
		run_line("ExecUseShell /nonexistent/shell");
		// the child's standard error is a pipe of ours
		EXPECT_EQ(pipe(fds), 0);
		int saved_stderr = dup(2);
		dup2(fds[1], 2);
		close(fds[1]);
		execute_function(nullptr, exc, "Exec true", 0);
		dup2(saved_stderr, 2);
		close(saved_stderr);
		exc_destroy_context(exc);
		pid_t pid = wait(&status);
		for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;)
		{
			err.append(buf, (size_t)n);
		}
		close(fds[0]);
		EXPECT_GT(pid, 0);
		EXPECT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 100);
		return err;
	});

	// the line names the shell and the command it could not run
	EXPECT_EQ(out, error_line("exec_function", "execl failed (No such file or directory): /nonexistent/shell -c true"));
}

TEST_F(Exec, AFailedForkIsReportedAndTheCommandFails)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	fflush(stderr);
	pid_t tester = fork();
	ASSERT_GE(tester, 0);
	if (tester == 0)
	{
		// no sanitizer leak check and no exit handlers here: the process cannot fork any more
		std::string result;
		cond_rc_t rc;

		close(fds[0]);
		if (!forbid_fork())
		{
			result = "cannot forbid fork";
		}
		else
		{
			std::string out = run_line("Exec true", nullptr, &rc);
			result = out + "rc " + std::to_string((int)rc.rc);
		}
		ssize_t n = write(fds[1], result.data(), result.size());
		(void)n;
		_exit(0);
	}
	close(fds[1]);
	std::string result;
	char buf[512];
	for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;)
	{
		result.append(buf, (size_t)n);
	}
	close(fds[0]);
	int status = 0;
	waitpid(tester, &status, 0);

	EXPECT_EQ(result,
		error_line("exec_function", "fork failed (Resource temporarily unavailable)") + "rc " +
			std::to_string((int)COND_RC_ERROR));
}
