// The event hook module under a test window manager: configuration, masks, the commands per packet, unlocks, delays, sound modes.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fake_wm.h"
#include "rplay_listener.h"
#include "test_files.h"

namespace {

// Each test starts the built module program, feeds it configuration lines and packets, and
// compares the frames it sends back. The fixture's start() takes the module through its
// configuration exchange and collects those first frames; expect_frame() then reads one more frame
// per call, so an unexpected extra frame fails the next check. Work that sends no frame is
// observed from outside, through the files a shell command creates or the datagrams a sound player
// sends.
std::string module_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqEvent";
}

// Waits until path exists (inotify on its folder); false after timeout_ms.
bool wait_for_file(const std::string &path, int timeout_ms = 30000)
{
	std::string folder = path.substr(0, path.rfind('/'));
	int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	// The watch is set before the first stat(), so a file created between the two still wakes the
	// poll.
	inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
	struct stat st;
	bool found;
	// stat() alone decides the result; inotify only shortens the wait. The default 30000 allows at
	// most 300 rounds of up to 100 ms.
	for (int waited = 0; !(found = stat(path.c_str(), &st) == 0) && waited < timeout_ms; waited += 100)
	{
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, 100);
		char buf[4096];
		// Unread events would keep fd readable and make each later poll return at once. The
		// descriptor is non-blocking, so the loop ends when the queue is empty.
		while (read(fd, buf, sizeof(buf)) > 0)
		{
		}
	}
	close(fd);
	return found;
}

// GoogleTest builds a new fixture for each test, so dir is not shared between tests; modules
// started within one test do share the error file in it.
struct EventHook : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("eventhook");

	// Starts the module, answers its configuration request and collects the frames up to "NOP FINISHED STARTUP".
	std::unique_ptr<fakewm::Module> start(const std::vector<std::string> &lines, std::vector<std::string> *frames,
		const std::vector<std::string> &args = {}, const std::map<std::string, std::string> &env = {},
		const std::string &argv0 = "")
	{
		auto m = std::make_unique<fakewm::Module>(module_path(), args, dir + "/err", env, argv0);
		// The first frame is the configuration request. It is stored before the lines are sent, so
		// frames is never empty afterwards and its first new entry names the prefix the module
		// asked for.
		frames->push_back(m->next_text());
		m->config(lines);
		// A module that ends or stalls during startup yields "(none)", which is not stored.
		// Callers that need a completed startup therefore check the last frame.
		for (std::string t = m->next_text(); t != "(none)"; t = m->next_text())
		{
			frames->push_back(t);
			if (t == "NOP FINISHED STARTUP")
			{
				break;
			}
		}
		return m;
	}
	void expect_frame(fakewm::Module &m, const std::string &text, unsigned long window = 0)
	{
		fakewm::Frame f;
		// A failed ASSERT returns from this helper only; the calling test goes on with its next
		// line.
		ASSERT_TRUE(m.next(&f)) << "expected " << text;
		EXPECT_EQ(f.text, text);
		EXPECT_EQ(f.window, window) << text;
	}
};

