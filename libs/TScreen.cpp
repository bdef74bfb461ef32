// Multi-screen layer: the Xinerama or emulated screen lists, screen lookups, the "XineramaConfig" line, screen specs and geometry strings with screens.
#include "TScreen.h"

#include "Parse.h"
#include "TEvent.h"
#include "safemalloc.h"

#include <X11/extensions/Xinerama.h>
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Answers which monitor a position, number or letter refers to and where it lies, and places
// geometry strings on monitors. Each screen list keeps the whole display at index 0 and the
// monitors from index 1, so screen number n is found at index n + 1. The pointer screens selects
// either the Xinerama list or the emulated (SLS) list, and TScreenSetState sets the range of
// indexes that searches cover. TScreenInit must run before the lookups, which rely on disp and
// screens. TScreenConfigureModule reads the settings that TScreenGetConfiguration writes.
Display *disp = nullptr;
bool is_initialised = false;

int is_xinerama_enabled = 1;
int is_sls_enabled = 0;
// Set when the emulated screens came as an explicit list rather than as a grid of total_sls_width
// by total_sls_height; it also decides which form the configuration line takes.
int have_sls_screen_list = 0;
int total_sls_width = 1;
int total_sls_height = 1;

XineramaScreenInfo *screens_xi = nullptr;
int total_screens_xi = 0;
XineramaScreenInfo *screens_sls = nullptr;
int total_screens_sls = 1;

// Points at one of the two lists above and owns nothing. Replacing a list therefore requires
// TScreenSLSOnOff to run afterwards, or this would refer to freed memory.
XineramaScreenInfo *screens = nullptr;
int total_screens = 0;
int num_screens = 0;
// Both ends are inclusive. A range of 0 to 0 leaves only the whole display, which is the state
// with screens turned off or none known.
int first_to_check = 0;
int last_to_check = 0;

int primary_scr = 0;
tscreen_scr_t default_geometry_scr = TSCREEN_PRIMARY;

// X gravities by (vertical, horizontal) position.
const int grav_matrix[3][3] = {
    {NorthWestGravity, NorthGravity, NorthEastGravity},
    {WestGravity, CenterGravity, EastGravity},
    {SouthWestGravity, SouthGravity, SouthEastGravity},
};

// The longest "XineramaConfig" line, without its terminating NUL.
constexpr size_t CONFIG_LINE_MAX = 999;

void set_global_screen(XineramaScreenInfo *scr)
{
  scr->screen_number = -1;
  scr->x_org = 0;
  scr->y_org = 0;
  scr->width = (short)DisplayWidth(disp, DefaultScreen(disp));
  scr->height = (short)DisplayHeight(disp, DefaultScreen(disp));
}

int display_width(void)
{
  return DisplayWidth(disp, DefaultScreen(disp));
}

int display_height(void)
{
  return DisplayHeight(disp, DefaultScreen(disp));
}

// The returned array belongs to the caller, who releases it with XFree.
XineramaScreenInfo *TXineramaQueryScreens(Display *dpy, int *number)
{
  int ev, err;
  *number = 0;
  if (!XineramaQueryExtension(dpy, &ev, &err) || !XineramaIsActive(dpy))
    return nullptr;
  return XineramaQueryScreens(dpy, number);
}

// The wish in do_enable is stored even when no screens are known, so it takes effect once a list
// arrives and this runs again.
void TScreenSetState(int do_enable)
{
  is_xinerama_enabled = do_enable;
  if (do_enable && total_screens > 0) {
    num_screens = total_screens;
    first_to_check = 1;
    last_to_check = total_screens;
  } else {
    num_screens = 0;
    first_to_check = 0;
    last_to_check = 0;
  }
}

void GetMouseXY(XEvent *eventp, int *x, int *y)
{
  // With fewer than two screens the pointer cannot change the answer, so the possible server query
  // is skipped and the origin of the only candidate is used.
  if (is_xinerama_enabled && last_to_check > first_to_check) {
    tev_get_evpos_or_query(disp, DefaultRootWindow(disp), eventp, x, y);
    return;
  }
  *x = screens[first_to_check].x_org;
  *y = screens[first_to_check].y_org;
}

