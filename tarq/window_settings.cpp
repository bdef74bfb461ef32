// Per-window settings copied from the merged style: flags and decor, fonts and title geometry, limits, layer, icon boxes, mini icon, icon names, grabs.
#include <string.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "add_window.h"
#include "bindings.h"
#include "ewmh.h"
#include "focus.h"
#include "geometry.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "style.h"
#include "icons.h"
#include "menuroot.h"
#include "PictureColor.h"
#include "window_setup.h"

#include "Bindings.h"
#include "PropertyBatch.h"
#include "Strings.h"
#include "safemalloc.h"
#include "Tlocale.h"
#include "XUtil.h"
#include "placement_memory.h"

// Copies what a merged style says into one managed window and releases it again.
// setup_style_and_decor copies the common flags, picks the decor, lets the hint readers and
// SelectDecor choose the decoration, then overrules them for transient and shaped windows. Fonts,
// icon boxes, mini icon and icon come as setup and destroy pairs, with flags or null pointers in
// the window recording what it holds. File names are kept as copies, while icon box lists are
// shared with the style and counted.
void setup_style_and_decor(TarqWindow *fw, window_style *pstyle, short *buttons)
{
	// Replaces the whole common block, so it must come before the adjustments below; the
	// has_no_border set for a shaped window would be lost otherwise.
	fw->flags.common = pstyle->flags.common;
	note_stacking_change(fw);
	focus_note_policy(fw);
	fw->wShaped = 0;
	if (TShapesSupported)
	{
		int b_shaped, c_shaped, xws, yws, xbs, ybs;
		unsigned int wws, hws, wbs, hbs;
		XShapeSelectInput(dpy, FW_W(fw), ShapeNotifyMask);
		if (TShapeQueryExtents(dpy, FW_W(fw), &b_shaped, &xws, &yws, &wws, &hws, &c_shaped, &xbs, &ybs, &wbs,
				&hbs))
		{
			fw->wShaped = b_shaped;
		}
	}
	// A decor marked as changed is kept when the style is applied again, unless the window has no
	// decor at all.
	if (!fw->flags.is_decor_changed || fw->decor == nullptr)
	{
		fw->decor = nullptr;
		for (TarqDecor *d = &Scr.DefaultDecor; d != nullptr; d = d->next)
		{
			if (StrEquals(d->tag, pstyle->decor_name))
			{
				fw->decor = d;
				break;
			}
		}
		if (fw->decor == nullptr)
		{
			fw->decor = &Scr.DefaultDecor;
		}
	}
	GetMwmHints(fw);
	GetOlHints(fw);
	fw->buttons = pstyle->flags.is_button_disabled;
	SelectDecor(fw, pstyle, buttons);
	// Comes after SelectDecor so that an undecorated transient loses title and handles whatever
	// was chosen there.
	if (fw->flags.is_transient && !pstyle->flags.do_decorate_transient)
	{
		fw->flags.has_handles = 0;
		fw->flags.has_title = 0;
	}
	if (fw->wShaped)
	{
		set_window_border_size(fw, fw->unshaped_boundary_width);
		fw->flags.common.has_no_border = 1;
		fw->flags.has_handles = 0;
	}
	setup_icon_background_parameters(fw, pstyle);
	setup_icon_title_parameters(fw, pstyle);
	setup_numeric_vals(fw, pstyle);
	if (pstyle->flag_mask.ws_cr_motion_method)
	{
		fw->flags.cr_motion_method = pstyle->flags.ws_cr_motion_method;
	}
}

// Needs the title font and boundary_width to be set already. A font size of 20 with a boundary of
// 5 gives a corner width of 25; without a title the thickness becomes 0 but the corners keep their
// 25.
void setup_title_geometry(TarqWindow *fw, window_style *pstyle)
{
	(void)pstyle;
	int size = 0, offset = 0;
	const auto &c = fw->flags.common;
	get_title_font_size_and_offset(fw, (direction_t)c.title_dir, c.s.is_left_title_rotated_cw,
		c.s.is_right_title_rotated_cw, c.s.is_top_title_rotated, c.s.is_bottom_title_rotated, &size, &offset);
	fw->title_thickness = size;
	fw->title_text_offset = offset;
	fw->corner_width = size + fw->boundary_width;
	if (!fw->flags.has_title)
	{
		fw->title_thickness = 0;
	}
}

