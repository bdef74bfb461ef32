// Icon manager X side: the display, each manager's colours, fonts, graphics contexts, backgrounds and window, and the X event loop.
#include "iconman.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Parse.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "PictureGraphics.h"
#include "TEvent.h"
#include "TRender.h"
#include "TScreen.h"
#include "XError.h"
#include "XUtil.h"

// Null until init_display opens the connection; tips_cancel and iconify, which can run without a
// display, test it first.
Display *theDisplay = nullptr;
int theScreen = 0;
Window theRoot = None;
static Atom _XA_WM_DEL_WIN = None;

// Progress of a transient manager's pointer grab. map_manager only asks for it, because X refuses
// a grab on a window that is not yet viewable; grab_pointer takes it at a later Expose or
// MapNotify.
enum
{
	NOT_GRABBED = 0,
	NEED_TO_GRAB = 1,
	HAVE_GRABBED = 2
};
// One state serves all managers, as a client holds the pointer once.
static int grab_state = NOT_GRABBED;

// ---------------------------------------------------------------------------
// Colorset kinds.

int colorset_is_transparent(int cs)
{
	// Any negative number means the context has no colorset of its own. That includes -2, which
	// borrows the colours of DEFAULT, so a caller who wants the borrowed set must pass that set's
	// number.
	if (cs < 0)
		return 0;
	colorset_t *c = colorset_get(cs);
	// What such a background shows depends on where the window lies over the root, so
	// configure_event has to renew it after a move as well as after a resize.
	return c->pixmap == ParentRelative ||
		(c->pixmap != None && (c->pixmap_type == PIXMAP_ROOT_TINTED || c->pixmap_type == PIXMAP_ROOT_PLAIN));
}

// Tells whether the server can paint the background from the parent window unaided.
// configure_event then skips making a new pixmap; a tint above 0 rules this out, since the tinted
// picture has to be computed.
int colorset_is_pure_parent_relative(int cs)
{
	if (cs < 0)
		return 0;
	colorset_t *c = colorset_get(cs);
	return c->pixmap == ParentRelative && c->tint_percent == 0;
}

// ---------------------------------------------------------------------------
// Display.

int handle_error(Display *dpy, XErrorEvent *ev)
{
	// Windows and pixmaps that belong to other clients can vanish before a request naming them
	// reaches the server, so errors about missing ones are ignored. An extension's error codes
	// start at a base the server assigns at run time, hence the sum.
	if (ev->error_code == BadWindow || ev->error_code == BadPixmap || ev->error_code == BadDrawable ||
		ev->error_code == TRenderGetErrorCodeBase() + 1)
		return 0;
	PrintXErrorAndCoredump(dpy, ev, MyName);
}

// Must run before anything else here that talks to the server. The error handler is set straight
// after the connection opens so that it covers all later requests, and x_fd is set for waiting on
// X events beside the pipe from tarq.
void init_display(void)
{
	theDisplay = XOpenDisplay("");
	if (theDisplay == nullptr)
	{
		ConsoleMessage("Can't open display: %s\n", XDisplayName(""));
		// The code below uses the display without another test, so it relies on ShutMeDown not
		// returning.
		ShutMeDown(1);
	}
	XSetErrorHandler(handle_error);
	_XA_WM_DEL_WIN = XInternAtom(theDisplay, "WM_DELETE_WINDOW", False);
	tlib_init_graphics(theDisplay);
	TTipsInit(theDisplay);
	x_fd = XConnectionNumber(theDisplay);
	theScreen = DefaultScreen(theDisplay);
	theRoot = RootWindow(theDisplay, theScreen);
}

// ---------------------------------------------------------------------------
// Colours and the start geometry of a manager.

int lookup_color(const char *name, Pixel *result)
{
	*result = GetSimpleColor(name);
	// The result is 1 whatever the name, so X_init_manager takes a context's default colour only
	// when no colour name is configured for it.
	return 1;
}

int load_default_context_fore(WinManager *man, int context)
{
	return lookup_color(contextDefaults[context].forecolor[bw_only_index()], &man->forecolor[context]);
}

int load_default_context_back(WinManager *man, int context)
{
	return lookup_color(contextDefaults[context].backcolor[bw_only_index()], &man->backcolor[context]);
}

