// Command client: sends window-manager commands through the command server's FIFOs and prints the records that come back.
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "CommandFifo.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

const char *const MYNAME = "TarqCommand";
// Longest command argument and input line, without the newline sendit adds.
const size_t MAX_ARGUMENT = 999;
const size_t MAX_INPUT_LINE = 998;
const size_t BODY_WORDS = 280;

int Opt_stdin = 0;
int Opt_monitor = 0;
int Opt_reply = 0;
int Opt_Serv = 0;
int Opt_info = -1;
int Opt_flags = 2;
struct timeval Tv = {0, 500000};

int Fdr = -1;
int Fdw = -1;
std::string Fr_name;
// Set once this client created the lock file; only then is it removed.
volatile sig_atomic_t own_lock = 0;
volatile sig_atomic_t Bg = 0;

// The body of the record being printed, one zero word behind it so that a text always ends.
unsigned long Body[BODY_WORDS + 1];

void close_fifos()
{
	if (own_lock)
	{
		unlink(Fr_name.c_str());
		own_lock = 0;
	}
	if (Fdr >= 0)
	{
		close(Fdr);
	}
	if (Fdw >= 0)
	{
		close(Fdw);
	}
	Fdr = Fdw = -1;
}

void err_msg(const char *text)
{
	fprintf(stderr, "%s error in %s\n", MYNAME, text);
}

[[noreturn]] void err_quit(const char *text)
{
	fprintf(stderr, "%s ", strerror(errno));
	err_msg(text);
	close_fifos();
	exit(1);
}

void sig_quit(int sig)
{
	close_fifos();
	tarqSetTerminate(sig);
}

void sig_ttin(int)
{
	Bg = 1;
	signal(SIGTTIN, SIG_IGN);
	signal(SIGTTOU, SIG_IGN);
}

void usage()
{
	const char *lines[] = {
		"Usage: %s [OPTION] [COMMAND]...\n",
		"Send commands to tarq via %sS\n\n",
		"  -c                  read and send commands from stdin\n                      The COMMAND if any is ignored.\n",
		"  -S <file name>      invoke another %s server with fifo <file name>\n",
		"  -f <file name>      use fifo <file name> to connect to %sS\n",
		"  -i <info level>     0 - error only\n",
		"                      1 - above and config info (default)\n",
		"                      2 - above and static info\n",
		"                      3 - above and dynamic info\n",
		"                     -1 - none (default, much faster)\n",
		"  -F <flag info>      0 - no flag info\n",
		"                      2 - full flag info (default)\n",
		"  -m                  monitor tarq message transaction\n",
		"  -r                  wait for a reply (overrides waiting time)\n",
		"  -v                  print version number\n",
		"  -w <micro sec>      waiting time for the reponse from tarq\n",
		"\nDefault fifo names are ~/.%sC and ~/.%sM\n",
		"Default waiting time is 500,000 us\n",
	};
	for (const char *l : lines)
	{
		fprintf(stderr, l, MYNAME, MYNAME);
	}
}

// Writes one command line; an empty one is not sent.
void sendit(const std::string &text)
{
	std::string line = text;
	if (line.empty())
	{
		return;
	}
	if (line.back() != '\n')
	{
		line += '\n';
	}
	if (line == "\n")
	{
		return;
	}
	ssize_t rc = write(Fdw, line.data(), line.size());
	(void)rc;
}

// Says that a command was refused for its length, naming it by its first bytes.
void refuse_long(const std::string &text)
{
	const size_t shown = 40;
	std::string what = "command too long: " + text.substr(0, shown) + "...";
	err_msg(what.c_str());
}

// Sends a command of at most max bytes; a longer one is refused whole, so that no tail runs as a command.
void send_checked(const std::string &text, size_t max)
{
	if (text.size() > max)
	{
		refuse_long(text);
		return;
	}
	sendit(text);
}

