// Drag well module: a small window holding one piece of data, loaded by messages and offered to XDND targets by dragging.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Module.h"
#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TScreen.h"
#include "dragwell_message.h"
#include "tarqsys.h"
#include "vpacket.h"
#include "xdnd_source.h"

namespace {

struct XGlobals
{
	Window root, win;
	Display *dpy;
	int xfd, fdWidth;
	int animationType;
	int screen, dpyHeight, dpyWidth, dpyDepth;
	int colorset = -1;
	Pixel fore, back, shadow, hilite;
	std::string foreColorStr, backColorStr, shadowColorStr, hiliteColorStr;
	GC hiliteGC, shadowGC, buttonGC;
	Atom wmAtomDelWin;
	std::string appName;
	int x = 0, y = 0, w = 48, h = 48;
	int dbx = 9, dby = 9, dbw = 30, dbh = 30;
	int xneg, yneg, usposition;
	XSizeHints sizehints;
} xg;

struct DragWellMenuGlobals
{
	short exportAsURL = 1;
	DragWellMessage msg;
	int dragState = 0;
	Atom action = None;
	Atom typelist[4] = {None, None, None, None};
	Atom textUriAtom = None;
	std::string fontname;
} mg;

std::string dropData;
int Swallowed;
int fd[2];
DragSource dsg;

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

void parse_geometry(const char *value, int *x, int *y, int *w, int *h, bool track_position)
{
	int gx, gy;
	unsigned int gw, gh;
	int flags = TScreenParseGeometry(value, &gx, &gy, &gw, &gh);
	if (flags & WidthValue)
		*w = (int)gw;
	if (flags & HeightValue)
		*h = (int)gh;
	if (flags & XValue)
	{
		*x = gx;
		if (track_position)
		{
			xg.usposition = 1;
			xg.xneg = (flags & XNegative) != 0;
		}
	}
	if (flags & YValue)
	{
		*y = gy;
		if (track_position)
		{
			xg.usposition = 1;
			xg.yneg = (flags & YNegative) != 0;
		}
	}
}

void parseOptions(void)
{
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		char *resource = nullptr;
		char *rest = GetModuleResource(line, &resource, xg.appName.c_str());
		if (resource)
		{
			char *value = nullptr;
			rest = GetNextToken(rest, &value);
			std::string v = value ? value : "";
			free(value);
			if (strcasecmp(resource, "ExportAsURL") == 0)
				mg.exportAsURL = strcasecmp(v.c_str(), "True") == 0;
			else if (strcasecmp(resource, "Font") == 0)
				mg.fontname = v;
			else if (strcasecmp(resource, "Fore") == 0)
				xg.foreColorStr = v;
			else if (strcasecmp(resource, "Back") == 0)
				xg.backColorStr = v;
			else if (strcasecmp(resource, "Shadow") == 0)
				xg.shadowColorStr = v;
			else if (strcasecmp(resource, "Hilite") == 0)
				xg.hiliteColorStr = v;
			else if (strcasecmp(resource, "Colorset") == 0)
			{
				xg.colorset = UseColorset(atoi(v.c_str()));
			}
			else if (strcasecmp(resource, "Geometry") == 0)
			{
				xg.w = xg.h = 48;
				xg.x = xg.y = 0;
				xg.usposition = xg.xneg = xg.yneg = 0;
				parse_geometry(v.c_str(), &xg.x, &xg.y, &xg.w, &xg.h, true);
			}
			else if (strcasecmp(resource, "DragWellGeometry") == 0)
			{
				xg.dbw = xg.dbh = 30;
				xg.dbx = xg.dby = 9;
				parse_geometry(v.c_str(), &xg.dbx, &xg.dby, &xg.dbw, &xg.dbh, false);
			}
			free(resource);
		}
		else if (strncasecmp(line, "Colorset", 8) == 0)
		{
			LoadColorset(line + 8);
		}
		else if (strncasecmp(line, "XineramaConfig", 14) == 0)
		{
			TScreenConfigureModule(line + 14);
		}
	}
}

