// The icon windows of iconified windows: choosing the picture, making, sizing and drawing the picture and title windows.
#pragma once

#include "tarq.h"

// Chooses the picture and makes or updates both icon windows, the picture's corner at (def_x, def_y).
void CreateIconWindow(TarqWindow *fw, int def_x, int def_y);
// Computes the width and height of the title window and the width of its text.
void setup_icon_title_size(TarqWindow *fw);
// Zeroes the icon sizes and the title text width, keeping the picture and title positions.
void clear_icon_dimensions(TarqWindow *fw);
// Chooses and loads the picture from the sources in the order of the style's override setting.
void GetIconPicture(TarqWindow *fw, Bool no_icon_window);

// The order in which the picture sources are tried.
enum
{
	ICON_SRC_FILE = 0,
	ICON_SRC_CLIENT_WINDOW = 1,
	ICON_SRC_EWMH = 2,
	ICON_SRC_CLIENT_PIXMAP = 3
};
// Fills order[4] for the given override setting and what the client and style provide.
void icon_source_order(int icon_override, Bool has_icon_pixmap_hint, int was_icon_hint_provided,
	Bool is_default_icon_file, int order[4]);

// How a width x height picture goes into a new_width x new_height area: the size it is scaled to (ret_width,
// ret_height) and its offset in the area (nrx, nry; negative offsets crop it centred). resize_type 1 stretches a
// smaller picture, 2 scales it to the area exactly, 3 shrinks a larger one, 0 leaves its size; a smaller
// picture sits centred at the bottom of the area unless centring is forced.
void icon_fit_layout(int width, int height, int new_width, int new_height, Bool force_centering, int resize_type,
	int *ret_width, int *ret_height, int *nrx, int *nry);
