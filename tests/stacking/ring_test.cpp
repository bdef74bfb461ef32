// The stacking ring driven directly: transients moving with their parents, the X order that follows the ring, restack packets split into chunks, transient parents and the pointer target of WarpToWindow.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "wm_screen.h"
#include "xserver.h"

#include "client_lists.h"
#include "focus.h"
#include "screen.h"
#include "stack.h"
#include "startup.h"
#include "window_setup.h"

namespace {

struct Ring
{
	std::vector<std::unique_ptr<TarqWindow>> records;

	// A record linked at the bottom of the ring and at the end of the window list.
	TarqWindow *add(const char *name, int layer, Window frame = None, Window client = None)
	{
		records.push_back(std::make_unique<TarqWindow>());
		TarqWindow *t = records.back().get();
		t->name.name = (char *)name;
		t->layer = layer;
		t->wins.frame = frame;
		t->wins.client = client;
		window_list_append(t);
		add_window_to_stack_ring_after(t, Scr.TarqRoot.stack_prev);
		// found by its client window, as a managed window is
		if (client != None && dpy != nullptr)
		{
			XSaveContext(dpy, client, TarqContext, (XPointer)t);
		}
		file_transient(t, false);
		return t;
	}

	// Destroys the X frames the records were given.
	void destroy_frames() const
	{
		for (const auto &r : records)
		{
			XDestroyWindow(dpy, r->wins.frame);
		}
		XSync(dpy, False);
	}

	Ring()
	{
		init_stack_and_layers();
		window_list_reset();
	}
	~Ring()
	{
		for (const auto &r : records)
		{
			forget_transient(r.get());
			XPointer p;
			if (r->wins.client != None && dpy != nullptr &&
				XFindContext(dpy, r->wins.client, TarqContext, &p) == 0 && p == (XPointer)r.get())
			{
				XDeleteContext(dpy, r->wins.client, TarqContext);
			}
		}
		init_stack_and_layers();
		window_list_reset();
	}

	static std::string order()
	{
		std::string s;
		for (TarqWindow *t = Scr.TarqRoot.stack_next; t != &Scr.TarqRoot; t = t->stack_next)
		{
			s += std::string(s.empty() ? "" : " ") + t->name.name;
		}
		return s;
	}
};

// What _NET_CLIENT_LIST_STACKING is written from, as Ring::order gives the ring: names top first, "?" for a
// client of no record.
std::string array_order(const Ring &ring)
{
	size_t unchanged;
	const std::vector<long> &clients = stacking_clients(&unchanged);
	std::string s;
	for (size_t i = clients.size(); i > 0; i--)
	{
		const char *name = "?";
		for (const auto &r : ring.records)
		{
			if ((long)r->wins.client == clients[i - 1])
			{
				name = r->name.name;
			}
		}
		s += std::string(s.empty() ? "" : " ") + name;
	}
	return s;
}

void make_transient(TarqWindow *t, const TarqWindow *parent)
{
	t->flags.is_transient = 1;
	t->wins.transientfor = parent->wins.client;
	file_transient(t, false);
}

// The frames of the ring as the server stacks them, top first, by name.
std::string x_order(const Ring &ring)
{
	Window root, parent, *children = nullptr;
	unsigned int n = 0;
	XQueryTree(dpy, Scr.Root, &root, &parent, &children, &n);
	std::string s;
	for (int i = (int)n - 1; i >= 0; i--)
	{
		for (const auto &r : ring.records)
		{
			if (r->wins.frame == children[i])
			{
				s += std::string(s.empty() ? "" : " ") + r->name.name;
			}
		}
	}
	if (children != nullptr)
	{
		XFree(children);
	}
	return s;
}

void open_wm_display()
{
	static bool done = false;
	if (done)
	{
		return;
	}
	done = true;
	tarq_test::default_display();
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	Scr.MyDisplayWidth = DisplayWidth(dpy, 0);
	Scr.MyDisplayHeight = DisplayHeight(dpy, 0);
}

} // namespace

// A run of 200 windows goes out as 84, 84 and 34 windows, each packet starting with the last window of the one
// before; the header is the start marker, the type, 3 words per window plus 4, the time.
TEST(RestackPackets, LongRunsAreSplitIntoOverlappingChunks)
{
	Ring ring;
	static char names[200][16];
	for (int i = 0; i < 200; i++)
	{
		snprintf(names[i], sizeof(names[i]), "w%d", i + 1);
		TarqWindow *t = ring.add(names[i], 4);
		t->wins.client = (Window)(i + 1);
		t->wins.frame = (Window)(1000 + i + 1);
	}
	auto packets = make_restack_packets(Scr.TarqRoot.stack_next, 200, 4242);
	ASSERT_EQ(packets.size(), 3u);
	const int counts[] = {84, 84, 34};
	const unsigned long firsts[] = {1, 84, 167};
	for (int i = 0; i < 3; i++)
	{
		const auto &p = packets[i];
		ASSERT_EQ(p.size(), (size_t)(4 + 3 * counts[i])) << "packet " << i;
		EXPECT_EQ(p[0], 0xffffffffUL);
		EXPECT_EQ(p[1], 0x10000000UL);
		EXPECT_EQ(p[2], (unsigned long)(3 * counts[i] + 4));
		EXPECT_EQ(p[3], 4242UL);
		EXPECT_EQ(p[4], firsts[i]) << "first client of packet " << i;
		EXPECT_EQ(p[5], 1000 + firsts[i]) << "first frame of packet " << i;
		EXPECT_EQ(p[6], (unsigned long)ring.records[firsts[i] - 1].get());
	}
	EXPECT_EQ(packets[2].back(), (unsigned long)ring.records[199].get());
	// a single window has no order to announce; two windows make one packet
	EXPECT_TRUE(make_restack_packets(Scr.TarqRoot.stack_next, 1, 0).empty());
	EXPECT_EQ(make_restack_packets(Scr.TarqRoot.stack_next, 2, 0).size(), 1u);
}

