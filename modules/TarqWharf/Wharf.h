// Dock module: the button and folder tables, the module-wide state and the routines of its parts.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Module.h"
#include "PictureBase.h"
#include "vpacket.h"

// Table sizes: buttons 0..99 (main dock upward, folder buttons downward from 99), 100 the
// background record, 101 spare; at most ten folders.
#define NUMBER_OF_BUTTONS 102
#define BACK_BUTTON 100
#define MAX_BUTTONS 100
#define MAX_FOLDERS 10

// Directions of a folder's (or the withdrawn dock's) opening.
enum { DIR_LEFT = 1, DIR_RIGHT = 2, DIR_UP = 3, DIR_DOWN = 4 };

// Swallow states of a button.
enum {
	SW_NONE = 0,    // no swallowing
	SW_WAITING = 1, // waiting for the application window to appear
	SW_FOUND = 2,   // window found, waiting for it to be mapped
	SW_DONE = 3,    // swallowed
	SW_HANGON = 4   // swallowed while the button's exec action waits for a window
};

// Background kinds.
enum { TEXTURE_SOLID = 0, TEXTURE_COLORSET = 6, TEXTURE_PIXMAP = 128, TEXTURE_NONE = 255 };

// The messages the dock wants.
#define WHARF_MESSAGE_MASK                                                                                      \
	(M_NEW_DESK | M_WINDOW_NAME | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST | M_MAP | M_CONFIG_INFO |        \
		M_END_CONFIG_INFO | M_SENDCONFIG)

struct icon_info
{
	char *file;
	int w, h;
	Pixmap icon, mask, alpha;
	int depth;
};

struct button_info
{
	char *action;
	char *title;
	int iconno;
	icon_info icons[3];
	Pixmap completeIcon;
	Window IconWin;
	Window *parent;
	XSizeHints hints;
	char *hangon;
	char swallow;
	char maxsize;
	char module;
	int folder;
};

struct folder_info
{
	Window win;
	int firstbutton;
	int count;
	int mapped;
	int cols, rows;
	int direction;
};

// Position and size from the Geometry option and the gravity derived from it.
struct wharf_geometry
{
	int x, y, w, h, flags, gravity;
};

extern button_info Buttons[NUMBER_OF_BUTTONS];
extern folder_info Folders[MAX_FOLDERS];
extern char *MyName;
extern int fd[2];
extern Display *dpy;
extern int x_fd, fd_width;
extern int num_buttons, num_folders, num_folderbuttons;
extern int num_rows, num_columns, ROWS;
extern int BUTTONWIDTH, BUTTONHEIGHT;
extern int TextureType, MaxColors;
extern int FromColor[3], ToColor[3];
extern Pixel BgColor;
extern char *BgPixmapFile;
extern int global_colorset;
extern char *imagePath;
extern int Pushable, PushStyle, NoBorder, ForceSize;
extern int AnimationStyle, AnimateMain, AnimationDir;
extern int Withdrawn;
extern int Width, Height;
extern int CurrentButton, Pushed, ready;
extern unsigned int lock_mods[256];
extern Window main_win, Root;
extern int screen, display_width, display_height;
extern GC NormalGC, HiReliefGC, HiInnerGC, MaskGC;
extern Pixel back_pix, fore_pix, light_grey;
extern XSizeHints mysizehints;
extern wharf_geometry geometry;
extern int TOTHEFOLDER;
// Set by the SIGPIPE handler; the loop then ends through DeadPipe.
extern volatile int pipe_broken;

// Start-up, windows, the wait and the end (Wharf.cpp).
int WharfMain(int argc, char **argv);
// Empties the button and folder tables (releasing their texts).
void ClearButtons(void);
// The grid rule: fills in a zero row or column count for n buttons and widens the grid until it holds them.
void ComputeGrid(int n, int *rows, int *columns);
// 1 when folders lay their buttons in a row, 0 when in a column.
int FoldersHorizontal(void);
void CreateWindow(void);
int My_XNextEvent(Display *d, XEvent *event);
[[noreturn]] void Loop(void);
[[noreturn]] void DeadPipe(int sig);
int myErrorHandler(Display *d, XErrorEvent *event);

// Configuration (Config.cpp).
void ParseOptions(void);
// One option or button line; the lines of ParseOptions after leading white space.
void ParseConfigLine(char *tline);
void match_string(char *text);

// Pointer actions and folders (Folders.cpp).
void HandlePointerEvent(XEvent *event);
void ResetPointerState(void);
extern int LastMapped, CancelPush;
void MapFolder(int folder, int base_x, int base_y, int row, int col);
void OpenFolder(int folder, int x, int y, int w, int h, int direction);
void CloseFolder(int folder);

// Swallowing and packets (Swallow.cpp).
void process_message(unsigned long type, unsigned long *body);
void CheckForHangon(Window window, const char *text);
void swallow(Window window);
void FindLockMods(void);
void change_colorset(int n);
void handle_config_info_packet(char *text);
void ConstrainSize(XSizeHints *hints, int *width, int *height);

// Drawing and icons (Icons.cpp).
void CreateShadowGC(void);
void FreeShadowGC(void);
int LoadIconFile(int button, int k);
int GetXPMGradient(int button, int from[3], int to[3], int maxcols, int type);
int GetXPMColorset(int button, int colorset);
int GetSolidXPM(int button, Pixel pixel);
void DrawOutline(Drawable d, int w, int h);
void CreateIconWindow(int button, Window *parent);
void ConfigureIconWindow(int button, int row, int column, int colorset);
void configure_all_icon_windows(void);
void RedrawWindow(Window window, int firstbutton, int newbutton, int rows, int columns);
void RedrawUnpushedOutline(Window window, int row, int column);
void RedrawPushedOutline(Window window, int row, int column);
void RedrawPushed(Window window, int row, int column);
void RedrawUnpushed(Window window, int row, int column);
// The outlines of a folder window: its cells, then the raised outline of each of its buttons.
void RedrawFolder(int folder);

// Gradients (Gradients.cpp).
int MakeColors(Display *d, int from[3], int to[3], int n, Pixel *colors, int dr, int dg, int db);
int DrawDegradeRelief(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols);
int DrawHGradient(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols, int type);
int DrawVGradient(Display *d, Drawable dr, int x, int y, int w, int h, int from[3], int to[3], int maxcols, int type);
int MakeShadowColors(Display *d, int from[3], int to[3], Pixel *dark, Pixel *light);
void DrawTexturedText(Display *d, Drawable dr, XFontStruct *font, int x, int y, Pixmap texture, char *text,
	int length);
