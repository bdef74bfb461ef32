// Compiler of the script language: the parser over the scanner's tokens and the operations that build the records.
#include "script.h"

#include "scanner.h"

#include "safemalloc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

// Compiles a script into global records. CompileScript frees the previous result, hands the bytes
// to the scanner and runs yyparse, whose recursive-descent Parser calls the building operations
// while it reads. Arguments become 64-bit codes on the levels of BuffArg; AddCom and AddComBloc
// gather those levels into an instruction of the block on top of PileBloc. Window settings end up
// in scriptprop, widgets in tabobj and their case blocks in TabIObj, all kept until FreeScript.
// Errors leave the parse as a ParseStop, and CheckCompiledScript can afterwards verify that the
// records decode.
ScriptHost *script_host;
const char *ScriptName = "";
ScriptProp *scriptprop;
// Has 1000 entries in the order in which the widgets are declared; nbobj is the index of the last
// one.
TabObj *tabobj;
int nbobj = -1;
// Maps a widget id from 1 to 1000 to its index in tabobj, with -1 for a free id. Entry 0 is not
// used, hence 1001 entries.
int TabIdObj[1001];
CaseObj *TabCObj;
Bloc **TabIObj;
// Number of initialised entries in TabCObj and TabIObj. It can lag behind nbobj + 1 when a widget
// fails before its tables are made.
int NbCaseTables;
// Runs parallel to TabVVar, and NbVar is the last index of both. A variable has its name here; a
// text constant has an empty name and its text in TabVVar.
std::vector<std::string> TabNVar;
std::vector<std::string> TabVVar;
int NbVar = -1;
// Set by fatal(), and makes CompileScript return COMPILE_EXIT instead of the parser's status.
int compile_exit;

namespace {

// Argument stack: one vector of codes per level.
std::vector<std::vector<int64_t>> BuffArg;
// Block stack; entry 0 is the current case block.
std::vector<Bloc *> PileBloc(1, nullptr);
// Index of the block that receives new instructions. Entries of PileBloc above it are leftovers to
// be overwritten.
int TopPileB = 0;
int CurrCase = -1;
// Tell whether the widget being read has had its Type and Position; cleared when both have been
// checked, ready for the next widget.
bool HasType, HasPosition;
// Every block made by the compiler, released together.
std::vector<std::unique_ptr<Bloc>> all_blocks;

// Nesting of bodies and function calls beyond which the parse gives up as out of memory.
const int max_nesting = 1000;
// Widest table index that still decodes as a variable or constant.
const int max_table_index = 100000;

// Ends the parse from anywhere inside it with a result of yyparse.
struct ParseStop {
  // 1 for a syntax error or a fatal error, 2 for nesting that is too deep.
  int status;
};

// Prints nothing itself, so the caller reports the reason first.
[[noreturn]] void fatal()
{
  compile_exit = 1;
  throw ParseStop{1};
}

// The block stays owned by all_blocks and its address does not change when that vector grows.
// NbInstr is the last index, so -1 means empty.
Bloc *new_bloc()
{
  all_blocks.push_back(std::make_unique<Bloc>());
  Bloc *b = all_blocks.back().get();
  b->TabInstr = nullptr;
  b->NbInstr = -1;
  return b;
}

void free_text(char *&p)
{
  free(p);
  p = nullptr;
}

} // namespace

// Reports and returns; ending the parse is left to the caller.
int yyerror(const char *errmsg)
{
  fprintf(stderr, "[%s] Line %d: %s\n", ScriptName, numligne, errmsg);
  return 0;
}

// Overwrites the record pointers without freeing what they held, so FreeScript has to run first,
// as it does in CompileScript.
void InitVarGlob(void)
{
  scriptprop = (ScriptProp *)safecalloc(1, (int)sizeof(ScriptProp));
  scriptprop->x = scriptprop->y = -1;
  scriptprop->colorset = -1;
  tabobj = (TabObj *)safecalloc(1000, (int)sizeof(TabObj));
  for (int &e : TabIdObj)
    e = -1;
  TabNVar.clear();
  TabVVar.clear();
  NbVar = -1;
  BuffArg.clear();
}

