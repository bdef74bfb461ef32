// Stand-in for the parts of the command language not built yet: cursors, ignored modifiers, module path and timeout, the scheduler.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "safemalloc.h"
#include "Parse.h"
#include "TEvent.h"
#include "misc.h"
#include "stub_cmdlang.h"
#include "module_list.h"
#include "module_delivery.h"
#include "module_commands.h"
#include "moduleconfig.h"

// Gives fixed answers for the scheduler and the modifier mask, and builds the cursor table from
// the standard X cursor font. No schedule queue is kept, so the scheduler calls have no effect.
char *ModulePath = nullptr;
int moduleTimeout = 30;

int squeue_get_next_ms(void)
{
	return -1;
}

void squeue_execute(void)
{
}

// The table is static: the caller must not free it, and a second call overwrites the same entries.
Cursor *CreateCursors(Display *disp)
{
	static Cursor cursors[CRS_MAX];
	// Entries are matched to the CRS_ constants by position, so both must keep the same order.
	static const unsigned int glyphs[CRS_MAX] = {
		0, XC_top_left_corner, XC_top_left_arrow, XC_top_left_arrow, XC_hand2, XC_fleur, XC_sizing,
		XC_watch, XC_top_left_arrow, XC_crosshair, XC_pirate, XC_top_side, XC_right_side, XC_bottom_side,
		XC_left_side, XC_top_left_corner, XC_top_right_corner, XC_bottom_left_corner,
		XC_bottom_right_corner, XC_top_side, XC_right_side, XC_bottom_side, XC_left_side,
		XC_left_ptr, XC_plus,
	};
	cursors[CRS_NONE] = None;
	for (int i = 1; i < CRS_MAX; i++)
	{
		cursors[i] = XCreateFontCursor(disp, glyphs[i]);
	}
	return cursors;
}

int GetUnusedModifiers(void)
{
	return LockMask;
}

int MaskUsedModifiers(int in_modifiers)
{
	// Clears Caps Lock only: ShiftMask | LockMask (3) becomes ShiftMask (1).
	return in_modifiers & ~GetUnusedModifiers();
}
