// Stand-in for the parts of the command language not built yet (ignored modifiers, the module timeout); the interpreter's own headers come first.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"
#include "cursor.h"
#include "execcontext.h"
#include "functions.h"
#include "paths_env.h"
#include "read.h"
#include "schedule.h"

struct TarqWindow;
struct tmodule;

int GetUnusedModifiers(void);
int MaskUsedModifiers(int in_modifiers);

extern int moduleTimeout;
