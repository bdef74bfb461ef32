// Helper of the script tests: writes a script to a file and runs the driver on it, capturing its output.
#include "run_helper.h"

#include "test_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

std::string read_all(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

} // namespace

TqsResult run_tqs(const std::string &mode, const std::string &text, const std::vector<std::string> &args,
                  const std::string &name)
{
  // Made once and shared by all runs of the process, so a later run with the same name overwrites
  // the script and both output files. Runs must not overlap.
  static std::string dir = tarq_test::make_temp_dir("tqs");
  tarq_test::write_file(dir + "/" + name, text);
  std::string out = dir + "/stdout", err = dir + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(126);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<const char *> argv = {TQS_RUN_PATH};
    if (!mode.empty())
      argv.push_back(mode.c_str());
    argv.push_back(name.c_str());
    for (const std::string &a : args)
      argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execv(TQS_RUN_PATH, (char **)argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffers inherited from the
    // test process.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return {read_all(out), read_all(err), WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}
