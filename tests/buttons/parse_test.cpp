// Button bar configuration reader: global options, button options, sub-option lists, the positional form and the file reader.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

#include "actions.h"
#include "buttons_fixture.h"
#include "test_files.h"
#include "vpacket.h"

namespace {

std::string text(const char *s)
{
	return s ? s : "(null)";
}

} // namespace

TEST_F(ButtonsTest, GlobalOptionsMatchByPrefixOnTheUntrimmedLine)
{
	EXPECT_EQ(parse({"Fore red"}), "");
	EXPECT_EQ(text(UberButton->c->fore), "red");
	EXPECT_EQ(UberButton->c->num_buttons, 0);

	// A blank after the alias makes a button titled Fore with the colour as its icon.
	parse({" Fore blue"});
	ASSERT_EQ(UberButton->c->num_buttons, 1);
	EXPECT_EQ(text(button(0)->title), "Fore");
	EXPECT_EQ(text(button(0)->icon_file), "blue");
	EXPECT_EQ(text(UberButton->c->fore), "red");

	parse({"Backdrop green", "Fontsize 12", "Padding 7", "Columns 4", "Rows 3", "Frame -2", "Presscolorset 3"});
	EXPECT_EQ(text(UberButton->c->back), "drop green");
	EXPECT_EQ(text(UberButton->c->font_string), "size 12");
	EXPECT_EQ(UberButton->c->xpad, 7);
	EXPECT_EQ(UberButton->c->ypad, 7);
	EXPECT_EQ(UberButton->c->num_columns, 4);
	EXPECT_EQ(UberButton->c->num_rows, 3);
	EXPECT_EQ(UberButton->c->framew, -2);
	EXPECT_TRUE(UberButton->c->flags.b_PressColorset);
	EXPECT_EQ(UberButton->c->pressColorset, 3);

	parse({"Font \"-misc-fixed-*\"  ", "Padding 1 9", "Frame", "Colorset 2", "Colorset"});
	EXPECT_EQ(text(UberButton->c->font_string), "-misc-fixed-*");
	EXPECT_EQ(UberButton->c->xpad, 1);
	EXPECT_EQ(UberButton->c->ypad, 9);
	EXPECT_EQ(UberButton->c->framew, -2) << "Frame without a number changes nothing";
	EXPECT_FALSE(UberButton->c->flags.b_Colorset) << "Colorset without a number removes it";
}

TEST_F(ButtonsTest, PixmapNoneMakesTheBackgroundTransparent)
{
	parse({"Pixmap stone.xpm", "Pixmap NoneSet"});
	EXPECT_TRUE(UberButton->c->flags.b_TransBack) << "any text beginning with none counts as none";
	EXPECT_TRUE(UberButton->c->flags.b_IconBack);
	EXPECT_EQ(text(UberButton->c->back_file), "stone.xpm");
}

TEST_F(ButtonsTest, GeometryOptions)
{
	parse({"Geometry"});
	EXPECT_EQ(w, -1);
	parse({"ButtonGeometry 20x30"});
	EXPECT_EQ(button_width, 20);
	EXPECT_EQ(button_height, 30);
	EXPECT_EQ(has_button_geometry, 1);
	parse({"Geometry 300x40-0-0"});
	EXPECT_EQ(w, 300);
	EXPECT_EQ(h, 40);
	EXPECT_EQ(UberButton->w, 1u) << "negative x marker";
	EXPECT_EQ(UberButton->h, 1u) << "negative y marker";
	EXPECT_EQ(has_button_geometry, 0);
	parse({"Geometry +5+6"});
	EXPECT_EQ(UberButton->x, 5);
	EXPECT_EQ(UberButton->y, 6);
	EXPECT_EQ(UberButton->w, 0u);
}

