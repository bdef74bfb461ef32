// Icon manager layout: the grid of buttons, which corner stays put as it grows, the manager window's size and shape, and the button slots.
#include "iconman.h"

#include <X11/extensions/shape.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "Grab.h"
#include "XUtil.h"
#include "safemalloc.h"

// ---------------------------------------------------------------------------
// Grid mapping.

int num_visible_rows(int n, int cols)
{
	// Rounds up, so 10 windows in 4 columns take 3 rows. cols must not be 0. figure_geometry also
	// passes the row count as cols to get the number of columns.
	return (n - 1) / cols + 1;
}

int first_row_len(int n, int cols)
{
	// The remainder is the length of the partial row: 10 windows in 4 columns give 2, while 8 give
	// a full row of 4, not 0.
	int r = n % cols;
	return r == 0 ? cols : r;
}

// Turns a button's index into its cell, counted row by row from the top left. Unless the manager
// grows down, the rows are packed against the bottom and the partial row comes first, so cells and
// indices differ.
int index_to_box(WinManager *man, int i)
{
	int n = man->buttons.num_windows;
	int c = (int)man->geometry.cols;
	int r = (int)man->geometry.rows;

	if (man->geometry.dir & GROW_DOWN)
		return i;
	int f = first_row_len(n, c);
	// Buttons after the partial row skip its empty cells, then all move down past the unused rows.
	// With 10 windows, 4 columns and 4 rows, index 1 lands in box 5 and index 2 in box 8.
	if (i >= f)
		i += c - f;
	i += c * (r - num_visible_rows(n, c));
	return i;
}

// The inverse of index_to_box. The result may still be negative or past the last window, so
// callers check the range before using it as an index.
int box_to_index(WinManager *man, int box)
{
	int n = man->buttons.num_windows;
	int c = (int)man->geometry.cols;
	int r = (int)man->geometry.rows;

	if (man->geometry.dir & GROW_DOWN)
		return box < n ? box : -1;
	int f = first_row_len(n, c);
	int i = box - c * (r - num_visible_rows(n, c));
	// Rejects boxes above the first used row and the empty cells right of the partial row. With 10
	// windows in 4 columns and 4 rows, boxes 3 and 6 give -1 and box 8 gives index 2.
	if ((i < 0 || i >= f) && i < c)
		return -1;
	if (i >= f)
		i -= c - f;
	return i;
}

int index_to_row(WinManager *man, int i)
{
	return index_to_box(man, i) / (int)man->geometry.cols;
}

int index_to_col(WinManager *man, int i)
{
	return index_to_box(man, i) % (int)man->geometry.cols;
}

int top_y_coord(WinManager *man)
{
	if (man->buttons.num_windows < 1 || !(man->geometry.dir & GROW_UP))
		return 0;
	// The first button sits in the topmost used row, so its row tells how much empty space lies
	// above the buttons.
	return index_to_row(man, 0) * man->geometry.boxheight;
}

Button *xy_to_button(WinManager *man, int x, int y)
{
	ManGeometry *g = figure_geometry(man);

	if (x < 0 || x > g->width || y < 0 || y > g->height)
		return nullptr;
	int col = x / g->boxwidth;
	// Division can leave spare pixels at the right: width 100 in 3 columns gives boxes of 33, and
	// x 99 falls in column 3. Unchecked, it would pick the first button of the next row.
	if (col >= (int)g->cols)
		return nullptr;
	int i = box_to_index(man, col + (y / g->boxheight) * (int)g->cols);
	if (i >= 0 && i < man->buttons.num_windows)
		return man->buttons.buttons[i];
	return nullptr;
}

static Button *neighbour(WinManager *man, Button *b, int i)
{
	// Off the grid or on an empty cell the move yields the button itself, so a selection stops at
	// the edge instead of getting lost.
	if (i < 0 || i >= man->buttons.num_windows)
		return b;
	return man->buttons.buttons[i];
}

Button *button_above(WinManager *man, Button *b)
{
	if (b == nullptr)
		return nullptr;
	// Steps by cell, not by index, to stay in the same column when the partial row is on top. With
	// 10 windows in 4 columns and 3 rows, button 2 leads to button 0, but button 4 has an empty
	// cell above it and stays.
	return neighbour(man, b, box_to_index(man, index_to_box(man, b->index) - (int)man->geometry.cols));
}