// Wraps the point into the display before searching, so positions beyond its edges still find a
// monitor. In C++ the remainder keeps the sign, hence the addition: on a display 3840 wide, x =
// -100 becomes 3740. The first match wins where screens overlap, and a point that no screen covers
// gives 0, the whole display.
int FindScreenOfXY(int x, int y)
{
  int w = screens[0].width, h = screens[0].height;
  if (w > 0) {
    x %= w;
    if (x < 0)
      x += w;
  }
  if (h > 0) {
    y %= h;
    if (y < 0)
      y += h;
  }
  for (int i = first_to_check; i <= last_to_check; i++) {
    const XineramaScreenInfo &s = screens[i];
    if (x >= s.x_org && x < s.x_org + s.width && y >= s.y_org && y < s.y_org + s.height)
      return i;
  }
  return 0;
}

int TScreenGetPrimaryScreen(XEvent *ev)
{
  if (!is_xinerama_enabled)
    return 0;
  if (primary_scr == TSCREEN_GLOBAL)
    return 0;
  if (primary_scr == TSCREEN_CURRENT) {
    int mx, my;
    GetMouseXY(ev, &mx, &my);
    return FindScreenOfXY(mx, my);
  }
  // primary_scr counts from 0. With two screens last_to_check is 2, so 1 gives index 2, while 2 is
  // out of range and falls back to the whole display.
  if (primary_scr >= 0 && primary_scr < last_to_check)
    return primary_scr + 1;
  return 0;
}

// Turns a selector into a list index. A numeric screen is not checked against the known screens,
// so callers that index the list go through screen_index_in_range.
int FindScreen(tscreen_scr_arg *arg, tscreen_scr_t screen)
{
  tscreen_scr_arg local;

  // With screens turned off, each selector means the whole display.
  if (num_screens == 0)
    screen = TSCREEN_GLOBAL;
  switch (screen) {
  case TSCREEN_PRIMARY:
    return TScreenGetPrimaryScreen(arg != nullptr ? arg->mouse_ev : nullptr);
  case TSCREEN_CURRENT: {
    int mx, my;
    GetMouseXY(arg != nullptr ? arg->mouse_ev : nullptr, &mx, &my);
    // The caller's argument receives the pointer position as a side effect; without one, a local
    // takes the write.
    if (arg == nullptr)
      arg = &local;
    arg->xypos.x = mx;
    arg->xypos.y = my;
    return FindScreenOfXY(mx, my);
  }
  case TSCREEN_XYPOS:
    if (arg == nullptr)
      return FindScreenOfXY(0, 0);
    return FindScreenOfXY(arg->xypos.x, arg->xypos.y);
  case TSCREEN_GLOBAL:
    return 0;
  default:
    // The limit keeps the addition from overflowing, and unrecognised negative values become the
    // whole display.
    return (screen >= 0 && screen < INT_MAX) ? screen + 1 : 0;
  }
}

// Index of the selected screen within the active range (0 when outside it).
int screen_index_in_range(tscreen_scr_arg *arg, tscreen_scr_t screen)
{
  int scr = FindScreen(arg, screen);
  if (scr < first_to_check || scr > last_to_check)
    scr = 0;
  return scr;
}

} // namespace

void TScreenInit(Display *dpy)
{
  // Later calls do nothing, so the first display given stays in use.
  if (is_initialised)
    return;
  is_initialised = true;
  disp = dpy;
  int n = 0;
  XineramaScreenInfo *info = TXineramaQueryScreens(dpy, &n);
  if (info == nullptr)
    n = 0;
  total_screens_xi = n;
  // One extra entry makes room for the whole display at index 0, so the server's screens move up
  // by one.
  screens_xi = (XineramaScreenInfo *)safecalloc(n + 1, (int)sizeof(XineramaScreenInfo));
  for (int i = 0; i < n; i++)
    screens_xi[i + 1] = info[i];
  if (info != nullptr)
    XFree(info);
  set_global_screen(&screens_xi[0]);
  screens = screens_xi;
  total_screens = total_screens_xi;
  TScreenSetState(is_xinerama_enabled);
}

int TScreenIsEnabled(void)
{
  return (is_xinerama_enabled && total_screens > 0) ? 1 : 0;
}

