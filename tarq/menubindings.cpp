// Menu key and mouse bindings: the fallback and regular lists, the menu actions, hotkeys and the interpretation of keys and buttons in a menu.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Bindings.h"
#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"

#include "bindings.h"
#include "menuroot.h"
#include "menus.h"
#include "misc.h"
#include "screen.h"

namespace {

Binding *menu_bindings_fallback = nullptr;
Binding *menu_bindings_regular = nullptr;
Binding **menu_bindings = nullptr;

const int menu_context_bits = C_MENU | C_TITLE | C_ICON | C_SIDEBAR;

bool is_plain_button_binding(binding_t type, int button, KeySym keysym, int context, int modifier)
{
	return BIND_IS_MOUSE_BINDING(type) && keysym == 0 && button != 0 && modifier == 0 && context == C_MENU;
}

bool context_matches(int binding_context, int context)
{
	return binding_context == C_MENU || ((binding_context & context) & ~C_MENU) != 0;
}

Binding *binding_is_mouse(Binding *blist, XEvent *event, int context)
{
	const unsigned button_mask = 1u << (event->xbutton.button + 7);
	const unsigned state = MaskUsedModifiers(event->xbutton.state & ~button_mask);

	for (Binding *b = blist; b != nullptr; b = b->NextBinding)
	{
		if (!BIND_IS_MOUSE_BINDING(b->type))
			continue;
		if (b->Button_Key != 0 && b->Button_Key != (int)event->xbutton.button)
			continue;
		if (b->Modifier != AnyModifier && MaskUsedModifiers((unsigned)b->Modifier) != state)
			continue;
		if (context_matches(b->Context, context))
			return b;
	}
	return nullptr;
}

Binding *binding_is_key(Binding *blist, XEvent *event, int context)
{
	const unsigned state = MaskUsedModifiers(event->xkey.state);

	for (Binding *b = blist; b != nullptr; b = b->NextBinding)
	{
		if (!BIND_IS_KEY_BINDING(b->type) || b->Button_Key != (int)event->xkey.keycode)
			continue;
		if (b->Modifier != AnyModifier && MaskUsedModifiers((unsigned)b->Modifier) != state)
			continue;
		if (context_matches(b->Context, context))
			return b;
	}
	return nullptr;
}

// Reads the one number of MenuMoveCursor or MenuScroll with its section suffix; 1 when read.
int read_counts(const char *args, int *vals, int *is_section, int n)
{
	int suffix[2] = {0, 0};
	int count = GetSuffixedIntegerArguments(args, nullptr, vals, n, "s", suffix);

	for (int i = 0; i < count && i < n && i < 2; i++)
		is_section[i] = (suffix[i] == 1);
	return count;
}

// The item whose selectable number is index counted back from the last (offset <= 0), never before the first.
MenuItem *item_counted_from_last(MenuRoot *mr, int offset)
{
	int last = get_selectable_item_count(mr, nullptr) - 1;

	if (last < 0)
		return nullptr;
	return get_selectable_item_from_index(mr, (offset >= 0) ? last : last + offset);
}

char hotkey_of(MenuItem *mi)
{
	const char *label = mi->label[(int)mi->hotkey_column];

	if (label == nullptr || mi->hotkey_coffset < 0 || mi->hotkey_coffset >= (int)strlen(label))
		return 0;
	return (char)tolower((unsigned char)label[mi->hotkey_coffset]);
}

} // namespace

int menu_binding(Display *dpy, binding_t type, int button, KeySym keysym, int context, int modifier, char *action,
	char *menu_style)
{
	Binding *rmlist = nullptr;
	int rc;
	bool is_plain;

	if (menu_bindings == nullptr)
		menu_bindings = &menu_bindings_fallback;
	if ((context & ~menu_context_bits) != 0)
	{
		tarq_msg(ERR, "menu_binding", "invalid context in combination with menu context.");
		return 1;
	}
	if (menu_style != nullptr)
	{
		tarq_msg(ERR, "menu_binding", "a window name may not be specified without a menu context.");
		return 1;
	}
	is_plain = is_plain_button_binding(type, button, keysym, context, modifier);
	CollectBindingList(dpy, menu_bindings, &rmlist, type, nullptr, button, keysym, modifier, context, nullptr);
	if (rmlist != nullptr)
		FreeBindingList(rmlist);
	const bool is_removal = (action != nullptr && strcmp(action, "-") == 0);
	if (rmlist == nullptr && is_plain && is_removal)
		tarq_msg(WARN, "menu_binding", "The syntax for disabling the tear off button has changed.");
	if (is_removal)
		return 0;
	if ((modifier & AnyModifier) && (modifier & ~AnyModifier))
	{
		tarq_msg(WARN, "menu_binding",
			"Binding specified AnyModifier and other modifers too. Excess modifiers are ignored.");
		modifier = AnyModifier;
	}
	if (is_plain && action != nullptr && strcasecmp(action, "tearoff") == 0)
	{
		tarq_msg(OLD, "menu_binding",
			"The syntax for disabling the tear off button has changed. The TearOff action is no longer possible in "
			"menu bindings.");
	}
	rc = AddBinding(dpy, menu_bindings, type, nullptr, button, keysym, nullptr, modifier, context, action, nullptr,
		nullptr);
	return rc;
}

