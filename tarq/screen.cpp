// The screen record Scr and its start values, the shared GCs, the atoms interned at start-up and the Motif window manager information.
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include "safemalloc.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "TRender.h"
#include "screen.h"
#include "colorset.h"
#include "decor.h"
#include "menus.h"
#include "client_lists.h"
#include "stack.h"

ScreenInfo Scr;
Display *dpy = nullptr;

XContext TarqContext;
XContext MenuContext;

Atom _XA_MIT_PRIORITY_COLORS;
Atom _XA_WM_CHANGE_STATE;
Atom _XA_WM_STATE;
Atom _XA_WM_COLORMAP_WINDOWS;
Atom _XA_WM_TAKE_FOCUS;
Atom _XA_WM_DELETE_WINDOW;
Atom _XA_WM_DESKTOP;
Atom _XA_MwmAtom;
Atom _XA_MOTIF_WM;
Atom _XA_OL_WIN_ATTR;
Atom _XA_OL_WT_BASE;
Atom _XA_OL_WT_CMD;
Atom _XA_OL_WT_HELP;
Atom _XA_OL_WT_NOTICE;
Atom _XA_OL_WT_OTHER;
Atom _XA_OL_DECOR_ADD;
Atom _XA_OL_DECOR_DEL;
Atom _XA_OL_DECOR_CLOSE;
Atom _XA_OL_DECOR_RESIZE;
Atom _XA_OL_DECOR_HEADER;
Atom _XA_OL_DECOR_ICON_NAME;
Atom _XA_WM_WINDOW_ROLE;
Atom _XA_WINDOW_ROLE;
Atom _XA_WM_CLIENT_LEADER;
Atom _XA_SM_CLIENT_ID;
Atom _XA_XROOTPMAP_ID;
Atom _XA_XSETROOT_ID;

namespace {

struct atom_row
{
	Atom *atom;
	const char *name;
};

// Interned in this order.
const atom_row useful_atoms[] = {
	{&_XA_MIT_PRIORITY_COLORS, "_MIT_PRIORITY_COLORS"},
	{&_XA_WM_CHANGE_STATE, "WM_CHANGE_STATE"},
	{&_XA_WM_STATE, "WM_STATE"},
	{&_XA_WM_COLORMAP_WINDOWS, "WM_COLORMAP_WINDOWS"},
	{&_XA_WM_PROTOCOLS, "WM_PROTOCOLS"},
	{&_XA_WM_TAKE_FOCUS, "WM_TAKE_FOCUS"},
	{&_XA_WM_DELETE_WINDOW, "WM_DELETE_WINDOW"},
	{&_XA_WM_DESKTOP, "WM_DESKTOP"},
	{&_XA_MwmAtom, "_MOTIF_WM_HINTS"},
	{&_XA_MOTIF_WM, "_MOTIF_WM_INFO"},
	{&_XA_OL_WIN_ATTR, "_OL_WIN_ATTR"},
	{&_XA_OL_WT_BASE, "_OL_WT_BASE"},
	{&_XA_OL_WT_CMD, "_OL_WT_CMD"},
	{&_XA_OL_WT_HELP, "_OL_WT_HELP"},
	{&_XA_OL_WT_NOTICE, "_OL_WT_NOTICE"},
	{&_XA_OL_WT_OTHER, "_OL_WT_OTHER"},
	{&_XA_OL_DECOR_ADD, "_OL_DECOR_ADD"},
	{&_XA_OL_DECOR_DEL, "_OL_DECOR_DEL"},
	{&_XA_OL_DECOR_CLOSE, "_OL_DECOR_CLOSE"},
	{&_XA_OL_DECOR_RESIZE, "_OL_DECOR_RESIZE"},
	{&_XA_OL_DECOR_HEADER, "_OL_DECOR_HEADER"},
	{&_XA_OL_DECOR_ICON_NAME, "_OL_DECOR_ICON_NAME"},
	{&_XA_WM_WINDOW_ROLE, "WM_WINDOW_ROLE"},
	{&_XA_WINDOW_ROLE, "WINDOW_ROLE"},
	{&_XA_WM_CLIENT_LEADER, "WM_CLIENT_LEADER"},
	{&_XA_SM_CLIENT_ID, "SM_CLIENT_ID"},
	{&_XA_XROOTPMAP_ID, "_XROOTPMAP_ID"},
	{&_XA_XSETROOT_ID, "_XSETROOT_ID"},
};

// X servers whose vendor string asks for the raise hack, compared exactly.
const char *const raise_hack_vendors[] = {
	"Hummingbird Communications Ltd.",
	"Network Computing Devices Inc.",
	"WRQ, Inc.",
};

bool is_raise_hack_needed(const char *vendor)
{
	if (vendor == nullptr)
	{
		return false;
	}
	for (const char *v : raise_hack_vendors)
	{
		if (strcmp(vendor, v) == 0)
		{
			return true;
		}
	}
	return false;
}

} // namespace

// All in one batch: the requests go out together and their replies come back in one wait.
void InternUsefulAtoms(void)
{
	constexpr size_t n = sizeof(useful_atoms) / sizeof(useful_atoms[0]);
	const char *names[n];
	Atom atoms[n] = {};
	for (size_t i = 0; i < n; i++)
	{
		names[i] = useful_atoms[i].name;
	}
	// A failed intern leaves None, as the single requests did.
	XInternAtoms(dpy, const_cast<char **>(names), (int)n, False, atoms);
	for (size_t i = 0; i < n; i++)
	{
		*useful_atoms[i].atom = atoms[i];
	}
}

