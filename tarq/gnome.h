// The older _WIN_ hints: root properties, client messages and the button proxy.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "functions.h"

void GNOME_Init(void);
// Carries out a _WIN_ client request; True when it acted on it.
Bool GNOME_ProcessClientMessage(const exec_context_t *exc);
// The types of the _WIN_ requests that act on the desktop, whatever window they name: up to max of their names
// into names; returns how many there are.
int GNOME_DesktopMessageNames(const char **names, int max);
// Writes _WIN_CLIENT_LIST now.
void GNOME_SetClientList(void);
// Marks _WIN_CLIENT_LIST as changed by windows that went; flush_client_lists writes it.
void GNOME_MarkClientList(void);
// Writes _WIN_CLIENT_LIST when it is marked.
void GNOME_WriteClientList(void);
// Notes a change of _WIN_CLIENT_LIST that tarq did not make itself.
void GNOME_ClientListPropertyNotify(const XPropertyEvent *pe);
void GNOME_SetWinArea(TarqWindow *w);
// Forwards a root button press (after releasing the pointer grab) or release to the desktop button proxy.
void GNOME_ProxyButtonEvent(XEvent *ev);
// Reads the client's _WIN_ properties into the style (unless it ignores these hints).
void GNOME_GetStyle(TarqWindow *fw, window_style *style);
// Rewrites the client's _WIN_STATE from the window's state.
void GNOME_SetHints(TarqWindow *fw);
// Writes the window's layer into its _WIN_LAYER property.
void GNOME_SetLayer(TarqWindow *fw);
// Writes the window's desk into its _WIN_WORKSPACE (and the desk count first when the desk is beyond it).
void GNOME_SetDesk(TarqWindow *fw);
// The root's _WIN_WORKSPACE_COUNT: the highest desk in use plus one, at least the GnomeShowDesks count;
// counts every window's desk again.
void GNOME_SetDeskCount(void);
// Counts a window of the ring on the desk it is on now (after its desk changed) / no more, as it goes.
void GNOME_NoteDesk(TarqWindow *fw);
void GNOME_ForgetDesk(TarqWindow *fw);
// The root's _WIN_WORKSPACE and, after it, its _WIN_AREA.
void GNOME_SetCurrentDesk(void);
void GNOME_SetDeskNames(void);
// The root's _WIN_AREA_COUNT: the pages across and down the desk.
void GNOME_SetAreaCount(void);
// The root's _WIN_AREA: the page of the viewport.
void GNOME_SetCurrentArea(void);
// A _WIN_STATE request on the window of the context: propm selects the bits, prop gives their values.
void GNOME_HandlePropRequest(const exec_context_t *exc, unsigned propm, unsigned prop);