// Self-links are refused and leave the ring as it was.
TEST(StackRing, LinkingAWindowNextToItselfIsRefused)
{
	Ring ring;
	TarqWindow *a = ring.add("a", 4);
	TarqWindow *b = ring.add("b", 4);
	add_window_to_stack_ring_after(a, a);
	add_window_to_stack_ring_after(b, a);
	EXPECT_EQ(Ring::order(), "a b");
	EXPECT_EQ(get_next_window_in_stack_ring(b), &Scr.TarqRoot);
	EXPECT_EQ(get_prev_window_in_stack_ring(a), &Scr.TarqRoot);
}

// A window transient for itself, for the root or for a window nobody manages has no transient parent; a chain
// of stack-transient-parent windows is climbed to its top.
TEST(StackRing, TransientParents)
{
	open_wm_display();
	Ring ring;
	TarqWindow *p = ring.add("p", 4, None, 0x100);
	TarqWindow *t = ring.add("t", 4, None, 0x101);
	TarqWindow *tt = ring.add("tt", 4, None, 0x102);
	make_transient(t, p);
	make_transient(tt, t);
	EXPECT_EQ(get_transientfor_tarqwindow(t), p);
	EXPECT_EQ(get_transientfor_tarqwindow(p), nullptr);
	EXPECT_EQ(get_transientfor_tarqwindow(nullptr), nullptr);

	struct
	{
		const char *what;
		Window transientfor;
	} nobody[] = {{"itself", 0x102}, {"the root", Scr.Root}, {"an unmanaged window", 0x999}, {"None", None}};
	for (const auto &c : nobody)
	{
		tt->wins.transientfor = c.transientfor;
		EXPECT_EQ(get_transientfor_tarqwindow(tt), nullptr) << c.what;
		EXPECT_EQ(get_transientfor_top_tarqwindow(tt), tt) << c.what;
	}

	make_transient(tt, t);
	EXPECT_EQ(get_transientfor_top_tarqwindow(tt), tt) << "without the style the window stacks alone";
	tt->flags.common.s.do_stack_transient_parent = 1;
	EXPECT_EQ(get_transientfor_top_tarqwindow(tt), t) << "the climb stops at a parent without the style";
	t->flags.common.s.do_stack_transient_parent = 1;
	EXPECT_EQ(get_transientfor_top_tarqwindow(tt), p);
}

// A transient's parent is the record that holds the client it names now: after that record went and another
// took the client, and after the transient was filed under another window.
TEST(StackRing, ATransientsParentFollowsItsChanges)
{
	open_wm_display();
	Ring ring;
	TarqWindow *p = ring.add("p", 4, None, 0x300);
	TarqWindow *q = ring.add("q", 4, None, 0x301);
	TarqWindow *t = ring.add("t", 4, None, 0x302);
	make_transient(t, p);
	ASSERT_EQ(get_transientfor_tarqwindow(t), p);
	// p goes as tarq unmanages a window, and a new record manages its client
	remove_window_from_stack_ring(p);
	forget_transient(p);
	XDeleteContext(dpy, p->wins.client, TarqContext);
	note_context_change(p->wins.client);
	TarqWindow *again = ring.add("p again", 4, None, 0x300);
	note_context_change(again->wins.client);
	EXPECT_EQ(get_transientfor_tarqwindow(t), again) << "a new record for the client";
	t->wins.transientfor = q->wins.client;
	file_transient(t, true);
	EXPECT_EQ(get_transientfor_tarqwindow(t), q) << "filed under another window";
	p->wins.client = None;
}

