// Root window lists of managed clients, written only as far as they changed since tarq last wrote them.
#include <algorithm>

#include "client_lists.h"
#include "ewmh.h"
#include "gnome.h"
#include "screen.h"

void publish_list(published_list *pl, Window w, Atom property, Atom type, const std::vector<long> &items)
{
	if (pl->is_known && items == pl->items)
	{
		return;
	}
	pl->pending_serials.push_back(NextRequest(dpy));
	size_t old = pl->items.size();
	if (pl->is_known && items.size() > old && std::equal(pl->items.begin(), pl->items.end(), items.begin()))
	{
		XChangeProperty(dpy, w, property, type, 32, PropModeAppend, (const unsigned char *)(items.data() + old),
			(int)(items.size() - old));
	}
	else
	{
		XChangeProperty(dpy, w, property, type, 32, PropModeReplace, (const unsigned char *)items.data(),
			(int)items.size());
	}
	pl->items = items;
	pl->is_known = true;
}

void published_list_property_notify(published_list *pl, const XPropertyEvent *pe)
{
	// Each write of tarq's brings one event with its own serial, in the order of the writes.
	while (!pl->pending_serials.empty() && pl->pending_serials.front() < pe->serial)
	{
		pl->pending_serials.pop_front();
	}
	if (pe->state == PropertyNewValue && !pl->pending_serials.empty() && pl->pending_serials.front() == pe->serial)
	{
		pl->pending_serials.pop_front();
		return;
	}
	pl->is_known = false;
}

void flush_client_lists(void)
{
	EWMH_WriteClientLists();
	GNOME_WriteClientList();
}
