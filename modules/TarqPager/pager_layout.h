// Pager layout arithmetic: the grid of desks, the window's size hints and size, desk sizes and miniature rectangles.
#pragma once

// What the layout is computed from.
typedef struct
{
	int ndesks;
	int rows, columns;     // configured, -1 when unset
	int label_h;           // label height, 0 without labels
	int pages_x, pages_y;  // pages across and down
	int vwidth, vheight;   // desk size in pixels
	unsigned vscale;       // desktop-to-pager scale, at least 1
	int want_w, want_h;    // configured window size, 0 when unset
} PagerLayoutIn;

typedef struct
{
	int rows, columns;
	int width_inc, height_inc, base_width, base_height;
	int window_w, window_h;
	int desk_w, desk_h;
} PagerLayout;

// The grid, hints and sizes (each desk gets one pixel per page boundary, desks are one pixel apart).
void pager_layout(const PagerLayoutIn *in, PagerLayout *out);

// One axis of a miniature: pos and size of a window relative to the viewport at view, on a desk of vsize pixels
// made of pages of page pixels, shown in win pixels (at most 65535, as X sizes go); at least min_size wide, kept
// inside its page when it is in one, and clipped to a band of win + min_size + 1 pixels on either side of the
// desk window, whatever the window's place and size.
void pager_calc_axis(int view, int pos, int size, int vsize, int page, int win, unsigned min_size, int *pos_ret,
	int *size_ret);

// Where desktop coordinate pos lies in a window of win pixels showing a desk of vsize pixels in pages of page
// pixels: each of the n page boundaries takes one pixel.
int pager_map(int pos, int win, int n, int vsize, int page);

// The inverse for a drop: pixel p of such a window back to a desktop coordinate relative to the viewport at view.
// 0 (and *pos_ret untouched) when the window has no room for its pages.
int pager_unmap(int p, int win, int n, int vsize, int page, int view, int *pos_ret);

// Where a balloon of width x height (inside a border of bw) goes for a view of vw x vh whose origin is at root
// (ox, oy): centred, yoffset below (positive) or above (negative), mirrored when it would leave the screen of
// disp_w x disp_h at the top or bottom, pulled in at either side.
void pager_balloon_place(int ox, int oy, int vw, int vh, int width, int height, int bw, int yoffset, int disp_w,
	int disp_h, int *rx, int *ry);
