// Colormap focus on an 8-bit PseudoColor server, where one colormap is installed at a time: client colormaps, colormap windows, nested pushes, controlling clients and ColormapNotify.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PictureBase.h"
#include "colormaps.h"
#include "events.h"
#include "execcontext.h"
#include "focus.h"
#include "icons.h"
#include "screen.h"
#include "wm_screen.h"
#include "xserver.h"

namespace {

tarq_test::XServer &server()
{
	static tarq_test::XServer srv{{"-screen", "0", "1280x1024x8"}};
	return srv;
}

class Colormaps : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		dpy = XOpenDisplay(server().display().c_str());
		ASSERT_NE(dpy, nullptr);
		tarq_test::init_wm_screen(0);
		InitVariables();
		ASSERT_EQ(DefaultVisual(dpy, Scr.screen)->c_class, PseudoColor);
		if (TarqContext == 0)
			TarqContext = XUniqueContext();
	}
	void SetUp() override
	{
		Scr.root_pushes = 0;
		Scr.tarq_pushes = 0;
		Scr.UnknownWinFocused = None;
		set_client_controls_colormaps(False);
		InstallWindowColormaps(nullptr);
		XInstallColormap(dpy, Pcmap);
		XSync(dpy, False);
	}
	void TearDown() override
	{
		for (TarqWindow *fw : made)
		{
			XDeleteContext(dpy, fw->wins.client, TarqContext);
			if (fw->cmap_windows)
				XFree(fw->cmap_windows);
			delete fw;
		}
		Scr.TarqRoot.next = nullptr;
	}

	// A client window with a colormap of its own, recorded as a managed window.
	TarqWindow *client()
	{
		Colormap cmap = XCreateColormap(dpy, Scr.Root, DefaultVisual(dpy, Scr.screen), AllocNone);
		XSetWindowAttributes a;
		a.colormap = cmap;
		Window w = XCreateWindow(dpy, Scr.Root, 0, 0, 50, 50, 0, CopyFromParent, InputOutput, CopyFromParent,
			CWColormap, &a);
		TarqWindow *fw = new TarqWindow;
		memset(fw, 0, sizeof(*fw));
		fw->wins.client = w;
		fw->attr_backup.colormap = cmap;
		XSaveContext(dpy, w, TarqContext, (XPointer)fw);
		fw->next = Scr.TarqRoot.next;
		Scr.TarqRoot.next = fw;
		made.push_back(fw);
		return fw;
	}

	// A window with a colormap of its own, not managed.
	Window sub_window(Colormap *ret)
	{
		*ret = XCreateColormap(dpy, Scr.Root, DefaultVisual(dpy, Scr.screen), AllocNone);
		XSetWindowAttributes a;
		a.colormap = *ret;
		return XCreateWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent, CWColormap,
			&a);
	}

	void set_list(TarqWindow *fw, std::vector<Window> list)
	{
		XSetWMColormapWindows(dpy, fw->wins.client, list.data(), (int)list.size());
		FetchWmColormapWindows(fw);
	}

	static Colormap installed()
	{
		int n = 0;
		Colormap *maps = XListInstalledColormaps(dpy, Scr.Root, &n);
		Colormap c = n > 0 ? maps[0] : None;
		if (maps)
			XFree(maps);
		return n == 1 ? c : None;
	}

	std::vector<TarqWindow *> made;
};

TEST_F(Colormaps, FocusWindowsColormapAndTheWindowManagersForNone)
{
	TarqWindow *fw = client();
	InstallWindowColormaps(fw);
	EXPECT_EQ(installed(), fw->attr_backup.colormap);
	EXPECT_EQ(colormap_win, fw);
	InstallWindowColormaps(nullptr);
	EXPECT_EQ(installed(), Pcmap);
	EXPECT_EQ(colormap_win, &Scr.TarqRoot);
}

