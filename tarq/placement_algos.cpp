// Placement algorithms: the generic loop and the Position, Cascade, Manual, MinOverlap and Smart algorithms.
#include <stdint.h>
#include <algorithm>
#include <vector>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "placement.h"
#include "placement_cascade.h"
#include "placement_overlap.h"
#include "placement_memory.h"
#include "cursor.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "geometry.h"
#include "misc.h"
#include "safemalloc.h"
#include "move_args.h"
#include "move_resize.h"
#include "screen.h"
#include "stack.h"
#include "window_setup.h"

#include "Grab.h"
#include "Strings.h"
#include "TScreen.h"

// Picks where a new window goes. placement_loop runs one algorithm by whichever hook its table
// fills: a whole search, a single answer, or a walk over candidates, and hands back a position
// with its penalty, a negative penalty meaning no position. The single-answer functions work from
// a position string, the cascade offsets in Scr or an interactive move. The two searches describe
// the other windows as records and leave the weighing to the overlap search. The cascade offsets
// and MinOverlap's records outlive a placement, so both must be kept in step with the window list.
const pl_penalty_struct default_pl_penalty = {1, 5, 10, 1, 0.05f, 50};
const pl_percent_penalty_struct default_pl_percent_penalty = {12, 6, 4, 1};

const pl_algo_t position_placement_algo = {__pl_position_get_pos_simple, nullptr, nullptr, nullptr, nullptr};
const pl_algo_t cascade_placement_algo = {__pl_cascade_get_pos_simple, nullptr, nullptr, nullptr, nullptr};
const pl_algo_t manual_placement_algo = {__pl_manual_get_pos_simple, nullptr, nullptr, nullptr, nullptr};
const pl_algo_t smart_placement_algo = {nullptr, nullptr, nullptr, nullptr, __pl_smart_search};
const pl_algo_t minoverlap_placement_algo = {nullptr, nullptr, nullptr, nullptr, __pl_minoverlap_search};

namespace {

// The pointer grab of a normal operation (grab context of misc.cpp).
constexpr int grab_normal = 2;

// A scratch table overrides the window's own weights, so arg->scratch must already be set when
// this is asked.
const pl_penalty_struct *penalty_table(const pl_arg_t *arg, const TarqWindow *fw)
{
	return (arg->scratch != nullptr && arg->scratch->pp != nullptr) ? arg->scratch->pp : &fw->pl_penalty;
}

} // namespace

// Returns 0 with ret->best_p filled in, or -1 when no position was found. The candidate walk does
// not reset ret->best_penalty: the caller must hand in a negative value, or the first candidate
// has to beat what is there.
int placement_loop(pl_ret_t *ret, pl_arg_t *arg)
{
	position p = {0, 0};
	if (arg->algo->search != nullptr)
	{
		// The search starts at the page's corner.
		ret->best_p = arg->page_p1;
		arg->algo->search(ret, arg);
	}
	else if (arg->algo->get_pos_simple != nullptr)
	{
		pl_penalty_t penalty = arg->algo->get_pos_simple(&p, ret, arg);
		arg->place_g.x = p.x;
		arg->place_g.y = p.y;
		ret->best_p = p;
		ret->best_penalty = penalty;
	}
	else
	{
		pl_loop_rc_t rc = arg->algo->get_first_pos(&p, ret, arg);
		arg->place_g.x = p.x;
		arg->place_g.y = p.y;
		ret->best_p = p;
		while (rc == PL_LOOP_CONT)
		{
			pl_scratch_t scratch;
			memset(&scratch, 0, sizeof(scratch));
			// The scratch lives for one candidate only; the pointer is cleared below before the
			// struct goes out of scope.
			arg->scratch = &scratch;
			arg->place_p2.x = arg->place_g.x + arg->place_g.width;
			arg->place_p2.y = arg->place_g.y + arg->place_g.height;
			position hint_p = {arg->place_g.x, arg->place_g.y};
			pl_penalty_t penalty = arg->algo->get_pos_penalty(&hint_p, ret, arg);
			// A later candidate must be better by more than a rounding error, so the first of equals stays.
			if (penalty >= 0 &&
				(ret->best_penalty < 0 || (double)penalty + 0.0001 < (double)ret->best_penalty))
			{
				ret->best_p.x = arg->place_g.x;
				ret->best_p.y = arg->place_g.y;
				ret->best_penalty = penalty;
			}
			arg->scratch = nullptr;
			// Nothing can beat a zero penalty, so the remaining candidates are not asked for.
			if (penalty == 0)
			{
				break;
			}
			rc = arg->algo->get_next_pos(&p, ret, arg, hint_p);
			arg->place_g.x = p.x;
			arg->place_g.y = p.y;
		}
	}
	// Brings every negative penalty to -1, which the test for the return value relies on.
	if (ret->best_penalty < 0)
	{
		ret->best_penalty = -1;
	}
	return (ret->best_penalty == -1) ? -1 : 0;
}

