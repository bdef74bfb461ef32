// Border drawing: each side and corner is painted into a pixmap that becomes its window's background, with the relief and handle marks of the whole frame.
#include "border_draw.h"
#include "borders.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "TRender.h"
#include "screen.h"

namespace {

// The run-long GC that leaves pixels as they are: the half-transparent relief layers.
GC transparent_gc = None;

// Every lookup in Colorset must pass this check first: a negative number and one at or past
// nColorsets both fail, and the callers then fall back to the plain background pixel.
bool cs_valid(int cs)
{
	return cs >= 0 && cs < nColorsets;
}

// The range check comes first so that a bad number never indexes the table. Colorsets accepted
// here never go through the cached frame pixmap; each part gets its own background made for its
// own window.
bool cs_is_root_transparent(int cs)
{
	return cs_valid(cs) && Colorset[cs].pixmap != None &&
		(Colorset[cs].pixmap_type == PIXMAP_ROOT_TINTED || Colorset[cs].pixmap_type == PIXMAP_ROOT_PLAIN);
}

// GC slots of the relief layers for the top-left and bottom-right edges; 127: layer not drawn.
const int relief_ulgc[7] = {1, 0, 0, 127, 2, 1, 1};
// The entries index gcs in border_draw_part_relief: 0 relief, 1 shadow, 2 transparent, 3 shadow
// again. A pressed part swaps slots 0 and 1 only, so the innermost layer (1 and 3) then has a
// relief top-left edge and keeps its shadow bottom-right edge.
const int relief_brgc[7] = {1, 1, 2, 127, 0, 0, 3};

} // namespace

// The caller owns the pixmap and must fill it, since its first contents are undefined. Both sizes
// must be at least 1, because the X server rejects an empty pixmap.
Pixmap border_create_decor_pixmap(common_decorations_type *cd, rectangle *decor_g)
{
	(void)cd;
	return XCreatePixmap(dpy, Scr.Root, (unsigned)decor_g->width, (unsigned)decor_g->height, Pdepth);
}

// The length is counted from the part's own start, so pixels before the screen's near edge still
// count: pos -100, len 3000 on a 1920 screen gives min(3000, 2020) = 2020. A part wholly off the
// screen gets 1, not 0, because a pixmap cannot be empty.
int border_drawn_length(int pos, int len, int screen_len, bool in_part)
{
	if (!in_part)
	{
		return len;
	}
	if (pos >= screen_len || pos + len <= 0)
	{
		return 1;
	}
	return std::min(len, screen_len - pos);
}

// One oversized dimension is enough to cut both. A frame no larger than the screen is drawn whole
// even when it hangs over an edge. In the cut case the drawn lengths depend on the frame's
// position as well as its size.
bool border_is_drawn_in_part(int width, int height)
{
	return width > Scr.MyDisplayWidth || height > Scr.MyDisplayHeight;
}

// The server keeps what it needs of the pixmap, so the caller may free its own handle right
// afterwards. Setting the background repaints nothing by itself; the new picture shows at the next
// clear or exposure.
void border_set_part_background(Window w, Pixmap pix)
{
	XSetWindowAttributes xswa;
	xswa.background_pixmap = pix;
	XChangeWindowAttributes(dpy, w, CWBackPixmap, &xswa);
}

// cs is used as an index unchecked, so it must be a valid colorset. Stretched pixmaps take the
// full area asked for; the other kinds leave the size to GetWindowBackgroundPixmapSize.
void border_get_background_pixmap_size(int cs, int width, int height, int *w, int *h)
{
	colorset_t *c = &Colorset[cs];
	if (c->pixmap != None && (c->pixmap_type == PIXMAP_STRETCH || c->pixmap_type == PIXMAP_STRETCH_ASPECT))
	{
		*w = width;
		*h = height;
		return;
	}
	GetWindowBackgroundPixmapSize(c, width, height, w, h);
}

