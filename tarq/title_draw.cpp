// Title-bar drawing: which title parts are due, faces painted into pixmaps, the whole-bar background cache, the title with its text, relief and stick lines, and the buttons.
#include "border_draw.h"
#include "borders.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Gradient.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureGraphics.h"
#include "Tlocale.h"
#include "misc.h"
#include "screen.h"

namespace {

// A window without a decor of its own gets the screen's default one, so callers use the result
// without a null test.
TarqDecor *window_decor(TarqWindow *fw)
{
	return fw->decor != nullptr ? fw->decor : &Scr.DefaultDecor;
}

// Has to hold before Colorset[] is indexed. A negative number stands for no colorset, and a number
// of nColorsets or more is refused as well.
bool cs_valid(int cs)
{
	return cs >= 0 && cs < nColorsets;
}

// What such a colorset shows depends on where the window lies on the root. A face using it must
// therefore be drawn again when the frame moves, and it is kept out of the bar pixmaps.
bool cs_is_root_transparent(int cs)
{
	return cs_valid(cs) && Colorset[cs].pixmap != None &&
		(Colorset[cs].pixmap_type == PIXMAP_ROOT_TINTED || Colorset[cs].pixmap_type == PIXMAP_ROOT_PLAIN);
}

// Compares with None alone, so a colorset whose pixmap is ParentRelative also passes; code that
// wants to copy from the pixmap tests for ParentRelative itself.
bool cs_has_pixmap(int cs)
{
	return cs_valid(cs) && Colorset[cs].pixmap != None;
}

// A negative x or y marks a part that is not shown. The size is not looked at, so the drawing
// methods test for an empty width or height themselves.
bool rect_visible(const rectangle &r)
{
	return r.x >= 0 && r.y >= 0;
}

bool size_changed(const rectangle &a, const rectangle &b)
{
	return a.width != b.width || a.height != b.height;
}

bool pos_changed(const rectangle &a, const rectangle &b)
{
	return a.x != b.x || a.y != b.y;
}

// The four tests under which a face drawn over the border background must be drawn again.
bool border_style_needs_redraw(titlebar_descr *td, const rectangle &new_r, const rectangle &old_r,
	const rectangle *old_g, const rectangle *new_g)
{
	// Mind the order of the arguments: the part's new rectangle comes before its old one, but the
	// frame's old geometry comes before its new one.
	common_decorations_type *cd = td->cd;
	int cs = cd->bg_border_cs;
	// A part that moved inside the frame lies over another piece of the border's background
	// pixmap. With a plain border colour the move changes nothing.
	if (pos_changed(new_r, old_r) && (cd->valuemask & CWBackPixmap))
	{
		return true;
	}
	// A tiled pixmap repeats at its own size, so a resized frame leaves the pattern under the part
	// as it was. Other kinds are made for the frame's size and change with it.
	bool tiled_cs = cs_has_pixmap(cs) && Colorset[cs].pixmap_type == PIXMAP_TILED;
	if (old_g->width != new_g->width && cs_has_pixmap(cs) && !tiled_cs)
	{
		return true;
	}
	if (old_g->height != new_g->height && cs_has_pixmap(cs) && !tiled_cs)
	{
		return true;
	}
	// Here the part may keep its place in the frame: the frame itself moved over the root, and the
	// picture has to follow.
	if (pos_changed(*old_g, *new_g) && cs_is_root_transparent(cs))
	{
		return true;
	}
	return false;
}

// Looks through the whole chain of faces, since a transparent face further down the list shows
// just as the first one does. The face type is tested before u.acs is read.
bool list_has_root_transparent_cs(const DecorFace *df)
{
	for (; df != nullptr; df = df->next)
	{
		if (df->style.face_type == ColorsetButton && cs_is_root_transparent(df->u.acs.cs))
		{
			return true;
		}
	}
	return false;
}

// Lets callers pass computed sizes without testing them. For a text offset of 2,
// border_draw_title_mono asks for a length of 2 - 3 = -1 before the text, and nothing is drawn.
void relieve(Pixmap p, int x, int y, int w, int h, GC rgc, GC sgc, int lw, Bool alt)
{
	if (rgc != None && sgc != None && w > 0 && h > 0)
	{
		do_relieve_rectangle(dpy, p, x, y, w, h, rgc, sgc, lw, alt);
	}
}

} // namespace

// Compares what decor_state says was last drawn with the state and layout wanted now. The answer
// is given twice: as PART_TITLE and PART_BUTTONS in the result, and button by button in
// tbstate.draw_bmask. border_get_titlebar_descr has to fill both layouts and tbstate before this
// runs.
window_parts border_get_tb_parts_to_draw(TarqWindow *fw, titlebar_descr *td, rectangle *old_g, rectangle *new_g,
	window_parts force_draw_parts)
{
	border_titlebar_state *tbstate = &td->tbstate;
	TarqDecor *d = window_decor(fw);
	unsigned draw_parts = PART_NONE;
	// One bit for each of the ten button slots. Without force, the mask starts with the buttons
	// that have not been drawn yet.
	unsigned draw_bmask = (force_draw_parts & PART_BUTTONS) ? 0x3ffu : (~fw->decor_state.buttons_drawn & 0x3ffu);
	const rectangle &tg = td->layout.title_g;
	const rectangle &otg = td->old_layout.title_g;
	// The state of the last drawing is rebuilt from its stored bits, so that it can be compared
	// with the wanted one as a single value. A title has no toggled state, hence the 0.
	ButtonState old_tstate =
		border_flags_to_button_state((fw->decor_state.parts_inverted & PART_TITLE) != 0,
			(fw->decor_state.parts_lit & PART_TITLE) != 0, 0);
	// A change of size counts only while the title is shown. A change of position alone is left to
	// the background tests further down, because a moved window keeps its contents.
	if ((force_draw_parts & PART_TITLE) || !(fw->decor_state.parts_drawn & PART_TITLE) ||
		old_tstate != tbstate->tstate || (size_changed(tg, otg) && rect_visible(tg)))
	{
		draw_parts |= PART_TITLE;
	}
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (fw->wins.button_w[i] == None)
		{
			continue;
		}
		unsigned bit = 1u << i;
		ButtonState old_bs = border_flags_to_button_state((fw->decor_state.buttons_inverted & bit) != 0,
			(fw->decor_state.buttons_lit & bit) != 0, (fw->decor_state.buttons_toggled & bit) != 0);
		const rectangle &bg = td->layout.button_g[i];
		// The same test as for the title, with the toggled bit added. Hidden buttons are not drawn
		// for a change of size.
		if (old_bs != tbstate->bstate[i] || (size_changed(bg, td->old_layout.button_g[i]) && rect_visible(bg)))
		{
			draw_bmask |= bit;
		}
	}
	DecorFace *tdf = &d->titlebar.state[tbstate->tstate];
	// From here on the title's own state and size are unchanged, and what matters is whether the
	// background seen through it has changed. The test is skipped when the title is due anyway.
	if (!(draw_parts & PART_TITLE) && rect_visible(tg) && tdf->style.flags.use_border_style &&
		border_style_needs_redraw(td, tg, otg, old_g, new_g))
	{
		draw_parts |= PART_TITLE;
	}
	if (!(draw_parts & PART_TITLE) && pos_changed(*old_g, *new_g) && list_has_root_transparent_cs(tdf))
	{
		draw_parts |= PART_TITLE;
	}
	// Second pass over the buttons, for those that are not due yet but whose background depends on
	// the place or size of the frame.
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		unsigned bit = 1u << i;
		const rectangle &bg = td->layout.button_g[i];
		if ((draw_bmask & bit) || !rect_visible(bg))
		{
			continue;
		}
		DecorFace *df = &d->buttons[i].state[tbstate->bstate[i]];
		const rectangle &obg = td->old_layout.button_g[i];
		if (df->style.flags.use_border_style && border_style_needs_redraw(td, bg, obg, old_g, new_g))
		{
			draw_bmask |= bit;
			continue;
		}
		// Such a button paints the title's faces below its own. It is the title's face list for
		// the button's state that counts here, not the one for the title's state.
		if (df->style.flags.use_title_style)
		{
			for (DecorFace *f = &d->titlebar.state[tbstate->bstate[i]]; f != nullptr; f = f->next)
			{
				// A multi-pixmap title is not examined part by part: a button showing it is simply
				// drawn again.
				if (f->style.face_type == MultiPixmap)
				{
					draw_bmask |= bit;
					break;
				}
				if (f->style.face_type == ColorsetButton && cs_has_pixmap(f->u.acs.cs))
				{
					int cs = f->u.acs.cs;
					bool not_tiled = Colorset[cs].pixmap_type != PIXMAP_TILED;
					// The button shows a cut-out of a pixmap as large as the bar. The cut-out
					// changes when the button moves, when a pixmap that is not tiled is made for
					// another bar size, or when a root-transparent one moves with the frame.
					if (pos_changed(bg, obg) ||
						((old_g->width != new_g->width || old_g->height != new_g->height) && not_tiled) ||
						(pos_changed(*old_g, *new_g) && cs_is_root_transparent(cs)))
					{
						draw_bmask |= bit;
						break;
					}
				}
			}
		}
		if (!(draw_bmask & bit) && pos_changed(*old_g, *new_g) && list_has_root_transparent_cs(df))
		{
			draw_bmask |= bit;
		}
	}
	unsigned max_bmask = 0;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (fw->wins.button_w[i] == None)
		{
			continue;
		}
		// Even slots are left buttons and odd slots right ones, and i / 2 counts outwards on
		// either side. With 2 left and 1 right buttons, slots 0, 1 and 2 pass and slot 3 fails (1
		// < 1), which gives the mask 0x7.
		int limit = (i & 1) ? Scr.nr_right_buttons : Scr.nr_left_buttons;
		if (i / 2 < limit)
		{
			max_bmask |= 1u << i;
		}
	}
	tbstate->max_bmask = max_bmask;
	// The masks are cut down to the buttons in use. Otherwise the never-drawn bits of unused slots
	// would make PART_BUTTONS due on every call.
	tbstate->draw_bmask = draw_bmask & max_bmask;
	tbstate->pressed_bmask &= max_bmask;
	tbstate->lit_bmask &= max_bmask;
	tbstate->toggled_bmask &= max_bmask;
	tbstate->clear_bmask &= max_bmask;
	if (tbstate->draw_bmask != 0)
	{
		draw_parts |= PART_BUTTONS;
	}
	return (window_parts)draw_parts;
}

