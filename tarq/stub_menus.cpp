// Stand-in for the menu services not built yet: menu bindings and torn-off menus.
#include "screen.h"
#include "stub_common.h"
#include "menus.h"

void menu_bindings_startup_complete(void)
{
}

void menu_enter_tear_off_menu(const exec_context_t *exc)
{
	(void)exc;
	stub_not_available("menu_enter_tear_off_menu");
}

void menu_close_tear_off_menu(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("menu_close_tear_off_menu");
}

void menu_redraw_transparent_tear_off_menu(TarqWindow *fw, Bool pr_only)
{
	(void)fw;
	(void)pr_only;
	stub_not_available("menu_redraw_transparent_tear_off_menu");
}

// There are no menu bindings yet: nothing is added, and the first menu binding of the run says so.
int menu_binding(Display *dpy, binding_t type, int button, KeySym keysym, int context, int modifier, char *action,
	char *menu_style)
{
	static bool was_reported = false;

	(void)dpy;
	(void)type;
	(void)button;
	(void)keysym;
	(void)context;
	(void)modifier;
	(void)action;
	(void)menu_style;
	if (!was_reported)
	{
		was_reported = true;
		stub_not_available("menu_binding");
	}
	return 1;
}
