// Client hints of managed windows: names, class and resources, size hints, protocols, WM_HINTS, transient-for, Motif and OpenLook decoration hints, allowed functions.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include "add_window.h"
#include "client_resources.h"
#include "colormaps.h"
#include "ewmh.h"
#include "decorations.h"
#include "geometry.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "window_setup.h"

#include "Parse.h"
#include "PropertyBatch.h"
#include "Strings.h"
#include "Tlocale.h"
#include "XResource.h"
#include "XUtil.h"
#include "safemalloc.h"

const char NoName[] = "Untitled";
const char NoResource[] = "NoResource";
const char NoClass[] = "NoClass";

namespace {

constexpr int MAX_WINDOW_SIZE = 32767;

bool is_shared_name(const char *s, const TarqWindow *fw)
{
	return s == nullptr || s == fw->name.name || s == fw->icon_name.name || s == NoName;
}

} // namespace

// ---------------------------------------------------------------------------
// Names.

void setup_window_name(TarqWindow *fw)
{
	if (EWMH_WMName(fw, nullptr, nullptr, 0))
	{
		return;
	}
	fw->name.name = (char *)NoName;
	fw->name.name_list = nullptr;
	TlocaleGetNameProperty(TGetWMName, dpy, FW_W(fw), &fw->name);
	if (fw->name.name == nullptr)
	{
		fw->name.name = (char *)NoName;
	}
}

void setup_class_and_resource(TarqWindow *fw)
{
	fw->class_.res_name = (char *)NoResource;
	fw->class_.res_class = (char *)NoClass;
	XClassHint ch = {nullptr, nullptr};
	if (TGetClassHint(dpy, FW_W(fw), &ch) != 0)
	{
		fw->class_.res_name = ch.res_name != nullptr ? ch.res_name : (char *)NoResource;
		fw->class_.res_class = ch.res_class != nullptr ? ch.res_class : (char *)NoClass;
	}
	FetchWmProtocols(fw);
	FetchWmColormapWindows(fw);
}

void __add_window_handle_x_resources(TarqWindow *fw)
{
	static XrmOptionDescRec table[] = {
		{(char *)"-xrn", nullptr, XrmoptionResArg, nullptr},
		{(char *)"-xrm", nullptr, XrmoptionResArg, nullptr},
	};
	// A client's name with separators, wildcards, blanks or bytes outside ASCII (or of absurd length) names no
	// resource and must not reach the resource manager.
	const char *res_name = fw->class_.res_name;
	if (!IsPlainResourceName(res_name))
	{
		return;
	}
	XrmDatabase db = client_resources_database(res_name);
	char **argv = nullptr;
	int argc = 0;
	if (TGetCommand(dpy, FW_W(fw), &argv, &argc) && argc > 0 && argv != nullptr)
	{
		MergeClientCmdLineResources(&db, table, 2, res_name, argc, argv, client_resource_names,
			n_client_resource_names);
	}
	XrmValue rm_value;
	if (GetResourceString(db, "tarqstyle", fw->class_.res_name, &rm_value) && rm_value.size != 0)
	{
		const char *s = rm_value.addr;
		size_t len = strnlen(s, rm_value.size);
		while (len > 0 && isspace((unsigned char)*s))
		{
			s++;
			len--;
		}
		while (len > 0 && isspace((unsigned char)s[len - 1]))
		{
			len--;
		}
		if (len > 0)
		{
			fw->style_name = (char *)safemalloc(len + 1);
			memcpy(fw->style_name, s, len);
			fw->style_name[len] = 0;
		}
	}
	if (argv != nullptr)
	{
		XFreeStringList(argv);
	}
	if (db != nullptr)
	{
		XrmDestroyDatabase(db);
	}
}

