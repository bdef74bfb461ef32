// Icon box start-up, event loop, packet handling and clean-up at exit.
#include <errno.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "IconBox.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "TRender.h"
#include "TScreen.h"
#include "XError.h"
#include "tarqsys.h"

// Drives the icon box from two inputs, the X connection and the pipe from the window manager.
// IconBoxMain connects, reads the options, builds the window, asks for the window list and enters
// Loop, where My_XNextEvent yields an X event or passes one packet to process_message. Packets
// change the item list first, and the layout follows: sizes, scroll offsets, moving the area, then
// the background. While ready is 0, packets fill in records without creating icon windows.
// CleanUp, registered with atexit, hands client icon windows back to the root.
char *MyName;
int fd[2];
Display *dpy;
int screen;
Window Root;
// Zero until M_END_WINDOWLIST has built and mapped the icon windows. While it is zero, packet
// handlers must leave the layout alone, since items have no windows yet.
int ready;
long CurrentDesk;
icon_info *Hilite;
int Swallowed, Shaded, SwallowerShaded;
Window SwallowerWin;
unsigned long m_mask = M_DESTROY_WINDOW | M_ICONIFY | M_DEICONIFY | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST |
	M_CONFIG_INFO | M_END_CONFIG_INFO | M_ICON_FILE | M_DEFAULT_ICON | M_VISIBLE_NAME | M_ADD_WINDOW |
	M_CONFIGURE_WINDOW;
unsigned long mx_mask = MX_VISIBLE_ICON_NAME | MX_PROPERTY_CHANGE;
int diffx, diffy;
char *TarqDefaultIcon;
int do_allow_bad_access, was_bad_access;
static_assert((M_DESTROY_WINDOW | M_ICONIFY | M_DEICONIFY | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST |
	M_CONFIG_INFO | M_END_CONFIG_INFO | M_ICON_FILE | M_DEFAULT_ICON | M_VISIBLE_NAME | M_ADD_WINDOW |
	M_CONFIGURE_WINDOW) == 0x643c7380UL, "icon box message mask");

void pressed_button_set(unsigned int b);

