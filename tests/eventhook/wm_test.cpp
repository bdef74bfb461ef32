// The event hook module started by tarq: a SendToModule text runs its configured command; tarq lists its sound support.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "rplay_listener.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

// Runs tarq itself on a display with a configuration that starts the module twice, once under its
// own name and once under the alias Sound. The first instance is checked through a file its
// command creates, the second through a datagram. The other test reads tarq's version output.
TEST(EventHookWm, StringEventRunsItsCommandAndStartupPlaysASound)
{
	tarq_test::default_display();
	RplayListener server;
	ASSERT_TRUE(server.ok()) << server.host << ": " << strerror(server.bind_errno);
	wmtest::TempDir home;
	std::string made = home.path + "/s";
	home.write("cfg", "Style * CascadePlacement\n"
			  "*TarqEventCmd Exec\n"
			  "*TarqEvent string \"touch " + made + "\"\n"
			  "ModuleSynchronous TarqEvent\n"
			  "SendToModule TarqEvent x\n"
			  "*SoundCmd builtin-rplay\n"
			  "*SoundRplayHost " + server.host + "\n"
			  "*Sound startup beep.au\n"
			  "Module TarqEvent Sound\n");
	int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	// The watch is set before tarq starts, so the file's creation cannot be missed.
	inotify_add_watch(fd, home.path.c_str(), IN_CREATE);
	wmtest::WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
	struct stat st;
	for (int waited = 0; stat(made.c_str(), &st) != 0 && waited < 30000; waited += 100)
	{
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, 100);
		char buf[4096];
		while (read(fd, buf, sizeof(buf)) > 0)
		{
		}
	}
	close(fd);
	// The loop also ends on timeout, so this last stat() gives the verdict.
	EXPECT_EQ(stat(made.c_str(), &st), 0) << wm.err();
	EXPECT_NE(server.next(30000).find("beep.au"), std::string::npos) << wm.err();
	EXPECT_TRUE(wm.alive()) << wm.err();
}

TEST(EventHookWm, VersionListsRplay)
{
	std::string out = tarq_test::run_capture(wmtest::tarq_binary() + " -V");
	std::vector<std::string> lines = tarq_test::lines_of(out);
	// The second line is indexed below, so the test must stop here if it is absent.
	ASSERT_GE(lines.size(), 2u) << out;
	size_t colon = lines[1].find(": ");
	ASSERT_NE(colon, std::string::npos) << lines[1];
	// The added separators let the name match as a whole entry, first or last in the list too: "A,
	// RPlay" becomes ", A, RPlay,".
	EXPECT_NE((", " + lines[1].substr(colon + 2) + ",").find(", RPlay,"), std::string::npos) << lines[1];
}

} // namespace