namespace
{
// The texts a window is filed under and the numbers its names had when filed or last numbered: [0] window
// name, [1] icon name.
struct FiledNames
{
	std::string text[2];
	bool is_filed[2] = {false, false};
	int number[2] = {0, 0};
};

// The names filed under one text: how many names hold each number, and the numbers held as runs (first to
// last), so that the lowest number free from a start is found without looking at every name.
struct NameBucket
{
	size_t names = 0;
	std::map<int, int> held;
	std::map<int, int> runs;
};

// The names of the windows by text, so that numbering equal names looks only at what the windows sharing
// the text hold. A name is filed under the text it has (a new text files it anew before it is numbered).
struct NameIndex
{
	std::unordered_map<std::string, NameBucket> buckets;
	std::unordered_map<const TarqWindow *, FiledNames> filed;
};

NameIndex &name_index()
{
	static NameIndex index;
	return index;
}

void hold_number(NameBucket &b, int n)
{
	if (b.held[n]++ > 0)
	{
		return;
	}
	int last = n;
	auto next = b.runs.find(n + 1);
	if (next != b.runs.end())
	{
		last = next->second;
		b.runs.erase(next);
	}
	auto at = b.runs.lower_bound(n);
	if (at != b.runs.begin())
	{
		auto prev = std::prev(at);
		if (prev->second == n - 1)
		{
			prev->second = last;
			return;
		}
	}
	b.runs[n] = last;
}

void release_number(NameBucket &b, int n)
{
	auto h = b.held.find(n);
	if (h == b.held.end() || --h->second > 0)
	{
		return;
	}
	b.held.erase(h);
	auto run = std::prev(b.runs.upper_bound(n));
	int first = run->first;
	int last = run->second;
	b.runs.erase(run);
	if (first < n)
	{
		b.runs[first] = n - 1;
	}
	if (n < last)
	{
		b.runs[n + 1] = last;
	}
}

// The lowest number from start that no name of the bucket holds.
int lowest_free_number(const NameBucket &b, int start)
{
	auto run = b.runs.upper_bound(start);
	if (run == b.runs.begin())
	{
		return start;
	}
	--run;
	return (run->second >= start) ? run->second + 1 : start;
}

int &number_of(TarqWindow *fw, bool is_icon)
{
	return is_icon ? fw->icon_name_count : fw->name_count;
}

void unfile_name(NameIndex &index, FiledNames &f, bool is_icon)
{
	if (!f.is_filed[is_icon])
	{
		return;
	}
	f.is_filed[is_icon] = false;
	auto bucket = index.buckets.find(f.text[is_icon]);
	if (bucket != index.buckets.end())
	{
		release_number(bucket->second, f.number[is_icon]);
		if (--bucket->second.names == 0)
		{
			index.buckets.erase(bucket);
		}
	}
	f.text[is_icon].clear();
}

void file_name(NameIndex &index, TarqWindow *fw, bool is_icon)
{
	const char *text = is_icon ? fw->icon_name.name : fw->name.name;
	FiledNames &f = index.filed[fw];
	if (f.is_filed[is_icon] && text != nullptr && f.text[is_icon] == text)
	{
		return;
	}
	unfile_name(index, f, is_icon);
	if (text == nullptr)
	{
		return;
	}
	NameBucket &b = index.buckets[text];
	b.names++;
	f.number[is_icon] = number_of(fw, is_icon);
	hold_number(b, f.number[is_icon]);
	f.text[is_icon] = text;
	f.is_filed[is_icon] = true;
}
} // namespace

void forget_window_names(TarqWindow *fw)
{
	NameIndex &index = name_index();
	auto f = index.filed.find(fw);
	if (f == index.filed.end())
	{
		return;
	}
	unfile_name(index, f->second, false);
	unfile_name(index, f->second, true);
	index.filed.erase(f);
}

// The number of a name is the lowest, from the one the window's other name shares with it, that no
// other window gives the same text as window or icon name.
void setup_name_count(TarqWindow *fw, Bool is_icon)
{
	NameIndex &index = name_index();
	file_name(index, fw, false);
	file_name(index, fw, true);
	const char *own = is_icon ? fw->icon_name.name : fw->name.name;
	const char *other = is_icon ? fw->name.name : fw->icon_name.name;
	int count = 0;
	if (own == nullptr)
	{
		number_of(fw, is_icon) = 0;
		return;
	}
	if (other != nullptr && strcmp(other, own) == 0)
	{
		count = number_of(fw, is_icon);
	}
	FiledNames &f = index.filed[fw];
	auto bucket = index.buckets.find(own);
	if (bucket != index.buckets.end())
	{
		// the window's own names do not count against it
		NameBucket &b = bucket->second;
		bool is_here[2];
		for (int j = 0; j < 2; j++)
		{
			is_here[j] = f.is_filed[j] && f.text[j] == own;
			if (is_here[j])
			{
				release_number(b, f.number[j]);
			}
		}
		count = lowest_free_number(b, count);
		for (int j = 0; j < 2; j++)
		{
			if (is_here[j])
			{
				if (j == (is_icon ? 1 : 0))
				{
					f.number[j] = count;
				}
				hold_number(b, f.number[j]);
			}
		}
	}
	number_of(fw, is_icon) = count;
}

