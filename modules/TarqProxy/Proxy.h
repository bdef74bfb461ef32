// Proxy module: records, options, module-wide state and the routines of its parts.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "Picture.h"
#include "Tlocale.h"
#include "vpacket.h"

typedef enum
{
	PROXY_FOLLOW_OFF = 0,
	PROXY_FOLLOW_ON = 1,
	PROXY_FOLLOW_INHERIT = 2
} proxy_follow_t;

typedef enum
{
	PROXY_PROVOKE_RAISE = 1,
	PROXY_PROVOKE_DESK = 2,
	PROXY_PROVOKE_DRAG = 3,
	PROXY_PROVOKE_ICON = 4
} proxy_provoke_t;

typedef enum
{
	PROXY_SHOWONLY_ALL = 0,
	PROXY_SHOWONLY_SELECT = 1,
	PROXY_SHOWONLY_COVER = 2,
	PROXY_SHOWONLY_GROUP = 3
} proxy_showonly_t;

// The eight follow settings, indexed soft/hard by kind.
struct FollowFlags
{
	unsigned soft_raise : 2;
	unsigned hard_raise : 2;
	unsigned soft_desk : 2;
	unsigned hard_desk : 2;
	unsigned soft_drag : 2;
	unsigned hard_drag : 2;
	unsigned soft_icon : 2;
	unsigned hard_icon : 2;
};

struct WindowName
{
	char *name;
	WindowName *next;
	struct : FollowFlags
	{
		unsigned is_soft : 1;
		unsigned is_weak : 1;
	} flags;
};

struct ProxyGroup
{
	char *name;
	WindowName *includes;
	WindowName *excludes;
	ProxyGroup *next;
	struct : FollowFlags
	{
		unsigned auto_include : 1;
		unsigned auto_soft : 1;
		unsigned isolated : 1;
		unsigned ignore_ids : 1;
	} flags;
};

struct ProxyWindow
{
	Window window;
	int leader;
	int pid, ppid;
	int x, y, w, h;
	int border_width, title_height;
	int goal_width, goal_height;
	int incx, incy;
	int desk;
	int stack, stack_desired, stack_tmp;
	int group;
	ProxyGroup *proxy_group;
	Window proxy;
	int proxyx, proxyy, proxyw, proxyh;
	int tweakx, tweaky;
	int pending_config;
	int raised;
	TarqPicture picture;
	char *name;
	char *iconname;
	ProxyWindow *next, *prev;
	struct
	{
		unsigned is_shown : 1;
		unsigned is_iconified : 1;
		unsigned is_soft : 1;
		unsigned is_isolated : 1;
	} flags;
};

struct GeometryStamp
{
	int x, y, w, h;
	Window window;
};

// Indices into action_list.
enum
{
	PROXY_ACTION_SELECT = 0,
	PROXY_ACTION_SHOW,
	PROXY_ACTION_HIDE,
	PROXY_ACTION_ABORT,
	PROXY_ACTION_MARK,
	PROXY_ACTION_UNMARK,
	PROXY_ACTION_MODIFIER_RELEASE,
	PROXY_ACTION_CLICK,
	PROXY_ACTION_LAST = PROXY_ACTION_CLICK + 9
};
#define NUMBER_OF_GROUP_COLORS 7
// Passes of the overlap resolution before it gives up on a layout that never settles.
#define PROXY_ADJUST_PASS_CAP 1000

// Start-up and loop state.
extern int fd[2];
extern char *MyName;
extern Display *dpy;
extern int screen;
extern Window rootWindow;
extern GC miniIconGC, fg_gc, hi_gc, sh_gc;
extern TlocaleFont *Ffont, *Ffont_small;
extern int deskNumber;
extern Window focusWindow;
extern int mousex, mousey;
extern int are_windows_shown, watching_modifiers, watched_modifiers;

// Options.
extern int cset_normal, cset_select, cset_iconified;
extern char *font_name, *small_font_name, *ImagePath;
extern int showMiniIcons, enterSelect, proxyMove, proxyIconified;
extern int proxyWidth, proxyHeight, proxySeparation, undoLimit;
extern proxy_showonly_t showOnly;
extern int slotWidth, slotHeight, slotSpace, groupSlot, groupCount;
extern char *action_list[PROXY_ACTION_LAST];
extern int numSlots, miniIconSlot;
extern TarqPicture **pictureArray;
extern char **slot_action_list[9];
extern const char *group_color[NUMBER_OF_GROUP_COLORS][2];

// Records.
extern ProxyWindow *firstProxy, *lastProxy, *selectProxy, *startProxy, *enterProxy;
extern ProxyWindow *last_rotation_instigator;
extern ProxyGroup *firstProxyGroup;

// Tracking state.
extern GeometryStamp *stampQueue;
extern int stamp, stampMin, stampMax;
extern int waiting_to_stamp, waiting_to_config, pending_do;

