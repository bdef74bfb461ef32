// Synthetic input and strokes: the FakeClick and FakeKeypress scripts sent with XSendEvent, TKeysymToKeycode, and StrokeFunc with the stroke library.
#include "fake_input.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/keysym.h>

#ifdef HAVE_STROKE
// the stroke library has C linkage and a header without a C++ guard
extern "C" {
#include <stroke.h>
}
#endif

#include "Bindings.h"
#include "Grab.h"
#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "bindings.h"
#include "cursor.h"
#include "events.h"
#include "execcontext.h"
#include "functable.h"
#include "misc.h"
#include "screen.h"

namespace {

// Pointer grab contexts of GrabEm.
const int GRAB_NORMAL = 2;
const int GRAB_BUSY = 4;

// The argument text of the running fake-event command, for the messages.
char args[128];

// The pointer's root, coordinates and button and modifier mask, kept through a script; script_bits are
// the buttons the script holds and the modifiers it added, which no pointer query reports.
struct pointer_state
{
	Window root = None;
	int root_x = 0;
	int root_y = 0;
	unsigned int mask = 0;
	unsigned int script_bits = 0;

	// The bits go into both words because the next pointer query overwrites mask; script_bits is
	// what lets query_root_pointer put them back.
	void set(unsigned int bits)
	{
		mask |= bits;
		script_bits |= bits;
	}
	// The bits leave mask even if the user really holds that button or modifier; the query after
	// the next wait brings the real state back.
	void clear(unsigned int bits)
	{
		mask &= ~bits;
		script_bits &= ~bits;
	}
};

// Reads the pointer's root and mask again; a script's pressed buttons and modifiers stay in the mask
// (a release after a wait carries the button it releases).
void query_root_pointer(pointer_state *ps)
{
	Window child;
	int x;
	int y;

	TQueryPointer(dpy, Scr.Root, &ps->root, &child, &ps->root_x, &ps->root_y, &x, &y, &ps->mask);
	// Sent events don't change the server's own button state, so the query alone would lose them.
	// In "press 1 wait 50 release 1" the query can report 0, script_bits still holds Button1Mask,
	// and the release carries it.
	ps->mask |= ps->script_bits;
}

// Descends from the root along the pointer: the last window queried (0 for depth 1) and the
// coordinates relative to it and to the root.
Window find_target(const pointer_state &ps, int depth, int *x, int *y, int *root_x, int *root_y)
{
	Window win = ps.root;
	Window prev = None;
	Window target = 0;
	int level = 1;

	// The level starts at 1, so depth 1 queries nothing, depth 2 stops at the root, depth 3 at the
	// root's child under the pointer, and depth 0 goes down until there is no child. With depth 1
	// the coordinates aren't written, so callers must set them first.
	while (level != depth && win != 0 && win != prev)
	{
		Window root;
		Window child = None;
		unsigned int mask;

		if (!TQueryPointer(dpy, win, &root, &child, root_x, root_y, x, y, &mask))
		{
			// A failed query ends the descent here, with this window still the target.
			child = None;
		}
		target = win;
		prev = win;
		win = child;
		level++;
	}

	return target;
}

// Reads one integer argument; false when the next word is none.
bool read_int(char **action, int *value)
{
	return GetIntegerArguments(*action, action, value, 1) == 1;
}

} // namespace

// Finds the key first, then the column of its mapping that holds the keysym: column 0 needs no
// modifier, column 1 needs Shift. On a usual layout "a" gives no modifiers and "A" gives the same
// key code with ShiftMask.
int TKeysymToKeycode(Display *dpy, KeySym keysym, unsigned *keycode, unsigned *modifiers)
{
	int per_code = 0;
	int index = -1;

	*keycode = (unsigned)(XKeysymToKeycode(dpy, keysym) & 0xff);
	*modifiers = 0;
	if (*keycode == 0)
	{
		return 0;
	}
	KeySym *syms = XGetKeyboardMapping(dpy, (KeyCode)*keycode, 1, &per_code);
	if (syms != nullptr)
	{
		// The server says how many keysyms a key has, which may be fewer than nine, so both bounds
		// are needed. The first matching column wins, which prefers the unshifted one when a key
		// repeats the same keysym.
		for (int i = 0; i <= 8 && i < per_code; i++)
		{
			if (syms[i] == keysym)
			{
				index = i;
				break;
			}
		}
		XFree(syms);
	}
	if (index < 0)
	{
		return 0;
	}
	if (index == 1)
	{
		*modifiers = ShiftMask;
	}
	else if (index != 0)
	{
		// A later column is reported, and the key code is still returned with no modifiers.
		tarq_msg(ERR, "TKeysymToKeycode", "Unhandled modifier %d", index);
	}

	return 1;
}

