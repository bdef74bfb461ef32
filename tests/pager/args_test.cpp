// Pager command-line rules: transient flag, alias and desk range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pager_args.h"

namespace {

struct ArgCase
{
	std::vector<std::string> args;
	int transient;
	const char *alias; // NULL: none
	int follow;
	int desk1, desk2;
};

TEST(PagerArgs, TransientAliasAndDeskRange)
{
	const ArgCase cases[] = {
		{{}, 0, nullptr, 0, 0, 0},
		{{"transient", "1", "3"}, 1, nullptr, 0, 1, 3},
		{{"-TRANSIENT", "3", "1"}, 1, nullptr, 0, 1, 3},
		{{"2"}, 0, nullptr, 0, 2, 2},
		{{"Left", "0", "2"}, 0, "Left", 0, 0, 2},
		{{"-1"}, 0, nullptr, 0, -1, -1},
		{{"-"}, 0, "-", 0, 0, 0},
		{{"-", "4"}, 0, "-", 0, 4, 4},
		{{"2b", "1"}, 0, "2b", 0, 1, 1},
		{{""}, 0, nullptr, 0, 0, 0},
		{{"Left", "transient"}, 0, "Left", 0, 0, 0},
		{{"*", "5", "7"}, 0, nullptr, 1, 0, 0},
		{{"transient", "P", "*"}, 1, "P", 1, 0, 0},
		{{"1", "2", "9"}, 0, nullptr, 0, 1, 2},
	};
	for (const ArgCase &c : cases)
	{
		std::vector<char *> argv;
		for (const std::string &s : c.args)
		{
			argv.push_back(const_cast<char *>(s.c_str()));
		}
		PagerArgs a;
		pager_parse_args((int)argv.size(), argv.data(), &a);
		std::string what = ::testing::PrintToString(c.args);
		EXPECT_EQ(a.is_transient, c.transient) << what;
		EXPECT_EQ(a.alias ? std::string(a.alias) : "(none)", c.alias ? std::string(c.alias) : "(none)") << what;
		EXPECT_EQ(a.follow, c.follow) << what;
		EXPECT_EQ(a.desk1, c.desk1) << what;
		EXPECT_EQ(a.desk2, c.desk2) << what;
	}
}

TEST(PagerArgs, NumberRule)
{
	EXPECT_TRUE(pager_arg_is_number(""));
	EXPECT_TRUE(pager_arg_is_number("-12"));
	EXPECT_FALSE(pager_arg_is_number("-"));
	EXPECT_FALSE(pager_arg_is_number("1-"));
	EXPECT_FALSE(pager_arg_is_number("--1"));
}

} // namespace
