// Command interpreter and complex functions: prefix words, lookup, window choice, item kinds and gestures.
#include "functions.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>

#include <string>

#include "Bindings.h"
#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "XUtil.h"
#include "builtins.h"
#include "eventqueue.h"
#include "events.h"
#include "expand.h"
#include "functable.h"
#include "menus.h"
#include "misc.h"
#include "module_commands.h"
#include "module_delivery.h"
#include "module_list.h"
#include "moduleconfig.h"
#include "repeat.h"
#include "safemalloc.h"
#include "screen.h"
#include "events.h"
#include "tarq.h"

// Deepest nesting of interpreter calls before a line is refused.
#define MAX_FUNCTION_DEPTH 512
// id and flags find_func_t stores for a word that is no command
#define F_NOT_A_COMMAND 6
// grab context of complex functions (the pointer is grabbed while a function runs)
#define GRAB_NORMAL 2
// number of complex-function argument strings: the whole text and ten single arguments
#define CF_NUM_ARGS 11

static int func_depth = 0;
// Set when a call was refused for its depth: no function runs again until the item of the outermost
// running function that started the runaway chain has ended (or, outside any function, until the
// outermost line ends). A function calling functions more than once per level so stops with the first
// call that reaches the limit instead of making a number of calls exponential in it, while the next
// items of the outermost function, and the lines after it, run as usual.
static bool is_depth_limit_reached = false;
static int nfuncs = 0;
// complex functions being executed (nested)
static int depth = 0;

// ---- the command table ----

static int func_comp(const void *a, const void *b)
{
	return strcmp((const char *)a, ((const func_t *)b)->keyword);
}

const func_t *find_builtin_function(const char *func)
{
	std::string key;

	if (func == NULL || func[0] == 0)
	{
		return NULL;
	}
	if (nfuncs == 0)
	{
		while (func_table[nfuncs].action != NULL)
		{
			nfuncs++;
		}
	}
	if (func[0] == '+' || (func[0] == ' ' && func[1] == '+'))
	{
		key = "+";
	}
	else
	{
		for (const char *p = func; *p; p++)
		{
			key += (char)tolower((unsigned char)*p);
		}
	}

	return (const func_t *)bsearch(key.c_str(), func_table, nfuncs, sizeof(func_t), func_comp);
}

void find_func_t(const char *action, short *ret_func_t, unsigned char *flags)
{
	size_t len = 0;
	const func_t *row;

	if (action != NULL)
	{
		while (action[len] != 0 && !isspace((unsigned char)action[len]))
		{
			len++;
		}
		for (row = func_table; row->keyword[0] != 0; row++)
		{
			if (strlen(row->keyword) == len && strncasecmp(action, row->keyword, len) == 0)
			{
				if (ret_func_t)
				{
					*ret_func_t = row->func_t;
				}
				if (flags)
				{
					*flags = row->flags;
				}
				return;
			}
		}
	}
	if (ret_func_t)
	{
		*ret_func_t = F_NOT_A_COMMAND;
	}
	if (flags)
	{
		*flags = 0;
	}
}

// ---- the interpreter ----

// Whether a record is the desktop window declared through the extended hints (compared by client window).
static bool __is_ewmh_desktop(const TarqWindow *fw)
{
	return fw != NULL && Scr.EwmhDesktop != NULL && Scr.EwmhDesktop->wins.client == fw->wins.client;
}

// The X window for the context of a command run from exc.
static Window __get_context_window(const exec_context_t *exc, unsigned char exec_flags)
{
	Window w;
	TarqWindow *t;

	if (exc->w.fw == NULL || __is_ewmh_desktop(exc->w.fw))
	{
		return (exec_flags & FUNC_IS_UNMANAGED) ? exc->w.w : Scr.Root;
	}
	w = GetSubwindowFromEvent(dpy, exc->x.elast);
	if (w == None)
	{
		w = exc->x.elast->xany.window;
	}
	if (w == None || XFindContext(dpy, w, TarqContext, (XPointer *)&t) == XCNOENT || t != exc->w.fw)
	{
		w = exc->w.fw->wins.client;
	}

	return w;
}

// The first word of a command line as written, for messages that name the command.
static std::string first_word(const char *line)
{
	char *word = PeekToken(line, nullptr);
	return (word != nullptr) ? std::string(word) : std::string();
}

