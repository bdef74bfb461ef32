// The command table: its rows, their order, ids, flags and cursors, and the two lookups over it.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <set>
#include <string>

#include "functions.h"

namespace {

// Expected keyword and id of one command. The table test compares these entries with func_table by
// position, so an entry belongs at the same index as its row there.
struct IdRow
{
	const char *keyword;
	// Not unique: desk, gnomeshowdesks, gotodesk and gotodeskandpage share 51, read and piperead
	// share 86, and several commands have 0.
	int id;
};

// Keywords and command ids of every command, in table order.
const IdRow expected_ids[] = {
	{"+", 3},
	{"addbuttonstyle", 130},
	{"addtitlestyle", 132},
	{"addtodecor", 131},
	{"addtofunc", 1},
	{"addtomenu", 2},
	{"all", 4},
	{"animatedmove", 133},
	{"any", 5},
	{"beep", 6},
	{"borderstyle", 134},
	{"break", 7},
	{"bugopts", 8},
	{"busycursor", 9},
	{"buttonstate", 10},
	{"buttonstyle", 11},
	{"changedecor", 135},
	{"changemenustyle", 12},
	{"cleanupcolorsets", 0},
	{"clicktime", 15},
	{"close", 16},
	{"colorlimit", 136},
	{"colormapfocus", 17},
	{"colorset", 0},
	{"copymenustyle", 21},
	{"current", 22},
	{"cursormove", 71},
	{"cursorstyle", 23},
	{"defaultcolors", 30},
	{"defaultcolorset", 31},
	{"defaultfont", 32},
	{"defaulticon", 33},
	{"defaultlayers", 34},
	{"delete", 137},
	{"deschedule", 24},
	{"desk", 51},
	{"desktopname", 25},
	{"desktopsize", 97},
	{"destroy", 138},
	{"destroydecor", 139},
	{"destroyfunc", 26},
	{"destroymenu", 27},
	{"destroymenustyle", 28},
	{"destroymoduleconfig", 140},
	{"destroystyle", 29},
	{"destroywindowstyle", 141},
	{"direction", 35},
	{"echo", 142},
	{"echofuncdefinition", 143},
	{"edgecommand", 36},
	{"edgeleavecommand", 37},
	{"edgeresistance", 38},
	{"edgescroll", 39},
	{"edgethickness", 0},
	{"emulate", 40},
	{"escapefunc", 41},
	{"ewmhbasestruts", 42},
	{"ewmhnumberofdesktops", 43},
	{"exec", 44},
	{"execuseshell", 45},
	{"fakeclick", 46},
	{"fakekeypress", 47},
	{"flipfocus", 144},
	{"focus", 145},
	{"focusstyle", 48},
	{"function", 49},
	{"globalopts", 50},
	{"gnomebutton", 70},
	{"gnomeshowdesks", 51},
	{"gotodesk", 51},
	{"gotodeskandpage", 51},
	{"gotopage", 52},
	{"hidegeometrywindow", 55},
	{"hilightcolor", 53},
	{"hilightcolorset", 54},
	{"iconfont", 56},
	{"iconify", 146},
	{"iconpath", 57},
	{"ignoremodifiers", 58},
	{"imagepath", 59},
	{"keeprc", 60},
	{"key", 61},
	{"killmodule", 62},
	{"layer", 63},
	{"localepath", 64},
	{"lower", 147},
	{"maximize", 148},
	{"menu", 107},
	{"menustyle", 65},
	{"module", 66},
	{"modulelistenonly", 67},
	{"modulepath", 68},
	{"modulesynchronous", 69},
	{"moduletimeout", 0},
	{"mouse", 70},
	{"move", 149},
	{"movethreshold", 150},
	{"movetodesk", 72},
	{"movetopage", 151},
	{"movetoscreen", 152},
	{"next", 73},
	{"none", 74},
	{"nop", 0},
	{"nowindow", 0},
	{"opaquemovesize", 75},
	{"pick", 76},
	{"piperead", 86},
	{"pixmappath", 77},
	{"placeagain", 153},
	{"pointerkey", 78},
	{"pointerwindow", 79},
	{"popup", 80},
	{"prev", 81},
	{"printinfo", 82},
	{"propertychange", 0},
	{"quit", 83},
	{"quitscreen", 85},
	{"quitsession", 84},
	{"raise", 154},
	{"raiselower", 155},
	{"read", 86},
	{"readwritecolors", 0},
	{"recapture", 87},
	{"recapturewindow", 88},
	{"refresh", 89},
	{"refreshwindow", 89},
	{"repeat", 90},
	{"resize", 156},
	{"resizemaximize", 157},
	{"resizemove", 158},
	{"resizemovemaximize", 159},
	{"restacktransients", 160},
	{"restart", 91},
	{"savequitsession", 93},
	{"savesession", 92},
	{"scanforwindow", 94},
	{"schedule", 95},
	{"scroll", 96},
	{"send_configinfo", 20},
	{"send_reply", 1001},
	{"send_windowlist", 1000},
	{"sendtomodule", 161},
	{"set_mask", 100},
	{"set_nograb_mask", 101},
	{"set_sync_mask", 102},
	{"setanimation", 99},
	{"setenv", 98},
	{"silent", 104},
	{"snapattraction", 105},
	{"snapgrid", 106},
	{"state", 162},
	{"stick", 163},
	{"stickacrossdesks", 164},
	{"stickacrosspages", 165},
	{"stroke", 108},
	{"strokefunc", 109},
	{"style", 110},
	{"tearmenuoff", 111},
	{"test", 112},
	{"testrc", 113},
	{"thiswindow", 114},
	{"title", 115},
	{"titlestyle", 116},
	{"unsetenv", 98},
	{"updatedecor", 166},
	{"updatestyles", 118},
	{"wait", 119},
	{"warptowindow", 167},
	{"windowfont", 120},
	{"windowid", 168},
	{"windowlist", 121},
	{"windowshade", 169},
	{"windowshadeanimate", 103},
	{"windowstyle", 170},
	{"xinerama", 122},
	{"xineramaprimaryscreen", 123},
	{"xineramasls", 124},
	{"xineramaslsscreens", 125},
	{"xineramaslssize", 126},
	{"xorpixmap", 127},
	{"xorvalue", 127},
	{"xsync", 128},
	{"xsynchronize", 129}
};

// Commands expected to carry FUNC_NEEDS_WINDOW and nothing else. warptowindow is left out because
// it has a second flag and is entered separately in the flags test.
const char *const needs_window[] = {"animatedmove", "changedecor", "close", "delete", "destroy", "destroywindowstyle",
	"flipfocus", "focus", "iconify", "layer", "lower", "maximize", "move", "movetodesk", "movetopage", "movetoscreen",
	"pick", "placeagain", "raise", "raiselower", "recapturewindow", "refreshwindow", "resize", "resizemaximize",
	"resizemove", "resizemovemaximize", "restacktransients", "state", "stick", "stickacrossdesks", "stickacrosspages",
	"windowshade", "windowstyle"};
// The three name lists must stay disjoint: the flags test assigns a value per name instead of
// combining bits, so a name in two lists would keep only the later flag.
const char *const dont_repeat[] = {"nop", "repeat", "send_configinfo", "send_reply", "send_windowlist",
	"sendtomodule", "set_mask", "set_nograb_mask", "set_sync_mask"};
const char *const decor_commands[] = {"addbuttonstyle", "addtitlestyle", "borderstyle", "buttonstyle", "titlestyle"};

// Counts rows up to the first one with a null action. The end row is not counted, so the result is
// also its index.
int table_size()
{
	int n = 0;

	while (func_table[n].action != nullptr)
	{
		n++;
	}
	return n;
}

} // namespace

