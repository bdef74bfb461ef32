// Pager windows: the drawable used while the configuration is read, the pager, desk, label, highlight, icon and balloon windows, and miniature geometry.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "TScreen.h"
#include "Tlocale.h"
#include "XUtil.h"
#include "pager.h"
#include "pager_layout.h"

// Builds the pager's X windows and works out where everything in them goes. initialize_viz_pager
// comes first and supplies a drawable and GCs for reading the configuration; initialize_pager then
// loads fonts and colours, computes the layout, replaces that drawable with the real window and
// calls create_desk for each desk. The layout results and pixels are shared globals, so they must
// be set before a desk is created. Later, draw_desk_background repaints a desk from its colorsets,
// UpdateWindowShape cuts the window's outline, and CalcGeom places single miniatures.
int label_h;
// Size of one desk's miniature without its label, as pager_layout returned it.
int desk_w, desk_h;
Window icon_win;
XSizeHints sizehints;
Pixmap default_pixmap;
Pixel fore_pix, back_pix, hi_pix;
TlocaleFont *Tfont, *TwindowFont;
TlocaleWinString *TwinString;
Atom wm_del_win;

namespace {

const char pager_name[] = "Tarq Pager";

// A negative number means no colorset, and one at or past nColorsets has no entry, so callers test
// this before they index Colorset.
bool has_colorset(int cs)
{
	return cs >= 0 && cs < nColorsets;
}

// Transparent sets get each window's own size as background size, while other sets are stretched
// across label and desk together.
bool is_transparent(int cs)
{
	return has_colorset(cs) &&
		(Colorset[cs].pixmap == ParentRelative ||
			(Colorset[cs].pixmap != None && (Colorset[cs].pixmap_type == 5 || Colorset[cs].pixmap_type == 6)));
}

GC new_gc(Window on, Pixel fore)
{
	XGCValues gcv;
	gcv.foreground = fore;
	return XCreateGC(dpy, on, GCForeground, &gcv);
}

// Every desk's windows and GCs.
void create_desk(int i)
{
	DeskInfo *d = &Desks[i];
	int cs = has_colorset(d->colorset) ? d->colorset : -1;
	int hcs = has_colorset(d->highcolorset) ? d->highcolorset : -1;
	// Desks are one pixel apart. A window 302 wide with 3 columns gives w = 100 and columns at 0,
	// 101 and 202; desk 4 falls in column 1 of row 1.
	int w = window_w / Columns;
	int h = window_h / Rows;
	int x = (w + 1) * (i % Columns);
	int y = (h + 1) * (i / Columns);
	bool core_label_font = uselabel && Tfont != NULL && Tfont->font != NULL;

	XGCValues gcv;
	unsigned long mask = GCForeground;
	gcv.foreground = cs >= 0 ? Colorset[cs].fg : fore_pix;
	// The font is set just when a core X font was loaded; without one, font->fid could not be
	// read. The same mask and font serve rvGC below.
	if (core_label_font)
	{
		gcv.font = Tfont->font->fid;
		mask |= GCFont;
	}
	d->NormalGC = XCreateGC(dpy, Scr.Pager_w, mask, &gcv);
	gcv.foreground = Pdepth < 2 ? fore_pix : (hcs >= 0 ? Colorset[hcs].bg : hi_pix);
	d->HiliteGC = XCreateGC(dpy, Scr.Pager_w, GCForeground, &gcv);
	if (hcs >= 0)
	{
		gcv.foreground = Colorset[hcs].fg;
	}
	else
	{
		// If highlight and foreground are the same colour, text in the foreground would vanish on
		// the highlight, so the background colour is used.
		gcv.foreground = (Pdepth < 2 || fore_pix == hi_pix) ? back_pix : fore_pix;
	}
	d->rvGC = XCreateGC(dpy, Scr.Pager_w, mask, &gcv);
	gcv.foreground = cs >= 0 ? Colorset[cs].fg : fore_pix;
	gcv.line_width = 1;
	gcv.line_style = use_dashed_separators ? LineOnOffDash : LineSolid;
	d->DashedGC = XCreateGC(dpy, Scr.Pager_w, GCForeground | GCLineWidth | GCLineStyle, &gcv);
	if (use_dashed_separators)
	{
		char dashes[2] = {4, 4};
		XSetDashes(dpy, d->DashedGC, 0, dashes, 2);
	}

	XSetWindowAttributes attr;
	unsigned long amask = CWBorderPixel | CWEventMask | CWColormap;
	attr.colormap = Pcmap;
	attr.border_pixel = cs >= 0 ? Colorset[cs].fg : fore_pix;
	if (cs >= 0 && Colorset[cs].pixmap != None)
	{
		attr.background_pixmap = Colorset[cs].pixmap;
		amask |= CWBackPixmap;
	}
	else
	{
		attr.background_pixel = cs >= 0 ? Colorset[cs].bg : (d->Dcolor ? GetColor(d->Dcolor) : back_pix);
		amask |= CWBackPixel;
	}
	attr.event_mask = ExposureMask | ButtonReleaseMask;
	// Starting at -1 lets the one-pixel border fall in the gap between desks, where it serves as
	// the separator. The title window spans label and desk and is the parent of the desk window.
	d->title_w = XCreateWindow(dpy, Scr.Pager_w, x - 1, y - 1, (unsigned)w, (unsigned)h, 1, (int)Pdepth,
		InputOutput, Pvisual, amask, &attr);

	amask = CWBorderPixel | CWEventMask | CWColormap;
	if (cs >= 0 && Colorset[cs].pixmap != None)
	{
		// No background for now; draw_desk_background sets the colorset's own further down.
		attr.background_pixmap = None;
		amask |= CWBackPixmap;
	}
	else if (d->bgPixmap != NULL)
	{
		attr.background_pixmap = d->bgPixmap->picture;
		amask |= CWBackPixmap;
	}
	else if (d->Dcolor != NULL)
	{
		attr.background_pixel = GetColor(d->Dcolor);
		amask |= CWBackPixel;
	}
	else if (PixmapBack != NULL)
	{
		attr.background_pixmap = PixmapBack->picture;
		amask |= CWBackPixmap;
	}
	else
	{
		attr.background_pixel = cs >= 0 ? Colorset[cs].bg : back_pix;
		amask |= CWBackPixel;
	}
	attr.event_mask = ExposureMask | ButtonMotionMask | ButtonPressMask | ButtonReleaseMask;
	// Covers all of the title window but the label strip. With label_h 16 and labels above, the
	// border lies at 15 and the desk begins at 16.
	d->w = XCreateWindow(dpy, d->title_w, -1, LabelsBelow ? -1 : label_h - 1, (unsigned)w, (unsigned)desk_h, 1,
		(int)Pdepth, InputOutput, Pvisual, amask, &attr);

	if (HilightDesks)
	{
		int pw = w / Scr.VxPages, ph = desk_h / Scr.VyPages;
		amask = CWColormap;
		if (hcs >= 0 && Colorset[hcs].pixmap != None)
		{
			attr.background_pixmap = None;
			amask |= CWBackPixmap;
		}
		else if (HilightPixmap != NULL)
		{
			attr.background_pixmap = HilightPixmap->picture;
			amask |= CWBackPixmap;
		}
		else
		{
			attr.background_pixel = hcs >= 0 ? Colorset[hcs].bg : hi_pix;
			amask |= CWBackPixel;
		}
		// Parked far outside the desk until it is given a page's position. X refuses a window of
		// size 0, so very small desks get at least 1.
		d->CPagerWin = XCreateWindow(dpy, d->w, -32768, -32768, (unsigned)(pw > 0 ? pw : 1),
			(unsigned)(ph > 0 ? ph : 1), 0, (int)Pdepth, InputOutput, Pvisual, amask, &attr);
		// Must come after CPagerWin exists, since it paints that window too.
		draw_desk_background(i, pw, ph);
		XMapRaised(dpy, d->CPagerWin);
	}
	else
	{
		draw_desk_background(i, 0, 0);
	}
	// The child is mapped before its parent, so both appear together.
	XMapRaised(dpy, d->w);
	XMapRaised(dpy, d->title_w);
}

} // namespace

