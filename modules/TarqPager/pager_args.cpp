// Pager command-line reading: transient flag, alias and the shown desk range.
#include "pager_args.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Reads the pager's arguments in a fixed order: an optional transient word, an optional alias,
// then "*" or one or two desk numbers, with i moving past each part found.
int pager_arg_is_number(const char *s)
{
	if (s[0] == '-' && s[1] != 0)
	{
		s++;
	}
	for (; *s; s++)
	{
		if (*s < '0' || *s > '9')
		{
			return 0;
		}
	}
	return 1;
}

void pager_parse_args(int argc, char **argv, PagerArgs *out)
{
	// The zeroed record is also the result for no arguments: desk 0 alone.
	memset(out, 0, sizeof(*out));
	int i = 0;
	if (i < argc && (strcasecmp(argv[i], "transient") == 0 || strcasecmp(argv[i], "-transient") == 0))
	{
		out->is_transient = 1;
		i++;
	}
	if (i < argc && strcmp(argv[i], "*") != 0 && !pager_arg_is_number(argv[i]))
	{
		out->alias = argv[i];
		i++;
	}
	if (i >= argc)
	{
		return;
	}
	if (strcmp(argv[i], "*") == 0)
	{
		out->follow = 1;
		return;
	}
	out->desk1 = atoi(argv[i]);
	// A single number shows one desk; "3 1" is swapped into 1 to 3.
	out->desk2 = (i + 1 < argc) ? atoi(argv[i + 1]) : out->desk1;
	if (out->desk2 < out->desk1)
	{
		int t = out->desk1;
		out->desk1 = out->desk2;
		out->desk2 = t;
	}
}
