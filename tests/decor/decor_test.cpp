// Faces read from text, the built-in buttons, the decor commands and TitleStyle/ButtonStyle, without an X server.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "condrc.h"
#include "decor.h"
#include "decorface.h"
#include "execcontext.h"
#include "functable.h"
#include "screen.h"
#include "title_styles.h"

namespace {

// Builds the full line as it appears on standard error, so that the tests can compare whole
// outputs and notice extra messages as well as missing ones.
std::string error_line(const std::string &function, const std::string &text)
{
	return "[tarq][" + function + "]: <<ERROR>> " + text + "\n";
}

// Runs a decor or style command handler on a copy of args; returns what it wrote to standard error.
std::string run(void (*handler)(F_CMD_ARGS), const std::string &args)
{
	// The handler takes a writable, NUL-terminated string, so it gets a private copy and not the
	// caller's text.
	std::vector<char> buf(args.begin(), args.end());
	buf.push_back(0);
	const exec_context_t *exc = exc_create_null_context();
	cond_rc_t rc;
	memset(&rc, 0, sizeof(rc));
	testing::internal::CaptureStderr();
	handler(&rc, exc, buf.data());
	// Text still buffered in stderr would be missing from the capture, so it is flushed before the
	// capture ends.
	fflush(stderr);
	exc_destroy_context(exc);
	return testing::internal::GetCapturedStderr();
}

// Reads a face from text into df; returns the result and, in *err, what was reported.
int read_face(const std::string &text, DecorFace *df, int button, std::string *err)
{
	std::vector<char> buf(text.begin(), text.end());
	buf.push_back(0);
	// The capture surrounds the read alone, so *err holds the messages of this one face.
	testing::internal::CaptureStderr();
	int ok = ReadDecorFace(buf.data(), df, button, 1);
	fflush(stderr);
	*err = testing::internal::GetCapturedStderr();
	return ok;
}

// A face that starts empty and is released at the end of its scope.
struct Face
{
	// Reading a second text into the same df builds on what the first left there, which is how the
	// tests check that "--" changes options only.
	DecorFace df;
	Face()
	{
		// The zeroed bytes give null pointers and cleared flags. A failed read is then recognised
		// by the kind still being SimpleButton.
		memset(&df, 0, sizeof(df));
		df.style.face_type = SimpleButton;
	}
	~Face()
	{
		FreeDecorFace(dpy, &df);
	}
	// A copy would hold the same pointers, and both destructors would release them.
	Face(const Face &) = delete;
	Face &operator=(const Face &) = delete;
};

// Widens the num stored signed chars to int, so that they compare with plain lists and print as
// numbers in a failure.
std::vector<int> points(const vector_coords &v, const signed char *a)
{
	(void)v;
	return std::vector<int>(a, a + v.num);
}

// The commands under test work on the global Scr, so the fixture builds the default decor anew
// before each test and takes it down afterwards. Decors that a test adds hang behind it in the
// next chain.
class Decor : public testing::Test
{
protected:
	void SetUp() override
	{
		InitTarqDecor(&Scr.DefaultDecor);
		Scr.DefaultDecor.tag = (char *)"Default";
		// With no current decor the style commands edit the default one; tests that set cur_decor
		// must set it back.
		Scr.cur_decor = nullptr;
	}
	void TearDown() override
	{
		// Each round destroys the decor right behind the default one, so the loop ends only if the
		// command really unlinks it.
		while (Scr.DefaultDecor.next != nullptr)
		{
			// Copied because the tag belongs to the decor that is about to be destroyed.
			std::string name = Scr.DefaultDecor.next->tag;
			run(CMD_DestroyDecor, name);
		}
		DestroyTarqDecor(&Scr.DefaultDecor);
	}
	// The index starts at 0 while commands count from 1: button(0) is "1" in a command and
	// button(9) is "10" or "0".
	TitleButton &button(int index)
	{
		return Scr.DefaultDecor.buttons[index];
	}
};

TEST_F(Decor, FaceKindsAndErrors)
{
	// Each row gives the text, the zero-based button (-1 for none), the result, the kind left in
	// the face and the exact error output. A row with result 0 expects SimpleButton, the kind the
	// face had before. An unknown option or leftover text is reported, yet the result stays 1.
	// "Default 11" names button 11 and so reports the index 10.
	const struct
	{
		const char *text;
		int button;
		int ok;
		int kind;
		std::string err;
	} cases[] = {
		{"Simple", -1, 1, SimpleButton, ""},
		{"SimpleFace", -1, 1, SimpleButton, ""},
		{"miniicon", 2, 1, MiniIconButton, ""},
		{"Colorset 7 150", -1, 1, ColorsetButton, ""},
		{"Colorset -1", -1, 1, DefaultVectorButton, ""},
		{"Colorset", -1, 1, DefaultVectorButton, ""},
		{"Vector 1 50x50@1", 0, 0, SimpleButton,
			error_line("ReadDecorFace", "Bad button style (2) in line: Vector 1 50x50@1")},
		{"Vector 10001 50x50@1", 0, 0, SimpleButton,
			error_line("ReadDecorFace", "Bad button style (2) in line: Vector 10001 50x50@1")},
		{"4 20x20@1 80x20@1 80x80@0", 0, 0, SimpleButton,
			error_line("ReadDecorFace", "Bad button style (3) in line 4 20x20@1 80x20@1 80x80@0")},
		{"2 20 x20@1 80x20@1", 0, 0, SimpleButton,
			error_line("ReadDecorFace", "Bad button style (3) in line 2 20 x20@1 80x20@1")},
		{"Default", -1, 0, SimpleButton, error_line("ReadDecorFace", "need default button number to load")},
		{"Default 11", 3, 0, SimpleButton, error_line("ReadDecorFace", "button number out of range: 10")},
		{"Default", 6, 1, DefaultVectorButton, ""},
		{"Default 0", -1, 1, DefaultVectorButton, ""},
		{"Centered", -1, 0, SimpleButton, error_line("ReadDecorFace", "unknown style Centered: Centered")},
		{"", -1, 0, SimpleButton, error_line("ReadDecorFace", "error in face `'")},
		{"MultiPixmap Main Colorset 2", 0, 0, SimpleButton,
			error_line("ReadDecorFace", "MultiPixmap is only valid for TitleStyle")},
		{"MultiPixmap LeftEnd Colorset 1 RightEnd Colorset 2", -1, 0, SimpleButton,
			error_line("ReadMultiPixmapDecor",
				"No Main pixmap/colorset/solid found for TitleStyle MultiPixmap  (you must specify either Main, "
				"or both LeftMain and RightMain)")},
		{"Pixmap", 0, 0, SimpleButton, ""},
		{"Simple -- Frob", 0, 1, SimpleButton,
			error_line("ReadDecorFace", "unknown button face flag 'Frob' -- line: Simple -- Frob")},
		// a complete face reads nothing after it: what it drops is reported
		{"Default 2 - Clear MWMDecorMax", 3, 1, DefaultVectorButton,
			error_line("ReadDecorFace", "text after the face ignored: - Clear MWMDecorMax")},
		{"Colorset 7 60 --", -1, 1, ColorsetButton, ""},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.text);
		// A new face for every row keeps the kind of one row from hiding a failed read in the
		// next.
		Face f;
		std::string err;
		EXPECT_EQ(read_face(c.text, &f.df, c.button, &err), c.ok);
		EXPECT_EQ((int)f.df.style.face_type, c.kind);
		EXPECT_EQ(err, c.err);
	}
}

