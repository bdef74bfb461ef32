// Stand-ins for the pager's desk drawing, miniature windows, dragging and balloons: each does nothing and reports nothing.
#include "pager.h"

void AddNewWindow(PagerWindow *) {}
void ChangeDeskForWindow(PagerWindow *, long) {}
void MoveResizePagerView(PagerWindow *, int) {}
void MoveStickyWindow(int, int) {}
void Hilight(PagerWindow *, int) {}
void ReConfigure(void) {}
void MovePage(int) {}
void DrawGrid(int, int, Window, XRectangle *) {}
void update_pr_transparent_windows(void) {}
void change_colorset(int) {}
void MapBalloonWindow(PagerWindow *, int) {}
void UnmapBalloonWindow(void) {}
void DrawInBalloonWindow(int) {}
void DrawIconGrid(int) {}
void LabelWindow(PagerWindow *) {}
void PictureWindow(PagerWindow *) {}
void BorderWindow(PagerWindow *) {}
void LabelIconWindow(PagerWindow *) {}
void PictureIconWindow(PagerWindow *) {}
void BorderIconWindow(PagerWindow *) {}
void MoveWindow(XEvent *) {}