// Turns a manager's options into colours, font, start geometry and gravity, without making a
// window. It needs the display open and the options read; create_manager_window later builds the
// window and its graphics contexts from what is stored here.
void X_init_manager(int man_id)
{
	WinManager *man = &globals.managers[man_id];
	ManGeometry *g = &man->geometry;

	// Without a geometry option the manager is one column wide, and the 0 rows are turned into
	// vertical growth further down.
	g->cols = 1;
	g->rows = 0;
	man->gravity = NorthWestGravity;
	man->select_button = nullptr;
	man->cursor_in_window = 0;
	man->sizehints_flags = 0;

	man->TButtonFont = TlocaleLoadFont(theDisplay, man->fontname, MyName);
	if (man->TButtonFont == nullptr)
	{
		ConsoleMessage("Can't get font, exiting\n");
		ShutMeDown(1);
	}
	man->tips_conf->Tfont = TlocaleLoadFont(theDisplay, man->tips_fontname, MyName);

	int bw = PictureUseBWOnly();
	for (int i = 0; i < NUM_CONTEXTS; i++)
	{
		// recreate_background frees any pixmap that is neither None nor ParentRelative, so the
		// field has to start as None.
		man->pixmap[i] = None;
		int c = man->colorsets[i];
		// A context set to -2 follows DEFAULT. With DEFAULT on colorset 3, a context at -2 also
		// gets set 3, while one at -1 gets none and falls back to its named or built-in colours.
		colorset_t *cs = c >= 0 ? colorset_get(c) : (c == -2 && man->colorsets[DEFAULT] >= 0)
				? colorset_get(man->colorsets[DEFAULT])
				: nullptr;
		if (cs)
		{
			man->backcolor[i] = cs->bg;
			man->forecolor[i] = cs->fg;
		}
		else
		{
			if (!(man->backColorName[i] && lookup_color(man->backColorName[i], &man->backcolor[i])) &&
				!load_default_context_back(man, i))
				ConsoleMessage("Can't load %s background color\n", contextDefaults[i].name);
			if (!(man->foreColorName[i] && lookup_color(man->foreColorName[i], &man->forecolor[i])) &&
				!load_default_context_fore(man, i))
				ConsoleMessage("Can't load %s foreground color\n", contextDefaults[i].name);
		}
		// On a black and white display the relief colours stay unset; create_manager_window makes
		// no relief or shadow context there either.
		if (!bw)
		{
			if (cs)
			{
				man->shadowcolor[i] = cs->shadow;
				man->hicolor[i] = cs->hilite;
			}
			else
			{
				man->shadowcolor[i] = GetShadow(man->backcolor[i]);
				man->hicolor[i] = GetHilite(man->backcolor[i]);
			}
		}
	}
	man->fontheight = man->TButtonFont->height;
	man->fontwidth = TlocaleTextWidth(man->TButtonFont, (char *)".", 1);

	g->boxwidth = 200;
	// Four pixels more than the font height, the default when no usable button height is given.
	g->boxheight = man->fontheight + 4;
	g->dir = 0;
	if (man->button_geometry_str)
	{
		int x = 0, y = 0;
		unsigned int w = 0, h = 0;
		int mask = ParseGeometry(man->button_geometry_str, &x, &y, &w, &h);
		if (mask & WidthValue)
			g->boxwidth = (int)w;
		// A height too small for the font is ignored. With a font height of 12, a height of 10
		// leaves the default of 16, while 20 is taken.
		if ((mask & HeightValue) && h >= (unsigned)man->fontheight)
			g->boxheight = (int)h;
	}
	// A zero button width would give a zero-width window, which X refuses.
	if (g->boxwidth < 1)
		g->boxwidth = 1;

	tscreen_scr_arg arg = {};
	TScreenGetScrRect(&arg, TSCREEN_PRIMARY, &man->managed_g.x, &man->managed_g.y, &man->managed_g.width,
		&man->managed_g.height);
	g->x = man->managed_g.x;
	g->y = man->managed_g.y;

	// Kept outside the block because the sign of the offsets is needed again once the window's
	// size is known.
	int mask = 0;
	if (man->geometry_str)
	{
		int x = 0, y = 0;
		unsigned int cols = 1, rows = 0;
		tscreen_scr_t screen = TSCREEN_PRIMARY;
		// The two sizes in this geometry count columns and rows, not pixels; the offsets are
		// pixels relative to the chosen screen.
		mask = TScreenParseGeometryWithScreen(man->geometry_str, &x, &y, &cols, &rows, &screen);
		TScreenGetScrRect(&arg, screen, &man->managed_g.x, &man->managed_g.y, &man->managed_g.width,
			&man->managed_g.height);
		if (mask & WidthValue)
			g->cols = cols;
		if (mask & HeightValue)
			g->rows = rows;
		if (mask & XValue)
			g->x = man->managed_g.x + x;
		else
			g->x = man->managed_g.x;
		if (mask & YValue)
			g->y = man->managed_g.y + y;
		else
			g->y = man->managed_g.y;
		// A position given by the user fixes one corner of the window. A negative x offset is
		// measured from the right edge, so the window grows to the left; a negative y offset makes
		// it grow upwards.
		if (mask & (XValue | YValue))
		{
			man->sizehints_flags |= USPosition;
			g->dir |= (mask & XNegative) ? GROW_LEFT : GROW_RIGHT;
			g->dir |= (mask & YNegative) ? GROW_UP : GROW_DOWN;
		}
	}
	// A zero marks the direction that is free to grow, and becomes 1 as the start size. So 2x0
	// gives two columns growing vertically, 0x1 gives one row growing horizontally, and 2x5 sets
	// GROW_FIXED, where configure_event derives the rows from the window's height.
	if (g->rows == 0 && g->cols == 0)
	{
		// The window could never show anything: a start-up failure.
		ConsoleMessage("You specified a 0x0 window\n");
		ShutMeDown(1);
	}
	else if (g->rows == 0)
	{
		g->dir |= GROW_VERT;
		g->rows = 1;
	}
	else if (g->cols == 0)
	{
		g->dir |= GROW_HORIZ;
		g->cols = 1;
	}
	else
	{
		g->dir |= GROW_HORIZ | GROW_FIXED;
	}
	// the window is no larger than X allows: columns or rows past that are left out
	if (g->cols > (unsigned)(PARSE_X_SIZE_MAX / g->boxwidth))
		g->cols = std::max(1, PARSE_X_SIZE_MAX / g->boxwidth);
	if (g->rows > (unsigned)(PARSE_X_SIZE_MAX / g->boxheight))
		g->rows = std::max(1, PARSE_X_SIZE_MAX / g->boxheight);
	g->width = (int)g->cols * g->boxwidth;
	g->height = (int)g->rows * g->boxheight;
	// This has to wait for the final width. On a screen 1920 wide starting at 0, with an offset of
	// -10 and a window 200 wide, x goes from -10 to 1710, which leaves 10 pixels at the right
	// edge.
	if (mask & XNegative)
		g->x += man->managed_g.width - g->width;
	if (mask & YNegative)
		g->y += man->managed_g.height - g->height;

	// A transient manager opens at the pointer, replacing any configured position, and is bounded
	// by the screen that holds the pointer. If the query fails, it opens at 0,0.
	if (globals.transient)
	{
		Window root, child;
		int rx = 0, ry = 0, wx, wy;
		unsigned int m;
		if (!TQueryPointer(theDisplay, theRoot, &root, &child, &rx, &ry, &wx, &wy, &m))
			rx = ry = 0;
		g->x = rx;
		g->y = ry;
		arg.xypos.x = rx;
		arg.xypos.y = ry;
		TScreenGetScrRect(&arg, TSCREEN_XYPOS, &man->managed_g.x, &man->managed_g.y, &man->managed_g.width,
			&man->managed_g.height);
		g->dir |= GROW_DOWN | GROW_RIGHT;
		man->sizehints_flags |= USPosition;
	}

	// The gravity names the corner that stays put while the window grows: down and right keeps the
	// north-west corner, up and left the south-east one. Down and right is tested first, so it
	// wins for a transient manager whose geometry also set other directions.
	if (man->sizehints_flags & USPosition)
	{
		int d = g->dir;
		if ((d & GROW_DOWN) && (d & GROW_RIGHT))
			man->gravity = NorthWestGravity;
		else if ((d & GROW_DOWN) && (d & GROW_LEFT))
			man->gravity = NorthEastGravity;
		else if ((d & GROW_UP) && (d & GROW_RIGHT))
			man->gravity = SouthWestGravity;
		else if ((d & GROW_UP) && (d & GROW_LEFT))
			man->gravity = SouthEastGravity;
		else
			ConsoleMessage("Internal error in X_init_manager\n");
	}
	else
	{
		g->dir |= GROW_DOWN | GROW_RIGHT;
		man->gravity = NorthWestGravity;
	}
}

