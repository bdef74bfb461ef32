// Desktop-menu generator: prints tarq menu lines for the installed desktop entries, every text quoted.
//
// The output is read by the window manager (PipeRead) as command lines, and the
// command of each item is later handed to /bin/sh by Exec. Desktop entries come
// from any package or user, so nothing in them may reach either reader as syntax:
// - a label is written as one double-quoted token for the window manager's
//   tokeniser (backslash before '"' and '\'), with the menu markers '&', '*' and
//   '%' doubled so they stay literal, control characters turned into blanks, and
//   '$' doubled because the line is expanded once when it is read;
// - a command is the entry's Exec line split into words by the desktop-entry
//   rules, each word written in single quotes for the shell (a quote inside as
//   '\''), with '$' doubled for the same expansion; an entry whose words hold
//   control characters is left out, since a command line cannot carry them.
// A terminal entry's words follow the terminal program and its "-e", quoted the
// same way. Only entries meant for this desktop are printed: an entry that is
// hidden, not to be displayed, shown only in other desktops or not in this one,
// or whose TryExec program is not installed, is left out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
  std::string name;
  std::vector<std::string> argv;
};

bool has_control(const std::string &s)
{
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f)
      return true;
  return false;
}

// The string escapes of a desktop-entry value: \s \n \t \r \\.
std::string unescape_value(const std::string &v)
{
  std::string out;
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i] != '\\' || i + 1 >= v.size()) {
      out += v[i];
      continue;
    }
    char c = v[++i];
    switch (c) {
    case 's': out += ' '; break;
    case 'n': out += '\n'; break;
    case 't': out += '\t'; break;
    case 'r': out += '\r'; break;
    case '\\': out += '\\'; break;
    default: out += '\\'; out += c; break;
    }
  }
  return out;
}

// Splits an Exec value into words: blanks separate, double quotes group with
// \" \` \$ \\ as escapes inside; field codes (%f, %U, ...) are removed and %% is
// a percent sign. Returns false for a line that cannot be read (unclosed quote).
bool split_exec(const std::string &exec, std::vector<std::string> &words)
{
  words.clear();
  size_t i = 0, n = exec.size();
  while (i < n) {
    while (i < n && (exec[i] == ' ' || exec[i] == '\t'))
      i++;
    if (i >= n)
      break;
    std::string w;
    bool had_field_code = false;
    bool quoted = false;
    while (i < n && !(exec[i] == ' ' || exec[i] == '\t')) {
      char c = exec[i];
      if (c == '"') {
        quoted = true;
        i++;
        while (i < n && exec[i] != '"') {
          if (exec[i] == '\\' && i + 1 < n && strchr("\"`$\\", exec[i + 1]))
            i++;
          w += exec[i++];
        }
        if (i >= n)
          return false;
        i++;
      } else if (c == '%' && i + 1 < n) {
        if (exec[i + 1] == '%')
          w += '%';
        else
          had_field_code = true;
        i += 2;
      } else {
        w += c;
        i++;
      }
    }
    if (w.empty() && had_field_code && !quoted)
      continue;
    words.push_back(w);
  }
  return !words.empty();
}

// What decides which entries are printed and how a terminal entry runs.
struct Settings {
  std::vector<std::string> desktops; // the names this desktop goes by
  std::string terminal = "xterm";
};

// The items of a desktop-entry list value: separated by ';' (a last one may end
// the value), "\;" standing for a semicolon inside an item.
std::vector<std::string> split_list(const std::string &v)
{
  std::vector<std::string> items;
  std::string cur;
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == ';') {
      cur += ';';
      i++;
    } else if (v[i] == ';') {
      items.push_back(unescape_value(cur));
      cur.clear();
    } else {
      cur += v[i];
    }
  }
  if (!cur.empty())
    items.push_back(unescape_value(cur));
  return items;
}

