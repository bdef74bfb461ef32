// Repeating the last command: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"
#include "repeat.h"

void CMD_Repeat(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Repeat");
}

// Nothing is recorded until Repeat is built: the caller keeps its string.
int set_repeat_data(void *data, repeat_t type, const func_t *builtin)
{
	(void)data;
	(void)type;
	(void)builtin;

	return 1;
}
