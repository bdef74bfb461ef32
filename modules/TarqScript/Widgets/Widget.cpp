// The widget kind table: a kind's type name gives its number and its six handlers.
#include "Kinds.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct KindRow {
  const char *name;
  int kind;
  ObjHandler init, destroy;
  ObjDrawHandler draw;
  ObjEvtHandler mouse;
  ObjKeyHandler key;
  ObjMsgHandler msg;
};

// The type name is both turned into the string to match and pasted onto the handler prefixes, so a
// kind can use ROW only if its handlers carry its name. SwallowExec is written out because its
// handlers end in Swallow.
#define ROW(N, K) {#N, K, Init##N, Destroy##N, Draw##N, EvtMouse##N, EvtKey##N, ProcessMsg##N}
const KindRow kinds[] = {
    ROW(PushButton, KIND_PUSHBUTTON),   ROW(RadioButton, KIND_RADIOBUTTON), ROW(ItemDraw, KIND_ITEMDRAW),
    ROW(CheckBox, KIND_CHECKBOX),       ROW(TextField, KIND_TEXTFIELD),   ROW(HScrollBar, KIND_HSCROLLBAR),
    ROW(VScrollBar, KIND_VSCROLLBAR), ROW(PopupMenu, KIND_POPUPMENU),   ROW(Rectangle, KIND_RECTANGLE),
    ROW(MiniScroll, KIND_MINISCROLL), {"SwallowExec", KIND_SWALLOWEXEC, InitSwallow, DestroySwallow, DrawSwallow, EvtMouseSwallow, EvtKeySwallow, ProcessMsgSwallow}, ROW(HDipstick, KIND_HDIPSTICK),
    ROW(VDipstick, KIND_VDIPSTICK),   ROW(List, KIND_LIST),             ROW(Menu, KIND_MENU),
};

} // namespace

void ChooseFunction(XObj *xobj, const char *type)
{
  // The name must match exactly, including case. On return the kind number and all six handlers
  // are set; an unknown or null type ends the program instead, so callers have no failure to check
  // for.
  for (const KindRow &r : kinds) {
    if (type && strcmp(type, r.name) == 0) {
      xobj->TypeWidget = r.kind;
      xobj->InitObj = r.init;
      xobj->DestroyObj = r.destroy;
      xobj->DrawObj = r.draw;
      xobj->EvtMouse = r.mouse;
      xobj->EvtKey = r.key;
      xobj->ProcessMsg = r.msg;
      return;
    }
  }
  fprintf(stderr, "Item %s unknow\n", type ? type : "");
  exit(1);
}
