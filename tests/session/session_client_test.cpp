// The session-management client against a session manager of our own (smpeer): the properties in order, save
// requests of each kind, the die message, a lost link, the three session commands, and two screens ending together.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../cmdserver/cmd_helpers.h"
#include "wm_process.h"
#include "session.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// The test session manager, with its standard input and output on pipes.
class Peer
{
public:
	Peer()
	{
		int in[2], out[2];
		if (pipe(in) != 0 || pipe(out) != 0)
		{
			abort();
		}
		pid_ = fork();
		if (pid_ == 0)
		{
			dup2(in[0], 0);
			dup2(out[1], 1);
			close(in[0]);
			close(in[1]);
			close(out[0]);
			close(out[1]);
			execl(SMPEER_PATH, SMPEER_PATH, (char *)nullptr);
			_exit(127);
		}
		close(in[0]);
		close(out[1]);
		to_ = in[1];
		from_ = out[0];
		std::string first = line();
		if (first.rfind("listening ", 0) == 0)
		{
			ids_ = first.substr(10);
		}
	}
	~Peer()
	{
		close(to_);
		close(from_);
		kill(pid_, SIGTERM);
		waitpid(pid_, nullptr, 0);
	}
	const std::string &ids() const { return ids_; }
	void send(const std::string &request)
	{
		std::string text = request + "\n";
		ASSERT_EQ(write(to_, text.data(), text.size()), (ssize_t)text.size());
	}
	// The next output line, or "" after 10 seconds.
	std::string line()
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		size_t nl;
		while ((nl = buf_.find('\n')) == std::string::npos)
		{
			int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
						   .count();
			struct pollfd p = {from_, POLLIN, 0};
			if (left <= 0 || poll(&p, 1, left) <= 0)
			{
				return "";
			}
			char chunk[4096];
			ssize_t n = read(from_, chunk, sizeof(chunk));
			if (n <= 0)
			{
				return "";
			}
			buf_.append(chunk, n);
		}
		std::string l = buf_.substr(0, nl);
		buf_.erase(0, nl + 1);
		return l;
	}
	// Lines up to and including the first that begins with start (all of them when none does).
	std::vector<std::string> until(const std::string &start)
	{
		std::vector<std::string> out;
		for (std::string l = line(); !l.empty(); l = line())
		{
			out.push_back(l);
			if (l.rfind(start, 0) == 0)
			{
				break;
			}
		}
		return out;
	}

private:
	pid_t pid_ = -1;
	int to_ = -1, from_ = -1;
	std::string buf_, ids_;
};

std::string login_name()
{
	struct passwd *pw = getpwuid(getuid());
	return pw ? pw->pw_name : "";
}

// The "prop" lines of a property batch, from "props" to the last value.
std::vector<std::string> props_of(const std::vector<std::string> &lines, int client)
{
	std::vector<std::string> out;
	std::string prefix = "prop " + std::to_string(client) + " ";
	for (const std::string &l : lines)
	{
		if (l.rfind(prefix, 0) == 0)
		{
			out.push_back(l.substr(prefix.size()));
		}
	}
	return out;
}

std::vector<std::string> files_in(const std::string &dir)
{
	std::vector<std::string> out;
	DIR *d = opendir(dir.c_str());
	if (d == nullptr)
	{
		return out;
	}
	while (struct dirent *e = readdir(d))
	{
		std::string n = e->d_name;
		if (n != "." && n != "..")
		{
			out.push_back(n);
		}
	}
	closedir(d);
	return out;
}

