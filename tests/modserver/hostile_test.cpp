// Modules that misbehave: ones that stop reading, write frames in pieces or leave them incomplete, end while their own command waits, or name no program.
#include "wm_harness.h"

#include <sys/stat.h>
#include <time.h>

#include <chrono>

#include <X11/Xutil.h>

#include "TEvent.h"

using namespace wm_test;

namespace {

std::string write_failure(const std::string &who)
{
	return "Failed to write descriptor to '" + pktlog_path() + " " + who +
		"':\n- select rc=0\n- terminate signal=N\n";
}

// The processor time this thread has used.
double cpu_seconds()
{
	struct timespec ts;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

} // namespace

TEST_F(ModServer, ModulesThatStopReadingHoldUpNobody)
{
	// Long enough that the reading module is served well before the stuck ones time out, on a busy
	// machine too: until then all four are there.
	moduleTimeout = 10;
	const char *stuck[] = {"S1", "S2", "S3"};
	for (const char *name : stuck)
	{
		wm.start(name, "Send_Reply armed\n@wait ffffffff80000010\n@hang\n");
		ASSERT_TRUE(wm.wait_until([&] { return replied(wm, name, "armed"); }));
	}
	wm.start("Ok");
	std::string big(1900, 'z');
	testing::internal::CaptureStderr();
	auto t0 = std::chrono::steady_clock::now();
	// far more than the three pipes hold
	for (int i = 0; i < 150; i++)
	{
		BroadcastName(M_STRING, 0, 0, 0, big.c_str());
		FlushAllMessageQueues();
	}
	// a blocking write would wait out the timeout of one stuck module
	EXPECT_LT(seconds_since(t0), moduleTimeout);
	EXPECT_EQ(module_list_len(&module_list), 4);
	// the module that reads gets everything while the others are still there
	int running_then = 0;
	EXPECT_TRUE(wm.wait_until([&] {
		running_then = module_list_len(&module_list);
		return wm.packets_of("Ok", M_STRING).size() == 150 || running_then < 4;
	}, 30000));
	EXPECT_EQ(running_then, 4);
	EXPECT_EQ(wm.packets_of("Ok", M_STRING).size(), 150u);
	// each of the others is dropped once its queue has not moved for the timeout
	EXPECT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 1; }, 30000));
	double took = seconds_since(t0);
	std::string err = testing::internal::GetCapturedStderr();
	// tarq's module clock counts whole milliseconds: a stall it measures may be short of the timeout by part of one
	EXPECT_GE(took, moduleTimeout - 0.001);
	EXPECT_LT(took, moduleTimeout + 5);
	for (const char *name : stuck)
	{
		EXPECT_EQ(count_of(err, write_failure(name)), 1u) << err;
	}
	wm.run("SendToModule Ok still-here");
	EXPECT_TRUE(wm.wait_until([&] { return wm.packets_of("Ok", M_STRING).size() == 151; }));
}

