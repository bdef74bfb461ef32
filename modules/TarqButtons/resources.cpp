// Button bar resources: colours, fonts and pictures of the tree, the smallest cell size, the bar window and its grid sizes and shape mask.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "ColorUtils.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "TScreen.h"
#include "XUtil.h"
#include "bar.h"
#include "button_tree.h"
#include "config.h"
#include "layout.h"

// Created in CreateUberButtonWindow, once the colours and fonts of the tree are loaded. NormalGC
// draws in the foreground colour, ShadowGC in the shadow colour.
GC NormalGC = None, ShadowGC = None;
Pixel fore_pix, back_pix, hilite_pix, shadow_pix;
Pixmap shapeMask = None;
GC transGC = None;
Atom _XA_WM_DEL_WIN = None;

namespace {
// The requested position of the bar window.
int win_x, win_y, xneg, yneg;
// The corner the position was measured from, so that the bar stays attached to it when its size
// changes.
int gravity = NorthWestGravity;
} // namespace

int LoadIconFile(char *s, TarqPicture **pic, int cset)
{
	TarqPictureAttributes fpa;
	memset(&fpa, 0, sizeof(fpa));
	// The range test guards the array index. Callers without a colorset pass -1 and get no
	// dithering.
	if (cset >= 0 && cset < nColorsets && Colorset[cset].do_dither_icon)
	{
		fpa.mask |= PICT_LOAD_DITHER;
	}
	if (UberButton->c->flags.b_TransBack)
	{
		fpa.mask |= PICT_LOAD_NO_ALPHA;
	}
	*pic = PCacheTarqPicture(Dpy, MyWindow, imagePath, s, fpa);
	return *pic ? 1 : 0;
}

static colorset_t *colorset_of(int cs)
{
	// A number outside the table falls back to colorset 0, so the result is never null.
	return cs >= 0 && cs < nColorsets ? &Colorset[cs] : &Colorset[0];
}

static TlocaleFont *load_font(char *name)
{
	if (strncasecmp(name, "none", 4) == 0)
	{
		// Null means either "no font wanted" or "font failed to load". RecursiveLoadData tells
		// them apart by looking at the name again.
		return nullptr;
	}
	return TlocaleLoadFont(Dpy, name, MyName);
}