TEST_F(EventHook, ConfigurationMasksCommandsAndUnlocks)
{
	std::vector<std::string> frames;
	// The lines vary the syntax on purpose: a comma or extra blanks as separator, a quoted action,
	// lower case in the prefix and upper case in the event name. Of the two map lines the later
	// one wins.
	auto m = start({"*TarqEventPassID", "*TarqEvent destroy_window gone", "*TarqEvent  new_desk, \"to desk\"",
			       "*TarqEvent configure_window cfg", "*tarqevent UNKNOWN what", "*TarqEvent startup hello",
			       "*TarqEvent reply,answered", "*TarqEvent add_window", "*TarqEvent nosuch x",
			       "*TarqEventDir /x", "*TarqEventPlayCmd y", "*TarqEvent map first", "*TarqEvent map second",
			       "*TarqEvent shutdown bye", "*Other lower_window x"},
		&frames);
	// With no command prefix set, an action is sent with a leading blank. 1073741952 is 1073741824
	// + 128, the bits of the two events that are unlocked below; 1073807490 adds 65538 for
	// new_desk and map. The extended mask is bit 31 extended through bit 63, plus 16 for reply.
	// Startup, shutdown and unknown add no bit.
	EXPECT_EQ(frames, (std::vector<std::string>{"Send_ConfigInfo *TarqEvent", " hello", "SET_MASK 1073807490",
				   "SET_MASK 18446744071562067984", "SET_SYNC_MASK 1073741952",
				   "SET_SYNC_MASK 18446744071562067984", "NOP FINISHED STARTUP"}));
	// Faulty lines are reported in configuration order and do not stop the startup; the line for
	// *Other is passed over silently.
	EXPECT_EQ(m->err(), "TarqEvent: incomplete event definition *TarqEvent add_window\n"
			    "TarqEvent: unknown event type: nosuch\n"
			    "TarqEvent: Dir supported only when invoked as TarqAudio\n"
			    "TarqEvent: PlayCmd supported only when invoked as TarqAudio\n");

	m->packet(M_DESTROY_WINDOW, {0xabc, 0xabd, 1});
	expect_frame(*m, " gone 0xabc", 0xabc);
	expect_frame(*m, "NOP UNLOCK");
	// A desk event passes the desk number in decimal, and its frame names no window.
	m->packet(M_NEW_DESK, {3});
	expect_frame(*m, " to desk 3");
	m->packet(M_MAP, {0x77, 0x78, 2});
	expect_frame(*m, " second 0x77", 0x77);
	std::vector<unsigned long> cfg(CWP_BODY_BYTES / 8, 0);
	cfg[0] = 0x1234;
	m->packet(M_CONFIGURE_WINDOW, cfg);
	expect_frame(*m, " cfg 0x1234", 0x1234);
	expect_frame(*m, "NOP UNLOCK");
	m->packet(MX_REPLY, fakewm::text_body("r"));
	expect_frame(*m, " answered 0x0");
	expect_frame(*m, "NOP UNLOCK");
	// A type with no event of its own, here 0 and below an unassigned extended bit, runs the
	// unknown action without an ID.
	m->packet(0, {});
	expect_frame(*m, " what");
	m->packet(M_EXTENDED_MSG | (1UL << 5), {1, 2, 3});
	expect_frame(*m, " what");

	// Packets that are dropped: still unlocked when their type is synchronised, and the reader stays in step.
	struct Drop
	{
		const char *what;
		std::vector<unsigned long> words;
	};
	std::vector<unsigned long> too_long = {START_FLAG, M_DESTROY_WINDOW, 300, 0};
	// The declared 300 words are really sent, so the module has to read past all of them; leftover
	// 0x55 words would be taken for the next packet's header.
	too_long.resize(300, 0x55);
	const Drop drops[] = {
		{"bad start word", {0x1234, M_DESTROY_WINDOW, 7, 0}},
		{"size under 4", {START_FLAG, M_CONFIGURE_WINDOW, 2, 0}},
		{"size over 256", too_long},
	};
	for (const Drop &d : drops)
	{
		SCOPED_TRACE(d.what);
		m->raw(d.words);
		expect_frame(*m, "NOP UNLOCK");
		// The map packet proves that the next header is found again. Its type is not in the sync
		// mask, so no unlock follows it.
		m->packet(M_MAP, {0x99, 0, 0});
		expect_frame(*m, " second 0x99", 0x99);
	}

	// A packet that comes in pieces is put together.
	std::vector<unsigned long> whole = {START_FLAG, M_DESTROY_WINDOW, 7, 0, 0x42, 0, 0};
	m->raw({whole.begin(), whole.begin() + 2});
	EXPECT_TRUE(m->quiet_for(50));
	m->raw({whole.begin() + 2, whole.begin() + 5});
	EXPECT_TRUE(m->quiet_for(50));
	m->raw({whole.begin() + 5, whole.end()});
	expect_frame(*m, " gone 0x42", 0x42);
	expect_frame(*m, "NOP UNLOCK");

	// Closing the module's input ends its packet loop; it runs the shutdown action and exits with
	// 0.
	close(m->to_module);
	m->to_module = -1;
	expect_frame(*m, " bye");
	EXPECT_EQ(m->end(), 0);
}

