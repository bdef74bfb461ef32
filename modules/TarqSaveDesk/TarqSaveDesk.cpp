// Desk saver module: writes ~/.tarq2desk, a start function that starts the running programs again on their desks and in their places.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <string>
#include <vector>

#include "Module.h"
#include "SavedCommand.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

int fd[2];
Display *dpy;
std::string name;
long CurDesk = 1, Vx, Vy;
int ScreenWidth, ScreenHeight;
// newest first, as the windows were reported in reverse
std::vector<SavedWindow> windows;

void DeadPipe(int)
{
	_exit(0);
}

SavedWindow *find(unsigned long id)
{
	for (SavedWindow &w : windows)
	{
		if (w.id == id)
		{
			return &w;
		}
	}
	return nullptr;
}

struct Writer
{
	std::string text = "AddToFunc InitFunction";
	long last_desk = -1;
	bool first = true;

	const char *prefix()
	{
		const char *p = first ? "" : "+";
		first = false;
		return p;
	}
	void desk_entry(long desk)
	{
		char buf[64];
		snprintf(buf, sizeof(buf), "\t\"I\" Desk 0 %ld\n", desk);
		text += prefix();
		text += buf;
		last_desk = desk;
	}
	void window_entry(const SavedWindow &w, bool with_wait)
	{
		std::vector<std::string> words = saved_command_words(dpy, (Window)w.id);
		std::string line;
		if (!saved_command_line(words, saved_geometry(w, Vx, Vy, ScreenWidth, ScreenHeight), w.iconified, true,
				&line))
		{
			return;
		}
		if (w.desk != last_desk)
		{
			desk_entry(w.desk);
		}
		text += prefix();
		text += "\t\t\"I\" Exec " + line;
		if (with_wait)
		{
			text += "+\t\t\"I\" Wait " + saved_wait_pattern(w.has_name ? w.name : words[0]) + "\n";
		}
	}
};

[[noreturn]] void do_save(void)
{
	Writer out;
	long max_desk = 0;
	for (const SavedWindow &w : windows)
	{
		max_desk = w.desk > max_desk ? w.desk : max_desk;
	}
	for (long d = 0; d <= max_desk; d++)
	{
		for (const SavedWindow &w : windows)
		{
			if (w.desk == d && w.desk != CurDesk)
			{
				out.window_entry(w, true);
			}
		}
	}
	for (const SavedWindow &w : windows)
	{
		if (w.desk == CurDesk)
		{
			out.window_entry(w, false);
		}
	}
	if (out.last_desk != CurDesk)
	{
		out.desk_entry(CurDesk);
	}
	exit(saved_write_home_file(".tarq2desk", out.text, name.c_str()) ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
	ModuleArgs *module = ParseModuleArgs(argc, argv, 0);
	if (!module)
	{
		fprintf(stderr, "TarqSaveDesk Version %s should only be executed by tarq!\n", TARQ_VERSION);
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
		switch (p->type)
		{
		case M_NEW_PAGE:
			Vx = (long)p->body[0];
			Vy = (long)p->body[1];
			break;
		case M_NEW_DESK:
			CurDesk = (long)p->body[0];
			break;
		case M_CONFIGURE_WINDOW:
			if (p->body[CWP_W / 8] != 0 && !find(p->body[CWP_W / 8]))
			{
				windows.insert(windows.begin(), saved_window_from_packet(p->body));
			}
			break;
		case M_WINDOW_NAME:
			if (SavedWindow *w = find(p->body[0]))
			{
				w->name = (const char *)&p->body[3];
				w->has_name = true;
			}
			break;
		case M_END_WINDOWLIST:
			do_save();
		default:
			break;
		}
	}
}
