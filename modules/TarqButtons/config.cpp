// Button bar configuration reading: the window manager's lines and the bar's own file, the global options, and the word readers all bar parsers share.
#include "config.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Colorset.h"
#include "Module.h"
#include "Parse.h"
#include "Strings.h"
#include "TScreen.h"
#include "parse_button.h"
#include "safemalloc.h"
#include "sub_options.h"

// Turns configuration text into container settings, the window size globals and the button tree.
// ParseConfiguration drains the lines sent by the window manager, hands the bar's own lines to
// ParseConfigLine, and reads the separate file last if config_file is set by then. ParseConfigLine
// looks the line up in global_options and either runs the matching handler on the current
// container or passes the line on to ParseButton. A handler gets the text after its keyword and
// stores it over the earlier value.
char *config_file = nullptr;
char *imagePath = nullptr;
int w = -1, h = -1;
int button_width = 0, button_height = 0;
int has_button_geometry = 0;
char terminator = 0;

char *trimleft(char *s)
{
	// The cast keeps isspace defined for bytes above 127.
	while (s && *s && isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

char *seekright(char **s)
{
	char *token = nullptr;
	char *rest = DoGetNextToken(*s, &token, nullptr, ",)", &terminator);
	// A null result leaves *s where it was, so the caller still holds a usable position.
	if (rest)
	{
		*s = rest;
	}
	return token;
}

// The result is allocated even when there is no option, so the caller can free it in every case.
char *my_get_font(char **s)
{
	char *option = nullptr;
	*s = GetNextFullOption(*s, &option);
	if (!option)
	{
		return safestrdup("");
	}
	char *start = trimleft(option);
	size_t len = strlen(start);
	while (len > 0 && isspace((unsigned char)start[len - 1]))
	{
		len--;
	}
	// In an option list such as "(Font fixed)" the parenthesis is still part of the raw text:
	// "fixed)" has length 6 and is cut to 5.
	if (len > 0 && start[len - 1] == ')')
	{
		len--;
	}
	char *font = (char *)safemalloc((int)len + 1);
	memcpy(font, start, len);
	font[len] = 0;
	free(option);
	return font;
}

int read_int(char **s, int *value)
{
	char *end;
	long v = strtol(*s, &end, 10);
	// strtol leaves end at the start when it finds no digits. *s and *value then stay untouched,
	// which is why the columns and rows handlers can ignore the result.
	if (end == *s)
	{
		return 0;
	}
	*value = (int)v;
	*s = end;
	return 1;
}

void parse_window_geometry(char *geom, int is_button_geometry)
{
	int x = 0, y = 0;
	unsigned width = 0, height = 0;
	int flags = TScreenParseGeometry(geom, &x, &y, &width, &height);
	// UberButton's w and h do not hold a size here: they become 1 when the x or y offset is
	// negative. All four are reset so that nothing of an earlier geometry option remains, while
	// the size globals keep their values if the new string gives no size.
	UberButton->x = 0;
	UberButton->y = 0;
	UberButton->w = 0;
	UberButton->h = 0;
	if (is_button_geometry)
	{
		if (flags & WidthValue)
		{
			button_width = (int)width;
		}
		if (flags & HeightValue)
		{
			button_height = (int)height;
		}
	}
	else
	{
		if (flags & WidthValue)
		{
			w = (int)width;
		}
		if (flags & HeightValue)
		{
			h = (int)height;
		}
	}
	if (flags & XValue)
	{
		UberButton->x = x;
	}
	if (flags & YValue)
	{
		UberButton->y = y;
	}
	if (flags & XNegative)
	{
		UberButton->w = 1;
	}
	if (flags & YNegative)
	{
		UberButton->h = 1;
	}
	has_button_geometry = is_button_geometry;
}

namespace {

// The first word of a geometry option, at most 63 characters.
void geometry_word(char *rest, int is_button_geometry)
{
	char geom[64];
	// The limit of 63 leaves room for the terminator; blank text reads nothing and leaves the
	// geometry as it was.
	if (sscanf(rest, "%63s", geom) == 1)
	{
		parse_window_geometry(geom, is_button_geometry);
	}
}

void opt_geometry(container_info *, char *rest)
{
	geometry_word(rest, 0);
}

void opt_buttongeometry(container_info *, char *rest)
{
	geometry_word(rest, 1);
}

void opt_font(container_info *c, char *rest)
{
	free(c->font_string);
	c->font_string = nullptr;
	CopyStringWithQuotes(&c->font_string, rest);
}

void opt_padding(container_info *c, char *rest)
{
	int x, y;
	if (!read_int(&rest, &x))
	{
		return;
	}
	// One number sets both paddings and a second replaces the vertical one: "3" gives 3 and 3, "3
	// 5" gives xpad 3 and ypad 5.
	c->xpad = c->ypad = (unsigned char)x;
	if (read_int(&rest, &y))
	{
		c->ypad = (unsigned char)y;
	}
}

void opt_columns(container_info *c, char *rest)
{
	read_int(&rest, &c->num_columns);
}

void opt_rows(container_info *c, char *rest)
{
	read_int(&rest, &c->num_rows);
}

void opt_back(container_info *c, char *rest)
{
	free(c->back);
	c->back = nullptr;
	CopyString(&c->back, rest);
}

void opt_fore(container_info *c, char *rest)
{
	free(c->fore);
	c->fore = nullptr;
	CopyString(&c->fore, rest);
}

void opt_frame(container_info *c, char *rest)
{
	int f;
	if (read_int(&rest, &f))
	{
		// The sign is kept, because RelieveButton draws a negative width with light and dark edges
		// swapped.
		c->framew = (signed char)f;
	}
}

void opt_file(container_info *, char *rest)
{
	free(config_file);
	config_file = seekright(&rest);
}

void opt_pixmap(container_info *c, char *rest)
{
	rest = trimleft(rest);
	// "none" asks for a transparent background instead of naming a file. Both cases set
	// b_IconBack, which MakeButton passes on to the buttons inside as b_IconParent.
	if (strncasecmp(rest, "none", 4) == 0)
	{
		c->flags.b_TransBack = 1;
	}
	else
	{
		free(c->back_file);
		c->back_file = nullptr;
		CopyString(&c->back_file, rest);
	}
	c->flags.b_IconBack = 1;
}

void opt_boxsize(container_info *c, char *rest)
{
	ParseBoxSize(&rest, &c->flags);
}

void opt_colorset(container_info *c, char *rest)
{
	int n;
	if (read_int(&rest, &n))
	{
		c->colorset = UseColorset(n);
		c->flags.b_Colorset = 1;
	}
	else
	{
		// The option without a number turns the colorset off again.
		c->flags.b_Colorset = 0;
	}
}

void opt_activecolorset(container_info *c, char *rest)
{
	int n;
	if (read_int(&rest, &n))
	{
		c->activeColorset = UseColorset(n);
		c->flags.b_ActiveColorset = 1;
	}
	else
	{
		c->flags.b_ActiveColorset = 0;
	}
}

void opt_presscolorset(container_info *c, char *rest)
{
	int n;
	if (read_int(&rest, &n))
	{
		c->pressColorset = UseColorset(n);
		c->flags.b_PressColorset = 1;
	}
	else
	{
		c->flags.b_PressColorset = 0;
	}
}

// Keyword and handler share one index: ParseConfigLine uses the position that GetTokenIndex finds
// in the keyword list to pick the handler here.
struct global_option
{
	const char *keyword;
	void (*handler)(container_info *c, char *rest);
};

// Matched by prefix in this order: the first keyword that begins the line wins.
const global_option global_options[] = {
	{"geometry", opt_geometry},
	{"buttongeometry", opt_buttongeometry},
	{"font", opt_font},
	{"padding", opt_padding},
	{"columns", opt_columns},
	{"rows", opt_rows},
	{"back", opt_back},
	{"fore", opt_fore},
	{"frame", opt_frame},
	{"file", opt_file},
	{"pixmap", opt_pixmap},
	{"boxsize", opt_boxsize},
	{"colorset", opt_colorset},
	{"activecolorset", opt_activecolorset},
	{"presscolorset", opt_presscolorset},
};

} // namespace

void ParseConfigLine(button_info **ubb, char *s)
{
	// Filled from global_options on the first call. The extra last slot stays null, as static
	// storage starts zeroed, and ends the list.
	static const char *keywords[sizeof(global_options) / sizeof(global_options[0]) + 1];
	if (!keywords[0])
	{
		for (size_t i = 0; i < sizeof(global_options) / sizeof(global_options[0]); i++)
		{
			keywords[i] = global_options[i].keyword;
		}
	}
	char *rest;
	int k = GetTokenIndex(s, keywords, -1, &rest);
	if (k < 0)
	{
		// Whatever is not a global option is taken as a button description. ParseButton gets ubb
		// itself, so the container it switches to also applies to the next line.
		ParseButton(ubb, trimleft(s));
		return;
	}
	global_options[k].handler((*ubb)->c, rest);
}

void ParseConfigFile(button_info *ub)
{
	FILE *f = fopen(config_file, "r");
	if (!f)
	{
		fprintf(stderr, "%s: Couldn't open config file %s\n", MyName, config_file);
		return;
	}
	char buffer[1024];
	while (fgets(buffer, 1023, f))
	{
		size_t len = strlen(buffer);
		// A backslash before the newline joins the next physical line over the two.
		while (len >= 2 && len <= 1022 && buffer[len - 2] == '\\' && buffer[len - 1] == '\n')
		{
			// Reading at len - 2 overwrites the backslash and the newline. With "ab", a backslash
			// and a newline, len is 4 and the next line lands at offset 2, giving "abcd" for "cd".
			// The loop's limit of 1022 leaves fgets at least two bytes, one of them for the
			// terminator.
			if (!fgets(buffer + len - 2, (int)(1024 - len), f))
			{
				// When the file ends after a backslash, the text read so far is still used.
				buffer[len - 2] = 0;
				break;
			}
			len = strlen(buffer);
		}
		for (char *p = buffer; *p; p++)
		{
			// A '#' starts a comment unless a backslash stands before it. Cutting before the trim
			// makes a line with only a comment empty, so it is skipped below.
			if (*p == '#' && (p == buffer || p[-1] != '\\'))
			{
				*p = 0;
				break;
			}
		}
		char *s = trimleft(buffer);
		if (*s)
		{
			ParseConfigLine(&ub, s);
		}
	}
	fclose(f);
}

// The alias prefix is matched as a prefix: lines of a longer alias that begins with this one
// ("*Bar2 ..." for the bar "Bar") are read too, with the rest of that alias as their text.
// Lines written with a colon reach here as the alias followed directly by the text.
void ParseConfiguration(button_info *ub)
{
	// Two extra bytes hold the star and the terminator.
	char *prefix = (char *)safemalloc((int)strlen(MyName) + 2);
	sprintf(prefix, "*%s", MyName);
	// The order must match the case labels below.
	const char *kinds[] = {prefix, "imagepath", "colorset", "XineramaConfig", nullptr};
	InitGetConfigLine(fd, prefix);
	for (;;)
	{
		char *line = nullptr;
		GetConfigLine(fd, &line);
		if (!line || !*line)
		{
			break;
		}
		char *rest;
		switch (GetTokenIndex(line, kinds, -1, &rest))
		{
		case 0:
			// Once config_file is set, further bar lines from the window manager are ignored in
			// favour of the file; image path, colorset and screen lines are still read.
			if (*rest && !config_file)
			{
				ParseConfigLine(&ub, rest);
			}
			break;
		case 1:
			free(imagePath);
			imagePath = nullptr;
			CopyString(&imagePath, rest);
			break;
		case 2:
			LoadColorset(rest);
			break;
		case 3:
			TScreenConfigureModule(rest);
			break;
		default:
			break;
		}
	}
	// Reading the file after the loop means that the image path and colorsets already apply when
	// its buttons are parsed.
	if (config_file)
	{
		ParseConfigFile(ub);
	}
	free(prefix);
}
