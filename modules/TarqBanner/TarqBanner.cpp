// Splash banner module: shows a picture centred on the primary screen until a timeout or a click.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <string>
#include <vector>

#include "Module.h"
#include "PictureBase.h"
#include "PictureImageLoader.h"
#include "Strings.h"
#include "TEvent.h"
#include "TScreen.h"
#include "banner_picture.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

int fd[2];
Display *dpy;
std::string MyName; // "*" and the program's name: the configuration prefix
char *imageName;
char *imagePath;
// In microseconds, so the default is 3 seconds.
long timeout = 3000000;
int no_wm;

struct PImageIcon
{
	Pixmap pixmap = None, mask = None;
	int width = 0, height = 0, depth = 0;
};
PImageIcon view;

// The text after a keyword with the blanks around it removed; null when nothing is left.
char *rest_of(const char *s)
{
	char *r = nullptr;
	CopyString(&r, s);
	// An empty rest becomes null, so callers can test the pointer alone. Otherwise the caller owns
	// the string.
	if (r && !*r)
	{
		free(r);
		r = nullptr;
	}
	return r;
}

void parse_options(void)
{
	InitGetConfigLine(fd, &MyName[0]);
	char *line = nullptr;
	size_t n = MyName.size();
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		if (strlen(line) < 2)
		{
			continue;
		}
		if (strncasecmp(line, "XineramaConfig", 14) == 0)
		{
			TScreenConfigureModule(line + 14);
		}
		else if (strncasecmp(line, "ImagePath", 9) == 0)
		{
			// The last ImagePath line wins, so the earlier string is freed first.
			free(imagePath);
			imagePath = rest_of(line + 9);
		}
		else if (strncasecmp(line, MyName.c_str(), n) == 0)
		{
			const char *opt = line + n;
			if (strncasecmp(opt, "Pixmap", 6) == 0)
			{
				// The first name wins. main stores a name from the command line before this runs,
				// so that one takes precedence over the configuration.
				if (!imageName)
				{
					imageName = rest_of(opt + 6);
				}
			}
			else if (strncasecmp(opt, "NoDecor", 7) == 0)
			{
				no_wm = 1;
			}
			else if (strncasecmp(opt, "Timeout", 7) == 0)
			{
				// Seconds become microseconds: "Timeout 5" gives 5000000. Text that is no number
				// gives 0, and the banner then closes at the first wait that finds no event.
				timeout = atol(opt + 7) * 1000000L;
			}
		}
	}
}

bool load_builtin(Window win)
{
	std::vector<std::string> lines = banner_xpm_lines();
	std::vector<char *> data;
	for (std::string &l : lines)
	{
		// data only points into lines, which must stay alive and unchanged until the load call
		// returns.
		data.push_back(&l[0]);
	}
	if (PImageLoadPixmapFromXpmData(dpy, win, 0, data.data(), &view.pixmap, &view.mask, &view.width, &view.height,
			&view.depth))
	{
		return true;
	}
	std::vector<unsigned char> bits = banner_bitmap_bits();
	int scr = DefaultScreen(dpy);
	// The fallback when the colour picture cannot be made. Set bits become black and clear ones
	// white, so the frame and letters appear light on a dark panel.
	view.pixmap = XCreatePixmapFromBitmapData(dpy, win, (char *)bits.data(), BANNER_WIDTH, BANNER_HEIGHT,
		BlackPixel(dpy, scr), WhitePixel(dpy, scr), Pdepth);
	view.mask = None;
	view.width = BANNER_WIDTH;
	view.height = BANNER_HEIGHT;
	view.depth = (int)Pdepth;
	return view.pixmap != None;
}

void load_picture(Window win)
{
	// Stays true if no image is named or the named one is not found, which leads to the built-in
	// picture.
	bool builtin = true;
	if (imageName)
	{
		char *path = PictureFindImageFile(imageName, imagePath, R_OK);
		if (!path)
		{
			fprintf(stderr, "TarqBanner: ERROR finding image file in ImagePath\n");
		}
		else
		{
			builtin = false;
			TarqPictureAttributes fpa;
			memset(&fpa, 0, sizeof(fpa));
			fpa.mask = PICT_LOAD_NO_PIXEL_LIST | PICT_LOAD_NO_ALPHA | PICT_LOAD_DITHER;
			if (!PImageLoadPixmapFromFile(dpy, win, path, &view.pixmap, &view.mask, nullptr, &view.width,
					&view.height, &view.depth, nullptr, nullptr, nullptr, fpa))
			{
				fprintf(stderr, "TarqBanner: ERROR loading image file\n");
				// a picture that was found but does not load: the built-in one instead of none
				builtin = true;
			}
			free(path);
		}
	}
	if (builtin && !load_builtin(win))
	{
		fprintf(stderr, "TarqBanner: ERROR couldn't convert data to pixmap\n");
		exit(1);
	}
	// A window background must have the window's depth. A picture of another depth has its first
	// plane copied: set bits take the foreground, black, and clear bits the background, white.
	if (view.depth != (int)Pdepth)
	{
		Pixmap full = XCreatePixmap(dpy, win, view.width, view.height, Pdepth);
		XGCValues gcv;
		gcv.foreground = PictureBlackPixel();
		gcv.background = PictureWhitePixel();
		GC gc = XCreateGC(dpy, full, GCForeground | GCBackground, &gcv);
		XCopyPlane(dpy, view.pixmap, full, gc, 0, 0, view.width, view.height, 0, 0, 1);
		XFreeGC(dpy, gc);
		XFreePixmap(dpy, view.pixmap);
		view.pixmap = full;
		view.depth = (int)Pdepth;
	}
}

