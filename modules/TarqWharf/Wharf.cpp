// Dock start-up, the grid and its windows, the wait for input, event dispatch and the end of the program.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <algorithm>

#include "Colorset.h"
#include "Strings.h"
#include "safemalloc.h"
#include "TEvent.h"
#include "TScreen.h"
#include "Wharf.h"
#include "XError.h"
#include "tarqsys.h"

button_info Buttons[NUMBER_OF_BUTTONS];
folder_info Folders[MAX_FOLDERS];
char *MyName;
int fd[2];
Display *dpy;
int x_fd, fd_width;
int num_buttons, num_folders, num_folderbuttons = MAX_BUTTONS;
int num_rows, num_columns, ROWS;
int BUTTONWIDTH, BUTTONHEIGHT;
int TextureType = TEXTURE_NONE, MaxColors = 16;
int FromColor[3] = {0x4000, 0x4000, 0x4000}, ToColor[3] = {0x8000, 0x8000, 0x8000};
Pixel BgColor;
char *BgPixmapFile;
int global_colorset = -1;
char *imagePath;
int Pushable = 1, PushStyle, NoBorder, ForceSize;
int AnimationStyle, AnimateMain, AnimationDir = DIR_LEFT;
int Withdrawn;
int Width, Height;
int CurrentButton = -1, Pushed, ready;
unsigned int lock_mods[256];
Window main_win, Root;
int screen, display_width, display_height;
GC NormalGC, HiReliefGC, HiInnerGC, MaskGC;
Pixel back_pix, fore_pix, light_grey;
XSizeHints mysizehints;
wharf_geometry geometry = {-100000, -100000, -1, -1, 0, NorthWestGravity};
int TOTHEFOLDER = -1;
volatile int pipe_broken;

static_assert(WHARF_MESSAGE_MASK == 0x80d7402UL, "dock message mask");

namespace {

Atom wm_del_win, wm_protocols;
int miss_counter;

void sigpipe_handler(int)
{
	// Xlib calls here could deadlock on the connection's lock: the loop ends the program.
	pipe_broken = 1;
}

void CreateVizWindow(void)
{
	if (Pdefault)
	{
		main_win = Root;
		return;
	}
	XSetWindowAttributes a;
	a.background_pixel = 0;
	a.border_pixel = 0;
	a.colormap = Pcmap;
	main_win = XCreateWindow(dpy, Root, -10, -10, 10, 10, 0, (int)Pdepth, InputOutput, Pvisual,
		CWBackPixel | CWBorderPixel | CWColormap, &a);
}

void change_window_name(const char *name)
{
	XTextProperty prop;
	char *list[1] = {const_cast<char *>(name)};
	if (XStringListToTextProperty(list, 1, &prop) == 0)
	{
		fprintf(stderr, "%s: cannot allocate window name\n", MyName);
		return;
	}
	XSetWMName(dpy, main_win, &prop);
	XSetWMIconName(dpy, main_win, &prop);
	for (int i = 0; i < num_folders; i++)
	{
		XSetWMName(dpy, Folders[i].win, &prop);
		XSetWMIconName(dpy, Folders[i].win, &prop);
	}
	XFree(prop.value);
	XClassHint ch;
	ch.res_name = const_cast<char *>(name);
	ch.res_class = const_cast<char *>("TarqWharf");
	XSetClassHint(dpy, main_win, &ch);
}

void make_background(void)
{
	bool solid = false;
	switch (TextureType)
	{
	case TEXTURE_PIXMAP:
		if (!BgPixmapFile)
		{
			fprintf(stderr, "%s: No Button background pixmap defined.Using default\n", MyName);
			solid = true;
		}
		else
		{
			free(Buttons[BACK_BUTTON].icons[0].file);
			Buttons[BACK_BUTTON].icons[0].file = safestrdup(BgPixmapFile);
			solid = !LoadIconFile(BACK_BUTTON, 0);
		}
		break;
	case 1:
	case 2:
	case 3:
	case 4:
	case 5:
		solid = !GetXPMGradient(BACK_BUTTON, FromColor, ToColor, MaxColors, TextureType);
		break;
	case TEXTURE_COLORSET:
		if (global_colorset >= 0)
		{
			BgColor = Colorset[global_colorset].bg;
			GetXPMColorset(BACK_BUTTON, global_colorset);
		}
		else
		{
			solid = true;
		}
		break;
	default:
		solid = true;
		break;
	}
	if (solid)
	{
		TextureType = TEXTURE_SOLID;
		if (!GetSolidXPM(BACK_BUTTON, BgColor))
		{
			fprintf(stderr, "back Wharf button creation\n");
			exit(-1);
		}
	}
}

void handle_expose(XEvent *ev)
{
	for (int i = 0; i < num_folders; i++)
	{
		// A folder window's cells are redrawn with their raised outlines.
		if (ev->xexpose.window == Folders[i].win)
		{
			RedrawFolder(i);
		}
	}
	if (Pushed)
	{
		return;
	}
	if (ev->xexpose.count == 0 && ev->xexpose.window == main_win)
	{
		if (ready < 1)
		{
			ready = 1;
		}
		RedrawWindow(main_win, 0, -1, num_rows, num_columns);
	}
}

} // namespace

