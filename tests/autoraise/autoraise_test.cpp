// The auto-raise module under a test window manager: masks, the delayed commands after focus and pointer packets, and refused arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string module_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqAuto";
}

struct AutoRaise : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("autoraise");

	// The start-up frames.
	std::vector<std::string> startup(fakewm::Module &m)
	{
		std::vector<std::string> got;
		for (int i = 0; i < 5; i++)
		{
			got.push_back(m.next_text());
		}
		return got;
	}
	// Sends a packet and expects its unlock answer.
	void send(fakewm::Module &m, unsigned long type, unsigned long window)
	{
		m.packet(type, {window, window + 1, 7});
		EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	}
	// The next frame, expected as text and window.
	void expect_frame(fakewm::Module &m, const std::string &text, unsigned long window)
	{
		fakewm::Frame f;
		ASSERT_TRUE(m.next(&f)) << "expected " << text;
		EXPECT_EQ(f.text, text);
		EXPECT_EQ(f.window, window) << text;
		EXPECT_EQ(f.cont, 1u);
	}
};

TEST_F(AutoRaise, FocusRaisesAfterTheDelayFromTheLastPacket)
{
	fakewm::Module m(module_path(), {"500"}, dir + "/err");
	EXPECT_EQ(startup(m), (std::vector<std::string>{"SET_MASK 88", "SET_MASK 18446744071562067968",
				  "NOP FINISHED STARTUP", "SET_SYNC_MASK 88", "SET_SYNC_MASK 18446744071562067968"}));
	EXPECT_TRUE(m.quiet_for(100)) << "nothing pending: no action";
	send(m, M_FOCUS_CHANGE, 0x111);
	// timed from before the packet goes out: the module may read it before send returns
	auto last = Clock::now();
	send(m, M_FOCUS_CHANGE, 0x222);
	expect_frame(m, "Silent Raise\n", 0x222);
	EXPECT_GE(Clock::now() - last, std::chrono::milliseconds(500));
	expect_frame(m, "XSync", 0x222);

	// The window already raised by us, or reported raised, starts nothing.
	send(m, M_FOCUS_CHANGE, 0x222);
	send(m, M_FOCUS_CHANGE, 0x333);
	send(m, M_RAISE_WINDOW, 0x333);
	send(m, M_FOCUS_CHANGE, 0x444);
	send(m, M_LOWER_WINDOW, 0x444);
	EXPECT_TRUE(m.quiet_for(700));
	EXPECT_EQ(m.end(), 0);
}

TEST_F(AutoRaise, PassedIdAndPointerModes)
{
	{
		fakewm::Module m(module_path(), {"0", "-PASSID", "Raise"}, dir + "/err");
		EXPECT_EQ(startup(m)[0], "SET_MASK 88");
		send(m, M_FOCUS_CHANGE, 0x5a);
		expect_frame(m, "Silent Raise 0x5a\n", 0x5a);
		expect_frame(m, "XSync", 0x5a);
	}
	{
		fakewm::Module m(module_path(), {"300", "-menterleave", "Raise", "Lower"}, dir + "/err");
		EXPECT_EQ(startup(m), (std::vector<std::string>{"SET_MASK 24", "SET_MASK 18446744071562067974",
					  "NOP FINISHED STARTUP", "SET_SYNC_MASK 24", "SET_SYNC_MASK 18446744071562067974"}));
		auto entered = Clock::now();
		send(m, MX_ENTER_WINDOW, 0x10);
		expect_frame(m, "Silent Raise\n", 0x10);
		EXPECT_GE(Clock::now() - entered, std::chrono::milliseconds(300));
		expect_frame(m, "XSync", 0x10);
		send(m, MX_LEAVE_WINDOW, 0x10);
		expect_frame(m, "Silent Lower\n", 0x10);
		expect_frame(m, "XSync", 0);
	}
	{
		// Without Raise or Lower in the commands, raise and lower packets are not asked for.
		fakewm::Module m(module_path(), {"100", "-menter", "Silent Iconify"}, dir + "/err");
		EXPECT_EQ(startup(m)[0], "SET_MASK 0");
		send(m, MX_ENTER_WINDOW, 0x20);
		expect_frame(m, "Silent Iconify\n", 0x20);
		expect_frame(m, "XSync", 0x20);
		// Leaving is ignored without leave handling; entering the same window again starts nothing.
		send(m, MX_LEAVE_WINDOW, 0x20);
		send(m, MX_ENTER_WINDOW, 0x20);
		EXPECT_TRUE(m.quiet_for(300));
	}
}

TEST_F(AutoRaise, RefusedArguments)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> args;
		int status;
		std::string message;
	};
	const Case cases[] = {
		{"no command at all", {"200", "Nop", "Nop"}, 255, ""},
		{"a negative delay", {"-5"}, 1, "TarqAuto: the delay -5 is negative.\n"},
		{"no arguments", {}, 1, "TarqAuto can use one to five arguments.\n"},
		{"six arguments", {"1", "-passid", "-mfocus", "Raise", "Lower", "x"}, 1,
			"TarqAuto can use one to five arguments.\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		fakewm::Module m(module_path(), c.args, dir + "/err");
		EXPECT_EQ(m.next_text(2000), "(none)") << "nothing is sent";
		EXPECT_EQ(m.end(), c.status);
		EXPECT_EQ(m.err(), c.message);
	}
	// Without the protocol's arguments.
	std::string err = dir + "/bare.err";
	int status = system((module_path() + " 1 2 2>" + err).c_str());
	EXPECT_EQ(WEXITSTATUS(status), 1);
	std::ifstream f(err);
	std::string line;
	std::getline(f, line);
	EXPECT_EQ(line, "TarqAuto Version " TARQ_VERSION " should only be executed by tarq!");
}

} // namespace