// The list is installed from its last entry to its first; the client's own colormap comes last
// unless the client is listed, and then it is installed at its place.
TEST_F(Colormaps, ColormapWindowsInListOrder)
{
	TarqWindow *fw = client();
	Colormap c1, c2;
	Window w1 = sub_window(&c1);
	Window w2 = sub_window(&c2);
	XSelectInput(dpy, w1, ColormapChangeMask);
	XSelectInput(dpy, w2, ColormapChangeMask);
	XSelectInput(dpy, fw->wins.client, ColormapChangeMask);
	set_list(fw, {w1, w2});
	EXPECT_EQ(fw->number_cmap_windows, 2);
	XSync(dpy, True);
	InstallWindowColormaps(fw);
	XSync(dpy, False);
	std::vector<Colormap> order;
	XEvent ev;
	while (XCheckTypedEvent(dpy, ColormapNotify, &ev))
		if (ev.xcolormap.state == ColormapInstalled && !ev.xcolormap.c_new &&
			(order.empty() || order.back() != ev.xcolormap.colormap))
			order.push_back(ev.xcolormap.colormap);
	EXPECT_EQ(order, (std::vector<Colormap>{c2, c1, fw->attr_backup.colormap}));
	EXPECT_EQ(installed(), fw->attr_backup.colormap);

	set_list(fw, {fw->wins.client, w2});
	InstallWindowColormaps(fw);
	EXPECT_EQ(installed(), fw->attr_backup.colormap);
	set_list(fw, {w1, fw->wins.client});
	InstallWindowColormaps(fw);
	EXPECT_EQ(installed(), c1) << "the client was listed, so it is not installed again after the list";

	// Entering a listed window installs its colormap; leaving it gives the focus window's back.
	InstallWindowColormaps(nullptr);
	EnterSubWindowColormap(w1);
	EXPECT_EQ(installed(), c1);
	LeaveSubWindowColormap(w1);
	EXPECT_EQ(installed(), c1) << "the client is listed after w1";
	EXPECT_EQ(colormap_win, fw);
}

TEST_F(Colormaps, PushesNestAndGiveTheFocusWindowItsColormapBack)
{
	TarqWindow *fw = client();
	InstallTarqColormap();
	InstallTarqColormap();
	InstallWindowColormaps(fw);
	EXPECT_EQ(colormap_win, fw);
	EXPECT_EQ(installed(), Pcmap);
	UninstallTarqColormap();
	EXPECT_EQ(installed(), Pcmap);
	UninstallTarqColormap();
	EXPECT_EQ(installed(), fw->attr_backup.colormap);
	XInstallColormap(dpy, Pcmap);
	UninstallTarqColormap();
	EXPECT_EQ(Scr.tarq_pushes, 0);
	InstallRootColormap();
	EXPECT_EQ(installed(), DefaultColormap(dpy, Scr.screen));
	UninstallRootColormap();
	EXPECT_EQ(Scr.root_pushes, 0);
	EXPECT_EQ(installed(), fw->attr_backup.colormap);
}

// A window whose colormaps are installed is unmapped: the window with the focus gets its colormaps installed,
// and with no focus window the window manager's colormap is.
TEST_F(Colormaps, UnmappingTheColormapWindowInstallsTheFocusWindows)
{
	TarqWindow *focused = client();
	TarqWindow *fw = client();
	set_focus_window(focused);
	InstallWindowColormaps(fw);
	ASSERT_EQ(installed(), fw->attr_backup.colormap);
	restore_focus_after_unmap(fw, False);
	EXPECT_EQ(colormap_win, focused);
	EXPECT_EQ(installed(), focused->attr_backup.colormap);
	set_focus_window(nullptr);
	restore_focus_after_unmap(focused, False);
	EXPECT_EQ(colormap_win, &Scr.TarqRoot);
	EXPECT_EQ(installed(), Pcmap);
}

