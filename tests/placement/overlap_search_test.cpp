// The swept overlap search against the step-by-step one over random desks: the same places, ratings and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "ewmh_atoms.h"
#include "placement.h"
#include "placement_memory.h"
#include "screen.h"
#include "step_search.h"

namespace
{
// What a random desk may hold; each number is a chance in percent.
struct layout
{
	const char *what;
	int max_windows;
	int lattice;          // windows of one size on a grid of that size (ties everywhere)
	int big;              // a window larger than the screen
	int other_desk;
	int sticky_desks, sticky_pages;
	int iconified;        // of which a third have no shown icon
	int other_layer;
	int own_weights;      // a window with weights of its own, zero and negative ones among them
	int dyn_strut;
	bool page_delta;      // a page other than the current one (a start page)
	bool struts;          // a work area and reserved edges
	bool desktop;         // one window is the desktop, which never counts
	int flat;             // a window of no width or no height
};

const layout layouts[] = {
	{"plain windows", 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, 0},
	{"a grid of equal windows", 40, 100, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, 0},
	{"windows larger than the screen", 12, 0, 40, 0, 0, 0, 0, 0, 0, 0, false, false, false, 0},
	{"deep piles of large windows, sums past float precision", 40, 0, 60, 0, 0, 0, 0, 40, 0, 0, false, false, false, 0},
	{"other desks and the desktop window", 30, 20, 0, 40, 0, 0, 0, 0, 0, 0, false, false, true, 0},
	{"sticky windows on another page", 25, 20, 5, 10, 25, 25, 0, 0, 0, 0, true, false, false, 0},
	{"icons, shown or not, sticky or not", 25, 20, 0, 10, 10, 10, 40, 0, 0, 0, true, false, false, 0},
	{"layers above and below", 30, 30, 5, 0, 0, 0, 0, 50, 0, 0, false, false, false, 0},
	{"own weights and cover bonuses", 25, 30, 5, 0, 10, 10, 10, 30, 60, 0, false, false, false, 0},
	{"work area, struts and strut windows", 25, 30, 5, 0, 10, 0, 10, 20, 20, 40, true, true, false, 0},
	{"everything at once", 30, 30, 10, 20, 15, 15, 20, 30, 30, 20, true, true, true, 5},
};

struct Random
{
	std::mt19937 gen;
	int in(int lo, int hi)
	{
		return std::uniform_int_distribution<int>(lo, hi)(gen);
	}
	bool chance(int percent)
	{
		return in(0, 99) < percent;
	}
};

struct Desks : ::testing::Test
{
	DesktopsInfo head{};
	std::vector<TarqWindow *> windows;
	TarqWindow placed{};
	window_style style{};
	pl_reason_t reason{};
	pl_arg_t arg{};
	ewmh_strut saved_strut{};

	void SetUp() override
	{
		Scr.MyDisplayWidth = 1280;
		Scr.MyDisplayHeight = 1024;
		Scr.Desktops = &head;
		Scr.EwmhDesktop = nullptr;
		Scr.TarqRoot.next = nullptr;
		saved_strut = ewmhc.BaseStrut;
	}
	void TearDown() override
	{
		clear();
		Scr.Desktops = nullptr;
		Scr.EwmhDesktop = nullptr;
		ewmhc.BaseStrut = saved_strut;
	}
	void clear()
	{
		Scr.TarqRoot.next = nullptr;
		placement_windows_reset();
		for (TarqWindow *t : windows)
			delete t;
		windows.clear();
	}

	pl_penalty_struct weights(Random &r)
	{
		const float choices[] = {0, 0.05f, 1, 2.5f, 5, 10, -1};
		pl_penalty_struct p;
		p.normal = choices[r.in(0, 6)];
		p.ontop = choices[r.in(0, 6)];
		p.icon = choices[r.in(0, 6)];
		p.sticky = choices[r.in(0, 6)];
		p.below = choices[r.in(0, 6)];
		p.strut = choices[r.in(0, 5)] * 10;
		return p;
	}

