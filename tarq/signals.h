// Signals and X error handlers of the window manager: handlers that only set flags, the exit hook, the error policy.
#pragma once

#include <csignal>

#include <X11/Xlib.h>

// 0 running, 1 quit asked, 2 restart asked; written only by SigDone and Restart.
extern volatile sig_atomic_t tarqRunState;
#define TARQ_RUNSTATE_RUNNING 0
#define TARQ_RUNSTATE_QUIT 1
#define TARQ_RUNSTATE_RESTART 2

// The resource id of the last BadWindow error.
extern Window bad_window;

// Installs the handlers of SIGPIPE, SIGUSR1, SIGINT, SIGHUP, SIGQUIT, SIGTERM and SIGCHLD.
void InstallSignals(void);
// Default handling again for those signals; for a child about to execute a program.
void tarq_deinstall_signals(void);
void SigDone(int sig);
void Restart(int sig);
// Runs at every exit: releases server, pointer and keyboard while the display is open.
void catch_exit(void);
// The X error handler while the root event mask is selected: a refusal means another window manager.
int CatchRedirectError(Display *dpy, XErrorEvent *event);
// The X I/O error handler: the connection is lost.
int CatchFatal(Display *dpy);
// The X error handler for the rest of the run; never ends the program.
int TarqErrorHandler(Display *dpy, XErrorEvent *event);
