// Dock drawing: relief colours and GCs, the background and icons, composed button images, outlines and pressed looks.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Picture.h"
#include "PictureGraphics.h"
#include "PictureImageLoader.h"
#include "TEvent.h"
#include "Wharf.h"

namespace {

GC make_gc(Pixel fg, Pixel bg)
{
	XGCValues v;
	v.foreground = fg;
	v.background = bg;
	// Lets drawing on a window go over its child windows; otherwise the icon windows would hide
	// the outlines.
	v.subwindow_mode = IncludeInferiors;
	return tarqlib_XCreateGC(dpy, main_win, GCForeground | GCBackground | GCSubwindowMode, &v);
}

// Clears each handle after freeing it, so calling it again on the same record does nothing.
void free_icon(icon_info *ic)
{
	for (Pixmap *p : {&ic->icon, &ic->mask, &ic->alpha})
	{
		if (*p)
		{
			XFreePixmap(dpy, *p);
			*p = None;
		}
	}
	ic->w = ic->h = ic->depth = 0;
}

// A fresh 64 x 64 pixmap in the button's first icon record (the old one freed unless kept).
Pixmap new_background(int button)
{
	icon_info *ic = &Buttons[button].icons[0];
	free_icon(ic);
	return XCreatePixmap(dpy, main_win, 64, 64, Pdepth);
}

// The record takes over the pixmap; the caller must not free it afterwards. For the background it
// also sets the button size. The outline is drawn into the pixmap, so the shadow GCs must exist by
// then.
void adopt_background(int button, Pixmap p)
{
	icon_info *ic = &Buttons[button].icons[0];
	ic->icon = p;
	ic->mask = ic->alpha = None;
	ic->w = ic->h = 64;
	ic->depth = (int)Pdepth;
	if (button == BACK_BUTTON)
	{
		BUTTONWIDTH = BUTTONHEIGHT = 64;
	}
	DrawOutline(p, 64, 64);
}

// The cell's corners: rows and columns counted from 1.
struct cell
{
	// x1 and y1 are the first pixels beyond the cell: with 64-pixel buttons, row 2 column 1 covers
	// x 0 to 63 and y 64 to 127.
	int x0, y0, x1, y1;
	cell(int r, int c)
	    : x0((c - 1) * BUTTONWIDTH), y0((r - 1) * BUTTONHEIGHT), x1(c * BUTTONWIDTH), y1(r * BUTTONHEIGHT)
	{
	}
};

// How many button records a window's cells may refer to: the main dock's cells end with its buttons.
int button_limit(Window window)
{
	return window == main_win ? num_buttons : MAX_BUTTONS;
}

} // namespace

// Picks the relief colours from the first source that applies: monochrome, colorset, gradient,
// then fixed greys. Branches that don't set back_pix or light_grey leave the earlier value in
// place. It overwrites the four GC handles, so FreeShadowGC has to run before a repeat call.
void CreateShadowGC(void)
{
	if (Pdepth < 2)
	{
		back_pix = GetColor("white");
		fore_pix = GetColor("black");
	}
	else if (global_colorset >= 0)
	{
		fore_pix = Colorset[global_colorset].shadow;
		light_grey = Colorset[global_colorset].hilite;
	}
	else if (TextureType >= 1 && TextureType <= 127)
	{
		MakeShadowColors(dpy, FromColor, ToColor, &fore_pix, &light_grey);
	}
	else
	{
		back_pix = GetColor("grey40");
		fore_pix = GetColor("grey17");
		light_grey = GetColor("white");
	}
	NormalGC = make_gc(fore_pix, back_pix);
	HiReliefGC = make_gc(back_pix, fore_pix);
	HiInnerGC = make_gc(light_grey, fore_pix);
	XGCValues v;
	v.foreground = fore_pix;
	MaskGC = tarqlib_XCreateGC(dpy, main_win, GCForeground, &v);
}

