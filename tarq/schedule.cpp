// Scheduled commands: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"
#include "schedule.h"

void CMD_Schedule(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Schedule");
}

void CMD_Deschedule(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Deschedule");
}

// Nothing can be scheduled yet: the ids keep their start values.
int squeue_get_next_id(void)
{
	return -1;
}

int squeue_get_last_id(void)
{
	return 0;
}
