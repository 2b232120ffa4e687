// The coefficients p_0, p_1, ... of the series for a parameter x, and its radius estimate.
//
// Invariant: after CalcPolynomial(x, M) returns, p_values[0..H] with H = 3*floor(M/3) + 2 and
// POLYNOM_R belong to (x, M); entries above H are left from earlier computations and unread.
#pragma once

#include <complex>

#include "base/timing.h"

// Brings p_values and POLYNOM_R up to date for parameter x and M terms, with p_0 = 1 and
//   p_{3k} = x^k p_k,  p_{3k+1} = x^k/3 (s p_k + p_{k+1}),  p_{3k+2} = x^k/3 (x p_k + s p_{k+1}),
// s = x + 1. POLYNOM_R becomes the least |p_i|^(-1/(i+1)) over i = M down to floor(M/2) with
// |p_i| > 1e-100, or 1e100 when no i qualifies.
//
// Requires 1 <= M <= MAX_TERMS (the table's capacity less one). A call with the
// (x, M) of the previous call changes nothing and prints nothing; any other call recomputes
// everything from p_0 and writes "Calc polynom: %lf\n" through `write`. An x with a NaN part never
// equals the cached one. Overflowed coefficients flow on as infinities and NaN; an infinite one
// sets the radius to 0.
void CalcPolynomial(std::complex<double> x, int M, StageTimeWriter write = &WriteStageTime);

// The root test over p_values as they stand: the least |p_i|^(-1/(i+1)) for i = M down to
// floor(M/2), over the coefficients with |p_i| > 1e-100 (strictly; a NaN modulus fails), or 1e100
// when none passes. Equal and NaN candidates never lower the result; an infinite coefficient whose
// parts are not NaN gives 0. Requires 0 <= M <= MAX_TERMS.
double EstimateRadius(int M);
