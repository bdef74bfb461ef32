// Iconify animation module: start-up, the packet loop, the XOR drawing context and stopping.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "Animate.h"
#include "Grab.h"
#include "Graphics.h"
#include "Module.h"
#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "PictureGraphics.h"
#include "TRender.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// Connects the module to the window manager and the X server and draws what the effects compute.
// Start-up reads the configuration, builds the drawing context and installs play as PlayAnimation
// before the packet loop begins. The loop turns packets into calls of the current effect, which
// come back to play with finished frames, or into changes of the settings. All drawing is XOR on
// the root window with DrawGC, so drawing a shape a second time erases it. Index 0 of fd writes to
// the window manager and index 1 reads from it.
int fd[2];
Display *dpy;
GC DrawGC;
Pixmap tile;

void HandleTerminate(int sig)
{
	tarqSetTerminate(sig);
}

// Releases the old context and tile first, so it can be called again after each change of colour,
// pixmap or line width.
void CreateDrawGC()
{
	if (DrawGC)
	{
		XFreeGC(dpy, DrawGC);
		DrawGC = nullptr;
	}
	if (tile)
	{
		XFreePixmap(dpy, tile);
		tile = None;
	}
	// XOR with this value turns black into white and white into black. It stays in use when a
	// colour cannot be parsed or allocated.
	Pixel color = PictureBlackPixel() ^ PictureWhitePixel();
	if (Animate.pixmap)
	{
		TarqPictureAttributes fpa;
		memset(&fpa, 0, sizeof(fpa));
		fpa.mask = PICT_LOAD_NO_COLOR_LIMIT;
		TarqPicture *p = PGetTarqPicture(dpy, Scr.root, PictureGetImagePath(), Animate.pixmap, fpa);
		if (p)
		{
			tile = XCreatePixmap(dpy, Scr.root, p->width, p->height, Pdepth);
			PGraphicsCopyPixmaps(dpy, p->picture, p->mask, p->alpha, (int)p->depth, tile,
				PictureDefaultGC(dpy, Scr.root), 0, 0, (int)p->width, (int)p->height, 0, 0);
			PDestroyTarqPicture(dpy, p);
		}
		else
		{
			// The tile stays None here, so the context falls back to the black and white value;
			// the colour setting is not tried.
			fprintf(stderr, "%s: Could not load pixmap '%s'\n", MyName.c_str(), Animate.pixmap);
		}
	}
	else if (Animate.color)
	{
		XColor xc;
		memset(&xc, 0, sizeof(xc));
		if (!XParseColor(dpy, Pcmap, Animate.color, &xc))
		{
			fprintf(stderr, "%s: could not parse color '%s'\n", MyName.c_str(), Animate.color);
		}
		else if (!PictureAllocColor(dpy, Pcmap, &xc, True))
		{
			fprintf(stderr, "%s: could not allocate color '%s'\n", MyName.c_str(), Animate.color);
		}
		else
		{
			color = xc.pixel;
			// Only the pixel number is needed for the XOR, so the colour is given back at once.
			PictureFreeColors(dpy, Pcmap, &xc.pixel, 1, 0, True);
		}
	}
	XGCValues gcv;
	memset(&gcv, 0, sizeof(gcv));
	unsigned long mask = GCFunction | GCForeground | GCLineWidth | GCSubwindowMode;
	gcv.function = GXxor;
	gcv.foreground = color;
	gcv.line_width = Animate.width;
	// Without this, drawing on the root would be clipped by the windows on top of it.
	gcv.subwindow_mode = IncludeInferiors;
	if (tile)
	{
		gcv.fill_style = FillTiled;
		gcv.tile = tile;
		// Xlib reads only the fields named in the mask, so the tile counts only with these bits.
		mask |= GCFillStyle | GCTile;
	}
	DrawGC = tarqlib_XCreateGC(dpy, Scr.root, mask, &gcv);
}

