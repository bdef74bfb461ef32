// Button bar module-wide state shared by all its parts.
#include "TarqButtons.h"

Display *Dpy = nullptr;
int screen = 0;
Window Root = None;
int dpw = 0, dph = 0;
char *MyName = (char *)"TarqButtons";
int fd[2] = {-1, -1};
button_info *UberButton = nullptr;
button_info *ActiveButton = nullptr;
button_info *CurrentButton = nullptr;
int is_pointer_in_current_button = 0;
int is_transient = 0, is_transient_panel = 0;
Window MyWindow = None;
