// Decoration faces: how a title button, the title bar or the border is painted, and the text syntax of a face.
#pragma once

#include <X11/Xlib.h>

#include "Picture.h"

// Text and face justification.
typedef enum
{
	JUST_CENTER = 0,
	JUST_LEFT = 1,
	JUST_TOP = 1,
	JUST_RIGHT = 2,
	JUST_BOTTOM = 2,
	JUST_MASK = 3
} JustificationType;

// The MWM decorations a title button stands for.
typedef enum
{
	MWM_DECOR_MENU = 0x1,
	MWM_DECOR_MINIMIZE = 0x2,
	MWM_DECOR_MAXIMIZE = 0x4,
	MWM_DECOR_SHADE = 0x8,
	MWM_DECOR_STICK = 0x10,
	MWM_DECOR_BORDER = 0x20,
	MWM_DECOR_RESIZEH = 0x40,
	MWM_DECOR_TITLE = 0x80,
	MWM_DECOR_ALL = 0x100,
	MWM_DECOR_EVERYTHING = 0x1ff
} mwm_flags;

// Kinds of faces.
typedef enum
{
	DefaultVectorButton = 0,
	VectorButton = 1,
	SimpleButton = 2,
	GradientButton = 3,
	PixmapButton = 4,
	TiledPixmapButton = 5,
	StretchedPixmapButton = 6,
	AdjustedPixmapButton = 7,
	ShrunkPixmapButton = 8,
	MultiPixmap = 9,
	MiniIconButton = 10,
	SolidButton = 11,
	ColorsetButton = 12
} DecorFaceType;

// Relief of a face.
enum
{
	BUTTON_RELIEF_RAISED = 0,
	BUTTON_RELIEF_FLAT = 1,
	BUTTON_RELIEF_SUNK = 2
};

// Parts of a MultiPixmap title face.
typedef enum
{
	TBMP_MAIN = 0,
	TBMP_LEFT_MAIN = 1,
	TBMP_RIGHT_MAIN = 2,
	TBMP_LEFT_BUTTONS = 3,
	TBMP_RIGHT_BUTTONS = 4,
	TBMP_UNDER_TEXT = 5,
	TBMP_LEFT_OF_TEXT = 6,
	TBMP_RIGHT_OF_TEXT = 7,
	TBMP_LEFT_END = 8,
	TBMP_RIGHT_END = 9,
	TBMP_BUTTONS = 10,
	TBMP_NUM_PIXMAPS = 11
} TbmpParts;

// Kind and options of a face.
typedef struct DecorFaceStyle
{
	unsigned face_type : 4;
	struct
	{
		unsigned h_justification : 2;
		unsigned v_justification : 2;
		unsigned button_relief : 2;
		unsigned use_title_style : 1;
		unsigned use_border_style : 1;
		unsigned has_hidden_handles : 1;
		unsigned has_no_inset : 1;
	} flags;
} DecorFaceStyle;

// A line figure: points in percent of the face with pixel offsets, and the colour of the line to each point.
typedef struct
{
	int num;
	signed char *x;
	signed char *y;
	signed char *xoff;
	signed char *yoff;
	signed char *c;
	unsigned use_fgbg : 1;
} vector_coords;

// A colorset number (-1: none) with an alpha percent.
typedef struct
{
	int cs;
	int alpha_percent;
} TarqAcs;

// One face; further faces of the same state hang on next and are drawn in order.
typedef struct DecorFace
{
	DecorFaceStyle style;
	struct
	{
		TarqPicture *p;
		struct
		{
			TarqPicture **pixmaps;
			unsigned short stretch_flags;
			TarqAcs *acs;
			Pixel *pixels;
			unsigned short solid_flags;
		} mp;
		TarqAcs acs;
		Pixel back;
		struct
		{
			int npixels;
			XColor *xcs;
			int do_dither;
			Pixel *d_pixels;
			int d_npixels;
			char gradient_type;
		} grad;
		vector_coords vector;
	} u;
	struct DecorFace *next;
	struct
	{
		unsigned has_changed : 1;
	} flags;
} DecorFace;

// The eight drawing states of a title button.
typedef enum
{
	BS_All = -1,
	BS_ActiveUp = 0,
	BS_ActiveDown = 1,
	BS_InactiveUp = 2,
	BS_InactiveDown = 3,
	BS_ToggledActiveUp = 4,
	BS_ToggledActiveDown = 5,
	BS_ToggledInactiveUp = 6,
	BS_ToggledInactiveDown = 7,
	BS_MaxButtonState = 7,
	BS_MaxButtonStateMask = 7
} ButtonState;

// A title button, or the title bar: its justification, flags and one face list per state.
typedef struct TitleButton
{
	unsigned just : 2;
	int layer;
	struct
	{
		unsigned has_changed : 1;
		unsigned mwm_decor_flags : 9;
		unsigned has_layer : 1;
	} flags;
	DecorFace state[BS_MaxButtonState + 1];
} TitleButton;

// Number of title buttons of a decor.
#define NUMBER_OF_TITLE_BUTTONS 10

// Parses a face from s into df for title button button (0..9) or the title bar and border (-1); 1 on success.
int ReadDecorFace(char *s, DecorFace *df, int button, int verbose);
// Releases what df owns and its next chain and leaves it an empty Simple face (flags are kept).
void FreeDecorFace(Display *dpy, DecorFace *df);
// Parses the part list of a MultiPixmap face; the text after it, or NULL on failure.
char *ReadMultiPixmapDecor(char *s, DecorFace *df);
// One vector point "X[+-Np]xY[+-Np]@C"; 1 and *ret_action past it on success.
int __parse_vector_line(char **ret_action, int *px, int *py, int *pxoff, int *pyoff, int *pc, char *action);
// One coordinate with its optional pixel offset; 1 and *ret_action past it on success.
int __parse_vector_line_one_coord(char **ret_action, int *pcoord, int *poff, char *action);
// Reads an integer that is a whole word (or ends at a comma when comma_ends); 1 and *rest past it, else 0 and nothing read.
int face_read_int(char *s, int *val, char **rest, int comma_ends);
