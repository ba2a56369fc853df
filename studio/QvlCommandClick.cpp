/*
 * Splits a command click into two calls: the first asks for the job with a busy message and keeps
 * the click if it was queued, the second, made while that job runs, hands the click back and
 * clears it.
 */
#include "studio/QvlCommandClick.h"

#include "studio/QvlPictureCommandRunner.h"
#include "ui/KivMouseZone.h"

bool QvlTakeCommandClick(KivBusyJob job, cKiv_Window* window, const KivMouseZone* zone,
                         QvlCommandClick* pending, QvlCommandClick* click) {
    *click = zone ? QvlCommandClick{zone->intArg, zone->ptrArg} : QvlCommandClick{};
    if (!gKiv_Desktop) return true;
    if (gKiv_Desktop->GetRunningJob() == job) {
        *click = *pending;
        *pending = {};
        return true;
    }
    const int32_t asked =
        gKiv_Desktop->RunWithBusyMessage(job, window, zone ? zone->id : 0, kQvlWorkingMessage);
    if (asked == kKivBusyQueued) *pending = *click;
    return asked == kKivBusyRunNow;
}
