// The built tarq on Xvfb: style messages as a configuration produces them, and the style listing of PrintInfo.
#include <gtest/gtest.h>

#include <string>

#include "wm_process.h"
#include "xserver.h"

using tarq_test::XServer;
using wmtest::count_of;
using wmtest::TempDir;
using wmtest::WmProcess;

// Starts the window manager once with a config that mixes refused and accepted style lines, then
// checks its stderr text: first the refusals, then the two PrintInfo listings.
TEST(StyleProcess, MessagesAndListing)
{
	XServer srv;
	TempDir home;
	home.write("config",
		"Style * Frobnicate\n"
		"Style * Button 11\n"
		"Style * Layer -4\n"
		"Style * IconSize 10\n"
		"Style * EWMHDonateIcon, EWMHIgnoreWindowType\n"
		"Echo quiet-done\n"
		"Style x Color red/blue\n"
		"Style xterm BorderWidth 3\n"
		"Style y Sticky\n"
		"Style xterm NOTITLE\n"
		"DestroyStyle XTerm\n"
		"PrintInfo style 2\n"
		"PrintInfo style 0\n"
		"Echo listed\n");
	WmProcess wm({"-f", home.path + "/config"}, {{"HOME", home.path}});
	// Echo listed is the last config line, so once it shows up the copy taken next already holds
	// the messages and both listings.
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: listed\n")) << wm.err();
	const std::string err = wm.err();

	// Matched as one unbroken run: the EWMHDonateIcon line stands between IconSize and Echo
	// quiet-done in the config, so a message about it would break the match.
	const std::string messages =
		"[tarq][style_parse_and_set_window_style]: <<ERROR>> Bad style option: Frobnicate\n"
		"[tarq][CMD_Style]: <<ERROR>> Button and NoButton styles require an argument\n"
		"[tarq][style_parse_one_style_option]: <<ERROR>> Layer must be positive or zero.\n"
		"[tarq][CMD_Style]: <<ERROR>> IconSize requires exactly 0, 2 or 4 numerical arguments\n"
		"[tarq][Echo]: quiet-done\n";
	EXPECT_NE(err.find(messages), std::string::npos) << err;

	// The verbose listing names every entry (those for xterm survive DestroyStyle XTerm), then the short one.
	const std::string listing_head = "Info on tarq Styles:\n  List of Styles Names:\n";
	size_t at = err.find(listing_head);
	ASSERT_NE(at, std::string::npos) << err;
	const std::string x_entry = "    * x\n        Back Color: blue\n        Fore Color: red\n";
	EXPECT_NE(err.find(x_entry, at), std::string::npos) << err;
	EXPECT_EQ(count_of(err.substr(at), "    * xterm\n"), 2) << err;
	EXPECT_NE(err.find("    * y\n    * xterm\n"), std::string::npos) << err;
	// The five are *, x, xterm, y and xterm again, as the two Style xterm lines stay separate
	// entries.
	size_t count_line = err.find("  Number of styles: 5, Memory Used: ", at);
	EXPECT_NE(count_line, std::string::npos) << err;
	// Searching from the first count line finds the second listing, where the count follows the
	// heading directly, without names.
	size_t short_listing = err.find("Info on tarq Styles:\n  Number of styles: 5, Memory Used: ", count_line);
	EXPECT_NE(short_listing, std::string::npos) << err;
	EXPECT_TRUE(wm.alive());
}
