// Commands of the older _WIN_ hints: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_GnomeButton(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "GnomeButton");
}

void CMD_GnomeShowDesks(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "GnomeShowDesks");
}
