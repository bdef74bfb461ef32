// Event queue utilities: dropping and merging queued events, pending exposures, button release, synthetic EnterNotify, sync mode.
#include <cstring>
#include <ctime>
#include <unordered_set>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "eventqueue.h"

#include "Parse.h"
#include "PropertyBatch.h"
#include "TEvent.h"
#include "XUtil.h"
#include "tarqsys.h"
#include "safemalloc.h"

#include "borders.h"
#include "cursor.h"
#include "events.h"
#include "execcontext.h"
#include "ewmh.h"
#include "focus.h"
#include "gnome.h"
#include "misc.h"
#include "screen.h"
#include "tarq.h"

// The grab context of interactive operations (GrabEm).
static const int GRAB_NORMAL = 2;

int flush_expose(Window w)
{
	XEvent dummy;
	int n = 0;

	while (TCheckTypedWindowEvent(dpy, w, Expose, &dummy))
		n++;
	return n;
}

int flush_accumulate_expose(Window w, XEvent *e)
{
	XEvent dummy;
	int n = 0;
	int x1 = e->xexpose.x, y1 = e->xexpose.y;
	int x2 = x1 + e->xexpose.width, y2 = y1 + e->xexpose.height;

	while (TCheckTypedWindowEvent(dpy, w, Expose, &dummy))
	{
		if (dummy.xexpose.x < x1)
			x1 = dummy.xexpose.x;
		if (dummy.xexpose.y < y1)
			y1 = dummy.xexpose.y;
		if (dummy.xexpose.x + dummy.xexpose.width > x2)
			x2 = dummy.xexpose.x + dummy.xexpose.width;
		if (dummy.xexpose.y + dummy.xexpose.height > y2)
			y2 = dummy.xexpose.y + dummy.xexpose.height;
		n++;
	}
	e->xexpose.x = x1;
	e->xexpose.y = y1;
	e->xexpose.width = x2 - x1;
	e->xexpose.height = y2 - y1;
	return n;
}