int TScreenIsSLSEnabled(void)
{
  return is_sls_enabled;
}

void TScreenOnOff(Bool do_enable)
{
  TScreenSetState(do_enable ? 1 : 0);
}

void TScreenSLSOnOff(Bool do_enable)
{
  is_sls_enabled = do_enable ? 1 : 0;
  if (is_sls_enabled) {
    // An emulated list must exist before screens points at it. TScreenConfigureSLSSize calls back
    // into this function, but by then the list is set, so the nesting ends there.
    if (screens_sls == nullptr)
      TScreenConfigureSLSSize(1, 1);
    screens = screens_sls;
    total_screens = total_screens_sls;
  } else {
    screens = screens_xi;
    total_screens = total_screens_xi;
  }
  // The active range depends on total_screens, which has just changed.
  TScreenSetState(is_xinerama_enabled);
}

int TScreenConfigureSLSSize(int width, int height)
{
  int dw = display_width(), dh = display_height();

  // Limiting the counts to between 1 and the display size in pixels keeps the divisions below
  // valid and each cell at least one pixel wide and high.
  if (width <= 1)
    width = 1;
  else if (width > dw)
    width = dw;
  if (height <= 1)
    height = 1;
  else if (height > dh)
    height = dh;
  // An identical grid is left alone and reported as unchanged with 0. An explicit list is always
  // replaced, since the remembered grid size does not describe it.
  if (screens_sls != nullptr && !have_sls_screen_list && width == total_sls_width &&
      height == total_sls_height)
    return 0;

  int n = width * height;
  auto *list = (XineramaScreenInfo *)safecalloc(n + 1, (int)sizeof(XineramaScreenInfo));
  set_global_screen(&list[0]);
  // Division rounds down, so leftover pixels belong to no cell: 1920 split in 7 gives cells of 274
  // and leaves 2 columns, where a lookup returns the whole display.
  int cw = dw / width, ch = dh / height;
  for (int row = 0, i = 1; row < height; row++)
    for (int col = 0; col < width; col++, i++) {
      list[i].screen_number = i - 1;
      list[i].x_org = (short)(cw * col);
      list[i].y_org = (short)(ch * row);
      list[i].width = (short)cw;
      list[i].height = (short)ch;
    }
  free(screens_sls);
  screens_sls = list;
  total_screens_sls = n;
  total_sls_width = width;
  total_sls_height = height;
  have_sls_screen_list = 0;
  // screens may still point at the list just freed; this sets it to the new one before it is read
  // again.
  TScreenSLSOnOff(is_sls_enabled);
  return 1;
}

int TScreenConfigureSLSScreens(int nscreens, char *args)
{
  if (nscreens == 0 || args == nullptr)
    return TScreenConfigureSLSSize(1, 1);
  if (nscreens == 1 && screens_sls != nullptr)
    return 0;
  if (nscreens < 0)
    nscreens = 0;

  // The list grows with the screens actually read: a count from outside
  // never decides an allocation on its own.
  std::vector<XineramaScreenInfo> read(1);
  set_global_screen(&read[0]);
  for (int i = 1; i <= nscreens; i++) {
    int x, y;
    unsigned int w, h;
    char *next = nullptr;
    char *token = PeekToken(args, &next);
    if (token == nullptr)
      break;
    int sx, sy, sw, sh;
    int mask = ParseGeometry(token, &x, &y, &w, &h);
    // The exact comparison demands all four parts and refuses negative offsets, which would add
    // sign bits. Anything else is tried as four plain integers, the form TScreenGetConfiguration
    // writes.
    if (mask == (XValue | YValue | WidthValue | HeightValue)) {
      sx = x;
      sy = y;
      sw = (int)w;
      sh = (int)h;
      args = next;
    } else {
      int v[4];
      char *rest = nullptr;
      if (GetIntegerArguments(args, &rest, v, 4) != 4)
        break;
      sx = v[0];
      sy = v[1];
      sw = v[2];
      sh = v[3];
      args = rest;
    }
    // Reading stops at the first unusable screen, and those accepted before it are kept.
    if (sx < 0 || sy < 0 || sw < 1 || sh < 1)
      break;
    XineramaScreenInfo scr;
    scr.screen_number = i - 1;
    scr.x_org = (short)sx;
    scr.y_org = (short)sy;
    scr.width = (short)sw;
    scr.height = (short)sh;
    read.push_back(scr);
  }
  // May be smaller than nscreens when reading ended early.
  int count = (int)read.size() - 1;
  auto *list = (XineramaScreenInfo *)safecalloc(count + 1, (int)sizeof(XineramaScreenInfo));
  memcpy(list, read.data(), read.size() * sizeof(XineramaScreenInfo));
  free(screens_sls);
  screens_sls = list;
  total_screens_sls = count;
  have_sls_screen_list = 1;
  TScreenSLSOnOff(is_sls_enabled);
  return 1;
}

