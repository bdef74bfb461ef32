// Test client: a 290x160 window at 100,100 that sets extended-hint and _WIN_ properties before it is mapped.
// Usage: hint_client TITLE [--net-name TEXT] [--net-name-len N] [--win PROPERTY VALUE]...
// --net-name-len gives a _NET_WM_NAME of N letters; --win sets a one-item CARDINAL property such as _WIN_WORKSPACE.
// Prints "ready 0x<window>" once the map request is made, then waits until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

int main(int argc, char **argv)
{
	if (argc < 2)
		return 2;
	Display *d = XOpenDisplay(nullptr);
	if (!d)
		return 2;
	setvbuf(stdout, nullptr, _IOLBF, 0);
	Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 290, 160, 0, 0, WhitePixel(d, 0));
	XStoreName(d, w, argv[1]);
	XSizeHints size = {};
	size.flags = USPosition;
	size.x = 100;
	size.y = 100;
	XSetWMNormalHints(d, w, &size);
	Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
	Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
	for (int i = 2; i < argc; i++)
	{
		std::string opt = argv[i];
		if (opt == "--net-name" && i + 1 < argc)
		{
			const char *text = argv[++i];
			XChangeProperty(d, w, net_name, utf8, 8, PropModeReplace, (const unsigned char *)text, (int)strlen(text));
		}
		else if (opt == "--net-name-len" && i + 1 < argc)
		{
			std::string text;
			for (int n = atoi(argv[++i]), k = 0; k < n; k++)
				text += (char)('a' + k % 26);
			XChangeProperty(d, w, net_name, utf8, 8, PropModeReplace, (const unsigned char *)text.data(),
				(int)text.size());
		}
		else if (opt == "--win" && i + 2 < argc)
		{
			Atom a = XInternAtom(d, argv[i + 1], False);
			long v = strtol(argv[i + 2], nullptr, 0);
			XChangeProperty(d, w, a, XA_CARDINAL, 32, PropModeReplace, (const unsigned char *)&v, 1);
			i += 2;
		}
		else
		{
			fprintf(stderr, "hint_client: bad option %s\n", argv[i]);
			return 2;
		}
	}
	XMapWindow(d, w);
	XSync(d, False);
	printf("ready 0x%lx\n", w);
	for (;;)
	{
		XEvent ev;
		XNextEvent(d, &ev);
	}
}
