// Drawing entry points that do nothing, so the record tests watch the records alone without pager windows.
#include "pager.h"

void AddNewWindow(PagerWindow *) {}
void ChangeDeskForWindow(PagerWindow *, long) {}
void MoveResizePagerView(PagerWindow *, int) {}
void MoveStickyWindow(int, int) {}
void Hilight(PagerWindow *, int) {}
void ReConfigure(void) {}
void MovePage(int) {}
void update_pr_transparent_windows(void) {}
void change_colorset(int) {}
void DrawGrid(int, int, Window, XRectangle *) {}
void MapBalloonWindow(PagerWindow *, int) {}
void UnmapBalloonWindow(void) {}
