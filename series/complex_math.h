// Complex arithmetic of the series, written out so that every result is the textbook formula's.
//
// The standard library's operator* recovers infinities from NaN results (Annex G); the series must
// not: an overflowed product stays NaN, and so its cell stays unranked. Sums are part by part and
// come from the standard library as they are.
#pragma once

#include <cmath>
#include <complex>

// (a + bi)(c + di) = (ac - bd) + (ad + bc)i, with no fused or reordered operations.
inline std::complex<double> Mul(std::complex<double> x, std::complex<double> y) {
  return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

// Both parts multiplied by d.
inline std::complex<double> Scale(std::complex<double> z, double d) {
  return {z.real() * d, z.imag() * d};
}

// acc * z + p, the step of Horner's scheme: the product first, then the sum, part by part.
inline std::complex<double> MulAdd(std::complex<double> acc, std::complex<double> z,
                                   std::complex<double> p) {
  const std::complex<double> product = Mul(acc, z);
  return {product.real() + p.real(), product.imag() + p.imag()};
}

// z^y for a real exponent y: the real power (Re z)^y for a positive real z, otherwise the polar
// form exp(y ln|z|) (cos(y arg z) + i sin(y arg z)) with ln|z| and arg z from the library's
// principal complex logarithm. Written out rather than left to std::pow, whose form differs
// between C++ libraries (one has no real branch and computes exp(y log z)), so that every
// platform runs this formula and only the maths functions beneath it can differ.
inline std::complex<double> PowReal(std::complex<double> z, double y) {
  if (z.imag() == 0.0 && z.real() > 0.0) return {std::pow(z.real(), y), 0.0};
  const std::complex<double> log_z = std::log(z);
  const double rho = std::exp(y * log_z.real());
  const double theta = y * log_z.imag();
  return {rho * std::cos(theta), rho * std::sin(theta)};
}