// Draws a chain of lines whose points are given in percent of the pixmap plus a pixel offset. The
// colour index 0 is the shadow and 1 the relief, exchanged for a toggled button; 2 is the back
// colour and 3 the fore colour.
void border_draw_vector_to_pixmap(Pixmap dest_pix, common_decorations_type *cd, int is_toggled,
	vector_coords *coords, rectangle *pixmap_g)
{
	GC gcs[4] = {None, None, None, None};
	gcs[0] = is_toggled ? cd->relief_gc : cd->shadow_gc;
	gcs[1] = is_toggled ? cd->shadow_gc : cd->relief_gc;
	// Without use_fgbg the entries 2 and 3 stay None, and lines asking for them are left out
	// below.
	if (coords->use_fgbg)
	{
		Globalgcm = GCForeground;
		Globalgcv.foreground = cd->fore_color;
		// XChangeGC takes over the value at the call, so the shared Globalgcv can be filled again
		// for the second GC.
		XChangeGC(dpy, Scr.ScratchGC3, Globalgcm, &Globalgcv);
		Globalgcv.foreground = cd->back_color;
		XChangeGC(dpy, Scr.ScratchGC4, Globalgcm, &Globalgcv);
		gcs[3] = Scr.ScratchGC3;
		gcs[2] = Scr.ScratchGC4;
	}
	int W = pixmap_g->width;
	int H = pixmap_g->height;
	// Point i ends the line that begins at point i - 1 and gives it its colour. The colour of
	// point 0 is therefore not used, and fewer than two points draw nothing.
	for (int i = 1; i < coords->num; i++)
	{
		int c = coords->c[i];
		// A line without a usable colour is skipped, but its end still serves as the start of the
		// next line. This allows gaps in the figure.
		if (c < 0 || c > 3 || gcs[c] == None)
		{
			continue;
		}
		// Integer arithmetic: in a pixmap 20 wide, 25 percent with an offset of 1 gives 20 * 25 /
		// 100 + 1 = 6.
		int x0 = W * coords->x[i - 1] / 100 + coords->xoff[i - 1];
		int y0 = H * coords->y[i - 1] / 100 + coords->yoff[i - 1];
		int x1 = W * coords->x[i] / 100 + coords->xoff[i];
		int y1 = H * coords->y[i] / 100 + coords->yoff[i];
		XDrawLine(dpy, dest_pix, gcs[c], x0, y0, x1, y1);
	}
}

// Returns a new pixmap which the caller has to free, or None when the colorset is not
// root-transparent or nothing could be made. The width and height are those of the orientation td
// is in at the moment.
Pixmap border_create_root_transparent_pixmap(titlebar_descr *td, Window w, int width, int height, int cs)
{
	if (!cs_is_root_transparent(cs))
	{
		return None;
	}
	// While td is turned by a quarter, the caller's width is the height on the screen. The root's
	// picture must be taken in the screen's orientation, so the sizes are exchanged first.
	bool turned = td->td_is_rotated && (td->draw_rotation == ROTATION_90 || td->draw_rotation == ROTATION_270);
	int pw = turned ? height : width;
	int ph = turned ? width : height;
	Pixmap p = CreateBackgroundPixmap(dpy, w, pw, ph, &Colorset[cs], Pdepth, Scr.BordersGC, False);
	// ParentRelative is a special value and not a pixmap. It is turned into None so that callers
	// can copy from the result and free it.
	if (p == None || p == ParentRelative || !td->td_is_rotated)
	{
		return (p == ParentRelative) ? None : p;
	}
	// The picture is brought into the orientation of the turned title. It then comes out upright
	// when the finished title is turned back.
	Pixmap r = CreateRotatedPixmap(dpy, p, pw, ph, Pdepth, Scr.BordersGC, td->restore_rotation);
	XFreePixmap(dpy, p);
	return r;
}

namespace {

// The MultiPixmap parts (of the first five) that a left or a right title-styled button shows and that have a colorset or a picture.
int mp_bar_parts(titlebar_descr *td, DecorFace *f, int *parts)
{
	// Asks once for a left and once for a right button. At most two parts are returned, well
	// within the five places the callers provide.
	int lp = -1, rp = -1;
	border_mp_get_use_title_style_parts_and_geometry(td, f->u.mp.pixmaps, f->u.mp.acs, f->u.mp.solid_flags, 1,
		nullptr, &lp);
	border_mp_get_use_title_style_parts_and_geometry(td, f->u.mp.pixmaps, f->u.mp.acs, f->u.mp.solid_flags, 0,
		nullptr, &rp);
	int n = 0;
	for (int part = TBMP_MAIN; part <= TBMP_RIGHT_BUTTONS; part++)
	{
		// Going through the parts, and not through lp and rp, lists a part once even when it
		// serves both sides.
		if (part != lp && part != rp)
		{
			continue;
		}
		bool has_cs = f->u.mp.acs != nullptr && f->u.mp.acs[part].cs >= 0;
		bool has_pic = f->u.mp.pixmaps != nullptr && f->u.mp.pixmaps[part] != nullptr;
		if (has_cs || has_pic)
		{
			parts[n++] = part;
		}
	}
	return n;
}

} // namespace

// Prepares the table of pixmaps that the title and its buttons share for one button state; the
// pixmaps themselves are made on first use. A count of 0 means not set up yet, -1 means examined
// and nothing to share, and a positive count gives the entries.
void border_setup_bar_pixmaps(titlebar_descr *td, dynamic_common_decorations *dcd, DecorFace *df, ButtonState bs)
{
	bar_bs_pixmaps *bbp = &dcd->bar_pixmaps[bs];
	if (bbp->count != 0)
	{
		return;
	}
	int count = 0;
	int parts[5];
	for (DecorFace *f = df; f != nullptr; f = f->next)
	{
		if (f->style.face_type == ColorsetButton)
		{
			count++;
		}
		else if (f->style.face_type == MultiPixmap)
		{
			count += mp_bar_parts(td, f, parts);
		}
	}
	if (count == 0)
	{
		// With -1 the next button in this state does not walk the face list again. Loops up to
		// count do nothing for it.
		bbp->count = -1;
		return;
	}
	// The zeroed entries matter: no pixmap, no picture and created 0 mean that nothing has been
	// made and nothing needs freeing.
	bbp->bps = (bar_pixmap *)calloc((size_t)count, sizeof(bar_pixmap));
	bbp->count = count;
	int n = 0;
	// This pass must pick the same faces and parts as the counting pass above, otherwise the
	// entries would run past the allocated ones. Both use mp_bar_parts for that reason.
	for (DecorFace *f = df; f != nullptr; f = f->next)
	{
		if (f->style.face_type == ColorsetButton)
		{
			bar_pixmap &e = bbp->bps[n++];
			e.cs = f->u.acs.cs;
			// The -1 tells an entry for a whole colorset face from one for a multi-pixmap part;
			// lookups pass the same value.
			e.mp_part = -1;
		}
		else if (f->style.face_type == MultiPixmap)
		{
			int k = mp_bar_parts(td, f, parts);
			for (int i = 0; i < k; i++)
			{
				bar_pixmap &e = bbp->bps[n++];
				e.cs = (f->u.mp.acs != nullptr) ? f->u.mp.acs[parts[i]].cs : -1;
				e.mp_pic = (f->u.mp.pixmaps != nullptr) ? f->u.mp.pixmaps[parts[i]] : nullptr;
				e.mp_part = parts[i];
			}
		}
	}
}

// Sets up a table for every state whose title faces will be painted by more than one part. It has
// to run before the title and the buttons are drawn, as border_get_bar_pixmaps adds no entries of
// its own.
void border_setup_use_title_style(TarqWindow *fw, titlebar_descr *td)
{
	TarqDecor *d = window_decor(fw);
	dynamic_common_decorations *dcd = &td->cd->dynamic_cd;
	ButtonState tstate = td->tbstate.tstate;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (fw->wins.button_w[i] == None)
		{
			continue;
		}
		ButtonState bs = td->tbstate.bstate[i];
		if (d->buttons[i].state[bs].style.flags.use_title_style)
		{
			border_setup_bar_pixmaps(td, dcd, &d->titlebar.state[bs], bs);
		}
		// The title is drawn in its own state, which may differ from the button's. Its table is
		// set up too, so that title and buttons can cut their pieces from one pixmap.
		if (d->buttons[i].state[tstate].style.flags.use_title_style)
		{
			border_setup_bar_pixmaps(td, dcd, &d->titlebar.state[tstate], tstate);
		}
	}
}

