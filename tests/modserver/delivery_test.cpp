// Delivery to modules: masks, synchronous modules and their timeouts, the no-grab mask, blocked pipes, KillModule, ModuleSynchronous and the lists of running and dropped modules.
#include "wm_harness.h"

#include "builtin_defaults.h"
#include "events.h"

#include <chrono>

#include <X11/Xatom.h>

using namespace wm_test;

namespace {

// Ends every wait of the window manager after a few seconds, so that a wait
// that repeats itself shows up as a failure instead of a hang.
struct Watchdog
{
	explicit Watchdog(unsigned seconds)
	{
		signal(SIGALRM, tarqSetTerminate);
		alarm(seconds);
	}
	~Watchdog()
	{
		alarm(0);
		signal(SIGALRM, SIG_DFL);
		isTerminated = 0;
	}
};

} // namespace

TEST(MessageMask, ExtendedValuesInEitherFormSetTheSecondWord)
{
	struct Case
	{
		unsigned long value;
		unsigned long m1;
		unsigned long m2;
	} cases[] = {
		{2147483649UL, 0x55, 1},
		{18446744071562067969UL, 0x55, 1},
		{0x7fffffffUL, 0x7fffffff, 0x66},
		{0, 0, 0x66},
	};
	for (const Case &c : cases)
	{
		msg_masks_t mask;
		msg_mask_set(&mask, 0x55, 0x66);
		set_message_mask(&mask, c.value);
		EXPECT_EQ(mask.m1, c.m1) << c.value;
		EXPECT_EQ(mask.m2, c.m2) << c.value;
	}
}

TEST_F(ModServer, SetMaskCommandsActOnTheSendingModuleOnly)
{
	tmodule *m = wm.start("M");
	wm.run_as(m, "SET_MASK 4194304");
	EXPECT_EQ(m->xPipeMask.m1, 4194304UL);
	wm.run_as(m, "SET_MASK 18446744071562067984");
	EXPECT_EQ(m->xPipeMask.m1, 4194304UL);
	EXPECT_EQ(m->xPipeMask.m2, 0x10UL);
	wm.run_as(m, "SET_SYNC_MASK 2");
	wm.run_as(m, "SET_NOGRAB_MASK 2147483650");
	EXPECT_EQ(m->xSyncMask.m1, 2UL);
	EXPECT_EQ(m->xNoGrabMask.m2, 2UL);
	wm.run_as(m, "SET_MASK foo");
	EXPECT_EQ(m->xPipeMask.m1, 0UL);
	wm.run_as(m, "SET_SYNC_MASK");
	EXPECT_EQ(m->xSyncMask.m1, 0UL);
	// From the configuration (no module) the commands do nothing.
	wm.run("SET_NOGRAB_MASK 7");
	EXPECT_EQ(m->xNoGrabMask.m1, 0UL);
}

TEST_F(ModServer, SetMaskZeroStopsAllBasicPackets)
{
	wm.start("Z", "SET_MASK 0\nSend_Reply masked\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "Z", "masked"); }));
	wm.run("SendToModule Z dropped");
	wm.run("SendToModule Z dropped too");
	SendPacket(module_list->module, M_NEW_DESK, 1, 0UL);
	wm.run_as(module_list->module, "Send_Reply after");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "Z", "after"); }));
	for (const Packet &p : wm.packets_of("Z"))
	{
		EXPECT_GE(p.type, 0x80000000UL) << std::hex << p.type;
	}
}

TEST_F(ModServer, SynchronousModuleThatUnlocksKeepsTheWindowManagerGoing)
{
	tmodule *m = wm.start("U", "@unlock\nSET_SYNC_MASK 4194304\nSend_Reply armed\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "U", "armed"); }));
	auto t0 = std::chrono::steady_clock::now();
	for (int i = 0; i < 3; i++)
	{
		SendName(m, M_STRING, 0, 0, 0, "sync");
	}
	// Each packet was waited for until its NOP UNLOCK came back.
	EXPECT_LT(seconds_since(t0), 1.5);
	EXPECT_EQ(tqueue_get_length(&m->xpipeQueue), 0u);
	EXPECT_EQ(module_list_len(&module_list), 1);
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("U", M_STRING).size() == 3; }));
}

