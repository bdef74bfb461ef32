// Animation effects: the outlines of every frame from a start to an end rectangle, and the effect table.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>

#include "Animate.h"

// Works out the frames of an animation as plain shape lists and hands them to a drawing function,
// so no X call is made here. An AnimateResize function taken from this table tests visibility, has
// a Frames function compute the whole animation from the settings in Animate, and passes it on
// through PlayAnimation. Random only picks another row, and None only counts its calls. The rows
// stand in the order of the EFFECT_ values, because RandomRow and the dialog use those values as
// indexes; a new effect needs both.
AnimateEffects effects[EFFECT_COUNT] = {
	{"None", nullptr, AnimateResizeNone, nullptr},
	{"Random", nullptr, AnimateResizeRandom, nullptr},
	{"Flip", nullptr, AnimateResizeFlip, nullptr},
	{"Frame", "Zoom", AnimateResizeZoom, nullptr},
	{"Frame3D", "Zoom3D", AnimateResizeZoom3D, nullptr},
	{"Lines", nullptr, AnimateResizeLines, nullptr},
	{"Turn", nullptr, AnimateResizeTurn, nullptr},
	{"Twist", nullptr, AnimateResizeTwist, nullptr},
};

// While this is null, animate_if_visible returns before any frame is computed; main sets it once
// the drawing context exists.
void (*PlayAnimation)(const Animation &a) = nullptr;

