// The path stem shared by the command server and its client: command FIFO (C), message FIFO (M) and lock file (R).
#pragma once

// A new stem the caller frees: "/var/tmp/" (or "/tmp/") "TarqCommand-", the host
// name when the display name is empty or starts with ':', the display name, and
// ".0" when it names no screen. When one of stem+"R", +"C", +"M" exists and is
// not the user's own single-linked plain file, the stem moves under
// $TARQ_USERDIR; NULL when that is not set.
char *fifos_get_default_name(void);
