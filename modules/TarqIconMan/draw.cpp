// Icon manager window states, button texts, the re-evaluation of a window against its manager, and the lazy drawing of managers and buttons.
#include "iconman.h"

#include <X11/extensions/shape.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureColor.h"
#include "PictureGraphics.h"
#include "XUtil.h"
#include "safemalloc.h"

// Layout of one button in pixels of the manager's window: its box, the icon and the text area.
// text_base is the baseline the text is drawn on, not the top of the text.
typedef struct
{
	int button_x, button_y, button_h, button_w;
	int icon_x, icon_y, icon_h, icon_w;
	int text_x, text_y, text_h, text_w;
	int text_base;
} ButtonGeometry;

// ---------------------------------------------------------------------------
// Window states.

static void mark_state(WinData *win, int old)
{
	// The button is marked only on a real change, so setting the same state again causes no
	// redraw. A window without a button has nothing to mark.
	if (win->state != old && win->button)
		win->button->drawn_state.dirty_flags |= STATE_CHANGED;
}

void set_win_state(WinData *win, int state)
{
	int old = win->state;
	win->state = (unsigned char)state;
	mark_state(win, old);
}

// Adds focus or selection to a window's state. The two combine: adding focus to SELECT_CONTEXT
// gives FOCUS_SELECT_CONTEXT. Any other flag replaces the whole state.
void add_win_state(WinData *win, int flag)
{
	int old = win->state;
	if (flag == FOCUS_CONTEXT)
		win->state = (old == SELECT_CONTEXT || old == FOCUS_SELECT_CONTEXT) ? FOCUS_SELECT_CONTEXT : FOCUS_CONTEXT;
	else if (flag == SELECT_CONTEXT)
		win->state = (old == FOCUS_CONTEXT || old == FOCUS_SELECT_CONTEXT) ? FOCUS_SELECT_CONTEXT : SELECT_CONTEXT;
	else
		win->state = (unsigned char)flag;
	mark_state(win, old);
}

// Takes focus or selection away and keeps the other one if both were set. With neither left, the
// state falls back to icon or plain according to win->iconified. Removing a flag that is not set
// leaves the state as it is.
void del_win_state(WinData *win, int flag)
{
	int rest = win->iconified ? ICON_CONTEXT : PLAIN_CONTEXT;
	if (flag == FOCUS_CONTEXT)
	{
		if (win->state == FOCUS_SELECT_CONTEXT)
			win->state = SELECT_CONTEXT;
		else if (win->state == FOCUS_CONTEXT)
			win->state = (unsigned char)rest;
	}
	else if (flag == SELECT_CONTEXT)
	{
		if (win->state == FOCUS_SELECT_CONTEXT)
			win->state = FOCUS_CONTEXT;
		else if (win->state == SELECT_CONTEXT)
			win->state = (unsigned char)rest;
	}
	if (win->button)
		win->button->drawn_state.dirty_flags |= STATE_CHANGED;
}

void set_win_picture(WinData *win, Pixmap picture, Pixmap mask, Pixmap alpha, unsigned int depth,
	unsigned int width, unsigned int height)
{
	if (win->button)
		win->button->drawn_state.dirty_flags |= PICTURE_CHANGED;
	// The former picture is remembered, not freed. The button goes on using its own copy in
	// drawn_state until draw_button takes over the new one.
	win->old_pic = win->pic;
	win->pic.picture = picture;
	win->pic.mask = mask;
	win->pic.alpha = alpha;
	win->pic.depth = depth;
	win->pic.width = width;
	win->pic.height = height;
}

// Builds the animation command with two rectangles of x, y, width and height: the start, then the
// end. Iconifying goes from the window's frame to the button box, and the other way round when it
// is undone. AnimCommand must not be null.
std::string anim_command_text(WinManager *man, WinData *win, int iconified, int abs_x, int abs_y, int w, int h,
	const rectangle *ref)
{
	// Fits the box to a shaded window, where the button itself is hidden. With ref at 100,50 and
	// size 200x20, a 40x24 box at 120,80 becomes 120 50 40 1: the height does not fit and becomes
	// 1, and y 80 lies past 70 and falls back to 50.
	if (ref)
	{
		if (w > ref->width)
			w = 1;
		if (h > ref->height)
			h = 1;
		if (abs_x < ref->x || abs_x > ref->x + ref->width)
			abs_x = ref->x;
		if (abs_y < ref->y || abs_y > ref->y + ref->height)
			abs_y = ref->y;
	}
	std::string frame = std::to_string(win->x) + " " + std::to_string(win->y) + " " + std::to_string(win->width) +
		" " + std::to_string(win->height);
	std::string box = std::to_string(abs_x) + " " + std::to_string(abs_y) + " " + std::to_string(w) + " " +
		std::to_string(h);
	return std::string(man->AnimCommand) + " " + (iconified ? frame + " " + box : box + " " + frame);
}

