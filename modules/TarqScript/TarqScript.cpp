// The script module: start-up, main loop, main window, event dispatch, messages between scripts and commands.
#include "TarqScript.h"

#include "Instructions.h"

#include "Bindings.h"
#include "ColorUtils.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Graphics.h"
#include "Module.h"
#include "Parse.h"
#include "Picture.h"
#include "PropertyBatch.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "PictureImageLoader.h"
#include "Strings.h"
#include "TEvent.h"
#include "TGettext.h"
#include "TRender.h"
#include "TScreen.h"
#include "XError.h"
#include "safemalloc.h"
#include "tarqsys.h"
#include "tsm.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef TARQ_DATADIR
#define TARQ_DATADIR "/usr/local/share/tarq"
#endif

Display *dpy;
int screen;
X11base *x11base;
XObj *tabxobj[1000];
int nbwidgets;
char *ScriptBaseName;
char *ModuleName;
char *imagePath;
unsigned long ref;
int fd[2];
Atom propriete, wm_del_win;
char *Scrapt;
Binding *BindingsList;
TlocaleWinString *TwinString;
KeySym shift_tab_ks;

namespace {

int x_fd;
char *ScriptPath;
char *LastString;
int is_dead_pipe;
int shutting_down;
int quit_in_shutdown;
int display_open;
Window name_holder; // keeps the chosen selection name taken until the main window owns it

// The outgoing message queue: texts waiting until their receiver asks for them.
struct TypeName {
  char *Msg;
  char *R;
};
struct TypeBuffSend {
  int NbMsg;
  TypeName TabMsg[40];
} BuffSend;

XObj *widget_of(int id)
{
  if (id < 1 || id > 1000 || TabIdObj[id] < 0 || TabIdObj[id] >= nbwidgets)
    return nullptr;
  return tabxobj[TabIdObj[id]];
}

void set_wm_name(const char *text)
{
  XChangeProperty(dpy, x11base->win, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char *)text,
                  (int)strlen(text));
}

// ---- Services for the interpreter.

int host_alloc_colorset(int n)
{
  return UseColorset(n) >= 0;
}
void host_gettext_init(void) { TGettextInit("TarqScript", "/usr/local/share/locale", "TarqScript"); }
void host_set_locale_path(const char *path) { TGettextSetLocalePath(path); }
const char *host_gettext(const char *text) { return TGettext((char *)text); }

int host_widget_value(int id, int which, int *value)
{
  XObj *o = widget_of(id);
  if (!o)
    return 0;
  *value = which == 0 ? o->value : which == 1 ? o->value2 : o->value3;
  return 1;
}

int host_widget_title(int id, const char **title)
{
  XObj *o = widget_of(id);
  if (!o)
    return 0;
  *title = o->title;
  return 1;
}

int host_widget_colour(int id, int entry, unsigned char rgb[3])
{
  XObj *o = widget_of(id);
  if (!o)
    return 0;
  XColor c;
  c.pixel = o->TabColor[entry];
  XQueryColor(dpy, Pcmap, &c);
  rgb[0] = c.red >> 8;
  rgb[1] = c.green >> 8;
  rgb[2] = c.blue >> 8;
  return 1;
}

const char *host_script_argument(int n) { return n >= 0 && n < 20 ? x11base->TabArg[n] : nullptr; }
const char *host_last_string(void) { return LastString; }
int host_step(void) { return !quit_in_shutdown; }

// ---- Commands.

// Decodes the arguments of a command in order.
struct Args {
  std::vector<char *> v;
  Args(int NbArg, int64_t *TabArg, int max = 1000)
  {
    for (int i = 0; i < NbArg && (int)v.size() < max; i++)
      v.push_back(CalcArg(TabArg, &i));
  }
  ~Args()
  {
    for (char *s : v)
      free(s);
  }
  const char *operator[](size_t i) const { return i < v.size() ? v[i] : ""; }
  int num(size_t i) const { return ScriptNumber((*this)[i]); }
};

// The widget a command names, or null with the warning.
XObj *command_widget(const char *command, const Args &a)
{
  XObj *o = widget_of(a.num(0));
  if (!o)
    fprintf(stderr, "[%s][%s]: <<WARNING>> Widget %d doesn't exist\n", ScriptName, command, a.num(0));
  return o;
}

void redraw(XObj *o, int clear)
{
  if (clear && o->TypeWidget != KIND_SWALLOWEXEC)
    XClearWindow(dpy, o->win);
  o->DrawObj(o, nullptr);
}

void replace_text(char **place, const char *text)
{
  free(*place);
  *place = safestrdup(text);
}

void send_frame(const std::string &text);
long long now_us(void);

void Exec(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  std::string text;
  for (char *s : a.v)
    text += s;
  if (text.size() > 998) {
    fprintf(stderr, "[%s][Do]: too long command %i chars max 998\n", ScriptName, (int)text.size());
    return;
  }
  send_frame(text);
}

void HideObj(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("HideWidget", a)) {
    o->flags[0] = 1;
    XUnmapWindow(dpy, o->win);
  }
}

void ShowObj(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ShowWidget", a)) {
    o->flags[0] = 0;
    XMapWindow(dpy, o->win);
    o->DrawObj(o, nullptr);
  }
}

void ChangeValue(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeValue", a)) {
    o->value = a.num(1);
    redraw(o, 1);
  }
}

void ChangePos(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangePosition", a)) {
    o->x = a.num(1);
    o->y = a.num(2);
    XMoveWindow(dpy, o->win, o->x, o->y);
  }
}

void ChangeSize(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeSize", a)) {
    // The server refuses empty windows: the smallest size is 1.
    o->width = a.num(1) < 1 ? 1 : a.num(1);
    o->height = a.num(2) < 1 ? 1 : a.num(2);
    XResizeWindow(dpy, o->win, o->width, o->height);
    o->DrawObj(o, nullptr);
  }
}

void ChangeIcon(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeIcon", a)) {
    replace_text(&o->icon, a[1]);
    LoadIcon(o);
    redraw(o, 1);
  }
}

void ChangeTitle(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeTitle", a)) {
    replace_text(&o->title, a[1]);
    redraw(o, 1);
  }
}

void ChangeLocaleTitle(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeLocaleTitle", a)) {
    replace_text(&o->title, TGettext((char *)a[1]));
    redraw(o, 1);
  }
}

void ChangeFont(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeFont", a)) {
    replace_text(&o->font, a[1]);
    TlocaleFont *f = TlocaleLoadFont(dpy, o->font, (char *)ScriptName);
    if (f) {
      if (o->Ffont)
        TlocaleUnloadFont(dpy, o->Ffont);
      o->Ffont = f;
      if (f->font)
        XSetFont(dpy, o->gc, f->font->fid);
    } else {
      fprintf(stderr, "[%s][ChangeFont]: Couldn't load font %s\n", ScriptName, o->font);
    }
    redraw(o, 1);
  }
}

// Leaves the colorset for the widget's own colour names; entry is the colour the command just changed.
void own_colours(XObj *o, int entry)
{
  if (o->colorset >= 0) {
    const char *names[4] = {o->backcolor, o->forecolor, o->shadcolor, o->hilicolor};
    for (int i = 0; i < 4; i++)
      if (i != entry)
        o->TabColor[i] = GetColor(names[i]);
  }
  o->colorset = -1;
}

void ChangeForeColor(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeForeColor", a)) {
    if (o->colorset < 0)
      PictureFreeColors(dpy, Pcmap, &o->TabColor[1], 1, 0, True);
    replace_text(&o->forecolor, a[1]);
    o->TabColor[1] = GetColor(o->forecolor);
    own_colours(o, 1);
    redraw(o, 1);
  }
}

void ChangeBackColor(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeBackColor", a)) {
    if (o->colorset < 0)
      PictureFreeColors(dpy, Pcmap, &o->TabColor[0], 1, 0, True);
    replace_text(&o->backcolor, a[1]);
    o->TabColor[0] = GetColor(o->backcolor);
    own_colours(o, 0);
    if (o->TypeWidget != KIND_SWALLOWEXEC)
      XSetWindowBackground(dpy, o->win, o->TabColor[0]);
    redraw(o, 1);
  }
}

void SendSign(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("SendSignal", a))
    SendMsg(o, a.num(1));
}

void Quit(int, int64_t *)
{
  // Inside the QuitFunc block of the shut-down, Quit ends that block; the shut-down goes on.
  if (shutting_down) {
    quit_in_shutdown = 1;
    return;
  }
  exit(0);
}

