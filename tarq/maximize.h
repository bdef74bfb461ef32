// Maximizing windows: growing one dimension of a window until it meets other windows.
#pragma once

#include "tarq.h"

// Grow the height (and y) of win's extent between top_border and bottom_border, upwards and/or downwards, until
// it meets a visible window on its desk (sticky ones moved to its page) whose layer lies within layers[0] to
// layers[1] (a negative bound is no bound). Without a grow direction that edge stays.
void MaximizeHeight(TarqWindow *win, int win_width, int win_x, int *win_height, int *win_y, int grow_up,
	int grow_down, int top_border, int bottom_border, int *layers);
// The same for the width (and x), between left_border and right_border.
void MaximizeWidth(TarqWindow *win, int *win_width, int *win_x, int win_height, int win_y, int grow_left,
	int grow_right, int left_border, int right_border, int *layers);
