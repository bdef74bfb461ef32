// Task bar text update shared by the item list, the buttons and the goodies.
#include <string.h>

#include "TarqTaskBar.h"
#include "safemalloc.h"

void UpdateString(char **dest, const char *src)
{
	if (src == nullptr)
		return;
	size_t n = strlen(src);
	*dest = (char *)saferealloc(*dest, (int)n + 1);
	memcpy(*dest, src, n + 1);
}
