// Proxy module program entry.
#include "Proxy.h"

int main(int argc, char **argv)
{
	return ProxyMain(argc, argv);
}