void TScreenSetPrimaryScreen(int scr)
{
  // Stored unchecked, because the screen list may change later; TScreenGetPrimaryScreen tests the
  // range on use.
  primary_scr = scr;
}

int TScreenGetScrRect(tscreen_scr_arg *arg, tscreen_scr_t screen, int *x, int *y, int *w, int *h)
{
  int scr = screen_index_in_range(arg, screen);
  if (x)
    *x = screens[scr].x_org;
  if (y)
    *y = screens[scr].y_org;
  if (w)
    *w = screens[scr].width;
  if (h)
    *h = screens[scr].height;
  // Returns 0 when the whole display was used although several screens exist; with at most one
  // screen that rectangle counts as a proper answer.
  return (scr == 0 && num_screens > 1) ? 0 : 1;
}

int TScreenGetScrId(tscreen_scr_arg *arg, tscreen_scr_t screen)
{
  return FindScreen(arg, screen);
}

void TScreenTranslateCoordinates(tscreen_scr_arg *arg_src, tscreen_scr_t screen_src,
                                 tscreen_scr_arg *arg_dest, tscreen_scr_t screen_dest,
                                 int *x, int *y)
{
  int sx, sy, dx, dy;
  TScreenGetScrRect(arg_src, screen_src, &sx, &sy, nullptr, nullptr);
  TScreenGetScrRect(arg_dest, screen_dest, &dx, &dy, nullptr, nullptr);
  // Going through display coordinates: x = 10 on a screen starting at 1920 becomes 1930 relative
  // to one starting at 0.
  if (x)
    *x += sx - dx;
  if (y)
    *y += sy - dy;
}

int TScreenClipToScreen(tscreen_scr_arg *arg, tscreen_scr_t screen, int *x, int *y, int w, int h)
{
  int sx, sy, sw, sh;
  int lx = x ? *x : 0;
  int ly = y ? *y : 0;
  int right = 0, bottom = 0;

  TScreenGetScrRect(arg, screen, &sx, &sy, &sw, &sh);
  // The right and bottom edges are handled before the left and top, so a window larger than the
  // screen ends up aligned to its top left corner. On a screen 1920 wide at 0, a window 400 wide
  // at 1700 moves to 1520.
  if (lx + w > sx + sw) {
    lx = sx + sw - w;
    // 2 selects the last column of grav_matrix. The returned gravity thus names the edges the
    // window was pushed against, and a later correction at the left sets it back to 0.
    right = 2;
  }
  if (ly + h > sy + sh) {
    ly = sy + sh - h;
    bottom = 2;
  }
  if (lx < sx) {
    lx = sx;
    right = 0;
  }
  if (ly < sy) {
    ly = sy;
    bottom = 0;
  }
  if (x)
    *x = lx;
  if (y)
    *y = ly;
  return grav_matrix[bottom][right];
}

void TScreenCenterOnScreen(tscreen_scr_arg *arg, tscreen_scr_t screen, int *x, int *y, int w, int h)
{
  int sx, sy, sw, sh;
  TScreenGetScrRect(arg, screen, &sx, &sy, &sw, &sh);
  int ox = (sw - w) / 2;
  int oy = (sh - h) / 2;
  // A window larger than the screen starts at the screen's origin rather than before it.
  if (ox < 0)
    ox = 0;
  if (oy < 0)
    oy = 0;
  if (x)
    *x = sx + ox;
  if (y)
    *y = sy + oy;
}