// Runs the script word by word, and each word takes effect before the next is read. An error
// therefore ends the script but leaves the events already sent, and a button pressed by then gets
// no release from here. The depth, buttons and modifiers set by one word hold for the words after
// it.
void __fake_event(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, FakeEventType type)
{
	// The position in this table is the case number in the switch below, with the long and the
	// short form side by side. A new word belongs before the closing nullptr, or the cases must be
	// renumbered.
	static const char *const words[] = {"press", "p", "release", "r", "wait", "w", "modifiers", "m", "depth",
		"d", nullptr};
	pointer_state ps;
	int depth = 0;

	(void)cond_rc;
	strncpy(args, (action != nullptr) ? action : "", sizeof(args) - 1);
	// strncpy writes no terminator when the script fills the buffer. Only the messages see the
	// shortened text; the script itself runs in full.
	args[sizeof(args) - 1] = 0;
	query_root_pointer(&ps);
	while (action != nullptr && *action != 0)
	{
		char *token = PeekToken(action, &action);
		int n;

		if (token == nullptr)
		{
			break;
		}
		XFlush(dpy);
		std::string word = token;
		switch (GetTokenIndex(word.c_str(), words, 0, nullptr))
		{
		case 0:
		case 1:
		case 2:
		case 3:
		{
			bool is_press = StrEquals(word.c_str(), "press") || StrEquals(word.c_str(), "p");
			int x = 0;
			int y = 0;
			int root_x = 0;
			int root_y = 0;
			Window target;
			XEvent ev;
			long event_mask;

			memset(&ev, 0, sizeof(ev));
			if (type == FakeMouseEvent)
			{
				if (!read_int(&action, &n) || n < 1 || n > 9)
				{
					tarq_msg(ERR, "__fake_event", "Invalid button specifier in \"%s\" for FakeClick.", args);
					return;
				}
				target = find_target(ps, depth, &x, &y, &root_x, &root_y);
				ev.type = is_press ? ButtonPress : ButtonRelease;
				ev.xbutton.display = dpy;
				ev.xbutton.window = target;
				ev.xbutton.subwindow = None;
				ev.xbutton.root = ps.root;
				ev.xbutton.time = tev_get_evtime();
				ev.xbutton.x = x;
				ev.xbutton.y = y;
				ev.xbutton.x_root = root_x;
				ev.xbutton.y_root = root_y;
				ev.xbutton.button = (unsigned)n;
				// The state is taken before the button is added or removed below, because X
				// reports the state just before the event: a press lacks its own button and the
				// matching release has it.
				ev.xbutton.state = ps.mask;
				ev.xbutton.same_screen = (ps.root == Scr.Root);
				if (is_press)
				{
					ps.set(Button1Mask << (n - 1));
				}
				else
				{
					ps.clear(Button1Mask << (n - 1));
				}
				event_mask = is_press ? ButtonPressMask : ButtonReleaseMask;
			}
			else
			{
				char *name = PeekToken(action, &action);
				KeySym keysym;
				unsigned keycode;
				unsigned modifiers;

				if (name == nullptr)
				{
					tarq_msg(ERR, "__fake_event", "No keysym specifier in \"%s\" for FakeKeypress.", args);
					return;
				}
				keysym = XStringToKeysym(name);
				if (keysym == NoSymbol)
				{
					tarq_msg(ERR, "__fake_event", "Invalid keysym specifier (%s) in \"%s\" for FakeKeypress.",
						name, args);
					return;
				}
				// Only the coordinates are wanted here, since a key event goes to the window of
				// the command's context and not to the one under the pointer.
				find_target(ps, depth, &x, &y, &root_x, &root_y);
				target = (exc != nullptr) ? exc->w.w : None;
				if (!TKeysymToKeycode(dpy, keysym, &keycode, &modifiers))
				{
					tarq_msg(DBG, "__fake_event", "TKeysymToKeycode failed");
					return;
				}
				ev.type = is_press ? KeyPress : KeyRelease;
				ev.xkey.display = dpy;
				ev.xkey.window = target;
				ev.xkey.subwindow = None;
				ev.xkey.root = ps.root;
				ev.xkey.time = tev_get_evtime();
				ev.xkey.x = x;
				ev.xkey.y = y;
				ev.xkey.x_root = root_x;
				ev.xkey.y_root = root_y;
				ev.xkey.keycode = keycode;
				// The keysym's own Shift joins what the script and the user hold, so "modifiers 8
				// press c" sends c with ControlMask. Unlike a button, a key leaves no trace in the
				// state.
				ev.xkey.state = modifiers | ps.mask;
				ev.xkey.same_screen = (ps.root == Scr.Root);
				event_mask = is_press ? KeyPressMask : KeyReleaseMask;
			}
			// With propagation on, the server tries the window's ancestors when no client has
			// selected these events on the target.
			TSendEvent(dpy, target, True, event_mask | SubstructureNotifyMask, &ev);
			XFlush(dpy);
			break;
		}
		case 4:
		case 5:
			if (!read_int(&action, &n) || n <= 0)
			{
				tarq_msg(ERR, "__fake_event", "Invalid wait value in \"%s\"", args);
				return;
			}
			// The value is in milliseconds: 250 sleeps for 250000 microseconds. The sleep blocks
			// right here, so the command doesn't return until the script's waits are over.
			usleep((useconds_t)n * 1000);
			// The user may have moved to another screen or changed the modifiers during the sleep,
			// so later events must not use the old root and mask.
			query_root_pointer(&ps);
			break;
		case 6:
		case 7:
		{
			bool is_release;
			unsigned bit;

			if (!read_int(&action, &n))
			{
				tarq_msg(ERR, "__fake_event", "Invalid modifier value in \"%s\"", args);
				return;
			}
			// The sign chooses the action and the number the modifier: 6 holds Shift for the
			// following events, -6 lets it go.
			is_release = (n < 0);
			n = abs(n);
			if (n >= 1 && n <= 5)
			{
				// 1 to 5 stand for Mod1 to Mod5, whose bits are adjacent: 4 shifts Mod1Mask by 3,
				// which is Mod4Mask.
				bit = Mod1Mask << (n - 1);
			}
			else if (n == 6)
			{
				bit = ShiftMask;
			}
			else if (n == 7)
			{
				bit = LockMask;
			}
			else if (n == 8)
			{
				bit = ControlMask;
			}
			else
			{
				// Zero and numbers above 8 end the script without a message.
				return;
			}
			if (is_release)
			{
				ps.clear(bit);
			}
			else
			{
				ps.set(bit);
			}
			break;
		}
		case 8:
		case 9:
			if (!read_int(&action, &n))
			{
				tarq_msg(ERR, "__fake_event", "Invalid depth value in \"%s\"", args);
				return;
			}
			depth = n;
			break;
		default:
			tarq_msg(ERR, "__fake_event", "Invalid command (%s) in \"%s\"", word.c_str(), args);
			return;
		}
	}
}

