// Icon manager filters: the show and dontshow pattern lists, the desk, page and screen test, the choice of a window's manager and its completeness.
#include "iconman.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "safemalloc.h"
#include "wild.h"

void add_to_stringlist(StringList *list, char *s)
{
	NameType type = ALL_NAME;
	char *pattern = s;
	char *eq = strchr(s, '=');

	if (eq != nullptr)
	{
		static const struct
		{
			const char *word;
			NameType type;
		} types[] = {
			{"icon", ICON_NAME},
			{"title", TITLE_NAME},
			{"resource", RESOURCE_NAME},
			{"class", CLASS_NAME},
		};
		*eq = '\0';
		pattern = eq + 1;
		type = NO_NAME;
		for (const auto &t : types)
		{
			if (strcasecmp(s, t.word) == 0)
				type = t.type;
		}
		if (type == NO_NAME)
		{
			ConsoleMessage("Bad element in show/dontshow list: %s\n", s);
			return;
		}
	}
	StringEl *el = tarq_new(StringEl);
	el->type = type;
	el->string = safestrdup(pattern);
	el->next = list->list;
	list->list = el;
}

int matches_string(NameType type, const char *pattern, const char *tname, const char *iname, const char *rname,
	const char *cname)
{
	int ok = 0;
	if (tname && (type & TITLE_NAME))
		ok |= matchWildcards(pattern, tname) ? 1 : 0;
	if (iname && (type & ICON_NAME))
		ok |= matchWildcards(pattern, iname) ? 1 : 0;
	if (rname && (type & RESOURCE_NAME))
		ok |= matchWildcards(pattern, rname) ? 1 : 0;
	if (cname && (type & CLASS_NAME))
		ok |= matchWildcards(pattern, cname) ? 1 : 0;
	return ok;
}

int iconmanager_show(WinManager *man, const char *tname, const char *iname, const char *rname, const char *cname)
{
	for (StringEl *el = man->dontshow.list; el; el = el->next)
	{
		if (matches_string(el->type, el->string, tname, iname, rname, cname))
			return 0;
	}
	if (man->show.list == nullptr)
		return 1;
	for (StringEl *el = man->show.list; el; el = el->next)
	{
		if (matches_string(el->type, el->string, tname, iname, rname, cname))
			return 1;
	}
	return 0;
}

int check_resolution(WinManager *man, WinData *win)
{
	rectangle g;
	int result = 0;

	if (man == nullptr)
	{
		ConsoleMessage("Internal error in check_resolution\n");
		return 0;
	}
	if (win_flag(win, CWF_IS_ICONIFIED) && !win_flag(win, CWF_IS_ICON_SUPPRESSED))
		g = win->icon_g;
	else
		g = {(int)win->x, (int)win->y, (int)win->width, (int)win->height};
	int on_desk = win->desknum == globals.desknum;
	switch (man->res)
	{
	case SHOW_GLOBAL:
		return 1;
	case SHOW_DESKTOP:
	case NO_SHOW_DESKTOP:
		result = win_flag(win, CWF_IS_STICKY_ACROSS_PAGES) || on_desk;
		break;
	case SHOW_PAGE:
	case NO_SHOW_PAGE:
		if (win_flag(win, CWF_IS_STICKY_ACROSS_PAGES))
			result = 1;
		else
			result = on_desk && tarqrect_do_rectangles_intersect(&g, &man->managed_g);
		break;
	case SHOW_SCREEN:
	case NO_SHOW_SCREEN:
		result = on_desk && tarqrect_do_rectangles_intersect(&g, &man->managed_g);
		break;
	}
	result = result ? 1 : 0;
	if (man->res == NO_SHOW_DESKTOP || man->res == NO_SHOW_PAGE || man->res == NO_SHOW_SCREEN)
		result = !result;
	return result;
}

WinManager *figure_win_manager(WinData *win)
{
	if (!win->titlename && !win->iconname && !win->resname && !win->classname)
	{
		ConsoleMessage("Internal error in figure_win_manager\n");
		return nullptr;
	}
	for (int i = 0; i < globals.num_managers; i++)
	{
		WinManager *man = &globals.managers[i];
		if (iconmanager_show(man, win->titlename, win->iconname, win->resname, win->classname) &&
			check_resolution(man, win))
			return man;
	}
	return nullptr;
}

int check_win_complete(WinData *win)
{
	if (win->complete)
		return 1;
	if (win->app_id_set && win->geometry_set && win->resname && win->classname && win->iconname &&
		win->titlename)
	{
		win->complete = 1;
		return 1;
	}
	return 0;
}
