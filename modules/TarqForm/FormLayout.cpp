// Form module: layout of the rows, colours and GCs per drawing table, window creation and every drawing routine.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xatom.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Parse.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "TScreen.h"
#include "Strings.h"

#include "TarqForm.h"

// Places the items in rows, creates the windows of the form and paints them. MassageConfig loads
// pending data and calls LayoutForm, whose sizes and positions OpenWindows uses for the frame and
// for one child window per input, choice and button. Texts, timeouts and choice labels are painted
// straight on the frame by RedrawFrame, while the inside of the child windows is painted by
// RedrawItem. Colours and GCs sit in drawing tables shared between items and are filled on first
// use by CheckAlloc, which needs the frame to exist. The routines share the globals cur_form,
// root_item_ptr and root_line.
bool FormColorsetTransparent(int cs);

namespace {

int ascent_of(Item *it)
{
	return it->dt_ptr && it->dt_ptr->dt_Tfont ? it->dt_ptr->dt_Tfont->ascent : 0;
}

// Draws len bytes of s in window w through the item's drawing table.
void draw_string(Item *it, Window w, GC gc, const char *s, int len, int x, int y, int cs, Region clip)
{
	DrawTable *dt = it->dt_ptr;
	if (dt == nullptr || dt->dt_Tfont == nullptr || dt->dt_Tstr == nullptr || len <= 0)
	{
		return;
	}
	// The copy gives the text library a writable, terminated string, so s itself needs no
	// terminator, but it must hold at least len bytes.
	std::string copy(s, (size_t)len);
	TlocaleWinString *fws = dt->dt_Tstr;
	fws->win = w;
	fws->gc = gc;
	fws->str = &copy[0];
	fws->x = x;
	fws->y = y;
	fws->len = len;
	fws->flags.has_colorset = 0;
	fws->colorset = nullptr;
	if (cs >= 0)
	{
		fws->colorset = &Colorset[cs];
		fws->flags.has_colorset = 1;
	}
	fws->clip_region = clip;
	fws->flags.has_clip_region = clip != nullptr ? 1 : 0;
	TlocaleDrawString(dpy, dt->dt_Tfont, fws, TLOCALE_DRAW_LEN);
	// The win string belongs to the drawing table and outlives this call, so its pointers to the
	// local copy and to the caller's region are dropped before both go away.
	fws->str = nullptr;
	fws->clip_region = nullptr;
	fws->flags.has_clip_region = 0;
}

void set_fg(GC gc, unsigned long pixel)
{
	XSetForeground(dpy, gc, pixel);
}

// Draws a bevel two pixels wide; dx and dy are the last column and row, so size minus one. Colours
// 4 and 5 are shadow and highlight: sunken puts the shadow at the top and left, raised at the
// bottom and right. The foreground of the GC is left changed, so RedrawItem sets colour 3 again
// before it draws a value or a label.
void draw_bevel(Item *it, int sunken, int dx, int dy)
{
	DrawTable *dt = it->dt_ptr;
	GC gc = dt->dt_item_GC;
	XSegment tl[4] = {{0, 0, 0, (short)dy}, {0, 0, (short)dx, 0}, {1, 1, 1, (short)(dy - 1)},
		{1, 1, (short)(dx - 1), 1}};
	XSegment br[4] = {{1, (short)dy, (short)dx, (short)dy}, {2, (short)(dy - 1), (short)dx, (short)(dy - 1)},
		{(short)dx, 1, (short)dx, (short)dy}, {(short)(dx - 1), 2, (short)(dx - 1), (short)dy}};
	set_fg(gc, dt->dt_colors[sunken ? 4 : 5]);
	XDrawSegments(dpy, it->win, gc, tl, 4);
	set_fg(gc, dt->dt_colors[sunken ? 5 : 4]);
	XDrawSegments(dpy, it->win, gc, br, 4);
}

bool uses_aa_font(Item *it)
{
	return it->dt_ptr && it->dt_ptr->dt_Tfont && it->dt_ptr->dt_Tfont->tftf.tftfont != nullptr;
}

// x of the cursor: the width of the first abs_cursor visible characters + 5.
int cursor_x(Item *it)
{
	// Characters before left are scrolled out of the field. A cursor past the end is held to the
	// end: with 12 characters, left 8 and abs_cursor 6, vis is 4 and so is k.
	int vis = (int)it->value.size() - it->left;
	int k = cur_form.abs_cursor < vis ? cur_form.abs_cursor : vis;
	if (k < 0)
	{
		k = 0;
	}
	return ItemTextWidth(it, it->value.data() + it->left, k) + 5;
}

} // namespace

