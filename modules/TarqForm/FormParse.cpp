// Form module: the description language: keyword tables, string scanners, items, lines, drawing tables and data files.
#include <algorithm>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/cursorfont.h>

#include "ColorUtils.h"
#include "Colorset.h"
#include "CursorNames.h"
#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TScreen.h"
#include "envvar.h"

#include "TarqForm.h"

namespace {

// The widest window the X protocol can make, in pixels.
constexpr int MAX_WINDOW_WIDTH = 32767;

char *skip_space(char *s)
{
	while (*s && isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

// The rest after the first word and the white space that follows it.
char *skip_word(char *s)
{
	while (*s && !isspace((unsigned char)*s))
	{
		s++;
	}
	return skip_space(s);
}

// Gives the index into font_names, which must agree with the numbers that the font keywords pass
// to set_font. Types not listed use the general font, 0.
int font_index_of(int type)
{
	switch (type)
	{
	case I_TIMEOUT:
		return 3;
	case I_INPUT:
		return 1;
	case I_CHOICE:
	case I_BUTTON:
		return 2;
	default:
		return 0;
	}
}

TlocaleFont *font_of(Item *it)
{
	return it->dt_ptr ? it->dt_ptr->dt_Tfont : nullptr;
}

int font_height(Item *it)
{
	TlocaleFont *f = font_of(it);
	return f ? f->height : 0;
}

// Affects items parsed from now on, as AssignDrawTable copies the name into the drawing table of
// an item. The copying helper allocates the string, so it is freed here.
void set_font(int i, char *arg)
{
	char *name = nullptr;
	CopyStringWithQuotes(&name, arg);
	font_names[i] = name ? name : "";
	free(name);
}

void set_color_name(int i, char *arg)
{
	char *name = nullptr;
	CopyString(&name, arg);
	color_names[i] = name ? name : "";
	free(name);
}

// Does nothing without a display or a name. The used flag records that a pixel was chosen;
// OpenWindows tests it for p_c[1], which otherwise gets the form's background.
void color_arg(Ptr_color *pc, char *arg)
{
	char *name = nullptr;
	CopyString(&name, arg);
	if (name != nullptr && *name != '\0' && dpy != nullptr)
	{
		pc->pointer_color.pixel = GetColor(name);
		pc->used = 1;
	}
	free(name);
}

// Slot 0 is the input cursor, 1 the button cursor and 2 the one for ButtonInPointer. A slot filled
// here keeps OpenWindows from creating its default. An unknown name is reported and leaves the
// slot as it was.
void cursor_arg(int slot, char *arg, const char *keyword)
{
	char *name = nullptr;
	CopyString(&name, arg);
	int index = tarqCursorNameToIndex(name ? name : "");
	if (index < 0)
	{
		fprintf(stderr, "%s: invalid cursor name %s\n", keyword, name ? name : "");
	}
	else if (dpy != nullptr)
	{
		cur_form.pointer[slot] = XCreateFontCursor(dpy, (unsigned)index);
	}
	free(name);
}

void ct_ActivateOnPress(char *cp)
{
	std::string arg = cp;
	while (!arg.empty() && isspace((unsigned char)arg.back()))
	{
		arg.pop_back();
	}
	// The longest accepted word, "false", has 5 characters. An empty argument passes this test and
	// counts as on.
	if (arg.size() >= 6)
	{
		fprintf(stderr, "%s: arg for ActivateOnPress (%s) too long\n", MyName, arg.c_str());
		return;
	}
	std::string clean;
	for (char c : arg)
	{
		if (c != ' ')
		{
			clean += (char)tolower((unsigned char)c);
		}
	}
	if (clean == "on" || clean == "true" || clean == "1" || clean.empty())
	{
		cur_form.activate_on_press = 1;
	}
	else if (clean == "off" || clean == "false" || clean == "0")
	{
		cur_form.activate_on_press = 0;
	}
	else
	{
		fprintf(stderr, "%s: arg for ActivateOnPress (%s/%s) invalid\n", MyName, clean.c_str(), arg.c_str());
	}
}

void ct_Back(char *cp)
{
	set_color_name(0, cp);
	// In state 'd' the colour also becomes the background of the form itself. After that the state
	// is 's', or 'u' once an item has been painted on the frame, and a further Back changes just
	// the colour for items that follow.
	if (bg_state == 'd')
	{
		screen_background_color = color_names[0];
		bg_state = 's';
	}
	colorset = -1;
}

void ct_Button(char *cp)
{
	Item *it = AddItem();
	it->type = I_BUTTON;
	if (strncasecmp(cp, "restart", 7) == 0)
	{
		it->key = IB_RESTART;
	}
	else if (strncasecmp(cp, "quit", 4) == 0)
	{
		it->key = IB_QUIT;
	}
	else
	{
		it->key = IB_CONTINUE;
	}
	cp = skip_word(cp);
	if (*cp == '"')
	{
		// The label's raw extent: up to the closing quote, a backslash taking the next character.
		char *p = cp + 1;
		while (*p && *p != '"' && *p != '\n')
		{
			if (*p == '\\' && p[1])
			{
				p++;
			}
			p++;
		}
		it->text = CopyQuotedString(cp + 1);
		cp = skip_space(*p ? p + 1 : p);
	}
	it->len = (int)it->text.size();
	it->keypress = -1;
	// "^M" gives 77 - 64 = 13, the control character, and "F3" gives 3 + 256 = 259. Function keys
	// start above the range of a byte, so the two kinds cannot collide; -1 stands for no key.
	if (cp[0] == '^' && cp[1])
	{
		it->keypress = (unsigned char)cp[1] - 64;
	}
	else if (cp[0] == 'F' && isdigit((unsigned char)cp[1]))
	{
		it->keypress = atoi(cp + 1) + 256;
	}
	AssignDrawTable(it);
	it->size_x = ItemTextWidth(it, it->text.data(), it->len) + 12;
	it->size_y = font_height(it) + 12;
	AddToLine(it);
	cur_button = it;
}

void ct_ButtonFont(char *cp)
{
	set_font(2, cp);
}

void ct_ButtonInPointer(char *cp)
{
	cursor_arg(2, cp, "ButtonInPointer");
}

void ct_ButtonInPointerBack(char *cp)
{
	color_arg(&cur_form.p_c[5], cp);
}

void ct_ButtonInPointerFore(char *cp)
{
	color_arg(&cur_form.p_c[4], cp);
}

void ct_ButtonPointer(char *cp)
{
	cursor_arg(1, cp, "ButtonPointer");
}

void ct_ButtonPointerBack(char *cp)
{
	color_arg(&cur_form.p_c[3], cp);
}

void ct_ButtonPointerFore(char *cp)
{
	color_arg(&cur_form.p_c[2], cp);
}

// Expects a name, a value, on or off, and a quoted label. The choice joins the latest selection,
// and that is checked before AddItem so that a stray choice leaves no item in the list.
void ct_Choice(char *cp)
{
	if (cur_sel == nullptr)
	{
		fprintf(stderr, "%s: Need selection for choice %s\n", MyName, cp);
		return;
	}
	Item *it = AddItem();
	it->type = I_CHOICE;
	it->name = CopySolidString(cp);
	cp = skip_word(cp);
	it->value = CopySolidString(cp);
	cp = skip_word(cp);
	it->init_on = strncasecmp(cp, "on", 2) == 0 ? 1 : 0;
	cp = skip_word(cp);
	if (*cp == '"')
	{
		it->text = CopyQuotedString(cp + 1);
	}
	it->n = (int)it->text.size();
	it->sel = cur_sel;
	cur_sel->choices.push_back(it);
	cur_sel->n = (int)cur_sel->choices.size();
	AssignDrawTable(it);
	// Must match the drawing code. With a font height of 14 the mark is 20 pixels square, the
	// label starts at 20 + 3 = 23, and the width is the label plus 26, which leaves 3 pixels at
	// the right.
	it->size_y = font_height(it) + 6;
	it->size_x = ItemTextWidth(it, it->text.data(), it->n) + font_height(it) + 12;
	AddToLine(it);
	// The label lies on the frame, so a later Back must not recolour the form any more. Inputs and
	// buttons have windows of their own and leave the state alone.
	bg_state = 'u';
}

void ct_Colorset(char *cp)
{
	int n;
	if (sscanf(cp, "%d", &n) == 1 && n >= 0)
	{
		colorset = UseColorset(n);
	}
}

// Adds to the button parsed last, as ct_Button stores it in cur_button. Until the first button,
// commands go to whatever cur_button was set to beforehand.
void ct_Command(char *cp)
{
	char *text = nullptr;
	CopyString(&text, cp);
	cur_button->commands.push_back(text ? text : "");
	cur_button->n = (int)cur_button->commands.size();
	free(text);
}

void ct_Font(char *cp)
{
	set_font(0, cp);
}

void ct_Fore(char *cp)
{
	set_color_name(1, cp);
	colorset = -1;
}

// Uses the position alone: the width and height are parsed but dropped, because LayoutForm
// computes the size. An axis that is not given stays at 0.
void ct_Geometry(char *cp)
{
	cur_form.gx = cur_form.gy = 0;
	cur_form.xneg = cur_form.yneg = 0;
	cp = skip_space(cp);
	int x = 0, y = 0;
	unsigned w = 0, h = 0;
	int flags = TScreenParseGeometry(cp, &x, &y, &w, &h);
	if (flags & XValue)
	{
		cur_form.have_geom = 1;
		cur_form.gx = x;
		cur_form.xneg = (flags & XNegative) ? 1 : 0;
	}
	if (flags & YValue)
	{
		cur_form.have_geom = 1;
		cur_form.gy = y;
		cur_form.yneg = (flags & YNegative) ? 1 : 0;
	}
}

void ct_GrabServer(char *)
{
	cur_form.grab_server = 1;
}

void ct_Input(char *cp)
{
	Item *it = AddItem();
	it->type = I_INPUT;
	it->name = CopySolidString(cp);
	cp = skip_word(cp);
	it->size = 0;
	ScanInteger(cp, 10, &it->size);
	if (it->size < 0)
	{
		it->size = 0;
	}
	cp = skip_word(cp);
	if (*cp == '"')
	{
		it->init_value = CopyQuotedString(cp + 1);
	}
	AssignDrawTable(it);
	TlocaleFont *f = font_of(it);
	// the field and its margins stay as wide as a window can be
	const int char_width = (f && f->max_char_width > 0) ? f->max_char_width : 1;
	// With characters 10 pixels wide this allows 32755 / 10 = 3275 of them.
	const int widest = (MAX_WINDOW_WIDTH - 12) / char_width;
	if (it->size > widest)
	{
		fprintf(stderr, "%s: Input %s: a field of %d characters is wider than a window, %d used\n", MyName,
			it->name.c_str(), it->size, widest);
		it->size = widest;
	}
	it->blanks.assign((size_t)it->size, ' ');
	it->size_x = (f ? f->max_char_width : 0) * it->size + 12;
	it->size_y = font_height(it) + 15;
	// The inputs form a ring in the order they are parsed. During parsing cur_input is the last
	// one, so a new input goes between it and first_input: after A and B, C gets B as previous and
	// A as next.
	if (cur_form.first_input == nullptr)
	{
		cur_form.first_input = it;
		it->next_input = it->prev_input = it;
	}
	else
	{
		Item *prev = cur_form.cur_input;
		it->prev_input = prev;
		it->next_input = cur_form.first_input;
		prev->next_input = it;
		cur_form.first_input->prev_input = it;
	}
	cur_form.cur_input = it;
	AddToLine(it);
}

void ct_InputFont(char *cp)
{
	set_font(1, cp);
}

void ct_InputPointer(char *cp)
{
	cursor_arg(0, cp, "InputPointer");
}

void ct_InputPointerBack(char *cp)
{
	color_arg(&cur_form.p_c[1], cp);
}

void ct_InputPointerFore(char *cp)
{
	color_arg(&cur_form.p_c[0], cp);
}

void ct_ItemBack(char *cp)
{
	set_color_name(2, cp);
	itemcolorset = -1;
}

void ct_ItemColorset(char *cp)
{
	int n;
	if (sscanf(cp, "%d", &n) == 1 && n >= 0)
	{
		itemcolorset = UseColorset(n);
	}
}

void ct_ItemFore(char *cp)
{
	set_color_name(3, cp);
	itemcolorset = -1;
}

void ct_Line(char *cp)
{
	Line *l = new Line();
	// Linking back to root_line keeps the list circular. LayoutForm and PutDataInForm walk until
	// they meet root_line again and would run into a null pointer otherwise.
	l->next = &root_line;
	cur_line->next = l;
	cur_line = l;
	if (strncasecmp(cp, "left", 4) == 0)
	{
		l->justify = L_LEFT;
	}
	else if (strncasecmp(cp, "right", 5) == 0)
	{
		l->justify = L_RIGHT;
	}
	else if (strncasecmp(cp, "center", 6) == 0)
	{
		l->justify = L_CENTER;
	}
	else
	{
		l->justify = L_LEFTRIGHT;
	}
}

void ct_Message(char *)
{
	Item *it = AddItem();
	it->type = I_TEXT;
	it->name = "TarqMessage";
	it->n = 80;
	AssignDrawTable(it);
	static const char sample[] = "A mix of chars. MM20";
	// The width of 80 characters is estimated as four times that of a 20 character sample, plus a
	// margin of 6.
	it->size_x = ItemTextWidth(it, sample, 20) * 4 + 6;
	it->size_y = font_height(it) + cur_form.padVText;
	it->value.assign(80, ' ');
	cur_form.last_error = it;
	AddToLine(it);
	bg_state = 'u';
}

void ct_padVText(char *cp)
{
	cur_form.padVText = atoi(cp);
}

// One number of a Position line, read without wrapping and held to X's coordinate range (0 when there is none).
static int position_number(const char *cp)
{
	int v = 0;
	ScanInteger(cp, 10, &v);
	return std::clamp(v, PARSE_X_COORD_MIN, PARSE_X_COORD_MAX);
}

void ct_Position(char *cp)
{
	cur_form.have_geom = 1;
	cur_form.xneg = cur_form.yneg = 0;
	cur_form.gx = position_number(cp);
	if (cur_form.gx < 0)
	{
		cur_form.xneg = 1;
		cur_form.gx = -cur_form.gx - 1;
	}
	cp = skip_word(cp);
	cur_form.gy = position_number(cp);
	if (cur_form.gy < 0)
	{
		cur_form.yneg = 1;
		cur_form.gy = -cur_form.gy - 1;
	}
}

// Keeps the first character of the argument, or NUL if there is none. The keyword is in def_table
// alone, so a form description cannot use it.
void ct_Read(char *cp)
{
	endDefaultsRead = *cp;
}

// A selection is never drawn: it gets no drawing table and joins no row, so code walking the item
// list must expect an item without dt_ptr. It collects the choices that follow it.
void ct_Selection(char *cp)
{
	Item *it = AddItem();
	it->type = I_SELECT;
	it->name = CopySolidString(cp);
	cp = skip_word(cp);
	it->key = strncasecmp(cp, "multiple", 8) == 0 ? IS_MULTIPLE : IS_SINGLE;
	cur_sel = it;
}

void ct_Text(char *cp)
{
	Item *it = AddItem();
	it->type = I_TEXT;
	if (*cp == '"')
	{
		it->value = CopyQuotedString(cp + 1);
	}
	it->n = (int)it->value.size();
	AssignDrawTable(it);
	it->size_x = ItemTextWidth(it, it->value.data(), it->n) + 6;
	it->size_y = font_height(it) + cur_form.padVText;
	AddToLine(it);
	bg_state = 'u';
}

void ct_Timeout(char *cp)
{
	if (timer != nullptr)
	{
		fprintf(stderr, "Only one timeout per form allowed, skipped %s.\n", cp);
		return;
	}
	int secs = atoi(cp);
	// Seconds are held to 0 through 99999, so a negative number counts as 0.
	secs = secs < 0 ? 0 : (secs > 99999 ? 99999 : secs);
	cp = skip_word(cp);
	std::string command;
	bool have_command = false;
	if (*cp == '"')
	{
		command = CopyQuotedString(cp + 1);
		char *p = cp + 1;
		while (*p && *p != '"' && *p != '\n')
		{
			if (*p == '\\' && p[1])
			{
				p++;
			}
			p++;
		}
		cp = skip_space(*p ? p + 1 : p);
		have_command = true;
	}
	else if (*cp)
	{
		command = CopySolidString(cp);
		cp = skip_word(cp);
		have_command = true;
	}
	// A command and a further argument are both required. The item is created after this check, so
	// a rejected line leaves no item behind and timer stays null for a later Timeout.
	if (!have_command || *cp == '\0')
	{
		fprintf(stderr, "Improper arguments specified for TarqForm Timeout.\n");
		return;
	}
	std::string text;
	if (*cp == '"')
	{
		text = CopyQuotedString(cp + 1);
	}
	Item *it = AddItem();
	it->type = I_TIMEOUT;
	it->timeleft = secs;
	it->command = command;
	it->text = text;
	it->len = (int)text.size();
	AssignDrawTable(it);
	it->size_x = ItemTextWidth(it, it->text.data(), it->len) + 6;
	it->size_y = font_height(it) + cur_form.padVText;
	AddToLine(it);
	timer = it;
	bg_state = 'u';
}

void ct_TimeoutFont(char *cp)
{
	set_font(3, cp);
}

// An argument without quotes gives an empty title but still sets have_title, so OpenWindows then
// uses the empty title instead of MyName.
void ct_Title(char *cp)
{
	cur_form.title = *cp == '"' ? CopyQuotedString(cp + 1) : "";
	cur_form.have_title = true;
}

// Records the request; the file is read later, when MassageConfig finds file_to_read set. Clearing
// that name when the second argument is missing cancels the request.
void ct_UseData(char *cp)
{
	cur_form.file_to_read = CopySolidString(cp);
	if (cur_form.file_to_read.empty())
	{
		fprintf(stderr, "UseData command missing first arg, File to read\n");
		return;
	}
	cp = skip_word(cp);
	cur_form.leading = CopySolidString(cp);
	if (cur_form.leading.empty())
	{
		fprintf(stderr, "UseData command missing second arg, Leading\n");
		cur_form.file_to_read.clear();
	}
}

void ct_WarpPointer(char *)
{
	cur_form.warp_pointer = 1;
}

} // namespace

// Rows are in alphabetical order without regard to case, and a new keyword should keep to it.
// Several names are prefixes of others, such as Button and ButtonFont.
const CommandTable ct_table[] = {
	{"ActivateOnPress", ct_ActivateOnPress},
	{"Back", ct_Back},
	{"Button", ct_Button},
	{"ButtonFont", ct_ButtonFont},
	{"ButtonInPointer", ct_ButtonInPointer},
	{"ButtonInPointerBack", ct_ButtonInPointerBack},
	{"ButtonInPointerFore", ct_ButtonInPointerFore},
	{"ButtonPointer", ct_ButtonPointer},
	{"ButtonPointerBack", ct_ButtonPointerBack},
	{"ButtonPointerFore", ct_ButtonPointerFore},
	{"Choice", ct_Choice},
	{"Colorset", ct_Colorset},
	{"Command", ct_Command},
	{"Font", ct_Font},
	{"Fore", ct_Fore},
	{"Geometry", ct_Geometry},
	{"GrabServer", ct_GrabServer},
	{"Input", ct_Input},
	{"InputFont", ct_InputFont},
	{"InputPointer", ct_InputPointer},
	{"InputPointerBack", ct_InputPointerBack},
	{"InputPointerFore", ct_InputPointerFore},
	{"ItemBack", ct_ItemBack},
	{"ItemColorset", ct_ItemColorset},
	{"ItemFore", ct_ItemFore},
	{"Line", ct_Line},
	{"Message", ct_Message},
	{"PadVText", ct_padVText},
	{"Position", ct_Position},
	{"Selection", ct_Selection},
	{"Text", ct_Text},
	{"Timeout", ct_Timeout},
	{"TimeoutFont", ct_TimeoutFont},
	{"Title", ct_Title},
	{"UseData", ct_UseData},
	{"WarpPointer", ct_WarpPointer},
};
const int ct_table_size = (int)(sizeof(ct_table) / sizeof(ct_table[0]));

// The subset allowed as defaults: looks and behaviour, but nothing that creates items or rows.
// Read is found here only. The order is alphabetical as in ct_table.
const CommandTable def_table[] = {
	{"ActivateOnPress", ct_ActivateOnPress},
	{"Back", ct_Back},
	{"ButtonFont", ct_ButtonFont},
	{"ButtonInPointer", ct_ButtonInPointer},
	{"ButtonInPointerBack", ct_ButtonInPointerBack},
	{"ButtonInPointerFore", ct_ButtonInPointerFore},
	{"ButtonPointer", ct_ButtonPointer},
	{"ButtonPointerBack", ct_ButtonPointerBack},
	{"ButtonPointerFore", ct_ButtonPointerFore},
	{"Colorset", ct_Colorset},
	{"Font", ct_Font},
	{"Fore", ct_Fore},
	{"InputFont", ct_InputFont},
	{"InputPointer", ct_InputPointer},
	{"InputPointerBack", ct_InputPointerBack},
	{"InputPointerFore", ct_InputPointerFore},
	{"ItemBack", ct_ItemBack},
	{"ItemColorset", ct_ItemColorset},
	{"ItemFore", ct_ItemFore},
	{"Read", ct_Read},
	{"TimeoutFont", ct_TimeoutFont},
};
const int def_table_size = (int)(sizeof(def_table) / sizeof(def_table[0]));

// Expects text just after the opening quote and stops at the closing quote, a newline or the end.
// A backslash is dropped and the next character taken as it is, so a\"b" gives a"b.
std::string CopyQuotedString(const char *text)
{
	std::string out;
	for (const char *p = text; *p && *p != '"' && *p != '\n'; p++)
	{
		if (*p == '\\' && p[1])
		{
			p++;
		}
		out += *p;
	}
	return out;
}

// Unlike CopyQuotedString this keeps the backslash, together with the character after it, so an
// escaped space does not end the word. Leading white space gives an empty string.
std::string CopySolidString(const char *text)
{
	std::string out;
	for (const char *p = text; *p && !isspace((unsigned char)*p); p++)
	{
		if (*p == '\\' && p[1])
		{
			out += *p++;
		}
		out += *p;
	}
	return out;
}

// Returns text itself when expansion is off, otherwise a pointer into the shared expand_buffer,
// which is valid until the next call. At least 200 bytes are kept free for growth: a text of 1900
// does not fit a buffer of 2000 by that rule, so it becomes 3900.
char *FormVarsCheck(char *text)
{
	if (cur_form.have_env_var != 'y')
	{
		return text;
	}
	size_t l = strlen(text);
	// The text may already lie in expand_buffer, which assign would overwrite, so it is copied
	// first.
	std::string copy = text;
	if (cur_form.expand_buffer.size() < l + 200)
	{
		cur_form.expand_buffer.assign(l + 2000, '\0');
	}
	memcpy(&cur_form.expand_buffer[0], copy.c_str(), l + 1);
	envExpand(&cur_form.expand_buffer[0], (int)cur_form.expand_buffer.size());
	return &cur_form.expand_buffer[0];
}

// Appends in parse order, with item as the tail. The tail is used whenever root_item_ptr is set,
// so the two globals have to be reset together.
Item *AddItem()
{
	Item *it = new Item();
	if (root_item_ptr == nullptr)
	{
		root_item_ptr = it;
	}
	else
	{
		item->next = it;
	}
	item = it;
	return it;
}

// The row takes the sum of the widths and the largest height at this moment, so size_x and size_y
// of the item must be final before the call.
void AddToLine(Item *it)
{
	cur_line->items.push_back(it);
	cur_line->n = (int)cur_line->items.size();
	cur_line->size_x += it->size_x;
	if (cur_line->size_y < it->size_y)
	{
		cur_line->size_y = it->size_y;
	}
}

// Items with the same font and the same four colour names, ignoring case, share one table and thus
// its GCs. The type must be set before the call, as it selects the font, and text can be measured
// only afterwards. GCs are not made here, because the frame may not exist yet; CheckAlloc does
// that.
void AssignDrawTable(Item *it)
{
	const std::string &font = font_names[font_index_of(it->type)];
	DrawTable *last = nullptr;
	for (DrawTable *dt = cur_form.roots_dt; dt; dt = dt->dt_next)
	{
		bool same = strcasecmp(dt->dt_font_name.c_str(), font.c_str()) == 0;
		for (int i = 0; same && i < 4; i++)
		{
			same = strcasecmp(dt->dt_color_names[i].c_str(), color_names[i].c_str()) == 0;
		}
		if (same)
		{
			it->dt_ptr = dt;
			return;
		}
		last = dt;
	}
	DrawTable *dt = new DrawTable();
	dt->dt_font_name = font;
	for (int i = 0; i < 4; i++)
	{
		dt->dt_color_names[i] = color_names[i];
	}
	if (dpy != nullptr)
	{
		dt->dt_Tfont = TlocaleLoadFont(dpy, &dt->dt_font_name[0], MyName);
		TlocaleAllocateWinString(&dt->dt_Tstr);
	}
	if (last)
	{
		last->dt_next = dt;
	}
	else
	{
		cur_form.roots_dt = dt;
	}
	it->dt_ptr = dt;
}

// Without a font, as when parsing has no display, widths are 0 and sizes consist of margins alone.
int ItemTextWidth(Item *it, const char *s, int len)
{
	TlocaleFont *f = font_of(it);
	if (f == nullptr || len <= 0)
	{
		return 0;
	}
	return TlocaleTextWidth(f, const_cast<char *>(s), len);
}

// Handles one configuration line, which it changes in place by cutting the newline. Lines without
// a star set up screens and colorsets; the others must start with a star and MyName, and the
// keyword follows directly, as in *TarqFormButton when MyName is TarqForm.
void ParseConfigLine(char *line)
{
	size_t l = strlen(line);
	if (l > 0 && line[l - 1] == '\n')
	{
		line[--l] = '\0';
	}
	if (strncasecmp(line, "XineramaConfig", 14) == 0)
	{
		TScreenConfigureModule(line + 14);
		return;
	}
	if (strncasecmp(line, "Colorset", 8) == 0)
	{
		LoadColorset(line + 8);
		return;
	}
	size_t plen = strlen(MyName) + 1;
	if (line[0] != '*' || strncasecmp(line + 1, MyName, plen - 1) != 0)
	{
		return;
	}
	std::string whole = line;
	// Expansion comes before the lookup, so a variable may supply the keyword too. The arguments
	// are expanded once more below, which also resolves variables that came out of the first pass.
	char *p = FormVarsCheck(line + plen);
	const CommandTable *row = FindToken(p, ct_table, ct_table_size);
	if (row == nullptr)
	{
		fprintf(stderr, "%s: unknown command: %s\n", MyName, whole.c_str());
		return;
	}
	p = skip_space(p + strlen(row->name));
	// A copy, since the second expansion reuses the buffer the first one filled.
	std::string rest = p;
	row->function(FormVarsCheck(&rest[0]));
}

// Matches the fixed prefix *TarqFormDefault rather than MyName, so defaults hold for a module
// started under another name as well. Unknown keywords are skipped without a message.
void ParseDefaults(char *line)
{
	size_t l = strlen(line);
	if (l > 0 && line[l - 1] == '\n')
	{
		line[--l] = '\0';
	}
	if (strncasecmp(line, "*TarqFormDefault", 16) != 0)
	{
		return;
	}
	char *p = FormVarsCheck(line + 16);
	const CommandTable *row = FindToken(p, def_table, def_table_size);
	if (row == nullptr)
	{
		return;
	}
	std::string rest = skip_space(p + strlen(row->name));
	row->function(&rest[0]);
	// A Back among the defaults has moved the state to 's'. Going back to 'd' lets the first Back
	// of the form itself still set the background of the window.
	bg_state = 'd';
}

// Asks for the file to be read over the module channel and then takes its lines back as
// configuration lines, keeping those that start with the leading text. The items must be parsed
// before, since PutDataInForm looks them up by name. Clearing both names at the end marks the
// request as done.
void ReadFormData()
{
	std::string cmd = "read " + cur_form.file_to_read + " Quiet";
	SendText(Channel, cmd.c_str(), ref);
	std::string lead = cur_form.leading;
	InitGetConfigLine(Channel, &lead[0]);
	char *line;
	for (GetConfigLine(Channel, &line); line != nullptr; GetConfigLine(Channel, &line))
	{
		if (strncasecmp(line, lead.c_str(), lead.size()) != 0)
		{
			continue;
		}
		std::string text = line + lead.size();
		if (!text.empty() && text.back() == '\n')
		{
			text.pop_back();
		}
		PutDataInForm(text.c_str());
	}
	cur_form.file_to_read.clear();
	cur_form.leading.clear();
}

// Stores one pair of name and value, trying inputs first, then choices, then selections. Names are
// compared without regard to case, and a name that matches nothing is ignored. The value is the
// rest of the text, inner blanks included.
void PutDataInForm(const char *text)
{
	std::string name = CopySolidString(text);
	if (name.empty())
	{
		return;
	}
	const char *value = text;
	while (*value && !isspace((unsigned char)*value))
	{
		value++;
	}
	while (*value && isspace((unsigned char)*value))
	{
		value++;
	}
	if (Item *start = cur_form.cur_input)
	{
		// The search starts at the current input and goes round the ring once, so with equal names
		// the first one met from there gets the value.
		Item *in = start;
		do
		{
			if (strcasecmp(in->name.c_str(), name.c_str()) == 0)
			{
				in->init_value = value;
				in->value = value;
				return;
			}
			in = in->next_input;
		} while (in != nullptr && in != start);
	}
	Line *l = &root_line;
	do
	{
		for (Item *it : l->items)
		{
			if (it->type == I_CHOICE && strcasecmp(it->name.c_str(), name.c_str()) == 0)
			{
				// Choices of that name are switched off until one is switched on, which ends the
				// search. With another value the loop goes on, and a selection of the same name is
				// still looked at afterwards.
				it->init_on = 0;
				if (strncasecmp(value, "on", 2) == 0)
				{
					it->init_on = 1;
					return;
				}
			}
		}
		l = l->next;
	} while (l != &root_line);
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if (it->type == I_SELECT && strcasecmp(it->name.c_str(), name.c_str()) == 0)
		{
			for (Item *ch : it->choices)
			{
				// The value of a choice must match exactly, including case. For a selection with
				// red and blue, the value blue turns blue on and red off, and an unknown value
				// turns both off.
				ch->init_on = ch->value == value ? 1 : 0;
			}
		}
	}
}
