// Icon manager action language: parsing actions and bindings, and running actions on the current button.
#include <X11/XKBlib.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "iconman.h"
#include "wild.h"

// ---------------------------------------------------------------------------
// Built-in functions.

static int builtin_bif(int numargs, BuiltinArg *args);
static int builtin_bifn(int numargs, BuiltinArg *args);
static int builtin_gotobutton(int numargs, BuiltinArg *args);
static int builtin_gotomanager(int numargs, BuiltinArg *args);
static int builtin_jmp(int numargs, BuiltinArg *args);
static int builtin_label(int numargs, BuiltinArg *args);
static int builtin_print(int numargs, BuiltinArg *args);
static int builtin_printdebug(int numargs, BuiltinArg *args);
static int builtin_quit(int numargs, BuiltinArg *args);
static int builtin_refresh(int numargs, BuiltinArg *args);
static int builtin_ret(int numargs, BuiltinArg *args);
static int builtin_searchback(int numargs, BuiltinArg *args);
static int builtin_searchforward(int numargs, BuiltinArg *args);
static int builtin_select(int numargs, BuiltinArg *args);
static int builtin_sendcommand(int numargs, BuiltinArg *args);
static int builtin_warp(int numargs, BuiltinArg *args);

// Sorted by name for the binary search.
FunctionType builtin_functions[] = {
	{"bif", builtin_bif, 2, {ButtonArg, JmpArg, NoArg}},
	{"bifn", builtin_bifn, 2, {ButtonArg, JmpArg, NoArg}},
	{"gotobutton", builtin_gotobutton, 1, {ButtonArg, NoArg, NoArg}},
	{"gotomanager", builtin_gotomanager, 1, {ManagerArg, NoArg, NoArg}},
	{"jmp", builtin_jmp, 1, {JmpArg, NoArg, NoArg}},
	{"label", builtin_label, 1, {StringArg, NoArg, NoArg}},
	{"print", builtin_print, 1, {StringArg, NoArg, NoArg}},
	{"printdebug", builtin_printdebug, 0, {NoArg, NoArg, NoArg}},
	{"quit", builtin_quit, 0, {NoArg, NoArg, NoArg}},
	{"refresh", builtin_refresh, 0, {NoArg, NoArg, NoArg}},
	{"ret", builtin_ret, 0, {NoArg, NoArg, NoArg}},
	{"searchback", builtin_searchback, 1, {StringArg, NoArg, NoArg}},
	{"searchforward", builtin_searchforward, 1, {StringArg, NoArg, NoArg}},
	{"select", builtin_select, 0, {NoArg, NoArg, NoArg}},
	{"sendcommand", builtin_sendcommand, 1, {StringArg, NoArg, NoArg}},
	{"warp", builtin_warp, 0, {NoArg, NoArg, NoArg}},
};

// The count comes from the table itself, so a row added there is searched without any other
// change.
int num_builtins = (int)(sizeof(builtin_functions) / sizeof(builtin_functions[0]));

// Comparison for bsearch, which passes the searched name first and a table row second. Case is
// ignored, so "Jmp" finds jmp. The order of the table has to agree with strcasecmp, or the search
// misses rows that are there.
int funccasecmp(const void *name, const void *row)
{
	return strcasecmp((const char *)name, ((const FunctionType *)row)->name);
}

// ---------------------------------------------------------------------------
// Parsing.

// Jump arguments of the action being parsed that still wait for their label.
static int JmpArgs = 0;

// The next token at text: blanks and commas end it, quotes group; *stop gets what ended it.
static char *next_token(char *text, char **tok, char *stop)
{
	return DoGetNextToken(text, tok, nullptr, ",", stop);
}

// Frees the texts a function owns, but not the function itself, so parse_function can also use it
// on a half-parsed one.
static void free_args(Function *f)
{
	for (int i = 0; i < f->numargs; i++)
	{
		// The type tells whether the value is heap text. A jump whose label was found has become
		// an IntArg, so its count is not taken for a pointer here.
		if (f->args[i].type == StringArg || f->args[i].type == JmpArg)
		{
			free(f->args[i].value.string_value);
			f->args[i].value.string_value = nullptr;
		}
	}
}

// Frees a function and those after it, along next. A null list is fine. The list must not be freed
// while run_function_list is still walking it.
void free_function_list(Function *f)
{
	while (f)
	{
		// Read before the free, since f is gone afterwards.
		Function *next = f->next;
		free_args(f);
		free(f);
		f = next;
	}
}