void CMD_FakeClick(F_CMD_ARGS)
{
	__fake_event(cond_rc, exc, action, FakeMouseEvent);
}

void CMD_FakeKeypress(F_CMD_ARGS)
{
	__fake_event(cond_rc, exc, action, FakeKeyEvent);
}

// Digits are mapped through the table and other characters copied, so "14789" becomes "74123";
// applying it twice gives the input back. ret_numpad needs room for the whole sequence and its
// terminator.
void stroke_sequence_to_numpad(const char *sequence, char *ret_numpad)
{
	static const char swap[] = "0789456123";
	size_t i;

	for (i = 0; sequence[i] != 0; i++)
	{
		char c = sequence[i];

		ret_numpad[i] = (c >= '0' && c <= '9') ? swap[c - '0'] : c;
	}
	ret_numpad[i] = 0;
}

#ifdef HAVE_STROKE

namespace {

// The modifier state of an event that carries one.
unsigned int event_state(const XEvent *ev)
{
	if (ev == nullptr)
	{
		return 0;
	}
	switch (ev->type)
	{
	case KeyPress:
	case KeyRelease:
		return ev->xkey.state;
	case ButtonPress:
	case ButtonRelease:
		return ev->xbutton.state;
	case MotionNotify:
		return ev->xmotion.state;
	default:
		return 0;
	}
}

// Scr.XorGC is shared screen state, so whoever sets a width here has to set it back to 0
// afterwards.
void set_xor_line_width(int width)
{
	XGCValues gcv;

	gcv.line_width = width;
	gcv.line_style = LineSolid;
	gcv.cap_style = CapButt;
	gcv.join_style = JoinMiter;
	XChangeGC(dpy, Scr.XorGC, GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle, &gcv);
}

} // namespace

