// Task bar button array: button records, row layout, relief and button drawing, hit tests.
#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <X11/Xutil.h>

#include "ColorsetBackground.h"
#include "PictureGraphics.h"
#include "TarqTaskBar.h"
#include "safemalloc.h"

int button_width = 180;
int pad = 3;

namespace {

// Nothing is drawn until the bar has been exposed once.
int ever_exposed = 0;

void copy_picture(TarqPicture *dst, const TarqPicture *src)
{
	if (src == nullptr)
	{
		dst->picture = dst->mask = dst->alpha = None;
		dst->width = dst->height = dst->depth = 0;
		return;
	}
	dst->picture = src->picture;
	dst->mask = src->mask;
	dst->alpha = src->alpha;
	dst->width = src->width;
	dst->height = src->height;
	dst->depth = src->depth;
}

// Every button is to be drawn again: one mark of the array instead of one a button, which with thousands of buttons
// made every removal a walk over all of them.
void mark_all(ButtonArray *array)
{
	array->marks++;
}

// Walks the buttons in row layout; fn(button, x, row top) returns true to stop.
template <typename F> Button *walk_layout(ButtonArray *array, F fn, int *off_out = nullptr, int *top_out = nullptr)
{
	int off = 0, top = array->y, row = 1;
	for (Button *b = array->head; b; b = b->next)
	{
		if (off + array->tw > array->w && row < NRows)
		{
			off = 0;
			top += RowHeight + 2;
			row++;
		}
		if (fn(b, off, top))
		{
			if (off_out)
				*off_out = off;
			if (top_out)
				*top_out = top;
			return b;
		}
		off += array->tw;
	}
	if (off_out)
		*off_out = off;
	if (top_out)
		*top_out = top;
	return nullptr;
}

colorset_t *cs_with_background(int cs)
{
	if (cs < 0)
		return nullptr;
	colorset_t *c = colorset_get(cs);
	if (c == nullptr || (c->pixmap == None && c->shape_mask == None))
		return nullptr;
	return c;
}

bool intersect(const XRectangle &a, const XRectangle &b, XRectangle *out)
{
	int x1 = a.x > b.x ? a.x : b.x;
	int y1 = a.y > b.y ? a.y : b.y;
	int x2 = (a.x + a.width < b.x + b.width) ? a.x + a.width : b.x + b.width;
	int y2 = (a.y + a.height < b.y + b.height) ? a.y + a.height : b.y + b.height;
	if (x2 <= x1 || y2 <= y1)
		return false;
	*out = {(short)x1, (short)y1, (unsigned short)(x2 - x1), (unsigned short)(y2 - y1)};
	return true;
}

void fill_interior(Window wn, int x, int y, int w, int h, const XRectangle &r, int cs, GC fill)
{
	if (w <= 0 || h <= 0)
		return;
	XRectangle in = {(short)x, (short)y, (unsigned short)w, (unsigned short)h}, clip;
	if (!intersect(in, r, &clip))
		return;
	colorset_t *c = cs_with_background(cs);
	if (c)
		SetClippedRectangleBackground(dpy, wn, x, y, w, h, &clip, c, Pdepth, fill);
	else
		XFillRectangle(dpy, wn, fill, clip.x, clip.y, clip.width, clip.height);
}

DrawnSlot look_of(const Button *b, int x, int y, int w, int h)
{
	return {b->title ? b->title : "", b->state, b->iconified, b->truncate, b->p.picture, b->p.mask, b->p.alpha, x, y,
		w, h};
}

// True when slot s shows the look b would draw at x, y, w, h, whatever the title's cut was found to be; compared
// in place, as most marked buttons of a storm are looked at and left undrawn.
bool shows_look(const DrawnSlot &s, const Button *b, int x, int y, int w, int h)
{
	return s.title == (b->title ? b->title : "") && s.state == b->state && s.iconified == b->iconified &&
		s.picture == b->p.picture && s.mask == b->p.mask && s.alpha == b->p.alpha && s.x == x && s.y == y &&
		s.w == w && s.h == h;
}

void line(Window wn, GC gc, int x1, int y1, int x2, int y2)
{
	XDrawLine(dpy, wn, gc, x1, y1, x2, y2);
}

} // namespace

Button *ButtonNew(const char *title, const TarqPicture *p, int state, int count)
{
	if (title == nullptr)
		return nullptr;
	Button *b = tarq_new(Button);
	b->title = safestrdup(title);
	copy_picture(&b->p, p);
	b->state = state;
	b->count = count;
	b->needsupdate = 1;
	return b;
}