void ClearButtons(void)
{
	for (button_info &b : Buttons)
	{
		free(b.action);
		free(b.title);
		free(b.hangon);
		for (icon_info &ic : b.icons)
		{
			free(ic.file);
		}
		memset(&b, 0, sizeof(b));
		b.folder = -1;
	}
	memset(Folders, 0, sizeof(Folders));
	num_buttons = num_folders = 0;
	num_folderbuttons = MAX_BUTTONS;
	TOTHEFOLDER = -1;
}

void ComputeGrid(int n, int *rows, int *columns)
{
	if (*rows == 0 && *columns == 0)
	{
		*columns = 1;
	}
	if (*columns == 0)
	{
		*columns = n / *rows;
		while (*rows * *columns < n)
		{
			(*columns)++;
		}
	}
	if (*rows == 0)
	{
		*rows = n / *columns;
		while (*rows * *columns < n)
		{
			(*rows)++;
		}
	}
	while (*rows * *columns < n)
	{
		(*columns)++;
	}
}

int FoldersHorizontal(void)
{
	return num_columns < num_rows || (num_columns == num_rows && ROWS == 0);
}

void CreateWindow(void)
{
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
	if (num_buttons > MAX_BUTTONS)
	{
		fprintf(stderr, "%s: Out of Buttons!\n", MyName);
		exit(0);
	}
	ComputeGrid(num_buttons, &num_rows, &num_columns);
	mysizehints.flags = PResizeInc | PBaseSize | PWinGravity;
	mysizehints.width = BUTTONWIDTH * num_columns;
	mysizehints.height = BUTTONHEIGHT * num_rows;
	mysizehints.width_inc = BUTTONWIDTH;
	mysizehints.height_inc = BUTTONHEIGHT;
	mysizehints.base_width = 0;
	mysizehints.base_height = 0;
	int x = 0, y = 0;
	if (geometry.x > -100000)
	{
		if (geometry.flags & XNegative)
		{
			x = display_width + geometry.x - mysizehints.width;
			geometry.gravity = NorthEastGravity;
		}
		else
		{
			x = geometry.x;
		}
		if (geometry.flags & YNegative)
		{
			y = display_height + geometry.y - mysizehints.height;
			geometry.gravity = SouthWestGravity;
		}
		else
		{
			y = geometry.y;
		}
		if ((geometry.flags & XNegative) && (geometry.flags & YNegative))
		{
			geometry.gravity = SouthEastGravity;
		}
		mysizehints.flags |= USPosition;
	}
	mysizehints.x = x;
	mysizehints.y = y;
	mysizehints.win_gravity = geometry.gravity;
	if (main_win != Root)
	{
		XDestroyWindow(dpy, main_win);
	}
	XSetWindowAttributes a;
	a.background_pixel = back_pix;
	a.border_pixel = 0;
	a.colormap = Pcmap;
	unsigned long amask = CWBackPixel | CWBorderPixel | CWColormap;
	main_win = XCreateWindow(dpy, Root, x, y, (unsigned)mysizehints.width, (unsigned)mysizehints.height, 0,
		(int)Pdepth, InputOutput, Pvisual, amask, &a);
	const long events = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
	for (int i = 0; i < num_folders; i++)
	{
		folder_info &f = Folders[i];
		if (FoldersHorizontal())
		{
			f.cols = 1;
			f.rows = f.count;
		}
		else
		{
			f.cols = f.count;
			f.rows = 1;
		}
		f.win = XCreateWindow(dpy, Root, 0, 0, (unsigned)std::max(1, BUTTONWIDTH * f.rows),
			(unsigned)std::max(1, BUTTONHEIGHT * f.cols), 0, (int)Pdepth, InputOutput, Pvisual, amask, &a);
		TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &mysizehints);
		XSetWMNormalHints(dpy, f.win, &mysizehints);
		XSelectInput(dpy, f.win, events);
	}
	XSetWMProtocols(dpy, main_win, &wm_del_win, 1);
	XSetWMNormalHints(dpy, main_win, &mysizehints);
	XSelectInput(dpy, main_win, events);
	change_window_name(MyName);
}

int My_XNextEvent(Display *d, XEvent *event)
{
	if (TPending(d))
	{
		TNextEvent(d, event);
		return 1;
	}
	fd_set in;
	FD_ZERO(&in);
	FD_SET(x_fd, &in);
	FD_SET(fd[1], &in);
	int width = std::min(fd_width, (int)FD_SETSIZE);
	if (select(width, &in, nullptr, nullptr, nullptr) < 0)
	{
		return 0;
	}
	if (FD_ISSET(x_fd, &in))
	{
		if (TPending(d))
		{
			TNextEvent(d, event);
			miss_counter = 0;
			return 1;
		}
		if (++miss_counter > 100)
		{
			DeadPipe(0);
		}
	}
	if (FD_ISSET(fd[1], &in))
	{
		TarqPacket *packet = ReadTarqPacket(fd[1]);
		if (!packet)
		{
			DeadPipe(0);
		}
		process_message(packet->type, packet->body);
	}
	return 0;
}

