// Icon manager start-up, its wait over the X connection and the window manager's pipe, exit and the shared message and string helpers.
#include "iconman.h"

#include <errno.h>
#include <locale.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>

#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "safemalloc.h"
#include "tarqsys.h"

char *MyName = nullptr;
char *Module = nullptr;
int ModuleLen = 0;
int tarq_fd[2] = {-1, -1};
int x_fd = -1;
FILE *console = nullptr;
TlocaleWinString *TwinString = nullptr;

[[noreturn]] void ShutMeDown(int status)
{
	exit(status);
}

[[noreturn]] void DeadPipe(int)
{
	ShutMeDown(0);
}

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

void ConsoleMessage(const char *fmt, ...)
{
	FILE *out = console ? console : stderr;
	va_list args;
	fputs("TarqIconMan: ", out);
	va_start(args, fmt);
	vfprintf(out, fmt, args);
	va_end(args);
	fflush(out);
}

int OpenConsole(const char *path)
{
	if (path == nullptr)
	{
		console = stderr;
		return 1;
	}
	console = fopen(path, "w");
	if (console == nullptr)
	{
		fprintf(stderr, "%s: cannot open %s\n", MyName, path);
		return 0;
	}
	return 1;
}

void ConsoleDebug(int, const char *, ...)
{
}

char *copy_string(char **target, const char *src)
{
	free(*target);
	*target = src ? safestrdup(src) : nullptr;
	return *target;
}

void Free(void *p)
{
	if (p != nullptr)
		free(p);
}

void main_loop(void)
{
	fd_set readset;
	struct timeval tv = {60, 0};

	FD_ZERO(&readset);
	FD_SET(x_fd, &readset);
	FD_SET(tarq_fd[1], &readset);
	int width = (x_fd > tarq_fd[1] ? x_fd : tarq_fd[1]) + 1;
	while (!isTerminated)
	{
		fd_set ready = readset;
		// Events Xlib already holds would not wake the select.
		if (TPending(theDisplay))
		{
			xevent_loop();
		}
		// A flush also reads the events that arrived meanwhile into Xlib's queue, where the select cannot see them.
		XFlush(theDisplay);
		if (QLength(theDisplay) > 0)
		{
			continue;
		}
		struct timeval wait = tv;
		pacer_clamp(&manager_draws, &wait);
		int got = tarqSelect(width, &ready, nullptr, nullptr, &wait);
		if (got < 0)
		{
			if (!isTerminated)
				ConsoleMessage("Internal error with select: errno=%s\n", strerror(errno));
		}
		else
		{
			if (FD_ISSET(x_fd, &ready) || TPending(theDisplay))
				xevent_loop();
			if (FD_ISSET(tarq_fd[1], &ready))
				ReadTarqPipe();
		}
		draw_put_off_managers();
		int ms = (int)TTipsCheck(theDisplay);
		if (ms != 0)
		{
			tv.tv_sec = ms / 1000;
			tv.tv_usec = (ms % 1000) * 1000;
		}
		else
		{
			tv.tv_sec = 60;
			tv.tv_usec = 0;
		}
	}
}

int IconManMain(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqIconMan");
	OpenConsole(nullptr);
	init_globals();
	init_winlists();

	char *file_name = GetFileNameFromPath(argv[0]);
	MyName = file_name;
	if (argc > 6)
	{
		if (strcasecmp(argv[6], "Transient") == 0 || strcasecmp(argv[6], "-Transient") == 0)
		{
			globals.transient = 1;
			if (argc > 7)
				MyName = argv[7];
		}
		else
		{
			MyName = argv[6];
		}
	}
	if (MyName != file_name)
		free(file_name);
	ModuleLen = (int)strlen(MyName) + 1;
	Module = (char *)safemalloc(ModuleLen + 1);
	Module[0] = '*';
	strcpy(Module + 1, MyName);
	if (argc < 6)
	{
		fprintf(stderr, "%s version %s should only be executed by tarq!\n", MyName, TARQ_VERSION);
		exit(1);
	}
	tarq_fd[0] = atoi(argv[1]);
	tarq_fd[1] = atoi(argv[2]);
	// A listen-only start gives no packet pipe: without one nothing could ever be shown.
	if (tarq_fd[1] < 0)
	{
		ConsoleMessage("no packets to read from the window manager\n");
		exit(1);
	}
	init_display();

	struct sigaction sa = {};
	sa.sa_handler = TerminateHandler;
	sigemptyset(&sa.sa_mask);
	const int sigs[] = {SIGPIPE, SIGINT, SIGHUP, SIGTERM, SIGQUIT};
	for (int s : sigs)
		sigaddset(&sa.sa_mask, s);
	sa.sa_flags = SA_RESTART;
	for (int s : sigs)
		sigaction(s, &sa, nullptr);

	read_in_resources();
	TlocaleAllocateWinString(&TwinString);
	for (int i = 0; i < globals.num_managers; i++)
		X_init_manager(i);

	SetMessageMask(tarq_fd, M_NEW_PAGE | M_NEW_DESK | M_FOCUS_CHANGE | M_DESTROY_WINDOW | M_ICONIFY |
		M_DEICONIFY | M_WINDOW_NAME | M_ICON_NAME | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST |
		M_ICON_LOCATION | M_CONFIG_INFO | M_STRING | M_MINI_ICON | M_WINDOWSHADE | M_DEWINDOWSHADE |
		M_VISIBLE_NAME | M_SENDCONFIG | M_ADD_WINDOW | M_CONFIGURE_WINDOW);
	SetMessageMask(tarq_fd, MX_VISIBLE_ICON_NAME | MX_PROPERTY_CHANGE);
	SendText(tarq_fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(tarq_fd);
	SetSyncMask(tarq_fd, M_ICONIFY | M_DEICONIFY);
	SetNoGrabMask(tarq_fd, M_ICONIFY | M_DEICONIFY);
	main_loop();
	return 0;
}
