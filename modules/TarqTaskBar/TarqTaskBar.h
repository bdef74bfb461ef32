// Task bar module: the records, process-wide state and operations shared by its sources.
#pragma once

#include <signal.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>
#include <X11/Xlib.h>

#include "Colorset.h"
#include "Module.h"
#include "Picture.h"
#include "Tlocale.h"
#include "tlist.h"
#include "gravity.h"
#include "vpacket.h"

// ---------------------------------------------------------------------------
// An index of records by a key: the records holding each key, in the order they were added.

template <typename K, typename T> using RecordIndex = std::unordered_map<K, std::vector<T *>>;

template <typename K, typename T> void index_add(RecordIndex<K, T> &index, K key, T *record)
{
	index[key].push_back(record);
}

// The first record added under the key that is still there, null when none is.
template <typename K, typename T> T *index_first(const RecordIndex<K, T> &index, K key)
{
	auto it = index.find(key);
	return it == index.end() ? nullptr : it->second.front();
}

template <typename K, typename T> void index_remove(RecordIndex<K, T> &index, K key, T *record)
{
	auto it = index.find(key);
	if (it == index.end())
		return;
	std::vector<T *> &holders = it->second;
	for (size_t k = 0; k < holders.size(); k++)
	{
		if (holders[k] == record)
		{
			holders.erase(holders.begin() + (long)k);
			break;
		}
	}
	if (holders.empty())
		index.erase(it);
}


// ---------------------------------------------------------------------------
// Item list: one item per window the bar knows, in creation order.

typedef struct item
{
	long id;               // client window
	char *name;            // button title, none until a name packet came
	uint32_t flags[CWF_WORDS]; // copy of the configure packet's flag block
	long Desk;
	rectangle win_g;       // frame geometry last reported
	int count;             // item number, also the button's number
	TarqPicture p;         // mini icon (pixmaps owned by the window manager)
	struct item *next, *prev;
} Item;

typedef struct
{
	Item *head, *tail;
	int count;
	// Lookups without a walk: the item of each window, and the items holding each number, oldest first.
	RecordIndex<long, Item> by_id;
	RecordIndex<int, Item> by_number;
} List;

void InitList(List *list);
// Appends an item; flags are the 48 flag bytes of a configure packet body.
void AddItem(List *list, long id, const uint32_t *flags, long Desk, int count);
int FindItem(List *list, long id);
// The item of a window, null when the list has none.
Item *ItemOfWindow(List *list, long id);
int UpdateItemName(List *list, long id, const char *string);
int UpdateItemIconifiedFlag(List *list, long id, int iconified);
// body: a configure packet body (client window in word 0).
int UpdateItemGSFRFlags(List *list, const unsigned long *body);
int UpdateItemIndexDesk(List *list, int i, long desk);
int UpdateItemIndexGeometry(List *list, int i, const rectangle *new_g);
void UpdateItemPicture(List *list, int i, const TarqPicture *p);
int DeleteItem(List *list, long id);
void FreeItem(Item *ptr);
void FreeList(List *list);
char *ItemName(List *list, int i);
long ItemID(List *list, int i);
int IsItemIconified(List *list, long id);
int IsItemIndexIconified(List *list, int i);
int IsItemIndexSticky(List *list, int i);
int IsItemIndexSkipWindowList(List *list, int i);
int IsItemIndexIconSuppressed(List *list, int i);
int GetDeskNumber(List *list, int i, long *Desk);
int GetItemGeometry(List *list, int i, rectangle **r);
TarqPicture *GetItemPicture(List *list, int i);
int ItemCount(List *list);
// Reads a flag of an item's stored flag block.
uint32_t ItemFlag(const Item *item, cwf_field f);

// ---------------------------------------------------------------------------
// Button array: the window buttons in insertion order.

typedef struct button
{
	char *title;
	int state;       // 0 raised, 1 pressed, 2 focused
	int needsupdate;
	int truncate;
	int count;       // item number; 0 for start and launch buttons
	int iconified;
	struct button *next, *prev;
	TarqPicture p;
	unsigned marks_seen; // the array's marks when the button was last drawn for them
	bool is_lit;         // on its array's lit list
} Button;

