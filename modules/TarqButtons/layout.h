// Button grid layout: grid size of every container, fixed and flowing placement, numbering, and the size-hint rule for swallowed windows.
#pragma once

#include "TarqButtons.h"

// Lays out ub's grid (and first every container inside it); contradictions end the module with status 1.
void ShuffleButtons(button_info *ub);
// 0 when b was put with its top-left cell at column x, row y of ub; 1 when a cell is taken.
int PlaceAndExpandButton(int x, int y, button_info *b, button_info *ub);
// Leaves only b's top-left grid entry pointing to it.
void ShrinkButton(button_info *b, container_info *c);
// Each button's n = the index of its top-left cell, recursively.
void NumberButtons(button_info *ub);
// Fits a size to the X size hints (minimum, base, maximum, increments, aspect).
void ConstrainSize(XSizeHints *hints, int *w, int *h);
