// Task bar module core: start-up, configuration, the bar window, main loop, X events, click actions and the window mirror.
#include <errno.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "ColorUtils.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "TGettext.h"
#include "TRender.h"
#include "TScreen.h"
#include "TarqTaskBar.h"
#include "XError.h"
#include "safemalloc.h"
#include "tarqsys.h"

// Message catalogues live beside the data directory, in the installation's share/locale.
#ifndef TARQ_LOCALEDIR
#define TARQ_LOCALEDIR TARQ_DATADIR "/../locale"
#endif

// ---------------------------------------------------------------------------
// Process-wide state.

ModuleArgs *module;
// Index 0 is the descriptor written to tarq, index 1 the one packets are read from.
int Tarq_fd[2];
Display *dpy;
int screen;
Window Root, win;
int x_fd;
rectangle screen_g, global_scr_g;
// The y that splits the bar's screen into halves; comparing with it decides whether the bar
// belongs to the top or the bottom edge.
int Midline;
int win_x, win_y, win_width, win_height, win_border = 4;
int win_has_title, win_title_dir, win_title_height, win_is_shaded, win_shade_direction;
int RowHeight, NRows = 1, fontheight;
TlocaleFont *ButtonFont, *SelButtonFont;
TlocaleWinString *TwinString;
// A value of -1 means no colorset, in which case the plain colour options apply.
int colorset = -1, iconcolorset = -1, focuscolorset = -1;
GC graph, shadow, hilite, focusgraph, focusbackgraph, focushilite, focusshadow, checkered;
GC icongraph, iconbackgraph, iconhilite, iconshadow, whitegc, blackgc;
List windows;
ButtonArray buttons;
int NoBrightFocus, ThreeDtarq;
int DeskNumber, First = 1, Count;
// Item numbers, not positions on the bar; -1 means none. ButPressed is the window button last
// shown as pressed or focused.
int ButPressed = -1, ButReleased = -1;
int UseSkipList, UseIconNames, ShowTransients, DeskOnly, PageOnly, ScreenOnly;
int AutoStick, AutoHide, AutoFocus, HighlightFocus;
char *NoIconAction;
// Entries 3 to 8 are null until TaskBarMain fills them with "Nop", which it does before the
// configuration can replace them.
char *ClickAction[9] = {(char *)"Iconify -1, Raise, Focus", (char *)"Iconify +1, Lower", (char *)"Nop"};
int UpdateInterval = 30;
// -2 until the window list has ended, -1 while hidden, 0 just after sliding in, 1 while shown.
// RevealTaskBar acts on negative values alone.
int WindowState = -2;
char *ImagePath;
Pixel fore, back;

