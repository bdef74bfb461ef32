// Configuration preprocessor modules: the run shared by the m4 and cpp modules, from arguments to the Read and removal commands.
#include "Preprocess.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Module.h"
#include "PictureBase.h"
#include "tarqsys.h"

// Runs a configuration file through an external preprocessor and tells tarq to read the result.
// preproc_main parses the arguments into a PreprocRun, creates the output file and starts the
// dialect's command line under a shell. It then feeds that shell a head, one line per pair from
// preproc_definitions and an include line. Only after the program has exited with status 0 are the
// Read and removal commands sent back over the descriptor pair in argv[1] and argv[2]. Text that
// differs between preprocessors comes from the PreprocDialect, so this code holds just the order
// of steps and the cleanup.
std::string preproc_quote(const std::string &text)
{
	std::string out = "'";
	for (char c : text)
	{
		if (c == '\'')
		{
			// Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
			// added and a new quote opened: it's becomes 'it'\''s'.
			out += "'\\''";
		}
		else
		{
			out += c;
		}
	}
	return out + "'";
}

bool preproc_name_is_safe(const std::string &name)
{
	// Read as unsigned, bytes from 0x80 up (UTF-8 names) pass; as signed characters they would be
	// negative and fall under the 0x20 test.
	for (unsigned char c : name)
	{
		if (c == '$' || c < 0x20 || c == 0x7f)
		{
			return false;
		}
	}
	return !name.empty();
}

namespace {

const char *class_name(int c)
{
	switch (c)
	{
	case StaticGray:
		return "StaticGray";
	case GrayScale:
		return "GrayScale";
	case StaticColor:
		return "StaticColor";
	case PseudoColor:
		return "PseudoColor";
	case TrueColor:
		return "TrueColor";
	case DirectColor:
		return "DirectColor";
	default:
		return "NonStandard";
	}
}

const char *color_of(int c)
{
	// Only the two gray classes give No; a class that class_name calls NonStandard counts as
	// colour.
	return (c == StaticGray || c == GrayScale) ? "No" : "Yes";
}

std::string env_or_empty(const char *name)
{
	const char *v = getenv(name);
	return v ? v : "";
}

// The official name of host from the host database, or host itself.
std::string official_name(const std::string &host)
{
	// A failed lookup or an empty canonical name leaves the host as given, so HOSTNAME never
	// depends on a working resolver.
	struct addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	hints.ai_flags = AI_CANONNAME;
	hints.ai_family = AF_UNSPEC;
	struct addrinfo *res = nullptr;
	std::string name = host;
	if (getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0)
	{
		if (res && res->ai_canonname && *res->ai_canonname)
		{
			name = res->ai_canonname;
		}
		freeaddrinfo(res);
	}
	return name;
}

void on_sigpipe(int)
{
	// _exit may be called from a signal handler, unlike exit, which would run exit handlers and
	// flush stdio.
	_exit(0);
}

} // namespace

