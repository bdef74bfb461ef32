// Form module without a display: the description language, value substitution, field editing, histories, pastes and layout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TarqForm.h"

namespace {

// Runs the form module's logic without a display: form lines go in as text, keys and button
// presses as direct calls, and the results are read from the item list and the global cur_form.
// SetUp puts the write end of a pipe where the module sends its commands, so sent() can read back
// and unpack whatever a button or timeout emitted. Since the form lives in globals, each test
// starts and ends with ResetForm, and tests that need a second form call it again in between.
// form() must come before any lookup with named() or nth(), which walk the list that the parser
// built.
struct FormLogic : ::testing::Test
{
	// Read end first, write end second. The write end doubles as Channel[0], so both must stay
	// open until the test is over.
	int pipefd[2] = {-1, -1};

	void SetUp() override
	{
		dpy = nullptr;
		MyName = const_cast<char *>("F");
		ResetForm();
		ASSERT_EQ(pipe(pipefd), 0);
		// sent() reads until read() gives nothing more. On a blocking descriptor that last read
		// would hang, as the write end stays open in this same process.
		fcntl(pipefd[0], F_SETFL, O_NONBLOCK);
		Channel[0] = pipefd[1];
		Channel[1] = -1;
		// A quit button clears this flag, so it is set anew for every test.
		ModuleContinue = 1;
	}

	void TearDown() override
	{
		ResetForm();
		close(pipefd[0]);
		close(pipefd[1]);
		// The descriptor number is closed by now and may be handed out again, so the global must
		// not keep it.
		Channel[0] = -1;
	}

	// Reads the form's lines (each given without the "*F" prefix), then resets the values as at window creation.
	void form(const std::vector<std::string> &lines)
	{
		for (const std::string &l : lines)
		{
			std::string line = "*F" + l;
			// The parser takes a writable char pointer, hence the local copy instead of the
			// caller's const string.
			ParseConfigLine(&line[0]);
		}
		Restart();
	}

	// The texts of the command frames sent since the last call.
	std::vector<std::string> sent()
	{
		// All bytes are collected before any are unpacked, because a read may end in the middle of
		// a frame. Reading also drains the pipe, so a second call returns only what was sent after
		// the first.
		std::string bytes;
		char buf[4096];
		ssize_t n;
		while ((n = read(pipefd[0], buf, sizeof(buf))) > 0)
		{
			bytes.append(buf, (size_t)n);
		}
		std::vector<std::string> out;
		const size_t w = sizeof(unsigned long);
		size_t pos = 0;
		// A frame is one word, a length word, the text and one closing word. With 8-byte words
		// "Echo default" (12 bytes) has its text at offset 16, and the next frame starts at 3 * 8
		// + 12 = 36.
		while (pos + 2 * w <= bytes.size())
		{
			unsigned long len;
			// Copied rather than read through a pointer: texts are not padded, so a later frame's
			// length word can lie at an unaligned offset.
			memcpy(&len, &bytes[pos + w], w);
			out.push_back(bytes.substr(pos + 2 * w, len));
			pos += 3 * w + len;
		}
		return out;
	}

	// Returns the first item in list order with that name, or null. Where an input and a choice
	// share a name, the one listed earlier hides the other, and nth() is needed to reach the
	// second.
	Item *named(const std::string &name)
	{
		for (Item *it = root_item_ptr; it; it = it->next)
		{
			if (it->name == name)
			{
				return it;
			}
		}
		return nullptr;
	}

	// The index counts from 0 among items of the given type, in list order; null when there are
	// too few.
	Item *nth(int type, int index)
	{
		for (Item *it = root_item_ptr; it; it = it->next)
		{
			// The type is tested first, so the index goes down only at matching items.
			// nth(I_INPUT, 1) lowers it to 0 at the first input and returns the second.
			if (it->type == type && index-- == 0)
			{
				return it;
			}
		}
		return nullptr;
	}

