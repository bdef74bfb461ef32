// Input focus: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_FlipFocus(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "FlipFocus");
}

void CMD_Focus(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Focus");
}

void CMD_WarpToWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WarpToWindow");
}