// ---------------------------------------------------------------------------
// Backgrounds.

void recreate_background(WinManager *man, Contexts i)
{
	// Contexts without a colorset of their own, -1 and -2 alike, keep what they have. For the rest
	// this renews the pixmap and the fill style of the background context, and for DEFAULT the
	// window's background too.
	int c = man->colorsets[i];
	if (c < 0)
		return;
	colorset_t *cs = colorset_get(c);
	// ParentRelative is a special value and no pixmap of ours, so it must not be freed.
	if (man->pixmap[i] != None && man->pixmap[i] != ParentRelative)
		XFreePixmap(theDisplay, man->pixmap[i]);
	man->pixmap[i] = None;
	if ((i == DEFAULT && cs->pixmap) ||
		(colorset_is_transparent(c) && cs->pixmap != ParentRelative && cs->tint_percent > 0))
	{
		// This pixmap covers the whole window, so it goes out of date whenever the window's size
		// changes.
		man->pixmap[i] = CreateBackgroundPixmap(theDisplay, man->theWindow, man->geometry.width, man->geometry.height,
			cs, Pdepth, man->backContext[i], False);
		if (man->backContext[i])
		{
			XSetTile(theDisplay, man->backContext[i], man->pixmap[i]);
			XSetFillStyle(theDisplay, man->backContext[i], FillTiled);
		}
		if (i == DEFAULT)
			XSetWindowBackgroundPixmap(theDisplay, man->theWindow, man->pixmap[i]);
	}
	else if (cs->pixmap == None || (cs->pixmap == ParentRelative && cs->tint_percent > 0))
	{
		if (man->backContext[i])
			XSetFillStyle(theDisplay, man->backContext[i], FillSolid);
		if (i == DEFAULT)
			XSetWindowBackground(theDisplay, man->theWindow, man->backcolor[DEFAULT]);
	}
	else
	{
		// Other contexts paint single buttons, so a tile the size of one button is enough.
		man->pixmap[i] = CreateBackgroundPixmap(theDisplay, man->theWindow, man->geometry.boxwidth,
			man->geometry.boxheight, cs, Pdepth, man->backContext[i], False);
		if (man->backContext[i])
		{
			XSetTile(theDisplay, man->backContext[i], man->pixmap[i]);
			XSetFillStyle(theDisplay, man->backContext[i], FillTiled);
		}
	}
}