// Handles are reset to null, so unset GCs and repeated calls are skipped.
void FreeShadowGC(void)
{
	for (GC *gc : {&NormalGC, &HiReliefGC, &HiInnerGC, &MaskGC})
	{
		if (*gc)
		{
			XFreeGC(dpy, *gc);
			*gc = nullptr;
		}
	}
}

// Returns 1 just for a background that can be used. An ordinary icon yields 0 even when it loaded
// well, so callers must look at the icon record to tell.
int LoadIconFile(int button, int k)
{
	icon_info *ic = &Buttons[button].icons[k];
	// The path belongs to this function and is freed on both ways out of the load.
	char *path = PictureFindImageFile(ic->file, imagePath, R_OK);
	if (!path)
	{
		return 0;
	}
	TarqPictureAttributes fpa;
	memset(&fpa, 0, sizeof(fpa));
	fpa.mask = PICT_LOAD_NO_PIXEL_LIST;
	int no_limit = 0;
	if (!PImageLoadPixmapFromFile(dpy, main_win, path, &ic->icon, &ic->mask, &ic->alpha, &ic->w, &ic->h,
			&ic->depth, nullptr, nullptr, &no_limit, fpa))
	{
		fprintf(stderr, "[TarqWharf] cannot load pixmap from file '%s'\n", path);
		free(path);
		// Zero sizes and no pixmap make ConfigureIconWindow pass over this icon.
		ic->w = ic->h = ic->depth = 0;
		ic->icon = None;
		return 0;
	}
	free(path);
	if (button != BACK_BUTTON)
	{
		return 0;
	}
	// The background is copied with XCopyArea into pixmaps of depth Pdepth, and X refuses copies
	// between different depths.
	if (ic->depth != (int)Pdepth)
	{
		free_icon(ic);
		return 0;
	}
	// The background image sets the size of the dock's buttons.
	BUTTONWIDTH = ic->w;
	BUTTONHEIGHT = ic->h;
	if (ForceSize && (ic->w > 64 || ic->h > 64))
	{
		// Cut to the top-left corner, never scaled.
		BUTTONWIDTH = BUTTONHEIGHT = 64;
		Pixmap cut = XCreatePixmap(dpy, main_win, 64, 64, Pdepth);
		// A 128 x 96 image keeps its top-left 64 x 64 pixels. The cut replaces the loaded pixmap,
		// which is freed next.
		XCopyArea(dpy, ic->icon, cut, NormalGC, 0, 0, 64, 64, 0, 0);
		XFreePixmap(dpy, ic->icon);
		ic->icon = cut;
		ic->w = ic->h = 64;
	}
	// Drawn once into the background, the outline reaches every button image that starts as a copy
	// of it.
	DrawOutline(ic->icon, BUTTONWIDTH, BUTTONHEIGHT);
	return 1;
}

int GetXPMGradient(int button, int from[3], int to[3], int maxcols, int type)
{
	// Tested before new_background, which frees the old picture; a bad type thus leaves the button
	// as it was.
	if (type < 1 || type > 5)
	{
		return 0;
	}
	Pixmap p = new_background(button);
	int ok;
	if (type == 1)
	{
		ok = DrawDegradeRelief(dpy, p, 0, 0, 64, 64, from, to, maxcols);
	}
	else if (type <= 3)
	{
		// Types 2 and 3 become line gradient types 0 and 1, one way or there and back; 4 and 5 do
		// the same for the vertical gradient.
		ok = DrawHGradient(dpy, p, 0, 0, 64, 64, from, to, maxcols, type - 2);
	}
	else
	{
		ok = DrawVGradient(dpy, p, 0, 0, 64, 64, from, to, maxcols, type - 4);
	}
	if (!ok)
	{
		// The pixmap was not yet handed to the record, so it is freed here. The old picture is
		// gone already, and the button has none until another call succeeds.
		XFreePixmap(dpy, p);
		return 0;
	}
	adopt_background(button, p);
	return 1;
}

