// Border drawing: the rectangles of the border parts, the drawing state of buttons and title, and the BorderStyle and ButtonState commands.
#include "borders.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "Bindings.h"
#include "Colorset.h"
#include "Parse.h"
#include "PictureBase.h"
#include "builtins.h"
#include "decor.h"
#include "events.h"
#include "frame.h"
#include "functable.h"
#include "geometry.h"
#include "icons.h"
#include "misc.h"
#include "screen.h"

// The side bar's x and y are the corner size and its width and height the run between corners, so
// the frame is s.width + 2 * s.x wide. With s = {20, 20, 300, 200} and a boundary width of 5, the
// east side is {335, 20, 5, 200} and the south-east corner {320, 220, 20, 20}. Exactly one border
// bit must be given: a combined mask or a title part yields an empty rectangle and the window
// None.
void border_get_part_geometry(TarqWindow *fw, window_parts part, const rectangle *sidebar_g, rectangle *ret_g,
	Window *ret_w)
{
	const rectangle &s = *sidebar_g;
	int bw = fw->boundary_width;
	*ret_w = None;
	switch (part)
	{
	case PART_BORDER_N:
		*ret_g = {s.x, 0, s.width, bw};
		*ret_w = fw->wins.sides[0];
		break;
	case PART_BORDER_E:
		*ret_g = {s.width + 2 * s.x - bw, s.y, bw, s.height};
		*ret_w = fw->wins.sides[1];
		break;
	case PART_BORDER_S:
		*ret_g = {s.x, s.height + 2 * s.y - bw, s.width, bw};
		*ret_w = fw->wins.sides[2];
		break;
	case PART_BORDER_W:
		*ret_g = {0, s.y, bw, s.height};
		*ret_w = fw->wins.sides[3];
		break;
	case PART_BORDER_NW:
		*ret_g = {0, 0, s.x, s.y};
		*ret_w = fw->wins.corners[0];
		break;
	case PART_BORDER_NE:
		*ret_g = {s.x + s.width, 0, s.x, s.y};
		*ret_w = fw->wins.corners[1];
		break;
	case PART_BORDER_SW:
		*ret_g = {0, s.y + s.height, s.x, s.y};
		*ret_w = fw->wins.corners[2];
		break;
	case PART_BORDER_SE:
		*ret_g = {s.x + s.width, s.y + s.height, s.x, s.y};
		*ret_w = fw->wins.corners[3];
		break;
	default:
		*ret_g = {0, 0, 0, 0};
		break;
	}
}

