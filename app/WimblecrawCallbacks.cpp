// The callbacks of the drawing application: frames, activation, keys, quitting, the
// background window and the system menu commands.
#include "app/WimblecrawApp.h"

#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawSettings.h"
#include "foundation/KivFil.h"
#include "foundation/KivLjud.h"
#include "foundation/KivTime.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlClipboard.h"
#include "picture/QvlPic.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlUndo.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivSysMenu.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivSoundBank.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace wimblecraw {

namespace {

constexpr int32_t kClearTag = 325, kExportTag = 326;
constexpr int32_t kWorkingMessage = 2;
bool gActivationRunning = false;
double gPreviousFrameTime = 0;
double gFrameDelta = 0;
QvlSaveFailure gToldOnLeaving; // what a save on leaving the window told last

} // namespace

void OnFrame() {
    const double now = KivTime_Now();
    gFrameDelta = gPreviousFrameTime == 0 ? 0 : now - gPreviousFrameTime;
    gPreviousFrameTime = now;
    if (!gKiv_Desktop || !gKiv_Desktop->WantsFrame()) return;
    Studio* studio = Studio::Get();
    // Its windows went with an earlier desktop: a new run needs a new studio.
    if (studio && studio->GetDesktop() != gKiv_Desktop) delete studio;
    if (!Studio::Get()) studio = new Studio(TextFont());
    studio->UpdateFrame();
    KivGL_SetLightAmbient(0, 0.2f, 0.2f, 0.2f);
    KivGL_SetLightDiffuse(1, 0.12f, 0.12f, 0.12f);
    KivGL_SetLightAmbient(1, 0, 0, 0);
    gKiv_Desktop->Frame(gFrameDelta);
}

double FrameDelta() {
    return gFrameDelta;
}

void ResetFrameClockForTests() {
    gPreviousFrameTime = gFrameDelta = 0;
    gActivationRunning = false;
    gToldOnLeaving = {};
}

void OnActivation(int32_t active) {
    // Before the launch has made the desktop and the portfolio there is nothing to change.
    if (gActivationRunning || !LaunchReturned()) return;
    gActivationRunning = true;
    if (active) {
        if (c_QvlPortfolio* portfolio = Portfolio::Get()) portfolio->startupCounter = -1;
        KivGrund_SuspendHook(1);
        if (gKiv_Desktop) gKiv_Desktop->SetActive(1);
    } else {
        SaveCurrentDrawing();
        if (gKiv_Desktop) gKiv_Desktop->SetActive(0);
        KivGrund_SuspendHook(0);
    }
    gActivationRunning = false;
}

int32_t OnKey(cKiv_Desktop* desktop, cKiv_Keyboard* keyboard) {
    if (!keyboard) return 0;
    const uint8_t c = keyboard->GetChar();
    const int32_t mods = keyboard->GetModifiers();
    const bool command = (mods & kKivModCommand) != 0, option = (mods & kKivModOption) != 0;
    if (c == '\t' || c == ' ') {
        if (!command && !option) {
            int32_t& flag = c == '\t' ? gPanelSide : gPanelsHidden;
            flag = !flag;
        }
        RequestStudioLayout();
        return 1;
    }
    if ((c == 'z' || c == 'Z') && command && !option) {
        const bool redo = (mods & kKivModShift) != 0;
        if (desktop)
            desktop->RunWithBusyMessage(QvlUndoRedoAction, nullptr,
                                        redo ? kQvlCommandRedo : kQvlCommandUndo, kWorkingMessage);
        return 1;
    }
    return 0;
}

namespace {

// The drawing and the portfolio header, kept loaded; what could not be written. Folders moved
// from under the run and put back at their paths holding what it read are its own again (the
// portfolio's entry takes them back), and the save is made into them. A folder that went from
// under the save's own writes and is back (a sync tool, a slow disk) is tried once more.
QvlSaveFailure SaveDrawing(Portfolio* portfolio) {
    if (!portfolio || portfolio->SaveHeader(false)) return {};
    if (portfolio->LastSaveFailure().reason == KivFilFailure::kMoved &&
        portfolio->SaveHeader(false))
        return {};
    QvlSaveFailure failure = portfolio->LastSaveFailure();
    portfolio->TellWhatStandsThere(&failure);
    return failure;
}

// The settings, unless the failure already counts them; their failure joins it.
void SaveSettingsInto(QvlSaveFailure* failure) {
    if (failure->settings || SaveSettings()) return;
    failure->settings = true;
    if (failure->reason == KivFilFailure::kNone) {
        const QvlSaveFailure why = SettingsFailure();
        failure->reason = why.reason;
        failure->inTheWay = why.inTheWay;
        failure->homeUnset = why.homeUnset;
    }
}

// An end that goes on: what was lost on standard error, then the session's undo files and
// clipboard go.
void EndSession(const QvlSaveFailure& failure, const char* how, Portfolio* portfolio) {
    if (failure.Any()) {
        const std::string lines = QvlSaveFailure_OneLine(failure);
        std::fprintf(stderr, "wimblecraw: %s with work not saved. %s\n", how, lines.c_str());
    }
    if (portfolio && KivGrund_ClearSessionOnQuit()) portfolio->ClearAllUndo();
    if (KivGrund_ClearSessionOnQuit()) kiv::tool::qvl::Clipboard::Delete();
}

} // namespace

