// Button grid layout: grid size of every container, fixed and flowing placement, numbering, and the size-hint rule for swallowed windows.
#include "layout.h"

#include <stdio.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "button_tree.h"

// A cell count that must fit an int, like every grid index; a larger one ends the module.
static int cell_count(long long cells)
{
	// INT_MAX itself still passes. A larger count ends the module here, before the cast below
	// could wrap it.
	if (cells > INT_MAX)
	{
		fprintf(stderr, "%s: Too many buttons, integer overflow\n", MyName);
		exit(1);
	}
	return (int)cells;
}

// Grows ub's grid to the given number of rows (the columns stay, so indices keep their cells).
static void grow_rows(button_info *ub, long long rows)
{
	container_info *c = ub->c;
	// The product is taken in long long and checked first, so with at least one column the row
	// count below also fits an int.
	c->num_buttons = cell_count(rows * c->num_columns);
	c->num_rows = (int)rows;
	alloc_buttonlist(ub, c->num_buttons);
}

// Works in two passes: it looks at all the cells b would cover, then writes them, so a return of 1
// leaves no grid entry changed. The size may already have changed by then, because clipping b or
// adding rows comes before the look. In a 3-column grid, a 2x1 button at x=1, y=0 takes indices 1
// and 2.
int PlaceAndExpandButton(int x, int y, button_info *b, button_info *ub)
{
	container_info *c = ub->c;
	int i = x + y * c->num_columns;
	if (x < 0 || x >= c->num_columns)
	{
		fprintf(stderr, "%s: Button out of horizontal range. Quitting.\n", MyName);
		fprintf(stderr, "Button=%d num_columns=%d BPosX=%d\n", i, c->num_columns, b->BPosX);
		exit(1);
	}
	if (y < 0 || y >= c->num_rows)
	{
		// Only a flowing button in a size-smart container may open new rows; a fixed row beyond
		// the grid or a negative one ends the module.
		if (b->flags.b_PosFixed || !c->flags.b_SizeSmart || y < 0)
		{
			fprintf(stderr, "%s: Button out of vertical range. Quitting.\n", MyName);
			fprintf(stderr, "Button=%d num_rows=%d BPosY=%d\n", i, c->num_rows, b->BPosY);
			exit(1);
		}
		// Makes room for the full height at once: y=3 with BHeight 2 gives 5 rows.
		grow_rows(ub, (long long)y + b->BHeight);
	}
	if (x + (int)b->BWidth > c->num_columns)
	{
		fprintf(stderr, "%s: Button too wide. giving up\n", MyName);
		fprintf(stderr, "Button=%d num_columns=%d bwidth=%d w=%d\n", i, c->num_columns, (int)b->BWidth, x);
		// The button is clipped and placement goes on: at x=2 in 4 columns, a width of 3 becomes
		// 2.
		b->BWidth = (unsigned)(c->num_columns - x);
	}
	// Reached when the top row is inside the grid but the bottom edge is not.
	if (y + (int)b->BHeight > c->num_rows)
	{
		if (c->flags.b_SizeSmart)
		{
			grow_rows(ub, (long long)y + b->BHeight);
		}
		else
		{
			fprintf(stderr, "%s: Button too tall. Giving up\n", MyName);
			fprintf(stderr, "Button=%d num_rows=%d bheight=%d h=%d\n", i, c->num_rows, (int)b->BHeight, y);
			b->BHeight = (unsigned)(c->num_rows - y);
		}
	}
	for (int row = y; row < y + (int)b->BHeight; row++)
	{
		for (int col = x; col < x + (int)b->BWidth; col++)
		{
			if (c->buttons[row * c->num_columns + col])
			{
				return 1;
			}
		}
	}
	for (int row = y; row < y + (int)b->BHeight; row++)
	{
		for (int col = x; col < x + (int)b->BWidth; col++)
		{
			// Every covered cell points to b, which is how later placements notice the collision.
			c->buttons[row * c->num_columns + col] = b;
		}
	}
	// ShrinkButton finds the cells again from this position, and for a flowing button it is set
	// nowhere else.
	b->BPosX = x;
	b->BPosY = y;
	return 0;
}

// Relies on the position and size PlaceAndExpandButton left in b and on an unchanged column count.
void ShrinkButton(button_info *b, container_info *c)
{
	if (!b)
	{
		fprintf(stderr, "error: shrink1: button is empty but shouldn't\n");
		exit(1);
	}
	int top_left = b->BPosX + b->BPosY * c->num_columns;
	for (int row = b->BPosY; row < b->BPosY + (int)b->BHeight; row++)
	{
		for (int col = b->BPosX; col < b->BPosX + (int)b->BWidth; col++)
		{
			int k = row * c->num_columns + col;
			if (k == top_left)
			{
				continue;
			}
			if (c->buttons[k] != b)
			{
				fprintf(stderr, "error: shrink2: button was stolen\n");
				exit(1);
			}
			c->buttons[k] = nullptr;
		}
	}
}

