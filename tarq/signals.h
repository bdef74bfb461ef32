// Signal handling of the window manager: resetting the handlers in forked children.
#pragma once

// Restores default handling of SIGCHLD, SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM and SIGUSR1 (in forked children).
void tarq_deinstall_signals(void);
