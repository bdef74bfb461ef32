// Managing windows: making and reusing the window record and its client context; the Recapture commands report that they are not available yet.
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "add_window.h"
#include "builtins.h"
#include "ewmh.h"
#include "functable.h"
#include "safemalloc.h"
#include "screen.h"

void setup_window_structure(TarqWindow **pfw, Window w, TarqWindow *ReuseWin)
{
	TarqWindow *fw;
	if (ReuseWin == nullptr)
	{
		fw = tarq_new(TarqWindow);
		fw->flags.used_title_dir_for_shading = 1;
	}
	else
	{
		// A recapture: the record is emptied in place and keeps only what the client cannot tell again.
		fw = ReuseWin;
		TarqWindow save = *fw;
		memset(fw, 0, sizeof(*fw));
		fw->Desk = save.Desk;
		fw->flags.is_window_shaded = save.flags.is_window_shaded;
		fw->flags.used_title_dir_for_shading = save.flags.used_title_dir_for_shading;
		fw->flags.shaded_dir = save.flags.shaded_dir;
		fw->flags.is_name_changed = save.flags.is_name_changed;
		fw->placed_by_button = save.placed_by_button;
		fw->flags.is_placed_by_tarq = save.flags.is_placed_by_tarq;
		fw->flags.has_ewmh_wm_icon_hint = save.flags.has_ewmh_wm_icon_hint;
		fw->ewmh_mini_icon_width = save.ewmh_mini_icon_width;
		fw->ewmh_mini_icon_height = save.ewmh_mini_icon_height;
		fw->ewmh_icon_width = save.ewmh_icon_width;
		fw->ewmh_icon_height = save.ewmh_icon_height;
		fw->ewmh_hint_desktop = save.ewmh_hint_desktop;
		EWMH_SetWMState(&save, True);
		fw->flags.has_ewmh_init_fullscreen_state = save.flags.has_ewmh_init_fullscreen_state;
		fw->flags.has_ewmh_init_hidden_state = save.flags.has_ewmh_init_hidden_state;
		fw->flags.has_ewmh_init_maxhoriz_state = save.flags.has_ewmh_init_maxhoriz_state;
		fw->flags.has_ewmh_init_maxvert_state = save.flags.has_ewmh_init_maxvert_state;
		fw->flags.has_ewmh_init_modal_state = save.flags.has_ewmh_init_modal_state;
		fw->flags.has_ewmh_init_shaded_state = save.flags.has_ewmh_init_shaded_state;
		fw->flags.has_ewmh_init_skip_pager_state = save.flags.has_ewmh_init_skip_pager_state;
		fw->flags.has_ewmh_init_skip_taskbar_state = save.flags.has_ewmh_init_skip_taskbar_state;
		fw->flags.has_ewmh_init_sticky_state = save.flags.has_ewmh_init_sticky_state;
		fw->flags.has_ewmh_init_wm_desktop = save.flags.has_ewmh_init_wm_desktop;
		fw->flags.common.user_states = save.flags.common.user_states;
	}
	fw->wins.client = w;
	fw->cmap_windows = nullptr;
	fw->mini_pixmap_file = nullptr;
	fw->mini_icon = nullptr;
	*pfw = fw;
}

void delete_client_context(TarqWindow *fw)
{
	XPointer p;
	if (XFindContext(dpy, fw->wins.client, TarqContext, &p) == 0 && (TarqWindow *)p == fw)
	{
		XDeleteContext(dpy, fw->wins.client, TarqContext);
	}
}

void CMD_Recapture(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Recapture");
}

void CMD_RecaptureWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "RecaptureWindow");
}