void read_f(int fd, char *p, size_t n)
{
	while (n > 0)
	{
		ssize_t got = read(fd, p, n);
		if (got == 0)
		{
			close_fifos();
			exit(0);
		}
		if (got < 0)
		{
			if (errno == EAGAIN || (errno == EINTR && !isTerminated))
			{
				continue;
			}
			if (isTerminated)
			{
				close_fifos();
				exit(1);
			}
			err_quit("reading message");
		}
		p += got;
		n -= (size_t)got;
	}
}

const char *gravity_name(unsigned long g)
{
	static const char *const names[] = {"Forget", "NorthWest", "North", "NorthEast", "West", "Center", "East",
		"SouthWest", "South", "SouthEast", "Static"};
	return g <= 10 ? names[g] : "Unknown";
}

// One flag line of a configuration block: the label and the flag field it shows.
struct flag_row
{
	const char *label;
	cwf_field field;
	bool inverted;
};

const flag_row flag_rows[] = {
	{"is_sticky_across_pages", CWF_IS_STICKY_ACROSS_PAGES, false},
	{"is_sticky_across_desks", CWF_IS_STICKY_ACROSS_DESKS, false},
	{"has_icon_font", CWF_HAS_ICON_FONT, false},
	{"has_window_font", CWF_HAS_WINDOW_FONT, false},
	{"do_circulate_skip", CWF_DO_CIRCULATE_SKIP, false},
	{"do_circulate_skip_icon", CWF_DO_CIRCULATE_SKIP_ICON, false},
	{"do_circulate_skip_shaded", CWF_DO_CIRCULATE_SKIP_SHADED, false},
	{"do_grab_focus_when_created", CWF_FP_DO_OPEN_GRABS_FOCUS, false},
	{"do_grab_focus_when_transient_created", CWF_FP_DO_OPEN_GRABS_FOCUS_TRANSIENT, false},
	{"do_ignore_restack", CWF_DO_IGNORE_RESTACK, false},
	{"do_lower_transient", CWF_DO_LOWER_TRANSIENT, false},
	{"do_not_show_on_map", CWF_DO_NOT_SHOW_ON_MAP, false},
	{"do_not_pass_click_focus_click", CWF_FP_DO_PASS_FOCUS_CLICK, true},
	{"do_raise_transient", CWF_DO_RAISE_TRANSIENT, false},
	{"do_resize_opaque", CWF_DO_RESIZE_OPAQUE, false},
	{"do_shrink_windowshade", CWF_DO_SHRINK_WINDOWSHADE, false},
	{"do_stack_transient_parent", CWF_DO_STACK_TRANSIENT_PARENT, false},
	{"do_window_list_skip", CWF_DO_WINDOW_LIST_SKIP, false},
	{"has_depressable_border", CWF_HAS_DEPRESSABLE_BORDER, false},
	{"has_mwm_border", CWF_HAS_MWM_BORDER, false},
	{"has_mwm_buttons", CWF_HAS_MWM_BUTTONS, false},
	{"has_mwm_override", CWF_HAS_MWM_OVERRIDE, false},
	{"has_no_icon_title", CWF_HAS_NO_ICON_TITLE, false},
	{"has_override_size", CWF_HAS_OVERRIDE_SIZE, false},
	{"has_stippled_title", CWF_HAS_STIPPLED_TITLE, false},
	{"is_fixed", CWF_IS_FIXED, false},
	{"is_icon_sticky_across_pages", CWF_IS_ICON_STICKY_ACROSS_PAGES, false},
	{"is_icon_sticky_across_desks", CWF_IS_ICON_STICKY_ACROSS_DESKS, false},
	{"is_icon_suppressed", CWF_IS_ICON_SUPPRESSED, false},
	{"is_lenient", CWF_FP_IS_LENIENT, false},
	{"does_wm_delete_window", CWF_DOES_WM_DELETE_WINDOW, false},
	{"does_wm_take_focus", CWF_DOES_WM_TAKE_FOCUS, false},
	{"do_iconify_after_map", CWF_DO_ICONIFY_AFTER_MAP, false},
	{"do_reuse_destroyed", CWF_DO_REUSE_DESTROYED, false},
	{"has_border", CWF_HAS_NO_BORDER, true},
	{"has_title", CWF_HAS_TITLE, false},
	{"is_iconify_pending", CWF_IS_ICONIFY_PENDING, false},
	{"is_fully_visible", CWF_IS_FULLY_VISIBLE, false},
	{"is_iconified", CWF_IS_ICONIFIED, false},
	{"is_iconfied_by_parent", CWF_IS_ICONIFIED_BY_PARENT, false},
	{"is_icon_entered", CWF_IS_ICON_ENTERED, false},
	{"is_icon_font_loaded", CWF_IS_ICON_FONT_LOADED, false},
	{"is_icon_moved", CWF_IS_ICON_MOVED, false},
	{"is_icon_ours", CWF_IS_ICON_OURS, false},
	{"is_icon_shaped", CWF_IS_ICON_SHAPED, false},
	{"is_icon_unmapped", CWF_IS_ICON_UNMAPPED, false},
	{"is_mapped", CWF_IS_MAPPED, false},
	{"is_map_pending", CWF_IS_MAP_PENDING, false},
	{"is_maximized", CWF_IS_MAXIMIZED, false},
	{"is_name_changed", CWF_IS_NAME_CHANGED, false},
	{"is_partially_visible", CWF_IS_PARTIALLY_VISIBLE, false},
	{"is_pixmap_ours", CWF_IS_PIXMAP_OURS, false},
	{"is_size_inc_set", CWF_IS_SIZE_INC_SET, false},
	{"is_transient", CWF_IS_TRANSIENT, false},
	{"is_window_drawn_once", CWF_IS_WINDOW_DRAWN_ONCE, false},
	{"is_viewport_moved", CWF_IS_VIEWPORT_MOVED, false},
	{"is_window_being_moved_opaque", CWF_IS_WINDOW_BEING_MOVED_OPAQUE, false},
	{"is_window_font_loaded", CWF_IS_WINDOW_FONT_LOADED, false},
	{"is_window_shaded", CWF_IS_WINDOW_SHADED, false},
	{"title_dir", CWF_TITLE_DIR, false},
};