	// A random desk of the layout's kind and a window to place on it.
	void make(const layout &l, Random &r)
	{
		clear();
		int cell_w = r.in(60, 400);
		int cell_h = r.in(40, 300);
		int n = r.in(0, l.max_windows);
		for (int i = 0; i < n; i++)
		{
			TarqWindow *t = new TarqWindow{};
			if (r.chance(l.lattice))
				t->g.frame = {r.in(-1, 6) * cell_w, r.in(-1, 6) * cell_h, cell_w, cell_h};
			else
				t->g.frame = {r.in(-200, 1400), r.in(-200, 1100), r.in(1, 500), r.in(1, 400)};
			if (r.chance(l.big))
				t->g.frame = {r.in(-300, 100), r.in(-300, 100), r.in(1300, 1800), r.in(1050, 1500)};
			if (r.chance(l.flat))
				(r.chance(50) ? t->g.frame.width : t->g.frame.height) = 0;
			t->Desk = r.chance(l.other_desk) ? 1 : 0;
			t->flags.common.is_sticky_across_desks = r.chance(l.sticky_desks);
			t->flags.common.is_sticky_across_pages = r.chance(l.sticky_pages);
			t->layer = r.chance(l.other_layer) ? (r.chance(50) ? 2 : 6) : 4;
			t->pl_penalty = default_pl_penalty;
			t->pl_percent_penalty = default_pl_percent_penalty;
			if (r.chance(l.own_weights))
			{
				t->pl_penalty = weights(r);
				t->pl_percent_penalty = {r.in(0, 20), r.in(0, 10), r.in(-2, 6), r.in(0, 3)};
			}
			t->boundary_width = r.in(0, 6);
			t->flags.has_title = r.chance(70);
			t->title_thickness = 20;
			t->flags.common.title_dir = DIR_N;
			if (r.chance(l.iconified))
			{
				t->flags.is_iconified = 1;
				t->flags.common.s.is_icon_sticky_across_pages = r.chance(30);
				t->flags.common.s.is_icon_sticky_across_desks = r.chance(30);
				t->flags.is_icon_unmapped = r.chance(33);
				t->flags.common.s.has_no_icon_title = r.chance(30);
				int ix = r.in(0, 1200);
				int iy = r.in(0, 980);
				if (r.chance(70))
					t->icon_g.picture_w_g = {ix, iy, r.in(16, 64), r.in(16, 64)};
				t->icon_g.title_w_g = {ix, iy + 64, r.in(20, 120), r.in(10, 20)};
			}
			if (r.chance(l.dyn_strut))
			{
				t->dyn_strut.top = r.in(0, 30);
				t->flags.common.s.do_ewmh_ignore_strut_hints = r.chance(30);
			}
			t->next = Scr.TarqRoot.next;
			Scr.TarqRoot.next = t;
			placement_window_listed(t, true);
			windows.push_back(t);
		}
		Scr.EwmhDesktop = (l.desktop && !windows.empty() && r.chance(70)) ? windows[r.in(0, n - 1)] : nullptr;

		head.ewmh_working_area = {0, 0, 1280, 1024};
		ewmhc.BaseStrut = {0, 0, 0, 0};
		if (l.struts)
		{
			int left = r.in(0, 60), top = r.in(0, 60), right = r.in(0, 60), bottom = r.in(0, 60);
			head.ewmh_working_area = {left, top, 1280 - left - right, 1024 - top - bottom};
			ewmhc.BaseStrut = {r.in(0, 40), r.in(0, 40), r.in(0, 40), r.in(0, 40)};
		}
		head.ewmh_dyn_working_area = head.ewmh_working_area;

		placed = TarqWindow{};
		placed.Desk = 0;
		placed.layer = 4;
		placed.pl_penalty = r.chance(l.own_weights) ? weights(r) : default_pl_penalty;
		placed.pl_percent_penalty = default_pl_percent_penalty;
		if (r.chance(l.big))
			placed.g.frame = {0, 0, r.in(1200, 1600), r.in(900, 1300)};
		else if (r.chance(l.lattice))
			placed.g.frame = {0, 0, cell_w, cell_h};
		else
			placed.g.frame = {0, 0, r.in(1, 600), r.in(1, 500)};

		memset(&arg, 0, sizeof(arg));
		arg.style = &style;
		arg.reason = &reason;
		arg.place_fw = &placed;
		arg.place_g = placed.g.frame;
		rectangle screen = {0, 0, 1280, 1024};
		if (l.struts && r.chance(50))
		{
			const desktop_working_area_t &wa = head.ewmh_working_area;
			screen = {wa.x, wa.y, wa.width, wa.height};
		}
		arg.screen_g = screen;
		int pdx = 0, pdy = 0;
		if (l.page_delta && r.chance(60))
		{
			pdx = r.in(-2, 2) * 1280;
			pdy = r.in(-1, 1) * 1024;
		}
		arg.pdelta_p = {pdx, pdy};
		arg.page_p1 = {screen.x - pdx, screen.y - pdy};
		arg.page_p2 = {arg.page_p1.x + screen.width, arg.page_p1.y + screen.height};
		arg.flags.use_ewmh_dynamic_working_areapercent = l.struts && r.chance(50);
	}

