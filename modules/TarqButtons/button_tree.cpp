// Button tree: effective settings of a button looked up through its containers, cell geometry, allocation and the walks over the tree.
#include "button_tree.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "safemalloc.h"

// The container of the root, where the pointer-over and pressed defaults live.
static container_info *root_container()
{
	// Null as long as no root exists; callers test for it.
	return UberButton ? UberButton->c : nullptr;
}

// The first ancestor container of b whose defaults include the flag tested by has.
template <typename Has> static container_info *ancestor_with(button_info *b, Has has)
{
	// Starts at the parent, so a container's own defaults are not found when b is that container.
	// The nearest ancestor wins.
	for (button_info *p = b->parent; p; p = p->parent)
	{
		if (p->c && has(p->c->flags))
		{
			return p->c;
		}
	}
	return nullptr;
}

// The button's own setting comes first, then the nearest container that has one. The colour
// lookups below work the same way. Null or 0 comes back when neither exists, as for the root
// button itself, whose defaults lie in its container record.
TlocaleFont *buttonFont(button_info *b)
{
	if (b->flags.b_Font)
	{
		return b->Tfont;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Font; });
	return c ? c->Tfont : nullptr;
}

Pixel buttonFore(button_info *b)
{
	if (b->flags.b_Fore)
	{
		return b->fc;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Fore; });
	return c ? c->fc : 0;
}

Pixel buttonBack(button_info *b)
{
	if (b->flags.b_Back)
	{
		return b->bc;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Back; });
	return c ? c->bc : 0;
}

// Highlight and shadow have no flag of their own: they go with the background colour, so b_Back
// decides for all three and they come from the same level.
Pixel buttonHilite(button_info *b)
{
	if (b->flags.b_Back)
	{
		return b->hc;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Back; });
	return c ? c->hc : 0;
}

Pixel buttonShadow(button_info *b)
{
	if (b->flags.b_Back)
	{
		return b->sc;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Back; });
	return c ? c->sc : 0;
}

// Keeps the sign of the frame width; code that needs a thickness takes abs.
int buttonFrameSigned(button_info *b)
{
	if (b->flags.b_Frame)
	{
		return b->framew;
	}
	// Containers do not inherit a frame, otherwise a default meant for the buttons inside would
	// also be drawn around each nested container.
	if (b->flags.b_Container)
	{
		return 0;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Frame; });
	return c ? c->framew : 0;
}

int buttonXPad(button_info *b)
{
	if (b->flags.b_Padding)
	{
		return b->xpad;
	}
	// A container or a swallowing button has padding only if it sets it itself.
	if (b->flags.b_Container || b->flags.b_Swallow)
	{
		return 0;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Padding; });
	return c ? c->xpad : 0;
}

int buttonYPad(button_info *b)
{
	if (b->flags.b_Padding)
	{
		return b->ypad;
	}
	if (b->flags.b_Container || b->flags.b_Swallow)
	{
		return 0;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Padding; });
	return c ? c->ypad : 0;
}

// Takes the bits of a container's mask that the levels below did not set.
static void merge_bits(unsigned &r, unsigned &t, unsigned value, unsigned mask)
{
	// With r 001, t 011, value 110 and mask 111, only bit 100 is still open: r becomes 101 and t
	// 111. Called from the inside out, this lets the nearest level decide each bit.
	unsigned open = mask & ~t;
	r = (r & ~open) | (value & open);
	t |= mask;
}

unsigned char buttonJustify(button_info *b)
{
	// The start value 1 holds only for bits that no level sets, since t is 0 and leaves them all
	// open.
	unsigned r = 1, t = 0;
	if (b->flags.b_Justify)
	{
		r = b->justify;
		t = b->justify_mask;
	}
	for (button_info *p = b->parent; p; p = p->parent)
	{
		if (p->c && p->c->flags.b_Justify)
		{
			merge_bits(r, t, p->c->justify, p->c->justify_mask);
		}
	}
	return (unsigned char)r;
}

