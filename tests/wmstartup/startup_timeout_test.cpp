// Black-box run of the built tarq: a command-line module that never finishes holds start-up for 42 quiet seconds.
#include <gtest/gtest.h>

#include "wm_process.h"
#include "xserver.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>

using tarq_test::XServer;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

TEST(WmStartup, CommandLineModuleHoldsStartupFor42Seconds)
{
  XServer srv;
  TempDir home;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  const std::string module = std::string(TARQ_BUILD_DIR) + "/tests/wmstartup/idle_module";
  // Timed from before the start: tarq's own count begins later, so a slow machine cannot make the hold look short.
  auto t0 = std::chrono::steady_clock::now();
  WmProcess wm({"-c", "Echo configuring", "-c", "AddToFunc StartFunction I Echo started", "-c", "Module " + module},
               {{"HOME", home.path}});
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();

  // The configuration runs under the start-up grab with the watch cursor, which holds while the module lives.
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: configuring\n")) << wm.err();
  // The line that comes just before the module's start, seen no earlier than it is printed: a hold timed from
  // here is not made longer by a start-up that a busy machine slows down.
  auto t1 = std::chrono::steady_clock::now();
  EXPECT_TRUE(wmtest::pointer_grabbed_elsewhere(d));
  ASSERT_TRUE(wm.wait_stderr("[tarq][My_XNextEvent]: <<ERROR>> Some command line modules have not quit, Starting "
                             "up after timeout.\n",
                             60000))
    << wm.err();
  auto t2 = std::chrono::steady_clock::now();
  EXPECT_GE(std::chrono::duration<double>(t2 - t0).count(), 42.0);
  EXPECT_LT(std::chrono::duration<double>(t2 - t1).count(), 50.0);
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n")) << wm.err();
  // The grab goes right after the start functions.
  EXPECT_TRUE(wmtest::wait_pointer_free(d));
  EXPECT_TRUE(wm.alive());
  XCloseDisplay(d);
}