namespace {

// The default font: the one the DefaultFont command set, or the font library's own default.
TlocaleFont *default_font()
{
	return menu_default_font();
}

TlocaleFont *load_style_font(char *name)
{
	return name != nullptr ? TlocaleLoadFont(dpy, name, (char *)"tarq") : nullptr;
}

// Unloads only a font the window loaded for itself, since the default is shared. is_default covers
// a default that has been replaced since the window took it; the pointer test covers a named font
// that is the same object as the default.
void release_font(TlocaleFont **font, bool is_default)
{
	if (*font != nullptr && !is_default && *font != default_font())
	{
		TlocaleUnloadFont(dpy, *font);
	}
	*font = default_font();
}

} // namespace

// Without do_destroy a font already loaded is kept and only the geometry is worked out again.
// is_window_font_loaded is set for the default font too, so it means settled, not privately owned.
void setup_window_font(TarqWindow *fw, window_style *pstyle, Bool do_destroy)
{
	if (do_destroy)
	{
		destroy_window_font(fw);
	}
	if (!fw->flags.is_window_font_loaded)
	{
		TlocaleFont *f = pstyle->flags.common.has_window_font ? load_style_font(pstyle->window_font) : nullptr;
		fw->title_font = f != nullptr ? f : default_font();
		fw->title_measure.font = nullptr;
		fw->flags.using_default_window_font = f == nullptr;
		fw->flags.is_window_font_loaded = 1;
	}
	setup_title_geometry(fw, pstyle);
}

// Puts the window back on the default font. With the loaded flag cleared, the next
// setup_window_font loads afresh and a second destroy unloads nothing.
void destroy_window_font(TarqWindow *fw)
{
	if (fw->flags.is_window_font_loaded)
	{
		release_font(&fw->title_font, fw->flags.using_default_window_font);
	}
	fw->flags.is_window_font_loaded = 0;
	fw->title_font = default_font();
	fw->title_measure.font = nullptr;
	fw->flags.using_default_window_font = 1;
}

void setup_icon_font(TarqWindow *fw, window_style *pstyle, Bool do_destroy)
{
	// Without an icon or icon title no font is needed, so one loaded under an earlier style is
	// released even when do_destroy is false.
	if (fw->flags.common.s.is_icon_suppressed || fw->flags.common.s.has_no_icon_title)
	{
		if (fw->flags.is_icon_font_loaded)
		{
			destroy_icon_font(fw);
		}
		return;
	}
	if (do_destroy && fw->flags.is_icon_font_loaded)
	{
		destroy_icon_font(fw);
	}
	if (!fw->flags.is_icon_font_loaded)
	{
		TlocaleFont *f = pstyle->flags.common.has_icon_font ? load_style_font(pstyle->icon_font) : nullptr;
		fw->icon_font = f != nullptr ? f : default_font();
		fw->flags.using_default_icon_font = f == nullptr;
		fw->flags.is_icon_font_loaded = 1;
	}
	// Icon windows are drawn by the iconify code once they exist; a new window has none yet.
}

void destroy_icon_font(TarqWindow *fw)
{
	if (fw->flags.is_icon_font_loaded)
	{
		release_font(&fw->icon_font, fw->flags.using_default_icon_font);
	}
	fw->flags.is_icon_font_loaded = 0;
	fw->icon_font = default_font();
	fw->flags.using_default_icon_font = 1;
}

void setup_icon_size_limits(TarqWindow *fw, window_style *pstyle)
{
	// The else branch matters when a style is applied again: limits from an earlier style go back
	// to 0 and 255 instead of lingering.
	if (pstyle->flags.has_icon_size_limits)
	{
		fw->min_icon_width = pstyle->min_icon_width;
		fw->max_icon_width = pstyle->max_icon_width;
		fw->min_icon_height = pstyle->min_icon_height;
		fw->max_icon_height = pstyle->max_icon_height;
		fw->icon_resize_type = pstyle->icon_resize_type;
	}
	else
	{
		fw->min_icon_width = 0;
		fw->max_icon_width = 255;
		fw->min_icon_height = 0;
		fw->max_icon_height = 255;
		fw->icon_resize_type = 0;
	}
}

