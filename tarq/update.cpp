// Applying style changes to windows: the update pass of the main loop, the fixed order of its steps, UpdateStyles and redecoration after ChangeDecor.
#include "update.h"

#include <string.h>

#include "builtins.h"
#include "client_lists.h"
#include "cursor.h"
#include "decor.h"
#include "ewmh.h"
#include "execcontext.h"
#include "focus.h"
#include "focus_policy.h"
#include "frame.h"
#include "frame_windows.h"
#include "functable.h"
#include "geometry.h"
#include "gnome.h"
#include "Grab.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "add_window.h"
#include "borders.h"
#include "screen.h"
#include "stack.h"
#include "style.h"
#include "ewmh_icons.h"
#include "style_change.h"
#include "window_commands.h"
#include "window_setup.h"
#include "placement_memory.h"

// Services of the desktop, stacking and hints code that this pass calls.
void handle_stick(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle_page, int toggle_desk,
	int do_not_draw, int do_silently);
void EWMH_UpdateWorkArea(void);
void EWMH_SetAllowedActions(TarqWindow *fw);

namespace
{

// The style's mini icon again; modules hear of a mini icon that went away.
void change_mini_icon(TarqWindow *fw, window_style *pstyle)
{
	// The presence of the old mini icon has to be noted before destroy_mini_icon runs. Only a
	// change from some picture to none sends the extra packet with a null picture and an empty
	// name.
	TarqPicture *old = fw->mini_icon;
	bool had = old != nullptr;
	destroy_mini_icon(fw);
	setup_mini_icon(fw, pstyle);
	broadcast_mini_icon(fw);
	if (had && fw->mini_icon == nullptr)
	{
		BroadcastTarqPicture(M_MINI_ICON, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw, nullptr, "");
	}
}

void change_icon_boxes(TarqWindow *fw, window_style *pstyle)
{
	destroy_icon_boxes(fw);
	setup_icon_boxes(fw, pstyle);
}

void change_icon(TarqWindow *fw, window_style *pstyle)
{
	destroy_icon(fw);
	setup_icon(fw, pstyle);
}

// The old copy of the window and the new button set, made once per apply_window_updates.
struct old_copy_t
{
	// The window as it was before its style and decorations were set up again. It holds nothing
	// useful until made is true, so need_old_copy has to run before a read.
	TarqWindow win;
	short buttons;
	bool made;
};

// Several steps of one pass need the old window, but init_style may run only once in it. A second
// run would copy the window that has already been changed, and keep_client_area would then strip
// the wrong borders.
void need_old_copy(old_copy_t *old, TarqWindow *t, window_style *pstyle)
{
	if (!old->made)
	{
		init_style(&old->win, t, pstyle, &old->buttons);
		old->made = true;
	}
}

// Keeps the client area in place while the decorations change (redecoration or a new title direction).
void keep_client_area(TarqWindow *t, update_win *flags, window_style *pstyle, old_copy_t *old, rectangle *target)
{
	if (flags->do_redecorate)
	{
		need_old_copy(old, t, pstyle);
		change_auxiliary_windows(t, old->buttons);
		int gravity = old->win.hints.win_gravity;
		rectangle naked;
		// The old borders are taken off the normal geometry with the old copy, and the new borders
		// are put on with the same gravity. It is therefore the client area that stays in place,
		// not the outer edge of the frame.
		gravity_get_naked_geometry(gravity, &old->win, &naked, &t->g.normal);
		gravity_translate_to_northwest_geometry_no_bw(gravity, &old->win, &naked, &naked);
		gravity_add_decoration(gravity, t, &t->g.normal, &naked);
		if (t->flags.is_maximized)
		{
			gravity_get_naked_geometry(NorthWestGravity, &old->win, &naked, &t->g.max);
			gravity_translate_to_northwest_geometry_no_bw(NorthWestGravity, &old->win, &naked, &naked);
			gravity_add_decoration(NorthWestGravity, t, &t->g.max, &naked);
			// max_offset follows the change in distance between the normal and the maximized
			// position. If normal.x - max.x was 100 before and is 95 now, off_x is -5 and is added
			// to max_offset.x.
			int off_x = (t->g.normal.x - t->g.max.x) - (old->win.g.normal.x - old->win.g.max.x);
			int off_y = (t->g.normal.y - t->g.max.y) - (old->win.g.normal.y - old->win.g.max.y);
			t->g.max_offset.x += off_x;
			t->g.max_offset.y += off_y;
		}
	}
	if (flags->do_update_title_dir)
	{
		size_borders before, after;
		// The borders are measured once with the old title direction and once with the new one, so
		// the flag and the title geometry must change between the two calls. A title 20 pixels
		// thick that goes from the top to the left gives dw = 20 and dh = -20.
		get_window_borders(t, &before);
		t->flags.common.title_dir = pstyle->flags.common.title_dir;
		setup_title_geometry(t, pstyle);
		get_window_borders(t, &after);
		int dw = after.total_size.width - before.total_size.width;
		int dh = after.total_size.height - before.total_size.height;
		gravity_resize(t->hints.win_gravity, &t->g.normal, dw, dh);
		gravity_constrain_size(t->hints.win_gravity, t, &t->g.normal, 0);
		if (t->flags.is_maximized)
		{
			gravity_resize(t->hints.win_gravity, &t->g.max, dw, dh);
			gravity_constrain_size(t->hints.win_gravity, t, &t->g.max, 2);
		}
	}
	// The stored geometries are positions on the desk, while the frame is set up relative to the
	// viewport. The target is therefore worked out again from whichever geometry is in use, and
	// for a shaded window it is then reduced to the shaded size.
	rectangle in_use = t->flags.is_maximized ? t->g.max : t->g.normal;
	get_relative_geometry(target, &in_use);
	if (t->flags.is_window_shaded)
	{
		if (t->flags.used_title_dir_for_shading)
		{
			t->flags.shaded_dir = t->flags.common.title_dir;
		}
		rectangle big = *target;
		get_shaded_geometry(t, target, &big);
	}
	flags->do_setup_frame = 1;
	flags->do_redraw_decoration = 1;
}

} // namespace