// Renews the backgrounds made from the root image after the window has moved or changed size. It
// starts at 1 because configure_event renews DEFAULT itself, and it passes over contexts that have
// no background context yet.
void recreate_transparent_bgs(WinManager *man)
{
	for (int i = 1; i < NUM_CONTEXTS; i++)
	{
		int c = man->colorsets[i];
		if (c < 0 || !man->backContext[i])
			continue;
		colorset_t *cs = colorset_get(c);
		if (cs->pixmap && cs->pixmap != ParentRelative &&
			(cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN))
			recreate_background(man, (Contexts)i);
	}
}

// Takes over new colours for colorset n, as called from handle_config_info once the set is loaded.
// A context is affected if it uses n itself or follows a DEFAULT that does.
void change_colorset(int n)
{
	for (int m = 0; m < globals.num_managers; m++)
	{
		WinManager *man = &globals.managers[m];
		bool touched = false;
		for (int i = 0; i < NUM_CONTEXTS; i++)
		{
			if (!(man->colorsets[i] == n || (man->colorsets[i] == -2 && man->colorsets[DEFAULT] == n)))
				continue;
			touched = true;
			colorset_t *cs = colorset_get(n);
			man->backcolor[i] = cs->bg;
			man->forecolor[i] = cs->fg;
			man->shadowcolor[i] = cs->shadow;
			man->hicolor[i] = cs->hilite;
			// Before create_manager_window has made the graphics contexts, storing the colours is
			// enough, since it reads them when it makes the contexts.
			if (!man->hiContext[i] || !man->flatContext[i] || !man->reliefContext[i] || !man->shadowContext[i])
				continue;
			if (man->backContext[i])
				XSetForeground(theDisplay, man->backContext[i], cs->bg);
			XSetForeground(theDisplay, man->hiContext[i], cs->fg);
			// The flat context has the two colours swapped compared with the text, just as
			// create_manager_window sets it up.
			XSetBackground(theDisplay, man->flatContext[i], cs->fg);
			XSetForeground(theDisplay, man->flatContext[i], cs->bg);
			if (!PictureUseBWOnly())
			{
				XSetBackground(theDisplay, man->reliefContext[i], cs->bg);
				XSetForeground(theDisplay, man->reliefContext[i], cs->hilite);
				XSetBackground(theDisplay, man->shadowContext[i], cs->bg);
				XSetForeground(theDisplay, man->shadowContext[i], cs->shadow);
			}
			recreate_background(man, (Contexts)i);
		}
		// One redraw per manager, after all its contexts are up to date.
		if (touched)
			force_manager_redraw(man);
		if (man->tips_conf->colorset == n)
			TTipsColorsetChanged(theDisplay, n);
	}
}