TEST_F(Decor, VectorFigures)
{
	Face a, b, c, d;
	std::string err;
	ASSERT_TRUE(read_face("Vector 4 20x20@1 80x20@1 80x80@0 20x80@0", &a.df, 0, &err));
	// The word Vector may be left out: a text that starts with the number of points gives the same
	// face.
	ASSERT_TRUE(read_face("4 20x20@1 80x20@1 80x80@0 20x80@0", &b.df, 0, &err));
	for (DecorFace *f : {&a.df, &b.df})
	{
		EXPECT_EQ(f->style.face_type, (unsigned)VectorButton);
		EXPECT_EQ(f->u.vector.num, 4);
		// Each point reads as XxY@C, so 80x20@1 puts 80 in x, 20 in y and 1 in c at the same
		// index.
		EXPECT_EQ(points(f->u.vector, f->u.vector.x), (std::vector<int>{20, 80, 80, 20}));
		EXPECT_EQ(points(f->u.vector, f->u.vector.y), (std::vector<int>{20, 20, 80, 80}));
		EXPECT_EQ(points(f->u.vector, f->u.vector.c), (std::vector<int>{1, 1, 0, 0}));
		// Colours 0 and 1 leave use_fgbg at 0; the figure below sets it by using others.
		EXPECT_EQ(f->u.vector.use_fgbg, 0u);
	}

	// offsets, clamping, an undrawn colour, and colours that need the foreground and background pens
	ASSERT_TRUE(read_face("3 50+3px50-2p@1 150x-5@9 0x0@ 3", &c.df, 0, &err)) << err;
	const vector_coords &v = c.df.u.vector;
	// The second point, 150x-5@9, is clamped on all three values: x to 100, y to 0 and the colour
	// to 4.
	EXPECT_EQ(points(v, v.x), (std::vector<int>{50, 100, 0}));
	// In 50+3p the 50 is the position and +3 the offset, kept in an array of its own; points
	// without an offset get 0.
	EXPECT_EQ(points(v, v.xoff), (std::vector<int>{3, 0, 0}));
	EXPECT_EQ(points(v, v.y), (std::vector<int>{50, 0, 0}));
	EXPECT_EQ(points(v, v.yoff), (std::vector<int>{-2, 0, 0}));
	// The blank in "0x0@ 3" doesn't end the point: its colour is still read as 3.
	EXPECT_EQ(points(v, v.c), (std::vector<int>{1, 4, 3}));
	EXPECT_EQ(v.use_fgbg, 1u);

	// the built-in face of button 7 is the raised bar of left default 3
	ASSERT_TRUE(read_face("Default", &d.df, 6, &err));
	// Five points for four corners: the last repeats the first to close the outline.
	EXPECT_EQ(points(d.df.u.vector, d.df.u.vector.x), (std::vector<int>{32, 68, 68, 32, 32}));
	EXPECT_EQ(points(d.df.u.vector, d.df.u.vector.c), (std::vector<int>{1, 1, 0, 0, 1}));
}

