// Fuzz target: client window properties of any type, format and length, set on a real window and read by the window manager's readers as it takes a new window.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PropertyBatch.h"
#include "XUtil.h"
#include "add_window.h"
#include "colormaps.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "ewmh_icons.h"
#include "focus.h"
#include "frame.h"
#include "gnome.h"
#include "placement.h"
#include "screen.h"
#include "signals.h"
#include "stack.h"
#include "style.h"
#include "support.h"
#include "tarq.h"
#include "window_setup.h"

namespace {

// The client's own connection: it sets the properties that tarq's connection reads.
Display *cdpy;

// The properties tarq reads of a client, and the types they are sent with (the first one each
// property's own; the others are the wrong types a client may give).
const char *const property_names[] = {
  "WM_NORMAL_HINTS", "WM_HINTS", "WM_CLASS", "WM_NAME", "WM_ICON_NAME", "_NET_WM_NAME",
  "_NET_WM_ICON_NAME", "_NET_WM_ICON", "_NET_WM_STRUT", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STATE",
  "_NET_WM_DESKTOP", "_NET_WM_WINDOW_TYPE", "_NET_WM_ICON_GEOMETRY", "_NET_WM_PID", "_MOTIF_WM_HINTS",
  "_OL_WIN_ATTR", "_OL_DECOR_ADD", "_OL_DECOR_DEL", "_WIN_WORKSPACE", "_WIN_LAYER", "_WIN_STATE",
  "_WIN_HINTS", "WM_COMMAND", "WM_PROTOCOLS", "WM_TRANSIENT_FOR", "WM_COLORMAP_WINDOWS",
  "WM_CLIENT_LEADER", "WM_WINDOW_ROLE", "SM_CLIENT_ID", "WM_CLIENT_MACHINE",
  "_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR",
};
constexpr int N_PROPERTIES = (int)(sizeof(property_names) / sizeof(property_names[0]));
const char *const type_names[] = {
  "CARDINAL", "ATOM", "STRING", "UTF8_STRING", "COMPOUND_TEXT", "WINDOW", "INTEGER", "WM_SIZE_HINTS",
  "WM_HINTS", "_MOTIF_WM_HINTS", "TEXT", "C_STRING", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_DOCK",
  "WM_DELETE_WINDOW", "PRIMARY",
};
constexpr int N_TYPES = (int)(sizeof(type_names) / sizeof(type_names[0]));
Atom properties[N_PROPERTIES];
Atom types[N_TYPES];

// Reads what a byte stream holds, byte by byte; zeros past its end.
struct Reader {
  const uint8_t *p;
  size_t left;
  unsigned byte()
  {
    if (left == 0)
      return 0;
    left--;
    return *p++;
  }
};

// X errors of the client's connection are the client's; those of tarq's go to its own handler,
// which ends the process on one it does not expect.
int on_x_error(Display *d, XErrorEvent *event)
{
  if (d == cdpy)
    return 0;
  return TarqErrorHandler(d, event);
}

void free_record(TarqWindow *fw, window_style *style)
{
  // as a destroyed window is forgotten: its struts, and the desktop window it may have become
  EWMH_DestroyWindow(fw);
  forget_window_names(fw);
  forget_transient(fw);
  destroy_mini_icon(fw);
  free_window_names(fw, True, True);
  free(fw->style_name);
  if (fw->class_.res_name != NoResource && fw->class_.res_name != nullptr)
    XFree(fw->class_.res_name);
  if (fw->class_.res_class != NoClass && fw->class_.res_class != nullptr)
    XFree(fw->class_.res_class);
  if (fw->mwm_hints != nullptr)
    XFree(fw->mwm_hints);
  if (fw->wmhints != nullptr)
    XFree(fw->wmhints);
  if (fw->cmap_windows != nullptr)
    XFree(fw->cmap_windows);
  colormap_forget_window(fw);
  focus_forget_window(fw);
  free_looked_up_style(style);
  free(fw);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz_support::start_wm();
  TShapeInit(dpy);
  frame_init();
  EWMH_Init();
  GNOME_Init();
  cdpy = XOpenDisplay(DisplayString(dpy));
  if (cdpy == nullptr)
    abort();
  XSetErrorHandler(on_x_error);
  XInternAtoms(cdpy, (char **)property_names, N_PROPERTIES, False, properties);
  XInternAtoms(cdpy, (char **)type_names, N_TYPES, False, types);
  return 0;
}

// The first byte chooses whether the properties are read through the batch of a new window (one
// round trip for all) or one request each; then up to eight properties follow, each as a byte
// choosing the property, one for its type, one for its format (8, 16 or 32), one for its length
// in bytes and the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  Reader in = {data, size};
  unsigned mode = in.byte();
  Window w = XCreateSimpleWindow(cdpy, DefaultRootWindow(cdpy), 0, 0, 100, 100, 0, 0, 0);
  for (int i = 0; i < 8 && in.left > 0; i++) {
    Atom property = properties[in.byte() % N_PROPERTIES];
    unsigned t = in.byte();
    // past the table, a type is the property's own name (as WM_HINTS of type WM_HINTS)
    Atom type = t < N_TYPES * 8 ? types[t % N_TYPES] : property;
    static const int formats[] = {8, 16, 32};
    int format = formats[in.byte() % 3];
    size_t len = in.byte();
    std::vector<uint8_t> bytes;
    while (bytes.size() < len && in.left > 0)
      bytes.push_back((uint8_t)in.byte());
    // the client sends the bytes as they are; Xlib takes items of 16 and 32 bits from shorts
    // and longs
    int unit = format / 8;
    int n = (int)(bytes.size() / unit);
    std::vector<long> longs;
    std::vector<short> shorts;
    const unsigned char *items = bytes.data();
    if (format == 32) {
      for (int k = 0; k < n; k++) {
        uint32_t v;
        memcpy(&v, bytes.data() + k * 4, 4);
        longs.push_back((long)(int32_t)v);
      }
      items = (const unsigned char *)longs.data();
    } else if (format == 16) {
      for (int k = 0; k < n; k++) {
        uint16_t v;
        memcpy(&v, bytes.data() + k * 2, 2);
        shorts.push_back((short)v);
      }
      items = (const unsigned char *)shorts.data();
    }
    XChangeProperty(cdpy, w, property, type, format, PropModeReplace, n > 0 ? items : (const unsigned char *)"",
                    n);
  }
  XSync(cdpy, False);

