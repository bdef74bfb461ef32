// Icon manager module: the records of managers, windows and buttons, and the functions every file of the module shares.
#pragma once

#include <stdio.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Module.h"
#include "Picture.h"
#include "TTips.h"
#include "Tlocale.h"
#include "gravity.h"
#include "vpacket.h"

// ---------------------------------------------------------------------------
// Enumerations shared by the records.

typedef enum
{
	DEFAULT = 0,
	FOCUS_CONTEXT = 1,
	SELECT_CONTEXT = 2,
	FOCUS_SELECT_CONTEXT = 3,
	PLAIN_CONTEXT = 4,
	TITLE_CONTEXT = 5,
	ICON_CONTEXT = 6,
	NUM_CONTEXTS = 7
} Contexts;

typedef enum
{
	BUTTON_FLAT = 0,
	BUTTON_UP = 1,
	BUTTON_DOWN = 2,
	BUTTON_EDGEUP = 3,
	BUTTON_EDGEDOWN = 4
} ButtonState;

typedef enum
{
	SHOW_GLOBAL = 0,
	SHOW_DESKTOP = 1,
	SHOW_PAGE = 2,
	SHOW_SCREEN = 3,
	NO_SHOW_DESKTOP = 4,
	NO_SHOW_PAGE = 5,
	NO_SHOW_SCREEN = 6
} Resolution;

typedef enum
{
	REVERSE_NONE = 0,
	REVERSE_ICON = 1,
	REVERSE_NORMAL = 2
} Reverse;

typedef enum
{
	NO_NAME = 0,
	TITLE_NAME = 1,
	ICON_NAME = 2,
	RESOURCE_NAME = 4,
	CLASS_NAME = 8,
	ALL_NAME = 15
} NameType;

typedef enum
{
	SortNone = 0,
	SortId = 1,
	SortName = 2,
	SortNameCase = 3,
	SortWeighted = 4
} SortType;

typedef enum
{
	SELECT = 0,
	MOUSE = 1,
	KEYPRESS = 2,
	NUM_ACTIONS = 3
} Action;

typedef enum
{
	GROW_HORIZ = 1,
	GROW_VERT = 2,
	GROW_UP = 4,
	GROW_DOWN = 8,
	GROW_LEFT = 16,
	GROW_RIGHT = 32,
	GROW_FIXED = 64
} GrowDirection;

// Manager dirty flags.
#define MAPPING_CHANGED 2
#define SHAPE_CHANGED 4
#define REDRAW_MANAGER 8
#define GEOMETRY_CHANGED 64
// Button array dirty flags.
#define NUM_BUTTONS_CHANGED 1
#define NUM_WINDOWS_CHANGED 2
// Button dirty flags (GEOMETRY_CHANGED as above).
#define ICON_CHANGED 1
#define STATE_CHANGED 2
#define PICTURE_CHANGED 4
#define STRING_CHANGED 16
#define REDRAW_BUTTON 32
#define ALL_BUTTON_FLAGS 127

// ---------------------------------------------------------------------------
// Records.

typedef struct
{
	const char *name;
	ButtonState state;
	const char *forecolor[2];
	const char *backcolor[2];
} ContextDefaults;

extern const ContextDefaults contextDefaults[NUM_CONTEXTS];

typedef struct StringEl
{
	NameType type;
	char *string;
	struct StringEl *next;
} StringEl;

typedef struct
{
	StringEl *list;
} StringList;

typedef struct
{
	char *resname;
	char *classname;
	char *titlename;
	char *iconname;
	int weight;
} WeightedSort;

typedef struct
{
	int x, y;
	int width, height;
	int gravity_x, gravity_y;
	unsigned int rows, cols;
	int boxheight, boxwidth;
	int dir;
} ManGeometry;

struct WinData;

typedef struct
{
	int dirty_flags;
	TarqPicture pic;
	struct WinData *win;
	char *display_string;
	int x, y, w, h;
	unsigned char iconified;
	unsigned char state;
	int ex, ey, ew, eh;
} DrawnState;

