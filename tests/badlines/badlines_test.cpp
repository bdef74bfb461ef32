// Black-box runs of the built tarq with malformed command lines: each says once what is wrong, naming the command,
// both in the configuration read at start-up and when a module sends the same line later; start-up goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wm_session.h"

using wmtest::count_of;

namespace {

class BadLines : public wmtest::WmSession
{
protected:
	BadLines() : WmSession(PKTLOG_PATH) {}

	// The text tarq wrote between the echo of marker and the next echo line.
	static std::string after_marker(const std::string &err, const std::string &marker)
	{
		const std::string head = "[tarq][Echo]: " + marker + "\n";
		size_t start = err.find(head);
		if (start == std::string::npos)
		{
			return "<no marker " + marker + ">";
		}
		start += head.size();
		size_t end = err.find("[tarq][Echo]: ", start);
		std::string text = err.substr(start, end == std::string::npos ? std::string::npos : end - start);
		// the packet log's lines of the error packets sent to modules are no messages of tarq
		std::string out;
		for (size_t at = 0; at < text.size();)
		{
			size_t nl = text.find('\n', at);
			nl = (nl == std::string::npos) ? text.size() : nl + 1;
			std::string line = text.substr(at, nl - at);
			if (line.find(": pkt type=") == std::string::npos)
			{
				out += line;
			}
			at = nl;
		}
		return out;
	}
};

std::string error(const std::string &id, const std::string &text)
{
	return "[tarq][" + id + "]: <<ERROR>> " + text + "\n";
}

std::string warning(const std::string &id, const std::string &text)
{
	return "[tarq][" + id + "]: <<WARNING>> " + text + "\n";
}

struct BadLine
{
	std::string line;
	std::string message;
};

// Each line and the one message it gives; the families beside the lines found by hand stand for their kind:
// a quote that never closes, a number past int, a missing argument, a name that does not exist.
const std::vector<BadLine> &bad_lines()
{
	static const std::vector<BadLine> lines = {
		// quotes that never close, wherever the command reads its words
		{"Style \"Foo3 NoTitle", error("Style", "Style: unbalanced quote in: Style \"Foo3 NoTitle")},
		{"SetEnv \"A b", error("SetEnv", "SetEnv: unbalanced quote in: SetEnv \"A b")},
		{"DestroyFunc 'F", error("DestroyFunc", "DestroyFunc: unbalanced quote in: DestroyFunc 'F")},
		// numbers past the range of int: held at the limit, and said so
		{"EwmhNumberOfDesktops 2147483648",
			warning("EwmhNumberOfDesktops",
				"EwmhNumberOfDesktops: number out of range, held at the nearest limit: EwmhNumberOfDesktops 2147483648")},
		{"ClickTime 99999999999",
			warning("ClickTime", "ClickTime: number out of range, held at the nearest limit: ClickTime 99999999999")},
		{"DesktopName -99999999999 Far",
			warning("DesktopName",
				"DesktopName: number out of range, held at the nearest limit: DesktopName -99999999999 Far")},
		// widths no border can have
		{"Style * BorderWidth 999999999999",
			error("style_parse_one_style_option", "BorderWidth needs a width from 0 to 32767: 2147483647")},
		{"Style * BorderWidth -5", error("style_parse_one_style_option", "BorderWidth needs a width from 0 to 32767: -5")},
		{"Style * HandleWidth 40000",
			error("style_parse_one_style_option", "HandleWidth needs a width from 0 to 32767: 40000")},
		// a word where a style option wants a number is left over, and reported so
		{"Style * BorderWidth abc",
			warning("style_parse_and_set_window_style", "Unconsumed argument in BorderWidth abc: abc")},
		{"Style * HilightColorset 1e5, NoTitle",
			warning("style_parse_and_set_window_style", "Unconsumed argument in HilightColorset 1e5: 1e5")},
		// colorset numbers that name no colorset
		{"Colorset -1 fg red", error("Colorset", "Colorset: bad colorset number: -1 fg red")},
		{"Colorset abc fg red", error("Colorset", "Colorset: bad colorset number: abc fg red")},
		{"Colorset 1e5 fg red", error("Colorset", "Colorset: bad colorset number: 1e5 fg red")},
		{"Colorset 99999999999 fg red",
			error("alloc_colorset", "colorset number 2147483647 is too big (the largest is 9999)")},
		// missing arguments
		{"SetEnv", error("SetEnv", "SetEnv: no variable name given")},
		{"Style", error("Style", "Style: no window name pattern given")},
		{"FocusStyle", error("FocusStyle", "FocusStyle: no window name pattern given")},
		{"Exec", error("Exec", "Exec: no command given")},
		{"Exec   ", error("Exec", "Exec: no command given")},
		{"Function", error("Function", "Function: no function name given")},
		{"AddToFunc", error("AddToFunc", "AddToFunc: no function name given")},
		{"DestroyFunc", error("DestroyFunc", "DestroyFunc: no function name given")},
		{"AddToMenu", error("AddToMenu", "AddToMenu: no menu name given")},
		{"DestroyMenu", error("DestroyMenu", "DestroyMenu: no menu name given")},
		{"UnsetEnv", error("UnsetEnv", "UnsetEnv: no variable name given")},
		{"KillModule", error("KillModule", "KillModule: no module name given")},
		{"SendToModule", error("SendToModule", "SendToModule: no module name given")},
		// arguments that are no numbers, or no number the command can use
		{"ClickTime abc", error("ClickTime", "ClickTime: bad number 'abc'")},
		{"MoveThreshold 1e5", error("MoveThreshold", "MoveThreshold: bad number '1e5'")},
		{"XorValue 0x10", error("XorValue", "XorValue: bad number '0x10'")},
		{"DefaultColorset one", error("DefaultColorset", "DefaultColorset: bad number 'one'")},
		{"Deschedule abc", error("Deschedule", "Deschedule: bad number 'abc'")},
		{"ModuleTimeout -1", error("ModuleTimeout", "ModuleTimeout: bad timeout '-1', using 30 seconds")},
		{"ModuleTimeout abc", error("ModuleTimeout", "ModuleTimeout: bad timeout 'abc', using 30 seconds")},
		{"GotoDesk abc", error("GotoDesk", "GotoDesk: invalid desk arguments: abc")},
		{"GotoDesk 0 99999999999", error("GotoDesk", "GotoDesk: desk number out of range: 0 99999999999")},
		{"GotoDeskAndPage 0 abc 0", error("GotoDeskAndPage", "GotoDeskAndPage: invalid arguments: 0 abc 0")},
		{"Mouse 99999999999 R A Nop", error("ParseBinding", "Illegal mouse button in line 99999999999 R A Nop")},
		// names that do not exist
		{"Function NoSuchFunction", error("Function", "Function: no such function 'NoSuchFunction'")},
		{"Function \"NoSuchFunction", error("Function", "Function: no such function 'NoSuchFunction'")},
		{"ExecUseShell /no/such/shell",
			error("ExecUseShell", "ExecUseShell: shell '/no/such/shell' cannot be run (No such file or directory)")},
	};
	return lines;
}

// Every bad line read from the configuration at start-up says so once, and the lines after it still run; the same
// lines sent later by a module say the same.
TEST_F(BadLines, SayOnceWhatIsWrongAtStartUpAndLater)
{
	std::string config;
	for (size_t i = 0; i < bad_lines().size(); i++)
	{
		config += "Echo @@" + std::to_string(i) + "\n" + bad_lines()[i].line + "\n";
	}
	// the shell of the last line is taken, and every Exec then names it and the command it could not run
	config += "Echo @@end\nExec echo hi\nExecUseShell\n";
	start(config);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: @@end\n")) << wm->err();
	for (size_t i = 0; i < bad_lines().size(); i++)
	{
		EXPECT_EQ(after_marker(wm->err(), "@@" + std::to_string(i)), bad_lines()[i].message)
			<< "at start-up: " << bad_lines()[i].line;
	}
	EXPECT_TRUE(wm->wait_stderr(
		error("exec_function", "execl failed (No such file or directory): /no/such/shell -c echo hi")))
		<< wm->err();

	std::vector<std::string> later;
	for (size_t i = 0; i < bad_lines().size(); i++)
	{
		later.push_back("Echo @@later" + std::to_string(i));
		later.push_back(bad_lines()[i].line);
	}
	later.push_back("ExecUseShell");
	run(later);
	for (size_t i = 0; i < bad_lines().size(); i++)
	{
		EXPECT_EQ(after_marker(wm->err(), "@@later" + std::to_string(i)), bad_lines()[i].message)
			<< "at run time: " << bad_lines()[i].line;
	}
	EXPECT_TRUE(wm->alive());
}

// A command that acts on a window, read from the configuration at start-up, has nobody to pick its window: it says
// so and start-up goes on (modules start, windows are framed) instead of waiting for a click; a complex function
// whose items need a window is refused the same way.
TEST_F(BadLines, WindowCommandsInTheConfigurationDoNotWaitForAPick)
{
	start("AddToFunc NeedsAWindow I Raise\n"
		  "WindowStyle NoTitle\n"
		  "NeedsAWindow\n"
		  "Echo after\n");
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: after\n")) << wm->err();
	EXPECT_EQ(count_of(wm->err(), error("WindowStyle", "WindowStyle needs a window; none can be chosen while the "
													   "configuration is read at start-up")),
		1)
		<< wm->err();
	EXPECT_EQ(count_of(wm->err(), error("NeedsAWindow", "NeedsAWindow needs a window; none can be chosen while "
														"the configuration is read at start-up")),
		1)
		<< wm->err();
	wmtest::Client &a = xlogo(100, 100, "A");
	EXPECT_NE(a.frame, None);
	// later a window command from a binding or a module still runs for the window it names
	run({"A: WindowStyle NoTitle"});
	EXPECT_EQ(count_of(wm->err(), "needs a window"), 2) << wm->err();
}

// Lines with hostile values that froze or crashed tarq: each is refused or bounded, says so as often as given, and
// tarq goes on managing windows.
TEST_F(BadLines, HostileLinesLeaveTarqServing)
{
	// a bitmap whose header alone gives a width of 2^31 - 1 (its bits cut to nothing in the reader's arithmetic),
	// and one of width -1 and height 2^31 - 1
	home.write("wide.xbm", "#define f_width 2147483647\n#define f_height 32\nstatic char f_bits[] = {};\n");
	home.write("tall.xbm", "#define f_width -1\n#define f_height 2147483647\nstatic char f_bits[] = {};\n");
	start("");
	xlogo(100, 100, "A");
	xlogo(150, 150, "B");
	std::vector<std::string> paths = {"ImagePath /a++b"};
	for (int i = 0; i < 25; i++)
	{
		// each doubled the path (2 GB by the 24th) until the 25th crashed
		paths.push_back(i % 2 == 0 ? "PixmapPath x" : "IconPath y");
	}
	const struct
	{
		const char *name;
		std::vector<std::string> lines;
		std::string message;
		int count;
	} cases[] = {
		{"wide bitmap", {"TitleStyle AllActive StretchedPixmap " + home.path + "/wide.xbm"},
			error("ReadDecorFace", "couldn't load pixmap " + home.path + "/wide.xbm"), 1},
		{"tall bitmap", {"TitleStyle AllActive StretchedPixmap " + home.path + "/tall.xbm"},
			error("ReadDecorFace", "couldn't load pixmap " + home.path + "/tall.xbm"), 1},
		{"path doubling", paths,
			error("pixmapPath_function", "PixmapPath is deprecated since 2.3.0; use ImagePath instead."), 13},
		// each window's Repeat replayed the line, whose Repeats replayed it again, to the depth limit: n^513
		{"repeat by all", {"All Repeat"},
			warning("Repeat", "Repeat: a Repeat run by the repeated line does nothing: All Repeat"), 1},
		{"repeat by a condition", {"All (?) Repeat"},
			warning("Repeat", "Repeat: a Repeat run by the repeated line does nothing: All (?) Repeat"), 1},
	};
	for (const auto &c : cases)
	{
		std::vector<std::string> lines = {"Echo @@" + std::string(c.name)};
		lines.insert(lines.end(), c.lines.begin(), c.lines.end());
		run(lines);
		EXPECT_EQ(count_of(after_marker(wm->err(), "@@" + std::string(c.name)), c.message), c.count)
			<< c.name << "\n" << wm->err();
		expect_still_serving(c.name);
		if (HasFatalFailure())
		{
			return;
		}
	}
}

} // namespace
