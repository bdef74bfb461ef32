// Module configuration store: the colon form, matching by prefix and alias length, live lines, the Send_ConfigInfo answer and DestroyModuleConfig.
#include "wm_harness.h"

#include "Colorset.h"
#include "PictureBase.h"
#include "TScreen.h"

using namespace wm_test;

namespace {

std::vector<std::string> stored_lines()
{
	std::vector<std::string> out;
	for (moduleInfoList *e = modlistroot; e != nullptr; e = e->next)
	{
		out.push_back(e->data);
	}
	return out;
}

// The end notice becomes "<end>", so a comparison also shows that nothing follows it. Packets of
// other types are left out.
std::vector<std::string> config_texts(Wm &wm, const std::string &who)
{
	std::vector<std::string> out;
	for (const Packet &p : wm.packets_of(who))
	{
		if (p.type == M_CONFIG_INFO)
		{
			out.push_back(p.text());
		}
		else if (p.type == M_END_CONFIG_INFO)
		{
			out.push_back("<end>");
		}
	}
	return out;
}

} // namespace

TEST_F(ModServer, ColonFormIsStoredWithoutTheColon)
{
	// The alias length counts the star: 6 for "*MyLog". It is 0 for a line without a colon and for
	// "*1x: y", which is not taken as the colon form and keeps its text. The blank or tab after
	// the colon goes too, and so does the newline.
	struct Case
	{
		const char *line;
		const char *stored;
		int alias_len;
	} cases[] = {
		{"*MyLog: Back grey", "*MyLogBack grey", 6},
		{"*TarqPager: Back grey\n", "*TarqPagerBack grey", 10},
		{"*TarqPagerBack grey", "*TarqPagerBack grey", 0},
		{"*1x: y", "*1x: y", 0},
		{"*Pager:\tFont fixed", "*PagerFont fixed", 6},
	};
	for (const Case &c : cases)
	{
		// A copy that may be written to, since the table's texts are constants.
		char buf[128];
		snprintf(buf, sizeof(buf), "%s", c.line);
		ModuleConfig(buf);
		moduleInfoList *last = modlistroot;
		// New lines are added at the end, so the last entry is the one just stored.
		while (last->next != nullptr)
		{
			last = last->next;
		}
		EXPECT_STREQ(last->data, c.stored) << c.line;
		EXPECT_EQ(last->alias_len, c.alias_len) << c.line;
	}
}

TEST_F(ModServer, SendConfigInfoAnswersInOrder)
{
	wm.run("*MyLog: Back grey");
	// Differs from the alias in case only and must still be sent.
	wm.run("*mylogFont fixed");
	// Stored with an alias length of 5, which is not the 6 of the "*MyLog" asked for, so it is not
	// sent.
	wm.run("*MyLo: Short alias");
	wm.run("*OtherThing 1");
	// A second desk with a name adds one DesktopName line to the answer; the unnamed first desk
	// adds none.
	DesktopsInfo *named = (DesktopsInfo *)calloc(1, sizeof(DesktopsInfo));
	named->desk = 2;
	named->name = (char *)"Mail";
	Scr.Desktops->next = named;
	wm.start("MyLog", "Send_ConfigInfo *MyLog\n");
	bool done = wm.wait_until([&] { return !wm.packets_of("MyLog", M_END_CONFIG_INFO).empty(); });
	// Unlinked before it is freed and before the assertion, which may leave the function.
	Scr.Desktops->next = nullptr;
	free(named);
	ASSERT_TRUE(done);

	std::vector<std::string> expected = {"DesktopSize 3 3\n"};
	const char *path = PictureGetImagePath();
	// The image path depends on the surroundings, and its line is expected only if there is a
	// path.
	if (path != nullptr && *path != '\0')
	{
		expected.push_back(std::string("ImagePath ") + path + "\n");
	}
	expected.push_back(TScreenGetConfiguration());
	// Path, screens and colorsets come from the same functions the program has for them, so only
	// their place in the order is tested here.
	for (int n = 0; n < nColorsets; n++)
	{
		expected.push_back(DumpColorset(n, colorset_get(n)));
	}
	expected.push_back("ClickTime 150\n");
	expected.push_back("MoveThreshold 3\n");
	expected.push_back("*MyLogBack grey");
	expected.push_back("*mylogFont fixed");
	expected.push_back("DesktopName 2 Mail");
	expected.push_back("IgnoreModifiers 2\n");
	expected.push_back("<end>");
	EXPECT_EQ(config_texts(wm, "MyLog"), expected);
}

