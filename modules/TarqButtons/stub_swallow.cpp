// Stand-in for the swallowing machinery until it is built: programs are started by sending their command as it is, as without a session manager.
#include "swallow.h"

#include "Module.h"

void exec_swallow(char *action, button_info *b)
{
	(void)b;
	SendText(fd, action, 0);
}
