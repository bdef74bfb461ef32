// Raise, lower and restack inside a layer: moving windows with their transients in the ring, one restack request per run in X, the raise, lower and restack packets, the on-top queries, the unusual client stack modes and the Raise, Lower, RaiseLower and RestackTransients commands.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <X11/Xlib.h>

#include "TEvent.h"
#include "borders.h"
#include "eventqueue.h"
#include "ewmh.h"
#include "focus.h"
#include "frame.h"
#include "functable.h"
#include "geometry.h"
#include "icons.h"
#include "misc.h"
#include "module_delivery.h"
#include "module_list.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"
#include "vpacket.h"
#include "window_setup.h"

namespace {

const int LOWER_KEY = -2000000000;
const int RAISE_KEY = 200000;

bool is_in_ring(const TarqWindow *t)
{
	return t->stack_next != nullptr && t->stack_prev != nullptr;
}

// Whether t is the topmost window of its layer.
bool is_top_of_layer(const TarqWindow *t)
{
	return t->stack_prev == &Scr.TarqRoot || t->stack_prev->layer != t->layer;
}

bool has_shown_icon(const TarqWindow *t)
{
	return t->flags.is_iconified && !t->flags.common.s.is_icon_suppressed;
}

// A frame followed by its visible icon windows (title first), as they stand in X.
void push_frame_and_icons(std::vector<Window> &ids, const TarqWindow *t)
{
	ids.push_back(t->wins.frame);
	if (has_shown_icon(t))
	{
		if (t->wins.icon_title_w != None)
		{
			ids.push_back(t->wins.icon_title_w);
		}
		if (t->wins.icon_pixmap_w != None)
		{
			ids.push_back(t->wins.icon_pixmap_w);
		}
	}
}

bool is_restack_transients_needed(const TarqWindow *t, stack_mode_t mode)
{
	const auto &s = t->flags.common.s;
	if (s.do_raise_transient && (mode == SM_RAISE || mode == SM_RESTACK))
	{
		return true;
	}
	return s.do_lower_transient && (mode == SM_LOWER || mode == SM_RESTACK);
}

bool must_move_transients(TarqWindow *t, stack_mode_t mode)
{
	if (t->flags.is_iconified || !is_restack_transients_needed(t, mode))
	{
		return false;
	}
	if (mode == SM_RAISE && !is_in_ring(t))
	{
		// outside the ring, any window of its layer counts as above it
		for (TarqWindow *s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot && s->layer >= t->layer; s = s->stack_next)
		{
			if (s->layer == t->layer)
			{
				return true;
			}
		}
		return false;
	}
	if (mode == SM_RAISE && t->stack_prev != &Scr.TarqRoot && t->stack_prev->layer == t->layer)
	{
		// something of its layer stands above it
		return true;
	}
	return has_transient_in_layer(t);
}

bool is_restack_needed(TarqWindow *t, stack_mode_t mode, bool do_restack_transients, bool is_new_window)
{
	if (is_new_window)
	{
		return true;
	}
	if (!is_in_ring(t))
	{
		return false;
	}
	if (mode == SM_RESTACK)
	{
		return true;
	}
	if (do_restack_transients)
	{
		return !is_transient_subtree_straight(t, t->layer, mode, True, False);
	}
	if (mode == SM_RAISE)
	{
		return t->stack_prev != &Scr.TarqRoot && t->stack_prev->layer == t->layer;
	}
	if (mode == SM_LOWER)
	{
		return t->stack_next != &Scr.TarqRoot && t->stack_next->layer == t->layer;
	}
	return false;
}

// The window that ends directly below t: the top of t's layer (raise) or the first window below it (lower).
TarqWindow *get_window_to_insert_after(TarqWindow *t, stack_mode_t mode)
{
	int limit = (mode == SM_LOWER) ? t->layer - 1 : t->layer;
	TarqWindow *s;
	for (s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot; s = s->stack_next)
	{
		if (s != t && s->layer <= limit)
		{
			break;
		}
	}
	return s;
}

// Sorts the temporary ring by key, greater first; equal keys keep their order.
void sort_list_by_key(TarqWindow *list_head)
{
	std::vector<TarqWindow *> v;
	for (TarqWindow *s = list_head->stack_next; s != list_head; s = s->stack_next)
	{
		v.push_back(s);
	}
	std::stable_sort(v.begin(), v.end(), [](const TarqWindow *a, const TarqWindow *b) {
		return a->scratch.i > b->scratch.i;
	});
	TarqWindow *prev = list_head;
	for (TarqWindow *s : v)
	{
		prev->stack_next = s;
		s->stack_prev = prev;
		prev = s;
	}
	prev->stack_next = list_head;
	list_head->stack_prev = prev;
}

void raise_or_lower_work(TarqWindow *t, stack_mode_t mode, bool allow_recursion, bool is_new_window,
	bool is_client_request);
void note_chain_end(TarqWindow *t, stack_mode_t mode, unsigned long before);
bool stack_new_chain_end(TarqWindow *t, stack_mode_t mode, bool is_client_request);

// t's transient parent when t climbs to it to stack with it: in the ring, not iconified, in t's layer.
TarqWindow *climbable_parent(TarqWindow *t)
{
	TarqWindow *s = get_transientfor_tarqwindow(t);
	if (s == nullptr || !is_in_ring(s) || s->flags.is_iconified || s->layer != t->layer)
	{
		return nullptr;
	}
	return s;
}

bool is_climbing_transient(TarqWindow *t)
{
	return !t->flags.is_iconified && t->flags.is_transient && t->flags.common.s.do_stack_transient_parent;
}

// What the raise of a new transient's chain found: the top its climb ended at, whether each window climbed
// through takes its transients along, and the window whose transients stood as the raise leaves them; with
// the number of climbs and of standing subtrees met, since a report of anything but one of each says nothing.
struct ClimbReport
{
	TarqWindow *top = nullptr;
	bool do_all_follow = false;
	TarqWindow *standing = nullptr;
	int climbs = 0;
	int standings = 0;
};
ClimbReport climb_report;

// The new transient last stacked at the end of its chain: it stood at the top of its layer, the chain from
// its climb's top stood as a raise leaves it, and nothing in the ring has changed since that stacking epoch.
// The next new transient of it is stacked from this without climbing the chain and looking it all over again.
struct ChainEnd
{
	TarqWindow *window = nullptr;
	TarqWindow *top = nullptr;
	// the window's sort key in the chain's raise
	int key = 0;
	unsigned long epoch = 0;
};
ChainEnd chain_end;

// Stacks the frames (and icons) of the ring run between r and s in X as the ring has them.
void restack_run_in_x(TarqWindow *r, TarqWindow *s, int count, Bool do_lower)
{
	if (count < 1)
	{
		count = 0;
		for (TarqWindow *t = r->stack_next; t != s; t = t->stack_next)
		{
			count += 1 + get_visible_icon_window_count(t);
		}
	}
	std::vector<Window> ids;
	ids.reserve((size_t)count + 3);
	for (TarqWindow *t = r->stack_next; t != s; t = t->stack_next)
	{
		if ((int)ids.size() > count)
		{
			tarq_msg(ERR, "__restack_window_list", "more transients than expected");
			break;
		}
		push_frame_and_icons(ids, t);
	}

	XWindowChanges xwc;
	unsigned int mask = CWSibling | CWStackMode;
	if (r != &Scr.TarqRoot)
	{
		xwc.sibling = r->wins.frame;
		if (r->flags.is_iconified && r->wins.icon_pixmap_w != None)
		{
			xwc.sibling = r->wins.icon_pixmap_w;
		}
		else if (r->flags.is_iconified && r->wins.icon_title_w != None)
		{
			xwc.sibling = r->wins.icon_title_w;
		}
		xwc.stack_mode = Below;
	}
	else if (s != &Scr.TarqRoot)
	{
		xwc.sibling = s->wins.frame;
		xwc.stack_mode = Above;
	}
	else
	{
		// The run is the whole ring: it goes to the top, or to the bottom for a lower.
		mask = CWStackMode;
		xwc.stack_mode = do_lower ? Below : Above;
	}
	XConfigureWindow(dpy, ids[0], mask, &xwc);
	if (ids.size() > 1)
	{
		XRestackWindows(dpy, ids.data(), (int)ids.size());
	}
}

// Moves t inside its layer; 1 when nothing more is to be done for the operation.
bool restack_window(TarqWindow *t, stack_mode_t mode, bool do_restack_transients, bool is_new_window,
	bool is_client_request)
{
	if (!is_restack_needed(t, mode, do_restack_transients, is_new_window))
	{
		// No marking follows the straightness test here: its preparation must not outlive this operation.
		Scr.TarqRoot.scratch.i = 0;
		if (do_restack_transients)
		{
			climb_report.standing = t;
			climb_report.standings++;
			// The order stands; the modules still hear it, since a raise or lower packet went out.
			TarqWindow *s = t->stack_next;
			if (s == nullptr)
			{
				return true;
			}
			while (s != &Scr.TarqRoot && s->flags.is_in_transient_subtree)
			{
				s = s->stack_next;
			}
			BroadcastRestack(t->stack_prev, s);
		}
		return is_client_request;
	}

	TarqWindow list_head;
	memset(&list_head, 0, sizeof(list_head));
	list_head.stack_next = &list_head;
	list_head.stack_prev = &list_head;
	int count = 0;
	if (do_restack_transients)
	{
		count = collect_transients_recursive(t, &list_head, t->layer, mode, False);
		if (count == 0)
		{
			do_restack_transients = false;
		}
	}
	count += 1 + get_visible_icon_window_count(t);

	TarqWindow *s = (mode == SM_RESTACK) ? t->stack_next : get_window_to_insert_after(t, mode);
	remove_window_from_stack_ring(t);
	TarqWindow *r = s->stack_prev;
	if (do_restack_transients)
	{
		sort_list_by_key(&list_head);
		add_windowlist_to_stack_ring_after(&list_head, r);
		add_window_to_stack_ring_after(t, s->stack_prev);
	}
	else
	{
		add_window_to_stack_ring_after(t, r);
	}

	if (is_new_window && t->flags.is_transient && t->flags.common.s.do_stack_transient_parent &&
		!t->flags.is_iconified)
	{
		// A new transient that stacks with its parent: stacked again as an ordinary window. Its frame goes to
		// its ring place in X first, so that what the parent's restack checks and announces on the way sees
		// X and the ring agree.
		if (r->stack_next != s)
		{
			restack_run_in_x(r, s, count, mode == SM_LOWER);
		}
		if (!stack_new_chain_end(t, mode, is_client_request))
		{
			climb_report = ClimbReport();
			unsigned long before = stacking_epoch();
			raise_or_lower_work(t, mode, true, false, is_client_request);
			note_chain_end(t, mode, before);
		}
		request_stacking_resync();
		return t->stack_prev != &Scr.TarqRoot;
	}
	restack_window_list(r, s, count, do_restack_transients, mode == SM_LOWER);
	return false;
}

// What follows a raise of t in the ring: over the unmanaged windows, the pan frames, the exposures.
void finish_raise(TarqWindow *t, bool is_new_window)
{
	if (Scr.bo.do_raise_over_unmanaged)
	{
		raise_over_unmanaged(t);
	}
	if (Scr.bo.is_raise_hack_needed)
	{
		for (TarqWindow *s = t; s != &Scr.TarqRoot; s = s->stack_prev)
		{
			XRaiseWindow(dpy, s->wins.frame);
		}
	}
	raisePanFrames();
	XFlush(dpy);
	// A new frame is not mapped yet, so raising it exposes nothing: what others had exposed waits its turn in
	// the queue instead of every window's start looking through all of it.
	if (!is_new_window)
	{
		handle_all_expose();
	}
}

// Stacks t itself, after the climb to the parents it stacks with.
void stack_one(TarqWindow *t, stack_mode_t mode, bool is_new_window, bool is_client_request)
{
	bool do_move_transients = is_new_window ? false : must_move_transients(t, mode);
	if (restack_window(t, mode, do_move_transients, is_new_window, is_client_request) || mode != SM_RAISE)
	{
		return;
	}
	finish_raise(t, is_new_window);
}

void raise_or_lower_work(TarqWindow *t, stack_mode_t mode, bool allow_recursion, bool is_new_window,
	bool is_client_request)
{
	t->flags.is_scheduled_for_raise = 0;
	if (!allow_recursion || is_new_window || !is_climbing_transient(t))
	{
		stack_one(t, mode, is_new_window, is_client_request);
		return;
	}
	// A transient that stacks with its parent has the parent raised, lowered or restacked in its place, and so
	// on up the chain; each window then stacks itself unless its parent took its transients along. The climb is
	// a loop, not a recursion, so that a chain of thousands of transients cannot overflow the stack, and a
	// parent met again (a cycle) ends it.
	// The windows met are stamped with the climb's number instead of kept in a set: a raise of a transient deep
	// in a chain of thousands climbs through all of them.
	unsigned int climb_number = take_window_stamps(1);
	std::vector<TarqWindow *> climb = {t};
	t->climb_stamp = climb_number;
	for (;;)
	{
		TarqWindow *u = climb.back();
		TarqWindow *s = climbable_parent(u);
		if (s == nullptr || s->climb_stamp == climb_number)
		{
			break;
		}
		bool is_parent_stacking = s->flags.is_transient && s->flags.common.s.do_stack_transient_parent;
		set_transient_key(u, (mode == SM_LOWER && !is_parent_stacking) ? LOWER_KEY : RAISE_KEY);
		s->flags.is_scheduled_for_raise = 0;
		climb.push_back(s);
		s->climb_stamp = climb_number;
		if (!is_climbing_transient(s))
		{
			break;
		}
	}
	climb_report.top = climb.back();
	climb_report.do_all_follow = true;
	climb_report.climbs++;
	stack_one(climb.back(), mode, false, is_client_request);
	for (size_t i = climb.size() - 1; i-- > 0;)
	{
		if (!is_restack_transients_needed(climb[i + 1], mode))
		{
			climb_report.do_all_follow = false;
			stack_one(climb[i], mode, false, is_client_request);
		}
	}
}

// After a new transient t was raised with its chain from the epoch before: t is recorded as the chain's end
// when the raise climbed to another window, found the chain standing as the raise leaves it, moved nothing
// and had every window climbed through take its transients along.
void note_chain_end(TarqWindow *t, stack_mode_t mode, unsigned long before)
{
	chain_end = ChainEnd();
	const ClimbReport &c = climb_report;
	if (mode != SM_RAISE || stacking_epoch() != before || c.climbs != 1 || c.standings != 1 || c.top == nullptr ||
		c.top == t || c.standing != c.top || !c.do_all_follow || !t->flags.is_in_transient_subtree ||
		!is_top_of_layer(t))
	{
		return;
	}
	chain_end = {t, c.top, t->scratch.i, before};
}

// A new transient t of the recorded chain end, linked at the top of the ring and moved to the top of its layer
// directly above that end: the raise of the chain would climb the same way with t in front, find every window
// standing as before and t, with the greatest key, on top, and move nothing. What that raise does besides is
// done here, and t becomes the chain's end; 0 when the record does not hold.
bool stack_new_chain_end(TarqWindow *t, stack_mode_t mode, bool is_client_request)
{
	ChainEnd &c = chain_end;
	// the epoch counts three changes since: t linked at the top of the ring, unlinked and linked again
	if (mode != SM_RAISE || c.window == nullptr || stacking_epoch() != c.epoch + 3 || t->stack_next != c.window ||
		!is_top_of_layer(t) || climbable_parent(t) != c.window || !c.window->flags.common.s.do_raise_transient ||
		is_named_as_transient_for(t))
	{
		c = ChainEnd();
		return false;
	}
	t->flags.is_scheduled_for_raise = 0;
	TarqWindow *top = c.top;
	// t is the end now, as of this epoch: whatever the rest of the raise changes ends the record
	long long key = (long long)RAISE_KEY + c.key + 1;
	c = {t, top, (int)std::min(key, (long long)INT_MAX), stacking_epoch()};
	// the order stood: the run about the top is heard, as after a raise that moved nothing
	Scr.TarqRoot.scratch.i = 0;
	BroadcastRestack(top->stack_prev, top->stack_next);
	if (!is_client_request)
	{
		finish_raise(top, false);
	}
	return true;
}

void send_restack_packets(const std::vector<std::vector<unsigned long>> &packets)
{
	for (const auto &p : packets)
	{
		tmodule_list_itr itr;
		module_list_itr_init(&itr);
		while (tmodule *m = module_list_itr_next(&itr))
		{
			PositiveWrite(m, (unsigned long *)p.data(), (int)(p.size() * sizeof(unsigned long)));
		}
	}
}

void broadcast_window(unsigned long type, const TarqWindow *t)
{
	BroadcastPacket(type, 3, (long)t->wins.client, (long)t->wins.frame, (long)t);
}

// 1 when something above (upwards) or below r overlaps it, or, with a sibling, when that sibling does.
bool is_overlapped_in_direction(TarqWindow *r, TarqWindow *sib, bool is_upwards)
{
	for (TarqWindow *s = is_upwards ? r->stack_prev : r->stack_next; s != &Scr.TarqRoot;
		 s = is_upwards ? s->stack_prev : s->stack_next)
	{
		if (sib != nullptr)
		{
			if (s == sib)
			{
				return overlap(r, s);
			}
		}
		else if (overlap(r, s))
		{
			return true;
		}
	}
	return false;
}

bool matches_iconic_state(const TarqWindow *r, Window rw)
{
	return r->flags.is_iconified ? (rw != r->wins.client) : (rw == r->wins.client);
}

Bool is_on_top_of_layer_work(TarqWindow *fw, bool client_entered)
{
	if (!is_on_top_of_layer_ignore_rom(fw))
	{
		return False;
	}
	if (Scr.bo.do_raise_over_unmanaged && client_entered)
	{
		Window umtop;
		return is_above_unmanaged(fw, &umtop);
	}
	return True;
}

} // namespace