namespace {

int x_fd, fd_width, miss_counter;

bool has_dir(int d)
{
	return primary == d || secondary == d;
}

void grow(void)
{
	GetIconwinSize(&diffx, &diffy);
}

// Keeps the view in place when the area grows on the side the grid is filled from. With a bottom
// fill, Height 100, area height 300 and offset 200, growth by 50 makes the offset 250, which is
// again 350 - 100, the bottom edge.
void anchor(void)
{
	if (diffy && has_dir(DIR_BOTTOM))
	{
		icon_win_y += diffy;
	}
	if (diffx && has_dir(DIR_RIGHT))
	{
		icon_win_x += diffx;
	}
}

void start_corner(void)
{
	icon_win_x = icon_win_y = 0;
	if (has_dir(DIR_BOTTOM))
	{
		icon_win_y = icon_win_height - Height;
	}
	if (has_dir(DIR_RIGHT))
	{
		icon_win_x = icon_win_width - Width;
	}
}

void move_area(void)
{
	if (dpy && icon_win)
	{
		// The offsets say how far the view has scrolled into the area, so the area moves the
		// opposite way: offset 200 places it at -200.
		XMoveResizeWindow(dpy, icon_win, -icon_win_x, -icon_win_y, icon_win_width, icon_win_height);
	}
}

void background(void)
{
	if ((diffx || diffy) && colorset >= 0 && dpy && icon_win)
	{
		SetWindowBackground(dpy, icon_win, icon_win_width, icon_win_height, &Colorset[colorset], Pdepth,
			DefaultGC(dpy, screen), True);
	}
}

void bars(bool only_changed)
{
	if (!only_changed || diffx)
	{
		RedrawHScrollbar();
	}
	if (!only_changed || diffy)
	{
		RedrawVScrollbar();
	}
}

void map_item(icon_info *item, bool map)
{
	if (!dpy)
	{
		return;
	}
	for (Window w : {item->IconWin, max_icon_height != 0 ? item->icon_pixmap_w : None})
	{
		if (w)
		{
			map ? (void)XMapWindow(dpy, w) : (void)XUnmapWindow(dpy, w);
		}
	}
}

const char *packet_text(const TarqPacket *p)
{
	return (const char *)&p->body[3];
}

// Compares the packet's flags and desk with the stored copy, collects the outcome in show and
// hide, and redoes the layout only if the item enters or leaves the box.
void configure_window(const TarqPacket *p)
{
	const unsigned long *body = p->body;
	Window w = body[CWP_W / 8];
	uint32_t words[CWF_WORDS];
	memcpy(words, (const char *)body + CWP_FLAGS, sizeof(words));
	if (main_win && w == main_win)
	{
		Shaded = cwf_get(words, CWF_IS_WINDOW_SHADED);
	}
	if (SwallowerWin && w == SwallowerWin)
	{
		SwallowerShaded = cwf_get(words, CWF_IS_WINDOW_SHADED);
	}
	if (!ready)
	{
		AddItem(body);
		return;
	}
	icon_info *item = FindItem(w);
	if (!item)
	{
		return;
	}
	bool show = false, hide = false;
	uint32_t sup = cwf_get(words, CWF_IS_ICON_SUPPRESSED);
	uint32_t skip = cwf_get(words, CWF_DO_WINDOW_LIST_SKIP);
	uint32_t sticky = cwf_get(words, CWF_IS_STICKY_ACROSS_DESKS);
	long desk = (long)body[CWP_DESK / 8];
	// The box holds windows whose own icon is suppressed, so setting this flag shows the item and
	// clearing it hides the item.
	if (sup != cwf_get(item->flags.words, CWF_IS_ICON_SUPPRESSED))
	{
		(sup ? show : hide) = true;
		cwf_set(item->flags.words, CWF_IS_ICON_SUPPRESSED, sup);
	}
	if (UseSkipList && skip != cwf_get(item->flags.words, CWF_DO_WINDOW_LIST_SKIP))
	{
		(skip ? hide : show) = true;
		cwf_set(item->flags.words, CWF_DO_WINDOW_LIST_SKIP, skip);
	}
	if ((local_flags & CURRENT_ONLY) && item->desk != desk && !cwf_get(item->flags.words, CWF_IS_STICKY_ACROSS_DESKS))
	{
		long old = item->desk;
		item->desk = desk;
		// A move between two other desks, say from 2 to 3 while desk 0 is current, only updates
		// the record.
		if (old == CurrentDesk || desk == CurrentDesk)
		{
			if (desk == CurrentDesk && sortby != SORT_NONE)
			{
				SortItem(nullptr);
			}
			(desk == CurrentDesk ? show : hide) = true;
		}
	}
	else if (sticky)
	{
		cwf_set(item->flags.words, CWF_IS_STICKY_ACROSS_DESKS, 1);
	}
	else if (cwf_get(item->flags.words, CWF_IS_STICKY_ACROSS_DESKS))
	{
		cwf_set(item->flags.words, CWF_IS_STICKY_ACROSS_DESKS, 0);
		item->desk = desk;
	}
	// One failed condition is enough to hide an item, but to show it everything in window_cond
	// must hold. If both show and hide are set, hide wins, because map_item gets !hide.
	if (!((show && window_cond(item)) || hide))
	{
		return;
	}
	num_icons = AdjustIconWindows();
	grow();
	anchor();
	ClampOffsets();
	move_area();
	background();
	map_item(item, !hide);
	bars(true);
}

} // namespace

