// Tests of X error reports: request names, the fatal module report, the temporary handler protocol and test-build fatality.
#include <gtest/gtest.h>

#include "xserver.h"

// Test-only access to the GC record, to make a GC that the server does not know.
#define XLIB_ILLEGAL_ACCESS
#include "TRender.h"
#include "XError.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <sys/wait.h>
#include <string>

namespace {

// Exercises X error handling from two sides: the name lookup and the temporary handler are called
// in this process, while errors expected to end a process are raised in a separate client program.
// run_client starts that program with a mode word and splits its output into the id printed first
// and the report after it, so the expected text can be built around an id known only at run time.
// The handler test counts through file-level variables, because an Xlib error handler receives no
// user data.
const std::string client = TARQ_BUILD_DIR "/tests/xutil/xerror_client";

struct client_result
{
  int status;
  std::string missing_id; // the unused resource id the client printed first
  std::string report;     // everything after it
};

client_result run_client(const char *mode)
{
  tarq_test::default_display();
  int status = -1;
  // Standard error is merged into the captured text, so the report is found whichever stream it
  // went to.
  std::string out = tarq_test::run_capture(client + " " + mode + " 2>&1", &status);
  client_result r;
  // A child ended by a signal has no exit status; -1 keeps a crash from matching the expected 99
  // or 0.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Output "0x5\nabc" gives the id "0x5" and the report "abc"; without a newline everything is
  // taken as the id and the report stays empty.
  size_t nl = out.find('\n');
  r.missing_id = out.substr(0, nl);
  r.report = nl == std::string::npos ? "" : out.substr(nl + 1);
  return r;
}

// ROW(MapWindow) becomes {X_MapWindow, "MapWindow"}, so opcode and expected name cannot drift
// apart.
#define ROW(name) {X_##name, #name}

TEST(RequestNames, EveryCoreRequestIsNamedAsTheProtocolSpellsIt)
{
  // The four text requests are written out because their expected names differ from the constants:
  // X_PolyText8 is "PolyText" and X_PolyText16 is "PolyText1".
  struct {
    int code;
    const char *name;
  } rows[] = {
    ROW(CreateWindow), ROW(ChangeWindowAttributes), ROW(GetWindowAttributes), ROW(DestroyWindow),
    ROW(DestroySubwindows), ROW(ChangeSaveSet), ROW(ReparentWindow), ROW(MapWindow), ROW(MapSubwindows),
    ROW(UnmapWindow), ROW(UnmapSubwindows), ROW(ConfigureWindow), ROW(CirculateWindow), ROW(GetGeometry),
    ROW(QueryTree), ROW(InternAtom), ROW(GetAtomName), ROW(ChangeProperty), ROW(DeleteProperty),
    ROW(GetProperty), ROW(ListProperties), ROW(SetSelectionOwner), ROW(GetSelectionOwner),
    ROW(ConvertSelection), ROW(SendEvent), ROW(GrabPointer), ROW(UngrabPointer), ROW(GrabButton),
    ROW(UngrabButton), ROW(ChangeActivePointerGrab), ROW(GrabKeyboard), ROW(UngrabKeyboard), ROW(GrabKey),
    ROW(UngrabKey), ROW(AllowEvents), ROW(GrabServer), ROW(UngrabServer), ROW(QueryPointer),
    ROW(GetMotionEvents), ROW(TranslateCoords), ROW(WarpPointer), ROW(SetInputFocus), ROW(GetInputFocus),
    ROW(QueryKeymap), ROW(OpenFont), ROW(CloseFont), ROW(QueryFont), ROW(QueryTextExtents), ROW(ListFonts),
    ROW(ListFontsWithInfo), ROW(SetFontPath), ROW(GetFontPath), ROW(CreatePixmap), ROW(FreePixmap),
    ROW(CreateGC), ROW(ChangeGC), ROW(CopyGC), ROW(SetDashes), ROW(SetClipRectangles), ROW(FreeGC),
    ROW(ClearArea), ROW(CopyArea), ROW(CopyPlane), ROW(PolyPoint), ROW(PolyLine), ROW(PolySegment),
    ROW(PolyRectangle), ROW(PolyArc), ROW(FillPoly), ROW(PolyFillRectangle), ROW(PolyFillArc), ROW(PutImage),
    ROW(GetImage), {X_PolyText8, "PolyText"}, {X_PolyText16, "PolyText1"}, {X_ImageText8, "ImageText"},
    {X_ImageText16, "ImageText1"}, ROW(CreateColormap), ROW(FreeColormap), ROW(CopyColormapAndFree),
    ROW(InstallColormap), ROW(UninstallColormap), ROW(ListInstalledColormaps), ROW(AllocColor),
    ROW(AllocNamedColor), ROW(AllocColorCells), ROW(AllocColorPlanes), ROW(FreeColors), ROW(StoreColors),
    ROW(StoreNamedColor), ROW(QueryColors), ROW(LookupColor), ROW(CreateCursor), ROW(CreateGlyphCursor),
    ROW(FreeCursor), ROW(RecolorCursor), ROW(QueryBestSize), ROW(QueryExtension), ROW(ListExtensions),
    ROW(ChangeKeyboardMapping), ROW(GetKeyboardMapping), ROW(ChangeKeyboardControl), ROW(GetKeyboardControl),
    ROW(Bell), ROW(ChangePointerControl), ROW(GetPointerControl), ROW(SetScreenSaver), ROW(GetScreenSaver),
    ROW(ChangeHosts), ROW(ListHosts), ROW(SetAccessControl), ROW(SetCloseDownMode), ROW(KillClient),
    ROW(RotateProperties), ROW(ForceScreenSaver), ROW(SetPointerMapping), ROW(GetPointerMapping),
    ROW(SetModifierMapping), ROW(GetModifierMapping),
  };
  // Core opcodes run without a gap from CreateWindow (1) to GetModifierMapping (119); the count
  // catches a dropped row.
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 119u);
  for (auto &r : rows)
    EXPECT_STREQ(request_name(r.code), r.name) << r.code;
  // A literal opcode checks the lookup against the protocol number itself, independently of the
  // header constants.
  EXPECT_STREQ(request_name(40), "TranslateCoords");
  // Codes outside 1 to 119, negative ones included, must come back with their number in the text.
  EXPECT_STREQ(request_name(0), "Unknown: 0");
  EXPECT_STREQ(request_name(127), "Unknown: 127");
  EXPECT_STREQ(request_name(200), "Unknown: 200");
  EXPECT_STREQ(request_name(-3), "Unknown: -3");
}

