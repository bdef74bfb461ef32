// Key, mouse and stroke bindings: the binding commands, the grabs they need, the title-button counts, IgnoreModifiers and the listing.
#include "bindings.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "Parse.h"
#include "builtin_defaults.h"
#include "functable.h"
#include "menus.h"
#include "misc.h"
#include "module_packets.h"
#include "move_resize.h"
#include "safemalloc.h"
#include "screen.h"

namespace {

// The modifiers that bindings ignore; Lock at start.
int mods_unused = LockMask;

// Longest window name, key name and letter words that a binding line keeps.
constexpr size_t max_window_name = 79;
constexpr size_t max_key_name = 200;
constexpr size_t max_letters = 19;
// Longest stroke sequence.
constexpr size_t max_stroke = 20;
// Highest mouse button that may carry complex functions.
constexpr int max_mouse_button = 5;
constexpr int max_x_button = 255;

// The next word of *rest (advancing it), cut to max characters; false when there is none.
bool take_word(char **rest, size_t max, std::string *word)
{
	char *token = PeekToken(*rest, rest);

	if (token == nullptr)
	{
		return false;
	}
	*word = std::string(token, strnlen(token, max));

	return true;
}

// Reads a whole word as a decimal integer, saturated at the range of int.
bool word_to_int(const std::string &word, int *value)
{
	if (word.empty())
	{
		return false;
	}
	int n = ScanInteger(word.c_str(), 10, value);

	return n > 0 && word[n] == 0;
}

// The stroke sequence of a stroke word; false for a sequence holding something other than digits.
// The keypad form ("N" and digits) swaps the top and bottom rows of the 3x3 grid.
bool parse_stroke_sequence(const std::string &word, const char *tline, int is_silent, std::string *seq)
{
	bool is_keypad = (word.size() > 1 && word[0] == 'N');
	std::string digits = is_keypad ? word.substr(1) : word;

	if (digits.size() > max_stroke)
	{
		if (!is_silent)
		{
			tarq_msg(WARN, "ParseBinding",
				"Too long stroke sequence in line %s.  Only %i elements will be taken into account.\n",
				tline, (int)max_stroke);
		}
		digits.resize(max_stroke);
	}
	seq->clear();
	for (char c : digits)
	{
		if (!isdigit((unsigned char)c))
		{
			return false;
		}
		if (is_keypad && c >= '7' && c <= '9')
		{
			c = (char)(c - 6);
		}
		else if (is_keypad && c >= '1' && c <= '3')
		{
			c = (char)(c + 6);
		}
		*seq += c;
	}

	return true;
}

bool is_button_binding(const Binding *b)
{
	return BIND_IS_MOUSE_BINDING(b->type) || BIND_IS_STROKE_BINDING(b->type);
}

// The bits of buttons_grabbed for a binding on button (0 standing for all nine); buttons outside the
// sixteen bits of the set (a stroke's button may be negative) have none.
unsigned short button_bits(int button)
{
	if (button == 0)
	{
		return 511;
	}
	return (button >= 1 && button <= 16) ? (unsigned short)(1u << (button - 1)) : (unsigned short)0;
}

} // namespace

unsigned GetUnusedModifiers(void)
{
	return (unsigned)mods_unused;
}

unsigned MaskUsedModifiers(unsigned in_modifiers)
{
	return in_modifiers & ~GetUnusedModifiers();
}

void update_nr_buttons(int contexts, int *nr_left_buttons, int *nr_right_buttons, int do_set)
{
	int old_left = *nr_left_buttons;
	int old_right = *nr_right_buttons;

	if (contexts == C_ALL)
	{
		return;
	}
	for (int n = 1; n <= 5; n++)
	{
		if ((contexts & (C_L1 << (2 * (n - 1)))) && (do_set || *nr_left_buttons <= n - 1))
		{
			*nr_left_buttons = n;
		}
		if ((contexts & (C_R1 << (2 * (n - 1)))) && (do_set || *nr_right_buttons <= n - 1))
		{
			*nr_right_buttons = n;
		}
	}
	if (*nr_left_buttons != old_left || *nr_right_buttons != old_right)
	{
		Scr.flags.do_need_window_update = 1;
		Scr.flags.has_nr_buttons_changed = 1;
	}
}

