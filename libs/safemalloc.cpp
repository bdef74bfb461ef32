// Allocation that never returns a null pointer: failures print the operation and size and exit(1).
#include "safemalloc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Wraps the C allocators so that each wrapper tests its result and hands a null to alloc_failed,
// which ends the process; callers therefore need no null check.
void alloc_failed(const char *c, int length)
{
  fprintf(stderr, "%s of %d bytes failed. Exiting\n", c, length);
  exit(1);
}

void *safemalloc(int length)
{
  // malloc(0) may return null, which would be taken for a failure, so zero and negative lengths
  // ask for one byte.
  if (length <= 0)
    length = 1;
  void *p = malloc((size_t)length);
  if (!p)
    alloc_failed("malloc", length);
  return p;
}

void *safecalloc(int num, int length)
{
  void *p = calloc((size_t)num, (size_t)length);
  if (!p)
    alloc_failed("calloc", length);
  return p;
}

void *saferealloc(void *src, int length)
{
  void *p = src ? realloc(src, (size_t)length) : malloc((size_t)length);
  if (!p)
    alloc_failed("realloc", length);
  return p;
}

char *safestrdup(const char *src)
{
  char *p = strdup(src);
  if (!p)
    alloc_failed("strdup", (int)strlen(src) + 1);
  return p;
}
