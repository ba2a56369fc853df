// The picture command dialogs.
#pragma once

class cKiv_Window;

// Content of the Rename Picture dialog.
void QvlRenamePictureDialog(cKiv_Window* window);
