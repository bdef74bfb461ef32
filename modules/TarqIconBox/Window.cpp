// Icon box window: the window tree, cell sizes and positions, scrolling, the frame, titles and the iconify animation.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "IconBox.h"
#include "PictureBase.h"
#include "TScreen.h"

// Builds the windows of the icon box and keeps their layout, scrolling and painting in step.
// holder_win is a viewport inside main_win, and icon_win is a larger sheet of equal cells that
// slides behind it, placed at minus icon_win_x and minus icon_win_y. CreateWindow must come before
// drawing, as it loads the font and makes the colours and GCs that the redraw methods share.
// RedrawWindow paints frames, bars and arrows and passes on to RedrawIcon, which calls DrawPicture
// for the picture and draws the title itself. HandleScrollEvent turns pointer input into new
// offsets, and HandleConfigure recomputes the layout after a resize.
Window main_win, holder_win, icon_win, h_scroll_bar, v_scroll_bar;
Window l_button, r_button, t_button, b_button;
// UWidth and UHeight are the pitch of a cell including its gap, Width and Height the visible part
// of the sheet, and main_width and main_height the whole window. The margins are what the window
// needs besides the visible part.
int h_margin, v_margin, UWidth, UHeight, Width, Height, main_width, main_height;
// The offsets are the sheet position shown at the top left of the viewport; scrolling keeps them
// from 0 up to sheet size minus view size.
int icon_win_width = 100, icon_win_height = 100, icon_win_x, icon_win_y;
int font_height = 13, font_ascent = 10;
TlocaleFont *Ffont;
// Which bar is being dragged: 2 for the horizontal one, 1 for the vertical one, 0 for none.
static int motion;
// The arrow button held down, or None. It decides both how the arrow is drawn and whether a
// release scrolls.
static Window Pressed;
static Pixel fore_pix, back_pix, hilite_pix, shadow_pix, icon_fore_pix, icon_back_pix, icon_hilite_pix,
	icon_shadow_pix, act_icon_fore_pix, act_icon_back_pix, act_icon_hilite_pix, act_icon_shadow_pix;
static GC ReliefGC, ShadowGC, IconReliefGC, IconShadowGC, NormalGC;
static TlocaleWinString *TwinString;
static Atom wm_del_win;

static int title_relief(void)
{
	// Space is reserved for the thicker of the two reliefs, so a title keeps its height when its
	// window is iconified or restored.
	return std::max(normal_title_relief, iconified_title_relief);
}

void ComputeSizes(void)
{
	// With margin1 8, margin2 6 and bar_width 9 this is 39. The 8 covers two frames of 4 pixels,
	// one around the view and one around the bar.
	h_margin = v_margin = 2 * margin1 + margin2 + bar_width + 8;
	// The horizontal bar takes up height, so hiding it shrinks v_margin: 39 - 19 leaves 20, the
	// two outer margins and the frame of the view.
	if (local_flags & HIDE_H)
	{
		v_margin -= margin2 + bar_width + 4;
	}
	if (local_flags & HIDE_V)
	{
		h_margin -= margin2 + bar_width + 4;
	}
	UWidth = max_icon_width + icon_relief + interval;
	UHeight = font_height + max_icon_height + icon_relief + interval + 2 * title_relief() + 2;
	// A cell carries a gap on one side, so one more interval closes the row. A pitch of 60, a gap
	// of 8 and 5 columns give 307. HandleConfigure inverts this formula and must follow a change
	// to it.
	Width = UWidth * num_columns + interval - 1;
	Height = UHeight * num_rows + interval - 1;
	main_width = Width + h_margin;
	main_height = Height + v_margin;
}

void GetIconwinSize(int *dx, int *dy)
{
	int n = std::max(num_icons - 1, 0);
	int k = n / Lines + 1;
	int ow = icon_win_width, oh = icon_win_height;
	if (primary == DIR_LEFT || primary == DIR_RIGHT)
	{
		// The sheet is never made smaller than the view, so the scroll limits do not turn negative
		// and the bars do not divide by a smaller sheet.
		icon_win_width = std::max(Width, UWidth * Lines + interval - 1);
		icon_win_height = std::max(Height, UHeight * k + interval - 1);
	}
	else
	{
		icon_win_width = std::max(Width, UWidth * k + interval - 1);
		icon_win_height = std::max(Height, UHeight * Lines + interval - 1);
	}
	*dx = icon_win_width - ow;
	*dy = icon_win_height - oh;
}

void CellPosition(int n, int *px, int *py)
{
	int w = max_icon_width + icon_relief, h = max_icon_height + icon_relief;
	// t plus interval equals UHeight and w plus interval equals UWidth; if these sums drift from
	// ComputeSizes, cells no longer fit the sheet.
	int t = h + 2 * title_relief() + font_height + 2;
	int L = Lines;
	int along = n % L, line = n / L;
	int x = 0, y = 0;
	if (primary == DIR_LEFT || primary == DIR_RIGHT)
	{
		// With a cell of 52 and a gap of 8, along 2 gives x 128 from the left. From the right on a
		// sheet 247 wide it gives 67. Right-aligned cells depend on the sheet width, so
		// GetIconwinSize must have run before.
		x = primary == DIR_LEFT ? interval + along * (w + interval) : icon_win_width - (along + 1) * (w + interval);
		if (secondary == DIR_BOTTOM)
		{
			y = icon_win_height - (line + 1) * (t + interval);
		}
		else if (secondary == DIR_TOP)
		{
			y = interval + line * (t + interval);
		}
	}
	else
	{
		y = primary == DIR_TOP ? interval + along * (t + interval) : icon_win_height - (along + 1) * (t + interval);
		if (secondary == DIR_RIGHT)
		{
			x = icon_win_width - (line + 1) * (w + interval);
		}
		else if (secondary == DIR_LEFT)
		{
			x = interval + line * (w + interval);
		}
	}
	*px = x;
	*py = y;
}