pl_penalty_t __pl_position_get_pos_simple(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg)
{
	(void)ret;
	const char *spos = arg->style->pl_position_string;
	bool is_under_mouse = false;
	if (spos == nullptr || *spos == 0)
	{
		spos = "0 0";
	}
	else if (StrEquals(spos, "Center"))
	{
		spos = "50-50w 50-50w";
	}
	else if (StrEquals(spos, "UnderMouse"))
	{
		spos = "m-50w m-50w";
		is_under_mouse = true;
	}
	// Points at the style's string or a literal, not at the copy below, so it stays valid after
	// the free.
	arg->reason->pos.pl_position_string = spos;
	int x = arg->place_g.x;
	int y = arg->place_g.y;
	{
		char *copy = safestrdup(spos);
		// The parser may move action along the text; copy keeps the address that must be freed.
		char *action = copy;
		int n = GetMoveArguments(&action, arg->place_g.width, arg->place_g.height, &x, &y, nullptr, nullptr, False);
		free(copy);
		if (n < 2)
		{
			arg->reason->pos.is_pl_position_string_invalid = 1;
			char fallback[] = "0 0";
			action = fallback;
			// The failed parse may have written one of the two values, so both start over from the
			// frame's place.
			x = arg->place_g.x;
			y = arg->place_g.y;
			GetMoveArguments(&action, arg->place_g.width, arg->place_g.height, &x, &y, nullptr, nullptr, False);
		}
	}
	if (is_under_mouse)
	{
		int right = arg->screen_g.x + arg->screen_g.width;
		int bottom = arg->screen_g.y + arg->screen_g.height;
		// The right and bottom edges go first and the left and top ones last, so an oversized
		// window keeps its top left corner on the screen: width 1200 on a screen from 0 to 1000
		// gives x = -200, then 0.
		if (x + arg->place_g.width > right)
		{
			x = right - arg->place_g.width;
		}
		if (y + arg->place_g.height > bottom)
		{
			y = bottom - arg->place_g.height;
		}
	}
	if (x < arg->screen_g.x)
	{
		x = arg->screen_g.x;
	}
	if (y < arg->screen_g.y)
	{
		y = arg->screen_g.y;
	}
	// Comes after the clamping, which compares with screen_g in unshifted coordinates.
	if (arg->flags.do_honor_starts_on_page)
	{
		x -= arg->pdelta_p.x;
		y -= arg->pdelta_p.y;
	}
	ret_p->x = x;
	ret_p->y = y;
	return 0;
}

