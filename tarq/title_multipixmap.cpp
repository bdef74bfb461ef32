// MultiPixmap title faces: lays out the main, under-text, beside-text and end parts around the title text and paints them into the title pixmap.
#include "border_draw.h"

#include <string.h>

#include <utility>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "screen.h"

namespace {

// Splits a title bar along its text and paints the pieces. border_mp_get_titlebar_descr has to run
// first: from all faces of the list it settles the text offset, the lengths of the small parts and
// the main areas, and stores them in the titlebar_descr. border_mp_draw_mp_titlebar then paints
// one face from those values, part by part, through border_mp_render_into_pixmap. There a solid
// colour goes before a colorset, and a colorset before a picture. Vertical titles swap the roles
// of width and height.
TarqDecor *window_decor(TarqWindow *fw)
{
	return fw->decor != nullptr ? fw->decor : &Scr.DefaultDecor;
}

bool cs_valid(int cs)
{
	return cs >= 0 && cs < nColorsets;
}

bool cs_is_root_transparent(int cs)
{
	return cs_valid(cs) && Colorset[cs].pixmap != None &&
		(Colorset[cs].pixmap_type == PIXMAP_ROOT_TINTED || Colorset[cs].pixmap_type == PIXMAP_ROOT_PLAIN);
}

// A part is present when it has a picture, a colorset or its solid bit.
bool part_present(TarqPicture **pm, TarqAcs *acs, unsigned sf, int part)
{
	return (pm != nullptr && pm[part] != nullptr) || (acs != nullptr && acs[part].cs >= 0) || (sf & (1u << part));
}

// The layout can leave less than nothing beside the text: a text offset of 3 with a margin of 5
// gives a main area of -2, which must not be drawn.
bool positive(const rectangle &r)
{
	return r.width > 0 && r.height > 0;
}

} // namespace

// Length of one part along the title. A colorset or solid colour has no size of its own and gets
// half the bar's thickness, 10 for a bar 20 high, even if the part also has a picture. An absent
// part gives 0.
int border_mp_get_length(titlebar_descr *td, TarqPicture **pm, TarqAcs *acs, unsigned solid_flags, int part)
{
	if ((acs != nullptr && acs[part].cs >= 0) || (solid_flags & (1u << part)))
	{
		return td->has_vt ? td->bar_g.width / 2 : td->bar_g.height / 2;
	}
	if (pm != nullptr && pm[part] != nullptr)
	{
		return td->has_vt ? (int)pm[part]->height : (int)pm[part]->width;
	}
	return 0;
}

