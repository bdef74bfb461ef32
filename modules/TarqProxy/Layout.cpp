// Proxy windows: centring, overlap resolution, navigation order, showing, hiding and drawing.
#include <stdlib.h>
#include <string.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "Proxy.h"

namespace {

int proxy_cset(ProxyWindow *p)
{
	if (p == selectProxy)
	{
		return cset_select;
	}
	return p->flags.is_iconified ? cset_iconified : cset_normal;
}

// The colorset record of a number; numbers the table does not hold yet read colorset 0.
colorset_t *cset_of(int cs)
{
	colorset_t *c = colorset_get(cs);
	return c ? c : colorset_get(0);
}

int slot_x(int i)
{
	return slotSpace + (slotWidth + slotSpace) * (i - 1);
}

void DrawPicture(Window window, int x, int y, TarqPicture *picture, int cset)
{
	if (!picture || !picture->picture)
	{
		return;
	}
	TarqRenderAttributes fra;
	memset(&fra, 0, sizeof(fra));
	fra.mask = PICT_DRAW_DEST_IS_WINDOW;
	if (cset >= 0)
	{
		fra.mask |= PICT_DRAW_ICON_COLORSET;
		fra.colorset = cset_of(cset);
	}
	PGraphicsRenderPicture(dpy, window, picture, &fra, window, miniIconGC, None, None, 0, 0, (int)picture->width,
		(int)picture->height, x, y, (int)picture->width, (int)picture->height, False);
}

bool touches(ProxyWindow *p, ProxyWindow *f)
{
	return p->proxyx <= f->x + f->w && p->proxyx + p->proxyw >= f->x && p->proxyy <= f->y + f->h &&
		p->proxyy + p->proxyh >= f->y;
}

} // namespace

void RecenterProxy(ProxyWindow *p)
{
	p->proxyx = p->x + (p->w - p->proxyw) / 2;
	p->proxyy = p->y + (p->h - p->proxyh) / 2;
}

void RecalcProxyTweaks(void)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		p->tweakx = p->proxyx - (p->x + (p->w - p->proxyw) / 2);
		p->tweaky = p->proxyy - (p->y + (p->h - p->proxyh) / 2);
	}
}

void TweakProxy(ProxyWindow *p)
{
	p->proxyx += p->tweakx;
	p->proxyy += p->tweaky;
}

int AdjustOneWindow(ProxyWindow *p)
{
	int collided = 0;
	for (ProxyWindow *q = p->next; q; q = q->next)
	{
		if (q->desk != deskNumber)
		{
			continue;
		}
		int dx = abs(p->proxyx - q->proxyx);
		int dy = abs(p->proxyy - q->proxyy);
		if (dx >= proxyWidth + proxySeparation || dy >= proxyHeight + proxySeparation)
		{
			continue;
		}
		if (proxyWidth - dx < proxyHeight - dy)
		{
			ProxyWindow *a = q->proxyx < p->proxyx ? q : p;
			ProxyWindow *b = a == p ? q : p;
			int delta = a->proxyx + a->proxyw + proxySeparation - b->proxyx;
			a->proxyx -= delta / 2;
			b->proxyx += delta - delta / 2;
		}
		else
		{
			ProxyWindow *a = q->proxyy < p->proxyy ? q : p;
			ProxyWindow *b = a == p ? q : p;
			int delta = a->proxyy + a->proxyh + proxySeparation - b->proxyy;
			a->proxyy -= delta / 2;
			b->proxyy += delta - delta / 2;
		}
		collided = 1;
	}
	return collided;
}

int AdjustWindows(void)
{
	// A layout that never settles would freeze the module: stop after a generous number of passes.
	int passes = 0;
	bool moved = true;
	while (moved && passes < PROXY_ADJUST_PASS_CAP)
	{
		moved = false;
		passes++;
		for (ProxyWindow *p = firstProxy; p; p = p->next)
		{
			if (p->desk == deskNumber && AdjustOneWindow(p))
			{
				moved = true;
			}
		}
	}
	return passes;
}

namespace {

bool comes_first(ProxyWindow *n, ProxyWindow *p)
{
	if (n->proxyx != p->proxyx)
	{
		return n->proxyx < p->proxyx;
	}
	if (n->proxyy != p->proxyy)
	{
		return n->proxyy < p->proxyy;
	}
	return (unsigned long)n->window < (unsigned long)p->window;
}

} // namespace

