// Icon manager records: the module-wide state, the per-context defaults and the creation of the managers.
#include "iconman.h"

#include <string.h>

#include "safemalloc.h"

GlobalData globals;

const ContextDefaults contextDefaults[NUM_CONTEXTS] = {
	{"default", BUTTON_FLAT, {"black", "black"}, {"white", "gray"}},
	{"focus", BUTTON_UP, {"white", "gray"}, {"black", "black"}},
	{"select", BUTTON_FLAT, {"black", "black"}, {"white", "gray"}},
	{"focusandselect", BUTTON_FLAT, {"white", "gray"}, {"black", "black"}},
	{"plain", BUTTON_UP, {"black", "black"}, {"white", "gray"}},
	{"title", BUTTON_EDGEUP, {"black", "black"}, {"white", "gray"}},
	{"icon", BUTTON_FLAT, {"black", "black"}, {"white", "gray"}},
};

void init_globals(void)
{
	globals.desknum = (unsigned long)-1;
	globals.x = (unsigned long)-1;
	globals.y = (unsigned long)-1;
	globals.managers = nullptr;
	globals.num_managers = 1;
	globals.transient = 0;
	globals.focus_win = nullptr;
	globals.select_win = nullptr;
	globals.got_window_list = 0;
}

char *alloc_string(const char *s)
{
	return safestrdup(s);
}

void init_win_manager(int id)
{
	WinManager *man = &globals.managers[id];

	memset(man, 0, sizeof(*man));
	man->magic = WIN_MANAGER_MAGIC;
	man->index = id;
	man->res = SHOW_PAGE;
	man->rev = REVERSE_NONE;
	man->draw_icons = 0;
	man->shaped = 0;
	// The default mouse binding: any button iconifies or de-iconifies the button's window.
	man->bindings[MOUSE] = ParseMouseEntry((char *)"0 N sendcommand \"Silent Iconify\"");
	for (int i = 0; i < NUM_CONTEXTS; i++)
	{
		man->colorsets[i] = -1;
		man->buttonState[i] = contextDefaults[i].state;
	}
	man->max_button_width = 0;
	man->max_button_width_columns = 0;
	man->titlename = alloc_string("TarqIconMan");
	man->iconname = alloc_string("TarqIconMan");
	man->formatstring = alloc_string("%c: %i");
	man->format_depend = CLASS_NAME | ICON_NAME;
	man->followFocus = 0;
	man->usewinlist = 1;
	man->sort = SortName;
	man->relief_thickness = 2;
	man->tips = 0;
	man->tips_conf = TTipsNewConfig();
	man->we_are_drawing = 1;
	init_button_array(&man->buttons);
}

int allocate_managers(int num)
{
	if (globals.managers != nullptr)
	{
		ConsoleMessage("Already have set the number of managers\n");
		return 0;
	}
	if (num < 1)
	{
		ConsoleMessage("Can't have %d managers\n", num);
		return 0;
	}
	globals.num_managers = num;
	globals.managers = (WinManager *)safemalloc((int)sizeof(WinManager) * num);
	for (int i = 0; i < num; i++)
		init_win_manager(i);
	return 1;
}
