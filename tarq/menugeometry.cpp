// Menu painting: backgrounds by face or colorset, the border, items and side picture, exposes, selection changes, transparency and menu geometry.
#include <algorithm>

#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ColorsetBackground.h"
#include "Gradient.h"
#include "Graphics.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureGraphics.h"

#include "eventqueue.h"
#include "menuroot.h"
#include "misc.h"
#include "screen.h"

namespace {

// Width of the tile for vertical gradients, asked from the server once and then kept for all
// menus; 0 means not asked yet.
int best_tile_width = 0;

int border_width(MenuRoot *mr)
{
	return mr->s->ms->look.BorderWidth;
}

// The menu's own picture goes before the style's, the same order in which calculate_item_sizes
// reserved the width.
TarqPicture *side_picture(MenuRoot *mr)
{
	return mr->s->sidePic ? mr->s->sidePic : mr->s->ms->look.side_picture;
}

GC relief_gc(MenuStyle *ms)
{
	return (Pdepth < 2) ? ms->look.inactive_gcs.shadow_gc : ms->look.inactive_gcs.hilight_gc;
}

void draw_menu_border(MenuRoot *mr)
{
	MenuStyle *ms = mr->s->ms;

	do_relieve_rectangle(dpy, mr->d->window, 0, 0, mr->s->dim.width - 1, mr->s->dim.height - 1, relief_gc(ms),
		ms->look.inactive_gcs.shadow_gc, ms->look.BorderWidth, False);
}

// Paints the items that touch the exposed rows, or the whole list if pevent is null. With
// do_skip_lit_selected the selected item is left as it is on the screen.
void paint_items(MenuRoot *mr, XEvent *pevent, TarqWindow *fw, bool do_skip_lit_selected)
{
	MenuPaintItemParameters mpip;
	const int rt = mr->s->ms->look.ReliefThickness;

	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		if (pevent != nullptr)
		{
			// The selected item's lower relief lies rt pixels below its own height, so an expose
			// of just those rows must redraw it too.
			const int bottom = mi->y_offset + mi->height + (mi == mr->d->selected_item ? rt : 0);

			// Touching edges don't count as overlap: an expose with y 40 and height 20 covers rows
			// 40 to 59 and skips an item starting at 60.
			if (!(pevent->xexpose.y < bottom && pevent->xexpose.y + pevent->xexpose.height > mi->y_offset))
			{
				continue;
			}
		}
		if (do_skip_lit_selected && mi == mr->d->selected_item)
		{
			continue;
		}
		get_menu_paint_item_parameters(&mpip, mr, nullptr, fw, pevent, 1);
		mpip.flags.is_first_item = (mi == mr->s->first);
		menuitem_paint(mi, &mpip);
	}
}

} // namespace

// Centre of the item area, not of the window, so a side picture doesn't push it off the middle of
// the items.
int menudim_middle_x_offset(MenuDimensions *mdim)
{
	return mdim->item_text_x_offset + mdim->item_width / 2;
}

// Gathers what menuitem_paint needs. selected_item is copied here, so a caller that changes the
// selection has to do so before this call. With mi null the first-item flag stays 0 and the caller
// sets it, as paint_items does.
void get_menu_paint_item_parameters(MenuPaintItemParameters *mpip, MenuRoot *mr, MenuItem *mi, TarqWindow *fw,
	XEvent *pevent, int do_redraw_menu_border)
{
	(void)do_redraw_menu_border;
	memset(mpip, 0, sizeof(*mpip));
	mpip->ms = mr->s->ms;
	mpip->w = mr->d->window;
	mpip->selected_item = mr->d->selected_item;
	mpip->dim = &mr->s->dim;
	mpip->fw = fw;
	mpip->ev = pevent;
	mpip->used_mini_icons = mr->s->used_mini_icons;
	mpip->cb_mr = mr;
	// The callback follows the face type: PixmapMenu gets the pixmap painter, all other types the
	// gradient painter.
	mpip->cb_reset_bg = (mpip->ms->look.face.type == PixmapMenu) ? paint_menu_pixmap_background
									: paint_menu_gradient_background;
	mpip->flags.is_first_item = (mi != nullptr && mi == mr->s->first);
	mpip->flags.is_left_triangle = mr->s->flags.is_left_triangle;
}

