// The start values every selection operation's settings record shares: Replace at 100 %,
// the strength offered, the mode not; the operation's own fields are left alone.
#pragma once

struct QvlSelectionOpPars;

QvlSelectionOpPars* InitSelectionOpBasePars(QvlSelectionOpPars* pars);