// Reads one button word or number from text into arg and returns the text after it. On failure *ok
// is 0, the base is NoButton and the result is null. The same reader serves window and manager
// arguments, for which parse_function puts the type back afterwards.
char *parse_button(char *text, BuiltinArg *arg, int *ok, char *pstop_char)
{
	static const struct
	{
		const char *word;
		ButtonType base;
	} words[] = {{"focus", FocusButton}, {"select", SelectButton}, {"up", UpButton}, {"down", DownButton},
		{"left", LeftButton}, {"right", RightButton}, {"next", NextButton}, {"prev", PrevButton}};

	arg->type = ButtonArg;
	// The direction words carry no number, so the offset stays 0 unless an integer is read below.
	arg->value.button_value.offset = 0;
	*ok = 1;
	char *tok = nullptr;
	char *rest = next_token(text, &tok, pstop_char);
	if (tok == nullptr)
	{
		arg->value.button_value.base = NoButton;
		*ok = 0;
		return nullptr;
	}
	for (const auto &w : words)
	{
		if (strcasecmp(tok, w.word) == 0)
		{
			arg->value.button_value.base = w.base;
			free(tok);
			return rest;
		}
	}
	int n;
	// A word not in the table may still be a number: "-1" becomes AbsoluteButton with offset -1,
	// which button_move later counts from the end.
	if (extract_int(tok, &n))
	{
		arg->value.button_value.base = AbsoluteButton;
		arg->value.button_value.offset = n;
		free(tok);
		return rest;
	}
	ConsoleMessage("Bad button: %s\n", tok);
	free(tok);
	arg->value.button_value.base = NoButton;
	*ok = 0;
	return nullptr;
}

// Parses one function with its arguments and moves *line past it. Failure returns null and sets
// *line to null, which stops the loop in parse_function_list. The caller owns the result and links
// it into its list.
Function *parse_function(char **line, char *pstop_char)
{
	char *name = nullptr;
	char *rest = next_token(*line, &name, pstop_char);
	if (name == nullptr)
	{
		*line = nullptr;
		return nullptr;
	}
	const FunctionType *row = (const FunctionType *)bsearch(
		name, builtin_functions, (size_t)num_builtins, sizeof(FunctionType), funccasecmp);
	if (row == nullptr)
	{
		ConsoleMessage("Unknown function: %s\n", name);
		free(name);
		*line = nullptr;
		return nullptr;
	}
	free(name);
	// Zeroed memory matters: the links start out null, and free_args finds null texts in arguments
	// that a failed parse never reached.
	Function *f = (Function *)calloc(1, sizeof(Function));
	f->func = row->func;
	f->numargs = row->numargs;
	bool failed = false;
	int j = 0;
	// A comma ends the function, so its arguments are not looked for beyond it. In "gotobutton,
	// print a" the name stops at the comma, j stays 0 and the check after the loop reports too few
	// arguments.
	for (; j < row->numargs && *pstop_char != ',' && !failed; j++)
	{
		BuiltinArg *a = &f->args[j];
		a->type = row->args[j];
		char *tok = nullptr;
		switch (row->args[j])
		{
		case IntArg:
			rest = next_token(rest, &tok, pstop_char);
			if (tok == nullptr)
			{
				ConsoleMessage("%s: too few arguments\n", row->name);
				failed = true;
			}
			else if (!extract_int(tok, &a->value.int_value))
			{
				ConsoleMessage("%s: expect integer argument: %s\n", row->name, tok);
				failed = true;
			}
			free(tok);
			break;
		case StringArg:
			rest = next_token(rest, &tok, pstop_char);
			if (tok == nullptr)
			{
				ConsoleMessage("%s: too few arguments\n", row->name);
				failed = true;
			}
			// The token is handed over without a copy; free_args releases it later.
			a->value.string_value = tok;
			break;
		case ButtonArg:
		case WindowArg:
		case ManagerArg: {
			int ok;
			rest = parse_button(rest, a, &ok, pstop_char);
			// parse_button marks the argument as a button, so the type the table asks for is
			// restored.
			a->type = row->args[j];
			if (!ok)
			{
				ConsoleMessage("%s: too few arguments\n", row->name);
				failed = true;
			}
			break;
		}
		// A jump target is a number or a label name. A number is final at once and becomes an
		// IntArg; a name is kept and counted in JmpArgs until resolve_label replaces it.
		case JmpArg: {
			rest = next_token(rest, &tok, pstop_char);
			int n;
			if (tok == nullptr)
			{
				ConsoleMessage("%s: too few arguments\n", row->name);
				a->value.string_value = nullptr;
				failed = true;
			}
			else if (extract_int(tok, &n))
			{
				a->type = IntArg;
				a->value.int_value = n;
				free(tok);
			}
			else
			{
				a->value.string_value = tok;
				JmpArgs++;
			}
			break;
		}
		case NoArg:
			break;
		}
	}
	// The loop also ends early at a comma, without setting failed, so missing arguments are caught
	// here.
	if (!failed && j < row->numargs)
	{
		ConsoleMessage("%s: too few arguments\n", row->name);
		failed = true;
	}
	if (failed)
	{
		// Jump names of this function no longer wait for a label.
		for (int i = 0; i < j; i++)
			if (f->args[i].type == JmpArg && f->args[i].value.string_value)
				JmpArgs--;
		free_args(f);
		free(f);
		*line = nullptr;
		return nullptr;
	}
	*line = rest;
	return f;
}

