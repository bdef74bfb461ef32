// Built-in default configuration run through the interpreter, and the completion of start-up inside the event loop.
#pragma once

// 1 from process start until start-up completes.
extern int fTarqInStartup;

// Runs the built-in default command rows (before the user's configuration).
void SetRCDefaults(void);
// Completes start-up: captures the existing windows, runs the start functions, releases the start-up grab.
void StartupStuff(void);
// Name of the complex function of a start or exit point: 0 after a normal start,
// 1 after a restart, 2 at exit; any other n the spare slot.
const char *get_init_function_name(int n);
// Replaces one of those names; the caller keeps the string alive.
void set_init_function_name(int n, const char *name);
