/*
 * Explains in words why a picture is black, wholly or in places, by counting ranked and NaN values
 * and looking for an overflowed coefficient. It reads the global p_values, so they must still be
 * those the values were made from.
 */
#include "render/black_picture.h"

#include <cmath>
#include <cstdint>

#include "app/state.h"
#include "base/check.h"
#include "colouring/ranking.h"

namespace {

// The first of p_0 .. p_M with a part that is not finite, or -1.
int FirstOverflow(int M) {
  for (int i = 0; i <= M; ++i) {
    if (!std::isfinite(p_values[i].real()) || !std::isfinite(p_values[i].imag())) return i;
  }
  return -1;
}

}  // namespace

std::string BlackPictureNote(const double* values, GridSize size, int M) {
  SERIES_CHECK(1 <= M && M <= MAX_TERMS);
  SERIES_CHECK(size.width >= 1 && size.height >= 1);
  // Widened before multiplying, so the product cannot overflow an int.
  const int64_t cells = static_cast<int64_t>(size.width) * size.height;
  int64_t ranked = 0;
  int64_t nan = 0;
  for (int64_t k = 0; k < cells; ++k) {
    ranked += IsRanked(values[k]) ? 1 : 0;
    nan += std::isnan(values[k]) ? 1 : 0;
  }
  const int overflow = FirstOverflow(M);
  // With finite coefficients one ranked value is enough for an empty note.
  if (overflow < 0) {
    return ranked > 0 ? "" : "every value is NaN or within 1e-8 of zero, so the picture is black";
  }
  const std::string cause = "coefficient " + std::to_string(overflow) + " overflowed; ";
  if (ranked == 0 && nan == cells) {
    return cause + "every value is infinite or NaN, so the picture is black";
  }
  if (ranked == 0) {
    return cause + "every value is NaN or within 1e-8 of zero, so the picture is black";
  }
  // Some values are ranked here, yet an overflow is still reported, even with a NaN count of 0.
  return cause + std::to_string(nan) + " of the " + std::to_string(cells) +
         " values are NaN, and black";
}
