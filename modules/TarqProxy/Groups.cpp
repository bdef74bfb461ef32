// Proxy groups: window facts (leader, process, parent process), named-group membership, group numbers and follow rules.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "Proxy.h"

// Gathers facts about windows from X properties and /proc and uses them to place each window in a
// named group and a numbered group. UpdateProxyGroup drives this: it tries windows of the same
// application, then name patterns, then excludes, and finally members of the same named group. A
// named group holds the rules, while the group number says which windows on one desk act together,
// with 0 for none. Provokable and Provoked then read the follow rules for the operations that act
// on whole groups.
unsigned long GetProperty(Window w, const char *propertyname)
{
	if (!dpy)
	{
		return 0;
	}
	// True means look up only: if the atom does not exist, no window can carry the property, and 0
	// is returned.
	Atom atom = XInternAtom(dpy, propertyname, True);
	if (atom == None)
	{
		return 0;
	}
	Atom type;
	int format = 0;
	unsigned long n = 0, after = 0;
	unsigned char *data = nullptr;
	if (XGetWindowProperty(dpy, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) !=
		Success)
	{
		return 0;
	}
	unsigned long value = 0;
	if (data && n > 0)
	{
		if (format == 32)
		{
			// Xlib delivers 32-bit items as an array of long, even where long has 64 bits, so the
			// cast must not be to a 32-bit type.
			value = ((unsigned long *)data)[0];
		}
		else if (format == 16)
		{
			value = ((unsigned short *)data)[0];
		}
		else if (format == 8)
		{
			value = data[0];
		}
	}
	if (data)
	{
		XFree(data);
	}
	return value;
}

// 0 means the process is unknown, and FindNeighborForProcess then does not search.
int GetProcessId(Window w)
{
	return (int)GetProperty(w, "_NET_WM_PID");
}

int GetLeader(Window w)
{
	int leader = (int)GetProperty(w, "WM_CLIENT_LEADER");
	// Without a WM_CLIENT_LEADER the window group from the WM hints serves instead; 0 remains if
	// neither is set.
	if (leader == 0 && dpy)
	{
		XWMHints *hints = XGetWMHints(dpy, w);
		if (hints)
		{
			if (hints->flags & WindowGroupHint)
			{
				leader = (int)hints->window_group;
			}
			XFree(hints);
		}
	}
	return leader;
}

int GetParentProcessId(int pid)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/%d/stat", pid);
	FILE *f = fopen(path, "r");
	if (!f)
	{
		return 0;
	}
	char buf[33];
	size_t n = fread(buf, 1, 32, f);
	fclose(f);
	buf[n] = 0;
	int ppid = 0;
	// Skips the pid, the parenthesised name and the state letter: "1234 (xterm) S 1200" gives
	// 1200.
	if (sscanf(buf, "%*d %*[^)]) %*s %d", &ppid) != 1)
	{
		return 0;
	}
	return ppid;
}

// Returns the first other member on the same desk. A nonzero not_iconified limits the search to
// members that are not iconified.
ProxyWindow *FindNeighborInGroup(ProxyWindow *p, int not_iconified)
{
	if (!p)
	{
		return nullptr;
	}
	for (ProxyWindow *o = firstProxy; o; o = o->next)
	{
		if (o != p && o->desk == p->desk && o->group != 0 && o->group == p->group &&
			(!not_iconified || !o->flags.is_iconified))
		{
			return o;
		}
	}
	return nullptr;
}

// Lets a window without a named group of its own borrow the rules of a member sharing its number
// on the current desk.
ProxyGroup *FindProxyGroupOfNeighbor(ProxyWindow *p)
{
	if (p->group == 0)
	{
		return nullptr;
	}
	for (ProxyWindow *o = firstProxy; o; o = o->next)
	{
		if (o != p && o->desk == deskNumber && o->group == p->group && o->proxy_group)
		{
			return o->proxy_group;
		}
	}
	return nullptr;
}

// Takes the smallest number from 1 not in use on the desk: with 1, 2 and 4 taken it returns 3.
// Numbers are per desk, so the same one may appear on another.
int FindUniqueGroup(int desk)
{
	for (int g = 1;; g++)
	{
		bool used = false;
		for (ProxyWindow *o = firstProxy; o && !used; o = o->next)
		{
			used = o->desk == desk && o->group == g;
		}
		if (!used)
		{
			return g;
		}
	}
}

