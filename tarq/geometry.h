// Window geometry: borders, shaded and unshaded frames, size constraints and icon geometry of managed windows.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

void get_window_borders(const TarqWindow *fw, size_borders *borders);
Bool get_unshaded_geometry(TarqWindow *fw, rectangle *ret_g);
Bool get_shaded_geometry(TarqWindow *fw, rectangle *small_g, rectangle *big_g);
void constrain_size(TarqWindow *fw, const XEvent *e, int *widthp, int *heightp, int xmotion, int ymotion, int flags);
void update_absolute_geometry(TarqWindow *fw);
void maximize_adjust_offset(TarqWindow *fw);
void set_icon_position(TarqWindow *fw, int x, int y);
void set_icon_picture_size(TarqWindow *fw, int w, int h);
Bool get_icon_picture_geometry(const TarqWindow *fw, rectangle *ret_g);
Bool get_icon_title_geometry(const TarqWindow *fw, rectangle *ret_g);
// 1 with the rectangle of the visible icon of an iconified window whose icon is mapped, else 0 with zeros.
int get_visible_icon_geometry(const TarqWindow *fw, rectangle *ret_g);
void broadcast_icon_geometry(TarqWindow *fw, Bool do_force);
