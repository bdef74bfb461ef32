// Pager X event dispatch and scroll flow control.
#include "pager.h"

void DispatchEvent(XEvent *ev)
{
	(void)ev;
}

void HandleScrollDone(void) {}
