// Frame sub-windows: creating, changing, restacking and destroying the X windows a frame is made of.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

// Adds the attributes every decoration window shares to valuemask and attributes.
void get_default_window_attributes(TarqWindow *fw, unsigned long *valuemask, XSetWindowAttributes *attributes);
// Reads the client's attributes and saves those given back at unmanaging in attr_backup; False when gone.
Bool setup_window_attr(TarqWindow *fw, XWindowAttributes *ret_attr);
// The same for attributes already read.
void keep_window_attr(TarqWindow *fw, const XWindowAttributes *attr);
// Creates the frame and parent (with setup_frame_and_parent), border, title and buttons; maps the children.
void setup_auxiliary_windows(TarqWindow *fw, Bool setup_frame_and_parent, short buttons);
// Adds or removes title, buttons and border windows after a style change.
void change_auxiliary_windows(TarqWindow *fw, short buttons);
// Forgets the contexts of the sub-windows; with destroy_frame_and_parent also destroys the frame.
void destroy_auxiliary_windows(TarqWindow *fw, Bool destroy_frame_and_parent);
// Backing store, parent-relative background and save-under from the style's values.
void frame_apply_style_attributes(TarqWindow *fw, int use_backing_store, Bool use_parent_relative, Bool do_save_under);
// The same from the window's style entry.
void setup_frame_attributes(TarqWindow *fw, window_style *pstyle);
// Restacks the children of the frame: parent (unshaded), buttons, title, corners, sides, parent (shaded).
void setup_frame_stacking(TarqWindow *fw);

void setup_title_window(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes);
void destroy_title_window(TarqWindow *fw, Bool do_only_delete_context);
void change_title_window(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes);
void setup_button_windows(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes, short buttons);
void destroy_button_windows(TarqWindow *fw, Bool do_only_delete_context);
void change_button_windows(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes,
	short buttons);
void setup_resize_handle_windows(TarqWindow *fw);
void setup_resize_handle_cursors(TarqWindow *fw);
void destroy_resize_handle_windows(TarqWindow *fw, Bool do_only_delete_context);
void change_resize_handle_windows(TarqWindow *fw);