// Walks the circular row list twice, because items can be placed sideways only once the widest row
// is known. Row widths and input widths are increased in place, so running it again over the same
// rows would widen them further.
void LayoutForm()
{
	cur_form.max_width = 0;
	cur_form.total_height = 5;
	Line *l = &root_line;
	do
	{
		for (Item *it : l->items)
		{
			it->pos_y = cur_form.total_height;
			if (it->size_y < l->size_y)
			{
				// Centres a lower item, one pixel down, and still keeps it inside the row: in a
				// row of 30 an item of 18 moves by 12 / 2 + 1 = 7, and one of 29 moves by 1.
				it->pos_y += (l->size_y - it->size_y) / 2 + 1;
			}
		}
		cur_form.total_height += l->size_y + 5;
		// Ten pixels go before the first item, between neighbours and after the last one, so three
		// items with a total width of 200 make a row of 240.
		l->size_x += 10 * ((int)l->items.size() + 1);
		if (l->size_x > cur_form.max_width)
		{
			cur_form.max_width = l->size_x;
		}
		l = l->next;
	} while (l != &root_line);
	l = &root_line;
	do
	{
		int x = 10;
		int gap = 0;
		int spare = cur_form.max_width - l->size_x;
		int justify = l->justify;
		// Spare width goes to the inputs if the row has some, otherwise into the gaps. With fewer
		// than two items there is no gap to widen, so the row is centred. The division drops the
		// remainder: 100 spare pixels over 3 inputs add 33 to each and leave 1 at the right.
		if (justify == L_LEFTRIGHT)
		{
			int inputs = 0;
			for (Item *it : l->items)
			{
				inputs += it->type == I_INPUT;
			}
			if (inputs > 0)
			{
				for (Item *it : l->items)
				{
					if (it->type == I_INPUT)
					{
						it->size_x += spare / inputs;
					}
				}
			}
			else if (l->items.size() >= 2)
			{
				gap = spare / ((int)l->items.size() - 1);
			}
			else
			{
				justify = L_CENTER;
			}
		}
		if (justify == L_RIGHT)
		{
			x = spare + 10;
		}
		else if (justify == L_CENTER)
		{
			x = spare / 2 + 10;
		}
		for (Item *it : l->items)
		{
			it->pos_x = x;
			x += it->size_x + 10 + gap;
		}
		l = l->next;
	} while (l != &root_line);
}

// A file name left by UseData means that data is still to be read; ReadFormData clears it, so the
// same request is not served twice. The layout does not depend on the loaded values, as an input's
// width comes from its declared size.
void MassageConfig()
{
	if (!cur_form.file_to_read.empty())
	{
		ReadFormData();
	}
	LayoutForm();
}

