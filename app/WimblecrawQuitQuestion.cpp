// The question a quit asks when the drawing or the portfolio header could not be saved:
// what was not saved and why, then "Try Again" (after making room), "Quit Anyway" (the
// changes not saved are lost, the exit status says so) or Cancel (back to the drawing,
// which is still whole in memory).
#include "app/WimblecrawApp.h"

#include "app/WimblecrawPortfolio.h"
#include "picture/QvlSaveFailure.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

#include <string>

namespace wimblecraw {

namespace {

bool gQuitAnyway = false;
std::string gQuestion; // the dialog draws it every frame

cKiv_Window* OpenQuestion() {
    if (!gKiv_Desktop) return nullptr;
    cKiv_Window* open = gKiv_Desktop->FindDialog(DrawUnsavedWorkQuestion);
    int32_t state = 0, event = 0;
    if (open) open->GetState(&state, &event);
    if (open && state != kKivWindowClosing) return open;
    cKiv_Window_Dialog* dialog = cKiv_Window_Dialog::OpenAfter(nullptr, nullptr, nullptr);
    if (dialog) dialog->SetContent(DrawUnsavedWorkQuestion);
    return dialog;
}

} // namespace

void AskAboutUnsavedWork() {
    const c_QvlPortfolio* portfolio = Portfolio::Get();
    const QvlSaveFailure failure = portfolio ? portfolio->LastSaveFailure() : QvlSaveFailure{};
    gQuestion = QvlSaveFailure_Lines(failure) + "\r" + QvlSaveFailure_Advice(failure.reason) +
                ",\ror quit anyway and lose the changes not saved.";
    OpenQuestion();
}

void DrawUnsavedWorkQuestion(cKiv_Window* window) {
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(window);
    cKiv_InterfaceGadget* g = dialog ? dialog->GetGadget() : nullptr;
    if (!g) g = cKiv_Window_Dialog::GetDefaultGadget(0);
    if (!g) return;
    g->BeginWindow(window, "Not Saved", 2, 3.5f, 0);
    g->DrawTextBlock(0, 3, 0, 0, gQuestion.c_str(), 0, 0, 1, 1, 0.16f);
    g->AddOkCancelButtonsEx("Try Again", "Save once more, then quit.", TryAgainAction, 0, nullptr,
                            nullptr, "Go back to the drawing: nothing is lost while it runs.");
    g->AddThirdButton("Quit Anyway", "Quit without saving: the changes not saved are lost.",
                      QuitAnywayAction);
}

void TryAgainAction(cKiv_Window* window, KivMouseZone*) {
    if (!gKiv_Desktop) return;
    gKiv_Desktop->Quit();
    // Held again, the question stays with its new words.
    if (window && gKiv_Desktop->IsQuitting()) window->Close();
}

void QuitAnywayAction(cKiv_Window* window, KivMouseZone*) {
    gQuitAnyway = true;
    if (window) window->Close();
    if (gKiv_Desktop) gKiv_Desktop->Quit();
}

bool TakeQuitAnyway() {
    const bool chosen = gQuitAnyway;
    gQuitAnyway = false;
    return chosen;
}

} // namespace wimblecraw