// The whole window is copied before the style touches it. The copy gives callers the old geometry
// and borders, and it supplies the sticky flags and user states that are put back after
// setup_style_and_decor.
void init_style(TarqWindow *old_t, TarqWindow *t, window_style *pstyle, short *pbuttons)
{
	*old_t = *t;
	setup_style_and_decor(t, pstyle, pbuttons);
	window_list_skip_changed(t);
	// stickiness and user states are window state, not style
	t->flags.common.is_sticky_across_pages = old_t->flags.common.is_sticky_across_pages;
	t->flags.common.is_sticky_across_desks = old_t->flags.common.is_sticky_across_desks;
	t->flags.common.user_states = old_t->flags.common.user_states;
	placement_window_changed(t);
}

// The numbered steps talk to each other through flags: an early step raises a flag that a later
// one tests, so a step must stand before those that use what it sets. flags is changed on the way
// and has to be filled anew for each window. target carries the wanted frame rectangle from step 1
// to step 16.
void apply_window_updates(TarqWindow *t, update_win *flags, window_style *pstyle, TarqWindow *focus_w)
{
	old_copy_t old = {};
	// 1
	rectangle target = t->g.frame;
	// 2
	t->flags.common.user_states &= ~pstyle->flag_mask.common.user_states;
	// Only the states named in the style's mask change. With states 0110, mask 0011 and style
	// value 0001, the line above leaves 0100 and this one makes it 0101.
	t->flags.common.user_states |= pstyle->flags.common.user_states;
	// 3
	if (flags->do_setup_focus_policy)
	{
		focus_grab_buttons(t);
		if (t == focus_w && !fpol_query_allow_user_focus(&t->flags.common.s.focus_policy))
		{
			// This clears only the local parameter, so the remaining steps treat t as unfocused
			// and draw it that way. The caller's own focus_w still names the window.
			focus_w = nullptr;
			if (Scr.Hilite == t)
			{
				Scr.Hilite = nullptr;
			}
			flags->do_redraw_decoration = 1;
		}
	}
	// 4
	if (flags->do_update_gnome_styles && !pstyle->flags.common.s.do_ignore_gnome_hints)
	{
		GNOME_GetStyle(t, pstyle);
	}
	// 5
	if (flags->do_update_window_grabs)
	{
		focus_grab_buttons(t);
	}
	// 6
	if (flags->do_redecorate_transient && t->flags.is_transient)
	{
		flags->do_redecorate = 1;
		flags->do_update_window_font = 1;
	}
	// 7
	if (flags->do_update_stick_icon || flags->do_update_stick)
	{
		exec_context_changes_t ecc = {};
		ecc.w.fw = t;
		ecc.w.w = FW_W_FRAME(t);
		ecc.w.wcontext = C_FRAME;
		const exec_context_t *exc = exc_create_context(&ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
		// handle_stick takes a modifiable char pointer, so it gets a local array instead of a
		// string literal.
		char empty[] = "";
		// The stickiness of the icon matters only while the window is iconified and is not itself
		// sticky. In other cases a pending change of the window's own stickiness is applied
		// instead.
		if (flags->do_update_stick_icon && t->flags.is_iconified && !t->flags.common.is_sticky_across_pages &&
			!t->flags.common.is_sticky_across_desks)
		{
			if (pstyle->flags.common.s.is_icon_sticky_across_pages || pstyle->flags.common.s.is_icon_sticky_across_desks)
			{
				handle_stick(nullptr, exc, empty, pstyle->flags.common.s.is_icon_sticky_across_pages,
					pstyle->flags.common.s.is_icon_sticky_across_desks, 1, 1);
			}
			else
			{
				handle_stick(nullptr, exc, empty, 0, 0, 1, 0);
			}
			flags->do_update_icon_title = 1;
		}
		else if (flags->do_update_stick)
		{
			handle_stick(nullptr, exc, empty, pstyle->flags.common.is_sticky_across_pages,
				pstyle->flags.common.is_sticky_across_desks, 0, 0);
		}
		exc_destroy_context(exc);
	}
	// 8
	if (flags->do_update_mini_icon)
	{
		// A mini icon that came from the client's hints stays unless the style overrides it. If it
		// can't be set again from those hints, the mark is cleared and the style's mini icon takes
		// its place.
		if (!t->flags.has_ewmh_mini_icon || pstyle->flags.common.s.do_ewmh_mini_icon_override)
		{
			change_mini_icon(t, pstyle);
		}
		else if (!EWMH_SetIconFromWMIcon(t, nullptr, 0, True))
		{
			t->flags.has_ewmh_mini_icon = 0;
			change_mini_icon(t, pstyle);
		}
	}
	// 9
	if (flags->do_update_visible_window_name)
	{
		setup_visible_name(t, False);
		BroadcastName(M_VISIBLE_NAME, FW_W(t), FW_W_FRAME(t), (unsigned long)t, t->visible_name);
		EWMH_SetVisibleName(t, False);
	}
	// 10
	if (flags->do_update_visible_icon_name)
	{
		setup_visible_name(t, True);
		BroadcastName(MX_VISIBLE_ICON_NAME, FW_W(t), FW_W_FRAME(t), (unsigned long)t, t->visible_icon_name);
		EWMH_SetVisibleName(t, True);
	}
	// 11
	if (flags->do_update_window_font || flags->do_update_window_font_height)
	{
		// The copy must be taken before the font changes, because step 13 needs the borders that
		// belonged to the old font. Its own call of need_old_copy then finds the copy already
		// made.
		need_old_copy(&old, t, pstyle);
		setup_window_font(t, pstyle, flags->do_update_window_font);
		flags->do_redecorate = 1;
	}
	// 12
	if (flags->do_update_title_text_dir)
	{
		flags->do_redecorate = 1;
	}
	// 13
	if (flags->do_redecorate || flags->do_update_title_dir)
	{
		keep_client_area(t, flags, pstyle, &old, &target);
	}
	// 14
	if (flags->do_update_rotated_title && t->title_text_rotation != 0)
	{
		flags->do_setup_frame = 1;
		flags->do_redraw_decoration = 1;
	}
	// 15
	if (flags->do_resize_window)
	{
		// The limits of the new style have to be in place before any geometry is constrained.
		// target is constrained too, since step 16 sets up the frame from it and not from the
		// stored geometries.
		setup_frame_size_limits(t, pstyle);
		gravity_constrain_size(t->hints.win_gravity, t, &t->g.normal, 0);
		if (t->flags.is_maximized)
		{
			gravity_constrain_size(t->hints.win_gravity, t, &t->g.max, 2);
		}
		gravity_constrain_size(t->hints.win_gravity, t, &target, 0);
		flags->do_setup_frame = 1;
		flags->do_redraw_decoration = 1;
	}
	// 16
	if (flags->do_setup_frame)
	{
		setup_title_geometry(t, pstyle);
		// flush_window_updates has taken the focus away by now, so drawing code that asks for the
		// focus window would find the wrong one. The window that had the focus is put in for the
		// duration of the call; step 29 does the same.
		TarqWindow *saved = get_focus_window();
		set_focus_window(focus_w);
		frame_force_setup_window(t, target.x, target.y, target.width, target.height, True);
		set_focus_window(saved);
		GNOME_SetWinArea(t);
		EWMH_SetFrameStrut(t);
	}
	// 17
	if (flags->do_update_window_color)
	{
		// The normal colours show only on a window without the focus, the highlight colours of
		// step 18 only on the focused one. A redraw is asked for just where the change can be
		// seen; steps 19 and 20 do the same for icon titles.
		if (t != focus_w)
		{
			flags->do_redraw_decoration = 1;
		}
		update_window_color_style(t, pstyle);
	}
	// 18
	if (flags->do_update_window_color_hi)
	{
		if (t == focus_w)
		{
			flags->do_redraw_decoration = 1;
		}
		update_window_color_hi_style(t, pstyle);
		// The focus packet of step 38 carries the highlight colours, so modules need it again when
		// these change although the focus stays where it is.
		flags->do_broadcast_focus = 1;
	}
	// 19
	if (flags->do_update_icon_title_cs_hi)
	{
		if (t == focus_w && t->flags.is_iconified)
		{
			flags->do_redraw_icon = 1;
		}
		update_icon_title_cs_hi_style(t, pstyle);
	}
	// 20
	if (flags->do_update_icon_title_cs)
	{
		if (t != focus_w && t->flags.is_iconified)
		{
			flags->do_redraw_icon = 1;
		}
		update_icon_title_cs_style(t, pstyle);
	}
	// 21
	if (flags->do_update_icon_background_cs)
	{
		int old_cs = t->icon_background_cs;
		update_icon_background_cs_style(t, pstyle);
		// A switch between a negative and a non-negative colorset, such as -1 to 3, rebuilds the
		// icon in step 25. A change from 3 to 5 only redraws it.
		if ((old_cs < 0) != (t->icon_background_cs < 0))
		{
			flags->do_update_icon = 1;
		}
		else
		{
			flags->do_redraw_icon = 1;
		}
	}
	// 22
	if (flags->do_update_icon_size_limits)
	{
		setup_icon_size_limits(t, pstyle);
		flags->do_update_icon = 1;
	}
	// 23
	if (flags->do_update_icon_font)
	{
		need_old_copy(&old, t, pstyle);
		setup_icon_font(t, pstyle, 1);
		flags->do_update_icon_title = 1;
	}
	// 24
	if (flags->do_update_icon_boxes)
	{
		change_icon_boxes(t, pstyle);
	}
	// 25
	if (flags->do_update_icon)
	{
		// change_icon builds the icon from these parameters, so they are set first. The new icon
		// makes a separate title update or redraw needless, but it has to be placed and published
		// again, which steps 28 and 33 do.
		setup_icon_background_parameters(t, pstyle);
		setup_icon_title_parameters(t, pstyle);
		change_icon(t, pstyle);
		flags->do_update_icon_placement = 1;
		flags->do_update_ewmh_icon = 1;
		flags->do_update_icon_title = 0;
		flags->do_redraw_icon = 0;
	}
	// 26
	if (flags->do_redraw_icon)
	{
		DrawIconWindow(t, True, True, False, True, nullptr);
		flags->do_redraw_decoration = 0;
		flags->do_update_icon_title = 0;
	}
	// 27
	if (flags->do_update_icon_title)
	{
		RedoIconName(t);
	}
	// 28
	if (flags->do_update_icon_placement && t->flags.is_iconified)
	{
		initial_window_options_t win_opts;
		memset(&win_opts, 0, sizeof(win_opts));
		// The iconified mark is taken off so that Iconify treats the window as one still to be
		// iconified and goes through the placement again, here with all options zero.
		t->flags.is_iconified = 0;
		Iconify(t, &win_opts);
		flags->do_redraw_decoration = 0;
	}
	// 29
	if (flags->do_redraw_decoration)
	{
		TarqWindow *saved = get_focus_window();
		set_focus_window(focus_w);
		if (t->flags.is_iconified)
		{
			DrawIconWindow(t, True, True, False, False, nullptr);
		}
		else
		{
			border_redraw_decorations(t);
		}
		set_focus_window(saved);
	}
	// 30
	if (flags->do_update_frame_attributes)
	{
		setup_frame_attributes(t, pstyle);
	}
	// 31
	if (flags->do_update_ewmh_state_hints)
	{
		EWMH_SetWMState(t, False);
	}
	// 32
	if (flags->do_update_modules_flags)
	{
		BroadcastConfig(M_CONFIGURE_WINDOW, t);
	}
	// 33
	if (flags->do_update_ewmh_icon || flags->do_update_ewmh_mini_icon)
	{
		EWMH_DoUpdateWmIcon(t, flags->do_update_ewmh_mini_icon, flags->do_update_ewmh_icon);
	}
	// 34
	if (flags->do_update_placement_penalty)
	{
		setup_placement_penalty(t, pstyle);
	}
	// 35
	if (flags->do_update_working_area)
	{
		EWMH_UpdateWorkArea();
	}
	// 36
	if (flags->do_update_ewmh_stacking_hints)
	{
		if (pstyle->flags.common.s.do_ewmh_use_stacking_hints)
		{
			// ewmh_normal_layer keeps the layer to go back to. A window on layer 4 with hint layer
			// 6 stores 4 and moves to 6; once the style stops using the hints, the branch below
			// returns it to 4. Zero means that no layer was stored.
			if (t->ewmh_hint_layer > 0 && t->ewmh_hint_layer != t->layer)
			{
				t->ewmh_normal_layer = t->layer;
				new_layer(t, t->ewmh_hint_layer);
			}
		}
		else if (t->ewmh_hint_layer > 0 && t->ewmh_normal_layer != 0)
		{
			new_layer(t, t->ewmh_normal_layer);
		}
	}
	// 37
	if (flags->do_update_ewmh_allowed_actions)
	{
		EWMH_SetAllowedActions(t);
	}
	// 38
	if (flags->do_broadcast_focus && Scr.Hilite == t)
	{
		BroadcastPacket(M_FOCUS_CHANGE, 5, (long)FW_W(Scr.Hilite), (long)FW_W_FRAME(Scr.Hilite), (long)0,
			(long)Scr.Hilite->hicolors.fore, (long)Scr.Hilite->hicolors.back);
	}
	// 39
	if (flags->do_refresh && !t->flags.is_iconified)
	{
		refresh_window(FW_W_FRAME(t), False);
	}
	// 40
	setup_numeric_vals(t, pstyle);
	// 41
	if (flags->do_update_cr_motion_method)
	{
		unsigned m = pstyle->flags.ws_cr_motion_method;
		// A style value of 0 leaves a detected method alone, and values above 2 are ignored. Any
		// value that is taken also clears the mark of detection.
		if (!(m == 0 && t->flags.was_cr_motion_method_detected) && m <= 2)
		{
			t->flags.cr_motion_method = m;
			t->flags.was_cr_motion_method_detected = 0;
		}
	}
	// 42
	if (flags->do_update_layer)
	{
		// Being after step 36, this decides the layer when both flags are set. Without a layer in
		// the style the window is given its present one.
		new_layer(t, pstyle->flags.use_layer ? pstyle->layer : get_layer(t));
	}
}

void flush_window_updates(void)
{
	// 1
	int is_grabbed = GrabEm(CRS_WAIT, 4);
	MyXGrabServer(dpy);
	// 2
	TarqWindow *focus_w = get_focus_window();
	// The focus is off while the windows change and is set again with force in step 5. The window
	// was read first, because get_focus_window would no longer return it.
	_DeleteFocus(False);
	// 3
	if (Scr.flags.has_default_font_changed || Scr.flags.has_default_color_changed)
	{
		ApplyDefaultFontAndColors();
	}
	// 4
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		update_win flags;
		window_style style;
		memset(&flags, 0, sizeof(flags));
		memset(&style, 0, sizeof(style));
		// The check fills in the changes that concern this window and its merged style. The tests
		// below add changes that come from the screen or the decor, and the style has to be freed
		// after use.
		check_window_style_change(t, &flags, &style);
		window_list_skip_changed(t);
		if (Scr.flags.has_xinerama_state_changed)
		{
			flags.do_update_icon_boxes = 1;
			flags.do_update_icon_placement = 1;
		}
		if (Scr.flags.has_nr_buttons_changed)
		{
			flags.do_redecorate = 1;
		}
		if (t->decor != nullptr && t->decor->flags.has_changed)
		{
			flags.do_redecorate = 1;
			flags.do_update_window_font_height = 1;
		}
		if (Scr.flags.has_default_font_changed && !t->flags.common.has_icon_font)
		{
			flags.do_update_icon_font = 1;
		}
		if (Scr.flags.has_default_font_changed && !t->flags.common.has_window_font)
		{
			flags.do_update_window_font = 1;
		}
		if (t->decor != nullptr && t->decor->flags.has_title_height_changed)
		{
			flags.do_update_window_font_height = 1;
		}
		if (Scr.flags.has_mouse_binding_changed)
		{
			flags.do_update_window_grabs = 1;
		}
		apply_window_updates(t, &flags, &style, focus_w);
		free_looked_up_style(&style);
	}
	// 5
	if (focus_w != nullptr)
	{
		_SetFocusWindow(focus_w, False, FOCUS_SET_FORCE, False);
		if (Scr.flags.has_mouse_binding_changed)
		{
			// The grabs made inside the loop were set while no window had the focus, so the
			// focused window gets them again now that the focus is back.
			focus_grab_buttons(focus_w);
		}
	}
	else
	{
		_DeleteFocus(True);
	}
	// 6
	reset_style_changes();
	// The marks may be cleared only after the loop, since every window tests them. Clearing one
	// earlier would leave the rest of the windows without the change.
	reset_decor_changes();
	Scr.flags.do_need_window_update = 0;
	Scr.flags.has_default_font_changed = 0;
	Scr.flags.has_default_color_changed = 0;
	Scr.flags.has_mouse_binding_changed = 0;
	Scr.flags.has_nr_buttons_changed = 0;
	Scr.flags.has_xinerama_state_changed = 0;
	// 7
	MyXUngrabServer(dpy);
	if (is_grabbed)
	{
		UngrabEm(4);
	}
}

void apply_decor_change(TarqWindow *fw)
{
	if (FW_W_FRAME(fw) == None)
	{
		// not framed yet: the frame is built with the new decor
		return;
	}
	window_style style;
	update_win flags;
	memset(&style, 0, sizeof(style));
	memset(&flags, 0, sizeof(flags));
	lookup_style(fw, &style);
	flags.do_redecorate = 1;
	flags.do_update_window_font_height = 1;
	// Unlike the full pass, this one leaves the focus where it is, so the present focus window can
	// be handed on directly.
	apply_window_updates(fw, &flags, &style, get_focus_window());
	free_looked_up_style(&style);
}

void CMD_UpdateStyles(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	// Changes that are pending are applied at once instead of at the next turn of the main loop.
	// The flush clears the flag, so the same work isn't done twice.
	if (Scr.flags.do_need_window_update)
	{
		flush_window_updates();
	}
}