void draw_frame(const AnimFrame &frame)
{
	for (const Shape &s : frame)
	{
		// A copy, because the Xlib calls take pointers to non-const points.
		std::vector<XPoint> p = s.points;
		switch (s.kind)
		{
		case SHAPE_POLYLINE:
			XDrawLines(dpy, Scr.root, DrawGC, p.data(), (int)p.size(), CoordModeOrigin);
			break;
		case SHAPE_RECTANGLE:
			// Sizes are unsigned in the protocol: a width of 40000, held as -25536 in an XPoint,
			// becomes 40000 again through the cast.
			XDrawRectangle(dpy, Scr.root, DrawGC, p[0].x, p[0].y, (unsigned short)p[1].x, (unsigned short)p[1].y);
			break;
		case SHAPE_LINE:
			XDrawLine(dpy, Scr.root, DrawGC, p[0].x, p[0].y, p[1].x, p[1].y);
			break;
		case SHAPE_SEGMENTS:
		{
			std::vector<XSegment> seg;
			for (size_t i = 0; i + 1 < p.size(); i += 2)
			{
				seg.push_back(XSegment{p[i].x, p[i].y, p[i + 1].x, p[i + 1].y});
			}
			XDrawSegments(dpy, Scr.root, DrawGC, seg.data(), (int)seg.size());
			break;
		}
		}
	}
}

void pause_us(long us)
{
	if (us > 0)
	{
		usleep((useconds_t)us);
	}
}

// Draws an animation under a server grab: the pauses are bounded before the grab is taken, so
// that no setting can hold every client (the window manager included) for long.
void play(const Animation &a)
{
	std::vector<long> pauses = FramePauses(Animate.delay, a.frames.size());
	MyXGrabServer(dpy);
	XInstallColormap(dpy, Pcmap);
	for (size_t i = 0; i < a.frames.size(); i++)
	{
		draw_frame(a.frames[i]);
		// Sends the frame out before the pause; otherwise it could wait in Xlib's buffer and not
		// be seen.
		XFlush(dpy);
		pause_us(pauses[i]);
		if (!a.two_passes)
		{
			// The second drawing of the same frame erases it.
			draw_frame(a.frames[i]);
		}
	}
	if (a.two_passes)
	{
		// The first pass left every frame on the screen, so this one erases them in the same
		// order.
		for (const AnimFrame &f : a.frames)
		{
			draw_frame(f);
			XFlush(dpy);
		}
	}
	MyXUngrabServer(dpy);
	XFlush(dpy);
}

void send(const std::string &text)
{
	SendText(fd, text.c_str(), 0);
}

void StopCmd()
{
	for (const std::string &c : StopMenuCommands())
	{
		send(c);
	}
}

// The text of a text packet (empty when the packet is too short to hold one).
char *packet_text(TarqPacket *p)
{
	static char empty[1];
	return p->size >= TARQ_PACKET_HEADER_SIZE + 3 ? (char *)&p->body[3] : empty;
}

void run(const long *v)
{
	Animate.resize((int)v[0], (int)v[1], (int)v[2], (int)v[3], (int)v[4], (int)v[5], (int)v[6], (int)v[7]);
}

void handle_string(const char *text)
{
	char *token = nullptr;
	const char *rest = GetNextToken(text, &token);
	if (!token)
	{
		return;
	}
	if (strcasecmp(token, "animate") == 0)
	{
		int n[8];
		// The numbers are used only when all eight were read, and only while play is on.
		if (rest && ReadAnimateNumbers(rest, n) && play_state == 1)
		{
			long v[8];
			for (int i = 0; i < 8; i++)
			{
				v[i] = n[i];
			}
			run(v);
		}
	}
	else
	{
		// Passes the whole text, first token included, so that "push pause" runs both commands.
		PlayStateCommands(text);
	}
	free(token);
}