// Provides something with the right depth and visual to create GCs on before the layout is known.
// The small window lies wholly off screen and is not mapped here.
void initialize_viz_pager(void)
{
	if (Pdefault)
	{
		Scr.Pager_w = Scr.Root;
	}
	else
	{
		XSetWindowAttributes attr;
		attr.background_pixmap = None;
		// A window whose depth or visual differs from its parent's needs its own border pixel and
		// colormap, or X rejects it with BadMatch.
		attr.border_pixel = 0;
		attr.colormap = Pcmap;
		Scr.Pager_w = XCreateWindow(dpy, Scr.Root, -10, -10, 10, 10, 0, (int)Pdepth, InputOutput, Pvisual,
			CWBackPixmap | CWBorderPixel | CWColormap, &attr);
	}
	// A GC is tied to a depth and screen, not to one window, so these stay usable after
	// initialize_pager destroys this window.
	Scr.NormalGC = XCreateGC(dpy, Scr.Pager_w, 0, NULL);
	XGCValues gcv;
	gcv.plane_mask = AllPlanes;
	Scr.MiniIconGC = tarqlib_XCreateGC(dpy, Scr.Pager_w, GCPlaneMask, &gcv);
	Scr.black = GetColor("Black");
	// ParentRelative is valid just when a window has its parent's depth; otherwise the pager gets
	// no background pixmap.
	default_pixmap = (Pdepth == (unsigned)DefaultDepth(dpy, (int)Scr.screen)) ? ParentRelative : None;
}