// The width and height of dest_g are measured from the pixmap's origin, not from x and y: x 10
// with width 100 paints 90 pixels, from 10 to 99. An area that comes out empty is left untouched.
void border_fill_pixmap_background(Pixmap dest_pix, rectangle *dest_g, pixmap_background_type *bg,
	common_decorations_type *cd)
{
	int w = dest_g->width - dest_g->x;
	int h = dest_g->height - dest_g->y;
	if (w <= 0 || h <= 0)
	{
		return;
	}
	if (!bg->flags.use_pixmap)
	{
		XGCValues v;
		v.foreground = bg->pixel;
		v.fill_style = FillSolid;
		v.clip_x_origin = 0;
		v.clip_y_origin = 0;
		v.clip_mask = None;
		// BordersGC is shared by all the drawing here, so the fill style and clipping are set
		// again each time; a clip mask left in it would cut holes in the fill.
		XChangeGC(dpy, Scr.BordersGC, GCForeground | GCFillStyle | GCClipXOrigin | GCClipYOrigin | GCClipMask, &v);
		XFillRectangle(dpy, dest_pix, Scr.BordersGC, dest_g->x, dest_g->y, (unsigned)w, (unsigned)h);
		return;
	}
	Pixmap p = bg->pixmap.p;
	Pixmap shape = bg->pixmap.shape;
	Pixmap alpha = bg->pixmap.alpha;
	int src_w = bg->pixmap.g.width;
	int src_h = bg->pixmap.g.height;
	Pixmap made_p = None, made_shape = None, made_alpha = None;
	if (bg->pixmap.flags.is_stretched && bg->pixmap.stretch_w > 0 && bg->pixmap.stretch_h > 0)
	{
		int sw = bg->pixmap.stretch_w;
		int sh = bg->pixmap.stretch_h;
		// The source pixmaps are not altered: stretched copies stand in for them during this call.
		// Each copy needs a GC of its own depth, hence MonoGC for bitmaps and shapes and AlphaGC
		// for the alpha channel.
		if (p != None)
		{
			made_p = CreateStretchPixmap(dpy, p, src_w, src_h, bg->pixmap.depth, sw, sh,
				(bg->pixmap.depth == 1) ? Scr.MonoGC : Scr.BordersGC);
			p = made_p;
		}
		if (shape != None)
		{
			made_shape = CreateStretchPixmap(dpy, shape, src_w, src_h, 1, sw, sh, Scr.MonoGC);
			shape = made_shape;
		}
		if (alpha != None)
		{
			made_alpha = CreateStretchPixmap(dpy, alpha, src_w, src_h, TRenderGetAlphaDepth(), sw, sh, Scr.AlphaGC);
			alpha = made_alpha;
		}
		// From here on the source is the stretched copy, so rendering has to use its size.
		src_w = sw;
		src_h = sh;
	}
	XGCValues v;
	v.foreground = cd->fore_color;
	v.background = cd->back_color;
	v.fill_style = FillSolid;
	XChangeGC(dpy, Scr.BordersGC, GCForeground | GCBackground | GCFillStyle, &v);
	if (p != None)
	{
		PGraphicsRenderPixmaps(dpy, Scr.NoFocusWin, p, shape, alpha, bg->pixmap.depth, &bg->pixmap.fra, dest_pix,
			Scr.BordersGC, Scr.MonoGC, Scr.AlphaGC, bg->pixmap.g.x, bg->pixmap.g.y, src_w, src_h, dest_g->x,
			dest_g->y, w, h, bg->pixmap.flags.is_tiled);
	}
	// Only the copies made above are freed; the pixmaps in bg still belong to whoever filled it.
	if (made_p != None)
	{
		XFreePixmap(dpy, made_p);
	}
	if (made_shape != None)
	{
		XFreePixmap(dpy, made_shape);
	}
	if (made_alpha != None)
	{
		XFreePixmap(dpy, made_alpha);
	}
}

// Makes one background as large as the frame and keeps it in dynamic_cd, so that the parts can be
// cut from the same picture. It stays None when the colorset is invalid, parent relative or root
// transparent. A pixmap still held on entry is reported and freed, so call this only when the
// field is None.
void border_get_frame_pixmap(common_decorations_type *cd, rectangle *frame_g)
{
	dynamic_common_decorations *dcd = &cd->dynamic_cd;
	if (dcd->frame_pixmap != None)
	{
		fprintf(stderr, "Bad use of border_get_frame_pixmap!!\n");
		XFreePixmap(dpy, dcd->frame_pixmap);
		dcd->frame_pixmap = None;
	}
	int cs = cd->bg_border_cs;
	if (!cs_valid(cs) || Colorset[cs].pixmap == ParentRelative || cs_is_root_transparent(cs))
	{
		return;
	}
	dcd->frame_pixmap = CreateBackgroundPixmap(dpy, Scr.NoFocusWin, frame_g->width, frame_g->height, &Colorset[cs],
		Pdepth, Scr.BordersGC, False);
}

