// The window manager's main program: the start-up steps in order, then the event loop, then quit or restart.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <string>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include "Bindings.h"
#include "ColorTable.h"
#include "Grab.h"
#include "PictureBase.h"
#include "TGettext.h"
#include "TRender.h"
#include "TScreen.h"
#include "Tlocale.h"
#include "XUtil.h"
#include "envvar.h"
#include "safemalloc.h"
#include "tarqsys.h"

#include "add_window.h"
#include "builtin_defaults.h"
#include "client_resources.h"
#include "cursor.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "execcontext.h"
#include "frame.h"
#include "functions.h"
#include "gnome.h"
#include "icccm2.h"
#include "misc.h"
#include "move_resize.h"
#include "quit.h"
#include "read.h"
#include "screen.h"
#include "session.h"
#include "signals.h"
#include "startup.h"
#include "schedule.h"
#include "bindings.h"
#include "style.h"
#include "tarq.h"
#include "update.h"
#include "virtual.h"

#ifndef TARQ_LOCALEDIR
#define TARQ_LOCALEDIR "/usr/local/share/locale"
#endif
#ifndef TARQ_SYSCONFDIR
#define TARQ_SYSCONFDIR "/usr/local/etc"
#endif

// The root window's event mask: the claim of the screen.
#define ROOT_EVENT_MASK                                                                                          \
	(KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |   \
	 Button1MotionMask | Button2MotionMask | Button3MotionMask | Button4MotionMask | Button5MotionMask |         \
	 ButtonMotionMask | SubstructureNotifyMask | SubstructureRedirectMask | PropertyChangeMask |                 \
	 ColormapChangeMask)

static PictureColorLimitOption colorLimitop;

// Step 10: the connection, by the single-screen number or the display name.
static void open_display(const startup_options *o)
{
	dpy = NULL;
	if (o->single_screen_num >= 0)
	{
		int n = o->single_screen_num;
		std::string name;
		int have_name = 0;

		if (display_name != NULL || getenv("DISPLAY") != NULL)
		{
			name = display_name != NULL ? display_name : getenv("DISPLAY");
			have_name = 1;
		}
		else
		{
			dpy = XOpenDisplay(NULL);
			if (dpy != NULL)
			{
				name = XDisplayString(dpy);
				have_name = 1;
			}
			else
				tarq_msg(ERR, "main", "can't open display %sto get the default display", XDisplayName(NULL));
		}
		if (have_name)
		{
			char *built = get_display_name(name.c_str(), n);
			if (dpy == NULL || name != built)
			{
				if (dpy != NULL)
					XCloseDisplay(dpy);
				dpy = XOpenDisplay(built);
				if (dpy == NULL)
					tarq_msg(ERR, "main", "can't open display %s, single screen number %d maybe not correct",
					         built, n);
			}
			free(built);
		}
		else
			tarq_msg(ERR, "main", "couldn't find default display (%s)", XDisplayName(NULL));
		if (dpy != NULL)
		{
			Scr.screen = n;
			Scr.NumberOfScreens = ScreenCount(dpy);
		}
	}
	if (dpy == NULL)
	{
		dpy = XOpenDisplay(display_name);
		if (dpy == NULL)
		{
			tarq_msg(ERR, "main", "can't open display %s", XDisplayName(display_name));
			exit(1);
		}
		Scr.screen = DefaultScreen(dpy);
		Scr.NumberOfScreens = ScreenCount(dpy);
	}
	Pdpy = dpy;
}

// Step 11: the first process forks one process per other screen; each child
// opens its own connection to its screen.
static void fork_screen_processes(void)
{
	std::string display_string = XDisplayString(dpy);
	int first_screen = (int)Scr.screen;

	for (int i = 0; i < Scr.NumberOfScreens; i++)
	{
		if (i == first_screen)
			continue;
		fflush(NULL);
		if (fork() != 0)
			continue;
		// Only the process that claimed a screen may hold a connection to it: drop
		// the inherited socket without XCloseDisplay, which would talk on it.
		close(XConnectionNumber(dpy));
		char *name = get_display_name(display_string.c_str(), i);
		dpy = XOpenDisplay(name);
		if (dpy == NULL)
		{
			tarq_msg(ERR, "main", "can't open display %s", name);
			exit(1);
		}
		free(name);
		Pdpy = dpy;
		Scr.screen = i;
		Scr.NumberOfScreens = ScreenCount(dpy);
		break;
	}
}