// Loads the resources of b and everything below it, then raises *maxx and *maxy to the cell size b
// needs. The caller sets both to zero before the first button of a group, and the largest need of
// the group remains.
void RecursiveLoadData(button_info *b, int *maxx, int *maxy)
{
	if (!b)
	{
		return;
	}
	flags_type &f = b->flags;
	if (f.b_Colorset)
	{
		if (f.b_IconBack && !f.b_TransBack)
		{
			free(b->back);
			b->back = nullptr;
		}
		f.b_IconBack = 0;
		f.b_TransBack = 0;
		colorset_t *cs = colorset_of(b->colorset);
		b->fc = cs->fg;
		b->bc = cs->bg;
		b->hc = cs->hilite;
		b->sc = cs->shadow;
		if (cs->pixmap)
		{
			// b_IconBack with a null backicon means that the background comes from the colorset's
			// pixmap. Code using backicon must therefore test the pointer as well as the flag.
			b->backicon = nullptr;
			f.b_IconBack = 1;
		}
	}
	else
	{
		b->colorset = -1;
		if (f.b_Fore)
		{
			b->fc = GetColor(b->fore);
		}
		if (f.b_Back)
		{
			b->bc = GetColor(b->back);
			b->hc = GetHilite(b->bc);
			b->sc = GetShadow(b->bc);
			if (f.b_IconBack && !LoadIconFile(b->back, &b->backicon, -1))
			{
				f.b_Back = 0;
			}
		}
	}
	if (f.b_Container)
	{
		container_info *c = b->c;
		flags_type &cf = c->flags;
		if (cf.b_Colorset)
		{
			if (cf.b_IconBack && !cf.b_TransBack)
			{
				free(c->back_file);
				c->back_file = nullptr;
			}
			cf.b_IconBack = 0;
			cf.b_TransBack = 0;
			colorset_t *cs = colorset_of(c->colorset);
			c->fc = cs->fg;
			c->bc = cs->bg;
			c->hc = cs->hilite;
			c->sc = cs->shadow;
			if (cs->pixmap)
			{
				c->backicon = nullptr;
				cf.b_IconBack = 1;
			}
		}
		else
		{
			c->colorset = -1;
			if (cf.b_Fore)
			{
				c->fc = GetColor(c->fore);
			}
			if (cf.b_Back)
			{
				c->bc = GetColor(c->back);
				c->hc = GetHilite(c->bc);
				c->sc = GetShadow(c->bc);
				if (cf.b_IconBack && !cf.b_TransBack && !LoadIconFile(c->back_file, &c->backicon, -1))
				{
					cf.b_IconBack = 0;
				}
			}
		}
	}
	if (f.b_Font)
	{
		b->Tfont = load_font(b->font_string);
		// "none" keeps b_Font set with a null font, which means deliberately no text. A font that
		// could not be loaded clears the flag instead, as if none had been configured.
		if (!b->Tfont && strncasecmp(b->font_string, "none", 4) != 0)
		{
			f.b_Font = 0;
		}
	}
	if (f.b_Container && b->c->flags.b_Font)
	{
		b->c->Tfont = load_font(b->c->font_string);
		if (!b->c->Tfont && strncasecmp(b->c->font_string, "none", 4) != 0)
		{
			b->c->flags.b_Font = 0;
		}
	}

	int x = 0, y = 0;
	if (f.b_Container)
	{
		container_info *c = b->c;
		for (int i = 0; i < c->num_buttons; i++)
		{
			if (c->buttons[i])
			{
				// All children share x and y, so the largest one sets the cell size for the whole
				// grid.
				RecursiveLoadData(c->buttons[i], &x, &y);
			}
		}
		if (c->flags.b_Size)
		{
			x = (int)c->minx;
			y = (int)c->miny;
		}
		// From one cell to the whole grid: a cell of 40x20 in 3 columns and 2 rows gives 120x40.
		// SetButtonSize later replaces this with the real inner size.
		x *= c->num_columns;
		y *= c->num_rows;
		c->width = x;
		c->height = y;
	}

	int iw = 0, ih = 0, aw = 0, ah = 0, pw = 0, ph = 0;
	int tw = 0, th = 0, atw = 0, ath = 0, ptw = 0, pth = 0;
	if (f.b_Icon)
	{
		if (LoadIconFile(b->icon_file, &b->icon, buttonColorset(b)))
		{
			iw = (int)b->icon->width;
			ih = (int)b->icon->height;
		}
		else
		{
			f.b_Icon = 0;
		}
	}
	// The active and pressed states start from the normal icon's size and replace it only when
	// their own picture loads. The titles below follow the same pattern.
	aw = iw, ah = ih;
	if (f.b_ActiveIcon && LoadIconFile(b->active_icon_file, &b->activeicon, buttonColorset(b)))
	{
		aw = (int)b->activeicon->width;
		ah = (int)b->activeicon->height;
	}
	else
	{
		f.b_ActiveIcon = 0;
	}
	pw = iw, ph = ih;
	if (f.b_PressIcon && LoadIconFile(b->press_icon_file, &b->pressicon, buttonColorset(b)))
	{
		pw = (int)b->pressicon->width;
		ph = (int)b->pressicon->height;
	}
	else
	{
		f.b_PressIcon = 0;
	}
	TlocaleFont *font = buttonFont(b);
	int extra = (buttonJustify(b) & JUSTIFY_SIDE) ? buttonXPad(b) : 0;
	if (f.b_Title && font)
	{
		tw = TlocaleTextWidth(font, b->title, (int)strlen(b->title)) + extra;
		th = font->height;
	}
	atw = tw, ath = th;
	if (f.b_ActiveTitle && font)
	{
		atw = TlocaleTextWidth(font, b->activeTitle, (int)strlen(b->activeTitle)) + extra;
		ath = font->height;
	}
	ptw = tw, pth = th;
	if (f.b_PressTitle && font)
	{
		ptw = TlocaleTextWidth(font, b->pressTitle, (int)strlen(b->pressTitle)) + extra;
		pth = font->height;
	}
	auto maxi = [](int a, int b) { return a > b ? a : b; };
	// The cell must hold every state, so no state change needs a resize. Width takes the widest
	// icon or title, height the tallest icon plus title: a 32x32 icon with a 50x12 title needs
	// 50x44.
	x += maxi(maxi(maxi(iw, tw), maxi(aw, atw)), maxi(pw, ptw));
	y += maxi(maxi(ih + th, ah + ath), ph + pth);
	// A configured size replaces the measured content, a container's grid included, but padding
	// and frame are still added below.
	if (f.b_Size)
	{
		x = (int)b->minx;
		y = (int)b->miny;
	}
	int fw = abs(buttonFrameSigned(b));
	x += 2 * (buttonXPad(b) + fw);
	y += 2 * (buttonYPad(b) + fw);
	// A button spanning several cells asks for its share per cell: 100 pixels over 2 columns ask
	// for 50 each.
	x = (int)((unsigned)x / b->BWidth);
	y = (int)((unsigned)y / b->BHeight);
	if (x > *maxx)
	{
		*maxx = x;
	}
	if (y > *maxy)
	{
		*maxy = y;
	}
}

