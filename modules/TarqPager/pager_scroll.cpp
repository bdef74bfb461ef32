// Pager scroll flow control: at most one scroll request waits for its reply, distances asked for meanwhile add up.
#include <stdio.h>

#include "Module.h"

extern int fd[2];

void do_scroll(int sx, int sy, int do_send_message, int is_message_recieved)
{
	static int psx = 0;
	static int psy = 0;
	static int messages_sent = 0;
	psx += sx;
	psy += sy;
	if (is_message_recieved && messages_sent > 0)
	{
		messages_sent--;
	}
	if (!do_send_message && messages_sent >= 1)
	{
		return;
	}
	if (psx == 0 && psy == 0)
	{
		return;
	}
	char command[64];
	snprintf(command, sizeof(command), "Scroll %dp %dp", psx, psy);
	SendText(fd, command, 0);
	messages_sent++;
	SendText(fd, "Send_Reply ScrollDone", 0);
	psx = 0;
	psy = 0;
}

void HandleScrollDone(void)
{
	do_scroll(0, 0, 1, 1);
}

