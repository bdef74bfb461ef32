// Menu sizing: the item-format layout, item heights, splitting menus taller than the screen, and the menu window.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PictureBase.h"
#include "Strings.h"
#include "TGettext.h"
#include "safemalloc.h"

#include "cursor.h"
#include "menuroot.h"
#include "misc.h"
#include "screen.h"
#include "startup.h"

namespace {

// In this default the side picture comes first, then the opening highlight edge with 1 pixel after
// it. Icon, three labels and second icon each have a right gap of 5. The triangle has 2 pixels
// before and 3 after, and the closing edge has 1 before. The number before the dot is the left
// gap, the one after it the right gap.
const char default_format_right[] = "%s%.1|%.5i%.5l%.5l%.5r%.5i%2.3>%1|";
const char default_format_left[] = "%.1|%3.2<%5i%5l%5l%5r%5i%1|%s";

// The objects the format placed, in format order, whose x the stretching may move.
enum placed_kind_t
{
	PLACED_COLUMN,
	PLACED_ICON,
	PLACED_HILIGHT_START,
	PLACED_HILIGHT_END,
	PLACED_TRIANGLE
};

// For PLACED_COLUMN and PLACED_ICON, index is the column or icon number; the other kinds exist
// once per menu and store 0.
struct placed_object
{
	placed_kind_t kind;
	int index;
};

// Reads an optional gap number; its magnitude must not exceed the screen width.
int read_gap(const char **p, int screen_width)
{
	const char *s = *p;
	char *end;
	long v;

	// Without a number the gap is 0 and *p stays put, so the caller reads the same character as
	// the dot or directive letter.
	if (*s != '-' && !isdigit((unsigned char)*s))
	{
		return 0;
	}
	v = strtol(s, &end, 10);
	if (end == s)
	{
		// a lone minus sign
		*p = s + 1;
		return 0;
	}
	*p = end;
	// The number has been consumed by now, so an oversized gap counts as 0 and parsing goes on
	// behind it. strtol saturates on overflow, so huge values are caught here before the cast to
	// int.
	if (v > screen_width || v < -screen_width)
	{
		return 0;
	}
	return (int)v;
}

} // namespace

// Collects the widest label, icon, picture, triangle and title over the items of the menu.
// size_menu_horizontally builds its columns from these maxima, so this has to run first; a maximum
// of 0 makes the matching format directive take no room.
void calculate_item_sizes(MenuSizingParameters *msp)
{
	MenuRoot *mr = msp->menu;
	MenuStyle *ms = mr->s->ms;
	MenuItemPartSizesT mipst;

	memset(&msp->max, 0, sizeof(msp->max));
	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		TlocaleFont *font = mi->flags.is_title ? ms->look.pTitleFont : ms->look.pStdFont;

		menuitem_get_size(mi, &mipst, font, ms->feel.flags.use_left_submenus);
		for (int i = 0; i < 3; i++)
		{
			if (mipst.label_width[i] > msp->max.i.label_width[i])
			{
				msp->max.i.label_width[i] = mipst.label_width[i];
			}
		}
		for (int i = 0; i < 2; i++)
		{
			if (mipst.icon_width[i] > msp->max.i.icon_width[i])
			{
				msp->max.i.icon_width[i] = mipst.icon_width[i];
			}
		}
		if (mipst.picture_width > msp->max.i.picture_width)
		{
			msp->max.i.picture_width = mipst.picture_width;
		}
		if (mipst.triangle_width > msp->max.i.triangle_width)
		{
			msp->max.i.triangle_width = mipst.triangle_width;
		}
		if (mipst.title_width > msp->max.i.title_width)
		{
			msp->max.i.title_width = mipst.title_width;
		}
	}
	// The menu's own side picture wins over the one from the style, in the same order as the
	// painting code picks it. With neither, the width stays 0 and %s is skipped.
	if (mr->s->sidePic != nullptr)
	{
		msp->max.sidepic_width = (int)mr->s->sidePic->width;
	}
	else if (ms->look.side_picture != nullptr)
	{
		msp->max.sidepic_width = (int)ms->look.side_picture->width;
	}
}

