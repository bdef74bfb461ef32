// Move arguments: parsing position words (screen, window and pointer relative terms) into frame coordinates.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "geometry.h"
#include "move_args.h"
#include "screen.h"

#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "TScreen.h"

int ParsePositionArgumentSuffix(float *ret_factor, char *suffix, float wfactor, float sfactor)
{
	switch (*suffix)
	{
	case 'p':
	case 'P':
		*ret_factor = 1.0f;
		return 1;
	case 'w':
	case 'W':
		*ret_factor = wfactor;
		return 1;
	default:
		*ret_factor = sfactor;
		return 0;
	}
}

int __get_shift(int val, float factor)
{
	float f = (float)val * factor;
	double d = (val >= 0) ? (double)f + 0.5 : (double)f - 0.5;
	// saturated: a huge value times a factor must not leave the int range
	return (d >= 2147483647.0) ? 2147483647 : (d <= -2147483648.0) ? -2147483647 - 1 : (int)d;
}

namespace {

// Reads the literal prefix and then an integer at s (as sscanf with "<prefix>%d%n", saturating at the
// int range); returns the characters read, 0 when they do not match.
int scan_prefixed(const char *s, const char *prefix, int *val)
{
	size_t len = strlen(prefix);
	if (strncmp(s, prefix, len) != 0)
	{
		return 0;
	}
	int n = ScanInteger(s + len, 10, val);
	return (n > 0) ? n + (int)len : 0;
}

int negated(int v)
{
	return (v == -2147483647 - 1) ? 2147483647 : -v;
}

// Reads one signed term at s: "-n" (negated), "+n" or "n"; returns the characters read, 0 for none.
int read_term(const char *s, int *val)
{
	int n = scan_prefixed(s, "-", val);
	if (n > 0)
	{
		*val = negated(*val);
		return n;
	}
	n = scan_prefixed(s, "+", val);
	if (n > 0)
	{
		return n;
	}
	return scan_prefixed(s, "", val);
}

} // namespace

int GetOnePositionArgument(char *s1, int window_pos, int window_size, int *pFinalPos, float sfactor, int screen_size,
	int screen_pos, int is_x)
{
	if (s1 == nullptr || *s1 == 0)
	{
		return 0;
	}
	float wfactor = (float)window_size / 100;
	float factor;
	// wide while the terms add up; the result is clamped to the X coordinate range
	long long pos;
	char *s = s1;
	if (*s == 'w' || *s == 'W')
	{
		pos = window_pos;
		s++;
	}
	else if (*s == 'm' || *s == 'M')
	{
		Window jw;
		int rx, ry, wx, wy;
		unsigned int mask;
		pos = 0;
		if (TQueryPointer(dpy, Scr.Root, &jw, &jw, &rx, &ry, &wx, &wy, &mask))
		{
			pos = is_x ? rx : ry;
		}
		s++;
	}
	else
	{
		pos = screen_pos;
		int val = 0;
		int n = 0;
		// Only the first term of a word without prefix counts from the far edge when it has a minus.
		if ((n = scan_prefixed(s, "-", &val)) > 0)
		{
			pos += screen_size - window_size;
			val = negated(val);
		}
		else
		{
			n = read_term(s, &val);
		}
		if (n > 0)
		{
			s += n;
			s += ParsePositionArgumentSuffix(&factor, s, wfactor, sfactor);
			pos += __get_shift(val, factor);
		}
	}
	while (*s != 0)
	{
		int val = 0;
		int n = read_term(s, &val);
		if (n == 0)
		{
			break;
		}
		s += n;
		s += ParsePositionArgumentSuffix(&factor, s, wfactor, sfactor);
		pos += __get_shift(val, factor);
	}
	*pFinalPos = x_coordinate(pos);
	return 1;
}

