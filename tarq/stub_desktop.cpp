// Stand-ins for the window operations not built yet: the interactive move loop and moving icons; each reports that it is not available.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "screen.h"
#include "stub_common.h"
#include "move_resize.h"
#include "virtual.h"

// There is no interactive move yet: it gives no position, so interactive placement falls through.
int __move_loop(const exec_context_t *exc, int XOffset, int YOffset, int Width, int Height, int *FinalX, int *FinalY,
	Bool do_move_opaque, int cursor)
{
	(void)exc;
	(void)XOffset;
	(void)YOffset;
	(void)Width;
	(void)Height;
	(void)FinalX;
	(void)FinalY;
	(void)do_move_opaque;
	(void)cursor;
	STUB_NOT_AVAILABLE_ONCE("__move_loop");
	return -1;
}

void __move_icon(TarqWindow *fw, int x, int y, int old_x, int old_y, Bool do_move_animated, Bool do_warp_pointer)
{
	(void)fw;
	(void)x;
	(void)y;
	(void)old_x;
	(void)old_y;
	(void)do_move_animated;
	(void)do_warp_pointer;
	STUB_NOT_AVAILABLE_ONCE("__move_icon");
}
