// Icon box configuration: the settings, their defaults and the parsers of the module's configuration lines.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xlib.h>

#include "Colorset.h"
#include "IconBox.h"
#include "Strings.h"
#include "Parse.h"
#include "TScreen.h"
#include "safemalloc.h"

int num_columns = 6, num_rows = 1, geom_x = -100000, geom_y = -100000, xneg, yneg;
int max_icon_width = 48, max_icon_height = 48, icon_relief = 4, redraw_flag = 3;
int iconified_has_normal_title, normal_title_relief = 2, iconified_title_relief = 2;
int normal_title_inverted_relief, iconified_title_inverted_relief;
int colorset = -1, Iconcolorset = -1, IconHicolorset = -1;
char *font_string = (char *)"fixed";
char *Fore = (char *)"#82dfe3", *Back = (char *)"#5f9ea0";
char *IconFore = (char *)"black", *IconBack = (char *)"#cfcfcf";
char *ActIconFore = (char *)"black", *ActIconBack = (char *)"white";
char *IconwinPixmapFile;
int interval = 8, margin1 = 8, margin2 = 6, Lines = 6, bar_width = 9;
int primary = DIR_LEFT, secondary = DIR_BOTTOM, local_flags, UseSkipList, sortby = SORT_NONE;
char *AnimCommand, *imagePath;
int ClickTime = 150, have_double_click;
mouse_action *MouseActions;
key_action *KeyActions;
icon_pattern *IconListHead, *IconListTail, *DefaultIcon;

