// Capturing windows again: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_Recapture(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Recapture");
}

void CMD_RecaptureWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "RecaptureWindow");
}
