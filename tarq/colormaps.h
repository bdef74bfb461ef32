// Colormaps of managed windows: the colormap focus and installing client colormaps.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "events.h"

void FetchWmColormapWindows(TarqWindow *tmp);
void InstallWindowColormaps(const TarqWindow *tmp);
void ReInstallActiveColormap(void);
void EnterSubWindowColormap(Window win);
void LeaveSubWindowColormap(Window win);
void set_client_controls_colormaps(Bool flag);
void colormap_handle_colormap_notify(const evh_args_t *ea);
