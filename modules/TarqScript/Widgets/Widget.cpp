// The widget kind table: a kind's type name gives its number and its six handlers.
#include "TarqScript.h"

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

#define ROW(N, K) {#N, K, Init##N, Destroy##N, Draw##N, EvtMouse##N, EvtKey##N, ProcessMsg##N}
#define LATER(N, K) {#N, K, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}
const KindRow kinds[] = {
    ROW(PushButton, KIND_PUSHBUTTON),   ROW(RadioButton, KIND_RADIOBUTTON), LATER(ItemDraw, KIND_ITEMDRAW),
    ROW(CheckBox, KIND_CHECKBOX),       LATER(TextField, KIND_TEXTFIELD),   LATER(HScrollBar, KIND_HSCROLLBAR),
    LATER(VScrollBar, KIND_VSCROLLBAR), LATER(PopupMenu, KIND_POPUPMENU),   LATER(Rectangle, KIND_RECTANGLE),
    LATER(MiniScroll, KIND_MINISCROLL), {"SwallowExec", KIND_SWALLOWEXEC, InitSwallow, DestroySwallow, DrawSwallow, EvtMouseSwallow, EvtKeySwallow,
     ProcessMsgSwallow},
    LATER(HDipstick, KIND_HDIPSTICK),
    LATER(VDipstick, KIND_VDIPSTICK),   LATER(List, KIND_LIST),             LATER(Menu, KIND_MENU),
};

} // namespace

void ChooseFunction(XObj *xobj, const char *type)
{
  for (const KindRow &r : kinds) {
    if (type && strcmp(type, r.name) == 0) {
      if (!r.init) {
        fprintf(stderr, "[%s][ChooseFunction]: <<ERROR>> widget kind %s not available yet\n", ScriptName, r.name);
        exit(1);
      }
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