void process_message(unsigned long type, const TarqPacket *p)
{
	const unsigned long *body = p->body;
	switch (type)
	{
	case M_CONFIGURE_WINDOW:
		configure_window(p);
		break;
	case M_ADD_WINDOW:
		// AddItem returns 1 only for an item that passes the filter. Its windows are not made here
		// but on M_RES_NAME, once the icon file has been chosen.
		if (AddItem(body) == 1 && ready)
		{
			grow();
			anchor();
			move_area();
			background();
		}
		break;
	case M_DESTROY_WINDOW:
		if (DeleteItem(body[0]) && ready)
		{
			grow();
			anchor();
			ClampOffsets();
			move_area();
			background();
			AdjustIconWindows();
			bars(true);
		}
		break;
	case M_RES_CLASS:
	case M_ICON_FILE:
		UpdateItem(type, body[0], packet_text(p));
		break;
	case M_RES_NAME:
	{
		icon_info *item = UpdateItem(type, body[0], packet_text(p));
		// LookInList comes before the test of ready so that icon files are chosen during start-up
		// too. When it returns 0 the item has been freed and must not be used again.
		if (!item || !LookInList(item) || !ready)
		{
			break;
		}
		if (sortby != SORT_NONE)
		{
			SortItem(item);
		}
		CreateIconWindow(item);
		AdjustIconWindows();
		if (window_cond(item))
		{
			map_item(item, true);
		}
		bars(false);
		break;
	}
	case M_VISIBLE_NAME:
	{
		icon_info *item = UpdateItem(type, body[0], packet_text(p));
		if (ready && item && sortby == SORT_WINDOWNAME && item->IconWin && window_cond(item) && SortItem(item))
		{
			AdjustIconWindows();
		}
		break;
	}
	case MX_VISIBLE_ICON_NAME:
	{
		icon_info *item = UpdateItem(type, body[0], packet_text(p));
		if (ready && item && item->IconWin && window_cond(item))
		{
			if (sortby != SORT_NONE && SortItem(item))
			{
				AdjustIconWindows();
			}
			RedrawIcon(item, 2, nullptr);
		}
		break;
	}
	case M_DEFAULT_ICON:
		free(TarqDefaultIcon);
		TarqDefaultIcon = strdup(packet_text(p));
		break;
	case M_ICONIFY:
	case M_DEICONIFY:
		if (ready)
		{
			icon_info *item = SetFlag(body[0], type);
			if (item)
			{
				RedrawIcon(item, 2, nullptr);
				if (window_cond(item))
				{
					animate(item, p);
				}
			}
		}
		// Sent even if the item is unknown or the box is not ready, because the window manager
		// waits for this answer to packets in the sync mask.
		SendUnlockNotification(fd);
		break;
	case M_FOCUS_CHANGE:
		if (ready)
		{
			icon_info *old = Hilite;
			Hilite = FindItem(body[0]);
			if (old)
			{
				RedrawIcon(old, redraw_flag, nullptr);
			}
			if (Hilite)
			{
				RedrawIcon(Hilite, redraw_flag, nullptr);
			}
		}
		break;
	case M_NEW_DESK:
		if ((long)body[0] != CurrentDesk)
		{
			CurrentDesk = (long)body[0];
			// The desk is stored even before the box is ready, because window_cond reads it when
			// items are added. Desk 10000 is stored but causes no new layout.
			if (CurrentDesk != 10000 && ready)
			{
				if (sortby != SORT_NONE)
				{
					SortItem(nullptr);
				}
				num_icons = AdjustIconWindows();
				grow();
				start_corner();
				move_area();
				// All children are unmapped before mapicons runs, so that icons of the old desk do
				// not stay on screen.
				Window r, par, *kids = nullptr;
				unsigned int n = 0;
				if (XQueryTree(dpy, icon_win, &r, &par, &kids, &n))
				{
					for (unsigned int i = 0; i < n; i++)
					{
						XUnmapWindow(dpy, kids[i]);
					}
					if (kids)
					{
						XFree(kids);
					}
				}
				background();
				num_icons = 0;
				for (icon_info *i = Head; i; i = i->next)
				{
					num_icons += window_cond(i);
				}
				num_icons = AdjustIconWindows();
				mapicons();
				bars(false);
			}
		}
		break;
	case M_END_WINDOWLIST:
		grow();
		for (icon_info *i = Head; i; i = i->next)
		{
			CreateIconWindow(i);
		}
		if (sortby != SORT_NONE)
		{
			SortItem(nullptr);
		}
		start_corner();
		move_area();
		background();
		AdjustIconWindows();
		if (dpy)
		{
			XMapWindow(dpy, main_win);
			XMapSubwindows(dpy, main_win);
			XMapWindow(dpy, icon_win);
			mapicons();
		}
		ready = 1;
		break;
	case M_CONFIG_INFO:
	{
		char *line = (char *)packet_text(p);
		while (*line == ' ' || *line == '\t')
		{
			line++;
		}
		if (strncasecmp(line, "Colorset", 8) == 0)
		{
			int n = LoadColorset(line + 8);
			change_colorset(n);
		}
		else if (strncasecmp(line, "XineramaConfig", 14) == 0)
		{
			TScreenConfigureModule(line + 14);
		}
		break;
	}
	case MX_PROPERTY_CHANGE:
	{
		unsigned long kind = body[0], value = body[1];
		Window w = body[2];
		// A ParentRelative background shows what lies behind the box, so a change there needs a
		// repaint. In XClearArea, width and height 0 mean the rest of the window, here all of it,
		// and True asks for Expose events.
		if (kind == 1 && colorset >= 0 && Colorset[colorset].pixmap == ParentRelative &&
			((!Swallowed && w == 0) || (Swallowed && w == main_win)))
		{
			XClearArea(dpy, icon_win, 0, 0, 0, 0, True);
		}
		else if (kind == 2 && w == main_win)
		{
			Swallowed = (int)value;
			const char *t = packet_text(p);
			if (Swallowed && *t)
			{
				char *end;
				errno = 0;
				unsigned long v = strtoul(t, &end, 10);
				// The text must be one whole decimal number: "4194310" is taken, while "12x" or a
				// number out of range gives 0. errno is cleared above because strtoul sets it only
				// on failure.
				SwallowerWin = (*end == 0 && errno == 0 && end != t) ? v : 0;
			}
		}
		break;
	}
	default:
		break;
	}
}

