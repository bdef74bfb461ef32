// Placement algorithms without a display: the search loop, candidate coordinates, overlap ratings and Position strings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "placement.h"
#include "placement_memory.h"
#include "step_search.h"
#include "screen.h"

namespace
{
// A small desk: plain window records linked into the window list, one placed window and the argument record.
struct Desk : ::testing::Test
{
	DesktopsInfo head{};
	// Owns the windows that add() allocates. Scr's list and the placement memory only refer to
	// them, so TearDown unlinks and resets both before deleting.
	std::vector<TarqWindow *> others;
	TarqWindow placed{};
	window_style style{};
	pl_reason_t reason{};
	pl_scratch_t scratch{};
	pl_arg_t arg{};

	void SetUp() override
	{
		Scr.MyDisplayWidth = 1280;
		Scr.MyDisplayHeight = 1024;
		head.ewmh_working_area = {0, 0, 1280, 1024};
		head.ewmh_dyn_working_area = {0, 0, 1280, 1024};
		Scr.Desktops = &head;
		Scr.EwmhDesktop = nullptr;
		Scr.TarqRoot.next = nullptr;
		// Comes after the list head is cleared, so the placement memory and the window list both
		// start empty. Records left from an earlier test would refer to deleted windows.
		placement_windows_reset();
		placed.pl_penalty = default_pl_penalty;
		placed.pl_percent_penalty = default_pl_percent_penalty;
		placed.layer = 4;
		// Many expected numbers derive from this 110x130 frame on a 1280x1024 page: the last
		// column where it fits is 1280 - 110 = 1170 and the last row is 1024 - 130 = 894.
		placed.g.frame = {0, 0, 110, 130};
		arg.style = &style;
		arg.reason = &reason;
		arg.place_fw = &placed;
		arg.scratch = &scratch;
		arg.place_g = placed.g.frame;
		arg.screen_g = {0, 0, 1280, 1024};
		arg.page_p1 = {0, 0};
		arg.page_p2 = {1280, 1024};
	}
	void TearDown() override
	{
		Scr.TarqRoot.next = nullptr;
		placement_windows_reset();
		Scr.Desktops = nullptr;
		for (TarqWindow *t : others)
			delete t;
	}
	// Appends at the tail, so list order is the order of the calls; HopelessRatingStopsEarly
	// depends on that. The memory is told with false here because the window goes last, where
	// tests that link a window first pass true.
	TarqWindow *add(rectangle g, int layer = 4)
	{
		TarqWindow *t = new TarqWindow{};
		t->g.frame = g;
		t->layer = layer;
		t->pl_penalty = default_pl_penalty;
		t->pl_percent_penalty = default_pl_percent_penalty;
		TarqWindow **tail = &Scr.TarqRoot.next;
		while (*tail != nullptr)
			tail = &(*tail)->next;
		*tail = t;
		placement_window_listed(t, false);
		others.push_back(t);
		return t;
	}
	// Runs one search from a result that has no best yet, which a best_penalty of -1 stands for.
	// The return code goes out through rc because the function returns the position; when rc is -1
	// no place was found and the position means nothing.
	position run(const pl_algo_t *algo, int *rc)
	{
		pl_ret_t ret{};
		ret.best_penalty = -1;
		arg.algo = algo;
		*rc = placement_loop(&ret, &arg);
		return ret.best_p;
	}
	// Moves the candidate and derives its far corner again. The two have to change together, since
	// a stale place_p2 would describe a different rectangle from place_g.
	void at(int x, int y)
	{
		arg.place_g.x = x;
		arg.place_g.y = y;
		arg.place_p2 = {x + arg.place_g.width, y + arg.place_g.height};
	}
};

// A search over a fixed list of penalties, counting how many candidates were rated.
const std::vector<float> *script;
int rated;
// Starts at x 0. In this scripted search x is not a pixel but the index into the penalty list, so
// the x of the winner tells which entry won.
pl_loop_rc_t script_first(position *p, pl_ret_t *, const pl_arg_t *)
{
	*p = {0, 0};
	return PL_LOOP_CONT;
}
pl_loop_rc_t script_next(position *p, pl_ret_t *, const pl_arg_t *arg, position)
{
	*p = {arg->place_g.x + 1, 0};
	// Ends the search once the index reaches the list's length: with two penalties, x 0 and 1 are
	// rated and x 2 ends it before script_penalty could read past the vector.
	return (size_t)p->x < script->size() ? PL_LOOP_CONT : PL_LOOP_END;
}
pl_penalty_t script_penalty(position *, pl_ret_t *, const pl_arg_t *arg)
{
	rated++;
	return (*script)[arg->place_g.x];
}
const pl_algo_t script_algo = {nullptr, script_first, script_next, script_penalty, nullptr};
} // namespace