// Sends the manager's iconify animation command for the window's button.
static void send_anim_command(WinData *win, int iconified)
{
	WinManager *man = win->manager;
	Button *b = win->button;
	rectangle ref;
	const rectangle *refp = nullptr;

	// Needs a command, a window whose icon is suppressed, a button that already has a size, and a
	// manager window that is up. The caller has checked that the window has a button.
	if (man->AnimCommand == nullptr || man->AnimCommand[0] == '\0' || !win_flag(win, CWF_IS_ICON_SUPPRESSED) ||
		b->w <= 0 || b->h <= 0 || !man->window_up)
		return;
	if (man->flags.is_shaded)
	{
		// The manager's own window is looked up like any other; until its geometry is known there
		// is nothing to fit the box to, and no command is sent.
		WinData *r = id_to_win(man->theWindow);
		if (!r->geometry_set)
			return;
		ref = r->real_g;
		refp = &ref;
	}
	else if (man->swallowed)
	{
		if (man->swallower_win == 0)
			return;
		// Inside a swallowing window it is that window which may be shaded. Its geometry has to be
		// known in either case, but it limits the box only when the window is shaded.
		WinData *r = id_to_win(man->swallower_win);
		if (!r->geometry_set)
			return;
		if (win_flag(r, CWF_IS_WINDOW_SHADED))
		{
			ref = r->real_g;
			refp = &ref;
		}
	}
	int abs_x = 0, abs_y = 0;
	Window child;
	// The command needs screen positions, while the button's are relative to the manager's window.
	XTranslateCoordinates(theDisplay, man->theWindow, theRoot, b->x, b->y, &abs_x, &abs_y, &child);
	// Built without a fixed buffer: the library refuses a command longer than the protocol allows.
	std::string text = anim_command_text(man, win, iconified, abs_x, abs_y, b->w, b->h, refp);
	SendText(tarq_fd, text.c_str(), 0);
}

// Records whether a window is iconified. On becoming an icon only the flag changes, and
// draw_button turns a plain state into the icon look; on leaving it the state is built anew.
void set_win_iconified(WinData *win, int iconified)
{
	// The old value has to be compared before it is overwritten below, or the animation and the
	// mark would never happen.
	if (win->button && win->iconified != iconified)
	{
		send_anim_command(win, iconified);
		win->button->drawn_state.dirty_flags |= ICON_CHANGED;
	}
	win->iconified = (unsigned char)iconified;
	if (!iconified)
	{
		int old = win->state;
		// Starts from plain to drop the icon state, then adds selection and focus again from the
		// globals, so a window that holds both ends up with the combined state.
		win->state = PLAIN_CONTEXT;
		mark_state(win, old);
		if (win == globals.select_win)
			add_win_state(win, SELECT_CONTEXT);
		if (win == globals.focus_win)
			add_win_state(win, FOCUS_CONTEXT);
	}
}

// ---------------------------------------------------------------------------
// Button text.

char *make_display_string(WinData *win, const char *format, int len)
{
	static char buf[1024];
	int n = 0;

	// len counts the end mark: with 6, at most 5 characters are written, and "%c: %i" for class
	// XTerm gives just "XTerm". A length of 0 or one beyond the buffer means the full 1024.
	if (len < 1 || len > 1024)
		len = 1024;
	for (const char *p = format; *p && n < len - 1; p++)
	{
		if (*p != '%')
		{
			buf[n++] = *p;
			continue;
		}
		p++;
		// A percent sign at the very end is dropped; going on would step past the end of the
		// format.
		if (*p == '\0')
			break;
		const char *name = nullptr;
		switch (*p)
		{
		case 'c':
			name = win->classname;
			break;
		case 'i':
			name = win->visible_icon_name;
			break;
		case 'r':
			name = win->resname;
			break;
		case 't':
			name = win->visible_name;
			break;
		default:
			buf[n++] = *p;
			continue;
		}
		// A missing name adds nothing, and a long one is cut at the limit.
		for (; name && *name && n < len - 1; name++)
			buf[n++] = *name;
	}
	buf[n] = '\0';
	return buf;
}

// Rebuilds the button text from the manager's format and marks the button when the text differs.
void set_win_displaystring(WinData *win)
{
	WinManager *man = win->manager;

	if (man && win->button && win->button == man->tipped_button)
		tips_update_label(man);
	if (man == nullptr)
		return;
	// Names arrive one by one, so the text waits until all those the format uses are known. A null
	// name the format does not use is no obstacle.
	int dep = man->format_depend;
	if (((dep & CLASS_NAME) && !win->classname) || ((dep & ICON_NAME) && !win->visible_icon_name) ||
		((dep & TITLE_NAME) && !win->visible_name) || ((dep & RESOURCE_NAME) && !win->resname))
		return;
	// Building more text than fits would be wasted: width 200 and font width 8 give 27, room for
	// 26 characters. Before the window is up the length is 0, which means no such limit.
	int len = man->window_up && man->fontwidth > 0 ? man->geometry.width / man->fontwidth + 2 : 0;
	char *s = make_display_string(win, man->formatstring, len);
	// Equal text leaves the button unmarked, which saves a redraw.
	if (win->display_string && strcmp(s, win->display_string) == 0)
		return;
	copy_string(&win->display_string, s);
	if (win->button)
		win->button->drawn_state.dirty_flags |= STRING_CHANGED;
}

// ---------------------------------------------------------------------------
// Manager choice and filters.

