// Library records and functions the window manager uses before their library headers exist; removed as those headers land.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PictureBase.h"

typedef struct
{
	char *name;
	char **name_list;
} TlocaleNameString;

struct TlocaleFont;
typedef struct TlocaleFont TlocaleFont;

typedef struct TarqPictureThing
{
	struct TarqPictureThing *next;
	char *name;
	unsigned long stamp;
	unsigned long fpa_mask;
	Pixmap picture;
	Pixmap mask;
	Pixmap alpha;
	unsigned int depth;
	unsigned int width;
	unsigned int height;
	unsigned int count;
	Pixel *alloc_pixels;
	int nalloc_pixels;
	int no_limit;
} TarqPicture;

struct Binding;
typedef struct Binding Binding;
enum { BIND_BUTTONPRESS = 0, BIND_BUTTONRELEASE = 1, BIND_KEYPRESS = 2, BIND_PKEYPRESS = 4, BIND_STROKE = 6 };
char *CheckBinding(Binding *blist, char *stroke, int button_keycode, unsigned int modifier,
	unsigned int dead_modifiers, int Context, int type, const XClassHint *win_class, const char *win_name);
enum { C_NO_CONTEXT = 0, C_WINDOW = 1, C_TITLE = 2, C_ICON = 4, C_ROOT = 8 };
extern int myxgrabcount;

GC tarqlib_XCreateGC(Display *display, Drawable drawable, unsigned long valuemask, XGCValues *values);
typedef struct { int dummy; } colorset_t;
extern colorset_t *Colorset;
extern int nColorsets;
char *DumpColorset(int n, colorset_t *cs);
void alloc_colorset(int n);
Pixel GetColor(char *name);
