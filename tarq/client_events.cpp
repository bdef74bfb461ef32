// Client messages, exposures, visibility, shape, colormap and keyboard-mapping changes, and the manager selection.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "TEvent.h"
#include "XUtil.h"

#include "borders.h"
#include "client_lists.h"
#include "colormaps.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "execcontext.h"
#include "focus.h"
#include "frame.h"
#include "functions.h"
#include "gnome.h"
#include "icccm2.h"
#include "icons.h"
#include "menus.h"
#include "screen.h"
#include "window_setup.h"

namespace {

Atom colormap_notify_atom(void)
{
	static Atom a = None;

	if (a == None)
		a = XInternAtom(dpy, "WM_COLORMAP_NOTIFY", False);
	return a;
}

// Carries out a message tarq reads (the extended and _WIN_ hints, WM_CHANGE_STATE, the colormap notice, a torn-off
// menu's WM_DELETE_WINDOW); false for any other message.
bool take_message(const exec_context_t *exc, TarqWindow *fw, const XClientMessageEvent *cm)
{
	if (EWMH_ProcessClientMessage(exc) || GNOME_ProcessClientMessage(exc))
		return true;
	if (fw != NULL && fw->flags.is_tear_off_menu && cm->message_type == _XA_WM_PROTOCOLS &&
		(Atom)cm->data.l[0] == _XA_WM_DELETE_WINDOW)
	{
		menu_close_tear_off_menu(fw);
		return true;
	}
	if (cm->message_type == _XA_WM_CHANGE_STATE)
	{
		// the client asks to be iconified
		if (cm->data.l[0] != IconicState || fw == NULL || fw->flags.is_iconified)
			return true;
		exec_context_changes_t ecc;
		ecc.w.wcontext = C_WINDOW;
		const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_WCONTEXT);
		execute_function(NULL, exc2, (char *)"Iconify", 0);
		exc_destroy_context(exc2);
		return true;
	}
	if (cm->message_type == colormap_notify_atom())
	{
		set_client_controls_colormaps(cm->data.l[1] ? True : False);
		return true;
	}
	return false;
}

} // namespace

void HandleClientMessage(const evh_args_t *ea)
{
	const exec_context_t *exc = ea->exc;
	const XClientMessageEvent *cm = &exc->x.etrigger->xclient;
	TarqWindow *fw = exc->w.fw;

	// Every message tarq reads carries 32-bit words: in one of format 8 or 16 the longs hold the bytes of other
	// values and, past its 20 bytes, nothing the client sent. Such a message is only passed on.
	if (cm->format == 32 && take_message(exc, fw, cm))
		return;
	// other messages reach the client of a managed window when they were sent to one of its frame windows
	if (fw != NULL && !Scr.bo.do_enable_qt_drag_n_drop_workaround && cm->window != FW_W(fw))
	{
		XEvent copy = *exc->x.etrigger;
		copy.xclient.window = FW_W(fw);
		TSendEvent(dpy, FW_W(fw), False, NoEventMask, &copy);
	}
}

void HandleColormapNotify(const evh_args_t *ea)
{
	colormap_handle_colormap_notify(ea);
}

void HandleExpose(const evh_args_t *ea)
{
	XEvent e = *ea->exc->x.etrigger;
	TarqWindow *fw = ea->exc->w.fw;

	flush_accumulate_expose(e.xexpose.window, &e);
	if (fw == NULL)
		return;
	if (e.xany.window == fw->wins.icon_title_w || e.xany.window == fw->wins.icon_pixmap_w)
	{
		DrawIconWindow(fw, True, True, False, False, &e);
		return;
	}
	if (fw->flags.is_tear_off_menu && e.xany.window == FW_W(fw))
		menu_expose(&e, NULL);
}

void HandleMappingNotify(const evh_args_t *ea)
{
	XEvent e = *ea->exc->x.etrigger;

	XRefreshKeyboardMapping(&e.xmapping);
}

void HandleSelectionRequest(const evh_args_t *ea)
{
	// the answer tells the asker that tarq has handled what came before: the frames whose first drawing waits
	// and the client lists it owes go first
	border_draw_put_off_frames();
	flush_client_lists();
	icccm2_handle_selection_request(ea->exc->x.etrigger);
}

void HandleSelectionClear(const evh_args_t *)
{
	icccm2_handle_selection_clear();
}

void HandleShapeNotify(const evh_args_t *ea)
{
	TarqWindow *fw = ea->exc->w.fw;

	if (!TShapesSupported || fw == NULL)
		return;
	const XShapeEvent *se = (const XShapeEvent *)ea->exc->x.etrigger;
	if (se->kind != ShapeBounding)
		return;
	// later changes that arrived while this one was queued were merged into it: the server tells whether the
	// client is shaped now (a window gone keeps the event's word)
	int shaped = se->shaped;
	Bool is_bounding_shaped, is_clip_shaped;
	int x, y;
	unsigned int width, height;
	if (XShapeQueryExtents(dpy, FW_W(fw), &is_bounding_shaped, &x, &y, &width, &height, &is_clip_shaped, &x, &y, &width,
			&height))
		shaped = is_bounding_shaped;
	frame_setup_shape(fw, fw->g.frame.width, fw->g.frame.height, shaped);
	GNOME_SetWinArea(fw);
	EWMH_SetFrameStrut(fw);
	if (!fw->flags.is_iconified)
		border_redraw_decorations(fw);
}

void HandleVisibilityNotify(const evh_args_t *ea)
{
	const XVisibilityEvent *ve = &ea->exc->x.etrigger->xvisibility;
	TarqWindow *fw = ea->exc->w.fw;

	if (fw == NULL || ve->window != fw->wins.frame)
		return;
	switch (ve->state)
	{
	case VisibilityUnobscured:
		fw->flags.is_fully_visible = 1;
		fw->flags.is_partially_visible = 1;
		break;
	case VisibilityPartiallyObscured:
		fw->flags.is_fully_visible = 0;
		fw->flags.is_partially_visible = 1;
		break;
	default:
		fw->flags.is_fully_visible = 0;
		fw->flags.is_partially_visible = 0;
		break;
	}
	// click-to-raise needs its grabs only on windows that are not on top
	focus_grab_buttons(fw);
}