// Both calls fill with the window background, so that must be set beforehand. The False keeps
// XClearArea from producing new Expose events.
void clear_expose_menu_area(Window win, XEvent *e)
{
	if (e != nullptr)
	{
		XClearArea(dpy, win, e->xexpose.x, e->xexpose.y, (unsigned)e->xexpose.width, (unsigned)e->xexpose.height,
			False);
	}
	else
	{
		XClearWindow(dpy, win);
	}
}

// Returns 1 if the gradient is now the window background, so the caller must clear the area to
// show it, and 0 if it drew straight into the window or had no colours. Gradients of type H and V
// use a small tile, D and B are drawn as lines at each call, and the rest get a pixmap as large as
// the menu.
int paint_menu_gradient_background(MenuRoot *mr, XEvent *pevent)
{
	MenuStyle *ms = mr->s->ms;
	MenuFace *face = &ms->look.face;
	const int bw = border_width(mr);
	const int mw = mr->s->dim.width;
	const int mh = mr->s->dim.height;
	const int bounds_w = mw - bw;
	const int bounds_h = mh - bw;
	const int npixels = face->u.grad.npixels;
	// Dithering needs the full-size pixmap, so a type of 0 bypasses both the tile and the line
	// drawing below.
	const char type = face->u.grad.do_dither ? 0 : face->gradient_type;
	Window win = mr->d->window;

	if (npixels <= 0)
	{
		return 0;
	}
	if (type == 'H' || type == 'V')
	{
		// The background stays with the window, so later exposes need only a clear.
		if (mr->d->dflags.is_background_set)
		{
			return 1;
		}
		XGCValues gcv;
		Pixmap pm;
		GC gc;

		if (type == 'V' && best_tile_width == 0)
		{
			unsigned int tw;
			unsigned int th;

			best_tile_width = XQueryBestTile(dpy, Scr.Root, 4, 4, &tw, &th) ? (int)tw : 4;
		}
		// The tile is full size only along the gradient and the server repeats it in the other
		// direction, which saves memory for large menus.
		const int pw = (type == 'H') ? mw : best_tile_width;
		const int ph = (type == 'H') ? 4 : mh;

		pm = XCreatePixmap(dpy, win, (unsigned)pw, (unsigned)ph, Pdepth);
		gcv.line_width = 1;
		gc = tarqlib_XCreateGC(dpy, pm, GCLineWidth, &gcv);
		for (int i = 0; i < npixels; i++)
		{
			XSetForeground(dpy, gc, face->u.grad.xcs[i].pixel);
			if (type == 'H')
			{
				// Integer division leaves remainders, and the extra pixel closes the gaps. With
				// 100 pixels and 3 colours the bands start at 0, 33 and 66 and are 34 wide, so the
				// last one ends at 100.
				XFillRectangle(dpy, pm, gc, i * bounds_w / npixels, 0, (unsigned)(bounds_w / npixels + 1), 4);
			}
			else
			{
				XFillRectangle(dpy, pm, gc, 0, i * bounds_h / npixels, (unsigned)best_tile_width,
					(unsigned)(bounds_h / npixels + 1));
			}
		}
		XSetWindowBackgroundPixmap(dpy, win, pm);
		XFreeGC(dpy, gc);
		// The server keeps the contents for the window background, so the pixmap can be freed at
		// once.
		XFreePixmap(dpy, pm);
		mr->d->dflags.is_background_set = 1;
		return 1;
	}
	if (type == 'D' || type == 'B')
	{
		XRectangle clip;
		// One diagonal line for each step along both sides of the menu, without the borders.
		const int n = mw + mh - 2 * bw;
		int last_index = -1;

		if (pevent != nullptr)
		{
			clip.x = (short)pevent->xexpose.x;
			clip.y = (short)pevent->xexpose.y;
			clip.width = (unsigned short)pevent->xexpose.width;
			clip.height = (unsigned short)pevent->xexpose.height;
		}
		else
		{
			clip.x = (short)bw;
			clip.y = (short)bw;
			clip.width = (unsigned short)(mw - 2 * bw);
			clip.height = (unsigned short)(mh - 2 * bw);
		}
		// The lines run across the whole window, so the clip confines them to the exposed area, or
		// to the inside of the border on a full paint.
		XSetClipRectangles(dpy, Scr.TransMaskGC, 0, 0, &clip, 1, Unsorted);
		for (int i = 0; i < n; i++)
		{
			const int index = i * npixels / n;

			if (index > last_index)
			{
				XSetForeground(dpy, Scr.TransMaskGC, face->u.grad.xcs[index].pixel);
				last_index = index;
			}
			// D sweeps from the top left corner, B from the bottom left one.
			if (type == 'D')
			{
				XDrawLine(dpy, win, Scr.TransMaskGC, 0, i, i, 0);
			}
			else
			{
				XDrawLine(dpy, win, Scr.TransMaskGC, 0, mh - 1 - i, i, mh - 1);
			}
		}
		// This GC is shared by other drawing code, so the clip must not stay behind.
		XSetClipMask(dpy, Scr.TransMaskGC, None);
		// A clear by the caller would wipe out the lines just drawn.
		return 0;
	}
	if (mr->d->dflags.is_background_set)
	{
		return 1;
	}
	XGCValues gcv;
	int gw;
	int gh;
	Pixmap pm = XCreatePixmap(dpy, win, (unsigned)mw, (unsigned)mh, Pdepth);
	GC gc;

	gcv.line_width = 1;
	gc = tarqlib_XCreateGC(dpy, pm, GCLineWidth, &gcv);
	if (CalculateGradientDimensions(dpy, win, npixels, face->gradient_type, face->u.grad.do_dither, &gw, &gh))
	{
		CreateGradientPixmap(dpy, win, gc, face->gradient_type, gw, gh, npixels, face->u.grad.xcs,
			face->u.grad.do_dither, &mr->d->stored_pixels.d_pixels, &mr->d->stored_pixels.d_npixels, pm, bw, bw,
			mw - bw, mh - bw, nullptr);
	}
	XSetWindowBackgroundPixmap(dpy, win, pm);
	XFreeGC(dpy, gc);
	XFreePixmap(dpy, pm);
	mr->d->dflags.is_background_set = 1;
	return 1;
}

