// Stand-ins for the size window's placement and text, which the resize commands use and which are not built yet.
#include <X11/Xlib.h>

#include "borders.h"
#include "frame.h"
#include "geometry.h"
#include "resize.h"
#include "screen.h"
#include "stub_common.h"

void position_geometry_window(const XEvent *eventp)
{
	(void)eventp;
}

void DisplaySize(const TarqWindow *tmp_win, const XEvent *eventp, int width, int height, int Init, int resetLast)
{
	(void)tmp_win;
	(void)eventp;
	(void)width;
	(void)height;
	(void)Init;
	(void)resetLast;
	STUB_NOT_AVAILABLE_ONCE("DisplaySize");
}