	// The changes a desk goes through between two placements.
	enum change
	{
		place_it,
		move_down,
		grow,
		drop,
		relayer,
		edges,
		none
	};
	// Makes the change to the desk; place_it puts a copy of the placed window at spot.
	void apply(change c, Random &r, position spot)
	{
		TarqWindow *some = windows.empty() ? nullptr : windows[(size_t)r.in(0, (int)windows.size() - 1)];
		switch (c)
		{
		case place_it: {
			TarqWindow *t = new TarqWindow(placed);
			t->g.frame.x = spot.x;
			t->g.frame.y = spot.y;
			t->next = Scr.TarqRoot.next;
			Scr.TarqRoot.next = t;
			placement_window_listed(t, true);
			windows.push_back(t);
			break;
		}
		case move_down:
			if (some)
				some->g.frame.y += r.in(-40, 40);
			break;
		case grow:
			if (some)
				some->g.frame.height += r.in(1, 300);
			break;
		case drop:
			if (some)
			{
				placement_window_unlisted(some);
				TarqWindow **at = &Scr.TarqRoot.next;
				while (*at != some)
					at = &(*at)->next;
				*at = some->next;
				if (Scr.EwmhDesktop == some)
					Scr.EwmhDesktop = nullptr;
				windows.erase(std::find(windows.begin(), windows.end(), some));
				delete some;
			}
			break;
		case relayer:
			if (some)
				some->layer = (some->layer == 4) ? 2 : 4;
			break;
		case edges:
			ewmhc.BaseStrut.top = r.in(0, 300);
			break;
		case none:
			break;
		}
		if (some != nullptr && (c == move_down || c == grow || c == relayer))
			placement_window_changed(some);
	}

	struct outcome
	{
		int rc;
		position p;
		float penalty;
	};
	outcome run(const pl_algo_t *algo)
	{
		pl_arg_t a = arg;
		a.algo = algo;
		pl_ret_t ret{};
		ret.best_penalty = -1;
		int rc = placement_loop(&ret, &a);
		return {rc, ret.best_p, ret.best_penalty};
	}

	// Places the window with the step search and with the sweep and returns the step search's spot; counts in moved
	// the placements the step search took off the page's corner, in placed_differently those where the two
	// disagree (the first three told as failures, where names the case).
	position compare_searches(const std::string &where, int &moved, int &placed_differently)
	{
		outcome want = run(&step_minoverlap_algo);
		outcome got = run(&minoverlap_placement_algo);
		if (want.rc != 0 || want.p.x != arg.page_p1.x || want.p.y != arg.page_p1.y)
			moved++;
		if (got.rc != want.rc || got.p.x != want.p.x || got.p.y != want.p.y ||
			memcmp(&got.penalty, &want.penalty, sizeof(float)) != 0)
		{
			if (placed_differently++ < 3)
				ADD_FAILURE() << where << ", " << windows.size() << " windows: step search at " << want.p.x << ","
							  << want.p.y << " penalty " << want.penalty << "; sweep at " << got.p.x << ","
							  << got.p.y << " penalty " << got.penalty;
		}
		return want.p;
	}
};
} // namespace