int bind_get_bound_button_contexts(Binding **pblist, unsigned short *buttons_grabbed)
{
	int contexts = 0;

	*buttons_grabbed = 0;
	for (Binding *b = *pblist; b != nullptr; b = b->NextBinding)
	{
		if (!is_button_binding(b))
		{
			continue;
		}
		if ((b->Context & (C_WINDOW | C_EWMH_DESKTOP)) &&
			!(BIND_IS_STROKE_BINDING(b->type) && b->Button_Key == 0))
		{
			*buttons_grabbed |= button_bits(b->Button_Key);
		}
		if (b->Context != C_ALL && (b->Context & (C_LALL | C_RALL)))
		{
			contexts |= b->Context;
		}
	}

	return contexts;
}

int activate_binding(Binding *binding, binding_t type, int do_grab)
{
	int rc = 0;
	Bool f_grab = do_grab ? True : False;

	if (binding == nullptr)
	{
		return 0;
	}
	if (type == BIND_PKEYPRESS || binding->Context == C_ALL)
	{
		GrabWindowKeyOrButton(dpy, Scr.Root, binding, C_ALL, GetUnusedModifiers(), None, f_grab);
		if (!do_grab)
		{
			rc = 1;
		}
	}
	if (!do_grab && BIND_IS_KEY_BINDING(type) && (binding->Context & C_ROOT))
	{
		rc = 1;
	}
	if (fTarqInStartup)
	{
		// windows captured later get their grabs when they are managed
		return rc;
	}
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		bool is_desktop = (t == Scr.EwmhDesktop);

		if (!is_desktop && BIND_IS_KEY_BINDING(type) && (binding->Context & (C_WINDOW | C_DECOR)))
		{
			GrabWindowKey(dpy, t->wins.frame, binding, C_WINDOW | C_DECOR, GetUnusedModifiers(), f_grab);
		}
		if (binding->Context & C_ICON)
		{
			if (t->wins.icon_title_w != None)
			{
				GrabWindowKeyOrButton(
					dpy, t->wins.icon_title_w, binding, C_ICON, GetUnusedModifiers(), None, f_grab);
			}
			if (t->wins.icon_pixmap_w != None)
			{
				GrabWindowKeyOrButton(
					dpy, t->wins.icon_pixmap_w, binding, C_ICON, GetUnusedModifiers(), None, f_grab);
			}
		}
		if (is_desktop && (binding->Context & C_EWMH_DESKTOP) && t->wins.parent != None)
		{
			GrabWindowKeyOrButton(
				dpy, t->wins.parent, binding, C_EWMH_DESKTOP, GetUnusedModifiers(), None, f_grab);
		}
	}

	return rc;
}

// A removed binding's grabs are released on every window, and another binding of the same key (or button) may
// share them: one of another context grabbed on the same frames, or one told apart by its window name only.
// Those that stay are grabbed again.
static void regrab_bindings_sharing(Binding **pblist, const Binding *removed)
{
	for (Binding *b = *pblist; b != nullptr; b = b->NextBinding)
	{
		if (b->Button_Key == removed->Button_Key && is_button_binding(b) == is_button_binding(removed))
		{
			activate_binding(b, (binding_t)b->type, 1);
		}
	}
}