void setup_visible_name(TarqWindow *fw, Bool is_icon)
{
	if (fw == nullptr)
	{
		return;
	}
	setup_name_count(fw, is_icon);
	if (!is_icon)
	{
		fw->title_measure.font = nullptr;
	}
	char **visible = is_icon ? &fw->visible_icon_name : &fw->visible_name;
	bool shared = is_icon ? is_shared_name(*visible, fw)
						  : (*visible == nullptr || *visible == fw->name.name || *visible == NoName);
	if (!shared)
	{
		free(*visible);
	}
	*visible = nullptr;
	char *name = is_icon ? fw->icon_name.name : fw->name.name;
	if (name == nullptr)
	{
		return;
	}
	int count = is_icon ? fw->icon_name_count : fw->name_count;
	if (count > 998)
	{
		count = 998;
	}
	bool indexed = is_icon ? fw->flags.common.s.use_indexed_icon_name : fw->flags.common.s.use_indexed_window_name;
	if (count != 0 && indexed)
	{
		size_t n = strlen(name) + 7;
		char *s = (char *)safemalloc(n);
		snprintf(s, n, "%s (%d)", name, count + 1);
		*visible = s;
	}
	else
	{
		*visible = name;
	}
}

void free_window_names(TarqWindow *fw, Bool nukename, Bool nukeicon)
{
	if (fw == nullptr)
	{
		return;
	}
	if (nukename)
	{
		fw->title_measure.font = nullptr;
		if (fw->visible_name != nullptr && fw->visible_name != fw->name.name && fw->visible_name != NoName)
		{
			free(fw->visible_name);
		}
		fw->visible_name = (char *)NoName;
		if (fw->name.name != nullptr)
		{
			if (fw->icon_name.name == fw->name.name)
			{
				fw->icon_name.name = (char *)NoName;
			}
			if (fw->visible_icon_name == fw->name.name)
			{
				fw->visible_icon_name = fw->icon_name.name;
			}
			if (fw->name.name != NoName)
			{
				TlocaleFreeNameProperty(&fw->name);
				fw->visible_name = nullptr;
			}
		}
	}
	if (nukeicon)
	{
		if (!is_shared_name(fw->visible_icon_name, fw))
		{
			free(fw->visible_icon_name);
		}
		fw->visible_icon_name = (char *)NoName;
		if (fw->icon_name.name != nullptr && fw->icon_name.name != fw->name.name && fw->icon_name.name != NoName)
		{
			TlocaleFreeNameProperty(&fw->icon_name);
			fw->visible_icon_name = nullptr;
		}
	}
}

// ---------------------------------------------------------------------------
// Size hints.