TEST_F(ButtonsTest, OptionWordsAndTheirMessages)
{
	struct
	{
		const char *line;
		const char *message;
	} cases[] = {
		{"(Framed 3)", "TarqButtons: Illegal frame argument\nTarqButtons: Illegal button option \"d\"\n"},
		{"(Title -)", "TarqButtons: Missing title argument\n"},
		{"(Title \"-\")", "TarqButtons: Missing title argument\n"},
		{"(Title)", "TarqButtons: Missing title argument\n"},
		{"(Icon)", "TarqButtons: Missing Icon argument\n"},
		{"(Padding x)", "TarqButtons: Illegal padding argument\nTarqButtons: Illegal button option \"x\"\n"},
		{"(Size 3)", "TarqButtons: Illegal size arguments\n"},
		{"(Id 9lives)", "TarqButtons: Incorrect id '9lives' ignored\n"},
		{"(Id)", "TarqButtons: Missing id argument\n"},
		{"(Wobble 3)", "TarqButtons: Illegal button option \"Wobble\"\n"},
		{"(ActiveTitle (Left), Title a)",
			"TarqButtons: justification not allowed for ActiveTitle.\n"},
		{"(Swallow)", "TarqButtons: Missing swallow argument\n"},
		{"(Panel)", "TarqButtons: Missing swallow argument\n"},
		{"(Icon i.xpm, Swallow x)",
			"TarqButtons: a button can not have an icon and a swallowed window at the same time. Ignoring icon\n"},
		{"(Swallow x 'Exec a', Icon i.xpm)",
			"TarqButtons: a button can not have an icon and a swallowed window at the same time. Ignoring icon\n"},
		{"(Swallow x 'Exec a', PressIcon i.xpm)", "TarqButtons: a button can not have a PressIcon and a swallowed window at "
						 "the same time. Ignoring PressIcon.\n"},
		{"(Action (Mouse 12) Beep)", "TarqButtons: Couldn't parse action\n"},
		{"(Action (Button 1) Beep)", "TarqButtons: Couldn't parse action\n"},
		{"(Title a, Frame 1, Padding 1 2, Size 4 5, Id ok) t", ""},
	};
	for (auto &c : cases)
	{
		EXPECT_EQ(parse({c.line}), c.message) << c.line;
		reset();
	}
}

TEST_F(ButtonsTest, ButtonOptionsFillTheRecord)
{
	parse({"(2x1, Title (Side, Right) Hello, Frame -1, Padding 3, Fore white, Back blue, Colorset 4, "
	       "ActiveTitle Hi, PressTitle Ho, Left, Top, ActionOnPress, ActionIgnoresClientWindow, Id Name)"});
	button_info *b = button(0);
	EXPECT_EQ(b->BWidth, 2u);
	EXPECT_EQ(b->BHeight, 1u);
	EXPECT_FALSE(b->flags.b_PosFixed);
	EXPECT_EQ(text(b->title), "Hello");
	EXPECT_TRUE(b->flags.b_Justify);
	EXPECT_EQ(b->justify, 2 | JUSTIFY_SIDE);
	EXPECT_EQ(b->justify_mask, 7);
	EXPECT_EQ(b->framew, -1);
	EXPECT_EQ(b->xpad, 3);
	EXPECT_EQ(b->ypad, 3);
	EXPECT_EQ(text(b->fore), "white");
	EXPECT_EQ(text(b->back), "blue");
	EXPECT_TRUE(b->flags.b_Back);
	EXPECT_EQ(b->colorset, 4);
	EXPECT_EQ(text(b->activeTitle), "Hi");
	EXPECT_EQ(text(b->pressTitle), "Ho");
	EXPECT_TRUE(b->flags.b_Left && b->flags.b_Top && b->flags.b_ActionOnPress && b->flags.b_ActionIgnoresClientWindow);
	EXPECT_EQ(text(b->id), "Name");
	reset();

	// Right then Side: the side bit with left justification.
	parse({"(Title (Right, Side) x)"});
	EXPECT_EQ(button(0)->justify, JUSTIFY_SIDE);
	EXPECT_EQ(button(0)->justify_mask, 7);
}