int SortProxiesOnce(void)
{
	int swapped = 0;
	ProxyWindow **link = &firstProxy;
	while (*link && (*link)->next)
	{
		ProxyWindow *p = *link;
		ProxyWindow *n = p->next;
		if (comes_first(n, p))
		{
			p->next = n->next;
			n->next = p;
			*link = n;
			swapped = 1;
			link = &p->next;
		}
		else
		{
			link = &p->next;
		}
	}
	ProxyWindow *prev = nullptr;
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		p->prev = prev;
		prev = p;
	}
	lastProxy = prev;
	return swapped;
}

void SortProxies(void)
{
	while (SortProxiesOnce())
	{
	}
}

void ReshuffleWindows(void)
{
	if (are_windows_shown)
	{
		CloseWindows();
	}
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		RecenterProxy(p);
	}
	AdjustWindows();
	SortProxies();
	if (are_windows_shown)
	{
		OpenWindows();
	}
	RecalcProxyTweaks();
}

void UpdateOneWindow(ProxyWindow *p)
{
	if (p && p->flags.is_shown)
	{
		ReshuffleWindows();
	}
}

void OpenOneWindow(ProxyWindow *p)
{
	if (p->desk != deskNumber || (p->flags.is_iconified && !proxyIconified) || p->flags.is_shown)
	{
		return;
	}
	if (showOnly != PROXY_SHOWONLY_ALL)
	{
		if (focusWindow == 0)
		{
			return;
		}
		if (p != selectProxy && p->window != focusWindow)
		{
			if (showOnly == PROXY_SHOWONLY_SELECT)
			{
				return;
			}
			ProxyWindow *f = FindProxy(focusWindow);
			if (!f)
			{
				return;
			}
			bool show = false;
			if (showOnly == PROXY_SHOWONLY_GROUP && f->group != 0 && p->group == f->group)
			{
				show = true;
			}
			if (touches(p, f))
			{
				show = true;
			}
			if (!show)
			{
				return;
			}
		}
	}
	if (!dpy)
	{
		return;
	}
	if (p->proxy)
	{
		XMoveWindow(dpy, p->proxy, p->proxyx, p->proxyy);
	}
	else
	{
		XSetWindowAttributes attr;
		memset(&attr, 0, sizeof(attr));
		attr.override_redirect = True;
		attr.colormap = Pcmap;
		attr.border_pixel = 0;
		attr.background_pixel = 0;
		attr.event_mask = ButtonPressMask | ButtonMotionMask | ExposureMask | (enterSelect ? EnterWindowMask : 0);
		// The window takes the library's depth and colormap, so that a non-default visual still fits.
		p->proxy = XCreateWindow(dpy, rootWindow, p->proxyx, p->proxyy, (unsigned)p->proxyw, (unsigned)p->proxyh,
			0, (int)Pdepth, InputOutput, Pvisual,
			CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attr);
	}
	XMapRaised(dpy, p->proxy);
	DrawProxyBackground(p);
	p->flags.is_shown = 1;
}

void OpenWindows(void)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		OpenOneWindow(p);
	}
	selectProxy = nullptr;
}

void CloseOneWindow(ProxyWindow *p)
{
	if (p->flags.is_shown)
	{
		if (dpy && p->proxy)
		{
			XUnmapWindow(dpy, p->proxy);
		}
		p->flags.is_shown = 0;
	}
}

void CloseWindows(void)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		CloseOneWindow(p);
	}
}

void DrawProxyBackground(ProxyWindow *p)
{
	if (!p->proxy || !dpy)
	{
		return;
	}
	colorset_t *c = cset_of(proxy_cset(p));
	XSetForeground(dpy, fg_gc, c->fg);
	XSetBackground(dpy, fg_gc, c->bg);
	SetWindowBackground(dpy, p->proxy, p->proxyw, p->proxyh, c, Pdepth, fg_gc, True);
}

