// Border and button state commands: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_BorderStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "BorderStyle");
}

void CMD_ButtonState(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ButtonState");
}