	void keys(const std::string &text)
	{
		for (char c : text)
		{
			// The cast keeps bytes above 0x7f positive. Both modifier flags are off; tests that
			// need a modifier call process_key themselves.
			process_key((unsigned char)c, false, false);
		}
	}
};

TEST_F(FormLogic, ValuesAreSubstitutedIntoCommands)
{
	// Sets up one source of each kind: a filled input, an empty one (port), a single selection
	// with ssh on, and a multiple one with two of three choices on.
	form({"Input host 10 \"alpha\"", "Input port 5", "Selection s1 single", "Choice ssh yes on \"ssh\"",
		"Choice telnet no off", "Selection opts multiple", "Choice oa -a on", "Choice ob -b on",
		"Choice oc -c off", "Text \"label\""});
	// A "?" part is kept when the name has a value, a "!" part when it has none. As port is empty,
	// "$(port?:$(port))" vanishes with its colon and "$(port!default)" gives "default". A multiple
	// selection gives the values of its chosen items joined by spaces.
	struct Case
	{
		const char *text;
		const char *expanded;
	} cases[] = {
		{"xterm -e $(ssh?ssh )$(host)", "xterm -e ssh alpha"},
		{"connect $(host)$(port?:$(port))", "connect alpha"},
		{"run $(port!default)", "run default"},
		{"ls $(opts)", "ls -a -b"},
		{"echo $(nosuch) x", "echo  x"},
		{"echo $(nosuch?y) x", "echo y) x"},
		// Nesting: a conditional inside a kept conditional, and one inside a dropped one.
		{"[$(host?<$(ssh?S$(telnet?T))>)]", "[<S>]"},
		{"[$(port?<$(ssh?S)>)]$(telnet!off)", "[]off"},
		{"$(host?a\\)b) \\x", "a)b \\x"},
		{"$(s1) $(telnet) $(ssh!gone)", "yes no "},
		{"$(opts?skipped $(host)) end", "-a -b end"},
		{"$( ho st )", "alpha"},
		{"$(label?shown)", "shown)"},
		{"cost $5 $", "cost $5 $"},
		// Unterminated texts end where the text ends.
		{"a $(host", "a alpha"},
		{"a $(host?kept", "a kept"},
		{"a $(port?dropped", "a "},
		{"", ""},
	};
	for (const Case &c : cases)
	{
		// An exact-size copy, so that reading past the end shows under the address checker.
		std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
		EXPECT_EQ(ParseCommand(text.data()), c.expanded) << c.text;
	}
	// No item has this 300-letter name, so the whole reference expands to nothing and only the "x"
	// behind it remains.
	std::string long_name = "$(" + std::string(300, 'n') + ")x";
	EXPECT_EQ(ParseCommand(long_name.c_str()), "x");
	// A single selection yields at most one value.
	ToggleChoice(named("telnet"));
	EXPECT_EQ(ParseCommand("$(s1)"), "no");
	EXPECT_EQ(named("ssh")->on, 0);
	// In a single selection, toggling the choice that is already on leaves it on, so the selection
	// does not become empty this way.
	ToggleChoice(named("telnet"));
	EXPECT_EQ(named("telnet")->on, 1);
	// In a multiple selection the toggle is independent: oa goes off, ob stays on.
	ToggleChoice(named("oa"));
	EXPECT_EQ(ParseCommand("$(opts)"), "-b");
}

TEST_F(FormLogic, ButtonsSendTheirCommandsInOrder)
{
	// A Command line belongs to the button above it. The first one stands before any button and so
	// goes to the form's default button.
	form({"Command Echo default", "Input v 10 \"val\"", "Button continue \"Go\" ^G", "Command Echo one $(v)",
		"Command", "Command !true", "Command Echo three", "Button quit \"Q\" ^Q", "Command Echo bye"});
	DoCommand(&cur_form.def_button);
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo default"}));
	// A control key's code is the letter minus 64: ^G is 71 - 64 = 7, and ^Q below is 17.
	process_key(7, false, false);
	// The shell line is not sent; an empty command is.
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo one val", "", "Echo three"}));
	// A continue button leaves the module running, while the quit button below clears the flag
	// after sending its own command and then NOP UNLOCK.
	EXPECT_EQ(ModuleContinue, 1ul);
	process_key(17, false, false);
	std::vector<std::string> s = sent();
	ASSERT_EQ(s.size(), 2u);
	EXPECT_EQ(s[0], "Echo bye");
	EXPECT_EQ(s[1], "NOP UNLOCK");
	EXPECT_EQ(ModuleContinue, 0ul);
}

TEST_F(FormLogic, OverlongCommandIsReportedNotSent)
{
	// The command expands to "Echo " plus 1200 characters, 1205 in all. The Message item gives the
	// error a place to appear in the form as well as on stderr.
	form({"Message", "Input v 10 \"" + std::string(1200, 'x') + "\"", "Button continue \"B\" F1",
		"Command Echo $(v)", "Button continue \"C\" F2", "Command Echo short"});
	testing::internal::CaptureStderr();
	DoCommand(nth(I_BUTTON, 0));
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(sent().empty());
	EXPECT_NE(err.find("F: command of 1205 bytes not sent, the limit is 1000\n"), std::string::npos) << err;
	EXPECT_EQ(std::string(cur_form.last_error->value.c_str()), "command of 1205 bytes not sent, the limit is 1000");
	// The refusal concerns that one command only; the next button still sends.
	DoCommand(nth(I_BUTTON, 1));
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo short"}));
}

TEST_F(FormLogic, MessageItemShowsPacketsAndGrows)
{
	form({"Message"});
	EXPECT_EQ(cur_form.last_error->n, 80);
	std::string text = std::string(200, 'm') + "\n";
	// Three header words come before the text. The division rounds down, so the two extra words
	// leave room for the remainder and the terminating NUL.
	std::vector<unsigned long> body(3 + text.size() / sizeof(unsigned long) + 2, 0);
	memcpy(&body[3], text.c_str(), text.size() + 1);
	process_message(M_STRING, body.data());
	// The text of 200 characters does not fit the initial 80, so the item's capacity has grown,
	// here to 400.
	EXPECT_EQ(cur_form.last_error->n, 400);
	// Compared through c_str(), so whatever the value holds after its first NUL does not count.
	// The packet's trailing newline is not shown.
	EXPECT_EQ(std::string(cur_form.last_error->value.c_str()), std::string(200, 'm'));
	std::string err = "short error\n";
	// The buffer is reused, so the rest of the long text is cleared before the short one is
	// written.
	memset(&body[3], 0, (body.size() - 3) * sizeof(unsigned long));
	memcpy(&body[3], err.c_str(), err.size() + 1);
	process_message(M_ERROR, body.data());
	EXPECT_EQ(std::string(cur_form.last_error->value.c_str()), "short error");
	// Blanking overwrites the text with spaces over the full grown capacity; it does not shrink
	// the item back to 80.
	BlankMessage();
	EXPECT_EQ(cur_form.last_error->value, std::string(400, ' '));
}

// left is the index of the first character shown, rel_cursor the cursor's index in the value and
// abs_cursor its column in the field, so abs_cursor = rel_cursor - left throughout.
TEST_F(FormLogic, TypingScrollsTheField)
{
	form({"Input a 10"});
	Item *in = cur_form.cur_input;
	ASSERT_NE(in, nullptr);
	// Ten characters just fill the field: the cursor may stand in column 10, behind the last one,
	// without scrolling. The eleventh moves left to 1.
	keys("abcdefghij");
	EXPECT_EQ(in->left, 0);
	EXPECT_EQ(cur_form.abs_cursor, 10);
	keys("k");
	EXPECT_EQ(in->left, 1);
	EXPECT_EQ(cur_form.abs_cursor, 10);
	keys("lmno");
	EXPECT_EQ(in->value, "abcdefghijklmno");
	EXPECT_EQ(in->left, 5);
	keys("\x01"); // ^A
	EXPECT_EQ(in->left, 0);
	EXPECT_EQ(cur_form.rel_cursor, 0);
	keys("\x05"); // ^E
	EXPECT_EQ(in->left, 5);
	EXPECT_EQ(cur_form.abs_cursor, 10);
	EXPECT_EQ(cur_form.rel_cursor, 15);
	// Back to column 0 of the scrolled field, then one more ^B scrolls a character into view.
	for (int i = 0; i < 9; i++)
	{
		keys("\x02");
	}
	EXPECT_EQ(cur_form.abs_cursor, 1);
	keys("\x02");
	EXPECT_EQ(cur_form.rel_cursor, 5);
	EXPECT_EQ(in->left, 4);
	EXPECT_EQ(cur_form.abs_cursor, 1);
	// Inserting inside the text at the right edge keeps the cursor one column in.
	keys("\x05\x02\x02");
	// After ^E and two ^B the cursor is at index 13, column 8. The insertion moves both by one, to
	// 14 and 9, and needs no scrolling.
	keys("Z");
	EXPECT_EQ(in->value, "abcdefghijklmZno");
	EXPECT_EQ(cur_form.rel_cursor, 14);
	EXPECT_EQ(cur_form.abs_cursor, 9);
	EXPECT_EQ(in->left, 5);
	// More steps than there are characters, to show that ^B stops at the start and the field
	// scrolls fully back.
	for (int i = 0; i < 20; i++)
	{
		keys("\x02");
	}
	EXPECT_EQ(cur_form.rel_cursor, 0);
	EXPECT_EQ(in->left, 0);
	EXPECT_EQ(cur_form.abs_cursor, 0);
}

TEST_F(FormLogic, DeletingKeys)
{
	form({"Input a 10 \"hello world\""});
	Item *in = cur_form.cur_input;
	// ^H deletes before the cursor, while ^D and DEL delete at it. In the last case the cursor is
	// at 2, ^H removes the "e" and steps back to 1, and the typed X moves it to 2 again.
	struct Case
	{
		const char *keys;
		const char *value;
		int rel;
	} cases[] = {
		{"\x05\x08\x08", "hello wor", 9},         // ^E ^H ^H
		{"\x01\x04\x7f", "llo world", 0},          // ^A ^D DEL
		{"\x01\x06\x06\x06\x0b", "hel", 3},        // ^F x3 ^K
		{"\x06\x06\x15", "", 0},                  // ^U
		{"\x01\x08", "hello world", 0},           // ^H at the start
		{"\x05\x04", "hello world", 11},           // ^D at the end
		{"\x01\x06\x06\x08X", "hXllo world", 2},
	};
	for (const Case &c : cases)
	{
		in->value = "hello world";
		// The value was assigned directly, past the editing code, so the three cursor fields must
		// be set to match it by hand.
		cur_form.rel_cursor = cur_form.abs_cursor = in->left = 0;
		keys(c.keys);
		EXPECT_EQ(in->value, c.value) << c.value;
		EXPECT_EQ(cur_form.rel_cursor, c.rel) << c.value;
		EXPECT_EQ(cur_form.abs_cursor, cur_form.rel_cursor - in->left) << c.value;
	}
	// ^H in a scrolled field scrolls back instead of moving the column.
	in->value = "abcdefghijklmno";
	// ^E first brings the cursor to index 15 with left 5. Deleting one character then lowers left
	// to 4 and keeps column 10.
	keys("\x05\x08");
	EXPECT_EQ(in->value, "abcdefghijklmn");
	EXPECT_EQ(in->left, 4);
	EXPECT_EQ(cur_form.abs_cursor, 10);
}

TEST_F(FormLogic, FieldOfSizeZeroKeepsItsCursorInRange)
{
	form({"Input a"});
	Item *in = cur_form.cur_input;
	EXPECT_EQ(in->size, 0);
	// With no columns for text, only the 12 pixels around it are left.
	EXPECT_EQ(in->size_x, 12);
	// Three letters put the cursor at 3; the fourth ^B has no effect at 0; ^F and ^H then delete
	// the "a". With no width to move in, the column stays 0 and left follows rel_cursor.
	keys("abc\x02\x02\x02\x02\x06\x08");
	EXPECT_EQ(in->value, "bc");
	EXPECT_EQ(cur_form.abs_cursor, 0);
	EXPECT_EQ(in->left, cur_form.rel_cursor);
}

// A field wider than a window can be is cut to the widest one (of one pixel per character
// without a font), with a message; a size past int reads as the largest int and is cut alike.
TEST_F(FormLogic, FieldWiderThanAWindowIsCut)
{
	// read is the size as the message reports it, empty when no message is due. The widest field
	// follows from the coordinate limit: 32767 - 12 pixels around the text = 32755 characters of
	// one pixel.
	struct Case
	{
		const char *size;
		const char *read;
	} cases[] = {{"32755", ""}, {"32756", "32756"}, {"2147483647", "2147483647"},
		{"99999999999999999999", "2147483647"}};
	for (const Case &c : cases)
	{
		const char *size = c.size;
		SCOPED_TRACE(size);
		ResetForm();
		testing::internal::CaptureStderr();
		form({std::string("Input a ") + size + " \"x\""});
		std::string err = testing::internal::GetCapturedStderr();
		Item *in = cur_form.cur_input;
		EXPECT_EQ(in->size, 32755);
		// The string of blanks has to match the cut size, not the requested one.
		EXPECT_EQ(in->blanks.size(), 32755u);
		EXPECT_EQ(err, *c.read == 0
				? ""
				: std::string("F: Input a: a field of ") + c.read + " characters is wider than a window, 32755 used\n");
	}
}

TEST_F(FormLogic, TabReturnAndHotkeysMoveOrPress)
{
	// ^M is the code Return sends, so this button is what Return presses once there is no further
	// field.
	form({"Input a 10", "Input b 10", "Button quit \"OK\" ^M", "Command Echo $(a),$(b)"});
	Item *a = nth(I_INPUT, 0), *b = nth(I_INPUT, 1);
	EXPECT_EQ(cur_form.cur_input, a);
	keys("x\t");
	EXPECT_EQ(cur_form.cur_input, b);
	EXPECT_EQ(cur_form.rel_cursor, 0);
	process_key('\t', true, false); // Shift-Tab goes back
	EXPECT_EQ(cur_form.cur_input, a);
	// With more than one input ^N moves between fields; in a form with a single input it walks
	// that field's history instead.
	keys("\x0e"); // ^N
	EXPECT_EQ(cur_form.cur_input, b);
	EXPECT_TRUE(sent().empty());
	keys("y\r");
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo x,y", "NOP UNLOCK"}));

	// Without a Return button the last field wraps to the first.
	ResetForm();
	form({"Input a 10", "Input b 10"});
	keys("\t\t");
	EXPECT_EQ(cur_form.cur_input, nth(I_INPUT, 0));
	keys("\r\r");
	EXPECT_EQ(cur_form.cur_input, nth(I_INPUT, 0));
}

TEST_F(FormLogic, HistoriesKeepDistinctValues)
{
	form({"Input a 10 \"init\""});
	Item *in = cur_form.cur_input;
	// The same value at two successive restarts is stored once.
	in->value = "one";
	Restart();
	in->value = "one";
	Restart();
	EXPECT_EQ(in->value_history_count, 1);
	EXPECT_EQ(in->value_history_ptr[0], "one");
	EXPECT_EQ(in->value, "init");
	in->value = "two";
	Restart();
	EXPECT_EQ(in->value_history_count, 2);
	// One input: ^P and ^N walk the history, wrapping at both ends.
	keys("\x10");
	EXPECT_EQ(in->value, "two");
	keys("\x10");
	EXPECT_EQ(in->value, "one");
	keys("\x10");
	EXPECT_EQ(in->value, "two");
	keys("\x0e");
	EXPECT_EQ(in->value, "one");
	// With the last flag set, ">" steps forward like ^N, from slot 0 to slot 1. Shift-Tab steps
	// back, as there is no other field to go to.
	process_key('>', false, true);
	EXPECT_EQ(in->value, "two");
	process_key('\t', true, false);
	EXPECT_EQ(in->value, "one");
	EXPECT_EQ(cur_form.rel_cursor, 0);

	// The 51st value saved replaces slot 0.
	ResetForm();
	form({"Input a 10"});
	in = cur_form.cur_input;
	// There are 50 slots: v1 to v50 fill 0 to 49, and v51 wraps to slot 0. The count wraps along
	// with it and so ends at 1, not 51.
	for (int i = 1; i <= 51; i++)
	{
		in->value = std::to_string(i);
		in->value.insert(in->value.begin(), 'v');
		Restart();
	}
	EXPECT_EQ(in->value_history_ptr[0], "v51");
	EXPECT_EQ(in->value_history_ptr[49], "v50");
	EXPECT_EQ(in->value_history_count, 1);
}

TEST_F(FormLogic, PasteFillsFieldsButPressesNothing)
{
	form({"Input a 10", "Input b 10", "Button quit \"OK\" ^M", "Command Echo $(a)|$(b)"});
	// The tab moves to the next field as a typed one would. The result is true when the whole
	// paste was taken.
	EXPECT_TRUE(paste_bytes("a\tb", 3));
	EXPECT_EQ(nth(I_INPUT, 0)->value, "a");
	EXPECT_EQ(nth(I_INPUT, 1)->value, "b");
	EXPECT_EQ(cur_form.cur_input, nth(I_INPUT, 1));
	// On the last field a newline would press the OK button: the paste stops there.
	EXPECT_FALSE(paste_bytes("c\nd", 3));
	EXPECT_EQ(nth(I_INPUT, 1)->value, "bc");
	EXPECT_TRUE(sent().empty());
	// Only printable bytes go in.
	EXPECT_TRUE(paste_bytes("\x01\x1b" "e\x7f\xe9", 5));
	// The control bytes 0x01 and 0x1b and DEL are dropped, while "e" and the Latin-1 byte 0xe9 are
	// kept.
	EXPECT_EQ(nth(I_INPUT, 1)->value, "bce\xe9");

	ResetForm();
	form({"Input a 10", "Button quit \"OK\" ^M", "Command Echo $(a)"});
	EXPECT_FALSE(paste_bytes("x\n", 2));
	EXPECT_EQ(cur_form.cur_input->value, "x");
	// With one input there is no field to move to, so the tab goes in as a space.
	EXPECT_TRUE(paste_bytes("y\tz", 3));
	EXPECT_EQ(cur_form.cur_input->value, "xy z");
	EXPECT_TRUE(sent().empty());
}

TEST_F(FormLogic, RestartButtonResetsFieldsAfterItsCommands)
{
	form({"Input a 10 \"init\"", "Selection s multiple", "Choice c cv off", "Button restart \"R\" ^R",
		"Command Echo $(a) $(c?on)"});
	cur_form.cur_input->value = "typed";
	ToggleChoice(named("c"));
	keys("\x12");
	// The commands are expanded before the reset, so they still see the typed text and the toggled
	// choice. The reset then saves "typed" in the history.
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo typed on"}));
	EXPECT_EQ(named("a")->value, "init");
	EXPECT_EQ(named("c")->on, 0);
	EXPECT_EQ(named("a")->value_history_ptr[0], "typed");
}

TEST_F(FormLogic, KeywordsAndTheirMessages)
{
	testing::internal::CaptureStderr();
	// Valid and faulty lines are mixed on purpose: a faulty one must yield its message and leave
	// the lines after it working.
	form({"ActivateOnPress", "Button quit", "Button continue \"A \\\"q\\\"\" ^M", "Button restart \"F\" F1",
		"Button continue \"l\" ^a", "Position -1 -1", "Choice c v on", "Selection s", "Choice c1 v1 ON \"One\"",
		"Timeout 100000 \"Echo t\" \"left %%\"", "Timeout 3 x \"again\"", "Text \"say \\\"hi\\\" now\"",
		"Input e", "Line right", "Line", "UseData", "ActivateOnPress maybe", "Foo bar", "Titl x"});
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(cur_form.activate_on_press, 1);
	Item *b0 = nth(I_BUTTON, 0), *b1 = nth(I_BUTTON, 1), *b2 = nth(I_BUTTON, 2), *b3 = nth(I_BUTTON, 3);
	EXPECT_EQ(b0->key, IB_QUIT);
	EXPECT_EQ(b0->text, "");
	EXPECT_EQ(b0->keypress, -1);
	EXPECT_EQ(b0->size_x, 12);
	EXPECT_EQ(b1->text, "A \"q\"");
	EXPECT_EQ(b1->keypress, 13);
	EXPECT_EQ(b2->key, IB_RESTART);
	EXPECT_EQ(b2->keypress, 257);
	EXPECT_EQ(b3->keypress, 'a' - 64);
	// A negative position counts from the far edge, with -1 meaning flush against it: distance 0
	// and the neg flag set.
	EXPECT_EQ(cur_form.gx, 0);
	EXPECT_EQ(cur_form.gy, 0);
	EXPECT_EQ(cur_form.xneg, 1);
	EXPECT_EQ(cur_form.yneg, 1);
	Item *c1 = named("c1");
	ASSERT_NE(c1, nullptr);
	// This choice came before any Selection line, so it was reported and no item was made for it.
	EXPECT_EQ(named("c"), nullptr);
	EXPECT_EQ(c1->init_on, 1);
	EXPECT_EQ(c1->text, "One");
	EXPECT_EQ(named("s")->key, IS_SINGLE);
	ASSERT_NE(timer, nullptr);
	// 100000 is held to the largest timeout, 99999. The second Timeout line is skipped and leaves
	// this one unchanged.
	EXPECT_EQ(timer->timeleft, 99999);
	EXPECT_EQ(timer->command, "Echo t");
	EXPECT_EQ(timer->text, "left %%");
	EXPECT_EQ(nth(I_TEXT, 0)->value, "say \"hi\" now");
	EXPECT_EQ(named("e")->size, 0);
	EXPECT_EQ(root_line.next->justify, L_RIGHT);
	// A Line without an argument spreads its items like "expand", whereas the root line, which no
	// Line keyword opens, is centred.
	EXPECT_EQ(root_line.next->next->justify, L_LEFTRIGHT);
	EXPECT_EQ(root_line.justify, L_CENTER);
	for (const char *msg : {"F: Need selection for choice c v on\n",
		     "Only one timeout per form allowed, skipped 3 x \"again\".\n",
		     "UseData command missing first arg, File to read\n",
		     "F: arg for ActivateOnPress (maybe/maybe) invalid\n", "F: unknown command: *FFoo bar\n",
		     "F: unknown command: *FTitl x\n"})
	{
		EXPECT_NE(err.find(msg), std::string::npos) << msg << " in\n" << err;
	}

	// Case and blanks inside the argument do not matter. "enable" with six letters is rejected for
	// its length, while the five of "maybe" above were read and found invalid.
	struct Aop
	{
		const char *arg;
		int value;
		const char *message;
	} aops[] = {
		{"Off", 0, ""}, {"TRUE", 1, ""}, {"0", 0, ""}, {" o n", 1, ""},
		{"enable", 0, "F: arg for ActivateOnPress (enable) too long\n"},
	};
	for (const Aop &a : aops)
	{
		// Cleared by hand because the cases share one form; otherwise a 1 from an earlier case
		// could pass for the result of this one.
		cur_form.activate_on_press = 0;
		testing::internal::CaptureStderr();
		form({std::string("ActivateOnPress ") + a.arg});
		EXPECT_EQ(testing::internal::GetCapturedStderr(), a.message) << a.arg;
		EXPECT_EQ(cur_form.activate_on_press, a.value) << a.arg;
	}

	ResetForm();
	testing::internal::CaptureStderr();
	form({"Timeout 5", "Timeout 5 cmd", "UseData file", "InputPointer nosuch"});
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"Improper arguments specified for TarqForm Timeout.\n"
		"Improper arguments specified for TarqForm Timeout.\n"
		"UseData command missing second arg, Leading\n"
		"InputPointer: invalid cursor name nosuch\n");
	// The UseData line lacked its second argument, so not even the file name is kept.
	EXPECT_TRUE(cur_form.file_to_read.empty());
}

