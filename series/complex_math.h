// Complex arithmetic of the series, written out so that every result is the textbook formula's.
//
// The standard library's operator* recovers infinities from NaN results (Annex G); the series must
// not: an overflowed product stays NaN, and so its cell stays unranked. Sums are part by part and
// come from the standard library as they are.
#pragma once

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
