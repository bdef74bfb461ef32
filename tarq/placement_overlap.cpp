// Overlap search of the MinOverlap and Smart placements: candidates row by row, each rated against the windows it meets.
//
// The candidates are the coordinates the step-by-step search visits: every row is a y taken from the edges of all
// windows, every column an x taken from the edges of the windows in the row's band. Instead of asking every window
// for the next coordinate and rating every window for every candidate, the search takes each coordinate once
// (windows piled on each other share theirs) and groups the windows by rectangle and weight. When every weight a
// candidate meets is whole, its rating is a whole number of weighted pixels: the row's candidates are rated from
// the integral of the weighted pixels along the row, exact while the sum stays below 2^24, where floats add whole
// numbers without rounding in any order. Any other candidate (percentages, fractional weights, larger sums) is
// rated over its own windows in the order of the window list, so that its sum in floats and the point where a
// hopeless sum is given up are those of a rating over the whole list. A memory carried from one MinOverlap
// placement to the next passes over the rows that the windows changed since cannot have made better than the best,
// and keeps the groups as counted keys that the windows gone and come since bring up to date, so that the set-up of a
// search takes each distinct rectangle once instead of every window.

#include "placement_overlap.h"

#include <stddef.h>
#include <stdint.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The distinct values among many (windows piled on each other offer the same coordinates): an open hash from a
// value to the order it came in, then the values sorted.
struct distinct_values
{
	std::vector<int32_t> ids;
	std::vector<int> values;
	size_t mask = 0;

	void reset()
	{
		ids.assign(64, -1);
		values.clear();
		mask = 63;
	}
	size_t slot(int v) const
	{
		size_t h = ((uint32_t)v * 2654435761u) & mask;
		while (ids[h] != -1 && values[(size_t)ids[h]] != v)
		{
			h = (h + 1) & mask;
		}
		return h;
	}
	int32_t insert(int v)
	{
		size_t h = slot(v);
		if (ids[h] != -1)
		{
			return ids[h];
		}
		int32_t id = (int32_t)values.size();
		values.push_back(v);
		if (2 * values.size() > ids.size())
		{
			// Half full: twice the slots.
			ids.assign(ids.size() * 2, -1);
			mask = ids.size() - 1;
			for (size_t k = 0; k < values.size(); k++)
			{
				ids[slot(values[k])] = (int32_t)k;
			}
		}
		else
		{
			ids[h] = id;
		}
		return id;
	}
	// Sorts the values; *rank maps the order a value came in to its place among the sorted ones.
	void sort(std::vector<int> *sorted, std::vector<int32_t> *rank) const
	{
		std::vector<uint64_t> keyed(values.size());
		for (size_t i = 0; i < values.size(); i++)
		{
			keyed[i] = ((uint64_t)((int64_t)values[i] + INT32_MAX + 1) << 32) | i;
		}
		std::sort(keyed.begin(), keyed.end());
		sorted->resize(values.size());
		rank->resize(values.size());
		for (size_t k = 0; k < keyed.size(); k++)
		{
			(*sorted)[k] = values[keyed[k] & 0xffffffffu];
			(*rank)[keyed[k] & 0xffffffffu] = (int32_t)k;
		}
	}
};

} // namespace

template <class Span, class Each> void overlap_buckets::build(size_t slots, Each each, Span span)
{
	start.assign(slots + 1, 0);
	each([&](uint32_t i) {
		size_t lo, hi;
		if (span(i, &lo, &hi))
		{
			start[lo]++;
			start[hi + 1]--;
		}
	});
	// start holds the differences of the counts: to counts, then to starts.
	uint32_t count = 0;
	uint32_t total = 0;
	for (size_t k = 0; k < slots; k++)
	{
		count += start[k];
		start[k] = total;
		total += count;
	}
	start[slots] = total;
	items.resize(total);
	fill.assign(start.begin(), start.end() - 1);
	each([&](uint32_t i) {
		size_t lo, hi;
		if (span(i, &lo, &hi))
		{
			for (size_t k = lo; k <= hi; k++)
			{
				items[fill[k]++] = i;
			}
		}
	});
}

namespace {

// The slots lo .. hi of the sorted values v that lie strictly between a and b; false when none does.
bool between(const std::vector<int> &v, int64_t a, int64_t b, size_t *lo, size_t *hi)
{
	size_t l = (size_t)(std::upper_bound(v.begin(), v.end(), a, [](int64_t x, int y) { return x < y; }) - v.begin());
	size_t h = (size_t)(std::lower_bound(v.begin(), v.end(), b, [](int y, int64_t x) { return y < x; }) - v.begin());
	if (l >= h)
	{
		return false;
	}
	*lo = l;
	*hi = h - 1;
	return true;
}

struct search
{
	const overlap_search_input *in;
	const overlap_window *w;
	position *best_p;
	float *best_penalty;
	// whether the last rating was given up before its last window (its value is then only a floor under it)
	mutable bool gave_up = false;

	// The rating of the candidate at (x, y) over the windows next() gives in list order (null after the last);
	// Smart allows only a rating of zero and refuses the others.
	template <class Next> float rate(Next next, int x, int y) const
	{
		float penalty = rate_overlaps(next, x, y);
		if (in->only_free)
		{
			return (penalty == 0) ? 0 : -1;
		}
		return penalty;
	}

	// The rating of the candidate at (x, y) over the windows it meets, as the rating over the whole window list.
	// The windows after one where the rating is given up are not asked for.
	template <class Next> float rate_overlaps(Next next, int x, int y) const
	{
		float penalty = 0;
		gave_up = false;
		for (const overlap_window *o = next(); o != nullptr; o = next())
		{
			penalty += overlap_term(in, o, x, y);
			if (penalty > *best_penalty && *best_penalty != -1)
			{
				gave_up = true;
				// This candidate cannot win. A best position hanging below the page is pulled up by the
				// window just rated and taken at once.
				if (best_p->y + in->height > in->page_p2.y)
				{
					best_p->y = in->page_p2.y - in->height - o->border_height;
					*best_penalty = 0;
					return 0;
				}
				return penalty;
			}
			if (in->only_free && penalty > 0 && *best_penalty == -1)
			{
				// Later weights cannot bring a positive sum back to zero.
				gave_up = true;
				return -1;
			}
		}
		penalty += in->strut_weight *
			in->strut_score(x, y, x + in->width, y + in->height, in->use_percent ? True : False);
		return penalty;
	}