std::vector<std::pair<std::string, std::string>> preproc_definitions(Display *dpy, const char *options_value)
{
	char host_buf[256] = "";
	if (gethostname(host_buf, 255) != 0)
	{
		host_buf[0] = 0;
	}
	// gethostname need not terminate a name it had to cut, so the last of the 255 bytes it may
	// fill is zeroed.
	host_buf[254] = 0;
	std::string client = host_buf;
	char os_buf[1024] = "";
	getostype(os_buf, 1023);

	std::string server = env_or_empty("DISPLAY");
	// DISPLAY "box:0.0" gives the server "box"; ":0" leaves nothing and "unix:0" leaves "unix",
	// and both mean this host, so the client's name is used.
	size_t colon = server.find(':');
	if (colon != std::string::npos)
	{
		server.erase(colon);
	}
	if (server.empty() || server == "unix")
	{
		server = client;
	}
	struct passwd *pw = getpwuid(geteuid());
	int scr = DefaultScreen(dpy);
	Visual *vis = DefaultVisual(dpy, scr);
	int w = DisplayWidth(dpy, scr);
	int h = DisplayHeight(dpy, scr);
	int wmm = DisplayWidthMM(dpy, scr);
	int hmm = DisplayHeightMM(dpy, scr);
	auto num = [](long n) { return std::to_string(n); };
	Visual *pvis = Pvisual ? Pvisual : vis;

	// The resolutions are pixels per metre rounded to nearest, by computing twice the value,
	// adding 1 and halving: 1920 pixels over 508 mm give 7559, then 7560 / 2 = 3780. A server that
	// reports a size of 0 mm gets 0 instead of a division by zero.
	std::vector<std::pair<std::string, std::string>> defs = {
		{"TWM_TYPE", "tarq"},
		{"SERVERHOST", server},
		{"CLIENTHOST", client},
		{"HOSTNAME", official_name(client)},
		{"OSTYPE", os_buf},
		{"USER", pw && pw->pw_name ? pw->pw_name : ""},
		{"HOME", env_or_empty("HOME")},
		{"VERSION", num(ProtocolVersion(dpy))},
		{"REVISION", num(ProtocolRevision(dpy))},
		{"VENDOR", ServerVendor(dpy)},
		{"RELEASE", num(VendorRelease(dpy))},
		{"SCREEN", num(scr)},
		{"WIDTH", num(w)},
		{"HEIGHT", num(h)},
		{"X_RESOLUTION", num(wmm > 0 ? (2000L * w / wmm + 1) / 2 : 0)},
		{"Y_RESOLUTION", num(hmm > 0 ? (2000L * h / hmm + 1) / 2 : 0)},
		{"PLANES", num(DefaultDepth(dpy, scr))},
		{"BITS_PER_RGB", num(vis->bits_per_rgb)},
		{"CLASS", class_name(vis->c_class)},
		{"TARQ_CLASS", class_name(pvis->c_class)},
		{"COLOR", color_of(vis->c_class)},
		{"TARQ_COLOR", color_of(pvis->c_class)},
		{"TARQ_VERSION", TARQ_VERSION},
		{"OPTIONS", options_value},
		{"TARQ_MODULEDIR", TARQ_MODULEDIR_DEFAULT},
		{"TARQ_DATADIR", TARQ_DATADIR},
	};
	if (getenv("TARQ_USERDIR"))
	{
		defs.push_back({"TARQ_USERDIR", env_or_empty("TARQ_USERDIR")});
	}
	if (getenv("SESSION_MANAGER"))
	{
		defs.push_back({"SESSION_MANAGER", env_or_empty("SESSION_MANAGER")});
	}
	return defs;
}

namespace {

// Writes all of text to the preprocessor; false when it went away.
bool write_all(int fd, const std::string &text)
{
	size_t done = 0;
	while (done < text.size())
	{
		// A pipe may take only part of the text, so each pass continues after the bytes already
		// written.
		ssize_t n = write(fd, text.data() + done, text.size() - done);
		if (n < 0 && errno == EINTR)
		{
			continue;
		}
		if (n <= 0)
		{
			return false;
		}
		done += (size_t)n;
	}
	return true;
}

// Runs line with the shell, its standard input the returned descriptor; -1 on failure.
int start_shell(const std::string &line, pid_t *pid)
{
	int p[2];
	// Close-on-exec keeps the write end out of the shell; a copy held there would keep its input
	// from ever reaching end of file.
	if (pipe2(p, O_CLOEXEC) != 0)
	{
		return -1;
	}
	*pid = fork();
	if (*pid < 0)
	{
		close(p[0]);
		close(p[1]);
		return -1;
	}
	if (*pid == 0)
	{
		dup2(p[0], 0);
		signal(SIGPIPE, SIG_DFL);
		execl("/bin/sh", "sh", "-c", line.c_str(), (char *)nullptr);
		// Reached only when the shell could not be started; the parent then sees exit status 127.
		_exit(127);
	}
	close(p[0]);
	return p[1];
}

} // namespace

