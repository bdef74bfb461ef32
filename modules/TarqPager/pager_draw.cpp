// Pager desk drawing: layout after a resize, the page highlight, separators and labels, the icon window, the icon
// name, and the refresh of backgrounds that show what lies behind them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "XUtil.h"
#include "pager.h"
#include "pager_draw.h"
#include "pager_layout.h"

namespace {

// Keeps the pager's desk windows, page highlight, labels and icon window in step with the pager's
// size and the current desk and page. ReConfigure computes a new layout, resizes the desk windows
// and then places the miniatures, which depend on the new desk size. MovePage moves the highlight
// and refreshes the icon window and icon name; this variable remembers the desk that name was last
// set for. The update functions at the end repaint backgrounds that take their look from the
// window behind them. page_rect supplies the page size and position to most of these.
int icon_desk_shown = -1000;

// Counts boundaries, not pages: VxMax 3840 with a display 1920 wide gives 2 for three pages.
int pages_n(void)
{
	return Scr.VxMax / Scr.MyDisplayWidth;
}

int pages_m(void)
{
	return Scr.VyMax / Scr.MyDisplayHeight;
}

// The page size and the current page's place in a desk of win_w x win_h.
void page_rect(int win_w, int win_h, int *x, int *y, int *pw, int *ph)
{
	// One pixel is set aside for each boundary: a desk 302 wide with n 2 has pages of 100. In a
	// tiny window the size can come out zero or negative, so callers must check it before using it
	// as a window or drawing size.
	int n = pages_n(), m = pages_m();
	*pw = (win_w - n) / (n + 1);
	*ph = (win_h - m) / (m + 1);
	*x = pager_map(Scr.Vx, win_w, n, Scr.VWidth, Scr.MyDisplayWidth);
	*y = pager_map(Scr.Vy, win_h, m, Scr.VHeight, Scr.MyDisplayHeight);
}

// Uses highcolorset as an index without a test; callers first ask one of the pager_cs functions,
// which reject -1 and numbers out of range.
void set_highlight_background(int i, int pw, int ph, Bool clear)
{
	SetWindowBackground(dpy, Desks[i].CPagerWin, pw, ph, &Colorset[Desks[i].highcolorset], Pdepth, Scr.NormalGC,
		clear);
}

} // namespace

// -1 stands for no colorset; this test has to come before any access to the Colorset array.
bool pager_has_colorset(int cs)
{
	return cs >= 0 && cs < nColorsets;
}

bool pager_cs_parent_relative(int cs)
{
	return pager_has_colorset(cs) && Colorset[cs].pixmap == ParentRelative;
}

bool pager_cs_transparent(int cs)
{
	return pager_has_colorset(cs) &&
		(Colorset[cs].pixmap == ParentRelative ||
			(Colorset[cs].pixmap != None && (Colorset[cs].pixmap_type == 5 || Colorset[cs].pixmap_type == 6)));
}

