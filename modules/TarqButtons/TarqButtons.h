// Button bar records and module-wide state: the button tree, its flag words, the swallow word and the globals every part of the bar reads.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Picture.h"
#include "Tlocale.h"

// One bit per attribute. On a button: the button sets it itself (or has the property);
// in a container's container_info: the container gives a default for the buttons inside.
typedef struct
{
	// first word, from the most significant bit down
	unsigned b_Container : 1;
	unsigned b_Font : 1;
	unsigned b_Fore : 1;
	unsigned b_Back : 1;
	unsigned b_Padding : 1;
	unsigned b_Frame : 1;
	unsigned b_Title : 1;
	unsigned b_Icon : 1;
	unsigned b_Swallow : 1;
	unsigned b_Action : 1;
	unsigned b_Hangon : 1;
	unsigned b_Justify : 1;
	unsigned b_Size : 1;
	unsigned b_IconBack : 1;
	unsigned b_IconParent : 1;
	unsigned b_TransBack : 1;
	unsigned b_Left : 1;
	unsigned b_Right : 1;
	unsigned b_Top : 1;
	unsigned b_SizeFixed : 1;
	unsigned b_PosFixed : 1;
	unsigned b_SizeSmart : 1;
	unsigned b_Colorset : 1;
	unsigned b_ColorsetParent : 1;
	unsigned b_Panel : 1;
	unsigned b_ActionIgnoresClientWindow : 1;
	unsigned b_ActionOnPress : 1;
	unsigned b_Id : 1;
	unsigned b_ActiveIcon : 1;
	unsigned b_ActiveColorset : 1;
	unsigned b_ActiveTitle : 1;
	unsigned b_PressIcon : 1;
	// second word
	unsigned b_PressColorset : 1;
	unsigned b_PressTitle : 1;
} flags_type;

typedef struct
{
	unsigned smooth : 1;
	unsigned ignore_lrborder : 1;
	unsigned ignore_tbborder : 1;
	unsigned buttons_lrborder : 1;
	unsigned buttons_tbborder : 1;
	unsigned relative_x_pixel : 1;
	unsigned relative_y_pixel : 1;
	unsigned panel_indicator : 1;
} panel_flags_type;

// The swallow word: two state bits, then the options.
#define SWALLOW_STATE 0x3
#define SWALLOW_NO_HINTS 0x04
#define SWALLOW_NO_CLOSE 0x08
#define SWALLOW_KILL 0x10
#define SWALLOW_RESPAWN 0x20
#define SWALLOW_USE_OLD 0x40
#define SWALLOW_USE_TITLE 0x80
#define SWALLOW_MODULE 0x100

// Horizontal justification bits and the side bit of justify.
#define JUSTIFY_HORIZONTAL 0x3
#define JUSTIFY_SIDE 0x4

// Number of action slots: 0 for any mouse button, 1 to 9 for those buttons.
#define NUMBER_OF_ACTIONS 10

struct button_info;

typedef struct container_info
{
	struct button_info **buttons;
	int allocated_buttons;
	int num_buttons;
	int num_columns, num_rows;
	int xpos, ypos, width, height;
	flags_type flags;
	unsigned char justify, justify_mask;
	unsigned swallow, swallow_mask;
	unsigned char xpad, ypad;
	signed char framew;
	TlocaleFont *Tfont;
	char *font_string;
	char *back;
	char *back_file;
	char *fore;
	int colorset, activeColorset, pressColorset;
	Pixel fc, bc, hc, sc;
	TarqPicture *backicon;
	unsigned minx, miny;
} container_info;

typedef struct button_info
{
	flags_type flags;
	int BPosX, BPosY;
	unsigned BWidth, BHeight;
	struct button_info *parent;
	int n;
	char *id;
	TlocaleFont *Tfont;
	char *font_string;
	char *back;
	char *fore;
	int colorset;
	unsigned char xpad, ypad;
	signed char framew;
	unsigned char justify, justify_mask;
	container_info *c;
	char *title, *activeTitle, *pressTitle;
	char **action;
	char *icon_file, *active_icon_file, *press_icon_file;
	char *hangon;
	Pixel fc, bc, hc, sc;
	unsigned minx, miny;
	TarqPicture *icon, *backicon, *activeicon, *pressicon;
	int activeColorset, pressColorset;
	Window IconWin;
	Window PanelWin;
	unsigned swallow, swallow_mask;
	int icon_w, icon_h;
	Window IconWinParent;
	XSizeHints *hints;
	char *spawn;
	int x, y;
	unsigned w, h, bw;
	struct
	{
		unsigned is_panel : 1;
		unsigned panel_mapped : 1;
		unsigned panel_iconified : 1;
		unsigned panel_shaded : 1;
		unsigned do_swallow_new : 1;
	} newflags;
	char slide_direction, slide_position, slide_context;
	int relative_x, relative_y;
	int slide_steps, slide_delay_ms;
	int indicator_size;
	panel_flags_type panel_flags;
} button_info;

// Module-wide state.
extern Display *Dpy;
extern int screen;
extern Window Root;
extern int dpw, dph;
extern char *MyName;
extern int fd[2];
extern button_info *UberButton;
extern button_info *ActiveButton;
extern button_info *CurrentButton;
extern int is_pointer_in_current_button;
extern int is_transient, is_transient_panel;
// The bar window; None until it is created.
extern Window MyWindow;
