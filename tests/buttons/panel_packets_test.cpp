// Button bar logic without X: where panels open and collapse, the slide budget, and the packets about the bar's frame and swallowed state.
#include <gtest/gtest.h>

#include <string.h>

#include "bar.h"
#include "buttons_fixture.h"
#include "vpacket.h"

namespace {

// A panel of 100x60 with the given direction, position and offsets.
button_info panel(char direction, char position, int rel_x = 0, int rel_y = 0)
{
	button_info b;
	memset(&b, 0, sizeof(b));
	b.w = 100;
	b.h = 60;
	b.slide_direction = direction;
	b.slide_position = position;
	b.slide_context = 'r';
	b.relative_x = rel_x;
	b.relative_y = rel_y;
	return b;
}

std::vector<int> rect(int x, int y, int w, int h)
{
	return {x, y, w, h};
}

} // namespace

TEST_F(ButtonsTest, PanelsOpenBesideTheirReferenceWithTheFrameBorders)
{
	// Reference 200,300 80x40; panel frame borders left 2, top 20, right 3, bottom 4.
	struct
	{
		const char *name;
		button_info b;
		int big;
		std::vector<int> want;
	} cases[] = {
		{"up, centred (truncated toward zero), open", panel('u', 'c'), 1, rect(190, 236, 100, 60)},
		{"up, centred, collapsed on the top edge", panel('u', 'c'), 0, rect(190, 296, 100, 0)},
		{"down, left, open below the frame's top border", panel('d', 'l'), 1, rect(202, 360, 100, 60)},
		{"down, right, collapsed", panel('d', 'r'), 0, rect(177, 360, 100, 0)},
		{"left, centred, open", panel('l', 'c'), 1, rect(97, 298, 100, 60)},
		{"left, bottom, open", panel('l', 'r'), 1, rect(97, 276, 100, 60)},
		{"right, top, collapsed on the right edge", panel('r', 'l'), 0, rect(282, 320, 0, 60)},
		{"50 per cent of the width to the right", panel('u', 'c', 50), 1, rect(230, 236, 100, 60)},
		{"-25 per cent of the height", panel('d', 'l', 0, -25), 1, rect(202, 350, 100, 60)},
		{"an unknown position letter leaves the offset (7 per cent of 80)", panel('u', 'x', 7), 1, rect(5, 236, 100, 60)},
	};
	for (auto &c : cases)
	{
		int x, y, w, h;
		place_panel(c.big, &c.b, 2, 20, 3, 4, 200, 300, 80, 40, &x, &y, &w, &h);
		EXPECT_EQ(rect(x, y, w, h), c.want) << c.name;
	}

	// Pixel offsets, and the bar's own frame borders on the sides asked for.
	button_info b = panel('u', 'c', 50);
	b.panel_flags.relative_x_pixel = 1;
	b.panel_flags.buttons_tbborder = 1;
	b.panel_flags.buttons_lrborder = 1;
	button_lborder = 6, button_rborder = 8, button_tborder = 5, button_bborder = 7;
	int x, y, w, h;
	place_panel(1, &b, 2, 20, 3, 4, 200, 300, 80, 40, &x, &y, &w, &h);
	button_lborder = button_rborder = button_tborder = button_bborder = 0;
	EXPECT_EQ(rect(x, y, w, h), rect(50 + 200 + (80 - 100 - 3 + 2 + 8 - 6) / 2, 300 - 60 - 4 - 5, 100, 60));
}

TEST_F(ButtonsTest, ScreenContextPanelsComeFromBesideTheScreen)
{
	dpw = 1280;
	dph = 1024;
	struct
	{
		const char *name;
		char direction, position;
		int big;
		std::vector<int> want;
	} cases[] = {
		{"up: from the bottom of the screen", 'u', 'c', 1, rect(590, 964, 100, 60)},
		{"up, collapsed on the bottom edge", 'u', 'c', 0, rect(590, 1024, 100, 0)},
		{"right: from the left edge", 'r', 'l', 1, rect(0, 0, 100, 60)},
		{"down: from the top edge", 'd', 'l', 0, rect(0, 0, 100, 0)},
		{"left: from the right edge", 'l', 'r', 1, rect(1180, 964, 100, 60)},
	};
	for (auto &c : cases)
	{
		button_info b = panel(c.direction, c.position);
		int x, y, w, h;
		GetPanelGeometry(c.big, &b, 0, 0, 0, 0, &x, &y, &w, &h);
		EXPECT_EQ(rect(x, y, w, h), c.want) << c.name;
	}
}