void DrawWindow(ProxyWindow *p)
{
	if (!p->proxy || !dpy || !Ffont)
	{
		return;
	}
	int w = p->proxyw, h = p->proxyh;
	int cs = proxy_cset(p);
	colorset_t *c = cset_of(cs);
	bool mini = showMiniIcons && p->picture.picture;
	int texty = (h + Ffont->ascent - Ffont->descent) / 2 + (mini ? 4 : 0);
	if (texty > h - Ffont->descent - 4)
	{
		texty = h - Ffont->descent - 4;
	}
	XSetForeground(dpy, fg_gc, c->fg);
	XSetBackground(dpy, fg_gc, c->bg);
	XSetForeground(dpy, sh_gc, c->shadow);
	XSetForeground(dpy, hi_gc, c->hilite);
	if (Ffont->tftf.tftfont || p->picture.alpha || c->icon_alpha_percent < 100)
	{
		XClearWindow(dpy, p->proxy);
	}
	do_relieve_rectangle(dpy, p->proxy, 0, 0, w - 1, h - 1, hi_gc, sh_gc, 2, False);
	const char *big = p->iconname && *p->iconname ? p->iconname : p->name;
	const char *small = p->name ? p->name : big;
	TlocaleWinString fws;
	bool overrun = false;
	if (big && *big)
	{
		int tw = TlocaleTextWidth(Ffont, (char *)big, (int)strlen(big));
		int edge = (w - tw) / 2;
		if (edge < 5)
		{
			edge = 5;
		}
		overrun = w - tw < 5;
		memset(&fws, 0, sizeof(fws));
		std::string s = big;
		fws.str = &s[0];
		fws.win = p->proxy;
		fws.gc = fg_gc;
		fws.x = edge;
		fws.y = texty;
		fws.colorset = c;
		fws.flags.has_colorset = 1;
		TlocaleDrawString(dpy, Ffont, &fws, 0);
	}
	if (small && *small && Ffont_small && (overrun || !big || strcmp(small, big) != 0))
	{
		int tw = TlocaleTextWidth(Ffont_small, (char *)small, (int)strlen(small));
		int edge = (w - tw) / 2;
		if (edge < 5)
		{
			edge = w - tw - 5;
		}
		memset(&fws, 0, sizeof(fws));
		std::string s = small;
		fws.str = &s[0];
		fws.win = p->proxy;
		fws.gc = hi_gc;
		fws.x = edge;
		fws.y = h - Ffont_small->descent - 3;
		fws.colorset = c;
		fws.flags.has_colorset = 1;
		TlocaleDrawString(dpy, Ffont_small, &fws, 0);
	}
	if (mini && miniIconSlot > 0)
	{
		DrawPicture(p->proxy, slot_x(miniIconSlot), slotSpace, &p->picture, cs);
	}
	for (int g = 1; g <= groupCount; g++)
	{
		int x = slot_x(groupSlot + g - 1);
		bool lit = p->group == g;
		const char *const *pair = group_color[g % NUMBER_OF_GROUP_COLORS];
		bool soft = lit && p->flags.is_soft;
		if (soft)
		{
			XSetForeground(dpy, fg_gc, GetColor(pair[0]));
			XFillRectangle(dpy, p->proxy, fg_gc, x, slotSpace, (unsigned)slotWidth, (unsigned)slotHeight);
			XSetForeground(dpy, sh_gc, GetColor("black"));
			do_relieve_rectangle(dpy, p->proxy, x, slotSpace, slotWidth, slotHeight / 2, hi_gc, sh_gc, 1, False);
		}
		XSetForeground(dpy, fg_gc, GetColor(lit ? pair[1] : pair[0]));
		XFillRectangle(dpy, p->proxy, fg_gc, x, slotSpace, (unsigned)slotWidth,
			(unsigned)(soft ? slotHeight / 2 : slotHeight));
		Pixel edge = GetColor(lit ? "black" : "white");
		XSetForeground(dpy, sh_gc, edge);
		XSetForeground(dpy, hi_gc, edge);
		do_relieve_rectangle(dpy, p->proxy, x, slotSpace, slotWidth, slotHeight, hi_gc, sh_gc, 2, False);
		if (lit && p->flags.is_isolated)
		{
			do_relieve_rectangle(dpy, p->proxy, x + 4, slotSpace + 4, slotWidth - 8, slotHeight - 8, hi_gc,
				sh_gc, 2, False);
		}
	}
	for (int i = 0; i < numSlots; i++)
	{
		DrawPicture(p->proxy, slot_x(i), slotSpace, pictureArray[i], cs);
	}
}

void DrawProxy(ProxyWindow *p)
{
	if (p)
	{
		DrawWindow(p);
	}
}

void change_cset(int cset)
{
	if (cset == cset_normal || cset == cset_iconified)
	{
		for (ProxyWindow *p = firstProxy; p; p = p->next)
		{
			DrawProxyBackground(p);
		}
	}
	else if (cset == cset_select && selectProxy)
	{
		DrawProxyBackground(selectProxy);
	}
}