unsigned long word_at(int offset)
{
	unsigned long v;
	memcpy(&v, (const char *)Body + offset, sizeof(v));
	return v;
}

long signed_at(int offset)
{
	return (long)word_at(offset);
}

short short_at(int offset)
{
	short v;
	memcpy(&v, (const char *)Body + offset, sizeof(v));
	return v;
}

void list_configure()
{
	unsigned long w = word_at(CWP_W);
	printf("0x%08lx %-20s x %ld, y %ld, width %ld, height %ld\n", w, "frame", signed_at(CWP_FRAME_X),
		signed_at(CWP_FRAME_Y), signed_at(CWP_FRAME_WIDTH), signed_at(CWP_FRAME_HEIGHT));
	printf("0x%08lx %-20s %ld\n", w, "desktop", signed_at(CWP_DESK));
	if (Opt_flags == 2)
	{
		uint32_t flags[CWF_WORDS];
		memcpy(flags, (const char *)Body + CWP_FLAGS, sizeof(flags));
		printf("Packet flags\n");
		for (const flag_row &r : flag_rows)
		{
			uint32_t v = cwf_get(flags, r.field);
			if (r.inverted)
			{
				v = !v;
			}
			if (strcmp(r.label, "is_window_shaded") == 0)
			{
				printf("is_window_shaded %d\n", (int)v);
			}
			else
			{
				printf("%s: %d\n", r.label, (int)v);
			}
		}
	}
	printf("0x%08lx %-20s %hd\n", w, "title height", short_at(CWP_TITLE_HEIGHT));
	printf("0x%08lx %-20s %hd\n", w, "border width", short_at(CWP_BORDER_WIDTH));
	printf("0x%08lx %-20s width %ld, height %ld\n", w, "base size", signed_at(CWP_HINTS_BASE_WIDTH),
		signed_at(CWP_HINTS_BASE_HEIGHT));
	printf("0x%08lx %-20s width %ld, height %ld\n", w, "size increment", signed_at(CWP_HINTS_WIDTH_INC),
		signed_at(CWP_HINTS_HEIGHT_INC));
	printf("0x%08lx %-20s width %ld, height %ld\n", w, "min size", signed_at(CWP_HINTS_MIN_WIDTH),
		signed_at(CWP_HINTS_MIN_HEIGHT));
	printf("0x%08lx %-20s width %ld, height %ld\n", w, "max size", signed_at(CWP_HINTS_MAX_WIDTH),
		signed_at(CWP_HINTS_MAX_HEIGHT));
	printf("0x%08lx %-20s %s\n", w, "gravity", gravity_name(word_at(CWP_HINTS_WIN_GRAVITY)));
	printf("0x%08lx %-20s text 0x%lx, back 0x%lx\n", w, "pixel", word_at(CWP_TEXT_PIXEL), word_at(CWP_BACK_PIXEL));
}

