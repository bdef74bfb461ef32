// Stand-in for the extended hints and session services not built yet: no session manager, no work area, no client
// requests; property changes reach only the handlers the property table already has.
#include <strings.h>

#include "screen.h"
#include "stub_common.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "eventqueue.h"
#include "execcontext.h"
#include "window_setup.h"
#include "gnome.h"
#include "session.h"

int sm_fd = -1;

Bool EWMH_ProcessClientMessage(const exec_context_t *exc)
{
	(void)exc;
	return False;
}

// Only the rows of the property-notify table that have a handler act: the first of a run of changes of one
// property reads its latest value.
void EWMH_ProcessPropertyNotify(const exec_context_t *exc)
{
	XEvent *ev = (XEvent *)exc->x.etrigger;
	TarqWindow *fw = exc->w.fw;
	ewmh_atom *a = ewmh_GetEwmhAtomByAtom(ev->xproperty.atom, EWMH_ATOM_LIST_PROPERTY_NOTIFY);
	if (fw == nullptr || a == nullptr || a->action == nullptr)
	{
		return;
	}
	flush_property_notify(ev->xproperty.atom, FW_W(fw));
	a->action(fw, ev, nullptr, 0);
}

void EWMH_SetFrameStrut(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("EWMH_SetFrameStrut");
}

void EWMH_WindowDestroyed(void)
{
	STUB_NOT_AVAILABLE_ONCE("EWMH_WindowDestroyed");
}

void EWMH_RestoreInitialStates(TarqWindow *fw, int event_type)
{
	(void)fw;
	(void)event_type;
	STUB_NOT_AVAILABLE_ONCE("EWMH_RestoreInitialStates");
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
		STUB_NOT_AVAILABLE_ONCE("EWMH_GetStyle");
	}
}

// No struts are read yet, so the stored working areas are the whole screen; the rectangle is cut to them.
void EWMH_GetWorkAreaIntersection(TarqWindow *fw, int *x, int *y, int *w, int *h, int type)
{
	(void)fw;
	if (type == 0 || Scr.Desktops == nullptr)
	{
		return;
	}
	const desktop_working_area_t &wa =
		(type == 2) ? Scr.Desktops->ewmh_dyn_working_area : Scr.Desktops->ewmh_working_area;
	int x1 = *x > wa.x ? *x : wa.x;
	int y1 = *y > wa.y ? *y : wa.y;
	int x2 = (*x + *w < wa.x + wa.width) ? *x + *w : wa.x + wa.width;
	int y2 = (*y + *h < wa.y + wa.height) ? *y + *h : wa.y + wa.height;
	*x = x1;
	*y = y1;
	*w = x2 > x1 ? x2 - x1 : 0;
	*h = y2 > y1 ? y2 - y1 : 0;
}

float EWMH_GetStrutIntersection(int x11, int y11, int x12, int y12, Bool use_percent)
{
	(void)x11;
	(void)y11;
	(void)x12;
	(void)y12;
	(void)use_percent;
	STUB_NOT_AVAILABLE_ONCE("EWMH_GetStrutIntersection");
	return 0;
}

float EWMH_GetBaseStrutIntersection(int x11, int y11, int x12, int y12, Bool use_percent)
{
	(void)x11;
	(void)y11;
	(void)x12;
	(void)y12;
	(void)use_percent;
	STUB_NOT_AVAILABLE_ONCE("EWMH_GetBaseStrutIntersection");
	return 0;
}

// ---------------------------------------------------------------------------
// Extended-hints writers called by the style-update pass.

void EWMH_UpdateWorkArea(void)
{
	STUB_NOT_AVAILABLE_ONCE("EWMH_UpdateWorkArea");
}

void EWMH_SetAllowedActions(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("EWMH_SetAllowedActions");
}
