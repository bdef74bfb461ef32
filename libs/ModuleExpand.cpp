// Module action expansion: the $-keywords for an item's screen rectangle and colours, replaced before a module sends a command.
#include "Module.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Parse.h"
#include "safemalloc.h"

namespace {

// The result buffer, terminating NUL included.
const int EXPAND_BUFFER = 1000;
// Room that must be left behind the write position before a number is written.
const int NUMBER_ROOM = 16;

enum expand_key
{
	EK_DOLLAR,
	EK_FG,
	EK_BG,
	EK_LEFT,
	EK_MINUS_LEFT,
	EK_RIGHT,
	EK_MINUS_RIGHT,
	EK_TOP,
	EK_MINUS_TOP,
	EK_BOTTOM,
	EK_MINUS_BOTTOM,
	EK_WIDTH,
	EK_HEIGHT,
};

// Searched in this order: the first entry that is a prefix of the text wins.
const char *const expand_keys[] = {
	"$", "fg", "bg", "left", "-left", "right", "-right", "top", "-top", "bottom", "-bottom", "width", "height",
	nullptr,
};

// The number for a geometry keyword; W and H are the screen's size.
int geometry_value(int key, const rectangle *r, int W, int H)
{
	switch (key)
	{
	case EK_LEFT: return r->x;
	case EK_MINUS_LEFT: return W - r->x - 1;
	case EK_RIGHT: return r->x + r->width;
	case EK_MINUS_RIGHT: return W - r->x - r->width - 1;
	case EK_TOP: return r->y;
	case EK_MINUS_TOP: return H - r->y - 1;
	case EK_BOTTOM: return r->y + r->height;
	case EK_MINUS_BOTTOM: return H - r->y - r->height - 1;
	case EK_WIDTH: return r->width;
	default: return r->height;
	}
}

} // namespace

char *module_expand_action(Display *dpy, int screen, char *in_action, rectangle *r, char *forecolor,
	char *backcolor)
{
	if (in_action == nullptr)
	{
		return nullptr;
	}
	int W = dpy ? DisplayWidth(dpy, screen) : 0;
	int H = dpy ? DisplayHeight(dpy, screen) : 0;
	char *out = (char *)safemalloc(EXPAND_BUFFER);
	int pos = 0;
	const char *p = in_action;
	while (*p)
	{
		// Literal characters too must leave room for the NUL.
		if (pos >= EXPAND_BUFFER - 1)
		{
			free(out);
			return nullptr;
		}
		if (*p != '$')
		{
			out[pos++] = *p++;
			continue;
		}
		int dollar = pos;
		out[pos++] = *p++;
		char *next;
		int key = GetTokenIndex(p, expand_keys, -1, &next);
		if (key < 0)
		{
			continue;
		}
		if (key == EK_DOLLAR)
		{
			p = next;
			continue;
		}
		const char *colour = key == EK_FG ? forecolor : key == EK_BG ? backcolor : nullptr;
		if (key == EK_FG || key == EK_BG)
		{
			if (colour == nullptr)
			{
				continue;
			}
			int len = (int)strlen(colour);
			if (EXPAND_BUFFER - dollar <= len)
			{
				free(out);
				return nullptr;
			}
			memcpy(out + dollar, colour, (size_t)len);
			pos = dollar + len;
		}
		else
		{
			if (r == nullptr)
			{
				continue;
			}
			if (EXPAND_BUFFER - dollar <= NUMBER_ROOM)
			{
				free(out);
				return nullptr;
			}
			pos = dollar + snprintf(out + dollar, (size_t)(EXPAND_BUFFER - dollar), "%d",
				geometry_value(key, r, W, H));
		}
		p = next;
	}
	out[pos] = '\0';
	return out;
}