namespace {

Bool is_sent(const XEvent *e)
{
	return e->xany.send_event ? True : False;
}

Bool is_size_hints_change(const XEvent *e)
{
	return e->xproperty.atom == XA_WM_NORMAL_HINTS ? True : False;
}

Window requesting_window(const XEvent *e)
{
	return e->xconfigurerequest.window;
}

// Whether a window's configure request next does all that it and the window's request queued before it would: it
// sets the same values (each to the value it gives), and a restack in both puts the window above or below a
// sibling or all (where the others put it depends on what overlaps it when the request is handled), with no
// request of another window between them (whose restack would come after the window's last one).
Bool replaces_request(const XEvent *queued, const XEvent *next)
{
	const XConfigureRequestEvent &q = queued->xconfigurerequest;
	const XConfigureRequestEvent &n = next->xconfigurerequest;
	if (q.value_mask != n.value_mask)
		return False;
	if (!(n.value_mask & CWStackMode))
		return True;
	auto is_absolute = [](int detail) { return detail == Above || detail == Below; };
	return (is_absolute(q.detail) && is_absolute(n.detail) && tev_last_queued_key(ConfigureRequest) == n.window)
		? True
		: False;
}

// A raise or lower of a window alone: a later one of the same window puts it where it puts it whatever other
// windows' raises and lowers came between, so only its last one counts.
Bool is_plain_restack(const XEvent *e)
{
	const XConfigureRequestEvent &c = e->xconfigurerequest;
	return (c.value_mask == CWStackMode && (c.detail == Above || c.detail == Below)) ? True : False;
}

Window changed_window(const XEvent *e)
{
	return e->xproperty.window;
}

// A change of a window's size hints closes the merging of its configure requests: a request after it is served
// under the new hints, and moves the frame on its own.
Window size_hints_changed_window(const XEvent *e)
{
	return is_size_hints_change(e) ? e->xproperty.window : None;
}

Bool is_bounding_change(const XEvent *e)
{
	return ((const XShapeEvent *)e)->kind == ShapeBounding;
}

Window shaped_window(const XEvent *e)
{
	return ((const XShapeEvent *)e)->window;
}

Bool is_new_colormap(const XEvent *e)
{
	return e->xcolormap.c_new ? True : False;
}

Window colormap_window(const XEvent *e)
{
	return e->xcolormap.window;
}

Window unmapped_window(const XEvent *e)
{
	return e->xunmap.window;
}

Window destroyed_window(const XEvent *e)
{
	return e->xdestroywindow.window;
}

Window map_request_window(const XEvent *e)
{
	return e->xmaprequest.window;
}

// The types of the client messages that act on the desktop whatever window they name, interned before the
// first message is counted: a message's key must be the same when it is queued and when it is taken.
constexpr int MAX_DESKTOP_MESSAGE_TYPES = 16;
Atom desktop_message_types[MAX_DESKTOP_MESSAGE_TYPES];
int desktop_message_type_count;

void intern_desktop_message_types(void)
{
	const char *names[MAX_DESKTOP_MESSAGE_TYPES];
	int n = EWMH_DesktopMessageNames(names, MAX_DESKTOP_MESSAGE_TYPES);
	n = (n > MAX_DESKTOP_MESSAGE_TYPES) ? MAX_DESKTOP_MESSAGE_TYPES : n;
	int g = GNOME_DesktopMessageNames(names + n, MAX_DESKTOP_MESSAGE_TYPES - n);
	n += (g > MAX_DESKTOP_MESSAGE_TYPES - n) ? MAX_DESKTOP_MESSAGE_TYPES - n : g;
	if (XInternAtoms(dpy, const_cast<char **>(names), n, False, desktop_message_types) != 0)
	{
		desktop_message_type_count = n;
	}
}

// A message is counted for the window it names, or for the root when it acts on the desktop: a client naming a
// new window, made up or not, in each desk switch or each request of a frame's extents (which asks the server
// about a window tarq does not know) would otherwise pass the bound of each window.
Window message_window(const XEvent *e)
{
	for (int i = 0; i < desktop_message_type_count; i++)
	{
		if (e->xclient.message_type == desktop_message_types[i])
		{
			return Scr.Root;
		}
	}
	return e->xclient.window;
}

// The root's children as the server reports them: created on it or reparented to it, and not destroyed or
// reparented away since. A request about a window that is none of them (a frame's extents asked for a window
// made up) is left without a question to the server, which a client naming a new window in each request would
// otherwise cost tarq for every one.
std::unordered_set<Window> top_level_windows;

void note_created(const XEvent *e)
{
	if (e->xcreatewindow.parent == Scr.Root)
	{
		top_level_windows.insert(e->xcreatewindow.window);
	}
}

void note_destroyed(const XEvent *e)
{
	top_level_windows.erase(e->xdestroywindow.window);
}

void note_reparented(const XEvent *e)
{
	if (e->xreparent.parent == Scr.Root)
	{
		top_level_windows.insert(e->xreparent.window);
	}
	else
	{
		top_level_windows.erase(e->xreparent.window);
	}
}

Window requestor_window(const XEvent *e)
{
	return e->xselectionrequest.requestor;
}

// The client messages that may wait in the queue for one window (or for the desktop, message_window says which):
// a client sending requests about a window without pause (a desk switch, a state toggle) would otherwise fill
// the queue faster than tarq serves them, and every other client's events would wait behind the flood.
constexpr int MAX_QUEUED_CLIENT_MESSAGES = 64;
// And in all: a client naming a new window in each message would pass the bound of each window.
constexpr int MAX_QUEUED_CLIENT_MESSAGES_IN_ALL = 4096;
// The questions about tarq's selection that may wait for one requestor window, and in all: each answer is a
// property write and an event, and a client asking without pause would fill the queue faster than it drains.
constexpr int MAX_QUEUED_SELECTION_REQUESTS = 64;
constexpr int MAX_QUEUED_SELECTION_REQUESTS_IN_ALL = 4096;
// How often the messages dropped meanwhile are reported, in seconds.
constexpr time_t DROPPED_MESSAGES_REPORT_PERIOD = 10;

bool may_hold_exposure(void)
{
	return tev_queued_count(dpy, Expose) != 0 || tev_queued_count(dpy, GraphicsExpose) != 0 ||
		tev_queued_count(dpy, NoExpose) != 0;
}

} // namespace

