// Style change detection: translating a window's changed style options into update requests, colorset marks and window colours.
#include "style_change.h"

#include <string.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "focus_policy.h"
#include "gnome.h"
#include "screen.h"
#include "style.h"

// Works out what a window has to redo after its style changed, and what colours it gets.
// check_window_style_change looks up the merged style, folds the changed common.s bits into the
// window and hands the change mask to this function, which maps groups of changed options to
// request bits. Bits are set here but not cleared, so the caller must start from a zeroed
// update_win. update_style_colorset comes earlier in that path: it sets change bits on styles that
// use a colorset, so that colour requests follow. The update functions at the end copy colours and
// colorset numbers into the window.
void style_change_requests(const window_style *style, const window_flags *wflags, update_win *flags)
{
	// A bit in c says that the option changed, not what it is now. Where the new value matters,
	// the code also reads style->flags, as for use_parent_relative and do_ignore_gnome_hints.
	const style_flags &c = style->change_mask;
	const auto &cs = c.common.s;
	const bool mini_icon = c.has_mini_icon || cs.do_ewmh_mini_icon_override;
	const bool icon = c.has_icon || cs.icon_override;
	const bool icon_title = cs.has_no_icon_title || cs.is_icon_suppressed;
	const bool size_limits = c.has_min_window_size || c.has_max_window_size;
	// the decoration group: from has_no_border to is_button_disabled
	const bool decoration = c.common.has_no_border || c.has_border_width || c.has_handle_width || c.has_mwm_decor ||
		c.has_mwm_functions || c.has_no_handles || c.is_button_disabled;
	const bool fixed = cs.is_fixed || cs.is_fixed_ppos || cs.is_size_fixed || cs.is_psize_fixed || cs.has_override_size;

	if (cs.has_mwm_border || cs.has_mwm_buttons || mini_icon || c.has_decor || c.has_no_title || c.has_ol_decor ||
		decoration || cs.use_indexed_window_name)
		flags->do_redecorate = 1;
	if (c.do_decorate_transient)
		flags->do_redecorate_transient = 1;
	if (cs.has_stippled_title || cs.has_no_sticky_stippled_title || cs.has_stippled_icon_title ||
		cs.has_no_sticky_stippled_icon_title)
		flags->do_redraw_decoration = 1;
	// Switching the option on asks for a refresh; switching it off leads just to the frame
	// attribute request further down.
	if (c.use_parent_relative && style->flags.use_parent_relative)
		flags->do_refresh = 1;
	if (size_limits)
		flags->do_resize_window = 1;
	if (fpol_is_policy_changed(&cs.focus_policy))
		flags->do_setup_focus_policy = 1;
	if (c.ws_cr_motion_method)
		flags->do_update_cr_motion_method = 1;
	if (size_limits || decoration || fixed)
		flags->do_update_ewmh_allowed_actions = 1;
	if (cs.do_ewmh_donate_icon)
		flags->do_update_ewmh_icon = 1;
	if (mini_icon || cs.do_ewmh_donate_mini_icon)
		flags->do_update_ewmh_mini_icon = 1;
	if (cs.do_ewmh_use_stacking_hints)
		flags->do_update_ewmh_stacking_hints = 1;
	if (cs.do_window_list_skip || cs.do_ewmh_ignore_state_hints)
		flags->do_update_ewmh_state_hints = 1;
	if (c.do_save_under || c.use_backing_store || c.use_parent_relative)
		flags->do_update_frame_attributes = 1;
	// Tests for the change to "hints are honoured again"; a change in the other direction makes no
	// request here.
	if (cs.do_ignore_gnome_hints && !style->flags.common.s.do_ignore_gnome_hints)
		flags->do_update_gnome_styles = 1;
	if (icon || c.has_icon_background_padding || c.has_icon_background_relief || c.has_icon_title_relief ||
		icon_title || c.has_icon_size_limits || c.has_icon_boxes || c.has_ol_decor)
		flags->do_update_icon = 1;
	if (c.use_icon_background_colorset)
		flags->do_update_icon_background_cs = 1;
	if (c.has_icon_boxes)
		flags->do_update_icon_boxes = 1;
	if (c.common.has_icon_font || icon || icon_title || c.has_ol_decor)
		flags->do_update_icon_font = 1;
	if (c.has_icon_size_limits)
		flags->do_update_icon_size_limits = 1;
	if (icon_title || c.has_ol_decor || cs.use_indexed_icon_name)
		flags->do_update_icon_title = 1;
	if (c.use_icon_title_colorset)
		flags->do_update_icon_title_cs = 1;
	if (c.use_icon_title_colorset_hi)
		flags->do_update_icon_title_cs_hi = 1;
	if (mini_icon)
		flags->do_update_mini_icon = 1;
	if (c.use_layer)
		flags->do_update_layer = 1;
	if (cs.do_window_list_skip || icon_title || size_limits || decoration || cs.do_ewmh_ignore_state_hints || fixed)
		flags->do_update_modules_flags = 1;
	if (c.has_placement_penalty || c.has_placement_percentage_penalty)
		flags->do_update_placement_penalty = 1;
	if (cs.use_title_decor_rotation)
		flags->do_update_rotated_title = 1;
	// The icon case is looked at when the window's own stickiness did not change. It then needs an
	// iconified window that is not itself sticky in the direction whose icon option changed.
	if (c.common.is_sticky_across_pages || c.common.is_sticky_across_desks)
		flags->do_update_stick = 1;
	else if (wflags->is_iconified &&
		((cs.is_icon_sticky_across_pages && !wflags->common.is_sticky_across_pages) ||
			(cs.is_icon_sticky_across_desks && !wflags->common.is_sticky_across_desks)))
		flags->do_update_stick_icon = 1;
	if (c.common.title_dir)
		flags->do_update_title_dir = 1;
	if (cs.is_left_title_rotated_cw || cs.is_right_title_rotated_cw || cs.is_top_title_rotated ||
		cs.is_bottom_title_rotated)
		flags->do_update_title_text_dir = 1;
	if (cs.use_indexed_icon_name)
		flags->do_update_visible_icon_name = 1;
	if (cs.use_indexed_window_name)
		flags->do_update_visible_window_name = 1;
	// Border colorset changes share this request because set_colours works out window and border
	// colours together, and the border falls back to the window's colours.
	if (c.has_color_fore || c.has_color_back || c.use_colorset || c.use_border_colorset)
		flags->do_update_window_color = 1;
	if (c.has_color_fore_hi || c.has_color_back_hi || c.use_colorset_hi || c.use_border_colorset_hi)
		flags->do_update_window_color_hi = 1;
	if (c.common.has_window_font || c.has_no_title)
		flags->do_update_window_font = 1;
	if (c.has_decor)
		flags->do_update_window_font_height = 1;
	if (cs.do_ewmh_ignore_strut_hints)
		flags->do_update_working_area = 1;
}