namespace {

TarqDecor *window_decor(TarqWindow *fw)
{
	return fw->decor != nullptr ? fw->decor : &Scr.DefaultDecor;
}

// The range test comes first because cs indexes Colorset and may be -1 for no colorset. A colorset
// without a pixmap does not count, whatever its type.
int is_root_transparent_cs(int cs)
{
	return cs >= 0 && cs < nColorsets && Colorset[cs].pixmap != None &&
		(Colorset[cs].pixmap_type == PIXMAP_ROOT_TINTED || Colorset[cs].pixmap_type == PIXMAP_ROOT_PLAIN);
}

// 1 when a Colorset face of the list (or a MultiPixmap part, when parts is set) shows the root background.
int face_list_is_root_transparent(const DecorFace *df, int parts)
{
	for (const DecorFace *f = df; f != nullptr; f = f->next)
	{
		if (f->style.face_type == ColorsetButton && is_root_transparent_cs(f->u.acs.cs))
		{
			return 1;
		}
		if (parts && f->style.face_type == MultiPixmap && f->u.mp.acs != nullptr)
		{
			// A MultiPixmap title counts as soon as one of its parts uses such a colorset.
			for (int i = 0; i < TBMP_NUM_PIXMAPS; i++)
			{
				if (is_root_transparent_cs(f->u.mp.acs[i].cs))
				{
					return 1;
				}
			}
		}
	}
	return 0;
}

char *skip_spaces(char *s)
{
	while (s != nullptr && isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

// Reads text as a face into a fresh face; on success the old face is released and replaced.
int replace_face(DecorFace *target, char *text, int verbose)
{
	// The text is parsed into a temporary face, so a bad specification leaves the target as it was
	// and only the half-read face is released. On success the struct copy hands the resources of
	// tmp to the target, which is why tmp must not be freed afterwards.
	DecorFace tmp;
	memset(&tmp, 0, sizeof(tmp));
	tmp.style.face_type = SimpleButton;
	if (!ReadDecorFace(text, &tmp, -1, verbose))
	{
		FreeDecorFace(dpy, &tmp);
		return 0;
	}
	FreeDecorFace(dpy, target);
	*target = tmp;
	return 1;
}

} // namespace

// States 0 to 3 are active up, active down, inactive up and inactive down; a toggled button adds
// 4. A pressed, unlit, toggled button is 4 + 3 = 7 with all three settings on. With
// use_inactive_buttons off it falls through to the active states and becomes 5, or 4 when
// use_active_down_buttons is off as well.
ButtonState border_flags_to_button_state(int is_pressed, int is_lit, int is_toggled)
{
	int base = is_toggled ? 4 : 0;
	if (!is_lit && Scr.gs.use_inactive_buttons)
	{
		return (ButtonState)((is_pressed && Scr.gs.use_inactive_down_buttons) ? base + 3 : base + 2);
	}
	return (ButtonState)((is_pressed && Scr.gs.use_active_down_buttons) ? base + 1 : base);
}

// The window must use mwm-style buttons and the index must be in range before the button table is
// read. The first matching reason is enough: maximized, shaded, sticky in either sense, or on the
// layer the button stands for.
int is_button_toggled(TarqWindow *fw, int button)
{
	if (!fw->flags.common.s.has_mwm_buttons || button < 0 || button >= NUMBER_OF_TITLE_BUTTONS)
	{
		return 0;
	}
	const TitleButton &tb = window_decor(fw)->buttons[button];
	unsigned mwm = tb.flags.mwm_decor_flags;
	if ((mwm & MWM_DECOR_MAXIMIZE) && fw->flags.is_maximized)
	{
		return 1;
	}
	if ((mwm & MWM_DECOR_SHADE) && fw->flags.is_window_shaded)
	{
		return 1;
	}
	if ((mwm & MWM_DECOR_STICK) &&
		(fw->flags.common.is_sticky_across_pages || fw->flags.common.is_sticky_across_desks))
	{
		return 1;
	}
	if (tb.flags.has_layer && fw->layer == tb.layer)
	{
		return 1;
	}
	return 0;
}

// Only the exact value 1 selects the active face, so callers reduce their focus flag to 0 or 1
// first.
DecorFace *border_get_border_style(TarqWindow *fw, int has_focus)
{
	TarqDecor *d = window_decor(fw);
	return (has_focus == 1) ? &d->BorderStyle.active : &d->BorderStyle.inactive;
}

int border_is_using_border_style(TarqWindow *fw, int has_focus)
{
	TarqDecor *d = window_decor(fw);
	// A window without a title may have None here, which would equal an idle PressedW, so None is
	// excluded before comparing.
	int is_pressed = (PressedW != None && PressedW == fw->wins.title);
	ButtonState bs = border_flags_to_button_state(is_pressed, has_focus, 0);
	if (d->titlebar.state[bs].style.flags.use_border_style)
	{
		return 1;
	}
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		// Buttons that have no window are not drawn and so have no say.
		if (fw->wins.button_w[i] == None)
		{
			continue;
		}
		is_pressed = (PressedW == fw->wins.button_w[i]);
		bs = border_flags_to_button_state(is_pressed, has_focus == 1, is_button_toggled(fw, i));
		if (d->buttons[i].state[bs].style.flags.use_border_style)
		{
			return 1;
		}
	}
	return 0;
}

// The switch matches whole values, so a context of several bits gets a border part only for the
// frame and side-bar combination listed. Everything else is a button when one of the ten bits in
// 0xffc0 is set, and no part otherwise.
int border_context_to_parts(int context)
{
	switch ((unsigned)context)
	{
	case C_TITLE:
		return PART_TITLE;
	case C_F_TOPLEFT:
		return PART_BORDER_NW;
	case C_F_TOPRIGHT:
		return PART_BORDER_NE;
	case C_F_BOTTOMLEFT:
		return PART_BORDER_SW;
	case C_F_BOTTOMRIGHT:
		return PART_BORDER_SE;
	case C_SB_LEFT:
		return PART_BORDER_W;
	case C_SB_RIGHT:
		return PART_BORDER_E;
	case C_SB_TOP:
		return PART_BORDER_N;
	case C_SB_BOTTOM:
		return PART_BORDER_S;
	case C_FRAME:
	case C_SIDEBAR:
	case C_FRAME | C_SIDEBAR:
		return PART_FRAME;
	default:
		return (context & 0xffc0) ? PART_BUTTONS : PART_NONE;
	}
}

int get_button_number(int context)
{
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		// The scan goes upwards, so with several button bits set the lowest one wins.
		if (context & (C_L1 << i))
		{
			return i;
		}
	}
	return -1;
}