int GetXPMColorset(int button, int colorset)
{
	icon_info *ic = &Buttons[button].icons[0];
	Pixmap p = ic->icon;
	// An existing pixmap is repainted in place, so a colorset change needs no new one.
	if (!p)
	{
		p = XCreatePixmap(dpy, main_win, 64, 64, Pdepth);
	}
	SetRectangleBackground(dpy, p, 0, 0, 64, 64, &Colorset[colorset], Pdepth, NormalGC);
	adopt_background(button, p);
	return 1;
}

int GetSolidXPM(int button, Pixel pixel)
{
	Pixmap p = new_background(button);
	XGCValues v;
	v.foreground = pixel;
	GC gc = tarqlib_XCreateGC(dpy, p, GCForeground, &v);
	XFillRectangle(dpy, p, gc, 0, 0, 64, 64);
	XFreeGC(dpy, gc);
	adopt_background(button, p);
	return 1;
}

void DrawOutline(Drawable d, int w, int h)
{
	if (NoBorder)
	{
		return;
	}
	XDrawLine(dpy, d, HiInnerGC, 0, 0, w - 1, 0);
	// Starts two rows above the bottom and reaches beyond the drawable, where the server clips it:
	// for h = 64, rows 62 and 63 are filled.
	XFillRectangle(dpy, d, NormalGC, 0, h - 2, (unsigned)(w - 1), (unsigned)(h - 1));
	XDrawLine(dpy, d, HiInnerGC, 0, 1, 0, h - 1);
	XDrawLine(dpy, d, NormalGC, w - 1, 1, w - 1, h - 1);
	XDrawLine(dpy, d, NormalGC, w - 2, 2, w - 2, h - 2);
}