// With MixedVisualWorkaround an icon picture of a depth of its own is copied under the screen's default
// colormap through the counted pair: afterwards the colormap-focus window has its colormap again, and a later
// install of the default colormap is not taken for one already done.
TEST_F(Colormaps, ForeignDepthIconIsCopiedUnderTheRootColormap)
{
	TarqWindow *fw = client();
	TarqWindow *ic = client();
	ic->cs = ic->cs_hi = ic->icon_title_cs = ic->icon_title_cs_hi = ic->icon_background_cs = -1;
	ic->wins.frame = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 16, 16, 0, 0, 0);
	ic->wins.icon_pixmap_w = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 16, 16, 0, 0, 0);
	ic->icon_g.picture_w_g = {0, 0, 16, 16};
	ic->flags.is_icon_ours = 1;
	ic->iconPixmap = XCreatePixmap(dpy, Scr.Root, 16, 16, (unsigned)DefaultDepth(dpy, Scr.screen));
	// a picture neither of one bit nor of the window manager's depth, with the window manager on a visual
	// other than the default one
	ic->iconDepth = 4;
	Visual *own = Pvisual;
	Visual foreign = *Pvisual;
	Pvisual = &foreign;
	for (GC *gc : {&Scr.ScratchGC1, &Scr.ScratchGC2})
		if (*gc == nullptr)
			*gc = XCreateGC(dpy, Scr.Root, 0, nullptr);
	InstallWindowColormaps(fw);
	ASSERT_EQ(installed(), fw->attr_backup.colormap);
	Scr.bo.do_install_root_cmap = 1;
	DrawIconWindow(ic, False, True, False, False, nullptr);
	Scr.bo.do_install_root_cmap = 0;
	Pvisual = own;
	EXPECT_EQ(installed(), fw->attr_backup.colormap);
	EXPECT_EQ(Scr.root_pushes, 0);
	InstallRootColormap();
	EXPECT_EQ(installed(), DefaultColormap(dpy, Scr.screen));
	UninstallRootColormap();
	XFreePixmap(dpy, ic->iconPixmap);
	XDestroyWindow(dpy, ic->wins.icon_pixmap_w);
	XDestroyWindow(dpy, ic->wins.frame);
}

TEST_F(Colormaps, ControllingClientStopsInstalls)
{
	TarqWindow *fw = client();
	set_client_controls_colormaps(True);
	InstallWindowColormaps(fw);
	EXPECT_EQ(installed(), Pcmap);
	EXPECT_EQ(colormap_win, fw);
	set_client_controls_colormaps(False);
	ReInstallActiveColormap();
	EXPECT_EQ(installed(), fw->attr_backup.colormap);
}

// A new colormap on the focus window is installed at once; a batch of an uninstall notice and then
// an install notice of the last colormap leaves it alone.
TEST_F(Colormaps, ColormapNotifyBatches)
{
	TarqWindow *fw = client();
	InstallWindowColormaps(fw);
	Colormap fresh = XCreateColormap(dpy, Scr.Root, DefaultVisual(dpy, Scr.screen), AllocNone);
	XSetWindowColormap(dpy, fw->wins.client, fresh);
	XSync(dpy, False);

	XEvent ev = {};
	ev.xcolormap.type = ColormapNotify;
	ev.xcolormap.window = fw->wins.client;
	ev.xcolormap.colormap = fresh;
	ev.xcolormap.c_new = True;
	exec_context_changes_t ecc = {};
	ecc.x.etrigger = &ev;
	ecc.w.fw = fw;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_ETRIGGER | ECC_FW);
	evh_args_t ea = {exc};
	colormap_handle_colormap_notify(&ea);
	exc_destroy_context(exc);
	EXPECT_EQ(fw->attr_backup.colormap, fresh);
	EXPECT_EQ(installed(), fresh);

	// Someone else installs Pcmap: an uninstall notice of ours, then (queued) an install notice.
	XInstallColormap(dpy, Pcmap);
	XEvent queued = {};
	queued.xcolormap.type = ColormapNotify;
	queued.xcolormap.window = fw->wins.client;
	queued.xcolormap.colormap = fresh;
	queued.xcolormap.state = ColormapInstalled;
	XPutBackEvent(dpy, &queued);
	ev.xcolormap.c_new = False;
	ev.xcolormap.state = ColormapUninstalled;
	exc = exc_create_context(&ecc, ECC_ETRIGGER | ECC_FW);
	ea = {exc};
	colormap_handle_colormap_notify(&ea);
	EXPECT_EQ(installed(), Pcmap) << "the install notice cleared the mark";

	// Without the install notice the uninstalled colormap comes back.
	colormap_handle_colormap_notify(&ea);
	exc_destroy_context(exc);
	EXPECT_EQ(installed(), fresh);
}

} // namespace
