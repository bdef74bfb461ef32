// Button bar configuration reading: the window manager's lines and the bar's own file, the global options, and the word readers all bar parsers share.
#pragma once

#include "TarqButtons.h"

// Configuration file named on the command line or by the File option; NULL when none.
extern char *config_file;
// Image search path from the window manager's ImagePath line.
extern char *imagePath;
// Bar window size from Geometry (-1 when not given) and cell size from ButtonGeometry (0 when not given).
extern int w, h;
extern int button_width, button_height;
// 1 when the last geometry option read was ButtonGeometry.
extern int has_button_geometry;

// Reads the module lines "*<MyName>..." and the global lines from the window manager, then config_file.
void ParseConfiguration(button_info *ub);
// One line without the alias prefix; *ubb is the current container and may change.
void ParseConfigLine(button_info **ubb, char *s);
// Reads config_file line by line into ParseConfigLine, starting with ub as current container.
void ParseConfigFile(button_info *ub);
// Geometry or (is_button_geometry 1) cell geometry into the globals and UberButton's x, y, w, h.
void parse_window_geometry(char *geom, int is_button_geometry);

// First character of s that is not white space; NULL stays NULL.
char *trimleft(char *s);
// The next word of an option list as a new string (NULL when none); *s moves past it and past a ',' or ')' right after it.
char *seekright(char **s);
// A font name: the raw text up to the next ',' or newline outside quotes, trimmed, one closing ')' dropped.
char *my_get_font(char **s);
// The delimiter that ended the last word read by seekright.
extern char terminator;

// A decimal integer after optional white space: 1 with *value set and *s moved past it, 0 when no digit came.
int read_int(char **s, int *value);
