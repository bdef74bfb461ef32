// Window geometry: border sizes, gravity conversions, shading, title and page geometry, size constraints and icon geometry.
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Colorset.h"
#include "add_window.h"
#include "geometry.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "placement_memory.h"

// ---------------------------------------------------------------------------
// Borders.

void get_window_borders_no_title(const TarqWindow *fw, size_borders *borders)
{
	int bw = fw->boundary_width;
	borders->top_left.width = bw;
	borders->top_left.height = bw;
	borders->bottom_right.width = bw;
	borders->bottom_right.height = bw;
	borders->total_size.width = 2 * bw;
	borders->total_size.height = 2 * bw;
}

void get_window_borders(const TarqWindow *fw, size_borders *borders)
{
	get_window_borders_no_title(fw, borders);
	if (!fw->flags.has_title)
	{
		return;
	}
	int t = fw->title_thickness;
	switch (fw->flags.common.title_dir)
	{
	case DIR_N:
		borders->top_left.height += t;
		break;
	case DIR_E:
		borders->bottom_right.width += t;
		break;
	case DIR_S:
		borders->bottom_right.height += t;
		break;
	case DIR_W:
		borders->top_left.width += t;
		break;
	}
	borders->total_size.width = borders->top_left.width + borders->bottom_right.width;
	borders->total_size.height = borders->top_left.height + borders->bottom_right.height;
}

void set_window_border_size(TarqWindow *fw, int used_width)
{
	if (used_width > 0)
	{
		fw->unshaped_boundary_width = used_width;
		fw->boundary_width = fw->wShaped ? 0 : used_width;
	}
	else
	{
		fw->unshaped_boundary_width = 0;
		fw->boundary_width = 0;
	}
}

Bool is_window_border_minimal(const TarqWindow *fw)
{
	return fw->boundary_width <= 1;
}

// ---------------------------------------------------------------------------
// Gravity conversions.

void gravity_get_naked_geometry(int gravity, const TarqWindow *fw, rectangle *dest_g, const rectangle *orig_g)
{
	int gx, gy;
	size_borders b;
	rectangle o = *orig_g;
	gravity_get_offsets(gravity, &gx, &gy);
	get_window_borders(fw, &b);
	dest_g->x = o.x + ((gx + 1) * (o.width - 1)) / 2;
	dest_g->y = o.y + ((gy + 1) * (o.height - 1)) / 2;
	// the reference point of static gravity is the client's own top-left corner, inside the borders
	if (gravity == StaticGravity)
	{
		dest_g->x = o.x + b.top_left.width;
		dest_g->y = o.y + b.top_left.height;
	}
	dest_g->width = o.width - b.total_size.width;
	dest_g->height = o.height - b.total_size.height;
}

void gravity_add_decoration(int gravity, const TarqWindow *fw, rectangle *dest_g, const rectangle *orig_g)
{
	size_borders b;
	get_window_borders(fw, &b);
	*dest_g = *orig_g;
	if (gravity == StaticGravity)
	{
		dest_g->x -= b.top_left.width;
		dest_g->y -= b.top_left.height;
		dest_g->width += b.total_size.width;
		dest_g->height += b.total_size.height;
		return;
	}
	gravity_resize(gravity, dest_g, b.total_size.width, b.total_size.height);
}

namespace {

void translate_to_northwest(int gravity, int bw, rectangle *dest_g, const rectangle *orig_g)
{
	int gx, gy;
	rectangle o = *orig_g;
	gravity_get_offsets(gravity, &gx, &gy);
	*dest_g = o;
	dest_g->x = o.x - ((gx + 1) * (o.width + 2 * bw - 1)) / 2;
	dest_g->y = o.y - ((gy + 1) * (o.height + 2 * bw - 1)) / 2;
	// static gravity names the corner inside the client's border
	if (gravity == StaticGravity)
	{
		dest_g->x = o.x - bw;
		dest_g->y = o.y - bw;
	}
}

} // namespace

