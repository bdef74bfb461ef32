// Shared set-up of the command-interpreter fuzz targets: the screen as start-up prepares it, the stubbed commands and the definitions emptied after each input.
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
#include "interpreter.h"
#include "menuroot.h"
#include "screen.h"
#include "signals.h"
#include "style.h"
#include "support.h"
#include "update.h"
#include "virtual.h"

// The stubbed commands. The fuzz build links the interpreter's targets with the linker's --wrap for each of
// them (see CMakeLists.txt), so that the command table calls these instead: they start a
// program or a module, read a file, end or restart the window manager, make the connection
// synchronous, or wait for a window, the pointer or a menu choice.
// Each stub also names the wrapped handler's __real_ symbol: the linker resolves it only when
// --wrap names a function that exists, so a renamed handler or a changed signature (which
// changes the C++ name and leaves the wrap silently unused) fails the link instead.
#define STUB(mangled)                                                                               \
  extern "C" void __real_##mangled(cond_rc_t *, const exec_context_t *, char *);                  \
  extern "C" void __wrap_##mangled(cond_rc_t *, const exec_context_t *, char *) {}                \
  [[gnu::used]] static void (*const real_##mangled)(cond_rc_t *, const exec_context_t *, char *) = \
    __real_##mangled;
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
extern "C" bool __real__Z16modal_mask_eventlP7_XEventmx(long, XEvent *, Window, long long);
extern "C" bool __wrap__Z16modal_mask_eventlP7_XEventmx(long, XEvent *, Window, long long)
{
  return false;
}
[[gnu::used]] static bool (*const real_modal_mask_event)(long, XEvent *, Window, long long) =
  __real__Z16modal_mask_eventlP7_XEventmx;

namespace fuzz_support {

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


void start_interpreter()
{
  static bool is_done = false;
  if (is_done)
    return;
  is_done = true;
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
}

} // namespace fuzz_support

// Allocation stacks are unwound in full, through the font libraries that have no frame pointers,
// so that the leak suppressions can name those libraries' own cache functions.
extern "C" const char *__asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