Button *button_below(WinManager *man, Button *b)
{
	if (b == nullptr)
		return nullptr;
	return neighbour(man, b, box_to_index(man, index_to_box(man, b->index) + (int)man->geometry.cols));
}

Button *button_right(WinManager *man, Button *b)
{
	if (b == nullptr)
		return nullptr;
	// In the last column the next box belongs to the row below, so the move ends here.
	if (index_to_col(man, b->index) >= (int)man->geometry.cols - 1)
		return b;
	return neighbour(man, b, box_to_index(man, index_to_box(man, b->index) + 1));
}

Button *button_left(WinManager *man, Button *b)
{
	if (b == nullptr)
		return nullptr;
	if (index_to_col(man, b->index) <= 0)
		return b;
	return neighbour(man, b, box_to_index(man, index_to_box(man, b->index) - 1));
}

Button *button_next(WinManager *man, Button *b)
{
	if (b == nullptr)
		return nullptr;
	// Goes by index, so it crosses from one row to the next; it does not wrap round at the last
	// window.
	return neighbour(man, b, b->index + 1);
}

Button *button_prev(WinManager *man, Button *b)
{
	if (b == nullptr)
		return nullptr;
	return neighbour(man, b, b->index - 1);
}

// ---------------------------------------------------------------------------
// Geometry.

// the largest side of the manager's window
static constexpr int max_manager_side = 32767;

// Works out the grid for the current number of windows on a copy, leaving man->geometry alone. The
// result is one static record that the next call overwrites, so callers copy what they need to
// keep. In a fixed manager it may also update max_button_width.
ManGeometry *figure_geometry(WinManager *man)
{
	static ManGeometry g;
	int n = man->buttons.num_windows;

	g = man->geometry;
	// An empty manager is laid out as if it held one button, which keeps rows and columns from
	// falling to 0.
	if (n == 0)
		n = 1;
	if (g.dir & GROW_FIXED)
	{
		// The window size is given here, so the columns follow from the rows and the box width
		// from the columns: 5 windows in 2 rows of a 300 pixel window make 3 columns of 100.
		g.cols = (unsigned)num_visible_rows(n, (int)g.rows);
		g.boxwidth = g.width / (int)g.cols;
		if (man->max_button_width_columns > 0)
			man->max_button_width = g.width / man->max_button_width_columns;
		// Boxes wider than the limit are cut to it and the columns chosen anew. With 2 windows, 2
		// rows, width 300 and a limit of 100, the single column of 300 becomes 2 columns of 100,
		// because both buttons fit in one row.
		if (man->buttons.num_windows > 0 && man->max_button_width > 0 && g.boxwidth > man->max_button_width)
		{
			for (unsigned i = 1; i <= g.rows; i++)
			{
				if (n * man->max_button_width <= g.width)
				{
					g.cols = (unsigned)n;
					break;
				}
				if ((n / (int)i) * man->max_button_width <= g.width)
				{
					g.cols = (unsigned)(g.width / man->max_button_width);
					break;
				}
			}
			g.boxwidth = man->max_button_width;
		}
	}
	else if (g.dir & GROW_VERT)
	{
		// num_visible_rows divides by this count, so 0 must not reach it.
		if (g.cols == 0)
		{
			ConsoleMessage("Internal error in figure_geometry\n");
			g.rows = 1;
		}
		else
		{
			g.rows = (unsigned)num_visible_rows(n, (int)g.cols);
		}
		g.height = (int)g.rows * g.boxheight;
		g.width = (int)g.cols * g.boxwidth;
	}
	else
	{
		if (g.rows == 0)
		{
			ConsoleMessage("Internal error in figure_geometry\n");
			g.cols = 1;
		}
		else
		{
			g.cols = (unsigned)num_visible_rows(n, (int)g.rows);
		}
		g.height = (int)g.rows * g.boxheight;
		g.width = (int)g.cols * g.boxwidth;
		g.boxwidth = g.width / (int)g.cols;
	}
	// A fixed window narrower than its column count would give 0, and xy_to_button divides by this
	// width.
	if (g.boxwidth < 1)
		g.boxwidth = 1;
	// A manager of thousands of windows would outgrow what a window can be: X sends a side in 16 bits, which
	// wraps past 65535, and a window manager takes sizes past 32767 as broken hints. The window stops at the
	// largest side; the buttons past it keep their places and are not shown.
	g.height = std::min(g.height, max_manager_side);
	g.width = std::min(g.width, max_manager_side);
	return &g;
}