void MyWarpPointer(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("WarpPointer", a))
    XWarpPointer(dpy, None, o->win, 0, 0, 0, 0, o->width / 2, o->height + 10);
}

void ChangeValueMax(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeMaxValue", a)) {
    o->value3 = a.num(1);
    if (o->value > o->value3) {
      o->value = o->value3;
      redraw(o, 1);
    }
  }
}

void ChangeValueMin(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  if (XObj *o = command_widget("ChangeMinValue", a)) {
    o->value2 = a.num(1);
    if (o->value < o->value2) {
      o->value = o->value2;
      redraw(o, 1);
    }
  }
}

void take_colorset(unsigned long *TabColor, int cs)
{
  TabColor[1] = Colorset[cs].fg;
  TabColor[0] = Colorset[cs].bg;
  TabColor[3] = Colorset[cs].hilite;
  TabColor[2] = Colorset[cs].shadow;
}

void ChangeColorset(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  int id = a.num(0), cs = a.num(1);
  // A number the colorset table refuses counts as none.
  int valid = host_alloc_colorset(cs);
  if (id == 0) {
    if (x11base->colorset < 0)
      PictureFreeColors(dpy, Pcmap, x11base->TabColor, 4, 0, True);
    x11base->colorset = valid ? cs : -1;
    if (!valid)
      return;
    take_colorset(x11base->TabColor, cs);
    SetWindowBackground(dpy, x11base->win, x11base->size.width, x11base->size.height, &Colorset[cs], Pdepth,
                        x11base->gc, True);
    return;
  }
  XObj *o = command_widget("ChangeColorset", a);
  if (!o || !valid)
    return;
  if (o->colorset < 0)
    PictureFreeColors(dpy, Pcmap, o->TabColor, 4, 0, True);
  o->colorset = cs;
  take_colorset(o->TabColor, cs);
  if (o->TypeWidget != KIND_SWALLOWEXEC) {
    SetWindowBackground(dpy, o->win, o->width, o->height, &Colorset[cs], Pdepth, o->gc, False);
    XClearWindow(dpy, o->win);
  }
  o->DrawObj(o, nullptr);
}

void Key(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  std::string text;
  for (size_t i = 4; i < a.v.size(); i++)
    text += a.v[i];
  std::string action = std::string(a[2]) + " " + a[3] + " " + text;
  KeySym ks = TarqStringToKeysym(dpy, a[0]);
  int mods = 0, bad = 0;
  if (ks == 0) {
    fprintf(stderr, "[%s][Key]: No such key: %s\n", ScriptName, a[0]);
    bad = 1;
  }
  if (modifiers_string_to_modmask(a[1], &mods)) {
    fprintf(stderr, "[%s][Key]: bad modifier: %s\n", ScriptName, a[1]);
    bad = 1;
  }
  if (bad)
    return;
  AddBinding(dpy, &BindingsList, BIND_KEYPRESS, nullptr, 0, ks, a[0], mods, C_WINDOW, action.c_str(), nullptr,
             nullptr);
}

void ChangeWindowTitle(int NbArg, int64_t *TabArg)
{
  if (NbArg < 1)
    return;
  int i = NbArg - 1;
  char *s = CalcArg(TabArg, &i);
  set_wm_name(s);
  free(s);
}

void ChangeWindowTitleFromArg(int NbArg, int64_t *TabArg)
{
  if (NbArg < 1)
    return;
  int i = NbArg - 1;
  char *s = CalcArg(TabArg, &i);
  int n = ScriptNumber(s);
  free(s);
  const char *arg = n >= 0 && n <= 19 ? x11base->TabArg[n] : nullptr;
  set_wm_name(arg ? arg : "");
}

// ---- Exchanges with other scripts and programs.

// Writes one command frame to the window manager, as Do does.
void send_frame(const std::string &text)
{
  unsigned long head[2] = {ref, text.size()};
  unsigned long cont = 1;
  std::string frame((const char *)head, sizeof(head));
  frame += text;
  frame.append((const char *)&cont, sizeof(cont));
  if (write(fd[0], frame.data(), frame.size()) < 0) {
    // a closed pipe ends the module through the main loop
  }
}

// Decodes the n arguments of the function whose code is at *Ix, leaving *Ix on the last code consumed.
struct FuncArgs {
  std::vector<std::string> v;
  FuncArgs(int *Ix, int64_t *TabArg, int n)
  {
    for (int k = 0; k < n; k++) {
      ++*Ix;
      char *s = CalcArg(TabArg, Ix);
      v.push_back(s ? s : "");
      free(s);
    }
  }
  const std::string &operator[](size_t i) const { return v[i]; }
};

// Starts a child script through the window manager. The text runs as written, values spliced into it (other
// scripts' messages, pasted text, command output) included, as for Do and GetOutput: a script is a program of
// its user.
char *LaunchScript(int *Ix, int64_t *TabArg)
{
  FuncArgs a(Ix, TabArg, 1);
  if (x11base->NbChild >= 98) {
    fprintf(stderr, "[%s][LaunchScript]: Too many launched script\n", ScriptName);
    return safestrdup("-1");
  }
  // A name no client owns and no earlier child holds (a child may not own its selection yet).
  std::string name;
  for (int counter = 16;; counter++) {
    char buf[16];
    snprintf(buf, sizeof(buf), "%x", counter);
    name = std::string(x11base->TabScriptId[1]) + buf;
    Atom at = XInternAtom(dpy, name.c_str(), False);
    int held = 0;
    for (int i = 2; i < x11base->NbChild + 2; i++)
      if (x11base->TabScriptId[i] && name == x11base->TabScriptId[i])
        held = 1;
    if (!held && XGetSelectionOwner(dpy, at) == None)
      break;
  }
  const std::string &text = a[0];
  size_t b = text.find_first_not_of(' ');
  b = b == std::string::npos ? text.size() : b;
  size_t e = text.find(' ', b);
  e = e == std::string::npos ? text.size() : e;
  std::string file = text.substr(b, e - b);
  size_t r = text.find_first_not_of(' ', e);
  std::string rest = r == std::string::npos ? "" : text.substr(r);
  std::string command = std::string(ModuleName) + " " + file + " " + name + " " + rest;
  if (file.size() > 99 || command.size() > 1000) {
    fprintf(stderr, "[%s][LaunchScript]: too long command %i chars max 1000\n", ScriptName, (int)command.size());
    return safestrdup("-1");
  }
  x11base->TabScriptId[x11base->NbChild + 2] = safestrdup(name.c_str());
  send_frame(command);
  char *result = ScriptNumberText(x11base->NbChild + 2);
  x11base->NbChild++;
  return result;
}

char *GetScriptFather(int *Ix, int64_t *TabArg)
{
  FuncArgs a(Ix, TabArg, 0);
  return safestrdup("0");
}

void SendToScript(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  int n = a.num(0);
  std::string msg;
  for (size_t i = 1; i < a.v.size(); i++)
    msg += a.v[i];
  const char *id = n >= 0 && n < 999 ? x11base->TabScriptId[n] : nullptr;
  std::string name = id ? id : "";
  Atom at = id ? XInternAtom(dpy, name.c_str(), True) : None;
  if (BuffSend.NbMsg < 40 && at != None && XGetSelectionOwner(dpy, at) != None) {
    BuffSend.TabMsg[BuffSend.NbMsg].Msg = safestrdup(msg.c_str());
    BuffSend.TabMsg[BuffSend.NbMsg].R = safestrdup(name.c_str());
    BuffSend.NbMsg++;
    XConvertSelection(dpy, at, propriete, propriete, x11base->win, CurrentTime);
    XFlush(dpy);
  } else {
    fprintf(stderr, "[%s][SendToScript]: Too many messages sended\n", ScriptName);
  }
}

// Messages travel through selections: any client of the X server can ask for or answer one, as any module can
// send texts, so what comes in is only data to the script.
// Answers that came after their ReceivFromScript had given up, by the selection that sent them, oldest first.
std::vector<std::pair<Atom, std::string>> late_answers;

// Reads the text an answer put on the main window and deletes the property; false when it holds nothing.
bool take_answer(const XSelectionEvent &ev, std::string *text)
{
  if (ev.property == None)
    return false;
  // a text of bytes only: another format's items are no characters
  unsigned long nitems = 0;
  unsigned char *data = TGetCheckedProperty(dpy, ev.requestor, ev.property, ev.target, 8, 1, 8192, false, &nitems);
  bool got = data != nullptr;
  if (data) {
    text->assign((const char *)data, strnlen((const char *)data, nitems));
    XFree(data);
  }
  XDeleteProperty(dpy, ev.requestor, ev.property);
  return got;
}

