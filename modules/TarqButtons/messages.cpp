// Button bar packets and run-time commands: desk changes, colorset lines, the bar's frame, background notices and the SendToModule texts.
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "ColorsetBackground.h"
#include "Module.h"
#include "Parse.h"
#include "PictureBase.h"
#include "SlideWindow.h"
#include "TEvent.h"
#include "TScreen.h"
#include "bar.h"
#include "button_tree.h"
#include "Strings.h"
#include "safemalloc.h"
#include "swallow.h"
#include "vpacket.h"

#include <X11/Xutil.h>

// Turns the window manager's packets into work on the button tree. process_message picks a handler
// by packet type; a text command goes to parse_message_line, which finds the button and then
// changes it, presses it or expands variables for it. Colorset and background news ends in redraws
// and in new backgrounds or notices for the windows held by buttons. The variables here carry
// state between packets: the frame's borders, whether the bar is itself swallowed and by which
// window, and whether errors are muted. Walks over the tree start at UberButton with index -1 and
// let NextButton advance both.
int button_lborder = 0, button_rborder = 0, button_tborder = 0, button_bborder = 0;
int swallowed = 0;
// Stays None unless the bar is swallowed and the notice carried a readable window id.
Window swallower_win = None;
// While nonzero, show_error prints nothing; it holds until the next text command resets it.
int silent = 0;

