// Form module: the records of the one form a process shows, and the routines its parts share.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Module.h"
#include "Tlocale.h"

// Item kinds.
enum
{
	I_TEXT = 1,
	I_INPUT = 2,
	I_SELECT = 3,
	I_CHOICE = 4,
	I_BUTTON = 5,
	I_TIMEOUT = 6
};

// Selection keys.
enum
{
	IS_SINGLE = 1,
	IS_MULTIPLE = 2
};

// Button keys.
enum
{
	IB_CONTINUE = 1,
	IB_RESTART = 2,
	IB_QUIT = 3
};

// Line justifications.
enum
{
	L_LEFT = 1,
	L_RIGHT = 2,
	L_CENTER = 3,
	L_LEFTRIGHT = 4
};

// Number of history slots of an input.
#define VH_SIZE 50

// One combination of a font and four colour names, shared by the items that use it.
struct DrawTable
{
	DrawTable *dt_next = nullptr;
	std::string dt_font_name;
	std::string dt_color_names[4]; // background, foreground, item background, item foreground
	int dt_used = 0;               // 0 nothing, 1 text colours and GC, 2 item colours and GC too
	unsigned long dt_colors[6] = {}; // bg, fg, item bg, item fg, item shadow, item highlight
	GC dt_GC = nullptr;
	GC dt_item_GC = nullptr;
	TlocaleFont *dt_Tfont = nullptr;
	TlocaleWinString *dt_Tstr = nullptr;
};

struct Item;

// Every element of the form: a common header, then the fields of all kinds (each kind uses its own).
struct Item
{
	int type = 0;
	Item *next = nullptr;
	Window win = 0;
	std::string name;
	int size_x = 0, size_y = 0, pos_x = 0, pos_y = 0;
	DrawTable *dt_ptr = nullptr;

	// Text (and the Message): `value` holds n bytes; Timeout: `text`, `len`.
	// Input: `value` is the current value (its size is the length), `init_value`, `size`, `left`.
	int n = 0;
	std::string value;
	std::string init_value;
	std::string blanks;
	int size = 0;
	int left = 0;
	Item *next_input = nullptr, *prev_input = nullptr;
	int value_history_count = 0;
	int value_history_yankat = 0;
	std::vector<std::string> value_history_ptr; // VH_SIZE slots once made; an empty slot holds no entry
	std::vector<bool> value_history_set;

	// Selection
	int key = 0;              // Selection: single/multiple; Button: continue/restart/quit
	std::vector<Item *> choices;

	// Choice: `value` is the word, `text` the label
	int on = 0, init_on = 0;
	std::string text;
	Item *sel = nullptr;

	// Button: `text` label, `keypress` hotkey, `commands`
	int len = 0;
	int keypress = -1;
	std::vector<std::string> commands;

	// Timeout: `text` with %% for the seconds, `command`, the display text of the last tick
	int timeleft = 0;
	std::string command;
	std::string shown;
};

// One row of items.
struct Line
{
	Line *next = nullptr;
	int n = 0;
	int justify = L_LEFTRIGHT;
	int size_x = 0, size_y = 0;
	std::vector<Item *> items;
};

struct Ptr_color
{
	XColor pointer_color = {};
	char used = 0;
};

struct Form
{
	Item def_button;
	int grab_server = 0;
	int server_grabbed = 0;
	int gx = 0, gy = 0;
	int have_geom = 0;
	int xneg = 0, yneg = 0;
	int warp_pointer = 0;
	int max_width = 0, total_height = 0;
	unsigned long screen_background = 0;
	Item *cur_input = nullptr;
	Item *first_input = nullptr;
	Item *last_error = nullptr;
	DrawTable *roots_dt = nullptr;
	int abs_cursor = 0;
	int rel_cursor = 0;
	Window frame = 0;
	int padVText = 0;
	std::string leading;
	std::string file_to_read;
	std::string title;
	bool have_title = false;
	std::string expand_buffer;
	char have_env_var = 'n';
	Cursor pointer[3] = {};
	Ptr_color p_c[6];
	int activate_on_press = 0;
	GC bg_gc = nullptr; // the background GC when the first item has no drawing table
};

