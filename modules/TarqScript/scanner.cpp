// Scanner of the script language: the longest text that a rule matches wins, the earlier rule on a tie.
#include "scanner.h"

#include "Parse.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Splits a script held in memory into tokens for a parser. ScanFromBuffer stores the input pointer
// and resets the position; yylex then measures how far its rules match at that position, takes the
// best one and moves on. Blanks, comments, newlines and stray characters yield no token, and the
// rest return a token code with its text, number or code in yylval until a later call overwrites
// it. Position, line-start flag and line counter are globals, so one script can be scanned at a
// time.
ScriptTokenValue yylval;
// Raised when yylex passes a newline. A parser holding one token of look-ahead therefore reports
// the line of that token, which may lie below the text it complains about.
int numligne = 1;

// Codes start at 1 because yylex uses 0 for "no function". The length of the kinds string is the
// number of arguments of a call: StrCopy with tnn takes a text and two numerics, GetPid takes
// none. CheckCompiledScript accepts codes 1 to 26, so a further row needs that range widened too.
const ScriptFuncRow script_functions[] = {
    {"GetValue", 1, "n"},        {"GetTitle", 2, "n"},        {"GetOutput", 3, "tnn"},
    {"NumToHex", 4, "nn"},       {"HexToNum", 5, "t"},        {"Add", 6, "nn"},
    {"Mult", 7, "nn"},           {"Div", 8, "nn"},            {"StrCopy", 9, "tnn"},
    {"LaunchScript", 10, "t"},   {"GetScriptFather", 11, ""}, {"ReceivFromScript", 12, "n"},
    {"RemainderOfDiv", 13, "nn"}, {"GetTime", 14, ""},         {"GetScriptArgument", 15, "n"},
    {"GetFore", 16, "n"},        {"GetBack", 17, "n"},        {"GetHilight", 18, "n"},
    {"GetShadow", 19, "n"},      {"GetMinValue", 20, "n"},    {"GetMaxValue", 21, "n"},
    {"GetPid", 22, ""},          {"SendMsgAndGet", 23, "ttn"}, {"Parse", 24, "tn"},
    {"LastString", 25, ""},      {"Gettext", 26, "t"},
};
const int script_nfunctions = (int)(sizeof(script_functions) / sizeof(script_functions[0]));

