// Stand-in event handlers until the input and property handling lands: selections and keymaps served.
//
// Each stand-in does the least that keeps the window manager and its clients
// correct: the manager selection is answered (and its loss quits), and keyboard mapping changes are
// taken. Every other event is dropped.
#include <X11/Xlib.h>

#include "events.h"
#include "icccm2.h"
#include "screen.h"

Window PressedW = None;

// The focus and raise click grabs freeze the pointer: the click is passed on to the client untouched.
void HandleButtonPress(const evh_args_t *)
{
	XAllowEvents(dpy, ReplayPointer, CurrentTime);
}
void HandleButtonRelease(const evh_args_t *) {}
void HandleMotionNotify(const evh_args_t *) {}
void HandleEnterNotify(const evh_args_t *) {}
void HandleLeaveNotify(const evh_args_t *) {}
void HandleExpose(const evh_args_t *) {}
void HandleVisibilityNotify(const evh_args_t *) {}
void HandlePropertyNotify(const evh_args_t *) {}
void HandleColormapNotify(const evh_args_t *) {}
void HandleClientMessage(const evh_args_t *) {}
void HandleShapeNotify(const evh_args_t *) {}

void HandleSelectionRequest(const evh_args_t *ea)
{
	icccm2_handle_selection_request(ea->exc->x.etrigger);
}

void HandleSelectionClear(const evh_args_t *)
{
	icccm2_handle_selection_clear();
}

void HandleMappingNotify(const evh_args_t *ea)
{
	XEvent e = *ea->exc->x.etrigger;
	XRefreshKeyboardMapping(&e.xmapping);
}
