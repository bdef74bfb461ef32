// Stand-in for the interactive window operations and desktop services not built yet: icons, outlines and animation; operations on windows are reported as not available.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "screen.h"
#include "stub_common.h"
#include "icons.h"
#include "move_resize.h"
#include "virtual.h"

void SetMapStateProp(const TarqWindow *fw, int state)
{
	unsigned long data[2];
	data[0] = (unsigned long)state;
	data[1] = fw->wins.icon_title_w;
	XChangeProperty(dpy, fw->wins.client, _XA_WM_STATE, _XA_WM_STATE, 32, PropModeReplace,
		(unsigned char *)data, 2);
}

void Iconify(TarqWindow *fw, initial_window_options_t *win_opts)
{
	(void)fw;
	(void)win_opts;
	STUB_NOT_AVAILABLE_ONCE("Iconify");
}

void clear_icon(TarqWindow *fw)
{
	fw->wins.icon_title_w = None;
	fw->wins.icon_pixmap_w = None;
	fw->iconPixmap = None;
	fw->icon_maskPixmap = None;
	fw->icon_alphaPixmap = None;
	fw->flags.is_pixmap_ours = 0;
	fw->flags.is_icon_ours = 0;
}

void DeIconify(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("DeIconify");
}

void ChangeIconPixmap(TarqWindow *fw)
{
	if (!fw->flags.is_iconified)
	{
		fw->flags.has_icon_changed = 1;
		return;
	}
	STUB_NOT_AVAILABLE_ONCE("ChangeIconPixmap");
}

void RedoIconName(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("RedoIconName");
}

void DrawIconWindow(TarqWindow *fw, Bool draw_title, Bool draw_pixmap, Bool focus_change, Bool reset_bg,
	XEvent *pev)
{
	(void)fw;
	(void)draw_title;
	(void)draw_pixmap;
	(void)focus_change;
	(void)reset_bg;
	(void)pev;
	STUB_NOT_AVAILABLE_ONCE("DrawIconWindow");
}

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

// There are no icon windows yet: nothing to place.
void AutoPlaceIcon(TarqWindow *t, initial_window_options_t *win_opts, Bool do_move_immediately)
{
	(void)t;
	(void)win_opts;
	(void)do_move_immediately;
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

// There are no icon windows yet.
int get_visible_icon_window_count(const TarqWindow *fw)
{
	(void)fw;
	return 0;
}

// ---------------------------------------------------------------------------
// Stickiness, layers and refreshing, called by the style-update pass.

#include "functions.h"

void handle_stick(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle_page, int toggle_desk,
	int do_not_draw, int do_silently)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	(void)toggle_page;
	(void)toggle_desk;
	(void)do_not_draw;
	(void)do_silently;
	STUB_NOT_AVAILABLE_ONCE("handle_stick");
}