void GetWindowSizeHints(TarqWindow *fw)
{
	const char *broken_cause = "";
	XSizeHints orig;
	long supplied = 0;

	fw->orig_hints.width_inc = 1;
	fw->orig_hints.height_inc = 1;
	memset(&orig, 0, sizeof(orig));
	XSizeHints &h = fw->hints;
	if (TGetWMNormalHints(dpy, FW_W(fw), &orig, &supplied) != 0)
	{
		h = orig;
		if (orig.flags & PResizeInc)
		{
			fw->orig_hints.width_inc = orig.width_inc;
			fw->orig_hints.height_inc = orig.height_inc;
		}
		if (fw->flags.common.s.has_override_size)
		{
			h.flags &= ~(PMinSize | PMaxSize | PResizeInc);
			h.min_width = h.min_height = h.max_width = h.max_height = 0;
			h.width_inc = h.height_inc = 1;
		}
	}
	else
	{
		memset(&orig, 0, sizeof(orig));
		h.flags = 0;
	}
	auto cause = [&broken_cause](const char *c) {
		if (*broken_cause == 0)
		{
			broken_cause = c;
		}
	};
	if (h.flags & PResizeInc)
	{
		fw->flags.is_size_inc_set = 1;
		bool fixed_w = (h.flags & PMinSize) && (h.flags & PMaxSize) && h.min_width == h.max_width;
		bool fixed_h = (h.flags & PMinSize) && (h.flags & PMaxSize) && h.min_height == h.max_height;
		if (h.width_inc < 1)
		{
			if (h.width_inc < 0 || !fixed_w)
			{
				cause("width_inc");
			}
			h.width_inc = 1;
			fw->flags.is_size_inc_set = 0;
		}
		if (h.height_inc < 1)
		{
			if (h.height_inc < 0 || !fixed_h)
			{
				cause("height_inc");
			}
			h.height_inc = 1;
			fw->flags.is_size_inc_set = 0;
		}
	}
	else
	{
		fw->flags.is_size_inc_set = 0;
		h.width_inc = h.height_inc = 1;
	}
	if (h.flags & PMinSize)
	{
		if (h.min_width < 0)
		{
			cause("min_width");
		}
		if (h.min_height < 0)
		{
			cause("min_height");
		}
	}
	else if (h.flags & PBaseSize)
	{
		h.min_width = h.base_width;
		h.min_height = h.base_height;
	}
	else
	{
		h.min_width = h.min_height = 1;
	}
	h.min_width = h.min_width < 1 ? 1 : h.min_width;
	h.min_height = h.min_height < 1 ? 1 : h.min_height;
	if (h.flags & PMaxSize)
	{
		if (h.max_width < h.min_width)
		{
			h.max_width = MAX_WINDOW_SIZE;
			cause("max_width");
		}
		if (h.max_height < h.min_height)
		{
			h.max_height = MAX_WINDOW_SIZE;
			cause("max_height");
		}
	}
	else
	{
		h.max_width = h.max_height = MAX_WINDOW_SIZE;
	}
	if (h.flags & PBaseSize)
	{
		if (h.base_width < 0)
		{
			h.base_width = 0;
			cause("base_width");
		}
		if (h.base_height < 0)
		{
			h.base_height = 0;
			cause("base_height");
		}
		if (h.min_width < h.base_width || h.min_height < h.base_height)
		{
			h.flags &= ~PBaseSize;
		}
	}
	else if (h.flags & PMinSize)
	{
		h.base_width = h.min_width;
		h.base_height = h.min_height;
	}
	else
	{
		h.base_width = h.base_height = 0;
	}
	if (!(h.flags & PWinGravity))
	{
		h.win_gravity = NorthWestGravity;
	}
	else if (h.win_gravity < NorthWestGravity || h.win_gravity > StaticGravity)
	{
		// A window's gravity is one of NorthWest to Static: the frame hands it on to the server as the client's
		// own window gravity, where Unmap would unmap the client at each resize of its parent and any other
		// value is refused
		h.win_gravity = NorthWestGravity;
		cause("win_gravity");
	}
	if ((h.flags & PMaxSize) && (h.flags & (PMinSize | PBaseSize)))
	{
		if (h.max_width < h.base_width)
		{
			h.max_width = MAX_WINDOW_SIZE;
			cause("max_width");
		}
		if (h.max_height < h.base_height)
		{
			h.max_height = MAX_WINDOW_SIZE;
			cause("max_height");
		}
	}
	// Sizes and steps past the largest window mean the largest: the size arithmetic must not overflow on them.
	// A maximum past it is the usual way of saying "no maximum"; the others are broken.
	h.max_width = h.max_width > MAX_WINDOW_SIZE ? MAX_WINDOW_SIZE : h.max_width;
	h.max_height = h.max_height > MAX_WINDOW_SIZE ? MAX_WINDOW_SIZE : h.max_height;
	for (auto [v, what] : {std::pair{&h.min_width, "min_width"}, {&h.min_height, "min_height"}, {&h.base_width, "base_width"},
			 {&h.base_height, "base_height"}})
	{
		if (*v > MAX_WINDOW_SIZE)
		{
			*v = MAX_WINDOW_SIZE;
			cause(what);
		}
	}
	// A step past the largest window could never be taken: it is ignored like one below 1.
	if (h.width_inc > MAX_WINDOW_SIZE)
	{
		h.width_inc = 1;
		fw->flags.is_size_inc_set = 0;
		cause("width_inc");
	}
	if (h.height_inc > MAX_WINDOW_SIZE)
	{
		h.height_inc = 1;
		fw->flags.is_size_inc_set = 0;
		cause("height_inc");
	}
	if (h.flags & PAspect)
	{
		if (h.min_aspect.x < 0 || h.min_aspect.y < 0 || h.max_aspect.x < 0 || h.max_aspect.y < 0 ||
			(double)h.min_aspect.x * (double)h.max_aspect.y > (double)h.max_aspect.x * (double)h.min_aspect.y)
		{
			cause("aspect ratio");
			h.flags &= ~PAspect;
			tarq_msg(WARN, "GetWindowSizeHints",
				"The applicaton window (window id %#lx)\n  \"%s\" has broken aspect ratio: %d/%d - %d/%d\n"
				"    tarq is ignoring this aspect ratio.  ",
				FW_W(fw), fw->name.name, h.min_aspect.x, h.min_aspect.y, h.max_aspect.x, h.max_aspect.y);
			tarq_msg_report_app();
		}
		else
		{
			auto scale = [](int *x, int *y) {
				if (*x > 0x10000 || *y > 0x10000)
				{
					double r = (double)*x / (double)*y;
					if (r > 1.0)
					{
						*x = 0x10000;
						*y = (int)(65536.0 / r);
					}
					else
					{
						*x = (int)(r * 65536.0);
						*y = 0x10000;
					}
				}
			};
			scale(&h.max_aspect.x, &h.max_aspect.y);
			scale(&h.min_aspect.x, &h.min_aspect.y);
		}
	}
	if (*broken_cause != 0)
	{
		tarq_msg(WARN, "GetWindowSizeHints",
			"The application window (id %#lx)\n  \"%s\" has broken size hints (%s).\n"
			"    tarq is ignoring those hints.    hint override = %d, flags = %lx\n"
			"  min_width = %d, min_height = %d, max_width = %d, max_height = %d\n"
			"  width_inc = %d, height_inc = %d\n  min_aspect = %d/%d, max_aspect = %d/%d\n"
			"  base_width = %d, base_height = %d\n  win_gravity = %d\n",
			FW_W(fw), fw->name.name, broken_cause, fw->flags.common.s.has_override_size ? 1 : 0, orig.flags,
			orig.min_width, orig.min_height, orig.max_width, orig.max_height, orig.width_inc, orig.height_inc,
			orig.min_aspect.x, orig.min_aspect.y, orig.max_aspect.x, orig.max_aspect.y, orig.base_width,
			orig.base_height, orig.win_gravity);
		tarq_msg_report_app();
	}
}