void gravity_translate_to_northwest_geometry(int gravity, const TarqWindow *fw, rectangle *dest_g,
	const rectangle *orig_g)
{
	translate_to_northwest(gravity, fw->attr_backup.border_width, dest_g, orig_g);
}

void gravity_translate_to_northwest_geometry_no_bw(int gravity, const TarqWindow *fw, rectangle *dest_g,
	const rectangle *orig_g)
{
	(void)fw;
	translate_to_northwest(gravity, 0, dest_g, orig_g);
}

// ---------------------------------------------------------------------------
// Relative, absolute, shaded and unshaded rectangles.

void get_relative_geometry(rectangle *rel_g, const rectangle *abs_g)
{
	rectangle a = *abs_g;
	rel_g->x = a.x - Scr.Vx;
	rel_g->y = a.y - Scr.Vy;
	rel_g->width = a.width;
	rel_g->height = a.height;
}

void get_absolute_geometry(rectangle *abs_g, const rectangle *rel_g)
{
	rectangle r = *rel_g;
	abs_g->x = r.x + Scr.Vx;
	abs_g->y = r.y + Scr.Vy;
	abs_g->width = r.width;
	abs_g->height = r.height;
}

namespace {

bool dir_has_north(int dir)
{
	return dir == DIR_N || dir == DIR_NE || dir == DIR_NW;
}

bool dir_has_south(int dir)
{
	return dir == DIR_S || dir == DIR_SE || dir == DIR_SW;
}

bool dir_has_east(int dir)
{
	return dir == DIR_E || dir == DIR_NE || dir == DIR_SE;
}

bool dir_has_west(int dir)
{
	return dir == DIR_W || dir == DIR_SW || dir == DIR_NW;
}

} // namespace

void update_absolute_geometry(TarqWindow *fw)
{
	rectangle *dest = fw->flags.is_maximized ? &fw->g.max : &fw->g.normal;
	rectangle old = *dest;
	get_absolute_geometry(dest, &fw->g.frame);
	if (!fw->flags.is_window_shaded)
	{
		return;
	}
	int dir = fw->flags.shaded_dir;
	if (dir_has_north(dir))
	{
		dest->height = old.height;
	}
	else if (dir_has_south(dir))
	{
		dest->y += fw->g.frame.height - old.height;
		dest->height = old.height;
	}
	if (dir_has_east(dir))
	{
		dest->x += fw->g.frame.width - old.width;
		dest->width = old.width;
	}
	else if (dir_has_west(dir))
	{
		dest->width = old.width;
	}
}

void update_relative_geometry(TarqWindow *fw)
{
	get_relative_geometry(&fw->g.frame, fw->flags.is_maximized ? &fw->g.max : &fw->g.normal);
	if (fw->flags.is_window_shaded)
	{
		get_shaded_geometry(fw, &fw->g.frame, &fw->g.frame);
	}
	placement_window_changed(fw);
}

Bool get_unshaded_geometry(TarqWindow *fw, rectangle *ret_g)
{
	if (!fw->flags.is_window_shaded)
	{
		*ret_g = fw->g.frame;
		return False;
	}
	get_relative_geometry(ret_g, fw->flags.is_maximized ? &fw->g.max : &fw->g.normal);
	return True;
}

Bool get_shaded_geometry(TarqWindow *fw, rectangle *small_g, const rectangle *big_g)
{
	size_borders b;
	rectangle big = *big_g;
	int dir = fw->flags.shaded_dir;
	get_window_borders(fw, &b);
	*small_g = big;
	// Without border and title the shaded frame keeps one pixel; its far edge stays.
	int th = b.total_size.height;
	int tw = b.total_size.width;
	if (dir_has_north(dir))
	{
		small_g->height = th > 0 ? th : 1;
	}
	else if (dir_has_south(dir))
	{
		small_g->height = th > 0 ? th : 1;
		small_g->y = big.y + big.height - small_g->height;
	}
	if (dir_has_west(dir))
	{
		small_g->width = tw > 0 ? tw : 1;
	}
	else if (dir_has_east(dir))
	{
		small_g->width = tw > 0 ? tw : 1;
		small_g->x = big.x + big.width - small_g->width;
	}
	return True;
}