// Walks the item format with x as a pen, fixing the place of each part, then spreads extra room if
// a title or picture is wider than the columns, and last turns text widths into label positions.
// On entry label_offset holds text widths and on return x positions, so a second run needs freshly
// measured widths.
void size_menu_horizontally(MenuSizingParameters *msp)
{
	MenuRoot *mr = msp->menu;
	MenuStyle *ms = mr->s->ms;
	MenuDimensions *dim = &mr->s->dim;
	const int bw = ms->look.BorderWidth;
	const int rt = ms->look.ReliefThickness;
	const char *format = ms->feel.item_format;
	const int space_width = TlocaleTextWidth(ms->look.pStdFont, (char *)" ", 1);
	// Parts that the format does not place keep this x, which lies far outside the menu, so
	// whatever is drawn there stays invisible.
	const int off_menu = 2 * dim->screen_width;
	int x = bw;
	int label_index = 0;
	int icon_index = 0;
	int hilight_count = 0;
	bool has_hilight_start = false;
	bool has_hilight_end = false;
	int hilight_end = 0;
	bool is_triangle_done = false;
	bool is_sidepic_done = false;
	bool is_sidepic_placed = false;
	bool is_sidepic_left = false;
	int sidepic_gap = 0;
	int column_start[3] = {0, 0, 0};
	int column_width[3] = {0, 0, 0};
	char column_align[3] = {'l', 'l', 'l'};
	bool is_column_placed[3] = {false, false, false};
	placed_object placed[8];
	int n_placed = 0;
	int left = 0;
	int right = 0;
	// While this holds, placed objects belong to the leading group that keeps its place when the
	// menu is widened. Objects counted in right form the trailing group, which moves with the
	// right edge.
	bool is_left_run = true;

	if (format == nullptr)
	{
		format = ms->feel.flags.use_left_submenus ? default_format_left : default_format_right;
	}
	msp->used_item_labels = 0;
	msp->used_mini_icons = 0;
	msp->flags.is_popup_indicator_used = 0;
	mr->s->flags.is_left_triangle = 0;
	dim->sidepic_x_offset = off_menu;
	dim->icon_x_offset[0] = off_menu;
	dim->icon_x_offset[1] = off_menu;
	dim->triangle_x_offset = off_menu;
	dim->hilight_x_offset = 0;

	// Eight slots are exactly enough: three columns, two icons, two highlight edges and one
	// triangle. The side picture is not recorded, because it is shifted separately after the
	// stretching.
	auto record = [&](placed_kind_t kind, int index) {
		if (n_placed < 8)
		{
			placed[n_placed].kind = kind;
			placed[n_placed].index = index;
			n_placed++;
		}
	};

	for (const char *p = format; *p != 0;)
	{
		if (*p == ' ')
		{
			x += space_width;
			p++;
			continue;
		}
		if (*p == '\t')
		{
			x += 8 * space_width;
			p++;
			continue;
		}
		// Plain characters other than blanks and tabs have no width and are dropped.
		if (*p != '%')
		{
			p++;
			continue;
		}
		// Decides whether a side picture counts as the left one. It must be tested before p moves,
		// and a blank in front of %s already makes it false.
		const bool is_first_directive = (p == format);
		int lgap;
		int rgap = 0;

		p++;
		lgap = read_gap(&p, dim->screen_width);
		if (*p == '.')
		{
			p++;
			rgap = read_gap(&p, dim->screen_width);
		}
		// A format that ends after the percent sign or a gap has no directive letter, and reading
		// on would run past the terminator.
		if (*p == 0)
		{
			break;
		}
		const char c = *p++;

		switch (c)
		{
		case 'l':
		case 'c':
		case 'r':
			if (label_index >= 3)
			{
				break;
			}
			{
				const int i = label_index++;

				// The directive counts as used even if its column turns out empty, since the item
				// heights depend on whether the format shows labels at all.
				msp->used_item_labels++;
				// An empty column adds neither width nor gaps, so menus with a single label don't
				// get holes for the other two.
				if (msp->max.i.label_width[i] <= 0)
				{
					break;
				}
				x += lgap;
				column_start[i] = x;
				column_width[i] = msp->max.i.label_width[i];
				column_align[i] = c;
				is_column_placed[i] = true;
				x += column_width[i] + rgap;
				record(PLACED_COLUMN, i);
				if (c == 'l')
				{
					if (is_left_run)
					{
						left++;
					}
					else
					{
						// A left-aligned column after the leading run must not stick to the right
						// edge, so the trailing group starts again behind it. A centred column
						// does the same.
						right = 0;
					}
				}
				else if (c == 'c')
				{
					is_left_run = false;
					right = 0;
				}
				else
				{
					is_left_run = false;
					right++;
				}
			}
			break;
		case 'i':
			if (icon_index >= 2)
			{
				break;
			}
			{
				const int k = icon_index++;

				msp->used_mini_icons++;
				if (msp->max.i.icon_width[k] <= 0)
				{
					break;
				}
				x += lgap;
				dim->icon_x_offset[k] = x;
				x += msp->max.i.icon_width[k] + rgap;
				record(PLACED_ICON, k);
				if (is_left_run)
				{
					left++;
				}
				else
				{
					right++;
				}
			}
			break;
		case 's':
			if (is_sidepic_done)
			{
				break;
			}
			is_sidepic_done = true;
			if (msp->max.sidepic_width <= 0)
			{
				break;
			}
			x += lgap;
			dim->sidepic_x_offset = x;
			x += msp->max.sidepic_width + rgap;
			is_sidepic_placed = true;
			is_sidepic_left = is_first_directive;
			sidepic_gap = is_sidepic_left ? lgap : rgap;
			break;
		case '|':
			hilight_count++;
			// The first bar opens the highlight and the second closes it; further bars are
			// ignored. The relief thickness is added inside both edges, so the contents don't
			// overlap the relief lines.
			if (hilight_count == 1)
			{
				x += lgap;
				dim->hilight_x_offset = x;
				x += rt + rgap;
				has_hilight_start = true;
				record(PLACED_HILIGHT_START, 0);
				if (is_left_run)
				{
					left++;
				}
				else
				{
					right = 0;
				}
			}
			else if (hilight_count == 2)
			{
				x += rt + lgap;
				hilight_end = x;
				x += rgap;
				has_hilight_end = true;
				record(PLACED_HILIGHT_END, 0);
				right++;
			}
			break;
		case '<':
		case '>':
			if (is_triangle_done)
			{
				break;
			}
			is_triangle_done = true;
			// Set even when the menu has no triangle to show, because calc_normal_item_height uses
			// it to give popup items a line of text height.
			msp->flags.is_popup_indicator_used = 1;
			if (msp->max.i.triangle_width <= 0)
			{
				break;
			}
			x += lgap;
			dim->triangle_x_offset = x;
			mr->s->flags.is_left_triangle = (c == '<');
			x += msp->max.i.triangle_width + rgap;
			record(PLACED_TRIANGLE, 0);
			if (c == '<' && is_left_run)
			{
				left++;
			}
			else
			{
				is_left_run = false;
				right++;
			}
			break;
		case 'p':
			// Pure spacing: %5p moves the pen 5 pixels to the right and %-3p moves it 3 back.
			x += lgap + rgap;
			break;
		case ' ':
			x += space_width;
			break;
		case '\t':
			x += 8 * space_width;
			break;
		default:
			break;
		}
	}

	int total = x - bw;
	const int side = is_sidepic_placed ? msp->max.sidepic_width + sidepic_gap : 0;
	const int widest = msp->max.i.title_width > msp->max.i.picture_width ? msp->max.i.title_width
										  : msp->max.i.picture_width;
	// Titles and pictures are not columns, so they can be wider than what the format laid out.
	// Example: border 2, relief 1, label 100 and triangle 8 in the default right format give a
	// total of 122; a title 200 wide without side picture gives d = 200 + 2 - 122 = 80.
	const int d = widest + 2 * rt + side - total;

	if (d > 0)
	{
		if (left > n_placed)
		{
			left = n_placed;
		}
		if (right > n_placed - left)
		{
			right = n_placed - left;
		}
		const int n_middle = n_placed - left - right;

		for (int j = left; j < n_placed; j++)
		{
			// Trailing objects move by all of d, those in the middle by even fractions. With d =
			// 30 and two middle objects the shifts are 10 and 20, and the trailing ones get 30.
			const int shift = (j >= n_placed - right) ? d : (j - left + 1) * d / (n_middle + 1);

			switch (placed[j].kind)
			{
			case PLACED_COLUMN:
				column_start[placed[j].index] += shift;
				break;
			case PLACED_ICON:
				dim->icon_x_offset[placed[j].index] += shift;
				break;
			case PLACED_HILIGHT_START:
				dim->hilight_x_offset += shift;
				break;
			case PLACED_HILIGHT_END:
				hilight_end += shift;
				break;
			case PLACED_TRIANGLE:
				dim->triangle_x_offset += shift;
				break;
			}
		}
		if (is_sidepic_placed && !is_sidepic_left)
		{
			// A side picture on the right follows the right edge; one on the left stays where it
			// is.
			dim->sidepic_x_offset += d;
		}
		total += d;
	}

	// The pen started at the left border, so total holds neither border and both are added here.
	// The item area is what remains without the side picture and its gap.
	dim->width = total + 2 * bw;
	dim->item_width = total - side;
	dim->item_text_x_offset = bw + (is_sidepic_placed && is_sidepic_left ? side : 0);
	// Without an opening bar the highlight starts at the item area's left edge, and without a
	// closing bar it reaches to the right edge.
	if (!has_hilight_start)
	{
		dim->hilight_x_offset = dim->item_text_x_offset;
	}
	dim->hilight_width = has_hilight_end ? hilight_end - dim->hilight_x_offset
					     : dim->item_text_x_offset + dim->item_width - dim->hilight_x_offset;

	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		// A centred title ignores the columns and is centred in the item area. With area start 2,
		// area width 202 and text width 60, it starts at 2 + 101 - 30 = 73.
		if (mi->flags.is_title_centered && mi->label[0] != nullptr)
		{
			// label_offset[0] still holds the text width here
			mi->label_offset[0] = dim->item_text_x_offset + dim->item_width / 2 - mi->label_offset[0] / 2;
			continue;
		}
		for (int i = 0; i < 3; i++)
		{
			if (mi->label[i] == nullptr)
			{
				continue;
			}
			const int tw = mi->label_offset[i];

			if (!is_column_placed[i])
			{
				// The format has no place for this label, so it is moved beyond the display
				// instead of being drawn over another column.
				mi->label_offset[i] = 2 * Scr.MyDisplayWidth;
			}
			else if (column_align[i] == 'c')
			{
				// A text 30 wide in a column 40 wide at x 10 starts at 15 here, and at 20 when
				// right-aligned.
				mi->label_offset[i] = column_start[i] + (column_width[i] - tw) / 2;
			}
			else if (column_align[i] == 'r')
			{
				mi->label_offset[i] = column_start[i] + column_width[i] - tw;
			}
			else
			{
				mi->label_offset[i] = column_start[i];
			}
		}
	}
}

