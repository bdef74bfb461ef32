// Proxy groups: restacking, iconifying, isolation and rotation, desk moves and the moves that follow a member.
#include <limits.h>
#include <stdio.h>

#include <string>

#include "Proxy.h"

namespace {

// Carries an action on one window over to the rest of its group and keeps a local model of the
// stacking order. Windows belong together when they share a desk and a nonzero group number, and
// Provokable or Provoked decides which of them follow. In the model a smaller stack value is
// nearer the top; RaiseLowerGroup sets the wanted order in stack_desired and RestackIncremental
// moves real windows until both orders agree. Geometry changes from ShiftWindows and CatchWindows
// are written to the records first and sent later by ResolvePendingWindows, while AdhereGroup
// sends them at once.
bool in_group_here(ProxyWindow *q, ProxyWindow *instigator)
{
	return q != instigator && q->desk == deskNumber && q->group == instigator->group;
}

} // namespace

void RefineStack(int desired)
{
	// Renumber 0..n-1 by the current values; equal values keep list order (a stable selection).
	int n = 0;
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		// -1 marks a record as not ranked yet. Ranks are gathered in stack_tmp so that the values
		// being compared stay unchanged until the end.
		p->stack_tmp = -1;
		n++;
	}
	for (int rank = 0; rank < n; rank++)
	{
		ProxyWindow *best = nullptr;
		for (ProxyWindow *p = firstProxy; p; p = p->next)
		{
			if (p->stack_tmp >= 0)
			{
				continue;
			}
			// Values 5, -10000, 5 become 1, 0, 2: the strict comparison lets the earlier of two
			// equal records win.
			int v = desired ? p->stack_desired : p->stack;
			if (!best || v < (desired ? best->stack_desired : best->stack))
			{
				best = p;
			}
		}
		best->stack_tmp = rank;
	}
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		(desired ? p->stack_desired : p->stack) = p->stack_tmp;
	}
}

void ReadStack(unsigned long *body, unsigned long length)
{
	// Four words of the length are not window data; the rest is read in groups of three whose
	// first word is a window. The test avoids unsigned wraparound for short messages.
	unsigned long words = length > 4 ? length - 4 : 0;
	ProxyWindow *r = nullptr;
	for (unsigned long i = 0; i + 3 <= words && !r; i += 3)
	{
		r = FindProxy((Window)body[i]);
	}
	if (!r)
	{
		return;
	}
	// The first known window anchors the reported run at its present position.
	int base = r->stack;
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		if (p->stack > base)
		{
			// Makes room above the anchor for the listed windows. With A0 B1 C2 D3 and a report of
			// B, D, C goes to 10002, B and D get 1 and 2, and the refined order is A B D C.
			p->stack += 10000;
		}
	}
	int next = base;
	for (unsigned long i = 0; i + 3 <= words; i += 3)
	{
		ProxyWindow *p = FindProxy((Window)body[i]);
		if (p && p->window == (Window)body[i])
		{
			p->stack = next++;
		}
	}
	RefineStack(0);
}

void RaiseLowerGroup(Window w, int raise)
{
	ProxyWindow *p = FindProxy(w);
	if (!p)
	{
		return;
	}
	// The extreme value sorts ahead of or behind all others, and RefineStack turns it back into an
	// ordinary rank.
	int extreme = raise ? INT_MIN : INT_MAX;
	p->stack = extreme;
	RefineStack(0);
	if (p->flags.is_isolated || !Provokable(p, PROXY_PROVOKE_RAISE))
	{
		return;
	}
	// RestackIncremental marks the windows it moves. A report in the same direction for a marked
	// window stops here, so the group is not restacked again because of it.
	if (p->raised == (raise ? 1 : -1))
	{
		return;
	}
	p->raised = 0;
	if (p->flags.is_iconified || p->group == 0)
	{
		return;
	}
	// Set again because RefineStack replaced it by a rank; it is copied into stack_desired,
	// keeping the instigator beyond its shifted members.
	p->stack = extreme;
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		q->stack_desired = q->stack;
	}
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (in_group_here(q, p) && Provokable(q, PROXY_PROVOKE_RAISE))
		{
			// The shift moves members past unrelated windows yet keeps their order among
			// themselves. Raising P in P0 A1 B2, with B in its group, yields the desired order P B
			// A.
			q->stack_desired += raise ? -10000 : 10000;
		}
	}
	Restack(raise);
}

