// Button bar module: start-up (arguments, signals, display, graphics, the button tree, configuration and layout).
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/shape.h>

#include <sys/select.h>

#include "Module.h"
#include "Parse.h"
#include "TRender.h"
#include "Tlocale.h"
#include "XError.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "XUtil.h"
#include "bar.h"
#include "button_tree.h"
#include "config.h"
#include "layout.h"
#include "safemalloc.h"
#include "tarqsys.h"
#include "tsm.h"

namespace {

// The X connection's descriptor and the width passed to tarqSelect. main sets both before Loop,
// and My_TNextEvent relies on them.
int x_fd;
int fd_width;
XErrorHandler oldErrorHandler;

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

int myErrorHandler(Display *dpy, XErrorEvent *event)
{
	// BadAccess is forgiven only while do_allow_bad_access is set. The error is then noted in
	// was_bad_access, because X errors arrive in this callback and not as a result of the failing
	// request.
	if (event->error_code == BadAccess && do_allow_bad_access)
	{
		was_bad_access = 1;
		return 0;
	}
	// Windows that vanish while they are swallowed or given back.
	if (event->error_code == BadWindow || event->error_code == BadDrawable || event->error_code == BadMatch ||
		event->error_code == BadPixmap ||
		(TRenderGetExtensionSupported() && event->error_code == TRenderGetErrorCodeBase() + 1) ||
		event->request_code == X_GrabButton || event->request_code == X_GetGeometry)
	{
		return 0;
	}
	// Set before the dump call, so that code run during it already sees that the module ends on an
	// X error.
	ending_on_x_error = 1;
	PrintXErrorAndCoredump(dpy, event, MyName);
}

void install_signals()
{
	struct sigaction sigact;
	memset(&sigact, 0, sizeof(sigact));
	sigemptyset(&sigact.sa_mask);
	const int signals[] = {SIGPIPE, SIGINT, SIGHUP, SIGQUIT, SIGTERM};
	for (int sig : signals)
	{
		// Each of the five signals is held back while the handler runs for another one, so the
		// handler never interrupts itself.
		sigaddset(&sigact.sa_mask, sig);
	}
	// No SA_RESTART: a wait cut short by a signal comes back, My_TNextEvent returns 0, and Loop
	// tests isTerminated again.
	sigact.sa_flags = 0;
	sigact.sa_handler = TerminateHandler;
	for (int sig : signals)
	{
		sigaction(sig, &sigact, nullptr);
	}
}

// The user's words: "-g" and a geometry once, one transient word, then the alias and the file.
void parse_arguments(int argc, char **argv, char **geometry)
{
	bool seen_g = false;
	int others = 0;
	// The words from 6 on are the user's. With "-g 300x50 MyBar barrc", geometry points at
	// "300x50", MyName becomes "MyBar" and config_file "barrc". A "-g" in last place leaves
	// geometry null, and a third plain word is counted but ignored.
	for (int i = 6; i < argc; i++)
	{
		const char *a = argv[i];
		if (!seen_g && strcmp(a, "-g") == 0)
		{
			seen_g = true;
			if (i + 1 < argc)
			{
				*geometry = argv[++i];
			}
			continue;
		}
		// Once one transient word is accepted, a second one is taken as an ordinary word, so it
		// can serve as alias or file name.
		bool no_transient = !is_transient && !is_transient_panel;
		if (no_transient && (strcmp(a, "-transient") == 0 || strcmp(a, "transient") == 0))
		{
			is_transient = 1;
			continue;
		}
		if (no_transient && (strcmp(a, "-transientpanel") == 0 || strcmp(a, "transientpanel") == 0))
		{
			is_transient_panel = 1;
			continue;
		}
		if (others == 0)
		{
			free(MyName);
			MyName = safestrdup(a);
		}
		else if (others == 1)
		{
			config_file = safestrdup(a);
		}
		others++;
	}
}

// Whether a button below ub has a pointer-over icon or title. The tree is not numbered yet, so the
// walk goes over the grids themselves rather than through NextButton, which needs the numbers.
bool has_active_look(button_info *ub)
{
	for (int i = 0; i < ub->c->num_buttons; i++)
	{
		button_info *b = ub->c->buttons[i];
		if (!b)
		{
			continue;
		}
		// For a container only its contents count; its own pointer-over flags are not tested.
		if (b->flags.b_Container ? has_active_look(b) : (b->flags.b_ActiveIcon || b->flags.b_ActiveTitle))
		{
			return true;
		}
	}
	return false;
}

// Ends the module; the exit cleanup gives back what the bar holds.
[[noreturn]] void DeadPipe(int)
{
	exit(0);
}

// Waits on the X connection, the window manager's pipe and the session proxy: 1 with an X event in
// event, 0 when something else was handled.
int My_TNextEvent(Display *dpy, XEvent *event)
{
	static int miss_counter = 0;
	static int proxy_pending = 0;
	// Events that Xlib has already read do not make the descriptor readable, so the queue is tried
	// before waiting; otherwise the wait could sleep on an event in hand.
	if (TPending(dpy))
	{
		TNextEvent(dpy, event);
		return 1;
	}
	fd_set in_fdset;
	FD_ZERO(&in_fdset);
	FD_SET(x_fd, &in_fdset);
	FD_SET(fd[1], &in_fdset);
	tsm_fdset(&in_fdset);
	// The 10 ms limit applies only while the session proxy has work pending; otherwise the wait
	// has no time limit.
	struct timeval tv = {0, 10000};
	int n = tarqSelect(fd_width, &in_fdset, nullptr, nullptr, proxy_pending ? &tv : nullptr);
	if (n > 0)
	{
		if (FD_ISSET(x_fd, &in_fdset))
		{
			if (TPending(dpy))
			{
				TNextEvent(dpy, event);
				// Only an event read after a wait resets the count; the early return above leaves
				// it alone. The 101st readable wake-up without an event ends the module.
				miss_counter = 0;
				return 1;
			}
			// A connection that keeps being readable without events has gone.
			if (++miss_counter > 100)
			{
				DeadPipe(0);
			}
		}
		if (FD_ISSET(fd[1], &in_fdset))
		{
			TarqPacket *packet = ReadTarqPacket(fd[1]);
			if (!packet)
			{
				DeadPipe(0);
			}
			process_message(packet->type, packet->body);
		}
		proxy_pending = tsm_process(&in_fdset);
	}
	else if (proxy_pending)
	{
		// The time ran out or the wait failed, but the proxy still has work pending, so it gets
		// its turn here.
		proxy_pending = tsm_process(&in_fdset);
	}
	return 0;
}

// Runs until a signal sets isTerminated, after which main returns, or until DeadPipe exits from
// within. Both ways run the exit cleanup.
void Loop()
{
	XEvent event;
	while (!isTerminated)
	{
		if (!My_TNextEvent(Dpy, &event))
		{
			continue;
		}
		// The shape extension's event number is known only at run time, so it cannot be a case
		// label below.
		if (TShapesSupported && event.type == TShapeEventBase + ShapeNotify)
		{
			handle_shape(&event);
			continue;
		}
		switch (event.type)
		{
		case Expose:
			handle_expose(&event);
			break;
		case ConfigureNotify:
			handle_configure(&event);
			break;
		case EnterNotify:
		case MotionNotify:
		case LeaveNotify:
		case KeyPress:
		case ButtonPress:
		case KeyRelease:
		case ButtonRelease:
			handle_pointer_event(&event);
			break;
		case ClientMessage:
			// The data is an array of longs only in format 32, so the format is tested before the
			// first item is read as an atom.
			if (event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == _XA_WM_DEL_WIN)
			{
				DeadPipe(0);
			}
			break;
		case PropertyNotify:
			if (event.xany.window != None)
			{
				handle_swallowed_property(&event);
			}
			break;
		case DestroyNotify:
			handle_swallowed_destroy(&event);
			break;
		case MapNotify:
		case UnmapNotify:
			handle_panel_map(&event);
			break;
		default:
			break;
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqButtons");
	MyName = GetFileNameFromPath(argv[0]);
	install_signals();
	// The program name and five fixed words make 6; up to four user words make 10.
	if (argc < 6 || argc > 10)
	{
		fprintf(stderr, "%s version %s should only be executed by tarq!\n", MyName, TARQ_VERSION);
		exit(1);
	}
	char *geometry = nullptr;
	parse_arguments(argc, argv, &geometry);
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	if (fd[1] < 0)
	{
		// Started to listen only: without packets the bar could never be told to end.
		fprintf(stderr, "%s: no packets to read from the window manager\n", MyName);
		exit(1);
	}

	Dpy = XOpenDisplay(nullptr);
	if (!Dpy)
	{
		fprintf(stderr, "%s: Can't open display %s\n", MyName, XDisplayName(nullptr));
		exit(1);
	}
	tlib_init_graphics(Dpy);
	x_fd = XConnectionNumber(Dpy);
	fd_width = GetFdWidth();
	screen = DefaultScreen(Dpy);
	Root = RootWindow(Dpy, screen);
	if (Root == None)
	{
		fprintf(stderr, "%s: Screen %d is not valid\n", MyName, screen);
		exit(1);
	}
	oldErrorHandler = XSetErrorHandler(myErrorHandler);

	// The root has no parent, so MakeContainer fills in the default font, colours, padding and
	// frame. This comes before ParseConfiguration, which works on this record.
	UberButton = (button_info *)safecalloc(1, (int)sizeof(button_info));
	UberButton->BWidth = 1;
	UberButton->BHeight = 1;
	MakeContainer(UberButton);
	dpw = DisplayWidth(Dpy, screen);
	dph = DisplayHeight(Dpy, screen);
	UberButton->title = safestrdup(MyName);

	ParseConfiguration(UberButton);

	if (TShapesSupported && UberButton->c->flags.b_TransBack && !UberButton->c->flags.b_ActiveColorset &&
		has_active_look(UberButton))
	{
		fprintf(stderr, "%s: Must specify ActiveColorset when using ActiveIcon or ActiveTitle with \"Pixmap none\".\n",
			MyName);
		exit(1);
	}
	if (geometry)
	{
		parse_window_geometry(geometry, 0);
	}
	if (UberButton->c->num_buttons == 0)
	{
		fprintf(stderr, "%s: No buttons defined. Quitting\n", MyName);
		exit(1);
	}
	// Numbering follows shuffling because a button's n must be its final slot in its parent:
	// NextButton climbs by it, and cell positions are computed from it.
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);

	XSetWindowAttributes attr;
	attr.background_pixmap = None;
	// Border pixel and colormap are given explicitly: X answers BadMatch if a window whose depth
	// or visual differs from its parent's inherits them.
	attr.border_pixel = 0;
	attr.colormap = Pcmap;
	// Created 1 by 1, since the wanted size is known only after RecursiveLoadData has filled maxx
	// and maxy.
	MyWindow = XCreateWindow(Dpy, Root, 0, 0, 1, 1, 0, (int)Pdepth, InputOutput, Pvisual,
		CWBackPixmap | CWBorderPixel | CWColormap, &attr);
	int maxx = 0, maxy = 0;
	RecursiveLoadData(UberButton, &maxx, &maxy);
	// A size per button sets the size of the whole bar: 64 by 48 with 4 columns and 2 rows gives
	// 256 by 96.
	if (has_button_geometry && button_width > 0 && button_height > 0)
	{
		w = button_width * UberButton->c->num_columns;
		h = button_height * UberButton->c->num_rows;
	}
	CreateUberButtonWindow(UberButton, maxx, maxy);
	{
		Window root;
		int gx, gy;
		unsigned gw, gh, bw, depth;
		// Asks the server for the size the window really has, and the layout below uses that size.
		if (!XGetGeometry(Dpy, MyWindow, &root, &gx, &gy, &gw, &gh, &bw, &depth))
		{
			fprintf(stderr, "%s: Failed to get window geometry\n", MyName);
			exit(1);
		}
		Width = (int)gw;
		Height = (int)gh;
	}
	SetButtonSize(UberButton, Width, Height);
	if (TShapesSupported && UberButton->c->flags.b_TransBack)
	{
		SetTransparentBackground(UberButton, Width, Height);
	}
	{
		button_info *u = UberButton, *b;
		// NextButton steps before it looks, so -1 starts at slot 0. The last argument 0 leaves
		// containers out.
		int i = -1;
		while (NextButton(&u, &b, &i, 0))
		{
			MakeButton(b);
		}
	}
	XMapSubwindows(Dpy, MyWindow);
	XMapWindow(Dpy, MyWindow);

	// The masks are set before the window list is requested, so that the packets sent in answer
	// are not filtered out.
	SetMessageMask(fd, M_NEW_DESK | M_WINDOW_NAME | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST | M_MAP |
			M_CONFIG_INFO | M_END_CONFIG_INFO | M_STRING | M_SENDCONFIG | M_ADD_WINDOW | M_CONFIGURE_WINDOW);
	SetMessageMask(fd, MX_PROPERTY_CHANGE);
	SendText(fd, "Send_WindowList", 0);
	// Registered only now, so the early exits above end without this cleanup.
	atexit(DeadPipeCleanup);
	SendFinishedStartupNotification(fd);
	Loop();
	return 0;
}