// What a slot of the bar shows from its last whole draw.
struct DrawnSlot
{
	std::string title;
	int state, iconified, truncate;
	Pixmap picture, mask, alpha;
	int x, y, w, h;
};

typedef struct
{
	int count;
	Button *head, *tail;
	int x, y, w, h;
	int tw;          // slot width: button width plus the gap
	// Bumped to mark every button for redrawing at once; a button drawn since has seen it.
	unsigned marks;
	// The buttons of each number, in array order.
	RecordIndex<int, Button> by_number;
	// Every button whose state is not 0 (and some that went back to 0 since): a focus change looks at these and
	// at the buttons of the new number, not at every button.
	std::vector<Button *> lit;
	// What each slot in row layout order shows, up to the last one drawn; a slot whose marked button would look
	// the same is not drawn again.
	std::vector<DrawnSlot> drawn;
	// The leading slots that may show a button drawn since the bar was last cleared whole.
	size_t painted;
} ButtonArray;

Button *ButtonNew(const char *title, const TarqPicture *p, int state, int count);
int ButtonUpdate(Button *button, const char *title, int state);
void ButtonDelete(Button *ptr);
char *ButtonName(Button *button);
void InitArray(ButtonArray *array, int x, int y, int w, int h, int tw);
void UpdateArray(ButtonArray *array, int x, int y, int w, int h, int tw);
// Appends a button, marked for drawing; 1 when the slots of the buttons already there changed with it (all of them
// are marked then), 0 when only the new one needs drawing.
int AddButton(ButtonArray *array, const char *title, const TarqPicture *p, int state, int count, int iconified);
void ArrangeButtonArray(ButtonArray *array);
int UpdateButton(ButtonArray *array, int butnum, const char *title, int state);
int UpdateButtonPicture(ButtonArray *array, int butnum, const TarqPicture *p);
void RemoveButton(ButtonArray *array, int butnum);
Button *find_n(ButtonArray *array, int n);
void FreeAllButtons(ButtonArray *array);
// True when the button waits to be drawn: marked itself or by a mark of the whole array since its last draw.
bool ButtonNeedsUpdate(const ButtonArray *array, const Button *b);
void RadioButton(ButtonArray *array, int butnum, int state);
void DrawButtonArray(ButtonArray *array, int all, XEvent *evp);
void ButtonDraw(Button *button, int x, int y, int w, int h, XEvent *evp);
void Draw3dRect(Window wn, int x, int y, int w, int h, XRectangle *bounding, int state, int iconified);
int LongestPrefixThatFits(TlocaleFont *font, char *title, int len, int limit);
int CheckRootTransparentButtons(ButtonArray *array);
// Forgets what the slots show: their next draw is made whatever it was.
void ForgetDrawnSlots(ButtonArray *array);
// Says that the bar's window was cleared whole: no slot shows a button.
void ArrayCleared(ButtonArray *array);
int WhichButton(ButtonArray *array, int xp, int yp);
int LocateButton(ButtonArray *array, int xp, int yp, int *xb, int *yb, char **name, int *trunc);
void ButtonCoordinates(ButtonArray *array, int numbut, int *xc, int *yc);
void ButtonDimensions(ButtonArray *array, int *width, int *height);

// Replaces *dest by a copy of src; a null src leaves *dest alone.
void UpdateString(char **dest, const char *src);

// ---------------------------------------------------------------------------
// Process-wide state of the bar (defined in TarqTaskBar.cpp unless noted).

extern ModuleArgs *module;
extern int Tarq_fd[2];
extern Display *dpy;
extern int screen;
extern Window Root, win;
extern int x_fd;
extern rectangle screen_g, global_scr_g;
extern int Midline;
extern int win_x, win_y, win_width, win_height, win_border;
extern int win_has_title, win_title_dir, win_title_height, win_is_shaded, win_shade_direction;
extern int RowHeight, NRows, fontheight;
extern TlocaleFont *ButtonFont, *SelButtonFont;
extern TlocaleWinString *TwinString;
extern int colorset, iconcolorset, focuscolorset;
extern GC graph, shadow, hilite, focusgraph, focusbackgraph, focushilite, focusshadow, checkered;
extern GC icongraph, iconbackgraph, iconhilite, iconshadow, whitegc, blackgc;
extern List windows;
extern ButtonArray buttons;
extern int NoBrightFocus, ThreeDtarq;
extern Pixel fore, back;   // Fore and Back colours
extern int button_width, pad;   // ButtonArray.cpp
extern int DeskNumber, First, Count;
extern int ButPressed, ButReleased;
extern int UseSkipList, UseIconNames, ShowTransients, DeskOnly, PageOnly, ScreenOnly;
extern int AutoStick, AutoHide, AutoFocus, HighlightFocus;
extern char *NoIconAction;
extern char *ClickAction[9];
extern int UpdateInterval;
extern int WindowState;

