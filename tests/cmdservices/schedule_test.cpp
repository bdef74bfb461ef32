// Scheduled commands: due times on the X server clock, ids, periodic commands, Deschedule, and commands that schedule from a pass.
#include <gtest/gtest.h>

#include <string>

#include <X11/Xlib.h>

#include "TEvent.h"
#include "fixture.h"
#include "misc.h"
#include "schedule.h"
#include "screen.h"

using cmdservices_test::echo_line;
using cmdservices_test::error_line;
using cmdservices_test::run_line;
using cmdservices_test::run_lines;
using cmdservices_test::run_scheduler_until;

namespace {

size_t count_of(const std::string &text, const std::string &what)
{
	size_t n = 0;

	for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
	{
		n++;
	}

	return n;
}

class Schedule : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
		// the last known event time is the present, as in a running event loop
		get_server_time();
	}
	void TearDown() override
	{
		// nothing may stay queued for the next test
		EXPECT_EQ(squeue_get_next_ms(), -1);
	}
	// The value a $[...] variable has now.
	static int variable(const std::string &name)
	{
		std::string out = run_line("Echo $[" + name + "]");

		return std::stoi(out.substr(echo_line("").size() - 1));
	}
};

} // namespace

TEST_F(Schedule, RunsWhenTheServerTimeIsDueAndNotBefore)
{
	Time t0 = tev_get_evtime();

	EXPECT_EQ(run_line("Schedule 200 Echo later"), "");
	int ms = squeue_get_next_ms();
	EXPECT_GT(ms, 150);
	EXPECT_LE(ms, 200);
	// a pass before the due time runs nothing
	testing::internal::CaptureStderr();
	squeue_execute();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	std::string out = run_scheduler_until([](const std::string &o) { return !o.empty(); });
	EXPECT_EQ(out, echo_line("later"));
	EXPECT_GE(tev_get_evtime() - t0, 200u);
	EXPECT_LT(tev_get_evtime() - t0, 1500u);
}

TEST_F(Schedule, SameMomentKeepsOrderAndLaterFirst)
{
	EXPECT_EQ(run_lines({"Schedule 300 Echo third", "Schedule 0 Echo first", "Schedule 0 Echo second",
			      "Schedule -50 Echo negative counts as 0"}),
		"");
	EXPECT_EQ(squeue_get_next_ms(), 0);
	std::string out = run_scheduler_until([](const std::string &o) { return o.find("third") != std::string::npos; });
	EXPECT_EQ(out, echo_line("first") + echo_line("second") + echo_line("negative counts as 0") + echo_line("third"));
}

TEST_F(Schedule, AutomaticIdsCountDownAndDescheduleTakesTheLast)
{
	int next = variable("schedule.next");

	ASSERT_LT(next, 0);
	run_lines({"Schedule 100000 Echo one", "Schedule 100000 Echo two"});
	EXPECT_EQ(variable("schedule.last"), next - 1);
	EXPECT_EQ(variable("schedule.next"), next - 2);
	// without an id the last scheduled command goes; the first stays queued
	run_line("Deschedule");
	EXPECT_GE(squeue_get_next_ms(), 0);
	run_line("Deschedule " + std::to_string(next));
	EXPECT_EQ(squeue_get_next_ms(), -1);
}

TEST_F(Schedule, IdsInAnyBase)
{
	struct
	{
		const char *schedule;
		int id;
		const char *deschedule;
	} cases[] = {
		{"Schedule 100000 0x10 Echo hex", 16, "Deschedule 16"},
		{"Schedule 100000 010 Echo octal", 8, "Deschedule 8"},
		{"Schedule 100000 12 Echo decimal", 12, "Deschedule 0xc"},
		{"Schedule Periodic 100000 7 Echo periodic", 7, "deschedule 07"},
	};

	for (const auto &c : cases)
	{
		run_line(c.schedule);
		EXPECT_EQ(variable("schedule.last"), c.id) << c.schedule;
		EXPECT_GE(squeue_get_next_ms(), 0) << c.schedule;
		run_line(c.deschedule);
		EXPECT_EQ(squeue_get_next_ms(), -1) << c.deschedule;
	}
	// an id that is not queued changes nothing
	run_line("Schedule 100000 3 Echo stays");
	run_line("Deschedule 4");
	EXPECT_GE(squeue_get_next_ms(), 0);
	run_line("Deschedule 3");
}