Bool get_shaded_geometry_with_dir(TarqWindow *fw, rectangle *small_g, const rectangle *big_g, direction_t shade_dir)
{
	int old_dir = fw->flags.shaded_dir;
	fw->flags.shaded_dir = shade_dir;
	Bool rc = get_shaded_geometry(fw, small_g, big_g);
	fw->flags.shaded_dir = old_dir;
	return rc;
}

void get_shaded_client_window_pos(TarqWindow *fw, rectangle *ret_g)
{
	rectangle big;
	size_borders b;
	get_unshaded_geometry(fw, &big);
	get_window_borders(fw, &b);
	int dir = fw->flags.shaded_dir;
	ret_g->y = dir_has_south(dir) ? b.total_size.height - big.height + 1 : 0;
	ret_g->x = dir_has_east(dir) ? b.total_size.width - big.width + 1 : 0;
}

void get_client_geometry(TarqWindow *fw, rectangle *ret_g)
{
	size_borders b;
	get_unshaded_geometry(fw, ret_g);
	get_window_borders(fw, &b);
	ret_g->x += b.top_left.width;
	ret_g->y += b.top_left.height;
	ret_g->width -= b.total_size.width;
	ret_g->height -= b.total_size.height;
}

// ---------------------------------------------------------------------------
// Title geometry.

void get_title_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	size_borders b, nt;
	int w = ret_g->width > 0 ? ret_g->width : fw->g.frame.width;
	int h = ret_g->height > 0 ? ret_g->height : fw->g.frame.height;
	get_window_borders(fw, &b);
	get_window_borders_no_title(fw, &nt);
	ret_g->x = nt.top_left.width;
	ret_g->y = nt.top_left.height;
	switch (fw->flags.common.title_dir)
	{
	case DIR_S:
		ret_g->y = h - b.bottom_right.height;
		// fall through
	case DIR_N:
		ret_g->width = w - b.total_size.width;
		ret_g->height = fw->title_thickness;
		break;
	case DIR_E:
		ret_g->x = w - b.bottom_right.width;
		// fall through
	case DIR_W:
		ret_g->width = fw->title_thickness;
		ret_g->height = h - b.total_size.height;
		break;
	}
}

void get_title_gravity_factors(const TarqWindow *fw, int *ret_fx, int *ret_fy)
{
	switch (fw->flags.common.title_dir)
	{
	case DIR_N:
		*ret_fx = 0;
		*ret_fy = 1;
		break;
	case DIR_E:
		*ret_fx = -1;
		*ret_fy = 0;
		break;
	case DIR_S:
		*ret_fx = 0;
		*ret_fy = -1;
		break;
	case DIR_W:
		*ret_fx = 1;
		*ret_fy = 0;
		break;
	}
}

int get_title_button_geometry(TarqWindow *fw, rectangle *ret_g, int context)
{
	if (context & C_TITLE)
	{
		ret_g->width = 0;
		ret_g->height = 0;
		get_title_geometry(fw, ret_g);
		ret_g->x += fw->g.frame.x;
		ret_g->y += fw->g.frame.y;
		return 1;
	}
	int bits = (context & (C_LALL | C_RALL)) >> 6;
	if (bits == 0)
	{
		return 0;
	}
	int i = 0;
	while (!(bits & (1 << i)))
	{
		i++;
	}
	Window w = fw->wins.button_w[i];
	if (w == None)
	{
		return 0;
	}
	Window root, child;
	int x, y;
	unsigned int width, height, bw, depth;
	if (!XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth))
	{
		return 0;
	}
	if (!XTranslateCoordinates(dpy, fw->wins.frame, Scr.Root, x, y, &x, &y, &child))
	{
		return 0;
	}
	ret_g->x = x;
	ret_g->y = y;
	ret_g->width = (int)width;
	ret_g->height = (int)height;
	return 1;
}

