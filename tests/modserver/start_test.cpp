// Starting modules: argument vector, descriptors, alias, environment, listen-only modules, unknown modules and a failing exec.
#include "wm_harness.h"

#include <sys/stat.h>

using namespace wm_test;

namespace {

std::string arg(const std::vector<std::string> &log, int i)
{
	std::string prefix = "argv[" + std::to_string(i) + "] ";
	for (const std::string &l : log)
	{
		if (l.rfind(prefix, 0) == 0)
		{
			return l.substr(prefix.size());
		}
	}
	return "<missing>";
}

} // namespace

TEST_F(ModServer, ModuleGetsItsArgumentsDescriptorsAndEnvironment)
{
	// The colour table type is exported by the colour set-up; modules inherit it.
	setenv("TARQ_COLORTABLE_TYPE", "262", 1);
	wm.start("MyLog");
	unsetenv("TARQ_COLORTABLE_TYPE");
	auto log = wm.log_of("MyLog");
	EXPECT_TRUE(wm.has_line("MyLog", "argc 7"));
	EXPECT_EQ(arg(log, 0), pktlog_path());
	EXPECT_GE(atoi(arg(log, 1).c_str()), 3);
	EXPECT_GE(atoi(arg(log, 2).c_str()), 3);
	EXPECT_TRUE(wm.has_line("MyLog", "fds open open"));
	EXPECT_EQ(arg(log, 3), "none");
	EXPECT_EQ(arg(log, 4), "0");
	EXPECT_EQ(arg(log, 5), "8");
	EXPECT_EQ(arg(log, 6), "MyLog");
	EXPECT_TRUE(wm.has_line("MyLog", "env TARQ_USERDIR=" + wm.tmpdir));
	EXPECT_TRUE(wm.has_line("MyLog", "env TARQ_MODULEDIR=" + pktlog_dir()));
	EXPECT_TRUE(wm.has_line("MyLog", std::string("env DISPLAY=") + getenv("DISPLAY")));
	EXPECT_TRUE(wm.has_line("MyLog", "env TARQ_COLORTABLE_TYPE=262"));
	EXPECT_TRUE(wm.has_line("MyLog", "env TARQ_VISUALID unset"));
	EXPECT_TRUE(wm.has_line("MyLog", "env TARQ_COLORMAP unset"));

	ASSERT_NE(module_list, nullptr);
	tmodule *m = module_list->module;
	EXPECT_STREQ(m->xname, pktlog_path().c_str());
	EXPECT_STREQ(m->xalias, "MyLog");
	EXPECT_EQ(m->xPipeMask.m1, 0x77ffffffUL);
	EXPECT_EQ(m->xPipeMask.m2, 0x77ffffffUL);
	EXPECT_EQ(m->xSyncMask.m1 | m->xSyncMask.m2 | m->xNoGrabMask.m1 | m->xNoGrabMask.m2, 0UL);
	EXPECT_STREQ(get_pipe_name(m), (pktlog_path() + " MyLog").c_str());
}

TEST_F(ModServer, NonDefaultVisualIsHandedToModules)
{
	int saved_default = Pdefault;
	Colormap saved_cmap = Pcmap;
	Pdefault = 0;
	Pcmap = 0x123abc;
	setenv("TARQ_VISUALID", "stale", 1);
	wm.start("Vis");
	Pdefault = saved_default;
	Pcmap = saved_cmap;
	char expected[64];
	snprintf(expected, sizeof(expected), "env TARQ_VISUALID=%lx", XVisualIDFromVisual(Pvisual));
	EXPECT_TRUE(wm.has_line("Vis", expected));
	EXPECT_TRUE(wm.has_line("Vis", "env TARQ_COLORMAP=123abc"));

	// With the default visual a stale value is removed.
	wm.start("Def");
	unsetenv("TARQ_VISUALID");
	EXPECT_TRUE(wm.has_line("Def", "env TARQ_VISUALID unset"));
}

TEST_F(ModServer, ListenOnlyModuleHasNoReadDescriptorAndGetsNoPackets)
{
	// The module ends as soon as it has logged its start (it has nothing to read), and serving the
	// modules then drops its record: look at the record before serving them.
	wm.run("ModuleListenOnly " + pktlog_path() + " Ear");
	ASSERT_NE(module_list, nullptr);
	tmodule *m = module_list->module;
	EXPECT_EQ(m->xwritePipe, -1);
	SendName(m, M_STRING, 0, 0, 0, "ignored");
	EXPECT_EQ(tqueue_get_length(&m->xpipeQueue), 0u);
	m = nullptr;
	EXPECT_TRUE(wm.wait_until([&] { return wm.has_line("Ear", "started"); }));
	EXPECT_EQ(arg(wm.log_of("Ear"), 2), "-1");
}

