// Overlap search of the MinOverlap and Smart placements over plain window records, without the window list.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#include "gravity.h"

// One other window as the overlap search weighs it.
struct overlap_window
{
	rectangle g;          // the rectangle rated against a candidate, already moved by the page delta when sticky
	rectangle edge_g;     // the rectangle whose edges give candidate coordinates (frame or shown icon)
	int sx, sy;           // what is taken off edge_g's coordinates (the page delta when sticky across pages)
	bool has_edges;       // false for an icon that is not shown: it gives no candidate coordinates
	bool is_icon;         // icon edges count from the page's left edge and need not meet the page
	float factor;         // the weight of one overlapped pixel (or percent) before the cover bonus
	int cover_p75, cover_p85, cover_p95, cover_p99; // the bonuses at 75, 85, 95 and 99 % cover
	bool adds_strut;      // a window reserving a dynamic strut adds the placed window's strut weight
	int border_height;    // the window's total border height (needed only when the placed window is taller than the page)
};

// The placed window and its page as the overlap search sees them.
struct overlap_search_input
{
	int width, height;              // the placed frame's size (1 or more)
	position page_p1, page_p2;      // the page's corners
	rectangle work_area;            // the desk's work area, relative to the page
	bool use_percent;               // rate overlaps in percent of the smaller window, with fifths as candidates
	bool only_free;                 // Smart: only a candidate without any overlap is allowed
	float strut_weight;             // the placed window's weight of the reserved edges
	// The overlap of a candidate with the reserved screen edges.
	float (*strut_score)(int x1, int y1, int x2, int y2, Bool use_percent);
};

// The rating of one overlapped window for the candidate whose top left corner is (x, y).
float overlap_term(const overlap_search_input *in, const overlap_window *o, int x, int y);

// Distinct keys of a few ints, each with the number of windows that have it. A key whose count falls to zero keeps
// its place until the table is made anew.
template <size_t N> struct counted_keys
{
	std::vector<std::array<int, N>> keys;
	std::vector<int64_t> counts;
	std::vector<int32_t> slots;
	size_t mask = 0;
	size_t live = 0;
	// Grows whenever the keys that some window has, or their places in keys, change (not when only counts do).
	uint64_t shape = 0;

	void reset();
	void add(const std::array<int, N> &key, int64_t delta);
};

// The windows' keys as the search reads them: their rows ({top, height} of the edges), their edges that give columns
// ({left, width, top, height}) and their rated rectangles with the weight's bits ({x, y, width, height, weight}).
// The search's set-up then takes each distinct key once, however many windows share it.
struct overlap_keys
{
	counted_keys<2> rows;
	counted_keys<4> edges;
	counted_keys<5> rated;

	void reset()
	{
		rows.reset();
		edges.reset();
		rated.reset();
	}
};

// Lists of indices by slot (rows, or the columns of a row), each in the order the indices were added.
struct overlap_buckets
{
	std::vector<uint32_t> start;
	std::vector<uint32_t> items;
	std::vector<uint32_t> fill;

	// span(i, &lo, &hi): the slots lo .. hi of index i (none when lo > hi); each(f) calls f on every index.
	template <class Span, class Each> void build(size_t slots, Each each, Span span);
	const uint32_t *begin(size_t k) const
	{
		return items.data() + start[k];
	}
	const uint32_t *end(size_t k) const
	{
		return items.data() + start[k + 1];
	}
};

// What a search makes of the windows' distinct keys before it looks at a row: the rows, the columns each edge group
// offers, the rated groups and the rows each group meets. It stays right while the same keys are live for the same
// placed size and page, whatever their counts, so a search after one that changed only counts reads it again.
struct overlap_setup
{
	struct edge_group
	{
		int64_t top, bottom;
	};
	struct rated_group
	{
		rectangle g;
		float factor;  // the weight with the strut bonus, as each rating adds it
		int64_t count; // the windows of the group, read from its key at each search
		bool is_whole; // the weight is a whole number from 0 to 2^24: whole-pixel ratings add up exactly
		size_t key;    // the group's place among the rated keys
	};