// ---------------------------------------------------------------------------
// Manager windows.

WinManager *find_windows_manager(Window w)
{
	for (int i = 0; i < globals.num_managers; i++)
	{
		// theWindow means nothing until create_manager_window has set window_up. Packet handlers
		// such as window_shade also use a null result to pass over windows that are not managers.
		if (globals.managers[i].window_up && globals.managers[i].theWindow == w)
			return &globals.managers[i];
	}
	return nullptr;
}

void set_window_properties(Window win, char *name, char *icon, XSizeHints *sizehints)
{
	XTextProperty win_name, win_icon;
	XWMHints wmhints = {};
	XClassHint classhints;

	if (XStringListToTextProperty(&name, 1, &win_name) == 0)
	{
		ConsoleMessage("%s: cannot allocate window name.\n", MyName);
		return;
	}
	if (XStringListToTextProperty(&icon, 1, &win_icon) == 0)
	{
		ConsoleMessage("%s: cannot allocate window icon.\n", MyName);
		XFree(win_name.value);
		return;
	}
	wmhints.flags = StateHint;
	wmhints.initial_state = NormalState;
	classhints.res_name = MyName;
	classhints.res_class = (char *)"TarqIconMan";
	// The server receives copies of the properties, so both texts can be freed right after this
	// call.
	XSetWMProperties(theDisplay, win, &win_name, &win_icon, nullptr, 0, sizehints, &wmhints, &classhints);
	XFree(win_name.value);
	XFree(win_icon.value);
}

void map_manager(WinManager *man)
{
	// A manager of height 0 stays unmapped, since X has no windows of zero height. The mapped flag
	// makes repeated calls harmless.
	if (!man->window_mapped && man->geometry.height > 0)
	{
		XMapWindow(theDisplay, man->theWindow);
		set_manager_window_mapping(man, 1);
		XFlush(theDisplay);
		if (globals.transient)
			grab_state = NEED_TO_GRAB;
	}
}

void unmap_manager(WinManager *man)
{
	if (man->window_mapped)
	{
		XUnmapWindow(theDisplay, man->theWindow);
		set_manager_window_mapping(man, 0);
		XFlush(theDisplay);
	}
}

