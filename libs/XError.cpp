// X error reports: the fatal report of modules with request names, and the temporary error-handler protocol.
#include "XError.h"

#include "TRender.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// Turns X errors into a readable report that ends the process, and lets a caller swap in a
// temporary error handler. The report takes its request name from a table of core requests or from
// the Render extension's opcode. The temporary handler protocol rests on one saved pointer,
// old_handler: set fills it, the call to the next handler uses it and reset empties it, so set and
// reset must alternate. A call out of that order ends the process through do_coredump.
struct request_row
{
  // Not read by request_name, which finds a row by its position; it shows the opcode that the
  // position must agree with.
  int code;
  const char *name;
};

// The core protocol requests by major opcode; the text requests keep their short names.
const request_row request_names[] = {
  {1, "CreateWindow"},
  {2, "ChangeWindowAttributes"},
  {3, "GetWindowAttributes"},
  {4, "DestroyWindow"},
  {5, "DestroySubwindows"},
  {6, "ChangeSaveSet"},
  {7, "ReparentWindow"},
  {8, "MapWindow"},
  {9, "MapSubwindows"},
  {10, "UnmapWindow"},
  {11, "UnmapSubwindows"},
  {12, "ConfigureWindow"},
  {13, "CirculateWindow"},
  {14, "GetGeometry"},
  {15, "QueryTree"},
  {16, "InternAtom"},
  {17, "GetAtomName"},
  {18, "ChangeProperty"},
  {19, "DeleteProperty"},
  {20, "GetProperty"},
  {21, "ListProperties"},
  {22, "SetSelectionOwner"},
  {23, "GetSelectionOwner"},
  {24, "ConvertSelection"},
  {25, "SendEvent"},
  {26, "GrabPointer"},
  {27, "UngrabPointer"},
  {28, "GrabButton"},
  {29, "UngrabButton"},
  {30, "ChangeActivePointerGrab"},
  {31, "GrabKeyboard"},
  {32, "UngrabKeyboard"},
  {33, "GrabKey"},
  {34, "UngrabKey"},
  {35, "AllowEvents"},
  {36, "GrabServer"},
  {37, "UngrabServer"},
  {38, "QueryPointer"},
  {39, "GetMotionEvents"},
  {40, "TranslateCoords"},
  {41, "WarpPointer"},
  {42, "SetInputFocus"},
  {43, "GetInputFocus"},
  {44, "QueryKeymap"},
  {45, "OpenFont"},
  {46, "CloseFont"},
  {47, "QueryFont"},
  {48, "QueryTextExtents"},
  {49, "ListFonts"},
  {50, "ListFontsWithInfo"},
  {51, "SetFontPath"},
  {52, "GetFontPath"},
  {53, "CreatePixmap"},
  {54, "FreePixmap"},
  {55, "CreateGC"},
  {56, "ChangeGC"},
  {57, "CopyGC"},
  {58, "SetDashes"},
  {59, "SetClipRectangles"},
  {60, "FreeGC"},
  {61, "ClearArea"},
  {62, "CopyArea"},
  {63, "CopyPlane"},
  {64, "PolyPoint"},
  {65, "PolyLine"},
  {66, "PolySegment"},
  {67, "PolyRectangle"},
  {68, "PolyArc"},
  {69, "FillPoly"},
  {70, "PolyFillRectangle"},
  {71, "PolyFillArc"},
  {72, "PutImage"},
  {73, "GetImage"},
  {74, "PolyText"},
  {75, "PolyText1"},
  {76, "ImageText"},
  {77, "ImageText1"},
  {78, "CreateColormap"},
  {79, "FreeColormap"},
  {80, "CopyColormapAndFree"},
  {81, "InstallColormap"},
  {82, "UninstallColormap"},
  {83, "ListInstalledColormaps"},
  {84, "AllocColor"},
  {85, "AllocNamedColor"},
  {86, "AllocColorCells"},
  {87, "AllocColorPlanes"},
  {88, "FreeColors"},
  {89, "StoreColors"},
  {90, "StoreNamedColor"},
  {91, "QueryColors"},
  {92, "LookupColor"},
  {93, "CreateCursor"},
  {94, "CreateGlyphCursor"},
  {95, "FreeCursor"},
  {96, "RecolorCursor"},
  {97, "QueryBestSize"},
  {98, "QueryExtension"},
  {99, "ListExtensions"},
  {100, "ChangeKeyboardMapping"},
  {101, "GetKeyboardMapping"},
  {102, "ChangeKeyboardControl"},
  {103, "GetKeyboardControl"},
  {104, "Bell"},
  {105, "ChangePointerControl"},
  {106, "GetPointerControl"},
  {107, "SetScreenSaver"},
  {108, "GetScreenSaver"},
  {109, "ChangeHosts"},
  {110, "ListHosts"},
  {111, "SetAccessControl"},
  {112, "SetCloseDownMode"},
  {113, "KillClient"},
  {114, "RotateProperties"},
  {115, "ForceScreenSaver"},
  {116, "SetPointerMapping"},
  {117, "GetPointerMapping"},
  {118, "SetModifierMapping"},
  {119, "GetModifierMapping"},
};
constexpr int n_request_names = (int)(sizeof(request_names) / sizeof(request_names[0]));
// Checks the number of rows but not their order: two swapped rows would still compile and give
// wrong names.
static_assert(n_request_names == 119, "one row per core request");