int preproc_main(const PreprocDialect &d, int argc, char **argv)
{
	const char *base = strrchr(argv[0], '/');
	std::string my_name = std::string("*") + (base ? base + 1 : argv[0]);

	const char *userdir = getenv("TARQ_USERDIR");
	// Done before any file is opened, so a relative -outfile lands in this directory.
	if (userdir && chdir(userdir) != 0)
	{
		fprintf(stderr, "%s: <<Warning>> chdir to %s failed in %s\n", my_name.c_str(), userdir, d.chdir_where);
	}
	if (d.sets_m4path)
	{
		std::string path = TARQ_DATADIR;
		if (const char *old = getenv("M4PATH"))
		{
			path += std::string(":") + old;
		}
		setenv("M4PATH", path.c_str(), 1);
	}
	if (argc < 6)
	{
		fprintf(stderr, "%s Version %s should only be executed by tarq!\n", my_name.c_str(), TARQ_VERSION);
		return 1;
	}
	signal(SIGPIPE, on_sigpipe);
	int fd[2] = {atoi(argv[1]), atoi(argv[2])};

	PreprocRun run;
	run.prog = std::string(d.default_prog);
	run.options = d.default_options();
	for (int i = 6; i < argc; i++)
	{
		const char *arg = argv[i];
		const PreprocOption *opt = nullptr;
		static const PreprocOption common[] = {
			{"-outfile", true, [](PreprocRun &r, const char *v) { r.outfile = v; }},
			{"-debug", false, [](PreprocRun &r, const char *) { r.debug = true; }},
			{"-lock", false, [](PreprocRun &r, const char *) { r.lock = true; }},
			{"-noread", false, [](PreprocRun &r, const char *) { r.noread = true; }},
			{nullptr, false, nullptr},
		};
		// The dialect's table is searched first and the first match is kept, so a dialect can
		// override a common option of the same name.
		for (const PreprocOption *table : {d.options, (const PreprocOption *)common})
		{
			for (const PreprocOption *o = table; o->name && !opt; o++)
			{
				if (strcasecmp(arg, o->name) == 0)
				{
					opt = o;
				}
			}
		}
		if (opt)
		{
			const char *value = nullptr;
			if (opt->takes_value)
			{
				if (i + 1 >= argc)
				{
					fprintf(stderr, "%s: option %s needs a value\n", my_name.c_str(), arg);
					return 1;
				}
				value = argv[++i];
			}
			opt->apply(run, value);
		}
		else if (arg[0] == '-')
		{
			// Unknown options go on to the preprocessor. Of several arguments without a dash, the
			// last one becomes the file.
			run.options += std::string(arg) + " ";
		}
		else
		{
			run.file = arg;
		}
	}
	if (d.checks_empty_prog && run.prog.empty())
	{
		fprintf(stderr, "%s: no C preprocessor program specified\n", my_name.c_str());
		return 1;
	}
	if (run.file.empty())
	{
		fprintf(stderr, "%s: no file specified.\n", my_name.c_str());
		return 1;
	}
	run.file.erase(run.file.find_first_of("\n\r") == std::string::npos ? run.file.size()
										 : run.file.find_first_of("\n\r"));

	Display *dpy = XOpenDisplay(nullptr);
	if (!dpy)
	{
		if (d.display_message_has_name)
		{
			fprintf(stderr, "%s: can't open display %s\n", my_name.c_str(), XDisplayName(nullptr));
		}
		else
		{
			fprintf(stderr, "%s: can't open display %s\n", d.module, XDisplayName(nullptr));
		}
		return 1;
	}
	PictureInitCMap(dpy);

	// Without -lock startup is reported finished before the slow work; with it, only after the
	// Read has been sent or the run has failed.
	if (!run.lock)
	{
		SendFinishedStartupNotification(fd);
	}
	// A failed run still ends a locked start, so the window manager does not wait for nothing.
	auto failed = [&]() {
		if (run.lock)
		{
			SendFinishedStartupNotification(fd);
		}
		return 255;
	};

	// The output file: made here, written by the shell.
	std::string out;
	if (!run.outfile.empty())
	{
		out = run.outfile;
		if (!preproc_name_is_safe(out))
		{
			fprintf(stderr, "%s unsafe file name %s\n", d.defs_tag, out.c_str());
			return failed();
		}
		// O_EXCL refuses an existing name, so an old output file has to go first; the new one is
		// readable by its owner alone.
		unlink(out.c_str());
		int o = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
		if (o < 0)
		{
			fprintf(stderr, "%s error opening file %s\n", d.defs_tag, out.c_str());
			return failed();
		}
		close(o);
	}
	else
	{
		const char *tmp = getenv("TMPDIR");
		std::string templ = std::string(tmp ? tmp : "/tmp") + "/tarqrcXXXXXX";
		if (!preproc_name_is_safe(templ))
		{
			fprintf(stderr, "%s unsafe file name %s\n", d.defs_tag, templ.c_str());
			return failed();
		}
		// The template is changed in place, so it needs a writable, zero-terminated copy, from
		// which the final name is read back.
		std::vector<char> buf(templ.begin(), templ.end());
		buf.push_back(0);
		int o = tarq_mkstemp(buf.data());
		if (o < 0)
		{
			fprintf(stderr, "%s tarq_mkstemp failed %s\n", d.mkstemp_tag, templ.c_str());
			return failed();
		}
		close(o);
		out = buf.data();
	}

	// The removal command names the file absolutely; tarq would expand a '$' in it too.
	std::string abs = out;
	if (abs[0] != '/' && userdir)
	{
		abs = std::string(userdir) + "/" + abs;
	}
	// Checked again because the directory put in front has not been checked yet.
	if (!preproc_name_is_safe(abs))
	{
		fprintf(stderr, "%s unsafe file name %s\n", d.defs_tag, abs.c_str());
		unlink(out.c_str());
		return failed();
	}

	pid_t pid = -1;
	int in = start_shell(d.command(run, preproc_quote(out)), &pid);
	if (in < 0)
	{
		fprintf(stderr, "%s Cannot open pipe to %s\n", d.defs_tag, d.pipe_to);
		unlink(out.c_str());
		return failed();
	}
	// Quietly stop writing once the program has gone; its status tells the rest.
	signal(SIGPIPE, SIG_IGN);
	// After one failed write the rest are skipped; the exit status below decides whether the run
	// counts.
	bool open_pipe = write_all(in, d.head(run));
	// Definitions go before the include line, since the macros must exist when the file is
	// expanded.
	for (const auto &def : preproc_definitions(dpy, d.options_value))
	{
		open_pipe = open_pipe && write_all(in, d.def_line(run, def.first, def.second));
	}
	open_pipe = open_pipe && write_all(in, d.include(run));
	(void)open_pipe;
	// The program sees the end of its input only now; waiting before this close would hang both
	// sides.
	close(in);
	signal(SIGPIPE, on_sigpipe);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
	{
	}
	XCloseDisplay(dpy);

	// Half a configuration is not the whole: a failed run is not read.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
	{
		if (WIFEXITED(status))
		{
			fprintf(stderr, "%s %s exited with status %d\n", d.defs_tag, run.prog.c_str(), WEXITSTATUS(status));
		}
		else
		{
			fprintf(stderr, "%s %s ended by signal %d\n", d.defs_tag, run.prog.c_str(),
				WIFSIGNALED(status) ? WTERMSIG(status) : 0);
		}
		// With -debug even a partial output file stays for inspection.
		if (!run.debug)
		{
			unlink(out.c_str());
		}
		return failed();
	}

	if (!run.noread)
	{
		SendText(fd, ("Read " + preproc_quote(out)).c_str(), 0);
	}
	if (run.lock)
	{
		SendFinishedStartupNotification(fd);
	}
	// Sent after the Read, which needs the file to be still there; with -noread the file is
	// removed all the same.
	if (!run.debug)
	{
		SendText(fd, ("Exec exec /bin/rm " + preproc_quote(abs)).c_str(), 0);
	}
	return 0;
}
