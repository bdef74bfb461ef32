// Properties read in one round trip: GetProperty requests (and a shape query) sent together on the XCB side of
// the Xlib connection, and XGetWindowProperty's answers, the Xlib hint readers and the shape computed from their
// replies.
#include "PropertyBatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/shape.h>
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <vector>

// Xlib's internals for extensions: the queue's reading and the display's lock (after the C++ headers, as it
// defines min and max)
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

struct batch_entry {
  Window w;
  Atom property;
  unsigned int sequence;
  bool collected;
  xcb_get_property_reply_t *reply;  // null when the request failed or the entry was forgotten
};

struct batch_state {
  Display *dpy = nullptr;
  xcb_connection_t *c = nullptr;
  std::vector<batch_entry> entries;
  // the shape query of one window, or None
  Window shape_w = None;
  unsigned int shape_sequence = 0;
};

// The SHAPE extension as XCB looks it up (its first request asks the server for the opcode once), and the
// number of its QueryExtents request.
xcb_extension_t shape_extension = {"SHAPE", 0};
constexpr uint8_t SHAPE_QUERY_EXTENTS = 5;

batch_state batch;

// Takes what XCB has read, and what the connection holds now, into Xlib's queue, where the queue's rules meet it.
void take_in_events(Display *dpy)
{
  // XEventsQueued reads nothing while Xlib's queue holds an event
  LockDisplay(dpy);
  _XEventsQueued(dpy, QueuedAfterReading);
  UnlockDisplay(dpy);
}

// The reply of a request sent on the XCB side (null, with the error when one came, if it failed), the events
// read while it is awaited taken into Xlib's queue a read at a time: a wait in XCB reads everything the server
// sent before the reply into XCB's own list, and a client flooding the connection while tarq is short of processor
// time makes that backlog grow without bound (each of its events allocated on its own, which slows the reading
// further), whereas events taken in as they come meet the queue's rules at once, which drop a flood's excess.
void *reply_taking_in_events(Display *dpy, xcb_connection_t *c, unsigned int sequence, xcb_generic_error_t **error)
{
  xcb_flush(c);
  void *reply = nullptr;
  *error = nullptr;
  // each poll reads once from the connection when the reply is not in yet; a connection gone answers at once.
  // A reply already read (the later ones of a batch) costs no read at all.
  if (xcb_poll_for_reply(c, sequence, &reply, error))
    return reply;
  do {
    take_in_events(dpy);
    if (xcb_poll_for_reply(c, sequence, &reply, error))
      break;
    pollfd in = {xcb_get_file_descriptor(c), POLLIN, 0};
    if (poll(&in, 1, -1) < 0 && errno != EINTR)
      return xcb_wait_for_reply(c, sequence, error);
  } while (!xcb_poll_for_reply(c, sequence, &reply, error));
  take_in_events(dpy);
  return reply;
}

batch_entry *find_entry(Window w, Atom property)
{
  for (batch_entry &e : batch.entries)
    if (e.w == w && e.property == property)
      return &e;
  return nullptr;
}

void release(batch_entry &e)
{
  if (!e.collected)
    xcb_discard_reply(batch.c, e.sequence);
  free(e.reply);
  e.reply = nullptr;
  e.collected = true;
}

// The reply of the entry, read now if it was not yet: the first read waits for the whole batch, the others
// find theirs already received.
const xcb_get_property_reply_t *collect(batch_entry &e)
{
  if (!e.collected) {
    xcb_generic_error_t *error = nullptr;
    e.reply = (xcb_get_property_reply_t *)reply_taking_in_events(batch.dpy, batch.c, e.sequence, &error);
    e.collected = true;
    free(error);
  }
  return e.reply;
}

void forget(batch_entry *e)
{
  if (e != nullptr) {
    release(*e);
    e->w = None;
  }
}

// A copy of len bytes of the value from byte start, shaped as Xlib returns it: 32-bit items as longs (sign
// extended), 16-bit as shorts, 8-bit as bytes, with one zero byte after.
unsigned char *xlib_value(const xcb_get_property_reply_t *r, unsigned long start, unsigned long len)
{
  const unsigned char *raw = (const unsigned char *)xcb_get_property_value(r) + start;
  unsigned long n = len / (r->format / 8);
  size_t bytes = r->format == 32 ? n * sizeof(long) : len;
  unsigned char *out = (unsigned char *)malloc(bytes + 1);
  if (out == nullptr)
    return nullptr;
  if (r->format == 32) {
    long *items = (long *)out;
    for (unsigned long i = 0; i < n; i++) {
      int32_t v;
      memcpy(&v, raw + 4 * i, 4);
      items[i] = v;
    }
  }
  else
    memcpy(out, raw, len);
  out[bytes] = 0;
  return out;
}

} // namespace

