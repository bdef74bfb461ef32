// Form module: start-up, the main loop, window-manager packets, live configuration lines, the countdown tick and X errors.
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include <X11/Xatom.h>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TEvent.h"
#include "TRender.h"
#include "TScreen.h"
#include "XError.h"
#include "tarqsys.h"

#include "TarqForm.h"

#ifndef TARQ_VERSION
#define TARQ_VERSION "unknown"
#endif

Form cur_form;
ModuleArgs *module;
char *MyName = const_cast<char *>("TarqForm");
// Index 0 carries text to the window manager and index 1 brings its packets. Both are -1 until
// form_main copies the descriptors from the module arguments.
int Channel[2] = {-1, -1};
Display *dpy;
int screen;
Window root;
int fd_x = -1;
Window ref;
Atom wm_del_win;
char preload_yorn = 'n';
char endDefaultsRead = 'n';
char bg_state = 'd';
int colorset = -1;
int itemcolorset = 0;
std::string color_names[4];
std::string font_names[4];
std::string screen_background_color;
// Head of a circular list: ResetForm links it to itself, and a walk ends on coming back to it. It
// is static storage, so it must not be deleted with the other lines.
Line root_line;
Line *cur_line = &root_line;
Item *root_item_ptr;
Item *item;
Item *cur_sel;
Item *cur_button;
Item *timer;
// Zero while the form stands alone. An MX_PROPERTY_CHANGE packet with body[0] == 2 stores body[1]
// here, and ShowMessage leaves the window size alone while it is nonzero.
unsigned long Swallowed;

namespace {

// Ticks of the alarm not yet carried out, and the pipe that wakes the loop for them.
volatile sig_atomic_t ticks_due;
// Read end, then write end. Both are -1 until SetupTimer makes the pipe, so the handler and the
// loop test for that before using them.
int tick_pipe[2] = {-1, -1};
bool timer_running;

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

void TimerHandler(int)
{
	// write may change errno, and the interrupted code may be about to read it.
	int saved = errno;
	ticks_due = ticks_due + 1;
	if (tick_pipe[1] >= 0)
	{
		char c = 't';
		// The write end does not block. When the pipe is full the byte is lost without harm,
		// because ticks_due holds the count and the byte is just a wake-up.
		ssize_t rc = write(tick_pipe[1], &c, 1);
		(void)rc;
	}
	errno = saved;
}

int ErrorHandler(Display *d, XErrorEvent *event)
{
	// Errors about a pixmap, a drawable or a Render picture are dropped and the form goes on;
	// other errors are reported through PrintXErrorAndCoredump.
	if (event->error_code == BadPixmap || event->error_code == BadDrawable ||
	    event->error_code == TRenderGetErrorCodeBase() + 1)
	{
		return 0;
	}
	PrintXErrorAndCoredump(d, event, MyName);
	return 0;
}

void am_Map(char *)
{
	XRaiseWindow(dpy, cur_form.frame);
	XMapWindow(dpy, cur_form.frame);
	XMapSubwindows(dpy, cur_form.frame);
	if (cur_form.warp_pointer)
	{
		// Aims at the middle of the bottom pixel row: a form of 300 by 120 gets the pointer at
		// (150, 119).
		TWarpPointer(dpy, None, cur_form.frame, 0, 0, 0, 0, cur_form.max_width / 2, cur_form.total_height - 1);
	}
	XFlush(dpy);
}

void am_Stop(char *)
{
	exit(0);
}

void am_UnMap(char *)
{
	XUnmapWindow(dpy, cur_form.frame);
	XFlush(dpy);
}

// FindToken searches this table by bisection, so a new row has to go in at its sorted place or
// lookups will miss entries.
const CommandTable am_table[] = {
	{"Map", am_Map},
	{"Stop", am_Stop},
	{"UnMap", am_UnMap},
};

bool colorset_transparent(int cs)
{
	if (cs < 0)
	{
		return false;
	}
	colorset_t *c = &Colorset[cs];
	// ParentRelative and the root pixmap types show what lies behind the window, so the picture
	// depends on where the form is and not just on the colorset.
	return c->pixmap == ParentRelative ||
	       (c->pixmap != None && (c->pixmap_type == PIXMAP_ROOT_TINTED || c->pixmap_type == PIXMAP_ROOT_PLAIN));
}

void ReadTarq()
{
	TarqPacket *packet = ReadTarqPacket(Channel[1]);
	if (packet == nullptr)
	{
		// No packet means the connection to the window manager is finished, and the process ends
		// here without returning to MainLoop.
		exit(0);
	}
	process_message(packet->type, packet->body);
}

void MainLoop()
{
	int fd_width = GetFdWidth();
	while (!isTerminated)
	{
		// Runs at the head of each round, so ticks counted during event handling or an interrupted
		// select are carried out before the loop sleeps again.
		RunDueTicks();
		while (TPending(dpy))
		{
			ReadXServer();
		}
		// A flush also reads the events that arrived meanwhile into Xlib's queue, where the select cannot see them.
		XFlush(dpy);
		if (QLength(dpy) > 0)
		{
			continue;
		}
		fd_set fds;
		FD_ZERO(&fds);
		FD_SET(Channel[1], &fds);
		FD_SET(fd_x, &fds);
		if (tick_pipe[0] >= 0)
		{
			FD_SET(tick_pipe[0], &fds);
		}
		// There is no timeout: the loop sleeps until a packet, X input or a tick byte arrives. A
		// tick that comes just before this call still wakes it, since its byte is waiting in the
		// pipe.
		int rc = tarqSelect(fd_width, &fds, nullptr, nullptr, nullptr);
		if (rc < 1)
		{
			continue;
		}
		if (tick_pipe[0] >= 0 && FD_ISSET(tick_pipe[0], &fds))
		{
			char buf[16];
			// Empties the pipe until read fails for lack of data, which relies on O_NONBLOCK; on a
			// blocking pipe the loop would hang here. The bytes are not counted.
			while (read(tick_pipe[0], buf, sizeof(buf)) > 0)
			{
			}
		}
		if (FD_ISSET(Channel[1], &fds))
		{
			ReadTarq();
		}
		if (FD_ISSET(fd_x, &fds))
		{
			ReadXServer();
		}
	}
}

void install_signal(int sig, void (*handler)(int), const std::vector<int> &blocked)
{
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = handler;
	sigemptyset(&sa.sa_mask);
	for (int b : blocked)
	{
		// Signals in this set are held back while the handler runs, so the handlers installed with
		// the same set cannot interrupt each other.
		sigaddset(&sa.sa_mask, b);
	}
	sa.sa_flags = 0;
	sigaction(sig, &sa, nullptr);
}

} // namespace