// A packet read while a click test waited: handled now; an unlock already sent is not sent twice.
void process_deferred(const std::vector<unsigned long> &words, bool unlocked)
{
	TarqPacket p;
	memset(&p, 0, sizeof(p));
	memcpy(&p, words.data(), words.size() * sizeof(unsigned long));
	if (unlocked)
	{
		// Same work as the M_ICONIFY case of process_message without SendUnlockNotification, so a
		// change to one belongs in both.
		if (ready)
		{
			icon_info *item = SetFlag(p.body[0], p.type);
			if (item)
			{
				RedrawIcon(item, 2, nullptr);
				if (window_cond(item))
				{
					animate(item, &p);
				}
			}
		}
		return;
	}
	process_message(p.type, &p);
}

namespace {

// Only hands the signal on, as Xlib must not be called from a signal handler. Loop tests
// isTerminated before it waits for each event.
void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

int myErrorHandler(Display *d, XErrorEvent *e)
{
	if (e->error_code == BadAccess && do_allow_bad_access)
	{
		was_bad_access = 1;
		return 0;
	}
	// Client windows and pixmaps can vanish between a packet and the request that uses them, so
	// these errors are ignored instead of ending the module.
	if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadPixmap ||
		e->error_code == TRenderGetErrorCodeBase() + 1)
	{
		return 0;
	}
	PrintXErrorAndCoredump(d, e, MyName);
}