// Start and launch buttons (Start.cpp).
extern int StartAndLaunchButtonsWidth, StartAndLaunchButtonsHeight;
extern int WindowButtonsLeftMargin, WindowButtonsRightMargin, StartButtonRightMargin;
extern char *ImagePath;
struct StartAndLaunchButtonItem;
void StartAndLaunchButtonItemInit(StartAndLaunchButtonItem *item);
// Reads "(Mouse n, ...)" before a value; *mouseButton 0 means every button. Returns the text after them.
const char *ParseButtonOptions(const char *pos, int *mouseButton);
// The command text of a click on record whichButton with the mouse button (Popup, command, or the fallbacks).
void getButtonCommand(int whichButton, std::string *buffer, int mouse);
// As getButtonCommand, except that the start button's all-buttons StartCommand comes first.
void StartButtonClickCommand(int whichButton, std::string *buffer, int mouse);
// Goodies (Goodies.cpp).
extern int stwin_width, goodies_fontheight;
extern Button *StartButton;
int StartButtonParseConfig(char *tline);
int GoodiesParseConfig(char *tline);
void StartButtonInit(int height);
void StartButtonDraw(int force, XEvent *evp);
int MouseInStartButton(int x, int y, int *whichButton, int *startButtonPressed, int *tipX);
int StartButtonUpdate(const char *title, int index, int state);
void LoadGoodiesFont(void);
void InitGoodies(void);
void DrawGoodies(XEvent *evp);
void RefreshGoodies(void);
int change_goody_colorset(int cset, int force);
int MouseInMail(int x, int y);
int MouseInClock(int x, int y);
void HandleMailClick(XEvent *evp);

// The module's one tip window.
typedef struct
{
	int x, y, w, h;   // root position and size of the body
	int tw, th;       // text width + 6, status font height + 4
	int open;         // meant to be visible
	int type;   // -1 none, -2 clock, -3 mail, -4 start button, >= 0 a window button's number
	int px, py;       // the bar point the tip was last asked for
	char *text;
	Window win;
} TipStruct;
extern TipStruct Tip;
void PopupTipWindow(int x, int y, const char *text);
void ShowTipWindow(int open);
void RedrawTipWindow(void);
void CreateMailTipWindow(void);
// The date tip over the clock.
void CreateDateTipWindow(void);

// ---------------------------------------------------------------------------
// Core and event operations.

void ParseConfigLine(char *tline);
void RedrawWindow(int force, XEvent *evp);
int change_colorset(int cset, int force);
// body_words: the number of body words the packet carried.
void ProcessMessage(unsigned long type, unsigned long *body, int body_words);
void redraw_buttons(void);
void LoopOnEvents(void);
void HandleEvents(XEvent *evp, Time *ptime, int *predraw, int *pUseExposeArea);
void HandleButtonRelease(XEvent *evp, Time *ptime, int *predraw);
void CheckForTip(int x, int y);
void LinkAction(const char *s);
void AdjustWindow(int width, int height);

typedef enum
{
	NOT_SET = 0,
	SHOW_TIP = 1,
	HIDE_TASK_BAR = 2,
	STICK_TASK_BAR = 4
} tb_alarm_t;
void SetAlarm(tb_alarm_t event);
void ClearAlarm(tb_alarm_t event);
void Alarm(int sig);
void DoAlarmAction(void);
// Sliding the bar in and out (AutoHide) and putting it back at an edge (AutoStick).
void SleepALittle(void);
void RevealTaskBar(void);
void HideTaskBar(void);
void WarpTaskBar(int y);
// Entry of the program (main calls it).
int TaskBarMain(int argc, char **argv);
