// Stand-ins for the window manager process until it lands: the version line, event dispatch, the sync commands.
#include "stub_process.h"

#include "builtins.h"
#include "functable.h"

char *Tarq_VersionInfo = nullptr;

// No event handlers exist yet: there is nothing to hand an event to.
void dispatch_event(XEvent *e)
{
	(void)e;
}

void handle_all_expose(void)
{
}

void CMD_XSync(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "XSync");
}

void CMD_XSynchronize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "XSynchronize");
}