TEST_F(Decor, FaceOptions)
{
	struct Expect
	{
		// The rows below fill these in this order. For both justifications 0 is the centred value,
		// which is why "Left Top !Centered" expects 0 twice.
		unsigned h, v, relief, title, border, hidden, noinset;
	};
	// Opposite options share one field and the later one wins, so UseTitleStyle followed by
	// UseBorderStyle leaves only the border flag. A "!" picks the opposite: !Left gives right and
	// !Raised gives sunk. "!Clear" sets every bit, hence 3 in the two-bit fields.
	const struct
	{
		const char *text;
		Expect e;
		// The default lets rows that expect no message leave out the text.
		std::string err = "";
	} cases[] = {
		{"Simple -- Flat Left", {JUST_LEFT, 0, BUTTON_RELIEF_FLAT, 0, 0, 0, 0}},
		{"Simple -- !Left", {JUST_RIGHT, 0, 0, 0, 0, 0, 0}},
		{"Simple -- Right", {JUST_RIGHT, 0, 0, 0, 0, 0, 0}},
		{"Simple -- Left Top !Centered", {0, 0, 0, 0, 0, 0, 0}},
		{"Simple -- !Top", {0, JUST_BOTTOM, 0, 0, 0, 0, 0}},
		{"Simple -- Sunk !Flat", {0, 0, BUTTON_RELIEF_SUNK, 0, 0, 0, 0}},
		{"Simple -- Sunk !Sunk", {0, 0, BUTTON_RELIEF_RAISED, 0, 0, 0, 0}},
		{"Simple -- !Raised", {0, 0, BUTTON_RELIEF_SUNK, 0, 0, 0, 0}},
		{"Simple -- UseTitleStyle UseBorderStyle", {0, 0, 0, 0, 1, 0, 0}},
		{"Simple -- UseBorderStyle usetitlestyle", {0, 0, 0, 1, 0, 0, 0}},
		{"Simple -- HiddenHandles NoInset", {0, 0, 0, 0, 0, 1, 1}},
		{"Simple -- !Clear", {3, 3, 3, 1, 1, 1, 1}},
		{"Simple -- !Clear Clear", {0, 0, 0, 0, 0, 0, 0}},
		// options follow "--" only: a bare word after the face is reported and dropped
		{"Simple Flat", {0, 0, 0, 0, 0, 0, 0}, error_line("ReadDecorFace", "text after the face ignored: Flat")},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.text);
		Face f;
		std::string err;
		ASSERT_TRUE(read_face(c.text, &f.df, 0, &err));
		EXPECT_EQ(err, c.err);
		const auto &fl = f.df.style.flags;
		EXPECT_EQ(fl.h_justification, c.e.h);
		EXPECT_EQ(fl.v_justification, c.e.v);
		EXPECT_EQ(fl.button_relief, c.e.relief);
		EXPECT_EQ(fl.use_title_style, c.e.title);
		EXPECT_EQ(fl.use_border_style, c.e.border);
		EXPECT_EQ(fl.has_hidden_handles, c.e.hidden);
		EXPECT_EQ(fl.has_no_inset, c.e.noinset);
	}

	// "--" alone keeps the kind and data and changes only the options
	Face f;
	std::string err;
	ASSERT_TRUE(read_face("Colorset 5 40", &f.df, 0, &err));
	// Read into the same face on purpose: colorset 5 and its 40 percent must survive from the line
	// before.
	ASSERT_TRUE(read_face("-- Flat", &f.df, 0, &err));
	EXPECT_EQ(f.df.style.face_type, (unsigned)ColorsetButton);
	EXPECT_EQ(f.df.u.acs.cs, 5);
	EXPECT_EQ(f.df.u.acs.alpha_percent, 40);
	EXPECT_EQ(f.df.style.flags.button_relief, (unsigned)BUTTON_RELIEF_FLAT);
}

