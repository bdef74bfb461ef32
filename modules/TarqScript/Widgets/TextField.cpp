// Text field widget: a one-line editable text with a caret, a mouse selection and the primary selection.
#include "Kinds.h"

#include "PropertyBatch.h"
#include "TEvent.h"
#include "safemalloc.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// The environment is read on the first call only, so a later change of the variable has no effect.
int tracing()
{
  static int on = getenv("TARQSCRIPT_TRACE") != nullptr;
  return on;
}

int char_count(XObj *xobj) { return TlocaleStringCharLength(xobj->Ffont, xobj->title); }
// Caret, selection and scroll positions count characters, while title is indexed in bytes. This is
// the one conversion used here, and it clamps pos to the range from 0 to the length of the title.
int byte_at(XObj *xobj, int pos) { return getByteOffsetBoundsCheck(xobj->Ffont, xobj->title, pos); }

// Pixel width of the characters from position a to position b.
int span_width(XObj *xobj, int a, int b)
{
  // Both ends are clamped by byte_at, so a reversed, empty or out-of-range span measures 0 instead
  // of passing a negative length on.
  int ba = byte_at(xobj, a), bb = byte_at(xobj, b);
  if (bb <= ba)
    return 0;
  return TlocaleTextWidth(xobj->Ffont, xobj->title + ba, bb - ba);
}

// The character position under the pointer.
int position_under_pointer(XObj *xobj)
{
  // Counts characters from the first visible one, value3, for as long as the pointer lies more
  // than 8 pixels beyond their right end. With characters 10 pixels wide, value3 = 2 and px = 25,
  // the limits are 8, 18 and 28, so k stops at 2 and the result is 4. It never goes past the end
  // of the text.
  int px = PointerInObj(xobj).x;
  int L = char_count(xobj);
  int k = 0;
  while (xobj->value3 + k < L && px > span_width(xobj, xobj->value3, xobj->value3 + k) + 8)
    k++;
  return xobj->value3 + k;
}

void export_selection(XObj *xobj, Time t)
{
  // The selection is the text between value and value2, in either order. The new string is copied
  // into the eight cut buffers, then Scrapt takes ownership of it, which is why s is not freed
  // here.
  char *s = GetText(xobj, xobj->value2);
  for (int i = 0; i < 8; i++)
    XStoreBuffer(dpy, s, (int)strlen(s), i);
  free(Scrapt);
  Scrapt = s;
  // Marks the clipboard text as current, so that a middle click pastes Scrapt without asking the X
  // server for it.
  x11base->HaveXSelection = 1;
  XSetSelectionOwner(dpy, XA_PRIMARY, x11base->win, t);
}

// Follows the pointer with the selection's moving end until the button is released.
void drag_selection(XObj *xobj)
{
  // Only value2 moves here; value stays as the fixed end. Events other than motion and button
  // release are read and ignored until the release ends the loop.
  XEvent ev;
  for (;;) {
    TNextEvent(dpy, &ev);
    if (ev.type == ButtonRelease)
      return;
    if (ev.type == MotionNotify) {
      int p = position_under_pointer(xobj);
      if (p != xobj->value2) {
        xobj->value2 = p;
        DrawTextField(xobj, nullptr);
      }
    }
  }
}

