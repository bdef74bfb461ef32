// Fuzz target: gradient text (type letter, colour count, segments and percentages) and the colour ramp made from it.
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "Gradient.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz_support::start_display();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  if (text.empty())
    return 0;
  // The first character is the type letter, as in the colorset and style options.
  IsGradientTypeSupported(text[0]);
  char *gradient = text.data() + 1;
  char *rest = nullptr;
  char **colors = nullptr;
  int *perc = nullptr;
  int nsegs = 0;
  int ncolors = ParseGradient(gradient, &rest, &colors, &perc, &nsegs);
  if (rest != nullptr && (rest < gradient || rest > gradient + strlen(gradient)))
    abort();
  if (ncolors == 0)
    return 0;
  if (ncolors < 2 || ncolors > MAX_GRADIENT_COLORS || nsegs < 1 || nsegs > MAX_GRADIENT_SEGMENTS)
    abort();
  for (int i = 0; i <= nsegs; i++)
    if (colors[i] == nullptr)
      abort();
  // Dithered ramps only compute colours: nothing is allocated on the server.
  XColor *ramp = AllocAllGradientColors(colors, perc, nsegs, ncolors, True);
  free(ramp);
  return 0;
}