TEST_F(ModServer, MatchTextLengthSelectsColonFormLines)
{
	wm.run("*TarqPager: Back grey");
	wm.run("*TarqPagerFore black");
	// A colon line needs an alias length equal to that of the text asked for: "*TarqPag" has 8
	// characters, not 10, and misses it, while the plain line matches by its beginning. Without a
	// text every line is sent.
	struct Case
	{
		const char *ask;
		std::vector<std::string> lines;
	} cases[] = {
		{"Send_ConfigInfo *TarqPager", {"*TarqPagerBack grey", "*TarqPagerFore black"}},
		{"Send_ConfigInfo *tarqpager", {"*TarqPagerBack grey", "*TarqPagerFore black"}},
		{"Send_ConfigInfo *TarqPag", {"*TarqPagerFore black"}},
		{"Send_ConfigInfo *TarqPagerX", {}},
		{"Send_ConfigInfo", {"*TarqPagerBack grey", "*TarqPagerFore black"}},
	};
	int i = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.ask);
		// Each case gets a name of its own, because the packets are collected by name.
		std::string who = "Q";
		who += std::to_string(i++);
		wm.start(who, std::string(c.ask) + "\n");
		ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of(who, M_END_CONFIG_INFO).empty(); }));
		std::vector<std::string> got;
		for (const std::string &t : config_texts(wm, who))
		{
			// The general settings do not begin with a star, so this leaves the stored module
			// lines.
			if (t[0] == '*')
			{
				got.push_back(t);
			}
		}
		EXPECT_EQ(got, c.lines);
	}
}

TEST_F(ModServer, NewLinesGoLiveToModulesThatAskForThem)
{
	// DEFAULT_MSG_MASK with M_SENDCONFIG.
	wm.start("MyBar", "SET_MASK 2147483647\nSend_Reply armed\n");
	wm.start("Deaf", "Send_Reply armed\n");
	// The replies prove that the masks are set before the first new line is stored.
	ASSERT_TRUE(wm.wait_until([&] {
		return !wm.packets_of("MyBar", MX_REPLY).empty() && !wm.packets_of("Deaf", MX_REPLY).empty();
	}));
	wm.run("*MyBarColumns 3");
	wm.run("*DeafColumns 3");
	wm.run("*Other 1");
	// Packets reach a module in order, so once the marker is there, a configuration line sent
	// before it would be there too.
	wm.run("SendToModule MyBar marker");
	wm.run("SendToModule Deaf marker");
	ASSERT_TRUE(wm.wait_until([&] {
		return !wm.packets_of("MyBar", M_STRING).empty() && !wm.packets_of("Deaf", M_STRING).empty();
	}));
	// Of the three lines only the one that begins with the module's own name arrives.
	EXPECT_EQ(config_texts(wm, "MyBar"), (std::vector<std::string>{"*MyBarColumns 3"}));
	EXPECT_TRUE(config_texts(wm, "Deaf").empty());
}

TEST_F(ModServer, DestroyModuleConfigByPattern)
{
	// A pattern with a star removes whatever begins like it. "TarqPager: Back" removes both Back
	// lines but not BackColor, so the word must match whole. A bare "TarqPager:" and an empty
	// argument remove nothing.
	struct Case
	{
		const char *command;
		std::vector<std::string> left;
	} cases[] = {
		{"DestroyModuleConfig TarqPager*", {"*TarqPage: Back x", "*Other 1"}},
		{"DestroyModuleConfig TarqPager: Back", {"*TarqPagerFore y", "*TarqPagerBackColor z", "*TarqPageBack x",
							"*Other 1"}},
		{"DestroyModuleConfig TarqPager:", {"*TarqPagerBack a", "*TarqPagerBack b", "*TarqPagerFore y",
						     "*TarqPagerBackColor z", "*TarqPageBack x", "*Other 1"}},
		{"DestroyModuleConfig", {"*TarqPagerBack a", "*TarqPagerBack b", "*TarqPagerFore y",
					    "*TarqPagerBackColor z", "*TarqPageBack x", "*Other 1"}},
		{"DestroyModuleConfig *", {}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.command);
		// Each case starts from an empty store; the lines of the one before would otherwise be
		// counted again.
		wm.reset();
		wm.run("*TarqPager: Back a");
		wm.run("*TarqPagerBack b");
		wm.run("*TarqPagerFore y");
		wm.run("*TarqPagerBackColor z");
		wm.run("*TarqPage: Back x");
		wm.run("*Other 1");
		wm.run(c.command);
		std::vector<std::string> left = stored_lines();
		// The fifth line reads "*TarqPageBack x" once stored.
		std::vector<std::string> expected;
		for (const std::string &l : c.left)
		{
			expected.push_back(l == "*TarqPage: Back x" ? "*TarqPageBack x" : l);
		}
		EXPECT_EQ(left, expected);
	}
}