// ---------------------------------------------------------------------------
// Protocols, WM_HINTS and transient-for.

void set_focus_model(TarqWindow *fw)
{
	bool input = fw->wmhints == nullptr || !(fw->wmhints->flags & InputHint) || fw->wmhints->input != False;
	bool take = fw->flags.does_wm_take_focus;
	fw->focus_model = input ? (take ? 2 : 1) : (take ? 3 : 0);
}

void FetchWmProtocols(TarqWindow *tmp)
{
	if (tmp == nullptr)
	{
		return;
	}
	// The list is read anew each time: a client that drops a protocol must lose it.
	tmp->flags.does_wm_take_focus = 0;
	tmp->flags.does_wm_delete_window = 0;
	auto take = [tmp](Atom a) {
		if (a == _XA_WM_TAKE_FOCUS)
		{
			tmp->flags.does_wm_take_focus = 1;
		}
		else if (a == _XA_WM_DELETE_WINDOW)
		{
			tmp->flags.does_wm_delete_window = 1;
		}
	};
	Atom *protocols = nullptr;
	int n = 0;
	if (TGetWMProtocols(dpy, FW_W(tmp), &protocols, &n) != 0)
	{
		for (int i = 0; i < n; i++)
		{
			take(protocols[i]);
		}
		if (protocols != nullptr)
		{
			XFree(protocols);
		}
	}
	else
	{
		unsigned long nitems = 0;
		unsigned char *data =
			TGetCheckedProperty(dpy, FW_W(tmp), _XA_WM_PROTOCOLS, _XA_WM_PROTOCOLS, 32, 1, 10, false, &nitems);
		if (data != nullptr)
		{
			for (unsigned long i = 0; i < nitems; i++)
			{
				take(((Atom *)data)[i]);
			}
			XFree(data);
		}
	}
	set_focus_model(tmp);
}

void setup_wm_hints(TarqWindow *fw)
{
	fw->wmhints = TGetWMHints(dpy, FW_W(fw));
	set_focus_model(fw);
	file_window_group(fw);
}

void increase_icon_hint_count(TarqWindow *fw)
{
	if (fw->wmhints != nullptr && (fw->wmhints->flags & (IconWindowHint | IconPixmapHint)) &&
		fw->flags.was_icon_hint_provided < 2)
	{
		fw->flags.was_icon_hint_provided++;
	}
}

