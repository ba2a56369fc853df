// How a failed comparison of a save failure prints it: field by field, in words.
#pragma once

#include "foundation/tests/KivFilFailurePrint.h"
#include "picture/QvlSaveFailure.h"

#include <ostream>

inline void PrintTo(const QvlSaveFailure& f, std::ostream* os) {
    *os << "{picture \"" << f.picture << "\", header " << (f.header ? "yes" : "no") << ", settings "
        << (f.settings ? "yes" : "no") << ", reason ";
    PrintTo(f.reason, os);
    *os << ", in the way \"" << f.inTheWay << "\"}";
}
