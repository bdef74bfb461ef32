// Module action expansion: keyword values on a 1280x1024 screen, escapes, missing values and the size of the result.
#include <gtest/gtest.h>

#include <string>

#include "Module.h"
#include "owned_string.h"
#include "xserver.h"

namespace {

class Expand : public ::testing::Test
{
protected:
	static Display *dpy;
	static void SetUpTestSuite()
	{
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
	}
	static void TearDownTestSuite()
	{
		XCloseDisplay(dpy);
	}
	std::string expand(const std::string &action, rectangle *r, const char *fg = nullptr, const char *bg = nullptr)
	{
		std::string copy = action;
		return tarq_test::take(module_expand_action(dpy, DefaultScreen(dpy), &copy[0], r, (char *)fg, (char *)bg));
	}
};
Display *Expand::dpy = nullptr;

TEST_F(Expand, KeywordsEscapesAndMissingValues)
{
	rectangle r = {10, 20, 50, 30};
	struct Case
	{
		const char *action;
		bool with_rect;
		const char *fg;
		const char *bg;
		const char *expected;
	};
	const Case cases[] = {
		{"$left $right $-left $-right", true, nullptr, nullptr, "10 60 1269 1219"},
		{"$top $bottom $-top $-bottom", true, nullptr, nullptr, "20 50 1003 973"},
		{"$width x $height", true, nullptr, nullptr, "50 x 30"},
		{"Menu m $leftx $LEFT", true, nullptr, nullptr, "Menu m 10x 10"},
		{"$$left", true, nullptr, nullptr, "$left"},
		{"cost 5$", true, nullptr, nullptr, "cost 5$"},
		{"$[w.name] $0 $q", true, nullptr, nullptr, "$[w.name] $0 $q"},
		{"$left $top $$", false, nullptr, nullptr, "$left $top $"},
		{"$fg on $bg", true, "red", nullptr, "red on $bg"},
		{"$Fg/$bG", false, "red", "gray50", "red/gray50"},
		{"", true, nullptr, nullptr, ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.action);
		EXPECT_EQ(expand(c.action, c.with_rect ? &r : nullptr, c.fg, c.bg), c.expected);
	}
	EXPECT_EQ(module_expand_action(dpy, 0, nullptr, &r, nullptr, nullptr), nullptr);
}

TEST_F(Expand, ResultStaysWithinItsThousandBytes)
{
	rectangle r = {1, 2, 3, 4};
	// A number needs more than 16 bytes behind its '$' even when it would fit.
	std::string pad(983, 'a');
	EXPECT_EQ(expand(pad + "$left", &r), pad + "1");
	EXPECT_EQ(expand(pad + "a$left", &r), "<null>");
	// A colour name needs more bytes than it has characters.
	std::string pad2(995, 'b');
	EXPECT_EQ(expand(pad2 + "$fg", &r, "blue"), pad2 + "blue");
	EXPECT_EQ(expand(pad2 + "b$fg", &r, "blue"), "<null>");
	// Literal text: 999 characters and the NUL fit, 1000 do not.
	EXPECT_EQ(expand(std::string(999, 'c'), &r), std::string(999, 'c'));
	EXPECT_EQ(expand(std::string(1000, 'c'), &r), "<null>");
	EXPECT_EQ(expand(std::string(998, 'c') + "$$", &r), std::string(998, 'c') + "$");
}

} // namespace
