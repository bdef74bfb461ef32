// Menu item painting: measuring an item's parts and drawing one item (highlight, bevel, separators, text, hotkeys, triangles, pictures).
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "Tlocale.h"
#include "gravity.h"

#include "decorations.h"
#include "menuroot.h"
#include "screen.h"

namespace {

// Measuring reserves this width for the sub-menu column and painting fills it, so both steps must
// take the size from here.
constexpr int TRIANGLE_WIDTH = 5;
constexpr int TRIANGLE_HEIGHT = 9;
constexpr int SEPARATOR_INSET = 5;
// Serves both as the dash length set in the GC and as the modulus that centres the dashes; the two
// uses must stay equal.
constexpr int TEAR_OFF_DASH = 5;

// One text record shared by the paint calls: allocated on the first paint, then cleared and
// refilled for each item with text. Nothing may rely on its contents from one item to the next.
TlocaleWinString *fws = nullptr;

bool in_lit_span(int x, int lit_x_start, int lit_x_end)
{
	// The span is half open: its start counts, its end does not. The initial -1, -1 that
	// menuitem_paint uses is therefore an empty span in which no x is lit.
	return x >= lit_x_start && x < lit_x_end;
}

// A picture or mini icon at x, y with the GC and colorset chosen by the highlight span.
void paint_item_picture(MenuPaintItemParameters *mpip, TarqPicture *p, int x, int y, bool is_item_cleared, GC gc,
	int cs)
{
	TarqRenderAttributes fra;
	XRectangle b;

	memset(&fra, 0, sizeof(fra));
	fra.mask = PICT_DRAW_DEST_IS_WINDOW;
	// A negative number means that no colorset applies; it must not be used as an index into
	// Colorset.
	if (cs >= 0)
	{
		fra.mask |= PICT_DRAW_ICON_COLORSET;
		fra.colorset = &Colorset[cs];
	}
	b.x = (short)x;
	b.y = (short)y;
	b.width = (unsigned short)p->width;
	b.height = (unsigned short)p->height;
	if (mpip->ev != nullptr && !is_item_cleared)
	{
		// Only the exposed part is drawn, and nothing if the two areas do not meet. After a full
		// clear of the item this must be skipped, because the clear also wiped the pixels outside
		// the exposed area.
		if (!trect_get_intersection(x, y, (int)p->width, (int)p->height, mpip->ev->xexpose.x, mpip->ev->xexpose.y,
				mpip->ev->xexpose.width, mpip->ev->xexpose.height, &b))
		{
			return;
		}
	}
	// A picture with transparent or partly transparent pixels would be blended over its own
	// earlier drawing, so the background is put back first. An item already cleared does not need
	// this.
	if (!is_item_cleared && (p->alpha != None || (cs >= 0 && Colorset[cs].icon_alpha_percent < 100)))
	{
		clear_menu_item_background(mpip, b.x, b.y, b.width, b.height);
	}
	// The source offset follows the clipping: for a picture at x 10 and an exposed area from x 20,
	// b.x is 20 and drawing starts at column 10 of the picture.
	PGraphicsRenderPicture(dpy, mpip->w, p, &fra, mpip->w, gc, Scr.MonoGC, Scr.AlphaGC, b.x - x, b.y - y, b.width,
		b.height, b.x, b.y, b.width, b.height, False);
}

} // namespace

