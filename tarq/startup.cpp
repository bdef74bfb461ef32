// Start-up of the window manager: the process-wide variables of the start, the command line, usage and version texts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

#include <X11/Xlib.h>

#include "startup.h"

#include "envvar.h"
#include "safemalloc.h"

#include "misc.h"
#include "session.h"
#include "userdir.h"

#ifndef TARQ_VERSION
// Turns the command line and the environment into the process-wide settings of the start. Each
// option is looked up in one table, and its handler writes to a global or to the caller's
// startup_options; the handler's result decides whether parsing goes on or ends with an exit
// status. g_argv must be set before a usage text is printed, and setVersionInfo must run before -V
// is parsed, because those texts are built from them. Strings stored in the globals here are
// copies made with safestrdup, so they do not depend on argv or on the environment.
#define TARQ_VERSION "0"
#endif

char **g_argv = NULL;
int g_argc = 0;
// The option handlers free the old value of this and of state_filename before storing a new one,
// so both must hold NULL or a heap string.
char *display_name = NULL;
char *state_filename = NULL;
char *restart_state_filename = NULL;
char *home_dir = NULL;
char *config_commands[MAX_CFG_CMDS];
int num_config_commands = 0;
int debugging = 0;
int debugging_stack_ring = 0;
int Restarting = 0;
pid_t master_pid = 0;
int x_fd = -1;
char *Tarq_VersionInfo = NULL;
char *Tarq_SupportInfo = NULL;
char *Tarq_LicenseInfo = NULL;

void reopen_fd(int fd, const char *mode, FILE *of)
{
	struct stat sbuf;

	if (fstat(fd, &sbuf) == 0)
		return;
	// EBADF means that the descriptor is closed, the one case mended here; another error leaves
	// its state unknown.
	if (errno != EBADF)
		exit(77);
	FILE *f = freopen("/dev/null", mode, of);
	// The new stream can land on another descriptor, for example a lower one that is also closed,
	// so success of freopen alone is not enough.
	if (f == NULL || fileno(f) != fd)
		exit(88);
}

// dname must not be NULL. With screen 2, "host:0.1" becomes "host:0.2" and ":0" becomes ":0.2".
char *get_display_name(const char *dname, int screen_num)
{
	std::string name = dname;
	size_t colon = name.find(':');

	if (colon != std::string::npos)
	{
		// The search starts at the colon so that dots in the host name stay: "a.b:0.1" loses only
		// ".1".
		size_t dot = name.find('.', colon);
		if (dot != std::string::npos)
			name.erase(dot);
	}
	name += '.';
	name += std::to_string(screen_num);
	return safestrdup(name.c_str());
}

static const char *const usage_lines[] = {
	" -A:           allocate palette",
	" -c cmd:       preprocess configuration file with <cmd>",
	" -C vis-class: use visual class <vis-class>",
	" -d display:   run tarq on <display>",
	" -D:           enable debug output",
	" -f cfgfile:   read configuration from <cfgfile>",
	" -F file:      used internally for session management",
	" -h, -?:       print this help message",
	" -i client-id: used internally for session management",
	" -I vis-id:    use visual <vis-id>",
	" -l colors:    try to use no more than <colors> colors",
	" -L:           strict color limit",
	" -P:           visual palette",
	" -r:           replace running window manager",
	" -s [screen]:  manage a single screen",
	" -S:           static palette",
	" -V:           print version information",
};

void usage(int is_verbose)
{
	fprintf(stderr,
	        "usage: %s [-d display] [-f cfgfile] [-c cmd] [-s [screen_num]] [-I vis-id | -C vis-class] [-l colors "
	        "[-L|A|S|P] ...] [-r] [OTHER OPTIONS] ...\n",
	        g_argv[0]);
	if (!is_verbose)
	{
		fprintf(stderr, "Try '%s --help' for more information.\n", g_argv[0]);
		return;
	}
	for (const char *line : usage_lines)
		fprintf(stderr, "%s\n", line);
	fprintf(stderr, "Try 'man %s' for more information.\n", "tarq");
}