void check_window_style_change(TarqWindow *t, update_win *flags, window_style *ret_style)
{
	lookup_style(t, ret_style);
	// A window whose style was deleted must go on even when no remaining style is marked as
	// changed, since its old options have to be replaced.
	if (!ret_style->has_style_changed && !t->flags.is_style_deleted)
	{
		return;
	}
	// Comes before the byte merge below, so that the merge reads ret_style as GNOME_GetStyle
	// leaves it.
	if (ret_style->change_mask.common.s.do_ignore_gnome_hints && !ret_style->flags.common.s.do_ignore_gnome_hints)
	{
		GNOME_GetStyle(t, ret_style);
		flags->do_update_gnome_styles = 1;
	}
	// The three common.s blocks are walked as raw bytes, which the language allows through
	// unsigned char. The merge depends on the window, the style and the mask having the same
	// layout for this block.
	auto *win_s = reinterpret_cast<unsigned char *>(&t->flags.common.s);
	auto *style_s = reinterpret_cast<unsigned char *>(&ret_style->flags.common.s);
	const auto *mask_s = reinterpret_cast<const unsigned char *>(&ret_style->change_mask.common.s);
	if (t->flags.is_style_deleted)
	{
		// Sets every request, including ones that style_change_requests does not set, such as
		// do_setup_frame and do_broadcast_focus. The mask cannot tell which options went away with
		// the deleted style.
		memset(flags, 0xff, sizeof(*flags));
		// Cleared here so that the next check of this window goes back to the change mask instead
		// of a full update.
		t->flags.is_style_deleted = 0;
		memcpy(win_s, style_s, sizeof(t->flags.common.s));
		return;
	}
	// Bit by bit: the style's value where the style changed, the window's own value elsewhere.
	for (size_t i = 0; i < sizeof(t->flags.common.s); i++)
	{
		// With window bits 0110, style bits 1011 and mask 0011, the window keeps 01 in the upper
		// half, takes 11 in the lower half and ends as 0111.
		win_s[i] = (unsigned char)((win_s[i] & ~mask_s[i]) | (style_s[i] & mask_s[i]));
		// Copies the result back, so the caller sees the window's effective bits in ret_style. The
		// change mask stays as it was for the call below.
		style_s[i] = win_s[i];
	}
	style_change_requests(ret_style, &t->flags, flags);
}

void update_style_colorset(int colorset)
{
	// Goes through the whole list, because several styles can use the same colorset. The style's
	// values stay untouched; marking them as changed makes the next check ask for the colours
	// again although the number is the same.
	for (window_style *s = style_list_first(); s != nullptr; s = s->next)
	{
		bool used = false;
// use_bit names a member of both flags and change_mask. A matching number counts only while its
// use bit is set, because the number field may hold a leftover value.
#define MARK_IF_USED(use_bit, number) \
	if (s->flags.use_bit && s->number == colorset) \
	{ \
		s->change_mask.use_bit = 1; \
		used = true; \
	}
		MARK_IF_USED(use_colorset, colorset)
		MARK_IF_USED(use_colorset_hi, colorset_hi)
		MARK_IF_USED(use_border_colorset, border_colorset)
		MARK_IF_USED(use_border_colorset_hi, border_colorset_hi)
		MARK_IF_USED(use_icon_title_colorset, icon_title_colorset)
		MARK_IF_USED(use_icon_title_colorset_hi, icon_title_colorset_hi)
		MARK_IF_USED(use_icon_background_colorset, icon_background_colorset)
#undef MARK_IF_USED
		if (used)
		{
			s->has_style_changed = 1;
			Scr.flags.do_need_window_update = 1;
		}
	}
}

