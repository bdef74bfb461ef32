// The feedback of interactive moves and resizes: the XOR outline on the root window, its graphics context
// (XorValue, XorPixmap), the size window with the position or size it shows, and HideGeometryWindow.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "builtins.h"
#include "functable.h"
#include "move_feedback.h"
#include "misc.h"
#include "move_resize.h"
#include "geometry.h"
#include "screen.h"
#include "tarq.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Parse.h"
#include "Picture.h"
#include "TScreen.h"
#include "PictureBase.h"
#include "Tlocale.h"

namespace {

// is_enabled says whether the outline is on the screen now, and geom where it was last drawn. XOR
// drawing is undone only by repeating it exactly, so both must always match what is on the root
// window.
struct
{
	rectangle geom;
	struct
	{
		unsigned is_enabled : 1;
	} flags;
} move_resize_grid;

// The place and size last requested for the size window, all 0 at the start; requests are sent
// only when they differ.
rectangle sizew_g;
// Owned here: the tile of the XOR context, or None while a plain value is used.
Pixmap XorPixmap = None;
// The order matches the case labels in CMD_HideGeometryWindow.
const char *const hide_options[] = {"never", "move", "resize", nullptr};

// Creates the shared context on first use and changes it afterwards. The caller must set
// fill_style, whose mask bit is added here, and name its foreground or tile in mask.
// IncludeInferiors lets the outline cross the windows on the root instead of being clipped by
// them.
void set_xor_gc(XGCValues *gcv, unsigned long mask)
{
	gcv->function = GXxor;
	gcv->line_width = 1;
	gcv->subwindow_mode = IncludeInferiors;
	mask |= GCFunction | GCLineWidth | GCFillStyle | GCSubwindowMode;
	if (Scr.XorGC == nullptr)
	{
		Scr.XorGC = XCreateGC(dpy, Scr.Root, mask, gcv);
	}
	else
	{
		XChangeGC(dpy, Scr.XorGC, mask, gcv);
	}
}

// The last frame size that DisplaySize showed.
int last_width = 0;
int last_height = 0;

// Paints text into the size window: all of it cleared on the first call of an operation, else the text area.
void paint_size_window(char *text, int Init)
{
	TlocaleFont *font = Scr.DefaultFont;
	if (Scr.SizeWindow == None || font == nullptr)
	{
		return;
	}
	if (Init)
	{
		XClearWindow(dpy, Scr.SizeWindow);
	}
	else
	{
		// Starts at 2, 2 to spare the relief, which is two pixels wide.
		XClearArea(dpy, Scr.SizeWindow, 2, 2, (unsigned)Scr.SizeStringWidth, (unsigned)font->height, False);
	}
	if (Pdepth >= 2)
	{
		do_relieve_rectangle(dpy, Scr.SizeWindow, 0, 0, Scr.SizeStringWidth + 3, font->height + 3,
			Scr.StdReliefGC, Scr.StdShadowGC, 2, False);
	}
	TlocaleWinString fstr = {};
	fstr.str = text;
	fstr.win = Scr.SizeWindow;
	fstr.gc = Scr.StdGC;
	// Centres the text: with a string width of 100 and a text of 60 it starts at 20 + 2 = 22.
	fstr.x = (Scr.SizeStringWidth - TlocaleTextWidth(font, text, (int)strlen(text))) / 2 + 2;
	fstr.y = font->ascent + 2;
	if (Scr.DefaultColorset >= 0)
	{
		fstr.colorset = &Colorset[Scr.DefaultColorset];
		fstr.flags.has_colorset = 1;
	}
	TlocaleDrawString(dpy, font, &fstr, 0);
}

} // namespace

// The sign is always shown: 5 becomes +5 and two blanks, -12 is followed by one. Two of the
// longest int values need 25 characters, which fits.
void format_position_text(char *buf, int x, int y)
{
	snprintf(buf, 32, " %+-4d %+-4d ", x, y);
}

void format_size_text(char *buf, int width, int height)
{
	snprintf(buf, 32, " %4d x %-4d ", width, height);
}

// For 100 x 50 there are three frames, 100 x 50, 98 x 48 and 96 x 46, leaving 94 x 44 inside. The
// sides of one more rectangle, 34 from the left and 32 wide, form both vertical third lines;
// another, 17 down and 16 high, forms the horizontal ones.
int get_outline_rects(XRectangle *rects, int x, int y, int width, int height)
{
	int n = 3;
	// Small rectangles get fewer frames: a width of 9 allows two, a width of 6 gives 0, which is
	// raised to one below.
	if ((width - 5) / 2 < n)
	{
		n = (width - 5) / 2;
	}
	if ((height - 5) / 2 < n)
	{
		n = (height - 5) / 2;
	}
	if (n < 1)
	{
		n = 1;
	}
	int count = 0;
	for (int i = 0; i < n; i++)
	{
		rects[count++] = {(short)(x + i), (short)(y + i), (unsigned short)(width - 2 * i),
			(unsigned short)(height - 2 * i)};
	}
	int W = width - 2 * n;
	int H = height - 2 * n;
	if (W >= 5 && H >= 5)
	{
		if (W >= 10)
		{
			int o = W / 3 + n;
			rects[count++] = {(short)(x + o), (short)(y + n), (unsigned short)(width - 2 * o),
				(unsigned short)(height - 2 * n)};
		}
		if (H >= 10)
		{
			int o = H / 3 + n;
			rects[count++] = {(short)(x + n), (short)(y + o), (unsigned short)(width - 2 * n),
				(unsigned short)(height - 2 * o)};
		}
	}
	return count;
}