void count_queued_events(void)
{
	// what each new window looks for in the queue: a withdrawal sent to the root, a change of its size hints,
	// and the exposures handled after it is stacked
	tev_count_queued(dpy, UnmapNotify, is_sent);
	tev_count_queued(dpy, PropertyNotify, is_size_hints_change);
	// and what a configure request looks for: the later requests of its window and changes of its size hints
	tev_count_queued(dpy, ConfigureRequest, nullptr);
	tev_count_queued_per_window(dpy, ConfigureRequest, requesting_window);
	tev_count_queued_per_window(dpy, PropertyNotify, changed_window);
	// (a window's request that does all that the one queued before it would is merged into that one, which takes
	// its values and answers for them all: a client moving, resizing or raising its window without pause would
	// otherwise fill the queue faster than it drains, each answer costing more than the client's request)
	tev_merge_queued_per_window(dpy, ConfigureRequest, replaces_request);
	tev_close_limit_on(dpy, ConfigureRequest, PropertyNotify, size_hints_changed_window);
	tev_count_queued(dpy, Expose, nullptr);
	tev_count_queued(dpy, GraphicsExpose, nullptr);
	tev_count_queued(dpy, NoExpose, nullptr);
	// (a raise or lower of a window replaces its earlier one while only such requests, and the events that
	// restacking frames brings, came between: a client raising two windows in turn without pause would fill the
	// queue faster than it drains, as merging takes only a window's requests that follow each other; the
	// crossings come when the frames restacked are under the pointer)
	tev_count_queued(dpy, VisibilityNotify, nullptr);
	tev_count_queued(dpy, EnterNotify, nullptr);
	tev_count_queued(dpy, LeaveNotify, nullptr);
	static const int restack_between[] = {
		PropertyNotify, Expose, GraphicsExpose, NoExpose, VisibilityNotify, EnterNotify, LeaveNotify};
	tev_reorder_queued_per_window(dpy, ConfigureRequest, is_plain_restack, restack_between,
		(int)(sizeof(restack_between) / sizeof(restack_between[0])));
	// and the focus and colormap changes a handler folds into the one it serves
	tev_count_queued(dpy, FocusIn, nullptr);
	// (only the server says where the focus went: the focus events that clients send are not queued)
	tev_drop_events(dpy, FocusIn, is_sent);
	tev_drop_events(dpy, FocusOut, is_sent);
	// (a window's new colormap is read when its change is handled: a later change while one is queued adds
	// nothing, and a client changing colormaps without pause would fill the queue faster than it drains)
	tev_count_queued(dpy, ColormapNotify, is_new_colormap);
	tev_count_queued_per_window(dpy, ColormapNotify, colormap_window);
	tev_limit_queued_per_window(dpy, ColormapNotify, 1);
	// and the map requests: one queued for a window asks for all that its later ones ask (the window stays
	// unmapped until it is handled), and a client mapping and unmapping its window without pause would have
	// it managed anew for each; a withdrawal of the window between two of them keeps the second. Those that
	// clients send are ignored, and never queued.
	tev_count_queued(dpy, MapRequest, nullptr);
	tev_count_queued_per_window(dpy, MapRequest, map_request_window);
	tev_limit_queued_per_window(dpy, MapRequest, 1);
	tev_close_limit_on(dpy, MapRequest, UnmapNotify, unmapped_window);
	tev_drop_events(dpy, MapRequest, is_sent);
	// (a map request of a window whose destruction is queued behind it asks for nothing: a client creating,
	// mapping and destroying windows without pause would cost a round trip for each to learn that it is gone)
	tev_count_queued(dpy, DestroyNotify, nullptr);
	tev_count_queued_per_window(dpy, DestroyNotify, destroyed_window);
	// what the server reports of the root's children, each event seen as it arrives whatever the queue does with it
	tev_observe_events(dpy, CreateNotify, note_created);
	tev_observe_events(dpy, DestroyNotify, note_destroyed);
	tev_observe_events(dpy, ReparentNotify, note_reparented);
	// the creations of windows are not handled (a window is taken when it maps), and a client creating windows
	// without pause would fill the queue with them
	tev_drop_events(dpy, CreateNotify, nullptr);
	// a window's configure notifications are not handled (tarq knows the geometries it gives), and each answer
	// of a configure request comes back to tarq as one: a client repeating requests without pause would fill the
	// queue with them
	tev_drop_events(dpy, ConfigureNotify, nullptr);
	// and the client messages, so many for each window
	intern_desktop_message_types();
	tev_count_queued(dpy, ClientMessage, nullptr);
	tev_count_queued_per_window(dpy, ClientMessage, message_window);
	tev_limit_queued_per_window(dpy, ClientMessage, MAX_QUEUED_CLIENT_MESSAGES);
	tev_limit_queued(dpy, ClientMessage, MAX_QUEUED_CLIENT_MESSAGES_IN_ALL);
	// and the questions about tarq's selection, so many for each requestor
	tev_count_queued(dpy, SelectionRequest, nullptr);
	tev_count_queued_per_window(dpy, SelectionRequest, requestor_window);
	tev_limit_queued_per_window(dpy, SelectionRequest, MAX_QUEUED_SELECTION_REQUESTS);
	tev_limit_queued(dpy, SelectionRequest, MAX_QUEUED_SELECTION_REQUESTS_IN_ALL);
}

