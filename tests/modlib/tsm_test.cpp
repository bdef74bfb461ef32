// The modules' session-manager proxy: authority entries through iceauth, a real libSM client, and the marking of swallowed windows.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "in_child.h"
#include "test_files.h"
#include "tarqsys.h"
#include "tsm.h"
#include "xserver.h"

namespace {

// Names in dir that begin with prefix.
std::vector<std::string> files_in(const std::string &dir, const std::string &prefix)
{
	// A directory that cannot be opened gives the same empty list as one without a match.
	std::vector<std::string> out;
	DIR *d = opendir(dir.c_str());
	if (!d)
	{
		return out;
	}
	while (struct dirent *e = readdir(d))
	{
		// An empty prefix compares zero characters and so matches every name, "." and ".."
		// included: an empty directory then counts two.
		if (strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
		{
			out.push_back(e->d_name);
		}
	}
	closedir(d);
	return out;
}

// "iceauth -f <file> list", run without a shell.
std::string ice_list(const std::string &file)
{
	int fds[2];
	EXPECT_EQ(pipe(fds), 0);
	pid_t pid = fork();
	if (pid == 0)
	{
		// The pipe's write end becomes standard output. Both original descriptors are closed
		// afterwards, so the program that is executed holds the pipe through descriptor 1 alone.
		dup2(fds[1], 1);
		close(fds[0]);
		close(fds[1]);
		// The file name is passed as one argument, so the space and the semicolon in the home's
		// name mean nothing here.
		execlp("iceauth", "iceauth", "-f", file.c_str(), "list", (char *)nullptr);
		// Reached when exec fails. _exit leaves out the exit handlers and the buffered output
		// copied from the parent; the parent does not look at the status and gets an empty text.
		_exit(127);
	}
	// The parent's own write end has to go first, or the read loop below would wait for an end of
	// file that cannot come.
	close(fds[1]);
	std::string out;
	char buf[1024];
	for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;)
	{
		out.append(buf, (size_t)n);
	}
	close(fds[0]);
	// The child is reaped after its output has been read to the end. Waiting first could hang both
	// sides if the output filled the pipe.
	waitpid(pid, nullptr, 0);
	return out;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b".
std::vector<std::string> split(const std::string &s, char sep)
{
	std::vector<std::string> out;
	size_t start = 0;
	for (size_t pos; (pos = s.find(sep, start)) != std::string::npos; start = pos + 1)
	{
		out.push_back(s.substr(start, pos - start));
	}
	// What follows the last separator is added without a test, so the result has at least one
	// piece, even for an empty text.
	out.push_back(s.substr(start));
	return out;
}

// A home whose name a shell would split and run; the child works in a directory of its own.
struct Home
{
	// Members are initialised in the order of their declaration, so base must stay in front of
	// home, which is built from it.
	std::string base = tarq_test::make_temp_dir("tsm");
	std::string home = base + "/my home;touch injected";
	Home()
	{
		mkdir(home.c_str(), 0700);
		mkdir((base + "/cwd").c_str(), 0700);
	}
	// Changes the environment and the working directory of the whole process, so the tests call it
	// inside in_child.
	void enter() const
	{
		setenv("HOME", home.c_str(), 1);
		// Inherited values of these two variables could lead the session files or the authority
		// file away from the home, where the tests look for them.
		unsetenv("SM_SAVE_DIR");
		unsetenv("ICEAUTHORITY");
		EXPECT_EQ(chdir((base + "/cwd").c_str()), 0);
	}
};

TEST(SessionProxy, AuthorityEntriesComeAndGoWithoutAShell)
{
	Home h;
	tarq_test::in_child([&] {
		h.enter();
		ASSERT_EQ(tsm_init("Probe"), 1);
		const char *sm = getenv("SESSION_MANAGER");
		ASSERT_NE(sm, nullptr);
		// One temporary file stays for as long as the session is open; tsm_close below has to
		// remove it.
		EXPECT_EQ(files_in(h.home, ".tsm-").size(), 1u);
		// The two names are "." and "..". Had a shell seen the home's name, its "touch injected"
		// would have left a third one here.
		EXPECT_TRUE(files_in(h.base + "/cwd", "").size() == 2u) << "something ran in the working directory";
		std::string list = ice_list(h.home + "/.ICEauthority");
		// SESSION_MANAGER holds a comma-separated list of addresses, and each address needs an
		// entry for both protocols, or a client choosing that address could not authenticate.
		for (const std::string &id : split(sm, ','))
		{
			for (const char *proto : {"ICE", "XSMP"})
			{
				// The text ends with the space before the cookie, so at + entry.size() is the
				// position of the first hexadecimal digit. From there to the end of the line are
				// 32 digits, two for each of the 16 bytes.
				std::string entry = std::string(proto) + " \"\" " + id + " MIT-MAGIC-COOKIE-1 ";
				size_t at = list.find(entry);
				ASSERT_NE(at, std::string::npos) << entry << "\n" << list;
				size_t end = list.find('\n', at);
				EXPECT_EQ(end - at - entry.size(), 32u) << "a 16-byte cookie in hexadecimal";
			}
		}

		testing::internal::CaptureStderr();
		// A repeated start also returns 1; only the message tells it from the first one.
		EXPECT_EQ(tsm_init("Probe"), 1);
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"[Probe][tsm_init] <<ERROR>> -- Session already Initialized!\n");

		tsm_close();
		EXPECT_TRUE(files_in(h.home, ".tsm-").empty());
		// The home was new, so with the proxy's entries removed nothing at all is left to list.
		EXPECT_EQ(ice_list(h.home + "/.ICEauthority"), "");
	});
}

TEST(SessionProxy, NoIceauthMeansNoSessionManager)
{
	Home h;
	tarq_test::in_child([&] {
		h.enter();
		// Puts a save directory in the environment that is also the one searched below, so a file
		// left behind by the failed start would be found.
		setenv("SM_SAVE_DIR", h.home.c_str(), 1);
		// This directory is not created, so a search along PATH cannot find iceauth.
		setenv("PATH", (h.base + "/nowhere").c_str(), 1);
		testing::internal::CaptureStderr();
		EXPECT_EQ(tsm_init("Probe"), 0);
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"[Probe][tsm_init] <<ERROR>> -- Could not set authorization\n");
		EXPECT_TRUE(files_in(h.home, ".tsm-").empty());
		// Not started: the loop hooks change nothing.
		fd_set in;
		FD_ZERO(&in);
		tsm_fdset(&in);
		for (int fd = 0; fd < FD_SETSIZE; fd++)
		{
			EXPECT_FALSE(FD_ISSET(fd, &in));
		}
		EXPECT_EQ(tsm_process(&in), 0);
	});
}

