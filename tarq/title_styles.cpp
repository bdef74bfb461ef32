// Title and button styles: TitleStyle, AddTitleStyle, ButtonStyle and AddButtonStyle with their state groups and flags.
#include "title_styles.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Parse.h"
#include "decor.h"
#include "functable.h"
#include "misc.h"
#include "safemalloc.h"
#include "screen.h"

namespace {

// A state name with the group of states it selects: state s is in the group when (s & mask) == value.
struct button_state_name
{
	const char *name;
	int mask;
	int value;
};

// The values show the bits of a state: 1 is down, 2 inactive, 4 toggled. The mask holds the bits a
// name fixes, so AllInactiveUp with mask 3 and value 2 takes the states 2 and 6.
const button_state_name button_states[] = {
	{"ActiveUp", 7, 0},
	{"ActiveDown", 7, 1},
	{"InactiveUp", 7, 2},
	{"InactiveDown", 7, 3},
	{"ToggledActiveUp", 7, 4},
	{"ToggledActiveDown", 7, 5},
	{"ToggledInactiveUp", 7, 6},
	{"ToggledInactiveDown", 7, 7},
	{"Active", 6, 0},
	{"Inactive", 6, 2},
	{"ToggledActive", 6, 4},
	{"ToggledInactive", 6, 6},
	{"AllNormal", 4, 0},
	{"AllToggled", 4, 4},
	{"AllActive", 2, 0},
	{"AllInactive", 2, 2},
	{"AllUp", 1, 0},
	{"AllDown", 1, 1},
	{"AllActiveUp", 3, 0},
	{"AllActiveDown", 3, 1},
	{"AllInactiveUp", 3, 2},
	{"AllInactiveDown", 3, 3},
};

char *skip_ws(char *s)
{
	while (s != nullptr && isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

TarqDecor *target_decor(void)
{
	return Scr.cur_decor != nullptr ? Scr.cur_decor : &Scr.DefaultDecor;
}

// A new empty Simple face on the heap, appended at the end of the list that starts at head.
DecorFace *append_face(DecorFace *head, const DecorFace *content)
{
	DecorFace *f = tarq_new(DecorFace);
	// A plain member copy: whatever the content points to belongs to the new face from here on,
	// and the source must not be freed as well.
	if (content != nullptr)
	{
		*f = *content;
	}
	else
	{
		f->style.face_type = SimpleButton;
	}
	f->next = nullptr;
	DecorFace *last = head;
	while (last->next != nullptr)
	{
		last = last->next;
	}
	last->next = f;
	return f;
}

// After an append: a vector face added over the built-in default replaces it, keeping its options.
void drop_default_under_vector(DecorFace *head, DecorFace *appended)
{
	// Acts only while the head is still the built-in default. Its options pass to the appended
	// face before it is freed.
	if (appended->style.face_type != VectorButton || head->style.face_type != DefaultVectorButton ||
		head->next == nullptr)
	{
		return;
	}
	DecorFaceStyle old = head->style;
	appended->style = old;
	appended->style.face_type = VectorButton;
	DecorFace *second = head->next;
	// Cut off first, so that the default is freed alone and the faces behind it stay.
	head->next = nullptr;
	FreeDecorFace(dpy, head);
	*head = *second;
	// The head lives inside the button state and cannot be unlinked, so the second face's content
	// moved into it and only the emptied node goes. That node may be the appended face itself, so
	// callers must not use their pointer afterwards.
	free(second);
}

} // namespace

// Compares without regard to case. On an unknown name the outputs keep their values, which
// ReadTitleButton counts on.
int button_state_group(const char *name, int *mask, int *value)
{
	for (const auto &b : button_states)
	{
		if (strcasecmp(b.name, name) == 0)
		{
			*mask = b.mask;
			*value = b.value;
			return 1;
		}
	}
	return 0;
}

// Reads a face into a temporary first and touches the states only when that works, so a bad face
// text keeps the old faces; text starting with -- goes straight into the existing faces instead.
// Each further state parses the text again rather than sharing the first one's data.
char *ReadTitleButton(char *s, TitleButton *tb, Bool append, int button)
{
	// Mask 0 with value 0 matches each state, so an item without a state name applies to all of
	// them.
	int mask = 0;
	int value = 0;
	char *rest = nullptr;

	s = skip_ws(s);
	char *tok = PeekToken(s, &rest);
	if (tok != nullptr && button_state_group(tok, &mask, &value))
	{
		s = skip_ws(rest);
	}
	char *face_text;
	char *copy = nullptr;
	char *after = nullptr;
	if (*s == '(')
	{
		char *open = skip_ws(s + 1);
		// The first closing parenthesis ends the face, so the face text cannot hold one itself.
		// From "ActiveUp (Solid red)" the copy is "Solid red".
		char *close = strchr(open, ')');
		if (close == nullptr)
		{
			tarq_msg(ERR, "ReadTitleButton", "missing parenthesis: %s", open);
			return nullptr;
		}
		copy = (char *)safemalloc((int)(close - open) + 1);
		memcpy(copy, open, (size_t)(close - open));
		copy[close - open] = 0;
		face_text = copy;
		after = skip_ws(close + 1);
	}
	else
	{
		face_text = s;
	}

	// The lowest state of the group gets the face that was read first; for Inactive, mask 6 and
	// value 2, that is state 2, and state 3 follows.
	int first = -1;
	for (int st = 0; st <= BS_MaxButtonState; st++)
	{
		if ((st & mask) == value)
		{
			first = st;
			break;
		}
	}
	char *p = skip_ws(face_text);
	if (strncmp(p, "--", 2) == 0)
	{
		int verbose = 1;
		for (int st = first; st <= BS_MaxButtonState; st++)
		{
			if ((st & mask) == value)
			{
				// Errors are reported for the first state only, as the text is the same for the
				// rest.
				ReadDecorFace(face_text, &tb->state[st], button, verbose);
				verbose = 0;
			}
		}
	}
	else
	{
		DecorFace tmp;
		memset(&tmp, 0, sizeof(tmp));
		tmp.style.face_type = SimpleButton;
		if (ReadDecorFace(face_text, &tmp, button, 1))
		{
			if (!append)
			{
				FreeDecorFace(dpy, &tb->state[first]);
				// The state takes over what tmp holds, so tmp is not freed.
				tb->state[first] = tmp;
				tb->state[first].flags.has_changed = 0;
				for (int st = first + 1; st <= BS_MaxButtonState; st++)
				{
					if ((st & mask) == value)
					{
						FreeDecorFace(dpy, &tb->state[st]);
						tb->state[st].flags.has_changed = 0;
						ReadDecorFace(face_text, &tb->state[st], button, 0);
					}
				}
			}
			else
			{
				DecorFace *f = append_face(&tb->state[first], &tmp);
				drop_default_under_vector(&tb->state[first], f);
				for (int st = first + 1; st <= BS_MaxButtonState; st++)
				{
					if ((st & mask) != value)
					{
						continue;
					}
					DecorFace *g = append_face(&tb->state[st], nullptr);
					ReadDecorFace(face_text, g, button, 0);
					drop_default_under_vector(&tb->state[st], g);
				}
			}
		}
	}
	if (copy != nullptr)
	{
		free(copy);
		return after;
	}
	return nullptr;
}

// Works through the line item by item until the text runs out or ReadTitleButton returns null.
// With do_add the keywords are not recognised and each item is taken as a face. The changed flags
// are set before anything is read, so even a faulty line counts as a change.
void do_title_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int do_add)
{
	(void)cond_rc;
	(void)exc;
	TarqDecor *decor = target_decor();
	Scr.flags.do_need_window_update = 1;
	decor->flags.has_changed = 1;
	decor->titlebar.flags.has_changed = 1;

	char *s = action;
	while (s != nullptr)
	{
		char *prev = s;
		char *tok = PeekToken(s, &s);
		if (tok == nullptr)
		{
			break;
		}
		if (!do_add && strcasecmp(tok, "centered") == 0)
		{
			decor->titlebar.just = JUST_CENTER;
		}
		else if (!do_add && strcasecmp(tok, "leftjustified") == 0)
		{
			decor->titlebar.just = JUST_LEFT;
		}
		else if (!do_add && strcasecmp(tok, "rightjustified") == 0)
		{
			decor->titlebar.just = JUST_RIGHT;
		}
		else if (!do_add && strcasecmp(tok, "height") == 0)
		{
			int n = 0;
			char *r;
			// A height out of range is reported and, like an unreadable one, becomes 0. s moves on
			// only past a number that could be read, so another word there is handled as the next
			// item.
			if (face_read_int(s, &n, &r, 0))
			{
				s = r;
				if (n < 5 || n > 256)
				{
					tarq_msg(ERR, "do_title_style", "bad height argument (height must be from 5 to 256)");
					n = 0;
				}
			}
			else
			{
				n = 0;
			}
			// A minimum in force has to go even when the height is the same, as a fixed height
			// replaces it.
			if (decor->title_height != n || decor->min_title_height != 0)
			{
				decor->title_height = n;
				decor->min_title_height = 0;
				decor->flags.has_title_height_changed = 1;
			}
		}
		else if (!do_add && strcasecmp(tok, "MinHeight") == 0)
		{
			int n = 0;
			char *r;
			if (face_read_int(s, &n, &r, 0))
			{
				s = r;
				// Too small is raised, too large drops the minimum: 3 becomes 5 and 300 becomes 0.
				n = (n < 5) ? 5 : (n > 256 ? 0 : n);
			}
			else
			{
				n = 5;
			}
			if (decor->min_title_height != n)
			{
				decor->title_height = 0;
				decor->min_title_height = n;
				decor->flags.has_title_height_changed = 1;
			}
		}
		else
		{
			// Starts again from prev, because the word just taken belongs to the face item.
			s = ReadTitleButton(prev, &decor->titlebar, do_add ? True : False, -1);
		}
	}
}

void SetMWMButtonFlag(mwm_flags flag, int multi, int set, TarqDecor *decor, TitleButton *tb)
{
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		TitleButton *b = &decor->buttons[i];
		// Even indexes are the left buttons and odd ones the right. tb matters only with multi 0
		// and may be null otherwise.
		if ((multi == 0 && b != tb) || (multi == 1 && (i & 1)) || (multi == 2 && !(i & 1)))
		{
			continue;
		}
		if (set)
		{
			b->flags.mwm_decor_flags |= flag;
		}
		else
		{
			b->flags.mwm_decor_flags &= ~flag;
		}
	}
}