// One keyword row: the keyword and its handler, which gets the rest of the line.
struct CommandTable
{
	const char *name;
	void (*function)(char *);
};

// Process-wide state.
extern Form cur_form;
extern ModuleArgs *module;
extern char *MyName;
extern int Channel[2];
extern Display *dpy;
extern int screen;
extern Window root;
extern int fd_x;
extern Window ref;
extern Atom wm_del_win;
extern char preload_yorn;
extern char endDefaultsRead;
extern char bg_state;
extern int colorset;
extern int itemcolorset;
extern std::string color_names[4];
extern std::string font_names[4];
extern std::string screen_background_color;
extern Line root_line;
extern Line *cur_line;
extern Item *root_item_ptr;
extern Item *item;
extern Item *cur_sel;
extern Item *cur_button;
extern Item *timer;
extern unsigned long Swallowed;

// Start-up, loop and messages.
int form_main(int argc, char **argv);
void InitConstants();
void ReadDefaults();
void ReadConfig();
void process_message(unsigned long type, unsigned long *body);
void ParseActiveMessage(char *line);
void SetupTimer();
// Runs the ticks the alarm recorded since the last call (redraw or expiry).
void RunDueTicks();
// Ends the countdown: no tick comes after the form has ended.
void StopTimer();
void ResizeFrame();
// Empties every record of the form, so that a new description can be read (used by tests).
void ResetForm();

// Description language.
void ParseConfigLine(char *line);
void ParseDefaults(char *line);
std::string CopyQuotedString(const char *text);
std::string CopySolidString(const char *text);
char *FormVarsCheck(char *text);
Item *AddItem();
void AddToLine(Item *it);
void AssignDrawTable(Item *it);
void ReadFormData();
void PutDataInForm(const char *text);
extern const CommandTable ct_table[];
extern const int ct_table_size;
extern const CommandTable def_table[];
extern const int def_table_size;
const CommandTable *FindToken(const char *word, const CommandTable *table, int size);

// Layout and drawing.
void MassageConfig();
void LayoutForm();
void CheckAlloc(Item *it, DrawTable *dt);
void OpenWindows();
void RedrawFrame(XEvent *pev);
void RedrawText(Item *it);
void RedrawTimeout(Item *it);
void RedrawItem(Item *it, int click, XEvent *pev);
void UpdateRootTransapency(int pr_only, int do_draw);
// The GC that paints the form background: the first item's text GC, else one of the form's own.
GC FrameBackgroundGC();
// The text width of len bytes of s in the item's font (0 without a font).
int ItemTextWidth(Item *it, const char *s, int len);
// Clears the Message item's text and its stretch of the form window.
void BlankMessage();
// Shows text in the Message item (the buffer doubles when the text reaches it).
void ShowMessage(const char *text);

// Keyboard and mouse.
void ReadXServer();
// Results of an editing key.
enum
{
	EK_REDRAW = -1,  // the focused field is redrawn
	EK_BUTTON = 0,   // a button ran
	EK_FOCUS = 1,    // the focus moved: the new field's text and cursor are drawn
	EK_NONE = 2      // nothing to draw
};
// Applies one key code (after the translations of KeyPress) to the form; the result says what to draw.
int process_key(int c, bool shift_tab, bool meta);
int edit_key(int c);
void process_history(int direction);
int process_tabtypes(int c);
void process_regular_char_input(int c);
// Feeds pasted bytes to the focused input; false when the paste stopped at a byte that would press a key.
bool paste_bytes(const char *s, int len);
void process_paste_request(XEvent *event, Item *it);
void ToggleChoice(Item *it);
void Restart();
void SaveToHistory(Item *it);
// Moves the focus to it (or to none); the old field loses its cursor.
void FocusInput(Item *it);
// Presses a button: sunken, 10 ms, raised, its commands.
void PressButton(Item *it);

// Commands.
void DoCommand(Item *button);
// The expansion of a command text with the current values.
std::string ParseCommand(const char *text);
// Runs one expanded command: "!" lines by the shell, others sent to the window manager.
void RunCommandLine(const std::string &line);
void TimeoutExpired();
