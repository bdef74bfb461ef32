// Placement memory: the overlap search's records of the other windows, kept up to date by notices of what changed.
//
// The records stand in window list order, each under an order key that grows down the list: a window linked at the
// list's end takes a key above all others, one put at its start a key below. A notice marks a window; a placement
// describes only the marked windows (and the iconified ones), puts their records in place and hands the search the
// records as they were and are, so that it knows what changed without comparing every window.
#include "placement_memory.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "ewmh.h"
#include "geometry.h"
#include "screen.h"
#include "virtual.h"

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
	return other->Desk == placed->Desk || is_window_sticky_across_desks(other);
}

overlap_describer::overlap_describer(const pl_arg_t *a)
	: arg(a), pp((a->scratch != nullptr) ? a->scratch->pp : nullptr),
	  ppp((a->scratch != nullptr) ? a->scratch->ppp : nullptr), placed_layer(a->place_fw->layer),
	  use_dynamic_struts(a->flags.use_ewmh_dynamic_working_areapercent),
	  is_tall(a->place_g.height > a->page_p2.y - a->page_p1.y)
{
}

void overlap_describer::operator()(const TarqWindow *other, overlap_window *out) const
{
	overlap_window &o = *out;
	memset(&o, 0, sizeof(o));
	const bool iconified = other->flags.is_iconified;
	bool sticky_pages = is_window_sticky_across_pages(other);
	if (!iconified)
	{
		o.g = other->g.frame;
		o.edge_g = other->g.frame;
		o.has_edges = true;
	}
	else
	{
		if (!get_visible_icon_geometry(other, &o.g))
		{
			o.g = {0, 0, 0, 0};
		}
		o.has_edges = get_visible_icon_geometry(other, &o.edge_g);
		o.is_icon = true;
	}
	if (sticky_pages)
	{
		o.g.x -= arg->pdelta_p.x;
		o.g.y -= arg->pdelta_p.y;
		o.sx = arg->pdelta_p.x;
		o.sy = arg->pdelta_p.y;
	}
	const pl_penalty_struct *p = (pp != nullptr) ? pp : &other->pl_penalty;
	const pl_percent_penalty_struct *pc = (ppp != nullptr) ? ppp : &other->pl_percent_penalty;
	const int by_layer = other->layer - placed_layer;
	if (iconified)
	{
		o.factor = p->icon;
	}
	else if (by_layer > 0)
	{
		o.factor = p->ontop;
	}
	else if (by_layer < 0)
	{
		o.factor = p->below;
	}
	else if (sticky_pages || is_window_sticky_across_desks(other))
	{
		o.factor = p->sticky;
	}
	else
	{
		o.factor = p->normal;
	}
	o.cover_p75 = pc->p75;
	o.cover_p85 = pc->p85;
	o.cover_p95 = pc->p95;
	o.cover_p99 = pc->p99;
	o.adds_strut = use_dynamic_struts && !other->flags.common.s.do_ewmh_ignore_strut_hints &&
		(other->dyn_strut.left > 0 || other->dyn_strut.right > 0 || other->dyn_strut.top > 0 ||
			other->dyn_strut.bottom > 0);
	// The border height serves only a window taller than the page, whose search may end on the window just rated.
	if (is_tall)
	{
		size_borders b;
		get_window_borders(other, &b);
		o.border_height = b.total_size.height;
	}
}

namespace {

// A window on the list: its order key and whether a notice marked it since it was last described.
struct listed
{
	int64_t order;
	bool is_marked;
	unsigned pass; // the placement that last described it
};

// What the records were made for: a placement of another kind describes the windows anew.
struct context
{
	int desk;
	int layer;
	position pdelta;
	const void *pp;
	const void *ppp;
	bool use_dynamic_struts;
	const TarqWindow *desktop;

	bool operator==(const context &c) const
	{
		return desk == c.desk && layer == c.layer && pdelta.x == c.pdelta.x && pdelta.y == c.pdelta.y &&
			pp == c.pp && ppp == c.ppp && use_dynamic_struts == c.use_dynamic_struts && desktop == c.desktop;
	}
};

struct kept_records
{
	std::unordered_map<const TarqWindow *, listed> windows; // every window on the list
	std::vector<const TarqWindow *> marked;                  // may hold windows gone since: looked up first
	int64_t first = 0;                                       // the lowest and highest order keys given
	int64_t last = 0;
	unsigned pass = 0;
	unsigned relisted = 0;                                   // windows gone or put first since the last placement
	bool is_stale = true;                                    // the records are made anew from the list
	context made_for{};
	const TarqWindow *placed = nullptr;                      // the window the last placement left out