  TarqWindow *fw = nullptr;
  setup_window_structure(&fw, w, nullptr);
  if (mode & 1) {
    property_batch_row rows[N_PROPERTIES];
    for (int i = 0; i < N_PROPERTIES; i++)
      rows[i] = {w, properties[i], atom_get_limit(properties[i])};
    PropertyBatchSend(dpy, rows, N_PROPERTIES);
  }
  // in the order a new window's are read
  setup_window_name(fw);
  setup_class_and_resource(fw);
  window_style style;
  memset(&style, 0, sizeof(style));
  lookup_style(fw, &style);
  setup_wm_hints(fw);
  setup_transientfor(fw);
  GetMwmHints(fw);
  GetOlHints(fw);
  FetchWmProtocols(fw);
  FetchWmColormapWindows(fw);
  fw->hints.win_gravity = NorthWestGravity;
  GetWindowSizeHints(fw);
  pl_reason_t reason;
  memset(&reason, 0, sizeof(reason));
  __place_handle_x_resources(fw, &style, &reason);
  EWMH_WMName(fw, nullptr, nullptr, 0);
  EWMH_WMIconName(fw, nullptr, nullptr, 0);
  setup_visible_name(fw, False);
  setup_visible_name(fw, True);
  ewmh_WMStrut(fw, nullptr, nullptr, 0);
  ewmh_WMIconGeometry(fw, nullptr, nullptr, 0);
  rectangle icon_rect;
  EWMH_GetIconGeometry(fw, &icon_rect);
  EWMH_SetIconFromWMIcon(fw, nullptr, 0, True);
  PropertyBatchDrop();

  free_record(fw, &style);
  XDestroyWindow(cdpy, w);
  XSync(cdpy, False);
  // events and errors of the window are not this program's to handle
  XSync(dpy, True);
  return 0;
}
