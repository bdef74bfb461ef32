// Extended window manager hints core: the atom tables, lookups by name and atom, and the property routines.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xmd.h>

#include "tarq.h"

typedef struct ewmh_atom
{
	const char *name;
	Atom atom;
	Atom atom_type;
	int (*action)(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any);
} ewmh_atom;

typedef enum
{
	EWMH_ATOM_LIST_ALL = 0,
	EWMH_ATOM_LIST_CLIENT_ROOT,
	EWMH_ATOM_LIST_CLIENT_WIN,
	EWMH_ATOM_LIST_WM_STATE,
	EWMH_ATOM_LIST_ALLOWED_ACTIONS,
	EWMH_ATOM_LIST_WINDOW_TYPE,
	EWMH_ATOM_LIST_FIXED_PROPERTY,
	EWMH_ATOM_LIST_PROPERTY_NOTIFY,
	EWMH_ATOM_LIST_TARQ_ROOT,
	EWMH_ATOM_LIST_TARQ_WIN,
	EWMH_ATOM_LIST_END
} ewmh_atom_list_name;

typedef struct ewmh_atom_list
{
	ewmh_atom_list_name name;
	ewmh_atom *list;
	int size;
} ewmh_atom_list;

// The desktop settings of the extended hints.
typedef struct ewmhInfo
{
	CARD32 NumberOfDesktops;
	CARD32 MaxDesktops;
	CARD32 CurrentNumberOfDesktops;
	int NeedsToCheckDesk;
	ewmh_strut BaseStrut;
} ewmhInfo;

extern ewmhInfo ewmhc;
extern Atom XA_UTF8_STRING;
extern ewmh_atom_list atom_list[];

ewmh_atom *get_ewmh_atom_by_name(const char *atom_name, ewmh_atom_list_name list_name);
ewmh_atom *ewmh_GetEwmhAtomByAtom(Atom atom, ewmh_atom_list_name list_name);
int atom_size(int format);
// Writes the named property of the list on w: format 8 for UTF-8 rows, else 32 (data: longs, or CARD32 items
// for _NET_WM_ICON); length counts items. Unknown names do nothing.
void ewmh_ChangeProperty(Window w, const char *atom_name, ewmh_atom_list_name list, unsigned char *data, int length);
void ewmh_DeleteProperty(Window w, const char *atom_name, ewmh_atom_list_name list);
// The format a property of the type is read in: 8 for texts (STRING, UTF8_STRING), 32 for every other type
// (CARDINAL, WINDOW, ATOM, and any type asked with AnyPropertyType).
int atom_get_format(Atom type);
// A new array (CARD32 items for format 32, bytes for 8) of the property, *size its byte size; NULL when absent,
// empty, unreadable, longer than the bound of its kind, or of another type or format than type asks for
// (atom_get_format), so that at least one whole item is there. The caller frees it.
void *atom_get(Window win, Atom to_get, Atom type, int *size);
void *ewmh_AtomGetByName(Window win, const char *atom_name, ewmh_atom_list_name list, int *size);
// The most items atom_get reads of a property: icons 16 MiB of items, names 64 KiB, other hints 1024.
long atom_get_limit(Atom to_get);
void ewmh_check_wm_pid(TarqWindow *fw);

// The handlers of the tables (the row's action): a live event, the fold of an initial hint into a style, or a
// question about the window's state; see ewmh_atom.
typedef int ewmh_handler_t(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any);
// Requests to the root.
ewmh_handler_t ewmh_CurrentDesktop, ewmh_DesktopGeometry, ewmh_DesktopViewPort, ewmh_NumberOfDesktops;
// A client's question, before it maps its window, about the frame extents the window will get.
ewmh_handler_t ewmh_RequestFrameExtents;
// Requests about a client window.
ewmh_handler_t ewmh_ActiveWindow, ewmh_CloseWindow, ewmh_MoveResizeWindow, ewmh_RestackWindow, ewmh_WMDesktop,
	ewmh_MoveResize, ewmh_WMState;
// The state rows; the maximize rows answer a live request with a code (1 horizontal, 2 vertical, 4 off). The
// old spelling _NET_WM_STATE_MAXIMIZED_HORIZ is read like _HORZ but never published.
ewmh_handler_t ewmh_WMStateStaysOnTop, ewmh_WMStateStaysOnBottom, ewmh_WMStateFullScreen, ewmh_WMStateHidden,
	ewmh_WMStateMaxHoriz, ewmh_WMStateMaxHorizOldName, ewmh_WMStateMaxVert, ewmh_WMStateModal, ewmh_WMStateShaded,
	ewmh_WMStateSkipPager, ewmh_WMStateSkipTaskBar, ewmh_WMStateSticky;
// The allowed-action predicates.
ewmh_handler_t ewmh_AllowsYes, ewmh_AllowsClose, ewmh_AllowsFullScreen, ewmh_AllowsMaximize, ewmh_AllowsMinimize,
	ewmh_AllowsMove, ewmh_AllowsResize;
// The window types: each records the window's type and folds it into the style; 1 when it changed the style.
ewmh_handler_t ewmh_HandleDesktop, ewmh_HandleDialog, ewmh_HandleDock, ewmh_HandleMenu, ewmh_HandleNormal,
	ewmh_HandleSplash, ewmh_HandleToolBar;
// Watched client properties.
ewmh_handler_t ewmh_WMIconGeometry, ewmh_WMStrut;

// Work areas: _NET_WORKAREA from the static area; the static area recomputed (published when it changed);
// the dynamic area recomputed.
void ewmh_SetWorkArea(void);
void ewmh_ComputeAndSetWorkArea(void);
// Drops the window from the ones whose struts narrow the work areas, as it goes.
void ewmh_ForgetStruts(TarqWindow *fw);
void ewmh_HandleDynamicWorkArea(void);
// The penalty of the rectangle (x11, y11)-(x12, y12) against the four screen-edge bands of the given widths.
float ewmh_GetStrutIntersection(
	int x11, int y11, int x12, int y12, int left, int right, int top, int bottom, Bool use_percent);
void ewmh_HandleWindowType(TarqWindow *fw, window_style *style);
int ksmserver_workarround(TarqWindow *fw);
