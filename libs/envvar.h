// Environment references ($NAME, ${NAME}) in configuration values, and putenv with owned strings.
#pragma once

// Replaces every reference in s (a buffer of maxstrlen bytes) by its value, in place;
// inserted values are not expanded again, and the text is cut at maxstrlen - 1 characters.
// Returns the number of references replaced.
int envExpand(char *s, int maxstrlen);
// New copy of s with every reference replaced, with at least extra free bytes after the NUL; null when that copy
// would be larger than an int can count.
char *envDupExpand(const char *s, int extra);
// Value of the first reference in s (or null); *beg and *end receive its offsets (0 and 0 without one).
const char *getFirstEnv(const char *s, int *beg, int *end);
// putenv of a copy of env ("name=value"), keeping the string so that a later set or unset frees it.
void tlib_putenv(const char *var, const char *env);
// unsetenv(name), and frees the string kept for it.
void tlib_unsetenv(const char *name);