// Asks the owner of PRIMARY for its text as STRING and keeps it in the clipboard text; waits at most a second.
void fetch_primary(Time t)
{
  XConvertSelection(dpy, XA_PRIMARY, XA_STRING, propriete, x11base->win, t);
  // The monotonic clock keeps the time limit right even if the system time is changed during the
  // wait.
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  XEvent ev;
  for (;;) {
    if (TCheckTypedEvent(dpy, SelectionNotify, &ev))
      break;
    // Other events on the connection can wake poll early, so the time left is worked out anew on
    // each pass. After a wake-up at 300 ms the next poll waits at most 700 ms.
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (ms >= 1000)
      return;
    struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&pfd, 1, (int)(1000 - ms));
  }
  // A property of None means that the owner could not convert the selection. Scrapt then keeps its
  // earlier text, as it does on a timeout.
  if (ev.xselection.property == None || ev.xselection.selection != XA_PRIMARY)
    return;
  // a text of bytes only: another format's items are no characters
  unsigned long nitems = 0;
  unsigned char *data = TGetCheckedProperty(dpy, x11base->win, ev.xselection.property, ev.xselection.target, 8, 1,
                                            8192, false, &nitems);
  if (data) {
    // One byte more than the item count is allocated because Scrapt is later measured with strlen
    // and needs a terminator.
    char *s = (char *)safemalloc((int)nitems + 1);
    memcpy(s, data, nitems);
    s[nitems] = 0;
    free(Scrapt);
    Scrapt = s;
    XFree(data);
  }
  // The requestor deletes the property once it has read it, which tells the owner that the
  // transfer is over.
  XDeleteProperty(dpy, x11base->win, ev.xselection.property);
}

void move_cursor(XObj *xobj, int pos)
{
  // The old caret must be painted over in the background colour before value changes, since
  // DrawPointTxt works out its place from value. Setting both positions to pos also drops the
  // selection.
  DrawPointTxt(xobj, xobj->TabColor[0]);
  xobj->value = xobj->value2 = pos;
  DrawPointTxt(xobj, xobj->TabColor[1]);
  DrawTextField(xobj, nullptr);
}

} // namespace

void InitTextField(XObj *xobj)
{
  // This has to come first: it creates the window and loads the font that the character count and
  // the size computations below depend on.
  InitObjCommon(xobj, 0, 1);
  XDefineCursor(dpy, xobj->win, XCreateFontCursor(dpy, XC_xterm));
  int L = char_count(xobj);
  xobj->value = xobj->value > L ? L : xobj->value;
  xobj->value2 = xobj->value;
  xobj->value3 = 0;
  // The height follows from the font alone, so a height set by the caller is overwritten: a font
  // height of 14 gives 24. The width is only raised, to the title's width plus 40, when it is too
  // small.
  xobj->height = xobj->Ffont->height + 10;
  int minw = ObjTextWidth(xobj, xobj->title) + 40;
  xobj->width = xobj->width < minw ? minw : xobj->width;
  ResizeObjWindow(xobj);
}

void DestroyTextField(XObj *xobj) { DestroyObjCommon(xobj); }

void DrawPointTxt(XObj *xobj, unsigned long pixel)
{
  // The caret is a small roof with its tip on the text baseline, drawn 5 pixels in from the left
  // like the text itself. The foreground is set back to TabColor[1] for whatever uses the gc next.
  int cx = 5 + span_width(xobj, xobj->value3, xobj->value);
  int b = xobj->Ffont->ascent + 5;
  XSetForeground(dpy, xobj->gc, pixel);
  XDrawLine(dpy, xobj->win, xobj->gc, cx, b, cx - 2, b + 2);
  XDrawLine(dpy, xobj->win, xobj->gc, cx, b, cx + 2, b + 2);
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
}

