// Library record types the window manager uses before their library headers exist; removed as those headers land.
#pragma once

typedef unsigned long Pixel;

typedef struct
{
	int x;
	int y;
	int width;
	int height;
} rectangle;

typedef struct
{
	int x;
	int y;
} position;

typedef struct
{
	int width;
	int height;
} size_rect;

typedef struct
{
	char *name;
	char **name_list;
} TlocaleNameString;

struct TlocaleFont;
typedef struct TlocaleFont TlocaleFont;
struct TarqPictureThing;
typedef struct TarqPictureThing TarqPicture;
struct Binding;
typedef struct Binding Binding;
struct _tlist;
typedef struct _tlist tlist;