void TScreenGetResistanceRect(int wx, int wy, unsigned int ww, unsigned int wh,
                              int *x0, int *y0, int *x1, int *y1)
{
  tscreen_scr_arg arg;
  int sw, sh;
  // The window's centre decides which screen applies when it spans several.
  arg.xypos.x = wx + (int)(ww / 2);
  arg.xypos.y = wy + (int)(wh / 2);
  TScreenGetScrRect(&arg, TSCREEN_XYPOS, x0, y0, &sw, &sh);
  *x1 = *x0 + sw;
  *y1 = *y0 + sh;
}

int TScreenIsRectangleOnScreen(tscreen_scr_arg *arg, tscreen_scr_t screen, rectangle *rec)
{
  int sx, sy, sw, sh;
  TScreenGetScrRect(arg, screen, &sx, &sy, &sw, &sh);
  // At least one pixel must overlap; rectangles that merely touch an edge do not count.
  return (rec->x + rec->width > sx && rec->x < sx + sw && rec->y + rec->height > sy &&
          rec->y < sy + sh)
             ? 1
             : 0;
}

const char *TScreenGetConfiguration(void)
{
  // The result stays valid only until the next call, which overwrites it, and it must not be
  // freed.
  static char buf[CONFIG_LINE_MAX + 1];

  std::string line = "XineramaConfig " + std::to_string(TScreenIsEnabled()) + " " +
                     std::to_string(primary_scr) + " " + std::to_string(TScreenIsSLSEnabled()) +
                     " " + std::to_string(have_sls_screen_list);
  if (have_sls_screen_list) {
    // Screens that do not fit the line are left out, and the count says how
    // many were written, so that a reader never waits for missing screens.
    size_t room = CONFIG_LINE_MAX - line.size() - (1 + std::to_string(total_screens_sls).size());
    std::string list;
    int written = 0;
    for (int i = 1; i <= total_screens_sls; i++) {
      const XineramaScreenInfo &s = screens_sls[i];
      std::string one;
      for (int v : {(int)s.x_org, (int)s.y_org, (int)s.width, (int)s.height}) {
        one += ' ';
        one += std::to_string(v);
      }
      // A screen is written whole or not at all, so each group keeps its four numbers.
      if (list.size() + one.size() > room)
        break;
      list += one;
      written++;
    }
    line += ' ';
    line += std::to_string(written);
    line += list;
  } else {
    line += ' ';
    line += std::to_string(total_sls_width);
    line += ' ';
    line += std::to_string(total_sls_height);
  }
  snprintf(buf, sizeof(buf), "%s", line.c_str());
  return buf;
}

void TScreenConfigureModule(char *args)
{
  int v[4];
  char *rest = nullptr;

  // The numbers arrive in the order written: enabled, primary screen, emulation enabled, explicit
  // list. Fewer than four change nothing.
  if (GetIntegerArguments(args, &rest, v, 4) < 4)
    return;
  TScreenSetPrimaryScreen(v[1]);
  if (v[3]) {
    int n;
    char *list = nullptr;
    if (GetIntegerArguments(rest, &list, &n, 1) != 1)
      return;
    TScreenConfigureSLSScreens(n, list);
  } else {
    int wh[2];
    if (GetIntegerArguments(rest, nullptr, wh, 2) != 2)
      return;
    TScreenConfigureSLSSize(wh[0], wh[1]);
  }
  // The emulated list is in place before it is switched on. The enabled flag comes last because
  // TScreenSLSOnOff reapplies the old flag, which TScreenOnOff then replaces.
  TScreenSLSOnOff(v[2]);
  TScreenOnOff(v[0]);
}