// Grabs the pointer, reads the options, feeds pointer motion to the stroke library until an event
// finishes or aborts the stroke, gives the grabs back, and only then looks up and runs the bound
// command. The grabs and the auto-repeat setting must be undone before the returns near the end.
void CMD_StrokeFunc(F_CMD_ARGS)
{
	const XEvent *trigger = exc->x.etrigger;
	int trigger_type = (trigger != nullptr) ? trigger->type : 0;
	bool stay_pressed;
	bool echo_sequence = false;
	bool draw_motion = false;
	bool feed_back = false;
	int stroke_width = 1;
	bool is_finished = false;
	bool is_aborted = false;
	bool restore_repeat = false;
	bool grabbed_keyboard = false;
	std::vector<int> xs;
	std::vector<int> ys;
	char sequence[STROKE_MAX_SEQUENCE + 1] = "";
	XEvent ev;

	if (!GrabEm(CRS_STROKE, GRAB_NORMAL))
	{
		XBell(dpy, 0);
		return;
	}
	xs.reserve(255);
	ys.reserve(255);
	// A stroke begun by a press lasts until the release. Otherwise, or with NotStayPressed, it
	// lasts until a button press or a finishing key.
	stay_pressed = (trigger_type == KeyPress || trigger_type == ButtonPress);
	for (char *rest = action; rest != nullptr && *rest != 0;)
	{
		char *opt = nullptr;

		rest = GetNextSimpleOption(rest, &opt);
		if (opt == nullptr)
		{
			break;
		}
		if (StrEquals(opt, "NotStayPressed"))
		{
			stay_pressed = false;
		}
		else if (StrEquals(opt, "EchoSequence"))
		{
			echo_sequence = true;
		}
		else if (StrEquals(opt, "DrawMotion"))
		{
			draw_motion = true;
		}
		else if (StrEquals(opt, "FeedBack"))
		{
			feed_back = true;
		}
		else if (StrEquals(opt, "StrokeWidth"))
		{
			char *value = nullptr;

			rest = GetNextSimpleOption(rest, &value);
			if (value == nullptr)
			{
				tarq_msg(WARN, "StrokeWidth", "needs an integer argument");
			}
			else
			{
				char *end;
				long v = strtol(value, &end, 10);

				// Text after the number is refused as well: "3px" leaves end at the "p" and the
				// width falls back to 1.
				if (*end != 0 || v < 0 || v > 100)
				{
					tarq_msg(WARN, "StrokeWidth", "Bad integer argument %d", (int)v);
					stroke_width = 1;
				}
				else
				{
					stroke_width = (int)v;
				}
				free(value);
			}
		}
		else
		{
			tarq_msg(WARN, "StrokeFunc", "Unknown option %s", opt);
		}
		free(opt);
	}
	// A held key that auto-repeats sends releases too, and the first would end the stroke at once.
	// Repeat is switched off only if it was on, so that a user who keeps it off doesn't find it on
	// afterwards.
	if (trigger_type == KeyPress && stay_pressed)
	{
		XKeyboardState kstate;

		XGetKeyboardControl(dpy, &kstate);
		if (kstate.global_auto_repeat == AutoRepeatModeOn)
		{
			XAutoRepeatOff(dpy);
			restore_repeat = true;
		}
		MyXGrabKeyboard(dpy);
		grabbed_keyboard = true;
	}
	stroke_init();
	if (draw_motion)
	{
		Window jroot;
		Window jchild;
		int x = 0;
		int y = 0;
		int jx;
		int jy;
		unsigned int jmask;

		// The trail is erased by drawing it again with XOR, which works only if no other client
		// paints over it in between.
		MyXGrabServer(dpy);
		if (!TQueryPointer(dpy, Scr.Root, &jroot, &jchild, &x, &y, &jx, &jy, &jmask))
		{
			x = 0;
			y = 0;
		}
		// The starting point seeds the trail, so the first motion already has a point to draw
		// from.
		xs.push_back(x);
		ys.push_back(y);
		set_xor_line_width(stroke_width);
	}
	while (!is_finished && !is_aborted)
	{
		if (!modal_mask_event(KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
					ButtonMotionMask | PointerMotionMask,
				&ev))
		{
			is_aborted = true;
			break;
		}
		switch (ev.type)
		{
		case MotionNotify:
		{
			int x = 0;
			int y = 0;

			if (!ev.xmotion.same_screen)
			{
				break;
			}
			// The stroke is recorded in root coordinates throughout; for an event on another
			// window the server is asked for the current position.
			if (ev.xany.window == Scr.Root)
			{
				x = ev.xmotion.x_root;
				y = ev.xmotion.y_root;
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
			}
			stroke_record(x, y);
			// The points must match the segments drawn exactly, since erasing replays them; a
			// motion to the same place adds nothing.
			if (draw_motion && !xs.empty() && (x != xs.back() || y != ys.back()))
			{
				XDrawLine(dpy, Scr.Root, Scr.XorGC, xs.back(), ys.back(), x, y);
				xs.push_back(x);
				ys.push_back(y);
			}
			break;
		}
		case ButtonRelease:
			// The release must be of the same kind as the trigger, so letting go of a key doesn't
			// end a stroke drawn with a button.
			if (stay_pressed && trigger_type == ButtonPress)
			{
				is_finished = true;
			}
			break;
		case KeyRelease:
			if (stay_pressed && trigger_type == KeyPress)
			{
				is_finished = true;
			}
			break;
		case ButtonPress:
			if (!stay_pressed)
			{
				is_finished = true;
			}
			break;
		case KeyPress:
		{
			KeySym sym = XLookupKeysym(&ev.xkey, 0);

			if (sym == XK_Escape || sym == XK_Delete || sym == XK_KP_Separator)
			{
				is_aborted = true;
			}
			else if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_space)
			{
				is_finished = true;
			}
			break;
		}
		default:
			break;
		}
	}
	if (draw_motion)
	{
		// Drawing each segment a second time with the same width restores the pixels, so the width
		// is reset only after this loop. Three points give two segments, and a lone starting point
		// gives none.
		for (size_t i = xs.size(); i > 1; i--)
		{
			XDrawLine(dpy, Scr.Root, Scr.XorGC, xs[i - 1], ys[i - 1], xs[i - 2], ys[i - 2]);
		}
		set_xor_line_width(0);
		MyXUngrabServer(dpy);
	}
	if (grabbed_keyboard)
	{
		MyXUngrabKeyboard(dpy);
	}
	UngrabEm(GRAB_NORMAL);
	if (restore_repeat)
	{
		XAutoRepeatOn(dpy);
	}
	// An aborted stroke is translated and echoed too; it just runs no command.
	stroke_trans(sequence);
	if (echo_sequence)
	{
		char numpad[STROKE_MAX_SEQUENCE + 1];

		stroke_sequence_to_numpad(sequence, numpad);
		tarq_msg(INFO, "StrokeFunc", "stroke sequence: %s (N%s)", sequence, numpad);
	}
	if (is_aborted)
	{
		return;
	}
	TarqWindow *fw = exc->w.fw;
	// The modifiers come from the event that started the stroke, so those held at the start choose
	// the binding, whatever is held at the end.
	char *command = CheckBinding(Scr.AllBindings, sequence, 0, event_state(trigger), GetUnusedModifiers(),
		(int)exc->w.wcontext, BIND_STROKE, (fw != nullptr) ? &fw->class_ : nullptr,
		(fw != nullptr) ? fw->name.name : nullptr);
	if (command == nullptr)
	{
		return;
	}
	// A sequence of "0" gets no feedback; others show the wait cursor for 0.2 seconds before the
	// command runs.
	if (feed_back && atoi(sequence) != 0)
	{
		GrabEm(CRS_WAIT, GRAB_BUSY);
		usleep(200000);
		UngrabEm(GRAB_BUSY);
	}
	exec_context_changes_t ecc = {};

	// The command sees the event that ended the stroke as its trigger. The context points to the
	// local ev, so it has to be destroyed before this function returns.
	ecc.x.etrigger = &ev;
	const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_ETRIGGER);
	execute_function(cond_rc, exc2, command, 0);
	exc_destroy_context(exc2);
}

#else

// Without the library the command stays defined and reports an error through cond_rc, which may be
// NULL.
void CMD_StrokeFunc(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	tarq_msg(ERR, "StrokeFunc", "not available: built without the stroke library");
	if (cond_rc != nullptr)
	{
		cond_rc->rc = COND_RC_ERROR;
	}
}

#endif