// The command texts of the frames written to a pipe.
std::vector<std::string> frame_texts(int fd)
{
	std::vector<std::string> out;
	// A frame is two words, the text and one closing word. The second word is the length of the
	// text in bytes; the first is read but not checked.
	unsigned long head[2];
	// The loop ends at the end of the pipe, so the caller must close the write end before calling,
	// or this read blocks.
	while (read(fd, head, sizeof(head)) == (ssize_t)sizeof(head))
	{
		// The text gets its full length first, so that the read can fill it in place.
		std::string text(head[1], '\0');
		unsigned long cont;
		EXPECT_EQ(read(fd, &text[0], text.size()), (ssize_t)text.size());
		EXPECT_EQ(read(fd, &cont, sizeof(cont)), (ssize_t)sizeof(cont));
		out.push_back(text);
	}
	return out;
}

TEST(SessionProxy, StartCommandsAreWrappedOnlyWithASessionManager)
{
	Home h;
	// Holds quotes and a backslash, the characters that must be escaped once the command becomes a
	// quoted argument.
	const char *command = "Exec a \"b c\" d\\e";
	tarq_test::in_child([&] {
		h.enter();
		setenv("SESSION_MANAGER", "local/up:/tmp/x\"y", 1);
		int p[2];
		ASSERT_EQ(pipe(p), 0);
		// Only the write end is given; the second descriptor is -1 because nothing is read back.
		int fd[2] = {p[1], -1};
		testing::internal::CaptureStderr();
		tsm_send_start_command(fd, "Probe", command);
		// The first call started the proxy, so the variable now holds the proxy's address in place
		// of the inherited one.
		std::string own = getenv("SESSION_MANAGER");
		// The proxy is running and the environment already changed, yet this command must still
		// carry the first inherited address as its last argument.
		tsm_send_start_command(fd, "Probe", "Exec again");
		// Started once, without complaint.
		std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(err.find("[Probe]"), std::string::npos) << err;
		// This is the last write end, so frame_texts gets its end of file after the two frames.
		close(p[1]);
		std::vector<std::string> sent = frame_texts(p[0]);
		ASSERT_EQ(sent.size(), 2u);
		// Each quote and backslash inside an argument gets a backslash in front: d\e is sent as
		// d\\e, and the quote in the inherited address as \".
		EXPECT_EQ(sent[0], "TSMExecFuncWithSessionManagment \"" + own +
			"\" \"Exec a \\\"b c\\\" d\\\\e\" \"local/up:/tmp/x\\\"y\"");
		EXPECT_EQ(sent[1], "TSMExecFuncWithSessionManagment \"" + own + "\" \"Exec again\" \"local/up:/tmp/x\\\"y\"");
		EXPECT_NE(own, "local/up:/tmp/x\"y");
		tsm_close();
	});
	// An empty variable counts like an unset one: the command goes out unchanged and no proxy is
	// started. The casts give both elements one type, which the braced list needs.
	for (const char *inherited : {(const char *)"", (const char *)nullptr})
	{
		tarq_test::in_child([&] {
			h.enter();
			if (inherited)
			{
				setenv("SESSION_MANAGER", inherited, 1);
			}
			else
			{
				unsetenv("SESSION_MANAGER");
			}
			int p[2];
			ASSERT_EQ(pipe(p), 0);
			int fd[2] = {p[1], -1};
			tsm_send_start_command(fd, "Probe", command);
			close(p[1]);
			EXPECT_EQ(frame_texts(p[0]), std::vector<std::string>{command});
			EXPECT_TRUE(files_in(h.home, ".tsm-").empty());
			fd_set in;
			FD_ZERO(&in);
			tsm_fdset(&in);
			EXPECT_EQ(tsm_process(&in), 0);
		});
	}
}

