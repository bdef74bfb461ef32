// Proxy module start-up, main loop, packet and text-command dispatch, proxy window events and the X error report.
#include <X11/Xlib.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <unistd.h>

#include <string>

#include "Colorset.h"
#include "Graphics.h"
#include "Module.h"
#include "Parse.h"
#include "Proxy.h"
#include "TEvent.h"
#include "XError.h"
#include "tarqsys.h"

int fd[2] = {-1, -1};
char *MyName = nullptr;
Display *dpy = nullptr;
int screen = 0;
Window rootWindow = None;
GC miniIconGC, fg_gc, hi_gc, sh_gc;
TlocaleFont *Ffont = nullptr, *Ffont_small = nullptr;
int deskNumber = 0;
Window focusWindow = 0;
int mousex = 0, mousey = 0;
int are_windows_shown = 0, watching_modifiers = 0, watched_modifiers = 0;

namespace {

int x_fd = -1, fd_width = 0;
int reshuffle_requested = 0;
XErrorHandler oldErrorHandler = nullptr;
XIOErrorHandler oldIOErrorHandler = nullptr;

int myXErrorHandler(Display *display, XErrorEvent *error)
{
	char code[32], name[256];
	snprintf(code, sizeof(code), "%d", error->request_code);
	XGetErrorDatabaseText(display, "XRequest", code, "UNKNOWN", name, sizeof(name));
	fprintf(stderr, "non-fatal X error as follows, display %p op %d:%d \"%s\" serial %u error %d\n", (void *)display,
		error->request_code, error->minor_code, name, (unsigned)error->serial, error->error_code);
	// A client window that has just gone is a harmless race; anything else ends test builds.
	if (error->error_code != BadWindow && error->error_code != BadDrawable)
	{
		terror_unexpected_error(display, error, MyName);
	}
	return 0;
}

int myXIOErrorHandler(Display *display)
{
	fprintf(stderr, "fatal IO Error on display %p\n", (void *)display);
	return oldIOErrorHandler ? oldIOErrorHandler(display) : 0;
}

// A text command: its first word, and what it does with the context window's record.
struct TextCommand
{
	const char *word;
	void (*run)(Window context, ProxyWindow *record, const char *rest);
	int relayout;
	int isolation_check;
};

void cmd_next(Window, ProxyWindow *, const char *)
{
	NextPrevProxy(1);
}
void cmd_prev(Window, ProxyWindow *, const char *)
{
	NextPrevProxy(0);
}
void cmd_circulate(Window, ProxyWindow *, const char *rest)
{
	if (!are_windows_shown)
	{
		StartProxies();
	}
	std::string text = rest;
	text += ' ';
	text += self_text("Mark");
	send_pipe_to_tarq(text.c_str(), selectProxy ? selectProxy->window : focusWindow);
}
void cmd_show(Window, ProxyWindow *, const char *)
{
	StartProxies();
}
void cmd_hide(Window, ProxyWindow *, const char *)
{
	SelectProxy();
}
void cmd_showtoggle(Window, ProxyWindow *, const char *)
{
	if (are_windows_shown)
	{
		SelectProxy();
	}
	else
	{
		StartProxies();
	}
}
void cmd_abort(Window, ProxyWindow *, const char *)
{
	AbortProxies();
}
void cmd_mark(Window context, ProxyWindow *record, const char *)
{
	focusWindow = context;
	MarkProxy(record);
}
void cmd_resolve(Window, ProxyWindow *, const char *)
{
	waiting_to_config = 0;
	pending_do = 0;
	ResolvePendingWindows();
}
void cmd_stamp(Window context, ProxyWindow *record, const char *rest)
{
	waiting_to_stamp = 0;
	int x, y, w, h;
	if (record && sscanf(rest, "%d %d %d %d", &x, &y, &w, &h) == 4 && w != 0 && h != 0)
	{
		StoreStamp(context, x, y, w, h);
	}
}
void cmd_undo(Window, ProxyWindow *, const char *)
{
	UndoStamp();
}
void cmd_redo(Window, ProxyWindow *, const char *)
{
	RedoStamp();
}
void cmd_previsolated(Window, ProxyWindow *record, const char *)
{
	RotateIsolated(record, -1);
}
void cmd_nextisolated(Window, ProxyWindow *record, const char *)
{
	RotateIsolated(record, 1);
}
void cmd_softtoggle(Window, ProxyWindow *record, const char *)
{
	if (!record)
	{
		return;
	}
	record->flags.is_soft = record->group ? !record->flags.is_soft : 0;
	DrawProxyBackground(record);
	DrawWindow(record);
}
void cmd_isolatetoggle(Window, ProxyWindow *record, const char *)
{
	if (!record)
	{
		return;
	}
	record->flags.is_isolated = record->group ? !record->flags.is_isolated : 0;
	IsolateGroup(record, record->flags.is_isolated);
	DrawProxyBackground(record);
	DrawWindow(record);
}

const TextCommand text_commands[] = {
	{"Next", cmd_next, 0, 0},
	{"Prev", cmd_prev, 0, 0},
	{"Circulate", cmd_circulate, 0, 0},
	{"Show", cmd_show, 0, 0},
	{"Hide", cmd_hide, 0, 0},
	{"ShowToggle", cmd_showtoggle, 0, 0},
	{"Abort", cmd_abort, 0, 0},
	{"Mark", cmd_mark, 0, 0},
	{"Resolve", cmd_resolve, 1, 0},
	{"Stamp", cmd_stamp, 1, 0},
	{"Undo", cmd_undo, 1, 0},
	{"Redo", cmd_redo, 1, 0},
	{"PrevIsolated", cmd_previsolated, 0, 0},
	{"NextIsolated", cmd_nextisolated, 0, 0},
	{"SoftToggle", cmd_softtoggle, 0, 1},
	{"IsolateToggle", cmd_isolatetoggle, 1, 1},
};

void run_text(Window context, const char *text)
{
	while (*text == ' ' || *text == '\t')
	{
		text++;
	}
	const char *e = text;
	while (*e && *e != ' ' && *e != '\t' && *e != '\n')
	{
		e++;
	}
	std::string word(text, (size_t)(e - text));
	while (*e == ' ' || *e == '\t')
	{
		e++;
	}
	for (const TextCommand &c : text_commands)
	{
		if (strcasecmp(word.c_str(), c.word) == 0)
		{
			ProxyWindow *record = context ? FindProxy(context) : nullptr;
			c.run(context, record, e);
			if (c.relayout)
			{
				reshuffle_requested = 1;
			}
			if (c.isolation_check)
			{
				IsolateCheck(context ? FindProxy(context) : nullptr, 0);
			}
			return;
		}
	}
}

bool keeps_raise_marks(unsigned long type)
{
	return type == M_RAISE_WINDOW || type == M_LOWER_WINDOW || type == M_RESTACK || type == M_FOCUS_CHANGE ||
		type == M_ICON_NAME || type == M_MINI_ICON || type == M_STRING;
}

void set_name(char **slot, TarqPacket *packet)
{
	free(*slot);
	*slot = strdup((char *)&packet->body[3]);
}

} // namespace