namespace {

int check_transientfor(TarqWindow *fw)
{
	Window w = fw->wins.transientfor;
	auto reject = [fw]() {
		fw->wins.transientfor = Scr.Root;
		return 0;
	};
	// a dialog of the desktop window stacks as any other window, not in the desktop's layer below them all
	if (w == None || w == FW_W(fw) || (Scr.EwmhDesktop != nullptr && w == Scr.EwmhDesktop->wins.client))
	{
		return reject();
	}
	TarqWindow *t;
	if (XFindContext(dpy, w, TarqContext, (XPointer *)&t) == 0 && t != nullptr)
	{
		if (t == fw)
		{
			return reject();
		}
		const int max_steps = 10000;
		// No climb can come to fw: only the chain's length decides, and its climb is counted once. A climb
		// that comes to fw goes on from fw to t and round again, which the count tells as a climb without end,
		// once fw is found by its client and filed under t as it stands (the counts of the climbs through fw
		// then follow its changes); so the chain above a window its own transients name is not walked again.
		TarqWindow *found;
		bool is_climbed_through = fw->flags.is_transient && is_filed_as_it_stands(fw) &&
			XFindContext(dpy, FW_W(fw), TarqContext, (XPointer *)&found) == 0 && found == fw;
		if (!is_named_as_transient_for(fw) || is_climbed_through)
		{
			return (transient_climb_steps(t, max_steps) < max_steps) ? 1 : reject();
		}
		// Walks up the chain of transients; a bound on the steps keeps loops elsewhere from hanging it.
		for (int steps = 0; steps < max_steps; steps++)
		{
			TarqWindow *u;
			if (XFindContext(dpy, t->wins.transientfor, TarqContext, (XPointer *)&u) != 0 || u == nullptr ||
				!u->flags.is_transient)
			{
				return 1;
			}
			if (u->wins.transientfor == FW_W(fw) || u == fw)
			{
				return reject();
			}
			t = u;
		}
		return reject();
	}
	// what a window that is no transient names: the root is always viewable, the server need not be asked
	if (w == Scr.Root)
	{
		return 1;
	}
	XWindowAttributes wa;
	if (XGetWindowAttributes(dpy, w, &wa) != 0 && wa.map_state == IsViewable)
	{
		return 1;
	}
	return reject();
}

} // namespace

int validate_transientfor(TarqWindow *fw)
{
	int rc = check_transientfor(fw);
	file_transient(fw, true);
	return rc;
}

int setup_transientfor(TarqWindow *fw)
{
	Window w = None;
	int rc = TGetTransientForHint(dpy, FW_W(fw), &w);
	fw->flags.is_transient = rc != 0;
	fw->wins.transientfor = rc != 0 ? w : Scr.Root;
	check_transientfor(fw);
	file_transient(fw, false);
	return rc;
}

// ---------------------------------------------------------------------------
// Motif and OpenLook hints.

void GetMwmHints(TarqWindow *t)
{
	if (t->mwm_hints != nullptr)
	{
		XFree(t->mwm_hints);
		t->mwm_hints = nullptr;
	}
	// the flags, functions, decorations and input mode are read: fewer words are no hints
	unsigned long nitems = 0;
	t->mwm_hints = (long *)TGetCheckedProperty(dpy, FW_W(t), _XA_MwmAtom, _XA_MwmAtom, 32, 4, 32, false, &nitems);
}

namespace {

// Reads a 32-bit property of the given type; nullptr when it is missing or empty.
long *read_prop32(Window w, Atom prop, Atom req_type, unsigned long *n)
{
	return (long *)TGetCheckedProperty(dpy, w, prop, req_type, 32, 1, 32, false, n);
}

int ol_decor_bit(Atom a)
{
	if (a == _XA_OL_DECOR_CLOSE)
		return 1;
	if (a == _XA_OL_DECOR_RESIZE)
		return 2;
	if (a == _XA_OL_DECOR_HEADER)
		return 4;
	if (a == _XA_OL_DECOR_ICON_NAME)
		return 8;
	return 0;
}

} // namespace

