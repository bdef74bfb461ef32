// Per-client X resources: the server's and the screen's resources read once, and the database of one client's lookups.
#include "client_resources.h"

#include <X11/Xatom.h>

#include <string.h>

#include "XResource.h"

#include "misc.h"
#include "screen.h"

// Keeps two sets of resource lines, picked by the names below, and merges them into a database for
// one client name at a time. Start-up fills both sets; a later change of the root property reads
// only the screen's set again, so the server's stays as it was at start-up.
const char *const client_resource_names[] = {"tarqstyle", "desk", "page", "tarqscreen"};
const int n_client_resource_names = (int)(sizeof(client_resource_names) / sizeof(client_resource_names[0]));

namespace {

ResourceLines server_lines;
ResourceLines screen_lines;
Atom screen_resources = None;

void read_lines(ResourceLines *rl, const char *text, size_t len)
{
	ResourceLinesRead(rl, text, len, client_resource_names, n_client_resource_names);
}

} // namespace

void client_resources_init(void)
{
	// The string belongs to Xlib and is not freed here; null counts as length 0.
	const char *server = XResourceManagerString(dpy);
	size_t len = server != nullptr ? strlen(server) : 0;
	if (len > MAX_ROOT_RESOURCES_BYTES)
	{
		tarq_msg(ERR, "client_resources_init",
			"the root's RESOURCE_MANAGER holds %zu bytes, more than %lu: its resources are not used", len,
			MAX_ROOT_RESOURCES_BYTES);
		len = 0;
	}
	read_lines(&server_lines, server, len);
	// Must come before the call below, which reads no property while the atom is None.
	screen_resources = XInternAtom(dpy, "SCREEN_RESOURCES", False);
	client_resources_screen_changed();
}

Atom client_resources_screen_atom(void)
{
	return screen_resources;
}

void client_resources_screen_changed(void)
{
	Atom type = None;
	int format = 0;
	unsigned long n = 0, after = 0;
	// The length is asked for in 32-bit units: 1048576 / 4 = 262144.
	unsigned char *data = nullptr;
	// what the server has left unread tells a value that is longer
	if (screen_resources == None ||
		XGetWindowProperty(dpy, Scr.Root, screen_resources, 0, (long)(MAX_ROOT_RESOURCES_BYTES / 4), False,
			XA_STRING, &type, &format, &n, &after, &data) != Success)
	{
		data = nullptr;
	}
	// Tested before the size: on a type mismatch Xlib returns no items but sets after to the whole
	// length, which would be reported as too long.
	if (data != nullptr && (type != XA_STRING || format != 8))
	{
		XFree(data);
		data = nullptr;
	}
	if (data != nullptr && after > 0)
	{
		tarq_msg(ERR, "client_resources_screen_changed",
			"the root's SCREEN_RESOURCES holds %lu bytes, more than %lu: its resources are not used", n + after,
			MAX_ROOT_RESOURCES_BYTES);
		XFree(data);
		data = nullptr;
	}
	read_lines(&screen_lines, (const char *)data, data != nullptr ? n : 0);
	if (data != nullptr)
	{
		XFree(data);
	}
}

XrmDatabase client_resources_database(const char *name)
{
	XrmDatabase db = nullptr;
	if (!IsPlainResourceName(name))
	{
		return nullptr;
	}
	// The screen's lines go first so that the server's, merged second, win.
	ResourceLinesMerge(&screen_lines, &db, name);
	ResourceLinesMerge(&server_lines, &db, name);
	return db;
}
