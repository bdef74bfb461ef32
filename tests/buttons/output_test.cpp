// Button bar diagnostics: the saved settings and the record dump of parsed and laid-out trees.
#include <gtest/gtest.h>

#include <stdio.h>

#include "buttons_fixture.h"
#include "layout.h"
#include "output.h"
#include "test_files.h"

namespace {

std::string saved(button_info *b)
{
	::testing::internal::CaptureStderr();
	SaveButtons(b);
	return ::testing::internal::GetCapturedStderr();
}

std::string dumped(button_info *b)
{
	::testing::internal::CaptureStderr();
	DumpButtons(b);
	return ::testing::internal::GetCapturedStderr();
}

std::string hex(const void *p)
{
	char buf[32];
	snprintf(buf, sizeof(buf), "0x%lx", (unsigned long)p);
	return buf;
}

} // namespace

TEST_F(ButtonsTest, SavedDefaultRootOfSixButtons)
{
	parse({"(Title a)", "(Title b)", "(Title c)", "(Title d)", "(Title e)", "(Title f)"});
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);
	std::vector<std::string> lines = tarq_test::lines_of(saved(UberButton));
	ASSERT_EQ(lines.size(), 8u);
	EXPECT_EQ(lines[0], "Container (Columns 3 Rows 2 Font fixed Fore black Back rgb:90/80/90 Frame 2 Padding 2 4 )");
	EXPECT_EQ(lines[1], "Title \"a\" ");
	EXPECT_EQ(lines[7], "End");
}

TEST_F(ButtonsTest, SavedButtonSettings)
{
	parse({"(2x1, Title (Side, Right) t, Icon i.xpm, Frame -1, Fore red)",
	       "(Swallow (Kill, NoHints, UseOld) \"h\" \"c\")",
	       "(Panel (NoRespawn) p)",
	       "(Action (Mouse 3) Three, Action Any, Action (Mouse 5) Five)",
	       "(Container (Columns 2, Frame 0, Title (Center), Swallow (Respawn)))", "(Title in)", "(End)"});
	std::vector<std::string> lines = tarq_test::lines_of(saved(UberButton));
	ASSERT_EQ(lines.size(), 9u);
	EXPECT_EQ(lines[1], "2x1 Fore red Frame -1 Title (Right, Side) \"t\" Icon \"i.xpm\" ");
	EXPECT_EQ(lines[2], "Swallow (NoHints Kill UseOld ) \"h\" \"c\" ") << "fixed order, whatever the written one";
	EXPECT_EQ(lines[3], "Panel (NoRespawn ) \"p\" \"\" ") << "an absent command prints as empty";
	EXPECT_EQ(lines[4], "Action `Any` Action (Mouse 3) `Three` ") << "slots above 3 are not written";
	EXPECT_EQ(lines[5], "Container (Columns 2 Rows 0 Frame 0 Title (Center) Swallow (Respawn ) )");
	EXPECT_EQ(lines[6], "Title \"in\" ");
	EXPECT_EQ(lines[7], "End");
	EXPECT_EQ(lines[8], "End");
}

TEST_F(ButtonsTest, DumpShowsRecordsGridAndEmptyCells)
{
	parse({"(Title a, Action Exec x, Padding 1 2)", "(Title b)", "(Title c)", "(Title d)", "(Title e)",
	       "(Panel (Respawn) w)"});
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);
	UberButton->c->width = 90;
	UberButton->c->height = 40;
	std::string out = dumped(UberButton);
	container_info *c = UberButton->c;
	std::string grid;
	for (int i = 0; i < 6; i++)
	{
		grid += hex(c->buttons[i]) + " ";
	}
	std::vector<std::string> lines = tarq_test::lines_of(out);
	ASSERT_EQ(lines.size(), 11u) << out;
	EXPECT_EQ(lines[0], hex(UberButton) + "(1x1@): ");
	EXPECT_EQ(lines[1], "  Container(3x2=6 buttons (alloc 32), size 90x40, pos 0,0)");
	EXPECT_EQ(lines[2], "{ " + grid + "}");
	EXPECT_EQ(lines[3], hex(c->buttons[0]) + "(1x1@(0,0)): Padding(1,2) Title(a) ");
	EXPECT_EQ(lines[4], "  Action(Exec x,,,) ");
	EXPECT_EQ(lines[5], hex(c->buttons[1]) + "(1x1@(30,0)): Title(b) ");
	EXPECT_EQ(lines[9], hex(c->buttons[5]) + "(1x1@(60,20)): Panel(0x21) ");
	EXPECT_EQ(lines[10], "  Respawn() Hangon(w) ") << "an absent command prints as empty";

	// An empty cell of a grid prints as 0x0 and NULL.
	reset();
	parse({"(Title a)", "(Title b)", "(Title c)", "Columns 2", "Rows 2", "BoxSize fixed"});
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);
	out = dumped(UberButton);
	EXPECT_NE(out.find("0x0 }\n"), std::string::npos) << out;
	EXPECT_NE(out.find("\nNULL\n"), std::string::npos) << out;
}