TEST_F(ModServer, SynchronousModuleThatNeverUnlocksIsDroppedAfterTheTimeout)
{
	moduleTimeout = 1;
	wm.start("B");
	// M_ERROR in the sync mask too: the error about this module must not wait on it again.
	wm.start("S", "SET_SYNC_MASK 4325376\nSend_Reply armed\n@wait ffffffff80000010\n@hang\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "S", "armed"); }));
	testing::internal::CaptureStderr();
	auto t0 = std::chrono::steady_clock::now();
	{
		Watchdog dog(6);
		wm.run("SendToModule S wake up");
	}
	double took = seconds_since(t0);
	std::string err = testing::internal::GetCapturedStderr();
	std::string msg = "[tarq][PositiveWrite]: <<ERROR>> Failed to read descriptor from '" + pktlog_path() +
		" S':\n- data available=N\n- terminate signal=N\n\n";
	EXPECT_EQ(err, msg);
	EXPECT_EQ(count_of(err, "Failed to read descriptor"), 1u);
	EXPECT_GT(took, 0.9);
	EXPECT_LT(took, 2.5);
	EXPECT_EQ(module_list_len(&module_list), 1);
	EXPECT_EQ(module_list_len(&death_row), 1);

	// The window manager answers again; the other module got the error.
	wm.run("SendToModule B hello");
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("B", M_STRING).empty(); }));
	auto errors = wm.packets_of("B", M_ERROR);
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0].text(), msg);
	EXPECT_TRUE(wm.wait_until([&] { return wm.has_line("S", "eof"); }));
}

TEST_F(ModServer, WhileGrabbedSyncPacketsAreQueuedOrDroppedByTheNoGrabMask)
{
	tmodule *m = wm.start("G", "SET_SYNC_MASK 4195328\nSET_NOGRAB_MASK 1024\nSend_Reply armed\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "G", "armed"); }));
	int saved = myxgrabcount;
	myxgrabcount = 1;
	auto t0 = std::chrono::steady_clock::now();
	SendName(m, M_STRING, 0, 0, 0, "queued, not waited for");
	SendName(m, M_WINDOW_NAME, 0, 0, 0, "dropped");
	myxgrabcount = saved;
	EXPECT_LT(seconds_since(t0), 0.5);
	EXPECT_EQ(tqueue_get_length(&m->xpipeQueue), 1u);
	FlushMessageQueue(m);
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("G", M_STRING).empty(); }));
	EXPECT_TRUE(wm.packets_of("G", M_WINDOW_NAME).empty());
}

TEST_F(ModServer, BlockedPipeDropsTheModuleOnceAfterTheTimeout)
{
	moduleTimeout = 1;
	// The module reads nothing; M_ERROR is in its sync mask, so a broadcast of
	// the failure to it would block on its full pipe again.
	tmodule *m = wm.start("H", "SET_SYNC_MASK 131072\nSend_Reply armed\n@wait ffffffff80000010\n@hang\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "H", "armed"); }));
	std::string big(1900, 'z');
	testing::internal::CaptureStderr();
	auto t0 = std::chrono::steady_clock::now();
	{
		Watchdog dog(6);
		// writing never waits: what the pipe does not take stays queued
		for (int i = 0; i < 200 && module_list_len(&module_list) > 0; i++)
		{
			SendName(m, M_STRING, 0, 0, 0, big.c_str());
			FlushMessageQueue(m);
		}
		EXPECT_LT(seconds_since(t0), 0.5);
		EXPECT_EQ(module_list_len(&module_list), 1);
		EXPECT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 0; }, 5000));
	}
	double took = seconds_since(t0);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(module_list_len(&module_list), 0);
	// the module clock counts whole milliseconds (see ModulesThatStopReadingHoldUpNobody)
	EXPECT_GE(took, 1.0 - 0.001);
	EXPECT_EQ(count_of(err, "Failed to write descriptor to '" + pktlog_path() +
			" H':\n- select rc=0\n- terminate signal=N\n"),
		1u)
		<< err;
	EXPECT_LT(took, 2.5);
}