void setup_icon_background_parameters(TarqWindow *fw, window_style *pstyle)
{
	fw->icon_background_padding =
		pstyle->flags.has_icon_background_padding ? pstyle->icon_background_padding : 0;
	fw->icon_background_relief = pstyle->flags.has_icon_background_relief ? pstyle->icon_background_relief : 2;
}

void setup_icon_title_parameters(TarqWindow *fw, window_style *pstyle)
{
	fw->icon_title_relief = pstyle->flags.has_icon_title_relief ? pstyle->icon_title_relief : 2;
}

void setup_numeric_vals(TarqWindow *fw, window_style *pstyle)
{
	fw->shade_anim_steps = pstyle->shade_anim_steps;
	fw->snap_attraction.proximity = pstyle->snap_attraction.proximity;
	fw->snap_attraction.mode = pstyle->snap_attraction.mode;
	fw->snap_grid_x = pstyle->snap_grid_x;
	fw->snap_grid_y = pstyle->snap_grid_y;
	fw->edge_resistance_move = pstyle->edge_resistance_move;
	fw->edge_resistance_xinerama_move = pstyle->edge_resistance_xinerama_move;
	fw->edge_delay_ms_move = pstyle->flags.has_edge_delay_ms_move ? pstyle->edge_delay_ms_move : 0;
	fw->edge_delay_ms_resize = pstyle->flags.has_edge_delay_ms_resize ? pstyle->edge_delay_ms_resize : -1;
}

void setup_frame_size_limits(TarqWindow *fw, window_style *pstyle)
{
	if (pstyle->flags.has_min_window_size)
	{
		fw->min_window_width = pstyle->min_window_width;
		fw->min_window_height = pstyle->min_window_height;
	}
	else
	{
		fw->min_window_width = 0;
		fw->min_window_height = 0;
	}
	if (pstyle->flags.has_max_window_size)
	{
		fw->max_window_width = pstyle->max_window_width;
		fw->max_window_height = pstyle->max_window_height;
	}
	else
	{
		fw->max_window_width = 0x7fff;
		fw->max_window_height = 0x7fff;
	}
}

// Fills unset penalties into the style itself, then copies the style's values to the window. The
// two groups are independent: a style that sets only the percentages still gets the default
// factors.
void setup_placement_penalty(TarqWindow *fw, window_style *pstyle)
{
	if (!pstyle->flags.has_placement_penalty)
	{
		pstyle->pl_penalty.normal = 1.0;
		pstyle->pl_penalty.ontop = 5.0;
		pstyle->pl_penalty.icon = 10.0;
		pstyle->pl_penalty.sticky = 1.0;
		pstyle->pl_penalty.below = 0.05;
		pstyle->pl_penalty.strut = 50.0;
	}
	if (!pstyle->flags.has_placement_percentage_penalty)
	{
		pstyle->pl_percent_penalty.p99 = 12;
		pstyle->pl_percent_penalty.p95 = 6;
		pstyle->pl_percent_penalty.p85 = 4;
		pstyle->pl_percent_penalty.p75 = 1;
	}
	fw->pl_penalty = pstyle->pl_penalty;
	fw->pl_percent_penalty = pstyle->pl_percent_penalty;
	placement_window_changed(fw);
}

// An explicit style layer wins, then the present layer of the window this one is transient for,
// then the default. A dialog whose parent is now on layer 6 gets 6, also as its default_layer.
void setup_layer(TarqWindow *fw, window_style *pstyle)
{
	int layer;
	TarqWindow *parent;
	if (pstyle->flags.use_layer)
	{
		layer = pstyle->layer;
	}
	else if ((parent = get_transientfor_tarqwindow(fw)) != nullptr)
	{
		layer = parent->layer;
	}
	else
	{
		layer = Scr.DefaultLayer;
	}
	// The layer number is kept; restacking by layer belongs to the stacking code.
	fw->default_layer = layer;
	fw->layer = layer;
	placement_window_changed(fw);
}