namespace {

// An index outside the table falls back to entry 0, so callers that paint always have an entry to
// pass on.
colorset_t *cs_of(int cs)
{
	return cs >= 0 && cs < nColorsets ? &Colorset[cs] : &Colorset[0];
}

bool is_parent_relative(int cs)
{
	return cs >= 0 && cs < nColorsets && Colorset[cs].pixmap == ParentRelative;
}

// The type counts only when there is a pixmap.
bool is_root_transparent(int cs)
{
	return cs >= 0 && cs < nColorsets && Colorset[cs].pixmap &&
		(Colorset[cs].pixmap_type == 5 || Colorset[cs].pixmap_type == 6);
}

bool is_transparent(int cs)
{
	return is_parent_relative(cs) || is_root_transparent(cs);
}

// Guards the calls that paint or notify a held window: a button in another swallow state, or
// without a window, is passed over.
bool holds_window(button_info *b)
{
	return b->flags.b_Swallow && (b->swallow & SWALLOW_STATE) == 3 && b->IconWin != None;
}

// b or a container enclosing it below the root uses colorset cs (test).
template <typename Test> bool uses_colorset(button_info *b, Test test)
{
	// The loop stops at the button without a parent, so the root's own colorset is not tested;
	// change_colorset handles that case itself.
	for (button_info *c = b; c && c->parent; c = c->parent)
	{
		if (test(buttonColorset(c)))
		{
			return true;
		}
	}
	return false;
}

char *text_of(unsigned long *body)
{
	// The text follows three longs, which is 24 bytes into the body where a long has 8.
	return (char *)&body[3];
}

// The order is tied to the switch in parse_message_line, which works with these indices; the null
// entry ends the list.
const char *const actions[] = {"Silent", "ChangeButton", "ExpandButtonVars", "PressButton", nullptr};
// Even indices are titles and odd ones icons, in the pairs normal, active and pressed.
// change_button picks flag and field by index, so a new entry must keep to this order or change
// the tests there.
const char *const button_options[] = {"Title", "Icon", "ActiveTitle", "ActiveIcon", "PressTitle", "PressIcon", nullptr};

// Takes options separated by commas, such as Title "a", Icon b. A bad option is reported and
// skipped while the others still apply, and a null or empty line changes nothing but still
// redraws.
void change_button(button_info *b, char *line)
{
	while (line && *line)
	{
		char *pair = nullptr;
		line = GetQuotedString(line, &pair, ",", nullptr, nullptr, nullptr);
		while (line && isspace((unsigned char)*line))
		{
			line++;
		}
		if (!pair)
		{
			continue;
		}
		char *rest = nullptr;
		int k = GetTokenIndex(pair, button_options, -1, &rest);
		if (k < 0)
		{
			show_error("Unsupported button option line '%s'\n", pair);
			free(pair);
			continue;
		}
		char *value = nullptr;
		GetNextToken(rest, &value);
		if (!value)
		{
			show_error("No title/icon to change specified.\n");
			free(pair);
			continue;
		}
		if (k == 0 || k == 2 || k == 4)
		{
			unsigned flag = k == 0 ? b->flags.b_Title : k == 2 ? b->flags.b_ActiveTitle : b->flags.b_PressTitle;
			char **field = k == 0 ? &b->title : k == 2 ? &b->activeTitle : &b->pressTitle;
			// The flag tells whether the field already holds a text of its own to release.
			if (flag)
			{
				free(*field);
			}
			CopyString(field, value);
			if (k == 0)
			{
				b->flags.b_Title = 1;
			}
			else if (k == 2)
			{
				b->flags.b_ActiveTitle = 1;
			}
			else
			{
				b->flags.b_PressTitle = 1;
			}
		}
		else
		{
			TarqPicture *pic = nullptr;
			// The new picture is loaded before the old one is released, so a failed load leaves
			// the icon, its file name and its flag as they were.
			if (!LoadIconFile(value, &pic, b->colorset))
			{
				show_error("Cannot load icon \"%s\"\n", value);
			}
			else
			{
				unsigned flag = k == 1 ? b->flags.b_Icon : k == 3 ? b->flags.b_ActiveIcon : b->flags.b_PressIcon;
				char **file = k == 1 ? &b->icon_file : k == 3 ? &b->active_icon_file : &b->press_icon_file;
				TarqPicture **field = k == 1 ? &b->icon : k == 3 ? &b->activeicon : &b->pressicon;
				if (flag)
				{
					free(*file);
					PDestroyTarqPicture(Dpy, *field);
				}
				CopyString(file, value);
				*field = pic;
				if (k == 1)
				{
					b->flags.b_Icon = 1;
				}
				else if (k == 3)
				{
					b->flags.b_ActiveIcon = 1;
				}
				else
				{
					b->flags.b_PressIcon = 1;
				}
			}
		}
		free(value);
		free(pair);
	}
	// One redraw serves all the options of the line.
	RedrawButton(b, 3, nullptr);
	if (UberButton->c->flags.b_TransBack)
	{
		SetTransparentBackground(UberButton, Width, Height);
	}
}

// Acts as if mouse button number had been pressed on b. The number must be 1 to 9, and anything
// else means 1: "3" gives 3, while "12", "x" and no text give 1.
void press_button(button_info *b, char *line)
{
	int number = 1;
	char *end;
	long v = strtol(line ? line : "", &end, 10);
	if (line && end != line && v >= 1 && v <= 9)
	{
		number = (int)v;
	}
	// Set only for the duration of the press and cleared again below.
	CurrentButton = b;
	char *act = GetButtonAction(b, number);
	// Gets the address of act, so what is freed afterwards is whatever pointer it leaves there.
	ButtonPressProcess(b, &act);
	free(act);
	CurrentButton = nullptr;
}

// The bar's own configure packet: the frame's border on every side, the title bar's height on its side.
void take_frame_borders(unsigned long *body)
{
	// The second test matters before the bar has a window: MyWindow is then None, and a packet
	// with window 0 would match.
	if ((Window)body[0] != MyWindow || MyWindow == None)
	{
		return;
	}
	uint16_t title_height, border_width;
	uint32_t flags[CWF_WORDS];
	// The fields lie at byte offsets inside the packet, so they are copied out instead of being
	// read through cast pointers.
	memcpy(&title_height, (const char *)body + CWP_TITLE_HEIGHT, sizeof(title_height));
	memcpy(&border_width, (const char *)body + CWP_BORDER_WIDTH, sizeof(border_width));
	memcpy(flags, (const char *)body + CWP_FLAGS, sizeof(flags));
	// All four sides start afresh, so title heights do not add up over packets. With border 5,
	// title height 20 and direction 0, the top becomes 25 and the others 5.
	button_lborder = button_rborder = button_tborder = button_bborder = border_width;
	switch (cwf_get(flags, CWF_TITLE_DIR))
	{
	case 0:
		button_tborder += title_height;
		break;
	case 1:
		button_rborder += title_height;
		break;
	case 2:
		button_bborder += title_height;
		break;
	default:
		button_lborder += title_height;
		break;
	}
}

void handle_property_change(unsigned long *body)
{
	unsigned long kind = body[0], value = body[1];
	Window w = (Window)body[2];
	if (kind == PROPERTY_KIND_BACKGROUND)
	{
		// A swallowed bar listens for notices naming its own window; a free one for those with
		// window 0.
		bool mine = swallowed ? w == MyWindow : w == 0;
		int cs = UberButton->c->colorset;
		if (mine && cs >= 0 && is_parent_relative(cs))
		{
			update_root_transparency(nullptr);
		}
		return;
	}
	if (kind != PROPERTY_KIND_SWALLOWED || w != MyWindow)
	{
		return;
	}
	swallowed = (int)value;
	unsigned long holder = 0;
	// The holder's id comes as decimal text. When the bar has been released or the text is
	// unreadable, it counts as no holder.
	if (!swallowed || sscanf(text_of(body), "%lu", &holder) != 1)
	{
		holder = 0;
	}
	swallower_win = (Window)holder;
	button_info *u = UberButton, *b;
	int i = -1;
	// Held windows are told as well, because the window that finally contains them has changed
	// with the bar's own state.
	while (NextButton(&u, &b, &i, 0))
	{
		Window held = SwallowedWindow(b);
		if ((b->swallow & SWALLOW_STATE) != 3 || held == None)
		{
			continue;
		}
		char cmd[128];
		// Names the bar's holder if it is known, else the bar itself. Even two 20-digit ids leave
		// the text near 60 characters, well within the buffer.
		snprintf(cmd, sizeof(cmd), "PropertyChange %u %u %lu %lu", 2u, 1u, (unsigned long)held,
			(unsigned long)(swallowed && swallower_win ? swallower_win : MyWindow));
		SendText(fd, cmd, 0);
	}
}

} // namespace