// Step 14.
static void export_display(void)
{
	std::string disp = std::string("DISPLAY=") + XDisplayString(dpy);
	std::string hostdisp;
	char host[256];

	tlib_putenv("DISPLAY", disp.c_str());
	if (disp.compare(0, 9, "DISPLAY=:") == 0 || disp.compare(0, 13, "DISPLAY=unix:") == 0)
	{
		size_t rest = disp.compare(0, 9, "DISPLAY=:") == 0 ? 9 : 13;
		if (gethostname(host, sizeof(host) - 1) != 0)
			host[0] = '\0';
		host[sizeof(host) - 1] = '\0';
		hostdisp = std::string("HOSTDISPLAY=") + host + ":" + disp.substr(rest);
	}
	else
		hostdisp = std::string("HOSTDISPLAY=") + XDisplayString(dpy);
	tlib_putenv("HOSTDISPLAY", hostdisp.c_str());
}

// Step 16: a visual of the asked class or id, else a deep TrueColor visual on a
// shallow screen, else the screen's default.
static void choose_visual(const startup_options *o)
{
	XVisualInfo templ, *vi = NULL;
	int nvi = 0;

	Pdepth = 0;
	Pdefault = 0;
	templ.screen = Scr.screen;
	if (o->visualClass != -1)
	{
		templ.c_class = o->visualClass;
		vi = XGetVisualInfo(dpy, VisualScreenMask | VisualClassMask, &templ, &nvi);
		if (nvi == 0)
			tarq_msg(ERR, "main", "Cannot find visual class %d", o->visualClass);
	}
	else if (o->visualId != -1)
	{
		templ.visualid = o->visualId;
		vi = XGetVisualInfo(dpy, VisualScreenMask | VisualIDMask, &templ, &nvi);
		if (nvi == 0)
			tarq_msg(ERR, "main", "VisualId 0x%x is not valid ", o->visualId);
	}
	for (int i = 0; i < nvi; i++)
		if ((unsigned int)vi[i].depth > Pdepth)
		{
			Pvisual = vi[i].visual;
			Pdepth = vi[i].depth;
		}
	if (vi != NULL)
		XFree(vi);
	if (Pdepth == 0 && DefaultDepth(dpy, Scr.screen) <= 8)
	{
		templ.c_class = TrueColor;
		vi = XGetVisualInfo(dpy, VisualScreenMask | VisualClassMask, &templ, &nvi);
		for (int i = 0; i < nvi; i++)
			if (vi[i].depth > 8 && (unsigned int)vi[i].depth > Pdepth)
			{
				Pvisual = vi[i].visual;
				Pdepth = vi[i].depth;
			}
		if (vi != NULL)
			XFree(vi);
	}
	if (Pdepth != 0)
		Pcmap = XCreateColormap(dpy, Scr.Root, Pvisual, Pvisual->c_class == DirectColor ? AllocAll : AllocNone);
	else
	{
		Pvisual = DefaultVisual(dpy, Scr.screen);
		Pdepth = DefaultDepth(dpy, Scr.screen);
		Pcmap = DefaultColormap(dpy, Scr.screen);
		Pdefault = 1;
	}
}