TEST_F(ModServer, FramesWrittenInPiecesAreReassembled)
{
	testing::internal::CaptureStderr();
	wm.start("P", "@pieces 30 Send_Reply first\nSend_Reply second\n@pieces 0 Send_Reply third\n");
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("P", MX_REPLY).size() == 3; }));
	auto got = wm.packets_of("P", MX_REPLY);
	EXPECT_EQ(got[0].text(), "first");
	EXPECT_EQ(got[1].text(), "second");
	EXPECT_EQ(got[2].text(), "third");
	EXPECT_EQ(module_list_len(&module_list), 1);

	// a synchronous module whose answers come in pieces is waited for, not dropped
	tmodule *m = wm.start("U", "@unlock pieces\nSET_SYNC_MASK 4194304\nSend_Reply armed\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "U", "armed"); }));
	for (int i = 0; i < 3; i++)
	{
		SendName(m, M_STRING, 0, 0, 0, "sync");
		EXPECT_EQ(module_list_len(&module_list), 2);
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ModServer, FramesLeftIncompleteDropTheModuleAfterTheTimeout)
{
	moduleTimeout = 1;
	const size_t w = sizeof(unsigned long);
	struct Case
	{
		const char *name;
		size_t bytes;
		const char *message; // printf format taking the module's address
	} cases[] = {
		{"InWindow", w / 2, nullptr},
		{"InSize", w + 3, "Fail to read command size (Module: %p, read: 3, size: 8)"},
		{"InText", 2 * w + 4, "Fail to read command (Module: %p, read: 4, size: 10)"},
		{"InCont", 3 * w + 10 - 3, "Module %p, Size Problems (read: 5, size: 8)"},
	};
	std::vector<tmodule *> modules;
	testing::internal::CaptureStderr();
	for (const Case &c : cases)
	{
		modules.push_back(wm.start(c.name, "@cut " + std::to_string(c.bytes) + " Send_Reply\n"));
	}
	ASSERT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 0; }, 30000));
	std::string err = testing::internal::GetCapturedStderr();
	size_t messages = 0;
	for (size_t i = 0; i < modules.size(); i++)
	{
		if (cases[i].message == nullptr)
		{
			continue;
		}
		char line[256];
		snprintf(line, sizeof(line), cases[i].message, (void *)modules[i]);
		EXPECT_EQ(count_of(err, std::string("[tarq][module_receive]: <<ERROR>> ") + line + "\n"), 1u)
			<< cases[i].name << "\n"
			<< err;
		messages++;
	}
	EXPECT_EQ(count_of(err, "\n"), messages) << err;
}

TEST_F(ModServer, ModuleThatEndsDuringItsOwnWaitStillGetsTheReply)
{
	// Wait ends at the next window mapped on the root; the module's last command starts the wait
	// and the module is dropped meanwhile, so its record must outlive the command.
	XWindowAttributes attr;
	XGetWindowAttributes(dpy, Scr.Root, &attr);
	XSelectInput(dpy, Scr.Root, attr.your_event_mask | SubstructureNotifyMask);
	wm.start("WR", "DestroyFunc WR\nAddToFunc WR I Schedule 0 Exec exec xmessage -name uaf-probe -geometry +0+0 probe\n"
		       "+ I Wait\n+ I Send_Reply after-wait\n@last WR\n");
	ASSERT_TRUE(wm.wait_until([&] { return replied(wm, "WR", "after-wait"); }));
	ASSERT_TRUE(wm.wait_until([&] { return wm.has_line("WR", "eof"); }));
	EXPECT_EQ(module_list_len(&module_list), 0);
	EXPECT_EQ(death_row, nullptr);

	// the probe window goes with its client
	Window root_ret;
	Window parent_ret;
	Window *children = nullptr;
	unsigned int n = 0;
	XQueryTree(dpy, Scr.Root, &root_ret, &parent_ret, &children, &n);
	for (unsigned int i = 0; i < n; i++)
	{
		XClassHint hint;
		if (XGetClassHint(dpy, children[i], &hint))
		{
			if (strcmp(hint.res_name, "uaf-probe") == 0)
			{
				XKillClient(dpy, children[i]);
			}
			XFree(hint.res_name);
			XFree(hint.res_class);
		}
	}
	XFree(children);
	XSelectInput(dpy, Scr.Root, attr.your_event_mask);
	XSync(dpy, True);
}

