// Task bar start and launch buttons: their options, records, measuring, drawing, hit test and click commands.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "Strings.h"
#include "TarqTaskBar.h"
#include "safemalloc.h"

// Keeps the start button and the launch buttons as one linked chain of records and turns clicks on
// them into commands. Configuration lines fill the records first through StartButtonParseConfig;
// StartButtonInit then loads icons, measures captions and sets the shared width, height and
// margins that the window button area is laid out from. Drawing and the hit test both get
// positions from record_x, so they agree. A hit yields a record index, which
// StartButtonClickCommand later turns back into a record and a command text.
int StartAndLaunchButtonsWidth = 0;
int StartAndLaunchButtonsHeight = 0;
int WindowButtonsLeftMargin = 4;
int WindowButtonsRightMargin = 2;
int StartButtonRightMargin = 0;
Button *StartButton = nullptr;

typedef struct StartAndLaunchButtonItem
{
	// tail is the link followed from one record to the next; null ends the chain.
	struct StartAndLaunchButtonItem *head, *tail;
	int index;
	Button *buttonItem;
	int width, height;
	int isStartButton;
	char *buttonCommand;            // menu for every mouse button
	char *buttonStartCommand;       // command for every mouse button
	// Indexed by mouse button minus one, so button 3 uses index 2. A null slot falls back to the
	// settings for every button.
	char *buttonCommands[9];        // menu per mouse button
	char *buttonStartCommands[9];   // command per mouse button
	char *buttonCaption;
	char *buttonIconFileName;
	char *buttonToolTip;
} StartAndLaunchButtonItem;

