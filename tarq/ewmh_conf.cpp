// Extended window manager hints configuration: the commands (which report that they are not available yet) and the style options.
#include <strings.h>

#include "builtins.h"
#include "ewmh.h"
#include "functable.h"
#include "style.h"

void CMD_EwmhBaseStruts(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EwmhBaseStruts");
}

void CMD_EwmhNumberOfDesktops(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EwmhNumberOfDesktops");
}

namespace {

// One extended-hint style option: its keyword and how it records itself.
const struct
{
	const char *keyword;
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
