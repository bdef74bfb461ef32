// The script module's run-time state: the main-window record, the widget record and the host's shared operations.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Tlocale.h"
#include "script.h"

// The main window and run-time record.
struct X11base {
  Window root;
  Window win;
  GC gc;
  unsigned long TabColor[4];
  XSizeHints size;
  char *backcolor, *forecolor, *shadcolor, *hilicolor;
  int colorset;
  char *font;
  char *icon;
  char *title;
  Bloc *periodictasks;
  Bloc *quitfunc;
  int HaveXSelection;
  char *TabScriptId[999];
  int NbChild;
  long BeginTime;
  char *TabArg[20];
  int swallowed;
  Window swallower_win;
};

struct XObj;
typedef void (*ObjHandler)(XObj *);
typedef void (*ObjDrawHandler)(XObj *, XEvent *);
typedef void (*ObjEvtHandler)(XObj *, XButtonEvent *);
typedef void (*ObjKeyHandler)(XObj *, XKeyEvent *);
typedef void (*ObjMsgHandler)(XObj *, unsigned long type, unsigned long *body);

// One widget of the script.
struct XObj {
  int TypeWidget;
  Window win;
  Window *ParentWin;
  unsigned long TabColor[4];
  GC gc;
  int id;
  int x, y;
  int height, width;
  char *title;
  char *swallow;
  char *icon;
  char *forecolor, *backcolor, *shadcolor, *hilicolor;
  int colorset;
  char *font;
  Pixmap iconPixmap, icon_maskPixmap, icon_alphaPixmap;
  Pixel *alloc_pixels;
  int nalloc_pixels;
  int icon_w, icon_h;
  TlocaleFont *Ffont;
  int value, value2, value3;
  int flags[5];
  ObjHandler InitObj;
  ObjHandler DestroyObj;
  ObjDrawHandler DrawObj;
  ObjEvtHandler EvtMouse;
  ObjKeyHandler EvtKey;
  ObjMsgHandler ProcessMsg;
  void *UserPtr;
  int initialised; // 1 once InitObj ran: shut-down destroys only these
};

// Widget kinds.
enum {
  KIND_PUSHBUTTON = 1, KIND_RADIOBUTTON = 2, KIND_ITEMDRAW = 3, KIND_CHECKBOX = 4, KIND_TEXTFIELD = 5,
  KIND_HSCROLLBAR = 6, KIND_VSCROLLBAR = 7, KIND_POPUPMENU = 8, KIND_RECTANGLE = 9, KIND_MINISCROLL = 10,
  KIND_SWALLOWEXEC = 11, KIND_HDIPSTICK = 12, KIND_VDIPSTICK = 13, KIND_LIST = 14, KIND_MENU = 15,
};

extern Display *dpy;
extern int screen;
extern X11base *x11base;
extern XObj *tabxobj[1000];
extern int nbwidgets; // widgets built
extern char *ScriptBaseName;
extern char *ModuleName;
extern char *imagePath;
extern unsigned long ref;
extern int fd[2];
extern Atom propriete, wm_del_win;
extern char *Scrapt;
extern Binding *BindingsList;
extern TlocaleWinString *TwinString;
extern KeySym shift_tab_ks;

// Runs each of the widget's Case blocks whose label is n.
void SendMsg(XObj *xobj, int n);
// Handles every queued X event.
void ReadXServer(void);
// Sets the kind and handlers from the type name; an unknown name ends the module.
void ChooseFunction(XObj *xobj, const char *type);
// Redraws the backgrounds that show what lies behind the window (only parent-relative ones with pr_only).
void UpdateRootTransparency(int pr_only);
// Loads the widget's icon (frees the old one first).
void LoadIcon(XObj *xobj);

// Shared widget helpers.
void InitObjCommon(XObj *xobj, int hand_cursor, int with_font);
void ResizeObjWindow(XObj *xobj);
void DestroyObjCommon(XObj *xobj);
void DrawReliefRect(int x, int y, int width, int height, XObj *xobj, unsigned int LiC, unsigned int ShadC);
int CountOption(const char *str);
char *GetMenuTitle(const char *str, int id);
int GetXTextPosition(XObj *xobj, int obj_width, int str_len, int left_offset, int center_offset, int right_offset);
void MyDrawString(Display *dpy, XObj *xobj, Window win, int x, int y, const char *str, unsigned long ForeC,
                  unsigned long HiC, unsigned long BackC, int WithRelief, XRectangle *clip, XEvent *evp);
void DrawIconStr(int offset, XObj *xobj, int DoRedraw, int l_offset, int c_offset, int r_offset,
                 XRectangle *str_clip, XRectangle *icon_clip, XEvent *evp);
void DrawPMenu(XObj *xobj, Window win, int h, int StrtOpt);
void SelectMenu(XObj *xobj, Window win, int hOpt, int value);
void UnselectMenu(XObj *xobj, Window win, int hOpt, int value, unsigned int width, int asc, int start);
void Wait(int t);
// Byte offset of character coffset (the byte length at or past the end), and the inverse.
int getByteOffsetBoundsCheck(TlocaleFont *flf, const char *str, int coffset);
int getCharOffsetBoundsCheck(TlocaleFont *flf, const char *str, int offset);
// Inserts n bytes at the cursor (value); returns the character position after them.
int InsertText(XObj *xobj, const char *str, int n);
// A new text holding the characters between the cursor and position end.
char *GetText(XObj *xobj, int end);
// Drops the selection of the first text field showing one (SelectOneTextField: other than xobj).
void UnselectAllTextField(XObj **table);
void SelectOneTextField(XObj *xobj);
// Arrows in the 13 x 13 square at x, y; Press 1 draws them pressed.
void DrawArrowN(XObj *xobj, int x, int y, int Press);
void DrawArrowS(XObj *xobj, int x, int y, int Press);
void DrawArrowE(XObj *xobj, int x, int y, int Press);
void DrawArrowW(XObj *xobj, int x, int y, int Press);
// 1 when p lies in r, its right and bottom edges included.
int PtInRect(XPoint p, XRectangle r);
// 1 when another button press came within 0.2 s.
int IsItDoubleClic(XObj *xobj);

// Handlers of the button kinds.
#define WIDGET_HANDLERS(K) \
  void Init##K(XObj *); void Destroy##K(XObj *); void Draw##K(XObj *, XEvent *); \
  void EvtMouse##K(XObj *, XButtonEvent *); void EvtKey##K(XObj *, XKeyEvent *); \
  void ProcessMsg##K(XObj *, unsigned long, unsigned long *);
WIDGET_HANDLERS(PushButton)
WIDGET_HANDLERS(RadioButton)
WIDGET_HANDLERS(CheckBox)
WIDGET_HANDLERS(Swallow)
// Every swallow widget holding a window names the main window's new parent to the window manager.
void SwallowParentChanged(void);