// Resolves the jumps to label before it: each becomes the count of functions between the jump and the label.
static void resolve_label(Function *last, const char *label)
{
	// Starts at the function just before the label. In "bif select end, print a, print b, label
	// end" the count is 0 at print b, 1 at print a and 2 at bif, so bif skips two functions. A
	// label at the very start has no function before it and changes nothing.
	int count = 0;
	for (Function *g = last; g; g = g->prev, count++)
	{
		for (int i = 0; i < g->numargs; i++)
		{
			BuiltinArg *a = &g->args[i];
			if (a->type == JmpArg && strcasecmp(a->value.string_value, label) == 0)
			{
				// The name is freed before the count takes its place as the value; the changed
				// type then keeps a later label of the same name from matching again.
				free(a->value.string_value);
				a->type = IntArg;
				a->value.int_value = count;
				JmpArgs--;
			}
		}
	}
}

// Parses a comma-separated action into a doubly linked list that the caller owns, or returns null.
// Labels are used up while parsing and leave no entry, so numeric jumps do not count them either.
// Jumps go forward: a label resolves the jumps already read, and a name still waiting at the end
// makes the whole list fail.
Function *parse_function_list(char *line)
{
	Function *first = nullptr, *last = nullptr;
	char stop = 0;
	Function *f;

	// The counter is shared by the parse functions, and an earlier parse that gave up may have
	// left it above zero.
	JmpArgs = 0;
	while (line != nullptr && (f = parse_function(&line, &stop)) != nullptr)
	{
		// The function pointer identifies a label. Its entry is freed after its name has been
		// compared, and it is never linked.
		if (f->func == builtin_label)
		{
			resolve_label(last, f->args[0].value.string_value);
			free_function_list(f);
		}
		else
		{
			f->prev = last;
			if (last)
				last->next = f;
			else
				first = f;
			last = f;
		}
		char *tok = nullptr;
		if (line)
			DoPeekToken(line, &tok, nullptr, ",", nullptr);
		// More text after a function that was not ended by a comma means the comma is missing: in
		// "print a print b" the second print is the peeked token while stop is a blank.
		if (tok != nullptr && stop != ',')
		{
			ConsoleMessage("Bad function list, comma expected\n");
			free_function_list(first);
			return nullptr;
		}
	}
	if (JmpArgs != 0)
	{
		// The list is walked backwards, so the unresolved jumps are reported last one first.
		for (Function *g = last; g; g = g->prev)
			for (int i = 0; i < g->numargs; i++)
				if (g->args[i].type == JmpArg)
					ConsoleMessage("Attempt to jump to non-existant label %s; aborting function list.\n",
						g->args[i].value.string_value);
		free_function_list(first);
		return nullptr;
	}
	if (first == nullptr)
	{
		ConsoleMessage("No function defined\n");
		return nullptr;
	}
	return first;
}

// Actions and texts of bindings stay for the life of the program; they are kept here so they stay reachable.
static std::vector<void *> &kept_for_bindings()
{
	static std::vector<void *> *kept = new std::vector<void *>;
	return *kept;
}

// Hands the list over to the kept store. It must not be freed afterwards, because bindings hold it
// in Action2.
static void keep_function_list(Function *f)
{
	kept_for_bindings().push_back(f);
}

