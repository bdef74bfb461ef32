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
// made of pages of page pixels, shown in win pixels; at least min_size wide, kept inside its page when it is in one.
void pager_calc_axis(int view, int pos, int size, int vsize, int page, int win, unsigned min_size, int *pos_ret,
	int *size_ret);