// Copies the picture straight into the window, centred if it is smaller than the menu. It returns
// 0 in every case, since a clear afterwards would erase the copy.
int paint_menu_pixmap_background(MenuRoot *mr, XEvent *pevent)
{
	TarqPicture *p = mr->s->ms->look.face.u.p;
	const int bw = border_width(mr);
	const int W = mr->s->dim.width - 2 * bw;
	const int H = mr->s->dim.height - 2 * bw;
	int x;
	int y;
	int cw;
	int ch;

	if (p == nullptr)
	{
		return 0;
	}
	x = (W - (int)p->width) / 2;
	y = (H - (int)p->height) / 2;
	if (x < bw)
	{
		x = bw;
	}
	if (y < bw)
	{
		y = bw;
	}
	cw = W < (int)p->width ? W : (int)p->width;
	ch = H < (int)p->height ? H : (int)p->height;
	if (cw > mr->s->dim.width - x - bw)
	{
		cw = mr->s->dim.width - x - bw;
	}
	if (ch > mr->s->dim.height - y - bw)
	{
		ch = mr->s->dim.height - y - bw;
	}
	// an exposed area gets only its own part of the picture: the items elsewhere are not drawn again
	int dx = x, dy = y;
	if (pevent != nullptr)
	{
		const XExposeEvent *e = &pevent->xexpose;
		// Intersects the picture's place with the exposed area. A picture 100 wide at x 20 and an
		// expose 30 wide at x 50 give dx = 50 and cw = min(120, 80) - 50 = 30. No overlap gives a
		// size of 0 or less, which ends the call below.
		dx = std::max(x, e->x);
		dy = std::max(y, e->y);
		cw = std::min(x + cw, e->x + e->width) - dx;
		ch = std::min(y + ch, e->y + e->height) - dy;
	}
	if (cw <= 0 || ch <= 0)
	{
		return 0;
	}
	XSetClipMask(dpy, Scr.TransMaskGC, p->mask);
	XSetClipOrigin(dpy, Scr.TransMaskGC, x, y);
	XCopyArea(dpy, p->picture, mr->d->window, Scr.TransMaskGC, bw + dx - x, bw + dy - y, (unsigned)cw, (unsigned)ch,
		dx, dy);
	XSetClipMask(dpy, Scr.TransMaskGC, None);
	XSetClipOrigin(dpy, Scr.TransMaskGC, 0, 0);
	return 0;
}