// A message answer that reached the main loop: kept for the next ReceivFromScript of its sender.
void keep_late_answer(XEvent *event)
{
  XSelectionEvent &ev = event->xselection;
  if (ev.requestor != x11base->win || ev.property != propriete || ev.target == propriete)
    return;
  std::string text;
  if (take_answer(ev, &text))
    late_answers.push_back({ev.selection, text});
}

void on_selection_request(XEvent *event);

Bool selection_event(Display *, XEvent *ev, XPointer)
{
  return ev->type == SelectionRequest || ev->type == SelectionNotify;
}

char *ReceivFromScript(int *Ix, int64_t *TabArg)
{
  FuncArgs a(Ix, TabArg, 1);
  int n = ScriptNumber(a[0].c_str());
  Atom own = XInternAtom(dpy, x11base->TabScriptId[1], True);
  if (own == None) {
    fprintf(stderr, "[%s][ReceivFromScript]: <<WARNING>> Error with atome\n", ScriptName);
    return safestrdup("No message");
  }
  if (n < 0 || n > 98 || !x11base->TabScriptId[n])
    return safestrdup("No message");
  Atom from = XInternAtom(dpy, x11base->TabScriptId[n], True);
  if (from == None) {
    fprintf(stderr, "[%s][ReceivFromScript]: <<WARNING>> Error with atome\n", ScriptName);
    return safestrdup("No message");
  }
  // Answers already delivered come first, in order.
  XSync(dpy, False);
  XEvent ev;
  while (TCheckTypedEvent(dpy, SelectionNotify, &ev))
    keep_late_answer(&ev);
  for (size_t i = 0; i < late_answers.size(); i++)
    if (late_answers[i].first == from) {
      std::string text = late_answers[i].second;
      late_answers.erase(late_answers.begin() + (long)i);
      return safestrdup(text.c_str());
    }
  XConvertSelection(dpy, from, own, propriete, x11base->win, CurrentTime);
  XFlush(dpy);
  // Waits up to a second for the answer, serving requests on the own selection meanwhile. One search takes both
  // kinds, so that nothing it reads stays queued while the wait below looks at the connection only.
  long long end_at = now_us() + 1000000;
  for (;;) {
    if (XCheckIfEvent(dpy, &ev, selection_event, nullptr)) {
      if (ev.type == SelectionRequest) {
        on_selection_request(&ev);
        continue;
      }
      if (ev.xselection.selection == from && ev.xselection.target == own) {
        std::string text;
        if (take_answer(ev.xselection, &text))
          return safestrdup(text.c_str());
        return safestrdup("No message");
      }
      keep_late_answer(&ev);
      continue;
    }
    long long left = end_at - now_us();
    if (left <= 0)
      break;
    struct pollfd pfd = {x_fd, POLLIN, 0};
    poll(&pfd, 1, (int)(left / 1000) + 1);
  }
  return safestrdup("No message");
}

// The output of the last command run and when it ran (0: nothing run yet).
std::string LastCom;
time_t TimeCom;
std::string BufCom;

char *GetOutput(int *Ix, int64_t *TabArg)
{
  FuncArgs a(Ix, TabArg, 3);
  const std::string &cmd = a[0];
  int line = ScriptNumber(a[1].c_str());
  int word = ScriptNumber(a[2].c_str());
  time_t now = time(nullptr);
  if (cmd != LastCom || now - TimeCom > 1 || TimeCom == 0) {
    fflush(nullptr);
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) {
      fprintf(stderr, "[%s][GetOutput]: can't run %s\n", ScriptName, cmd.c_str());
      return safestrdup("");
    }
    BufCom.clear();
    char buf[4096];
    size_t got;
    while (BufCom.size() < 32000 && (got = fread(buf, 1, std::min(sizeof(buf), 32000 - BufCom.size()), f)) > 0)
      BufCom.append(buf, got);
    pclose(f);
    BufCom.resize(strnlen(BufCom.c_str(), BufCom.size()));
    LastCom = cmd;
    TimeCom = time(nullptr);
  }
  size_t start = 0;
  for (int l = 1; l < line; l++) {
    size_t nl = BufCom.find('\n', start);
    if (nl == std::string::npos)
      return safestrdup("");
    start = nl + 1;
  }
  size_t end = BufCom.find('\n', start);
  std::string text = BufCom.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (word == -1)
    return safestrdup(text.c_str());
  size_t p = 0;
  for (int w = 1;; w++) {
    p = text.find_first_not_of(' ', p);
    if (p == std::string::npos)
      return safestrdup("");
    if (w >= word)
      break;
    p = text.find(' ', p);
    if (p == std::string::npos)
      return safestrdup("");
  }
  size_t q = p;
  while (q < text.size() && q - p < 254 && !isspace((unsigned char)text[q]))
    q++;
  return safestrdup(text.substr(p, q - p).c_str());
}

