// Allocation that never returns a null pointer: failures print the operation and size and exit(1).
#pragma once

#include <stddef.h>

void *safemalloc(int length);
void *safecalloc(int num, int length);
void *saferealloc(void *src, int length);
char *safestrdup(const char *src);
[[noreturn]] void alloc_failed(const char *c, int length);

// Allocates one object of type T, zero-filled.
#define tarq_new(T) ((T *)safecalloc(1, (int)sizeof(T)))