// Brings the borders, GCs and backgrounds of desk i into line with its colorsets. The page size is
// used for the highlight window alone, so 0 is fine when there is none.
void draw_desk_background(int i, int page_w, int page_h)
{
	DeskInfo *d = &Desks[i];
	int cs = has_colorset(d->colorset) ? d->colorset : -1;
	int hcs = has_colorset(d->highcolorset) ? d->highcolorset : -1;
	if (cs >= 0)
	{
		XSetWindowBorder(dpy, d->title_w, Colorset[cs].fg);
		XSetWindowBorder(dpy, d->w, Colorset[cs].fg);
		XSetForeground(dpy, d->NormalGC, Colorset[cs].fg);
		XSetForeground(dpy, d->DashedGC, Colorset[cs].fg);
		bool transparent = is_transparent(cs);
		if (uselabel)
		{
			SetWindowBackground(dpy, d->title_w, desk_w, transparent ? label_h : desk_h + label_h, &Colorset[cs],
				Pdepth, Scr.NormalGC, True);
		}
		if (label_h != 0 && !LabelsBelow && !transparent)
		{
			// Shifts the background up by the label height so that it carries on from the title
			// window: with label 16 and desk 100, a picture 116 high shows from row 16. With
			// labels below, the desk is at the top and needs no shift.
			SetWindowBackgroundWithOffset(dpy, d->w, 0, -label_h, desk_w, desk_h + label_h, &Colorset[cs], Pdepth,
				Scr.NormalGC, True);
		}
		else
		{
			SetWindowBackground(dpy, d->w, desk_w, transparent ? desk_h : desk_h + label_h, &Colorset[cs], Pdepth,
				Scr.NormalGC, True);
		}
	}
	// Clears even without a colorset and sends an Expose event, so that the contents are drawn
	// again over the new background.
	XClearArea(dpy, d->w, 0, 0, 0, 0, True);
	if (hcs >= 0)
	{
		XSetForeground(dpy, d->HiliteGC, Colorset[hcs].bg);
		XSetForeground(dpy, d->rvGC, Colorset[hcs].fg);
		if (HilightDesks && d->CPagerWin != None)
		{
			SetWindowBackground(dpy, d->CPagerWin, page_w, page_h, &Colorset[hcs], Pdepth, Scr.NormalGC, True);
		}
	}
	if (uselabel)
	{
		XClearArea(dpy, d->title_w, 0, 0, 0, 0, True);
	}
}

