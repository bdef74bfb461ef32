// Message log with its copy of errors to modules, counted pointer grabs, and small helpers on windows, rectangles and the server time.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "Parse.h"
#include "TEvent.h"
#include "Target.h"
#include "misc.h"
#include "module_packets.h"
#include "bindings.h"
#include "events.h"

#ifndef TARQ_MAKERS_CONTACT
#define TARQ_MAKERS_CONTACT "tarq-workers@lists.tarq.org"
#endif

XGCValues Globalgcv;
unsigned long Globalgcm;

namespace {

const char *const msg_level_prefix[] = {
	"<<DEBUG>> ", "", "", "<<WARNING>> ", "<<DEPRECATED>> ", "<<ERROR>> ",
};

// "tarq", or "tarq.<screen>" on a display with several screens.
std::string program_name()
{
	std::string name = "tarq";
	if (Scr.NumberOfScreens > 1)
	{
		char buf[32];
		snprintf(buf, sizeof(buf), ".%d", (int)Scr.screen);
		name += buf;
	}
	return name;
}

std::string vformat(const char *fmt, va_list ap)
{
	va_list aq;
	va_copy(aq, ap);
	int n = vsnprintf(nullptr, 0, fmt, aq);
	va_end(aq);
	if (n < 0)
	{
		return std::string();
	}
	std::string out((size_t)n + 1, '\0');
	vsnprintf(out.data(), out.size(), fmt, ap);
	out.resize((size_t)n);
	return out;
}

} // namespace

unsigned long tarq_msg_count = 0;

void tarq_msg(tarq_msg_t type, const char *id, const char *msg, ...)
{
	tarq_msg_count++;
	int level = (type >= DBG && type <= ERR) ? (int)type : (int)ERR;
	std::string text;
	if (type == ECHO)
	{
		text = msg ? msg : "";
	}
	else
	{
		va_list ap;
		va_start(ap, msg);
		text = vformat(msg ? msg : "", ap);
		va_end(ap);
	}
	std::string line = "[";
	line += program_name();
	line += "][";
	line += id ? id : "";
	line += "]: ";
	line += msg_level_prefix[level];
	line += text;
	line += '\n';
	fputs(line.c_str(), stderr);
	if (type == ERR)
	{
		// Modules read packets of at most 256 words: keep the copy well inside.
		if (line.size() >= TARQ_MSG_MODULE_LIMIT + 1)
		{
			line.resize(TARQ_MSG_MODULE_LIMIT - 4);
			line += "...\n";
		}
		BroadcastName(M_ERROR, 0, 0, 0, line.c_str());
	}
}

void tarq_msg_report_app(void)
{
	fputs("    If you are having a problem with the application, send a bug report\n"
	      "    with this message included to the application owner.\n"
	      "    There is no need to notify the makers of tarq.\n",
	      stderr);
}

void tarq_msg_report_app_and_makers(void)
{
	fputs("    If you are having a problem with the application, send a bug report\n"
	      "    with this message included to the application owner\n"
	      "    and notify the makers of tarq (" TARQ_MAKERS_CONTACT ").\n",
	      stderr);
}

// ---------------------------------------------------------------------------
// Counted grabs.

namespace {

// Index 0 is the total; index n the grabs of context n.  The start-up grab
// made before the event loop starts is counted from the beginning.
int grab_count[8] = {1, 1, 0, 0, 0, 0, 0, 0};

const unsigned int GRAB_EVMASK = ButtonPressMask | ButtonReleaseMask | ButtonMotionMask |
	PointerMotionMask | EnterWindowMask | LeaveWindowMask;

enum
{
	GRAB_STARTUP = 1,
	GRAB_NORMAL = 2,
	GRAB_MENU = 3,
	GRAB_BUSY = 4,
	GRAB_BUSYMENU = 5,
	GRAB_PASSIVE = 6,
	GRAB_FREEZE_CURSOR = 7
};

} // namespace

void change_grab_cursor(int cursor)
{
	if (cursor != CRS_NONE && Scr.TarqCursors)
	{
		XChangeActivePointerGrab(dpy, GRAB_EVMASK, Scr.TarqCursors[cursor], CurrentTime);
	}
}

