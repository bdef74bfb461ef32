// Stand-in for the command-language services the core uses that have no header yet: module path and timeout, ignored modifiers, the scheduler and the cursors.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"
#include "cursor.h"
#include "execcontext.h"
#include "functions.h"
#include "read.h"

// Command ids of the window commands whose permission the core asks for.
enum
{
	F_CLOSE = 16,
	F_DELETE = 137,
	F_DESTROY = 138,
	F_ICONIFY = 146,
	F_MAXIMIZE = 148,
	F_MOVE = 149,
	F_RESIZE = 156
};

int squeue_get_next_ms(void);
void squeue_execute(void);
Cursor *CreateCursors(Display *disp);
int GetUnusedModifiers(void);
int MaskUsedModifiers(int in_modifiers);

extern char *ModulePath;
extern int moduleTimeout;
