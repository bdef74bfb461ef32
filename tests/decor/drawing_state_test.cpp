// Drawing states of title buttons and the title, frame parts of contexts, and the ButtonState and BorderStyle commands.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "Bindings.h"
#include "borders.h"
#include "condrc.h"
#include "decor.h"
#include "execcontext.h"
#include "functable.h"
#include "screen.h"

namespace {

// Runs one command handler the way a config line would and returns what it wrote to stderr, so an
// empty result means the command reported nothing. The execution context and return code are
// zeroed, so only handlers that need neither a window nor an event can be driven through it.
std::string run(void (*handler)(F_CMD_ARGS), const std::string &args)
{
	// The handler takes a writable char pointer, so the arguments are copied. The added terminator
	// also keeps data() valid for empty arguments.
	std::vector<char> buf(args.begin(), args.end());
	buf.push_back(0);
	exec_context_t exc;
	memset(&exc, 0, sizeof(exc));
	cond_rc_t rc;
	memset(&rc, 0, sizeof(rc));
	testing::internal::CaptureStderr();
	handler(&rc, &exc, buf.data());
	// Anything still buffered has to reach the redirected stream before the capture is read back.
	fflush(stderr);
	return testing::internal::GetCapturedStderr();
}

// Gives each test a freshly built default decor, all three button options on, and a zeroed window
// that uses that decor. Tests then set only the window fields they depend on.
class DrawingState : public testing::Test
{
protected:
	void SetUp() override
	{
		InitTarqDecor(&Scr.DefaultDecor);
		Scr.DefaultDecor.tag = (char *)"Default";
		Scr.cur_decor = nullptr;
		set_options(1, 1, 1);
		fw = std::make_unique<TarqWindow>();
		memset(fw.get(), 0, sizeof(TarqWindow));
		// Has to follow the memset, which would otherwise wipe the pointer again.
		fw->decor = &Scr.DefaultDecor;
	}
	void TearDown() override
	{
		DestroyTarqDecor(&Scr.DefaultDecor);
		// The options live in the global Scr and outlive the fixture, so a test that switched some
		// off must not pass them on.
		set_options(1, 1, 1);
	}
	static void set_options(unsigned active_down, unsigned inactive, unsigned inactive_down)
	{
		Scr.gs.use_active_down_buttons = active_down;
		Scr.gs.use_inactive_buttons = inactive;
		Scr.gs.use_inactive_down_buttons = inactive_down;
	}
	std::unique_ptr<TarqWindow> fw;
};

TEST_F(DrawingState, ButtonStateUnderTheThreeOptions)
{
	const struct
	{
		// The options filter the state in steps. With inactive off, an unlit button is treated as
		// lit, and then active_down alone decides whether a press shows. So {0, 0, 1} with a
		// pressed, unlit, toggled button gives BS_ToggledActiveUp, although inactive_down is on.
		unsigned active_down, inactive, inactive_down;
		int pressed, lit, toggled;
		ButtonState want;
	} cases[] = {
		{1, 1, 1, 0, 1, 0, BS_ActiveUp},
		{1, 1, 1, 1, 1, 0, BS_ActiveDown},
		{1, 1, 1, 0, 0, 0, BS_InactiveUp},
		{1, 1, 1, 1, 0, 1, BS_ToggledInactiveDown},
		{1, 0, 1, 1, 0, 1, BS_ToggledActiveDown},
		{0, 0, 1, 1, 0, 1, BS_ToggledActiveUp},
		{1, 1, 0, 1, 0, 0, BS_InactiveUp},
		{0, 1, 1, 1, 1, 1, BS_ToggledActiveUp},
	};
	for (const auto &c : cases)
	{
		set_options(c.active_down, c.inactive, c.inactive_down);
		EXPECT_EQ(border_flags_to_button_state(c.pressed, c.lit, c.toggled), c.want)
			<< c.active_down << c.inactive << c.inactive_down << " " << c.pressed << c.lit << c.toggled;
	}
}

TEST_F(DrawingState, ButtonStateCommand)
{
	// Option names and values are matched without regard to case, and an option that is not named
	// keeps its value: inactivedown stays 1.
	EXPECT_EQ(run(CMD_ButtonState, "activedown off Inactive False"), "");
	EXPECT_EQ(Scr.gs.use_active_down_buttons, 0u);
	EXPECT_EQ(Scr.gs.use_inactive_buttons, 0u);
	EXPECT_EQ(Scr.gs.use_inactive_down_buttons, 1u);
	// a pressed button of a focused window looks unpressed, an unfocused window uses its active faces
	EXPECT_EQ(border_flags_to_button_state(1, 1, 0), BS_ActiveUp);
	EXPECT_EQ(border_flags_to_button_state(0, 0, 0), BS_ActiveUp);
	// A name without a value is accepted, and here brings the option back from 0 to 1.
	EXPECT_EQ(run(CMD_ButtonState, "inactive"), "");
	EXPECT_EQ(Scr.gs.use_inactive_buttons, 1u);
	EXPECT_EQ(run(CMD_ButtonState, "inactivedown off frob"),
		"[tarq][cmd_button_state]: <<ERROR>> Unknown button state frob\n");
	// An unknown word puts the options back on: activedown was switched off by the first command,
	// and "inactivedown off" stands before the bad word, yet both read 1.
	EXPECT_EQ(Scr.gs.use_active_down_buttons, 1u);
	EXPECT_EQ(Scr.gs.use_inactive_down_buttons, 1u);
	EXPECT_EQ(run(CMD_ButtonState, ""), "");
}

// Left buttons take the even indices and right buttons the odd ones: L1 is 0, R2 is 3, R5 is 9. A
// button context wins over a title context given with it, while title plus a side matches no part.
// Contexts without a button give -1.
TEST_F(DrawingState, ContextsToParts)
{
	const struct
	{
		unsigned context;
		int parts;
		int button;
	} cases[] = {
		{C_TITLE, PART_TITLE, -1},
		{C_F_TOPLEFT, PART_BORDER_NW, -1},
		{C_F_BOTTOMRIGHT, PART_BORDER_SE, -1},
		{C_SB_LEFT, PART_BORDER_W, -1},
		{C_SB_TOP, PART_BORDER_N, -1},
		{C_FRAME, PART_FRAME, -1},
		{C_SIDEBAR, PART_FRAME, -1},
		{C_FRAME | C_SIDEBAR, PART_FRAME, -1},
		{C_L1, PART_BUTTONS, 0},
		{C_R5, PART_BUTTONS, 9},
		{C_TITLE | C_R2, PART_BUTTONS, 3},
		{C_TITLE | C_SB_LEFT, PART_NONE, -1},
		{C_WINDOW, PART_NONE, -1},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(border_context_to_parts((int)c.context), c.parts) << std::hex << c.context;
		EXPECT_EQ(get_button_number((int)c.context), c.button) << std::hex << c.context;
	}
}

TEST_F(DrawingState, ToggledButtonsNeedMwmButtons)
{
	// button 2 (index 1) carries the maximize flag by default; bind button 3 to layer 6
	run(CMD_ButtonStyle, "3 - MwmDecorLayer 6 MWMDecorShade");
	run(CMD_ButtonStyle, "5 - MWMDecorStick");
	fw->flags.is_maximized = 1;
	fw->flags.is_window_shaded = 1;
	fw->flags.common.is_sticky_across_desks = 1;
	fw->layer = 6;
	// All the conditions the buttons are bound to now hold, yet none may count as toggled while
	// has_mwm_buttons is clear.
	for (int i = 0; i < 10; i++)
	{
		EXPECT_EQ(is_button_toggled(fw.get(), i), 0) << i;
	}
	fw->flags.common.s.has_mwm_buttons = 1;
	EXPECT_EQ(is_button_toggled(fw.get(), 1), 1);
	EXPECT_EQ(is_button_toggled(fw.get(), 2), 1);
	EXPECT_EQ(is_button_toggled(fw.get(), 4), 1);
	EXPECT_EQ(is_button_toggled(fw.get(), 0), 0);
	// Button index 2 is bound to both the shaded state and layer 6, so both are taken away before
	// it must read untoggled.
	fw->flags.is_window_shaded = 0;
	fw->layer = 4;
	EXPECT_EQ(is_button_toggled(fw.get(), 2), 0);

	border_titlebar_state st;
	memset(&st, 0, sizeof(st));
	// Describes an unfocused title bar with button index 1 held down. In the masks bit i stands
	// for button index i: pressed is 1 << 1 = 0x2, clear covers all ten buttons, and toggled is
	// bits 1 and 4 = 0x12, since index 2 has just dropped out.
	border_get_titlebar_descr_state(fw.get(), PART_BUTTONS, 1, CLEAR_BUTTONS, 0, &st);
	EXPECT_EQ(st.pressed_bmask, 0x2u);
	EXPECT_EQ(st.clear_bmask, 0x3ffu);
	EXPECT_EQ(st.lit_bmask, 0u);
	EXPECT_EQ(st.toggled_bmask, 0x12u);
	EXPECT_EQ(st.bstate[1], BS_ToggledInactiveDown);
	EXPECT_EQ(st.bstate[4], BS_ToggledInactiveUp);
	EXPECT_EQ(st.bstate[0], BS_InactiveUp);
	EXPECT_EQ(st.tstate, BS_InactiveUp);
	// CLEAR_BUTTONS covers the buttons alone, so the title is not marked for clearing.
	EXPECT_EQ(st.do_clear_title, 0u);
}

TEST_F(DrawingState, BorderStyleCommand)
{
	TarqDecor &d = Scr.DefaultDecor;
	// Without a state word the face goes to both the active and the inactive border.
	EXPECT_EQ(run(CMD_BorderStyle, "Colorset 3"), "");
	EXPECT_EQ(d.BorderStyle.active.style.face_type, (unsigned)ColorsetButton);
	EXPECT_EQ(d.BorderStyle.inactive.u.acs.cs, 3);
	EXPECT_EQ(d.flags.has_changed, 1u);

	// With nothing before the "--" only flags change, so colorset 3 from the previous command
	// stays.
	EXPECT_EQ(run(CMD_BorderStyle, "-- HiddenHandles NoInset"), "");
	EXPECT_EQ(d.BorderStyle.active.style.flags.has_hidden_handles, 1u);
	EXPECT_EQ(d.BorderStyle.inactive.style.flags.has_no_inset, 1u);
	EXPECT_EQ(d.BorderStyle.inactive.u.acs.cs, 3);

	// Each state can have its own face, in parentheses or running on up to the "--".
	EXPECT_EQ(run(CMD_BorderStyle, "Active (Colorset 5) inactive Colorset 6 -- Flat"), "");
	EXPECT_EQ(d.BorderStyle.active.u.acs.cs, 5);
	EXPECT_EQ(d.BorderStyle.inactive.u.acs.cs, 6);
	EXPECT_EQ(d.BorderStyle.inactive.style.flags.button_relief, 1u);

	// errors leave the faces as they were
	EXPECT_EQ(run(CMD_BorderStyle, "Active (Colorset 9"),
		"[tarq][BorderStyle]: <<ERROR>> error in Active border specification\n");
	// The message repeats the state word as it was typed, hence "Active" above and "inactive"
	// here.
	EXPECT_EQ(run(CMD_BorderStyle, "inactive"), "[tarq][BorderStyle]: <<ERROR>> error in inactive border specification\n");
	EXPECT_EQ(run(CMD_BorderStyle, "Frob"), "[tarq][ReadDecorFace]: <<ERROR>> unknown style Frob: Frob\n");
	// Still the values of the last good command, although the first failing one had a readable
	// "Colorset 9" before its missing parenthesis.
	EXPECT_EQ(d.BorderStyle.active.u.acs.cs, 5);
	EXPECT_EQ(d.BorderStyle.inactive.u.acs.cs, 6);
}

// Checks how the border width is split into relief layers. Where the border is not flat, w_c is
// the width minus sum: 6 - 3 = 3 without inset, and 2 - 3 = -1 for width 2 with a title, so it can
// be negative. The sum is not always the total of the other layers: without inset they add up to
// 2, but sum is 3. A flat border reports zero everywhere, w_c included.
TEST_F(DrawingState, BorderReliefLayers)
{
	const struct
	{
		const char *what;
		int bw;
		unsigned mwm, title, shaded;
		const char *border_style;
		int flat;
		int layers[7];
		int sum;
	} cases[] = {
		{"one pixel is flat", 1, 0, 0, 0, "", 1, {0, 0, 0, 0, 0, 0, 0}, 0},
		{"flat face", 5, 0, 0, 0, "-- Flat", 1, {0, 0, 0, 0, 0, 0, 0}, 0},
		{"own, untrimmed", 6, 0, 0, 0, "", 0, {1, 1, 1, 0, 1, 1, 1}, 6},
		{"own, width 4", 4, 0, 0, 0, "", 0, {1, 0, 1, 0, 1, 0, 1}, 4},
		{"own, width 2 with a title", 2, 0, 1, 0, "", 0, {1, 1, 0, -1, 0, 0, 0}, 3},
		{"own, width 2 shaded without title", 2, 0, 0, 1, "", 0, {1, 0, 0, 0, 0, 0, 0}, 2},
		{"motif-like, width 4", 4, 1, 0, 0, "", 0, {0, 2, 0, 1, 0, 1, 0}, 3},
		{"motif-like, width 2", 2, 1, 0, 0, "", 0, {0, 1, 0, 0, 0, 1, 0}, 2},
		{"own without inset", 6, 0, 0, 0, "-- NoInset", 0, {1, 1, 0, 3, 0, 0, 0}, 3},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The decor is shared by all rows, so the face is first set back to plain; otherwise Flat
		// from the second row would carry over into the third.
		run(CMD_BorderStyle, "Simple");
		if (*c.border_style)
		{
			run(CMD_BorderStyle, c.border_style);
		}
		fw->boundary_width = (short)c.bw;
		fw->flags.common.s.has_mwm_border = c.mwm;
		fw->flags.has_title = c.title;
		fw->flags.is_window_shaded = c.shaded;
		border_relief_size_descr r;
		border_get_border_relief_size_descr(&r, fw.get(), 1);
		EXPECT_EQ((int)r.is_flat, c.flat);
		// Listed in the order of the layers column, so one comparison covers all seven.
		std::vector<int> got = {r.w_dout, r.w_hiout, r.w_trout, r.w_c, r.w_trin, r.w_shin, r.w_din};
		EXPECT_EQ(got, std::vector<int>(c.layers, c.layers + 7));
		EXPECT_EQ(r.sum, c.sum);
	}
}

TEST_F(DrawingState, HandleMarks)
{
	common_decorations_type cd;
	memset(&cd, 0, sizeof(cd));
	cd.relief_width = 2;
	border_relief_descr br;
	memset(&br, 0, sizeof(br));
	br.marks.has_x_marks = 1;
	br.marks.has_y_marks = 1;
	fw->boundary_width = 4;
	// The marks are computed from the relief sizes, so these have to be filled in first. At width
	// 4 the outer dark line and the inset take one pixel each, which leaves a mark length of 2,
	// starting at offset 1.
	border_get_border_relief_size_descr(&br.relief, fw.get(), 1);
	border_get_border_marks_descr(&cd, &br, fw.get());
	EXPECT_EQ(br.marks.length, 2);
	EXPECT_EQ(br.marks.thickness, 2);
	EXPECT_EQ(br.marks.offset_tl, 1);
	EXPECT_EQ(br.marks.offset_br, -4);
	EXPECT_EQ(br.marks.has_x_marks, 1u);

	// no room between the outer dark line and the inset
	fw->boundary_width = 2;
	br.relief = {};
	br.relief.w_dout = 1;
	br.relief.w_shin = 1;
	// 2 - 1 - 1 leaves a length of 0, and the call itself then clears both mark flags in the
	// descriptor.
	border_get_border_marks_descr(&cd, &br, fw.get());
	EXPECT_EQ(br.marks.has_x_marks, 0u);
	EXPECT_EQ(br.marks.has_y_marks, 0u);

	// a one-pixel relief width limits the thickness
	cd.relief_width = 1;
	fw->boundary_width = 6;
	br.relief = {};
	// The flags are still cleared from the previous call, but length, thickness and offsets are
	// computed all the same. With no relief layers the marks span the full width of 6.
	border_get_border_marks_descr(&cd, &br, fw.get());
	EXPECT_EQ(br.marks.length, 6);
	EXPECT_EQ(br.marks.thickness, 1);
	EXPECT_EQ(br.marks.offset_br, -6);
}

TEST_F(DrawingState, BorderPartsToDraw)
{
	const struct
	{
		rectangle old_g, new_g;
		int tiled;
		unsigned parts;
	} cases[] = {
		{{10, 10, 100, 80}, {10, 10, 100, 80}, 0, 0},
		{{10, 10, 100, 80}, {12, 10, 100, 80}, 0, 247},
		{{10, 10, 100, 80}, {10, 12, 100, 80}, 0, 254},
		{{10, 10, 100, 80}, {10, 10, 90, 80}, 0, 3},
		{{10, 10, 100, 80}, {10, 10, 90, 80}, 1, 167},
		{{10, 10, 100, 80}, {10, 10, 100, 70}, 0, 12},
		{{10, 10, 100, 80}, {10, 10, 100, 70}, 1, 206},
	};
	for (const auto &c : cases)
	{
		// A tiled face makes a resize redraw more than a simple one: for the same narrower frame
		// the mask grows from 3 to 167, which includes the 3.
		Scr.DefaultDecor.BorderStyle.active.style.face_type = c.tiled ? TiledPixmapButton : SimpleButton;
		// The table is const and the function takes pointers to plain rectangles, so it gets
		// copies.
		rectangle o = c.old_g, n = c.new_g;
		EXPECT_EQ((unsigned)border_get_changed_border_parts(fw.get(), &o, &n, -1), c.parts)
			<< n.x << "," << n.y << " " << n.width << "x" << n.height << " tiled " << c.tiled;
	}
	// The last row left the face tiled, which would enlarge the part sets expected below.
	Scr.DefaultDecor.BorderStyle.active.style.face_type = SimpleButton;

	// a window never drawn gets every frame part; a focus change alone redraws the frame
	common_decorations_type cd;
	memset(&cd, 0, sizeof(cd));
	// A zeroed field would name colorset 0; -1 means that no colorset is used.
	cd.bg_border_cs = -1;
	fw->boundary_width = 4;
	fw->corner_width = 20;
	fw->g.frame = {0, 0, 200, 150};
	border_relief_descr br;
	memset(&br, 0, sizeof(br));
	EXPECT_EQ(border_get_parts_and_pos_to_draw(&cd, fw.get(), PART_NONE, PART_NONE, nullptr, &fw->g.frame, 1, &br),
		PART_FRAME);
	// Computing the parts does not record them as drawn, so the test writes the state a finished
	// focused draw would leave. The following calls are compared against it.
	fw->decor_state.parts_drawn = PART_ALL;
	fw->decor_state.parts_lit = PART_FRAME;
	EXPECT_EQ(border_get_parts_and_pos_to_draw(&cd, fw.get(), PART_NONE, PART_NONE, nullptr, &fw->g.frame, 1, &br),
		PART_NONE);
	EXPECT_EQ(border_get_parts_and_pos_to_draw(&cd, fw.get(), PART_NONE, PART_NONE, nullptr, &fw->g.frame, 0, &br),
		PART_FRAME);
	// pressing one side redraws that side
	EXPECT_EQ(border_get_parts_and_pos_to_draw(&cd, fw.get(), PART_BORDER_W, PART_NONE, nullptr, &fw->g.frame, 1, &br),
		PART_BORDER_W);
	// a narrower frame redraws the top and bottom sides
	rectangle narrower = {0, 0, 180, 150};
	EXPECT_EQ(border_get_parts_and_pos_to_draw(&cd, fw.get(), PART_NONE, PART_NONE, nullptr, &narrower, 1, &br),
		PART_BORDER_N | PART_BORDER_S);
	// The side length is the frame width less two corners: 180 - 2 * 20 = 140, where the old frame
	// had 160. Only the top and bottom sides change length, which is why just these two are due.
	EXPECT_EQ(br.sidebar_g.width, 140);
}

TEST_F(DrawingState, OneWindowIsDrawnFocused)
{
	// windows on another desk are only bookkept: nothing is painted and decor_state stays as it was
	auto other = std::make_unique<TarqWindow>();
	memset(other.get(), 0, sizeof(TarqWindow));
	other->decor = &Scr.DefaultDecor;
	Scr.CurrentDesk = 0;
	// Both windows are off the current desk 0, so the calls below change the bookkeeping without
	// needing real X windows.
	fw->Desk = 1;
	other->Desk = 2;
	fw->flags.was_never_drawn = 1;
	Scr.Hilite = nullptr;

	border_draw_decorations(fw.get(), PART_TITLE, 1, 0, CLEAR_NONE, nullptr, nullptr);
	EXPECT_EQ(Scr.Hilite, fw.get());
	// The flag is cleared even though nothing was painted.
	EXPECT_EQ(fw->flags.was_never_drawn, 0u);
	border_draw_decorations(other.get(), PART_ALL, 1, 1, CLEAR_ALL, nullptr, nullptr);
	// Drawing a second window focused takes Scr.Hilite over from the first, so at most one window
	// holds it.
	EXPECT_EQ(Scr.Hilite, other.get());
	// drawing a window unfocused that is not the focused one leaves the focused one
	border_draw_decorations(fw.get(), PART_ALL, 0, 1, CLEAR_ALL, nullptr, nullptr);
	EXPECT_EQ(Scr.Hilite, other.get());
	border_draw_decorations(other.get(), PART_ALL, 0, 1, CLEAR_ALL, nullptr, nullptr);
	EXPECT_EQ(Scr.Hilite, nullptr);
	EXPECT_EQ(fw->decor_state.parts_drawn, 0u);

	// Stands in for an earlier draw, so that the undraw below has something to clear.
	fw->decor_state.parts_drawn = PART_ALL;
	fw->decor_state.buttons_lit = 0x3ff;
	Scr.Hilite = fw.get();
	border_redraw_decorations(fw.get());
	// Redrawing takes no focus argument and leaves the focused window as it was.
	EXPECT_EQ(Scr.Hilite, fw.get());
	border_undraw_decorations(fw.get());
	EXPECT_EQ(fw->decor_state.parts_drawn, 0u);
	EXPECT_EQ(fw->decor_state.buttons_lit, 0u);
	// Scr outlives both windows, which are freed when the test ends, so the global must not keep
	// pointing at one of them.
	Scr.Hilite = nullptr;
}

} // namespace
