// Sticky windows: the Stick, StickAcrossPages and StickAcrossDesks commands and what a change of stickiness
// updates on screen, in the modules and in the window's hints.
#include <X11/Xlib.h>

#include "borders.h"
#include "ewmh.h"
#include "functable.h"
#include "functions.h"
#include "gnome.h"
#include "misc.h"
#include "module_packets.h"
#include "move_resize.h"
#include "screen.h"
#include "stick.h"
#include "virtual.h"
#include "Parse.h"
#include "vpacket.h"
#include "placement_memory.h"

namespace
{

// Steps a span (lo, hi) by whole multiples of step until it is no longer wholly beyond (ref_lo, ref_hi).
void align_span(int *lo, int *hi, int ref_lo, int ref_hi, int step)
{
	if (step <= 0)
	{
		return;
	}
	if (*lo >= ref_hi)
	{
		int n = (*lo - ref_hi) / step + 1;
		*lo -= n * step;
		*hi -= n * step;
	}
	else if (*hi <= ref_lo)
	{
		int n = (ref_lo - *hi) / step + 1;
		*lo += n * step;
		*hi += n * step;
	}
}

// True when the toggle asks for the state the window already has.
bool is_in_asked_state(int toggle, bool is_sticky)
{
	return (toggle == 1 && is_sticky) || (toggle == 0 && !is_sticky);
}

void __handle_stick_exit(TarqWindow *fw, int do_not_draw, int do_silently)
{
	if (!do_not_draw)
	{
		// the title and the button faces show stickiness
		border_draw_decorations(fw, PART_TITLEBAR, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
	}
	if (!do_silently)
	{
		BroadcastConfig(M_CONFIGURE_WINDOW, fw);
		EWMH_SetWMState(fw, False);
		EWMH_SetWMDesktop(fw);
		GNOME_SetHints(fw);
	}
}

} // namespace

void move_sticky_window_to_same_page(int *x11, int *x12, int *y11, int *y12, int x21, int x22, int y21, int y22)
{
	align_span(x11, x12, x21, x22, Scr.MyDisplayWidth);
	align_span(y11, y12, y21, y22, Scr.MyDisplayHeight);
}

int stick_across_pages(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle)
{
	(void)action;
	TarqWindow *fw = exc->w.fw;
	if (is_in_asked_state(toggle, fw->flags.common.is_sticky_across_pages))
	{
		return 0;
	}
	if (fw->flags.common.is_sticky_across_pages)
	{
		fw->flags.common.is_sticky_across_pages = 0;
		placement_window_changed(fw);
		return 1;
	}
	if (!IsRectangleOnThisPage(&fw->g.frame, Scr.CurrentDesk))
	{
		// as MoveToPage without arguments: onto the current page
		char empty[] = "";
		__move_window(cond_rc, exc, empty, 0, 1);
	}
	fw->flags.common.is_sticky_across_pages = 1;
	placement_window_changed(fw);
	return 1;
}

int stick_across_desks(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle)
{
	(void)cond_rc;
	(void)action;
	TarqWindow *fw = exc->w.fw;
	if (is_in_asked_state(toggle, fw->flags.common.is_sticky_across_desks))
	{
		return 0;
	}
	if (fw->flags.common.is_sticky_across_desks)
	{
		fw->flags.common.is_sticky_across_desks = 0;
		fw->Desk = Scr.CurrentDesk;
		placement_window_changed(fw);
		GNOME_SetDeskCount();
		GNOME_SetDesk(fw);
		return 1;
	}
	if (fw->Desk != Scr.CurrentDesk)
	{
		do_move_window_to_desk(fw, Scr.CurrentDesk);
	}
	fw->flags.common.is_sticky_across_desks = 1;
	placement_window_changed(fw);
	return 1;
}

void handle_stick_across_pages(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle,
	int do_not_draw, int do_silently)
{
	if (stick_across_pages(cond_rc, exc, action, toggle))
	{
		__handle_stick_exit(exc->w.fw, do_not_draw, do_silently);
	}
}

void handle_stick_across_desks(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle,
	int do_not_draw, int do_silently)
{
	if (stick_across_desks(cond_rc, exc, action, toggle))
	{
		__handle_stick_exit(exc->w.fw, do_not_draw, do_silently);
	}
}

void handle_stick(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle_page, int toggle_desk,
	int do_not_draw, int do_silently)
{
	// both changes are made, the desk first, whatever the first one did
	int did_change = stick_across_desks(cond_rc, exc, action, toggle_desk);
	did_change |= stick_across_pages(cond_rc, exc, action, toggle_page);
	if (did_change)
	{
		__handle_stick_exit(exc->w.fw, do_not_draw, do_silently);
	}
}

void CMD_Stick(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	int toggle = ParseToggleArgument(action, &action, -1, 0);
	if (toggle == -1 && fw->flags.common.is_sticky_across_desks != fw->flags.common.is_sticky_across_pages)
	{
		// sticky in one sense only: the toggle makes it sticky in neither
		toggle = 0;
	}
	handle_stick(cond_rc, exc, action, toggle, toggle, 0, 0);
}

void CMD_StickAcrossPages(F_CMD_ARGS)
{
	int toggle = ParseToggleArgument(action, &action, -1, 0);
	handle_stick_across_pages(cond_rc, exc, action, toggle, 0, 0);
}

void CMD_StickAcrossDesks(F_CMD_ARGS)
{
	int toggle = ParseToggleArgument(action, &action, -1, 0);
	handle_stick_across_desks(cond_rc, exc, action, toggle, 0, 0);
}
