// Hint readers answered from a batch of properties: the same results as Xlib's readers, XGetWindowProperty and XShapeQueryExtents for each encoding of every hint, stale replies never used.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "xserver.h"

#include "PropertyBatch.h"

namespace {

// Checks the batch readers by turning a call's outputs into one string and comparing it with the
// string from Xlib's call, or with a fixed expected text. The fixture gives each test a fresh
// window on this one shared connection. A typical step writes a property, takes Xlib's answer,
// sends a batch, calls the batch reader and drops the batch. The drop matters: replies belong to
// shared state outside the fixture, and one left over could answer the next step. Output variables
// start with odd values, so a field that one reader sets and the other leaves alone shows up as a
// difference.
Display *d;

Atom atom(const char *name)
{
  // False creates a name the server does not know yet, so made-up properties such as _T get a real
  // atom too.
  return XInternAtom(d, name, False);
}

// Parts that start beyond a property's end are errors of the server, for Xlib's reads and ours alike.
int ignore_errors(Display *, XErrorEvent *)
{
  // Xlib ignores the value returned. What counts is that the handler returns at all, because
  // Xlib's default one ends the process on a protocol error.
  return 0;
}

struct Batch : ::testing::Test {
  void SetUp() override
  {
    // The first test to run opens the connection and the later ones reuse it. The error handler is
    // global to the process, so setting it once is enough.
    if (d == nullptr) {
      tarq_test::default_display();
      d = XOpenDisplay(nullptr);
      XSetErrorHandler(ignore_errors);
    }
    ASSERT_NE(d, nullptr);
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  }
  void TearDown() override
  {
    // The batch goes before the window it was asked for, and the sync makes the server finish this
    // test's requests before the next test starts.
    PropertyBatchDrop();
    XDestroyWindow(d, w);
    XSync(d, False);
  }
  // Asks for every property the readers below read, of w, with the given length each.
  void send_batch(long length = 1000000)
  {
    // One row for each of the nine properties in the table of readers. A hint added to that table
    // needs its property here too, or its reader would not be tested against a batch reply.
    std::vector<property_batch_row> rows;
    for (Atom a : {XA_WM_NAME, XA_WM_ICON_NAME, XA_WM_CLASS, XA_WM_COMMAND, XA_WM_HINTS, XA_WM_NORMAL_HINTS,
                   XA_WM_TRANSIENT_FOR, atom("WM_PROTOCOLS"), atom("WM_COLORMAP_WINDOWS")})
      rows.push_back({w, a, length});
    PropertyBatchSend(d, rows.data(), (int)rows.size());
  }
  Window w = None;
};

// What a reader gave, as text: two readers agree when their texts are equal.
using Reader = std::function<std::string(Display *, Window)>;

std::string bytes_of(const unsigned char *p, size_t n)
{
  // The length is explicit, so zero bytes inside a value are kept and compared. A null pointer
  // becomes "null", which keeps it apart from an empty value.
  return p == nullptr ? "null" : std::string((const char *)p, n);
}

std::string text_reader(Status (*fn)(Display *, Window, XTextProperty *), Display *dpy, Window w)
{
  XTextProperty tp;
  // A reader has to set every field even when it fails: encoding, format and nitems are printed
  // whatever the status, and value is passed to XFree below.
  memset(&tp, 0x5a, sizeof(tp));
  Status rc = fn(dpy, w, &tp);
  std::string out = std::to_string(rc) + " " + std::to_string(tp.encoding) + " " + std::to_string(tp.format) + " " +
                    std::to_string(tp.nitems) + " ";
  if (rc) {
    // Xlib hands out 32-bit items as longs and 16-bit items as shorts, so the size in memory is
    // not format / 8. Three 32-bit items take 3 * 8 + 1 = 25 bytes where long has 8 bytes; the
    // last one is the zero byte that ends the value.
    size_t unit = tp.format == 32 ? sizeof(long) : tp.format == 16 ? sizeof(short) : 1;
    out += bytes_of(tp.value, tp.nitems * unit + 1);
  }
  XFree(tp.value);
  return out;
}

std::string class_reader(Status (*fn)(Display *, Window, XClassHint *), Display *dpy, Window w)
{
  // Null at the start keeps the two XFree calls below valid when the reader fails without touching
  // the struct.
  XClassHint ch = {nullptr, nullptr};
  Status rc = fn(dpy, w, &ch);
  std::string out = std::to_string(rc);
  if (rc)
    out += std::string(" [") + ch.res_name + "] [" + ch.res_class + "]";
  XFree(ch.res_name);
  XFree(ch.res_class);
  return out;
}

template <typename T> std::string list_reader(Status (*fn)(Display *, Window, T **, int *), Display *dpy, Window w)
{
  T *items = nullptr;
  int n = -1;
  Status rc = fn(dpy, w, &items, &n);
  std::string out = std::to_string(rc);
  // The items are looked at only after success. A successful but empty list therefore gives "1"
  // and a failure "0", and the -1 in n is never used as a count.
  for (int i = 0; rc && i < n; i++)
    out += " " + std::to_string(items[i]);
  XFree(items);
  return out;
}

std::string command_reader(Status (*fn)(Display *, Window, char ***, int *), Display *dpy, Window w)
{
  char **argv = nullptr;
  int argc = -1;
  Status rc = fn(dpy, w, &argv, &argc);
  std::string out = std::to_string(rc);
  for (int i = 0; rc && i < argc; i++)
    out += std::string(" [") + argv[i] + "]";
  // A string list is an array of pointers plus separately allocated text, so it takes
  // XFreeStringList; XFree would release the array alone.
  if (rc)
    XFreeStringList(argv);
  return out;
}

std::string wm_hints_reader(XWMHints *(*fn)(Display *, Window), Display *dpy, Window w)
{
  XWMHints *h = fn(dpy, w);
  if (h == nullptr)
    return "null";
  // All nine fields are printed whatever flags says, so the batch reader must also match Xlib in
  // fields the client did not mark as set.
  std::string out = std::to_string(h->flags) + " " + std::to_string(h->input) + " " +
                    std::to_string(h->initial_state) + " " + std::to_string(h->icon_pixmap) + " " +
                    std::to_string(h->icon_window) + " " + std::to_string(h->icon_x) + " " +
                    std::to_string(h->icon_y) + " " + std::to_string(h->icon_mask) + " " +
                    std::to_string(h->window_group);
  XFree(h);
  return out;
}

std::string transient_reader(Status (*fn)(Display *, Window, Window *), Display *dpy, Window w)
{
  // A recognisable start value: the text shows whether a failing reader overwrites the window or
  // leaves it, and both readers must do the same.
  Window t = 12345;
  Status rc = fn(dpy, w, &t);
  return std::to_string(rc) + " " + std::to_string(t);
}

std::string size_hints_reader(Status (*fn)(Display *, Window, XSizeHints *, long *), Display *dpy, Window w)
{
  // fields a short property does not hold must stay as they were
  XSizeHints h;
  // memset also fills the padding, which matters because the whole struct is compared byte by
  // byte.
  memset(&h, 0x5a, sizeof(h));
  long supplied = 77;
  Status rc = fn(dpy, w, &h, &supplied);
  return std::to_string(rc) + " " + std::to_string(supplied) + " " + bytes_of((unsigned char *)&h, sizeof(h));
}

// Each reader with Xlib's of the same hint.
struct ReaderPair {
  const char *name;
  // Both entries go through the same text helper, so the library function called is the only thing
  // that differs between them.
  Reader xlib, batch;
};

const ReaderPair readers[] = {
    {"name", [](Display *p, Window w) { return text_reader(XGetWMName, p, w); },
     [](Display *p, Window w) { return text_reader(TGetWMName, p, w); }},
    {"icon name", [](Display *p, Window w) { return text_reader(XGetWMIconName, p, w); },
     [](Display *p, Window w) { return text_reader(TGetWMIconName, p, w); }},
    {"class", [](Display *p, Window w) { return class_reader(XGetClassHint, p, w); },
     [](Display *p, Window w) { return class_reader(TGetClassHint, p, w); }},
    {"protocols", [](Display *p, Window w) { return list_reader<Atom>(XGetWMProtocols, p, w); },
     [](Display *p, Window w) { return list_reader<Atom>(TGetWMProtocols, p, w); }},
    {"colormap windows", [](Display *p, Window w) { return list_reader<Window>(XGetWMColormapWindows, p, w); },
     [](Display *p, Window w) { return list_reader<Window>(TGetWMColormapWindows, p, w); }},
    {"command", [](Display *p, Window w) { return command_reader(XGetCommand, p, w); },
     [](Display *p, Window w) { return command_reader(TGetCommand, p, w); }},
    {"hints", [](Display *p, Window w) { return wm_hints_reader(XGetWMHints, p, w); },
     [](Display *p, Window w) { return wm_hints_reader(TGetWMHints, p, w); }},
    {"transient for", [](Display *p, Window w) { return transient_reader(XGetTransientForHint, p, w); },
     [](Display *p, Window w) { return transient_reader(TGetTransientForHint, p, w); }},
    {"size hints", [](Display *p, Window w) { return size_hints_reader(XGetWMNormalHints, p, w); },
     [](Display *p, Window w) { return size_hints_reader(TGetWMNormalHints, p, w); }},
};

// A property value: 8-bit bytes, or 16- and 32-bit items.
struct Value {
  const char *label;
  const char *property;
  const char *type;
  int format;
  // Used for format 8 only; may hold zero bytes.
  std::string bytes;
  // Used for formats 16 and 32. They are longs because that is how Xlib takes 32-bit data,
  // whatever the size of long.
  std::vector<long> items;
};

// A plain literal with a zero in it would be cut there on conversion to std::string. This has to
// stay above the table below, whose initialisers read it: objects of one file are built in the
// order they are defined.
const std::string nul(1, '\0');

// Several lengths sit on either side of a reader's limit: WM_HINTS comes with 9, 8 and 7 items,
// WM_NORMAL_HINTS with 18, 15 and 14. Negative items check that a 32-bit value is widened to long
// as Xlib does it.
const Value values[] = {
    {"a name", "WM_NAME", "STRING", 8, "xterm", {}},
    {"an empty name", "WM_NAME", "STRING", 8, "", {}},
    {"a UTF-8 name", "WM_NAME", "UTF8_STRING", 8, "gr\xc3\xbc\xc3\x9f", {}},
    {"a 16-bit name", "WM_NAME", "STRING", 16, "", {0x4142, 0x4344, -1}},
    {"a 32-bit icon name", "WM_ICON_NAME", "CARDINAL", 32, "", {1, -2, 0x7fffffff}},
    {"name and class", "WM_CLASS", "STRING", 8, "res" + nul + "Class" + nul, {}},
    {"a class without its zero", "WM_CLASS", "STRING", 8, "res" + nul + "Class", {}},
    {"only a name", "WM_CLASS", "STRING", 8, "res", {}},
    {"an empty class", "WM_CLASS", "STRING", 8, "", {}},
    {"a class of another type", "WM_CLASS", "UTF8_STRING", 8, "res" + nul + "Class" + nul, {}},
    {"a command", "WM_COMMAND", "STRING", 8, "xterm" + nul + "-e" + nul + "sh" + nul, {}},
    {"a command without its zero", "WM_COMMAND", "STRING", 8, "xterm" + nul + "-e", {}},
    {"an empty command", "WM_COMMAND", "STRING", 8, "", {}},
    {"a command of one zero", "WM_COMMAND", "STRING", 8, nul, {}},
    {"a command of another type", "WM_COMMAND", "UTF8_STRING", 8, "xterm" + nul, {}},
    {"protocols", "WM_PROTOCOLS", "ATOM", 32, "", {1, 2, 300}},
    {"no protocols", "WM_PROTOCOLS", "ATOM", 32, "", {}},
    {"protocols of another type", "WM_PROTOCOLS", "WM_PROTOCOLS", 32, "", {1, 2}},
    {"colormap windows", "WM_COLORMAP_WINDOWS", "WINDOW", 32, "", {0x400001, 0x400002}},
    {"all hints", "WM_HINTS", "WM_HINTS", 32, "", {0x1ff, 1, 3, 0x200001, 0x200002, -10, 20, 0x200003, 0x200004}},
    {"hints without a group", "WM_HINTS", "WM_HINTS", 32, "", {0x1ff, 0, 1, 0, 0, 5, 6, 0}},
    {"too short hints", "WM_HINTS", "WM_HINTS", 32, "", {1, 1, 1, 0, 0, 0, 0}},
    {"hints of another type", "WM_HINTS", "CARDINAL", 32, "", {1, 1, 1, 0, 0, 0, 0, 0, 0}},
    {"8-bit hints", "WM_HINTS", "WM_HINTS", 8, "123456789", {}},
    {"a transient", "WM_TRANSIENT_FOR", "WINDOW", 32, "", {0x600001}},
    {"an all-ones transient", "WM_TRANSIENT_FOR", "WINDOW", 32, "", {-1}},
    {"an empty transient", "WM_TRANSIENT_FOR", "WINDOW", 32, "", {}},
    {"a transient of another type", "WM_TRANSIENT_FOR", "CARDINAL", 32, "", {0x600001}},
    {"size hints", "WM_NORMAL_HINTS", "WM_SIZE_HINTS", 32, "",
     {0x3ff, 1, 2, 300, 200, 50, 40, -1, 900, 7, 5, 1, 2, 3, 4, 10, 12, 7}},
    {"old size hints", "WM_NORMAL_HINTS", "WM_SIZE_HINTS", 32, "",
     {0x3ff, 1, 2, 300, 200, 50, 40, 1000, 900, 7, 5, 1, 2, 3, 4}},
    {"too short size hints", "WM_NORMAL_HINTS", "WM_SIZE_HINTS", 32, "", {0x3ff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {"size hints of another type", "WM_NORMAL_HINTS", "CARDINAL", 32, "",
     {0x3ff, 1, 2, 300, 200, 50, 40, 1000, 900, 7, 5, 1, 2, 3, 4, 10, 12, 7}},
};

void set_value(Window w, const Value &v)
{
  if (v.format == 8) {
    XChangeProperty(d, w, atom(v.property), atom(v.type), 8, PropModeReplace, (const unsigned char *)v.bytes.data(),
                    (int)v.bytes.size());
  }
  else if (v.format == 16) {
    // Format 16 needs an array of shorts, so the longs are narrowed first; -1 becomes 0xffff.
    std::vector<short> s(v.items.begin(), v.items.end());
    XChangeProperty(d, w, atom(v.property), atom(v.type), 16, PropModeReplace, (const unsigned char *)s.data(),
                    (int)s.size());
  }
  else {
    // Format 32 data is passed as longs and Xlib sends the low 32 bits of each, so the vector can
    // be handed over as it is.
    XChangeProperty(d, w, atom(v.property), atom(v.type), 32, PropModeReplace,
                    (const unsigned char *)v.items.data(), (int)v.items.size());
  }
  // Waits until the server has handled the change, so an error from it arrives here and not inside
  // a reader's call.
  XSync(d, False);
}

// XGetWindowProperty's answer as text; the value with the zero byte Xlib puts after it.
using GetProperty = int (*)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                            unsigned long *, unsigned char **);
std::string property_answer(GetProperty fn, Window w, Atom property, long offset, long length, Atom req_type,
                            Bool do_delete = False)
{
  // None of these start values is what an absent property gives, which is all zeros and a null
  // value, so an output left unset is noticed.
  Atom type = 1;
  int format = -1;
  unsigned long nitems = 99, after = 99;
  unsigned char *value = nullptr;
  int rc = fn(d, w, property, offset, length, do_delete, req_type, &type, &format, &nitems, &after, &value);
  std::string out = std::to_string(rc) + " " + std::to_string(type) + " " + std::to_string(format) + " " +
                    std::to_string(nitems) + " " + std::to_string(after) + " ";
  if (rc == Success) {
    size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    // A null value is given length 0. A value with no items still has its closing zero byte, so
    // "present but empty" and "absent" give different texts.
    out += bytes_of(value, value != nullptr ? nitems * unit + 1 : 0);
  }
  XFree(value);
  return out;
}

} // namespace

// Every reader gives Xlib's result for every value, with the batch read in full, cut short by a small length,
// or absent; and so do parts of the property and reads of another type.
TEST_F(Batch, ReadersGiveXlibsResults)
{
  // 0 means that no batch is sent, so the batch readers have to ask the server themselves.
  const long lengths[] = {1000000, 2, 0};
  for (const Value &v : values) {
    set_value(w, v);
    for (long length : lengths) {
      std::string label = std::string(v.label) + (length == 0 ? ", no batch" : ", batch of " +
                                                  std::to_string(length));
      // Every reader runs for every value, not just the one for its property. With WM_NAME set,
      // for instance, the other eight readers must agree with Xlib about absent properties.
      for (const ReaderPair &r : readers) {
        std::string want = r.xlib(d, w);
        if (length != 0)
          send_batch(length);
        EXPECT_EQ(r.batch(d, w), want) << label << ": " << r.name;
        PropertyBatchDrop();
      }
      // Offset and length count units of four bytes. For the five bytes "xterm", 0+1 gives "xter"
      // with 1 byte after, and 1+1 gives "m" with 0 after. For an empty value, offset 1 lies past
      // the end and the server answers with BadValue. No value in the table has type INTEGER, so
      // the last part always asks for the wrong type.
      struct Part {
        long offset, length;
        const char *type;
      } parts[] = {{0, 1000000, nullptr}, {0, 1, nullptr}, {1, 1, nullptr}, {1, 1000000, nullptr},
                   {0, 0, nullptr},       {0, 1000000, v.type}, {0, 1000000, "INTEGER"}};
      for (const Part &p : parts) {
        Atom type = p.type != nullptr ? atom(p.type) : AnyPropertyType;
        std::string want = property_answer(XGetWindowProperty, w, atom(v.property), p.offset, p.length, type);
        if (length != 0)
          send_batch(length);
        EXPECT_EQ(property_answer(TGetWindowProperty, w, atom(v.property), p.offset, p.length, type), want)
            << label << ": part " << p.offset << "+" << p.length << " of " << (p.type ? p.type : "any type");
        PropertyBatchDrop();
      }
    }
    // Without this the value would still be there for the next one's readers, which expect to find
    // only their own property set.
    XDeleteProperty(d, w, atom(v.property));
  }
}

// A reply never outlives the value it read: a read that deletes goes to the server and later reads see the
// property gone, a property this program writes is read anew once forgotten, and a deleting read of an absent
// property answers from the batch.
TEST_F(Batch, WritesAndDeletesAreNotAnsweredFromOldReplies)
{
  const Value name = {"", "WM_NAME", "STRING", 8, "old", {}};
  set_value(w, name);
  send_batch();
  // The text reads: Success, type 31 (STRING), format 8, 3 items, 0 bytes after, then the value
  // with its closing zero.
  EXPECT_EQ(property_answer(TGetWindowProperty, w, XA_WM_NAME, 0, 100, AnyPropertyType, True),
            "0 31 8 3 0 old" + nul);
  // Xlib's own read confirms that the delete reached the server; the next line checks that the
  // batch reader does not bring back "old" from its reply.
  EXPECT_EQ(property_answer(XGetWindowProperty, w, XA_WM_NAME, 0, 100, AnyPropertyType), "0 0 0 0 0 null");
  EXPECT_EQ(property_answer(TGetWindowProperty, w, XA_WM_NAME, 0, 100, AnyPropertyType), "0 0 0 0 0 null");
  PropertyBatchDrop();

  set_value(w, name);
  send_batch();
  set_value(w, {"", "WM_NAME", "STRING", 8, "new", {}});
  // set_value writes with plain Xlib calls, which tell the batch nothing, so the writer has to
  // forget the property by hand before it is read again.
  PropertyBatchForget(w, XA_WM_NAME);
  EXPECT_EQ(text_reader(TGetWMName, d, w), "1 31 8 3 new" + nul);
  PropertyBatchDrop();

  XDeleteProperty(d, w, XA_WM_NAME);
  XSync(d, False);
  send_batch();
  EXPECT_EQ(property_answer(TGetWindowProperty, w, XA_WM_NAME, 0, 100, AnyPropertyType, True), "0 0 0 0 0 null");
  // the others are answered as they were when the batch asked: under the grab that managing holds, no client
  // can change them meanwhile
  set_value(w, {"", "WM_ICON_NAME", "STRING", 8, "later", {}});
  // WM_ICON_NAME was absent when the batch was sent, so the reader reports failure although the
  // server holds "later" by now.
  EXPECT_EQ(text_reader(TGetWMIconName, d, w), "0 0 0 0 ");
}

// The checked reader takes a value only of the type and format asked for and with the items its reader needs, from
// the server and from a batch alike: another format, another type, too few items, and (when whole) more than
// the length asked for count as absent.
TEST_F(Batch, CheckedReaderTakesOnlyItsKind)
{
  const struct {
    Value value;
    // Null asks for any type.
    const char *type;
    int format;
    unsigned long min_items;
    long length;
    // Decides what happens to a value longer than length. For the items 1, 2, 3 and length 2, true
    // gives null and false gives the first two, "1,2".
    bool whole;
    // "null" stands for a refused value, while an empty text stands for one that was accepted with
    // no items.
    const char *want;
  } cases[] = {
      {{"one CARDINAL", "_T", "CARDINAL", 32, "", {7}}, "CARDINAL", 32, 1, 10, true, "7"},
      {{"a byte", "_T", "CARDINAL", 8, "\x07", {}}, "CARDINAL", 32, 1, 10, true, "null"},
      {{"four bytes", "_T", "CARDINAL", 8, std::string("\x07\0\0\0", 4), {}}, "CARDINAL", 32, 1, 10, true, "null"},
      {{"two halves", "_T", "CARDINAL", 16, "", {7, 0}}, "CARDINAL", 32, 1, 10, true, "null"},
      {{"another type", "_T", "ATOM", 32, "", {7}}, "CARDINAL", 32, 1, 10, true, "null"},
      {{"any type", "_T", "ATOM", 32, "", {7, 8}}, nullptr, 32, 1, 10, true, "7,8"},
      {{"too few items", "_T", "CARDINAL", 32, "", {1, 2, 3}}, "CARDINAL", 32, 4, 10, true, "null"},
      {{"empty, none needed", "_T", "CARDINAL", 32, "", {}}, "CARDINAL", 32, 0, 10, true, ""},
      {{"empty, one needed", "_T", "CARDINAL", 32, "", {}}, "CARDINAL", 32, 1, 10, true, "null"},
      {{"longer, whole", "_T", "CARDINAL", 32, "", {1, 2, 3}}, "CARDINAL", 32, 1, 2, true, "null"},
      {{"longer, a part", "_T", "CARDINAL", 32, "", {1, 2, 3}}, "CARDINAL", 32, 1, 2, false, "1,2"},
      {{"bytes", "_T", "STRING", 8, "ab", {}}, "STRING", 8, 1, 10, true, "ab"},
  };
  for (const auto &c : cases) {
    set_value(w, c.value);
    for (bool batch : {false, true}) {
      if (batch) {
        // 100 is above every length in the cases, so the batch itself does not cut the value; any
        // refusal or shortening comes from the checked reader.
        property_batch_row row = {w, atom("_T"), 100};
        PropertyBatchSend(d, &row, 1);
      }
      // Starts away from 0, because a refused read must also set the count to 0.
      unsigned long n = 99;
      unsigned char *v = TGetCheckedProperty(d, w, atom("_T"), c.type != nullptr ? atom(c.type) : AnyPropertyType,
                                             c.format, c.min_items, c.length, c.whole, &n);
      std::string got = "null";
      if (v != nullptr) {
        got.clear();
        for (unsigned long i = 0; i < n; i++) {
          // Accepted values have format 8 or 32 here, so anything that is not bytes can be read as
          // longs.
          if (c.format == 8)
            got += (char)v[i];
          else
            got += (i > 0 ? "," : "") + std::to_string(((long *)v)[i]);
        }
        XFree(v);
      }
      else
        EXPECT_EQ(n, 0u) << c.value.label;
      EXPECT_EQ(got, c.want) << c.value.label << (batch ? ", batch" : "");
      PropertyBatchDrop();
    }
    XDeleteProperty(d, w, atom("_T"));
  }
  // The property is gone by now. Even with any type allowed and no items needed, an absent
  // property gives null, unlike the empty one in the cases above.
  unsigned long n = 99;
  EXPECT_EQ(TGetCheckedProperty(d, w, atom("_T"), AnyPropertyType, 32, 0, 10, false, &n), nullptr) << "absent";
  EXPECT_EQ(n, 0u);
}

// The shape query of the batch gives XShapeQueryExtents' answer for a window without a shape, one shaped by
// rectangles (bounding and clip) and a window that is gone.
TEST_F(Batch, ShapeQueryGivesXlibsResult)
{
  int event_base, error_base;
  ASSERT_TRUE(XShapeQueryExtension(d, &event_base, &error_base));
  // Takes either function, as both have the same signature. All outputs are printed even when the
  // call fails, so for the destroyed window the readers must also agree on which start values they
  // leave alone.
  auto extents = [](decltype(&XShapeQueryExtents) fn, Window win) {
    Bool bs = 7, cs = 7;
    int xb = 1, yb = 1, xc = 1, yc = 1;
    unsigned int wb = 1, hb = 1, wc = 1, hc = 1;
    Status rc = fn(d, win, &bs, &xb, &yb, &wb, &hb, &cs, &xc, &yc, &wc, &hc);
    return std::to_string(rc) + " " + std::to_string(bs) + " " + std::to_string(xb) + "," + std::to_string(yb) +
           " " + std::to_string(wb) + "x" + std::to_string(hb) + " " + std::to_string(cs) + " " +
           std::to_string(xc) + "," + std::to_string(yc) + " " + std::to_string(wc) + "x" + std::to_string(hc);
  };
  Window shaped = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 300, 200, 0, 0, 0);
  // The extents are the box around both rectangles: x runs from -5 to 120 and y from 3 to 120,
  // which gives -5,3 125x117. An answer built from one rectangle alone would differ.
  XRectangle bounding[] = {{-5, 3, 40, 30}, {100, 50, 20, 70}};
  XShapeCombineRectangles(d, shaped, ShapeBounding, 0, 0, bounding, 2, ShapeSet, Unsorted);
  XRectangle clip = {2, 2, 10, 10};
  XShapeCombineRectangles(d, shaped, ShapeClip, 0, 0, &clip, 1, ShapeSet, Unsorted);
  Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  // The id stays known to the test but names no window any more, so queries on it draw an error
  // that ignore_errors swallows.
  XDestroyWindow(d, gone);
  XSync(d, False);
  for (Window win : {w, shaped, gone}) {
    std::string want = extents(XShapeQueryExtents, win);
    PropertyBatchSendShapeQuery(d, win);
    EXPECT_EQ(extents(TShapeQueryExtents, win), want) << (win == w ? "plain" : win == shaped ? "shaped" : "gone");
    // the answer is read once: a second query asks the server
    EXPECT_EQ(extents(TShapeQueryExtents, win), want);
    PropertyBatchDrop();
  }
  XDestroyWindow(d, shaped);
}