// The user directory, fixed on first use.
std::string TarqUserDir;
void setTarqUserDir(void)
{
  if (!TarqUserDir.empty())
    return;
  if (const char *u = getenv("TARQ_USERDIR")) {
    TarqUserDir = u;
    return;
  }
  const char *home = getenv("HOME");
  if (!home) {
    struct passwd *pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  TarqUserDir = std::string(home) + "/.tarq";
}

// Opens a named pipe of the user without following a link or waiting; -1 with errno set otherwise (ENXIO: no
// reader on the other side yet).
int open_own_fifo(const std::string &path, int mode)
{
  int f = open(path.c_str(), mode | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (f < 0)
    return -1;
  struct stat st;
  if (fstat(f, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != getuid()) {
    close(f);
    errno = EPERM;
    return -1;
  }
  return f;
}

// Waits for an event on a descriptor until the deadline; false when it passed.
bool wait_fd(int f, short events, long long deadline)
{
  for (;;) {
    long long left = deadline - now_us();
    if (left <= 0)
      return false;
    struct pollfd pfd = {f, events, 0};
    int r = poll(&pfd, 1, (int)(left / 1000) + 1);
    if (r > 0)
      return true;
    if (r < 0 && errno != EINTR)
      return false;
  }
}

void pause_ms(int ms)
{
  struct timespec ts = {0, ms * 1000000L};
  nanosleep(&ts, nullptr);
}

char *SendMsgAndGet(int *Ix, int64_t *TabArg)
{
  FuncArgs a(Ix, TabArg, 3);
  const std::string &pipe_name = a[0];
  const std::string &msg = a[1];
  int wait_answer = ScriptNumber(a[2].c_str());
  if (pipe_name.empty() || pipe_name.find('/') != std::string::npos)
    return safestrdup("0");
  setTarqUserDir();
  std::string in = TarqUserDir + "/.tmp-com-in-" + pipe_name;
  long long deadline = now_us() + 201 * 100000LL;
  int f = -1;
  int tests = 0;
  for (;;) {
    if (access(in.c_str(), W_OK) == 0) {
      f = open_own_fifo(in, O_WRONLY);
      if (f >= 0 || errno != ENXIO) {
        if (f < 0) {
          fprintf(stderr, "[%s][GetMsgAndGet]: <<WARNING>> cannot open the in fifo %s\n", ScriptName, in.c_str());
          return safestrdup("0");
        }
        break;
      }
    } else {
      tests++;
    }
    pause_ms(100);
    if (tests >= 201) {
      fprintf(stderr, "[%s][GetMsgAndGet]: <<WARNING>> No in fifo %s for comunication %s\n", ScriptName, in.c_str(),
              pipe_name.c_str());
      return safestrdup("0");
    }
    if (now_us() > deadline) {
      fprintf(stderr, "[%s][GetMsgAndGet]: <<WARNING>> cannot open the in fifo %s\n", ScriptName, in.c_str());
      return safestrdup("0");
    }
  }
  int failed = 0;
  size_t done = 0;
  long long write_deadline = now_us() + 201 * 100000LL;
  while (done < msg.size()) {
    ssize_t w = write(f, msg.data() + done, msg.size() - done);
    if (w > 0) {
      done += (size_t)w;
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR) && wait_fd(f, POLLOUT, write_deadline)) {
      continue;
    } else {
      fprintf(stderr, "[%s][GetMsgAndGet]: <<WARNING>> write error on %s\n", ScriptName, in.c_str());
      failed = 1;
      break;
    }
  }
  close(f);
  if (wait_answer == 0 || failed)
    return safestrdup(failed ? "0" : "1");
  std::string out = TarqUserDir + "/.tmp-com-out-" + pipe_name;
  for (tests = 0; access(out.c_str(), R_OK) != 0;) {
    pause_ms(50);
    if (++tests >= 401) {
      fprintf(stderr, "[%s][GetMsgAndGet]: <<WARNING>>: No out fifo %s for comunication %s\n", ScriptName,
              out.c_str(), pipe_name.c_str());
      return safestrdup("0");
    }
  }
  f = open_own_fifo(out, O_RDONLY);
  if (f < 0) {
    fprintf(stderr, "[%s][GetMsgAndGet]: <<WARNING>> cannot open the out fifo %s\n", ScriptName, out.c_str());
    return safestrdup("0");
  }
  // The answer ends when its writer closes the pipe (a pipe that never had a writer reports nothing).
  std::string answer;
  long long read_deadline = now_us() + 401 * 50000LL;
  char buf[4096];
  while (answer.size() < 32000 && wait_fd(f, POLLIN, read_deadline)) {
    ssize_t r = read(f, buf, std::min(sizeof(buf), 32000 - answer.size()));
    if (r > 0)
      answer.append(buf, (size_t)r);
    else if (r == 0 || (errno != EAGAIN && errno != EINTR))
      break;
  }
  close(f);
  return safestrdup(answer.c_str());
}

// Reads a whole file; false when it cannot be opened (a missing one is created, as "a+" does).
bool read_section_file(const std::string &path, std::string *content)
{
  FILE *f = fopen(path.c_str(), "a+");
  if (!f)
    return false;
  rewind(f);
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
    content->append(buf, got);
  fclose(f);
  return true;
}

// Replaces the file's content through a temporary file beside it (the link's target for a link), keeping its mode.
bool replace_file(const std::string &path, const std::string &content)
{
  char *real = realpath(path.c_str(), nullptr);
  std::string target = real ? real : path;
  free(real);
  struct stat st;
  if (stat(target.c_str(), &st) != 0)
    return false;
  std::string tmp = target + ".XXXXXX";
  int f = mkstemp(&tmp[0]);
  if (f < 0)
    return false;
  bool ok = fchmod(f, st.st_mode & 07777) == 0;
  for (size_t done = 0; ok && done < content.size();) {
    ssize_t w = write(f, content.data() + done, content.size() - done);
    if (w <= 0 && errno != EINTR)
      ok = false;
    else if (w > 0)
      done += (size_t)w;
  }
  ok = close(f) == 0 && ok;
  if (ok && rename(tmp.c_str(), target.c_str()) == 0)
    return true;
  unlink(tmp.c_str());
  return false;
}

void WriteToFile(int NbArg, int64_t *TabArg)
{
  Args a(NbArg, TabArg);
  std::string name = a[0];
  std::string text;
  for (size_t i = 1; i < a.v.size(); i++)
    text += a.v[i];
  if (text.size() > 255)
    text.resize(255);
  if (text.empty() || text.back() != '\n')
    text += '\n';
  std::string path = name;
  if (name.empty() || name[0] != '/') {
    const char *home = getenv("HOME");
    path = std::string(home ? home : "") + "/" + name;
  }
  std::string content;
  if (!read_section_file(path, &content)) {
    fprintf(stderr, "[%s][WriteToFile]: Unable to open file %s\n", ScriptName, path.c_str());
    return;
  }
  std::string header = std::string("#") + ScriptName + ",";
  int pid = (int)getpid();
  size_t h = content.find(header);
  if (h == std::string::npos) {
    content += "\n" + header + std::to_string(pid) + "\n" + text + "#end\n\n";
  } else {
    size_t after = h + header.size();
    size_t end = content.find("#end\n", after);
    end = end == std::string::npos ? content.size() : end;
    const char *num = content.c_str() + after;
    char *stop = nullptr;
    long old = strtol(num, &stop, 10);
    if (stop != num && old == pid)
      content.insert(end, text);
    else
      content.replace(after, end - after, std::to_string(pid) + "\n" + text);
  }
  if (!replace_file(path, content))
    fprintf(stderr, "[%s][WriteToFile]: Unable to open file %s\n", ScriptName, path.c_str());
}

const HostComRow host_commands[] = {
    {1, Exec},           {2, HideObj},          {3, ShowObj},         {4, ChangeValue},
    {5, ChangePos},      {6, ChangeSize},       {7, ChangeIcon},      {8, ChangeTitle},
    {9, ChangeFont},     {10, ChangeForeColor}, {12, SendSign},       {13, Quit},
    {17, MyWarpPointer}, {18, WriteToFile},     {19, ChangeBackColor}, {21, ChangeValueMax},
    {22, ChangeValueMin}, {23, SendToScript},   {24, ChangeColorset}, {25, Key},
    {26, ChangeLocaleTitle}, {27, ChangeWindowTitle}, {28, ChangeWindowTitleFromArg},
};
const HostFuncRow host_functions[] = {
    {3, GetOutput}, {10, LaunchScript}, {11, GetScriptFather}, {12, ReceivFromScript}, {23, SendMsgAndGet},
};

ScriptHost host = {
    host_alloc_colorset,
    host_gettext_init,
    host_set_locale_path,
    host_gettext,
    host_commands,
    (int)(sizeof(host_commands) / sizeof(host_commands[0])),
    host_functions,
    (int)(sizeof(host_functions) / sizeof(host_functions[0])),
    host_widget_value,
    host_widget_title,
    host_widget_colour,
    host_script_argument,
    host_last_string,
    host_step,
};

// ---- Messages between scripts.

// Answers a conversion request on the own selection with the oldest text queued for the asker.
void SendMsgToScript(XEvent *event)
{
  XSelectionRequestEvent *req = &event->xselectionrequest;
  if (!x11base->TabScriptId[1])
    return;
  Atom own = XInternAtom(dpy, x11base->TabScriptId[1], True);
  if (own == None || req->selection != own)
    return;
  XEvent reply;
  memset(&reply, 0, sizeof(reply));
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = req->requestor;
  reply.xselection.selection = req->selection;
  reply.xselection.target = req->target;
  reply.xselection.time = req->time;
  reply.xselection.property = None;
  for (int i = 0; i < BuffSend.NbMsg; i++) {
    if (XInternAtom(dpy, BuffSend.TabMsg[i].R, True) != req->target)
      continue;
    reply.xselection.property = req->property;
    XChangeProperty(dpy, req->requestor, req->property, req->target, 8, PropModeReplace,
                    (const unsigned char *)BuffSend.TabMsg[i].Msg, (int)strlen(BuffSend.TabMsg[i].Msg) + 1);
    free(BuffSend.TabMsg[i].Msg);
    free(BuffSend.TabMsg[i].R);
    memmove(&BuffSend.TabMsg[i], &BuffSend.TabMsg[i + 1], (BuffSend.NbMsg - i - 1) * sizeof(TypeName));
    BuffSend.NbMsg--;
    break;
  }
  TSendEvent(dpy, req->requestor, False, 0, &reply);
}

void SendMsgAndString(const char *text, const char *type)
{
  if (StrEquals(type, "SendString") || StrEquals(type, "CheckBinding")) {
    int v[2];
    char *rest = nullptr;
    if (GetIntegerArguments(text, nullptr, v, 2) < 2) {
      fprintf(stderr, "[%s][%s]: <<WARNING>> Syntax Error: %s\n", ScriptName, type, text);
      return;
    }
    if (v[0] > 1000 || v[0] < 1) {
      fprintf(stderr, "[%s][%s]: <<WARNING>> Widget id out of range: %i\n", ScriptName, type, v[0]);
      return;
    }
    XObj *o = widget_of(v[0]);
    if (!o) {
      fprintf(stderr, "[%s][%s]: <<WARNING>> no Widget %i\n", ScriptName, type, v[0]);
      return;
    }
    const char *p = text;
    char *tok = nullptr;
    for (int i = 0; i < 2; i++) {
      p = GetNextToken(p, &tok);
      free(tok);
      tok = nullptr;
    }
    free(LastString);
    LastString = nullptr;
    CopyString(&LastString, p);
    (void)rest;
    SendMsg(o, v[1]);
  } else if (StrEquals(type, "ChangeWindowTitle")) {
    char *title = nullptr, *old = nullptr;
    const char *p = GetNextToken(text, &title);
    GetNextToken(p, &old);
    if (title && !old) {
      set_wm_name(title);
    } else if (title && old) {
      char *name = nullptr;
      if (!XFetchName(dpy, x11base->win, &name)) {
        fprintf(stderr, "[%s][SendMsgAndString]: <<ERROR>> Can't find the title of a window\n", ModuleName);
      } else {
        if (StrEquals(name, old))
          set_wm_name(title);
        XFree(name);
      }
    }
    free(title);
    free(old);
  } else {
    fprintf(stderr, "[%s][SendMsgAndString]: <<ERROR>> Unknown SendToModule command: %s\n", ModuleName, type);
  }
}

// Chooses a free top-level name under a server grab and claims it with a small unmapped window, so that scripts
// started together take different names.
void choose_top_level_name(void)
{
  XGrabServer(dpy);
  char name[32];
  for (int counter = 16;; counter++) {
    snprintf(name, sizeof(name), "%c%xTarqScript", 0xA1, counter);
    Atom a = XInternAtom(dpy, name, False);
    if (XGetSelectionOwner(dpy, a) == None) {
      name_holder = XCreateSimpleWindow(dpy, x11base->root, 0, 0, 1, 1, 0, 0, 0);
      XSetSelectionOwner(dpy, a, name_holder, CurrentTime);
      break;
    }
  }
  XUngrabServer(dpy);
  XFlush(dpy);
  x11base->TabScriptId[1] = safestrdup(name);
  x11base->TabScriptId[0] = nullptr;
}

// A child's names come from its arguments, before the Init block runs, so that it can talk to its parent there.
void take_child_names(char **user_argv)
{
  x11base->TabScriptId[1] = safestrdup(user_argv[1]);
  size_t n = strlen(user_argv[1]);
  std::string parent(user_argv[1], n >= 2 ? n - 2 : 0);
  x11base->TabScriptId[0] = safestrdup(parent.c_str());
}

// Owns the own selection once the main window exists; the children and messages of the Init block are kept.
void ReadTarqScriptArg(int, char **)
{
  Atom a = XInternAtom(dpy, x11base->TabScriptId[1], False);
  XSetSelectionOwner(dpy, a, x11base->win, CurrentTime);
  if (name_holder) {
    XDestroyWindow(dpy, name_holder);
    name_holder = 0;
  }
}

// ---- Event dispatch.

XObj *widget_with_window(Window w)
{
  for (int i = 0; i < nbwidgets; i++)
    if (tabxobj[i]->win == w)
      return tabxobj[i];
  return nullptr;
}

void on_key(XEvent *event)
{
  char buf[10];
  KeySym ks = 0;
  XLookupString(&event->xkey, buf, sizeof(buf), &ks, nullptr);
  KeySym ks0 = XLookupKeysym(&event->xkey, 0);
  event->xkey.keycode = XKeysymToKeycode(dpy, ks0);
  XClassHint hint = {(char *)"root", (char *)"root"};
  char *action = CheckBinding(BindingsList, nullptr, event->xkey.keycode, event->xkey.state, LockMask, C_WINDOW,
                              BIND_KEYPRESS, &hint, "root");
  if (action) {
    std::string copy = action;
    SendMsgAndString(copy.c_str(), "CheckBinding");
    return;
  }
  int dir = 0;
  if (ks == XK_Tab)
    dir = (event->xkey.state & ShiftMask) ? 2 : 1;
  else if (ks == shift_tab_ks)
    dir = 2;
  XObj *cur = event->xkey.subwindow ? widget_with_window(event->xkey.subwindow) : nullptr;
  if (cur && dir == 0 && cur->flags[2] == 0)
    cur->EvtKey(cur, &event->xkey);
  if (dir == 0 || nbwidgets == 0)
    return;
  int i = -1;
  if (cur)
    for (int k = 0; k < nbwidgets; k++)
      if (tabxobj[k] == cur)
        i = k;
  if (i < 0)
    i = dir == 1 ? -1 : nbwidgets;
  int passes = 0;
  for (;;) {
    i += dir == 1 ? 1 : -1;
    if (i >= nbwidgets || i < 0) {
      if (++passes == 2)
        return;
      i = dir == 1 ? 0 : nbwidgets - 1;
    }
    XObj *o = tabxobj[i];
    if (o->flags[0] == 0 && o->flags[2] == 0 && o->TypeWidget != KIND_RECTANGLE && o->TypeWidget != KIND_HDIPSTICK &&
        o->TypeWidget != KIND_VDIPSTICK) {
      XWarpPointer(dpy, x11base->win, o->win, 0, 0, 0, 0, o->width / 2, 10);
      return;
    }
  }
}

void on_selection_request(XEvent *event)
{
  XSelectionRequestEvent *req = &event->xselectionrequest;
  if (req->selection != XA_PRIMARY) {
    SendMsgToScript(event);
    return;
  }
  XEvent reply;
  memset(&reply, 0, sizeof(reply));
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = req->requestor;
  reply.xselection.selection = req->selection;
  reply.xselection.target = req->target;
  reply.xselection.time = req->time;
  reply.xselection.property = req->property;
  if (req->target == XA_STRING)
    XChangeProperty(dpy, req->requestor, req->property, XA_STRING, 8, PropModeReplace, (unsigned char *)Scrapt,
                    (int)strlen(Scrapt) + 1);
  else
    reply.xselection.property = None;
  TSendEvent(dpy, req->requestor, False, 0, &reply);
}

[[noreturn]] void DeadPipe(int)
{
  is_dead_pipe = 1;
  exit(0);
}

} // namespace

void SendMsg(XObj *xobj, int n)
{
  int w = TabIdObj[xobj->id];
  if (w < 0 || w >= NbCaseTables || !TabIObj[w])
    return;
  for (int j = 0; j <= TabCObj[w].NbCase; j++)
    if (TabCObj[w].LstCase[j] == n)
      ExecBloc(&TabIObj[w][j]);
}

void ReadXServer(void)
{
  XEvent event;
  while (TEventsQueued(dpy, QueuedAfterReading)) {
    TNextEvent(dpy, &event);
    switch (event.type) {
    case Expose: {
      XEvent more;
      int x1 = event.xexpose.x, y1 = event.xexpose.y;
      int x2 = x1 + event.xexpose.width, y2 = y1 + event.xexpose.height;
      while (TCheckTypedWindowEvent(dpy, event.xexpose.window, Expose, &more)) {
        x1 = more.xexpose.x < x1 ? more.xexpose.x : x1;
        y1 = more.xexpose.y < y1 ? more.xexpose.y : y1;
        int mx2 = more.xexpose.x + more.xexpose.width, my2 = more.xexpose.y + more.xexpose.height;
        x2 = mx2 > x2 ? mx2 : x2;
        y2 = my2 > y2 ? my2 : y2;
      }
      event.xexpose.x = x1;
      event.xexpose.y = y1;
      event.xexpose.width = x2 - x1;
      event.xexpose.height = y2 - y1;
      if (XObj *o = widget_with_window(event.xexpose.window)) {
        o->DrawObj(o, &event);
      } else if (event.xexpose.window == x11base->win) {
        for (int i = 0; i < nbwidgets; i++)
          if (tabxobj[i]->TypeWidget == KIND_MENU) {
            tabxobj[i]->DrawObj(tabxobj[i], &event);
            break;
          }
        for (int i = 0; i < nbwidgets; i++)
          if (tabxobj[i]->TypeWidget == KIND_RECTANGLE || tabxobj[i]->TypeWidget == KIND_SWALLOWEXEC)
            tabxobj[i]->DrawObj(tabxobj[i], &event);
      }
      break;
    }
    case ConfigureNotify: {
      int synthetic = event.xconfigure.send_event;
      XEvent more;
      while (TCheckTypedEvent(dpy, ConfigureNotify, &more))
        synthetic |= more.xconfigure.send_event;
      if (synthetic)
        UpdateRootTransparency(0);
      break;
    }
    case KeyPress:
      on_key(&event);
      break;
    case ButtonPress:
      if (event.xbutton.subwindow)
        if (XObj *o = widget_with_window(event.xbutton.subwindow))
          o->EvtMouse(o, &event.xbutton);
      break;
    case SelectionRequest:
      on_selection_request(&event);
      break;
    case SelectionNotify:
      keep_late_answer(&event);
      break;
    case SelectionClear:
      // Another client took PRIMARY: pastes ask it from now on, and the field showing a selection drops it.
      if (event.xselectionclear.selection == XA_PRIMARY) {
        x11base->HaveXSelection = 0;
        UnselectAllTextField(tabxobj);
      }
      break;
    case PropertyNotify:
      if (event.xproperty.atom >= XA_CUT_BUFFER0 && event.xproperty.atom <= XA_CUT_BUFFER7) {
        int n = 0;
        char *s = XFetchBuffer(dpy, &n, (int)(event.xproperty.atom - XA_CUT_BUFFER0));
        if (s && n > 0) {
          free(Scrapt);
          Scrapt = (char *)safemalloc(n + 1);
          memcpy(Scrapt, s, n);
          Scrapt[n] = 0;
        }
        if (s)
          XFree(s);
      }
      break;
    case ClientMessage:
      if (event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == wm_del_win)
        DeadPipe(0);
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      break;
    }
  }
}

namespace {

int transparent(int c)
{
  return c >= 0 && c < nColorsets &&
         (Colorset[c].pixmap == ParentRelative || (Colorset[c].pixmap && (Colorset[c].pixmap_type == 5 ||
                                                                         Colorset[c].pixmap_type == 6)));
}
int parent_relative(int c) { return c >= 0 && c < nColorsets && Colorset[c].pixmap == ParentRelative; }

void refresh_background(Window win, int c, int w, int h, GC gc, int pr_only)
{
  if (parent_relative(c) && Colorset[c].tint_percent == 0)
    XClearArea(dpy, win, 0, 0, 0, 0, True);
  else if (!pr_only || parent_relative(c))
    SetWindowBackground(dpy, win, w, h, &Colorset[c], Pdepth, gc, True);
}

} // namespace

void UpdateRootTransparency(int pr_only)
{
  if (transparent(x11base->colorset))
    refresh_background(x11base->win, x11base->colorset, x11base->size.width, x11base->size.height, x11base->gc,
                       pr_only);
  for (int i = 0; i < nbwidgets; i++) {
    XObj *o = tabxobj[i];
    if (o->TypeWidget == KIND_RECTANGLE || o->TypeWidget == KIND_SWALLOWEXEC || !transparent(o->colorset))
      continue;
    if (parent_relative(o->colorset) && !transparent(x11base->colorset))
      continue;
    refresh_background(o->win, o->colorset, o->width, o->height, o->gc, pr_only);
  }
}

void LoadIcon(XObj *xobj)
{
  if (xobj->iconPixmap)
    XFreePixmap(dpy, xobj->iconPixmap);
  if (xobj->icon_maskPixmap)
    XFreePixmap(dpy, xobj->icon_maskPixmap);
  if (xobj->icon_alphaPixmap)
    XFreePixmap(dpy, xobj->icon_alphaPixmap);
  xobj->iconPixmap = xobj->icon_maskPixmap = xobj->icon_alphaPixmap = None;
  if (xobj->alloc_pixels && xobj->nalloc_pixels > 0) {
    PictureFreeColors(dpy, Pcmap, xobj->alloc_pixels, xobj->nalloc_pixels, 0, False);
    free(xobj->alloc_pixels);
  }
  xobj->alloc_pixels = nullptr;
  xobj->nalloc_pixels = 0;
  xobj->icon_w = xobj->icon_h = 0;
  if (!xobj->icon)
    return;
  char *path = PictureFindImageFile(xobj->icon, imagePath, R_OK);
  if (!path)
    return;
  int depth = 0;
  TarqPictureAttributes fpa = {};
  if (xobj->colorset >= 0 && xobj->colorset < nColorsets && Colorset[xobj->colorset].do_dither_icon)
    fpa.mask = PICT_LOAD_DITHER;
  if (!PImageLoadPixmapFromFile(dpy, x11base->win, path, &xobj->iconPixmap, &xobj->icon_maskPixmap,
                                &xobj->icon_alphaPixmap, &xobj->icon_w, &xobj->icon_h, &depth,
                                &xobj->nalloc_pixels, &xobj->alloc_pixels, nullptr, fpa)) {
    fprintf(stderr, "[%s][LoadIcon]: <<WARNING>> Unable to load pixmap %s\n", ScriptName, xobj->icon);
    free(path);
    return;
  }
  free(path);
  if (depth == 1 && Pdepth != 1) {
    Pixmap p = XCreatePixmap(dpy, x11base->win, xobj->icon_w, xobj->icon_h, Pdepth);
    GC gc = tarqlib_XCreateGC(dpy, p, 0, nullptr);
    XSetForeground(dpy, gc, BlackPixel(dpy, screen));
    XSetBackground(dpy, gc, WhitePixel(dpy, screen));
    XCopyPlane(dpy, xobj->iconPixmap, p, gc, 0, 0, xobj->icon_w, xobj->icon_h, 0, 0, 1);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, xobj->iconPixmap);
    xobj->iconPixmap = p;
  }
}