// Expects nbobj to be raised already and runs once for each completed widget, with or without
// Main, so that the tables stay indexed like tabobj.
void InitObjTabCase(int HasMainLoop)
{
  int n = nbobj + 1;
  TabCObj = (CaseObj *)saferealloc(TabCObj, n * (int)sizeof(CaseObj));
  TabIObj = (Bloc **)saferealloc(TabIObj, n * (int)sizeof(Bloc *));
  // The added slots get explicit empty values, which FreeScript and CheckCompiledScript rely on.
  for (int i = NbCaseTables; i < n; i++) {
    TabCObj[i].NbCase = -1;
    TabCObj[i].LstCase = nullptr;
    TabIObj[i] = nullptr;
  }
  NbCaseTables = n;
  (void)HasMainLoop; // a widget without Main keeps no block array
  CurrCase = -1;
  TabCObj[nbobj].NbCase = -1;
}

void InitCase(int cond)
{
  CaseObj &c = TabCObj[nbobj];
  CurrCase++;
  c.NbCase++;
  c.LstCase = (int *)saferealloc(c.LstCase, (c.NbCase + 1) * (int)sizeof(int));
  c.LstCase[c.NbCase] = cond;
  // The blocks of a widget lie in one array that may move as it grows. PileBloc[0] is therefore
  // set anew for each case, and no pointer to an earlier case block may be kept across this call.
  TabIObj[nbobj] = (Bloc *)saferealloc(TabIObj[nbobj], (c.NbCase + 1) * (int)sizeof(Bloc));
  Bloc &b = TabIObj[nbobj][c.NbCase];
  b.TabInstr = nullptr;
  b.NbInstr = -1;
  PileBloc[0] = &b;
  TopPileB = 0;
}

void AddLevelBufArg(void) { BuffArg.emplace_back(); }

void RmLevelBufArg(void) { BuffArg.pop_back(); }

// Appends to the top level, so a level must have been opened with AddLevelBufArg.
void AddBufArg(const int64_t *TabLong, int NbLong)
{
  BuffArg.back().insert(BuffArg.back().end(), TabLong, TabLong + NbLong);
}

// Joins the top NbLevelArg levels in the order they were opened and removes them: levels of 1, 1
// and 3 codes give one array of 5. At least that many levels must exist. The caller owns the
// array; for no levels the result is null with *s at 0.
int64_t *Depile(int NbLevelArg, int *s)
{
  *s = 0;
  if (NbLevelArg < 1)
    return nullptr;
  size_t first = BuffArg.size() - (size_t)NbLevelArg;
  std::vector<int64_t> all;
  for (size_t i = first; i < BuffArg.size(); i++)
    all.insert(all.end(), BuffArg[i].begin(), BuffArg[i].end());
  BuffArg.resize(first);
  *s = (int)all.size();
  int64_t *out = (int64_t *)safemalloc((int)(all.size() * sizeof(int64_t)));
  if (!all.empty())
    memcpy(out, all.data(), all.size() * sizeof(int64_t));
  return out;
}

// Appends to the block on top of the stack. The array may move, so the reference to the new
// instruction is taken after the reallocation.
void AddCom(int Type, int NbLevelArg)
{
  Bloc *b = PileBloc[TopPileB];
  b->NbInstr++;
  b->TabInstr = (Instr *)saferealloc(b->TabInstr, (b->NbInstr + 1) * (int)sizeof(Instr));
  Instr &in = b->TabInstr[b->NbInstr];
  in.Type = Type;
  in.TabArg = Depile(NbLevelArg, &in.NbArg);
}

// Reserves the last NbBloc arguments for nested blocks, which are not parsed yet. A condition of 3
// codes with 2 blocks gives NbArg 5, and entries 3 and 4 hold "no block" until DepilerBloc fills
// them.
void AddComBloc(int TypeCond, int NbLevelArg, int NbBloc)
{
  AddCom(TypeCond, NbLevelArg);
  Bloc *b = PileBloc[TopPileB];
  Instr &in = b->TabInstr[b->NbInstr];
  in.TabArg = (int64_t *)saferealloc(in.TabArg, (in.NbArg + NbBloc) * (int)sizeof(int64_t));
  for (int i = 0; i < NbBloc; i++)
    in.TabArg[in.NbArg + i] = block_code(nullptr);
  in.NbArg += NbBloc;
}

