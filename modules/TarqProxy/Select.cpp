// Proxy module: showing and hiding the proxies, moving the mark, selecting, and walking the marks in layout order.
#include "Proxy.h"
#include "TEvent.h"

void StartProxies(void)
{
	if (are_windows_shown)
	{
		return;
	}
	enterProxy = nullptr;
	selectProxy = nullptr;
	watching_modifiers = 1;
	send_command_to_tarq(action_list[PROXY_ACTION_SHOW], 0);
	are_windows_shown = 1;
	CloseWindows();
	ReshuffleWindows();
	OpenWindows();
}

void HideProxies(void)
{
	if (are_windows_shown)
	{
		are_windows_shown = 0;
		CloseWindows();
	}
}

void SelectProxy(void)
{
	HideProxies();
	if (selectProxy)
	{
		send_command_to_tarq(action_list[PROXY_ACTION_SELECT], selectProxy->window);
	}
	send_command_to_tarq(action_list[PROXY_ACTION_HIDE], 0);
	if (selectProxy)
	{
		for (ProxyWindow *p = firstProxy; p; p = p->next)
		{
			if (p == selectProxy)
			{
				startProxy = p;
			}
		}
	}
	selectProxy = nullptr;
}

void AbortProxies(void)
{
	HideProxies();
	send_command_to_tarq(action_list[PROXY_ACTION_ABORT], 0);
	selectProxy = nullptr;
}

void MarkProxy(ProxyWindow *p)
{
	ProxyWindow *old = selectProxy;
	selectProxy = p;
	if (old != p)
	{
		if (old)
		{
			DrawProxyBackground(old);
			DrawWindow(old);
		}
		if (p)
		{
			DrawProxyBackground(p);
			DrawWindow(p);
		}
	}
	if (old)
	{
		send_command_to_tarq(action_list[PROXY_ACTION_UNMARK], old->window);
	}
	if (p)
	{
		send_command_to_tarq(action_list[PROXY_ACTION_MARK], p->window);
	}
	if (showOnly != PROXY_SHOWONLY_ALL && are_windows_shown)
	{
		ReshuffleWindows();
		selectProxy = p;
	}
}

unsigned int GetModifiers(void)
{
	Window r, c;
	int rx, ry, wx, wy;
	unsigned int mask = 0;
	if (!dpy || !TQueryPointer(dpy, rootWindow, &r, &c, &rx, &ry, &wx, &wy, &mask))
	{
		return 0;
	}
	return mask;
}

void NextPrevProxy(int next)
{
	ProxyWindow *last = selectProxy;
	ProxyWindow *candidate = selectProxy;
	if (!are_windows_shown)
	{
		StartProxies();
	}
	// The head or tail is taken after the showing: showing sorts the list again.
	ProxyWindow *first = next ? firstProxy : lastProxy;
	if (startProxy && startProxy->desk == deskNumber)
	{
		candidate = startProxy;
		startProxy = nullptr;
	}
	else
	{
		if (candidate)
		{
			candidate = next ? candidate->next : candidate->prev;
		}
		if (!candidate)
		{
			candidate = first;
		}
		while (candidate && candidate != last && candidate->desk != deskNumber)
		{
			candidate = next ? candidate->next : candidate->prev;
			if (!candidate)
			{
				if (last)
				{
					candidate = first;
				}
				else
				{
					break;
				}
			}
		}
	}
	MarkProxy(candidate);
}
