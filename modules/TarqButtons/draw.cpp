// Button drawing: backgrounds, titles, icons, panel indicators and reliefs of the buttons in their states, and the placing of held windows.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "TEvent.h"
#include "XUtil.h"
#include "bar.h"
#include "button_tree.h"
#include "layout.h"

// Paints the buttons into MyWindow and fits held windows into their cells. RedrawWindow walks the
// whole tree and calls RedrawButton, which picks the colors and the pressed look and then draws
// background, title, panel indicator, icon and relief in that order. MakeButton works apart from
// this: it takes the inner area of a cell and moves the held window there. NormalGC and ShadowGC
// are shared by the drawing steps, so colors set by one step stay in force until another changes
// them.
int new_desk = 0;

namespace {

// True when the title takes height away from the cell's content; MakeButton then reserves one font
// height for it.
bool has_title_below(button_info *b)
{
	return buttonTitle(b) && buttonFont(b) && !(buttonJustify(b) & JUSTIFY_SIDE);
}

bool holds_window(button_info *b)
{
	// The state bits alone are not enough, since callers pass IconWin straight to X calls.
	return b->flags.b_Swallow && (b->swallow & SWALLOW_STATE) == 3 && b->IconWin != None;
}

// Cuts x, y, w, h to the exposed rectangle; false when they do not meet.
bool clip_to_event(XEvent *pev, int *x, int *y, int *w, int *h)
{
	if (!pev)
	{
		return *w > 0 && *h > 0;
	}
	int ex = pev->xexpose.x, ey = pev->xexpose.y;
	int ex2 = ex + pev->xexpose.width, ey2 = ey + pev->xexpose.height;
	// An area from x 10 with width 20 and an exposure from x 25 with width 50 meet from 25 to 30,
	// so x becomes 25 and w 5. The values are written back even when nothing meets, and w or h can
	// then be zero or negative.
	int x1 = *x > ex ? *x : ex, y1 = *y > ey ? *y : ey;
	int x2 = *x + *w < ex2 ? *x + *w : ex2, y2 = *y + *h < ey2 ? *y + *h : ey2;
	*x = x1;
	*y = y1;
	*w = x2 - x1;
	*h = y2 - y1;
	return *w > 0 && *h > 0;
}

colorset_t *cs_of(int cs)
{
	// An index outside the table falls back to entry 0.
	return cs >= 0 && cs < nColorsets ? &Colorset[cs] : &Colorset[0];
}

// Lets cut_title measure text without knowing about fonts: ctx carries the font.
int font_width(void *ctx, const char *s, int len)
{
	return TlocaleTextWidth((TlocaleFont *)ctx, (char *)s, len);
}

// The numbers after a keyword: how many were read into v.
int read_numbers(const char *s, int *v, int max)
{
	int n = 0;
	while (n < max)
	{
		while (isspace((unsigned char)*s))
		{
			s++;
		}
		char *end;
		long value = strtol(s, &end, 10);
		// Reading ends at the first thing that is not a number, so " 0 3" gives 2 with v holding 0
		// and 3.
		if (end == s)
		{
			break;
		}
		v[n++] = (int)value;
		s = end;
	}
	return n;
}

} // namespace

// Looks through action slots 0 to 3 for a command that jumps to this desk. The first slot holding
// one of the three known commands decides the answer; the slots after it are not read.
int button_goes_to_desk(button_info *b, int desk)
{
	if (!b->flags.b_Action || !b->action)
	{
		return 0;
	}
	for (int i = 0; i < 4; i++)
	{
		const char *a = b->action[i];
		if (!a)
		{
			continue;
		}
		int v[2];
		// The long name has to be tested first, because "GotoDesk" is a prefix of it and would
		// match as well.
		if (strncasecmp(a, "GotoDeskAndPage", 15) == 0)
		{
			return read_numbers(a + 15, v, 1) == 1 && v[0] == desk;
		}
		if (strncasecmp(a, "GotoDesk", 8) == 0)
		{
			// The first number must be 0 and the second the desk: "GotoDesk 0 2" matches desk 2,
			// while "GotoDesk 2" has one number and does not match.
			return read_numbers(a + 8, v, 2) == 2 && v[0] == 0 && v[1] == desk;
		}
		if (strncasecmp(a, "Desk", 4) == 0)
		{
			return read_numbers(a + 4, v, 2) == 2 && v[0] == 0 && v[1] == desk;
		}
	}
	return 0;
}

