// Stand-in for the extended hints, _WIN_ hints and session services until that subsystem is built: no session manager, no hints handled.
#include <strings.h>

#include "screen.h"
#include "stub_common.h"
#include "ewmh.h"
#include "gnome.h"
#include "session.h"

int sm_fd = -1;

int EWMH_WMName(TarqWindow *fw, XEvent *ev, const exec_context_t *exc, int is_changed)
{
	(void)fw;
	(void)ev;
	(void)exc;
	(void)is_changed;
	STUB_NOT_AVAILABLE_ONCE("EWMH_WMName");
	return 0;
}

int EWMH_WMIconName(TarqWindow *fw, XEvent *ev, const exec_context_t *exc, int is_changed)
{
	(void)fw;
	(void)ev;
	(void)exc;
	(void)is_changed;
	STUB_NOT_AVAILABLE_ONCE("EWMH_WMIconName");
	return 0;
}

void EWMH_SetVisibleName(TarqWindow *fw, Bool is_icon_name)
{
	(void)fw;
	(void)is_icon_name;
	STUB_NOT_AVAILABLE_ONCE("EWMH_SetVisibleName");
}

void GNOME_Init(void)
{
	STUB_NOT_AVAILABLE_ONCE("GNOME_Init");
}

Bool GNOME_ProcessClientMessage(const exec_context_t *exc)
{
	(void)exc;
	return False;
}

void GNOME_SetClientList(void)
{
	STUB_NOT_AVAILABLE_ONCE("GNOME_SetClientList");
}

void GNOME_SetWinArea(TarqWindow *w)
{
	(void)w;
	STUB_NOT_AVAILABLE_ONCE("GNOME_SetWinArea");
}

void GNOME_ProxyButtonEvent(XEvent *ev)
{
	(void)ev;
	STUB_NOT_AVAILABLE_ONCE("GNOME_ProxyButtonEvent");
}

void SessionInit(void)
{
	sm_fd = -1;
	STUB_NOT_AVAILABLE_ONCE("SessionInit");
}

void ProcessICEMsgs(void)
{
}

void SetClientID(char *client_id)
{
	(void)client_id;
	STUB_NOT_AVAILABLE_ONCE("SetClientID");
}

void LoadWindowStates(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return;
	}
	STUB_NOT_AVAILABLE_ONCE("LoadWindowStates");
}

void LoadGlobalState(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return;
	}
	STUB_NOT_AVAILABLE_ONCE("LoadGlobalState");
}

void DisableRestoringState(void)
{
}

void RestartInSession(char *filename, Bool is_native, Bool _do_preserve_state)
{
	(void)filename;
	(void)is_native;
	(void)_do_preserve_state;
	STUB_NOT_AVAILABLE_ONCE("RestartInSession");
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
		STUB_NOT_AVAILABLE_ONCE("GNOME_GetStyle");
	}
}

void GNOME_SetHints(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("GNOME_SetHints");
}

void GNOME_SetLayer(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("GNOME_SetLayer");
}

// ---------------------------------------------------------------------------
// Extended-hints writers called by the style-update pass.

int EWMH_SetIconFromWMIcon(TarqWindow *fw, unsigned long *list, int size, int is_mini_icon)
{
	(void)fw;
	(void)list;
	(void)size;
	(void)is_mini_icon;
	STUB_NOT_AVAILABLE_ONCE("EWMH_SetIconFromWMIcon");
	return 0;
}

void EWMH_DoUpdateWmIcon(TarqWindow *fw, int mini_icon, int icon)
{
	(void)fw;
	(void)mini_icon;
	(void)icon;
	STUB_NOT_AVAILABLE_ONCE("EWMH_DoUpdateWmIcon");
}


// Icons of the extended hints, called by the window set-up and release: no client icon is read or donated yet.
int ewmh_WMIcon(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)fw;
	(void)ev;
	(void)style;
	(void)any;
	STUB_NOT_AVAILABLE_ONCE("ewmh_WMIcon");
	return 0;
}

void EWMH_DeleteWmIcon(TarqWindow *fw, int mini_icon, int icon)
{
	(void)fw;
	(void)mini_icon;
	(void)icon;
	STUB_NOT_AVAILABLE_ONCE("EWMH_DeleteWmIcon");
}