// Counts only one relief thickness, because neighbouring items share the line between them;
// size_menu_vertically adds the missing one below the last selectable item. The font height counts
// only if the format really shows a label or the popup triangle.
int calc_normal_item_height(MenuSizingParameters *msp, MenuItem *mi)
{
	MenuStyle *ms = msp->menu->s->ms;
	int h = ms->look.vertical_spacing.item_above + ms->look.vertical_spacing.item_below + ms->look.ReliefThickness;

	if ((mi->flags.has_text && msp->used_item_labels > 0) || (mi->flags.is_popup && msp->flags.is_popup_indicator_used))
	{
		h += ms->look.pStdFont->height;
	}
	return h;
}

// Gives the height of a plain text item, so that room for the "More&..." entry can be reserved
// before that entry exists.
int calc_more_item_height(MenuSizingParameters *msp)
{
	MenuStyle *ms = msp->menu->s->ms;

	return ms->look.pStdFont->height + ms->look.vertical_spacing.item_above + ms->look.vertical_spacing.item_below +
		ms->look.ReliefThickness;
}

// Moves the items after last_kept into a new continuation menu and ends mr with "More&...".
static void split_menu(MenuRoot *mr, MenuItem *last_kept)
{
	// Splitting the continuation again appends another "$", so each part gets a name of its own.
	std::string cont_name = std::string(mr->s->name ? mr->s->name : "") + "$";
	MenuRoot *cont = NewMenuRoot(cont_name.c_str());
	int moved = 0;

	cont->s->first = last_kept->next;
	cont->s->last = mr->s->last;
	// last_kept must have a successor. size_menu_vertically ensures this by stepping back at least
	// one item before it calls here.
	cont->s->first->prev = nullptr;
	last_kept->next = nullptr;
	mr->s->last = last_kept;
	// The moved items are counted again so that the item counts of both menus stay right.
	for (MenuItem *mi = cont->s->first; mi != nullptr; mi = mi->next)
	{
		moved++;
	}
	cont->s->items = moved;
	mr->s->items -= moved;
	cont->s->ms = mr->s->ms;
	cont->s->flags.is_left_triangle = mr->s->flags.is_left_triangle;
	// The continuation gets a copy of its own, so neither menu depends on the other's string.
	cont->s->dynamic.missing_submenu_func =
		mr->s->dynamic.missing_submenu_func ? safestrdup(mr->s->dynamic.missing_submenu_func) : nullptr;
	mr->d->continuation_menu = cont;

	// backslashes are escaped too, so that a name holding one still finds its part
	char *escaped = EscapeString(mr->s->name ? mr->s->name : "", "\"\\", '\\');
	std::string action = std::string("Popup \"") + escaped + "$\"";

	free(escaped);
	// This comes after the list has been cut, so that the entry is added behind last_kept and not
	// behind the items that moved away.
	AddToMenu(mr, (char *)TGettext((char *)"More&..."), action.data(), 0, 0, 1);
}