// Gives "(none)" for a property that is missing or not of type STRING, so that it differs from one
// that is there but empty.
std::string property(Display *d, Window w, const char *name)
{
	Atom type;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	std::string out = "(none)";
	// The length counts units of four bytes, so up to 1024 bytes are fetched. For a missing
	// property the call still succeeds, with type None, and the type test sorts it out.
	if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 256, False, AnyPropertyType, &type, &format, &n,
		    &after, &data) == Success &&
		type == XA_STRING)
	{
		out.assign((const char *)data, n);
	}
	// Data of another type is handed over as well, so it is freed whether or not it was used.
	if (data)
	{
		XFree(data);
	}
	return out;
}

void set_leader(Display *d, Window w, Window leader)
{
	// Xlib takes format 32 data as an array of longs, which is why the address of a Window fits
	// here.
	XChangeProperty(d, w, XInternAtom(d, "WM_CLIENT_LEADER", False), XA_WINDOW, 32, PropModeReplace,
		(unsigned char *)&leader, 1);
}

TEST(SessionProxy, ServesALibSMClientAndMarksOnlyUnregisteredPrograms)
{
	Home h;
	tarq_test::default_display();
	tarq_test::in_child([&] {
		h.enter();
		// Started before the fork, so that the client inherits the proxy's address in its
		// environment.
		ASSERT_EQ(tsm_init("Probe"), 1);
		int out[2], in[2];
		ASSERT_EQ(pipe(out), 0);
		ASSERT_EQ(pipe(in), 0);
		pid_t pid = fork();
		if (pid == 0)
		{
			dup2(out[1], 1);
			dup2(in[0], 0);
			close(out[0]);
			close(out[1]);
			close(in[0]);
			close(in[1]);
			execl(SMCLIENT_PATH, SMCLIENT_PATH, (char *)nullptr);
			_exit(127);
		}
		// With the child's ends closed here, the end of the client shows up as a read of 0 bytes
		// instead of silence.
		close(out[1]);
		close(in[0]);

		// The module's loop: the proxy's descriptors and the client's output.
		std::string said;
		// The last result of tsm_process. While it is not 0, work may be left that no descriptor
		// announces, so select waits 10 ms instead of 5 seconds.
		int pending = 0;
		for (int rounds = 0; said.find("window ") == std::string::npos && said.find("error") == std::string::npos;
			rounds++)
		{
			fd_set rd;
			FD_ZERO(&rd);
			tsm_fdset(&rd);
			FD_SET(out[0], &rd);
			struct timeval tv = {pending ? 0 : 5, pending ? 10000 : 0};
			int rc = select(FD_SETSIZE, &rd, nullptr, nullptr, &tv);
			// A timeout is a failure only if nothing was pending; otherwise the round goes on to
			// tsm_process with no descriptor ready.
			ASSERT_TRUE(rc > 0 || pending) << "the client went silent: " << said;
			if (FD_ISSET(out[0], &rd))
			{
				char buf[256];
				ssize_t n = read(out[0], buf, sizeof(buf));
				ASSERT_GT(n, 0) << said;
				said.append(buf, (size_t)n);
			}
			pending = tsm_process(&rd);
		}
		std::vector<std::string> lines = tarq_test::lines_of(said);
		ASSERT_EQ(lines.size(), 3u) << said;
		ASSERT_EQ(lines[0].rfind("id ", 0), 0u);
		std::string id = lines[0].substr(3);
		EXPECT_NE(id, "old-id");
		EXPECT_FALSE(id.empty());
		EXPECT_EQ(lines[1], "props 0");
		// Skips the 7 characters of "window " and reads the rest as a hexadecimal number.
		Window theirs = (Window)strtoul(lines[2].c_str() + 7, nullptr, 16);

		Display *d = XOpenDisplay(nullptr);
		ASSERT_NE(d, nullptr);
		Window root = DefaultRootWindow(d);
		Window lone = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
		Window led = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
		Window leader = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
		Window foreign_led = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
		Window zero = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
		set_leader(d, led, leader);
		// The leader named here was created by the client on its own connection, unlike that of
		// led.
		set_leader(d, foreign_led, theirs);
		XChangeProperty(d, zero, XInternAtom(d, "SM_CLIENT_ID", False), XA_STRING, 8, PropModeReplace,
			(unsigned char *)"0", 1);
		char mine[] = "local/me:/tmp/.ICE-unix/9";
		for (Window w : {lone, led, foreign_led, theirs, zero})
		{
			tsm_proxy(d, w, mine);
		}
		XSync(d, False);
		struct Expect
		{
			const char *what;
			Window w;
			const char *sm;
			const char *id;
		};
		// The mark goes to the leader if the same client made it, otherwise to the window itself.
		// The client's window already carries the id it got from the proxy and is left alone.
		const Expect marks[] = {
			{"leaderless window", lone, mine, "0"},
			{"its leader is marked", leader, mine, "0"},
			{"not the led window", led, "(none)", "(none)"},
			{"another client's leader is ignored", foreign_led, mine, "0"},
			{"a registered client keeps its properties", theirs, "(none)", id.c_str()},
			{"id 0 is no registration", zero, mine, "0"},
		};
		for (const Expect &e : marks)
		{
			SCOPED_TRACE(e.what);
			EXPECT_EQ(property(d, e.w, "SESSION_MANAGER"), e.sm);
			EXPECT_EQ(property(d, e.w, "SM_CLIENT_ID"), e.id);
		}
		// Asked for the led window, which has no id of its own, it finds the "0" on the leader.
		// The caller frees the result.
		char *got = GetClientID(d, led);
		EXPECT_STREQ(got, "0");
		free(got);
		// Without an address both properties are taken off again.
		tsm_proxy(d, lone, nullptr);
		XSync(d, False);
		EXPECT_EQ(property(d, lone, "SESSION_MANAGER"), "(none)");
		EXPECT_EQ(property(d, lone, "SM_CLIENT_ID"), "(none)");
		XCloseDisplay(d);

		// Gives the client the end of its standard input. This has to come before waitpid, which
		// would otherwise wait for a client that is still reading.
		close(in[1]);
		int status = 0;
		waitpid(pid, &status, 0);
		EXPECT_EQ(status, 0);
		close(out[0]);
		tsm_close();
		EXPECT_TRUE(files_in(h.home, ".tsm-").empty());
	});
}

} // namespace
