// Test module that never finishes starting: it reads its pipe from the window manager until end of file.
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc < 6)
		return 1;
	int from_wm = atoi(argv[2]);
	char buf[4096];
	while (read(from_wm, buf, sizeof buf) > 0)
		;
	return 0;
}