// Messages and commands (Proxy.cpp).
void send_command_to_tarq(const char *command, Window w);
void send_pipe_to_tarq(const char *commands, Window w);
// "SendToModule <MyName> <text>": the module's own texts come back under the name it runs as.
std::string self_text(const char *text);
void ProcessMessage(TarqPacket *packet);
void DispatchEvent(XEvent *event);
int ProxyMain(int argc, char **argv);

// Configuration and records (Config.cpp).
ProxyWindow *new_ProxyWindow(void);
void delete_ProxyWindow(ProxyWindow *p);
WindowName *new_WindowName(void);
ProxyGroup *new_ProxyGroup(void);
void set_action_defaults(void);
// Acts on one configuration line (a line the window manager handed over).
void parse_line(char *line);
int parse_options(void);
void ExpandSlots(int n);
void LinkAction(const char *value);
void LinkSlotAction(const char *value);
void ParseGroupLine(const char *value);
TarqPicture *loadPicture(const char *name);
ProxyWindow *FindProxy(Window w);
WindowName *FindWindowName(WindowName *list, const char *name);
int MatchWindowName(WindowName *list, const char *name);
ProxyGroup *FindProxyGroup(const char *name);
ProxyGroup *FindProxyGroupWithWindowName(const char *name);
// Frees every option, action, slot, group and record, leaving the module as before its configuration.
void free_all(void);

// Layout and drawing (Layout.cpp).
void RecenterProxy(ProxyWindow *p);
void RecalcProxyTweaks(void);
void TweakProxy(ProxyWindow *p);
int AdjustOneWindow(ProxyWindow *p);
// Returns the number of passes run.
int AdjustWindows(void);
int SortProxiesOnce(void);
void SortProxies(void);
void ReshuffleWindows(void);
void UpdateOneWindow(ProxyWindow *p);
void OpenOneWindow(ProxyWindow *p);
void OpenWindows(void);
void CloseOneWindow(ProxyWindow *p);
void CloseWindows(void);
void DrawProxyBackground(ProxyWindow *p);
void DrawWindow(ProxyWindow *p);
void DrawProxy(ProxyWindow *p);
void change_cset(int cset);

// Group membership (Groups.cpp).
unsigned long GetProperty(Window w, const char *propertyname);
int GetProcessId(Window w);
int GetLeader(Window w);
int GetParentProcessId(int pid);
ProxyWindow *FindNeighborInGroup(ProxyWindow *p, int not_iconified);
ProxyGroup *FindProxyGroupOfNeighbor(ProxyWindow *p);
int FindUniqueGroup(int desk);
int ProxyGroupCheckSoft(ProxyGroup *group, ProxyWindow *p);
int ProxyGroupCheckWeak(ProxyGroup *group, ProxyWindow *p);
ProxyWindow *FindNeighborForLeader(ProxyWindow *p, int desk, int leader);
ProxyWindow *FindNeighborForProcess(ProxyWindow *p, int desk, int pid, int ppid);
ProxyWindow *FindNeighborForProxy(ProxyWindow *p);
ProxyWindow *FindNeighborForApplication(ProxyWindow *p);
void UpdateProxyGroup(ProxyWindow *p);
void UpdateProxyGroupForAll(void);
void SetGroup(ProxyWindow *p, int group);
int Provokable(ProxyWindow *p, proxy_provoke_t provocation);
int Provoked(ProxyWindow *instigator, ProxyWindow *p, proxy_provoke_t provocation);

// Group operations (GroupOps.cpp).
void RefineStack(int desired);
void ReadStack(unsigned long *body, unsigned long length);
void RaiseLowerGroup(Window w, int raise);
void RestackIncremental(int raise);
void Restack(int raise);
void ClearRaised(void);
void IconifyGroup(ProxyWindow *instigator, int iconify);
void IsolateGroup(ProxyWindow *instigator, int isolate);
void IsolateCheck(ProxyWindow *instigator, int force_other);
void RotateIsolated(ProxyWindow *instigator, int direction);
void MoveGroupToDesk(ProxyWindow *instigator, int desk);
void MoveProxiedWindow(ProxyWindow *p, int x, int y, int w, int h);
void ShiftWindows(ProxyWindow *instigator, int dx, int dy);
void CatchWindows(ProxyWindow *instigator, int vertical, int from, int to);
void AdhereGroup(ProxyWindow *instigator);
void WaitToConfig(ProxyWindow *p);
void SendResolve(ProxyWindow *p);
void ResolvePendingWindows(void);

// Window tracking and stamps (Tracking.cpp).
void ConfigureWindow(TarqPacket *packet);
void IconifyWindow(ProxyWindow *p, int is_iconified);
void DestroyWindow(Window w);
void AllocStamps(void);
void StoreStamp(Window window, int x, int y, int w, int h);
void UndoStamp(void);
void RedoStamp(void);

// Showing, marking and selecting (Select.cpp).
void StartProxies(void);
void HideProxies(void);
void SelectProxy(void);
void AbortProxies(void);
void MarkProxy(ProxyWindow *p);
unsigned int GetModifiers(void);
void NextPrevProxy(int next);