void GetOlHints(TarqWindow *t)
{
	t->ol_hints = 15;
	unsigned long n;
	long *p = read_prop32(FW_W(t), _XA_OL_WIN_ATTR, _XA_OL_WIN_ATTR, &n);
	if (p != nullptr)
	{
		Atom wt = (Atom)(n == 3 ? p[0] : (n > 1 ? p[1] : p[0]));
		int v = 15;
		if (wt == _XA_OL_WT_CMD)
			v = 14;
		else if (wt == _XA_OL_WT_HELP)
			v = 12;
		else if (wt == _XA_OL_WT_NOTICE || wt == _XA_OL_WT_OTHER)
			v = 0;
		t->ol_hints = v | 0x80;
		if (n == 3)
		{
			t->ol_hints &= ~8;
		}
		XFree(p);
	}
	p = read_prop32(FW_W(t), _XA_OL_DECOR_ADD, XA_ATOM, &n);
	if (p != nullptr)
	{
		for (unsigned long i = 0; i < n; i++)
		{
			t->ol_hints |= 0x80 | ol_decor_bit((Atom)p[i]);
		}
		XFree(p);
	}
	p = read_prop32(FW_W(t), _XA_OL_DECOR_DEL, XA_ATOM, &n);
	if (p != nullptr)
	{
		for (unsigned long i = 0; i < n; i++)
		{
			t->ol_hints = (t->ol_hints | 0x80) & ~ol_decor_bit((Atom)p[i]);
		}
		XFree(p);
	}
}

void SelectDecor(TarqWindow *t, window_style *pstyle, short *buttons)
{
	enum
	{
		D_MENU = 1,
		D_MINIMIZE = 2,
		D_MAXIMIZE = 4,
		D_BORDER = 32,
		D_RESIZEH = 64,
		D_TITLE = 128,
		D_ALL = 256
	};
	style_flags *sf = &pstyle->flags;
	int border_width = sf->has_border_width ? pstyle->border_width : 1;
	int handle_width = sf->has_handle_width ? pstyle->handle_width : 7;
	border_width = border_width > 500 ? 500 : border_width;
	handle_width = handle_width > 500 ? 500 : handle_width;
	*buttons = 0x3ff;
	int decor = D_ALL;
	t->functions = 1;
	if (t->mwm_hints != nullptr)
	{
		long *h = t->mwm_hints;
		if (sf->has_mwm_decor && (h[0] & 2))
		{
			static const int map[][2] = {{1, D_ALL}, {2, D_BORDER}, {4, D_RESIZEH}, {8, D_TITLE}, {16, D_MENU},
				{32, D_MINIMIZE}, {64, D_MAXIMIZE}};
			decor = 0;
			for (const auto &m : map)
			{
				if (h[2] & m[0])
				{
					decor |= m[1];
				}
			}
		}
		if (sf->has_mwm_functions && (h[0] & 1))
		{
			t->functions = (int)h[1];
		}
	}
	if (t->functions & 1)
	{
		t->functions = ~t->functions & 0x3e;
	}
	if (sf->has_mwm_functions && t->flags.is_transient)
	{
		t->functions &= ~(8 | 16);
	}
	if (decor & D_ALL)
	{
		decor = ~decor & 255;
	}
	if (sf->has_ol_decor && (t->ol_hints & 0x80))
	{
		static const int olmap[][2] = {{1, 8}, {2, 0x12}, {4, 0x99}};
		for (const auto &m : olmap)
		{
			if (t->ol_hints & m[0])
			{
				t->functions |= m[1];
				decor |= m[1];
			}
			else
			{
				t->functions &= ~m[1];
				decor &= ~m[1];
			}
		}
		t->flags.common.s.has_no_icon_title = (t->ol_hints & 8) ? 0 : 1;
	}
	if (!(t->functions & 2))
		decor &= ~D_RESIZEH;
	if (!(t->functions & 8))
		decor &= ~D_MINIMIZE;
	if (!(t->functions & 16))
		decor &= ~D_MAXIMIZE;
	if (decor & (D_MENU | D_MINIMIZE | D_MAXIMIZE))
		decor |= D_TITLE;
	bool bare_transient = t->flags.is_transient && !sf->do_decorate_transient;
	if (sf->has_no_title || bare_transient)
		decor &= ~D_TITLE;
	if (sf->has_no_handles || bare_transient)
		decor &= ~D_RESIZEH;
	if (sf->has_mwm_decor && t->flags.is_transient)
		decor &= ~(D_MINIMIZE | D_MAXIMIZE);
	if (TShapesSupported && t->wShaped)
		decor &= ~(D_BORDER | D_RESIZEH);
	if (t->flags.is_ewmh_fullscreen)
		decor &= ~(D_TITLE | D_RESIZEH | D_BORDER);
	t->flags.has_title = 0;
	t->flags.has_handles = 0;
	int used_width = 0;
	if (decor & D_BORDER)
		used_width = border_width;
	if (decor & D_TITLE)
		t->flags.has_title = 1;
	if (decor & D_RESIZEH)
	{
		t->flags.has_handles = 1;
		used_width = handle_width;
	}
	t->flags.common.has_no_border = sf->common.has_no_border || used_width <= 0;
	if (t->flags.common.has_no_border)
	{
		used_width = 0;
		t->flags.has_handles = 0;
	}
	set_window_border_size(t, used_width);
	// a button standing for a decoration the hints took away is left out
	if (t->decor != nullptr)
	{
		for (int bit : {(int)D_MENU, (int)D_MINIMIZE, (int)D_MAXIMIZE})
		{
			if (decor & bit)
			{
				continue;
			}
			for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
			{
				if (t->decor->buttons[i].flags.mwm_decor_flags & bit)
				{
					*buttons &= ~(1 << i);
				}
			}
		}
	}
	*buttons &= ~t->buttons;
	int nl = 0, nr = 0;
	for (int i = 0; i < Scr.nr_left_buttons; i++)
	{
		nl += (*buttons >> (2 * i)) & 1;
	}
	for (int i = 0; i < Scr.nr_right_buttons; i++)
	{
		nr += (*buttons >> (2 * i + 1)) & 1;
	}
	t->nr_left_buttons = nl;
	t->nr_right_buttons = nr;
}