void requested_bar_size(int maxx, int maxy, int req_w, int req_h, int *width, int *height)
{
	// A missing or zero request would give the window a size of 0, which X refuses.
	*width = req_w >= 1 ? req_w : maxx;
	*height = req_h >= 1 ? req_h : maxy;
}

void CreateUberButtonWindow(button_info *ub, int maxx, int maxy)
{
	// For the bar's root button, x and y carry the requested position here, and w and h tell
	// whether it counts from the right or bottom edge. MyWindow must exist already; this function
	// sizes and dresses it.
	win_x = ub->x;
	win_y = ub->y;
	xneg = (int)ub->w;
	yneg = (int)ub->h;
	if (maxx < 16)
	{
		maxx = 16;
	}
	if (maxy < 16)
	{
		maxy = 16;
	}
	_XA_WM_DEL_WIN = XInternAtom(Dpy, "WM_DELETE_WINDOW", False);

	XSizeHints hints;
	memset(&hints, 0, sizeof(hints));
	hints.flags = PBaseSize | PWinGravity;
	hints.base_width = 0;
	hints.base_height = 0;
	hints.width = maxx;
	hints.height = maxy;
	if (w >= 0)
	{
		int ww, hh;
		requested_bar_size(maxx, maxy, w, h, &ww, &hh);
		ConstrainSize(&hints, &ww, &hh);
		hints.width = ww;
		hints.height = hh;
		hints.flags |= PSize;
	}
	int pos_x = 0, pos_y = 0;
	// A value at or below this limit means that no position was requested.
	if (win_x > -100000)
	{
		if (xneg)
		{
			// win_x is zero or negative when measured from the right. On a 1920 wide screen, -10
			// with a 300 wide bar gives 1610, so the bar ends 10 pixels from the edge.
			hints.x = dpw + win_x - hints.width;
			gravity = NorthEastGravity;
		}
		else
		{
			hints.x = win_x;
		}
		if (yneg)
		{
			hints.y = dph + win_y - hints.height;
			gravity = xneg ? SouthEastGravity : SouthWestGravity;
		}
		else
		{
			hints.y = win_y;
		}
		hints.flags |= USPosition;
		pos_x = hints.x;
		pos_y = hints.y;
		// This records the screen in the hints' position; the window itself goes where computed.
		TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &hints);
	}
	else
	{
		hints.x = hints.y = 0;
		hints.flags |= USPosition;
	}
	hints.win_gravity = gravity;
	XMoveResizeWindow(Dpy, MyWindow, pos_x, pos_y, (unsigned)hints.width, (unsigned)hints.height);
	XSetWMNormalHints(Dpy, MyWindow, &hints);
	if (is_transient)
	{
		XSetTransientForHint(Dpy, MyWindow, Root);
	}

	if (Pdepth < 2)
	{
		back_pix = GetColor("white");
		fore_pix = GetColor("black");
		hilite_pix = back_pix;
		shadow_pix = fore_pix;
	}
	else
	{
		fore_pix = ub->c->fc;
		back_pix = ub->c->bc;
		hilite_pix = ub->c->hc;
		shadow_pix = ub->c->sc;
	}

	XSetWMProtocols(Dpy, MyWindow, &_XA_WM_DEL_WIN, 1);
	XTextProperty name;
	if (!XStringListToTextProperty(&MyName, 1, &name))
	{
		fprintf(stderr, "%s: Failed to convert name to XText\n", MyName);
		exit(1);
	}
	XClassHint class_hint;
	class_hint.res_name = MyName;
	class_hint.res_class = (char *)"TarqButtons";
	XSetWMProperties(Dpy, MyWindow, &name, &name, nullptr, 0, &hints, nullptr, &class_hint);
	XFree(name.value);

	XSelectInput(Dpy, MyWindow,
		KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
			PointerMotionMask | ButtonMotionMask | ExposureMask | StructureNotifyMask);

	XGCValues gcv;
	unsigned long gcm = GCForeground | GCBackground;
	gcv.foreground = fore_pix;
	gcv.background = back_pix;
	// Tfont may have no core X font behind it. The GCs then keep the server's default font rather
	// than an invalid id.
	if (ub->c->Tfont && ub->c->Tfont->font && ub->Tfont)
	{
		gcv.font = ub->c->Tfont->font->fid;
		gcm |= GCFont;
	}
	NormalGC = tarqlib_XCreateGC(Dpy, MyWindow, gcm, &gcv);
	gcv.foreground = shadow_pix;
	gcv.background = fore_pix;
	ShadowGC = tarqlib_XCreateGC(Dpy, MyWindow, gcm, &gcv);

	// A colorset wins over a picture, and a picture over the plain colour. NormalGC has to exist
	// by now because SetWindowBackground is given it.
	if (ub->c->flags.b_Colorset)
	{
		SetWindowBackground(Dpy, MyWindow, hints.width, hints.height, colorset_of(ub->c->colorset), Pdepth,
			NormalGC, True);
	}
	else if (ub->c->flags.b_IconBack && !ub->c->flags.b_TransBack && ub->c->backicon)
	{
		XSetWindowBackgroundPixmap(Dpy, MyWindow, ub->c->backicon->picture);
	}
	else
	{
		XSetWindowBackground(Dpy, MyWindow, back_pix);
	}
}