TEST(RequestNames, RenderOpcodeIsXRender)
{
  Display *dpy = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_NE(dpy, nullptr);
  int op, ev, err;
  // The server assigns extension opcodes at run time, so the test asks for the number instead of
  // fixing it.
  ASSERT_TRUE(XQueryExtension(dpy, "RENDER", &op, &ev, &err));
  TRenderInit(dpy);
  EXPECT_STREQ(request_name(op), "XRender");
  // The std::string operand makes this a comparison of text; two char pointers would be compared
  // by address.
  EXPECT_EQ(request_name(op + 1), "Unknown: " + std::to_string(op + 1));
  XCloseDisplay(dpy);
}

TEST(ModuleErrorReport, BadWindowPrintsFiveLinesAndExits99)
{
  client_result r = run_client("badwindow");
  EXPECT_EQ(r.status, 99);
  // Error 3 is BadWindow and opcode 8 is MapWindow; core requests have no minor opcode, hence 0.
  // The blanks before the line ends are part of the comparison.
  EXPECT_EQ(r.report, "TestModule: Cause of next X Error.\n"
                      "   Error: 3 (BadWindow (invalid Window parameter))\n"
                      "   Major opcode of failed request:  8 (MapWindow)\n"
                      "   Minor opcode of failed request:  0 \n"
                      "   Resource id of failed request:  " +
                        r.missing_id + " \n");
}

