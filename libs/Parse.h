// Tokeniser and argument parsers of the command language: words, quotes, escapes, keyword lists, numbers, toggles.
#pragma once

#include "Strings.h"

// Size of the shared token buffer: a peeked token holds at most MAX_TOKEN_LENGTH - 1 characters.
#define MAX_TOKEN_LENGTH 1023

// Every function accepts a null text. Rest pointers point into the scanned text.

// The next token in the shared token buffer (valid until the next tokeniser call), or
// null when there is none; *outdata (when given) receives the rest.
char *PeekToken(const char *indata, char **outdata);
// As PeekToken, but *token receives a new heap copy (or null); returns the rest.
char *GetNextToken(const char *indata, char **token);
// As GetNextToken, with an unquoted comma ending the word; a comma after the word is consumed.
char *GetNextSimpleOption(const char *indata, char **option);
// *option = raw text up to the first comma or newline outside quotes; returns the text after it.
char *GetNextFullOption(const char *indata, char **option);
// General peek: extra space characters and delimiters; *out_delim (when given) gets the
// character that ended the token. Returns the rest.
char *DoPeekToken(const char *indata, char **token, const char *spaces, const char *delims, char *out_delim);
// As DoPeekToken, with a heap copy of the token.
char *DoGetNextToken(const char *indata, char **token, const char *spaces, const char *delims, char *out_delim);
// First character that is neither white space nor one of the snum characters of spaces.
char *SkipSpaces(const char *indata, const char *spaces, int snum);
// The rest after up to n tokens.
char *SkipNTokens(const char *indata, unsigned int n);
// 1 when the first token of pstr equals tok ignoring case.
int MatchToken(const char *pstr, const char *tok);
// Pointer past one unit of text (an escape pair, a quoted stretch, a bracketed stretch or a character).
// Null qlong means the three quotes; null qstart/qend mean none.
char *SkipQuote(const char *s, const char *qlong, const char *qstart, const char *qend);
// *sout = new copy of sin up to the first delimiter outside quote units; returns the text after it.
char *GetQuotedString(const char *sin, char **sout, const char *delims, const char *qlong, const char *qstart,
                      const char *qend);

// Index of token in the null-terminated keyword list or -1. len 0: whole word; len > 0:
// first len characters; len < 0: the entry is a prefix of the token. *next (when given)
// receives the text after the matched part.
int GetTokenIndex(const char *token, const char *const *list, int len, char **next);
// Peeks a token and stores its GetTokenIndex in *index; returns the rest when it matched, else action.
char *GetNextTokenIndex(const char *action, const char *const *list, int len, int *index);
// Three-way comparison of text s with the keyword *t, for bsearch over sorted keyword tables.
int XCmpToken(const char *s, const char **t);

// Reads up to num decimal integers; returns the count; *ret_action receives the rest.
int GetIntegerArguments(const char *action, char **ret_action, int *retvals, int num);
// As GetIntegerArguments, with 0x (hexadecimal) and 0 (octal) prefixes.
int GetIntegerArgumentsAnyBase(const char *action, char **ret_action, int *retvals, int num);
// As GetIntegerArguments; ret_suffixnum[i] = 1 + position of the number's unit letter in suffixlist, or 0.
int GetSuffixedIntegerArguments(const char *action, char **ret_action, int *retvals, int num, const char *suffixlist,
                                int *ret_suffixnum);
// Common body of the integer readers; parsestring is "%d%n" or "%i%n".
int _get_suffixed_integer_arguments(const char *action, char **ret_action, int *retvals, int num,
                                    const char *suffixlist, int *ret_suffixnum, const char *parsestring);
// How often the readers met text they could not take as written, since the program started: numbers past
// the range of int (read as the nearest int) and tokens or quoted strings whose quote never closes (the rest
// of the text was taken as quoted). Callers compare the counts before and after a reading to report it.
struct parse_troubles_t
{
  unsigned long saturated_numbers;
  unsigned long open_quotes;
};
extern parse_troubles_t parse_troubles;

// Reads one integer at s as sscanf's %d (base 10) or %i (base 0) would, except that a number outside the
// int range reads as the nearest int (not as its low 32 bits), so that callers' range checks see it.
// Returns the characters consumed, 0 when no number starts at s.
int ScanInteger(const char *s, int base, int *val);
// As ScanInteger over the range of long long: a number past it reads as its nearest end.
int ScanLongInteger(const char *s, int base, long long *val);
// value clamped to the int range.
int SaturateInt(long long value);
// The range of a window position and size in the X protocol (16-bit coordinates; sizes as far as the size
// hints and the protocol's signed arithmetic allow).
#define PARSE_X_COORD_MIN (-32768)
#define PARSE_X_COORD_MAX 32767
#define PARSE_X_SIZE_MAX 32767
// Reads an X geometry string, [=][<width>{xX}<height>][{+-}<xoffset>{+-}<yoffset>], as XParseGeometry does and
// returns the same mask (XValue, YValue, WidthValue, HeightValue, XNegative, YNegative; 0 for a malformed text),
// except that the numbers saturate instead of wrapping and are held to what a window may have: offsets to the
// X coordinate range, sizes to 0 .. PARSE_X_SIZE_MAX. A number held so counts in parse_troubles.
int ParseGeometry(const char *text, int *x_return, int *y_return, unsigned int *width_return,
                  unsigned int *height_return);
// value * unit / 100 (unit: a screen size for a percentage, 100 for pixels), clamped to the int range.
int ApplyUnit(int value, int unit);
// value * unit_table[suffix] / 100, clamped to the int range.
int SuffixToPercentValue(int value, int suffix, const int *unit_table);
// Reads the first token as two integers with one character between them (640x480); 2 or 0.
int GetRectangleArguments(const char *action, int *width, int *height);
// Reads one integer; a trailing p or P sets *unit_io to 100. Returns the count read.
int GetOnePercentArgument(const char *action, int *value, int *unit_io);
// Two values with optional p units, or a WxH pair; 2 or 0. The text is not advanced.
int GetTwoPercentArguments(const char *action, int *val1, int *val2, int *val1_unit, int *val2_unit);
// 1 (on), 0 (off), -1 (toggle, unless no_toggle) or default_ret when no toggle word is next.
int ParseToggleArgument(const char *action, char **ret_action, int default_ret, char no_toggle);
// For a line "*<module_name><resource> ...": *resource = new copy of <resource>, returns the text after it;
// otherwise *resource = null.
char *GetModuleResource(const char *indata, char **resource, const char *module_name);
// New string: the part of path after its last '/'.
char *GetFileNameFromPath(const char *path);
