// Engine number helpers that need no tables.
#pragma once

#include <cstdint>

// The n-th root of x by bisection (52 halvings); n = 0 gives 1, n = 1 gives x. Odd roots
// of negative numbers are negative; even roots of negative numbers give the root of |x|.
double KivMath_NthRoot(int32_t n, double x);
