// Simple built-in commands (Echo, Nop, EscapeFunc) and the commands whose code is not available yet.
#include "builtins.h"

#include <string.h>

#include "functable.h"
#include "misc.h"
#include "screen.h"

void cmd_not_available(cond_rc_t *cond_rc, const char *command)
{
	tarq_msg(ERR, command, "not available yet");
	if (cond_rc != NULL)
	{
		cond_rc->rc = COND_RC_ERROR;
	}
}

void AddToDecor(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, TarqDecor *decor)
{
	while (*action == ' ' || *action == '\t' || *action == '\n')
	{
		action++;
	}
	if (*action == 0)
	{
		return;
	}
	Scr.cur_decor = decor;
	execute_function(cond_rc, exc, action, 0);
	Scr.cur_decor = NULL;
}

void CMD_Echo(F_CMD_ARGS)
{
	size_t len;

	(void)cond_rc;
	(void)exc;
	if (action == NULL)
	{
		action = (char *)"";
	}
	len = strlen(action);
	if (len > 0 && action[len - 1] == '\n')
	{
		action[len - 1] = 0;
	}
	// the echo level prints its text as it is, never as a format
	tarq_msg(ECHO, "Echo", action);
}

// Nop and EscapeFunc do nothing by themselves; Wait and the synchronous module wait look for
// bindings to EscapeFunc.
void CMD_Nop(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

void CMD_EscapeFunc(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

// Window and screen commands: not available yet.

void CMD_Beep(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Beep");
}

void CMD_Close(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Close");
}

void CMD_CursorMove(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "CursorMove");
}

void CMD_Delete(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Delete");
}

void CMD_Destroy(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Destroy");
}

void CMD_Refresh(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Refresh");
}

void CMD_RefreshWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "RefreshWindow");
}

void CMD_State(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "State");
}

// Global options: not available yet.

void CMD_ClickTime(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ClickTime");
}

void CMD_ColormapFocus(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ColormapFocus");
}

void CMD_ModuleTimeout(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ModuleTimeout");
}

void CMD_SetAnimation(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "SetAnimation");
}

void CMD_Emulate(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Emulate");
}

void CMD_BugOpts(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "BugOpts");
}

void CMD_GlobalOpts(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "GlobalOpts");
}

void CMD_ColorLimit(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ColorLimit");
}

// Default font, colours and icon: not available yet.

void CMD_DefaultFont(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DefaultFont");
}

void CMD_DefaultColors(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DefaultColors");
}

void CMD_DefaultColorset(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DefaultColorset");
}

void CMD_DefaultIcon(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DefaultIcon");
}

void CMD_HilightColor(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "HilightColor");
}

void CMD_HilightColorset(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "HilightColorset");
}

void CMD_IconFont(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "IconFont");
}

void CMD_WindowFont(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WindowFont");
}

// Synthetic input and strokes: not available yet.

void CMD_FakeClick(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "FakeClick");
}

void CMD_FakeKeypress(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "FakeKeypress");
}

void CMD_StrokeFunc(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "StrokeFunc");
}

// Decors and title and button styles: not available yet.

void CMD_AddToDecor(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "AddToDecor");
}

void CMD_ChangeDecor(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ChangeDecor");
}

void CMD_DestroyDecor(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "DestroyDecor");
}

void CMD_UpdateDecor(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "UpdateDecor");
}

void CMD_AddButtonStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "AddButtonStyle");
}

void CMD_AddTitleStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "AddTitleStyle");
}

void CMD_ButtonStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ButtonStyle");
}

void CMD_TitleStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "TitleStyle");
}