// Chooses the background colorset by the button's state, with the button's own value before the
// root's; -1 means that no colorset applies.
int buttonBGColorset(button_info *b)
{
	container_info *root = UberButton ? UberButton->c : nullptr;
	if (b->flags.b_Hangon)
	{
		if (b->flags.b_PressColorset)
		{
			return b->pressColorset;
		}
		// A held button takes the root's pressed colorset only with SWALLOW_USE_OLD; otherwise it
		// falls through to its normal one.
		if (root && root->flags.b_PressColorset && (buttonSwallow(b) & SWALLOW_USE_OLD))
		{
			return root->pressColorset;
		}
	}
	else
	{
		// Pointer-over is tested before pressed, so a button in both states shows its pointer-over
		// colorset if there is one. The pressed one can show after handle_press because that
		// clears ActiveButton.
		if (b == ActiveButton)
		{
			if (b->flags.b_ActiveColorset)
			{
				return b->activeColorset;
			}
			if (root && root->flags.b_ActiveColorset)
			{
				return root->activeColorset;
			}
		}
		if (b == CurrentButton)
		{
			if (b->flags.b_PressColorset)
			{
				return b->pressColorset;
			}
			if (root && root->flags.b_PressColorset)
			{
				return root->pressColorset;
			}
		}
	}
	return b->flags.b_Colorset ? b->colorset : -1;
}

void RelieveButton(Window win, int width, int x, int y, int w, int h, Pixel relief, Pixel shadow, int rev)
{
	if (width == 0)
	{
		return;
	}
	XSetForeground(Dpy, NormalGC, relief);
	XSetForeground(Dpy, ShadowGC, shadow);
	// A negative width swaps the edges and combines with rev: width -2 with rev 0 draws like width
	// 2 with rev 1, and with rev 1 like width 2 with rev 0.
	if (width < 0)
	{
		width = -width;
		rev = !rev;
	}
	GC light = rev ? ShadowGC : NormalGC;
	GC dark = rev ? NormalGC : ShadowGC;
	do_relieve_rectangle(Dpy, win, x, y, w - 1, h - 1, light, dark, width, False);
}

void cut_title(const char *s, int right_justified, int avail, int (*width)(void *ctx, const char *s, int len),
	void *ctx, int *start, int *len)
{
	*start = 0;
	*len = (int)strlen(s);
	// Shortens the text until it fits, from the front for right-justified titles and from the end
	// otherwise. At 10 pixels a character and avail 30, "Editor" becomes "tor" or "Edi". With
	// avail negative the loop runs on until nothing is left.
	while (*len > 0 && width(ctx, s + *start, *len) > avail)
	{
		if (right_justified)
		{
			(*start)++;
		}
		(*len)--;
	}
}