typedef struct Button
{
	int index;
	int x, y, w, h;
	DrawnState drawn_state;
} Button;

typedef struct
{
	int dirty_flags;
	int num_buttons;
	int drawn_num_buttons;
	int num_windows;
	int drawn_num_windows;
	Button **buttons;
} ButtonArray;

typedef struct
{
	int num_rects;
	XRectangle rects[2];
} ShapeState;


typedef struct WinManager
{
	unsigned int magic;
	int index;
	Resolution res;
	Reverse rev;
	Pixel backcolor[NUM_CONTEXTS], forecolor[NUM_CONTEXTS], hicolor[NUM_CONTEXTS], shadowcolor[NUM_CONTEXTS];
	GC hiContext[NUM_CONTEXTS], backContext[NUM_CONTEXTS], reliefContext[NUM_CONTEXTS],
		shadowContext[NUM_CONTEXTS], flatContext[NUM_CONTEXTS];
	TlocaleFont *TButtonFont;
	int draw_icons;
	int shaped;
	StringList show, dontshow;
	Binding *bindings[NUM_ACTIONS];
	char *fontname;
	int colorsets[NUM_CONTEXTS];
	Pixmap pixmap[NUM_CONTEXTS];
	char *backColorName[NUM_CONTEXTS], *foreColorName[NUM_CONTEXTS];
	ButtonState buttonState[NUM_CONTEXTS];
	char *geometry_str, *button_geometry_str;
	int max_button_width, max_button_width_columns;
	char *titlename, *iconname;
	char *formatstring;
	int format_depend;
	unsigned char followFocus;
	unsigned char usewinlist;
	SortType sort;
	WeightedSort *weighted_sorts;
	int weighted_sorts_len, weighted_sorts_size;
	char *AnimCommand;
	unsigned char showonlyiconic, showonlyfocused, shownoiconic, showtransient;
	rectangle managed_g;
	int relief_thickness;
	int tips;
	char *tips_fontname, *tips_formatstring;
	ttips_config *tips_conf;
	Window theWindow;
	long sizehints_flags;
	// The window's WM_NORMAL_HINTS as the module last wrote them.
	XSizeHints size_hints;
	// The size last asked of the window manager; its answer, the size the first configure after the request told
	// (-1 until it came); and the size the last configure told. A size asked again while the window still has
	// the answer's size would be answered the same: a manager held below its size (by the largest frame the
	// window manager makes) asked for it at every answer, for ever.
	int asked_width, asked_height, answer_width, answer_height, told_width, told_height;
	int gravity, fontheight, fontwidth, win_title, win_border;
	unsigned char cursor_in_window, window_up, can_draw;
	int dirty_flags;
	ManGeometry geometry, drawn_geometry;
	Button *select_button, *focus_button, *tipped_button;
	unsigned char window_mapped, drawn_mapping;
	ShapeState shape, drawn_shape;
	ButtonArray buttons;
	int we_are_drawing;
	// The bounds of what the server exposed since the window was last drawn (width 0: nothing); the next draw of
	// the manager draws the buttons under it.
	rectangle exposed;
	int configures_expected;
	int swallowed;
	Window swallower_win;
	struct
	{
		unsigned is_shaded : 1;
		unsigned needs_resize_after_unshade : 1;
	} flags;
} WinManager;

#define WIN_MANAGER_MAGIC 0x12344321u

typedef struct
{
	unsigned long desknum;
	unsigned long x, y;
	WinManager *managers;
	int num_managers;
	int transient;
	struct WinData *focus_win;
	struct WinData *select_win;
	int got_window_list;
} GlobalData;

// The window manager's flag block of a window, as the configuration packets carry it.
typedef struct
{
	uint32_t words[CWF_WORDS];
} window_flags;