// ---- Start-up, main loop and shut-down.

namespace {

void ParseOptions(void)
{
  char *line = nullptr;
  InitGetConfigLine(fd, (char *)"*TarqScript");
  struct Keyword {
    const char *word;
    int what;
  };
  static const Keyword words[] = {
      {"ImagePath", 0},          {"*TarqScriptPath", 1},        {"*TarqScriptDefaultColorset", 2},
      {"*TarqScriptDefaultBack", 3}, {"*TarqScriptDefaultFore", 4}, {"*TarqScriptDefaultHilight", 5},
      {"*TarqScriptDefaultShadow", 6}, {"*TarqScriptDefaultFont", 7}, {"Colorset", 8},
      {"XineramaConfig", 9},
  };
  for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line)) {
    if (strlen(line) < 2)
      continue;
    for (const Keyword &k : words) {
      size_t n = strlen(k.word);
      if (strncasecmp(line, k.word, n) != 0)
        continue;
      char *value = line + n;
      switch (k.what) {
      case 0:
        free(imagePath);
        CopyString(&imagePath, value);
        break;
      case 1:
        free(ScriptPath);
        ScriptPath = nullptr;
        CopyString(&ScriptPath, value);
        if (!ScriptPath)
          ScriptPath = safestrdup("");
        break;
      case 2: {
        // The colorset is made to exist; a number the table refuses counts as none.
        int n2 = ScriptNumber(value);
        LoadColorset(value);
        x11base->colorset = host_alloc_colorset(n2) ? n2 : -1;
        break;
      }
      case 3:
      case 4:
      case 5:
      case 6: {
        char **place[4] = {&x11base->backcolor, &x11base->forecolor, &x11base->hilicolor, &x11base->shadcolor};
        free(*place[k.what - 3]);
        *place[k.what - 3] = nullptr;
        CopyString(place[k.what - 3], value);
        x11base->colorset = -1;
        break;
      }
      case 7:
        free(x11base->font);
        x11base->font = nullptr;
        CopyStringWithQuotes(&x11base->font, value);
        break;
      case 8:
        LoadColorset(value);
        break;
      case 9:
        TScreenConfigureModule(value);
        break;
      }
      break;
    }
  }
}

