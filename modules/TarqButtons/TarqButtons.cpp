// Button bar module: start-up (arguments, signals, display, graphics, the button tree, configuration and layout).
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "Module.h"
#include "Parse.h"
#include "TRender.h"
#include "Tlocale.h"
#include "XError.h"
#include "XUtil.h"
#include "button_tree.h"
#include "config.h"
#include "layout.h"
#include "safemalloc.h"
#include "tarqsys.h"

namespace {

int x_fd;
int fd_width;
// Set while a window's event mask is changed to take it, and whether that was refused.
int do_allow_bad_access = 0;
int was_bad_access = 0;
XErrorHandler oldErrorHandler;

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

int myErrorHandler(Display *dpy, XErrorEvent *event)
{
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
		sigaddset(&sigact.sa_mask, sig);
	}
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
		if (b->flags.b_Container ? has_active_look(b) : (b->flags.b_ActiveIcon || b->flags.b_ActiveTitle))
		{
			return true;
		}
	}
	return false;
}

} // namespace

int main(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqButtons");
	MyName = GetFileNameFromPath(argv[0]);
	install_signals();
	if (argc < 6 || argc > 10)
	{
		fprintf(stderr, "%s version %s should only be executed by tarq!\n", MyName, TARQ_VERSION);
		exit(1);
	}
	char *geometry = nullptr;
	parse_arguments(argc, argv, &geometry);
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);

	Dpy = XOpenDisplay(nullptr);
	if (!Dpy)
	{
		fprintf(stderr, "%s: Can't open display %s", MyName, XDisplayName(nullptr));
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
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);

	fprintf(stderr, "%s: bar window not available yet\n", MyName);
	exit(1);
}
