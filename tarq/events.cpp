// X event loop and dispatch: one select over X, session manager, module pipes and the scheduler; the handler table.
#include <cerrno>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/select.h>
#include <sys/time.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "events.h"
#include "signals.h"

#include "Bindings.h"
#include "TEvent.h"
#include "XUtil.h"
#include "safemalloc.h"
#include "tarqsys.h"

#include "add_window.h"
#include "borders.h"
#include "builtin_defaults.h"
#include "eventqueue.h"
#include "execcontext.h"
#include "frame.h"
#include "misc.h"
#include "module_commands.h"
#include "client_lists.h"
#include "module_delivery.h"
#include "module_list.h"
#include "screen.h"
#include "session.h"
#include "stack.h"
#include "startup.h"
#include "schedule.h"
#include "bindings.h"
#include "style.h"
#include "tarq.h"
#include "update.h"

#ifdef HAVE_STROKE
extern "C" {
#include <stroke.h>
}
#endif

int last_event_type = 0;
int send_motion = 0;

static PFEH EventHandlerJumpTable[EVENT_HANDLER_SLOTS];
static PFEH shape_jump_table[1];
static event_group_t *base_event_group = NULL;

// The wait of My_XNextEvent: limited to 42 seconds while start-up runs (timeoutP
// points at timeout), unlimited afterwards (NULL); a scheduled command replaces it
// for one wait.
static struct timeval timeout;
static struct timeval *timeoutP = &timeout;

// One row per handled event type; the table is filled from these rows.
static const struct
{
	int type;
	PFEH handler;
} event_handler_rows[] = {
	{KeyPress, HandleKeyPress},
	{KeyRelease, HandleKeyRelease},
	{ButtonPress, HandleButtonPress},
	{ButtonRelease, HandleButtonRelease},
	{MotionNotify, HandleMotionNotify},
	{EnterNotify, HandleEnterNotify},
	{LeaveNotify, HandleLeaveNotify},
	{FocusIn, HandleFocusIn},
	{FocusOut, HandleFocusOut},
	{Expose, HandleExpose},
	{VisibilityNotify, HandleVisibilityNotify},
	{DestroyNotify, HandleDestroyNotify},
	{UnmapNotify, HandleUnmapNotify},
	{MapNotify, HandleMapNotify},
	{MapRequest, HandleMapRequest},
	{ReparentNotify, HandleReparentNotify},
	{ConfigureRequest, HandleConfigureRequest},
	{PropertyNotify, HandlePropertyNotify},
	{SelectionClear, HandleSelectionClear},
	{SelectionRequest, HandleSelectionRequest},
	{ColormapNotify, HandleColormapNotify},
	{ClientMessage, HandleClientMessage},
	{MappingNotify, HandleMappingNotify},
};

int register_event_group(int event_base, int event_count, PFEH *jump_table)
{
	event_group_t **link = &base_event_group;

	while (*link != NULL && (*link)->base + (*link)->count < event_base)
		link = &(*link)->next;
	if (*link != NULL && (*link)->base < event_base + event_count)
		return 1;
	event_group_t *group = tarq_new(event_group_t);
	group->base = event_base;
	group->count = event_count;
	group->jump_table = jump_table;
	group->next = *link;
	*link = group;
	return 0;
}

void InitEventHandlerJumpTable(void)
{
	memset(EventHandlerJumpTable, 0, sizeof(EventHandlerJumpTable));
	for (const auto &row : event_handler_rows)
		EventHandlerJumpTable[row.type] = row.handler;
#ifdef HAVE_STROKE
	stroke_init();
#endif
	if (register_event_group(0, EVENT_HANDLER_SLOTS, EventHandlerJumpTable))
	{
		tarq_msg(ERR, "InitEventHandlerJumpTable", "Faild to initialize event handlers");
		exit(1);
	}
	if (TShapesSupported)
	{
		shape_jump_table[0] = HandleShapeNotify;
		if (register_event_group(TShapeEventBase, 1, shape_jump_table))
			tarq_msg(ERR, "InitEventHandlerJumpTable", "Faild to init Shape event handler");
	}
}

