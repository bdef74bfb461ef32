// The built tarq on Xvfb answering real key presses: bound keys run their action once, on the press only.
#include <gtest/gtest.h>

#include "client_window.h"
#include "grab_probe.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

#include <X11/Xlib.h>

#include <string>

using tarq_test::XServer;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

void press(const std::string &keys)
{
  int status = 0;
  tarq_test::run_capture("xdotool key " + keys, &status);
  ASSERT_EQ(status, 0) << keys;
}

} // namespace

// Key and PointerKey bindings run on the press (with the pointer on the root); a release runs nothing, so each
// press echoes once: the marker key pressed last proves every earlier event has been handled.
TEST(Keys, BoundKeysRunTheirActionOncePerPress)
{
  XServer srv{{"-screen", "0", "640x480x24"}};
  Display *d = XOpenDisplay(srv.display().c_str());
  ASSERT_NE(d, nullptr);
  TempDir home;
  ManagerWatch watch{d, 0};
  home.write("cfg", "Style * CascadePlacement\n"
                    "Key F5 A N Echo key-f5\n"
                    "Key F6 R S Echo key-shift-f6\n"
                    "PointerKey F7 A N Echo pointer-f7\n"
                    "Key F9 A N Echo marker\n"
                    "AddToFunc StartFunction I Echo started\n");
  WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n")) << wm.err();

  press("F5 F5 shift+F6 F6 F7 F9");
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: marker")) << wm.err();
  std::string err = wm.err();
  EXPECT_EQ(count_of(err, "[tarq][Echo]: key-f5\n"), 2) << err;
  // F6 without Shift matches no binding.
  EXPECT_EQ(count_of(err, "[tarq][Echo]: key-shift-f6\n"), 1) << err;
  EXPECT_EQ(count_of(err, "[tarq][Echo]: pointer-f7\n"), 1) << err;
  EXPECT_TRUE(wm.alive());
  XCloseDisplay(d);
}

// With NumLock on, bindings still fire once NumLock's modifier is ignored, also those made before
// IgnoreModifiers; a binding removed with "-" fires no more.
TEST(Keys, IgnoredModifiersReachBindingsMadeBeforeAndAfter)
{
  XServer srv{{"-screen", "0", "640x480x24"}};
  Display *d = XOpenDisplay(srv.display().c_str());
  ASSERT_NE(d, nullptr);
  TempDir home;
  ManagerWatch watch{d, 0};
  home.write("cfg", "Style * CascadePlacement\n"
                    "Key F12 A N Echo key\n"
                    "IgnoreModifiers L2\n"
                    "Key F11 A N Echo key-f11\n"
                    "Key F10 A N Key F12 A N -\n"
                    "Key F9 A N Echo marker\n"
                    "AddToFunc StartFunction I Echo started\n");
  WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n")) << wm.err();

  press("Num_Lock");
  press("F12 F11 F9");
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: marker\n")) << wm.err();
  press("F10 F12 F9");
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: marker\n", 10000, 2)) << wm.err();
  press("Num_Lock");
  std::string err = wm.err();
  EXPECT_EQ(count_of(err, "[tarq][Echo]: key\n"), 1) << err;
  EXPECT_EQ(count_of(err, "[tarq][Echo]: key-f11\n"), 1) << err;
  EXPECT_TRUE(wm.alive());
  XCloseDisplay(d);
}

// Two bindings of one key that both grab it on a window's frame (told apart by context or by window name):
// removing one leaves the other's grab, so the key still reaches it.
TEST(Keys, RemovingABindingKeepsTheGrabOfAnotherOnTheSameKey)
{
  const struct {
    const char *kept;
    const char *removed;
  } rows[] = {
      {"Key F5 T N Echo title", "Key F5 W N"},
      {"Key (probe) F5 W N Echo probe", "Key F5 W N"},
      {"Key F5 W N Echo window", "Key (probe) F5 W N"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.kept);
    XServer srv{{"-screen", "0", "640x480x24"}};
    Display *d = XOpenDisplay(srv.display().c_str());
    ASSERT_NE(d, nullptr);
    TempDir home;
    ManagerWatch watch{d, 0};
    home.write("cfg", std::string("Style * CascadePlacement\n") + r.kept + "\n" + r.removed +
                          " Echo removed\nKey F10 A N " + r.removed + " -\nKey F9 A N Echo marker\n"
                          "AddToFunc StartFunction I Echo started\n");
    WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
    ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
    ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n")) << wm.err();
    {
      wmtest::ClientWindow probe(d, "probe", 100, 100, 200, 150, 0);
      ASSERT_TRUE(probe.ok()) << wm.err();
      EXPECT_TRUE(wmtest::key_grabbed_elsewhere(d, XK_F5, 0, probe.frame));
      // the marker after the removal proves that the removal is done
      press("F10 F9");
      ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: marker\n")) << wm.err();
      EXPECT_TRUE(wmtest::key_grabbed_elsewhere(d, XK_F5, 0, probe.frame)) << wm.err();
    }
    EXPECT_TRUE(wm.alive());
    XCloseDisplay(d);
  }
}
