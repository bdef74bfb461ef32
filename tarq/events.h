// X event loop and dispatch: the handler table, event groups, the one wait over all inputs, and the event handlers.
#pragma once

#include <X11/Xlib.h>

#include "execcontext.h"
#include "tarq.h"

// The frame part on which the current mouse button went down; 0 when none.
extern Window PressedW;

// What an event handler is given: the execution context of the event (read-only).
typedef struct
{
	const exec_context_t *exc;
} evh_args_t;

// An event handler.
typedef void (*PFEH)(const evh_args_t *ea);

// A run of event types served by one handler table; the groups form a list
// ordered by base, allocated once and never freed.
typedef struct event_group_t
{
	int base;
	int count;
	PFEH *jump_table;
	struct event_group_t *next;
} event_group_t;

// Slots of the core table: one per core X event type.
#define EVENT_HANDLER_SLOTS 36

// The type of the event being dispatched; 0 between events.
extern int last_event_type;
// Cleared when the loop starts; used by the stroke handling of the button and motion handlers.
extern int send_motion;

// Fills the handler table and registers it (and the Shape group when the extension exists).
void InitEventHandlerJumpTable(void);
// 0 when the group was inserted, 1 when it overlaps (or directly follows) a registered one.
int register_event_group(int event_base, int event_count, PFEH *jump_table);
// The main loop: runs until the terminate flag is set.
void HandleEvents(void);
// 1 with the next X event in *event; 0 when none came after one wait and the serving
// of modules, session manager and scheduler (or when the program is to terminate).
int My_XNextEvent(Display *dpy, XEvent *event);
// One wait for input on the X connection, the session manager or a module pipe, or for the next
// scheduled command or module timeout, serving the modules and the scheduler meanwhile; X
// events stay queued for the caller.  Returns at once when the program is to end, and without
// waiting after running scheduled commands that were due (they may have read events the caller
// waits for).  max_ms >= 0 bounds the wait.
void wait_serving_modules(int max_ms = -1);
// The next event of the mask for a modal loop (placement, move, resize, menus, drags); it becomes the
// current event.  Waits on the X connection alone, and gives up with false as soon as a termination
// signal asks the program to end, so that the loop ends the way an abort does.  With a watched window, it
// also gives up once that window's DestroyNotify, or its client's withdrawal of it, waits in the queue, and
// bad_window names the window then: a loop that waits for the user about a window that is gone would wait for ever.
// With a deadline (a module_clock_ms time, -1 for none) it gives up with false once the clock passes it.
bool modal_mask_event(long event_mask, XEvent *ev, Window watched = None, long long deadline_ms = -1);
// Dispatches one event through the handler groups.
void dispatch_event(XEvent *e);
// True while the handler of an event the main loop took runs, and no handler's own loop inside it.
bool is_dispatching_loop_event(void);
// The window-part context bit that event e refers to; t is the record the
// caller found for the event window (or NULL).  *ret_fw (when given) gets the
// record finally chosen, *w the X window finally chosen.
int GetContext(TarqWindow **ret_fw, TarqWindow *t, const XEvent *e, Window *w);
// Values of Scr.ColormapFocus.
enum
{
	COLORMAP_FOLLOWS_MOUSE = 1,
	COLORMAP_FOLLOWS_FOCUS = 2
};

// Gives the focus back to the client that had it when an unmanaged window took it (Scr.StolenFocusWin),
// with the bookkeeping of a real FocusIn.
void __refocus_stolen_focus_win(const evh_args_t *ea);
// The ConfigureRequest handling for a request record built by the caller (extended hints).
void events_handle_configure_request(XConfigureRequestEvent cre, struct TarqWindow *fw, Bool force, int force_gravity);

// The handlers of the table.
void HandleKeyPress(const evh_args_t *ea);
void HandleKeyRelease(const evh_args_t *ea);
void HandleButtonPress(const evh_args_t *ea);
void HandleButtonRelease(const evh_args_t *ea);
void HandleMotionNotify(const evh_args_t *ea);
void HandleEnterNotify(const evh_args_t *ea);
void HandleLeaveNotify(const evh_args_t *ea);
void HandleFocusIn(const evh_args_t *ea);
void HandleFocusOut(const evh_args_t *ea);
void HandleExpose(const evh_args_t *ea);
void HandleVisibilityNotify(const evh_args_t *ea);
void HandleDestroyNotify(const evh_args_t *ea);
void HandleUnmapNotify(const evh_args_t *ea);
void HandleMapNotify(const evh_args_t *ea);
void HandleMapRequest(const evh_args_t *ea);
// Manages (unless already managed) and maps the context window; KeepRaised is raised afterwards, ReuseWin is a
// record unmanaged for reuse, win_opts may be NULL.
void HandleMapRequestKeepRaised(const evh_args_t *ea, Window KeepRaised, TarqWindow *ReuseWin,
	initial_window_options_t *win_opts);
// Sends the client a synthetic MapNotify or UnmapNotify of its window.
void fake_map_unmap_notify(const TarqWindow *fw, int event_type);
void HandleReparentNotify(const evh_args_t *ea);
void HandleConfigureRequest(const evh_args_t *ea);
// True for the client properties that only tarq writes and no handler reads back, whose changes go unhandled.
bool is_tarq_client_property(Atom a);
// True for a property change that no handler reads: a root property other than the backgrounds, the client lists
// and tarq's own, or one of tarq's own client properties. No Xlib call: the atoms it compares with are interned
// by intern_property_change_rule_atoms, which must come first.
bool is_property_change_of_no_use(const XPropertyEvent *pe);
void intern_property_change_rule_atoms(void);
void HandlePropertyNotify(const evh_args_t *ea);
// Whether the window's property change is already known: the server reported it before tarq's last read of
// that property. Otherwise the read that follows gets the newest value, and its serial is noted.
bool is_property_change_known(const XPropertyEvent *pe);
void HandleSelectionClear(const evh_args_t *ea);
void HandleSelectionRequest(const evh_args_t *ea);
void HandleColormapNotify(const evh_args_t *ea);
void HandleClientMessage(const evh_args_t *ea);
void HandleMappingNotify(const evh_args_t *ea);
void HandleShapeNotify(const evh_args_t *ea);

// Argument record of the queue predicates: the window asked about, what to answer on a
// match (0 makes a search non-removing), the ConfigureRequest bits that count, and the results.
typedef struct
{
	Window w;
	int do_return_true;
	int do_return_true_cr;
	unsigned long cr_value_mask;
	int ret_does_match;
	unsigned long ret_type;
} check_if_event_args;

typedef struct
{
	Window w;
	int event_type;
	Atom atom;
} test_typed_window_event_args;

// Queue predicates for TCheckIfEvent, TCheckPeekIfEvent and Xlib's predicate calls.
Bool test_map_request(Display *display, XEvent *event, XPointer arg);
Bool test_withdraw_request(Display *display, XEvent *event, XPointer arg);
Bool test_resizing_event(Display *display, XEvent *event, XPointer arg);
Bool test_typed_window_event(Display *display, XEvent *event, XPointer arg);
Bool test_button_event(Display *display, XEvent *event, XPointer arg);
