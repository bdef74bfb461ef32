// Scroll wrapper module: takes one client window into a smaller frame with two scroll bars and gives it back when it ends.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Module.h"
#include "PictureBase.h"
#include "PropertyBatch.h"
#include "Strings.h"
#include "TEvent.h"
#include "TScreen.h"
#include "Target.h"
#include "XError.h"
#include "XUtil.h"
#include "scroll.h"
#include "tarqsys.h"
#include "vpacket.h"


namespace {

// Holds another client's window inside a smaller frame with two scroll bars, four arrows and a
// close square. main settles the sizes, colours and target, then GrabWindow builds the frame
// through CreateWindow and reparents the target into holder_win, and Loop runs until the process
// exits. Pointer and configure events change view, move_target shifts the target to match, and
// RedrawWindow repaints what motion and exposed ask for. These globals are shared throughout, so
// the settings must be read before the frame is made, and the GCs must exist before anything is
// drawn.
const char *MyName = "TarqScroll";
int fd[2];
int fd_width;
Display *dpy;
int screen;
Window Root;
int ScreenWidth, ScreenHeight;
int x_fd;

// The _H pair goes with the frame's height and the first argument, the _V pair with its width and
// the second. A percent of -1 means none was given, so frame_length divides by the reduction
// instead.
int Reduction_H = 2, Reduction_V = 2, Percent_H = -1, Percent_V = -1;
std::string BackColor = "black";
// A negative number means plain colours made from BackColor; code that indexes Colorset with it
// tests for that first.
int colorset = 0;

ScrollView view = {300, 300, 0, 0, 0, 0};
Window main_win, holder_win, target;
Pixel hilite_pix, shadow_pix;
GC hiliteGC, shadowGC;
XSizeHints mysizehints;
Atom wm_del_win, _XA_WM_PROTOCOLS, _XA_WM_COLORMAP_WINDOWS;
// The action held between a press and its release. It also decides which arrow, or the close
// square, is drawn pressed.
int motion = MOTION_NONE;
// The value 1 asks for a full repaint and 2 for the arrows and close square alone; RedrawWindow
// clears both. A moved thumb needs neither, as it is compared with last_v and last_h.
int exposed = 1;
ThumbRect last_v = {0, 0, 0, 0}, last_h = {0, 0, 0, 0};
// the frame's position as last read on a configure event: where the close square gives the target back
int frame_root_x, frame_root_y;
volatile sig_atomic_t pipe_broken;

void DeadPipe(int)
{
	// Xlib must not be called from a signal handler, so this sets a flag that Loop tests at the
	// top of its next pass.
	pipe_broken = 1;
}

int ErrorHandler(Display *d, XErrorEvent *e)
{
	if (e->error_code == BadPixmap || e->error_code == BadDrawable)
	{
		return 0;
	}
	PrintXErrorAndCoredump(d, e, MyName);
}

void set_frame_background(int w, int h)
{
	SetWindowBackground(dpy, main_win, w, h, &Colorset[colorset], Pdepth, shadowGC, True);
}

// Gives the target back to the root at (x, y); with ask_close its client is asked to close it.
[[noreturn]] void give_back(int x, int y, bool unmap_frame, bool ask_close)
{
	if (unmap_frame)
	{
		XUnmapWindow(dpy, main_win);
	}
	// The target has to leave the frame before the process ends: when the connection closes, the
	// server destroys main_win and the windows still inside it.
	XReparentWindow(dpy, target, Root, x, y);
	if (ask_close)
	{
		send_clientmessage(dpy, target, wm_del_win, CurrentTime);
	}
	// Exiting does not send requests left in Xlib's buffer, so without the sync the reparenting
	// could be lost.
	XSync(dpy, False);
	exit(0);
}

void change_window_name(const char *name)
{
	if (!name)
	{
		return;
	}
	XTextProperty p;
	char *list[1] = {(char *)name};
	if (XStringListToTextProperty(list, 1, &p) == 0)
	{
		fprintf(stderr, "%s: cannot allocate window name\n", MyName);
		return;
	}
	XSetWMName(dpy, main_win, &p);
	XFree(p.value);
}

void change_icon_name(const char *name)
{
	if (!name)
	{
		return;
	}
	XTextProperty p;
	char *list[1] = {(char *)name};
	if (XStringListToTextProperty(list, 1, &p) == 0)
	{
		fprintf(stderr, "%s: cannot allocate window name\n", MyName);
		return;
	}
	XSetWMIconName(dpy, main_win, &p);
	XFree(p.value);
}

void copy_name(void)
{
	char *name = nullptr;
	if (XFetchName(dpy, target, &name) && name)
	{
		change_window_name(name);
		XFree(name);
	}
}

void copy_icon_name(void)
{
	// a name of bytes only; the reader ends the bytes read with a NUL
	unsigned long n = 0;
	unsigned char *data = TGetCheckedProperty(dpy, target, XA_WM_ICON_NAME, XA_STRING, 8, 1, 200, false, &n);
	if (data)
	{
		change_icon_name((const char *)data);
		XFree(data);
	}
}

void copy_hints(void)
{
	XWMHints *h = XGetWMHints(dpy, target);
	if (h)
	{
		XSetWMHints(dpy, main_win, h);
		XFree(h);
	}
}

void CreateWindow(int x, int y, int w, int h)
{
	wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	_XA_WM_PROTOCOLS = XInternAtom(dpy, "WM_PROTOCOLS", False);
	// With no percentages and the default reductions of 2, a 600 by 400 target gets a frame of 326
	// by 226: half the target plus 26 for borders and bars.
	view.W = frame_length(Percent_V, Reduction_V, ScreenWidth, w, w + 26);
	view.H = frame_length(Percent_H, Reduction_H, ScreenHeight, h, h);
	mysizehints.flags = USPosition | USSize | PMinSize | PMaxSize | PResizeInc | PBaseSize | PWinGravity;
	mysizehints.x = x;
	mysizehints.y = y;
	mysizehints.width = view.W;
	mysizehints.height = view.H;
	mysizehints.min_width = mysizehints.min_height = 0;
	// These hints ask the window manager not to let the frame outgrow the whole target plus its
	// bars: 626 by 426 for a 600 by 400 target.
	mysizehints.max_width = w + 26;
	mysizehints.max_height = h + 26;
	mysizehints.width_inc = mysizehints.height_inc = 1;
	mysizehints.base_width = mysizehints.base_height = 26;
	mysizehints.win_gravity = NorthWestGravity;
	TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &mysizehints);

