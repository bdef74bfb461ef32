// Button bar button definitions: the option list and the positional form of one button line, Container and End.
#pragma once

#include "TarqButtons.h"

// Appends a button to the current container *uberb and fills it from s (leading white space skipped).
// Container makes the new button current; End closes the current container.
void ParseButton(button_info **uberb, char *s);