// Finds the entry for a colorset or picture and makes its bar-sized pixmap at the first request.
// The pixmap belongs to the table and must not be freed by the caller. None tells the caller to
// paint the face for its own part alone. The size is not part of the key, so within one drawing
// the same entry must be asked for with the same bar.
Pixmap border_get_bar_pixmaps(dynamic_common_decorations *dcd, rectangle *bar_g, ButtonState bs, int cset,
	TarqPicture *mp_pic, int mp_part, int stretch, TarqPicture **mp_ret_pic)
{
	bar_bs_pixmaps *bbp = &dcd->bar_pixmaps[bs];
	if (bbp->count <= 0)
	{
		return None;
	}
	bar_pixmap *e = nullptr;
	for (int i = 0; i < bbp->count; i++)
	{
		bar_pixmap &c = bbp->bps[i];
		// All three values have to agree. A colorset face is asked for with part -1 and no
		// picture, just as border_setup_bar_pixmaps stored it.
		if (c.cs == cset && c.mp_part == mp_part && c.mp_pic == mp_pic)
		{
			e = &c;
			break;
		}
	}
	if (e == nullptr)
	{
		return None;
	}
	// Null at the first request, and the whole picture when an earlier request made it.
	if (mp_ret_pic != nullptr)
	{
		*mp_ret_pic = e->mp_created_pic;
	}
	if (e->p != None)
	{
		return e->p;
	}
	// The same colorset or picture may already have been made for another state, which spares a
	// second bar-sized pixmap.
	for (int s = 0; s <= BS_MaxButtonState && e->p == None; s++)
	{
		bar_bs_pixmaps *o = &dcd->bar_pixmaps[s];
		for (int i = 0; i < o->count; i++)
		{
			bar_pixmap &c = o->bps[i];
			if (c.p != None && c.cs == cset && c.mp_part == mp_part && c.mp_pic == mp_pic)
			{
				// A borrowed pixmap leaves created at 0 in this entry, so border_free_bar_pixmaps
				// frees it once, through the entry that made it.
				e->p = c.p;
				if (mp_pic != nullptr && mp_ret_pic != nullptr)
				{
					e->mp_created_pic = c.mp_created_pic;
					*mp_ret_pic = c.mp_created_pic;
				}
				break;
			}
		}
	}
	if (e->p != None)
	{
		return e->p;
	}
	if (cs_valid(cset))
	{
		e->p = CreateBackgroundPixmap(dpy, Scr.NoFocusWin, bar_g->width, bar_g->height, &Colorset[cset], Pdepth,
			Scr.BordersGC, False);
		// Stored as None, because the value would otherwise be handed out as a pixmap and freed
		// like one.
		if (e->p == ParentRelative)
		{
			e->p = None;
		}
		e->created = (e->p != None);
	}
	else if (mp_pic != nullptr && mp_ret_pic != nullptr)
	{
		TarqPicture *pic = stretch
			? PGraphicsCreateStretchPicture(dpy, Scr.NoFocusWin, mp_pic, bar_g->width, bar_g->height, Scr.BordersGC,
				  Scr.MonoGC, Scr.AlphaGC)
			: PGraphicsCreateTiledPicture(dpy, Scr.NoFocusWin, mp_pic, bar_g->width, bar_g->height, Scr.BordersGC,
				  Scr.MonoGC, Scr.AlphaGC);
		if (pic != nullptr)
		{
			e->mp_created_pic = pic;
			e->created = 1;
			// p is the pixmap inside the new picture. It goes away with the picture and must not
			// be freed on its own.
			e->p = pic->picture;
			*mp_ret_pic = pic;
		}
	}
	return e->p;
}

// Destroys what the entries made and puts the counts back to 0, so the next drawing sets up its
// tables afresh. For a count of -1 the loop does not run and free gets a null pointer, which is
// allowed.
void border_free_bar_pixmaps(dynamic_common_decorations *dcd)
{
	for (int s = 0; s <= BS_MaxButtonState; s++)
	{
		bar_bs_pixmaps *bbp = &dcd->bar_pixmaps[s];
		for (int i = 0; i < bbp->count; i++)
		{
			bar_pixmap &e = bbp->bps[i];
			if (!e.created)
			{
				continue;
			}
			// Destroying the picture also takes care of e.p, hence the choice of one or the other.
			if (e.mp_created_pic != nullptr)
			{
				PDestroyTarqPicture(dpy, e.mp_created_pic);
			}
			else if (e.p != None)
			{
				XFreePixmap(dpy, e.p);
			}
		}
		free(bbp->bps);
		bbp->bps = nullptr;
		bbp->count = 0;
	}
}

namespace {

// Where a placed picture goes along one direction: at the start, the end or the centre, never before border.
int place(int just, int area, int size, int border)
{
	// With an area of 20, a size of 8 and a border of 2 the results are 2 (left), 20 - 8 - 2 = 10
	// (right) and (20 - 8) / 2 = 6 (centre). A size of 30 would be centred at -5 and is moved to
	// 2.
	int v;
	if (just == JUST_LEFT)
	{
		v = border;
	}
	else if (just == JUST_RIGHT)
	{
		v = area - size - border;
	}
	else
	{
		v = (area - size) / 2;
	}
	return v < border ? border : v;
}

// The justifications turned with the title text.
void turn_justification(rotation_t rot, int *lr, int *tb)
{
	// Values above 2 count as centred, so that the exchange below deals with 0, 1 and 2 only.
	int l = (*lr > 2) ? JUST_CENTER : *lr;
	int t = (*tb > 2) ? JUST_CENTER : *tb;
	// Exchanges the two ends, 1 and 2, and keeps 0 in the middle. At ROTATION_90 a horizontal 1
	// and a vertical 2 become a vertical 1 and a horizontal 1.
	auto swap12 = [](int v) { return v == 1 ? 2 : (v == 2 ? 1 : 0); };
	switch (rot)
	{
	case ROTATION_180:
		*lr = swap12(l);
		*tb = swap12(t);
		break;
	case ROTATION_90:
		*tb = l;
		*lr = swap12(t);
		break;
	case ROTATION_270:
		*tb = swap12(l);
		*lr = t;
		break;
	default:
		break;
	}
}

} // namespace