	Pixel back = colorset >= 0 ? Colorset[colorset].bg : GetColor(BackColor.c_str());
	XSetWindowAttributes a;
	a.background_pixel = back;
	a.border_pixel = 0;
	a.backing_store = NotUseful;
	a.colormap = Pcmap;
	// Pvisual and Pdepth may differ from the root's. The server would then refuse the window with
	// BadMatch if the border pixel and colormap were not given.
	unsigned long mask = CWBackPixel | CWBorderPixel | CWBackingStore | CWColormap;
	main_win = XCreateWindow(dpy, Root, x, y, view.W, view.H, 0, Pdepth, InputOutput, Pvisual, mask, &a);
	hilite_pix = colorset >= 0 ? Colorset[colorset].hilite : GetHilite(back);
	shadow_pix = colorset >= 0 ? Colorset[colorset].shadow : GetShadow(back);
	// Announcing WM_DELETE_WINDOW makes the window manager send a message when the frame is
	// closed, which gives LoopOnEvents the chance to hand the target back first.
	XSetWMProtocols(dpy, main_win, &wm_del_win, 1);
	XSetWMNormalHints(dpy, main_win, &mysizehints);
	XSelectInput(dpy, main_win, ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | ExposureMask |
			StructureNotifyMask | FocusChangeMask);
	change_window_name(MyName);
	// The class marks the frame as a scroll frame: it carries the held window's names, so a style that wraps
	// that window matches the frame too, and the class lets a later scroll module refuse it.
	XClassHint class_hint = {(char *)MyName, (char *)"TarqScroll"};
	XSetClassHint(dpy, main_win, &class_hint);
	// This is the viewport, which clips the target to the frame less 26 pixels on each axis. X
	// refuses windows of zero size, hence the floor of 1.
	holder_win = XCreateWindow(dpy, main_win, 5, 5, view.W - 26 > 0 ? view.W - 26 : 1,
		view.H - 26 > 0 ? view.H - 26 : 1, 0, Pdepth, InputOutput, Pvisual, mask, &a);
	XMapWindow(dpy, holder_win);
	XGCValues gcv;
	gcv.foreground = hilite_pix;
	// Made on holder_win but used on main_win, which X allows because both have the same depth and
	// screen. set_frame_background below takes shadowGC, so the GCs come first.
	hiliteGC = tarqlib_XCreateGC(dpy, holder_win, GCForeground, &gcv);
	gcv.foreground = shadow_pix;
	shadowGC = tarqlib_XCreateGC(dpy, holder_win, GCForeground, &gcv);
	if (colorset >= 0)
	{
		set_frame_background(view.W, view.H);
	}
	_XA_WM_COLORMAP_WINDOWS = XInternAtom(dpy, "WM_COLORMAP_WINDOWS", False);
}

