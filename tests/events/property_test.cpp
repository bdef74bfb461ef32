// Property changes of managed clients and of the root: names, protocols, urgency and the root background, as modules hear them.
#include "events_fixture.h"
#include "wm_waits.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

using events_test::run;
using events_test::Session;
using wmtest::ClientWindow;

namespace {

const unsigned long M_WINDOW_NAME = 0x400;
const unsigned long M_ICON_NAME = 0x800;
const unsigned long M_VISIBLE_NAME = 0x4000000;
const unsigned long M_CONFIGURE_WINDOW = 0x40000000;
const unsigned long MX_PROPERTY_CHANGE = 0x80000008;

// The body word of a configuration packet that holds flag word 9 (in its high half), and that flag's bit.
const size_t flags_8_9_word = (224 + 32) / 8;
const unsigned long does_wm_delete_window = 0x10000000UL << 32;

void set_utf8_name(Display *d, Window w, const std::string &name)
{
  XChangeProperty(d, w, XA_WM_NAME, XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  (const unsigned char *)name.data(), (int)name.size());
  XSync(d, False);
}

// The texts of the window's packets of one type, in order.
std::vector<std::string> texts_of(Session &s, unsigned long type, Window w)
{
  std::vector<std::string> out;
  for (auto &p : s.packets_of(type))
    if (!p.body.empty() && p.body[0] == w)
      out.push_back(p.text);
  return out;
}

} // namespace

// A new WM_NAME is announced as the window name and then the visible name; an unchanged one is not
// announced again; a long name is cut to 200 characters, never inside a multibyte character.
TEST(EventsProperty, NameChangesAreAnnouncedCutAndOnce)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "named", 100, 100, 200, 150, 0);
  ASSERT_TRUE(c.ok()) << s.err();

  // the name announced when the window was mapped counts too
  ASSERT_TRUE(s.wait_packet(M_VISIBLE_NAME, c.w, 1)) << s.err();
  run("xprop -id " + std::to_string(c.w) + " -set WM_NAME renamed");
  ASSERT_TRUE(s.wait_packet(M_VISIBLE_NAME, c.w, 2)) << s.err();
  run("xprop -id " + std::to_string(c.w) + " -set WM_NAME renamed");
  std::string long_name(300, 'x');
  run("xprop -id " + std::to_string(c.w) + " -set WM_NAME " + long_name);
  ASSERT_TRUE(s.wait_packet(M_VISIBLE_NAME, c.w, 3)) << s.err();
  // 199 ASCII characters, then a two-byte one that a cut at 200 bytes would split
  set_utf8_name(s.d, c.w, std::string(199, 'a') + "\xc3\xa9" + std::string(50, 'b'));
  ASSERT_TRUE(s.wait_packet(M_VISIBLE_NAME, c.w, 4)) << s.err();

  std::vector<std::string> want = {"renamed", std::string(200, 'x'), std::string(199, 'a') + "\\xc3\\xa9"};
  for (unsigned long type : {M_WINDOW_NAME, M_VISIBLE_NAME}) {
    // after the name announced when the window was mapped
    std::vector<std::string> got = texts_of(s, type, c.w);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "named");
    got.erase(got.begin());
    EXPECT_EQ(got, want) << s.err();
  }
  // each window name comes just before its visible name
  std::vector<unsigned long> order;
  for (auto &p : s.packets())
    if (!p.body.empty() && p.body[0] == c.w && (p.type == M_WINDOW_NAME || p.type == M_VISIBLE_NAME))
      order.push_back(p.type);
  ASSERT_GE(order.size(), 6u);
  for (size_t i = order.size() - 6; i < order.size(); i += 2) {
    EXPECT_EQ(order[i], M_WINDOW_NAME);
    EXPECT_EQ(order[i + 1], M_VISIBLE_NAME);
  }
  EXPECT_TRUE(s.wm->alive());
}