// The masks are filled first because the state of each button is then derived from its bit in
// them. Pressing button 3 gives pressed_bmask 8, and 0x3ff covers all ten buttons. draw_bmask and
// max_bmask are left alone; border_get_tb_parts_to_draw sets those.
void border_get_titlebar_descr_state(TarqWindow *fw, window_parts pressed_parts, int pressed_button,
	clear_window_parts clear_parts, int do_hilight, border_titlebar_state *tbstate)
{
	tbstate->pressed_bmask = ((pressed_parts & PART_BUTTONS) && pressed_button >= 0) ? (1u << pressed_button) : 0;
	tbstate->clear_bmask = (clear_parts & CLEAR_BUTTONS) ? 0x3ff : 0;
	tbstate->lit_bmask = (do_hilight == 1) ? 0x3ff : 0;
	tbstate->is_title_pressed = (pressed_parts & PART_TITLE) ? 1 : 0;
	tbstate->do_clear_title = (clear_parts & CLEAR_TITLE) ? 1 : 0;
	tbstate->is_title_lit = (do_hilight == 1) ? 1 : 0;
	unsigned toggled = 0;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (is_button_toggled(fw, i))
		{
			toggled |= 1u << i;
		}
	}
	tbstate->toggled_bmask = toggled;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		unsigned bit = 1u << i;
		tbstate->bstate[i] = border_flags_to_button_state((tbstate->pressed_bmask & bit) != 0,
			(tbstate->lit_bmask & bit) != 0, (tbstate->toggled_bmask & bit) != 0);
	}
	// The title has no toggled form, so its state stays within 0 to 3.
	tbstate->tstate = border_flags_to_button_state(tbstate->is_title_pressed, tbstate->is_title_lit, 0);
}

// Works out the states the title bar would be drawn in now, from PressedW and Scr.Hilite, and
// looks at the faces of just those states. A part also counts when it is drawn over another part
// that shows the root background.
unsigned border_get_transparent_decorations_part(TarqWindow *fw)
{
	int num = -1;
	int context = frame_window_id_to_context(fw, PressedW, &num);
	// The button number only has a meaning when the context holds a button bit.
	if (!(context & 0xffc0))
	{
		num = -1;
	}
	window_parts pressed_parts = (window_parts)(border_context_to_parts(context) & PART_TITLEBAR);
	border_titlebar_state tbstate;
	memset(&tbstate, 0, sizeof(tbstate));
	int lit = (fw == Scr.Hilite) ? 1 : 0;
	border_get_titlebar_descr_state(fw, pressed_parts, num, CLEAR_ALL, lit, &tbstate);

	TarqDecor *d = window_decor(fw);
	unsigned parts = PART_NONE;
	int button_uses_title = 0;
	int button_uses_border = 0;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		const DecorFace *df = &d->buttons[i].state[tbstate.bstate[i]];
		button_uses_title |= df->style.flags.use_title_style;
		button_uses_border |= df->style.flags.use_border_style;
		if (face_list_is_root_transparent(df, 0))
		{
			parts |= PART_BUTTONS;
		}
	}
	const DecorFace *tf = &d->titlebar.state[tbstate.tstate];
	int title_uses_border = tf->style.flags.use_border_style;
	if (face_list_is_root_transparent(tf, 1))
	{
		parts |= PART_TITLE;
	}
	const DecorFace *bf = border_get_border_style(fw, lit);
	if (bf->style.face_type == ColorsetButton && is_root_transparent_cs(bf->u.acs.cs))
	{
		parts |= PART_FRAME | PART_HANDLES;
	}
	// Transparency is passed on from the border to the title and buttons first, and from the title
	// to the buttons after that. The order matters: a title that becomes transparent only through
	// the border must still take along the buttons that use the title style.
	if (parts & PART_FRAME)
	{
		if (title_uses_border)
		{
			parts |= PART_TITLE;
		}
		if (button_uses_border)
		{
			parts |= PART_BUTTONS;
		}
	}
	if ((parts & PART_TITLE) && button_uses_title)
	{
		parts |= PART_BUTTONS;
	}
	return parts;
}

void border_undraw_decorations(TarqWindow *fw)
{
	// With parts_drawn zero, border_get_parts_and_pos_to_draw finds every border part missing and
	// returns them all.
	memset(&fw->decor_state, 0, sizeof(fw->decor_state));
}

void border_redraw_decorations(TarqWindow *fw)
{
	TarqWindow *hilite = Scr.Hilite;
	border_draw_decorations(fw, PART_ALL, (fw == Scr.Hilite) ? 1 : 0, 1, CLEAR_ALL, nullptr, nullptr);
	Scr.Hilite = hilite;
}