// After a built-in command that said nothing itself: one message for the number out of range or the quote that
// never closed that its readers met in the line (read since the counts in before).
static void report_parse_troubles(const parse_troubles_t &before, unsigned long messages_before, const char *line)
{
	if (tarq_msg_count != messages_before || Scr.flags.are_functions_silent)
	{
		return;
	}
	if (parse_troubles.open_quotes != before.open_quotes)
	{
		std::string command = first_word(line);
		tarq_msg(ERR, command.c_str(), "%s: unbalanced quote in: %s", command.c_str(), line);
	}
	else if (parse_troubles.saturated_numbers != before.saturated_numbers)
	{
		std::string command = first_word(line);
		tarq_msg(WARN, command.c_str(), "%s: number out of range, held at the nearest limit: %s", command.c_str(),
			line);
	}
}

void __execute_function(cond_rc_t *cond_rc, const exec_context_t *exc, const char *action,
	unsigned char exec_flags, char **args, int has_ref_window_moved)
{
	static const char fn[] = "__execute_function";
	cond_rc_t dummy_rc;
	cond_rc_t *rc;
	char *arguments[CF_NUM_ARGS];
	const char *line_after_dash;
	bool did_set_silent = false;
	bool do_keep_rc = false;
	char *func;
	const func_t *bif = NULL;
	char *expaction;
	bool is_expanded = false;
	bool must_free_expaction = true;
	size_t client_text_mark;
	Window w;
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask;
	int j;

	if (action == NULL)
	{
		return;
	}
	action = SkipSpaces(action, NULL, 0);
	if (*action == 0 || *action == '#')
	{
		return;
	}
	if (func_depth == 0)
	{
		is_depth_limit_reached = false;
	}
	func_depth++;
	if (func_depth > MAX_FUNCTION_DEPTH)
	{
		is_depth_limit_reached = true;
		tarq_msg(ERR, fn, "Function '%s' called with a depth of %i, stopping function execution!", action,
			func_depth);
		func_depth--;
		return;
	}
	// a line run by another (a conditional's command, a function's item) inherits its client text
	client_text_mark = begin_client_text_line();
	for (j = 0; j < CF_NUM_ARGS; j++)
	{
		arguments[j] = (args != NULL) ? args[j] : NULL;
	}
	w = __get_context_window(exc, exec_flags);
	if (*action == '-')
	{
		exec_flags |= FUNC_DONT_EXPAND_COMMAND;
		action++;
	}
	line_after_dash = action;

	// prefix words
	for (;;)
	{
		char *rest;
		char *token = PeekToken(action, &rest);

		if (token == NULL)
		{
			break;
		}
		if (StrEquals(token, "silent"))
		{
			if (!Scr.flags.are_functions_silent)
			{
				Scr.flags.are_functions_silent = 1;
				did_set_silent = true;
			}
			action = rest;
		}
		else if (StrEquals(token, "keeprc"))
		{
			do_keep_rc = true;
			action = rest;
		}
		else
		{
			break;
		}
	}
	action = SkipSpaces(action, NULL, 0);
	if (*action == 0)
	{
		if (did_set_silent)
		{
			Scr.flags.are_functions_silent = 0;
		}
		end_client_text_line(client_text_mark);
		func_depth--;
		return;
	}

	condrc_init(&dummy_rc);
	rc = (cond_rc == NULL || do_keep_rc) ? &dummy_rc : cond_rc;

	// the command word
	{
		char *token = PeekToken(action, NULL);

		if (token == NULL || token[0] == '*')
		{
			func = safestrdup("");
		}
		else
		{
			// the token lives in the tokeniser's buffer, which expansion may reuse
			std::string word(token);
			char *p;

			func = expand_vars(word.c_str(), arguments, 0, 0, rc, exc);
			for (p = func; *p != 0 && !isspace((unsigned char)*p); p++)
			{
			}
			*p = 0;
			bif = find_builtin_function(func);
		}
	}
	if (Scr.cur_decor != NULL && Scr.cur_decor != &Scr.DefaultDecor && (bif == NULL || !(bif->flags & FUNC_DECOR)))
	{
		tarq_msg(ERR, fn, "Command can not be added to a decor; executing command now: '%s'", line_after_dash);
	}

	// the line itself; handlers always get a copy of their own
	if (exec_flags & FUNC_DONT_EXPAND_COMMAND)
	{
		expaction = safestrdup(action);
	}
	else
	{
		expaction = expand_vars(action, arguments, (bif != NULL) ? (bif->flags & FUNC_ADD_TO) : 0,
			action[0] == '*', rc, exc);
		is_expanded = true;
	}
	if (is_expanded && func_depth <= 1)
	{
		must_free_expaction = set_repeat_data(expaction, REPEAT_COMMAND, bif);
	}

	ecc.w.fw = exc->w.fw;
	ecc.w.w = w;
	ecc.w.wcontext = exc->w.wcontext;
	mask = (w != exc->w.w) ? ECC_W : 0;
	if (expaction[0] == '*')
	{
		if (Scr.cur_decor != NULL && Scr.cur_decor != &Scr.DefaultDecor)
		{
			tarq_msg(WARN, fn, "Command can not be added to a decor; executing command now: '%s'", expaction);
		}
		ModuleConfig(expaction);
	}
	else if (bif != NULL && bif->func_t != F_FUNCTION)
	{
		char *runaction = SkipNTokens(expaction, 1);
		bool do_skip = false;

		if (bif->flags & FUNC_NEEDS_WINDOW)
		{
			if (!(exec_flags & FUNC_DONT_DEFER))
			{
				std::string command = first_word(expaction);
				do_skip = refuse_choice_while_starting(&ecc, bif->flags & FUNC_ALLOW_UNMANAGED, command.c_str()) ||
					DeferExecution(&ecc, &mask, bif->cursor, exc->x.elast->type,
						bif->flags & FUNC_ALLOW_UNMANAGED) == 1;
			}
			else if (!__context_has_window(exc, (execute_flags_t)(bif->flags & FUNC_ALLOW_UNMANAGED)))
			{
				do_skip = true;
			}
		}
		if (!do_skip)
		{
			const exec_context_t *exc2 = exc_clone_context(exc, &ecc, mask);
			const parse_troubles_t troubles = parse_troubles;
			const unsigned long messages = tarq_msg_count;

			if (has_ref_window_moved &&
				(bif->func_t == F_ANIMATED_MOVE || bif->func_t == F_MOVE || bif->func_t == F_RESIZE))
			{
				Window saved = PressedW;

				PressedW = None;
				bif->action(rc, exc2, runaction);
				PressedW = saved;
			}
			else
			{
				bif->action(rc, exc2, runaction);
			}
			exc_destroy_context(exc2);
			report_parse_troubles(troubles, messages, expaction);
		}
	}
	else
	{
		int desperate = 1;
		char *runaction = (bif != NULL) ? SkipNTokens(expaction, 1) : expaction;
		const exec_context_t *exc2 = exc_clone_context(exc, &ecc, mask);
		const parse_troubles_t troubles = parse_troubles;
		const unsigned long messages = tarq_msg_count;

		execute_complex_function(rc, exc2, runaction, &desperate, has_ref_window_moved);
		if (bif != NULL && desperate && !Scr.flags.are_functions_silent)
		{
			// the Function command itself: a name that is no function does nothing
			char *name = PeekToken(runaction, nullptr);
			if (name == nullptr)
			{
				tarq_msg(ERR, "Function", "Function: no function name given");
			}
			else
			{
				tarq_msg(ERR, "Function", "Function: no such function '%s'", name);
			}
		}
		if (bif != NULL)
		{
			report_parse_troubles(troubles, messages, expaction);
		}
		if (bif == NULL && desperate)
		{
			if (executeModuleDesperate(rc, exc, runaction) == NULL && *func != 0 && !did_set_silent)
			{
				tarq_msg(ERR, fn, "No such command '%s'", func);
			}
		}
		exc_destroy_context(exc2);
	}

	// clean-up
	if (did_set_silent)
	{
		Scr.flags.are_functions_silent = 0;
	}
	if (cond_rc != NULL)
	{
		cond_rc->break_levels = rc->break_levels;
	}
	if (must_free_expaction)
	{
		free(expaction);
	}
	free(func);
	end_client_text_line(client_text_mark);
	func_depth--;
}

