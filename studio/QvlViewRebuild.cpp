/*
 * Passes a rebuild request to the global picture editor, if there is one.
 */
#include "studio/QvlViewRebuild.h"

#include "paint/QvlPicEditor.h"

void QvlRequestViewRebuild() {
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->SetRebuild();
}
