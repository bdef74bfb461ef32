// Tests of the installed manual pages: one for every installed program, found by man, formatted without a warning.
#include <gtest/gtest.h>

#include "test_files.h"
#include "xserver.h"

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string prefix = MANPAGES_PREFIX;
const std::string mandir = prefix + "/share/man";

// The names in a directory, without "." and "..".
std::set<std::string> names_in(const std::string &dir)
{
  std::set<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr)
    return names;
  while (struct dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..")
      names.insert(name);
  }
  closedir(d);
  return names;
}

// Every program a user may run: the installed bin folder and the module folder (with the modules' other names).
std::set<std::string> installed_programs()
{
  std::set<std::string> programs;
  for (const std::string &dir : {prefix + "/bin", std::string(MANPAGES_MODULEDIR)})
    for (const std::string &name : names_in(dir))
      if (access((dir + "/" + name).c_str(), X_OK) == 0)
        programs.insert(name);
  return programs;
}

std::string read_file(const std::string &path)
{
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string sh_quoted(const std::string &s) { return "'" + s + "'"; }

TEST(ManPages, EveryInstalledProgramHasAPageThatManFinds)
{
  std::set<std::string> programs = installed_programs();
  // the window manager, the stand-alone tools and the modules are all there
  for (const char *name : {"tarq", "tarq-root", "TarqCommand", "TarqPager", "TarqConsoleC", "TarqTile"})
    EXPECT_TRUE(programs.count(name)) << name << " is not installed in " << prefix;
  for (const std::string &name : programs) {
    std::string page = "man1/" + name + ".1";
    std::string text = read_file(mandir + "/" + page);
    EXPECT_FALSE(text.empty()) << "no page " << page << " for the installed program " << name;
    // and the sources have it, so that a page left in the prefix by an earlier install does not count
    EXPECT_EQ(access((std::string(TARQ_SOURCE_DIR) + "/docs/man/" + name + ".1").c_str(), R_OK), 0)
        << "docs/man/" << name << ".1 is missing for the installed program " << name;
    // a program under a second name has a page that stands for its first one's, and man shows that
    if (text.rfind(".so ", 0) == 0)
      page = text.substr(4, text.find('\n') - 4);
    int status = 0;
    std::string found =
        tarq_test::run_capture("man -M " + sh_quoted(mandir) + " -w " + sh_quoted(name) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "man finds no page for the installed program " << name << ": " << found;
    EXPECT_EQ(found, mandir + "/" + page + "\n") << name;
  }
  // and no page stands for a program that is not installed
  for (const std::string &page : names_in(mandir + "/man1")) {
    ASSERT_GT(page.size(), 2u);
    EXPECT_EQ(page.substr(page.size() - 2), ".1") << page;
    EXPECT_TRUE(programs.count(page.substr(0, page.size() - 2))) << page << " names no installed program";
  }
}

TEST(ManPages, EachPageFormatsWithoutAWarning)
{
  std::set<std::string> pages = names_in(mandir + "/man1");
  ASSERT_FALSE(pages.empty()) << "no page installed in " << mandir << "/man1";
  for (const std::string &page : pages) {
    int status = 0;
    // from the top of the manual folder, where a page that stands for another (".so man1/...") finds it
    std::string out = tarq_test::run_capture("cd " + sh_quoted(mandir) + " && groff -man -Tutf8 -ww -z " +
                                                 sh_quoted("man1/" + page) + " 2>&1",
                                             &status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(out, "") << page;
    // man itself reads it at the width of a terminal, with every warning of the formatter
    out = tarq_test::run_capture("cd " + sh_quoted(mandir) + " && MANWIDTH=80 man --warnings=w -l " +
                                     sh_quoted("man1/" + page) + " 2>&1 >/dev/null",
                                 &status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(out, "") << page;
  }
}

// Every option of the window manager's own help is in its page, in every form the help names.
TEST(ManPages, TheWindowManagersPageNamesEveryOptionOfItsHelp)
{
  std::string userdir = tarq_test::make_temp_dir("manpages");
  int status = 0;
  std::string help =
      tarq_test::run_capture("TARQ_USERDIR=" + sh_quoted(userdir) + " " + sh_quoted(prefix + "/bin/tarq") + " -h 2>&1", &status);
  ASSERT_EQ(status, 0) << help;
  std::string page = read_file(mandir + "/man1/tarq.1");
  ASSERT_FALSE(page.empty());
  int options = 0;
  for (const std::string &line : tarq_test::lines_of(help)) {
    if (line.rfind(" -", 0) != 0)
      continue;
    // " -h, -?:       print this help message": the forms before the colon, each up to its blank
    std::string forms = line.substr(1, line.find(':') - 1);
    std::istringstream words(forms);
    std::string form;
    while (words >> form) {
      if (form.back() == ',')
        form.pop_back();
      if (form[0] != '-')
        continue;
      options++;
      std::string roff = "\\" + form;
      EXPECT_NE(page.find(roff), std::string::npos) << "tarq(1) does not name " << form;
    }
  }
  EXPECT_GE(options, 17);
}

} // namespace
