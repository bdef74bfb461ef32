// Stacking ring and layers: the ring primitives, transient parents, the marking of transient subtrees, layer changes, the Layer and DefaultLayers commands and the ring's consistency check.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Grab.h"
#include "Parse.h"
#include "borders.h"
#include "client_lists.h"
#include "ewmh.h"
#include "focus.h"
#include "functable.h"
#include "gnome.h"
#include "icons.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "startup.h"
#include "window_setup.h"
#include "placement_memory.h"

namespace {

// The transients of each window, filed under the window their WM_TRANSIENT_FOR names, so that a window's
// transients and a transient's parent are found without looking at every window. The marked and keyed sets
// hold the windows whose mark or sort key the marking set since they were last cleared.
struct TransientIndex
{
	std::unordered_map<Window, std::unordered_set<TarqWindow *>> by_parent;
	std::unordered_map<TarqWindow *, Window> filed;
	std::unordered_set<TarqWindow *> marked;
	std::unordered_set<TarqWindow *> keyed;
	// the layer the marking's parents are taken from: a negative one takes them from every layer
	int marking_layer = -1;
	// Steps of the climb from each window along the windows its WM_TRANSIENT_FOR names (found by any of their
	// windows) to the first that is no managed transient, as counted in the generation given; a change that
	// can lengthen or cut a climb starts a new generation.
	std::unordered_map<const TarqWindow *, std::pair<unsigned long, int>> climb_steps;
	unsigned long generation = 1;
	// The windows of each window group, filed under the group their WM_HINTS name, so that a group's dialogs
	// are found without looking at every window.
	std::unordered_map<Window, std::unordered_set<TarqWindow *>> by_group;
	std::unordered_map<TarqWindow *, Window> group_filed;
};

TransientIndex &transient_index()
{
	static TransientIndex index;
	return index;
}

unsigned long epoch = 1;

void unfile_transient(TransientIndex &index, TarqWindow *fw)
{
	auto f = index.filed.find(fw);
	if (f == index.filed.end())
	{
		return;
	}
	auto bucket = index.by_parent.find(f->second);
	if (bucket != index.by_parent.end())
	{
		bucket->second.erase(fw);
		if (bucket->second.empty())
		{
			index.by_parent.erase(bucket);
		}
	}
	f->second = None;
}

void unfile_group(TransientIndex &index, TarqWindow *fw)
{
	auto f = index.group_filed.find(fw);
	if (f == index.group_filed.end())
	{
		return;
	}
	auto bucket = index.by_group.find(f->second);
	if (bucket != index.by_group.end())
	{
		bucket->second.erase(fw);
		if (bucket->second.empty())
		{
			index.by_group.erase(bucket);
		}
	}
	index.group_filed.erase(f);
}

// The managed window (in the window list) whose client window is w, or NULL.
TarqWindow *managed_window_of_client(Window w)
{
	TarqWindow *s;
	if (w == None || XFindContext(dpy, w, TarqContext, (XPointer *)&s) != 0 || s == nullptr ||
		s->wins.client != w || s == &Scr.TarqRoot || s->prev == nullptr)
	{
		return nullptr;
	}
	return s;
}

void set_mark(TarqWindow *s)
{
	s->flags.is_in_transient_subtree = 1;
	transient_index().marked.insert(s);
}

const char *name_of(const TarqWindow *t)
{
	return (t->name.name != nullptr) ? t->name.name : "";
}

bool is_in_ring(const TarqWindow *t)
{
	return t->stack_next != nullptr && t->stack_prev != nullptr;
}

// The group window a window of the iconify-window-groups style belongs to, or None.
Window group_of_candidate(const TarqWindow *s, Bool use_window_group_hint)
{
	if (!use_window_group_hint || !s->flags.common.s.do_iconify_window_groups || s->wmhints == nullptr ||
		!(s->wmhints->flags & WindowGroupHint))
	{
		return None;
	}
	Window g = s->wmhints->window_group;
	if (g == None || g == s->wins.client || g == Scr.Root)
	{
		return None;
	}
	return g;
}

bool transients_follow(const TarqWindow *t, int mode)
{
	const auto &s = t->flags.common.s;
	if (mode == MARK_ALL_TRANSIENTS)
	{
		return true;
	}
	if (s.do_raise_transient && (mode == SM_RAISE || mode == SM_RESTACK))
	{
		return true;
	}
	return s.do_lower_transient && (mode == SM_LOWER || mode == SM_RESTACK);
}

// s becomes marked when a marked window of [start, end) leads its group or shares it.
bool mark_group_member(TarqWindow *s, Window group, TarqWindow *start, TarqWindow *end)
{
	for (TarqWindow *r = start; r != end && r != &Scr.TarqRoot; r = r->stack_next)
	{
		if (!r->flags.is_in_transient_subtree)
		{
			continue;
		}
		if (r->wins.client == group ||
			(r->wmhints != nullptr && (r->wmhints->flags & WindowGroupHint) && r->wmhints->window_group == group))
		{
			set_mark(s);
			return true;
		}
	}
	return false;
}

// Marks s as a transient of its marked parent; its key grows by the parent's and one.
void mark_below(TarqWindow *s, const TarqWindow *parent)
{
	set_mark(s);
	// a key of a long chain holds at the int's bounds instead of wrapping round to the other end
	long long key = (long long)s->scratch.i + parent->scratch.i + 1;
	s->scratch.i = (int)std::clamp(key, (long long)INT_MIN, (long long)INT_MAX);
	transient_index().keyed.insert(s);
}

// The window a subtree question is about, and the stamps of the windows found in its subtree and out of it.
struct SubtreeQuery
{
	TarqWindow *t = nullptr;
	unsigned int in = 0;
	unsigned int out = 0;
};

SubtreeQuery &subtree_query()
{
	static SubtreeQuery query;
	return query;
}

// The parent the marking follows from s: its transient parent when s is of the layer looked at.
TarqWindow *marking_parent(TarqWindow *s)
{
	int layer = transient_index().marking_layer;
	if (!s->flags.is_transient || (layer >= 0 && layer != s->layer))
	{
		return nullptr;
	}
	return get_transientfor_tarqwindow(s);
}

} // namespace