std::vector<std::vector<unsigned long>> make_restack_packets(TarqWindow *s1, int n, Time t)
{
	std::vector<std::vector<unsigned long>> packets;
	TarqWindow *cur = s1;
	while (n > 1)
	{
		int k = std::min(n, TARQ_MAX_RESTACK_WINDOWS);
		std::vector<unsigned long> p = {START_FLAG, M_RESTACK, (unsigned long)(3 * k + TARQ_PACKET_HEADER_SIZE),
			(unsigned long)t};
		TarqWindow *w = cur;
		for (int i = 0; i < k; i++)
		{
			p.push_back(w->wins.client);
			p.push_back(w->wins.frame);
			p.push_back((unsigned long)w);
			if (i < k - 1)
			{
				w = w->stack_next;
			}
		}
		packets.push_back(std::move(p));
		cur = w;
		n -= k - 1;
	}
	return packets;
}

void BroadcastRestack(TarqWindow *s1, TarqWindow *s2)
{
	if (s2 == &Scr.TarqRoot)
	{
		s2 = Scr.TarqRoot.stack_prev;
		if (s2 == &Scr.TarqRoot)
		{
			return;
		}
	}
	if (s1 == &Scr.TarqRoot)
	{
		s1 = Scr.TarqRoot.stack_next;
		broadcast_window(M_RAISE_WINDOW, s1);
		if (s1->stack_next == s2)
		{
			return;
		}
	}
	if (s1 == s2)
	{
		return;
	}
	int n = 0;
	for (TarqWindow *t = s1; t != &Scr.TarqRoot; t = t->stack_next)
	{
		n++;
		if (t == s2)
		{
			break;
		}
	}
	send_restack_packets(make_restack_packets(s1, n, tev_get_evtime()));
	verify_stack_ring_consistency();
}

