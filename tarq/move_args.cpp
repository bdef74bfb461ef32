// Move arguments: parsing position words (screen, window and pointer relative terms) into frame coordinates.
#include <stdio.h>
#include <stdlib.h>

#include <X11/Xlib.h>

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
	return (int)d;
}

namespace {

// Reads one signed term at s: "-n" (negated), "+n" or "n"; returns the characters read, 0 for none.
int read_term(const char *s, int *val)
{
	int n = 0;
	if (sscanf(s, "-%d%n", val, &n) >= 1 && n > 0)
	{
		*val = -*val;
		return n;
	}
	n = 0;
	if (sscanf(s, "+%d%n", val, &n) >= 1 && n > 0)
	{
		return n;
	}
	n = 0;
	if (sscanf(s, "%d%n", val, &n) >= 1 && n > 0)
	{
		return n;
	}
	return 0;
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
	int pos;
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
		if (sscanf(s, "-%d%n", &val, &n) >= 1 && n > 0)
		{
			pos += screen_size - window_size;
			val = -val;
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
	*pFinalPos = pos;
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
