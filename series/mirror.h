// Rows of a grid that repeat other rows: with real coefficients P(conj z) = conj P(z), so two
// cells whose row coordinates are exact negatives (and whose column is the same) hold the same
// Re P, bit for bit.
//
// Invariant: a row is paired only with a row whose coordinate is exactly the negation of its own
// (-0 pairs with 0; NaN with nothing). With coefficients whose imaginary parts are all zero, the
// Horner chain of conj z gives the real accumulator of z's chain bit for bit and the negated
// imaginary one (up to the sign of exact zeros, which only ever meets p_0 = 1 in the real part);
// NaN arises at the same steps; the reflection scales both cells by the same factor, as the
// complex modulus ignores the signs of the parts.
#pragma once

#include <complex>

#include "app/state.h"

// Pairs rows j < k of an N-row grid with row[k] == -row[j]: source[k] = j, and source[r] = r for
// every row r that copies none. Rows must be in ascending order, as AxisCoordinate gives them;
// otherwise (a NaN, say) no row is paired. Returns the number of rows that copy another. Linear.
int PairMirroredRows(const double* row, int N, int* source);

// Sorts the rows by their source: rows[0..count) the rows with source[r] == r, which take no
// other's values, then rows[count..N) those that do, each part ascending. Returns count.
int EvaluatedRows(const int* source, int N, int* rows);

// Whether p_0 .. p_{M-1} all have imaginary part zero (of either sign): the coefficients of a
// real x, for which the mirrored rows hold the same Re P.
bool RealCoefficients(const std::complex<double>* p, int M);

// Columns [first, last) of a W by H grid of values (column i at values + i * H): each of the
// `count` rows r in copied[] takes the value of row source[r].
void CopyMirroredRows(const int* source, const int* copied, int count, GridSize size, int first,
                      int last, double* values);