// Tests one window of a marking range; true when it was marked just now.
static bool mark_transient_subtree_test(TarqWindow *s, int mark_mode, Bool do_ignore_icons,
	Bool use_window_group_hint, TarqWindow *start, TarqWindow *end)
{
	if (s->flags.is_in_transient_subtree)
	{
		return false;
	}
	Window group = group_of_candidate(s, use_window_group_hint);
	if (!s->flags.is_transient && group == None)
	{
		return false;
	}
	if (do_ignore_icons && s->flags.is_iconified)
	{
		return false;
	}
	TarqWindow *parent = marking_parent(s);
	if (s->flags.is_transient && parent != nullptr && parent->flags.is_in_transient_subtree &&
		transients_follow(parent, mark_mode))
	{
		mark_below(s, parent);
		return true;
	}
	if (group != None)
	{
		return mark_group_member(s, group, start, end);
	}
	return false;
}

// Clears every mark the marking set; the parents followed are those in the layer looked at.
static void prepare_marking(int layer)
{
	TransientIndex &index = transient_index();
	for (TarqWindow *s : index.marked)
	{
		s->flags.is_in_transient_subtree = 0;
	}
	index.marked.clear();
	index.marking_layer = layer;
}

// Marks, from every window marked now, the transients of the range that follow a marked parent, until no
// more do: the windows a pass over the range would mark, found through the transients of each marked one.
static void mark_transients_of_marked(int layer, int mark_mode, Bool do_ignore_icons)
{
	TransientIndex &index = transient_index();
	std::vector<TarqWindow *> todo(index.marked.begin(), index.marked.end());
	while (!todo.empty())
	{
		TarqWindow *p = todo.back();
		todo.pop_back();
		auto bucket = index.by_parent.find(p->wins.client);
		if (bucket == index.by_parent.end())
		{
			continue;
		}
		for (TarqWindow *c : bucket->second)
		{
			if (!is_in_ring(c) || (layer >= 0 && c->layer != layer))
			{
				continue;
			}
			if (mark_transient_subtree_test(c, mark_mode, do_ignore_icons, False, nullptr, nullptr))
			{
				todo.push_back(c);
			}
		}
	}
}

void file_transient(TarqWindow *fw, bool do_refile_only)
{
	TransientIndex &index = transient_index();
	auto was = index.filed.find(fw);
	if (do_refile_only && was == index.filed.end())
	{
		return;
	}
	Window key = fw->flags.is_transient ? fw->wins.transientfor : None;
	// a climb through fw takes another way now (a new window has no windows others could climb through yet)
	if (was != index.filed.end() && was->second != key)
	{
		index.generation++;
	}
	if (was == index.filed.end() || was->second != key)
	{
		note_stacking_change(fw);
	}
	unfile_transient(index, fw);
	fw->transient_parent.window = nullptr;
	index.filed[fw] = key;
	if (key != None)
	{
		index.by_parent[key].insert(fw);
	}
}