// Null means that no temporary handler is installed; with a single slot, temporary handlers cannot
// nest.
terror_handler_t old_handler = nullptr;

} // namespace

const char *request_name(int code)
{
  // Shared by all calls, so the text for one unknown code is overwritten by the next; a caller
  // that keeps it must copy it.
  static char buf[32];

  // Opcode 1 is row 0 and opcode 119 is row 118; 0 and 120 fall through to the tests below.
  if (code >= 1 && code <= n_request_names)
    return request_names[code - 1].name;
  // An opcode that is not positive is ignored, so that code 0 is reported as unknown and not as
  // Render.
  int render_opcode = TRenderGetMajorOpCode();
  if (render_opcode > 0 && code == render_opcode)
    return "XRender";
  snprintf(buf, sizeof(buf), "Unknown: %d", code);
  return buf;
}

void do_coredump(void)
{
  // A normal exit, so atexit handlers run and stdio is flushed; no core file is written.
  exit(99);
}

void PrintXErrorAndCoredump(Display *dpy, XErrorEvent *error, const char *MyName)
{
  char msg[256];

  msg[0] = 0;
  // Error codes below 128 belong to the core protocol and go straight to Xlib. Higher ones come
  // from extensions: the Render text is tried first, and Xlib is asked when there is none.
  if (error->error_code < 128 || !TRenderGetErrorText(error->error_code, msg))
    XGetErrorText(dpy, error->error_code, msg, sizeof(msg));
  fprintf(stderr, "%s: Cause of next X Error.\n", MyName);
  fprintf(stderr, "   Error: %d (%s)\n", error->error_code, msg);
  fprintf(stderr, "   Major opcode of failed request:  %d (%s)\n", error->request_code,
          request_name(error->request_code));
  fprintf(stderr, "   Minor opcode of failed request:  %d \n", error->minor_code);
  fprintf(stderr, "   Resource id of failed request:  0x%lx \n", error->resourceid);
  do_coredump();
}

void terror_set_temp_error_handler(terror_handler_t new_handler)
{
  // A second install would overwrite old_handler with the first temporary handler, and the
  // original could no longer be restored.
  if (old_handler != nullptr)
    do_coredump();
  // Xlib reports errors when it reads them, not when the request is made. Nothing here calls
  // XSync, so errors of earlier requests still under way reach new_handler unless the caller syncs
  // first; the same holds before the reset.
  old_handler = XSetErrorHandler(new_handler);
}

void terror_reset_temp_error_handler(void)
{
  if (old_handler == nullptr)
    do_coredump();
  XSetErrorHandler(old_handler);
  // Frees the slot, without which the next install would end the process.
  old_handler = nullptr;
}

int terror_call_next_error_handler(Display *dpy, XErrorEvent *error)
{
  if (old_handler == nullptr)
    do_coredump();
  // Runs the kept handler without installing it, so the temporary one stays in place for later
  // errors.
  return old_handler(dpy, error);
}

void terror_unexpected_error(Display *dpy, XErrorEvent *error, const char *MyName)
{
#ifdef TARQ_FATAL_X_ERRORS
  // Does not return, so in this build the calling handler's remaining code is not reached.
  PrintXErrorAndCoredump(dpy, error, MyName);
#else
  (void)dpy;
  (void)error;
  (void)MyName;
#endif
}