// Copies the text, since the line being parsed belongs to the caller. Null is kept as an empty
// text.
static char *kept_copy(const char *text)
{
	char *s = nullptr;
	CopyString(&s, text ? text : "");
	kept_for_bindings().push_back(s);
	return s;
}

// One token of at most 19 characters (the rest is cut), or null.
static char *short_token(char *text, char *buf, char **rest)
{
	char *tok = nullptr;
	*rest = GetNextToken(text, &tok);
	if (tok == nullptr)
		return nullptr;
	// The size is fixed at 20 including the end mark, so buf must have room for that many.
	snprintf(buf, 20, "%s", tok);
	free(tok);
	return buf;
}

// Returns 1 with the mask filled in, or 0 when the letters cannot be read. AnyModifier already
// covers the other modifiers, so it is kept alone when both are given.
static int read_modifiers(const char *letters, int *mask)
{
	if (letters == nullptr || modifiers_string_to_modmask(letters, mask) != 0)
		return 0;
	if ((*mask & AnyModifier) && (*mask & ~AnyModifier))
	{
		ConsoleMessage("Binding specified AnyModifier and other modifers too. Excess modifiers will be ignored.\n");
		*mask = AnyModifier;
	}
	return 1;
}

// Reads button, modifiers and action, in that order. The action list goes into Action2, cast to
// char *, and run_binding casts it back; Action keeps the source text.
Binding *ParseMouseEntry(char *text)
{
	char bbuf[20], mbuf[20];
	char *rest = text;
	char *btok = short_token(rest, bbuf, &rest);
	char *mtok = btok ? short_token(rest, mbuf, &rest) : nullptr;
	int button = -1;
	if (btok)
	{
		char *end;
		long v = strtol(btok, &end, 10);
		// The whole token has to be a number from 0 to 9: "3" is taken, while "3x" and "12" leave
		// button at -1 and the binding is refused.
		if (*end == 0 && end != btok && v >= 0 && v <= 9)
			button = (int)v;
	}
	int mask = 0;
	// A binding whose button or modifiers cannot be read is not made.
	if (button < 0 || mtok == nullptr || !read_modifiers(mtok, &mask))
	{
		ConsoleMessage("Mouse binding: Syntax error\n");
		return nullptr;
	}
	Function *action = parse_function_list(rest);
	if (action == nullptr)
	{
		ConsoleMessage("Bad action: %s\n", rest ? rest : "");
		return nullptr;
	}
	keep_function_list(action);
	Binding *b = (Binding *)calloc(1, sizeof(Binding));
	b->type = BIND_BUTTONPRESS;
	b->Button_Key = button;
	b->Modifier = mask;
	b->Action = kept_copy(rest);
	b->Action2 = (char *)action;
	return b;
}

// Makes one binding for each keycode that gives the keysym, chained through NextBinding, because
// several keys may carry the same symbol. They share one parsed action.
Binding *ParseKeyEntry(char *text)
{
	char kbuf[20], mbuf[20];
	char *rest = text;
	char *ktok = short_token(rest, kbuf, &rest);
	char *mtok = ktok ? short_token(rest, mbuf, &rest) : nullptr;
	int mask = 0;
	// A binding whose key or modifiers cannot be read is not made.
	if (ktok == nullptr || mtok == nullptr || !read_modifiers(mtok, &mask))
	{
		ConsoleMessage("Syntax error in line %s\n", text);
		return nullptr;
	}
	KeySym sym = XStringToKeysym(ktok);
	if (sym == NoSymbol || theDisplay == nullptr || XKeysymToKeycode(theDisplay, sym) == 0)
	{
		ConsoleMessage("Can't find keysym: %s\n", ktok);
		return nullptr;
	}
	int min, max;
	XDisplayKeycodes(theDisplay, &min, &max);
	Binding *newest = nullptr;
	Function *action = nullptr;
	for (int code = min; code <= max; code++)
	{
		// Only the unshifted symbol of the first group is compared, so a keycode matches by what
		// its key gives without modifiers.
		if (XkbKeycodeToKeysym(theDisplay, (KeyCode)code, 0, 0) != sym)
			continue;
		Binding *b = (Binding *)calloc(1, sizeof(Binding));
		// Parsed once, at the first matching keycode. No binding has been chained yet at that
		// point, so on failure b is all there is to free. Later bindings of the chain have neither
		// key_name nor Action text.
		if (action == nullptr)
		{
			action = parse_function_list(rest);
			if (action == nullptr)
			{
				ConsoleMessage("Bad action: %s\n", rest ? rest : "");
				free(b);
				return nullptr;
			}
			keep_function_list(action);
			b->key_name = kept_copy(ktok);
			b->Action = kept_copy(rest);
		}
		b->type = BIND_KEYPRESS;
		b->Button_Key = code;
		b->Modifier = mask;
		b->Action2 = (char *)action;
		b->NextBinding = newest;
		newest = b;
	}
	return newest;
}