void forget_transient(TarqWindow *fw)
{
	TransientIndex &index = transient_index();
	if (index.filed.count(fw) != 0)
	{
		index.generation++;
	}
	epoch++;
	unfile_transient(index, fw);
	unfile_group(index, fw);
	index.filed.erase(fw);
	index.marked.erase(fw);
	index.keyed.erase(fw);
	index.climb_steps.erase(fw);
}

void note_context_change(Window w)
{
	TransientIndex &index = transient_index();
	// a window some transient names now leads a climb to another window, or to none
	if (index.by_parent.count(w) != 0)
	{
		index.generation++;
		epoch++;
	}
}

unsigned long stacking_epoch(void)
{
	return epoch;
}

void note_stacking_change(const TarqWindow *fw)
{
	// a window out of the ring moves no raise or lower; its linking counts when it comes
	if (is_in_ring(fw))
	{
		epoch++;
	}
}

bool is_filed_as_it_stands(const TarqWindow *fw)
{
	const TransientIndex &index = transient_index();
	auto f = index.filed.find(const_cast<TarqWindow *>(fw));
	return f != index.filed.end() && f->second == (fw->flags.is_transient ? fw->wins.transientfor : None);
}

bool is_named_as_transient_for(const TarqWindow *fw)
{
	const TransientIndex &index = transient_index();
	return index.by_parent.count(fw->wins.client) != 0 || (fw->wins.frame != None && index.by_parent.count(fw->wins.frame) != 0);
}

int transient_climb_steps(TarqWindow *t, int limit)
{
	TransientIndex &index = transient_index();
	// the windows climbed through whose steps are not known yet, in climbing order
	std::vector<TarqWindow *> path;
	int known = -1;
	TarqWindow *s = t;
	while ((int)path.size() <= limit)
	{
		auto memo = index.climb_steps.find(s);
		if (memo != index.climb_steps.end() && memo->second.first == index.generation)
		{
			known = memo->second.second;
			break;
		}
		path.push_back(s);
		TarqWindow *u;
		if (XFindContext(dpy, s->wins.transientfor, TarqContext, (XPointer *)&u) != 0 || u == nullptr ||
			!u->flags.is_transient)
		{
			known = -1;
			s = nullptr;
			break;
		}
		s = u;
	}
	if (s != nullptr && known < 0)
	{
		// longer than the limit, or round in a loop
		return limit + 1;
	}
	// the last window of the path ends the climb (steps 0) or stands on a window whose steps are known
	int steps = (s == nullptr) ? -1 : known;
	for (auto it = path.rbegin(); it != path.rend(); ++it)
	{
		steps = (steps >= limit) ? limit + 1 : steps + 1;
		index.climb_steps[*it] = {index.generation, steps};
	}
	return steps;
}

void clear_transient_keys(void)
{
	TransientIndex &index = transient_index();
	for (TarqWindow *s : index.keyed)
	{
		s->scratch.i = 0;
	}
	index.keyed.clear();
}

void set_transient_key(TarqWindow *t, int key)
{
	t->scratch.i = key;
	transient_index().keyed.insert(t);
}

bool has_transient_in_layer(TarqWindow *t)
{
	TransientIndex &index = transient_index();
	auto bucket = index.by_parent.find(t->wins.client);
	if (bucket == index.by_parent.end())
	{
		return false;
	}
	for (TarqWindow *c : bucket->second)
	{
		if (c != t && c->flags.is_transient && c->wins.transientfor == t->wins.client && c->layer == t->layer &&
			is_in_ring(c))
		{
			return true;
		}
	}
	return false;
}

std::vector<TarqWindow *> get_modal_transients(const TarqWindow *t)
{
	std::vector<TarqWindow *> out;
	TransientIndex &index = transient_index();
	auto bucket = index.by_parent.find(t->wins.client);
	if (bucket == index.by_parent.end())
	{
		return out;
	}
	for (TarqWindow *c : bucket->second)
	{
		if (c != t && c->flags.is_ewmh_modal && c->flags.is_transient && c->wins.transientfor == t->wins.client &&
			is_in_ring(c) && !c->flags.is_scheduled_for_destroy)
		{
			out.push_back(c);
		}
	}
	// the index keeps no order: sorted by client window, the same dialog is found first every time
	std::sort(out.begin(), out.end(),
		[](const TarqWindow *a, const TarqWindow *b) { return a->wins.client < b->wins.client; });
	return out;
}

Window window_group_of(const TarqWindow *t)
{
	if (t->wmhints == nullptr || !(t->wmhints->flags & WindowGroupHint))
	{
		return None;
	}
	Window g = t->wmhints->window_group;
	return (g == Scr.Root) ? None : g;
}

