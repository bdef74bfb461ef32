// Menus: the global menu list, menu bindings at start-up, exposure and torn-off menus.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "Bindings.h"
#include "functions.h"


void menus_init(void);
// The "+" continuation of the last AddToMenu: adds an item (label, then action) to that menu.
void add_another_menu_item(char *action);
void menu_bindings_startup_complete(void);
int menu_expose(XEvent *event, TarqWindow *fw);
// The pointer entered the client window of a torn-off menu (the context's window record): runs the menu in place.
void menu_enter_tear_off_menu(const exec_context_t *exc);
// The window of a torn-off menu was asked to close: destroys the copy and its private style.
void menu_close_tear_off_menu(TarqWindow *fw);
// Refreshes the background of a torn-off menu with a transparent menu colorset (with pr_only: only a
// parent-relative one); 1 when it was refreshed.
int menu_redraw_transparent_tear_off_menu(TarqWindow *fw, Bool pr_only);
// Defines cursor on the windows of every existing menu.
void SetMenuCursor(Cursor cursor);
// Takes a Key or Mouse binding with the menu context into the menu system's own bindings (removal with
// the action "-"); menu_style is the binding's window name. Returns 1 after a refused binding.
int menu_binding(Display *dpy, binding_t type, int button, KeySym keysym, int context, int modifier, char *action,
	char *menu_style);