void get_title_font_size_and_offset(TarqWindow *fw, direction_t title_dir, Bool is_left_title_rotated_cw,
	Bool is_right_title_rotated_cw, Bool is_top_title_rotated, Bool is_bottom_title_rotated, int *size,
	int *offset)
{
	int decor_size = fw->decor != nullptr ? fw->decor->title_height : 0;
	int min_size = fw->decor != nullptr ? fw->decor->min_title_height : 0;
	int font_size = fw->title_font->height + 3;
	rotation_t rot;
	switch (title_dir)
	{
	case DIR_W:
		rot = is_left_title_rotated_cw ? ROTATION_90 : ROTATION_270;
		break;
	case DIR_E:
		rot = is_right_title_rotated_cw ? ROTATION_90 : ROTATION_270;
		break;
	case DIR_S:
		rot = is_bottom_title_rotated ? ROTATION_180 : ROTATION_0;
		break;
	default:
		rot = is_top_title_rotated ? ROTATION_180 : ROTATION_0;
		break;
	}
	fw->title_text_rotation = rot;
	rotation_t draw_rot = fw->flags.common.s.use_title_decor_rotation ? ROTATION_0 : rot;
	*offset = TlocaleGetMinOffset(fw->title_font, draw_rot);
	int extra = decor_size > 0 ? decor_size - font_size : 0;
	if (min_size > 0 && font_size + extra < min_size)
	{
		extra = min_size - font_size;
	}
	if (extra > 0)
	{
		*offset += extra / 2;
	}
	*size = font_size + extra;
}

void maximize_adjust_offset(TarqWindow *fw)
{
	if (!fw->flags.is_maximized)
	{
		return;
	}
	int sw = Scr.MyDisplayWidth;
	int sh = Scr.MyDisplayHeight;
	int off = fw->g.normal.x - fw->g.max.x - fw->g.max_offset.x;
	if (sw > 0 && off >= sw)
	{
		fw->g.normal.x -= sw * (off / sw);
	}
	else if (sw > 0 && off <= -sw)
	{
		fw->g.normal.x += sw * (-off / sw);
	}
	off = fw->g.normal.y - fw->g.max.y - fw->g.max_offset.y;
	if (sh > 0 && off >= sh)
	{
		fw->g.normal.y -= sh * (off / sh);
	}
	else if (sh > 0 && off <= -sh)
	{
		fw->g.normal.y += sh * (-off / sh);
	}
}

// ---------------------------------------------------------------------------
// Pages.

void get_page_offset_rectangle(int *ret_page_x, int *ret_page_y, const rectangle *r)
{
	int sw = Scr.MyDisplayWidth;
	int sh = Scr.MyDisplayHeight;
	int ox = Scr.Vx % sw;
	int oy = Scr.Vy % sh;
	*ret_page_x = truncate_to_multiple(r->x + ox + r->width / 2, sw) - ox;
	*ret_page_y = truncate_to_multiple(r->y + oy + r->height / 2, sh) - oy;
}

void get_page_offset(int *ret_page_x, int *ret_page_y, const TarqWindow *fw)
{
	get_page_offset_rectangle(ret_page_x, ret_page_y, &fw->g.frame);
}

void get_page_offset_check_visible(int *ret_page_x, int *ret_page_y, const TarqWindow *fw)
{
	if (IsRectangleOnThisPage(&fw->g.frame, fw->Desk))
	{
		*ret_page_x = 0;
		*ret_page_y = 0;
		return;
	}
	get_page_offset(ret_page_x, ret_page_y, fw);
}

