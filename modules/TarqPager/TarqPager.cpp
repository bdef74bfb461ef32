// Pager module process: start-up, the event-or-packet wait, the main loop and the exits.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include "Grab.h"
#include "Module.h"
#include "Parse.h"
#include "TEvent.h"
#include "Tlocale.h"
#include "pager.h"
#include "pager_args.h"
#include "safemalloc.h"
#include "tarqsys.h"

// Runs the pager process: main reads the arguments, creates the desk records, opens the display,
// loads the configuration, builds the windows and requests the window list before entering Loop.
// Loop alternates between X events, passed to DispatchEvent, and packets, passed to
// process_message. Termination signals only set a flag that Loop tests between waits. The start-up
// order matters, because each stage fills globals that later ones use.
char *MyName;
int fd[2];
int x_fd;
int fd_width;
Display *dpy;
int desk1, desk2, ndesks;
char fAlwaysCurrentDesk;
int is_transient;
int do_ignore_next_button_release;
int error_occured;

static void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

void DeadPipe(int nonsense)
{
	(void)nonsense;
	exit(0);
}

void ExitPager(void)
{
	// Only a transient pager grabs the pointer; the sync makes the server process the release
	// before the process ends.
	if (is_transient)
	{
		XUngrabPointer(dpy, CurrentTime);
		MyXUngrabServer(dpy);
		XSync(dpy, False);
	}
	XUngrabKeyboard(dpy, CurrentTime);
	exit(0);
}

// The next X event (1), or 0 after at most one packet was handled.
static int My_XNextEvent(Display *d, XEvent *event)
{
	static int miss_counter = 0;
	// Xlib may already hold events read from the socket earlier, and select would not report
	// those, so the queue is checked before waiting.
	if (TPending(d))
	{
		TNextEvent(d, event);
		return 1;
	}
	fd_set in_fdset;
	FD_ZERO(&in_fdset);
	FD_SET(x_fd, &in_fdset);
	FD_SET(fd[1], &in_fdset);
	// A wait interrupted by a signal also ends here, which lets Loop test isTerminated again.
	if (tarqSelect(fd_width, &in_fdset, NULL, NULL, NULL) <= 0)
	{
		return 0;
	}
	if (FD_ISSET(x_fd, &in_fdset))
	{
		if (TPending(d))
		{
			TNextEvent(d, event);
			miss_counter = 0;
			return 1;
		}
		// A readable X socket that yields no event counts as a miss. The 101st miss without such
		// an event in between ends the process, so a dead connection cannot keep the loop
		// spinning.
		if (++miss_counter > 100)
		{
			DeadPipe(0);
		}
	}
	if (FD_ISSET(fd[1], &in_fdset))
	{
		TarqPacket *packet = ReadTarqPacket(fd[1]);
		if (packet == NULL)
		{
			exit(0);
		}
		process_message(packet);
	}
	return 0;
}

static void Loop(void)
{
	XEvent event;
	while (!isTerminated)
	{
		if (My_XNextEvent(dpy, &event))
		{
			DispatchEvent(&event);
		}
		// After an X error the pager window is queried: if it is gone the process exits, otherwise
		// its current size is stored and the flag cleared.
		if (error_occured)
		{
			Window root;
			int x, y;
			unsigned border, depth, w, h;
			if (!XGetGeometry(dpy, Scr.Pager_w, &root, &x, &y, &w, &h, &border, &depth))
			{
				ExitPager();
			}
			window_w = (int)w;
			window_h = (int)h;
			error_occured = 0;
		}
	}
}

// Defaults of the colours and formats the configuration left unset.
static void default_string(char **s, const char *value)
{
	if (*s == NULL)
	{
		*s = safestrdup(value);
	}
}