int32_t OnQuit() {
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->ReleaseTextures();
    Portfolio* portfolio = Portfolio::Get();
    const bool anyway = TakeQuitAnyway();
    // Asked wherever the pointer is and whatever has the keyboard: the question waits in the
    // window until the user answers it. Only an end with no desktop to ask in goes on, and its
    // status and its error output say that work was lost.
    const bool ask = !anyway && gKiv_Desktop;
    // Quitting anyway loses what the question told; it is not saved again.
    QvlSaveFailure failure = anyway ? UnsavedWorkFailure() : SaveDrawing(portfolio);
    // The settings once the drawing is saved, so that a question has one reason, and by every
    // quit that goes on.
    if (!failure.Any() || !ask) SaveSettingsInto(&failure);
    // Asked again ("Try Again") without trying the settings: those the open question names
    // are still not written, so it goes on naming them.
    if (ask && failure.Any() && UnsavedWorkFailure().settings &&
        gKiv_Desktop->FindDialog(DrawUnsavedWorkQuestion))
        failure.settings = true;
    // Everything written: this save only gives the pixels up, and keeps them when it fails.
    if (!anyway && !failure.Any() && portfolio && !portfolio->SaveCurrentPic(true))
        failure = portfolio->LastSaveFailure();
    if (ask && failure.Any()) {
        // Held with the drawing loaded and before the undo files go: it goes on as it was.
        AskAboutUnsavedWork(failure);
        return 0;
    }
    if (anyway || failure.Any()) KivGrund_SetExitStatus(kUnsavedExitStatus);
    EndSession(failure, "quit", portfolio);
    return 1;
}

int OnDisplayLost() {
    // Nothing here may draw or reach for the display: the drawing stays loaded (giving its
    // pixels up would free textures), and with no window there is nobody to ask. A question
    // that was open goes unanswered: what can be saved is.
    Portfolio* portfolio = Portfolio::Get();
    QvlSaveFailure failure = SaveDrawing(portfolio);
    SaveSettingsInto(&failure);
    EndSession(failure, "ended", portfolio);
    return failure.Any() ? kUnsavedExitStatus : kKivDisplayLostExitStatus;
}

void DrawBackgroundWindow(cKiv_Window* window) {
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    if (event == kKivWindowEventOpened) {
        window->SetCursor(1);
        window->SetCloseOnQuit(1);
        window->SetAnimationTime(1.0);
    }
    if (cKivGrund_SysMenu* edit = EditMenu()) {
        const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
        const c_QvlUndo* undo = pic ? pic->undo : nullptr;
        edit->EnableTag(kQvlCommandUndo, undo && undo->UndoCount() > 0);
        edit->EnableTag(kQvlCommandRedo, undo && undo->RedoCount() > 0);
    }
    KivGL_ClearColorAndDepth();
    if (window->IsClosed()) window->SetCloseOnQuit(0);
}

void SaveCurrentDrawing() {
    c_QvlPortfolio* portfolio = Portfolio::Get();
    if (!portfolio) return;
    // A save that went through since the last one here (this road or another: choosing a
    // drawing, renaming one) makes the next failure news.
    if (!portfolio->LastSaveFailure().Any()) gToldOnLeaving = {};
    if (portfolio->SaveHeader(false)) return;
    // Each leave tries again, but a failure is told once for its cause; the quit's open
    // question tells it already.
    const QvlSaveFailure& failure = portfolio->LastSaveFailure();
    if (failure == gToldOnLeaving ||
        (gKiv_Desktop && gKiv_Desktop->FindDialog(DrawUnsavedWorkQuestion)))
        return;
    gToldOnLeaving = failure;
    portfolio->TellSaveFailure();
}

void HideAction(cKiv_Window*, KivMouseZone*) {
    SaveCurrentDrawing();
    if (gKiv_Desktop) gKiv_Desktop->SetActive(0);
    KivGrund_SuspendHook(0);
    KivGrund_HideApp();
}

void QuitAction(cKiv_Window*, KivMouseZone*) {
    if (gKiv_Desktop) gKiv_Desktop->Quit();
}

void OpenWorkInProgressMenu(KivSysMenuItem* item, const char*, void*) {
    if (!item || !item->secondFunction || !gKiv_Desktop) return;
    auto factory = reinterpret_cast<KivMenuFactory>(item->secondFunction);
    cKiv_Window_Lite::OpenMenu(gKiv_Desktop, factory, item->parameter, 0);
}

void OnSystemMenuCommand(KivSysMenuItem* item, const char*, void*) {
    if (!item || !gKiv_Desktop) return;
    if (item->tag == kClearTag)
        ClearDrawingJob(nullptr, nullptr, item->tag);
    else if (item->tag == kExportTag)
        ExportDrawingJob(nullptr, nullptr, item->tag);
}

void ApplySoundSetting() {
    if (gKiv_Desktop) gKiv_Desktop->GetSoundBank()->SetMuted(gSoundOn == 0);
    KivLjud_SetSoundOn(gSoundOn);
}

} // namespace wimblecraw
