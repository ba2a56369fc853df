#include "studio/QvlPictureCommandRunner.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlViewRebuild.h"
#include "ui/KivDesktop.h"

namespace {

// What the click asked for, kept until its job runs.
QvlPictureOp gPendingOp = nullptr;
void* gPendingRecord = nullptr;

void RunnerJob(cKiv_Window* window, KivMouseZone* zone, intptr_t) {
    QvlPictureCommandRunner(window, zone);
}

} // namespace

void QvlRunPictureOp(c_QvlPic* pic, QvlPictureOp op, void* record) {
    if (!pic || !op) return;
    c_QvlLayer* layer = pic->currentLayer;
    pic->DropWorkMap();
    if (layer) layer->DropBackup();
    op(pic, record);
    QvlRequestViewRebuild();
}

void QvlPictureCommandRunner(cKiv_Window* window, KivMouseZone* zone) {
    QvlPictureOp op = zone ? reinterpret_cast<QvlPictureOp>(zone->intArg) : nullptr;
    void* record = zone ? zone->ptrArg : nullptr;
    if (gKiv_Desktop) {
        if (gKiv_Desktop->GetRunningJob() == RunnerJob) {
            op = gPendingOp, record = gPendingRecord;
            gPendingOp = nullptr, gPendingRecord = nullptr;
        } else {
            const int32_t asked = gKiv_Desktop->RunWithBusyMessage(
                RunnerJob, window, zone ? zone->id : 0, kQvlWorkingMessage);
            if (asked == kKivBusyQueued) gPendingOp = op, gPendingRecord = record;
            if (asked != kKivBusyRunNow) return;
        }
    }
    QvlRunPictureOp(c_QvlPortfolio::CurrentPic(), op, record);
    if (window) window->Close();
}
