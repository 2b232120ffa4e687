#include "series/mirror.h"

#include <cstddef>

#include "base/check.h"

int PairMirroredRows(const double* row, int N, int* source) {
  SERIES_CHECK(N >= 0);
  for (int r = 0; r < N; ++r) source[r] = r;
  for (int r = 0; r + 1 < N; ++r) {
    if (!(row[r] <= row[r + 1])) return 0;
  }
  // From both ends towards the middle: a coordinate below the negation of the other end's has no
  // partner there or further in, nor has one above it.
  int pairs = 0;
  for (int low = 0, high = N - 1; low < high;) {
    const double negated = -row[high];
    if (row[low] == negated) {
      source[high] = low;
      ++pairs;
      ++low;
      --high;
    } else if (row[low] < negated) {
      ++low;
    } else {
      --high;
    }
  }
  return pairs;
}

int EvaluatedRows(const int* source, int N, int* rows) {
  SERIES_CHECK(N >= 0);
  int count = 0;
  for (int r = 0; r < N; ++r) {
    if (source[r] == r) rows[count++] = r;
  }
  for (int r = 0, copied = count; r < N; ++r) {
    if (source[r] != r) rows[copied++] = r;
  }
  // A source row copies none itself, as PairMirroredRows pairs each row once at most.
  SERIES_CHECK(count >= N - count);
  return count;
}

bool RealCoefficients(const std::complex<double>* p, int M) {
  for (int k = 0; k < M; ++k) {
    if (p[k].imag() != 0.0) return false;
  }
  return true;
}

void CopyMirroredRows(const int* source, const int* copied, int count, GridSize size, int first,
                      int last, double* values) {
  const int N = size.height;
  SERIES_CHECK(0 <= first && first <= last && last <= size.width);
  SERIES_CHECK(0 <= count && count <= N);
  for (int i = first; i < last; ++i) {
    double* column = values + static_cast<std::ptrdiff_t>(i) * N;
    for (int k = 0; k < count; ++k) column[copied[k]] = column[source[copied[k]]];
  }
}