unsigned char buttonSwallow(button_info *b)
{
	unsigned r = 0, t = 0;
	if (b->flags.b_Swallow || b->flags.b_Panel)
	{
		r = b->swallow;
		t = b->swallow_mask;
	}
	for (button_info *p = b->parent; p; p = p->parent)
	{
		if (p->c && (p->c->flags.b_Swallow || p->c->flags.b_Panel))
		{
			merge_bits(r, t, p->c->swallow, p->c->swallow_mask);
		}
	}
	return (unsigned char)r;
}

// Reads only the button's own word: the state belongs to one button and is not inherited, unlike
// the options merged by buttonSwallow.
int buttonSwallowCount(button_info *b)
{
	if (b->flags.b_Swallow || b->flags.b_Panel)
	{
		return b->swallow & SWALLOW_STATE;
	}
	return 0;
}

// The look is chosen in this order: pressed for a hanging button, otherwise pointer-over and then
// pressed, and last the normal colorset. For the two special looks only the button and the root
// container are asked, not the containers between. The result is -1 when no colorset applies.
int buttonColorset(button_info *b)
{
	container_info *root = root_container();
	if (b->flags.b_Hangon)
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
	else
	{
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
	if (b->flags.b_Colorset)
	{
		return b->colorset;
	}
	// ancestor_with begins at the parent, so a container's own default has to be tested here.
	if (b->flags.b_Container && b->c && b->c->flags.b_Colorset)
	{
		return b->c->colorset;
	}
	container_info *c = ancestor_with(b, [](const flags_type &f) { return f.b_Colorset; });
	return c ? c->colorset : -1;
}

// Same order of states as buttonColorset, but titles are not inherited. A state without its own
// title falls back to the normal one, or to null.
char *buttonTitle(button_info *b)
{
	if (b->flags.b_Hangon)
	{
		if (b->flags.b_PressTitle)
		{
			return b->pressTitle;
		}
	}
	else
	{
		if (b == ActiveButton && b->flags.b_ActiveTitle)
		{
			return b->activeTitle;
		}
		if (b == CurrentButton && b->flags.b_PressTitle)
		{
			return b->pressTitle;
		}
	}
	return b->flags.b_Title ? b->title : nullptr;
}

TarqPicture *buttonIcon(button_info *b)
{
	if (b->flags.b_Hangon)
	{
		if (b->flags.b_PressIcon)
		{
			return b->pressicon;
		}
	}
	else
	{
		if (b == ActiveButton && b->flags.b_ActiveIcon)
		{
			return b->activeicon;
		}
		if (b == CurrentButton && b->flags.b_PressIcon)
		{
			return b->pressicon;
		}
	}
	return b->icon;
}

// Must follow the same cases as buttonIcon, so that the flag and the picture speak of the same
// state.
unsigned short iconFlagSet(button_info *b)
{
	if (b->flags.b_Hangon)
	{
		if (b->flags.b_PressIcon)
		{
			return 1;
		}
	}
	else if ((b == ActiveButton && b->flags.b_ActiveIcon) || (b == CurrentButton && b->flags.b_PressIcon))
	{
		return 1;
	}
	return b->flags.b_Icon;
}

int buttonXPos(button_info *b, int i)
{
	if (!b->parent || !b->parent->c || b->parent->c->num_columns <= 0)
	{
		return 0;
	}
	container_info *c = b->parent->c;
	// Multiplying before dividing spreads the rounding: 100 pixels from xpos 5 in 3 columns start
	// at 5, 38 and 71.
	return c->xpos + ((i % c->num_columns) * c->width) / c->num_columns;
}

int buttonYPos(button_info *b, int i)
{
	if (!b->parent || !b->parent->c || b->parent->c->num_columns <= 0 || b->parent->c->num_rows <= 0)
	{
		return 0;
	}
	container_info *c = b->parent->c;
	return c->ypos + ((i / c->num_columns) * c->height) / c->num_rows;
}

int buttonWidth(button_info *b)
{
	if (!b->parent || !b->parent->c || b->parent->c->num_columns <= 0)
	{
		return 0;
	}
	container_info *c = b->parent->c;
	int col = b->n % c->num_columns;
	// The width is the distance between two rounded edges, so neighbours meet without gaps: 100
	// pixels in 3 columns give 33, 33 and 34. A plain 100 / 3 would lose a pixel.
	return ((col + (int)b->BWidth) * c->width) / c->num_columns - (col * c->width) / c->num_columns;
}

int buttonHeight(button_info *b)
{
	if (!b->parent || !b->parent->c || b->parent->c->num_columns <= 0 || b->parent->c->num_rows <= 0)
	{
		return 0;
	}
	container_info *c = b->parent->c;
	// The row follows from n, so the tree must be numbered before sizes are asked.
	int row = b->n / c->num_columns;
	return ((row + (int)b->BHeight) * c->height) / c->num_rows - (row * c->height) / c->num_rows;
}

void buttonInfo(button_info *b, int *x, int *y, int *px, int *py, int *f)
{
	*x = buttonXPos(b, b->n);
	*y = buttonYPos(b, b->n);
	*px = b->xpad;
	*py = b->ypad;
	*f = b->framew;
	bool need_frame = !b->flags.b_Frame;
	bool need_padding = !b->flags.b_Padding;
	if (b->flags.b_Container && need_frame)
	{
		*f = 0;
		need_frame = false;
	}
	if ((b->flags.b_Container || b->flags.b_Swallow) && need_padding)
	{
		*px = *py = 0;
		need_padding = false;
	}
	// One walk finds both frame and padding, each from the nearest container that sets it, and
	// stops as soon as both are settled.
	for (button_info *p = b->parent; p && (need_frame || need_padding); p = p->parent)
	{
		if (!p->c)
		{
			continue;
		}
		if (need_frame && p->c->flags.b_Frame)
		{
			*f = p->c->framew;
			need_frame = false;
		}
		if (need_padding && p->c->flags.b_Padding)
		{
			*px = p->c->xpad;
			*py = p->c->ypad;
			need_padding = false;
		}
	}
}

void GetInternalSize(button_info *b, int *x, int *y, int *w, int *h)
{
	int px, py, f;
	buttonInfo(b, x, y, &px, &py, &f);
	// A cell of 60 by 40 with frame -2 and padding 2 and 4 leaves 52 by 28, moved in by 4 and 6.
	f = abs(f);
	*w = buttonWidth(b) - 2 * px - 2 * f;
	*h = buttonHeight(b) - 2 * py - 2 * f;
	*x += f + px;
	*y += f + py;
	// X refuses windows of zero width or height, so a cell too small for its frame still yields 1.
	if (*w < 1)
	{
		*w = 1;
	}
	if (*h < 1)
	{
		*h = 1;
	}
}

// Climbs from b to the nearest button that paints its own background. The root is never reported:
// reaching it returns 0 and leaves r_b untouched.
int buttonBackgroundButton(button_info *b, button_info **r_b)
{
	for (; b && b->parent; b = b->parent)
	{
		const flags_type &f = b->flags;
		bool own;
		if (f.b_Container)
		{
			// A container shows its parent's background through the two parent flags that
			// MakeContainer passes down, unless it has a colorset.
			own = b->c && (b->c->flags.b_Colorset || (!b->c->flags.b_IconParent && !b->c->flags.b_ColorsetParent));
		}
		else
		{
			own = f.b_Colorset || (!f.b_IconBack && !f.b_IconParent && !f.b_Swallow && !f.b_ColorsetParent);
		}
		if (own)
		{
			if (r_b)
			{
				*r_b = b;
			}
			return 1;
		}
	}
	return 0;
}

// Makes slot num exist, growing in steps of 32: slot 31 needs 32 entries, slot 32 needs 64. The
// array may move, so a saved c->buttons pointer is stale afterwards. num_buttons is left to the
// caller.
void alloc_buttonlist(button_info *ub, int num)
{
	container_info *c = ub->c;
	if (num < c->allocated_buttons)
	{
		return;
	}
	// The array's byte size is an int too.
	const int limit = INT_MAX / (int)sizeof(button_info *);
	int n = c->allocated_buttons;
	while (n <= num)
	{
		// Tested before adding, so n itself cannot overflow.
		if (n > limit - 32)
		{
			fprintf(stderr, "%s: Too many buttons, integer overflow\n", MyName);
			exit(1);
		}
		n += 32;
	}
	button_info **list = (button_info **)safemalloc(n * (int)sizeof(button_info *));
	for (int i = 0; i < n; i++)
	{
		// New slots must be null, since the walks and free_button tell an empty slot by that.
		list[i] = i < c->allocated_buttons ? c->buttons[i] : nullptr;
	}
	free(c->buttons);
	c->buttons = list;
	c->allocated_buttons = n;
}

button_info *alloc_button(button_info *ub, int num)
{
	alloc_buttonlist(ub, num);
	if (ub->c->buttons[num])
	{
		fprintf(stderr, "%s: Allocated button twice, report bug twice\n", MyName);
		exit(2);
	}
	button_info *b = (button_info *)safecalloc(1, (int)sizeof(button_info));
	b->BWidth = b->BHeight = 1;
	b->parent = ub;
	// No valid slot until NumberButtons has run; NextButton ends the module when it climbs out of
	// a container that still has -1.
	b->n = -1;
	b->IconWin = None;
	b->PanelWin = None;
	b->framew = 1;
	b->xpad = 2;
	b->ypad = 4;
	b->w = b->h = b->bw = 1;
	b->swallow = 0;
	ub->c->buttons[num] = b;
	return b;
}

void MakeContainer(button_info *b)
{
	b->c = (container_info *)safecalloc(1, (int)sizeof(container_info));
	b->flags.b_Container = 1;
	container_info *c = b->c;
	if (b->parent)
	{
		container_info *pc = b->parent->c;
		// The parent's flags are copied as they stand now, so those set on it later do not reach
		// this container.
		if (pc && (pc->flags.b_IconBack || pc->flags.b_IconParent))
		{
			c->flags.b_IconParent = 1;
		}
		if (pc && (pc->flags.b_Colorset || pc->flags.b_ColorsetParent))
		{
			c->flags.b_ColorsetParent = 1;
		}
		return;
	}
	// Lookups that climb the tree end here, so these defaults serve every button for which nothing
	// nearer is set.
	c->flags.b_Font = 1;
	c->font_string = safestrdup("fixed");
	c->flags.b_Padding = 1;
	c->xpad = 2;
	c->ypad = 4;
	c->flags.b_Frame = 1;
	c->framew = 2;
	c->flags.b_Back = 1;
	c->back = safestrdup("rgb:90/80/90");
	c->flags.b_Fore = 1;
	c->fore = safestrdup("black");
}

// Walks the tree without a stack, using parent and n to return. Start with the root in ub and -1
// in i. For leaf A, container C holding D, and leaf E it gives A, D, E; with all set, A, C, D, E.
// At the end ub and b are null.
button_info *NextButton(button_info **ub, button_info **b, int *i, int all)
{
	for (;;)
	{
		container_info *c = (*ub)->c;
		(*i)++;
		while (*i < c->num_buttons && !c->buttons[*i])
		{
			(*i)++;
		}
		// The container is used up: go back to its parent and carry on after the container's own
		// slot.
		if (*i >= c->num_buttons)
		{
			*b = *ub;
			*ub = (*b)->parent;
			if (!*ub)
			{
				*b = nullptr;
				return nullptr;
			}
			*i = (*b)->n;
			if (*i < 0 || *i >= (*ub)->c->num_buttons)
			{
				fprintf(stderr, "%s: BUG: Couldn't return to uberbutton\n", MyName);
				exit(2);
			}
			continue;
		}
		*b = c->buttons[*i];
		if ((*b)->flags.b_Container)
		{
			*ub = *b;
			*i = -1;
			if (all)
			{
				return *b;
			}
			continue;
		}
		return *b;
	}
}

int button_belongs_to(button_info *ub, int index)
{
	if (!ub || !ub->c || index < 0 || index >= ub->c->num_buttons)
	{
		return -1;
	}
	container_info *c = ub->c;
	if (c->buttons[index])
	{
		return index;
	}
	int cols = c->num_columns;
	if (cols <= 0)
	{
		return -1;
	}
	int x = index % cols;
	int y = index / cols;
	// A button larger than one cell is stored only in its top left slot, so the search goes up and
	// left. With 4 columns and a 2 by 2 button in slot 1, index 6 is column 2, row 1; the button
	// reaches past both, so 1 is returned.
	for (int row = y; row >= 0; row--)
	{
		for (int col = x; col >= 0; col--)
		{
			button_info *b = c->buttons[row * cols + col];
			if (b && col + (int)b->BWidth > x && row + (int)b->BHeight > y)
			{
				return row * cols + col;
			}
		}
	}
	// No button covers the cell.
	return -1;
}

button_info *get_xy_button(button_info *ub, int row, int column)
{
	if (!ub || !ub->flags.b_Container || !ub->c)
	{
		return nullptr;
	}
	int k = button_belongs_to(ub, row * ub->c->num_columns + column);
	return k >= 0 ? ub->c->buttons[k] : nullptr;
}

// x and y count from ub's own top left corner. A point on the frame, the padding or an uncovered
// cell yields the container itself; a leaf yields itself.
button_info *select_button(button_info *ub, int x, int y)
{
	if (!ub->flags.b_Container || !ub->c)
	{
		return ub;
	}
	container_info *c = ub->c;
	int f = abs(buttonFrameSigned(ub));
	x -= f + buttonXPad(ub);
	y -= f + buttonYPad(ub);
	// The range tests also guarantee a width and height above 0 for the divisions below.
	if (x < 0 || x >= c->width || y < 0 || y >= c->height || c->num_columns <= 0 || c->num_rows <= 0)
	{
		return ub;
	}
	int col = x * c->num_columns / c->width;
	int row = y * c->num_rows / c->height;
	int k = button_belongs_to(ub, row * c->num_columns + col);
	if (k < 0)
	{
		return ub;
	}
	button_info *b = c->buttons[k];
	// Makes the point relative to the child. With xpos 6, width 300 and 3 columns, x 130 falls in
	// column 1, which starts at 106, so 30 is passed on.
	return select_button(b, x + c->xpos - buttonXPos(b, k), y + c->ypos - buttonYPos(b, k));
}

void get_button_root_geometry(rectangle *r, button_info *b)
{
	r->width = buttonWidth(b);
	r->height = buttonHeight(b);
	r->x = buttonXPos(b, b->n);
	r->y = buttonYPos(b, b->n);
	// Without a bar window the position stays relative to the bar.
	if (Dpy && MyWindow != None)
	{
		Window child;
		int x, y;
		XTranslateCoordinates(Dpy, MyWindow, Root, r->x, r->y, &x, &y, &child);
		r->x = x;
		r->y = y;
	}
}

// Frees the whole subtree, contents first. The parent's slot still holds the pointer afterwards,
// so the caller must clear it. Windows, pictures and fonts are not released here.
void free_button(button_info *b)
{
	if (!b)
	{
		return;
	}
	if (b->c)
	{
		// Goes over the allocated slots, not just num_buttons, so a button stored beyond the count
		// is freed too.
		for (int i = 0; i < b->c->allocated_buttons; i++)
		{
			free_button(b->c->buttons[i]);
		}
		free(b->c->buttons);
		free(b->c->font_string);
		free(b->c->back);
		free(b->c->back_file);
		free(b->c->fore);
		free(b->c);
	}
	if (b->action)
	{
		for (int i = 0; i < NUMBER_OF_ACTIONS; i++)
		{
			free(b->action[i]);
		}
		free(b->action);
	}
	free(b->id);
	free(b->font_string);
	free(b->back);
	free(b->fore);
	free(b->title);
	free(b->activeTitle);
	free(b->pressTitle);
	free(b->icon_file);
	free(b->active_icon_file);
	free(b->press_icon_file);
	free(b->hangon);
	free(b->hints);
	free(b->spawn);
	free(b);
}