void file_window_group(TarqWindow *fw)
{
	TransientIndex &index = transient_index();
	unfile_group(index, fw);
	Window g = window_group_of(fw);
	if (g != None)
	{
		index.group_filed[fw] = g;
		index.by_group[g].insert(fw);
	}
	note_stacking_change(fw);
}

bool is_group_dialog(TarqWindow *m)
{
	return window_group_of(m) != None && get_transientfor_tarqwindow(m) == nullptr &&
		(m->flags.is_ewmh_modal || m->is_dialog_type);
}

namespace {

// Whether t climbs along the windows its WM_TRANSIENT_FOR names to m: a transient of a group's dialog stands
// above the dialog, not below it.
bool is_transient_below(TarqWindow *t, const TarqWindow *m)
{
	// a chain cannot be longer than the windows there are; the bound holds a loop of them
	long guard = (long)transient_index().filed.size();
	for (TarqWindow *u = get_transientfor_tarqwindow(t); u != nullptr && guard-- >= 0; u = get_transientfor_tarqwindow(u))
	{
		if (u == m)
		{
			return true;
		}
	}
	return false;
}

// The dialogs of t's window groups (the one its WM_HINTS name, and the one it leads) that take holds of: those
// in the ring and not going, other than t and the windows t is a transient of.
std::vector<TarqWindow *> group_dialogs_for(TarqWindow *t, bool (*takes)(TarqWindow *m, TarqWindow *t))
{
	std::vector<TarqWindow *> out;
	TransientIndex &index = transient_index();
	Window groups[2] = {window_group_of(t), t->wins.client};
	for (int i = 0; i < 2; i++)
	{
		if (groups[i] == None || (i == 1 && groups[1] == groups[0]))
		{
			continue;
		}
		auto bucket = index.by_group.find(groups[i]);
		if (bucket == index.by_group.end())
		{
			continue;
		}
		for (TarqWindow *m : bucket->second)
		{
			if (m != t && is_in_ring(m) && !m->flags.is_scheduled_for_destroy && window_group_of(m) == groups[i] &&
				is_group_dialog(m) && takes(m, t) && !is_transient_below(t, m))
			{
				out.push_back(m);
			}
		}
	}
	// the index keeps no order: sorted by client window, the same dialog is found first every time
	std::sort(out.begin(), out.end(),
		[](const TarqWindow *a, const TarqWindow *b) { return a->wins.client < b->wins.client; });
	return out;
}

} // namespace

std::vector<TarqWindow *> get_group_modal_dialogs(TarqWindow *t)
{
	// modal dialogs of a group do not block each other
	if (t->flags.is_ewmh_modal)
	{
		return {};
	}
	return group_dialogs_for(t, [](TarqWindow *m, TarqWindow *) { return m->flags.is_ewmh_modal != 0; });
}

std::vector<TarqWindow *> get_group_dialogs_above(TarqWindow *t)
{
	// only the group's main windows: its dialogs and transients stack by their own rules
	if (is_group_dialog(t) || get_transientfor_tarqwindow(t) != nullptr)
	{
		return {};
	}
	return group_dialogs_for(t, [](TarqWindow *, TarqWindow *) { return true; });
}

void init_stack_and_layers(void)
{
	Scr.BottomLayer = 2;
	Scr.DefaultLayer = 4;
	Scr.TopLayer = 6;
	Scr.TarqRoot.layer = -1;
	Scr.TarqRoot.stack_next = &Scr.TarqRoot;
	Scr.TarqRoot.stack_prev = &Scr.TarqRoot;
	stacking_array_reset();
}

void remove_window_from_stack_ring(TarqWindow *t)
{
	if (t->flags.is_scheduled_for_destroy)
	{
		return;
	}
	if (is_in_ring(t))
	{
		epoch++;
		stacking_array_unlinked(t);
		t->stack_prev->stack_next = t->stack_next;
		t->stack_next->stack_prev = t->stack_prev;
	}
	t->stack_next = nullptr;
	t->stack_prev = nullptr;
}

void add_window_to_stack_ring_after(TarqWindow *t, TarqWindow *add_after_win)
{
	if (t->flags.is_scheduled_for_destroy)
	{
		return;
	}
	if (t == add_after_win || add_after_win->stack_next == t)
	{
		tarq_msg(ERR, "add_window_to_stack_ring_after", "BUG: tried to add window '%s' %s itself in stack ring\n",
			name_of(t), (t == add_after_win) ? "after" : "before");
		return;
	}
	epoch++;
	t->stack_next = add_after_win->stack_next;
	t->stack_prev = add_after_win;
	add_after_win->stack_next->stack_prev = t;
	add_after_win->stack_next = t;
	stacking_array_linked(t);
}