void execute_function(cond_rc_t *cond_rc, const exec_context_t *exc, const char *action, unsigned char exec_flags)
{
	__execute_function(cond_rc, exc, action, exec_flags, NULL, 0);
}

void execute_function_override_wcontext(
	cond_rc_t *cond_rc, const exec_context_t *exc, const char *action, unsigned char exec_flags, int wcontext)
{
	const exec_context_t *exc2;
	exec_context_changes_t ecc = {};

	ecc.w.wcontext = (unsigned long)wcontext;
	exc2 = exc_clone_context(exc, &ecc, ECC_WCONTEXT);
	execute_function(cond_rc, exc2, action, exec_flags);
	exc_destroy_context(exc2);
}

void execute_function_override_window(cond_rc_t *cond_rc, const exec_context_t *exc, const char *action,
	unsigned char exec_flags, TarqWindow *fw)
{
	const exec_context_t *exc2;
	exec_context_changes_t ecc = {};

	ecc.w.fw = fw;
	if (fw != NULL)
	{
		ecc.w.w = fw->wins.client;
		ecc.w.wcontext = C_WINDOW;
		exec_flags |= FUNC_DONT_DEFER;
	}
	else
	{
		ecc.w.w = None;
		ecc.w.wcontext = C_ROOT;
	}
	if (exc != NULL)
	{
		exc2 = exc_clone_context(exc, &ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
	}
	else
	{
		ecc.type = EXCT_NULL;
		exc2 = exc_create_context(&ecc, ECC_TYPE | ECC_FW | ECC_W | ECC_WCONTEXT);
	}
	execute_function(cond_rc, exc2, action, exec_flags);
	exc_destroy_context(exc2);
}

// ---- complex functions: definitions ----

TarqFunction *find_complex_function(const char *function_name)
{
	TarqFunction *func;

	if (function_name == NULL || *function_name == 0)
	{
		return NULL;
	}
	for (func = Scr.functions; func != NULL; func = func->next_func)
	{
		if (func->name != NULL && strcasecmp(function_name, func->name) == 0)
		{
			return func;
		}
	}

	return NULL;
}

int functions_is_complex_function(const char *function_name)
{
	return find_complex_function(function_name) != NULL;
}

TarqFunction *NewTarqFunction(const char *name)
{
	TarqFunction *func = tarq_new(TarqFunction);

	func->name = stripcpy(name);
	func->next_func = Scr.functions;
	Scr.functions = func;

	return func;
}

void AddToFunction(TarqFunction *func, char *action)
{
	static const char fn[] = "AddToFunction";
	FunctionItem *item;
	char *token = NULL;
	char *rest;
	char condition;

	rest = GetNextToken(action, &token);
	if (token == NULL)
	{
		return;
	}
	condition = (char)tolower((unsigned char)token[0]);
	if (condition == 0 || strchr("imhcd", condition) == NULL)
	{
		tarq_msg(ERR, fn, "Got '%s' instead of a valid function specifier", token);
		free(token);
		return;
	}
	if (token[1] != 0 && (find_builtin_function(token) != NULL || find_complex_function(token) != NULL))
	{
		tarq_msg(WARN, fn,
			"Got the command or function name '%s' instead of a function specifier. This may indicate a "
			"syntax error in the configuration file. Using %c as the specifier.",
			token, token[0]);
	}
	free(token);
	rest = (rest != NULL) ? SkipSpaces(rest, NULL, 0) : NULL;
	if (rest == NULL || *rest == 0)
	{
		return;
	}
	item = tarq_new(FunctionItem);
	item->func = func;
	item->condition = condition;
	item->action = stripcpy(rest);
	find_func_t(item->action, NULL, &item->flags);
	if (func->first_item == NULL)
	{
		func->first_item = item;
	}
	else
	{
		func->last_item->next_item = item;
	}
	func->last_item = item;
}

void DestroyFunction(TarqFunction *func)
{
	TarqFunction **pp;
	FunctionItem *fi;

	for (pp = &Scr.functions; *pp != NULL && *pp != func; pp = &(*pp)->next_func)
	{
	}
	if (*pp == NULL)
	{
		return;
	}
	if (func->use_depth != 0)
	{
		tarq_msg(ERR, "DestroyFunction", "Function %s is in use (depth %d)", func->name, func->use_depth);
		return;
	}
	*pp = func->next_func;
	for (fi = func->first_item; fi != NULL;)
	{
		FunctionItem *next = fi->next_item;

		free(fi->action);
		free(fi);
		fi = next;
	}
	free(func->name);
	free(func);
}

// ---- complex functions: running ----

// Any mouse button held now, read from the server.
static bool __is_any_button_held(void)
{
	Window jroot;
	Window jchild;
	int jx;
	int jy;
	unsigned int state = 0;

	if (!TQueryPointer(dpy, Scr.Root, &jroot, &jchild, &jx, &jy, &jx, &jy, &state))
	{
		return false;
	}

	return (state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
}

static Bool __is_button_release(Display *display, XEvent *e, XPointer arg)
{
	(void)display;
	(void)arg;

	return e->type == ButtonRelease;
}

// Whether a button release waits in the event queue (the queue is not changed).
static bool __is_button_release_queued(void)
{
	XEvent e;

	return TCheckPeekIfEvent(dpy, &e, __is_button_release, NULL) != 0;
}

// Root position of a window; false when it cannot be read.
static bool __get_root_position(Window w, int *x, int *y)
{
	Window child;

	return XTranslateCoordinates(dpy, w, Scr.Root, 0, 0, x, y, &child) != 0;
}

// Reads one command from every module that has one waiting and writes out queued packets, without
// waiting; the commands are queued and run later by the event loop.
static void module_serve_pipes_nowait(void)
{
	tmodule_list_itr itr;
	tmodule *module;
	fd_set in_fdset;
	fd_set out_fdset;
	int fd_width = 0;
	struct timeval timeout = {0, 0};

	FD_ZERO(&in_fdset);
	FD_ZERO(&out_fdset);
	module_list_itr_init(&itr);
	while ((module = module_list_itr_next(&itr)) != NULL)
	{
		if (module->xreadPipe >= 0 && module->xreadPipe < FD_SETSIZE)
		{
			FD_SET(module->xreadPipe, &in_fdset);
			fd_width = std::max(fd_width, module->xreadPipe + 1);
		}
		if (module->xwritePipe >= 0 && module->xwritePipe < FD_SETSIZE &&
			tqueue_get_length(&module->xpipeQueue) > 0)
		{
			FD_SET(module->xwritePipe, &out_fdset);
			fd_width = std::max(fd_width, module->xwritePipe + 1);
		}
	}
	if (fd_width == 0 || select(fd_width, &in_fdset, &out_fdset, NULL, &timeout) <= 0)
	{
		return;
	}
	// writing first: a module dropped by either pass is skipped by the iterator afterwards
	module_list_itr_init(&itr);
	while ((module = module_list_itr_next(&itr)) != NULL)
	{
		if (module->xwritePipe >= 0 && module->xwritePipe < FD_SETSIZE &&
			FD_ISSET(module->xwritePipe, &out_fdset))
		{
			FlushMessageQueue(module);
		}
	}
	module_list_itr_init(&itr);
	while ((module = module_list_itr_next(&itr)) != NULL)
	{
		if (module->xreadPipe >= 0 && module->xreadPipe < FD_SETSIZE && FD_ISSET(module->xreadPipe, &in_fdset))
		{
			module_input_enqueue(module_receive(module));
		}
	}
}

// Whether a release came more than the move threshold away from the press at (x, y): the motion before it was not
// seen (input faster than the function took its grab, or sent while the press was grabbed without motion). Then the
// release goes back to the queue behind a motion to its position, so the move or resize that the drag starts
// follows to where the button went up and ends there; *event becomes that motion.
static bool __is_release_beyond_threshold(int x, int y, XEvent *event)
{
	const XButtonEvent *b = &event->xbutton;
	XEvent motion;

	if (!b->same_screen || (abs(b->x_root - x) <= Scr.MoveThreshold && abs(b->y_root - y) <= Scr.MoveThreshold))
	{
		return false;
	}
	memset(&motion, 0, sizeof(motion));
	motion.xmotion.type = MotionNotify;
	motion.xmotion.serial = b->serial;
	motion.xmotion.display = b->display;
	motion.xmotion.window = b->window;
	motion.xmotion.root = b->root;
	motion.xmotion.subwindow = b->subwindow;
	motion.xmotion.time = b->time;
	motion.xmotion.x = b->x;
	motion.xmotion.y = b->y;
	motion.xmotion.x_root = b->x_root;
	motion.xmotion.y_root = b->y_root;
	// the button is still down until the release
	motion.xmotion.state = b->state;
	motion.xmotion.same_screen = True;
	TPutBackEvent(dpy, event);
	TPutBackEvent(dpy, &motion);
	*event = motion;

	return true;
}

// Watches the pointer from (x, y) and tells whether the user clicked, held, moved or let time pass.
static cfunc_action_t CheckActionType(
	int x, int y, XEvent *event, bool may_time_out, bool is_button_pressed, int *ret_button)
{
	int xcurrent = x;
	int ycurrent = y;
	Time t0 = tev_get_evtime();
	int total = 0;
	bool was_event_seen = true;
	// the button of the gesture is down from the start (not the second press of a double click)
	const bool is_drag_watched = is_button_pressed;

	while ((total < Scr.ClickTime && (long)(tev_get_evtime() - t0) < Scr.ClickTime) || !may_time_out)
	{
		if (abs(xcurrent - x) > Scr.MoveThreshold || abs(ycurrent - y) > Scr.MoveThreshold)
		{
			return is_button_pressed ? CF_MOTION : CF_TIMEOUT;
		}
		usleep(was_event_seen ? 1 : 20000);
		was_event_seen = false;
		total += 20;
		// modules must not stall on their pipes while the user makes up their mind
		module_serve_pipes_nowait();
		if (!TCheckMaskEvent(dpy,
				ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | ExposureMask,
				event))
		{
			// a window that maps meanwhile is framed and shown now, not once the user is done
			XEvent map_ev;
			if (TCheckIfEvent(dpy, &map_ev, test_new_window_event, NULL))
			{
				dispatch_event(&map_ev);
				was_event_seen = true;
			}
			continue;
		}
		was_event_seen = true;
		switch (event->type)
		{
		case ButtonPress:
			*ret_button = (int)event->xbutton.button;
			if (may_time_out)
			{
				is_button_pressed = true;
			}
			break;
		case ButtonRelease:
			*ret_button = (int)event->xbutton.button;
			if (is_drag_watched && __is_release_beyond_threshold(x, y, event))
			{
				return CF_MOTION;
			}
			return CF_CLICK;
		case MotionNotify:
			if (!event->xmotion.same_screen)
			{
				break;
			}
			if ((event->xmotion.state &
					(Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) ||
				!is_button_pressed)
			{
				xcurrent = event->xmotion.x_root;
				ycurrent = event->xmotion.y_root;
			}
			else
			{
				// the button went up without our seeing the release
				return CF_CLICK;
			}
			break;
		case Expose:
			dispatch_event(event);
			break;
		default:
			break;
		}
	}

	return is_button_pressed ? CF_HOLD : CF_TIMEOUT;
}

// Runs every item of one kind, in order, until a Break is pending.
static void __run_complex_function_items(cond_rc_t *cond_rc, char cond, TarqFunction *func,
	const exec_context_t *exc, char **args, int *has_ref_window_moved)
{
	FunctionItem *fi;
	int x0 = 0;
	int y0 = 0;
	bool is_pressed_w_noted = false;

	if (!*has_ref_window_moved && PressedW != None)
	{
		is_pressed_w_noted = __get_root_position(PressedW, &x0, &y0);
	}
	for (fi = func->first_item; fi != NULL && cond_rc->break_levels == 0; fi = fi->next_item)
	{
		if (fi->condition != cond)
		{
			continue;
		}
		__execute_function(cond_rc, exc, fi->action, FUNC_DONT_DEFER, args, *has_ref_window_moved);
		if (depth == 1)
		{
			// a runaway chain ends with the item of the outermost function that started it
			is_depth_limit_reached = false;
		}
		if (!*has_ref_window_moved && is_pressed_w_noted && PressedW != None)
		{
			int x;
			int y;

			if (__get_root_position(PressedW, &x, &y) && (x != x0 || y != y0))
			{
				*has_ref_window_moved = 1;
			}
		}
	}
}

// Ends one execution: depth, the running flag, the arguments and one level of a pending Break.
static void __cf_cleanup(char **arguments, cond_rc_t *cond_rc)
{
	int i;

	depth--;
	if (depth == 0)
	{
		Scr.flags.is_executing_complex_function = 0;
		// a limit reached outside the items (while a window was chosen) ends with the function
		is_depth_limit_reached = false;
	}
	for (i = 0; i < CF_NUM_ARGS; i++)
	{
		free(arguments[i]);
		arguments[i] = NULL;
	}
	if (cond_rc->break_levels > 0)
	{
		cond_rc->break_levels--;
	}
}

void execute_complex_function(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int *desperate,
	int has_ref_window_moved)
{
	cond_rc_t tmp_rc;
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = 0;
	const exec_context_t *exc2;
	TarqFunction *func;
	char *func_name = NULL;
	char *taction;
	char *arguments[CF_NUM_ARGS];
	FunctionItem *fi;
	int trigger_evtype;
	bool needs_target = false;
	bool immediate_needs_target = false;
	int do_allow_unmanaged = FUNC_ALLOW_UNMANAGED;
	int do_allow_unmanaged_immediate = FUNC_ALLOW_UNMANAGED;
	bool has_double_click = false;
	bool has_hold = false;
	bool has_gestures = false;
	XEvent *ev;
	XEvent d;
	int x;
	int y;
	int button = 0;
	char type;
	int i;

	if (cond_rc == NULL)
	{
		condrc_init(&tmp_rc);
		cond_rc = &tmp_rc;
	}
	cond_rc->rc = COND_RC_OK;
	ecc.w.fw = exc->w.fw;
	ecc.w.w = exc->w.w;
	ecc.w.wcontext = exc->w.wcontext;

	taction = GetNextToken(action, &func_name);
	if (func_name == NULL)
	{
		return;
	}
	func = find_complex_function(func_name);
	free(func_name);
	if (func == NULL)
	{
		return;
	}
	if (is_depth_limit_reached)
	{
		// the function exists; the depth message of the line has said why it does not run
		*desperate = 0;
		return;
	}
	if (depth == 0)
	{
		Scr.flags.is_executing_complex_function = 1;
	}
	depth++;
	*desperate = 0;

	// $* is the whole text after the name, $0 to $9 its first ten tokens
	arguments[0] = safestrdup((taction != NULL) ? taction : "");
	{
		size_t len = strlen(arguments[0]);

		if (len > 0 && arguments[0][len - 1] == '\n')
		{
			arguments[0][len - 1] = 0;
		}
	}
	taction = arguments[0];
	for (i = 1; i < CF_NUM_ARGS; i++)
	{
		taction = GetNextToken(taction, &arguments[i]);
	}

	// a function watches the button itself and never waits for a release before asking for a window
	trigger_evtype = exc->x.elast->type;
	if (trigger_evtype == ButtonPress)
	{
		trigger_evtype = ButtonRelease;
	}
	func->use_depth++;

	for (fi = func->first_item; fi != NULL; fi = fi->next_item)
	{
		if (fi->flags & FUNC_NEEDS_WINDOW)
		{
			needs_target = true;
			do_allow_unmanaged &= fi->flags;
			if (fi->condition == CF_IMMEDIATE)
			{
				do_allow_unmanaged_immediate &= fi->flags;
				immediate_needs_target = true;
				break;
			}
		}
	}
	if (immediate_needs_target)
	{
		if (refuse_choice_while_starting(&ecc, do_allow_unmanaged_immediate, func->name) ||
			DeferExecution(&ecc, &mask, CRS_SELECT, trigger_evtype, do_allow_unmanaged_immediate))
		{
			func->use_depth--;
			__cf_cleanup(arguments, cond_rc);
			return;
		}
		needs_target = false;
	}
	else
	{
		ecc.w.w = (ecc.w.fw != NULL) ? ecc.w.fw->wins.frame : None;
		mask |= ECC_W;
	}

	// Only the gesture items watch the pointer: a function made of immediate items runs without grabbing it,
	// so that another program's grab (its open menu) does not stop an activation or a key binding.
	bool is_grabbed = false;
	for (fi = func->first_item; fi != NULL; fi = fi->next_item)
	{
		if (fi->condition != CF_IMMEDIATE)
		{
			if (!GrabEm(CRS_NONE, GRAB_NORMAL))
			{
				func->use_depth--;
				tarq_msg(ERR, "ComplexFunction", "Grab failed in function %s, unable to execute immediate action",
					action);
				__cf_cleanup(arguments, cond_rc);
				return;
			}
			is_grabbed = true;
			break;
		}
	}

	exc2 = exc_clone_context(exc, &ecc, mask);
	__run_complex_function_items(cond_rc, CF_IMMEDIATE, func, exc2, arguments, &has_ref_window_moved);
	exc_destroy_context(exc2);

	for (fi = func->first_item; fi != NULL && cond_rc->break_levels == 0; fi = fi->next_item)
	{
		if (fi->condition == CF_DOUBLE_CLICK)
		{
			has_double_click = true;
		}
		else if (fi->condition == CF_HOLD)
		{
			has_hold = true;
		}
		if (fi->condition != CF_IMMEDIATE)
		{
			has_gestures = true;
		}
	}
	if (!has_gestures || cond_rc->break_levels != 0)
	{
		func->use_depth--;
		__cf_cleanup(arguments, cond_rc);
		if (is_grabbed)
		{
			UngrabEm(GRAB_NORMAL);
		}
		return;
	}
	if (!is_grabbed && !GrabEm(CRS_NONE, GRAB_NORMAL))
	{
		// gesture items that the immediate ones added to the function
		func->use_depth--;
		tarq_msg(ERR, "ComplexFunction", "Grab failed in function %s, unable to execute gesture action", action);
		__cf_cleanup(arguments, cond_rc);
		return;
	}
	if (needs_target)
	{
		if (refuse_choice_while_starting(&ecc, do_allow_unmanaged, func->name) ||
			DeferExecution(&ecc, &mask, CRS_SELECT, trigger_evtype, do_allow_unmanaged))
		{
			func->use_depth--;
			__cf_cleanup(arguments, cond_rc);
			UngrabEm(GRAB_NORMAL);
			return;
		}
	}

	// the reference event and the start position of the gesture
	memset(&d, 0, sizeof(d));
	ev = (mask & ECC_ETRIGGER) ? (XEvent *)ecc.x.etrigger : exc->x.elast;
	if (ev->type == ButtonPress || ev->type == ButtonRelease)
	{
		x = ev->xbutton.x_root;
		y = ev->xbutton.y_root;
		button = (int)ev->xbutton.button;
		TCheckTypedEvent(dpy, ButtonPress, &d);
		if (!__is_any_button_held() && !(ev->type == ButtonPress && __is_button_release_queued()))
		{
			// the button is up and its release is gone (a menu item, a module's faked release):
			// nothing is left to watch
			type = CF_CLICK;
			if (ev->type != ButtonPress)
			{
				has_double_click = false;
			}
		}
		else
		{
			type = CheckActionType(x, y, &d, has_hold, true, &button);
		}
	}
	else
	{
		Window jroot;
		Window jchild;
		int jx;
		int jy;
		unsigned int jmask;

		if (!TQueryPointer(dpy, Scr.Root, &jroot, &jchild, &x, &y, &jx, &jy, &jmask))
		{
			x = 0;
			y = 0;
		}
		button = 0;
		if (!__is_any_button_held())
		{
			// started from a key, a module, a menu or a timer: no gesture can follow
			type = CF_CLICK;
			has_double_click = false;
		}
		else
		{
			type = CheckActionType(x, y, &d, has_hold, true, &button);
		}
	}
	if (type == CF_CLICK && has_double_click)
	{
		int button2 = 0;
		char type2 = CheckActionType(x, y, &d, true, false, &button2);

		if ((type2 == CF_CLICK || type2 == CF_HOLD || type2 == CF_MOTION) && button2 == button)
		{
			type = CF_DOUBLE_CLICK;
		}
	}
	else if (type == CF_TIMEOUT)
	{
		type = CF_HOLD;
	}

	// the gesture event becomes the trigger of the gesture items
	if (d.type == ButtonPress)
	{
		d.type = ButtonRelease;
		if (d.xbutton.button >= 1 && d.xbutton.button <= 5)
		{
			d.xbutton.state &= ~(Button1Mask << (d.xbutton.button - 1));
		}
	}
	tev_set_evpos(&d, x, y);
	tev_fake_event(&d);
	ecc.x.etrigger = &d;
	ecc.w.w = (ecc.w.fw != NULL) ? ecc.w.fw->wins.frame : None;
	mask |= ECC_ETRIGGER | ECC_W;
	exc2 = exc_clone_context(exc, &ecc, mask);
	__run_complex_function_items(cond_rc, type, func, exc2, arguments, &has_ref_window_moved);
	exc_destroy_context(exc2);

	func->use_depth--;
	__cf_cleanup(arguments, cond_rc);
	UngrabEm(GRAB_NORMAL);
}

// ---- commands ----

void CMD_AddToFunc(F_CMD_ARGS)
{
	TarqFunction *func;
	char *token = NULL;

	(void)cond_rc;
	(void)exc;
	action = GetNextToken(action, &token);
	if (token == NULL)
	{
		tarq_msg(ERR, "AddToFunc", "AddToFunc: no function name given");
		return;
	}
	func = find_complex_function(token);
	if (func == NULL)
	{
		func = NewTarqFunction(token);
	}
	free(token);
	set_last_added_item(ADDED_FUNCTION, func);
	AddToFunction(func, action);
}

void CMD_Plus(F_CMD_ARGS)
{
	switch (Scr.last_added_item.type)
	{
	case ADDED_MENU:
		add_another_menu_item(action);
		break;
	case ADDED_DECOR: {
		TarqDecor *decor;

		for (decor = &Scr.DefaultDecor; decor != NULL && decor != Scr.last_added_item.item; decor = decor->next)
		{
		}
		if (decor != NULL)
		{
			AddToDecor(cond_rc, exc, action, decor);
		}
		break;
	}
	case ADDED_FUNCTION:
		AddToFunction((TarqFunction *)Scr.last_added_item.item, action);
		break;
	default:
		break;
	}
}

void CMD_DestroyFunc(F_CMD_ARGS)
{
	TarqFunction *func;
	char *token = NULL;

	(void)cond_rc;
	(void)exc;
	GetNextToken(action, &token);
	if (token == NULL)
	{
		tarq_msg(ERR, "DestroyFunc", "DestroyFunc: no function name given");
		return;
	}
	func = find_complex_function(token);
	free(token);
	if (func == NULL)
	{
		return;
	}
	if (Scr.last_added_item.type == ADDED_FUNCTION)
	{
		set_last_added_item(ADDED_NONE, NULL);
	}
	DestroyFunction(func);
}

void CMD_EchoFuncDefinition(F_CMD_ARGS)
{
	static const char fn[] = "EchoFuncDefinition";
	TarqFunction *func;
	FunctionItem *fi;
	char *token = NULL;

	(void)cond_rc;
	(void)exc;
	GetNextToken(action, &token);
	if (token == NULL)
	{
		tarq_msg(ERR, fn, "Missing argument");
		return;
	}
	if (find_builtin_function(token) != NULL)
	{
		tarq_msg(INFO, fn, "function '%s' is a built in command", token);
	}
	else if ((func = find_complex_function(token)) != NULL)
	{
		tarq_msg(INFO, fn, "definition of function '%s':", token);
		for (fi = func->first_item; fi != NULL; fi = fi->next_item)
		{
			tarq_msg(INFO, fn, "  %c %s", fi->condition, (fi->action != NULL) ? fi->action : "(null)");
		}
		tarq_msg(INFO, fn, "end of definition");
	}
	else
	{
		tarq_msg(INFO, fn, "function '%s' not defined", token);
	}
	free(token);
}

// Acted on by the interpreter (prefix words, "function") or by the menu system (item markers).
void CMD_Function(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

void CMD_KeepRc(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

void CMD_Silent(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

void CMD_Title(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

void CMD_TearMenuOff(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}