namespace {

// A coordinate truncated toward zero and kept as the protocol's 16-bit value.
short coord(double v)
{
	// Twist yields NaN for a shape of width 0 and height 0, since its angle comes from 0 / 0.
	if (!std::isfinite(v))
	{
		return 0;
	}
	// Converting a double outside the int range is undefined in C++, so the value is clamped
	// first.
	v = std::clamp(v, -2147483648.0, 2147483647.0);
	// Only the low 16 bits are kept: 70000 becomes 4464, and 40000 becomes -25536.
	return (short)(uint16_t)(uint32_t)(int32_t)v;
}

XPoint pt(double x, double y)
{
	XPoint p;
	p.x = coord(x);
	p.y = coord(y);
	return p;
}

int steps()
{
	// Mover and the frame loops divide by this count, so it must not be 0.
	return Animate.iterations < 1 ? 1 : Animate.iterations;
}

// The moving shape: position and size with their steps.
struct Mover
{
	float cx, cy, cw, ch;
	float xstep, ystep, wstep, hstep;
	// Each step is the whole distance divided by the number of iterations: x from 0 to 120 in 12
	// iterations moves 10 a step. A loop that draws before stepping, as in FramesZoom, thus shows
	// 0 to 110 and stops one step short of the end.
	Mover(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
	{
		float it = (float)steps();
		xstep = (float)(fx - x) / it;
		ystep = (float)(fy - y) / it;
		wstep = (float)(fw - w) / it;
		hstep = (float)(fh - h) / it;
		cx = (float)x;
		cy = (float)y;
		cw = (float)w;
		ch = (float)h;
	}
	void step()
	{
		cx += xstep;
		cy += ystep;
		cw += wstep;
		ch += hstep;
	}
};

Shape polyline(const XPoint (&p)[4])
{
	return Shape{SHAPE_POLYLINE, {p[0], p[1], p[2], p[3], p[0]}};
}

// The frame loop of the turning effects: outline(mover, angle) gives the four corners.
template <typename F> Animation turning(Mover &m, F outline, void (*after_step)(Mover &))
{
	Animation a;
	float angle_finite = (float)(2.0 * M_PI * (double)Animate.twist);
	float angle = 0;
	for (;;)
	{
		// The clamp makes the last frame land exactly on the final angle, which also ends the loop
		// below. A twist of 0 or less gives a single frame.
		if (angle > angle_finite)
		{
			angle = angle_finite;
		}
		XPoint p[4];
		outline(m, angle, p);
		a.frames.push_back({polyline(p)});
		m.step();
		if (after_step)
		{
			// Runs after the step so that the next outline sees values measured from the new size.
			after_step(m);
		}
		if (angle >= angle_finite)
		{
			break;
		}
		angle = (float)((double)angle + 2.0 * M_PI * (double)Animate.twist / (double)steps());
	}
	return a;
}

// Twist's angle and half diagonal of the moving shape.
float twist_a, twist_d;
// Must run before the first outline and after each step, as the corners are built from these two
// values. A shape of 40 by 30 gives an angle of atan(0.75), about 0.64, and a half diagonal of 25.
void twist_measure(Mover &m)
{
	twist_a = (float)atan((double)(m.ch / m.cw));
	twist_d = (float)sqrt((double)((m.cw / 2) * (m.cw / 2) + (m.ch / 2) * (m.ch / 2)));
}

Shape rectangle(int x, int y, int w, int h)
{
	XPoint a = pt(x, y);
	XPoint b = pt(w, h);
	return Shape{SHAPE_RECTANGLE, {a, b}};
}

Shape line(int x1, int y1, int x2, int y2)
{
	return Shape{SHAPE_LINE, {pt(x1, y1), pt(x2, y2)}};
}

// Lines' corners of a rectangle, 8 pixels inside when a side is above 40.
void lines_corners(int x, int y, int w, int h, XPoint c[4])
{
	// The test is strict: a side of 40 stays as it is, while a side of 100 at 10 becomes 84 at 18.
	if (w > 40)
	{
		w -= 16;
		x += 8;
	}
	if (h > 40)
	{
		h -= 16;
		y += 8;
	}
	c[0] = pt(x, y);
	// Added as doubles, so the sum cannot overflow an int before coord reduces it.
	c[1] = pt((double)x + w, y);
	c[2] = pt(x, (double)y + h);
	c[3] = pt((double)x + w, (double)y + h);
}

void animate_if_visible(Animation (*frames)(int, int, int, int, int, int, int, int), int x, int y, int w, int h,
	int fx, int fy, int fw, int fh)
{
	if (!is_animation_visible(x, y, w, h, fx, fy, fw, fh) || !PlayAnimation)
	{
		return;
	}
	PlayAnimation(frames(x, y, w, h, fx, fy, fw, fh));
}

} // namespace

int is_animation_visible(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	// A rectangle that only touches the left or top edge still counts as seen: x -50 with width 50
	// ends at 0, which is not below 0. The path between the rectangles is not looked at, so two
	// hidden ends on opposite sides draw nothing.
	auto hidden = [](long x, long y, long w, long h) {
		return x >= Scr.MyDisplayWidth || x + w < 0 || y >= Scr.MyDisplayHeight || y + h < 0;
	};
	return !(hidden(x, y, w, h) && hidden(fx, fy, fw, fh));
}

Animation FramesTwist(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	// The shape turns about its centre, so both positions are moved from the top left corner to
	// the centre before the steps are computed.
	x += w / 2;
	y += h / 2;
	fx += fw / 2;
	fy += fh / 2;
	Mover m(x, y, w, h, fx, fy, fw, fh);
	twist_measure(m);
	return turning(
		m,
		[](Mover &m, float angle, XPoint p[4]) {
			double a = twist_a, d = twist_d, an = angle;
			p[0] = pt(m.cx + cos(an - a) * d, m.cy + sin(an - a) * d);
			p[1] = pt(m.cx + cos(an + a) * d, m.cy + sin(an + a) * d);
			p[2] = pt(m.cx + cos(an - a + M_PI) * d, m.cy + sin(an - a + M_PI) * d);
			p[3] = pt(m.cx + cos(an + a + M_PI) * d, m.cy + sin(an + a + M_PI) * d);
		},
		twist_measure);
}

Animation FramesFlip(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	Mover m(x, y, w, h, fx, fy, fw, fh);
	return turning(
		m,
		[](Mover &m, float angle, XPoint p[4]) {
			// The cosine folds the height and the sine slants the sides. A 100 by 40 shape at 0,0
			// starts with its top edge from 10 to 90 and its bottom edge from -10 to 110; at a
			// quarter turn both edges meet at y 20, and after that the shape is upside down.
			float distortx = m.cw / 10 - (m.cw / 5) * (float)sin((double)angle);
			float distortch = (m.ch / 2) * (float)cos((double)angle);
			float midy = m.cy + m.ch / 2;
			p[0] = pt(m.cx + distortx, midy - distortch);
			p[1] = pt(m.cx + m.cw - distortx, midy - distortch);
			p[2] = pt(m.cx + m.cw + distortx, midy + distortch);
			p[3] = pt(m.cx - distortx, midy + distortch);
			p[1].y = p[0].y;
			p[3].y = p[2].y;
		},
		nullptr);
}

Animation FramesTurn(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	Mover m(x, y, w, h, fx, fy, fw, fh);
	return turning(
		m,
		[](Mover &m, float angle, XPoint p[4]) {
			// The same folding as in FramesFlip with the axes exchanged: the width shrinks to a
			// vertical line at a quarter turn, while the left and right edges differ in height.
			float distorty = m.ch / 10 - (m.ch / 5) * (float)sin((double)angle);
			float distortcw = (m.cw / 2) * (float)cos((double)angle);
			float midx = m.cx + m.cw / 2;
			p[0] = pt(midx - distortcw, m.cy + distorty);
			p[1] = pt(midx + distortcw, m.cy - distorty);
			p[2] = pt(0, m.cy + m.ch + distorty);
			p[2].x = p[1].x;
			p[3] = pt(0, m.cy + m.ch - distorty);
			p[3].x = p[0].x;
		},
		nullptr);
}

Animation FramesZoom(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	Animation a;
	Mover m(x, y, w, h, fx, fy, fw, fh);
	for (int i = 0; i < steps(); i++)
	{
		a.frames.push_back({rectangle((int)m.cx, (int)m.cy, (int)m.cw, (int)m.ch)});
		m.step();
	}
	return a;
}

Animation FramesZoom3D(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	Animation a;
	float dsta = (float)fw + (float)fh;
	float srca = (float)w + (float)h;
	int kx = fx, ky = fy, kw = fw, kh = fh;
	// The smaller rectangle, by width plus height, stays fixed in all frames and is joined to the
	// moving one corner by corner. On a tie the end rectangle is the fixed one.
	if (dsta > srca)
	{
		kx = x;
		ky = y;
		kw = w;
		kh = h;
	}
	Mover m(x, y, w, h, fx, fy, fw, fh);
	for (int i = 0; i < steps(); i++)
	{
		int X = (int)m.cx, Y = (int)m.cy, W = (int)m.cw, H = (int)m.ch;
		a.frames.push_back({rectangle(X, Y, W, H), rectangle(kx, ky, kw, kh), line(X, Y, kx, ky),
			line(X + W, Y, kx + kw, ky), line(X + W, Y + H, kx + kw, ky + kh), line(X, Y + H, kx, ky + kh)});
		m.step();
	}
	return a;
}

Animation FramesLines(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	Animation a;
	a.two_passes = true;
	XPoint from[4], to[4];
	lines_corners(x, y, w, h, from);
	lines_corners(fx, fy, fw, fh, to);
	int it = steps();
	int inc[4][2];
	for (int c = 0; c < 4; c++)
	{
		// Integer division drops the remainder, so a corner can stop short of its target: 100
		// pixels in 12 iterations is 8 a step and ends at 96.
		inc[c][0] = (to[c].x - from[c].x) / it;
		inc[c][1] = (to[c].y - from[c].y) / it;
	}
	for (int i = 0; i < it; i++)
	{
		Shape s{SHAPE_SEGMENTS, {}};
		for (int c = 0; c < 4; c++)
		{
			s.points.push_back(from[c]);
			XPoint next = pt((double)from[c].x + inc[c][0], (double)from[c].y + inc[c][1]);
			s.points.push_back(next);
			// The next segment starts where this one ends, so the frames together form four
			// continuous tracks.
			from[c] = next;
		}
		a.frames.push_back({s});
	}
	return a;
}

int RandomRow(int r, int x, int y, int w, int h, int fx)
{
	// Unsigned arithmetic lets the products wrap around instead of overflowing.
	uint32_t sum = (uint32_t)r + (uint32_t)x * (uint32_t)y + (uint32_t)w * (uint32_t)h + (uint32_t)fx;
	int64_t k = (int32_t)sum;
	// The remainder 0 to 5 selects Flip to Twist, never None or Random, so Random cannot call
	// itself. A sum of 224 leaves 2 and gives row 4, Frame3D.
	return (int)((uint64_t)k % 6) + EFFECT_FLIP;
}

std::vector<long> FramePauses(int delay, size_t frames)
{
	const long budget_us = 5000000;
	// With a delay of 1000 each frame asks for one second, so the first five frames get it and the
	// later ones get 0.
	long each = delay < 0 ? 0 : (long)std::min<long long>((long long)delay * 1000, budget_us);
	long left = budget_us;
	std::vector<long> pauses;
	for (size_t i = 0; i < frames; i++)
	{
		long p = std::min(each, left);
		pauses.push_back(p);
		left -= p;
	}
	return pauses;
}

void AnimateResizeNone(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	if (is_animation_visible(x, y, w, h, fx, fy, fw, fh))
	{
		// The packet loop stops the module when this count is above 0 and None is still the
		// effect.
		animate_none++;
	}
}

void AnimateResizeRandom(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	if (is_animation_visible(x, y, w, h, fx, fy, fw, fh))
	{
		// The chosen function tests visibility again; testing here first avoids drawing a random
		// number for nothing.
		effects[RandomRow(rand(), x, y, w, h, fx)].function(x, y, w, h, fx, fy, fw, fh);
	}
}

void AnimateResizeFlip(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	animate_if_visible(FramesFlip, x, y, w, h, fx, fy, fw, fh);
}

void AnimateResizeZoom(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	animate_if_visible(FramesZoom, x, y, w, h, fx, fy, fw, fh);
}

void AnimateResizeZoom3D(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	animate_if_visible(FramesZoom3D, x, y, w, h, fx, fy, fw, fh);
}

void AnimateResizeLines(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	animate_if_visible(FramesLines, x, y, w, h, fx, fy, fw, fh);
}

void AnimateResizeTurn(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	animate_if_visible(FramesTurn, x, y, w, h, fx, fy, fw, fh);
}

void AnimateResizeTwist(int x, int y, int w, int h, int fx, int fy, int fw, int fh)
{
	animate_if_visible(FramesTwist, x, y, w, h, fx, fy, fw, fh);
}
