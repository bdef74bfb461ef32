// Maximizing windows: the Maximize command, growing against other windows, and switching a window between its
// normal and its maximized geometry.
#include <string.h>

#include <X11/Xlib.h>

#include "borders.h"
#include "decor.h"
#include "decorations.h"
#include "ewmh.h"
#include "frame.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "maximize.h"
#include "move_resize.h"
#include "screen.h"
#include "stack.h"
#include "stick.h"
#include "virtual.h"
#include "Parse.h"
#include "Strings.h"
#include "TScreen.h"

namespace
{

// One axis of the Maximize arguments: a value with its unit (the area's extent for a percentage, 100 for
// pixels) and the directions to grow in.
struct maximize_axis
{
	int value;
	int unit;
	bool grow_low;
	bool grow_high;
};

// The grow words of one axis: both ways, towards the low coordinates, towards the high ones.
struct grow_words
{
	const char *both;
	const char *low;
	const char *high;
};

const grow_words horizontal_words = {"grow", "growleft", "growright"};
const grow_words vertical_words = {"grow", "growup", "growdown"};

// Reads the word of one axis from *action (advancing it past what it used); extent is the area's width or height.
maximize_axis parse_axis(char **action, const grow_words &words, int extent)
{
	maximize_axis a = {100, extent, false, false};
	char *rest;
	char *token = PeekToken(*action, &rest);
	if (token == nullptr)
	{
		return a;
	}
	if (StrEquals(token, words.both))
	{
		a.grow_low = a.grow_high = true;
	}
	else if (StrEquals(token, words.low))
	{
		a.grow_low = true;
	}
	else if (StrEquals(token, words.high))
	{
		a.grow_high = true;
	}
	else
	{
		size_t len = strlen(token);
		bool is_pixels = (token[len - 1] == 'p' || token[len - 1] == 'P');
		int unit = extent;
		int value;
		if (GetOnePercentArgument(*action, &value, &unit) == 0)
		{
			return a;
		}
		a.value = value;
		a.unit = unit;
		if (value < 0)
		{
			// counted back from the whole: the area's extent in pixels, or 100 percent
			a.value += is_pixels ? extent : 100;
		}
	}
	*action = rest;
	return a;
}

int axis_size(const maximize_axis &a)
{
	return (int)((long long)a.value * a.unit / 100);
}

// The obstacle rectangle of window t for growing win, or false when t does not count.
bool get_obstacle(const TarqWindow *win, const TarqWindow *t, const int *layers, rectangle *ret_g)
{
	if (t == win || (t->Desk != win->Desk && !is_window_sticky_across_desks(t)))
	{
		return false;
	}
	if ((layers[0] >= 0 && t->layer < layers[0]) || (layers[1] >= 0 && t->layer > layers[1]))
	{
		return false;
	}
	return get_visible_window_or_icon_geometry(t, ret_g) != 0;
}

// Grows the span (*lo, *hi) of one axis between the borders against the obstacles that overlap the window on
// the other axis. swap_axes says whether the growing axis is x (the rectangles are read with x and y exchanged).
void grow_span(TarqWindow *win, bool swap_axes, int cross_lo, int cross_hi, int *lo, int *hi, bool grow_low,
	bool grow_high, int low_border, int high_border, int *layers)
{
	int a11 = *lo;
	int a12 = *hi;
	int new_lo = low_border;
	int new_hi = high_border;
	// The page that holds the window. A window that is on every page is aligned with this page rather than with
	// the window's own extent: aligned with the extent, a panel below the window on its own page would be moved a
	// screen up, out of the way.
	rectangle win_g = swap_axes ? rectangle{a11, cross_lo, a12 - a11, cross_hi - cross_lo}
				    : rectangle{cross_lo, a11, cross_hi - cross_lo, a12 - a11};
	int page_x, page_y;
	get_page_offset_rectangle(&page_x, &page_y, &win_g);
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		rectangle g;
		if (!get_obstacle(win, t, layers, &g))
		{
			continue;
		}
		int x21 = g.x;
		int x22 = g.x + g.width;
		int y21 = g.y;
		int y22 = g.y + g.height;
		if (is_window_sticky_across_pages(t))
		{
			move_sticky_window_to_same_page(&x21, &x22, &y21, &y22, page_x, page_x + Scr.MyDisplayWidth, page_y,
				page_y + Scr.MyDisplayHeight);
		}
		// (c21, c22) across, (b21, b22) along the growing axis
		int c21 = swap_axes ? y21 : x21;
		int c22 = swap_axes ? y22 : x22;
		int b21 = swap_axes ? x21 : y21;
		int b22 = swap_axes ? x22 : y22;
		if (c22 <= cross_lo || c21 >= cross_hi)
		{
			continue;
		}
		if (b22 <= a11 && b22 >= new_lo)
		{
			new_lo = b22;
		}
		else if (b21 >= a12 && b21 <= new_hi)
		{
			new_hi = b21;
		}
	}
	if (!grow_low)
	{
		new_lo = a11;
	}
	if (!grow_high)
	{
		new_hi = a12;
	}
	*lo = new_lo;
	*hi = new_hi;
}

} // namespace

