// Window list module: the item list, the button column and the process-wide state shared by its sources.
#pragma once

#include <stdint.h>
#include <X11/Xlib.h>

#include "Colorset.h"
#include "Module.h"
#include "Picture.h"
#include "Tlocale.h"
#include "vpacket.h"

// ---------------------------------------------------------------------------
// Item list: one item per window reported by the window manager, in list order.

typedef struct item
{
	long id;
	char *name;                  // none until the first name packet
	uint32_t flags[CWF_WORDS];   // the configure packet's flag block
	long desk;
	struct item *next;
} Item;

typedef struct
{
	Item *head, *tail;
	int count;
} List;

void InitList(List *list);
// body: a configure packet body (client window in word 0).
void AddItem(List *list, const unsigned long *body);
int FindItem(List *list, long id);
int FindItemVisible(List *list, long id);
int UpdateItemName(List *list, long id, const char *string);
int UpdateItemDesk(List *list, const unsigned long *body);
int UpdateItemGSFRFlags(List *list, const unsigned long *body);
int DeleteItem(List *list, long id);
void ReorderList(List *list, int n, int FlipFocus);
char *ItemName(List *list, int n);
Item *ItemFlags(List *list, long id);
long ItemDesk(List *list, long id);
long ItemID(List *list, int n);
int ItemCount(List *list);
int ItemCountVisible(List *list);
int IsItemVisible(Item *item);
int IsItemIndexVisible(List *list, int n);
void FreeItem(Item *ptr);
void FreeList(List *list);
void PrintList(List *list);
uint32_t ItemFlag(const Item *item, cwf_field f);

// ---------------------------------------------------------------------------
// Button column: one row per item, button n belongs to item n.

typedef struct button
{
	char *title;
	char *truncate_title;
	int up;
	int needsupdate;
	int tw;
	int set;            // bit 0 iconified colours, bit 1 focused
	int truncatewidth;
	struct button *next;
	TarqPicture p;
	int reliefwidth;
	long desk;
	int is_sticky;
	int skip;
	int is_iconified;
} Button;

typedef struct
{
	int count;
	Button *head, *tail;
	int x, y, w, h, rw;
} ButtonArray;

void InitArray(ButtonArray *array, int x, int y, int w, int h, int rw);
void UpdateArray(ButtonArray *array, int w);
int AddButton(ButtonArray *array, const char *title, const TarqPicture *p, int up);
int UpdateButton(ButtonArray *array, int n, const char *title, int up);
int UpdateButtonPicture(ButtonArray *array, int n, const TarqPicture *p);
int UpdateButtonIconified(ButtonArray *array, int n, int flag);
int UpdateButtonSet(ButtonArray *array, int n, int bit);
int UpdateButtonDeskFlags(ButtonArray *array, int n, long desk, int is_sticky, int skip);
void RemoveButton(ButtonArray *array, int n);
void ReorderButtons(ButtonArray *array, int n, int FlipFocus);
Button *find_n(ButtonArray *array, int n);
TarqPicture *ButtonPicture(ButtonArray *array, int n);
char *ButtonName(ButtonArray *array, int n);
int IsButtonVisible(Button *b);
int IsButtonIndexVisible(ButtonArray *array, int n);
void SwitchButton(ButtonArray *array, int n);
void RadioButton(ButtonArray *array, int n, int pressed);
int WhichButton(ButtonArray *array, int x, int y);
void DrawButtonArray(ButtonArray *array, int all, int clear_bg, XEvent *evp);
void DrawTransparentButtonArray(ButtonArray *array);
void DoButton(Button *button, int x, int y, int w, int h, int clear_bg, XEvent *evp);
// The text DoButton draws for a title that does not fit (offset: the text's start in the row);
// the length in bytes, *text its start.
int TruncatedText(Button *button, int offset, int w, const char **text);
void FreeButton(Button *ptr);
void FreeAllButtons(ButtonArray *array);
void DirtyButtonArray(ButtonArray *array);
void PrintButtons(ButtonArray *array);

// Replaces *dest by a copy of src; a null src leaves *dest alone.
void UpdateString(char **dest, const char *src);
// Debug output of the dumps: discarded.
void ConsoleMessage(const char *fmt, ...);

// ---------------------------------------------------------------------------
// Process-wide state (TarqWinList.cpp).

extern char *Module;
extern int Clength;
extern int Tarq_fd[2];
extern Display *dpy;
extern int screen;
extern Window Root, win;
extern List windows;
extern ButtonArray buttons;
extern long CurrentDesk;
extern int WindowState;
extern int ShowCurrentDesk, UseSkipList, UseIconNames, LeftJustify, TruncateLeft, ShowFocus, Follow, Anchor;
extern int MinWidth, MaxWidth, ReliefWidth, buttonheight, fontheight;
extern int colorset[4];
extern GC graph[4], shadow[4], hilite[4], background[4];
extern Pixmap pixmap[4];
extern Pixel fore[4], back[4];
extern TlocaleFont *ButtonFont;
extern TlocaleWinString *TwinString;
extern char *ClickAction[9];
extern char *EnterAction;
extern char *NoIconAction;
extern int win_width, win_height, win_x, win_y, win_grav;
extern Pixmap win_bg;
extern int Transient, Pressed, ButPressed, Checked;

void ParseConfigLine(char *tline);
void LinkAction(const char *s);
void ProcessMessage(unsigned long type, unsigned long *body, int body_words);
void AdjustWindow(int force);
void RedrawWindow(int force, int clear_bg, XEvent *evp);
void LoopOnEvents(void);
char *makename(const char *string, int iconified);
int WinListMain(int argc, char **argv);