void add_windowlist_to_stack_ring_after(TarqWindow *list_head, TarqWindow *add_after_win)
{
	TarqWindow *first = list_head->stack_next;
	TarqWindow *last = list_head->stack_prev;
	if (first == list_head)
	{
		return;
	}
	epoch++;
	TarqWindow *below = add_after_win->stack_next;
	add_after_win->stack_next = first;
	first->stack_prev = add_after_win;
	last->stack_next = below;
	below->stack_prev = last;
	for (TarqWindow *t = first; t != below; t = t->stack_next)
	{
		stacking_array_linked(t);
	}
}

TarqWindow *get_next_window_in_stack_ring(const TarqWindow *t)
{
	return t->stack_next;
}

TarqWindow *get_prev_window_in_stack_ring(const TarqWindow *t)
{
	return t->stack_prev;
}

int compare_window_layers(TarqWindow *t, TarqWindow *s)
{
	return t->layer - s->layer;
}

int get_layer(const TarqWindow *t)
{
	return t->layer;
}

void set_layer(TarqWindow *t, int layer)
{
	if (t->layer != layer)
	{
		note_stacking_change(t);
	}
	t->layer = layer;
	placement_window_changed(t);
}

void set_default_layer(TarqWindow *t, int layer)
{
	t->default_layer = layer;
}

TarqWindow *get_transientfor_tarqwindow(TarqWindow *t)
{
	if (t == nullptr || !t->flags.is_transient || t->wins.transientfor == None ||
		t->wins.transientfor == Scr.Root || t->wins.transientfor == t->wins.client)
	{
		return nullptr;
	}
	// A parent found while t is filed under the window it names holds until the index's generation moves:
	// the parent's going, t's filing under another window and a new record for the window named all move it.
	TransientIndex &index = transient_index();
	auto &known = t->transient_parent;
	if (known.window != nullptr && known.generation == index.generation && known.transientfor == t->wins.transientfor)
	{
		return known.window;
	}
	TarqWindow *s = managed_window_of_client(t->wins.transientfor);
	s = (s == t) ? nullptr : s;
	known.window = nullptr;
	if (s != nullptr && is_filed_as_it_stands(t))
	{
		known = {s, t->wins.transientfor, index.generation};
	}
	return s;
}

unsigned int take_window_stamps(unsigned int n)
{
	static unsigned int next = 1;
	if (next > UINT_MAX - n)
	{
		// after four thousand million stamps the numbers come round: no stamp of old may equal a new one
		for (TarqWindow *w = Scr.TarqRoot.next; w != nullptr; w = w->next)
		{
			w->climb_stamp = 0;
		}
		Scr.TarqRoot.climb_stamp = 0;
		next = 1;
	}
	unsigned int first = next;
	next += n;
	return first;
}

TarqWindow *get_transientfor_top_tarqwindow(TarqWindow *t)
{
	if (t == nullptr)
	{
		return nullptr;
	}
	TarqWindow *top = t;
	// The chain is bounded by the number of windows, so that a cycle of transients cannot hold the climb.
	long guard = (long)transient_index().filed.size();
	while (guard-- >= 0 && top->flags.is_transient && top->flags.common.s.do_stack_transient_parent)
	{
		TarqWindow *parent = get_transientfor_tarqwindow(top);
		if (parent == nullptr)
		{
			break;
		}
		top = parent;
	}
	return top;
}

int position_new_window_in_stack_ring(TarqWindow *t, Bool do_lower)
{
	if (t->stack_prev != &Scr.TarqRoot)
	{
		return 0;
	}
	raise_or_lower_window(t, do_lower ? SM_LOWER : SM_RAISE, False, True, False);
	return 1;
}

void mark_transient_subtree(TarqWindow *t, int layer, int mark_mode, Bool do_ignore_icons,
	Bool use_window_group_hint)
{
	if (layer >= 0 && layer != t->layer)
	{
		return;
	}
	if (!Scr.TarqRoot.scratch.i)
	{
		prepare_marking(layer);
	}
	Scr.TarqRoot.scratch.i = 0;
	set_mark(t);
	if (!use_window_group_hint)
	{
		mark_transients_of_marked(layer, mark_mode, do_ignore_icons);
		return;
	}
	// Window groups join a member through any marked window of the range: passes over the range, every
	// window or the windows of the layer (t aside) from the first to the last.
	TarqWindow *start = Scr.TarqRoot.stack_next;
	TarqWindow *end = &Scr.TarqRoot;
	if (layer >= 0)
	{
		start = nullptr;
		end = nullptr;
		for (TarqWindow *s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot; s = s->stack_next)
		{
			if (s->layer < layer)
			{
				break;
			}
			if (s->layer == layer && s != t)
			{
				if (start == nullptr)
				{
					start = s;
				}
				end = s->stack_next;
			}
		}
		if (start == nullptr)
		{
			start = end = &Scr.TarqRoot;
		}
	}
	bool is_changed;
	do
	{
		is_changed = false;
		for (TarqWindow *s = start; s != end && s != &Scr.TarqRoot; s = s->stack_next)
		{
			if (mark_transient_subtree_test(s, mark_mode, do_ignore_icons, use_window_group_hint, start, end))
			{
				is_changed = true;
			}
		}
	} while (is_changed);
}