// Draws two nested triangles in a 9 by 9 box at (x1, y1), the outer one with corners (4, 0), (0,
// 8) and (8, 8). The left edges take rgc, the right and bottom ones sgc; a caller that swaps the
// two gets a pressed arrow.
void RedrawTopButton(GC rgc, GC sgc, int x1, int y1)
{
	XSegment r[2] = {{(short)(x1 + 4), (short)(y1 + 1), (short)(x1 + 1), (short)(y1 + 7)},
		{(short)(x1 + 4), (short)y1, (short)x1, (short)(y1 + 8)}};
	XSegment s[4] = {{(short)(x1 + 4), (short)(y1 + 1), (short)(x1 + 7), (short)(y1 + 7)},
		{(short)(x1 + 4), (short)y1, (short)(x1 + 8), (short)(y1 + 8)},
		{(short)(x1 + 1), (short)(y1 + 7), (short)(x1 + 7), (short)(y1 + 7)},
		{(short)x1, (short)(y1 + 8), (short)(x1 + 8), (short)(y1 + 8)}};
	XDrawSegments(dpy, main_win, rgc, r, 2);
	XDrawSegments(dpy, main_win, sgc, s, 4);
}

// Pointing down, the triangle has its top edge lit along with the left one, so sgc is left with
// the right edge alone.
void RedrawBottomButton(GC rgc, GC sgc, int x1, int y1)
{
	XSegment r[4] = {{(short)(x1 + 1), (short)(y1 + 1), (short)(x1 + 4), (short)(y1 + 7)},
		{(short)x1, (short)y1, (short)(x1 + 4), (short)(y1 + 8)},
		{(short)(x1 + 1), (short)(y1 + 1), (short)(x1 + 7), (short)(y1 + 1)},
		{(short)x1, (short)y1, (short)(x1 + 8), (short)y1}};
	XSegment s[2] = {{(short)(x1 + 7), (short)(y1 + 1), (short)(x1 + 4), (short)(y1 + 7)},
		{(short)(x1 + 8), (short)y1, (short)(x1 + 4), (short)(y1 + 8)}};
	XDrawSegments(dpy, main_win, rgc, r, 4);
	XDrawSegments(dpy, main_win, sgc, s, 2);
}

