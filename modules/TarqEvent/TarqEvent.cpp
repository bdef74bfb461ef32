// Event hook module: runs a command, a sound command or an rplay sound for chosen packet types, at start-up and at the end.
#include <ctype.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#ifdef HAVE_RPLAY
#include <rplay.h>
#endif

#include "Module.h"
#include "Parse.h"
#include "Strings.h"
#include "safemalloc.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// action_arg: the body word that goes with the action, -1 for none; with this bit a number, not a window.
const int ARG_NUMBER = 0x400;

struct event_entry
{
	const char *name;
	int action_arg;
	char *action; // the action text, or null
#ifdef HAVE_RPLAY
	RPLAY *rplay; // the play request in built-in player mode
#endif
};

#ifdef HAVE_RPLAY
#define EV(name, arg) {name, arg, nullptr, nullptr}
#else
#define EV(name, arg) {name, arg, nullptr}
#endif

// Row i answers the message type with bit i.
event_entry message_event_table[] = {
	EV("new_page", -1),
	EV("new_desk", 0 | ARG_NUMBER),
	EV("old_add_window", 0),
	EV("raise_window", 0),
	EV("lower_window", 0),
	EV("old_configure_window", 0),
	EV("focus_change", 0),
	EV("destroy_window", 0),
	EV("iconify", 0),
	EV("deiconify", 0),
	EV("window_name", 0),
	EV("icon_name", 0),
	EV("res_class", 0),
	EV("res_name", 0),
	EV("end_windowlist", -1),
	EV("icon_location", 0),
	EV("map", 0),
	EV("error", -1),
	EV("config_info", -1),
	EV("end_config_info", -1),
	EV("icon_file", 0),
	EV("default_icon", -1),
	EV("string", -1),
	EV("mini_icon", 0),
	EV("windowshade", 0),
	EV("dewindowshade", 0),
	EV("visible_name", 0),
	EV("sendconfig", -1),
	EV("restack", -1),
	EV("add_window", 0),
	EV("configure_window", 0),
	EV(nullptr, -1),
};

// Row i answers the extended type with bit i.
event_entry extended_message_event_table[] = {
	EV("visible_icon_name", 0),
	EV("enter_window", 0),
	EV("leave_window", 0),
	EV("property_change", 0),
	EV("reply", 0),
	EV(nullptr, -1),
};

const int BUILTIN_STARTUP = 0;
const int BUILTIN_SHUTDOWN = 1;
const int BUILTIN_UNKNOWN = 2;
event_entry builtin_event_table[] = {
	EV("startup", -1),
	EV("shutdown", -1),
	EV("unknown", -1),
	EV(nullptr, -1),
};

event_entry *const event_tables[] = {message_event_table, extended_message_event_table, builtin_event_table};
const int EXTENDED_ROWS = 5;

std::string cmd_line;
long audio_delay = 0;
long start_audio_delay = 0;
time_t last_time = 0;
time_t now = 0;
int PassID = 0;
int audio_compat = 0;
std::string audio_play_dir;
int rplay_fd = -1;
bool have_rplay_host = false;
std::string rplay_host;
int priority = 0;
int volume = 127;
unsigned long m_selected = 0;
unsigned long mx_selected = 0;
unsigned long m_sync = 0;
unsigned long mx_sync = 0;
std::string module_name;
std::string MyName;
int fd[2];

// The synchronised types: lower_window, destroy_window, restack and configure_window.
const unsigned long SYNC_TYPES = 0x50000090UL;

void on_signal(int sig)
{
	// Sets isTerminated; inside the wait for the next packet it also ends that wait, so that a signal
	// arriving just before the wait is not lost.
	tarqSetTerminate(sig);
}

void unlock_event(unsigned long type)
{
	if (type < 0x80000000UL ? (type & m_sync) : (type & mx_sync))
	{
		SendUnlockNotification(fd);
	}
}

// The keyword's value: the next token, or null.
char *next_value(const char *rest)
{
	return PeekToken(rest, nullptr);
}

void set_cmd(const char *v)
{
	cmd_line = v ? v : "";
}

// Keywords, compared without regard to case, each followed directly by the end, a blank or punctuation.
struct keyword_row
{
	const char *keyword;
	void (*apply)(const char *value);
};