void AddVar(const std::string &Name)
{
  int64_t code = -1;
  // Empty names belong to constants and are skipped. A name not found gets a new slot with an
  // empty value, whether the script sets or reads the variable there.
  for (int i = 0; i <= NbVar && code < 0; i++)
    if (!TabNVar[i].empty() && TabNVar[i] == Name)
      code = i;
  if (code < 0) {
    // Constants take slots in the same tables and so count towards this limit.
    if (NbVar >= 5119) {
      fprintf(stderr, "[%s] Line %d: too many variables (>5120)\n", ScriptName, numligne);
      fatal();
    }
    TabNVar.push_back(Name);
    TabVVar.emplace_back();
    code = ++NbVar;
  }
  AddBufArg(&code, 1);
}

void AddConstStr(const std::string &Name)
{
  // A larger index would decode as a number.
  if (NbVar + 1 > max_table_index) {
    yyerror("too many constants");
    fatal();
  }
  // Equal texts are not shared; each occurrence takes a slot of its own.
  TabNVar.emplace_back();
  TabVVar.push_back(Name);
  int64_t code = ++NbVar;
  AddBufArg(&code, 1);
}

void AddConstNum(int num, const std::string &text)
{
  // Smaller numbers would decode as variables, functions or comparisons.
  if (num < -99999) {
    yyerror(("number out of range: " + text).c_str());
    fatal();
  }
  // The sum is made in 64 bits because a large int plus the base could overflow 32.
  int64_t code = (int64_t)num + NUMBER_BASE;
  AddBufArg(&code, 1);
}

// The argument level is removed first, so the function code lands on the level below with its
// arguments behind it. Calls among the arguments are already flat by then. One level must exist
// beneath those that are removed.
void AddFunct(int code, int NbLevelArg)
{
  int m;
  int64_t *args = Depile(NbLevelArg, &m);
  int64_t head = (int64_t)code + FUNCTION_BASE;
  AddBufArg(&head, 1);
  AddBufArg(args, m);
  free(args);
}

void EmpilerBloc(void)
{
  TopPileB++;
  if ((size_t)TopPileB >= PileBloc.size())
    PileBloc.push_back(nullptr);
  PileBloc[TopPileB] = new_bloc();
}

// Stores the finished block in the last instruction of the block below, IdBloc places from the
// end. For an If with NbArg 5, IdBloc 2 fills entry 3 (Then) and 1 fills entry 4 (Else).
void DepilerBloc(int IdBloc)
{
  Bloc *b = PileBloc[TopPileB];
  TopPileB--;
  Bloc *owner = PileBloc[TopPileB];
  Instr &in = owner->TabInstr[owner->NbInstr];
  in.TabArg[in.NbArg - IdBloc] = block_code(b);
}

int ScriptFuncArity(int k)
{
  for (int i = 0; i < script_nfunctions; i++)
    if (script_functions[i].code == k)
      return (int)strlen(script_functions[i].kinds);
  return 0;
}

namespace {

// The instructions with a plain argument list, one row each: keyword token, command code, kinds of the
// argument positions in order (n numeric, w word, t text, v variable, L list; = the token = of no position).
struct CommandRow {
  int token;
  int code;
  const char *kinds;
};
// Codes 14 to 16 are If, For and While, which instruction() builds itself because they own blocks.
// In the Set row "v=L" makes two argument levels, one variable and one list, with the = token
// between them.
const CommandRow commands[] = {
    {T_EXEC, 1, "L"},          {T_HIDE, 2, "n"},          {T_SHOW, 3, "n"},
    {T_CHVALUE, 4, "nn"},      {T_POSITION, 5, "nnn"},    {T_SIZE, 6, "nnn"},
    {T_ICON, 7, "nw"},         {T_TITLE, 8, "nt"},        {T_CHFONT, 9, "nL"},
    {T_CHFORECOLOR, 10, "nt"}, {T_SET, 11, "v=L"},        {T_SENDSIGN, 12, "nn"},
    {T_QUIT, 13, ""},          {T_WARP, 17, "n"},         {T_WRITETOFILE, 18, "wL"},
    {T_CHBACKCOLOR, 19, "nt"}, {T_CHMAXVALUE, 21, "nn"},  {T_CHMINVALUE, 22, "nn"},
    {T_SENDTOSCRIPT, 23, "nL"}, {T_CHCOLORSET, 24, "nn"}, {T_KEY, 25, "wwnnL"},
    {T_LOCALETITLE, 26, "nt"}, {T_CHANGEWINDOWTITLE, 27, "t"}, {T_CHANGEWINDOWTITLEFROMARG, 28, "n"},
};

const CommandRow *command_row(int tok)
{
  for (const CommandRow &r : commands)
    if (r.token == tok)
      return &r;
  return nullptr;
}

// Header and widget properties whose operand is one string stored in a text field.
char **colour_field(int tok, char **fore, char **back, char **shad, char **hili)
{
  // Returning the address of the field lets header() and properties() share this choice; null
  // means that the token is no colour.
  switch (tok) {
  case T_FORECOLOR: return fore;
  case T_BACKCOLOR: return back;
  case T_SHADCOLOR: return shad;
  case T_HILICOLOR: return hili;
  default: return nullptr;
  }
}

// The result may be the argument itself, so callers copy it before they free their text.
const char *translate(const char *text)
{
  return script_host && script_host->gettext ? script_host->gettext(text) : text;
}

// Without a host hook the number is accepted as it stands; a refusal by the hook gives -1, the
// value for no colorset.
int alloc_colorset(int n)
{
  int ok = script_host && script_host->alloc_colorset ? script_host->alloc_colorset(n) : 1;
  return ok ? n : -1;
}

// Recursive descent over the tokens, one token of look-ahead; every action runs as soon as the token that
// completes it has been read.
struct Parser {
  int tok = T_EOF;
  int nesting = 0;

