// Conditional commands: the bracketed condition of a line, Test with its conditions, TestRc and Break.
#include "conditional.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"
#include "builtins.h"
#include "TEvent.h"
#include "functable.h"
#include "functions.h"
#include "gravity.h"
#include "misc.h"
#include "safemalloc.h"
#include "screen.h"
#include "tarqsys.h"
#include "virtual.h"
#include "wild.h"

char *CreateFlagString(const char *string, char **restptr)
{
	const char *c;
	const char *start;
	char closeopt;
	char *retval;

	if (string == NULL)
	{
		*restptr = NULL;
		return NULL;
	}
	c = SkipSpaces(string, NULL, 0);
	if (*c != '(' && *c != '[')
	{
		*restptr = (char *)c;
		return NULL;
	}
	closeopt = (*c == '(') ? ')' : ']';
	start = ++c;
	while (*c != 0 && *c != closeopt)
	{
		c = SkipQuote(c, NULL, NULL, NULL);
	}
	if (*c == 0)
	{
		tarq_msg(ERR, "CreateFlagString", "Conditionals require closing parenthesis");
		*restptr = NULL;
		return NULL;
	}
	retval = (char *)safemalloc((int)(c - start) + 1);
	memcpy(retval, start, c - start);
	retval[c - start] = 0;
	*restptr = (char *)c + 1;

	return retval;
}

// ---- Test ----