// A new command needs an entry in expected_ids at its sorted place and both counts raised; an
// entry in the wrong place shifts the comparison for the rows after it.
TEST(CommandTable, Has183SortedRowsWithTheirIdsAndAnEndRow)
{
	const int n = table_size();

	// Both sizes are asserted, not just expected, because the loop below indexes the two arrays
	// with the same i and must not run past the shorter one.
	ASSERT_EQ(n, 183);
	ASSERT_EQ(sizeof(expected_ids) / sizeof(expected_ids[0]), 183u);
	// The end row has an empty keyword, not a null one.
	EXPECT_STREQ(func_table[n].keyword, "");
	for (int i = 0; i < n; i++)
	{
		EXPECT_STREQ(func_table[i].keyword, expected_ids[i].keyword) << "row " << i;
		EXPECT_EQ(func_table[i].func_t, expected_ids[i].id) << func_table[i].keyword;
		// A strict comparison of neighbours rules out duplicates as well as disorder. The order is
		// that of strcmp on lower-case text: '_' sorts before the letters, so set_sync_mask comes
		// before setanimation.
		if (i > 0)
		{
			EXPECT_LT(strcmp(func_table[i - 1].keyword, func_table[i].keyword), 0) << func_table[i].keyword;
		}
	}
}

// Builds the expected flags and cursors by keyword, then walks the whole table. A row whose
// keyword is in neither map must have no flags and CRS_NONE, so a flag set on an unlisted command
// fails too.
TEST(CommandTable, FlagsAndCursorsFollowTheCommandKinds)
{
	std::map<std::string, unsigned> flags;
	// Cursors that differ from the default for window commands have to be entered before the loop
	// below fills in the rest.
	std::map<std::string, cursor_t> cursors = {{"animatedmove", CRS_MOVE}, {"move", CRS_MOVE},
		{"resize", CRS_RESIZE}, {"resizemaximize", CRS_RESIZE}, {"resizemove", CRS_RESIZE},
		{"resizemovemaximize", CRS_RESIZE}, {"close", CRS_DESTROY}, {"delete", CRS_DESTROY},
		{"destroy", CRS_DESTROY}, {"warptowindow", CRS_SELECT}};

	for (const char *k : needs_window)
	{
		flags[k] = FUNC_NEEDS_WINDOW;
		// emplace leaves an existing key alone: move keeps CRS_MOVE and close keeps CRS_DESTROY,
		// while iconify, not yet in the map, gets CRS_SELECT.
		cursors.emplace(k, CRS_SELECT);
	}
	flags["warptowindow"] = FUNC_NEEDS_WINDOW | FUNC_ALLOW_UNMANAGED;
	for (const char *k : dont_repeat)
	{
		flags[k] = FUNC_DONT_REPEAT;
	}
	flags["addtofunc"] = FUNC_ADD_TO;
	for (const char *k : decor_commands)
	{
		flags[k] = FUNC_DECOR;
	}
	for (int i = 0; i < table_size(); i++)
	{
		const func_t *row = &func_table[i];
		auto f = flags.find(row->keyword);
		auto c = cursors.find(row->keyword);

		// Compares the complete flag value, so an extra bit fails just like a missing one.
		EXPECT_EQ(row->flags, (f == flags.end()) ? 0u : f->second) << row->keyword;
		EXPECT_EQ(row->cursor, (c == cursors.end()) ? CRS_NONE : c->second) << row->keyword;
	}
}