// Row one offers 10.0 after 10.00005, an improvement of 0.00005, and the first stays; row two
// improves by 0.0002 and wins, so the margin lies between the two. A negative penalty marks a
// refused candidate: it is counted as rated but cannot become the best. If all are refused,
// best_penalty keeps its starting -1 and the loop returns -1.
TEST_F(Desk, LoopKeepsFirstOfNearlyEqualAndStopsAtZero)
{
	struct row
	{
		const char *what;
		std::vector<float> penalties;
		int want_rc, want_x, want_rated;
		float want_penalty;
	} rows[] = {
		{"better by less than the margin loses", {10.00005f, 10.0f}, 0, 0, 2, 10.00005f},
		{"better by more than the margin wins", {10.0f, 9.9998f}, 0, 1, 2, 9.9998f},
		{"a penalty of zero ends the search", {5, 0, -1, 0}, 0, 1, 2, 0},
		{"refused candidates are skipped", {-1, 7, -3}, 0, 1, 3, 7},
		{"no allowed candidate fails", {-1, -2}, -1, 0, 2, -1},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		script = &r.penalties;
		rated = 0;
		pl_ret_t ret{};
		ret.best_penalty = -1;
		arg.algo = &script_algo;
		EXPECT_EQ(placement_loop(&ret, &arg), r.want_rc);
		EXPECT_EQ(ret.best_p.x, r.want_x);
		EXPECT_EQ(ret.best_penalty, r.want_penalty);
		EXPECT_EQ(rated, r.want_rated);
	}
}

// The candidate ends at x 400 and the window spans 320 to 420, so the overlap is 80 by 100, or
// 8000 pixels. The placed window is on layer 4; layer 2 gives 8000 * 0.05 = 400 and layer 6 gives
// 8000 * 5 = 40000. The strut row adds 50 to the plain weight of 1, hence 51. In percent the cover
// is 80, which the bonus raises to 160, while the lower layer stays at 80 * 0.05 = 4.
TEST_F(Desk, AvoidanceFactors)
{
	struct row
	{
		const char *what;
		int layer;
		bool iconified, sticky, percent, dyn_strut;
		float want;
	} rows[] = {
		{"same layer weighs each pixel once", 4, false, false, false, false, 8000},
		{"a lower layer weighs 0.05 per pixel", 2, false, false, false, false, 400},
		{"a higher layer weighs five times", 6, false, false, false, false, 40000},
		{"sticky windows weigh once", 4, false, true, false, false, 8000},
		{"a dynamic strut adds the strut weight", 4, false, false, false, true, 8000 * 51},
		{"80 % cover in percent gets the 75 % bonus", 4, false, false, true, false, 160},
		{"a lower layer gets no cover bonus", 2, false, false, true, false, 80 * 0.05f},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		// Windows from earlier rows stay in the list, which does not disturb the result: the
		// rating below is asked about this one window.
		TarqWindow *o = add({320, 0, 100, 100}, r.layer);
		o->flags.common.is_sticky_across_pages = r.sticky;
		o->dyn_strut.top = r.dyn_strut ? 20 : 0;
		arg.flags.use_percent = r.percent;
		arg.flags.use_ewmh_dynamic_working_areapercent = r.dyn_strut;
		// A 400x400 candidate covering 80x100 of the 100x100 window.
		arg.place_g = {0, 0, 400, 400};
		arg.place_p2 = {400, 400};
		EXPECT_FLOAT_EQ(__pl_minoverlap_get_avoidance_penalty(&arg, o, &o->g.frame), r.want);
	}
}

// The other window spans x 300 to 400 and y 0 to 100. From x 0 the next stop is 300 - 110 = 190,
// where the frame just touches its left side, then its right side at 400, then 1170. At y 100 the
// frame starts where the window ends, so nothing in that row stops it before the far edge. The
// percent variant moves on by a fifth of the window's 100 pixels: 190 to 210 and 0 to 20.
TEST_F(Desk, NextCandidatesAreEdgesOrFifths)
{
	add({300, 0, 100, 100});
	struct row
	{
		const char *what;
		bool percent;
		int x, y;
		int want_x, want_y;
	} rows[] = {
		{"left of the other window", false, 0, 0, 190, 100},
		{"right of the other window", false, 190, 0, 400, 100},
		{"then the page's far edge", false, 400, 0, 1170, 100},
		{"a row below the window ignores it for x", false, 0, 100, 1170, 894},
		{"fifths with the percent variant", true, 190, 0, 210, 20},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		arg.flags.use_percent = r.percent;
		at(r.x, r.y);
		EXPECT_EQ(step_next_x(&arg), r.want_x);
		EXPECT_EQ(step_next_y(&arg), r.want_y);
	}
}