// Measures one item into mipst, which is cleared first. It also stores text widths in
// label_offset; menuitem_paint reads that same field as an x position, so the widths have to be
// replaced by positions between the two calls.
void menuitem_get_size(MenuItem *mi, MenuItemPartSizesT *mipst, TlocaleFont *font, int do_reverse_icon_order)
{
	memset(mipst, 0, sizeof(*mipst));
	if (mi->flags.is_popup)
	{
		mipst->triangle_width = TRIANGLE_WIDTH;
	}
	else if (mi->flags.is_title && !mi->flags.has_picture)
	{
		// A title is centred when columns 1 and 2 are empty. A title that also has a picture does
		// not come here and is measured as ordinary columns.
		bool is_centered = true;

		for (int i = 1; i < 3; i++)
		{
			if (mi->label[i] != nullptr)
			{
				is_centered = false;
			}
			else
			{
				mi->label_offset[i] = 0;
			}
		}
		if (is_centered && mi->label[0] != nullptr)
		{
			mi->label_strlen[0] = (int)strlen(mi->label[0]);
			mi->label_offset[0] = TlocaleTextWidth(font, mi->label[0], mi->label_strlen[0]);
			mi->flags.is_title_centered = 1;
			// The width is reported as title_width and the function returns, so a long centred
			// title does not widen the first label column.
			mipst->title_width = mi->label_offset[0];
			return;
		}
	}
	for (int i = 0; i < 3; i++)
	{
		if (mi->label[i] == nullptr)
		{
			continue;
		}
		mi->label_strlen[i] = (int)strlen(mi->label[i]);
		mi->label_offset[i] = TlocaleTextWidth(font, mi->label[i], mi->label_strlen[i]);
		if (mi->label_offset[i] > mipst->label_width[i])
		{
			mipst->label_width[i] = mi->label_offset[i];
		}
	}
	if (mi->picture != nullptr)
	{
		mipst->picture_width = (int)mi->picture->width;
	}
	for (int i = 0; i < 2; i++)
	{
		if (mi->lpicture[i] != nullptr)
		{
			// With reversed order the width of icon 0 goes to column 1 and that of icon 1 to
			// column 0, the same swap that menuitem_paint makes for left sub-menus with two icons.
			const int j = do_reverse_icon_order ? 1 - i : i;

			mipst->icon_width[j] = (int)mi->lpicture[i]->width;
		}
	}
}

// Gives the y at which the pointer is put on an item. A selectable item also owns the relief below
// its height: offset 40, height 20 and relief 2 give 40 + 22 / 2 = 51. A null item, as in an empty
// menu, gives the border width.
int menuitem_middle_y_offset(MenuItem *mi, MenuStyle *ms)
{
	if (mi == nullptr)
	{
		return ms->look.BorderWidth;
	}
	return mi->y_offset + (mi->height + (mi->flags.is_selectable ? ms->look.ReliefThickness : 0)) / 2;
}

void clear_menu_item_background(MenuPaintItemParameters *mpip, int x, int y, int w, int h)
{
	MenuStyle *ms = mpip->ms;
	const MenuFace *face = &ms->look.face;
	// an undithered diagonal gradient and a picture are drawn over the window's background, not as it: clearing
	// alone would leave a hole, so the face paints the area again
	const bool is_diagonal = face->type == GradientMenu && (face->gradient_type == 'D' || face->gradient_type == 'B') &&
		!face->u.grad.do_dither;
	const bool is_picture = face->type == PixmapMenu;

	// With a menu colorset, or with a face that is the window's own background, the server can
	// restore the area by itself. The last argument False keeps the clear from producing new
	// Expose events.
	if (ms->look.flags.has_menu_cset || !(is_diagonal || is_picture))
	{
		XClearArea(dpy, mpip->w, x, y, (unsigned)w, (unsigned)h, False);
		return;
	}
	if (is_picture)
	{
		// where the picture leaves the menu's background
		XClearArea(dpy, mpip->w, x, y, (unsigned)w, (unsigned)h, False);
	}
	// The face is repainted through the callback, which gets a made-up Expose event; apart from
	// its type and the rectangle the fields stay zero.
	XEvent e;
	memset(&e, 0, sizeof(e));
	e.type = Expose;
	e.xexpose.x = x;
	e.xexpose.y = y;
	e.xexpose.width = w;
	e.xexpose.height = h;
	mpip->cb_reset_bg(mpip->cb_mr, &e);
}

