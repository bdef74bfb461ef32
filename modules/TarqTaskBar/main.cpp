// Task bar module program entry.
#include "TarqTaskBar.h"

int main(int argc, char **argv)
{
	return TaskBarMain(argc, argv);
}