// Labels of the records printed as a window text line, and from which info level.
struct text_row
{
	unsigned long type;
	int level;
	const char *label;
};

const text_row text_rows[] = {
	{M_WINDOW_NAME, 1, "window"},
	{M_ICON_NAME, 1, "icon"},
	{M_RES_CLASS, 1, "class"},
	{M_RES_NAME, 1, "resource"},
	{M_ICON_FILE, 1, "icon file"},
	{M_DEFAULT_ICON, 1, "default icon"},
	{MX_REPLY, 1, "reply"},
	{M_STRING, 2, "string"},
};

// Records printed as a header line from info level 3.
const text_row header_rows[] = {
	{M_RAISE_WINDOW, 3, "raise"},
	{M_LOWER_WINDOW, 3, "lower"},
	{M_DESTROY_WINDOW, 3, "destroy"},
	{M_DEICONIFY, 3, "deiconify"},
	{M_MAP, 3, "map"},
	{M_WINDOWSHADE, 3, "windowshade"},
	{M_DEWINDOWSHADE, 3, "dewindowshade"},
};

void print_record(unsigned long type)
{
	const char *text = (const char *)Body + 24;
	unsigned long *b = Body;
	if (type == M_ERROR)
	{
		fprintf(stderr, "%s", text);
		return;
	}
	if (Opt_info < 1)
	{
		return;
	}
	for (const text_row &r : text_rows)
	{
		if (r.type == type)
		{
			if (Opt_info >= r.level)
			{
				printf("0x%08lx %-20s %s\n", b[0], r.label, text);
			}
			return;
		}
	}
	switch (type)
	{
	case M_END_WINDOWLIST:
		printf("%-20s\n", "end windowlist");
		return;
	case M_END_CONFIG_INFO:
		printf("%-20s\n", "end configinfo");
		return;
	case M_CONFIG_INFO:
		printf("%s\n", text);
		return;
	case M_ICON_LOCATION:
		printf("0x%08lx %-20s x %ld, y %ld, width %ld, height%ld\n", b[0], "icon location", (long)b[3], (long)b[4],
			(long)b[5], (long)b[6]);
		return;
	case M_MINI_ICON:
		printf("0x%08lx %-20s width %ld, height %ld, depth %ld\n", b[0], "mini icon", (long)b[3], (long)b[4],
			(long)b[5]);
		return;
	case M_CONFIGURE_WINDOW:
		if (Opt_info >= 2)
		{
			list_configure();
		}
		return;
	default:
		break;
	}
	if (Opt_info < 3)
	{
		return;
	}
	for (const text_row &r : header_rows)
	{
		if (r.type == type)
		{
			printf("0x%08lx %s\n", b[0], r.label);
			return;
		}
	}
	switch (type)
	{
	case M_NEW_PAGE:
		printf("           %-20s x %ld, y %ld, desk %ld, max x %ld, max y %ld\n", "new page", (long)b[0], (long)b[1],
			(long)b[2], (long)b[3], (long)b[4]);
		break;
	case M_NEW_DESK:
		printf("           %-20s %ld\n", "new desk", (long)b[0]);
		break;
	case M_FOCUS_CHANGE:
		// The record carries words 0 to 3; the words behind them read as 0.
		printf("0x%08lx %-20s highlight 0x%lx, foreground 0x%lx, background 0x%lx\n", b[0], "focus change", b[3],
			b[4], b[5]);
		break;
	case M_ICONIFY:
		printf("0x%08lx %-20s x %ld, y %ld, width %ld, hight %ld\n", b[0], "iconify", (long)b[3], (long)b[4],
			(long)b[5], (long)b[6]);
		break;
	case M_ADD_WINDOW:
		printf("0x%08lx %s\n", b[0], "add");
		list_configure();
		break;
	default:
		printf("0x%lx type 0x%lx\n", b[0], type);
		break;
	}
}

