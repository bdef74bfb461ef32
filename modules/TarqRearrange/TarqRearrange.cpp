// Tile and cascade module: collects the windows of the current screen, moves them one at a time into a grid or a cascade, and exits.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <string>

#include "Module.h"
#include "TScreen.h"
#include "rearrange.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

int fd[2];
int fd_width;
Display *dpy;
FILE *console = stderr;
const char *MyName = "TarqRearrange";
unsigned long marker_count;

void DeadPipe(int)
{
	_exit(0);
}

// The next packet from the window manager; at the end of the pipe the module's work is over.
TarqPacket *next_packet(void)
{
	fd_set in;
	FD_ZERO(&in);
	FD_SET(fd[1], &in);
	tarqSelect(fd_width, &in, nullptr, nullptr, nullptr);
	TarqPacket *p = ReadTarqPacket(fd[1]);
	if (!p)
	{
		exit(0);
	}
	return p;
}

bool client_viewable(Window w)
{
	XWindowAttributes a;
	return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

// Reads the window list, keeping the windows that pass the filter.
void get_windows(const RearrangeSettings &s, WindowList *list)
{
	for (;;)
	{
		TarqPacket *p = next_packet();
		if (p->type == M_END_WINDOWLIST)
		{
			return;
		}
		if (p->type != M_CONFIGURE_WINDOW)
		{
			fprintf(console, "%s: internal inconsistency: unknown message 0x%08x\n", MyName, (unsigned)p->type);
			return;
		}
		const unsigned long *body = p->body;
		if (is_suitable_window(s, body, client_viewable((Window)body[CWP_W / 8])))
		{
			const char *b = (const char *)body;
			uint16_t th, bw;
			memcpy(&th, b + CWP_TITLE_HEIGHT, 2);
			memcpy(&bw, b + CWP_BORDER_WIDTH, 2);
			list->insert(body[CWP_FRAME / 8], (short)th, (short)bw, body[CWP_FRAME_WIDTH / 8],
				body[CWP_FRAME_HEIGHT / 8]);
		}
	}
}

// Moves one window and waits until the window manager has carried the move out: its configure packet, or the
// answer to a Send_Reply sent after the commands (a move to where the window already is, or one the window
// manager refuses, sends no configure packet).
void arrange_one(const RearrangeSettings &s, const Placement &pl)
{
	SendText(fd, move_command(s, pl).c_str(), pl.win->frame);
	if (s.raise_window)
	{
		SendText(fd, "Raise", pl.win->frame);
	}
	char marker[64];
	snprintf(marker, sizeof(marker), "%s done %lu", MyName, ++marker_count);
	SendText(fd, (std::string("Send_Reply ") + marker).c_str(), 0);
	for (;;)
	{
		TarqPacket *p = next_packet();
		if (p->type == M_CONFIGURE_WINDOW && p->body[CWP_FRAME / 8] == pl.win->frame)
		{
			return;
		}
		if (p->type == MX_REPLY && p->size > 7 && strcmp((const char *)&p->body[3], marker) == 0)
		{
			return;
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	FILE *c = fopen("/dev/console", "w");
	if (c)
	{
		console = c;
	}
	ModuleArgs *module = ParseModuleArgs(argc, argv, 0);
	if (!module)
	{
		fprintf(stderr, "TarqRearrange: module should be executed by tarq only\n");
		exit(255);
	}
	std::string name(module->name, module->namelen);
	MyName = name.c_str();
	fd[0] = module->to_tarq;
	fd[1] = module->from_tarq;
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(console, "%s: couldn't open display %s\n", MyName, XDisplayName(nullptr));
		exit(255);
	}
	signal(SIGPIPE, DeadPipe);
	TScreenInit(dpy);
	fd_width = GetFdWidth();

	std::string match = "*" + name;
	InitGetConfigLine(fd, &match[0]);
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		if (strncasecmp(line, "XineramaConfig", 14) == 0)
		{
			TScreenConfigureModule(line + 14);
		}
	}
	RearrangeSettings s;
	TScreenGetScrRect(nullptr, TSCREEN_CURRENT, &s.dx, &s.dy, &s.dwidth, &s.dheight);
	s.tile = choose_tile_mode(MyName, module->user_argc, module->user_argv);
	s.resize = s.tile ? 1 : 0;
	parse_arguments(&s, module->user_argc, module->user_argv, MyName, console);

	SetMessageMask(fd, M_CONFIGURE_WINDOW | M_END_WINDOWLIST);
	SetMessageMask(fd, MX_REPLY);
	if (s.tile)
	{
		if (s.maxx == s.dx)
		{
			s.maxx = s.dx + s.dwidth;
		}
		if (s.maxy == s.dy)
		{
			s.maxy = s.dy + s.dheight;
		}
	}
	SendText(fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(fd);

	WindowList list;
	get_windows(s, &list);
	if (list.wins_count > 0)
	{
		std::vector<window_item *> order = list.ordered(s.reversed);
		for (const Placement &pl : s.tile ? tile_windows(s, order) : cascade_windows(s, order))
		{
			arrange_one(s, pl);
		}
	}
	if (console != stderr)
	{
		fclose(console);
	}
	XCloseDisplay(dpy);
	return 0;
}