	overlap_memory memory;                                   // memory.windows: the records, in list order
	std::vector<int64_t> orders;                             // the records' order keys, ascending
	std::vector<const TarqWindow *> owners;                  // the records' windows
	// The changes since the last placement: the records as they were (in befores, or none: -1) and the order key
	// of the record as it is (or none: the window went or no longer counts).
	struct pending_change
	{
		long before;
		bool has_after;
		int64_t after;
	};
	std::vector<overlap_window> befores;
	std::vector<pending_change> pending;
	// what the last placement handed its search: its changes and the records as they were before them
	std::vector<overlap_change> changes;
	std::vector<overlap_window> handed_befores;

	size_t find(int64_t order) const
	{
		return (size_t)(std::lower_bound(orders.begin(), orders.end(), order) - orders.begin());
	}
	// Takes the record of the window with this order key out, as a change to none.
	void take_out(int64_t order)
	{
		size_t i = find(order);
		if (i < orders.size() && orders[i] == order)
		{
			befores.push_back(memory.windows[i]);
			pending.push_back({(long)befores.size() - 1, false, 0});
			memory.windows.erase(memory.windows.begin() + (long)i);
			orders.erase(orders.begin() + (long)i);
			owners.erase(owners.begin() + (long)i);
		}
	}
	void mark(const TarqWindow *fw, listed *l)
	{
		// stale records are made anew from the list, and the marks would only pile up meanwhile
		if (!l->is_marked && !is_stale)
		{
			l->is_marked = true;
			marked.push_back(fw);
		}
	}
};

kept_records kept;

// The placed window and iconified ones are described again at every placement.
bool stays_marked(const TarqWindow *fw, const TarqWindow *placed)
{
	return fw == placed || fw->flags.is_iconified;
}

// Describes every window of the list anew, with new order keys.
void make_records(const pl_arg_t *arg, const overlap_describer &describe)
{
	const TarqWindow *placed = arg->place_fw;
	kept.windows.clear();
	kept.marked.clear();
	kept.memory.windows.clear();
	kept.orders.clear();
	kept.owners.clear();
	kept.befores.clear();
	kept.pending.clear();
	kept.memory.forget_search();
	int64_t order = 0;
	for (const TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next, order++)
	{
		listed &l = kept.windows[t];
		l = {order, false, kept.pass};
		if (stays_marked(t, placed))
		{
			kept.mark(t, &l);
		}
		if (counts_for_overlap(t, placed))
		{
			kept.memory.windows.emplace_back();
			describe(t, &kept.memory.windows.back());
			kept.orders.push_back(order);
			kept.owners.push_back(t);
		}
	}
	kept.first = 0;
	kept.last = order;
}

// Describes the marked windows and puts their records in place.
void update_records(const pl_arg_t *arg, const overlap_describer &describe)
{
	const TarqWindow *placed = arg->place_fw;
	std::vector<const TarqWindow *> marked;
	marked.swap(kept.marked);
	for (const TarqWindow *fw : marked)
	{
		auto at = kept.windows.find(fw);
		if (at == kept.windows.end() || !at->second.is_marked || at->second.pass == kept.pass)
		{
			continue;
		}
		listed &l = at->second;
		l.pass = kept.pass;
		l.is_marked = false;
		if (stays_marked(fw, placed))
		{
			kept.mark(fw, &l);
		}
		size_t i = kept.find(l.order);
		bool had = i < kept.orders.size() && kept.orders[i] == l.order;
		if (!counts_for_overlap(fw, placed))
		{
			if (had)
			{
				kept.take_out(l.order);
			}
			continue;
		}
		overlap_window now;
		describe(fw, &now);
		if (had)
		{
			if (memcmp(&now, &kept.memory.windows[i], sizeof(now)) == 0)
			{
				continue;
			}
			kept.befores.push_back(kept.memory.windows[i]);
			kept.pending.push_back({(long)kept.befores.size() - 1, true, l.order});
			kept.memory.windows[i] = now;
		}
		else
		{
			kept.pending.push_back({-1, true, l.order});
			kept.memory.windows.insert(kept.memory.windows.begin() + (long)i, now);
			kept.orders.insert(kept.orders.begin() + (long)i, l.order);
			kept.owners.insert(kept.owners.begin() + (long)i, fw);
		}
	}
}

#ifdef TARQ_CHECK_KEPT_STATE
[[noreturn]] void records_differ(const TarqWindow *t, const char *what)
{
	fprintf(stderr,
		"tarq: the placement's record of window 0x%lx %s: a change of the window was not told to the placement "
		"memory\n",
		t != nullptr ? (unsigned long)t->wins.client : 0ul, what);
	abort();
}

// The records against the windows as they are now.
void check_records(const pl_arg_t *arg, const overlap_describer &describe)
{
	size_t k = 0;
	int64_t order = INT64_MIN;
	for (const TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		auto at = kept.windows.find(t);
		if (at == kept.windows.end() || at->second.order <= order)
		{
			records_differ(t, "is not in the list order");
		}
		order = at->second.order;
		if (!counts_for_overlap(t, arg->place_fw))
		{
			continue;
		}
		overlap_window now;
		describe(t, &now);
		if (k >= kept.owners.size() || kept.owners[k] != t)
		{
			const TarqWindow *other = (k < kept.owners.size()) ? kept.owners[k] : nullptr;
			if (other != nullptr && kept.windows.count(other) == 0)
			{
				records_differ(other, "is of a window that left the list");
			}
			if (other != nullptr && !counts_for_overlap(other, arg->place_fw))
			{
				records_differ(other, "is of a window that does not count");
			}
			records_differ(t, "is missing");
		}
		if (memcmp(&now, &kept.memory.windows[k], sizeof(now)) != 0)
		{
			records_differ(t, "differs from the window");
		}
		k++;
	}
	if (k != kept.owners.size())
	{
		records_differ(kept.owners[k], "is of a window that does not count");
	}
}
#endif

} // namespace