void AdjustIconWindow(icon_info *item, int n)
{
	// The position is stored even without a display; the title and animation code read it from the
	// item.
	CellPosition(n, &item->x, &item->y);
	if (!dpy)
	{
		return;
	}
	int w = max_icon_width + icon_relief, h = max_icon_height + icon_relief;
	int t = h + 2 * title_relief() + font_height + 2;
	if (item->icon_pixmap_w && max_icon_height != 0)
	{
		// A small picture is centred in its cell: in a cell 52 wide, a 32 pixel icon with a relief
		// of 4 needs 36 and moves right by 8. A size of zero takes the full cell.
		int pw = item->icon_w ? std::min(item->icon_w, max_icon_width) + icon_relief : w;
		int ph = item->icon_h ? std::min(item->icon_h, max_icon_height) + icon_relief : h;
		// Where DrawPicture may add a relief the window includes room for it; otherwise the window
		// shrinks by the relief and moves in by half of it.
		int r = (item->icon_depth == 1 || item->flags.is_pixmap_ours || Pdefault) ? 0 : icon_relief;
		XMoveResizeWindow(dpy, item->icon_pixmap_w, item->x + (w - pw) / 2 + r / 2, item->y + (h - ph) / 2 + r / 2,
			std::max(pw - r, 1), std::max(ph - r, 1));
	}
	if (item->IconWin)
	{
		XMoveResizeWindow(dpy, item->IconWin, item->x, item->y + h, w, std::max(t - h, 1));
	}
}

int AdjustIconWindows(void)
{
	int n = 0;
	for (icon_info *i = Head; i; i = i->next)
	{
		// n grows just for items that are shown and have a title window, so hidden items leave no
		// empty cells. The result is the number of cells filled.
		if (window_cond(i) && i->IconWin)
		{
			AdjustIconWindow(i, n++);
		}
	}
	return n;
}

void mapicons(void)
{
	for (icon_info *i = Head; i; i = i->next)
	{
		if (!window_cond(i))
		{
			continue;
		}
		if (i->IconWin)
		{
			XMapWindow(dpy, i->IconWin);
		}
		// A height limit of zero means the box shows titles without pictures, so picture windows
		// stay unmapped.
		if (max_icon_height != 0 && i->icon_pixmap_w)
		{
			XMapWindow(dpy, i->icon_pixmap_w);
		}
	}
}

void ClampOffsets(void)
{
	if (icon_win_x + Width > icon_win_width)
	{
		icon_win_x = icon_win_width - Width;
	}
	if (icon_win_y + Height > icon_win_height)
	{
		icon_win_y = icon_win_height - Height;
	}
	// The lower bound comes last so that it wins: if the sheet were smaller than the view, the
	// first tests would leave a negative offset.
	icon_win_x = std::max(icon_win_x, 0);
	icon_win_y = std::max(icon_win_y, 0);
}

static bool parent_relative_box(void)
{
	return colorset >= 0 && Colorset[colorset].pixmap == ParentRelative;
}

void HScroll(int x)
{
	// On a sheet 607 wide with a view of 307, x is held between 0 and 300, so callers may pass
	// values past either end.
	x = std::max(std::min(x, icon_win_width - Width), 0);
	if (x != icon_win_x)
	{
		icon_win_x = x;
		if (dpy)
		{
			XMoveWindow(dpy, icon_win, -icon_win_x, -icon_win_y);
			RedrawHScrollbar();
		}
	}
	// A ParentRelative background is aligned to the parent, so after the sheet moves its old
	// pixels no longer match. Zero width and height clear the whole window, and True asks for
	// Expose events that repaint the contents.
	if (dpy && parent_relative_box())
	{
		XClearArea(dpy, icon_win, 0, 0, 0, 0, True);
	}
}

void VScroll(int y)
{
	// Works as HScroll does for the other axis. The move passes both offsets because XMoveWindow
	// sets x and y together.
	y = std::max(std::min(y, icon_win_height - Height), 0);
	if (y != icon_win_y)
	{
		icon_win_y = y;
		if (dpy)
		{
			XMoveWindow(dpy, icon_win, -icon_win_x, -icon_win_y);
			RedrawVScrollbar();
		}
	}
	if (dpy && parent_relative_box())
	{
		XClearArea(dpy, icon_win, 0, 0, 0, 0, True);
	}
}

static void relief(Window w, GC lit, GC shade, int x, int y, int wd, int ht)
{
	// wd and ht are distances to the far edge, so an area 52 pixels wide is passed as 51. Callers
	// get a sunken look by swapping the lit and shaded GC.
	XSegment top[2] = {{(short)x, (short)y, (short)(x + wd), (short)y},
		{(short)x, (short)y, (short)x, (short)(y + ht)}};
	XSegment bot[2] = {{(short)x, (short)(y + ht), (short)(x + wd), (short)(y + ht)},
		{(short)(x + wd), (short)y, (short)(x + wd), (short)(y + ht)}};
	XDrawSegments(dpy, w, lit, top, 2);
	XDrawSegments(dpy, w, shade, bot, 2);
}