pl_penalty_t __pl_cascade_get_pos_simple(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg)
{
	(void)ret;
	TarqWindow *fw = arg->place_fw;
	// The first window of a cascade is its own reference; have_previous is then false and no step
	// is added.
	const TarqWindow *ref = Scr.cascade_window != nullptr ? Scr.cascade_window : fw;
	size_borders b;
	get_window_borders(fw, &b);
	cascade_input in;
	in.have_previous = Scr.cascade_window != nullptr;
	in.ref_step = ref->title_thickness ? ref->title_thickness : ref->boundary_width ? ref->boundary_width : 20;
	in.ref_title_dir = ref->flags.common.title_dir;
	in.placed_thickness = fw->title_thickness;
	in.width = arg->place_g.width;
	in.height = arg->place_g.height;
	in.border_width = b.total_size.width;
	in.border_height = b.total_size.height;
	in.page_p1 = arg->page_p1;
	in.page_p2 = arg->page_p2;
	in.screen_g = arg->screen_g;
	// Set only after ref and have_previous were read, or each window would count as its own
	// predecessor.
	Scr.cascade_window = fw;
	*ret_p = cascade_position(&Scr.cascade_x, &Scr.cascade_y, &in);
	return 0;
}

pl_penalty_t __pl_manual_get_pos_simple(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg)
{
	int x = 0;
	int y = 0;
	if (!GrabEm(CRS_POSITION, grab_normal))
	{
		XBell(dpy, 0);
		// A failed pointer grab is not a failed placement: x and y stay 0, and 0 is returned, so
		// the chain ends here.
		arg->reason->pos.has_manual_failed = 1;
	}
	else
	{
		Window root;
		int gx, gy;
		unsigned int gw, gh, gbw, gdepth;
		MyXGrabServer(dpy);
		// Asked under the server grab to learn whether the window still exists; if not, both grabs
		// are released before giving up.
		if (XGetGeometry(dpy, FW_W(arg->place_fw), &root, &gx, &gy, &gw, &gh, &gbw, &gdepth) == 0)
		{
			MyXUngrabServer(dpy);
			UngrabEm(grab_normal);
			return -1;
		}
		arg->place_fw->flags.is_placed_by_tarq = 0;
		MyXGrabKeyboard(dpy);
		if (Scr.SizeWindow != None)
		{
			XMapRaised(dpy, Scr.SizeWindow);
		}
		int ox, oy, ow, oh;
		TScreenGetScrRect(nullptr, TSCREEN_GLOBAL, &ox, &oy, &ow, &oh);
		int rc = __move_loop(arg->exc, ox, oy, arg->place_g.width, arg->place_g.height, &x, &y, False,
			CRS_POSITION);
		if (Scr.SizeWindow != None)
		{
			XUnmapWindow(dpy, Scr.SizeWindow);
		}
		// All grabs are released before rc is looked at, so no outcome leaves one behind.
		MyXUngrabKeyboard(dpy);
		MyXUngrabServer(dpy);
		UngrabEm(grab_normal);
		if (rc < 0)
		{
			// The move loop gave no position: the chain goes on with its next algorithm.
			return -1;
		}
		if (rc > 0)
		{
			ret->flags.do_resize_too = 1;
		}
	}
	if (arg->flags.do_honor_starts_on_page)
	{
		x -= arg->pdelta_p.x;
		y -= arg->pdelta_p.y;
	}
	ret_p->x = x;
	ret_p->y = y;
	return 0;
}

