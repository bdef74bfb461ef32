// Extended window manager hints commands: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_EwmhBaseStruts(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EwmhBaseStruts");
}

void CMD_EwmhNumberOfDesktops(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EwmhNumberOfDesktops");
}