void DrawTextField(XObj *xobj, XEvent *)
{
  int w = xobj->width, h = xobj->height;
  if (tracing())
    fprintf(stderr, "DrawTextField: value %d value2 %d value3 %d\n", xobj->value, xobj->value2, xobj->value3);
  // The title may have become shorter since the last drawing, so the three positions are brought
  // back into 0..L before anything is measured with them.
  int L = char_count(xobj);
  xobj->value = xobj->value > L ? L : xobj->value;
  xobj->value2 = xobj->value2 > L ? L : xobj->value2;
  xobj->value3 = xobj->value3 > L ? L : xobj->value3;
  xobj->value = xobj->value < 0 ? 0 : xobj->value;
  xobj->value2 = xobj->value2 < 0 ? 0 : xobj->value2;
  xobj->value3 = xobj->value3 < 0 ? 0 : xobj->value3;
  if (tracing())
    fprintf(stderr, "DrawTextField: offset: %d offset2 %d, offset3: %d\n", byte_at(xobj, xobj->value),
            byte_at(xobj, xobj->value2), byte_at(xobj, xobj->value3));
  // Colour 2, the shadow, goes on the top and left edges and colour 3, the highlight, on the
  // others, which makes the field look sunken.
  DrawReliefRect(0, 0, w, h, xobj, 2, 3);
  // XClearArea takes a width or height of 0 to mean "up to the window's edge", so a tiny field
  // must not reach the call.
  if (w > 4 && h > 4)
    XClearArea(dpy, xobj->win, 2, 2, w - 4, h - 4, False);
  // Scroll so that the cursor stays visible.
  int s = 0;
  // Finds the smallest start from which the text up to the caret fits between the 5-pixel margins.
  // With 10-pixel characters, w = 60 and value = 8, there is room for five characters, so s ends
  // at 3.
  while (s < xobj->value && span_width(xobj, s, xobj->value) > w - 10) {
    if (tracing())
      fprintf(stderr, "nl: %d\n", s);
    s++;
  }
  // The view moves right only as far as the caret requires. When the caret is left of the view,
  // value3 goes back by one character per drawing.
  if (s > xobj->value3)
    xobj->value3 = s;
  else if (xobj->value3 > xobj->value)
    xobj->value3--;
  if (tracing())
    fprintf(stderr, "Got visible offset; %d char %d\n", byte_at(xobj, xobj->value3), xobj->value3);
  // Extends the visible part to the last character that fits entirely; a character that would be
  // cut off is left out.
  int end = xobj->value3;
  while (end < L && span_width(xobj, xobj->value3, end + 1) <= w - 10)
    end++;
  if (tracing())
    fprintf(stderr, "computed length of visible string\n");
  int b0 = byte_at(xobj, xobj->value3), b1 = byte_at(xobj, end);
  char *vis = (char *)safemalloc(b1 - b0 + 1);
  memcpy(vis, xobj->title + b0, (size_t)(b1 - b0));
  vis[b1 - b0] = 0;
  XSetForeground(dpy, xobj->gc, xobj->TabColor[1]);
  TwinString->win = xobj->win;
  TwinString->gc = xobj->gc;
  TwinString->str = vis;
  TwinString->x = 5;
  TwinString->y = xobj->Ffont->ascent + 5;
  TwinString->flags.has_colorset = 0;
  TwinString->flags.has_clip_region = 0;
  TlocaleDrawString(dpy, xobj->Ffont, TwinString, 0);
  free(vis);
  if (xobj->value != xobj->value2) {
    int a = xobj->value < xobj->value2 ? xobj->value : xobj->value2;
    int z = xobj->value < xobj->value2 ? xobj->value2 : xobj->value;
    // The selection may begin left of the visible text. As span_width gives 0 for a reversed span,
    // that distance is measured the other way round and negated: a = 1, value3 = 3 and 10-pixel
    // characters give sx = 5 - 20 = -15.
    int sx = 5 + (a >= xobj->value3 ? span_width(xobj, xobj->value3, a) : -span_width(xobj, a, xobj->value3));
    int sh = xobj->Ffont->ascent + xobj->Ffont->descent - 2;
    int sw = span_width(xobj, a, z);
    if (sw > 0 && sh > 0) {
      // Inverting works on what is already on the window, so it has to follow the text. The
      // function must go back to GXcopy, or later drawing with this gc would invert as well.
      XSetFunction(dpy, xobj->gc, GXinvert);
      XFillRectangle(dpy, xobj->win, xobj->gc, sx, 7, sw, sh);
      XSetFunction(dpy, xobj->gc, GXcopy);
    }
  }
  DrawPointTxt(xobj, xobj->TabColor[1]);
}