// Places the side picture at the bottom of the menu, at the x found by size_menu_horizontally,
// over a coloured strip if the menu or its style has a side colour.
void paint_side_pic(MenuRoot *mr, XEvent *pevent)
{
	MenuStyle *ms = mr->s->ms;
	TarqPicture *sidePic = side_picture(mr);
	const int bw = border_width(mr);
	const int mh = mr->s->dim.height;
	const int sx = mr->s->dim.sidepic_x_offset;
	int h;
	int ys;
	int yt;
	Pixel side_colour = 0;
	bool has_side_colour = false;
	GC gc;
	TarqRenderAttributes *fra = nullptr;

	if (sidePic == nullptr)
	{
		return;
	}
	// A picture that is too tall loses its top. With menu height 204, border 2 and picture height
	// 300, 200 rows are drawn from row 100 on; a picture 100 high would be placed whole at y 102.
	if ((int)sidePic->height > mh - 2 * bw)
	{
		h = mh - 2 * bw;
		ys = (int)sidePic->height - h;
		yt = bw;
	}
	else
	{
		h = (int)sidePic->height;
		ys = 0;
		yt = mh - bw - (int)sidePic->height;
	}
	if (mr->s->flags.has_side_color)
	{
		side_colour = mr->s->sideColor;
		has_side_colour = true;
	}
	else if (ms->look.flags.has_side_color)
	{
		side_colour = ms->look.side_color;
		has_side_colour = true;
	}
	if (pevent != nullptr)
	{
		const XExposeEvent *e = &pevent->xexpose;

		if (e->x + e->width < sx || e->x >= sx + (int)sidePic->width || e->y + e->height < bw ||
			e->y >= bw + mh)
		{
			return;
		}
		// Without a side colour there is nothing to paint above the picture.
		if (!has_side_colour && e->y + e->height < yt)
		{
			return;
		}
	}
	if (has_side_colour)
	{
		XSetForeground(dpy, Scr.ScratchGC1, side_colour);
		XFillRectangle(dpy, mr->d->window, Scr.ScratchGC1, sx, bw, sidePic->width, (unsigned)(mh - 2 * bw));
	}
	else if (sidePic->alpha != None)
	{
		// An alpha picture blends with what is below it, so without the clear each repaint would
		// blend with the previous one.
		XClearArea(dpy, mr->d->window, sx, yt, sidePic->width, (unsigned)h, False);
	}
	gc = (Pdepth < 2) ? ms->look.inactive_gcs.shadow_gc : ms->look.inactive_gcs.fore_gc;
	PGraphicsRenderPicture(dpy, mr->d->window, sidePic, fra, mr->d->window, gc, Scr.MonoGC, Scr.AlphaGC, 0, ys,
		(int)sidePic->width, h, sx, yt, (int)sidePic->width, h, False);
}