TEST_F(ModServer, ModuleThatHasEndedStillHasItsLastCommandsRun)
{
	// The module sends two commands and exits once it got a string; a packet queued to it afterwards fails
	// with a broken pipe while both commands still wait in its read pipe.
	unsetenv("ENDED_ONE");
	unsetenv("ENDED_TWO");
	tmodule *m = wm.start("E", "@wait 400000\nSetEnv ENDED_ONE 1\nSetEnv ENDED_TWO 2\n@exit\n");
	ASSERT_NE(m, nullptr);
	std::vector<std::string> log = wm.log_of("E");
	ASSERT_FALSE(log.empty());
	ASSERT_EQ(log[0].rfind("pid ", 0), 0u);
	pid_t pid = (pid_t)atol(log[0].c_str() + 4);
	SendName(m, M_STRING, 0, 0, 0, "go");
	FlushMessageQueue(m);
	ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
	SendName(m, M_STRING, 0, 0, 0, "too late");
	FlushMessageQueue(m);
	EXPECT_EQ(module_list_len(&module_list), 1);
	// the commands run, then the end of the pipe drops the module
	EXPECT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 0; }));
	EXPECT_STREQ(getenv("ENDED_ONE"), "1");
	EXPECT_STREQ(getenv("ENDED_TWO"), "2");
	EXPECT_EQ(death_row, nullptr);
}

TEST_F(ModServer, CommandsQueuedByAModalLoopRunBeforeTheEventLoopWaits)
{
	// A modal loop reads module commands into the queue without running them; the event loop must run them
	// before it blocks, not when some later input arrives.
	unsetenv("QUEUED_RUN");
	tmodule *m = wm.start("Q", "@wait 400000\nSetEnv QUEUED_RUN 1\n");
	ASSERT_NE(m, nullptr);
	SendName(m, M_STRING, 0, 0, 0, "go");
	FlushMessageQueue(m);
	fd_set in;
	FD_ZERO(&in);
	FD_SET(m->xreadPipe, &in);
	struct timeval guard = {10, 0};
	ASSERT_EQ(select(m->xreadPipe + 1, &in, nullptr, nullptr, &guard), 1);
	module_input_enqueue(module_receive(m));
	ASSERT_EQ(getenv("QUEUED_RUN"), nullptr);
	XSync(dpy, True);
	int in_startup = fTarqInStartup;
	fTarqInStartup = 0;
	{
		// nothing else arrives: the watchdog ends the wait
		Watchdog dog(1);
		XEvent ev;
		while (!isTerminated && getenv("QUEUED_RUN") == nullptr)
		{
			My_XNextEvent(dpy, &ev);
		}
	}
	fTarqInStartup = in_startup;
	EXPECT_STREQ(getenv("QUEUED_RUN"), "1");
}