// A transient that stacks with its parent raises the parent with its transients and ends above its siblings;
// lowered, it ends below them and above the parent; the layers around stay where they are, X follows the ring,
// and an order that already stands costs no request.
TEST(StackRing, TransientsMoveWithTheirParent)
{
	open_wm_display();
	Ring ring;
	int client = 0x500;
	auto add = [&](const char *name, int layer) {
		Window f = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
		return ring.add(name, layer, f, (Window)client++);
	};
	TarqWindow *h = add("H", 6);
	TarqWindow *t2 = add("T2", 4);
	add("O", 4);
	TarqWindow *t1 = add("T1", 4);
	TarqWindow *p = add("P", 4);
	add("L", 2);
	p->flags.common.s.do_raise_transient = 1;
	p->flags.common.s.do_lower_transient = 1;
	for (TarqWindow *t : {t1, t2})
	{
		make_transient(t, p);
		t->flags.common.s.do_stack_transient_parent = 1;
	}
	ResyncXStackingOrder();
	ASSERT_EQ(x_order(ring), "H T2 O T1 P L");

	RaiseWindow(t1, False);
	EXPECT_EQ(Ring::order(), "H T1 T2 P O L");
	EXPECT_EQ(x_order(ring), Ring::order());
	EXPECT_EQ(array_order(ring), Ring::order());

	LowerWindow(t1, False);
	EXPECT_EQ(Ring::order(), "H O T2 T1 P L");
	EXPECT_EQ(x_order(ring), Ring::order());
	EXPECT_EQ(array_order(ring), Ring::order());

	RaiseWindow(p, False);
	ASSERT_EQ(Ring::order(), "H T2 T1 P O L");
	ASSERT_EQ(x_order(ring), Ring::order());
	EXPECT_EQ(array_order(ring), Ring::order());

	struct
	{
		const char *what;
		TarqWindow *t;
		bool is_raise;
	} standing[] = {
		{"raising the top window of a layer", h, true},
		{"raising a parent whose transients stand above it", p, true},
		{"lowering the bottom window of the ring", ring.records.back().get(), false},
	};
	for (const auto &c : standing)
	{
		XSync(dpy, False);
		unsigned long before = NextRequest(dpy);
		if (c.is_raise)
		{
			RaiseWindow(c.t, False);
		}
		else
		{
			LowerWindow(c.t, False);
		}
		EXPECT_EQ(NextRequest(dpy), before) << c.what;
		EXPECT_EQ(Ring::order(), "H T2 T1 P O L") << c.what;
		EXPECT_EQ(array_order(ring), Ring::order()) << c.what;
	}

	// restacking gathers the transients directly above the parent without moving it
	RaiseWindow(ring.records[2].get(), False);
	ASSERT_EQ(Ring::order(), "H O T2 T1 P L");
	t1->flags.common.s.do_stack_transient_parent = 0;
	t2->flags.common.s.do_stack_transient_parent = 0;
	LowerWindow(t2, False);
	ASSERT_EQ(Ring::order(), "H O T1 P T2 L");
	RestackWindow(p, False);
	EXPECT_EQ(Ring::order(), "H O T1 T2 P L");
	EXPECT_EQ(x_order(ring), Ring::order());
	EXPECT_EQ(array_order(ring), Ring::order());
	// a window unlinked leaves the array, and one linked below another takes its place there
	remove_window_from_stack_ring(p);
	EXPECT_EQ(array_order(ring), "H O T1 T2 L");
	add_window_to_stack_ring_after(p, h);
	EXPECT_EQ(Ring::order(), "H P O T1 T2 L");
	EXPECT_EQ(array_order(ring), Ring::order());
	ring.destroy_frames();
}

// A chain of thousands of transients that stack with their parents moves as one: raising or lowering any of
// its windows takes the whole chain, deepest transient on top, to the top or the bottom of the layer. A parent
// with two thousand transients raises with all of them, in the order they stood, but the iconified ones stay.
TEST(StackRing, LongChainsAndManyTransientsMoveWithTheirParent)
{
	open_wm_display();
	auto ring = std::make_unique<Ring>();
	std::deque<std::string> names;
	int client = 0x10000;
	auto add = [&](const std::string &name, int layer) {
		names.push_back(name);
		Window f = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
		return ring->add(names.back().c_str(), layer, f, (Window)client++);
	};
	auto drop_ring = [&]() {
		ring->destroy_frames();
		ring.reset();
	};
	auto names_of = [](const std::vector<TarqWindow *> &v) {
		std::string s;
		for (const TarqWindow *t : v)
		{
			s += std::string(s.empty() ? "" : " ") + t->name.name;
		}
		return s;
	};

	const int n = 3000;
	add("X", 4);
	std::vector<TarqWindow *> chain;
	for (int i = 0; i < n; i++)
	{
		TarqWindow *t = add("c" + std::to_string(i), 4);
		auto &st = t->flags.common.s;
		st.do_raise_transient = st.do_lower_transient = st.do_stack_transient_parent = 1;
		if (i > 0)
		{
			make_transient(t, chain.back());
		}
		chain.push_back(t);
	}
	add("L", 2);
	ResyncXStackingOrder();
	const std::string deepest_first = names_of(std::vector<TarqWindow *>(chain.rbegin(), chain.rend()));

	struct
	{
		const char *what;
		TarqWindow *t;
		bool is_raise;
		std::string want;
	} steps[] = {
		{"raising the last transient", chain.back(), true, deepest_first + " X L"},
		{"lowering it", chain.back(), false, "X " + deepest_first + " L"},
		{"raising one in the middle", chain[n / 2], true, deepest_first + " X L"},
		{"lowering the chain's head", chain.front(), false, "X " + deepest_first + " L"},
	};
	for (const auto &c : steps)
	{
		if (c.is_raise)
		{
			RaiseWindow(c.t, False);
		}
		else
		{
			LowerWindow(c.t, False);
		}
		ASSERT_EQ(Ring::order(), c.want) << c.what;
		ASSERT_EQ(x_order(*ring), c.want) << c.what;
	}
	drop_ring();

	// A second ring: O above a parent's transients, the parent P at the bottom of the layer.
	ring = std::make_unique<Ring>();
	add("O", 4);
	const int m = 2000;
	std::vector<TarqWindow *> star;
	for (int i = 0; i < m; i++)
	{
		star.push_back(add("s" + std::to_string(i), 4));
	}
	TarqWindow *p = add("P", 4);
	p->flags.common.s.do_raise_transient = 1;
	std::vector<TarqWindow *> moved;
	std::vector<TarqWindow *> iconified;
	for (int i = 0; i < m; i++)
	{
		make_transient(star[i], p);
		star[i]->flags.is_iconified = (i % 500 == 7);
		(star[i]->flags.is_iconified ? iconified : moved).push_back(star[i]);
	}
	ResyncXStackingOrder();
	RaiseWindow(p, False);
	EXPECT_EQ(Ring::order(), names_of(moved) + " P O " + names_of(iconified));
	EXPECT_EQ(x_order(*ring), Ring::order());
	drop_ring();
}