namespace {

// A start record, when there is one, is the first of the chain; start_record and StartButtonInit
// test just that place.
StartAndLaunchButtonItem *First_Start_Button, *Last_Start_Button;
bool NoDefaultStartButton, left_margin_set, right_margin_set;

// The most parts one Button line is read for; the rest of the line is ignored.
const int MAX_BUTTON_PARTS = 98;

StartAndLaunchButtonItem *new_record(void)
{
	StartAndLaunchButtonItem *item = tarq_new(StartAndLaunchButtonItem);
	StartAndLaunchButtonItemInit(item);
	return item;
}

// The start record, put in front of the list when there is none yet.
StartAndLaunchButtonItem *start_record(void)
{
	if (First_Start_Button && First_Start_Button->isStartButton)
		return First_Start_Button;
	StartAndLaunchButtonItem *item = new_record();
	item->isStartButton = 1;
	item->tail = First_Start_Button;
	First_Start_Button = item;
	// In an empty chain the new record is also the last one, otherwise append_record would
	// overwrite First_Start_Button and lose it.
	if (Last_Start_Button == nullptr)
		Last_Start_Button = item;
	return item;
}

void append_record(StartAndLaunchButtonItem *item)
{
	if (Last_Start_Button)
		Last_Start_Button->tail = item;
	else
		First_Start_Button = item;
	Last_Start_Button = item;
}

// Stores a copy of the value only in an empty slot: the first line that sets it wins.
void set_once(char **slot, const char *value)
{
	if (*slot == nullptr)
		CopyString(slot, value);
}

const char *skip_blanks(const char *s)
{
	while (*s == ' ' || *s == '\t')
		s++;
	return s;
}

// A margin option: a negative value is ignored.
void set_margin(int *margin, const char *value, bool *was_set)
{
	int n = atoi(value);
	if (n < 0)
		return;
	*margin = n;
	if (was_set)
		*was_set = true;
}

// Picks the slot from the leading option. For "(Mouse 3) Lower" mouse becomes 3 and rest "Lower",
// which goes to index 2; without an option mouse stays 0 and the general slot is taken. A slot
// that is already set keeps its text.
void set_menu_or_command(StartAndLaunchButtonItem *item, const char *value, bool menu)
{
	int mouse = 0;
	const char *rest = ParseButtonOptions(value, &mouse);
	char **slot;
	if (mouse == 0)
		slot = menu ? &item->buttonCommand : &item->buttonStartCommand;
	else
		slot = menu ? &item->buttonCommands[mouse - 1] : &item->buttonStartCommands[mouse - 1];
	set_once(slot, rest);
}

// One Button line: comma-separated Title, Icon and Action parts make a new launch button.
void parse_button_line(const char *value)
{
	StartAndLaunchButtonItem *item = new_record();
	std::string line(value);
	size_t pos = 0;
	// The last part moves pos one past the end, which stops the loop: for "a, b" pos goes 0, 2, 5
	// and 5 exceeds the length 4. A trailing comma yields one more, empty part that matches no
	// keyword.
	for (int part = 0; part < MAX_BUTTON_PARTS && pos <= line.size(); part++)
	{
		size_t comma = line.find(',', pos);
		std::string text = line.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
		pos = comma == std::string::npos ? line.size() + 1 : comma + 1;
		const char *p = skip_blanks(text.c_str());
		// A repeated Title or Icon replaces the earlier one, while Action goes through set_once
		// and keeps the first text for its slot.
		if (strncasecmp(p, "Title", 5) == 0)
		{
			free(item->buttonCaption);
			item->buttonCaption = nullptr;
			CopyString(&item->buttonCaption, skip_blanks(p + 5));
		}
		else if (strncasecmp(p, "Icon", 4) == 0)
		{
			free(item->buttonIconFileName);
			item->buttonIconFileName = nullptr;
			CopyString(&item->buttonIconFileName, skip_blanks(p + 4));
		}
		else if (strncasecmp(p, "Action", 6) == 0)
			set_menu_or_command(item, p + 6, false);
	}
	if (item->buttonCaption == nullptr)
		item->buttonCaption = safestrdup("");
	if (item->buttonIconFileName == nullptr)
		item->buttonIconFileName = safestrdup("");
	append_record(item);
}

// Returns null past the end of the chain. An index below 1 gives the first record, so the click
// code tests for -1 itself.
StartAndLaunchButtonItem *record_at(int index)
{
	StartAndLaunchButtonItem *item = First_Start_Button;
	for (int i = 0; item && i < index; i++)
		item = item->tail;
	return item;
}

// The drawn x of a record: the widths before it, plus the start button's margin for a launch button.
int record_x(const StartAndLaunchButtonItem *target)
{
	// With a start button 60 wide, a margin of 5 and launch buttons 20 wide, the x values are 0,
	// 65 and 85.
	int x = 0;
	for (StartAndLaunchButtonItem *item = First_Start_Button; item && item != target; item = item->tail)
		x += item->width;
	if (!target->isStartButton)
		x += StartButtonRightMargin;
	return x;
}

// Needs the display, the window and both fonts, so it runs after StartMeUp. It adds its width to
// StartAndLaunchButtonsWidth, which StartButtonInit sets to 0 beforehand.
void load_record(StartAndLaunchButtonItem *item, int height)
{
	TarqPicture none = {};
	TarqPicture *p = nullptr;
	if (item->buttonIconFileName && *item->buttonIconFileName)
	{
		TarqPictureAttributes fpa = {};
		fpa.mask = PICT_LOAD_NO_PIXEL_LIST;
		p = PGetTarqPicture(dpy, win, ImagePath, item->buttonIconFileName, fpa);
	}
	bool caption = item->buttonCaption && *item->buttonCaption;
	// The width is the text width plus this allowance: 10 without an icon; with an icon 16 wide,
	// 28 beside a caption and 24 alone.
	int allowance = 10;
	if (p)
		allowance = (int)p->width + (caption ? 12 : 8);
	item->buttonItem = ButtonNew(item->buttonCaption ? item->buttonCaption : "", p ? p : &none, 0, 0);
	if (item->isStartButton)
		StartButton = item->buttonItem;
	TlocaleFont *font = item->isStartButton ? SelButtonFont : ButtonFont;
	char *text = item->buttonCaption ? item->buttonCaption : (char *)"";
	item->width = TlocaleTextWidth(font, text, (int)strlen(text)) + allowance;
	item->height = height;
	StartAndLaunchButtonsWidth += item->width;
	if (p)
		PFreeTarqPictureData(p);
}

} // namespace

void StartAndLaunchButtonItemInit(StartAndLaunchButtonItem *item)
{
	memset(item, 0, sizeof(*item));
}

