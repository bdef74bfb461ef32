// Dock gradient textures: colour steps, the diagonal and line gradients, relief colours and textured text.
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "Graphics.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "Wharf.h"

namespace {

// Channels are 16 bits wide. On failure it returns 0 and leaves *out unchanged.
int alloc_rgb(Display *d, int r, int g, int b, Pixel *out)
{
	XColor c;
	c.red = (unsigned short)r;
	c.green = (unsigned short)g;
	c.blue = (unsigned short)b;
	c.flags = DoRed | DoGreen | DoBlue;
	if (!PictureAllocColor(d, Pcmap, &c, True))
	{
		return 0;
	}
	*out = c.pixel;
	return 1;
}

// A colour count below one would make the drawings index colour -1: one colour at least.
int colour_count(int maxcols, int limit)
{
	// Limit is the number of distinct steps the area can show: 64 colours wanted with a limit of
	// 32 gives 32, and a limit of 0 still gives 1.
	return std::max(1, std::min(std::max(maxcols, 1), limit));
}

// The colours of one drawing and the GC it draws with, both released at the end.
struct GradientPen
{
	Display *d;
	GC gc = nullptr;
	std::vector<Pixel> colors;
	GradientPen(Display *dd, Drawable dr, int n) : d(dd), colors((size_t)n)
	{
		XGCValues v;
		v.foreground = 0;
		// Created on the target drawable because a GC fits just drawables of the same depth and
		// root.
		gc = tarqlib_XCreateGC(d, dr, GCForeground, &v);
	}
	~GradientPen()
	{
		XFreeGC(d, gc);
	}
	// A copy would free the same GC a second time.
	GradientPen(const GradientPen &) = delete;
	GradientPen &operator=(const GradientPen &) = delete;
	void set(Pixel p)
	{
		XSetForeground(d, gc, p);
	}
};

} // namespace

// Fills n pixels starting at from, adding 1/n of the differences dr, dg and db each time. The end
// colour itself is not reached: 0 to 65280 in 4 steps gives 0, 16320, 32640 and 48960 before
// masking. Returns 0 as soon as one colour can't be allocated, with the remaining entries unset.
int MakeColors(Display *d, int from[3], int to[3], int n, Pixel *colors, int dr, int dg, int db)
{
	(void)to;
	if (n < 1)
	{
		return 1;
	}
	float step[3] = {(float)dr / (float)n, (float)dg / (float)n, (float)db / (float)n};
	float v[3] = {(float)from[0], (float)from[1], (float)from[2]};
	int last[3] = {-1, -1, -1};
	Pixel pixel = 0;
	for (int i = 0; i < n; i++)
	{
		int want[3];
		for (int k = 0; k < 3; k++)
		{
			// Keeping the high byte makes close steps equal, so the previous pixel is reused
			// instead of allocating again; 16320 (0x3fc0) becomes 0x3f00.
			want[k] = (int)v[k] & 0xff00;
		}
		if (i == 0 || want[0] != last[0] || want[1] != last[1] || want[2] != last[2])
		{
			if (!alloc_rgb(d, want[0], want[1], want[2], &pixel))
			{
				return 0;
			}
			std::copy(want, want + 3, last);
		}
		colors[i] = pixel;
		for (int k = 0; k < 3; k++)
		{
			v[k] += step[k];
			// A step that would leave the 16-bit range is taken back, so the channel stays at its
			// last valid value.
			if (v[k] > 65535.0f || v[k] < 0.0f)
			{
				v[k] -= step[k];
			}
		}
	}
	return 1;
}