// Picks the source in a fixed order: the texture, then the plain pixel, then the colorset.
// *free_bg_pixmap becomes 1 only when a pixmap was made for this part, which the caller must then
// free; the texture is shared and must not be. pixmap.g.x and g.y are not set here, so bg has to
// be zeroed beforehand.
void border_get_border_background(pixmap_background_type *bg, common_decorations_type *cd, rectangle *part_g,
	rectangle *relative_g, int *free_bg_pixmap, Window w)
{
	*free_bg_pixmap = 0;
	int cs = cd->bg_border_cs;
	if (cd->texture_pixmap != None)
	{
		bg->flags.use_pixmap = 1;
		bg->pixmap.p = cd->texture_pixmap;
		bg->pixmap.g.width = cd->texture_pixmap_width;
		bg->pixmap.g.height = cd->texture_pixmap_height;
		bg->pixmap.shape = None;
		bg->pixmap.alpha = None;
		bg->pixmap.depth = Pdepth;
		bg->pixmap.flags.is_tiled = 1;
		bg->pixmap.flags.is_stretched = 0;
		bg->pixmap.fra.mask = 0;
		return;
	}
	if (!cs_valid(cs) || Colorset[cs].pixmap == ParentRelative)
	{
		bg->flags.use_pixmap = 0;
		bg->pixel = cd->attributes.background_pixel;
		return;
	}
	Pixmap p = None;
	if (!cs_is_root_transparent(cs))
	{
		// A frame pixmap already present is reused without comparing its size, so it must be
		// dropped when the frame size or the colorset changes. relative_g carries the part's
		// position but the whole frame's size, which is what the pixmap is made from.
		if (cd->dynamic_cd.frame_pixmap == None)
		{
			border_get_frame_pixmap(cd, relative_g);
		}
		if (cd->dynamic_cd.frame_pixmap == None || cd->dynamic_cd.frame_pixmap == ParentRelative)
		{
			bg->flags.use_pixmap = 0;
			bg->pixel = cd->attributes.background_pixel;
			return;
		}
		p = XCreatePixmap(dpy, cd->dynamic_cd.frame_pixmap, (unsigned)part_g->width, (unsigned)part_g->height,
			Pdepth);
		XGCValues v;
		v.tile = cd->dynamic_cd.frame_pixmap;
		// The negative origin shifts the tile so that the part shows its own piece of the frame:
		// for a part at (20, 300), pixel (0, 0) of p takes frame pixel (20, 300). Patterns
		// therefore run on unbroken from part to part.
		v.ts_x_origin = -relative_g->x;
		v.ts_y_origin = -relative_g->y;
		v.fill_style = FillTiled;
		XChangeGC(dpy, Scr.BordersGC, GCTile | GCTileStipXOrigin | GCTileStipYOrigin | GCFillStyle, &v);
		XFillRectangle(dpy, p, Scr.BordersGC, 0, 0, (unsigned)part_g->width, (unsigned)part_g->height);
		v.fill_style = FillSolid;
		XChangeGC(dpy, Scr.BordersGC, GCFillStyle, &v);
	}
	else
	{
		// The background depends on where the part lies over the root, so it is made for the real
		// window w instead of being cut from a frame-sized picture.
		p = CreateBackgroundPixmap(dpy, w, part_g->width, part_g->height, &Colorset[cs], Pdepth, Scr.BordersGC,
			False);
	}
	if (p == None || p == ParentRelative)
	{
		bg->flags.use_pixmap = 0;
		bg->pixel = cd->attributes.background_pixel;
		return;
	}
	bg->flags.use_pixmap = 1;
	bg->pixmap.p = p;
	bg->pixmap.shape = None;
	bg->pixmap.alpha = None;
	bg->pixmap.depth = Pdepth;
	bg->pixmap.g.width = part_g->width;
	bg->pixmap.g.height = part_g->height;
	bg->pixmap.flags.is_tiled = 1;
	bg->pixmap.flags.is_stretched = 0;
	bg->pixmap.fra.mask = 0;
	*free_bg_pixmap = 1;
}

