// Interactive move and resize: the geometry feedback window.
#pragma once

void resize_geometry_window(void);
