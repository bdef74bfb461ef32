// The animation module run by the built window manager and driven from outside through the command client.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../cmdserver/cmd_helpers.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

struct AnimateWm : ::testing::Test
{
	wmtest::TempDir home;
	std::string stem;
	std::unique_ptr<wmtest::WmProcess> wm;

	void SetUp() override
	{
		tarq_test::default_display();
		stem = home.path + "/fifo";
		// The command server starts once the animation module has finished its start-up: a live line
		// such as Custom that came while the module still read its configuration would not be acted on.
		home.write("cfg", "Style * CascadePlacement\nModuleSynchronous TarqAnimate\nModule TarqCommandS " + stem + "\n");
		wm.reset(new wmtest::WmProcess({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}}));
		ASSERT_TRUE(cmdtest::wait_for_file(stem + "C", 30000)) << wm->err();
	}
	void TearDown() override
	{
		EXPECT_TRUE(wm->alive()) << wm->err();
		wm.reset();
	}
	cmdtest::Result client(std::vector<std::string> args)
	{
		args.insert(args.begin(), {cmdtest::client_path(), "-f", stem});
		return cmdtest::run(home.path, args);
	}
	// Sends the commands, then (from a second client) a Send_Reply; the time until its answer comes.
	Clock::duration replied(const std::vector<std::string> &commands)
	{
		auto t0 = Clock::now();
		cmdtest::Result r = client(commands);
		EXPECT_EQ(r.status, 0) << r.err;
		r = client({"-i", "1", "-r", "-w", "1", "Send_Reply done"});
		auto t = Clock::now() - t0;
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_NE(r.out.find("done"), std::string::npos) << r.out;
		return t;
	}
};

TEST_F(AnimateWm, SaveWritesTheDefaultsAndTheNextStartReadsThemBack)
{
	std::string file = home.path + "/.TarqAnimate";
	const std::string defaults = "# This file was created by TarqAnimate\n\n"
								 "*TarqAnimate: Effect Twist\n"
								 "*TarqAnimate: Iterations 12\n"
								 "*TarqAnimate: Width 0\n"
								 "*TarqAnimate: Twist 0.500000\n"
								 "*TarqAnimate: Delay 1\n";
	client({"*TarqAnimateSave"});
	ASSERT_TRUE(cmdtest::wait_for_file(file, 10000, "Delay 1\n")) << wm->err();
	EXPECT_EQ(cmdtest::slurp(file), defaults);

	// A file of other settings is read at the next start, before the module asks for its configuration.
	// The Save line stored above runs first at that start and rewrites the file (with the header): then
	// the module is up, and a live change and Save show what it read.
	home.write(".TarqAnimate", "*TarqAnimate: Effect Lines\n*TarqAnimate: Iterations 5\n*TarqAnimate: Delay 7\n");
	replied({"KillModule TarqAnimate"});
	replied({"ModuleSynchronous TarqAnimate"});
	ASSERT_TRUE(cmdtest::wait_for_file(file, 10000, "created by")) << wm->err();
	client({"*TarqAnimateWidth 2", "*TarqAnimateSave"});
	ASSERT_TRUE(cmdtest::wait_for_file(file, 10000, "Width 2\n")) << wm->err();
	EXPECT_EQ(cmdtest::slurp(file), "# This file was created by TarqAnimate\n\n"
									 "*TarqAnimate: Effect Lines\n"
									 "*TarqAnimate: Iterations 5\n"
									 "*TarqAnimate: Width 2\n"
									 "*TarqAnimate: Twist 0.500000\n"
									 "*TarqAnimate: Delay 7\n");
}

TEST_F(AnimateWm, StringsAreAnsweredBeforeTheWindowManagerGoesOn)
{
	// A string the module did not answer would hold the window manager for the module timeout (30 s).
	const auto answered = std::chrono::seconds(10);
	EXPECT_LT(replied({"SendToModule TarqAnimate pop"}), answered);
	EXPECT_TRUE(wm->wait_stderr("TarqAnimate: Got pop without push, ignored\n")) << wm->err();
	EXPECT_LT(replied({"SendToModule TarqAnimate animate 1 2 3 4 5 6 7"}), answered);

	replied({"*TarqAnimateEffect Frame", "*TarqAnimateDelay 100"});
	EXPECT_GE(replied({"SendToModule TarqAnimate animate 100 100 400 300 900 700 64 64"}),
		std::chrono::milliseconds(1200));
	// A negative delay pauses nothing; a pausing animation would take its whole 5 s budget.
	replied({"*TarqAnimateDelay -5"});
	EXPECT_LT(replied({"SendToModule TarqAnimate animate 100 100 400 300 900 700 64 64"}), std::chrono::seconds(4));
}

// The first window whose name is name, found with xdotool; 0 when none comes within 30 s.
unsigned long window_named(const std::string &name)
{
	auto end = Clock::now() + std::chrono::seconds(30);
	while (Clock::now() < end)
	{
		std::string out = tarq_test::run_capture("xdotool search --name '^" + name + "$' 2>/dev/null");
		if (!out.empty())
		{
			return std::stoul(out);
		}
	}
	return 0;
}

TEST_F(AnimateWm, TheSettingsDialogSendsItsFieldsBackAsConfigurationLines)
{
	client({"*TarqAnimateCustom"});
	unsigned long form = window_named("FormTarqAnimate");
	ASSERT_NE(form, 0u) << wm->err();
	// The Iterations field (the first input) emptied and 7 typed, then the Apply key.
	int status = 0;
	tarq_test::run_capture("xdotool key --window " + std::to_string(form) + " ctrl+a ctrl+k 7 F1", &status);
	ASSERT_EQ(status, 0);
	// Each look is a run of the command client, which a sanitizer build with every core busy takes seconds
	// over: the deadlines below only guard waits for states that come.
	std::string listed;
	auto end = Clock::now() + std::chrono::seconds(60);
	while (listed.find("*TarqAnimateIterations 7") == std::string::npos && Clock::now() < end)
	{
		listed = client({"-i", "1", "Send_ConfigInfo *TarqAnimate"}).out;
	}
	EXPECT_NE(listed.find("*TarqAnimateIterations 7"), std::string::npos) << listed;
	client({"*TarqAnimateSave"});
	ASSERT_TRUE(cmdtest::wait_for_file(home.path + "/.TarqAnimate", 60000, "*TarqAnimate: Iterations 7\n"))
		<< cmdtest::slurp(home.path + "/.TarqAnimate");
	EXPECT_NE(cmdtest::slurp(home.path + "/.TarqAnimate").find("*TarqAnimate: Effect Twist\n"), std::string::npos);
	// Dismissed, the dialog goes away and leaves the shared display as it was.
	tarq_test::run_capture("xdotool key --window " + std::to_string(form) + " F4", &status);
	end = Clock::now() + std::chrono::seconds(60);
	while (!tarq_test::run_capture("xdotool search --name '^FormTarqAnimate$' 2>/dev/null").empty() &&
		Clock::now() < end)
	{
	}
	EXPECT_EQ(tarq_test::run_capture("xdotool search --name '^FormTarqAnimate$' 2>/dev/null"), "");
}

} // namespace