namespace {

Bool is_unused_property_change(const XEvent *e)
{
	return is_property_change_of_no_use(&e->xproperty) ? True : False;
}

} // namespace

void drop_unused_property_changes(void)
{
	// a client changing root properties that nothing reads without pause would fill the queue with changes that
	// are each handled only to be left, and tarq's own writes come back as changes too
	intern_property_change_rule_atoms();
	tev_drop_events(dpy, PropertyNotify, is_unused_property_change);
}

void count_queued_shape_changes(void)
{
	if (!TShapesSupported)
		return;
	// the handling of a change reads the client's shape as it is then: a later change while one is queued adds
	// nothing, and a client reshaping its window without pause would fill the queue faster than it drains
	int shape_notify = TShapeEventBase + ShapeNotify;
	tev_count_queued(dpy, shape_notify, is_bounding_change);
	tev_count_queued_per_window(dpy, shape_notify, shaped_window);
	tev_limit_queued_per_window(dpy, shape_notify, 1);
}

namespace {

// One line of the drops of client messages: by which bound, counted since the last line.
struct dropped_messages_report
{
	long (*take)(int type);
	const char *format;
	int bound;
	long dropped;
	time_t last_report;
};

dropped_messages_report dropped_messages_reports[] = {
	{tev_take_dropped_count, "%ld client messages dropped: %d were already waiting for their window",
		MAX_QUEUED_CLIENT_MESSAGES, 0, 0},
	{tev_take_dropped_over_total, "%ld client messages dropped: %d were already waiting",
		MAX_QUEUED_CLIENT_MESSAGES_IN_ALL, 0, 0},
};

} // namespace

void report_dropped_client_messages(void)
{
	for (dropped_messages_report &r : dropped_messages_reports)
	{
		long n = r.take(ClientMessage);
		if (n == 0 && r.dropped == 0)
			continue;
		r.dropped += n;
		time_t now = time(nullptr);
		if (r.last_report != 0 && now - r.last_report < DROPPED_MESSAGES_REPORT_PERIOD)
			continue;
		tarq_msg(WARN, "HandleEvents", r.format, r.dropped, r.bound);
		r.dropped = 0;
		r.last_report = now;
	}
}

bool may_hold_event_of_type(int type)
{
	return tev_queued_count(dpy, type) != 0;
}

bool may_hold_withdrawal(void)
{
	return tev_queued_count(dpy, UnmapNotify) != 0;
}

void note_top_level_windows(const Window *children, unsigned int count)
{
	top_level_windows.insert(children, children + count);
}

bool may_be_top_level(Window w)
{
	// until the start-up's capture has queried the tree, a window made before tarq started is not known
	return !Scr.flags.are_windows_captured || top_level_windows.count(w) != 0;
}

bool is_destruction_queued(Window w)
{
	return tev_queued_count_of(dpy, DestroyNotify, w) > 0;
}

void handle_all_expose(void)
{
	void *saved = tev_save_event();
	XEvent ev;

	while (may_hold_exposure() && TCheckMaskEvent(dpy, ExposureMask, &ev))
		dispatch_event(&ev);
	tev_restore_event(saved);
}