void border_get_border_gcs(draw_border_gcs *ret, common_decorations_type *cd, TarqWindow *fw, int do_hilight)
{
	// Created on first need and then kept for all windows. Until a window with neither of these
	// two flags comes by, it may be None, and border_draw_part_relief then skips the layers that
	// use it.
	if (transparent_gc == None && !fw->flags.common.has_no_border && !fw->flags.common.s.has_mwm_border)
	{
		XGCValues v;
		v.function = GXnoop;
		v.plane_mask = 0;
		transparent_gc = tarqlib_XCreateGC(dpy, Scr.NoFocusWin, GCFunction | GCPlaneMask, &v);
	}
	ret->transparent = transparent_gc;
	DecorFaceStyle *bs = &border_get_border_style(fw, do_hilight ? 1 : 0)->style;
	// A sunk style exchanges the two GCs here, and a pressed part exchanges them once more when
	// drawn, so a pressed part of a sunk border has its main bevels lit as if raised.
	if (bs->flags.button_relief == BUTTON_RELIEF_SUNK)
	{
		ret->relief = cd->shadow_gc;
		ret->shadow = cd->relief_gc;
	}
	else
	{
		ret->relief = cd->relief_gc;
		ret->shadow = cd->shadow_gc;
	}
}

void border_draw_part_relief(border_relief_descr *br, rectangle *frame_g, rectangle *part_g, Pixmap dest_pix,
	int is_inverted)
{
	const border_relief_size_descr &r = br->relief;
	int widths[7] = {r.w_dout, r.w_hiout, r.w_trout, r.w_c, r.w_trin, r.w_shin, r.w_din};
	GC gcs[4] = {br->gcs.relief, br->gcs.shadow, br->gcs.transparent, br->gcs.shadow};
	if (is_inverted)
	{
		gcs[0] = br->gcs.shadow;
		gcs[1] = br->gcs.relief;
	}
	// Puts the whole frame into the part's coordinates, with inclusive far edges. For a part at x
	// 595 in a frame 600 wide, x is -595 and w is 599, so the right edge falls on column 4, the
	// last of a part 5 wide.
	int x = -part_g->x;
	int y = -part_g->y;
	int w = frame_g->width - 1;
	int h = frame_g->height - 1;
	// each bevel lies inside the one before it, so no two share a pixel: one request per GC draws them all
	segment_batch lines;
	for (int i = 0; i < 7; i++)
	{
		// The test for 127 must come before the GC lookup, as gcs has four entries only.
		if (relief_ulgc[i] != 127 && widths[i] > 0)
		{
			GC ul = gcs[relief_ulgc[i]];
			GC lr = gcs[relief_brgc[i]];
			if (ul != None && lr != None)
			{
				add_relief_rectangle(&lines, x, y, w, h, ul, lr, widths[i], False, ROTATION_0);
			}
		}
		// The rectangle shrinks for skipped layers too, since they still take up room. With widths
		// 1 and 2, w goes from 599 to 597 to 593.
		x += widths[i];
		y += widths[i];
		w -= 2 * widths[i];
		h -= 2 * widths[i];
	}
	draw_segment_batch(dpy, dest_pix, lines);
}

// Draws a horizontal mark as stacked lines, each one pixel shorter than the last. Relief lines go
// down from y with a fixed left end; shadow lines go up from y - 1 with a fixed right end. With
// length 10, thickness 2, no offset and y 20, the shadow covers columns 0 to 9 of row 19 and 1 to
// 9 of row 18.
void border_draw_x_mark(border_relief_descr *br, int x, int y, Pixmap dest_pix, int do_draw_shadow)
{
	if (!br->marks.has_x_marks)
	{
		return;
	}
	GC gc = do_draw_shadow ? br->gcs.shadow : br->gcs.relief;
	int length = br->marks.length;
	for (int i = 0; i < br->marks.thickness && length >= 1; i++, length--)
	{
		int x1 = x + br->marks.offset_tl + (do_draw_shadow ? i : 0);
		int y1 = do_draw_shadow ? y - 1 - i : y + i;
		XDrawLine(dpy, dest_pix, gc, x1, y1, x1 + length - 1, y1);
	}
}

// The same scheme turned to vertical lines: relief grows rightwards from x with a fixed top,
// shadow grows leftwards from x - 1 with a fixed bottom.
void border_draw_y_mark(border_relief_descr *br, int x, int y, Pixmap dest_pix, int do_draw_shadow)
{
	if (!br->marks.has_y_marks)
	{
		return;
	}
	GC gc = do_draw_shadow ? br->gcs.shadow : br->gcs.relief;
	int length = br->marks.length;
	for (int i = 0; i < br->marks.thickness && length >= 1; i++, length--)
	{
		int x1 = do_draw_shadow ? x - 1 - i : x + i;
		int y1 = y + br->marks.offset_tl + (do_draw_shadow ? i : 0);
		XDrawLine(dpy, dest_pix, gc, x1, y1, x1, y1 + length - 1);
	}
}