void DrawIconRelief(Window win, int wd, int ht)
{
	// Two nested rings, the second a pixel further in on all sides. The colours are those set_gcs
	// chose last, so RedrawIcon sets them before the picture is drawn.
	for (int k = 0; k < 2; k++)
	{
		relief(win, IconReliefGC, IconShadowGC, k, k, wd - 2 * k, ht - 2 * k);
	}
}

void RedrawHScrollbar(void)
{
	if (!h_scroll_bar || !dpy)
	{
		return;
	}
	XClearWindow(dpy, h_scroll_bar);
	// The thumb moves in the length left between the two arrows. With Width 307, bar_width 9 and a
	// sheet of 607, span is 289; offset 300 puts the thumb at 142, and 145 is passed as the
	// distance to its far edge.
	int span = Width - 2 * bar_width;
	relief(h_scroll_bar, ReliefGC, ShadowGC, icon_win_x * span / icon_win_width, 0,
		Width * span / icon_win_width - 1, bar_width - 1);
}

void RedrawVScrollbar(void)
{
	if (!v_scroll_bar || !dpy)
	{
		return;
	}
	XClearWindow(dpy, v_scroll_bar);
	int span = Height - 2 * bar_width;
	relief(v_scroll_bar, ReliefGC, ShadowGC, 0, icon_win_y * span / icon_win_height, bar_width - 1,
		Height * span / icon_win_height - 1);
}

// A triangle outline in a bar_width square pointing to dir; the lit edges are the base on the left or top
// and the upper (or left) slanted edge, each drawn twice, on the edge and a pixel inside.
static void arrow(Window w, int dir, bool pressed)
{
	// The buttons of a hidden bar were never created and are None, so there is nothing to draw on.
	if (!w)
	{
		return;
	}
	// Swapping the two GCs makes a held button look pushed in.
	GC rgc = pressed ? ShadowGC : ReliefGC, sgc = pressed ? ReliefGC : ShadowGC;
	// m is the last pixel of the square and c the middle where the tip lies: a bar_width of 9
	// gives 8 and 4.
	int m = bar_width - 1, c = m / 2;
	for (int k = 0; k < 2; k++)
	{
		switch (dir)
		{
		case DIR_LEFT:
			XDrawLine(dpy, w, rgc, k, c, m - k, k);
			XDrawLine(dpy, w, sgc, k, c, m - k, m - k);
			XDrawLine(dpy, w, sgc, m - k, k, m - k, m - k);
			break;
		case DIR_RIGHT:
			XDrawLine(dpy, w, rgc, k, k, k, m - k);
			XDrawLine(dpy, w, rgc, k, k, m - k, c);
			XDrawLine(dpy, w, sgc, k, m - k, m - k, c);
			break;
		case DIR_TOP:
			XDrawLine(dpy, w, rgc, c, k, k, m - k);
			XDrawLine(dpy, w, sgc, c, k, m - k, m - k);
			XDrawLine(dpy, w, sgc, k, m - k, m - k, m - k);
			break;
		case DIR_BOTTOM:
			XDrawLine(dpy, w, rgc, k, k, m - k, k);
			XDrawLine(dpy, w, rgc, k, k, c, m - k);
			XDrawLine(dpy, w, sgc, m - k, k, c, m - k);
			break;
		}
	}
}

static void redraw_arrows(void)
{
	// With a hidden bar, Pressed and a button can both be None and compare equal; arrow returns
	// early for such a window.
	arrow(l_button, DIR_LEFT, Pressed == l_button);
	arrow(r_button, DIR_RIGHT, Pressed == r_button);
	arrow(t_button, DIR_TOP, Pressed == t_button);
	arrow(b_button, DIR_BOTTOM, Pressed == b_button);
}

void RedrawWindow(XEvent *evp)
{
	// A null event asks for a full repaint, so Expose events still queued for the main window are
	// dropped, as everything they would repaint is drawn below.
	if (!evp)
	{
		XEvent dummy;
		while (XCheckTypedWindowEvent(dpy, main_win, Expose, &dummy))
		{
		}
	}
	// The frame starts 2 pixels outside holder_win and has its GCs swapped to look sunken. The
	// outermost one further down uses them in normal order and looks raised.
	relief(main_win, ShadowGC, ReliefGC, margin1, margin1, Width + 3, Height + 3);
	if (h_scroll_bar)
	{
		relief(main_win, ShadowGC, ReliefGC, margin1, margin1 + Height + margin2 + 4, Width + 3, bar_width + 3);
	}
	if (v_scroll_bar)
	{
		relief(main_win, ShadowGC, ReliefGC, margin1 + Width + margin2 + 4, margin1, bar_width + 3, Height + 3);
	}
	relief(main_win, ReliefGC, ShadowGC, 0, 0, Width + h_margin - 1, Height + v_margin - 1);
	RedrawHScrollbar();
	RedrawVScrollbar();
	redraw_arrows();
	// For a real exposure the icons are left out, since the icon windows select Expose themselves.
	if (!evp)
	{
		for (icon_info *i = Head; i; i = i->next)
		{
			if (window_cond(i))
			{
				RedrawIcon(i, redraw_flag, nullptr);
			}
		}
	}
}

// The title text of an item, in parentheses while iconified.
static std::string label_of(icon_info *item)
{
	// A std::string must not be built from a null pointer, so an item without a name gets an empty
	// title.
	std::string n = item->name ? item->name : "";
	if (item->flags.is_iconified && !iconified_has_normal_title)
	{
		return "(" + n + ")";
	}
	return n;
}