void ReConfigure(void)
{
	Window root;
	int gx, gy;
	unsigned gw, gh, bw, depth;
	// If the size cannot be read, the old layout stays untouched.
	if (!XGetGeometry(dpy, Scr.Pager_w, &root, &gx, &gy, &gw, &gh, &bw, &depth))
	{
		return;
	}
	window_w = (int)gw;
	window_h = (int)gh;
	int n = pages_n(), m = pages_m();
	// The grid is already settled; the layout snaps the size to the hint grid without resizing the window.
	PagerLayoutIn in = {ndesks, Rows, Columns, label_h, n + 1, m + 1, Scr.VWidth, Scr.VHeight, Scr.VScale, window_w,
		window_h};
	PagerLayout lay;
	pager_layout(&in, &lay);
	// The hints make the window manager resize the pager in the layout's steps, with the base size
	// also as the minimum.
	sizehints.width_inc = lay.width_inc;
	sizehints.height_inc = lay.height_inc;
	sizehints.base_width = lay.base_width;
	sizehints.base_height = lay.base_height;
	sizehints.min_width = lay.base_width;
	sizehints.min_height = lay.base_height;
	window_w = lay.window_w;
	window_h = lay.window_h;
	desk_w = lay.desk_w;
	desk_h = lay.desk_h;
	int x, y, pw, ph;
	page_rect(desk_w, desk_h, &x, &y, &pw, &ph);
	// Added with |= so that flags set earlier, such as a position, are kept.
	sizehints.flags |= PResizeInc | PBaseSize | PMinSize;
	XSetWMNormalHints(dpy, Scr.Pager_w, &sizehints);
	// X refuses windows of width or height zero, so each size is raised to at least 1.
	unsigned dw = (unsigned)(desk_w > 0 ? desk_w : 1);
	unsigned dh = (unsigned)(desk_h > 0 ? desk_h : 1);
	unsigned th = (unsigned)(desk_h + label_h > 0 ? desk_h + label_h : 1);
	unsigned upw = (unsigned)(pw > 0 ? pw : 1), uph = (unsigned)(ph > 0 ? ph : 1);
	for (int k = 0; k < Rows; k++)
	{
		for (int j = 0; j < Columns; j++)
		{
			int i = k * Columns + j;
			// The last row can have more cells than there are desks left.
			if (i >= ndesks)
			{
				continue;
			}
			// Cells repeat every desk_w + 1 pixels from -1 on: with desk_w 100 the columns stand
			// at -1, 100 and 201.
			XMoveResizeWindow(dpy, Desks[i].title_w, (desk_w + 1) * j - 1, (desk_h + label_h + 1) * k - 1, dw, th);
			// With labels above, the desk window starts below the label strip; with labels below,
			// it starts at the top.
			XMoveResizeWindow(dpy, Desks[i].w, -1, LabelsBelow ? -1 : label_h - 1, dw, dh);
			if (HilightDesks && Desks[i].CPagerWin != None)
			{
				if (i == Scr.CurrentDesk - desk1)
				{
					XMoveResizeWindow(dpy, Desks[i].CPagerWin, x, y, upw, uph);
				}
				else
				{
					// The highlight of other desks is parked out of sight, not unmapped, but still
					// gets the new size for later use.
					XMoveResizeWindow(dpy, Desks[i].CPagerWin, -32768, -32768, upw, uph);
				}
			}
			draw_desk_background(i, pw, ph);
		}
	}
	// Must follow the update of desk_w and desk_h, from which the miniatures are placed.
	ReConfigureAll();
}

void ReConfigureAll(void)
{
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		MoveResizePagerView(t, 1);
	}
}

// With a nonzero argument only the current desk's windows are recalculated. Zero takes in every
// window, which is needed after a desk change to park those of the old desk.
void ReConfigureIcons(int do_reconfigure_desk_only)
{
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		if (do_reconfigure_desk_only && t->desk != Scr.CurrentDesk)
		{
			continue;
		}
		int x, y, w, h;
		CalcGeom(t, icon_w, icon_h, &x, &y, &w, &h);
		// Stored even when there is no icon view yet.
		t->icon_view_x = x;
		t->icon_view_y = y;
		t->icon_view_width = w;
		t->icon_view_height = h;
		if (t->IconView == None)
		{
			continue;
		}
		unsigned uw = (unsigned)(w > 0 ? w : 1), uh = (unsigned)(h > 0 ? h : 1);
		if (t->desk == Scr.CurrentDesk)
		{
			XMoveResizeWindow(dpy, t->IconView, x, y, uw, uh);
		}
		else
		{
			// Windows of other desks stay out of sight at this position until their desk becomes
			// current.
			XMoveResizeWindow(dpy, t->IconView, -32768, -32768, uw, uh);
		}
	}
}