// Commands may share an id, as xorpixmap and xorvalue do with 127, but each row must have its own
// handler function.
TEST(CommandTable, NoTwoRowsShareAHandler)
{
	std::set<cmd_handler_t> handlers;

	for (int i = 0; i < table_size(); i++)
	{
		// insert reports false in second when the handler is already in the set, which names the
		// later of the two rows.
		EXPECT_TRUE(handlers.insert(func_table[i].action).second) << func_table[i].keyword;
	}
}

// The argument is one word, not a line: "move " with its trailing blank finds nothing, and neither
// does the prefix "mov". "+" is the exception, found after a leading blank and with text attached.
TEST(CommandTable, FindBuiltinFunctionLooksUpTheLowerCasedWord)
{
	struct
	{
		const char *word;
		const char *keyword;
	} cases[] = {
		{"Move", "move"},
		{"XSYNCHRONIZE", "xsynchronize"},
		{"+", "+"},
		{"+anything", "+"},
		{" +", "+"},
		{"Send_ConfigInfo", "send_configinfo"},
		{"addbuttonstyle", "addbuttonstyle"},
		{"Nosuch", nullptr},
		{"mov", nullptr},
		{"move ", nullptr},
		{"", nullptr},
	};

	EXPECT_EQ(find_builtin_function(nullptr), nullptr);
	for (const auto &c : cases)
	{
		const func_t *row = find_builtin_function(c.word);

		if (c.keyword == nullptr)
		{
			EXPECT_EQ(row, nullptr) << c.word;
		}
		else
		{
			// Stops the test before a null row is dereferenced on the next line.
			ASSERT_NE(row, nullptr) << c.word;
			EXPECT_STREQ(row->keyword, c.keyword) << c.word;
		}
	}
}

// Unlike find_builtin_function, this takes a whole line and ends the word at a blank or tab. The
// word must match in full: "Moves 10" is not move. An unknown word, an empty line or a null line
// gives id 6 and no flags; beep has id 6 as well, so the id alone does not tell them apart.
TEST(CommandTable, FindFuncTReadsTheFirstWordOfALine)
{
	struct
	{
		const char *line;
		short id;
		unsigned char flags;
	} cases[] = {
		{"Move 10 10", 149, FUNC_NEEDS_WINDOW},
		{"warptowindow", 167, FUNC_NEEDS_WINDOW | FUNC_ALLOW_UNMANAGED},
		{"ADDTOFUNC f", 1, FUNC_ADD_TO},
		{"Title\tfoo", 115, 0},
		{"+ I Echo", 3, 0},
		{"Moves 10", 6, 0},
		{"Mov", 6, 0},
		{"MyFunction arg", 6, 0},
		{"", 6, 0},
	};

	for (const auto &c : cases)
	{
		// Start values that differ from the expected results: if the call left id unwritten, it
		// would still be -1, which no case expects.
		short id = -1;
		unsigned char flags = 0xff;

		find_func_t(c.line, &id, &flags);
		EXPECT_EQ(id, c.id) << c.line;
		EXPECT_EQ(flags, c.flags) << c.line;
	}
	{
		short id = -1;
		unsigned char flags = 0xff;

		find_func_t(nullptr, &id, &flags);
		EXPECT_EQ(id, 6);
		EXPECT_EQ(flags, 0);
		// Either result may be declined with a null pointer; the check is simply that the call
		// returns.
		find_func_t("Nop", nullptr, nullptr);
	}
}