int change_windows_manager(WinData *win)
{
	WinManager *oldman = win->manager;
	WinManager *newman = figure_win_manager(win);

	if (oldman && newman != oldman && win->button)
		delete_windows_button(win);
	win->manager = newman;
	set_win_displaystring(win);
	// Completeness is worked out before check_in_window, which gives buttons only to complete
	// windows.
	check_win_complete(win);
	check_in_window(win);
	return newman != oldman;
}

// Brings the button of a window in line with the manager's rules: it picks the manager, then
// inserts or deletes the button. Calling it again without a change does nothing to the button, so
// it can follow any event.
void check_in_window(WinData *win)
{
	if (win->complete)
	{
		WinManager *oldman = win->manager;
		WinManager *newman = figure_win_manager(win);
		if (oldman && newman != oldman && win->button)
		{
			oldman->we_are_drawing = 1;
			delete_windows_button(win);
		}
		win->manager = newman;
		set_win_displaystring(win);
	}
	WinManager *man = win->manager;
	if (!win->complete || man == nullptr)
		return;
	int is_transient = win_flag(win, CWF_IS_TRANSIENT);
	// Filters by kind of window: showonlyiconic drops windows that are not icons, shownoiconic
	// drops icons, and transients need showtransient.
	int shown = !(man->showonlyiconic && !win->iconified) && !(man->shownoiconic && win->iconified) &&
		!(!man->showtransient && is_transient);
	// Place, window list and focus decide the other half; both halves must hold for a button to
	// exist.
	int visible = win_in_viewport(win);
	if (man->usewinlist && win_flag(win, CWF_DO_WINDOW_LIST_SKIP))
		visible = 0;
	if (man->showonlyfocused && win->state != FOCUS_CONTEXT && win->state != FOCUS_SELECT_CONTEXT)
		visible = 0;
	if (!win->button && visible && shown)
	{
		insert_windows_button(win);
		// A manager's window is made when its first button needs it, but not before the window
		// list has arrived.
		if (!man->window_up && globals.got_window_list)
			create_manager_window(man->index);
	}
	else if (win->button && !(visible && shown))
	{
		delete_windows_button(win);
	}
}

// ---------------------------------------------------------------------------
// Drawing.

static int bw_only(void)
{
	return PictureUseBWOnly();
}

// Works out where icon and text go inside a button. It measures from the button's current box, so
// set_button_geometry must have run after a resize.
static void get_button_geometry(WinManager *man, Button *b, ButtonGeometry *g)
{
	WinData *win = b->drawn_state.win;

	g->button_x = b->x;
	g->button_y = b->y;
	g->button_w = b->w;
	g->button_h = b->h;
	if (man->draw_icons && win && win->pic.picture)
	{
		// The picture is limited to the button: with height 24, a 32x32 picture gets 24x20, starts
		// 4 pixels in and is centred, 2 pixels from the top.
		g->icon_w = (int)win->pic.width < g->button_h ? (int)win->pic.width : g->button_h;
		g->icon_h = g->button_h - 4 < (int)win->pic.height ? g->button_h - 4 : (int)win->pic.height;
		g->icon_x = g->button_x + 4;
		g->icon_y = g->button_y + (g->button_h - g->icon_h) / 2;
	}
	else
	{
		// Without a picture the icon is a square: box height 24 gives a side of 16 with a margin
		// of 4 on a button as high as the box.
		int side = man->geometry.boxheight - 8;
		int pad = (g->button_h - side) / 2;
		g->icon_w = g->icon_h = side;
		g->icon_x = g->button_x + pad;
		g->icon_y = g->button_y + pad;
	}
	// The text starts 2 pixels after the icon and ends 4 before the edge: an icon at 4 that is 16
	// wide puts it at 22, and a 150 wide button at x 0 leaves 124. At least 1 remains, so the
	// width never becomes zero or negative.
	g->text_x = g->icon_x + g->icon_w + 2;
	g->text_w = g->button_x + g->button_w - g->text_x - 4;
	if (g->text_w < 1)
		g->text_w = 1;
	g->text_h = man->fontheight;
	g->text_y = g->button_y + (g->button_h - man->fontheight) / 2;
	g->text_base = g->text_y + man->TButtonFont->ascent;
}

// Gives the x where the text starts and returns the x where its room ends, both in the manager's
// window. It uses the layout draw_button uses, so the two agree.
int button_text_room(WinManager *man, Button *b, int *text_x)
{
	ButtonGeometry g;
	get_button_geometry(man, b, &g);
	*text_x = g.text_x;
	return g.button_x + g.button_w - 4;
}

static void get_title_geometry(WinManager *man, ButtonGeometry *g)
{
	// The title sits in the first box, at 0,0, and has no icon; the zeros stand for both.
	memset(g, 0, sizeof(*g));
	g->button_w = man->geometry.boxwidth;
	g->button_h = man->geometry.boxheight;
	g->text_x = g->button_h / 2;
	g->text_w = g->button_w - (g->button_h / 2 + 4);
	if (g->text_w < 1)
		g->text_w = 1;
	g->text_h = man->fontheight;
	g->text_y = (g->button_h - man->fontheight) / 2;
	g->text_base = g->text_y + man->TButtonFont->ascent;
}

