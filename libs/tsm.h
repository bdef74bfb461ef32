// A module's own small X session manager for the programs it starts and swallows, and the marking of their windows.
#pragma once

#include <sys/select.h>

#include <X11/Xlib.h>

// Starts the session manager: listens for ICE connections, adds
// MIT-MAGIC-COOKIE-1 entries for them with iceauth, and puts
// SESSION_MANAGER=<its network ids> into the environment. 1 when it runs
// (also when it already ran, with a message), 0 after a failed step (each
// with its "[<module>][tsm_init] <<ERROR>> -- " message).
int tsm_init(const char *module);
// Adds the listening and connection descriptors to a read set (nothing before a successful tsm_init).
void tsm_fdset(fd_set *in_fdset);
// Serves the ready descriptors of the set; 1 while a connection is still
// being set up (wait at most 10 ms then), else 0.
int tsm_process(fd_set *in_fdset);
// Removes the authority entries again and the temporary file.
void tsm_close(void);

// A new copy of the SM_CLIENT_ID text of the window's client leader, or NULL; the caller frees it.
char *GetClientID(Display *dpy, Window window);
// Sets SESSION_MANAGER (sm) and SM_CLIENT_ID ("0") on the client leader, or deletes both when sm is NULL.
void set_session_manager(Display *dpy, Window window, char *sm);
// With the session manager running: set_session_manager on win's leader,
// unless the program registered with this session manager.
void tsm_proxy(Display *dpy, Window win, char *sm);

// Sends the start command of a program to swallow. The first call decides
// once for the process's life: with a non-empty SESSION_MANAGER the session
// manager is started, and while it runs every command goes out as
// "TSMExecFuncWithSessionManagment "<own ids>" "<command>" "<inherited ids>""
// ('"' and '\' escaped); otherwise the command is sent as it is.
void tsm_send_start_command(int *fd, const char *module, const char *command);
