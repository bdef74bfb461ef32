// A UDP socket on the sound server's port at a loopback address of this test process's own, so that test binaries running side by side never share it.
#pragma once

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

struct RplayListener
{
	int sock = -1;
	std::string host; // the dotted address the module is to send to
	int bind_errno = 0;

	RplayListener()
	{
		// 127.0.0.0/8 is all loopback; the process id picks one address outside 127.0.0.x.
		unsigned pid = (unsigned)getpid();
		unsigned a = 1 + ((pid >> 16) & 0x3f), b = (pid >> 8) & 0xff, c = pid & 0xff;
		host = "127." + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
		sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		struct sockaddr_in addr;
		memset(&addr, 0, sizeof(addr));
		addr.sin_family = AF_INET;
		addr.sin_port = htons(5555);
		inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
		if (sock < 0 || bind(sock, (struct sockaddr *)&addr, sizeof(addr)) != 0)
		{
			bind_errno = errno;
		}
	}
	~RplayListener()
	{
		if (sock >= 0)
		{
			close(sock);
		}
	}
	RplayListener(const RplayListener &) = delete;
	RplayListener &operator=(const RplayListener &) = delete;
	bool ok() const
	{
		return sock >= 0 && bind_errno == 0;
	}
	// The next datagram, "(none)" when none comes within timeout_ms.
	std::string next(int timeout_ms)
	{
		struct pollfd p = {sock, POLLIN, 0};
		if (poll(&p, 1, timeout_ms) <= 0)
		{
			return "(none)";
		}
		char buf[2048];
		ssize_t n = recv(sock, buf, sizeof(buf), 0);
		return std::string(buf, n > 0 ? (size_t)n : 0);
	}
};