  // Checking the range here covers every number in the script, wherever the grammar then uses it.
  void advance()
  {
    tok = yylex();
    if (tok == T_NUMBER && !yylval.number_fits) {
      yyerror(("number out of range: " + yylval.str).c_str());
      fatal();
    }
  }

  // Leaves compile_exit alone, so CompileScript returns 1 here, whereas fatal() leads to
  // COMPILE_EXIT.
  [[noreturn]] void syntax_error()
  {
    yyerror("syntax error");
    throw ParseStop{1};
  }

  void expect(int t)
  {
    if (tok != t)
      syntax_error();
    advance();
  }

  int number()
  {
    if (tok != T_NUMBER)
      syntax_error();
    // The value is saved first because advance() overwrites yylval.
    int n = yylval.number;
    advance();
    return n;
  }

  // The copy is made once the next token is read, which may end the parse.
  char *string_operand(int kind)
  {
    if (tok != kind)
      syntax_error();
    std::string s = yylval.str;
    advance();
    return safestrdup(s.c_str());
  }

  // Takes ownership of value, which may be null. When a property is repeated, the last one stands.
  void replace(char *&field, char *value)
  {
    free(field);
    field = value;
  }

  // Bodies and calls share this counter, which bounds the recursion here and in the later check:
  // depth 1000 is accepted, 1001 ends the parse. Callers lower it again when they finish.
  void enter()
  {
    if (++nesting > max_nesting) {
      yyerror("memory exhausted");
      throw ParseStop{2};
    }
  }

  void script()
  {
    advance();
    header();
    Bloc **blocks[] = {&scriptprop->initbloc, &scriptprop->periodictasks, &scriptprop->quitfunc};
    const int keywords[] = {T_INIT, T_PERIODIC, T_QUITFUNC};
    // Each of the three blocks may be absent, but those present must come in this order and before
    // the widgets; out of order they end in the syntax error below.
    for (int i = 0; i < 3; i++) {
      if (tok != keywords[i])
        continue;
      EmpilerBloc();
      advance();
      expect(T_BEGIN);
      instructions();
      if (tok != T_END)
        syntax_error();
      *blocks[i] = PileBloc[TopPileB];
      // The block is popped by hand because DepilerBloc would look for an owning instruction, and
      // a main block has none.
      TopPileB--;
      advance();
    }
    while (tok == T_WIDGET)
      widget();
    if (tok != T_EOF)
      syntax_error();
  }