namespace {

// Matching compares exact bytes, so case matters. Rows may share a token, as Size and ChangeSize
// do, and are then the same to the parser.
struct KeywordRow {
  const char *text;
  int token;
  int code; // function code of T_FUNC, comparison code of T_OP
};

// Keywords at the start of a line (blanks before them belong to the match).
const KeywordRow line_start_keywords[] = {
    {"UseGettext", T_USEGETTEXT, 0},
    {"WindowTitle", T_WINDOWTITLE, 0},
    {"WindowLocaleTitle", T_WINDOWLOCALETITLE, 0},
    {"WindowSize", T_WINDOWSIZE, 0},
    {"WindowPosition", T_WINDOWPOSITION, 0},
    {"ChangeWindowTitle", T_CHANGEWINDOWTITLE, 0},
    {"ChangeWindowTitleFromArg", T_CHANGEWINDOWTITLEFROMARG, 0},
    {"ForeColor", T_FORECOLOR, 0},
    {"BackColor", T_BACKCOLOR, 0},
    {"ShadowColor", T_SHADCOLOR, 0},
    {"HilightColor", T_HILICOLOR, 0},
    {"Colorset", T_COLORSET, 0},
    {"Widget", T_WIDGET, 0},
    {"Property", T_PROPERTY, 0},
    {"Main", T_MAIN, 0},
    {"End", T_END, 0},
    {"Type", T_TYPE, 0},
    {"Size", T_SIZE, 0},
    {"ChangeSize", T_SIZE, 0},
    {"Position", T_POSITION, 0},
    {"ChangePosition", T_POSITION, 0},
    {"Value", T_VALUE, 0},
    {"MinValue", T_MINVALUE, 0},
    {"MaxValue", T_MAXVALUE, 0},
    {"Title", T_TITLE, 0},
    {"ChangeTitle", T_TITLE, 0},
    {"LocaleTitle", T_LOCALETITLE, 0},
    {"ChangeLocaleTitle", T_LOCALETITLE, 0},
    {"SwallowExec", T_SWALLOWEXEC, 0},
    {"Icon", T_ICON, 0},
    {"ChangeIcon", T_ICON, 0},
    {"Flags", T_FLAGS, 0},
    {"Do", T_EXEC, 0},
    {"HideWidget", T_HIDE, 0},
    {"ShowWidget", T_SHOW, 0},
    {"ChangeValue", T_CHVALUE, 0},
    {"ChangeMaxValue", T_CHMAXVALUE, 0},
    {"ChangeMinValue", T_CHMINVALUE, 0},
    {"ChangeFont", T_CHFONT, 0},
    {"ChangeForeColor", T_CHFORECOLOR, 0},
    {"ChangeBackColor", T_CHBACKCOLOR, 0},
    {"ChangeColorset", T_CHCOLORSET, 0},
    {"Set", T_SET, 0},
    {"SendSignal", T_SENDSIGN, 0},
    {"Quit", T_QUIT, 0},
    {"Init", T_INIT, 0},
    {"PeriodicTasks", T_PERIODIC, 0},
    {"QuitFunc", T_QUITFUNC, 0},
    {"For", T_FOR, 0},
    {"WarpPointer", T_WARP, 0},
    {"WriteToFile", T_WRITETOFILE, 0},
    {"SendToScript", T_SENDTOSCRIPT, 0},
    {"SingleClic", T_SINGLECLIC, 0},
    {"DoubleClic", T_DOUBLECLIC, 0},
    {"Key", T_KEY, 0},
    {"If", T_IF, 0},
    {"While", T_WHILE, 0},
    {"Begin", T_BEGIN, 0},
};

// Keywords anywhere; the function keywords are added from script_functions.
const KeywordRow anywhere_keywords[] = {
    {"Hidden", T_HIDDEN, 0}, {"NoFocus", T_NOFOCUS, 0}, {"NoReliefString", T_NORELIEF, 0},
    {"Center", T_CENTER, 0}, {"Left", T_LEFT, 0},       {"Right", T_RIGHT, 0},
    {"To", T_TO, 0},         {"Do", T_DO, 0},           {"Then", T_THEN, 0},
    {"Else", T_ELSE, 0},
};

// Punctuation and comparisons.
const KeywordRow punctuation[] = {
    {"<", T_OP, 1}, {"<=", T_OP, 2}, {"==", T_OP, 3}, {">=", T_OP, 4}, {">", T_OP, 5}, {"<>", T_OP, 6},
    {"=", T_EQUAL, 0}, {":", T_COLON, 0}, {"(", T_LPAR, 0}, {")", T_RPAR, 0},
};

const unsigned char *in;
size_t in_len, pos;
// True at the start of the input and right after a consumed newline.
bool at_bol;

inline bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
// The colon is no delimiter, so "1:" is one word of two characters while "1 :" gives a number and
// a colon. Parentheses, braces and comparison signs end a word without a blank.
inline bool is_delim(unsigned char c)
{
  return is_blank(c) || c == '\n' || c == '(' || c == ')' || c == '<' || c == '=' || c == '>' || c == '{' ||
         c == '}';
}
// Every other byte is a word character, the carriage return and NUL included: a line ended by CR LF keeps the
// CR in its last word (so such a script fails at its first line), and a NUL belongs to the word around it.
inline bool is_word_char(unsigned char c) { return !is_delim(c); }

bool text_at(size_t at, const char *text)
{
  // The input needs no terminator because the remaining length is compared first; testing at <=
  // in_len keeps the unsigned subtraction from wrapping.
  size_t n = strlen(text);
  return at <= in_len && in_len - at >= n && memcmp(in + at, text, n) == 0;
}

size_t count_blanks(size_t at)
{
  size_t n = 0;
  while (at + n < in_len && is_blank(in[at + n]))
    n++;
  return n;
}

// Stops on the newline itself or at the end of the input, so a comment leaves the newline to its
// own rule, which counts it.
size_t end_of_line(size_t at)
{
  while (at < in_len && in[at] != '\n')
    at++;
  return at;
}

// Longest row of the table at the position: its length, 0 when none matches.
template <size_t N> size_t longest_row(const KeywordRow (&rows)[N], size_t at, const KeywordRow **found)
{
  // A match must be strictly longer to replace the best one, so the earlier row wins on equal
  // length. On the input "<=" the row "<" is taken first and then replaced. *found stays untouched
  // when nothing matches.
  size_t best = 0;
  for (const KeywordRow &r : rows) {
    size_t n = strlen(r.text);
    if (n > best && text_at(at, r.text)) {
      best = n;
      *found = &r;
    }
  }
  return best;
}

size_t longest_function(size_t at, int *code)
{
  size_t best = 0;
  for (int i = 0; i < script_nfunctions; i++) {
    size_t n = strlen(script_functions[i].keyword);
    if (n > best && text_at(at, script_functions[i].keyword)) {
      best = n;
      *code = script_functions[i].code;
    }
  }
  return best;
}

// The rules, in order of precedence.
enum Rule {
  R_BLANKS, R_COMMENT, R_LINE_KEYWORD, R_FONT, R_CASE, R_KEYWORD, R_PUNCT, R_NUMBER, R_VARIABLE, R_STRING,
  R_WORD, R_NEWLINE, R_OTHER, R_COUNT
};

void set_number(size_t start, size_t len)
{
  yylval.str.assign((const char *)in + start, len);
  size_t i = 0;
  bool neg = false;
  if (len > 0 && (in[start] == '+' || in[start] == '-')) {
    neg = in[start] == '-';
    i = 1;
  }
  // Leading zeros are allowed; the magnitude is held in 64 bits until it is known to fit.
  uint64_t mag = 0;
  bool big = false;
  for (; i < len; i++) {
    mag = mag * 10 + (uint64_t)(in[start + i] - '0');
    // Once the magnitude passes 2^31 it is pinned at 2^32, so further digits cannot overflow the
    // 64 bits and big stays set.
    if (mag > (1ULL << 31))
      big = true, mag = 1ULL << 32;
  }
  // The range is asymmetric: -2147483648 has magnitude 2^31 and fits, 2147483648 does not.
  yylval.number_fits = !big && (neg ? mag <= (1ULL << 31) : mag < (1ULL << 31));
  uint32_t low = (uint32_t)mag;
  // Negating as unsigned avoids signed overflow for the magnitude 2^31.
  yylval.number = (int32_t)(neg ? (uint32_t)0 - low : low);
}

} // namespace

