// Handlers of the display, slider, list, menu and text widget kinds, and the small helpers they share.
#pragma once

#include "TarqScript.h"

WIDGET_HANDLERS(ItemDraw)
WIDGET_HANDLERS(Rectangle)
WIDGET_HANDLERS(HDipstick)
WIDGET_HANDLERS(VDipstick)
WIDGET_HANDLERS(HScrollBar)
WIDGET_HANDLERS(VScrollBar)
WIDGET_HANDLERS(MiniScroll)
WIDGET_HANDLERS(List)
WIDGET_HANDLERS(Menu)
WIDGET_HANDLERS(PopupMenu)
WIDGET_HANDLERS(TextField)

void DrawThumbH(XObj *xobj, XEvent *evp);
void HideThumbH(XObj *xobj);
void DrawThumbV(XObj *xobj, XEvent *evp);
void HideThumbV(XObj *xobj);
void DrawCellule(XObj *xobj, XEvent *evp);
void DrawVSbList(XObj *xobj, int state);
void DrawPointTxt(XObj *xobj, unsigned long pixel);

// The widget's four colours from its colour names or its colorset.
void ComputeObjColors(XObj *xobj);
// The pointer position relative to the main window, less the widget's position.
XPoint PointerInObj(XObj *xobj);
// Blocks until new data arrives on the X connection; returns at once when an event of the given type is queued.
void WaitXInput(int type);
// Pixel width of a text in the widget's font.
int ObjTextWidth(XObj *xobj, const char *s);