namespace
{

// The four colours of colorset cs; with no colorset at all (DefaultColorset -1 after the "*"
// style was destroyed) the default colours of the screen.
color_quad colorset_colours(int cs)
{
	color_quad q;
	// Numbers below zero and numbers at or above nColorsets both give a null pointer here, and so
	// the screen's standard colours.
	const colorset_t *c = cs >= 0 && cs < nColorsets ? &Colorset[cs] : nullptr;
	if (c != nullptr)
	{
		q.fore = c->fg;
		q.back = c->bg;
		q.hilight = c->hilite;
		q.shadow = c->shadow;
	}
	else
	{
		q.fore = Scr.StdFore;
		q.back = Scr.StdBack;
		q.hilight = Scr.StdHilite;
		q.shadow = Scr.StdShadow;
	}
	return q;
}

// Serves normal and hilighted colours alike. A colorset of the style beats colour names, and
// whatever neither provides comes from the default colorset.
void set_colours(bool use_cs, int style_cs, const char *fore_name, bool has_fore, const char *back_name,
	bool has_back, bool use_border_cs, int style_border_cs, int *ret_cs, color_quad *colors, int *ret_border_cs,
	color_quad *border_colors)
{
	// The default colorset can supply colours without being reported as the window's colorset:
	// without use_cs, ret_cs becomes -1 even though its colours are used.
	int cs = Scr.DefaultColorset;
	if (use_cs)
	{
		cs = style_cs;
		*ret_cs = cs;
	}
	else
	{
		*ret_cs = -1;
	}
	color_quad from_cs = colorset_colours(cs);
	// Foreground and background are decided separately, so a style that names just a foreground
	// still gets background, hilight and shadow from the colorset chosen above.
	colors->fore = (has_fore && fore_name != nullptr && !use_cs) ? GetColor(fore_name) : from_cs.fore;
	if (has_back && back_name != nullptr && !use_cs)
	{
		colors->back = GetColor(back_name);
		// A named background brings no relief colours of its own, so both are computed from it to
		// fit.
		colors->shadow = GetShadow(colors->back);
		colors->hilight = GetHilite(colors->back);
	}
	else
	{
		colors->back = from_cs.back;
		colors->hilight = from_cs.hilight;
		colors->shadow = from_cs.shadow;
	}
	if (use_border_cs)
	{
		*ret_border_cs = style_border_cs;
		// The border takes the relief colours and the background. Its fore member is not written
		// in either branch, so nothing should be read from it on the strength of this call.
		color_quad b = colorset_colours(style_border_cs);
		border_colors->hilight = b.hilight;
		border_colors->shadow = b.shadow;
		border_colors->back = b.back;
	}
	else
	{
		*ret_border_cs = -1;
		// Relies on colors being complete by now, which is why the border part has to come last.
		border_colors->hilight = colors->hilight;
		border_colors->shadow = colors->shadow;
		border_colors->back = colors->back;
	}
}

} // namespace

void update_window_color_style(TarqWindow *fw, window_style *pstyle)
{
	set_colours(pstyle->flags.use_colorset, pstyle->colorset, pstyle->fore_color_name, pstyle->flags.has_color_fore,
		pstyle->back_color_name, pstyle->flags.has_color_back, pstyle->flags.use_border_colorset,
		pstyle->border_colorset, &fw->cs, &fw->colors, &fw->border_cs, &fw->border_colors);
}

void update_window_color_hi_style(TarqWindow *fw, window_style *pstyle)
{
	set_colours(pstyle->flags.use_colorset_hi, pstyle->colorset_hi, pstyle->fore_color_name_hi,
		pstyle->flags.has_color_fore_hi, pstyle->back_color_name_hi, pstyle->flags.has_color_back_hi,
		pstyle->flags.use_border_colorset_hi, pstyle->border_colorset_hi, &fw->cs_hi, &fw->hicolors,
		&fw->border_cs_hi, &fw->border_hicolors);
}

void update_icon_title_cs_style(TarqWindow *fw, window_style *pstyle)
{
	// -1 stands for no colorset, as it does in set_colours.
	fw->icon_title_cs = pstyle->flags.use_icon_title_colorset ? pstyle->icon_title_colorset : -1;
}

void update_icon_title_cs_hi_style(TarqWindow *fw, window_style *pstyle)
{
	fw->icon_title_cs_hi = pstyle->flags.use_icon_title_colorset_hi ? pstyle->icon_title_colorset_hi : -1;
}

void update_icon_background_cs_style(TarqWindow *fw, window_style *pstyle)
{
	fw->icon_background_cs = pstyle->flags.use_icon_background_colorset ? pstyle->icon_background_colorset : -1;
}