// Makes a binding from an action alone, with no key or button in the text; Button_Key and Modifier
// stay zero.
Binding *ParseSimpleEntry(char *text)
{
	Function *action = parse_function_list(text);
	if (action == nullptr)
		return nullptr;
	keep_function_list(action);
	Binding *b = (Binding *)calloc(1, sizeof(Binding));
	b->type = BIND_KEYPRESS;
	// A literal, not heap text, so key_name must not be freed.
	b->key_name = (char *)"select";
	b->Action = kept_copy(text);
	b->Action2 = (char *)action;
	return b;
}

// Puts a binding, or the whole chain a key entry gives, in front of the list. The newest entry is
// therefore the first one found, and the one run_binding runs.
void add_to_binding(Binding **list, Binding *binding)
{
	if (binding == nullptr)
		return;
	Binding *tail = binding;
	while (tail->NextBinding)
		tail = tail->NextBinding;
	tail->NextBinding = *list;
	*list = binding;
}

// ---------------------------------------------------------------------------
// Running actions.

static struct
{
	Button *current_button;
	Function *fp;
} function_context;

Button *get_select_button(void)
{
	return globals.select_win ? globals.select_win->button : nullptr;
}

Button *get_focus_button(void)
{
	return globals.focus_win ? globals.focus_win->button : nullptr;
}

Button *get_current_button(void)
{
	return function_context.current_button;
}

WinData *get_current_win(void)
{
	Button *b = function_context.current_button;
	return b ? b->drawn_state.win : nullptr;
}

// With a single manager the answer does not depend on a current button, so actions work there even
// when nothing is selected. Otherwise the manager follows from the window of the current button.
WinManager *get_current_man(void)
{
	if (globals.num_managers == 1)
		return &globals.managers[0];
	WinData *w = get_current_win();
	return w ? w->manager : nullptr;
}

// Each run starts from the selected button, which may be null. The context is shared by the whole
// module, so starting a run overwrites what it held.
void init_function_context(Function *f)
{
	function_context.current_button = get_select_button();
	function_context.fp = f;
}

// Runs the functions in order. They steer the run through function_context rather than through
// their results, which are ignored.
void run_function_list(Function *f)
{
	init_function_context(f);
	while (function_context.fp)
	{
		Function *fp = function_context.fp;
		fp->func(fp->numargs, fp->args);
		// The function may have changed fp: ret clears it, which ends the loop, and a jump leaves
		// it on the last function to skip, so this step lands on the target.
		if (function_context.fp)
			function_context.fp = function_context.fp->next;
	}
}

// Skips off functions after the current one. With off 2 it moves two on, and the step of
// run_function_list then reaches the third. With off 0 the run simply continues with the next
// function.
void do_jmp(int off)
{
	if (off < 0)
	{
		ConsoleMessage("Can't have a negative relative jump offset\n");
		return;
	}
	// Stops at the last function: the run loop's own step then ends the action.
	for (int i = 0; i < off && function_context.fp && function_context.fp->next; i++)
		function_context.fp = function_context.fp->next;
}

// The neighbour of the current button in a direction, or null without current button or manager.
static Button *neighbour(ButtonType base)
{
	Button *cur = function_context.current_button;
	WinManager *man = get_current_man();
	if (cur == nullptr || man == nullptr)
		return nullptr;
	switch (base)
	{
	case UpButton:
		return button_above(man, cur);
	case DownButton:
		return button_below(man, cur);
	case LeftButton:
		return button_left(man, cur);
	case RightButton:
		return button_right(man, cur);
	case NextButton:
		return button_next(man, cur);
	case PrevButton:
		return button_prev(man, cur);
	default:
		return nullptr;
	}
}

// offset modulo n, counted from the end when negative.
static int wrap_index(int offset, int n)
{
	// The remainder keeps the sign of offset: with n 5, 7 gives 2, and -1 gives -1 and then 4. n
	// must be above zero, which the callers check.
	int i = offset % n;
	return i < 0 ? i + n : i;
}

