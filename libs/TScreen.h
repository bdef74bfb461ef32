// Multi-screen layer: the screens of the display (Xinerama or an emulated layout), screen specs and geometry strings with screens.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gravity.h"

// Screen selectors; a value of 0 or more is a screen number counted from 0.
typedef enum {
  TSCREEN_GLOBAL = -1,  // the whole display
  TSCREEN_CURRENT = -2, // the screen under the pointer
  TSCREEN_PRIMARY = -3, // the primary screen setting
  TSCREEN_XYPOS = -4    // the screen holding a given point
} tscreen_scr_enum;
typedef int tscreen_scr_t;

// Default letters of screen specs; their values are the letters themselves,
// so callers may pass either the names or plain character literals.
typedef char tscreen_scr_spec_t;
enum {
  TSCREEN_SPEC_GLOBAL = 'g',
  TSCREEN_SPEC_CURRENT = 'c',
  TSCREEN_SPEC_PRIMARY = 'p',
  TSCREEN_SPEC_WINDOW = 'w'
};

// The argument that travels with a selector: an event whose pointer position
// counts for TSCREEN_CURRENT and TSCREEN_PRIMARY (null: query the pointer),
// or the point for TSCREEN_XYPOS. Resolving TSCREEN_CURRENT stores the
// pointer position it found into xypos.
typedef union {
  XEvent *mouse_ev;
  struct {
    int x;
    int y;
  } xypos;
} tscreen_scr_arg;

// The marker value of the obsolete x field of XSizeHints that says y holds a screen.
#define TSCREEN_MANGLE_USPOS_HINTS_MAGIC ((short)-32109)

// Set-up; only the first call does the work.
void TScreenInit(Display *dpy);
int TScreenIsEnabled(void);
int TScreenIsSLSEnabled(void);
void TScreenOnOff(Bool do_enable);
void TScreenSLSOnOff(Bool do_enable);
// 1 when the emulated layout changed, 0 when nothing was done.
int TScreenConfigureSLSSize(int width, int height);
int TScreenConfigureSLSScreens(int nscreens, char *args);
void TScreenSetPrimaryScreen(int scr);

// 0 only when the global screen was chosen while more than one screen is in use.
int TScreenGetScrRect(tscreen_scr_arg *arg, tscreen_scr_t screen, int *x, int *y, int *w, int *h);
// List index of the selected screen: 0 the global screen, k + 1 for screen k.
int TScreenGetScrId(tscreen_scr_arg *arg, tscreen_scr_t screen);
void TScreenTranslateCoordinates(tscreen_scr_arg *arg_src, tscreen_scr_t screen_src,
                                 tscreen_scr_arg *arg_dest, tscreen_scr_t screen_dest,
                                 int *x, int *y);
// Moves the rectangle into the screen; returns the X gravity of the edges it was pushed from.
int TScreenClipToScreen(tscreen_scr_arg *arg, tscreen_scr_t screen, int *x, int *y, int w, int h);
void TScreenCenterOnScreen(tscreen_scr_arg *arg, tscreen_scr_t screen, int *x, int *y, int w, int h);
void TScreenGetResistanceRect(int wx, int wy, unsigned int ww, unsigned int wh,
                              int *x0, int *y0, int *x1, int *y1);
int TScreenIsRectangleOnScreen(tscreen_scr_arg *arg, tscreen_scr_t screen, rectangle *rec);

// The "XineramaConfig" line of the current settings, in a static buffer
// overwritten by every call.
const char *TScreenGetConfiguration(void);
// Applies the text that follows the keyword on an "XineramaConfig" line.
void TScreenConfigureModule(char *args);

// Screen specs and geometry strings with "@<screen>".
tscreen_scr_t TScreenGetScreenArgument(const char *scr_spec, tscreen_scr_spec_t default_screen);
void TScreenSetDefaultModuleScreen(const char *scr_spec);
void TScreenSpecToString(char *dest, int space, tscreen_scr_t screen);
int TScreenParseGeometryWithScreen(const char *parsestring, int *x_return, int *y_return,
                                   unsigned int *width_return, unsigned int *height_return,
                                   tscreen_scr_t *screen_return);
// The position comes back relative to the display instead of the named screen.
int TScreenParseGeometry(const char *parsestring, int *x_return, int *y_return,
                         unsigned int *width_return, unsigned int *height_return);
// The full form for windows: fills optional hints and computes the gravity.
int TScreenGetGeometry(const char *parsestring, int *x_return, int *y_return,
                       int *width_return, int *height_return, XSizeHints *hints, int flags);
void TScreenMangleScreenIntoUSPosHints(tscreen_scr_t screen, XSizeHints *hints);
tscreen_scr_t TScreenFetchMangledScreenFromUSPosHints(XSizeHints *hints);
