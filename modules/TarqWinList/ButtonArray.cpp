// Window list button column: rows of equal height with relief, text, truncation, colorsets and mini icons.
#include <stdlib.h>
#include <string.h>
#include <X11/Xutil.h>

#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureGraphics.h"
#include "TarqWinList.h"
#include "gravity.h"
#include "safemalloc.h"

namespace {

int text_width(const char *s, int len)
{
	if (ButtonFont == nullptr || s == nullptr)
		return 0;
	return TlocaleTextWidth(ButtonFont, (char *)s, len);
}

void set_picture(Button *b, const TarqPicture *p)
{
	if (p == nullptr)
	{
		b->p.picture = b->p.mask = b->p.alpha = None;
		b->p.width = b->p.height = b->p.depth = 0;
		return;
	}
	b->p.picture = p->picture;
	b->p.mask = p->mask;
	b->p.alpha = p->alpha;
	b->p.width = p->width;
	b->p.height = p->height;
	b->p.depth = p->depth;
}

colorset_t *state_colorset(int s)
{
	return colorset[s] >= 0 ? colorset_get(colorset[s]) : nullptr;
}

bool is_transparent(colorset_t *cs)
{
	return cs && (cs->pixmap == ParentRelative ||
		(cs->pixmap != None && (cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN)));
}

} // namespace

void InitArray(ButtonArray *array, int x, int y, int w, int h, int rw)
{
	array->count = 0;
	array->head = array->tail = nullptr;
	array->x = x;
	array->y = y;
	array->w = w;
	array->h = h + 2 * rw;
	array->rw = rw;
}

void UpdateArray(ButtonArray *array, int w)
{
	if (w < 0 || w == array->w)
		return;
	array->w = w;
	DirtyButtonArray(array);
}

int AddButton(ButtonArray *array, const char *title, const TarqPicture *p, int up)
{
	Button *b = tarq_new(Button);
	if (title)
	{
		b->title = safestrdup(title);
		b->tw = text_width(title, (int)strlen(title));
	}
	set_picture(b, p);
	b->up = up;
	b->needsupdate = 1;
	b->reliefwidth = array->rw;
	if (array->tail)
		array->tail->next = b;
	else
		array->head = b;
	array->tail = b;
	return array->count++;
}

Button *find_n(ButtonArray *array, int n)
{
	Button *b = array->head;
	for (int i = 0; b && i < n; i++)
		b = b->next;
	return b;
}

int UpdateButton(ButtonArray *array, int n, const char *title, int up)
{
	Button *b = find_n(array, n);
	if (b == nullptr || n < 0)
		return -1;
	if (title)
	{
		UpdateString(&b->title, title);
		b->tw = text_width(b->title, (int)strlen(b->title));
		b->truncatewidth = 0;
		b->truncate_title = nullptr;
	}
	if (up != -1)
		b->up = up;
	b->needsupdate = 1;
	return 1;
}

int UpdateButtonPicture(ButtonArray *array, int n, const TarqPicture *p)
{
	Button *b = find_n(array, n);
	if (b == nullptr || n < 0)
		return -1;
	Pixmap pic = p ? p->picture : None, mask = p ? p->mask : None;
	if (pic == b->p.picture && mask == b->p.mask)
		return 1;
	set_picture(b, p);
	b->needsupdate = 1;
	return 1;
}

int UpdateButtonIconified(ButtonArray *array, int n, int flag)
{
	Button *b = find_n(array, n);
	if (b == nullptr || n < 0)
		return -1;
	b->is_iconified = flag != 0;
	return 1;
}

int UpdateButtonSet(ButtonArray *array, int n, int bit)
{
	Button *b = find_n(array, n);
	if (b == nullptr || n < 0)
		return -1;
	if ((bit != 0) != ((b->set & 1) != 0))
	{
		b->set = (bit ? 1 : 0) | (b->set & 2);
		b->needsupdate = 1;
	}
	return 1;
}

int UpdateButtonDeskFlags(ButtonArray *array, int n, long desk, int is_sticky, int skip)
{
	Button *b = find_n(array, n);
	if (b == nullptr || n < 0)
		return -1;
	b->desk = desk;
	b->is_sticky = is_sticky;
	b->skip = skip;
	return 1;
}

void RemoveButton(ButtonArray *array, int n)
{
	if (n < 0)
		return;
	Button *prev = n > 0 ? find_n(array, n - 1) : nullptr;
	Button *b = n > 0 ? (prev ? prev->next : nullptr) : array->head;
	if (b == nullptr)
		return;
	if (prev)
		prev->next = b->next;
	else
		array->head = b->next;
	if (array->tail == b)
		array->tail = prev;
	for (Button *t = b->next; t; t = t->next)
		t->needsupdate = 1;
	FreeButton(b);
	array->count--;
}