void initialize_balloon_window(void)
{
	if (!ShowBalloons)
	{
		Scr.balloon_w = None;
		return;
	}
	XSetWindowAttributes attr;
	// Keeps the window manager from framing or placing the balloon.
	attr.override_redirect = True;
	attr.event_mask = ExposureMask;
	attr.colormap = Pcmap;
	attr.border_pixel = 0;
	attr.background_pixel = 0;
	Scr.balloon_w = XCreateWindow(dpy, Scr.Root, 0, 0, 1, 1, (unsigned)BalloonBorderWidth, (int)Pdepth, InputOutput,
		Pvisual, CWOverrideRedirect | CWEventMask | CWColormap | CWBorderPixel | CWBackPixel, &attr);
	Scr.balloon_gc = XCreateGC(dpy, Scr.balloon_w, 0, NULL);
	// Starts with the setting for the open pager; icon packets about the pager's own window switch
	// it later.
	ShowBalloons = ShowPagerBalloons;
}

void initialize_pager(void)
{
	XSetErrorHandler(TarqErrorHandler);
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

	Tfont = TlocaleLoadFont(dpy, font_string, MyName);
	// A height of 0 stands for no labels throughout, so the layout sums need no special case.
	label_h = (uselabel && Tfont != NULL) ? Tfont->height + 2 : 0;
	TlocaleAllocateWinString(&TwinString);
	if (!TShapesSupported)
	{
		ShapeLabels = 0;
	}
	if (smallFont != NULL)
	{
		TwindowFont = TlocaleLoadFont(dpy, smallFont, MyName);
	}
	fore_pix = GetColor(PagerFore);
	back_pix = GetColor(PagerBack);
	hi_pix = GetColor(HilightC);

	if (has_colorset(windowcolorset))
	{
		win_back_pix = Colorset[windowcolorset].bg;
		win_fore_pix = Colorset[windowcolorset].fg;
		win_pix_set = 1;
	}
	else if (WindowBack != NULL && WindowFore != NULL)
	{
		// A colorset goes first, and plain colours count when both are given. With neither,
		// win_pix_set stays as it was and windows take the colours in their packets.
		win_back_pix = GetColor(WindowBack);
		win_fore_pix = GetColor(WindowFore);
		win_pix_set = 1;
	}
	if (has_colorset(activecolorset))
	{
		win_hi_back_pix = Colorset[activecolorset].bg;
		win_hi_fore_pix = Colorset[activecolorset].fg;
		win_hi_pix_set = 1;
	}
	else if (WindowHiBack != NULL && WindowHiFore != NULL)
	{
		win_hi_back_pix = GetColor(WindowHiBack);
		win_hi_fore_pix = GetColor(WindowHiFore);
		win_hi_pix_set = 1;
	}
	if (Pdepth < 2)
	{
		static const char g_bits[] = {0x02, 0x01};
		static const char l_g_bits[] = {0x08, 0x02};
		static const char s_g_bits[] = {0x01, 0x02, 0x04, 0x08};
		Scr.gray_pixmap = XCreatePixmapFromBitmapData(dpy, Scr.Root, (char *)g_bits, 2, 2, fore_pix, back_pix, Pdepth);
		Scr.light_gray_pixmap =
			XCreatePixmapFromBitmapData(dpy, Scr.Root, (char *)l_g_bits, 4, 2, fore_pix, back_pix, Pdepth);
		Scr.sticky_gray_pixmap =
			XCreatePixmapFromBitmapData(dpy, Scr.Root, (char *)s_g_bits, 4, 4, fore_pix, back_pix, Pdepth);
	}

	// Counts the page dividers, one fewer than the pages: VxMax 3840 on a display 1920 wide gives
	// n = 2, hence three pages across.
	int n = Scr.VxMax / Scr.MyDisplayWidth;
	int m = Scr.VyMax / Scr.MyDisplayHeight;
	PagerLayoutIn in = {ndesks, Rows, Columns, label_h, n + 1, m + 1, Scr.VWidth, Scr.VHeight, Scr.VScale, window_w,
		window_h};
	PagerLayout lay;
	pager_layout(&in, &lay);
	// The layout may settle rows, columns and sizes differently from the configuration, so its
	// answers replace the globals before anything uses them.
	Rows = lay.rows;
	Columns = lay.columns;
	window_w = lay.window_w;
	window_h = lay.window_h;
	desk_w = lay.desk_w;
	desk_h = lay.desk_h;
	sizehints.flags = PMinSize | PResizeInc | PBaseSize | PWinGravity;
	sizehints.min_width = sizehints.min_height = 1;
	sizehints.width_inc = lay.width_inc;
	sizehints.height_inc = lay.height_inc;
	sizehints.base_width = lay.base_width;
	sizehints.base_height = lay.base_height;
	sizehints.win_gravity = NorthWestGravity;

	if (is_transient)
	{
		tscreen_scr_arg arg;
		arg.xypos.x = window_x;
		arg.xypos.y = window_y;
		int x0, y0, sw, sh;
		TScreenGetScrRect(&arg, TSCREEN_XYPOS, &x0, &y0, &sw, &sh);
		if (window_x + window_w > x0 + sw)
		{
			// Written as an offset that the xneg step below completes. On one 1920-wide screen, a
			// 200-wide window at 1850 would overrun; it gets 0 here, then 1720, flush with the
			// right edge.
			window_x = x0 + sw - Scr.MyDisplayWidth;
			xneg = 1;
		}
		if (window_y + window_h > y0 + sh)
		{
			window_y = y0 + sh - Scr.MyDisplayHeight;
			yneg = 1;
		}
	}
	if (xneg)
	{
		sizehints.win_gravity = NorthEastGravity;
		// A position counted from the right becomes an absolute one: -5 with a width of 200 on
		// 1920 gives 1715. The gravity keeps that edge in place on a resize.
		window_x += Scr.MyDisplayWidth - window_w;
	}
	if (yneg)
	{
		window_y += Scr.MyDisplayHeight - window_h;
		// Depends on the gravity chosen for x just above, so the two steps can't be swapped.
		sizehints.win_gravity = sizehints.win_gravity == NorthEastGravity ? SouthEastGravity : SouthWestGravity;
	}
	sizehints.width = window_w;
	sizehints.height = window_h;
	if (usposition)
	{
		sizehints.flags |= USPosition;
	}

	if (Scr.Pager_w != Scr.Root)
	{
		// The temporary window is no longer needed, but the root, used in its place with Pdefault,
		// must not be destroyed.
		XDestroyWindow(dpy, Scr.Pager_w);
	}
	XSetWindowAttributes attr;
	attr.background_pixmap = default_pixmap;
	attr.border_pixel = 0;
	attr.event_mask = StructureNotifyMask | VisibilityChangeMask;
	attr.colormap = Pcmap;
	Scr.Pager_w = XCreateWindow(dpy, Scr.Root, window_x, window_y, (unsigned)window_w, (unsigned)window_h, 0,
		(int)Pdepth, InputOutput, Pvisual, CWBackPixmap | CWBorderPixel | CWEventMask | CWColormap, &attr);
	XSetWMProtocols(dpy, Scr.Pager_w, &wm_del_win, 1);
	// Has to run before the hints are set, because Xlib copies them into the window property.
	TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &sizehints);
	XSetWMNormalHints(dpy, Scr.Pager_w, &sizehints);
	if (is_transient)
	{
		XSetTransientForHint(dpy, Scr.Pager_w, Scr.Root);
	}

	XTextProperty name;
	// A pager with a single labelled desk is named after it.
	int one_desk_label = (ndesks == 1 && Desks[0].label != NULL);
	char *name_text = one_desk_label ? Desks[0].label : (char *)pager_name;
	if (!TlocaleTextListToTextProperty(dpy, &name_text, 1, XStdICCTextStyle, &name))
	{
		// Start-up failed: the status says so.
		fprintf(stderr, "%s: fatal error: cannot allocate %s name\n", MyName, one_desk_label ? "desk" : "pager");
		exit(1);
	}

	if (icon_w < 1)
	{
		// An unset icon size defaults to one desk without separators: (302 - 3 + 1) / 3 = 100.
		icon_w = (window_w - Columns + 1) / Columns;
	}
	if (icon_h < 1)
	{
		icon_h = (window_h - Rows * label_h - Rows + 1) / Rows;
	}
	// Rounds down to equal pages plus a pixel for each divider: 100 with n = 2 becomes 33 * 3 + 2
	// = 101.
	icon_w = (icon_w / (n + 1)) * (n + 1) + n;
	icon_h = (icon_h / (m + 1)) * (m + 1) + m;
	attr.event_mask = StructureNotifyMask | ExposureMask;
	icon_win = XCreateWindow(dpy, Scr.Root, window_x, window_y, (unsigned)icon_w, (unsigned)icon_h, 0, (int)Pdepth,
		InputOutput, Pvisual, CWBackPixmap | CWBorderPixel | CWEventMask | CWColormap, &attr);
	for (unsigned b = Button1; b <= Button3; b++)
	{
		XGrabButton(dpy, b, AnyModifier, icon_win, True, ButtonPressMask | ButtonReleaseMask | ButtonMotionMask,
			GrabModeAsync, GrabModeAsync, None, None);
	}

	XWMHints wmhints;
	wmhints.flags = StateHint | InputHint | IconWindowHint;
	wmhints.initial_state = StartIconic ? IconicState : NormalState;
	// The pager doesn't ask for keyboard focus.
	wmhints.input = False;
	wmhints.icon_window = icon_win;
	// The value -10000 marks a coordinate that was not given. Without x no position is hinted;
	// with x alone, y becomes 0.
	if (icon_x != -10000)
	{
		if (icon_xneg)
		{
			// An offset from the right edge: -10 with an icon 101 wide on 1920 gives 1809.
			icon_x = Scr.MyDisplayWidth + icon_x - icon_w;
		}
		if (icon_y == -10000)
		{
			icon_y = 0;
		}
		else if (icon_yneg)
		{
			icon_y = Scr.MyDisplayHeight + icon_y - icon_h;
		}
		// The coordinates are absolute from here on, so the marks are cleared to keep them from
		// being converted again.
		icon_xneg = icon_yneg = 0;
		wmhints.icon_x = icon_x;
		wmhints.icon_y = icon_y;
		wmhints.flags |= IconPositionHint;
	}
	XClassHint class_hint;
	class_hint.res_name = MyName;
	class_hint.res_class = (char *)"TarqPager";
	XSetWMProperties(dpy, Scr.Pager_w, &name, &name, NULL, 0, &sizehints, &wmhints, &class_hint);
	XFree(name.value);

	XSetForeground(dpy, Scr.NormalGC, focus_fore_pix);
	if (TwindowFont != NULL && TwindowFont->font != NULL)
	{
		XSetFont(dpy, Scr.NormalGC, TwindowFont->font->fid);
	}
	if (has_colorset(windowcolorset))
	{
		// The relief GCs exist just for windows with a colorset, as the hilite and shadow colours
		// come from it.
		Scr.whGC = new_gc(Scr.Pager_w, Colorset[windowcolorset].hilite);
		Scr.wsGC = new_gc(Scr.Pager_w, Colorset[windowcolorset].shadow);
	}
	if (has_colorset(activecolorset))
	{
		Scr.ahGC = new_gc(Scr.Pager_w, Colorset[activecolorset].hilite);
		Scr.asGC = new_gc(Scr.Pager_w, Colorset[activecolorset].shadow);
	}
	// Loaded once, and every desk's balloon shares the pointer.
	TlocaleFont *balloon_font = TlocaleLoadFont(dpy, BalloonFont, MyName);
	for (int i = 0; i < ndesks; i++)
	{
		create_desk(i);
		if (balloon_font == NULL)
		{
			// Start-up failed: the status says so.
			fprintf(stderr, "%s: No fonts available, giving up!.\n", MyName);
			exit(1);
		}
		Desks[i].balloon.Tfont = balloon_font;
		Desks[i].balloon.height = balloon_font->height + 1;
	}
	initialize_balloon_window();
	// Mapped last, when the desks inside are complete.
	XMapRaised(dpy, Scr.Pager_w);
}

