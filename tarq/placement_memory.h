// Placement memory: the overlap search's records of the other windows, kept up to date by notices of what changed.
#pragma once

#include <vector>

#include "placement.h"
#include "placement_overlap.h"

// The other windows that the overlap search weighs: same desk or sticky, not the placed one, not the desktop.
bool counts_for_overlap(const TarqWindow *other, const TarqWindow *placed);

// The overlap search's records of the other windows for one placement: what is the same for every window is read
// once; the weights come from the scratch tables when they are set.
struct overlap_describer
{
	const pl_arg_t *arg;
	const pl_penalty_struct *pp; // the scratch tables, or null: each window's own
	const pl_percent_penalty_struct *ppp;
	int placed_layer;
	bool use_dynamic_struts;
	bool is_tall; // the placed window is taller than the page

	explicit overlap_describer(const pl_arg_t *a);
	void operator()(const TarqWindow *other, overlap_window *out) const;
};

// Notices. What the search reads of a window (its frame, icon, layer, desk, stickiness, weights and strut) is kept
// from one placement to the next; every change of it is told here, so that a placement looks only at the windows
// that changed. An iconified window is looked at in every placement (its icon's place is read anew).
// fw was linked into the window list, at its end or (at_front) its start.
void placement_window_listed(const TarqWindow *fw, bool at_front);
// fw is about to leave the window list.
void placement_window_unlisted(const TarqWindow *fw);
// The list's order changed in a way other than a window put at its start.
void placement_window_list_reordered(void);
// fw's frame, layer, desk, stickiness, iconic state, weights or strut changed.
void placement_window_changed(const TarqWindow *fw);
// The list was emptied (at start-up).
void placement_windows_reset(void);

// The memory of MinOverlap placements with its records brought up to date for arg's placement, in window list
// order; *changes tells how they changed since the memory's last search. In test builds the records are checked
// against the windows, and a change that was not told ends tarq with a message naming the window.
overlap_memory *placement_records(const pl_arg_t *arg, const std::vector<overlap_change> **changes);