// The window starts unmapped at the parent's origin; ConfigureIconWindow moves it to its cell. It
// selects no pointer events, so clicks on it go up to the dock or folder window, where find_button
// resolves them by position.
void CreateIconWindow(int button, Window *parent)
{
	XSetWindowAttributes a;
	a.background_pixel = back_pix;
	// Set explicitly because X rejects an inherited border when depth or visual differs from the
	// parent's.
	a.border_pixel = 0;
	a.event_mask = ExposureMask;
	a.colormap = Pcmap;
	Buttons[button].IconWin = XCreateWindow(dpy, *parent, 0, 0, (unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT, 0,
		(int)Pdepth, InputOutput, Pvisual, CWBackPixel | CWBorderPixel | CWEventMask | CWColormap, &a);
}

// Rebuilds a button's image from the background and its icons. It reads the background pixmap and
// the button size, so both must be current.
void ConfigureIconWindow(int button, int row, int column, int colorset)
{
	button_info *b = &Buttons[button];
	if (b->completeIcon)
	{
		XFreePixmap(dpy, b->completeIcon);
		b->completeIcon = None;
	}
	// The old image is dropped before this test, so a button without icons, or one tied to an
	// application window, ends up with none.
	if (b->iconno == 0 || b->swallow != SW_NONE)
	{
		return;
	}
	XMoveResizeWindow(dpy, b->IconWin, column * BUTTONWIDTH, row * BUTTONHEIGHT, (unsigned)BUTTONWIDTH,
		(unsigned)BUTTONHEIGHT);
	b->completeIcon = XCreatePixmap(dpy, main_win, (unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT, Pdepth);
	XCopyArea(dpy, Buttons[BACK_BUTTON].icons[0].icon, b->completeIcon, NormalGC, 0, 0, (unsigned)BUTTONWIDTH,
		(unsigned)BUTTONHEIGHT, 0, 0);
	TarqRenderAttributes fra;
	memset(&fra, 0, sizeof(fra));
	if (colorset >= 0)
	{
		fra.mask = PICT_DRAW_ICON_COLORSET;
		fra.colorset = &Colorset[colorset];
	}
	// Icons are laid over each other in order, so later ones cover earlier ones.
	for (int k = 0; k < b->iconno; k++)
	{
		icon_info *ic = &b->icons[k];
		if (ic->w <= 0 || ic->h <= 0 || !ic->icon)
		{
			continue;
		}
		// Small icons are centred: 48 pixels in a 64-pixel button start at 8. Larger ones start at
		// 0 and show their top-left part.
		int w = std::max(1, std::min(ic->w, BUTTONWIDTH));
		int h = std::max(1, std::min(ic->h, BUTTONHEIGHT));
		int x = std::max(0, (BUTTONWIDTH - w) / 2);
		int y = std::max(0, (BUTTONHEIGHT - h) / 2);
		PGraphicsRenderPixmaps(dpy, b->IconWin, ic->icon, ic->mask, ic->alpha, ic->depth, &fra, b->completeIcon,
			NormalGC, None, None, 0, 0, w, h, x, y, w, h, False);
	}
	// As the window background, the image is repainted by the server on exposure. Setting it
	// changes nothing on screen until the clear below.
	XSetWindowBackgroundPixmap(dpy, b->IconWin, b->completeIcon);
	XClearWindow(dpy, b->IconWin);
}

void configure_all_icon_windows(void)
{
	for (int r = 0; r < num_rows; r++)
	{
		for (int c = 0; c < num_columns; c++)
		{
			// The last row may be partly filled; cells past num_buttons have no record to
			// configure.
			int b = r * num_columns + c;
			if (b < num_buttons)
			{
				ConfigureIconWindow(b, r, c, global_colorset);
			}
		}
	}
	bool horizontal = FoldersHorizontal();
	for (int i = 0; i < num_folders; i++)
	{
		for (int p = 0; p < Folders[i].count; p++)
		{
			ConfigureIconWindow(Folders[i].firstbutton + p, horizontal ? 0 : p, horizontal ? p : 0,
				global_colorset);
		}
	}
	// Takes effect on screen when the window is next cleared, as change_colorset does afterwards.
	XSetWindowBackgroundPixmap(dpy, main_win, Buttons[BACK_BUTTON].icons[0].icon);
}

// Redraws the outlines of all cells. The newbutton argument limits just the border reset of
// swallowed windows, with -1 meaning all of them.
void RedrawWindow(Window window, int firstbutton, int newbutton, int rows, int columns)
{
	if (!ready)
	{
		return;
	}
	XEvent ev;
	// Pending Expose events for this window are discarded, since the redraw below covers them.
	while (TCheckTypedWindowEvent(dpy, window, Expose, &ev))
	{
	}
	int limit = button_limit(window);
	for (int i = 0; i < rows; i++)
	{
		for (int j = 0; j < columns; j++)
		{
			int b = firstbutton + i * columns + j;
			// The range test comes first so that cells without a button get an outline but no
			// record is read for them.
			if (b >= 0 && b < limit && (newbutton == -1 || newbutton == b) &&
				(Buttons[b].swallow == SW_DONE || Buttons[b].swallow == SW_HANGON) && Buttons[b].IconWin)
			{
				XSetWindowBorderWidth(dpy, Buttons[b].IconWin, 0);
			}
			RedrawUnpushedOutline(window, i + 1, j + 1);
		}
	}
}

void RedrawFolder(int folder)
{
	folder_info &f = Folders[folder];
	RedrawWindow(f.win, num_folderbuttons, -1, f.cols, f.rows);
	bool horizontal = FoldersHorizontal();
	// Walks the strip along its long side, one outline per button.
	for (int p = 1; p <= f.count; p++)
	{
		RedrawUnpushedOutline(f.win, horizontal ? 1 : p, horizontal ? p : 1);
	}
}

void RedrawUnpushedOutline(Window window, int row, int column)
{
	if (NoBorder)
	{
		return;
	}
	cell k(row, column);
	// Light on the top and left, then two dark lines on the right and bottom, give the raised
	// look. In a 64-pixel cell at the origin the dark lines are at 62 and 63.
	XDrawLine(dpy, window, HiInnerGC, k.x0, k.y0, k.x1, k.y0);
	XDrawLine(dpy, window, HiInnerGC, k.x0, k.y0 + 1, k.x0, k.y1 - 1);
	XDrawLine(dpy, window, NormalGC, k.x1 - 2, k.y0 + 2, k.x1 - 2, k.y1 - 1);
	XDrawLine(dpy, window, NormalGC, k.x1 - 1, k.y0 + 1, k.x1 - 1, k.y1 - 1);
	XDrawLine(dpy, window, NormalGC, k.x0 + 1, k.y1 - 1, k.x1 - 2, k.y1 - 1);
	XDrawLine(dpy, window, NormalGC, k.x0 + 1, k.y1 - 2, k.x1 - 2, k.y1 - 2);
}

void RedrawPushedOutline(Window window, int row, int column)
{
	cell k(row, column);
	GC g = PushStyle ? HiReliefGC : HiInnerGC;
	// Dark lines take the place of the light ones at the top and left, which makes the button look
	// sunk.
	XDrawLine(dpy, window, NormalGC, k.x0, k.y0, k.x1, k.y0);
	XDrawLine(dpy, window, NormalGC, k.x0, k.y0 + 1, k.x0, k.y1 - 1);
	XDrawLine(dpy, window, HiReliefGC, k.x1 - 2, k.y0 + 2, k.x1 - 2, k.y1 - 1);
	XDrawLine(dpy, window, g, k.x1 - 1, k.y0 + 1, k.x1 - 1, k.y1 - 1);
	XDrawLine(dpy, window, g, k.x0 + 1, k.y1 - 1, k.x1 - 2, k.y1 - 1);
	XDrawLine(dpy, window, HiReliefGC, k.x0 + 1, k.y1 - 2, k.x1 - 2, k.y1 - 2);
}

// Works on CurrentButton, so that must hold a valid index before the call; press_first sets it.
void RedrawPushed(Window window, int row, int column)
{
	button_info *b = &Buttons[CurrentButton];
	if (PushStyle)
	{
		// Shifted by 2 and made 2 smaller, the window still ends at the cell's right and bottom
		// edges.
		XMoveResizeWindow(dpy, b->IconWin, (column - 1) * BUTTONWIDTH + 2, (row - 1) * BUTTONHEIGHT + 2,
			(unsigned)(BUTTONWIDTH - 2), (unsigned)(BUTTONHEIGHT - 2));
	}
	else if (b->completeIcon)
	{
		// Copying from (2, 2) to (4, 4) moves the picture 2 pixels down and right; the two
		// background strips below then cover the gap left by the shift.
		XCopyArea(dpy, b->completeIcon, b->IconWin, NormalGC, 2, 2, (unsigned)(BUTTONWIDTH - 2),
			(unsigned)(BUTTONHEIGHT - 2), 4, 4);
		Pixmap back = Buttons[BACK_BUTTON].icons[0].icon;
		XCopyArea(dpy, back, b->IconWin, NormalGC, 2, 2, 2, (unsigned)BUTTONHEIGHT, 2, 2);
		XCopyArea(dpy, back, b->IconWin, NormalGC, 2, 2, (unsigned)BUTTONWIDTH, 2, 2, 2);
	}
	// Comes before the pressed outline because it draws raised outlines on all cells and would
	// paint over it.
	RedrawWindow(window, 0, CurrentButton, num_rows, num_columns);
	RedrawPushedOutline(window, row, column);
}

// Undoes RedrawPushed for the same CurrentButton: the window goes back to its full cell, or the
// whole image is copied over the shifted one.
void RedrawUnpushed(Window window, int row, int column)
{
	button_info *b = &Buttons[CurrentButton];
	if (PushStyle)
	{
		XMoveResizeWindow(dpy, b->IconWin, (column - 1) * BUTTONWIDTH, (row - 1) * BUTTONHEIGHT,
			(unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT);
	}
	else if (b->completeIcon)
	{
		XCopyArea(dpy, b->completeIcon, b->IconWin, NormalGC, 0, 0, (unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT,
			0, 0);
	}
	RedrawWindow(window, 0, CurrentButton, num_rows, num_columns);
	RedrawUnpushedOutline(window, row, column);
}