// Positions and geometries are read without wrapping and held to X's coordinate range.
TEST_F(FormLogic, PositionsPastTheXRangesAreHeldToThem)
{
	// A negative Position of -n is stored as n - 1 from the far edge, so -6 gives 5. A geometry
	// offset keeps its own sign after the edge is chosen: "-4294967295" is held to -32768, while
	// "--2147483647" turns positive and is held to 32767.
	struct Case
	{
		const char *line;
		int gx, gy, xneg, yneg;
	} cases[] = {
		{"Position 10 20", 10, 20, 0, 0},
		{"Position -1 -6", 0, 5, 1, 1},
		{"Position 2147483648 -2147483648", 32767, 32767, 0, 1},
		{"Position -99999999999999999999 99999999999999999999", 32767, 32767, 1, 0},
		{"Geometry +65535-4294967295", 32767, -32768, 0, 1},
		{"Geometry --2147483647+0", 32767, 0, 1, 0},
		{"Geometry 10x10-0-0", 0, 0, 1, 1},
	};
	for (const Case &c : cases)
	{
		form({c.line});
		EXPECT_EQ(cur_form.have_geom, 1) << c.line;
		EXPECT_EQ(cur_form.gx, c.gx) << c.line;
		EXPECT_EQ(cur_form.gy, c.gy) << c.line;
		EXPECT_EQ(cur_form.xneg, c.xneg) << c.line;
		EXPECT_EQ(cur_form.yneg, c.yneg) << c.line;
	}
}

