// Pager windows: the drawable used while the configuration is read and the pager window with its hints.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>

#include "PictureBase.h"
#include "pager.h"

void initialize_viz_pager(void)
{
	Scr.Pager_w = Scr.Root;
}

void initialize_pager(void)
{
	int w = window_w > 0 ? window_w : 10;
	int h = window_h > 0 ? window_h : 10;
	XSetWindowAttributes attr;
	attr.background_pixel = WhitePixel(dpy, (int)Scr.screen);
	attr.border_pixel = 0;
	attr.colormap = Pcmap;
	attr.event_mask = StructureNotifyMask | ExposureMask;
	Scr.Pager_w = XCreateWindow(dpy, Scr.Root, window_x, window_y, (unsigned)w, (unsigned)h, 0, (int)Pdepth,
		InputOutput, Pvisual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attr);
	const char *name = Desks[0].label;
	if (!fAlwaysCurrentDesk && Scr.CurrentDesk >= desk1 && Scr.CurrentDesk <= desk2)
	{
		name = Desks[Scr.CurrentDesk - desk1].label;
	}
	XStoreName(dpy, Scr.Pager_w, name);
	XSetIconName(dpy, Scr.Pager_w, name);
	XClassHint class_hint;
	class_hint.res_name = MyName;
	class_hint.res_class = (char *)"TarqPager";
	XSetClassHint(dpy, Scr.Pager_w, &class_hint);
	XMapRaised(dpy, Scr.Pager_w);
}
