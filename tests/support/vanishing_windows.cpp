// X error handling for test binaries that scan the windows of modules they run: a module that ends takes its
// windows with it, so a scan of the root's children may ask about a window that has just gone; that error is
// expected, any other one ends the test run. Linked as a source of such a binary, it installs itself.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

int on_x_error(Display *dpy, XErrorEvent *ev)
{
	// GetGeometry takes any drawable, so a window gone meanwhile is reported to it as a bad drawable
	if (ev->error_code == BadWindow || (ev->error_code == BadDrawable && ev->request_code == X_GetGeometry))
	{
		return 0;
	}
	char text[128];
	XGetErrorText(dpy, ev->error_code, text, sizeof(text));
	fprintf(stderr, "unexpected X error in the test: %s (request %d)\n", text, ev->request_code);
	abort();
}

const bool installed = (XSetErrorHandler(on_x_error), true);

} // namespace