static void set_gcs(bool hi)
{
	// These GCs are shared by all items. RedrawIcon switches them to the highlight colours for one
	// item and back again before it returns.
	XSetForeground(dpy, NormalGC, hi ? act_icon_fore_pix : icon_fore_pix);
	XSetBackground(dpy, NormalGC, hi ? act_icon_back_pix : icon_back_pix);
	XSetForeground(dpy, IconReliefGC, hi ? act_icon_hilite_pix : icon_hilite_pix);
	XSetForeground(dpy, IconShadowGC, hi ? act_icon_shadow_pix : icon_shadow_pix);
}

void RedrawIcon(icon_info *item, int f, XEvent *evp)
{
	if (!dpy || !item || !item->IconWin)
	{
		return;
	}
	// Bit 1 of f stands for the picture and bit 2 for the title. An exposure of the picture window
	// says nothing about the title, so that bit is dropped.
	if (evp && evp->xany.window == item->icon_pixmap_w)
	{
		f &= 1;
	}
	bool hi = item == Hilite;
	set_gcs(hi);
	// an exposure clips only the drawing of the window it came for
	XEvent *pic_ev = evp && evp->xany.window == item->icon_pixmap_w ? evp : nullptr;
	XEvent *title_ev = evp && evp->xany.window == item->IconWin ? evp : nullptr;
	if (f & 1)
	{
		DrawPicture(item, NormalGC, pic_ev);
	}
	// This changes no pixels by itself; it sets the colour that the clearing calls below fill
	// with, so it has to come before them.
	XSetWindowBackground(dpy, item->IconWin, hi ? act_icon_back_pix : icon_back_pix);
	if (f & 2)
	{
		int w = max_icon_width + icon_relief, h = max_icon_height + icon_relief;
		int R = title_relief();
		int tr = item->flags.is_iconified ? iconified_title_relief : normal_title_relief;
		std::string label = label_of(item);
		int tw = TlocaleTextWidth(Ffont, &label[0], (int)label.size());
		// A title wider than the cell would get a negative x; the lower limit starts it just
		// inside the relief so that its beginning stays readable.
		int x = std::max((w - tw) / 2, tr + 2);
		int th = 2 * R + font_height + 2;
		int ww = w;
		if (hi)
		{
			// The highlighted title widens to show its full text and is raised so that neighbours
			// do not cover it. In a cell of 52 with a text of 80 and relief 2, ww is 88 and the
			// window moves left by 18, overhanging 18 on both sides.
			XRaiseWindow(dpy, item->IconWin);
			ww = std::max(tw + 2 * tr + 4, w);
			XMoveResizeWindow(dpy, item->IconWin, item->x + std::min(w - tw - 8, 0) / 2, item->y + h, ww, th);
		}
		else
		{
			// Also takes a title that was highlighted before back to the width of its cell.
			XMoveResizeWindow(dpy, item->IconWin, item->x, item->y + h, w, th);
		}
		Region clip = nullptr;
		if (title_ev)
		{
			XRectangle er = {(short)title_ev->xexpose.x, (short)title_ev->xexpose.y,
				(unsigned short)title_ev->xexpose.width, (unsigned short)title_ev->xexpose.height};
			clip = XCreateRegion();
			XUnionRectWithRegion(&er, clip, clip);
			XClearArea(dpy, item->IconWin, er.x, er.y, er.width, er.height, False);
		}
		else
		{
			XClearWindow(dpy, item->IconWin);
		}
		TwinString->clip_region = clip;
		TwinString->flags.has_clip_region = clip != nullptr;
		if (clip)
		{
			XSetRegion(dpy, NormalGC, clip); // core fonts draw through the GC's clip
		}
		TwinString->str = &label[0];
		TwinString->win = item->IconWin;
		TwinString->gc = NormalGC;
		TwinString->x = x;
		TwinString->y = R + font_ascent + 1;
		int cs = hi ? IconHicolorset : Iconcolorset;
		TwinString->flags.has_colorset = cs >= 0;
		TwinString->colorset = cs >= 0 ? &Colorset[cs] : nullptr;
		TlocaleDrawString(dpy, Ffont, TwinString, 0);
		// The text belongs to the local label, so the pointer is cleared before label goes away
		// and TwinString outlives it.
		TwinString->str = nullptr;
		if (clip)
		{
			XDestroyRegion(clip);
			// NormalGC serves other titles and pictures too; a clip left in it would cut their
			// drawing.
			XSetClipMask(dpy, NormalGC, None);
		}
		TwinString->clip_region = nullptr;
		TwinString->flags.has_clip_region = 0;
		// Relief thickness and direction are chosen apart for iconified and normal titles. One
		// ring is drawn per pixel of thickness, and none at zero.
		bool sunk = item->flags.is_iconified ? iconified_title_inverted_relief : normal_title_inverted_relief;
		for (int k = 0; k < tr; k++)
		{
			relief(item->IconWin, sunk ? IconShadowGC : IconReliefGC, sunk ? IconReliefGC : IconShadowGC, k, k,
				ww - 1 - 2 * k, th - 1 - 2 * k);
		}
	}
	if (hi)
	{
		set_gcs(false);
		XSetWindowBackground(dpy, item->IconWin, icon_back_pix);
	}
}