// Expects each of the first num_buttons entries to be a button, since all are dereferenced. It
// settles the grid size, lays out the inner containers, places fixed buttons, then flowing ones,
// and finally shrinks them all.
void ShuffleButtons(button_info *ub)
{
	container_info *c = ub->c;
	// The copy keeps the configured order while the same array is emptied and reused as the grid.
	std::vector<button_info *> list(c->buttons, c->buttons + c->num_buttons);
	long long used = 0;
	for (int k = 0; k < c->num_buttons; k++)
	{
		used += (long long)list[k]->BWidth * list[k]->BHeight;
		c->buttons[k] = nullptr;
	}
	// Called only for its exit on overflow; the result is not needed.
	cell_count(used);

	// A negative count is taken as not given.
	long long rows = c->num_rows > 0 ? c->num_rows : 0;
	long long cols = c->num_columns > 0 ? c->num_columns : 0;
	// A fixed size with both counts given is kept as it stands, even when the buttons need more
	// cells.
	if (!(c->flags.b_SizeFixed && rows > 0 && cols > 0))
	{
		if (rows == 0 && cols == 0)
		{
			rows = 2;
		}
		if (cols == 0)
		{
			// Division rounded up: 7 cells in 3 rows give 6 / 3 + 1 = 3 columns.
			cols = (used - 1) / rows + 1;
		}
		else if (rows == 0)
		{
			rows = (used - 1) / cols + 1;
		}
		// Matters when both counts were given but are too small: 2x2 for 5 cells becomes 2 rows by
		// 3 columns.
		while (rows * cols < used)
		{
			cols++;
		}
		if (!c->flags.b_SizeFixed)
		{
			// an empty container keeps one row: it takes its place in the bar with nothing in it
			while (rows > 1 && rows * cols >= used + cols)
			{
				// Drops a row while a whole one is spare: 7 cells in 4x3 go to 3 rows, where 9 is
				// less than 7 + 3.
				rows--;
			}
		}
	}
	// Comes after the trimming, so rows dropped there can return for a tall button or a distant
	// fixed one.
	if (c->flags.b_SizeSmart)
	{
		for (button_info *b : list)
		{
			rows = std::max(rows, (long long)b->BHeight);
			cols = std::max(cols, (long long)b->BWidth);
			if (b->flags.b_PosFixed)
			{
				cols = std::max(cols, (long long)b->BWidth + llabs(b->BPosX));
				rows = std::max(rows, (long long)b->BHeight + llabs(b->BPosY));
			}
		}
	}
	c->num_buttons = cell_count(rows * cols);
	c->num_rows = (int)rows;
	c->num_columns = (int)cols;
	alloc_buttonlist(ub, c->num_buttons);

	for (button_info *b : list)
	{
		if (b->flags.b_Container)
		{
			ShuffleButtons(b);
		}
	}

	// Fixed buttons go first, so that the flowing ones fill in around them instead of taking their
	// cells.
	for (size_t k = 0; k < list.size(); k++)
	{
		button_info *b = list[k];
		if (!b->flags.b_PosFixed)
		{
			continue;
		}
		if (b->BPosX < 0)
		{
			// Negative positions count from the far edge: -1 with width 2 in 6 columns gives
			// column 4, so the button ends in the last column.
			b->BPosX = b->BPosX + c->num_columns - (int)b->BWidth + 1;
		}
		if (b->BPosY < 0)
		{
			b->BPosY = b->BPosY + c->num_rows - (int)b->BHeight + 1;
		}
		if (PlaceAndExpandButton(b->BPosX, b->BPosY, b, ub))
		{
			fprintf(stderr, "%s: Overlapping fixed buttons. Quitting.\n", MyName);
			fprintf(stderr, "Button=%d, x=%d, y=%d\n", (int)k, b->BPosX, b->BPosY);
			exit(1);
		}
	}

	// The cursor only moves forward, so gaps left behind it stay empty and the order is kept.
	int x = 0, y = 0;
	for (button_info *b : list)
	{
		if (b->flags.b_PosFixed)
		{
			continue;
		}
		if (x + (int)b->BWidth > c->num_columns)
		{
			x = 0;
			y++;
		}
		// After a success x is not advanced; the next button first collides with the one just
		// placed and steps past it.
		while (PlaceAndExpandButton(x, y, b, ub))
		{
			x++;
			if (x + (int)b->BWidth > c->num_columns)
			{
				y++;
				x = 0;
				if (y >= c->num_rows)
				{
					fprintf(stderr, "%s: Button confusion! Quitting\n", MyName);
					exit(1);
				}
			}
		}
	}

	// Shrinking must wait until everything is placed, because collisions are found through the
	// full coverage.
	for (button_info *b : list)
	{
		ShrinkButton(b, c);
	}
}