// Paints in layers: background, border, items, side picture. A null pevent paints everything;
// otherwise the background clear and the items are limited to the exposed area.
void paint_menu(MenuRoot *mr, XEvent *pevent, TarqWindow *fw)
{
	MenuStyle *ms = mr->s->ms;
	const int bw = ms->look.BorderWidth;

	// The window may have gone since the menu was opened, so the pointer is dropped before the
	// item painting gets it.
	if (fw != nullptr && !check_if_tarq_window_exists(fw))
	{
		fw = nullptr;
	}
	if (mr->d->dflags.is_painted && pevent != nullptr)
	{
		const XExposeEvent *e = &pevent->xexpose;

		// If the expose lies wholly within one of the border strips, redrawing the border is
		// enough. This shortcut needs an earlier paint, hence the is_painted test.
		if (e->x >= mr->s->dim.width - bw || e->x + e->width <= bw || e->y >= mr->s->dim.height - bw ||
			e->y + e->height <= bw)
		{
			draw_menu_border(mr);
			return;
		}
	}
	mr->d->dflags.is_painted = 1;
	if (ms->look.flags.has_menu_cset)
	{
		if (!mr->d->dflags.is_background_set)
		{
			SetWindowBackground(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height,
				&Colorset[ms->look.cset.menu], Pdepth, ms->look.inactive_gcs.fore_gc, True);
			mr->d->dflags.is_background_set = 1;
		}
	}
	else
	{
		int do_clear = 0;

		switch (ms->look.face.type)
		{
		case SolidMenu:
			XSetWindowBackground(dpy, mr->d->window, ms->look.face.u.back);
			// Setting a window background changes nothing on the screen until the area is cleared.
			do_clear = 1;
			break;
		case GradientMenu:
			do_clear = paint_menu_gradient_background(mr, pevent);
			break;
		case PixmapMenu:
			do_clear = paint_menu_pixmap_background(mr, pevent);
			break;
		case TiledPixmapMenu:
			if (ms->look.face.u.p != nullptr)
			{
				XSetWindowBackgroundPixmap(dpy, mr->d->window, ms->look.face.u.p->picture);
				do_clear = 1;
			}
			break;
		case SimpleMenu:
			break;
		}
		if (do_clear)
		{
			clear_expose_menu_area(mr->d->window, pevent);
		}
	}
	draw_menu_border(mr);
	paint_items(mr, pevent, fw, false);
	paint_side_pic(mr, pevent);
	XFlush(dpy);
}