void menu_bindings_startup_complete(void)
{
	menu_bindings = &menu_bindings_regular;
}

Binding *menu_binding_is_mouse(XEvent *event, int context)
{
	Binding *b = binding_is_mouse(menu_bindings_regular, event, context);

	return (b != nullptr) ? b : binding_is_mouse(menu_bindings_fallback, event, context);
}

Binding *menu_binding_is_key(XEvent *event, int context)
{
	Binding *b = binding_is_key(menu_bindings_regular, event, context);

	return (b != nullptr) ? b : binding_is_key(menu_bindings_fallback, event, context);
}

void parse_menu_action(MenuRoot *mr, const char *action, menu_shortcut_action *saction, int *items_to_move,
	int *do_skip_section, char **ret_cmd)
{
	char *word = nullptr;
	const char *rest = GetNextToken(action, &word);

	*saction = SA_NONE;
	*ret_cmd = nullptr;
	if (word == nullptr)
	{
		tarq_msg(ERR, "parse_menu_action", "unknown action '%s'", action ? action : "");
		return;
	}
	MenuStyle *ms = mr->s->ms;
	const bool left = ms->feel.flags.use_left_submenus;

	if (strcasecmp(word, "MenuClose") == 0)
		*saction = SA_ABORT;
	else if (strcasecmp(word, "MenuEnterContinuation") == 0)
		*saction = (mr->d->continuation_menu != nullptr) ? SA_CONTINUE : SA_ENTER;
	else if (strcasecmp(word, "MenuEnterSubmenu") == 0)
		*saction = SA_ENTER;
	else if (strcasecmp(word, "MenuLeaveSubmenu") == 0)
		*saction = SA_LEAVE;
	else if (strcasecmp(word, "MenuMoveCursor") == 0)
	{
		int vals[2] = {0, 0};
		int sect[2] = {0, 0};
		int n = read_counts(rest, vals, sect, 2);

		if (n == 1)
		{
			*saction = SA_MOVE_ITEMS;
			*items_to_move = vals[0];
			*do_skip_section = sect[0];
		}
		else if (n == 2 && vals[0] == 0 && !sect[0])
		{
			if (vals[1] < 0)
			{
				*saction = SA_LAST;
				*items_to_move = vals[1] + 1;
			}
			else
			{
				*saction = SA_FIRST;
				*items_to_move = vals[1];
			}
			*do_skip_section = sect[1];
		}
		else
		{
			tarq_msg(ERR, "parse_menu_action", "invalid MenuMoveCursor arguments '%s'", rest ? rest : "");
		}
	}
	else if (strcasecmp(word, "MenuCursorLeft") == 0)
		*saction = left ? SA_ENTER : SA_LEAVE;
	else if (strcasecmp(word, "MenuCursorRight") == 0)
		*saction = left ? SA_LEAVE : SA_ENTER;
	else if (strcasecmp(word, "MenuSelectItem") == 0)
		*saction = SA_SELECT;
	else if (strcasecmp(word, "MenuScroll") == 0)
	{
		int vals[1] = {0};
		int sect[1] = {0};

		if (ms->feel.flags.mouse_wheel == 0)
			*saction = SA_SELECT;
		else if (read_counts(rest, vals, sect, 1) == 1)
		{
			*saction = SA_SCROLL;
			*items_to_move = vals[0];
			*do_skip_section = sect[0];
		}
		else
			tarq_msg(ERR, "parse_menu_action", "invalid MenuScroll arguments '%s'", rest ? rest : "");
	}
	else if (strcasecmp(word, "MenuTearOff") == 0)
		*saction = SA_TEAROFF;
	else if (strcasecmp(word, "MenuCloseAndExec") == 0)
	{
		*saction = SA_EXEC_CMD;
		*ret_cmd = (char *)(rest ? rest : "");
	}
	else
		tarq_msg(ERR, "parse_menu_action", "unknown action '%s'", action);
	free(word);
}

