// Focus policy records: the default policy and the queries the focus code and the style update ask of it.
#include <string.h>

#include "focus_policy.h"

// Fields not set here stay 0 from the memset. The do_focus_click fields are among them, so by
// default entering a window focuses it and a click does not.
void fpol_init_default_fp(focus_policy_t *fp)
{
	memset(fp, 0, sizeof(*fp));
	fp->do_raise_unfocused_click.client = 1;
	fp->do_focus_enter = 1;
	fp->do_unfocus_leave = 1;
	fp->do_focus_by_program = 1;
	fp->do_focus_by_function = 1;
	fp->use_mouse_buttons = 7;
	fp->do_pass_focus_click = 1;
	fp->do_pass_raise_click = 1;
	fp->do_allow_func_focus_click = 1;
	fp->do_allow_func_raise_click = 1;
	fp->do_open_grabs_focus_transient = 1;
	fp->do_close_releases_focus_transient = 1;
}

int fpol_query_allow_set_focus(const focus_policy_t *fpol, fpol_set_focus_by_t set_by_mode)
{
	switch (set_by_mode)
	{
	case FOCUS_SET_BY_CLICK_CLIENT:
		return fpol->do_focus_click.client;
	case FOCUS_SET_BY_CLICK_DECOR:
		return fpol->do_focus_click.decor;
	case FOCUS_SET_BY_CLICK_ICON:
		return fpol->do_focus_click.icon;
	case FOCUS_SET_BY_ENTER:
		return fpol->do_focus_enter;
	case FOCUS_SET_BY_PROGRAM:
		return fpol->do_focus_by_program;
	case FOCUS_SET_BY_FUNCTION:
		return fpol->do_focus_by_function;
	// Ignores the record, so a forced request passes even when all its fields are 0.
	case FOCUS_SET_FORCE:
		return 1;
	}

	// A set_by value without a case above is refused.
	return 0;
}

// Icon clicks and focus by program don't count: a window that only a program may focus gives
// False, and HandleFocusIn then skips redrawing its decorations.
Bool fpol_query_allow_user_focus(const focus_policy_t *fpol)
{
	return (fpol->do_focus_click.client || fpol->do_focus_click.decor || fpol->do_focus_enter ||
		fpol->do_focus_by_function) ? True : False;
}

// Tests for set fields and compares with no default: a zeroed record gives 0, one fresh from
// fpol_init_default_fp gives 1. Fields not listed, such as do_pass_focus_click, have no effect.
int fpol_is_policy_changed(const focus_policy_t *fpol)
{
	return (fpol->do_focus_enter || fpol->do_unfocus_leave || fpol->do_focus_click.client ||
		fpol->do_focus_click.decor || fpol->do_focus_by_program || fpol->do_focus_by_function ||
		fpol->is_lenient || fpol->do_raise_focused_click.client || fpol->do_raise_focused_click.decor ||
		fpol->do_raise_unfocused_click.client || fpol->do_raise_unfocused_click.decor ||
		fpol->use_mouse_buttons || fpol->use_modifiers) ? 1 : 0;
}