void border_draw_decor_to_pixmap(TarqWindow *fw, Pixmap dest_pix, Window w, pixmap_background_type *solid_bg,
	rectangle *w_g, DecorFace *df, titlebar_descr *td, ButtonState bs, int use_title_style, int is_toggled,
	int left1right0)
{
	(void)left1right0;
	// Paints one face of a face list; the callers walk the list and lay the faces over each other.
	// The pixmap starts at the part's own corner, while the x and y of w_g give its place in the
	// frame and serve to find the right piece of a bar-sized pixmap.
	common_decorations_type *cd = td->cd;
	pixmap_background_type bg;
	memset(&bg, 0, sizeof(bg));
	// Room kept free for the relief around the picture: none for a flat face, one pixel with the
	// MWM border, two otherwise.
	int border = (df->style.flags.button_relief == BUTTON_RELIEF_FLAT) ? 0
		: fw->flags.common.s.has_mwm_border                            ? 1
																	   : 2;
	rectangle dest_g = {border, border, w_g->width, w_g->height};
	int inner_w = w_g->width - 2 * border;
	int inner_h = w_g->height - 2 * border;
	TarqPicture *p = nullptr;
	switch (df->style.face_type)
	{
	// Nothing is painted, so the background laid down before shows through.
	case SimpleButton:
		break;
	case SolidButton:
	{
		rectangle all = {0, 0, w_g->width, w_g->height};
		border_fill_pixmap_background(dest_pix, &all, solid_bg, cd);
		break;
	}
	case DefaultVectorButton:
	case VectorButton:
		border_draw_vector_to_pixmap(dest_pix, cd, is_toggled, &df->u.vector, w_g);
		break;
	case GradientButton:
		// title_drawn_w and title_drawn_h are set just while border_draw_title works, so buttons
		// do not come in here. The branch is taken when the title's pixmap is smaller than the
		// title; a dithered gradient is made whole.
		if (use_title_style && !df->u.grad.do_dither && td->title_drawn_w > 0 && td->title_drawn_h > 0 &&
			(td->title_drawn_w < w_g->width || td->title_drawn_h < w_g->height))
		{
			// the title's gradient where the screen shows it, at the colours of the whole one
			DrawGradientPart(dpy, Scr.TransMaskGC, df->u.grad.gradient_type, w_g->width, w_g->height,
				df->u.grad.npixels, df->u.grad.xcs, dest_pix, 0, 0, std::min(w_g->width, td->title_drawn_w),
				std::min(w_g->height, td->title_drawn_h));
			break;
		}
		CreateGradientPixmap(dpy, dest_pix, Scr.TransMaskGC, df->u.grad.gradient_type, w_g->width, w_g->height,
			df->u.grad.npixels, df->u.grad.xcs, df->u.grad.do_dither, &df->u.grad.d_pixels, &df->u.grad.d_npixels,
			dest_pix, 0, 0, w_g->width, w_g->height, nullptr);
		break;
	case PixmapButton:
	case StretchedPixmapButton:
	case ShrunkPixmapButton:
	case MiniIconButton:
	{
		if (inner_w <= 0 || inner_h <= 0)
		{
			break;
		}
		// The mini icon belongs to the window and may be missing; the other three kinds bring
		// their picture with the face.
		p = (df->style.face_type == MiniIconButton) ? fw->mini_icon : df->u.p;
		if (p == nullptr)
		{
			break;
		}
		if (df->style.face_type == MiniIconButton && cd->cs >= 0 && cs_valid(cd->cs))
		{
			bg.pixmap.fra.mask = PICT_DRAW_ICON_COLORSET;
			bg.pixmap.fra.colorset = &Colorset[cd->cs];
		}
		int width = (int)p->width;
		int height = (int)p->height;
		int type = df->style.face_type;
		// The two directions are limited separately, so the proportions can change: a picture of
		// 32x10 in an inner area of 16x20 becomes 16x10.
		if ((type == ShrunkPixmapButton || type == MiniIconButton) && (width > inner_w || height > inner_h))
		{
			bg.pixmap.flags.is_stretched = 1;
			width = width < inner_w ? width : inner_w;
			height = height < inner_h ? height : inner_h;
		}
		else if (type == StretchedPixmapButton && (width < inner_w || height < inner_h))
		{
			// The opposite case, enlarging only: 10x40 in an inner area of 16x20 becomes 16x40,
			// and the fill rectangle below cuts off what is too high.
			bg.pixmap.flags.is_stretched = 1;
			width = width > inner_w ? width : inner_w;
			height = height > inner_h ? height : inner_h;
		}
		int lr = df->style.flags.h_justification;
		int tb = df->style.flags.v_justification;
		// A turned td means that the finished pixmap is turned later, and its pictures with it.
		// The justification is turned here only when that will not happen, otherwise it would be
		// turned twice.
		if (!td->td_is_rotated && fw->title_text_rotation != ROTATION_0)
		{
			turn_justification(fw->title_text_rotation, &lr, &tb);
		}
		int x = place(lr, w_g->width, width, border);
		int y = place(tb, w_g->height, height, border);
		bg.flags.use_pixmap = 1;
		bg.pixmap.p = p->picture;
		bg.pixmap.shape = p->mask;
		bg.pixmap.alpha = p->alpha;
		bg.pixmap.depth = (int)p->depth;
		bg.pixmap.g = {0, 0, (int)p->width, (int)p->height};
		bg.pixmap.stretch_w = width;
		bg.pixmap.stretch_h = height;
		// Width and height hold the right and bottom limits, counted from the pixmap's corner and
		// not from x and y. With a part 20 wide, a border of 2 and a picture of 8 at x = 6, the
		// limit 18 becomes 14.
		rectangle pg = {x, y, w_g->width - border, w_g->height - border};
		if (x + width < pg.width)
		{
			pg.width = x + width;
		}
		if (y + height < pg.height)
		{
			pg.height = y + height;
		}
		border_fill_pixmap_background(dest_pix, &pg, &bg, cd);
		break;
	}
	case TiledPixmapButton:
	case AdjustedPixmapButton:
		if (inner_w <= 0 || inner_h <= 0 || df->u.p == nullptr)
		{
			break;
		}
		p = df->u.p;
		bg.flags.use_pixmap = 1;
		bg.pixmap.p = p->picture;
		bg.pixmap.shape = p->mask;
		bg.pixmap.alpha = p->alpha;
		bg.pixmap.depth = (int)p->depth;
		bg.pixmap.g = {0, 0, (int)p->width, (int)p->height};
		if (df->style.face_type == TiledPixmapButton)
		{
			bg.pixmap.flags.is_tiled = 1;
		}
		else
		{
			// The adjusted kind fills the inner area exactly, growing or shrinking as needed
			// without regard to proportions.
			bg.pixmap.flags.is_stretched = 1;
			bg.pixmap.stretch_w = inner_w;
			bg.pixmap.stretch_h = inner_h;
		}
		border_fill_pixmap_background(dest_pix, &dest_g, &bg, cd);
		break;
	case ColorsetButton:
	{
		int cs = df->u.acs.cs;
		// A ParentRelative colorset offers no pixmap to copy from, so the face is left out.
		if (!cs_valid(cs) || Colorset[cs].pixmap == ParentRelative)
		{
			break;
		}
		rectangle all = {0, 0, w_g->width, w_g->height};
		Pixmap made = None;
		Pixmap pm = None;
		// A root-transparent colorset is passed over here because its picture belongs to one place
		// on the screen.
		if (use_title_style && !cs_is_root_transparent(cs))
		{
			pm = border_get_bar_pixmaps(&cd->dynamic_cd, &td->bar_g, bs, cs, nullptr, -1, 0, nullptr);
			if (pm != None)
			{
				// The offset of the part within the bar picks its piece. For a title at x = 24 in
				// a bar starting at 4, copying starts 20 pixels into the bar's pixmap, and the
				// pattern runs on from the buttons without a seam.
				bg.pixmap.g = {w_g->x - td->bar_g.x, w_g->y - td->bar_g.y, td->bar_g.width, td->bar_g.height};
			}
		}
		// No shared pixmap is at hand, so one is made for this part alone. It is kept in made,
		// which marks it as ours to free.
		if (pm == None)
		{
			if (cs_is_root_transparent(cs))
			{
				made = border_create_root_transparent_pixmap(td, w, w_g->width, w_g->height, cs);
				bg.pixmap.g = {0, 0, w_g->width, w_g->height};
			}
			else
			{
				made = CreateBackgroundPixmap(dpy, w, w_g->width, w_g->height, &Colorset[cs], Pdepth, Scr.BordersGC,
					False);
				if (made == ParentRelative)
				{
					made = None;
				}
				int sw = 0, sh = 0;
				// The pixmap made for the colorset need not have the size that was asked for. The
				// real size is needed so that tiling repeats it at the right distance.
				border_get_background_pixmap_size(cs, w_g->width, w_g->height, &sw, &sh);
				bg.pixmap.g = {0, 0, sw, sh};
			}
			pm = made;
		}
		if (pm == None)
		{
			break;
		}
		bg.flags.use_pixmap = 1;
		bg.pixmap.p = pm;
		bg.pixmap.depth = Pdepth;
		bg.pixmap.flags.is_tiled = 1;
		bg.pixmap.fra.mask = PICT_DRAW_ADDED_ALPHA;
		bg.pixmap.fra.added_alpha_percent = df->u.acs.alpha_percent;
		border_fill_pixmap_background(dest_pix, &all, &bg, cd);
		// A pixmap from the bar table is left alone here: other parts may still need it, and
		// border_free_bar_pixmaps frees it after the drawing.
		if (made != None)
		{
			XFreePixmap(dpy, made);
		}
		break;
	}
	case MultiPixmap:
	{
		rectangle g = {0, 0, 0, 0};
		int part = -1;
		TarqPicture **pm = df->u.mp.pixmaps;
		TarqAcs *acs = df->u.mp.acs;
		// Chooses the one part of the multi-pixmap title that reaches under a button on this side,
		// and the area g which that part covers.
		border_mp_get_use_title_style_parts_and_geometry(td, pm, acs, df->u.mp.solid_flags, left1right0, &g, &part);
		if (part < 0)
		{
			break;
		}
		// A plain colour needs no pixmap, and it takes precedence over a colorset or picture of
		// the same part.
		if (df->u.mp.solid_flags & (1u << part))
		{
			bg.pixel = df->u.mp.pixels[part];
			border_fill_pixmap_background(dest_pix, &dest_g, &bg, cd);
			break;
		}
		int cs = (acs != nullptr) ? acs[part].cs : -1;
		if (cs >= 0 && (!cs_valid(cs) || Colorset[cs].pixmap == ParentRelative))
		{
			break;
		}
		if (cs >= 0)
		{
			bg.pixmap.fra.mask = PICT_DRAW_ADDED_ALPHA;
			bg.pixmap.fra.added_alpha_percent = acs[part].alpha_percent;
		}
		int stretch = (df->u.mp.stretch_flags & (1u << part)) ? 1 : 0;
		rectangle all = {0, 0, w_g->width, w_g->height};
		Pixmap made = None;
		// No bar-sized pixmap can be made for an empty area. The part is then painted at the size
		// of the button.
		bool g_ok = g.width > 0 && g.height > 0;
		if (cs >= 0 && use_title_style && g_ok && !cs_is_root_transparent(cs))
		{
			Pixmap pm_bar = border_get_bar_pixmaps(&cd->dynamic_cd, &g, bs, cs, nullptr, part, stretch, nullptr);
			if (pm_bar != None)
			{
				bg.flags.use_pixmap = 1;
				bg.pixmap.p = pm_bar;
				bg.pixmap.flags.is_tiled = 1;
				bg.pixmap.g = {w_g->x - g.x, w_g->y - g.y, g.width, g.height};
				bg.pixmap.depth = Pdepth;
			}
		}
		// This and the next two branches are the ways left when no shared pixmap was found. The
		// use_pixmap flag tells whether one was.
		if (!bg.flags.use_pixmap && cs >= 0 && cs_is_root_transparent(cs))
		{
			made = border_create_root_transparent_pixmap(td, w, w_g->width, w_g->height, cs);
			if (made != None)
			{
				bg.flags.use_pixmap = 1;
				bg.pixmap.p = made;
				bg.pixmap.g = {0, 0, w_g->width, w_g->height};
				bg.pixmap.depth = Pdepth;
			}
		}
		else if (!bg.flags.use_pixmap && cs >= 0)
		{
			made = CreateBackgroundPixmap(dpy, w, w_g->width, w_g->height, &Colorset[cs], Pdepth, Scr.BordersGC,
				False);
			if (made == ParentRelative)
			{
				made = None;
			}
			if (made != None)
			{
				int sw = 0, sh = 0;
				border_get_background_pixmap_size(cs, w_g->width, w_g->height, &sw, &sh);
				bg.flags.use_pixmap = 1;
				bg.pixmap.p = made;
				bg.pixmap.flags.is_tiled = 1;
				bg.pixmap.g = {0, 0, sw, sh};
				bg.pixmap.depth = Pdepth;
			}
		}
		else if (!bg.flags.use_pixmap && pm != nullptr && pm[part] != nullptr)
		{
			TarqPicture *pic = pm[part];
			TarqPicture *whole = nullptr;
			if (g_ok)
			{
				// The returned pixmap is not used: whole is the full picture with mask and alpha,
				// which are needed as well. It stays null when the table has no matching entry.
				border_get_bar_pixmaps(&cd->dynamic_cd, &g, bs, -1, pic, part, stretch, &whole);
			}
			bg.flags.use_pixmap = 1;
			if (whole != nullptr)
			{
				pic = whole;
				// The whole picture has already been stretched or tiled to the area g, so what
				// remains is to copy the piece at the button's place.
				bg.pixmap.g = {w_g->x - g.x, w_g->y - g.y, (int)pic->width, (int)pic->height};
			}
			else
			{
				bg.pixmap.g = {0, 0, (int)pic->width, (int)pic->height};
				if (stretch)
				{
					bg.pixmap.flags.is_stretched = 1;
					bg.pixmap.stretch_w = w_g->width;
					bg.pixmap.stretch_h = w_g->height;
				}
				else
				{
					bg.pixmap.flags.is_tiled = 1;
				}
			}
			bg.pixmap.p = pic->picture;
			bg.pixmap.shape = pic->mask;
			bg.pixmap.alpha = pic->alpha;
			bg.pixmap.depth = (int)pic->depth;
		}
		// Stays unset when no pixmap could be had; the layers painted before then remain visible.
		if (bg.flags.use_pixmap)
		{
			border_fill_pixmap_background(dest_pix, &all, &bg, cd);
		}
		if (made != None)
		{
			XFreePixmap(dpy, made);
		}
		break;
	}
	default:
		tarq_msg(ERR, "DrawButton", "unknown button type: %i", (int)df->style.face_type);
		break;
	}
}