// Step 24: the window that holds the focus when no client has it.
static void create_no_focus_window(void)
{
	XSetWindowAttributes attr;

	attr.background_pixmap = None;
	attr.border_pixel = 0;
	attr.override_redirect = True;
	attr.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
	attr.colormap = Pcmap;
	attr.cursor = Scr.TarqCursors[CRS_DEFAULT];
	Scr.NoFocusWin = XCreateWindow(dpy, Scr.Root, -10, -10, 10, 10, 0, Pdepth, InputOutput, Pvisual,
	                               CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask | CWColormap |
	                                   CWCursor,
	                               &attr);
	XMapWindow(dpy, Scr.NoFocusWin);
	SetMWM_INFO(Scr.NoFocusWin);
	XSetInputFocus(dpy, Scr.NoFocusWin, RevertToParent, CurrentTime);
}

// The request number of the root's selection while the claim is checked.
static unsigned long claim_serial;

// An error of the root's selection is its refusal; an error of an earlier request still unanswered is the
// usual handler's, so that no wait is needed before the claim to tell them apart.
static int catch_claim_error(Display *d, XErrorEvent *event)
{
	if (event->serial == claim_serial)
		return CatchRedirectError(d, event);
	return TarqErrorHandler(d, event);
}

// Step 29: a refusal of substructure redirection reaches CatchRedirectError.
static void claim_root(void)
{
	XSetErrorHandler(catch_claim_error);
	claim_serial = NextRequest(dpy);
	XSelectInput(dpy, Scr.Root, ROOT_EVENT_MASK);
	XSync(dpy, False);
	XSetErrorHandler(TarqErrorHandler);
}

// Step 31: a restarting instance leaves WM_DESKTOP on the root.
static void detect_restart(void)
{
	Atom atype;
	int aformat;
	unsigned long nitems = 0, bytes_remain;
	unsigned char *prop = NULL;

	if (XGetWindowProperty(dpy, Scr.Root, _XA_WM_DESKTOP, 0L, 1L, True, _XA_WM_DESKTOP, &atype, &aformat, &nitems,
	                       &bytes_remain, &prop) == Success &&
	    prop != NULL)
	{
		if (nitems > 0)
			Restarting = 1;
		XFree(prop);
	}
}

// Step 39: the -f/-c commands in order, else the first readable file of the search list.
static void read_configuration(void)
{
	exec_context_changes_t ecc;

	ecc.type = Restarting ? EXCT_RESTART : EXCT_INIT;
	ecc.w.wcontext = C_ROOT;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_WCONTEXT);

	if (num_config_commands > 0)
	{
		for (int i = 0; i < num_config_commands; i++)
		{
			// Read and PipeRead clear it before they read; each command starts with it set.
			DoingCommandLine = 1;
			execute_function(NULL, exc, config_commands[i], 0);
			free(config_commands[i]);
			config_commands[i] = NULL;
		}
		DoingCommandLine = 0;
	}
	else
	{
		const struct
		{
			const char *dir;
			const char *file;
		} search_list[] = {
			{tarq_userdir, "/config"},        {TARQ_DATADIR, "/config"},
			{tarq_userdir, "/.tarq2rc"},      {home_dir, "/.tarq2rc"},
			{TARQ_DATADIR, "/.tarq2rc"},      {TARQ_DATADIR, "/system.tarq2rc"},
			{TARQ_SYSCONFDIR, "/system.tarq2rc"},
		};
		int is_read = 0;

		for (const auto &entry : search_list)
		{
			std::string path = std::string(entry.dir) + entry.file;
			if (run_command_file(path.c_str(), exc))
			{
				is_read = 1;
				break;
			}
		}
		if (!is_read)
			tarq_msg(ERR, "main",
			         "Cannot read startup config file, tried: \n\t%s/%s\n\t%s/%s\n\t%s/%s\n\t%s/%s\n\t%s/%s\n\t%s/"
			         "system%s\n\t%s/system%s",
			         tarq_userdir, "config", TARQ_DATADIR, "config", tarq_userdir, ".tarq2rc", home_dir, ".tarq2rc",
			         TARQ_DATADIR, ".tarq2rc", TARQ_DATADIR, ".tarq2rc", TARQ_SYSCONFDIR, ".tarq2rc");
	}
	exc_destroy_context(exc);
}