TEST_F(Decor, MultiPixmapColorsetParts)
{
	Face f;
	std::string err;
	ASSERT_TRUE(read_face("MultiPixmap Main Colorset 3 60, Buttons Colorset 4", &f.df, -1, &err)) << err;
	EXPECT_EQ(err, "");
	ASSERT_EQ(f.df.style.face_type, (unsigned)MultiPixmap);
	EXPECT_EQ(f.df.u.mp.acs[TBMP_MAIN].cs, 3);
	EXPECT_EQ(f.df.u.mp.acs[TBMP_MAIN].alpha_percent, 60);
	// "Buttons" is shorthand for both sides: its colorset moves to the left and the right part,
	// and the common part is left at -1, meaning none.
	EXPECT_EQ(f.df.u.mp.acs[TBMP_LEFT_BUTTONS].cs, 4);
	EXPECT_EQ(f.df.u.mp.acs[TBMP_RIGHT_BUTTONS].cs, 4);
	EXPECT_EQ(f.df.u.mp.acs[TBMP_BUTTONS].cs, -1);

	Face g;
	// A part named twice is no failure: the first value, 1, is kept and the second only brings a
	// warning.
	ASSERT_TRUE(read_face("MultiPixmap LeftMain Colorset 1 LeftMain Colorset 2", &g.df, -1, &err));
	EXPECT_EQ(err, "[tarq][ReadMultiPixmapDecor]: <<WARNING>> Ignoring: already-specified LeftMain\n");
	EXPECT_EQ(g.df.u.mp.acs[TBMP_LEFT_MAIN].cs, 1);

	Face h;
	EXPECT_FALSE(read_face("MultiPixmap Main Colorset x", &h.df, -1, &err));
	EXPECT_NE(err.find("Colorset shoule take one or two positive integers as argument"), std::string::npos);
	// The bad colorset number fails the whole face, so the kind is not switched to MultiPixmap.
	EXPECT_EQ(h.df.style.face_type, (unsigned)SimpleButton);
}

TEST_F(Decor, BuiltInButtons)
{
	// Only buttons 1, 2 and 4 start with a decoration flag.
	const unsigned mwm[10] = {MWM_DECOR_MENU, MWM_DECOR_MAXIMIZE, 0, MWM_DECOR_MINIMIZE, 0, 0, 0, 0, 0, 0};
	// The first x coordinate is enough to tell most neighbouring figures apart. Buttons 3 and 7
	// share 32 and differ in their colours, which are checked separately.
	const int first_x[10] = {22, 25, 32, 39, 49, 49, 32, 25, 22, 36};
	for (int i = 0; i < 10; i++)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(button(i).flags.mwm_decor_flags, mwm[i]);
		for (const auto &df : button(i).state)
		{
			ASSERT_EQ(df.style.face_type, (unsigned)DefaultVectorButton);
			ASSERT_EQ(df.u.vector.num, 5);
			EXPECT_EQ(df.u.vector.x[0], first_x[i]);
		}
	}
	// the sunken bar of button 3 starts in the shadow colour
	EXPECT_EQ(points(button(2).state[0].u.vector, button(2).state[0].u.vector.c), (std::vector<int>{0, 0, 1, 1, 0}));
	// Unlike the buttons, the title bar has no built-in figure and starts plain in every state.
	for (const auto &df : Scr.DefaultDecor.titlebar.state)
	{
		EXPECT_EQ(df.style.face_type, (unsigned)SimpleButton);
	}
}

TEST_F(Decor, ButtonStyleSelectsButtonsAndStates)
{
	// Numbers run from 0 to 10, so 11 is the first one refused. A word that names no button group
	// gives message (2) instead.
	EXPECT_EQ(run(CMD_ButtonStyle, "11 Simple"), error_line("ButtonStyle", "Bad button style (1) in line 11 Simple"));
	EXPECT_EQ(run(CMD_ButtonStyle, "frob Simple"), error_line("ButtonStyle", "Bad button style (2) in line frob Simple"));
	// Neither refused command may have touched a face.
	EXPECT_EQ(button(0).state[0].style.face_type, (unsigned)DefaultVectorButton);

	EXPECT_EQ(run(CMD_ButtonStyle, "all Vector 4 20x20@1 80x20@1 80x80@0 20x80@0"), "");
	for (int i = 0; i < 10; i++)
	{
		for (const auto &df : button(i).state)
		{
			EXPECT_EQ(df.style.face_type, (unsigned)VectorButton);
			EXPECT_EQ(df.u.vector.num, 4);
		}
		// The flag tells the redraw code which buttons were edited, so a command for all must set
		// it on each of the ten.
		EXPECT_EQ(button(i).flags.has_changed, 1u);
	}
	// Besides the faces, reset brings back the decoration flags, as the check of button 2 shows.
	EXPECT_EQ(run(CMD_ButtonStyle, "reset"), "");
	EXPECT_EQ(button(4).state[7].style.face_type, (unsigned)DefaultVectorButton);
	EXPECT_EQ(button(1).flags.mwm_decor_flags, (unsigned)MWM_DECOR_MAXIMIZE);

	// button 10 is button 0 (index 9); state groups in parentheses each take their own face
	EXPECT_EQ(run(CMD_ButtonStyle, "10 ActiveUp (Simple) Inactive (Colorset 3) AllToggled MiniIcon"), "");
	// ActiveUp is state 0, Inactive is states 2 and 3, and AllToggled is states 4 to 7. State 1 is
	// named by no group and keeps the built-in face that the reset restored.
	const unsigned want[8] = {SimpleButton, DefaultVectorButton, ColorsetButton, ColorsetButton, MiniIconButton,
		MiniIconButton, MiniIconButton, MiniIconButton};
	for (int s = 0; s < 8; s++)
	{
		EXPECT_EQ(button(9).state[s].style.face_type, want[s]) << "state " << s;
	}

	// left buttons each get their own built-in face back
	run(CMD_ButtonStyle, "all Simple");
	// Left buttons have odd numbers, so the indexes 0, 2, 4, 6 and 8 change.
	EXPECT_EQ(run(CMD_ButtonStyle, "left Default"), "");
	// 32 and 49 are the first x values of buttons 3 and 5, so each button got its own figure and
	// not one shared by the group.
	EXPECT_EQ(button(2).state[0].u.vector.x[0], 32);
	EXPECT_EQ(button(4).state[0].u.vector.x[0], 49);
	// Index 3 is button 4, on the right side, and keeps the Simple face given to all.
	EXPECT_EQ(button(3).state[0].style.face_type, (unsigned)SimpleButton);

	// a failing face leaves the state as it was; a missing parenthesis ends the command
	run(CMD_ButtonStyle, "2 Colorset 8");
	EXPECT_EQ(run(CMD_ButtonStyle, "2 Vector 1 1x1@1"),
		error_line("ReadDecorFace", "Bad button style (2) in line: Vector 1 1x1@1"));
	// Colorset 8 was set just before so that a face lost in the failed read would show.
	EXPECT_EQ(button(1).state[0].u.acs.cs, 8);
	// The face inside is valid; the error comes from the closing parenthesis that never follows.
	EXPECT_EQ(run(CMD_ButtonStyle, "2 Active (Simple"), error_line("ReadTitleButton", "missing parenthesis: Simple"));
}