// Selects or deselects one item and repaints it. A previous selection is undone first through a
// recursive call, so moving to an item that can't be selected leaves none selected. On gradient
// menus the pixels below the item are saved on selection and put back on deselection, which avoids
// redrawing the gradient.
void select_menu_item(MenuRoot *mr, MenuItem *mi, int select, TarqWindow *fw)
{
	MenuStyle *ms = mr->s->ms;
	const int bw = ms->look.BorderWidth;
	const int rt = ms->look.ReliefThickness;

	if (select && mr->d->selected_item != nullptr && mr->d->selected_item != mi)
	{
		select_menu_item(mr, mr->d->selected_item, 0, fw);
	}
	if ((!select && mr->d->selected_item == nullptr) || (select && mr->d->selected_item == mi) || mi == nullptr ||
		!mi->flags.is_selectable)
	{
		return;
	}
	if (!select)
	{
		mi->flags.was_deselected = 1;
	}
	if (!ms->look.flags.has_menu_cset && ms->look.face.type == GradientMenu)
	{
		if (select)
		{
			int y = mi->y_offset;
			int h = mi->height + rt;
			const int w = mr->s->dim.width - 2 * bw;
			XEvent ev;

			// The copy below reads from the window, so the menu has to be on the screen first.
			if (!mr->d->dflags.is_painted)
			{
				flush_expose(mr->d->window);
				paint_menu(mr, nullptr, fw);
			}
			if (y < 0)
			{
				h += y;
				y = 0;
			}
			// Keeps the copy within the menu: with y 190, h 22 and menu height 200, h becomes 10.
			if (y + h > mr->s->dim.height)
			{
				h = mr->s->dim.height - y;
			}
			// A pixmap still held from an earlier selection would otherwise be leaked by the
			// memset.
			if (mr->d->stored_item.stored != None)
			{
				XFreePixmap(dpy, mr->d->stored_item.stored);
			}
			memset(&mr->d->stored_item, 0, sizeof(mr->d->stored_item));
			if (w > 0 && h > 0)
			{
				Pixmap pm = XCreatePixmap(dpy, Scr.NoFocusWin, (unsigned)w, (unsigned)h, Pdepth);
				GC gc = ms->look.inactive_gcs.fore_gc;

				// With graphics exposures on, the server answers XCopyArea with NoExpose if the
				// source was fully visible, or with GraphicsExpose for the parts it could not
				// copy.
				XSetGraphicsExposures(dpy, gc, True);
				XSync(dpy, False);
				// Old NoExpose events are removed, so that the one checked after the copy belongs
				// to this copy.
				while (XCheckTypedEvent(dpy, NoExpose, &ev))
				{
				}
				XCopyArea(dpy, mr->d->window, pm, gc, bw, y, (unsigned)w, (unsigned)h, 0, 0);
				// Waits until the server has handled the copy, so its answer is already in the
				// queue.
				XSync(dpy, False);
				if (XCheckTypedEvent(dpy, NoExpose, &ev))
				{
					// the whole area was visible, so the copy is complete
					mr->d->stored_item.stored = pm;
					mr->d->stored_item.y = y;
					mr->d->stored_item.width = w;
					mr->d->stored_item.height = h;
				}
				else
				{
					// An incomplete copy would restore garbage. stored_item stays zeroed, and
					// deselecting then repaints the strip instead.
					XFreePixmap(dpy, pm);
					while (XCheckTypedEvent(dpy, GraphicsExpose, &ev))
					{
					}
				}
				XSetGraphicsExposures(dpy, gc, False);
			}
		}
		else if (mr->d->stored_item.width != 0)
		{
			XCopyArea(dpy, mr->d->stored_item.stored, mr->d->window, ms->look.inactive_gcs.fore_gc, 0, 0,
				(unsigned)mr->d->stored_item.width, (unsigned)mr->d->stored_item.height, bw, mr->d->stored_item.y);
			XFreePixmap(dpy, mr->d->stored_item.stored);
			memset(&mr->d->stored_item, 0, sizeof(mr->d->stored_item));
		}
		else
		{
			// Nothing was saved, so an artificial expose of the item's rows makes paint_menu
			// redraw gradient and item. The side picture's columns are left out.
			XEvent ev;
			TarqPicture *sp = side_picture(mr);

			memset(&ev, 0, sizeof(ev));
			ev.type = Expose;
			ev.xexpose.x = bw;
			ev.xexpose.y = mi->y_offset;
			ev.xexpose.width = mr->s->dim.width - 2 * bw;
			ev.xexpose.height = mi->height + rt;
			if (sp != nullptr)
			{
				ev.xexpose.width -= (int)sp->width;
				if (mr->s->dim.sidepic_x_offset == bw)
				{
					ev.xexpose.x += (int)sp->width;
				}
			}
			// Must be cleared before painting, or the item would be drawn as still selected.
			mr->d->selected_item = nullptr;
			paint_menu(mr, &ev, fw);
		}
	}
	else if (mr->d->stored_item.stored != None)
	{
		// The menu no longer has a gradient face, so the saved pixels don't match its background.
		XFreePixmap(dpy, mr->d->stored_item.stored);
		memset(&mr->d->stored_item, 0, sizeof(mr->d->stored_item));
	}
	if (fw != nullptr && !check_if_tarq_window_exists(fw))
	{
		fw = nullptr;
	}
	// Set before the parameters are built, because they copy the selection. If the menu is not
	// painted yet, this is all that happens, and the first paint_menu shows the selection.
	mr->d->selected_item = select ? mi : nullptr;
	if (mr->d->dflags.is_painted)
	{
		MenuPaintItemParameters mpip;

		get_menu_paint_item_parameters(&mpip, mr, mi, fw, nullptr, 0);
		menuitem_paint(mi, &mpip);
	}
}