TEST_F(ButtonsTest, GeometryWordsSpanAndFixTheButton)
{
	struct
	{
		const char *line;
		unsigned width, height;
		bool fixed;
		int x, y;
	} cases[] = {
		{"(2x1)", 2, 1, false, 0, 0},
		{"(+0+1)", 1, 1, true, 0, 1},
		{"(-0-0)", 1, 1, true, -1, -1},
		{"(1x2-1+0)", 1, 2, true, -2, 0},
		// the size of the parser's INT_MIN is past the int range: the farthest position
		{"(1x1-2147483648+0)", 1, 1, true, INT_MIN, 0},
		{"(1x1+0-2147483648)", 1, 1, true, 0, INT_MIN},
	};
	for (auto &c : cases)
	{
		parse({c.line});
		button_info *b = button(0);
		EXPECT_EQ(b->BWidth, c.width) << c.line;
		EXPECT_EQ(b->BHeight, c.height) << c.line;
		EXPECT_EQ((bool)b->flags.b_PosFixed, c.fixed) << c.line;
		EXPECT_EQ(b->BPosX, c.x) << c.line;
		EXPECT_EQ(b->BPosY, c.y) << c.line;
		reset();
	}
}

TEST_F(ButtonsTest, ActionsGoToTheirMouseSlots)
{
	parse({"(Action (Mouse 2) 'Exec xterm', Action Beep , Action (Mouse 3) Menu (a, b) x)",
	       "(Action (Mouse 12) Nope, Action `Quoted` )", "a b Exec \"nm\" xclock"});
	button_info *b = button(0);
	ASSERT_TRUE(b->flags.b_Action);
	EXPECT_EQ(text(b->action[2]), "Exec xterm") << "one pair of enclosing quotes is dropped";
	EXPECT_EQ(text(b->action[0]), "Beep") << "the blank before the comma is removed";
	EXPECT_EQ(text(b->action[3]), "Menu (a, b) x") << "a comma inside parentheses stays";
	button_info *dropped = button(1);
	EXPECT_EQ(text(dropped->action[0]), "Quoted");
	for (int i = 1; i < NUMBER_OF_ACTIONS; i++)
	{
		EXPECT_EQ(dropped->action[i], nullptr) << "the action of mouse 12 is dropped, slot " << i;
	}
	EXPECT_EQ(text(button(2)->action[0]), "Exec \"nm\" xclock") << "positional action, quotes inside kept";

	// Quotes only around the first word stay; a quote that never closes stays.
	AddButtonAction(b, 5, "  \"Exec\" xterm");
	EXPECT_EQ(text(b->action[5]), "\"Exec\" xterm");
	AddButtonAction(b, 5, "'unclosed");
	EXPECT_EQ(text(b->action[5]), "'unclosed");
	EXPECT_EXIT(AddButtonAction(b, 10, "x"), ::testing::ExitedWithCode(2), "TarqButtons: BUG: AddButtonAction failed\n");
}

TEST_F(ButtonsTest, FontTakesTheTextUpToTheNextComma)
{
	parse({"(Title a, Font 6x13)", "(Font 6x13) b c", "(Font 5x7, Title d)"});
	EXPECT_EQ(text(button(0)->font_string), "6x13") << "last in the list: the closing parenthesis is dropped";
	EXPECT_EQ(text(button(1)->font_string), "6x13) b c");
	EXPECT_EQ(text(button(2)->font_string), "5x7");
	EXPECT_EQ(text(button(2)->title), "d");
}

TEST_F(ButtonsTest, ContainersNestUntilEnd)
{
	EXPECT_EQ(parse({"(Container (Columns 0, Rows 2, Frame 3, Padding 1 1, Fore red, Title (Right), Colorset 5))",
			  "(Title in1)", "End", "(End)", "(Title out)"}),
		"");
	ASSERT_EQ(UberButton->c->num_buttons, 2);
	button_info *box = button(0);
	ASSERT_TRUE(box->flags.b_Container);
	container_info *c = box->c;
	EXPECT_EQ(c->num_columns, 1) << "Columns 0 gives one column";
	EXPECT_EQ(c->num_rows, 2);
	EXPECT_EQ(c->framew, 3);
	EXPECT_TRUE(c->flags.b_Frame && c->flags.b_Padding && c->flags.b_Fore && c->flags.b_Justify);
	EXPECT_EQ(c->justify, 2);
	EXPECT_EQ(c->colorset, 5);
	ASSERT_EQ(c->num_buttons, 2);
	EXPECT_EQ(text(c->buttons[0]->title), "in1");
	EXPECT_EQ(text(c->buttons[1]->title), "End") << "a bare End is a button titled End";
	EXPECT_EQ(text(button(1)->title), "out");
	EXPECT_EQ(current, UberButton);
}