namespace {

// Message types of the bar, and its extended ones (bit 31 marks them).
constexpr unsigned long TASKBAR_MASK = M_NEW_DESK | M_FOCUS_CHANGE | M_DESTROY_WINDOW | M_ICONIFY | M_DEICONIFY |
	M_RES_NAME | M_END_WINDOWLIST | M_CONFIG_INFO | M_END_CONFIG_INFO | M_MINI_ICON | M_VISIBLE_NAME |
	M_SENDCONFIG | M_ADD_WINDOW | M_CONFIGURE_WINDOW;
static_assert(TASKBAR_MASK == 0x6c8c63c2UL, "task bar message mask");
constexpr unsigned long TASKBAR_XMASK = MX_VISIBLE_ICON_NAME | MX_PROPERTY_CHANGE;
// The iconify packets for which the window manager waits for "NOP UNLOCK".
constexpr unsigned long ICONIFY_SYNC_MASK = M_ICONIFY | M_DEICONIFY;

char *font_string, *selfont_string, *geometry;
char *ForeColor, *BackColor, *IconForeColor, *IconBackColor, *FocusForeColor, *FocusBackColor;
char *XineramaConfig;
int Rows = 1;
int VisiblePixels = 3;
Pixel iconfore, iconback, focusfore, focusback;
tscreen_scr_t bar_screen = TSCREEN_PRIMARY;
int geometry_flags;
Atom wm_del_win;
int is_dead_pipe;
Time lasttime;
// ButtonPressed remembers the start or launch button the mouse went down on, so that a release
// elsewhere runs no command.
int whichButton = -1, startButtonPressed, ButtonPressed = -1;
int auto_stick_y;

// AlarmSet holds the events waiting for the one-second timer as bits. The signal handler turns
// them into the three flags below, which DoAlarmAction consumes outside the handler.
volatile sig_atomic_t AlarmSet = NOT_SET;
volatile sig_atomic_t tip_alarm, hide_alarm, stick_alarm;

const char *const option_table[] = {
	"Font", "SelFont", "Geometry", "Fore", "Back", "Colorset", "IconFore", "IconBack", "IconColorset", "Action",
	"UseSkipList", "AutoFocus", "AutoStick", "AutoHide", "UseIconNames", "ShowTransients", "DeskOnly",
	"UpdateInterval", "HighlightFocus", "ButtonWidth", "NoIconAction", "NoBrightFocus", "FocusFore", "FocusBack",
	"FocusColorset", "3DTarq", "Rows", "PageOnly", "ScreenOnly", "Pad", nullptr};
// The order must be that of option_table: GetTokenIndex returns a position in the table, and
// ParseOption switches on it directly. A new option goes at the same place in both.
enum
{
	OPT_FONT, OPT_SELFONT, OPT_GEOMETRY, OPT_FORE, OPT_BACK, OPT_COLORSET, OPT_ICONFORE, OPT_ICONBACK,
	OPT_ICONCOLORSET, OPT_ACTION, OPT_USESKIPLIST, OPT_AUTOFOCUS, OPT_AUTOSTICK, OPT_AUTOHIDE, OPT_USEICONNAMES,
	OPT_SHOWTRANSIENTS, OPT_DESKONLY, OPT_UPDATEINTERVAL, OPT_HIGHLIGHTFOCUS, OPT_BUTTONWIDTH, OPT_NOICONACTION,
	OPT_NOBRIGHTFOCUS, OPT_FOCUSFORE, OPT_FOCUSBACK, OPT_FOCUSCOLORSET, OPT_3DTARQ, OPT_ROWS, OPT_PAGEONLY,
	OPT_SCREENONLY, OPT_PAD
};

const char *const general_table[] = {"imagepath", "colorset", "XineramaConfig", nullptr};

const int NOICONACTION_MAX = 900;

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

// A colorset number of an option: negative ones and those the library refuses are none.
int colorset_option(const char *arg)
{
	return UseColorset(atoi(arg));
}

void set_text(char **place, const char *arg)
{
	free(*place);
	*place = nullptr;
	CopyString(place, arg);
}

// Colour options work in the order they are read. Fore or Back after Colorset switches the
// colorset off again, while Colorset after Fore takes over. Out-of-range numbers fall back to a
// default instead of being rejected.
void ParseOption(int index, char *arg)
{
	switch (index)
	{
	case OPT_FONT:
		free(font_string);
		font_string = nullptr;
		CopyStringWithQuotes(&font_string, arg);
		break;
	case OPT_SELFONT:
		free(selfont_string);
		selfont_string = nullptr;
		CopyStringWithQuotes(&selfont_string, arg);
		break;
	case OPT_GEOMETRY:
		free(geometry);
		geometry = nullptr;
		GetNextToken(arg, &geometry);
		break;
	case OPT_FORE:
		set_text(&ForeColor, arg);
		colorset = -1;
		break;
	case OPT_BACK:
		set_text(&BackColor, arg);
		colorset = -1;
		break;
	case OPT_COLORSET:
		colorset = colorset_option(arg);
		break;
	case OPT_ICONFORE:
		set_text(&IconForeColor, arg);
		iconcolorset = -1;
		break;
	case OPT_ICONBACK:
		set_text(&IconBackColor, arg);
		iconcolorset = -1;
		break;
	case OPT_ICONCOLORSET:
		iconcolorset = colorset_option(arg);
		break;
	case OPT_ACTION:
		LinkAction(arg);
		break;
	case OPT_USESKIPLIST:
		UseSkipList = 1;
		break;
	case OPT_AUTOFOCUS:
		AutoFocus = 1;
		break;
	case OPT_AUTOSTICK:
		AutoStick = 1;
		break;
	case OPT_AUTOHIDE:
		AutoHide = 1;
		// Hiding needs a known edge to slide to, so AutoHide turns sticking on as well. A missing
		// or zero pixel count becomes 3, which keeps a strip of the bar reachable.
		AutoStick = 1;
		VisiblePixels = atoi(arg);
		if (VisiblePixels < 1)
			VisiblePixels = 3;
		break;
	case OPT_USEICONNAMES:
		UseIconNames = 1;
		break;
	case OPT_SHOWTRANSIENTS:
		ShowTransients = 1;
		break;
	case OPT_DESKONLY:
		DeskOnly = 1;
		break;
	case OPT_UPDATEINTERVAL:
		UpdateInterval = atoi(arg);
		if (UpdateInterval < 0)
			UpdateInterval = 30;
		break;
	case OPT_HIGHLIGHTFOCUS:
		HighlightFocus = 1;
		break;
	case OPT_BUTTONWIDTH:
		button_width = atoi(arg);
		if (button_width < 0)
			button_width = 180;
		break;
	case OPT_NOICONACTION:
		set_text(&NoIconAction, arg);
		// iconify_packet later prints this text with eight numbers into one fixed buffer, so its
		// length is limited here.
		if (NoIconAction && (int)strlen(NoIconAction) > NOICONACTION_MAX)
			NoIconAction[NOICONACTION_MAX] = 0;
		// An empty action is stored as null, because the rest of the code tests just the pointer
		// to decide whether to animate and to answer with an unlock.
		if (NoIconAction && *NoIconAction == 0)
		{
			free(NoIconAction);
			NoIconAction = nullptr;
		}
		break;
	case OPT_NOBRIGHTFOCUS:
		NoBrightFocus = 1;
		break;
	case OPT_FOCUSFORE:
		set_text(&FocusForeColor, arg);
		focuscolorset = -1;
		break;
	case OPT_FOCUSBACK:
		set_text(&FocusBackColor, arg);
		focuscolorset = -1;
		break;
	case OPT_FOCUSCOLORSET:
		focuscolorset = colorset_option(arg);
		break;
	case OPT_3DTARQ:
		ThreeDtarq = 1;
		break;
	case OPT_ROWS:
		Rows = atoi(arg);
		if (Rows < 1 || Rows > 8)
			Rows = 1;
		break;
	case OPT_PAGEONLY:
		PageOnly = 1;
		break;
	case OPT_SCREENONLY:
		ScreenOnly = 1;
		break;
	case OPT_PAD:
		pad = atoi(arg);
		if (pad < 0)
			pad = 3;
		break;
	}
}

// Reads lines until GetConfigLine gives null. The match text is the module's name behind a star.
void ParseConfig(void)
{
	char *match = safestrdup(CatString3("*", module->name, nullptr));
	InitGetConfigLine(Tarq_fd, match);
	free(match);
	char *tline = nullptr;
	for (GetConfigLine(Tarq_fd, &tline); tline != nullptr; GetConfigLine(Tarq_fd, &tline))
		ParseConfigLine(tline);
}

// Pixel of a colour option, or of its default name.
Pixel colour(const char *name, const char *fallback)
{
	return GetColor(name ? name : fallback);
}

// Makes the drawing contexts on the first call and changes them in place afterwards, so their
// handles stay the same. It runs after the fonts and the window exist, and again whenever a
// colorset in use changes.
void CreateOrUpdateGCs(void)
{
	Pixel pfore, pback, philite, pshadow;
	Pixel pifore, piback, pihilite, pishadow;
	Pixel pffore, pfback, pfhilite, pfshadow;
	bool mono = Pdepth < 2;
	// Takes all four colours from a colorset if there is one; otherwise it derives highlight and
	// shadow from the background. On a display of depth 1 the shadow comes from the foreground.
	auto quad = [&](int cs, Pixel f, Pixel b, Pixel *qf, Pixel *qb, Pixel *qh, Pixel *qs) {
		colorset_t *c = cs >= 0 ? colorset_get(cs) : nullptr;
		if (c)
		{
			*qf = c->fg;
			*qb = c->bg;
			*qh = c->hilite;
			*qs = c->shadow;
			return;
		}
		*qf = f;
		*qb = b;
		*qh = GetHilite(b);
		*qs = mono ? GetShadow(f) : GetShadow(b);
	};
	quad(colorset, fore, back, &pfore, &pback, &philite, &pshadow);
	quad(iconcolorset, iconfore, iconback, &pifore, &piback, &pihilite, &pishadow);
	colorset_t *fc = focuscolorset >= 0 ? colorset_get(focuscolorset) : nullptr;
	if (fc)
	{
		pffore = fc->fg;
		pfback = fc->bg;
		pfhilite = fc->hilite;
		pfshadow = fc->shadow;
	}
	else
	{
		// Without a focus colorset, each focus colour that is not configured follows the bar's
		// own. With just FocusFore set, the text changes while the background stays pback.
		pffore = FocusForeColor ? focusfore : pfore;
		pfback = FocusBackColor ? focusback : pback;
		pfhilite = FocusBackColor ? GetHilite(focusback) : philite;
		pfshadow = pshadow;
		if (FocusForeColor && mono)
			pfshadow = GetShadow(focusfore);
		if (FocusBackColor && !mono)
			pfshadow = GetShadow(focusback);
	}

	XGCValues gcval;
	auto make = [&](GC *gc, Pixel fg, bool with_font, unsigned long extra_mask) {
		unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures | extra_mask;
		gcval.foreground = fg;
		gcval.background = pback;
		gcval.graphics_exposures = False;
		if (with_font && SelButtonFont && SelButtonFont->font)
		{
			gcval.font = SelButtonFont->font->fid;
			mask |= GCFont;
		}
		if (*gc)
			XChangeGC(dpy, *gc, mask, &gcval);
		else
			*gc = tarqlib_XCreateGC(dpy, win, mask, &gcval);
	};
	make(&graph, pfore, true, 0);
	make(&icongraph, pifore, true, 0);
	make(&iconbackgraph, piback, true, 0);
	make(&iconshadow, pishadow, true, 0);
	make(&iconhilite, pihilite, true, 0);
	make(&focusgraph, pffore, true, 0);
	make(&focusbackgraph, pfback, true, 0);
	make(&focusshadow, pfshadow, true, 0);
	make(&focushilite, pfhilite, true, 0);
	make(&shadow, pshadow, false, 0);
	make(&hilite, philite, false, 0);
	make(&whitegc, PictureWhitePixel(), false, 0);
	make(&blackgc, PictureBlackPixel(), false, 0);

	// The focus look's 50% checkerboard.
	static const char bits[] = {(char)0xaa, 0x55, (char)0xaa, 0x55, (char)0xaa, 0x55, (char)0xaa, 0x55};
	Pixel tile_fg = (focuscolorset >= 0 || FocusBackColor) ? pfback : philite;
	Pixmap tile = XCreatePixmapFromBitmapData(dpy, win, (char *)bits, 8, 8, tile_fg, pback, Pdepth);
	gcval.fill_style = FillTiled;
	gcval.tile = tile;
	make(&checkered, tile_fg, false, GCFillStyle | GCTile);
	// The pixmap can be released at once: the server keeps a tile alive as long as a graphics
	// context uses it.
	XFreePixmap(dpy, tile);
}

void set_bar_background(bool clear)
{
	colorset_t *c = colorset >= 0 ? colorset_get(colorset) : nullptr;
	if (c)
		SetWindowBackground(dpy, win, win_width, win_height, c, Pdepth, graph, clear ? True : False);
}

// Errors about pictures are ignored in the same way: the code after the Render extension's error
// base is BadPicture. Other errors are reported and treated as fatal.
int ErrorHandler(Display *d, XErrorEvent *event)
{
	// Mini icons and colorset pixmaps belong to the window manager and may go away at any time.
	if (event->error_code == BadPixmap || event->error_code == BadDrawable ||
		event->error_code == TRenderGetErrorCodeBase() + 1)
		return 0;
	PrintXErrorAndCoredump(d, event, module->name);
}

// Registered with atexit, so each exit() after StartMeUp has finished passes through here. Things
// living on the display go before XCloseDisplay, and dpy is cleared so that a second call does
// nothing.
void ShutMeDown(void)
{
	if (is_dead_pipe || dpy == nullptr)
		return;
	FreeList(&windows);
	FreeAllButtons(&buttons);
	for (GC *gc : {&graph, &shadow, &hilite, &focusgraph, &focusbackgraph, &focushilite, &focusshadow, &checkered,
		     &icongraph, &iconbackgraph, &iconhilite, &iconshadow, &whitegc, &blackgc})
	{
		if (*gc)
			XFreeGC(dpy, *gc);
		*gc = nullptr;
	}
	TftKeepDrawState(dpy, win, false);
	XDestroyWindow(dpy, win);
	if (SelButtonFont)
		TlocaleUnloadFont(dpy, SelButtonFont);
	if (ButtonFont)
		TlocaleUnloadFont(dpy, ButtonFont);
	free(TwinString);
	TwinString = nullptr;
	XCloseDisplay(dpy);
	dpy = nullptr;
}

// The bar's first vertical position: only the y of the geometry, its sign and the screen count.
int bar_y(int gy)
{
	int h = VisiblePixels < win_height ? VisiblePixels : win_height;
	bool negative = geometry_flags & YNegative;
	if (!AutoStick)
		return negative ? gy + screen_g.height - win_height : gy;
	// With a screen of 1080 rows at y 0, Midline 540 and a bar 24 high, "-0" is not top and gives
	// 1056. With AutoHide and 3 visible pixels it gives 1077 instead, leaving three rows on
	// screen.
	bool top = negative ? -gy >= Midline : gy < Midline;
	if (top)
		return AutoHide ? screen_g.y + h - win_height : screen_g.y;
	return AutoHide ? screen_g.y + screen_g.height - h : screen_g.y + screen_g.height - win_height;
}

// Opens the display and builds everything that hangs on it: screen rectangles, fonts, sizes,
// colours, the window and its hints. The order follows the needs: row height comes from the fonts,
// window height from the row height, and the drawing contexts from fonts, colours and window. The
// window is not mapped here; that waits for the end of the window list.
void StartMeUp(void)
{
	dpy = XOpenDisplay("");
	if (dpy == nullptr)
	{
		fprintf(stderr, "%s: can't open display %s\n", module->name, XDisplayName(""));
		exit(1);
	}
	tlib_init_graphics(dpy);
	if (XineramaConfig)
	{
		// Must come before the geometry is parsed, since that picks one of the screens configured
		// here.
		TScreenConfigureModule(XineramaConfig);
		free(XineramaConfig);
		XineramaConfig = nullptr;
	}
	TlocaleAllocateWinString(&TwinString);
	x_fd = XConnectionNumber(dpy);
	screen = DefaultScreen(dpy);
	Root = RootWindow(dpy, screen);

	int gx = 0, gy = 0;
	unsigned int gw = 0, gh = 0;
	// Without an option the bar sits at the lower left. The width and height of the geometry are
	// read but not used.
	geometry_flags = TScreenParseGeometryWithScreen(geometry ? geometry : "+0-0", &gx, &gy, &gw, &gh, &bar_screen);
	TScreenGetScrRect(nullptr, bar_screen, &screen_g.x, &screen_g.y, &screen_g.width, &screen_g.height);
	TScreenGetScrRect(nullptr, TSCREEN_GLOBAL, &global_scr_g.x, &global_scr_g.y, &global_scr_g.width,
		&global_scr_g.height);
	Midline = screen_g.y + screen_g.height / 2;

	// The selected-button font follows Font when SelFont is not given.
	if (selfont_string == nullptr && font_string)
		selfont_string = safestrdup(font_string);
	ButtonFont = TlocaleLoadFont(dpy, font_string, module->name);
	SelButtonFont = ButtonFont ? TlocaleLoadFont(dpy, selfont_string, module->name) : nullptr;
	if (ButtonFont == nullptr || SelButtonFont == nullptr)
	{
		fprintf(stderr, "%s: Couldn't load font. Exiting!\n", module->name);
		exit(1);
	}
	LoadGoodiesFont();

	fontheight = ButtonFont->height > SelButtonFont->height ? ButtonFont->height : SelButtonFont->height;
	if (goodies_fontheight > fontheight)
		fontheight = goodies_fontheight;
	NRows = 1;
	RowHeight = fontheight + 8;
	win_border = 4;
	// Rows are separated by 2 pixels. With a font height of 14 a row is 22, so two rows make 22 +
	// 24 = 46.
	win_height = RowHeight + (Rows - 1) * (RowHeight + 2);
	win_width = screen_g.width - 2 * win_border;
	int y = bar_y(gy);
	win_x = screen_g.x + win_border;
	win_y = y;

	if (Pdepth >= 2)
	{
		back = colour(BackColor, "white");
		fore = colour(ForeColor, "black");
		iconback = colour(IconBackColor, "white");
		iconfore = colour(IconForeColor, "black");
		focusback = FocusBackColor ? GetColor(FocusBackColor) : back;
		focusfore = FocusForeColor ? GetColor(FocusForeColor) : fore;
	}
	else
	{
		back = iconback = focusback = PictureWhitePixel();
		fore = iconfore = focusfore = PictureBlackPixel();
	}

	XSetWindowAttributes attr;
	colorset_t *bcs = colorset >= 0 ? colorset_get(colorset) : nullptr;
	attr.background_pixel = bcs ? bcs->bg : back;
	attr.border_pixel = 0;
	attr.colormap = Pcmap;
	// Border pixel and colormap are given explicitly because the visual and depth may differ from
	// those of the root, where the inherited defaults would cause a BadMatch error.
	win = XCreateWindow(dpy, Root, screen_g.x, y, win_width, win_height, 0, Pdepth, InputOutput, Pvisual,
		CWBackPixel | CWBorderPixel | CWColormap, &attr);
	TftKeepDrawState(dpy, win, true);
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(dpy, win, &wm_del_win, 1);

	XTextProperty name;
	if (XStringListToTextProperty(&module->name, 1, &name) == 0)
	{
		fprintf(stderr, "%s: Failed to convert name to XText\n", module->name);
		exit(1);
	}
	XSizeHints hints = {};
	hints.flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize | PResizeInc | PBaseSize | PWinGravity;
	hints.x = screen_g.x;
	hints.y = y;
	hints.width = hints.base_width = hints.min_width = hints.max_width = win_width;
	hints.height = win_height;
	// Together with the increment these allow one to eight whole rows. For a row of 22 the base is
	// 22, the step 24 and the largest height 22 + 7 * 24 = 190. Equal minimum and maximum widths
	// keep the width fixed.
	hints.min_height = hints.base_height = RowHeight;
	hints.max_height = RowHeight + 7 * (RowHeight + 2);
	hints.width_inc = 1;
	hints.height_inc = RowHeight + 2;
	bool xneg = geometry_flags & XNegative, yneg = geometry_flags & YNegative;
	hints.win_gravity = xneg ? (yneg ? SouthEastGravity : NorthEastGravity) : (yneg ? SouthWestGravity : NorthWestGravity);
	TScreenMangleScreenIntoUSPosHints(bar_screen, &hints);
	XSetWMName(dpy, win, &name);
	XSetWMIconName(dpy, win, &name);
	XSetWMNormalHints(dpy, win, &hints);
	XFree(name.value);
	XClassHint class_hint;
	class_hint.res_name = module->name;
	class_hint.res_class = (char *)"TarqTaskBar";
	XSetClassHint(dpy, win, &class_hint);

	// Presses and releases reach the bar through these grabs; the mask given to XSelectInput below
	// does not ask for button events.
	for (unsigned int b = 1; b <= 9; b++)
		XGrabButton(dpy, b, AnyModifier, win, True,
			ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | ButtonMotionMask,
			GrabModeAsync, GrabModeAsync, None, None);
	CreateOrUpdateGCs();
	set_bar_background(false);
	XSelectInput(dpy, win,
		KeyPressMask | EnterWindowMask | LeaveWindowMask | PointerMotionMask | ExposureMask | StructureNotifyMask);
	InitGoodies();
	// Registered last, when the window, fonts and contexts that ShutMeDown releases all exist.
	atexit(ShutMeDown);
}

// the strongest redraw the packets since the last draw ask for: -1 none, 0 what changed, 1 the whole bar
int burst_redraw = -1;
draw_pacer bar_draws = {20, -1, false};
// Takes in what a packet says and returns the redraw it asks for.
int take_packet(unsigned long type, unsigned long *body, int body_words);

// Takes in the waiting packets, keeping the strongest redraw request in burst_redraw, and then
// draws or puts the drawing off. If a packet asks for 0 and a later one for 1, one full redraw
// covers both.
void ReadTarqPipe(void)
{
	// The packets of a burst (a thousand windows mapped at once) are taken in before the bar is drawn once for
	// them all: drawn after each one, every button is drawn again for every new window. X events are served
	// between the packets as before.
	bool ok = ReadTarqPacketBurst(Tarq_fd[1], 50, [](TarqPacket *packet) {
		// the unlock a waited-for packet answers with says that what came before it is shown
		if ((packet->type == M_ICONIFY || packet->type == M_DEICONIFY) && burst_redraw >= 0)
		{
			int redraw = burst_redraw;
			burst_redraw = -1;
			RedrawWindow(redraw, nullptr);
			pacer_drew(&bar_draws);
		}
		// The body length in words is the packet size without its header; handlers of packets with
		// a short and a long form check it.
		int redraw = take_packet(packet->type, packet->body, (int)packet->size - TARQ_PACKET_HEADER_SIZE);
		if (redraw > burst_redraw)
			burst_redraw = redraw;
	}, LoopOnEvents);
	if (!ok)
	{
		// The window manager is gone: end quietly, as every module does.
		is_dead_pipe = 1;
		exit(0);
	}
	// while tarq keeps sending, the bar is drawn at most every 20 ms (draw_put_off_bar)
	if (burst_redraw >= 0 && pacer_ask(&bar_draws))
	{
		int redraw = burst_redraw;
		burst_redraw = -1;
		RedrawWindow(redraw, nullptr);
	}
}

// Draws what ReadTarqPipe put off once the pacer says it is due. Without this call in the main
// loop, the last changes of a burst could stay invisible until another packet came.
void draw_put_off_bar(void)
{
	if (burst_redraw >= 0 && pacer_take_due(&bar_draws))
	{
		int redraw = burst_redraw;
		burst_redraw = -1;
		RedrawWindow(redraw, nullptr);
	}
}

// Waits on the X connection and the tarq pipe until a signal sets the termination flag. Each round
// also draws what was put off, acts on fired alarms and refreshes the goodies.
void EndLessLoop(void)
{
	int fd_width = (x_fd > Tarq_fd[1] ? x_fd : Tarq_fd[1]) + 1;
	while (!isTerminated)
	{
		fd_set readset;
		FD_ZERO(&readset);
		FD_SET(x_fd, &readset);
		FD_SET(Tarq_fd[1], &readset);
		XFlush(dpy);
		struct timeval tv = {UpdateInterval, 0};
		// Events that Xlib has already read are served at once rather than after the wait.
		if (XPending(dpy))
			tv.tv_sec = 0;
		// A put-off redraw shortens the wait, so it does not have to sit out the whole
		// UpdateInterval.
		if (burst_redraw >= 0)
			pacer_clamp(&bar_draws, &tv);
		// A negative result says nothing about readset, so the descriptors are not looked at then.
		// The steps after this block still run.
		if (tarqSelect(fd_width, &readset, nullptr, nullptr, &tv) >= 0)
		{
			if (FD_ISSET(x_fd, &readset) || XPending(dpy))
				LoopOnEvents();
			if (FD_ISSET(Tarq_fd[1], &readset))
				ReadTarqPipe();
		}
		draw_put_off_bar();
		DoAlarmAction();
		RefreshGoodies();
	}
}

// The root position of a point of the bar window.
void to_root(int x, int y, int *rx, int *ry)
{
	Window child;
	XTranslateCoordinates(dpy, win, Root, x, y, rx, ry, &child);
}

// Sends a command for a window after expanding the rectangle keywords. Every comma starts a
// new command, inside quotes too: the configured text is sent as written, not parsed.
void send_expanded(char *action, rectangle *r, unsigned long window)
{
	if (action == nullptr)
		return;
	// If the expansion gives nothing, the text goes out as it was configured.
	char *tmp = module_expand_action(dpy, screen, action, r, nullptr, nullptr);
	SendTarqPipe(Tarq_fd, tmp ? tmp : action, window);
	free(tmp);
}

bool mouse_button_held(unsigned int state)
{
	return state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

// Copied with memcpy because the offset is in bytes and need not suit the alignment of a long.
long cwp_long(const unsigned long *body, int offset)
{
	long v;
	memcpy(&v, (const char *)body + offset, sizeof(v));
	return v;
}

short cwp_short(const unsigned long *body, int offset)
{
	short v;
	memcpy(&v, (const char *)body + offset, sizeof(v));
	return v;
}

// Points into the packet itself, so the flags must be copied, as AddItem does, if they are to
// outlive it.
const uint32_t *cwp_flags(const unsigned long *body)
{
	return (const uint32_t *)((const char *)body + CWP_FLAGS);
}

// Decides whether a window gets a button when its first name arrives. Each test applies only when
// its option is on.
bool item_passes_first_name(Item *item)
{
	if (DeskOnly && item->Desk != DeskNumber)
		return false;
	if (PageOnly && !tarqrect_do_rectangles_intersect(&item->win_g, &global_scr_g))
		return false;
	if (ScreenOnly && !tarqrect_do_rectangles_intersect(&item->win_g, &screen_g))
		return false;
	if (UseSkipList && ItemFlag(item, CWF_DO_WINDOW_LIST_SKIP))
		return false;
	return true;
}

Item *item_of(long id)
{
	return ItemOfWindow(&windows, id);
}

// The next free item number: numbers still held by an item are skipped after the counter wrapped.
int next_item_number(void)
{
	const int numbers = 10001; // 0 to 10000
	if (windows.by_number.size() >= (size_t)numbers)
	{
		// Every number is held (more windows than numbers): the search below would go once round all of them
		// and one step further, for each new window, and give the number after the counter's.
		Count = (Count + 1) % numbers;
		return Count;
	}
	for (int tries = 0; tries <= 10001; tries++)
	{
		int n = Count++;
		// Numbers run from 0 to 10000 and then start again. With Count at 10000, that number is
		// tried and Count becomes 0.
		if (Count > 10000)
			Count = 0;
		if (windows.by_number.find(n) == windows.by_number.end())
			return n;
	}
	return Count;
}

// The edge position after the frame changed or was shaded (screen relative; the bar at the bottom or top).
int stuck_y(bool shaded)
{
	int h = VisiblePixels < win_height ? VisiblePixels : win_height;
	int s = win_title_dir == DIR_S ? 1 : 0;
	int t = win_title_height;
	bool bottom = win_y > Midline;
	int y;
	// With a screen 1080 high, a bar 22 high, border 4 and no title, the unshaded bar sits at 1080
	// - 22 - 4 = 1054 at the bottom and at 4 at the top. With AutoHide and 3 visible pixels these
	// become 1077 and -19.
	if (shaded)
		y = bottom ? screen_g.height - win_border - s * win_height : t + win_border - s * win_height;
	else if (!AutoHide)
		y = bottom ? screen_g.height - win_height - win_border : win_border + t;
	else
		y = bottom ? screen_g.height - h + s * t : h + s * t - win_height;
	return screen_g.y + y;
}

// Follows the frame the window manager gave the bar; true when the bar's size changed.
bool bar_frame(const unsigned long *body)
{
	bool changed = false;
	int b = cwp_short(body, CWP_BORDER_WIDTH);
	int t = cwp_short(body, CWP_TITLE_HEIGHT);
	const uint32_t *fl = cwp_flags(body);
	int d = (int)cwf_get(fl, CWF_TITLE_DIR);
	int has_title = (int)cwf_get(fl, CWF_HAS_TITLE);
	int width = screen_g.width - 2 * b;
	// The inner height is the frame without its borders and, for a title above or below, without
	// the title. A frame of 50 with border 4 and a title of 20 leaves 22. A title at the side
	// comes off the width instead.
	int height = (int)cwp_long(body, CWP_FRAME_HEIGHT) - 2 * b;
	if (d == DIR_N || d == DIR_S)
		height -= t;
	else
		width -= t;
	int shaded = (int)cwf_get(fl, CWF_IS_WINDOW_SHADED);
	if (b != win_border || width != win_width || height != win_height || has_title != win_has_title ||
		d != win_title_dir || t != win_title_height)
	{
		win_border = b;
		win_width = width;
		win_has_title = has_title;
		win_title_dir = d;
		win_title_height = t;
		// The hints are read back and just the widths replaced, so the row steps set in StartMeUp
		// survive.
		XSizeHints hints = {};
		long supplied;
		XGetWMNormalHints(dpy, win, &hints, &supplied);
		hints.min_width = hints.max_width = hints.base_width = win_width;
		TScreenMangleScreenIntoUSPosHints(bar_screen, &hints);
		XSetWMNormalHints(dpy, win, &hints);
		if (AutoStick)
		{
			win_x = screen_g.x + win_border;
			win_y = stuck_y(shaded);
			XMoveResizeWindow(dpy, win, win_x, win_y, win_width, win_height);
		}
		else if (!shaded)
			XResizeWindow(dpy, win, win_width, win_height);
		// The window buttons get what remains beside the goodies, the start and launch buttons and
		// the two margins. The -1 arguments stand for values this call does not change.
		UpdateArray(&buttons, -1, -1,
			win_width - stwin_width - StartAndLaunchButtonsWidth - WindowButtonsLeftMargin - WindowButtonsRightMargin,
			-1, -1);
		ArrangeButtonArray(&buttons);
		AdjustWindow(win_width, win_height);
		changed = true;
	}
	// Shading moves a sticking bar, since its title has to stay at the edge. After unshading it is
	// put back, and with AutoHide the hide timer is started again.
	if (AutoStick && shaded != win_is_shaded)
	{
		if (shaded)
			win_y = stuck_y(true);
		else
		{
			bool bottom = win_y > Midline;
			win_y = screen_g.y + (bottom ? screen_g.height - win_border - win_height : win_title_height + win_border);
		}
		XMoveWindow(dpy, win, win_x, win_y);
		if (!shaded && AutoHide)
		{
			WindowState = 1;
			SetAlarm(HIDE_TASK_BAR);
		}
	}
	win_is_shaded = shaded;
	win_shade_direction = (int)cwf_get(fl, CWF_SHADED_DIR);
	return changed;
}

// The redraw a new button asks for: the whole bar when the other buttons moved with it, else the marked buttons
// alone (the new one is drawn where the bar showed its background; with a thousand windows, every new window
// drew every button that shows).
void added_button(int moved_others, int *redraw)
{
	int need = moved_others ? 1 : 0;
	if (need > *redraw)
		*redraw = need;
}

// Takes button n off the bar and returns the redraw that asks for: the whole bar when the slots changed size, else
// the marked buttons, of which those whose slot shows what they would draw are left as they are.
void removed_button(int n, int *redraw)
{
	// The slot width is noted before the removal. If it differs afterwards, the remaining buttons
	// have changed size and the whole bar needs drawing.
	int tw = buttons.tw;
	RemoveButton(&buttons, n);
	int need = buttons.tw != tw ? 1 : 0;
	if (need > *redraw)
		*redraw = need;
}

// Handles both new and changed windows. For the bar's own window it follows the frame. For others
// it adds an item, or updates the stored one and works out from old and new values whether a
// button must appear or go.
void configure_packet(const unsigned long *body, int *redraw)
{
	const uint32_t *fl = cwp_flags(body);
	if (!ShowTransients && cwf_get(fl, CWF_IS_TRANSIENT))
		return;
	long id = (long)body[0];
	if ((Window)id == win)
	{
		if (bar_frame(body))
			*redraw = 1;
		return;
	}
	rectangle new_g = {(int)cwp_long(body, CWP_FRAME_X), (int)cwp_long(body, CWP_FRAME_Y),
		(int)cwp_long(body, CWP_FRAME_WIDTH), (int)cwp_long(body, CWP_FRAME_HEIGHT)};
	long desk = cwp_long(body, CWP_DESK);
	int skip = (int)cwf_get(fl, CWF_DO_WINDOW_LIST_SKIP);
	Item *item = item_of(id);
	if (item == nullptr)
	{
		// A new window gets an item but no button yet, because its name has not arrived;
		// name_packet makes the button. With UseSkipList, a window marked to be skipped is not
		// recorded at all.
		if (!UseSkipList || !skip)
		{
			int n = next_item_number();
			AddItem(&windows, id, fl, desk, n);
			UpdateItemIndexGeometry(&windows, n, &new_g);
		}
	}
	else
	{
		// From here to the assignment of win_g, the item still holds the previous state. The
		// comparisons need that, so the order of these steps matters.
		int n = item->count;
		bool on_desk = true, desk_changed = false, on_page = true, page_changed = false;
		bool on_screen = true, screen_changed = false, add = false, remove = false;
		if (DeskOnly)
		{
			// A sticky window counts as being on the current desk, so a change of its desk number
			// neither adds nor removes a button.
			if (IsItemIndexSticky(&windows, n) == 1)
				on_desk = true, desk_changed = false;
			else
			{
				on_desk = DeskNumber == desk;
				desk_changed = item->Desk != desk;
			}
			item->Desk = desk;
		}
		if (PageOnly)
		{
			on_page = tarqrect_do_rectangles_intersect(&new_g, &global_scr_g);
			// Compares where the window was with where it is now. A window moved from the visible
			// page to another has on_page false and page_changed true, and so loses its button.
			page_changed = (bool)tarqrect_do_rectangles_intersect(&item->win_g, &global_scr_g) != on_page;
		}
		if (ScreenOnly)
		{
			on_screen = tarqrect_do_rectangles_intersect(&new_g, &screen_g);
			screen_changed = (bool)tarqrect_do_rectangles_intersect(&item->win_g, &screen_g) != on_screen;
		}
		item->win_g = new_g;
		bool visible = on_desk && on_page && on_screen;
		if (desk_changed || page_changed || screen_changed)
		{
			add = visible;
			remove = !visible;
		}
		if (UseSkipList && visible)
		{
			// Reads the old skip flag, so it has to come before UpdateItemGSFRFlags replaces the
			// flags with those of the packet.
			int stored = (int)ItemFlag(item, CWF_DO_WINDOW_LIST_SKIP);
			if (skip && !stored)
				remove = true, add = false;
			else if (!skip && stored)
				add = true, remove = false;
		}
		UpdateItemGSFRFlags(&windows, body);
		if (remove)
		{
			removed_button(n, redraw);
		}
		else if (add && find_n(&buttons, n) == nullptr && item->name)
		{
			added_button(AddButton(&buttons, item->name, &item->p, 0, n, (int)ItemFlag(item, CWF_IS_ICONIFIED)),
				redraw);
		}
	}
	// Looked up again because the item may have been created above. A window that was left out has
	// none.
	Item *now = item_of(id);
	Button *b = now ? find_n(&buttons, now->count) : nullptr;
	if (b && cwf_get(fl, CWF_IS_ICONIFIED))
	{
		b->iconified = 1;
		b->needsupdate = 1;
	}
}

// Records the new state, optionally animates between window and button, redraws and then unlocks
// tarq. The unlock comes after the drawing, so tarq goes on when the button has been drawn in its
// new state.
void iconify_packet(unsigned long type, const unsigned long *body, int body_words, int *redraw)
{
	long id = (long)body[0];
	bool deiconify = type == M_DEICONIFY;
	int n = FindItem(&windows, id);
	int iconified = IsItemIconified(&windows, id);
	// An unknown window or an unchanged state needs no drawing, but the unlock is still sent: with
	// NoIconAction set, tarq waits for an answer to these packets.
	if (n == -1 || (deiconify && iconified == 0) || (!deiconify && iconified == 1))
	{
		if (NoIconAction)
			SendUnlockNotification(Tarq_fd);
		return;
	}
	UpdateItemIconifiedFlag(&windows, id, !deiconify);
	Button *b = find_n(&buttons, n);
	if (b)
	{
		bool unshaded = false;
		// The short forms of the packets carry no frame rectangle to animate from.
		if (NoIconAction && IsItemIndexIconSuppressed(&windows, n) == 1 && body_words >= 11)
		{
			// A shaded bar is opened for the animation and shaded again in its former direction
			// once the button is drawn.
			if (win_is_shaded)
			{
				SendText(Tarq_fd, "WindowShade Off", win);
				unshaded = true;
			}
			int bx, by, rx, ry;
			ButtonCoordinates(&buttons, n, &bx, &by);
			to_root(bx, by, &rx, &ry);
			int fx = (int)(long)body[7], fy = (int)(long)body[8], fw = (int)(long)body[9], fh = (int)(long)body[10];
			char buf[MAX_MODULE_INPUT_TEXT_LEN + 1];
			// The first rectangle is where the animation starts. Deiconifying runs from the button
			// to the window frame, iconifying from the frame to the button.
			if (deiconify)
				snprintf(buf, sizeof(buf), "%s %d %d %d %d %d %d %d %d", NoIconAction, rx, ry, buttons.tw - 2,
					RowHeight, fx, fy, fw, fh);
			else
				snprintf(buf, sizeof(buf), "%s %d %d %d %d %d %d %d %d", NoIconAction, fx, fy, fw, fh, rx, ry,
					buttons.tw - 2, RowHeight);
			SendText(Tarq_fd, buf, 0);
		}
		b->needsupdate = 1;
		b->iconified = deiconify ? 0 : 1;
		DrawButtonArray(&buttons, 0, nullptr);
		if (unshaded)
		{
			char buf[64];
			snprintf(buf, sizeof(buf), "WindowShade %s",
				gravity_dir_to_string((direction_t)win_shade_direction, ""));
			SendText(Tarq_fd, buf, win);
		}
	}
	if (NoIconAction)
		SendUnlockNotification(Tarq_fd);
	// The iconified window was the one last highlighted, so its highlight is taken off along with
	// the remembered numbers.
	if (!deiconify && ButReleased == n)
	{
		RadioButton(&buttons, -1, 0);
		ButPressed = ButReleased = -1;
		*redraw = 0;
	}
}

} // namespace

// ---------------------------------------------------------------------------
// Configuration.

void ParseConfigLine(char *tline)
{
	while (*tline == ' ' || *tline == '\t' || *tline == '\n')
		tline++;
	size_t len = strlen(module->name);
	if (tline[0] == '*' && strncasecmp(tline + 1, module->name, len) == 0)
	{
		char *rest = tline + 1 + len;
		char *arg = nullptr;
		int index = GetTokenIndex(rest, option_table, -1, &arg);
		if (index == -1)
		{
			// The goodies and the start buttons have option tables of their own and are asked in
			// turn. The line is reported as unknown only when neither takes it.
			if (GoodiesParseConfig(rest) || StartButtonParseConfig(rest))
				return;
			std::string line(tline);
			while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
				line.pop_back();
			fprintf(stderr, "%s: unknown configuration option %s\n", module->name, line.c_str());
			return;
		}
		while (*arg == ' ' || *arg == '\t')
			arg++;
		ParseOption(index, arg);
		return;
	}
	// The case numbers below are positions in general_table.
	char *rest = nullptr;
	switch (GetTokenIndex(tline, general_table, -1, &rest))
	{
	case 0:
		free(ImagePath);
		ImagePath = nullptr;
		CopyString(&ImagePath, rest);
		break;
	case 1:
		LoadColorset(rest);
		break;
	case 2:
		set_text(&XineramaConfig, rest);
		break;
	}
}

// Reads "Click", a number from 1 to 9 and a command. For "Click 2 Lower" the command goes to
// ClickAction[1]. A line of another shape is dropped without a message.
void LinkAction(const char *s)
{
	while (*s == ' ' || *s == '\t')
		s++;
	if (strncasecmp(s, "Click", 5) != 0)
		return;
	s += 5;
	while (*s == ' ' || *s == '\t')
		s++;
	char *end;
	long n = strtol(s, &end, 10);
	if (end == s || n < 1 || n > 9)
		return;
	// The built-in defaults are not on the heap; configured actions are.
	static bool configured[9];
	if (configured[n - 1])
		free(ClickAction[n - 1]);
	ClickAction[n - 1] = nullptr;
	// The command starts right behind the number, where strtol stopped.
	CopyString(&ClickAction[n - 1], end);
	configured[n - 1] = true;
}

// ---------------------------------------------------------------------------
// Drawing and colours.

void RedrawWindow(int force, XEvent *evp)
{
	if (Tip.open)
		RedrawTipWindow();
	if (force)
	{
		if (evp)
			XClearArea(dpy, win, evp->xexpose.x, evp->xexpose.y, evp->xexpose.width, evp->xexpose.height, False);
		else
		{
			// A width and height of 0 make XClearArea reach to the window's edges. The button
			// array is told, since what it remembers as drawn is now gone.
			XClearArea(dpy, win, 0, 0, 0, 0, False);
			ArrayCleared(&buttons);
		}
		DrawGoodies(evp);
	}
	DrawButtonArray(&buttons, force, evp);
	StartButtonDraw(force, evp);
	// Serves events that Xlib already holds. LoopOnEvents may call this function again, so nothing
	// here may rely on state kept across that call.
	if (!force && XQLength(dpy))
		LoopOnEvents();
}

// Refreshes whatever uses colorset cset; a negative number changes nothing. The result is nonzero
// when the bar or the goodies changed, which tells the caller to redraw.
int change_colorset(int cset, int force)
{
	if (cset < 0)
		return 0;
	int changed = 0;
	if (force || cset == colorset || cset == iconcolorset || cset == focuscolorset)
	{
		CreateOrUpdateGCs();
		changed = 1;
	}
	if ((force || cset == colorset) && colorset >= 0)
	{
		set_bar_background(true);
		changed = 1;
	}
	// The same button state now looks different, so slots must not be skipped as already drawn.
	if (changed)
		ForgetDrawnSlots(&buttons);
	// The goodies are asked first; with the operands swapped, a change of the bar would skip them.
	return change_goody_colorset(cset, force) || changed;
}

// Stores the new size and derives the row count from it. With a row of 22, a height of 46 gives 48
// / 22 = 2 rows, and a smaller window still counts as one row.
void AdjustWindow(int width, int height)
{
	NRows = (height + 2) / RowHeight;
	if (NRows < 1)
		NRows = 1;
	win_height = height;
	win_width = width;
	ArrangeButtonArray(&buttons);
	change_colorset(0, False);
}

// ---------------------------------------------------------------------------
// Window mirror.

void redraw_buttons(void)
{
	FreeAllButtons(&buttons);
	for (Item *item = windows.head; item; item = item->next)
	{
		int n = item->count;
		bool desk_ok = item->Desk == DeskNumber || IsItemIndexSticky(&windows, n) == 1;
		bool skip_ok = !UseSkipList || !ItemFlag(item, CWF_DO_WINDOW_LIST_SKIP);
		bool page_ok = !PageOnly || tarqrect_do_rectangles_intersect(&item->win_g, &global_scr_g);
		if (desk_ok && skip_ok && page_ok && item->name)
			AddButton(&buttons, item->name, &item->p, 0, n, (int)ItemFlag(item, CWF_IS_ICONIFIED));
	}
	RedrawWindow(1, nullptr);
}

namespace {

// One packet handler per type; *redraw is the redraw request of the packet (-1 none).
typedef void (*packet_handler_t)(unsigned long type, unsigned long *body, int body_words, int *redraw);

// The first packet just tells the current desk. Later ones change which windows belong on the bar,
// but only when DeskOnly is set.
void new_desk_packet(unsigned long, unsigned long *body, int, int *)
{
	DeskNumber = (int)(long)body[0];
	if (First)
		First = 0;
	else if (DeskOnly)
		redraw_buttons();
}

// Shows the button of the focused window in state 2 and the others as normal. Focus on the bar
// itself is ignored, so the previous window keeps its highlight. An iconified window is treated as
// none.
void focus_packet(unsigned long, unsigned long *body, int, int *redraw)
{
	if ((Window)body[0] == win)
		return;
	int n = FindItem(&windows, (long)body[0]);
	if (n != -1 && IsItemIndexIconified(&windows, n) == 1)
		n = -1;
	RadioButton(&buttons, n, 2);
	ButPressed = n;
	ButReleased = -1;
	*redraw = 0;
}

// The item goes first, as DeleteItem returns the number needed to find the button. A window that
// was not recorded gives -1 and asks for no redraw.
void destroy_packet(unsigned long, unsigned long *body, int, int *redraw)
{
	int n = DeleteItem(&windows, (long)body[0]);
	if (n == -1)
		return;
	removed_button(n, redraw);
}

// The bar is mapped here for the first time, when the initial windows are known. With AutoHide it
// counts as hidden from the start.
void end_windowlist_packet(unsigned long, unsigned long *, int, int *)
{
	AdjustWindow(win_width, win_height);
	XMapRaised(dpy, win);
	WindowState = AutoHide ? -1 : 1;
}

// The text begins at the fourth word of the body. A line that changes a colorset in use asks for a
// full redraw.
void config_info_packet(unsigned long, unsigned long *body, int, int *redraw)
{
	char *text = (char *)&body[3];
	while (*text == ' ' || *text == '\t')
		text++;
	if (strncasecmp(text, "Colorset", 8) == 0)
	{
		if (change_colorset(LoadColorset(text + 8), False))
			*redraw = 1;
	}
	else if (strncasecmp(text, "XineramaConfig", 14) == 0)
		TScreenConfigureModule(text + 14);
}

void mini_icon_packet(unsigned long, unsigned long *body, int, int *redraw)
{
	int n = FindItem(&windows, (long)body[0]);
	if (n == -1)
		return;
	TarqPicture p = {};
	p.picture = body[6];
	p.mask = body[7];
	p.alpha = body[8];
	p.width = (unsigned int)body[3];
	p.height = (unsigned int)body[4];
	p.depth = (unsigned int)body[5];
	// The picture is stored in the item even when no button exists, so a button made later from
	// the item has it.
	UpdateItemPicture(&windows, n, &p);
	if (UpdateButtonPicture(&buttons, n, &p) != -1)
		*redraw = 0;
}

// Window names and icon names arrive as different packet types, and one of the two is dropped.
// With UseIconNames off, M_VISIBLE_NAME passes and MX_VISIBLE_ICON_NAME returns here; with it on,
// the reverse.
void name_packet(unsigned long type, unsigned long *body, int, int *redraw)
{
	if ((type == M_VISIBLE_NAME) == (bool)UseIconNames)
		return;
	const char *text = (const char *)&body[3];
	int n = UpdateItemName(&windows, (long)body[0], text);
	if (n == -1)
		return;
	// An existing button just changes its text. Without one, this may be the window's first name,
	// and the button is made now.
	if (find_n(&buttons, n))
	{
		UpdateButton(&buttons, n, text, -1);
		*redraw = 0;
		return;
	}
	Item *item = item_of((long)body[0]);
	if (item_passes_first_name(item))
		added_button(AddButton(&buttons, text, nullptr, 0, n, (int)ItemFlag(item, CWF_IS_ICONIFIED)), redraw);
	else
		*redraw = 1;
}

void window_packet(unsigned long, unsigned long *body, int, int *redraw)
{
	configure_packet(body, redraw);
}

// A new root background matters only if the bar's colorset shows its parent through; then the
// bar's background is set again and everything drawn over it.
void property_packet(unsigned long, unsigned long *body, int, int *redraw)
{
	if (body[0] != PROPERTY_KIND_BACKGROUND || body[2] != 0)
		return;
	colorset_t *c = colorset >= 0 ? colorset_get(colorset) : nullptr;
	if (c && c->pixmap == ParentRelative)
	{
		set_bar_background(true);
		*redraw = 1;
	}
}

void iconify_handler(unsigned long type, unsigned long *body, int body_words, int *redraw)
{
	iconify_packet(type, body, body_words, redraw);
}

// Maps a packet type to its handler. Types in the message mask without a row here are received and
// ignored.
const struct
{
	unsigned long type;
	packet_handler_t handler;
} packet_handlers[] = {
	{M_NEW_DESK, new_desk_packet},
	{M_FOCUS_CHANGE, focus_packet},
	{M_DESTROY_WINDOW, destroy_packet},
	{M_ICONIFY, iconify_handler},
	{M_DEICONIFY, iconify_handler},
	{M_END_WINDOWLIST, end_windowlist_packet},
	{M_CONFIG_INFO, config_info_packet},
	{M_MINI_ICON, mini_icon_packet},
	{M_VISIBLE_NAME, name_packet},
	{MX_VISIBLE_ICON_NAME, name_packet},
	{M_ADD_WINDOW, window_packet},
	{M_CONFIGURE_WINDOW, window_packet},
	{MX_PROPERTY_CHANGE, property_packet},
};

// Returns -1 for a type without a handler or when nothing needs drawing. It does not draw the
// collected request itself, which lets ReadTarqPipe merge many packets.
int take_packet(unsigned long type, unsigned long *body, int body_words)
{
	int redraw = -1;
	for (const auto &row : packet_handlers)
	{
		if (row.type == type)
		{
			row.handler(type, body, body_words, &redraw);
			break;
		}
	}
	return redraw;
}

} // namespace

// Takes in a single packet and draws at once, unlike the burst path in ReadTarqPipe.
void ProcessMessage(unsigned long type, unsigned long *body, int body_words)
{
	int redraw = take_packet(type, body, body_words);
	if (redraw >= 0)
		RedrawWindow(redraw, nullptr);
}


// ---------------------------------------------------------------------------
// X events.

void LoopOnEvents(void)
{
	while (TPending(dpy))
	{
		XEvent event;
		TNextEvent(dpy, &event);
		// Starts from the last refresh time, so an event that carries no time leaves the
		// difference at 0 and causes no refresh.
		Time t = lasttime;
		int redraw = -1, use_area = 0;
		HandleEvents(&event, &t, &redraw, &use_area);
		if (redraw >= 0)
			RedrawWindow(redraw, use_area ? &event : nullptr);
		DoAlarmAction();
		// X times are in milliseconds: an interval of 30 means more than 30000 since the last
		// refresh.
		if ((unsigned long)(t - lasttime) > (unsigned long)UpdateInterval * 1000UL)
		{
			RefreshGoodies();
			lasttime = t;
		}
	}
}

// Sends the click action for the button under the pointer, or the command of a start or launch
// button. The pressed look is taken off in either case.
void HandleButtonRelease(XEvent *evp, Time *ptime, int *predraw)
{
	*ptime = evp->xbutton.time;
	int x = evp->xbutton.x, y = evp->xbutton.y;
	int n = WhichButton(&buttons, x, y);
	StartButtonUpdate(nullptr, -1, 0);
	int tipX = 0;
	bool on_start = MouseInStartButton(x, y, &whichButton, &startButtonPressed, &tipX);
	if (n != -1)
	{
		ButReleased = ButPressed;
		unsigned int mb = evp->xbutton.button;
		if (mb >= 1 && mb <= 9)
		{
			int bx, by, bw, bh;
			ButtonCoordinates(&buttons, n, &bx, &by);
			ButtonDimensions(&buttons, &bw, &bh);
			// The button's rectangle in root coordinates fills the keywords of the action, for
			// instance to place a menu beside it.
			rectangle r;
			to_root(bx, by, &r.x, &r.y);
			r.width = bw;
			r.height = bh;
			send_expanded(ClickAction[mb - 1], &r, (unsigned long)ItemID(&windows, n));
		}
	}
	if (on_start)
	{
		*predraw = 0;
		usleep(50000);
		// The command runs only if press and release hit the same button, so moving away before
		// releasing cancels the click.
		if (whichButton == ButtonPressed && whichButton != -1)
		{
			std::string command;
			StartButtonClickCommand(whichButton, &command, (int)evp->xbutton.button);
			rectangle r;
			to_root(tipX, 0, &r.x, &r.y);
			r.width = StartAndLaunchButtonsWidth;
			r.height = StartAndLaunchButtonsHeight;
			char *tmp = module_expand_action(dpy, screen, command.data(), &r, nullptr, nullptr);
			if (tmp)
				SendText(Tarq_fd, tmp, 0);
			else if (!command.empty())
				SendText(Tarq_fd, command.c_str(), 0);
			free(tmp);
		}
	}
	ButtonPressed = -1;
	if (HighlightFocus)
	{
		if (n != -1 && n == ButPressed)
			UpdateButton(&buttons, n, nullptr, 1);
		if (n != -1)
			SendText(Tarq_fd, "Focus 0", (unsigned long)ItemID(&windows, n));
	}
	ButPressed = -1;
	*predraw = 0;
}

// Works out what the pointer is over and prepares the matching tip. Tip.type holds an item number
// for a window button, -4 for the start button, -3 for mail, -2 for the clock and -1 for none. The
// tip opens later, when the SHOW_TIP alarm fires.
void CheckForTip(int x, int y)
{
	int tipX = 0;
	int which = -1, startPressed = 0;
	if (MouseInStartButton(x, y, &which, &startPressed, &tipX))
	{
		if (which == 0 && startPressed && Tip.type != -4)
		{
			PopupTipWindow(3, 0, TGettext((char *)"Click here to start"));
			Tip.type = -4;
		}
		else if (!(which == 0 && startPressed))
			Tip.type = -1;
	}
	else if (MouseInMail(x, y))
	{
		if (Tip.type != -3)
			CreateMailTipWindow();
		Tip.type = -3;
	}
	else if (MouseInClock(x, y))
	{
		if (Tip.type != -2)
			CreateDateTipWindow();
		Tip.type = -2;
	}
	else
	{
		int bx = 0, by = 0, trunc = 0;
		char *name = nullptr;
		int n = LocateButton(&buttons, x, y, &bx, &by, &name, &trunc);
		if (n != -1)
		{
			// The tip is built again for another button, when it has no text yet, or when a name
			// shown in full has changed since.
			if (Tip.type != n || Tip.text == nullptr || (!trunc && name && strcmp(name, Tip.text) != 0))
				PopupTipWindow(bx + 3, by, name);
			Tip.type = n;
		}
		else
			Tip.type = -1;
	}
	if (Tip.type == -1)
	{
		ClearAlarm(SHOW_TIP);
		if (Tip.open)
			ShowTipWindow(0);
	}
	else if (AlarmSet != SHOW_TIP && !Tip.open)
		SetAlarm(SHOW_TIP);
}

namespace {

// One handler per X event type of the bar, with the results of HandleEvents.
typedef void (*event_handler_t)(XEvent *evp, Time *ptime, int *predraw, int *pUseExposeArea);

// Clears the pressed look first, then tries start and launch buttons, mail and window buttons in
// that order.
void button_press_event(XEvent *evp, Time *ptime, int *predraw, int *)
{
	*ptime = evp->xbutton.time;
	RadioButton(&buttons, -1, 0);
	int tipX = 0;
	if (MouseInStartButton(evp->xbutton.x, evp->xbutton.y, &whichButton, &startButtonPressed, &tipX))
	{
		StartButtonUpdate(nullptr, whichButton, 1);
		ButtonPressed = whichButton;
	}
	else
	{
		StartButtonUpdate(nullptr, -1, 0);
		if (MouseInMail(evp->xbutton.x, evp->xbutton.y))
			HandleMailClick(evp);
		else
		{
			int n = WhichButton(&buttons, evp->xbutton.x, evp->xbutton.y);
			// If this button was already the current one, it gets the focused look, state 2,
			// instead of the pressed one.
			UpdateButton(&buttons, n, nullptr, n == ButPressed ? 2 : 1);
			ButPressed = n;
		}
	}
	*predraw = 0;
}

void button_release_event(XEvent *evp, Time *ptime, int *predraw, int *)
{
	HandleButtonRelease(evp, ptime, predraw);
}

// Without HighlightFocus, dragging with a button held moves the pressed look along. With it, the
// window under the pointer is asked to take the focus, and the request repeats until focus_packet
// has set ButPressed to that button.
void motion_event(XEvent *evp, Time *ptime, int *predraw, int *)
{
	*ptime = evp->xmotion.time;
	int tipX = 0, which = -1, sp = 0;
	if (!MouseInStartButton(evp->xmotion.x, evp->xmotion.y, &which, &sp, &tipX))
	{
		int n = WhichButton(&buttons, evp->xmotion.x, evp->xmotion.y);
		if (!HighlightFocus)
		{
			if (mouse_button_held(evp->xmotion.state) && n != ButPressed)
			{
				if (n != -1)
				{
					UpdateButton(&buttons, n, nullptr, 1);
					ButPressed = n;
				}
				else
				{
					RadioButton(&buttons, -1, 0);
					ButPressed = -1;
				}
				*predraw = 0;
			}
		}
		else if (n != -1 && n != ButPressed)
			SendText(Tarq_fd, "Focus 0", (unsigned long)ItemID(&windows, n));
	}
	CheckForTip(evp->xmotion.x, evp->xmotion.y);
}

void enter_event(XEvent *evp, Time *ptime, int *predraw, int *)
{
	*ptime = evp->xcrossing.time;
	if (AutoHide)
		RevealTaskBar();
	// Crossings made by a pointer grab or its end are not real movements, so they change no
	// button; the reveal above happens regardless.
	if (evp->xcrossing.mode != NotifyNormal)
		return;
	int n = WhichButton(&buttons, evp->xcrossing.x, evp->xcrossing.y);
	if (!HighlightFocus)
	{
		if (mouse_button_held(evp->xcrossing.state))
		{
			if (n != -1)
			{
				UpdateButton(&buttons, n, nullptr, 1);
				ButPressed = n;
				*predraw = 0;
			}
			else
				ButPressed = -1;
		}
	}
	else if (n != -1 && n != ButPressed)
		SendText(Tarq_fd, "Focus 0", (unsigned long)ItemID(&windows, n));
	CheckForTip(evp->xcrossing.x, evp->xcrossing.y);
}

// Puts away the tip and starts the hide timer. The highlight is cleared if a mouse button is held
// or if a button had been released on the bar before.
void leave_event(XEvent *evp, Time *ptime, int *predraw, int *)
{
	*ptime = evp->xcrossing.time;
	ClearAlarm(SHOW_TIP);
	if (Tip.open)
		ShowTipWindow(0);
	if (AutoHide)
		SetAlarm(HIDE_TASK_BAR);
	if (evp->xcrossing.mode != NotifyNormal)
		return;
	if (!HighlightFocus)
	{
		bool held = mouse_button_held(evp->xcrossing.state);
		if (held && ButPressed != -1)
		{
			RadioButton(&buttons, -1, 0);
			ButPressed = -1;
			*predraw = 0;
		}
		else if (!held && ButReleased != -1)
		{
			RadioButton(&buttons, -1, 0);
			ButReleased = -1;
			*predraw = 0;
		}
	}
}

void expose_event(XEvent *evp, Time *, int *predraw, int *pUseExposeArea)
{
	if (Tip.win != None && evp->xexpose.window == Tip.win)
	{
		XEvent more;
		// Further exposures of the tip window are discarded, because one redraw covers them all.
		while (TCheckTypedWindowEvent(dpy, Tip.win, Expose, &more))
			;
		if (Tip.open)
			RedrawTipWindow();
		return;
	}
	// Joins the waiting exposures into one rectangle. Areas of 10 by 10 at (0,0) and at (20,5)
	// become 30 by 15 at (0,0), which is written back into the event for RedrawWindow.
	int x1 = evp->xexpose.x, y1 = evp->xexpose.y;
	int x2 = x1 + evp->xexpose.width, y2 = y1 + evp->xexpose.height;
	XEvent more;
	while (TCheckTypedWindowEvent(dpy, win, Expose, &more))
	{
		x1 = std::min(x1, more.xexpose.x);
		y1 = std::min(y1, more.xexpose.y);
		x2 = std::max(x2, more.xexpose.x + more.xexpose.width);
		y2 = std::max(y2, more.xexpose.y + more.xexpose.height);
	}
	evp->xexpose.x = x1;
	evp->xexpose.y = y1;
	evp->xexpose.width = x2 - x1;
	evp->xexpose.height = y2 - y1;
	*predraw = 1;
	*pUseExposeArea = 1;
}

// Collapses the queued configure events into the last size and the last reported position, then
// handles size and position separately.
void configure_notify_event(XEvent *evp, Time *, int *predraw, int *)
{
	bool moved = false;
	int nx = win_x, ny = win_y;
	XEvent last = *evp, more;
	// Only events sent by the window manager carry root coordinates; those from the server are
	// relative to the frame, so their position is not used.
	if (last.xconfigure.send_event)
	{
		moved = true;
		nx = last.xconfigure.x;
		ny = last.xconfigure.y;
	}
	while (TCheckTypedWindowEvent(dpy, win, ConfigureNotify, &more))
	{
		last = more;
		if (more.xconfigure.send_event)
		{
			moved = true;
			nx = more.xconfigure.x;
			ny = more.xconfigure.y;
		}
	}
	if (last.xconfigure.height != win_height)
	{
		AdjustWindow(last.xconfigure.width, last.xconfigure.height);
		if (colorset >= 0)
			set_bar_background(true);
		*predraw = 1;
	}
	if (!moved || (nx == win_x && ny == win_y))
		return;
	// Backgrounds that show the root or the parent depend on where the window is, so they are set
	// again after a move. Otherwise a redraw is needed only if buttons are transparent in that
	// way.
	colorset_t *c = colorset >= 0 ? colorset_get(colorset) : nullptr;
	if (c && (c->pixmap == ParentRelative ||
			 (c->pixmap != None && (c->pixmap_type == PIXMAP_ROOT_TINTED || c->pixmap_type == PIXMAP_ROOT_PLAIN))))
	{
		set_bar_background(true);
		*predraw = 1;
	}
	else if (CheckRootTransparentButtons(&buttons) && *predraw < 0)
		*predraw = 0;
	if (AutoStick)
	{
		// Put back at an edge a second after the last move.
		SetAlarm(STICK_TASK_BAR);
		auto_stick_y = ny;
		return;
	}
	win_x = nx;
	win_y = ny;
}

// The window manager's request to close. exit() runs ShutMeDown through atexit.
void client_message_event(XEvent *evp, Time *, int *, int *)
{
	if (evp->xclient.format == 32 && (Atom)evp->xclient.data.l[0] == wm_del_win)
		exit(0);
}

const struct
{
	int type;
	event_handler_t handler;
} event_handlers[] = {
	{ButtonPress, button_press_event},
	{ButtonRelease, button_release_event},
	{MotionNotify, motion_event},
	{EnterNotify, enter_event},
	{LeaveNotify, leave_event},
	{Expose, expose_event},
	{ConfigureNotify, configure_notify_event},
	{ClientMessage, client_message_event},
};

} // namespace

// Calls the handler for the event's type; other types are ignored. The handlers leave the redraw
// request at its old value unless they need one.
void HandleEvents(XEvent *evp, Time *ptime, int *predraw, int *pUseExposeArea)
{
	for (const auto &row : event_handlers)
	{
		if (row.type == evp->type)
		{
			row.handler(evp, ptime, predraw, pUseExposeArea);
			break;
		}
	}
	XSync(dpy, False);
}

// ---------------------------------------------------------------------------
// The one-second alarm: the handler only sets flags; the main flow acts on them.

void SetAlarm(tb_alarm_t event)
{
	// Stops the timer first, so that the handler does not reset AlarmSet while it is being
	// changed.
	alarm(0);
	AlarmSet = AlarmSet | event;
	alarm(1);
}

// The timer keeps running as long as another event still waits for it.
void ClearAlarm(tb_alarm_t event)
{
	AlarmSet = AlarmSet & ~event;
	if (AlarmSet == NOT_SET)
		alarm(0);
}

// Runs in signal context, so it does nothing but copy the waiting bits into flags. DoAlarmAction
// does the work.
void Alarm(int)
{
	if (AlarmSet & SHOW_TIP)
		tip_alarm = 1;
	if (AlarmSet & HIDE_TASK_BAR)
		hide_alarm = 1;
	if (AlarmSet & STICK_TASK_BAR)
		stick_alarm = 1;
	AlarmSet = NOT_SET;
}

// Called from the main loop and after each X event. The flags are cleared before the action, so an
// alarm that fires during a slow slide is kept for the next call.
void DoAlarmAction(void)
{
	if (hide_alarm)
	{
		hide_alarm = 0;
		HideTaskBar();
	}
	if (stick_alarm)
	{
		stick_alarm = 0;
		WarpTaskBar(auto_stick_y);
	}
	if (tip_alarm)
	{
		tip_alarm = 0;
		if (AutoHide && WindowState == 0)
		{
			// The bar has just slid in: the tip is prepared again for its new place.
			WindowState = 1;
			Window r, c;
			int rx, ry, px, py;
			unsigned int mask;
			// A motion event with the current pointer position is sent to the bar itself, so
			// CheckForTip runs again with the coordinates that are right after the slide.
			XQueryPointer(dpy, win, &r, &c, &rx, &ry, &px, &py, &mask);
			XEvent ev = {};
			ev.xmotion.type = MotionNotify;
			ev.xmotion.display = dpy;
			ev.xmotion.window = win;
			ev.xmotion.x = px;
			ev.xmotion.y = py;
			XSendEvent(dpy, win, False, EnterWindowMask, &ev);
			Tip.type = -1;
		}
		else if (Tip.type != -1 && !Tip.open)
		{
			ShowTipWindow(1);
			// AutoFocus acts once per opened tip of a window button.
			if (AutoFocus && Tip.type >= 0)
			{
				long id = ItemID(&windows, Tip.type);
				if (id != -1)
					SendTarqPipe(Tarq_fd, "Iconify off, Raise, Focus", (unsigned long)id);
			}
		}
	}
}

// ---------------------------------------------------------------------------
// Sliding in and out, and sticking to an edge.

void SleepALittle(void)
{
	// The first XSync makes the server show the move before the 10 ms pause; otherwise steps would
	// pile up and the slide would jump.
	XSync(dpy, False);
	usleep(10000);
	XSync(dpy, False);
}

// Slides a hidden bar in from its edge. Any pending hide is cancelled first, even if the bar is
// already shown.
void RevealTaskBar(void)
{
	ClearAlarm(HIDE_TASK_BAR);
	if (WindowState >= 0)
		return;
	// Taller bars move faster: 2 pixels a step up to two rows, 5 from three rows and 8 from five.
	int step = 2 + (NRows >= 3 ? 3 : 0) + (NRows >= 5 ? 3 : 0);
	int t = win_title_height;
	int target;
	if (win_y < Midline)
	{
		target = screen_g.y + win_border + t;
		for (; win_y <= target; win_y += step)
		{
			XMoveWindow(dpy, win, win_x, win_y);
			SleepALittle();
		}
	}
	else
	{
		target = screen_g.y + screen_g.height - win_height - win_border;
		for (; win_y >= target; win_y -= step)
		{
			XMoveWindow(dpy, win, win_x, win_y);
			SleepALittle();
		}
	}
	// The loop usually steps past the target, so the bar is set exactly on it at the end.
	win_y = target;
	XMoveWindow(dpy, win, win_x, win_y);
	// The value 0 rather than 1 tells DoAlarmAction that the bar has just moved and a prepared tip
	// needs its place worked out again.
	WindowState = 0;
}

// Slides the bar out until just the visible strip is left. It does nothing if the bar is already
// hidden or shaded, or while the pointer is over it or its frame.
void HideTaskBar(void)
{
	ClearAlarm(HIDE_TASK_BAR);
	if (WindowState == -1 || win_is_shaded)
		return;
	int s = win_title_dir == DIR_S ? 1 : 0;
	int t = win_title_height;
	Window r, c;
	int rx, ry, px, py;
	unsigned int mask;
	// The range covers the frame as well. With border 4, a title of 20 above and a bar 22 high, py
	// from -24 to 25 counts as being on it. XQueryPointer returns false when the pointer is on
	// another X screen, and the bar may then hide.
	if (XQueryPointer(dpy, win, &r, &c, &rx, &ry, &px, &py, &mask) &&
		-(win_border + (1 - s) * t) <= py && py < win_height + win_border + s * t)
	{
		// On the frame but off the bar window (its title or border): try again a second later.
		if (py < 0 || py >= win_height || px < 0 || px >= win_width)
			SetAlarm(HIDE_TASK_BAR);
		// With the pointer on the bar window no new alarm is needed, since leave_event sets one
		// when it goes.
		return;
	}
	// The strip cannot be higher than the bar itself.
	int h = VisiblePixels < win_height ? VisiblePixels : win_height;
	int step = 1 + (NRows >= 3 ? 2 : 0) + (NRows >= 5 ? 2 : 0);
	int target;
	if (win_y < Midline)
	{
		// For 3 visible pixels, a bar 22 high and no title below, the target is -19 on a screen at
		// y 0, which leaves rows 0 to 2 in view.
		target = screen_g.y + h + s * t - win_height;
		for (; win_y >= target; win_y -= step)
		{
			XMoveWindow(dpy, win, win_x, win_y);
			SleepALittle();
		}
	}
	else
	{
		target = screen_g.y + screen_g.height + s * t - h;
		for (; win_y <= target; win_y += step)
		{
			XMoveWindow(dpy, win, win_x, win_y);
			SleepALittle();
		}
	}
	win_y = target;
	XMoveWindow(dpy, win, win_x, win_y);
	WindowState = -1;
}

// Puts a moved bar back at the edge of the half it was dropped in. With AutoHide it just starts
// the hide timer, as hiding slides the bar to its edge anyway.
void WarpTaskBar(int y)
{
	if (!AutoHide)
	{
		int bottom = screen_g.y + screen_g.height - win_height - win_border;
		int top = screen_g.y + win_border;
		// At either of these two positions no move is sent, and so no further configure event that
		// would set the alarm again.
		if (y != bottom && y != top)
		{
			win_y = screen_g.y + (y > Midline ? screen_g.height - win_height - win_border : win_border + win_title_height);
			XSync(dpy, False);
			XMoveWindow(dpy, win, win_x, win_y);
			XSync(dpy, False);
		}
	}
	else
		SetAlarm(HIDE_TASK_BAR);
	ClearAlarm(STICK_TASK_BAR);
}

// ---------------------------------------------------------------------------

int TaskBarMain(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqTaskBar");
	setlocale(LC_TIME, "");
	TGettextInit("TarqTaskBar", TARQ_LOCALEDIR, "TarqTaskBar");
	for (int i = 3; i < 9; i++)
		ClickAction[i] = (char *)"Nop";

	module = ParseModuleArgs(argc, argv, 1);
	if (module == nullptr)
	{
		fprintf(stderr, "TarqTaskBar Version %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	Tarq_fd[0] = module->to_tarq;
	Tarq_fd[1] = module->from_tarq;

	// The alarm handler restarts interrupted system calls, so a timer does not disturb reading
	// from the pipe.
	struct sigaction sa = {};
	sa.sa_handler = Alarm;
	sa.sa_flags = SA_RESTART;
	sigemptyset(&sa.sa_mask);
	sigaction(SIGALRM, &sa, nullptr);
	// SA_RESTART is left out here, so a blocked call can end early and the main loop gets to see
	// the termination flag.
	struct sigaction st = {};
	st.sa_handler = TerminateHandler;
	sigemptyset(&st.sa_mask);
	sigaddset(&st.sa_mask, SIGPIPE);
	sigaddset(&st.sa_mask, SIGTERM);
	sigaddset(&st.sa_mask, SIGINT);
	sigaction(SIGPIPE, &st, nullptr);
	sigaction(SIGTERM, &st, nullptr);
	sigaction(SIGINT, &st, nullptr);

	SetMessageMask(Tarq_fd, TASKBAR_MASK);
	SetMessageMask(Tarq_fd, TASKBAR_XMASK);
	// The configuration comes first because StartMeUp takes fonts, colours, geometry and row count
	// from it.
	ParseConfig();
	StartMeUp();
	XSetErrorHandler(ErrorHandler);
	// Needs the row height and fonts from StartMeUp. The width it computes fixes where the window
	// buttons begin in the lines below.
	StartButtonInit(RowHeight);
	int x = StartAndLaunchButtonsWidth + WindowButtonsLeftMargin;
	InitArray(&buttons, x, 0,
		win_width - stwin_width - StartAndLaunchButtonsWidth - WindowButtonsLeftMargin - WindowButtonsRightMargin,
		RowHeight, button_width);
	// The list and the button array must be ready before the window list is requested, since the
	// packets that answer it fill both.
	InitList(&windows);
	SendText(Tarq_fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(Tarq_fd);
	// Makes tarq wait after iconify packets. iconify_packet sends its unlocks under the same
	// condition; the two must stay matched, or tarq would wait for an answer that does not come.
	if (NoIconAction)
	{
		SetSyncMask(Tarq_fd, ICONIFY_SYNC_MASK);
		SetNoGrabMask(Tarq_fd, ICONIFY_SYNC_MASK);
	}
	EndLessLoop();
	return 0;
}