const CommandTable *FindToken(const char *word, const CommandTable *table, int size)
{
	// bsearch calls its comparator as one of two const void pointers: a call of XCmpToken through
	// that type would be undefined
	auto compare = [](const void *key, const void *row) {
		// Treating a row as a pointer to its name works because the name is the first member of
		// CommandTable; moving that member would break the lookup.
		return XCmpToken(static_cast<const char *>(key), static_cast<const char **>(const_cast<void *>(row)));
	};
	return static_cast<const CommandTable *>(bsearch(word, table, (size_t)size, sizeof(CommandTable), compare));
}

void ResizeFrame()
{
}

void InitConstants()
{
	color_names[0] = "Light Gray";
	color_names[1] = "Black";
	color_names[2] = "Gray50";
	color_names[3] = "Wheat";
	for (std::string &f : font_names)
	{
		f = "8x13bold";
	}
	screen_background_color = "Light Gray";
	// Without a display the pixels fall back to 0, so the defaults can be set before or without a
	// connection.
	Pixel white = dpy ? PictureWhitePixel() : 0;
	Pixel black = dpy ? PictureBlackPixel() : 0;
	Pixel init[6] = {white, black, black, white, white, black};
	for (int i = 0; i < 6; i++)
	{
		cur_form.p_c[i].pointer_color.pixel = init[i];
		cur_form.p_c[i].used = 0;
	}
}

void ResetForm()
{
	for (Item *it = root_item_ptr; it;)
	{
		// The successor is read before the delete, as the item's own link is gone afterwards.
		Item *next = it->next;
		delete it;
		it = next;
	}
	for (Line *l = root_line.next; l != nullptr && l != &root_line;)
	{
		Line *next = l->next;
		delete l;
		l = next;
	}
	for (DrawTable *dt = cur_form.roots_dt; dt;)
	{
		DrawTable *next = dt->dt_next;
		if (dpy != nullptr)
		{
			if (dt->dt_GC)
			{
				XFreeGC(dpy, dt->dt_GC);
			}
			if (dt->dt_item_GC)
			{
				XFreeGC(dpy, dt->dt_item_GC);
			}
		}
		// dt_Tstr is released with free and the table with delete, so whatever fills dt_Tstr has
		// to use the malloc family.
		free(dt->dt_Tstr);
		delete dt;
		dt = next;
	}
	// Wipes all form settings, including have_env_var, which form_main therefore saves before the
	// call and puts back after it. The lists above must be released first, because roots_dt is
	// lost here.
	cur_form = Form();
	root_line = Line();
	root_line.next = &root_line;
	root_line.justify = L_CENTER;
	cur_line = &root_line;
	root_item_ptr = item = cur_sel = timer = nullptr;
	// Points into cur_form itself. The address survives the assignment above but the button's
	// contents do not, so its type and key are set again afterwards.
	cur_button = &cur_form.def_button;
	cur_form.def_button.type = I_BUTTON;
	cur_form.def_button.key = IB_CONTINUE;
	bg_state = 'd';
	colorset = -1;
	itemcolorset = 0;
	Swallowed = 0;
	InitConstants();
}