	bool valid = false;
	overlap_search_input in{};
	std::array<uint64_t, 3> shapes{}; // the shapes of the rows', edges' and rated keys it was made of
	std::vector<int> rows;
	std::vector<edge_group> edge_groups;
	std::vector<int32_t> offers;      // each edge group's coordinates, as places among xvalues
	std::array<int32_t, 4> page_offers{};
	std::vector<int> xvalues;         // every coordinate offered across, ascending
	std::vector<rated_group> rated_groups;
	bool is_bounded = false;          // no rated group's weight is below zero or not a number
	std::vector<size_t> edge_lo, edge_hi, group_lo, group_hi; // the rows each group meets (lo SIZE_MAX: none)
	overlap_buckets edge_enter_rows, enter_rows;              // the groups by the first row they meet
};

// A candidate of a row as a search left it, enough to rate it again as the search would without the row's groups.
struct overlap_row_candidate
{
	enum kind_t : uint8_t
	{
		exact, // value is its rating
		whole, // value is its whole-pixel sum, to which the reserved edges' share is added
		odd,   // it meets a window of a fractional weight: value is a floor under its rating in list order
	};
	int x;
	kind_t kind;
	float value;
	int64_t sums; // the whole-pixel sum of its overlaps, which tells whether an odd one can still win
};

// What one search leaves for the next on the same page and for the same size: the windows it weighed and, for each
// row it knew in full, a floor under the ratings of the row's candidates. A row whose band no changed window meets
// has the same candidates and ratings the next time, so a row whose floor is no better than the best so far is
// passed over without a look at its windows.
struct overlap_memory
{
	bool valid = false;
	overlap_search_input in{};
	std::vector<overlap_window> windows;
	std::vector<std::pair<int, float>> row_floors; // by row, ascending
	// Each row's candidates in row_floors' order, the ones of row k ending at row_ends[k]: a row whose band no
	// changed window meets has the same candidates and ratings, and is rated from them.
	std::vector<overlap_row_candidate> row_candidates;
	std::vector<uint32_t> row_ends;
	overlap_setup setup;
	// The keys of windows, kept up to date by the changes found between windows and the next search's records.
	overlap_keys keys;
	// Set by the caller: what else the ratings depend on (the reserved edges); a change clears the memory.
	std::vector<int> outside;

	// Forgets what the last search found; the records stay.
	void forget_search()
	{
		valid = false;
		row_floors.clear();
		row_candidates.clear();
		row_ends.clear();
		keys.reset();
	}
	void forget()
	{
		forget_search();
		windows.clear();
	}
};

// One window's record before and after a change between two searches: a window that came has none before, one
// that went none after.
struct overlap_change
{
	const overlap_window *before;
	const overlap_window *after;
};

// Searches the candidates row by row from the page's top left corner, as the step-by-step search does, and keeps the
// first of the lowest ratings; windows are rated in their list order. *best_p and *best_penalty hold the best so far
// on entry (a penalty of -1: none). A memory, when given, is read and updated: the results are those of a search
// without one.
void overlap_search(const overlap_search_input *in, const overlap_window *w, size_t n, position *best_p,
	float *best_penalty, overlap_memory *memory = nullptr);
// The same over *records, which a kept memory takes over: *records is left with stale ones, to be cleared.
void overlap_search(const overlap_search_input *in, std::vector<overlap_window> *records, position *best_p,
	float *best_penalty, overlap_memory *memory);
// The same over the records memory->windows, which the caller keeps in list order; changes tells how they changed
// since the memory's last search (when the memory is not valid they are counted anew).
void overlap_search_kept(const overlap_search_input *in, const std::vector<overlap_change> &changes, position *best_p,
	float *best_penalty, overlap_memory *memory);