void CleanUp(void)
{
	if (!dpy)
	{
		return;
	}
	if (local_flags & SETWMICONSIZE)
	{
		XDeleteProperty(dpy, Root, XA_WM_ICON_SIZE);
		XFlush(dpy);
	}
	for (icon_info *i = Head; i; i = i->next)
	{
		// A client's icon window placed inside the box would be destroyed along with the box's
		// windows, so it goes back to the root first.
		if (!i->flags.is_icon_ours && i->icon_pixmap_w && i->icon_w)
		{
			// Unmapped first: a mapped window reparented to the root is mapped there again, which the window
			// manager takes as a new window to frame.
			XSelectInput(dpy, i->icon_pixmap_w, NoEventMask);
			XUnmapWindow(dpy, i->icon_pixmap_w);
			XReparentWindow(dpy, i->icon_pixmap_w, Root, 0, 0);
		}
	}
	XSync(dpy, False);
}

// Returns 1 with ev filled, or 0 when there is no event: after a packet, an interrupted wait or an
// empty wake-up. Loop then tests isTerminated again.
int My_XNextEvent(Display *d, XEvent *ev)
{
	// Events already read into Xlib's queue do not make the descriptor readable, so they are taken
	// before select could block.
	if (TPending(d))
	{
		TNextEvent(d, ev);
		return 1;
	}
	fd_set in;
	FD_ZERO(&in);
	FD_SET(x_fd, &in);
	FD_SET(fd[1], &in);
	if (tarqSelect(fd_width, &in, nullptr, nullptr, nullptr) <= 0)
	{
		return 0;
	}
	if (FD_ISSET(x_fd, &in))
	{
		if (TPending(d))
		{
			TNextEvent(d, ev);
			miss_counter = 0;
			return 1;
		}
		// The connection was readable but gave no event. After 100 such wake-ups since the last
		// reset, the next one ends the module, so that a descriptor stuck in this state cannot
		// keep the loop spinning.
		if (++miss_counter > 100)
		{
			exit(0);
		}
	}
	if (FD_ISSET(fd[1], &in))
	{
		TarqPacket *p = ReadTarqPacket(fd[1]);
		if (!p)
		{
			exit(0);
		}
		process_message(p->type, p);
	}
	return 0;
}

void Loop(void)
{
	Atom wm_del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	XEvent ev;
	while (!isTerminated)
	{
		if (!My_XNextEvent(dpy, &ev))
		{
			continue;
		}
		switch (ev.type)
		{
		case Expose:
		{
			int x1 = ev.xexpose.x, y1 = ev.xexpose.y, x2 = x1 + ev.xexpose.width, y2 = y1 + ev.xexpose.height;
			XEvent more;
			// Merges the queued exposures of one window into the rectangle around them, to draw
			// once. 10x10 at (0,0) and 10x10 at (20,5) become 30x15 at (0,0).
			while (TCheckTypedWindowEvent(dpy, ev.xexpose.window, Expose, &more))
			{
				x1 = std::min(x1, more.xexpose.x);
				y1 = std::min(y1, more.xexpose.y);
				x2 = std::max(x2, more.xexpose.x + more.xexpose.width);
				y2 = std::max(y2, more.xexpose.y + more.xexpose.height);
			}
			ev.xexpose.x = x1;
			ev.xexpose.y = y1;
			ev.xexpose.width = x2 - x1;
			ev.xexpose.height = y2 - y1;
			if (ev.xexpose.window == main_win)
			{
				RedrawWindow(&ev);
			}
			else if (icon_info *item = Search(ev.xexpose.window))
			{
				RedrawIcon(item, 3, &ev);
			}
			else
			{
				HandleScrollEvent(&ev);
				RedrawHScrollbar();
				RedrawVScrollbar();
			}
			break;
		}
		case ConfigureNotify:
			HandleConfigure(&ev);
			break;
		case KeyPress:
		{
			XEvent copy = ev;
			ExecuteKey(&copy);
			break;
		}
		case ButtonPress:
		case ButtonRelease:
		case MotionNotify:
			HandleScrollEvent(&ev);
			if (ev.type == ButtonPress)
			{
				if (icon_info *item = Search(ev.xbutton.window))
				{
					// ExecuteAction does not get the button as an argument, so it is recorded
					// first.
					pressed_button_set(ev.xbutton.button);
					ExecuteAction(ev.xbutton.x_root, ev.xbutton.y_root, item);
				}
			}
			break;
		case EnterNotify:
		{
			icon_info *item = Search(ev.xcrossing.window);
			if (item && item != Hilite)
			{
				icon_info *old = Hilite;
				Hilite = item;
				if (old)
				{
					RedrawIcon(old, redraw_flag, nullptr);
				}
				RedrawIcon(item, redraw_flag, nullptr);
			}
			break;
		}
		case LeaveNotify:
		{
			HandleScrollEvent(&ev);
			icon_info *item = Search(ev.xcrossing.window);
			if (item && item == Hilite)
			{
				Hilite = nullptr;
				RedrawIcon(item, redraw_flag, nullptr);
			}
			break;
		}
		case PropertyNotify:
			if (ev.xproperty.atom == XA_WM_HINTS && ev.xproperty.state != PropertyDelete)
			{
				HintsChanged(ev.xproperty.window);
			}
			break;
		case ClientMessage:
			if (ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == wm_del)
			{
				exit(0);
			}
			break;
		default:
			break;
		}
	}
}

} // namespace

