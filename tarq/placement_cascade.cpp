// Cascade placement arithmetic, kept free of X so that it can be checked on its own.
#include "placement_cascade.h"

// Steps the caller's two cascade offsets, wraps them past half the screen and turns them into a
// position held on the page; a wrap or edge hit also sets where the next window starts.
position cascade_position(int *cx, int *cy, const cascade_input *in)
{
	bool ref_vertical = in->ref_title_dir == DIR_N || in->ref_title_dir == DIR_S;
	bool ref_horizontal = in->ref_title_dir == DIR_E || in->ref_title_dir == DIR_W;
	if (in->have_previous)
	{
		*cx += in->ref_step;
		*cy += in->ref_step;
		if (ref_vertical)
		{
			*cy += in->ref_step;
		}
		else if (ref_horizontal)
		{
			*cx += in->ref_step;
		}
	}
	if (*cx > in->screen_g.width / 2)
	{
		*cx = in->placed_thickness;
	}
	if (*cy > in->screen_g.height / 2)
	{
		*cy = 2 * in->placed_thickness;
	}
	position p;
	p.x = in->page_p1.x + *cx;
	p.y = in->page_p1.y + *cy;
	if (p.x + in->width >= in->page_p2.x)
	{
		p.x = in->page_p2.x - in->width - in->border_width;
		*cx = in->placed_thickness + (ref_horizontal ? in->placed_thickness : 0);
	}
	if (p.y + in->height >= in->page_p2.y)
	{
		p.y = in->page_p2.y - in->height - in->border_height;
		*cy = in->placed_thickness + (ref_vertical ? in->placed_thickness : 0);
	}
	// Runs last, so a frame too big for the page starts at its left edge: page 0 to 1000, width
	// 1200, border 10 give -210, then 0.
	if (p.x < in->page_p1.x)
	{
		p.x = in->page_p1.x;
	}
	if (p.y < in->page_p1.y)
	{
		p.y = in->page_p1.y;
	}
	return p;
}