// Stacks the items from top to bottom and returns 0 once dim->height is set. It returns 1 as soon
// as it has split the menu; dim->height is then not set and the new "More&..." entry has no y
// offset, so the menu must be sized again.
int size_menu_vertically(MenuSizingParameters *msp)
{
	MenuRoot *mr = msp->menu;
	MenuStyle *ms = mr->s->ms;
	MenuDimensions *dim = &mr->s->dim;
	const int rt = ms->look.ReliefThickness;
	const int bw = ms->look.BorderWidth;
	const int bottom = ms->look.vertical_margins.bottom;
	TlocaleFont *font = ms->look.pStdFont;
	TlocaleFont *tfont = ms->look.pTitleFont;
	int y;
	MenuItem *prev = nullptr;
	bool may_split = true;

	// Distance from an item's top to its text baseline.
	dim->item_text_y_offset = font->ascent + rt + ms->look.vertical_spacing.item_above;
	y = bw + ms->look.vertical_margins.top;
	for (MenuItem *mi = mr->s->first; mi != nullptr; prev = mi, mi = mi->next)
	{
		// A selectable item draws its lower relief into the space of the item after it, so a
		// separator or title following one needs rt more room.
		const bool has_relief_before = prev != nullptr && prev->flags.is_selectable;
		const int separator_height = has_relief_before ? rt + 2 : 4;
		int h;

		mi->y_offset = y;
		if (mi->flags.is_title)
		{
			h = tfont->height + ms->look.vertical_spacing.title_above + ms->look.vertical_spacing.title_below;
			if (ms->look.TitleUnderlines == 0)
			{
				h += has_relief_before ? rt : 0;
			}
			else if (ms->look.TitleUnderlines == 1)
			{
				h += (mi != mr->s->first) ? separator_height : 0;
				h += (mi->next != nullptr) ? 2 : 0;
			}
			else
			{
				h += 2 * ms->look.TitleUnderlines + (has_relief_before ? rt : 0);
			}
		}
		else if (mi->flags.is_separator)
		{
			h = separator_height;
		}
		else if (mi->flags.is_tear_off_bar)
		{
			h = rt + 4;
		}
		else
		{
			h = calc_normal_item_height(msp, mi);
		}
		// Only icon slots that the format uses can raise the height, so an icon that is not shown
		// doesn't stretch its item.
		for (int i = 0; i < msp->used_mini_icons && i < 2; i++)
		{
			if (mi->lpicture[i] != nullptr && (int)mi->lpicture[i]->height + rt > h)
			{
				h = (int)mi->lpicture[i]->height + rt;
			}
		}
		// Next to shown text or an icon the picture adds its height; alone it replaces the text
		// height altogether.
		if (mi->picture != nullptr)
		{
			const bool has_shown_text = mi->flags.has_text && msp->used_item_labels > 0;

			if (has_shown_text || mi->lpicture[0] != nullptr || mi->lpicture[1] != nullptr)
			{
				h += (int)mi->picture->height;
			}
			else
			{
				h = (int)mi->picture->height + rt;
			}
		}
		mi->height = h;
		y += h;
		if (!may_split)
		{
			continue;
		}
		// The menu's height if it ended with this item, including the lower relief of a selectable
		// one.
		int menu_height = y + bw + bottom + (mi->flags.is_selectable ? rt : 0);

		if (menu_height <= dim->screen_height)
		{
			continue;
		}
		const int more_height = calc_more_item_height(msp);
		MenuItem *cur = mi;
		int cut_y = y;

		// Drops items from the end until the rest and "More&..." fit. Example: screen 600, border
		// 2, relief 1, no margins, entries 22 high. Item 28 brings the height to 621; cutting
		// before it still gives 596 + 2 + 22 + 1 = 621, cutting before item 27 gives 599, so 26
		// items stay.
		while (cur->prev != nullptr && menu_height > dim->screen_height)
		{
			cut_y = cur->y_offset;
			cur = cur->prev;
			menu_height = cut_y + bw + more_height + rt + bottom;
		}
		if (cur == mr->s->first || menu_height > dim->screen_height)
		{
			// a picture or font too large for the screen must not end the session: the menu stays taller
			tarq_msg(ERR, "size_menu_vertically", "Menu entry does not fit on screen");
			// From here on the loop only stacks the remaining items, so the message appears once
			// per call.
			may_split = false;
			continue;
		}
		split_menu(mr, cur);
		return 1;
	}
	if (mr->s->last != nullptr && mr->s->last->flags.is_selectable)
	{
		y += rt;
	}
	dim->height = y + bw + bottom;
	return 0;
}