void EvtMouseTextField(XObj *xobj, XButtonEvent *ev)
{
  if (!ev)
    return;
  // Button 1 sets the caret and drags out a selection, button 2 pastes at the caret, and button 3
  // moves the nearer end of the selection.
  switch (ev->button) {
  case 1:
    move_cursor(xobj, position_under_pointer(xobj));
    drag_selection(xobj);
    if (xobj->value != xobj->value2) {
      export_selection(xobj, ev->time);
      SelectOneTextField(xobj);
    }
    break;
  case 2: {
    if (!x11base->HaveXSelection)
      fetch_primary(ev->time);
    int n = (int)strlen(Scrapt);
    if (n > 0) {
      // InsertText leaves value alone and returns the position after the pasted text; move_cursor
      // then puts the caret there.
      int pos = InsertText(xobj, Scrapt, n);
      move_cursor(xobj, pos);
      SendMsg(xobj, -1);
    }
    break;
  }
  case 3: {
    int p = position_under_pointer(xobj);
    // When the click falls beyond value on the side away from value2, the fixed end jumps to the
    // far end so that the old selection stays covered. With value 3, value2 7 and a click at 1,
    // value becomes 7 and the selection runs from 1 to 7.
    if ((p < xobj->value && xobj->value < xobj->value2) || (p > xobj->value && xobj->value > xobj->value2))
      xobj->value = xobj->value2;
    xobj->value2 = p;
    DrawTextField(xobj, nullptr);
    drag_selection(xobj);
    if (xobj->value != xobj->value2)
      export_selection(xobj, ev->time);
    break;
  }
  default:
    break;
  }
}

void EvtKeyTextField(XObj *xobj, XKeyEvent *ev)
{
  char buf[11];
  KeySym ks = 0;
  // XLookupString does not terminate buf, so only the returned count n says how much of it is
  // text.
  int n = XLookupString(ev, buf, 10, &ks, nullptr);
  const char *name = XKeysymToString(ks);
  if (!name)
    return;
  int L = char_count(xobj);
  // The empty Return branch keeps that key's carriage return from reaching the last branch, which
  // would insert it.
  if (strcmp(name, "Right") == 0) {
    if (xobj->value < L)
      xobj->value++;
  } else if (strcmp(name, "Left") == 0) {
    if (xobj->value > 0)
      xobj->value--;
  } else if (strcmp(name, "Return") == 0) {
  } else if (strcmp(name, "Delete") == 0 || strcmp(name, "BackSpace") == 0) {
    if (xobj->value > 0) {
      // Delete and BackSpace both remove the whole character before the caret, whatever its byte
      // length. In "aéb" with a two-byte é and value 2, from is 1 and to is 3, and the tail "b"
      // moves down together with its terminator.
      int from = byte_at(xobj, xobj->value - 1), to = byte_at(xobj, xobj->value);
      memmove(xobj->title + from, xobj->title + to, strlen(xobj->title + to) + 1);
      xobj->title = (char *)saferealloc(xobj->title, (int)strlen(xobj->title) + 1);
      xobj->value = getCharOffsetBoundsCheck(xobj->Ffont, xobj->title, from);
      SendMsg(xobj, -1);
    }
  } else if (n > 0) {
    if (tracing())
      fprintf(stderr, "Current size: %d\n", (int)strlen(xobj->title));
    xobj->value = InsertText(xobj, buf, n);
    SendMsg(xobj, -1);
  }
  // Passing through the byte offset brings value back into the text. Without a selection, value2
  // still holds the old caret position here, so any move of the caret leads to a redraw.
  int c = getCharOffsetBoundsCheck(xobj->Ffont, xobj->title, byte_at(xobj, xobj->value));
  if (c != xobj->value || c != xobj->value2) {
    DrawPointTxt(xobj, xobj->TabColor[0]);
    xobj->value = xobj->value2 = c;
    DrawPointTxt(xobj, xobj->TabColor[1]);
    DrawTextField(xobj, nullptr);
  }
}

// A text field does nothing on messages, but its row in the kind table needs this handler.
void ProcessMsgTextField(XObj *, unsigned long, unsigned long *) {}