TEST_F(FormLogic, EveryKeywordIsFoundInItsTable)
{
	// The sizes are pinned, so adding or removing a keyword means changing these numbers too.
	ASSERT_EQ(ct_table_size, 36);
	ASSERT_EQ(def_table_size, 21);
	using Table = std::pair<const CommandTable *, int>;
	for (auto [table, size] : {Table{ct_table, ct_table_size}, Table{def_table, def_table_size}})
	{
		for (int i = 0; i < size; i++)
		{
			std::string lower = table[i].name;
			for (char &c : lower)
			{
				c = (char)tolower((unsigned char)c);
			}
			for (const std::string &line : {std::string(table[i].name), lower + " arg", lower + "\targ"})
			{
				// Compares addresses, so finding a neighbouring entry with a similar name would
				// fail. Lookup ignores case and ends the keyword at a blank, a tab or the end of
				// the line.
				EXPECT_EQ(FindToken(line.c_str(), table, size), &table[i]) << line;
			}
		}
	}
	// A keyword must match whole: a letter directly behind it makes it another word.
	EXPECT_EQ(FindToken("Buttonx", ct_table, ct_table_size), nullptr);
	EXPECT_EQ(FindToken("Text", def_table, def_table_size), nullptr);
}

TEST_F(FormLogic, ItemsOfTheSameNamesShareADrawingTable)
{
	form({"Text \"a\"", "Input i 3", "Fore blue", "Text \"b\"", "Text \"c\"", "Font 9x15", "Text \"d\"",
		"Button quit \"q\"", "Fore Black", "Font 8x13bold", "Text \"e\""});
	Item *a = nth(I_TEXT, 0), *b = nth(I_TEXT, 1), *c = nth(I_TEXT, 2), *d = nth(I_TEXT, 3);
	Item *e = nth(I_TEXT, 4);
	EXPECT_EQ(a->dt_ptr, named("i")->dt_ptr);
	EXPECT_NE(b->dt_ptr, a->dt_ptr);
	EXPECT_EQ(b->dt_ptr, c->dt_ptr);
	EXPECT_NE(d->dt_ptr, c->dt_ptr);
	EXPECT_EQ(d->dt_ptr->dt_font_name, "9x15");
	// The button comes after the 9x15 line yet shares the table of the texts before it, so Font
	// does not reach buttons.
	EXPECT_EQ(nth(I_BUTTON, 0)->dt_ptr, c->dt_ptr);
	// Naming the starting colour and font again leads back to the first table; tables are matched
	// by name, not by how recently they were made. That leaves three: the starting one, blue, and
	// blue with 9x15.
	EXPECT_EQ(e->dt_ptr, a->dt_ptr);
	int tables = 0;
	for (DrawTable *dt = cur_form.roots_dt; dt; dt = dt->dt_next)
	{
		tables++;
	}
	EXPECT_EQ(tables, 3);
}