int ProxyGroupCheckSoft(ProxyGroup *group, ProxyWindow *p)
{
	WindowName *n = group ? FindWindowName(group->includes, p->name) : nullptr;
	return n && n->flags.is_soft ? 1 : 0;
}

int ProxyGroupCheckWeak(ProxyGroup *group, ProxyWindow *p)
{
	WindowName *n = group ? FindWindowName(group->includes, p->name) : nullptr;
	return n && n->flags.is_weak ? 1 : 0;
}

namespace {

void send_isolate_toggle(ProxyWindow *p)
{
	send_pipe_to_tarq(self_text("IsolateToggle").c_str(), p->window);
}

// The neighbour search shared by the leader and the process family: match tells which records count.
template <typename Match> ProxyWindow *find_neighbor(ProxyWindow *p, int desk, Match match)
{
	int autoinc = 0;
	ProxyWindow *neighbor = nullptr;
	for (ProxyWindow *o = firstProxy; o; o = o->next)
	{
		if (o == p || o->desk != desk || !o->proxy_group || !match(o))
		{
			continue;
		}
		// A related window is not enough: the neighbour's group must include this name or accept
		// relatives automatically.
		if (!MatchWindowName(o->proxy_group->includes, p->name))
		{
			autoinc = o->proxy_group->flags.auto_include;
			if (!autoinc)
			{
				continue;
			}
		}
		p->flags.is_soft = autoinc && o->proxy_group->flags.auto_soft;
		if (o->proxy_group->flags.isolated && !p->flags.is_isolated)
		{
			send_isolate_toggle(p);
		}
		// A neighbour that already has a number settles the search; one without is only
		// remembered.
		if (o->group != 0)
		{
			return o;
		}
		neighbor = o;
	}
	if (!neighbor)
	{
		return nullptr;
	}
	// No suitable neighbour had a number, so the matching windows get a fresh one. The returned
	// neighbour then carries it for the caller to copy.
	int g = FindUniqueGroup(desk);
	for (ProxyWindow *o = firstProxy; o; o = o->next)
	{
		if (o->desk == desk && o->proxy_group && match(o))
		{
			o->group = g;
		}
	}
	return neighbor;
}

} // namespace

ProxyWindow *FindNeighborForLeader(ProxyWindow *p, int desk, int leader)
{
	if (leader == 0)
	{
		return nullptr;
	}
	return find_neighbor(p, desk, [leader](ProxyWindow *o) { return o->leader == leader; });
}

ProxyWindow *FindNeighborForProcess(ProxyWindow *p, int desk, int pid, int ppid)
{
	if (pid == 0)
	{
		return nullptr;
	}
	return find_neighbor(p, desk, [pid, ppid](ProxyWindow *o) {
		// Matches the same process, its parent or its child. For pid 50 and ppid 40, records with
		// pid 50 or 40 or ppid 50 count; a sibling that only shares ppid 40 does not. The zero
		// test keeps an unknown parent from matching records with an unknown pid.
		return o->pid == pid || (ppid != 0 && o->pid == ppid) || o->ppid == pid;
	});
}

ProxyWindow *FindNeighborForProxy(ProxyWindow *p)
{
	if (!p)
	{
		return nullptr;
	}
	ProxyWindow *remembered = nullptr;
	for (ProxyWindow *o = firstProxy; o; o = o->next)
	{
		if (o == p || o->desk != p->desk || o->proxy_group != p->proxy_group)
		{
			continue;
		}
		if (p->proxy_group && p->proxy_group->flags.isolated && !p->flags.is_isolated)
		{
			send_isolate_toggle(p);
		}
		if (o->group != 0)
		{
			return o;
		}
		remembered = o;
	}
	if (!remembered)
	{
		return nullptr;
	}
	int g = FindUniqueGroup(p->desk);
	for (ProxyWindow *o = firstProxy; o; o = o->next)
	{
		if (o->desk == p->desk && o->proxy_group == p->proxy_group)
		{
			// Covers p as well, since its named group equals itself.
			o->group = g;
		}
	}
	return remembered;
}

// A shared leader takes precedence; process relations are tried only when it finds nothing.
ProxyWindow *FindNeighborForApplication(ProxyWindow *p)
{
	ProxyWindow *n = FindNeighborForLeader(p, p->desk, p->leader);
	if (!n)
	{
		n = FindNeighborForProcess(p, p->desk, p->pid, p->ppid);
	}
	return n;
}

