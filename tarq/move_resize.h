// Interactive move and resize: the geometry feedback window and the placement bindings.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"
#include "execcontext.h"
#include "tarq.h"

void resize_geometry_window(void);

// Takes a binding in the placement context: the buttons that finish an interactive placement. Returns 1
// when the binding is refused.
int placement_binding(int button, KeySym keysym, int modifier, char *action);
// Bit n - 1 for button n: the buttons whose press ends a move dragged with a button held, and those whose press
// and release end a move in click mode.
extern int move_drag_finish_button_mask;
extern int move_interactive_finish_button_mask;

// Set by a client's request for a move or resize that the pointer drives, while the command it runs is carried
// out: the next interactive move or resize ends at once when no button is held as it starts. Such a request is
// sent with a button held; without one the operation would wait for a user, with the server grabbed for an
// outline.
extern bool move_resize_needs_button;
// Takes that flag, clearing it.
bool take_move_resize_needs_button(void);
// Set by a client's request for a move or resize while the command it runs is carried out: the next interactive
// move or resize is the client's, and ends as Escape would once no key or button has moved for
// client_operation_idle_ms. A client could otherwise hold tarq in an operation that grabs the keyboard and
// frames no window until a user presses Escape, and ask for another at once.
extern bool move_resize_is_client_request;
// Takes that flag, clearing it.
bool take_move_resize_is_client_request(void);
constexpr long long client_operation_idle_ms = 5000;
// The idle time of one interactive move or resize that a client's request started (none when not watched).
struct client_operation_watch
{
	bool is_watched = false;
	long long last_ms = 0;
	// Starts watching (or not) from now.
	void start(bool watched);
	// An event the operation read: a key, a button, or a motion with a button held, is the user's work.
	void note(const XEvent *e);
	// Whether the operation is watched and no key or button has moved for the idle time.
	bool is_idle() const;
	// The clock time (module_clock_ms) it becomes idle at, -1 when not watched.
	long long deadline_ms() const;
};

// The interactive move of exc's window (Width x Height, the pointer at the offset from its corner): follows the
// pointer until a button or key ends it and leaves the chosen position in *FinalX, *FinalY (on Escape or a
// foreign button the starting one, or untouched for an outline move). Returns 1 when the user asked for a
// resize to follow, else 0 (also when the pointer could not be grabbed: *FinalX, *FinalY untouched).
int __move_loop(const exec_context_t *exc, int XOffset, int YOffset, int Width, int Height, int *FinalX, int *FinalY,
	Bool do_move_opaque, int cursor);
// Moves *win (the frame or an icon window of exc's window) with the pointer, opaquely or by outline as the
// window's size asks; *FinalX, *FinalY hold its current position and get the chosen one. With
// do_start_at_pointer the window's corner first jumps to the pointer.
void InteractiveMove(Window *win, const exec_context_t *exc, int *FinalX, int *FinalY, int do_start_at_pointer);
// 1 when a mapped window of this frame size is moved opaquely (OpaqueMoveSize), 0 when by outline.
int is_opaque_move_size(int width, int height);
// Moves the frame from the start (-1: current) to the end position in the steps of ppctMovement (null: the
// default curve), cmsDelay milliseconds apart (-1: the default).
void AnimatedMoveTarqWindow(TarqWindow *fw, Window w, int startX, int startY, int endX, int endY,
	Bool fWarpPointerToo, int cmsDelay, float *ppctMovement);
// Moves the icon windows from the old to the new position.
void __move_icon(TarqWindow *fw, int x, int y, int old_x, int old_y, Bool do_move_animated, Bool do_warp_pointer);
// Hides (False) or shows again (True) the rubber-band outline of an interactive move or resize.
void switch_move_resize_grid(Bool state);
// Slides w (fw's frame, or a window without record when fw is null) along the curve; a key or button press
// ends the slide at the end position.
void AnimatedMoveAnyWindow(TarqWindow *fw, Window w, int startX, int startY, int endX, int endY, Bool fWarpPointerToo,
	int cmsDelay, float *ppctMovement);
// The pointer's position on the root window; 0, 0 when it cannot be read.
void root_pointer_position(int *x, int *y);
// The position and size of w (its parent's coordinates); false for None or a window that is gone.
bool window_geometry(Window w, int *x, int *y, int *width, int *height);
// The common body of Move and AnimatedMove (mode 0), MoveToPage (mode 1) and MoveToScreen (mode 2).
void __move_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int do_animate, int mode);
// Sets the frame's size and position from the arguments at once; 1 when the window was changed.
int resize_move_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
// Makes geometry (viewport-relative; constrained and written back) the window's maximized state.
void maximize_tarq_window(TarqWindow *fw, rectangle *geometry);
// Returns a maximized window to its normal geometry; a full-screen window leaves that state.
void unmaximize_tarq_window(TarqWindow *fw);
