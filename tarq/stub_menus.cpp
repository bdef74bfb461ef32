// Stand-ins for services menus use that are not built yet: the animated moves of menu windows.
#include "screen.h"
#include "stub_common.h"
#include "menus.h"
#include "menuroot.h"
#include "PictureBase.h"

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
