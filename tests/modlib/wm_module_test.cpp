// The module library end to end: a probe module built on it alone, run by the built tarq on Xvfb.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::count_of;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// The build supplies the path. As a std::string it can be joined to the literals of the
// configurations below.
const std::string probe = PROBE_PATH;

// The texts of the "probe: <prefix>..." lines of tarq's standard error.
std::vector<std::string> probe_lines(const std::string &err, const std::string &prefix)
{
	std::vector<std::string> out;
	std::string head = "probe: " + prefix;
	for (const std::string &l : tarq_test::lines_of(err))
	{
		// Searching backwards from position 0 can match at the very start only, so a line that
		// mentions the head further on is not taken.
		if (l.rfind(head, 0) == 0)
		{
			out.push_back(l.substr(head.size()));
		}
	}
	return out;
}

// Each of these messages belongs to a module dropped for a bad frame or a missed timeout; a module
// that ends in good order leaves none of them. The whole error text is printed on a failure.
void expect_clean_drop(const std::string &err)
{
	EXPECT_EQ(count_of(err, "Fail to read command"), 0) << err;
	EXPECT_EQ(count_of(err, "Size Problems"), 0) << err;
	EXPECT_EQ(count_of(err, "command is too big"), 0) << err;
	EXPECT_EQ(count_of(err, "Failed to read descriptor"), 0) << err;
}

struct WmModule : ::testing::Test
{
	// The test library builds a new fixture for each test, so every test has a directory of its
	// own.
	TempDir home;
	void SetUp() override
	{
		tarq_test::default_display();
	}
};

TEST_F(WmModule, ConfigurationMessagesOverLongTextAndQuit)
{
	// The Module line names the program, its alias and a mode; the quoted arguments are commands
	// the probe sends to tarq. One line for *Other and a lower-level setting are included to see
	// what the probe is told of them.
	home.write("cfg", "Style * CascadePlacement\n"
			  "IgnoreModifiers L\n"
			  "*Probe second line\n"
			  "*Other not mine\n"
			  "Module " + probe + " Probe config 'SendToModule Probe long' "
			  "'SendToModule Probe exec Exec xmessage \"a b\"' 'SendToModule Probe quit'\n"
			  "AddToFunc TSMExecFuncWithSessionManagment I Echo TSM [$0] [$1] [$2]\n");
	std::string inherited = "local/elsewhere:/tmp/.ICE-unix/1";
	WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"SESSION_MANAGER", inherited}});
	ASSERT_TRUE(wm.wait_stderr("probe: eof")) << wm.err();
	// The echo is printed by tarq, not by the probe, so the probe's end alone does not prove that
	// it is already there.
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: TSM")) << wm.err();
	std::string err = wm.err();

	std::vector<std::string> lines = probe_lines(err, "line ");
	ASSERT_GE(lines.size(), 5u) << err;
	EXPECT_EQ(lines.front().rfind("DesktopSize ", 0), 0u) << lines.front();
	// The L of the configuration stands for the Lock modifier, whose X mask is 2, and the answer
	// carries the number.
	EXPECT_EQ(lines.back(), "IgnoreModifiers 2");
	EXPECT_EQ(count_of(err, "probe: line *Probe second line\n"), 1) << err;
	EXPECT_EQ(count_of(err, "*Other"), 0) << err;
	EXPECT_EQ(count_of(err, "probe: end\n"), 1);
	// The end notice must follow the last line, because a module stops reading its configuration
	// there.
	EXPECT_LT(err.find("probe: line IgnoreModifiers 2"), err.find("probe: end"));

	// Send_Reply comes back as MX_REPLY, SendToModule as M_STRING.
	EXPECT_EQ(probe_lines(err, "reply "), std::vector<std::string>{"ready"});
	EXPECT_EQ(count_of(err, "probe: string long\n"), 1) << err;
	// The 1001-byte text was refused in the module; the next command ran.
	EXPECT_EQ(count_of(err, "command of 1001 bytes not sent"), 1) << err;
	EXPECT_EQ(count_of(err, "[tarq][Echo]: alive\n"), 1) << err;

	// The start command went out through the session wrapper.
	std::vector<std::string> sm = probe_lines(err, "sm ");
	// The probe reports its own proxy's address once. It must differ from the inherited one, or
	// the two addresses below could not be told apart.
	ASSERT_EQ(sm.size(), 1u) << err;
	EXPECT_NE(sm[0], inherited);
	EXPECT_NE(sm[0].find("/"), std::string::npos) << sm[0];
	// The wrapper function gets three arguments: the proxy's address, the command and the
	// inherited address. The quotes around a b come out as they went in, so the escaping was
	// undone exactly once.
	EXPECT_EQ(count_of(err, "[tarq][Echo]: TSM [" + sm[0] + "] [Exec xmessage \"a b\"] [" + inherited + "]\n"), 1)
		<< err;

	expect_clean_drop(err);
	EXPECT_TRUE(wm.alive());
	// The probe closed its session manager as it ended: no temporary file is left.
	EXPECT_EQ(tarq_test::run_capture("ls -A '" + home.path + "' | grep -c '^.tsm-'"), "0\n");
}