void ReorderButtons(ButtonArray *array, int n, int FlipFocus)
{
	if (n <= 0 || find_n(array, n) == nullptr)
		return;
	Button *prev = array->head;
	prev->needsupdate = 1;
	for (int i = 1; i < n; i++)
	{
		prev = prev->next;
		prev->needsupdate = 1;
	}
	Button *b = prev->next;
	if (FlipFocus)
	{
		prev->next = b->next;
		if (array->tail == b)
			array->tail = prev;
		b->next = array->head;
		array->head = b;
		return;
	}
	array->tail->next = array->head;
	array->head = b;
	array->tail = prev;
	prev->next = nullptr;
	for (Button *t = array->head; t; t = t->next)
		t->needsupdate = 1;
}

TarqPicture *ButtonPicture(ButtonArray *array, int n)
{
	Button *b = n >= 0 ? find_n(array, n) : nullptr;
	return b ? &b->p : nullptr;
}

char *ButtonName(ButtonArray *array, int n)
{
	Button *b = n >= 0 ? find_n(array, n) : nullptr;
	return b ? b->title : nullptr;
}

int IsButtonVisible(Button *b)
{
	if (ShowCurrentDesk && b->desk != CurrentDesk && !b->is_sticky)
		return 0;
	if (UseSkipList && b->skip)
		return 0;
	return 1;
}

int IsButtonIndexVisible(ButtonArray *array, int n)
{
	Button *b = n >= 0 ? find_n(array, n) : nullptr;
	return b ? IsButtonVisible(b) : 0;
}

void SwitchButton(ButtonArray *array, int n)
{
	Button *b = n >= 0 ? find_n(array, n) : nullptr;
	if (b == nullptr)
		return;
	b->up = !b->up;
	b->needsupdate = 1;
	DrawButtonArray(array, 0, 1, nullptr);
}

void RadioButton(ButtonArray *array, int n, int pressed)
{
	int i = 0;
	for (Button *b = array->head; b; b = b->next, i++)
	{
		if (i == n)
		{
			if (ShowFocus && b->up)
			{
				b->up = 0;
				b->needsupdate = 1;
			}
			if (!(b->set & 2))
			{
				b->set |= 2;
				b->needsupdate = 1;
			}
			continue;
		}
		if (i != pressed && ShowFocus && !b->up)
		{
			b->up = 1;
			b->needsupdate = 1;
		}
		if (b->set & 2)
		{
			b->set &= ~2;
			b->needsupdate = 1;
		}
	}
}

int WhichButton(ButtonArray *array, int x, int y)
{
	int row = y / (array->h + 1);
	if (x < array->x || x > array->x + array->w || row < 0)
		return -1;
	int v = 0, i = 0;
	for (Button *b = array->head; b; b = b->next, i++)
	{
		if (!IsButtonVisible(b))
			continue;
		if (v == row)
			return i;
		v++;
	}
	return -1;
}

void DrawButtonArray(ButtonArray *array, int all, int clear_bg, XEvent *evp)
{
	int v = 0;
	for (Button *b = array->head; b; b = b->next)
	{
		if (!IsButtonVisible(b))
			continue;
		if (all || b->needsupdate)
			DoButton(b, array->x, array->y + v * (array->h + 1), array->w, array->h, clear_bg, evp);
		v++;
	}
}

void DrawTransparentButtonArray(ButtonArray *array)
{
	for (int j = 0; j < 4; j++)
	{
		colorset_t *cs = state_colorset(j);
		if (cs == nullptr || cs->pixmap == None || cs->pixmap == ParentRelative ||
			(cs->pixmap_type != PIXMAP_ROOT_TINTED && cs->pixmap_type != PIXMAP_ROOT_PLAIN))
			continue;
		if (pixmap[j])
			XFreePixmap(dpy, pixmap[j]);
		pixmap[j] = CreateBackgroundPixmap(dpy, win, win_width, win_height, cs, Pdepth, background[j], False);
		XSetTile(dpy, background[j], pixmap[j]);
	}
	int v = 0;
	for (Button *b = array->head; b; b = b->next)
	{
		if (!IsButtonVisible(b))
			continue;
		if (is_transparent(state_colorset(b->set)))
			DoButton(b, array->x, array->y + v * (array->h + 1), array->w, array->h, 1, nullptr);
		v++;
	}
}

int TruncatedText(Button *button, int offset, int w, const char **text)
{
	const char *t = button->title ? button->title : "";
	int len = (int)strlen(t);
	int rw = button->reliefwidth;
	auto fits = [&](const char *s, int l) { return offset + text_width(s, l) + 2 * rw + 2 <= w; };
	*text = t;
	if (fits(t, len))
		return len;
	if (TruncateLeft)
	{
		if (button->truncatewidth == w && button->truncate_title)
		{
			*text = button->truncate_title;
			return (int)strlen(button->truncate_title);
		}
		const char *s = t;
		while (*s && !fits(s, (int)strlen(s)))
			s++;
		button->truncatewidth = w;
		button->truncate_title = (char *)s;
		*text = s;
		return (int)strlen(s);
	}
	while (len > 1 && !fits(t, len))
		len--;
	return len;
}