// Always returns 1. A cell with no room for the icon shows as a width or height of zero or less,
// which DrawForegroundIcon checks before drawing.
int GetIconPosition(button_info *b, TarqPicture *pic, int *r_x, int *r_y, int *r_w, int *r_h)
{
	int x, y, px, py, f;
	buttonInfo(b, &x, &y, &px, &py, &f);
	f = abs(f);
	int BW = buttonWidth(b), BH = buttonHeight(b);
	TlocaleFont *font = buttonFont(b);
	bool has_title = buttonTitle(b) != nullptr;
	bool beside = buttonJustify(b) & JUSTIFY_SIDE;
	int w = (int)pic->width, h = (int)pic->height;
	// The icon may not reach into padding or frame: with BW 64, px 4 and f 2 its width is limited
	// to 52.
	if (w > BW - 2 * px - 2 * f)
	{
		w = BW - 2 * px - 2 * f;
	}
	if (h > BH - 2 * py - 2 * f)
	{
		h = BH - 2 * py - 2 * f;
	}
	if (has_title && font && !beside)
	{
		h -= font->ascent + font->descent;
	}
	int xoff, yoff;
	if (b->flags.b_Right)
	{
		xoff = BW - f - px - w;
	}
	else if (b->flags.b_Left)
	{
		xoff = f + px;
	}
	else
	{
		// With a title beside it the icon starts from 0 and is then pushed in to f + px. Otherwise
		// it is centred: BW 64 and w 48 give 8.
		xoff = (has_title && beside) ? 0 : (BW - w) / 2;
		if (xoff < f + px)
		{
			xoff = f + px;
		}
	}
	if (has_title && font && !beside)
	{
		// The icon is centred in the height left above the title line: BH 64, font height 14 and h
		// 30 give 10.
		yoff = (BH - font->height - h) / 2;
	}
	else
	{
		yoff = (BH - h) / 2;
	}
	if (yoff < f + py)
	{
		yoff = f + py;
	}
	*r_x = x + xoff;
	*r_y = y + yoff;
	*r_w = w;
	*r_h = h;
	return 1;
}

void DrawForegroundIcon(button_info *b, XEvent *pev)
{
	TarqPicture *pic = buttonIcon(b);
	if (!pic)
	{
		return;
	}
	int x, y, w, h;
	GetIconPosition(b, pic, &x, &y, &w, &h);
	if (w <= 0 || h <= 0)
	{
		return;
	}
	int cx = x, cy = y, cw = w, ch = h;
	if (!clip_to_event(pev, &cx, &cy, &cw, &ch))
	{
		return;
	}
	TarqRenderAttributes fra;
	memset(&fra, 0, sizeof(fra));
	fra.mask = PICT_DRAW_DEST_IS_WINDOW;
	int cs = buttonColorset(b);
	if (cs >= 0)
	{
		fra.mask |= PICT_DRAW_ICON_COLORSET;
		fra.colorset = cs_of(cs);
	}
	// The source offset moves along with the clipping, so an icon at x 10 exposed from 14 is
	// copied from its column 4 and keeps its place.
	PGraphicsRenderPicture(Dpy, MyWindow, pic, &fra, MyWindow, NormalGC, None, None, cx - x, cy - y, cw, ch, cx, cy,
		cw, ch, False);
}