// Reads pairs of a state name and a toggle until the text ends. An unknown name switches all three
// settings on, discarding what earlier pairs of the same command set, and stops with an error.
void CMD_ButtonState(F_CMD_ARGS)
{
	(void)exc;
	char *s = action;
	for (char *tok = PeekToken(s, &s); tok != nullptr; tok = PeekToken(s, &s))
	{
		enum
		{
			ACTIVE_DOWN,
			INACTIVE,
			INACTIVE_DOWN
		} which;
		if (strcasecmp(tok, "activedown") == 0)
		{
			which = ACTIVE_DOWN;
		}
		else if (strcasecmp(tok, "inactive") == 0)
		{
			which = INACTIVE;
		}
		else if (strcasecmp(tok, "inactivedown") == 0)
		{
			which = INACTIVE_DOWN;
		}
		else
		{
			Scr.gs.use_active_down_buttons = 1;
			Scr.gs.use_inactive_buttons = 1;
			Scr.gs.use_inactive_down_buttons = 1;
			tarq_msg(ERR, "cmd_button_state", "Unknown button state %s", tok);
			if (cond_rc != nullptr)
			{
				cond_rc->rc = COND_RC_ERROR;
			}
			return;
		}
		int on = ParseToggleArgument(s, &s, 1, 1);
		// Any result other than 0 is stored as 1.
		unsigned v = (on != 0) ? 1 : 0;
		switch (which)
		{
		case ACTIVE_DOWN:
			Scr.gs.use_active_down_buttons = v;
			break;
		case INACTIVE:
			Scr.gs.use_inactive_buttons = v;
			break;
		case INACTIVE_DOWN:
			Scr.gs.use_inactive_down_buttons = v;
			break;
		}
	}
}

// Takes a face for both states, flags alone after "--", or a face for one named state. Only the
// form in parentheses lets the loop go on, so "active (A) inactive (B)" sets both states in one
// command; every other form uses up the rest of the line.
void CMD_BorderStyle(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	TarqDecor *decor = Scr.cur_decor != nullptr ? Scr.cur_decor : &Scr.DefaultDecor;
	// Marked before parsing, so the windows are updated even if a later group of the command is
	// wrong and an earlier one already took effect.
	decor->flags.has_changed = 1;
	Scr.flags.do_need_window_update = 1;

	char *s = action;
	while (s != nullptr)
	{
		// Keeps the start of the text including its first word, since without a keyword that word
		// belongs to the face itself.
		char *prev = skip_spaces(s);
		char *rest;
		char *tok = PeekToken(s, &rest);
		if (tok == nullptr)
		{
			return;
		}
		if (strcasecmp(tok, "active") == 0 || strcasecmp(tok, "inactive") == 0)
		{
			DecorFace *df =
				(strcasecmp(tok, "active") == 0) ? &decor->BorderStyle.active : &decor->BorderStyle.inactive;
			df->flags.has_changed = 1;
			std::string keyword = tok;
			rest = skip_spaces(rest);
			if (rest == nullptr || *rest == 0)
			{
				tarq_msg(ERR, "BorderStyle", "error in %s border specification", keyword.c_str());
				return;
			}
			if (*rest == '(')
			{
				// The first closing parenthesis ends the group. The text between is copied into a
				// writable, terminated buffer, and parsing resumes just behind the parenthesis.
				char *close = strchr(rest + 1, ')');
				if (close == nullptr)
				{
					tarq_msg(ERR, "BorderStyle", "error in %s border specification", keyword.c_str());
					return;
				}
				std::string inner(rest + 1, close);
				std::vector<char> buf(inner.begin(), inner.end());
				buf.push_back(0);
				ReadDecorFace(buf.data(), df, -1, 1);
				s = close + 1;
				continue;
			}
			replace_face(df, rest, 1);
			return;
		}
		if (strncmp(tok, "--", 2) == 0)
		{
			// The inactive face is read only if the active one accepted the text, and silently, so
			// that one mistake is not reported twice.
			if (ReadDecorFace(prev, &decor->BorderStyle.active, -1, 1))
			{
				ReadDecorFace(prev, &decor->BorderStyle.inactive, -1, 0);
			}
			decor->BorderStyle.active.flags.has_changed = 1;
			decor->BorderStyle.inactive.flags.has_changed = 1;
			return;
		}
		if (!replace_face(&decor->BorderStyle.active, prev, 1))
		{
			return;
		}
		ReadDecorFace(prev, &decor->BorderStyle.inactive, -1, 0);
		decor->BorderStyle.active.flags.has_changed = 1;
		decor->BorderStyle.inactive.flags.has_changed = 1;
		return;
	}
}