void MovePage(int is_new_desk)
{
	int x, y, pw, ph;
	page_rect(desk_w, desk_h, &x, &y, &pw, &ph);
	if (HilightDesks)
	{
		for (int i = 0; i < ndesks; i++)
		{
			if (Desks[i].CPagerWin == None)
			{
				continue;
			}
			if (i == Scr.CurrentDesk - desk1)
			{
				XMoveWindow(dpy, Desks[i].CPagerWin, x, y);
				// Put at the bottom, so that it does not cover the miniatures on the same desk.
				XLowerWindow(dpy, Desks[i].CPagerWin);
				// Such a background depends on where the window stands, so it has to be set again
				// after the move.
				if (pager_cs_transparent(Desks[i].highcolorset))
				{
					set_highlight_background(i, pw, ph, True);
				}
			}
			else
			{
				XMoveWindow(dpy, Desks[i].CPagerWin, -32768, -32768);
			}
		}
	}
	DrawIconGrid(1);
	// A move within the same desk affects only that desk's miniatures; a new desk affects all of
	// them.
	ReConfigureIcons(!is_new_desk);
	// A change of page alone leaves the icon name as it is.
	if (Scr.CurrentDesk == icon_desk_shown)
	{
		return;
	}
	char buf[64];
	char *name;
	if (Scr.CurrentDesk >= desk1 && Scr.CurrentDesk <= desk2)
	{
		name = Desks[Scr.CurrentDesk - desk1].label;
	}
	else
	{
		snprintf(buf, sizeof(buf), "GotoDesk %d", Scr.CurrentDesk);
		name = buf;
	}
	XTextProperty prop;
	if (!TlocaleTextListToTextProperty(dpy, &name, 1, XStdICCTextStyle, &prop))
	{
		fprintf(stderr, "%s: cannot allocate window name\n", MyName);
		return;
	}
	// Recorded only after the conversion worked, so after a failure the next call tries again.
	icon_desk_shown = Scr.CurrentDesk;
	XSetWMIconName(dpy, Scr.Pager_w, &prop);
	XFree(prop.value);
}

// ew limits the drawing to the window that was exposed: the desk window gets the separators, the
// title window the label, and None both. r narrows the label part to one rectangle; NULL means the
// whole label strip.
void DrawGrid(int desk, int erase, Window ew, XRectangle *r)
{
	if (desk < 0 || desk >= ndesks)
	{
		return;
	}
	DeskInfo *d = &Desks[desk];
	if (ew == None || ew == d->w)
	{
		if (!use_no_separators)
		{
			for (int X = Scr.MyDisplayWidth; X < Scr.VWidth; X += Scr.MyDisplayWidth)
			{
				// Scales the page edge to the miniature: edge 1920 of 5760 on a desk 300 wide is
				// drawn at 100.
				int px = (int)((long long)X * desk_w / Scr.VWidth);
				XDrawLine(dpy, d->w, d->DashedGC, px, 0, px, desk_h);
			}
			for (int Y = Scr.MyDisplayHeight; Y < Scr.VHeight; Y += Scr.MyDisplayHeight)
			{
				int py = (int)((long long)Y * desk_h / Scr.VHeight);
				XDrawLine(dpy, d->w, d->DashedGC, 0, py, desk_w, py);
			}
		}
	}
	if (ew != None && ew != d->title_w)
	{
		return;
	}
	XRectangle rect;
	Region region = NULL;
	if (r != NULL)
	{
		rect = *r;
		region = XCreateRegion();
		XUnionRectWithRegion(&rect, region, region);
	}
	else
	{
		rect.x = 0;
		rect.y = (short)(LabelsBelow ? desk_h : 0);
		rect.width = (unsigned short)desk_w;
		rect.height = (unsigned short)label_h;
	}
	// Antialiased text drawn over itself grows darker at its edges, so with such a font the
	// background is cleared every time.
	if (Tfont != NULL && Tfont->tftf.tftfont != NULL)
	{
		erase = 1;
	}
	bool current = desk + desk1 == Scr.CurrentDesk;
	// The current desk's label is drawn in the highlight's colours, and so on the highlight, also when the
	// labels are shaped to that one label: on the desk's own background its text may not show.
	if (!current)
	{
		if (uselabel && erase)
		{
			XClearArea(dpy, d->title_w, rect.x, rect.y, rect.width, rect.height, False);
		}
	}
	else if (uselabel)
	{
		XFillRectangle(dpy, d->title_w, d->HiliteGC, rect.x, rect.y, rect.width, rect.height);
	}
	if (uselabel && Tfont != NULL && d->label != NULL)
	{
		char num[32];
		char *text = d->label;
		int width = TlocaleTextWidth(Tfont, text, (int)strlen(text));
		// A label wider than the desk gives way to the desk number; if even that is too wide, no
		// text is drawn.
		if (width > desk_w)
		{
			snprintf(num, sizeof(num), "%d", desk1 + desk);
			text = num;
			width = TlocaleTextWidth(Tfont, text, (int)strlen(text));
		}
		if (width <= desk_w)
		{
			int cs = current ? d->highcolorset : d->colorset;
			TwinString->str = text;
			TwinString->win = d->title_w;
			TwinString->gc = current ? d->rvGC : d->NormalGC;
			if (pager_has_colorset(cs))
			{
				TwinString->colorset = &Colorset[cs];
				TwinString->flags.has_colorset = 1;
			}
			else
			{
				// TwinString is shared between calls, so the flag must be cleared as well as set.
				TwinString->flags.has_colorset = 0;
			}
			// Centred: text 60 wide on a desk of 100 starts at 20.
			TwinString->x = (desk_w - width) / 2;
			TwinString->y = LabelsBelow ? desk_h + Tfont->ascent + 1 : Tfont->ascent + 1;
			if (region != NULL)
			{
				TwinString->clip_region = region;
				TwinString->flags.has_clip_region = 1;
				// The clip also goes into the GC itself. Both are taken back after drawing,
				// because GC and TwinString are used again and would keep cutting off later
				// output.
				XSetRegion(dpy, TwinString->gc, region);
			}
			TlocaleDrawString(dpy, Tfont, TwinString, 0);
			if (region != NULL)
			{
				TwinString->flags.has_clip_region = 0;
				TwinString->clip_region = NULL;
				XSetClipMask(dpy, TwinString->gc, None);
			}
		}
	}
	if (region != NULL)
	{
		XDestroyRegion(region);
	}
	if (TShapesSupported)
	{
		UpdateWindowShape();
	}
}