// The optional features built in, in the order the support text lists them.
static const struct
{
	const char *name;
	// Rows with 0 stay in the table but are left out of the support text.
	int is_built;
} feature_rows[] = {
#ifdef HAVE_READLINE
	{"ReadLine", 1},
#else
	{"ReadLine", 0},
#endif
#ifdef HAVE_RPLAY
	{"RPlay", 1},
#else
	{"RPlay", 0},
#endif
#ifdef HAVE_STROKE
	{"Stroke", 1},
#else
	{"Stroke", 0},
#endif
	{"XPM", 1},
	{"PNG", 1},
	{"SVG", 1},
	{"Shape", 1},
	{"XShm", 1},
	{"SM", 1},
	{"Xinerama", 1},
	{"XRender", 1},
	{"XCursor", 1},
	{"XFT", 1},
	{"NLS", 1},
};

void setVersionInfo(void)
{
	// The date and time are those of compiling this source file, so they stay the same when only
	// other files are rebuilt.
	std::string version = std::string("tarq ") + TARQ_VERSION + "" + " compiled on " + __DATE__ + " at " + __TIME__;
	Tarq_VersionInfo = safestrdup(version.c_str());

	std::string support = "with support for:";
	int n = 0;
	for (const auto &row : feature_rows)
		if (row.is_built)
		{
			// Every name brings its own trailing comma, and the last one is popped below: " XPM,
			// PNG," ends as " XPM, PNG". With no row built there is no comma to pop, hence the
			// separate text.
			support += std::string(" ") + row.name + ",";
			n++;
		}
	if (n == 0)
		support = "with no optional feature support";
	else
		support.pop_back();
	Tarq_SupportInfo = safestrdup(support.c_str());

	Tarq_LicenseInfo = safestrdup("tarq comes with NO WARRANTY, to the extent permitted by law.\n"
	                              "You may redistribute copies of tarq under the terms of its licence.\n"
	                              "For more information about these matters, see the README of the sources.");
}

static void export_var(const char *var, const std::string &value)
{
	// tlib_putenv is given the name and also the whole "NAME=value" text.
	std::string env = std::string(var) + "=" + value;
	tlib_putenv(var, env.c_str());
}

void setup_environment(void)
{
	export_var("TARQ_MODULEDIR", TARQ_MODULEDIR_DEFAULT);

	const char *home = getenv("HOME");
	// Only a missing HOME leads to the password entry; a HOME that is set but empty is used as it
	// is.
	if (home == NULL)
	{
		struct passwd *pw = getpwuid(getuid());
		if (pw != NULL && pw->pw_dir != NULL)
			home = pw->pw_dir;
	}
	// The copy is needed because getpwuid returns storage that a later call may overwrite.
	home_dir = safestrdup(home != NULL ? home : "/");

	init_user_dir(home_dir);
}

// Options ----------------------------------------------------------------

typedef enum
{
	OPT_NONE,
	OPT_REQUIRED,
	OPT_OPTIONAL_SCREEN
} option_arg_t;

// A handler returns -1 to go on, or the exit status.
typedef int (*option_handler_t)(startup_options *o, const char *arg);

typedef struct
{
	// The spellings of one option, ended by NULL. Six slots leave room for five spellings, as -i
	// has; a sixth would take the place of the NULL at which find_option stops.
	const char *forms[6];
	option_arg_t arg;
	option_handler_t handler;
} cmdline_option_t;

static int opt_debug_stack_ring(startup_options *, const char *)
{
	debugging_stack_ring = 1;
	return -1;
}

static int opt_debug(startup_options *, const char *)
{
	debugging = 1;
	return -1;
}

static int opt_clientid(startup_options *, const char *arg)
{
	SetClientID((char *)arg);
	return -1;
}

static int opt_restore(startup_options *, const char *arg)
{
	// A repeated option replaces the earlier value, so the last one wins.
	free(state_filename);
	state_filename = safestrdup(arg);
	return -1;
}