void border_mp_get_titlebar_descr(TarqWindow *fw, titlebar_descr *td, DecorFace *df)
{
	// Without a MultiPixmap face nothing is laid out and the text keeps the place the title bar gave it.
	bool any_mp = false;
	for (DecorFace *f = df; f != nullptr; f = f->next)
	{
		any_mp = any_mp || f->style.face_type == MultiPixmap;
	}
	if (!any_mp)
	{
		return;
	}
	int L = fw->title_length;
	int length = td->length;
	// The area under the text reaches 5 pixels past it at both ends.
	int under = (length > 0) ? length + 10 : 0;
	int just;
	if (under > L)
	{
		// Too little room: the text is centred, at a negative offset if it is longer than the
		// title. As under now equals L, no part passes the fit test below.
		under = L;
		td->offset = (L - length) / 2;
		just = JUST_CENTER;
	}
	else
	{
		just = window_decor(fw)->titlebar.just;
	}
	// left of text, right of text, left end, right end
	const int parts[4] = {TBMP_LEFT_OF_TEXT, TBMP_RIGHT_OF_TEXT, TBMP_LEFT_END, TBMP_RIGHT_END};
	int len[4] = {0, 0, 0, 0};
	for (DecorFace *f = df; f != nullptr; f = f->next)
	{
		if (f->style.face_type != MultiPixmap)
		{
			continue;
		}
		for (int k = 0; k < 4; k++)
		{
			int n = border_mp_get_length(td, f->u.mp.pixmaps, f->u.mp.acs, f->u.mp.solid_flags, parts[k]);
			int others = 0;
			for (int j = 0; j < 4; j++)
			{
				if (j != k)
				{
					others += len[j];
				}
			}
			// A part gets the greatest length among the faces that still fits beside what was
			// granted before, so earlier parts win the room. The 14 is a gap of 7 on both sides.
			// With L 200 and under 70 there are 116 pixels to give: after two parts of 50 a left
			// end of 30 is refused, but a right end of 10 fits.
			if (n > len[k] && n + others + under + 14 <= L)
			{
				len[k] = n;
			}
		}
	}
	int left_of_text = len[0], right_of_text = len[1], left_end = len[2], right_end = len[3];
	bool at_start = (just == JUST_LEFT);
	bool at_end = (just == JUST_RIGHT);
	if (td->has_an_upsidedown_rotation)
	{
		std::swap(at_start, at_end);
	}
	// From here start means the low coordinates and end the high ones; an upside-down title has
	// its right-hand parts at the start.
	int start_end = td->has_an_upsidedown_rotation ? right_end : left_end;
	int start_beside = td->has_an_upsidedown_rotation ? right_of_text : left_of_text;
	int end_end = td->has_an_upsidedown_rotation ? left_end : right_end;
	int end_beside = td->has_an_upsidedown_rotation ? left_of_text : right_of_text;
	if (at_start)
	{
		// Room for both parts, the text margin of 5 and a gap of 7. With an end part of 20 and a
		// beside part of 10 the limit is 42: the area under the text starts at 37 and the beside
		// part at 27.
		int lim = start_end + start_beside + 12;
		td->offset = td->offset > lim ? td->offset : lim;
	}
	else if (at_end)
	{
		int lim = L - length - end_end - end_beside - 12;
		td->offset = td->offset < lim ? td->offset : lim;
	}
	const rectangle &tg = td->layout.title_g;
	int before = td->offset - (under - length) / 2;
	int after = (td->has_vt ? tg.height : tg.width) - before - under;
	int left_main, right_main;
	if (!td->has_an_upsidedown_rotation)
	{
		td->left_end_length = left_end;
		td->left_of_text_length = left_of_text;
		td->right_of_text_length = right_of_text;
		td->right_end_length = right_end;
		left_main = before;
		right_main = after;
	}
	else
	{
		td->left_end_length = right_end;
		td->left_of_text_length = right_of_text;
		td->right_of_text_length = left_of_text;
		td->right_end_length = left_end;
		left_main = after;
		right_main = before;
	}
	const rectangle &bar = td->bar_g;
	const rectangle &lb = td->left_buttons_g;
	const rectangle &rb = td->right_buttons_g;
	if (td->has_vt)
	{
		// The main areas are relative to the title, while the full ones are placed in the bar and
		// include the buttons of their side. Positions follow below, once it is known which side
		// comes first.
		td->under_text_g = {0, before, bar.width, under};
		td->left_main_g = {0, 0, bar.width, left_main};
		td->full_left_main_g = {0, 0, bar.width, left_main + lb.height};
		td->right_main_g = {0, 0, bar.width, right_main};
		td->full_right_main_g = {0, 0, bar.width, right_main + rb.height};
	}
	else
	{
		td->under_text_g = {before, 0, under, bar.height};
		td->left_main_g = {0, 0, left_main, bar.height};
		td->full_left_main_g = {0, 0, left_main + lb.width, bar.height};
		td->right_main_g = {0, 0, right_main, bar.height};
		td->full_right_main_g = {0, 0, right_main + rb.width, bar.height};
	}
	rectangle *first_full = td->has_an_upsidedown_rotation ? &td->full_right_main_g : &td->full_left_main_g;
	rectangle *first_main = td->has_an_upsidedown_rotation ? &td->right_main_g : &td->left_main_g;
	rectangle *second_full = td->has_an_upsidedown_rotation ? &td->full_left_main_g : &td->full_right_main_g;
	rectangle *second_main = td->has_an_upsidedown_rotation ? &td->left_main_g : &td->right_main_g;
	first_full->x = bar.x;
	first_full->y = bar.y;
	first_main->x = 0;
	first_main->y = 0;
	if (td->has_vt)
	{
		second_full->x = bar.x;
		second_full->y = bar.y + first_full->height + under;
		second_main->x = 0;
		second_main->y = td->under_text_g.y + under;
	}
	else
	{
		second_full->x = bar.x + first_full->width + under;
		second_full->y = bar.y;
		second_main->x = td->under_text_g.x + under;
		second_main->y = 0;
	}
}