// The upper slope takes rgc; the lower slope and the upright right edge take sgc.
void RedrawLeftButton(GC rgc, GC sgc, int x1, int y1)
{
	XSegment r[2] = {{(short)(x1 + 1), (short)(y1 + 4), (short)(x1 + 7), (short)(y1 + 1)},
		{(short)x1, (short)(y1 + 4), (short)(x1 + 8), (short)y1}};
	XSegment s[4] = {{(short)(x1 + 1), (short)(y1 + 4), (short)(x1 + 7), (short)(y1 + 7)},
		{(short)x1, (short)(y1 + 4), (short)(x1 + 8), (short)(y1 + 8)},
		{(short)(x1 + 7), (short)(y1 + 1), (short)(x1 + 7), (short)(y1 + 7)},
		{(short)(x1 + 8), (short)y1, (short)(x1 + 8), (short)(y1 + 8)}};
	XDrawSegments(dpy, main_win, rgc, r, 2);
	XDrawSegments(dpy, main_win, sgc, s, 4);
}

void RedrawRightButton(GC rgc, GC sgc, int x1, int y1)
{
	XSegment r[4] = {{(short)(x1 + 1), (short)(y1 + 1), (short)(x1 + 1), (short)(y1 + 7)},
		{(short)x1, (short)y1, (short)x1, (short)(y1 + 8)},
		{(short)(x1 + 1), (short)(y1 + 1), (short)(x1 + 7), (short)(y1 + 4)},
		{(short)x1, (short)y1, (short)(x1 + 8), (short)(y1 + 4)}};
	XSegment s[2] = {{(short)x1, (short)(y1 + 7), (short)(x1 + 7), (short)(y1 + 4)},
		{(short)x1, (short)(y1 + 8), (short)(x1 + 8), (short)(y1 + 4)}};
	XDrawSegments(dpy, main_win, rgc, r, 4);
	XDrawSegments(dpy, main_win, sgc, s, 2);
}

void relief(int x, int y, int w, int h, bool raised)
{
	do_relieve_rectangle(dpy, main_win, x, y, w, h, raised ? hiliteGC : shadowGC, raised ? shadowGC : hiliteGC, 2,
		False);
}