// ---------------------------------------------------------------------------
// Allowed operations.

int __is_resize_allowed(const TarqWindow *t, int functions, request_origin_t request_origin)
{
	if (t->hints.min_width == t->hints.max_width && t->hints.min_height == t->hints.max_height &&
		!t->flags.common.s.has_override_size)
	{
		return 0;
	}
	bool program = request_origin == RQORIG_PROGRAM;
	if (!program && t->flags.common.s.is_size_fixed)
		return 0;
	if (program && t->flags.common.s.is_psize_fixed)
		return 0;
	if (!program && !(functions & 2))
		return 0;
	return 1;
}

int is_function_allowed(int function, char *action_string, const TarqWindow *t, request_origin_t request_origin,
	Bool is_override_allowed)
{
	if (t == nullptr)
	{
		return 1;
	}
	int functions = (is_override_allowed && t->flags.common.s.has_mwm_override) ? ~0 : t->functions;
	if (function == F_FUNCTION && action_string != nullptr)
	{
		static const char *const names[] = {"move", "size", "resize", "minimize", "iconify", "maximize", "close",
			"delete", "destroy", "quit", nullptr};
		static const int ids[] = {F_MOVE, F_RESIZE, F_RESIZE, F_ICONIFY, F_ICONIFY, F_MAXIMIZE, F_CLOSE, F_DELETE,
			F_DESTROY, 83};
		int i = GetTokenIndex(action_string, names, -1, nullptr);
		if (i >= 0)
		{
			function = ids[i];
		}
	}
	const auto &s = t->flags.common.s;
	bool program = request_origin == RQORIG_PROGRAM;
	switch (function)
	{
	case F_DELETE:
		if (s.is_unclosable)
			return 0;
		if (t->flags.is_tear_off_menu)
			return 1;
		if (!t->flags.does_wm_delete_window)
			return 0;
		return (functions & 32) != 0;
	case F_CLOSE:
	case F_DESTROY:
		if (s.is_unclosable)
			return 0;
		if (t->flags.is_tear_off_menu)
			return 1;
		return (functions & 32) != 0;
	case F_ICONIFY:
		return (t->flags.is_iconified || (functions & 8)) && !s.is_uniconifiable;
	case F_MAXIMIZE:
		if (s.is_maximize_fixed_size_disallowed && !__is_resize_allowed(t, functions, request_origin))
			return 0;
		return (program || (functions & 16)) && !s.is_unmaximizable;
	case F_MOVE:
		if (!program && s.is_fixed)
			return 0;
		if (program && s.is_fixed_ppos)
			return 0;
		if (!program && !(functions & 4))
			return 0;
		return 1;
	case F_RESIZE:
		return __is_resize_allowed(t, functions, request_origin);
	default:
		return 1;
	}
}
