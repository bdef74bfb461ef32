// Per-client X resources: the server's and the screen's resources read once, and the database of one client's lookups.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xresource.h>

// The resources that tarq looks up for a client (tarqstyle, desk, page, tarqscreen) and their count.
extern const char *const client_resource_names[];
extern const int n_client_resource_names;

// The most bytes of the server's and the screen's resources (the root's RESOURCE_MANAGER and SCREEN_RESOURCES)
// that are read: the output of xrdb takes a small part of it; a longer value is refused with a message.
constexpr unsigned long MAX_ROOT_RESOURCES_BYTES = 1UL << 20;

// Reads the server's resources (as the display gave them when it opened) and the screen's (the root's
// SCREEN_RESOURCES property), keeping the lines that a client's lookups may match.
void client_resources_init(void);

// The atom SCREEN_RESOURCES (None before client_resources_init).
Atom client_resources_screen_atom(void);

// Reads the screen's resources again after a change of the root's property.
void client_resources_screen_changed(void);

// A new database (NULL when empty) with the server's and the screen's resources that a lookup under name may
// match, the server's replacing the screen's of the same names; none for a name that is not plain
// (IsPlainResourceName). The caller destroys it.
XrmDatabase client_resources_database(const char *name);