// Needs the shrunk grid, where each button has one entry; otherwise n would end as the last
// covered cell. Numbers restart at 0 in every container.
void NumberButtons(button_info *ub)
{
	container_info *c = ub->c;
	for (int k = 0; k < c->num_buttons; k++)
	{
		button_info *b = c->buttons[k];
		if (!b)
		{
			continue;
		}
		b->n = k;
		if (b->flags.b_Container)
		{
			NumberButtons(b);
		}
	}
}

// a rounded down to a multiple of b, unless b is 1.
static int make_multiple(int a, int b)
{
	return b == 1 ? a : (a / b) * b;
}

// The steps build on each other: limits first, then the increments, then the aspect. The caller's
// values are written only at the end.
void ConstrainSize(XSizeHints *hints, int *w, int *h)
{
	int minw = 1, minh = 1, basew = 1, baseh = 1;
	if (hints->flags & PMinSize)
	{
		minw = hints->min_width;
		minh = hints->min_height;
		if (hints->flags & PBaseSize)
		{
			basew = hints->base_width;
			baseh = hints->base_height;
		}
		else
		{
			// Without a base size the minimum serves as the base, and the branch below does the
			// reverse.
			basew = minw;
			baseh = minh;
		}
	}
	else if (hints->flags & PBaseSize)
	{
		minw = basew = hints->base_width;
		minh = baseh = hints->base_height;
	}
	int maxw = 32767, maxh = 32767;
	if (hints->flags & PMaxSize)
	{
		maxw = hints->max_width;
		maxh = hints->max_height;
	}
	int xinc = 1, yinc = 1;
	if (hints->flags & PResizeInc)
	{
		xinc = hints->width_inc;
		yinc = hints->height_inc;
	}
	// The hints come from another program: an increment of 0 or less counts as 1.
	if (xinc < 1)
	{
		xinc = 1;
	}
	if (yinc < 1)
	{
		yinc = 1;
	}

	int dwidth = *w, dheight = *h;
	if (dwidth < minw)
	{
		dwidth = minw;
	}
	if (dheight < minh)
	{
		dheight = minh;
	}
	// Applied after the minimum, so the maximum wins if the two contradict each other.
	if (dwidth > maxw)
	{
		dwidth = maxw;
	}
	if (dheight > maxh)
	{
		dheight = maxh;
	}
	// Only whole increments above the base count: base 4, step 10 and width 37 give 3 * 10 + 4 =
	// 34.
	dwidth = ((dwidth - basew) / xinc) * xinc + basew;
	dheight = ((dheight - baseh) / yinc) * yinc + baseh;

	if (hints->flags & PAspect)
	{
		int minx = hints->min_aspect.x, miny = hints->min_aspect.y;
		int maxx = hints->max_aspect.x, maxy = hints->max_aspect.y;
		// An aspect with a zero term cannot be divided by: that side is left alone.
		if (minx > 0 && miny > 0 && dwidth * miny < dheight * minx)
		{
			// Too narrow, so widening is tried first: 100x100 with a minimum aspect of 2:1 gets
			// delta 100 and becomes 200 wide.
			int delta = make_multiple(dheight * minx / miny - dwidth, xinc);
			if (dwidth + delta <= maxw)
			{
				dwidth += delta;
			}
			else
			{
				// If the maximum width forbids that, the height gives way instead: 100 - 100 * 1 /
				// 2 = 50, unless this goes below the minimum height.
				delta = make_multiple(dheight - dwidth * miny / minx, yinc);
				if (dheight - delta >= minh)
				{
					dheight -= delta;
				}
			}
		}
		// The opposite case, too wide, tested on the size the step above may have changed; height
		// grows first, else width shrinks.
		if (maxx > 0 && maxy > 0 && dheight * maxx < dwidth * maxy)
		{
			int delta = make_multiple(dwidth * maxy / maxx - dheight, yinc);
			if (dheight + delta <= maxh)
			{
				dheight += delta;
			}
			else
			{
				delta = make_multiple(dwidth - dheight * maxx / maxy, xinc);
				if (dwidth - delta >= minw)
				{
					dwidth -= delta;
				}
			}
		}
	}
	*w = dwidth;
	*h = dheight;
}
