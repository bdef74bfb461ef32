// Stand-ins for the icon manager's action language, its colour and tooltip options and its tooltips, until those are built: each does nothing and reports nothing done.
#include "iconman.h"

Binding *ParseMouseEntry(char *)
{
	return nullptr;
}

Binding *ParseKeyEntry(char *)
{
	return nullptr;
}

Binding *ParseSimpleEntry(char *)
{
	return nullptr;
}

void run_function_list(void *)
{
}

void run_binding(WinManager *, Action)
{
}

void execute_function(char *)
{
}

int handle_colour_option(const char *, int)
{
	return 0;
}

void tips_cancel(WinManager *)
{
}

void tips_on(WinManager *, Button *)
{
}

void tips_update_label(WinManager *)
{
}

int TTipsCheck(void)
{
	return 0;
}

int TTipsHandleEvents(XEvent *)
{
	return 0;
}

void TTipsInit(Display *)
{
}

void TTipsColorsetChanged(int)
{
}