TEST_F(Schedule, PeriodicTicksUntilDescheduled)
{
	run_line("Schedule Periodic 100 5 Echo tick");
	std::string out = run_scheduler_until([](const std::string &o) { return count_of(o, "tick") >= 3; });
	EXPECT_EQ(out, echo_line("tick") + echo_line("tick") + echo_line("tick"));
	// still queued for the next period, until it is descheduled
	EXPECT_GT(squeue_get_next_ms(), 0);
	run_line("Deschedule 5");
	EXPECT_EQ(squeue_get_next_ms(), -1);
}

TEST_F(Schedule, PeriodicWithDelayZeroRunsOnce)
{
	run_line("Schedule periodic 0 Echo once");
	EXPECT_EQ(run_scheduler_until([](const std::string &) { return false; }, 1000), echo_line("once"));
}

TEST_F(Schedule, CommandsScheduledByAScheduledCommandRunInALaterPass)
{
	run_line("Schedule 0 Schedule 0 Echo inner");
	testing::internal::CaptureStderr();
	squeue_execute();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(squeue_get_next_ms(), 0);
	testing::internal::CaptureStderr();
	squeue_execute();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), echo_line("inner"));
}

TEST_F(Schedule, ACommandDeschedulingOthersDuringThePass)
{
	// the first command removes the second, which is due in the same pass
	run_lines({"Schedule 0 Deschedule 21", "Schedule 0 21 Echo removed", "Schedule 0 Echo kept"});
	EXPECT_EQ(run_scheduler_until([](const std::string &) { return false; }, 1000), echo_line("kept"));
}

TEST_F(Schedule, APeriodicCommandThatDeschedulesItselfStops)
{
	run_lines({"AddToFunc SelfStop", "+ I Echo last tick", "+ I Deschedule 9"});
	run_line("Schedule Periodic 10 9 Function SelfStop");
	std::string out = run_scheduler_until([](const std::string &) { return false; }, 1000);
	EXPECT_EQ(out, echo_line("last tick"));
	run_line("DestroyFunc SelfStop");
}

// A late pass runs the periodic command and then, in the same pass, the Deschedule due after it: the
// command's next run, queued during that pass, goes too.
TEST_F(Schedule, ADescheduleInTheSamePassStopsAPeriodicCommandThatJustRan)
{
	run_line("Schedule Periodic 20 8 Echo tick");
	run_line("Schedule 20 Deschedule 8");
	std::string out = run_scheduler_until([](const std::string &) { return false; }, 500);
	EXPECT_EQ(out, echo_line("tick"));
}

TEST_F(Schedule, TheCommandRunsForItsWindowWhileTheWindowExists)
{
	TarqWindow *fw = cmdservices_test::make_record("scheduled", 100, 100, 50, 50);
	char id[32];

	snprintf(id, sizeof(id), "0x%lx", fw->wins.client);
	// "$$" survives the expansion of the Schedule line, so $[w.id] is expanded when the command runs
	run_line("Schedule 0 Echo window $$[w.id]", fw);
	EXPECT_EQ(run_scheduler_until([](const std::string &) { return false; }, 1000),
		echo_line(std::string("window ") + id));
	run_line("Schedule 0 Echo window $$[w.id]", fw);
	cmdservices_test::destroy_record(fw);
	std::string out = run_scheduler_until([](const std::string &) { return false; }, 1000);
	EXPECT_EQ(out.find(id), std::string::npos) << out;
	EXPECT_NE(out.find("[tarq][Echo]: window"), std::string::npos) << out;
}

TEST_F(Schedule, BadLines)
{
	EXPECT_EQ(run_line("Schedule"), error_line("CMD_Schedule", "Requires time to schedule as argument"));
	EXPECT_EQ(run_line("Schedule soon Echo x"), error_line("CMD_Schedule", "Requires time to schedule as argument"));
	EXPECT_EQ(run_line("Schedule Periodic"), error_line("CMD_Schedule", "Requires time to schedule as argument"));
	EXPECT_EQ(run_line("Schedule 10x Echo x"), error_line("CMD_Schedule", "Requires time to schedule as argument"));
	// an empty command is not queued, with or without an id
	EXPECT_EQ(run_line("Schedule 100"), "");
	EXPECT_EQ(run_line("Schedule 100 42"), "");
	EXPECT_EQ(squeue_get_next_ms(), -1);
	// descheduling from an empty queue does nothing
	EXPECT_EQ(run_line("Deschedule 42"), "");
}