void set_man_gravity_origin(WinManager *man)
{
	ManGeometry *g = &man->geometry;
	// The origin is the corner named by the gravity, as an offset into the window. It depends on
	// the size, so it must be set again whenever the size is stored.
	g->gravity_y = (man->gravity == NorthWestGravity || man->gravity == NorthEastGravity) ? 0 : g->height;
	g->gravity_x = (man->gravity == NorthWestGravity || man->gravity == SouthWestGravity) ? 0 : g->width;
}

void set_man_geometry(WinManager *man, ManGeometry *g)
{
	ManGeometry *o = &man->geometry;
	// Compared before the copy below overwrites the old values. A change of position or direction
	// alone does not mark the geometry dirty.
	if (o->width != g->width || o->height != g->height || o->rows != g->rows || o->cols != g->cols ||
		o->boxheight != g->boxheight || o->boxwidth != g->boxwidth)
		man->dirty_flags |= GEOMETRY_CHANGED;
	man->geometry = *g;
	set_man_gravity_origin(man);
	// Slots are provided for the whole grid, empty cells included, with 10 to spare so that not
	// every new window reallocates.
	int need = (int)(g->rows * g->cols);
	if (man->buttons.num_buttons < need)
		set_num_buttons(&man->buttons, need + 10);
}

void size_manager(WinManager *man)
{
	int oldw = man->geometry.width, oldh = man->geometry.height;
	ManGeometry *g = figure_geometry(man);

	set_man_geometry(man, g);
	if (oldw != man->geometry.width || oldh != man->geometry.height)
	{
		// Moves the recorded origin so that the far edge stays put: growing up from height 40 to
		// 60 takes 20 from y. Nothing is sent to the server here.
		if (man->geometry.dir & GROW_UP)
			man->geometry.y += oldh - man->geometry.height;
		if (man->geometry.dir & GROW_LEFT)
			man->geometry.x += oldw - man->geometry.width;
	}
}

// The hints are the ones the module wrote last (it alone writes them): the property is not read back for every
// resize, which with thousands of windows comes with every window mapped.
void fix_manager_size(WinManager *man, int w, int h)
{
	// The size of a fixed manager is not pinned to its contents, so its hints stay as they are.
	if (man->geometry.dir & GROW_FIXED)
		return;
	XSizeHints *size = &man->size_hints;
	// Equal minimum and maximum allow this size alone, which is why resize_window updates the
	// hints before it asks for a new size.
	size->min_width = size->max_width = w;
	size->min_height = size->max_height = h;
	size->flags |= PMinSize | PMaxSize;
	XSetWMNormalHints(theDisplay, man->theWindow, size);
}

// Keeps the hints as they now stand on the window: the flags as they read back from the property.
void remember_size_hints(WinManager *man, const XSizeHints *hints)
{
	man->size_hints = *hints;
	// PAllHints does not include the base size and gravity flags, so they are named separately.
	man->size_hints.flags &= USPosition | USSize | PAllHints | PBaseSize | PWinGravity;
}

// Where the window's inside stands on the root window and its size: two replies, whatever the frame around it.
rectangle *query_geometry(WinManager *man)
{
	// Shared by all calls: the next query overwrites the rectangle returned here.
	static rectangle r;
	Window root;
	int x, y;
	unsigned int width, height, border, depth;

	if (!XGetGeometry(theDisplay, man->theWindow, &root, &x, &y, &width, &height, &border, &depth))
	{
		fprintf(stderr, "%s: query_geometry: failed to get window attributes.\n", MyName);
		r.x = r.y = 0;
		r.width = r.height = 1;
		return &r;
	}
	r.width = (int)width;
	r.height = (int)height;
	Window child;
	// XGetGeometry gives a position relative to the parent, which may be a frame, so the window's
	// own corner is translated to root coordinates.
	if (!XTranslateCoordinates(theDisplay, man->theWindow, root, 0, 0, &x, &y, &child))
	{
		fprintf(stderr, "%s: query_geometry: failed to get frame attributes.\n", MyName);
		x = y = 0;
	}
	r.x = x;
	r.y = y;
	return &r;
}

