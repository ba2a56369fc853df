#include "studio/QvlLayerCommandRunner.h"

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
    QvlLayerCommandRunner(window, zone);
}

} // namespace

bool QvlRunLayerOp(c_QvlPic* pic, QvlLayerOp op, void* record) {
    if (!pic) return false;
    pic->DropWorkMap();
    c_QvlLayer* layer = pic->currentLayer;
    if (!layer) return false;
    // The whole layer, so that a rectangle step keeps all of it.
    layer->dirtyRect = {1, 0, 0, pic->width, pic->height};
    if (op) op(layer, record);
    if (c_QvlLayer* now = pic->currentLayer) now->DropBackup();
    QvlRequestViewRebuild();
    return true;
}

void QvlLayerCommandRunner(cKiv_Window* window, KivMouseZone* zone) {
    QvlCommandClick click;
    if (!QvlTakeCommandClick(RunnerJob, window, zone, &gPending, &click)) return;
    const auto op = reinterpret_cast<QvlLayerOp>(click.op);
    void* record = click.record;
    if (!QvlRunLayerOp(c_QvlPortfolio::CurrentPic(), op, record)) return;
    if (window) window->Close();
}
