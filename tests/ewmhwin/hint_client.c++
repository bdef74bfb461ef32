// Test client of the extended-hints tests: a window that sets the hints named on its command line before it is mapped.
//
// Arguments (each optional except name): name=<title> geometry=<w>x<h>+<x>+<y> type=<_NET_WM_WINDOW_TYPE_... atom>
// state=<atom>[,<atom>...] desktop=<n> strut=<l>,<r>,<t>,<b> (any count of values) icongeom=<values as strut>
// pid=<n> transient=<window id> override=1 gravity=<win_gravity number> minsize=<w>x<h> maxsize=<w>x<h>
// pposition=1 (the position hint is the program's, not the user's) input=<0|1> (the WM_HINTS input field) takefocus=1 (speaks WM_TAKE_FOCUS and, told to, focuses its window with
// the message's time, as Java and other globally active clients do), raw=<property>:<type>:<format>:<v>[,<v>...]
// (any property of any type in format 8, 16 or 32, the values cut to the format's size). The window's id is printed on standard
// output once the map request is sent (a window that starts iconic is never mapped); the client then serves its
// events until its end (the test kills it).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

static std::vector<long> numbers(const char *s)
{
	std::vector<long> v;
	while (*s != '\0')
	{
		char *end;
		v.push_back(strtol(s, &end, 0));
		s = (*end == ',') ? end + 1 : end;
		if (end == s && *s != '\0')
		{
			break;
		}
	}
	return v;
}

static std::vector<long> atoms(Display *d, const char *s)
{
	std::vector<long> v;
	std::string list = s;
	size_t at = 0;
	while (at <= list.size())
	{
		size_t comma = list.find(',', at);
		std::string one = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
		if (!one.empty())
		{
			v.push_back((long)XInternAtom(d, one.c_str(), False));
		}
		if (comma == std::string::npos)
		{
			break;
		}
		at = comma + 1;
	}
	return v;
}

// A property as raw=<property>:<type>:<format>:<values> gives it.
static void set_raw(Display *d, Window w, const std::string &spec)
{
	size_t a = spec.find(':');
	size_t b = spec.find(':', a + 1);
	size_t c = spec.find(':', b + 1);
	if (c == std::string::npos)
	{
		return;
	}
	int format = atoi(spec.substr(b + 1, c - b - 1).c_str());
	std::vector<long> v = numbers(spec.c_str() + c + 1);
	std::vector<unsigned char> bytes;
	std::vector<short> shorts;
	for (long x : v)
	{
		bytes.push_back((unsigned char)x);
		shorts.push_back((short)x);
	}
	const unsigned char *data = (const unsigned char *)v.data();
	if (format == 8)
	{
		data = bytes.data();
	}
	else if (format == 16)
	{
		data = (const unsigned char *)shorts.data();
	}
	XChangeProperty(d, w, XInternAtom(d, spec.substr(0, a).c_str(), False),
		XInternAtom(d, spec.substr(a + 1, b - a - 1).c_str(), False), format, PropModeReplace, data, (int)v.size());
}

static void set_list(Display *d, Window w, const char *prop, Atom type, const std::vector<long> &v)
{
	XChangeProperty(d, w, XInternAtom(d, prop, False), type, 32, PropModeReplace, (const unsigned char *)v.data(),
		(int)v.size());
}

