// Pager layout arithmetic: the grid of desks, the window's size hints and size, desk sizes and miniature rectangles.
#include "pager_layout.h"

namespace {

// rows of a grid with the given columns that holds n desks (a column count of 0 counts as 1).
int rows_for(int n, int columns)
{
	if (columns == 0)
	{
		columns = 1;
	}
	int rows = n / columns;
	if (rows * columns < n)
	{
		rows++;
	}
	return rows;
}

} // namespace

void pager_layout(const PagerLayoutIn *in, PagerLayout *out)
{
	int rows = in->rows, columns = in->columns;
	int n = in->pages_x - 1, m = in->pages_y - 1;
	if (rows < 0)
	{
		if (columns < 0)
		{
			columns = in->ndesks;
			rows = 1;
		}
		else
		{
			rows = rows_for(in->ndesks, columns);
		}
	}
	if (columns < 0)
	{
		if (rows == 0)
		{
			rows = 1;
		}
		columns = rows_for(in->ndesks, rows);
	}
	if (rows * columns < in->ndesks)
	{
		if (columns == 0)
		{
			columns = 1;
		}
		rows = rows_for(in->ndesks, columns);
	}
	out->rows = rows;
	out->columns = columns;
	out->width_inc = columns * (n + 1);
	out->height_inc = rows * (m + 1);
	out->base_width = columns * n + columns - 1;
	out->base_height = rows * (m + in->label_h + 1) - 1;
	unsigned scale = in->vscale < 1 ? 1 : in->vscale;
	if (in->want_w > 0)
	{
		out->window_w = ((in->want_w - out->base_width) / out->width_inc) * out->width_inc + out->base_width;
	}
	else
	{
		out->window_w = columns * (in->vwidth / (int)scale + n) + columns - 1;
	}
	if (in->want_h > 0)
	{
		out->window_h = ((in->want_h - out->base_height) / out->height_inc) * out->height_inc + out->base_height;
	}
	else
	{
		out->window_h = rows * (in->vheight / (int)scale + m + in->label_h + 1) - 1;
	}
	out->desk_w = (out->window_w - columns + 1) / columns;
	out->desk_h = (out->window_h - rows * in->label_h - rows + 1) / rows;
}

namespace {

// A 64-bit value brought into [lo, hi].
long long clip(long long v, long long lo, long long hi)
{
	return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

void pager_calc_axis(int view, int pos, int size, int vsize, int page, int win, unsigned min_size, int *pos_ret,
	int *size_ret)
{
	// A window's place and size come from its client and may be anything an int holds: the products are
	// taken in 64 bits (a desk window is no larger than X sizes go, so none passes 2^50), and the miniature is
	// clipped to a band around the desk window that holds every pixel it shows, so that its place and size
	// fit an int and an X request.
	long long vs = vsize < 1 ? 1 : vsize;
	long long pg_size = page < 1 ? 1 : page;
	long long w64 = clip(win, 0, 65535);
	long long left = (long long)view + pos;
	long long right = left + size - 1;
	long long x = left * w64 / vs;
	long long right_ret = (w64 - 1) - ((vs - 1 - right) * w64 / vs);
	long long band = w64 + (long long)min_size + 1;
	x = clip(x, -band, w64 + band);
	right_ret = clip(right_ret, -band, w64 + band);
	long long w = right_ret - x + 1;
	if (w < (long long)min_size)
	{
		w = min_size;
		long long pg = right / pg_size;
		if (pg == (right - size + 1) / pg_size)
		{
			long long over = x + w - clip((pg + 1) * w64 * pg_size / vs, -band, w64 + band);
			if (over > 0)
			{
				x -= over;
			}
		}
	}
	*pos_ret = (int)clip(x, -band, w64 + band);
	*size_ret = (int)w;
}

int pager_map(int pos, int win, int n, int vsize, int page)
{
	long long vs = vsize < 1 ? 1 : vsize;
	long long pg = page < 1 ? 1 : page;
	long long p = (long long)pos * (clip(win, 0, 65535) - n) / vs + pos / pg;
	return (int)clip(p, -32768, 32767);
}

int pager_unmap(int p, int win, int n, int vsize, int page, int view, int *pos_ret)
{
	if (win < 1 || win - n < 1 || page < 1)
	{
		return 0;
	}
	int pc = p * vsize / (win * page);
	*pos_ret = (p - pc) * vsize / (win - n) - view;
	return 1;
}

void pager_balloon_place(int ox, int oy, int vw, int vh, int width, int height, int bw, int yoffset, int disp_w,
	int disp_h, int *rx, int *ry)
{
	int x = vw / 2 - width / 2 - bw;
	int y = yoffset > 0 ? vh + yoffset - 1 : yoffset - height - 2 * bw + 1;
	int X = ox + x;
	int Y = oy + y;
	if (Y <= 1)
	{
		Y = oy + vh - yoffset - 1;
	}
	else if (Y + height > disp_h - 2 * bw - 2)
	{
		Y = oy + 1 - 2 * bw - yoffset - height;
	}
	if (X <= 1)
	{
		X = 2;
	}
	else if (X + width > disp_w - 2 * bw - 2)
	{
		X = disp_w - 2 * bw - width - 2;
	}
	*rx = X;
	*ry = Y;
}