// Fills a drawing table in two steps, recorded in dt_used: 0 is untouched, 1 has the form colours
// and dt_GC, 2 also has the item colours, the bevel colours and dt_item_GC. Texts and timeouts
// stop at 1; a button that shares the table later continues from there and keeps the existing
// dt_GC.
void CheckAlloc(Item *it, DrawTable *dt)
{
	if (dt == nullptr || dt->dt_used == 2 || dpy == nullptr)
	{
		return;
	}
	if (dt->dt_used == 0)
	{
		// A colorset of 0 or above wins over the colour names. The Fore and Back keywords set it
		// to -1, which makes the names count again.
		dt->dt_colors[1] = colorset >= 0 ? Colorset[colorset].fg : GetColor(dt->dt_color_names[1].c_str());
		dt->dt_colors[0] = colorset >= 0 ? Colorset[colorset].bg : GetColor(dt->dt_color_names[0].c_str());
		XGCValues xgcv;
		unsigned long mask = GCForeground | GCBackground;
		xgcv.foreground = dt->dt_colors[1];
		xgcv.background = dt->dt_colors[0];
		if (dt->dt_Tfont && dt->dt_Tfont->font)
		{
			xgcv.font = dt->dt_Tfont->font->fid;
			mask |= GCFont;
		}
		dt->dt_GC = tarqlib_XCreateGC(dpy, cur_form.frame, mask, &xgcv);
		dt->dt_used = 1;
	}
	if (it->type == I_TEXT || it->type == I_TIMEOUT)
	{
		return;
	}
	if (itemcolorset >= 0)
	{
		dt->dt_colors[3] = Colorset[itemcolorset].fg;
		dt->dt_colors[2] = Colorset[itemcolorset].bg;
	}
	else
	{
		dt->dt_colors[3] = GetColor(dt->dt_color_names[3].c_str());
		dt->dt_colors[2] = GetColor(dt->dt_color_names[2].c_str());
	}
	XGCValues xgcv;
	unsigned long mask = GCForeground;
	xgcv.foreground = dt->dt_colors[3];
	if (dt->dt_Tfont && dt->dt_Tfont->font)
	{
		xgcv.font = dt->dt_Tfont->font->fid;
		mask |= GCFont;
	}
	dt->dt_item_GC = tarqlib_XCreateGC(dpy, cur_form.frame, mask, &xgcv);
	if (Pdepth < 2)
	{
		dt->dt_colors[4] = PictureBlackPixel();
		dt->dt_colors[5] = PictureWhitePixel();
	}
	else if (itemcolorset >= 0)
	{
		dt->dt_colors[4] = Colorset[itemcolorset].shadow;
		dt->dt_colors[5] = Colorset[itemcolorset].hilite;
	}
	else
	{
		dt->dt_colors[4] = GetShadow(dt->dt_colors[2]);
		dt->dt_colors[5] = GetHilite(dt->dt_colors[2]);
	}
	dt->dt_used = 2;
}

// Borrows the GC of the first item. A form that starts with a selection has no drawing table
// there, and an empty form has no item, so for those a plain GC is created once and kept in bg_gc.
GC FrameBackgroundGC()
{
	if (root_item_ptr != nullptr && root_item_ptr->dt_ptr != nullptr)
	{
		CheckAlloc(root_item_ptr, root_item_ptr->dt_ptr);
		return root_item_ptr->dt_ptr->dt_GC;
	}
	if (cur_form.bg_gc == nullptr)
	{
		cur_form.bg_gc = tarqlib_XCreateGC(dpy, cur_form.frame, 0, nullptr);
	}
	return cur_form.bg_gc;
}

