// Process commands: Exec and ExecUseShell start programs through the shell in process groups of their own.
#include "process_commands.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Parse.h"
#include "functable.h"
#include "misc.h"
#include "safemalloc.h"
#include "screen.h"
#include "signals.h"
#include "tarqsys.h"

char *exec_shell_name = (char *)"/bin/sh";

namespace {

// The head tarq_msg writes for an error of exec_function.
void format_error_head(char *buf, size_t size)
{
	if (Scr.NumberOfScreens > 1)
	{
		snprintf(buf, size, "[tarq.%d][exec_function]: <<ERROR>> ", (int)Scr.screen);
	}
	else
	{
		snprintf(buf, size, "[tarq][exec_function]: <<ERROR>> ");
	}
}

// Ends a forked child that could not become the command.  The child shares the X connection and the
// module pipes with the window manager: it writes one plain line and leaves without exit handlers
// and without the message log, which would write to the modules.
[[noreturn]] void child_fail(const char *head, const char *what, int err)
{
	char line[512];
	int n = snprintf(line, sizeof(line), "%s%s (%s)\n", head, what, strerror(err));

	if (n > 0)
	{
		ssize_t rc = write(2, line, ((size_t)n < sizeof(line)) ? (size_t)n : sizeof(line) - 1);

		(void)rc;
	}
	_exit(100);
}

} // namespace

void CMD_ExecUseShell(F_CMD_ARGS)
{
	static bool shell_set = false;
	char *arg = NULL;

	(void)cond_rc;
	(void)exc;
	if (shell_set)
	{
		free(exec_shell_name);
	}
	shell_set = true;
	GetNextToken(action, &arg);
	if (arg != NULL)
	{
		exec_shell_name = arg;
	}
	else
	{
		const char *shell = getenv("SHELL");

		exec_shell_name = safestrdup((shell != NULL) ? shell : "/bin/sh");
	}
}

void CMD_Exec(F_CMD_ARGS)
{
	char head[64];
	char *cmd;
	pid_t pid;

	(void)exc;
	if (action == NULL)
	{
		return;
	}
	// the shell gets the text exactly as written: quotes and operators are its business
	cmd = safestrdup(action);
	format_error_head(head, sizeof(head));
	pid = fork();
	if (pid < 0)
	{
		int err = errno;

		free(cmd);
		tarq_msg(ERR, "exec_function", "fork failed (%s)", strerror(err));
		if (cond_rc != NULL)
		{
			cond_rc->rc = COND_RC_ERROR;
		}
		return;
	}
	if (pid == 0)
	{
		int fd;

		tarq_deinstall_signals();
		// the child never reads the window manager's standard input
		fd = open("/dev/null", O_RDONLY);
		if (fd < 0)
		{
			close(0);
		}
		else if (fd != 0)
		{
			dup2(fd, 0);
			close(fd);
		}
		if (tarq_setpgrp() == -1)
		{
			child_fail(head, "setpgrp failed", errno);
		}
		execl(exec_shell_name, exec_shell_name, "-c", cmd, (char *)NULL);
		child_fail(head, "execl failed", errno);
	}
	// children are reaped by the SIGCHLD handler; Exec never waits
	free(cmd);
}