void RestackIncremental(int raise)
{
	// Both orders must be dense ranks before their differences can be compared.
	RefineStack(0);
	RefineStack(1);
	// Each step moves the window that is furthest from its place, and the loop ends when no gap is
	// left or after 33 moves. For stack P A B and desired P B A, B is raised first and then P,
	// which gives P B A.
	for (int step = 0; step < 33; step++)
	{
		ProxyWindow *best = nullptr;
		int best_gap = 0;
		for (ProxyWindow *p = firstProxy; p; p = p->next)
		{
			int gap = raise ? p->stack - p->stack_desired : p->stack_desired - p->stack;
			if (gap > best_gap)
			{
				best = p;
				best_gap = gap;
			}
		}
		if (!best)
		{
			break;
		}
		if (raise)
		{
			best->raised = 1;
			if (dpy)
			{
				XRaiseWindow(dpy, best->window);
			}
			// Mirrors the X request in the model, so the next gap is computed from the new order.
			best->stack = INT_MIN;
		}
		else
		{
			best->raised = -1;
			if (dpy)
			{
				XLowerWindow(dpy, best->window);
			}
			best->stack = INT_MAX;
		}
		RefineStack(0);
	}
}

void Restack(int raise)
{
	RestackIncremental(raise);
}

void ClearRaised(void)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		p->raised = 0;
	}
}

// Sends commands only to the other members on the current desk; the instigator itself is left
// alone. Group 0 means ungrouped and has no members to act on.
void IconifyGroup(ProxyWindow *instigator, int iconify)
{
	if (!instigator || instigator->group == 0)
	{
		return;
	}
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (in_group_here(q, instigator) && Provoked(instigator, q, PROXY_PROVOKE_ICON))
		{
			send_command_to_tarq(iconify ? "Iconify On" : "Iconify Off", q->window);
		}
	}
}

void IsolateGroup(ProxyWindow *instigator, int isolate)
{
	if (!instigator || instigator->group == 0)
	{
		return;
	}
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (in_group_here(q, instigator))
		{
			q->flags.is_isolated = isolate ? 1 : 0;
			DrawProxyBackground(q);
			DrawWindow(q);
		}
	}
}

void IsolateCheck(ProxyWindow *instigator, int force_other)
{
	if (!instigator || !instigator->flags.is_isolated)
	{
		return;
	}
	// A visible member has taken over: the others are iconified and given its geometry. Otherwise,
	// when it is iconified or force_other is set, another member has to take its place.
	if (!force_other && !instigator->flags.is_iconified)
	{
		IconifyGroup(instigator, 1);
		AdhereGroup(instigator);
		return;
	}
	// A member that is already visible is preferred; only if there is none does force_other open
	// an iconified one.
	ProxyWindow *n = FindNeighborInGroup(instigator, 1);
	if (n)
	{
		IconifyGroup(n, 1);
	}
	else
	{
		n = FindNeighborInGroup(instigator, 0);
		if (n && force_other)
		{
			send_command_to_tarq("Iconify Off", n->window);
		}
	}
	// n may be null here, which AdhereGroup accepts.
	AdhereGroup(n);
}

void RotateIsolated(ProxyWindow *instigator, int direction)
{
	auto usable = [](ProxyWindow *p) { return p && p->group != 0 && p->flags.is_isolated; };
	if (!usable(instigator))
	{
		instigator = last_rotation_instigator;
		if (!usable(instigator))
		{
			return;
		}
	}
	last_rotation_instigator = instigator;
	ProxyWindow *target = nullptr, *first_iconified = nullptr;
	bool met_visible = false;
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (q->desk != instigator->desk || q->group != instigator->group)
		{
			continue;
		}
		if (direction > 0)
		{
			// Forward picks the first iconified member after a visible one. If none follows,
			// first_iconified wraps round to the start: with A iconified and B visible, the target
			// is A.
			if (q->flags.is_iconified)
			{
				if (met_visible)
				{
					target = q;
					break;
				}
				if (!first_iconified)
				{
					first_iconified = q;
				}
			}
			else
			{
				met_visible = true;
			}
		}
		else
		{
			// Backward keeps the latest iconified member until a visible one follows. For A
			// iconified, B visible, C iconified that is A; if A is the visible one, the search
			// runs to the end and wraps to C.
			if (q->flags.is_iconified)
			{
				target = q;
			}
			else if (target)
			{
				break;
			}
		}
	}
	if (!target && direction > 0)
	{
		target = first_iconified;
	}
	if (target)
	{
		send_command_to_tarq("Iconify Off", target->window);
	}
}

void MoveGroupToDesk(ProxyWindow *instigator, int desk)
{
	if (!instigator || instigator->group == 0)
	{
		return;
	}
	// Saved because the loop rewrites the instigator's own desk and group, after which later
	// members would no longer compare equal.
	int old_desk = instigator->desk, old_group = instigator->group;
	// Chosen before anything moves, so the group cannot merge with one already on the target desk.
	int new_group = FindUniqueGroup(desk);
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (q->desk != old_desk || q->group != old_group ||
			(q != instigator && !Provoked(instigator, q, PROXY_PROVOKE_DESK)))
		{
			continue;
		}
		if (q == instigator && !Provokable(q, PROXY_PROVOKE_DESK))
		{
			continue;
		}
		q->desk = desk;
		q->group = new_group;
		send_command_to_tarq(("MoveToDesk 0 " + std::to_string(desk)).c_str(), q->window);
		DrawProxy(q);
	}
}