// X events that keep coming never let the event loop wait, and the modules must not wait with it: a packet
// queued for a module reaches it while the X queue is never empty.
TEST_F(ModServer, ModulesAreServedWhileXEventsKeepComing)
{
	tmodule *m = wm.start("X");
	ASSERT_NE(m, nullptr);
	Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
	XSelectInput(dpy, w, PropertyChangeMask);
	Atom a = XInternAtom(dpy, "_TEST_EVENT_FLOOD", False);
	// the reply of the sync comes after the events of the changes: all of them are in Xlib's queue then
	auto refill = [&] {
		for (int i = 0; i < 2000; i++)
		{
			XChangeProperty(dpy, w, a, XA_STRING, 8, PropModeReplace, (unsigned char *)"x", 1);
		}
		XSync(dpy, False);
	};
	refill();
	SendName(m, M_STRING, 0, 0, 0, "go");
	ASSERT_GT(m->xqueueBytes, 0);
	int in_startup = fTarqInStartup;
	fTarqInStartup = 0;
	auto t0 = std::chrono::steady_clock::now();
	// a guard only: the loop ends once the packet is written, which a sanitizer build on a busy machine took
	// more than the five seconds this once allowed to reach
	while (m->xqueueBytes > 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
	{
		if (QLength(dpy) < 1000)
		{
			refill();
		}
		XEvent ev;
		My_XNextEvent(dpy, &ev);
	}
	fTarqInStartup = in_startup;
	// written to the pipe while events were still queued
	EXPECT_EQ(m->xqueueBytes, 0);
	EXPECT_GT(QLength(dpy), 0);
	EXPECT_TRUE(wm.wait_until([&] { return !wm.packets_of("X", M_STRING).empty(); }));
	XDestroyWindow(dpy, w);
	XSync(dpy, True);
}

// While the event loop works through a flood of X events, a module busy with work of its own (it reads nothing
// for longer than the module timeout) is behind by tarq's doing: it stays and gets every packet in order once it
// reads again. A module that reads nothing at all is dropped when its queue reaches the limit, with the limit's
// message, and by nothing else.
TEST_F(ModServer, DuringAnEventFloodOnlyTheQueueLimitDropsAModule)
{
	moduleTimeout = 1;
	long long saved_limit = moduleQueueLimit;
	moduleQueueLimit = 256 * 1024;
	char wait_line[64];
	snprintf(wait_line, sizeof(wait_line), "@wait %lx\n@sleep 2500\n", (unsigned long)M_STRING);
	tmodule *ok = wm.start("Ok");
	tmodule *slow = wm.start("Slow", wait_line);
	tmodule *never = wm.start("Never", "@hang\n");
	ASSERT_NE(ok, nullptr);
	ASSERT_NE(slow, nullptr);
	ASSERT_NE(never, nullptr);
	SendName(slow, M_STRING, 0, 0, 0, "busy from now");
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("Slow", M_STRING).size() == 1; }));

	Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
	XSelectInput(dpy, w, PropertyChangeMask);
	Atom a = XInternAtom(dpy, "_TEST_EVENT_FLOOD", False);
	auto refill = [&] {
		for (int i = 0; i < 2000; i++)
		{
			XChangeProperty(dpy, w, a, XA_STRING, 8, PropModeReplace, (unsigned char *)"x", 1);
		}
		XSync(dpy, False);
	};
	auto running = [](tmodule *m) {
		for (tmodule_store *n = module_list; n != nullptr; n = n->next)
		{
			if (n->module == m)
			{
				return true;
			}
		}
		return false;
	};
	const int slow_packets = 100;
	std::string pad(1900, 'z');
	// far more than the slow module's pipe holds, well within the limit
	for (int i = 0; i < slow_packets; i++)
	{
		SendName(slow, M_STRING, 0, 0, 0, (std::to_string(i) + " " + pad).c_str());
	}
	testing::internal::CaptureStderr();
	refill();
	int in_startup = fTarqInStartup;
	fTarqInStartup = 0;
	auto t0 = std::chrono::steady_clock::now();
	long long last_ms = 0;
	size_t slow_got = 0;
	// a guard only: the loop ends once the module that reads nothing is gone and the slow one has all; a sanitizer
	// build with twice the cores in tests and every core busy once took more than 20 s to get there
	while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
	{
		if (QLength(dpy) < 1000)
		{
			refill();
		}
		// the other modules keep getting packets, as they do in a storm
		long long now = module_clock_ms();
		if (now - last_ms >= 10)
		{
			last_ms = now;
			SendName(ok, M_STRING, 0, 0, 0, "tick");
			if (running(never))
			{
				SendName(never, M_STRING, 0, 0, 0, pad.c_str());
			}
			wm.drain_log();
			slow_got = wm.packets_of("Slow", M_STRING).size();
			if (slow_got == slow_packets + 1 && !running(never))
			{
				break;
			}
		}
		XEvent ev;
		My_XNextEvent(dpy, &ev);
	}
	fTarqInStartup = in_startup;
	EXPECT_GT(QLength(dpy), 0);
	std::string err = testing::internal::GetCapturedStderr();
	moduleQueueLimit = saved_limit;
	XDestroyWindow(dpy, w);
	XSync(dpy, True);
	EXPECT_TRUE(running(ok));
	EXPECT_TRUE(running(slow));
	EXPECT_FALSE(running(never));
	EXPECT_EQ(count_of(err, "Failed to write descriptor"), 0u) << err;
	EXPECT_EQ(count_of(err, "[tarq][PositiveWrite]: <<ERROR>> Module '" + pktlog_path() + " Never' reads no packets: "),
		1u)
		<< err;
	EXPECT_EQ(count_of(err, "reads no packets"), 1u) << err;
	std::vector<Packet> got = wm.packets_of("Slow", M_STRING);
	ASSERT_EQ(got.size(), (size_t)slow_packets + 1);
	for (int i = 0; i < slow_packets; i++)
	{
		std::string text = got[(size_t)i + 1].text();
		EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(i));
	}
}