void start_subtree_query(TarqWindow *t)
{
	SubtreeQuery &query = subtree_query();
	query.t = t;
	query.in = take_window_stamps(2);
	query.out = query.in + 1;
	t->climb_stamp = query.in;
}

bool is_in_subtree_query(TarqWindow *s)
{
	SubtreeQuery &query = subtree_query();
	int layer = query.t->layer;
	// From s up through the parents to a window known to belong or not; those between share its answer. A
	// climb longer than the windows filed goes round a loop that t is not in.
	std::vector<TarqWindow *> path;
	size_t guard = transient_index().filed.size() + 1;
	TarqWindow *u = s;
	bool is_member = false;
	while (path.size() <= guard)
	{
		if (u->climb_stamp == query.in)
		{
			is_member = true;
			break;
		}
		if (u->climb_stamp == query.out)
		{
			break;
		}
		path.push_back(u);
		// what the marking asks of a transient found under a marked parent
		if (!is_in_ring(u) || u->layer != layer || !u->flags.is_transient || u->flags.is_iconified)
		{
			break;
		}
		// the parent as a marking of t's layer takes it: u is a transient of that layer, whatever layer the
		// last marking looked at
		TarqWindow *parent = get_transientfor_tarqwindow(u);
		if (parent == nullptr || !transients_follow(parent, SM_RAISE))
		{
			break;
		}
		u = parent;
	}
	for (TarqWindow *w : path)
	{
		w->climb_stamp = is_member ? query.in : query.out;
	}
	return is_member;
}

int collect_transients_recursive(TarqWindow *t, TarqWindow *list_head, int layer, stack_mode_t mode,
	Bool do_include_target_window)
{
	int count = 0;
	mark_transient_subtree(t, layer, mode, True, False);
	if (transient_index().marked.size() == 1)
	{
		// t alone is marked: no walk to find the others
		if (do_include_target_window && t->flags.is_in_transient_subtree && is_in_ring(t))
		{
			remove_window_from_stack_ring(t);
			add_window_to_stack_ring_after(t, list_head->stack_prev);
			count += 1 + get_visible_icon_window_count(t);
		}
		return count;
	}
	TarqWindow *next;
	for (TarqWindow *s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot; s = next)
	{
		next = s->stack_next;
		if (!s->flags.is_in_transient_subtree || (s == t && !do_include_target_window))
		{
			continue;
		}
		remove_window_from_stack_ring(s);
		add_window_to_stack_ring_after(s, list_head->stack_prev);
		// Room for the window's own icon windows, which are restacked with it.
		count += 1 + get_visible_icon_window_count(s);
	}
	return count;
}