Status TGetWindowAttributes(Display *dpy, Window w, XWindowAttributes *wa)
{
  xcb_connection_t *c = XGetXCBConnection(dpy);
  xcb_get_window_attributes_cookie_t ac = xcb_get_window_attributes(c, (xcb_window_t)w);
  xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, (xcb_drawable_t)w);
  xcb_generic_error_t *error = nullptr;
  // the replies come in order: once the geometry's is in, so is the attributes'
  xcb_get_geometry_reply_t *g = (xcb_get_geometry_reply_t *)reply_taking_in_events(dpy, c, gc.sequence, &error);
  free(error);
  error = nullptr;
  xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, ac, &error);
  free(error);
  Status ok = a != nullptr && g != nullptr;
  if (ok) {
    wa->x = g->x;
    wa->y = g->y;
    wa->width = g->width;
    wa->height = g->height;
    wa->border_width = g->border_width;
    wa->depth = g->depth;
    wa->root = g->root;
    wa->c_class = a->_class;
    wa->bit_gravity = a->bit_gravity;
    wa->win_gravity = a->win_gravity;
    wa->backing_store = a->backing_store;
    wa->backing_planes = a->backing_planes;
    wa->backing_pixel = a->backing_pixel;
    wa->save_under = a->save_under;
    wa->colormap = a->colormap;
    wa->map_installed = a->map_is_installed;
    wa->map_state = a->map_state;
    wa->all_event_masks = a->all_event_masks;
    wa->your_event_mask = a->your_event_mask;
    wa->do_not_propagate_mask = a->do_not_propagate_mask;
    wa->override_redirect = a->override_redirect;
    // the screen of the root and the visual of the id, as Xlib finds them
    wa->screen = nullptr;
    wa->visual = nullptr;
    for (int i = 0; i < ScreenCount(dpy) && wa->screen == nullptr; i++)
      if (RootWindow(dpy, i) == wa->root)
        wa->screen = ScreenOfDisplay(dpy, i);
    for (int i = 0; i < ScreenCount(dpy) && wa->visual == nullptr; i++) {
      Screen *sp = ScreenOfDisplay(dpy, i);
      for (int d = 0; d < sp->ndepths && wa->visual == nullptr; d++)
        for (int v = 0; v < sp->depths[d].nvisuals; v++)
          if (sp->depths[d].visuals[v].visualid == a->visual) {
            wa->visual = &sp->depths[d].visuals[v];
            break;
          }
    }
  }
  free(a);
  free(g);
  return ok;
}

void TSync(Display *dpy)
{
  // XSync's request, its answer awaited on the XCB side; the errors of earlier requests come before it and are
  // handled as Xlib takes them in
  xcb_connection_t *c = XGetXCBConnection(dpy);
  xcb_generic_error_t *error = nullptr;
  free(reply_taking_in_events(dpy, c, xcb_get_input_focus(c).sequence, &error));
  free(error);
}

void PropertyBatchSend(Display *dpy, const property_batch_row *rows, int n)
{
  PropertyBatchDrop();
  batch.dpy = dpy;
  batch.c = XGetXCBConnection(dpy);
  batch.entries.reserve((size_t)n);
  for (int i = 0; i < n; i++) {
    xcb_get_property_cookie_t cookie = xcb_get_property(batch.c, 0, (xcb_window_t)rows[i].w,
                                                        (xcb_atom_t)rows[i].property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                        (uint32_t)rows[i].length);
    batch.entries.push_back({rows[i].w, rows[i].property, cookie.sequence, false, nullptr});
  }
  xcb_flush(batch.c);
}

void PropertyBatchDrop(void)
{
  for (batch_entry &e : batch.entries)
    release(e);
  batch.entries.clear();
  if (batch.shape_w != None)
    xcb_discard_reply(batch.c, batch.shape_sequence);
  batch.shape_w = None;
}