namespace {

// Puts b on the lit list of array once its state is not 0.
void note_lit(ButtonArray *array, Button *b)
{
	if (b->state != 0 && !b->is_lit)
	{
		b->is_lit = true;
		array->lit.push_back(b);
	}
}

} // namespace

int ButtonUpdate(Button *button, const char *title, int state)
{
	if (button == nullptr)
		return -1;
	// a name sent again as it was leaves the button as drawn
	if (title != nullptr && title != button->title && (button->title == nullptr || strcmp(title, button->title) != 0))
	{
		UpdateString(&button->title, title);
		button->needsupdate = 1;
	}
	if (state != -1 && state != button->state)
	{
		button->state = state;
		button->needsupdate = 1;
	}
	return 1;
}

void ButtonDelete(Button *ptr)
{
	if (ptr == nullptr)
		return;
	free(ptr->title);
	free(ptr);
}

char *ButtonName(Button *button)
{
	return button ? button->title : nullptr;
}

bool ButtonNeedsUpdate(const ButtonArray *array, const Button *b)
{
	return b->needsupdate || b->marks_seen != array->marks;
}

void InitArray(ButtonArray *array, int x, int y, int w, int h, int tw)
{
	array->count = 0;
	array->head = array->tail = nullptr;
	array->marks = 0;
	array->by_number.clear();
	array->lit.clear();
	array->drawn.clear();
	array->painted = 0;
	array->x = x;
	array->y = y;
	array->w = w;
	array->h = h;
	array->tw = tw;
}

void UpdateArray(ButtonArray *array, int x, int y, int w, int h, int tw)
{
	if (x != -1)
		array->x = x;
	if (y != -1)
		array->y = y;
	if (w != -1)
		array->w = w;
	if (h != -1)
		array->h = h;
	if (tw != -1)
		array->tw = tw;
	mark_all(array);
}

void ArrangeButtonArray(ButtonArray *array)
{
	int tw;
	if (array->count == 0)
		tw = array->w;
	else if (NRows == 1)
		tw = array->w / array->count;
	else
		tw = array->w / (array->count / NRows + 1);
	if (tw > button_width)
		tw = button_width;
	if (tw < 32)
		tw = 32;
	if (tw != array->tw)
	{
		array->tw = tw;
		mark_all(array);
	}
}

int AddButton(ButtonArray *array, const char *title, const TarqPicture *p, int state, int count, int iconified)
{
	Button *b = ButtonNew(title, p, state, count);
	if (b == nullptr)
		return 0;
	if (iconified)
		b->iconified = 1;
	list_append(array->head, array->tail, b);
	index_add(array->by_number, count, b);
	note_lit(array, b);
	array->count++;
	int tw = array->tw;
	ArrangeButtonArray(array);
	return array->tw != tw;
}

Button *find_n(ButtonArray *array, int n)
{
	if (n < 0)
		return nullptr;
	return index_first(array->by_number, n);
}

int UpdateButton(ButtonArray *array, int butnum, const char *title, int state)
{
	Button *b = find_n(array, butnum);
	if (b == nullptr)
		return -1;
	int r = ButtonUpdate(b, title, state);
	note_lit(array, b);
	return r;
}

int UpdateButtonPicture(ButtonArray *array, int butnum, const TarqPicture *p)
{
	Button *b = find_n(array, butnum);
	if (b == nullptr)
		return -1;
	if (p != nullptr && (p->picture != b->p.picture || p->mask != b->p.mask))
	{
		copy_picture(&b->p, p);
		b->needsupdate = 1;
	}
	return 1;
}

void RemoveButton(ButtonArray *array, int butnum)
{
	Button *b = find_n(array, butnum);
	if (b == nullptr)
		return;
	list_unlink(array->head, array->tail, b);
	index_remove(array->by_number, butnum, b);
	if (b->is_lit)
		array->lit.erase(std::find(array->lit.begin(), array->lit.end(), b));
	ButtonDelete(b);
	if (array->count > 0)
		array->count--;
	mark_all(array);
	ArrangeButtonArray(array);
}

void FreeAllButtons(ButtonArray *array)
{
	Button *b = array->head;
	while (b)
	{
		Button *next = b->next;
		ButtonDelete(b);
		b = next;
	}
	array->head = array->tail = nullptr;
	array->by_number.clear();
	array->lit.clear();
	array->count = 0;
}

void ForgetDrawnSlots(ButtonArray *array)
{
	array->drawn.clear();
}

void ArrayCleared(ButtonArray *array)
{
	array->drawn.clear();
	array->painted = 0;
}

