// Pager drawing entry points shared between its drawing files.
#pragma once

bool pager_has_colorset(int cs);
// The colorset's pixmap is ParentRelative.
bool pager_cs_parent_relative(int cs);
// ParentRelative or a root-transparent pixmap.
bool pager_cs_transparent(int cs);

void ReConfigureAll(void);
void ReConfigureIcons(int do_reconfigure_desk_only);
void update_pr_transparent_subwindows(int i);
void draw_window_border(PagerWindow *t, Window w, int width, int height);
void do_label_window(PagerWindow *t, Window w);
void do_picture_window(PagerWindow *t, Window w, int width, int height);
void IconMoveWindow(XEvent *Event, PagerWindow *t);
void setup_balloon_window(int i);
void setup_balloon_gc(int i, PagerWindow *t);
void set_window_colorset_background(PagerWindow *t, colorset_t *csetp);