// Makes the window, its graphics contexts and its backgrounds from what X_init_manager stored. It
// runs for each manager when tarq's window list ends; a second list finds window_up set and
// changes nothing.
void create_manager_window(int man_id)
{
	WinManager *man = &globals.managers[man_id];
	ManGeometry *g = &man->geometry;

	if (man->window_up)
		return;
	// The size comes first because both the hints and the window are made from it.
	size_manager(man);

	XSizeHints hints = {};
	hints.flags = man->sizehints_flags | PMinSize | PMaxSize | PResizeInc | PBaseSize | PWinGravity;
	hints.x = g->x;
	hints.y = g->y;
	hints.width = g->width;
	hints.height = g->height;
	hints.base_width = hints.base_height = 0;
	hints.width_inc = hints.height_inc = 1;
	hints.min_width = 0;
	hints.max_width = man->managed_g.width;
	// A fixed grid may be resized in height, down to one button. Otherwise minimum and maximum are
	// the same, so the window manager leaves the height to the module.
	if (g->dir & GROW_FIXED)
	{
		hints.min_height = g->boxheight;
		hints.max_height = man->managed_g.height;
	}
	else
	{
		hints.min_height = hints.max_height = g->height;
	}
	hints.win_gravity = man->gravity;

	XSetWindowAttributes attr = {};
	unsigned long mask = CWBackPixmap | CWBorderPixel | CWBitGravity | CWBackingStore | CWColormap | CWEventMask;
	attr.background_pixmap = None;
	// Border pixel and colormap are given explicitly because X rejects a window whose depth or
	// visual differs from its parent's if these are left to be inherited.
	attr.border_pixel = man->forecolor[DEFAULT];
	attr.bit_gravity = man->gravity;
	attr.backing_store = WhenMapped;
	attr.colormap = Pcmap;
	// A transient manager acts when the button is let go, like a menu, so it listens for the
	// release instead of the press.
	attr.event_mask = KeyPressMask | EnterWindowMask | LeaveWindowMask | PointerMotionMask | ExposureMask |
		StructureNotifyMask | (globals.transient ? ButtonReleaseMask : ButtonPressMask);

	tscreen_scr_t scr = TSCREEN_GLOBAL;
	tscreen_scr_arg arg = {};
	if (man->res == SHOW_SCREEN || man->res == NO_SHOW_SCREEN)
	{
		arg.xypos.x = g->x;
		arg.xypos.y = g->y;
		scr = TSCREEN_XYPOS;
	}
	TScreenGetScrRect(&arg, scr, &man->managed_g.x, &man->managed_g.y, &man->managed_g.width,
		&man->managed_g.height);

	man->theWindow = XCreateWindow(theDisplay, theRoot, g->x, g->y, (unsigned)g->width, (unsigned)g->height, 0,
		(int)Pdepth, InputOutput, Pvisual, mask, &attr);
	TftKeepDrawState(theDisplay, man->theWindow, true);
	TScreenMangleScreenIntoUSPosHints(scr, &hints);
	XSetWMNormalHints(theDisplay, man->theWindow, &hints);
	if (TShapesSupported)
		XShapeSelectInput(theDisplay, man->theWindow, ShapeNotifyMask);
	if (globals.transient)
		XSetTransientForHint(theDisplay, man->theWindow, theRoot);
	XSetWMProtocols(theDisplay, man->theWindow, &_XA_WM_DEL_WIN, 1);
	attr.bit_gravity = NorthWestGravity;
	XChangeWindowAttributes(theDisplay, man->theWindow, CWBitGravity, &attr);

	set_shape(man);

	int bw = PictureUseBWOnly();
	for (int i = 0; i < NUM_CONTEXTS; i++)
	{
		XGCValues gcv;
		// A context at -2 gets no background context of its own, which is why other code tests
		// backContext before using it.
		if (man->colorsets[i] != -2)
		{
			gcv.foreground = man->backcolor[i];
			gcv.line_width = 1;
			gcv.line_style = LineSolid;
			gcv.cap_style = CapRound;
			gcv.join_style = JoinRound;
			man->backContext[i] = tarqlib_XCreateGC(theDisplay, man->theWindow,
				GCForeground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle, &gcv);
		}
		unsigned long gmask = GCForeground;
		gcv.foreground = man->forecolor[i];
		// Only a font with a core X font structure has an id to put into the context.
		if (man->TButtonFont->font)
		{
			gcv.font = man->TButtonFont->font->fid;
			gmask |= GCFont;
		}
		man->hiContext[i] = tarqlib_XCreateGC(theDisplay, man->theWindow, gmask, &gcv);
		gcv.foreground = man->backcolor[i];
		gcv.background = man->forecolor[i];
		man->flatContext[i] = tarqlib_XCreateGC(theDisplay, man->theWindow, GCForeground | GCBackground, &gcv);
		if (!bw)
		{
			gcv.foreground = man->hicolor[i];
			gcv.background = man->backcolor[i];
			man->reliefContext[i] = tarqlib_XCreateGC(theDisplay, man->theWindow, GCForeground | GCBackground, &gcv);
			gcv.foreground = man->shadowcolor[i];
			man->shadowContext[i] = tarqlib_XCreateGC(theDisplay, man->theWindow, GCForeground | GCBackground, &gcv);
		}
		if (man->colorsets[i] >= 0)
		{
			recreate_background(man, (Contexts)i);
		}
		else if (man->colorsets[i] != -2)
		{
			man->pixmap[i] = None;
			XSetFillStyle(theDisplay, man->backContext[i], FillSolid);
			if (i == DEFAULT)
				XSetWindowBackground(theDisplay, man->theWindow, man->backcolor[DEFAULT]);
		}
	}
	// Names, class and hints are set before mapping, so that the window manager finds them when it
	// first handles the window.
	set_window_properties(man->theWindow, man->titlename, man->iconname, &hints);
	remember_size_hints(man, &hints);
	man->window_up = 1;
	map_manager(man);
}

// ---------------------------------------------------------------------------
// Events.

void grab_pointer(WinManager *man)
{
	// Called for Expose and MapNotify alike; only the first call after mapping gets past this
	// test.
	if (grab_state != NEED_TO_GRAB)
		return;
	int rc = XGrabPointer(theDisplay, man->theWindow, True,
		ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | ButtonMotionMask, GrabModeAsync,
		GrabModeAsync, None, None, CurrentTime);
	if (rc != GrabSuccess)
	{
		// A transient manager without the pointer cannot do its one job: a failure, not an orderly end.
		ConsoleMessage("Couldn't grab pointer\n");
		ShutMeDown(1);
	}
	grab_state = HAVE_GRABBED;
}

void reparentnotify_event(WinManager *man, XEvent *)
{
	// Only the first reparenting matters: it sets can_draw and draws everything once.
	if (!man->can_draw)
	{
		man->can_draw = 1;
		force_manager_redraw(man);
	}
}

