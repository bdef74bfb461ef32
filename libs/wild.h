// Shell-like wildcard matching of window names, classes, resources and module aliases.
#pragma once

// 1 when string matches pattern ('*' any run, '?' one character, backslash makes the
// next character literal), else 0. Case-sensitive, byte-wise.
int matchWildcards(const char *pattern, const char *string);
