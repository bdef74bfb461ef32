// Menus and the window list: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"
#include "menus.h"

void CMD_AddToMenu(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "AddToMenu");
}

void CMD_ChangeMenuStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ChangeMenuStyle");
}

void CMD_CopyMenuStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "CopyMenuStyle");
}

void CMD_DestroyMenu(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DestroyMenu");
}

void CMD_DestroyMenuStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DestroyMenuStyle");
}

void CMD_Menu(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Menu");
}

void CMD_MenuStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "MenuStyle");
}

void CMD_Popup(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Popup");
}

void CMD_WindowList(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WindowList");
}

void add_another_menu_item(char *action)
{
	(void)action;
	cmd_not_available(NULL, "AddToMenu");
}