TEST_F(FormLogic, OtherFormsLinesAreUnknownHere)
{
	testing::internal::CaptureStderr();
	// The second line also begins with "*F", so it is read as this form's unknown keyword "BText".
	// The third has another prefix and is passed over silently.
	std::string mine = "*FText \"x\"", longer = "*FBText \"y\"", other = "*GText \"z\"";
	ParseConfigLine(&mine[0]);
	ParseConfigLine(&longer[0]);
	ParseConfigLine(&other[0]);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "F: unknown command: *FBText \"y\"\n");
}

TEST_F(FormLogic, BackgroundFollowsTheFirstBackLine)
{
	// The background is settled by the first Back line or by a Text, whichever comes first. An
	// Input before the Back line does not settle it, so "green" is still taken.
	struct Case
	{
		std::vector<std::string> lines;
		const char *background;
	} cases[] = {
		{{"Back red", "Back blue"}, "red"},
		{{"Input a 3", "Back green", "Text \"t\"", "Back blue"}, "green"},
		{{"Text \"t\"", "Back blue"}, "Light Gray"},
	};
	for (const Case &c : cases)
	{
		ResetForm();
		form(c.lines);
		EXPECT_EQ(screen_background_color, c.background);
	}
	ResetForm();
	std::string d1 = "*TarqFormDefaultBack red", d2 = "*TarqFormDefaultBack navy", d3 = "*TarqFormDefaultRead y";
	ParseDefaults(&d1[0]);
	ParseDefaults(&d2[0]);
	// In the defaults the last Back line wins, unlike in a form.
	EXPECT_EQ(screen_background_color, "navy");
	EXPECT_EQ(bg_state, 'd');
	endDefaultsRead = 'n';
	ParseDefaults(&d3[0]);
	EXPECT_EQ(endDefaultsRead, 'y');
	// This global must be back at its starting value for the tests that follow.
	endDefaultsRead = 'n';
}