Bool is_transient_subtree_straight(TarqWindow *t, int layer, stack_mode_t mode, Bool do_ignore_icons,
	Bool use_window_group_hint)
{
	if (mode != SM_RAISE && mode != SM_LOWER)
	{
		return False;
	}
	if (layer != t->layer)
	{
		return True;
	}
	if (!is_in_ring(t))
	{
		return False;
	}
	// The layer's top and bottom, found by passing over the layers above and below it.
	TarqWindow *top = Scr.TarqRoot.stack_next;
	while (top != &Scr.TarqRoot && top->layer > layer)
	{
		top = top->stack_next;
	}
	TarqWindow *bottom = Scr.TarqRoot.stack_prev;
	while (bottom != &Scr.TarqRoot && bottom->layer < layer)
	{
		bottom = bottom->stack_prev;
	}
	TarqWindow *end = bottom->stack_next;
	prepare_marking(layer);
	Scr.TarqRoot.scratch.i = 1;
	set_mark(t);
	if (mode == SM_LOWER && t != bottom)
	{
		return False;
	}
	int mark_mode = (mode == SM_LOWER) ? SM_LOWER : SM_RAISE;
	bool was_member_gap = false;
	int last_key = t->scratch.i;
	for (TarqWindow *s = t->stack_prev; s != top->stack_prev; s = s->stack_prev)
	{
		bool is_member = mark_transient_subtree_test(s, mark_mode, do_ignore_icons, use_window_group_hint, top,
			end);
		if (!is_member)
		{
			if (mode == SM_RAISE)
			{
				return False;
			}
			was_member_gap = true;
			continue;
		}
		if (was_member_gap || s->scratch.i < last_key)
		{
			return False;
		}
		last_key = s->scratch.i;
	}
	if (mode == SM_LOWER)
	{
		// t is the bottom of its layer: nothing below it
		return True;
	}
	if (!use_window_group_hint)
	{
		// Every window of the layer above t is marked now, so a window below t joins the subtree only as a
		// transient of a marked one.
		TransientIndex &index = transient_index();
		std::vector<TarqWindow *> members(index.marked.begin(), index.marked.end());
		for (TarqWindow *p : members)
		{
			auto bucket = index.by_parent.find(p->wins.client);
			if (bucket == index.by_parent.end())
			{
				continue;
			}
			for (TarqWindow *c : bucket->second)
			{
				if (is_in_ring(c) && c->layer == layer &&
					mark_transient_subtree_test(c, mark_mode, do_ignore_icons, False, top, end))
				{
					return False;
				}
			}
		}
		return True;
	}
	for (TarqWindow *s = t->stack_next; s != end; s = s->stack_next)
	{
		if (mark_transient_subtree_test(s, mark_mode, do_ignore_icons, use_window_group_hint, top, end))
		{
			return False;
		}
	}
	return True;
}

void new_layer(TarqWindow *fw, int layer)
{
	if (layer < 0)
	{
		layer = 0;
	}
	fw = get_transientfor_top_tarqwindow(fw);
	if (layer == fw->layer)
	{
		return;
	}
	int old_layer = fw->layer;
	bool do_lower = layer < old_layer;

	TarqWindow list_head;
	memset(&list_head, 0, sizeof(list_head));
	list_head.stack_next = &list_head;
	list_head.stack_prev = &list_head;
	int count = collect_transients_recursive(fw, &list_head, fw->layer, do_lower ? SM_LOWER : SM_RAISE, True);
	if (count == 0)
	{
		return;
	}

	// Below every window of at least the new layer, or above every window of at most it.
	TarqWindow *after = &Scr.TarqRoot;
	if (do_lower)
	{
		for (TarqWindow *s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot && s->layer >= layer; s = s->stack_next)
		{
			after = s;
		}
	}
	else
	{
		TarqWindow *s = Scr.TarqRoot.stack_next;
		while (s != &Scr.TarqRoot && s->layer > layer)
		{
			s = s->stack_next;
		}
		after = s->stack_prev;
	}
	TarqWindow *first = list_head.stack_next;
	TarqWindow *last = list_head.stack_prev;
	add_windowlist_to_stack_ring_after(&list_head, after);
	TarqWindow *below = last->stack_next;

	for (TarqWindow *s = first;; s = s->stack_next)
	{
		set_layer(s, layer);
		border_draw_decorations(s, PART_TITLEBAR, s == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
		GNOME_SetLayer(s);
		EWMH_SetWMState(s, False);
		if (s == last)
		{
			break;
		}
	}
	restack_window_list(after, below, count, count > 1, do_lower);
	focus_grab_buttons_on_layer(layer);
	focus_grab_buttons_on_layer(old_layer);
}

void CMD_Layer(F_CMD_ARGS)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return;
	}
	int layer;
	char *token = PeekToken(action, nullptr);
	if (StrEquals("default", token))
	{
		layer = fw->default_layer;
	}
	else
	{
		int val[2];
		int n = GetIntegerArguments(action, nullptr, val, 2);
		if (n == 1 || (n == 2 && val[0] != 0))
		{
			long long sum = (long long)fw->layer + val[0];
			layer = (sum > INT_MAX) ? INT_MAX : (int)(sum < 0 ? 0 : sum);
		}
		else if (n == 2)
		{
			layer = (val[1] >= 0) ? val[1] : fw->default_layer;
		}
		else
		{
			layer = fw->default_layer;
		}
	}
	if (layer < 0)
	{
		layer = 0;
	}
	new_layer(fw, layer);
	verify_stack_ring_consistency();
}

// A layer word: a whole decimal number of int range, else false.
static bool parse_layer_word(const char *word, int *ret)
{
	char *end;
	errno = 0;
	long v = strtol(word, &end, 10);
	if (end == word || *end != '\0' || errno != 0 || v < -2147483647L || v > 2147483647L)
	{
		return false;
	}
	*ret = (int)v;
	return true;
}