int GetMoveArguments(char **paction, int w, int h, int *pFinalX, int *pFinalY, int *fWarp, int *fPointer, int fKeep)
{
	if (paction == nullptr)
	{
		return 0;
	}
	int scr_x = 0;
	int scr_y = 0;
	int scr_w = Scr.MyDisplayWidth;
	int scr_h = Scr.MyDisplayHeight;
	int count = 0;
	char *action = *paction;
	char *s1 = nullptr;
	char *s2 = nullptr;
	action = GetNextToken(action, &s1);
	if (s1 != nullptr && fPointer != nullptr && StrEquals(s1, "pointer"))
	{
		*fPointer = 1;
		*paction = action;
		free(s1);
		return 0;
	}
	if (s1 != nullptr && StrEquals(s1, "screen"))
	{
		char *token = nullptr;
		action = GetNextToken(action, &token);
		tscreen_scr_t scr = TScreenGetScreenArgument(token, TSCREEN_SPEC_PRIMARY);
		free(token);
		tscreen_scr_arg arg;
		tscreen_scr_arg *parg = nullptr;
		if (scr == TSCREEN_XYPOS)
		{
			arg.xypos.x = *pFinalX;
			arg.xypos.y = *pFinalY;
			parg = &arg;
		}
		TScreenGetScrRect(parg, scr, &scr_x, &scr_y, &scr_w, &scr_h);
		free(s1);
		s1 = nullptr;
		action = GetNextToken(action, &s1);
	}
	action = GetNextToken(action, &s2);
	if (fWarp != nullptr)
	{
		char *rest;
		char *warp = PeekToken(action, &rest);
		if (warp != nullptr && StrEquals(warp, "Warp"))
		{
			*fWarp = 1;
			action = rest;
		}
	}
	if (s1 != nullptr && s2 != nullptr)
	{
		if (fKeep == 1 && StrEquals(s1, "keep"))
		{
			count++;
		}
		else if (GetOnePositionArgument(s1, *pFinalX, w, pFinalX, (float)scr_w / 100, scr_w, scr_x, 1))
		{
			count++;
		}
		if (fKeep == 1 && StrEquals(s2, "keep"))
		{
			count++;
		}
		else if (GetOnePositionArgument(s2, *pFinalY, h, pFinalY, (float)scr_h / 100, scr_h, scr_y, 0))
		{
			count++;
		}
		if (count == 0 && fWarp != nullptr)
		{
			*fWarp = 0;
		}
	}
	else
	{
		// Without a full position the current one is brought onto the positive side of the display.
		while (*pFinalX < 0 && Scr.MyDisplayWidth > 0)
		{
			*pFinalX += Scr.MyDisplayWidth;
		}
		while (*pFinalY < 0 && Scr.MyDisplayHeight > 0)
		{
			*pFinalY += Scr.MyDisplayHeight;
		}
	}
	free(s1);
	free(s2);
	*paction = action;
	return count;
}

int ParseOneResizeArgument(char *arg, int scr_size, int base_size, int size_inc, int add_size, int *ret_size)
{
	if (arg == nullptr || *arg == 0)
	{
		return 0;
	}
	if (StrEquals(arg, "keep"))
	{
		return 1;
	}
	int cur = *ret_size;
	float factor;
	int base = 0;
	size_t len = strlen(arg);
	// the unit letter is lower case only: "100P" is a percentage of the display with a stray letter
	if (arg[len - 1] == 'p')
	{
		factor = 1.0f;
		arg[len - 1] = 0;
	}
	else if (arg[len - 1] == 'c')
	{
		factor = (float)size_inc;
		base = base_size;
		arg[len - 1] = 0;
	}
	else
	{
		factor = (float)((double)scr_size / 100.0);
	}
	if (strcmp(arg, "w") == 0)
	{
		return 1;
	}
	int val;
	// Wide amounts and sizes; the size is clamped to what an X window can be. Characters after the number
	// are not looked at (an upper-case unit is no unit).
	auto amount = [&factor](int v) -> long long {
		double d = (double)((float)v * factor) + 0.5;
		return (d >= 1e12) ? (long long)1e12 : (d <= -1e12) ? (long long)-1e12 : (long long)d;
	};
	long long size;
	if (scan_prefixed(arg, "w-", &val) > 0)
	{
		long long d = amount(val);
		size = (d < cur) ? cur - d : 0;
	}
	else if (scan_prefixed(arg, "w+", &val) > 0 || scan_prefixed(arg, "w", &val) > 0)
	{
		long long d = amount(val);
		size = (-d < cur) ? cur + d : 0;
	}
	else if (scan_prefixed(arg, "-", &val) > 0)
	{
		long long d = amount(val);
		size = (d < (long long)scr_size + add_size) ? scr_size - d + add_size : 0;
	}
	else if (scan_prefixed(arg, "+", &val) > 0 || scan_prefixed(arg, "", &val) > 0)
	{
		long long d = amount(val);
		size = (-d < (long long)add_size + base) ? d + add_size + base : 0;
	}
	else
	{
		return 0;
	}
	*ret_size = (int)(size > X_SIZE_MAX ? X_SIZE_MAX : size);
	return 1;
}

