// Proxy module window tracking: records from the add, configure, iconify and destroy packets, and the ring of geometry stamps.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Proxy.h"

GeometryStamp *stampQueue = nullptr;
int stamp = 0, stampMin = 0, stampMax = 0;
int waiting_to_stamp = 0, waiting_to_config = 0, pending_do = 0;

namespace {

long body_long(TarqPacket *packet, int offset)
{
	long v;
	memcpy(&v, (char *)packet->body + offset, sizeof(v));
	return v;
}

} // namespace

void ConfigureWindow(TarqPacket *packet)
{
	const uint32_t *flags = (const uint32_t *)((char *)packet->body + CWP_FLAGS);
	if (cwf_get(flags, CWF_DO_WINDOW_LIST_SKIP))
	{
		return;
	}
	Window window = (Window)body_long(packet, CWP_W);
	int wx = (int)body_long(packet, CWP_FRAME_X);
	int wy = (int)body_long(packet, CWP_FRAME_Y);
	int ww = (int)body_long(packet, CWP_FRAME_WIDTH);
	int wh = (int)body_long(packet, CWP_FRAME_HEIGHT);
	int desk = (int)body_long(packet, CWP_DESK);
	int leader = GetLeader(window);
	int pid = GetProcessId(window);
	int ppid = pid ? GetParentProcessId(pid) : 0;
	ProxyWindow *p = FindProxy(window);
	bool is_new = false;
	if (!p || p->window != window)
	{
		p = new_ProxyWindow();
		p->next = firstProxy;
		if (firstProxy)
		{
			firstProxy->prev = p;
		}
		else
		{
			lastProxy = p;
		}
		firstProxy = p;
		p->window = window;
		p->flags.is_iconified = cwf_get(flags, CWF_IS_ICONIFIED) ? 1 : 0;
		is_new = true;
	}
	if (p->pending_config != 0)
	{
		p->pending_config = 0;
	}
	else
	{
		if (pending_do == 0 && !waiting_to_stamp &&
			(is_new || p->x != wx || p->y != wy || p->w != ww || p->h != wh))
		{
			waiting_to_stamp = 1;
			char buf[96];
			snprintf(buf, sizeof(buf), "Stamp %d %d %d %d", p->x, p->y, p->w, p->h);
			send_pipe_to_tarq(self_text(buf).c_str(), window);
		}
		if (is_new)
		{
			p->goal_width = ww;
			p->goal_height = wh;
		}
		else
		{
			int x0 = p->x, y0 = p->y, w0 = p->w, h0 = p->h;
			int gw0 = p->goal_width, gh0 = p->goal_height;
			bool shifted = false;
			if (wx != x0 && ww == w0)
			{
				ShiftWindows(p, wx - x0, wy - y0);
				shifted = true;
			}
			else
			{
				if (wx != x0)
				{
					CatchWindows(p, 0, x0, wx);
					p->goal_width = ww;
				}
				if (x0 + w0 != wx + ww)
				{
					CatchWindows(p, 0, x0 + gw0, wx + ww);
					p->goal_width = ww;
				}
			}
			if (wy != y0 && wh == h0)
			{
				if (!shifted)
				{
					ShiftWindows(p, 0, wy - y0);
				}
			}
			else
			{
				if (wy != y0)
				{
					CatchWindows(p, 1, y0, wy);
					p->goal_height = wh;
				}
				if (y0 + h0 != wy + wh)
				{
					CatchWindows(p, 1, y0 + gh0, wy + wh);
					p->goal_height = wh;
				}
			}
		}
	}
	if (!is_new && p->desk != desk)
	{
		MoveGroupToDesk(p, desk);
	}
	p->leader = leader;
	p->pid = pid;
	p->ppid = ppid;
	p->x = wx;
	p->y = wy;
	p->desk = desk;
	p->w = ww;
	p->h = wh;
	p->proxyw = proxyWidth;
	p->proxyh = proxyHeight;
	uint16_t th, bw;
	memcpy(&th, (char *)packet->body + CWP_TITLE_HEIGHT, sizeof(th));
	memcpy(&bw, (char *)packet->body + CWP_BORDER_WIDTH, sizeof(bw));
	p->title_height = th;
	p->border_width = bw;
	p->incx = (int)body_long(packet, CWP_HINTS_WIDTH_INC);
	p->incy = (int)body_long(packet, CWP_HINTS_HEIGHT_INC);
	RecenterProxy(p);
	if (!is_new)
	{
		TweakProxy(p);
	}
	if (are_windows_shown)
	{
		if (is_new)
		{
			ReshuffleWindows();
		}
		else
		{
			CloseOneWindow(p);
			OpenOneWindow(p);
		}
	}
	if (p->flags.is_isolated)
	{
		AdhereGroup(p);
	}
}