int discard_events(long event_mask)
{
	XEvent ev;
	int n = 0;

	TSync(dpy);
	while (TCheckMaskEvent(dpy, event_mask, &ev))
		n++;
	return n;
}

int discard_window_events(Window w, long event_mask)
{
	XEvent ev;
	int n = 0;

	TSync(dpy);
	while (TCheckWindowEvent(dpy, w, event_mask, &ev))
		n++;
	return n;
}

namespace {

// The changes of one property that the server reported before a given request of ours.
struct property_notify_before_args
{
	test_typed_window_event_args typed;
	unsigned long before_serial;
};

Bool test_property_notify_before(Display *display, XEvent *e, XPointer arg)
{
	property_notify_before_args *a = (property_notify_before_args *)arg;
	return e->xany.serial < a->before_serial && test_typed_window_event(display, e, (XPointer)&a->typed);
}

} // namespace

int flush_property_notify(Atom atom, Window w)
{
	XEvent ev;
	property_notify_before_args args;
	int n = 0;

	// Only what the server reported before the sync goes: each miss of the queue search reads more events,
	// and a client that changes the property without pause would otherwise keep the search going for ever.
	args.before_serial = NextRequest(dpy);
	TSync(dpy);
	args.typed.w = w;
	args.typed.event_type = PropertyNotify;
	args.typed.atom = atom;
	while (TCheckIfEvent(dpy, &ev, test_property_notify_before, (XPointer)&args))
		n++;
	return n;
}