// Paints a rectangle in the background of a context. A pure ParentRelative background is left to
// the server by clearing the area, a tinted one is rendered from the colorset, and anything else
// is filled through the context's GC.
static void draw_button_background(WinManager *man, XRectangle r, int context)
{
	int cs = man->colorsets[context];
	// Also taken when the context has no background GC, so the fill below is not reached with
	// None.
	if (colorset_is_pure_parent_relative(cs) || man->backContext[context] == None)
	{
		XClearArea(theDisplay, man->theWindow, r.x, r.y, r.width, r.height, False);
	}
	else if (cs >= 0 && colorset_get(cs)->pixmap == ParentRelative)
	{
		SetRectangleBackground(theDisplay, man->theWindow, r.x, r.y, r.width, r.height, colorset_get(cs), Pdepth,
			man->backContext[context]);
	}
	else
	{
		XFillRectangle(theDisplay, man->theWindow, man->backContext[context], r.x, r.y, r.width, r.height);
	}
}

// Draws the icon part of a button, limited to the part being redrawn. It relies on the background
// having been painted before it.
static void iconify_box(WinManager *man, WinData *win, ButtonGeometry *g, int iconified, int context,
	XRectangle *bounding)
{
	XRectangle inter;
	if (!man->window_up)
		return;
	if (!trect_get_intersection(g->icon_x, g->icon_y, g->icon_w, g->icon_h, bounding->x, bounding->y,
			bounding->width, bounding->height, &inter))
		return;
	if (man->draw_icons && win->pic.picture)
	{
		// With draw_icons at 1, pictures mark iconified windows only; for other windows the place
		// is painted as background. Other nonzero values show the picture for both.
		if (man->draw_icons == 1 && !iconified)
		{
			draw_button_background(man, inter, context);
			return;
		}
		TarqRenderAttributes fra = {};
		int cs = man->colorsets[context];
		if (cs >= 0)
		{
			fra.mask |= PICT_DRAW_ICON_COLORSET;
			fra.colorset = colorset_get(cs);
		}
		fra.mask |= PICT_DRAW_DEST_IS_WINDOW;
		// The source offset keeps a partial redraw aligned: if the exposed part starts 5 pixels
		// into the icon, the picture is also read from its fifth pixel.
		PGraphicsRenderPicture(theDisplay, man->theWindow, &win->pic, &fra, man->theWindow,
			man->hiContext[context], None, None, inter.x - g->icon_x, inter.y - g->icon_y, inter.width,
			inter.height, inter.x, inter.y, inter.width, inter.height, False);
		return;
	}
	// In colour a raised or sunken square marks an icon, and other windows keep the bare
	// background. In black and white a filled circle does the same job.
	if (!bw_only())
	{
		if (iconified && man->relief_thickness != 0)
			do_relieve_rectangle(theDisplay, man->theWindow, g->icon_x, g->icon_y, g->icon_w - 1, g->icon_h - 1,
				man->reliefContext[context], man->shadowContext[context], man->relief_thickness, False);
		return;
	}
	if (iconified)
		XFillArc(theDisplay, man->theWindow, man->hiContext[context], g->icon_x, g->icon_y, (unsigned)g->icon_w,
			(unsigned)g->icon_h, 0, 360 * 64);
	else
		draw_button_background(man, inter, context);
}

// Picks the two GCs for a relief from the button style of a context. Returns 0 for a context or
// style out of range, and the caller then draws no relief. The range test comes first because
// state indexes buttonState.
static int get_gcs(WinManager *man, int state, int iconified, GC *context1, GC *context2)
{
	if (state < 0 || state >= NUM_CONTEXTS || man->buttonState[state] > BUTTON_EDGEDOWN)
	{
		ConsoleMessage("Internal error in get_gcs\n");
		return 0;
	}
	switch (man->buttonState[state])
	{
	case BUTTON_FLAT:
		*context1 = *context2 = man->flatContext[state];
		break;
	case BUTTON_UP:
	case BUTTON_EDGEUP:
		*context1 = man->reliefContext[state];
		*context2 = man->shadowContext[state];
		break;
	default:
		*context1 = man->shadowContext[state];
		*context2 = man->reliefContext[state];
		break;
	}
	// The manager can reverse the look for icons or for normal windows; swapping the two GCs turns
	// raised into sunken.
	if ((man->rev == REVERSE_ICON && iconified) || (man->rev == REVERSE_NORMAL && !iconified))
	{
		GC t = *context1;
		*context1 = *context2;
		*context2 = t;
	}
	return 1;
}

static void draw_relief(WinManager *man, int state, ButtonGeometry *g, GC c1, GC c2)
{
	int t = man->relief_thickness;
	int half = man->geometry.boxheight / 2 < man->geometry.boxwidth / 2 ? man->geometry.boxheight / 2
																		 : man->geometry.boxwidth / 2;
	// A relief thicker than half the box would overlap itself: thickness 20 in a 150x24 box is cut
	// to 12, and a negative one keeps its sign.
	if (abs(t) > man->geometry.boxheight / 2 || abs(t) > man->geometry.boxwidth / 2)
		t = t < 0 ? -half : half;
	ButtonState bs = man->buttonState[state];
	if (bs == BUTTON_FLAT || t == 0)
		return;
	int x = g->button_x, y = g->button_y, w = g->button_w, h = g->button_h;
	do_relieve_rectangle(theDisplay, man->theWindow, x, y, w - 1, h - 1, c1, c2, t, False);
	// The edge styles get a second relief 2 pixels further in with the GCs swapped. For a 150 wide
	// button the outer size is 149 and the inner one 145, which leaves 2 pixels on both sides.
	if (bs == BUTTON_EDGEUP || bs == BUTTON_EDGEDOWN)
		do_relieve_rectangle(theDisplay, man->theWindow, x + 2, y + 2, w - 5, h - 5, c2, c1, t, False);
}