TEST_F(ModServer, AliasIsTheFirstArgumentThatIsWhollyAnAliasToken)
{
	std::string a250(250, 'a');
	std::string a251(251, 'a');
	struct Case
	{
		const char *what;
		std::string args;
		const char *alias;
	} cases[] = {
		{"digits", "0 3", nullptr},
		{"single word", "MyBar", "MyBar"},
		{"first token that qualifies", "-fg red Foo", "red"},
		{"250 characters", a250, a250.c_str()},
		{"251 characters are too many", a251 + " Foo", "Foo"},
		{"quoted blank", "\"a b\"", nullptr},
		{"slashes, dots and dashes", "/x/y.z-1", "/x/y.z-1"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// pktlog logs under its first argument; only the record is looked at here.
		wm.run("Module " + pktlog_path() + " " + c.args);
		ASSERT_NE(module_list, nullptr);
		tmodule *m = module_list->module;
		if (c.alias == nullptr)
		{
			EXPECT_EQ(m->xalias, nullptr);
		}
		else
		{
			ASSERT_NE(m->xalias, nullptr);
			EXPECT_STREQ(m->xalias, c.alias);
		}
	}
	// The quoted argument arrives as one entry without its quotes.
	EXPECT_TRUE(wm.wait_until([&] { return wm.has_line("a b", "argv[6] a b"); }));
}

TEST_F(ModServer, SkipModuleAliasToken)
{
	struct Case
	{
		const char *in;
		int len;
	} cases[] = {
		{"Pager", 5}, {"Pager: x", 5}, {"a1-b.c/d e", 8}, {"/abs", 4}, {"1abc", -1}, {"-x", -1}, {"", -1},
	};
	for (const Case &c : cases)
	{
		char *end = skipModuleAliasToken(c.in);
		EXPECT_EQ(end ? (int)(end - c.in) : -1, c.len) << c.in;
	}
	EXPECT_EQ(skipModuleAliasToken(nullptr), nullptr);
}

TEST_F(ModServer, UnknownModuleIsReportedToStderrAndToModules)
{
	wm.start("Watch");
	testing::internal::CaptureStderr();
	wm.run("Module NoSuchMod arg");
	std::string err = testing::internal::GetCapturedStderr();
	std::string msg = "[tarq][executeModule]: <<ERROR>> No such module 'NoSuchMod' in ModulePath '" +
		std::string(ModulePath) + "'\n";
	EXPECT_EQ(err, msg);
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("Watch", M_ERROR).empty(); }));
	Packet p = wm.packets_of("Watch", M_ERROR)[0];
	ASSERT_GE(p.body.size(), 4u);
	EXPECT_EQ(p.body[0], 0UL);
	EXPECT_EQ(p.body[1], 0UL);
	EXPECT_EQ(p.body[2], 0UL);
	EXPECT_EQ(p.text(), msg);

	// Tried as a command word, a missing program says nothing.
	testing::internal::CaptureStderr();
	EXPECT_EQ(executeModuleDesperate(nullptr, nullptr, (char *)"NoSuchMod"), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

namespace {

pid_t test_pid = 0;

void exit_marker()
{
	// Runs in every process that leaves through exit(); the module child must not.
	if (getpid() != test_pid)
	{
		const char text[] = "EXIT HANDLER RAN\n";
		ssize_t rc = write(2, text, sizeof(text) - 1);
		(void)rc;
	}
}

} // namespace

TEST_F(ModServer, FailedExecLeavesTheChildQuietly)
{
	static bool registered = false;
	if (!registered)
	{
		test_pid = getpid();
		atexit(exit_marker);
		registered = true;
	}
	std::string broken = wm.tmpdir + "/broken";
	FILE *f = fopen(broken.c_str(), "w");
	fputs("\x7f\x01\x02 not a program\n", f);
	fclose(f);
	chmod(broken.c_str(), 0755);

	wm.start("Other");
	testing::internal::CaptureStderr();
	wm.run("Module " + broken + " B");
	ASSERT_NE(module_list, nullptr);
	tmodule *m = module_list->module;
	// The child ends; its pipe reports the end and the module is dropped.
	EXPECT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 1; }));
	std::string err = testing::internal::GetCapturedStderr();
	(void)m;
	EXPECT_NE(err.find("Execution of module failed: " + broken), std::string::npos) << err;
	EXPECT_EQ(err.find("EXIT HANDLER RAN"), std::string::npos) << err;
	EXPECT_EQ(err.find("[tarq]"), std::string::npos) << err;

	// The other module heard nothing of it, and the shared X connection still works.
	wm.run("SendToModule Other marker");
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("Other", M_STRING).empty(); }));
	EXPECT_TRUE(wm.packets_of("Other", M_ERROR).empty());
	XSync(dpy, False);
}