// Draws into the window and also, from RedrawButton with shapeMask and transGC, into the shape of
// a transparent bar, where the letters have to stay visible.
void DrawTitle(button_info *b, Window win, GC gc, XEvent *pev)
{
	TlocaleFont *font = buttonFont(b);
	int justify = buttonJustify(b);
	int just = justify & JUSTIFY_HORIZONTAL;
	int ix, iy, iw, ih;
	GetInternalSize(b, &ix, &iy, &iw, &ih);
	char *s = buttonTitle(b);
	if (!s || !font)
	{
		return;
	}
	if (font->font)
	{
		XSetFont(Dpy, gc, font->font->fid);
	}
	bool beside = justify & JUSTIFY_SIDE;
	TarqPicture *pic = iconFlagSet(b) ? buttonIcon(b) : nullptr;
	// The title starts after the icon or held window and one padding: a 16 pixel icon with padding
	// 4 moves ix by 20 and takes 20 off iw. With b_Right the content is at the other edge, so the
	// title keeps its start.
	if (beside && !b->flags.b_Right)
	{
		if (pic)
		{
			ix += (int)pic->width + buttonXPad(b);
			iw -= (int)pic->width + buttonXPad(b);
		}
		else if (holds_window(b))
		{
			ix += b->icon_w + buttonXPad(b);
			iw -= b->icon_w + buttonXPad(b);
		}
	}
	int start, len;
	// A right-justified title keeps its end when it is too long.
	cut_title(s, just == 2, iw, font_width, font, &start, &len);
	int i = len > 0 ? TlocaleTextWidth(font, s + start, len) : 0;
	int x;
	if (just == 0 || (beside && b->flags.b_Right))
	{
		x = ix;
	}
	else if (just == 2)
	{
		x = ix + iw - i > ix ? ix + iw - i : ix;
	}
	else
	{
		x = ix + (iw - i) / 2;
	}
	// A title cut to nothing, or a font taller than the button, is not drawn.
	if (len <= 0 || buttonHeight(b) < font->height)
	{
		return;
	}
	int y;
	// Below an icon or window the text sits on the bottom edge; otherwise it is centred. With ih
	// 20, ascent 10 and descent 4 the baseline is at iy + 13, and the text covers iy + 3 to iy +
	// 17.
	if ((pic || holds_window(b)) && !beside)
	{
		y = iy + ih - font->descent;
	}
	else
	{
		y = iy + (ih + font->ascent - font->descent) / 2;
	}
	int rx = x, ry = y - font->ascent, rw = i, rh = font->height;
	if (!clip_to_event(pev, &rx, &ry, &rw, &rh))
	{
		return;
	}
	XRectangle r = {(short)rx, (short)ry, (unsigned short)rw, (unsigned short)rh};
	XSetClipRectangles(Dpy, gc, 0, 0, &r, 1, Unsorted);
	Region region = XCreateRegion();
	XUnionRectWithRegion(&r, region, region);
	TlocaleWinString fws;
	memset(&fws, 0, sizeof(fws));
	// The cut text has no terminator at len inside the full title, so a copy of just that part is
	// drawn. It lives until the draw call is over.
	std::string text(s + start, (size_t)len);
	fws.str = &text[0];
	fws.win = win;
	fws.gc = gc;
	fws.x = x;
	fws.y = y;
	fws.clip_region = region;
	fws.flags.has_clip_region = 1;
	int cs = buttonColorset(b);
	if (cs >= 0)
	{
		fws.colorset = cs_of(cs);
		fws.flags.has_colorset = 1;
	}
	TlocaleDrawString(Dpy, font, &fws, 0);
	// The GC is shared with later drawing, which would otherwise stay clipped to this title.
	XSetClipMask(Dpy, gc, None);
	XDestroyRegion(region);
}

// Takes the free area in x, y, w, h, stores the window's size in icon_w and icon_h, and moves x
// and y to its corner. A window held to 80 of 100 pixels moves by 20 with b_Right, by 0 with
// b_Left and by 10 when centred.
void place_swallowed(button_info *b, XSizeHints *hints, int *x, int *y, int w, int h)
{
	b->icon_w = w;
	b->icon_h = h;
	if (hints)
	{
		ConstrainSize(hints, &b->icon_w, &b->icon_h);
	}
	if (b->flags.b_Right)
	{
		*x += w - b->icon_w;
	}
	else if (!b->flags.b_Left)
	{
		*x += (w - b->icon_w) / 2;
	}
	if (!b->flags.b_Top)
	{
		*y += (h - b->icon_h) / 2;
	}
}

