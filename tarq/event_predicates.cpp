// Queue predicates: look ahead in the X event queue for map, withdraw, resize, typed-window and button events.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "events.h"
#include "screen.h"

// Queue-search callbacks that compare one event with the caller's argument block. The first three
// record a match in ret_type and ret_does_match, then return the caller's chosen value, so a match
// can be reported while returning False leaves the event queued and the scan running.
Bool test_map_request(Display *, XEvent *e, XPointer arg)
{
	check_if_event_args *cie = (check_if_event_args *)arg;

	if (e->type == MapRequest && e->xmaprequest.window == cie->w)
	{
		cie->ret_type = MapRequest;
		cie->ret_does_match = 1;
		return cie->do_return_true;
	}
	return False;
}

Bool test_withdraw_request(Display *, XEvent *e, XPointer arg)
{
	check_if_event_args *cie = (check_if_event_args *)arg;

	// A client withdraws by sending a synthetic UnmapNotify to the root; send_event excludes
	// unmaps the server reports itself.
	if (e->type == UnmapNotify && e->xunmap.send_event && e->xunmap.window == cie->w &&
	    e->xunmap.event == Scr.Root)
	{
		cie->ret_type = UnmapNotify;
		cie->ret_does_match = 1;
		return cie->do_return_true;
	}
	return False;
}

Bool test_resizing_event(Display *, XEvent *e, XPointer arg)
{
	check_if_event_args *cie = (check_if_event_args *)arg;

	// One shared bit suffices: CWX|CWWidth (5) against CWWidth|CWHeight (12) gives 4. A zero
	// cr_value_mask, as is_resizing_event_pending passes, matches no request.
	if (e->type == ConfigureRequest && e->xconfigurerequest.window == cie->w &&
	    (e->xconfigurerequest.value_mask & cie->cr_value_mask) != 0)
	{
		cie->ret_type = ConfigureRequest;
		cie->ret_does_match = 1;
		return cie->do_return_true_cr;
	}
	if (e->type == PropertyNotify && e->xproperty.window == cie->w && e->xproperty.atom == XA_WM_NORMAL_HINTS)
	{
		cie->ret_type = PropertyNotify;
		cie->ret_does_match = 1;
		return cie->do_return_true;
	}
	return False;
}

Bool test_typed_window_event(Display *, XEvent *e, XPointer arg)
{
	test_typed_window_event_args *ta = (test_typed_window_event_args *)arg;

	// The atom is read through xproperty, so event_type must be PropertyNotify for it to be
	// meaningful.
	return e->xany.window == ta->w && e->type == ta->event_type && e->xproperty.atom == ta->atom;
}

Bool test_button_event(Display *, XEvent *e, XPointer)
{
	return e->type == ButtonPress || e->type == ButtonRelease;
}
