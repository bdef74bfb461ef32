// Icon manager tooltips: which text a button's tip carries, and the requests to the tooltip library.
#include <stdlib.h>
#include <string.h>

#include "Strings.h"
#include "iconman.h"

// The tip text last built from a tip format; the library keeps its own copy of what it shows.
static char *free_str = nullptr;

char *get_tips(WinManager *man, Button *b)
{
	if (man->tips == 0 || b == nullptr)
		return nullptr;
	free(free_str);
	free_str = nullptr;
	WinData *win = b->drawn_state.win;
	const char *label = b->drawn_state.display_string;
	char *text;
	bool from_format = false;
	if (man->tips_formatstring && win)
	{
		CopyString(&free_str, make_display_string(win, man->tips_formatstring, 0));
		text = free_str;
		from_format = true;
	}
	else if (win && label && man->formatstring)
	{
		// The label is cut to what the manager's width can show; the tip is there to show all of it.
		copy_string(&free_str, make_display_string(win, man->formatstring, 0));
		text = free_str;
	}
	else
	{
		text = (char *)label;
	}
	if (text == nullptr)
		return nullptr;
	if (man->tips == 1)
		return text;
	if (from_format && (label == nullptr || strcmp(label, text) != 0))
		return text;
	if (man->TButtonFont == nullptr)
		return nullptr;
	int text_x;
	int limit = button_text_room(man, b, &text_x);
	if (text_x + TlocaleTextWidth(man->TButtonFont, text, (int)strlen(text)) > limit)
		return text;
	return nullptr;
}

void tips_on(WinManager *man, Button *b)
{
	char *text = get_tips(man, b);
	if (text == nullptr)
	{
		tips_cancel(man);
		return;
	}
	TTipsOn(theDisplay, man->theWindow, man->tips_conf, b, text, b->x, b->y, b->w, b->h);
	man->tipped_button = b;
}

void tips_cancel(WinManager *man)
{
	if (man)
		man->tipped_button = nullptr;
	else
		for (int i = 0; i < globals.num_managers; i++)
			globals.managers[i].tipped_button = nullptr;
	if (theDisplay)
		TTipsCancel(theDisplay);
}

void tips_update_label(WinManager *man)
{
	char *text = get_tips(man, man->tipped_button);
	if (text == nullptr)
	{
		tips_cancel(man);
		return;
	}
	TTipsUpdateLabel(theDisplay, text);
}
