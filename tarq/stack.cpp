// Stacking and layers: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"

void CMD_DefaultLayers(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DefaultLayers");
}

void CMD_Layer(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Layer");
}

void CMD_Lower(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Lower");
}

void CMD_Raise(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Raise");
}

void CMD_RaiseLower(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "RaiseLower");
}

void CMD_RestackTransients(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "RestackTransients");
}