int DrawDegradeRelief(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols)
{
	if (w < 1 || h < 1)
	{
		return 0;
	}
	int dd[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
	// No more colours are useful than the widest channel difference; the minimum of 1 covers equal
	// end colours.
	int dmax = std::max(1, std::max(abs(dd[0]), std::max(abs(dd[1]), abs(dd[2]))));
	int n = colour_count(maxcols, dmax);
	GradientPen pen(d, dr, n);
	if (!MakeColors(d, from, to, n, pen.colors.data(), dd[0], dd[1], dd[2]))
	{
		return 0;
	}
	// Half the colours are spent along a row and half down the rows. With n = 64 in a 64 x 64
	// area, s is 0.5, the last row starts at 32 and its last pixel reaches 63.5, so colour 63.
	float s = (float)n / (float)(2 * w);
	for (int py = 0; py < h; py++)
	{
		// A one-row area starts at colour 0.
		float c = h > 1 ? ((float)n / 2.0f) * ((float)py / (float)(h - 1)) : 0.0f;
		bool have_prev = false;
		Pixel prev = 0;
		int k = x, i = 0;
		for (int px = x; px < x + w; px++)
		{
			i = std::min(std::max((int)c, 0), n - 1);
			// A line is drawn at a colour change, not for each pixel, which keeps the number of
			// requests low. It runs from the previous change, k, to this pixel.
			if (!have_prev || pen.colors[(size_t)i] != prev)
			{
				have_prev = true;
				prev = pen.colors[(size_t)i];
				pen.set(prev);
				XDrawLine(d, dr, pen.gc, k, y + py, px, y + py);
				k = px;
			}
			c += s;
		}
		// The stretch after the last change has not been finished by the loop.
		pen.set(pen.colors[(size_t)i]);
		XDrawLine(d, dr, pen.gc, k, y + py, x + w - 1, y + py);
	}
	return 1;
}

namespace {

// One line per step along `len` (rows for the horizontal gradient, columns for the vertical one).
int draw_lines(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols, int type,
	bool rows)
{
	if (w <= 1 || h <= 1)
	{
		return 0;
	}
	int len = rows ? h : w;
	// With type set the colours run there and back, so half the length is all they can use.
	int n = colour_count(maxcols, type ? len / 2 : len);
	GradientPen pen(d, dr, n);
	if (!MakeColors(d, from, to, n, pen.colors.data(), to[0] - from[0], to[1] - from[1], to[2] - from[2]))
	{
		return 0;
	}
	float s = type ? 2.0f * (float)n / (float)len : (float)n / (float)len;
	float c = 0.0f;
	int prev = -1;
	for (int p = 0; p < len; p++)
	{
		// The clamp is needed: c equals n at the turning point, and rounding may also carry it
		// past the end.
		int i = std::min(std::max((int)c, 0), n - 1);
		if (i != prev)
		{
			pen.set(pen.colors[(size_t)i]);
		}
		if (rows)
		{
			XDrawLine(d, dr, pen.gc, x, y + p, x + w - 1, y + p);
		}
		else
		{
			XDrawLine(d, dr, pen.gc, x + p, y, x + p, y + h - 1);
		}
		prev = i;
		if (type && p == len / 2)
		{
			s = -s;
		}
		c += s;
	}
	return 1;
}

} // namespace

// Colours change from top to bottom. Type 0 goes once from one colour to the other; any other
// value goes there and back. Returns 0 if a side is 1 pixel or less, or a colour fails.
int DrawHGradient(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols, int type)
{
	return draw_lines(d, dr, x, y, w, h, from, to, maxcols, type, true);
}

// The same rules with the colours changing from left to right.
int DrawVGradient(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols, int type)
{
	return draw_lines(d, dr, x, y, w, h, from, to, maxcols, type, false);
}

int MakeShadowColors(Display *d, int from[3], int to[3], Pixel *dark, Pixel *light)
{
	int dr = to[0] - from[0], dg = to[1] - from[1], db = to[2] - from[2];
	int dom = dr;
	if (abs(dg) > abs(dom))
	{
		dom = dg;
	}
	if (abs(db) > abs(dom))
	{
		dom = db;
	}
	// The channel with the largest change, sign included, decides which end counts as the brighter
	// one; on a tie red goes before green and green before blue.
	bool rises = dom > 0;
	int *dk = rises ? from : to;
	int c[3];
	for (int k = 0; k < 3; k++)
	{
		// The dark relief is 80% of the darker end.
		c[k] = std::max(0, (int)((float)dk[k] * 0.8f));
	}
	if (!alloc_rgb(d, c[0], c[1], c[2], dark))
	{
		return 0;
	}
	int *lt = rises ? to : from;
	float avg = (float)(lt[0] + lt[1] + lt[2]) / 3.0f;
	for (int k = 0; k < 3; k++)
	{
		// Each channel is half its own value plus the average of all three, capped at 65535:
		// 60000, 30000, 0 averages 30000 and gives 60000, 45000, 30000.
		c[k] = (int)std::min(65535.0f, avg + (float)(lt[k] / 2));
	}
	return alloc_rgb(d, c[0], c[1], c[2], light);
}

// Copies the texture through a one-bit mask holding the glyphs. Here y is the top of the text, not
// its baseline.
void DrawTexturedText(Display *d, Drawable dr, XFontStruct *font, int x, int y, Pixmap texture, char *text,
	int length)
{
	int w = XTextWidth(font, text, length);
	int h = font->ascent + font->descent;
	// The extra pixel keeps the size above zero for empty text, since X rejects a pixmap with a
	// zero side.
	Pixmap mask = XCreatePixmap(d, dr, (unsigned)(w + 1), (unsigned)(h + 1), 1);
	XGCValues v;
	v.function = GXcopy;
	v.foreground = 0;
	v.font = font->fid;
	GC mgc = XCreateGC(d, mask, GCFunction | GCForeground | GCFont, &v);
	// A new pixmap has undefined contents, so the mask is cleared before the text is drawn with
	// ones.
	XFillRectangle(d, mask, mgc, 0, 0, (unsigned)w, (unsigned)h);
	XSetForeground(d, mgc, 1);
	XDrawString(d, mask, mgc, 0, font->ascent, text, length);
	v.function = GXcopy;
	// Moves the mask to the destination, so its corner meets that of the copied area.
	v.clip_x_origin = x;
	v.clip_y_origin = y;
	v.clip_mask = mask;
	GC gc = tarqlib_XCreateGC(d, dr, GCFunction | GCClipXOrigin | GCClipYOrigin | GCClipMask, &v);
	XCopyArea(d, texture, dr, gc, 0, 0, (unsigned)w, (unsigned)h, x, y);
	XFreeGC(d, gc);
	XFreeGC(d, mgc);
	XFreePixmap(d, mask);
}
