// Pager miniature windows: creating, placing, re-parenting and painting the desk and icon miniature of each window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <string.h>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "pager.h"
#include "pager_draw.h"
#include "pager_label.h"

namespace {

// Keeps up to two miniatures per window: PagerView inside its desk window and IconView inside the
// icon window. CalcGeom results are stored in the window record, and later moves compare against
// them to decide whether a colorset background must be set again. Views that should not show are
// parked at -32768 or, for skip-listed windows, left unmapped. The painting functions for both
// views share helpers that take the target window, and changing the highlight clears the views
// with exposures so that they get repainted.
bool is_set(const PagerWindow *t, cwf_field f)
{
	return cwf_get(t->flags, f) != 0;
}

bool skipped(const PagerWindow *t)
{
	return UseSkipList && is_set(t, CWF_DO_WINDOW_LIST_SKIP);
}

bool desk_sticky(const PagerWindow *t)
{
	return is_set(t, CWF_IS_STICKY_ACROSS_DESKS) ||
		(is_set(t, CWF_IS_ICONIFIED) && is_set(t, CWF_IS_ICON_STICKY_ACROSS_DESKS));
}

bool page_sticky(const PagerWindow *t)
{
	return is_set(t, CWF_IS_STICKY_ACROSS_PAGES) ||
		(is_set(t, CWF_IS_ICONIFIED) && is_set(t, CWF_IS_ICON_STICKY_ACROSS_PAGES));
}

// -1 means no usable colorset; callers test for it before indexing Colorset.
int mini_colorset(const PagerWindow *t)
{
	int c = t == FocusWin ? activecolorset : windowcolorset;
	return pager_has_colorset(c) ? c : -1;
}

// X rejects a window of zero width or height with BadValue, so a computed 0 or negative size
// becomes 1.
unsigned dim(int v)
{
	return (unsigned)(v > 0 ? v : 1);
}

void cs_background(Window w, int width, int height, int cs)
{
	SetWindowBackground(dpy, w, width, height, &Colorset[cs], Pdepth, Scr.NormalGC, True);
}

Window new_mini(Window parent, int x, int y, int w, int h, Pixel back)
{
	XSetWindowAttributes attr;
	attr.background_pixel = back;
	attr.event_mask = ExposureMask | EnterWindowMask | LeaveWindowMask;
	return XCreateWindow(dpy, parent, x, y, dim(w), dim(h), 0, CopyFromParent, InputOutput, CopyFromParent,
		CWBackPixel | CWEventMask, &attr);
}

} // namespace

// Overwrites both view ids without destroying what they held, so a caller that rebuilds a window
// must destroy its remaining view first. The desk must already be set in t, as it picks the parent
// window.
void AddNewWindow(PagerWindow *t)
{
	int i = t->desk - desk1;
	int x, y, w, h;
	CalcGeom(t, desk_w, desk_h, &x, &y, &w, &h);
	t->pager_view_x = x;
	t->pager_view_y = y;
	t->pager_view_width = w;
	t->pager_view_height = h;
	int wcs = pager_has_colorset(windowcolorset) ? windowcolorset : -1;
	if (i < 0 || i >= ndesks)
	{
		// A window on a desk outside the shown range has no desk miniature, but still gets an icon
		// one below.
		t->PagerView = None;
	}
	else
	{
		t->PagerView = new_mini(Desks[i].w, x, y, w, h, t->back);
		view_made(t, t->PagerView);
		if (wcs >= 0)
		{
			cs_background(t->PagerView, w, h, wcs);
		}
		if (!skipped(t))
		{
			if (is_set(t, CWF_IS_ICONIFIED))
			{
				// An iconified window's miniature stays mapped but sits far outside its parent;
				// -32768 is the lowest coordinate an X request can carry. The stored geometry
				// keeps the computed values.
				XMoveResizeWindow(dpy, t->PagerView, -32768, -32768, 1, 1);
			}
			// made just now, it is above its siblings already: a raise would only cost the server a restack
			XMapWindow(dpy, t->PagerView);
		}
	}
	CalcGeom(t, icon_w, icon_h, &x, &y, &w, &h);
	t->icon_view_x = x;
	t->icon_view_y = y;
	t->icon_view_width = w;
	t->icon_view_height = h;
	bool current = t->desk == Scr.CurrentDesk;
	if (!current)
	{
		// Only the position is replaced: the view is created out of sight at its real size.
		x = y = -32768;
	}
	t->IconView = new_mini(icon_win, x, y, w, h, t->back);
	view_made(t, t->IconView);
	if (wcs >= 0)
	{
		cs_background(t->IconView, w, h, wcs);
	}
	if (current)
	{
		XGrabButton(dpy, 2, AnyModifier, t->IconView, True,
			ButtonPressMask | ButtonReleaseMask | ButtonMotionMask, GrabModeAsync, GrabModeAsync, None, None);
	}
	if (skipped(t))
	{
		t->myflags.is_mapped = 0;
	}
	else
	{
		if (is_set(t, CWF_IS_ICONIFIED))
		{
			XMoveResizeWindow(dpy, t->IconView, -32768, -32768, 1, 1);
		}
		XMapWindow(dpy, t->IconView);
		t->myflags.is_mapped = 1;
	}
	// Sets the unfocused look. Below depth 2 this is what installs the stipple, since new_mini
	// gives a plain background pixel only.
	Hilight(t, 0);
}

