// Overlap search of the MinOverlap and Smart placements: candidates row by row, each rated against the windows it meets.
//
// The candidates are the coordinates the step-by-step search visits: every row is a y taken from the edges of all
// windows, every column an x taken from the edges of the windows in the row's band. Instead of asking every window
// for the next coordinate and rating every window for every candidate, the windows are sorted once by their edges;
// the rows are swept from top to bottom and the columns of a row from left to right, keeping the set of windows the
// candidate meets. A candidate is rated over that set in the order of the window list, so that its sum (in floats)
// and the point where a hopeless sum is given up are those of a rating over the whole list.
#include "placement_overlap.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace {

struct bitset
{
	std::vector<uint64_t> words;
	void reset(size_t n)
	{
		words.assign((n + 63) / 64, 0);
	}
	void set(size_t i)
	{
		words[i / 64] |= uint64_t{1} << (i % 64);
	}
	void clear(size_t i)
	{
		words[i / 64] &= ~(uint64_t{1} << (i % 64));
	}
	bool test(size_t i) const
	{
		return (words[i / 64] >> (i % 64)) & 1;
	}
};

// Indices 0 .. n-1 sorted by key (ties in list order).
template <class Key> std::vector<uint32_t> sorted_by(size_t n, Key key)
{
	std::vector<uint32_t> v(n);
	for (size_t i = 0; i < n; i++)
	{
		v[i] = (uint32_t)i;
	}
	std::stable_sort(v.begin(), v.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
	return v;
}

// The coordinates a window's edges offer for the placed size s: its near edge minus s and its far edge, and with
// percentages also the fifths in between.
void offer_edges(std::vector<int> *out, int start, int base, int length, int s)
{
	for (int i = start; i <= 5; i++)
	{
		out->push_back(base + (length * i) / 5);
	}
	for (int i = start; i <= 5; i++)
	{
		out->push_back(base - s + (length * (5 - i)) / 5);
	}
}

void sort_unique(std::vector<int> *v)
{
	std::sort(v->begin(), v->end());
	v->erase(std::unique(v->begin(), v->end()), v->end());
}

// Two ends of a sweep: windows come in when their near edge passes the candidate's far edge and go when their far
// edge passes the candidate's near edge.
struct sweep
{
	std::vector<uint32_t> by_near;
	std::vector<uint32_t> by_far;
	size_t in = 0;
	size_t out = 0;
};

struct search
{
	const overlap_search_input *in;
	const overlap_window *w;
	size_t n;
	position *best_p;
	float *best_penalty;

	// The rating of the candidate at (x, y); Smart allows only a rating of zero and refuses the others.
	float rate(const bitset &meets, int x, int y) const
	{
		float penalty = rate_overlaps(meets, x, y);
		if (in->only_free)
		{
			return (penalty == 0) ? 0 : -1;
		}
		return penalty;
	}

	// The rating of the candidate at (x, y) over the windows of the set, as the rating over the whole window list.
	float rate_overlaps(const bitset &meets, int x, int y) const
	{
		float penalty = 0;
		for (size_t k = 0; k < meets.words.size(); k++)
		{
			for (uint64_t bits = meets.words[k]; bits != 0; bits &= bits - 1)
			{
				const overlap_window &o = w[k * 64 + (size_t)__builtin_ctzll(bits)];
				penalty += overlap_term(in, &o, x, y);
				if (penalty > *best_penalty && *best_penalty != -1)
				{
					// This candidate cannot win. A best position hanging below the page is pulled up by the
					// window just rated and taken at once.
					if (best_p->y + in->height > in->page_p2.y)
					{
						best_p->y = in->page_p2.y - in->height - o.border_height;
						*best_penalty = 0;
						return 0;
					}
					return penalty;
				}
				if (in->only_free && penalty > 0 && *best_penalty == -1)
				{
					// Later weights cannot bring a positive sum back to zero.
					return -1;
				}
			}
		}
		penalty += in->strut_weight *
			in->strut_score(x, y, x + in->width, y + in->height, in->use_percent ? True : False);
		return penalty;
	}

	// Takes the candidate when it is better by more than a rounding error; true when the search ends here.
	bool consider(const bitset &meets, int x, int y)
	{
		float penalty = rate(meets, x, y);
		if (penalty >= 0 && (*best_penalty < 0 || (double)penalty + 0.0001 < (double)*best_penalty))
		{
			*best_p = {x, y};
			*best_penalty = penalty;
		}
		return penalty == 0;
	}
};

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

void overlap_search(const overlap_search_input *in, const overlap_window *w, size_t n, position *best_p,
	float *best_penalty)
{
	const int width = in->width;
	const int height = in->height;
	const position p1 = in->page_p1;
	const position p2 = in->page_p2;
	const int start = in->use_percent ? 0 : 5;
	search s = {in, w, n, best_p, best_penalty};

	// The rows: the edges of every window with coordinates, the work area's and the page's.
	std::vector<int> rows;
	for (size_t i = 0; i < n; i++)
	{
		if (w[i].has_edges)
		{
			offer_edges(&rows, start, w[i].edge_g.y - w[i].sy, w[i].edge_g.height, height);
		}
	}
	rows.push_back(p1.y + in->work_area.y);
	rows.push_back(p1.y + in->work_area.y + in->work_area.height - height);
	rows.push_back(p2.y - height);
	rows.push_back(p2.y);
	sort_unique(&rows);

	// The windows that give a row its columns: those whose edge rectangle meets the row's band (frames only while
	// they meet the page across).
	std::vector<uint32_t> edge_windows;
	for (size_t i = 0; i < n; i++)
	{
		const overlap_window &o = w[i];
		if (!o.has_edges)
		{
			continue;
		}
		if (!o.is_icon && !(p1.x < o.edge_g.x + o.edge_g.width - o.sx && o.edge_g.x - o.sx < p2.x))
		{
			continue;
		}
		edge_windows.push_back((uint32_t)i);
	}
	sweep edges;
	edges.by_near = edge_windows;
	std::stable_sort(edges.by_near.begin(), edges.by_near.end(),
		[w](uint32_t a, uint32_t b) { return w[a].edge_g.y - w[a].sy < w[b].edge_g.y - w[b].sy; });
	edges.by_far = edge_windows;
	std::stable_sort(edges.by_far.begin(), edges.by_far.end(), [w](uint32_t a, uint32_t b) {
		return w[a].edge_g.y + w[a].edge_g.height - w[a].sy < w[b].edge_g.y + w[b].edge_g.height - w[b].sy;
	});
	bitset edge_band;
	edge_band.reset(n);

	// The rated rectangles, swept down by rows and across by columns.
	sweep down;
	down.by_near = sorted_by(n, [w](uint32_t i) { return w[i].g.y; });
	down.by_far = sorted_by(n, [w](uint32_t i) { return (int64_t)w[i].g.y + w[i].g.height; });
	std::vector<uint32_t> by_left = sorted_by(n, [w](uint32_t i) { return w[i].g.x; });
	std::vector<uint32_t> by_right = sorted_by(n, [w](uint32_t i) { return (int64_t)w[i].g.x + w[i].g.width; });
	bitset band;
	band.reset(n);
	bitset meets;
	std::vector<int> columns;

	int y = p1.y;
	for (bool first_row = true;; first_row = false)
	{
		bool row_fits = y + height <= p2.y;
		if (!first_row && !row_fits)
		{
			break;
		}
		// The rated windows whose rectangle meets the band from y to y + height.
		for (; down.in < n && w[down.by_near[down.in]].g.y < y + height; down.in++)
		{
			band.set(down.by_near[down.in]);
		}
		for (; down.out < n && (int64_t)w[down.by_far[down.out]].g.y + w[down.by_far[down.out]].g.height <= y;
			 down.out++)
		{
			band.clear(down.by_far[down.out]);
		}
		// The columns of the row: the page's left edge, then every coordinate beyond it in order.
		for (; edges.in < edge_windows.size() &&
			 w[edges.by_near[edges.in]].edge_g.y - w[edges.by_near[edges.in]].sy < y + height;
			 edges.in++)
		{
			edge_band.set(edges.by_near[edges.in]);
		}
		for (; edges.out < edge_windows.size() && w[edges.by_far[edges.out]].edge_g.y +
					w[edges.by_far[edges.out]].edge_g.height - w[edges.by_far[edges.out]].sy <=
				 y;
			 edges.out++)
		{
			edge_band.clear(edges.by_far[edges.out]);
		}
		columns.clear();
		for (size_t k = 0; k < edge_band.words.size(); k++)
		{
			for (uint64_t bits = edge_band.words[k]; bits != 0; bits &= bits - 1)
			{
				const overlap_window &o = w[k * 64 + (size_t)__builtin_ctzll(bits)];
				int base = o.edge_g.x - o.sx + (o.is_icon ? p1.x : 0);
				offer_edges(&columns, start, base, o.edge_g.width, width);
			}
		}
		columns.push_back(p1.x + in->work_area.x);
		columns.push_back(p1.x + in->work_area.x + in->work_area.width - width);
		columns.push_back(p2.x - width);
		columns.push_back(p2.x);
		sort_unique(&columns);

		meets.reset(n);
		size_t left = 0;
		size_t right = 0;
		auto at = [&](int x) {
			for (; left < n && w[by_left[left]].g.x < x + width; left++)
			{
				if (band.test(by_left[left]))
				{
					meets.set(by_left[left]);
				}
			}
			for (; right < n && (int64_t)w[by_right[right]].g.x + w[by_right[right]].g.width <= x; right++)
			{
				meets.clear(by_right[right]);
			}
			return s.consider(meets, x, y);
		};
		if (at(p1.x))
		{
			return;
		}
		if (!row_fits)
		{
			// A window taller than the page is rated at the page's corner only.
			return;
		}
		for (auto c = std::upper_bound(columns.begin(), columns.end(), p1.x); c != columns.end(); ++c)
		{
			if (*c + width > p2.x)
			{
				break;
			}
			if (at(*c))
			{
				return;
			}
		}
		y = *std::upper_bound(rows.begin(), rows.end(), y);
	}
}
