// A storm of windows mapped, moved, resized, raised, renamed and destroyed beside a module that reads slowly: what it ends knowing.
#include "events_fixture.h"
#include "wm_session.h"
#include "wm_waits.h"

#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <random>
#include <set>

using events_test::Packet;
using events_test::Session;

namespace {

const unsigned long M_DESTROY_WINDOW = 1UL << 7;
const unsigned long M_ADD_WINDOW = 1UL << 29;
const unsigned long M_CONFIGURE_WINDOW = 1UL << 30;

// A packet's body word as the int tarq put there.
long as_int(unsigned long word)
{
  return (long)(int)(unsigned int)word;
}

} // namespace

// For 100,000 requests (three seconds at most) one client maps, moves, resizes, raises, renames and destroys
// windows, twenty at a time, without pause while a module reads a packet every millisecond. The module is not
// dropped, and once the storm has passed it knows every window that is left where it is, and every window that
// went as gone.
TEST(EventsStorm, ASlowModuleEndsKnowingEveryWindowWhereItIs)
{
  wmtest::TempDir scripts;
  scripts.write("slow", "@trickle 1\n");
  Session s("Module " PKTLOG_PATH " Slow " + scripts.path + "/slow\n");
  ASSERT_TRUE(s.started()) << s.err();
  ASSERT_TRUE(s.wm->wait_stderr("Slow: started\n")) << s.err();
  Display *d = s.d;
  Window root = DefaultRootWindow(d);
  std::mt19937 rng(20261230);
  auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
  std::map<int, Window> alive;
  std::set<Window> gone;
  auto t0 = std::chrono::steady_clock::now();
  for (long step = 0; step < 100000 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3); step++) {
    int i = pick(20);
    auto it = alive.find(i);
    if (it == alive.end()) {
      Window w = XCreateSimpleWindow(d, root, pick(600), pick(400), 50 + pick(200), 50 + pick(150), 0, 0, 0);
      XSizeHints hints = {};
      hints.flags = USPosition;
      XSetWMNormalHints(d, w, &hints);
      XMapWindow(d, w);
      alive[i] = w;
    } else {
      Window w = it->second;
      switch (pick(8)) {
      case 0:
        XDestroyWindow(d, w);
        gone.insert(w);
        alive.erase(it);
        break;
      case 1:
        XRaiseWindow(d, w);
        break;
      case 2:
        XStoreName(d, w, ("storm " + std::to_string(step)).c_str());
        break;
      default:
        XMoveResizeWindow(d, w, pick(600), pick(400), 50 + pick(200), 50 + pick(150));
        break;
      }
    }
    if (step % 32 == 0)
      XSync(d, False);
  }
  XSync(d, False);
  for (auto &a : alive)
    ASSERT_TRUE(wmtest::wait_managed(d, a.second, 120000)) << "window " << a.second;
  // Everything of the storm reached the module before the packets of a window mapped after it; a guard of
  // several minutes, for a module that reads one packet a millisecond on a busy machine.
  Window last = XCreateSimpleWindow(d, root, 10, 10, 60, 40, 0, 0, 0);
  XStoreName(d, last, "after the storm");
  XMapWindow(d, last);
  XSync(d, False);
  bool seen = false;
  for (int n = 1; !seen && s.wm->wait_stderr("text=after the storm", 300000, n); n++) {
    const std::string &err = s.wm->err();
    for (size_t at = err.find("text=after the storm"); at != std::string::npos && !seen;
         at = err.find("text=after the storm", at + 1))
      seen = err.compare(err.rfind('\n', at) + 1, 6, "Slow: ") == 0;
  }
  ASSERT_TRUE(seen) << "the slow module never heard of the window after the storm";
  std::string err = s.err();
  EXPECT_EQ(err.find("reads no packets"), std::string::npos);
  EXPECT_EQ(err.find("Failed to write descriptor"), std::string::npos);

  std::map<Window, Packet> last_config;
  std::map<Window, unsigned long> last_type;
  for (const Packet &p : wmtest::logged_packets(err, "Slow")) {
    if (p.body.empty())
      continue;
    last_type[p.body[0]] = p.type;
    // a window's place comes with its addition and each configuration after it
    if (p.type == M_ADD_WINDOW || p.type == M_CONFIGURE_WINDOW)
      last_config[p.body[0]] = p;
  }
  for (auto &a : alive) {
    Window w = a.second;
    Window frame = wmtest::top_of(d, w);
    Window r;
    int x, y;
    unsigned fw, fh, bw, depth;
    ASSERT_TRUE(XGetGeometry(d, frame, &r, &x, &y, &fw, &fh, &bw, &depth));
    ASSERT_TRUE(last_config.count(w)) << "no configuration of window " << w;
    const Packet &p = last_config[w];
    ASSERT_GE(p.body.size(), 7u);
    EXPECT_EQ((std::vector<long>{as_int(p.body[3]), as_int(p.body[4]), as_int(p.body[5]), as_int(p.body[6])}),
              (std::vector<long>{x, y, (long)fw, (long)fh}))
        << "window " << w;
    EXPECT_NE(last_type[w], M_DESTROY_WINDOW) << "window " << w;
  }
  for (Window w : gone) {
    auto it = last_type.find(w);
    if (it != last_type.end()) {
      EXPECT_EQ(it->second, M_DESTROY_WINDOW) << "window " << w;
    }
  }
  EXPECT_TRUE(s.wm->alive()) << s.err();
}