void resize_window(WinManager *man)
{
	int w = man->geometry.width, h = man->geometry.height;
	int dir = man->geometry.dir;

	// If 300x900 was asked and 300x700 came back, asking for 300x900 again is skipped while the
	// window is still 300x700. An answer of -1 is still pending and does not stop the request.
	if (w == man->asked_width && h == man->asked_height && man->answer_width >= 0 &&
		man->answer_width == man->told_width && man->answer_height == man->told_height)
		return;
	man->asked_width = w;
	man->asked_height = h;
	man->answer_width = man->answer_height = -1;
	fix_manager_size(man, w, h);
	// Growing down and right keeps the top left corner, so no position has to be read.
	if ((dir & GROW_DOWN) && (dir & GROW_RIGHT))
	{
		XResizeWindow(theDisplay, man->theWindow, (unsigned)w, (unsigned)h);
		return;
	}
	// The grab keeps the window where it was read until it is moved; the first reply comes after it anyway.
	MyXGrabServerUnsynced(theDisplay);
	rectangle *q = query_geometry(man);
	// Keeps the right or bottom edge in place: a window at x 100, 200 wide, that becomes 260 wide
	// moves to x 40.
	int x = (dir & GROW_LEFT) ? q->x + q->width - w : q->x;
	int y = (dir & GROW_UP) ? q->y + q->height - h : q->y;
	if ((dir & GROW_LEFT) || (dir & GROW_UP))
		XMoveResizeWindow(theDisplay, man->theWindow, x, y, (unsigned)w, (unsigned)h);
	else
		XResizeWindow(theDisplay, man->theWindow, (unsigned)w, (unsigned)h);
	MyXUngrabServer(theDisplay);
}

// Brings the stored grid, the shape and the window in line with the current number of windows.
// force asks for the resize or redraw even if the grid came out the same.
void resize_manager(WinManager *man, int force)
{
	if (man->flags.is_shaded)
	{
		// A shaded manager is left untouched; the flag records that a resize is owed.
		man->flags.needs_resize_after_unshade = 1;
		return;
	}
	if (!man->can_draw)
		return;
	ManGeometry old = man->geometry;
	ManGeometry *g = figure_geometry(man);
	// The geometry must be stored before set_shape, which reads it from the manager.
	set_man_geometry(man, g);
	set_shape(man);
	ManGeometry *n = &man->geometry;
	int changed = old.rows != n->rows || old.cols != n->cols || old.width != n->width || old.height != n->height;
	// The window of a fixed manager keeps its size; only the buttons inside it are laid out anew.
	if (n->dir & GROW_FIXED)
	{
		if (force || changed)
			man->dirty_flags |= GEOMETRY_CHANGED;
	}
	else if (force || changed)
	{
		resize_window(man);
	}
	// The default background and the transparent ones go with the window's size, the opaque ones
	// of the other contexts with the box size, so each group is rebuilt only when its own measure
	// changes.
	if (old.width != n->width || old.height != n->height)
	{
		for (int i = 0; i < NUM_CONTEXTS; i++)
		{
			int cs = man->colorsets[i];
			if (cs >= 0 && colorset_get(cs)->pixmap && (i == DEFAULT || colorset_is_transparent(cs)))
				recreate_background(man, (Contexts)i);
		}
	}
	if (old.boxwidth != n->boxwidth || old.boxheight != n->boxheight)
	{
		for (int i = 1; i < NUM_CONTEXTS; i++)
		{
			int cs = man->colorsets[i];
			if (cs >= 0 && colorset_get(cs)->pixmap && !colorset_is_transparent(cs))
				recreate_background(man, (Contexts)i);
		}
	}
}

void set_manager_width(WinManager *man, int width)
{
	if (width == man->geometry.width)
		return;
	man->geometry.width = width;
	// Columns stay as they are and the boxes take up the new width, rounded down; the column count
	// must not be 0.
	man->geometry.boxwidth = width / (int)man->geometry.cols;
	if (man->geometry.boxwidth < 1)
		man->geometry.boxwidth = 1;
	man->dirty_flags |= GEOMETRY_CHANGED;
}

void set_button_geometry(WinManager *man, Button *b)
{
	ManGeometry *g = figure_geometry(man);
	// The cell comes from the stored geometry, so that must be up to date first. Growing down with
	// 4 columns and boxes of 100x20, button 5 gets x 100 and y 20.
	b->x = index_to_col(man, b->index) * g->boxwidth;
	b->y = index_to_row(man, b->index) * g->boxheight;
	b->w = g->boxwidth;
	b->h = g->boxheight;
	b->drawn_state.dirty_flags |= GEOMETRY_CHANGED;
}