// A storm sends a module more than it reads: a module that still reads, however slowly, is never dropped, its
// queue grows past the limit and it gets every packet in order; one that reads nothing is dropped at the limit
// once it has read nothing for the module timeout, and not before. The event loop is busy meanwhile, as in a
// storm, so no stall drops either.
TEST_F(ModServer, TheQueueLimitDropsOnlyAModuleThatReadsNothingForTheTimeout)
{
	moduleTimeout = 1;
	long long saved_limit = moduleQueueLimit;
	moduleQueueLimit = 64 * 1024;
	tmodule *slow = wm.start("Slow", "@trickle 4\n");
	tmodule *never = wm.start("Never", "@hang\n");
	ASSERT_NE(slow, nullptr);
	ASSERT_NE(never, nullptr);
	auto running = [](tmodule *m) {
		for (tmodule_store *n = module_list; n != nullptr; n = n->next)
		{
			if (n->module == m)
			{
				return true;
			}
		}
		return false;
	};
	std::string pad(1900, 'z');
	testing::internal::CaptureStderr();
	module_loop_busy(true);
	long long t0 = module_clock_ms();
	long long dropped_after = -1;
	long long most = 0;
	int sent = 0;
	// twice as fast as the slow module reads, for three timeouts
	while (module_clock_ms() - t0 < 3000 && running(slow))
	{
		SendName(slow, M_STRING, 0, 0, 0, (std::to_string(sent++) + " " + pad).c_str());
		if (running(never))
		{
			SendName(never, M_STRING, 0, 0, 0, pad.c_str());
		}
		else if (dropped_after < 0)
		{
			dropped_after = module_clock_ms() - t0;
		}
		most = std::max(most, slow->xqueueBytes);
		FlushAllMessageQueues();
		wm.drain_log();
		usleep(2000);
	}
	module_loop_busy(false);
	bool slow_stayed = running(slow);
	bool all = slow_stayed &&
		wm.wait_until([&] { return wm.packets_of("Slow", M_STRING).size() == (size_t)sent; }, 60000);
	std::string err = testing::internal::GetCapturedStderr();
	moduleQueueLimit = saved_limit;
	ASSERT_TRUE(slow_stayed) << err;
	EXPECT_GT(most, 64 * 1024) << "the slow module never lagged past the limit";
	EXPECT_FALSE(running(never));
	EXPECT_GE(dropped_after, 1000) << "dropped before it had read nothing for the module timeout";
	EXPECT_EQ(count_of(err, "[tarq][PositiveWrite]: <<ERROR>> Module '" + pktlog_path() + " Never' reads no packets: "),
		1u)
		<< err;
	EXPECT_EQ(count_of(err, "reads no packets"), 1u) << err;
	EXPECT_EQ(count_of(err, "Failed to write descriptor"), 0u) << err;
	ASSERT_TRUE(all) << wm.packets_of("Slow", M_STRING).size() << " of " << sent;
	std::vector<Packet> got = wm.packets_of("Slow", M_STRING);
	for (int i = 0; i < sent; i++)
	{
		std::string text = got[(size_t)i].text();
		ASSERT_EQ(text.substr(0, text.find(' ')), std::to_string(i));
	}
}