int main(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqPager");
	MyName = GetFileNameFromPath(argv[0]);
	// With argc at 6 there are no user arguments, so the argc - 6 passed to pager_parse_args below
	// cannot be negative.
	if (argc < 6)
	{
		fprintf(stderr, "%s Version " TARQ_VERSION " should only be executed by tarq!\n", MyName);
		exit(1);
	}
	struct sigaction sigact;
	memset(&sigact, 0, sizeof(sigact));
	sigemptyset(&sigact.sa_mask);
	// The five signals are blocked while the handler runs, so one cannot interrupt the handling of
	// another.
	sigaddset(&sigact.sa_mask, SIGPIPE);
	sigaddset(&sigact.sa_mask, SIGTERM);
	sigaddset(&sigact.sa_mask, SIGQUIT);
	sigaddset(&sigact.sa_mask, SIGINT);
	sigaddset(&sigact.sa_mask, SIGHUP);
	sigact.sa_handler = TerminateHandler;
	sigaction(SIGPIPE, &sigact, NULL);
	sigaction(SIGTERM, &sigact, NULL);
	sigaction(SIGQUIT, &sigact, NULL);
	sigaction(SIGINT, &sigact, NULL);
	sigaction(SIGHUP, &sigact, NULL);

	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	fd_width = GetFdWidth();

	PagerArgs args;
	pager_parse_args(argc - 6, argv + 6, &args);
	is_transient = args.is_transient;
	do_ignore_next_button_release = args.is_transient;
	if (args.alias != NULL)
	{
		free(MyName);
		// The alias points into argv, so MyName gets its own copy.
		MyName = safestrdup(args.alias);
	}
	// A module started to listen only has no pipe to read from; a negative descriptor never goes into a select set.
	if (fd[1] < 0)
	{
		fprintf(stderr, "%s: no pipe to read packets from, exiting\n", MyName);
		exit(1);
	}
	fAlwaysCurrentDesk = (char)args.follow;
	desk1 = args.desk1;
	desk2 = args.desk2;
	// The range is inclusive: desks 2 to 5 make 4 records, with desk 2 at index 0. Follow mode
	// leaves both ends at 0 and gets one record.
	ndesks = desk2 - desk1 + 1;
	Desks = (DeskInfo *)calloc((size_t)ndesks, sizeof(DeskInfo));
	if (Desks == NULL)
	{
		fprintf(stderr, "%s: cannot allocate desk records\n", MyName);
		exit(1);
	}
	for (int i = 0; i < ndesks; i++)
	{
		char buf[32];
		snprintf(buf, sizeof(buf), "Desk %d", desk1 + i);
		Desks[i].label = safestrdup(buf);
		// 0 is a valid colorset number, so the zeroed record needs -1 to mean none.
		Desks[i].colorset = -1;
		Desks[i].highcolorset = -1;
		Desks[i].ballooncolorset = -1;
	}

	dpy = XOpenDisplay(NULL);
	if (dpy == NULL)
	{
		fprintf(stderr, "%s: can't open display %s\n", MyName, XDisplayName(NULL));
		exit(1);
	}
	x_fd = XConnectionNumber(dpy);
	tlib_init_graphics(dpy);
	Scr.screen = (unsigned long)DefaultScreen(dpy);
	Scr.Root = RootWindow(dpy, (int)Scr.screen);

	initialize_viz_pager();

	SetMessageMask(fd, 0x748cf3dbUL);
	SetMessageMask(fd, M_EXTENDED_MSG | 0x19UL);
	ParseOptions();

	if (is_transient)
	{
		Window junk_root, junk_child;
		int junk_x, junk_y;
		unsigned junk_mask;
		// This comes after ParseOptions, so the pointer position replaces any configured one; a
		// failed query falls back to 0, 0.
		if (!TQueryPointer(dpy, Scr.Root, &junk_root, &junk_child, &window_x, &window_y, &junk_x, &junk_y,
			    &junk_mask))
		{
			window_x = 0;
			window_y = 0;
		}
		usposition = 1;
		xneg = 0;
		yneg = 0;
	}

	default_string(&PagerFore, "black");
	default_string(&PagerBack, "white");
	// HilightC copies PagerFore, which therefore needs its own default first.
	default_string(&HilightC, PagerFore);
	default_string(&WindowLabelFormat, "%i");
	default_string(&BalloonBorderColor, "black");
	default_string(&BalloonFormatString, "%i");

	initialize_pager();
	SendText(fd, "Send_WindowList", 0);

	if (is_transient)
	{
		XSync(dpy, False);
		int have_pointer = 0, have_keyboard = 0;
		// Up to 50 attempts with 20 ms pauses give about one second. A grab that succeeded is kept
		// while the other is retried.
		for (int i = 0; i < 50 && !(have_pointer && have_keyboard) && !isTerminated; i++)
		{
			if (!have_pointer &&
				XGrabPointer(dpy, Scr.Root, True,
					ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
						PointerMotionMask | ButtonMotionMask,
					GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
			{
				have_pointer = 1;
			}
			if (!have_keyboard &&
				XGrabKeyboard(dpy, Scr.Root, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess)
			{
				have_keyboard = 1;
			}
			if (!(have_pointer && have_keyboard))
			{
				// The window manager holds the pointer while the button that started the pager is down:
				// the attempts are counted from its release.
				Window junk_root, junk_child;
				int junk;
				unsigned held = 0;
				if (!have_pointer &&
					TQueryPointer(dpy, Scr.Root, &junk_root, &junk_child, &junk, &junk, &junk, &junk, &held) &&
					(held & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0)
				{
					// This cancels the loop's increment, so waiting for the release uses up no
					// attempt; a termination signal still ends the wait.
					i--;
				}
				usleep(20000);
			}
		}
		// Only the pointer is required; the pager goes on without the keyboard grab.
		if (!have_pointer)
		{
			XBell(dpy, 0);
			fprintf(stderr, "%s: could not grab pointer in transient mode. exiting.\n", MyName);
			exit(1);
		}
		XSync(dpy, False);
	}

	SendFinishedStartupNotification(fd);
	Loop();
	return 0;
}