// Runs the first mouse binding that fits the button and modifiers, provided the pointer is over a
// button that shows a window.
void handle_buttonevent(XEvent *event, WinManager *man)
{
	Button *b = xy_to_button(man, event->xbutton.x, event->xbutton.y);
	unsigned int button = event->xbutton.button;

	if (b == nullptr || button < 1 || button > 9 || b->drawn_state.win == nullptr)
		return;
	// Keeps the modifier bits but drops Caps Lock (2) and the held mouse buttons (256 and up).
	// With Control (4), Caps Lock and button 1 down, 0x106 becomes 4.
	int state = (int)(event->xbutton.state & 0xfd);
	for (Binding *bind = man->bindings[MOUSE]; bind; bind = bind->NextBinding)
	{
		// Button 0 in a binding matches every button. Modifiers named by IgnoreModifiers are
		// removed from the state first: with mods_unused at 16, a state of 20 matches a binding
		// for Control, 4.
		if ((bind->Button_Key == (int)button || bind->Button_Key == 0) &&
			(bind->Modifier == AnyModifier || bind->Modifier == (state & ~mods_unused)))
		{
			if (bind->Action2)
			{
				run_function_list((Function *)bind->Action2);
				draw_managers();
			}
			// The search ends at the first match even if that binding has no action, so the order
			// of the list decides.
			break;
		}
	}
}

static void handle_key(XEvent *event, WinManager *man)
{
	// Going to the unshifted symbol and back gives one keycode per symbol, so two keys that carry
	// the same symbol match the same binding.
	KeySym sym = XkbKeycodeToKeysym(theDisplay, (KeyCode)event->xkey.keycode, 0, 0);
	int code = XKeysymToKeycode(theDisplay, sym);
	int state = (int)(event->xkey.state & 0xfd);
	for (Binding *bind = man->bindings[KEYPRESS]; bind; bind = bind->NextBinding)
	{
		if (bind->Button_Key == code && (bind->Modifier == AnyModifier || bind->Modifier == (state & ~mods_unused)))
		{
			if (bind->Action2)
			{
				run_function_list((Function *)bind->Action2);
				draw_managers();
			}
			break;
		}
	}
}

// Brings the stored geometry, backgrounds and buttons into line with the size and place the window
// now has. Queued configure events are folded into the last one, so a drag does not cause a redraw
// for every step.
static void configure_event(WinManager *man, XEvent *event)
{
	XEvent next;
	// Events sent by the window manager carry root coordinates, while the server's own are
	// relative to the parent frame; so only the former count as moves.
	int moved = event->xconfigure.send_event;
	int recreate_bg = 0;
	int full_redraw = 0;

	// Only this manager's own later events: another manager's resize is its own to handle.
	while (TCheckTypedWindowEvent(theDisplay, man->theWindow, ConfigureNotify, &next))
	{
		*event = next;
		if (next.xconfigure.send_event)
			moved = 1;
	}
	XConfigureEvent *ce = &event->xconfigure;
	man->told_width = ce->width;
	man->told_height = ce->height;
	// Only a negative answer_width is filled in; an answer already held stays as it is.
	if (man->answer_width < 0)
	{
		man->answer_width = ce->width;
		man->answer_height = ce->height;
	}
	int dcs = man->colorsets[DEFAULT];
	int size_differs = ce->width != man->geometry.width || ce->height != man->geometry.height;
	if ((size_differs || (moved && colorset_is_transparent(dcs))) && !colorset_is_pure_parent_relative(dcs))
	{
		recreate_bg = 1;
		if (moved)
		{
			man->geometry.x = ce->x;
			man->geometry.y = ce->y;
			tips_cancel(man);
		}
	}
	if (size_differs)
	{
		tips_cancel(man);
		if (man->geometry.dir & GROW_FIXED)
		{
			// With buttons 20 high, a height of 65 holds 3 rows, and 7 windows then need (7 - 1) /
			// 3 + 1 = 3 columns. The minimum of one row also keeps the division valid for a window
			// lower than one button.
			int rows = ce->height / man->geometry.boxheight;
			if (rows < 1)
				rows = 1;
			man->geometry.rows = (unsigned)rows;
			man->geometry.cols = (unsigned)((man->buttons.num_windows - 1) / rows + 1);
		}
		// The width is left to set_manager_width below, which also widens the buttons: stored here, it would
		// make that a no-op and the next resize would shrink the window back to the old button width.
		man->geometry.height = ce->height;
		full_redraw = 1;
	}
	if (recreate_bg)
	{
		// Runs after the new height is stored, because the pixmap is sized from it. Without a
		// colorset there is nothing to renew, and clearing the flag keeps the step below from
		// acting on it.
		if (dcs >= 0)
			recreate_background(man, DEFAULT);
		else
			recreate_bg = 0;
	}
	if (moved || recreate_bg)
	{
		man->geometry.x = ce->x;
		man->geometry.y = ce->y;
		recreate_transparent_bgs(man);
		if (!full_redraw)
		{
			// The size is unchanged here, so redrawing the transparent buttons is enough and the
			// width needs no update.
			draw_transparent_buttons(man, moved && !recreate_bg);
			return;
		}
	}
	set_manager_width(man, ce->width);
	if (full_redraw)
		force_manager_redraw(man);
}

