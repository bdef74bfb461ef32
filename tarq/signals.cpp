// Signals and X error handlers of the window manager: handlers that only set flags, the exit hook, the error policy.
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "signals.h"

#include "tarqsys.h"

#include "events.h"
#include "misc.h"
#include "module_delivery.h"
#include "screen.h"

volatile sig_atomic_t tarqRunState = TARQ_RUNSTATE_RUNNING;
Window bad_window = None;

// After the connection was lost nothing may be sent on it any more, not even by the exit hook.
static int is_connection_lost = 0;

void SigDone(int sig)
{
	tarqRunState = TARQ_RUNSTATE_QUIT;
	tarqSetTerminate(sig);
}

void Restart(int sig)
{
	tarqRunState = TARQ_RUNSTATE_RESTART;
	tarqSetTerminate(sig);
}

static void install_handler(int sig, void (*handler)(int), int flags)
{
	struct sigaction sa;

	memset(&sa, 0, sizeof(sa));
	sigemptyset(&sa.sa_mask);
	sigaddset(&sa.sa_mask, SIGINT);
	sigaddset(&sa.sa_mask, SIGHUP);
	sigaddset(&sa.sa_mask, SIGQUIT);
	sigaddset(&sa.sa_mask, SIGTERM);
	sigaddset(&sa.sa_mask, SIGUSR1);
	sa.sa_flags = flags;
	sa.sa_handler = handler;
	sigaction(sig, &sa, NULL);
}

void InstallSignals(void)
{
	install_handler(SIGPIPE, DeadPipe, SA_RESTART);
	install_handler(SIGUSR1, Restart, SA_RESTART);
	install_handler(SIGINT, SigDone, SA_RESTART);
	install_handler(SIGHUP, SigDone, SA_RESTART);
	install_handler(SIGQUIT, SigDone, SA_RESTART);
	install_handler(SIGTERM, SigDone, SA_RESTART);
	install_handler(SIGCHLD, tarqReapChildren, SA_RESTART | SA_NOCLDSTOP);
	// Children that ended before the handler was there.
	tarqReapChildren(0);
}

void tarq_deinstall_signals(void)
{
	static const int sigs[] = {SIGCHLD, SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM, SIGUSR1};

	for (int sig : sigs)
		signal(sig, SIG_DFL);
}

void catch_exit(void)
{
	if (dpy != NULL && !is_connection_lost)
	{
		XUngrabServer(dpy);
		XUngrabPointer(dpy, CurrentTime);
		XUngrabKeyboard(dpy, CurrentTime);
		XFlush(dpy);
	}
}

int CatchRedirectError(Display *, XErrorEvent *)
{
	tarq_msg(ERR, "CatchRedirectError", "another WM is running");
	exit(1);
}

int CatchFatal(Display *)
{
	is_connection_lost = 1;
	module_kill_all();
	exit(1);
}

int TarqErrorHandler(Display *, XErrorEvent *event)
{
	if (event->error_code == BadWindow)
	{
		bad_window = event->resourceid;
		return 0;
	}
	switch (event->request_code)
	{
	case X_GetGeometry:
	case X_ConfigureWindow:
	case X_SetInputFocus:
	case X_GrabButton:
	case X_ChangeWindowAttributes:
	case X_InstallColormap:
	case X_FreePixmap:
	case X_FreeColors:
		return 0;
	}
	if (event->error_code == BadDrawable)
		return 0;
	tarq_msg(ERR, "TarqErrorHandler", "*** internal error ***");
	tarq_msg(ERR, "TarqErrorHandler", "Request %d, Error %d, EventType: %d", event->request_code,
	         event->error_code, last_event_type);
#ifdef TARQ_FATAL_X_ERRORS
	// Test builds: an X error nobody expected is a fault the tests must see.
	abort();
#endif
	return 0;
}