const keyword_row keywords[] = {
	{"Cmd", set_cmd},
	{"PlayCmd",
		[](const char *v) {
			if (audio_compat)
			{
				set_cmd(v);
			}
			else
			{
				fprintf(stderr, "%s: PlayCmd supported only when invoked as TarqAudio\n", module_name.c_str());
			}
		}},
	{"Delay",
		[](const char *v) {
			if (v)
			{
				audio_delay = atoi(v);
			}
		}},
	{"StartDelay",
		[](const char *v) {
			if (v)
			{
				start_audio_delay = atoi(v);
			}
		}},
	{"Dir",
		[](const char *v) {
			if (!audio_compat)
			{
				fprintf(stderr, "%s: Dir supported only when invoked as TarqAudio\n", module_name.c_str());
			}
			else if (v)
			{
				audio_play_dir = v;
			}
		}},
	{"PassID", [](const char *) { PassID = 1; }},
	{"RplayHost",
		[](const char *v) {
			have_rplay_host = false;
			if (!v)
			{
				return;
			}
			if (v[0] == '$')
			{
				const char *env = getenv(v + 1);
				if (!env)
				{
					return;
				}
				std::string host = env;
				host.erase(host.find(':') == std::string::npos ? host.size() : host.find(':'));
				rplay_host = host;
			}
			else
			{
				rplay_host = v;
			}
			have_rplay_host = true;
		}},
	{"RplayPriority",
		[](const char *v) {
			if (v)
			{
				priority = atoi(v);
			}
		}},
	{"RplayVolume",
		[](const char *v) {
			if (v)
			{
				volume = atoi(v);
			}
		}},
	{nullptr, nullptr},
};

void event_definition(const char *text, const char *whole)
{
	char *name = nullptr;
	char *action = nullptr;
	const char *rest = GetNextSimpleOption(text, &name);
	GetNextSimpleOption(rest, &action);
	if (!name || !*name || !action || !*action)
	{
		fprintf(stderr, "%s: incomplete event definition %s\n", module_name.c_str(), whole);
		free(name);
		free(action);
		return;
	}
	for (int t = 0; t < 3; t++)
	{
		for (int i = 0; event_tables[t][i].name; i++)
		{
			event_entry &row = event_tables[t][i];
			if (strcasecmp(row.name, name) != 0)
			{
				continue;
			}
			free(row.action);
			row.action = action;
			if (t == 0)
			{
				m_selected |= 1UL << i;
			}
			else if (t == 1)
			{
				mx_selected |= 1UL << i;
			}
			free(name);
			return;
		}
	}
	fprintf(stderr, "%s: unknown event type: %s\n", module_name.c_str(), name);
	free(name);
	free(action);
}

void config_line(const char *line)
{
	const char *text = line + MyName.size();
	for (const keyword_row *k = keywords; k->keyword; k++)
	{
		size_t n = strlen(k->keyword);
		if (strncasecmp(text, k->keyword, n) == 0 &&
			(text[n] == 0 || isspace((unsigned char)text[n]) || ispunct((unsigned char)text[n])))
		{
			k->apply(next_value(text + n));
			return;
		}
	}
	event_definition(text, line);
}

void config()
{
#ifdef HAVE_RPLAY
	if (char *host = rplay_default_host())
	{
		rplay_host = host;
		have_rplay_host = true;
	}
#endif
	InitGetConfigLine(fd, (char *)MyName.c_str());
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line && *line; GetConfigLine(fd, &line))
	{
		std::string l = line;
		if (!l.empty() && l.back() == '\n')
		{
			l.pop_back();
		}
		if (strncasecmp(l.c_str(), MyName.c_str(), MyName.size()) == 0)
		{
			config_line(l.c_str());
		}
	}
	if (strcasecmp(cmd_line.c_str(), "builtin-rplay") != 0)
	{
		return;
	}
#ifdef HAVE_RPLAY
	rplay_fd = have_rplay_host ? rplay_open((char *)rplay_host.c_str()) : -1;
	if (rplay_fd < 0)
	{
		rplay_perror((char *)"rplay_open");
		exit(1);
	}
	for (event_entry *table : event_tables)
	{
		for (event_entry *row = table; row->name; row++)
		{
			if (!row->action)
			{
				continue;
			}
			row->rplay = rplay_create(RPLAY_PLAY);
			rplay_set(row->rplay, RPLAY_INSERT, 0, RPLAY_SOUND, row->action, RPLAY_PRIORITY, priority,
				RPLAY_VOLUME, volume, NULL);
			free(row->action);
			row->action = nullptr;
		}
	}
#endif
}

void execute_event(event_entry *table, int index, const unsigned long *body)
{
	event_entry &row = table[index];
#ifdef HAVE_RPLAY
	if (rplay_fd != -1 && row.rplay)
	{
		if (rplay(rplay_fd, row.rplay) < 0)
		{
			rplay_perror((char *)"rplay");
		}
		else
		{
			last_time = now;
		}
		return;
	}
#endif
	if (!row.action)
	{
		return;
	}
	if (audio_compat)
	{
		// Always in the background: a long sound would hold the window manager's sync wait.
		std::string line;
		if (!audio_play_dir.empty() && row.action[0] != '/')
		{
			line = cmd_line + " " + audio_play_dir + "/" + row.action + " &";
		}
		else
		{
			line = cmd_line + " " + row.action + " &";
		}
		int status = system(line.c_str());
		if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
		{
			last_time = now;
		}
		return;
	}
	std::string text = cmd_line + " " + row.action;
	unsigned long window = 0;
	if (row.action_arg != -1)
	{
		unsigned long word = body[row.action_arg & ~ARG_NUMBER];
		char num[40];
		if (row.action_arg & ARG_NUMBER)
		{
			snprintf(num, sizeof(num), " %ld", (long)word);
		}
		else
		{
			snprintf(num, sizeof(num), " 0x%lx", word);
			window = word;
		}
		if (PassID)
		{
			text += num;
		}
	}
	SendText(fd, text.c_str(), window);
	last_time = now;
}