// Handles all X events that are waiting, then returns. ReadTarqPipe also calls it between the
// packets of a burst, so a handler can run while changes from tarq are taken in but not yet drawn.
void xevent_loop(void)
{
	XEvent event;

	while (TPending(theDisplay))
	{
		TNextEvent(theDisplay, &event);
		if (event.type == MappingNotify)
			continue;
		// The tooltip library sees events first and may consume them, since its window is not one
		// that find_windows_manager knows.
		if (TTipsHandleEvents(theDisplay, &event))
			continue;
		WinManager *man = find_windows_manager(event.xany.window);
		if (man == nullptr && event.type == ConfigureNotify)
			man = find_windows_manager(event.xconfigure.window);
		if (man == nullptr)
			continue;
		Button *b;
		switch (event.type)
		{
		case KeyPress:
			handle_key(&event, man);
			break;
		case ButtonPress:
			tips_cancel(man);
			if (!globals.transient)
				handle_buttonevent(&event, man);
			break;
		case ButtonRelease:
			if (globals.transient)
			{
				handle_buttonevent(&event, man);
				// Letting the button go ends a transient manager, whether or not a binding ran.
				ShutMeDown(0);
			}
			break;
		case EnterNotify:
			man->cursor_in_window = 1;
			b = xy_to_button(man, event.xcrossing.x, event.xcrossing.y);
			move_highlight(man, b);
			run_binding(man, SELECT);
			draw_managers();
			// Crossings caused by a pointer grab starting or ending are not real movements, so
			// they neither show nor cancel a tip.
			if (event.xcrossing.mode == NotifyNormal)
				tips_on(man, b);
			break;
		case LeaveNotify:
			if (event.xcrossing.mode == NotifyNormal)
				tips_cancel(man);
			move_highlight(man, nullptr);
			break;
		case MotionNotify:
			b = xy_to_button(man, event.xmotion.x, event.xmotion.y);
			// The highlight and the SELECT binding act only when the pointer reaches another
			// button; the tip is asked for on every motion.
			if (b != man->select_button)
			{
				move_highlight(man, b);
				run_binding(man, SELECT);
				draw_managers();
			}
			tips_on(man, b);
			break;
		case Expose:
		{
			// Collects the areas of all queued exposures of this window before drawing. The last
			// event taken decides: a count above 0 means more of its series is still to come, so
			// the draw waits for those.
			XEvent more = event;
			do
			{
				event = more;
				XExposeEvent *e = &event.xexpose;
				note_exposure(man, {e->x, e->y, e->width, e->height});
			} while (TCheckTypedWindowEvent(theDisplay, man->theWindow, Expose, &more));
			if (event.xexpose.count == 0)
			{
				// During a burst what the server exposes (the window grows with each paced draw) is drawn with
				// the next paced draw: drawn now, every exposure would draw the burst's changes unpaced.
				if (!manager_draw_coming())
					draw_manager(man);
				// An Expose shows that the window is viewable, which the grab requires.
				if (globals.transient)
					grab_pointer(man);
			}
			break;
		}
		case ConfigureNotify:
			configure_event(man, &event);
			break;
		case MapNotify:
			if (globals.transient)
				grab_pointer(man);
			force_manager_redraw(man);
			break;
		case ReparentNotify:
			reparentnotify_event(man, &event);
			break;
		case ClientMessage:
			if (event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == _XA_WM_DEL_WIN)
				DeadPipe(0);
			break;
		case DestroyNotify:
			DeadPipe(0);
		default:
			break;
		}
	}
	check_managers_consistency();
	// Sends the requests made by the handlers now, so that they do not sit in the buffer until the
	// next X call that flushes it.
	XFlush(theDisplay);
}

// Index into the colour pairs of contextDefaults: 0 for black and white, 1 for colour.
int bw_only_index(void)
{
	return PictureUseBWOnly() ? 0 : 1;
}
