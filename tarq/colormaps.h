// Colormaps of managed windows: the colormap focus, installing client colormaps, and counted root and window-manager installs.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "events.h"

// The window whose colormaps were last asked for (&Scr.TarqRoot for none); NULL before the first request.
extern const TarqWindow *colormap_win;
// A window going away is no longer the one whose colormaps are installed.
void colormap_forget_window(const TarqWindow *fw);

// Gives the colormap focus to fw (NULL: the root pseudo window) and installs its colormaps unless
// a push or a client that installs colormaps itself prevents it.
void InstallWindowColormaps(const TarqWindow *fw);
void ReInstallActiveColormap(void);
// Counted installs of the screen's default colormap and of the window manager's colormap; the
// colormap-focus window gets its colormaps back when the last push of both kinds ended.
void InstallRootColormap(void);
void UninstallRootColormap(void);
void InstallTarqColormap(void);
void UninstallTarqColormap(void);
// Reads the client's WM_COLORMAP_WINDOWS list again and watches the pointer entering the listed windows.
void FetchWmColormapWindows(TarqWindow *fw);
void EnterSubWindowColormap(Window win);
void LeaveSubWindowColormap(Window win);
void set_client_controls_colormaps(Bool flag);
void colormap_handle_colormap_notify(const evh_args_t *ea);