  void header()
  {
    ScriptProp *p = scriptprop;
    // Settings may come in any order and number. The first token that is no setting ends the loop
    // unread.
    for (;;) {
      int t = tok;
      if (char **f = colour_field(t, &p->forecolor, &p->backcolor, &p->shadcolor, &p->hilicolor)) {
        advance();
        replace(*f, string_operand(T_STR));
        // A colour cancels a colorset given earlier; a Colorset that follows sets it again and
        // leaves the colour texts in place.
        p->colorset = -1;
        continue;
      }
      switch (t) {
      case T_WINDOWTITLE:
        advance();
        replace(p->titlewin, string_operand(T_STR));
        break;
      case T_WINDOWLOCALETITLE: {
        advance();
        char *s = string_operand(T_STR);
        // The translation is copied before s is freed, since it may be s itself.
        replace(p->titlewin, safestrdup(translate(s)));
        free(s);
        break;
      }
      case T_WINDOWSIZE:
        advance();
        p->width = number();
        p->height = number();
        break;
      case T_WINDOWPOSITION:
        advance();
        p->x = number();
        p->y = number();
        break;
      case T_COLORSET:
        advance();
        p->colorset = alloc_colorset(number());
        break;
      case T_FONT:
        // The scanner has read the whole font line as this one token; without a name the font
        // becomes null.
        replace(p->font, yylval.has_str ? safestrdup(yylval.str.c_str()) : nullptr);
        advance();
        break;
      case T_ICON:
        advance();
        replace(p->icon, string_operand(T_WORD));
        break;
      // The path is optional. Actions run during the parse, so the host sets up translation before
      // titles further down are translated, but after those above.
      case T_USEGETTEXT:
        advance();
        if (tok == T_STR) {
          if (script_host && script_host->gettext_init)
            script_host->gettext_init();
          if (script_host && script_host->gettext_set_locale_path)
            script_host->gettext_set_locale_path(yylval.str.c_str());
          advance();
        } else {
          fprintf(stderr, "UseGettext!\n");
          if (script_host && script_host->gettext_init)
            script_host->gettext_init();
        }
        break;
      default:
        return;
      }
    }
  }

  void widget()
  {
    advance();
    if (tok != T_NUMBER)
      syntax_error();
    // The id is read without advancing, so that the messages below still name its line.
    int id = yylval.number;
    nbobj++;
    if (id < 1 || id > 1000) {
      yyerror("Choose item id between 1 and 1000\n");
      fatal();
    }
    if (TabIdObj[id] != -1) {
      fprintf(stderr, "Line %d: item id %d already used:\n", numligne, id);
      fatal();
    }
    TabIdObj[id] = nbobj;
    // Earlier widgets took distinct ids from 1 to 1000, so nbobj is at most 999 here and fits the
    // table.
    TabObj &o = tabobj[nbobj];
    o.id = id;
    // The zeroed record would otherwise read as colorset 0.
    o.colorset = -1;
    advance();
    expect(T_PROPERTY);
    properties(o);
    if (tok != T_END && tok != T_MAIN)
      syntax_error();
    if (!HasPosition) {
      yyerror("No position for object");
      fatal();
    }
    if (!HasType) {
      yyerror("No type for object");
      fatal();
    }
    HasType = HasPosition = false;
    if (tok == T_END) {
      InitObjTabCase(0);
      advance();
      return;
    }
    InitObjTabCase(1);
    advance();
    // Main has given the widget its tables, which InitCase needs.
    expect(T_CASE);
    while (tok == T_SINGLECLIC || tok == T_DOUBLECLIC || tok == T_NUMBER) {
      // Runs before advance() overwrites the number. SingleClic is stored as -1 and DoubleClic as
      // -2, the same values that the literal numbers -1 and -2 give.
      InitCase(tok == T_SINGLECLIC ? -1 : tok == T_DOUBLECLIC ? -2 : yylval.number);
      advance();
      expect(T_COLON);
      expect(T_BEGIN);
      instructions();
      expect(T_END);
    }
    // This End closes Main; the one inside the loop closes a single case.
    expect(T_END);
  }

  void properties(TabObj &o)
  {
    for (;;) {
      int t = tok;
      if (char **f = colour_field(t, &o.forecolor, &o.backcolor, &o.shadcolor, &o.hilicolor)) {
        advance();
        replace(*f, string_operand(T_STR));
        o.colorset = -1;
        continue;
      }
      switch (t) {
      case T_TYPE:
        advance();
        replace(o.type, string_operand(T_WORD));
        HasType = true;
        break;
      case T_SIZE:
        advance();
        o.width = number();
        o.height = number();
        break;
      case T_POSITION:
        advance();
        o.x = number();
        o.y = number();
        HasPosition = true;
        break;
      // The three numbers go to value, value2 for the minimum and value3 for the maximum.
      case T_VALUE:
        advance();
        o.value = number();
        break;
      case T_MINVALUE:
        advance();
        o.value2 = number();
        break;
      case T_MAXVALUE:
        advance();
        o.value3 = number();
        break;
      case T_TITLE:
        advance();
        replace(o.title, string_operand(T_STR));
        break;
      case T_LOCALETITLE: {
        advance();
        char *s = string_operand(T_STR);
        replace(o.title, trimmed_copy(translate(s)));
        free(s);
        break;
      }
      case T_SWALLOWEXEC:
        advance();
        replace(o.swallow, string_operand(T_STR));
        break;
      case T_ICON:
        advance();
        replace(o.icon, string_operand(T_WORD));
        break;
      case T_COLORSET:
        advance();
        o.colorset = alloc_colorset(number());
        break;
      case T_FONT:
        replace(o.font, yylval.has_str ? safestrdup(yylval.str.c_str()) : nullptr);
        advance();
        break;
      case T_FLAGS:
        advance();
        flags(o);
        break;
      default:
        return;
      }
    }
  }