void CreateIconWindow(icon_info *item)
{
	// An item that already has a title window is left alone, so a repeated call does not create a
	// second one.
	if (!dpy || item->IconWin)
	{
		return;
	}
	XSetWindowAttributes a;
	a.background_pixel = icon_back_pix;
	a.border_pixel = 0;
	a.colormap = Pcmap;
	a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
		KeyPressMask;
	int w = max_icon_width + icon_relief;
	item->IconWin = XCreateWindow(dpy, icon_win, 0, 0, w, 2 * title_relief() + font_height + 2, 0, Pdepth,
		InputOutput, Pvisual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
	// Property changes on the client window are asked for so that a later change of its hints can
	// be noticed.
	XSelectInput(dpy, item->id, PropertyChangeMask);
	// Must be read before CreatePictureWindow, which chooses the picture source from these hints.
	// The new windows stay unmapped until mapicons.
	item->wmhints = XGetWMHints(dpy, item->id);
	CreatePictureWindow(item, icon_back_pix);
}

static Pixel pick(int cs, int which, const char *name)
{
	// A colour set takes precedence; the colour name is looked up only when cs is negative.
	if (cs >= 0)
	{
		colorset_t *c = &Colorset[cs];
		return which == 0 ? c->fg : which == 1 ? c->bg : which == 2 ? c->hilite : c->shadow;
	}
	return GetColor(name);
}

static void icon_pixels(void)
{
	// The background comes first because without a colour set the highlight and shadow are
	// computed from it. The same order holds in the two methods that follow.
	icon_back_pix = pick(Iconcolorset, 1, IconBack);
	icon_fore_pix = pick(Iconcolorset, 0, IconFore);
	icon_hilite_pix = Iconcolorset >= 0 ? Colorset[Iconcolorset].hilite : GetHilite(icon_back_pix);
	icon_shadow_pix = Iconcolorset >= 0 ? Colorset[Iconcolorset].shadow : GetShadow(icon_back_pix);
}

static void act_icon_pixels(void)
{
	act_icon_back_pix = pick(IconHicolorset, 1, ActIconBack);
	act_icon_fore_pix = pick(IconHicolorset, 0, ActIconFore);
	act_icon_hilite_pix = IconHicolorset >= 0 ? Colorset[IconHicolorset].hilite : GetHilite(act_icon_back_pix);
	act_icon_shadow_pix = IconHicolorset >= 0 ? Colorset[IconHicolorset].shadow : GetShadow(act_icon_back_pix);
}

static void box_pixels(void)
{
	fore_pix = pick(colorset, 0, Fore);
	back_pix = pick(colorset, 1, Back);
	hilite_pix = colorset >= 0 ? Colorset[colorset].hilite : GetHilite(back_pix);
	shadow_pix = colorset >= 0 ? Colorset[colorset].shadow : GetShadow(back_pix);
}

static Window make_child(Window parent, int x, int y, int w, int h, long mask, int gravity)
{
	XSetWindowAttributes a;
	a.background_pixel = back_pix;
	a.border_pixel = fore_pix;
	a.colormap = Pcmap;
	a.event_mask = mask;
	// The gravity makes the server keep the child at its edge when the main window is resized.
	// HandleConfigure relies on this and changes the length of the bars but not their place.
	a.win_gravity = gravity;
	// X refuses windows with a zero side, which a narrow view with wide arrows could ask for.
	return XCreateWindow(dpy, parent, x, y, std::max(w, 1), std::max(h, 1), 0, Pdepth, InputOutput, Pvisual,
		CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWWinGravity, &a);
}

void CreateWindow(void)
{
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	Ffont = TlocaleLoadFont(dpy, font_string, MyName);
	if (!Ffont)
	{
		fprintf(stderr, "%s: No fonts available, exiting\n", MyName);
		exit(1);
	}
	// The real font metrics replace the starting values before ComputeSizes runs, because the cell
	// height includes the font height.
	font_height = Ffont->height;
	font_ascent = Ffont->ascent;
	ComputeSizes();
	XSizeHints hints;
	memset(&hints, 0, sizeof(hints));
	hints.flags = PMinSize | PResizeInc | PWinGravity | PBaseSize;
	// The minimum is one cell and the base is zero cells, so the sizes a window manager offers are
	// base plus whole cells and match the Width and Height formulas.
	hints.min_width = UWidth + interval + h_margin - 1;
	hints.min_height = UHeight + interval + v_margin - 1;
	hints.base_width = h_margin + interval - 1;
	hints.base_height = v_margin + interval - 1;
	hints.width_inc = UWidth;
	hints.height_inc = UHeight;
	hints.win_gravity = NorthWestGravity;
	int x = 0, y = 0;
	// A coordinate not above -100000 counts as not given and becomes 0; if neither is given, no
	// position is put into the hints.
	if (geom_x > -100000 || geom_y > -100000)
	{
		x = geom_x > -100000 ? geom_x : 0;
		y = geom_y > -100000 ? geom_y : 0;
		if (xneg)
		{
			// A negative geometry counts from the far edge: on a screen of 1920 with geom_x -10
			// and main_width 346, x is 1564. The gravity names the matching corner so that the
			// window manager's border is allowed for there.
			x = DisplayWidth(dpy, screen) + geom_x - main_width;
			hints.win_gravity = NorthEastGravity;
		}
		if (yneg)
		{
			y = DisplayHeight(dpy, screen) + geom_y - main_height;
			hints.win_gravity = xneg ? SouthEastGravity : SouthWestGravity;
		}
		hints.flags |= USPosition;
		hints.x = x;
		hints.y = y;
		// the window manager reads which screen the position is meant for from the hints
		TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &hints);
	}
	// With just black and white the highlight is shown by swapping foreground and background;
	// colour sets and names are not consulted.
	if (DefaultDepth(dpy, screen) < 2)
	{
		back_pix = icon_back_pix = act_icon_fore_pix = hilite_pix = icon_hilite_pix = act_icon_shadow_pix =
			WhitePixel(dpy, screen);
		fore_pix = icon_fore_pix = act_icon_back_pix = shadow_pix = icon_shadow_pix = act_icon_hilite_pix =
			BlackPixel(dpy, screen);
	}
	else
	{
		box_pixels();
		icon_pixels();
		act_icon_pixels();
	}
	XSetWindowAttributes a;
	a.background_pixel = back_pix;
	// Border and colormap are given explicitly because a window whose depth or visual differs from
	// its parent's is refused with BadMatch without them.
	a.border_pixel = 0;
	a.colormap = Pcmap;
	main_win = XCreateWindow(dpy, Root, x, y, main_width, main_height, 0, Pdepth, InputOutput, Pvisual,
		CWBackPixel | CWBorderPixel | CWColormap, &a);
	// With this protocol the window manager sends a message when the box is closed instead of
	// cutting its connection.
	XSetWMProtocols(dpy, main_win, &wm_del_win, 1);
	XSelectInput(dpy, main_win, KeyPressMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
		StructureNotifyMask);
	XTextProperty name;
	if (XStringListToTextProperty(&MyName, 1, &name) == 0)
	{
		// Without its name the box cannot be told apart by the window manager: end here.
		fprintf(stderr, "%s: cannot allocate window name\n", MyName);
		exit(1);
	}
	XClassHint ch;
	ch.res_name = MyName;
	ch.res_class = (char *)"TarqIconBox";
	XSetWMProperties(dpy, main_win, &name, &name, nullptr, 0, &hints, nullptr, &ch);
	XFree(name.value);
	holder_win = make_child(main_win, margin1 + 2, margin1 + 2, main_width - h_margin, main_height - v_margin, 0,
		NorthWestGravity);
	// StructureNotifyMask reports moves of the sheet to HandleConfigure, which needs them when the
	// background is transparent.
	icon_win = make_child(holder_win, -icon_win_x, -icon_win_y, icon_win_width, icon_win_height,
		StructureNotifyMask, NorthWestGravity);
	XGCValues gcv;
	gcv.foreground = hilite_pix;
	gcv.background = back_pix;
	ReliefGC = XCreateGC(dpy, main_win, GCForeground | GCBackground, &gcv);
	gcv.foreground = shadow_pix;
	ShadowGC = XCreateGC(dpy, main_win, GCForeground | GCBackground, &gcv);
	gcv.foreground = icon_hilite_pix;
	gcv.background = icon_back_pix;
	IconReliefGC = XCreateGC(dpy, main_win, GCForeground | GCBackground, &gcv);
	gcv.foreground = icon_shadow_pix;
	IconShadowGC = XCreateGC(dpy, main_win, GCForeground | GCBackground, &gcv);
	gcv.foreground = icon_fore_pix;
	unsigned long m = GCForeground | GCBackground;
	// A font without a core font structure has no font id to give to the GC, so the GC keeps its
	// default font.
	if (Ffont->font)
	{
		gcv.font = Ffont->font->fid;
		m |= GCFont;
	}
	NormalGC = XCreateGC(dpy, main_win, m, &gcv);
	TlocaleAllocateWinString(&TwinString);
	// This has to wait until NormalGC exists, as both branches pass it on.
	if (colorset >= 0)
	{
		SetWindowBackground(dpy, icon_win, icon_win_width, icon_win_height, &Colorset[colorset], Pdepth, NormalGC,
			True);
		SetWindowBackground(dpy, holder_win, main_width - h_margin, main_height - v_margin, &Colorset[colorset],
			Pdepth, NormalGC, True);
		SetWindowBackground(dpy, main_win, main_width, main_height, &Colorset[colorset], Pdepth, NormalGC, True);
	}
	else
	{
		Pixmap back;
		if (GetBackPixmap(&back, NormalGC))
		{
			XSetWindowBackgroundPixmap(dpy, icon_win, back);
		}
		// The server keeps its own reference to a background pixmap, so the id can be freed at
		// once. GetBackPixmap leaves None when it finds no file, which makes this test valid on
		// failure.
		if (back)
		{
			XFreePixmap(dpy, back);
		}
	}
	long bar_mask = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask;
	if (!(local_flags & HIDE_H))
	{
		// The bar sits 2 pixels inside the frame that RedrawWindow draws at margin2 + 4, and is
		// shortened by bar_width at both ends to leave room for the arrows. When hidden, the three
		// ids stay None and other methods test for that.
		int by = margin1 + Height + margin2 + 6;
		h_scroll_bar = make_child(main_win, margin1 + bar_width + 2, by, Width - 2 * bar_width, bar_width, bar_mask,
			SouthWestGravity);
		l_button = make_child(main_win, margin1 + 2, by, bar_width, bar_width, bar_mask | LeaveWindowMask,
			SouthWestGravity);
		r_button = make_child(main_win, margin1 + Width - bar_width + 2, by, bar_width, bar_width,
			bar_mask | LeaveWindowMask, SouthEastGravity);
	}
	if (!(local_flags & HIDE_V))
	{
		int bx = margin1 + Width + margin2 + 6;
		v_scroll_bar = make_child(main_win, bx, margin1 + bar_width + 2, bar_width, Height - 2 * bar_width, bar_mask,
			NorthEastGravity);
		t_button = make_child(main_win, bx, margin1 + 2, bar_width, bar_width, bar_mask | LeaveWindowMask,
			NorthEastGravity);
		b_button = make_child(main_win, bx, margin1 + Height - bar_width + 2, bar_width, bar_width,
			bar_mask | LeaveWindowMask, SouthEastGravity);
	}
}

