// Tests of key and mouse bindings on a private X server: records per keycode and column, grabs with ignored modifiers.
#include <gtest/gtest.h>

#include "xserver.h"

#include "Bindings.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <string>

namespace {

class KeyBindings : public ::testing::Test {
protected:
  static void SetUpTestSuite() { tarq_test::default_display(); }
  void SetUp() override
  {
    dpy = XOpenDisplay(tarq_test::default_display().c_str());
    ASSERT_NE(dpy, nullptr);
    root = DefaultRootWindow(dpy);
  }
  void TearDown() override
  {
    if (list)
      GrabAllWindowKeysAndButtons(dpy, root, list, C_ALL, 0xff, None, False);
    FreeBindingList(list);
    XCloseDisplay(dpy);
  }
  static void run(const std::string &cmd)
  {
    int status = -1;
    tarq_test::run_capture(cmd, &status);
    ASSERT_EQ(status, 0) << cmd;
  }
  // The events that the server produced for commands that have finished.
  bool next_event(int type, XEvent *ev)
  {
    XSync(dpy, False);
    return XCheckTypedEvent(dpy, type, ev);
  }
  int count() const
  {
    int n = 0;
    for (Binding *b = list; b; b = b->NextBinding)
      n++;
    return n;
  }
  Display *dpy = nullptr;
  Window root = None;
  Binding *list = nullptr;
};

TEST_F(KeyBindings, ShiftedSymbolGetsShiftAdded)
{
  KeyCode kc = XKeysymToKeycode(dpy, XK_a);
  ASSERT_NE(kc, 0);
  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_A, " A ", 0, C_WINDOW, "upper", nullptr, nullptr), 1);
  EXPECT_EQ(list->Button_Key, kc);
  EXPECT_EQ(list->Modifier, ShiftMask);
  EXPECT_STREQ(list->key_name, "A");
  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_A, "A", ShiftMask, C_WINDOW, "upper", nullptr,
                       nullptr),
            1);
  EXPECT_EQ(list->Modifier, ShiftMask);
  // The unshifted symbol binds once, although the core mapping repeats it in later columns.
  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_a, "a", ControlMask, C_WINDOW, "lower", nullptr,
                       nullptr),
            1);
  EXPECT_EQ(list->Modifier, ControlMask);
  // Any modifier adds nothing in any column.
  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_A, "A", AnyModifier, C_WINDOW, "any", nullptr,
                       nullptr),
            1);
  EXPECT_EQ(list->Modifier, AnyModifier);
  EXPECT_STREQ(CheckBinding(list, nullptr, kc, ShiftMask | Mod4Mask, 0, C_WINDOW, BIND_KEYPRESS, nullptr, nullptr),
               "any");
  EXPECT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_Hangul_Jeonja, "x", 0, C_WINDOW, "none", nullptr,
                       nullptr),
            0);
}

TEST_F(KeyBindings, KeyNamesResolveOnlyForKeysOfThisKeyboard)
{
  EXPECT_EQ(TarqStringToKeysym(dpy, "a"), (KeySym)XK_a);
  EXPECT_EQ(TarqStringToKeysym(dpy, "A"), (KeySym)XK_a); // the lower-case name is tried first
  EXPECT_EQ(TarqStringToKeysym(dpy, "escape"), (KeySym)XK_Escape);
  EXPECT_EQ(TarqStringToKeysym(dpy, "f1"), (KeySym)XK_F1);
  EXPECT_EQ(TarqStringToKeysym(dpy, "5"), (KeySym)XK_5);
  EXPECT_EQ(TarqStringToKeysym(dpy, "Hangul_Jeonja"), (KeySym)0); // a name, but no key produces it
  EXPECT_EQ(TarqStringToKeysym(dpy, "NoSuchKey"), (KeySym)0);
}

