// Session management commands: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_QuitSession(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "QuitSession");
}

void CMD_SaveSession(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "SaveSession");
}

void CMD_SaveQuitSession(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "SaveQuitSession");
}