// Transients that stack with their parents and are each other's parents (a cycle a client's hints can make
// behind the checks, say with a window's identity taken again) raise and lower as windows of their own: the
// climb to the parent ends where it began, and the ring and the server agree.
TEST(StackRing, ACycleOfTransientsEndsTheClimb)
{
	open_wm_display();
	Ring ring;
	int client = 0x700;
	auto add = [&](const char *name) {
		Window f = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
		return ring.add(name, 4, f, (Window)client++);
	};
	TarqWindow *a = add("A");
	TarqWindow *b = add("B");
	add("O");
	TarqWindow *c = add("C");
	for (TarqWindow *t : {a, b, c})
	{
		auto &st = t->flags.common.s;
		st.do_raise_transient = st.do_lower_transient = st.do_stack_transient_parent = 1;
	}
	make_transient(a, b);
	make_transient(b, c);
	make_transient(c, a);
	ResyncXStackingOrder();
	ASSERT_EQ(x_order(ring), "A B O C");
	struct
	{
		const char *what;
		TarqWindow *t;
		bool is_raise;
	} steps[] = {{"raising C", c, true}, {"lowering B", b, false}, {"raising A", a, true}, {"lowering C", c, false}};
	for (const auto &step : steps)
	{
		if (step.is_raise)
		{
			RaiseWindow(step.t, False);
		}
		else
		{
			LowerWindow(step.t, False);
		}
		EXPECT_EQ(x_order(ring), Ring::order()) << step.what;
		EXPECT_EQ(Ring::order().size(), std::string("A B O C").size()) << step.what;
	}
}

// A chain of transients that stack with their parents, mapped one window after the other as tarq maps new
// windows, ends with the deepest transient on top and raises and lowers as one. A new window at the chain's
// end is stacked from what the window before it left, unless something changed since: a window linked into
// the chain's run, or a transient of the chain's head iconified, makes its raise gather the chain again.
TEST(StackRing, AChainMappedWindowByWindowStacksAsItsRaiseWould)
{
	open_wm_display();
	std::deque<std::string> names;
	int client = 0x20000;
	struct Case
	{
		const char *what;
		// done to the chain c0 .. c5 (with d, a transient of c0, between c1 and c0) before c6 is mapped
		void (*change)(Ring &ring, const std::vector<TarqWindow *> &chain, TarqWindow *d, TarqWindow *x);
		const char *want;
	} cases[] = {
		{"nothing", [](Ring &, const std::vector<TarqWindow *> &, TarqWindow *, TarqWindow *) {},
			"c6 c5 c4 c3 c2 c1 d c0 X L"},
		{"a window linked into the chain's run, as a client's restack below a sibling does",
			[](Ring &, const std::vector<TarqWindow *> &chain, TarqWindow *, TarqWindow *x) {
				remove_window_from_stack_ring(x);
				add_window_to_stack_ring_after(x, chain[2]);
			},
			"c6 c5 c4 c3 c2 c1 d c0 X L"},
		{"a transient of the chain's head iconified, as Iconify marks it",
			[](Ring &, const std::vector<TarqWindow *> &, TarqWindow *d, TarqWindow *) {
				d->flags.is_iconified = 1;
				note_stacking_change(d);
			},
			"c6 c5 c4 c3 c2 c1 c0 d X L"},
	};
	for (const Case &c : cases)
	{
		Ring ring;
		auto record = [&](const std::string &name, int layer) {
			names.push_back(name);
			Window f = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
			return ring.add(names.back().c_str(), layer, f, (Window)client++);
		};
		TarqWindow *x = record("X", 4);
		record("L", 2);
		ResyncXStackingOrder();
		// a new window as tarq maps one: its transient parent filed, linked at the top of the ring, positioned
		auto map_new = [&](const std::string &name, TarqWindow *parent) {
			names.push_back(name);
			Window f = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
			ring.records.push_back(std::make_unique<TarqWindow>());
			TarqWindow *t = ring.records.back().get();
			t->name.name = (char *)names.back().c_str();
			t->layer = 4;
			t->wins.frame = f;
			t->wins.client = (Window)client++;
			auto &st = t->flags.common.s;
			st.do_raise_transient = st.do_lower_transient = st.do_stack_transient_parent = 1;
			window_list_append(t);
			XSaveContext(dpy, t->wins.client, TarqContext, (XPointer)t);
			if (parent != nullptr)
			{
				t->flags.is_transient = 1;
				t->wins.transientfor = parent->wins.client;
			}
			file_transient(t, false);
			add_window_to_stack_ring_after(t, &Scr.TarqRoot);
			XRaiseWindow(dpy, f);
			EXPECT_EQ(position_new_window_in_stack_ring(t, False), 1) << name;
			flush_stacking_resync();
			return t;
		};
		std::vector<TarqWindow *> chain = {map_new("c0", nullptr)};
		TarqWindow *d = map_new("d", chain[0]);
		for (int i = 1; i < 6; i++)
		{
			chain.push_back(map_new("c" + std::to_string(i), chain.back()));
		}
		ASSERT_EQ(Ring::order(), "c5 c4 c3 c2 c1 d c0 X L") << c.what;
		c.change(ring, chain, d, x);
		chain.push_back(map_new("c6", chain.back()));
		EXPECT_EQ(Ring::order(), c.want) << c.what;
		EXPECT_EQ(x_order(ring), Ring::order()) << c.what;
		EXPECT_EQ(array_order(ring), Ring::order()) << c.what;
		if (c.change == cases[0].change)
		{
			// the chain raises and lowers as one, from any of its windows; lowered, c1 with its transients goes
			// below its sibling d
			LowerWindow(chain[6], False);
			EXPECT_EQ(Ring::order(), "X d c6 c5 c4 c3 c2 c1 c0 L");
			RaiseWindow(chain[3], False);
			EXPECT_EQ(Ring::order(), "c6 c5 c4 c3 c2 c1 d c0 X L");
			EXPECT_EQ(x_order(ring), Ring::order());
		}
		ring.destroy_frames();
	}
}

