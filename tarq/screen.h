// The window manager's global state: the screen record Scr with its defaults, the desk list head, decors, atoms and GCs.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include "Bindings.h"
#include "decorface.h"
#include "tarq.h"

struct TarqFunction;

// Which kind of definition the next "+" line continues.
typedef enum
{
	ADDED_NONE = 0,
	ADDED_MENU = 1,
	ADDED_DECOR = 2,
	ADDED_FUNCTION = 3
} last_added_item_t;

// One of the four edge windows used for edge scrolling.
typedef struct
{
	Window win;
	int isMapped;
	char *command;
	char *command_leave;
} PanFrame;

// A work area of the desk list head.
typedef struct
{
	int x;
	int y;
	int width;
	int height;
} desktop_working_area_t;

// A desk of the desk list; the head record carries the work areas.
typedef struct DesktopsInfo
{
	int desk;
	char *name;
	desktop_working_area_t ewmh_working_area;
	desktop_working_area_t ewmh_dyn_working_area;
	struct DesktopsInfo *next;
} DesktopsInfo;

// A decor: a named set of faces and buttons; decors are chained after Scr.DefaultDecor.
typedef struct TarqDecor
{
	char *tag;
	// Title bar thickness asked for by TitleStyle Height (0: from the font) and MinHeight (0: none).
	int title_height;
	int min_title_height;
	TitleButton buttons[NUMBER_OF_TITLE_BUTTONS];
	TitleButton titlebar;
	struct
	{
		DecorFace active;
		DecorFace inactive;
	} BorderStyle;
	struct TarqDecor *next;
	struct
	{
		unsigned has_changed : 1;
		unsigned has_title_height_changed : 1;
	} flags;
} TarqDecor;

typedef struct ScreenInfo
{
	unsigned long screen;
	Screen *pscreen;
	int NumberOfScreens;
	int MyDisplayWidth;
	int MyDisplayHeight;

	TarqWindow TarqRoot;
	Window Root;
	Window SizeWindow;
	Window NoFocusWin;
	tlist *TWScheduledForDestroy;

	PanFrame PanFrameTop;
	PanFrame PanFrameLeft;
	PanFrame PanFrameRight;
	PanFrame PanFrameBottom;

	Pixmap gray_bitmap;
	Pixmap gray_pixmap;
	Pixmap light_gray_pixmap;
	Pixmap sticky_gray_pixmap;

	Binding *AllBindings;

	int root_pushes;
	int tarq_pushes;
	const TarqWindow *pushed_window;

	Cursor *TarqCursors;
	int BusyCursor;
	char *DefaultIcon;

	int TopLayer;
	int DefaultLayer;
	int BottomLayer;

	struct TarqFunction *functions;

	TlocaleFont *DefaultFont;

	GC TransMaskGC;
	Pixel StdFore;
	Pixel StdBack;
	Pixel StdHilite;
	Pixel StdShadow;
	GC StdGC;
	GC StdReliefGC;
	GC StdShadowGC;

	Pixmap ScratchMonoPixmap;
	GC MonoGC;
	Pixmap ScratchAlphaPixmap;
	GC AlphaGC;

	GC XorGC;
	GC ScratchGC1;
	GC ScratchGC2;
	GC ScratchGC3;
	GC ScratchGC4;
	GC TitleGC;
	GC BordersGC;

	int SizeStringWidth;

	TarqDecor DefaultDecor;
	TarqDecor *cur_decor;
	int nr_left_buttons;
	int nr_right_buttons;

	TarqWindow *Hilite;
	Window UnknownWinFocused;
	Window StolenFocusWin;
	TarqWindow *focus_in_pending_window;

	int EdgeScrollX;
	int EdgeScrollY;
	unsigned short buttons2grab;

	int cascade_x;
	int cascade_y;
	TarqWindow *cascade_window;

	int VxMax;
	int VyMax;
	int Vx;
	int Vy;

	int ClickTime;
	int ScrollDelay;
	int MoveThreshold;
	int OpaqueSize;
	int CurrentDesk;
	int ColormapFocus;
	int ColorLimit;
	int DefaultColorset;
	int use_backing_store;

	struct
	{
		unsigned do_debug_cr_motion_method : 1;
		unsigned do_disable_configure_notify : 1;
		unsigned do_display_new_window_names : 1;
		unsigned do_enable_ewmh_iconic_state_workaround : 1;
		unsigned do_enable_flickering_qt_dialogs_workaround : 1;
		unsigned do_enable_qt_drag_n_drop_workaround : 1;
		unsigned do_explain_window_placement : 1;
		unsigned do_install_root_cmap : 1;
		unsigned do_raise_over_unmanaged : 1;
		unsigned is_modality_evil : 1;
		unsigned is_raise_hack_needed : 1;
	} bo;

	struct
	{
		unsigned do_emulate_mwm : 1;
		unsigned do_emulate_win : 1;
		unsigned do_hide_position_window : 1;
		unsigned do_hide_resize_window : 1;
		unsigned use_active_down_buttons : 1;
		unsigned use_inactive_buttons : 1;
		unsigned use_inactive_down_buttons : 1;
	} gs;

	struct
	{
		unsigned are_functions_silent : 1;
		unsigned are_windows_captured : 1;
		unsigned do_edge_wrap_x : 1;
		unsigned do_edge_wrap_y : 1;
		unsigned do_need_style_list_update : 1;
		unsigned do_need_window_update : 1;
		unsigned do_save_under : 1;
		unsigned has_default_color_changed : 1;
		unsigned has_default_font_changed : 1;
		unsigned has_mouse_binding_changed : 1;
		unsigned has_nr_buttons_changed : 1;
		unsigned has_xinerama_state_changed : 1;
		unsigned is_executing_complex_function : 1;
		unsigned is_executing_menu_function : 1;
		unsigned is_map_desk_in_progress : 1;
		unsigned is_pointer_on_this_screen : 1;
		unsigned is_single_screen : 1;
		unsigned is_window_scheduled_for_destroy : 1;
		unsigned is_wire_frame_displayed : 1;
	} flags;

	DesktopsInfo *Desktops;
	TarqWindow *EwmhDesktop;

	struct
	{
		last_added_item_t type;
		void *item;
	} last_added_item;
} ScreenInfo;