// Draws two adjoining rows, the lower one a pixel longer at both ends. The callers here pass the
// shadow GC as TopGC and the highlight GC as BottomGC, which makes the line look engraved.
void draw_separator(Window w, GC TopGC, GC BottomGC, int x1, int y, int x2)
{
	XDrawLine(dpy, w, TopGC, x1, y, x2, y);
	XDrawLine(dpy, w, BottomGC, x1 - 1, y + 1, x2 + 1, y + 1);
}

void draw_tear_off_bar(Window w, GC TopGC, GC BottomGC, int x1, int y, int x2)
{
	XGCValues xgcv;
	const int width = x2 - x1 + 1;
	// Half of what is left over after whole dashes shifts the pattern towards the middle: a width
	// of 53 leaves 3, so the offset is 1.
	const int offset = (width % TEAR_OFF_DASH) / 2;

	xgcv.line_style = LineOnOffDash;
	xgcv.dashes = TEAR_OFF_DASH;
	XChangeGC(dpy, TopGC, GCLineStyle | GCDashList, &xgcv);
	XChangeGC(dpy, BottomGC, GCLineStyle | GCDashList, &xgcv);
	x1 += offset;
	x2 += offset;
	XDrawLine(dpy, w, TopGC, x1, y, x2, y);
	XDrawLine(dpy, w, BottomGC, x1, y + 1, x2, y + 1);
	// The GCs come from the menu look and also draw separators and bevels, so they must be solid
	// again before anyone else uses them.
	xgcv.line_style = LineSolid;
	XChangeGC(dpy, TopGC, GCLineStyle, &xgcv);
	XChangeGC(dpy, BottomGC, GCLineStyle, &xgcv);
}

void draw_highlight_background(MenuPaintItemParameters *mpip, int x, int y, int width, int height, colorset_t *cs,
	GC gc)
{
	if (width <= 0 || height <= 0)
	{
		return;
	}
	// Without a pixmap, or with a tiled one, the given GC alone fills the area and no temporary
	// pixmap is made.
	if (cs == nullptr || cs->pixmap == None || cs->pixmap_type == PIXMAP_TILED)
	{
		XFillRectangle(dpy, mpip->w, gc, x, y, (unsigned)width, (unsigned)height);
		return;
	}
	Pixmap p = CreateOffsetBackgroundPixmap(dpy, mpip->w, 0, 0, width, height, cs, Pdepth, gc, False);

	// Neither value names a real pixmap that could be copied from or freed, so the area gets the
	// plain fill.
	if (p == None || p == ParentRelative)
	{
		XFillRectangle(dpy, mpip->w, gc, x, y, (unsigned)width, (unsigned)height);
		return;
	}
	// Such a pixmap is fitted to the area in one direction and repeats in the other. Its tile
	// origin is moved to the area's edge in the fitted direction only; in the other one it stays
	// at the window's origin.
	if (cs->pixmap_type == PIXMAP_STRETCH_X || cs->pixmap_type == PIXMAP_STRETCH_Y)
	{
		XGCValues xgcv;
		unsigned long mask = GCTile | GCFillStyle;
		GC tgc;

		xgcv.tile = p;
		xgcv.fill_style = FillTiled;
		if (cs->pixmap_type == PIXMAP_STRETCH_X)
		{
			xgcv.ts_x_origin = x;
			mask |= GCTileStipXOrigin;
		}
		else
		{
			xgcv.ts_y_origin = y;
			mask |= GCTileStipYOrigin;
		}
		// A GC of its own carries the tile, so the caller's GC keeps its fill style and origin.
		tgc = tarqlib_XCreateGC(dpy, mpip->w, mask, &xgcv);
		XFillRectangle(dpy, mpip->w, tgc, x, y, (unsigned)width, (unsigned)height);
		XFreeGC(dpy, tgc);
	}
	else
	{
		XCopyArea(dpy, p, mpip->w, gc, 0, 0, (unsigned)width, (unsigned)height, x, y);
	}
	XFreePixmap(dpy, p);
}

