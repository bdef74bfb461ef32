// Console socket shared by the console server and its client: path, address and the send/receive calls.
#pragma once

#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <string>

// Largest message of the client: command text, newline and NUL.
const int CONSOLE_MAX_MESSAGE = 1000;

// Sends all length bytes, resuming after partial sends and EINTR; the last send's result.
int tarq_send(int socket, const char *buffer, size_t length, int flags);
// One recv, repeated while it fails with EINTR; recv's result.
int tarq_recv(int socket, char *buffer, size_t length, int flags);

// Fills *addr and *len with the socket path $TARQ_USERDIR/.TarqConsole-Socket and keeps the path in *path.
// On a missing TARQ_USERDIR or a path that does not fit the address, prints "<who>: ..." to standard
// error and returns -1; 0 on success.
int console_socket_address(const char *who, std::string *path, struct sockaddr_un *addr, socklen_t *len);