TEST_F(Desks, SweepPlacesAsTheStepSearch)
{
	struct algo_row
	{
		const char *what;
		const pl_algo_t *sweep;
		const pl_algo_t *step;
		bool percent;
	} algos[] = {
		{"MinOverlap", &minoverlap_placement_algo, &step_minoverlap_algo, false},
		{"MinOverlapPercent", &minoverlap_placement_algo, &step_minoverlap_algo, true},
		{"Smart", &smart_placement_algo, &step_smart_algo, false},
	};
	for (const layout &l : layouts)
	{
		for (const algo_row &a : algos)
		{
			int placed_differently = 0;
			int moved = 0;
			for (unsigned seed = 1; seed <= 150; seed++)
			{
				Random r{std::mt19937(seed * 7919u + (unsigned)(&l - layouts) * 131u)};
				make(l, r);
				arg.flags.use_percent = a.percent;
				outcome want = run(a.step);
				outcome got = run(a.sweep);
				if (want.rc != 0 || want.p.x != arg.page_p1.x || want.p.y != arg.page_p1.y)
					moved++;
				if (got.rc != want.rc || got.p.x != want.p.x || got.p.y != want.p.y ||
					memcmp(&got.penalty, &want.penalty, sizeof(float)) != 0)
				{
					if (placed_differently++ < 3)
						ADD_FAILURE() << l.what << ", " << a.what << ", seed " << seed << ", "
									  << windows.size() << " windows: step search rc " << want.rc << " at "
									  << want.p.x << "," << want.p.y << " penalty " << want.penalty
									  << "; sweep rc " << got.rc << " at " << got.p.x << "," << got.p.y
									  << " penalty " << got.penalty;
				}
			}
			EXPECT_EQ(placed_differently, 0) << l.what << ", " << a.what;
			// The layouts must make the searches work: many places are not the page's corner.
			EXPECT_GT(moved, 20) << l.what << ", " << a.what;
		}
	}
}

// Ratings past 2^24 round in floats: a sum in list order differs from the exact one, and the sweep keeps the former.
TEST_F(Desks, LargeSumsRoundAsInListOrder)
{
	struct row
	{
		const char *what;
		int windows, layer;
		rectangle frame;
		int place_w, place_h;
	} rows[] = {
		{"above the placed window, over the whole page", 30, 6, {0, 0, 1280, 1024}, 641, 511},
		{"on its layer, staggered", 90, 4, {0, 0, 1279, 1023}, 1001, 767},
		{"a candidate that cannot fit: the page's corner alone", 40, 6, {-10, -10, 1400, 1100}, 1279, 1101},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		clear();
		for (int i = 0; i < r.windows; i++)
		{
			TarqWindow *t = new TarqWindow{};
			t->g.frame = {r.frame.x + i % 3, r.frame.y + i % 5, r.frame.width - i % 7, r.frame.height - i % 2};
			t->layer = r.layer;
			t->pl_penalty = default_pl_penalty;
			t->pl_percent_penalty = default_pl_percent_penalty;
			t->next = Scr.TarqRoot.next;
			Scr.TarqRoot.next = t;
			placement_window_listed(t, true);
			windows.push_back(t);
		}
		head.ewmh_working_area = {0, 0, 1280, 1024};
		ewmhc.BaseStrut = {0, 0, 0, 0};
		placed = TarqWindow{};
		placed.layer = 4;
		placed.pl_penalty = default_pl_penalty;
		placed.g.frame = {0, 0, r.place_w, r.place_h};
		memset(&arg, 0, sizeof(arg));
		arg.style = &style;
		arg.reason = &reason;
		arg.place_fw = &placed;
		arg.place_g = placed.g.frame;
		arg.screen_g = {0, 0, 1280, 1024};
		arg.page_p2 = {1280, 1024};
		outcome want = run(&step_minoverlap_algo);
		outcome got = run(&minoverlap_placement_algo);
		EXPECT_GT(want.penalty, 16777216.0f);
		EXPECT_EQ(got.rc, want.rc);
		EXPECT_EQ(got.p.x, want.p.x);
		EXPECT_EQ(got.p.y, want.p.y);
		EXPECT_EQ(memcmp(&got.penalty, &want.penalty, sizeof(float)), 0) << got.penalty << " vs " << want.penalty;
	}
}

// Placements one after another on a desk that changes between them, as the sweep meets them when it starts from
// what the placement before found: windows placed where the search put them, moved, grown, gone, put on another
// layer, and the reserved edges changed. Each place is held to the step-by-step search's.
TEST_F(Desks, PlacementsInTurnOnAChangingDeskPlaceAsTheStepSearch)
{
	const change changes[] = {place_it, place_it, move_down, place_it, grow, none, drop, place_it, relayer,
		place_it, edges, place_it};
	const int picked[] = {0, 1, 5, 6, 7, 8, 9, 10};
	int moved = 0;
	int placed_differently = 0;
	for (int li : picked)
	{
		const layout &l = layouts[li];
		for (unsigned seed = 1; seed <= 150; seed++)
		{
			Random r{std::mt19937(seed * 104729u + (unsigned)li * 17u)};
			make(l, r);
			for (change c : changes)
			{
				std::string where = std::string(l.what) + ", seed " + std::to_string(seed) + ", change " +
					std::to_string((int)c);
				position spot = compare_searches(where, moved, placed_differently);
				apply(c, r, spot);
			}
		}
	}
	EXPECT_EQ(placed_differently, 0);
	EXPECT_GT(moved, 500);
}