void getReliefColors(void)
{
	if (xg.dpyDepth < 2)
	{
		xg.fore = xg.hilite = GetColor("white");
		xg.back = xg.shadow = GetColor("black");
	}
	else if (xg.colorset >= 0)
	{
		xg.fore = Colorset[xg.colorset].fg;
		xg.back = Colorset[xg.colorset].bg;
		xg.hilite = Colorset[xg.colorset].hilite;
		xg.shadow = Colorset[xg.colorset].shadow;
	}
	else
	{
		xg.fore = GetColor(xg.foreColorStr.c_str());
		xg.back = GetColor(xg.backColorStr.c_str());
		xg.shadow = GetColor(xg.shadowColorStr.c_str());
		xg.hilite = GetColor(xg.hiliteColorStr.c_str());
	}
}

void createGCs(void)
{
	XGCValues v;
	v.background = xg.back;
	v.subwindow_mode = IncludeInferiors;
	unsigned long m = GCForeground | GCBackground | GCSubwindowMode;
	v.foreground = xg.hilite;
	xg.hiliteGC = XCreateGC(xg.dpy, xg.win, m, &v);
	v.foreground = xg.shadow;
	xg.shadowGC = XCreateGC(xg.dpy, xg.win, m, &v);
	v.foreground = xg.fore;
	xg.buttonGC = XCreateGC(xg.dpy, xg.win, m, &v);
}

void freeGCs(void)
{
	XFreeGC(xg.dpy, xg.hiliteGC);
	XFreeGC(xg.dpy, xg.shadowGC);
	XFreeGC(xg.dpy, xg.buttonGC);
}

void createBackground(void)
{
	if (xg.colorset < 0)
		XSetWindowBackground(xg.dpy, xg.win, xg.back);
	else
		SetWindowBackground(xg.dpy, xg.win, xg.w, xg.h, &Colorset[xg.colorset], Pdepth, xg.buttonGC, False);
}

void createWindow(void)
{
	XSetWindowAttributes a;
	a.background_pixmap = None;
	a.border_pixel = xg.fore;
	a.colormap = Pcmap;
	a.event_mask = ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | ExposureMask | StructureNotifyMask;
	if (xg.xneg)
		xg.x = xg.x + xg.dpyWidth - xg.w;
	if (xg.yneg)
		xg.y = xg.y + xg.dpyHeight - xg.h;
	xg.win = XCreateWindow(xg.dpy, xg.root, xg.x, xg.y, xg.w, xg.h, 0, Pdepth, InputOutput, Pvisual,
		CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &a);
	XTextProperty name;
	char *list[1] = {&xg.appName[0]};
	if (XStringListToTextProperty(list, 1, &name))
	{
		XSetWMName(xg.dpy, xg.win, &name);
		XSetWMIconName(xg.dpy, xg.win, &name);
		XFree(name.value);
	}
	else
	{
		fprintf(stderr, "%s: cannot allocate window name\n", xg.appName.c_str());
	}
	xg.wmAtomDelWin = XInternAtom(xg.dpy, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(xg.dpy, xg.win, &xg.wmAtomDelWin, 1);
	XSizeHints &h = xg.sizehints;
	memset(&h, 0, sizeof(h));
	h.flags = PMinSize | PResizeInc | PBaseSize | PWinGravity;
	h.min_width = h.min_height = 1;
	h.width_inc = h.height_inc = 1;
	h.base_width = xg.w;
	h.base_height = xg.h;
	h.win_gravity = xg.xneg ? (xg.yneg ? SouthEastGravity : NorthEastGravity)
		: (xg.yneg ? SouthWestGravity : NorthWestGravity);
	if (xg.usposition)
	{
		h.flags |= USPosition;
		h.x = xg.x;
		h.y = xg.y;
		TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &h);
	}
	XSetWMNormalHints(xg.dpy, xg.win, &h);
}

void drawDragWellButton(void)
{
	if (mg.dragState && xg.dbw > 4 && xg.dbh > 4)
	{
		XFillRectangle(xg.dpy, xg.win, xg.buttonGC, xg.dbx + 2, xg.dby + 2, xg.dbw - 4, xg.dbh - 4);
	}
	bool raised = !mg.dragState;
	do_relieve_rectangle(xg.dpy, xg.win, xg.dbx, xg.dby, xg.dbw - 1, xg.dbh - 1, raised ? xg.hiliteGC : xg.shadowGC,
		raised ? xg.shadowGC : xg.hiliteGC, 2, False);
	XFlush(xg.dpy);
}