void BroadcastRestackAllWindows(void)
{
	BroadcastRestack(&Scr.TarqRoot, &Scr.TarqRoot);
}

void BroadcastRestackThisWindow(TarqWindow *t)
{
	BroadcastRestack(t->stack_prev, t->stack_next);
}

void restack_window_list(TarqWindow *r, TarqWindow *s, int count, Bool do_broadcast_all, Bool do_lower)
{
	if (r->stack_next == s)
	{
		return;
	}
	restack_run_in_x(r, s, count, do_lower);
	EWMH_SetClientListStacking();
	if (do_broadcast_all)
	{
		BroadcastRestackAllWindows();
	}
	else
	{
		BroadcastRestack(r, s);
	}
}

void ResyncXStackingOrder(void)
{
	int n = 0;
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		n++;
	}
	std::vector<Window> ids;
	ids.reserve((size_t)n * 3);
	for (TarqWindow *t = Scr.TarqRoot.stack_next; t != &Scr.TarqRoot; t = t->stack_next)
	{
		push_frame_and_icons(ids, t);
	}
	if (!ids.empty())
	{
		XRestackWindows(dpy, ids.data(), (int)ids.size());
	}
	BroadcastRestackAllWindows();
}

namespace {

bool is_stacking_resync_owed = false;

} // namespace