// The non-empty items of a colon-separated list (a search path, XDG_CURRENT_DESKTOP).
std::vector<std::string> split_colons(const std::string &list)
{
  std::vector<std::string> items;
  size_t s = 0;
  while (s <= list.size()) {
    size_t c = list.find(':', s);
    if (c == std::string::npos)
      c = list.size();
    if (c > s)
      items.push_back(list.substr(s, c - s));
    s = c + 1;
  }
  return items;
}

bool names_this_desktop(const std::vector<std::string> &list, const Settings &s)
{
  for (auto &item : list)
    if (std::find(s.desktops.begin(), s.desktops.end(), item) != s.desktops.end())
      return true;
  return false;
}

// Whether the program a TryExec value names is installed: a path must be an
// executable file, a bare name one in a folder of PATH.
bool program_exists(const std::string &prog)
{
  auto executable = [](const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
  };
  if (prog.find('/') != std::string::npos)
    return executable(prog);
  const char *path = getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t s = 0;
  while (s <= list.size()) {
    size_t c = list.find(':', s);
    if (c == std::string::npos)
      c = list.size();
    std::string dir = (c > s) ? list.substr(s, c - s) : ".";
    if (executable(dir + "/" + prog))
      return true;
    s = c + 1;
  }
  return false;
}

// Reads one desktop entry; false when it is not an application to offer here.
bool read_entry(const std::string &path, const Settings &s, Entry &e)
{
  FILE *f = fopen(path.c_str(), "r");
  if (!f)
    return false;
  std::map<std::string, std::string> keys;
  bool in_main = false;
  char *line = nullptr;
  size_t cap = 0;
  ssize_t len;
  while ((len = getline(&line, &cap, f)) >= 0) {
    std::string l(line, len);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
      l.pop_back();
    if (l.empty() || l[0] == '#')
      continue;
    if (l[0] == '[') {
      in_main = (l == "[Desktop Entry]");
      continue;
    }
    if (!in_main)
      continue;
    size_t eq = l.find('=');
    if (eq == std::string::npos)
      continue;
    std::string k = l.substr(0, eq), v = l.substr(eq + 1);
    while (!k.empty() && k.back() == ' ')
      k.pop_back();
    size_t b = v.find_first_not_of(' ');
    v = (b == std::string::npos) ? "" : v.substr(b);
    if (!keys.count(k))
      keys[k] = v;
  }
  free(line);
  fclose(f);
  if (keys["Type"] != "Application" || keys["NoDisplay"] == "true" || keys["Hidden"] == "true")
    return false;
  if (keys.count("OnlyShowIn") && !names_this_desktop(split_list(keys["OnlyShowIn"]), s))
    return false;
  if (keys.count("NotShowIn") && names_this_desktop(split_list(keys["NotShowIn"]), s))
    return false;
  if (!keys["TryExec"].empty() && !program_exists(unescape_value(keys["TryExec"])))
    return false;
  e.name = unescape_value(keys["Name"]);
  if (e.name.empty() || !split_exec(unescape_value(keys["Exec"]), e.argv))
    return false;
  if (keys["Terminal"] == "true") {
    e.argv.insert(e.argv.begin(), {s.terminal, "-e"});
  }
  for (auto &w : e.argv)
    if (has_control(w))
      return false;
  return true;
}