TEST_F(WmModule, SyncMaskIsUnlockedAtOnce)
{
	// A module that held tarq without unlocking would do so for 20 seconds, but the reply is
	// awaited for 5 seconds only, so a missing unlock fails the test.
	home.write("cfg", "Style * CascadePlacement\n"
			  "ModuleTimeout 20\n"
			  "Module " + probe + " Probe sync 'SendToModule Probe say Send_Reply unlocked'\n");
	WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
	// Far below the module timeout: the unlock ended the wait.
	ASSERT_TRUE(wm.wait_stderr("probe: reply unlocked", 5000)) << wm.err();
	// The probe logs the whole string it received; the reply awaited above comes from the command
	// contained in it.
	EXPECT_EQ(count_of(wm.err(), "probe: string say Send_Reply unlocked\n"), 1);
	expect_clean_drop(wm.err());
	EXPECT_TRUE(wm.alive());
}

TEST_F(WmModule, GraphicsFollowTheWindowManagersVisual)
{
	home.write("cfg", "Style * CascadePlacement\n"
			  "Module " + probe + " Probe graphics 'SendToModule Probe quit'\n");
	// Forces a visual that is not the screen's default; with the default one, a probe that ignored
	// tarq's choice would pass unnoticed.
	WmProcess wm({"-visual", "DirectColor", "-f", home.path + "/cfg"}, {{"HOME", home.path}});
	ASSERT_TRUE(wm.wait_stderr("probe: eof")) << wm.err();
	std::string err = wm.err();
	std::vector<std::string> v = probe_lines(err, "visual ");
	ASSERT_EQ(v.size(), 1u) << err;
	unsigned long id = 0, cmap = 0, env_id = 0;
	unsigned depth = 0;
	// Starts at -1, so that a value that was not read cannot pass for the 0 expected below.
	int is_default = -1;
	// All five fields must be read. The last, from the environment, has to be the same visual as
	// the first.
	ASSERT_EQ(sscanf(v[0].c_str(), "0x%lx depth %u cmap 0x%lx default %d env %lx", &id, &depth, &cmap,
			  &is_default, &env_id), 5) << v[0];
	EXPECT_EQ(id, env_id);
	EXPECT_EQ(is_default, 0);
	// Visual ids hold for the whole server, so the test can look up the probe's id over a
	// connection of its own.
	Display *d = XOpenDisplay(nullptr);
	ASSERT_NE(d, nullptr);
	XVisualInfo tmpl;
	// VisualIDMask makes this the only field of the template that is looked at; the others may
	// stay unset.
	tmpl.visualid = id;
	int n = 0;
	XVisualInfo *vi = XGetVisualInfo(d, VisualIDMask, &tmpl, &n);
	ASSERT_EQ(n, 1);
	EXPECT_EQ(vi[0].c_class, DirectColor);
	EXPECT_EQ((unsigned)vi[0].depth, depth);
	// A window needs a colormap made for its visual, so the default colormap would not do here.
	EXPECT_NE(cmap, DefaultColormap(d, DefaultScreen(d)));
	XFree(vi);
	XCloseDisplay(d);
	EXPECT_EQ(count_of(err, "probe: mapped\n"), 1) << err;
	EXPECT_TRUE(wm.alive());
}

} // namespace
