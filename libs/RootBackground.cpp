// Root background handshake shared by the root image setter and the per-desk background module.
#include "RootBackground.h"

#include <X11/Xatom.h>

#include "XError.h"

namespace {

int probe_error_count;

int ProbeErrorHandler(Display *, XErrorEvent *)
{
	probe_error_count++;
	return 0;
}

// True when id names a drawable that is not a window: a pixmap. A stale id may name nothing any more
// (killing it would raise an error) or a window of an unrelated client (killing would end that client).
bool names_pixmap(Display *dpy, Pixmap id)
{
	XSync(dpy, False);
	terror_set_temp_error_handler(ProbeErrorHandler);
	probe_error_count = 0;
	Window root;
	int x, y;
	unsigned int w, h, bw, depth;
	Status is_drawable = XGetGeometry(dpy, id, &root, &x, &y, &w, &h, &bw, &depth);
	int after_geometry = probe_error_count;
	bool is_window = false;
	if (is_drawable && after_geometry == 0)
	{
		XWindowAttributes wa;
		is_window = XGetWindowAttributes(dpy, id, &wa) != 0;
	}
	XSync(dpy, False);
	terror_reset_temp_error_handler();
	return is_drawable && after_geometry == 0 && !is_window;
}

// Reads and deletes prop; kills the owner of a valid pixmap value. True when one was killed.
bool take_and_kill(Display *dpy, Window root, Atom prop, Atom prop_type)
{
	Atom type;
	int format;
	unsigned long length, after;
	unsigned char *data = nullptr;
	if (XGetWindowProperty(dpy, root, prop, 0L, 1L, True, prop_type, &type, &format, &length, &after,
			&data) != Success)
	{
		return false;
	}
	bool killed = false;
	if (type == XA_PIXMAP && format == 32 && length == 1 && after == 0 && data)
	{
		Pixmap id = *(Pixmap *)data;
		if (id != None)
		{
			if (names_pixmap(dpy, id))
			{
				XKillClient(dpy, id);
				killed = true;
			}
		}
	}
	if (data)
	{
		XFree(data);
	}
	return killed;
}

} // namespace

int root_background_release(Display *dpy, Window root, Atom prop_type, int keep_rootpmap)
{
	Atom xsetroot = XInternAtom(dpy, "_XSETROOT_ID", False);
	Atom esetroot = XInternAtom(dpy, "ESETROOT_PMAP_ID", False);
	Atom rootpmap = XInternAtom(dpy, "_XROOTPMAP_ID", False);
	take_and_kill(dpy, root, xsetroot, prop_type);
	bool retained_killed = take_and_kill(dpy, root, esetroot, prop_type);
	if (retained_killed && !keep_rootpmap)
	{
		XDeleteProperty(dpy, root, rootpmap);
	}
	return retained_killed ? 1 : 0;
}

void root_background_publish(Display *dpy, Window root, Pixmap retained)
{
	if (retained != None)
	{
		Atom esetroot = XInternAtom(dpy, "ESETROOT_PMAP_ID", False);
		Atom rootpmap = XInternAtom(dpy, "_XROOTPMAP_ID", False);
		XChangeProperty(dpy, root, esetroot, XA_PIXMAP, 32, PropModeReplace, (unsigned char *)&retained, 1);
		XChangeProperty(dpy, root, rootpmap, XA_PIXMAP, 32, PropModeReplace, (unsigned char *)&retained, 1);
		return;
	}
	Atom xsetroot = XInternAtom(dpy, "_XSETROOT_ID", False);
	Pixmap none = None;
	XChangeProperty(dpy, root, xsetroot, XA_PIXMAP, 32, PropModeReplace, (unsigned char *)&none, 1);
}
