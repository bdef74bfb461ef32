// Window identification module: shows a table of facts about one managed window until a key or button ends it.
#include <locale.h>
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
#include "Strings.h"
#include "TEvent.h"
#include "TScreen.h"
#include "Target.h"
#include "Tlocale.h"
#include "XError.h"
#include "ident_list.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// Message set needed while the window list is being collected. It is installed at startup and
// again when another window is picked; list_end replaces it with a smaller set while the table is
// on screen.
const unsigned long start_mask = M_WINDOW_NAME | M_ICON_NAME | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST |
	M_CONFIG_INFO | M_END_CONFIG_INFO | M_SENDCONFIG | M_CONFIGURE_WINDOW;

// fd[0] carries text to tarq, fd[1] delivers packets from it.
int fd[2];
Display *dpy;
int screen;
std::string MyName;
// May start as a client, frame or icon window, whichever was passed in or picked. Once its
// configure packet is found, process_message replaces it with the frame window.
Window app_win;
target_struct target;
// Set only by a matching M_CONFIGURE_WINDOW packet; list_end exits when it is still false at the
// end of the list.
bool found;

char *font_string;
std::string ForeColor = "black", BackColor = "white";
// Negative means the plain ForeColor and BackColor are used, so every index into Colorset must be
// guarded by a test for >= 0.
int colorset = 0;
// Lowest layer the table may be placed on; -1 turns the Layer command off.
int minimal_layer = 4;
long my_layer;
// When true, the table is drawn into a pixmap that becomes the window background. It follows from
// the loaded font and the colorset, so it is worked out again when either is set up or reloaded.
bool UsePixmapDrawing;
long mw_events = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
	StructureNotifyMask;

IdentRows rows;
// Widest text of each column in pixels, kept up to date by AddToList. They determine the window
// width and where the second column starts.
int max_col1, max_col2;
Window main_win;
int main_width, main_height;
GC gc;
Pixel fore_pix, back_pix;
TlocaleFont *Ffont;
TlocaleWinString *FwinString;
int last_x, last_y; // the window's last known position
// Stays true until the first ConfigureNotify that is acted on. Until then pending Expose events
// are kept rather than discarded after a background update.
bool first_configure = true;

int ErrorHandler(Display *d, XErrorEvent *e)
{
	PrintXErrorAndCoredump(d, e, MyName.c_str());
}

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

// True when the background depends on what lies behind the window, so that moving the window can
// make it stale. A negative colorset is never transparent.
bool is_transparent(int cs)
{
	if (cs < 0)
	{
		return false;
	}
	colorset_t *c = &Colorset[cs];
	return c->pixmap == ParentRelative ||
		(c->pixmap != None && (c->pixmap_type == PIXMAP_ROOT_TINTED || c->pixmap_type == PIXMAP_ROOT_PLAIN));
}

// In this case the X server paints the parent's background by itself, so callers turn pixmap
// drawing off and also accept real, not just synthetic, ConfigureNotify events.
bool is_parent_relative_untinted(int cs)
{
	return cs >= 0 && Colorset[cs].pixmap == ParentRelative && Colorset[cs].tint_percent == 0;
}

