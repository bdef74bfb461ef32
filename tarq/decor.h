// Decors: the built-in default decor and the decor records chained after it.
#pragma once

#include "screen.h"

// Initialises a decor to the built-in default faces and buttons.
void InitTarqDecor(TarqDecor *decor);