int GrabEm(int cursor, int grab_context)
{
	if (grab_context <= GRAB_STARTUP || grab_context > GRAB_FREEZE_CURSOR)
	{
		tarq_msg(ERR, "GrabEm", "Bug: Called with illegal context %d", grab_context);
		return 0;
	}
	if (grab_context == GRAB_PASSIVE)
	{
		grab_count[GRAB_PASSIVE]++;
		grab_count[0]++;
		return 1;
	}
	Cursor curs = (Scr.TarqCursors && cursor != CRS_NONE) ? Scr.TarqCursors[cursor] : None;
	if (grab_count[0] > grab_count[GRAB_PASSIVE])
	{
		if (grab_context == GRAB_FREEZE_CURSOR)
		{
			// Nested use: the pointer stays grabbed until the outer grab ends; not counted.
			Window w = PressedW ? PressedW : Scr.NoFocusWin;
			Cursor c = Scr.TarqCursors ? Scr.TarqCursors[CRS_DEFAULT] : None;
			return XGrabPointer(dpy, w, True, GRAB_EVMASK, GrabModeAsync, GrabModeAsync, None, c,
				       CurrentTime) == GrabSuccess;
		}
		grab_count[grab_context]++;
		grab_count[0]++;
		if (grab_context == GRAB_BUSY && grab_count[GRAB_STARTUP] > 0)
		{
			return 1;
		}
		change_grab_cursor(cursor);
		return 1;
	}

	Window grab_win = Scr.Root;
	int tries = 100;
	switch (grab_context)
	{
	case GRAB_BUSY:
		grab_win = (Scr.Hilite && Scr.Hilite->wins.client) ? Scr.Hilite->wins.client : Scr.Root;
		tries = 2;
		break;
	case GRAB_FREEZE_CURSOR:
		grab_win = PressedW ? PressedW : Scr.NoFocusWin;
		curs = None;
		tries = 2;
		break;
	default:
		break;
	}
	XFlush(dpy);
	int rep = GrabNotViewable;
	for (int i = 0; i < tries; i++)
	{
		rep = XGrabPointer(dpy, grab_win, True, GRAB_EVMASK, GrabModeAsync, GrabModeAsync, None, curs,
			CurrentTime);
		if (rep == GrabSuccess || rep == GrabInvalidTime || rep == GrabNotViewable)
		{
			break;
		}
		if (grab_context != GRAB_FREEZE_CURSOR)
		{
			usleep(10000);
		}
	}
	XFlush(dpy);
	if (rep != GrabSuccess)
	{
		return 0;
	}
	grab_count[grab_context]++;
	grab_count[0]++;
	return 1;
}

int UngrabEm(int ungrab_context)
{
	if (ungrab_context < GRAB_STARTUP || ungrab_context > GRAB_FREEZE_CURSOR)
	{
		tarq_msg(ERR, "UngrabEm", "Bug: Called with illegal context %d", ungrab_context);
		return 0;
	}
	if (grab_count[ungrab_context] == 0 || grab_count[0] == 0)
	{
		return 0;
	}
	XFlush(dpy);
	grab_count[ungrab_context]--;
	grab_count[0]--;
	if (grab_count[0] == 0)
	{
		XUngrabPointer(dpy, CurrentTime);
	}
	else if (grab_count[0] > grab_count[GRAB_PASSIVE])
	{
		switch (ungrab_context)
		{
		case GRAB_NORMAL:
		case GRAB_MENU:
		case GRAB_BUSY:
			if (grab_count[GRAB_BUSYMENU] > 0 || grab_count[GRAB_BUSY] > 0)
			{
				change_grab_cursor(CRS_WAIT);
			}
			else if (grab_count[GRAB_MENU] > 0)
			{
				change_grab_cursor(CRS_MENU);
			}
			break;
		case GRAB_BUSYMENU:
			change_grab_cursor(CRS_MENU);
			break;
		default:
			break;
		}
	}
	XFlush(dpy);
	return 1;
}

// ---------------------------------------------------------------------------
// Small helpers.

void set_last_added_item(last_added_item_t type, void *item)
{
	Scr.last_added_item.type = type;
	Scr.last_added_item.item = item;
}

int check_if_tarq_window_exists(TarqWindow *fw)
{
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (t == fw)
		{
			return 1;
		}
	}
	return 0;
}

int truncate_to_multiple(int x, int m)
{
	return (x < 0) ? (m * (((x + 1) / m) - 1)) : (m * (x / m));
}

