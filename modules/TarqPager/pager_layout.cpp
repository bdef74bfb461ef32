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

void pager_calc_axis(int view, int pos, int size, int vsize, int page, int win, unsigned min_size, int *pos_ret,
	int *size_ret)
{
	int left = view + pos;
	int x = left * win / vsize;
	int right = left + size - 1;
	int right_ret = (win - 1) - ((vsize - 1 - right) * win / vsize);
	int w = right_ret - x + 1;
	if ((unsigned)w < min_size)
	{
		w = (int)min_size;
		int pg = right / page;
		if (pg == (right - size + 1) / page)
		{
			int over = x + w - ((pg + 1) * win * page / vsize);
			if (over > 0)
			{
				x -= over;
			}
		}
	}
	*pos_ret = x;
	*size_ret = w;
}

int pager_map(int pos, int win, int n, int vsize, int page)
{
	return pos * (win - n) / vsize + pos / page;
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
