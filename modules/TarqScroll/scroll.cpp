// Scroll frame arithmetic: frame sizes, thumbs, positions from the pointer and by pages, and the pointer regions.
#include "scroll.h"

// Works out the frame's geometry in plain integers, without calling X. Pointer positions, page
// steps and new sizes become offsets in a ScrollView, and the thumb functions turn those offsets
// back into rectangles. Two numbers recur: 26 is what the viewport loses to borders and bars, 44
// what a trough loses to arrows and corner. The has_ tests keep the divisions by trough and target
// length from meeting zero.
int frame_length(int percent, int reduction, int screen_len, int target_len, int limit)
{
	if (percent >= 0)
	{
		int l = (int)((long long)screen_len * percent / 100);
		if (l > limit || percent == 0)
		{
			l = target_len + 26;
		}
		return l;
	}
	return target_len / (reduction < 1 ? 1 : reduction) + 26;
}

bool has_vertical_thumb(const ScrollView &v)
{
	return v.H > 44 && v.th > 0;
}

bool has_horizontal_thumb(const ScrollView &v)
{
	return v.W > 44 && v.tw > 0;
}

void view_from_pointer_y(ScrollView *v, int y)
{
	if (!has_vertical_thumb(*v))
	{
		return;
	}
	// With H 244 and th 1000 the trough is 200 long, so y = 64 gives 50 * 1000 / 200 = 250.
	// vertical_thumb turns 250 back into 64, which puts the thumb's top under the pointer.
	v->yoff = (int)((long long)(y - 14) * v->th / (v->H - 44));
	if (v->yoff + v->H - 26 > v->th)
	{
		v->yoff = v->th - v->H + 26;
	}
	// Tested last, so a target shorter than the viewport ends at 0.
	if (v->yoff < 0)
	{
		v->yoff = 0;
	}
}

void view_from_pointer_x(ScrollView *v, int x)
{
	if (!has_horizontal_thumb(*v))
	{
		return;
	}
	v->xoff = (int)((long long)(x - 14) * v->tw / (v->W - 44));
	if (v->xoff < 0)
	{
		v->xoff = 0;
	}
	if (v->xoff + v->W - 26 > v->tw)
	{
		v->xoff = v->tw - v->W + 26;
	}
}

void page_up(ScrollView *v)
{
	v->yoff -= v->H - 24;
	if (v->yoff < 0)
	{
		v->yoff = 0;
	}
}

void page_down(ScrollView *v)
{
	v->yoff += v->H - 24;
	if (v->yoff + v->H - 26 > v->th)
	{
		v->yoff = v->th - v->H + 26;
	}
}

void page_left(ScrollView *v)
{
	v->xoff -= v->W - 24;
	if (v->xoff < 0)
	{
		v->xoff = 0;
	}
}

void page_right(ScrollView *v)
{
	v->xoff += v->W - 24;
	if (v->xoff + v->W - 26 > v->tw)
	{
		v->xoff = v->tw - v->W + 26;
	}
}

void view_resized(ScrollView *v, int W, int H)
{
	v->W = W;
	v->H = H;
	if (v->yoff > v->th - v->H + 21)
	{
		v->yoff = v->th - v->H + 21;
	}
	if (v->yoff < 0)
	{
		v->yoff = 0;
	}
	if (v->xoff > v->tw - v->W + 21)
	{
		v->xoff = v->tw - v->W + 21;
	}
	if (v->xoff < 0)
	{
		v->xoff = 0;
	}
}

ThumbRect vertical_thumb(const ScrollView &v)
{
	if (!has_vertical_thumb(v))
	{
		return {v.W - 14, 14, 9, 0};
	}
	return {v.W - 14, (int)((long long)v.yoff * (v.H - 44) / v.th) + 14, 9,
		(int)((long long)(v.H - 44) * (v.H - 26) / v.th)};
}

ThumbRect horizontal_thumb(const ScrollView &v)
{
	if (!has_horizontal_thumb(v))
	{
		return {14, v.H - 14, 0, 9};
	}
	return {(int)((long long)v.xoff * (v.W - 44) / v.tw) + 14, v.H - 14,
		(int)((long long)(v.W - 44) * (v.W - 26) / v.tw), 9};
}

bool inside_region(int motion, int W, int H, int x, int y)
{
	switch (motion)
	{
	case MOTION_LEFT:
		return y > H - 21 && x < 14;
	case MOTION_RIGHT:
		return y > H - 21 && x > W - 32 && x < W - 21;
	case MOTION_UP:
		return y < 14 && x > W - 21;
	case MOTION_DOWN:
		return y > H - 32 && y < H - 21 && x > W - 21;
	case MOTION_VBAR:
		return x > W - 21 && y < H - 21;
	case MOTION_HBAR:
		return y > H - 21 && x < W - 21;
	case MOTION_CLOSE:
		return y > H - 21 && x > W - 21;
	}
	return false;
}

int region_at(int W, int H, int x, int y)
{
	// The bar regions also cover their arrows, so the arrows must be tested first. In a 200 by 200
	// frame (190, 5) fits both MOTION_UP and MOTION_VBAR, and has to give MOTION_UP.
	static const int order[] = {MOTION_LEFT, MOTION_RIGHT, MOTION_UP, MOTION_DOWN, MOTION_VBAR, MOTION_HBAR,
		MOTION_CLOSE};
	for (int m : order)
	{
		if (inside_region(m, W, H, x, y))
		{
			return m;
		}
	}
	return MOTION_NONE;
}

bool left_region(int motion, int W, int H, int x, int y)
{
	switch (motion)
	{
	case MOTION_LEFT:
		// A pointer exactly at x = 14 is neither inside nor gone, so the press stays held there.
		return y < H - 21 || x > 14;
	case MOTION_RIGHT:
		return y < H - 21 || x < W - 32 || x > W - 21;
	case MOTION_UP:
		return y > 14 || x < W - 21;
	case MOTION_DOWN:
		return y < H - 32 || y > H - 21 || x < W - 21;
	case MOTION_CLOSE:
		return y < H - 21 || x < W - 21;
	}
	return false;
}
