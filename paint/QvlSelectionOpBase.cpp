// The shared part of the selection operations' settings records.
#include "paint/QvlSelectionOpBase.h"

#include "picture/QvlSelectionOpPars.h"

QvlSelectionOpPars* InitSelectionOpBasePars(QvlSelectionOpPars* pars) {
    if (!pars) return nullptr;
    pars->mode = 0;
    pars->strength = 100;
    pars->modeRow = 0;
    pars->strengthRow = 1;
    return pars;
}
