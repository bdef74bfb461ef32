// Test fixture of the event tests: a private Xvfb, the built tarq with a test configuration and the pktlog module, and the packets it logged.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client_window.h"
#include "test_files.h"
#include "wm_process.h"
#include "wm_waits.h"
#include "xserver.h"

namespace events_test {

// Frames of the test configurations: borders of 5 and a title of 20.
const int left_border = 5;
const int top_border = 25;

// One packet as the pktlog module named "Log" logged it (the type's low 32 bits).
using Packet = wmtest::LoggedPacket;

class Session {
public:
  explicit Session(const std::string &config)
  {
    d = XOpenDisplay(srv.display().c_str());
    wmtest::ManagerWatch watch{d, 0};
    home.write("cfg", "Style * BorderWidth 5, HandleWidth 5\n"
                      "TitleStyle Height 20\n"
                      "Style * CascadePlacement, MoveByProgramMethod UseGravity\n" +
                          config + "Module " PKTLOG_PATH " Log\n"
                          "AddToFunc StartFunction I Echo started\n");
    wm = std::make_unique<wmtest::WmProcess>(
        std::vector<std::string>{"-f", home.path + "/cfg"},
        std::map<std::string, std::string>{{"HOME", home.path}, {"PKTLOG_FD", "2"}, {"LC_ALL", "C.UTF-8"}});
    // the start function runs while the start-up grab still swallows the pointer's input
    started_ = watch.wait_manager() != None && wm->wait_stderr("[tarq][Echo]: started\n") &&
               wm->wait_stderr("Log: started\n") && wmtest::wait_startup_complete(d);
  }
  ~Session()
  {
    if (d)
      XCloseDisplay(d);
  }
  bool started() const { return started_; }
  std::string err() { return wm->err(); }

  // The packets logged so far.
  std::vector<Packet> packets() { return wmtest::logged_packets(wm->err()); }
  // The packets of one type.
  std::vector<Packet> packets_of(unsigned long type)
  {
    std::vector<Packet> out;
    for (auto &p : packets())
      if (p.type == (type & 0xffffffffUL))
        out.push_back(p);
    return out;
  }
  // Waits until the module has logged a packet of the type whose first body word is w0 (any when 0) at least
  // count times.
  bool wait_packet(unsigned long type, unsigned long w0, int count = 1)
  {
    // extended types arrive sign-extended in the packet's type word
    unsigned long word = (type & 0x80000000UL) ? (type | ~0xffffffffUL) : type;
    char buf[64];
    snprintf(buf, sizeof(buf), "Log: pkt type=%lx ", word);
    for (int n = 1;; n++) {
      if (!wm->wait_stderr(buf, 5000, n))
        return false;
      int seen = 0;
      for (auto &p : packets_of(type))
        if (w0 == 0 || (!p.body.empty() && p.body[0] == w0))
          seen++;
      if (seen >= count)
        return true;
    }
  }

  tarq_test::XServer srv{{"-screen", "0", "800x600x24"}};
  Display *d = nullptr;
  wmtest::TempDir home;
  std::unique_ptr<wmtest::WmProcess> wm;

private:
  bool started_ = false;
};

inline void run(const std::string &cmd)
{
  int status = 0;
  tarq_test::run_capture(cmd, &status);
  EXPECT_EQ(status, 0) << cmd;
}

} // namespace events_test