// Adds the module's name in front but no line end, so callers put that in the format.
void show_error(const char *format, ...)
{
	if (silent)
	{
		return;
	}
	fprintf(stderr, "%s: ", MyName);
	va_list args;
	va_start(args, format);
	vfprintf(stderr, format, args);
	va_end(args);
}

// Accepts three forms: +column+row, a number counted from 0, or a name that starts with a letter.
// On success *line is moved to the text after the id; on every failure it becomes null along with
// the result.
button_info *parse_button_id(char **line)
{
	char *rest = nullptr;
	char *word = PeekToken(*line, &rest);
	if (!word)
	{
		show_error("No button id specified\n");
		*line = nullptr;
		return nullptr;
	}
	std::string id = word;
	// The text after the id starts one white-space character after it: the rest the tokeniser
	// gives has all the blanks skipped, so step back to the end of the word first.
	char *end = rest;
	// With three blanks after the id, this goes back to the first and the step below skips just
	// that one, so two stay in the text.
	while (end && end > *line && isspace((unsigned char)end[-1]))
	{
		end--;
	}
	*line = end && *end ? end + 1 : end;
	button_info *found = nullptr;
	unsigned char c0 = (unsigned char)id[0];
	if (c0 == '+')
	{
		int column = 0, row = 0;
		char sign1 = 0, sign2 = 0;
		int consumed = 0;
		// %n gives the characters read and is not part of the count of 4. Comparing it with the
		// length refuses trailing text, as in "+1+2x".
		if (sscanf(id.c_str(), "%c%d%c%d%n", &sign1, &column, &sign2, &row, &consumed) != 4 || sign2 != '+' ||
			(size_t)consumed != id.size())
		{
			show_error("Illegal button position '%s'\n", id.c_str());
			*line = nullptr;
			return nullptr;
		}
		// %d also reads a sign, so "+1+-2" passes the test above and is caught here.
		if (column < 0 || row < 0)
		{
			show_error("Button column/row must not be negative\n");
			*line = nullptr;
			return nullptr;
		}
		// The row goes first here, the reverse of the order in the id.
		found = get_xy_button(UberButton, row, column);
		if (!found)
		{
			show_error("Button at column %d row %d not found\n", column, row);
		}
	}
	else if (isdigit(c0))
	{
		int n = atoi(id.c_str());
		button_info *u = UberButton, *b;
		int i = -1, k = 0;
		while (NextButton(&u, &b, &i, 0))
		{
			// Counts in the order of NextButton's walk, across containers, and not by the n that
			// NumberButtons assigns.
			if (k++ == n)
			{
				found = b;
				break;
			}
		}
		if (!found)
		{
			show_error("Button number %d not found\n", n);
		}
	}
	else if (isalpha(c0))
	{
		button_info *u = UberButton, *b;
		int i = -1;
		while (NextButton(&u, &b, &i, 0))
		{
			// Case does not matter, and with duplicate ids the first button in the walk wins.
			if (b->flags.b_Id && b->id && strcasecmp(b->id, id.c_str()) == 0)
			{
				found = b;
				break;
			}
		}
		if (!found)
		{
			show_error("Button id '%s' does not exist\n", id.c_str());
		}
	}
	else
	{
		show_error("Invalid button id '%s' specified\n", id.c_str());
	}
	if (!found)
	{
		*line = nullptr;
	}
	return found;
}

