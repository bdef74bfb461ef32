// Tooltips: one override-redirect tip window per process, shown next to an item after a delay and kept on the display.
#pragma once

#include <X11/Xlib.h>

#include "Colorset.h"
#include "Tlocale.h"

typedef enum
{
  TTIPS_PLACEMENT_UP = 0,
  TTIPS_PLACEMENT_DOWN = 1,
  TTIPS_PLACEMENT_LEFT = 2,
  TTIPS_PLACEMENT_RIGHT = 3,
  TTIPS_PLACEMENT_AUTO_UPDOWN = 4,
  TTIPS_PLACEMENT_AUTO_LEFTRIGHT = 5
} ttips_placement_t;

typedef enum
{
  TTIPS_JUSTIFICATION_CENTER = 0,
  TTIPS_JUSTIFICATION_LEFT_UP = 1,
  TTIPS_JUSTIFICATION_RIGHT_DOWN = 2
} ttips_position_t;

// How one user of the library wants its tips; a negative colorset means fg, bg and border_pixel.
typedef struct
{
  int colorset;
  Pixel fg;
  Pixel bg;
  Pixel border_pixel;
  int border_width;
  TlocaleFont *Tfont;
  ttips_placement_t placement;
  ttips_position_t justification;
  unsigned int placement_offset;
  unsigned int justification_offset;
  unsigned long delay;
  unsigned long mapped_delay;
} ttips_config;

// Makes the tip window and its GC; 0 when either failed.
int TTipsInit(Display *dpy);
// A new configuration with the defaults, owned by the caller.
ttips_config *TTipsNewConfig(void);
// Asks for a tip with text str for the item id, whose rectangle x, y, w, h lies in win_for; fc NULL: defaults.
void TTipsOn(Display *dpy, Window win_for, ttips_config *fc, void *id, char *str, int x, int y, int w, int h);
// Hides the tip and forgets its item.
void TTipsCancel(Display *dpy);
// Shows a waiting tip whose time has come; the milliseconds still to wait, 0 when nothing waits.
unsigned long TTipsCheck(Display *dpy);
// 1 when the event belongs to the tip window (an Expose is handled).
int TTipsHandleEvents(Display *dpy, XEvent *ev);
// Redraws the tip for an Expose of its window (1), else 0.
int TTipsExpose(Display *dpy, XEvent *ev);
// Replaces the text of a waiting or shown tip; a shown tip is placed and drawn again.
void TTipsUpdateLabel(Display *dpy, char *str);
// Places and draws a shown tip again when it uses colorset cs.
void TTipsColorsetChanged(Display *dpy, int cs);

// Where a tip of size width x height goes for an item box given in the coordinates of a window whose origin is
// at (ox, oy) on a W x H display; the upper-left corner of its border in root coordinates.
void TTipsComputePosition(const ttips_config *c, int box_x, int box_y, int box_w, int box_h, int ox, int oy,
                          int width, int height, int W, int H, int *nx, int *ny);