// Whether a window is on top of its layer, asked with its transients raised along: the windows above it that
// overlap it and belong to its subtree do not count, found through their parents however the subtree runs; an
// iconified transient, or one under a parent that leaves its transients when raised, cuts the subtree there,
// and a loop of transients above ends the search.
TEST(StackRing, OnTopOfLayerCountsTheSubtreeAbove)
{
	open_wm_display();
	struct
	{
		const char *what;
		// U is T's transient, T is P's, V is U's; what is changed of them
		void (*change)(TarqWindow *t, TarqWindow *u, TarqWindow *v);
		bool want;
	} cases[] = {
		{"the subtree above", [](TarqWindow *, TarqWindow *, TarqWindow *) {}, true},
		{"T iconified", [](TarqWindow *t, TarqWindow *, TarqWindow *) { t->flags.is_iconified = 1; }, false},
		{"T leaves its transients", [](TarqWindow *t, TarqWindow *, TarqWindow *) {
			 t->flags.common.s.do_raise_transient = 0;
		 }, false},
		{"U on another desk", [](TarqWindow *, TarqWindow *u, TarqWindow *) { u->Desk = 1; }, true},
		{"U and V each other's transients", [](TarqWindow *, TarqWindow *u, TarqWindow *v) {
			 u->wins.transientfor = v->wins.client;
			 file_transient(u, true);
		 }, false},
	};
	for (const auto &c : cases)
	{
		Ring ring;
		TarqWindow *v = ring.add("V", 4, None, 0x903);
		TarqWindow *u = ring.add("U", 4, None, 0x902);
		TarqWindow *t = ring.add("T", 4, None, 0x901);
		TarqWindow *p = ring.add("P", 4, None, 0x900);
		make_transient(t, p);
		make_transient(u, t);
		make_transient(v, u);
		for (TarqWindow *w : {p, t, u, v})
		{
			w->flags.common.s.do_raise_transient = 1;
		}
		// T lies off P: only U and V overlap it
		p->g.frame = {100, 100, 300, 200};
		t->g.frame = {800, 600, 50, 50};
		u->g.frame = {150, 150, 50, 50};
		v->g.frame = {200, 200, 50, 50};
		c.change(t, u, v);
		EXPECT_EQ(is_on_top_of_layer_ignore_rom(p), c.want) << c.what;
		// the same answer twice: what one question found does not change the next
		EXPECT_EQ(is_on_top_of_layer_ignore_rom(p), c.want) << c.what;
		for (const auto &r : ring.records)
		{
			XDeleteContext(dpy, r->wins.client, TarqContext);
		}
	}
}

// A transient named by transients of its own keeps the window it is transient for while the chain above it
// ends, and loses it (the root instead) once that chain comes round to it, whether the climb meets it by the
// client its transient names or by its frame.
TEST(StackRing, ALoopThroughANamedTransientIsRefused)
{
	open_wm_display();
	struct
	{
		const char *what;
		bool is_loop;
		bool is_by_frame;
	} cases[] = {
		{"a chain that ends", false, false},
		{"a loop by the client", true, false},
		{"a loop by the frame", true, true},
	};
	for (const auto &c : cases)
	{
		Ring ring;
		TarqWindow *a = ring.add("A", 4, (Window)0x1a00, 0xa00);
		TarqWindow *b = ring.add("B", 4, (Window)0x1b00, 0xb00);
		TarqWindow *d = ring.add("D", 4, (Window)0x1d00, 0xd00);
		XSaveContext(dpy, b->wins.frame, TarqContext, (XPointer)b);
		make_transient(b, a);
		make_transient(d, b);
		ASSERT_EQ(validate_transientfor(b), 1) << c.what;
		if (c.is_loop)
		{
			// A, the top of the chain, becomes a transient of D, which B's transient is
			a->flags.is_transient = 1;
			a->wins.transientfor = d->wins.client;
			file_transient(a, true);
			if (c.is_by_frame)
			{
				d->wins.transientfor = b->wins.frame;
				file_transient(d, true);
			}
		}
		EXPECT_EQ(validate_transientfor(b), c.is_loop ? 0 : 1) << c.what;
		EXPECT_EQ(b->wins.transientfor, c.is_loop ? Scr.Root : a->wins.client) << c.what;
		XDeleteContext(dpy, b->wins.frame, TarqContext);
	}
}

