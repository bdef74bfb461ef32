// Pager balloons (the text shown under a miniature the pointer is in) and colorsets applied after they change.
#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "Tlocale.h"
#include "pager.h"
#include "pager_draw.h"
#include "pager_label.h"
#include "pager_layout.h"

namespace {

// Desk index whose balloon settings serve a record: the first shown desk in follow mode and for a window on a
// desk that is not shown (its icon miniature, while the current desk is outside the range).
int balloon_index(const PagerWindow *t)
{
	// With desk1 at 2 and three shown desks, a window on desk 4 gives index 2, while one on desk 7
	// gives 5 and falls back to 0.
	int i = fAlwaysCurrentDesk ? 0 : t->desk - desk1;
	if (i < 0 || i >= ndesks)
	{
		i = 0;
	}
	return i;
}

// Returns -1 for a colorset that cannot be used, so callers must test the sign before indexing
// Colorset.
int balloon_cs(int i)
{
	int c = Desks[i].ballooncolorset;
	return pager_has_colorset(c) ? c : -1;
}

} // namespace

// Gives the balloon window the colours of desk index i and leaves it unmapped; MapBalloonWindow
// sizes and maps it afterwards.
void setup_balloon_window(int i)
{
	if (Scr.balloon_w == None)
	{
		return;
	}
	XUnmapWindow(dpy, Scr.balloon_w);
	XSetWindowAttributes attr;
	unsigned long mask;
	int c = balloon_cs(i);
	if (c < 0)
	{
		attr.border_pixel = BalloonBorderColor ? GetColor(BalloonBorderColor) : fore_pix;
		attr.background_pixel = BalloonBack ? GetColor(BalloonBack) : back_pix;
		mask = CWBorderPixel | CWBackPixel;
	}
	else
	{
		attr.border_pixel = Colorset[c].fg;
		mask = CWBorderPixel;
		if (Colorset[c].pixmap != None)
		{
			// With no background the server paints nothing in the window until MapBalloonWindow
			// installs the colorset's pixmap at the final size.
			attr.background_pixmap = None;
			mask |= CWBackPixmap;
		}
		else
		{
			attr.background_pixel = Colorset[c].bg;
			mask |= CWBackPixel;
		}
	}
	XChangeWindowAttributes(dpy, Scr.balloon_w, mask, &attr);
}

// The text colour comes from the colorset, else from BalloonFore, else from the window's own text
// pixel. Without a loaded core font GCFont stays out of the mask, and the GC keeps the font it
// had.
void setup_balloon_gc(int i, PagerWindow *t)
{
	XGCValues gcv;
	unsigned long mask = GCForeground;
	int c = balloon_cs(i);
	if (c >= 0)
	{
		gcv.foreground = Colorset[c].fg;
	}
	else
	{
		gcv.foreground = BalloonFore ? GetColor(BalloonFore) : t->text;
	}
	TlocaleFont *f = (TlocaleFont *)Desks[i].balloon.Tfont;
	if (f != NULL && f->font != NULL)
	{
		gcv.font = f->font->fid;
		mask |= GCFont;
	}
	XChangeGC(dpy, Scr.balloon_gc, mask, &gcv);
}