void HandleEvents(void)
{
	XEvent ev;

	send_motion = 0;
	while (!isTerminated)
	{
		last_event_type = 0;
		if (Scr.flags.is_window_scheduled_for_destroy)
			destroy_scheduled_windows();
		if (Scr.flags.do_need_window_update)
			flush_window_updates();
		if (My_XNextEvent(dpy, &ev))
			dispatch_event(&ev);
		report_dropped_client_messages();
		// a module killed by a command the event ran ends now, not at the next idle moment: until its pipes
		// close it cannot know it is done
		module_cleanup();
		if (Scr.flags.do_need_style_list_update)
			simplify_style_list();
	}
}

// During start-up: 1 while a module started directly by a command-line command runs.
// Dead modules are freed first, so a module that has just ended no longer counts.
static int is_cmdline_module_alive(void)
{
	tmodule_list_itr itr;
	tmodule *m;

	module_cleanup();
	module_list_itr_init(&itr);
	while ((m = module_list_itr_next(&itr)) != NULL)
		if (m->xflags.is_cmdline_module)
			return 1;
	return 0;
}

static void complete_startup_after_timeout(void)
{
	tarq_msg(ERR, "My_XNextEvent", "Some command line modules have not quit, Starting up after timeout.\n");
	StartupStuff();
	timeoutP = NULL;
	reset_style_changes();
	Scr.flags.do_need_window_update = 0;
}

// Read set: the X connection, the session manager and every module's read pipe; write set: the
// write pipes of the modules with packets waiting.
static void fill_input_sets(fd_set *in_fdset, fd_set *out_fdset)
{
	tmodule_list_itr itr;
	tmodule *m;
	void *pending;

	FD_ZERO(in_fdset);
	FD_ZERO(out_fdset);
	FD_SET(x_fd, in_fdset);
	if (sm_fd >= 0)
		FD_SET(sm_fd, in_fdset);
	module_list_itr_init(&itr);
	while ((m = module_list_itr_next(&itr)) != NULL)
	{
		if (m->xreadPipe >= 0)
			FD_SET(m->xreadPipe, in_fdset);
		if (m->xwritePipe >= 0 && tqueue_get_first(&m->xpipeQueue, &pending))
			FD_SET(m->xwritePipe, out_fdset);
	}
}

// After a select that reported descriptors: one command read from every readable module, queues
// written to the writable ones, the received commands run, stalled modules dropped, dropped
// records freed, and the session manager served.
static void serve_ready_inputs(fd_set *in_fdset, fd_set *out_fdset)
{
	tmodule_list_itr itr;
	tmodule *m;

	module_list_itr_init(&itr);
	while ((m = module_list_itr_next(&itr)) != NULL)
	{
		if (m->xreadPipe >= 0 && FD_ISSET(m->xreadPipe, in_fdset))
			module_input_enqueue(module_receive(m));
		if (m->xwritePipe >= 0 && FD_ISSET(m->xwritePipe, out_fdset))
			FlushMessageQueue(m);
	}
	ExecuteCommandQueue();
	module_drop_stalled();
	module_cleanup();
	if (sm_fd >= 0 && FD_ISSET(sm_fd, in_fdset))
		ProcessICEMsgs();
}

void wait_serving_modules(int max_ms)
{
	fd_set in_fdset, out_fdset;
	struct timeval tv;
	struct timeval *tvp = NULL;
	int ms = squeue_get_next_ms();
	int stall_ms = module_stall_ms();
	int num_fd;

	if (ms == 0)
	{
		// the commands may read events into Xlib's queue, where the select below would not see them
		squeue_execute();
		return;
	}
	if (stall_ms >= 0 && (ms < 0 || stall_ms < ms))
		ms = stall_ms;
	if (max_ms >= 0 && (ms < 0 || max_ms < ms))
		ms = max_ms;
	if (ms >= 0)
	{
		tv.tv_sec = ms / 1000;
		tv.tv_usec = (ms % 1000) * 1000;
		tvp = &tv;
	}
	fill_input_sets(&in_fdset, &out_fdset);
	num_fd = tarqSelect(tarqlib_max_fd, &in_fdset, &out_fdset, NULL, tvp);
	if (isTerminated)
		return;
	if (num_fd > 0)
	{
		serve_ready_inputs(&in_fdset, &out_fdset);
	}
	else if (num_fd == 0)
	{
		squeue_execute();
		module_drop_stalled();
		module_cleanup();
	}
}

