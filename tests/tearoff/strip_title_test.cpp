// Stripping the leading title of a menu copy for a torn-off menu's name, without a display.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "menuroot.h"

namespace {

// Runs a table of small menus through menu_strip_tear_off_title and checks both the returned name
// and what is left in the menu. Each row is built into a fresh MenuRoot, stripped once, compared
// and destroyed, so no row depends on another.
struct StripCase
{
	const char *what;
	std::vector<std::pair<const char *, const char *>> items;
	const char *name;       // nullptr: nothing stripped
	const char *first_kept; // label of the first item with text afterwards, nullptr for none
};

const char *first_label(MenuRoot *mr)
{
	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		// Items without a first label are passed over, so the first row gives "X" once its title
		// is gone but "Tools" while it is still there.
		if (mi->label[0] != nullptr)
		{
			return mi->label[0];
		}
	}
	return nullptr;
}

TEST(TearOffTitle, LeadingTitleBecomesTheName)
{
	const StripCase cases[] = {
		{"after a tear-off bar", {{"", "TearMenuOff"}, {"Tools", "Title"}, {"X", "Nop"}}, "Tools", "X"},
		{"after a separator", {{"", "Nop"}, {"Tools", "Title"}, {"X", "Nop"}}, "Tools", "X"},
		{"two columns joined by a blank", {{"Left\tRight", "Title"}, {"X", "Nop"}}, "Left Right", "X"},
		{"second column only", {{"\tRight", "Title"}, {"X", "Nop"}}, "Right", "X"},
		{"title only stays", {{"Tools", "Title"}}, nullptr, "Tools"},
		{"no leading title", {{"X", "Nop"}, {"Tools", "Title"}}, nullptr, "X"},
		{"empty title is a separator", {{"", "Title"}, {"X", "Nop"}}, nullptr, "X"},
	};
	for (const StripCase &c : cases)
	{
		MenuRoot *mr = NewMenuRoot("StripMe");

		for (const auto &item : c.items)
		{
			AddToMenu(mr, (char *)item.first, (char *)item.second, 0, 0, 0);
		}
		// Counted after the adds, bars and separators included: the first row goes from 3 to 2.
		const int before = mr->s->items;
		char *name = menu_strip_tear_off_title(mr);

		if (c.name == nullptr)
		{
			EXPECT_EQ(name, nullptr) << c.what;
			EXPECT_EQ(mr->s->items, before) << c.what;
		}
		else
		{
			EXPECT_STREQ(name, c.name) << c.what;
			EXPECT_EQ(mr->s->items, before - 1) << c.what;
			// The whole list can be checked because each row with an expected name holds just one
			// title.
			for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
			{
				EXPECT_FALSE(mi->flags.is_title) << c.what;
			}
		}
		EXPECT_STREQ(first_label(mr), c.first_kept) << c.what;
		// The name belongs to the caller; it is null where nothing was stripped, which free
		// accepts.
		free(name);
		DestroyMenu(mr, 0, 0);
	}
}

} // namespace
