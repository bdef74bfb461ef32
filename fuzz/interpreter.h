// Shared set-up of the command-interpreter fuzz targets (interpreter.cpp).
#pragma once

namespace fuzz_support {

// The window manager's display and screen prepared as start-up does before it reads the
// configuration, with its built-in defaults read (once per process).
void start_interpreter();

// Empties the functions, menus, styles, bindings and decors that inputs define.
void forget_definitions();

} // namespace fuzz_support