int ParseBinding(Display *dpy, Binding **pblist, char *tline, binding_t type, int *nr_left_buttons,
	int *nr_right_buttons, unsigned short *buttons_grabbed, int is_silent)
{
	char *rest = tline;
	std::string word;
	std::string window_name;
	bool has_window_name = false;
	std::string key_name;
	std::string stroke;
	std::string context_letters;
	std::string modifier_letters;
	int button = 0;
	KeySym keysym = NoSymbol;
	int context = 0;
	int modifier = 0;
	bool is_ok;

	if (!take_word(&rest, MAX_TOKEN_LENGTH, &word))
	{
		tarq_msg(ERR, "ParseBinding", "empty %s binding, ignored\n", tline ? tline : "");
		return 0;
	}
	if (word[0] == '(')
	{
		std::string taken = word.substr(0, max_window_name);
		size_t close = taken.find(')');

		if (close == std::string::npos)
		{
			if (!is_silent)
			{
				tarq_msg(ERR, "ParseBinding", "Syntax error in line %s - missing ')'", tline);
			}
			return 0;
		}
		if (close + 1 < word.size())
		{
			if (!is_silent)
			{
				tarq_msg(ERR, "ParseBinding",
					"Syntax error in line %s - trailing text after specified window", tline);
			}
			return 0;
		}
		window_name = taken.substr(1, close - 1);
		has_window_name = true;
		is_ok = take_word(&rest, MAX_TOKEN_LENGTH, &word);
	}
	else
	{
		is_ok = true;
	}

	// the key, button or stroke, then the stroke's button
	if (is_ok && BIND_IS_KEY_BINDING(type))
	{
		key_name = word.substr(0, max_key_name);
	}
	else if (is_ok && BIND_IS_STROKE_BINDING(type))
	{
		if (!parse_stroke_sequence(word, tline, is_silent, &stroke))
		{
			is_ok = false;
		}
		else
		{
			is_ok = take_word(&rest, MAX_TOKEN_LENGTH, &word) && word_to_int(word, &button);
		}
	}
	else if (is_ok)
	{
		is_ok = word_to_int(word, &button);
		// The server reports buttons in one byte: a larger number can never be pressed.
		if (is_ok && (button < 0 || button > max_x_button))
		{
			if (!is_silent)
			{
				tarq_msg(ERR, "ParseBinding", "Illegal mouse button in line %s", tline);
			}
			return 0;
		}
		if (is_ok && button > max_mouse_button && !is_silent)
		{
			tarq_msg(WARN, "ParseBinding",
				"Got mouse button %d when the maximum is %d.\n  You can't bind complex functions to "
				"this button.  To suppress this warning, use:\n  Silent Mouse %s",
				button, max_mouse_button, tline);
		}
	}
	is_ok = is_ok && take_word(&rest, max_letters, &context_letters) &&
		take_word(&rest, max_letters, &modifier_letters);
	if (!is_ok)
	{
		if (!is_silent)
		{
			tarq_msg(ERR, "ParseBinding", "Syntax error in line %s", tline);
		}
		return 0;
	}

	if (wcontext_string_to_wcontext(context_letters.c_str(), &context) && !is_silent)
	{
		tarq_msg(WARN, "ParseBinding", "Illegal context in line %s", tline);
	}
	if (modifiers_string_to_modmask(modifier_letters.c_str(), &modifier) && !is_silent)
	{
		tarq_msg(WARN, "ParseBinding", "Illegal modifier in line %s", tline);
	}
	if (BIND_IS_KEY_BINDING(type))
	{
		keysym = TarqStringToKeysym(dpy, key_name.c_str());
		if (keysym == NoSymbol)
		{
			if (!is_silent)
			{
				tarq_msg(ERR, "ParseBinding", "No such key: %s", key_name.c_str());
			}
			return 0;
		}
	}

	while (rest != nullptr && (*rest == ' ' || *rest == '\t'))
	{
		rest++;
	}
	char *action = (rest != nullptr) ? rest : (char *)"";
	if (is_pass_through_action(action) && !has_window_name)
	{
		if (!is_silent)
		{
			tarq_msg(ERR, "ParseBinding", "Invalid action for global binding: %s", action);
		}
		return 0;
	}
	bool is_removal = (action[0] == '-' && !is_pass_through_action(action));
	const char *wname = has_window_name ? window_name.c_str() : nullptr;

	if (context & C_MENU)
	{
		menu_binding(dpy, type, button, keysym, context, modifier, action, (char *)wname);
		return 0;
	}
	if (context & C_PLACEMENT)
	{
		placement_binding(button, keysym, modifier, action);
		return 0;
	}

	Binding *removed = nullptr;
	CollectBindingList(dpy, pblist, &removed, type, stroke.empty() ? nullptr : stroke.c_str(), button, keysym,
		modifier, context, wname);
	if (removed != nullptr)
	{
		if (is_removal)
		{
			for (Binding *b = removed; b != nullptr; b = b->NextBinding)
			{
				activate_binding(b, type, 0);
			}
			for (Binding *b = removed; b != nullptr; b = b->NextBinding)
			{
				regrab_bindings_sharing(pblist, b);
			}
		}
		// a replaced record keeps its grab: the new record takes it over
		FreeBindingList(removed);
		update_nr_buttons(bind_get_bound_button_contexts(pblist, buttons_grabbed), nr_left_buttons,
			nr_right_buttons, 1);
	}
	if (is_removal)
	{
		return 0;
	}
	update_nr_buttons(context, nr_left_buttons, nr_right_buttons, 0);
	if ((modifier & AnyModifier) && (modifier & ~AnyModifier))
	{
		tarq_msg(WARN, "ParseBinding",
			"Binding specified AnyModifier and other modifers too. Excess modifiers are ignored.");
		modifier = AnyModifier;
	}
	if ((BIND_IS_MOUSE_BINDING(type) || (BIND_IS_STROKE_BINDING(type) && button != 0)) &&
		(context & (C_WINDOW | C_EWMH_DESKTOP)))
	{
		*buttons_grabbed |= button_bits(button);
	}

	return AddBinding(dpy, pblist, type, stroke.empty() ? nullptr : stroke.c_str(), button, keysym,
		key_name.empty() ? nullptr : key_name.c_str(), modifier, context, action, nullptr, wname);
}

