// The m4 and cpp modules started by tarq: the real preprocessors' output is read, and a failed run is not.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

// Waits until folder holds no entry whose name begins with prefix; false after timeout_ms.
bool wait_gone(const std::string &folder, const std::string &prefix, int timeout_ms = 10000)
{
	// The watch is set before the first listing, so a deletion between the listing and the poll
	// still wakes the poll.
	int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	inotify_add_watch(fd, folder.c_str(), IN_DELETE | IN_CREATE);
	auto none_left = [&] { return tarq_test::run_capture("ls " + folder + " | grep '^" + prefix + "'").empty(); };
	bool gone;
	// Each pass counts as 100 ms even if an event cuts it short, so the default allows at most 100
	// polls. The folder is listed once more after the last one.
	for (int waited = 0; !(gone = none_left()) && waited < timeout_ms; waited += 100)
	{
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, 100);
		char buf[4096];
		// Unread events would make the next poll return at once; the non-blocking read ends the
		// loop when the queue is empty.
		while (read(fd, buf, sizeof(buf)) > 0)
		{
		}
	}
	close(fd);
	return gone;
}

TEST(PreprocWm, RealPreprocessorsAndAFailedOne)
{
	tarq_test::default_display();
	wmtest::TempDir home;
	std::string tmp = home.path + "/tmp";
	mkdir(tmp.c_str(), 0700);
	home.write("cfg.m4", "Echo WIDTH\n");
	home.write("cfg.cpp", "Echo cpp HEIGHT OPTIONS\n");
	home.write("part.m4", "Echo ignored\n");
	home.write("stub", "#!/bin/sh\ncat > /dev/null\necho 'Echo partial'\nexit 1\n", 0755);
	home.write("cfg", "Style * CascadePlacement\n"
			  "Module TarqM4 -m4prog " + home.path + "/stub part.m4\n"
			  "Module TarqM4 cfg.m4\n"
			  "Module TarqCpp -P cfg.cpp\n");
	wmtest::WmProcess wm({"-f", home.path + "/cfg"},
		{{"HOME", home.path}, {"TARQ_USERDIR", home.path}, {"TMPDIR", tmp}});
	EXPECT_TRUE(wm.wait_stderr("[tarq][Echo]: 1280")) << wm.err();
	EXPECT_TRUE(wm.wait_stderr("[tarq][Echo]: cpp 1024 SHAPE XPM Cpp")) << wm.err();
	EXPECT_TRUE(wm.wait_stderr("[TarqM4][m4_defs] " + home.path + "/stub exited with status 1")) << wm.err();
	// The removals run as separate commands after the reads, so the folder may empty only a little
	// later.
	EXPECT_TRUE(wait_gone(tmp, "tarqrc")) << tarq_test::run_capture("ls " + tmp);
	// Checked last: the absence of this line means something only after the failed run has been
	// reported.
	EXPECT_EQ(wm.err().find("[tarq][Echo]: partial\n"), std::string::npos) << wm.err();
	EXPECT_TRUE(wm.alive()) << wm.err();
}

} // namespace