TEST_F(ModServer, PathsThatAreNoProgramStartNothing)
{
	std::string dir = wm.tmpdir + "/DirModule";
	mkdir(dir.c_str(), 0755);
	for (const std::string &path : {std::string("/"), dir})
	{
		testing::internal::CaptureStderr();
		wm.run("Module " + path);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tarq][executeModule]: <<ERROR>> No such module '" +
				path + "' in ModulePath '" + ModulePath + "'\n");
		EXPECT_EQ(module_list, nullptr) << path;
		testing::internal::CaptureStderr();
		EXPECT_EQ(executeModuleDesperate(nullptr, nullptr, (char *)path.c_str()), nullptr);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
	}

	// a file that cannot be executed leaves no record behind either
	std::string broken = wm.tmpdir + "/broken";
	FILE *f = fopen(broken.c_str(), "w");
	fputs("\x7f\x01\x02 not a program\n", f);
	fclose(f);
	chmod(broken.c_str(), 0755);
	testing::internal::CaptureStderr();
	wm.run("Module " + broken);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Execution of module failed: " + broken), std::string::npos) << err;
	EXPECT_EQ(module_list, nullptr);
}

// A module that floods well-framed junk and reads nothing: every line's error message waits for it, so its
// queue would grow without end (the stall timeout never comes while the event loop is busy, as in a storm).
// At the queue limit, once it has read nothing for the module timeout, it is dropped with a message, its queue
// is freed, and a module that reads gets every message meanwhile.
TEST_F(ModServer, AModuleThatFloodsAndNeverReadsIsDroppedAtTheQueueLimit)
{
	long long saved_limit = moduleQueueLimit;
	moduleQueueLimit = 64 * 1024;
	wm.start("Ok");
	std::string junk;
	for (int i = 0; i < 4000; i++)
	{
		junk += "\x7f~zq" + std::to_string(i) + " ;(( \x01\x02 $[\n";
	}
	testing::internal::CaptureStderr();
	tmodule *flood = wm.start("J", junk + "@hang\n");
	module_loop_busy(true);
	long long t0 = module_clock_ms();
	long long most = 0;
	auto running = [&](tmodule *m) {
		for (tmodule_store *n = module_list; n != nullptr; n = n->next)
		{
			if (n->module == m)
			{
				return true;
			}
		}
		return false;
	};
	bool dropped = wm.wait_until([&] {
		if (!running(flood))
		{
			return true;
		}
		most = std::max(most, flood->xqueueBytes);
		return false;
	}, 20000);
	long long took = module_clock_ms() - t0;
	module_loop_busy(false);
	std::string err = testing::internal::GetCapturedStderr();
	moduleQueueLimit = saved_limit;
	ASSERT_TRUE(dropped) << "the flooding module is still running with " << most << " bytes queued";
	EXPECT_GE(took, moduleTimeout * 1000LL);
	EXPECT_GT(most, 64 * 1024);
	std::string head = "[tarq][PositiveWrite]: <<ERROR>> Module '" + pktlog_path() + " J' reads no packets: ";
	size_t at = err.find(head);
	ASSERT_NE(at, std::string::npos) << err.substr(0, 2000);
	EXPECT_NE(err.find(" bytes wait for it, the limit is 65536\n", at), std::string::npos);
	EXPECT_EQ(count_of(err, head), 1u);
	// the reader's queue drains to nothing: nothing of the flood is kept
	ASSERT_TRUE(wm.wait_until([&] {
		return module_list_len(&module_list) == 1 && module_list->module->xqueueBytes == 0 &&
			tqueue_get_length(&module_list->module->xpipeQueue) == 0;
	}));
	EXPECT_GT(wm.packets_of("Ok", M_ERROR).size(), 300u);
}

TEST_F(ModServer, FreeingALongQueueTakesItsLength)
{
	// the queue limit is not what this test is about
	long long saved_limit = moduleQueueLimit;
	moduleQueueLimit = 1LL << 40;
	tmodule *m = wm.start("Q", "@hang\n");
	for (int i = 0; i < 200000; i++)
	{
		SendName(m, M_STRING, 0, 0, 0, "q");
	}
	// The processor time of the teardown, which other work on the machine does not stretch: one that
	// walks the queue per packet takes close to a minute here, a linear one a fraction of a second.
	double t0 = cpu_seconds();
	module_kill_all();
	moduleQueueLimit = saved_limit;
	EXPECT_LT(cpu_seconds() - t0, 10.0);
}