void dragwellAnimate(bool was_loaded)
{
	bool loaded = mg.dragState != 0;
	// a well too low for steps is drawn at once
	if (xg.animationType && loaded != was_loaded && xg.dbh > 3 && xg.dbw > 3)
	{
		if (loaded)
			XClearArea(xg.dpy, xg.win, xg.dbx + 2, xg.dby + 2, xg.dbw - 2, xg.dbh - 2, False);
		else
			XFillRectangle(xg.dpy, xg.win, xg.buttonGC, xg.dbx + 2, xg.dby + 2, xg.dbw - 2, xg.dbh - 2);
		long pause = 500000 / (xg.dbh - 3);
		for (int i = xg.dby + xg.dbh - 2; i > xg.dby; i--)
		{
			int sh = xg.dby + xg.dbh - i - 1;
			if (loaded)
				XFillRectangle(xg.dpy, xg.win, xg.buttonGC, xg.dbx + 2, i, xg.dbw - 3, sh > 0 ? sh : 1);
			else
				XClearArea(xg.dpy, xg.win, xg.dbx + 2, i, xg.dbw - 3, sh > 0 ? sh : 1, False);
			XFlush(xg.dpy);
			usleep((useconds_t)pause);
		}
	}
	else if (!loaded)
	{
		XClearArea(xg.dpy, xg.win, xg.dbx + 2, xg.dby + 2, xg.dbw - 2, xg.dbh - 2, False);
	}
	drawDragWellButton();
}

void take_message(const char *text)
{
	bool was = mg.dragState != 0;
	mg.msg = parseTarqMessage(text);
	mg.dragState = mg.msg.data.empty() ? 0 : 1;
	if (mg.dragState)
	{
		char host[256] = {0};
		gethostname(host, sizeof(host) - 1);
		dropData = drop_text(mg.msg, host);
	}
	dragwellAnimate(was);
}

void take_config_info(const char *line)
{
	while (*line == ' ' || *line == '\t')
		line++;
	if (strncasecmp(line, "Colorset", 8) == 0)
	{
		int n = LoadColorset((char *)line + 8);
		if (n == xg.colorset && xg.colorset >= 0)
		{
			getReliefColors();
			freeGCs();
			createGCs();
			createBackground();
			XClearWindow(xg.dpy, xg.win);
			drawDragWellButton();
		}
		XSync(xg.dpy, False);
	}
	else if (strncasecmp(line, "XineramaConfig", 14) == 0)
	{
		TScreenConfigureModule((char *)line + 14);
	}
}

bool parent_relative(void)
{
	return xg.colorset >= 0 && Colorset[xg.colorset].pixmap == ParentRelative;
}

// Handles one packet; returns the text of an M_STRING packet (empty otherwise).
std::string take_packet(TarqPacket *p)
{
	if (p->type == M_STRING)
	{
		return (const char *)&p->body[3];
	}
	if (p->type == M_CONFIG_INFO)
	{
		take_config_info((const char *)&p->body[3]);
	}
	else if (p->type == MX_PROPERTY_CHANGE)
	{
		unsigned long kind = p->body[0], value = p->body[1], w = p->body[2];
		if (kind == 2 && w == xg.win)
		{
			Swallowed = (int)value;
		}
		else if (kind == 1 && parent_relative() && ((!Swallowed && w == 0) || (Swallowed && w == xg.win)))
		{
			XClearArea(xg.dpy, xg.win, 0, 0, 0, 0, True);
		}
	}
	return "";
}

// Ends the module once the server has done what was sent (a drop message, a selection answer): the
// server drops what it has not read of a connection that is gone.
[[noreturn]] void end_module(void)
{
	XSync(xg.dpy, False);
	exit(0);
}