// The order matters: cursors and colours come first, then the frame, then the child windows, whose
// GCs are created on the frame. Restart runs when the windows exist and before they are mapped,
// and def_button is handed to DoCommand last. LayoutForm must have run before, since sizes and
// positions come from it.
void OpenWindows()
{
	if (!cur_form.pointer[0])
	{
		cur_form.pointer[0] = XCreateFontCursor(dpy, 152);
	}
	if (!cur_form.pointer[1])
	{
		cur_form.pointer[1] = XCreateFontCursor(dpy, 60);
	}
	if (!cur_form.pointer[2])
	{
		cur_form.pointer[2] = XCreateFontCursor(dpy, 60);
	}
	cur_form.screen_background =
		colorset >= 0 ? Colorset[colorset].bg : GetColor(screen_background_color.c_str());
	if (!cur_form.p_c[1].used)
	{
		cur_form.p_c[1].pointer_color.pixel = cur_form.screen_background;
	}
	// XRecolorCursor works from the red, green and blue values, so they are looked up from the
	// pixels first. The entries are pairs of foreground and background: cursor 1 takes p_c[2] and
	// p_c[3].
	for (Ptr_color &pc : cur_form.p_c)
	{
		XQueryColor(dpy, Pcmap, &pc.pointer_color);
	}
	for (int i = 0; i < 3; i++)
	{
		XRecolorCursor(dpy, cur_form.pointer[i], &cur_form.p_c[2 * i].pointer_color,
			&cur_form.p_c[2 * i + 1].pointer_color);
	}

	int x, y;
	int gravity = NorthWestGravity;
	tscreen_scr_t scr = TSCREEN_CURRENT;
	tscreen_scr_arg arg;
	arg.mouse_ev = nullptr;
	if (cur_form.have_geom)
	{
		x = cur_form.xneg ? DisplayWidth(dpy, screen) - cur_form.max_width + cur_form.gx : cur_form.gx;
		y = cur_form.yneg ? DisplayHeight(dpy, screen) - cur_form.total_height + cur_form.gy : cur_form.gy;
		// The gravity names the corner from which the position is measured, so that a window
		// manager adding a border can keep that corner in place.
		if (cur_form.xneg && cur_form.yneg)
		{
			gravity = SouthEastGravity;
		}
		else if (cur_form.xneg)
		{
			gravity = NorthEastGravity;
		}
		else if (cur_form.yneg)
		{
			gravity = SouthWestGravity;
		}
		arg.xypos.x = x;
		arg.xypos.y = y;
		scr = TSCREEN_XYPOS;
	}
	else
	{
		TScreenCenterOnScreen(&arg, TSCREEN_CURRENT, &x, &y, cur_form.max_width, cur_form.total_height);
		// finding the current screen left the pointer position in the argument, where the event pointer
		// was: the hints name the screen that holds that position, the one the form is centred on
		scr = TSCREEN_XYPOS;
	}
	XSizeHints sh = {};
	sh.flags = USPosition | USSize | PPosition | PSize | PWinGravity;
	sh.x = x;
	sh.y = y;
	sh.width = cur_form.max_width;
	sh.height = cur_form.total_height;
	sh.win_gravity = gravity;
	TScreenMangleScreenIntoUSPosHints(TScreenGetScrId(&arg, scr), &sh);

	XSetWindowAttributes xswa;
	xswa.background_pixel = cur_form.screen_background;
	xswa.border_pixel = 0;
	xswa.colormap = Pcmap;
	cur_form.frame = XCreateWindow(dpy, root, x, y, (unsigned)cur_form.max_width, (unsigned)cur_form.total_height,
		0, (int)Pdepth, InputOutput, Pvisual, CWBackPixel | CWBorderPixel | CWColormap, &xswa);
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(dpy, cur_form.frame, &wm_del_win, 1);
	XSelectInput(dpy, cur_form.frame, KeyPressMask | ExposureMask | StructureNotifyMask | VisibilityChangeMask);
	XStoreName(dpy, cur_form.frame, cur_form.have_title ? cur_form.title.c_str() : MyName);
	XWMHints wmh = {};
	wmh.flags = InputHint;
	wmh.input = True;
	XSetWMHints(dpy, cur_form.frame, &wmh);
	XClassHint ch;
	ch.res_name = MyName;
	ch.res_class = const_cast<char *>("TarqForm");
	XSetClassHint(dpy, cur_form.frame, &ch);
	XSetWMNormalHints(dpy, cur_form.frame, &sh);

	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if (it->type != I_INPUT && it->type != I_CHOICE && it->type != I_BUTTON)
		{
			continue;
		}
		CheckAlloc(it, it->dt_ptr);
		// The window of a choice is just its square mark, as wide as it is high, because
		// RedrawFrame paints the label beside it. X refuses windows of zero width or height, hence
		// the minimum of 1 below.
		int w = it->type == I_CHOICE ? it->size_y : it->size_x;
		xswa.background_pixel = it->dt_ptr->dt_colors[2];
		xswa.border_pixel = cur_form.screen_background;
		xswa.cursor = cur_form.pointer[it->type == I_INPUT ? 0 : 1];
		it->win = XCreateWindow(dpy, cur_form.frame, it->pos_x, it->pos_y, (unsigned)(w > 0 ? w : 1),
			(unsigned)(it->size_y > 0 ? it->size_y : 1), 0, (int)Pdepth, InputOutput, Pvisual,
			CWBackPixel | CWBorderPixel | CWColormap | CWCursor, &xswa);
		// The release is selected with the press: the grab a press starts then brings it, however soon it
		// follows; the pointer grab taken on a button's press comes too late for a quick click.
		XSelectInput(dpy, it->win, ButtonPressMask | ButtonReleaseMask | ExposureMask);
		if (itemcolorset >= 0)
		{
			SetWindowBackground(dpy, it->win, w, it->size_y, &Colorset[itemcolorset], Pdepth,
				it->dt_ptr->dt_GC, True);
		}
	}
	Restart();
	if (colorset >= 0)
	{
		SetWindowBackground(dpy, cur_form.frame, cur_form.max_width, cur_form.total_height,
			&Colorset[colorset], Pdepth, FrameBackgroundGC(), True);
	}
	// With preload the windows are created and prepared but stay unmapped.
	if (preload_yorn != 'y')
	{
		XRaiseWindow(dpy, cur_form.frame);
		XMapWindow(dpy, cur_form.frame);
		XMapSubwindows(dpy, cur_form.frame);
		if (cur_form.warp_pointer)
		{
			TWarpPointer(dpy, None, cur_form.frame, 0, 0, 0, 0, cur_form.max_width / 2,
				cur_form.total_height - 1);
		}
	}
	XFlush(dpy);
	DoCommand(&cur_form.def_button);
}

