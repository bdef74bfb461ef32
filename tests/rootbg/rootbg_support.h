// Test helpers for the root background tests: the shared server, root property reads, pixmap checks and image fixtures.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <string>

#include "test_files.h"
#include "xserver.h"

namespace rootbg {

// The binary's server, kept from resetting so that retained pixmaps and root properties outlive clients.
inline tarq_test::XServer &server()
{
	static tarq_test::XServer s({"-noreset"});
	return s;
}

// The single PIXMAP value of a root property; -1 when the property is missing or of another form.
inline long root_pixmap_prop(Display *dpy, const char *name)
{
	Atom type;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	long v = -1;
	if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 1, False,
			AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
		type == XA_PIXMAP && format == 32 && n == 1)
	{
		v = (long)*(Pixmap *)data;
	}
	if (data)
	{
		XFree(data);
	}
	return v;
}

inline void set_root_pixmap_prop(Display *dpy, const char *name, unsigned long value)
{
	Pixmap v = value;
	XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), XA_PIXMAP, 32, PropModeReplace,
		(unsigned char *)&v, 1);
	XSync(dpy, False);
}

inline int probe_errors;
inline int probe_handler(Display *, XErrorEvent *)
{
	probe_errors++;
	return 0;
}

// The size of a drawable, or false when the id names none.
inline bool drawable_size(Display *dpy, unsigned long id, unsigned *w, unsigned *h)
{
	XSync(dpy, False);
	auto old = XSetErrorHandler(probe_handler);
	probe_errors = 0;
	Window r;
	int x, y;
	unsigned bw, d;
	Status ok = XGetGeometry(dpy, id, &r, &x, &y, w, h, &bw, &d);
	XSync(dpy, False);
	XSetErrorHandler(old);
	return ok && probe_errors == 0;
}

// Waits for a new value of the named root property (the test selected PropertyChangeMask on the root, and the
// server has that selection); false after timeout_ms, a guard against a hang.
inline bool wait_root_property(Display *dpy, const char *name, int timeout_ms = 30000)
{
	Atom a = XInternAtom(dpy, name, False);
	for (;;)
	{
		while (XPending(dpy))
		{
			XEvent ev;
			XNextEvent(dpy, &ev);
			if (ev.type == PropertyNotify && ev.xproperty.atom == a && ev.xproperty.state == PropertyNewValue)
			{
				return true;
			}
		}
		struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
		if (poll(&pfd, 1, timeout_ms) <= 0)
		{
			return false;
		}
	}
}

// An XPM file of one colour, w x h.
inline void write_solid_xpm(const std::string &path, const char *colour, int w, int h)
{
	std::string t = "/* XPM */\nstatic char *img[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
		" 1 1\",\n\". c " + colour + "\",\n";
	for (int y = 0; y < h; y++)
	{
		t += '"';
		t.append((size_t)w, '.');
		t += '"';
		t += y + 1 < h ? ",\n" : "\n";
	}
	t += "};\n";
	tarq_test::write_file(path, t);
}

} // namespace rootbg