TEST_F(Decor, AddButtonStyleReplacesBuiltInVectorThenAppends)
{
	// Sets an option first, to show below that replacing the built-in figure keeps the options of
	// the face.
	run(CMD_ButtonStyle, "1 -- Flat");
	EXPECT_EQ(run(CMD_AddButtonStyle, "1 Vector 2 0x0@1 100x100@1"), "");
	for (const auto &df : button(0).state)
	{
		ASSERT_EQ(df.style.face_type, (unsigned)VectorButton);
		EXPECT_EQ(df.u.vector.num, 2);
		EXPECT_EQ(df.style.flags.button_relief, (unsigned)BUTTON_RELIEF_FLAT);
		// A null next proves that the vector took the place of the built-in face and wasn't
		// chained behind it.
		EXPECT_EQ(df.next, nullptr);
	}
	// Active covers states 0 and 1. Their first face is now a user's vector, so this one is
	// appended behind it.
	EXPECT_EQ(run(CMD_AddButtonStyle, "1 Active Vector 3 0x0@1 50x50@1 100x100@1"), "");
	ASSERT_NE(button(0).state[1].next, nullptr);
	EXPECT_EQ(button(0).state[1].next->u.vector.num, 3);
	EXPECT_EQ(button(0).state[2].next, nullptr);
	// other kinds are drawn over the built-in face
	run(CMD_AddButtonStyle, "2 AllUp Simple");
	// AllUp covers the even states. The built-in face stays first and Simple is chained after it,
	// so only a vector replaces the built-in one.
	ASSERT_NE(button(1).state[0].next, nullptr);
	EXPECT_EQ(button(1).state[0].style.face_type, (unsigned)DefaultVectorButton);
	EXPECT_EQ(button(1).state[1].next, nullptr);
}