// Places the small parts of one face. A part left out gets an empty rectangle, which the caller
// has to test for.
void border_mp_get_extreme_geometry(titlebar_descr *td, TarqPicture **pm, TarqAcs *acs, unsigned short sf,
	rectangle *left_of_text_g, rectangle *right_of_text_g, rectangle *left_end_g, rectangle *right_end_g)
{
	const rectangle &u = td->under_text_g;
	const rectangle &tg = td->layout.title_g;
	const rectangle &bar = td->bar_g;
	struct
	{
		int part;
		int stored;
		rectangle *out;
	} pieces[4] = {
		{TBMP_LEFT_OF_TEXT, td->left_of_text_length, left_of_text_g},
		{TBMP_RIGHT_OF_TEXT, td->right_of_text_length, right_of_text_g},
		{TBMP_LEFT_END, td->left_end_length, left_end_g},
		{TBMP_RIGHT_END, td->right_end_length, right_end_g},
	};
	for (int k = 0; k < 4; k++)
	{
		int n = border_mp_get_length(td, pm, acs, sf, pieces[k].part);
		rectangle &r = *pieces[k].out;
		r = {0, 0, 0, 0};
		// A part longer than the stored length is dropped. A shorter one stays flush with the text
		// or the end: 12 pixels left of a text area at 50 start at 38.
		if (n < 1 || n > pieces[k].stored)
		{
			continue;
		}
		int pos;
		switch (k)
		{
		case 0:
			pos = (td->has_vt ? u.y : u.x) - n;
			break;
		case 1:
			pos = td->has_vt ? u.y + u.height : u.x + u.width;
			break;
		case 2:
			pos = 0;
			break;
		default:
			pos = (td->has_vt ? tg.height : tg.width) - n;
			break;
		}
		r = td->has_vt ? rectangle{0, pos, bar.width, n} : rectangle{pos, 0, n, bar.height};
	}
}

// Tries the most specific part first and ends with the main part of the whole bar. The result is
// always 1, so callers must look at *part: at -1 no part is present and *g keeps its old content.
int border_mp_get_use_title_style_parts_and_geometry(titlebar_descr *td, TarqPicture **pm, TarqAcs *acs,
	unsigned short sf, int is_left, rectangle *g, int *part)
{
	int buttons_part = is_left ? TBMP_LEFT_BUTTONS : TBMP_RIGHT_BUTTONS;
	int main_part = is_left ? TBMP_LEFT_MAIN : TBMP_RIGHT_MAIN;
	rectangle *tmp_g;
	if (part_present(pm, acs, sf, buttons_part))
	{
		*part = buttons_part;
		tmp_g = is_left ? &td->left_buttons_g : &td->right_buttons_g;
	}
	else if (part_present(pm, acs, sf, main_part))
	{
		*part = main_part;
		tmp_g = is_left ? &td->full_left_main_g : &td->full_right_main_g;
	}
	else if (part_present(pm, acs, sf, TBMP_MAIN))
	{
		*part = TBMP_MAIN;
		tmp_g = &td->bar_g;
	}
	else
	{
		*part = -1;
		tmp_g = nullptr;
	}
	if (g != nullptr && tmp_g != nullptr)
	{
		*g = *tmp_g;
	}
	return 1;
}