// The next X event (true) or message text (false in *is_event); ends the module when the pipe or the display ends.
bool myXNextEvent(XEvent *ev, std::string *text)
{
	int misses = 0;
	for (;;)
	{
		if (XPending(xg.dpy))
		{
			XNextEvent(xg.dpy, ev);
			return true;
		}
		fd_set in;
		FD_ZERO(&in);
		FD_SET(xg.xfd, &in);
		FD_SET(fd[1], &in);
		if (tarqSelect(xg.fdWidth, &in, nullptr, nullptr, nullptr) < 0)
		{
			if (isTerminated)
				end_module();
			continue;
		}
		if (FD_ISSET(fd[1], &in))
		{
			TarqPacket *p = ReadTarqPacket(fd[1]);
			if (!p)
				end_module();
			*text = take_packet(p);
			if (p->type == M_STRING)
				return false;
		}
		if (FD_ISSET(xg.xfd, &in))
		{
			if (XPending(xg.dpy))
			{
				misses = 0;
			}
			else if (++misses > 100)
			{
				exit(0);
			}
		}
		if (isTerminated)
			end_module();
	}
}

void veryLongLoop(void)
{
	while (!isTerminated)
	{
		drawDragWellButton();
		XEvent ev;
		std::string text;
		if (!myXNextEvent(&ev, &text))
		{
			take_message(text.c_str());
			continue;
		}
		switch (ev.type)
		{
		case ButtonPress:
		{
			int x = ev.xbutton.x, y = ev.xbutton.y;
			if (mg.dragState && x >= xg.dbx && x <= xg.dbx + xg.dbw && y >= xg.dby && y <= xg.dby + xg.dbh)
			{
				mg.typelist[0] = mg.msg.has_type ? XInternAtom(xg.dpy, mg.msg.type.c_str(), False) : mg.textUriAtom;
				xdndSrcDoDrag(&dsg, xg.win, mg.action, mg.typelist, dropData);
			}
			break;
		}
		case Expose:
			drawDragWellButton();
			break;
		case ConfigureNotify:
			if (parent_relative())
				XClearArea(xg.dpy, xg.win, 0, 0, 0, 0, True);
			break;
		case ClientMessage:
			if (ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == xg.wmAtomDelWin)
				end_module();
			break;
		default:
			break;
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3)
	{
		fprintf(stderr, "TarqDragWell Version %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = TerminateHandler;
	sigemptyset(&sa.sa_mask);
	sigaction(SIGPIPE, &sa, nullptr);
	sigaction(SIGTERM, &sa, nullptr);
	sigaction(SIGINT, &sa, nullptr);
	const char *base = strrchr(argv[0], '/');
	xg.appName = base ? base + 1 : argv[0];
	xg.dpy = XOpenDisplay(nullptr);
	if (!xg.dpy)
	{
		fprintf(stderr, "%s: can't open display %s\n", xg.appName.c_str(), XDisplayName(nullptr));
		exit(1);
	}
	tlib_init_graphics(xg.dpy);
	xg.xfd = XConnectionNumber(xg.dpy);
	xg.fdWidth = GetFdWidth();
	xg.screen = DefaultScreen(xg.dpy);
	xg.root = RootWindow(xg.dpy, xg.screen);
	xg.dpyDepth = DefaultDepth(xg.dpy, xg.screen);
	xg.dpyWidth = DisplayWidth(xg.dpy, xg.screen);
	xg.dpyHeight = DisplayHeight(xg.dpy, xg.screen);
	parseOptions();
	if (xg.foreColorStr.empty())
		xg.foreColorStr = "grey60";
	if (xg.backColorStr.empty())
		xg.backColorStr = "black";
	if (xg.shadowColorStr.empty())
		xg.shadowColorStr = "grey20";
	if (xg.hiliteColorStr.empty())
		xg.hiliteColorStr = "grey90";
	getReliefColors();
	createWindow();
	createGCs();
	createBackground();
	XMapWindow(xg.dpy, xg.win);

	mg.dragState = 0;
	xdndInit(xg.dpy, xg.root);
	dragSrcInit(&dsg, xg.dpy, xg.root, xg.win);
	mg.action = dsg.atomSel.xdndActionMove;
	mg.textUriAtom = XInternAtom(xg.dpy, "text/uri-list", False);
	xg.animationType = 1;
	SendFinishedStartupNotification(fd);
	veryLongLoop();
	return 0;
}
