// The real function of P(z) that a picture ranks (Part, a setting of app/state.h), cell by cell.
#pragma once

#include <cmath>
#include <complex>

#include "app/state.h"

// The part of P = re + i im. NaN in both parts gives NaN for every part, so a kernel may stop a
// cell whose accumulator is NaN in both parts whatever the part.
inline double PartOf(Part part, double re, double im) {
  switch (part) {
    case Part::kRe: return re;
    case Part::kIm: return im;
    case Part::kAbs: return std::abs(std::complex<double>(re, im));
    case Part::kArg: return std::atan2(im, re);
  }
  return re;
}