void ReadDefaults()
{
	cur_button = &cur_form.def_button;
	cur_form.def_button.key = IB_CONTINUE;
	char match[] = "*TarqFormDefault";
	char *line;
	InitGetConfigLine(Channel, match);
	for (GetConfigLine(Channel, &line); line != nullptr; GetConfigLine(Channel, &line))
	{
		ParseDefaults(line);
	}
	if (endDefaultsRead != 'y')
	{
		SendText(Channel, "read .TarqForm Quiet", ref);
		// This marker itself starts with *TarqFormDefault, the prefix that the second pass asks
		// for. Both texts must be sent before that pass starts, or it would not see what they add.
		SendText(Channel, "*TarqFormDefaultRead y", ref);
		InitGetConfigLine(Channel, match);
		for (GetConfigLine(Channel, &line); line != nullptr; GetConfigLine(Channel, &line))
		{
			ParseDefaults(line);
		}
	}
}

void ReadConfig()
{
	std::string match = std::string("*") + MyName;
	char *line;
	InitGetConfigLine(Channel, &match[0]);
	for (GetConfigLine(Channel, &line); line != nullptr; GetConfigLine(Channel, &line))
	{
		ParseConfigLine(line);
	}
}

namespace {

// The window manager's frame around the form (left, right, top, bottom), left at 0 when it names none.
void frame_extents(long ext[4])
{
	Atom type;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	if (XGetWindowProperty(dpy, cur_form.frame, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False,
		    XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
		data != nullptr && type == XA_CARDINAL && format == 32 && n == 4)
	{
		for (int i = 0; i < 4; i++)
		{
			// Xlib hands over format 32 data as an array of long, even where long has 64 bits. The
			// clamp keeps odd values from upsetting the later width sums and makes the casts to
			// int lossless.
			ext[i] = std::clamp(((long *)data)[i], 0L, 10000L);
		}
	}
	if (data != nullptr)
	{
		XFree(data);
	}
}

} // namespace

void ShowMessage(const char *text)
{
	Item *msg = cur_form.last_error;
	if (msg == nullptr)
	{
		return;
	}
	BlankMessage();
	std::string t = text;
	if (!t.empty() && t.back() == '\n')
	{
		t.pop_back();
	}
	// Keeps n above the text length, so at least one NUL follows the text: 50 characters with n at
	// 40 raise n to 100.
	if ((int)t.size() >= msg->n)
	{
		msg->n = 2 * (int)t.size();
	}
	msg->value = t;
	// The value is padded with NULs to n bytes, so its size is not the length of the text. That is
	// why the width below is measured from t.
	msg->value.resize((size_t)msg->n, '\0');
	RedrawText(msg);
	// A text wider than the form widens it (up to the screen's width), so that it is never cut at the edge;
	// the new width is taken in when the form's window reports it.
	if (dpy != nullptr && cur_form.frame && !Swallowed && msg->dt_ptr != nullptr)
	{
		int need = msg->pos_x + 6 + ItemTextWidth(msg, t.data(), (int)t.size()) + 10;
		long ext[4] = {0, 0, 0, 0};
		frame_extents(ext);
		int screen_w = DisplayWidth(dpy, screen);
		// Leaves room for the side borders: on a 1280 pixel screen with borders of 5 and 5 the
		// form gets at most 1270. The lower bound of 1 is there because X rejects a window width
		// of 0.
		need = std::max(1, std::min(need, screen_w - (int)(ext[0] + ext[1])));
		if (need > cur_form.max_width)
		{
			Window child;
			int rx = 0, ry = 0;
			XTranslateCoordinates(dpy, cur_form.frame, root, 0, 0, &rx, &ry, &child);
			// A form placed from its top left moves left as far as its right edge would leave the screen; its
			// position is asked for as the top left corner of its frame.
			if (!cur_form.xneg && rx + need + ext[1] > screen_w)
			{
				// With a screen of 1280, a need of 600 and borders of 5 and 5, x becomes 670, and
				// the frame's right edge falls exactly on 1280.
				int x = std::max(0, screen_w - need - (int)(ext[0] + ext[1]));
				XMoveResizeWindow(dpy, cur_form.frame, x, ry - (int)ext[2], (unsigned)need,
					(unsigned)cur_form.total_height);
			}
			else
			{
				XResizeWindow(dpy, cur_form.frame, (unsigned)need, (unsigned)cur_form.total_height);
			}
			XFlush(dpy);
		}
	}
}

void process_message(unsigned long type, unsigned long *body)
{
	switch (type)
	{
	case M_ERROR:
	case M_STRING:
		// The text follows three leading longs in the packet body.
		ShowMessage(reinterpret_cast<char *>(&body[3]));
		break;
	case M_CONFIG_INFO:
		ParseActiveMessage(reinterpret_cast<char *>(&body[3]));
		break;
	case MX_PROPERTY_CHANGE:
		// A free-standing form reacts to the notice sent with window 0, a swallowed one to the
		// notice that names its own frame.
		if (body[0] == 1 && ((!Swallowed && body[2] == 0) || (Swallowed && body[2] == cur_form.frame)))
		{
			UpdateRootTransapency(1, 1);
		}
		else if (body[0] == 2 && body[2] == cur_form.frame)
		{
			Swallowed = body[1];
		}
		break;
	default:
		break;
	}
}

void ParseActiveMessage(char *line)
{
	size_t l = strlen(line);
	if (l > 0 && line[l - 1] == '\n')
	{
		line[l - 1] = '\0';
	}
	if (strncasecmp(line, "Colorset", 8) == 0)
	{
		int n = LoadColorset(line + 8);
		// Colorsets used neither by the form nor by its items need no redrawing.
		if (n != colorset && n != itemcolorset)
		{
			return;
		}
		for (Item *it = root_item_ptr; it; it = it->next)
		{
			DrawTable *dt = it->dt_ptr;
			if (dt && dt->dt_used)
			{
				// Items can share a draw table. Clearing dt_used at the first visit keeps the next
				// item with the same table from freeing its GCs again.
				dt->dt_used = 0;
				if (dt->dt_GC)
				{
					XFreeGC(dpy, dt->dt_GC);
					dt->dt_GC = nullptr;
				}
				if (dt->dt_item_GC)
				{
					XFreeGC(dpy, dt->dt_item_GC);
					dt->dt_item_GC = nullptr;
				}
			}
		}
		// A separate pass, since rebuilding inside the loop above would let a later item that
		// shares the table free the GCs just made.
		for (Item *it = root_item_ptr; it; it = it->next)
		{
			if (it->dt_ptr)
			{
				CheckAlloc(it, it->dt_ptr);
			}
		}
		if (colorset >= 0)
		{
			SetWindowBackground(dpy, cur_form.frame, cur_form.max_width, cur_form.total_height,
				&Colorset[colorset], Pdepth, FrameBackgroundGC(), False);
			RedrawFrame(nullptr);
		}
		for (Item *it = root_item_ptr ? root_item_ptr->next : nullptr; it; it = it->next)
		{
			if (it->dt_ptr && it->win && itemcolorset >= 0)
			{
				SetWindowBackground(dpy, it->win, it->size_x, it->size_y, &Colorset[itemcolorset], Pdepth,
					it->dt_ptr->dt_GC, True);
				RedrawItem(it, 0, nullptr);
			}
		}
		return;
	}
	if (strncasecmp(line, "XineramaConfig", 14) == 0)
	{
		TScreenConfigureModule(line + 14);
		return;
	}
	// Counts the star plus the name: for TarqForm it is 9, so in *TarqFormMap the command word
	// starts at Map.
	size_t plen = strlen(MyName) + 1;
	if (line[0] != '*' || strncasecmp(line + 1, MyName, plen - 1) != 0)
	{
		return;
	}
	char *word = line + plen;
	const CommandTable *am = FindToken(word, am_table, (int)(sizeof(am_table) / sizeof(am_table[0])));
	if (am != nullptr)
	{
		char *rest = word + strlen(am->name);
		while (isspace((unsigned char)*rest))
		{
			rest++;
		}
		am->function(FormVarsCheck(rest));
		return;
	}
	// Configuration commands known from start-up are passed over silently here; just the unknown
	// words are reported.
	if (FindToken(word, ct_table, ct_table_size) != nullptr)
	{
		return;
	}
	fprintf(stderr, "%s: Active command unknown: %s\n", MyName, line);
}

void SetupTimer()
{
	if (tick_pipe[0] < 0 && pipe(tick_pipe) == 0)
	{
		for (int fd : tick_pipe)
		{
			// Both ends must not block: the write end because it is used in a signal handler, the
			// read end because MainLoop reads until nothing is left.
			fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
			// Keeps the pipe out of programs started by button and timeout commands.
			fcntl(fd, F_SETFD, FD_CLOEXEC);
		}
	}
	// The handler has to be in place before the timer starts, as an unhandled SIGALRM ends the
	// process.
	install_signal(SIGALRM, TimerHandler, {SIGALRM});
	struct itimerval iv;
	iv.it_interval.tv_sec = 1;
	iv.it_interval.tv_usec = 0;
	// The first tick comes after a full second. An it_value of zero would leave the timer off.
	iv.it_value = iv.it_interval;
	timer_running = true;
	setitimer(ITIMER_REAL, &iv, nullptr);
}

void StopTimer()
{
	struct itimerval off = {};
	setitimer(ITIMER_REAL, &off, nullptr);
	// Cleared after the timer is disarmed, so that no new tick is counted behind it.
	ticks_due = 0;
	timer_running = false;
}

void RunDueTicks()
{
	while (ticks_due > 0 && timer != nullptr && timer_running)
	{
		ticks_due = ticks_due - 1;
		timer->timeleft--;
		// A timeleft of 3 is redrawn as 2 and then 1, and the third tick ends the form. Several
		// pending ticks are worked off in one call.
		if (timer->timeleft > 0)
		{
			RedrawTimeout(timer);
			continue;
		}
		// A count of 0 ends the form at the first tick as well.
		StopTimer();
		TimeoutExpired();
	}
}

int form_main(int argc, char **argv)
{
	TlocaleInit(LC_CTYPE, "", "", "TarqForm");
	module = ParseModuleArgs(argc, argv, 1);
	if (module == nullptr)
	{
		fprintf(stderr, "TarqForm Version %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	MyName = module->name;
	install_signal(SIGPIPE, TerminateHandler, {SIGPIPE, SIGTERM, SIGINT});
	install_signal(SIGTERM, TerminateHandler, {SIGPIPE, SIGTERM, SIGINT});
	install_signal(SIGINT, TerminateHandler, {SIGPIPE, SIGTERM, SIGINT});
	Channel[0] = module->to_tarq;
	Channel[1] = module->from_tarq;
	dpy = XOpenDisplay(nullptr);
	if (dpy == nullptr)
	{
		fprintf(stderr, "%s: could not open display\n", MyName);
		exit(1);
	}
	// The arguments after the form name: "preload", then NAME=value settings.
	int i = 7;
	if (argc > 7 && strcasecmp(argv[7], "preload") == 0)
	{
		preload_yorn = 'y';
		i = 8;
	}
	for (; i < argc; i++)
	{
		if (strchr(argv[i], '=') != nullptr)
		{
			// putenv keeps the pointer instead of copying the text, which is fine for argv because
			// it lasts as long as the process.
			putenv(argv[i]);
			cur_form.have_env_var = 'y';
		}
	}
	ref = strtoul(argv[4], nullptr, 16);
	tlib_init_graphics(dpy);
	fd_x = XConnectionNumber(dpy);
	screen = DefaultScreen(dpy);
	root = RootWindow(dpy, screen);
	char have_env = cur_form.have_env_var;
	ResetForm();
	cur_form.have_env_var = have_env;
	ReadDefaults();
	// A form running under another name has its own configuration read in first, so that
	// ReadConfig finds lines with that name.
	if (strcasecmp(MyName, "TarqForm") != 0)
	{
		std::string cmd = std::string("read ") + MyName + " Quiet";
		SendText(Channel, cmd.c_str(), ref);
	}
	ReadConfig();
	MassageConfig();
	SetMessageMask(Channel, M_SENDCONFIG | M_STRING | M_CONFIG_INFO | M_ERROR);
	SetMessageMask(Channel, MX_PROPERTY_CHANGE);
	XSetErrorHandler(ErrorHandler);
	OpenWindows();
	SendFinishedStartupNotification(Channel);
	// The alarm starts after the windows are open, so the countdown does not run during start-up.
	if (timer != nullptr)
	{
		SetupTimer();
	}
	MainLoop();
	return 0;
}

// Used by the Colorset handling of the layout routines.
bool FormColorsetTransparent(int cs)
{
	return colorset_transparent(cs);
}
