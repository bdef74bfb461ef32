// Cascade placement: each new window one step further down and right from the last one.
#pragma once
#include "gravity.h"

// What the cascade needs of the reference window (the one cascaded last) and of the window being placed.
struct cascade_input
{
	bool have_previous;    // a window was cascaded before and is still managed
	int ref_step;          // the reference window's step (title thickness, else border width, else 20)
	int ref_title_dir;     // the reference window's title direction
	int placed_thickness;  // the placed window's title thickness
	int width, height;     // the placed frame's size
	int border_width, border_height; // the placed window's total border size
	position page_p1, page_p2;       // the page's corners
	rectangle screen_g;              // the screen area to place in
};

// Advances the cascade offsets *cx, *cy and returns the placed frame's position.
position cascade_position(int *cx, int *cy, const cascade_input *in);