TEST_F(FormLogic, DataLinesSetInitialValues)
{
	form({"Input host 10 \"h0\"", "Selection s single", "Choice a va on", "Choice b vb off", "Selection m multiple",
		"Choice host hv on", "Choice x vx off"});
	// A line names an input, a choice or a selection; for a selection the rest is the value to
	// choose, so "s vb" turns b on and a off. The empty line and the unknown name change nothing.
	for (const char *line : {"host newhost", "a off", "s vb", "x on", "", "nosuch 1"})
	{
		PutDataInForm(line);
	}
	// The data lines set initial values only; Restart copies them into the current ones.
	Restart();
	EXPECT_EQ(named("host")->value, "newhost");
	// The data line named the input: the choice of the same name keeps its state.
	EXPECT_EQ(nth(I_CHOICE, 2)->on, 1);
	EXPECT_EQ(named("a")->on, 0);
	EXPECT_EQ(named("b")->on, 1);
	EXPECT_EQ(named("x")->on, 1);
}

TEST_F(FormLogic, LayoutOfLines)
{
	// Builds items with chosen sizes directly, since real sizes would depend on a font. Setting
	// the size must come before the layout, which reads it.
	auto add = [](int type, int w, int h) {
		Item *it = AddItem();
		it->type = type;
		it->size_x = w;
		it->size_y = h;
		AddToLine(it);
		return it;
	};
	auto line = [](int justify) {
		std::string l = std::string("*FLine ") +
			(justify == L_LEFT ? "left" : justify == L_RIGHT ? "right" : justify == L_CENTER ? "center" : "expand");
		ParseConfigLine(&l[0]);
	};
	// One text of width 100: 120 wide, at 10 whether left or centred.
	for (int justify : {L_LEFT, L_CENTER})
	{
		ResetForm();
		root_line.justify = justify;
		Item *t = add(I_TEXT, 100, 13);
		LayoutForm();
		// The text's 100 pixels plus a margin of 10 on each side. As the only line it fills the
		// form, so centring moves nothing.
		EXPECT_EQ(cur_form.max_width, 120);
		EXPECT_EQ(t->pos_x, 10);
		EXPECT_EQ(t->pos_y, 5);
		EXPECT_EQ(cur_form.total_height, 5 + 13 + 5);
	}

	ResetForm();
	add(I_TEXT, 200, 20);               // root line: 220 wide
	line(L_LEFTRIGHT);
	Item *i1 = add(I_INPUT, 50, 28);
	Item *i2 = add(I_INPUT, 50, 28);
	Item *tx = add(I_TEXT, 40, 13);      // 140 + 40 = 180: 40 spare
	line(L_LEFTRIGHT);
	Item *b1 = add(I_BUTTON, 30, 25);
	Item *b2 = add(I_BUTTON, 30, 25);
	Item *b3 = add(I_BUTTON, 39, 25);    // 99 + 40 = 139: 81 spare, gap 40
	line(L_RIGHT);
	Item *r = add(I_BUTTON, 100, 25);
	line(L_LEFTRIGHT);
	Item *lone = add(I_BUTTON, 100, 25);
	line(L_LEFT);                        // an empty line
	LayoutForm();
	EXPECT_EQ(cur_form.max_width, 220);
	// When an expanded line holds inputs, they take the spare width: 220 - 180 = 40, or 20 each,
	// and the gaps stay 10.
	EXPECT_EQ(i1->size_x, 70);
	EXPECT_EQ(i2->size_x, 70);
	EXPECT_EQ(i1->pos_x, 10);
	EXPECT_EQ(i2->pos_x, 90);
	EXPECT_EQ(tx->pos_x, 170);
	// A lower item is centred in its line's height: 30 + (28 - 13) / 2 + 1 = 38, with the division
	// rounding down.
	EXPECT_EQ(tx->pos_y, 5 + 20 + 5 + (28 - 13) / 2 + 1);
	EXPECT_EQ(i1->pos_y, 30);
	EXPECT_EQ(b1->pos_x, 10);
	// Without inputs the spare width goes between the items: 81 / 2 = 40 on top of the usual 10.
	// The odd pixel is left at the right end.
	EXPECT_EQ(b2->pos_x, 10 + 30 + 10 + 40);
	EXPECT_EQ(b3->pos_x, 90 + 30 + 10 + 40);
	EXPECT_EQ(r->pos_x, 220 - 120 + 10);
	// A single item has no gap to widen, so an expanded line centres it.
	EXPECT_EQ(lone->pos_x, (220 - 120) / 2 + 10);
	// Each line adds its tallest item plus 5, and the empty last line adds nothing.
	EXPECT_EQ(cur_form.total_height, 5 + 25 + 33 + 30 + 30 + 30 + 5);

	// Three buttons with 41 spare pixels: gaps of 20.
	ResetForm();
	root_line.justify = L_LEFTRIGHT;
	Item *c[3];
	for (Item *&it : c)
	{
		it = add(I_BUTTON, 27, 20);
	}
	Item *wide = nullptr;
	line(L_LEFT);
	// Sets the form's width to 142 + 20 = 162. The buttons need 3 * 27 + 4 * 10 = 121, which
	// leaves the 41 spare pixels.
	wide = add(I_TEXT, 142, 13);
	(void)wide;
	LayoutForm();
	EXPECT_EQ(cur_form.max_width, 162);
	EXPECT_EQ(c[1]->pos_x - (c[0]->pos_x + 27), 30);
	EXPECT_EQ(c[2]->pos_x - (c[1]->pos_x + 27), 30);
}

} // namespace
