// Console socket shared by the console server and its client: path, address and the send/receive calls.
#include "ConsoleSocket.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int tarq_send(int socket, const char *buffer, size_t length, int flags)
{
	int r;
	size_t done = 0;
	do
	{
		r = (int)send(socket, buffer + done, length - done, flags);
		if (r > 0)
		{
			done += (size_t)r;
		}
	} while ((r > 0 && done < length) || (r < 0 && errno == EINTR));
	return r;
}

int tarq_recv(int socket, char *buffer, size_t length, int flags)
{
	int r;
	do
	{
		r = (int)recv(socket, buffer, length, flags);
	} while (r < 0 && errno == EINTR);
	return r;
}

int console_socket_address(const char *who, std::string *path, struct sockaddr_un *addr, socklen_t *len)
{
	const char *dir = getenv("TARQ_USERDIR");
	if (dir == nullptr)
	{
		fprintf(stderr, "%s: TARQ_USERDIR is not set\n", who);
		return -1;
	}
	*path = std::string(dir) + "/.TarqConsole-Socket";
	memset(addr, 0, sizeof(*addr));
	addr->sun_family = AF_UNIX;
	// A path cut to fit the address would name another file.
	if (path->size() >= sizeof(addr->sun_path))
	{
		fprintf(stderr, "%s: socket path too long (%zu bytes, at most %zu): %s\n", who, path->size(),
			sizeof(addr->sun_path) - 1, path->c_str());
		return -1;
	}
	memcpy(addr->sun_path, path->c_str(), path->size() + 1);
	*len = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + path->size() + 1);
	return 0;
}