// Reuses an existing window by resizing and recolouring it, and creates one otherwise.
void make_menu_window(MenuRoot *mr, int is_tear_off)
{
	MenuStyle *ms = mr->s->ms;
	// X rejects windows with a width or height of 0.
	const unsigned int w = mr->s->dim.width > 0 ? (unsigned int)mr->s->dim.width : 1;
	const unsigned int h = mr->s->dim.height > 0 ? (unsigned int)mr->s->dim.height : 1;
	const Pixel bg = ms->look.flags.has_menu_cset ? Colorset[ms->look.cset.menu].bg : ms->look.MenuColors.back;
	const Cursor cursor = Scr.TarqCursors[CRS_MENU];

	if (mr->d->window != None)
	{
		// A torn-off menu may have been made on another connection, so its requests go over the
		// one recorded at creation.
		Display *d = mr->d->create_dpy ? mr->d->create_dpy : dpy;

		XResizeWindow(d, mr->d->window, w, h);
		XSetWindowBackground(d, mr->d->window, bg);
		XDefineCursor(d, mr->d->window, cursor);
		return;
	}
	Display *cdpy = dpy;

	if (is_tear_off)
	{
		// a torn-off menu lives on a connection of its own, so that it is managed like a client
		Display *own = XOpenDisplay(display_name);

		if (own != nullptr)
		{
			cdpy = own;
			XSync(own, True);
		}
	}
	XSetWindowAttributes attr;
	// Border pixel and colormap have to be given explicitly: if Pvisual or Pdepth differ from the
	// root window's, inheriting them fails with BadMatch.
	const unsigned long mask = CWBackPixel | CWBorderPixel | CWSaveUnder | CWEventMask | CWColormap | CWCursor;

	memset(&attr, 0, sizeof(attr));
	attr.background_pixel = bg;
	attr.border_pixel = 0;
	attr.save_under = True;
	attr.event_mask = 0;
	attr.colormap = Pcmap;
	attr.cursor = cursor;
	mr->d->window = XCreateWindow(cdpy, RootWindow(cdpy, Scr.screen), 0, 0, w, h, 0, (int)Pdepth, InputOutput,
		Pvisual, mask, &attr);
	mr->d->create_dpy = cdpy;
	// Input selection and the MenuContext entry, by which menu_expose finds the menu, are set up
	// only on the main connection. If opening a separate one failed, a tear-off takes this path as
	// well.
	if (cdpy == dpy)
	{
		XSelectInput(dpy, mr->d->window, ExposureMask | KeyPressMask | KeyReleaseMask);
		XSaveContext(dpy, mr->d->window, MenuContext, (XPointer)mr);
	}
}