void change_colorset(int n)
{
	// n names a colour set whose contents changed; it does not select a new one. The tests below
	// are independent because one set may serve the box, the icons and the highlight at once.
	if (n < 0)
	{
		return;
	}
	if (n == colorset)
	{
		// Pixels are refreshed first, since the backgrounds and GCs below are set from them.
		box_pixels();
		SetWindowBackground(dpy, main_win, main_width, main_height, &Colorset[n], Pdepth, NormalGC, True);
		SetWindowBackground(dpy, icon_win, icon_win_width, icon_win_height, &Colorset[n], Pdepth, NormalGC, True);
		SetWindowBackground(dpy, holder_win, main_width - h_margin, main_height - v_margin, &Colorset[n], Pdepth,
			NormalGC, True);
		for (Window w : {h_scroll_bar, v_scroll_bar, l_button, r_button, t_button, b_button})
		{
			if (w)
			{
				XSetWindowBackground(dpy, w, back_pix);
				XClearArea(dpy, w, 0, 0, 0, 0, True);
			}
		}
		XSetForeground(dpy, ReliefGC, hilite_pix);
		XSetForeground(dpy, ShadowGC, shadow_pix);
		XClearArea(dpy, main_win, 0, 0, 0, 0, True);
	}
	if (n == Iconcolorset)
	{
		icon_pixels();
		set_gcs(false);
		for (icon_info *i = Head; i; i = i->next)
		{
			// The highlighted item takes its colours from IconHicolorset, so it is left to the
			// last branch.
			if (i != Hilite && window_cond(i))
			{
				RedrawIcon(i, redraw_flag, nullptr);
			}
		}
	}
	if (n == IconHicolorset)
	{
		act_icon_pixels();
		if (Hilite && window_cond(Hilite))
		{
			RedrawIcon(Hilite, redraw_flag, nullptr);
		}
	}
}

