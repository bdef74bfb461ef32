// Fuzz target: whole configuration lines through the command interpreter, as the configuration is read at start-up, with the commands that start programs, read files, quit or wait for the user stubbed at their edge.
#include <stdlib.h>
#include <string.h>

#include <string>

#include <X11/Xlib.h>

#include "Bindings.h"
#include "TRender.h"
#include "XUtil.h"
#include "builtin_defaults.h"
#include "decor.h"
#include "events.h"
#include "ewmh.h"
#include "frame.h"
#include "functions.h"
#include "gnome.h"
#include "menuroot.h"
#include "screen.h"
#include "signals.h"
#include "style.h"
#include "support.h"
#include "update.h"
#include "virtual.h"

// The stubbed commands. The fuzz build links this target with the linker's --wrap for each of
// them (see CMakeLists.txt), so that the command table calls these instead: they start a
// program or a module, read a file, end or restart the window manager, make the connection
// synchronous, or wait for a window, the pointer or a menu choice.
#define STUB(mangled)                                                                               \
  extern "C" void __wrap_##mangled(cond_rc_t *, const exec_context_t *, char *) {}
STUB(_Z8CMD_ExecP9cond_rc_tPK14exec_context_tPc)
STUB(_Z16CMD_ExecUseShellP9cond_rc_tPK14exec_context_tPc)
STUB(_Z10CMD_ModuleP9cond_rc_tPK14exec_context_tPc)
STUB(_Z21CMD_ModuleSynchronousP9cond_rc_tPK14exec_context_tPc)
STUB(_Z20CMD_ModuleListenOnlyP9cond_rc_tPK14exec_context_tPc)
STUB(_Z12CMD_PipeReadP9cond_rc_tPK14exec_context_tPc)
STUB(_Z8CMD_ReadP9cond_rc_tPK14exec_context_tPc)
STUB(_Z8CMD_QuitP9cond_rc_tPK14exec_context_tPc)
STUB(_Z14CMD_QuitScreenP9cond_rc_tPK14exec_context_tPc)
STUB(_Z15CMD_QuitSessionP9cond_rc_tPK14exec_context_tPc)
STUB(_Z11CMD_RestartP9cond_rc_tPK14exec_context_tPc)
STUB(_Z15CMD_SaveSessionP9cond_rc_tPK14exec_context_tPc)
STUB(_Z19CMD_SaveQuitSessionP9cond_rc_tPK14exec_context_tPc)
STUB(_Z8CMD_WaitP9cond_rc_tPK14exec_context_tPc)
STUB(_Z8CMD_MenuP9cond_rc_tPK14exec_context_tPc)
STUB(_Z9CMD_PopupP9cond_rc_tPK14exec_context_tPc)
STUB(_Z14CMD_WindowListP9cond_rc_tPK14exec_context_tPc)
STUB(_Z15CMD_TearMenuOffP9cond_rc_tPK14exec_context_tPc)
STUB(_Z13CMD_RecaptureP9cond_rc_tPK14exec_context_tPc)
STUB(_Z14CMD_StrokeFuncP9cond_rc_tPK14exec_context_tPc)
STUB(_Z16CMD_XSynchronizeP9cond_rc_tPK14exec_context_tPc)
STUB(_Z18CMD_GnomeShowDesksP9cond_rc_tPK14exec_context_tPc)

// The wait for the user in a drag of the viewport, a fake click and the like: it ends as when the
// program is to end, which every such loop takes as its end.
extern "C" bool __wrap__Z16modal_mask_eventlP7_XEvent(long, XEvent *)
{
  return false;
}

namespace {

const exec_context_t *exc;

// What a configuration may leave behind that grows with every input: functions, menus, styles,
// bindings and decors are emptied after each, so that each input starts alike.
void forget_definitions()
{
  while (Scr.functions != nullptr) {
    Scr.functions->use_depth = 0;
    DestroyFunction(Scr.functions);
  }
  while (Menus.all != nullptr)
    DestroyMenu(Menus.all, 0, 0);
  while (style_list_first() != nullptr)
    remove_style_from_list(style_list_first(), 1);
  while (Scr.AllBindings != nullptr)
    RemoveBinding(&Scr.AllBindings, Scr.AllBindings);
  while (Scr.DefaultDecor.next != nullptr) {
    TarqDecor *d = Scr.DefaultDecor.next;
    Scr.DefaultDecor.next = d->next;
    DestroyTarqDecor(d);
    free(d);
  }
  Scr.cur_decor = nullptr;
  Scr.last_added_item.type = ADDED_NONE;
  Scr.last_added_item.item = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  setenv("FUZZ_VAR", "value", 1);
  fuzz_support::start_wm();
  XSetErrorHandler(TarqErrorHandler);
  // as start-up prepares the screen before it reads the configuration
  TShapeInit(dpy);
  TRenderInit(dpy);
  frame_init();
  InitEventHandlerJumpTable();
  static char gray_bits[] = {0x02, 0x01};
  Scr.gray_bitmap = XCreateBitmapFromData(dpy, Scr.Root, gray_bits, 2, 2);
  EWMH_Init();
  ReadingStartupConfig = 1;
  SetRCDefaults();
  flush_window_updates();
  simplify_style_list();
  initPanFrames();
  GNOME_Init();
  exec_context_changes_t ecc = {};
  ecc.type = EXCT_INIT;
  ecc.w.wcontext = C_ROOT;
  exc = exc_create_context(&ecc, ECC_TYPE | ECC_WCONTEXT);
  return 0;
}

// The input is a piece of a configuration: each line is run in turn, as a configuration file's
// lines are at start-up (a window command finds no window to choose).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  size_t at = 0;
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos)
      nl = text.size();
    std::string line = text.substr(at, nl - at);
    execute_function(nullptr, exc, line.c_str(), 0);
    at = nl + 1;
  }
  flush_window_updates();
  forget_definitions();
  // events of what the lines made are not this program's to handle
  XSync(dpy, True);
  return 0;
}

// Allocation stacks are unwound in full, through the font libraries that have no frame pointers,
// so that the leak suppressions can name those libraries' own cache functions.
extern "C" const char *__asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