void ReadConfig(const char *name)
{
  char path[1024];
  const char *sp = ScriptPath ? ScriptPath : "";
  if (snprintf(path, sizeof(path), "%s%s%s", sp, *sp ? "/" : "", name) >= (int)sizeof(path))
    path[0] = 0;
  FILE *f = path[0] ? fopen(path, "r") : nullptr;
  if (!f) {
    std::string alt;
    if (name[0] == '/') {
      f = fopen(name, "r");
    } else {
      const char *userdir = getenv("TARQ_USERDIR");
      if (userdir) {
        alt = std::string(userdir) + "/" + name;
        f = fopen(alt.c_str(), "r");
      }
      if (!f) {
        alt = std::string(TARQ_DATADIR) + "/" + name;
        f = fopen(alt.c_str(), "r");
      }
    }
  }
  if (!f) {
    fprintf(stderr, "[%s][ReadConfig]: <<ERROR>> Can't open the script %s\n", ModuleName, path);
    exit(1);
  }
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
    data.append(buf, n);
  fclose(f);
  int r = CompileScript(ScriptName, (const unsigned char *)data.data(), data.size());
  if (r == COMPILE_EXIT)
    exit(1);
  // An unfinished last widget after a syntax error is not built.
  if (r != COMPILE_OK && nbobj + 1 > NbCaseTables)
    nbobj = NbCaseTables - 1;
}

int myErrorHandler(Display *d, XErrorEvent *e)
{
  if (e->error_code == BadWindow || e->error_code == BadPixmap || e->error_code == BadDrawable ||
      e->error_code == TRenderGetErrorCodeBase() + 1)
    return 0;
  PrintXErrorAndCoredump(d, e, x11base && x11base->title ? x11base->title : ScriptName);
}

void TerminateHandler(int sig) { tarqSetTerminate(sig); }

