// The default FIFO stem: display-name rules, and the walk that moves the stem away from files another user could control.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CommandFifo.h"
#include "cmd_helpers.h"
#include "in_child.h"
#include "owned_string.h"
#include "test_files.h"

namespace {

// Gives the host part that the expected stems are built from, cut to at most 31 characters.
std::string host()
{
	char buf[32] = "";
	gethostname(buf, sizeof(buf));
	// A name that fills the buffer may come back without a terminator, so the last byte is set by
	// hand.
	buf[31] = '\0';
	return buf;
}

// Looks up the default stem with both variables set inside the callback. A null argument unsets
// its variable, which is a different case from an empty string.
std::string stem_for(const char *display, const char *userdir = nullptr)
{
	return tarq_test::in_child_result([&] {
		if (display)
		{
			setenv("DISPLAY", display, 1);
		}
		else
		{
			unsetenv("DISPLAY");
		}
		if (userdir)
		{
			setenv("TARQ_USERDIR", userdir, 1);
		}
		else
		{
			unsetenv("TARQ_USERDIR");
		}
		// A null name arrives here as the text "<null>", which the tests compare against.
		return tarq_test::take(fifos_get_default_name());
	});
}

TEST(FifoStem, DisplayNameRules)
{
	struct stat st;
	ASSERT_TRUE(stat("/var/tmp", &st) == 0 && S_ISDIR(st.st_mode));
	const std::string base = "/var/tmp/TarqCommand-";
	struct Case
	{
		const char *display;
		std::string stem;
	};
	// A stem always has host, display and screen. ":5" gains the host in front and ".0" behind,
	// while "remote:1.2" is complete and stays. In "a.b:0" the dot belongs to the host, so ".0" is
	// still added.
	const Case cases[] = {
		{nullptr, base + host() + ":0.0"},
		{"", base + host() + ":0.0"},
		{":5", base + host() + ":5.0"},
		{"unix:5", base + host() + ":5.0"},
		{":5.", base + host() + ":5.0"},
		{"remote:1.2", base + "remote:1.2"},
		{"a.b:0", base + "a.b:0.0"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.display ? c.display : "(unset)");
		EXPECT_EQ(stem_for(c.display), c.stem);
	}
}

// Plants files at the stem of an unused display and removes them again. The stem is in the shared
// /var/tmp: the display number is this process's own, so that test binaries run side by side never
// plant at each other's stem.
struct Planted : ::testing::Test
{
	// Members are initialised in this order and build on each other. Process 4242 gets number
	// 1004242, display ":1004242" and a stem ending in ":1004242.0".
	std::string number = std::to_string(1000000 + getpid());
	std::string display_name = ":" + number;
	const char *display = display_name.c_str();
	std::string stem = "/var/tmp/TarqCommand-" + host() + ":" + number + ".0";
	std::string userdir = tarq_test::make_temp_dir("stem");
	std::string moved = userdir + "/TarqCommand-" + host() + ":" + number + ".0";
	// A planted name may be a directory or a file, so both calls are tried and the one that does
	// not fit fails without harm. The test below also calls this between its cases.
	void TearDown() override
	{
		for (const char *s : {"R", "C", "M", "X"})
		{
			std::string p = stem + s;
			rmdir(p.c_str());
			unlink(p.c_str());
		}
	}
};

TEST_F(Planted, EveryNameOfTheStemIsLookedAt)
{
	ASSERT_EQ(geteuid(), 0u) << "planting a foreign owner needs root";
	std::string R = stem + "R", C = stem + "C", M = stem + "M";
	EXPECT_EQ(stem_for(display, userdir.c_str()), stem) << "nothing there";
	tarq_test::write_file(R, "1\n");
	EXPECT_EQ(stem_for(display, userdir.c_str()), stem) << "the user's own lock";

	struct Case
	{
		const char *what;
		std::function<void()> plant;
	};
	// The user's own lock R is in place when each case starts, so a good lock must not end the
	// walk over the other names.
	const Case cases[] = {
		{"a symlinked command FIFO behind the lock", [&] { ASSERT_EQ(symlink("/dev/null", C.c_str()), 0); }},
		{"a foreign message FIFO", [&] {
			 ASSERT_EQ(mkfifo(M.c_str(), 0600), 0);
			 ASSERT_EQ(chown(M.c_str(), 65534, 65534), 0);
		 }},
		{"a hard-linked command FIFO", [&] {
			 // The second name X raises the link count of the FIFO to 2.
			 ASSERT_EQ(mkfifo(C.c_str(), 0600), 0);
			 ASSERT_EQ(link(C.c_str(), (stem + "X").c_str()), 0);
		 }},
		{"a directory as lock", [&] {
			 // The lock file has to go first, as mkdir fails on an existing name.
			 unlink(R.c_str());
			 ASSERT_EQ(mkdir(R.c_str(), 0700), 0);
		 }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		c.plant();
		EXPECT_EQ(stem_for(display, userdir.c_str()), moved);
		EXPECT_EQ(stem_for(display), "<null>") << "no user directory: no stem";
		// Clears this case and puts the plain lock back, so that the next one starts from the same
		// state.
		TearDown();
		tarq_test::write_file(R, "1\n");
	}
}

// A symlink alone rules the stem out, so no foreign owner and no root is needed here. With no user
// directory to move to, the client explains itself and the server ends silently.
TEST_F(Planted, NoStemEndsClientAndServer)
{
	ASSERT_EQ(symlink("/dev/null", (stem + "C").c_str()), 0);
	std::map<std::string, std::string> env = {{"DISPLAY", display}, {"TARQ_USERDIR", "(unset)"}};
	cmdtest::Result r = cmdtest::run(userdir, {cmdtest::client_path(), "Echo x"}, env);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "\nTarqCommand can't decide on fifo-name. Make sure that $TARQ_USERDIR is set.\n");
	r = cmdtest::run(userdir, {cmdtest::server_path(), "1", "0", "none", "0", "0"}, env);
	EXPECT_EQ(r.status, 255);
	EXPECT_EQ(r.err, "");
}

} // namespace
