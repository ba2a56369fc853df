// The studio test program's scene for command dialogs: opening one from a zone as a menu
// item does, frames long enough for its flip, and the keys and typing the dialog tests send.
#pragma once

#include "studio/tests/QvlStudioScene.h"

#include "ui/KivDialog.h"

namespace qvlstudiotest {

class DialogScene : public StudioScene {
protected:
    // Frames of a fifth of a second: a dialog's one-second flip in a few frames.
    void Settle(int32_t n = 8) {
        for (int32_t i = 0; i < n; ++i) {
            KivGL_ResetState();
            glClearColor(0.1f, 0.1f, 0.12f, 1);
            KivGL_ClearColorAndDepth();
            studio->UpdateFrame();
            desk->Frame(0.2);
        }
    }
    cKiv_Window* OpenDialog(KivWindowContent content) {
        KivMouseZone z;
        z.intArg = reinterpret_cast<intptr_t>(content);
        cKiv_Window_Dialog::OpenFromZone(nullptr, &z);
        Frame(1);
        cKiv_Window* w = desk->FindDialog(content);
        if (w) w->SetPosition(0, 0);
        Settle();
        return w;
    }
    void CloseDialog(cKiv_Window* w) {
        if (w) w->Close();
        Settle();
    }
    static KivMouseZone* Zone(cKiv_Window* w, int32_t id) {
        return w->GetMouseSurface()->FindZone(id);
    }
    // The bottom bar offers OK and Cancel, or only Close.
    static bool OffersOk(cKiv_Window* w) { return Zone(w, kKivZoneCancel) != nullptr; }
    void Escape(cKiv_Window* w) {
        cKiv_Keyboard key;
        key.Set(27, kKivKeyEscape, 0);
        cKiv_Window_Dialog::OnKey(w, &key);
        Settle();
    }
    void Type(cKiv_Window* w, int32_t field, const char* text) {
        w->FocusField(field);
        w->SelectFieldText();
        w->InsertFieldText(text);
        w->CommitField(field, kKivCommitTyped);
        Frame(1);
    }
};

} // namespace qvlstudiotest
