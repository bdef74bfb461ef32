// Parsing binding lines: the records made, the messages, replacement and removal, the grabbed buttons and the title-button counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "bindings.h"
#include "fixture.h"
#include "wm_process.h"
#include "screen.h"

using bindcmds_test::error_line;
using bindcmds_test::warning_line;

namespace {

// One ParseBinding call on a list of its own, with its output.
struct Parsed
{
	Binding *list = nullptr;
	int count = 0;
	int left = 0;
	int right = 0;
	unsigned short grabbed = 0;
	std::string out;

	~Parsed()
	{
		FreeBindingList(list);
	}
	void parse(binding_t type, const std::string &line, int is_silent = 0)
	{
		std::string text = line;

		testing::internal::CaptureStderr();
		count = ParseBinding(dpy, &list, text.data(), type, &left, &right, &grabbed, is_silent);
		out += testing::internal::GetCapturedStderr();
	}
	int length() const
	{
		int n = 0;

		for (Binding *b = list; b != nullptr; b = b->NextBinding)
		{
			n++;
		}
		return n;
	}
};

const char *mouse_warning_7 = "Got mouse button 7 when the maximum is 5.\n  You can't bind complex functions to this "
			      "button.  To suppress this warning, use:\n  Silent Mouse 7 R A Nop";

class ParseBindingTest : public testing::Test
{
protected:
	void SetUp() override
	{
		bindcmds_test::ensure_wm_globals();
	}
};

// What one line makes: the count, the message, and the fields of the newest record.
TEST_F(ParseBindingTest, LinesGiveRecordsAndMessages)
{
	struct Case
	{
		binding_t type;
		std::string line;
		int count; // -1: at least one
		std::string out;
		const char *stroke = nullptr;
		int button = -1;
		int context = 0;
		int modifier = 0;
		const char *window = nullptr;
		const char *action = nullptr;
	};
	const std::vector<Case> cases = {
		// keypad sequences swap the top and bottom rows
		{BIND_STROKE, "N789 0 A N Nop", 1, "", "123", 0, C_ALL, 0, nullptr, "Nop"},
		{BIND_STROKE, "N123456 3 R N Nop", 1, "", "789456", 3, C_ROOT, 0, nullptr, "Nop"},
		{BIND_STROKE, "789 1 R N Nop", 1, "", "789", 1, C_ROOT, 0, nullptr, "Nop"},
		{BIND_STROKE, "N 1 R N Nop", 0, error_line("ParseBinding", "Syntax error in line N 1 R N Nop")},
		{BIND_STROKE, "12a 1 R N Nop", 0, error_line("ParseBinding", "Syntax error in line 12a 1 R N Nop")},
		{BIND_STROKE, "N1234567891234567891234 1 R N Nop", 1,
			warning_line("ParseBinding",
				"Too long stroke sequence in line N1234567891234567891234 1 R N Nop.  Only 20 elements "
				"will be taken into account.\n"),
			"78945612378945612378", 1, C_ROOT, 0, nullptr, "Nop"},
		{BIND_STROKE, "123 R N Nop", 0, error_line("ParseBinding", "Syntax error in line 123 R N Nop")},
		// mouse buttons
		{BIND_BUTTONPRESS, "7 R A Nop", 1, warning_line("ParseBinding", mouse_warning_7), nullptr, 7, C_ROOT,
			AnyModifier, nullptr, "Nop"},
		{BIND_BUTTONPRESS, "-1 A N Nop", 0, error_line("ParseBinding", "Illegal mouse button in line -1 A N Nop")},
		// past what the server can report, and past int: refused, not wrapped into a small button
		{BIND_BUTTONPRESS, "256 R A Nop", 0, error_line("ParseBinding", "Illegal mouse button in line 256 R A Nop")},
		{BIND_BUTTONPRESS, "99999999999 R A Nop", 0,
			error_line("ParseBinding", "Illegal mouse button in line 99999999999 R A Nop")},
		{BIND_BUTTONPRESS, "-99999999999 R A Nop", 0,
			error_line("ParseBinding", "Illegal mouse button in line -99999999999 R A Nop")},
		{BIND_BUTTONPRESS, "x A N Nop", 0, error_line("ParseBinding", "Syntax error in line x A N Nop")},
		{BIND_BUTTONPRESS, "1 A", 0, error_line("ParseBinding", "Syntax error in line 1 A")},
		{BIND_BUTTONPRESS, "1 W SC", 1, "", nullptr, 1, C_WINDOW, ShiftMask | ControlMask, nullptr, ""},
		{BIND_BUTTONPRESS, "   ", 0, error_line("ParseBinding", "empty     binding, ignored\n")},
		// letters
		{BIND_KEYPRESS, "F1 A AC Nop", -1,
			warning_line("ParseBinding",
				"Binding specified AnyModifier and other modifers too. Excess modifiers are ignored."),
			nullptr, -1, C_ALL, AnyModifier, nullptr, "Nop"},
		{BIND_KEYPRESS, "F1 RQ N Nop", -1,
			"charmap_string_to_mask: bad context q\n" +
				warning_line("ParseBinding", "Illegal context in line F1 RQ N Nop"),
			nullptr, -1, C_ROOT, 0, nullptr, "Nop"},
		{BIND_KEYPRESS, "F1 R 2Z Nop", -1,
			"charmap_string_to_mask: bad modifier z\n" +
				warning_line("ParseBinding", "Illegal modifier in line F1 R 2Z Nop"),
			nullptr, -1, C_ROOT, Mod2Mask, nullptr, "Nop"},
		{BIND_KEYPRESS, "NoSuchKeyAtAll A N Nop", 0, error_line("ParseBinding", "No such key: NoSuchKeyAtAll")},
		// window names and pass-through actions
		{BIND_KEYPRESS, "(xterm X Nop", 0, error_line("ParseBinding", "Syntax error in line (xterm X Nop - missing ')'")},
		{BIND_KEYPRESS, "(xterm)y F1 A N Nop", 0,
			error_line("ParseBinding", "Syntax error in line (xterm)y F1 A N Nop - trailing text after specified window")},
		{BIND_KEYPRESS, "(xterm) F1 W N --x", -1, "", nullptr, -1, C_WINDOW, 0, "xterm", "--x"},
		{BIND_KEYPRESS, "F1 A N --x", 0, error_line("ParseBinding", "Invalid action for global binding: --x")},
		{BIND_PKEYPRESS, "F2 R N \t Echo  two words", -1, "", nullptr, -1, C_ROOT, 0, nullptr, "Echo  two words"},
	};

	for (const auto &c : cases)
	{
		Parsed p;

		p.parse(c.type, c.line);
		SCOPED_TRACE(c.line);
		EXPECT_EQ(p.out, c.out);
		if (c.count == 0)
		{
			EXPECT_EQ(p.count, 0);
			EXPECT_EQ(p.list, nullptr);
			continue;
		}
		if (c.count > 0)
		{
			EXPECT_EQ(p.count, c.count);
		}
		else
		{
			EXPECT_GE(p.count, 1);
		}
		ASSERT_EQ(p.length(), p.count);
		Binding *b = p.list;
		EXPECT_EQ(b->type, c.type);
		if (c.stroke != nullptr)
		{
			ASSERT_NE(b->Stroke_Seq, nullptr);
			EXPECT_STREQ(b->Stroke_Seq, c.stroke);
		}
		if (c.button >= 0)
		{
			EXPECT_EQ(b->Button_Key, c.button);
		}
		EXPECT_EQ(b->Context, c.context);
		EXPECT_EQ(b->Modifier & ~ShiftMask, c.modifier & ~ShiftMask);
		if (c.window != nullptr)
		{
			ASSERT_NE(b->windowName, nullptr);
			EXPECT_STREQ(b->windowName, c.window);
		}
		else
		{
			EXPECT_EQ(b->windowName, nullptr);
		}
		EXPECT_STREQ(b->Action, c.action);
	}
}

// The silent prefix keeps only the empty-line message and the AnyModifier warning.
TEST_F(ParseBindingTest, SilentKeepsTwoMessages)
{
	Parsed p;

	p.parse(BIND_BUTTONPRESS, "-1 A N Nop", 1);
	p.parse(BIND_BUTTONPRESS, "7 R A Nop", 1);
	p.parse(BIND_KEYPRESS, "F1 A N --x", 1);
	p.parse(BIND_KEYPRESS, "(xterm X Nop", 1);
	EXPECT_EQ(p.out, "");
	p.parse(BIND_BUTTONPRESS, "1 R CA Nop", 1);
	p.parse(BIND_BUTTONPRESS, "", 1);
	EXPECT_EQ(p.out, warning_line("ParseBinding",
				 "Binding specified AnyModifier and other modifers too. Excess modifiers are ignored.") +
				 error_line("ParseBinding", "empty  binding, ignored\n"));
	EXPECT_EQ(p.length(), 2);

	// the command takes the prefix from the interpreter
	bindcmds_test::reset_bindings();
	EXPECT_EQ(bindcmds_test::run_line("Silent Mouse 7 R A Nop"), "");
	EXPECT_EQ(bindcmds_test::run_line("Silent Mouse 7 R A -"), "");
	EXPECT_EQ(Scr.AllBindings, nullptr);
}

// Bits of the grabbed-buttons set: window and desktop contexts only, all nine for button 0,
// none for a stroke on any button.
TEST_F(ParseBindingTest, GrabbedButtons)
{
	struct Case
	{
		binding_t type;
		std::string line;
		unsigned short grabbed;
	};
	const std::vector<Case> cases = {
		{BIND_BUTTONPRESS, "0 W N Nop", 511},
		{BIND_BUTTONPRESS, "3 W N Nop", 4},
		{BIND_BUTTONPRESS, "16 W N Nop", 32768},
		{BIND_BUTTONPRESS, "40 W N Nop", 0},
		{BIND_BUTTONPRESS, "2 D N Nop", 2},
		{BIND_BUTTONPRESS, "1 A N Nop", 1},
		{BIND_BUTTONPRESS, "1 RT N Nop", 0},
		{BIND_STROKE, "N789 0 W N Nop", 0},
		{BIND_STROKE, "N789 2 W N Nop", 2},
		{BIND_STROKE, "N789 -1 W N Nop", 0},
	};

	for (const auto &c : cases)
	{
		Parsed p;

		p.parse(c.type, c.line);
		EXPECT_EQ(p.grabbed, c.grabbed) << c.line;
	}
}

// A second line for the same binding replaces it; "-" removes it; both recompute the grabbed
// buttons from what is left.
TEST_F(ParseBindingTest, ReplaceAndRemove)
{
	Parsed p;

	p.parse(BIND_BUTTONPRESS, "1 W N Echo one");
	p.parse(BIND_BUTTONPRESS, "2 W N Echo two");
	p.parse(BIND_BUTTONPRESS, "1 W C Echo control");
	p.parse(BIND_BUTTONPRESS, "(xterm) 1 W N Echo xterm");
	ASSERT_EQ(p.length(), 4);
	p.parse(BIND_BUTTONPRESS, "1 W N Echo again");
	EXPECT_EQ(p.count, 1);
	ASSERT_EQ(p.length(), 4);
	EXPECT_STREQ(p.list->Action, "Echo again");
	EXPECT_EQ(p.grabbed, 3);

	p.parse(BIND_BUTTONPRESS, "2 W N -");
	EXPECT_EQ(p.count, 0);
	EXPECT_EQ(p.length(), 3);
	EXPECT_EQ(p.grabbed, 1);
	// only the record with the same window name goes
	p.parse(BIND_BUTTONPRESS, "(xterm) 1 W N -");
	EXPECT_EQ(p.length(), 2);
	for (Binding *b = p.list; b != nullptr; b = b->NextBinding)
	{
		EXPECT_EQ(b->windowName, nullptr);
	}
	// a removal that matches nothing changes nothing
	p.parse(BIND_BUTTONPRESS, "5 W N -");
	EXPECT_EQ(p.length(), 2);
	EXPECT_EQ(p.out, "");

	// strokes are told apart by their sequence
	Parsed s;
	s.parse(BIND_STROKE, "123 1 R N Echo a");
	s.parse(BIND_STROKE, "456 1 R N Echo b");
	s.parse(BIND_STROKE, "123 1 R N Echo c");
	ASSERT_EQ(s.length(), 2);
	EXPECT_STREQ(s.list->Action, "Echo c");
	EXPECT_STREQ(s.list->NextBinding->Action, "Echo b");
}

// Title-button counts: a new binding only raises them; a removal recomputes them from the list.
TEST_F(ParseBindingTest, TitleButtonCounts)
{
	Parsed p;

	p.parse(BIND_BUTTONPRESS, "1 4 N Nop");
	EXPECT_EQ(p.left, 0);
	EXPECT_EQ(p.right, 2);
	p.parse(BIND_BUTTONPRESS, "1 6 N Nop");
	p.parse(BIND_BUTTONPRESS, "1 1 N Nop");
	EXPECT_EQ(p.left, 1);
	EXPECT_EQ(p.right, 3);
	// context all names every button but counts for none
	p.parse(BIND_BUTTONPRESS, "2 A N Nop");
	EXPECT_EQ(p.left, 1);
	EXPECT_EQ(p.right, 3);
	p.parse(BIND_BUTTONPRESS, "1 6 N -");
	EXPECT_EQ(p.right, 2);
	EXPECT_EQ(p.left, 1);
}

TEST(UpdateNrButtons, SetsOrRaises)
{
	struct Case
	{
		const char *name;
		int contexts;
		int left;
		int right;
		int do_set;
		int want_left;
		int want_right;
	};
	const std::vector<Case> cases = {
		{"second right button raises from none", C_R2, 0, 0, 0, 0, 2},
		{"the highest of several", C_L1 | C_L3 | C_R1, 0, 0, 0, 3, 1},
		{"raising never lowers", C_L1, 4, 2, 0, 4, 2},
		{"setting lowers", C_L1, 4, 2, 1, 1, 2},
		{"setting to the highest", C_L2 | C_L5 | C_R4, 1, 1, 1, 5, 4},
		{"nothing named keeps the counts", 0, 3, 2, 1, 3, 2},
		{"context all changes nothing", C_ALL, 0, 0, 1, 0, 0},
	};

	for (const auto &c : cases)
	{
		int left = c.left;
		int right = c.right;

		Scr.flags.has_nr_buttons_changed = 0;
		update_nr_buttons(c.contexts, &left, &right, c.do_set);
		EXPECT_EQ(left, c.want_left) << c.name;
		EXPECT_EQ(right, c.want_right) << c.name;
		EXPECT_EQ(Scr.flags.has_nr_buttons_changed, (left != c.left || right != c.right) ? 1u : 0u) << c.name;
	}
}

// Menu and placement bindings are handed on and never stored here.
TEST_F(ParseBindingTest, MenuAndPlacementContextsAreHandedOn)
{
	Parsed p;

	p.parse(BIND_KEYPRESS, "Escape M A MenuClose");
	p.parse(BIND_KEYPRESS, "Return M A MenuSelectItem");
	p.parse(BIND_BUTTONPRESS, "1 P N -");
	p.parse(BIND_BUTTONPRESS, "3 P N Nop");
	EXPECT_EQ(p.count, 0);
	EXPECT_EQ(p.list, nullptr);
	// the stand-ins report themselves once per run, not once per line
	EXPECT_LE(wmtest::count_of(p.out, "menu_binding"), 1);
	EXPECT_LE(wmtest::count_of(p.out, "placement_binding"), 1);
}

} // namespace