  // Skips leading white space, keeps the text up to the first newline and drops trailing white
  // space: "  Save file " becomes "Save file", and a text of blanks becomes "". The caller owns
  // the result.
  static char *trimmed_copy(const char *s)
  {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
      s++;
    size_t n = strcspn(s, "\n");
    while (n > 0 && (s[n - 1] == ' ' || (s[n - 1] >= '\t' && s[n - 1] <= '\r')))
      n--;
    char *out = (char *)safemalloc((int)n + 1);
    memcpy(out, s, n);
    out[n] = 0;
    return out;
  }

  void flags(TabObj &o)
  {
    // Any number of flags may follow in any order. Entry 3 holds the alignment, where the last
    // word wins and 0 means that none was given.
    for (;;) {
      switch (tok) {
      case T_HIDDEN: o.flags[0] = 1; break;
      case T_NORELIEF: o.flags[1] = 1; break;
      case T_NOFOCUS: o.flags[2] = 1; break;
      case T_CENTER: o.flags[3] = 1; break;
      case T_LEFT: o.flags[3] = 2; break;
      case T_RIGHT: o.flags[3] = 3; break;
      default: return;
      }
      advance();
    }
  }

  static bool starts_instruction(int t) { return t == T_IF || t == T_FOR || t == T_WHILE || command_row(t); }

  // Stops at the first token that starts no instruction, possibly at once; the caller checks that
  // it is the expected End.
  void instructions()
  {
    while (starts_instruction(tok))
      instruction();
  }

  // A body of If, For or While: Begin … End, or one instruction other than If.
  void body()
  {
    enter();
    if (tok == T_BEGIN) {
      advance();
      instructions();
      expect(T_END);
    } else if (tok != T_IF && starts_instruction(tok)) {
      instruction();
    } else {
      syntax_error();
    }
    nesting--;
  }

  void instruction()
  {
    switch (tok) {
    case T_IF:
      advance();
      position('a');
      position('o');
      position('a');
      if (tok != T_THEN)
        syntax_error();
      // The instruction is added before its block is pushed, so that DepilerBloc finds it as the
      // last one of the block below. The condition takes 3 levels: left side, comparison, right
      // side.
      AddComBloc(14, 3, 2);
      EmpilerBloc();
      advance();
      body();
      DepilerBloc(2);
      // Without Else the second slot keeps "no block". An Else cannot be ambiguous, because an If
      // used as a body has to stand between Begin and End.
      if (tok == T_ELSE) {
        EmpilerBloc();
        advance();
        body();
        DepilerBloc(1);
      }
      return;
    case T_FOR:
      advance();
      position('v');
      expect(T_EQUAL);
      position('a');
      expect(T_TO);
      position('a');
      loop_head(15);
      return;
    case T_WHILE:
      advance();
      position('a');
      position('o');
      position('a');
      loop_head(16);
      return;
    default:
      break;
    }
    // Not null: callers test starts_instruction first, and the three tokens without a row are
    // handled above.
    const CommandRow *row = command_row(tok);
    advance();
    int levels = 0;
    for (const char *k = row->kinds; *k; k++) {
      if (*k == '=') {
        expect(T_EQUAL);
        continue;
      }
      position(*k);
      levels++;
    }
    AddCom(row->code, levels);
  }

  void loop_head(int code)
  {
    // Do has to stand on the line of the loop's last argument, since at the start of a line it
    // scans as T_EXEC.
    if (tok != T_DO)
      syntax_error();
    AddComBloc(code, 3, 1);
    EmpilerBloc();
    advance();
    body();
    DepilerBloc(1);
  }

