// Snapping the proposed position of a moved window or icon.
#pragma once

#include "tarq.h"

enum
{
	SNAP_WINDOWS = 1,
	SNAP_ICONS = 2,
	SNAP_SAME = 4,
	SNAP_SCREEN = 8,
	SNAP_SCREEN_WINDOWS = 16,
	SNAP_SCREEN_ICONS = 32,
	SNAP_SCREEN_ALL = 64
};

// Pulls *px, *py of fw's Width x Height frame (or icon) onto the grid and the nearby edges, then lets the
// display and screen edges resist.
void DoSnapAttract(TarqWindow *fw, int Width, int Height, int *px, int *py);
