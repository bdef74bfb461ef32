// Dock configuration: option lines by keyword table, button lines of the main dock and the folders, global lines.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "ColorUtils.h"
#include "Colorset.h"
#include "Strings.h"
#include "safemalloc.h"
#include "TScreen.h"
#include "Wharf.h"

namespace {

// A number at the start of the value (after blanks); 0 when there is none.
bool read_int(const char *value, int *out)
{
	// On failure sscanf leaves *out as it was, so each caller puts in its own fallback.
	return sscanf(value, " %d", out) == 1;
}

std::vector<std::string> words_of(const char *value)
{
	std::vector<std::string> out;
	const char *p = value;
	while (*p)
	{
		while (*p && isspace((unsigned char)*p))
		{
			p++;
		}
		const char *s = p;
		while (*p && !isspace((unsigned char)*p))
		{
			p++;
		}
		if (p > s)
		{
			out.emplace_back(s, (size_t)(p - s));
		}
	}
	return out;
}

void opt_geometry(char *value)
{
	// Values of an earlier Geometry line are dropped first; x and y then stay at -100000 unless
	// the parsed flags report them.
	geometry.w = geometry.h = -1;
	geometry.x = geometry.y = -100000;
	while (*value && isspace((unsigned char)*value))
	{
		value++;
	}
	std::string g(value);
	if (!g.empty() && isspace((unsigned char)g.back()))
	{
		g.pop_back();
	}
	int gx = 0, gy = 0;
	unsigned int gw = 0, gh = 0;
	geometry.flags = TScreenParseGeometry(g.c_str(), &gx, &gy, &gw, &gh);
	if (geometry.flags & XValue)
	{
		geometry.x = gx;
	}
	if (geometry.flags & YValue)
	{
		geometry.y = gy;
	}
}

void opt_rows(char *value)
{
	if (!read_int(value, &num_rows))
	{
		num_rows = 0;
	}
	// ROWS tells which of Rows and Columns was given last; the other number is kept but not
	// cleared.
	ROWS = 1;
}

void opt_columns(char *value)
{
	if (!read_int(value, &num_columns))
	{
		num_columns = 0;
	}
	ROWS = 0;
}

void opt_nopush(char *)
{
	Pushable = 0;
}

void opt_fullpush(char *)
{
	PushStyle = 1;
}

void opt_noborder(char *)
{
	NoBorder = 1;
}

void opt_forcesize(char *)
{
	ForceSize = 1;
}

void opt_texturetype(char *value)
{
	if (!read_int(value, &TextureType))
	{
		TextureType = TEXTURE_NONE;
	}
	// An explicit texture replaces a colorset chosen by an earlier line. BgColor and TextureColor
	// do the same, so the order of the option lines matters.
	global_colorset = -1;
}

void opt_maxcolors(char *value)
{
	if (!read_int(value, &MaxColors))
	{
		MaxColors = 16;
	}
}

void opt_bgcolor(char *value)
{
	std::vector<std::string> w = words_of(value);
	if (w.empty())
	{
		return;
	}
	BgColor = GetColor(w[0].c_str());
	global_colorset = -1;
}

void opt_texturecolor(char *value)
{
	std::vector<std::string> w = words_of(value);
	int *target[2] = {FromColor, ToColor};
	// With fewer than two words both colours go to black first; a single word is still parsed
	// below and fills FromColor alone.
	if (w.size() < 2)
	{
		fprintf(stderr, "%s:You must specify two colors for the texture\n", MyName);
		for (int *t : target)
		{
			t[0] = t[1] = t[2] = 0;
		}
	}
	for (size_t i = 0; i < w.size() && i < 2; i++)
	{
		XColor c;
		if (!XParseColor(dpy, Pcmap, w[i].c_str(), &c))
		{
			fprintf(stderr, "Cannot parse %s\n", w[i].c_str());
			// A name that X cannot parse turns the texture off but does not stop the other colour
			// from being read.
			TextureType = TEXTURE_NONE;
			continue;
		}
		target[i][0] = c.red;
		target[i][1] = c.green;
		target[i][2] = c.blue;
		global_colorset = -1;
	}
}

void opt_pixmap(char *value)
{
	CopyString(&BgPixmapFile, value);
}

void opt_animatemain(char *)
{
	AnimateMain = 1;
}

void opt_animate(char *)
{
	AnimationStyle = 1;
}

void opt_colorset(char *value)
{
	if (!read_int(value, &global_colorset))
	{
		global_colorset = -1;
	}
	// From here on the value returned by UseColorset counts, not the number in the line. A
	// negative one leaves the dock without texture; otherwise the colorset takes over and the
	// background pixmap name is dropped.
	global_colorset = UseColorset(global_colorset);
	if (global_colorset < 0)
	{
		TextureType = TEXTURE_NONE;
		return;
	}
	TextureType = TEXTURE_COLORSET;
	free(BgPixmapFile);
	BgPixmapFile = nullptr;
}

struct option_row
{
	const char *keyword;
	// Gets the text right behind the keyword, leading blanks included.
	void (*handler)(char *value);
};

// Tried in this order: the first keyword that is a prefix of the line wins (AnimateMain before Animate).
const option_row options[] = {
	{"Geometry", opt_geometry},
	{"Rows", opt_rows},
	{"Columns", opt_columns},
	{"NoPush", opt_nopush},
	{"FullPush", opt_fullpush},
	{"NoBorder", opt_noborder},
	{"ForceSize", opt_forcesize},
	{"TextureType", opt_texturetype},
	{"MaxColors", opt_maxcolors},
	{"BgColor", opt_bgcolor},
	{"TextureColor", opt_texturecolor},
	{"Pixmap", opt_pixmap},
	{"AnimateMain", opt_animatemain},
	{"Animate", opt_animate},
	{"Colorset", opt_colorset},
};

bool has_prefix_nocase(const char *s, const char *prefix)
{
	return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

const char *skip_space(const char *p)
{
	while (*p && isspace((unsigned char)*p))
	{
		p++;
	}
	return p;
}

const char *skip_word(const char *p)
{
	while (*p && !isspace((unsigned char)*p))
	{
		p++;
	}
	return p;
}

std::string strip_trailing(const char *s)
{
	std::string t(s);
	while (!t.empty() && isspace((unsigned char)t.back()))
	{
		t.pop_back();
	}
	return t;
}

// The icon word split at commas into at most three names.
void set_icons(button_info *b, const std::string &word)
{
	// The record may be an earlier button being redefined, so its old names are freed first.
	for (int k = 0; k < 3; k++)
	{
		free(b->icons[k].file);
		b->icons[k].file = nullptr;
	}
	b->iconno = 0;
	size_t start = 0;
	// "a,b,c,d" gives a, b and c, and the rest is dropped. "a," gives only a, while "a,,b" keeps
	// an empty second name. An empty word still gives one empty name, so iconno ends between 1 and
	// 3.
	while (b->iconno < 3)
	{
		size_t comma = word.find(',', start);
		std::string name = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
		b->icons[b->iconno++].file = safestrdup(name.c_str());
		if (comma == std::string::npos || comma + 1 >= word.size())
		{
			break;
		}
		start = comma + 1;
	}
}

// Takes the window name between the quotes and sends the command behind them at once, while the
// configuration is still being read. For example, Swallow "xclock" xclock -digital sets hangon to
// xclock and sends "Exec xclock -digital".
void swallow_action(button_info *b, const char *action)
{
	b->maxsize = has_prefix_nocase(action, "maxswallow") ? 1 : 0;
	free(b->action);
	b->action = nullptr;
	size_t len = strlen(action);
	// The search starts behind the seven letters of "swallow"; for "maxswallow" that is still
	// inside the keyword, which holds no quote.
	const char *q1 = len > 7 ? strchr(action + 7, '"') : nullptr;
	if (!q1)
	{
		// No window name: nothing to wait for and no command after it.
		return;
	}
	const char *q2 = strchr(q1 + 1, '"');
	// Without a closing quote the rest of the line is the name, and no command is sent.
	std::string name = q2 ? std::string(q1 + 1, (size_t)(q2 - q1 - 1)) : std::string(q1 + 1);
	if (!name.empty())
	{
		free(b->hangon);
		b->hangon = safestrdup(name.c_str());
		b->swallow = SW_WAITING;
	}
	if (!q2)
	{
		return;
	}
	std::string cmd = strip_trailing(skip_space(q2 + 1));
	if (has_prefix_nocase(cmd.c_str(), "Module"))
	{
		b->module = 1;
	}
	else
	{
		cmd = "Exec " + cmd;
	}
	SendText(fd, cmd.c_str(), 0);
}

} // namespace

// Handles one button line: title, icon word, action. TOTHEFOLDER carries the state between lines:
// -1 for the main dock, 0 inside a folder definition, -2 while the lines of a refused folder are
// skipped up to its ~Folder.
void match_string(char *text)
{
	const char *p = skip_space(text);
	const char *title_end = skip_word(p);
	std::string title(p, (size_t)(title_end - p));
	if (title.compare(0, 7, "~Folder") == 0)
	{
		if (TOTHEFOLDER == -2)
		{
			TOTHEFOLDER = -1;
			return;
		}
		if (num_folders >= MAX_FOLDERS)
		{
			fprintf(stderr, "%s: Out of Folders!\n", MyName);
			TOTHEFOLDER = -1;
			return;
		}
		// Folder buttons are handed out downwards, so the last one taken has the lowest index and
		// starts the range. If num_folderbuttons is 100 when a folder opens, three buttons get 99,
		// 98 and 97; firstbutton becomes 97 and count is 3.
		Folders[num_folders].firstbutton = num_folderbuttons;
		num_folders++;
		TOTHEFOLDER = -1;
		return;
	}
	if (TOTHEFOLDER == -2)
	{
		// The lines of a folder that had no room are dropped with it.
		return;
	}
	// The main dock and the folders share indices 0 to 99.
	if (num_buttons >= num_folderbuttons)
	{
		fprintf(stderr, "%s: Out of Buttons!\n", MyName);
		return;
	}
	const char *icons_start = skip_space(title_end);
	const char *icons_end = skip_word(icons_start);
	std::string icon_word(icons_start, (size_t)(icons_end - icons_start));
	const char *action = skip_space(icons_end);
	bool in_folder = TOTHEFOLDER != -1;
	// A "Folder" action inside a folder definition does not nest: it is an ordinary action there.
	bool opens_folder = !in_folder && strncmp(action, "Folder", 6) == 0;
	// Checked before an index is taken, so a refused folder leaves no button in the main dock
	// either.
	if (opens_folder && num_folders >= MAX_FOLDERS)
	{
		fprintf(stderr, "%s: Out of Folders!\n", MyName);
		TOTHEFOLDER = -2;
		return;
	}
	int index;
	if (!in_folder)
	{
		index = num_buttons++;
		Buttons[index].parent = &main_win;
		// A title already in the main dock redefines that button: the new index is given back and
		// the old record is filled again. With A and B present, a second A takes index 2, finds 0,
		// and num_buttons returns to 2. Folder buttons are not searched.
		for (int i = index - 1; i >= 0; i--)
		{
			if (Buttons[i].title && title == Buttons[i].title)
			{
				num_buttons--;
				index = i;
				break;
			}
		}
	}
	else
	{
		index = --num_folderbuttons;
		Buttons[index].folder = num_folders;
		Buttons[index].parent = &Folders[num_folders].win;
		// Every button of the definition belongs to the folder, so that its range holds them all.
		Folders[num_folders].count++;
	}
	button_info *b = &Buttons[index];
	if (!b->title)
	{
		b->title = safestrdup(title.c_str());
	}
	set_icons(b, icon_word);
	// A swallow button stores no action text, so it must leave before the copy below.
	if (has_prefix_nocase(action, "swallow") || has_prefix_nocase(action, "maxswallow"))
	{
		swallow_action(b, action);
		return;
	}
	std::string act = strip_trailing(action);
	free(b->action);
	b->action = safestrdup(act.c_str());
	if (opens_folder)
	{
		// num_folders still names the folder being defined and moves on only at ~Folder, so the
		// lines in between add their buttons to this same entry.
		TOTHEFOLDER = 0;
		Folders[num_folders].count = 0;
		Folders[num_folders].mapped = 1;
		b->folder = num_folders;
	}
}

void ParseConfigLine(char *tline)
{
	size_t L = strlen(MyName);
	std::string prefix = std::string("*") + MyName;
	if (has_prefix_nocase(tline, prefix.c_str()))
	{
		// Options come before button lines. If MyName is "Dock", "*DockRows 2" matches the key
		// "*DockRows", and the handler gets the text from offset 4 + 1 + 4 = 9, which is " 2".
		for (const option_row &o : options)
		{
			std::string key = prefix + o.keyword;
			if (has_prefix_nocase(tline, key.c_str()))
			{
				o.handler(tline + L + 1 + strlen(o.keyword));
				return;
			}
		}
		if (num_buttons < MAX_BUTTONS)
		{
			char *rest = tline + L + 1;
			// A blank right after the module's name marks a button line; anything else there is an
			// unknown option.
			if (isspace((unsigned char)*rest))
			{
				match_string(rest);
			}
			else
			{
				fprintf(stderr, "%s:invalid option %s\n", MyName, tline);
			}
			return;
		}
	}
	if (has_prefix_nocase(tline, "ImagePath"))
	{
		// The offsets 9, 8 and 14 here and below are the keyword lengths and must change with
		// them.
		CopyString(&imagePath, tline + 9);
	}
	else if (has_prefix_nocase(tline, "Colorset"))
	{
		LoadColorset(tline + 8);
	}
	else if (has_prefix_nocase(tline, "XineramaConfig"))
	{
		TScreenConfigureModule(tline + 14);
	}
}

void ParseOptions(void)
{
	std::string match = std::string("*") + MyName;
	InitGetConfigLine(fd, &match[0]);
	char *tline = nullptr;
	for (GetConfigLine(fd, &tline); tline; GetConfigLine(fd, &tline))
	{
		// An entirely empty line ends the reading, whereas a line of blanks is only skipped.
		// Leading blanks are removed because ParseConfigLine compares from the first character.
		if (*tline == '\0')
		{
			break;
		}
		while (*tline && isspace((unsigned char)*tline))
		{
			tline++;
		}
		if (*tline == '\0')
		{
			continue;
		}
		ParseConfigLine(tline);
	}
}