void binding_cmd(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, binding_t type)
{
	unsigned short btg = Scr.buttons2grab;
	int count;
	Binding *b;

	(void)cond_rc;
	(void)exc;
	count = ParseBinding(dpy, &Scr.AllBindings, action, type, &Scr.nr_left_buttons, &Scr.nr_right_buttons, &btg,
		Scr.flags.are_functions_silent);
	if (btg != Scr.buttons2grab)
	{
		Scr.buttons2grab = btg;
		Scr.flags.do_need_window_update = 1;
		Scr.flags.has_mouse_binding_changed = 1;
	}
	// the new records head the list
	b = Scr.AllBindings;
	for (int i = 0; i < count && b != nullptr; i++, b = b->NextBinding)
	{
		activate_binding(b, type, 1);
	}
}

void CMD_Key(F_CMD_ARGS)
{
	binding_cmd(cond_rc, exc, action, BIND_KEYPRESS);
}

void CMD_PointerKey(F_CMD_ARGS)
{
	binding_cmd(cond_rc, exc, action, BIND_PKEYPRESS);
}

void CMD_Mouse(F_CMD_ARGS)
{
	binding_cmd(cond_rc, exc, action, BIND_BUTTONPRESS);
}

void CMD_Stroke(F_CMD_ARGS)
{
	binding_cmd(cond_rc, exc, action, BIND_STROKE);
}

void CMD_IgnoreModifiers(F_CMD_ARGS)
{
	int old_mods = mods_unused;
	int new_mods = 0;
	char *rest = nullptr;
	char *token = PeekToken(action, &rest);

	(void)cond_rc;
	(void)exc;
	if (token != nullptr && strcasecmp(token, "default") == 0)
	{
		new_mods = LockMask;
	}
	else if (token != nullptr && modifiers_string_to_modmask(token, &new_mods))
	{
		tarq_msg(ERR, "ignore_modifiers", "illegal modifier in line %s\n", rest ? rest : "");
	}
	if (new_mods == old_mods)
	{
		return;
	}
	// The grabs made so far cover the combinations of the old set only: take them back and make them
	// again for the new one, so that older bindings keep working with the newly ignored modifiers held.
	// Buttons on client windows are grabbed again by the window update pass.
	for (Binding *b = Scr.AllBindings; b != nullptr; b = b->NextBinding)
	{
		activate_binding(b, (binding_t)b->type, 0);
	}
	mods_unused = new_mods;
	for (Binding *b = Scr.AllBindings; b != nullptr; b = b->NextBinding)
	{
		activate_binding(b, (binding_t)b->type, 1);
	}
	Scr.flags.do_need_window_update = 1;
	Scr.flags.has_mouse_binding_changed = 1;
	broadcast_ignore_modifiers();
}

void print_bindings(void)
{
	fprintf(stderr, "Current list of bindings:\n\n");
	for (Binding *b = Scr.AllBindings; b != nullptr; b = b->NextBinding)
	{
		std::string line;
		char num[32];

		switch (b->type)
		{
		case BIND_BUTTONPRESS:
		case BIND_BUTTONRELEASE:
			line = "Mouse";
			break;
		case BIND_KEYPRESS:
			line = "Key";
			break;
		case BIND_PKEYPRESS:
			line = "PointerKey";
			break;
		case BIND_STROKE:
			line = "Stroke";
			break;
		default:
			tarq_msg(ERR, "print_bindings", "invalid binding type %d", b->type);
			continue;
		}
		if (b->windowName != nullptr)
		{
			line += std::string(" (") + b->windowName + ")";
		}
		if (BIND_IS_MOUSE_BINDING(b->type))
		{
			snprintf(num, sizeof(num), "\t%d", b->Button_Key);
			line += num;
		}
		else if (BIND_IS_KEY_BINDING(b->type))
		{
			line += std::string("\t") + (b->key_name ? b->key_name : "");
		}
		else
		{
			snprintf(num, sizeof(num), "\t%d", b->Button_Key);
			line += std::string("\t") + (b->Stroke_Seq ? b->Stroke_Seq : "") + num;
		}
		char *contexts = charmap_table_to_string(b->Context, win_contexts);
		char *mods = charmap_table_to_string((int)MaskUsedModifiers((unsigned)b->Modifier), key_modifiers);
		line += std::string("\t") + contexts + "\t" + mods + "\t" + (b->Action ? b->Action : "") + "\n";
		free(contexts);
		free(mods);
		fputs(line.c_str(), stderr);
	}
}
