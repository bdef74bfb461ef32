// Pager records (windows, shown desks, follow-mode desk settings, screen) and the process-wide state shared by its files.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>

#include "Picture.h"
#include "Tlocale.h"
#include "vpacket.h"

// One managed window as the pager mirrors it.
typedef struct pager_window
{
	Window w;
	Window frame;
	int x, y; // shown rectangle relative to the viewport; -32768, -32768 hides it
	int width, height;
	int desk;
	int frame_x, frame_y;
	int frame_width, frame_height;
	int title_height, border_width;
	int icon_x, icon_y, icon_width, icon_height;
	Pixel text, back;
	uint32_t flags[CWF_WORDS];
	uint32_t allowed_actions;
	struct
	{
		unsigned is_mapped : 1;
	} myflags;
	Window icon_w, icon_pixmap_w;
	char *icon_name, *window_name, *res_name, *res_class;
	char *window_label;
	TarqPicture mini_icon;
	int pager_view_x, pager_view_y, pager_view_width, pager_view_height;
	int icon_view_x, icon_view_y, icon_view_width, icon_view_height;
	Window PagerView;
	Window IconView;
	struct pager_window *next, *prev;
} PagerWindow;

// The balloon of a desk: its font and height.
typedef struct
{
	void *Tfont;
	int height;
} BalloonWindow;

// One shown desk.
typedef struct desk_info
{
	Window w;
	Window title_w;
	Window CPagerWin;
	TarqPicture *bgPixmap;
	BalloonWindow balloon;
	int colorset, highcolorset, ballooncolorset;
	char *Dcolor;
	char *label;
	GC NormalGC, DashedGC, HiliteGC, rvGC;
} DeskInfo;

// Settings of one desk kept while the pager follows the current desk.
typedef struct pager_string_list
{
	struct pager_string_list *next;
	int desk;
	int colorset, highcolorset, ballooncolorset;
	char *Dcolor;
	char *label;
	TarqPicture *bgPixmap;
} PagerStringList;

// The pager's own screen record.
typedef struct
{
	unsigned long screen;
	int MyDisplayWidth, MyDisplayHeight;
	Window Root;
	Window Pager_w;
	Window balloon_w;
	GC NormalGC, MiniIconGC, whGC, wsGC, ahGC, asGC, balloon_gc;
	int balloon_desk;
	char *balloon_label;
	unsigned VScale;
	int VxMax, VyMax;
	int VxPages, VyPages;
	int VWidth, VHeight;
	int Vx, Vy;
	int CurrentDesk;
	Pixmap sticky_gray_pixmap, light_gray_pixmap, gray_pixmap;
	Pixel black;
} ScreenInfo;

// Process state (start-up and loop).
extern char *MyName;
extern int fd[2];
extern int x_fd;
extern int fd_width;
extern Display *dpy;
extern int desk1, desk2, ndesks;
extern char fAlwaysCurrentDesk;
extern int is_transient;
extern int do_ignore_next_button_release;
extern int error_occured;

// Records.
extern PagerWindow *Start;
extern PagerWindow *FocusWin;
extern DeskInfo *Desks;
extern PagerStringList string_list;
extern ScreenInfo Scr;
extern Pixel focus_pix, focus_fore_pix;
extern Pixel win_back_pix, win_fore_pix, win_hi_back_pix, win_hi_fore_pix;
extern int win_pix_set, win_hi_pix_set;
extern int Swallowed;
extern Window BalloonView; // the miniature whose balloon is shown

// Configuration.
extern char *PagerFore, *PagerBack, *HilightC;
extern TarqPicture *PixmapBack, *HilightPixmap;
extern int HilightDesks;
extern char *font_string, *smallFont, *BalloonFont;
extern int uselabel;
extern char *WindowFore, *WindowBack, *WindowHiFore, *WindowHiBack;
extern int windowcolorset, activecolorset;
extern char *WindowLabelFormat;
extern unsigned WindowBorderWidth, MinSize;
extern int WindowBorders3d, UseSkipList, do_focus_on_enter, MiniIcons, StartIconic, LabelsBelow, ShapeLabels;
extern int use_no_separators, use_dashed_separators;
extern int Rows, Columns;
extern int window_x, window_y, window_w, window_h, xneg, yneg, usposition;
extern int icon_x, icon_y, icon_w, icon_h, icon_xneg, icon_yneg;
extern char *ImagePath;
extern int MoveThreshold;
extern int ShowBalloons, ShowPagerBalloons, ShowIconBalloons;
extern char *BalloonTypeString, *BalloonBack, *BalloonFore, *BalloonBorderColor, *BalloonFormatString;
extern int BalloonBorderWidth, BalloonYOffset;
extern int globalcolorset, globalballooncolorset, globalhighcolorset;

