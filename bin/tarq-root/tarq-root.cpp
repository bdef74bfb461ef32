// tarq-root: loads an image file and makes it the root window's background, handing the background over through the root properties.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "Picture.h"
#include "PictureBase.h"
#include "PictureImageLoader.h"
#include "RootBackground.h"
#include "Strings.h"

namespace {

// Turns the command line into a RootState, loads the named image into a pixmap of depth Pdepth,
// sets that as the root window's background and publishes either the pixmap or None. SetRootWindow
// leaves its result in rootImage, which main reads afterwards. The previous background is released
// only once the new image is in place, so a failed load returns before that step. A dummy run
// loads nothing and publishes None.
struct RootState
{
	int retain = 0;
	int dummy = 0;
	int Dither = 0;
	int NoDither = 0;
	int NoColorLimit = 0;
	int use_our_color_limit = 0;
	// Read only when use_our_color_limit is set, so the -1 never reaches the colour set-up by
	// default.
	int opt_color_limit = -1;
	Pixmap rootImage = None;
	Display *dpy = nullptr;
	int screen = 0;
	Window root = None;
};

void usage(int verbose)
{
	FILE *out = verbose ? stdout : stderr;
	fprintf(out, "tarq-root version %s with support for: XBM, XPM, PNG, SVG\n", TARQ_VERSION);
	fprintf(out, "\nUsage: tarq-root [ options ] file\n");
	if (verbose)
	{
		fprintf(out, "Options:\n\t--dither\n\t--no-dither\n\t--retain-pixmap\n\t--no-retain-pixmap\n"
			"\t--color-limit l\n\t--no-color-limit\n\t--dummy\n\t--no-dummy\n\t--help\n\t--version\n");
	}
}

bool is_any(const char *arg, const char *a, const char *b, const char *c = nullptr)
{
	return StrEquals(arg, a) || StrEquals(arg, b) || (c && StrEquals(arg, c));
}

// Returns 0 with s.rootImage set, or -1 with both s.rootImage and the root window's background
// unchanged.
int SetRootWindow(RootState &s, char *tline)
{
	if (s.use_our_color_limit)
	{
		PictureColorLimitOption colors = {s.opt_color_limit, -1, -1, -1, -1};
		PictureInitCMapRoot(s.dpy, !s.NoColorLimit, &colors, 1, 1);
	}
	else
	{
		PictureInitCMap(s.dpy);
	}
	// The SVG loader needs no start-up call of its own with the librsvg in use.
	PictureSetImagePath(".:+");
	char *path = PictureFindImageFile(tline, nullptr, R_OK);
	// May alias path, so path is freed only after the load; the error message below uses tline for
	// the same reason.
	char *file = path ? path : tline;

	TarqPictureAttributes fpa = {};
	fpa.mask = PICT_LOAD_NO_PIXEL_LIST | PICT_LOAD_NO_ALPHA;
	// With neither option, depth 8 dithers while 16 and 24 do not. --dither adds depth 16, and it
	// wins over --no-dither at depth 8 because either half of the test is enough.
	if ((Pdepth <= 8 && !s.NoDither) || (Pdepth <= 16 && s.Dither))
	{
		fpa.mask |= PICT_LOAD_DITHER;
	}
	if (s.NoColorLimit)
	{
		fpa.mask |= PICT_LOAD_NO_COLOR_LIMIT;
	}
	Pixmap pix = None, mask = None, alpha = None;
	int w = 0, h = 0, depth = 0;
	int ok = PImageLoadPixmapFromFile(s.dpy, s.root, file, &pix, &mask, &alpha, &w, &h, &depth, nullptr,
		nullptr, nullptr, fpa);
	free(path);
	// The image's mask and alpha are not used.
	if (mask != None)
	{
		XFreePixmap(s.dpy, mask);
	}
	if (alpha != None)
	{
		XFreePixmap(s.dpy, alpha);
	}
	if (!ok)
	{
		fprintf(stderr, "[tarq-root] failed to load image file '%s'\n", tline);
		return -1;
	}
	// A pixmap of matching depth is kept as it is; otherwise its contents are copied and pix is
	// freed, leaving one pixmap to own.
	if ((unsigned)depth == Pdepth)
	{
		s.rootImage = pix;
	}
	else
	{
		// A one-bit image: set bits black, clear bits white.
		s.rootImage = XCreatePixmap(s.dpy, s.root, (unsigned)w, (unsigned)h, Pdepth);
		XGCValues gcv;
		gcv.foreground = BlackPixel(s.dpy, s.screen);
		gcv.background = WhitePixel(s.dpy, s.screen);
		// The GC is made on the destination because XCopyPlane needs it to match that depth, not
		// the depth of the source.
		GC gc = XCreateGC(s.dpy, s.rootImage, GCForeground | GCBackground, &gcv);
		XCopyPlane(s.dpy, pix, s.rootImage, gc, 0, 0, (unsigned)w, (unsigned)h, 0, 0, 1);
		XFreePixmap(s.dpy, pix);
		XFreeGC(s.dpy, gc);
	}
	XSetWindowBackgroundPixmap(s.dpy, s.root, s.rootImage);
	// Changing the background attribute repaints nothing by itself; clearing the window makes the
	// new image visible.
	XClearWindow(s.dpy, s.root);
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	RootState s;
	if (argc == 1)
	{
		usage(0);
		fprintf(stderr, "Nothing to do, try again.\n");
		return 1;
	}
	s.dpy = XOpenDisplay(nullptr);
	if (!s.dpy)
	{
		fprintf(stderr, "tarq-root: unable to open display '%s'\n", XDisplayName(nullptr));
		return 2;
	}
	s.screen = DefaultScreen(s.dpy);
	s.root = RootWindow(s.dpy, s.screen);

	int i;
	// Stops before the last argument, which is normally the file: for "-r pic.png" argc is 3 and
	// only index 1 is handled here.
	for (i = 1; i < argc - 1; i++)
	{
		const char *a = argv[i];
		if (is_any(a, "-r", "--retain-pixmap"))
		{
			s.retain = 1;
		}
		else if (StrEquals(a, "--no-retain-pixmap"))
		{
			s.retain = 0;
		}
		else if (is_any(a, "-d", "--dummy"))
		{
			s.dummy = 1;
		}
		else if (StrEquals(a, "--no-dummy"))
		{
			s.dummy = 0;
		}
		else if (StrEquals(a, "--dither"))
		{
			s.Dither = 1;
		}
		else if (StrEquals(a, "--no-dither"))
		{
			s.NoDither = 1;
		}
		else if (StrEquals(a, "--color-limit"))
		{
			s.use_our_color_limit = 1;
			s.opt_color_limit = atoi(argv[++i]);
		}
		else if (StrEquals(a, "--no-color-limit"))
		{
			s.NoColorLimit = 1;
		}
		else if (is_any(a, "-h", "-?", "--help"))
		{
			usage(1);
			XCloseDisplay(s.dpy);
			return 0;
		}
		else if (is_any(a, "-V", "--version"))
		{
			printf("%s\n", TARQ_VERSION);
			XCloseDisplay(s.dpy);
			return 0;
		}
		else
		{
			fprintf(stderr, "tarq-root: unknown option '%s'\n", a);
			fprintf(stderr, "Run '%s --help' to get the usage.\n", argv[0]);
			XCloseDisplay(s.dpy);
			return 1;
		}
	}
	char *last = argv[argc - 1];
	// An earlier --dummy makes the last argument irrelevant, whatever it holds.
	if (s.dummy || is_any(last, "-d", "--dummy"))
	{
		s.dummy = 1;
	}
	else if (is_any(last, "-h", "-?", "--help"))
	{
		usage(1);
		XCloseDisplay(s.dpy);
		return 0;
	}
	else if (is_any(last, "-V", "--version"))
	{
		printf("%s\n", TARQ_VERSION);
		XCloseDisplay(s.dpy);
		return 0;
	}
	else if (SetRootWindow(s, last) < 0)
	{
		XCloseDisplay(s.dpy);
		return 1;
	}

	root_background_release(s.dpy, s.root, AnyPropertyType, s.dummy);
	if (s.retain && !s.dummy)
	{
		// Without this the server would free the pixmap when the connection closes, and the
		// published id would name nothing.
		XSetCloseDownMode(s.dpy, RetainPermanent);
		root_background_publish(s.dpy, s.root, s.rootImage);
	}
	else
	{
		// The pixmap goes away with this connection, so no id is offered to other clients.
		root_background_publish(s.dpy, s.root, None);
	}
	XCloseDisplay(s.dpy);
	return 0;
}