namespace {

// Failure is reported through ok, since 0 is also a valid screen number.
tscreen_scr_t letter_to_screen(int c, bool *ok)
{
  *ok = true;
  switch (c) {
  case 'g':
    return TSCREEN_GLOBAL;
  case 'c':
    return TSCREEN_CURRENT;
  case 'p':
    return TSCREEN_PRIMARY;
  case 'w':
    return TSCREEN_XYPOS;
  default:
    *ok = false;
    return 0;
  }
}

tscreen_scr_t TScreenParseScreenBit(const char *scr_spec, tscreen_scr_spec_t default_screen)
{
  bool ok;
  // Without a spec, the default letter is examined in its place. Letters match in either case, and
  // only the first character counts.
  int c = tolower((unsigned char)(scr_spec != nullptr ? scr_spec[0] : default_screen));
  tscreen_scr_t scr = letter_to_screen(c, &ok);
  if (ok)
    return scr;
  if (scr_spec != nullptr && isdigit(c)) {
    // Read in a wider type: a number too large for a screen index is refused like a bad letter.
    errno = 0;
    long long n = strtoll(scr_spec, nullptr, 10);
    if (errno == 0 && n <= INT_MAX)
      return (tscreen_scr_t)n;
  }
  // Reached for unknown letters and refused numbers: first the caller's default letter is tried,
  // then the module's default screen. So "x" with default 'p' gives the primary screen.
  scr = letter_to_screen(tolower((unsigned char)default_screen), &ok);
  return ok ? scr : default_geometry_scr;
}

} // namespace

tscreen_scr_t TScreenGetScreenArgument(const char *scr_spec, tscreen_scr_spec_t default_screen)
{
  if (scr_spec != nullptr)
    while (isspace((unsigned char)*scr_spec))
      scr_spec++;
  return TScreenParseScreenBit(scr_spec, default_screen);
}

void TScreenSetDefaultModuleScreen(const char *scr_spec)
{
  default_geometry_scr = TScreenGetScreenArgument(scr_spec, 'p');
}

void TScreenSpecToString(char *dest, int space, tscreen_scr_t screen)
{
  char text[32];
  if (space <= 0)
    return;
  switch (screen) {
  case TSCREEN_GLOBAL:
    strcpy(text, "global screen");
    break;
  case TSCREEN_CURRENT:
    strcpy(text, "current screen");
    break;
  case TSCREEN_PRIMARY:
    strcpy(text, "primary screen");
    break;
  case TSCREEN_XYPOS:
    strcpy(text, "screen specified by xy");
    break;
  default:
    snprintf(text, sizeof(text), "%d", screen);
    break;
  }
  // strncpy adds no terminator when the text fills the space, so the last byte is set by hand.
  strncpy(dest, text, (size_t)space);
  dest[space - 1] = 0;
}

int TScreenParseGeometryWithScreen(const char *parsestring, int *x_return, int *y_return,
                                   unsigned int *width_return, unsigned int *height_return,
                                   tscreen_scr_t *screen_return)
{
  // screen_return is left untouched here, so callers must initialise it.
  if (parsestring == nullptr || *parsestring == 0)
    return 0;
  std::string copy(parsestring);
  const char *scr_spec = nullptr;
  size_t at = copy.find('@');
  if (at != std::string::npos) {
    // Cuts the copy in two: "80x24+0+0@1" yields the geometry "80x24+0+0" and the spec "1". The
    // string keeps its length, so the part after the new NUL stays readable through scr_spec.
    copy[at] = 0;
    scr_spec = copy.c_str() + at + 1;
  }
  int mask = ParseGeometry(copy.c_str(), x_return, y_return, width_return, height_return);
  *screen_return = TScreenGetScreenArgument(scr_spec, 'p');
  return mask;
}

int TScreenParseGeometry(const char *parsestring, int *x_return, int *y_return,
                         unsigned int *width_return, unsigned int *height_return)
{
  tscreen_scr_t scr = TSCREEN_PRIMARY;
  int mask = TScreenParseGeometryWithScreen(parsestring, x_return, y_return, width_return,
                                            height_return, &scr);
  if (mask == 0)
    return 0;
  int index;
  switch (scr) {
  case TSCREEN_GLOBAL:
    index = 0;
    break;
  case TSCREEN_CURRENT:
    index = FindScreen(nullptr, TSCREEN_CURRENT);
    break;
  case TSCREEN_PRIMARY:
    index = TScreenGetPrimaryScreen(nullptr);
    break;
  default:
    index = (scr >= 0 && scr < INT_MAX) ? scr + 1 : 0;
    break;
  }
  // The whole display and unknown screens need no shift.
  if (index <= 0 || index > last_to_check)
    return mask;
  const XineramaScreenInfo &s = screens[index];
  int W = screens[0].width, H = screens[0].height;
  if (mask & XValue) {
    if (mask & XNegative)
      *x_return -= W - s.width - s.x_org;
    else
      *x_return += s.x_org;
  }
  if (mask & YValue) {
    if (mask & YNegative)
      *y_return -= H - s.height - s.y_org;
    else
      *y_return += s.y_org;
  }
  return mask;
}

