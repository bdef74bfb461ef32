// Per-desk backgrounds module: applies the last configured background that matches the desk and page the window manager reports.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Module.h"
#include "Parse.h"
#include "PictureBase.h"
#include "RootBackground.h"
#include "XError.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// One background directive.
struct Command
{
	int desk = 0;
	// These two flags are inverted: 1 means that a change of that kind does not trigger the
	// directive. Naming a desk or page clears them.
	unsigned do_ignore_desk : 1;
	unsigned do_ignore_page : 1;
	unsigned do_match_any_desk : 1;
	// -1 matches any column, and likewise any row in y; ExecuteMatchingCommands compares only
	// values from 0 up.
	int x = -1;
	int y = -1;
	int type = 0; // 0 command, 1 solid colour, 2 colorset
	std::string cmdStr;
	Pixel solidColor = 0;
	int colorset = -1;
	// The bit-fields get their defaults here. A directive without options therefore matches every
	// position but is triggered only by CHANGED_ALL.
	Command() : do_ignore_desk(1), do_ignore_page(1), do_match_any_desk(1) {}
};

// Change bits handed to the matcher.
const int CHANGED_PAGE = 1;
// The values are separate bits, so one packet can report a page and a desk change together as 3.
const int CHANGED_DESK = 2;
const int CHANGED_ALL = 4;

std::vector<Command> commands;
int current_desk = 0;
int current_x = 0;
int current_y = 0;
// The colorset of the directive applied last, or -1 if that was a command or a solid colour. A
// reloaded colorset is compared with it.
int current_colorset = -1;
int RetainPixmap = 0;
// True until the first page or desk packet; initial_bits clears it.
bool initial_packet = true;
int MyDisplayWidth;
int MyDisplayHeight;
std::string Module;
std::string prefix;
Display *dpy;
int screen;
Window root;
int fd[2];

void report(const std::string &text)
{
	fprintf(stderr, "[tarq][TarqBacker]: <<ERROR>> %s\n", text.c_str());
}

int ErrorHandler(Display *d, XErrorEvent *ev)
{
	PrintXErrorAndCoredump(d, ev, Module.c_str());
}

void PipeHandler(int)
{
	// _exit runs no exit handlers and flushes no stdio buffers, which makes it usable inside a
	// signal handler.
	_exit(1);
}

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

// The pixel of a colour name in the default colormap; false (reported) when it cannot be had.
bool BackerGetColor(const char *name, Pixel *out)
{
	XColor color;
	Colormap cmap = DefaultColormap(dpy, screen);
	if (!XParseColor(dpy, cmap, name, &color))
	{
		fprintf(stderr, "%s:  unknown color \"%s\"\n", Module.c_str(), name);
		return false;
	}
	// XAllocColor fills in color.pixel. On either failure *out keeps its old value.
	if (!XAllocColor(dpy, cmap, &color))
	{
		fprintf(stderr, "%s:  unable to allocate color for \"%s\"\n", Module.c_str(), name);
		return false;
	}
	*out = color.pixel;
	return true;
}

const char *skip_blanks(const char *p)
{
	while (*p == ' ' || *p == '\t')
	{
		p++;
	}
	return p;
}

// The next token of p (quotes honoured) into *tok, empty when there is none; the text after it.
const char *next_token(const char *p, std::string *tok)
{
	char *t = nullptr;
	// The token is copied and its buffer freed here, so callers own nothing. With no text left,
	// the result is the end of p and not null, which lets calls be chained.
	char *rest = GetNextToken(p, &t);
	*tok = t ? t : "";
	free(t);
	return rest ? rest : p + strlen(p);
}

// The position of the first c outside double or single quotes at or after p, or null.
const char *find_unquoted(const char *p, char c)
{
	char quote = 0;
	for (; *p; p++)
	{
		// Only the same kind of quote closes a quoted stretch, so an apostrophe inside double
		// quotes does not end it.
		if (quote)
		{
			if (*p == quote)
			{
				quote = 0;
			}
		}
		else if (*p == '"' || *p == '\'')
		{
			quote = *p;
		}
		else if (*p == c)
		{
			return p;
		}
	}
	return nullptr;
}

// The desk token: a number, or "*" for any desk.
void take_desk(Command &c, const std::string &tok)
{
	if (tok != "*")
	{
		c.desk = atoi(tok.c_str());
		c.do_match_any_desk = 0;
	}
	// Cleared for "*" as well: such a directive fits any desk, yet still runs on each desk change.
	c.do_ignore_desk = 0;
}