void PropertyBatchSendShapeQuery(Display *dpy, Window w)
{
  if (batch.shape_w != None)
    xcb_discard_reply(batch.c, batch.shape_sequence);
  batch.c = XGetXCBConnection(dpy);
  static const xcb_protocol_request_t request = {1, &shape_extension, SHAPE_QUERY_EXTENTS, 0};
  // the request's header (filled by XCB) and window
  struct {
    uint8_t major, minor;
    uint16_t length;
    uint32_t window;
  } out = {0, 0, 0, (uint32_t)w};
  // XCB writes the opcodes and the length and needs two free entries before the request's parts
  struct iovec parts[3] = {};
  parts[2].iov_base = &out;
  parts[2].iov_len = sizeof(out);
  batch.shape_sequence = xcb_send_request(batch.c, XCB_REQUEST_CHECKED, parts + 2, &request);
  batch.shape_w = w;
  xcb_flush(batch.c);
}

Status TShapeQueryExtents(Display *dpy, Window w, Bool *bounding_shaped, int *x_bounding, int *y_bounding,
                          unsigned int *w_bounding, unsigned int *h_bounding, Bool *clip_shaped, int *x_clip,
                          int *y_clip, unsigned int *w_clip, unsigned int *h_clip)
{
  if (batch.shape_w != w || w == None)
    return XShapeQueryExtents(dpy, w, bounding_shaped, x_bounding, y_bounding, w_bounding, h_bounding, clip_shaped,
                              x_clip, y_clip, w_clip, h_clip);
  batch.shape_w = None;
  xcb_generic_error_t *error = nullptr;
  const uint8_t *r = (const uint8_t *)reply_taking_in_events(dpy, batch.c, batch.shape_sequence, &error);
  if (r == nullptr) {
    // the server's error is reported as Xlib reports it
    free(error);
    return XShapeQueryExtents(dpy, w, bounding_shaped, x_bounding, y_bounding, w_bounding, h_bounding, clip_shaped,
                              x_clip, y_clip, w_clip, h_clip);
  }
  // after the reply's header: the two flags, two unused bytes, then the bounding and the clip extents
  auto i16 = [r](int at) {
    int16_t v;
    memcpy(&v, r + at, 2);
    return (int)v;
  };
  auto u16 = [r](int at) {
    uint16_t v;
    memcpy(&v, r + at, 2);
    return (unsigned int)v;
  };
  *bounding_shaped = r[8];
  *clip_shaped = r[9];
  *x_bounding = i16(12);
  *y_bounding = i16(14);
  *w_bounding = u16(16);
  *h_bounding = u16(18);
  *x_clip = i16(20);
  *y_clip = i16(22);
  *w_clip = u16(24);
  *h_clip = u16(26);
  free((void *)r);
  return 1;
}

void PropertyBatchForget(Window w, Atom property)
{
  forget(find_entry(w, property));
}

int TGetWindowProperty(Display *dpy, Window w, Atom property, long offset, long length, Bool do_delete,
                       Atom req_type, Atom *ret_type, int *ret_format, unsigned long *ret_nitems,
                       unsigned long *ret_after, unsigned char **ret_prop)
{
  batch_entry *e = find_entry(w, property);
  const xcb_get_property_reply_t *r = e != nullptr ? collect(*e) : nullptr;
  if (r != nullptr && r->type == XCB_NONE) {
    // an absent property: deleting it changes nothing either
    *ret_type = None;
    *ret_format = 0;
    *ret_nitems = 0;
    *ret_after = 0;
    *ret_prop = nullptr;
    return Success;
  }
  unsigned long have = r != nullptr ? (unsigned long)xcb_get_property_value_length(r) : 0;
  unsigned long total = r != nullptr ? have + r->bytes_after : 0;
  bool known = r != nullptr && !do_delete && offset >= 0 && length >= 0 &&
               (r->format == 8 || r->format == 16 || r->format == 32);
  if (known && req_type != AnyPropertyType && req_type != r->type) {
    // the server names the type and the size and gives no value; the size it gives is the count of items
    *ret_type = r->type;
    *ret_format = r->format;
    *ret_nitems = 0;
    *ret_after = total / (r->format / 8);
    *ret_prop = (unsigned char *)calloc(1, 1);
    return *ret_prop != nullptr ? Success : BadAlloc;
  }
  unsigned long start = 4UL * (unsigned long)offset;
  unsigned long len = 0;
  if (known && start <= total) {
    len = total - start;
    if ((unsigned long)length < (len + 3) / 4)
      len = 4UL * (unsigned long)length;
    known = start + len <= have;
  }
  else
    known = false;
  if (!known) {
    // deleting or read beyond the reply: the server answers, and a deleted property's reply is stale
    if (do_delete)
      forget(e);
    return XGetWindowProperty(dpy, w, property, offset, length, do_delete, req_type, ret_type, ret_format,
                              ret_nitems, ret_after, ret_prop);
  }
  unsigned char *value = xlib_value(r, start, len);
  if (value == nullptr)
    return BadAlloc;
  *ret_type = r->type;
  *ret_format = r->format;
  *ret_nitems = len / (r->format / 8);
  *ret_after = total - (start + len);
  *ret_prop = value;
  return Success;
}