// Relies on cd being zeroed: texture_pixmap is set only for a usable tiled face, and its None
// value later selects the plain background. The border and the title bar have separate colours and
// colorsets, so one draw calls this once for each.
void get_common_decorations(common_decorations_type *cd, TarqWindow *t, window_parts draw_parts, int has_focus,
	int is_border, int do_change_gcs)
{
	(void)draw_parts;
	DecorFace *df = border_get_border_style(t, has_focus ? 1 : 0);
	const color_quad *colours;
	cd->bg_border_cs = -1;
	cd->cs = -1;
	// X accepts a background pixmap only in the depth of its window, so a picture of another depth
	// is passed over and the back colour is used instead.
	if (df->style.face_type == TiledPixmapButton && df->u.p != nullptr && df->u.p->depth == Pdepth)
	{
		cd->texture_pixmap = df->u.p->picture;
		cd->texture_pixmap_width = (int)df->u.p->width;
		cd->texture_pixmap_height = (int)df->u.p->height;
	}
	else if (df->style.face_type == ColorsetButton)
	{
		cd->bg_border_cs = df->u.acs.cs;
	}
	if (has_focus)
	{
		cd->back_pixmap = Scr.gray_pixmap;
		cd->cs = is_border ? t->border_cs_hi : t->cs_hi;
		colours = is_border ? &t->border_hicolors : &t->hicolors;
	}
	else
	{
		cd->back_pixmap = (t->flags.common.is_sticky_across_pages || t->flags.common.is_sticky_across_desks)
			? Scr.sticky_gray_pixmap
			: Scr.light_gray_pixmap;
		cd->cs = is_border ? t->border_cs : t->cs;
		colours = is_border ? &t->border_colors : &t->colors;
	}
	cd->fore_color = colours->fore;
	cd->back_color = colours->back;
	if (do_change_gcs)
	{
		// The two scratch GCs are shared by all windows, so their colours hold only until the next
		// call that changes them. Without do_change_gcs the relief and shadow GCs of cd stay unset
		// and must not be used for drawing.
		Globalgcv.foreground = colours->hilight;
		Globalgcm = GCForeground;
		XChangeGC(dpy, Scr.ScratchGC1, Globalgcm, &Globalgcv);
		Globalgcv.foreground = colours->shadow;
		XChangeGC(dpy, Scr.ScratchGC2, Globalgcm, &Globalgcv);
		cd->relief_gc = Scr.ScratchGC1;
		cd->shadow_gc = Scr.ScratchGC2;
	}
	cd->relief_width = t->flags.common.s.has_mwm_border ? 1 : 2;
	if (cd->texture_pixmap != None)
	{
		cd->attributes.background_pixmap = cd->texture_pixmap;
		cd->valuemask = CWBackPixmap;
	}
	else if (Pdepth > 1)
	{
		cd->attributes.background_pixel = cd->back_color;
		cd->valuemask = CWBackPixel;
	}
	else
	{
		// A one-bit screen has no shades, so a stipple pixmap stands for the colour; it also tells
		// focused, sticky and other windows apart.
		cd->attributes.background_pixmap = cd->back_pixmap;
		cd->valuemask = CWBackPixmap;
	}
	// The same background once more but never textured, for steps that must not show the tile
	// picture.
	if (Pdepth > 1)
	{
		cd->notex_attributes.background_pixel = cd->back_color;
		cd->notex_valuemask = CWBackPixel;
	}
	else
	{
		cd->notex_attributes.background_pixmap = cd->back_pixmap;
		cd->notex_valuemask = CWBackPixmap;
	}
}

namespace {

// the frames of border_draw_put_off_frames, by frame window: a record gone meanwhile is no longer found
std::vector<Window> put_off_frames;
// Set while the waiting frames are drawn, so that border_draw_decorations does not put them off
// again.
bool is_drawing_put_off_frames = false;

} // namespace

bool border_draw_put_off_frames(void)
{
	if (put_off_frames.empty())
	{
		return false;
	}
	// The list is taken over before drawing, so nothing that happens during a draw can change the
	// vector being walked.
	std::vector<Window> frames;
	frames.swap(put_off_frames);
	is_drawing_put_off_frames = true;
	for (Window frame : frames)
	{
		TarqWindow *fw;
		// The window is looked up by its frame id because the record may have been freed while it
		// waited. The flag is tested as well: an ordinary draw in between, for instance as the
		// window losing focus, clears it, and the frame is then not drawn twice.
		if (XFindContext(dpy, frame, TarqContext, (XPointer *)&fw) == 0 && fw->wins.frame == frame &&
			fw->is_first_draw_put_off)
		{
			border_draw_decorations(fw, PART_ALL, Scr.Hilite == fw, 1, CLEAR_ALL, nullptr, nullptr);
			// The draw returns early for a window on another desk or an iconified one and leaves
			// the flag set, so it is cleared here.
			fw->is_first_draw_put_off = false;
		}
	}
	is_drawing_put_off_frames = false;
	return true;
}

