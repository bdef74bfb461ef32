// Window list module: start-up, options, packets, the window with its size and anchoring, X events and clicks.
#include <errno.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "ColorUtils.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TEvent.h"
#include "TRender.h"
#include "TScreen.h"
#include "TarqWinList.h"
#include "XError.h"
#include "safemalloc.h"
#include "tarqsys.h"

// ---------------------------------------------------------------------------
// Process-wide state.

char *Module;
// Length of Module including its leading '*', so that tline + Clength is where an option's key
// starts.
int Clength;
// Packets are read from the second descriptor; the sending calls are handed the pair.
int Tarq_fd[2];
Display *dpy;
int screen;
Window Root, win;
// Item i of this list and button i of the array below stand for the same window. Code that adds,
// deletes or reorders in one must do the same in the other, or clicks and names go to the wrong
// window.
List windows;
ButtonArray buttons;
long CurrentDesk;
// 0 until MakeMeWindow has run, 1 while the window is mapped, 2 while it exists but is hidden for
// lack of visible items. AdjustWindow also uses the value in its anchoring arithmetic.
int WindowState;
int ShowCurrentDesk, UseSkipList, UseIconNames, LeftJustify, TruncateLeft, ShowFocus = 1, Follow, Anchor = 1;
int MinWidth = 0, MaxWidth = 10000, ReliefWidth = 2, buttonheight, fontheight;
// Index 0 is for plain rows, 1 for iconified ones, 2 and 3 for focused ones. A negative entry
// means no colorset, and the names in ForeColor and BackColor apply instead. The GC, pixmap and
// pixel arrays below share this indexing.
int colorset[4] = {0, 0, 1, 1};
GC graph[4], shadow[4], hilite[4], background[4];
Pixmap pixmap[4];
Pixel fore[4], back[4];
TlocaleFont *ButtonFont;
TlocaleWinString *TwinString;
// Indexed by mouse button minus one. The last six entries start out null and are filled with "Nop"
// by WinListMain before the configuration is read.
char *ClickAction[9] = {(char *)"Iconify -1,Raise", (char *)"Iconify", (char *)"Lower"};
char *EnterAction;
char *NoIconAction;
int win_width = 5, win_height = 5, win_x, win_y, win_grav = NorthWestGravity;
// Holds None or ParentRelative, as chosen by window_background; the colorset tiles are kept in
// pixmap[] instead.
Pixmap win_bg = None;
// ButPressed is the row currently held down, or -1 for none. Checked makes the pointer test in
// LoopOnEvents run just once.
int Transient, Pressed, ButPressed = -1, Checked;

