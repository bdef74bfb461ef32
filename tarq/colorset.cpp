// Colorsets of the window manager: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_Colorset(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Colorset");
}

void CMD_ReadWriteColors(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ReadWriteColors");
}

void CMD_CleanupColorsets(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "CleanupColorsets");
}
