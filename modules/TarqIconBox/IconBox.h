// Icon box module: shared state, settings, the item record and the routines of its parts.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Module.h"
#include "Tlocale.h"
#include "vpacket.h"

// Fill directions of the grid.
enum { DIR_LEFT = 1, DIR_RIGHT, DIR_TOP, DIR_BOTTOM };
// Sort orders.
enum { SORT_NONE = 0, SORT_WINDOWNAME, SORT_ICONNAME, SORT_RESCLASS, SORT_RESNAME };
// local_flags bits.
#define HIDE_H 1
#define HIDE_V 2
#define SETWMICONSIZE 4
#define CURRENT_ONLY 8
// extra_flags bits.
#define DEFAULTICON 1
#define NONAME 2
#define NOCLASS 4

// The flags of an item: copies of the packet's flag words and the box's own state.
struct item_flags
{
	uint32_t words[CWF_WORDS];
	int is_iconified;
	int is_icon_ours;
	int is_icon_shaped;
	int is_pixmap_ours;
};

struct icon_info
{
	char *action;
	char *name;
	char *window_name;
	char *res_class;
	char *res_name;
	char *icon_file;
	int x, y;
	int icon_w, icon_h;
	Pixmap iconPixmap, icon_maskPixmap, icon_alphaPixmap;
	int icon_depth;
	// colours allocated for a picture loaded from a file, given back with the item
	int icon_nalloc_pixels;
	Pixel *icon_alloc_pixels;
	int icon_no_limit;
	Window IconWin;
	Window icon_pixmap_w;
	XWMHints *wmhints;
	Window id;
	long desk;
	item_flags flags;
	long extra_flags;
	icon_info *next, *prev;
};

struct mouse_action
{
	int mouse;
	int type;
	char *action;
	mouse_action *next;
};

struct key_action
{
	char *name;
	KeyCode keycode;
	char *action;
	key_action *next;
};

struct icon_pattern
{
	char *name;
	char *iconfile;
	icon_pattern *next;
};

// Start-up and loop state.
extern char *MyName;
extern int fd[2];
extern Display *dpy;
extern int screen;
extern Window Root;
extern int ready;
extern long CurrentDesk;
extern icon_info *Hilite;
extern int Swallowed, Shaded, SwallowerShaded;
extern Window SwallowerWin;
extern unsigned long m_mask, mx_mask;
extern int diffx, diffy;
extern char *TarqDefaultIcon;

// Settings.
extern int num_columns, num_rows, geom_x, geom_y, xneg, yneg;
extern int max_icon_width, max_icon_height, icon_relief, redraw_flag;
extern int iconified_has_normal_title, normal_title_relief, iconified_title_relief;
extern int normal_title_inverted_relief, iconified_title_inverted_relief;
extern int colorset, Iconcolorset, IconHicolorset;
extern char *font_string, *Fore, *Back, *IconFore, *IconBack, *ActIconFore, *ActIconBack, *IconwinPixmapFile;
extern int interval, margin1, margin2, Lines, bar_width, primary, secondary, local_flags, UseSkipList, sortby;
extern char *AnimCommand, *imagePath;
extern int ClickTime, have_double_click;
extern mouse_action *MouseActions;
extern key_action *KeyActions;
extern icon_pattern *IconListHead, *IconListTail, *DefaultIcon;

// Items.
extern icon_info *Head, *Tail;
extern int num_icons;

// Window and layout.
extern Window main_win, holder_win, icon_win, h_scroll_bar, v_scroll_bar;
extern int h_margin, v_margin, UWidth, UHeight, Width, Height, main_width, main_height;
extern int icon_win_width, icon_win_height, icon_win_x, icon_win_y;
extern int font_height, font_ascent;
extern TlocaleFont *Ffont;

// Configuration.
void ParseOptions(void);
void ParseConfigLine(char *tline);
void parseicon(char *s);
void parseplacement(char *s);
void parsemouse(char *s);
void parsekey(char *s);
char *stripcpy2(const char *s);

// Items.
int window_cond(icon_info *item);
int AddItem(const unsigned long *body);
int DeleteItem(Window id);
icon_info *UpdateItem(unsigned long type, Window id, const char *text);
icon_info *SetFlag(Window id, unsigned long type);
icon_info *Search(Window w);
icon_info *FindItem(Window id);
int LookInList(icon_info *item);
int SortItem(icon_info *hint);
icon_info *MinItem(icon_info *start);
int itemcmp(icon_info *a, icon_info *b);
void freeitem(icon_info *item, int d);

// Window and layout.
void ComputeSizes(void);
void CreateWindow(void);
void GetIconwinSize(int *dx, int *dy);
void CellPosition(int n, int *x, int *y);
int AdjustIconWindows(void);
void AdjustIconWindow(icon_info *item, int n);
void CreateIconWindow(icon_info *item);
void mapicons(void);
void HScroll(int x);
void VScroll(int y);
void ClampOffsets(void);
void RedrawWindow(XEvent *evp);
void RedrawHScrollbar(void);
void RedrawVScrollbar(void);
void RedrawIcon(icon_info *item, int f, XEvent *evp);
void change_colorset(int n);
int build_animation(icon_info *item, const TarqPacket *packet, char **text);
void animate(icon_info *item, const TarqPacket *packet);
void HandleScrollEvent(XEvent *ev);
void HandleConfigure(XEvent *ev);

// Pictures.
void CreatePictureWindow(icon_info *item, unsigned long back);
// Draws a box-owned picture, cut to the exposed rectangle of evp when given, with its relief.
void DrawPicture(icon_info *item, GC gc, XEvent *evp);
// The raised two-pixel relief around a picture, wd x ht from the window's corner.
void DrawIconRelief(Window win, int wd, int ht);
// Gives back the colours allocated for the item's picture file.
void release_item_colors(icon_info *item);
void HintsChanged(Window w);
int GetBackPixmap(Pixmap *out, GC gc);

// Actions.
int ExecIconBoxFunction(const char *text);
void MySendTarqPipe(int *fd, const char *message, unsigned long window);
int CheckActionType(int x, int y, XEvent *event, int may_time_out, int is_button_pressed);
void ExecuteAction(int x, int y, icon_info *item);
void ExecuteKey(XEvent *event);
void Next(void);
void Prev(void);

// Packets.
void process_message(unsigned long type, const TarqPacket *packet);
int IconBoxMain(int argc, char **argv);