bool same_rect(const ThumbRect &a, const ThumbRect &b)
{
	return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

void RedrawWindow(void)
{
	XEvent e;
	// Expose events still queued are folded into this repaint, so a burst of them costs one full
	// redraw.
	while (TCheckTypedWindowEvent(dpy, main_win, Expose, &e))
	{
		exposed |= 1;
	}
	int W = view.W, H = view.H;
	XSetWindowBorderWidth(dpy, target, 0);
	relief(3, 3, W - 23, H - 23, false);
	ThumbRect v = vertical_thumb(view);
	// A pointer move that leaves the thumb's rectangle unchanged skips the clear and redraw.
	if (!same_rect(v, last_v) || (exposed & 1))
	{
		last_v = v;
		// The trough starts at 14 and ends 30 before the frame's end, hence 44. The test matters
		// because XClearArea takes a height of 0 as the rest of the window, and a negative one
		// would become a huge unsigned number.
		if (H > 44)
		{
			XClearArea(dpy, main_win, W - 14, 14, 9, H - 44, False);
		}
		if (v.h > 1)
		{
			relief(v.x, v.y, v.w - 1, v.h - 1, true);
		}
	}
	if (exposed & 1)
	{
		relief(W - 16, 3, 12, H - 23, false);
	}
	// Either value of exposed gets here, so a press or release repaints the arrows without
	// clearing the troughs.
	if (exposed)
	{
		RedrawTopButton(motion == MOTION_UP ? shadowGC : hiliteGC, motion == MOTION_UP ? hiliteGC : shadowGC,
			W - 14, 5);
		RedrawBottomButton(motion == MOTION_DOWN ? shadowGC : hiliteGC, motion == MOTION_DOWN ? hiliteGC : shadowGC,
			W - 14, H - 30);
	}
	ThumbRect h = horizontal_thumb(view);
	if (!same_rect(h, last_h) || (exposed & 1))
	{
		last_h = h;
		if (W > 44)
		{
			XClearArea(dpy, main_win, 14, H - 14, W - 44, 9, False);
		}
		if (h.w > 1)
		{
			relief(h.x, h.y, h.w - 1, h.h - 1, true);
		}
	}
	if (exposed & 1)
	{
		relief(3, H - 16, W - 23, 11, false);
	}
	if (exposed)
	{
		RedrawLeftButton(motion == MOTION_LEFT ? shadowGC : hiliteGC, motion == MOTION_LEFT ? hiliteGC : shadowGC, 5,
			H - 14);
		RedrawRightButton(motion == MOTION_RIGHT ? shadowGC : hiliteGC,
			motion == MOTION_RIGHT ? hiliteGC : shadowGC, W - 30, H - 14);
		XClearArea(dpy, main_win, W - 19, H - 19, 18, 18, False);
		relief(W - 16, H - 16, 12, 12, motion != MOTION_CLOSE);
	}
	exposed = 0;
}

void move_target(void)
{
	// A yoff of 120 puts the target's top 120 pixels above the viewport, where holder_win clips
	// it.
	XMoveWindow(dpy, target, -view.xoff, -view.yoff);
}

bool colorset_is_transparent(int cs)
{
	colorset_t *c = &Colorset[cs];
	// Such backgrounds show what lies behind the frame, so they depend on its position and go
	// stale when it merely moves.
	return c->pixmap == ParentRelative ||
		(c->pixmap != None && (c->pixmap_type == PIXMAP_ROOT_TINTED || c->pixmap_type == PIXMAP_ROOT_PLAIN));
}

void handle_configure(XEvent *ev)
{
	// Window managers send a synthetic event when the frame moves without changing size. The loop
	// below merges the queued events but remembers whether one of them was synthetic.
	bool synthetic = ev->xconfigure.send_event;
	XEvent e;
	while (TCheckTypedWindowEvent(dpy, main_win, ConfigureNotify, &e))
	{
		synthetic = synthetic || e.xconfigure.send_event;
	}
	Window root;
	int x, y;
	unsigned int tw, th, bw, depth;
	// The server is asked for the present size, as the merged events may already be out of date.
	if (!XGetGeometry(dpy, main_win, &root, &x, &y, &tw, &th, &bw, &depth))
	{
		return;
	}
	if ((int)tw != view.W || (int)th != view.H)
	{
		if (colorset >= 0)
		{
			set_frame_background(tw, th);
		}
		XResizeWindow(dpy, holder_win, tw > 26 ? tw - 26 : 1, th > 26 ? th - 26 : 1);
		// This may pull the offsets back into range, so it has to run before move_target uses
		// them.
		view_resized(&view, tw, th);
		move_target();
		exposed |= 1;
	}
	else if (synthetic && colorset >= 0 && colorset_is_transparent(colorset))
	{
		set_frame_background(tw, th);
	}
	// under a reparenting window manager the frame's position within its parent is only the decoration's
	// offset: the target goes back where the frame is on the root
	Window child;
	if (!XTranslateCoordinates(dpy, main_win, Root, 0, 0, &frame_root_x, &frame_root_y, &child))
	{
		frame_root_x = x;
		frame_root_y = y;
	}
}

void pointer_follows(int x, int y)
{
	// Other actions change nothing here, so the callers need not test motion first.
	if (motion == MOTION_VBAR)
	{
		view_from_pointer_y(&view, y);
		move_target();
	}
	else if (motion == MOTION_HBAR)
	{
		view_from_pointer_x(&view, x);
		move_target();
	}
}

void LoopOnEvents(void)
{
	XEvent ev;
	while (TPending(dpy))
	{
		TNextEvent(dpy, &ev);
		switch (ev.type)
		{
		case Expose:
		{
			XEvent e;
			while (TCheckTypedWindowEvent(dpy, main_win, Expose, &e))
			{
			}
			exposed = 1;
			RedrawWindow();
			break;
		}
		case ConfigureNotify:
			if (ev.xconfigure.window == main_win)
			{
				handle_configure(&ev);
				RedrawWindow();
			}
			break;
		case ButtonPress:
		{
			int x = ev.xbutton.x, y = ev.xbutton.y;
			int m = region_at(view.W, view.H, x, y);
			// A bar without room for a thumb cannot scroll, so the press is dropped instead of
			// starting a drag.
			if (m == MOTION_VBAR && !has_vertical_thumb(view))
			{
				m = MOTION_NONE;
			}
			if (m == MOTION_HBAR && !has_horizontal_thumb(view))
			{
				m = MOTION_NONE;
			}
			motion = m;
			// The comparison relies on the four arrows having the highest numbers in the enum, 4
			// to 7. The bars are left out because they have no pressed look.
			if (m >= MOTION_UP || m == MOTION_CLOSE)
			{
				exposed |= 2;
			}
			pointer_follows(x, y);
			RedrawWindow();
			break;
		}
		case ButtonRelease:
		{
			int x = ev.xbutton.x, y = ev.xbutton.y;
			// The square acts on release, and only with the pointer still inside it. The target
			// returns to where the frame stood and its client is not asked to close.
			if (motion == MOTION_CLOSE && inside_region(MOTION_CLOSE, view.W, view.H, x, y))
			{
				give_back(frame_root_x, frame_root_y, true, false);
			}
			if (motion >= MOTION_UP && inside_region(motion, view.W, view.H, x, y))
			{
				switch (motion)
				{
				case MOTION_UP:
					page_up(&view);
					break;
				case MOTION_DOWN:
					page_down(&view);
					break;
				case MOTION_LEFT:
					page_left(&view);
					break;
				case MOTION_RIGHT:
					page_right(&view);
					break;
				}
				move_target();
				// Cleared before the redraw below, so that the arrow is drawn raised again.
				motion = MOTION_NONE;
				exposed |= 2;
			}
			pointer_follows(x, y);
			RedrawWindow();
			motion = MOTION_NONE;
			break;
		}
		case MotionNotify:
		{
			int x = ev.xmotion.x, y = ev.xmotion.y;
			// Sliding off an arrow or the square cancels the press, and coming back does not
			// revive it because motion has been reset. A bar drag goes on even outside the bar.
			if ((motion >= MOTION_UP || motion == MOTION_CLOSE) && left_region(motion, view.W, view.H, x, y))
			{
				motion = MOTION_NONE;
				exposed |= 2;
			}
			pointer_follows(x, y);
			RedrawWindow();
			break;
		}
		case ClientMessage:
			if (ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == wm_del_win)
			{
				// A request to close the frame is passed on to the target's own client, once the
				// target is back on the root.
				give_back(0, 0, false, true);
			}
			break;
		// Property changes are selected on the target and not on main_win, so copying a name to
		// the frame does not trigger another copy.
		case PropertyNotify:
			if (ev.xproperty.atom == XA_WM_NAME)
			{
				copy_name();
			}
			else if (ev.xproperty.atom == XA_WM_ICON_NAME)
			{
				copy_icon_name();
			}
			else if (ev.xproperty.atom == XA_WM_HINTS)
			{
				copy_hints();
			}
			break;
		case DestroyNotify:
			// Structure events are selected on both windows, so the destruction of either one ends
			// the module.
			exit(0);
		case MapNotify:
			XMapWindow(dpy, main_win);
			break;
		case FocusIn:
			if (ev.xfocus.window == main_win)
			{
				// The frame has no use for the keyboard, so focus given to it moves on to the
				// target.
				XSetInputFocus(dpy, target, RevertToParent, CurrentTime);
			}
			break;
		default:
			break;
		}
	}
}

void GrabWindow(Window w)
{
	XUnmapWindow(dpy, w);
	XSync(dpy, False);
	Window root, child;
	int x, y;
	unsigned int width, height, bw, depth;
	if (!XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth))
	{
		fprintf(stderr, "%s: cannot get window geometry\n", MyName);
		exit(0);
	}
	XSync(dpy, False);
	// XGetGeometry gave a position relative to the parent, which may be a decoration window. This
	// replaces it with root coordinates, where the frame is to appear.
	XTranslateCoordinates(dpy, w, Root, 0, 0, &x, &y, &child);
	target = w;
	view.tw = (int)width;
	view.th = (int)height;
	CreateWindow(x, y, (int)width, (int)height);
	// The close square may be used before a configure event arrives, so the target's own position
	// is the starting value.
	frame_root_x = x;
	frame_root_y = y;
	XSetWindowBorderWidth(dpy, w, 0);
	XReparentWindow(dpy, w, holder_win, 0, 0);
	XMapWindow(dpy, w);
	// Selected before the copies below, so a name that changes in the meantime still arrives as a
	// PropertyNotify.
	XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
	copy_icon_name();
	copy_name();
	copy_hints();
	XMapWindow(dpy, main_win);
	exposed = 1;
	RedrawWindow();
}