// The bytes are not copied, so the buffer must stay valid until the last yylex call on it.
void ScanFromBuffer(const unsigned char *data, size_t len)
{
  in = data;
  in_len = len;
  pos = 0;
  at_bol = true;
  numligne = 1;
}

int yylex(void)
{
  for (;;) {
    if (pos >= in_len)
      return T_EOF;
    // A length of 0 means that the rule does not match here.
    size_t len[R_COUNT] = {};
    unsigned char c = in[pos];
    const KeywordRow *line_kw = nullptr, *any_kw = nullptr, *punct = nullptr;
    int func_code = 0;

    len[R_BLANKS] = count_blanks(pos);
    if (c == '#')
      len[R_COMMENT] = end_of_line(pos) - pos;
    // "Do" at the start of a line matches the line rule and the anywhere rule alike; the line rule
    // comes first and gives T_EXEC. Elsewhere in a line the same text gives T_DO.
    if (at_bol) {
      size_t b = count_blanks(pos);
      size_t k = longest_row(line_start_keywords, pos + b, &line_kw);
      if (k)
        len[R_LINE_KEYWORD] = b + k;
      // The font rule claims the whole line up to the newline, so a # inside it starts no comment.
      if (text_at(pos + b, "Font"))
        len[R_FONT] = end_of_line(pos) - pos;
      if (text_at(pos + b, "Case message of"))
        len[R_CASE] = b + 15;
    }
    {
      // Either any_kw or func_code is cleared here, and a nonzero func_code later tells that the
      // match is a function.
      size_t k = longest_row(anywhere_keywords, pos, &any_kw);
      size_t f = longest_function(pos, &func_code);
      if (f > k)
        any_kw = nullptr, k = f;
      else
        func_code = 0;
      len[R_KEYWORD] = k;
    }
    len[R_PUNCT] = longest_row(punctuation, pos, &punct);
    {
      size_t i = pos;
      if (c == '+' || c == '-')
        i++;
      while (i < in_len && in[i] >= '0' && in[i] <= '9')
        i++;
      len[R_NUMBER] = i - pos;
    }
    size_t word = 0;
    while (pos + word < in_len && is_word_char(in[pos + word]))
      word++;
    // A word beats a shorter keyword at its front: "Topmost" has length 7, "To" has 2.
    len[R_WORD] = word;
    // A lone $ stays a word, since a name needs at least one character.
    if (c == '$' && word > 1)
      len[R_VARIABLE] = word;
    if (c == '{') {
      // The string ends at a closing brace or at the newline, which is consumed with it. A second
      // opening brace or the end of the input before that means no string, and the brace falls to
      // the last rule.
      size_t i = pos + 1;
      while (i < in_len && in[i] != '{' && in[i] != '}' && in[i] != '\n')
        i++;
      if (i < in_len && in[i] != '{')
        len[R_STRING] = i + 1 - pos;
    }
    if (c == '\n')
      len[R_NEWLINE] = 1;
    // This rule takes one byte whatever it is, so n is at least 1: the loop makes progress and
    // in[pos - 1] exists.
    len[R_OTHER] = 1;

    int rule = R_OTHER;
    // Going from the last rule to the first with >= lets the earlier rule win a tie: "12" matches
    // number and word with length 2 and becomes a number.
    for (int r = R_COUNT - 1; r >= 0; r--)
      if (len[r] >= len[rule] && len[r] > 0)
        rule = r;
    size_t start = pos, n = len[rule];
    pos += n;
    at_bol = in[pos - 1] == '\n';

    switch (rule) {
    case R_BLANKS:
    case R_COMMENT:
      continue;
    case R_NEWLINE:
      numligne++;
      continue;
    case R_OTHER:
      fputc(c, stdout);
      continue;
    case R_LINE_KEYWORD:
      return line_kw->token;
    case R_FONT: {
      // The font name is the second token of the line, as the command tokeniser reads it.
      std::string line((const char *)in + start, n);
      // Both tokens are freed here; yylval keeps its own copy of the name.
      char *first = nullptr, *name = nullptr;
      const char *rest = GetNextToken(line.c_str(), &first);
      free(first);
      if (rest)
        GetNextToken(rest, &name);
      yylval.has_str = name != nullptr;
      yylval.str = name ? name : "";
      free(name);
      return T_FONT;
    }
    case R_CASE:
      return T_CASE;
    case R_KEYWORD:
      if (func_code) {
        yylval.code = func_code;
        return T_FUNC;
      }
      return any_kw->token;
    case R_PUNCT:
      yylval.code = punct->code;
      return punct->token;
    case R_NUMBER:
      set_number(start, n);
      return T_NUMBER;
    case R_VARIABLE:
      yylval.str.assign((const char *)in + start + 1, n - 1);
      return T_VAR;
    case R_STRING: {
      // For "{}" n is 2, which gives an empty string.
      size_t inner = n - 2; // without the brace and the closing brace or newline
      yylval.str.assign((const char *)in + start + 1, inner);
      return T_STR;
    }
    default: // R_WORD
      yylval.str.assign((const char *)in + start, n);
      return T_WORD;
    }
  }
}

const char *TokenName(int tok)
{
  // The first row of a token wins, so T_SIZE gives "Size". Font, Case, function and punctuation
  // tokens are in neither table and give "".
  for (const KeywordRow &r : line_start_keywords)
    if (r.token == tok)
      return r.text;
  for (const KeywordRow &r : anywhere_keywords)
    if (r.token == tok)
      return r.text;
  return "";
}
