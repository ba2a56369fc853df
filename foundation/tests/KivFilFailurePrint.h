// How a failed comparison of a write failure prints it: by its name, not its bytes.
#pragma once

#include "foundation/KivFil.h"

#include <iterator>
#include <ostream>

inline void PrintTo(KivFilFailure failure, std::ostream* os) {
    // In the order of the enumeration.
    constexpr const char* kNames[] = {"kNone",        "kReadOnly",  "kFull",    "kNotAFolder",
                                      "kReadWrite",   "kIsAFolder", "kMissing", "kNameTooLong",
                                      "kUnsupported", "kDenied",    "kMoved"};
    static_assert(std::size(kNames) == kKivFilFailureCount, "a name for every kind");
    const auto i = size_t(failure);
    if (i < std::size(kNames))
        *os << kNames[i];
    else
        *os << "KivFilFailure(" << int(failure) << ")";
}
