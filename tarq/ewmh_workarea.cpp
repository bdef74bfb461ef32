// Extended hints work area: struts of panels and EwmhBaseStruts, the static and dynamic work areas, clipping, strut penalties and frame extents.
#include <stdlib.h>

#include <unordered_set>
#include <vector>

#include <X11/Xmd.h>

#include "ewmh.h"
#include "ewmh_atoms.h"
#include "geometry.h"
#include "screen.h"
#include "placement_memory.h"

namespace {

// The windows with a side of their static or dynamic strut above 0: the only ones that can narrow a work
// area, whose base struts are never negative.
std::unordered_set<TarqWindow *> &strut_windows()
{
	static std::unordered_set<TarqWindow *> windows;
	return windows;
}

bool reserves_edge(const ewmh_strut &s)
{
	return s.left > 0 || s.right > 0 || s.top > 0 || s.bottom > 0;
}

void note_struts(TarqWindow *fw)
{
	if (reserves_edge(fw->strut) || reserves_edge(fw->dyn_strut))
	{
		strut_windows().insert(fw);
	}
	else
	{
		strut_windows().erase(fw);
	}
}

bool same_area(const desktop_working_area_t &a, const desktop_working_area_t &b)
{
	return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Keeps the reservations of one axis inside the screen's extent: each side at most the extent, and two sides
// that together leave no room are not taken, so that the area is never empty nor off the screen (what is
// maximized or placed into it stays visible).
void bound_axis(int *low, int *high, int extent)
{
	*low = *low < extent ? *low : extent;
	*high = *high < extent ? *high : extent;
	if (*low + *high >= extent)
	{
		*low = 0;
		*high = 0;
	}
}

// The area left by the base struts and, of every window sticky across pages that honours strut hints, the
// strut chosen by pick (the one of the static or of the dynamic area).
desktop_working_area_t compute_area(const ewmh_strut &(*pick)(const TarqWindow *))
{
	ewmh_strut s = ewmhc.BaseStrut;
	for (TarqWindow *t : strut_windows())
	{
		if (!t->flags.common.is_sticky_across_pages || t->flags.common.s.do_ewmh_ignore_strut_hints)
		{
			continue;
		}
		const ewmh_strut &ws = pick(t);
		s.left = ws.left > s.left ? ws.left : s.left;
		s.right = ws.right > s.right ? ws.right : s.right;
		s.top = ws.top > s.top ? ws.top : s.top;
		s.bottom = ws.bottom > s.bottom ? ws.bottom : s.bottom;
	}
	bound_axis(&s.left, &s.right, Scr.MyDisplayWidth);
	bound_axis(&s.top, &s.bottom, Scr.MyDisplayHeight);
	return {s.left, s.top, Scr.MyDisplayWidth - s.left - s.right, Scr.MyDisplayHeight - s.top - s.bottom};
}

const ewmh_strut &static_strut(const TarqWindow *t)
{
	return t->strut;
}

const ewmh_strut &dynamic_strut(const TarqWindow *t)
{
	return t->dyn_strut;
}

float intersection_score(int x11, int y11, int x12, int y12, int x21, int y21, int x22, int y22, Bool use_percent)
{
	if (!(x11 < x22 && x12 > x21 && y11 < y22 && y12 > y21))
	{
		return 0.0;
	}
	int xl = x11 > x21 ? x11 : x21;
	int xr = x12 < x22 ? x12 : x22;
	int yt = y11 > y21 ? y11 : y21;
	int yb = y12 < y22 ? y12 : y22;
	float overlap = (float)(xr - xl) * (float)(yb - yt);
	if (use_percent)
	{
		float band = (float)(x22 - x21) * (float)(y22 - y21);
		float rect = (float)(x12 - x11) * (float)(y12 - y11);
		if (band != 0 && rect != 0)
		{
			float a = overlap / band;
			float b = overlap / rect;
			return 100.0f * (a > b ? a : b);
		}
	}
	return overlap;
}

bool same_strut(const ewmh_strut &a, const CARD32 *v)
{
	return a.left == (int)v[0] && a.right == (int)v[1] && a.top == (int)v[2] && a.bottom == (int)v[3];
}

void copy_strut(ewmh_strut *s, const CARD32 *v)
{
	s->left = (int)v[0];
	s->right = (int)v[1];
	s->top = (int)v[2];
	s->bottom = (int)v[3];
}

} // namespace

void ewmh_ForgetStruts(TarqWindow *fw)
{
	strut_windows().erase(fw);
}

void ewmh_SetWorkArea(void)
{
	if (Scr.Desktops == nullptr)
	{
		return;
	}
	const desktop_working_area_t &wa = Scr.Desktops->ewmh_working_area;
	CARD32 n = ewmhc.NumberOfDesktops < 256 ? ewmhc.NumberOfDesktops : 256;
	std::vector<long> v;
	v.reserve(4 * n);
	for (CARD32 i = 0; i < n; i++)
	{
		v.push_back(wa.x);
		v.push_back(wa.y);
		v.push_back(wa.width);
		v.push_back(wa.height);
	}
	ewmh_ChangeProperty(Scr.Root, "_NET_WORKAREA", EWMH_ATOM_LIST_TARQ_ROOT, (unsigned char *)v.data(), (int)v.size());
}

void ewmh_ComputeAndSetWorkArea(void)
{
	if (Scr.Desktops == nullptr)
	{
		return;
	}
	desktop_working_area_t a = compute_area(static_strut);
	if (!same_area(a, Scr.Desktops->ewmh_working_area))
	{
		Scr.Desktops->ewmh_working_area = a;
		ewmh_SetWorkArea();
	}
}

void ewmh_HandleDynamicWorkArea(void)
{
	if (Scr.Desktops == nullptr)
	{
		return;
	}
	Scr.Desktops->ewmh_dyn_working_area = compute_area(dynamic_strut);
}

void EWMH_UpdateWorkArea(void)
{
	ewmh_ComputeAndSetWorkArea();
	ewmh_HandleDynamicWorkArea();
}

void EWMH_GetWorkAreaIntersection(TarqWindow *fw, int *x, int *y, int *w, int *h, int type)
{
	(void)fw;
	if (type == 0 || Scr.Desktops == nullptr)
	{
		return;
	}
	const desktop_working_area_t &wa =
		(type == 2) ? Scr.Desktops->ewmh_dyn_working_area : Scr.Desktops->ewmh_working_area;
	int nx = *x > wa.x ? *x : wa.x;
	int ny = *y > wa.y ? *y : wa.y;
	int right = (*x + *w < wa.x + wa.width) ? *x + *w : wa.x + wa.width;
	int bottom = (*y + *h < wa.y + wa.height) ? *y + *h : wa.y + wa.height;
	*x = nx;
	*y = ny;
	*w = right - nx;
	*h = bottom - ny;
}

float ewmh_GetStrutIntersection(
	int x11, int y11, int x12, int y12, int left, int right, int top, int bottom, Bool use_percent)
{
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	float ret = 0.0;
	ret += intersection_score(x11, y11, x12, y12, 0, 0, left, H, use_percent);
	ret += intersection_score(x11, y11, x12, y12, W - right, 0, W, H, use_percent);
	ret += intersection_score(x11, y11, x12, y12, 0, 0, W, top, use_percent);
	ret += intersection_score(x11, y11, x12, y12, 0, H - bottom, W, H, use_percent);
	return ret;
}

float EWMH_GetBaseStrutIntersection(int x11, int y11, int x12, int y12, Bool use_percent)
{
	const ewmh_strut &s = ewmhc.BaseStrut;
	return ewmh_GetStrutIntersection(x11, y11, x12, y12, s.left, s.right, s.top, s.bottom, use_percent);
}

float EWMH_GetStrutIntersection(int x11, int y11, int x12, int y12, Bool use_percent)
{
	if (Scr.Desktops == nullptr)
	{
		return 0.0;
	}
	const desktop_working_area_t &wa = Scr.Desktops->ewmh_working_area;
	int left = wa.x;
	int right = Scr.MyDisplayWidth - wa.width - wa.x;
	int top = wa.y;
	int bottom = Scr.MyDisplayHeight - wa.height - wa.y;
	return ewmh_GetStrutIntersection(x11, y11, x12, y12, left, right, top, bottom, use_percent);
}

int ewmh_WMStrut(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)style;
	(void)any;
	if (ev == nullptr)
	{
		fw->strut = {0, 0, 0, 0};
		fw->dyn_strut = {0, 0, 0, 0};
		placement_window_changed(fw);
		note_struts(fw);
	}
	int size = 0;
	CARD32 *v = (CARD32 *)ewmh_AtomGetByName(fw->wins.client, "_NET_WM_STRUT", EWMH_ATOM_LIST_PROPERTY_NOTIFY, &size);
	// A strut that is deleted, or has fewer than four values (its missing sides would be read past the end),
	// reserves nothing; so does one of zeros: a panel that hides gives its edge back to both work areas.
	const CARD32 none[4] = {0, 0, 0, 0};
	const CARD32 *s = (v != nullptr && size >= 4 * (int)sizeof(CARD32)) ? v : none;
	if (!same_strut(fw->strut, s))
	{
		copy_strut(&fw->strut, s);
		note_struts(fw);
		ewmh_ComputeAndSetWorkArea();
	}
	if (!same_strut(fw->dyn_strut, s))
	{
		copy_strut(&fw->dyn_strut, s);
		placement_window_changed(fw);
		note_struts(fw);
		ewmh_HandleDynamicWorkArea();
	}
	free(v);
	return 0;
}

void EWMH_SetFrameStrut(TarqWindow *fw)
{
	if (EWMH_IsKdeSysTrayWindow(fw->wins.client))
	{
		return;
	}
	size_borders b;
	get_window_borders(fw, &b);
	long v[4] = {b.top_left.width, b.bottom_right.width, b.top_left.height, b.bottom_right.height};
	ewmh_ChangeProperty(fw->wins.client, "_KDE_NET_WM_FRAME_STRUT", EWMH_ATOM_LIST_TARQ_WIN, (unsigned char *)v, 4);
	ewmh_ChangeProperty(fw->wins.client, "_NET_FRAME_EXTENTS", EWMH_ATOM_LIST_TARQ_WIN, (unsigned char *)v, 4);
}
