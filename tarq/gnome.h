// The older _WIN_ hints: root properties, client messages and the button proxy.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "functions.h"

void GNOME_Init(void);
Bool GNOME_ProcessClientMessage(const exec_context_t *exc);
void GNOME_SetClientList(void);
void GNOME_SetWinArea(TarqWindow *w);
void GNOME_ProxyButtonEvent(XEvent *ev);
// Reads the client's _WIN_ properties into the style (unless it ignores these hints).
void GNOME_GetStyle(TarqWindow *fw, window_style *style);
// Rewrites the client's _WIN_STATE and _WIN_HINTS from the window's state.
void GNOME_SetHints(TarqWindow *fw);
// Rewrites the root's _WIN_WORKSPACE_COUNT and the client's _WIN_WORKSPACE.
void GNOME_SetDeskCount(void);
void GNOME_SetDesk(TarqWindow *fw);
// Writes the window's layer into its _WIN_LAYER property.
void GNOME_SetLayer(TarqWindow *fw);