namespace {

rectangle rotate_rect(const rectangle &r, int W, int H, rotation_t rot)
{
	// W and H are the size of the surrounding box before the turn. In a box of 200x100, {10, 20,
	// 30, 5} turned by 90 gives {100 - 20 - 5, 10, 5, 30} = {75, 10, 5, 30}. Turned by 270 in the
	// new 100x200 box, it comes back as {10, 20, 30, 5}.
	switch (rot)
	{
	case ROTATION_90:
		return {H - r.y - r.height, r.x, r.height, r.width};
	case ROTATION_180:
		return {W - r.x - r.width, r.y, r.width, r.height};
	case ROTATION_270:
		return {r.y, W - r.x - r.width, r.height, r.width};
	default:
		return r;
	}
}

rotation_t inverse_rotation(rotation_t r)
{
	// A quarter turn is undone by the opposite one; no turn and a half turn are their own inverse.
	switch (r)
	{
	case ROTATION_90:
		return ROTATION_270;
	case ROTATION_270:
		return ROTATION_90;
	default:
		return r;
	}
}

// The descriptor before its first turn. There is one copy for the whole process, so a descriptor
// has to be finished with before another one is turned.
titlebar_descr saved_td;

// The width of a title text of n bytes and, in *ret_bytes, how many of its bytes can show in a title of the given
// length. A client can give a name of megabytes, and measuring and drawing it whole on every draw cost more than
// the rest of the frame: the text is cut after the first prefix that reaches past the title's end by more than a
// line of the font. A longer prefix is never narrower, so such a text is too wide either way, and what follows
// the prefix starts beyond the title. The prefixes tried grow twice as long each time, up to as many characters
// as the title has pixels (and a margin): a title of 32767 pixels measures and draws a few thousand characters of
// a long name instead of all of those.
int title_text_width(TlocaleFont *font, char *name, int n, int title_length, int *ret_bytes)
{
	// For a title of 100 pixels and a font 14 high, reach is 114 and chars 130. The prefixes tried
	// are then 64, 128 and at last 130 characters.
	const int reach = title_length + font->height;
	const int chars = reach + 16;
	int b = 0;
	int c = 0;
	for (int want = std::min(chars, 64);; want = std::min(chars, 2 * want))
	{
		for (; c < want && b < n; c++)
		{
			// The step is at least one byte, so the loop also ends on bytes for which the font
			// reports no length. Cutting between characters keeps a multibyte one from being
			// split.
			int nb = TlocaleStringNumberOfBytes(font, name + b);
			b += nb > 0 ? nb : 1;
		}
		// The prefix has reached the end of the name, and the exact width is measured below.
		if (b >= n)
		{
			break;
		}
		int w = TlocaleTextWidth(font, name, b);
		if (w > reach)
		{
			*ret_bytes = b;
			return w;
		}
		// The longest prefix still does not reach past the title, as can happen with very narrow
		// characters. The whole text is measured after all.
		if (want == chars)
		{
			break;
		}
	}
	*ret_bytes = n;
	return TlocaleTextWidth(font, name, n);
}

} // namespace

void border_rotate_titlebar_descr(TarqWindow *fw, titlebar_descr *td)
{
	(void)fw;
	// A switch with two positions: the first call lays the title down so that its text runs from
	// left to right, the next one puts the real orientation back. Calls must therefore come in
	// pairs. Without decor rotation nothing happens.
	if (td->draw_rotation == ROTATION_0)
	{
		return;
	}
	if (!td->has_been_saved)
	{
		// Marked before copying, so the restored descriptor still counts as saved. Since the copy
		// is taken once, changes made to td after the first turn are lost when it is put back.
		td->has_been_saved = 1;
		saved_td = *td;
	}
	if (td->td_is_rotated)
	{
		*td = saved_td;
		td->td_is_rotated = 0;
		return;
	}
	// The turn that undoes the drawing rotation. border_draw_title later applies draw_rotation to
	// the finished pixmap.
	rotation_t r = inverse_rotation(td->draw_rotation);
	td->has_vt = 0;
	td->has_an_upsidedown_rotation = 0;
	td->td_is_rotated = 1;
	// All four sizes are read before anything is turned: title_g changes below, and the rectangles
	// inside the title still need its old size.
	int FW = td->frame_g.width;
	int FH = td->frame_g.height;
	int TW = td->layout.title_g.width;
	int TH = td->layout.title_g.height;
	// These two turns reverse the direction along the title, so distances are measured from the
	// other end and left and right change places. In a title 100 long, a text of 30 at offset 10
	// moves to 100 - 10 - 30 = 60.
	if (r == ROTATION_180 || r == ROTATION_90)
	{
		int S = (r == ROTATION_180) ? TW : TH;
		td->offset = S - td->offset - td->length;
		std::swap(td->left_end_length, td->right_end_length);
		std::swap(td->left_of_text_length, td->right_of_text_length);
	}
	td->left_buttons_g = rotate_rect(td->left_buttons_g, FW, FH, r);
	td->right_buttons_g = rotate_rect(td->right_buttons_g, FW, FH, r);
	td->layout.title_g = rotate_rect(td->layout.title_g, FW, FH, r);
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		td->layout.button_g[i] = rotate_rect(td->layout.button_g[i], FW, FH, r);
	}
	td->bar_g = rotate_rect(td->bar_g, FW, FH, r);
	td->full_left_main_g = rotate_rect(td->full_left_main_g, FW, FH, r);
	td->full_right_main_g = rotate_rect(td->full_right_main_g, FW, FH, r);
	// These three lie within the title and turn in its box; the rectangles above lie within the
	// frame.
	td->under_text_g = rotate_rect(td->under_text_g, TW, TH, r);
	td->left_main_g = rotate_rect(td->left_main_g, TW, TH, r);
	td->right_main_g = rotate_rect(td->right_main_g, TW, TH, r);
	if (r == ROTATION_90 || r == ROTATION_270)
	{
		std::swap(td->frame_g.x, td->frame_g.y);
		std::swap(td->frame_g.width, td->frame_g.height);
	}
}