// Draws text clipped to the text area within bounding, in the context's GC.
static void draw_text(WinManager *man, const char *text, ButtonGeometry *g, XRectangle *bounding, int context)
{
	XRectangle clip;
	if (text == nullptr || TwinString == nullptr)
		return;
	if (!trect_get_intersection(g->text_x, g->text_y, g->text_w, g->text_h, bounding->x, bounding->y,
			bounding->width, bounding->height, &clip))
		return;
	Region region = XCreateRegion();
	XUnionRectWithRegion(&clip, region, region);
	// An anti-aliased font is clipped by the region alone; the others draw through the GC.
	bool gc_clip = man->TButtonFont->tftf.tftfont == nullptr;
	if (gc_clip)
		XSetRegion(theDisplay, man->hiContext[context], region);
	// TwinString is shared by all drawing, so each field this call depends on is set here,
	// including clearing the colorset when the context has none.
	TwinString->str = (char *)text;
	TwinString->win = man->theWindow;
	TwinString->gc = man->hiContext[context];
	TwinString->x = g->text_x;
	TwinString->y = g->text_base;
	TwinString->flags.has_clip_region = 1;
	TwinString->clip_region = region;
	int cs = man->colorsets[context];
	if (cs >= 0)
	{
		TwinString->colorset = colorset_get(cs);
		TwinString->flags.has_colorset = 1;
	}
	else
	{
		TwinString->colorset = nullptr;
		TwinString->flags.has_colorset = 0;
	}
	TlocaleDrawString(theDisplay, man->TButtonFont, TwinString, 0);
	// The same GC draws icons too, so its clip must not outlive this text.
	if (gc_clip)
		XSetClipMask(theDisplay, man->hiContext[context], None);
	// The region is destroyed next, so the shared string must not keep pointing at it.
	TwinString->flags.has_clip_region = 0;
	TwinString->clip_region = None;
	XDestroyRegion(region);
}

// Paints the parts of the manager's window that no button covers. At most three rectangles arise:
// the rest of the unfilled row, the strip above or below the rows, and the strip right of the
// columns.
void clear_empty_region(WinManager *man)
{
	XRectangle rects[3];
	int num = 0;
	int n = man->buttons.num_windows;
	ManGeometry *g = &man->geometry;
	int c = (int)g->cols;

	// A shaped window is cut to its shape, so nothing empty is painted.
	if (man->shaped && TShapesSupported)
		return;
	// Also covers zero columns, which keeps n % c below from dividing by zero.
	if (n == 0 || g->rows * g->cols == 0)
	{
		rects[num++] = {0, 0, (unsigned short)g->width, (unsigned short)g->height};
	}
	else
	{
		int rows = num_visible_rows(n, c);
		// Buttons in the unfilled row; 0 means the last row is full. With 7 windows in 3 columns k
		// is 1, so the empty part starts one box width from the left.
		int k = n % c;
		if (g->dir & GROW_DOWN)
		{
			if (k != 0)
			{
				rects[num++] = {(short)(k * g->boxwidth), (short)((rows - 1) * g->boxheight),
					(unsigned short)(g->width - k * g->boxwidth), (unsigned short)g->boxheight};
			}
			int below = rows * g->boxheight;
			if (g->height > below)
				rects[num++] = {0, (short)below, (unsigned short)g->width, (unsigned short)(g->height - below)};
		}
		else
		{
			// When growing upwards the rows end at the bottom, so the free strip and the unfilled
			// row are at the top.
			int top = top_y_coord(man);
			if (top > 0)
				rects[num++] = {0, 0, (unsigned short)g->width, (unsigned short)top};
			if (k != 0)
				rects[num++] = {(short)(k * g->boxwidth), (short)top, (unsigned short)(g->width - k * g->boxwidth),
					(unsigned short)g->boxheight};
		}
		int right = c * g->boxwidth;
		if (g->width > right && num < 3)
			rects[num++] = {(short)right, 0, (unsigned short)(g->width - right), (unsigned short)g->height};
	}
	if (colorset_is_pure_parent_relative(man->colorsets[DEFAULT]))
	{
		for (int i = 0; i < num; i++)
		{
			if (rects[i].width > 0 && rects[i].height > 0)
				XClearArea(theDisplay, man->theWindow, rects[i].x, rects[i].y, rects[i].width, rects[i].height,
					False);
		}
	}
	else if (man->backContext[DEFAULT] != None && num > 0)
	{
		XFillRectangles(theDisplay, man->theWindow, man->backContext[DEFAULT], rects, num);
	}
}