void MakeButton(button_info *b)
{
	if (!b)
	{
		fprintf(stderr, "%s: BUG: MakeButton called with NULL pointer\n", MyName);
		exit(2);
	}
	if (b->flags.b_Container)
	{
		fprintf(stderr, "%s: BUG: MakeButton called with container\n", MyName);
		exit(2);
	}
	// While the window has not been taken in and there is no icon, there is nothing to place.
	if (b->flags.b_Swallow && !b->flags.b_Icon && (b->swallow & SWALLOW_STATE) != 3)
	{
		return;
	}
	container_info *pc = b->parent->c;
	// Records on the button that its container has a pixmap or colorset background, whether its
	// own or passed down from further up.
	if (pc->flags.b_IconBack || pc->flags.b_IconParent)
	{
		b->flags.b_IconParent = 1;
	}
	if (pc->flags.b_Colorset || pc->flags.b_ColorsetParent)
	{
		b->flags.b_ColorsetParent = 1;
	}
	if (!b->flags.b_Swallow || (b->swallow & SWALLOW_STATE) != 3)
	{
		return;
	}
	if (b->IconWin == None)
	{
		fprintf(stderr, "%s: BUG: Swallowed window has no IconWin\n", MyName);
		exit(2);
	}
	int x, y, w, h;
	GetInternalSize(b, &x, &y, &w, &h);
	if (has_title_below(b))
	{
		h -= buttonFont(b)->height;
	}
	b->icon_w = w;
	b->icon_h = h;
	// X refuses windows of zero size, so a window without room is moved far off the bar instead of
	// being resized.
	if (w < 1 || h < 1)
	{
		XMoveWindow(Dpy, b->IconWin, -32768, -32768);
		return;
	}
	XSizeHints *hints = nullptr;
	if (!(buttonSwallow(b) & SWALLOW_NO_HINTS))
	{
		if (!b->hints)
		{
			// The hints are allocated once, kept with the button and read again on each call.
			// Clearing the flags when the window supplies none keeps values of an earlier call
			// from counting.
			b->hints = XAllocSizeHints();
		}
		long supplied;
		if (!XGetWMNormalHints(Dpy, b->IconWin, b->hints, &supplied))
		{
			b->hints->flags = 0;
		}
		hints = b->hints;
	}
	place_swallowed(b, hints, &x, &y, w, h);
	XMoveResizeWindow(Dpy, b->IconWin, x, y, (unsigned)b->icon_w, (unsigned)b->icon_h);
}