TEST_F(EventHook, DelaysCommandPrefixAndAlias)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> lines;
		std::vector<std::string> after_first_destroy; // the frames after the first destroy packet
	};
	// The value 100 is far longer than a case takes, so a delay that is in force covers the second
	// packet as well. The unlock must come even when the action is suppressed, since the window
	// manager waits for it.
	const Case cases[] = {
		{"Delay: the second packet is suppressed", {"*TarqEventDelay 100", "*TarqEvent destroy_window xterm"},
			{" xterm", "NOP UNLOCK"}},
		{"StartDelay: nothing after the startup event",
			{"*TarqEventStartDelay 100", "*TarqEventCmd Exec", "*TarqEvent destroy_window xterm"},
			{"NOP UNLOCK"}},
		{"Cmd before the action; stops at an empty line",
			{"*TarqEventCmd Exec", "*TarqEvent destroy_window xterm", "", "*TarqEventDelay 100"},
			{"Exec xterm", "NOP UNLOCK"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<std::string> frames;
		auto m = start(c.lines, &frames);
		ASSERT_EQ(frames.back(), "NOP FINISHED STARTUP");
		m->packet(M_DESTROY_WINDOW, {0x10, 0, 0});
		for (const std::string &f : c.after_first_destroy)
		{
			// The command's frame names the window of the packet even without PassID; the unlock
			// names none.
			expect_frame(*m, f, f == "NOP UNLOCK" ? 0 : 0x10);
		}
		m->packet(M_DESTROY_WINDOW, {0x11, 0, 0});
		std::string second = m->next_text();
		// Only the third case has no delay in force. Had its Delay line after the empty line been
		// read, the second packet would give the unlock alone.
		if (std::string(c.what).rfind("Cmd", 0) == 0)
		{
			EXPECT_EQ(second, "Exec xterm");
			EXPECT_EQ(m->next_text(), "NOP UNLOCK");
		}
		else
		{
			EXPECT_EQ(second, "NOP UNLOCK");
		}
	}

	// With an alias, its lines are the module's.
	std::vector<std::string> frames;
	auto m = start({"*TarqEvent string no", "*Hooks string yes", "*Hooks shutdown bye"}, &frames, {"Hooks"});
	EXPECT_EQ(frames[0], "Send_ConfigInfo *Hooks");
	m->packet(M_STRING, fakewm::text_body("t", 5));
	// The answer " yes" rather than " no" shows that the *TarqEvent line was ignored under the
	// alias.
	expect_frame(*m, " yes");
	// A termination signal ends the wait for packets; the shutdown event still runs.
	kill(m->pid, SIGTERM);
	expect_frame(*m, " bye");
	EXPECT_EQ(m->end(), 0);
}

TEST_F(EventHook, SoundCompatibilityModeRunsTheShellInTheBackground)
{
	// By the "-audio" argument or by the name TarqAudio.
	struct Case
	{
		const char *what;
		std::vector<std::string> args;
		std::string argv0;
		std::string name;
		std::string sub;
	};
	// Each case has its own directory, so a file made by one cannot satisfy the other.
	const Case cases[] = {
		{"-audio", {"-audio"}, "", "*TarqEvent", dir + "/arg"},
		{"named TarqAudio", {}, dir + "/TarqAudio", "*TarqAudio", dir + "/named"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mkdir(c.sub.c_str(), 0700);
		std::vector<std::string> frames;
		auto m = start({c.name + "PlayCmd touch", c.name + "Dir " + c.sub, c.name + " startup started",
				       c.name + " string " + c.sub + "/absolute"},
			&frames, c.args, {}, c.argv0);
		// The startup sound runs in a shell and leaves no frame. 4194304 is 2 to the power 22, the
		// string event's bit; no event here is synchronised, so no sync mask is sent.
		EXPECT_EQ(frames, (std::vector<std::string>{"Send_ConfigInfo " + c.name, "SET_MASK 4194304",
					   "SET_MASK 18446744071562067968", "NOP FINISHED STARTUP"}));
		EXPECT_TRUE(wait_for_file(c.sub + "/started")) << "a relative sound is in the directory";
		m->packet(M_STRING, fakewm::text_body("x"));
		EXPECT_TRUE(wait_for_file(c.sub + "/absolute")) << "an absolute one is not";
		EXPECT_EQ(m->end(), 0);
		EXPECT_EQ(m->err(), "");
	}

	// A long sound does not hold the window manager's sync wait: the unlock comes before the 10 s sound ends.
	std::vector<std::string> frames;
	auto m = start({"*TarqEventPlayCmd sleep", "*TarqEvent destroy_window 10"}, &frames, {"-audio"});
	m->packet(M_DESTROY_WINDOW, {1, 0, 0});
	// The 8 s limit is below the 10 s sleep, so an unlock held back until the sound ended would
	// read as "(none)".
	EXPECT_EQ(m->next_text(8000), "NOP UNLOCK");
}

TEST_F(EventHook, BuiltinPlayerSendsRplayDatagrams)
{
	// The socket is bound before the module starts, so the startup datagram is queued until it is
	// read.
	RplayListener server;
	ASSERT_TRUE(server.ok()) << server.host << ": " << strerror(server.bind_errno);
	auto datagram = [&] { return server.next(5000); };

	std::vector<std::string> frames;
	auto m = start({"*TarqEventCmd builtin-rplay", "*TarqEventRplayHost $DISPLAY", "*TarqEventRplayVolume 99",
			       "*TarqEvent startup beep.au", "*TarqEvent destroy_window crash.au"},
		&frames, {}, {{"DISPLAY", server.host + ":0.0"}});
	EXPECT_EQ(frames.back(), "NOP FINISHED STARTUP");
	EXPECT_NE(datagram().find("beep.au"), std::string::npos);
	m->packet(M_DESTROY_WINDOW, {1, 0, 0});
	EXPECT_EQ(m->next_text(), "NOP UNLOCK") << "no command, only the unlock";
	EXPECT_NE(datagram().find("crash.au"), std::string::npos);
	EXPECT_EQ(m->end(), 0);

	// The host is the variable's value up to its ':'; one that cannot be reached ends the module.
	frames.clear();
	// Names under .invalid never resolve, so opening the player fails after the configuration is
	// read: the request stays the only frame.
	auto bad = start({"*TarqEventCmd builtin-rplay", "*TarqEventRplayHost $DISPLAY", "*TarqEvent startup beep.au"},
		&frames, {}, {{"DISPLAY", "ws7.invalid:0.0"}});
	EXPECT_EQ(frames.size(), 1u);
	EXPECT_EQ(bad->end(), 1);
	EXPECT_EQ(bad->err().rfind("rplay_open: ", 0), 0u) << bad->err();
}

} // namespace