// Marks sit where a side meets a corner, one half on each: the corner NW puts a shadow on its last
// columns and the side N a relief on its first. sidebar_g.x and y serve as the corner's width and
// height, and offset_br shifts the marks on the bottom and right sides of the frame.
void border_draw_part_marks(border_relief_descr *br, rectangle *part_g, window_parts part, Pixmap dest_pix)
{
	int l = br->sidebar_g.x;
	int t = br->sidebar_g.y;
	int w = part_g->width;
	int h = part_g->height;
	int o = br->marks.offset_br;
	switch (part)
	{
	case PART_BORDER_N:
		border_draw_y_mark(br, 0, 0, dest_pix, 0);
		border_draw_y_mark(br, w, 0, dest_pix, 1);
		break;
	case PART_BORDER_S:
		border_draw_y_mark(br, 0, h + o, dest_pix, 0);
		border_draw_y_mark(br, w, h + o, dest_pix, 1);
		break;
	case PART_BORDER_E:
		border_draw_x_mark(br, o + w, 0, dest_pix, 0);
		border_draw_x_mark(br, o + w, h, dest_pix, 1);
		break;
	case PART_BORDER_W:
		border_draw_x_mark(br, 0, 0, dest_pix, 0);
		border_draw_x_mark(br, 0, h, dest_pix, 1);
		break;
	case PART_BORDER_NW:
		border_draw_x_mark(br, 0, t, dest_pix, 1);
		border_draw_y_mark(br, l, 0, dest_pix, 1);
		break;
	case PART_BORDER_NE:
		border_draw_x_mark(br, o + l, t, dest_pix, 1);
		border_draw_y_mark(br, 0, 0, dest_pix, 0);
		break;
	case PART_BORDER_SW:
		border_draw_x_mark(br, 0, 0, dest_pix, 0);
		border_draw_y_mark(br, l, o + t, dest_pix, 1);
		break;
	case PART_BORDER_SE:
		border_draw_x_mark(br, o + l, 0, dest_pix, 0);
		border_draw_y_mark(br, 0, o + t, dest_pix, 0);
		break;
	default:
		break;
	}
}

void border_draw_one_border_part(common_decorations_type *cd, TarqWindow *fw, rectangle *sidebar_g,
	rectangle *frame_g, border_relief_descr *br, window_parts part, window_parts draw_handles, int is_inverted,
	int do_clear)
{
	(void)draw_handles;
	rectangle part_g;
	Window w;
	border_get_part_geometry(fw, part, sidebar_g, &part_g, &w);
	if (part_g.width <= 0 || part_g.height <= 0 || w == None)
	{
		return;
	}
	// only the part inside the screen is made; the relief and marks keep the part's own coordinates and the
	// server clips them, so what shows is what a whole part would show
	const bool in_part = border_is_drawn_in_part(frame_g->width, frame_g->height);
	rectangle drawn_g = {part_g.x, part_g.y,
		border_drawn_length(frame_g->x + part_g.x, part_g.width, Scr.MyDisplayWidth, in_part),
		border_drawn_length(frame_g->y + part_g.y, part_g.height, Scr.MyDisplayHeight, in_part)};
	Pixmap p = border_create_decor_pixmap(cd, &drawn_g);
	rectangle relative_g = {part_g.x, part_g.y, fw->g.frame.width, fw->g.frame.height};
	pixmap_background_type bg;
	memset(&bg, 0, sizeof(bg));
	int free_bg = 0;
	border_get_border_background(&bg, cd, &drawn_g, &relative_g, &free_bg, w);
	// The texture is laid over the frame as one sheet, and each part starts at its own place in
	// it. With a 600x400 frame, corners of 20 and a boundary of 5, side E starts at (595, 20) and
	// corner SE at (580, 380); NW keeps the zeroed (0, 0).
	if (cd->texture_pixmap != None)
	{
		int bw = fw->boundary_width;
		int cw = fw->corner_width;
		int sx = 0, sy = 0;
		switch (part)
		{
		case PART_BORDER_N:
			sx = cw;
			break;
		case PART_BORDER_S:
			sx = cw;
			sy = frame_g->height - bw;
			break;
		case PART_BORDER_E:
			sx = frame_g->width - bw;
			sy = cw;
			break;
		case PART_BORDER_W:
			sy = cw;
			break;
		case PART_BORDER_NE:
			sx = frame_g->width - cw;
			break;
		case PART_BORDER_SE:
			sx = frame_g->width - cw;
			sy = frame_g->height - cw;
			break;
		case PART_BORDER_SW:
			sy = frame_g->height - cw;
			break;
		default:
			break;
		}
		bg.pixmap.g.x = sx;
		bg.pixmap.g.y = sy;
	}
	rectangle dest_g = {0, 0, drawn_g.width, drawn_g.height};
	border_fill_pixmap_background(p, &dest_g, &bg, cd);
	if (free_bg && bg.pixmap.p != None)
	{
		XFreePixmap(dpy, bg.pixmap.p);
	}
	if (!br->relief.is_flat)
	{
		border_draw_part_relief(br, frame_g, &part_g, p, is_inverted);
		if (br->marks.has_x_marks || br->marks.has_y_marks)
		{
			border_draw_part_marks(br, &part_g, part, p);
		}
	}
	border_set_part_background(w, p);
	if (do_clear)
	{
		XClearWindow(dpy, w);
	}
	XFreePixmap(dpy, p);
}

