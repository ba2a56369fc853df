// The picture view's window.
#include "studio/QvlPictureView.h"

#include "paint/QvlPicEditor.h"
#include "studio/QvlStudio.h"
#include "studio/QvlStudioLayout.h"
#include "ui/KivMouseZone.h"
#include "ui/KivPanelWindow.h"

// Connects the global picture editor to its studio window: the window's panel calls back here to
// draw, and the editor is told which window hosts it. Without an editor nothing is drawn.
void QvlDrawPictureView(cKiv_Window* window) {
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->Draw(window);
}

namespace kiv::tool::qvl {

void QvlStudio::CreatePictureView() {
    // Only a result of 0 attaches the content; colour and cursor are set on every call.
    if (PlaceWindow(kQvlSlotPictureView, 0, 0, 0.5f, 0.5f, -1, 0) == 0) {
        cKiv_Window_Panel* window = GetWindow(kQvlSlotPictureView);
        if (!window) return;
        window->AddHelpPanel(nullptr, nullptr, GetUiColor(0), QvlDrawPictureView, 0);
        if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->SetHostWindow(window);
    }
    if (kiv::ui::Panel* p = GetPanel(kQvlSlotPictureView, 0)) p->SetColor(GetUiColor(0));
    // The normal cursor, no separate pressed one.
    static KivCursorPair cursor = {-1, -1};
    // Static storage keeps the address passed below valid after this function returns.
    cursor.normal = 1;
    if (cKiv_Window_Panel* window = GetWindow(kQvlSlotPictureView)) window->SetCursorPair(&cursor);
}

} // namespace kiv::tool::qvl
