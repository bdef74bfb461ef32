// The frame engine: hide windows, window-part lookup and frame geometry requests of clients.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

void frame_init(void);
int is_frame_hide_window(Window w);
int frame_window_id_to_context(TarqWindow *fw, Window w, int *ret_num);
void frame_setup_window_app_request(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify);
void frame_setup_shape(TarqWindow *fw, int w, int h, int shape_mode);