// The parenthesised options of a Command directive; false (reported) when one lacks its values.
bool parse_options(Command &c, const std::string &options)
{
	size_t start = 0;
	// Each round handles the text up to the next unquoted comma. In "Desk 1, Page 0 *" the first
	// option has 6 characters, so start moves to 7, just past the comma. After a trailing comma
	// start equals the size, and the empty option then ends the loop.
	while (start <= options.size())
	{
		const char *base = options.c_str() + start;
		const char *comma = find_unquoted(base, ',');
		std::string option = comma ? std::string(base, comma) : std::string(base);
		std::string word;
		const char *rest = next_token(option.c_str(), &word);
		if (word.empty())
		{
			break;
		}
		if (strcasecmp(word.c_str(), "Desk") == 0)
		{
			std::string d;
			next_token(rest, &d);
			if (d.empty())
			{
				report("Desk option requires a value");
				return false;
			}
			take_desk(c, d);
		}
		else if (strcasecmp(word.c_str(), "Page") == 0)
		{
			std::string px, py;
			rest = next_token(rest, &px);
			next_token(rest, &py);
			if (px.empty() || py.empty())
			{
				report("Page option requires 2 values");
				return false;
			}
			// A "*" leaves the coordinate at -1, so "Page 1 *" matches column 1 with any row.
			if (px != "*")
			{
				c.x = atoi(px.c_str());
			}
			if (py != "*")
			{
				c.y = atoi(py.c_str());
			}
			c.do_ignore_page = 0;
		}
		if (!comma)
		{
			break;
		}
		start += option.size() + 1;
	}
	return true;
}

// Parses one directive (the text after the prefix) and appends it; a bad one is reported and dropped.
void AddCommand(const char *text)
{
	Command c;
	const char *p;
	// For "Desk 2 -solid red" the token is 2 and p is left at " -solid red". Both branches must
	// leave p at the background part, which the code after them parses.
	if (strncasecmp(text, "Desk", 4) == 0)
	{
		std::string tok;
		p = next_token(text + 4, &tok);
		if (tok.empty())
		{
			report("Desk option requires a value");
			return;
		}
		take_desk(c, tok);
	}
	else if (strncasecmp(text, "Command", 7) == 0)
	{
		p = skip_blanks(text + 7);
		if (*p == '(')
		{
			// The search skips quoted text, so a parenthesis inside quotes does not close the
			// options.
			const char *close = find_unquoted(p + 1, ')');
			if (!close)
			{
				report("Syntax error: no closing brace");
				return;
			}
			if (!parse_options(c, std::string(p + 1, close)))
			{
				return;
			}
			p = close + 1;
		}
	}
	else
	{
		report(std::string("Unknown directive: ") + text);
		return;
	}
	p = skip_blanks(p);
	if (strncasecmp(p, "-solid", 6) == 0)
	{
		c.type = 1;
		std::string name;
		next_token(p + 6, &name);
		// "-solid" without a name means black. A name that cannot be resolved drops the whole
		// directive, as BackerGetColor has already reported it.
		if (name.empty())
		{
			c.solidColor = BlackPixel(dpy, screen);
		}
		else if (!BackerGetColor(name.c_str(), &c.solidColor))
		{
			return;
		}
	}
	else if (strncasecmp(p, "colorset", 8) == 0)
	{
		c.type = 2;
		int n = 0;
		// A missing or unreadable number counts as 0, so plain "colorset" selects colorset 0. The
		// range check comes before UseColorset, which is therefore not called with a number
		// outside the table.
		if (sscanf(p + 8, "%d", &n) != 1)
		{
			n = 0;
		}
		if (n < 0 || n >= MAX_COLORSETS)
		{
			report("Invalid colorset number: " + std::to_string(n));
			return;
		}
		c.colorset = UseColorset(n);
	}
	else
	{
		// Anything else is kept as a command for tarq. It may be empty: such a directive can still
		// win the match, and then sends nothing and leaves the background as it is.
		c.type = 0;
		c.cmdStr = p;
	}
	// The order of the list is the order of the configuration, and it matters because the last
	// match wins.
	commands.push_back(c);
}

// One configuration line; the colorset number a colorset line loaded, else -1.
int ParseConfigLine(char *line)
{
	std::string text = line;
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
	{
		text.pop_back();
	}
	if (text.size() <= 1)
	{
		return -1;
	}
	if (strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0)
	{
		const char *rest = text.c_str() + prefix.size();
		// Both pixmap switches must be tested before AddCommand, which would report them as
		// unknown directives.
		if (strncasecmp(rest, "RetainPixmap", 12) == 0)
		{
			RetainPixmap = 1;
		}
		else if (strncasecmp(rest, "DoNotRetainPixmap", 17) == 0)
		{
			RetainPixmap = 0;
		}
		else
		{
			AddCommand(rest);
		}
		return -1;
	}
	if (strncasecmp(text.c_str(), "colorset", 8) == 0)
	{
		// The number goes back to ProcessMessage, which uses it to repaint only if that colorset
		// is on display. During startup main ignores it.
		return LoadColorset(&text[8]);
	}
	return -1;
}

