// Execution contexts: why a command runs, its trigger event, window, window part and module; immutable once made.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"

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
	// the event that triggered the action (a copy owned by a context)
	const XEvent *etrigger;
	// the library's current-event storage; read at the moment of use
	XEvent *elast;
} x_context_t;

typedef struct
{
	struct TarqWindow *fw;
	Window w;
	// window-part bits (C_WINDOW, C_TITLE, ...)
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

// The changeable members of a context; only those named in the mask are read.
typedef struct
{
	exec_context_type_t type;
	x_context_t x;
	window_context_t w;
	module_context_t m;
} exec_context_changes_t;

enum
{
	ECC_TYPE = 0x1,
	ECC_ETRIGGER = 0x2,
	ECC_FW = 0x4,
	ECC_W = 0x8,
	ECC_WCONTEXT = 0x10,
	ECC_MODULE = 0x20
};
// A set of ECC_* bits.
typedef unsigned int exec_context_change_mask_t;

// A new context of type EXCT_NULL with a null trigger event and no window or module.
const exec_context_t *exc_create_null_context(void);
// A null context changed by ecc as far as mask selects.
const exec_context_t *exc_create_context(exec_context_changes_t *ecc, exec_context_change_mask_t mask);
// A copy of excin changed by ecc as far as mask selects; without ECC_ETRIGGER the copy's trigger
// still points into excin, so the copy must not outlive it.
const exec_context_t *exc_clone_context(
	const exec_context_t *excin, exec_context_changes_t *ecc, exec_context_change_mask_t mask);
// Frees a context made by one of the three functions above.
void exc_destroy_context(const exec_context_t *exc);