// ---------------------------------------------------------------------------
// Size constraints.

namespace {

// How far the ratio w / h lies outside [rmin, rmax].
double aspect_defect(double r, double rmin, double rmax)
{
	if (r < rmin)
	{
		return rmin - r;
	}
	if (r > rmax)
	{
		return r - rmax;
	}
	return 0;
}

// A pixel amount rounded down to whole increments.
int aspect_steps(double v, int inc)
{
	if (inc == 1)
	{
		return (int)v;
	}
	return inc * (int)(v / inc);
}

void cs_handle_aspect_ratio(size_rect *s, size_rect base, size_rect inc, size_rect min, size_rect max, int xmotion,
	int ymotion, int flags, const XSizeHints *hints)
{
	if (hints->min_aspect.y <= 0 || hints->max_aspect.y <= 0 || hints->min_aspect.x <= 0 ||
		hints->max_aspect.x <= 0)
	{
		return;
	}
	bool has_base = (hints->flags & PBaseSize) != 0;
	if (has_base)
	{
		s->width -= base.width;
		s->height -= base.height;
		min.width -= base.width;
		min.height -= base.height;
		max.width -= base.width;
		max.height -= base.height;
	}
	double rmin = (double)hints->min_aspect.x / hints->min_aspect.y;
	double rmax = (double)hints->max_aspect.x / hints->max_aspect.y;
	bool round_up = (flags & CSF_ROUND_UP) != 0;
	int ow = s->width;
	int oh = s->height;
	double before, after;
	do
	{
		if (s->height <= 0 || s->width <= 0)
		{
			ow = s->width;
			oh = s->height;
			break;
		}
		double r = (double)s->width / s->height;
		ow = s->width;
		oh = s->height;
		before = aspect_defect(r, rmin, rmax);
		if (r < rmin && round_up && xmotion == 0)
		{
			int dw = aspect_steps(s->height * rmin - s->width, inc.width);
			if (s->width + dw <= max.width)
			{
				s->width += dw;
			}
			r = (double)s->width / s->height;
		}
		if (r < rmin)
		{
			int dh = aspect_steps(s->height - s->width / rmin, inc.height);
			if (s->height - dh >= min.height)
			{
				s->height -= dh;
			}
			else
			{
				int dw = aspect_steps(s->height * rmin - s->width, inc.width);
				if (s->width + dw <= max.width)
				{
					s->width += dw;
				}
			}
			r = (double)s->width / s->height;
		}
		if (r > rmax && round_up && ymotion == 0)
		{
			int dh = aspect_steps(s->width / rmax - s->height, inc.height);
			if (s->height + dh <= max.height)
			{
				s->height += dh;
			}
			r = (double)s->width / s->height;
		}
		if (r > rmax)
		{
			int dw = aspect_steps(s->width - s->height * rmax, inc.width);
			if (s->width - dw >= min.width)
			{
				s->width -= dw;
			}
			else
			{
				int dh = aspect_steps(s->width / rmax - s->height, inc.height);
				if (s->height + dh <= max.height)
				{
					s->height += dh;
				}
			}
			r = (double)s->width / s->height;
		}
		after = aspect_defect(r, rmin, rmax);
	} while (before > after);
	s->width = ow;
	s->height = oh;
	if (has_base)
	{
		s->width += base.width;
		s->height += base.height;
	}
}

} // namespace