unsigned char *TGetCheckedProperty(Display *dpy, Window w, Atom property, Atom type, int format,
                                   unsigned long min_items, long length, bool whole, unsigned long *nitems)
{
  Atom type_ret = None;
  int format_ret = 0;
  unsigned long n = 0;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  *nitems = 0;
  if (TGetWindowProperty(dpy, w, property, 0, length, False, type, &type_ret, &format_ret, &n, &after, &data) !=
      Success)
    return nullptr;
  bool ok = data != nullptr && type_ret != None && (type == AnyPropertyType || type_ret == type) &&
            format_ret == format && n >= min_items && (!whole || after == 0);
  if (!ok) {
    if (data != nullptr)
      XFree(data);
    return nullptr;
  }
  *nitems = n;
  return data;
}

// ---------------------------------------------------------------------------
// The hint readers, each reading the parts and types that Xlib's reader of the same hint asks for.

Status TGetTextProperty(Display *dpy, Window w, XTextProperty *tp, Atom property)
{
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, after = 0;
  unsigned char *value = nullptr;
  if (TGetWindowProperty(dpy, w, property, 0, 1000000, False, AnyPropertyType, &type, &format, &nitems, &after,
                         &value) == Success &&
      type != None) {
    tp->value = value;
    tp->encoding = type;
    tp->format = format;
    tp->nitems = nitems;
    return True;
  }
  free(value);
  tp->value = nullptr;
  tp->encoding = None;
  tp->format = 0;
  tp->nitems = 0;
  return False;
}

Status TGetWMName(Display *dpy, Window w, XTextProperty *tp)
{
  return TGetTextProperty(dpy, w, tp, XA_WM_NAME);
}

Status TGetWMIconName(Display *dpy, Window w, XTextProperty *tp)
{
  return TGetTextProperty(dpy, w, tp, XA_WM_ICON_NAME);
}

namespace {

// A 32-bit property of the given type (an empty one too), or null when it is missing or of another type or format.
long *read_longs(Display *dpy, Window w, Atom property, long length, Atom req_type, unsigned long *nitems)
{
  return (long *)TGetCheckedProperty(dpy, w, property, req_type, 32, 0, length, false, nitems);
}

char *copy_string(const char *s)
{
  size_t n = strlen(s);
  char *out = (char *)malloc(n + 1);
  if (out != nullptr)
    memcpy(out, s, n + 1);
  return out;
}

} // namespace

Status TGetClassHint(Display *dpy, Window w, XClassHint *ch)
{
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, after = 0;
  unsigned char *value = nullptr;
  if (TGetWindowProperty(dpy, w, XA_WM_CLASS, 0, 8192, False, XA_STRING, &type, &format, &nitems, &after,
                         &value) != Success)
    return 0;
  if (type != XA_STRING || format != 8) {
    free(value);
    return 0;
  }
  // the name and the class each end at a zero byte; the value's own zero ends a class that has none
  size_t name_len = strlen((const char *)value);
  size_t class_at = name_len < nitems ? name_len + 1 : nitems;
  ch->res_name = copy_string((const char *)value);
  ch->res_class = ch->res_name != nullptr ? copy_string((const char *)value + class_at) : nullptr;
  free(value);
  if (ch->res_class == nullptr) {
    free(ch->res_name);
    ch->res_name = nullptr;
    return 0;
  }
  return 1;
}

Status TGetWMProtocols(Display *dpy, Window w, Atom **protocols, int *count)
{
  unsigned long n;
  long *v = read_longs(dpy, w, XInternAtom(dpy, "WM_PROTOCOLS", False), 1000000, XA_ATOM, &n);
  if (v == nullptr)
    return False;
  *protocols = (Atom *)v;
  *count = (int)n;
  return True;
}

Status TGetWMColormapWindows(Display *dpy, Window w, Window **windows, int *count)
{
  unsigned long n;
  long *v = read_longs(dpy, w, XInternAtom(dpy, "WM_COLORMAP_WINDOWS", False), 1000000, XA_WINDOW, &n);
  if (v == nullptr)
    return False;
  *windows = (Window *)v;
  *count = (int)n;
  return True;
}

