// Menu commands: AddToMenu, DestroyMenu and ChangeMenuStyle.
#include <stdlib.h>
#include <strings.h>

#include "Parse.h"

#include "functable.h"
#include "menuroot.h"
#include "misc.h"
#include "screen.h"

void CMD_AddToMenu(F_CMD_ARGS)
{
	char *name = nullptr;
	char *label = nullptr;
	char *rest;
	MenuRoot *mr;

	(void)cond_rc;
	(void)exc;
	rest = GetNextToken(action, &name);
	if (name == nullptr)
	{
		tarq_msg(ERR, "AddToMenu", "AddToMenu: no menu name given");
		return;
	}
	mr = menus_find_menu(name);
	if (mr != nullptr && mr->s->usage_count > 0)
	{
		tarq_msg(ERR, "add_item_to_menu", "menu %s is in use", name);
		free(name);
		return;
	}
	mr = (mr != nullptr) ? FollowMenuContinuations(mr, nullptr) : NewMenuRoot(name);
	free(name);
	set_last_added_item(ADDED_MENU, mr);
	rest = GetNextToken(rest, &label);
	AddToMenu(mr, label, rest, 1, 1, 0);
	free(label);
}

void CMD_DestroyMenu(F_CMD_ARGS)
{
	char *token = nullptr;
	char *rest;
	int do_recreate = 0;
	MenuRoot *mr;

	(void)cond_rc;
	(void)exc;
	rest = GetNextToken(action, &token);
	if (token == nullptr)
	{
		tarq_msg(ERR, "DestroyMenu", "DestroyMenu: no menu name given");
		return;
	}
	if (strcasecmp(token, "recreate") == 0)
	{
		do_recreate = 1;
		free(token);
		token = nullptr;
		GetNextToken(rest, &token);
		if (token == nullptr)
		{
			return;
		}
	}
	mr = menus_find_menu(token);
	if (Scr.last_added_item.type == ADDED_MENU)
	{
		set_last_added_item(ADDED_NONE, nullptr);
	}
	while (mr != nullptr)
	{
		MenuRoot *next = mr->d->continuation_menu;

		if (!DestroyMenu(mr, do_recreate, 1))
		{
			break;
		}
		if (do_recreate)
		{
			// the emptied first part stays; the parts after it go
			do_recreate = 0;
		}
		mr = next;
	}
	free(token);
}

void CMD_ChangeMenuStyle(F_CMD_ARGS)
{
	char *stylename = nullptr;
	char *menuname = nullptr;
	char *rest;
	MenuStyle *ms;

	(void)cond_rc;
	(void)exc;
	rest = GetNextToken(action, &stylename);
	if (stylename == nullptr)
	{
		tarq_msg(ERR, "ChangeMenuStyle", "needs at least two parameters");
		return;
	}
	ms = menustyle_find(stylename);
	if (ms == nullptr)
	{
		tarq_msg(ERR, "ChangeMenuStyle", "cannot find style %s", stylename);
		free(stylename);
		return;
	}
	for (rest = GetNextToken(rest, &menuname); menuname != nullptr; rest = GetNextToken(rest, &menuname))
	{
		MenuRoot *mr = menus_find_menu(menuname);

		if (mr == nullptr)
		{
			tarq_msg(ERR, "ChangeMenuStyle", "cannot find menu %s", menuname);
			free(menuname);
			break;
		}
		if (mr->s->usage_count != 0)
		{
			tarq_msg(ERR, "ChangeMenuStyle", "menu %s is in use", menuname);
		}
		else
		{
			mr->s->ms = ms;
			mr->s->flags.is_updated = 1;
		}
		free(menuname);
		menuname = nullptr;
	}
	free(stylename);
}