// ---------------------------------------------------------------------------
// Button slots.

void init_button_array(ButtonArray *buttons)
{
	// Starts with no slots and a null array, which set_num_buttons grows on demand. An array
	// already held would not be freed.
	memset(buttons, 0, sizeof(*buttons));
}

void set_num_buttons(ButtonArray *buttons, int n)
{
	// Slots are only added; a smaller request leaves them all in place.
	if (buttons->num_buttons >= n)
		return;
	buttons->buttons = (Button **)saferealloc(buttons->buttons, (int)sizeof(Button *) * n);
	for (int i = buttons->num_buttons; i < n; i++)
	{
		// Each button is allocated on its own, so pointers to buttons held elsewhere stay valid
		// when the array of pointers moves. The index is the slot's place in the array.
		buttons->buttons[i] = tarq_new(Button);
		buttons->buttons[i]->index = i;
	}
	buttons->dirty_flags |= NUM_BUTTONS_CHANGED;
	buttons->num_buttons = n;
}

void increase_num_windows(ButtonArray *buttons, int off)
{
	if (off == 0)
		return;
	// off may be negative when windows leave; the slots remain for later ones.
	buttons->num_windows += off;
	buttons->dirty_flags |= NUM_WINDOWS_CHANGED;
	if (buttons->num_buttons < buttons->num_windows)
		set_num_buttons(buttons, buttons->num_windows + 10);
}

// ---------------------------------------------------------------------------
// Shape and mapping.

int rects_equal(XRectangle *a, XRectangle *b)
{
	return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

void set_shape(WinManager *man)
{
	if (!TShapesSupported || !man->shaped)
		return;
	int n = man->buttons.num_windows;
	int c = (int)man->geometry.cols;
	int bw = man->geometry.boxwidth, bh = man->geometry.boxheight;
	ShapeState *s = &man->shape;
	XRectangle r[2];

	if (n == 0)
	{
		s->num_rects = 1;
		// One pixel just outside the window, so an empty shaped manager shows nothing.
		s->rects[0] = {-1, -1, 1, 1};
		man->dirty_flags |= SHAPE_CHANGED;
		return;
	}
	int rows = num_visible_rows(n, c);
	// Buttons in the partial row. 10 windows in 4 columns give 2, and the shape needs two
	// rectangles: a strip 2 boxes wide and a block of 2 full rows.
	int k = c > 0 ? n % c : 0;
	if (c > 0 && k != 0)
	{
		if (man->geometry.dir & GROW_DOWN)
		{
			r[0] = {0, 0, (unsigned short)(c * bw), (unsigned short)((rows - 1) * bh)};
			r[1] = {0, (short)((rows - 1) * bh), (unsigned short)(k * bw), (unsigned short)bh};
		}
		else
		{
			// Here the partial row is on top, below any unused rows, and the full rows follow it.
			int top = top_y_coord(man);
			r[0] = {0, (short)top, (unsigned short)(k * bw), (unsigned short)bh};
			r[1] = {0, (short)(top + bh), (unsigned short)man->geometry.width, (unsigned short)((rows - 1) * bh)};
		}
		// The count is tested first, since the second stored rectangle means something only when
		// there were two. An unchanged shape is not marked for sending again.
		if (s->num_rects != 2 || !rects_equal(&r[0], &s->rects[0]) || !rects_equal(&r[1], &s->rects[1]))
			man->dirty_flags |= SHAPE_CHANGED;
		s->num_rects = 2;
		s->rects[0] = r[0];
		s->rects[1] = r[1];
	}
	else
	{
		int top = top_y_coord(man);
		r[0] = {0, (short)top, (unsigned short)(c * bw), (unsigned short)(rows * bh)};
		if (s->num_rects != 1 || !rects_equal(&r[0], &s->rects[0]))
			man->dirty_flags |= SHAPE_CHANGED;
		s->num_rects = 1;
		s->rects[0] = r[0];
	}
}

void set_manager_window_mapping(WinManager *man, int flag)
{
	// Only notes the wanted state and marks it dirty; the window itself is not mapped or unmapped
	// here. flag should be 0 or 1, as it is kept in an unsigned char.
	if (flag != man->window_mapped)
	{
		man->window_mapped = (unsigned char)flag;
		man->dirty_flags |= MAPPING_CHANGED;
	}
}

void check_managers_consistency(void)
{
}