// Fills td with everything the drawing needs and returns the parts that are due. The caller hands
// in td zeroed, as some fields, such as draw_rotation, are set under a condition only.
window_parts border_get_titlebar_descr(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	int pressed_button, window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g,
	rectangle *new_g, int do_hilight, titlebar_descr *ret_td)
{
	titlebar_descr *td = ret_td;
	td->cd = cd;
	// A missing geometry stands for the frame as it is. When both are missing nothing has moved or
	// changed size, and only states, forced parts and undrawn parts count.
	if (new_g == nullptr)
	{
		new_g = &fw->g.frame;
	}
	if (old_g == nullptr)
	{
		old_g = &fw->g.frame;
	}
	td->frame_g = *new_g;
	// Both layouts are computed from the same window record, so they differ through the frame
	// geometry alone.
	frame_get_titlebar_dimensions(fw, old_g, nullptr, &td->old_layout);
	frame_get_titlebar_dimensions(fw, new_g, nullptr, &td->layout);
	td->has_vt = (fw->flags.common.title_dir == DIR_E || fw->flags.common.title_dir == DIR_W) ? 1 : 0;
	if (fw->flags.common.s.use_title_decor_rotation)
	{
		td->draw_rotation = fw->title_text_rotation;
		td->restore_rotation = inverse_rotation(fw->title_text_rotation);
	}
	td->has_an_upsidedown_rotation =
		(fw->title_text_rotation == ROTATION_180 || fw->title_text_rotation == ROTATION_270) ? 1 : 0;
	int bw = fw->boundary_width;
	const rectangle &tg = td->layout.title_g;
	// The bar runs along the whole frame between the borders, under buttons and title alike. A
	// frame 200 wide with a border of 5 has a bar from 5, 190 long.
	if (td->has_vt)
	{
		td->bar_g = {tg.x, bw, tg.width, new_g->height - 2 * bw};
	}
	else
	{
		td->bar_g = {bw, tg.y, new_g->width - 2 * bw, tg.height};
	}
	int lbl = 0, rbl = 0;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (fw->wins.button_w[i] == None)
		{
			continue;
		}
		const rectangle &b = td->layout.button_g[i];
		int size = td->has_vt ? b.height : b.width;
		if (i & 1)
		{
			rbl += size;
		}
		else
		{
			lbl += size;
		}
	}
	rectangle first, second;
	if (!td->has_vt)
	{
		first = {bw, td->bar_g.y, lbl, td->bar_g.height};
		second = {tg.x + tg.width, td->bar_g.y, rbl, td->bar_g.height};
	}
	else
	{
		first = {td->bar_g.x, bw, td->bar_g.width, lbl};
		second = {td->bar_g.x, tg.y + tg.height, td->bar_g.width, rbl};
	}
	// First and second follow the screen, left and right follow the reading direction. Text turned
	// by 180 or 270 starts at the far end, so the names are exchanged.
	if (!td->has_an_upsidedown_rotation)
	{
		td->left_buttons_g = first;
		td->right_buttons_g = second;
	}
	else
	{
		td->right_buttons_g = first;
		td->left_buttons_g = second;
	}
	// Must come before the lookup by tstate and before border_get_tb_parts_to_draw, which both
	// read the state filled in here.
	border_get_titlebar_descr_state(fw, pressed_parts, pressed_button, clear_parts, do_hilight, &td->tbstate);
	int just = window_decor(fw)->titlebar.just;
	int L = fw->title_length;
	if (fw->visible_name != nullptr && fw->title_font != nullptr)
	{
		// measured once per name, font and title length: measuring a long name's characters cost more than the
		// rest of a frame's drawing, and a frame is drawn again for its focus, desk and page changes
		auto &m = fw->title_measure;
		int n = (int)strlen(fw->visible_name);
		if (m.font != fw->title_font || m.name != fw->visible_name || m.name_bytes != n || m.title_length != L)
		{
			m.width = title_text_width(fw->title_font, fw->visible_name, n, L, &m.bytes);
			m.font = fw->title_font;
			m.name = fw->visible_name;
			m.name_bytes = n;
			m.title_length = L;
		}
		td->length = m.width;
		td->text_bytes = m.bytes;
		// Two pixels are kept free at either end. In a title of 100, a text of 140 gets the length
		// 96 and, centred, the offset (100 - 96) / 2 = 2.
		if (td->length > L - 4)
		{
			td->length = L - 4;
			just = JUST_CENTER;
		}
		// L - 4 is negative in a title shorter than 4 pixels.
		if (td->length < 0)
		{
			td->length = 0;
		}
	}
	else
	{
		td->length = 0;
		td->text_bytes = 0;
	}
	if (td->length == 0)
	{
		just = JUST_CENTER;
	}
	bool at_start = (just == JUST_LEFT);
	bool at_end = (just == JUST_RIGHT);
	// An upside-down text has its beginning at the end of the title's coordinates, so left
	// justification means the far end there.
	if (td->has_an_upsidedown_rotation)
	{
		std::swap(at_start, at_end);
	}
	if (at_start)
	{
		// The usual gap is 10 pixels, less when the text leaves no room for it: 95 pixels of text
		// in a title of 100 start at 5.
		td->offset = (td->length + 10 <= L) ? 10 : L - td->length;
	}
	else if (at_end)
	{
		td->offset = L - td->length - 10;
	}
	else
	{
		td->offset = (L - td->length) / 2;
	}
	// The box behind the text on a depth-1 screen starts two pixels before it, so a smaller offset
	// would put it outside the title.
	if (td->offset < 2)
	{
		td->offset = 2;
	}
	border_mp_get_titlebar_descr(fw, td, &window_decor(fw)->titlebar.state[td->tbstate.tstate]);
	return border_get_tb_parts_to_draw(fw, td, old_g, new_g, (window_parts)(force_draw_parts & PART_TITLEBAR));
}

