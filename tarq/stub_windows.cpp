// Stand-in for the colormap services and the style-change update until those are built.
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "screen.h"
#include "stub_common.h"
#include "add_window.h"
#include "colormaps.h"
#include "decorations.h"
#include "frame.h"
#include "geometry.h"
#include "module_packets.h"
#include "update.h"

// ---------------------------------------------------------------------------
// Colormaps.

void FetchWmColormapWindows(TarqWindow *tmp)
{
	(void)tmp;
	STUB_NOT_AVAILABLE_ONCE("FetchWmColormapWindows");
}

void InstallWindowColormaps(const TarqWindow *tmp)
{
	(void)tmp;
	STUB_NOT_AVAILABLE_ONCE("InstallWindowColormaps");
}

void ReInstallActiveColormap(void)
{
	STUB_NOT_AVAILABLE_ONCE("ReInstallActiveColormap");
}

// Leaves the installed colormaps alone and, unlike most of the calls around it, reports nothing;
// LeaveSubWindowColormap does the same.
void EnterSubWindowColormap(Window win)
{
	(void)win;
}

void LeaveSubWindowColormap(Window win)
{
	(void)win;
}

void set_client_controls_colormaps(Bool flag)
{
	(void)flag;
	STUB_NOT_AVAILABLE_ONCE("set_client_controls_colormaps");
}

// The notify event is not read or passed on, so no colormap state follows from it. The argument is
// left unexamined, as in the other calls here, so a caller may pass a window or event in any
// state.
void colormap_handle_colormap_notify(const evh_args_t *ea)
{
	(void)ea;
	STUB_NOT_AVAILABLE_ONCE("colormap_handle_colormap_notify");
}