TEST_F(ButtonsTest, ASlideStaysWithinItsTimeBudget)
{
	struct
	{
		int steps, delay, want;
	} cases[] = {{5, 100, 100}, {100, 100, 50}, {10, 20000, 500}, {0, 300, 300}, {10000, 10, 0}, {5, -1, -1}};
	for (auto &c : cases)
	{
		EXPECT_EQ(panel_step_delay(c.steps, c.delay), c.want) << c.steps << " steps of " << c.delay;
	}
}

namespace {

// A configure packet body about window w with the frame's border and title bar.
std::vector<unsigned long> configure_body(Window w, int border, int title, int title_dir)
{
	std::vector<unsigned long> body(CWP_BODY_BYTES / sizeof(unsigned long), 0);
	body[0] = w;
	uint16_t t = (uint16_t)title, bw = (uint16_t)border;
	memcpy((char *)body.data() + CWP_TITLE_HEIGHT, &t, sizeof(t));
	memcpy((char *)body.data() + CWP_BORDER_WIDTH, &bw, sizeof(bw));
	uint32_t flags[CWF_WORDS] = {};
	cwf_set(flags, CWF_TITLE_DIR, (uint32_t)title_dir);
	memcpy((char *)body.data() + CWP_FLAGS, flags, sizeof(flags));
	return body;
}

// A property-change body: kind, value, window and the text.
std::vector<unsigned long> property_body(unsigned long kind, unsigned long value, Window w, const char *text)
{
	std::vector<unsigned long> body = {kind, value, w, 0, 0, 0, 0};
	strncpy((char *)&body[3], text, 3 * sizeof(unsigned long));
	return body;
}

} // namespace

TEST_F(ButtonsTest, TheBarsFrameBordersComeFromItsOwnConfigurePackets)
{
	MyWindow = 0x1234;
	struct
	{
		const char *name;
		unsigned long type;
		Window w;
		int title_dir;
		std::vector<int> want; // left, right, top, bottom
	} cases[] = {
		{"title on top", M_CONFIGURE_WINDOW, 0x1234, 0, {3, 3, 21, 3}},
		{"title on the right", M_ADD_WINDOW, 0x1234, 1, {3, 21, 3, 3}},
		{"title below", M_CONFIGURE_WINDOW, 0x1234, 2, {3, 3, 3, 21}},
		{"title on the left", M_CONFIGURE_WINDOW, 0x1234, 3, {21, 3, 3, 3}},
		{"another window changes nothing", M_CONFIGURE_WINDOW, 0x999, 0, {21, 3, 3, 3}},
	};
	for (auto &c : cases)
	{
		std::vector<unsigned long> body = configure_body(c.w, 3, 18, c.title_dir);
		process_message(c.type, body.data());
		EXPECT_EQ(std::vector<int>({button_lborder, button_rborder, button_tborder, button_bborder}), c.want)
			<< c.name;
	}
	button_lborder = button_rborder = button_tborder = button_bborder = 0;
	MyWindow = None;
}

TEST_F(ButtonsTest, BeingSwallowedIsPassedOnToTheHeldModules)
{
	MyWindow = 0x1234;
	parse({"(Title A)", "(Title B)"});
	button_info *held = button(1);
	held->flags.b_Swallow = 1;
	held->swallow = 3 | SWALLOW_MODULE;
	held->IconWin = 0x55;
	struct
	{
		const char *name;
		unsigned long type;
		std::vector<unsigned long> body;
		int want_swallowed;
		Window want_holder;
		std::vector<std::string> want_sent;
	} cases[] = {
		{"held by another module", MX_PROPERTY_CHANGE, property_body(2, 1, 0x1234, "777"), 1, 777,
			{"PropertyChange 2 1 85 777"}},
		{"about another window", MX_PROPERTY_CHANGE, property_body(2, 0, 0x999, ""), 1, 777, {}},
		{"the type word in its 32-bit form", (uint32_t)MX_PROPERTY_CHANGE, property_body(2, 0, 0x1234, "777"), 0,
			0, {"PropertyChange 2 1 85 4660"}},
		{"held without a holder's number", MX_PROPERTY_CHANGE, property_body(2, 1, 0x1234, "x"), 1, 0,
			{"PropertyChange 2 1 85 4660"}},
		{"a background notice without a transparent bar", MX_PROPERTY_CHANGE, property_body(1, 0, 0, ""), 1, 0,
			{}},
	};
	for (auto &c : cases)
	{
		process_message(c.type, c.body.data());
		EXPECT_EQ(swallowed, c.want_swallowed) << c.name;
		EXPECT_EQ(swallower_win, c.want_holder) << c.name;
		EXPECT_EQ(sent(), c.want_sent) << c.name;
	}
	swallowed = 0;
	swallower_win = None;
	MyWindow = None;
}