// The pointer target inside a frame: percent of the size less one, pixels from the left or, negative, from the
// right edge.
TEST(WarpToWindow, TargetInsideTheFrame)
{
	open_wm_display();
	const int W = Scr.MyDisplayWidth;
	const int H = Scr.MyDisplayHeight;
	const rectangle frame = {100, 50, 401, 201};
	struct
	{
		const char *what;
		int x, x_unit, y, y_unit;
		int want_x, want_y;
	} cases[] = {
		{"50 50 percent", 50, W, 50, H, 300, 150},
		{"-10p 0", -10, 100, 0, H, 100 + 401 - 10, 50},
		{"-50 percent from the right", -50, W, -25, H, 300, 50 + 150},
		{"20p 30p", 20, 100, 30, 100, 120, 80},
		{"nothing given", 0, 0, 0, 0, 100, 50},
		{"100 percent", 100, W, 100, H, 500, 250},
	};
	for (const auto &c : cases)
	{
		int x = -1;
		int y = -1;
		warp_target_in_frame(&frame, c.x, c.x_unit, c.y, c.y_unit, &x, &y);
		EXPECT_EQ(x, c.want_x) << c.what;
		EXPECT_EQ(y, c.want_y) << c.what;
	}
}

// Client requests to restack when something overlaps: TopIf raises, BottomIf lowers, Opposite does whichever
// applies; a request from the wrong window or without an overlapping window changes nothing.
TEST(StackRing, UnusualClientStackModes)
{
	open_wm_display();
	struct
	{
		const char *what;
		int mode;
		int who;
		bool with_sibling;
		bool is_client_window;
		Bool want;
		const char *want_order;
	} cases[] = {
		{"TopIf under an overlapping window", TopIf, 1, false, true, True, "B A C"},
		{"TopIf from the top", TopIf, 0, false, true, False, "A B C"},
		{"TopIf from a window nothing overlaps", TopIf, 2, false, true, False, "A B C"},
		{"TopIf with the overlapping sibling above", TopIf, 1, true, true, True, "B A C"},
		{"TopIf from another window than the client", TopIf, 1, false, false, False, "A B C"},
		{"BottomIf over an overlapping window", BottomIf, 0, false, true, True, "B C A"},
		{"BottomIf with nothing overlapping below", BottomIf, 1, false, true, False, "A B C"},
		{"Opposite above an overlapping window", Opposite, 0, false, true, True, "B C A"},
		{"Opposite below an overlapping window", Opposite, 1, false, true, True, "B A C"},
		{"Above is no unusual mode", Above, 1, false, true, False, "A B C"},
	};
	for (const auto &c : cases)
	{
		Ring ring;
		TarqWindow *w[3];
		const char *names[] = {"A", "B", "C"};
		const rectangle places[] = {{100, 100, 300, 190}, {150, 150, 300, 190}, {900, 700, 100, 100}};
		for (int i = 0; i < 3; i++)
		{
			Window f = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
			w[i] = ring.add(names[i], 4, f, (Window)(0x700 + i));
			w[i]->g.frame = places[i];
		}
		ResyncXStackingOrder();
		TarqWindow *r = w[c.who];
		TarqWindow *sib = c.with_sibling ? w[0] : nullptr;
		Bool rc = HandleUnusualStackmodes((unsigned)c.mode, r, c.is_client_window ? r->wins.client : 0x999, sib,
			sib ? sib->wins.client : None);
		EXPECT_EQ(rc, c.want) << c.what;
		EXPECT_EQ(Ring::order(), c.want_order) << c.what;
		EXPECT_EQ(x_order(ring), Ring::order()) << c.what;
		for (TarqWindow *t : w)
		{
			XDestroyWindow(dpy, t->wins.frame);
		}
	}
}

// A window counts as on top of its layer when the only windows above it in its layer do not overlap it or are
// on another desk; with the raise-over-unmanaged option any window above counts.
TEST(StackRing, OnTopOfLayerIgnoresWindowsThatDoNotOverlap)
{
	open_wm_display();
	Ring ring;
	TarqWindow *top = ring.add("top", 6);
	TarqWindow *far = ring.add("far", 4);
	TarqWindow *t = ring.add("t", 4);
	top->g.frame = {100, 100, 300, 200};
	far->g.frame = {800, 600, 100, 100};
	t->g.frame = {150, 150, 300, 200};
	EXPECT_TRUE(is_on_top_of_layer_ignore_rom(t)) << "a higher layer and a window that does not overlap";
	far->g.frame = {200, 200, 100, 100};
	EXPECT_FALSE(is_on_top_of_layer_ignore_rom(t));
	far->Desk = 1;
	EXPECT_TRUE(is_on_top_of_layer_ignore_rom(t)) << "a window on another desk";
	far->Desk = 0;
	far->g.frame = {800, 600, 100, 100};
	Scr.bo.do_raise_over_unmanaged = 1;
	EXPECT_FALSE(is_on_top_of_layer_ignore_rom(t));
	Scr.bo.do_raise_over_unmanaged = 0;
	EXPECT_TRUE(is_on_top_of_layer_ignore_rom(far));
	EXPECT_TRUE(intersect(0, 0, 10, 10, 9, 9, 5, 5));
	EXPECT_FALSE(intersect(0, 0, 10, 10, 10, 0, 5, 5)) << "touching edges do not overlap";
}