// Cuts the pager's outline to the desks plus the label of the current desk, so the other labels
// disappear. It has to run again when the current desk changes.
void UpdateWindowShape(void)
{
	if (!ShapeLabels || !uselabel || label_h <= 0)
	{
		return;
	}
	int cur = Scr.CurrentDesk - desk1;
	bool has_label = Scr.CurrentDesk >= desk1 && Scr.CurrentDesk <= desk2;
	// One rectangle per desk and a spare at index ndesks for the label. If memory runs out, the
	// old shape remains.
	XRectangle *rects = (XRectangle *)calloc((size_t)ndesks + 1, sizeof(XRectangle));
	if (rects == NULL)
	{
		return;
	}
	int y = LabelsBelow ? 0 : label_h;
	for (int r = 0; r < Rows; r++)
	{
		for (int c = 0; c < Columns; c++)
		{
			int k = r * Columns + c;
			// The last row may have fewer desks than columns, and those cells get no rectangle.
			if (k >= ndesks)
			{
				continue;
			}
			rects[k] = {(short)(c * (desk_w + 1)), (short)y, (unsigned short)(desk_w + 1),
				(unsigned short)(desk_h + 2)};
			if (k == cur)
			{
				// With labels above, label_h 16 and desk_h 100, the first desk starts at y 16 and
				// its label at 0; the next row starts at 16 + 117 = 133.
				rects[ndesks] = {(short)(c * (desk_w + 1)), (short)(LabelsBelow ? y + desk_h + 2 : y - label_h),
					(unsigned short)desk_w, (unsigned short)(label_h + 2)};
			}
		}
		y += desk_h + label_h + 1;
	}
	// The spare rectangle is left out when the current desk isn't among those shown.
	XShapeCombineRectangles(dpy, Scr.Pager_w, ShapeBounding, 0, 0, rects, has_label ? ndesks + 1 : ndesks, ShapeSet,
		Unsorted);
	free(rects);
}

// Scales a window to a miniature area of win_w by win_h, with each axis on its own. It reads t->x
// to t->height, which hold the icon or the frame, whichever is showing, so those must be current.
void CalcGeom(PagerWindow *t, int win_w, int win_h, int *x_ret, int *y_ret, int *w_ret, int *h_ret)
{
	pager_calc_axis(Scr.Vx, t->x, t->width, Scr.VWidth, Scr.MyDisplayWidth, win_w, MinSize, x_ret, w_ret);
	pager_calc_axis(Scr.Vy, t->y, t->height, Scr.VHeight, Scr.MyDisplayHeight, win_h, MinSize, y_ret, h_ret);
}
