// Scanner of the script language: tokens, their values and the line counter.
#pragma once

#include <stddef.h>

#include <string>

enum ScriptToken {
  T_EOF = 0,
  // Keywords only at the start of a line.
  T_USEGETTEXT, T_WINDOWTITLE, T_WINDOWLOCALETITLE, T_WINDOWSIZE, T_WINDOWPOSITION, T_CHANGEWINDOWTITLE,
  T_CHANGEWINDOWTITLEFROMARG, T_FORECOLOR, T_BACKCOLOR, T_SHADCOLOR, T_HILICOLOR, T_COLORSET, T_WIDGET,
  T_PROPERTY, T_MAIN, T_END, T_TYPE, T_SIZE, T_POSITION, T_VALUE, T_MINVALUE, T_MAXVALUE, T_TITLE,
  T_LOCALETITLE, T_SWALLOWEXEC, T_ICON, T_FLAGS, T_EXEC, T_HIDE, T_SHOW, T_CHVALUE, T_CHMAXVALUE,
  T_CHMINVALUE, T_CHFONT, T_CHFORECOLOR, T_CHBACKCOLOR, T_CHCOLORSET, T_SET, T_SENDSIGN, T_QUIT, T_INIT,
  T_PERIODIC, T_QUITFUNC, T_FOR, T_WARP, T_WRITETOFILE, T_SENDTOSCRIPT, T_SINGLECLIC, T_DOUBLECLIC, T_KEY,
  T_IF, T_WHILE, T_BEGIN, T_FONT, T_CASE,
  // Keywords anywhere.
  T_HIDDEN, T_NOFOCUS, T_NORELIEF, T_CENTER, T_LEFT, T_RIGHT, T_FUNC, T_TO, T_DO, T_THEN, T_ELSE,
  // Values and punctuation.
  T_WORD, T_STR, T_VAR, T_NUMBER, T_LPAR, T_RPAR, T_COLON, T_EQUAL, T_OP,
};

// Value of the last token.
struct ScriptTokenValue {
  std::string str;  // word, string, variable name, font name; the text of a number
  bool has_str;     // false for a font line without a font name
  int number;       // number value (low 32 bits)
  bool number_fits; // the number text lies within signed 32 bits
  int code;         // function code of T_FUNC, comparison code of T_OP
};
extern ScriptTokenValue yylval;

// Line counter of the messages; 1 at the start.
extern int numligne;

// Makes the buffer the scanner's input, at line 1 and at line start.
void ScanFromBuffer(const unsigned char *data, size_t len);
// The next token; its value is in yylval.
int yylex(void);
// Keyword text of a token (for messages and dumps); "" for value tokens.
const char *TokenName(int tok);

// The functions of the language, one row each: keyword, code, kinds of the arguments in order
// (n numeric, w word, t text).
struct ScriptFuncRow {
  const char *keyword;
  int code;
  const char *kinds;
};
extern const ScriptFuncRow script_functions[];
extern const int script_nfunctions;