void constrain_size(TarqWindow *fw, const XEvent *e, int *widthp, int *heightp, int xmotion, int ymotion, int flags)
{
	if (fw->flags.do_disable_constrain_size_fullscreen)
	{
		return;
	}
	if (fw->flags.has_new_wm_normal_hints)
	{
		GetWindowSizeHints(fw);
		fw->flags.has_new_wm_normal_hints = 0;
	}
	bool use_defect = fw->flags.is_maximized && (flags & CSF_MAX_DEFECT);
	if (use_defect)
	{
		*widthp += fw->g.max_defect.width;
		*heightp += fw->g.max_defect.height;
	}
	int old_w = *widthp;
	int old_h = *heightp;
	size_borders b;
	get_window_borders(fw, &b);
	const XSizeHints &h = fw->hints;
	size_rect d = {old_w - b.total_size.width, old_h - b.total_size.height};
	size_rect min = {h.min_width, h.min_height};
	size_rect max = {h.max_width, h.max_height};
	if (fw->min_window_width - b.total_size.width > min.width)
	{
		min.width = fw->min_window_width - b.total_size.width;
	}
	if (fw->min_window_height - b.total_size.height > min.height)
	{
		min.height = fw->min_window_height - b.total_size.height;
	}
	if (fw->max_window_width - b.total_size.width < max.width)
	{
		max.width = fw->max_window_width - b.total_size.width;
	}
	if (fw->max_window_height - b.total_size.height < max.height)
	{
		max.height = fw->max_window_height - b.total_size.height;
	}
	if (min.width > max.width)
	{
		min.width = max.width;
	}
	if (min.height > max.height)
	{
		min.height = max.height;
	}
	size_rect base = {h.base_width, h.base_height};
	size_rect inc = {h.width_inc > 0 ? h.width_inc : 1, h.height_inc > 0 ? h.height_inc : 1};
	d.width = d.width < min.width ? min.width : d.width > max.width ? max.width : d.width;
	d.height = d.height < min.height ? min.height : d.height > max.height ? max.height : d.height;
	const size_rect clamped = d;
	if (flags & CSF_ROUND_UP)
	{
		int w0 = d.width;
		int h0 = d.height;
		d.width = base.width + inc.width * ((d.width - base.width + inc.width - 1) / inc.width);
		d.height = base.height + inc.height * ((d.height - base.height + inc.height - 1) / inc.height);
		int round_up_w = d.width - w0;
		int round_up_h = d.height - h0;
		// Rounding up must not carry the window past the screen edge the pointer has reached.
		if (e != nullptr && e->type == MotionNotify)
		{
			int rx = e->xmotion.x_root;
			int ry = e->xmotion.y_root;
			if ((xmotion > 0 && rx < round_up_w) || (xmotion < 0 && rx >= Scr.MyDisplayWidth - round_up_w))
			{
				d.width -= inc.width;
			}
			if ((ymotion > 0 && ry < round_up_h) || (ymotion < 0 && ry >= Scr.MyDisplayHeight - round_up_h))
			{
				d.height -= inc.height;
			}
		}
	}
	else
	{
		d.width = base.width + inc.width * ((d.width - base.width) / inc.width);
		d.height = base.height + inc.height * ((d.height - base.height) / inc.height);
	}
	if (d.width < min.width)
	{
		d.width += inc.width;
	}
	if (d.height < min.height)
	{
		d.height += inc.height;
	}
	if (d.width > max.width)
	{
		d.width -= inc.width;
	}
	if (d.height > max.height)
	{
		d.height -= inc.height;
	}
	// An increment larger than the room between minimum and maximum can leave no size at all (rounded down
	// to nothing, one step up past the maximum, back down to nothing): the window keeps the size it was
	// clamped to instead, for a client area is never empty.
	if (d.width < 1)
	{
		d.width = clamped.width > 0 ? clamped.width : 1;
	}
	if (d.height < 1)
	{
		d.height = clamped.height > 0 ? clamped.height : 1;
	}
	if (h.flags & PAspect)
	{
		cs_handle_aspect_ratio(&d, base, inc, min, max, xmotion, ymotion, flags, &h);
	}
	*widthp = d.width + b.total_size.width;
	*heightp = d.height + b.total_size.height;
	if (use_defect)
	{
		fw->g.max_defect.width = old_w - *widthp;
		fw->g.max_defect.height = old_h - *heightp;
	}
}