// Reads an optional "(Mouse n)" group and returns the text behind it, blanks skipped. Without an
// opening parenthesis it returns pos unchanged and sets the button to 0, meaning every button. A
// number outside 1 to 9 is reported and also gives 0; an unknown word is reported and passed over.
const char *ParseButtonOptions(const char *pos, int *mouseButton)
{
	*mouseButton = 0;
	const char *p = skip_blanks(pos);
	if (*p != '(')
		return pos;
	p++;
	while (*p)
	{
		p = skip_blanks(p);
		const char *word = p;
		while (isalpha((unsigned char)*p))
			p++;
		std::string name(word, p - word);
		if (strcasecmp(name.c_str(), "Mouse") == 0)
		{
			int n = atoi(p);
			if (n < 1 || n > 9)
			{
				fprintf(stderr, "%s: Invalid mouse button %d\n", module->name, n);
				*mouseButton = 0;
			}
			else
				*mouseButton = n;
		}
		else
		{
			// The word is scanned again up to a separator, so the message also shows characters
			// that are not letters.
			const char *end = word;
			while (*end && *end != ',' && *end != ')' && *end != ' ' && *end != '\t')
				end++;
			fprintf(stderr, "%s: Invalid taskbar button option '%s'\n", module->name,
				std::string(word, end - word).c_str());
		}
		while (*p && *p != ',' && *p != ')')
			p++;
		if (*p == ',')
			p++;
		else if (*p == ')')
		{
			p++;
			break;
		}
	}
	return skip_blanks(p);
}

// Returns 1 as soon as a keyword matches, even if its value is then ignored, because
// ParseConfigLine reports the line as unknown on 0. Matching ignores case.
int StartButtonParseConfig(char *tline)
{
	static const struct
	{
		const char *keyword;
		int which;
	} keywords[] = {{"StartName", 0}, {"StartMenu", 1}, {"StartIcon", 2}, {"StartCommand", 3},
		{"NoDefaultStartButton", 4}, {"Button", 5}, {"WindowButtonsLeftMargin", 6},
		{"WindowButtonsRightMargin", 7}, {"StartButtonRightMargin", 8}};
	// Longer keywords first where one begins with another ("Button" is no prefix of the others).
	for (const auto &k : keywords)
	{
		size_t n = strlen(k.keyword);
		if (strncasecmp(tline, k.keyword, n) != 0)
			continue;
		const char *value = skip_blanks(tline + n);
		switch (k.which)
		{
		case 0:
			set_once(&start_record()->buttonCaption, value);
			break;
		case 1:
			set_menu_or_command(start_record(), value, true);
			break;
		case 2:
			set_once(&start_record()->buttonIconFileName, value);
			break;
		case 3:
			set_menu_or_command(start_record(), value, false);
			break;
		case 4:
			NoDefaultStartButton = true;
			break;
		case 5:
			parse_button_line(value);
			break;
		case 6:
			set_margin(&WindowButtonsLeftMargin, value, &left_margin_set);
			break;
		case 7:
			set_margin(&WindowButtonsRightMargin, value, &right_margin_set);
			break;
		case 8:
			set_margin(&StartButtonRightMargin, value, nullptr);
			break;
		}
		return 1;
	}
	return 0;
}

// Runs once the configuration has been read, since the default button depends on whether any
// record exists, and before InitArray, which uses the width and margins set here.
void StartButtonInit(int height)
{
	if (First_Start_Button == nullptr && !NoDefaultStartButton)
	{
		StartAndLaunchButtonItem *item = start_record();
		item->buttonCaption = safestrdup("Start");
		item->buttonCommand = safestrdup("RootMenu");
		item->buttonIconFileName = safestrdup("mini.start.xpm");
	}
	if (First_Start_Button && First_Start_Button->isStartButton)
	{
		// A configured start button that lacks a caption or icon gets the default one; set values
		// stay.
		set_once(&First_Start_Button->buttonCaption, "Start");
		set_once(&First_Start_Button->buttonIconFileName, "mini-start.xpm");
	}
	StartAndLaunchButtonsWidth = 0;
	for (StartAndLaunchButtonItem *item = First_Start_Button; item; item = item->tail)
		load_record(item, height);
	if (First_Start_Button)
	{
		StartAndLaunchButtonsWidth += StartButtonRightMargin;
		StartAndLaunchButtonsHeight = height;
	}
	else
	{
		// With no buttons at all there is nothing to keep apart, so the margins drop to 0 unless a
		// configuration line set them.
		StartAndLaunchButtonsWidth = 0;
		StartButtonRightMargin = 0;
		if (!left_margin_set)
			WindowButtonsLeftMargin = 0;
		if (!right_margin_set)
			WindowButtonsRightMargin = 0;
	}
}