// Paints one part into the area g of dest. full_g is the larger area whose background g shows a
// section of; null means the part is drawn for g alone.
void border_mp_render_into_pixmap(titlebar_descr *td, common_decorations_type *cd, TarqPicture **src, TarqAcs *acs,
	Pixel *pixels, unsigned short solid_flags, unsigned short stretch_flags, int part, Pixmap dest, Window w,
	rectangle *full_g, rectangle *title_g, ButtonState bs, rectangle *g)
{
	// For the fill calls width and height hold the far corner, not a size: {10, 0, 50, 20} becomes
	// {10, 0, 60, 20}.
	rectangle dest_g = {g->x, g->y, g->x + g->width, g->y + g->height};
	pixmap_background_type bg;
	memset(&bg, 0, sizeof(bg));
	int stretch = (stretch_flags & (1u << part)) ? 1 : 0;
	int off_x = 0, off_y = 0;
	// The background for full_g can begin before the title, so the title's section starts further
	// in: a title at 44 in an area from 4 skips 40 pixels.
	if (full_g != nullptr && title_g != nullptr && part != TBMP_RIGHT_MAIN)
	{
		off_x = title_g->x - full_g->x;
		off_y = title_g->y - full_g->y;
	}
	if (solid_flags & (1u << part))
	{
		bg.pixel = pixels[part];
		border_fill_pixmap_background(dest, &dest_g, &bg, cd);
		return;
	}
	int cs = (acs != nullptr) ? acs[part].cs : -1;
	if (cs >= 0)
	{
		// There is no falling back to a picture: an unusable colorset leaves the destination as it
		// is.
		if (!cs_valid(cs) || Colorset[cs].pixmap == ParentRelative)
		{
			return;
		}
		bg.pixmap.fra.mask = PICT_DRAW_ADDED_ALPHA;
		bg.pixmap.fra.added_alpha_percent = acs[part].alpha_percent;
		// made is what this call creates and must free; a pixmap from border_get_bar_pixmaps goes
		// only into p and is not freed here.
		Pixmap made = None;
		Pixmap p = None;
		bool tiled = true;
		if (!cs_is_root_transparent(cs) && full_g != nullptr)
		{
			p = border_get_bar_pixmaps(&cd->dynamic_cd, full_g, bs, cs, nullptr, part, stretch, nullptr);
			if (p != None)
			{
				bg.pixmap.g = {off_x, off_y, full_g->width, full_g->height};
			}
		}
		else if (cs_is_root_transparent(cs))
		{
			// This pixmap reaches from the origin to the far corner of g, so g's own position
			// serves as the source offset and tiling is off.
			made = border_create_root_transparent_pixmap(td, w, g->x + g->width, g->y + g->height, cs);
			p = made;
			tiled = false;
			bg.pixmap.g = {g->x, g->y, g->width, g->height};
		}
		if (p == None)
		{
			made = CreateBackgroundPixmap(dpy, w, g->width, g->height, &Colorset[cs], Pdepth, Scr.BordersGC, False);
			// ParentRelative is a marker and no pixmap, so it must reach neither the fill nor
			// XFreePixmap.
			if (made == ParentRelative)
			{
				made = None;
			}
			p = made;
			tiled = true;
			int sw = 0, sh = 0;
			border_get_background_pixmap_size(cs, g->width, g->height, &sw, &sh);
			bg.pixmap.g = {0, 0, sw, sh};
		}
		if (p != None)
		{
			bg.flags.use_pixmap = 1;
			bg.pixmap.p = p;
			bg.pixmap.depth = Pdepth;
			bg.pixmap.flags.is_tiled = tiled;
			border_fill_pixmap_background(dest, &dest_g, &bg, cd);
		}
		if (made != None)
		{
			XFreePixmap(dpy, made);
		}
		return;
	}
	TarqPicture *pic = (src != nullptr) ? src[part] : nullptr;
	if (pic == nullptr)
	{
		return;
	}
	TarqPicture *whole = nullptr;
	if (full_g != nullptr)
	{
		border_get_bar_pixmaps(&cd->dynamic_cd, full_g, bs, -1, pic, part, stretch, &whole);
	}
	bg.flags.use_pixmap = 1;
	if (whole != nullptr)
	{
		bg.pixmap.p = whole->picture;
		bg.pixmap.shape = whole->mask;
		bg.pixmap.alpha = whole->alpha;
		bg.pixmap.depth = (int)whole->depth;
		bg.pixmap.g = {off_x, off_y, (int)whole->width, (int)whole->height};
	}
	else
	{
		bg.pixmap.p = pic->picture;
		bg.pixmap.shape = pic->mask;
		bg.pixmap.alpha = pic->alpha;
		bg.pixmap.depth = (int)pic->depth;
		bg.pixmap.g = {0, 0, (int)pic->width, (int)pic->height};
		if (stretch)
		{
			bg.pixmap.flags.is_stretched = 1;
			bg.pixmap.stretch_w = g->width;
			bg.pixmap.stretch_h = g->height;
		}
		else
		{
			bg.pixmap.flags.is_tiled = 1;
		}
	}
	border_fill_pixmap_background(dest, &dest_g, &bg, cd);
}