// Settles the focus record first, then decides whether to draw at all, and finally draws the title
// bar before the border. Scr.Hilite is therefore right even when the window is on another desk,
// iconified or put off.
void border_draw_decorations(TarqWindow *fw, window_parts draw_parts, int has_focus, int do_force,
	clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g)
{
	if (fw == nullptr)
	{
		return;
	}
	const bool is_first = fw->flags.was_never_drawn || fw->is_first_draw_put_off;
	if (is_first)
	{
		// Cleared even if the draw is then put off; from there on is_first_draw_put_off keeps the
		// draw a full, forced one.
		fw->flags.was_never_drawn = 0;
		draw_parts = PART_ALL;
		do_force = 1;
	}
	common_decorations_type cd;
	memset(&cd, 0, sizeof(cd));
	window_parts force_parts = do_force ? draw_parts : PART_NONE;
	if (has_focus)
	{
		if (Scr.Hilite != nullptr && Scr.Hilite != fw)
		{
			// The window losing the focus is redrawn unfocused. Its call has has_focus 0 and
			// cannot get here again, so the recursion ends after one level.
			TarqWindow *old = Scr.Hilite;
			Scr.Hilite = nullptr;
			border_draw_decorations(old, PART_ALL, 0, 1, CLEAR_ALL, nullptr, nullptr);
		}
		Scr.Hilite = fw;
	}
	else if (Scr.Hilite == fw)
	{
		Scr.Hilite = nullptr;
	}
	if (fw->Desk != Scr.CurrentDesk)
	{
		// what changed meanwhile is drawn when the desk shows again: its map draws what is not known drawn
		border_undraw_decorations(fw);
		return;
	}
	if (fw->flags.is_iconified)
	{
		DrawIconWindow(fw, True, True, True, False, nullptr);
		return;
	}
	// QLength counts only events Xlib has already read, so this test never waits on the
	// connection. Outside the dispatch of a loop event the frame is drawn at once.
	if (is_first && !is_drawing_put_off_frames && QLength(dpy) > 0 && is_dispatching_loop_event())
	{
		// more events wait, a focus change among them perhaps: the frame is drawn once they are handled
		if (!fw->is_first_draw_put_off)
		{
			// The flag also keeps a frame from entering the list twice when several draws are
			// asked for while it waits.
			fw->is_first_draw_put_off = true;
			put_off_frames.push_back(fw->wins.frame);
			// a long burst still shows its frames drawn as it goes
			if (put_off_frames.size() >= 64)
			{
				// The current frame is already in the list, so the 64th one is drawn here with the
				// others.
				border_draw_put_off_frames();
			}
		}
		return;
	}
	fw->is_first_draw_put_off = false;
	int do_redraw_titlebar = (draw_parts & (PART_TITLE | PART_BUTTONS)) && fw->flags.has_title;
	get_common_decorations(&cd, fw, draw_parts, has_focus, 0, do_redraw_titlebar);
	int num = -1;
	int context = frame_window_id_to_context(fw, PressedW, &num);
	if (!(context & 0xffc0))
	{
		num = -1;
	}
	window_parts pressed_parts = (window_parts)border_context_to_parts(context);
	if (do_redraw_titlebar)
	{
		border_draw_titlebar(&cd, fw, pressed_parts, num, (window_parts)(force_parts & PART_TITLEBAR), clear_parts,
			old_g, new_g, has_focus);
	}
	if (draw_parts & PART_FRAME)
	{
		// The border needs other colours, so cd is built anew, but a frame pixmap made for the
		// title bar is carried over and not made twice. The title bar must be finished by now,
		// because this call recolours the shared GCs.
		Pixmap frame_pixmap = cd.dynamic_cd.frame_pixmap;
		memset(&cd, 0, sizeof(cd));
		get_common_decorations(&cd, fw, draw_parts, has_focus, 1, 1);
		cd.dynamic_cd.frame_pixmap = frame_pixmap;
		border_draw_border_parts(&cd, fw, pressed_parts, (window_parts)(force_parts & (PART_FRAME | PART_HANDLES)),
			clear_parts, old_g, new_g, has_focus);
	}
	if (cd.dynamic_cd.frame_pixmap != None)
	{
		XFreePixmap(dpy, cd.dynamic_cd.frame_pixmap);
	}
}

// Two light lines outside and one shadow line inside, 3 in sum. trim counts from 4 so that one
// flat pixel is left: a width of 5 gives trim -1 and 2 flat pixels, a width of 3 gives trim 1,
// which costs one light line and leaves 1 flat pixel.
void border_fetch_mwm_layout(TarqWindow *fw, DecorFaceStyle *borderstyle, border_relief_size_descr *ret)
{
	(void)borderstyle;
	ret->w_dout = 0;
	ret->w_hiout = 2;
	ret->w_trout = 0;
	ret->w_c = 0;
	ret->w_trin = 0;
	ret->w_shin = 1;
	ret->w_din = 0;
	ret->sum = 3;
	ret->trim = 4 - fw->boundary_width;
}