TEST(ModuleErrorReport, RenderErrorsAreNamedByTheRenderLayer)
{
  Display *dpy = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_NE(dpy, nullptr);
  int op, ev, err;
  ASSERT_TRUE(XQueryExtension(dpy, "RENDER", &op, &ev, &err));
  XCloseDisplay(dpy);
  client_result r = run_client("render");
  EXPECT_EQ(r.status, 99);
  // RENDER numbers its errors from the base in err: BadPictFormat is err + 0 and BadPicture err +
  // 1. Minor opcode 7 is FreePicture.
  EXPECT_EQ(r.report, "TestModule: Cause of next X Error.\n"
                      "   Error: " + std::to_string(err + 1) + " (BadPicture)\n"
                      "   Major opcode of failed request:  " + std::to_string(op) + " (XRender)\n"
                      "   Minor opcode of failed request:  7 \n"
                      "   Resource id of failed request:  " + r.missing_id + " \n");
}

TEST(ModuleErrorReport, UnexpectedErrorsAreFatalInTheTestBuild)
{
  client_result r = run_client("unexpected");
#ifdef TARQ_FATAL_X_ERRORS
  EXPECT_EQ(r.status, 99);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
  // remaining lines are left open.
  EXPECT_EQ(r.report.rfind("TestModule: Cause of next X Error.\n   Error: 3 (BadWindow", 0), 0u) << r.report;
#else
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "logged error 3\n");
#endif
}

TEST(ModuleErrorReport, MisusedTemporaryHandlersEndTheProcess)
{
  for (const char *mode : {"twice", "reset", "chain"}) {
    SCOPED_TRACE(mode);
    client_result r = run_client(mode);
    EXPECT_EQ(r.status, 99);
    // The status equals that of a fatal report, so the empty text is what tells the two endings
    // apart.
    EXPECT_EQ(r.report, "");
  }
}

// The handler in force before the temporary one: counts what reaches it.
int previous_calls = 0;
int previous_code = 0;
// Returning lets the program go on after the error, whereas Xlib's default handler would exit.
int previous_handler(Display *, XErrorEvent *e)
{
  previous_calls++;
  previous_code = e->error_code;
  return 0;
}

int bad_gc_seen = 0;
int bad_gc_handler(Display *dpy, XErrorEvent *e)
{
  if (e->error_code == BadGC) {
    bad_gc_seen++;
    return 0;
  }
  return terror_call_next_error_handler(dpy, e);
}

TEST(TemporaryHandler, SeesItsErrorsAndPassesOthersOn)
{
  Display *dpy = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_NE(dpy, nullptr);
  Window root = DefaultRootWindow(dpy);
  GC gc = XCreateGC(dpy, root, 0, nullptr);
  // Errors arrive asynchronously; this round trip brings in those of the setup before the counting
  // handlers are installed.
  XSync(dpy, False);
  XErrorHandler before = XSetErrorHandler(previous_handler);

  terror_set_temp_error_handler(bad_gc_handler);
  GContext real = gc->gid;
  gc->gid = XAllocID(dpy); // a GC the server does not know
  XDrawPoint(dpy, root, gc, 0, 0);
  XMapWindow(dpy, XAllocID(dpy));
  // Both errors must arrive while the temporary handler is still in force: BadGC stops there, and
  // BadWindow travels on to previous_handler.
  XSync(dpy, False);
  // XFreeGC sends the id stored in the record, so the real one has to be back before the cleanup.
  gc->gid = real;
  terror_reset_temp_error_handler();
  EXPECT_EQ(bad_gc_seen, 1);
  EXPECT_EQ(previous_calls, 1);
  EXPECT_EQ(previous_code, BadWindow);

  // The previous handler is in force again.
  XMapWindow(dpy, XAllocID(dpy));
  XSync(dpy, False);
  EXPECT_EQ(previous_calls, 2);
  EXPECT_EQ(bad_gc_seen, 1);

  // The handler is global to the process; without this, later tests would run with the counting
  // one.
  XSetErrorHandler(before);
  XFreeGC(dpy, gc);
  XCloseDisplay(dpy);
}

} // namespace
