// Button bar diagnostics: the button tree printed as records (DumpButtons) and as settings (SaveButtons) on standard error.
#pragma once

#include "TarqButtons.h"

// b and, for a container, every button below it: identities, cell geometry, windows, flags.
void DumpButtons(button_info *b);
// The same walk for the configured settings, as option words.
void SaveButtons(button_info *b);