int build_animation(icon_info *item, const TarqPacket *packet, char **text)
{
	*text = nullptr;
	// Only packets that carry both rectangles (the frame and the icon place) can be animated.
	if (packet->size - TARQ_PACKET_HEADER_SIZE < 11)
	{
		return 0;
	}
	// The body is read up to index 10 here, hence the minimum of 11 words.
	const unsigned long *b = packet->body;
	int X = item->x, Y = item->y;
	if (dpy)
	{
		Window child;
		// The animation runs on the root window, so the cell position is translated from sheet to
		// root coordinates. Without a display the sheet position is used.
		XTranslateCoordinates(dpy, icon_win, Root, item->x, item->y, &X, &Y, &child);
	}
	long fx = (long)b[7], fy = (long)b[8], fw = (long)b[9], fh = (long)b[10];
	char buf[128];
	// The first rectangle is where the animation starts: from frame to icon when iconifying, from
	// icon to frame when restoring.
	if (item->flags.is_iconified)
	{
		snprintf(buf, sizeof(buf), " %ld %ld %ld %ld %d %d %d %d", fx, fy, fw, fh, X, Y, item->icon_w, item->icon_h);
	}
	else
	{
		snprintf(buf, sizeof(buf), " %d %d %d %d %ld %ld %ld %ld", X, Y, item->icon_w, item->icon_h, fx, fy, fw, fh);
	}
	std::string s = std::string(AnimCommand) + buf;
	// A command over the limit is dropped whole rather than sent cut off; text stays null and 0 is
	// returned. Otherwise the caller has to free text.
	if (s.size() > MAX_MODULE_INPUT_TEXT_LEN)
	{
		fprintf(stderr, "[%s] animation command too long (%zu bytes), not sent\n", MyName, s.size());
		return 0;
	}
	*text = strdup(s.c_str());
	return 1;
}

void animate(icon_info *item, const TarqPacket *packet)
{
	if (!AnimCommand || !*AnimCommand)
	{
		return;
	}
	// While the box is shaded its icons are not on view; for a swallowed box the state of the
	// swallowing window counts instead.
	if (Swallowed ? SwallowerShaded : Shaded)
	{
		return;
	}
	int cx, cy;
	Window child = None;
	// The centre of the icon is looked up in main_win. If no child window lies there, for instance
	// because the icon is scrolled beyond the box, the animation is skipped.
	XTranslateCoordinates(dpy, icon_win, main_win, item->x + item->icon_w / 2, item->y + item->icon_h / 2, &cx, &cy,
		&child);
	if (child == None)
	{
		return;
	}
	char *text;
	if (build_animation(item, packet, &text))
	{
		SendText(fd, text, 0);
		free(text);
	}
}