void RadioButton(ButtonArray *array, int butnum, int state)
{
	// Only the lit buttons can need a change to 0; the buttons of butnum take the state whatever they had.
	std::vector<Button *> was_lit;
	was_lit.swap(array->lit);
	for (Button *b : was_lit)
	{
		b->is_lit = false;
		if (b->count != butnum && b->state != 0)
		{
			b->state = 0;
			b->needsupdate = 1;
		}
	}
	auto at = array->by_number.find(butnum);
	if (at != array->by_number.end())
	{
		for (Button *b : at->second)
		{
			b->state = state;
			b->needsupdate = 1;
			note_lit(array, b);
		}
	}
}

void DrawButtonArray(ButtonArray *array, int all, XEvent *evp)
{
	if (evp == nullptr && !ever_exposed)
		return;
	ever_exposed = 1;
	// Buttons past the bar's window are not drawn: the last row runs on past its edge, and with thousands of
	// windows a draw of every button cost the bar and the server a draw of thousands each time one went. They
	// keep their marks and are drawn once they move into the window. The walk ends with the first button below
	// the window or past its edge in the last row, which runs on: every later one is further out.
	//
	// A marked button whose slot shows what it would draw is not drawn: a window gone moves every later button
	// one slot on, and where the one before showed the same title and look (a storm of windows of one name) the
	// draw changed no pixel. Only whole draws are kept as what a slot shows.
	int last_row_top = array->y + ((NRows > 1 ? NRows : 1) - 1) * (RowHeight + 2);
	size_t slot = 0;
	int end_off = 0, end_top = array->y;
	Button *stop = walk_layout(array, [&](Button *b, int off, int top) {
		if (top >= win_height)
			return true;
		if (array->x + off >= win_width)
			return top == last_row_top;
		int x = array->x + off, w = array->tw - pad;
		DrawnSlot *shown = slot < array->drawn.size() ? &array->drawn[slot] : nullptr;
		slot++;
		if (ButtonNeedsUpdate(array, b))
		{
			b->marks_seen = array->marks;
			if (shown && !all && shows_look(*shown, b, x, top, w, array->h))
			{
				b->needsupdate = 0;
				b->truncate = shown->truncate;
				return false;
			}
			ButtonDraw(b, x, top, w, array->h, nullptr);
		}
		else if (all)
		{
			ButtonDraw(b, x, top, w, array->h, evp);
			if (evp)
			{
				// a part drawn over a slot that showed another look leaves neither look there
				if (shown && !shows_look(*shown, b, x, top, w, array->h))
					array->drawn.resize(slot - 1);
				return false;
			}
		}
		else
			return false;
		if (!shown)
		{
			if (array->drawn.size() == slot - 1)
				array->drawn.push_back(look_of(b, x, top, w, array->h));
		}
		else
			*shown = look_of(b, x, top, w, array->h);
		return false;
	}, &end_off, &end_top);
	if (slot > array->painted)
		array->painted = slot;
	if (stop != nullptr || slot >= array->painted)
		return;
	// Slots past the last button that showed buttons once (windows gone) show the bar's background again: the
	// rest of the last button's row and the rows below it.
	if (array->drawn.size() > slot)
		array->drawn.resize(slot);
	if (end_off < array->w && end_top < win_height)
		XClearArea(dpy, win, array->x + end_off, end_top, array->w - end_off, array->h, False);
	int below = end_top + RowHeight + 2, bottom = array->y + (NRows > 1 ? NRows : 1) * (RowHeight + 2);
	if (below < bottom && below < win_height)
		XClearArea(dpy, win, array->x, below, array->w, bottom - below, False);
	array->painted = slot;
}

