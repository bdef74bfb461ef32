// Button actions: the ten action slots of a button.
#pragma once

#include "TarqButtons.h"

// Stores action n (0 for any mouse button, 1 to 9 for those buttons) of b, without one pair of
// enclosing quotes. Bad arguments are a programming error: the module ends with status 2.
void AddButtonAction(button_info *b, int n, const char *action);