void DrawIconGrid(int erase)
{
	int i = Scr.CurrentDesk - desk1;
	// The current desk can lie outside the pager's range; then only the general background is
	// used.
	bool shown = i >= 0 && i < ndesks;
	if (erase)
	{
		// The desk's picture comes before its colour, then the general picture, then the plain
		// background colour.
		if (shown && Desks[i].bgPixmap != NULL)
		{
			XSetWindowBackgroundPixmap(dpy, icon_win, Desks[i].bgPixmap->picture);
		}
		else if (shown && Desks[i].Dcolor != NULL)
		{
			XSetWindowBackground(dpy, icon_win, GetColor(Desks[i].Dcolor));
		}
		else if (PixmapBack != NULL)
		{
			XSetWindowBackgroundPixmap(dpy, icon_win, PixmapBack->picture);
		}
		else
		{
			XSetWindowBackground(dpy, icon_win, back_pix);
		}
		// Setting a background paints nothing by itself; the clear makes it visible and removes
		// the old grid and highlight.
		XClearWindow(dpy, icon_win);
	}
	if (!use_no_separators)
	{
		for (int X = Scr.MyDisplayWidth; X < Scr.VWidth; X += Scr.MyDisplayWidth)
		{
			// in long long: a wide icon times a wide desk passes the int range
			int px = (int)((long long)X * icon_w / Scr.VWidth);
			for (int k = 0; k < ndesks; k++)
			{
				XDrawLine(dpy, icon_win, Desks[k].DashedGC, px, 0, px, icon_h);
			}
		}
		for (int Y = Scr.MyDisplayHeight; Y < Scr.VHeight; Y += Scr.MyDisplayHeight)
		{
			int py = (int)((long long)Y * icon_h / Scr.VHeight);
			for (int k = 0; k < ndesks; k++)
			{
				XDrawLine(dpy, icon_win, Desks[k].DashedGC, 0, py, icon_w, py);
			}
		}
	}
	if (HilightDesks)
	{
		int x, y, pw, ph;
		page_rect(icon_w, icon_h, &x, &y, &pw, &ph);
		// A negative size would turn into a huge one in the unsigned casts below.
		if (pw < 1 || ph < 1)
		{
			return;
		}
		if (HilightPixmap != NULL)
		{
			XCopyArea(dpy, HilightPixmap->picture, icon_win, Scr.NormalGC, 0, 0, (unsigned)pw, (unsigned)ph, x, y);
		}
		else
		{
			for (int k = 0; k < ndesks; k++)
			{
				XFillRectangle(dpy, icon_win, Desks[k].HiliteGC, x, y, (unsigned)pw, (unsigned)ph);
			}
		}
	}
}

