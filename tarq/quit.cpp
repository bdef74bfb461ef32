// Quit and restart of the window manager: the exit function, giving windows back, re-executing the same process.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <X11/Xlib.h>

#include "quit.h"

#include "Bindings.h"

#include "add_window.h"
#include "builtin_defaults.h"
#include "ewmh.h"
#include "execcontext.h"
#include "functions.h"
#include "icccm2.h"
#include "misc.h"
#include "module_delivery.h"
#include "screen.h"
#include "session.h"
#include "signals.h"
#include "startup.h"
#include "tarq.h"
#include "virtual.h"

// Ends the window manager or replaces it with another program. Done drives the sequence: the exit
// function runs while the display is still open, then grabs are released, windows are given back
// and the connection is closed. A restart also stores the desks and session state before closing.
// The exec helper returns only on failure, so control falls through to the program's own command
// line and finally to exit.
void SaveDesktopState(void)
{
	for (TarqWindow *t = Scr.TarqRoot.next; t != NULL; t = t->next)
	{
		// Xlib takes format 32 property data as an array of long, even where long has 64 bits, so
		// the desk must stay a long here.
		long desk = t->Desk;
		XChangeProperty(dpy, t->wins.client, _XA_WM_DESKTOP, _XA_WM_DESKTOP, 32, PropModeReplace,
		                (unsigned char *)&desk, 1);
	}
	long desk = Scr.CurrentDesk;
	XChangeProperty(dpy, Scr.Root, _XA_WM_DESKTOP, _XA_WM_DESKTOP, 32, PropModeReplace, (unsigned char *)&desk, 1);
	XFlush(dpy);
}

static void run_exit_function(int restart)
{
	const char *name = get_init_function_name(2);

	if (!functions_is_complex_function(name))
		return;
	std::string action = std::string("Function ") + name;
	exec_context_changes_t ecc;
	ecc.type = restart ? EXCT_TORESTART : EXCT_QUIT;
	ecc.w.wcontext = C_ROOT;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_WCONTEXT);
	execute_function(NULL, exc, action.c_str(), 0);
	exc_destroy_context(exc);
}

static void close_display(void)
{
	CloseICCCM2();
	catch_exit();
	XCloseDisplay(dpy);
	dpy = NULL;
}

static void exec_failed(const char *called, const char *instead)
{
	if (instead != NULL)
		tarq_msg(ERR, "Done", "Call of '%s' failed! (restarting '%s' instead)", called, instead);
	else
		tarq_msg(ERR, "Done", "Call of '%s' failed!", called);
	perror("  system error description");
}

// Runs the program of a Restart command line; returns only when nothing could be executed.
static void exec_restart_command(const char *command)
{
	char *my_argv[26];
	const char *error_msg;
	// A limit of 25 words for 26 slots leaves room for the terminating NULL.
	int n = parse_command_args(command, my_argv, 25, &error_msg);

	if (n <= 0)
	{
		tarq_msg(ERR, "Done", "Restart command parsing error in (%s): [%s]", command, error_msg);
		return;
	}
	if (strcmp(my_argv[0], "--pass-args") != 0)
	{
		if (n == 1 && (strcmp(my_argv[0], "tarq2") == 0 || strcmp(my_argv[0], "tarq") == 0))
			tarq_msg(WARN, "Done",
			         "`Restart %s' might not do what you want, see the man page.\n\tUse Restart without "
			         "parameters if you mean to restart the same WM.",
			         my_argv[0]);
		execvp(my_argv[0], my_argv);
		exec_failed(my_argv[0], g_argv[0]);
		return;
	}
	if (n != 2)
	{
		tarq_msg(ERR, "Done", "Restart --pass-args: single name expected. (restarting '%s' instead)", g_argv[0]);
		return;
	}
	char *pass_argv[25];
	int i;
	pass_argv[0] = my_argv[1];
	// Copies at most indexes 1 to 23, so the NULL lands at index 24 at the latest: with g_argc 3
	// it lands at 3, with g_argc 30 at 24.
	for (i = 1; i < g_argc && i < 24; i++)
		pass_argv[i] = g_argv[i];
	pass_argv[i] = NULL;
	execvp(pass_argv[0], pass_argv);
	exec_failed(pass_argv[0], g_argv[0]);
}

void Done(int restart, const char *command)
{
	// A restart postpones this move until after RestartInSession, which therefore still runs with
	// the viewport where the user left it.
	if (!restart)
		MoveViewport(0, 0, False);
	run_exit_function(restart);
	XUngrabPointer(dpy, CurrentTime);
	XUngrabKeyboard(dpy, CurrentTime);
	XUngrabServer(dpy);
	if (!restart)
		Reborder();
	EWMH_ExitStuff();
	if (!restart)
		close_display();
	else
	{
		int do_preserve_state = 1;

		SaveDesktopState();
		if (command != NULL)
		{
			while (isspace((unsigned char)*command))
				command++;
			// The option has 21 characters. "--dont-preserve-state foo" leaves "foo" to run; the
			// option alone leaves an empty rest, which becomes NULL and restarts the same program.
			if (strncmp(command, "--dont-preserve-state", 21) == 0)
			{
				do_preserve_state = 0;
				command += 21;
				while (isspace((unsigned char)*command))
					command++;
			}
			if (*command == '\0')
				command = NULL;
		}
		RestartInSession(restart_state_filename, command == NULL, do_preserve_state);
		MoveViewport(0, 0, False);
		Reborder();
		close_display();
		sleep(1);
		if (command != NULL)
			exec_restart_command(command);
		// Reached without a command, or when exec_restart_command came back because its program
		// could not be started.
		execvp(g_argv[0], g_argv);
		exec_failed(g_argv[0], NULL);
	}
	// Reached on a quit, or on a restart after the last execvp failed.
	module_kill_all();
	exit(0);
}
