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
#include <sys/wait.h>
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

// The generator's output for those folders; current_desktop is XDG_CURRENT_DESKTOP, unset when empty, and args
// (already quoted for the shell) follow the program's name.
std::string run_generator(const std::string &data_home, const std::string &data_dirs,
                          const std::string &current_desktop = "", const std::string &args = "")
{
  int status = 0;
  std::string env = current_desktop.empty() ? "env -u XDG_CURRENT_DESKTOP " :
                                              "env XDG_CURRENT_DESKTOP='" + current_desktop + "' ";
  std::string out = tarq_test::run_capture(env + "XDG_DATA_HOME='" + data_home + "' XDG_DATA_DIRS='" + data_dirs +
                                           "' " + generator + (args.empty() ? "" : " " + args), &status);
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

// Only entries meant for this desktop, and whose program is there, are offered: the lists of desktops an entry
// is shown or not shown in are read against XDG_CURRENT_DESKTOP, "tarq" when it is unset, and a TryExec program
// that is missing or cannot run leaves the entry out. An entry that runs in a terminal runs in the terminal
// program (xterm unless --terminal names another) with its words after "-e", each quoted as one.
TEST(MenuDesktop, OffersOnlyWhatRunsOnThisDesktop)
{
  TempDir t;
  const std::string app = "[Desktop Entry]\nType=Application\n";
  t.write("not-a-program", "text\n", 0644);
  t.write("sys/applications/plain.desktop", app + "Name=Plain\nExec=plain\n");
  t.write("sys/applications/only-here.desktop", app + "Name=Only here\nExec=o\nOnlyShowIn=GNOME;tarq;\n");
  t.write("sys/applications/only-gnome.desktop", app + "Name=Only GNOME\nExec=g\nOnlyShowIn=GNOME;\n");
  t.write("sys/applications/saver.desktop",
          app + "Name=Screensaver\nExec=saver -root\nOnlyShowIn=XFCE;KDE\nNoDisplay=false\n");
  t.write("sys/applications/not-here.desktop", app + "Name=Not here\nExec=n\nNotShowIn=KDE;tarq;\n");
  t.write("sys/applications/not-kde.desktop", app + "Name=Not KDE\nExec=k\nNotShowIn=KDE;\n");
  t.write("sys/applications/semicolon.desktop", app + "Name=Semicolon\nExec=s\nOnlyShowIn=tarq\\;x;\n");
  t.write("sys/applications/try-found.desktop", app + "Name=Try found\nExec=f\nTryExec=sh\n");
  t.write("sys/applications/try-path.desktop", app + "Name=Try path\nExec=f\nTryExec=/bin/sh\n");
  t.write("sys/applications/try-missing.desktop", app + "Name=Try missing\nExec=m\nTryExec=no-such-program-here\n");
  t.write("sys/applications/try-text.desktop", app + "Name=Try text\nExec=m\nTryExec=" + t.path + "/not-a-program\n");
  t.write("sys/applications/try-dir.desktop", app + "Name=Try folder\nExec=m\nTryExec=/bin\n");
  t.write("sys/applications/hidden.desktop", app + "Name=Hidden\nExec=h\nHidden=true\n");
  t.write("sys/applications/nodisplay.desktop", app + "Name=No display\nExec=h\nNoDisplay=true\n");
  t.write("sys/applications/masked.desktop", app + "Name=Masked\nExec=h\n");
  t.write("home/applications/masked.desktop", app + "Name=Masked\nExec=h\nHidden=true\n");
  t.write("sys/applications/vim.desktop", app + "Name=Vim\nExec=vim -p %F\nTerminal=true\n");
  t.write("sys/applications/top.desktop", app + "Name=Top\nExec=top\nTerminal=false\n");

  const std::string home = t.path + "/home", sys = t.path + "/sys";
  struct Case {
    const char *what, *current_desktop, *args, *menu, *items;
  } cases[] = {
    {"this desktop by its own name", "", "", "TarqMenu",
     "+ \"Not KDE\" Exec exec 'k'\n"
     "+ \"Only here\" Exec exec 'o'\n"
     "+ \"Plain\" Exec exec 'plain'\n"
     "+ \"Top\" Exec exec 'top'\n"
     "+ \"Try found\" Exec exec 'f'\n"
     "+ \"Try path\" Exec exec 'f'\n"
     "+ \"Vim\" Exec exec 'xterm' '-e' 'vim' '-p'\n"},
    {"a desktop of two names", "KDE:GNOME", "", "TarqMenu",
     "+ \"Only GNOME\" Exec exec 'g'\n"
     "+ \"Only here\" Exec exec 'o'\n"
     "+ \"Plain\" Exec exec 'plain'\n"
     "+ \"Screensaver\" Exec exec 'saver' '-root'\n"
     "+ \"Top\" Exec exec 'top'\n"
     "+ \"Try found\" Exec exec 'f'\n"
     "+ \"Try path\" Exec exec 'f'\n"
     "+ \"Vim\" Exec exec 'xterm' '-e' 'vim' '-p'\n"},
    {"a name with a semicolon", "tarq;x", "", "TarqMenu",
     "+ \"Not here\" Exec exec 'n'\n"
     "+ \"Not KDE\" Exec exec 'k'\n"
     "+ \"Plain\" Exec exec 'plain'\n"
     "+ \"Semicolon\" Exec exec 's'\n"
     "+ \"Top\" Exec exec 'top'\n"
     "+ \"Try found\" Exec exec 'f'\n"
     "+ \"Try path\" Exec exec 'f'\n"
     "+ \"Vim\" Exec exec 'xterm' '-e' 'vim' '-p'\n"},
    {"another terminal", "", "XMenu --terminal 'my term; $x'", "XMenu",
     "+ \"Not KDE\" Exec exec 'k'\n"
     "+ \"Only here\" Exec exec 'o'\n"
     "+ \"Plain\" Exec exec 'plain'\n"
     "+ \"Top\" Exec exec 'top'\n"
     "+ \"Try found\" Exec exec 'f'\n"
     "+ \"Try path\" Exec exec 'f'\n"
     "+ \"Vim\" Exec exec 'my term; $$x' '-e' 'vim' '-p'\n"},
  };
  for (const Case &c : cases) {
    std::string m = c.menu;
    EXPECT_EQ(run_generator(home, sys, c.current_desktop, c.args),
              "DestroyMenu recreate \"" + m + "\"\nAddToMenu \"" + m + "\" \"Desktop Menu\" Title\n" + c.items)
      << c.what;
  }
}

// --help and -h print the usage and no menu; an unknown option is refused with the usage on standard error,
// and nothing reaches standard output, which the window manager reads as commands.
TEST(MenuDesktop, UsageAndBadOptions)
{
  for (const char *opt : {"--help", "-h"}) {
    int status = -1;
    std::string out = tarq_test::run_capture(generator + " " + opt + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << opt;
    EXPECT_EQ(out.rfind("Usage: tarq-menu-desktop [--terminal PROGRAM] [MENU]\n", 0), 0u) << opt << out;
    EXPECT_EQ(out.find("AddToMenu"), std::string::npos) << opt << out;
  }
  for (const char *bad : {"--bogus", "--terminal", "A B"}) {
    int status = -1;
    std::string out = tarq_test::run_capture(generator + " " + bad + " 2>&1 >/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad << " " << status;
    EXPECT_NE(out.find("Usage: tarq-menu-desktop"), std::string::npos) << bad << out;
    EXPECT_EQ(tarq_test::run_capture(generator + " " + bad + " 2>/dev/null"), "") << bad;
  }
}