static unsigned int held_buttons(void)
{
	Window dummy_root, dummy_child;
	int dummy;
	unsigned int mask = 0;

	TQueryPointer(dpy, Scr.Root, &dummy_root, &dummy_child, &dummy, &dummy, &dummy, &dummy, &mask);
	return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

bool is_new_window_event(const XEvent *e)
{
	return e->type == MapRequest || (e->type == MapNotify && e->xmap.event == e->xmap.window);
}

Bool test_new_window_event(Display *, XEvent *event, XPointer)
{
	return is_new_window_event(event) ? True : False;
}

namespace {

// The events the wait for the buttons handles: keys, buttons, motion, exposures when asked for, and a window being
// mapped meanwhile (a module started by the press shows its window before the release).
Bool is_button_wait_event(Display *, XEvent *e, XPointer arg)
{
	switch (e->type)
	{
	case KeyPress:
	case KeyRelease:
	case ButtonPress:
	case ButtonRelease:
	case MotionNotify:
		return True;
	case Expose:
		return *(Bool *)arg;
	default:
		return is_new_window_event(e);
	}
}

// The next such event, in one search: when none is found, everything the server had sent was read and looked at
// (the search flushes and reads), so a wait on the connection then cannot miss one that is already queued.
bool take_button_wait_event(Bool do_handle_expose, XEvent *e)
{
	return TCheckIfEvent(dpy, e, is_button_wait_event, (XPointer)&do_handle_expose);
}

} // namespace

void WaitForButtonsUp(Bool do_handle_expose)
{
	unsigned int buttons;
	int use_wait_cursor = 0;
	XEvent e;

	buttons = held_buttons();
	if (buttons == 0)
		return;
	// With the grab every release comes as an event and the wait sleeps until one does; without it the buttons
	// are looked at now and then.
	bool is_grabbed = GrabEm(CRS_NONE, GRAB_NORMAL) != 0;
	while (buttons != 0 && !isTerminated)
	{
		XAllowEvents(dpy, SyncPointer, CurrentTime);
		bool is_taken = take_button_wait_event(do_handle_expose, &e);
		if (!is_taken)
		{
			buttons = held_buttons();
			if (buttons == 0)
				break;
			if (!use_wait_cursor)
			{
				GrabEm(CRS_WAIT, GRAB_NORMAL);
				use_wait_cursor = 1;
			}
			// The pointer's answer and the grab's flush read what the server had sent into Xlib's queue, where
			// the wait below would not see it: a release that came meanwhile is taken now, or the wait under
			// the grab would sleep on with the pointer grabbed.
			is_taken = take_button_wait_event(do_handle_expose, &e);
		}
		if (is_taken)
		{
			if (e.type == ButtonRelease && e.xbutton.button >= 1 && e.xbutton.button <= 5)
				buttons = e.xbutton.state & ~(Button1Mask << (e.xbutton.button - 1)) &
				          (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
			else if (e.type == Expose || is_new_window_event(&e))
				dispatch_event(&e);
			continue;
		}
		// the frames whose first drawing waited for the queue to empty are drawn before the wait, not after the
		// release; their drawing may read events, so look again
		if (border_draw_put_off_frames())
			continue;
		wait_serving_modules(is_grabbed ? -1 : 20);
	}
	UngrabEm(GRAB_NORMAL);
	if (use_wait_cursor)
	{
		UngrabEm(GRAB_NORMAL);
		XFlush(dpy);
	}
}

void CoerceEnterNotifyOnCurrentWindow(void)
{
	Window child, root;
	int root_x, root_y, win_x, win_y;
	unsigned int mask;
	TarqWindow *fw;
	XEvent e;

	if (!TQueryPointer(dpy, Scr.Root, &root, &child, &root_x, &root_y, &win_x, &win_y, &mask) || child == None)
		return;
	memset(&e, 0, sizeof(e));
	e.xcrossing.type = EnterNotify;
	e.xcrossing.window = child;
	e.xcrossing.subwindow = None;
	e.xcrossing.x = root_x;
	e.xcrossing.y = root_y;
	e.xcrossing.x_root = root_x;
	e.xcrossing.y_root = root_y;
	e.xcrossing.mode = NotifyNormal;
	e.xcrossing.detail = NotifyAncestor;
	e.xcrossing.same_screen = True;
	if (XFindContext(dpy, child, TarqContext, (XPointer *)&fw) == XCNOENT)
		fw = NULL;
	else
	{
		Window sub = None;
		int x, y;

		XTranslateCoordinates(dpy, Scr.Root, child, root_x, root_y, &x, &y, &sub);
		if (sub == fw->wins.parent)
			sub = fw->wins.client;
		if (sub != None)
			e.xcrossing.window = sub;
	}
	e.xcrossing.focus = (fw != NULL && fw == get_focus_window()) ? 1 : 0;

	exec_context_changes_t ecc;
	ecc.type = EXCT_NULL;
	ecc.x.etrigger = &e;
	evh_args_t ea;
	ea.exc = exc_create_context(&ecc, ECC_TYPE | ECC_ETRIGGER);
	HandleEnterNotify(&ea);
	exc_destroy_context(ea.exc);
}

bool may_hold_resizing_request(Window w)
{
	return tev_queued_count_of(dpy, ConfigureRequest, w) != 0;
}

void note_no_resizing_event(Window w)
{
	tev_note_none_queued_of(dpy, ConfigureRequest, w);
	tev_note_none_queued_of(dpy, PropertyNotify, w);
}

long take_merged_requests(XConfigureRequestEvent *cre)
{
	XEvent last;
	long merged = tev_take_merged(dpy, ConfigureRequest, cre->window, &last);
	if (merged == 0)
		return 0;
	// the last one sets the same values as this one
	const XConfigureRequestEvent &l = last.xconfigurerequest;
	cre->x = l.x;
	cre->y = l.y;
	cre->width = l.width;
	cre->height = l.height;
	cre->border_width = l.border_width;
	cre->above = l.above;
	cre->detail = l.detail;
	return merged;
}

int is_resizing_event_pending(TarqWindow *fw)
{
	check_if_event_args args;
	XEvent ev;

	args.w = fw->wins.client;
	args.do_return_true = 0;
	args.do_return_true_cr = 0;
	args.cr_value_mask = 0;
	args.ret_does_match = 0;
	args.ret_type = 0;
	// with no size mask only a change of the size hints matches
	if (tev_queued_count_of(dpy, PropertyNotify, fw->wins.client) == 0)
		return 0;
	TCheckPeekIfEvent(dpy, &ev, test_resizing_event, (XPointer)&args);
	return args.ret_does_match;
}

static int synced = 0;

void sync_server(int toggle)
{
	if (toggle == -1)
		synced = !synced;
	else if (toggle == 1)
		synced = 1;
	else
		synced = 0;
	XSynchronize(dpy, synced);
	XFlush(dpy);
}

void CMD_XSynchronize(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	sync_server(ParseToggleArgument(action, NULL, -1, 0));
}

void CMD_XSync(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	XSync(dpy, False);
}