// Reads count bytes in as many reads as it takes; false at end of input or on an error.
bool read_full(char *buf, size_t count)
{
	return positive_read(fd[1], buf, (int)count) == 0;
}

void packet_loop()
{
	// The body and a zero word behind it, so that a text in it always ends.
	static unsigned long body[TARQ_MAX_BODY_SIZE + 1];
	const unsigned long zeros[TARQ_PACKET_HEADER_SIZE] = {0, 0, 0, 0};
	while (!isTerminated)
	{
		fd_set in;
		FD_ZERO(&in);
		FD_SET(fd[1], &in);
		if (tarqSelect(fd[1] + 1, &in, nullptr, nullptr, nullptr) < 0)
		{
			if (errno != EINTR || isTerminated)
			{
				isTerminated = 1;
				break;
			}
			continue;
		}
		unsigned long header[TARQ_PACKET_HEADER_SIZE];
		if (!read_full((char *)header, sizeof(header)))
		{
			isTerminated = 1;
			break;
		}
		unsigned long type = header[1];
		if (header[0] != START_FLAG)
		{
			unlock_event(type);
			continue;
		}
		now = time(nullptr);
		unsigned long size = header[2];
		if (size < TARQ_PACKET_HEADER_SIZE || size > TARQ_MAX_PACKET_SIZE)
		{
			// Read a too long packet through so that the next header is found; drop it.
			for (unsigned long left = size > TARQ_MAX_PACKET_SIZE ? size - TARQ_PACKET_HEADER_SIZE : 0;
				 left > 0;)
			{
				unsigned long n = left < TARQ_MAX_BODY_SIZE ? left : TARQ_MAX_BODY_SIZE;
				if (!read_full((char *)body, n * sizeof(unsigned long)))
				{
					isTerminated = 1;
					break;
				}
				left -= n;
			}
			unlock_event(type);
			continue;
		}
		unsigned long words = size - TARQ_PACKET_HEADER_SIZE;
		memcpy(body, zeros, sizeof(zeros));
		if (words > 0 && !read_full((char *)body, words * sizeof(unsigned long)))
		{
			isTerminated = 1;
			unlock_event(type);
			break;
		}
		body[words] = 0;
		if (now < last_time + audio_delay + start_audio_delay)
		{
			unlock_event(type);
			continue;
		}
		start_audio_delay = 0;
		unsigned long low = type & 0x7fffffffUL;
		bool extended = (type & 0x80000000UL) != 0;
		int bit = -1;
		for (int i = 30; i >= 0; i--)
		{
			if (low & (1UL << i))
			{
				bit = i;
				break;
			}
		}
		if (bit < 0 || (extended && bit >= EXTENDED_ROWS))
		{
			execute_event(builtin_event_table, BUILTIN_UNKNOWN, body);
		}
		else
		{
			execute_event(extended ? extended_message_event_table : message_event_table, bit, body);
		}
		unlock_event(type);
	}
}

} // namespace

int main(int argc, char **argv)
{
	const char *base = strrchr(argv[0], '/');
	module_name = base ? base + 1 : argv[0];
	if (argc == 7)
	{
		if (strcmp(argv[6], "-audio") == 0)
		{
			audio_compat = 1;
		}
		else
		{
			module_name = argv[6];
		}
	}
	MyName = "*" + module_name;
	if (strcasecmp(module_name.c_str(), "TarqAudio") == 0)
	{
		audio_compat = 1;
	}
	if (argc != 6 && argc != 7)
	{
		fprintf(stderr, "%s Version " TARQ_VERSION " should only be executed by tarq!\n", module_name.c_str());
		return 1;
	}
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = on_signal;
	sigemptyset(&sa.sa_mask);
	sigaction(SIGPIPE, &sa, nullptr);
	sigaction(SIGTERM, &sa, nullptr);
	fd[0] = atoi(argv[1]);
	fd[1] = atoi(argv[2]);

	config();

	static const unsigned long no_body[TARQ_PACKET_HEADER_SIZE] = {0, 0, 0, 0};
	execute_event(builtin_event_table, BUILTIN_STARTUP, no_body);
	if (start_audio_delay != 0)
	{
		last_time = time(nullptr);
	}
	SetMessageMask(fd, m_selected);
	SetMessageMask(fd, mx_selected | M_EXTENDED_MSG);
	m_sync = m_selected & SYNC_TYPES;
	mx_sync = (mx_selected & SYNC_TYPES) | M_EXTENDED_MSG;
	if (m_sync != 0)
	{
		SetSyncMask(fd, m_sync);
	}
	if (mx_sync != M_EXTENDED_MSG)
	{
		SetSyncMask(fd, mx_sync);
	}
	mx_sync &= ~M_EXTENDED_MSG;
	SendFinishedStartupNotification(fd);

	packet_loop();

	execute_event(builtin_event_table, BUILTIN_SHUTDOWN, no_body);
	return 0;
}