static int opt_single_screen(startup_options *o, const char *arg)
{
	// Set even without a number; a bare "-s" leaves single_screen_num as the caller initialised
	// it.
	o->do_force_single_screen = 1;
	if (arg != NULL)
	{
		char *end;
		// strtol reports overflow through errno but does not clear it on success, so an old error
		// would make a good number look bad.
		errno = 0;
		long n = strtol(arg, &end, 10);
		// The whole argument must be a number from 0 to INT_MAX: "1" passes, while "1x", "-1" and
		// "" print the usage. The empty text needs its own test, since *end is '\0' there too.
		if (*arg == '\0' || *end != '\0' || errno != 0 || n < 0 || n > INT_MAX)
		{
			usage(0);
			return 1;
		}
		o->single_screen_num = (int)n;
	}
	return -1;
}

static int opt_display(startup_options *, const char *arg)
{
	free(display_name);
	display_name = safestrdup(arg);
	return -1;
}

// -f and -c share this list, which keeps their relative order. Once MAX_CFG_CMDS entries are
// stored, a further command is reported and dropped, but the start goes on because the result is
// still -1.
static int add_config_command(const std::string &cmd)
{
	if (num_config_commands >= MAX_CFG_CMDS)
	{
		tarq_msg(ERR, "main", "only %d -f and -cmd parms allowed!", MAX_CFG_CMDS);
		return -1;
	}
	config_commands[num_config_commands++] = safestrdup(cmd.c_str());
	return -1;
}

static int opt_file(startup_options *, const char *arg)
{
	// A file becomes an ordinary command: "-f conf" is stored as "Read conf".
	return add_config_command(std::string("Read ") + arg);
}

static int opt_cmd(startup_options *, const char *arg)
{
	return add_config_command(arg);
}

static int opt_help(startup_options *, const char *)
{
	usage(1);
	return 0;
}

static int opt_blackout(startup_options *, const char *)
{
	tarq_msg(WARN, "main", "The -blackout option is obsolete, it may be removed in the future.");
	return -1;
}

static int opt_replace(startup_options *o, const char *)
{
	o->replace_wm = 1;
	return -1;
}

// Hexadecimal is tried first because %d would read "0x2a" as 0 instead of 42. A visual id resets
// visualClass, and opt_visual resets visualId, so the later of -I and -C wins.
static int opt_visualid(startup_options *o, const char *arg)
{
	unsigned int id;
	int n;

	// As far as the number reads; what follows it is ignored.
	if (sscanf(arg, "0x%x", &id) == 1)
		o->visualId = (int)id;
	else if (sscanf(arg, "%d", &n) == 1)
		o->visualId = n;
	else
	{
		usage(0);
		return 1;
	}
	o->visualClass = -1;
	return -1;
}

static int opt_visual(startup_options *o, const char *arg)
{
	// Prefixes are compared without regard to case: "TrueColor" matches "t" and "StaticGray"
	// matches "staticg". A plain "static" matches no row and prints the usage.
	static const struct
	{
		const char *prefix;
		int visual_class;
	} classes[] = {
		{"staticg", StaticGray}, {"g", GrayScale},   {"staticc", StaticColor},
		{"p", PseudoColor},      {"t", TrueColor},   {"d", DirectColor},
	};
	for (const auto &c : classes)
		if (strncasecmp(arg, c.prefix, strlen(c.prefix)) == 0)
		{
			o->visualClass = c.visual_class;
			o->visualId = -1;
			return -1;
		}
	usage(0);
	return 1;
}

static int opt_color_limit(startup_options *o, const char *arg)
{
	// atoi stops at the first character that is not a digit, so "64x" gives 64, and text without a
	// number gives 0.
	o->color_limit = atoi(arg);
	return -1;
}

static int opt_strict(startup_options *o, const char *)
{
	o->strict = 1;
	return -1;
}

