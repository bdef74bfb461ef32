// Resizing, maximizing and sticking: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

// Each handler passes the caller's cond_rc and its own command name to cmd_not_available and does
// nothing else; the casts to void mark exc and action, which the shared F_CMD_ARGS signature
// brings in, as deliberately unused.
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

void CMD_Maximize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Maximize");
}

void CMD_Stick(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Stick");
}

void CMD_StickAcrossDesks(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "StickAcrossDesks");
}

void CMD_StickAcrossPages(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	// The string is the handler's name without CMD_, typed by hand, so a copied handler needs it
	// changed too.
	cmd_not_available(cond_rc, "StickAcrossPages");
}
