// Colormaps of managed windows: the colormap focus, the client's colormap windows, counted pushes and ColormapNotify.
#include "colormaps.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "PictureBase.h"
#include "PropertyBatch.h"
#include "TEvent.h"
#include "eventqueue.h"
#include "screen.h"
#include "window_setup.h"

const TarqWindow *colormap_win = nullptr;

namespace
{

Colormap last_cmap = None;
int client_controls_colormaps = 0;

// The managed windows whose WM_COLORMAP_WINDOWS names each window, so that a crossing event finds its window
// without a walk over every managed one; and what each managed window's list names, to file it out again.
std::unordered_map<Window, std::vector<const TarqWindow *>> cmap_window_owners;
std::unordered_map<const TarqWindow *, std::vector<Window>> cmap_windows_filed;

void unfile_cmap_windows(const TarqWindow *fw)
{
	auto filed = cmap_windows_filed.find(fw);
	if (filed == cmap_windows_filed.end())
	{
		return;
	}
	for (Window w : filed->second)
	{
		auto owners = cmap_window_owners.find(w);
		if (owners == cmap_window_owners.end())
		{
			continue;
		}
		std::vector<const TarqWindow *> &v = owners->second;
		v.erase(std::remove(v.begin(), v.end(), fw), v.end());
		if (v.empty())
		{
			cmap_window_owners.erase(owners);
		}
	}
	cmap_windows_filed.erase(filed);
}

void file_cmap_windows(const TarqWindow *fw)
{
	unfile_cmap_windows(fw);
	std::vector<Window> named;
	for (int i = 0; i < fw->number_cmap_windows; i++)
	{
		Window w = fw->cmap_windows[i];
		if (std::find(named.begin(), named.end(), w) != named.end())
		{
			continue;
		}
		named.push_back(w);
		cmap_window_owners[w].push_back(fw);
	}
	if (!named.empty())
	{
		cmap_windows_filed[fw] = std::move(named);
	}
}

// The first managed window, in the order of the window list, whose colormap windows include win.
TarqWindow *owner_of_cmap_window(Window win)
{
	auto owners = cmap_window_owners.find(win);
	if (owners == cmap_window_owners.end())
	{
		return nullptr;
	}
	const std::vector<const TarqWindow *> &v = owners->second;
	if (v.size() == 1)
	{
		return const_cast<TarqWindow *>(v[0]);
	}
	// several clients name the same window: the list's order decides, as it always has
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (std::find(v.begin(), v.end(), t) != v.end())
		{
			return t;
		}
	}
	return nullptr;
}

// The install rule: nothing when the colormap is the one installed last.
void install(Colormap cmap)
{
	if (cmap != last_cmap)
	{
		last_cmap = cmap;
		XInstallColormap(dpy, cmap);
	}
}

// One ColormapNotify judged against its managed window; reinstall is the mark of the batch.
void judge(const XColormapEvent &ev, TarqWindow *fw, bool *reinstall)
{
	if (ev.c_new)
	{
		XWindowAttributes attr;
		if (XGetWindowAttributes(dpy, FW_W(fw), &attr))
		{
			fw->attr_backup.colormap = attr.colormap;
			if (fw == colormap_win && fw->number_cmap_windows == 0)
			{
				last_cmap = attr.colormap;
			}
			*reinstall = true;
		}
	}
	else if (ev.state == ColormapUninstalled && ev.colormap == last_cmap)
	{
		*reinstall = true;
	}
}

} // namespace

void set_client_controls_colormaps(Bool flag)
{
	client_controls_colormaps = flag;
}

void InstallWindowColormaps(const TarqWindow *fw)
{
	if (fw == nullptr)
	{
		fw = &Scr.TarqRoot;
	}
	colormap_win = fw;
	Scr.pushed_window = fw;
	if (Scr.root_pushes || Scr.tarq_pushes || client_controls_colormaps)
	{
		return;
	}
	bool client_listed = false;
	for (int i = fw->number_cmap_windows - 1; i >= 0; i--)
	{
		Window w = fw->cmap_windows[i];
		if (w == fw->wins.client)
		{
			client_listed = true;
		}
		XWindowAttributes attr;
		// a window that is gone counts as installed already
		Colormap cmap = XGetWindowAttributes(dpy, w, &attr) ? attr.colormap : last_cmap;
		install(cmap);
	}
	if (!client_listed)
	{
		install(fw->attr_backup.colormap);
	}
}