void CMD_DefaultLayers(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int *layers[3] = {&Scr.BottomLayer, &Scr.DefaultLayer, &Scr.TopLayer};
	char *rest = action;
	for (int i = 0; i < 3; i++)
	{
		char *token = nullptr;
		rest = GetNextToken(rest, &token);
		if (token == nullptr)
		{
			break;
		}
		// A word that is no number is refused like a negative one: read as 0 it would sink the layer
		// below every other.
		int value;
		if (!parse_layer_word(token, &value) || value < 0)
		{
			tarq_msg(ERR, "DefaultLayers", "Layer must be non-negative.");
		}
		else
		{
			*layers[i] = value;
		}
		free(token);
	}
	verify_stack_ring_consistency();
}

void dump_stack_ring(void)
{
	if (!debugging_stack_ring)
	{
		return;
	}
	XBell(dpy, 0);
	fprintf(stderr, "dumping stack ring:\n");
	for (TarqWindow *t = Scr.TarqRoot.stack_next; t != &Scr.TarqRoot; t = t->stack_next)
	{
		fprintf(stderr, "    l=%d fw=%p f=0x%08x '%s'\n", t->layer, (void *)t, (unsigned)t->wins.frame, name_of(t));
	}
}

void verify_stack_ring_consistency(void)
{
	if (!debugging_stack_ring)
	{
		return;
	}
	// the X order is checked against the ring: a resync owed goes first
	flush_stacking_resync();
	XFlush(dpy);
	if (Scr.TarqRoot.stack_next == &Scr.TarqRoot)
	{
		return;
	}
	int last_layer = Scr.TarqRoot.stack_next->layer;
	for (TarqWindow *t = Scr.TarqRoot.stack_next->stack_next; t != &Scr.TarqRoot; t = t->stack_next)
	{
		if (t->layer > last_layer)
		{
			fprintf(stderr, "vsrc: stack ring is corrupt! '%s' (layer %d) is above '%s' (layer %d/%d)\n",
				name_of(t), t->layer, name_of(t->stack_prev), t->stack_prev->layer, last_layer);
			dump_stack_ring();
			return;
		}
		last_layer = t->layer;
	}
	for (TarqWindow *t = &Scr.TarqRoot;;)
	{
		TarqWindow *n = t->stack_next;
		if (n == nullptr || n->stack_prev != t)
		{
			fprintf(stderr, "vsrc: stack ring is corrupt - tarq will probably crash! %p -> %p but %p <- %p\n",
				(void *)t, (void *)n, (void *)(n ? n->stack_prev : nullptr), (void *)n);
			dump_stack_ring();
			return;
		}
		t = n;
		if (t == &Scr.TarqRoot)
		{
			break;
		}
	}

	Window root;
	Window parent;
	Window *children = nullptr;
	unsigned int nchildren = 0;
	MyXGrabServer(dpy);
	if (XQueryTree(dpy, Scr.Root, &root, &parent, &children, &nchildren))
	{
		// children run bottom to top; each ring window from the top must be found lower than the one before
		int last_index = (int)nchildren;
		for (TarqWindow *t = Scr.TarqRoot.stack_next; t != &Scr.TarqRoot; t = t->stack_next)
		{
			// a window being set up is in the ring before its frame exists (its start desk may be shown
			// meanwhile, which checks the ring)
			if (t->wins.frame == None)
			{
				continue;
			}
			int i;
			for (i = last_index - 1; i >= 0 && children[i] != t->wins.frame; i--)
			{
			}
			if (i < 0)
			{
				bool exists = false;
				for (unsigned int k = 0; k < nchildren; k++)
				{
					exists = exists || children[k] == t->wins.frame;
				}
				if (!exists)
				{
					fprintf(stderr, "vsrc: window already died: fw=%p w=0x%08x '%s'\n", (void *)t,
						(unsigned)t->wins.frame, name_of(t));
					continue;
				}
				fprintf(stderr, "vsrc: window is at wrong position in stack ring: fw=%p f=0x%08x '%s'\n",
					(void *)t, (unsigned)t->wins.frame, name_of(t));
				dump_stack_ring();
				fprintf(stderr, "dumping X stacking order:\n");
				for (int k = (int)nchildren - 1; k >= 0; k--)
				{
					for (TarqWindow *s = Scr.TarqRoot.stack_next; s != &Scr.TarqRoot; s = s->stack_next)
					{
						if (s->wins.frame == children[k])
						{
							fprintf(stderr, "  f=0x%08x\n", (unsigned)children[k]);
							break;
						}
					}
				}
				break;
			}
			last_index = i;
		}
	}
	MyXUngrabServer(dpy);
	if (children != nullptr)
	{
		XFree(children);
	}
}