void read_configuration(void)
{
	std::string match = "*" + MyName;
	InitGetConfigLine(fd, &match[0]);
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		if (strlen(line) < 2)
		{
			continue;
		}
		// The prefix is compared without regard to case. With the module name TarqIdent,
		// "*TarqIdentFont fixed" leaves opt at "Font fixed".
		if (strncasecmp(line, match.c_str(), match.size()) == 0)
		{
			char *opt = line + match.size();
			if (strncasecmp(opt, "Font", 4) == 0)
			{
				free(font_string);
				font_string = nullptr;
				CopyStringWithQuotes(&font_string, opt + 4);
			}
			else if (strncasecmp(opt, "Fore", 4) == 0)
			{
				char *c = nullptr;
				CopyString(&c, opt + 4);
				// CopyString may leave c null, and a std::string must not be assigned a null
				// pointer.
				ForeColor = c ? c : "";
				free(c);
				// The last line read wins: a colour turns off an earlier Colorset, and a later
				// Colorset line overrides the colours again.
				colorset = -1;
			}
			else if (strncasecmp(opt, "Back", 4) == 0)
			{
				char *c = nullptr;
				CopyString(&c, opt + 4);
				BackColor = c ? c : "";
				free(c);
				colorset = -1;
			}
			else if (strncasecmp(opt, "Colorset", 8) == 0)
			{
				colorset = UseColorset(atoi(opt + 8));
			}
			else if (strncasecmp(opt, "MinimalLayer", 12) == 0)
			{
				char *v = opt + 12;
				while (*v == ' ' || *v == '\t')
				{
					v++;
				}
				if (strncasecmp(v, "none", 4) == 0)
				{
					minimal_layer = -1;
				}
				else if (sscanf(v, "%d", &minimal_layer) != 1)
				{
					minimal_layer = 4;
				}
			}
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

// The CWP_ offsets are divided by 8 to index the body as 8-byte words. Icon fields can be zero,
// and testing for that keeps an absent icon window from matching an app_win of None.
bool packet_is_target(const unsigned long *body)
{
	unsigned long icon_title = body[CWP_ICON_W / 8], icon_pic = body[CWP_ICON_PIXMAP_W / 8];
	return app_win == body[CWP_FRAME / 8] || app_win == body[CWP_W / 8] || (icon_title && app_win == icon_title) ||
		(icon_pic && app_win == icon_pic);
}

ClientFacts client_facts(Window w)
{
	ClientFacts c;
	XWMHints *h = XGetWMHints(dpy, w);
	if (h)
	{
		// A client with hints but no InputHint flag counts as accepting input, as does one with no
		// hints at all; have_wm_hints tells the two apart.
		c.input = (h->flags & InputHint) ? h->input != 0 : true;
		XFree(h);
	}
	else
	{
		c.have_wm_hints = false;
		c.input = true;
	}
	Atom *protocols = nullptr;
	int n = 0;
	Atom take_focus = XInternAtom(dpy, "WM_TAKE_FOCUS", False);
	if (XGetWMProtocols(dpy, w, &protocols, &n))
	{
		for (int i = 0; i < n; i++)
		{
			c.take_focus = c.take_focus || protocols[i] == take_focus;
		}
		XFree(protocols);
	}
	else
	{
		c.protocols_read = false;
	}
	XSizeHints zoom;
	long supplied = 0;
	// The aspect fields mean something only if PAspect is in the supplied mask, so they are copied
	// under that test alone.
	if (XGetWMSizeHints(dpy, w, &zoom, &supplied, XA_WM_ZOOM_HINTS) && (supplied & PAspect))
	{
		c.have_aspect = true;
		c.min_aspect_x = zoom.min_aspect.x;
		c.min_aspect_y = zoom.min_aspect.y;
		c.max_aspect_x = zoom.max_aspect.x;
		c.max_aspect_y = zoom.max_aspect.y;
	}
	return c;
}

// The rectangle limits only what gets painted; all rows are drawn on each call. A width below 1
// means no clipping, which is how PixmapDrawWindow asks for the whole table.
void DrawItems(Drawable d, int x, int y, int w, int h)
{
	Region region = nullptr;
	if (w >= 1)
	{
		XRectangle r = {(short)x, (short)y, (unsigned short)w, (unsigned short)h};
		// The clip is set twice: on the GC, and as a region in FwinString for the text drawing
		// call.
		XSetClipRectangles(dpy, gc, 0, 0, &r, 1, Unsorted);
		region = XCreateRegion();
		XUnionRectWithRegion(&r, region, region);
		FwinString->clip_region = region;
		FwinString->flags.has_clip_region = True;
	}
	FwinString->win = d;
	FwinString->gc = gc;
	FwinString->flags.has_colorset = colorset >= 0;
	FwinString->colorset = colorset >= 0 ? &Colorset[colorset] : nullptr;
	int i = 0;
	for (auto &row : rows)
	{
		// With an ascent of 12 and a height of 15 the baselines fall at 17, 32 and 47; the 5 is
		// the top margin.
		int baseline = Ffont->ascent + i * Ffont->height + 5;
		FwinString->str = &row.first[0];
		FwinString->x = 5;
		FwinString->y = baseline;
		TlocaleDrawString(dpy, Ffont, FwinString, 0);
		FwinString->str = &row.second[0];
		FwinString->x = max_col1 + 10;
		TlocaleDrawString(dpy, Ffont, FwinString, 0);
		i++;
	}
	// str points into the strings held by rows, which are cleared for the next window, so the
	// pointer must not outlive this call.
	FwinString->str = nullptr;
	if (region)
	{
		// The GC is shared with the background code, where a leftover clip would cut off later
		// copies.
		XSetClipMask(dpy, gc, None);
		XDestroyRegion(region);
		FwinString->clip_region = nullptr;
		FwinString->flags.has_clip_region = False;
	}
	XFlush(dpy);
}

void PixmapDrawWindow(int w, int h)
{
	// A ParentRelative background has to stay on the window itself, so it cannot be replaced by a
	// pixmap; the text is drawn straight onto the cleared window instead.
	if (colorset >= 0 && Colorset[colorset].pixmap == ParentRelative)
	{
		XSetWindowBackgroundPixmap(dpy, main_win, ParentRelative);
		XClearWindow(dpy, main_win);
		DrawItems(main_win, 0, 0, 0, 0);
		return;
	}
	Pixmap pix = XCreatePixmap(dpy, main_win, w, h, Pdepth);
	if (colorset < 0)
	{
		XGCValues gcv;
		gcv.foreground = back_pix;
		GC fill = XCreateGC(dpy, pix, GCForeground, &gcv);
		XFillRectangle(dpy, pix, fill, 0, 0, w, h);
		XFreeGC(dpy, fill);
	}
	else
	{
		Pixmap bg = CreateBackgroundPixmap(dpy, main_win, w, h, &Colorset[colorset], Pdepth, gc, False);
		if (bg)
		{
			XCopyArea(dpy, bg, pix, gc, 0, 0, w, h, 0, 0);
			XFreePixmap(dpy, bg);
		}
	}
	DrawItems(pix, 0, 0, 0, 0);
	// Clearing the window paints the new background, text included. The server keeps the pixmap
	// for as long as the window uses it, so the client's handle can be freed right away.
	XSetWindowBackgroundPixmap(dpy, main_win, pix);
	XClearWindow(dpy, main_win);
	XFreePixmap(dpy, pix);
}

void redraw_background(void)
{
	if (UsePixmapDrawing)
	{
		PixmapDrawWindow(main_width, main_height);
	}
	else if (colorset >= 0)
	{
		SetWindowBackground(dpy, main_win, main_width, main_height, &Colorset[colorset], Pdepth, gc, True);
	}
}

void set_window_properties(int gravity, int x, int y)
{
	XTextProperty name;
	char *list[1] = {&MyName[0]};
	if (XStringListToTextProperty(list, 1, &name))
	{
		XSetWMName(dpy, main_win, &name);
		XSetWMIconName(dpy, main_win, &name);
		XFree(name.value);
	}
	else
	{
		fprintf(stderr, "%s: cannot allocate window name\n", MyName.c_str());
	}
	XClassHint ch = {&MyName[0], (char *)"TarqIdent"};
	XSetClassHint(dpy, main_win, &ch);
	Atom wm_del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
	// Asks for a ClientMessage when the window is closed, which ProcessXEvent answers by exiting.
	XSetWMProtocols(dpy, main_win, &wm_del, 1);
	XSizeHints h;
	memset(&h, 0, sizeof(h));
	h.flags = USPosition | USSize | PMinSize | PMaxSize | PBaseSize | PResizeInc | PWinGravity;
	h.x = x;
	h.y = y;
	// Equal minimum and maximum sizes make the window fixed in size. main_width and main_height
	// must therefore be set before this call.
	h.width = h.min_width = h.max_width = h.base_width = main_width;
	h.height = h.min_height = h.max_height = h.base_height = main_height;
	h.width_inc = h.height_inc = 1;
	h.win_gravity = gravity;
	TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &h);
	XSetWMNormalHints(dpy, main_win, &h);
}

// Measures with Ffont, so the font must be loaded first.
void AddToList(const std::string &a, const std::string &b)
{
	int w1 = TlocaleTextWidth(Ffont, (char *)a.c_str(), (int)a.size());
	int w2 = TlocaleTextWidth(Ffont, (char *)b.c_str(), (int)b.size());
	max_col1 = w1 > max_col1 ? w1 : max_col1;
	max_col2 = w2 > max_col2 ? w2 : max_col2;
	rows.push_back({a, b});
}

bool ProcessXEvent(void);

void list_property_change(TarqPacket *p)
{
	if (p->body[0] == 1 && p->body[2] == 0 && colorset >= 0 && Colorset[colorset].pixmap == ParentRelative)
	{
		if (UsePixmapDrawing)
		{
			PixmapDrawWindow(main_width, main_height);
		}
		else
		{
			UpdateBackgroundTransparency(dpy, main_win, main_width, main_height, &Colorset[colorset], Pdepth, gc,
				True);
		}
	}
}

void list_config_info(TarqPacket *p)
{
	char *line = (char *)&p->body[3];
	while (*line == ' ' || *line == '\t')
	{
		line++;
	}
	if (strncasecmp(line, "Colorset", 8) == 0 && colorset >= 0)
	{
		// Each colorset sent is loaded, but only a change to the one in use leads to a repaint.
		int n = LoadColorset(line + 8);
		if (n != colorset)
		{
			return;
		}
		// Start again from the font, because the colorset may have stopped being parent relative
		// since the last time.
		UsePixmapDrawing = Ffont->tftf.tftfont != nullptr;
		if (is_transparent(colorset))
		{
			mw_events |= StructureNotifyMask;
			if (is_parent_relative_untinted(colorset))
			{
				UsePixmapDrawing = false;
			}
		}
		else
		{
			// An opaque background does not depend on position, so moves need not be reported.
			mw_events &= ~StructureNotifyMask;
		}
		mw_events |= ExposureMask;
		XSelectInput(dpy, main_win, mw_events);
		XSetForeground(dpy, gc, Colorset[colorset].fg);
		redraw_background();
		if (!UsePixmapDrawing)
		{
			// Zero width and height cover the whole window, and True generates an Expose event
			// through which the text is drawn again. With pixmap drawing the text is already in
			// the background.
			XClearArea(dpy, main_win, 0, 0, 0, 0, True);
		}
	}
	else if (strncasecmp(line, "XineramaConfig", 14) == 0)
	{
		TScreenConfigureModule(line + 14);
	}
}

// Shows the table; returns when the user asked for another window.
void list_end(void)
{
	// The list ended without a packet for the chosen window, so there is nothing to show.
	if (!found)
	{
		exit(0);
	}
	// From here on only configuration changes matter; window packets would just wake the loop
	// below.
	SetMessageMask(fd, M_CONFIG_INFO | M_SENDCONFIG);
	// The font is kept when a second window is picked, so it is loaded once.
	if (!Ffont)
	{
		Ffont = TlocaleLoadFont(dpy, font_string, (char *)MyName.c_str());
		if (!Ffont)
		{
			fprintf(stderr, "%s: cannot load font, exiting\n", MyName.c_str());
			exit(1);
		}
	}
	UsePixmapDrawing = Ffont->tftf.tftfont != nullptr;
	rows.clear();
	for (auto &row : MakeList(target, client_facts((Window)target.id), DisplayWidth(dpy, screen),
			 DisplayHeight(dpy, screen)))
	{
		AddToList(row.first, row.second);
	}
	// With columns of 80 and 200 pixels, text_w is 295 and the window 305 wide: the second column
	// runs from 90 to 290, leaving 15 on the right.
	int text_w = max_col1 + max_col2 + 15, text_h = (int)rows.size() * Ffont->height;
	main_width = text_w + 10;
	main_height = text_h + 10;

	Window root, child;
	int x = 0, y = 0, wx, wy;
	unsigned int mask;
	// The query fails when the pointer is on another X screen; the table then goes to the top
	// left.
	if (!TQueryPointer(dpy, RootWindow(dpy, screen), &root, &child, &x, &y, &wx, &wy, &mask))
	{
		x = y = 0;
	}
	tscreen_scr_arg arg;
	arg.xypos.x = x;
	arg.xypos.y = y;
	int sx, sy, sw, sh;
	TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
	int gravity = NorthWestGravity;
	// Near the bottom edge the window is moved to touch it. With a screen ending at 1080, y at 900
	// and text_h of 200, y becomes 870, and the height of 210 ends exactly at 1080. The gravity
	// names the edge so that added decorations grow inwards.
	if (sy + sh < y + text_h + 100)
	{
		y = sy + sh - text_h - 10;
		gravity = SouthWestGravity;
	}
	if (sx + sw < x + text_w + 100)
	{
		x = sx + sw - text_w - 10;
		gravity = gravity == SouthWestGravity ? SouthEastGravity : NorthEastGravity;
	}
	if (DefaultDepth(dpy, screen) < 2)
	{
		back_pix = GetColor("white");
		fore_pix = GetColor("black");
	}
	else if (colorset >= 0)
	{
		back_pix = Colorset[colorset].bg;
		fore_pix = Colorset[colorset].fg;
	}
	else
	{
		back_pix = GetColor(BackColor.c_str());
		fore_pix = GetColor(ForeColor.c_str());
	}
	XSetWindowAttributes a;
	a.background_pixel = back_pix;
	// Border pixel and colormap must be given explicitly, since creating a window whose depth or
	// visual differs from its parent's fails otherwise.
	a.border_pixel = 0;
	a.colormap = Pcmap;
	main_win = XCreateWindow(dpy, RootWindow(dpy, screen), x, y, main_width, main_height, 0, Pdepth, InputOutput,
		Pvisual, CWBackPixel | CWBorderPixel | CWColormap, &a);
	last_x = x;
	last_y = y;
	set_window_properties(gravity, x, y);
	if (is_transparent(colorset))
	{
		mw_events |= StructureNotifyMask;
		if (is_parent_relative_untinted(colorset))
		{
			UsePixmapDrawing = false;
		}
	}
	// Selected before the window is mapped, so that the first Expose is not missed.
	XSelectInput(dpy, main_win, mw_events);
	XGCValues gcv;
	gcv.foreground = fore_pix;
	unsigned long gcm = GCForeground;
	// Only a core X font has an id to put in the GC.
	if (Ffont->font)
	{
		gcv.font = Ffont->font->fid;
		gcm |= GCFont;
	}
	gc = tarqlib_XCreateGC(dpy, main_win, gcm, &gcv);
	if (UsePixmapDrawing)
	{
		PixmapDrawWindow(main_width, main_height);
	}
	else if (colorset >= 0)
	{
		SetWindowBackground(dpy, main_win, main_width, main_height, &Colorset[colorset], Pdepth, gc, True);
	}
	XMapWindow(dpy, main_win);

	int width = GetFdWidth(), xfd = XConnectionNumber(dpy);
	for (;;)
	{
		if (ProcessXEvent())
		{
			return;
		}
		// Its closing flush also reads what arrived meanwhile (a button release just after the press) into Xlib's
		// queue, where the select cannot see it.
		if (QLength(dpy) > 0)
		{
			continue;
		}
		fd_set in;
		FD_ZERO(&in);
		FD_SET(fd[1], &in);
		FD_SET(xfd, &in);
		// There is no timeout, so this sleeps until a packet, X traffic or a signal arrives. X
		// traffic needs no branch here because the next round starts with ProcessXEvent.
		if (tarqSelect(width, &in, nullptr, nullptr, nullptr) > 0 && FD_ISSET(fd[1], &in))
		{
			TarqPacket *p = ReadTarqPacket(fd[1]);
			if (!p)
			{
				exit(0);
			}
			if (p->type == MX_PROPERTY_CHANGE)
			{
				list_property_change(p);
			}
			else if (p->type == M_CONFIG_INFO)
			{
				list_config_info(p);
			}
		}
		if (isTerminated)
		{
			exit(0);
		}
	}
}

// Handles the pending X events; true when the user picked a new window.
bool ProcessXEvent(void)
{
	// Static because a press and its release may be handled in different calls. A release counts
	// only if its press was seen here, so letting go of a key or button pressed before the table
	// appeared does not close it.
	static bool key_pressed;
	static int pressed_button;
	XEvent ev;
	int ex1 = 10000, ey1 = 10000, ex2 = 0, ey2 = 0;
	while (TPending(dpy))
	{
		TNextEvent(dpy, &ev);
		switch (ev.type)
		{
		case Expose:
		{
			// Grows one bounding box over all queued exposures. A 20x20 area at (10,10) and a
			// 10x10 area at (50,5) give a 50x25 box at (10,5).
			auto take = [&](const XExposeEvent &e) {
				ex1 = e.x < ex1 ? e.x : ex1;
				ey1 = e.y < ey1 ? e.y : ey1;
				ex2 = e.x + e.width > ex2 ? e.x + e.width : ex2;
				ey2 = e.y + e.height > ey2 ? e.y + e.height : ey2;
			};
			take(ev.xexpose);
			XEvent more;
			while (TCheckTypedWindowEvent(dpy, main_win, Expose, &more))
			{
				take(more.xexpose);
			}
			if (Ffont->tftf.tftfont)
			{
				XClearArea(dpy, main_win, ex1, ey1, ex2 - ex1, ey2 - ey1, False);
			}
			DrawItems(main_win, ex1, ey1, ex2 - ex1, ey2 - ey1);
			ex1 = ey1 = 10000;
			ex2 = ey2 = 0;
			break;
		}
		case KeyPress:
			key_pressed = true;
			break;
		case KeyRelease:
			if (key_pressed)
			{
				exit(0);
			}
			break;
		case ButtonPress:
			pressed_button = (int)ev.xbutton.button;
			break;
		case ButtonRelease:
			if (pressed_button == 0)
			{
				break;
			}
			// Button 2 picks another window; any other button ends the module.
			if (pressed_button == 2 && ev.xbutton.button == 2)
			{
				pressed_button = 0;
				// The full mask must be back before the list is requested, or the window packets
				// would not be sent. They wait in the pipe until the main loop reads them, by
				// which time app_win holds the new choice.
				SetMessageMask(fd, start_mask);
				SendText(fd, "Send_WindowList", 0);
				XDestroyWindow(dpy, main_win);
				rows.clear();
				tarqlib_get_target_window(dpy, screen, MyName.c_str(), &app_win, True);
				found = false;
				first_configure = true;
				return true;
			}
			exit(0);
		case ClientMessage:
			if (ev.xclient.format == 32 &&
				(Atom)ev.xclient.data.l[0] == XInternAtom(dpy, "WM_DELETE_WINDOW", False))
			{
				exit(0);
			}
			break;
		case ReparentNotify:
			// Reparenting shows that the window manager has taken over the window, so layer and
			// stacking commands can now refer to it.
			if (minimal_layer >= 0)
			{
				char cmd[64];
				snprintf(cmd, sizeof(cmd), "Layer 0 %ld", my_layer);
				SendText(fd, cmd, main_win);
			}
			SendText(fd, "Raise", main_win);
			break;
		case ConfigureNotify:
		{
			XEvent last = ev, more;
			// Synthetic events carry root coordinates, while real ones on a reparented window are
			// relative to the frame. Real ones are therefore used only where the parent supplies
			// the background.
			bool have = ev.xconfigure.send_event || is_parent_relative_untinted(colorset);
			// Collapses a series of moves into its last position, so that a drag does not cause a
			// repaint for each step.
			while (TCheckTypedWindowEvent(dpy, main_win, ConfigureNotify, &more))
			{
				if (more.xconfigure.send_event || is_parent_relative_untinted(colorset))
				{
					last = more;
					have = true;
				}
			}
			if (!have || (last.xconfigure.x == last_x && last.xconfigure.y == last_y))
			{
				break;
			}
			last_x = last.xconfigure.x;
			last_y = last.xconfigure.y;
			bool redrawn = colorset < 0;
			if (UsePixmapDrawing)
			{
				PixmapDrawWindow(main_width, main_height);
				redrawn = true;
			}
			else if (colorset >= 0)
			{
				redrawn = UpdateBackgroundTransparency(dpy, main_win, main_width, main_height, &Colorset[colorset],
					Pdepth, gc, True);
			}
			if (redrawn && !first_configure)
			{
				XEvent gone;
				while (TCheckTypedWindowEvent(dpy, main_win, Expose, &gone))
				{
				}
			}
			first_configure = false;
			break;
		}
		default:
			break;
		}
	}
	XFlush(dpy);
	return false;
}

void process_message(TarqPacket *p)
{
	unsigned long *body = p->body;
	switch (p->type)
	{
	case M_CONFIGURE_WINDOW:
		if (packet_is_target(body))
		{
			// From now on the frame identifies the target, which also lets the name and class
			// packets match when a client or icon window was picked.
			app_win = body[CWP_FRAME / 8];
			target_from_packet(&target, body);
			found = true;
			my_layer = target.layer;
			// With a minimum of 4, a target on layer 2 gives 4 and one on layer 6 gives 6.
			if (my_layer < minimal_layer)
			{
				my_layer = minimal_layer;
			}
		}
		break;
	case M_WINDOW_NAME:
	case M_ICON_NAME:
	case M_RES_CLASS:
	case M_RES_NAME:
		if (app_win == body[1] || app_win == body[0])
		{
			std::string t = ident_text((const char *)&body[3]);
			if (p->type == M_WINDOW_NAME)
				target.name = t;
			else if (p->type == M_ICON_NAME)
				target.icon_name = t;
			else if (p->type == M_RES_CLASS)
				target.class_name = t;
			else
				target.res = t;
		}
		break;
	case M_END_WINDOWLIST:
		// Runs the whole display loop inside this call. It returns only after another window was
		// picked, and main then reads the new list.
		list_end();
		break;
	default:
		break;
	}
}

} // namespace