// Collects the entries of dir (recursively); the desktop-file id is the path
// below the applications folder with '/' turned into '-'. An id seen before, in
// a directory earlier in the search list, hides later ones.
void scan_dir(const std::string &dir, const std::string &prefix, std::map<std::string, std::string> &ids)
{
  DIR *d = opendir(dir.c_str());
  if (!d)
    return;
  std::vector<std::string> names;
  while (struct dirent *de = readdir(d))
    if (de->d_name[0] != '.')
      names.push_back(de->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (auto &nm : names) {
    std::string p = dir + "/" + nm;
    struct stat st;
    if (stat(p.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      scan_dir(p, prefix + nm + "-", ids);
    else if (nm.size() > 8 && nm.compare(nm.size() - 8, 8, ".desktop") == 0)
      ids.emplace(prefix + nm, p);
  }
}

std::vector<std::string> data_dirs()
{
  std::vector<std::string> dirs;
  const char *home = getenv("XDG_DATA_HOME");
  if (home && *home)
    dirs.push_back(home);
  else if (getenv("HOME"))
    dirs.push_back(std::string(getenv("HOME")) + "/.local/share");
  const char *sys = getenv("XDG_DATA_DIRS");
  for (auto &dir : split_colons((sys && *sys) ? sys : "/usr/local/share:/usr/share"))
    dirs.push_back(dir);
  return dirs;
}

// A text as one double-quoted token of the window manager's tokeniser, with
// '$' doubled for the expansion of the line.
std::string wm_token(const std::string &s)
{
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\')
      out += '\\';
    if (c == '$')
      out += '$';
    out += c;
  }
  return out + "\"";
}

// A menu label: control characters become blanks (a tab would start a new
// label column), and the picture, mini-icon and hotkey markers are doubled.
std::string menu_label(const std::string &name)
{
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      out += ' ';
      continue;
    }
    if (c == '&' || c == '*' || c == '%')
      out += (char)c;
    out += (char)c;
  }
  return out;
}

// One word for /bin/sh in single quotes, '$' doubled for the line's expansion.
std::string sh_word(const std::string &s)
{
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else if (c == '$')
      out += "$$";
    else
      out += c;
  }
  return out + "'";
}

void usage(FILE *to)
{
  fputs("Usage: tarq-menu-desktop [--terminal PROGRAM] [MENU]\n"
        "Print the tarq commands that make the menu MENU (TarqMenu by default) from the\n"
        "desktop entries in the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.\n"
        "\n"
        "  --terminal PROGRAM  run the entries that need a terminal in PROGRAM -e (xterm by default)\n"
        "  -h, --help          print this text\n"
        "\n"
        "Entries that are hidden, shown only in other desktops or not in this one, or whose\n"
        "TryExec program is missing, are left out; this desktop's names are those of\n"
        "$XDG_CURRENT_DESKTOP, or \"tarq\" when it is unset.\n",
        to);
}

} // namespace

int main(int argc, char **argv)
{
  const char *menu = "TarqMenu";
  bool have_menu = false;
  Settings settings;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      usage(stdout);
      return 0;
    }
    if (a == "--terminal" && i + 1 < argc && argv[i + 1][0] != '\0') {
      settings.terminal = argv[++i];
    } else if (a.rfind("--terminal=", 0) == 0 && a.size() > 11) {
      settings.terminal = a.substr(11);
    } else if (a[0] == '-' || have_menu) {
      // Nothing reaches standard output here: it is read as commands.
      fprintf(stderr, "tarq-menu-desktop: %s: %s\n", a[0] == '-' ? "unknown option or missing argument" :
              "more than one menu name", a.c_str());
      usage(stderr);
      return 2;
    } else {
      menu = argv[i];
      have_menu = true;
    }
  }
  const char *current = getenv("XDG_CURRENT_DESKTOP");
  if (current && *current)
    settings.desktops = split_colons(current);
  if (settings.desktops.empty())
    settings.desktops.push_back("tarq");

  std::map<std::string, std::string> ids;
  for (auto &d : data_dirs())
    scan_dir(d + "/applications", "", ids);

  std::vector<Entry> entries;
  for (auto &[id, path] : ids) {
    Entry e;
    if (read_entry(path, settings, e))
      entries.push_back(std::move(e));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });

  std::string m = wm_token(menu);
  printf("DestroyMenu recreate %s\n", m.c_str());
  printf("AddToMenu %s \"Desktop Menu\" Title\n", m.c_str());
  for (auto &e : entries) {
    std::string cmd = "exec";
    for (auto &w : e.argv) {
      cmd += ' ';
      cmd += sh_word(w);
    }
    printf("+ %s Exec %s\n", wm_token(menu_label(e.name)).c_str(), cmd.c_str());
  }
  return 0;
}