void IconifyWindow(ProxyWindow *p, int is_iconified)
{
	if (!p || (int)p->flags.is_iconified == (is_iconified ? 1 : 0))
	{
		return;
	}
	p->flags.is_iconified = is_iconified ? 1 : 0;
	if (is_iconified && !proxyIconified)
	{
		CloseOneWindow(p);
	}
	else if (are_windows_shown)
	{
		OpenOneWindow(p);
	}
	DrawProxyBackground(p);
	if (!p->flags.is_isolated)
	{
		IconifyGroup(p, is_iconified);
	}
	else if (!is_iconified)
	{
		IconifyGroup(p, 1);
	}
}

void DestroyWindow(Window w)
{
	ProxyWindow *p = FindProxy(w);
	if (!p)
	{
		return;
	}
	if (p->prev)
	{
		p->prev->next = p->next;
	}
	else
	{
		firstProxy = p->next;
	}
	if (p->next)
	{
		p->next->prev = p->prev;
	}
	else
	{
		lastProxy = p->prev;
	}
	if (p == selectProxy)
	{
		selectProxy = nullptr;
	}
	if (p == enterProxy)
	{
		enterProxy = nullptr;
	}
	if (p == startProxy)
	{
		startProxy = nullptr;
	}
	if (p == last_rotation_instigator)
	{
		last_rotation_instigator = nullptr;
	}
	if (!p->flags.is_iconified)
	{
		IsolateCheck(p, 1);
	}
	CloseOneWindow(p);
	delete_ProxyWindow(p);
}

void AllocStamps(void)
{
	free(stampQueue);
	stampQueue = (GeometryStamp *)calloc((size_t)undoLimit, sizeof(GeometryStamp));
	stamp = stampMin = stampMax = 0;
}

void StoreStamp(Window window, int x, int y, int w, int h)
{
	stamp = (stamp + 1) % undoLimit;
	stampMax = stamp;
	if (stampMin == stamp)
	{
		stampMin = (stamp + 1) % undoLimit;
	}
	stampQueue[stamp] = {x, y, w, h, window};
}

namespace {

void do_stamp(ProxyWindow *r)
{
	GeometryStamp *e = &stampQueue[stamp];
	pending_do++;
	MoveProxiedWindow(r, e->x, e->y, e->w, e->h);
	*e = {r->x, r->y, r->w, r->h, r->window};
}

// A stamp whose window has gone: the record of the entry, or none.
ProxyWindow *stamp_record(int index)
{
	ProxyWindow *r = FindProxy(stampQueue[index].window);
	return r && r->window == stampQueue[index].window ? r : nullptr;
}

} // namespace

void UndoStamp(void)
{
	// Entries of windows that have gone are stepped past, as Redo does, so that Undo does not stick on them.
	while (stamp != stampMin)
	{
		ProxyWindow *r = stamp_record(stamp);
		if (!r)
		{
			stamp = (stamp + undoLimit - 1) % undoLimit;
			continue;
		}
		do_stamp(r);
		stamp = (stamp + undoLimit - 1) % undoLimit;
		SendResolve(r);
		return;
	}
}

void RedoStamp(void)
{
	if (stamp == stampMax)
	{
		return;
	}
	stamp = (stamp + 1) % undoLimit;
	ProxyWindow *r = stamp_record(stamp);
	if (!r)
	{
		return;
	}
	do_stamp(r);
	SendResolve(r);
}