// The list is shared with the style and each node counts this window as a user. The old pointer is
// overwritten without lowering its counts, so boxes already held must go through
// destroy_icon_boxes first.
void setup_icon_boxes(TarqWindow *fw, window_style *pstyle)
{
	fw->IconBoxes = nullptr;
	if (pstyle->flags.has_icon_boxes)
	{
		fw->IconBoxes = pstyle->icon_boxes;
		for (icon_boxes *ib = fw->IconBoxes; ib != nullptr; ib = ib->next)
		{
			ib->use_count++;
		}
	}
}

void destroy_icon_boxes(TarqWindow *fw)
{
	if (fw->IconBoxes == nullptr)
	{
		return;
	}
	for (icon_boxes *ib = fw->IconBoxes; ib != nullptr; ib = ib->next)
	{
		ib->use_count--;
	}
	// Tested after all counts are lowered. With two windows on a list the first destroy leaves 1
	// and the second 0; even then the list is freed only if is_orphan is set as well.
	if (fw->IconBoxes->use_count == 0 && fw->IconBoxes->is_orphan)
	{
		free_icon_boxes(fw->IconBoxes);
	}
	fw->IconBoxes = nullptr;
}

// Overwrites mini_icon without destroying it, so a picture held from before has to be released
// with destroy_mini_icon first.
void setup_mini_icon(TarqWindow *fw, window_style *pstyle)
{
	set_mini_icon_file(fw, pstyle->flags.has_mini_icon ? pstyle->mini_icon_name : nullptr);
	fw->mini_icon = nullptr;
	if (fw->mini_pixmap_file != nullptr)
	{
		TarqPictureAttributes fpa;
		fpa.mask = 0;
		fw->mini_icon = PCacheTarqPicture(dpy, Scr.NoFocusWin, nullptr, fw->mini_pixmap_file, fpa);
	}
}

void destroy_mini_icon(TarqWindow *fw)
{
	if (fw->mini_icon != nullptr)
	{
		PDestroyTarqPicture(dpy, fw->mini_icon);
		fw->mini_icon = nullptr;
	}
	set_mini_icon_file(fw, nullptr);
}

// The window keeps a copy: a later MiniIcon for its style frees the style's name while the window lives.
void set_mini_icon_file(TarqWindow *fw, const char *name)
{
	// The old string goes before the new one is copied, so name must not be mini_pixmap_file
	// itself.
	free(fw->mini_pixmap_file);
	fw->mini_pixmap_file = (name != nullptr) ? safestrdup(name) : nullptr;
}

void broadcast_mini_icon(TarqWindow *fw)
{
	if (fw->mini_pixmap_file != nullptr && fw->mini_icon != nullptr)
	{
		BroadcastTarqPicture(M_MINI_ICON, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw, fw->mini_icon,
			fw->mini_pixmap_file);
	}
}

// The client's hints decide how far the style's icon counts: with an icon window hint only if
// icon_override is 1, with a pixmap hint unless it is 2, and with neither hint freely, the default
// icon being the last choice. In the hinted cases a null file is stored when the style's icon is
// not used.
void setup_icon(TarqWindow *fw, window_style *pstyle)
{
	increase_icon_hint_count(fw);
	char *style_icon = pstyle->flags.has_icon ? pstyle->icon_name : nullptr;
	const XWMHints *h = fw->wmhints;
	int override = fw->flags.common.s.icon_override;
	if (h != nullptr && (h->flags & IconWindowHint))
	{
		set_icon_file(fw, override == 1 ? style_icon : nullptr);
	}
	else if (h != nullptr && (h->flags & IconPixmapHint))
	{
		set_icon_file(fw, override != 2 ? style_icon : nullptr);
	}
	else
	{
		set_icon_file(fw, style_icon != nullptr ? style_icon : Scr.DefaultIcon);
	}
	if (!EWMH_WMIconName(fw, nullptr, nullptr, 0))
	{
		// NoName is a marker compared by address. A property that cannot be read leaves it in
		// place and a null result is turned into it, so one test below catches both.
		fw->icon_name.name = (char *)NoName;
		fw->icon_name.name_list = nullptr;
		TlocaleGetNameProperty(TGetWMIconName, dpy, FW_W(fw), &fw->icon_name);
		if (fw->icon_name.name == nullptr)
		{
			fw->icon_name.name = (char *)NoName;
		}
	}
	if (fw->icon_name.name == NoName)
	{
		// Borrows the window name's pointer instead of copying it; the cleared flag records that
		// the client gave no icon name.
		fw->icon_name.name = fw->name.name;
		fw->flags.was_icon_name_provided = 0;
	}
	setup_visible_name(fw, True);
	fw->wins.icon_title_w = None;
	EWMH_SetVisibleName(fw, True);
	BroadcastWindowIconNames(fw, False, True);
	if (fw->icon_bitmap_file != nullptr && !is_default_icon_file(fw->icon_bitmap_file))
	{
		BroadcastName(M_ICON_FILE, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw, fw->icon_bitmap_file);
	}
}

