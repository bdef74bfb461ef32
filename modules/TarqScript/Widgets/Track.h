// The press-tracking loop the button kinds share: follows the pointer in and out of the widget until a release.
#pragma once

#include "TarqScript.h"

// Calls look(xobj, 1, first) for the pressed look and look(xobj, 0, first) for the released one; returns inside.
int TrackPress(XObj *xobj, void (*look)(XObj *, int pressed, int first));
