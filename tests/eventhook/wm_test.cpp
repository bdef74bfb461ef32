// The event hook module started by tarq: a SendToModule text runs its configured command; tarq lists its sound support.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

TEST(EventHookWm, StringEventRunsItsCommandAndStartupPlaysASound)
{
	tarq_test::default_display();
	int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(sock, 0);
	struct sockaddr_in addr;
	memset(&addr, 0, sizeof(addr));
	addr.sin_family = AF_INET;
	addr.sin_port = htons(5555);
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(bind(sock, (struct sockaddr *)&addr, sizeof(addr)), 0) << strerror(errno);
	wmtest::TempDir home;
	std::string made = home.path + "/s";
	home.write("cfg", "Style * CascadePlacement\n"
			  "*TarqEventCmd Exec\n"
			  "*TarqEvent string \"touch " + made + "\"\n"
			  "ModuleSynchronous TarqEvent\n"
			  "SendToModule TarqEvent x\n"
			  "*SoundCmd builtin-rplay\n"
			  "*SoundRplayHost localhost\n"
			  "*Sound startup beep.au\n"
			  "Module TarqEvent Sound\n");
	int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	inotify_add_watch(fd, home.path.c_str(), IN_CREATE);
	wmtest::WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
	struct stat st;
	for (int waited = 0; stat(made.c_str(), &st) != 0 && waited < 10000; waited += 100)
	{
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, 100);
		char buf[4096];
		while (read(fd, buf, sizeof(buf)) > 0)
		{
		}
	}
	close(fd);
	EXPECT_EQ(stat(made.c_str(), &st), 0) << wm.err();
	struct pollfd p = {sock, POLLIN, 0};
	ASSERT_EQ(poll(&p, 1, 10000), 1) << wm.err();
	char buf[2048];
	ssize_t n = recv(sock, buf, sizeof(buf), 0);
	EXPECT_NE(std::string(buf, n > 0 ? (size_t)n : 0).find("beep.au"), std::string::npos);
	close(sock);
	EXPECT_TRUE(wm.alive()) << wm.err();
}

TEST(EventHookWm, VersionListsRplay)
{
	std::string out = tarq_test::run_capture(wmtest::tarq_binary() + " -V");
	std::vector<std::string> lines = tarq_test::lines_of(out);
	ASSERT_GE(lines.size(), 2u) << out;
	size_t colon = lines[1].find(": ");
	ASSERT_NE(colon, std::string::npos) << lines[1];
	EXPECT_NE((", " + lines[1].substr(colon + 2) + ",").find(", RPlay,"), std::string::npos) << lines[1];
}

} // namespace
