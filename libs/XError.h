// X error reports: the fatal report of modules with request names, and the temporary error-handler protocol.
#pragma once

#include <X11/Xlib.h>

// An X error handler as installed with XSetErrorHandler.
typedef int (*terror_handler_t)(Display *, XErrorEvent *);

// Prints the report of an unexpected X error (program name, error code and text,
// request codes with the request's name, resource id) to standard error and ends the
// process with exit status 99. Modules call it for errors they do not expect.
[[noreturn]] void PrintXErrorAndCoredump(Display *dpy, XErrorEvent *error, const char *MyName);

// The name of a major opcode: the core request name for 1 to 119, "XRender" for the
// Render extension's opcode, else "Unknown: <code>" in a static buffer.
const char *request_name(int code);

// Installs new_handler and keeps the one it replaces; installing twice is fatal.
void terror_set_temp_error_handler(terror_handler_t new_handler);
// Puts the kept handler back; fatal when no temporary handler is installed.
void terror_reset_temp_error_handler(void);
// Passes an error on to the kept handler and returns its result; fatal when there is none.
int terror_call_next_error_handler(Display *dpy, XErrorEvent *error);

// The common fatal end: the process ends with exit status 99.
[[noreturn]] void do_coredump(void);

// For error handlers that log an unexpected error and go on: in a build with
// TARQ_FATAL_X_ERRORS (the test build) the error is reported with
// PrintXErrorAndCoredump and ends the program, so that tests see it; otherwise this
// returns at once and the handler goes on as usual.
void terror_unexpected_error(Display *dpy, XErrorEvent *error, const char *MyName);