void loop()
{
	while (!isTerminated)
	{
		TarqPacket *p = ReadTarqPacket(fd[1]);
		if (!p)
		{
			return;
		}
		const unsigned long *b = p->body;
		// The animation packets are read up to b[10], which takes eleven words of body.
		bool full = p->size >= TARQ_PACKET_HEADER_SIZE + 11;
		switch (p->type)
		{
		case M_DEICONIFY:
			if (play_state && full && b[5] != 0)
			{
				// The rectangle in b[3] to b[6] is the start here and the end for M_ICONIFY, so
				// the two animations run in opposite directions. A width of 0 in b[5] means no
				// animation.
				long v[8] = {(long)b[3], (long)b[4], (long)b[5], (long)b[6], (long)b[7], (long)b[8], (long)b[9],
					(long)b[10]};
				run(v);
			}
			break;
		case M_ICONIFY:
			if (play_state && full && (int)b[3] != -10000 && b[5] != 0)
			{
				long v[8] = {(long)b[7], (long)b[8], (long)b[9], (long)b[10], (long)b[3], (long)b[4], (long)b[5],
					(long)b[6]};
				run(v);
			}
			break;
		case M_CONFIG_INFO:
			if (ParseConfigLine(packet_text(p)) & LINE_REBUILD_GC)
			{
				CreateDrawGC();
			}
			break;
		case M_STRING:
			handle_string(packet_text(p));
			break;
		default:
			break;
		}
		if (p->type != M_CONFIG_INFO)
		{
			// Sent after the animation has been played; the packet types given to SetSyncMask all
			// pass here.
			SendUnlockNotification(fd);
		}
		// With the effect None the module ends once an animation that would have been visible was
		// asked for.
		if ((Animate.resize == AnimateResizeNone && animate_none >= 1) || stop_recvd)
		{
			StopCmd();
			return;
		}
		if (custom_recvd)
		{
			custom_recvd = 0;
			// The dialog's lines go out before the form module is started, so that its
			// configuration exists by then.
			for (const std::string &l : FormLines())
			{
				send(l);
			}
			send("Module TarqForm Form" + MyName);
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	ModuleArgs *args = ParseModuleArgs(argc, argv, 1);
	if (!args)
	{
		fprintf(stderr, "TarqAnimate Version %s should only be executed by tarq!\n", TARQ_VERSION);
		return 1;
	}
	MyName.assign(args->name, (size_t)args->namelen);

	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = HandleTerminate;
	sigemptyset(&sa.sa_mask);
	sigaddset(&sa.sa_mask, SIGTERM);
	sigaddset(&sa.sa_mask, SIGINT);
	sigaddset(&sa.sa_mask, SIGPIPE);
	// Without SA_RESTART a blocking read is interrupted by these signals instead of resumed.
	// Handling SIGPIPE keeps a write to a closed pipe from killing the process.
	sa.sa_flags = 0;
	sigaction(SIGTERM, &sa, nullptr);
	sigaction(SIGINT, &sa, nullptr);
	sigaction(SIGPIPE, &sa, nullptr);

	fd[0] = args->to_tarq;
	fd[1] = args->from_tarq;
	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s: can not open display\n", MyName.c_str());
		return 1;
	}
	PictureInitCMapRoot(dpy, 0, nullptr, 0, 0);
	TRenderInit(dpy);
	Scr.screen = DefaultScreen(dpy);
	Scr.root = RootWindow(dpy, Scr.screen);

	// Sent before the configuration is requested, so that saved settings can be part of it.
	send("read ." + MyName + " Quiet");
	Scr.MyDisplayWidth = DisplayWidth(dpy, Scr.screen);
	Scr.MyDisplayHeight = DisplayHeight(dpy, Scr.screen);
	std::string match = "*" + MyName;
	InitGetConfigLine(fd, &match[0]);
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		// The result is not needed, as the drawing context is first created below, after all
		// settings are known.
		ParseConfigLine(line);
	}

	SetMessageMask(fd, M_ICONIFY | M_DEICONIFY | M_CONFIG_INFO | M_STRING | M_SENDCONFIG);
	CreateDrawGC();
	PlayAnimation = play;
	send("Nop");
	for (const std::string &c : MenuCommands())
	{
		send(c);
	}
	// From here on Stop and Custom lines take effect.
	running = 1;
	SendFinishedStartupNotification(fd);
	SetSyncMask(fd, M_ICONIFY | M_DEICONIFY | M_STRING);
	SetNoGrabMask(fd, M_ICONIFY | M_DEICONIFY | M_STRING);
	loop();
	return 0;
}