// Leaves a window that already has a named group untouched, so UpdateProxyGroupForAll can be run
// repeatedly.
void UpdateProxyGroup(ProxyWindow *p)
{
	if (!p || p->proxy_group)
	{
		return;
	}
	ProxyWindow *n = FindNeighborForApplication(p);
	p->proxy_group = nullptr;
	if (n && n->proxy_group)
	{
		p->group = n->group;
		p->proxy_group = n->proxy_group;
	}
	if (!p->proxy_group)
	{
		p->proxy_group = FindProxyGroupWithWindowName(p->name);
		// A weak include does not bring a window in by name alone; it only admits one through a
		// related window above.
		if (p->proxy_group && ProxyGroupCheckWeak(p->proxy_group, p))
		{
			p->proxy_group = nullptr;
		}
	}
	// Comes after both ways of joining, so an exclude overrides them and also drops the inherited
	// number.
	if (p->proxy_group && MatchWindowName(p->proxy_group->excludes, p->name))
	{
		p->proxy_group = nullptr;
		p->group = 0;
	}
	// With ignore_ids, windows of the same named group are joined even when no leader or process
	// links them.
	if (p->proxy_group && p->group == 0 && p->proxy_group->flags.ignore_ids)
	{
		ProxyWindow *o = FindNeighborForProxy(p);
		if (o)
		{
			p->group = o->group;
		}
	}
	if (p->proxy_group)
	{
		// Keeps softness already set by the neighbour search and adds that of the matching
		// include.
		p->flags.is_soft = p->flags.is_soft || ProxyGroupCheckSoft(p->proxy_group, p);
	}
}

void UpdateProxyGroupForAll(void)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		UpdateProxyGroup(p);
	}
}

// A joining window takes over the isolation state of an existing member, and leaving with group 0
// clears both soft and isolated.
void SetGroup(ProxyWindow *p, int group)
{
	p->group = group;
	if (group != 0)
	{
		// The number was assigned first because this search depends on it; iconified members count
		// too.
		ProxyWindow *n = FindNeighborInGroup(p, 0);
		if (n)
		{
			p->flags.is_isolated = n->flags.is_isolated;
			if (n->flags.is_isolated)
			{
				AdhereGroup(n);
			}
		}
		if (p->flags.is_isolated && !p->flags.is_iconified)
		{
			// Only one member of an isolated group stays open, so a visible newcomer has the
			// others iconified, as far as their rules allow.
			IconifyGroup(p, 1);
		}
	}
	else
	{
		p->flags.is_soft = 0;
		p->flags.is_isolated = 0;
	}
}

// The setting of the matching include comes first, then that of the group. Windows with no named
// group, own or borrowed, always take part.
int Provokable(ProxyWindow *p, proxy_provoke_t provocation)
{
	ProxyGroup *g = p->proxy_group ? p->proxy_group : FindProxyGroupOfNeighbor(p);
	if (!g)
	{
		return 1;
	}
	auto pick = [&](const FollowFlags &f) -> unsigned {
		bool soft = p->flags.is_soft;
		switch (provocation)
		{
		case PROXY_PROVOKE_RAISE:
			return soft ? f.soft_raise : f.hard_raise;
		case PROXY_PROVOKE_DESK:
			return soft ? f.soft_desk : f.hard_desk;
		case PROXY_PROVOKE_DRAG:
			return soft ? f.soft_drag : f.hard_drag;
		case PROXY_PROVOKE_ICON:
			return soft ? f.soft_icon : f.hard_icon;
		}
		return PROXY_FOLLOW_ON;
	};
	WindowName *n = FindWindowName(g->includes, p->name);
	if (n)
	{
		unsigned v = pick(n->flags);
		if (v != PROXY_FOLLOW_INHERIT)
		{
			return v == PROXY_FOLLOW_ON ? 1 : 0;
		}
	}
	// INHERIT has nothing further to defer to at group level, so anything but OFF counts as on.
	return pick(g->flags) == PROXY_FOLLOW_OFF ? 0 : 1;
}

// Both sides must agree: a window that may not follow does not lead others either.
int Provoked(ProxyWindow *instigator, ProxyWindow *p, proxy_provoke_t provocation)
{
	return Provokable(instigator, provocation) && Provokable(p, provocation);
}