int main(int argc, char **argv)
{
	Display *d = XOpenDisplay(nullptr);
	if (d == nullptr)
	{
		return 2;
	}
	const char *name = "hint";
	int x = 0, y = 0;
	unsigned w = 100, h = 50;
	bool override = false;
	for (int i = 1; i < argc; i++)
	{
		if (strncmp(argv[i], "geometry=", 9) == 0)
		{
			XParseGeometry(argv[i] + 9, &x, &y, &w, &h);
		}
		else if (strcmp(argv[i], "override=1") == 0)
		{
			override = true;
		}
		else if (strncmp(argv[i], "name=", 5) == 0)
		{
			name = argv[i] + 5;
		}
	}
	XSetWindowAttributes attr = {};
	attr.override_redirect = override;
	attr.background_pixel = WhitePixel(d, DefaultScreen(d));
	attr.event_mask = StructureNotifyMask;
	Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
		CWOverrideRedirect | CWBackPixel | CWEventMask, &attr);
	XStoreName(d, win, name);
	XClassHint ch = {(char *)name, (char *)name};
	XSetClassHint(d, win, &ch);
	XSizeHints sh = {};
	sh.flags = USPosition | USSize;
	sh.x = x;
	sh.y = y;
	Atom take_focus = XInternAtom(d, "WM_TAKE_FOCUS", False);
	bool speaks_take_focus = false;
	for (int i = 1; i < argc; i++)
	{
		const char *a = argv[i];
		if (strcmp(a, "pposition=1") == 0)
		{
			sh.flags = (sh.flags & ~USPosition) | PPosition;
		}
		else if (strncmp(a, "gravity=", 8) == 0)
		{
			sh.flags |= PWinGravity;
			sh.win_gravity = atoi(a + 8);
		}
		else if (strncmp(a, "minsize=", 8) == 0 && sscanf(a + 8, "%dx%d", &sh.min_width, &sh.min_height) == 2)
		{
			sh.flags |= PMinSize;
		}
		else if (strncmp(a, "maxsize=", 8) == 0 && sscanf(a + 8, "%dx%d", &sh.max_width, &sh.max_height) == 2)
		{
			sh.flags |= PMaxSize;
		}
		else if (strncmp(a, "input=", 6) == 0)
		{
			XWMHints wmh = {};
			wmh.flags = InputHint;
			wmh.input = atoi(a + 6) != 0;
			XSetWMHints(d, win, &wmh);
		}
		else if (strcmp(a, "takefocus=1") == 0)
		{
			speaks_take_focus = true;
			XSetWMProtocols(d, win, &take_focus, 1);
		}
	}
	XSetWMNormalHints(d, win, &sh);
	for (int i = 1; i < argc; i++)
	{
		const char *a = argv[i];
		if (strncmp(a, "type=", 5) == 0)
		{
			set_list(d, win, "_NET_WM_WINDOW_TYPE", XA_ATOM, atoms(d, a + 5));
		}
		else if (strncmp(a, "state=", 6) == 0)
		{
			set_list(d, win, "_NET_WM_STATE", XA_ATOM, atoms(d, a + 6));
		}
		else if (strncmp(a, "desktop=", 8) == 0)
		{
			set_list(d, win, "_NET_WM_DESKTOP", XA_CARDINAL, numbers(a + 8));
		}
		else if (strncmp(a, "strut=", 6) == 0)
		{
			set_list(d, win, "_NET_WM_STRUT", XA_CARDINAL, numbers(a + 6));
		}
		else if (strncmp(a, "icongeom=", 9) == 0)
		{
			set_list(d, win, "_NET_WM_ICON_GEOMETRY", XA_CARDINAL, numbers(a + 9));
		}
		else if (strncmp(a, "pid=", 4) == 0)
		{
			set_list(d, win, "_NET_WM_PID", XA_CARDINAL, numbers(a + 4));
		}
		else if (strncmp(a, "raw=", 4) == 0)
		{
			set_raw(d, win, a + 4);
		}
		else if (strncmp(a, "transient=", 10) == 0)
		{
			XSetTransientForHint(d, win, (Window)strtoul(a + 10, nullptr, 0));
		}
	}
	XMapWindow(d, win);
	XSync(d, False);
	printf("%lu\n", (unsigned long)win);
	fflush(stdout);
	XEvent ev;
	Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
	for (;;)
	{
		XNextEvent(d, &ev);
		if (speaks_take_focus && ev.type == ClientMessage && ev.xclient.message_type == protocols &&
			(Atom)ev.xclient.data.l[0] == take_focus)
		{
			XSetInputFocus(d, win, RevertToParent, (Time)ev.xclient.data.l[1]);
			XFlush(d);
		}
	}
}