// The ring check reports layers that grow downwards, and a ring whose X order differs, with the ring dump.
TEST(StackRing, ConsistencyCheckReportsCorruptRings)
{
	open_wm_display();
	struct
	{
		const char *what;
		int layers[2];
		bool swap_in_x;
		const char *want;
	} cases[] = {
		{"sound", {6, 4}, false, nullptr},
		{"layers growing downwards", {4, 6}, false,
			"vsrc: stack ring is corrupt! 'b' (layer 6) is above 'a' (layer 4/4)\ndumping stack ring:\n    l=4 fw="},
		{"frames in the wrong X order", {4, 4}, true,
			"vsrc: window is at wrong position in stack ring: fw="},
	};
	debugging_stack_ring = 1;
	for (const auto &c : cases)
	{
		Ring ring;
		Window fa = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
		Window fb = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
		ring.add("a", c.layers[0], fa);
		ring.add("b", c.layers[1], fb);
		XRaiseWindow(dpy, c.swap_in_x ? fb : fa);
		testing::internal::CaptureStderr();
		verify_stack_ring_consistency();
		std::string err = testing::internal::GetCapturedStderr();
		if (c.want == nullptr)
		{
			EXPECT_EQ(err, "") << c.what;
		}
		else
		{
			EXPECT_EQ(err.rfind(c.want, 0), 0u) << c.what << ":\n" << err;
		}
		if (c.swap_in_x)
		{
			EXPECT_NE(err.find("dumping X stacking order:\n"), std::string::npos) << err;
		}
		XDestroyWindow(dpy, fa);
		XDestroyWindow(dpy, fb);
	}
	debugging_stack_ring = 0;
}

// A raise that finds the transients already in place leaves no marks behind for the next question: a window
// under the raised parent is not taken for a member of its own subtree.
TEST(StackRing, MarksOfAStandingRaiseDoNotLeak)
{
	open_wm_display();
	Ring ring;
	TarqWindow *t = ring.add("T", 4, None, 0x801);
	TarqWindow *p = ring.add("P", 4, None, 0x800);
	TarqWindow *w = ring.add("W", 4, None, 0x802);
	make_transient(t, p);
	p->flags.common.s.do_raise_transient = 1;
	w->flags.common.s.do_raise_transient = 1;
	t->g.frame = {0, 0, 50, 50};
	p->g.frame = {100, 100, 300, 200};
	w->g.frame = {150, 150, 300, 200};
	XSync(dpy, False);
	unsigned long before = NextRequest(dpy);
	RaiseWindow(p, False);
	ASSERT_EQ(NextRequest(dpy), before) << "the order stood";
	ASSERT_EQ(Ring::order(), "T P W");
	EXPECT_FALSE(is_on_top_of_layer_ignore_rom(w)) << "P overlaps W from above";
}

namespace {

// Mapped client windows of the window manager's own connection, with records that take the focus by default.
struct FocusRing : Ring
{
	TarqWindow *client(const char *name, int x = 100)
	{
		Window w = XCreateSimpleWindow(dpy, Scr.Root, x, 100, 50, 50, 0, 0, 0);
		XMapWindow(dpy, w);
		TarqWindow *t = add(name, 4, w, w);
		fpol_init_default_fp(&t->flags.common.s.focus_policy);
		t->g.frame = {x, 100, 50, 50};
		XSaveContext(dpy, w, TarqContext, (XPointer)t);
		return t;
	}
	FocusRing()
	{
		XMapWindow(dpy, Scr.NoFocusWin);
		Scr.flags.is_pointer_on_this_screen = 1;
		set_focus_window(nullptr);
	}
	~FocusRing()
	{
		set_focus_window(nullptr);
		for (const auto &r : records)
		{
			XDeleteContext(dpy, r->wins.client, TarqContext);
			XDestroyWindow(dpy, r->wins.client);
		}
		XSync(dpy, False);
	}
	static std::string list()
	{
		std::string s;
		for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
		{
			s += std::string(s.empty() ? "" : " ") + t->name.name;
		}
		return s;
	}
};

Window x_focus()
{
	Window w;
	int revert;
	XSync(dpy, False);
	XGetInputFocus(dpy, &w, &revert);
	return w;
}

void focus_by_command(TarqWindow *fw, bool is_flip)
{
	sftfwin_args_t args = {};
	args.do_allow_force_broadcast = 1;
	args.is_focus_by_flip_focus_cmd = is_flip ? 1 : 0;
	args.set_by = FOCUS_SET_BY_FUNCTION;
	set_focus_to_fwin(fw->wins.client, fw, &args);
}

} // namespace

// Flips bring a window to the front of the window list, so that two of them alternate; a focus by command
// rotates the list; every change that passes the policy says whether it was a flip.
TEST(Focus, WindowListOrder)
{
	open_wm_display();
	FocusRing ring;
	TarqWindow *a = ring.client("A");
	TarqWindow *b = ring.client("B");
	TarqWindow *c = ring.client("C");
	TarqWindow *d = ring.client("D");
	struct
	{
		TarqWindow *fw;
		bool is_flip;
		const char *want_list;
	} steps[] = {
		{c, true, "C A B D"},
		{a, true, "A C B D"},
		{c, true, "C A B D"},
		{b, false, "B D C A"},
		{d, true, "D B C A"},
		{a, false, "A D B C"},
	};
	for (const auto &s : steps)
	{
		focus_by_command(s.fw, s.is_flip);
		EXPECT_EQ(FocusRing::list(), s.want_list) << s.fw->name.name;
		EXPECT_EQ(get_focus_window(), s.fw);
		EXPECT_EQ(x_focus(), s.fw->wins.client);
		EXPECT_EQ(IsLastFocusSetByMouse(), s.is_flip ? True : False);
	}
	// a window the policy keeps from commands is refused and changes nothing
	b->flags.common.s.focus_policy.do_focus_by_function = 0;
	focus_by_command(b, true);
	EXPECT_EQ(get_focus_window(), a);
	EXPECT_EQ(FocusRing::list(), "A D B C");
	EXPECT_EQ(IsLastFocusSetByMouse(), False);
}

