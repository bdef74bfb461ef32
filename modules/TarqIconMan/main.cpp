// Icon manager module program entry.
#include "iconman.h"

int main(int argc, char **argv)
{
	return IconManMain(argc, argv);
}