// Until a client gives an icon name, its icon name follows every new window name; afterwards window names leave
// it alone. Each step waits for its packet, so that no change is merged with the next.
TEST(EventsProperty, IconNameFollowsTheWindowNameUntilGiven)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "named", 100, 100, 200, 150, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  ASSERT_TRUE(wmtest::wait_last_packet_text(*s.wm, M_ICON_NAME, c.w, "named")) << s.err();
  struct Step {
    const char *property;
    const char *value;
    unsigned long announced_as;
  } steps[] = {{"WM_NAME", "second", M_ICON_NAME},
               {"WM_ICON_NAME", "icon", M_ICON_NAME},
               {"WM_NAME", "third", M_WINDOW_NAME},
               {"WM_ICON_NAME", "last", M_ICON_NAME}};
  for (const Step &k : steps) {
    run("xprop -id " + std::to_string(c.w) + " -set " + k.property + " " + k.value);
    ASSERT_TRUE(wmtest::wait_last_packet_text(*s.wm, k.announced_as, c.w, k.value)) << k.value << "\n" << s.err();
  }
  EXPECT_EQ(texts_of(s, M_ICON_NAME, c.w), (std::vector<std::string>{"named", "second", "icon", "last"}))
      << s.err();
  EXPECT_EQ(texts_of(s, M_WINDOW_NAME, c.w), (std::vector<std::string>{"named", "second", "third"})) << s.err();
  EXPECT_TRUE(s.wm->alive());
}

// Names set faster than tarq reads them end with the latest: tarq may skip the names it finds already replaced,
// but never announces a name after a newer one, and the window and icon names end with the last.
TEST(EventsProperty, NamesSetInABurstEndWithTheLatest)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "named", 100, 100, 200, 150, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  ASSERT_TRUE(wmtest::wait_last_packet_text(*s.wm, M_ICON_NAME, c.w, "named")) << s.err();
  const int burst = 50;
  for (int i = 0; i < burst; i++)
    XStoreName(s.d, c.w, ("burst " + std::to_string(i)).c_str());
  XSync(s.d, False);
  std::string latest = "burst " + std::to_string(burst - 1);
  for (unsigned long type : {M_WINDOW_NAME, M_VISIBLE_NAME, M_ICON_NAME}) {
    ASSERT_TRUE(wmtest::wait_last_packet_text(*s.wm, type, c.w, latest)) << type << "\n" << s.err();
    std::vector<std::string> got = texts_of(s, type, c.w);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "named");
    int previous = -1;
    for (size_t i = 1; i < got.size(); i++) {
      ASSERT_EQ(got[i].rfind("burst ", 0), 0u) << got[i];
      int n = std::stoi(got[i].substr(6));
      EXPECT_GT(n, previous) << "type " << type << ": " << got[i] << " after a newer name";
      previous = n;
    }
  }
  EXPECT_TRUE(s.wm->alive());
}

// A client that drops WM_DELETE_WINDOW from its protocols is announced without it in its next configuration packet.
TEST(EventsProperty, DroppedDeleteProtocolReachesTheNextConfigurePacket)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  XSync(s.d, False);
  Atom del = XInternAtom(s.d, "WM_DELETE_WINDOW", False);
  Atom take = XInternAtom(s.d, "WM_TAKE_FOCUS", False);
  struct Step {
    const char *name;
    std::vector<Atom> protocols;
    int x;
    bool has_delete;
  } steps[] = {
      {"with delete", {del, take}, 150, true},
      {"without delete", {take}, 250, false},
  };
  ClientWindow c(s.d, "protocols", 100, 100, 200, 150, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  for (const Step &k : steps) {
    XSetWMProtocols(s.d, c.w, (Atom *)k.protocols.data(), (int)k.protocols.size());
    XMoveWindow(s.d, c.w, k.x, 100);
    XFlush(s.d);
    bool found = false;
    for (int n = 1; !found && s.wait_packet(M_CONFIGURE_WINDOW, c.w, n); n++)
      for (auto &p : s.packets_of(M_CONFIGURE_WINDOW))
        if (p.body.size() > flags_8_9_word && p.body[0] == c.w && (int)p.body[3] == k.x) {
          found = true;
          EXPECT_EQ((p.body[flags_8_9_word] & does_wm_delete_window) != 0, k.has_delete) << k.name;
        }
    EXPECT_TRUE(found) << k.name << "\n" << s.err();
  }
  EXPECT_TRUE(s.wm->alive());
}

