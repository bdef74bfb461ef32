// Button tree: effective settings of a button looked up through its containers, cell geometry, allocation and the walks over the tree.
#pragma once

#include "TarqButtons.h"
#include "gravity.h"

// Effective settings: the button's own value, else the nearest container default, else the fallback.
TlocaleFont *buttonFont(button_info *b);
Pixel buttonFore(button_info *b);
Pixel buttonBack(button_info *b);
Pixel buttonHilite(button_info *b);
Pixel buttonShadow(button_info *b);
int buttonFrameSigned(button_info *b);
int buttonXPad(button_info *b);
int buttonYPad(button_info *b);
// Merged bit by bit: each bit from the nearest level whose mask has it.
unsigned char buttonJustify(button_info *b);
unsigned char buttonSwallow(button_info *b);
int buttonSwallowCount(button_info *b);
// Pointer-over and pressed defaults come from the root container only; -1 for none.
int buttonColorset(button_info *b);
// The title and icon of the button's current state (pressed, pointer-over, normal).
char *buttonTitle(button_info *b);
TarqPicture *buttonIcon(button_info *b);
unsigned short iconFlagSet(button_info *b);

// Pixel position of cell i of b's parent grid, and b's pixel size there.
int buttonXPos(button_info *b, int i);
int buttonYPos(button_info *b, int i);
int buttonWidth(button_info *b);
int buttonHeight(button_info *b);
// Position of b's cell with its padding and frame.
void buttonInfo(button_info *b, int *x, int *y, int *px, int *py, int *f);
// The area inside frame and padding, at least 1 x 1.
void GetInternalSize(button_info *b, int *x, int *y, int *w, int *h);
// 1 with *r_b the nearest button (b or above, never the root) that paints its own background; 0 when the root's shows.
int buttonBackgroundButton(button_info *b, button_info **r_b);

// Makes sure ub's grid has an entry num, growing it in steps of 32.
void alloc_buttonlist(button_info *ub, int num);
// A new button with its defaults in entry num of ub's grid.
button_info *alloc_button(button_info *ub, int num);
// Gives b an empty grid; the root gets the global defaults.
void MakeContainer(button_info *b);
// Resumable depth-first walk; start with *ub = the root and *i = -1. With all, containers come too.
button_info *NextButton(button_info **ub, button_info **b, int *i, int all);
// Index of the top-left cell of the button covering cell index, or -1.
int button_belongs_to(button_info *ub, int index);
button_info *get_xy_button(button_info *ub, int row, int column);
// The innermost button at x, y relative to ub.
button_info *select_button(button_info *ub, int x, int y);
void get_button_root_geometry(rectangle *r, button_info *b);
// Frees b with everything it owns (a container with its buttons).
void free_button(button_info *b);