// A window off the current page is not focused unless the request forbids the visibility test; the no-focus
// window takes the focus instead.
TEST(Focus, WindowsOffThePageAreNotFocused)
{
	open_wm_display();
	FocusRing ring;
	TarqWindow *a = ring.client("A");
	TarqWindow *off = ring.client("off", 100);
	off->g.frame.x = Scr.MyDisplayWidth + 100;
	focus_by_command(a, false);
	ASSERT_EQ(x_focus(), a->wins.client);
	focus_by_command(off, false);
	EXPECT_EQ(get_focus_window(), nullptr);
	EXPECT_EQ(x_focus(), Scr.NoFocusWin);
	_ReturnFocusWindow(off);
	EXPECT_EQ(get_focus_window(), off) << "the visibility test is skipped";
	EXPECT_EQ(x_focus(), off->wins.client);
}

// When the focused window goes away, a transient hands the focus to its parent and a window that releases
// the focus to the next suitable window of the list; without either the no-focus window takes it.
TEST(Focus, SuccessorAfterAnUnmap)
{
	open_wm_display();
	struct
	{
		const char *what;
		void (*setup)(TarqWindow *gone, TarqWindow *skipped, TarqWindow *next, TarqWindow *parent);
		int want; // 0 none, 1 next, 2 parent
	} cases[] = {
		{"a window that keeps the focus to itself", [](TarqWindow *, TarqWindow *, TarqWindow *, TarqWindow *) {},
			0},
		{"ReleaseFocus skips a window left out of cycling",
			[](TarqWindow *g, TarqWindow *s, TarqWindow *, TarqWindow *) {
				g->flags.common.s.focus_policy.do_close_releases_focus = 1;
				s->flags.common.s.do_circulate_skip = 1;
			},
			1},
		{"ReleaseFocus skips a window of another desk and one that refuses handed focus",
			[](TarqWindow *g, TarqWindow *s, TarqWindow *n, TarqWindow *) {
				g->flags.common.s.focus_policy.do_close_releases_focus = 1;
				s->Desk = 1;
				n->flags.common.s.focus_policy.do_override_release_focus = 1;
			},
			2},
		{"a transient returns the focus to its parent",
			[](TarqWindow *g, TarqWindow *, TarqWindow *, TarqWindow *p) {
				make_transient(g, p);
			},
			2},
		{"a transient whose parent refuses handed focus",
			[](TarqWindow *g, TarqWindow *, TarqWindow *, TarqWindow *p) {
				make_transient(g, p);
				p->flags.common.s.focus_policy.do_override_release_focus = 1;
			},
			0},
	};
	for (const auto &c : cases)
	{
		FocusRing ring;
		TarqWindow *gone = ring.client("gone");
		TarqWindow *skipped = ring.client("skipped");
		TarqWindow *next = ring.client("next");
		TarqWindow *parent = ring.client("parent");
		c.setup(gone, skipped, next, parent);
		_SetFocusWindow(gone, True, FOCUS_SET_FORCE, False);
		ASSERT_EQ(get_focus_window(), gone) << c.what;
		restore_focus_after_unmap(gone, False);
		TarqWindow *want = (c.want == 1) ? next : (c.want == 2) ? parent : nullptr;
		EXPECT_EQ(get_focus_window(), want) << c.what;
		EXPECT_EQ(x_focus(), want ? want->wins.client : Scr.NoFocusWin) << c.what;
	}
}

// Whether a window being mapped takes the focus, and whether the focus is offered on when the focused window
// goes away, by the transient relation and the policy.
TEST(Focus, OpenAndCloseQueries)
{
	open_wm_display();
	FocusRing ring;
	TarqWindow *a = ring.client("A");
	TarqWindow *b = ring.client("B");
	TarqWindow *t = ring.client("T");
	_SetFocusWindow(a, True, FOCUS_SET_FORCE, False);
	ASSERT_EQ(get_focus_window(), a);
	EXPECT_FALSE(focus_query_open_grab_focus(b, nullptr)) << "a plain window does not grab the focus";
	b->flags.common.s.focus_policy.do_open_grabs_focus = 1;
	EXPECT_TRUE(focus_query_open_grab_focus(b, nullptr));
	a->flags.common.s.focus_policy.do_override_grab_focus = 1;
	EXPECT_FALSE(focus_query_open_grab_focus(b, nullptr)) << "the focused window overrides it";
	a->flags.common.s.focus_policy.do_override_grab_focus = 0;

	make_transient(t, a);
	EXPECT_TRUE(focus_query_open_grab_focus(t, nullptr)) << "a transient of the focused window";
	make_transient(t, b);
	EXPECT_FALSE(focus_query_open_grab_focus(t, nullptr)) << "a transient of another window";
	EXPECT_FALSE(focus_query_close_release_focus(t)) << "not focused";

	_SetFocusWindow(t, True, FOCUS_SET_FORCE, False);
	EXPECT_TRUE(focus_query_close_release_focus(t)) << "a focused transient gives the focus back";
	t->flags.common.s.focus_policy.do_close_releases_focus_transient = 0;
	EXPECT_FALSE(focus_query_close_release_focus(t));
	_SetFocusWindow(b, True, FOCUS_SET_FORCE, False);
	b->wins.transientfor = None;
	EXPECT_FALSE(focus_query_close_release_focus(b));
	b->flags.common.s.focus_policy.do_close_releases_focus = 1;
	EXPECT_TRUE(focus_query_close_release_focus(b));
}