	// The windows of the indices first .. last, for rate().
	auto listed(const uint32_t *first, const uint32_t *last) const
	{
		return [this, first, last]() mutable -> const overlap_window * {
			return (first != last) ? &w[*first++] : nullptr;
		};
	}

	// Takes the candidate when it is better by more than a rounding error; true when the search ends here.
	bool take(float penalty, int x, int y)
	{
		if (penalty >= 0 && (*best_penalty < 0 || (double)penalty + 0.0001 < (double)*best_penalty))
		{
			*best_p = {x, y};
			*best_penalty = penalty;
		}
		return penalty == 0;
	}
};

// The coordinates a window's edges offer for the placed size s: its far edge and its near edge minus s, and with
// percentages also the fifths in between.
template <class Out> void offer_edges(Out out, int start, int base, int length, int s)
{
	for (int i = start; i <= 5; i++)
	{
		out(base + (length * i) / 5);
	}
	for (int i = start; i <= 5; i++)
	{
		out(base - s + (length * (5 - i)) / 5);
	}
}

// Counts of distinct keys of a few ints (windows piled on each other share their rectangles).
template <size_t N> bool same_key(const std::array<int, N> &a, const std::array<int, N> &b)
{
	return memcmp(a.data(), b.data(), N * sizeof(int)) == 0;
}

template <size_t N> size_t key_slot(const std::vector<std::array<int, N>> &keys, const std::vector<int32_t> &slots,
	size_t mask, const std::array<int, N> &k)
{
	// pairs of ints to one word each, mixed by one multiply per pair
	uint64_t h = 0;
	for (size_t j = 0; j < N; j += 2)
	{
		uint64_t v = (uint32_t)k[j];
		if (j + 1 < N)
		{
			v |= (uint64_t)(uint32_t)k[j + 1] << 32;
		}
		h = (h ^ v) * 0x9e3779b97f4a7c15ull;
	}
	h ^= h >> 29;
	size_t at = (size_t)(h >> 20) & mask;
	while (slots[at] != -1 && !same_key(keys[(size_t)slots[at]], k))
	{
		at = (at + 1) & mask;
	}
	return at;
}

} // namespace

template <size_t N> void counted_keys<N>::reset()
{
	shape++;
	slots.assign(64, -1);
	keys.clear();
	counts.clear();
	mask = 63;
	live = 0;
}

template <size_t N> void counted_keys<N>::add(const std::array<int, N> &k, int64_t delta)
{
	size_t at = key_slot(keys, slots, mask, k);
	if (slots[at] != -1)
	{
		int64_t &c = counts[(size_t)slots[at]];
		const bool was_live = c > 0;
		c += delta;
		if (was_live != (c > 0))
		{
			live += was_live ? (size_t)-1 : 1;
			shape++;
		}
		return;
	}
	if (keys.size() >= 2 * live + 64)
	{
		// Keys no window has any longer fill the table: it is made anew of those some window has.
		std::vector<std::array<int, N>> old_keys;
		std::vector<int64_t> old_counts;
		old_keys.swap(keys);
		old_counts.swap(counts);
		slots.assign(64, -1);
		mask = 63;
		live = 0;
		for (size_t j = 0; j < old_keys.size(); j++)
		{
			if (old_counts[j] > 0)
			{
				add(old_keys[j], old_counts[j]);
			}
		}
		at = key_slot(keys, slots, mask, k);
	}
	keys.push_back(k);
	counts.push_back(delta);
	live += (delta > 0) ? 1 : 0;
	shape++;
	if (2 * keys.size() > slots.size())
	{
		slots.assign(slots.size() * 2, -1);
		mask = slots.size() - 1;
		for (size_t j = 0; j < keys.size(); j++)
		{
			slots[key_slot(keys, slots, mask, keys[j])] = (int32_t)j;
		}
	}
	else
	{
		slots[at] = (int32_t)(keys.size() - 1);
	}
}

namespace {

// Counts a window's keys in or out (delta 1 or -1).
void count_window(overlap_keys *t, const overlap_search_input *in, const overlap_window &o, int64_t delta)
{
	if (o.has_edges)
	{
		int top = o.edge_g.y - o.sy;
		t->rows.add({top, o.edge_g.height}, delta);
		// frames give columns only while they meet the page across
		if (o.is_icon || (in->page_p1.x < o.edge_g.x + o.edge_g.width - o.sx && o.edge_g.x - o.sx < in->page_p2.x))
		{
			t->edges.add({o.edge_g.x - o.sx + (o.is_icon ? in->page_p1.x : 0), o.edge_g.width, top, o.edge_g.height},
				delta);
		}
	}
	float factor = o.factor;
	if (o.adds_strut && factor >= 1)
	{
		factor += in->strut_weight;
	}
	int bits;
	memcpy(&bits, &factor, sizeof(bits));
	t->rated.add({o.g.x, o.g.y, o.g.width, o.g.height, bits}, delta);
}

bool same_input(const overlap_search_input &a, const overlap_search_input &b)
{
	return a.width == b.width && a.height == b.height && a.page_p1.x == b.page_p1.x && a.page_p1.y == b.page_p1.y &&
		a.page_p2.x == b.page_p2.x && a.page_p2.y == b.page_p2.y && a.work_area.x == b.work_area.x &&
		a.work_area.y == b.work_area.y && a.work_area.width == b.work_area.width &&
		a.work_area.height == b.work_area.height && a.use_percent == b.use_percent && a.only_free == b.only_free &&
		memcmp(&a.strut_weight, &b.strut_weight, sizeof(float)) == 0 && a.strut_score == b.strut_score;
}

// Two records alike but for where their rectangles start and end down the page.
bool same_across(const overlap_window &a, const overlap_window &b)
{
	return a.g.x == b.g.x && a.g.width == b.g.width && a.edge_g.x == b.edge_g.x && a.edge_g.width == b.edge_g.width &&
		a.sx == b.sx && a.sy == b.sy && a.has_edges == b.has_edges && a.is_icon == b.is_icon &&
		memcmp(&a.factor, &b.factor, sizeof(float)) == 0 && a.cover_p75 == b.cover_p75 &&
		a.cover_p85 == b.cover_p85 && a.cover_p95 == b.cover_p95 && a.cover_p99 == b.cover_p99 &&
		a.adds_strut == b.adds_strut;
}

bool same_window(const overlap_window &a, const overlap_window &b)
{
	// the rectangles and shifts, then the covers, each a run of ints without padding
	static_assert(offsetof(overlap_window, sy) == offsetof(overlap_window, g) + 9 * sizeof(int));
	static_assert(offsetof(overlap_window, cover_p99) == offsetof(overlap_window, cover_p75) + 3 * sizeof(int));
	return memcmp(&a.g, &b.g, 10 * sizeof(int)) == 0 && memcmp(&a.cover_p75, &b.cover_p75, 4 * sizeof(int)) == 0 &&
		memcmp(&a.factor, &b.factor, sizeof(float)) == 0 && a.has_edges == b.has_edges && a.is_icon == b.is_icon &&
		a.adds_strut == b.adds_strut;
}

// The rows whose band the changes of the window list touch, as spans: a row y is touched when first < y < second;
// each window's record before a change is counted out of *keys and its record after in.
struct row_changes
{
	std::vector<std::pair<int64_t, int64_t>> *spans;
	overlap_keys *keys;
	const overlap_search_input *in;