// A long run of changes on one desk, most of them moves, compared placement by placement: the rectangles that no
// window has any longer pile up in what the sweep keeps from one placement to the next, until it sheds them.
TEST_F(Desks, ManyChangesInTurnPlaceAsTheStepSearch)
{
	const change kinds[] = {place_it, move_down, move_down, move_down, grow, drop, relayer};
	const int picked[] = {0, 1, 10};
	int moved = 0;
	int placed_differently = 0;
	for (int li : picked)
	{
		for (unsigned seed = 1; seed <= 6; seed++)
		{
			Random r{std::mt19937(seed * 15485863u + (unsigned)li * 31u)};
			make(layouts[li], r);
			for (int step = 0; step < 300; step++)
			{
				std::string where = std::string(layouts[li].what) + ", seed " + std::to_string(seed) + ", step " +
					std::to_string(step);
				position spot = compare_searches(where, moved, placed_differently);
				// a desk that ran empty is given windows again
				apply(windows.size() < 5 ? place_it : kinds[r.in(0, 6)], r, spot);
			}
		}
	}
	EXPECT_EQ(placed_differently, 0);
	EXPECT_GT(moved, 1000);
}

// Bursts between two placements, as the focus going through a burst of new windows and a burst of windows gone
// make them: many windows put first in the list, or many gone, and the next placement is held to the step search.
TEST_F(Desks, BurstsOfWindowsPutFirstOrGonePlaceAsTheStepSearch)
{
	int moved = 0;
	int placed_differently = 0;
	for (unsigned seed = 1; seed <= 4; seed++)
	{
		Random r{std::mt19937(seed * 7727u)};
		make(layouts[1], r);
		for (int i = 0; i < 150; i++)
			apply(place_it, r, {r.in(-100, 1200), r.in(-100, 1000)});
		for (int burst : {3, 100, 70, 140})
		{
			compare_searches("seed " + std::to_string(seed) + ", before a burst of " + std::to_string(burst), moved,
				placed_differently);
			// every other of the first windows of the list goes to its start, then as many go
			for (int k = 0; k < burst && Scr.TarqRoot.next != nullptr; k++)
			{
				TarqWindow **at = &Scr.TarqRoot.next;
				for (int j = r.in(0, 20); j > 0 && (*at)->next != nullptr; j--)
					at = &(*at)->next;
				TarqWindow *t = *at;
				*at = t->next;
				t->next = Scr.TarqRoot.next;
				Scr.TarqRoot.next = t;
				placement_window_listed(t, true);
			}
			compare_searches("seed " + std::to_string(seed) + ", after " + std::to_string(burst) + " put first",
				moved, placed_differently);
			for (int k = 0; k < burst / 2 && windows.size() > 10; k++)
				apply(drop, r, {0, 0});
		}
	}
	EXPECT_EQ(placed_differently, 0);
	EXPECT_GT(moved, 20);
}