// Reads one relay record into Body; its type.
unsigned long read_record(unsigned long *length)
{
	unsigned long head[2];
	read_f(Fdr, (char *)head, sizeof(head));
	if (head[1] > sizeof(unsigned long) * BODY_WORDS)
	{
		errno = EMSGSIZE;
		err_quit("reading message");
	}
	memset(Body, 0, sizeof(Body));
	read_f(Fdr, (char *)Body, head[1]);
	*length = head[1];
	return head[0];
}

void process_message()
{
	unsigned long length;
	unsigned long type = read_record(&length);
	print_record(type);
}

// Waits for the message FIFO; 1 ready, 0 timed out.
int wait_readable(struct timeval *tv)
{
	fd_set in;
	FD_ZERO(&in);
	FD_SET(Fdr, &in);
	int rc = tarqSelect(Fdr + 1, &in, nullptr, nullptr, tv);
	if (rc < 0)
	{
		err_quit("receive");
	}
	return rc > 0;
}

void receive()
{
	if (Opt_reply)
	{
		wait_readable(nullptr);
	}
	for (;;)
	{
		struct timeval tv = Tv;
		if (!wait_readable(&tv))
		{
			return;
		}
		process_message();
	}
}

// Starts reading at a record boundary of this client's own: empties the
// message FIFO, asks for a reply with a marker of its own and skips every byte
// up to the end of that reply, so that records left by an earlier client are
// never taken as answers.
void synchronise()
{
	int flags = fcntl(Fdr, F_GETFL);
	fcntl(Fdr, F_SETFL, flags | O_NONBLOCK);
	char junk[4096];
	while (read(Fdr, junk, sizeof(junk)) > 0)
	{
	}
	fcntl(Fdr, F_SETFL, flags);

	std::string marker = "TarqCommand-sync-" + std::to_string(getpid());
	std::string expected(16 + 24 + marker.size() + 1, '\0');
	unsigned long type = MX_REPLY;
	unsigned long length = 24 + marker.size() + 1;
	memcpy(&expected[0], &type, 8);
	memcpy(&expected[8], &length, 8);
	memcpy(&expected[16 + 24], marker.data(), marker.size());
	sendit("Send_Reply " + marker);
	std::string seen;
	while (seen.size() < expected.size() || seen.compare(seen.size() - expected.size(), expected.size(), expected) != 0)
	{
		char c;
		read_f(Fdr, &c, 1);
		seen += c;
		if (seen.size() > 2 * expected.size())
		{
			seen.erase(0, seen.size() - expected.size());
		}
	}
}

// Opens a FIFO of the stem that must be this user's alone, retrying each second; blocking once opened.
int open_fifo(const std::string &name, int mode, int tries, const char *failure)
{
	for (int i = 0; i < tries; i++)
	{
		if (i > 0)
		{
			sleep(1);
		}
		int fd = open(name.c_str(), mode | O_NONBLOCK | O_NOFOLLOW);
		if (fd < 0)
		{
			continue;
		}
		struct stat st;
		if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid() &&
			!(st.st_mode & (S_IRWXG | S_IRWXO)))
		{
			fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
			return fd;
		}
		close(fd);
		errno = EPERM;
	}
	err_quit(failure);
}