void Draw3dRect(Window wn, int x, int y, int w, int h, XRectangle *bounding, int state, int iconified)
{
	int d = ThreeDtarq ? 2 : 1;
	XRectangle r = bounding ? *bounding : XRectangle{(short)x, (short)y, (unsigned short)w, (unsigned short)h};
	XClearArea(dpy, wn, r.x, r.y, r.width, r.height, False);
	if (iconified || state == 0)
	{
		GC hi = iconified ? iconhilite : hilite;
		GC sh = iconified ? iconshadow : shadow;
		if (iconified)
			fill_interior(wn, x + d, y + d, w - 3, h - 3, r, iconcolorset, iconbackgraph);
		line(wn, hi, x, y, x + w - 2, y);
		line(wn, hi, x, y, x, y + h - 2);
		if (ThreeDtarq)
		{
			line(wn, hi, x, y + 1, x + w - 2, y + 1);
			line(wn, hi, x + 1, y, x + 1, y + h - 2);
		}
		line(wn, sh, x + 1, y + h - 2, x + w - 2, y + h - 2);
		line(wn, sh, x + w - 2, y + h - 2, x + w - 2, y + 1);
		line(wn, blackgc, x, y + h - 1, x + w - 1, y + h - 1);
		line(wn, blackgc, x + w - 1, y + h - 1, x + w - 1, y);
		return;
	}
	if (state != 1 && state != 2)
		return;
	GC sh = state == 2 ? focusshadow : shadow;
	GC hi = state == 2 ? focushilite : hilite;
	if (state == 2)
	{
		int iw = w - 2 - d, ih = h - 2 - d;
		fill_interior(wn, x + 2, y + 2, iw, ih, r, focuscolorset, focusbackgraph);
		XRectangle in = {(short)(x + 2), (short)(y + 2), (unsigned short)(iw > 0 ? iw : 0),
			(unsigned short)(ih > 0 ? ih : 0)}, clip;
		if (!NoBrightFocus && iw > 0 && ih > 0 && intersect(in, r, &clip))
			XFillRectangle(dpy, wn, checkered, clip.x, clip.y, clip.width, clip.height);
	}
	line(wn, blackgc, x, y, x + w - 2, y);
	line(wn, blackgc, x, y, x, y + h - 2);
	line(wn, sh, x, y + 1, x + w - 2, y + 1);
	line(wn, sh, x + 1, y, x + 1, y + h - 2);
	if (ThreeDtarq)
	{
		line(wn, hi, x + 1, y + h - 2, x + w - 2, y + h - 2);
		line(wn, hi, x + w - 2, y + h - 2, x + w - 2, y + 1);
	}
	line(wn, hi, x, y + h - 1, x + w - 1, y + h - 1);
	line(wn, hi, x + w - 1, y + h - 1, x + w - 1, y);
}

void ButtonDraw(Button *button, int x, int y, int w, int h, XEvent *evp)
{
	if (button == nullptr)
		return;
	if (w < 1)
		w = 1;
	XRectangle rect = {(short)x, (short)y, (unsigned short)w, (unsigned short)(h > 0 ? h : 1)};
	if (evp)
	{
		XRectangle ex = {(short)evp->xexpose.x, (short)evp->xexpose.y, (unsigned short)evp->xexpose.width,
			(unsigned short)evp->xexpose.height};
		if (!intersect(rect, ex, &rect))
			return;
	}
	button->needsupdate = 0;
	Draw3dRect(win, x, y, w, h, &rect, button->state, button->iconified);

	GC gc;
	int cs;
	if (button->iconified)
		gc = icongraph, cs = iconcolorset;
	else if (button->state == 2)
		gc = focusgraph, cs = focuscolorset;
	else
		gc = graph, cs = colorset;
	colorset_t *csp = cs >= 0 ? colorset_get(cs) : nullptr;
	if (button->state != 0)
	{
		x++;
		y++;
	}
	TlocaleFont *font = (button->state == 2 || button == StartButton) ? SelButtonFont : ButtonFont;
	if (font->font)
		XSetFont(dpy, gc, font->font->fid);

	int newx = 4;
	if (button->p.picture != None)
	{
		int ph = (int)button->p.height < h - 2 ? (int)button->p.height : h - 2;
		int offset = (int)button->p.height <= h ? (h - (int)button->p.height) / 2 : 0;
		int pw = (int)button->p.width < w - 5 ? (int)button->p.width : w - 5;
		XRectangle pr = {(short)(x + 3), (short)(y + offset), (unsigned short)(pw > 0 ? pw : 0),
			(unsigned short)(ph > 0 ? ph : 0)}, clip;
		if (pw > 0 && ph > 0 && intersect(pr, rect, &clip))
		{
			TarqRenderAttributes fra = {};
			fra.mask = PICT_DRAW_DEST_IS_WINDOW;
			if (csp)
			{
				fra.mask |= PICT_DRAW_ICON_COLORSET;
				fra.colorset = csp;
			}
			int sx = clip.x - pr.x, sy = clip.y - pr.y;
			PGraphicsRenderPicture(dpy, win, &button->p, &fra, win, gc, None, None, sx, sy, clip.width,
				clip.height, clip.x, clip.y, clip.width, clip.height, False);
		}
		newx += pw + 2;
	}
	if (button->title == nullptr)
		return;

	static const char *const ellipses[] = {"...", "..", "."};
	const char *ellipsis = nullptr;
	int ew = 0;
	for (const char *e : ellipses)
	{
		ew = TlocaleTextWidth(font, (char *)e, (int)strlen(e));
		if (newx + ew + 2 < w)
		{
			ellipsis = e;
			break;
		}
	}
	if (ellipsis == nullptr)
		return;

	Region region = XCreateRegion();
	XUnionRectWithRegion(&rect, region, region);
	// An anti-aliased font is clipped by the region alone; the others draw through the GC.
	bool gc_clip = font->tftf.tftfont == nullptr;
	if (gc_clip)
		XSetClipRectangles(dpy, gc, 0, 0, &rect, 1, Unsorted);
	TwinString->win = win;
	TwinString->gc = gc;
	TwinString->y = y + font->ascent + (RowHeight - font->height) / 2;
	TwinString->clip_region = region;
	TwinString->flags.has_clip_region = 1;
	TwinString->flags.has_colorset = csp ? 1 : 0;
	TwinString->colorset = csp;

	button->truncate = 0;
	int L = (int)strlen(button->title);
	if (TlocaleTextWidth(font, button->title, L) > w - newx - 3)
	{
		L = LongestPrefixThatFits(font, button->title, L, w - ew - 3 - newx);
		TwinString->str = (char *)ellipsis;
		TwinString->x = x + newx + TlocaleTextWidth(font, button->title, L);
		TlocaleDrawString(dpy, font, TwinString, 0);
		button->truncate = 1;
	}
	if (L > 0)
	{
		TwinString->str = button->title;
		TwinString->x = x + newx;
		TwinString->len = L;
		TlocaleDrawString(dpy, font, TwinString, TLOCALE_DRAW_LEN);
	}
	if (gc_clip)
		XSetClipMask(dpy, gc, None);
	TwinString->flags.has_clip_region = 0;
	TwinString->clip_region = nullptr;
	XDestroyRegion(region);
}