void border_draw_all_border_parts(common_decorations_type *cd, TarqWindow *fw, border_relief_descr *br,
	rectangle *frame_g, window_parts draw_parts, window_parts pressed_parts, int do_hilight, int do_clear)
{
	border_get_border_relief_size_descr(&br->relief, fw, do_hilight);
	border_get_border_marks_descr(cd, br, fw);
	border_get_border_gcs(&br->gcs, cd, fw, do_hilight);
	// Doubling steps through the parts one bit at a time, which holds only while each part is a
	// single bit and PART_BORDER_SE is the highest of them.
	for (unsigned part = PART_BORDER_N; part <= PART_BORDER_SE; part <<= 1)
	{
		if (draw_parts & part)
		{
			border_draw_one_border_part(cd, fw, &br->sidebar_g, frame_g, br, (window_parts)part,
				(window_parts)(draw_parts & PART_HANDLES), (pressed_parts & part) ? 1 : 0, do_clear);
		}
	}
}

void border_draw_border_parts(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g, int has_focus)
{
	const unsigned frame_bits = PART_FRAME | PART_HANDLES;
	// Without a border nothing is painted, but the recorded state is cleared so that it does not
	// claim parts that are not there.
	if (fw->flags.common.has_no_border)
	{
		fw->decor_state.parts_drawn &= ~frame_bits;
		fw->decor_state.parts_lit &= ~frame_bits;
		fw->decor_state.parts_inverted &= ~frame_bits;
		return;
	}
	if (new_g == nullptr)
	{
		new_g = &fw->g.frame;
	}
	int do_clear = (clear_parts & CLEAR_FRAME) ? 1 : 0;
	// Presses count only for borders that may be depressed; otherwise the parts are drawn, and
	// recorded below, as not pressed.
	pressed_parts = fw->flags.common.s.has_depressable_border ? (window_parts)(pressed_parts & PART_FRAME)
																: PART_NONE;
	force_draw_parts = (window_parts)(force_draw_parts & PART_FRAME);
	border_relief_descr br;
	memset(&br, 0, sizeof(br));
	window_parts draw_parts = border_get_parts_and_pos_to_draw(cd, fw, pressed_parts, force_draw_parts, old_g, new_g,
		has_focus, &br);
	if (draw_parts & PART_FRAME)
	{
		border_draw_all_border_parts(cd, fw, &br, new_g, draw_parts, pressed_parts, has_focus, do_clear);
	}
	// Only the parts drawn in this call change their record; the others keep what was last
	// painted. The inverted bits are cleared before the pressed ones are set, so a part redrawn
	// after its release loses its mark.
	fw->decor_state.parts_drawn |= draw_parts;
	if (has_focus)
	{
		fw->decor_state.parts_lit |= draw_parts;
	}
	else
	{
		fw->decor_state.parts_lit &= ~draw_parts;
	}
	fw->decor_state.parts_inverted &= ~draw_parts;
	fw->decor_state.parts_inverted |= draw_parts & pressed_parts;
}