// Returns 0 if the window has no entry in MenuContext, that is, if it is not a menu known on this
// connection, and 1 after painting.
int menu_expose(XEvent *event, TarqWindow *fw)
{
	MenuRoot *mr = nullptr;

	if (XFindContext(dpy, event->xany.window, MenuContext, (XPointer *)&mr) == XCNOENT || mr == nullptr)
	{
		return 0;
	}
	flush_accumulate_expose(event->xany.window, event);
	paint_menu(mr, event, fw);
	return 1;
}

void update_transparent_menu_bg(MenuRepaintTransparentParameters *prtm, int current_x, int current_y, int step_x,
	int step_y, int end_x, int end_y)
{
	MenuRoot *mr = prtm->mr;
	MenuStyle *ms = mr->s->ms;
	colorset_t *cs = &Colorset[ms->look.cset.menu];

	// A tinted ParentRelative background is set only at the last step of a move; the steps before
	// it are skipped.
	if ((step_x != end_x || step_y != end_y) && cs->pixmap == ParentRelative && cs->tint_percent > 0)
	{
		return;
	}
	// The offset is the distance still to move: a step to x 150 from x 100 gives 50.
	SetWindowBackgroundWithOffset(dpy, mr->d->window, step_x - current_x, step_y - current_y, mr->s->dim.width,
		mr->s->dim.height, cs, Pdepth, ms->look.inactive_gcs.fore_gc, False);
}

// Refreshes a menu whose background shows what lies behind it: clears the item area, then paints
// items and side picture again. A selected item with a highlighted back hides the background, so
// its highlight is not cleared, which avoids flicker.
void repaint_transparent_menu(MenuRepaintTransparentParameters *prtm, int first, int x, int y, int end_x, int end_y,
	int is_bg_set)
{
	MenuRoot *mr = prtm->mr;
	MenuStyle *ms = mr->s->ms;
	colorset_t *cs = &Colorset[ms->look.cset.menu];
	const bool is_tinted_parent_relative = cs->pixmap == ParentRelative && cs->tint_percent > 0;
	const int bw = ms->look.BorderWidth;
	const int rt = ms->look.ReliefThickness;
	MenuDimensions *dim = &mr->s->dim;
	MenuItem *sel = mr->d->selected_item;
	int s_h = 0;
	int e_h = 0;
	bool is_after_selected = false;

	(void)first;
	if ((x != end_x || y != end_y) && is_tinted_parent_relative)
	{
		return;
	}
	if (!is_bg_set)
	{
		SetWindowBackground(dpy, mr->d->window, dim->width, dim->height, cs, Pdepth, ms->look.inactive_gcs.fore_gc,
			False);
	}
	const bool has_lit_selected = sel != nullptr && ms->look.flags.do_hilight_back;

	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		if (has_lit_selected && mi == sel)
		{
			const int w = dim->hilight_x_offset - dim->item_text_x_offset;

			// Only the strip left of the highlight shows the background. XClearArea takes a width
			// of 0 as "up to the window's edge", so the test is needed.
			if (w > 0)
			{
				XClearArea(dpy, mr->d->window, dim->item_text_x_offset, mi->y_offset, (unsigned)w,
					(unsigned)(mi->height + rt), False);
			}
			is_after_selected = true;
			continue;
		}
		// Splits the heights into those above and below the lit item; if none is lit, everything
		// goes into s_h.
		if (has_lit_selected && is_after_selected)
		{
			e_h += mi->height;
		}
		else
		{
			s_h += mi->height;
		}
	}
	if (s_h > 0)
	{
		XClearArea(dpy, mr->d->window, dim->item_text_x_offset, bw, (unsigned)dim->item_width, (unsigned)s_h, False);
	}
	if (e_h != 0 && sel != nullptr)
	{
		// Starts below the lit item and its lower relief. With border 2, relief 1, items 20 high
		// and the third one lit, the first clear starts at y 2 and is 40 high, and this one starts
		// at 40 + 20 + 1 + 2 = 63.
		XClearArea(dpy, mr->d->window, dim->item_text_x_offset, s_h + sel->height + rt + bw,
			(unsigned)dim->item_width, (unsigned)e_h, False);
	}
	paint_items(mr, nullptr, prtm->fw, has_lit_selected && !is_tinted_parent_relative);
	TarqPicture *sp = side_picture(mr);

	// With a side colour the strip is opaque and doesn't depend on what is behind the menu, so it
	// needs no repaint.
	if (sp != nullptr && !mr->s->flags.has_side_color && !ms->look.flags.has_side_color)
	{
		XClearArea(dpy, mr->d->window, dim->sidepic_x_offset, bw, sp->width, (unsigned)(dim->height - 2 * bw), False);
		paint_side_pic(mr, nullptr);
	}
}