int IsRectangleOnThisPage(const rectangle *rec, int desk)
{
	return (desk == Scr.CurrentDesk && rec->x + rec->width > 0 && rec->x < Scr.MyDisplayWidth &&
		rec->y + rec->height > 0 && rec->y < Scr.MyDisplayHeight)
		? 1
		: 0;
}

TarqWindow *get_pointer_tarq_window(void)
{
	Window root_ret;
	Window child;
	int rx, ry, wx, wy;
	unsigned int mask;
	if (!TQueryPointer(dpy, Scr.Root, &root_ret, &child, &rx, &ry, &wx, &wy, &mask))
	{
		return nullptr;
	}
	Window w = child;
	while (w != None && w != Scr.Root)
	{
		XPointer data;
		if (XFindContext(dpy, w, TarqContext, &data) == 0)
		{
			return (TarqWindow *)data;
		}
		Window parent;
		Window *children = nullptr;
		unsigned int nchildren = 0;
		if (!XQueryTree(dpy, w, &root_ret, &parent, &children, &nchildren))
		{
			return nullptr;
		}
		if (children)
		{
			XFree(children);
		}
		w = parent;
	}
	return nullptr;
}

int GetOptionalNumberArgument(const char *command, const char *action, int *value, bool any_base)
{
	int v = 0;
	int n = any_base ? GetIntegerArgumentsAnyBase(action, nullptr, &v, 1) : GetIntegerArguments(action, nullptr, &v, 1);

	if (n == 1)
	{
		*value = v;
		return 1;
	}
	char *word = PeekToken(action, nullptr);
	if (word == nullptr)
	{
		return 0;
	}
	tarq_msg(ERR, command, "%s: bad number '%s'", command, word);
	return -1;
}

int GetTwoArguments(char *action, int *val1, int *val2, int *val1_unit, int *val2_unit)
{
	*val1_unit = Scr.MyDisplayWidth;
	*val2_unit = Scr.MyDisplayHeight;
	return GetTwoPercentArguments(action, val1, val2, val1_unit, val2_unit);
}

void NewFontAndColor(TlocaleFont *flf, Pixel color, Pixel backcolor)
{
	Globalgcv.foreground = color;
	Globalgcv.background = backcolor;
	Globalgcm = GCForeground | GCBackground;
	if (flf != nullptr && flf->font != nullptr)
	{
		Globalgcv.font = flf->font->fid;
		Globalgcm |= GCFont;
	}
	XChangeGC(dpy, Scr.TitleGC, Globalgcm, &Globalgcv);
}

void Keyboard_shortcuts(XEvent *ev, TarqWindow *fw, int *x_defect, int *y_defect, int ReturnEvent)
{
	int x_move_size = 0;
	int y_move_size = 0;
	if (fw != nullptr)
	{
		x_move_size = fw->hints.width_inc;
		y_move_size = fw->hints.height_inc;
	}
	tarqlib_keyboard_shortcuts(dpy, (int)Scr.screen, ev, x_move_size, y_move_size, x_defect, y_defect,
		ReturnEvent);
}

Time get_server_time(void)
{
	XEvent xev;
	XSetWindowAttributes attr;
	attr.event_mask = PropertyChangeMask;
	XChangeWindowAttributes(dpy, Scr.NoFocusWin, CWEventMask, &attr);
	// Appending nothing still makes the server send a PropertyNotify with its time.
	XChangeProperty(dpy, Scr.NoFocusWin, XA_WM_CLASS, XA_STRING, 8, PropModeAppend, nullptr, 0);
	TWindowEvent(dpy, Scr.NoFocusWin, PropertyChangeMask, &xev);
	attr.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
	XChangeWindowAttributes(dpy, Scr.NoFocusWin, CWEventMask, &attr);
	return xev.xproperty.time;
}

void print_g(const char *text, const rectangle *g)
{
	fprintf(stderr, "%s: ", text ? text : "");
	if (g == nullptr)
	{
		fprintf(stderr, "(null)\n");
		return;
	}
	fprintf(stderr, "%4d %4d %4dx%4d (%4d - %4d, %4d - %4d)\n", g->x, g->y, g->width, g->height, g->x,
		g->x + g->width, g->y, g->y + g->height);
}