void SetButtonSize(button_info *ub, int w_, int h_)
{
	if (!ub || !ub->flags.b_Container || !ub->c)
	{
		fprintf(stderr, "%s: BUG: Tried to set size of noncontainer\n", MyName);
		exit(2);
	}
	container_info *c = ub->c;
	// The layout must have fixed rows and columns before this is called; cell sizes cannot be
	// worked out without them.
	if (c->num_rows == 0 || c->num_columns == 0)
	{
		fprintf(stderr, "%s: BUG: Set size when rows/cols was unset\n", MyName);
		exit(2);
	}
	int bx = 0, by = 0;
	if (ub->parent)
	{
		bx = buttonXPos(ub, ub->n);
		by = buttonYPos(ub, ub->n);
	}
	int f = abs(buttonFrameSigned(ub));
	int px = buttonXPad(ub), py = buttonYPad(ub);
	// The container's own rectangle is stored before its children are visited. With width 200,
	// frame 2 and padding 3, the grid starts 5 pixels in and is 190 wide.
	c->xpos = bx + f + px;
	c->ypos = by + f + py;
	c->width = w_ - 2 * f - 2 * px;
	c->height = h_ - 2 * f - 2 * py;
	for (int i = 0; i < c->num_buttons; i++)
	{
		button_info *b = c->buttons[i];
		// The slot must match the button's own number, so a container found in further slots is
		// sized once.
		if (b && b->flags.b_Container && b->n == i)
		{
			SetButtonSize(b, buttonWidth(b), buttonHeight(b));
		}
	}
}

void SetTransparentBackground(button_info *ub, int w_, int h_)
{
	if (!TShapesSupported)
	{
		return;
	}
	if (shapeMask != None)
	{
		XFreePixmap(Dpy, shapeMask);
	}
	// The mask has one bit per pixel and must match the window size, so each call replaces it.
	// transGC is made once and reused, as X lets a GC serve other drawables of the same depth and
	// screen.
	shapeMask = XCreatePixmap(Dpy, MyWindow, (unsigned)w_, (unsigned)h_, 1);
	if (transGC == None)
	{
		transGC = XCreateGC(Dpy, shapeMask, 0, nullptr);
	}
	// The GC is shared between calls: a clip mask left from earlier drawing would keep the fill
	// from reaching the whole mask. All ones means fully visible, and the buttons are redrawn
	// after that.
	XSetClipMask(Dpy, transGC, None);
	XSetForeground(Dpy, transGC, 1);
	XFillRectangle(Dpy, shapeMask, transGC, 0, 0, (unsigned)w_, (unsigned)h_);
	button_info *u = ub, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		RedrawButton(b, 3, nullptr);
	}
	XFlush(Dpy);
}