void send_command_to_tarq(const char *command, Window w)
{
	if (command && *command)
	{
		SendText(fd, command, w);
	}
}

void send_pipe_to_tarq(const char *commands, Window w)
{
	if (commands && *commands)
	{
		SendTarqPipe(fd, commands, w);
	}
}

std::string self_text(const char *text)
{
	return std::string("SendToModule ") + (MyName ? MyName : "TarqProxy") + " " + text;
}

void ProcessMessage(TarqPacket *packet)
{
	reshuffle_requested = 0;
	unsigned long type = packet->type;
	unsigned long *body = packet->body;
	if (!keeps_raise_marks(type))
	{
		ClearRaised();
	}
	ProxyWindow *record = (type == M_STRING || type == M_ADD_WINDOW || type == M_CONFIGURE_WINDOW)
		? nullptr
		: FindProxy((Window)body[0]);
	switch (type)
	{
	case M_NEW_PAGE:
		deskNumber = (int)body[2];
		ReshuffleWindows();
		break;
	case M_NEW_DESK:
		if ((int)body[0] != deskNumber)
		{
			deskNumber = (int)body[0];
			reshuffle_requested = 1;
		}
		break;
	case M_RAISE_WINDOW:
		RaiseLowerGroup((Window)body[0], 1);
		break;
	case M_LOWER_WINDOW:
		RaiseLowerGroup((Window)body[0], 0);
		break;
	case M_FOCUS_CHANGE:
		focusWindow = (Window)body[0];
		if (focusWindow)
		{
			last_rotation_instigator = nullptr;
		}
		if (showOnly != PROXY_SHOWONLY_ALL && !selectProxy)
		{
			reshuffle_requested = 1;
		}
		break;
	case M_DESTROY_WINDOW:
		DestroyWindow((Window)body[0]);
		break;
	case M_ICONIFY:
		IconifyWindow(record, 1);
		break;
	case M_DEICONIFY:
		IconifyWindow(record, 0);
		break;
	case M_WINDOW_NAME:
		if (record)
		{
			set_name(&record->name, packet);
			UpdateProxyGroup(record);
			UpdateProxyGroupForAll();
		}
		break;
	case M_ICON_NAME:
		if (record)
		{
			set_name(&record->iconname, packet);
			DrawProxyBackground(record);
			DrawWindow(record);
		}
		break;
	case M_CONFIG_INFO: {
		const char *t = (const char *)&body[3];
		while (*t == ' ' || *t == '\t')
		{
			t++;
		}
		if (strncasecmp(t, "Colorset", 8) == 0 && (t[8] == ' ' || t[8] == '\t'))
		{
			std::string rest = t + 8;
			int n = LoadColorset(&rest[0]);
			change_cset(n);
		}
		break;
	}
	case M_STRING:
		run_text((Window)body[0], (const char *)&body[3]);
		break;
	case M_MINI_ICON:
		if (record)
		{
			record->picture.width = (unsigned)body[3];
			record->picture.height = (unsigned)body[4];
			record->picture.depth = (unsigned)body[5];
			record->picture.picture = (Pixmap)body[6];
			record->picture.mask = (Pixmap)body[7];
			record->picture.alpha = (Pixmap)body[8];
			UpdateOneWindow(record);
		}
		break;
	case M_RESTACK:
		ReadStack(body, packet->size);
		break;
	case M_ADD_WINDOW:
	case M_CONFIGURE_WINDOW:
		ConfigureWindow(packet);
		break;
	default:
		break;
	}
	if (reshuffle_requested && are_windows_shown)
	{
		ReshuffleWindows();
	}
}