void draw_move_resize_grid(int x, int y, int width, int height)
{
	rectangle &g = move_resize_grid.geom;
	// Erasing and redrawing the same outline would change nothing and could only flicker.
	if (move_resize_grid.flags.is_enabled && x == g.x && y == g.y && width == g.width && height == g.height)
	{
		return;
	}
	// Room for the old and the new outline, at most five rectangles each.
	XRectangle rects[10];
	int count = 0;
	if (move_resize_grid.flags.is_enabled)
	{
		// drawing the old outline again erases it
		move_resize_grid.flags.is_enabled = 0;
		count = get_outline_rects(rects, g.x, g.y, g.width, g.height);
	}
	if (width != 0 && height != 0)
	{
		move_resize_grid.flags.is_enabled = 1;
		g = {x, y, width, height};
		count += get_outline_rects(rects + count, x, y, width, height);
	}
	if (count > 0 && Scr.XorGC != nullptr)
	{
		XDrawRectangles(dpy, Scr.Root, Scr.XorGC, rects, count);
		XFlush(dpy);
	}
}

// Hiding and then showing restores an outline that was visible. If none was visible, hiding zeroes
// the geometry, so the following show draws nothing; callers can therefore use the pair without
// checking first.
void switch_move_resize_grid(int state)
{
	rectangle g = move_resize_grid.geom;
	if (state)
	{
		if (!move_resize_grid.flags.is_enabled && g.width != 0 && g.height != 0)
		{
			draw_move_resize_grid(g.x, g.y, g.width, g.height);
		}
	}
	else if (move_resize_grid.flags.is_enabled)
	{
		draw_move_resize_grid(0, 0, 0, 0);
		move_resize_grid.geom = g;
	}
	else
	{
		move_resize_grid.geom = {0, 0, 0, 0};
	}
}

void resize_geometry_window(void)
{
	if (Scr.SizeWindow == None || Scr.DefaultFont == nullptr)
	{
		return;
	}
	// A sample text fixes the width, so the window need not change size with each value shown. The
	// 4 added below leaves two pixels on each side for the relief.
	char text[] = " +8888 x +8888 ";
	Scr.SizeStringWidth = TlocaleTextWidth(Scr.DefaultFont, text, (int)strlen(text));
	int w = Scr.SizeStringWidth + 4;
	int h = Scr.DefaultFont->height + 4;
	if (w != sizew_g.width || h != sizew_g.height)
	{
		XResizeWindow(dpy, Scr.SizeWindow, (unsigned)w, (unsigned)h);
		sizew_g.width = w;
		sizew_g.height = h;
	}
	if (Scr.DefaultColorset >= 0)
	{
		SetWindowBackground(dpy, Scr.SizeWindow, w, h, &Colorset[Scr.DefaultColorset], Pdepth, Scr.StdGC, False);
	}
	else
	{
		XSetWindowBackground(dpy, Scr.SizeWindow, Scr.StdBack);
	}
}

void position_geometry_window(const XEvent *eventp)
{
	if (Scr.SizeWindow == None)
	{
		return;
	}
	tscreen_scr_arg arg;
	arg.mouse_ev = const_cast<XEvent *>(eventp);
	int x, y;
	if (Scr.gs.do_emulate_mwm)
	{
		// Centring relies on the size that resize_geometry_window stored.
		TScreenCenterOnScreen(&arg, TSCREEN_CURRENT, &x, &y, sizew_g.width, sizew_g.height);
	}
	else
	{
		TScreenGetScrRect(&arg, TSCREEN_CURRENT, &x, &y, nullptr, nullptr);
	}
	if (x != sizew_g.x || y != sizew_g.y)
	{
		// the size window may cover part of the outline: take the outline off while it moves
		switch_move_resize_grid(0);
		XMoveWindow(dpy, Scr.SizeWindow, x, y);
		switch_move_resize_grid(1);
		sizew_g.x = x;
		sizew_g.y = y;
	}
}

