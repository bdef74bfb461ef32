// Stand-in for the decor services until styles and decorations are built: a decor holds only its name.
#include "screen.h"
#include "Colorset.h"
#include "colorset.h"
#include "decor.h"
#include "stub_common.h"

void InitTarqDecor(TarqDecor *decor)
{
	decor->tag = nullptr;
	decor->next = nullptr;
}

void alloc_colorset(int n)
{
	AllocColorset(n);
}
