// Quit and restart of the window manager: the exit function, giving windows back, re-executing the same process.
#pragma once

// Writes WM_DESKTOP (the desk) on every managed client and the current desk on the root.
void SaveDesktopState(void);
// Quits (restart 0) or restarts (restart 1, command the rest of a Restart command or
// NULL/"" for the same program with its own arguments). Never returns.
[[noreturn]] void Done(int restart, const char *command);
// Splits a command line into words like a simple shell ('...', "...", \, ~, $VAR).
// Returns the number of words (argv NULL-terminated) or a negative error code;
// *error_msg is "" on success, else the reason. The words live in one static
// buffer until the next call.
int parse_command_args(const char *command, char **argv, int max_argc, const char **error_msg);
