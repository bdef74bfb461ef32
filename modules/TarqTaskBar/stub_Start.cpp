// Task bar start and launch buttons: stand-in that takes no options and makes no start button yet.
#include "TarqTaskBar.h"

int StartAndLaunchButtonsWidth = 0;
int StartAndLaunchButtonsHeight = 0;
int WindowButtonsLeftMargin = 0;
int WindowButtonsRightMargin = 0;
Button *StartButton = nullptr;

int StartButtonParseConfig(char *)
{
	return 0;
}

void StartButtonInit(int)
{
}

void StartButtonDraw(int, XEvent *)
{
}

int MouseInStartButton(int, int, int *whichButton, int *startButtonPressed, int *)
{
	*whichButton = -1;
	*startButtonPressed = 0;
	return 0;
}

void StartButtonUpdate(const char *, int, int)
{
}