#ifdef TARQ_CHECK_KEPT_STATE
// The records kept from one placement to the next are checked at every placement in test builds: a change that no
// notice told ends tarq with a message naming the window, whichever kind of change it was.
TEST_F(Desks, AChangeWithoutItsNoticeIsCaught)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct row
	{
		const char *what;
		void (*change)(TarqWindow *some, TarqWindow *fresh);
		void (*tell)(TarqWindow *some, TarqWindow *fresh);
		const char *message;
	} rows[] = {
		{"a frame moved", [](TarqWindow *some, TarqWindow *) { some->g.frame.y += 17; },
			[](TarqWindow *some, TarqWindow *) { placement_window_changed(some); }, "differs from the window"},
		{"a layer changed", [](TarqWindow *some, TarqWindow *) { some->layer = 6; },
			[](TarqWindow *some, TarqWindow *) { placement_window_changed(some); }, "differs from the window"},
		{"a window gone to another desk", [](TarqWindow *some, TarqWindow *) { some->Desk = 3; },
			[](TarqWindow *some, TarqWindow *) { placement_window_changed(some); },
			"is of a window that does not count"},
		{"a window linked into the list",
			[](TarqWindow *, TarqWindow *fresh) {
				fresh->next = Scr.TarqRoot.next;
				Scr.TarqRoot.next = fresh;
			},
			[](TarqWindow *, TarqWindow *fresh) { placement_window_listed(fresh, true); }, "is not in the list order"},
	};
	for (const row &c : rows)
	{
		SCOPED_TRACE(c.what);
		Random r{std::mt19937(7)};
		make(layouts[0], r);
		TarqWindow *some = new TarqWindow(placed);
		some->g.frame = {300, 200, 100, 100};
		some->next = Scr.TarqRoot.next;
		Scr.TarqRoot.next = some;
		placement_window_listed(some, true);
		windows.push_back(some);
		TarqWindow *fresh = new TarqWindow(placed);
		windows.push_back(fresh);
		run(&minoverlap_placement_algo);
		c.change(some, fresh);
		EXPECT_DEATH(run(&minoverlap_placement_algo),
			std::string("tarq: the placement's record of window 0x[0-9a-f]+ ") + c.message +
				": a change of the window was not told to the placement memory");
		// told, the same change is taken in
		c.tell(some, fresh);
		run(&minoverlap_placement_algo);
	}
}
// What the search keeps of its rows and set-up from one search to the next is checked against the windows at every
// search in test builds: a kept rating or row that differs from what the windows give ends tarq with a message.
TEST(KeptSearch, ARowOrSetUpThatDiffersIsCaught)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	overlap_search_input in{};
	in.width = 200;
	in.height = 140;
	in.page_p2 = {1280, 1024};
	in.work_area = {0, 0, 1280, 1024};
	in.strut_score = [](int, int, int, int, Bool) { return 0.0f; };
	// equal windows piled on a grid, and one of a lower layer's fractional weight across the top
	std::vector<overlap_window> windows;
	for (int i = 0; i < 60; i++)
	{
		overlap_window o{};
		o.g = o.edge_g = {(i % 6) * 210, ((i / 6) % 7) * 150, 210, 150};
		o.has_edges = true;
		o.factor = 1;
		windows.push_back(o);
	}
	overlap_window low{};
	low.g = low.edge_g = {100, 0, 900, 60};
	low.has_edges = true;
	low.factor = 0.05f;
	windows.insert(windows.begin() + 30, low);
	struct row
	{
		const char *what;
		void (*spoil)(overlap_memory *m);
		const char *message;
	} rows[] = {
		{"an exact rating",
			[](overlap_memory *m) {
				for (overlap_row_candidate &c : m->row_candidates)
					if (c.kind == overlap_row_candidate::exact)
						c.value += 1;
			},
			"candidates of a row differ"},
		{"a whole-pixel sum",
			[](overlap_memory *m) {
				for (overlap_row_candidate &c : m->row_candidates)
					if (c.kind == overlap_row_candidate::whole)
						c.sums -= 1;
			},
			"candidates of a row differ"},
		{"a column", [](overlap_memory *m) { m->row_candidates.back().x += 1; }, "candidates of a row differ"},
		{"the rows", [](overlap_memory *m) { m->setup.rows.back() -= 1; }, "set-up of rows, columns and groups differs"},
		{"the rows a group meets", [](overlap_memory *m) { m->setup.edge_hi.back() += 1; },
			"set-up of rows, columns and groups differs"},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		overlap_memory memory;
		position best = {0, 0};
		float penalty = -1;
		overlap_search(&in, windows.data(), windows.size(), &best, &penalty, &memory);
		ASSERT_TRUE(memory.valid);
		// kept as it is, a search over the same windows passes the check and finds the same place
		position again = {0, 0};
		float again_penalty = -1;
		overlap_search(&in, windows.data(), windows.size(), &again, &again_penalty, &memory);
		EXPECT_EQ(again.x, best.x);
		EXPECT_EQ(again.y, best.y);
		EXPECT_EQ(again_penalty, penalty);
		r.spoil(&memory);
		auto search_spoiled = [&]() {
			overlap_search(&in, windows.data(), windows.size(), &again, &again_penalty, &memory);
		};
		again_penalty = -1;
		EXPECT_DEATH(search_spoiled(),
			std::string("tarq: the overlap search's kept ") + r.message + " from what the windows make anew");
	}
}
#endif