TEST_F(ButtonsTest, ClosedContainerInheritsTheParentsColorsetBackground)
{
	parse({"Colorset 3", "(Container)", "(Title a)", "(End)"});
	EXPECT_TRUE(button(0)->c->flags.b_ColorsetParent);
	EXPECT_FALSE(button(0)->c->flags.b_IconParent);
}

TEST_F(ButtonsTest, UnmatchedEndEndsTheModule)
{
	EXPECT_EXIT(feed({"(Title a)", "(End)"}), ::testing::ExitedWithCode(1),
		"TarqButtons: Unmatched END in config file\n");
}

TEST_F(ButtonsTest, ContainerListMessages)
{
	struct
	{
		const char *line;
		const char *message;
	} cases[] = {
		{"(Container (Swallow (Kill), Swallow (NoKill)))",
			"TarqButtons: Multiple Swallow or Panel options are not allowed in a single button\n"},
		{"(Container (Title Left))", "TarqButtons: Illegal title in container options\n"},
		{"(Container (Swallow Kill))", "TarqButtons: Illegal swallow or panel in container options\n"},
		{"(Container (BoxSize huge))",
			"TarqButtons: Illegal boxsize option \" huge))\"\nTarqButtons: Illegal container option \"huge\"\n"},
		{"(Container (Wide))", "TarqButtons: Illegal container option \"Wide\"\n"},
		{"(Container (Padding))", "TarqButtons: Illegal padding argument\n"},
		{"(Container (Size 1))", "TarqButtons: Illegal size arguments\n"},
	};
	for (auto &c : cases)
	{
		EXPECT_EQ(parse({c.line}), c.message) << c.line;
		reset();
	}
	parse({"(Container (BoxSize smart Font 9x15))"});
	EXPECT_TRUE(button(0)->c->flags.b_SizeSmart);
	EXPECT_EQ(text(button(0)->c->font_string), "9x15)") << "a font last in a list that is last keeps one ')'";
	reset();
	parse({"BoxSize fixed"});
	EXPECT_TRUE(UberButton->c->flags.b_SizeFixed);
	EXPECT_EQ(parse({"BoxSize wobbly"}), "TarqButtons: Illegal boxsize option \" wobbly\"\n");
	EXPECT_FALSE(UberButton->c->flags.b_SizeFixed);
}

TEST_F(ButtonsTest, SwallowListsSetTheirMaskBits)
{
	struct
	{
		const char *line;
		unsigned swallow, mask;
		bool swallow_new;
	} cases[] = {
		{"(Swallow (NoHints, Hints) w)", 1, SWALLOW_NO_HINTS, false},
		{"(Swallow (Kill NoHints UseTitle) w)", 1 | SWALLOW_KILL | SWALLOW_NO_HINTS | SWALLOW_USE_TITLE,
			SWALLOW_KILL | SWALLOW_NO_HINTS | SWALLOW_USE_TITLE, false},
		{"(Swallow (SwallowNew) w)", 1, SWALLOW_RESPAWN, true},
		{"(Swallow (SwallowNew, Respawn) w)", 1 | SWALLOW_RESPAWN, SWALLOW_RESPAWN, false},
		{"(Swallow (NoClose, Close, NoOld, TarqModule) w)", 1 | SWALLOW_MODULE,
			SWALLOW_NO_CLOSE | SWALLOW_USE_OLD | SWALLOW_MODULE, false},
		{"(Swallow (UseOld) w 'Module TarqPager')", 1 | SWALLOW_USE_OLD | SWALLOW_MODULE, SWALLOW_USE_OLD, false},
		{"(Swallow (NoTarqModule) w 'Module TarqPager')", 1, SWALLOW_MODULE, false},
		{"(Panel w)", 1 | SWALLOW_RESPAWN, SWALLOW_RESPAWN, false},
		{"(Panel (NoRespawn, NoHints) w)", 1 | SWALLOW_NO_HINTS, SWALLOW_RESPAWN | SWALLOW_NO_HINTS, false},
	};
	for (auto &c : cases)
	{
		EXPECT_EQ(parse({c.line}), "") << c.line;
		button_info *b = button(0);
		EXPECT_EQ(b->swallow, c.swallow) << c.line;
		EXPECT_EQ(b->swallow_mask, c.mask) << c.line;
		EXPECT_EQ((bool)b->newflags.do_swallow_new, c.swallow_new) << c.line;
		EXPECT_EQ(text(b->hangon), "w") << c.line;
		EXPECT_TRUE(b->flags.b_Hangon) << c.line;
		EXPECT_EQ(b->hints != nullptr, !(c.swallow & SWALLOW_NO_HINTS)) << c.line;
		reset();
	}
	EXPECT_EQ(parse({"(Swallow (Tight, Kill) w)"}), "TarqButtons: Illegal Swallow option \"Tight\"\n");
}

