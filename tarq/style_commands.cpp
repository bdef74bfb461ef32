// Style commands: Style, WindowStyle, FocusStyle, DestroyStyle and DestroyWindowStyle, and the style listing.
#include "builtins.h"
#include "functable.h"

void CMD_Style(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Style");
}

void CMD_DestroyStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DestroyStyle");
}

void CMD_DestroyWindowStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DestroyWindowStyle");
}

void CMD_FocusStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "FocusStyle");
}

void CMD_WindowStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WindowStyle");
}