// Shows the balloon for one miniature of t. The label is built first because its width decides the
// size, the size decides the place, and the colorset background is rendered for that size. The
// text itself is drawn by DrawInBalloonWindow from the label and desk index stored in Scr.
void MapBalloonWindow(PagerWindow *t, int is_icon_view)
{
	if (Scr.balloon_w == None || ndesks < 1)
	{
		return;
	}
	Window view = is_icon_view ? t->IconView : t->PagerView;
	int vw = is_icon_view ? t->icon_view_width : t->pager_view_width;
	int vh = is_icon_view ? t->icon_view_height : t->pager_view_height;
	if (view == None)
	{
		return;
	}
	BalloonView = view;
	int i = balloon_index(t);
	Scr.balloon_desk = i;
	// Scr owns the label, so the previous one is released before it is replaced.
	free(Scr.balloon_label);
	Scr.balloon_label = GetBalloonLabel(t, BalloonFormatString ? BalloonFormatString : "%i");
	setup_balloon_window(i);
	setup_balloon_gc(i, t);
	TlocaleFont *f = (TlocaleFont *)Desks[i].balloon.Tfont;
	int height = Desks[i].balloon.height;
	// The 4 leaves 2 pixels on each side of the text, matching the x of 2 used when drawing: a
	// text 60 wide needs 64.
	int width = 4 + (f ? TlocaleTextWidth(f, Scr.balloon_label, (int)strlen(Scr.balloon_label)) : 0);
	int ox, oy;
	Window child;
	// The place is worked out in root window coordinates, so the miniature's origin is translated
	// to them first.
	XTranslateCoordinates(dpy, view, Scr.Root, 0, 0, &ox, &oy, &child);
	int rx, ry;
	pager_balloon_place(ox, oy, vw, vh, width, height, BalloonBorderWidth, BalloonYOffset, Scr.MyDisplayWidth,
		Scr.MyDisplayHeight, &rx, &ry);
	// X rejects a window with zero width or height, hence the minimum of 1.
	XMoveResizeWindow(dpy, Scr.balloon_w, rx, ry, (unsigned)(width > 0 ? width : 1),
		(unsigned)(height > 0 ? height : 1));
	// Without a configured colour the balloon takes the background of the window it describes; a
	// usable colorset, applied next, overrides this.
	if (BalloonBack == NULL)
	{
		XSetWindowBackground(dpy, Scr.balloon_w, t->back);
	}
	int c = balloon_cs(i);
	if (c >= 0)
	{
		SetWindowBackground(dpy, Scr.balloon_w, width, height, &Colorset[c], Pdepth, Scr.NormalGC, True);
		XSetWindowBorder(dpy, Scr.balloon_w, Colorset[c].fg);
	}
	XMapRaised(dpy, Scr.balloon_w);
}

void UnmapBalloonWindow(void)
{
	if (Scr.balloon_w != None)
	{
		XUnmapWindow(dpy, Scr.balloon_w);
	}
	BalloonView = None;
}

// i is an index into Desks, as kept in Scr.balloon_desk, not a desk number. Nothing is drawn
// before a label exists or when the desk has no balloon font.
void DrawInBalloonWindow(int i)
{
	if (i < 0 || i >= ndesks || Scr.balloon_label == NULL)
	{
		return;
	}
	TlocaleFont *f = (TlocaleFont *)Desks[i].balloon.Tfont;
	if (f == NULL)
	{
		return;
	}
	int c = balloon_cs(i);
	TwinString->str = Scr.balloon_label;
	TwinString->win = Scr.balloon_w;
	TwinString->gc = Scr.balloon_gc;
	if (c >= 0)
	{
		TwinString->colorset = &Colorset[c];
		TwinString->flags.has_colorset = 1;
	}
	else
	{
		// TwinString is reused between draws, so the flag has to be cleared or an earlier colorset
		// would still apply.
		TwinString->flags.has_colorset = 0;
	}
	TwinString->x = 2;
	// y is the text's baseline, so the ascent puts the top of the text at the window's top edge.
	TwinString->y = f->ascent;
	TlocaleDrawString(dpy, f, TwinString, 0);
}

void set_window_colorset_background(PagerWindow *t, colorset_t *csetp)
{
	if (t->PagerView != None)
	{
		SetWindowBackground(dpy, t->PagerView, t->pager_view_width, t->pager_view_height, csetp, Pdepth,
			Scr.NormalGC, True);
	}
	if (t->IconView != None)
	{
		SetWindowBackground(dpy, t->IconView, t->icon_view_width, t->icon_view_height, csetp, Pdepth,
			Scr.NormalGC, True);
	}
}

