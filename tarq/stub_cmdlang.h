// Stand-in for the parts of the command language not built yet (cursors, ignored modifiers, module path and timeout, the scheduler); the interpreter's own headers come first.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"
#include "cursor.h"
#include "execcontext.h"
#include "functions.h"
#include "read.h"
#include "schedule.h"

struct TarqWindow;
struct tmodule;

Cursor *CreateCursors(Display *disp);
int GetUnusedModifiers(void);
int MaskUsedModifiers(int in_modifiers);

extern char *ModulePath;
extern int moduleTimeout;
