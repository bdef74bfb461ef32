// Extended window manager hints: atoms, root and client properties, client messages and the KDE tray list.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "functions.h"

void EWMH_Init(void);
void EWMH_ExitStuff(void);
Bool EWMH_ProcessClientMessage(const exec_context_t *exc);
// The types of the client messages that act on the desktop, whatever window they name (a desk switch, a frame's
// extents asked for ahead): up to max of their names into names; returns how many there are.
int EWMH_DesktopMessageNames(const char **names, int max);
void EWMH_ProcessPropertyNotify(const exec_context_t *exc);
// The _NET_WM_NAME handler: a live change (ev) or, without an event, the set-up of the window's name (1 when it
// set the name then).
int EWMH_WMName(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any);
// The _NET_WM_ICON_NAME handler, live or at the set-up of the icon; 1 when it set the icon name.
int EWMH_WMIconName(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any);
// The most 32-bit units that reading the window's extended name (or icon name, is_icon_name) asks of its
// property, the atom property: the start that its cut keeps when it is converted into UTF-8, else the whole value.
long EWMH_NameReadUnits(const TarqWindow *fw, Atom property, bool is_icon_name);
// Publishes (or removes) _NET_WM_VISIBLE_NAME, or _NET_WM_ICON_VISIBLE_NAME with is_icon_name.
void EWMH_SetVisibleName(TarqWindow *fw, Bool is_icon_name);
// Rewrites the client's _NET_WM_STATE from the window's state (do_restore: the state of a reused record).
void EWMH_SetWMState(TarqWindow *fw, int do_restore);
void EWMH_SetFrameStrut(TarqWindow *fw);
void EWMH_SetActiveWindow(Window w);
// Write _NET_CLIENT_LIST / _NET_CLIENT_LIST_STACKING now (with the other list when it is marked).
void EWMH_SetClientList(void);
void EWMH_SetClientListStacking(void);
// Marks both lists as changed by windows that went; flush_client_lists writes them.
void EWMH_MarkClientLists(void);
// Writes the marked ones of the two lists.
void EWMH_WriteClientLists(void);
// Notes a change of a root client list that tarq did not make itself.
void EWMH_ClientListPropertyNotify(const XPropertyEvent *pe);
void EWMH_WindowDestroyed(void);
void EWMH_RestoreInitialStates(TarqWindow *fw, int event_type);
Bool EWMH_IsKdeSysTrayWindow(Window w);
void EWMH_ManageKdeSysTray(Window w, int type);
// The bug option EWMHIconicStateWorkaround: toggle 1 on, 0 off, -1 inverts, other values off. Returns 1
// when opt names it, else 0.
int EWMH_BugOpts(char *opt, int toggle);
// The extended-hint style options: records the option's bits in the style; 1 when keyword is one of them.
int EWMH_CMD_Style(char *token, window_style *ptmpstyle, int on);
// Records the window's layer for the extended hints and lets its properties adjust the style.
void EWMH_GetStyle(TarqWindow *fw, window_style *style);
// Cuts the rectangle to the working area: type 0 leaves it, 2 the dynamic working area, others the working area.
void EWMH_GetWorkAreaIntersection(TarqWindow *fw, int *x, int *y, int *w, int *h, int type);
// The area of the rectangle (x11, y11)-(x12, y12) inside the screen-edge bands outside the working area
// (with use_percent: the larger covered fraction of band and rectangle, times 100), summed over the bands.
float EWMH_GetStrutIntersection(int x11, int y11, int x12, int y12, Bool use_percent);
// The same for the bands of the base struts.
float EWMH_GetBaseStrutIntersection(int x11, int y11, int x12, int y12, Bool use_percent);
void EWMH_SetCurrentDesktop(void);
void EWMH_SetNumberOfDesktops(void);
void EWMH_SetDesktopViewPort(void);
void EWMH_SetDesktopGeometry(void);
void EWMH_SetDesktopNames(void);
// Writes _NET_WM_DESKTOP on the client: its desk, or 0xFFFFFFFF when it is sticky across desks.
void EWMH_SetWMDesktop(TarqWindow *fw);
void ewmh_AddToKdeSysTray(TarqWindow *fw);
// Highest desk of the managed windows that are not sticky across desks, -1 when none.
int check_desk(void);
// The work areas recomputed from the struts (the static one republished when it changed).
void EWMH_UpdateWorkArea(void);
// Rewrites _NET_WM_ALLOWED_ACTIONS from what the window's style and hints allow.
void EWMH_SetAllowedActions(TarqWindow *fw);
// Publishes the window manager's view of a newly managed window and reads its other hints.
void EWMH_WindowInit(TarqWindow *fw);
// Forgets a destroyed desktop window and marks the desk count for a recount.
void EWMH_DestroyWindow(TarqWindow *fw);
// Makes the window fill the screen under its centre.
void EWMH_fullscreen(TarqWindow *fw);
// Replaces icon_rect with the client's _NET_WM_ICON_GEOMETRY when its icon is suppressed and it gave one.
void EWMH_GetIconGeometry(TarqWindow *fw, rectangle *icon_rect);