TEST_F(ModServer, KillModuleByNameAndAlias)
{
	struct Case
	{
		const char *command;
		std::vector<std::string> left;
	} cases[] = {
		{"KillModule pktlog", {"K1", "K2", "noalias"}},
		{"KillModule */pktlog K1", {"K2", "noalias"}},
		{"KillModule */pkt* K?", {"noalias"}},
		{"KillModule */pktlog", {}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.command);
		wm.reset();
		wm.start("K1");
		wm.start("K2");
		wm.start("noalias");
		// "noalias" is an alias too; make one module without any.
		free(module_list->module->xalias);
		module_list->module->xalias = nullptr;
		free(module_list->module->xname);
		module_list->module->xname = strdup((pktlog_path()).c_str());
		wm.run(c.command);
		std::vector<std::string> left;
		tmodule_list_itr itr;
		module_list_itr_init(&itr);
		while (tmodule *m = module_list_itr_next(&itr))
		{
			left.push_back(m->xalias ? m->xalias : "noalias");
		}
		std::vector<std::string> expected(c.left.rbegin(), c.left.rend());
		EXPECT_EQ(left, expected);
	}
}

TEST_F(ModServer, DroppedModulesStayValidUntilCleanup)
{
	tmodule *a = module_alloc();
	tmodule *b = module_alloc();
	tmodule *c = module_alloc();
	module_list_insert(a, &module_list);
	module_list_insert(b, &module_list);
	module_list_insert(c, &module_list);
	// Broadcast order: newest first.
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	EXPECT_EQ(module_list_itr_next(&itr), c);
	// Dropping the next module during the walk skips it; the walk goes on.
	module_kill(b);
	EXPECT_EQ(module_list_itr_next(&itr), a);
	EXPECT_EQ(module_list_itr_next(&itr), nullptr);
	EXPECT_EQ(module_list_len(&module_list), 2);
	EXPECT_EQ(module_list_len(&death_row), 1);
	EXPECT_EQ(death_row->module, b);
	module_kill(b);
	EXPECT_EQ(module_list_len(&death_row), 1);
	EXPECT_EQ(module_list_remove(b, &module_list), nullptr);
	EXPECT_EQ(module_list_remove(nullptr, &module_list), nullptr);
	module_cleanup();
	EXPECT_EQ(death_row, nullptr);
}

