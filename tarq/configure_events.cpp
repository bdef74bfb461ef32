// Configure requests of clients: unmanaged windows get the geometry they ask for but never a restacking.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "events.h"
#include "screen.h"

namespace {

const unsigned long geometry_bits = CWX | CWY | CWWidth | CWHeight | CWBorderWidth;

// Configures the requested window as asked, limited to the bits of mask.
void configure_as_asked(const XConfigureRequestEvent *cre, unsigned long mask)
{
	XWindowChanges xwc;

	xwc.x = cre->x;
	xwc.y = cre->y;
	xwc.width = cre->width;
	xwc.height = cre->height;
	xwc.border_width = cre->border_width;
	xwc.sibling = cre->above;
	xwc.stack_mode = cre->detail;
	XConfigureWindow(dpy, cre->window, (unsigned int)(cre->value_mask & mask), &xwc);
}

void handle_configure_request(const XConfigureRequestEvent *cre, TarqWindow *fw)
{
	if (fw == NULL)
	{
		// A window nobody manages: its geometry as asked, its stacking requests dropped.
		configure_as_asked(cre, geometry_bits);
		return;
	}
	// Managed windows: the request is still passed on as asked until frame-aware handling lands.
	configure_as_asked(cre, ~0UL);
}

} // namespace

void HandleConfigureRequest(const evh_args_t *ea)
{
	XConfigureRequestEvent cre = ea->exc->x.etrigger->xconfigurerequest;
	TarqWindow *fw = NULL;
	XPointer p = NULL;
	if (XFindContext(dpy, cre.window, TarqContext, &p) == 0)
		fw = (TarqWindow *)p;
	handle_configure_request(&cre, fw);
}

void events_handle_configure_request(XConfigureRequestEvent cre, TarqWindow *fw, Bool, int)
{
	handle_configure_request(&cre, fw);
}
