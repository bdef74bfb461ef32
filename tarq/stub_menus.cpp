// Stand-ins for services menus use that are not built yet: torn-off menus and animated moves.
#include "screen.h"
#include "stub_common.h"
#include "menus.h"
#include "menuroot.h"
#include "PictureBase.h"

void menu_enter_tear_off_menu(const exec_context_t *exc)
{
	(void)exc;
	stub_not_available("menu_enter_tear_off_menu");
}

void menu_close_tear_off_menu(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("menu_close_tear_off_menu");
}

void menu_redraw_transparent_tear_off_menu(TarqWindow *fw, Bool pr_only)
{
	(void)fw;
	(void)pr_only;
	stub_not_available("menu_redraw_transparent_tear_off_menu");
}

// Moves the window to its end position at once (no animation yet); the pointer goes along by the same amount.
void AnimatedMoveOfWindow(Window w, int startX, int startY, int endX, int endY, Bool fWarpPointerToo, int cmsDelay,
	float *ppctMovement, MenuRepaintTransparentParameters *pmrtp)
{
	(void)cmsDelay;
	(void)ppctMovement;
	(void)pmrtp;
	XMoveWindow(dpy, w, endX, endY);
	if (fWarpPointerToo)
	{
		XWarpPointer(dpy, None, None, 0, 0, 0, 0, endX - startX, endY - startY);
	}
	XFlush(dpy);
}