TEST_F(ModServer, ModuleSynchronousWaitsForTheExpectedText)
{
	testing::internal::CaptureStderr();
	wm.run("ModuleSynchronous Timeout 0 " + pktlog_path() + " never");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tarq][executeModuleSync]: <<ERROR>> illegal timeout\n");
	EXPECT_EQ(module_list, nullptr);

	auto t0 = std::chrono::steady_clock::now();
	std::string script = wm.script("Sync", "Send_Reply early\nreADY now\nSend_Reply late\n");
	wm.run("ModuleSynchronous Expect Ready Timeout 5 " + pktlog_path() + " Sync " + script);
	EXPECT_LT(seconds_since(t0), 4.0);
	ASSERT_NE(module_list, nullptr);
	// The command before the expected text ran during the wait; the one after it runs from the loop.
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "Sync", "early"); }));
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "Sync", "late"); }));

	// Without Expect the module's start-up notice ends the wait.
	script = wm.script("Sync2", "NOP FINISHED STARTUP\n");
	t0 = std::chrono::steady_clock::now();
	wm.run("ModuleSynchronous " + pktlog_path() + " Sync2 " + script);
	EXPECT_LT(seconds_since(t0), 4.0);
	EXPECT_EQ(module_list_len(&module_list), 2);
}

TEST_F(ModServer, ModuleSynchronousTimeoutEndsTheWait)
{
	auto t0 = std::chrono::steady_clock::now();
	std::string script = wm.script("Slow", "@hang\n");
	wm.run("ModuleSynchronous Timeout 1 " + pktlog_path() + " Slow " + script);
	double took = seconds_since(t0);
	EXPECT_GE(took, 0.9);
	EXPECT_LT(took, 3.0);
	EXPECT_EQ(module_list_len(&module_list), 1);
}

// Packets still queued for a module that has not read them: a later packet of a window's state (configuration,
// names) takes the place of the unwritten one of the same window, any other packet about the window keeps what
// is before it, and a window added and destroyed before the module read a word of it is never told.
TEST_F(ModServer, QueuedWindowStateGivesWayToALaterOne)
{
	// client, frame and identity words of two windows, and of a window that has A's recycled identity
	const unsigned long A[] = {0x100, 0x101, 0xa}, B[] = {0x200, 0x201, 0xb}, C[] = {0x300, 0x301, 0xa};
	struct Send
	{
		unsigned long type;
		const unsigned long *win;
		unsigned long mark;
	};
	struct Case
	{
		const char *what;
		std::vector<Send> sends;
		bool is_first_written; // the first packet is written before the others are queued
		std::vector<Send> received;
	} cases[] = {
		{"moves of one window", {{M_CONFIGURE_WINDOW, A, 1}, {M_CONFIGURE_WINDOW, A, 2}, {M_CONFIGURE_WINDOW, A, 3}},
			false, {{M_CONFIGURE_WINDOW, A, 3}}},
		{"a name in the place of the first",
			{{M_WINDOW_NAME, A, 1}, {M_VISIBLE_NAME, A, 1}, {M_WINDOW_NAME, A, 2}, {M_CONFIGURE_WINDOW, B, 1}}, false,
			{{M_WINDOW_NAME, A, 2}, {M_VISIBLE_NAME, A, 1}, {M_CONFIGURE_WINDOW, B, 1}}},
		{"two windows", {{M_CONFIGURE_WINDOW, A, 1}, {M_CONFIGURE_WINDOW, B, 1}, {M_CONFIGURE_WINDOW, A, 2}}, false,
			{{M_CONFIGURE_WINDOW, A, 2}, {M_CONFIGURE_WINDOW, B, 1}}},
		{"nothing moves across an iconify",
			{{M_CONFIGURE_WINDOW, A, 1}, {M_ICONIFY, A, 1}, {M_CONFIGURE_WINDOW, A, 2}, {M_CONFIGURE_WINDOW, A, 3}},
			false, {{M_CONFIGURE_WINDOW, A, 1}, {M_ICONIFY, A, 1}, {M_CONFIGURE_WINDOW, A, 3}}},
		{"a recycled identity is another window", {{M_WINDOW_NAME, A, 1}, {M_WINDOW_NAME, C, 2}}, false,
			{{M_WINDOW_NAME, A, 1}, {M_WINDOW_NAME, C, 2}}},
		{"added and destroyed unseen",
			{{M_CONFIGURE_WINDOW, B, 1}, {M_ADD_WINDOW, A, 1}, {M_WINDOW_NAME, A, 1}, {M_CONFIGURE_WINDOW, B, 2},
				{M_MAP, A, 1}, {M_DESTROY_WINDOW, A, 1}},
			false, {{M_CONFIGURE_WINDOW, B, 2}}},
		{"a window the module knows is destroyed in order",
			{{M_ADD_WINDOW, A, 1}, {M_WINDOW_NAME, A, 1}, {M_WINDOW_NAME, A, 2}, {M_DESTROY_WINDOW, A, 1}}, true,
			{{M_ADD_WINDOW, A, 1}, {M_WINDOW_NAME, A, 2}, {M_DESTROY_WINDOW, A, 1}}},
		{"a written state is not replaced", {{M_CONFIGURE_WINDOW, A, 1}, {M_CONFIGURE_WINDOW, A, 2}}, true,
			{{M_CONFIGURE_WINDOW, A, 1}, {M_CONFIGURE_WINDOW, A, 2}}},
	};
	int n = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::string name = "Q" + std::to_string(n++);
		tmodule *m = wm.start(name);
		for (size_t i = 0; i < c.sends.size(); i++)
		{
			const Send &s = c.sends[i];
			SendPacket(m, s.type, 4, s.win[0], s.win[1], s.win[2], s.mark);
			if (i == 0 && c.is_first_written)
			{
				FlushMessageQueue(m);
			}
		}
		// the end: a packet about no window
		SendPacket(m, M_NEW_DESK, 1, 99UL);
		FlushMessageQueue(m);
		ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of(name, M_NEW_DESK).empty(); }));
		std::vector<Packet> got = wm.packets_of(name);
		while (!got.empty() && got.back().type == M_NEW_DESK)
		{
			got.pop_back();
		}
		ASSERT_EQ(got.size(), c.received.size());
		for (size_t i = 0; i < got.size(); i++)
		{
			SCOPED_TRACE(i);
			const Send &want = c.received[i];
			EXPECT_EQ(got[i].type, want.type);
			ASSERT_EQ(got[i].body.size(), 4u);
			EXPECT_EQ(got[i].body[0], want.win[0]);
			EXPECT_EQ(got[i].body[2], want.win[2]);
			EXPECT_EQ(got[i].body[3], want.mark);
		}
	}
}