void placement_window_listed(const TarqWindow *fw, bool at_front)
{
	if (kept.is_stale)
	{
		// the next placement takes the list as it is then
		return;
	}
	auto at = kept.windows.find(fw);
	if (at != kept.windows.end())
	{
		// Put at the start: out of its place, in at the new one. Many windows brought to the front between two
		// placements (the focus going through a burst of new windows) are cheaper described anew.
		if (++kept.relisted > 64)
		{
			kept.is_stale = true;
		}
		else
		{
			kept.take_out(at->second.order);
		}
	}
	if (at == kept.windows.end())
	{
		at = kept.windows.emplace(fw, listed{0, false, 0}).first;
	}
	at->second.order = at_front ? --kept.first : ++kept.last;
	at->second.pass = 0;
	kept.mark(fw, &at->second);
}

void placement_window_unlisted(const TarqWindow *fw)
{
	auto at = kept.is_stale ? kept.windows.end() : kept.windows.find(fw);
	if (at == kept.windows.end())
	{
		return;
	}
	// a burst of windows gone is cheaper described anew at the next placement than taken out one by one
	if (!kept.is_stale && ++kept.relisted > 64)
	{
		kept.is_stale = true;
	}
	if (!kept.is_stale)
	{
		kept.take_out(at->second.order);
	}
	kept.windows.erase(at);
	if (kept.placed == fw)
	{
		kept.placed = nullptr;
	}
}

void placement_window_list_reordered(void)
{
	kept.is_stale = true;
}

void placement_window_changed(const TarqWindow *fw)
{
	auto at = kept.windows.find(fw);
	if (at != kept.windows.end())
	{
		kept.mark(fw, &at->second);
	}
}

void placement_windows_reset(void)
{
	kept.windows.clear();
	kept.marked.clear();
	kept.placed = nullptr;
	kept.is_stale = true;
}

overlap_memory *placement_records(const pl_arg_t *arg, const std::vector<overlap_change> **changes)
{
	const overlap_describer describe(arg);
	const TarqWindow *placed = arg->place_fw;
	const context now = {placed->Desk, placed->layer, arg->pdelta_p, describe.pp, describe.ppp,
		describe.use_dynamic_struts, Scr.EwmhDesktop};
	kept.pass++;
	// the records of a window taller than the page hold the borders, which change without notice
	bool is_made_anew = kept.is_stale || describe.is_tall || !(now == kept.made_for);
	kept.is_stale = false;
	if (is_made_anew)
	{
		make_records(arg, describe);
	}
	else
	{
		if (placed != kept.placed)
		{
			// the window placed before counts now, this one no longer
			for (const TarqWindow *t : {kept.placed, placed})
			{
				auto at = (t != nullptr) ? kept.windows.find(t) : kept.windows.end();
				if (at != kept.windows.end())
				{
					at->second.pass = 0;
					kept.mark(t, &at->second);
				}
			}
		}
		update_records(arg, describe);
	}
	kept.is_stale = describe.is_tall;
	kept.relisted = 0;
	kept.made_for = now;
	kept.placed = placed;
#ifdef TARQ_CHECK_KEPT_STATE
	check_records(arg, describe);
#endif
	kept.changes.clear();
	for (const kept_records::pending_change &p : kept.pending)
	{
		const overlap_window *after = nullptr;
		if (p.has_after)
		{
			size_t i = kept.find(p.after);
			if (i < kept.orders.size() && kept.orders[i] == p.after)
			{
				after = &kept.memory.windows[i];
			}
		}
		kept.changes.push_back({(p.before >= 0) ? &kept.befores[(size_t)p.before] : nullptr, after});
	}
	kept.pending.clear();
	// the changes point into the records before them, which stay until the next placement
	kept.handed_befores.swap(kept.befores);
	kept.befores.clear();
	*changes = &kept.changes;
	return &kept.memory;
}