// Step 41: stipples for displays of depth 1.
static void create_gray_pixmaps(void)
{
	static char g_bits[] = {0x02, 0x01};
	static char l_g_bits[] = {0x08, 0x02};
	static char s_g_bits[] = {0x01, 0x02, 0x04, 0x08};

	Scr.gray_pixmap = XCreatePixmapFromBitmapData(dpy, Scr.NoFocusWin, g_bits, 2, 2, PictureBlackPixel(),
	                                              PictureWhitePixel(), Pdepth);
	Scr.light_gray_pixmap = XCreatePixmapFromBitmapData(dpy, Scr.NoFocusWin, l_g_bits, 4, 2, PictureBlackPixel(),
	                                                    PictureWhitePixel(), Pdepth);
	Scr.sticky_gray_pixmap = XCreatePixmapFromBitmapData(dpy, Scr.NoFocusWin, s_g_bits, 4, 4, PictureBlackPixel(),
	                                                     PictureWhitePixel(), Pdepth);
}

// Step 42: the move and resize feedback window.
static void create_size_window(void)
{
	XSetWindowAttributes attr;

	attr.background_pixel = Scr.StdBack;
	attr.border_pixel = 0;
	attr.colormap = Pcmap;
	Scr.SizeWindow = XCreateWindow(dpy, Scr.Root, 0, 0, 1, 1, 0, Pdepth, InputOutput, Pvisual,
	                               CWBackPixel | CWBorderPixel | CWColormap, &attr);
	resize_geometry_window();
}

