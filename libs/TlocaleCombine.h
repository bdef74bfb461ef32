// Combining characters: composes UTF-8 text by the Unicode 3.2 tables and lists the marks left to overlay.
#pragma once

#include <X11/Xlib.h>

// One row of the combining-class table: a code point and its canonical class (1..240), or a
// pseudo-class for marks of class 0: -1 non-spacing, -2 spacing, -3 enclosing.
typedef struct
{
  unsigned short key;
  int combclass;
} char_combclass_t;

// One row of the composition table: `key` decomposes into `first` followed by `second`.
typedef struct
{
  unsigned short key;
  unsigned short first;
  unsigned short second;
} char_comb_t;

// A combining mark that had no precomposed form: `position` is the index of the character of the
// composed text that carries it, `c` the mark (high byte in byte1). A list ends with c == 0.
typedef struct
{
  int position;
  XChar2b c;
} superimpose_char_t;

#define REPLACEMENT_CHARACTER 0x3f

extern const char_combclass_t combclass_table[];
extern const int combclass_table_size;
extern const char_comb_t comb_table[];
extern const int comb_table_size;

// Composes the first `len` bytes of the UTF-8 text in place, NUL-terminates it and returns its
// new length. `*comb_chars` (when given) receives a new list of the marks left over, `*l_to_v`
// (when given) a new map from input character positions to result positions, ended by -1.
// A `len` of 0 returns 0 and touches nothing.
int CombineChars(unsigned char *str_visual, int len, superimpose_char_t **comb_chars, int **l_to_v);

int get_combining_class(unsigned short ch);
// The row whose key is `ch`, or NULL.
const char_comb_t *get_comb_entry_decomposed(unsigned short ch);
// The composed character of the pair, or 0.
unsigned short get_comb_entry_composed(unsigned short first, unsigned short second);

// UTF-8 to UCS-2; invalid bytes become '?'. Returns the number of characters written.
int convert_to_ucs2(const unsigned char *str_utf8, unsigned short *str_ucs2, int len);
// UCS-2 to UTF-8 (1 to 3 bytes a character). Returns the number of bytes written.
int convert_to_utf8(const unsigned short *str_ucs2, unsigned char *str_utf8, int len);