// Refreshes what lies on top of desk i after that desk's background changed: the highlight first,
// then the miniatures and their icon views.
void update_pr_transparent_subwindows(int i)
{
	int x, y, pw, ph;
	page_rect(desk_w, desk_h, &x, &y, &pw, &ph);
	if (pager_cs_parent_relative(Desks[i].highcolorset) && HilightDesks && Desks[i].CPagerWin != None)
	{
		set_highlight_background(i, pw, ph, True);
	}
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		int c = t == FocusWin ? activecolorset : windowcolorset;
		// An ordinary colorset is refreshed only for windows on desk i, a parent-relative one on
		// any desk.
		if (!pager_has_colorset(c) || !(t->desk == i + desk1 || pager_cs_parent_relative(c)))
		{
			continue;
		}
		if (t->PagerView != None)
		{
			SetWindowBackground(dpy, t->PagerView, t->pager_view_width, t->pager_view_height, &Colorset[c], Pdepth,
				Scr.NormalGC, True);
		}
		if (t->IconView != None)
		{
			SetWindowBackground(dpy, t->IconView, t->icon_view_width, t->icon_view_height, &Colorset[c], Pdepth,
				Scr.NormalGC, True);
		}
	}
}

void update_pr_transparent_windows(void)
{
	int x, y, pw, ph;
	page_rect(desk_w, desk_h, &x, &y, &pw, &ph);
	for (int i = 0; i < ndesks; i++)
	{
		// A parent-relative desk is redrawn through draw_desk_background; otherwise only its
		// highlight may need repainting.
		if (pager_cs_parent_relative(Desks[i].colorset))
		{
			draw_desk_background(i, pw, ph);
		}
		else if (pager_cs_parent_relative(Desks[i].highcolorset) && HilightDesks && Desks[i].CPagerWin != None)
		{
			set_highlight_background(i, pw, ph, True);
		}
	}
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		int c = t == FocusWin ? activecolorset : windowcolorset;
		if (!pager_cs_parent_relative(c))
		{
			continue;
		}
		// In follow mode the single record Desks[0] serves for windows of all desks.
		int i = fAlwaysCurrentDesk ? 0 : t->desk - desk1;
		// If the desk itself does not show what is behind it, nothing has changed behind the
		// miniature either, and it is left alone.
		if (i < 0 || i >= ndesks || !pager_cs_parent_relative(Desks[i].colorset))
		{
			continue;
		}
		if (t->PagerView != None)
		{
			SetWindowBackground(dpy, t->PagerView, t->pager_view_width, t->pager_view_height, &Colorset[c], Pdepth,
				Scr.NormalGC, True);
		}
		if (t->desk != 0 && t->IconView != None)
		{
			SetWindowBackground(dpy, t->IconView, t->icon_view_width, t->icon_view_height, &Colorset[c], Pdepth,
				Scr.NormalGC, True);
		}
	}
	if (BalloonView != None && Scr.balloon_desk >= 0 && Scr.balloon_desk < ndesks &&
		pager_cs_parent_relative(Desks[Scr.balloon_desk].ballooncolorset))
	{
		// The Expose event this asks for gets the balloon's text drawn again on the renewed
		// background.
		XClearArea(dpy, Scr.balloon_w, 0, 0, 0, 0, True);
	}
}