void CreateGCs(void)
{
	XGCValues gcv;
	unsigned long gcm = GCFunction | GCLineWidth;
	gcv.function = GXcopy;
	gcv.line_width = 0;
	GC *const gcs[] = {
		&Scr.ScratchGC1, &Scr.ScratchGC2, &Scr.ScratchGC3, &Scr.ScratchGC4,
		&Scr.TitleGC, &Scr.BordersGC, &Scr.TransMaskGC,
	};
	for (GC *gc : gcs)
	{
		*gc = tarqlib_XCreateGC(dpy, Scr.NoFocusWin, gcm, &gcv);
	}
	Scr.ScratchMonoPixmap = XCreatePixmap(dpy, Scr.Root, 1, 1, 1);
	Scr.MonoGC = tarqlib_XCreateGC(dpy, Scr.ScratchMonoPixmap, gcm, &gcv);
	// Without alpha pictures there is no alpha depth to make the pixmap with.
	int alpha_depth = TRenderGetAlphaDepth();
	if (alpha_depth > 0)
	{
		Scr.ScratchAlphaPixmap = XCreatePixmap(dpy, Scr.Root, 1, 1, (unsigned int)alpha_depth);
		Scr.AlphaGC = tarqlib_XCreateGC(dpy, Scr.ScratchAlphaPixmap, gcm, &gcv);
	}
}

void InitVariables(void)
{
	TarqContext = XUniqueContext();
	MenuContext = XUniqueContext();

	Scr.AllBindings = nullptr;
	Scr.functions = nullptr;
	menus_init();
	Scr.last_added_item.type = ADDED_NONE;
	Scr.last_added_item.item = nullptr;
	Scr.DefaultIcon = nullptr;
	Scr.DefaultColorset = -1;
	Scr.StdGC = nullptr;
	Scr.StdReliefGC = nullptr;
	Scr.StdShadowGC = nullptr;
	Scr.XorGC = nullptr;

	memset(&Scr.flags, 0, sizeof(Scr.flags));
	CreateGCs();

	Scr.TarqRoot.wins.client = Scr.Root;
	window_list_reset();
	init_stack_and_layers();
	Scr.root_pushes = 0;
	Scr.tarq_pushes = 0;
	Scr.pushed_window = &Scr.TarqRoot;
	Scr.TarqRoot.number_cmap_windows = 0;
	Scr.TarqRoot.cmap_windows = nullptr;
	Scr.TarqRoot.attr_backup.colormap = Pcmap;

	Scr.MyDisplayWidth = DisplayWidth(dpy, Scr.screen);
	Scr.MyDisplayHeight = DisplayHeight(dpy, Scr.screen);
	Scr.BusyCursor = 0;
	Scr.Hilite = nullptr;
	Scr.DefaultFont = nullptr;

	Scr.VxMax = 2 * Scr.MyDisplayWidth;
	Scr.VyMax = 2 * Scr.MyDisplayHeight;
	Scr.Vx = 0;
	Scr.Vy = 0;
	Scr.SizeWindow = None;
	Scr.CurrentDesk = 0;
	Scr.EdgeScrollX = Scr.MyDisplayWidth * 100 / 100;
	Scr.EdgeScrollY = Scr.MyDisplayHeight * 100 / 100;
	Scr.ScrollDelay = 0;
	Scr.OpaqueSize = 5;
	Scr.MoveThreshold = 3;
	Scr.ClickTime = -150;
	Scr.ColormapFocus = 1;
	Scr.cascade_x = 0;
	Scr.cascade_y = 0;
	Scr.cascade_window = &Scr.TarqRoot;
	Scr.buttons2grab = 0;

	DesktopsInfo *head = (DesktopsInfo *)safecalloc(1, (int)sizeof(DesktopsInfo));
	head->desk = 0;
	head->name = nullptr;
	head->ewmh_working_area = {0, 0, Scr.MyDisplayWidth, Scr.MyDisplayHeight};
	head->ewmh_dyn_working_area = {0, 0, Scr.MyDisplayWidth, Scr.MyDisplayHeight};
	head->next = nullptr;
	Scr.Desktops = head;
	Scr.EwmhDesktop = nullptr;

	InitTarqDecor(&Scr.DefaultDecor);
	Scr.DefaultDecor.tag = (char *)"Default";

	memset(&Scr.bo, 0, sizeof(Scr.bo));
	Scr.bo.do_enable_flickering_qt_dialogs_workaround = 1;
	Scr.bo.is_raise_hack_needed = is_raise_hack_needed(ServerVendor(dpy)) ? 1 : 0;
	memset(&Scr.gs, 0, sizeof(Scr.gs));
	Scr.gs.use_active_down_buttons = 1;
	Scr.gs.use_inactive_buttons = 1;
	Scr.gs.use_inactive_down_buttons = 1;

	PanFrame *const frames[] = {&Scr.PanFrameTop, &Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameBottom};
	for (PanFrame *pf : frames)
	{
		pf->command = nullptr;
		pf->command_leave = nullptr;
	}

	Window root_ret;
	Window child;
	int x, y, wx, wy;
	unsigned int mask;
	Scr.flags.is_pointer_on_this_screen =
		TQueryPointer(dpy, Scr.Root, &root_ret, &child, &x, &y, &wx, &wy, &mask) ? 1 : 0;

	alloc_colorset(0);
}

void SetMWM_INFO(Window window)
{
	static bool is_done = false;
	if (!Scr.bo.is_modality_evil || is_done)
	{
		return;
	}
	unsigned long info[2];
	info[0] = 2;
	info[1] = window;
	XChangeProperty(dpy, Scr.Root, _XA_MOTIF_WM, _XA_MOTIF_WM, 32, PropModeReplace, (unsigned char *)info, 2);
	is_done = true;
}