void RedrawFrame(XEvent *pev)
{
	if (dpy == nullptr || !cur_form.frame)
	{
		return;
	}
	bool aa = false;
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if ((it->type == I_TEXT || it->type == I_CHOICE) && uses_aa_font(it))
		{
			aa = true;
		}
	}
	if (aa && pev != nullptr)
	{
		XClearArea(dpy, cur_form.frame, pev->xexpose.x, pev->xexpose.y, (unsigned)pev->xexpose.width,
			(unsigned)pev->xexpose.height, False);
	}
	else
	{
		XClearWindow(dpy, cur_form.frame);
	}
	Region region = nullptr;
	// The exposed rectangle becomes the clip region for the choice labels. Without an event the
	// region stays null and they are drawn unclipped.
	if (pev != nullptr)
	{
		XRectangle r = {(short)pev->xexpose.x, (short)pev->xexpose.y, (unsigned short)pev->xexpose.width,
			(unsigned short)pev->xexpose.height};
		region = XCreateRegion();
		XUnionRectWithRegion(&r, region, region);
	}
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if (it->type == I_TEXT)
		{
			RedrawText(it);
		}
		else if (it->type == I_CHOICE)
		{
			CheckAlloc(it, it->dt_ptr);
			// The label starts 3 pixels to the right of the square mark, which is size_y wide.
			draw_string(it, cur_form.frame, it->dt_ptr->dt_GC, it->text.data(), it->n,
				it->pos_x + it->size_y + 3, it->pos_y + ascent_of(it) + 3, itemcolorset, region);
		}
		else if (it->type == I_TIMEOUT)
		{
			RedrawTimeout(it);
		}
	}
	if (region != nullptr)
	{
		XDestroyRegion(region);
	}
}

void RedrawText(Item *it)
{
	if (dpy == nullptr || !cur_form.frame)
	{
		return;
	}
	CheckAlloc(it, it->dt_ptr);
	// Drawing stops at n bytes, at the end of the value or at an embedded NUL, whichever comes
	// first.
	int len = (int)strnlen(it->value.c_str(), (size_t)std::min<int>(it->n, (int)it->value.size()));
	draw_string(it, cur_form.frame, it->dt_ptr->dt_GC, it->value.data(), len, it->pos_x + 3,
		it->pos_y + cur_form.padVText / 2 + ascent_of(it), colorset, nullptr);
}

void RedrawTimeout(Item *it)
{
	if (dpy == nullptr || !cur_form.frame)
	{
		return;
	}
	// The old extent is cleared before the size is computed anew below; otherwise a text that gets
	// shorter, as when 10 turns into 9, would leave its tail on the frame.
	XClearArea(dpy, cur_form.frame, it->pos_x, it->pos_y, (unsigned)std::max(it->size_x, 1),
		(unsigned)std::max(it->size_y, 1), False);
	// The template in text is left alone, so the marker is there again at the next redraw. The
	// first %% is replaced: "Closing in %% s" with 12 left becomes "Closing in 12 s".
	std::string shown = it->text;
	size_t pc = shown.find("%%");
	if (pc != std::string::npos)
	{
		shown.replace(pc, 2, std::to_string(it->timeleft));
	}
	it->shown = shown;
	it->size_x = ItemTextWidth(it, it->shown.data(), (int)it->shown.size()) + 6;
	it->size_y = (it->dt_ptr && it->dt_ptr->dt_Tfont ? it->dt_ptr->dt_Tfont->height : 0) + cur_form.padVText;
	CheckAlloc(it, it->dt_ptr);
	draw_string(it, cur_form.frame, it->dt_ptr->dt_GC, it->shown.data(), (int)it->shown.size(), it->pos_x + 3,
		it->pos_y + ascent_of(it) + cur_form.padVText / 2, colorset, nullptr);
}