  // One argument position: its own level, then its items.
  void position(char kind)
  {
    AddLevelBufArg();
    if (kind == 'L') {
      // Newlines are not tokens, so a list runs on across lines until a token that is no item. It
      // may also be empty.
      while (item_allowed('a', tok))
        item('a');
    } else {
      item(kind);
    }
  }

  // A variable fits any position except a comparison; a call fits any except a comparison or the
  // variable of Set and For.
  static bool item_allowed(char kind, int t)
  {
    if (t == T_VAR)
      return kind != 'o';
    if (t == T_LPAR)
      return kind != 'o' && kind != 'v';
    switch (kind) {
    case 'n': return t == T_NUMBER || t == T_SINGLECLIC || t == T_DOUBLECLIC;
    case 'w': return t == T_WORD;
    case 't': return t == T_STR;
    case 'a':
      return t == T_NUMBER || t == T_SINGLECLIC || t == T_DOUBLECLIC || t == T_WORD || t == T_STR;
    case 'o': return t == T_OP;
    default: return false;
    }
  }

  void item(char kind)
  {
    if (!item_allowed(kind, tok))
      syntax_error();
    switch (tok) {
    case T_NUMBER: AddConstNum(yylval.number, yylval.str); break;
    case T_SINGLECLIC: AddConstNum(-1, "-1"); break;
    case T_DOUBLECLIC: AddConstNum(-2, "-2"); break;
    case T_VAR: AddVar(yylval.str); break;
    case T_WORD:
    case T_STR: AddConstStr(yylval.str); break;
    case T_OP: {
      int64_t code = (int64_t)yylval.code + COMPARISON_BASE;
      AddBufArg(&code, 1);
      break;
    }
    case T_LPAR:
      call();
      // call() has already read past its closing parenthesis, so the advance() below is skipped.
      return;
    }
    advance();
  }

  void call()
  {
    enter();
    // The call gathers its arguments on a level of its own, which AddFunct folds into the level
    // beneath. (Add 2 (Mult 3 4)) leaves five codes there: Add, 2, Mult, 3, 4.
    AddLevelBufArg();
    advance();
    if (tok != T_FUNC)
      syntax_error();
    int code = yylval.code;
    const char *kinds = "";
    for (int i = 0; i < script_nfunctions; i++)
      if (script_functions[i].code == code)
        kinds = script_functions[i].kinds;
    advance();
    // Each argument is exactly one item, so the argument count follows from the function and is
    // not stored.
    for (const char *k = kinds; *k; k++)
      item(*k);
    if (tok != T_RPAR)
      syntax_error();
    AddFunct(code, 1);
    advance();
    nesting--;
  }
};

// Leaves nested blocks alone, because all_blocks owns them and FreeScript clears them there.
void free_bloc_contents(Bloc &b)
{
  for (int i = 0; i <= b.NbInstr; i++)
    free(b.TabInstr[i].TabArg);
  free(b.TabInstr);
  b.TabInstr = nullptr;
  b.NbInstr = -1;
}

} // namespace

// Returns 0 on success, else the status of the ParseStop. Records built before a failure stay
// until FreeScript.
int yyparse(void)
{
  InitVarGlob();
  Parser p;
  try {
    p.script();
  } catch (const ParseStop &stop) {
    return stop.status;
  }
  return 0;
}

void FreeScript(void)
{
  if (scriptprop) {
    ScriptProp *p = scriptprop;
    for (char **f : {&p->titlewin, &p->forecolor, &p->backcolor, &p->shadcolor, &p->hilicolor, &p->font,
                     &p->icon, &p->localepath})
      free_text(*f);
    free(p);
    scriptprop = nullptr;
  }
  if (tabobj) {
    // Goes through the whole zeroed table rather than up to nbobj; unused entries hold null texts.
    for (int i = 0; i < 1000; i++) {
      TabObj &o = tabobj[i];
      for (char **f : {&o.type, &o.title, &o.swallow, &o.icon, &o.forecolor, &o.backcolor, &o.shadcolor,
                       &o.hilicolor, &o.font})
        free_text(*f);
    }
    free(tabobj);
    tabobj = nullptr;
  }
  // Bounded by NbCaseTables, as a widget that failed early has raised nbobj but has no entry here.
  for (int i = 0; i < NbCaseTables; i++) {
    if (TabIObj[i])
      for (int c = 0; c <= TabCObj[i].NbCase; c++)
        free_bloc_contents(TabIObj[i][c]);
    free(TabIObj[i]);
    free(TabCObj[i].LstCase);
  }
  free(TabCObj);
  free(TabIObj);
  TabCObj = nullptr;
  TabIObj = nullptr;
  NbCaseTables = 0;
  for (auto &b : all_blocks)
    free_bloc_contents(*b);
  all_blocks.clear();
  TabNVar.clear();
  TabVVar.clear();
  NbVar = -1;
  nbobj = -1;
  for (int &e : TabIdObj)
    e = -1;
  BuffArg.clear();
  // Entry 0 may point into a case array that was just freed.
  PileBloc.assign(1, nullptr);
  TopPileB = 0;
  CurrCase = -1;
  HasType = HasPosition = false;
}

