// Key, mouse and stroke bindings of the window manager: the binding commands and the listing of the bindings.
#pragma once

// Lists every binding on standard error for PrintInfo.
void print_bindings(void);