class SessionClient : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		unsetenv("SESSION_MANAGER");
		unsetenv("SESSION_MANAGER_NAME");
		unsetenv("SM_SAVE_DIR");
		srv = new tarq_test::XServer({"-screen", "0", "640x480x24", "-screen", "1", "640x480x24"});
	}
	static void TearDownTestSuite()
	{
		delete srv;
		srv = nullptr;
	}
	void SetUp() override
	{
		srv->make_current();
		cfg = home.path + "/cfg";
		stem = home.path + "/fifo";
	}
	// Starts tarq with the arguments, talking to the peer, with the session functions echoing their names.
	void start(std::vector<std::string> args, std::map<std::string, std::string> env = {}, bool with_server = true)
	{
		std::string config = "Style * CascadePlacement\n"
							 "AddToFunc SessionInitFunction I Echo SessionInitFunction\n"
							 "AddToFunc SessionExitFunction I Echo SessionExitFunction\n"
							 "AddToFunc ExitFunction I Echo ExitFunction\n";
		// each start's command server has pipes of its own: those of an earlier tarq's server can still be there
		// (or be removed by it) when this one starts, and a command written to them was lost
		stem = home.path + "/fifo" + std::to_string(++starts);
		if (with_server)
		{
			config += "Module TarqCommandS " + stem + "\n";
		}
		home.write("cfg", config);
		env.emplace("HOME", home.path);
		env.emplace("TARQ_USERDIR", home.path);
		env.emplace("ICEAUTHORITY", home.path + "/iceauth");
		env.emplace("SESSION_MANAGER", peer.ids());
		if (env["SESSION_MANAGER"] == "(unset)")
		{
			env.erase("SESSION_MANAGER");
		}
		wm = std::make_unique<WmProcess>(args, env);
		if (with_server)
		{
			ASSERT_TRUE(cmdtest::wait_for_file(stem + "C")) << wm->err();
		}
	}
	// Runs commands in tarq, then an Echo, and waits for the Echo; what tarq printed meanwhile.
	std::string run(const std::vector<std::string> &commands)
	{
		// A first Echo marks where the output of the commands begins: what start-up printed comes before it.
		std::string sync = "[tarq.1][Echo]: sync " + std::to_string(++marks) + "\n";
		cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "Echo sync " + std::to_string(marks)});
		EXPECT_TRUE(wm->wait_stderr(sync)) << wm->err();
		size_t from = wm->err().find(sync) + sync.size();
		std::string mark = "mark " + std::to_string(++marks);
		for (std::string c : commands)
		{
			cmdtest::Result r = cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, c});
			EXPECT_EQ(r.status, 0) << r.err;
		}
		// the X requests of the commands reach the server before the mark is printed
		cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "XSync"});
		cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "Echo " + mark});
		EXPECT_TRUE(wm->wait_stderr("[tarq.1][Echo]: " + mark + "\n")) << wm->err();
		std::string err = wm->err().substr(from);
		return err.substr(0, err.find("[tarq.1][Echo]: " + mark));
	}

	static tarq_test::XServer *srv;
	TempDir home;
	Peer peer;
	std::unique_ptr<WmProcess> wm;
	std::string cfg, stem;
	int marks = 0;
	int starts = 0;
};

tarq_test::XServer *SessionClient::srv = nullptr;

TEST_F(SessionClient, PropertiesAndSaves)
{
	// A quote in the save directory: the xsm discard text must still name the file as one shell word.
	std::string saves = home.path + "/it's saves";
	ASSERT_EQ(mkdir(saves.c_str(), 0700), 0);
	start({"-f", cfg, "-s", "1", "-restore", "old", "-clientId", "abc", "-d", srv->display()},
		{{"SM_SAVE_DIR", saves}, {"SESSION_MANAGER_NAME", "XSM"}}, false);
	const std::string argv0 = wmtest::tarq_binary();
	std::vector<std::string> lines = peer.until("register 0 ");
	ASSERT_FALSE(lines.empty());
	std::string reg = lines.back();
	ASSERT_EQ(reg.rfind("register 0 abc ", 0), 0u) << reg;
	const std::string id = reg.substr(strlen("register 0 abc "));
	lines = peer.until("props 0 ");
	ASSERT_EQ(lines.back(), "props 0 5");
	std::vector<std::string> base = {"Program ARRAY8 " + argv0, "UserID ARRAY8 " + login_name(),
		"RestartStyleHint CARD8 0", "_GSM_Priority CARD8 30", "CloneCommand LISTofARRAY8 " + argv0 + "|-f|" + cfg + "|-s|1"};
	std::vector<std::string> props;
	for (int i = 0; i < 5; i++)
	{
		props.push_back(peer.line().substr(strlen("prop 0 ")));
	}
	EXPECT_EQ(props, base);
	ASSERT_TRUE(wm->wait_stderr("[tarq.1][Echo]: SessionInitFunction\n")) << wm->err();

	// A global save has nothing to write: answered at once.
	peer.send("save 0 global");
	EXPECT_EQ(peer.line(), "done 0 1");
	EXPECT_TRUE(files_in(saves).empty());

	// A local save writes a new file in phase 2 and names it in the restart and discard commands.
	std::set<std::string> names;
	for (int round = 0; round < 2; round++)
	{
		peer.send("save 0 local");
		EXPECT_EQ(peer.line(), "phase2 0");
		lines = peer.until("done 0 ");
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.back(), "done 0 1");
		EXPECT_EQ(lines.front(), "props 0 7");
		std::vector<std::string> files = files_in(saves);
		ASSERT_EQ(files.size(), (size_t)round + 1);
		std::string name;
		for (const std::string &f : files)
		{
			if (names.insert(f).second)
			{
				name = f;
			}
		}
		ASSERT_EQ(name.size(), strlen(".ts-XXXXXX")) << name;
		EXPECT_EQ(name.rfind(".ts-", 0), 0u);
		std::string file = saves + "/" + name;
		struct stat st;
		ASSERT_EQ(stat(file.c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0600u);
		std::string text = cmdtest::slurp(file);
		EXPECT_EQ(text.rfind("# This file is generated by tarq. It stores global and window states.\n", 0), 0u);
		EXPECT_NE(text.find("\n[TARQ_VERSION] "), std::string::npos);
		EXPECT_NE(text.find("\n[GLOBAL]\n  [DESKTOP] 0\n  [VIEWPORT] 0 0 "), std::string::npos) << text;
		std::vector<std::string> expect = base;
		expect.push_back("RestartCommand LISTofARRAY8 " + argv0 + "|-f|" + cfg + "|-s|1|-clientId|" + id +
			"|-restore|" + file);
		expect.push_back("DiscardCommand ARRAY8 rm -f '" + home.path + "/it'\\''s saves/" + name + "'");
		EXPECT_EQ(props_of(lines, 0), expect);
	}
}