TEST_F(KeyBindings, SymbolOnTwoKeycodesBindsAndFiresOnBoth)
{
  // Keycode 93 is unused in the server's keymap; give it a second F9.
  run("xmodmap -e 'keycode 93 = F9'");
  XCloseDisplay(dpy);
  dpy = XOpenDisplay(tarq_test::default_display().c_str()); // a fresh connection reads the new mapping
  ASSERT_NE(dpy, nullptr);
  KeyCode first = XKeysymToKeycode(dpy, XK_F9);
  ASSERT_NE(first, 93);

  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_F9, "F9", 0, C_ROOT, "Nine", nullptr, nullptr), 2);
  GrabAllWindowKeys(dpy, root, list, C_ROOT, 0, True);
  for (int kc : {(int)first, 93}) {
    SCOPED_TRACE(kc);
    run("xdotool key " + std::to_string(kc));
    XEvent ev;
    ASSERT_TRUE(next_event(KeyPress, &ev));
    EXPECT_EQ((int)ev.xkey.keycode, kc);
    EXPECT_STREQ(CheckBinding(list, nullptr, ev.xkey.keycode, ev.xkey.state, 0, C_ROOT, BIND_KEYPRESS, nullptr,
                              nullptr),
                 "Nine");
  }

  // Rebinding collects both records.
  Binding *old = nullptr;
  CollectBindingList(dpy, &list, &old, BIND_KEYPRESS, nullptr, 0, XK_F9, 0, C_ROOT, nullptr);
  int moved = 0;
  for (Binding *b = old; b; b = b->NextBinding)
    moved++;
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(list, nullptr);
  GrabAllWindowKeys(dpy, root, old, C_ROOT, 0, False);
  FreeBindingList(old);
  run("xmodmap -e 'keycode 93 ='");
}

TEST_F(KeyBindings, ControlBindingFiresWithCapsLockOn)
{
  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_j, "j", ControlMask, C_ROOT, "CtrlJ", nullptr,
                       nullptr),
            1);
  // Lock and Num Lock ignored: the grab covers Control, +Lock, +Mod2 and +Lock+Mod2.
  GrabAllWindowKeys(dpy, root, list, C_ROOT, LockMask | Mod2Mask, True);
  run("xdotool key Caps_Lock");
  run("xdotool key ctrl+j");
  run("xdotool key Caps_Lock");
  XEvent ev;
  ASSERT_TRUE(next_event(KeyPress, &ev));
  EXPECT_EQ(ev.xkey.state & (ControlMask | LockMask), (unsigned)(ControlMask | LockMask));
  EXPECT_STREQ(CheckBinding(list, nullptr, ev.xkey.keycode, ev.xkey.state, LockMask | Mod2Mask, C_ROOT,
                            BIND_KEYPRESS, nullptr, nullptr),
               "CtrlJ");
  // Without the ignored modifiers the lookup refuses the locked state.
  EXPECT_EQ(CheckBinding(list, nullptr, ev.xkey.keycode, ev.xkey.state, 0, C_ROOT, BIND_KEYPRESS, nullptr, nullptr),
            nullptr);
}

TEST_F(KeyBindings, UngrabbedKeysAndOtherContextsDeliverNothing)
{
  ASSERT_EQ(AddBinding(dpy, &list, BIND_KEYPRESS, nullptr, 0, XK_k, "k", ControlMask, C_WINDOW, "CtrlK", nullptr,
                       nullptr),
            1);
  GrabAllWindowKeys(dpy, root, list, C_ROOT, 0, True); // the root does not stand for C_WINDOW
  run("xdotool key ctrl+k");
  XEvent ev;
  EXPECT_FALSE(next_event(KeyPress, &ev));
  GrabAllWindowKeys(dpy, root, list, C_WINDOW, 0, True);
  GrabAllWindowKeys(dpy, root, list, C_WINDOW, 0, False);
  run("xdotool key ctrl+k");
  EXPECT_FALSE(next_event(KeyPress, &ev));
}

TEST_F(KeyBindings, AnyButtonBindingIsGrabbedOnAllButtons)
{
  Window w = XCreateSimpleWindow(dpy, root, 0, 0, 200, 200, 0, 0, 0);
  XMapWindow(dpy, w);
  XSync(dpy, False);
  run("xdotool mousemove 100 100");
  ASSERT_EQ(AddBinding(dpy, &list, BIND_BUTTONPRESS, nullptr, 0, 0, nullptr, ShiftMask, C_WINDOW, "AnyButton",
                       nullptr, nullptr),
            1);
  GrabAllWindowButtons(dpy, w, list, C_WINDOW, LockMask, None, True);
  for (int button : {1, 3, 7, 9}) {
    SCOPED_TRACE(button);
    run("xdotool keydown shift click " + std::to_string(button) + " keyup shift");
    XEvent ev;
    ASSERT_TRUE(next_event(ButtonPress, &ev));
    EXPECT_EQ((int)ev.xbutton.button, button);
    EXPECT_STREQ(CheckBinding(list, nullptr, ev.xbutton.button, ev.xbutton.state, LockMask, C_WINDOW,
                              BIND_BUTTONPRESS, nullptr, nullptr),
                 "AnyButton");
    // The grab freezes the pointer until the program lets events go.
    XAllowEvents(dpy, AsyncPointer, CurrentTime);
    XSync(dpy, False);
  }
  GrabAllWindowButtons(dpy, w, list, C_WINDOW, LockMask, None, False);
  XDestroyWindow(dpy, w);
}

} // namespace