// With a desk view present, it is reparented or destroyed and the icon view is moved; without one,
// both views are built afresh.
void ChangeDeskForWindow(PagerWindow *t, long newdesk)
{
	int i = (int)newdesk - desk1;
	if (t->PagerView == None)
	{
		t->desk = (int)newdesk;
		// AddNewWindow stores a new icon view over this id, so the old one has to go first.
		destroy_view(&t->IconView);
		AddNewWindow(t);
		return;
	}
	int x, y, w, h;
	CalcGeom(t, desk_w, desk_h, &x, &y, &w, &h);
	bool size_changed = w != t->pager_view_width || h != t->pager_view_height;
	t->pager_view_x = x;
	t->pager_view_y = y;
	t->pager_view_width = w;
	t->pager_view_height = h;
	int cs = mini_colorset(t);
	if (i < 0 || i >= ndesks)
	{
		destroy_view(&t->PagerView);
	}
	else
	{
		// Reparenting keeps the window's size, so a changed size needs its own request.
		XReparentWindow(dpy, t->PagerView, Desks[i].w, x, y);
		if (size_changed)
		{
			XResizeWindow(dpy, t->PagerView, dim(w), dim(h));
		}
		// A colorset background is made for a given size, and a transparent one also depends on
		// where the window lies, so the latter is renewed even when the size is unchanged.
		if (cs >= 0 && (size_changed || pager_cs_transparent(cs)))
		{
			cs_background(t->PagerView, w, h, cs);
		}
	}
	t->desk = (int)newdesk;
	CalcGeom(t, icon_w, icon_h, &x, &y, &w, &h);
	size_changed = w != t->icon_view_width || h != t->icon_view_height;
	t->icon_view_x = x;
	t->icon_view_y = y;
	t->icon_view_width = w;
	t->icon_view_height = h;
	if (t->IconView == None)
	{
		return;
	}
	if (t->desk != Scr.CurrentDesk)
	{
		XMoveResizeWindow(dpy, t->IconView, -32768, -32768, dim(w), dim(h));
		return;
	}
	XMoveResizeWindow(dpy, t->IconView, x, y, dim(w), dim(h));
	if (cs >= 0 && (size_changed || pager_cs_transparent(cs)))
	{
		cs_background(t->IconView, w, h, cs);
	}
}

// Brings the mapping in line with the skip list first, then the geometry. do_force_redraw sends
// the desk view's move even if nothing changed, which also renews a transparent background.
void MoveResizePagerView(PagerWindow *t, int do_force_redraw)
{
	if (UseSkipList && is_set(t, CWF_DO_WINDOW_LIST_SKIP) && t->myflags.is_mapped)
	{
		if (t->PagerView != None)
		{
			XUnmapWindow(dpy, t->PagerView);
		}
		if (t->IconView != None)
		{
			XUnmapWindow(dpy, t->IconView);
		}
		t->myflags.is_mapped = 0;
	}
	else if (UseSkipList && !is_set(t, CWF_DO_WINDOW_LIST_SKIP) && !t->myflags.is_mapped)
	{
		if (t->PagerView != None)
		{
			XMapRaised(dpy, t->PagerView);
		}
		if (t->IconView != None)
		{
			XMapRaised(dpy, t->IconView);
		}
		t->myflags.is_mapped = 1;
	}
	int x, y, w, h;
	CalcGeom(t, desk_w, desk_h, &x, &y, &w, &h);
	bool pos_changed = x != t->pager_view_x || y != t->pager_view_y;
	bool size_changed = w != t->pager_view_width || h != t->pager_view_height;
	t->pager_view_x = x;
	t->pager_view_y = y;
	t->pager_view_width = w;
	t->pager_view_height = h;
	int cs = mini_colorset(t);
	if (t->PagerView != None)
	{
		if (pos_changed || size_changed || do_force_redraw)
		{
			XMoveResizeWindow(dpy, t->PagerView, x, y, dim(w), dim(h));
			if (cs >= 0 && (size_changed || pager_cs_transparent(cs)))
			{
				cs_background(t->PagerView, w, h, cs);
			}
		}
	}
	else if (t->desk >= desk1 && t->desk <= desk2)
	{
		// The window has come onto a shown desk without having a desk view, so both views are
		// rebuilt and AddNewWindow computes the icon geometry itself.
		destroy_view(&t->IconView);
		AddNewWindow(t);
		return;
	}
	CalcGeom(t, icon_w, icon_h, &x, &y, &w, &h);
	size_changed = w != t->icon_view_width || h != t->icon_view_height;
	t->icon_view_x = x;
	t->icon_view_y = y;
	t->icon_view_width = w;
	t->icon_view_height = h;
	if (t->IconView == None)
	{
		return;
	}
	if (t->desk == Scr.CurrentDesk)
	{
		XMoveResizeWindow(dpy, t->IconView, x, y, dim(w), dim(h));
		if (cs >= 0 && (size_changed || pager_cs_transparent(cs)))
		{
			cs_background(t->IconView, w, h, cs);
		}
	}
	else
	{
		XMoveResizeWindow(dpy, t->IconView, -32768, -32768, dim(w), dim(h));
	}
}

