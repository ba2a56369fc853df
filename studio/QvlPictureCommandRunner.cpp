/*
 * Carries a picture command over two calls of one callback: the click leaves operation and record
 * in a pending slot, and the queued job takes them out and does the work.
 */
#include "studio/QvlPictureCommandRunner.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlCommandClick.h"
#include "studio/QvlViewRebuild.h"
#include "ui/KivDesktop.h"

namespace {

// What the click asked for, kept until its job runs.
QvlCommandClick gPending;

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
    QvlCommandClick click;
    // False means the click was only queued, so nothing below may run yet.
    if (!QvlTakeCommandClick(RunnerJob, window, zone, &gPending, &click)) return;
    const auto op = reinterpret_cast<QvlPictureOp>(click.op);
    void* record = click.record;
    // The picture is looked up now, not at the click.
    QvlRunPictureOp(c_QvlPortfolio::CurrentPic(), op, record);
    if (window) window->Close();
}
