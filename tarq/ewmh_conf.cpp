// Extended hints configuration: the commands EwmhNumberOfDesktops and EwmhBaseStruts, the bug option and the style options.
#include <strings.h>

#include <X11/Xutil.h>

#include "Parse.h"
#include "builtins.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "functable.h"
#include "icons.h"
#include "misc.h"
#include "screen.h"
#include "style.h"
#include "virtual.h"

// Two console commands and two option parsers that change the settings behind the extended hints.
// The commands check their numbers first, store them in the shared ewmhc record only when
// something differs, and then have the desk count or the work area worked out and published again.
// The bug option flips one bit in Scr.bo and rewrites the map state of windows on other desks. The
// style keywords touch no window: they set bits in the style record they are given, through a
// table of small functions.
void CMD_EwmhNumberOfDesktops(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val[2] = {0, 0};
	int num = GetIntegerArguments(action, nullptr, val, 2);
	// A second number of 0 means no maximum, so "4 0" passes and "4 6" passes, while "4 3" is
	// refused because the maximum would lie below the configured count.
	if ((num != 1 && num != 2) || val[0] < 1 || (num == 2 && val[1] < val[0] && val[1] != 0))
	{
		tarq_msg(ERR, "EwmhNumberOfDesktops", "Bad arguments to EwmhNumberOfDesktops");
		return;
	}
	bool is_changed = false;
	if (num == 2 && ewmhc.MaxDesktops != (CARD32)val[1])
	{
		ewmhc.MaxDesktops = (CARD32)val[1];
		is_changed = true;
	}
	else if (num == 1 && ewmhc.MaxDesktops != 0)
	{
		ewmhc.MaxDesktops = 0;
		is_changed = true;
	}
	if (ewmhc.NumberOfDesktops != (CARD32)val[0])
	{
		ewmhc.NumberOfDesktops = (CARD32)val[0];
		is_changed = true;
	}
	if (is_changed)
	{
		// Without this mark recount_desktops looks at the windows only when the published count
		// exceeds the configured one, so a change of the maximum alone could go unnoticed.
		ewmhc.NeedsToCheckDesk = 1;
		EWMH_SetNumberOfDesktops();
	}
}

void CMD_EwmhBaseStruts(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val[4] = {0, 0, 0, 0};
	// All four numbers must be there and none may be negative; zero is accepted and reserves
	// nothing on that edge.
	if (GetIntegerArguments(action, nullptr, val, 4) != 4 || val[0] < 0 || val[1] < 0 || val[2] < 0 || val[3] < 0)
	{
		tarq_msg(ERR, "CMD_EwmhBaseStruts", "EwmhBaseStruts needs four positive arguments");
		return;
	}
	ewmh_strut &b = ewmhc.BaseStrut;
	// Repeating the same struts ends here and spares the recomputing of the work areas.
	if (b.left == val[0] && b.right == val[1] && b.top == val[2] && b.bottom == val[3])
	{
		return;
	}
	// The numbers come in the order left, right, top, bottom, the same order the comparison above
	// uses.
	b = {val[0], val[1], val[2], val[3]};
	EWMH_UpdateWorkArea();
}

namespace {

// Windows on other desks are announced as iconic; with the workaround on, as normal.
void set_state_workaround(void)
{
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		// Windows on the current desk, sticky ones and those whose icon is unmapped keep the state
		// they have.
		if (t->Desk != Scr.CurrentDesk && !is_window_sticky_across_desks(t) && !t->flags.is_icon_unmapped)
		{
			SetMapStateProp(t, Scr.bo.do_enable_ewmh_iconic_state_workaround ? NormalState : IconicState);
		}
	}
}

} // namespace

int EWMH_BugOpts(char *opt, int toggle)
{
	if (opt == nullptr || strcasecmp(opt, "EWMHIconicStateWorkaround") != 0)
	{
		return 0;
	}
	unsigned was = Scr.bo.do_enable_ewmh_iconic_state_workaround;
	// For -1 the new value is the inverse of the old; otherwise just 1 gives on, so 5 gives off.
	unsigned now = (toggle == -1) ? !was : (toggle == 1);
	Scr.bo.do_enable_ewmh_iconic_state_workaround = now;
	// The windows are rewritten only on a real change, and after the bit is stored, because
	// set_state_workaround reads it from Scr.bo.
	if (now != was)
	{
		set_state_workaround();
	}
	return 1;
}

namespace {

// One extended-hint style option: its keyword and how it records itself.
const struct
{
	// Compared as a whole word, without regard to case.
	const char *keyword;
	// Opposite keywords share one bit: EWMHDonateIcon with on 1 and EWMHDontDonateIcon with on 0
	// both store 1. The state and strut bits are kept as "ignore", so their Use keywords store
	// !on. The working area rows pick a mode from 0 to 2 and pay no heed to on.
	void (*record)(window_style *ps, int on);
} ewmh_style_options[] = {
	{"EWMHDonateIcon", [](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_donate_icon, on); }},
	{"EWMHDontDonateIcon", [](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_donate_icon, !on); }},
	{"EWMHDonateMiniIcon",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_donate_mini_icon, on); }},
	{"EWMHDontDonateMiniIcon",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_donate_mini_icon, !on); }},
	{"EWMHMaximizeIgnoreWorkingArea",
		[](window_style *ps, int) { STYLE_RECORD(ps, common.s.ewmh_maximize_mode, 0); }},
	{"EWMHMaximizeUseWorkingArea", [](window_style *ps, int) { STYLE_RECORD(ps, common.s.ewmh_maximize_mode, 1); }},
	{"EWMHMaximizeUseDynamicWorkingArea",
		[](window_style *ps, int) { STYLE_RECORD(ps, common.s.ewmh_maximize_mode, 2); }},
	{"EWMHMiniIconOverride",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_mini_icon_override, on); }},
	{"EWMHNoMiniIconOverride",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_mini_icon_override, !on); }},
	{"EWMHPlacementIgnoreWorkingArea", [](window_style *ps, int) { STYLE_RECORD(ps, ewmh_placement_mode, 0); }},
	{"EWMHPlacementUseWorkingArea", [](window_style *ps, int) { STYLE_RECORD(ps, ewmh_placement_mode, 1); }},
	{"EWMHPlacementUseDynamicWorkingArea", [](window_style *ps, int) { STYLE_RECORD(ps, ewmh_placement_mode, 2); }},
	{"EWMHUseStackingOrderHints",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_use_stacking_hints, on); }},
	{"EWMHIgnoreStackingOrderHints",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_use_stacking_hints, !on); }},
	{"EWMHUseStateHints",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_ignore_state_hints, !on); }},
	{"EWMHIgnoreStateHints",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_ignore_state_hints, on); }},
	{"EWMHUseStrutHints",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_ignore_strut_hints, !on); }},
	{"EWMHIgnoreStrutHints",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_ignore_strut_hints, on); }},
	{"EWMHIgnoreWindowType",
		[](window_style *ps, int on) { STYLE_RECORD(ps, common.s.do_ewmh_ignore_window_type, on); }},
};

} // namespace

int EWMH_CMD_Style(char *token, window_style *ptmpstyle, int on)
{
	if (token == nullptr)
	{
		return 0;
	}
	// A new keyword needs just a row in the table; the first match ends the search.
	for (const auto &row : ewmh_style_options)
	{
		if (strcasecmp(token, row.keyword) == 0)
		{
			row.record(ptmpstyle, on);
			return 1;
		}
	}

	return 0;
}