// True for a colorset that takes its look from what lies behind it. The root window has nothing
// behind it to show.
bool is_transparent(const colorset_t *cs)
{
	return cs->pixmap == ParentRelative ||
		(cs->pixmap != None && (cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN));
}

// Makes the directive's background the root's.
void SetDeskPageBackground(const Command &c)
{
	current_colorset = -1;
	if (c.type == 0)
	{
		if (!c.cmdStr.empty())
		{
			SendTarqPipe(fd, c.cmdStr.c_str(), 0);
		}
		return;
	}
	unsigned int root_depth = (unsigned)DefaultDepth(dpy, screen);
	colorset_t *cs = nullptr;
	if (c.type == 2)
	{
		// Set before the checks below, so a refused colorset still counts as current and is tried
		// again when it is reloaded.
		current_colorset = c.colorset;
		cs = colorset_get(c.colorset);
		// Refused before the handshake, so that the current owner and its properties stay.
		if (!cs || is_transparent(cs))
		{
			report("You cannot use a transparent colorset as background!");
			return;
		}
		if (Pdepth != root_depth)
		{
			report("You cannot use a colorset background if\nthe tarq depth is not equal to the root depth!");
			return;
		}
	}
	// A connection of its own for each change: its close-down mode decides what becomes of the
	// pixmap, while dpy stays open and unaffected.
	Display *dpy2 = XOpenDisplay(DisplayString(dpy));
	if (!dpy2)
	{
		report("Fail to create a forking dpy, Exit!");
		exit(2);
	}
	// With RetainPermanent the pixmap outlives XCloseDisplay below; in the default mode the server
	// would free it there.
	if (RetainPixmap)
	{
		XSetCloseDownMode(dpy2, RetainPermanent);
	}
	// The grab keeps other clients from acting between the release of the old background and the
	// publishing of the new one. Each path from here on must reach XUngrabServer.
	XGrabServer(dpy2);
	root_background_release(dpy2, root, XA_PIXMAP, 0);
	Pixmap pix = None;
	if (c.type == 1)
	{
		// The root is painted from the pixel value alone. This 1x1 pixmap exists only to be
		// published as the retained background.
		if (RetainPixmap)
		{
			pix = XCreatePixmap(dpy2, root, 1, 1, root_depth);
			XGCValues gcv;
			gcv.foreground = c.solidColor;
			GC gc = XCreateGC(dpy2, pix, GCForeground, &gcv);
			XFillRectangle(dpy2, pix, gc, 0, 0, 1, 1);
			XFreeGC(dpy2, gc);
		}
		XSetWindowBackground(dpy2, root, c.solidColor);
		// Setting a window background does not repaint it; clearing the window makes the new one
		// visible.
		XClearWindow(dpy2, root);
	}
	else if (RetainPixmap)
	{
		pix = CreateBackgroundPixmap(dpy2, root, MyDisplayWidth, MyDisplayHeight, cs, root_depth,
			DefaultGC(dpy2, screen), False);
		// If no pixmap could be made, the root keeps its present look and None is published.
		if (pix != None)
		{
			XSetWindowBackgroundPixmap(dpy2, root, pix);
			XClearWindow(dpy2, root);
		}
	}
	else
	{
		SetWindowBackground(dpy2, root, MyDisplayWidth, MyDisplayHeight, cs, root_depth,
			DefaultGC(dpy2, screen), True);
	}
	root_background_publish(dpy2, root, RetainPixmap ? pix : None);
	XUngrabServer(dpy2);
	XCloseDisplay(dpy2);
}

