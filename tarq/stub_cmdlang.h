// Stand-in for the command language until its own headers land: execution contexts, condition codes, cursors and the interpreter entry points used by the core.
#pragma once

#include <X11/Xlib.h>

struct TarqWindow;
struct tmodule;

typedef enum
{
	EXCT_NULL = '-',
	EXCT_INIT = 'I',
	EXCT_RESTART = 'R',
	EXCT_QUIT = 'Q',
	EXCT_TORESTART = 'r',
	EXCT_EVENT = 'E',
	EXCT_MODULE = 'M',
	EXCT_MENULOOP = 'm',
	EXCT_PAGING = 'P',
	EXCT_SCHEDULE = 'S'
} exec_context_type_t;

typedef struct
{
	XEvent *etrigger;
	XEvent *elast;
} x_context_t;

typedef struct
{
	struct TarqWindow *fw;
	Window w;
	unsigned long wcontext;
} window_context_t;

typedef struct
{
	struct tmodule *module;
} module_context_t;

typedef struct
{
	XEvent te;
} exec_context_privileged_t;

typedef struct
{
	exec_context_type_t type;
	x_context_t x;
	window_context_t w;
	module_context_t m;
	exec_context_privileged_t private_data;
} exec_context_t;

typedef struct
{
	exec_context_type_t type;
	x_context_t x;
	window_context_t w;
	module_context_t m;
} exec_context_changes_t;

typedef enum
{
	ECC_TYPE = 0x1,
	ECC_ETRIGGER = 0x2,
	ECC_FW = 0x4,
	ECC_W = 0x8,
	ECC_WCONTEXT = 0x10,
	ECC_MODULE = 0x20
} exec_context_change_mask_t;

typedef enum
{
	COND_RC_BREAK = -2,
	COND_RC_ERROR = -1,
	COND_RC_NO_MATCH = 0,
	COND_RC_OK = 1
} cond_rc_enum;

typedef struct
{
	cond_rc_enum rc;
	int break_levels;
} cond_rc_t;

typedef enum
{
	CRS_NONE = 0,
	CRS_POSITION,
	CRS_TITLE,
	CRS_DEFAULT,
	CRS_SYS,
	CRS_MOVE,
	CRS_RESIZE,
	CRS_WAIT,
	CRS_MENU,
	CRS_SELECT,
	CRS_DESTROY,
	CRS_TOP,
	CRS_RIGHT,
	CRS_BOTTOM,
	CRS_LEFT,
	CRS_TOP_LEFT,
	CRS_TOP_RIGHT,
	CRS_BOTTOM_LEFT,
	CRS_BOTTOM_RIGHT,
	CRS_TOP_EDGE,
	CRS_RIGHT_EDGE,
	CRS_BOTTOM_EDGE,
	CRS_LEFT_EDGE,
	CRS_ROOT,
	CRS_STROKE,
	CRS_MAX
} cursor_t;

// Command ids of the window commands whose permission the core asks for.
enum
{
	F_CLOSE = 16,
	F_DELETE = 137,
	F_DESTROY = 138,
	F_ICONIFY = 146,
	F_MAXIMIZE = 148,
	F_MOVE = 149,
	F_RESIZE = 156
};

const exec_context_t *exc_create_context(exec_context_changes_t *ecc, exec_context_change_mask_t mask);
const exec_context_t *exc_clone_context(const exec_context_t *excin, exec_context_changes_t *ecc,
	exec_context_change_mask_t mask);
void exc_destroy_context(const exec_context_t *exc);

void execute_function(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int exec_flags);
void execute_function_override_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action,
	int exec_flags, struct TarqWindow *fw);
int functions_is_complex_function(const char *function_name);
int run_command_file(char *filename, const exec_context_t *exc);
const char *get_current_read_file(void);
int squeue_get_next_ms(void);
void squeue_execute(void);
Cursor *CreateCursors(Display *disp);
int GetUnusedModifiers(void);
int MaskUsedModifiers(int in_modifiers);

extern char *ModulePath;
extern int moduleTimeout;
