// Iconifying windows: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_Iconify(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Iconify");
}
