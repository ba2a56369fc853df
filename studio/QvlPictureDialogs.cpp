#include "studio/QvlPictureDialogs.h"

// The dialog shows nothing until the picture commands are built.
void QvlRenamePictureDialog(cKiv_Window*) {}