// The longest prefix of the len bytes of title whose width is at most limit (0 when none is). A prefix is never
// narrower than a shorter one, so a bisection finds it with a few measures instead of one a byte: a name of
// tens of kilobytes measured byte by byte from its end took the bar minutes a draw.
int LongestPrefixThatFits(TlocaleFont *font, char *title, int len, int limit)
{
	int fits = 0, over = len;
	if (len > 0 && TlocaleTextWidth(font, title, len) <= limit)
		return len;
	while (over - fits > 1)
	{
		int mid = fits + (over - fits) / 2;
		if (TlocaleTextWidth(font, title, mid) <= limit)
			fits = mid;
		else
			over = mid;
	}
	return fits;
}

int CheckRootTransparentButtons(ButtonArray *array)
{
	auto root_transparent = [](int cs) {
		colorset_t *c = cs >= 0 ? colorset_get(cs) : nullptr;
		return c && c->pixmap != None && (c->pixmap_type == PIXMAP_ROOT_TINTED || c->pixmap_type == PIXMAP_ROOT_PLAIN);
	};
	bool icon = root_transparent(iconcolorset), focus = root_transparent(focuscolorset);
	if (!icon && !focus)
		return 0;
	int r = 0;
	array->drawn.clear();
	for (Button *b = array->head; b; b = b->next)
	{
		if ((icon && b->iconified) || (focus && b->state == 2))
		{
			b->needsupdate = 1;
			r = 1;
		}
	}
	return r;
}

int LocateButton(ButtonArray *array, int xp, int yp, int *xb, int *yb, char **name, int *trunc)
{
	if (xp < array->x || xp > array->x + array->w)
		return -1;
	int off = 0, top = 0;
	Button *hit = walk_layout(
		array,
		[&](Button *, int o, int t) {
			return array->x + o <= xp && xp <= array->x + o + array->tw - 3 && t <= yp && yp <= t + array->h;
		},
		&off, &top);
	if (xb)
		*xb = array->x + off;
	if (yb)
		*yb = top;
	if (name)
		*name = hit ? hit->title : nullptr;
	if (hit && trunc)
		*trunc = hit->truncate;
	return hit ? hit->count : -1;
}

int WhichButton(ButtonArray *array, int xp, int yp)
{
	return LocateButton(array, xp, yp, nullptr, nullptr, nullptr, nullptr);
}

void ButtonCoordinates(ButtonArray *array, int numbut, int *xc, int *yc)
{
	int off = 0, top = 0;
	walk_layout(array, [&](Button *b, int, int) { return b->count == numbut; }, &off, &top);
	// The drawn position of the button: the rectangle handed to click and animation
	// commands is where the button is seen.
	*xc = array->x + off;
	*yc = top - array->y;
}

void ButtonDimensions(ButtonArray *array, int *width, int *height)
{
	*width = array->tw;
	*height = RowHeight + 2;
}