// Finds the button an argument names, or null. It does not change the current button; gotobutton
// does that when the result is not null.
Button *button_move(ButtonValue *bv)
{
	switch (bv->base)
	{
	case SelectButton:
		return get_select_button();
	case FocusButton:
		return get_focus_button();
	case AbsoluteButton: {
		WinManager *m = get_current_man();
		if (m == nullptr || m->buttons.num_windows <= 0)
			return nullptr;
		return m->buttons.buttons[wrap_index(bv->offset, m->buttons.num_windows)];
	}
	case NoButton:
		return nullptr;
	default:
		return neighbour(bv->base);
	}
}

// Condition of bif and bifn. A number is true unless it is 0; a direction is true when a neighbour
// exists that is not the current button itself.
int eval_if(ButtonValue *bv)
{
	switch (bv->base)
	{
	case SelectButton:
		return get_select_button() != nullptr;
	case FocusButton:
		return get_focus_button() != nullptr;
	case AbsoluteButton:
		return bv->offset != 0;
	case NoButton:
		return 0;
	default: {
		Button *n = neighbour(bv->base);
		return n != nullptr && n != function_context.current_button;
	}
	}
}

// Runs the first binding in the manager's list for this action; the rest of the chain is not
// looked at.
void run_binding(WinManager *man, Action action)
{
	Binding *b = man->bindings[action];
	if (b && b->Action2)
		run_function_list((Function *)b->Action2);
}

// A text another module sends to the icon manager is an action of this language, run at once; it is not
// handed to the window manager as a command.
void execute_function(char *text)
{
	Function *f = parse_function_list(text);
	if (f == nullptr)
		return;
	// The list is run before it is freed and is not put in the kept store, as no binding refers to
	// it.
	run_function_list(f);
	free_function_list(f);
}

static int builtin_bif(int, BuiltinArg *args)
{
	if (eval_if(&args[0].value.button_value))
		do_jmp(args[1].value.int_value);
	return 0;
}

static int builtin_bifn(int, BuiltinArg *args)
{
	if (!eval_if(&args[0].value.button_value))
		do_jmp(args[1].value.int_value);
	return 0;
}

static int builtin_gotobutton(int, BuiltinArg *args)
{
	Button *b = button_move(&args[0].value.button_value);
	if (b)
		function_context.current_button = b;
	return 0;
}

// Moves to the first button of another manager. Nothing changes when the target is the current
// manager, is missing or has no windows.
static int builtin_gotomanager(int, BuiltinArg *args)
{
	ButtonValue *bv = &args[0].value.button_value;
	WinManager *c = get_current_man();
	WinManager *target = c;
	int n = globals.num_managers;
	switch (bv->base)
	{
	case SelectButton:
	case FocusButton:
		ConsoleMessage("gotomanager: \"select\" or \"focus\" does not specify a manager\n");
		break;
	// A number counts among the managers that have windows and are mapped, not among all of them,
	// and wraps around: with three shown, -1 picks the third.
	case AbsoluteButton: {
		static std::vector<WinManager *> shown;
		shown.clear();
		shown.reserve((size_t)n);
		for (int i = 0; i < n; i++)
		{
			WinManager *m = &globals.managers[i];
			if (m->buttons.num_windows > 0 && m->window_mapped)
				shown.push_back(m);
		}
		target = shown.empty() ? nullptr : shown[(size_t)wrap_index(bv->offset, (int)shown.size())];
		break;
	}
	// Looks upwards from the current index for the nearest manager with windows and does not wrap;
	// if there is none, target remains the current manager.
	case NextButton:
		if (c)
			for (int i = c->index + 1; i < n; i++)
				if (globals.managers[i].buttons.num_windows != 0)
				{
					target = &globals.managers[i];
					break;
				}
		break;
	case PrevButton:
		if (c)
			for (int i = c->index - 1; i >= 0; i--)
				if (globals.managers[i].buttons.num_windows != 0)
				{
					target = &globals.managers[i];
					break;
				}
		break;
	default:
		ConsoleMessage("gotomanager: bad argument\n");
		break;
	}
	if (target && target != c && target->buttons.num_windows >= 1)
		function_context.current_button = target->buttons.buttons[0];
	return 0;
}