Status TGetCommand(Display *dpy, Window w, char ***argv, int *argc)
{
  XTextProperty tp;
  if (!TGetTextProperty(dpy, w, &tp, XA_WM_COMMAND))
    return 0;
  if (tp.encoding != XA_STRING || tp.format != 8) {
    free(tp.value);
    return 0;
  }
  // the arguments end at zero bytes: the last one's is not an empty argument after it
  if (tp.nitems > 0 && tp.value[tp.nitems - 1] == 0)
    tp.nitems--;
  char **list = nullptr;
  int n = 0;
  Status ok = XTextPropertyToStringList(&tp, &list, &n);
  free(tp.value);
  if (!ok)
    return 0;
  *argv = list;
  *argc = n;
  return 1;
}

XWMHints *TGetWMHints(Display *dpy, Window w)
{
  // flags, input, initial state, icon pixmap, icon window, icon x and y, icon mask, window group
  enum { FLAGS, INPUT, STATE, PIXMAP, ICON_WINDOW, ICON_X, ICON_Y, MASK, GROUP, ITEMS };
  unsigned long n;
  long *v = read_longs(dpy, w, XA_WM_HINTS, ITEMS, XA_WM_HINTS, &n);
  if (v == nullptr)
    return nullptr;
  // a client of the first protocol version has no window group
  if (n < ITEMS - 1) {
    free(v);
    return nullptr;
  }
  XWMHints *h = XAllocWMHints();
  if (h != nullptr) {
    h->flags = v[FLAGS];
    h->input = v[INPUT] != 0 ? True : False;
    h->initial_state = (int)v[STATE];
    h->icon_pixmap = (Pixmap)v[PIXMAP];
    h->icon_window = (Window)v[ICON_WINDOW];
    h->icon_x = (int)v[ICON_X];
    h->icon_y = (int)v[ICON_Y];
    h->icon_mask = (Pixmap)v[MASK];
    h->window_group = n >= ITEMS ? (XID)v[GROUP] : 0;
  }
  free(v);
  return h;
}

Status TGetTransientForHint(Display *dpy, Window w, Window *transient_for)
{
  unsigned long n;
  long *v = read_longs(dpy, w, XA_WM_TRANSIENT_FOR, 1, XA_WINDOW, &n);
  if (v != nullptr && n > 0) {
    *transient_for = (Window)v[0];
    free(v);
    return 1;
  }
  free(v);
  *transient_for = None;
  return 0;
}

Status TGetWMNormalHints(Display *dpy, Window w, XSizeHints *hints, long *supplied)
{
  // the first protocol version's 15 items, then base size and window gravity
  enum { FLAGS, X, Y, WIDTH, HEIGHT, MIN_W, MIN_H, MAX_W, MAX_H, INC_W, INC_H, MIN_AX, MIN_AY, MAX_AX, MAX_AY,
         OLD_ITEMS, BASE_W = OLD_ITEMS, BASE_H, GRAVITY, ITEMS };
  unsigned long n;
  long *v = read_longs(dpy, w, XA_WM_NORMAL_HINTS, ITEMS, XA_WM_SIZE_HINTS, &n);
  if (v == nullptr)
    return False;
  if (n < OLD_ITEMS) {
    free(v);
    return False;
  }
  hints->flags = v[FLAGS];
  hints->x = (int)v[X];
  hints->y = (int)v[Y];
  hints->width = (int)v[WIDTH];
  hints->height = (int)v[HEIGHT];
  hints->min_width = (int)v[MIN_W];
  hints->min_height = (int)v[MIN_H];
  hints->max_width = (int)v[MAX_W];
  hints->max_height = (int)v[MAX_H];
  hints->width_inc = (int)v[INC_W];
  hints->height_inc = (int)v[INC_H];
  hints->min_aspect.x = (int)v[MIN_AX];
  hints->min_aspect.y = (int)v[MIN_AY];
  hints->max_aspect.x = (int)v[MAX_AX];
  hints->max_aspect.y = (int)v[MAX_AY];
  *supplied = USPosition | USSize | PAllHints;
  if (n >= ITEMS) {
    hints->base_width = (int)v[BASE_W];
    hints->base_height = (int)v[BASE_H];
    hints->win_gravity = (int)v[GRAVITY];
    *supplied |= PBaseSize | PWinGravity;
  }
  hints->flags &= *supplied;
  free(v);
  return True;
}
