// Form module program: one dialog described in module configuration lines.
#include "TarqForm.h"

int main(int argc, char **argv)
{
	return form_main(argc, argv);
}
