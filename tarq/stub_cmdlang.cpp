// Stand-in for the command language until it is built: execution contexts, a command table of the module commands only, module configuration lines and the module fallback.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "safemalloc.h"
#include "Parse.h"
#include "TEvent.h"
#include "misc.h"
#include "stub_cmdlang.h"
#include "module_list.h"
#include "module_delivery.h"
#include "module_commands.h"
#include "moduleconfig.h"

char *ModulePath = nullptr;
int moduleTimeout = 30;

namespace {

void apply_changes(exec_context_t *exc, exec_context_changes_t *ecc, int mask)
{
	if (mask & ECC_TYPE)
	{
		exc->type = ecc->type;
	}
	if (mask & ECC_ETRIGGER)
	{
		if (ecc->x.etrigger != nullptr)
		{
			exc->private_data.te = *ecc->x.etrigger;
		}
		else
		{
			tev_copy_last_event(&exc->private_data.te);
		}
		exc->x.etrigger = &exc->private_data.te;
	}
	if (mask & ECC_FW)
	{
		exc->w.fw = ecc->w.fw;
	}
	if (mask & ECC_W)
	{
		exc->w.w = ecc->w.w;
	}
	if (mask & ECC_WCONTEXT)
	{
		exc->w.wcontext = ecc->w.wcontext;
	}
	if (mask & ECC_MODULE)
	{
		exc->m.module = ecc->m.module;
	}
}

void CMD_Nop(cond_rc_t *, const exec_context_t *, char *)
{
}

typedef void (*cmd_handler_t)(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);

struct cmd_row
{
	const char *keyword;
	cmd_handler_t handler;
};

const cmd_row cmd_rows[] = {
	{"destroymoduleconfig", CMD_DestroyModuleConfig},
	{"killmodule", CMD_KillModule},
	{"module", CMD_Module},
	{"modulelistenonly", CMD_ModuleListenOnly},
	{"modulesynchronous", CMD_ModuleSynchronous},
	{"nop", CMD_Nop},
	{"send_configinfo", CMD_Send_ConfigInfo},
	{"send_reply", CMD_Send_Reply},
	{"send_windowlist", CMD_Send_WindowList},
	{"sendtomodule", CMD_SendToModule},
	{"set_mask", CMD_set_mask},
	{"set_nograb_mask", CMD_set_nograb_mask},
	{"set_sync_mask", CMD_set_sync_mask},
};

} // namespace

const exec_context_t *exc_create_context(exec_context_changes_t *ecc, exec_context_change_mask_t mask)
{
	exec_context_t *exc = (exec_context_t *)safecalloc(1, (int)sizeof(exec_context_t));
	exc->type = EXCT_NULL;
	tev_make_null_event(&exc->private_data.te, dpy);
	exc->x.etrigger = &exc->private_data.te;
	exc->x.elast = tev_get_last_event_address();
	apply_changes(exc, ecc, mask);
	return exc;
}

const exec_context_t *exc_clone_context(const exec_context_t *excin, exec_context_changes_t *ecc,
	exec_context_change_mask_t mask)
{
	exec_context_t *exc = (exec_context_t *)safemalloc((int)sizeof(exec_context_t));
	*exc = *excin;
	apply_changes(exc, ecc, mask);
	return exc;
}

void exc_destroy_context(const exec_context_t *exc)
{
	free((void *)exc);
}

void execute_function(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int exec_flags)
{
	(void)exec_flags;
	if (action == nullptr)
	{
		return;
	}
	std::string line(action);
	char *text = line.data();
	while (isspace((unsigned char)*text))
	{
		text++;
	}
	if (*text == '\0' || *text == '#')
	{
		return;
	}
	if (*text == '*')
	{
		ModuleConfig(text);
		return;
	}
	char *rest = nullptr;
	char *token = PeekToken(text, &rest);
	if (token == nullptr)
	{
		return;
	}
	for (const cmd_row &row : cmd_rows)
	{
		if (strcasecmp(row.keyword, token) == 0)
		{
			row.handler(cond_rc, exc, rest ? rest : (char *)"");
			return;
		}
	}
	std::string word(token);
	if (executeModuleDesperate(cond_rc, exc, text) == nullptr)
	{
		tarq_msg(ERR, "execute_function", "No such command '%s'", word.c_str());
	}
}

void execute_function_override_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action,
	int exec_flags, struct TarqWindow *fw)
{
	exec_context_changes_t ecc;
	memset(&ecc, 0, sizeof(ecc));
	ecc.w.fw = fw;
	ecc.w.w = fw ? fw->wins.client : None;
	ecc.w.wcontext = C_WINDOW;
	int mask = ECC_FW | ECC_W | ECC_WCONTEXT;
	const exec_context_t *e2 = exc ? exc_clone_context(exc, &ecc, (exec_context_change_mask_t)mask)
				       : exc_create_context(&ecc, (exec_context_change_mask_t)mask);
	execute_function(cond_rc, e2, action, exec_flags);
	exc_destroy_context(e2);
}

int functions_is_complex_function(const char *function_name)
{
	(void)function_name;
	return 0;
}

int run_command_file(char *filename, const exec_context_t *exc)
{
	(void)filename;
	(void)exc;
	tarq_msg(ERR, "run_command_file", "not available yet");
	return 0;
}

const char *get_current_read_file(void)
{
	return nullptr;
}

int squeue_get_next_ms(void)
{
	return -1;
}

void squeue_execute(void)
{
}

Cursor *CreateCursors(Display *disp)
{
	static Cursor cursors[CRS_MAX];
	static const unsigned int glyphs[CRS_MAX] = {
		0, XC_top_left_corner, XC_top_left_arrow, XC_top_left_arrow, XC_hand2, XC_fleur, XC_sizing,
		XC_watch, XC_top_left_arrow, XC_crosshair, XC_pirate, XC_top_side, XC_right_side, XC_bottom_side,
		XC_left_side, XC_top_left_corner, XC_top_right_corner, XC_bottom_left_corner,
		XC_bottom_right_corner, XC_top_side, XC_right_side, XC_bottom_side, XC_left_side,
		XC_left_ptr, XC_plus,
	};
	cursors[CRS_NONE] = None;
	for (int i = 1; i < CRS_MAX; i++)
	{
		cursors[i] = XCreateFontCursor(disp, glyphs[i]);
	}
	return cursors;
}

int GetUnusedModifiers(void)
{
	return LockMask;
}

int MaskUsedModifiers(int in_modifiers)
{
	return in_modifiers & ~GetUnusedModifiers();
}