// A window that follows the desk goes through ChangeDeskForWindow, which recomputes both views, so
// the page branch is skipped for it. Page-sticky windows are forced to redraw.
void MoveStickyWindow(int is_new_page, int is_new_desk)
{
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		if (is_new_desk && t->desk != Scr.CurrentDesk && desk_sticky(t))
		{
			ChangeDeskForWindow(t, Scr.CurrentDesk);
		}
		else if (is_new_page && page_sticky(t))
		{
			MoveResizePagerView(t, 1);
		}
	}
}

void Hilight(PagerWindow *t, int on)
{
	if (t == NULL)
	{
		return;
	}
	// With colours the state shows as a colorset or a plain pixel; below depth 2 it shows as a
	// stipple, with sticky windows told apart only while unfocused.
	if (Pdepth >= 2)
	{
		int c = on ? activecolorset : windowcolorset;
		Pixel pix = on ? focus_pix : t->back;
		if (pager_has_colorset(c))
		{
			if (t->PagerView != None)
			{
				cs_background(t->PagerView, t->pager_view_width, t->pager_view_height, c);
			}
			if (t->IconView != None)
			{
				cs_background(t->IconView, t->icon_view_width, t->icon_view_height, c);
			}
		}
		else
		{
			if (t->PagerView != None)
			{
				XSetWindowBackground(dpy, t->PagerView, pix);
				// Zero width and height clear to the window's edges, and True asks for Expose
				// events, whose handler paints label, picture and border again.
				XClearArea(dpy, t->PagerView, 0, 0, 0, 0, True);
			}
			if (t->IconView != None)
			{
				XSetWindowBackground(dpy, t->IconView, pix);
				XClearArea(dpy, t->IconView, 0, 0, 0, 0, True);
			}
		}
		return;
	}
	Pixmap p = on ? Scr.gray_pixmap
				  : ((is_set(t, CWF_IS_STICKY_ACROSS_PAGES) || is_set(t, CWF_IS_STICKY_ACROSS_DESKS))
							? Scr.sticky_gray_pixmap
							: Scr.light_gray_pixmap);
	if (t->PagerView != None)
	{
		XSetWindowBackgroundPixmap(dpy, t->PagerView, p);
		XClearArea(dpy, t->PagerView, 0, 0, 0, 0, True);
	}
	if (t->IconView != None)
	{
		XSetWindowBackgroundPixmap(dpy, t->IconView, p);
		XClearArea(dpy, t->IconView, 0, 0, 0, 0, True);
	}
}

void draw_window_border(PagerWindow *t, Window w, int width, int height)
{
	if (w == None)
	{
		return;
	}
	// Both colorsets must exist, whichever state is being drawn, before the relief GCs are used.
	if (WindowBorders3d && pager_has_colorset(windowcolorset) && pager_has_colorset(activecolorset))
	{
		bool focused = t == FocusWin;
		do_relieve_rectangle(dpy, w, 0, 0, width - 1, height - 1, focused ? Scr.ahGC : Scr.whGC,
			focused ? Scr.asGC : Scr.wsGC, (int)WindowBorderWidth, False);
		return;
	}
	// NormalGC is shared and do_label_window changes its foreground, so black is set before each
	// plain border.
	XSetForeground(dpy, Scr.NormalGC, Scr.black);
	do_relieve_rectangle(dpy, w, 0, 0, width - 1, height - 1, Scr.NormalGC, Scr.NormalGC, (int)WindowBorderWidth,
		False);
}

