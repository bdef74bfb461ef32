// Icon box module program entry.
#include "IconBox.h"

int main(int argc, char **argv)
{
	return IconBoxMain(argc, argv);
}
