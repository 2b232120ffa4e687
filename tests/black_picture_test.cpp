// The renderer's note on a black picture: which cause, and the coefficient that overflowed.
#include "render/black_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "app/state.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case is a 2 x 2 grid with M = 5, so coefficients 0 to 5 count. Infinities are ranked, while
// exactly 1e-8 is still black. After an overflow the wording turns on what is left: four NaNs give
// "infinite or NaN", one zero among them gives "NaN or within 1e-8 of zero", and one ranked cell,
// 2.0 beside three NaNs, gives a count, 3 of the 4.
TEST(BlackPictureNoteTest, SaysWhichCause) {
  const struct {
    const char* name;
    int overflow;  // the index given a part beyond the doubles, or -1
    // One infinite or NaN part is enough to be reported, as {1.0, NaN} shows.
    std::complex<double> bad;
    std::vector<double> values;  // 2 x 2
    std::string note;
  } cases[] = {
      {"a picture with ranked cells", -1, {}, {1.0, -2.0, 0.0, kNaN}, ""},
      {"infinities are ranked", -1, {}, {kInf, -kInf, kNaN, 0.0}, ""},
      {"all within 1e-8",
       -1,
       {},
       {0.0, 1e-8, -1e-8, -0.0},
       "every value is NaN or within 1e-8 of zero, so the picture is black"},
      {"NaN and zeros",
       -1,
       {},
       {kNaN, 0.0, kNaN, 1e-9},
       "every value is NaN or within 1e-8 of zero, so the picture is black"},
      {"an infinite coefficient",
       3,
       {kInf, 0.0},
       {kNaN, kNaN, kNaN, kNaN},
       "coefficient 3 overflowed; every value is infinite or NaN, so the picture is black"},
      {"a NaN imaginary part",
       0,
       {1.0, kNaN},
       {kNaN, kNaN, kNaN, kNaN},
       "coefficient 0 overflowed; every value is infinite or NaN, so the picture is black"},
      {"the last coefficient, the radius's",
       5,
       {-kInf, kInf},
       {kNaN, 0.0, kNaN, kNaN},
       "coefficient 5 overflowed; every value is NaN or within 1e-8 of zero, so the picture is "
       "black"},
      {"an overflow that leaves some cells",
       2,
       {kNaN, kNaN},
       {kNaN, 2.0, kNaN, kNaN},
       "coefficient 2 overflowed; 3 of the 4 values are NaN, and black"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // p_values outlives a case, so all seven entries are refilled; otherwise the bad coefficient
    // of the case before would be reported again.
    for (int i = 0; i <= 6; ++i) p_values[i] = {0.5, -0.25};
    // Beyond M a coefficient is not read.
    p_values[6] = {kInf, kNaN};
    if (c.overflow >= 0) p_values[c.overflow] = c.bad;
    EXPECT_EQ(BlackPictureNote(c.values.data(), 2, 5), c.note);
  }
}

}  // namespace
