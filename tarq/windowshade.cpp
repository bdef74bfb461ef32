// Window shading: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_WindowShade(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WindowShade");
}

void CMD_WindowShadeAnimate(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WindowShadeAnimate");
}