static int builtin_jmp(int, BuiltinArg *args)
{
	do_jmp(args[0].value.int_value);
	return 0;
}

// Present so that the parser knows the word and its argument; parse_function_list drops labels, so
// they are not part of a run.
static int builtin_label(int, BuiltinArg *)
{
	return 0;
}

static int builtin_print(int, BuiltinArg *args)
{
	const char *s = args[0].value.string_value;
	if (strlen(s) > 250)
		ConsoleMessage("String too long\n");
	else
		ConsoleMessage("%s\n", s);
	return 0;
}

static int builtin_printdebug(int, BuiltinArg *)
{
	for (int i = 0; i < globals.num_managers; i++)
	{
		WinManager *m = &globals.managers[i];
		// Texts may be null, since only one binding of a key's chain carries them, and are then
		// printed as empty.
		for (int a = 0; a < NUM_ACTIONS; a++)
			for (Binding *b = m->bindings[a]; b; b = b->NextBinding)
				ConsoleDebug(0, "manager %d binding %d: %d %s %d %s\n", i, a, b->Button_Key,
					b->key_name ? b->key_name : "", b->Modifier, b->Action ? b->Action : "");
	}
	return 0;
}

static int builtin_quit(int, BuiltinArg *)
{
	ShutMeDown(0);
}

static int builtin_refresh(int, BuiltinArg *)
{
	draw_managers();
	return 0;
}

static int builtin_ret(int, BuiltinArg *)
{
	function_context.fp = nullptr;
	return 0;
}

// Tests the current button first, so one that already matches stays current. The text compared is
// the one last drawn. If the steps end without a match, the current button is left alone.
static int search(const char *pattern, Button *(*step)(WinManager *, Button *))
{
	WinManager *man = get_current_man();
	Button *b = function_context.current_button;
	if (b == nullptr || man == nullptr)
		return 0;
	for (;;)
	{
		const char *text = b->drawn_state.display_string;
		if (text && matchWildcards(pattern, text))
		{
			function_context.current_button = b;
			return 0;
		}
		Button *n = step(man, b);
		if (n == nullptr || n == b)
			return 0;
		b = n;
	}
}

static int builtin_searchback(int, BuiltinArg *args)
{
	return search(args[0].value.string_value, button_prev);
}

static int builtin_searchforward(int, BuiltinArg *args)
{
	return search(args[0].value.string_value, button_next);
}

// Moves the highlight to the current button, then runs the manager's SELECT binding if there is a
// button.
static int builtin_select(int, BuiltinArg *)
{
	WinManager *man = get_current_man();
	if (man == nullptr)
		return 0;
	move_highlight(man, function_context.current_button);
	if (function_context.current_button)
		run_binding(man, SELECT);
	return 0;
}

// The text is sent for the current window with the geometry variables of its manager's selected button, or of
// the current button when that manager has none selected. The window manager runs every comma-separated piece
// of the text as a command of its own; a comma splits even inside quotes.
static int builtin_sendcommand(int, BuiltinArg *args)
{
	WinData *win = get_current_win();
	if (win == nullptr)
		return 0;
	char *text = args[0].value.string_value;
	WinManager *man = win->manager;
	Button *b = man && man->select_button ? man->select_button : function_context.current_button;
	char *expanded = nullptr;
	if (man && b)
	{
		// Button positions are relative to the manager's window; they are translated to the root
		// below when there is a display and a window.
		rectangle r = {b->x, b->y, b->w, b->h};
		if (theDisplay && man->theWindow)
		{
			Window child;
			XTranslateCoordinates(theDisplay, man->theWindow, theRoot, b->x, b->y, &r.x, &r.y, &child);
		}
		expanded = module_expand_action(theDisplay, theScreen, text, &r, nullptr, nullptr);
	}
	// Without an expansion the text goes out as it was written. The expanded copy is owned here
	// and freed after sending.
	SendTarqPipe(tarq_fd, expanded ? expanded : text, win->app_id);
	free(expanded);
	return 0;
}

static int builtin_warp(int, BuiltinArg *)
{
	Button *b = function_context.current_button;
	WinManager *man = get_current_man();
	if (b == nullptr || man == nullptr)
		return 0;
	// Aims at the middle of the button: x 100 with width 50 gives 125, relative to the manager's
	// window.
	TWarpPointer(theDisplay, None, man->theWindow, 0, 0, 0, 0, b->x + b->w / 2, b->y + b->h / 2);
	return 0;
}
