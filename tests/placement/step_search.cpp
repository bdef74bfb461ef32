// The step-by-step overlap search that the placements used before their sweep: the reference the sweep is held to.
//
// Each step asks every window for the next candidate coordinate and rates every window for every candidate.
#include "step_search.h"

#include <stdint.h>

#include <algorithm>

#include "ewmh.h"
#include "geometry.h"
#include "screen.h"
#include "stack.h"

namespace {

// An iconified window also counts as sticky when only its icon is; the icon's flag has no effect
// on an open window.
bool sticky_across_pages(const TarqWindow *fw)
{
	return fw->flags.common.is_sticky_across_pages ||
		(fw->flags.is_iconified && fw->flags.common.s.is_icon_sticky_across_pages);
}

bool sticky_across_desks(const TarqWindow *fw)
{
	return fw->flags.common.is_sticky_across_desks ||
		(fw->flags.is_iconified && fw->flags.common.s.is_icon_sticky_across_desks);
}

// The other windows that the overlap search weighs: same desk or sticky, not the placed one, not the desktop.
bool counts_for_overlap(const TarqWindow *other, const TarqWindow *placed)
{
	if (other == placed)
	{
		return false;
	}
	if (Scr.EwmhDesktop != nullptr && other->wins.client == Scr.EwmhDesktop->wins.client)
	{
		return false;
	}
	return other->Desk == placed->Desk || sticky_across_desks(other);
}

// Lowers *result to t when t lies beyond the current coordinate cur.
void offer(int *result, int cur, int t)
{
	// Only a t strictly beyond cur counts, so an offer never leaves the search where it is. With
	// cur 100 and *result 500, offers of 100, 300 and 400 leave 300.
	if (t > cur && t < *result)
	{
		*result = t;
	}
}

// A table set in scratch replaces the tables of all windows; otherwise the given window brings its
// own. step_smart_penalty relies on this.
const pl_penalty_struct *penalty_table(const pl_arg_t *arg, const TarqWindow *fw)
{
	return (arg->scratch != nullptr && arg->scratch->pp != nullptr) ? arg->scratch->pp : &fw->pl_penalty;
}

const pl_percent_penalty_struct *percent_table(const pl_arg_t *arg, const TarqWindow *fw)
{
	return (arg->scratch != nullptr && arg->scratch->ppp != nullptr) ? arg->scratch->ppp : &fw->pl_percent_penalty;
}

} // namespace

// Returns the smallest x on offer beyond place_g.x. If there is none, that is the page's right
// edge, where no window of positive width fits, so step_next_pos turns to the next row.
int step_next_x(const pl_arg_t *arg)
{
	const TarqWindow *fw = arg->place_fw;
	int x = arg->place_g.x;
	int y = arg->place_g.y;
	int width = arg->place_g.width;
	int height = arg->place_g.height;
	// Without percentages only i = 5 runs, giving the two places flush with a window's sides; with
	// them, each fifth of its width counts too. For a frame at 100, 200 wide, and a placed width
	// of 50, that is 50 and 300 against 50, 90 ... 250 and 100, 140 ... 300.
	int start = arg->flags.use_percent ? 0 : 5;
	int result = arg->page_p2.x;
	if (arg->page_p2.x - width > x)
	{
		result = arg->page_p2.x - width;
	}
	const desktop_working_area_t &wa = Scr.Desktops->ewmh_working_area;
	offer(&result, x, arg->page_p1.x + wa.x);
	offer(&result, x, arg->page_p1.x + wa.x + wa.width - width);
	for (const TarqWindow *other = Scr.TarqRoot.next; other != nullptr; other = other->next)
	{
		if (!counts_for_overlap(other, fw))
		{
			continue;
		}
		int sx = 0;
		int sy = 0;
		if (sticky_across_pages(other))
		{
			// step_pos_penalty shifts sticky windows by the same offset; otherwise the candidates
			// would not line up with the rectangles that are rated.
			sx = arg->pdelta_p.x;
			sy = arg->pdelta_p.y;
		}
		if (other->flags.is_iconified)
		{
			rectangle g;
			if (!get_visible_icon_geometry(other, &g))
			{
				continue;
			}
			// Only a window sharing rows with the candidate can be in its way at this y. The
			// comparisons are strict: edges that merely touch do not count.
			if (y < g.y + g.height - sy && g.y - sy < y + height)
			{
				for (int i = start; i <= 5; i++)
				{
					offer(&result, x, arg->page_p1.x + g.x - sx - width + (g.width * (5 - i)) / 5);
				}
				for (int i = start; i <= 5; i++)
				{
					offer(&result, x, arg->page_p1.x + g.x - sx + (g.width * i) / 5);
				}
			}
		}
		else
		{
			const rectangle &f = other->g.frame;
			if (y < f.y + f.height - sy && f.y - sy < y + height && arg->page_p1.x < f.x + f.width - sx &&
				f.x - sx < arg->page_p2.x)
			{
				for (int i = start; i <= 5; i++)
				{
					offer(&result, x, f.x - sx - width + (f.width * (5 - i)) / 5);
				}
				for (int i = start; i <= 5; i++)
				{
					offer(&result, x, f.x - sx + (f.width * i) / 5);
				}
			}
		}
	}
	return result;
}