namespace
{

// Leaves every event queued; notes whether one ends the window arg points to: its DestroyNotify, or its client's
// withdrawal, an UnmapNotify that the unmap handler counts (reported to the window itself, or sent to the root).
Bool note_end_of(Display *, XEvent *e, XPointer arg)
{
	Window *w = (Window *)arg;
	if (e->type == DestroyNotify && e->xdestroywindow.window == w[0])
	{
		w[1] = w[0];
	}
	else if (e->type == UnmapNotify && e->xunmap.window == w[0] &&
		(e->xunmap.event == w[0] || (e->xany.send_event && e->xunmap.event == Scr.Root)))
	{
		w[1] = w[0];
	}
	return False;
}

} // namespace

bool modal_mask_event(long event_mask, XEvent *ev, Window watched, long long deadline_ms)
{
	for (;;)
	{
		if (isTerminated)
			return false;
		if (TCheckMaskEvent(dpy, event_mask, ev))
			return true;
		// the queue holds nothing the loop takes; the look for the watched window's end below reads in what
		// the connection holds, and whatever it reads must be looked at before any wait
		int queued = QLength(dpy);
		if (watched != None)
		{
			Window found[2] = {watched, None};
			XEvent unused;
			XCheckIfEvent(dpy, &unused, note_end_of, (XPointer)found);
			if (found[1] != None)
			{
				bad_window = watched;
				return false;
			}
			if (QLength(dpy) > queued)
				continue;
		}
		// Nothing the loop takes is queued: the frames whose first drawing waited for the queue to empty are
		// drawn now, not when the loop (a menu, a move) ends; their drawing may read events, so look again.
		if (border_draw_put_off_frames())
			continue;
		// XPending flushes and takes in everything the connection holds; only when nothing new came is
		// there anything to wait for, and the terminate signal breaks that wait
		queued = QLength(dpy);
		if (XPending(dpy) > queued)
			continue;
		struct timeval tv;
		struct timeval *tvp = NULL;
		if (deadline_ms >= 0)
		{
			long long left = deadline_ms - module_clock_ms();
			if (left <= 0)
				return false;
			tv.tv_sec = (time_t)(left / 1000);
			tv.tv_usec = (suseconds_t)(left % 1000) * 1000;
			tvp = &tv;
		}
		int fd = ConnectionNumber(dpy);
		fd_set in_fdset;
		FD_ZERO(&in_fdset);
		FD_SET(fd, &in_fdset);
		tarqSelect(fd + 1, &in_fdset, NULL, NULL, tvp);
	}
}

// While X events keep coming the loop never waits, and the modules would wait with it: their packets pile up to
// the queue limit and their commands stay unread. So every few milliseconds of events their pipes are looked at
// without waiting and served.
static void serve_modules_now_and_then(void)
{
	static long long served_ms = 0;
	const long long period_ms = 10;
	long long now = module_clock_ms();

	if (now - served_ms < period_ms)
		return;
	served_ms = now;
	fd_set in_fdset, out_fdset;
	struct timeval no_wait = {0, 0};
	fill_input_sets(&in_fdset, &out_fdset);
	FD_CLR(x_fd, &in_fdset);
	if (tarqSelect(tarqlib_max_fd, &in_fdset, &out_fdset, NULL, &no_wait) > 0)
		serve_ready_inputs(&in_fdset, &out_fdset);
}

// Heap freed by a burst (a storm of windows that went, a huge name) stays with the allocator, which gives back
// only what lies at the top of the heap, and Xlib keeps the slots of the longest queue it has had. When the loop
// goes idle after handling events, at most once a second, those slots are freed and every free page goes back
// to the system.
static bool is_trim_due = false;
static long long trimmed_ms = 0;
static const long long trim_period_ms = 1000;

// Milliseconds until the heap may be trimmed, -1 when nothing was handled since the last trim.
static int trim_wait_ms(void)
{
	if (!is_trim_due)
		return -1;
	long long left = trimmed_ms + trim_period_ms - module_clock_ms();
	return left < 0 ? 0 : (int)left;
}

static void trim_heap_when_due(void)
{
	long long now = module_clock_ms();
	if (!is_trim_due || now - trimmed_ms < trim_period_ms)
		return;
	tev_release_queue_slots(dpy);
#ifdef __GLIBC__
	malloc_trim(0);
#endif
	trimmed_ms = now;
	is_trim_due = false;
}