void border_mp_draw_mp_titlebar(TarqWindow *fw, titlebar_descr *td, DecorFace *df, Pixmap dest_pix, Window w)
{
	(void)fw;
	TarqPicture **pm = df->u.mp.pixmaps;
	TarqAcs *acs = df->u.mp.acs;
	Pixel *pixels = df->u.mp.pixels;
	unsigned short sf = df->u.mp.solid_flags;
	unsigned short stf = df->u.mp.stretch_flags;
	ButtonState bs = td->tbstate.tstate;
	common_decorations_type *cd = td->cd;
	rectangle *tg = &td->layout.title_g;
	rectangle whole = {0, 0, tg->width, tg->height};
	auto render = [&](int part, rectangle *full_g, rectangle *g) {
		border_mp_render_into_pixmap(td, cd, pm, acs, pixels, sf, stf, part, dest_pix, w, full_g, tg, bs, g);
	};
	if (part_present(pm, acs, sf, TBMP_MAIN))
	{
		render(TBMP_MAIN, &td->bar_g, &whole);
	}
	else if (td->length < 1)
	{
		// Without text the left main part stands in for a missing main part; if it is absent too,
		// the renderer returns without drawing.
		render(TBMP_LEFT_MAIN, nullptr, &whole);
	}
	rectangle lot, rot, le, re;
	border_mp_get_extreme_geometry(td, pm, acs, sf, &lot, &rot, &le, &re);
	// Later parts paint over earlier ones, so the order runs from the large areas to the small
	// parts. The ends further down are drawn with or without text.
	if (td->length > 0)
	{
		if (part_present(pm, acs, sf, TBMP_LEFT_MAIN) && positive(td->left_main_g))
		{
			render(TBMP_LEFT_MAIN, &td->full_left_main_g, &td->left_main_g);
		}
		if (part_present(pm, acs, sf, TBMP_RIGHT_MAIN) && positive(td->right_main_g))
		{
			render(TBMP_RIGHT_MAIN, &td->full_right_main_g, &td->right_main_g);
		}
		if (part_present(pm, acs, sf, TBMP_UNDER_TEXT) && positive(td->under_text_g))
		{
			render(TBMP_UNDER_TEXT, nullptr, &td->under_text_g);
		}
		if (positive(lot))
		{
			render(TBMP_LEFT_OF_TEXT, nullptr, &lot);
		}
		if (positive(rot))
		{
			render(TBMP_RIGHT_OF_TEXT, nullptr, &rot);
		}
	}
	if (positive(le))
	{
		render(TBMP_LEFT_END, nullptr, &le);
	}
	if (positive(re))
	{
		render(TBMP_RIGHT_END, nullptr, &re);
	}
}