void request_stacking_resync(void)
{
	// A burst of new transients (a chain mapped at once) would restack every frame in X and announce the whole
	// ring once per window: the last resync holds what all of them would, so it is done once the events read
	// so far are handled, or before anything asks the server for its order.
	is_stacking_resync_owed = true;
}

void flush_stacking_resync(void)
{
	if (is_stacking_resync_owed)
	{
		is_stacking_resync_owed = false;
		ResyncXStackingOrder();
	}
}

namespace {

// After a raise of t: the modal dialogs shown for t, and for each parent t climbed to, are raised above them
// again, whether or not the parents take their transients along, and so are the dialogs of their window
// groups that stay above them; a dialog's own modal dialogs follow it.
void raise_modal_transients(TarqWindow *t, bool is_client_request)
{
	// windows met once are not taken again, so that neither the climb nor dialogs in a loop can hold it
	std::vector<TarqWindow *> parents;
	std::unordered_set<TarqWindow *> met;
	for (TarqWindow *u = t; u != nullptr && met.insert(u).second;
		 u = is_climbing_transient(u) ? climbable_parent(u) : nullptr)
	{
		parents.push_back(u);
	}
	for (size_t i = 0; i < parents.size(); i++)
	{
		TarqWindow *p = parents[i];
		std::vector<TarqWindow *> above = get_modal_transients(p);
		for (TarqWindow *m : get_group_modal_dialogs(p))
		{
			above.push_back(m);
		}
		for (TarqWindow *m : get_group_dialogs_above(p))
		{
			above.push_back(m);
		}
		for (TarqWindow *m : above)
		{
			if (m->flags.is_iconified || m->layer != p->layer || !met.insert(m).second)
			{
				continue;
			}
			clear_transient_keys();
			raise_or_lower_work(m, SM_RAISE, false, false, is_client_request);
			parents.push_back(m);
		}
	}
}

} // namespace

