// Layout saver module: writes ~/new.xinitrc, a start script that starts the running programs again in their places, then tarq.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "Module.h"
#include "SavedCommand.h"
#include "vpacket.h"

namespace {

int fd[2];
Display *dpy;
std::string name;
long Vx, Vy;
int ScreenWidth, ScreenHeight;
std::vector<SavedWindow> windows; // newest first

void DeadPipe(int)
{
	_exit(0);
}

bool known(unsigned long id)
{
	for (const SavedWindow &w : windows)
	{
		if (w.id == id)
		{
			return true;
		}
	}
	return false;
}

[[noreturn]] void do_save(void)
{
	std::string text;
	for (const SavedWindow &w : windows)
	{
		std::vector<std::string> words = saved_command_words(dpy, (Window)w.id);
		std::string line;
		if (saved_command_line(words, saved_geometry(w, Vx, Vy, ScreenWidth, ScreenHeight), w.iconified, false,
				&line))
		{
			text += line;
		}
	}
	text += "tarq\n";
	exit(saved_write_home_file("new.xinitrc", text, name.c_str()) ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
	ModuleArgs *module = ParseModuleArgs(argc, argv, 0);
	if (!module)
	{
		fprintf(stderr, "TarqSave Version %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	name.assign(module->name, module->namelen);
	fd[0] = module->to_tarq;
	fd[1] = module->from_tarq;
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s: can't open display %s\n", name.c_str(), XDisplayName(nullptr));
		exit(1);
	}
	ScreenWidth = DisplayWidth(dpy, DefaultScreen(dpy));
	ScreenHeight = DisplayHeight(dpy, DefaultScreen(dpy));
	signal(SIGPIPE, DeadPipe);
	SendText(fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(fd);
	for (;;)
	{
		TarqPacket *p = ReadTarqPacket(fd[1]);
		if (!p)
		{
			exit(0);
		}
		if (p->type == M_NEW_PAGE)
		{
			Vx = (long)p->body[0];
			Vy = (long)p->body[1];
		}
		else if (p->type == M_CONFIGURE_WINDOW)
		{
			if (p->body[CWP_W / 8] != 0 && !known(p->body[CWP_W / 8]))
			{
				windows.insert(windows.begin(), saved_window_from_packet(p->body));
			}
		}
		else if (p->type == M_END_WINDOWLIST)
		{
			do_save();
		}
	}
}
