// Dock module program entry.
#include "Wharf.h"

int main(int argc, char **argv)
{
	return WharfMain(argc, argv);
}
