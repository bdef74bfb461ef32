// Button bar window: resources, drawing, X event handling, packets and run-time commands shared between their files.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "TarqButtons.h"

// The bar window's current size; 1 once the first exposure has been handled.
extern int Width, Height;
extern int ready;
// The last desk reported by the window manager.
extern int new_desk;
// The frame around the bar window, title bar included on its side.
extern int button_lborder, button_rborder, button_tborder, button_bborder;
// This bar is held by another module, and that module's window.
extern int swallowed;
extern Window swallower_win;
// 1 while the current run-time command began with Silent.
extern int silent;

extern GC NormalGC, ShadowGC;
extern Pixel fore_pix, back_pix, hilite_pix, shadow_pix;
extern Pixmap shapeMask;
extern GC transGC;
extern Atom _XA_WM_DEL_WIN;

// Resources and the bar window.
int LoadIconFile(char *s, TarqPicture **pic, int cset);
void RecursiveLoadData(button_info *b, int *maxx, int *maxy);
void CreateUberButtonWindow(button_info *ub, int maxx, int maxy);
void SetButtonSize(button_info *ub, int w, int h);
void SetTransparentBackground(button_info *ub, int w, int h);
// The size asked of the window: the computed size unless a width and height of at least 1 were requested.
void requested_bar_size(int maxx, int maxy, int req_w, int req_h, int *width, int *height);

// Drawing.
void RedrawButton(button_info *b, int draw, XEvent *pev);
void DrawTitle(button_info *b, Window win, GC gc, XEvent *pev);
int GetIconPosition(button_info *b, TarqPicture *pic, int *x, int *y, int *w, int *h);
void DrawForegroundIcon(button_info *b, XEvent *pev);
void RelieveButton(Window win, int width, int x, int y, int w, int h, Pixel relief, Pixel shadow, int rev);
void MakeButton(button_info *b);
int buttonBGColorset(button_info *b);
// 1 when one of actions 0 to 3 of b switches to desk.
int button_goes_to_desk(button_info *b, int desk);
// The part of s (length *len) shown in avail pixels: *start and *len after dropping characters at
// the front (right-justified) or at the end; width measures a piece of text.
void cut_title(const char *s, int right_justified, int avail, int (*width)(void *ctx, const char *s, int len),
	void *ctx, int *start, int *len);
// Where a swallowed window with these hints goes in an inner area x, y, w, h.
void place_swallowed(button_info *b, XSizeHints *hints, int *x, int *y, int w, int h);
void RedrawWindow();

// Pointer, keys and actions.
char *GetButtonAction(button_info *b, int n);
button_info *handle_new_position(button_info *b, int x, int y);
void ButtonPressProcess(button_info *b, char **act);
// The handlers of the event loop.
void handle_pointer_event(XEvent *ev);
void handle_expose(XEvent *ev);
void handle_configure(XEvent *ev);
void handle_shape(XEvent *ev);

// Packets and colorsets.
void process_message(unsigned long type, unsigned long *body);
void handle_config_info_packet(unsigned long *body);
void change_colorset(int cs, XEvent *event);
void recursive_change_colorset(button_info *c, int cs, XEvent *event);
void update_root_transparency(XEvent *event);
// Tells the module whose window b holds that its background changed.
void send_bg_change_to_module(button_info *b, XEvent *event);
// Paints b's held window (and its children of the same size) with b's colorset.
void change_swallowed_window_colorset(button_info *b, int do_clear);

// Run-time commands.
void parse_message_line(char *line);
button_info *parse_button_id(char **line);
char *expand_button_vars(button_info *b, char *line);
void show_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

#include "panel.h"
#include "swallow.h"