// Whether w is the frame of a scroll module (its class says so): wrapping it again would start one module after
// another, each frame matching the style that started the last.
bool is_scroll_frame(Window w)
{
	XClassHint ch = {};
	if (!XGetClassHint(dpy, w, &ch))
	{
		return false;
	}
	// Compared with the fixed class that CreateWindow sets, not with MyName, which follows the
	// name the module was started under.
	bool frame = ch.res_class && strcmp(ch.res_class, "TarqScroll") == 0;
	XFree(ch.res_name);
	XFree(ch.res_class);
	return frame;
}

void take_colorset_line(char *rest)
{
	int n = LoadColorset(rest);
	// Other colorsets are loaded too, but the frame changes only for its own. The GCs are altered
	// in place, so later drawing picks up the new colours.
	if (n == colorset && colorset >= 0)
	{
		XSetForeground(dpy, hiliteGC, Colorset[colorset].hilite);
		XSetForeground(dpy, shadowGC, Colorset[colorset].shadow);
		set_frame_background(view.W, view.H);
	}
}

void take_packet(TarqPacket *p)
{
	if (p->type == M_CONFIG_INFO)
	{
		char *line = (char *)&p->body[3];
		while (*line == ' ' || *line == '\t')
		{
			line++;
		}
		// Requiring a blank after the word keeps longer words that begin with Colorset from
		// matching.
		if (strncasecmp(line, "Colorset", 8) == 0 && (line[8] == ' ' || line[8] == '\t'))
		{
			take_colorset_line(line + 8);
		}
	}
	else if (p->type == MX_PROPERTY_CHANGE)
	{
		if (p->body[0] == 1 && p->body[2] == 0 && colorset >= 0 && Colorset[colorset].pixmap == ParentRelative)
		{
			set_frame_background(view.W, view.H);
		}
	}
}

