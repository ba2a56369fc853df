// The question a quit asks when the drawing, the portfolio header or the settings could not
// be saved:
// what was not saved and why, then "Try Again" (after making room), "Quit Anyway" (the
// changes not saved are lost, the exit status says so) or Cancel (back to the drawing,
// which is still whole in memory).
#include "app/WimblecrawApp.h"

#include "picture/QvlSaveFailure.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

#include <string>

namespace wimblecraw {

namespace {

bool gQuitAnyway = false;
QvlSaveFailure gFailure; // what the question tells
std::string gQuestion;   // the dialog draws it every frame
// The cells the question was last sized for; new words of another size size it again.
int32_t gColumns = 0, gRows = 0;
constexpr int32_t kButtonColumns = 2; // room for the three buttons

cKiv_Window* OpenQuestion() {
    if (!gKiv_Desktop) return nullptr;
    cKiv_Window* open = gKiv_Desktop->FindDialog(DrawUnsavedWorkQuestion);
    int32_t state = 0, event = 0;
    if (open) open->GetState(&state, &event);
    if (open && state != kKivWindowClosing) return open;
    cKiv_Window_Dialog* dialog = cKiv_Window_Dialog::OpenAfter(nullptr, nullptr, nullptr);
    if (!dialog) return nullptr;
    dialog->SetContent(DrawUnsavedWorkQuestion);
    // Centred on the window, wherever the last press was.
    dialog->SetPosition(0, 0);
    return dialog;
}

std::string Words(const QvlSaveFailure& failure) {
    // The advice's last sentence goes on with the other choice.
    std::string advice = QvlSaveFailure_AdviceFor(failure);
    if (!advice.empty() && advice.back() == '.') advice.pop_back();
    return QvlSaveFailure_Lines(failure) + "\r" + advice +
           ",\ror quit anyway and lose the changes not saved.";
}

} // namespace

void AskAboutUnsavedWork(const QvlSaveFailure& failure) {
    gFailure = failure;
    gQuestion = Words(failure);
    // An inactive desktop draws nothing (the pointer off the window where no window manager
    // runs, another program in front): the question is drawn at once all the same.
    if (gKiv_Desktop && !gKiv_Desktop->IsActive()) gKiv_Desktop->SetActive(1);
    OpenQuestion();
}

const std::string& UnsavedWorkQuestionText() {
    return gQuestion;
}

const QvlSaveFailure& UnsavedWorkFailure() {
    return gFailure;
}

void DrawUnsavedWorkQuestion(cKiv_Window* window) {
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(window);
    cKiv_InterfaceGadget* g = dialog ? dialog->GetGadget() : nullptr;
    if (!g) g = cKiv_Window_Dialog::GetDefaultGadget(0);
    if (!g) return;
    int32_t columns = 0, rows = 0;
    g->TextBlockCells(gQuestion.c_str(), kButtonColumns, &columns, &rows);
    if (columns != gColumns || rows != gRows) {
        gColumns = columns, gRows = rows;
        window->SetFitted(0);
    }
    g->BeginWindow(window, "Not Saved", columns, float(rows) + 0.5f, 0);
    g->DrawTextBlock(0, rows, 0, 0, gQuestion.c_str(), 0, 0, 1, 0, 1);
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
