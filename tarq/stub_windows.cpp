// Stand-in for the window lifecycle services until that subsystem is built: managing windows is reported as not available.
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

const char NoName[] = "Untitled";
const char NoResource[] = "NoResource";
const char NoClass[] = "NoClass";

TarqWindow *AddWindow(const char **ret_initial_map_command, const exec_context_t *exc, TarqWindow *ReuseWin,
	initial_window_options_t *win_opts)
{
	(void)exc;
	(void)ReuseWin;
	(void)win_opts;
	if (ret_initial_map_command != nullptr)
	{
		*ret_initial_map_command = nullptr;
	}
	stub_not_available("AddWindow");
	return AW_UNMANAGED;
}

void destroy_window(TarqWindow *fw)
{
	if (fw == nullptr)
	{
		return;
	}
	stub_not_available("destroy_window");
}

void destroy_scheduled_windows(void)
{
	Scr.flags.is_window_scheduled_for_destroy = 0;
}

void CaptureAllWindows(const exec_context_t *exc, int is_recapture)
{
	(void)exc;
	(void)is_recapture;
	stub_not_available("CaptureAllWindows");
	Scr.flags.are_windows_captured = 1;
}

void Reborder(void)
{
	XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
}

void RestoreWithdrawnLocation(TarqWindow *tmp, Bool is_restart_or_recapture, Window parent)
{
	(void)tmp;
	(void)is_restart_or_recapture;
	(void)parent;
	stub_not_available("RestoreWithdrawnLocation");
}

int setup_transientfor(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("setup_transientfor");
	return 0;
}

void setup_wm_hints(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("setup_wm_hints");
}

void increase_icon_hint_count(TarqWindow *fw)
{
	if (fw->wmhints != nullptr && (fw->wmhints->flags & (IconWindowHint | IconPixmapHint)) &&
		fw->flags.was_icon_hint_provided < 2)
	{
		fw->flags.was_icon_hint_provided++;
	}
}

void free_window_names(TarqWindow *tmp, Bool nukename, Bool nukeicon)
{
	(void)tmp;
	(void)nukename;
	(void)nukeicon;
	stub_not_available("free_window_names");
}

void setup_visible_name(TarqWindow *fw, Bool is_icon)
{
	(void)fw;
	(void)is_icon;
	stub_not_available("setup_visible_name");
}

void FetchWmProtocols(TarqWindow *tmp)
{
	(void)tmp;
	stub_not_available("FetchWmProtocols");
}

void GetWindowSizeHints(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("GetWindowSizeHints");
}

void flush_window_updates(void)
{
	Scr.flags.do_need_window_update = 0;
}

// ---------------------------------------------------------------------------
// Allowed functions and colormaps.

int is_function_allowed(int function, char *action_string, const TarqWindow *t,
	request_origin_t request_origin, Bool is_override_allowed)
{
	(void)action_string;
	(void)request_origin;
	(void)is_override_allowed;
	// no window: nothing to refuse
	if (t == NULL)
	{
		return 1;
	}
	// Without decoration hints the style flags alone decide.
	switch (function)
	{
	case F_MOVE:
		return !t->flags.common.s.is_fixed;
	case F_RESIZE:
		return !t->flags.common.s.is_size_fixed;
	case F_ICONIFY:
		return !t->flags.common.s.is_uniconifiable;
	case F_MAXIMIZE:
		return !t->flags.common.s.is_unmaximizable;
	case F_DELETE:
		return !t->flags.common.s.is_unclosable && t->flags.does_wm_delete_window;
	case F_CLOSE:
	case F_DESTROY:
		return !t->flags.common.s.is_unclosable;
	default:
		return 1;
	}
}

void FetchWmColormapWindows(TarqWindow *tmp)
{
	(void)tmp;
	stub_not_available("FetchWmColormapWindows");
}

void InstallWindowColormaps(const TarqWindow *tmp)
{
	(void)tmp;
	stub_not_available("InstallWindowColormaps");
}

void ReInstallActiveColormap(void)
{
	stub_not_available("ReInstallActiveColormap");
}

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
	stub_not_available("set_client_controls_colormaps");
}

void colormap_handle_colormap_notify(const evh_args_t *ea)
{
	(void)ea;
	stub_not_available("colormap_handle_colormap_notify");
}