void raise_or_lower_window(TarqWindow *t, stack_mode_t mode, Bool allow_recursion, Bool is_new_window,
	Bool is_client_request)
{
	clear_transient_keys();
	raise_or_lower_work(t, mode, allow_recursion, is_new_window, is_client_request);
	if (mode == SM_RAISE && !is_new_window)
	{
		raise_modal_transients(t, is_client_request);
	}
}

void RaiseWindow(TarqWindow *t, Bool is_client_request)
{
	broadcast_window(M_RAISE_WINDOW, t);
	raise_or_lower_window(t, SM_RAISE, True, False, is_client_request);
	focus_grab_buttons_on_layer(t->layer);
	verify_stack_ring_consistency();
}

void LowerWindow(TarqWindow *t, Bool is_client_request)
{
	broadcast_window(M_LOWER_WINDOW, t);
	raise_or_lower_window(t, SM_LOWER, True, False, is_client_request);
	focus_grab_buttons_on_layer(t->layer);
	verify_stack_ring_consistency();
}

void RestackWindow(TarqWindow *t, Bool is_client_request)
{
	raise_or_lower_window(t, SM_RESTACK, True, False, is_client_request);
	focus_grab_buttons_on_layer(t->layer);
	verify_stack_ring_consistency();
}

void raise_over_unmanaged(TarqWindow *t)
{
	Window umtop;
	if (is_above_unmanaged(t, &umtop))
	{
		return;
	}
	std::vector<Window> ids;
	for (TarqWindow *s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot; s = s->stack_next)
	{
		push_frame_and_icons(ids, s);
		if (s == t)
		{
			break;
		}
	}
	XWindowChanges xwc;
	xwc.sibling = umtop;
	xwc.stack_mode = Above;
	XConfigureWindow(dpy, t->wins.frame, CWSibling | CWStackMode, &xwc);
	if (ids.size() > 1)
	{
		XRestackWindows(dpy, ids.data(), (int)ids.size());
	}
}

