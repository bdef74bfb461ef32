// Library records and functions the window manager uses before their library headers exist; removed as those headers land.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PictureBase.h"

#include "Bindings.h"
#include "ColorUtils.h"
#include "Colorset.h"
#include "Grab.h"
#include "Graphics.h"
#include "Tlocale.h"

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