// Six one-pixel lines with nothing between them. At a width of 8 trim is -2, so nothing is cut and
// w_c becomes 2; at 5 trim is 1 and the inner shadow line goes.
void border_fetch_tarq_layout(TarqWindow *fw, DecorFaceStyle *borderstyle, border_relief_size_descr *ret)
{
	(void)borderstyle;
	ret->w_dout = 1;
	ret->w_hiout = 1;
	ret->w_trout = 1;
	ret->w_c = 0;
	ret->w_trin = 1;
	ret->w_shin = 1;
	ret->w_din = 1;
	ret->sum = 6;
	ret->trim = 6 - fw->boundary_width;
}

void check_remove_inset(DecorFaceStyle *borderstyle, border_relief_size_descr *ret)
{
	if (!borderstyle->flags.has_no_inset)
	{
		return;
	}
	// sum and trim fall together, because a line that is gone need not be trimmed later. An mwm
	// layout has no w_trin and loses only this line: at a width of 4 it ends with sum 2 and 2 flat
	// pixels.
	ret->w_shin = 0;
	ret->sum--;
	ret->trim--;
	if (ret->w_trin != 0)
	{
		ret->w_trout = 0;
		ret->w_trin = 0;
		ret->w_din = 0;
		ret->w_hiout = 1;
		ret->sum -= 2;
		ret->trim -= 2;
	}
}

void trim_border_layout(TarqWindow *fw, DecorFaceStyle *borderstyle, border_relief_size_descr *ret)
{
	(void)borderstyle;
	int bw = fw->boundary_width;
	// A border of 2 is trimmed one line less, giving up the flat pixel. The mwm layout goes from
	// trim 2 to 1 and keeps one light and one shadow line.
	if (bw == 2 && (!fw->flags.is_window_shaded || fw->flags.has_title))
	{
		ret->trim--;
	}
	if (ret->trim < 0)
	{
		ret->trim = 0;
	}
	// Each round takes one line, the least important first: a second light line, then the inner
	// shadow, then the last light line.
	for (; ret->trim > 0; ret->trim--, ret->sum--)
	{
		if (ret->w_hiout >= 2)
		{
			ret->w_hiout--;
		}
		else if (ret->w_shin >= 1)
		{
			ret->w_shin--;
		}
		else if (ret->w_hiout > 0)
		{
			ret->w_hiout--;
		}
		else if (ret->w_trout > 0)
		{
			ret->w_trout = 0;
			ret->w_trin = 0;
			ret->w_din = 0;
			ret->w_hiout = 1;
		}
	}
	// Whatever the relief lines leave of the boundary width is the flat middle.
	ret->w_c = bw - ret->sum;
}

// The order of the steps is fixed: the layout sets the layers, removing the inset changes sum and
// trim, and trimming works on the result. A minimal or flat border returns early with all widths
// 0.
void border_get_border_relief_size_descr(border_relief_size_descr *ret_size_descr, TarqWindow *fw, int do_hilight)
{
	DecorFaceStyle *borderstyle = &border_get_border_style(fw, do_hilight ? 1 : 0)->style;
	memset(ret_size_descr, 0, sizeof(*ret_size_descr));
	if (is_window_border_minimal(fw) || borderstyle->flags.button_relief == BUTTON_RELIEF_FLAT)
	{
		ret_size_descr->is_flat = 1;
		return;
	}
	if (fw->flags.common.s.has_mwm_border)
	{
		border_fetch_mwm_layout(fw, borderstyle, ret_size_descr);
	}
	else
	{
		border_fetch_tarq_layout(fw, borderstyle, ret_size_descr);
	}
	check_remove_inset(borderstyle, ret_size_descr);
	trim_border_layout(fw, borderstyle, ret_size_descr);
}

// Needs br->relief filled and the mark flags already set by border_get_parts_and_pos_to_draw,
// since it clears them when no room is left. With a width of 8, w_dout 1 and an inset, the length
// is 6, offset_tl 1 and offset_br -8.
void border_get_border_marks_descr(common_decorations_type *cd, border_relief_descr *br, TarqWindow *fw)
{
	const border_relief_size_descr &r = br->relief;
	int inset = (r.w_shin != 0 || r.w_din != 0) ? 1 : 0;
	br->marks.length = fw->boundary_width - r.w_dout - inset;
	if (br->marks.length <= 0)
	{
		br->marks.has_x_marks = 0;
		br->marks.has_y_marks = 0;
		return;
	}
	br->marks.thickness = cd->relief_width < br->marks.length ? cd->relief_width : br->marks.length;
	br->marks.offset_tl = r.w_dout;
	br->marks.offset_br = -2 * r.w_dout - br->marks.length;
}