[[noreturn]] void finish(Window win)
{
	XDestroyWindow(dpy, win);
	// Xlib buffers requests, so the sync makes sure the server has handled the destroy before the
	// process exits.
	XSync(dpy, False);
	exit(0);
}

} // namespace

int main(int argc, char **argv)
{
	const char *base = strrchr(argv[0], '/');
	base = base ? base + 1 : argv[0];
	MyName = std::string("*") + base;
	if (argc < 3)
	{
		fprintf(stderr, "%s: Version %s should only be executed by tarq!\n", base, TARQ_VERSION);
		exit(1);
	}
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	if (argc > 6)
	{
		imageName = strdup(argv[6]);
	}
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "TarqBanner: can't open display %s\n", XDisplayName(nullptr));
		exit(1);
	}
	tlib_init_graphics(dpy);
	SetMessageMask(fd, M_CONFIG_INFO | M_END_CONFIG_INFO);
	// Must come before the window is created, because NoDecor sets the no_wm used for
	// override_redirect.
	parse_options();

	XSetWindowAttributes a;
	a.background_pixmap = None;
	// Border pixel and colormap are given explicitly because X refuses a window whose depth or
	// visual differs from the parent's if they are left to default.
	a.border_pixel = 0;
	a.colormap = Pcmap;
	a.override_redirect = no_wm;
	// Loading the picture needs a window, but its size comes from the picture. It therefore starts
	// tiny and off screen, and is moved and resized before it is mapped.
	Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), -20, -20, 10, 10, 0, Pdepth, InputOutput, Pvisual,
		CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect, &a);
	load_picture(win);
	XSetWindowBackgroundPixmap(dpy, win, view.pixmap);

	XSizeHints hints;
	memset(&hints, 0, sizeof(hints));
	hints.flags = USPosition | USSize | PMinSize | PMaxSize | PResizeInc | PBaseSize | PWinGravity;
	// Equal minimum and maximum sizes tell the window manager that the banner cannot be resized.
	hints.width = hints.min_width = hints.max_width = hints.base_width = view.width;
	hints.height = hints.min_height = hints.max_height = hints.base_height = view.height;
	hints.width_inc = hints.height_inc = 1;
	hints.win_gravity = NorthWestGravity;
	int x = 0, y = 0;
	TScreenCenterOnScreen(nullptr, TSCREEN_PRIMARY, &x, &y, view.width, view.height);
	hints.x = x;
	hints.y = y;
	TScreenMangleScreenIntoUSPosHints(TSCREEN_PRIMARY, &hints);

	Atom wm_del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(dpy, win, &wm_del, 1);
	XSetWMNormalHints(dpy, win, &hints);
	XTextProperty name;
	char *list[1] = {(char *)"TarqBanner"};
	if (XStringListToTextProperty(list, 1, &name))
	{
		XSetWMName(dpy, win, &name);
		XSetWMIconName(dpy, win, &name);
		XFree(name.value);
	}
	else
	{
		fprintf(stderr, "TarqBanner: cannot allocate window name\n");
	}
	XMoveResizeWindow(dpy, win, x, y, view.width, view.height);
	if (view.mask != None)
	{
		// A picture with a mask gives the window its outline, so masked-out parts are not drawn at
		// all.
		XShapeCombineMask(dpy, win, ShapeBounding, 0, 0, view.mask, ShapeSet);
	}
	XMapWindow(dpy, win);
	XSync(dpy, False);
	// Close requests need no mask bit here, as client messages sent straight to a window arrive
	// regardless.
	XSelectInput(dpy, win, ButtonReleaseMask);
	SendFinishedStartupNotification(fd);

	int xfd = XConnectionNumber(dpy);
	for (;;)
	{
		XEvent ev;
		// Events already read into Xlib's queue do not make the socket readable, so the queue is
		// checked before select waits.
		if (!TPending(dpy))
		{
			fd_set in;
			FD_ZERO(&in);
			FD_SET(xfd, &in);
			// Set anew for each wait, so an event that does not close the banner restarts the full
			// timeout.
			struct timeval tv = {timeout / 1000000, timeout % 1000000};
			// A timeout (0) and a failed wait (-1) both close the banner.
			if (select(xfd + 1, &in, nullptr, nullptr, &tv) <= 0)
			{
				finish(win);
			}
			if (!TPending(dpy))
			{
				continue;
			}
		}
		TNextEvent(dpy, &ev);
		if (ev.type == ButtonRelease ||
			(ev.type == ClientMessage && ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == wm_del))
		{
			finish(win);
		}
	}
}
