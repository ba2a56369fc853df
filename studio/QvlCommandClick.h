// What the command runners share: the busy message first and the work on the frame after,
// with the operation and record taken from the click, since a menu's zone may be gone by
// the time the job runs.
#pragma once

#include "ui/KivDesktop.h"

#include <cstdint>

// The operation (a zone's int argument) and record (its pointer argument) of one click.
struct QvlCommandClick {
    intptr_t op = 0;
    void* record = nullptr;
};

// For a runner called as `job`'s zone callback: queues the job with the busy message kind
// 2 and keeps the click in *pending (false: the caller returns); on the job's own call, or
// without a desktop, gives the click to work on (true).
bool QvlTakeCommandClick(KivBusyJob job, cKiv_Window* window, const KivMouseZone* zone,
                         QvlCommandClick* pending, QvlCommandClick* click);