void DispatchEvent(XEvent *event)
{
	ProxyWindow *p = FindProxy(event->xany.window);
	switch (event->type)
	{
	case ButtonPress: {
		unsigned b = event->xbutton.button;
		if (p && b >= 1 && b <= 9)
		{
			int x = event->xbutton.x, y = event->xbutton.y;
			if (y < slotSpace + slotHeight)
			{
				int index = (x - slotSpace) / (slotWidth + slotSpace) + 1;
				int group = index - groupSlot + 1;
				if (index >= 0 && index < numSlots && slot_action_list[b - 1][index])
				{
					send_pipe_to_tarq(slot_action_list[b - 1][index], p->window);
				}
				if (group >= 1 && group <= groupCount)
				{
					SetGroup(p, p->group == group ? 0 : group);
					DrawProxyBackground(p);
					DrawWindow(p);
				}
			}
			else
			{
				send_pipe_to_tarq(action_list[PROXY_ACTION_CLICK + b - 1], p->window);
			}
		}
		mousex = event->xbutton.x_root;
		mousey = event->xbutton.y_root;
		break;
	}
	case MotionNotify:
		if (proxyMove && p)
		{
			char buf[96];
			snprintf(buf, sizeof(buf), "Silent Move w+%dp w+%dp", event->xmotion.x_root - mousex,
				event->xmotion.y_root - mousey);
			send_command_to_tarq(buf, p->window);
		}
		mousex = event->xmotion.x_root;
		mousey = event->xmotion.y_root;
		break;
	case EnterNotify:
		if (event->xcrossing.mode == NotifyNormal)
		{
			MarkProxy(p);
			enterProxy = p;
		}
		else if (event->xcrossing.mode == NotifyUngrab && p && p != selectProxy && p != enterProxy)
		{
			MarkProxy(p);
			enterProxy = p;
		}
		break;
	case Expose:
		if (p)
		{
			DrawWindow(p);
		}
		break;
	default:
		fprintf(stderr, "Unrecognized XEvent %d\n", event->type);
		break;
	}
}