namespace {

// The write system calls this process has made.
long write_calls()
{
	FILE *f = fopen("/proc/self/io", "r");
	long n = -1;
	char key[32];
	long value;
	while (f != nullptr && fscanf(f, "%31s %ld", key, &value) == 2)
	{
		if (strcmp(key, "syscw:") == 0)
		{
			n = value;
		}
	}
	if (f != nullptr)
	{
		fclose(f);
	}
	return n;
}

} // namespace

TEST_F(ModServer, QueuedPacketsGoOutTogetherWholeAndInOrder)
{
	tmodule *m = wm.start("Q");
	// more than the pipe holds, of many sizes, so that writes end inside packets
	const int N = 400;
	auto text = [](int i) { return std::to_string(i) + std::string((size_t)(i * 37 % 700), (char)('a' + i % 26)); };
	for (int i = 0; i < N; i++)
	{
		SendName(m, M_STRING, 0, 0, 0, text(i).c_str());
	}
	long before = write_calls();
	ASSERT_GE(before, 0);
	FlushMessageQueue(m);
	// one write takes as many packets as the pipe holds (a write per packet made over a hundred before the
	// pipe was full)
	EXPECT_LE(write_calls() - before, 8);
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("Q", M_STRING).size() >= (size_t)N; }));
	std::vector<Packet> got = wm.packets_of("Q", M_STRING);
	ASSERT_EQ(got.size(), (size_t)N);
	for (int i = 0; i < N; i++)
	{
		ASSERT_EQ(got[(size_t)i].text(), text(i)) << i;
	}
	EXPECT_EQ(m->xqueueBytes, 0);
}
