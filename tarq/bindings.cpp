// Key, mouse and stroke bindings: the commands and the listing of the bindings, which report that they are not available yet.
#include "bindings.h"
#include "builtins.h"
#include "functable.h"
#include "misc.h"

void CMD_Key(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Key");
}

void CMD_Mouse(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Mouse");
}

void CMD_Stroke(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Stroke");
}

void CMD_PointerKey(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "PointerKey");
}

void CMD_IgnoreModifiers(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "IgnoreModifiers");
}

void print_bindings(void)
{
	tarq_msg(ERR, "print_bindings", "not available yet");
}