// A version string as major * 1000000 + minor * 1000 + patch; -1 unless it has three numbers.
// Each number is read as atoi reads it, held to the range of an int, and the sum is formed in a
// wider type, so that a long version is compared rather than overflowing.
static long long ver(const char *str)
{
	long long parts[3];
	int i;

	for (i = 0; i < 3; i++)
	{
		char *token = NULL;

		str = DoGetNextToken(str, &token, NULL, ".", NULL);
		if (token == NULL)
		{
			return -1;
		}
		parts[i] = strtoll(token, NULL, 10);
		parts[i] = parts[i] > INT_MAX ? INT_MAX : (parts[i] < INT_MIN ? INT_MIN : parts[i]);
		free(token);
	}

	return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

// Compares the running version (left) with version by the operator.
static int match_version(const char *version, const char *op)
{
	static long long running_version = -2;
	long long v;

	if (running_version == -2)
	{
		running_version = ver(TARQ_VERSION);
	}
	v = ver(version);
	if (v < 0)
	{
		fprintf(stderr, "match_version: Invalid version: %s\n", version);
		return 0;
	}
	if (strcmp(op, ">=") == 0)
	{
		return running_version >= v;
	}
	if (strcmp(op, ">") == 0)
	{
		return running_version > v;
	}
	if (strcmp(op, "<=") == 0)
	{
		return running_version <= v;
	}
	if (strcmp(op, "<") == 0)
	{
		return running_version < v;
	}
	if (strcmp(op, "==") == 0)
	{
		return running_version == v;
	}
	if (strcmp(op, "!=") == 0)
	{
		return running_version != v;
	}
	fprintf(stderr, "match_version: Invalid operator: %s\n", op);

	return 0;
}

// The file tests x, r, w, f (type is the access mode) and i (im set: searched on the image path).
static int cond_check_access(const char *file, int type, int im)
{
	const char *path;
	char *full;

	if (file == NULL || *file == 0)
	{
		return 0;
	}
	if (file[0] == '/')
	{
		return access(file, type) == 0;
	}
	if (type == X_OK)
	{
		path = getenv("PATH");
	}
	else if (im)
	{
		path = PictureGetImagePath();
	}
	else
	{
		return 0;
	}
	if (path == NULL || *path == 0)
	{
		return 0;
	}
	full = searchPath(path, file, NULL, type);
	if (full == NULL)
	{
		return 0;
	}
	free(full);

	return 1;
}

// The pan frame of a screen edge direction; NULL for diagonals and the centre.
static PanFrame *__edge_pan_frame(direction_t dir)
{
	switch (dir)
	{
	case DIR_N:
		return &Scr.PanFrameTop;
	case DIR_E:
		return &Scr.PanFrameRight;
	case DIR_S:
		return &Scr.PanFrameBottom;
	case DIR_W:
		return &Scr.PanFrameLeft;
	default:
		return NULL;
	}
}

// EdgeIsActive (has_pointer 0) and EdgeHasPointer (1): reads an optional direction or "Any" from
// *pcond, consuming it only when it is one.
static int __test_edge(char **pcond, bool has_pointer, int *error)
{
	PanFrame *frames[4] = {&Scr.PanFrameTop, &Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameBottom};
	PanFrame *pf = NULL;
	char *word = NULL;
	char *rest = GetNextSimpleOption(*pcond, &word);
	int i;

	if (word != NULL)
	{
		direction_t dir = gravity_parse_dir_argument(word, NULL, DIR_NONE);

		if (dir != DIR_NONE)
		{
			*pcond = rest;
			pf = __edge_pan_frame(dir);
			if (pf == NULL)
			{
				*error = 1;
				free(word);
				return 0;
			}
		}
		else if (StrEquals(word, "Any"))
		{
			*pcond = rest;
		}
		free(word);
	}
	if (!has_pointer)
	{
		if (pf != NULL)
		{
			return pf->isMapped != 0;
		}
		for (i = 0; i < 4; i++)
		{
			if (frames[i]->isMapped)
			{
				return 1;
			}
		}
		return 0;
	}
	{
		Window jroot;
		Window child = None;
		int jx;
		int jy;
		unsigned int jmask;

		if (!TQueryPointer(dpy, Scr.Root, &jroot, &child, &jx, &jy, &jx, &jy, &jmask))
		{
			return 0;
		}
		if (child == None || !is_pan_frame(child))
		{
			return 0;
		}
		return (pf == NULL || pf->win == child);
	}
}

void CMD_Test(F_CMD_ARGS)
{
	char *restofline;
	char *flags;
	char *cond;
	int match = 1;
	int error = 0;

	flags = CreateFlagString(action, &restofline);
	if (restofline == NULL)
	{
		// the condition lacks its closing bracket (reported): nothing to run
		if (cond_rc != NULL)
		{
			cond_rc->rc = COND_RC_ERROR;
		}
		return;
	}
	cond = flags;
	while (cond != NULL)
	{
		char *flag = NULL;
		char *word;
		bool is_negated = false;

		cond = GetNextSimpleOption(cond, &flag);
		if (flag == NULL)
		{
			break;
		}
		word = flag;
		if (*word == '!')
		{
			is_negated = true;
			word++;
		}
		if (StrEquals(word, "True"))
		{
			match = 1;
		}
		else if (StrEquals(word, "False"))
		{
			match = 0;
		}
		else if (StrEquals(word, "Version"))
		{
			char *first = NULL;

			cond = GetNextSimpleOption(cond, &first);
			if (first == NULL)
			{
				error = 1;
			}
			else
			{
				char *second = NULL;
				char *tmp = GetNextSimpleOption(cond, &second);

				if (second != NULL)
				{
					// operator, then version
					cond = tmp;
					match = match_version(second, first);
					free(second);
				}
				else
				{
					match = matchWildcards(first, TARQ_VERSION);
				}
				free(first);
			}
		}
		else if (StrEquals(word, "Start"))
		{
			match = (exc->type == EXCT_INIT || exc->type == EXCT_RESTART);
		}
		else if (StrEquals(word, "Init"))
		{
			match = (exc->type == EXCT_INIT);
		}
		else if (StrEquals(word, "Restart"))
		{
			match = (exc->type == EXCT_RESTART);
		}
		else if (StrEquals(word, "Exit"))
		{
			match = (exc->type == EXCT_QUIT || exc->type == EXCT_TORESTART);
		}
		else if (StrEquals(word, "Quit"))
		{
			match = (exc->type == EXCT_QUIT);
		}
		else if (StrEquals(word, "ToRestart"))
		{
			match = (exc->type == EXCT_TORESTART);
		}
		else if (StrEquals(word, "x") || StrEquals(word, "r") || StrEquals(word, "w") ||
			StrEquals(word, "f") || StrEquals(word, "i"))
		{
			char *file = NULL;
			int type;
			int im = 0;

			switch (word[0])
			{
			case 'x':
			case 'X':
				type = X_OK;
				break;
			case 'r':
			case 'R':
				type = R_OK;
				break;
			case 'w':
			case 'W':
				type = W_OK;
				break;
			case 'f':
			case 'F':
				type = F_OK;
				break;
			default:
				type = R_OK;
				im = 1;
				break;
			}
			cond = GetNextSimpleOption(cond, &file);
			if (file == NULL)
			{
				error = 1;
			}
			else
			{
				match = cond_check_access(file, type, im);
				free(file);
			}
		}
		else if (StrEquals(word, "EnvIsSet"))
		{
			char *var = NULL;

			cond = GetNextSimpleOption(cond, &var);
			if (var == NULL)
			{
				error = 1;
			}
			else
			{
				match = (getenv(var) != NULL);
				free(var);
			}
		}
		else if (StrEquals(word, "EnvMatch"))
		{
			char *var = NULL;
			char *pattern = NULL;

			cond = GetNextSimpleOption(cond, &var);
			if (var != NULL)
			{
				const char *p = (cond != NULL) ? SkipSpaces(cond, NULL, 0) : NULL;

				cond = GetNextSimpleOption(cond, &pattern);
				// the tokeniser gives no token for a quoted empty text: that is the empty pattern
				if (pattern == NULL && p != NULL && (*p == '"' || *p == '\'' || *p == '`'))
				{
					pattern = safestrdup("");
				}
			}
			if (var == NULL || pattern == NULL)
			{
				error = 1;
			}
			else
			{
				const char *value = getenv(var);

				match = matchWildcards(pattern, (value != NULL) ? value : "");
			}
			free(var);
			free(pattern);
		}
		else if (StrEquals(word, "EdgeIsActive"))
		{
			match = __test_edge(&cond, false, &error);
		}
		else if (StrEquals(word, "EdgeHasPointer"))
		{
			match = __test_edge(&cond, true, &error);
		}
		else
		{
			fprintf(stderr, "Unrecognised condition \"%s\" in Test command.\n", word);
			error = 1;
		}
		if (is_negated)
		{
			match = !match;
		}
		free(flag);
		if (error || !match)
		{
			break;
		}
	}
	free(flags);
	if (!error && match)
	{
		execute_function(cond_rc, exc, restofline, 0);
	}
	if (cond_rc != NULL)
	{
		cond_rc->rc = error ? COND_RC_ERROR : (match ? COND_RC_OK : COND_RC_NO_MATCH);
	}
}

// ---- TestRc and Break ----

// Reads the value of a TestRc condition (with an optional '!'); *is_negated tells about the '!'.
static cond_rc_enum __rc_value(const char *text, bool *is_negated)
{
	static const struct
	{
		const char *word;
		cond_rc_enum value;
	} values[] = {
		{"1", COND_RC_OK},
		{"match", COND_RC_OK},
		{"0", COND_RC_NO_MATCH},
		{"nomatch", COND_RC_NO_MATCH},
		{"-1", COND_RC_ERROR},
		{"error", COND_RC_ERROR},
		{"-2", COND_RC_BREAK},
		{"break", COND_RC_BREAK},
	};
	std::string s(SkipSpaces(text, NULL, 0));

	while (!s.empty() && isspace((unsigned char)s.back()))
	{
		s.pop_back();
	}
	*is_negated = false;
	if (!s.empty() && s[0] == '!')
	{
		*is_negated = true;
		s.erase(0, 1);
	}
	for (const auto &v : values)
	{
		if (StrEquals(s.c_str(), v.word))
		{
			return v.value;
		}
	}
	fprintf(stderr, "Unrecognised condition \"%s\" in TestRc command.\n", s.c_str());

	return COND_RC_NO_MATCH;
}

// Whether the return code matches the condition of action; *ret_rest gets the command after it
// (NULL when the condition lacks its closing bracket).
static int __rc_matches_rcstring_consume(char **ret_rest, cond_rc_t *cond_rc, char *action)
{
	char *flags = CreateFlagString(action, ret_rest);
	cond_rc_enum value = COND_RC_NO_MATCH;
	bool is_negated = false;
	int is_match;

	if (flags != NULL)
	{
		value = __rc_value(flags, &is_negated);
		free(flags);
	}
	is_match = (cond_rc->rc == value);

	return is_match != (int)is_negated;
}

void CMD_TestRc(F_CMD_ARGS)
{
	char *rest;

	if (cond_rc == NULL)
	{
		return;
	}
	if (__rc_matches_rcstring_consume(&rest, cond_rc, action) && rest != NULL)
	{
		execute_function(cond_rc, exc, rest, 0);
	}
}

void CMD_Break(F_CMD_ARGS)
{
	int levels;

	(void)exc;
	if (cond_rc == NULL)
	{
		return;
	}
	if (GetIntegerArguments(action, NULL, &levels, 1) != 1 || levels < 1)
	{
		levels = -1;
	}
	cond_rc->break_levels = levels;
	cond_rc->rc = COND_RC_BREAK;
}

// ---- window selection commands: not available yet ----

void CMD_Next(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Next");
}

void CMD_Prev(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Prev");
}

void CMD_Current(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Current");
}

void CMD_Any(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Any");
}

void CMD_None(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "None");
}

void CMD_ThisWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ThisWindow");
}

void CMD_Pick(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Pick");
}

void CMD_PointerWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "PointerWindow");
}

void CMD_All(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "All");
}

void CMD_Direction(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "Direction");
}

void CMD_ScanForWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ScanForWindow");
}

void CMD_WindowId(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "WindowId");
}

void CMD_NoWindow(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "NoWindow");
}