void MaximizeHeight(TarqWindow *win, int win_width, int win_x, int *win_height, int *win_y, int grow_up,
	int grow_down, int top_border, int bottom_border, int *layers)
{
	int lo = *win_y;
	int hi = *win_y + *win_height;
	grow_span(win, false, win_x, win_x + win_width, &lo, &hi, grow_up, grow_down, top_border, bottom_border,
		layers);
	*win_y = lo;
	*win_height = hi - lo;
}

void MaximizeWidth(TarqWindow *win, int *win_width, int *win_x, int win_height, int win_y, int grow_left,
	int grow_right, int left_border, int right_border, int *layers)
{
	int lo = *win_x;
	int hi = *win_x + *win_width;
	grow_span(win, true, win_y, win_y + win_height, &lo, &hi, grow_left, grow_right, left_border, right_border,
		layers);
	*win_x = lo;
	*win_width = hi - lo;
}

void maximize_tarq_window(TarqWindow *fw, rectangle *geometry)
{
	fw->flags.is_maximized = 1;
	fw->flags.is_maximized_horiz = 1;
	fw->flags.is_maximized_vert = 1;
	fw->g.max_defect.width = 0;
	fw->g.max_defect.height = 0;
	// records what the size hints take off, so that the window can be maximized to the same size again
	constrain_size(fw, nullptr, &geometry->width, &geometry->height, 0, 0, CSF_MAX_DEFECT);
	fw->g.max = *geometry;
	if (fw->flags.is_window_shaded)
	{
		get_shaded_geometry(fw, geometry, &fw->g.max);
	}
	frame_setup_window(fw, geometry->x, geometry->y, geometry->width, geometry->height, True);
	border_draw_decorations(fw, PART_ALL, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
	update_absolute_geometry(fw);
	fw->g.max_offset.x = fw->g.normal.x - fw->g.max.x;
	fw->g.max_offset.y = fw->g.normal.y - fw->g.max.y;
}

void unmaximize_tarq_window(TarqWindow *fw)
{
	fw->flags.is_maximized = 0;
	rectangle new_g;
	get_relative_geometry(&new_g, &fw->g.normal);
	if (fw->flags.is_window_shaded)
	{
		get_shaded_geometry(fw, &new_g, &new_g);
	}
	frame_setup_window(fw, new_g.x, new_g.y, new_g.width, new_g.height, True);
	border_draw_decorations(fw, PART_ALL, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
	if (fw->flags.is_ewmh_fullscreen)
	{
		fw->flags.is_ewmh_fullscreen = 0;
		if (fw->flags.common.s.do_ewmh_use_stacking_hints)
		{
			new_layer(fw, fw->ewmh_normal_layer);
		}
		// brings back the decorations that full screen took away
		apply_decor_change(fw);
		const auto &was = fw->max_before_fullscreen;
		if (was.is_maximized)
		{
			// and the maximize it had before
			rectangle max_g = was.g.max;
			maximize_tarq_window(fw, &max_g);
			fw->flags.is_maximized_horiz = was.is_maximized_horiz;
			fw->flags.is_maximized_vert = was.is_maximized_vert;
		}
	}
}

void CMD_Maximize(F_CMD_ARGS)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (!is_function_allowed(F_MAXIMIZE, nullptr, fw, RQORIG_PROGRAM_US, False))
	{
		XBell(dpy, 0);
		return;
	}
	bool is_screen_given = false;
	tscreen_scr_t scr = TSCREEN_XYPOS;
	bool ignore_working_area = false;
	int layers[2] = {-1, -1};
	for (;;)
	{
		char *rest;
		char *token = PeekToken(action, &rest);
		if (token == nullptr)
		{
			break;
		}
		if (StrEquals(token, "screen"))
		{
			token = PeekToken(rest, &rest);
			scr = TScreenGetScreenArgument(token, TSCREEN_SPEC_PRIMARY);
			is_screen_given = true;
		}
		else if (StrEquals(token, "ewmhiwa"))
		{
			ignore_working_area = true;
		}
		else if (StrEquals(token, "growonwindowlayer"))
		{
			layers[0] = fw->layer;
			layers[1] = fw->layer;
		}
		else if (StrEquals(token, "growonlayers"))
		{
			// one integer at a time, so that a word after a lone integer is read as what it is
			int n = 0;
			while (n < 2 && GetIntegerArguments(rest, &token, &layers[n], 1) == 1)
			{
				rest = token;
				n++;
			}
			if (n < 2)
			{
				layers[0] = -1;
				layers[1] = -1;
			}
		}
		else
		{
			break;
		}
		action = rest;
	}
	int toggle = ParseToggleArgument(action, &action, -1, 0);
	if (toggle == 0 && !fw->flags.is_maximized)
	{
		return;
	}
	bool do_force_maximize = (toggle == 1 && fw->flags.is_maximized);

	// a shaded window is maximized from its unshaded extent
	rectangle new_g;
	get_unshaded_geometry(fw, &new_g);
	int page_x, page_y;
	get_page_offset_check_visible(&page_x, &page_y, fw);
	tscreen_scr_arg arg;
	if (is_screen_given)
	{
		arg.mouse_ev = nullptr;
	}
	else
	{
		arg.xypos.x = fw->g.frame.x + fw->g.frame.width / 2 - page_x;
		arg.xypos.y = fw->g.frame.y + fw->g.frame.height / 2 - page_y;
	}
	rectangle area;
	TScreenGetScrRect(&arg, scr, &area.x, &area.y, &area.width, &area.height);
	if (!ignore_working_area)
	{
		EWMH_GetWorkAreaIntersection(
			fw, &area.x, &area.y, &area.width, &area.height, fw->flags.common.s.ewmh_maximize_mode);
	}
	maximize_axis h = parse_axis(&action, horizontal_words, area.width);
	maximize_axis v = parse_axis(&action, vertical_words, area.height);

	if (fw->flags.is_maximized && !do_force_maximize)
	{
		unmaximize_tarq_window(fw);
	}
	else
	{
		int top = page_y + area.y;
		int left = page_x + area.x;
		if (v.grow_low || v.grow_high)
		{
			MaximizeHeight(fw, new_g.width, new_g.x, &new_g.height, &new_g.y, v.grow_low, v.grow_high, top,
				top + area.height, layers);
		}
		else if (v.value > 0)
		{
			new_g.height = axis_size(v);
			new_g.y = top;
		}
		if (h.grow_low || h.grow_high)
		{
			MaximizeWidth(fw, &new_g.width, &new_g.x, new_g.height, new_g.y, h.grow_low, h.grow_high, left,
				left + area.width, layers);
		}
		else if (h.value > 0)
		{
			new_g.width = axis_size(h);
			new_g.x = left;
		}
		if (h.value == 0 && v.value == 0)
		{
			new_g = {left, top, area.width, area.height};
		}
		maximize_tarq_window(fw, &new_g);
		// an axis given as 0 keeps its size and place: the window is not maximized along it
		bool is_both = h.value == 0 && v.value == 0;
		fw->flags.is_maximized_horiz = is_both || h.value > 0 || h.grow_low || h.grow_high;
		fw->flags.is_maximized_vert = is_both || v.value > 0 || v.grow_low || v.grow_high;
	}
	EWMH_SetWMState(fw, 0);
	GNOME_SetWinArea(fw);
}