// Applies the last directive that passes every test for the changes and the current position.
void ExecuteMatchingCommands(int colorset, int changed)
{
	if (changed == 0)
	{
		return;
	}
	const Command *winner = nullptr;
	for (const Command &c : commands)
	{
		// Without CHANGED_ALL, a directive must name a kind of change that took place. With
		// changed = CHANGED_PAGE, one that names only a desk is skipped, even if that desk is the
		// current one.
		if (!(changed & CHANGED_ALL) &&
			!((!c.do_ignore_desk && (changed & CHANGED_DESK)) || (!c.do_ignore_page && (changed & CHANGED_PAGE))))
		{
			continue;
		}
		if (!c.do_match_any_desk && c.desk != current_desk)
		{
			continue;
		}
		if ((c.x >= 0 && c.x != current_x) || (c.y >= 0 && c.y != current_y))
		{
			continue;
		}
		// After a colorset reload, only directives using that colorset qualify, and only while it
		// is the current background. With colorset 3 reloaded and current_colorset at -1, nothing
		// is applied.
		if (colorset >= 0 && (colorset != current_colorset || colorset != c.colorset))
		{
			continue;
		}
		// No break here: a later match replaces an earlier one, so general directives belong
		// before specific ones.
		winner = &c;
	}
	if (winner)
	{
		SetDeskPageBackground(*winner);
	}
}

// Desk 0 and page 0 0 equal the starting values and would show no change. CHANGED_ALL on the first
// packet gets a background applied even then.
int initial_bits()
{
	int bits = initial_packet ? CHANGED_ALL : 0;
	initial_packet = false;
	return bits;
}

void ProcessMessage(TarqPacket *p)
{
	switch (p->type)
	{
	case M_NEW_PAGE:
	{
		int changed = initial_bits();
		int desk = (int)(long)p->body[2];
		if (desk != current_desk)
		{
			current_desk = desk;
			changed |= CHANGED_DESK;
		}
		// The packet gives the page position in pixels. With a display 1920 wide, 3840 is column
		// 2.
		int x = (int)((long)p->body[0] / MyDisplayWidth);
		int y = (int)((long)p->body[1] / MyDisplayHeight);
		if (x != current_x || y != current_y)
		{
			current_x = x;
			current_y = y;
			changed |= CHANGED_PAGE;
		}
		ExecuteMatchingCommands(-1, changed);
		break;
	}
	case M_NEW_DESK:
	{
		int changed = initial_bits();
		// This packet has the desk in body[0], while M_NEW_PAGE has it in body[2].
		int desk = (int)(long)p->body[0];
		if (desk != current_desk)
		{
			current_desk = desk;
			changed |= CHANGED_DESK;
		}
		ExecuteMatchingCommands(-1, changed);
		break;
	}
	case M_CONFIG_INFO:
	{
		// The line may add a directive. For lines other than colorset ones the result is -1, so
		// all directives are matched again and a new one takes effect at once.
		int cs = ParseConfigLine((char *)&p->body[3]);
		ExecuteMatchingCommands(cs, CHANGED_ALL);
		break;
	}
	default:
		break;
	}
}

} // namespace

int main(int argc, char **argv)
{
	const char *slash = strrchr(argv[0], '/');
	Module = slash ? slash + 1 : argv[0];
	prefix = "*" + Module;
	if (argc != 6 && argc != 7)
	{
		fprintf(stderr, "%s Version %s should only be executed by tarq!\n", Module.c_str(), TARQ_VERSION);
		return 1;
	}
	ModuleArgs *args = ParseModuleArgs(argc, argv, 0);
	fd[0] = args->to_tarq;
	fd[1] = args->from_tarq;

	dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		fprintf(stderr, "%s:  unable to open display '%s'\n", Module.c_str(), XDisplayName(nullptr));
		return 2;
	}
	screen = DefaultScreen(dpy);
	root = RootWindow(dpy, screen);
	MyDisplayWidth = DisplayWidth(dpy, screen);
	MyDisplayHeight = DisplayHeight(dpy, screen);
	// Xlib keeps one error handler for the whole process, so this one also serves the extra
	// connections SetDeskPageBackground opens.
	XSetErrorHandler(ErrorHandler);
	tlib_init_graphics(dpy);
	signal(SIGPIPE, PipeHandler);
	// Without SA_RESTART, so that a packet read waiting on the pipe returns when a termination signal comes.
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = TerminateHandler;
	sigemptyset(&sa.sa_mask);
	const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
	for (int sig : signals)
	{
		sigaction(sig, &sa, nullptr);
	}

	InitGetConfigLine(fd, &prefix[0]);
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		// Startup only collects directives; none is applied before the packet loop below.
		ParseConfigLine(line);
	}
	SetMessageMask(fd, M_NEW_PAGE | M_NEW_DESK | M_CONFIG_INFO | M_END_CONFIG_INFO | M_SENDCONFIG);
	SendText(fd, "Send_WindowList", 0);
	SendFinishedStartupNotification(fd);

	while (!isTerminated)
	{
		TarqPacket *p = ReadTarqPacket(fd[1]);
		if (!p)
		{
			break;
		}
		ProcessMessage(p);
	}
	XCloseDisplay(dpy);
	return 0;
}
