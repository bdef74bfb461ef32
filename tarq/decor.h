// Decors: the built-in default decor, named decors chained after it, their buttons and their change marks.
#pragma once

#include "condrc.h"
#include "execcontext.h"
#include "screen.h"

// Initialises a decor to the built-in default buttons and Simple title and border faces.
void InitTarqDecor(TarqDecor *decor);
// Releases every face and the tag of a decor; the record itself stays.
void DestroyTarqDecor(TarqDecor *decor);
// Releases the faces of all ten buttons, leaving empty Simple faces.
void DestroyAllButtons(TarqDecor *decor);
// Gives every button its built-in face in all states, centred, with the MWM flags of buttons 1, 2 and 4.
void ResetAllButtons(TarqDecor *decor);
// Loads the built-in face of button index i into df.
void LoadDefaultButton(DecorFace *df, int i);
// Clears the change marks of every decor (end of the update pass).
void reset_decor_changes(void);
// A colorset changed: mark the default colours, and the decors that use it, for the update pass.
void update_tarq_colorset(int cset);
void update_decors_colorset(int cset);
int update_titlebutton_colorset(TitleButton *tb, int cset);
int update_decorface_colorset(DecorFace *df, int cset);
// Re-reads a window's style after its decor was changed and redecorates it.
void apply_decor_change(TarqWindow *fw);