namespace {

// GCs and text request of one title drawing.
typedef struct
{
	// Relief and shadow are stored ready for use, already exchanged for a pressed title. The style
	// and face pointers lead into the decor and are not owned.
	GC rgc;
	GC sgc;
	TlocaleWinString fstr;
	DecorFaceStyle *tstyle;
	DecorFace *df;
	unsigned is_toggled : 1;
} title_draw_descr;

void border_get_titlebar_draw_descr(TarqWindow *fw, titlebar_descr *td, title_draw_descr *tdd, Pixmap dest_pix)
{
	memset(tdd, 0, sizeof(*tdd));
	tdd->rgc = td->cd->relief_gc;
	tdd->sgc = td->cd->shadow_gc;
	// Exchanging light and dark makes the title look pushed in.
	if (td->tbstate.is_title_pressed)
	{
		std::swap(tdd->rgc, tdd->sgc);
	}
	if (fw->title_font != nullptr)
	{
		NewFontAndColor(fw->title_font, td->cd->fore_color, td->cd->back_color);
	}
	TarqDecor *d = window_decor(fw);
	tdd->df = &d->titlebar.state[td->tbstate.tstate];
	tdd->tstyle = &tdd->df->style;
	tdd->fstr.str = fw->visible_name;
	// Limited to the bytes that can show, as measured by title_text_width, and not the full length
	// of the name.
	tdd->fstr.len = td->text_bytes;
	tdd->fstr.win = dest_pix;
	tdd->fstr.gc = Scr.TitleGC;
	// In a turned descriptor the text is drawn lying, because the whole pixmap is turned
	// afterwards.
	tdd->fstr.flags.text_rotation = td->td_is_rotated ? ROTATION_0 : fw->title_text_rotation;
	// The offset runs along the title and the font's offset across it. Which of them is x depends
	// on the title's direction.
	int along = td->offset;
	int across = fw->title_text_offset + 1;
	if (td->has_vt)
	{
		tdd->fstr.x = across;
		tdd->fstr.y = along;
	}
	else
	{
		tdd->fstr.x = along;
		tdd->fstr.y = across;
	}
	if (td->cd->cs >= 0 && cs_valid(td->cd->cs))
	{
		tdd->fstr.colorset = &Colorset[td->cd->cs];
		tdd->fstr.flags.has_colorset = 1;
	}
}

// Fills the whole pixmap either with the border background at the part's place, or with the back colour.
void fill_part_background(TarqWindow *fw, titlebar_descr *td, DecorFaceStyle *style, const rectangle &part_g,
	Pixmap dest_pix, Window w)
{
	pixmap_background_type bg;
	memset(&bg, 0, sizeof(bg));
	rectangle dest_g = {0, 0, part_g.width, part_g.height};
	if (style->flags.use_border_style)
	{
		rectangle pg = {0, 0, part_g.width, part_g.height};
		// The part's place in the frame together with the frame's size, so that the border pattern
		// continues through the part.
		rectangle relative_g = {part_g.x, part_g.y, fw->g.frame.width, fw->g.frame.height};
		int free_bg = 0;
		border_get_border_background(&bg, td->cd, &pg, &relative_g, &free_bg, w);
		bg.pixmap.g.x = 0;
		bg.pixmap.g.y = 0;
		border_fill_pixmap_background(dest_pix, &dest_g, &bg, td->cd);
		// The background may be a pixmap that others still use; free_bg tells when it was made for
		// this call.
		if (free_bg && bg.pixmap.p != None)
		{
			XFreePixmap(dpy, bg.pixmap.p);
		}
		return;
	}
	bg.flags.use_pixmap = 0;
	bg.pixel = td->cd->back_color;
	border_fill_pixmap_background(dest_pix, &dest_g, &bg, td->cd);
}

void border_draw_title_relief(TarqWindow *fw, titlebar_descr *td, title_draw_descr *tdd, Pixmap dest_pix)
{
	int relief = tdd->tstyle->flags.button_relief;
	if (relief == BUTTON_RELIEF_FLAT)
	{
		return;
	}
	GC rgc = tdd->rgc;
	GC sgc = tdd->sgc;
	// For a pressed title the GCs come in already exchanged, so a sunk title that is pressed looks
	// raised.
	if (relief == BUTTON_RELIEF_SUNK)
	{
		std::swap(rgc, sgc);
	}
	int w = fw->title_length - 1;
	int h = fw->title_thickness - 1;
	if (td->has_vt)
	{
		std::swap(w, h);
	}
	if (rgc != None && sgc != None)
	{
		do_relieve_rectangle_with_rotation(dpy, dest_pix, 0, 0, w, h, rgc, sgc, td->cd->relief_width, True,
			td->td_is_rotated ? td->restore_rotation : ROTATION_0);
	}
}

void border_draw_title_stick_lines(TarqWindow *fw, titlebar_descr *td, title_draw_descr *tdd, Pixmap dest_pix)
{
	bool sticky = fw->flags.common.is_sticky_across_pages || fw->flags.common.is_sticky_across_desks;
	bool stippled = fw->flags.common.s.has_stippled_title;
	bool no_sticky_stipple = fw->flags.common.s.has_no_sticky_stippled_title;
	// For a window that is not sticky, has_stippled_title alone decides. For a sticky one the
	// lines are drawn unless has_no_sticky_stippled_title is set, whatever has_stippled_title
	// says.
	if (!((stippled && !(sticky && no_sticky_stipple)) || (sticky && !no_sticky_stipple)))
	{
		return;
	}
	rotation_t r = td->td_is_rotated ? td->restore_rotation : ROTATION_0;
	// When a multi-pixmap title has a part under the text, the lines stop at that part and not at
	// the text itself.
	int u_len = td->has_vt ? td->under_text_g.height : td->under_text_g.width;
	int u_off = 0, left_len = 0, right_len = 0;
	if (u_len > 0)
	{
		u_off = td->has_vt ? td->under_text_g.y : td->under_text_g.x;
		int lm = td->has_vt ? td->left_main_g.height : td->left_main_g.width;
		int rm = td->has_vt ? td->right_main_g.height : td->right_main_g.width;
		left_len = lm - td->left_of_text_length - td->left_end_length;
		right_len = rm - td->right_of_text_length - td->right_end_length;
	}
	else
	{
		u_len = 0;
	}
	int T = fw->title_thickness;
	int L = fw->title_length;
	// An odd number of lines, centred across the title. A thickness of 20 gives 3 lines, which the
	// loop below puts at 5, 9 and 13. Below 8 the number is -1 and the loop does not run.
	int num = (T / 8) * 2 - 1;
	int x0 = td->left_end_length + 4;
	// Four pixels are left free before the text. With no end parts and a text at 40, the line
	// starts at 4 and is 32 long, up to 35.
	int w0 = ((u_len > 0) ? u_off : td->offset) - x0 - 4 - td->left_of_text_length;
	if (w0 < 1)
	{
		// Too little room for a real line: a single dot remains, in the middle of the free left
		// part if there is one.
		w0 = 1;
		x0 = td->left_end_length + ((left_len > 1) ? (left_len - 1) / 2 : 0);
	}
	int x1 = ((u_len > 0) ? u_off + u_len : td->offset + td->length) + td->right_of_text_length + 3;
	// The mirror case after the text. In a title of 100 with 20 pixels of text at 40, the line
	// starts at 63 and is 33 long, which leaves 4 pixels at the end.
	int w1 = L - x1 - 4 - td->right_end_length;
	if (w1 < 1)
	{
		w1 = 1;
		x1 = L - 2 - td->right_end_length - ((right_len > 1) ? (right_len - 1) / 2 : 0);
	}
	if (tdd->rgc == None || tdd->sgc == None)
	{
		return;
	}
	for (int i = T / 2 - 2 * num + 1; i <= T / 2 + 2 * num - 3; i += 4)
	{
		if (w0 > 0)
		{
			if (td->has_vt)
			{
				// The shadow GC is given in the place of the relief, so the line looks engraved.
				do_relieve_rectangle_with_rotation(dpy, dest_pix, i, x0, 1, w0, tdd->sgc, tdd->rgc, 1, False, r);
			}
			else
			{
				do_relieve_rectangle_with_rotation(dpy, dest_pix, x0, i, w0, 1, tdd->sgc, tdd->rgc, 1, False, r);
			}
		}
		if (w1 > 0)
		{
			if (td->has_vt)
			{
				do_relieve_rectangle_with_rotation(dpy, dest_pix, i, x1, 1, w1, tdd->sgc, tdd->rgc, 1, False, r);
			}
			else
			{
				do_relieve_rectangle_with_rotation(dpy, dest_pix, x1, i, w1, 1, tdd->sgc, tdd->rgc, 1, False, r);
			}
		}
	}
}

// On a depth-1 screen: the text on a box in the relief colour, with reliefs before and after it.
void border_draw_title_mono(TarqWindow *fw, titlebar_descr *td, title_draw_descr *tdd, Pixmap dest_pix)
{
	int L = fw->title_length;
	int T = fw->title_thickness;
	int o = td->offset;
	int n = td->length;
	bool v = fw->flags.common.title_dir == DIR_E || fw->flags.common.title_dir == DIR_W;
	if (td->cd->relief_gc != None)
	{
		// The box reaches two pixels past the text on both sides: for 20 pixels of text at 40 it
		// covers 38 to 61.
		if (v)
		{
			XFillRectangle(dpy, dest_pix, td->cd->relief_gc, 0, o - 2, (unsigned)T, (unsigned)(n + 4));
		}
		else
		{
			XFillRectangle(dpy, dest_pix, td->cd->relief_gc, o - 2, 0, (unsigned)(n + 4), (unsigned)T);
		}
	}
	if (tdd->fstr.str != nullptr && n > 0 && fw->title_font != nullptr)
	{
		TlocaleDrawString(dpy, fw->title_font, &tdd->fstr, TLOCALE_DRAW_LEN);
	}
	int lw = td->cd->relief_width;
	if (v)
	{
		relieve(dest_pix, 0, 0, T - 1, o - 3, tdd->rgc, tdd->sgc, lw, False);
		// Begins right behind the box. With a title of 100 and 20 pixels of text at 40, the relief
		// starts at 62 and the dividing line lies at 61.
		relieve(dest_pix, 0, o + n + 2, T - 1, L - n - o - 3, tdd->rgc, tdd->sgc, lw, False);
		if (tdd->sgc != None)
		{
			XDrawLine(dpy, dest_pix, tdd->sgc, 0, o + n + 1, T, o + n + 1);
		}
	}
	else
	{
		relieve(dest_pix, 0, 0, o - 3, T - 1, tdd->rgc, tdd->sgc, lw, False);
		relieve(dest_pix, o + n + 2, 0, L - n - o - 3, T - 1, tdd->rgc, tdd->sgc, lw, False);
		if (tdd->sgc != None)
		{
			XDrawLine(dpy, dest_pix, tdd->sgc, o + n + 1, 0, o + n + 1, T);
		}
	}
}

void border_set_title_pixmap(TarqWindow *fw, titlebar_descr *td, Pixmap *dest_pix, Window w)
{
	title_draw_descr tdd;
	// Taken while td is still in the orientation of the pixmap, so the text position stays right
	// although td may be turned back and forth below.
	border_get_titlebar_draw_descr(fw, td, &tdd, *dest_pix);
	// A copy, since turning td changes layout.title_g while the pixmap keeps its size.
	rectangle tg = td->layout.title_g;
	if (tdd.tstyle->flags.use_border_style && td->td_is_rotated)
	{
		// the border background is taken in the frame's real orientation and turned with the title
		border_rotate_titlebar_descr(fw, td);
		rectangle real_g = td->layout.title_g;
		Pixmap tmp = border_create_decor_pixmap(td->cd, &real_g);
		fill_part_background(fw, td, tdd.tstyle, real_g, tmp, w);
		Pixmap turned =
			CreateRotatedPixmap(dpy, tmp, real_g.width, real_g.height, Pdepth, Scr.BordersGC, td->restore_rotation);
		XFreePixmap(dpy, tmp);
		if (turned != None)
		{
			XCopyArea(dpy, turned, *dest_pix, Scr.BordersGC, 0, 0, (unsigned)tg.width, (unsigned)tg.height, 0, 0);
			XFreePixmap(dpy, turned);
		}
		// Lays the title down again for the faces and the text. Leaving this out would also make
		// the second turn in border_draw_title go the wrong way.
		border_rotate_titlebar_descr(fw, td);
	}
	else
	{
		rectangle drawn_g = {tg.x, tg.y, td->title_drawn_w, td->title_drawn_h};
		fill_part_background(fw, td, tdd.tstyle, drawn_g, *dest_pix, w);
	}
	// A depth-1 screen has no use for the faces, so the title is made of text box, reliefs and
	// lines alone.
	if (Pdepth <= 1)
	{
		border_draw_title_mono(fw, td, &tdd, *dest_pix);
		border_draw_title_relief(fw, td, &tdd, *dest_pix);
		border_draw_title_stick_lines(fw, td, &tdd, *dest_pix);
		return;
	}
	rectangle area = {tg.x, tg.y, tg.width, tg.height};
	for (DecorFace *df = tdd.df; df != nullptr; df = df->next)
	{
		pixmap_background_type solid;
		memset(&solid, 0, sizeof(solid));
		solid.pixel = df->u.back;
		// The title shows all parts of such a face, whereas border_draw_decor_to_pixmap picks the
		// single part that belongs to a button.
		if (df->style.face_type == MultiPixmap)
		{
			border_mp_draw_mp_titlebar(fw, td, df, *dest_pix, w);
			continue;
		}
		border_draw_decor_to_pixmap(fw, *dest_pix, w, &solid, &area, df, td, td->tbstate.tstate, 1, 0, 1);
	}
	// The text goes over all the faces and under the relief and the stick lines, so the order of
	// these steps must be kept.
	if (tdd.fstr.str != nullptr && td->length > 0 && fw->title_font != nullptr)
	{
		TlocaleDrawString(dpy, fw->title_font, &tdd.fstr, TLOCALE_DRAW_LEN);
	}
	border_draw_title_relief(fw, td, &tdd, *dest_pix);
	border_draw_title_stick_lines(fw, td, &tdd, *dest_pix);
}

void border_draw_title(TarqWindow *fw, titlebar_descr *td)
{
	if (!rect_visible(td->layout.title_g) || fw->wins.title == None)
	{
		return;
	}
	if (td->draw_rotation != ROTATION_0)
	{
		// From here on every way out has to turn td back, as the buttons are drawn from the same
		// descriptor.
		border_rotate_titlebar_descr(fw, td);
	}
	rectangle tg = td->layout.title_g;
	if (tg.width <= 0 || tg.height <= 0)
	{
		if (td->draw_rotation != ROTATION_0)
		{
			border_rotate_titlebar_descr(fw, td);
		}
		return;
	}
	// an unturned title longer than the screen is made only as far as the screen reaches; its faces, text and
	// relief keep the title's own coordinates and the server clips them
	rectangle drawn_g = tg;
	if (td->draw_rotation == ROTATION_0 && !td->td_is_rotated)
	{
		const bool in_part = border_is_drawn_in_part(td->frame_g.width, td->frame_g.height);
		drawn_g.width = border_drawn_length(td->frame_g.x + tg.x, tg.width, Scr.MyDisplayWidth, in_part);
		drawn_g.height = border_drawn_length(td->frame_g.y + tg.y, tg.height, Scr.MyDisplayHeight, in_part);
	}
	// Read by the background fill and the gradient face while the title is painted.
	td->title_drawn_w = drawn_g.width;
	td->title_drawn_h = drawn_g.height;
	Pixmap p = border_create_decor_pixmap(td->cd, &drawn_g);
	border_set_title_pixmap(fw, td, &p, fw->wins.title);
	// Reset before the buttons are drawn. They paint title faces with the same td and would
	// otherwise take these as limits for their own pixmaps.
	td->title_drawn_w = 0;
	td->title_drawn_h = 0;
	if (td->draw_rotation != ROTATION_0)
	{
		// The sizes are those of the lying title, since tg was read after the turn.
		Pixmap r = CreateRotatedPixmap(dpy, p, tg.width, tg.height, Pdepth, Scr.BordersGC, td->draw_rotation);
		XFreePixmap(dpy, p);
		p = r;
		border_rotate_titlebar_descr(fw, td);
	}
	if (p != None)
	{
		border_set_part_background(fw->wins.title, p);
		// X allows a pixmap to be freed once it has been set as a window's background, so none of
		// them needs to be remembered.
		XFreePixmap(dpy, p);
	}
	if (td->tbstate.do_clear_title)
	{
		// A new background does not appear by itself; clearing the window paints it.
		XClearWindow(dpy, fw->wins.title);
	}
}

void border_set_button_pixmap(TarqWindow *fw, titlebar_descr *td, int button, Pixmap *dest_pix, Window w)
{
	TarqDecor *d = window_decor(fw);
	ButtonState bs = td->tbstate.bstate[button];
	DecorFace *df = &d->buttons[button].state[bs];
	rectangle bg = td->layout.button_g[button];
	// Even slots are left buttons, but with an upside-down title they lie on the side that counts
	// as right.
	int left = td->has_an_upsidedown_rotation ? (button & 1) : !(button & 1);
	int is_toggled = (td->tbstate.toggled_bmask & (1u << button)) ? 1 : 0;
	fill_part_background(fw, td, &df->style, bg, *dest_pix, w);
	if (df->style.flags.use_title_style)
	{
		// with the decor rotation the title's faces are drawn as on the turned title, then turned with it
		const bool is_turned = td->draw_rotation != ROTATION_0;
		Pixmap pix = *dest_pix;
		rectangle tbg = bg;
		int tleft = left;
		if (is_turned)
		{
			// Starts from the background painted above, turned like the title, so that title faces
			// with masks or alpha blend with it.
			pix = CreateRotatedPixmap(dpy, *dest_pix, bg.width, bg.height, Pdepth, Scr.BordersGC, td->restore_rotation);
			border_rotate_titlebar_descr(fw, td);
			tbg = td->layout.button_g[button];
			// The turned descriptor is no longer upside down, so the slot number alone gives the
			// side.
			tleft = !(button & 1);
		}
		for (DecorFace *tf = &d->titlebar.state[bs]; pix != None && tf != nullptr; tf = tf->next)
		{
			pixmap_background_type solid;
			memset(&solid, 0, sizeof(solid));
			solid.pixel = tf->u.back;
			border_draw_decor_to_pixmap(fw, pix, w, &solid, &tbg, tf, td, bs, 1, is_toggled, tleft);
		}
		if (is_turned)
		{
			Pixmap back = pix != None
				? CreateRotatedPixmap(dpy, pix, tbg.width, tbg.height, Pdepth, Scr.BordersGC, td->draw_rotation)
				: None;
			if (back != None)
			{
				XCopyArea(dpy, back, *dest_pix, Scr.BordersGC, 0, 0, (unsigned)bg.width, (unsigned)bg.height, 0, 0);
				XFreePixmap(dpy, back);
			}
			if (pix != None)
			{
				XFreePixmap(dpy, pix);
			}
			// Runs even if a pixmap could not be made, because td was turned above in any case.
			border_rotate_titlebar_descr(fw, td);
		}
	}
	// The button's own faces lie over the title's, in the order of the list.
	for (DecorFace *f = df; f != nullptr; f = f->next)
	{
		pixmap_background_type solid;
		memset(&solid, 0, sizeof(solid));
		solid.pixel = f->u.back;
		border_draw_decor_to_pixmap(fw, *dest_pix, w, &solid, &bg, f, td, bs, 0, is_toggled, left);
	}
	// The first face of the list decides about the relief for the whole button.
	int relief = df->style.flags.button_relief;
	if (relief == BUTTON_RELIEF_FLAT)
	{
		return;
	}
	int pressed = (td->tbstate.pressed_bmask & (1u << button)) ? 1 : 0;
	GC rgc = td->cd->relief_gc;
	GC sgc = td->cd->shadow_gc;
	// Light and dark are exchanged when exactly one of the two holds. A raised button sinks when
	// pressed, and a sunk one rises.
	if ((relief == BUTTON_RELIEF_SUNK) != (pressed != 0))
	{
		std::swap(rgc, sgc);
	}
	relieve(*dest_pix, 0, 0, bg.width - 1, bg.height - 1, rgc, sgc, td->cd->relief_width, True);
}

void border_draw_one_button(TarqWindow *fw, titlebar_descr *td, int button)
{
	const rectangle &bg = td->layout.button_g[button];
	Window w = fw->wins.button_w[button];
	if (!rect_visible(bg) || bg.width <= 0 || bg.height <= 0 || w == None)
	{
		return;
	}
	rectangle g = bg;
	Pixmap p = border_create_decor_pixmap(td->cd, &g);
	border_set_button_pixmap(fw, td, button, &p, w);
	border_set_part_background(w, p);
	XFreePixmap(dpy, p);
	if (td->tbstate.clear_bmask & (1u << button))
	{
		XClearWindow(dpy, w);
	}
}

void border_draw_buttons(TarqWindow *fw, titlebar_descr *td)
{
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (td->tbstate.draw_bmask & (1u << i))
		{
			border_draw_one_button(fw, td, i);
		}
	}
	fw->decor_state.buttons_drawn |= td->tbstate.draw_bmask;
	fw->decor_state.buttons_inverted = td->tbstate.pressed_bmask;
	fw->decor_state.buttons_lit = td->tbstate.lit_bmask;
	fw->decor_state.buttons_toggled = td->tbstate.toggled_bmask;
}

} // namespace

