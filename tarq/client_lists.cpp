// Root window lists of managed clients, written only as far as they changed since tarq last wrote them.
#include <algorithm>

#include "client_lists.h"
#include "ewmh.h"
#include "gnome.h"
#include "placement_memory.h"
#include "screen.h"

void publish_list(published_list *pl, Window w, Atom property, Atom type, const std::vector<long> &items,
	size_t unchanged)
{
	size_t old = pl->items.size();
	// the first items that are known to equal what was written are not compared
	long same = (long)std::min(unchanged, old);
	bool is_same_start = pl->is_known && items.size() >= old &&
		std::equal(pl->items.begin() + same, pl->items.end(), items.begin() + same);
	if (is_same_start && items.size() == old)
	{
		return;
	}
	pl->pending_serials.push_back(NextRequest(dpy));
	if (items.size() > old && is_same_start)
	{
		XChangeProperty(dpy, w, property, type, 32, PropModeAppend, (const unsigned char *)(items.data() + old),
			(int)(items.size() - old));
		pl->items.insert(pl->items.end(), items.begin() + (long)old, items.end());
	}
	else if (pl->is_known && items.size() > old &&
		std::equal(pl->items.begin(), pl->items.end(), items.begin() + (long)(items.size() - old)))
	{
		// a window that takes the focus comes first in the window list
		XChangeProperty(dpy, w, property, type, 32, PropModePrepend, (const unsigned char *)items.data(),
			(int)(items.size() - old));
		pl->items.insert(pl->items.begin(), items.begin(), items.begin() + (long)(items.size() - old));
	}
	else
	{
		XChangeProperty(dpy, w, property, type, 32, PropModeReplace, (const unsigned char *)items.data(),
			(int)items.size());
		pl->items = items;
	}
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

namespace {

// One list's client windows and the windows they belong to, side by side, and how many of its first items are
// unchanged since it was last written.
struct kept_list
{
	std::vector<long> clients;
	std::vector<TarqWindow *> windows;
	size_t unchanged = 0;
};

kept_list window_list;
kept_list stacking;
// The clients of window_list whose windows lack WindowListSkip; rebuilt from window_list after a change that is
// no append.
std::vector<long> unskipped;
std::vector<char> skipped;
size_t unskipped_unchanged = 0;
bool is_unskipped_stale = false;

size_t index_of(const kept_list &kl, const TarqWindow *t)
{
	// searched from the end: the windows that change most are the newest and the top ones
	for (size_t i = kl.windows.size(); i > 0; i--)
	{
		if (kl.windows[i - 1] == t)
		{
			return i - 1;
		}
	}
	return kl.windows.size();
}

void insert_at(kept_list *kl, size_t i, TarqWindow *t)
{
	kl->clients.insert(kl->clients.begin() + (long)i, (long)t->wins.client);
	kl->windows.insert(kl->windows.begin() + (long)i, t);
	kl->unchanged = std::min(kl->unchanged, i);
}

size_t erase(kept_list *kl, const TarqWindow *t)
{
	size_t i = index_of(*kl, t);
	if (i < kl->windows.size())
	{
		kl->clients.erase(kl->clients.begin() + (long)i);
		kl->windows.erase(kl->windows.begin() + (long)i);
		kl->unchanged = std::min(kl->unchanged, i);
	}
	return i;
}

void window_list_reordered(void)
{
	is_unskipped_stale = true;
}

} // namespace

void window_list_reset(void)
{
	Scr.TarqRoot.next = nullptr;
	placement_windows_reset();
	window_list = kept_list();
	unskipped.clear();
	skipped.clear();
	unskipped_unchanged = 0;
	is_unskipped_stale = false;
}

void window_list_append(TarqWindow *fw)
{
	TarqWindow *last = window_list_last();
	last->next = fw;
	fw->prev = last;
	fw->next = nullptr;
	placement_window_listed(fw, false);
	fw->is_in_window_list_array = true;
	fw->is_listed_as_skipped = fw->flags.common.s.do_window_list_skip;
	window_list.clients.push_back((long)fw->wins.client);
	window_list.windows.push_back(fw);
	skipped.push_back(fw->is_listed_as_skipped ? 1 : 0);
	if (!fw->is_listed_as_skipped && !is_unskipped_stale)
	{
		unskipped.push_back((long)fw->wins.client);
	}
}

void window_list_remove(TarqWindow *fw)
{
	placement_window_unlisted(fw);
	if (fw->prev != nullptr)
	{
		fw->prev->next = fw->next;
	}
	if (fw->next != nullptr)
	{
		fw->next->prev = fw->prev;
	}
	fw->next = nullptr;
	fw->prev = nullptr;
	if (fw->is_in_window_list_array)
	{
		fw->is_in_window_list_array = false;
		size_t i = erase(&window_list, fw);
		if (i < skipped.size())
		{
			skipped.erase(skipped.begin() + (long)i);
		}
		window_list_reordered();
	}
}

void window_list_to_front(TarqWindow *fw, bool do_rotate)
{
	TarqWindow *first = Scr.TarqRoot.next;
	if (do_rotate)
	{
		TarqWindow *last = window_list_last();
		fw->prev->next = nullptr;
		Scr.TarqRoot.next = fw;
		fw->prev = &Scr.TarqRoot;
		last->next = first;
		first->prev = last;
		placement_window_list_reordered();
	}
	else
	{
		fw->prev->next = fw->next;
		if (fw->next != nullptr)
		{
			fw->next->prev = fw->prev;
		}
		fw->next = first;
		first->prev = fw;
		fw->prev = &Scr.TarqRoot;
		Scr.TarqRoot.next = fw;
		placement_window_listed(fw, true);
	}
	size_t i = index_of(window_list, fw);
	if (i == window_list.windows.size() || i == 0)
	{
		return;
	}
	long end = do_rotate ? (long)window_list.windows.size() : (long)i + 1;
	std::rotate(window_list.clients.begin(), window_list.clients.begin() + (long)i, window_list.clients.begin() + end);
	std::rotate(window_list.windows.begin(), window_list.windows.begin() + (long)i, window_list.windows.begin() + end);
	std::rotate(skipped.begin(), skipped.begin() + (long)i, skipped.begin() + end);
	window_list.unchanged = 0;
	if (do_rotate || is_unskipped_stale)
	{
		window_list_reordered();
		return;
	}
	// One window to the front keeps the order of the others: the list without WindowListSkip windows has that
	// window moved to its front, found from the end, where a window new to the list stands.
	if (!fw->is_listed_as_skipped)
	{
		auto at = std::find(unskipped.rbegin(), unskipped.rend(), (long)fw->wins.client);
		if (at == unskipped.rend())
		{
			window_list_reordered();
			return;
		}
		std::rotate(unskipped.begin(), at.base() - 1, at.base());
		unskipped_unchanged = 0;
	}
}

TarqWindow *window_list_last(void)
{
	return window_list.windows.empty() ? &Scr.TarqRoot : window_list.windows.back();
}

void window_list_skip_changed(TarqWindow *fw)
{
	bool skip = fw->flags.common.s.do_window_list_skip;
	if (!fw->is_in_window_list_array || skip == fw->is_listed_as_skipped)
	{
		return;
	}
	fw->is_listed_as_skipped = skip;
	size_t i = index_of(window_list, fw);
	if (i < skipped.size())
	{
		skipped[i] = skip ? 1 : 0;
	}
	window_list_reordered();
}

const std::vector<long> &window_list_clients(size_t *unchanged)
{
	*unchanged = window_list.unchanged;
	return window_list.clients;
}

const std::vector<long> &window_list_unskipped_clients(size_t *unchanged)
{
	if (is_unskipped_stale)
	{
		is_unskipped_stale = false;
		unskipped.resize(skipped.size());
		size_t kept = 0;
		for (size_t i = 0; i < skipped.size(); i++)
		{
			unskipped[kept] = window_list.clients[i];
			kept += (skipped[i] == 0) ? 1 : 0;
		}
		unskipped.resize(kept);
		unskipped_unchanged = 0;
	}
	*unchanged = unskipped_unchanged;
	return unskipped;
}

void window_list_clients_written(void)
{
	window_list.unchanged = window_list.clients.size();
}

void window_list_unskipped_clients_written(void)
{
	unskipped_unchanged = unskipped.size();
}

void stacking_array_reset(void)
{
	stacking = kept_list();
}

void stacking_array_linked(TarqWindow *t)
{
	TarqWindow *above = t->stack_prev;
	if (above != &Scr.TarqRoot && !above->is_in_stacking_array)
	{
		// a temporary ring
		return;
	}
	// the array runs bottom-most first: t goes just below the window above it, or on top
	size_t i = (above == &Scr.TarqRoot) ? stacking.windows.size() : index_of(stacking, above);
	insert_at(&stacking, i, t);
	t->is_in_stacking_array = true;
}

void stacking_array_unlinked(TarqWindow *t)
{
	if (t->is_in_stacking_array)
	{
		t->is_in_stacking_array = false;
		erase(&stacking, t);
	}
}

const std::vector<long> &stacking_clients(size_t *unchanged)
{
	*unchanged = stacking.unchanged;
	return stacking.clients;
}

void stacking_clients_written(void)
{
	stacking.unchanged = stacking.clients.size();
}