// An event is handed to the caller: the loop is busy until it next waits.
static int took_event(void)
{
	module_loop_busy(true);
	is_trim_due = true;
	return 1;
}

int My_XNextEvent(Display *dpy, XEvent *event)
{
	fd_set in_fdset, out_fdset;
	int num_fd;

	// Events already read are taken without asking the connection first (a flush reads it too): that costs a
	// system call per event while a busy client keeps the queue full. What tarq asked for meanwhile goes out
	// when the queue is empty, at the latest; the handlers that must be answered at once flush themselves.
	// The client lists marked since they were last written go out once the events read so far are handled.
	if (QLength(dpy) == 0)
	{
		border_draw_put_off_frames();
		flush_stacking_resync();
		flush_client_lists();
	}
	if (QLength(dpy) > 0 || TPending(dpy))
	{
		serve_modules_now_and_then();
		// a module's command may have taken the events
		if (QLength(dpy) == 0 && !TPending(dpy))
			return 0;
		TNextEvent(dpy, event);
		return took_event();
	}
	module_loop_busy(false);
	trim_heap_when_due();
	if (fTarqInStartup && !is_cmdline_module_alive())
	{
		timeoutP = NULL;
		StartupStuff();
		return 0;
	}

	bool is_stall_wait;
	bool is_queued;
	do
	{
		// Module commands that a modal loop read and queued run before the wait: nothing else would start
		// them until some input arrives.
		ExecuteCommandQueue();
		if (isTerminated)
			return 0;
		struct timeval *old_timeoutP = timeoutP;
		int ms = squeue_get_next_ms();
		int stall_ms;

		if (ms == 0)
		{
			squeue_execute();
			ms = squeue_get_next_ms();
			if (ms == 0)
				ms = 1;
		}
		if (ms < 0)
		{
			timeout.tv_sec = 42;
			timeout.tv_usec = 0;
		}
		else
		{
			timeout.tv_sec = ms / 1000;
			timeout.tv_usec = (ms % 1000) * 1000;
			timeoutP = &timeout;
		}
		// wake up in time to drop a module that stopped reading or stopped in mid-frame, or to trim the heap
		stall_ms = module_stall_ms();
		int trim_ms = trim_wait_ms();
		if (trim_ms >= 0 && (stall_ms < 0 || trim_ms < stall_ms))
			stall_ms = trim_ms;
		is_stall_wait = stall_ms >= 0 &&
			(timeoutP == NULL || (long)stall_ms < timeoutP->tv_sec * 1000L + timeoutP->tv_usec / 1000);
		if (is_stall_wait)
		{
			timeout.tv_sec = stall_ms / 1000;
			timeout.tv_usec = (stall_ms % 1000) * 1000;
			timeoutP = &timeout;
		}

		// Commands run by the queues above read events while waiting for replies, into Xlib's queue or, for
		// the replies tarq collects through xcb, into xcb's; the select sees neither, and what the commands
		// asked for may still wait in the output buffer. The pending count flushes the one and takes the
		// other into Xlib's queue, so that with an event already read the select only looks whether
		// anything else is ready.
		is_queued = TPending(dpy) > 0;
		if (is_queued)
		{
			timeout.tv_sec = 0;
			timeout.tv_usec = 0;
			timeoutP = &timeout;
		}
		fill_input_sets(&in_fdset, &out_fdset);
		num_fd = tarqSelect(tarqlib_max_fd, &in_fdset, &out_fdset, NULL, timeoutP);
		timeoutP = old_timeoutP;
		if (isTerminated)
			return 0;
	} while (num_fd < 0);

	if (num_fd == 0)
	{
		if (fTarqInStartup && !is_stall_wait && !is_queued)
			complete_startup_after_timeout();
		squeue_execute();
		module_drop_stalled();
		module_cleanup();
		trim_heap_when_due();
	}
	else
	{
		serve_ready_inputs(&in_fdset, &out_fdset);
	}

	if (TPending(dpy))
	{
		TNextEvent(dpy, event);
		return took_event();
	}
	return 0;
}

// how many handlers run inside each other: 1 for an event of the main loop
static int dispatch_depth = 0;