static int opt_allocate(startup_options *o, const char *)
{
	o->allocate = 1;
	return -1;
}

static int opt_static(startup_options *o, const char *)
{
	o->not_dynamic = 1;
	return -1;
}

static int opt_named_table(startup_options *o, const char *)
{
	o->use_named_table = 1;
	return -1;
}

static int opt_version(startup_options *, const char *)
{
	// Goes to standard output, unlike the usage text, which goes to standard error.
	printf("%s\n%s\n\n%s\n", Tarq_VersionInfo, Tarq_SupportInfo, Tarq_LicenseInfo);
	return 0;
}

static const cmdline_option_t cmdline_options[] = {
	{{"-debug_stack_ring", "--debug-stack-ring"}, OPT_NONE, opt_debug_stack_ring},
	{{"-D", "-debug", "--debug"}, OPT_NONE, opt_debug},
	{{"-i", "-clientid", "--clientid", "-clientId", "--clientId"}, OPT_REQUIRED, opt_clientid},
	{{"-F", "-restore", "--restore"}, OPT_REQUIRED, opt_restore},
	{{"-s", "-single-screen", "--single-screen"}, OPT_OPTIONAL_SCREEN, opt_single_screen},
	{{"-d", "-display", "--display"}, OPT_REQUIRED, opt_display},
	{{"-f"}, OPT_REQUIRED, opt_file},
	{{"-c", "-cmd", "--cmd"}, OPT_REQUIRED, opt_cmd},
	{{"-h", "-?", "--help"}, OPT_NONE, opt_help},
	{{"-blackout"}, OPT_NONE, opt_blackout},
	{{"-r", "-replace", "--replace"}, OPT_NONE, opt_replace},
	{{"-I", "-visualid", "--visualid", "-visualId", "--visualId"}, OPT_REQUIRED, opt_visualid},
	{{"-C", "-visual", "--visual"}, OPT_REQUIRED, opt_visual},
	{{"-l", "-color-limit", "--color-limit"}, OPT_REQUIRED, opt_color_limit},
	{{"-L", "-strict-color-limit", "--strict-color-limit"}, OPT_NONE, opt_strict},
	{{"-A", "-allocate-palette", "--allocate-palette"}, OPT_NONE, opt_allocate},
	{{"-S", "-static-palette", "--static-palette"}, OPT_NONE, opt_static},
	{{"-P", "-visual-palette", "--visual-palette"}, OPT_NONE, opt_named_table},
	{{"-V", "-version", "--version"}, OPT_NONE, opt_version},
};

// The comparison is exact and case matters: -s and -S are different options, and "-s1" is not
// found.
static const cmdline_option_t *find_option(const char *arg)
{
	for (const auto &opt : cmdline_options)
		for (int i = 0; opt.forms[i] != NULL; i++)
			if (strcmp(arg, opt.forms[i]) == 0)
				return &opt;
	return NULL;
}

int parse_command_line(int argc, char **argv, startup_options *o)
{
	for (int i = 1; i < argc; i++)
	{
		const cmdline_option_t *opt = find_option(argv[i]);
		const char *arg = NULL;

		if (opt == NULL)
		{
			usage(0);
			fprintf(stderr, "invalid option -- %s\n", argv[i]);
			return 1;
		}
		if (opt->arg == OPT_REQUIRED)
		{
			if (i + 1 >= argc)
			{
				usage(0);
				return 1;
			}
			// The next argument is taken even when it starts with '-': "-f -r" reads a file named
			// "-r". The optional screen number is less greedy, so in "-s -r" the -r stays an
			// option.
			arg = argv[++i];
		}
		else if (opt->arg == OPT_OPTIONAL_SCREEN && i + 1 < argc && argv[i + 1][0] != '-')
			arg = argv[++i];
		int r = opt->handler(o, arg);
		// The first status ends parsing, but earlier options keep their effect: "-D -V -x" sets
		// debugging, prints the version and returns 0 without looking at -x.
		if (r >= 0)
			return r;
	}
	return -1;
}