int main(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqIdent");
	ModuleArgs *module = ParseModuleArgs(argc, argv, 0);
	if (!module)
	{
		fprintf(stderr, "TarqIdent Version %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	MyName.assign(module->name, module->namelen);
	fd[0] = module->to_tarq;
	fd[1] = module->from_tarq;
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = TerminateHandler;
	sigemptyset(&sa.sa_mask);
	const int sigs[] = {SIGPIPE, SIGTERM, SIGQUIT, SIGINT, SIGHUP};
	for (int s : sigs)
	{
		// Blocks all five signals while the handler runs, so that it is not interrupted by another
		// of them.
		sigaddset(&sa.sa_mask, s);
	}
	for (int s : sigs)
	{
		sigaction(s, &sa, nullptr);
	}
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s: can't open display %s\n", MyName.c_str(), XDisplayName(nullptr));
		exit(1);
	}
	screen = DefaultScreen(dpy);
	XSetErrorHandler(ErrorHandler);
	tlib_init_graphics(dpy);
	TlocaleAllocateWinString(&FwinString);
	SetMessageMask(fd, start_mask);
	SetMessageMask(fd, MX_PROPERTY_CHANGE);
	read_configuration();
	app_win = (Window)module->window;
	// No window was passed in, so the user picks one with the pointer.
	if (app_win == None)
	{
		tarqlib_get_target_window(dpy, screen, MyName.c_str(), &app_win, True);
	}
	SendText(fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(fd);
	// The root window is not a managed window, so there is no table to show for it.
	if (app_win == RootWindow(dpy, screen))
	{
		exit(0);
	}
	for (;;)
	{
		TarqPacket *p = ReadTarqPacket(fd[1]);
		if (!p)
		{
			exit(0);
		}
		process_message(p);
	}
}