void Loop(void)
{
	ResetPointerState();
	XEvent ev;
	for (;;)
	{
		if (pipe_broken)
		{
			DeadPipe(SIGPIPE);
		}
		if (!My_XNextEvent(dpy, &ev))
		{
			continue;
		}
		switch (ev.type)
		{
		case Expose:
			handle_expose(&ev);
			break;
		case ButtonPress:
		case ButtonRelease:
		case EnterNotify:
		case LeaveNotify:
			HandlePointerEvent(&ev);
			break;
		case ClientMessage:
			if (ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == wm_del_win)
			{
				DeadPipe(0);
			}
			break;
		default:
			break;
		}
	}
}

void DeadPipe(int)
{
	for (int i = 0; i < num_rows * num_columns && i < num_buttons; i++)
	{
		button_info &b = Buttons[i];
		if ((b.swallow == SW_DONE || b.swallow == SW_HANGON) && !b.module && b.IconWin)
		{
			XClientMessageEvent ev;
			memset(&ev, 0, sizeof(ev));
			ev.type = ClientMessage;
			ev.window = b.IconWin;
			ev.message_type = wm_protocols;
			ev.format = 32;
			ev.data.l[0] = (long)wm_del_win;
			ev.data.l[1] = 0;
			TSendEvent(dpy, b.IconWin, False, 0L, (XEvent *)&ev);
		}
	}
	// The server drops what it has not read of a connection that is gone: the messages must be
	// done before the dock ends.
	if (dpy)
	{
		XSync(dpy, False);
	}
	exit(0);
}

int myErrorHandler(Display *d, XErrorEvent *event)
{
	if (event->error_code == BadWindow || event->error_code == BadDrawable)
	{
		return 0;
	}
	PrintXErrorAndCoredump(d, event, MyName);
}

int WharfMain(int argc, char **argv)
{
	const char *slash = strrchr(argv[0], '/');
	MyName = safestrdup(slash ? slash + 1 : argv[0]);
	ClearButtons();
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sigemptyset(&sa.sa_mask);
	sa.sa_handler = sigpipe_handler;
	sigaction(SIGPIPE, &sa, nullptr);
	if (argc != 6 && argc != 7)
	{
		fprintf(stderr, "%s Version %s should only be executed by Tarq!\n", MyName, TARQ_VERSION);
		exit(1);
	}
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s: can't open display %s\n", MyName, XDisplayName(nullptr));
		exit(1);
	}
	tlib_init_graphics(dpy);
	XSetErrorHandler(myErrorHandler);
	x_fd = XConnectionNumber(dpy);
	fd_width = GetFdWidth();
	screen = DefaultScreen(dpy);
	Root = RootWindow(dpy, screen);
	if (Root == None)
	{
		fprintf(stderr, "%s: Screen %d is not valid\n", MyName, screen);
		exit(1);
	}
	display_width = DisplayWidth(dpy, screen);
	display_height = DisplayHeight(dpy, screen);
	SetMessageMask(fd, WHARF_MESSAGE_MASK);
	CreateVizWindow();
	ParseOptions();
	if (num_buttons == 0)
	{
		fprintf(stderr, "%s: No Buttons defined. Quitting\n", MyName);
		exit(0);
	}
	CreateShadowGC();
	make_background();
	for (int i = 0; i < num_buttons; i++)
	{
		for (int k = 0; k < Buttons[i].iconno; k++)
		{
			LoadIconFile(i, k);
		}
	}
	for (int i = num_folderbuttons; i < MAX_BUTTONS; i++)
	{
		for (int k = 0; k < Buttons[i].iconno; k++)
		{
			LoadIconFile(i, k);
		}
	}
	CreateWindow();
	for (int i = 0; i < num_buttons; i++)
	{
		CreateIconWindow(i, &main_win);
	}
	for (int i = num_folderbuttons; i < MAX_BUTTONS; i++)
	{
		CreateIconWindow(i, Buttons[i].parent);
	}
	Window root;
	int gx, gy;
	unsigned int gw, gh, bw, depth;
	if (!XGetGeometry(dpy, main_win, &root, &gx, &gy, &gw, &gh, &bw, &depth))
	{
		fprintf(stderr, "%s: Failed to get window geometry\n", MyName);
		exit(0);
	}
	Width = (int)gw;
	Height = (int)gh;
	configure_all_icon_windows();
	XMapSubwindows(dpy, main_win);
	XMapWindow(dpy, main_win);
	for (int i = 0; i < num_folders; i++)
	{
		XMapSubwindows(dpy, Folders[i].win);
	}
	FindLockMods();
	SendText(fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(fd);
	Loop();
}