int main(int argc, char **argv)
{
	startup_options opts = {0, -1, 0, -1, -1, -1, -1, -1, -1, -1};

	// 1, 2: a clean descriptor table with the three standard streams open.
	tarqlib_init_max_fd();
	// one system call where the kernel has it, else one per descriptor
	if (tarqlib_max_fd > 3 && close_range(3, (unsigned)tarqlib_max_fd - 1, 0) != 0)
	{
		for (int fd = 3; fd < tarqlib_max_fd; fd++)
			close(fd);
	}
	reopen_fd(0, "rb", stdin);
	reopen_fd(1, "wb", stdout);
	reopen_fd(2, "wb", stderr);

	// 3
	memset((void *)&Scr, 0, sizeof(Scr));
	g_argv = (char **)safemalloc((argc + 5) * (int)sizeof(char *));
	for (int i = 0; i < argc; i++)
		g_argv[i] = argv[i];
	g_argv[argc] = NULL;
	g_argc = argc;

	// 4 to 7
	TlocaleInit(LC_CTYPE, "", "", "tarq");
	TGettextInit("tarq", TARQ_LOCALEDIR, "tarq");
	setVersionInfo();
	setup_environment();

	// 8
	int status = parse_command_line(argc, g_argv, &opts);
	if (status >= 0)
		exit(status);
	colorLimitop.color_limit = opts.color_limit;
	colorLimitop.strict = opts.strict;
	colorLimitop.allocate = opts.allocate;
	colorLimitop.not_dynamic = opts.not_dynamic;
	colorLimitop.use_named_table = opts.use_named_table;

	// 9 to 11
	InstallSignals();
	open_display(&opts);
	atexit(catch_exit);
	master_pid = getpid();
	if (!opts.do_force_single_screen)
	{
		fork_screen_processes();
		// A restart of any of the processes re-executes it for the one screen its DISPLAY names.
		g_argv[g_argc] = (char *)"-s";
		g_argv[g_argc + 1] = NULL;
	}

	// 12 to 15
	TScreenInit(dpy);
	x_fd = XConnectionNumber(dpy);
	if (fcntl(x_fd, F_SETFD, FD_CLOEXEC) == -1)
	{
		tarq_msg(ERR, "main", "close-on-exec failed");
		exit(1);
	}
	export_display();
	Scr.Root = (Scr.screen < (unsigned long)ScreenCount(dpy)) ? RootWindow(dpy, Scr.screen) : None;
	if (Scr.Root == None)
	{
		tarq_msg(ERR, "main", "Screen %d is not a valid screen", (int)Scr.screen);
		exit(1);
	}
	count_queued_events();

	// 16 to 20: drawing visual, colours, extensions.
	choose_visual(&opts);
	PictureSetupWhiteAndBlack();
	PictureSaveTarqVisual();
	Scr.ColorLimit = 0;
	PUseDynamicColors = 0;
	Scr.ColorLimit = PictureInitColors(0, 1, &colorLimitop, 1, 1);
	TShapeInit(dpy);
	count_queued_shape_changes();
	TRenderInit(dpy);
	Scr.pscreen = ScreenOfDisplay(dpy, Scr.screen);
	Scr.use_backing_store = DoesBackingStore(Scr.pscreen);
	Scr.flags.do_save_under = DoesSaveUnders(Scr.pscreen);

	// 21 to 26
	InternUsefulAtoms();
	XChangeProperty(dpy, Scr.Root, _XA_MIT_PRIORITY_COLORS, XA_CARDINAL, 32, PropModeReplace, NULL, 0);
	Scr.TarqCursors = CreateStartupCursors(dpy);
	XDefineCursor(dpy, Scr.Root, Scr.TarqCursors[CRS_ROOT]);
	create_no_focus_window();
	frame_init();
	XFlush(dpy);
	if (debugging)
		sync_server(1);

	// 27 to 30: claim the screen; the pointer shows the watch until start-up completes.
	SetupICCCM2(opts.replace_wm);
	XSetIOErrorHandler(CatchFatal);
	claim_root();
	CreateOtherCursors(dpy);
	XGrabPointer(dpy, Scr.Root, False, 0, GrabModeAsync, GrabModeAsync, None, XCreateFontCursor(dpy, XC_watch),
	             CurrentTime);

	// 31 to 37
	detect_restart();
	const char *hostdisplay = getenv("HOSTDISPLAY");
	// The display name becomes part of a file name: a '/' in it must not lead into another directory.
	std::string host_part = hostdisplay ? hostdisplay : "";
	std::replace(host_part.begin(), host_part.end(), '/', '_');
	restart_state_filename = safestrdup((std::string(tarq_userdir) + "/.ts-restart-" + host_part).c_str());
	// A restart reads (and at the end of start-up removes) its own file, never a file named by -restore.
	if (Restarting)
	{
		free(state_filename);
		state_filename = safestrdup(restart_state_filename);
	}
	LoadWindowStates(state_filename);
	InitVariables();
	if (opts.visualClass != -1 || opts.visualId != -1)
	{
		Scr.TarqRoot.wins.client = Scr.NoFocusWin;
		Scr.TarqRoot.number_cmap_windows = 1;
		Scr.TarqRoot.cmap_windows = (Window *)safemalloc((int)sizeof(Window));
		Scr.TarqRoot.cmap_windows[0] = Scr.NoFocusWin;
	}
	InitEventHandlerJumpTable();
	static char gray_bits[] = {0x02, 0x01};
	Scr.gray_bitmap = XCreateBitmapFromData(dpy, Scr.Root, gray_bits, 2, 2);
	EWMH_Init();
	ReadingStartupConfig = 1;
	SetRCDefaults();
	flush_window_updates();
	simplify_style_list();

	// 38 to 40
	read_configuration();
	ReadingStartupConfig = 0;

	// 41 to 44
	if (Pdepth < 2)
		create_gray_pixmaps();
	create_size_window();
	initPanFrames();
	MyXGrabServer(dpy);
	checkPanFrames();
	MyXUngrabServer(dpy);
	CoerceEnterNotifyOnCurrentWindow();
	SessionInit();
	GNOME_Init();
	// after the root's changes are selected: a change from now on is read again when it comes
	client_resources_init();
	drop_unused_property_changes();

	// 45
	HandleEvents();
	switch (tarqRunState)
	{
	case TARQ_RUNSTATE_QUIT:
		Done(0, NULL);
	case TARQ_RUNSTATE_RESTART:
		Done(1, "");
	default:
		break;
	}
	exit(0);
}
