// The MoveToPage command, which reports that it is not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_MoveToPage(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "MoveToPage");
}
