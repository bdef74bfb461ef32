// Stand-in for the extended hints and _WIN_ hints until that subsystem is built: no hints handled.
#include <strings.h>

#include "screen.h"
#include "stub_common.h"
#include "ewmh.h"
#include "gnome.h"

Bool EWMH_ProcessClientMessage(const exec_context_t *exc)
{
	(void)exc;
	return False;
}

void EWMH_ProcessPropertyNotify(const exec_context_t *exc)
{
	(void)exc;
}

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

void EWMH_UpdateWorkArea(void)
{
	STUB_NOT_AVAILABLE_ONCE("EWMH_UpdateWorkArea");
}

void EWMH_SetAllowedActions(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("EWMH_SetAllowedActions");
}
