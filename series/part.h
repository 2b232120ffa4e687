// Which real function of P(z) a picture ranks.
#pragma once

#include <cmath>
#include <complex>

enum class Part {
  kRe,   // Re P, the window's
  kIm,   // Im P
  kAbs,  // |P|, the standard library's complex modulus
  kArg,  // arg P = atan2(Im P, Re P), in [-pi, pi]: the bands become a phase portrait's lines
};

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