Bool is_above_unmanaged(TarqWindow *fw, Window *umtop)
{
	if (fw->Desk != Scr.CurrentDesk)
	{
		return True;
	}
	flush_stacking_resync();
	Window root;
	Window parent;
	Window *children = nullptr;
	unsigned int n = 0;
	if (!XQueryTree(dpy, Scr.Root, &root, &parent, &children, &n))
	{
		return True;
	}
	Bool answer = True;
	bool is_above_frame = false;
	for (unsigned int i = 0; i < n; i++)
	{
		if (children[i] == fw->wins.frame)
		{
			is_above_frame = true;
			continue;
		}
		if (!is_above_frame)
		{
			continue;
		}
		XWindowAttributes wa;
		if (XGetWindowAttributes(dpy, children[i], &wa) && wa.override_redirect && wa.c_class != InputOnly &&
			children[i] != Scr.NoFocusWin && !is_frame_hide_window(children[i]))
		{
			*umtop = children[i];
			answer = False;
		}
	}
	if (children != nullptr)
	{
		XFree(children);
	}
	return answer;
}

Bool intersect(int x0, int y0, int w0, int h0, int x1, int y1, int w1, int h1)
{
	return (x0 < x1 + w1 && x1 < x0 + w0 && y0 < y1 + h1 && y1 < y0 + h0) ? True : False;
}

