// Cursors: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_CursorStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "CursorStyle");
}

void CMD_BusyCursor(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "BusyCursor");
}