TEST_F(Decor, ButtonFlags)
{
	// Button 1 starts with the menu flag. The first word adds maximize and the second removes
	// menu, which leaves maximize alone.
	EXPECT_EQ(run(CMD_ButtonStyle, "1 - MWMDecorMax !MWMDecorMenu"), "");
	EXPECT_EQ(button(0).flags.mwm_decor_flags, (unsigned)MWM_DECOR_MAXIMIZE);
	// A lone "-" introduces button flags only, so the face stays built-in.
	EXPECT_EQ(button(0).state[0].style.face_type, (unsigned)DefaultVectorButton);
	// Negating Clear switches on everything at once: right justification, the layer and all nine
	// decoration bits, 0x1ff.
	EXPECT_EQ(run(CMD_ButtonStyle, "2 - !Clear"), "");
	EXPECT_EQ(button(1).just, (unsigned)JUST_RIGHT);
	EXPECT_EQ(button(1).flags.mwm_decor_flags, 0x1ffu);
	EXPECT_EQ(button(1).flags.has_layer, 1u);
	// Right buttons have even numbers, so the indexes 1, 3, 5, 7 and 9 change. Clear runs first
	// and wipes the 0x1ff that button 2 got above; the layer is then set again to 4.
	EXPECT_EQ(run(CMD_ButtonStyle, "right - Clear MwmDecorLayer 4"), "");
	for (int i : {1, 3, 9})
	{
		EXPECT_EQ(button(i).flags.has_layer, 1u);
		EXPECT_EQ(button(i).layer, 4);
		EXPECT_EQ(button(i).flags.mwm_decor_flags, 0u);
	}
	EXPECT_EQ(button(0).flags.has_layer, 0u);
	EXPECT_EQ(run(CMD_ButtonStyle, "3 - MwmDecorLayer x"),
		error_line("ButtonStyle", "could not read integer value for layer -- line: x"));
	EXPECT_EQ(run(CMD_ButtonStyle, "3 - Frob MWMDecorStick"),
		error_line("ButtonStyle", "unknown title button flag Frob -- line: MWMDecorStick"));
	// The unknown word before it is skipped after the report, and the flag that follows still
	// takes effect.
	EXPECT_EQ(button(2).flags.mwm_decor_flags, (unsigned)MWM_DECOR_STICK);
	// flags after a bare face are part of the face's text: reported, and the button keeps its flags
	EXPECT_EQ(run(CMD_ButtonStyle, "4 - MWMDecorStick"), "");
	EXPECT_EQ(run(CMD_ButtonStyle, "4 Default 2 - Clear MWMDecorMax"),
		error_line("ReadDecorFace", "text after the face ignored: - Clear MWMDecorMax"));
	// The stick flag set two commands earlier is unchanged, though the face itself was accepted.
	EXPECT_EQ(button(3).flags.mwm_decor_flags, (unsigned)MWM_DECOR_STICK);
	// after a face in parentheses they apply
	EXPECT_EQ(run(CMD_ButtonStyle, "4 (Default 2) - Clear MWMDecorMax"), "");
	// Here Clear removes stick before maximize is set, so exactly one flag remains.
	EXPECT_EQ(button(3).flags.mwm_decor_flags, (unsigned)MWM_DECOR_MAXIMIZE);
	EXPECT_EQ(button(3).state[0].style.face_type, (unsigned)DefaultVectorButton);
}

TEST_F(Decor, StateGroups)
{
	// Bit n of states stands for state n. Within a state number, 1 means down, 2 inactive and 4
	// toggled, so AllInactiveDown is states 3 and 7, or 0x88.
	const struct
	{
		const char *name;
		unsigned states;
	} cases[] = {
		{"ActiveUp", 0x01}, {"toggledinactivedown", 0x80}, {"Active", 0x03}, {"Inactive", 0x0c},
		{"ToggledActive", 0x30}, {"ToggledInactive", 0xc0}, {"AllNormal", 0x0f}, {"AllToggled", 0xf0},
		{"AllActive", 0x33}, {"AllInactive", 0xcc}, {"AllUp", 0x55}, {"AllDown", 0xaa}, {"AllActiveUp", 0x11},
		{"AllActiveDown", 0x22}, {"AllInactiveUp", 0x44}, {"AllInactiveDown", 0x88},
	};
	for (const auto &c : cases)
	{
		int mask, value;
		ASSERT_TRUE(button_state_group(c.name, &mask, &value)) << c.name;
		unsigned got = 0;
		for (int s = 0; s < 8; s++)
		{
			// A group is a mask of the bits that matter and the value they must have. For Active,
			// mask 6 with value 0 picks states 0 and 1, whatever the down bit is, and gives 0x03.
			got |= ((s & mask) == value) ? (1u << s) : 0;
		}
		EXPECT_EQ(got, c.states) << c.name;
	}
	int mask, value;
	// A bare direction is no group; both toggle halves together are written AllUp.
	EXPECT_FALSE(button_state_group("Up", &mask, &value));
}

