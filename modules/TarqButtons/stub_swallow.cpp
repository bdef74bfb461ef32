// Stand-ins for the swallowing and panel machinery until it is built: programs are started by sending their command as it is, windows are never taken, panels only redraw their button.
#include "swallow.h"

#include "Module.h"
#include "Picture.h"
#include "bar.h"
#include "button_tree.h"

void exec_swallow(char *action, button_info *b)
{
	(void)b;
	SendText(fd, action, 0);
}

void HandlePanelPress(button_info *b)
{
	RedrawButton(b, 3, nullptr);
}

void CheckForHangon(unsigned long *body)
{
	(void)body;
}

void SpawnSome()
{
}

void swallow(unsigned long *body)
{
	(void)body;
}

// Releases the pictures of every button at exit.
void DeadPipeCleanup()
{
	if (!UberButton || !Dpy)
	{
		return;
	}
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 1))
	{
		TarqPicture **pics[] = {&b->icon, &b->activeicon, &b->pressicon, &b->backicon};
		for (TarqPicture **p : pics)
		{
			if (*p)
			{
				PDestroyTarqPicture(Dpy, *p);
				*p = nullptr;
			}
		}
	}
}
