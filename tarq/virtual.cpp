// Desks, pages, edge paging and the screen layout: the commands, which report that they are not available yet.
#include "builtins.h"
#include "functable.h"
#include "virtual.h"

void CMD_Desk(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Desk");
}

void CMD_DesktopName(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DesktopName");
}

void CMD_DesktopSize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DesktopSize");
}

void CMD_GotoDesk(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "GotoDesk");
}

void CMD_GotoDeskAndPage(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "GotoDeskAndPage");
}

void CMD_GotoPage(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "GotoPage");
}

void CMD_MoveToDesk(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "MoveToDesk");
}

void CMD_Scroll(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Scroll");
}

void CMD_EdgeCommand(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EdgeCommand");
}

void CMD_EdgeLeaveCommand(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EdgeLeaveCommand");
}

void CMD_EdgeResistance(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EdgeResistance");
}

void CMD_EdgeScroll(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EdgeScroll");
}

void CMD_EdgeThickness(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "EdgeThickness");
}

void CMD_Xinerama(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Xinerama");
}

void CMD_XineramaPrimaryScreen(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "XineramaPrimaryScreen");
}

void CMD_XineramaSls(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "XineramaSls");
}

void CMD_XineramaSlsScreens(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "XineramaSlsScreens");
}

void CMD_XineramaSlsSize(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "XineramaSlsSize");
}

// DesktopName is not available yet, so no desk has a name.
const char *GetDesktopName(int desk)
{
	(void)desk;

	return NULL;
}