// Returns 0 on failure. If XGetGeometry fails, width, height, border and depth are left unwritten;
// if only the translation fails, they are valid and the position is 0, 0.
int menu_get_geometry(MenuRoot *mr, Window *root_return, int *x_return, int *y_return, int *width_return,
	int *height_return, int *border_width_return, int *depth_return)
{
	unsigned int w;
	unsigned int h;
	unsigned int bw;
	unsigned int depth;
	Display *d = mr->d->create_dpy ? mr->d->create_dpy : dpy;
	int rc;

	rc = XGetGeometry(d, mr->d->window, root_return, x_return, y_return, &w, &h, &bw, &depth);
	if (!rc)
	{
		return 0;
	}
	*width_return = (int)w;
	*height_return = (int)h;
	*border_width_return = (int)bw;
	*depth_return = (int)depth;
	// XGetGeometry reports the position relative to the parent, which for a torn-off menu need not
	// be the root window, so it is translated to root coordinates.
	if (mr->d->dflags.is_tear_off_menu)
	{
		Window child;

		rc = XTranslateCoordinates(d, mr->d->window, *root_return, 0, 0, x_return, y_return, &child);
		if (!rc)
		{
			*x_return = 0;
			*y_return = 0;
		}
		return rc;
	}
	return 1;
}

// For a torn-off menu whose managed window is known, this measures the frame around it; otherwise
// it falls back to the menu window itself.
int menu_get_outer_geometry(MenuRoot *mr, MenuParameters *pmp, Window *root_return, int *x_return, int *y_return,
	int *width_return, int *height_return, int *border_width_return, int *depth_return)
{
	if (mr->d->dflags.is_tear_off_menu && pmp != nullptr && pmp->tear_off_root_menu_window != nullptr)
	{
		unsigned int w;
		unsigned int h;
		unsigned int bw;
		unsigned int depth;
		int rc = XGetGeometry(dpy, pmp->tear_off_root_menu_window->wins.frame, root_return, x_return, y_return, &w,
			&h, &bw, &depth);

		if (rc)
		{
			*width_return = (int)w;
			*height_return = (int)h;
			*border_width_return = (int)bw;
			*depth_return = (int)depth;
		}
		return rc;
	}
	return menu_get_geometry(mr, root_return, x_return, y_return, width_return, height_return, border_width_return,
		depth_return);
}
