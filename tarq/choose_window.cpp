// Choosing the target window of a command: accepted when the context already has one; asking the user is not available yet.
#include "Bindings.h"
#include "builtins.h"
#include "functions.h"
#include "screen.h"
#include "tarq.h"

int DeferExecution(exec_context_changes_t *ret_ecc, exec_context_change_mask_t *ret_mask, cursor_t cursor,
	int trigger_evtype, int do_allow_unmanaged)
{
	(void)ret_mask;
	(void)cursor;
	(void)trigger_evtype;
	if (ret_ecc->w.wcontext == C_UNMANAGED && do_allow_unmanaged)
	{
		return 0;
	}
	if (ret_ecc->w.fw != NULL && ret_ecc->w.wcontext != C_ROOT && ret_ecc->w.wcontext != C_NO_CONTEXT &&
		ret_ecc->w.wcontext != C_EWMH_DESKTOP)
	{
		return 0;
	}
	if (Scr.flags.are_functions_silent)
	{
		return 1;
	}
	cmd_not_available(NULL, "DeferExecution");

	return 1;
}

int __context_has_window(const exec_context_t *exc, execute_flags_t flags)
{
	if (exc->w.fw != NULL)
	{
		return 1;
	}
	if ((flags & FUNC_ALLOW_UNMANAGED) && exc->w.w != None)
	{
		return 1;
	}

	return 0;
}