void OpenWindow(void)
{
  XSetWindowAttributes attr;
  attr.background_pixel = x11base->TabColor[0];
  attr.border_pixel = 0;
  attr.colormap = Pcmap;
  XSizeHints *sz = &x11base->size;
  x11base->win = XCreateWindow(dpy, x11base->root, sz->x, sz->y, sz->width, sz->height, 0, Pdepth, InputOutput,
                               Pvisual, CWBackPixel | CWBorderPixel | CWColormap, &attr);
  x11base->gc = tarqlib_XCreateGC(dpy, x11base->win, 0, nullptr);
  if (x11base->colorset >= 0)
    SetWindowBackground(dpy, x11base->win, sz->width, sz->height, &Colorset[x11base->colorset], Pdepth,
                        x11base->gc, True);
  XSelectInput(dpy, x11base->win,
               KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                   ButtonMotionMask | ExposureMask | StructureNotifyMask);
  XSelectInput(dpy, x11base->root, PropertyChangeMask);
  XTextProperty name;
  char *title = x11base->title ? x11base->title : (char *)"";
  if (!XStringListToTextProperty(&title, 1, &name)) {
    fprintf(stderr, "[%s][OpenWindow]: <<WARNING>> Can't use icon name\n", ScriptName);
    name.value = nullptr;
  }
  XSizeHints hints = {};
  hints.width = hints.min_width = hints.max_width = sz->width;
  hints.height = hints.min_height = hints.max_height = sz->height;
  hints.flags = PSize | PMinSize | PMaxSize | PBaseSize;
  if (sz->flags & PPosition) {
    hints.x = sz->x;
    hints.y = sz->y;
    hints.flags |= PPosition;
  }
  XWMHints wm = {};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  XClassHint cls = {ScriptBaseName, ModuleName};
  XSetWMProperties(dpy, x11base->win, name.value ? &name : nullptr, name.value ? &name : nullptr, nullptr, 0,
                   &hints, &wm, &cls);
  if (name.value)
    XFree(name.value);
  Scrapt = safestrdup("");
  propriete = XInternAtom(dpy, "Prop_selection", False);
  wm_del_win = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, x11base->win, &wm_del_win, 1);
}

char *copy_or_default(char *own, const char *def) { return own ? own : (def ? safestrdup(def) : nullptr); }

void BuildGUI(void)
{
  ScriptProp *p = scriptprop;
  if (p->font) {
    free(x11base->font);
    x11base->font = p->font;
  }
  char **defaults[4] = {&x11base->forecolor, &x11base->backcolor, &x11base->shadcolor, &x11base->hilicolor};
  char *given[4] = {p->forecolor, p->backcolor, p->shadcolor, p->hilicolor};
  for (int i = 0; i < 4; i++)
    if (given[i]) {
      free(*defaults[i]);
      *defaults[i] = given[i];
      x11base->colorset = -1;
    }
  if (p->colorset != -1)
    x11base->colorset = p->colorset;
  x11base->icon = p->icon;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  TScreenGetScrRect(nullptr, TSCREEN_CURRENT, &sx, &sy, &sw, &sh);
  x11base->size.x = p->x + sx;
  x11base->size.y = p->y + sy;
  // The window has a program position only when the script gave one.
  x11base->size.flags = p->x != -1 ? PPosition : 0;
  // An empty script gives a 0 x 0 window, which the server refuses: the smallest size is 1.
  x11base->size.width = p->width < 1 ? 1 : p->width;
  x11base->size.height = p->height < 1 ? 1 : p->height;
  x11base->title = p->titlewin ? p->titlewin : safestrdup("");
  if (x11base->colorset >= 0) {
    AllocColorset(x11base->colorset);
    take_colorset(x11base->TabColor, x11base->colorset);
  } else {
    x11base->TabColor[0] = GetColor(x11base->backcolor);
    x11base->TabColor[1] = GetColor(x11base->forecolor);
    x11base->TabColor[2] = GetColor(x11base->shadcolor);
    x11base->TabColor[3] = GetColor(x11base->hilicolor);
  }
  OpenWindow();
  int count = nbobj + 1;
  for (int i = 0; i < count; i++) {
    TabObj *t = &tabobj[i];
    XObj *o = (XObj *)safecalloc(1, sizeof(XObj));
    tabxobj[i] = o;
    nbwidgets = i + 1;
    o->id = t->id;
    o->x = t->x;
    o->y = t->y;
    o->width = t->width < 1 ? 1 : t->width;
    o->height = t->height < 1 ? 1 : t->height;
    o->value = t->value;
    o->value2 = t->value2;
    o->value3 = t->value3;
    for (int k = 0; k < 4; k++)
      o->flags[k] = t->flags[k];
    o->icon = t->icon;
    o->swallow = t->swallow;
    o->title = t->title ? t->title : (char *)safecalloc(1, 200);
    o->font = copy_or_default(t->font, x11base->font);
    o->forecolor = copy_or_default(t->forecolor, x11base->forecolor);
    o->backcolor = copy_or_default(t->backcolor, x11base->backcolor);
    o->shadcolor = copy_or_default(t->shadcolor, x11base->shadcolor);
    o->hilicolor = copy_or_default(t->hilicolor, x11base->hilicolor);
    if (t->colorset >= 0)
      o->colorset = t->colorset;
    else if (t->forecolor || t->backcolor || t->shadcolor || t->hilicolor)
      o->colorset = -1;
    else
      o->colorset = x11base->colorset;
    t->icon = t->swallow = t->title = t->font = nullptr;
    t->forecolor = t->backcolor = t->shadcolor = t->hilicolor = nullptr;
    ChooseFunction(o, t->type);
    o->gc = x11base->gc;
    o->ParentWin = &x11base->win;
    LoadIcon(o);
    o->InitObj(o);
    o->initialised = 1;
  }
  x11base->periodictasks = p->periodictasks;
  x11base->quitfunc = p->quitfunc;
  p->periodictasks = p->quitfunc = nullptr;
  if (p->initbloc)
    ExecBloc(p->initbloc);
  // The texts now belong to the records: the compiled header and declarations keep none of them.
  p->font = p->forecolor = p->backcolor = p->shadcolor = p->hilicolor = p->icon = p->titlewin = nullptr;
  XMapRaised(dpy, x11base->win);
  for (int i = 0; i < nbwidgets; i++)
    if (tabxobj[i]->flags[0] != 1)
      XMapWindow(dpy, tabxobj[i]->win);
}

// Serves texts still queued for other scripts; entries whose receiver is gone are dropped, and 30 s end it.
void serve_queue(void)
{
  struct timeval start, now;
  gettimeofday(&start, nullptr);
  int idle = 0;
  while (!isTerminated && BuffSend.NbMsg > 0 && idle < 10000) {
    for (int i = 0; i < BuffSend.NbMsg;) {
      Atom a = XInternAtom(dpy, BuffSend.TabMsg[i].R, True);
      if (a == None || XGetSelectionOwner(dpy, a) == None) {
        free(BuffSend.TabMsg[i].Msg);
        free(BuffSend.TabMsg[i].R);
        memmove(&BuffSend.TabMsg[i], &BuffSend.TabMsg[i + 1], (BuffSend.NbMsg - i - 1) * sizeof(TypeName));
        BuffSend.NbMsg--;
      } else {
        i++;
      }
    }
    gettimeofday(&now, nullptr);
    if (BuffSend.NbMsg == 0 || now.tv_sec - start.tv_sec >= 30)
      break;
    fd_set in;
    FD_ZERO(&in);
    FD_SET(x_fd, &in);
    struct timeval tv = {1, 0};
    XFlush(dpy);
    // The flush and the round trips above read events into Xlib's queue, where the select cannot see them.
    XEvent ev;
    if (TCheckTypedEvent(dpy, SelectionRequest, &ev)) {
      SendMsgToScript(&ev);
      continue;
    }
    if (tarqSelect(x_fd + 1, &in, nullptr, nullptr, &tv) > 0) {
      if (TCheckTypedEvent(dpy, SelectionRequest, &ev))
        SendMsgToScript(&ev);
      else {
        XEventsQueued(dpy, QueuedAfterReading);
        idle++;
      }
    }
  }
}

void ShutdownX(void)
{
  if (!display_open || shutting_down)
    return;
  shutting_down = 1;
  if (x11base->quitfunc)
    ExecBloc(x11base->quitfunc);
  if (is_dead_pipe)
    return;
  if (x11base->win) {
    XUnmapWindow(dpy, x11base->win);
    XFlush(dpy);
  }
  if (x11base->TabScriptId[1]) {
    Atom a = XInternAtom(dpy, x11base->TabScriptId[1], False);
    XSetSelectionOwner(dpy, a, x11base->root, CurrentTime);
  }
  serve_queue();
  XFlush(dpy);
  for (int i = 0; i < nbwidgets; i++)
    if (tabxobj[i]->initialised)
      tabxobj[i]->DestroyObj(tabxobj[i]);
  XFlush(dpy);
  tsm_close();
  sleep(2);
  XCloseDisplay(dpy);
}