void DoButton(Button *button, int x, int y, int w, int h, int clear_bg, XEvent *evp)
{
	int s = button->set & 3;
	int rh = h + 1;
	XRectangle clip;
	if (evp)
	{
		if (!trect_get_intersection(x, y, w, rh, evp->xexpose.x, evp->xexpose.y, evp->xexpose.width,
			    evp->xexpose.height, &clip))
			return;
	}
	else
		clip = {(short)x, (short)y, (unsigned short)w, (unsigned short)rh};
	GC top = button->up ? hilite[s] : shadow[s];
	GC bottom = button->up ? shadow[s] : hilite[s];
	if (ButtonFont->font)
		XSetFont(dpy, graph[s], ButtonFont->font->fid);
	colorset_t *cs = state_colorset(s);
	if (ButtonFont->tftf.tftfont || button->p.alpha != None || (cs && cs->icon_alpha_percent < 100))
		clear_bg = 1;
	if (clear_bg)
	{
		if (cs && cs->pixmap == ParentRelative && cs->tint_percent == 0)
			XClearArea(dpy, win, clip.x, clip.y, clip.width, clip.height, False);
		else if (cs && cs->pixmap == ParentRelative)
			SetRectangleBackground(dpy, win, clip.x, clip.y, clip.width, clip.height, cs, Pdepth, background[s]);
		else
			XFillRectangle(dpy, win, background[s], clip.x, clip.y, clip.width, clip.height);
	}
	int offset;
	if (button->p.picture != None)
	{
		int ih = (int)button->p.height < rh ? (int)button->p.height : rh;
		int voff = (int)button->p.height <= rh ? (rh - (int)button->p.height) / 2 : 0;
		XRectangle place;
		if (trect_get_intersection(x + button->reliefwidth + 2, y + voff, (int)button->p.width, ih, clip.x, clip.y,
			    clip.width, clip.height, &place))
		{
			TarqRenderAttributes fra = {};
			fra.mask = PICT_DRAW_DEST_IS_WINDOW;
			if (cs)
			{
				fra.mask |= PICT_DRAW_ICON_COLORSET;
				fra.colorset = cs;
			}
			PGraphicsRenderPicture(dpy, win, &button->p, &fra, win, graph[s], None, None,
				place.x - (x + button->reliefwidth + 2), place.y - (y + voff), place.width, place.height, place.x,
				place.y, place.width, place.height, False);
		}
		offset = (int)button->p.width + 4;
	}
	else if (LeftJustify)
	{
		static int paren_width = -1;
		if (paren_width < 0)
			paren_width = text_width("(", 1);
		offset = 2 + (button->is_iconified ? 0 : paren_width);
	}
	else
	{
		offset = (w - button->tw) / 2 - button->reliefwidth;
		if (offset <= 2)
			offset = 2;
	}
	const char *text;
	int len = TruncatedText(button, offset, w, &text);
	Region region = XCreateRegion();
	XUnionRectWithRegion(&clip, region, region);
	TwinString->str = (char *)text;
	TwinString->win = win;
	TwinString->gc = graph[s];
	TwinString->x = x + offset + button->reliefwidth;
	TwinString->y = y + button->reliefwidth + ButtonFont->ascent + 1;
	TwinString->clip_region = region;
	TwinString->flags.has_clip_region = 1;
	TwinString->colorset = cs;
	TwinString->flags.has_colorset = cs ? 1 : 0;
	TwinString->len = len;
	TlocaleDrawString(dpy, ButtonFont, TwinString, 0);
	TwinString->flags.has_clip_region = 0;
	TwinString->clip_region = nullptr;
	XDestroyRegion(region);
	do_relieve_rectangle(dpy, win, x, y, w - 1, h, top, bottom, button->reliefwidth, False);
	button->needsupdate = 0;
}

void FreeButton(Button *ptr)
{
	if (ptr == nullptr)
		return;
	free(ptr->title);
	free(ptr);
}

void FreeAllButtons(ButtonArray *array)
{
	Button *b = array->head;
	while (b)
	{
		Button *next = b->next;
		FreeButton(b);
		b = next;
	}
	array->head = array->tail = nullptr;
	array->count = 0;
}

void DirtyButtonArray(ButtonArray *array)
{
	for (Button *b = array->head; b; b = b->next)
		b->needsupdate = 1;
}

void PrintButtons(ButtonArray *array)
{
	ConsoleMessage("List of Buttons:\n");
	for (Button *b = array->head; b; b = b->next)
		ConsoleMessage("   %s is %s\n", b->title ? b->title : "", b->up ? "Up" : "Down");
}