void colormap_forget_window(const TarqWindow *fw)
{
	unfile_cmap_windows(fw);
	if (colormap_win == fw)
	{
		colormap_win = &Scr.TarqRoot;
	}
	if (Scr.pushed_window == fw)
	{
		Scr.pushed_window = &Scr.TarqRoot;
	}
}

void ReInstallActiveColormap(void)
{
	InstallWindowColormaps(colormap_win);
}

void InstallRootColormap(void)
{
	install(DefaultColormap(dpy, Scr.screen));
	Scr.root_pushes++;
}

void InstallTarqColormap(void)
{
	install(Pcmap);
	Scr.tarq_pushes++;
}

void UninstallRootColormap(void)
{
	if (Scr.root_pushes > 0)
	{
		Scr.root_pushes--;
	}
	if (Scr.root_pushes > 0)
	{
		return;
	}
	if (Scr.tarq_pushes > 0)
	{
		install(Pcmap);
	}
	else
	{
		InstallWindowColormaps(Scr.pushed_window);
	}
}

void UninstallTarqColormap(void)
{
	if (Scr.tarq_pushes > 0)
	{
		Scr.tarq_pushes--;
	}
	if (Scr.tarq_pushes > 0)
	{
		return;
	}
	if (Scr.root_pushes > 0)
	{
		install(DefaultColormap(dpy, Scr.screen));
	}
	else
	{
		InstallWindowColormaps(Scr.pushed_window);
	}
}

void FetchWmColormapWindows(TarqWindow *fw)
{
	if (fw->cmap_windows != nullptr)
	{
		XFree(fw->cmap_windows);
		fw->cmap_windows = nullptr;
	}
	if (!TGetWMColormapWindows(dpy, FW_W(fw), &fw->cmap_windows, &fw->number_cmap_windows))
	{
		fw->number_cmap_windows = 0;
		fw->cmap_windows = nullptr;
	}
	file_cmap_windows(fw);
	for (int i = 0; i < fw->number_cmap_windows; i++)
	{
		XWindowAttributes attr;
		if (XGetWindowAttributes(dpy, fw->cmap_windows[i], &attr))
		{
			XSetWindowAttributes sattr;
			sattr.event_mask = attr.your_event_mask | EnterWindowMask | LeaveWindowMask;
			XChangeWindowAttributes(dpy, fw->cmap_windows[i], CWEventMask, &sattr);
		}
	}
}

void EnterSubWindowColormap(Window win)
{
	if (owner_of_cmap_window(win) == nullptr)
	{
		return;
	}
	XWindowAttributes attr;
	if (XGetWindowAttributes(dpy, win, &attr))
	{
		// installed even when it is the last one: the client may have uninstalled it
		last_cmap = attr.colormap;
		XInstallColormap(dpy, last_cmap);
	}
}

void LeaveSubWindowColormap(Window win)
{
	TarqWindow *t = owner_of_cmap_window(win);
	if (t == nullptr)
	{
		return;
	}
	bool has_client = false;
	for (int i = 0; i < t->number_cmap_windows; i++)
	{
		has_client = has_client || t->cmap_windows[i] == t->wins.client;
	}
	InstallWindowColormaps(has_client ? t : nullptr);
}

void colormap_handle_colormap_notify(const evh_args_t *ea)
{
	TarqWindow *fw = ea->exc->w.fw;
	if (fw == nullptr || ea->exc->x.etrigger == nullptr)
	{
		return;
	}
	bool reinstall = false;
	judge(ea->exc->x.etrigger->xcolormap, fw, &reinstall);
	// the changes queued now are folded in, in one pass: a loop taking them one by one would read on while a
	// client changes its colormap without pause, and never end
	auto fold = [](const XEvent *ev, void *arg) {
		bool *reinstall = (bool *)arg;
		TarqWindow *t = nullptr;
		if (XFindContext(dpy, ev->xcolormap.window, TarqContext, (XPointer *)&t) == XCNOENT || t == nullptr)
		{
			return;
		}
		if (ev->xcolormap.c_new)
		{
			judge(ev->xcolormap, t, reinstall);
		}
		else if (ev->xcolormap.state == ColormapUninstalled && ev->xcolormap.colormap == last_cmap)
		{
			*reinstall = true;
		}
		else if (ev->xcolormap.state == ColormapInstalled && ev->xcolormap.colormap == last_cmap)
		{
			*reinstall = false;
		}
	};
	if (may_hold_event_of_type(ColormapNotify))
	{
		TCheckTypedEvents(dpy, ColormapNotify, fold, &reinstall);
	}
	if (reinstall && Scr.UnknownWinFocused == None && client_controls_colormaps == 0)
	{
		XInstallColormap(dpy, last_cmap);
	}
}