void DisplayPosition(const TarqWindow *tmp_win, const XEvent *eventp, int x, int y, int Init)
{
	(void)tmp_win;
	if (Scr.gs.do_hide_position_window)
	{
		return;
	}
	position_geometry_window(eventp);
	tscreen_scr_arg arg;
	arg.xypos.x = x;
	arg.xypos.y = y;
	// For a screen that begins at x 1920, a frame at 2000 is shown as +80.
	TScreenTranslateCoordinates(nullptr, TSCREEN_GLOBAL, &arg, TSCREEN_XYPOS, &x, &y);
	char text[32];
	format_position_text(text, x, y);
	paint_size_window(text, Init);
}

void DisplaySize(const TarqWindow *tmp_win, const XEvent *eventp, int width, int height, int Init, int resetLast)
{
	if (Scr.gs.do_hide_resize_window)
	{
		return;
	}
	position_geometry_window(eventp);
	if (resetLast)
	{
		last_width = 0;
		last_height = 0;
	}
	// This holds even with Init set: to force a first painting at an unchanged size the caller
	// must pass resetLast.
	if (width == last_width && height == last_height)
	{
		return;
	}
	last_width = width;
	last_height = height;
	size_borders b;
	get_window_borders(tmp_win, &b);
	const XSizeHints &h = tmp_win->hints;
	// An increment of 0 would otherwise divide by zero.
	int w_inc = h.width_inc > 0 ? h.width_inc : 1;
	int h_inc = h.height_inc > 0 ? h.height_inc : 1;
	char text[32];
	// Borders and base size come off first: a frame 660 wide with borders of 12, a base of 8 and
	// increments of 8 shows 80. A remainder is dropped.
	format_size_text(text, (width - b.total_size.width - h.base_width) / w_inc,
		(height - b.total_size.height - h.base_height) / h_inc);
	paint_size_window(text, Init);
}

void CMD_HideGeometryWindow(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	// Both flags are cleared first, so each command replaces the earlier setting instead of adding
	// to it.
	Scr.gs.do_hide_position_window = 0;
	Scr.gs.do_hide_resize_window = 0;
	char *rest;
	char *token = PeekToken(action, &rest);
	switch (GetTokenIndex(token, hide_options, 0, nullptr))
	{
	case 0:
		break;
	case 1:
		Scr.gs.do_hide_position_window = 1;
		break;
	case 2:
		Scr.gs.do_hide_resize_window = 1;
		break;
	// A word that is not in hide_options hides both.
	default:
		Scr.gs.do_hide_position_window = 1;
		Scr.gs.do_hide_resize_window = 1;
		break;
	}
}

void CMD_XorValue(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val = 0;
	if (GetOptionalNumberArgument("XorValue", action, &val) != 1)
	{
		val = 0;
	}
	PictureUseDefaultVisual();
	XGCValues gcv;
	gcv.fill_style = FillSolid;
	// 0 stands for black XOR white, which turns each of these two pixel values into the other.
	gcv.foreground = (val != 0) ? (unsigned long)val
				    : (BlackPixel(dpy, (int)Scr.screen) ^ WhitePixel(dpy, (int)Scr.screen));
	set_xor_gc(&gcv, GCForeground);
	if (XorPixmap != None)
	{
		XFreePixmap(dpy, XorPixmap);
		// Reset so that the next command does not free the same pixmap again.
		XorPixmap = None;
	}
	PictureUseTarqVisual();
}

void CMD_XorPixmap(F_CMD_ARGS)
{
	char *name = nullptr;
	GetNextToken(action, &name);
	if (name == nullptr)
	{
		// Without a name the context returns to the plain default value. The array is there
		// because action must be writable.
		char zero[] = "0";
		CMD_XorValue(cond_rc, exc, zero);
		return;
	}
	TarqPictureAttributes fpa = {};
	fpa.mask = 6;
	PictureUseDefaultVisual();
	TarqPicture *pic = PGetTarqPicture(dpy, Scr.Root, nullptr, name, fpa);
	if (pic == nullptr)
	{
		// the window manager's own visual is back in force whatever the image did
		PictureUseTarqVisual();
		tarq_msg(ERR, "SetXORPixmap", "Can't find pixmap %s", name);
		free(name);
		return;
	}
	free(name);
	if (XorPixmap != None)
	{
		XFreePixmap(dpy, XorPixmap);
	}
	// The image is copied into a pixmap owned here, so the loaded picture can be released at once
	// while the tile stays for later replacement.
	XorPixmap = XCreatePixmap(dpy, Scr.Root, pic->width, pic->height, Pdepth);
	XCopyArea(dpy, pic->picture, XorPixmap, DefaultGC(dpy, (int)Scr.screen), 0, 0, pic->width, pic->height, 0, 0);
	PDestroyTarqPicture(dpy, pic);
	PictureUseTarqVisual();
	XGCValues gcv;
	gcv.fill_style = FillTiled;
	gcv.tile = XorPixmap;
	set_xor_gc(&gcv, GCTile);
}