[[noreturn]] void Loop(void)
{
	for (;;)
	{
		if (pipe_broken)
		{
			give_back(0, 0, false, true);
		}
		fd_set in;
		FD_ZERO(&in);
		FD_SET(fd[1], &in);
		FD_SET(x_fd, &in);
		// Must come before the select: events that Xlib has already read no longer make the socket
		// readable.
		LoopOnEvents();
		// A flush also reads the events that arrived meanwhile into Xlib's queue, where the select cannot see them.
		XFlush(dpy);
		if (QLength(dpy) > 0)
		{
			continue;
		}
		// An X event ends the wait as well; the packet test then fails and the next pass handles
		// the event.
		if (tarqSelect(fd_width, &in, nullptr, nullptr, nullptr) > 0 && FD_ISSET(fd[1], &in))
		{
			TarqPacket *p = ReadTarqPacket(fd[1]);
			// With no packet to be had, the target goes to the root's top left corner and its
			// client is not asked to close.
			if (!p)
			{
				give_back(0, 0, true, false);
			}
			take_packet(p);
		}
	}
}

void read_configuration(const std::string &name)
{
	// Under the name TarqScroll the keys are *TarqScrollBack and *TarqScrollColorset, compared
	// without regard to case.
	std::string match = "*" + name;
	std::string back = match + "Back", cs = match + "Colorset";
	InitGetConfigLine(fd, &match[0]);
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		if (strlen(line) < 2)
		{
			continue;
		}
		if (strncasecmp(line, back.c_str(), back.size()) == 0)
		{
			char *c = nullptr;
			CopyString(&c, line + back.size());
			BackColor = c ? c : "";
			free(c);
			// The later line wins: a Back line turns the colorset off, and a Colorset line after
			// it turns one on again.
			colorset = -1;
		}
		else if (strncasecmp(line, cs.c_str(), cs.size()) == 0)
		{
			// When no number can be read, colorset keeps its earlier value.
			if (sscanf(line + cs.size(), "%d", &colorset) == 1)
			{
				colorset = UseColorset(colorset);
			}
		}
		else if (strncasecmp(line, "Colorset", 8) == 0)
		{
			LoadColorset(line + 8);
		}
	}
}

