// Resizing, maximizing, sticking and the move settings: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_MoveToPage(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "MoveToPage");
}

void CMD_Resize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Resize");
}

void CMD_ResizeMoveMaximize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ResizeMoveMaximize");
}

void CMD_ResizeMaximize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ResizeMaximize");
}