TEST_F(ButtonsTest, PanelListsSetTheSlide)
{
	parse({"(Panel (Left, Steps, Delay 9, Smooth, Indicator 150, Position 10p -5 Root Left) p)"});
	button_info *b = button(0);
	EXPECT_TRUE(b->flags.b_Panel);
	EXPECT_TRUE(b->newflags.is_panel);
	EXPECT_EQ(b->slide_direction, 'l');
	EXPECT_EQ(b->slide_steps, 12) << "Steps without a number keeps the default";
	EXPECT_EQ(b->slide_delay_ms, 9);
	EXPECT_TRUE(b->panel_flags.smooth);
	EXPECT_TRUE(b->panel_flags.panel_indicator);
	EXPECT_EQ(b->indicator_size, 0);
	EXPECT_EQ(b->relative_x, 10);
	EXPECT_TRUE(b->panel_flags.relative_x_pixel);
	EXPECT_EQ(b->relative_y, -5);
	EXPECT_FALSE(b->panel_flags.relative_y_pixel);
	EXPECT_EQ(b->slide_context, 'r');
	EXPECT_EQ(b->slide_position, 'l');
	reset();

	EXPECT_EQ(parse({"(Panel (Indicator 7, NoBorder, Position 0x10 Module mlr, Wiggle, Up) p)"}),
		"TarqButtons: Illegal Panel option \"Wiggle\"\n");
	b = button(0);
	EXPECT_EQ(b->indicator_size, 7);
	EXPECT_TRUE(b->panel_flags.ignore_lrborder && b->panel_flags.ignore_tbborder && b->panel_flags.buttons_lrborder);
	EXPECT_EQ(b->relative_x, 16);
	EXPECT_EQ(b->slide_context, 'm');
	reset();

	// An unknown word that ends the line ends the Position item after one message.
	EXPECT_EQ(parse({"(Panel (Position Button sideways"}), "TarqButtons: Illegal Panel position option sideways\n"
							   "TarqButtons: Missing swallow argument\n");
	EXPECT_EQ(button(0)->slide_context, 'b');
}

TEST_F(ButtonsTest, SwallowCommandsAreStartedWhileParsing)
{
	parse({"(Swallow \"x\" 'Exec echo $fg')", "(Swallow (UseOld) \"y\" 'Exec echo $bg')",
	       "a - Swallow \"z\" Exec echo $fg", "b - SwallowModule \"p\" Module TarqPager", "c - Panel \"q\" Exec xterm"});
	EXPECT_EQ(sent(), (std::vector<std::string>{"Exec echo black", "Exec echo $fg", "Module TarqPager", "Exec xterm"}));
	EXPECT_EQ(text(button(0)->spawn), "Exec echo $fg") << "kept unexpanded for a restart";
	EXPECT_EQ(text(button(1)->spawn), "Exec echo $bg");
	EXPECT_TRUE(button(2)->flags.b_Swallow);
	EXPECT_EQ(text(button(2)->hangon), "z");
	EXPECT_EQ(button(2)->flags.b_Icon, 0u) << "a positional minus is no icon";
	EXPECT_TRUE(button(3)->flags.b_Swallow);
	EXPECT_EQ(text(button(3)->hangon), "p");
	EXPECT_TRUE(button(4)->flags.b_Panel);
	EXPECT_FALSE(button(4)->newflags.is_panel) << "the positional panel sets no panel defaults";
	EXPECT_EXIT(feed({"(Swallow a 'Exec x', Left) t i Swallow b"}), ::testing::ExitedWithCode(1),
		"TarqButtons: Illegal with both old and new swallow!\n");
}