Bool overlap(const TarqWindow *r, const TarqWindow *s)
{
	if (r->Desk != s->Desk)
	{
		return False;
	}
	rectangle g1;
	rectangle g2;
	get_visible_window_or_icon_geometry(r, &g1);
	get_visible_window_or_icon_geometry(s, &g2);
	return intersect(g1.x, g1.y, g1.width, g1.height, g2.x, g2.y, g2.width, g2.height);
}

Bool is_on_top_of_layer_ignore_rom(TarqWindow *fw)
{
	if (fw->flags.is_scheduled_for_destroy)
	{
		return False;
	}
	bool with_transients = fw->flags.common.s.do_raise_transient;
	// Only the windows above fw that overlap it are asked about: fw's subtree is not marked all over first.
	// A marking prepared for a restack keeps the marks it has, so that one is marked as before.
	bool is_asked = with_transients && !Scr.TarqRoot.scratch.i;
	if (is_asked)
	{
		start_subtree_query(fw);
	}
	else if (with_transients)
	{
		mark_transient_subtree(fw, fw->layer, SM_RAISE, True, False);
	}
	for (TarqWindow *s = fw->stack_prev; s != nullptr && s != &Scr.TarqRoot && s->layer <= fw->layer;
		 s = s->stack_prev)
	{
		if (s->Desk != fw->Desk)
		{
			continue;
		}
		if (!Scr.bo.do_raise_over_unmanaged && !overlap(fw, s))
		{
			continue;
		}
		if (with_transients && (is_asked ? is_in_subtree_query(s) : s->flags.is_in_transient_subtree))
		{
			continue;
		}
		return False;
	}
	return True;
}

Bool is_on_top_of_layer(TarqWindow *fw)
{
	return is_on_top_of_layer_work(fw, false);
}

Bool is_on_top_of_layer_and_above_unmanaged(TarqWindow *fw)
{
	return is_on_top_of_layer_work(fw, true);
}

Bool HandleUnusualStackmodes(unsigned int stack_mode, TarqWindow *r, Window rw, TarqWindow *t, Window tw)
{
	if (r == nullptr || !matches_iconic_state(r, rw))
	{
		return False;
	}
	if (t != nullptr && (!matches_iconic_state(t, tw) || t->Desk != r->Desk))
	{
		return False;
	}
	bool is_restacked = false;
	switch (stack_mode)
	{
	case TopIf:
		if (is_overlapped_in_direction(r, t, true))
		{
			RaiseWindow(r, True);
			is_restacked = true;
		}
		break;
	case BottomIf:
		if (is_overlapped_in_direction(r, t, false))
		{
			LowerWindow(r, True);
			is_restacked = true;
		}
		break;
	case Opposite:
		if (is_overlapped_in_direction(r, t, true))
		{
			RaiseWindow(r, True);
			is_restacked = true;
		}
		else if (is_overlapped_in_direction(r, t, false))
		{
			LowerWindow(r, True);
			is_restacked = true;
		}
		break;
	default:
		break;
	}
	verify_stack_ring_consistency();
	return is_restacked ? True : False;
}

void CMD_Raise(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)action;
	if (exc->w.fw != nullptr)
	{
		RaiseWindow(exc->w.fw, False);
	}
}

void CMD_Lower(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)action;
	if (exc->w.fw != nullptr)
	{
		LowerWindow(exc->w.fw, False);
	}
}

void CMD_RaiseLower(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)action;
	TarqWindow *t = exc->w.fw;
	if (t == nullptr)
	{
		return;
	}
	if (is_on_top_of_layer_ignore_rom(t))
	{
		LowerWindow(t, False);
	}
	else
	{
		RaiseWindow(t, False);
	}
}

void CMD_RestackTransients(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)action;
	if (exc->w.fw != nullptr)
	{
		RestackWindow(exc->w.fw, False);
	}
}
