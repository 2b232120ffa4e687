// The mirror image in the circle of radius R, given the point's modulus.
#pragma once

#include <cmath>
#include <complex>

// z when !(modulus > R) (a point at exactly R, and a NaN modulus, stay); otherwise z * f with
// f = (R*R) / (modulus*modulus), or (R/modulus) * (R/modulus) where modulus*modulus overflows or
// underflows to 0 (there the first form would give the origin or 0/0).
inline std::complex<double> ReflectWithModulus(std::complex<double> z, double modulus, double R) {
  if (!(modulus > R)) return z;
  const double modulus2 = modulus * modulus;
  double factor;
  if (modulus2 == 0.0 || std::isinf(modulus2)) {
    const double ratio = R / modulus;
    factor = ratio * ratio;
  } else {
    factor = (R * R) / modulus2;
  }
  return {z.real() * factor, z.imag() * factor};
}
