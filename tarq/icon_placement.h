// Icon placement: the icon-box grid search over the window's boxes and the default box.
#pragma once

#include <functional>

#include "tarq.h"

// One box to search, resolved onto its screen's rectangle.
typedef struct
{
	int IconBox[4];
	char IconSign[4];
	short IconGrid[2];
	unsigned IconFlags;
	rectangle screen;
} icon_search_box;

// Scans the boxes in order for the first position (within 3 pixels of no icon, as is_free says) of an icon of
// width x height on the page at (base_x, base_y). ref_screen is the screen holding the window's centre: a free
// position on a box whose screen does not overlap it is remembered and the search goes on with the next box.
// Returns 1 with the position to use in ret_x, ret_y, or 0 when no box had room.
int icon_box_search(const icon_search_box *boxes, int nboxes, int base_x, int base_y, int width, int height,
	const rectangle &ref_screen, const std::function<bool(int, int)> &is_free, int *ret_x, int *ret_y);
