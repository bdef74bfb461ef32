// Test module built on the module library alone: reports what the library gives it on standard error as "probe: ..." lines.
//
// User arguments: <mode> [commands...]. Modes:
//   config    prints "probe: line <text>" per configuration line and "probe: end", then serves packets
//   serve     only serves packets
//   sync      serves packets with M_STRING in the sync mask, unlocking after each
//   graphics  sets up graphics, prints "probe: visual <id> depth <n> cmap <id> default <0|1> env <TARQ_VISUALID>",
//             maps a window on that visual and prints "probe: mapped"
// Serving: first the masks, "Send_Reply ready" and the commands of the arguments are sent; then
// M_STRING and MX_REPLY packets are printed as "probe: string <text>" / "probe: reply <text>".
// Texts of M_STRING:
//   say <text>  sends <text> as a command       long  sends a 1001-byte command, then "Echo alive"
//   quit        sends the quit notification; at the end of the pipe "probe: eof" and exit 0
//   exec <text> sends the start command <text> through the session wrapper routine, then
//               prints "probe: sm <its SESSION_MANAGER>"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <X11/Xlib.h>

#include "Module.h"
#include "PictureBase.h"
#include "tsm.h"

namespace {

int fd[2];
ModuleArgs *args;

void say(const std::string &text)
{
	std::string line = "probe: " + text + "\n";
	fputs(line.c_str(), stderr);
	fflush(stderr);
}

void serve(bool sync)
{
	SetMessageMask(fd, M_STRING);
	SetMessageMask(fd, MX_REPLY);
	if (sync)
	{
		SetSyncMask(fd, M_STRING);
	}
	SendText(fd, "Send_Reply ready", 0);
	for (int i = 1; i < args->user_argc; i++)
	{
		SendText(fd, args->user_argv[i], 0);
	}
	bool quitting = false;
	for (;;)
	{
		TarqPacket *p = ReadTarqPacket(fd[1]);
		if (p == nullptr)
		{
			tsm_close();
			say("eof");
			exit(0);
		}
		std::string text = p->size > 7 ? (const char *)&p->body[3] : "";
		if (p->type == MX_REPLY)
		{
			say("reply " + text);
			continue;
		}
		if (p->type != M_STRING)
		{
			continue;
		}
		say("string " + text);
		if (quitting)
		{
			continue;
		}
		if (text.rfind("say ", 0) == 0)
		{
			SendText(fd, text.c_str() + 4, 0);
		}
		else if (text.rfind("exec ", 0) == 0)
		{
			tsm_send_start_command(fd, args->name, text.c_str() + 5);
			const char *sm = getenv("SESSION_MANAGER");
			say(std::string("sm ") + (sm ? sm : "(unset)"));
		}
		else if (text == "long")
		{
			SendText(fd, std::string(1001, 'x').c_str(), 0);
			SendText(fd, "Echo alive", 0);
		}
		if (text == "quit")
		{
			quitting = true;
			SendQuitNotification(fd);
		}
		else if (sync)
		{
			SendUnlockNotification(fd);
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	args = ParseModuleArgs(argc, argv, 1);
	if (args == nullptr)
	{
		fprintf(stderr, "probe should only be executed by tarq!\n");
		return 1;
	}
	fd[0] = args->to_tarq;
	fd[1] = args->from_tarq;
	std::string mode = args->user_argc > 0 ? args->user_argv[0] : "serve";
	if (mode == "config")
	{
		std::string match = std::string("*") + args->name;
		InitGetConfigLine(fd, &match[0]);
		char *line;
		for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
		{
			std::string l = line;
			while (!l.empty() && l.back() == '\n')
			{
				l.pop_back();
			}
			say("line " + l);
		}
		say("end");
	}
	else if (mode == "graphics")
	{
		Display *dpy = XOpenDisplay(nullptr);
		if (dpy == nullptr)
		{
			say("no display");
			return 1;
		}
		tlib_init_graphics(dpy);
		char buf[128];
		const char *env = getenv("TARQ_VISUALID");
		snprintf(buf, sizeof(buf), "visual 0x%lx depth %u cmap 0x%lx default %d env %s",
			XVisualIDFromVisual(Pvisual), Pdepth, (unsigned long)Pcmap, Pdefault, env ? env : "(unset)");
		say(buf);
		XSetWindowAttributes attr;
		attr.colormap = Pcmap;
		attr.border_pixel = 0;
		attr.background_pixel = 0;
		attr.override_redirect = True;
		Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 20, 20, 0, (int)Pdepth, InputOutput, Pvisual,
			CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attr);
		XMapWindow(dpy, w);
		XSync(dpy, False);
		say("mapped");
		XDestroyWindow(dpy, w);
		XCloseDisplay(dpy);
	}
	serve(mode == "sync");
	return 0;
}