TEST_F(Decor, TitleStyle)
{
	TarqDecor &d = Scr.DefaultDecor;
	// Heights from 5 to 256 are accepted; 300 is refused and the stored height stays 0.
	EXPECT_EQ(run(CMD_TitleStyle, "height 300"),
		error_line("do_title_style", "bad height argument (height must be from 5 to 256)"));
	EXPECT_EQ(d.title_height, 0);
	run(CMD_TitleStyle, "leftjustified height 20");
	EXPECT_EQ(d.titlebar.just, (unsigned)JUST_LEFT);
	EXPECT_EQ(d.title_height, 20);
	EXPECT_EQ(d.flags.has_title_height_changed, 1u);
	// Without a number the 20 set above is dropped and the height returns to 0, the value of a new
	// decor.
	run(CMD_TitleStyle, "height");
	EXPECT_EQ(d.title_height, 0);
	// The minimum treats its two limits differently: a value over the top is ignored, while the 2
	// below is raised to 5.
	run(CMD_TitleStyle, "MinHeight 300");
	EXPECT_EQ(d.min_title_height, 0);
	run(CMD_TitleStyle, "MinHeight 2");
	EXPECT_EQ(d.min_title_height, 5);
	// The two settings exclude each other and the later one wins, so the fixed height clears the
	// minimum of 30.
	run(CMD_TitleStyle, "MinHeight 30 height 12");
	EXPECT_EQ(d.min_title_height, 0);
	EXPECT_EQ(d.title_height, 12);

	// For TitleStyle "centered" is a justification word, but the Add form takes it as the start of
	// a face and refuses it.
	EXPECT_EQ(run(CMD_AddTitleStyle, "Centered"), error_line("ReadDecorFace", "unknown style Centered: Centered"));

	// The groups apply from left to right. Active gives colorset 2 to states 0 and 1, Inactive
	// gives 3 to states 2 and 3, and AllDown then overwrites the odd states with 4. That last face
	// has no parentheses and swallows the rest, so state 2 never becomes Simple.
	EXPECT_EQ(run(CMD_TitleStyle, "centered Active (Colorset 2 -- Flat) Inactive (Colorset 3) AllDown Colorset 4 InactiveUp (Simple)"),
		error_line("ReadDecorFace", "text after the face ignored: InactiveUp (Simple)"));
	EXPECT_EQ(d.titlebar.just, (unsigned)JUST_CENTER);
	EXPECT_EQ(d.titlebar.state[0].u.acs.cs, 2);
	EXPECT_EQ(d.titlebar.state[0].style.flags.button_relief, (unsigned)BUTTON_RELIEF_FLAT);
	EXPECT_EQ(d.titlebar.state[2].u.acs.cs, 3);
	// without parentheses the face takes the rest of the line
	EXPECT_EQ(d.titlebar.state[1].u.acs.cs, 4);
	EXPECT_EQ(d.titlebar.state[3].u.acs.cs, 4);
	EXPECT_EQ(d.titlebar.state[2].style.face_type, (unsigned)ColorsetButton);
	// State 4 is toggled, active and up; none of the groups covers it.
	EXPECT_EQ(d.titlebar.state[4].style.face_type, (unsigned)SimpleButton);

	// "--" changes only the options, in every state of the group
	run(CMD_TitleStyle, "AllActive -- Sunk");
	EXPECT_EQ(d.titlebar.state[1].style.flags.button_relief, (unsigned)BUTTON_RELIEF_SUNK);
	EXPECT_EQ(d.titlebar.state[1].u.acs.cs, 4);
	// State 2 is inactive and so outside AllActive; its relief stays as it was.
	EXPECT_EQ(d.titlebar.state[2].style.flags.button_relief, (unsigned)BUTTON_RELIEF_RAISED);
}

TEST_F(Decor, NamedDecors)
{
	EXPECT_EQ(run(CMD_AddToDecor, "Fancy"), "");
	// New decors go to the end of the chain, so the first one is directly behind the default.
	TarqDecor *fancy = Scr.DefaultDecor.next;
	ASSERT_NE(fancy, nullptr);
	EXPECT_STREQ(fancy->tag, "Fancy");
	// A new decor gets the built-in buttons with their flags: index 3 is button 4, which has
	// minimize.
	EXPECT_EQ(fancy->buttons[3].flags.mwm_decor_flags, (unsigned)MWM_DECOR_MINIMIZE);
	EXPECT_EQ(Scr.last_added_item.item, fancy);

	// the style commands edit the decor being filled
	Scr.cur_decor = fancy;
	run(CMD_ButtonStyle, "1 Simple");
	run(CMD_TitleStyle, "height 18");
	// Back to null before the checks, so that later commands act on the default decor again.
	Scr.cur_decor = nullptr;
	EXPECT_EQ(fancy->buttons[0].state[0].style.face_type, (unsigned)SimpleButton);
	EXPECT_EQ(fancy->title_height, 18);
	EXPECT_EQ(Scr.DefaultDecor.buttons[0].state[0].style.face_type, (unsigned)DefaultVectorButton);

	// names match without regard to case; the default decor can be neither destroyed nor recreated
	run(CMD_AddToDecor, "FANCY");
	// The second name differs only in case, so it finds the existing decor and adds none.
	EXPECT_EQ(fancy->next, nullptr);
	run(CMD_DestroyDecor, "recreate Default");
	run(CMD_DestroyDecor, "default");
	EXPECT_STREQ(Scr.DefaultDecor.tag, "Default");
	EXPECT_EQ(Scr.DefaultDecor.next, fancy);

	// recreating a decor in the middle of the chain keeps the decors after it
	run(CMD_AddToDecor, "Plain");
	TarqDecor *plain = fancy->next;
	ASSERT_NE(plain, nullptr);
	// Clears the marks left by the commands above, so those checked below can only come from the
	// recreation.
	reset_decor_changes();
	run(CMD_DestroyDecor, "recreate fancy");
	// The address is the same: recreating rebuilds the decor in place, so pointers to it, such as
	// those in windows, stay valid.
	EXPECT_EQ(Scr.DefaultDecor.next, fancy);
	EXPECT_EQ(fancy->next, plain);
	// The tag takes the spelling used in the recreate command.
	EXPECT_STREQ(fancy->tag, "fancy");
	// The 18 set earlier is gone, as is the Simple face of button 1.
	EXPECT_EQ(fancy->title_height, 0);
	EXPECT_EQ(fancy->buttons[0].state[0].style.face_type, (unsigned)DefaultVectorButton);
	EXPECT_EQ(fancy->flags.has_changed, 1u);
	EXPECT_EQ(fancy->buttons[5].flags.has_changed, 1u);

	// From here on fancy points to a destroyed decor and must not be read; the checks use plain.
	run(CMD_DestroyDecor, "Fancy");
	EXPECT_EQ(Scr.DefaultDecor.next, plain);
	// The last added item was plain, so destroying another decor leaves the record alone.
	// Destroying plain itself resets it to ADDED_NONE, so it never refers to a destroyed decor.
	EXPECT_EQ(Scr.last_added_item.item, plain);
	run(CMD_DestroyDecor, "plain");
	EXPECT_EQ(Scr.DefaultDecor.next, nullptr);
	EXPECT_EQ(Scr.last_added_item.type, ADDED_NONE);
}

