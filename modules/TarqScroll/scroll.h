// Scroll frame arithmetic: frame sizes from the arguments, thumb rectangles, scroll positions, the pointer regions.
#pragma once

// The length of the frame on one axis: a percentage of the screen when percent is 0 or more (the target's whole
// length plus the bars when the percentage gives more than limit, or is 0), else the target's length divided by
// the reduction, plus 26. A reduction below 1 counts as 1.
int frame_length(int percent, int reduction, int screen_len, int target_len, int limit);

// The view: the frame's size and the target's, and how far the target is shifted left and up.
struct ScrollView
{
	int W, H;          // frame
	int tw, th;        // target, as it was when taken
	int xoff, yoff;    // scroll position, never negative
};

// Frames of 44 pixels or less on an axis have no room for a thumb there: no thumb is drawn and presses in that
// bar change nothing.
bool has_vertical_thumb(const ScrollView &v);
bool has_horizontal_thumb(const ScrollView &v);

// The scroll position from a pointer position in a bar.
void view_from_pointer_y(ScrollView *v, int y);
void view_from_pointer_x(ScrollView *v, int x);
// One page (the viewport less two pixels) in each direction.
void page_up(ScrollView *v);
void page_down(ScrollView *v);
void page_left(ScrollView *v);
void page_right(ScrollView *v);
// After the frame took a new size: the position clamped again.
void view_resized(ScrollView *v, int W, int H);

struct ThumbRect
{
	int x, y, w, h;
};
ThumbRect vertical_thumb(const ScrollView &v);
ThumbRect horizontal_thumb(const ScrollView &v);

// Pointer actions: none, the two bars, the close square, the four arrows.
enum
{
	MOTION_NONE = 0,
	MOTION_HBAR = 1,
	MOTION_VBAR = 2,
	MOTION_CLOSE = 3,
	MOTION_UP = 4,
	MOTION_DOWN = 5,
	MOTION_LEFT = 6,
	MOTION_RIGHT = 7
};
// The action a press at (x, y) starts, in the order the regions are tested.
int region_at(int W, int H, int x, int y);
// True when (x, y) is inside the region of an arrow or the close square.
bool inside_region(int motion, int W, int H, int x, int y);
// True when a held pointer at (x, y) has left the pressed arrow or close square.
bool left_region(int motion, int W, int H, int x, int y);