// The text a command line needs to pass a word through the window manager's tokeniser unchanged.
std::string quoted(const std::string &s)
{
	std::string out = "\"";
	for (char c : s)
	{
		if (c == '"' || c == '\\')
		{
			out += '\\';
		}
		out += c;
	}
	return out + "\"";
}

// Runs a copy of this program that asks the default server for a new server on stem.
void start_server(const char *argv0, const std::string &stem)
{
	std::string command = std::string(MYNAME) + "S " + quoted(stem);
	pid_t pid = fork();
	if (pid == 0)
	{
		const char *args[] = {argv0, command.c_str(), nullptr};
		execvp(argv0, (char **)args);
		_exit(127);
	}
	if (pid > 0)
	{
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
		{
		}
	}
}

// Reports a lock that is there already; never follows a link or blocks on a FIFO.
void report_lock(const std::string &stem)
{
	int fd = open(Fr_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
	if (fd < 0)
	{
		err_quit("writing lock file");
	}
	char text[20] = "";
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
	{
		ssize_t n = read(fd, text, sizeof(text) - 1);
		text[n > 0 ? n : 0] = '\0';
		for (char *p = text; *p; p++)
		{
			if (*p == '\n')
			{
				*p = '\0';
				break;
			}
			if ((unsigned char)*p < 32 || *p == 127)
			{
				*p = '?';
			}
		}
	}
	close(fd);
	fprintf(stderr,
		"\nTarqCommand lock file %sR is detected. This may indicate another TarqCommand is running. It appears to be "
		"running under process ID:\n%s\n",
		stem.c_str(), *text ? text : "(unknown)");
	fprintf(stderr,
		"You may either kill the process or run TarqCommand with another FIFO set using option -S and -f. If the "
		"process doesn't exist, simply remove file:\n%sR\n\n",
		stem.c_str());
	exit(1);
}

void take_lock(const std::string &stem)
{
	Fr_name = stem + "R";
	int fd = open(Fr_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
	if (fd < 0)
	{
		report_lock(stem);
	}
	own_lock = 1;
	std::string pid = std::to_string(getpid()) + "\n";
	ssize_t rc = write(fd, pid.data(), pid.size());
	(void)rc;
	close(fd);
}

// Reads one line of standard input; false at its end. *too_long for a line over the limit (read to its end).
bool read_line(std::string *line, bool *too_long)
{
	line->clear();
	*too_long = false;
	int c;
	while ((c = getchar()) != EOF)
	{
		if (c == '\n')
		{
			return true;
		}
		if (line->size() < MAX_INPUT_LINE)
		{
			*line += (char)c;
		}
		else
		{
			*too_long = true;
		}
	}
	return !line->empty() || *too_long;
}


void install_signals()
{
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = sig_ttin;
	sa.sa_flags = SA_RESTART;
	sigaction(SIGTTIN, &sa, nullptr);
	sigaction(SIGTTOU, &sa, nullptr);
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = sig_quit;
	sigemptyset(&sa.sa_mask);
	for (int s : {SIGINT, SIGHUP, SIGQUIT, SIGTERM})
	{
		sigaddset(&sa.sa_mask, s);
	}
	for (int s : {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGPIPE})
	{
		sigaction(s, &sa, nullptr);
	}
}

void monitor(int argc, char **argv)
{
	fd_set in;
	FD_ZERO(&in);
	FD_SET(0, &in);
	struct timeval tv = {0, 5};
	if (select(1, &in, nullptr, nullptr, &tv) > 0)
	{
		char none[1];
		ssize_t rc = read(0, none, 0);
		(void)rc;
		Bg = 1;
	}
	setvbuf(stdout, nullptr, _IOLBF, 0);
	synchronise();
	for (int i = optind; i < argc; i++)
	{
		send_checked(argv[i], MAX_ARGUMENT);
	}
	while (!isTerminated)
	{
		FD_ZERO(&in);
		FD_SET(Fdr, &in);
		if (!Bg)
		{
			FD_SET(0, &in);
		}
		if (tarqSelect(Fdr + 1, &in, nullptr, nullptr, nullptr) < 0)
		{
			continue;
		}
		if (FD_ISSET(Fdr, &in))
		{
			process_message();
		}
		if (!Bg && FD_ISSET(0, &in))
		{
			std::string line;
			bool too_long;
			if (!read_line(&line, &too_long))
			{
				break;
			}
			if (too_long)
			{
				refuse_long(line);
			}
			else
			{
				sendit(line);
			}
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	install_signals();
	const char *f_stem = nullptr;
	const char *s_stem = nullptr;
	// "--help" among the options is taken as -h; an option's own argument is left alone, and so is
	// everything after "--" or the first command word.
	for (int i = 1; i < argc && argv[i][0] == '-' && strcmp(argv[i], "--") != 0; i++)
	{
		if (strcmp(argv[i], "--help") == 0)
		{
			argv[i] = (char *)"-h";
		}
		else
		{
			// the first letter that takes an argument ends the word; at its end the argument is the next word
			const char *c = argv[i] + 1;
			while (*c != '\0' && strchr("SFfwi", *c) == nullptr)
			{
				c++;
			}
			if (*c != '\0' && c[1] == '\0')
			{
				i++;
			}
		}
	}
	int opt;
	while ((opt = getopt(argc, argv, "S:hvF:f:w:i:rmc")) != -1)
	{
		switch (opt)
		{
		case 'c': Opt_stdin = 1; break;
		case 'm': Opt_monitor = 1; break;
		case 'r': Opt_reply = 1; break;
		case 'i': Opt_info = atoi(optarg); break;
		case 'F': Opt_flags = atoi(optarg); break;
		case 'f': f_stem = optarg; break;
		case 'S':
			Opt_Serv = 1;
			s_stem = optarg;
			break;
		case 'w':
		{
			long us = atol(optarg);
			Tv.tv_sec = us / 1000000;
			Tv.tv_usec = us % 1000000;
			break;
		}
		case 'v':
			printf("%s %s\n", MYNAME, TARQ_VERSION);
			exit(0);
		case 'h':
			usage();
			exit(0);
		default:
			exit(3);
		}
	}
	char *stem_c = f_stem ? strdup(f_stem) : fifos_get_default_name();
	if (stem_c == nullptr)
	{
		fprintf(stderr, "\n%s can't decide on fifo-name. Make sure that $TARQ_USERDIR is set.\n", MYNAME);
		exit(1);
	}
	std::string stem = stem_c;
	free(stem_c);
	// The copy talks to the default server; it runs before this client holds a lock there.
	if (Opt_Serv)
	{
		start_server(argv[0], s_stem);
	}
	take_lock(stem);
	Fdr = open_fifo(stem + "M", O_RDONLY, 7, "opening message fifo");
	Fdw = open_fifo(stem + "C", O_WRONLY, 4, "opening command fifo");

	if (Opt_stdin)
	{
		std::string line;
		bool too_long;
		while (read_line(&line, &too_long))
		{
			if (too_long)
			{
				refuse_long(line);
			}
			else
			{
				sendit(line);
			}
		}
	}
	else if (Opt_monitor)
	{
		monitor(argc, argv);
	}
	else
	{
		if (Opt_info >= 0)
		{
			synchronise();
		}
		for (int i = optind; i < argc; i++)
		{
			std::string command = argv[i];
			if (command.size() > MAX_ARGUMENT)
			{
				refuse_long(command);
				continue;
			}
			sendit(command);
			if (Opt_info >= 0)
			{
				receive();
			}
		}
	}
	close_fifos();
	exit(0);
}