// Draws a manager without windows: background, then the title box with its relief and text.
// Without a title the box background and text are left out.
void draw_empty_manager(WinManager *man)
{
	ButtonGeometry g;
	XRectangle all;

	clear_empty_region(man);
	get_title_geometry(man, &g);
	all = {0, 0, (unsigned short)g.button_w, (unsigned short)g.button_h};
	if (man->titlename && man->titlename[0])
		draw_button_background(man, all, TITLE_CONTEXT);
	if (!bw_only())
	{
		GC c1, c2;
		if (get_gcs(man, TITLE_CONTEXT, 0, &c1, &c2))
			draw_relief(man, TITLE_CONTEXT, &g, c1, c2);
	}
	draw_text(man, man->titlename, &g, &all, TITLE_CONTEXT);
}

// Draws one button if something about it changed or force is set. The changes are copied from the
// window into drawn_state first, and drawing uses those copies, so drawn_state describes what is
// on the screen.
void draw_button(WinManager *man, int button, int force)
{
	if (!man->window_up)
	{
		ConsoleMessage("draw_button: manager not up yet\n");
		return;
	}
	// Returns with the marks still set, so the button is drawn once drawing is allowed.
	if (!man->can_draw)
		return;
	Button *b = man->buttons.buttons[button];
	WinData *win = b->drawn_state.win;
	if (win == nullptr)
		return;
	// Button and window must point at each other; drawing a button whose window has moved on would
	// show the wrong look.
	if (win->button != b)
	{
		ConsoleMessage("Internal error in draw_button.\n");
		return;
	}
	DrawnState *d = &b->drawn_state;
	int flags = d->dirty_flags;
	// An exposure alone draws the exposed part; anything else that changed the button draws all of it (an
	// exposure and a change drawn together, as in a paced draw, would leave the rest of it as it was).
	int whole = force;
	if (flags & GEOMETRY_CHANGED)
	{
		ManGeometry *g = &man->geometry, *dg = &man->drawn_geometry;
		// Positions are compared relative to the gravity origin: a button that moved by 20
		// together with its origin still shows the right picture and needs no redraw.
		if (b->w != d->w || b->h != d->h || b->x - g->gravity_x != d->x - dg->gravity_x ||
			b->y - g->gravity_y != d->y - dg->gravity_y)
			whole = 1;
	}
	if (flags & STATE_CHANGED)
	{
		d->state = win->state;
		whole = 1;
	}
	if (flags & PICTURE_CHANGED)
	{
		d->pic = win->pic;
		whole = 1;
	}
	if ((flags & ICON_CHANGED) && d->iconified != win->iconified)
	{
		d->iconified = win->iconified;
		whole = 1;
	}
	if (flags & STRING_CHANGED)
	{
		// A copy of its own, so the drawn text stays valid when the window's text is replaced.
		copy_string(&d->display_string, win->display_string);
		whole = 1;
	}
	if (whole || (flags & REDRAW_BUTTON))
	{
		ButtonGeometry g;
		get_button_geometry(man, b, &g);
		XRectangle bounding;
		if (!whole && d->ew > 0 && d->eh > 0)
			bounding = {(short)d->ex, (short)d->ey, (unsigned short)d->ew, (unsigned short)d->eh};
		else
			bounding = {(short)b->x, (short)b->y, (unsigned short)b->w, (unsigned short)b->h};
		// A window that is iconified but neither focused nor selected may still have the plain
		// state; it gets the icon look here.
		int context = d->state;
		if (d->iconified && context == PLAIN_CONTEXT)
			context = ICON_CONTEXT;
		// The order matters: the background would wipe out icon, relief and text, so it comes
		// first.
		draw_button_background(man, bounding, context);
		iconify_box(man, win, &g, d->iconified, context, &bounding);
		if (!bw_only())
		{
			GC c1, c2;
			if (get_gcs(man, context, d->iconified, &c1, &c2))
				draw_relief(man, context, &g, c1, c2);
		}
		else if (context & 2)
		{
			XDrawRectangle(theDisplay, man->theWindow, man->hiContext[context], g.button_x + 2, g.button_y + 1,
				(unsigned)(g.button_w - 4), (unsigned)(g.button_h - 2));
		}
		draw_text(man, d->display_string, &g, &bounding, context);
	}
	// Marks, place and exposed part are settled together, even when nothing had to be drawn, so
	// the next call compares against this state.
	d->dirty_flags = 0;
	d->x = b->x;
	d->y = b->y;
	d->w = b->w;
	d->h = b->h;
	d->ew = d->eh = 0;
	// No flush of its own: a draw of the manager draws every button that shows, and a flush each cost the module
	// and the server a system call per button; what draws goes out at the end of the draw or of the event loop,
	// and the main loop flushes before it waits.
}

