// Starting the programs whose windows the bar swallows.
#pragma once

#include "TarqButtons.h"

// Asks the window manager to run the command action for button b.
void exec_swallow(char *action, button_info *b);