int TScreenGetGeometry(const char *parsestring, int *x_return, int *y_return,
                       int *width_return, int *height_return, XSizeHints *hints, int flags)
{
  int x = 0, y = 0;
  unsigned int w = 0, h = 0;
  tscreen_scr_t scr = default_geometry_scr;
  int sx, sy, sw, sh;

  int mask = TScreenParseGeometryWithScreen(parsestring, &x, &y, &w, &h, &scr);
  // The sign bits are saved before flags filters the mask, because the offset must be read from
  // the correct edge even if the caller did not ask for them.
  int negative = mask & (XNegative | YNegative);
  mask &= flags;

  if (scr < 0) {
    TScreenGetScrRect(nullptr, scr, &sx, &sy, &sw, &sh);
  } else {
    int index = (scr < INT_MAX) ? scr + 1 : 0;
    // A number beyond the known screens falls back to the first active one.
    if (index < first_to_check || index > last_to_check)
      index = first_to_check;
    sx = screens[index].x_org;
    sy = screens[index].y_org;
    sw = screens[index].width;
    sh = screens[index].height;
  }

  bool hint_size = (hints != nullptr && (hints->flags & PSize));
  // A size missing from the string comes from the hints if they carry one; right or bottom
  // alignment needs it.
  int width = (mask & WidthValue) ? (int)w : (hint_size ? hints->width : 0);
  int height = (mask & HeightValue) ? (int)h : (hint_size ? hints->height : 0);

  x += sx;
  y += sy;
  // The offset is measured from the far edge, then the window's own size is taken off. For -10 on
  // a screen 1920 wide starting at 1920 with a window 400 wide: -10 + 1920 + 1920 - 400 = 3430.
  if (negative & XNegative)
    x += sw;
  if (negative & YNegative)
    y += sh;
  if (mask & XNegative)
    x -= width;
  if (mask & YNegative)
    y -= height;
  // Restores the signs, so the gravity and the returned mask reflect them whatever flags filtered
  // out.
  mask |= negative;

  int grav = grav_matrix[(mask & YNegative) ? 2 : 0][(mask & XNegative) ? 2 : 0];

  if (mask & XValue) {
    *x_return = x;
    if (hints)
      hints->x = x;
  }
  if (mask & YValue) {
    *y_return = y;
    if (hints)
      hints->y = y;
  }
  if (mask & WidthValue) {
    *width_return = width;
    if (hints)
      hints->width = width;
  }
  if (mask & HeightValue) {
    *height_return = height;
    if (hints)
      hints->height = height;
  }
  // Gravity is replaced only if the hints already carry one, and the default north-west never
  // overwrites it.
  if (grav != NorthWestGravity && hints != nullptr && (hints->flags & PWinGravity))
    hints->win_gravity = grav;
  // A single coordinate is not enough to mark the position as given by the user.
  if (hints != nullptr && (mask & XValue) && (mask & YValue))
    hints->flags |= USPosition;
  return mask;
}

void TScreenMangleScreenIntoUSPosHints(tscreen_scr_t screen, XSizeHints *hints)
{
  if (hints->flags & USPosition) {
    // Carries a screen number inside ordinary position hints: x holds a marker and y the screen,
    // so the real position is lost. The receiver must call TScreenFetchMangledScreenFromUSPosHints
    // before treating the hints as coordinates.
    hints->x = TSCREEN_MANGLE_USPOS_HINTS_MAGIC;
    hints->y = (short)screen;
  } else {
    hints->x = 0;
    hints->y = 0;
  }
}

tscreen_scr_t TScreenFetchMangledScreenFromUSPosHints(XSizeHints *hints)
{
  if ((hints->flags & USPosition) && hints->x == TSCREEN_MANGLE_USPOS_HINTS_MAGIC)
    return hints->y;
  // No marker, so the hints name no screen.
  return -1;
}