// Setting the urgency hint runs UrgencyFunc, clearing it UrgencyDoneFunc, and hints with the flag unchanged
// run neither; the marker key pressed last shows that every change was handled.
TEST(EventsProperty, UrgencyRunsItsFunctionsOnChangesOnly)
{
  Session s("AddToFunc UrgencyFunc I Echo urgent $[w.name]\n"
            "AddToFunc UrgencyDoneFunc I Echo calm $[w.name]\n"
            "Key F9 A N Echo marker\n");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "urgent", 100, 100, 200, 150, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  long flags[] = {XUrgencyHint | InputHint, XUrgencyHint | InputHint, InputHint, InputHint};
  int n = 0;
  for (long f : flags) {
    XWMHints h = {};
    h.flags = f;
    h.input = True;
    XSetWMHints(s.d, c.w, &h);
    XSync(s.d, False);
    // queued hints changes are read once: each one is waited for
    run("xdotool key F9");
    ASSERT_TRUE(s.wm->wait_stderr("[tarq][Echo]: marker\n", 5000, ++n)) << s.err();
  }
  std::string err = s.err();
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: urgent 'urgent'\n"), 1) << err;
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: calm 'urgent'\n"), 1) << err;
  EXPECT_LT(err.find("[tarq][Echo]: urgent 'urgent'\n"), err.find("[tarq][Echo]: calm 'urgent'\n"));
  EXPECT_TRUE(s.wm->alive());
}

// A new root background pixmap is announced as a property change of kind 1 with no value, window or text.
TEST(EventsProperty, RootBackgroundChangeIsAnnounced)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  Window root = DefaultRootWindow(s.d);
  Pixmap pm = XCreatePixmap(s.d, root, 8, 8, (unsigned)DefaultDepth(s.d, 0));
  XChangeProperty(s.d, root, XInternAtom(s.d, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                  (const unsigned char *)&pm, 1);
  XSync(s.d, False);
  ASSERT_TRUE(s.wait_packet(MX_PROPERTY_CHANGE, 1)) << s.err();
  auto p = s.packets_of(MX_PROPERTY_CHANGE);
  ASSERT_EQ(p.size(), 1u) << s.err();
  EXPECT_EQ(p[0].body, (std::vector<unsigned long>{1, 0, 0, 0})) << s.err();
  EXPECT_EQ(p[0].text, "");
  XFreePixmap(s.d, pm);
  EXPECT_TRUE(s.wm->alive());
}

// The extended names a window has when it is mapped name it as far as their cut keeps, read from their start:
// a name longer than the start read, one whose cut at 200 bytes falls inside a character, and one longer than
// the bound of extended names, which counts as absent and leaves the window's WM_NAME and WM_ICON_NAME.
TEST(EventsProperty, ExtendedNamesOfANewWindowAreCut)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  Atom utf8 = XInternAtom(s.d, "UTF8_STRING", False);
  struct Case {
    const char *label;
    std::string name, icon_name;
    std::string want_name, want_icon_name;
  } cases[] = {
      {"long", std::string(300, 'n'), std::string(1000, 'i'), std::string(200, 'n'), std::string(200, 'i')},
      {"cut inside a character", std::string(199, 'a') + "\xc3\xa9" + std::string(100, 'b'),
       std::string(150, 'c') + "\xe2\x9c\x93" + std::string(300, 'd'), std::string(199, 'a'),
       std::string(150, 'c') + "\\xe2\\x9c\\x93" + std::string(47, 'd')},
      {"beyond the bound", std::string(65537, 'x'), std::string(70000, 'y'), "plain", "plain icon"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    Window w = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 10, 10, 200, 100, 0, 0, 0);
    XStoreName(s.d, w, "plain");
    XSetIconName(s.d, w, "plain icon");
    XChangeProperty(s.d, w, XInternAtom(s.d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    (const unsigned char *)c.name.data(), (int)c.name.size());
    XChangeProperty(s.d, w, XInternAtom(s.d, "_NET_WM_ICON_NAME", False), utf8, 8, PropModeReplace,
                    (const unsigned char *)c.icon_name.data(), (int)c.icon_name.size());
    XMapWindow(s.d, w);
    XSync(s.d, False);
    ASSERT_TRUE(s.wait_packet(M_ICON_NAME, w)) << s.err();
    EXPECT_EQ(texts_of(s, M_WINDOW_NAME, w), std::vector<std::string>{c.want_name});
    EXPECT_EQ(texts_of(s, M_ICON_NAME, w), std::vector<std::string>{c.want_icon_name});
    XDestroyWindow(s.d, w);
  }
  EXPECT_TRUE(s.wm->alive());
}
