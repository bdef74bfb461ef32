// Shared set-up of the binding and global-option tests: the window manager's globals on the binary's X server and running command lines.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace bindcmds_test {

// Opens the binary's X server as the window manager's display (once) and fills the screen record as
// start-up does; start-up counts as complete.
void ensure_wm_globals();

// Runs the lines through the interpreter; returns what was written to standard error meanwhile.
std::string run_lines(const std::vector<std::string> &lines);
std::string run_line(const std::string &line);

// The line the message routine writes at the error and warning levels for function.
std::string error_line(const std::string &function, const std::string &text);
std::string warning_line(const std::string &function, const std::string &text);

// Removes every binding of the global list (ungrabbing what it grabbed) and restores the ignored
// modifiers to Lock, so that each test starts from an empty list.
void reset_bindings();

} // namespace bindcmds_test
