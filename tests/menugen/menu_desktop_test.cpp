// Tests of the desktop-menu generator: the lines it prints read back through the tokeniser and the shell as written.
#include <gtest/gtest.h>

#include "test_files.h"
#include "xserver.h"

#include "Parse.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using tarq_test::lines_of;

namespace {

const std::string generator = std::string(TARQ_BUILD_DIR) + "/bin/tarq-menu-desktop";

struct TempDir {
  std::string path;
  TempDir()
  {
    char tmpl[] = "/tmp/menugen-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { tarq_test::run_capture("rm -rf '" + path + "'"); }
  void write(const std::string &rel, const std::string &text, mode_t mode = 0644) const
  {
    std::string full = path + "/" + rel;
    tarq_test::run_capture("mkdir -p \"$(dirname '" + full + "')\"");
    std::ofstream(full) << text;
    chmod(full.c_str(), mode);
  }
  bool exists(const std::string &rel) const { return access((path + "/" + rel).c_str(), F_OK) == 0; }
  std::string read(const std::string &rel) const
  {
    std::ifstream f(path + "/" + rel);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

std::string run_generator(const std::string &data_home, const std::string &data_dirs)
{
  int status = 0;
  std::string out = tarq_test::run_capture("XDG_DATA_HOME='" + data_home + "' XDG_DATA_DIRS='" + data_dirs + "' " +
                                           generator, &status);
  EXPECT_EQ(status, 0);
  return out;
}

// The window manager expands a command line once when it reads it; "$$" is its
// escape for a plain "$", and the generator writes no other "$".
std::string as_read_by_wm(const std::string &line)
{
  std::string out;
  for (size_t i = 0; i < line.size(); i++) {
    out += line[i];
    if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '$')
      i++;
  }
  return out;
}

} // namespace

// A desktop entry written to break out of its label and its command: the label
// comes back as one token holding the whole name, and the shell runs exactly
// the entry's program with exactly its words.
TEST(MenuDesktop, HostileEntryCannotInjectCommands)
{
  TempDir t;
  t.write("rec", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/record\"\n", 0755);
  t.write("home/applications/evil.desktop",
          "[Desktop Entry]\n"
          "Type=Application\n"
          "Name=Evil\" Quit \"x&*%$[w.name]\\\\ \\ttab\\nnext\n"
          "Exec=" + t.path + "/rec \"a b\" 'x;touch pwned1' $HOME `touch pwned2` $(touch pwned3) %U "
          "\"q\\\\\"uo\\\\$te\" 50%% ;touch pwned4\n");

  std::vector<std::string> lines = lines_of(run_generator(t.path + "/home", t.path + "/none"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "DestroyMenu recreate \"TarqMenu\"");
  EXPECT_EQ(lines[1], "AddToMenu \"TarqMenu\" \"Desktop Menu\" Title");
  std::string item = as_read_by_wm(lines[2]);
  ASSERT_EQ(item.rfind("+ ", 0), 0u) << item;

  char *label = nullptr;
  char *rest = GetNextToken(item.c_str() + 2, &label);
  ASSERT_NE(label, nullptr);
  // The menu markers are doubled so that the menu shows them as they are;
  // the tab and the newline became blanks.
  EXPECT_STREQ(label, "Evil\" Quit \"x&&**%%$[w.name]\\  tab next");
  free(label);
  ASSERT_EQ(std::string(rest).rfind("Exec ", 0), 0u) << rest;

  int status = 0;
  std::string command = std::string(rest).substr(5);
  setenv("TARQ_CMD", command.c_str(), 1);
  tarq_test::run_capture("cd '" + t.path + "' && /bin/sh -c \"$TARQ_CMD\"", &status);
  unsetenv("TARQ_CMD");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.read("record"), "a b\n'x;touch\npwned1'\n$HOME\n`touch\npwned2`\n$(touch\npwned3)\nq\"uo$te\n50%\n"
                              ";touch\npwned4\n");
  for (const char *f : {"pwned1", "pwned2", "pwned3", "pwned4"})
    EXPECT_FALSE(t.exists(f)) << f;
}

// Where entries are found, which ones are shown, and in what order.
TEST(MenuDesktop, SearchOrderFiltersAndSorting)
{
  TempDir t;
  const std::string app = "[Desktop Entry]\nType=Application\n";
  t.write("home/applications/same.desktop", app + "Name=User copy\nExec=user-prog\n");
  t.write("sys1/applications/same.desktop", app + "Name=System copy\nExec=sys-prog\n");
  t.write("sys1/applications/kde/sub.desktop", app + "Name=beta\nExec=beta --flag %f\n");
  t.write("sys2/applications/alpha.desktop", app + "Name = Alpha\nExec = alpha\n[Desktop Action new]\nName=Other\n");
  t.write("sys2/applications/hidden.desktop", app + "Name=Hidden\nExec=h\nHidden=true\n");
  t.write("sys2/applications/nodisplay.desktop", app + "Name=NoDisplay\nExec=n\nNoDisplay=true\n");
  t.write("sys2/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=http://x\n");
  t.write("sys2/applications/noexec.desktop", app + "Name=No command\n");
  t.write("sys2/applications/newline.desktop", app + "Name=Two lines\nExec=prog \"a\\nb\"\n");
  t.write("sys2/applications/unclosed.desktop", app + "Name=Unclosed\nExec=prog \"a b\n");
  t.write("sys2/applications/notes.txt", app + "Name=Not an entry\nExec=x\n");

  std::vector<std::string> lines = lines_of(run_generator(t.path + "/home", t.path + "/sys1:" + t.path + "/sys2"));
  std::vector<std::string> expected = {
    "DestroyMenu recreate \"TarqMenu\"",
    "AddToMenu \"TarqMenu\" \"Desktop Menu\" Title",
    "+ \"Alpha\" Exec exec 'alpha'",
    "+ \"beta\" Exec exec 'beta' '--flag'",
    "+ \"User copy\" Exec exec 'user-prog'",
  };
  EXPECT_EQ(lines, expected);
}