namespace {

overlap_search_input describe_placed(const pl_arg_t *arg)
{
	overlap_search_input in;
	// Leaves the work area all zero when there is no desktop record.
	memset(&in, 0, sizeof(in));
	in.width = arg->place_g.width;
	in.height = arg->place_g.height;
	in.page_p1 = arg->page_p1;
	in.page_p2 = arg->page_p2;
	if (Scr.Desktops != nullptr)
	{
		const desktop_working_area_t &wa = Scr.Desktops->ewmh_working_area;
		in.work_area = {wa.x, wa.y, wa.width, wa.height};
	}
	in.use_percent = arg->flags.use_percent;
	in.strut_weight = penalty_table(arg, arg->place_fw)->strut;
	// The same flag decides in overlap_describer whether a window's own strut is recorded.
	in.strut_score = arg->flags.use_ewmh_dynamic_working_areapercent ? EWMH_GetStrutIntersection
																	 : EWMH_GetBaseStrutIntersection;
	return in;
}

// The overlap search over the windows of the placed window's desk (and the sticky ones), in list order.
void overlap_placement(pl_ret_t *ret, pl_arg_t *arg, bool only_free)
{
	pl_scratch_t scratch;
	memset(&scratch, 0, sizeof(scratch));
	if (only_free)
	{
		// Smart weighs every window alike, whatever its own weights.
		scratch.pp = &default_pl_penalty;
		scratch.ppp = &default_pl_percent_penalty;
	}
	// Has to precede describe_placed and the describer, which both read the weight tables through
	// it. For MinOverlap the tables stay null, so each window's own weights apply.
	arg->scratch = &scratch;
	overlap_search_input in = describe_placed(arg);
	in.only_free = only_free;
	if (only_free)
	{
		// Static only to reuse its storage; the records are made anew for each Smart placement.
		static std::vector<overlap_window> others;
		others.clear();
		const overlap_describer describe(arg);
		for (TarqWindow *other = Scr.TarqRoot.next; other != nullptr; other = other->next)
		{
			if (counts_for_overlap(other, arg->place_fw))
			{
				others.emplace_back();
				describe(other, &others.back());
			}
		}
		arg->scratch = nullptr;
		overlap_search(&in, others.data(), others.size(), &ret->best_p, &ret->best_penalty);
		arg->place_g.x = ret->best_p.x;
		arg->place_g.y = ret->best_p.y;
		return;
	}
	// The records of the other windows are kept from one MinOverlap placement to the next, and the search starts
	// from what the last one found while the reserved edges stay as they are.
	const std::vector<overlap_change> *changes = nullptr;
	overlap_memory &memory = *placement_records(arg, &changes);
	// Cleared once the records are made, since scratch is a local of this function.
	arg->scratch = nullptr;
	// Values the kept search depends on besides the window records. Any difference, such as a top
	// strut going from 0 to 24, or a list of 6 values growing to 10 with a desktop record, drops
	// the kept search.
	std::vector<int> outside = {ewmhc.BaseStrut.left, ewmhc.BaseStrut.right, ewmhc.BaseStrut.top,
		ewmhc.BaseStrut.bottom, Scr.MyDisplayWidth, Scr.MyDisplayHeight};
	if (Scr.Desktops != nullptr)
	{
		const desktop_working_area_t &wa = Scr.Desktops->ewmh_working_area;
		outside.insert(outside.end(), {wa.x, wa.y, wa.width, wa.height});
	}
	if (outside != memory.outside)
	{
		memory.forget_search();
		memory.outside = outside;
	}
	overlap_search_kept(&in, *changes, &ret->best_p, &ret->best_penalty, &memory);
	arg->place_g.x = ret->best_p.x;
	arg->place_g.y = ret->best_p.y;
}

} // namespace

void __pl_minoverlap_search(pl_ret_t *ret, pl_arg_t *arg)
{
	overlap_placement(ret, arg, false);
}

void __pl_smart_search(pl_ret_t *ret, pl_arg_t *arg)
{
	overlap_placement(ret, arg, true);
}

// Rates a single window against the frame at place_g, without touching the kept records.
pl_penalty_t __pl_minoverlap_get_avoidance_penalty(const pl_arg_t *arg, TarqWindow *other_fw, const rectangle *other_g)
{
	overlap_window o;
	const overlap_describer describe(arg);
	describe(other_fw, &o);
	// Replaces the described rectangle, including the page shift of a sticky window, so other_g is
	// used exactly as given.
	o.g = *other_g;
	overlap_search_input in = describe_placed(arg);
	return overlap_term(&in, &o, arg->place_g.x, arg->place_g.y);
}