void SetLayerButtonFlag(int layer, int multi, int set, TarqDecor *decor, TitleButton *tb)
{
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		TitleButton *b = &decor->buttons[i];
		if ((multi == 0 && b != tb) || (multi == 1 && (i & 1)) || (multi == 2 && !(i & 1)))
		{
			continue;
		}
		b->flags.has_layer = set ? 1 : 0;
		if (set)
		{
			b->layer = layer;
		}
	}
}

void do_button_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int do_add)
{
	(void)cond_rc;
	(void)exc;
	TarqDecor *decor = target_decor();
	char *text = action != nullptr ? action : (char *)"";
	char *s = nullptr;
	char *first = PeekToken(text, &s);
	int button = -1;
	int multi = 0;

	if (first != nullptr && isdigit((unsigned char)first[0]))
	{
		int n = 0;
		ScanInteger(first, 10, &n);
		// Buttons count from 1, with 0 for index 9: 3 gives index 2, and a number past the last
		// gives -1, which the next test refuses before anything is changed.
		button = (n == 0) ? 9 : (n > NUMBER_OF_TITLE_BUTTONS ? -1 : n - 1);
	}
	if (first == nullptr || (isdigit((unsigned char)first[0]) && (button < 0 || button >= NUMBER_OF_TITLE_BUTTONS)))
	{
		tarq_msg(ERR, "ButtonStyle", "Bad button style (1) in line %s", text);
		return;
	}
	Scr.flags.do_need_window_update = 1;
	int stop = 0;
	if (!isdigit((unsigned char)first[0]))
	{
		// The reset word and unknown words keep 3, so that all buttons are marked as changed
		// before the early return below.
		multi = 3;
		if (strcasecmp(first, "left") == 0)
		{
			multi = 1;
		}
		else if (strcasecmp(first, "right") == 0)
		{
			multi = 2;
		}
		else if (strcasecmp(first, "all") == 0)
		{
			multi = 3;
		}
		else if (strcasecmp(first, "reset") == 0)
		{
			ResetAllButtons(decor);
			stop = 1;
		}
		else
		{
			tarq_msg(ERR, "ButtonStyle", "Bad button style (2) in line %s", text);
			stop = 1;
		}
	}
	auto selected = [&](int i) {
		return (multi == 0 && i == button) || multi == 3 || (multi == 1 && !(i & 1)) || (multi == 2 && (i & 1));
	};
	decor->flags.has_changed = 1;
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		if (selected(i))
		{
			decor->buttons[i].flags.has_changed = 1;
		}
	}
	if (stop)
	{
		return;
	}
	TitleButton *tb = (multi == 0) ? &decor->buttons[button] : nullptr;

	while (s != nullptr)
	{
		char *prev = s;
		char *tok = PeekToken(s, &s);
		if (tok == nullptr)
		{
			return;
		}
		// A lone - ends the faces and starts the flags. A face without parentheses takes the rest
		// of the line, so flags can follow only parenthesised faces or come right after the
		// button.
		if (!do_add && strcmp(tok, "-") == 0)
		{
			break;
		}
		char *result = nullptr;
		for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
		{
			if (selected(i))
			{
				// The same text is read for each selected button; the end found for the last one
				// is where the next item starts.
				result = ReadTitleButton(prev, &decor->buttons[i], do_add ? True : False, i);
			}
		}
		s = result;
	}
	if (s == nullptr)
	{
		return;
	}

	static const struct
	{
		const char *name;
		mwm_flags flag;
	} mwm_names[] = {
		{"MWMDecorMenu", MWM_DECOR_MENU},
		{"MWMDecorMin", MWM_DECOR_MINIMIZE},
		{"MWMDecorMax", MWM_DECOR_MAXIMIZE},
		{"MWMDecorShade", MWM_DECOR_SHADE},
		{"MWMDecorStick", MWM_DECOR_STICK},
	};
	for (char *tok = PeekToken(s, &s); tok != nullptr; tok = PeekToken(s, &s))
	{
		int set = 1;
		if (*tok == '!')
		{
			set = 0;
			tok++;
		}
		if (strcasecmp(tok, "Clear") == 0)
		{
			for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
			{
				if (!selected(i))
				{
					continue;
				}
				TitleButton &b = decor->buttons[i];
				b.just = set ? JUST_CENTER : JUST_RIGHT;
				b.flags.has_changed = set ? 0 : 1;
				b.flags.mwm_decor_flags = set ? 0 : MWM_DECOR_EVERYTHING;
				b.flags.has_layer = set ? 0 : 1;
			}
			continue;
		}
		if (strcasecmp(tok, "MwmDecorLayer") == 0)
		{
			int layer;
			char *r;
			// The number is required even after !, where it is then not stored.
			if (!face_read_int(s, &layer, &r, 0))
			{
				tarq_msg(ERR, "ButtonStyle", "could not read integer value for layer -- line: %s", s ? s : "");
				// the word meant as the layer goes with the flag
				PeekToken(s, &s);
				continue;
			}
			s = r;
			SetLayerButtonFlag(layer, multi, set, decor, tb);
			continue;
		}
		int known = 0;
		for (const auto &m : mwm_names)
		{
			if (strcasecmp(tok, m.name) == 0)
			{
				SetMWMButtonFlag(m.flag, multi, set, decor, tb);
				known = 1;
				break;
			}
		}
		if (!known)
		{
			tarq_msg(ERR, "ButtonStyle", "unknown title button flag %s -- line: %s", tok, s ? s : "");
		}
	}
}

void CMD_TitleStyle(F_CMD_ARGS)
{
	do_title_style(cond_rc, exc, action, 0);
}

void CMD_AddTitleStyle(F_CMD_ARGS)
{
	do_title_style(cond_rc, exc, action, 1);
}

void CMD_ButtonStyle(F_CMD_ARGS)
{
	do_button_style(cond_rc, exc, action, 0);
}

void CMD_AddButtonStyle(F_CMD_ARGS)
{
	do_button_style(cond_rc, exc, action, 1);
}