// The one screen record of this process.
extern ScreenInfo Scr;
// The X connection of the window manager.
extern Display *dpy;

// Context ids under which window records and menus are registered by X window.
extern XContext TarqContext;
extern XContext MenuContext;

extern Atom _XA_MIT_PRIORITY_COLORS;
extern Atom _XA_WM_CHANGE_STATE;
extern Atom _XA_WM_STATE;
extern Atom _XA_WM_COLORMAP_WINDOWS;
// Owned by the library (interned there on first use); interned here at start-up too.
extern Atom _XA_WM_PROTOCOLS;
extern Atom _XA_WM_TAKE_FOCUS;
extern Atom _XA_WM_DELETE_WINDOW;
extern Atom _XA_WM_DESKTOP;
extern Atom _XA_MwmAtom;
extern Atom _XA_MOTIF_WM;
extern Atom _XA_OL_WIN_ATTR;
extern Atom _XA_OL_WT_BASE;
extern Atom _XA_OL_WT_CMD;
extern Atom _XA_OL_WT_HELP;
extern Atom _XA_OL_WT_NOTICE;
extern Atom _XA_OL_WT_OTHER;
extern Atom _XA_OL_DECOR_ADD;
extern Atom _XA_OL_DECOR_DEL;
extern Atom _XA_OL_DECOR_CLOSE;
extern Atom _XA_OL_DECOR_RESIZE;
extern Atom _XA_OL_DECOR_HEADER;
extern Atom _XA_OL_DECOR_ICON_NAME;
extern Atom _XA_WM_WINDOW_ROLE;
extern Atom _XA_WINDOW_ROLE;
extern Atom _XA_WM_CLIENT_LEADER;
extern Atom _XA_SM_CLIENT_ID;
extern Atom _XA_XROOTPMAP_ID;
extern Atom _XA_XSETROOT_ID;

// Fills Scr with its start values; called once after the display, visual and atoms are set up.
void InitVariables(void);
// Creates the shared GCs and the 1x1 scratch pixmaps of Scr.
void CreateGCs(void);
// Interns the atoms above (creating those the server does not know yet).
void InternUsefulAtoms(void);
// With ModalityIsEvil on, writes _MOTIF_WM_INFO {2, window} on the root, once per run.
void SetMWM_INFO(Window window);