TEST_F(Desk, MinOverlapSearchesRowsFirst)
{
	int rc;
	EXPECT_EQ(run(&minoverlap_placement_algo, &rc).x, 0) << "an empty desk takes the page corner";
	EXPECT_EQ(rc, 0);
	add({0, 0, 110, 130});
	position p = run(&minoverlap_placement_algo, &rc);
	EXPECT_EQ(rc, 0);
	EXPECT_EQ(p.x, 110);
	EXPECT_EQ(p.y, 0);
	// A strip across the whole top row sends the window to the row below it.
	add({110, 0, 1170, 50});
	// Column 0 is still blocked at y 50, because the first window reaches down to 130; column 110
	// is the first one free below the strip, which gives 110,50.
	p = run(&minoverlap_placement_algo, &rc);
	EXPECT_EQ(p.x, 110);
	EXPECT_EQ(p.y, 50);
}

// With the second window cut to 500 pixels it ends at 600 + 500 = 1100, leaving a gap of 180 that
// the 110 wide frame fits into. At its full 680 pixels the page is covered again and Smart fails,
// whatever the layer or weight.
TEST_F(Desk, SmartTakesOnlyFreePlaces)
{
	int rc;
	add({0, 0, 600, 1024});
	TarqWindow *low = add({600, 0, 680, 1024}, 2);
	position p = run(&smart_placement_algo, &rc);
	EXPECT_EQ(rc, -1) << "every place overlaps something, even if only of a lower layer";
	low->g.frame.width = 500;
	p = run(&smart_placement_algo, &rc);
	EXPECT_EQ(rc, 0);
	EXPECT_EQ(p.x, 1100);
	EXPECT_EQ(p.y, 0);
	// The window's own weights do not count for Smart: a zero weight still blocks.
	low->g.frame.width = 680;
	// The weight for a lower layer is the one that applies to this window, being on layer 2 under
	// the placed window's 4.
	low->pl_penalty.below = 0;
	placement_window_changed(low);
	run(&smart_placement_algo, &rc);
	EXPECT_EQ(rc, -1);
	run(&minoverlap_placement_algo, &rc);
	EXPECT_EQ(rc, 0);
}

// Centering gives (1280 - 110) / 2 = 585 and (1024 - 130) / 2 = 447. An invalid string is not a
// failed search: the loop still returns 0 with the corner as position, and the error is reported
// through the reason record alone.
TEST_F(Desk, PositionStrings)
{
	struct row
	{
		const char *what;
		const char *string;
		rectangle screen;
		int want_x, want_y;
		bool invalid;
	} rows[] = {
		{"Center", "Center", {0, 0, 1280, 1024}, 585, 447, false},
		{"center in any case", "cEnTeR", {0, 0, 1280, 1024}, 585, 447, false},
		{"no string is the corner", nullptr, {0, 0, 1280, 1024}, 0, 0, false},
		{"far edges", "-0 -0", {0, 0, 1280, 1024}, 1170, 894, false},
		{"raised into the screen area", "10p 20p", {100, 200, 1000, 800}, 100, 200, false},
		{"one word is invalid", "30p", {0, 0, 1280, 1024}, 0, 0, true},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		// Clears the record so that an invalid mark set by one row cannot show up in the next.
		memset(&reason, 0, sizeof(reason));
		style.pl_position_string = (char *)r.string;
		arg.screen_g = r.screen;
		int rc;
		position p = run(&position_placement_algo, &rc);
		EXPECT_EQ(rc, 0);
		EXPECT_EQ(p.x, r.want_x);
		EXPECT_EQ(p.y, r.want_y);
		EXPECT_EQ(reason.pos.is_pl_position_string_invalid, r.invalid);
	}
	style.pl_position_string = nullptr;
}

// A rating stops as soon as its sum passes the best so far; before there is a best it adds every window.
TEST_F(Desk, HopelessRatingStopsEarly)
{
	// The order of these two matters. The first covers the candidate fully, 110 * 130 = 14300; the
	// second starts at x 50 and shares 60 columns, 7800 more. With a best of 100 the first sum
	// already exceeds it, so the second is left out and 14300 comes back.
	add({0, 0, 110, 130});
	add({50, 0, 110, 130});
	at(0, 0);
	pl_ret_t ret{};
	position hint = {0, 0};
	ret.best_penalty = -1;
	EXPECT_FLOAT_EQ(step_pos_penalty(&hint, &ret, &arg), 14300 + 60 * 130);
	ret.best_penalty = 100;
	EXPECT_FLOAT_EQ(step_pos_penalty(&hint, &ret, &arg), 14300);
	EXPECT_EQ(ret.best_penalty, 100);
}
