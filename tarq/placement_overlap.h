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
	// The keys of windows, kept up to date by the changes found between windows and the next search's records.
	overlap_keys keys;
	// Set by the caller: what else the ratings depend on (the reserved edges); a change clears the memory.
	std::vector<int> outside;

	// Forgets what the last search found; the records stay.
	void forget_search()
	{
		valid = false;
		row_floors.clear();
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
