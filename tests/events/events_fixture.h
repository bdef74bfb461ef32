// Test fixture of the event tests: a private Xvfb, the built tarq with a test configuration and the pktlog module, and the packets it logged.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client_window.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

namespace events_test {

// Frames of the test configurations: borders of 5 and a title of 20.
const int left_border = 5;
const int top_border = 25;

// One packet as the pktlog module named "Log" logged it.
struct Packet {
  unsigned long type = 0;
  std::vector<unsigned long> body;
  std::string text;
};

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
    started_ = watch.wait_manager() != None && wm->wait_stderr("[tarq][Echo]: started\n") && wm->wait_stderr("Log: started\n");
  }
  ~Session()
  {
    if (d)
      XCloseDisplay(d);
  }
  bool started() const { return started_; }
  std::string err() { return wm->err(); }

  // The packets logged so far.
  std::vector<Packet> packets()
  {
    std::vector<Packet> out;
    std::istringstream in(wm->err());
    std::string line;
    const std::string head = "Log: pkt type=";
    while (std::getline(in, line)) {
      if (line.rfind(head, 0) != 0)
        continue;
      Packet p;
      p.type = strtoul(line.c_str() + head.size(), nullptr, 16);
      size_t b = line.find(" body=");
      size_t t = line.find(" text=");
      if (b != std::string::npos) {
        std::istringstream words(line.substr(b + 6, t == std::string::npos ? std::string::npos : t - b - 6));
        std::string w;
        while (words >> w)
          p.body.push_back(strtoul(w.c_str(), nullptr, 16));
      }
      if (t != std::string::npos)
        p.text = line.substr(t + 6);
      out.push_back(p);
    }
    return out;
  }
  // The packets of one type (the low 32 bits compared).
  std::vector<Packet> packets_of(unsigned long type)
  {
    std::vector<Packet> out;
    for (auto &p : packets())
      if ((p.type & 0xffffffffUL) == type)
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