// With draw 0 only the relief and a panel indicator are drawn. 1 adds the background, and the
// content where that was painted; 2 draws the content in any case; 3 is used after a state change
// and may repaint an enclosing button first.
void RedrawButton(button_info *b, int draw, XEvent *pev)
{
	if (!b || !b->parent)
	{
		return;
	}
	int cs = buttonColorset(b);
	Pixel fc, bc, hc, sc;
	if (cs >= 0)
	{
		colorset_t *c = cs_of(cs);
		fc = c->fg, bc = c->bg, hc = c->hilite, sc = c->shadow;
	}
	else
	{
		fc = buttonFore(b), bc = buttonBack(b), hc = buttonHilite(b), sc = buttonShadow(b);
	}
	int BW = buttonWidth(b), BH = buttonHeight(b);
	int x, y, px, py, f;
	buttonInfo(b, &x, &y, &px, &py, &f);
	int ix, iy, iw, ih;
	GetInternalSize(b, &ix, &iy, &iw, &ih);
	if (holds_window(b))
	{
		XSetWindowBorderWidth(Dpy, b->IconWin, 0);
	}
	bool only_content = false;
	if (draw == 3)
	{
		button_info *bg = nullptr;
		// The look under this button may belong to an enclosing button. That one is redrawn with a
		// made-up exposure of the inner area, and this button then adds only its content. The
		// nested call passes draw 1, so it does not come back here.
		if (buttonBackgroundButton(b, &bg) && bg != b)
		{
			XEvent e;
			memset(&e, 0, sizeof(e));
			e.xexpose.x = ix;
			e.xexpose.y = iy;
			e.xexpose.width = iw;
			e.xexpose.height = ih;
			RedrawButton(bg, 1, &e);
			only_content = true;
		}
		draw = 1;
	}
	int rev = 0, rev_xor = 0;
	bool pressed_here = b == CurrentButton && is_pointer_in_current_button;
	if (b->newflags.is_panel)
	{
		// For a panel, rev tells whether it is open, and a press flips only the relief through
		// rev_xor. An open panel being pressed gets relief 1 ^ 1 = 0 while its arrow stays
		// reversed.
		rev = b->newflags.panel_mapped;
		rev_xor = pressed_here;
	}
	else
	{
		rev = b->flags.b_Hangon || pressed_here;
	}
	if (button_goes_to_desk(b, new_desk))
	{
		rev = 1;
	}
	// The signed width is kept for the relief; the geometry below needs its size only.
	int fs = f;
	f = abs(f);

	bool painted = only_content;
	// The frame has to leave some area: BW 10 with f 5 leaves none, so no background is painted.
	if (!only_content && draw > 0 && 2 * f < BW && 2 * f < BH)
	{
		int cx = x + f, cy = y + f, cw = BW - 2 * f, ch = BH - 2 * f;
		bool meets = clip_to_event(pev, &cx, &cy, &cw, &ch);
		// Sizes are negative when the exposure misses the button, and would wrap to huge values in
		// the unsigned fields.
		XRectangle clip = {(short)cx, (short)cy, (unsigned short)(cw > 0 ? cw : 0), (unsigned short)(ch > 0 ? ch : 0)};
		XSetForeground(Dpy, NormalGC, bc);
		if (!meets)
		{
		}
		else if (b->flags.b_Container && b->c->flags.b_Colorset)
		{
			SetClippedRectangleBackground(Dpy, MyWindow, x + f, y + f, BW - 2 * f, BH - 2 * f, &clip,
				cs_of(b->c->colorset), Pdepth, NormalGC);
			painted = true;
		}
		else if (b->flags.b_Container)
		{
			if (!b->c->flags.b_IconParent && !b->c->flags.b_ColorsetParent)
			{
				container_info *c = b->c;
				int iwid = BW - 2 * f, ihei = BH - 2 * f;
				int rx = c->xpos - (x + f), ry = c->ypos - (y + f);
				// Only the margin between the frame and the grid is filled (left, right, top,
				// bottom); the cells are left to their own buttons. With x + f at 12 and c->xpos
				// at 15 the left strip is 3 wide. Negative margins become 0.
				XRectangle strips[4] = {
					{(short)(x + f), (short)(y + f), (unsigned short)(rx > 0 ? rx : 0), (unsigned short)ihei},
					{(short)(c->xpos + c->width), (short)(y + f),
						(unsigned short)((x + f + iwid) - (c->xpos + c->width) > 0 ? (x + f + iwid) - (c->xpos + c->width)
																				 : 0),
						(unsigned short)ihei},
					{(short)(x + f), (short)(y + f), (unsigned short)iwid, (unsigned short)(ry > 0 ? ry : 0)},
					{(short)(x + f), (short)(c->ypos + c->height), (unsigned short)iwid,
						(unsigned short)((y + f + ihei) - (c->ypos + c->height) > 0 ? (y + f + ihei) - (c->ypos + c->height)
																				 : 0)},
				};
				for (XRectangle &s : strips)
				{
					int sx = s.x, sy = s.y, sw = s.width, sh = s.height;
					if (clip_to_event(pev, &sx, &sy, &sw, &sh))
					{
						XFillRectangle(Dpy, MyWindow, NormalGC, sx, sy, (unsigned)sw, (unsigned)sh);
					}
				}
			}
		}
		else if (holds_window(b) && b->flags.b_Colorset)
		{
			SetClippedRectangleBackground(Dpy, MyWindow, x + f, y + f, BW - 2 * f, BH - 2 * f, &clip,
				cs_of(b->colorset), Pdepth, NormalGC);
			painted = true;
		}
		else
		{
			int bcs = buttonBGColorset(b);
			// Clearing brings back the window's own background, which stays visible if neither a
			// colorset nor a plain color is painted over it.
			XClearArea(Dpy, MyWindow, cx, cy, (unsigned)cw, (unsigned)ch, False);
			if (bcs >= 0)
			{
				// The colorset is laid out over the whole cell, while clip keeps the painting
				// inside the frame.
				SetClippedRectangleBackground(Dpy, MyWindow, x, y, BW, BH, &clip, cs_of(bcs), Pdepth, NormalGC);
			}
			else if (b->flags.b_Back && !UberButton->c->flags.b_Colorset)
			{
				XFillRectangle(Dpy, MyWindow, NormalGC, cx, cy, (unsigned)cw, (unsigned)ch);
			}
			painted = true;
			if (UberButton->c->flags.b_TransBack && TShapesSupported && shapeMask != None)
			{
				XSetClipMask(Dpy, transGC, None);
				XSetForeground(Dpy, transGC, 0);
				// The cell is first emptied in the mask, then the parts to be seen are set to 1.
				// With a masked icon and no background colorset these are the icon's pixels and
				// the title; otherwise the whole cell.
				XFillRectangle(Dpy, shapeMask, transGC, x, y, (unsigned)BW, (unsigned)BH);
				XSetForeground(Dpy, transGC, 1);
				TarqPicture *pic = iconFlagSet(b) ? buttonIcon(b) : nullptr;
				if (pic && pic->mask != None && bcs < 0)
				{
					int icx, icy, icw, ich;
					GetIconPosition(b, pic, &icx, &icy, &icw, &ich);
					XSetClipOrigin(Dpy, transGC, icx, icy);
					XSetClipMask(Dpy, transGC, pic->mask);
					XFillRectangle(Dpy, shapeMask, transGC, icx, icy, (unsigned)icw, (unsigned)ich);
					XSetClipMask(Dpy, transGC, None);
				}
				else
				{
					XFillRectangle(Dpy, shapeMask, transGC, x, y, (unsigned)BW, (unsigned)BH);
				}
				DrawTitle(b, shapeMask, transGC, nullptr);
				// ShapeSet replaces the complete window shape, so shapeMask must still hold the
				// cells of the other buttons from earlier calls.
				XShapeCombineMask(Dpy, MyWindow, ShapeBounding, 0, 0, shapeMask, ShapeSet);
			}
		}
	}
	bool content = painted || draw == 2;
	if (content)
	{
		XSetForeground(Dpy, NormalGC, fc);
		XSetBackground(Dpy, NormalGC, bc);
		if (buttonTitle(b))
		{
			DrawTitle(b, MyWindow, NormalGC, pev);
		}
	}
	if (!buttonTitle(b) && b->newflags.is_panel && b->panel_flags.panel_indicator)
	{
		// An odd size gives the triangle a middle pixel for its tip, so 8 becomes 7; the new size
		// is kept in the button.
		if (b->indicator_size != 0 && b->indicator_size % 2 == 0)
		{
			b->indicator_size--;
		}
		XSetForeground(Dpy, NormalGC, hc);
		XSetForeground(Dpy, ShadowGC, sc);
		int tx = ix, ty = iy, tw = iw, th = ih;
		// Size 0 lets the arrow fill the inner area. Otherwise it is centred: size 7 in a width of
		// 20 starts 6 pixels in.
		if (b->indicator_size)
		{
			if (tw > b->indicator_size)
			{
				tx += (tw - b->indicator_size) / 2;
				tw = b->indicator_size;
			}
			if (th > b->indicator_size)
			{
				ty += (th - b->indicator_size) / 2;
				th = b->indicator_size;
			}
		}
		char dir = b->slide_direction;
		if (rev)
		{
			// While reversed, as with an open panel, the arrow points the opposite way.
			dir = dir == 'u' ? 'd' : dir == 'd' ? 'u' : dir == 'l' ? 'r' : dir == 'r' ? 'l' : dir;
		}
		DrawTrianglePattern(Dpy, MyWindow, NormalGC, ShadowGC, None, tx, ty, tw, th, 0, dir, True, False, False);
	}
	if (content && iconFlagSet(b))
	{
		DrawForegroundIcon(b, pev);
	}
	RelieveButton(MyWindow, fs, x, y, BW, BH, hc, sc, rev ^ rev_xor);
}

void RedrawWindow()
{
	static bool first = true;
	// Nothing is drawn until handle_expose has done the first full pass and set ready.
	if (!ready)
	{
		return;
	}
	XEvent dummy;
	// Waiting exposures are dropped, since everything is drawn again below.
	while (TCheckTypedWindowEvent(Dpy, MyWindow, Expose, &dummy))
	{
	}
	if (!first)
	{
		XClearWindow(Dpy, MyWindow);
	}
	first = false;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 1))
	{
		RedrawButton(b, 2, nullptr);
	}
}