void dispatch_event(XEvent *e)
{
	Window w = e->xany.window;
	TarqWindow *fw = NULL;
	Window dummyw;
	event_group_t *group;

	// What the last handlers asked for goes out before the next event is handled, so that it reaches the
	// server before anything this event makes tarq say or send. Only when there is something: with XCB a
	// flush reads the connection as well, a system call per event that also pulls a busy client's backlog
	// into the queue.
	static unsigned long flushed_before = 0;
	if (NextRequest(dpy) != flushed_before)
	{
		XFlush(dpy);
		flushed_before = NextRequest(dpy);
	}
	// tarq's own writes to client properties: their handler would look the window up only to do nothing
	if (e->type == PropertyNotify && w != Scr.Root && is_tarq_client_property(e->xproperty.atom))
		return;
	if (w == Scr.Root)
	{
		if (e->type == MapRequest)
			w = e->xmaprequest.window;
		else if (e->type == ButtonPress || e->type == ButtonRelease)
			w = e->xbutton.root;
	}
	if (w == Scr.Root || XFindContext(dpy, w, TarqContext, (XPointer *)&fw) == XCNOENT)
		fw = NULL;
	last_event_type = e->type;

	for (group = base_event_group; group != NULL && group->base + group->count < e->type; group = group->next)
		;
	if (group == NULL || e->type < group->base || e->type - group->base >= group->count ||
	    group->jump_table[e->type - group->base] == NULL)
		return;

	exec_context_changes_t ecc;
	ecc.type = EXCT_EVENT;
	ecc.x.etrigger = e;
	ecc.w.wcontext = GetContext(&fw, fw, e, &dummyw);
	ecc.w.w = w;
	ecc.w.fw = fw;
	evh_args_t ea;
	ea.exc = exc_create_context(&ecc, ECC_TYPE | ECC_ETRIGGER | ECC_FW | ECC_W | ECC_WCONTEXT);
	if (dispatch_depth > 0)
	{
		// a handler's own loop (a move, a menu) serves events until it ends: what waits is drawn now
		border_draw_put_off_frames();
	}
	dispatch_depth++;
	group->jump_table[e->type - group->base](&ea);
	dispatch_depth--;
	exc_destroy_context(ea.exc);
}

bool is_dispatching_loop_event(void)
{
	return dispatch_depth == 1;
}

static TarqWindow *window_record_of(Window w)
{
	TarqWindow *fw;

	if (w == None || XFindContext(dpy, w, TarqContext, (XPointer *)&fw) == XCNOENT)
		return NULL;
	return fw;
}

int GetContext(TarqWindow **ret_fw, TarqWindow *t, const XEvent *e, Window *w)
{
	Window win = e->xany.window;
	Window subw = None;
	int x = 0, y = 0;
	int is_key_or_button = (e->type >= KeyPress && e->type <= ButtonRelease);

	if (is_key_or_button)
	{
		x = e->xbutton.x;
		y = e->xbutton.y;
		subw = e->xbutton.subwindow;
		if ((e->type == KeyPress || e->type == KeyRelease) && win == Scr.Root && subw != None)
		{
			Window child;

			win = subw;
			XTranslateCoordinates(dpy, Scr.Root, win, x, y, &x, &y, &child);
			subw = child;
			TarqWindow *tw = window_record_of(win);
			if (tw != NULL)
				t = tw;
		}
		if (t != NULL && win == t->wins.frame && subw != None)
		{
			Window child;

			win = subw;
			XTranslateCoordinates(dpy, t->wins.frame, win, x, y, &x, &y, &child);
			subw = child;
			// Over the parent: descend to its child under the pointer, the client.
			// Over no child the parent itself stays, whose part the lookup below gives.
			if (win == t->wins.parent && subw != None)
			{
				win = subw;
				XTranslateCoordinates(dpy, t->wins.parent, win, x, y, &x, &y, &child);
				subw = child;
			}
		}
	}
	else
	{
		TarqWindow *tw = window_record_of(win);
		if (tw != NULL)
			t = tw;
	}
	if (ret_fw != NULL)
		*ret_fw = t;
	if (t == NULL)
		return C_ROOT;
	*w = win;
	if (win == Scr.NoFocusWin)
		return C_ROOT;
	if (subw != None && win == t->wins.parent)
		*w = subw;
	if (*w == Scr.Root)
		return C_ROOT;
	int dummy_button;
	return frame_window_id_to_context(t, *w, &dummy_button);
}