// Without force, just the buttons marked needsupdate are drawn.
void StartButtonDraw(int force, XEvent *evp)
{
	if (First_Start_Button == nullptr)
		return;
	int h = First_Start_Button->height;
	for (StartAndLaunchButtonItem *item = First_Start_Button; item; item = item->tail)
	{
		if (item->buttonItem && (force || item->buttonItem->needsupdate))
			ButtonDraw(item->buttonItem, record_x(item), 0, item->width, h, evp);
	}
}

// An index of -1 updates all records. The result is 1 when some button still waits to be drawn,
// whether or not this call marked it.
int StartButtonUpdate(const char *title, int index, int state)
{
	int marked = 0;
	int i = 0;
	for (StartAndLaunchButtonItem *item = First_Start_Button; item; item = item->tail, i++)
	{
		if (index == -1 || index == i)
			ButtonUpdate(item->buttonItem, title, state);
		if (item->buttonItem && item->buttonItem->needsupdate)
			marked = 1;
	}
	return marked;
}

// On a hit gives the record's index, its start flag and its left x; on a miss the index is -1 and
// tipX is left alone. A button at x 65 and 20 wide covers 65 to 84, and y must lie from 1 to h -
// 1.
int MouseInStartButton(int x, int y, int *whichButton, int *startButtonPressed, int *tipX)
{
	*startButtonPressed = 0;
	*whichButton = -1;
	if (First_Start_Button == nullptr)
		return 0;
	int h = First_Start_Button->height;
	int i = 0;
	for (StartAndLaunchButtonItem *item = First_Start_Button; item; item = item->tail, i++)
	{
		int bx = record_x(item);
		if (bx <= x && x < bx + item->width && 0 < y && y < h)
		{
			*whichButton = i;
			*startButtonPressed = item->isStartButton;
			if (tipX)
				*tipX = bx;
			return 1;
		}
	}
	return 0;
}

// Falls back in steps: the menu for this mouse button, the command for it, the general menu, the
// general command, then the built-in default. The $ words in a popup text are filled in by the
// caller, HandleButtonRelease, from the button area's rectangle.
void getButtonCommand(int whichButton, std::string *buffer, int mouse)
{
	StartAndLaunchButtonItem *item = record_at(whichButton);
	buffer->clear();
	if (item == nullptr)
		return;
	auto popup = [&](const char *menu) {
		*buffer = std::string("Popup ") + menu + " rectangle $widthx$height+$left+$top 0 -100m";
	};
	bool in_range = mouse >= 1 && mouse <= 9;
	if (in_range && item->buttonCommands[mouse - 1])
		popup(item->buttonCommands[mouse - 1]);
	else if (in_range && item->buttonStartCommands[mouse - 1])
		*buffer = item->buttonStartCommands[mouse - 1];
	else if (item->buttonCommand)
		popup(item->buttonCommand);
	else if (item->buttonStartCommand)
		*buffer = item->buttonStartCommand;
	else if (item->isStartButton)
		*buffer = "Popup StartMenu";
	else
		*buffer = "Nop";
}

// For the start button a general command takes precedence over the whole order in
// getButtonCommand, including the entries per mouse button.
void StartButtonClickCommand(int whichButton, std::string *buffer, int mouse)
{
	StartAndLaunchButtonItem *item = record_at(whichButton);
	if (item && item->isStartButton && item->buttonStartCommand)
		*buffer = item->buttonStartCommand;
	else
		getButtonCommand(whichButton, buffer, mouse);
}