void handle_packet(TarqPacket *packet)
{
  unsigned long *body = packet->body;
  switch (packet->type) {
  case M_CONFIG_INFO: {
    char *text = (char *)&body[3];
    while (*text == ' ' || *text == '\t')
      text++;
    if (strncasecmp(text, "Colorset", 8) == 0) {
      int n = LoadColorset(text + 8);
      if (n < 0 || n >= nColorsets)
        break;
      for (int i = 0; i < nbwidgets; i++) {
        XObj *o = tabxobj[i];
        if (o->colorset != n)
          continue;
        take_colorset(o->TabColor, n);
        if (o->TypeWidget != KIND_SWALLOWEXEC) {
          SetWindowBackground(dpy, o->win, o->width, o->height, &Colorset[n], Pdepth, o->gc, False);
          XClearWindow(dpy, o->win);
        }
        o->DrawObj(o, nullptr);
      }
      if (n == x11base->colorset) {
        take_colorset(x11base->TabColor, n);
        SetWindowBackground(dpy, x11base->win, x11base->size.width, x11base->size.height, &Colorset[n], Pdepth,
                            x11base->gc, True);
        for (int i = 0; i < nbwidgets; i++) {
          XObj *o = tabxobj[i];
          if (o->TypeWidget != KIND_RECTANGLE && o->TypeWidget != KIND_SWALLOWEXEC && parent_relative(o->colorset))
            XClearArea(dpy, o->win, 0, 0, 0, 0, True);
        }
      }
    } else if (strncasecmp(text, "XineramaConfig", 14) == 0) {
      TScreenConfigureModule(text + 14);
    }
    break;
  }
  case MX_PROPERTY_CHANGE: {
    unsigned long kind = body[0], value = body[1], win = body[2];
    if (kind == 1) {
      if ((!x11base->swallowed && win == 0) || (x11base->swallowed && win == x11base->win))
        UpdateRootTransparency(1);
    } else if (kind == 2 && win == x11base->win) {
      x11base->swallowed = (int)value;
      x11base->swallower_win = 0;
      if (x11base->swallowed) {
        char *end = nullptr;
        const char *text = (const char *)&body[3];
        unsigned long w = strtoul(text, &end, 10);
        if (end != text)
          x11base->swallower_win = w;
      }
      SwallowParentChanged();
      UpdateRootTransparency(0);
    }
    break;
  }
  case M_STRING: {
    char *text = (char *)&body[3];
    char *type = nullptr;
    const char *rest = GetNextToken(text, &type);
    if (type)
      SendMsgAndString(rest ? rest : "", type);
    free(type);
    break;
  }
  default:
    for (int i = 0; i < nbwidgets; i++)
      tabxobj[i]->ProcessMsg(tabxobj[i], packet->type, body);
    break;
  }
}

long long now_us(void)
{
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (long long)tv.tv_sec * 1000000 + tv.tv_usec;
}

void MainLoop(void)
{
  int fd_width = GetFdWidth();
  long long reference = now_us();
  int proxy_busy = 0;
  while (!isTerminated) {
    while (TPending(dpy))
      ReadXServer();
    fd_set in;
    FD_ZERO(&in);
    FD_SET(x_fd, &in);
    FD_SET(fd[1], &in);
    tsm_fdset(&in);
    long long now = now_us();
    long long elapsed = now - reference;
    struct timeval tv, *timeout = nullptr;
    if (proxy_busy) {
      tv = {0, 10000};
      timeout = &tv;
    } else if (x11base->periodictasks) {
      long long rest = 1000000 - elapsed;
      rest = rest < 0 ? 0 : rest;
      tv.tv_sec = rest / 1000000;
      tv.tv_usec = rest % 1000000;
      timeout = &tv;
    }
    // A flush also reads the events that arrived meanwhile into Xlib's queue, where the select cannot see them.
    XFlush(dpy);
    if (QLength(dpy) > 0)
      continue;
    int r = tarqSelect(fd_width, &in, nullptr, nullptr, timeout);
    if (r > 0) {
      if (FD_ISSET(x_fd, &in))
        ReadXServer();
      if (FD_ISSET(fd[1], &in)) {
        TarqPacket *packet = ReadTarqPacket(fd[1]);
        if (!packet)
          exit(0);
        handle_packet(packet);
      }
      proxy_busy = tsm_process(&in);
    }
    if (!isTerminated && x11base->periodictasks && elapsed >= 1000000) {
      reference = now;
      ExecBloc(x11base->periodictasks);
      struct timespec ts = {0, 10000000};
      nanosleep(&ts, nullptr);
    }
  }
}

} // namespace

int main(int argc, char **argv)
{
  // The compiled script is released after the shut-down, which still runs its QuitFunc block.
  atexit(FreeScript);
  TlocaleInit(LC_CTYPE, "", "", "TarqScript");
  ModuleArgs *args = ParseModuleArgs(argc, argv, 0);
  if (!args) {
    fprintf(stderr, "TarqScript must be started by Tarq.\n");
    exit(1);
  }
  if (args->user_argc < 1) {
    fprintf(stderr, "TarqScript requires the script's name or path.\n");
    exit(1);
  }
  int is_child = args->user_argc >= 2 && (unsigned char)args->user_argv[1][0] == 0xA1;
  ScriptName = args->user_argv[0];
  ScriptBaseName = GetFileNameFromPath(ScriptName);
  ModuleName = GetFileNameFromPath(argv[0]);
  ref = args->window;
  fd[0] = args->to_tarq;
  fd[1] = args->from_tarq;
  // The programs the script starts inherit neither the pipes nor the X connection.
  fcntl(fd[0], F_SETFD, FD_CLOEXEC);
  fcntl(fd[1], F_SETFD, FD_CLOEXEC);
  SetMessageMask(fd, M_NEW_DESK | M_WINDOW_NAME | M_RES_CLASS | M_RES_NAME | M_END_WINDOWLIST | M_MAP |
                         M_CONFIG_INFO | M_END_CONFIG_INFO | M_STRING | M_SENDCONFIG);
  SetMessageMask(fd, MX_PROPERTY_CHANGE);
  x11base = (X11base *)safecalloc(1, sizeof(X11base));
  x11base->TabArg[0] = ModuleName;
  for (int k = 1; k < 20; k++) {
    int u = is_child ? k + 1 : k;
    x11base->TabArg[k] = u < args->user_argc ? args->user_argv[u] : nullptr;
  }
  x11base->backcolor = safestrdup("grey85");
  x11base->forecolor = safestrdup("black");
  x11base->shadcolor = safestrdup("grey55");
  x11base->hilicolor = safestrdup("grey100");
  x11base->colorset = -1;
  ScriptPath = safestrdup("");

  dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    fprintf(stderr, "[%s]: <<ERROR>> Can't open display %s\n", ScriptName, XDisplayName(nullptr));
    exit(1);
  }
  screen = DefaultScreen(dpy);
  x11base->root = RootWindow(dpy, screen);
  tlib_init_graphics(dpy);
  TlocaleAllocateWinString(&TwinString);
  XSetErrorHandler(myErrorHandler);
  if (!is_child)
    choose_top_level_name();
  else
    take_child_names(args->user_argv);
  x11base->NbChild = 0;
  x_fd = XConnectionNumber(dpy);
  fcntl(x_fd, F_SETFD, FD_CLOEXEC);
  display_open = 1;
  atexit(ShutdownX);

  ParseOptions();
  SendText(fd, "Send_WindowList", 0);
  script_host = &host;
  ReadConfig(ScriptName);
  InitCom();

  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = TerminateHandler;
  sigemptyset(&sa.sa_mask);
  int sigs[] = {SIGPIPE, SIGINT, SIGHUP, SIGTERM, SIGQUIT};
  for (int s : sigs)
    sigaddset(&sa.sa_mask, s);
  for (int s : sigs)
    sigaction(s, &sa, nullptr);

  int kc = XKeysymToKeycode(dpy, XK_Tab);
  shift_tab_ks = kc ? XkbKeycodeToKeysym(dpy, kc, 0, 1) : NoSymbol;
  BuildGUI();
  ReadTarqScriptArg(args->user_argc, args->user_argv);
  // The window manager hears of the end of start-up once the server has mapped the window.
  XSync(dpy, False);
  SendFinishedStartupNotification(fd);
  MainLoop();
  return 0;
}
