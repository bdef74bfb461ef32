// Process commands: Exec and ExecUseShell start programs through the shell in process groups of their own; Restart, Quit, QuitScreen and Wait.
#include "process_commands.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "events.h"
#include "expand.h"
#include "functable.h"
#include "misc.h"
#include "quit.h"
#include "safemalloc.h"
#include "screen.h"
#include "signals.h"
#include "startup.h"
#include "bindings.h"
#include "tarqsys.h"
#include "wild.h"

// Grab context of the window manager's normal pointer grab, and the BusyCursor bit of Wait.
#define GRAB_NORMAL 2
#define BUSY_WAIT 2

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
[[noreturn]] void child_fail(const char *head, const char *what, int err, const char *shell = NULL,
	const char *cmd = NULL)
{
	char line[512];
	int n = (shell != NULL)
		? snprintf(line, sizeof(line), "%s%s (%s): %s -c %s\n", head, what, strerror(err), shell, cmd)
		: snprintf(line, sizeof(line), "%s%s (%s)\n", head, what, strerror(err));

	if (n > 0)
	{
		// a line cut at the buffer still ends its line
		if ((size_t)n >= sizeof(line))
		{
			n = (int)sizeof(line) - 1;
			line[n - 1] = '\n';
		}
		ssize_t rc = write(2, line, (size_t)n);

		(void)rc;
	}
	_exit(100);
}

TarqWindow *record_of(Window w)
{
	XPointer data;

	if (w != None && XFindContext(dpy, w, TarqContext, &data) == 0)
	{
		return (TarqWindow *)data;
	}

	return NULL;
}

bool matches_window(const char *pattern, const TarqWindow *t)
{
	if (t->name.name != NULL && matchWildcards(pattern, t->name.name))
	{
		return true;
	}
	if (t->class_.res_class != NULL && matchWildcards(pattern, t->class_.res_class))
	{
		return true;
	}

	return t->class_.res_name != NULL && matchWildcards(pattern, t->class_.res_name);
}

// True when the key press triggers a binding to EscapeFunc in its context.
bool is_escape_key(XEvent *e, TarqWindow *t)
{
	Window w = None;
	int context = GetContext(&t, t, e, &w);
	char *action = CheckBinding(Scr.AllBindings, NULL, (int)e->xkey.keycode, e->xkey.state,
		(unsigned int)GetUnusedModifiers(), context, BIND_KEYPRESS, (t != NULL) ? &t->class_ : NULL,
		(t != NULL) ? t->name.name : NULL);

	return action != NULL && StrEquals(action, "escapefunc");
}

// The shell for a command line: the one ExecUseShell named, unless the line holds client text and that
// shell is none of the POSIX shells.  Client texts are quoted for a POSIX shell (single quotes, a
// quote or backslash written outside them escaped), which another shell may read as code: such a
// line runs through /bin/sh, which reads the quoting as it was written.
const char *shell_for(bool has_client_text)
{
	static const char *const posix_shells[] = {"ash", "bash", "busybox", "dash", "ksh", "ksh93", "lksh", "mksh",
		"oksh", "pdksh", "posh", "rbash", "sh", "yash", "zsh", NULL};
	const char *base = strrchr(exec_shell_name, '/');

	base = (base != NULL) ? base + 1 : exec_shell_name;
	if (has_client_text && GetTokenIndex(base, posix_shells, 0, NULL) < 0)
	{
		return "/bin/sh";
	}

	return exec_shell_name;
}

} // namespace

void CMD_ExecUseShell(F_CMD_ARGS)
{
	static bool shell_set = false;
	char *arg = NULL;

	(void)cond_rc;
	(void)exc;
	GetNextToken(action, &arg);
	if (arg != NULL && access(arg, X_OK) != 0)
	{
		// Exec runs the shell by this very path: say now that every Exec will fail, not only then
		int err = errno;
		tarq_msg(ERR, "ExecUseShell", "ExecUseShell: shell '%s' cannot be run (%s)", arg, strerror(err));
	}
	if (shell_set)
	{
		free(exec_shell_name);
	}
	shell_set = true;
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
	const char *shell = shell_for(expansion_had_client_text());
	pid_t pid;

	(void)exc;
	if (action == NULL || *SkipSpaces(action, NULL, 0) == 0)
	{
		tarq_msg(ERR, "Exec", "Exec: no command given");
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
		execl(shell, shell, "-c", cmd, (char *)NULL);
		child_fail(head, "execl failed", errno, shell, cmd);
	}
	// children are reaped by the SIGCHLD handler; Exec never waits
	free(cmd);
}

void CMD_Restart(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	Done(1, action);
}

void CMD_Quit(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	// a per-screen child takes the first process, and with it every screen, along
	if (master_pid != getpid())
	{
		kill(master_pid, SIGTERM);
	}
	Done(0, NULL);
}

void CMD_QuitScreen(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	Done(0, NULL);
}

void CMD_Wait(F_CMD_ARGS)
{
	char *pattern = NULL;
	char *rest;
	bool is_done = false;
	bool is_cursor_redefined = false;
	bool was_ungrabbed;

	(void)cond_rc;
	(void)exc;
	// a name with spaces needs no quotes: several words are the whole text
	rest = GetNextToken(action, &pattern);
	if (pattern != NULL)
	{
		if (*SkipSpaces(rest, NULL, 0) != 0)
		{
			free(pattern);
			pattern = stripcpy(action);
		}
	}
	else
	{
		pattern = safestrdup("");
	}
	was_ungrabbed = UngrabEm(GRAB_NORMAL) != 0;
	// every event is dispatched meanwhile: only the command waiting here is blocked
	while (!is_done && !isTerminated)
	{
		XEvent e;

		if (Scr.BusyCursor & BUSY_WAIT)
		{
			XDefineCursor(dpy, Scr.Root, Scr.TarqCursors[CRS_WAIT]);
			is_cursor_redefined = true;
			// shown while the wait blocks
			XFlush(dpy);
		}
		if (!My_XNextEvent(dpy, &e))
		{
			continue;
		}
		dispatch_event(&e);
		if (e.type == MapNotify && e.xmap.event == Scr.Root)
		{
			TarqWindow *t = record_of(e.xmap.window);

			is_done = *pattern == 0 || (t != NULL && matches_window(pattern, t));
		}
		else if (e.type == KeyPress)
		{
			is_done = is_escape_key(&e, record_of(e.xany.window));
		}
	}
	if (is_cursor_redefined)
	{
		XDefineCursor(dpy, Scr.Root, Scr.TarqCursors[CRS_ROOT]);
	}
	if (was_ungrabbed)
	{
		GrabEm(CRS_NONE, GRAB_NORMAL);
	}
	free(pattern);
}