// Start-up and exit.
void DeadPipe(int nonsense);
void ExitPager(void);

// Packets.
void process_message(TarqPacket *packet);

// Configuration.
void ParseOptions(void);
void SetDeskLabel(int desk, const char *label);
PagerStringList *FindDeskStrings(int desk);
PagerStringList *NewPagerStringItem(PagerStringList *last, int desk);
// The desktop size from the pages across and down and the page size (fills VxMax .. VyPages, clears Vx, Vy).
void pager_desktop_size(ScreenInfo *scr, int across, int down);

// Windows.
void initialize_viz_pager(void);
void initialize_pager(void);

// Events and scrolling.
void DispatchEvent(XEvent *ev);
void HandleScrollDone(void);

// Miniature windows by X window: the record a desk or icon-window miniature shows (null for none and for None),
// is_icon_view (when given) set to whether it is the icon window's; a view made is noted, one destroyed forgotten.
PagerWindow *window_of_view(Window view, int *is_icon_view);
void view_made(PagerWindow *t, Window view);
// Destroys the miniature *view (None leaves it) and sets it to None.
void destroy_view(Window *view);

// Drawing, miniatures and balloons.
void AddNewWindow(PagerWindow *t);
void ChangeDeskForWindow(PagerWindow *t, long newdesk);
void MoveResizePagerView(PagerWindow *t, int do_force_redraw);
void MoveStickyWindow(int is_new_page, int is_new_desk);
void Hilight(PagerWindow *t, int on);
void ReConfigure(void);
void MovePage(int is_new_desk);
void DrawGrid(int desk, int erase, Window ew, XRectangle *r);
void update_pr_transparent_windows(void);
void change_colorset(int colorset);
void MapBalloonWindow(PagerWindow *t, int is_icon_view);
void UnmapBalloonWindow(void);
void DrawInBalloonWindow(int desk);
void DrawIconGrid(int erase);
void LabelWindow(PagerWindow *t);
void PictureWindow(PagerWindow *t);
void BorderWindow(PagerWindow *t);
void LabelIconWindow(PagerWindow *t);
void PictureIconWindow(PagerWindow *t);
void BorderIconWindow(PagerWindow *t);
void MoveWindow(XEvent *ev);

// Scrolling and switching.
extern int MyVx, MyVy;
void do_scroll(int sx, int sy, int do_send_message, int is_message_recieved);
void discard_events(int event_type, Window w, XEvent *last_ev);
void SwitchToDesk(int Desk);
void SwitchToDeskAndPage(int Desk, XEvent *Event);
void IconSwitchPage(XEvent *Event);
void Scroll(int window_w, int window_h, int x, int y, int Desk, int do_scroll_icon);
void HandleEnterNotify(XEvent *Event);
void HandleExpose(XEvent *Event);
XRectangle get_expose_bound(XEvent *Event);

// Layout and windows (set by the window construction).


extern int label_h;
extern int desk_w, desk_h;
extern Window icon_win;
extern XSizeHints sizehints;
extern Pixmap default_pixmap;
extern Pixel fore_pix, back_pix, hi_pix;
extern struct _TlocaleFont *Tfont, *TwindowFont;
extern struct _TlocaleWinString *TwinString;
extern Atom wm_del_win;
void initialize_balloon_window(void);
void draw_desk_background(int i, int page_w, int page_h);
void UpdateWindowShape(void);
void CalcGeom(PagerWindow *t, int win_w, int win_h, int *x_ret, int *y_ret, int *w_ret, int *h_ret);
int TarqErrorHandler(Display *d, XErrorEvent *ev);