// Paints one child window; with an event, its strings are clipped to the exposed rectangle. For a
// button, click means drawn as pressed. For an input it means without a cursor, which is painted
// over in the background colour.
void RedrawItem(Item *it, int click, XEvent *pev)
{
	if (dpy == nullptr || !it->win || it->dt_ptr == nullptr)
	{
		return;
	}
	CheckAlloc(it, it->dt_ptr);
	DrawTable *dt = it->dt_ptr;
	int ax = 5, ay = 3, aw = it->size_x - 11, ah = it->size_y - 6;
	Region region = nullptr;
	if (pev != nullptr)
	{
		int rx, ry, rw, rh;
		bool meets = trect_get_intersection(pev->xexpose.x, pev->xexpose.y, pev->xexpose.width,
			pev->xexpose.height, ax, ay, aw, ah, nullptr) != 0;
		if (it->type != I_CHOICE && !meets)
		{
			return;
		}
		XRectangle xr = {(short)pev->xexpose.x, (short)pev->xexpose.y, (unsigned short)pev->xexpose.width,
			(unsigned short)pev->xexpose.height};
		XRectangle out;
		if (meets && trect_get_intersection(pev->xexpose.x, pev->xexpose.y, pev->xexpose.width,
			pev->xexpose.height, ax, ay, aw, ah, &out))
		{
			rx = out.x;
			ry = out.y;
			rw = out.width;
			rh = out.height;
			ax = rx;
			ay = ry;
			aw = rw;
			ah = rh;
		}
		region = XCreateRegion();
		XUnionRectWithRegion(&xr, region, region);
	}
	int dx = it->size_x - 1, dy = it->size_y - 1;
	if (it->type == I_INPUT)
	{
		if (aw > 0 && ah > 0)
		{
			XClearArea(dpy, it->win, ax, ay, (unsigned)aw, (unsigned)ah, False);
		}
		draw_bevel(it, 1, dx, dy);
		if (click)
		{
			set_fg(dt->dt_item_GC, dt->dt_colors[2]);
			int cx = cursor_x(it);
			XDrawLine(dpy, it->win, dt->dt_item_GC, cx, 3, cx, dy - 3);
		}
		// The field shows at most size characters, starting at left: 30 characters with left 12
		// leave 18, cut to a size of 10. A remainder of 4 is padded with 6 blanks, which are drawn
		// before the text.
		int len = (int)it->value.size() - it->left;
		if (len < 0)
		{
			len = 0;
		}
		if (len > it->size)
		{
			len = it->size;
		}
		else if (it->size - len > 0)
		{
			draw_string(it, it->win, dt->dt_item_GC, it->blanks.data(), it->size - len,
				ItemTextWidth(it, it->blanks.data(), len) + 6, ascent_of(it) + 6, itemcolorset, region);
		}
		set_fg(dt->dt_item_GC, dt->dt_colors[3]);
		draw_string(it, it->win, dt->dt_item_GC, it->value.data() + it->left, len, 6, ascent_of(it) + 6,
			itemcolorset, region);
		if (it == cur_form.cur_input && !click)
		{
			set_fg(dt->dt_item_GC, dt->dt_colors[3]);
			int cx = cursor_x(it);
			XDrawLine(dpy, it->win, dt->dt_item_GC, cx, 3, cx, dy - 3);
		}
	}
	else if (it->type == I_CHOICE)
	{
		dx = dy = it->size_y - 1;
		if (it->on)
		{
			set_fg(dt->dt_item_GC, dt->dt_colors[3]);
			// A multiple selection marks its choices with a cross, a single one with a circle. A
			// choice that is off is cleared instead, which removes the old mark.
			if (it->sel && it->sel->key == IS_MULTIPLE)
			{
				XDrawLine(dpy, it->win, dt->dt_item_GC, 5, 5, dx - 5, dy - 5);
				XDrawLine(dpy, it->win, dt->dt_item_GC, 5, dy - 5, dx - 5, 5);
			}
			else
			{
				XDrawArc(dpy, it->win, dt->dt_item_GC, 5, 5, (unsigned)std::max(dx - 10, 0),
					(unsigned)std::max(dy - 10, 0), 0, 360 * 64);
			}
		}
		else
		{
			XClearWindow(dpy, it->win);
		}
		draw_bevel(it, it->on, dx, dy);
	}
	else if (it->type == I_BUTTON)
	{
		// Antialiased glyphs blend with what is below them, so drawing them again without clearing
		// would thicken their edges.
		if (uses_aa_font(it) && aw > 0 && ah > 0)
		{
			XClearArea(dpy, it->win, ax, ay, (unsigned)aw, (unsigned)ah, False);
		}
		draw_bevel(it, click, dx, dy);
		set_fg(dt->dt_item_GC, dt->dt_colors[3]);
		draw_string(it, it->win, dt->dt_item_GC, it->text.data(), it->len, 6, ascent_of(it) + 6, itemcolorset,
			region);
	}
	if (region != nullptr)
	{
		XDestroyRegion(region);
	}
	XFlush(dpy);
}

