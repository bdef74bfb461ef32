// Icon placement: kept places, the icon position hint, ignored boxes, and the search of the icon boxes.
#include <vector>

#include "TScreen.h"

#include "frame.h"
#include "geometry.h"
#include "icon_placement.h"
#include "gnome.h"
#include "icons.h"
#include "misc.h"
#include "screen.h"
#include "placement_memory.h"

namespace
{

// One axis of a box: where the scan starts and ends, its step, and the size it tests for room.
struct axis_scan
{
	int start;
	int end;
	int step;
	int nominal;
	int size;
	int screen_pos;
	int screen_size;
	int base;
};

axis_scan make_axis(int box_start, int box_end, char sign_start, char sign_end, int grid, bool is_reversed,
	int screen_pos, int screen_size, int base, int size)
{
	axis_scan a;
	a.start = box_start + screen_pos + (sign_start == '-' ? screen_size : 0);
	a.end = box_end + screen_pos + (sign_end == '-' ? screen_size : 0);
	a.step = is_reversed ? -grid : grid;
	a.nominal = size >= a.end - a.start ? a.end - a.start - 1 : size;
	if (a.step < 0)
	{
		int tmp = a.start;
		a.start = a.end;
		a.end = tmp;
		a.start -= size;
	}
	a.start += base;
	a.end += base;
	a.size = size;
	a.screen_pos = screen_pos;
	a.screen_size = screen_size;
	a.base = base;
	return a;
}

bool axis_runs(const axis_scan &a, int pos)
{
	return a.step >= 0 ? pos + a.nominal < a.end : pos + a.size - a.nominal > a.end;
}

// The examined coordinate, held on the box's screen.
int axis_real(const axis_scan &a, int pos)
{
	if (pos + a.size > a.screen_pos + a.screen_size - 2 + a.base)
	{
		return a.screen_pos + a.screen_size - a.size + a.base;
	}
	if (pos < a.screen_pos + a.base)
	{
		return a.screen_pos + a.base;
	}
	return pos;
}

bool rectangles_overlap(const rectangle &a, const rectangle &b)
{
	return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

icon_boxes *default_icon_box(void)
{
	static icon_boxes *global_icon_box_ptr;
	if (global_icon_box_ptr == nullptr)
	{
		int x, y, w, h;
		global_icon_box_ptr = new icon_boxes{};
		TScreenGetScrRect(nullptr, TSCREEN_PRIMARY, &x, &y, &w, &h);
		global_icon_box_ptr->IconBox[0] = x;
		global_icon_box_ptr->IconBox[1] = y;
		global_icon_box_ptr->IconBox[2] = x + w;
		global_icon_box_ptr->IconBox[3] = y + h;
		global_icon_box_ptr->IconGrid[0] = 80;
		global_icon_box_ptr->IconGrid[1] = 80;
		global_icon_box_ptr->IconFlags = 4;
		global_icon_box_ptr->IconScreen = 0;
	}
	return global_icon_box_ptr;
}

// Yields the window's boxes, then the default box once; 0 when done.
int do_all_iconboxes(TarqWindow *t, icon_boxes **box)
{
	icon_boxes *def = default_icon_box();
	if (*box == def)
	{
		return 0;
	}
	if (*box == nullptr)
	{
		*box = t->IconBoxes != nullptr ? t->IconBoxes : def;
		return 1;
	}
	*box = (*box)->next != nullptr ? (*box)->next : def;
	return 1;
}

bool is_sticky_across_desks(const TarqWindow *t)
{
	return t->flags.common.is_sticky_across_desks || t->flags.common.s.is_icon_sticky_across_desks;
}

bool is_sticky_across_pages(const TarqWindow *t)
{
	return t->flags.common.is_sticky_across_pages || t->flags.common.s.is_icon_sticky_across_pages;
}

int wrap(int v, int m)
{
	int r = v % m;
	return r < 0 ? r + m : r;
}

} // namespace

int icon_box_search(const icon_search_box *boxes, int nboxes, int base_x, int base_y, int width, int height,
	const rectangle &ref_screen, const std::function<bool(int, int)> &is_free, int *ret_x, int *ret_y)
{
	bool loc_ok = false;
	bool loc_ok_wrong_screen = false;
	int real_x = 0;
	int real_y = 0;
	int found_x = 0;
	int found_y = 0;

	for (int i = 0; i < nboxes && !loc_ok; i++)
	{
		const icon_search_box &b = boxes[i];
		axis_scan ax = make_axis(b.IconBox[0], b.IconBox[2], b.IconSign[0], b.IconSign[2], b.IconGrid[0],
			(b.IconFlags & 2) != 0, b.screen.x, b.screen.width, base_x, width);
		axis_scan ay = make_axis(b.IconBox[1], b.IconBox[3], b.IconSign[1], b.IconSign[3], b.IconGrid[1],
			(b.IconFlags & 1) != 0, b.screen.y, b.screen.height, base_y, height);
		bool columns_first = (b.IconFlags & 4) != 0;
		axis_scan &outer = columns_first ? ax : ay;
		axis_scan &inner = columns_first ? ay : ax;
		bool is_right_screen = rectangles_overlap(b.screen, ref_screen);
		bool loc_ok_here = false;
		for (int o = outer.start; axis_runs(outer, o) && !loc_ok_here; o += outer.step)
		{
			for (int n = inner.start; axis_runs(inner, n) && !loc_ok_here; n += inner.step)
			{
				int ro = axis_real(outer, o);
				int rn = axis_real(inner, n);
				real_x = columns_first ? ro : rn;
				real_y = columns_first ? rn : ro;
				if (is_free(real_x, real_y))
				{
					loc_ok_here = true;
				}
				if (inner.step == 0)
				{
					break;
				}
			}
			if (outer.step == 0)
			{
				break;
			}
		}
		if (loc_ok_here && is_right_screen)
		{
			loc_ok = true;
			found_x = real_x;
			found_y = real_y;
		}
		else if (loc_ok_here && !loc_ok_wrong_screen)
		{
			// A free place on another screen is kept in case no later box has one.
			loc_ok_wrong_screen = true;
			found_x = real_x;
			found_y = real_y;
		}
	}
	if (loc_ok || loc_ok_wrong_screen)
	{
		*ret_x = found_x;
		*ret_y = found_y;
		return 1;
	}
	return 0;
}

void AutoPlaceIcon(TarqWindow *t, initial_window_options_t *win_opts, Bool do_move_immediately)
{
	const int W = Scr.MyDisplayWidth;
	const int H = Scr.MyDisplayHeight;
	int base_x = 0;
	int base_y = 0;
	bool is_placed = false;

	if (is_sticky_across_desks(t))
	{
		t->Desk = Scr.CurrentDesk;
		placement_window_changed(t);
		GNOME_NoteDesk(t);
	}
	if (is_sticky_across_pages(t))
	{
		int x = t->g.frame.x % W;
		int y = t->g.frame.y % H;
		if (x + t->g.frame.width <= 0)
		{
			x += W;
		}
		if (y + t->g.frame.height <= 0)
		{
			y += H;
		}
		frame_setup_window(t, x, y, t->g.frame.width, t->g.frame.height, False);
	}
	else if (!IsRectangleOnThisPage(&t->g.frame, t->Desk))
	{
		base_x = ((t->g.frame.x + Scr.Vx + t->g.frame.width / 2) / W) * W;
		base_x = base_x < 0 ? 0 : (base_x > Scr.VxMax ? Scr.VxMax : base_x);
		base_x -= Scr.Vx;
		base_y = ((t->g.frame.y + Scr.Vy + t->g.frame.height / 2) / H) * H;
		base_y = base_y < 0 ? 0 : (base_y > Scr.VyMax ? Scr.VyMax : base_y);
		base_y -= Scr.Vy;
	}

	rectangle g;
	get_icon_geometry(t, &g);
	if (t->flags.is_icon_moved || (win_opts != nullptr && win_opts->flags.use_initial_icon_xy))
	{
		int x = g.x;
		int y = g.y;
		if (win_opts != nullptr && win_opts->flags.use_initial_icon_xy)
		{
			x = win_opts->initial_icon_x;
			y = win_opts->initial_icon_y;
		}
		int new_x = base_x + wrap(x, W);
		int new_y = base_y + wrap(y, H);
		modify_icon_position(t, new_x - g.x, new_y - g.y);
		is_placed = true;
	}
	else if (t->flags.common.s.use_icon_position_hint && t->wmhints != nullptr &&
		(t->wmhints->flags & IconPositionHint))
	{
		set_icon_position(t, t->wmhints->icon_x, t->wmhints->icon_y);
		is_placed = true;
	}
	else if (t->flags.common.s.do_ignore_icon_boxes)
	{
		rectangle r = g;
		get_icon_corner(t, &r);
		tscreen_scr_arg arg;
		arg.xypos.x = r.x + r.width / 2;
		arg.xypos.y = r.y + r.height / 2;
		int sx, sy, sw, sh;
		TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
		if (r.x < sx)
		{
			r.x = sx;
		}
		else if (r.x + r.width > sx + sw)
		{
			r.x = sx + sw - r.width;
		}
		if (r.y < sy)
		{
			r.y = sy;
		}
		else if (r.y + r.height > sy + sh)
		{
			r.y = sy + sh - r.height;
		}
		set_icon_position(t, r.x, r.y);
		is_placed = true;
	}
	else
	{
		tscreen_scr_arg ref_arg;
		ref_arg.xypos.x = t->g.frame.x + t->g.frame.width / 2 - base_x;
		ref_arg.xypos.y = t->g.frame.y + t->g.frame.height / 2 - base_y;
		rectangle ref_screen;
		TScreenGetScrRect(&ref_arg, TSCREEN_XYPOS, &ref_screen.x, &ref_screen.y, &ref_screen.width,
			&ref_screen.height);
		std::vector<icon_search_box> boxes;
		for (icon_boxes *b = nullptr; do_all_iconboxes(t, &b);)
		{
			icon_search_box sb;
			for (int i = 0; i < 4; i++)
			{
				sb.IconBox[i] = b->IconBox[i];
				sb.IconSign[i] = b->IconSign[i];
			}
			sb.IconGrid[0] = b->IconGrid[0];
			sb.IconGrid[1] = b->IconGrid[1];
			sb.IconFlags = b->IconFlags;
			tscreen_scr_arg arg = ref_arg;
			TScreenGetScrRect(&arg, (tscreen_scr_t)b->IconScreen, &sb.screen.x, &sb.screen.y, &sb.screen.width,
				&sb.screen.height);
			boxes.push_back(sb);
		}
		const int width = g.width;
		const int height = g.height;
		auto is_free = [t, width, height](int x, int y) {
			for (TarqWindow *o = Scr.TarqRoot.next; o != nullptr; o = o->next)
			{
				if (o == t || o->Desk != t->Desk || !o->flags.is_iconified ||
					(o->flags.is_transient && o->flags.is_iconified_by_parent) ||
					(o->wins.icon_title_w == None && o->wins.icon_pixmap_w == None))
				{
					continue;
				}
				rectangle og;
				get_icon_geometry(o, &og);
				if (og.x < x + width + 3 && og.x + og.width + 3 > x && og.y < y + height + 3 &&
					og.y + og.height + 3 > y)
				{
					return false;
				}
			}
			return true;
		};
		int x, y;
		if (icon_box_search(boxes.data(), (int)boxes.size(), base_x, base_y, width, height, ref_screen, is_free,
			    &x, &y))
		{
			set_icon_position(t, x, y);
			broadcast_icon_geometry(t, True);
			is_placed = true;
		}
	}
	if (is_placed && do_move_immediately)
	{
		move_icon_to_position(t);
	}
}