TEST_F(SessionClient, CommandsAndTheDieMessage)
{
	// A "-s" followed by an option is dropped alone; the screen comes from the display name.
	start({"-s", "-f", cfg, "-d", srv->display() + ".1"}, {{"SM_SAVE_DIR", home.path}});
	std::vector<std::string> lines = peer.until("register 0 ");
	ASSERT_EQ(lines.back().rfind("register 0 - ", 0), 0u) << lines.back();
	lines = peer.until("prop 0 CloneCommand");
	EXPECT_EQ(lines.back(), "prop 0 CloneCommand LISTofARRAY8 " + wmtest::tarq_binary() + "|-f|" + cfg + "|-s|1");
	ASSERT_TRUE(wm->wait_stderr("[tarq.1][Echo]: SessionInitFunction\n")) << wm->err();

	// Each command asks for its kind of save, and says nothing.
	EXPECT_EQ(run({"QuitSession", "SaveSession", "SaveQuitSession"}), "");
	EXPECT_EQ(peer.line(), "request 0 1 1 2 0 1");
	EXPECT_EQ(peer.line(), "request 0 2 0 2 0 1");
	EXPECT_EQ(peer.line(), "request 0 2 1 2 0 1");

	// Without SESSION_MANAGER_NAME the discard command is three words.
	peer.send("save 0 both");
	EXPECT_EQ(peer.line(), "phase2 0");
	lines = peer.until("done 0 ");
	std::vector<std::string> props = props_of(lines, 0);
	ASSERT_EQ(props.size(), 7u);
	EXPECT_EQ(props[6].rfind("DiscardCommand LISTofARRAY8 rm|-f|" + home.path + "/.ts-", 0), 0u) << props[6];

	// A shutdown cancelled while the answer to a save is owed is answered with failure.
	peer.send("shutdown 0");
	EXPECT_EQ(peer.line(), "phase2 0");
	peer.send("cancel 0");
	EXPECT_EQ(peer.line(), "done 0 0");
	// A phase 2 granted after that is not answered a second time (the global save behind it is answered first).
	peer.send("grant 0");
	peer.send("save 0 global");
	EXPECT_EQ(peer.line(), "done 0 1");

	// Die runs the session's exit function, not the usual one, and ends tarq.
	peer.send("die 0");
	EXPECT_EQ(wm->wait_exit(), 0) << wm->err();
	EXPECT_EQ(wmtest::count_of(wm->err(), "[tarq.1][Echo]: SessionExitFunction\n"), 1) << wm->err();
	EXPECT_EQ(wmtest::count_of(wm->err(), "][Echo]: ExitFunction\n"), 0) << wm->err();
	EXPECT_EQ(wmtest::count_of(wm->err(), "XSMP"), 0) << wm->err();
}