int GetResizeArguments(char **paction, int x, int y, int w_base, int h_base, int w_inc, int h_inc, size_borders *sb,
	int *pFinalW, int *pFinalH, direction_t *ret_dir, int *is_direction_fixed, int *do_warp_to_border)
{
	*ret_dir = DIR_NONE;
	*is_direction_fixed = 0;
	*do_warp_to_border = 0;
	if (paction == nullptr || *paction == nullptr)
	{
		return 0;
	}
	char *action = *paction;
	char *rest;
	char *word = PeekToken(action, &rest);
	if (word == nullptr)
	{
		return 0;
	}
	if (StrEquals(word, "bottomright") || StrEquals(word, "br"))
	{
		int cx = x + *pFinalW - 1;
		int cy = y + *pFinalH - 1;
		char *corner = rest;
		if (GetMoveArguments(&corner, 0, 0, &cx, &cy, nullptr, nullptr, True) < 2)
		{
			return 0;
		}
		*pFinalW = cx - x + 1;
		*pFinalH = cy - y + 1;
		*paction = corner;
		return 2;
	}
	bool is_frame = false;
	for (;;)
	{
		if (StrEquals(word, "frame"))
		{
			is_frame = true;
		}
		else if (StrEquals(word, "direction"))
		{
			char *after;
			*ret_dir = gravity_parse_dir_argument(rest, &after, DIR_NONE);
			rest = after;
			if (*ret_dir != DIR_NONE)
			{
				*is_direction_fixed = 1;
			}
		}
		else if (StrEquals(word, "fixeddirection"))
		{
			*is_direction_fixed = 1;
		}
		else if (StrEquals(word, "warptoborder"))
		{
			*do_warp_to_border = 1;
		}
		else
		{
			break;
		}
		action = rest;
		word = PeekToken(action, &rest);
		if (word == nullptr)
		{
			return 0;
		}
	}
	int add_w = is_frame ? 0 : sb->total_size.width;
	int add_h = is_frame ? 0 : sb->total_size.height;
	char *s1 = nullptr;
	char *s2 = nullptr;
	action = GetNextToken(action, &s1);
	action = GetNextToken(action, &s2);
	if (s2 == nullptr)
	{
		free(s1);
		return 0;
	}
	*paction = action;
	int n = ParseOneResizeArgument(s1, Scr.MyDisplayWidth, w_base, w_inc, add_w, pFinalW);
	n += ParseOneResizeArgument(s2, Scr.MyDisplayHeight, h_base, h_inc, add_h, pFinalH);
	free(s1);
	free(s2);
	return (n < 2) ? 0 : n;
}

int GetResizeMoveArguments(char **paction, int w_base, int h_base, int w_inc, int h_inc, size_borders *sb,
	int *pFinalX, int *pFinalY, int *pFinalW, int *pFinalH, int *fWarp, int *fPointer)
{
	(void)fPointer;
	char *action = *paction;
	direction_t dir;
	int is_direction_fixed;
	int do_warp_to_border;
	if (GetResizeArguments(&action, *pFinalX, *pFinalY, w_base, h_base, w_inc, h_inc, sb, pFinalW, pFinalH, &dir,
		    &is_direction_fixed, &do_warp_to_border) < 2)
	{
		return 0;
	}
	if (GetMoveArguments(&action, *pFinalW, *pFinalH, pFinalX, pFinalY, fWarp, nullptr, True) < 2)
	{
		return 0;
	}
	*paction = action;
	return 4;
}