// The caller frees the result and must allow for null. Colours the button does not set itself
// default to black and gray.
char *expand_button_vars(button_info *b, char *line)
{
	rectangle r;
	get_button_root_geometry(&r, b);
	char *fore = b->flags.b_Fore ? b->fore : (char *)"black";
	char *back = b->flags.b_Back ? b->back : (char *)"gray";
	return module_expand_action(Dpy, screen, line, &r, fore, back);
}

// The form is an optional Silent, an action, a button id and the action's own text. "Silent
// PressButton 0 3" mutes errors, then presses mouse button 3 on the first button.
void parse_message_line(char *line)
{
	// Reset for each command, so an earlier Silent does not mute this one.
	silent = 0;
	char *rest = nullptr;
	int k;
	for (;;)
	{
		k = GetTokenIndex(line, actions, -1, &rest);
		if (k < 0)
		{
			show_error("Message not understood: %s\n", line);
			return;
		}
		if (k != 0)
		{
			break;
		}
		// The loop then reads the next word as the action, so a repeated Silent does no harm.
		silent = 1;
		line = rest;
		while (isspace((unsigned char)*line))
		{
			line++;
		}
	}
	char *after = rest;
	button_info *b = parse_button_id(&after);
	if (!b)
	{
		return;
	}
	switch (k)
	{
	case 1:
		change_button(b, after);
		break;
	case 2: {
		// Nothing may follow the id, in which case an empty text is expanded.
		char *command = expand_button_vars(b, after ? after : (char *)"");
		if (command)
		{
			SendText(fd, command, 0);
			free(command);
		}
		break;
	}
	case 3:
		press_button(b, after);
		break;
	default:
		break;
	}
}

void recursive_change_colorset(button_info *c, int cs, XEvent *event)
{
	(void)c;
	(void)event;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 1))
	{
		// A button also depends on the colorsets of the containers around it, so these count as
		// well.
		if (!uses_colorset(b, [cs](int n) { return n == cs; }))
		{
			continue;
		}
		if (!b->flags.b_Swallow)
		{
			RedrawButton(b, 2, nullptr);
		}
		else if (holds_window(b))
		{
			RedrawButton(b, 2, nullptr);
			// The held window itself is repainted only if the button has its own colorset and the
			// window is not a module.
			if (b->flags.b_Colorset && !(b->swallow & SWALLOW_MODULE))
			{
				change_swallowed_window_colorset(b, 1);
			}
		}
	}
}

// When the bar's own colorset changes, its window is repainted and held windows that depend on it
// follow; for any other colorset only the buttons that use it are redrawn.
void change_colorset(int cs, XEvent *event)
{
	container_info *root = UberButton->c;
	if (!(root->flags.b_Colorset && cs == root->colorset))
	{
		recursive_change_colorset(UberButton, cs, event);
		return;
	}
	SetWindowBackground(Dpy, MyWindow, root->width, root->height, cs_of(cs), Pdepth, NormalGC, True);
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (!holds_window(b))
		{
			continue;
		}
		if (b->swallow & SWALLOW_MODULE)
		{
			// The module is told over another channel than the X requests, so the server must have
			// processed the new background before the notice goes out.
			XSync(Dpy, False);
			send_bg_change_to_module(b, event);
		}
		else if (b->colorset >= 0 && is_parent_relative(b->colorset) && !buttonBackgroundButton(b->parent, nullptr))
		{
			change_swallowed_window_colorset(b, 1);
		}
	}
}

void update_root_transparency(XEvent *event)
{
	container_info *root = UberButton->c;
	int cs = root->colorset;
	bool transparent = cs >= 0 && is_transparent(cs);
	button_info *u = UberButton, *b;
	int i = -1;
	if (transparent)
	{
		SetWindowBackground(Dpy, MyWindow, root->width, root->height, cs_of(cs), Pdepth, NormalGC, True);
	}
	else
	{
		while (NextButton(&u, &b, &i, 1))
		{
			if (uses_colorset(b, is_root_transparent))
			{
				RedrawButton(b, 2, nullptr);
			}
		}
	}
	// The walk above may have used up both variables, so the second one must start again from the
	// root.
	u = UberButton;
	i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (!holds_window(b))
		{
			continue;
		}
		if (b->swallow & SWALLOW_MODULE)
		{
			// If the bar is not transparent, its own background has not changed and modules need
			// no notice.
			if (transparent)
			{
				XSync(Dpy, False);
				send_bg_change_to_module(b, event);
			}
		}
		else if (b->flags.b_Colorset && b->colorset >= 0 && is_transparent(b->colorset))
		{
			change_swallowed_window_colorset(b, 1);
		}
	}
}