namespace {

int My_XNextEvent(Display *display, XEvent *event)
{
	if (TPending(display))
	{
		TNextEvent(display, event);
		return 1;
	}
	fd_set in;
	FD_ZERO(&in);
	FD_SET(x_fd, &in);
	FD_SET(fd[1], &in);
	struct timeval tv = {0, 100000};
	if (tarqSelect(fd_width, &in, nullptr, nullptr, &tv) <= 0)
	{
		return 0;
	}
	if (FD_ISSET(x_fd, &in) && TPending(display))
	{
		TNextEvent(display, event);
		return 1;
	}
	if (FD_ISSET(fd[1], &in))
	{
		TarqPacket *packet = ReadTarqPacket(fd[1]);
		if (!packet)
		{
			exit(0);
		}
		ProcessMessage(packet);
	}
	return 0;
}

void Loop(void)
{
	for (;;)
	{
		XEvent event;
		if (My_XNextEvent(dpy, &event))
		{
			DispatchEvent(&event);
		}
		if (are_windows_shown && watching_modifiers)
		{
			if ((GetModifiers() & (unsigned)watched_modifiers) == 0)
			{
				watching_modifiers = 0;
				send_command_to_tarq(action_list[PROXY_ACTION_MODIFIER_RELEASE], 0);
			}
		}
		XFlush(dpy);
	}
}

} // namespace

int ProxyMain(int argc, char **argv)
{
	if (argc < 6)
	{
		fprintf(stderr, "TarqProxy should only be executed by tarq!\n");
		exit(1);
	}
	TlocaleInit(LC_CTYPE, "", "", "TarqProxy");
	const char *slash = strrchr(argv[0], '/');
	MyName = strdup(slash ? slash + 1 : argv[0]);
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	oldIOErrorHandler = XSetIOErrorHandler(myXIOErrorHandler);
	oldErrorHandler = XSetErrorHandler(myXErrorHandler);
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "can't open display\n");
		exit(1);
	}
	tlib_init_graphics(dpy);
	screen = DefaultScreen(dpy);
	rootWindow = RootWindow(dpy, screen);
	XGCValues gcv;
	gcv.plane_mask = AllPlanes;
	miniIconGC = tarqlib_XCreateGC(dpy, rootWindow, GCPlaneMask, &gcv);
	fg_gc = tarqlib_XCreateGC(dpy, rootWindow, GCPlaneMask, &gcv);
	hi_gc = tarqlib_XCreateGC(dpy, rootWindow, GCPlaneMask, &gcv);
	sh_gc = tarqlib_XCreateGC(dpy, rootWindow, GCPlaneMask, &gcv);
	x_fd = XConnectionNumber(dpy);
	fd_width = GetFdWidth();
	SetMessageMask(fd, M_NEW_PAGE | M_NEW_DESK | M_RAISE_WINDOW | M_LOWER_WINDOW | M_FOCUS_CHANGE |
		M_DESTROY_WINDOW | M_ICONIFY | M_DEICONIFY | M_WINDOW_NAME | M_ICON_NAME | M_CONFIG_INFO |
		M_END_CONFIG_INFO | M_STRING | M_MINI_ICON | M_RESTACK | M_ADD_WINDOW | M_CONFIGURE_WINDOW);
	parse_options();
	AllocStamps();
	Ffont = TlocaleLoadFont(dpy, font_name, MyName);
	if (!Ffont)
	{
		fprintf(stderr, "%s: Couldn't load font \"%s\". Exiting!\n", MyName, font_name ? font_name : "");
		exit(1);
	}
	if (Ffont->font)
	{
		XSetFont(dpy, fg_gc, Ffont->font->fid);
	}
	if (small_font_name)
	{
		Ffont_small = TlocaleLoadFont(dpy, small_font_name, MyName);
		if (!Ffont_small)
		{
			fprintf(stderr, "%s: Couldn't load small font \"%s\"\n", MyName, small_font_name);
		}
		else if (Ffont_small->font)
		{
			XSetFont(dpy, hi_gc, Ffont_small->font->fid);
		}
	}
	send_command_to_tarq("Send_WindowList", 0);
	SendFinishedStartupNotification(fd);
	Loop();
	return 0;
}