void gravity_constrain_size(int gravity, TarqWindow *t, rectangle *rect, int flags)
{
	if (t->flags.is_maximized && (flags & CSF_MAX_DEFECT))
	{
		gravity_resize(gravity, rect, t->g.max_defect.width, t->g.max_defect.height);
		t->g.max_defect.width = 0;
		t->g.max_defect.height = 0;
	}
	int w = rect->width;
	int h = rect->height;
	constrain_size(t, nullptr, &w, &h, 0, 0, flags);
	if (w != rect->width || h != rect->height)
	{
		gravity_resize(gravity, rect, w - rect->width, h - rect->height);
	}
}

// ---------------------------------------------------------------------------
// Icon geometry.

namespace {

bool has_icon_picture(const TarqWindow *fw)
{
	return fw->icon_g.picture_w_g.width > 0;
}

bool has_icon_title(const TarqWindow *fw)
{
	return !fw->flags.common.s.has_no_icon_title;
}

bool is_icon_visible(const TarqWindow *fw)
{
	return fw->flags.is_iconified && !fw->flags.is_icon_unmapped;
}

int fill_or_zero(bool cond, const rectangle &r, rectangle *ret_g)
{
	if (cond)
	{
		*ret_g = r;
		return 1;
	}
	memset(ret_g, 0, sizeof(*ret_g));
	return 0;
}

// A colorset that lets what lies beneath show through: ParentRelative, or a root-transparent picture.
bool is_colorset_see_through(int n)
{
	if (n < 0)
	{
		return false;
	}
	const colorset_t *cs = colorset_get(n);
	if (cs == nullptr)
	{
		return false;
	}
	return cs->pixmap == ParentRelative ||
		(cs->pixmap != None && (cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN));
}

} // namespace

int get_visible_icon_title_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	return fill_or_zero(is_icon_visible(fw) && has_icon_title(fw), fw->icon_g.title_w_g, ret_g);
}

int get_icon_title_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	return fill_or_zero(has_icon_title(fw), fw->icon_g.title_w_g, ret_g);
}

int get_visible_icon_picture_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	return fill_or_zero(is_icon_visible(fw) && has_icon_picture(fw), fw->icon_g.picture_w_g, ret_g);
}

int get_icon_picture_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	return fill_or_zero(has_icon_picture(fw), fw->icon_g.picture_w_g, ret_g);
}

int get_visible_icon_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	if (is_icon_visible(fw) && has_icon_picture(fw))
	{
		*ret_g = fw->icon_g.picture_w_g;
		if (has_icon_title(fw))
		{
			ret_g->height += fw->icon_g.title_w_g.height;
		}
		return 1;
	}
	return fill_or_zero(is_icon_visible(fw) && has_icon_title(fw), fw->icon_g.title_w_g, ret_g);
}

void get_icon_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	const rectangle &p = fw->icon_g.picture_w_g;
	const rectangle &t = fw->icon_g.title_w_g;
	if (p.width > 0)
	{
		*ret_g = p;
		if (has_icon_title(fw))
		{
			ret_g->height += t.height;
		}
	}
	else if (t.width > 0)
	{
		*ret_g = t;
	}
	else if (p.x != 0 || p.y != 0)
	{
		*ret_g = p;
	}
	else if (t.x != 0 || t.y != 0)
	{
		*ret_g = t;
	}
	else
	{
		memset(ret_g, 0, sizeof(*ret_g));
	}
}

int get_visible_window_or_icon_geometry(const TarqWindow *fw, rectangle *ret_g)
{
	if (fw->flags.is_iconified)
	{
		return get_visible_icon_geometry(fw, ret_g);
	}
	*ret_g = fw->g.frame;
	return 1;
}

