// The window manager's cursors: their numbers (indexes into Scr.TarqCursors), creation and definition on windows.
#pragma once

#include <X11/Xlib.h>

typedef enum
{
	CRS_NONE = 0,
	CRS_POSITION,
	CRS_TITLE,
	CRS_DEFAULT,
	CRS_SYS,
	CRS_MOVE,
	CRS_RESIZE,
	CRS_WAIT,
	CRS_MENU,
	CRS_SELECT,
	CRS_DESTROY,
	CRS_TOP,
	CRS_RIGHT,
	CRS_BOTTOM,
	CRS_LEFT,
	CRS_TOP_LEFT,
	CRS_TOP_RIGHT,
	CRS_BOTTOM_LEFT,
	CRS_BOTTOM_RIGHT,
	CRS_TOP_EDGE,
	CRS_RIGHT_EDGE,
	CRS_BOTTOM_EDGE,
	CRS_LEFT_EDGE,
	CRS_ROOT,
	CRS_STROKE,
	CRS_MAX
} cursor_t;

// Creates cursors 1 to CRS_MAX - 1 from their default cursor-font glyphs; entry 0 is None.  Returns
// the array of CRS_MAX entries that CursorStyle changes (start-up stores it in Scr.TarqCursors).
Cursor *CreateCursors(Display *dpy);
// The same in two steps: each cursor may read a cursor theme's files, so start-up makes only the default and
// the root cursor before it claims the screen (and gets the array), and the others once it holds it.
Cursor *CreateStartupCursors(Display *dpy);
void CreateOtherCursors(Display *dpy);
// XDefineCursor on w unless w is None.
void SafeDefineCursor(Window w, Cursor cursor);