// Unlike step_next_x, this does not test the other axis: the next row starts again at the left
// edge, so a window anywhere across may set its y.
int step_next_y(const pl_arg_t *arg)
{
	const TarqWindow *fw = arg->place_fw;
	int y = arg->place_g.y;
	int height = arg->place_g.height;
	int start = arg->flags.use_percent ? 0 : 5;
	int result = arg->page_p2.y;
	if (arg->page_p2.y - height > y)
	{
		result = arg->page_p2.y - height;
	}
	const desktop_working_area_t &wa = Scr.Desktops->ewmh_working_area;
	offer(&result, y, arg->page_p1.y + wa.y);
	offer(&result, y, arg->page_p1.y + wa.y + wa.height - height);
	for (const TarqWindow *other = Scr.TarqRoot.next; other != nullptr; other = other->next)
	{
		if (!counts_for_overlap(other, fw))
		{
			continue;
		}
		int sy = sticky_across_pages(other) ? arg->pdelta_p.y : 0;
		rectangle g;
		if (other->flags.is_iconified)
		{
			if (!get_visible_icon_geometry(other, &g))
			{
				continue;
			}
		}
		else
		{
			g = other->g.frame;
		}
		for (int i = start; i <= 5; i++)
		{
			offer(&result, y, g.y - sy + (g.height * i) / 5);
		}
		for (int i = start; i <= 5; i++)
		{
			offer(&result, y, g.y - sy - height + (g.height * (5 - i)) / 5);
		}
	}
	return result;
}

static pl_loop_rc_t step_first_pos(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg)
{
	(void)ret;
	*ret_p = arg->page_p1;
	return PL_LOOP_CONT;
}

static pl_loop_rc_t step_next_pos(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg, position hint_p)
{
	(void)ret;
	(void)hint_p;
	int x = arg->place_g.x;
	int y = arg->place_g.y;
	if (x + arg->place_g.width <= arg->page_p2.x)
	{
		x = step_next_x(arg);
	}
	// Not an else, because the x just found may be too far right. On a page from 0 to 1000 with a
	// width of 300, x = 700 yields 1000, so the row ends and x returns to 0.
	if (x + arg->place_g.width > arg->page_p2.x)
	{
		x = arg->page_p1.x;
		y = step_next_y(arg);
	}
	ret_p->x = x;
	ret_p->y = y;
	return (y + arg->place_g.height <= arg->page_p2.y) ? PL_LOOP_CONT : PL_LOOP_END;
}

static pl_penalty_t step_avoidance_penalty(const pl_arg_t *arg, TarqWindow *other_fw, const rectangle *other_g)
{
	const pl_penalty_struct *pp = penalty_table(arg, other_fw);
	const pl_percent_penalty_struct *ppp = percent_table(arg, other_fw);
	// The caller has found an overlap, so neither side is negative, and 64 bits keep a large area
	// from overflowing. A window from 50 to 150 against a candidate from 80 to 200 gives 150 - 80
	// = 70.
	int64_t ow = (int64_t)std::min(other_g->x + other_g->width, arg->place_p2.x) - std::max(other_g->x, arg->place_g.x);
	int64_t oh = (int64_t)std::min(other_g->y + other_g->height, arg->place_p2.y) - std::max(other_g->y, arg->place_g.y);
	float anew = (float)(ow * oh);
	float factor;
	// The first match decides: an icon is rated as an icon whatever its layer, and stickiness
	// matters only between windows of one layer.
	if (other_fw->flags.is_iconified)
	{
		factor = pp->icon;
	}
	else if (compare_window_layers(other_fw, arg->place_fw) > 0)
	{
		factor = pp->ontop;
	}
	else if (compare_window_layers(other_fw, arg->place_fw) < 0)
	{
		factor = pp->below;
	}
	else if (sticky_across_pages(other_fw) || sticky_across_desks(other_fw))
	{
		factor = pp->sticky;
	}
	else
	{
		factor = pp->normal;
	}
	if (arg->flags.use_percent)
	{
		int cover_factor = 0;
		int64_t other_area = (int64_t)other_g->width * other_g->height;
		int64_t place_area = (int64_t)arg->place_g.width * arg->place_g.height;
		if (other_area != 0 && place_area != 0)
		{
			float a1 = anew / (float)other_area;
			float a2 = anew / (float)place_area;
			// The larger share counts, so a small window that is fully covered rates 100: 100x100
			// under 400x400 gives shares of 1 and 0.0625.
			anew = 100 * std::max(a1, a2);
			if (anew >= 99)
			{
				cover_factor = ppp->p99;
			}
			else if (anew > 94)
			{
				cover_factor = ppp->p95;
			}
			else if (anew > 84)
			{
				cover_factor = ppp->p85;
			}
			else if (anew > 74)
			{
				cover_factor = ppp->p75;
			}
		}
		// A factor below 1 gets no surcharge, so a table entry of 0 still costs nothing at full
		// cover.
		if (factor >= 1)
		{
			factor += cover_factor;
		}
	}
	if (arg->flags.use_ewmh_dynamic_working_areapercent && !other_fw->flags.common.s.do_ewmh_ignore_strut_hints &&
		(other_fw->dyn_strut.left > 0 || other_fw->dyn_strut.right > 0 || other_fw->dyn_strut.top > 0 ||
			other_fw->dyn_strut.bottom > 0))
	{
		if (factor >= 1)
		{
			factor += penalty_table(arg, arg->place_fw)->strut;
		}
	}
	return anew * factor;
}

