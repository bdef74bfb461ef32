// Task bar goodies: stand-in without clock, mail check or tip windows; a tip is only remembered.
#include <stdlib.h>

#include "TarqTaskBar.h"

int stwin_width = 0;
int goodies_fontheight = 0;
TipStruct Tip = {0, -1, nullptr, None};

int GoodiesParseConfig(char *)
{
	return 0;
}

void LoadGoodiesFont(void)
{
}

void InitGoodies(void)
{
}

void DrawGoodies(XEvent *)
{
}

int change_goody_colorset(int, int)
{
	return 0;
}

int MouseInMail(int, int)
{
	return 0;
}

int MouseInClock(int, int)
{
	return 0;
}

void HandleMailClick(XEvent *)
{
}

void PopupTipWindow(int, int, const char *text)
{
	UpdateString(&Tip.text, text);
}

void ShowTipWindow(int open)
{
	Tip.open = open;
}

void RedrawTipWindow(void)
{
}
