// Focus policy records: the default policy and the queries the focus code and the style update ask of it.
#pragma once

#include "tarq.h"

// Why the focus is set.
typedef enum
{
	FOCUS_SET_BY_CLICK_CLIENT = 0,
	FOCUS_SET_BY_CLICK_DECOR = 1,
	FOCUS_SET_BY_CLICK_ICON = 2,
	FOCUS_SET_BY_ENTER = 3,
	FOCUS_SET_BY_PROGRAM = 4,
	FOCUS_SET_BY_FUNCTION = 5,
	FOCUS_SET_FORCE = 6
} fpol_set_focus_by_t;

// Clears the record and sets the default policy.
void fpol_init_default_fp(focus_policy_t *fp);
// 1 when the policy lets the focus be set for this reason.
int fpol_query_allow_set_focus(const focus_policy_t *fpol, fpol_set_focus_by_t set_by_mode);
// 1 when the user can focus the window at all (client or decor click, entering, a command).
Bool fpol_query_allow_user_focus(const focus_policy_t *fpol);
// Given a change mask: 1 when a bit that matters to the window's focus set-up changed.
int fpol_is_policy_changed(const focus_policy_t *fpol);