namespace {

constexpr unsigned long WINLIST_MASK = M_NEW_DESK | M_FOCUS_CHANGE | M_DESTROY_WINDOW | M_ICONIFY | M_DEICONIFY |
	M_END_WINDOWLIST | M_CONFIG_INFO | M_MINI_ICON | M_WINDOWSHADE | M_DEWINDOWSHADE | M_VISIBLE_NAME |
	M_SENDCONFIG | M_ADD_WINDOW | M_CONFIGURE_WINDOW;
static_assert(WINLIST_MASK == 0x6F8443C2UL, "window list message mask");
// The extended message types are kept apart from the ordinary ones and go to SetMessageMask in a
// call of their own.
constexpr unsigned long WINLIST_XMASK = MX_VISIBLE_ICON_NAME | MX_PROPERTY_CHANGE;
constexpr unsigned long ICONIFY_SYNC_MASK = M_ICONIFY | M_DEICONIFY;
// Longest stored command. iconify_packet appends eight numbers to it in a buffer 100 bytes larger:
// eight times a space and up to 11 characters make 96, plus the final zero 97.
constexpr int NOICONACTION_MAX = 900;

char *ForeColor[4], *BackColor[4];
char *font_string, *geometry;
int has_icon_cset, has_icon_fore, has_icon_back;
int fd_width;
// Offset from the frame's corner to the window on the side that win_grav keeps fixed. Both stay 0
// until window_packet sees a packet about the list's own window.
int win_border_x, win_border_y;
// Last reported frame rectangle of the list's own window; iconify_packet uses it while the list is
// shaded.
rectangle cfg_g;
struct
{
	unsigned is_shaded : 1;
	// Set when the size changes while shaded. win_width and win_height then already hold the new
	// size, so comparing sizes alone would not reveal that a resize is still owed.
	unsigned needs_resize_after_unshade : 1;
} flags;
Atom wm_del_win, MwmAtom;
int pointer_x, pointer_y;
unsigned int pointer_mask;

const char *const option_table[] = {"Font", "Fore", "IconFore", "FocusFore", "Geometry", "Back", "IconBack",
	"FocusBack", "NoAnchor", "Action", "UseSkipList", "UseIconNames", "ShowCurrentDesk", "LeftJustify",
	"TruncateLeft", "MinWidth", "MaxWidth", "DontDepressFocus", "FollowWindowList", "ButtonFrameWidth",
	"NoIconAction", "Colorset", "IconColorset", "FocusColorset", nullptr};
enum
{
	// The order must match option_table entry for entry, since ParseConfigLine passes the table
	// index straight to ParseOption.
	OPT_FONT, OPT_FORE, OPT_ICONFORE, OPT_FOCUSFORE, OPT_GEOMETRY, OPT_BACK, OPT_ICONBACK, OPT_FOCUSBACK,
	OPT_NOANCHOR, OPT_ACTION, OPT_USESKIPLIST, OPT_USEICONNAMES, OPT_SHOWCURRENTDESK, OPT_LEFTJUSTIFY,
	OPT_TRUNCATELEFT, OPT_MINWIDTH, OPT_MAXWIDTH, OPT_DONTDEPRESSFOCUS, OPT_FOLLOWWINDOWLIST, OPT_BUTTONFRAMEWIDTH,
	OPT_NOICONACTION, OPT_COLORSET, OPT_ICONCOLORSET, OPT_FOCUSCOLORSET
};

void TerminateHandler(int sig)
{
	// Nothing is cleaned up in the handler. The main loop tests isTerminated and returns, after
	// which the exit handler does the work.
	tarqSetTerminate(sig);
}

void set_text(char **place, const char *arg)
{
	free(*place);
	*place = nullptr;
	CopyString(place, arg);
}

// A colorset number of an option; one the library refuses counts as none.
int colorset_option(const char *arg)
{
	return UseColorset(atoi(arg));
}

// A null result tells callers to use the named colours for this kind of row.
colorset_t *cs_of(int j)
{
	return colorset[j] >= 0 ? colorset_get(colorset[j]) : nullptr;
}

void ParseOption(int index, char *arg)
{
	switch (index)
	{
	case OPT_FONT:
		free(font_string);
		font_string = nullptr;
		CopyStringWithQuotes(&font_string, arg);
		break;
	case OPT_FORE:
	case OPT_BACK:
	{
		// A plain colour switches row kind 0 from its colorset to named colours. It is also copied
		// to the iconified rows, unless those were given a colour of their own earlier.
		char **names = index == OPT_FORE ? ForeColor : BackColor;
		int marked = index == OPT_FORE ? has_icon_fore : has_icon_back;
		set_text(&names[0], arg);
		colorset[0] = -1;
		if (!has_icon_cset)
			colorset[1] = -1;
		if (!marked)
			set_text(&names[1], arg);
		break;
	}
	case OPT_ICONFORE:
	case OPT_ICONBACK:
		set_text(index == OPT_ICONFORE ? &ForeColor[1] : &BackColor[1], arg);
		colorset[1] = colorset[0] >= 0 ? colorset[0] : -1;
		if (index == OPT_ICONFORE)
			has_icon_fore = 1;
		else
			has_icon_back = 1;
		has_icon_cset = 0;
		break;
	case OPT_FOCUSFORE:
	case OPT_FOCUSBACK:
	{
		char **names = index == OPT_FOCUSFORE ? ForeColor : BackColor;
		set_text(&names[2], arg);
		// Both focused kinds take the same colour, and dropping their colorset lets the named
		// colour take effect.
		set_text(&names[3], arg);
		colorset[2] = colorset[3] = -1;
		break;
	}
	case OPT_GEOMETRY:
		set_text(&geometry, arg);
		break;
	case OPT_NOANCHOR:
		Anchor = 0;
		break;
	case OPT_ACTION:
		LinkAction(arg);
		break;
	case OPT_USESKIPLIST:
		UseSkipList = 1;
		break;
	case OPT_USEICONNAMES:
		UseIconNames = 1;
		break;
	case OPT_SHOWCURRENTDESK:
		ShowCurrentDesk = 1;
		break;
	case OPT_LEFTJUSTIFY:
		LeftJustify = 1;
		break;
	case OPT_TRUNCATELEFT:
		TruncateLeft = 1;
		break;
	case OPT_MINWIDTH:
		MinWidth = atoi(arg);
		break;
	case OPT_MAXWIDTH:
		MaxWidth = atoi(arg);
		break;
	case OPT_DONTDEPRESSFOCUS:
		ShowFocus = 0;
		break;
	case OPT_FOLLOWWINDOWLIST:
		Follow = 1;
		break;
	case OPT_BUTTONFRAMEWIDTH:
		// Only the stored values change: rows already made keep their height and relief.
		ReliefWidth = atoi(arg);
		// Before the font is loaded fontheight is 0, so the value worked out here during start-up
		// is provisional and WinListMain computes it again. With a font height of 12 and a relief
		// of 2 a row is 12 + 4 + 3 = 19 high.
		buttonheight = fontheight + 2 * ReliefWidth + 3;
		break;
	case OPT_NOICONACTION:
		set_text(&NoIconAction, arg);
		// The cut keeps the command within the buffer that iconify_packet formats into.
		if (NoIconAction && strlen(NoIconAction) > (size_t)NOICONACTION_MAX)
			NoIconAction[NOICONACTION_MAX] = 0;
		break;
	case OPT_COLORSET:
		colorset[0] = colorset_option(arg);
		break;
	case OPT_ICONCOLORSET:
		colorset[1] = colorset_option(arg);
		has_icon_cset = 1;
		break;
	case OPT_FOCUSCOLORSET:
		colorset[2] = colorset[3] = colorset_option(arg);
		has_icon_cset = 1;
		break;
	}
}

// One row kind with a see-through colorset is enough to make the whole window ParentRelative.
Pixmap window_background(void)
{
	for (int j = 0; j < 4; j++)
	{
		colorset_t *cs = cs_of(j);
		if (cs && cs->pixmap == ParentRelative)
			return ParentRelative;
	}
	return None;
}

void global_colorset(char *rest)
{
	int n = LoadColorset(rest);
	// Before the window exists there is nothing to repaint: MakeMeWindow reads the colorsets
	// itself when it picks the colours.
	if (win == None || n < 0)
		return;
	Pixmap bg = window_background();
	if (bg != win_bg)
	{
		win_bg = bg;
		XSetWindowBackgroundPixmap(dpy, win, win_bg);
	}
	for (int j = 0; j < 4; j++)
	{
		if (colorset[j] == n)
		{
			// The forced call reloads the colours and rebuilds the tiles, so it has to come before
			// the redraw. One pass covers all four row kinds, hence the break.
			AdjustWindow(1);
			RedrawWindow(1, 1, nullptr);
			break;
		}
	}
}

int ErrorHandler(Display *d, XErrorEvent *event)
{
	// Mini icons and colorset pixmaps belong to the window manager and may go away at any time.
	if (event->error_code == BadPixmap || event->error_code == BadDrawable ||
		event->error_code == TRenderGetErrorCodeBase() + 1)
		return 0;
	PrintXErrorAndCoredump(d, event, Module);
}

// Registered with atexit, so it runs for each exit() after that point. The lists go first, and the
// null test on dpy ends the work early when there is no connection to close.
void ShutMeDown(void)
{
	FreeList(&windows);
	FreeAllButtons(&buttons);
	if (dpy == nullptr)
		return;
	if (win != None)
		XDestroyWindow(dpy, win);
	XCloseDisplay(dpy);
	dpy = nullptr;
}

long body_long(const unsigned long *body, int offset)
{
	long v;
	memcpy(&v, (const char *)body + offset, sizeof(v));
	return v;
}

short body_short(const unsigned long *body, int offset)
{
	short v;
	memcpy(&v, (const char *)body + offset, sizeof(v));
	return v;
}

// The flag words are copied out of the packet first, so that cwf_get works on a properly typed
// array just as it does for a stored item.
uint32_t body_flag(const unsigned long *body, cwf_field f)
{
	uint32_t words[CWF_WORDS];
	memcpy(words, (const char *)body + CWP_FLAGS, sizeof(words));
	return cwf_get(words, f);
}

// win_grav takes one of four corner values, so "not north" means south, and likewise "not west"
// means east below.
bool gravity_north(void)
{
	return win_grav == NorthWestGravity || win_grav == NorthEastGravity;
}

bool gravity_west(void)
{
	return win_grav == NorthWestGravity || win_grav == SouthWestGravity;
}

// ---------------------------------------------------------------------------
// Packets.

typedef void (*packet_handler_t)(unsigned long type, unsigned long *body, int body_words, int *changed);

void new_desk_packet(unsigned long, unsigned long *body, int, int *)
{
	CurrentDesk = (long)body[0];
	// The desk is recorded in either case, but the set of visible rows depends on it only with
	// ShowCurrentDesk.
	if (ShowCurrentDesk)
	{
		AdjustWindow(0);
		RedrawWindow(1, 1, nullptr);
	}
}

// A window that is not in the list leaves no row marked, through index -1. With Follow, the
// focused row is marked first and then moved to the top in both lists, with the same index and the
// same flip value so that they stay in step.
void focus_packet(unsigned long, unsigned long *body, int, int *changed)
{
	*changed = 1;
	int i = FindItem(&windows, (long)body[0]);
	if (i < 0)
	{
		RadioButton(&buttons, -1, ButPressed);
		return;
	}
	RadioButton(&buttons, i, ButPressed);
	if (Follow && i != 0)
	{
		ReorderList(&windows, i, (int)body[2]);
		ReorderButtons(&buttons, i, (int)body[2]);
	}
}

void destroy_packet(unsigned long, unsigned long *body, int, int *changed)
{
	int i = DeleteItem(&windows, (long)body[0]);
	if (i < 0)
		return;
	// The index from DeleteItem is still right for the buttons, because their array has not
	// changed yet.
	RemoveButton(&buttons, i);
	if (WindowState)
		AdjustWindow(0);
	*changed = 1;
}

void MakeMeWindow(void);

void end_windowlist_packet(unsigned long, unsigned long *, int, int *changed)
{
	// The window is built when the first list is complete, so that its size fits all items. A
	// later end-of-list packet finds WindowState set and only asks for a redraw.
	if (WindowState == 0)
		MakeMeWindow();
	*changed = 1;
}

void config_info_packet(unsigned long, unsigned long *body, int, int *)
{
	// The text starts after the first three words of the body. It takes the same path as the
	// start-up lines, so options can change at run time.
	ParseConfigLine((char *)&body[3]);
}

void mini_icon_packet(unsigned long, unsigned long *body, int, int *changed)
{
	int i = FindItem(&windows, (long)body[0]);
	if (find_n(&buttons, i) == nullptr || i < 0)
		return;
	TarqPicture p = {};
	p.width = (unsigned int)body[3];
	p.height = (unsigned int)body[4];
	p.depth = (unsigned int)body[5];
	p.picture = (Pixmap)body[6];
	p.mask = (Pixmap)body[7];
	p.alpha = (Pixmap)body[8];
	find_n(&buttons, i)->needsupdate = 1;
	UpdateButtonPicture(&buttons, i, &p);
	// The first visible picture sets the icon allowance in AdjustWindow, so a new picture can
	// widen the window.
	AdjustWindow(0);
	*changed = 1;
}

void window_shade(unsigned long *body, int do_shade)
{
	// Shade packets arrive for other windows too; only those about the list itself count.
	if ((Window)body[0] != win || win == None)
		return;
	if (do_shade)
	{
		flags.is_shaded = 1;
		flags.needs_resize_after_unshade = 0;
		return;
	}
	flags.is_shaded = 0;
	// is_shaded must be cleared before this call and the resize flag only after it: AdjustWindow
	// resizes an unchanged size only when it sees the first off and the second on.
	if (flags.needs_resize_after_unshade)
	{
		AdjustWindow(1);
		flags.needs_resize_after_unshade = 0;
	}
}

void shade_packet(unsigned long type, unsigned long *body, int, int *)
{
	window_shade(body, type == M_WINDOWSHADE);
}

void name_packet(unsigned long type, unsigned long *body, int, int *changed)
{
	// Each window has a visible name and a visible icon name, and one of the two is used. With
	// UseIconNames set, M_VISIBLE_NAME is dropped here; without it, MX_VISIBLE_ICON_NAME is.
	if ((type == MX_VISIBLE_ICON_NAME) != (UseIconNames != 0))
		return;
	long id = (long)body[0];
	int i = UpdateItemName(&windows, id, (const char *)&body[3]);
	if (i < 0)
		return;
	Item *item = ItemFlags(&windows, id);
	int iconified = (int)ItemFlag(item, CWF_IS_ICONIFIED);
	char *text = makename(item->name, iconified);
	// A result of -1 means there is no button at this index, so one is added and given its state,
	// desk and flags from the item.
	if (UpdateButton(&buttons, i, text, -1) == -1)
	{
		AddButton(&buttons, text, nullptr, 1);
		UpdateButtonSet(&buttons, i, iconified);
		UpdateButtonDeskFlags(&buttons, i, item->desk, (int)ItemFlag(item, CWF_IS_STICKY_ACROSS_DESKS),
			(int)ItemFlag(item, CWF_DO_WINDOW_LIST_SKIP));
	}
	free(text);
	if (WindowState)
		AdjustWindow(0);
	*changed = 1;
}

void window_packet(unsigned long, unsigned long *body, int, int *)
{
	Window w = (Window)body[0];
	int bw = body_short(body, CWP_BORDER_WIDTH);
	int th = body_short(body, CWP_TITLE_HEIGHT);
	if (w == win && win != None)
	{
		cfg_g = {(int)body_long(body, CWP_FRAME_X), (int)body_long(body, CWP_FRAME_Y),
			(int)body_long(body, CWP_FRAME_WIDTH), (int)body_long(body, CWP_FRAME_HEIGHT)};
		// The title adds to the border only on the side the gravity holds. With a border of 4, a
		// title of 20 on top and north-west gravity, win_border_y becomes 24 and win_border_x
		// stays 4; with south-west gravity both stay 4.
		win_border_x = win_border_y = bw;
		int dir = (int)body_flag(body, CWF_TITLE_DIR);
		if ((gravity_north() && dir == DIR_N) || (!gravity_north() && dir == DIR_S))
			win_border_y += th;
		if ((gravity_west() && dir == DIR_W) || (!gravity_west() && dir == DIR_E))
			win_border_x += th;
	}
	long desk = body_long(body, CWP_DESK);
	int sticky = (int)body_flag(body, CWF_IS_STICKY_ACROSS_DESKS);
	int skip = (int)body_flag(body, CWF_DO_WINDOW_LIST_SKIP);
	int i = FindItem(&windows, (long)w);
	if (i < 0)
	{
		// The item and its button are added together, both at the end. The name follows in a
		// packet of its own, so the button starts without text.
		AddItem(&windows, body);
		i = AddButton(&buttons, nullptr, nullptr, 1);
		UpdateButtonDeskFlags(&buttons, i, desk, sticky, skip);
		return;
	}
	Item *item = ItemFlags(&windows, (long)w);
	// The comparison has to come before the two updates below, because item points at the very
	// data they overwrite.
	bool differs = item->desk != desk || (int)ItemFlag(item, CWF_IS_STICKY_ACROSS_DESKS) != sticky ||
		(int)ItemFlag(item, CWF_DO_WINDOW_LIST_SKIP) != skip;
	UpdateItemDesk(&windows, body);
	UpdateItemGSFRFlags(&windows, body);
	// Configure packets also arrive for plain moves and resizes; without this test each of them
	// would redraw the list.
	if (differs)
	{
		UpdateButtonDeskFlags(&buttons, i, desk, sticky, skip);
		if (WindowState)
		{
			AdjustWindow(0);
			RedrawWindow(1, 1, nullptr);
		}
	}
}

void property_packet(unsigned long, unsigned long *body, int, int *)
{
	// A changed root background shows through only when the window is ParentRelative, so other
	// settings need no redraw.
	if (body[0] == PROPERTY_KIND_BACKGROUND && body[2] == 0 && win != None && win_bg == ParentRelative)
		RedrawWindow(1, 1, nullptr);
}

void iconify_packet(unsigned long type, unsigned long *body, int body_words, int *changed)
{
	long id = (long)body[0];
	Item *item = ItemFlags(&windows, id);
	int iconify = type == M_ICONIFY;
	// Unknown windows and repeated states change nothing, yet the unlock is still sent: both
	// message types are in the mask given to SetSyncMask, so each path through this handler has to
	// answer.
	if (item == nullptr || (int)(ItemFlag(item, CWF_IS_ICONIFIED) != 0) == iconify)
	{
		SendUnlockNotification(Tarq_fd);
		return;
	}
	int i = FindItem(&windows, id);
	// Shorter packets carry no frame rectangle: their words 7 to 10 would be stale.
	if (body_words >= 11 && ItemFlag(item, CWF_IS_ICON_SUPPRESSED) && IsItemVisible(item) && NoIconAction &&
		*NoIconAction && win != None)
	{
		// The row on screen counts visible items only, unlike i, which indexes the lists.
		int v = FindItemVisible(&windows, id);
		int x, y, w = win_width, h = buttonheight;
		Window child;
		XTranslateCoordinates(dpy, win, Root, 0, v * buttonheight, &x, &y, &child);
		// While shaded, the row may lie outside what is left of the frame. The size then shrinks
		// to 1 and the position moves to the frame's inner corner, so the rectangle stays near the
		// visible title.
		if (flags.is_shaded)
		{
			if (w > cfg_g.width - win_border_x)
				w = 1;
			if (h > cfg_g.height - win_border_y)
				h = 1;
			if (x < cfg_g.x || x > cfg_g.x + cfg_g.width)
				x = cfg_g.x + win_border_x;
			if (y < cfg_g.y || y > cfg_g.y + cfg_g.height)
				y = cfg_g.y + win_border_y;
		}
		int f[4] = {(int)(long)body[7], (int)(long)body[8], (int)(long)body[9], (int)(long)body[10]};
		int r[4] = {x, y, w, h};
		// The command receives the start rectangle and then the end one: from frame to row when
		// iconifying, from row to frame when restoring.
		const int *a = iconify ? f : r, *b = iconify ? r : f;
		char buf[NOICONACTION_MAX + 100];
		snprintf(buf, sizeof(buf), "%s %d %d %d %d %d %d %d %d", NoIconAction, a[0], a[1], a[2], a[3], b[0], b[1],
			b[2], b[3]);
		SendText(Tarq_fd, buf, 0);
	}
	// The new state is stored before the label is made and only after the command is sent. A
	// second packet with the same state then stops at the test at the top.
	cwf_set(item->flags, CWF_IS_ICONIFIED, iconify ? 1 : 0);
	char *text = makename(item->name, iconify);
	UpdateButtonIconified(&buttons, i, iconify);
	UpdateButton(&buttons, i, text, -1);
	UpdateButtonSet(&buttons, i, iconify);
	free(text);
	*changed = 1;
	SendUnlockNotification(Tarq_fd);
}

struct PacketRow
{
	unsigned long type;
	packet_handler_t handler;
};

// ProcessMessage uses the first matching row and ignores a type that has none. Types handled here
// must also be in one of the two masks above to be requested.
const PacketRow packet_table[] = {
	{M_NEW_DESK, new_desk_packet},
	{M_FOCUS_CHANGE, focus_packet},
	{M_DESTROY_WINDOW, destroy_packet},
	{M_ICONIFY, iconify_packet},
	{M_DEICONIFY, iconify_packet},
	{M_END_WINDOWLIST, end_windowlist_packet},
	{M_CONFIG_INFO, config_info_packet},
	{M_MINI_ICON, mini_icon_packet},
	{M_WINDOWSHADE, shade_packet},
	{M_DEWINDOWSHADE, shade_packet},
	{M_VISIBLE_NAME, name_packet},
	{MX_VISIBLE_ICON_NAME, name_packet},
	{M_ADD_WINDOW, window_packet},
	{M_CONFIGURE_WINDOW, window_packet},
	{MX_PROPERTY_CHANGE, property_packet},
};

// ---------------------------------------------------------------------------
// The window.

void SetMwmHints(unsigned long decorations, unsigned long functions, unsigned long input)
{
	if (MwmAtom == None)
		MwmAtom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
	if (MwmAtom == None)
		return;
	// Property data of format 32 is passed to Xlib as an array of long, even where long has 64
	// bits.
	long hints[4] = {7, (long)functions, (long)decorations, (long)input};
	XChangeProperty(dpy, win, MwmAtom, MwmAtom, 32, PropModeReplace, (unsigned char *)hints, 4);
}

bool any_button(unsigned int state)
{
	return state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

void make_tile(int j, int width)
{
	colorset_t *cs = cs_of(j);
	if (cs == nullptr)
		return;
	// The old tile is freed before a new one is made, and the fill style is reset when there is
	// none, so the GC does not go on filling from a tile that is gone.
	if (pixmap[j])
		XFreePixmap(dpy, pixmap[j]);
	pixmap[j] = None;
	if (cs->pixmap == None || cs->pixmap == ParentRelative)
	{
		XSetFillStyle(dpy, background[j], FillSolid);
		return;
	}
	// Pixmaps taken from the root span the height of the window, while other kinds are made one
	// row high and repeat in each row.
	int h = (cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN) ? win_height
												: buttonheight;
	pixmap[j] = CreateBackgroundPixmap(dpy, win, width, h, cs, Pdepth, background[j], False);
	XSetTile(dpy, background[j], pixmap[j]);
	XSetFillStyle(dpy, background[j], FillTiled);
}

void MakeMeWindow(void)
{
	// A transient list with nothing to show ends the program before any window appears.
	if (Transient && ItemCountVisible(&windows) == 0)
		exit(0);
	// With no window yet, this call only computes win_width and win_height, which the placement
	// below needs.
	AdjustWindow(0);
	XSizeHints hints = {};
	hints.flags = PSize | PWinGravity;
	hints.width = win_width;
	hints.height = win_height;
	win_x = win_y = 0;
	win_grav = NorthWestGravity;
	{
		Window r, c;
		int wx, wy;
		if (!XQueryPointer(dpy, Root, &r, &c, &pointer_x, &pointer_y, &wx, &wy, &pointer_mask))
			pointer_x = pointer_y = 0;
	}
	if (Transient)
	{
		tscreen_scr_arg arg;
		arg.xypos.x = pointer_x;
		arg.xypos.y = pointer_y;
		int sx, sy, sw, sh;
		TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
		// The window is centred on the pointer with its first row under it, then pushed back onto
		// that screen. With a screen of 0 to 1000, a pointer at 980 and a width of 100, x goes
		// from 930 to 900. Left and top are tested last, so they win when the window is larger
		// than the screen.
		win_x = pointer_x - win_width / 2;
		win_y = pointer_y - buttonheight / 2;
		if (win_x + win_width > sx + sw)
			win_x = sx + sw - win_width;
		if (win_x < sx)
			win_x = sx;
		if (win_y + win_height > sy + sh)
			win_y = sy + sh - win_height;
		if (win_y < sy)
			win_y = sy;
		hints.flags |= USPosition;
	}
	else if (geometry && *geometry)
	{
		int gx = 0, gy = 0;
		unsigned int gw, gh;
		int gflags = TScreenParseGeometry(geometry, &gx, &gy, &gw, &gh);
		// Both coordinates must be given; a geometry with a size alone leaves the window at 0, 0
		// and is not marked as the user's position.
		if ((gflags & XValue) && (gflags & YValue))
		{
			win_x = gx;
			win_y = gy;
			int dw = DisplayWidth(dpy, screen), dh = DisplayHeight(dpy, screen);
			if (gflags & XNegative)
			{
				// A negative offset counts from the far edge and includes the window's size: 1000
				// + (-10) - 100 gives 890. The gravity then names the matching corner, so later
				// growth goes away from that edge.
				win_x = dw + gx - win_width;
				win_grav = NorthEastGravity;
			}
			if (gflags & YNegative)
			{
				win_y = dh + gy - win_height;
				win_grav = (gflags & XNegative) ? SouthEastGravity : SouthWestGravity;
			}
			hints.flags |= USPosition;
		}
	}
	hints.x = win_x;
	hints.y = win_y;
	// The window manager keeps the gravity's corner when the list is resized: the corner the geometry chose.
	hints.win_gravity = win_grav;
	for (int j = 0; j < 4; j++)
	{
		colorset_t *cs = cs_of(j);
		// On a one-bit display colorsets and colour names are ignored in favour of black and
		// white.
		if (Pdepth < 2)
		{
			back[j] = GetColor("white");
			fore[j] = GetColor("black");
		}
		else if (cs == nullptr)
		{
			// A row kind without a colour of its own borrows the plain one.
			back[j] = GetColor(BackColor[j] ? BackColor[j] : BackColor[0]);
			fore[j] = GetColor(ForeColor[j] ? ForeColor[j] : ForeColor[0]);
		}
		else
		{
			back[j] = cs->bg;
			fore[j] = cs->fg;
		}
	}
	win_bg = window_background();
	XSetWindowAttributes attr;
	attr.background_pixmap = win_bg;
	// A border pixel and a colormap are required when the visual or depth differs from the root's;
	// without them the server may refuse the window with BadMatch.
	attr.border_pixel = 0;
	attr.colormap = Pcmap;
	win = XCreateWindow(dpy, Root, win_x, win_y, win_width, win_height, 0, Pdepth, InputOutput, Pvisual,
		CWBackPixmap | CWBorderPixel | CWColormap, &attr);
	if (Transient)
		XSetTransientForHint(dpy, win, Root);
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	// Asks for a message instead of a killed connection when the window is closed; handle_event
	// answers it by leaving.
	XSetWMProtocols(dpy, win, &wm_del_win, 1);
	TwinString->win = win;
	// The module name without its leading '*' serves as title, icon name and resource name.
	char *alias = Module + 1;
	XTextProperty name;
	if (XStringListToTextProperty(&alias, 1, &name) == 0)
	{
		fprintf(stderr, "%s: Failed to convert name to XText\n", Module);
		exit(1);
	}
	XClassHint class_hint;
	class_hint.res_name = alias;
	class_hint.res_class = (char *)"TarqWinList";
	XSetWMProperties(dpy, win, &name, &name, nullptr, 0, &hints, nullptr, &class_hint);
	XFree(name.value);
	if (Transient)
		SetMwmHints(0, 1, 0);
	else
	{
		// XSelectInput below does not ask for button events, so these grabs are what delivers
		// clicks, drags and crossings. AnyModifier lets a click through while Caps Lock or Num
		// Lock is on.
		for (unsigned int b = 1; b <= 3; b++)
			XGrabButton(dpy, b, AnyModifier, win, True,
				ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | ButtonMotionMask,
				GrabModeAsync, GrabModeAsync, None, None);
		SetMwmHints(0x65, 0x1B, 0);
	}
	for (int j = 0; j < 4; j++)
	{
		colorset_t *cs = cs_of(j);
		XGCValues gcv;
		unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures;
		gcv.graphics_exposures = False;
		gcv.background = back[j];
		gcv.foreground = fore[j];
		if (ButtonFont->font)
		{
			gcv.font = ButtonFont->font->fid;
			graph[j] = tarqlib_XCreateGC(dpy, win, mask | GCFont, &gcv);
		}
		else
			graph[j] = tarqlib_XCreateGC(dpy, win, mask, &gcv);
		// With a colorset the relief colours come from it; otherwise they are derived from the
		// background, or on a one-bit display the shadow from the foreground.
		gcv.foreground = Pdepth < 2 ? GetShadow(fore[j]) : (cs ? cs->shadow : GetShadow(back[j]));
		shadow[j] = tarqlib_XCreateGC(dpy, win, mask, &gcv);
		gcv.foreground = cs ? cs->hilite : GetHilite(back[j]);
		hilite[j] = tarqlib_XCreateGC(dpy, win, mask, &gcv);
		gcv.foreground = back[j];
		background[j] = tarqlib_XCreateGC(dpy, win, mask, &gcv);
		if (cs && cs->pixmap != None && cs->pixmap != ParentRelative)
			make_tile(j, win_width);
	}
	// The GCs must exist by now, because a forced adjustment sets their colours and rebuilds the
	// tiles.
	AdjustWindow(1);
	XSelectInput(dpy, win, KeyPressMask | ExposureMask | StructureNotifyMask);
	if (ItemCountVisible(&windows) > 0)
	{
		XMapRaised(dpy, win);
		WindowState = 1;
	}
	else
		WindowState = 2;
	if (!Transient)
		return;
	XSync(dpy, False);
	int i;
	// The server refuses a grab while the window is not yet viewable, and another client may hold
	// the pointer. The loop tries 1000 times with a millisecond's sleep in between, about a second
	// in all, before giving up.
	for (i = 0; i < 1000; i++)
	{
		if (XGrabPointer(dpy, win, True,
			    ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | PointerMotionMask |
				    ButtonMotionMask,
			    GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
			break;
		usleep(1000);
	}
	XSync(dpy, False);
	if (i == 1000)
	{
		fprintf(stderr, "failed to grab pointer\n");
		exit(1);
	}
	// The list may have been opened by a button that is still down; LoopOnEvents then treats the
	// row under the pointer as pressed.
	Pressed = any_button(pointer_mask) ? 1 : 0;
}

void ParseConfig(void)
{
	InitGetConfigLine(Tarq_fd, Module);
	char *tline = nullptr;
	for (GetConfigLine(Tarq_fd, &tline); tline != nullptr; GetConfigLine(Tarq_fd, &tline))
		ParseConfigLine(tline);
}

// ---------------------------------------------------------------------------
// X events.

void leave_program(int status)
{
	exit(status);
}

void key_event(XEvent *evp)
{
	char buf[10];
	KeySym ks;
	int n = XLookupString(&evp->xkey, buf, sizeof(buf), &ks, nullptr);
	// Keys that yield no single character, such as the modifiers and arrows, are ignored.
	if (n != 1)
		return;
	switch (buf[0])
	{
	case 'q':
	case 'Q':
		leave_program(0);
		break;
	case 'i':
	case 'I':
		PrintList(&windows);
		break;
	case 'b':
	case 'B':
		PrintButtons(&buttons);
		break;
	}
}

void handle_event(XEvent *evp)
{
	switch (evp->type)
	{
	case KeyPress:
		key_event(evp);
		break;
	case ButtonPress:
	{
		int row = WhichButton(&buttons, evp->xbutton.x, evp->xbutton.y);
		// The row is switched on press and switched again on release; ButPressed remembers it for
		// the events in between, with -1 for a press outside the rows.
		if (row != -1)
			SwitchButton(&buttons, row);
		ButPressed = row;
		Pressed = 1;
		break;
	}
	case ButtonRelease:
		if (Pressed)
		{
			// The row under the pointer at release counts, not the one first pressed, so dragging
			// off the list cancels the click. The range test keeps the index within the nine
			// entries of ClickAction.
			int row = WhichButton(&buttons, evp->xbutton.x, evp->xbutton.y);
			unsigned int b = evp->xbutton.button;
			if (row != -1 && b >= 1 && b <= 9)
			{
				SendTarqPipe(Tarq_fd, ClickAction[b - 1], (unsigned long)ItemID(&windows, row));
				SwitchButton(&buttons, row);
			}
		}
		// A transient list ends at the first release, whether or not a row was chosen.
		if (Transient)
			leave_program(0);
		Pressed = 0;
		ButPressed = -1;
		break;
	case MotionNotify:
	{
		if (!Pressed)
			break;
		int row = WhichButton(&buttons, evp->xmotion.x, evp->xmotion.y);
		// Rows change only when the pointer crosses into another one: the old row is switched back
		// and then the new one on, with -1 standing for no row on either side.
		if (row == ButPressed)
			break;
		if (ButPressed != -1)
			SwitchButton(&buttons, ButPressed);
		if (row != -1)
			SwitchButton(&buttons, row);
		ButPressed = row;
		break;
	}
	case EnterNotify:
	{
		// Entering matters only during a drag; with a button held, the row under the pointer
		// becomes the pressed one again.
		if (!any_button(evp->xcrossing.state))
			break;
		int row = WhichButton(&buttons, evp->xcrossing.x, evp->xcrossing.y);
		if (row != -1)
			SwitchButton(&buttons, row);
		ButPressed = row;
		Pressed = 1;
		break;
	}
	case LeaveNotify:
		if (!any_button(evp->xcrossing.state))
			break;
		if (ButPressed != -1)
			SwitchButton(&buttons, ButPressed);
		Pressed = 0;
		break;
	case Expose:
	{
		int x1 = evp->xexpose.x, y1 = evp->xexpose.y;
		int x2 = x1 + evp->xexpose.width, y2 = y1 + evp->xexpose.height;
		XEvent more;
		// Waiting expose events are merged into one enclosing rectangle, so a burst causes a
		// single redraw. Areas of 10 to 20 and 40 to 50 become 10 to 50, including the gap.
		while (XCheckTypedWindowEvent(dpy, win, Expose, &more))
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
		RedrawWindow(1, 1, evp);
		break;
	}
	case ConfigureNotify:
	{
		XEvent more;
		while (XCheckTypedWindowEvent(dpy, win, ConfigureNotify, &more))
		{
			// Only synthetic events from the window manager carry root coordinates; those from the
			// server are relative to the parent frame, so their position is not used.
			if (more.xconfigure.send_event)
			{
				evp->xconfigure.x = more.xconfigure.x;
				evp->xconfigure.y = more.xconfigure.y;
				evp->xconfigure.send_event = True;
			}
		}
		if ((evp->xconfigure.send_event && (evp->xconfigure.x != win_x || evp->xconfigure.y != win_y)) ||
			win_bg == ParentRelative)
		{
			if (evp->xconfigure.send_event)
			{
				win_x = evp->xconfigure.x;
				win_y = evp->xconfigure.y;
			}
			// A move changes what shows through transparent rows, so these are drawn again
			// although their contents are the same.
			DrawTransparentButtonArray(&buttons);
		}
		break;
	}
	case ClientMessage:
		// The format is tested first, because data.l is only meaningful for 32-bit messages.
		if (evp->xclient.format == 32 && (Atom)evp->xclient.data.l[0] == wm_del_win)
			leave_program(0);
		break;
	}
}

} // namespace

// Returns a new string that the caller frees. "xterm" becomes "(xterm)" when iconified, and a null
// name counts as empty.
char *makename(const char *string, int iconified)
{
	const char *s = string ? string : "";
	if (!iconified)
		return safestrdup(s);
	return safestrdup(CatString3("(", s, ")"));
}

void LinkAction(const char *s)
{
	while (*s == ' ' || *s == '\t')
		s++;
	if (strncasecmp(s, "Click", 5) == 0)
	{
		int n = 0, used = 0;
		// The defaults are not ours to free; commands set here are.
		static bool owned[9];
		// The %n conversion is not counted in sscanf's result, so 1 means a number was read. For
		// "Click2 Raise", n is 2 and used is 1, so the command is taken from behind the digit.
		if (sscanf(s + 5, "%d%n", &n, &used) == 1 && n >= 1 && n <= 9)
		{
			char *cmd = nullptr;
			CopyString(&cmd, s + 5 + used);
			if (owned[n - 1])
				free(ClickAction[n - 1]);
			ClickAction[n - 1] = cmd;
			owned[n - 1] = true;
		}
	}
	else if (strncasecmp(s, "Enter", 5) == 0)
	{
		// Stored only: no event runs it.
		free(EnterAction);
		EnterAction = nullptr;
		CopyString(&EnterAction, s + 5);
	}
}

void ParseConfigLine(char *tline)
{
	if (tline == nullptr || strlen(tline) < 2)
		return;
	for (int i = 0; option_table[i]; i++)
	{
		// Only the length of the key is compared, without regard to case, and the argument is
		// whatever follows it, leading blanks included. For this reason no key may begin with an
		// earlier key of the table.
		size_t kl = strlen(option_table[i]);
		if (strncasecmp(tline, Module, Clength) == 0 && strncasecmp(tline + Clength, option_table[i], kl) == 0)
		{
			ParseOption(i, tline + Clength + kl);
			return;
		}
	}
	// These two lines carry no module prefix, as they are meant for modules in general.
	if (strncasecmp(tline, "Colorset", 8) == 0)
		global_colorset(tline + 8);
	else if (strncasecmp(tline, "XineramaConfig", 14) == 0)
		TScreenConfigureModule(tline + 14);
}

void ProcessMessage(unsigned long type, unsigned long *body, int body_words)
{
	int changed = 0;
	for (const PacketRow &row : packet_table)
	{
		if (row.type == type)
		{
			row.handler(type, body, body_words, &changed);
			break;
		}
	}
	// Handlers ask for this light redraw through changed; those that need a full one call
	// RedrawWindow themselves. A hidden window is not drawn.
	if (changed && WindowState == 1)
		RedrawWindow(0, 1, nullptr);
}

void AdjustWindow(int force)
{
	int visible = ItemCountVisible(&windows);
	// With nothing to show the window is unmapped instead of shrunk to height 0, which X does not
	// allow. The last size is kept for when an item returns.
	if (visible == 0)
	{
		if (WindowState == 1)
		{
			XUnmapWindow(dpy, win);
			WindowState = 2;
		}
		return;
	}
	int allowance = 0;
	for (Button *b = buttons.head; b; b = b->next)
	{
		if (IsButtonVisible(b) && b->p.picture != None)
		{
			// The first visible button with a picture sets the space for all rows, so that the
			// text lines up.
			allowance = (int)b->p.width;
			break;
		}
	}
	allowance += 2;
	int width = 0;
	// Room for the parentheses is reserved in each row, so iconifying a window does not change the
	// width. A text of 100, "()" of 8 and an icon of 16 make 100 + 8 + 8 + 18 = 134.
	int extra = TlocaleTextWidth(ButtonFont, (char *)"()", 2);
	for (Item *t = windows.head; t; t = t->next)
	{
		if (!IsItemVisible(t) || t->name == nullptr)
			continue;
		int w = TlocaleTextWidth(ButtonFont, t->name, (int)strlen(t->name)) + 8 + extra + allowance;
		if (w > width)
			width = w;
	}
	// The maximum is applied last and wins if MinWidth is the larger of the two.
	if (width < MinWidth)
		width = MinWidth;
	if (width > MaxWidth)
		width = MaxWidth;
	int height = visible * buttonheight;
	if (win != None && force)
	{
		for (int j = 0; j < 4; j++)
		{
			colorset_t *cs = cs_of(j);
			if (cs == nullptr)
				continue;
			fore[j] = cs->fg;
			back[j] = cs->bg;
			XSetForeground(dpy, graph[j], fore[j]);
			XSetForeground(dpy, background[j], back[j]);
			XSetForeground(dpy, hilite[j], cs->hilite);
			XSetForeground(dpy, shadow[j], cs->shadow);
		}
	}
	// Tiles are as wide as the window, so a new width needs new ones even when the colours are
	// unchanged.
	if (win != None && (force || width != win_width))
		for (int j = 0; j < 4; j++)
			make_tile(j, width);
	if (win != None && (height != win_height || width != win_width ||
			       (!flags.is_shaded && flags.needs_resize_after_unshade)))
	{
		if (Anchor)
		{
			// The factor is 0 while the window is mapped and 1 while it is hidden, so the frame
			// offset enters the position only when the window is about to be mapped again.
			int dx = (WindowState - 1) * win_border_x, dy = (WindowState - 1) * win_border_y;
			if (gravity_west())
				win_x -= dx;
			else
				win_x = win_x + win_width - width + dx;
			if (gravity_north())
				win_y -= dy;
			else
				win_y = win_y + win_height - height + dy;
		}
		// A shaded window is not resized now; window_shade makes up for it once the window opens.
		if (flags.is_shaded)
			flags.needs_resize_after_unshade = 1;
		else if (Anchor && WindowState == 2)
			XMoveResizeWindow(dpy, win, win_x, win_y, width, height);
		else
			XResizeWindow(dpy, win, width, height);
	}
	UpdateArray(&buttons, width);
	if (height > 0)
		win_height = height;
	if (width > 0)
		win_width = width;
	// Mapping comes last, so that the window appears with its new size and position.
	if (WindowState == 2)
	{
		XMapWindow(dpy, win);
		WindowState = 1;
	}
}

void RedrawWindow(int force, int clear_bg, XEvent *evp)
{
	// Rows arriving with the window list are drawn once the window exists.
	if (win == None)
		return;
	DrawButtonArray(&buttons, force, clear_bg, evp);
	XFlush(dpy);
	// Events that piled up during a light redraw are handled at once. The event handlers redraw
	// with force set, so this does not recurse through them.
	if (!force && XQLength(dpy) > 0)
		LoopOnEvents();
}

void LoopOnEvents(void)
{
	if (Transient && !Checked)
	{
		// Pressed was set by MakeMeWindow from the button state at start-up. The pointer may have
		// moved since, so its place is asked for again; outside the rows the press is dropped.
		if (Pressed)
		{
			Window r, c;
			int rx, ry, x, y;
			unsigned int m;
			XQueryPointer(dpy, win, &r, &c, &rx, &ry, &x, &y, &m);
			int row = WhichButton(&buttons, x, y);
			if (row != -1)
			{
				Pressed = 1;
				ButPressed = row;
				UpdateButton(&buttons, row, nullptr, 0);
			}
			else
				Pressed = 0;
		}
		Checked = 1;
	}
	XEvent ev;
	while (TPending(dpy))
	{
		TNextEvent(dpy, &ev);
		handle_event(&ev);
	}
}

int WinListMain(int argc, char **argv)
{
	for (int i = 3; i < 9; i++)
		ClickAction[i] = (char *)"Nop";
	const char *base = strrchr(argv[0], '/');
	base = base ? base + 1 : argv[0];
	// The program name and five fixed arguments must be present; one or two more are accepted.
	if (argc < 6 || argc > 8)
	{
		fprintf(stderr, "%s Version %s should only be executed by tarq!\n", base, TARQ_VERSION);
		exit(1);
	}
	const char *alias = base;
	if (argc == 7 && (strcasecmp(argv[6], "Transient") == 0 || strcasecmp(argv[6], "-Transient") == 0))
		Transient = 1;
	else if (argc >= 7)
		alias = argv[6];
	// The leading '*' is part of the prefix that configuration lines carry, so ParseConfigLine can
	// compare Module as it stands.
	Module = safestrdup(CatString3("*", alias, nullptr));
	Clength = (int)strlen(Module);
	TlocaleInit(LC_CTYPE, "", "", "TarqWinList");
	Tarq_fd[0] = atoi(argv[1]);
	Tarq_fd[1] = atoi(argv[2]);
	struct sigaction st = {};
	st.sa_handler = TerminateHandler;
	sigemptyset(&st.sa_mask);
	sigaddset(&st.sa_mask, SIGPIPE);
	sigaddset(&st.sa_mask, SIGTERM);
	sigaddset(&st.sa_mask, SIGINT);
	// Each handler blocks the other two signals while it runs. A broken pipe ends the main loop in
	// the same way as a request to terminate.
	sigaction(SIGPIPE, &st, nullptr);
	sigaction(SIGTERM, &st, nullptr);
	sigaction(SIGINT, &st, nullptr);
	TlocaleAllocateWinString(&TwinString);
	dpy = XOpenDisplay("");
	if (dpy == nullptr)
	{
		fprintf(stderr, "%s: can't open display %s\n", Module, XDisplayName(""));
		exit(1);
	}
	tlib_init_graphics(dpy);
	// The focused rows' colorset: made after the graphics set-up, as a copy of colorset 0 with its readable
	// colours, in case the window manager defines no colorset 1.
	AllocColorset(1);
	int x_fd = XConnectionNumber(dpy);
	screen = DefaultScreen(dpy);
	Root = RootWindow(dpy, screen);
	// The configuration is read before the font is loaded, because it names the font; the sizes
	// that depend on the font follow after that.
	ParseConfig();
	if (geometry == nullptr)
		geometry = safestrdup("");
	ButtonFont = TlocaleLoadFont(dpy, font_string, Module);
	if (ButtonFont == nullptr)
	{
		fprintf(stderr, "%s: Cannot load font, Exitting\n", Module);
		exit(1);
	}
	fontheight = ButtonFont->height;
	buttonheight = fontheight + 2 * ReliefWidth + 3;
	win_width = TlocaleTextWidth(ButtonFont, (char *)"XXXXXXXXXX", 10);
	XSetErrorHandler(ErrorHandler);
	InitArray(&buttons, 0, 0, win_width, fontheight + 2, ReliefWidth);
	InitList(&windows);
	fd_width = GetFdWidth() < FD_SETSIZE ? GetFdWidth() : FD_SETSIZE;
	SetMessageMask(Tarq_fd, WINLIST_MASK);
	SetMessageMask(Tarq_fd, WINLIST_XMASK);
	// The list, the buttons and both masks must be ready before this request, since the reply
	// arrives as ordinary packets that fill them.
	SendText(Tarq_fd, "Send_WindowList", 0);
	atexit(ShutMeDown);
	SendFinishedStartupNotification(Tarq_fd);
	// From here on iconify_packet has to answer these two message types with an unlock.
	SetSyncMask(Tarq_fd, ICONIFY_SYNC_MASK);
	SetNoGrabMask(Tarq_fd, ICONIFY_SYNC_MASK);
	while (!isTerminated)
	{
		fd_set readset;
		FD_ZERO(&readset);
		FD_SET(Tarq_fd[1], &readset);
		FD_SET(x_fd, &readset);
		XFlush(dpy);
		// Events already read into Xlib's queue do not make the socket readable, so they are
		// handled before waiting; otherwise select could sleep while they lie there.
		if (XPending(dpy))
		{
			LoopOnEvents();
			continue;
		}
		// An interrupted wait returns here too, and continue brings the loop back to the test of
		// isTerminated.
		if (tarqSelect(fd_width, &readset, nullptr, nullptr, nullptr) < 1)
			continue;
		if (FD_ISSET(x_fd, &readset) || XPending(dpy))
			LoopOnEvents();
		if (!FD_ISSET(Tarq_fd[1], &readset))
			continue;
		TarqPacket *packet = ReadTarqPacket(Tarq_fd[1]);
		// No packet means the connection has ended; exit() still runs ShutMeDown.
		if (packet == nullptr)
			exit(0);
		// The length passed on leaves out the header, so handlers can tell which words of the body
		// are present, as iconify_packet does.
		ProcessMessage(packet->type, packet->body, (int)packet->size - TARQ_PACKET_HEADER_SIZE);
	}
	return 0;
}
