// Pager label texts: a format expanded with a window's names, for balloons and miniature labels.
#include <stdlib.h>
#include <string.h>

#include "pager_label.h"
#include "safemalloc.h"

// Builds label text by growing one malloc'ed string: GetBalloonLabel walks the format once and
// hands each literal character or window name to InsertExpand. A non-empty append allocates a new
// buffer and frees the old one, so earlier pointers to the text go stale.
void InsertExpand(char **dest, const char *s)
{
	if (s == NULL || *s == 0)
	{
		return;
	}
	size_t old = *dest ? strlen(*dest) : 0;
	size_t add = strlen(s);
	char *n = (char *)safemalloc((int)(old + add + 1));
	if (old)
	{
		memcpy(n, *dest, old);
	}
	memcpy(n + old, s, add + 1);
	free(*dest);
	*dest = n;
}

char *GetBalloonLabel(const PagerWindow *pw, const char *fmt)
{
	// Starts as an allocated empty string, so a NULL format still returns something to free.
	char *dest = (char *)safemalloc(1);
	dest[0] = 0;
	char buf[2] = {0, 0};
	for (const char *p = fmt; p && *p; p++)
	{
		if (*p == '%' && p[1] != 0)
		{
			p++;
			switch (*p)
			{
			case 'i':
				InsertExpand(&dest, pw->icon_name);
				break;
			case 't':
				InsertExpand(&dest, pw->window_name);
				break;
			case 'r':
				InsertExpand(&dest, pw->res_name);
				break;
			case 'c':
				InsertExpand(&dest, pw->res_class);
				break;
			case '%':
				InsertExpand(&dest, "%");
				break;
			default:
				break;
			}
			continue;
		}
		buf[0] = *p;
		InsertExpand(&dest, buf);
	}
	return dest;
}