TEST_F(SessionClient, LostLinkAndNoManager)
{
	start({"-f", cfg, "-s", "1", "-d", srv->display()}, {{"SM_SAVE_DIR", home.path + "/no/such/dir"}});
	peer.until("prop 0 CloneCommand");
	// No file can be made: the save is answered with failure and the properties are left as they were.
	peer.send("save 0 local");
	EXPECT_EQ(peer.line(), "phase2 0");
	EXPECT_EQ(peer.line(), "done 0 0");
	peer.send("cut 0");
	ASSERT_TRUE(wm->wait_stderr("[tarq.1][ProcessICEMSGS]: <<ERROR>> Connection to session manager lost\n")) << wm->err();
	// tarq runs on, and the commands are silent now.
	EXPECT_EQ(run({"QuitSession", "SaveSession", "SaveQuitSession"}), "");
	EXPECT_TRUE(wm->alive());
	wm.reset();

	// Without a session manager nothing is said, unless a client id was given.
	start({"-f", cfg, "-s", "1", "-d", srv->display()}, {{"SESSION_MANAGER", "(unset)"}});
	EXPECT_EQ(run({"QuitSession", "SaveSession", "SaveQuitSession"}), "");
	EXPECT_EQ(wmtest::count_of(wm->err(), "SessionInit"), 0) << wm->err();
	wm.reset();
	start({"-f", cfg, "-s", "1", "-clientId", "abc", "-d", srv->display()}, {{"SESSION_MANAGER", "(unset)"}});
	run({});
	EXPECT_EQ(wmtest::count_of(wm->err(), "[tarq.1][SessionInit]: <<ERROR>> While connecting to session manager:\n"), 1)
		<< wm->err();
}

TEST_F(SessionClient, DieOfTheSecondScreenEndsTheFirst)
{
	start({"-f", cfg, "-d", srv->display()}, {}, false);
	// Both processes register; the one whose clone command names screen 1 is told to die.
	int screen1 = -1;
	for (int seen = 0; seen < 2;)
	{
		std::string l = peer.line();
		ASSERT_FALSE(l.empty()) << wm->err();
		if (l.rfind("prop ", 0) == 0 && l.find(" CloneCommand ") != std::string::npos)
		{
			seen++;
			if (l.size() > 5 && l.substr(l.size() - 5) == "|-s|1")
			{
				screen1 = std::stoi(l.substr(5));
			}
		}
	}
	ASSERT_GE(screen1, 0);
	peer.send("die " + std::to_string(screen1));
	EXPECT_EQ(wm->wait_exit(), 0) << wm->err();
}

} // namespace

namespace {

TEST_F(SessionClient, RestartThroughTheSessionManager)
{
	start({"-f", cfg, "-s", "1", "-d", srv->display()}, {{"SM_SAVE_DIR", home.path}});
	peer.until("prop 0 CloneCommand");
	ASSERT_TRUE(wm->wait_stderr("[tarq.1][Echo]: SessionInitFunction\n")) << wm->err();
	peer.send("save 0 local");
	std::vector<std::string> lines = peer.until("done 0 ");
	std::vector<std::string> props = props_of(lines, 0);
	ASSERT_EQ(props.size(), 7u);
	const std::string saved = props[5].substr(props[5].rfind('|') + 1);

	// The state goes into the restart file, which the session manager is told to restore at once; tarq ends.
	cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "Restart"});
	lines = peer.until("closed 0");
	props = props_of(lines, 0);
	ASSERT_EQ(props.size(), 7u) << wm->err();
	EXPECT_EQ(props[2], "RestartStyleHint CARD8 2");
	const std::string restart_file = props[5].substr(props[5].rfind('|') + 1);
	EXPECT_EQ(restart_file.rfind(home.path + "/.ts-restart-", 0), 0u) << props[5];
	EXPECT_NE(props[5].find("|-restore|" + restart_file), std::string::npos) << props[5];
	EXPECT_EQ(lines.back(), "closed 0");
	EXPECT_EQ(wm->wait_exit(), 0) << wm->err();
	std::string text = cmdtest::slurp(restart_file);
	EXPECT_NE(text.find("auto-deleted.\n\n[REAL_STATE_FILENAME] " + saved + "\n[TARQ_VERSION] "), std::string::npos)
		<< text;
	EXPECT_NE(text.find("\n[GLOBAL]\n"), std::string::npos) << text;
}

TEST(SessionManagerPid, DigitsBeforeTheFirstComma)
{
	const struct
	{
		const char *value;
		int pid;
	} cases[] = {
		{"local/vm:@/tmp/.ICE-unix/4321,unix/vm:/tmp/.ICE-unix/4321", 4321},
		{"tcp/vm:5000", 0},
		{"local/vm:/tmp/x,unix/y", 0},
		{nullptr, 0},
	};
	for (const auto &c : cases)
	{
		if (c.value)
		{
			setenv("SESSION_MANAGER", c.value, 1);
		}
		else
		{
			unsetenv("SESSION_MANAGER");
		}
		EXPECT_EQ(get_sm_pid(), c.pid) << (c.value ? c.value : "(unset)");
	}
	unsetenv("SESSION_MANAGER");
}

} // namespace
