// Stand-in for the ICCCM 2.0 manager selection until it is built: the selection is not claimed.
#include "screen.h"
#include "stub_common.h"
#include "icccm2.h"

void SetupICCCM2(Bool replace_wm)
{
	(void)replace_wm;
	stub_not_available("SetupICCCM2");
}

void CloseICCCM2(void)
{
	XSelectInput(dpy, Scr.Root, 0);
	XFlush(dpy);
}

void icccm2_handle_selection_request(const XEvent *e)
{
	(void)e;
}

void icccm2_handle_selection_clear(void)
{
	stub_not_available("icccm2_handle_selection_clear");
}