int IconBoxMain(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqIconBox");
	// Five arguments are required, the first two being the pipe descriptors. An optional sixth is
	// the name this instance uses in place of the program's file name.
	if (argc != 6 && argc != 7)
	{
		fprintf(stderr, "%s Version %s should only be executed by tarq!\n", argv[0], TARQ_VERSION);
		exit(1);
	}
	if (argc == 7)
	{
		MyName = argv[6];
	}
	else
	{
		char *s = strrchr(argv[0], '/');
		MyName = s ? s + 1 : argv[0];
	}
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sigemptyset(&sa.sa_mask);
	sigaddset(&sa.sa_mask, SIGPIPE);
	sigaddset(&sa.sa_mask, SIGTERM);
	sigaddset(&sa.sa_mask, SIGINT);
	sa.sa_handler = TerminateHandler;
	sigaction(SIGPIPE, &sa, nullptr);
	sigaction(SIGTERM, &sa, nullptr);
	sigaction(SIGINT, &sa, nullptr);
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s: can't open display %s\n", MyName, XDisplayName(nullptr));
		exit(1);
	}
	tlib_init_graphics(dpy);
	x_fd = XConnectionNumber(dpy);
	fd_width = GetFdWidth();
	screen = DefaultScreen(dpy);
	Root = RootWindow(dpy, screen);
	if (Root == None)
	{
		fprintf(stderr, "%s: Screen %d is not valid\n", MyName, screen);
		exit(1);
	}
	XSetErrorHandler(myErrorHandler);
	ParseOptions();
	SetMessageMask(fd, m_mask);
	SetMessageMask(fd, mx_mask);
	if (local_flags & SETWMICONSIZE)
	{
		XIconSize is;
		is.min_width = is.max_width = max_icon_width + icon_relief;
		is.min_height = is.max_height = (max_icon_height > 1 ? max_icon_height : 1) + icon_relief;
		is.width_inc = is.height_inc = 0;
		XSetIconSizes(dpy, Root, &is, 1);
	}
	CreateWindow();
	SendText(fd, "Send_WindowList", 0);
	atexit(CleanUp);
	SendFinishedStartupNotification(fd);
	// From here on each of these two packets must be answered with one SendUnlockNotification,
	// either by process_message or by the code that deferred the packet.
	SetSyncMask(fd, M_ICONIFY | M_DEICONIFY);
	SetNoGrabMask(fd, M_ICONIFY | M_DEICONIFY);
	Loop();
	return 0;
}