	// a stretch of rows down the page from top to bottom, as the band test of a rectangle sees it
	void span(int64_t top, int64_t bottom)
	{
		if (spans->size() <= 64)
		{
			spans->push_back({top - in->height, bottom});
		}
	}
	void whole(const overlap_window &o)
	{
		span(o.g.y, (int64_t)o.g.y + o.g.height);
		if (o.has_edges)
		{
			span((int64_t)o.edge_g.y - o.sy, (int64_t)o.edge_g.y - o.sy + o.edge_g.height);
		}
	}
	// an edge moved from a to b: the rows whose band reaches between them
	void moved(int64_t a, int64_t b)
	{
		if (a != b)
		{
			span(std::min(a, b), std::max(a, b));
		}
	}
	// One window's change (a null record: none, before it came or after it went).
	void change(const overlap_window *a, const overlap_window *b)
	{
		if (a != nullptr && b != nullptr && same_window(*a, *b))
		{
			return;
		}
		if (a != nullptr && b != nullptr && same_across(*a, *b))
		{
			// a window grew or moved up or down
			moved(a->g.y, b->g.y);
			moved((int64_t)a->g.y + a->g.height, (int64_t)b->g.y + b->g.height);
			if (a->has_edges)
			{
				moved((int64_t)a->edge_g.y - a->sy, (int64_t)b->edge_g.y - b->sy);
				moved((int64_t)a->edge_g.y - a->sy + a->edge_g.height, (int64_t)b->edge_g.y - b->sy + b->edge_g.height);
			}
		}
		else
		{
			if (a != nullptr)
			{
				whole(*a);
			}
			if (b != nullptr)
			{
				whole(*b);
			}
		}
		if (a != nullptr)
		{
			count_window(keys, in, *a, -1);
		}
		if (b != nullptr)
		{
			count_window(keys, in, *b, 1);
		}
	}
	// False when the spans are too many to be worth it.
	bool few() const
	{
		return spans->size() <= 64;
	}
};

// The changes between the records of the last search and w, found by a walk over both lists.
bool changed_rows(const std::vector<overlap_window> &before, const overlap_window *w, size_t n,
	std::vector<std::pair<int64_t, int64_t>> *spans, overlap_keys *keys, const overlap_search_input *in)
{
	row_changes rc{spans, keys, in};
	size_t i = 0;
	size_t j = 0;
	while (i < before.size() || j < n)
	{
		if (i < before.size() && j < n && same_window(before[i], w[j]))
		{
			i++;
			j++;
		}
		else if (j < n && (i == before.size() || (j + 1 < n && same_window(before[i], w[j + 1]))))
		{
			// a window came in
			rc.change(nullptr, &w[j++]);
		}
		else if (i < before.size() && (j == n || (i + 1 < before.size() && same_window(before[i + 1], w[j]))))
		{
			// a window went
			rc.change(&before[i++], nullptr);
		}
		else if (same_across(before[i], w[j]))
		{
			rc.change(&before[i++], &w[j++]);
		}
		else
		{
			rc.change(&before[i++], nullptr);
			rc.change(nullptr, &w[j++]);
		}
	}
	return rc.few();
}

} // namespace

float overlap_term(const overlap_search_input *in, const overlap_window *o, int x, int y)
{
	int x2 = x + in->width;
	int y2 = y + in->height;
	int64_t ow = (int64_t)std::min(o->g.x + o->g.width, x2) - std::max(o->g.x, x);
	int64_t oh = (int64_t)std::min(o->g.y + o->g.height, y2) - std::max(o->g.y, y);
	float anew = (float)(ow * oh);
	float factor = o->factor;
	if (in->use_percent)
	{
		int cover_factor = 0;
		int64_t other_area = (int64_t)o->g.width * o->g.height;
		int64_t place_area = (int64_t)in->width * in->height;
		if (other_area != 0 && place_area != 0)
		{
			float a1 = anew / (float)other_area;
			float a2 = anew / (float)place_area;
			anew = 100 * std::max(a1, a2);
			if (anew >= 99)
			{
				cover_factor = o->cover_p99;
			}
			else if (anew > 94)
			{
				cover_factor = o->cover_p95;
			}
			else if (anew > 84)
			{
				cover_factor = o->cover_p85;
			}
			else if (anew > 74)
			{
				cover_factor = o->cover_p75;
			}
		}
		if (factor >= 1)
		{
			factor += cover_factor;
		}
	}
	if (o->adds_strut && factor >= 1)
	{
		factor += in->strut_weight;
	}
	return anew * factor;
}