namespace {

char *skip_blanks(char *s)
{
	while (*s && *s != '\n' && isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

char *skip_word(char *s)
{
	while (*s && !isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

char *copy_trimmed(const char *s, const char *end)
{
	while (end > s && isspace((unsigned char)end[-1]))
	{
		end--;
	}
	return strndup(s, end - s);
}

// A copy of the text up to the newline (or the end) without trailing blanks.
char *rest_of_line(char *s)
{
	char *e = strchr(s, '\n');
	return copy_trimmed(s, e ? e : s + strlen(s));
}

int prefix_is(const char *s, const char *word, size_t n)
{
	return strncasecmp(s, word, n) == 0;
}

void set_string(char **dst, char *s)
{
	char *e = strchr(s, '\n');
	*dst = copy_trimmed(s, e ? e : s + strlen(s));
}

} // namespace

char *stripcpy2(const char *s)
{
	const char *q = strchr(s, '"');
	if (!q)
	{
		return nullptr;
	}
	q++;
	const char *e = strchr(q, '"');
	return strndup(q, e ? (size_t)(e - q) : strlen(q));
}

void parseicon(char *s)
{
	char *pattern = stripcpy2(s);
	if (!pattern)
	{
		return;
	}
	char *close = strchr(strchr(s, '"') + 1, '"');
	if (!close)
	{
		free(pattern);
		return;
	}
	char *f = close + 1;
	while (*f == ' ' || *f == '\t')
	{
		f++;
	}
	char *e = f;
	while (*e && *e != ' ' && *e != '\t' && *e != '\n')
	{
		e++;
	}
	icon_pattern *p = (icon_pattern *)safecalloc(1, sizeof(icon_pattern));
	p->name = pattern;
	p->iconfile = strndup(f, e - f);
	if (IconListTail)
	{
		IconListTail->next = p;
	}
	else
	{
		IconListHead = p;
	}
	IconListTail = p;
	if (strcmp(pattern, "*") == 0)
	{
		DefaultIcon = p;
	}
}

static int direction_of(const char *w, int old)
{
	if (prefix_is(w, "Left", 4))
	{
		return DIR_LEFT;
	}
	if (prefix_is(w, "Right", 5))
	{
		return DIR_RIGHT;
	}
	if (prefix_is(w, "Top", 3))
	{
		return DIR_TOP;
	}
	if (prefix_is(w, "Bottom", 6))
	{
		return DIR_BOTTOM;
	}
	return old;
}

void parseplacement(char *s)
{
	char p[240] = "", q[240] = "";
	int n = sscanf(s, "%239s %239s", p, q);
	if (n >= 1)
	{
		primary = direction_of(p, primary);
	}
	if (n >= 2)
	{
		secondary = direction_of(q, secondary);
	}
}

void parsemouse(char *s)
{
	s = skip_blanks(s);
	int button = -1;
	if (isdigit((unsigned char)*s))
	{
		long v = strtol(s, nullptr, 10);
		button = (v >= 0 && v <= 9) ? (int)v : -1;
	}
	s = skip_blanks(skip_word(s));
	int type = 0;
	if (prefix_is(s, "Click", 5))
	{
		type = 1;
	}
	else if (prefix_is(s, "DoubleClick", 11))
	{
		type = 2;
		have_double_click = 1;
	}
	s = skip_blanks(skip_word(s));
	mouse_action *m = (mouse_action *)safecalloc(1, sizeof(mouse_action));
	m->mouse = button;
	m->type = type;
	m->action = rest_of_line(s);
	m->next = MouseActions;
	MouseActions = m;
}

void parsekey(char *s)
{
	s = skip_blanks(s);
	char *e = skip_word(s);
	char *name = strndup(s, e - s);
	char *action = rest_of_line(skip_blanks(e));
	KeySym ks = XStringToKeysym(name);
	int added = 0;
	if (ks != NoSymbol && dpy && XKeysymToKeycode(dpy, ks) != 0)
	{
		int min_kc, max_kc;
		XDisplayKeycodes(dpy, &min_kc, &max_kc);
		for (int kc = min_kc; kc <= max_kc; kc++)
		{
			int n;
			KeySym *syms = XGetKeyboardMapping(dpy, (KeyCode)kc, 1, &n);
			KeySym first = (syms && n > 0) ? syms[0] : NoSymbol;
			if (syms)
			{
				XFree(syms);
			}
			if (first != ks)
			{
				continue;
			}
			key_action *k = (key_action *)safecalloc(1, sizeof(key_action));
			k->name = name;
			k->keycode = (KeyCode)kc;
			k->action = action;
			k->next = KeyActions;
			KeyActions = k;
			added = 1;
		}
	}
	if (!added)
	{
		free(name);
		free(action);
	}
}

void ParseConfigLine(char *tline)
{
	if (!tline || strlen(tline) < 2)
	{
		return;
	}
	size_t nl = strlen(MyName);
	// A module keyword: "*", the name and the keyword, ignoring case; v is the text after them.
	auto mod = [&](const char *kw, size_t cmp_len, char **v) {
		if (tline[0] != '*' || strncasecmp(tline + 1, MyName, nl) != 0)
		{
			return false;
		}
		if (strncasecmp(tline + 1 + nl, kw, cmp_len) != 0)
		{
			return false;
		}
		*v = tline + 1 + nl + strlen(kw);
		if ((size_t)(*v - tline) > strlen(tline))
		{
			*v = tline + strlen(tline);
		}
		return true;
	};
	auto kw = [&](const char *k, char **v) { return mod(k, strlen(k), v); };
	char *v;
	if (kw("Geometry", &v))
	{
		num_columns = 6;
		num_rows = 1;
		geom_x = geom_y = -100000;
		xneg = yneg = 0;
		int x, y;
		unsigned int w, h;
		int flags = TScreenParseGeometry(skip_blanks(v), &x, &y, &w, &h);
		if (flags & WidthValue)
		{
			num_columns = (int)w;
		}
		if (flags & HeightValue)
		{
			num_rows = (int)h;
		}
		if (flags & XValue)
		{
			geom_x = x;
		}
		if (flags & YValue)
		{
			geom_y = y;
		}
		if (flags & XNegative)
		{
			xneg = 1;
		}
		if (flags & YNegative)
		{
			yneg = 1;
		}
	}
	else if (kw("MaxIconSize", &v))
	{
		int x, y;
		unsigned int w, h;
		int flags = ParseGeometry(skip_blanks(v), &x, &y, &w, &h);
		if (flags & WidthValue)
		{
			max_icon_width = (int)w;
		}
		if (flags & HeightValue)
		{
			max_icon_height = (int)h;
			if (h == 0)
			{
				icon_relief = 0;
				redraw_flag = 2;
				max_icon_width += 4;
			}
		}
	}
	else if (kw("NoIconifiedParentheses", &v))
	{
		iconified_has_normal_title = 1;
	}
	else if (kw("NormalTitleRelief", &v))
	{
		normal_title_relief = atoi(v);
	}
	else if (kw("IconifiedTitleRelief", &v))
	{
		iconified_title_relief = atoi(v);
	}
	else if (kw("NormalTitleInvertedRelief", &v))
	{
		normal_title_inverted_relief = 1;
	}
	else if (kw("IconifiedTitleInvertedRelief", &v))
	{
		iconified_title_inverted_relief = 1;
	}
	else if (strncasecmp(tline, "Colorset", 8) == 0)
	{
		LoadColorset(tline + 8);
	}
	else if (strncasecmp(tline, "XineramaConfig", 14) == 0)
	{
		TScreenConfigureModule(tline + 14);
	}
	else if (kw("Colorset", &v))
	{
		colorset = UseColorset(atoi(v));
	}
	else if (kw("IconColorset", &v))
	{
		Iconcolorset = UseColorset(atoi(v));
	}
	else if (kw("IconHiColorset", &v))
	{
		IconHicolorset = UseColorset(atoi(v));
	}
	else if (kw("Font", &v))
	{
		CopyStringWithQuotes(&font_string, v);
	}
	else if (kw("IconFore", &v))
	{
		set_string(&IconFore, skip_blanks(v));
	}
	else if (kw("IconBack", &v))
	{
		set_string(&IconBack, skip_blanks(v));
	}
	else if (kw("IconHiFore", &v))
	{
		set_string(&ActIconFore, skip_blanks(v));
	}
	else if (kw("IconHiBack", &v))
	{
		set_string(&ActIconBack, skip_blanks(v));
	}
	else if (kw("Fore", &v))
	{
		set_string(&Fore, skip_blanks(v));
	}
	else if (kw("Back", &v))
	{
		set_string(&Back, skip_blanks(v));
	}
	else if (kw("Pixmap", &v))
	{
		set_string(&IconwinPixmapFile, skip_blanks(v));
	}
	else if (kw("Padding", &v))
	{
		interval = atoi(v) < 0 ? 0 : atoi(v);
	}
	else if (kw("FrameWidth", &v))
	{
		int a = margin1, b = margin2;
		sscanf(v, "%d %d", &a, &b);
		margin1 = a < 0 ? 0 : a;
		margin2 = b < 0 ? 0 : b;
	}
	else if (kw("Lines", &v))
	{
		Lines = atoi(v) < 1 ? 1 : atoi(v);
	}
	else if (kw("NoIconAction", &v))
	{
		char *s = tline + 1 + nl + strlen("NoIconAction") + 1;
		if ((size_t)(s - tline) > strlen(tline))
		{
			s = tline + strlen(tline);
		}
		s = skip_blanks(s);
		free(AnimCommand);
		AnimCommand = strdup(s);
		size_t l = strlen(AnimCommand);
		if (l > 0 && AnimCommand[l - 1] == '\n')
		{
			AnimCommand[l - 1] = 0;
		}
	}
	else if (kw("SBWidth", &v))
	{
		bar_width = atoi(v) < 5 ? 5 : atoi(v);
	}
	else if (kw("Placement", &v))
	{
		parseplacement(v);
	}
	else if (kw("SetWMIconSize", &v))
	{
		local_flags |= SETWMICONSIZE;
	}
	else if (kw("HilightFocusWin", &v))
	{
		m_mask |= M_FOCUS_CHANGE;
	}
	else if (mod("UseSkipList", 10, &v))
	{
		UseSkipList = 1;
	}
	else if (kw("Resolution", &v))
	{
		if (prefix_is(skip_blanks(v), "Desk", 4))
		{
			m_mask |= M_NEW_DESK;
			local_flags |= CURRENT_ONLY;
		}
	}
	else if (kw("Mouse", &v))
	{
		parsemouse(v);
	}
	else if (kw("Key", &v))
	{
		parsekey(v);
	}
	else if (kw("SortIcons", &v))
	{
		char *w = skip_blanks(v);
		if (*w == 0 || *w == '\n')
		{
			sortby = SORT_ICONNAME;
		}
		else if (prefix_is(w, "WindowName", 10))
		{
			sortby = SORT_WINDOWNAME;
		}
		else if (prefix_is(w, "IconName", 8))
		{
			sortby = SORT_ICONNAME;
		}
		else if (prefix_is(w, "ResClass", 8))
		{
			sortby = SORT_RESCLASS;
		}
		else if (prefix_is(w, "ResName", 7))
		{
			sortby = SORT_RESNAME;
		}
	}
	else if (kw("HideSC", &v))
	{
		char *w = skip_blanks(v);
		if (prefix_is(w, "Horizontal", 10))
		{
			local_flags |= HIDE_H;
		}
		else if (prefix_is(w, "Vertical", 8))
		{
			local_flags |= HIDE_V;
		}
	}
	else if (kw("", &v))
	{
		parseicon(v);
	}
	else if (strncasecmp(tline, "ImagePath", 9) == 0)
	{
		set_string(&imagePath, skip_blanks(tline + 9));
	}
	else if (strncasecmp(tline, "ClickTime", 9) == 0)
	{
		ClickTime = atoi(tline + 9);
	}
}

void ParseOptions(void)
{
	char *match = (char *)safemalloc(strlen(MyName) + 2);
	sprintf(match, "*%s", MyName);
	InitGetConfigLine(fd, match);
	free(match);
	char *tline;
	for (GetConfigLine(fd, &tline); tline; GetConfigLine(fd, &tline))
	{
		ParseConfigLine(tline);
	}
}