// One size argument: "<n>p" a percentage of the screen, else a reduction.
void size_argument(const char *a, int *reduction, int *percent)
{
	std::string s = a;
	// "50p" sets the percentage to 50, while "3" sets the reduction and leaves the percentage at
	// -1. A lone "p" gives 0, which frame_length takes as the target's whole length.
	if (!s.empty() && s.back() == 'p')
	{
		s.pop_back();
		*percent = atoi(s.c_str());
	}
	else
	{
		*reduction = atoi(s.c_str());
	}
}

} // namespace

int main(int argc, char **argv)
{
	ModuleArgs *module = ParseModuleArgs(argc, argv, 0);
	if (!module)
	{
		fprintf(stderr, "TarqScroll Version %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	std::string name(module->name, module->namelen);
	// MyName points into name, which stays valid because Loop never returns and exit does not
	// destroy main's locals.
	MyName = name.c_str();
	if (module->user_argc >= 1)
	{
		size_argument(module->user_argv[0], &Reduction_H, &Percent_H);
	}
	if (module->user_argc >= 2)
	{
		size_argument(module->user_argv[1], &Reduction_V, &Percent_V);
	}
	signal(SIGPIPE, DeadPipe);
	fd[0] = module->to_tarq;
	fd[1] = module->from_tarq;
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s: can't open display\n", MyName);
		exit(1);
	}
	x_fd = XConnectionNumber(dpy);
	screen = DefaultScreen(dpy);
	Root = RootWindow(dpy, screen);
	ScreenWidth = DisplayWidth(dpy, screen);
	ScreenHeight = DisplayHeight(dpy, screen);
	SetMessageMask(fd, M_SENDCONFIG | M_CONFIG_INFO | M_END_CONFIG_INFO);
	SetMessageMask(fd, MX_PROPERTY_CHANGE);
	tlib_init_graphics(dpy);
	// Must precede GrabWindow, since CreateWindow takes its colours from what is read here.
	read_configuration(name);
	XSetErrorHandler(ErrorHandler);
	Window app = (Window)module->window;
	if (app == None)
	{
		tarqlib_get_target_window(dpy, screen, MyName, &app, True);
		if (app != None)
		{
			// The window picked may be a decoration, so the client window is looked up from it.
			Window client = tarqlib_client_window(dpy, app);
			app = client;
		}
		if (app == None)
		{
			exit(0);
		}
	}
	if (is_scroll_frame(app))
	{
		exit(0);
	}
	fd_width = GetFdWidth();
	GrabWindow(app);
	SendFinishedStartupNotification(fd);
	Loop();
}
