// Whether this test program runs under AddressSanitizer or ThreadSanitizer: tests that fork or
// make many file calls run fewer rounds there, where each costs far more.
#pragma once

#include "host/HostSanitizer.h"

inline constexpr bool kUnderSanitizer = kKivHostUnderSanitizer;