// The trailing p makes the sizes and positions pixels. The record is not updated here; callers do
// that.
void MoveProxiedWindow(ProxyWindow *p, int x, int y, int w, int h)
{
	char buf[128];
	snprintf(buf, sizeof(buf), "ResizeMove frame %dp %dp +%dp +%dp", w, h, x, y);
	send_command_to_tarq(buf, p->window);
}

void ShiftWindows(ProxyWindow *instigator, int dx, int dy)
{
	// The instigator must not be null. While windows are shown, only an isolated group is shifted;
	// soft members never pull the others along.
	if ((are_windows_shown && !instigator->flags.is_isolated) || instigator->group == 0 || instigator->flags.is_soft)
	{
		return;
	}
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (in_group_here(q, instigator) &&
			(instigator->flags.is_isolated || Provoked(instigator, q, PROXY_PROVOKE_DRAG)))
		{
			q->x += dx;
			q->y += dy;
			WaitToConfig(q);
		}
	}
}

// Moves the edge that members share with the instigator from one coordinate to another; members
// with no edge at from are skipped.
void CatchWindows(ProxyWindow *instigator, int vertical, int from, int to)
{
	if ((are_windows_shown && !instigator->flags.is_isolated) || instigator->group == 0 || instigator->flags.is_soft)
	{
		return;
	}
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (!in_group_here(q, instigator) || q->flags.is_soft || !Provoked(instigator, q, PROXY_PROVOKE_DRAG))
		{
			continue;
		}
		int x = q->x, y = q->y, width = q->goal_width, height = q->goal_height;
		if (!vertical)
		{
			if (q->x == from)
			{
				// Moving the near edge keeps the far one fixed: x 100, width 200, from 100 to 120
				// gives x 120, width 180. Moving the far edge from 300 to 350 keeps x and gives
				// width 250.
				x = to;
				width -= to - from;
			}
			else if (q->x + q->goal_width == from)
			{
				width = to - q->x;
			}
			else
			{
				continue;
			}
		}
		else
		{
			if (q->y == from)
			{
				y = to;
				height -= to - from;
			}
			else if (q->y + q->goal_height == from)
			{
				height = to - q->y;
			}
			else
			{
				continue;
			}
		}
		if (x != q->x || y != q->y)
		{
			WaitToConfig(q);
			q->x = x;
			q->y = y;
		}
		// Increments below 1 count as 1: a packet may carry 0.
		int incx = q->incx < 1 ? 1 : q->incx;
		int incy = q->incy < 1 ? 1 : q->incy;
		if (width < q->w || width >= q->w + incx || height < q->h || height >= q->h + incy)
		{
			WaitToConfig(q);
			if (width < q->w)
			{
				// Rounds so that w ends at the largest step not above width: w 200, increment 10
				// and width 183 remove two steps, giving 180. Growing to 225 adds two steps,
				// giving 220.
				q->w -= ((q->w - width - 1) / incx + 1) * incx;
			}
			else if (width >= q->w + incx)
			{
				q->w += ((width - q->w) / incx) * incx;
			}
			if (height < q->h)
			{
				q->h -= ((q->h - height - 1) / incy + 1) * incy;
			}
			else if (height >= q->h + incy)
			{
				q->h += ((height - q->h) / incy) * incy;
			}
		}
		// The exact goal is kept apart from the stepped w and h, so rounding does not add up over
		// successive moves.
		q->goal_width = width;
		q->goal_height = height;
	}
}

// Compares with the instigator's desk rather than the current one. Members that already have its
// geometry get no command, so repeated calls are quiet.
void AdhereGroup(ProxyWindow *instigator)
{
	if (!instigator || instigator->group == 0 || instigator->flags.is_soft)
	{
		return;
	}
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (q == instigator || q->desk != instigator->desk || q->group != instigator->group || q->flags.is_soft)
		{
			continue;
		}
		if (q->x != instigator->x || q->y != instigator->y || q->goal_width != instigator->goal_width ||
			q->goal_height != instigator->goal_height)
		{
			q->x = instigator->x;
			q->y = instigator->y;
			q->goal_width = instigator->goal_width;
			q->goal_height = instigator->goal_height;
			MoveProxiedWindow(q, q->x, q->y, q->goal_width, q->goal_height);
		}
	}
}

void WaitToConfig(ProxyWindow *p)
{
	// Counts every request, but only the first one while waiting_to_config is clear sends Resolve;
	// later changes wait for the same answer.
	p->pending_config++;
	if (!waiting_to_config)
	{
		waiting_to_config = 1;
		SendResolve(p);
	}
}

void SendResolve(ProxyWindow *p)
{
	send_pipe_to_tarq(self_text("Resolve").c_str(), p->window);
}

// Sends the latest stored geometry once per window, however many changes were counted. The
// counters are not reset here.
void ResolvePendingWindows(void)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		if (p->pending_config)
		{
			MoveProxiedWindow(p, p->x, p->y, p->goal_width, p->goal_height);
		}
	}
}
