// Stand-in for the extended hints, _WIN_ hints and session services until that subsystem is built: no session manager, no hints handled.
#include <strings.h>

#include "screen.h"
#include "stub_common.h"
#include "ewmh.h"
#include "gnome.h"
#include "session.h"

int sm_fd = -1;

void EWMH_Init(void)
{
	stub_not_available("EWMH_Init");
}

void EWMH_ExitStuff(void)
{
}

Bool EWMH_ProcessClientMessage(const exec_context_t *exc)
{
	(void)exc;
	return False;
}

void EWMH_ProcessPropertyNotify(const exec_context_t *exc)
{
	(void)exc;
}

void EWMH_SetVisibleName(TarqWindow *fw, Bool is_icon_name)
{
	(void)fw;
	(void)is_icon_name;
	stub_not_available("EWMH_SetVisibleName");
}

void EWMH_SetWMState(TarqWindow *fw, int do_restore)
{
	(void)fw;
	(void)do_restore;
	static bool reported = false;
	if (!reported)
	{
		reported = true;
		stub_not_available("EWMH_SetWMState");
	}
}

void EWMH_SetFrameStrut(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("EWMH_SetFrameStrut");
}

void EWMH_SetActiveWindow(Window w)
{
	(void)w;
	stub_not_available("EWMH_SetActiveWindow");
}

void EWMH_SetClientList(void)
{
	stub_not_available("EWMH_SetClientList");
}

void EWMH_SetClientListStacking(void)
{
	stub_not_available("EWMH_SetClientListStacking");
}

void EWMH_WindowDestroyed(void)
{
	stub_not_available("EWMH_WindowDestroyed");
}

void EWMH_RestoreInitialStates(TarqWindow *fw, int event_type)
{
	(void)fw;
	(void)event_type;
	stub_not_available("EWMH_RestoreInitialStates");
}

Bool EWMH_IsKdeSysTrayWindow(Window w)
{
	(void)w;
	return False;
}

void EWMH_ManageKdeSysTray(Window w, int type)
{
	(void)w;
	(void)type;
}

void GNOME_Init(void)
{
	stub_not_available("GNOME_Init");
}

Bool GNOME_ProcessClientMessage(const exec_context_t *exc)
{
	(void)exc;
	return False;
}

void GNOME_SetClientList(void)
{
	stub_not_available("GNOME_SetClientList");
}

void GNOME_SetWinArea(TarqWindow *w)
{
	(void)w;
	stub_not_available("GNOME_SetWinArea");
}

void GNOME_ProxyButtonEvent(XEvent *ev)
{
	(void)ev;
	stub_not_available("GNOME_ProxyButtonEvent");
}

void SessionInit(void)
{
	sm_fd = -1;
	stub_not_available("SessionInit");
}

void ProcessICEMsgs(void)
{
}

void SetClientID(char *client_id)
{
	(void)client_id;
	stub_not_available("SetClientID");
}

void LoadWindowStates(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return;
	}
	stub_not_available("LoadWindowStates");
}

void LoadGlobalState(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return;
	}
	stub_not_available("LoadGlobalState");
}

void DisableRestoringState(void)
{
}

void RestartInSession(char *filename, Bool is_native, Bool _do_preserve_state)
{
	(void)filename;
	(void)is_native;
	(void)_do_preserve_state;
	stub_not_available("RestartInSession");
}

// Knows its one option and sets the bit; the windows' state properties are left as they are.
int EWMH_BugOpts(char *opt, int toggle)
{
	if (opt == NULL || strcasecmp(opt, "EWMHIconicStateWorkaround") != 0)
	{
		return 0;
	}
	switch (toggle)
	{
	case -1:
		Scr.bo.do_enable_ewmh_iconic_state_workaround = !Scr.bo.do_enable_ewmh_iconic_state_workaround;
		break;
	case 1:
		Scr.bo.do_enable_ewmh_iconic_state_workaround = 1;
		break;
	default:
		Scr.bo.do_enable_ewmh_iconic_state_workaround = 0;
		break;
	}
	return 1;
}

// Until the client hints are read, only the layer for the extended hints is recorded.
void EWMH_GetStyle(TarqWindow *fw, window_style *style)
{
	static bool is_reported = false;

	if (style->flags.use_layer)
	{
		fw->ewmh_normal_layer = style->layer;
	}
	else if (fw->ewmh_normal_layer == 0)
	{
		fw->ewmh_normal_layer = Scr.DefaultLayer;
	}
	if (!is_reported)
	{
		is_reported = true;
		stub_not_available("EWMH_GetStyle");
	}
}

// The _WIN_ properties are not read yet: the style is left as it is.
void GNOME_GetStyle(TarqWindow *fw, window_style *style)
{
	static bool is_reported = false;

	(void)fw;
	(void)style;
	if (!is_reported)
	{
		is_reported = true;
		stub_not_available("GNOME_GetStyle");
	}
}