void do_label_window(PagerWindow *t, Window w)
{
	XSetForeground(dpy, Scr.NormalGC, t == FocusWin ? focus_fore_pix : t->text);
	int cs = mini_colorset(t);
	// A mini icon takes the label's place in both views, provided the window has a desk view.
	if (TwindowFont == NULL || (MiniIcons && t->mini_icon.picture != None && t->PagerView != None) ||
		t->icon_name == NULL)
	{
		return;
	}
	// The stored label is rebuilt even when w is None, so it follows the current names without a
	// view to draw in.
	free(t->window_label);
	t->window_label = GetBalloonLabel(t, WindowLabelFormat);
	if (w == None)
	{
		return;
	}
	if (TwindowFont->tftf.tftfont != NULL)
	{
		// Removes the old text before drawing over it. XClearWindow sends no Expose, so painting
		// from an expose handler does not trigger itself.
		XClearWindow(dpy, w);
	}
	TwinString->str = t->window_label;
	TwinString->win = w;
	TwinString->gc = Scr.NormalGC;
	if (cs >= 0)
	{
		TwinString->colorset = &Colorset[cs];
		TwinString->flags.has_colorset = 1;
	}
	else
	{
		TwinString->flags.has_colorset = 0;
	}
	TwinString->x = 2;
	// The y position is the baseline: an ascent of 10 gives 12, leaving two pixels above the text.
	TwinString->y = TwindowFont->ascent + 2;
	TlocaleDrawString(dpy, TwindowFont, TwinString, 0);
}

// Centres the mini icon, or crops it evenly when the view is smaller, per axis. A 16 pixel icon in
// a width of 40 lands at dx 12; in a width of 10 it starts at sx 3 and shows 10 pixels.
void do_picture_window(PagerWindow *t, Window w, int width, int height)
{
	if (!MiniIcons || t->mini_icon.picture == None || w == None)
	{
		return;
	}
	int mw = (int)t->mini_icon.width, mh = (int)t->mini_icon.height;
	int dx = 0, sx = 0, dw = mw, dy = 0, sy = 0, dh = mh;
	if (width > mw)
	{
		dx = (width - mw) / 2;
	}
	else if (width < mw)
	{
		sx = (mw - width) / 2;
		dw = width;
	}
	if (height > mh)
	{
		dy = (height - mh) / 2;
	}
	else if (height < mh)
	{
		sy = (mh - height) / 2;
		dh = height;
	}
	int cs = mini_colorset(t);
	TarqRenderAttributes fra;
	memset(&fra, 0, sizeof(fra));
	fra.mask = PICT_DRAW_DEST_IS_WINDOW;
	if (cs >= 0)
	{
		fra.mask |= PICT_DRAW_ICON_COLORSET;
		fra.colorset = &Colorset[cs];
	}
	// A picture with alpha blends into what is already there, so repeated painting would build up
	// without this clear. False keeps it from causing another Expose.
	if (t->mini_icon.alpha != None || (cs >= 0 && Colorset[cs].icon_alpha_percent < 100))
	{
		XClearArea(dpy, w, dx, dy, (unsigned)mw, (unsigned)mh, False);
	}
	PGraphicsRenderPicture(dpy, w, &t->mini_icon, &fra, w, Scr.MiniIconGC, None, None, sx, sy, mw - sx, mh - sy,
		dx, dy, dw, dh, False);
}

// This and the wrappers below may be called for a window lacking that view, as the helpers return
// before drawing when given None.
void LabelWindow(PagerWindow *t)
{
	do_label_window(t, t->PagerView);
}

void LabelIconWindow(PagerWindow *t)
{
	do_label_window(t, t->IconView);
}

void PictureWindow(PagerWindow *t)
{
	do_picture_window(t, t->PagerView, t->pager_view_width, t->pager_view_height);
}

void PictureIconWindow(PagerWindow *t)
{
	do_picture_window(t, t->IconView, t->icon_view_width, t->icon_view_height);
}

// The border uses the stored size, so the geometry must be updated before a repaint.
void BorderWindow(PagerWindow *t)
{
	draw_window_border(t, t->PagerView, t->pager_view_width, t->pager_view_height);
}

void BorderIconWindow(PagerWindow *t)
{
	draw_window_border(t, t->IconView, t->icon_view_width, t->icon_view_height);
}