// Fills the message with n blanks instead of emptying it, so the value keeps its full length. A
// form without a Message item has nothing to blank.
void BlankMessage()
{
	Item *msg = cur_form.last_error;
	if (msg == nullptr)
	{
		return;
	}
	msg->value.assign((size_t)msg->n, ' ');
	if (dpy != nullptr && cur_form.frame)
	{
		XClearArea(dpy, cur_form.frame, msg->pos_x, msg->pos_y, 2000, (unsigned)std::max(msg->size_y, 1), False);
	}
}

// Renews backgrounds that let something behind the window show through. With pr_only, transparent
// colorsets that are not ParentRelative are skipped; do_draw also repaints the contents. The frame
// comes before the items, since ParentRelative items take their background from it.
void UpdateRootTransapency(int pr_only, int do_draw)
{
	if (dpy == nullptr || !cur_form.frame)
	{
		return;
	}
	if (colorset >= 0 && FormColorsetTransparent(colorset))
	{
		colorset_t *cs = &Colorset[colorset];
		// The server takes an untinted ParentRelative background from the parent when it clears
		// the window, so clearing is enough. A tinted one, or one with its own pixmap, has to be
		// built again.
		if (cs->pixmap == ParentRelative && cs->tint_percent == 0)
		{
			XClearArea(dpy, cur_form.frame, 0, 0, 0, 0, False);
			if (do_draw)
			{
				RedrawFrame(nullptr);
			}
		}
		else if (!pr_only || cs->pixmap == ParentRelative)
		{
			SetWindowBackground(dpy, cur_form.frame, cur_form.max_width, cur_form.total_height, cs, Pdepth,
				FrameBackgroundGC(), False);
			if (do_draw)
			{
				XClearArea(dpy, cur_form.frame, 0, 0, 0, 0, False);
				RedrawFrame(nullptr);
			}
		}
	}
	if (root_item_ptr == nullptr || root_item_ptr->next == nullptr || itemcolorset < 0 ||
	    !FormColorsetTransparent(itemcolorset))
	{
		return;
	}
	colorset_t *ics = &Colorset[itemcolorset];
	// Such items show the frame's background, so while the frame itself is not transparent there
	// is nothing to renew.
	if (ics->pixmap == ParentRelative && !(colorset >= 0 && FormColorsetTransparent(colorset)))
	{
		return;
	}
	for (Item *it = root_item_ptr->next; it; it = it->next)
	{
		if (!it->win)
		{
			continue;
		}
		if (ics->pixmap == ParentRelative && ics->tint_percent == 0)
		{
			XClearArea(dpy, it->win, 0, 0, 0, 0, False);
			if (do_draw)
			{
				RedrawItem(it, 0, nullptr);
			}
		}
		else if (!pr_only || ics->pixmap == ParentRelative)
		{
			SetWindowBackground(dpy, it->win, it->size_x, it->size_y, ics, Pdepth, it->dt_ptr->dt_GC, True);
			if (do_draw)
			{
				RedrawItem(it, 0, nullptr);
			}
		}
	}
}