// Applies a changed colorset wherever its number is in use: desks, their highlights, the balloon
// and the miniatures. The tests are separate because one colorset may serve several of these at
// once; a number outside the table is ignored.
void change_colorset(int colorset)
{
	if (colorset < 0 || colorset >= nColorsets)
	{
		return;
	}
	colorset_t *cs = &Colorset[colorset];
	XSetWindowBackgroundPixmap(dpy, Scr.Pager_w, default_pixmap);
	for (int i = 0; i < ndesks; i++)
	{
		DeskInfo *d = &Desks[i];
		if (d->highcolorset == colorset)
		{
			XSetForeground(dpy, d->HiliteGC, cs->bg);
			XSetForeground(dpy, d->rvGC, cs->fg);
			if (HilightDesks)
			{
				if (uselabel && i + desk1 == Scr.CurrentDesk)
				{
					SetWindowBackground(dpy, d->title_w, desk_w, desk_h, cs, Pdepth, Scr.NormalGC, True);
				}
				if (d->CPagerWin != None)
				{
					SetWindowBackground(dpy, d->CPagerWin, 0, 0, cs, Pdepth, Scr.NormalGC, True);
					// Lowering keeps the highlight window beneath its siblings, so it does not
					// cover them.
					XLowerWindow(dpy, d->CPagerWin);
				}
			}
		}
		if (d->colorset == colorset)
		{
			XSetWindowBorder(dpy, d->title_w, cs->fg);
			XSetWindowBorder(dpy, d->w, cs->fg);
			XSetForeground(dpy, d->NormalGC, cs->fg);
			XSetForeground(dpy, d->DashedGC, cs->fg);
			if (uselabel)
			{
				SetWindowBackground(dpy, d->title_w, desk_w, desk_h + label_h, cs, Pdepth, Scr.NormalGC, True);
			}
			// With the label above, the background is rendered for label and desk together and
			// shifted up by the label's height, so it continues from the title into the desk. With
			// label_h 20 and desk_h 100 it is 120 high and the desk starts at its row 20. A
			// ParentRelative background takes the plain path.
			if (label_h != 0 && uselabel && !LabelsBelow && cs->pixmap != ParentRelative)
			{
				SetWindowBackgroundWithOffset(dpy, d->w, 0, -label_h, desk_w, desk_h + label_h, cs, Pdepth,
					Scr.NormalGC, True);
			}
			else
			{
				SetWindowBackground(dpy, d->w, desk_w, desk_h + label_h, cs, Pdepth, Scr.NormalGC, True);
			}
			update_pr_transparent_subwindows(i);
		}
		else if (d->highcolorset == colorset && uselabel && pager_has_colorset(d->colorset))
		{
			SetWindowBackground(dpy, d->title_w, 0, 0, &Colorset[d->colorset], Pdepth, Scr.NormalGC, True);
		}
	}
	if (ShowBalloons && Scr.balloon_w != None && Scr.balloon_desk >= 0 && Scr.balloon_desk < ndesks &&
		Desks[Scr.balloon_desk].ballooncolorset == colorset)
	{
		XSetWindowBackground(dpy, Scr.balloon_w, cs->bg);
		XSetForeground(dpy, Scr.balloon_gc, cs->fg);
		// Zero width and height reach to the window's edges, and True asks for an Expose event so
		// that the text can be drawn again in the new colours.
		XClearArea(dpy, Scr.balloon_w, 0, 0, 0, 0, True);
	}
	if (colorset == windowcolorset)
	{
		XSetForeground(dpy, Scr.whGC, cs->hilite);
		XSetForeground(dpy, Scr.wsGC, cs->shadow);
		win_back_pix = cs->bg;
		win_fore_pix = cs->fg;
		win_pix_set = 1;
		for (PagerWindow *t = Start; t != NULL; t = t->next)
		{
			// The text pixel is updated for the focused window too, but its background is left to
			// the active colorset below.
			t->text = cs->fg;
			if (t != FocusWin)
			{
				set_window_colorset_background(t, cs);
			}
		}
	}
	// Not an else branch: when both settings name the same colorset, the focused window skipped
	// above gets its background here.
	if (colorset == activecolorset)
	{
		focus_fore_pix = cs->fg;
		XSetForeground(dpy, Scr.ahGC, cs->hilite);
		XSetForeground(dpy, Scr.asGC, cs->shadow);
		win_hi_back_pix = cs->bg;
		win_hi_fore_pix = cs->fg;
		win_hi_pix_set = 1;
		if (FocusWin != NULL)
		{
			set_window_colorset_background(FocusWin, cs);
		}
	}
}