void HandleScrollEvent(XEvent *ev)
{
	Window w = ev->xany.window;
	switch (ev->type)
	{
	case ButtonPress:
		// Pressing on a bar just starts a drag; scrolling begins with the first motion or with the
		// release.
		if (w == h_scroll_bar)
		{
			motion = 2;
		}
		else if (w == v_scroll_bar)
		{
			motion = 1;
		}
		else if (w && (w == l_button || w == r_button || w == t_button || w == b_button))
		{
			Pressed = w;
			redraw_arrows();
		}
		break;
	case MotionNotify:
		if (motion == 2 && w == h_scroll_bar)
		{
			// The pointer position in the bar is scaled up to the sheet: x 100 with a sheet of 607
			// and a view of 307 gives 197. HScroll limits the result.
			HScroll(ev->xmotion.x * icon_win_width / Width);
		}
		else if (motion == 1 && w == v_scroll_bar)
		{
			VScroll(ev->xmotion.y * icon_win_height / Height);
		}
		break;
	case ButtonRelease:
		if (motion == 2 && w == h_scroll_bar)
		{
			HScroll(ev->xbutton.x * icon_win_width / Width);
		}
		else if (motion == 1 && w == v_scroll_bar)
		{
			VScroll(ev->xbutton.y * icon_win_height / Height);
		}
		motion = 0;
		// An arrow acts on release, and by one cell. Leaving the button clears Pressed, so
		// dragging off before letting go cancels the step.
		if (Pressed && w == Pressed)
		{
			if (w == l_button)
			{
				HScroll(icon_win_x - UWidth);
			}
			else if (w == r_button)
			{
				HScroll(icon_win_x + UWidth);
			}
			else if (w == t_button)
			{
				VScroll(icon_win_y - UHeight);
			}
			else if (w == b_button)
			{
				VScroll(icon_win_y + UHeight);
			}
		}
		if (Pressed)
		{
			// Cleared before redrawing, because redraw_arrows reads Pressed to choose the look.
			Pressed = None;
			redraw_arrows();
		}
		break;
	case LeaveNotify:
		if (w && w == Pressed)
		{
			Pressed = None;
			redraw_arrows();
		}
		break;
	case Expose:
		redraw_arrows();
		break;
	}
}

static bool transparent_box(void)
{
	if (colorset < 0)
	{
		return false;
	}
	colorset_t *c = &Colorset[colorset];
	// These backgrounds depend on where the window lies, so a plain move is enough to make them
	// stale.
	return c->pixmap == ParentRelative || c->pixmap_type == PIXMAP_ROOT_TINTED ||
		c->pixmap_type == PIXMAP_ROOT_PLAIN;
}

void HandleConfigure(XEvent *ev)
{
	if (ev->xconfigure.window == icon_win && !transparent_box())
	{
		return;
	}
	Window root;
	int x, y;
	unsigned int w, h, bw, depth;
	// The current size is asked from the server because queued events may carry older ones;
	// further events of the same resize then find nothing to do.
	if (!XGetGeometry(dpy, main_win, &root, &x, &y, &w, &h, &bw, &depth))
	{
		return;
	}
	if (ready && ((int)w != main_width || (int)h != main_height))
	{
		main_width = (int)w;
		main_height = (int)h;
		int oldW = Width, oldH = Height;
		// The inverse of ComputeSizes, rounded down to whole cells and never below one: (346 - 39
		// - 8 + 1) / 60 is 5 columns.
		num_columns = std::max((main_width - h_margin - interval + 1) / UWidth, 1);
		num_rows = std::max((main_height - v_margin - interval + 1) / UHeight, 1);
		Width = UWidth * num_columns + interval - 1;
		Height = UHeight * num_rows + interval - 1;
		XMoveResizeWindow(dpy, holder_win, margin1 + 2, margin1 + 2, std::max(main_width - h_margin, 1),
			std::max(main_height - v_margin, 1));
		if (h_scroll_bar)
		{
			XResizeWindow(dpy, h_scroll_bar, std::max(Width - 2 * bar_width, 1), bar_width);
		}
		if (v_scroll_bar)
		{
			XResizeWindow(dpy, v_scroll_bar, bar_width, std::max(Height - 2 * bar_width, 1));
		}
		int dx, dy;
		GetIconwinSize(&dx, &dy);
		// Icons laid out from the bottom or right should keep their place at that edge, so the
		// offset drops by as much as the view grew: 60 pixels more height lowers icon_win_y by 60.
		if (primary == DIR_BOTTOM || secondary == DIR_BOTTOM)
		{
			icon_win_y -= Height - oldH;
		}
		if (primary == DIR_RIGHT || secondary == DIR_RIGHT)
		{
			icon_win_x -= Width - oldW;
		}
		// Needs the new view and sheet sizes, so it follows both, and it must precede the move of
		// icon_win that uses the offsets.
		ClampOffsets();
		XMoveResizeWindow(dpy, icon_win, -icon_win_x, -icon_win_y, icon_win_width, icon_win_height);
		AdjustIconWindows();
		if (colorset >= 0)
		{
			change_colorset(colorset);
		}
		else
		{
			XClearWindow(dpy, main_win);
			RedrawWindow(nullptr);
		}
	}
	else if (ready && transparent_box() && (ev->xconfigure.send_event || ev->xconfigure.window == icon_win))
	{
		colorset_t *c = &Colorset[colorset];
		// An untinted ParentRelative background is followed by the server, so clearing is enough.
		// Other kinds are rendered again for the new position before clearing.
		if (c->pixmap == ParentRelative && c->tint_percent == 0)
		{
			XClearArea(dpy, icon_win, 0, 0, 0, 0, True);
		}
		else
		{
			SetWindowBackground(dpy, icon_win, icon_win_width, icon_win_height, c, Pdepth, NormalGC, False);
			XClearArea(dpy, icon_win, 0, 0, 0, 0, True);
		}
	}
}
