// Window list module program entry.
#include "TarqWinList.h"

int main(int argc, char **argv)
{
	return WinListMain(argc, argv);
}