int get_selectable_item_index(MenuRoot *mr, MenuItem *mi_target, int *ret_sections)
{
	int index = 0;
	int sections = 0;
	bool last_selectable = false;
	MenuItem *mi;

	for (mi = mr->s->first; mi != nullptr && mi != mi_target; mi = mi->next)
	{
		if (mi->flags.is_selectable)
		{
			index++;
			last_selectable = true;
		}
		else
		{
			if (last_selectable)
				sections++;
			last_selectable = false;
		}
	}
	if (ret_sections != nullptr)
		*ret_sections = sections;
	if (mi == nullptr && mi_target != nullptr)
		return -1;
	return index;
}

int get_selectable_item_count(MenuRoot *mr, int *ret_sections)
{
	int count = get_selectable_item_index(mr, mr->s->last, ret_sections);

	if (mr->s->last != nullptr && mr->s->last->flags.is_selectable)
		count++;
	return count;
}

MenuItem *get_selectable_item_from_index(MenuRoot *mr, int index)
{
	MenuItem *found = nullptr;
	int i = 0;

	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		if (!mi->flags.is_selectable)
			continue;
		found = mi;
		if (i >= index)
			break;
		i++;
	}
	return found;
}

MenuItem *get_selectable_item_from_section(MenuRoot *mr, int section)
{
	MenuItem *found = nullptr;
	int s = -1;
	bool prev_selectable = false;

	for (MenuItem *mi = mr->s->first; mi != nullptr && s <= section; mi = mi->next)
	{
		if (mi->flags.is_selectable && !prev_selectable)
		{
			s++;
			found = mi;
			if (s >= section)
				break;
		}
		prev_selectable = mi->flags.is_selectable;
	}
	return found;
}