TEST_F(Decor, DestroyedDecorLeavesNoWindowPointingAtIt)
{
	run(CMD_AddToDecor, "Tall");
	TarqDecor *tall = Scr.DefaultDecor.next;
	Scr.cur_decor = tall;
	run(CMD_TitleStyle, "height 30");
	Scr.cur_decor = nullptr;
	// The first window uses the doomed decor. The second, moved to the default decor below, is the
	// control that must come through unchanged.
	std::vector<TarqWindow> windows(2);
	for (auto &w : windows)
	{
		// Zeroing makes every pointer null and every flag clear, so the records look like windows
		// without frames and the list ends after the second.
		memset(&w, 0, sizeof(w));
		w.decor = tall;
		w.g.frame.height = 200;
	}
	windows[1].decor = &Scr.DefaultDecor;
	windows[0].next = &windows[1];
	// The command finds the windows through this list; without the link it would have none to
	// move.
	Scr.TarqRoot.next = &windows[0];
	std::string err = run(CMD_DestroyDecor, "tall");
	// Unlinked before the checks, because the vector is local and Scr would otherwise keep a
	// pointer into released memory after the test.
	Scr.TarqRoot.next = nullptr;
	EXPECT_EQ(Scr.DefaultDecor.next, nullptr);
	EXPECT_EQ(windows[0].decor, &Scr.DefaultDecor);
	EXPECT_EQ(windows[0].flags.is_decor_changed, 1u);
	// The default decor has title height 0, so the change from 30 takes 30 off the frame: 200
	// becomes 170.
	EXPECT_EQ(windows[0].g.frame.height, 170);
	EXPECT_EQ(windows[1].g.frame.height, 200);
	EXPECT_EQ(windows[1].flags.is_decor_changed, 0u);
	// records without frames have nothing to redecorate, and nothing is reported
	EXPECT_EQ(err, "");
}

TEST_F(Decor, ColorsetChangeMarksOnlyUsers)
{
	run(CMD_AddToDecor, "A");
	run(CMD_AddToDecor, "B");
	TarqDecor *a = Scr.DefaultDecor.next;
	TarqDecor *b = a->next;
	Scr.cur_decor = a;
	// Inactive covers states 2 and 3 only, which lets the test check the mark on single faces.
	run(CMD_ButtonStyle, "3 Inactive Colorset 6");
	Scr.cur_decor = b;
	// A colorset inside one part of a MultiPixmap must be found as well as one that fills a whole
	// face.
	run(CMD_TitleStyle, "MultiPixmap Main Colorset 7");
	Scr.cur_decor = nullptr;
	// Rules out a match through the default colorset, so only the two decors can respond.
	Scr.DefaultColorset = -1;

	reset_decor_changes();
	Scr.flags.do_need_window_update = 0;
	// Neither decor uses colorset 9, so no update of the windows may be requested.
	update_tarq_colorset(9);
	EXPECT_EQ(Scr.flags.do_need_window_update, 0u);

	update_tarq_colorset(6);
	EXPECT_EQ(a->flags.has_changed, 1u);
	EXPECT_EQ(b->flags.has_changed, 0u);
	EXPECT_EQ(Scr.DefaultDecor.flags.has_changed, 0u);
	// The mark goes down to the face: state 2 uses the colorset and is marked, while state 0 of
	// the same button is not.
	EXPECT_EQ(a->buttons[2].state[2].flags.has_changed, 1u);
	EXPECT_EQ(a->buttons[2].state[0].flags.has_changed, 0u);
	EXPECT_EQ(Scr.flags.do_need_window_update, 1u);

	// Removes the mark that colorset 6 left on the first decor, which would otherwise fail the
	// check after the next update.
	reset_decor_changes();
	update_tarq_colorset(7);
	EXPECT_EQ(a->flags.has_changed, 0u);
	EXPECT_EQ(b->flags.has_changed, 1u);
}

} // namespace