// Without an event the notice goes as text through the window manager; with one, a copy of it is
// sent straight to the held window.
void send_bg_change_to_module(button_info *b, XEvent *event)
{
	if (!event)
	{
		char cmd[96];
		snprintf(cmd, sizeof(cmd), "PropertyChange %u %u %lu", 1u, 0u, (unsigned long)b->IconWin);
		SendText(fd, cmd, 0);
		return;
	}
	// The held module learns its place on the screen as if it had been configured there itself.
	int x, y, px, py, f;
	buttonInfo(b, &x, &y, &px, &py, &f);
	// Changes go into a copy, so the caller's event keeps its own values.
	XEvent e = *event;
	// Bar position plus the button's offset in the bar: 100 + 20 puts the window at 120.
	e.xconfigure.x = UberButton->x + x;
	e.xconfigure.y = UberButton->y + y;
	e.xconfigure.width = b->icon_w;
	e.xconfigure.height = b->icon_h;
	e.xconfigure.window = b->IconWin;
	TSendEvent(Dpy, b->IconWin, False, NoEventMask, &e);
}

// Children of the same size cover the window completely, so they get the background too, or the
// change would stay hidden.
void change_swallowed_window_colorset(button_info *b, int do_clear)
{
	Window w = SwallowedWindow(b);
	Window *children = nullptr;
	int n = GetEqualSizeChildren(Dpy, w, (int)Pdepth, XVisualIDFromVisual(Pvisual), Pcmap, &children);
	colorset_t *c = cs_of(b->colorset);
	SetWindowBackground(Dpy, w, buttonWidth(b), buttonHeight(b), c, Pdepth, NormalGC, do_clear);
	for (int k = n - 1; k >= 0; k--)
	{
		SetWindowBackground(Dpy, children[k], buttonWidth(b), buttonHeight(b), c, Pdepth, NormalGC, do_clear);
	}
	if (children)
	{
		XFree(children);
	}
}

void handle_config_info_packet(unsigned long *body)
{
	char *text = text_of(body);
	char *rest = nullptr;
	char *word = PeekToken(text, &rest);
	if (!word)
	{
		return;
	}
	if (strcasecmp(word, "Colorset") == 0)
	{
		// The table entry must be loaded before change_colorset, which paints from it.
		int n = LoadColorset(rest);
		change_colorset(n, nullptr);
	}
	else if (strcasecmp(word, "XineramaConfig") == 0)
	{
		TScreenConfigureModule(rest);
	}
}

void process_message(unsigned long type, unsigned long *body)
{
	switch (type)
	{
	case M_NEW_DESK: {
		// Going through a signed type keeps negative values: a body word with all bits set becomes
		// -1.
		new_desk = (int)(long)body[0];
		button_info *u = UberButton, *b;
		int i = -1;
		while (NextButton(&u, &b, &i, 1))
		{
			RedrawButton(b, 3, nullptr);
		}
		break;
	}
	case M_WINDOW_NAME:
	case M_RES_CLASS:
	case M_RES_NAME:
		CheckForHangon(body);
		break;
	case M_END_WINDOWLIST:
		// Waits for the end of the window list, so windows that already exist have had their names
		// checked before programs are started.
		SpawnSome();
		break;
	case M_MAP:
		swallow(body);
		break;
	case M_CONFIG_INFO:
		handle_config_info_packet(body);
		break;
	case M_STRING:
		parse_message_line(text_of(body));
		break;
	case M_ADD_WINDOW:
	case M_CONFIGURE_WINDOW:
		take_frame_borders(body);
		break;
	default:
		// The extended types are compared in their sign-extended form.
		if ((unsigned long)(long)(int)type == (unsigned long)(long)(int)MX_PROPERTY_CHANGE)
		{
			// Where a long has 64 bits, 0x80000001 and 0xffffffff80000001 count as the same type
			// in this test.
			handle_property_change(body);
		}
		break;
	}
}