namespace {

// The part of the manager's window that lies on the screen, in the window's coordinates; true when the window is
// no larger than the screen and any of it may show. A manager of thousands of windows runs far past the screen's
// edge: its buttons out there are not drawn (each draw of the burst that took the windows down drew them all),
// and they keep their marks. Should the window move, the server exposes what comes into view, and that is drawn.
bool shown_part(WinManager *man, XRectangle *shown)
{
	int sw = DisplayWidth(theDisplay, theScreen), sh = DisplayHeight(theDisplay, theScreen);
	if (man->geometry.width <= sw && man->geometry.height <= sh)
		return true;
	int x, y;
	Window child;
	// The window's origin in root coordinates, negated, is the screen's corner in window
	// coordinates: a window at y -300 shows from y 300 on. The values are held within a short
	// before the cast. *shown is filled in only on the way to returning false.
	if (!XTranslateCoordinates(theDisplay, man->theWindow, theRoot, 0, 0, &x, &y, &child))
		return true;
	*shown = {(short)std::clamp(-x, -32768, 32767), (short)std::clamp(-y, -32768, 32767), (unsigned short)sw,
		(unsigned short)sh};
	return false;
}

// True when a colorset of the manager has a picture background, which is made to the manager's or the buttons'
// size.
bool backgrounds_follow_size(WinManager *man)
{
	for (int i = 0; i < NUM_CONTEXTS; i++)
	{
		int cs = man->colorsets[i];
		// ParentRelative is not zero either, so such a colorset counts as well.
		if (cs >= 0 && colorset_get(cs)->pixmap)
			return true;
	}
	return false;
}

} // namespace

// Brings a manager's window up to date in a fixed order: exposures become marks, the size is
// settled, buttons get their places, empty parts are painted, and then the buttons that need it
// are drawn. Called too early it returns with all marks kept.
void draw_manager(WinManager *man)
{
	int force = 0, geometry = 0;

	// Nothing is drawn before the window manager has reparented the window: it may still move it.
	if (!man->window_up || !man->can_draw)
		return;
	if (man->exposed.width > 0)
	{
		man_exposed(man, man->exposed);
		man->exposed = {0, 0, 0, 0};
	}
	// Remembered now because resizing and drawing follow, while the flags are cleared before the
	// buttons are drawn.
	int redraw_all = man->dirty_flags & REDRAW_MANAGER;
	// While the window is shaded a resize is put off; once it is unshaded the resize is made up
	// for here and everything is drawn.
	if (!man->flags.is_shaded && man->flags.needs_resize_after_unshade)
	{
		resize_manager(man, 1);
		man->flags.needs_resize_after_unshade = 0;
		geometry = force = 1;
	}
	else if (redraw_all || (man->buttons.dirty_flags & NUM_WINDOWS_CHANGED))
	{
		// A window come or gone moves only the buttons after it: the window keeps what it shows at its top left
		// edge, so a button whose place, size and look are the ones drawn is left as it is (each window of a
		// storm drew every button shown twice). Backgrounds made to the manager's size are made anew, and all
		// is drawn over them.
		resize_manager(man, redraw_all);
		geometry = 1;
		force = redraw_all || backgrounds_follow_size(man);
	}
	if (redraw_all || (man->dirty_flags & MAPPING_CHANGED))
		force = 1;
	if (TShapesSupported && man->shaped && (redraw_all || (man->dirty_flags & SHAPE_CHANGED)))
	{
		// The drawn outline and the clip take the same rectangles, so that nothing is painted
		// outside the shape.
		XShapeCombineRectangles(theDisplay, man->theWindow, ShapeBounding, 0, 0, man->shape.rects,
			man->shape.num_rects, ShapeSet, Unsorted);
		XShapeCombineRectangles(theDisplay, man->theWindow, ShapeClip, 0, 0, man->shape.rects, man->shape.num_rects,
			ShapeSet, Unsorted);
		geometry = 1;
	}
	if (redraw_all || (man->dirty_flags & GEOMETRY_CHANGED))
		geometry = 1;
	if (geometry)
	{
		// Places are set for all buttons before any is drawn, as draw_button compares them with
		// the drawn ones.
		for (int i = 0; i < man->buttons.num_windows; i++)
			set_button_geometry(man, man->buttons.buttons[i]);
	}
	if (force || geometry)
	{
		clear_empty_region(man);
		if (colorset_is_pure_parent_relative(man->colorsets[DEFAULT]))
			force = 1;
	}
	man->dirty_flags = 0;
	man->buttons.dirty_flags = 0;
	man->buttons.drawn_num_buttons = man->buttons.num_buttons;
	man->buttons.drawn_num_windows = man->buttons.num_windows;
	if (man->buttons.num_windows == 0)
	{
		if (force)
			draw_empty_manager(man);
	}
	else
	{
		XRectangle shown;
		bool all_may_show = shown_part(man, &shown);
		for (int i = 0; i < man->buttons.num_buttons; i++)
		{
			Button *b = man->buttons.buttons[i];
			// Two rectangles overlap when each one starts before the other ends, in both
			// directions; buttons that only touch the edge of the screen are left out.
			if (all_may_show || (b->x < shown.x + shown.width && shown.x < b->x + b->w &&
									b->y < shown.y + shown.height && shown.y < b->y + b->h))
				draw_button(man, i, force);
		}
	}
	// Kept after drawing as the reference for the gravity comparison in draw_button at the next
	// draw.
	man->drawn_geometry = man->geometry;
	XFlush(theDisplay);
}

void draw_managers(void)
{
	for (int i = 0; i < globals.num_managers; i++)
		draw_manager(&globals.managers[i]);
}