void border_draw_titlebar(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts, int pressed_button,
	window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g, int has_focus)
{
	// With the record wiped, a title that appears later counts as not drawn and is painted in
	// full.
	if (!fw->flags.has_title)
	{
		fw->decor_state.parts_drawn &= ~PART_TITLE;
		fw->decor_state.parts_lit &= ~PART_TITLE;
		fw->decor_state.parts_inverted &= ~PART_TITLE;
		fw->decor_state.buttons_drawn = 0;
		fw->decor_state.buttons_lit = 0;
		fw->decor_state.buttons_inverted = 0;
		fw->decor_state.buttons_toggled = 0;
		return;
	}
	titlebar_descr td;
	memset(&td, 0, sizeof(td));
	window_parts draw_parts = border_get_titlebar_descr(cd, fw, pressed_parts, pressed_button, force_draw_parts,
		clear_parts, old_g, new_g, has_focus, &td);
	// The tables come first, then the title, then the buttons, so that the buttons can reuse the
	// bar pixmaps made for the title.
	if (draw_parts & (PART_TITLE | PART_BUTTONS))
	{
		border_setup_use_title_style(fw, &td);
	}
	if (draw_parts & PART_TITLE)
	{
		border_draw_title(fw, &td);
	}
	if (draw_parts & PART_BUTTONS)
	{
		border_draw_buttons(fw, &td);
	}
	// The tables sit in cd, which outlives this call. They are emptied here because the next call
	// may ask for the same colorset with a bar of another size.
	border_free_bar_pixmaps(&cd->dynamic_cd);
	unsigned tb_parts = draw_parts & PART_TITLEBAR;
	fw->decor_state.parts_drawn |= tb_parts;
	if (has_focus)
	{
		fw->decor_state.parts_lit |= tb_parts;
	}
	else
	{
		fw->decor_state.parts_lit &= ~tb_parts;
	}
	// Parts that were not drawn keep their old bits, because the record has to tell what is on the
	// screen.
	fw->decor_state.parts_inverted &= ~tb_parts;
	fw->decor_state.parts_inverted |= tb_parts & pressed_parts;
	if (draw_parts & PART_BUTTONS)
	{
		fw->decor_state.buttons_drawn |= td.tbstate.draw_bmask;
		fw->decor_state.parts_lit = has_focus ? PART_ALL : PART_NONE;
		if (td.tbstate.pressed_bmask != 0)
		{
			fw->decor_state.buttons_inverted = td.tbstate.pressed_bmask;
		}
		else
		{
			fw->decor_state.buttons_inverted &= ~td.tbstate.draw_bmask;
		}
		fw->decor_state.buttons_toggled =
			(fw->decor_state.buttons_toggled & ~td.tbstate.max_bmask) | td.tbstate.toggled_bmask;
	}
}