typedef struct WinData
{
	Button *button;
	TarqPicture pic, old_pic;
	unsigned char iconified;
	unsigned char state;
	unsigned long desknum;
	long x, y, width, height;
	rectangle icon_g;
	rectangle real_g;
	unsigned long app_id;
	window_flags flags;
	struct WinData *win_prev, *win_next;
	WinManager *manager;
	unsigned app_id_set : 1;
	unsigned geometry_set : 1;
	unsigned char complete;
	char *display_string;
	char *resname, *classname, *titlename, *iconname, *visible_name, *visible_icon_name;
} WinData;

typedef struct
{
	int n;
	WinData *head, *tail;
} WinList;

#define HASH_BUCKETS 257

// ---------------------------------------------------------------------------
// Start-up, main loop and messages.

extern char *MyName;
extern char *Module;
extern int ModuleLen;
extern int tarq_fd[2];
extern int x_fd;
extern GlobalData globals;
extern FILE *console;
extern TlocaleWinString *TwinString;
extern int mods_unused;

int IconManMain(int argc, char **argv);
void main_loop(void);
[[noreturn]] void ShutMeDown(int status);
[[noreturn]] void DeadPipe(int sig);
void TerminateHandler(int sig);
void ConsoleMessage(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int OpenConsole(const char *path);
void ConsoleDebug(int category, const char *fmt, ...);
char *copy_string(char **target, const char *src);
void Free(void *p);

// ---------------------------------------------------------------------------
// Records and defaults.

void init_globals(void);
int allocate_managers(int num);
void init_win_manager(int id);
char *alloc_string(const char *s);

// ---------------------------------------------------------------------------
// Window database and module messages.

void init_winlists(void);
WinData *find_win_hashtab(unsigned long id);
void insert_win_hashtab(WinData *win);
void delete_win_hashtab(WinData *win);
void walk_hashtab(void (*func)(WinData *));
int accumulate_walk_hashtab(int (*func)(WinData *));
WinData *new_windata(void);
void free_windata(WinData *win);
WinData *id_to_win(unsigned long id);
// One bucket of the table, for checks of its order.
const WinList *hash_bucket(int i);
void ReadTarqPipe(void);
// The pacing of the managers' drawing after packets, and the draw it put off, once it is due.
extern draw_pacer manager_draws;
void draw_put_off_managers(void);
// True while the packets of a burst are taken in or a put-off draw of theirs waits: a draw of the managers comes.
bool manager_draw_coming(void);
// body_words: the words of the body (a de-iconify of three words carries no icon rectangle).
void ProcessMessage(unsigned long type, unsigned long *body, int body_words = TARQ_MAX_BODY_SIZE);
int drawing(WinManager *man);
void set_draw_mode(WinManager *man, int flag);
int count_nonsticky_in_hashtab(WinData *win);
void got_configure(WinManager *man);
int win_in_viewport(WinData *win);
void remanage_winlist(void);
// Stores a configuration packet body into the record.
void set_win_configuration(WinData *win, const unsigned long *body);
// The window flag helpers over the copied flag block.
int win_flag(const WinData *win, cwf_field f);

// ---------------------------------------------------------------------------
// Filters and manager choice.

void add_to_stringlist(StringList *list, char *s);
int matches_string(NameType type, const char *pattern, const char *tname, const char *iname, const char *rname,
	const char *cname);
int iconmanager_show(WinManager *man, const char *tname, const char *iname, const char *rname, const char *cname);
int check_resolution(WinManager *man, WinData *win);
WinManager *figure_win_manager(WinData *win);
int check_win_complete(WinData *win);

// ---------------------------------------------------------------------------
// Configuration.

typedef enum
{
	READ_LINE = 1,
	READ_OPTION = 2,
	READ_ARG = 4,
	READ_REST_OF_LINE = 12
} ReadOption;

void read_in_resources(void);
char *read_next_cmd(ReadOption kind);
int GetConfigLineWrapper(int *fd, char **line);
int extract_int(const char *text, int *value);
int parse_format_dependencies(const char *format);
void add_weighted_sort(WinManager *man, WeightedSort *pattern);
char *conditional_copy_string(char **target, const char *value);
void process_dynamic_config_line(char *line);
void save_current_line(const char *line);
void trim(char *text);
void skip_space(char **pos);
int iswhite(char c);
// Where the reader takes its lines from; tests point it at a list of their own.
extern int (*config_line_source)(int *fd, char **line);

// ---------------------------------------------------------------------------
// Action language: parsed actions, bindings and their run time (actions.cpp).

typedef enum
{
	NoArg = 0,
	IntArg = 1,
	StringArg = 2,
	ButtonArg = 3,
	WindowArg = 4,
	ManagerArg = 5,
	JmpArg = 6
} BuiltinArgType;

typedef enum
{
	NoButton = 0,
	SelectButton = 1,
	FocusButton = 2,
	AbsoluteButton = 3,
	UpButton = 4,
	DownButton = 5,
	LeftButton = 6,
	RightButton = 7,
	NextButton = 8,
	PrevButton = 9
} ButtonType;

// A reference to a button; only AbsoluteButton uses offset (an index, negative from the end).
typedef struct
{
	int offset;
	ButtonType base;
} ButtonValue;

typedef struct
{
	BuiltinArgType type;
	union
	{
		char *string_value;
		ButtonValue button_value;
		int int_value;
	} value;
} BuiltinArg;

typedef int (*BuiltinEntry)(int numargs, BuiltinArg *args);

// One function of a parsed action; an action is a doubly linked list in action order that owns its strings.
typedef struct Function
{
	BuiltinEntry func;
	int numargs;
	BuiltinArg args[3];
	struct Function *next, *prev;
} Function;

typedef struct
{
	const char *name;
	BuiltinEntry func;
	int numargs;
	BuiltinArgType args[3];
} FunctionType;

extern FunctionType builtin_functions[];
extern int num_builtins;

int funccasecmp(const void *name, const void *row);
Function *parse_function_list(char *line);
Function *parse_function(char **line, char *pstop_char);
char *parse_button(char *text, BuiltinArg *arg, int *ok, char *pstop_char);
void free_function_list(Function *f);
Binding *ParseMouseEntry(char *text);
Binding *ParseKeyEntry(char *text);
Binding *ParseSimpleEntry(char *text);
void add_to_binding(Binding **list, Binding *binding);

void run_function_list(Function *f);
void init_function_context(Function *f);
Button *get_select_button(void);
Button *get_focus_button(void);
Button *get_current_button(void);
WinData *get_current_win(void);
WinManager *get_current_man(void);
Button *button_move(ButtonValue *bv);
int eval_if(ButtonValue *bv);
void do_jmp(int off);
void run_binding(WinManager *man, Action action);
void execute_function(char *text);

// A button-state line: relief and optional colours of one context, for one manager or all (-1).
void handle_button_config(int manager, int context, char *option);

// Tooltips of the buttons (tips.cpp).
char *get_tips(WinManager *man, Button *b);
void tips_on(WinManager *man, Button *b);
void tips_cancel(WinManager *man);
void tips_update_label(WinManager *man);

// ---------------------------------------------------------------------------
// X side.

extern Display *theDisplay;
extern int theScreen;
extern Window theRoot;

void init_display(void);
int handle_error(Display *dpy, XErrorEvent *ev);
void X_init_manager(int man_id);
void create_manager_window(int man_id);
void set_window_properties(Window win, char *name, char *icon, XSizeHints *sizehints);
void map_manager(WinManager *man);
void unmap_manager(WinManager *man);
int lookup_color(const char *name, Pixel *result);
// The column of the context defaults to use: 0 on a black-and-white display, else 1.
int bw_only_index(void);
int load_default_context_fore(WinManager *man, int context);
int load_default_context_back(WinManager *man, int context);
void recreate_background(WinManager *man, Contexts context);
void recreate_transparent_bgs(WinManager *man);
void change_colorset(int colorset);
WinManager *find_windows_manager(Window w);
void xevent_loop(void);
void handle_buttonevent(XEvent *event, WinManager *man);
void grab_pointer(WinManager *man);
void reparentnotify_event(WinManager *man, XEvent *event);
// 1 when the context's colorset shows what lies behind the window; 1 when it is purely parent-relative.
int colorset_is_transparent(int cs);
int colorset_is_pure_parent_relative(int cs);

// ---------------------------------------------------------------------------
// Layout and geometry.

int num_visible_rows(int n, int cols);
int first_row_len(int n, int cols);
int index_to_box(WinManager *man, int i);
int box_to_index(WinManager *man, int box);
int index_to_row(WinManager *man, int i);
int index_to_col(WinManager *man, int i);
int top_y_coord(WinManager *man);
Button *xy_to_button(WinManager *man, int x, int y);
Button *button_above(WinManager *man, Button *b);
Button *button_below(WinManager *man, Button *b);
Button *button_right(WinManager *man, Button *b);
Button *button_left(WinManager *man, Button *b);
Button *button_next(WinManager *man, Button *b);
Button *button_prev(WinManager *man, Button *b);
ManGeometry *figure_geometry(WinManager *man);
void set_man_geometry(WinManager *man, ManGeometry *g);
void set_man_gravity_origin(WinManager *man);
void size_manager(WinManager *man);
void resize_manager(WinManager *man, int force);
void resize_window(WinManager *man);
void fix_manager_size(WinManager *man, int w, int h);
void remember_size_hints(WinManager *man, const XSizeHints *hints);
rectangle *query_geometry(WinManager *man);
void set_manager_width(WinManager *man, int width);
void set_button_geometry(WinManager *man, Button *button);
void set_num_buttons(ButtonArray *buttons, int n);
void increase_num_windows(ButtonArray *buttons, int off);
void init_button_array(ButtonArray *buttons);
void set_shape(WinManager *man);
int rects_equal(XRectangle *a, XRectangle *b);
void set_manager_window_mapping(WinManager *man, int flag);
void check_managers_consistency(void);

// ---------------------------------------------------------------------------
// Window states, button text and drawing.

void set_win_state(WinData *win, int state);
void add_win_state(WinData *win, int flag);
void del_win_state(WinData *win, int flag);
void set_win_iconified(WinData *win, int iconified);
void set_win_picture(WinData *win, Pixmap picture, Pixmap mask, Pixmap alpha, unsigned int depth,
	unsigned int width, unsigned int height);
void set_win_displaystring(WinData *win);
char *make_display_string(WinData *win, const char *format, int len);
int change_windows_manager(WinData *win);
void check_in_window(WinData *win);
void draw_managers(void);
// Where a button's text starts (*text_x) and the x its text must stay left of.
int button_text_room(WinManager *man, Button *b, int *text_x);
void draw_manager(WinManager *man);
void force_manager_redraw(WinManager *man);
void draw_button(WinManager *man, int button, int force);
void draw_empty_manager(WinManager *man);
void clear_empty_region(WinManager *man);
int draw_transparent_buttons(WinManager *man, int only_moved);
// Marks the buttons under the exposed rectangle ex (window coordinates) for drawing, within it.
void man_exposed(WinManager *man, const rectangle &ex);
// Notes an exposed rectangle of the manager's window: it is drawn at once, or with the paced draw when packets of
// a burst are being taken in or a put-off draw of theirs waits.
void note_exposure(WinManager *man, const rectangle &ex);
// The iconify animation command for a window whose button moved to or from its icon state (empty: none).
std::string anim_command_text(WinManager *man, WinData *win, int iconified, int abs_x, int abs_y, int w, int h,
	const rectangle *ref);

// ---------------------------------------------------------------------------
// Button order, sorting and selection.

int compute_weight(WinData *win);
int compare_windows(SortType type, WinData *a, WinData *b);
int find_windows_spot(WinData *win);
void move_window_buttons(WinManager *man, int start, int finish, int offset);
void insert_windows_button(WinData *win);
void delete_windows_button(WinData *win);
void resort_windows_button(WinData *win);
void set_window_button(WinData *win, int index);
void clear_button(Button *b);
int selected_button_in_man(WinManager *man);
void move_highlight(WinManager *man, Button *b);
void print_button_info(Button *b);