TEST_F(ButtonsTest, ConfigFileJoinsContinuationsAndDropsComments)
{
	std::string path = tarq_test::make_temp_dir("bar") + "/bar.cfg";
	tarq_test::write_file(path, "Frame 5 # a comment\n"
				   "# a whole comment line\n"
				   "\n"
				   "   (Title \\#1, \\\n"
				   "    Icon i.xpm)\n"
				   "Fore last\\\n");
	config_file = strdup(path.c_str());
	::testing::internal::CaptureStderr();
	ParseConfigFile(UberButton);
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(UberButton->c->framew, 5);
	ASSERT_EQ(UberButton->c->num_buttons, 1);
	EXPECT_EQ(text(button(0)->title), "#1");
	EXPECT_EQ(text(button(0)->icon_file), "i.xpm");
	EXPECT_EQ(text(UberButton->c->fore), "last") << "a pending continuation at the end ends the line";

	free(config_file);
	config_file = strdup("/nonexistent/bar.cfg");
	::testing::internal::CaptureStderr();
	ParseConfigFile(UberButton);
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TarqButtons: Couldn't open config file /nonexistent/bar.cfg\n");
}

namespace {

// A config-info packet with one line, as the window manager sends it.
std::vector<unsigned long> config_packet(const std::string &line, unsigned long type = M_CONFIG_INFO)
{
	std::vector<unsigned long> words = {START_FLAG, type, 4, 0};
	if (type == M_CONFIG_INFO)
	{
		words.insert(words.end(), {0, 0, 0});
		std::vector<unsigned long> body(line.size() / sizeof(unsigned long) + 1, 0);
		memcpy(body.data(), line.data(), line.size());
		words.insert(words.end(), body.begin(), body.end());
	}
	words[2] = words.size();
	return words;
}

} // namespace

TEST_F(ButtonsTest, WindowManagerLinesUpToAFileOptionThenTheFile)
{
	std::string path = tarq_test::make_temp_dir("bar") + "/bar.cfg";
	tarq_test::write_file(path, "(Title fromfile)\n");
	int packets[2];
	ASSERT_EQ(pipe(packets), 0);
	for (const std::string &line : {std::string("DesktopSize 1 1"), std::string("ImagePath /icons:/more\n"),
		     std::string("*Bar(Title one)"), std::string("*Bar2 x"),
		     std::string("*BarFile " + path), std::string("*Bar(Title ignored)"), std::string("*Other(Title no)")})
	{
		std::vector<unsigned long> w = config_packet(line);
		ASSERT_EQ(write(packets[1], w.data(), w.size() * sizeof(unsigned long)), (ssize_t)(w.size() * 8));
	}
	std::vector<unsigned long> end = config_packet("", M_END_CONFIG_INFO);
	ASSERT_EQ(write(packets[1], end.data(), end.size() * sizeof(unsigned long)), (ssize_t)(end.size() * 8));
	fd[1] = packets[0];
	char *saved_name = MyName;
	MyName = (char *)"Bar";
	::testing::internal::CaptureStderr();
	ParseConfiguration(UberButton);
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
	MyName = saved_name;
	close(packets[0]);
	close(packets[1]);
	fd[1] = -1;

	EXPECT_EQ(sent(), std::vector<std::string>{"Send_ConfigInfo *Bar"});
	EXPECT_EQ(text(imagePath), "/icons:/more");
	ASSERT_EQ(UberButton->c->num_buttons, 3);
	EXPECT_EQ(text(button(0)->title), "one");
	// A longer alias that begins with this one is read too, with the rest of its name as text.
	EXPECT_EQ(text(button(1)->title), "2");
	EXPECT_EQ(text(button(1)->icon_file), "x");
	EXPECT_EQ(text(button(2)->title), "fromfile");
}