namespace {

// Makes the search's set-up of the keys for the placed size and page.
void build_setup(const overlap_search_input *in, const overlap_keys *keys, overlap_setup *setup)
{
	const int width = in->width;
	const int height = in->height;
	const position p1 = in->page_p1;
	const position p2 = in->page_p2;
	const int start = in->use_percent ? 0 : 5;
	std::vector<int> &rows = setup->rows;
	std::vector<overlap_setup::edge_group> &edge_groups = setup->edge_groups;
	std::vector<int32_t> &offers = setup->offers;
	std::array<int32_t, 4> &page_offers = setup->page_offers;
	std::vector<int> &xvalues = setup->xvalues;
	std::vector<overlap_setup::rated_group> &rated_groups = setup->rated_groups;
	std::vector<size_t> &edge_lo = setup->edge_lo;
	std::vector<size_t> &edge_hi = setup->edge_hi;
	std::vector<size_t> &group_lo = setup->group_lo;
	std::vector<size_t> &group_hi = setup->group_hi;
	overlap_buckets &edge_enter_rows = setup->edge_enter_rows;
	overlap_buckets &enter_rows = setup->enter_rows;
	rows.clear();
	// The rows visited: the page's top edge, then every coordinate below it (the edges of every window with
	// coordinates, the work area's and the page's) that leaves room for the window. A window taller than the page
	// is rated at the page's corner only.
	{
		distinct_values ys;
		ys.reset();
		const counted_keys<2> &rk = keys->rows;
		for (size_t k = 0; k < rk.keys.size(); k++)
		{
			if (rk.counts[k] > 0)
			{
				offer_edges([&](int v) { ys.insert(v); }, start, rk.keys[k][0], rk.keys[k][1], height);
			}
		}
		ys.insert(p1.y + in->work_area.y);
		ys.insert(p1.y + in->work_area.y + in->work_area.height - height);
		ys.insert(p2.y - height);
		ys.insert(p2.y);
		std::vector<int> sorted;
		std::vector<int32_t> rank;
		ys.sort(&sorted, &rank);
		rows.push_back(p1.y);
		if (p1.y + height <= p2.y)
		{
			for (auto r = std::upper_bound(sorted.begin(), sorted.end(), p1.y);
				 r != sorted.end() && *r + height <= p2.y; ++r)
			{
				rows.push_back(*r);
			}
		}
	}

	// The windows that give a row its columns: those whose edge rectangle meets the row's band (frames only while
	// they meet the page across), grouped by that rectangle; each group's coordinates as places among all of them.
	edge_groups.clear();
	offers.clear();
	distinct_values xs;
	xs.reset();
	{
		const counted_keys<4> &ek = keys->edges;
		for (size_t k = 0; k < ek.keys.size(); k++)
		{
			if (ek.counts[k] > 0)
			{
				const std::array<int, 4> &e = ek.keys[k];
				edge_groups.push_back({e[2], (int64_t)e[2] + e[3]});
				offer_edges([&](int v) { offers.push_back(xs.insert(v)); }, start, e[0], e[1], width);
			}
		}
	}
	page_offers = {xs.insert(p1.x + in->work_area.x),
		xs.insert(p1.x + in->work_area.x + in->work_area.width - width), xs.insert(p2.x - width), xs.insert(p2.x)};
	std::vector<int32_t> xrank;
	xs.sort(&xvalues, &xrank);
	for (int32_t &id : offers)
	{
		id = xrank[(size_t)id];
	}
	for (int32_t &id : page_offers)
	{
		id = xrank[(size_t)id];
	}

	// The rated windows grouped by rectangle and weight: a group's windows all rate the same for a candidate.
	rated_groups.clear();
	{
		const counted_keys<5> &gk = keys->rated;
		for (size_t k = 0; k < gk.keys.size(); k++)
		{
			if (gk.counts[k] > 0)
			{
				const std::array<int, 5> &g = gk.keys[k];
				float factor;
				memcpy(&factor, &g[4], sizeof(factor));
				bool whole = std::isfinite(factor) && factor >= 0 && factor < 16777216.0f && factor == std::floor(factor);
				rated_groups.push_back({{g[0], g[1], g[2], g[3]}, factor, gk.counts[k], whole, k});
			}
		}
	}

	auto each_of = [](size_t count) {
		return [count](auto f) {
			for (uint32_t i = 0; i < count; i++)
			{
				f(i);
			}
		};
	};
	// The rows each edge group's rectangle meets and the groups by the first of them: a row's groups are those of
	// the row before that still meet it and those whose first row has come, taken in at the next row looked at.
	edge_lo.assign(edge_groups.size(), SIZE_MAX);
	edge_hi.assign(edge_groups.size(), 0);
	for (size_t i = 0; i < edge_groups.size(); i++)
	{
		if (!between(rows, edge_groups[i].top - height, edge_groups[i].bottom, &edge_lo[i], &edge_hi[i]))
		{
			edge_lo[i] = SIZE_MAX;
		}
	}
	edge_enter_rows.build(rows.size(), each_of(edge_groups.size()), [&](uint32_t i, size_t *lo, size_t *hi) {
		*lo = *hi = edge_lo[i];
		return edge_lo[i] != SIZE_MAX;
	});
	// The rows each rated group's rectangle meets, and the groups by the first of them.
	group_lo.assign(rated_groups.size(), SIZE_MAX);
	group_hi.assign(rated_groups.size(), 0);
	for (size_t i = 0; i < rated_groups.size(); i++)
	{
		const rectangle &g = rated_groups[i].g;
		if (!between(rows, (int64_t)g.y - height, (int64_t)g.y + g.height, &group_lo[i], &group_hi[i]))
		{
			group_lo[i] = SIZE_MAX;
		}
	}
	enter_rows.build(rows.size(), each_of(rated_groups.size()), [&](uint32_t i, size_t *lo, size_t *hi) {
		*lo = *hi = group_lo[i];
		return group_lo[i] != SIZE_MAX;
	});
	setup->is_bounded = true;
	for (const overlap_setup::rated_group &rg : rated_groups)
	{
		setup->is_bounded = setup->is_bounded && rg.factor >= 0 && std::isfinite(rg.factor);
	}
	setup->in = *in;
	setup->shapes = {keys->rows.shape, keys->edges.shape, keys->rated.shape};
	setup->valid = true;
}

#ifdef TARQ_CHECK_KEPT_STATE
[[noreturn]] void kept_search_differs(const char *what)
{
	fprintf(stderr, "tarq: the overlap search's kept %s from what the windows make anew\n", what);
	abort();
}

// The kept set-up against one made anew from the keys.
void check_setup(const overlap_search_input *in, const overlap_keys *keys, const overlap_setup &kept)
{
	overlap_setup now;
	build_setup(in, keys, &now);
	auto same_groups = [](const std::vector<overlap_setup::rated_group> &a,
						   const std::vector<overlap_setup::rated_group> &b) {
		if (a.size() != b.size())
		{
			return false;
		}
		for (size_t i = 0; i < a.size(); i++)
		{
			if (memcmp(&a[i].g, &b[i].g, sizeof(rectangle)) != 0 || memcmp(&a[i].factor, &b[i].factor, sizeof(float)) != 0 ||
				a[i].count != b[i].count || a[i].is_whole != b[i].is_whole || a[i].key != b[i].key)
			{
				return false;
			}
		}
		return true;
	};
	auto same_edges = [](const std::vector<overlap_setup::edge_group> &a,
						  const std::vector<overlap_setup::edge_group> &b) {
		if (a.size() != b.size())
		{
			return false;
		}
		for (size_t i = 0; i < a.size(); i++)
		{
			if (a[i].top != b[i].top || a[i].bottom != b[i].bottom)
			{
				return false;
			}
		}
		return true;
	};
	if (now.rows != kept.rows || now.xvalues != kept.xvalues || now.offers != kept.offers ||
		now.page_offers != kept.page_offers || !same_edges(now.edge_groups, kept.edge_groups) ||
		!same_groups(now.rated_groups, kept.rated_groups) || now.is_bounded != kept.is_bounded ||
		now.edge_lo != kept.edge_lo || now.edge_hi != kept.edge_hi || now.group_lo != kept.group_lo ||
		now.group_hi != kept.group_hi || now.edge_enter_rows.start != kept.edge_enter_rows.start ||
		now.edge_enter_rows.items != kept.edge_enter_rows.items || now.enter_rows.start != kept.enter_rows.start ||
		now.enter_rows.items != kept.enter_rows.items)
	{
		kept_search_differs("set-up of rows, columns and groups differs");
	}
}
#endif

// The search; a memory that is kept takes the records from *hand_over when given (no copy), else copies them. With
// kept changes, the records are the memory's own, and those are how they changed since its last search.
void search_rows(const overlap_search_input *in, const overlap_window *w, size_t n, position *best_p,
	float *best_penalty, overlap_memory *memory, std::vector<overlap_window> *hand_over,
	const std::vector<overlap_change> *kept = nullptr)
{
	const int width = in->width;
	const int height = in->height;
	const position p1 = in->page_p1;
	const position p2 = in->page_p2;
	const size_t per_window = in->use_percent ? 12 : 2;
	search s = {in, w, best_p, best_penalty};

	// The windows' keys: those the memory keeps, brought up to date by the changes since its search, or counted anew.
	// The same rows, edges and rated rectangles come out either way.
	overlap_keys fresh;
	overlap_keys *keys = (memory != nullptr) ? &memory->keys : &fresh;
	std::vector<std::pair<int64_t, int64_t>> changed;
	bool changes_known = false;
	if (memory != nullptr && memory->valid && same_input(memory->in, *in))
	{
		if (kept != nullptr)
		{
			row_changes rc{&changed, keys, in};
			for (const overlap_change &c : *kept)
			{
				rc.change(c.before, c.after);
			}
			changes_known = rc.few();
		}
		else
		{
			changes_known = changed_rows(memory->windows, w, n, &changed, keys, in);
		}
	}
	else
	{
		keys->reset();
		for (size_t i = 0; i < n; i++)
		{
			count_window(keys, in, w[i], 1);
		}
	}

	// The set-up of the keys: the one the memory keeps while the same keys are live, else made anew.
	overlap_setup fresh_setup;
	overlap_setup *setup = (memory != nullptr) ? &memory->setup : &fresh_setup;
	const std::array<uint64_t, 3> shapes = {keys->rows.shape, keys->edges.shape, keys->rated.shape};
	if (setup->valid && same_input(setup->in, *in) && setup->shapes == shapes)
	{
		for (overlap_setup::rated_group &rg : setup->rated_groups)
		{
			rg.count = keys->rated.counts[rg.key];
		}
#ifdef TARQ_CHECK_KEPT_STATE
		check_setup(in, keys, *setup);
#endif
	}
	else
	{
		build_setup(in, keys, setup);
	}
	const std::vector<int> &rows = setup->rows;
	const std::vector<int32_t> &offers = setup->offers;
	const std::array<int32_t, 4> &page_offers = setup->page_offers;
	const std::vector<int> &xvalues = setup->xvalues;
	const std::vector<overlap_setup::rated_group> &rated_groups = setup->rated_groups;
	const std::vector<size_t> &edge_hi = setup->edge_hi;
	const std::vector<size_t> &group_hi = setup->group_hi;
	const overlap_buckets &edge_enter_rows = setup->edge_enter_rows;
	const overlap_buckets &enter_rows = setup->enter_rows;
	// Each row's groups: those giving columns, and those rated (the rectangle meets the band).
	std::vector<uint32_t> edge_active;
	size_t edge_swept = 0;

	// The windows of a row, and of each of its columns, one by one in list order, for a candidate whose rating the
	// groups cannot give exactly: the row's first few such candidates pick theirs from the list as their rating
	// goes; at the next, the row's windows are picked from the list and those of each of its columns from them.
	std::vector<uint32_t> row_windows;
	bool have_row_windows = false;
	size_t unexact_in_row = 0;
	overlap_buckets window_columns;
	bool have_window_columns = false;

	// Whole-pixel ratings add up exactly in floats while every sum stays below 2^24, whatever their order.
	const bool whole_area = (int64_t)width * height < 16777216;
	// A rating in list order rounds once per product and once per sum, each by at most 2^-24 of its value, so
	// its float is at least this share of the exact sum of positive whole terms (0: too many windows to tell).
	const double hopeless_share = std::max(0.0, 1.0 - (2.0 * (double)n + 2.0) / 16777216.0 - 1e-9);
	std::vector<uint64_t> marks((xvalues.size() + 63) / 64);
	std::vector<int> columns;
	struct edge_event
	{
		int64_t at;
		int64_t weight;
	};
	std::vector<edge_event> events;
	std::vector<int64_t> sums;
	auto group_whole = [&](uint32_t i) {
		const overlap_setup::rated_group &rg = rated_groups[i];
		return in->only_free ? (rg.factor > 0 && std::isfinite(rg.factor)) : rg.is_whole;
	};
	struct side
	{
		int64_t at;
		uint32_t group;
		bool is_near;
	};
	std::vector<side> sides, entering, merged;
	size_t unwhole_in_band = 0;
	// groups whose weight is negative or not a number: no sum of whole pixels bounds their ratings from below
	auto group_unbounded = [&](uint32_t i) {
		return !(rated_groups[i].factor >= 0 && std::isfinite(rated_groups[i].factor));
	};
	// The band's groups without a whole weight (a lower layer's windows, few as a rule): a candidate that meets
	// none of them is rated exactly by the whole-pixel sums even where the row holds some.
	std::vector<uint32_t> odd_in_band;
	size_t rated_swept = 0;

	// The memory serves MinOverlap by areas whose weights are none below zero: a rating then grows window by
	// window, and a candidate is given up exactly when its rating passes the best. A row whose band no window
	// changed since the last search has the same candidates and ratings, and the floor found then under them.
	bool remember = memory != nullptr && !in->only_free && !in->use_percent && whole_area &&
		height <= p2.y - p1.y && in->strut_weight >= 0 && std::isfinite(in->strut_weight);
	remember = remember && setup->is_bounded;
	const bool recall = remember && changes_known;
	size_t recalled = 0;
	std::vector<std::pair<int, float>> floors;
	// each row's candidates, for the next search (kept only where it remembers)
	std::vector<overlap_row_candidate> row_candidates;
	std::vector<uint32_t> row_ends;
	auto note = [&](int x, overlap_row_candidate::kind_t kind, float value, int64_t sum) {
		if (remember)
		{
			row_candidates.push_back({x, kind, value, sum});
		}
	};
	// Where the memory keeps the rows, a rating in list order runs to the list's end instead of stopping where it
	// passes the best: a row kept then holds it exact, and it is not rated again while the row's band stays.
	position unused_p = {0, 0};
	float no_best = -1;
	const search whole_rating = {in, w, &unused_p, &no_best};
	auto rated = [&](auto next, int x, int y) {
		const search &by = (remember && !(*best_penalty != -1 && best_p->y + height > p2.y)) ? whole_rating : s;
		float penalty = by.rate(next, x, y);
		s.gave_up = by.gave_up;
		return penalty;
	};
	// The rating of a candidate over the windows it meets, picked from the list as the rating goes.
	auto rate_from_list = [&](int x, int y) {
		size_t k = 0;
		return rated(
			[&]() -> const overlap_window * {
				for (; k < n; k++)
				{
					const overlap_window &o = w[k];
					if ((int64_t)o.g.y - height < y && y < (int64_t)o.g.y + o.g.height && (int64_t)o.g.x - width < x &&
						x < (int64_t)o.g.x + o.g.width)
					{
						return &w[k++];
					}
				}
				return nullptr;
			},
			x, y);
	};
	// The windows whose rectangle meets the band of row y, in list order, picked from the list once per row.
	auto pick_row_windows = [&](int y) {
		if (!have_row_windows)
		{
			row_windows.clear();
			for (uint32_t i = 0; i < n; i++)
			{
				if ((int64_t)w[i].g.y - height < y && y < (int64_t)w[i].g.y + w[i].g.height)
				{
					row_windows.push_back(i);
				}
			}
			have_row_windows = true;
		}
	};
	// The rating of a candidate over the windows it meets, picked from the row's windows as the rating goes.
	auto rate_from_row = [&](int x, int y) {
		pick_row_windows(y);
		size_t k = 0;
		return rated(
			[&]() -> const overlap_window * {
				for (; k < row_windows.size(); k++)
				{
					const overlap_window &o = w[row_windows[k]];
					if ((int64_t)o.g.x - width < x && x < (int64_t)o.g.x + o.g.width)
					{
						return &w[row_windows[k++]];
					}
				}
				return nullptr;
			},
			x, y);
	};
	auto keep = [&]() {
		if (memory == nullptr)
		{
			return;
		}
		if (!remember)
		{
			if (kept != nullptr)
			{
				memory->forget_search();
			}
			else
			{
				memory->forget();
			}
			return;
		}
		memory->valid = true;
		memory->in = *in;
		if (kept != nullptr)
		{
			// the records are the memory's already
		}
		else if (hand_over != nullptr)
		{
			memory->windows.swap(*hand_over);
		}
		else
		{
			memory->windows.assign(w, w + n);
		}
		memory->row_floors.swap(floors);
		memory->row_candidates.swap(row_candidates);
		memory->row_ends.swap(row_ends);
	};
#ifdef TARQ_CHECK_KEPT_STATE
	// A kept row's candidates against the row as the windows make it now: the same columns, each rating as a
	// rating over the whole list gives it (or above, where only a floor was kept).
	auto check_row = [&](size_t r, const overlap_row_candidate *first, const overlap_row_candidate *last) {
		const int y = rows[r];
		std::vector<int> xs = {p1.x};
		if (y + height <= p2.y)
		{
			std::vector<int> offered;
			for (size_t i = 0; i < setup->edge_lo.size(); i++)
			{
				if (setup->edge_lo[i] != SIZE_MAX && setup->edge_lo[i] <= r && r <= setup->edge_hi[i])
				{
					for (size_t k = 0; k < per_window; k++)
					{
						offered.push_back(xvalues[(size_t)offers[i * per_window + k]]);
					}
				}
			}
			for (int32_t id : page_offers)
			{
				offered.push_back(xvalues[(size_t)id]);
			}
			std::sort(offered.begin(), offered.end());
			offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
			for (int x : offered)
			{
				if (x > p1.x && x + width <= p2.x)
				{
					xs.push_back(x);
				}
			}
		}
		bool same = (size_t)(last - first) == xs.size();
		for (size_t c = 0; same && c < xs.size(); c++)
		{
			const overlap_row_candidate &rc = first[c];
			float full = 0;
			int64_t sum = 0;
			bool meets_odd = false;
			for (size_t k = 0; k < n; k++)
			{
				const overlap_window &o = w[k];
				if ((int64_t)o.g.y - height < y && y < (int64_t)o.g.y + o.g.height && (int64_t)o.g.x - width < rc.x &&
					rc.x < (int64_t)o.g.x + o.g.width)
				{
					full += overlap_term(in, &o, rc.x, y);
					float factor = o.factor + ((o.adds_strut && o.factor >= 1) ? in->strut_weight : 0);
					bool is_whole = factor < 16777216.0f && factor == std::floor(factor);
					meets_odd = meets_odd || !is_whole;
					int64_t ow = (int64_t)std::min(o.g.x + o.g.width, rc.x + width) - std::max(o.g.x, rc.x);
					int64_t oh = (int64_t)std::min(o.g.y + o.g.height, y + height) - std::max(o.g.y, y);
					sum += ow * oh * (int64_t)(is_whole ? factor : std::min(factor, 1024.0f));
				}
			}
			float rest = in->strut_weight * in->strut_score(rc.x, y, rc.x + width, y + height, False);
			full += rest;
			switch (rc.kind)
			{
			case overlap_row_candidate::exact:
				same = memcmp(&full, &rc.value, sizeof(float)) == 0;
				break;
			case overlap_row_candidate::whole:
				same = !meets_odd && sum == rc.sums && (float)sum == rc.value && rc.value + rest == full;
				break;
			case overlap_row_candidate::odd:
				same = (meets_odd || sum >= 16777216) && sum == rc.sums && full >= rc.value;
				break;
			}
			same = same && rc.x == xs[c];
		}
		if (!same)
		{
			kept_search_differs("candidates of a row differ");
		}
	};
#endif
	for (size_t r = 0; r < rows.size(); r++)
	{
		const int y = rows[r];
		if (recall)
		{
			const std::vector<std::pair<int, float>> &known = memory->row_floors;
			while (recalled < known.size() && known[recalled].first < y)
			{
				recalled++;
			}
			bool clean = recalled < known.size() && known[recalled].first == y;
			for (size_t k = 0; clean && k < changed.size(); k++)
			{
				clean = !(changed[k].first < y && y < changed[k].second);
			}
			if (clean)
			{
				const overlap_row_candidate *first =
					memory->row_candidates.data() + ((recalled > 0) ? memory->row_ends[recalled - 1] : 0);
				const overlap_row_candidate *last = memory->row_candidates.data() + memory->row_ends[recalled];
#ifdef TARQ_CHECK_KEPT_STATE
				check_row(r, first, last);
#endif
				// The row's candidates and ratings are those of the last search: the row is passed over when no
				// floor of it can be better than the best by enough to be taken, else each candidate is rated
				// again as the row's groups would rate it, from what was kept of it.
				if (*best_penalty != -1 && (double)known[recalled].second + 0.0001 >= (double)*best_penalty)
				{
					floors.push_back(known[recalled]);
					row_candidates.insert(row_candidates.end(), first, last);
					row_ends.push_back((uint32_t)row_candidates.size());
					continue;
				}
				if (!(*best_penalty != -1 && best_p->y + height > p2.y))
				{
					// the row's first odd candidate picks its windows from the list, the next ones from the
					// row's windows
					have_row_windows = false;
					unexact_in_row = 0;
					float row_floor = std::numeric_limits<float>::infinity();
					for (const overlap_row_candidate *c = first; c != last; c++)
					{
						overlap_row_candidate now = *c;
						const int x = c->x;
						if (now.kind == overlap_row_candidate::whole)
						{
							if (*best_penalty != -1 && now.value >= *best_penalty)
							{
								row_floor = std::min(row_floor, now.value);
								row_candidates.push_back(now);
								continue;
							}
							now.kind = overlap_row_candidate::exact;
							now.value += in->strut_weight * in->strut_score(x, y, x + width, y + height, False);
						}
						else if (now.kind == overlap_row_candidate::odd)
						{
							if (*best_penalty != -1 && (double)now.sums * hopeless_share > (double)*best_penalty)
							{
								now.value = *best_penalty;
								row_floor = std::min(row_floor, now.value);
								row_candidates.push_back(now);
								continue;
							}
							now.value = (++unexact_in_row == 1) ? rate_from_list(x, y) : rate_from_row(x, y);
							if (!s.gave_up)
							{
								now.kind = overlap_row_candidate::exact;
							}
						}
						row_floor = std::min(row_floor, now.value);
						row_candidates.push_back(now);
						if (s.take(now.value, x, y))
						{
							keep();
							return;
						}
					}
					floors.push_back({y, row_floor});
					row_ends.push_back((uint32_t)row_candidates.size());
					continue;
				}
			}
		}
		// the lowest of the row's ratings, or of the bests that its candidates were given up against
		float row_floor = std::numeric_limits<float>::infinity();
		// The columns: the page's left edge, then every coordinate right of it that leaves room for the window.
		columns.assign(1, p1.x);
		if (y + height <= p2.y)
		{
			std::fill(marks.begin(), marks.end(), 0);
			auto mark = [&](int32_t id) { marks[(size_t)id / 64] |= uint64_t{1} << ((size_t)id % 64); };
			size_t kept = 0;
			for (uint32_t i : edge_active)
			{
				if (edge_hi[i] >= r)
				{
					edge_active[kept++] = i;
				}
			}
			edge_active.resize(kept);
			for (; edge_swept <= r; edge_swept++)
			{
				for (const uint32_t *i = edge_enter_rows.begin(edge_swept); i != edge_enter_rows.end(edge_swept); i++)
				{
					if (edge_hi[*i] >= r)
					{
						edge_active.push_back(*i);
					}
				}
			}
			for (uint32_t i : edge_active)
			{
				for (size_t k = 0; k < per_window; k++)
				{
					mark(offers[i * per_window + k]);
				}
			}
			for (int32_t id : page_offers)
			{
				mark(id);
			}
			for (size_t k = 0; k < marks.size(); k++)
			{
				for (uint64_t bits = marks[k]; bits != 0; bits &= bits - 1)
				{
					int x = xvalues[k * 64 + (size_t)__builtin_ctzll(bits)];
					if (x > p1.x && x + width <= p2.x)
					{
						columns.push_back(x);
					}
				}
			}
		}
		// A row whose rated groups all have whole weights (Smart: positive ones) rates its candidates by the
		// overlapped pixels along the row: the density of weighted pixels across x, summed from the left.
		// The rated groups' edges across, kept sorted from row to row: the groups leaving the band go, those
		// entering it come in sorted and merged.
		{
			size_t kept = 0;
			for (const side &e : sides)
			{
				if (group_hi[e.group] >= r)
				{
					sides[kept++] = e;
				}
				else if (e.is_near)
				{
					if (!group_whole(e.group))
					{
						unwhole_in_band--;
						odd_in_band.erase(std::find(odd_in_band.begin(), odd_in_band.end(), e.group));
					}
				}
			}
			sides.resize(kept);
			entering.clear();
			for (; rated_swept <= r; rated_swept++)
			{
				for (const uint32_t *i = enter_rows.begin(rated_swept); i != enter_rows.end(rated_swept); i++)
				{
					if (group_hi[*i] < r)
					{
						// met only rows passed over
						continue;
					}
					const rectangle &g = rated_groups[*i].g;
					entering.push_back({g.x, *i, true});
					entering.push_back({(int64_t)g.x + g.width, *i, false});
					if (!group_whole(*i))
					{
						unwhole_in_band++;
						odd_in_band.push_back(*i);
					}
				}
			}
			std::sort(entering.begin(), entering.end(), [](const side &a, const side &b) { return a.at < b.at; });
			merged.resize(sides.size() + entering.size());
			std::merge(sides.begin(), sides.end(), entering.begin(), entering.end(), merged.begin(),
				[](const side &a, const side &b) { return a.at < b.at; });
			sides.swap(merged);
		}
		bool row_whole = whole_area && (in->only_free || !in->use_percent) && unwhole_in_band == 0;
		// MinOverlap by areas sums each candidate's whole-pixel ratings along the row whatever the weights: the
		// groups of whole weights at their weight, those of fractional ones (windows of a lower layer) at its whole
		// part, a floor under their ratings, and those of negative or no number at none. A candidate that meets
		// only whole weights has its exact rating there, one that meets no negative one a floor under it.
		bool row_sums = whole_area && !in->only_free && !in->use_percent;
		if (row_whole || row_sums)
		{
			events.resize(sides.size());
			for (size_t k = 0; k < sides.size(); k++)
			{
				const overlap_setup::rated_group &rg = rated_groups[sides[k].group];
				int64_t weight = in->only_free ? 1
					: rg.is_whole               ? (int64_t)rg.factor
					: group_unbounded(sides[k].group) ? 0
												: (int64_t)std::min(rg.factor, 1024.0f);
				int64_t oh = (int64_t)std::min(rg.g.y + rg.g.height, y + height) - std::max(rg.g.y, y);
				int64_t v = rg.count * oh * weight;
				events[k] = {sides[k].at, sides[k].is_near ? v : -v};
			}
			// The integral of the density up to t, for t ascending.
			struct integral
			{
				const std::vector<edge_event> &events;
				size_t next = 0;
				int64_t at = INT64_MIN;
				int64_t density = 0;
				int64_t sum = 0;
				int64_t upto(int64_t t)
				{
					for (; next < events.size() && events[next].at <= t; next++)
					{
						if (at != INT64_MIN)
						{
							sum += density * (events[next].at - at);
						}
						at = events[next].at;
						density += events[next].weight;
					}
					return (at == INT64_MIN) ? 0 : sum + density * (t - at);
				}
			};
			integral near_edge{events};
			integral far_edge{events};
			sums.resize(columns.size());
			for (size_t c = 0; c < columns.size(); c++)
			{
				int64_t far = far_edge.upto((int64_t)columns[c] + width);
				sums[c] = far - near_edge.upto(columns[c]);
			}
		}
		have_row_windows = false;
		have_window_columns = false;
		unexact_in_row = 0;
		for (size_t c = 0; c < columns.size(); c++)
		{
			const int x = columns[c];
			const int x2 = x + width;
			const int y2 = y + height;
			bool exact = false;
			float penalty = 0;
			// the fractional and the negative weights among the groups the candidate meets
			bool meets_odd = false;
			bool meets_unbounded = false;
			if (row_sums)
			{
				for (uint32_t i : odd_in_band)
				{
					const rectangle &g = rated_groups[i].g;
					if (g.x < x2 && x < (int64_t)g.x + g.width)
					{
						meets_odd = true;
						meets_unbounded = meets_unbounded || group_unbounded(i);
					}
				}
			}
			if (in->only_free)
			{
				if (row_whole && *best_penalty == -1)
				{
					exact = true;
					penalty = (sums[c] > 0) ? -1 : 0;
					if (penalty == 0)
					{
						penalty += in->strut_weight * in->strut_score(x, y, x2, y2, in->use_percent ? True : False);
						penalty = (penalty == 0) ? 0 : -1;
					}
				}
			}
			else if (row_sums && !(*best_penalty != -1 && best_p->y + height > p2.y))
			{
				if (!meets_odd && sums[c] < 16777216 && *best_penalty != -1 && in->strut_weight >= 0 &&
					(float)sums[c] >= *best_penalty)
				{
					// the reserved edges only add to a rating that is already no better than the best
					row_floor = std::min(row_floor, (float)sums[c]);
					note(x, overlap_row_candidate::whole, (float)sums[c], sums[c]);
					continue;
				}
				if (!meets_odd && sums[c] < 16777216)
				{
					exact = true;
					penalty = (float)sums[c];
					penalty += in->strut_weight * in->strut_score(x, y, x2, y2, False);
				}
				else if (!meets_unbounded && *best_penalty != -1 &&
					(double)sums[c] * hopeless_share > (double)*best_penalty)
				{
					// Rated in list order, the sum would pass the best by its last window at the latest and be
					// given up there without a trace: the candidate is passed over at once.
					row_floor = std::min(row_floor, *best_penalty);
					note(x, overlap_row_candidate::odd, *best_penalty, sums[c]);
					continue;
				}
			}
			if (!exact)
			{
				if (++unexact_in_row == 1)
				{
					// picked from the list as the rating goes, which a hopeless sum ends early
					penalty = rate_from_list(x, y);
				}
				else if (unexact_in_row <= 8)
				{
					// the next few pick theirs from the row's windows as the rating goes
					penalty = rate_from_row(x, y);
				}
				else
				{
					// the rest are rated over their columns' windows, bucketed from the row's once
					pick_row_windows(y);
					if (!have_window_columns)
					{
						window_columns.build(columns.size(),
							[&](auto f) {
								for (uint32_t i : row_windows)
								{
									f(i);
								}
							},
							[&](uint32_t i, size_t *lo, size_t *hi) {
								return between(columns, (int64_t)w[i].g.x - width, (int64_t)w[i].g.x + w[i].g.width,
									lo, hi);
							});
						have_window_columns = true;
					}
					penalty = rated(s.listed(window_columns.begin(c), window_columns.end(c)), x, y);
				}
			}
			row_floor = std::min(row_floor, penalty);
			note(x, (exact || !s.gave_up) ? overlap_row_candidate::exact : overlap_row_candidate::odd, penalty,
				row_sums ? sums[c] : 0);
			if (s.take(penalty, x, y))
			{
				keep();
				return;
			}
		}
		floors.push_back({y, row_floor});
		row_ends.push_back((uint32_t)row_candidates.size());
	}
	keep();
}

} // namespace

void overlap_search(const overlap_search_input *in, const overlap_window *w, size_t n, position *best_p,
	float *best_penalty, overlap_memory *memory)
{
	search_rows(in, w, n, best_p, best_penalty, memory, nullptr);
}

void overlap_search(const overlap_search_input *in, std::vector<overlap_window> *records, position *best_p,
	float *best_penalty, overlap_memory *memory)
{
	search_rows(in, records->data(), records->size(), best_p, best_penalty, memory, records);
}

void overlap_search_kept(const overlap_search_input *in, const std::vector<overlap_change> &changes, position *best_p,
	float *best_penalty, overlap_memory *memory)
{
	search_rows(in, memory->windows.data(), memory->windows.size(), best_p, best_penalty, memory, nullptr, &changes);
}

template struct counted_keys<2>;
template struct counted_keys<4>;
template struct counted_keys<5>;