void get_icon_corner(const TarqWindow *fw, rectangle *ret_g)
{
	const rectangle &f = fw->g.frame;
	switch (fw->flags.common.title_dir)
	{
	case DIR_E:
		ret_g->x = f.x + f.width - ret_g->width;
		ret_g->y = f.y;
		break;
	case DIR_S:
		ret_g->x = f.x;
		ret_g->y = f.y + f.height - ret_g->height;
		break;
	default:
		ret_g->x = f.x;
		ret_g->y = f.y;
		break;
	}
}

void set_icon_position(TarqWindow *fw, int x, int y)
{
	rectangle &p = fw->icon_g.picture_w_g;
	rectangle &t = fw->icon_g.title_w_g;
	bool pic = has_icon_picture(fw);
	bool title = has_icon_title(fw);
	p.x = pic ? x : 0;
	p.y = pic ? y : 0;
	t.x = title ? x : 0;
	t.y = title ? y : 0;
	if (pic && title)
	{
		t.x -= (t.width - p.width) / 2;
		t.y += p.height;
	}
	if (!pic && !title)
	{
		p.x = x;
		p.y = y;
	}
}

void modify_icon_position(TarqWindow *fw, int dx, int dy)
{
	if (has_icon_picture(fw) || !has_icon_title(fw))
	{
		fw->icon_g.picture_w_g.x += dx;
		fw->icon_g.picture_w_g.y += dy;
	}
	if (has_icon_title(fw))
	{
		fw->icon_g.title_w_g.x += dx;
		fw->icon_g.title_w_g.y += dy;
	}
}

void set_icon_picture_size(TarqWindow *fw, int w, int h)
{
	if (has_icon_picture(fw))
	{
		fw->icon_g.picture_w_g.width = w;
		fw->icon_g.picture_w_g.height = h;
	}
}

void resize_icon_title_height(TarqWindow *fw, int dh)
{
	if (has_icon_title(fw))
	{
		fw->icon_g.title_w_g.height += dh;
	}
}

void move_icon_to_position(TarqWindow *fw)
{
	bool draw_picture = false;
	bool draw_title = false;
	bool is_hilite = (Scr.Hilite == fw);
	if (has_icon_picture(fw))
	{
		XMoveWindow(dpy, fw->wins.icon_pixmap_w, fw->icon_g.picture_w_g.x, fw->icon_g.picture_w_g.y);
		int n = is_hilite ? fw->cs_hi : fw->cs;
		const colorset_t *cs = n >= 0 ? colorset_get(n) : nullptr;
		if (fw->icon_alphaPixmap != None || (cs != nullptr && cs->icon_alpha_percent < 100) ||
			is_colorset_see_through(fw->icon_background_cs) ||
			(!fw->flags.is_icon_shaped && fw->icon_background_padding > 0))
		{
			draw_picture = true;
		}
	}
	if (has_icon_title(fw))
	{
		XMoveWindow(dpy, fw->wins.icon_title_w, fw->icon_g.title_w_g.x, fw->icon_g.title_w_g.y);
		rectangle r;
		int n = is_hilite ? fw->icon_title_cs_hi : fw->icon_title_cs;
		if (is_colorset_see_through(n) && get_visible_icon_title_geometry(fw, &r) &&
			!get_visible_icon_picture_geometry(fw, &r))
		{
			draw_title = true;
		}
	}
	if (draw_title || draw_picture)
	{
		DrawIconWindow(fw, draw_title, draw_picture, False, draw_picture, nullptr);
	}
}

void broadcast_icon_geometry(TarqWindow *fw, Bool do_force)
{
	rectangle g;
	int rc = get_visible_icon_geometry(fw, &g);
	// A forced broadcast for an icon that is not mapped yet tells the modules where it will go.
	if (!rc && do_force)
	{
		get_icon_geometry(fw, &g);
		rc = 1;
	}
	if (rc)
	{
		BroadcastPacket(M_ICON_LOCATION, 7, (unsigned long)fw->wins.client, (unsigned long)fw->wins.frame,
			(unsigned long)fw, (long)g.x, (long)g.y, (long)g.width, (long)g.height);
	}
}