// The window keeps a copy: the style's name and the default icon's can be freed while the window lives.
void set_icon_file(TarqWindow *fw, const char *name)
{
	free(fw->icon_bitmap_file);
	fw->icon_bitmap_file = (name != nullptr) ? safestrdup(name) : nullptr;
}

bool is_default_icon_file(const char *file)
{
	// Compares text and not pointers, because the window holds its own copy of the name.
	return file != nullptr && Scr.DefaultIcon != nullptr && strcmp(file, Scr.DefaultIcon) == 0;
}

void destroy_icon(TarqWindow *fw)
{
	free_window_names(fw, False, True);
	set_icon_file(fw, nullptr);
	// Only pixmaps marked as ours are freed, with their mask, alpha and colours; a client's pixmap
	// stays the client's to free.
	if (fw->flags.is_pixmap_ours)
	{
		XFreePixmap(dpy, fw->iconPixmap);
		fw->iconPixmap = None;
		if (fw->icon_maskPixmap != None)
		{
			XFreePixmap(dpy, fw->icon_maskPixmap);
			fw->icon_maskPixmap = None;
		}
		if (fw->icon_alphaPixmap != None)
		{
			XFreePixmap(dpy, fw->icon_alphaPixmap);
			fw->icon_alphaPixmap = None;
		}
		if (fw->icon_alloc_pixels != nullptr)
		{
			if (fw->icon_nalloc_pixels != 0)
			{
				PictureFreeColors(dpy, Pcmap, fw->icon_alloc_pixels, fw->icon_nalloc_pixels, 0, fw->icon_no_limit);
			}
			free(fw->icon_alloc_pixels);
			fw->icon_alloc_pixels = nullptr;
			fw->icon_nalloc_pixels = 0;
			fw->icon_no_limit = 0;
		}
	}
	if (fw->wins.icon_title_w != None)
	{
		XDestroyWindow(dpy, fw->wins.icon_title_w);
		// The entry is found by the window id alone, so it can go after the window is destroyed;
		// left behind, it would tie a dead id to this window.
		XDeleteContext(dpy, fw->wins.icon_title_w, TarqContext);
		note_context_change(fw->wins.icon_title_w);
		XFlush(dpy);
	}
	if (fw->wins.icon_pixmap_w != None)
	{
		if (fw->flags.is_icon_ours)
		{
			XDestroyWindow(dpy, fw->wins.icon_pixmap_w);
		}
		else
		{
			// An icon window supplied by the client belongs to it, so it is only taken off the
			// screen.
			XUnmapWindow(dpy, fw->wins.icon_pixmap_w);
		}
		XDeleteContext(dpy, fw->wins.icon_pixmap_w, TarqContext);
		note_context_change(fw->wins.icon_pixmap_w);
	}
	clear_icon(fw);
	XFlush(dpy);
}

void setup_key_and_button_grabs(TarqWindow *fw)
{
	// A passive key grab on the frame also covers the windows inside it, so bindings work while
	// the client has the focus.
	GrabAllWindowKeys(dpy, FW_W_FRAME(fw), Scr.AllBindings, C_WINDOW | C_TITLE | C_RALL | C_LALL | C_SIDEBAR,
		GetUnusedModifiers(), True);
	focus_grab_buttons(fw);
}