// The mark stays set if the manager cannot be drawn yet, so the full redraw happens at the first
// draw that goes through.
void force_manager_redraw(WinManager *man)
{
	man->dirty_flags |= REDRAW_MANAGER;
	draw_manager(man);
}

// Collects exposures until the next draw_manager, which handles them as one. They are joined into
// the box around both: 0,0 10x10 and 50,20 10x10 become 0,0 60x30. A width of 0 means none is
// waiting.
void note_exposure(WinManager *man, const rectangle &ex)
{
	if (ex.width <= 0 || ex.height <= 0)
		return;
	rectangle &e = man->exposed;
	if (e.width <= 0)
	{
		e = ex;
		return;
	}
	// The far edges are computed before e.x and e.y change, because they depend on the old values.
	int x2 = std::max(e.x + e.width, ex.x + ex.width), y2 = std::max(e.y + e.height, ex.y + ex.height);
	e.x = std::min(e.x, ex.x);
	e.y = std::min(e.y, ex.y);
	e.width = x2 - e.x;
	e.height = y2 - e.y;
}

// Marks the buttons an exposed area touches and notes which part of each one to redraw; the
// drawing itself is left to draw_button. Without windows the title is drawn at once.
void man_exposed(WinManager *man, const rectangle &ex)
{
	int cs = man->colorsets[DEFAULT];

	if (cs >= 0 && colorset_get(cs)->pixmap == ParentRelative)
		clear_empty_region(man);
	if (man->buttons.num_windows == 0)
	{
		draw_empty_manager(man);
		return;
	}
	for (int i = 0; i < man->buttons.num_windows; i++)
	{
		Button *b = man->buttons.buttons[i];
		// The box comes from the button's index in the grid and not from the button's own place,
		// which draw_manager may not have updated yet.
		rectangle box = {index_to_col(man, i) * man->geometry.boxwidth, index_to_row(man, i) * man->geometry.boxheight,
			man->geometry.boxwidth, man->geometry.boxheight};
		XRectangle inter;
		if (tarqrect_do_rectangles_intersect(&box, &ex) &&
			trect_get_intersection(box.x, box.y, box.width, box.height, ex.x, ex.y, ex.width, ex.height, &inter))
		{
			DrawnState *d = &b->drawn_state;
			// First exposure since the last draw: the part is set anew. With the mark set and an
			// empty part, the whole button is already due, and narrowing it would lose the rest.
			if (!(d->dirty_flags & REDRAW_BUTTON))
			{
				d->ex = inter.x;
				d->ey = inter.y;
				d->ew = inter.width;
				d->eh = inter.height;
			}
			else if (d->ew > 0 && d->eh > 0)
			{
				// exposed again before it was drawn: both parts are drawn
				int x2 = std::max(d->ex + d->ew, inter.x + inter.width);
				int y2 = std::max(d->ey + d->eh, inter.y + inter.height);
				d->ex = std::min(d->ex, (int)inter.x);
				d->ey = std::min(d->ey, (int)inter.y);
				d->ew = x2 - d->ex;
				d->eh = y2 - d->ey;
			}
			// else the whole button is to be drawn already
			d->dirty_flags |= REDRAW_BUTTON;
		}
	}
}

// Redraws what shows the background behind the window, for when that background changed or, with
// only_moved, when just the window's place did. Buttons with an opaque background are passed over
// unless the default is a tinted ParentRelative one. The result is always 0.
int draw_transparent_buttons(WinManager *man, int only_moved)
{
	int dcs = man->colorsets[DEFAULT];
	int default_tinted_pr = dcs >= 0 && colorset_get(dcs)->pixmap == ParentRelative && colorset_get(dcs)->tint_percent > 0;

	if (colorset_is_transparent(dcs))
		clear_empty_region(man);
	if (man->buttons.num_windows == 0)
	{
		if (colorset_is_transparent(man->colorsets[TITLE_CONTEXT]) || default_tinted_pr)
			draw_empty_manager(man);
		return 0;
	}
	for (int i = 0; i < man->buttons.num_windows; i++)
	{
		Button *b = man->buttons.buttons[i];
		// The context is chosen as in draw_button, from the drawn state, so the colorset tested is
		// the one on the screen.
		int context = b->drawn_state.state;
		if (b->drawn_state.iconified && context == PLAIN_CONTEXT)
			context = ICON_CONTEXT;
		int cs = man->colorsets[context];
		if (!(colorset_is_transparent(cs) || default_tinted_pr))
			continue;
		int root_type = cs >= 0 && colorset_get(cs)->pixmap && colorset_get(cs)->pixmap != ParentRelative &&
			(colorset_get(cs)->pixmap_type == PIXMAP_ROOT_TINTED || colorset_get(cs)->pixmap_type == PIXMAP_ROOT_PLAIN);
		// After a mere move, a button is redrawn when the default colorset is transparent or its
		// own background is made from the root picture, which has to line up with the new place.
		if (only_moved && !colorset_is_transparent(dcs) && !root_type)
			continue;
		// With force 0, draw_button would skip a button that has no mark.
		b->drawn_state.dirty_flags |= REDRAW_BUTTON;
		draw_button(man, i, 0);
	}
	return 0;
}
