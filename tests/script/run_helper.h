// Helper of the script tests: writes a script to a file and runs the driver on it, capturing its output.
#pragma once

#include <string>
#include <vector>

struct TqsResult {
  std::string out, err;
  int status; // exit status, or -1 when the driver did not exit normally
};

// Runs "tqs-run MODE FILE ARGS..." on a file named name (in a private directory) holding text.
TqsResult run_tqs(const std::string &mode, const std::string &text, const std::vector<std::string> &args = {},
                  const std::string &name = "c.tqs");
