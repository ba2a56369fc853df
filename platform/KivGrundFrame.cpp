#include "platform/KivGrund.h"

// Stands in until the frame pump exists: a redraw request runs no frame yet.
void KivGrund_FakeVbl() {}