void menu_shortcuts(MenuRoot *mr, MenuParameters *pmp, MenuReturn *pmret, XEvent *event, MenuItem **pmi_current,
	double_keypress *pdkp, int *ret_menu_x, int *ret_menu_y)
{
	MenuStyle *ms = mr->s->ms;
	const int bw = ms->look.BorderWidth;
	int context = C_MENU;
	bool has_geometry = false;
	int mx = 0, my = 0, mw = 0, mh = 0;
	int px = 0, py = 0;
	Window wdummy;
	int idummy;
	unsigned udummy;
	MenuItem *mi_current = *pmi_current;
	menu_shortcut_action saction = SA_NONE;
	int items_to_move = 0;
	int do_skip_section = 0;
	char *cmd = nullptr;
	KeySym keysym = NoSymbol;
	char key = 0;
	int nchars = 0;

	if (mi_current != nullptr)
		context |= mi_current->flags.is_title ? C_TITLE : C_ICON;
	else if (!menu_get_geometry(mr, &wdummy, &mx, &my, &mw, &mh, &idummy, &idummy))
		tarq_msg(ERR, "menu_shortcuts", "can't get geometry of menu %s", mr->s->name);
	else
	{
		has_geometry = true;
		if (!TQueryPointer(dpy, Scr.Root, &wdummy, &wdummy, &px, &py, &idummy, &idummy, &udummy))
			px = py = 0;
		if (px >= mx && px < mx + mw && py >= my && py < my + mh)
		{
			const int tx = mx + mr->s->dim.item_text_x_offset;

			if (py < my + bw)
				context |= C_SB_TOP;
			else if (py >= my + mh - bw)
				context |= C_SB_BOTTOM;
			else if (px < tx || px < mx + bw)
				context |= C_SB_LEFT;
			else if (px >= tx + mr->s->dim.item_width || px >= mx + mw - bw)
				context |= C_SB_RIGHT;
		}
	}
	if (event->type == KeyRelease)
	{
		pmret->rc = MENU_SELECTED;
		return;
	}
	pmret->rc = MENU_NOP;
	const unsigned state = (event->type == KeyPress) ? event->xkey.state : event->xbutton.state;
	const bool control = (state & ControlMask) != 0;
	const bool shift = (state & ShiftMask) != 0;
	const bool meta = (state & Mod1Mask) != 0;
	Binding *b = nullptr;

	if (event->type == ButtonRelease)
	{
		b = menu_binding_is_mouse(event, context);
		if (b != nullptr)
			parse_menu_action(mr, b->Action, &saction, &items_to_move, &do_skip_section, &cmd);
	}
	else if (event->type == KeyPress)
	{
		MenuStyle *pms = (pmp->menu != nullptr) ? pmp->menu->s->ms : ms;

		if (pdkp->timestamp != 0 && (unsigned)(tev_get_evtime() - pdkp->timestamp) < (unsigned)pms->feel.DoubleClickTime &&
			event->xkey.state == pdkp->keystate && event->xkey.keycode == pdkp->keycode)
		{
			*pmi_current = nullptr;
			pmret->rc = MENU_DOUBLE_CLICKED;
			return;
		}
		pdkp->timestamp = 0;
		nchars = XLookupString(&event->xkey, &key, 1, &keysym, nullptr);
		if (nchars == 1 && (key & 0x80) == 0 && (isalnum((unsigned char)key) || ispunct((unsigned char)key)) &&
			!control && !meta)
		{
			const char c = (char)tolower((unsigned char)key);
			MenuItem *start = (mi_current == nullptr || mi_current->next == nullptr) ? mr->s->first : mi_current->next;
			MenuItem *first_match = nullptr;
			int matches = 0;
			MenuItem *mi = start;

			for (int i = 0; i < mr->s->items && mi != nullptr; i++)
			{
				if (mi->flags.has_hotkey && !mi->flags.is_title &&
					(!mi->flags.is_hotkey_automatic || ms->feel.flags.use_automatic_hotkeys) && hotkey_of(mi) == c)
				{
					if (matches++ == 0)
						first_match = mi;
				}
				mi = (mi->next != nullptr) ? mi->next : mr->s->first;
			}
			if (matches > 1)
			{
				*pmi_current = first_match;
				pmret->rc = MENU_NEWITEM;
				return;
			}
			if (matches == 1)
			{
				*pmi_current = first_match;
				pmret->rc = first_match->flags.is_popup ? MENU_POPUP : MENU_SELECTED;
				return;
			}
		}
		if (keysym == XK_Escape && !control && !shift && !meta)
			saction = SA_ABORT;
		else
		{
			b = menu_binding_is_key(event, context);
			if (b != nullptr)
				parse_menu_action(mr, b->Action, &saction, &items_to_move, &do_skip_section, &cmd);
		}
	}
	if (mi_current == nullptr &&
		(saction == SA_ENTER || saction == SA_MOVE_ITEMS || saction == SA_SELECT || saction == SA_SCROLL))
	{
		if (!has_geometry)
			saction = SA_FIRST;
		else if (py < my + bw)
			saction = SA_FIRST;
		else if (py > my + mh - bw)
			saction = SA_LAST;
		else
			saction = SA_WARPBACK;
	}
	switch (saction)
	{
	case SA_NONE:
		break;
	case SA_ENTER:
		if (mi_current != nullptr && mi_current->flags.is_popup)
			pmret->rc = MENU_POPUP;
		break;
	case SA_LEAVE:
		pmret->rc = mr->d->dflags.is_tear_off_menu ? MENU_NOP : MENU_POPDOWN;
		break;
	case SA_FIRST:
		*pmi_current = do_skip_section ? get_selectable_item_from_section(mr, items_to_move)
									   : get_selectable_item_from_index(mr, items_to_move);
		pmret->rc = (*pmi_current != nullptr) ? MENU_NEWITEM : MENU_NOP;
		break;
	case SA_LAST:
		if (do_skip_section)
		{
			int last_section = 0;

			get_selectable_item_count(mr, &last_section);
			int s = last_section + items_to_move;
			*pmi_current = get_selectable_item_from_section(mr, (s < 0) ? 0 : s);
		}
		else
			*pmi_current = item_counted_from_last(mr, items_to_move);
		pmret->rc = (*pmi_current != nullptr) ? MENU_NEWITEM : MENU_NOP;
		break;
	case SA_MOVE_ITEMS:
	{
		MenuItem *target = nullptr;

		if (do_skip_section)
		{
			int last = 0;
			int section = 0;

			get_selectable_item_count(mr, &last);
			get_selectable_item_index(mr, mi_current, &section);
			int s = section + items_to_move;
			if (s < 0)
				s = last;
			else if (s > last)
				s = 0;
			target = get_selectable_item_from_section(mr, s);
		}
		else if (items_to_move < 0)
		{
			int i = get_selectable_item_index(mr, mi_current, nullptr);

			target = (i == 0) ? item_counted_from_last(mr, 0) : get_selectable_item_from_index(mr, i + items_to_move);
		}
		else
		{
			int i = get_selectable_item_index(mr, mi_current, nullptr) + items_to_move;

			if (mi_current != nullptr && !mi_current->flags.is_selectable)
				i--;
			target = get_selectable_item_from_index(mr, i);
			if (items_to_move > 0 && target == mi_current)
				target = get_selectable_item_from_index(mr, 0);
		}
		if (target != nullptr)
		{
			*pmi_current = target;
			pmret->rc = MENU_NEWITEM;
		}
		break;
	}
	case SA_CONTINUE:
		// the last item opens the continuation; any other last item leaves the current one where it is
		if (mr->s->last != nullptr && mr->s->last->flags.is_popup)
		{
			*pmi_current = mr->s->last;
			pmret->rc = MENU_POPUP;
		}
		break;
	case SA_WARPBACK:
		TWarpPointer(dpy, None, mr->d->window, 0, 0, 0, 0, menudim_middle_x_offset(&mr->s->dim), py - my);
		pmret->rc = MENU_NEWITEM_FIND;
		break;
	case SA_SELECT:
		pmret->rc = MENU_SELECTED;
		return;
	case SA_TEAROFF:
		pmret->rc = mr->d->dflags.is_tear_off_menu ? MENU_NOP : MENU_TEAR_OFF;
		return;
	case SA_ABORT:
		pmret->rc = mr->d->dflags.is_tear_off_menu ? MENU_KILL_TEAR_OFF_MENU : MENU_ABORTED;
		return;
	case SA_SCROLL:
	{
		int ox, oy, ow, oh;

		if (ms->feel.flags.mouse_wheel == 2)
			items_to_move = -items_to_move;
		if (!menu_get_outer_geometry(mr, pmp, &wdummy, &ox, &oy, &ow, &oh, &idummy, &idummy))
		{
			tarq_msg(ERR, "menu_shortcuts", "can't get geometry of menu %s", mr->s->name);
			return;
		}
		MenuItem *target;
		if (do_skip_section)
		{
			int last = 0;
			int section = 0;

			get_selectable_item_count(mr, &last);
			get_selectable_item_index(mr, mi_current, &section);
			int s = section + items_to_move;
			s = (s < 0) ? 0 : (s > last) ? last : s;
			target = get_selectable_item_from_section(mr, s);
		}
		else
		{
			int i = get_selectable_item_index(mr, mi_current, nullptr);

			if (items_to_move > 0 && mi_current != nullptr && !mi_current->flags.is_selectable)
				i--;
			target = get_selectable_item_from_index(mr, i + items_to_move);
		}
		if (target != nullptr && mi_current != nullptr &&
			((items_to_move < 0 && target->y_offset > mi_current->y_offset) ||
				(items_to_move > 0 && target->y_offset < mi_current->y_offset)))
			target = nullptr;
		if (target == nullptr)
			return;
		*pmi_current = target;
		pmret->rc = MENU_NEWITEM;
		int wx = 0, wy = 0;
		if (!TQueryPointer(dpy, mr->d->window, &wdummy, &wdummy, &idummy, &idummy, &wx, &wy, &udummy))
			wx = wy = 0;
		// the middle already counts from the menu's top
		const int mid = menuitem_middle_y_offset(target, ms);
		if (ms->feel.flags.mouse_wheel == 3)
		{
			if (event->type == ButtonRelease)
				TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, mid - wy);
		}
		else
		{
			int ny = oy + wy - mid;

			if (!ms->feel.flags.scroll_off_page && oh < mr->s->dim.screen_height)
			{
				if (ny < 0)
				{
					TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, -ny);
					ny = 0;
				}
				else if (ny + oh > mr->s->dim.screen_height)
				{
					int d = ny + oh - mr->s->dim.screen_height;

					TWarpPointer(dpy, None, None, 0, 0, 0, 0, 0, -d);
					ny -= d;
				}
			}
			if (ny != oy)
			{
				pmret->rc = MENU_NEWITEM_MOVEMENU;
				*ret_menu_x = ox;
				*ret_menu_y = ny;
			}
		}
		return;
	}
	case SA_EXEC_CMD:
		pmret->rc = MENU_EXEC_CMD;
		*pmp->ret_paction = cmd;
		break;
	}
	if (saction != SA_SCROLL && pmret->rc == MENU_NEWITEM)
	{
		int ox, oy, ow, oh;

		if (!menu_get_outer_geometry(mr, pmp, &wdummy, &ox, &oy, &ow, &oh, &idummy, &idummy))
		{
			tarq_msg(ERR, "menu_shortcuts", "can't get geometry of menu %s", mr->s->name);
			return;
		}
		if (oy < 0 || oy + oh > mr->s->dim.screen_height)
		{
			pmret->rc = MENU_NEWITEM_MOVEMENU;
			*ret_menu_x = ox;
			*ret_menu_y = (oy < 0) ? 0 : mr->s->dim.screen_height - oh;
		}
	}
}