int CompileScript(const char *name, const unsigned char *data, size_t len)
{
  FreeScript();
  // The pointer is kept, not the text, so name must stay valid while messages can be printed,
  // including those of CheckCompiledScript.
  ScriptName = name;
  compile_exit = 0;
  ScanFromBuffer(data, len);
  int r = yyparse();
  return compile_exit ? COMPILE_EXIT : r;
}

namespace {

// Walks one argument from entry *i: its own entry and, for a call, its arguments; false at a fault.
bool walk_argument(const Instr &in, int limit, int *i)
{
  if (*i >= limit)
    return false;
  int64_t c = in.TabArg[*i];
  // A number or a comparison takes a single entry.
  if (c > 100000 || c < -200000)
    return true;
  if (c < -100000) {
    int k = (int)(c - FUNCTION_BASE);
    if (k < 1 || k > 26)
      return false;
    // Leaves *i on the last entry of the call; the loop in check_instr then steps to the next
    // argument.
    for (int n = ScriptFuncArity(k); n > 0; n--) {
      ++*i;
      if (!walk_argument(in, limit, i))
        return false;
    }
    return true;
  }
  return c >= 0 && c <= NbVar;
}

bool check_bloc(const Bloc *b, const char *where);

bool check_instr(const Instr &in, const char *where)
{
  // Nested blocks fill the last entries: an If with 5 arguments has its plain ones in 0 to 2 and
  // its blocks in 3 and 4.
  int blocks = in.Type == 14 ? 2 : (in.Type == 15 || in.Type == 16) ? 1 : 0;
  int limit = in.NbArg - blocks;
  bool ok = in.Type >= 1 && in.Type <= 28 && in.Type != 20 && limit >= 0;
  for (int i = 0; ok && i < limit; i++)
    ok = walk_argument(in, limit, &i);
  // Set and For store into their first argument, which must be a named variable and not a
  // constant.
  if (ok && (in.Type == 11 || in.Type == 15))
    ok = limit >= 1 && in.TabArg[0] >= 0 && in.TabArg[0] <= NbVar && !TabNVar[(size_t)in.TabArg[0]].empty();
  for (int j = limit; ok && j < in.NbArg; j++) {
    const Bloc *nested = code_block(in.TabArg[j]);
    // An If without Else may lack its last block; other block slots must be filled.
    bool may_be_none = in.Type == 14 && j == in.NbArg - 1;
    ok = nested ? check_bloc(nested, where) : may_be_none;
  }
  // A fault in a nested block is also reported for each instruction around it, innermost first.
  if (!ok)
    fprintf(stderr, "[%s] instruction %d of %s does not decode\n", ScriptName, in.Type, where);
  return ok;
}

bool check_bloc(const Bloc *b, const char *where)
{
  for (int i = 0; i <= b->NbInstr; i++)
    if (!check_instr(b->TabInstr[i], where))
      return false;
  return true;
}

} // namespace

// Returns 0 when the records decode and 1 at the first block that does not. It changes nothing.
int CheckCompiledScript(void)
{
  bool ok = true;
  if (scriptprop)
    for (const Bloc *b : {scriptprop->initbloc, scriptprop->periodictasks, scriptprop->quitfunc})
      ok = ok && (!b || check_bloc(b, "a main block"));
  for (int w = 0; ok && w < NbCaseTables; w++)
    for (int c = 0; ok && TabIObj[w] && c <= TabCObj[w].NbCase; c++)
      ok = check_bloc(&TabIObj[w][c], "a case block");
  return ok ? 0 : 1;
}
