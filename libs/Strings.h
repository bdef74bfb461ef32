// String helpers of the command language: shared-buffer concatenation, trimmed copies, case-blind comparison, quoting.
#pragma once

// Concatenation of a, b and c (null counts as empty) in one process-wide buffer.
// The result is never null and stays valid only until the next call.
char *CatString3(const char *a, const char *b, const char *c);

// *dest = new copy of source's first line, leading white space (not newlines) and
// trailing white space dropped; a null source stores null. The old *dest is not freed.
void CopyString(char **dest, const char *source);

// As CopyString; text that opens with a double quote (after blanks) loses that quote
// and one closing double quote at the end of the copy.
void CopyStringWithQuotes(char **dest, const char *src);

// New copy of source without leading and trailing white space; null gives null.
char *stripcpy(const char *source);

// 1 when both are null or both are equal ignoring case, else 0.
int StrEquals(const char *s1, const char *s2);

// 1 when string begins with prefix ignoring case (a null prefix matches), else 0.
int StrHasPrefix(const char *string, const char *prefix);

// Writes 'source' into dest in single quotes, inner single quotes escaped by a
// backslash; dest holds 2 * strlen(source) + 3 bytes. Returns a pointer to the NUL.
char *QuoteString(char *dest, const char *source);

// Writes delim, source with escaper[k] put before every character escape[k], delim
// and a NUL. Returns a pointer to the NUL.
char *QuoteEscapeString(char *dest, const char *source, char delim, const char *escape, const char *escaper);

// Number of characters QuoteEscapeString writes before its NUL.
unsigned int QuoteEscapeStringLength(const char *source, const char *escape);

// New string: s with echar put before every character that occurs in qchars.
char *EscapeString(const char *s, const char *qchars, char echar);