// Paints from back to front: highlight or cleared background, bevel, separator lines, text,
// triangle, picture, mini icons. The first step decides two things the rest depend on: the lit
// span, which picks colours by x position, and is_item_cleared, which says that the parts must be
// drawn whole and not just where they were exposed.
void menuitem_paint(MenuItem *mi, MenuPaintItemParameters *mpip)
{
	if (mi == nullptr)
	{
		return;
	}
	MenuStyle *ms = mpip->ms;
	MenuDimensions *dim = mpip->dim;
	const MenuLook *l = &ms->look;
	const int rt = l->ReliefThickness;
	const bool is_item_selected = (mi == mpip->selected_item);
	TlocaleFont *font = mi->flags.is_title ? l->pTitleFont : l->pStdFont;
	int text_y;
	int off_cs;
	int cs;
	const gc_quad_t *gcs;
	const gc_quad_t *off_gcs;
	bool is_item_cleared = false;
	int lit_x_start = -1;
	int lit_x_end = -1;
	int sx1;
	int sx2;

	if (fws == nullptr)
	{
		TlocaleAllocateWinString(&fws);
	}

	// baseline
	if (mi->flags.is_selectable)
	{
		text_y = mi->y_offset + dim->item_text_y_offset;
	}
	else
	{
		text_y = mi->y_offset + font->ascent + l->vertical_spacing.title_above;
	}
	if (mi->picture != nullptr)
	{
		text_y += (int)mi->picture->height;
	}
	// An icon taller than the font moves the baseline down by half the excess: icon 24 and font
	// height 16 add 4. A missing icon counts as height 0 and changes nothing.
	for (int i = 0; i < mpip->used_mini_icons && i < 2; i++)
	{
		const int d = (mi->lpicture[i] ? (int)mi->lpicture[i]->height : 0) - font->height;

		if (d > 1)
		{
			text_y += d / 2;
		}
	}

	// colours: an item whose command may not act on the window is greyed
	off_cs = l->flags.has_menu_cset ? l->cset.menu : -1;
	const bool is_greyed = mpip->fw != Scr.EwmhDesktop &&
		!is_function_allowed(mi->func_type, mi->label[0], mpip->fw, RQORIG_PROGRAM_US, False);

	// A greyed item uses the stipple GCs inside and outside the lit span, so selecting it does not
	// give its text the active colours of the GC set.
	if (is_greyed)
	{
		gcs = &l->stipple_gcs;
		off_gcs = &l->stipple_gcs;
		off_cs = l->flags.has_greyed_cset ? l->cset.greyed : -1;
	}
	else
	{
		gcs = is_item_selected ? &l->active_gcs : (mi->flags.is_title ? &l->title_gcs : &l->inactive_gcs);
		off_gcs = &l->inactive_gcs;
	}
	// Selection takes precedence over title, and title over the rest. A title without a colorset
	// of its own falls back to the menu's or the greyed one.
	if (is_item_selected)
	{
		cs = l->flags.has_active_cset ? l->cset.active : -1;
	}
	else if (mi->flags.is_title)
	{
		cs = l->flags.has_title_cset ? l->cset.title : off_cs;
	}
	else
	{
		cs = off_cs;
	}
	const bool xft_clear = l->pStdFont != nullptr && l->pStdFont->tftf.tftfont != nullptr;

	// highlight area
	if (is_item_selected && (l->flags.do_hilight_back || l->flags.do_hilight_fore) && dim->hilight_width - 2 * rt > 0)
	{
		// The lit area lies inside the bevel: highlight offset 3, width 100 and relief 2 give the
		// span from 5 up to, but not including, 101. It is set even if just the foreground is
		// highlighted, so text and icons still change colour.
		lit_x_start = dim->hilight_x_offset + rt;
		lit_x_end = lit_x_start + dim->hilight_width - 2 * rt;
		if (l->flags.do_hilight_back)
		{
			draw_highlight_background(mpip, lit_x_start, mi->y_offset + rt, lit_x_end - lit_x_start,
				mi->height - rt, cs >= 0 ? &Colorset[cs] : nullptr, gcs->back_gc);
			is_item_cleared = true;
		}
	}
	else if (mi->flags.was_deselected && (rt > 0 || l->flags.do_hilight_back || l->flags.do_hilight_fore) &&
		!(l->face.type == GradientMenu && !l->flags.has_menu_cset))
	{
		// The bevel of a selected item reaches rt rows below its height, into the top of the next
		// item. If the item above is the selected one, those rows are left alone.
		const int t = (mi->prev != nullptr && mi->prev == mpip->selected_item) ? rt : 0;
		// The erased area spans both the highlight and the item area, whichever reaches further on
		// each side, so that no remains of the old bevel are left at the edges.
		const int x1 = dim->hilight_x_offset < dim->item_text_x_offset ? dim->hilight_x_offset
										   : dim->item_text_x_offset;
		const int x2a = dim->hilight_x_offset + dim->hilight_width;
		const int x2b = dim->item_text_x_offset + dim->item_width;
		const int x2 = x2a > x2b ? x2a : x2b;

		clear_menu_item_background(mpip, x1, mi->y_offset + t, x2 - x1, mi->height + rt - t);
		is_item_cleared = true;
	}
	else if (mi->flags.is_title)
	{
		lit_x_start = dim->item_text_x_offset;
		lit_x_end = lit_x_start + dim->item_width;
		if (dim->hilight_width > 0 && l->flags.do_hilight_title_back)
		{
			draw_highlight_background(mpip, lit_x_start, mi->y_offset + rt, lit_x_end - lit_x_start,
				mi->height - rt, cs >= 0 ? &Colorset[cs] : nullptr, gcs->back_gc);
			is_item_cleared = true;
		}
	}
	// The mark asks for one erasing paint; left set, later paints would clear the item again.
	mi->flags.was_deselected = 0;

	// bevel of the selected item
	if (is_item_selected && rt > 0 && dim->hilight_width - 2 * rt > 0)
	{
		GC relief = l->flags.is_item_relief_reversed ? gcs->shadow_gc : gcs->hilight_gc;
		GC shadow = l->flags.is_item_relief_reversed ? gcs->hilight_gc : gcs->shadow_gc;

		do_relieve_rectangle(dpy, mpip->w, dim->hilight_x_offset, mi->y_offset, dim->hilight_width - 1,
			mi->height - 1 + rt, relief, shadow, rt, False);
	}

	// The separator ends stay inside the relief and, unless long separators are asked for, a
	// further SEPARATOR_INSET pixels. On a narrow item they can cross, hence the sx1 < sx2 tests.
	sx1 = dim->item_text_x_offset + rt;
	sx2 = dim->item_text_x_offset + dim->item_width - 1 - rt;
	if (!l->flags.has_long_separators)
	{
		sx1 += SEPARATOR_INSET;
		sx2 -= SEPARATOR_INSET;
	}
	if (mi->flags.is_separator)
	{
		if (sx1 < sx2)
		{
			draw_separator(mpip->w, gcs->shadow_gc, gcs->hilight_gc, sx1, mi->y_offset + mi->height - 2, sx2);
		}
		return;
	}
	if (mi->flags.is_tear_off_bar)
	{
		const int x1 = dim->item_text_x_offset + rt + 1;
		const int x2 = dim->item_text_x_offset + dim->item_width - 2 - rt;

		if (x1 < x2)
		{
			draw_tear_off_bar(mpip->w, gcs->shadow_gc, gcs->hilight_gc, x1, mi->y_offset + rt + 1, x2);
		}
		return;
	}
	if (mi->flags.is_title)
	{
		if (l->TitleUnderlines > 0 && !mpip->flags.is_first_item)
		{
			// After a selectable item the first rt rows belong to that item's bevel, so the line
			// above the title starts below them and the text moves down by the same amount plus
			// the two line rows.
			const int t = (mi->prev != nullptr && mi->prev->flags.is_selectable) ? rt : 0;

			text_y += t + 2;
			if (sx1 < sx2)
			{
				draw_separator(mpip->w, gcs->shadow_gc, gcs->hilight_gc, sx1, mi->y_offset + t, sx2);
			}
		}
		if (l->TitleUnderlines == 1)
		{
			if (mi->next != nullptr && sx1 < sx2)
			{
				draw_separator(mpip->w, gcs->shadow_gc, gcs->hilight_gc, sx1, mi->y_offset + mi->height - 2, sx2);
			}
		}
		else if (l->TitleUnderlines >= 2)
		{
			for (int i = l->TitleUnderlines - 1; i >= 0; i--)
			{
				// The lines stand two pixels apart, counted from the item's bottom: with two
				// lines, offset 0 and height 20 they are at y 17 and 19.
				const int y = mi->y_offset + mi->height - 1 - 2 * i;

				XDrawLine(dpy, mpip->w, gcs->shadow_gc, sx1, y, sx2, y);
			}
		}
	}

	// text columns
	memset(fws, 0, sizeof(*fws));
	fws->win = mpip->w;
	fws->y = text_y;
	{
		int by = text_y - font->ascent;
		int bh = font->height + 1;
		bool has_text_row = true;

		if (!is_item_cleared && mpip->ev != nullptr)
		{
			// If the exposed area misses the text row, no column is drawn; otherwise by and bh
			// shrink to the exposed rows.
			has_text_row = trect_get_seg_intersection(by, bh, mpip->ev->xexpose.y, mpip->ev->xexpose.height, &by,
				&bh) != 0;
		}
		// The columns are drawn from last to first, so where long texts overlap the earlier column
		// ends up on top.
		for (int i = 2; i >= 0 && has_text_row; i--)
		{
			if (mi->label[i] == nullptr || *mi->label[i] == 0)
			{
				continue;
			}
			// The start of the text decides for the whole string; a column that begins outside the
			// lit span keeps the normal colours even if it runs into it.
			const bool is_lit = in_lit_span(mi->label_offset[i], lit_x_start, lit_x_end);
			GC gc = is_lit ? gcs->fore_gc : off_gcs->fore_gc;
			const int tcs = is_lit ? cs : off_cs;
			int bx = mi->label_offset[i];
			int bw = TlocaleTextWidth(font, mi->label[i], mi->label_strlen[i]);
			Region region = nullptr;

			fws->gc = gc;
			fws->str = mi->label[i];
			fws->x = bx;
			// The record is shared by the columns, so the colorset and clip fields are reset
			// before each one; otherwise a column could use the previous one's region.
			fws->flags.has_colorset = 0;
			fws->colorset = nullptr;
			fws->flags.has_clip_region = 0;
			fws->clip_region = nullptr;
			if (tcs >= 0)
			{
				fws->colorset = &Colorset[tcs];
				fws->flags.has_colorset = 1;
			}
			if (mpip->ev != nullptr && !is_item_cleared)
			{
				XRectangle r;

				// Only the clip narrows here. fws->x was set before and keeps the true start of
				// the text, so the letters stay in place and are merely cut off.
				if (!trect_get_seg_intersection(bx, bw, mpip->ev->xexpose.x, mpip->ev->xexpose.width, &bx, &bw))
				{
					continue;
				}
				r.x = (short)bx;
				r.y = (short)by;
				r.width = (unsigned short)bw;
				r.height = (unsigned short)bh;
				region = XCreateRegion();
				XUnionRectWithRegion(&r, region, region);
				fws->clip_region = region;
				fws->flags.has_clip_region = 1;
				XSetRegion(dpy, gc, region);
			}
			if (!is_item_cleared && xft_clear)
			{
				// Redrawing such a font over its old pixels needs a fresh background; only the
				// part about to be drawn is cleared.
				clear_menu_item_background(mpip, bx, by, bw, bh);
			}
			TlocaleDrawString(dpy, font, fws, 0);
			if (!mi->flags.is_title && mi->flags.has_hotkey && mi->hotkey_column == i &&
				(!mi->flags.is_hotkey_automatic || ms->feel.flags.use_automatic_hotkeys))
			{
				TlocaleDrawUnderline(dpy, l->pStdFont, fws, mi->hotkey_coffset);
			}
			if (region != nullptr)
			{
				XDestroyRegion(region);
				fws->clip_region = nullptr;
				fws->flags.has_clip_region = 0;
				// The GC belongs to the menu look, so a clip left in it would cut off later
				// drawing.
				XSetClipMask(dpy, gc, None);
			}
		}
	}

	// sub-menu triangle
	if (mi->flags.is_popup)
	{
		const bool is_lit = is_item_selected && in_lit_span(dim->triangle_x_offset, lit_x_start, lit_x_end);
		const gc_quad_t *tq = is_lit ? gcs : off_gcs;
		GC g = l->flags.triangles_use_fore ? tq->fore_gc : tq->hilight_gc;
		// With the foreground option relief, shadow and fill use one GC, which gives a flat
		// triangle in a single colour.
		GC relief = l->flags.triangles_use_fore ? g : gcs->hilight_gc;
		GC shadow = l->flags.triangles_use_fore ? g : gcs->shadow_gc;

		DrawTrianglePattern(dpy, mpip->w, relief, shadow, g, dim->triangle_x_offset,
			mi->y_offset + (mi->height - TRIANGLE_HEIGHT + rt) / 2, TRIANGLE_WIDTH, TRIANGLE_HEIGHT, 0,
			mpip->flags.is_left_triangle ? 'l' : 'r', l->flags.has_triangle_relief, !l->flags.has_triangle_relief,
			is_item_selected);
	}

	// picture above the text
	if (mi->picture != nullptr)
	{
		const int x = menudim_middle_x_offset(dim) - (int)mi->picture->width / 2;
		const int y = mi->y_offset + (mi->flags.is_selectable ? rt : 0);
		const bool is_lit = in_lit_span(x, lit_x_start, lit_x_end);

		paint_item_picture(mpip, mi->picture, x, y, is_item_cleared, is_lit ? gcs->fore_gc : off_gcs->fore_gc,
			is_lit ? cs : off_cs);
	}

	// mini icons
	for (int i = 0; i < mpip->used_mini_icons && i < 2; i++)
	{
		TarqPicture *p = mi->lpicture[i];

		if (p == nullptr)
		{
			continue;
		}
		// For left sub-menus the icon columns are mirrored: with two icons, icon 0 goes to column
		// 1; with one it stays in column 0.
		const int k = ms->feel.flags.use_left_submenus ? mpip->used_mini_icons - 1 - i : i;
		const int x = dim->icon_x_offset[k];
		int y;

		// Under a large picture the icon sits at the bottom of the item, beside the text; without
		// one it is centred on the item's height, relief included.
		if (mi->picture != nullptr)
		{
			y = mi->y_offset + mi->height - (int)p->height;
		}
		else
		{
			y = mi->y_offset + (mi->height + (mi->flags.is_selectable ? rt : 0) - (int)p->height) / 2;
		}
		const bool is_lit = in_lit_span(x, lit_x_start, lit_x_end);

		paint_item_picture(mpip, p, x, y, is_item_cleared, is_lit ? gcs->fore_gc : off_gcs->fore_gc,
			is_lit ? cs : off_cs);
	}
}