pl_penalty_t step_pos_penalty(position *ret_hint_p, pl_ret_t *ret, const pl_arg_t *arg)
{
	(void)ret_hint_p;
	TarqWindow *fw = arg->place_fw;
	pl_penalty_t penalty = 0;
	for (TarqWindow *other = Scr.TarqRoot.next; other != nullptr; other = other->next)
	{
		if (!counts_for_overlap(other, fw))
		{
			continue;
		}
		rectangle g;
		if (!get_visible_window_or_icon_geometry(other, &g))
		{
			// A rectangle without area adds nothing to the sum, even if its corner lies inside the
			// candidate.
			g = {0, 0, 0, 0};
		}
		if (sticky_across_pages(other))
		{
			g.x -= arg->pdelta_p.x;
			g.y -= arg->pdelta_p.y;
		}
		if (arg->place_g.x < g.x + g.width && arg->place_p2.x > g.x && arg->place_g.y < g.y + g.height &&
			arg->place_p2.y > g.y)
		{
			penalty += step_avoidance_penalty(arg, other, &g);
		}
		// A best penalty of -1 sets no limit, so every window is then summed. Returning here
		// leaves out the strut share added after the loop.
		if (penalty > ret->best_penalty && ret->best_penalty != -1)
		{
			// This candidate cannot win.  A best position hanging below the page is pulled up by the
			// window just compared and taken at once.
			if (ret->best_p.y + arg->place_g.height > arg->page_p2.y)
			{
				size_borders b;
				get_window_borders(other, &b);
				ret->best_p.y = arg->page_p2.y - arg->place_g.height - b.total_size.height;
				ret->best_penalty = 0;
				return 0;
			}
			return penalty;
		}
	}
	float strut = penalty_table(arg, fw)->strut;
	if (arg->flags.use_ewmh_dynamic_working_areapercent)
	{
		penalty += strut * EWMH_GetStrutIntersection(arg->place_g.x, arg->place_g.y, arg->place_p2.x,
							  arg->place_p2.y, arg->flags.use_percent);
	}
	else
	{
		penalty += strut * EWMH_GetBaseStrutIntersection(arg->place_g.x, arg->place_g.y, arg->place_p2.x,
							  arg->place_p2.y, arg->flags.use_percent);
	}
	return penalty;
}

static pl_penalty_t step_smart_penalty(position *ret_hint_p, pl_ret_t *ret, const pl_arg_t *arg)
{
	// Must come before the rating, which finds its tables through scratch; scratch must not be
	// null here.
	arg->scratch->pp = &default_pl_penalty;
	arg->scratch->ppp = &default_pl_percent_penalty;
	pl_penalty_t p = step_pos_penalty(ret_hint_p, ret, arg);
	// Any cost at all turns into -1; only a sum of exactly 0 is passed on.
	return (p == 0) ? 0 : -1;
}

const pl_algo_t step_minoverlap_algo = {nullptr, step_first_pos, step_next_pos, step_pos_penalty, nullptr};
const pl_algo_t step_smart_algo = {nullptr, step_first_pos, step_next_pos, step_smart_penalty, nullptr};
