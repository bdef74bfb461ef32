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
