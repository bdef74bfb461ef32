// Command interpreter: the command table row, call flags, complex functions and the entry points that run a line.
#pragma once

#include "condrc.h"
#include "cursor.h"
#include "execcontext.h"

struct TarqWindow;

// Bits of a command table row's flags (the first six) and of a call's flags (all eight).
typedef enum
{
	FUNC_NEEDS_WINDOW = 0x01,
	FUNC_DONT_REPEAT = 0x02,
	FUNC_ADD_TO = 0x04,
	FUNC_DECOR = 0x08,
	FUNC_ALLOW_UNMANAGED = 0x10,
	FUNC_IS_UNMANAGED = 0x20,
	// call flags only
	FUNC_DONT_EXPAND_COMMAND = 0x40,
	FUNC_DONT_DEFER = 0x80
} execute_flags_t;

// Command ids of the table that other code compares (the menu system, permissions, the interpreter).
enum
{
	F_CLOSE = 16,
	F_FUNCTION = 49,
	F_ANIMATED_MOVE = 133,
	F_DELETE = 137,
	F_DESTROY = 138,
	F_ICONIFY = 146,
	F_MAXIMIZE = 148,
	F_MOVE = 149,
	F_RESIZE = 156,
	F_POPUP = 80,
	F_MENU = 107,
	F_TEARMENUOFF = 111,
	F_TITLE = 115,
	F_WINDOWLIST = 121
};

// Every command handler has these arguments: the return record (may be NULL), the context, the rest of the line.
#define F_CMD_ARGS cond_rc_t *cond_rc, const exec_context_t *exc, char *action
#define F_PASS_ARGS cond_rc, exc, action

typedef void (*cmd_handler_t)(F_CMD_ARGS);

// One row of the command table.
typedef struct
{
	const char *keyword;
	cmd_handler_t action;
	short func_t;
	unsigned char flags;
	cursor_t cursor;
} func_t;

// The command table: 183 rows sorted by keyword (strcmp), then an end row with keyword "" and no handler.
extern const func_t func_table[];

// Kinds of complex-function items, and the gesture test's timeout result.
typedef enum
{
	CF_IMMEDIATE = 'i',
	CF_MOTION = 'm',
	CF_HOLD = 'h',
	CF_CLICK = 'c',
	CF_DOUBLE_CLICK = 'd',
	CF_TIMEOUT = '-'
} cfunc_action_t;

struct TarqFunction;

// One line of a complex function.
typedef struct FunctionItem
{
	struct TarqFunction *func;
	struct FunctionItem *next_item;
	// kind letter, lower case
	char condition;
	char *action;
	short type;
	// flags of the table row of the action's first word, 0 when it is no built-in command
	unsigned char flags;
} FunctionItem;

// A complex function; all of them hang in one list headed by Scr.functions.
typedef struct TarqFunction
{
	struct TarqFunction *next_func;
	FunctionItem *first_item;
	FunctionItem *last_item;
	char *name;
	// executions of this function running now
	int use_depth;
} TarqFunction;

// The table row of a command word, NULL when it is none.
const func_t *find_builtin_function(const char *func);
// Id and flags of the first word of action (id 6 and flags 0 when it is no command); either pointer may be NULL.
void find_func_t(const char *action, short *func_t, unsigned char *flags);

// Runs one command line (the entry point for every caller); cond_rc may be NULL.
void execute_function(cond_rc_t *cond_rc, const exec_context_t *exc, const char *action, unsigned char exec_flags);
// Runs a line in a copy of exc whose window part is wcontext.
void execute_function_override_wcontext(
	cond_rc_t *cond_rc, const exec_context_t *exc, const char *action, unsigned char exec_flags, int wcontext);
// Runs a line for the window fw (or for none: root context); exc may be NULL.
void execute_function_override_window(cond_rc_t *cond_rc, const exec_context_t *exc, const char *action,
	unsigned char exec_flags, struct TarqWindow *fw);
// The interpreter proper; args is NULL or the 11 argument strings of the running complex function.
void __execute_function(cond_rc_t *cond_rc, const exec_context_t *exc, const char *action,
	unsigned char exec_flags, char **args, int has_ref_window_moved);

// Choosing the target window of a command (returns 1 to give up), and whether a context already has one.
int DeferExecution(exec_context_changes_t *ret_ecc, exec_context_change_mask_t *ret_mask, cursor_t cursor,
	int trigger_evtype, int do_allow_unmanaged);
int __context_has_window(const exec_context_t *exc, execute_flags_t flags);
// 1 while the configuration is read at start-up: no window can be chosen then, nobody is there to click.
extern int ReadingStartupConfig;
// 1 after a message naming the command when DeferExecution would have to ask for a window while
// ReadingStartupConfig is set; the caller then skips the command and goes on.
int refuse_choice_while_starting(const exec_context_changes_t *ecc, int do_allow_unmanaged, const char *command);

// Complex functions.
TarqFunction *find_complex_function(const char *function_name);
int functions_is_complex_function(const char *function_name);
TarqFunction *NewTarqFunction(const char *name);
void AddToFunction(TarqFunction *func, char *action);
void DestroyFunction(TarqFunction *func);
// action begins with the function name; *desperate is cleared when the function exists.
void execute_complex_function(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int *desperate,
	int has_ref_window_moved);