window_parts border_get_changed_border_parts(TarqWindow *fw, rectangle *old_sidebar_g, rectangle *new_sidebar_g, int cs)
{
	const rectangle &o = *old_sidebar_g;
	const rectangle &n = *new_sidebar_g;
	int changed = o.x != n.x || o.y != n.y || o.width != n.width || o.height != n.height;
	// A colorset picture may depend on the frame size, so any change of the side bar redraws the
	// whole border. ParentRelative is no picture of its own and is left to the finer tests below.
	if (cs >= 0 && cs < nColorsets && Colorset[cs].pixmap != None && Colorset[cs].pixmap != ParentRelative && changed)
	{
		return PART_FRAME;
	}
	int tiled = window_decor(fw)->BorderStyle.active.style.face_type == TiledPixmapButton;
	unsigned parts = PART_NONE;
	// The rectangle of the west side does not contain s.x, nor that of the north side s.y, so each
	// of these parts is spared when only that value changes.
	if (o.x != n.x)
	{
		parts |= PART_FRAME & ~PART_BORDER_W;
	}
	if (o.y != n.y)
	{
		parts |= PART_FRAME & ~PART_BORDER_N;
	}
	if (o.width != n.width)
	{
		// Going from width 300 to 320 changes the north and south sides. With a tiled face the
		// east side and corners, which move along, are added.
		parts |= tiled ? (PART_BORDER_N | PART_BORDER_S | PART_BORDER_E | PART_BORDER_NE | PART_BORDER_SE)
					   : (PART_BORDER_N | PART_BORDER_S);
	}
	if (o.height != n.height)
	{
		parts |= tiled ? (PART_BORDER_S | PART_BORDER_E | PART_BORDER_W | PART_BORDER_SW | PART_BORDER_SE)
					   : (PART_BORDER_E | PART_BORDER_W);
	}
	return (window_parts)parts;
}

// Gathers the reasons to draw a border part: its pressed or focused look changed, it was never
// drawn, it is forced, or its geometry changed. The side bar and mark flags of br are filled for
// new_g before any return, so they can be used even if no part is due.
window_parts border_get_parts_and_pos_to_draw(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	window_parts force_draw_parts, rectangle *old_g, rectangle *new_g, int do_hilight, border_relief_descr *br)
{
	int cs = cd->bg_border_cs;
	DecorFaceStyle *borderstyle = &border_get_border_style(fw, do_hilight ? 1 : 0)->style;
	int has_x_marks, has_y_marks;
	frame_get_sidebar_geometry(fw, borderstyle, new_g, &br->sidebar_g, &has_x_marks, &has_y_marks);
	unsigned parts = PART_NONE;
	if (has_x_marks)
	{
		parts |= PART_X_HANDLES;
	}
	br->marks.has_x_marks = has_x_marks ? 1 : 0;
	if (has_y_marks)
	{
		parts |= PART_Y_HANDLES;
	}
	br->marks.has_y_marks = has_y_marks ? 1 : 0;
	// XOR leaves the parts whose state differs from the last draw, so both a newly pressed part
	// and one just released are due. If the north-west corner (16) was inverted and nothing is
	// pressed now, 16 remains.
	parts |= fw->decor_state.parts_inverted ^ pressed_parts;
	parts |= fw->decor_state.parts_lit ^ ((do_hilight == 1) ? PART_FRAME : PART_NONE);
	parts |= ~fw->decor_state.parts_drawn & PART_FRAME;
	parts |= force_draw_parts;
	if (old_g == nullptr)
	{
		old_g = &fw->g.frame;
	}
	// With all eight parts due already, comparing the old geometry could add nothing.
	if ((parts & PART_FRAME) == PART_FRAME)
	{
		return (window_parts)(parts & (PART_FRAME | PART_HANDLES));
	}
	rectangle old_sidebar_g;
	int old_x_marks, old_y_marks;
	frame_get_sidebar_geometry(fw, borderstyle, old_g, &old_sidebar_g, &old_x_marks, &old_y_marks);
	// Marks that appear or vanish change the sides they are drawn on and the corners next to them.
	if (old_x_marks != has_x_marks)
	{
		parts |= PART_BORDER_E | PART_BORDER_W | PART_CORNERS;
	}
	if (old_y_marks != has_y_marks)
	{
		parts |= PART_BORDER_N | PART_BORDER_S | PART_CORNERS;
	}
	parts |= border_get_changed_border_parts(fw, &old_sidebar_g, &br->sidebar_g, cs);
	// The pressed parts may include the title or buttons, so the mask keeps those bits out of the
	// result.
	return (window_parts)(parts & (PART_FRAME | PART_HANDLES));
}
