// The differential harness: any byte string as settings, the fast recomputation against the
// straightforward one, values and image compared bit for bit (NaN values match whatever their
// payloads).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/state.h"

// The most terms an input asks for, to keep one input cheap (the straightforward grid costs
// 160,000 complex steps a term).
constexpr int DIFFERENTIAL_TERM_CAP = 64;

// Bytes an input is read as; a shorter input is read as if padded with zeros, a longer one's rest
// is ignored.
constexpr size_t DIFFERENTIAL_INPUT_SIZE = 26;

// What an input stands for: settings within the window's bounds but for x (any double, NaN and
// infinities included) and the square (up to the infinite one), and a radius forced to 0.
struct DifferentialCase {
  Settings settings;
  bool zero_radius;
};

// The layout, little-endian:
//   byte 0      bit 0 bands, bit 1 border, bit 2 reflection, bit 3 radius forced to 0;
//   bytes 1-2   M = 1 + value % DIFFERENTIAL_TERM_CAP;
//   bytes 3-6   L = 2 + value % 2^24;
//   bytes 7-8   the half-size 2^e, e = -1022 + value % 2038, and e = 1015 the infinite square;
//   byte 9      how x is read, value % 4: 0 both parts as raw doubles, 1 the real part raw and the
//               imaginary part +0, 2 the real part raw and the imaginary part -0, 3 both parts on
//               the keys' lattice, -1 + 0.1 a and 0.1 b for the signed 16-bit a and b of bytes
//               10-11 and 18-19;
//   bytes 10-17 the real part, bytes 18-25 the imaginary part.
DifferentialCase DecodeDifferentialCase(const uint8_t* bytes, size_t size);

// The inverse for the settings the layout can hold, x read raw (for the seed corpus).
void EncodeDifferentialCase(const DifferentialCase& c, uint8_t out[DIFFERENTIAL_INPUT_SIZE]);

// Recomputes the case both ways from its coefficients and aborts, naming the first difference,
// unless the value grids (a NaN matching any NaN) and the images are bitwise the same.
int RunDifferential(const uint8_t* bytes, size_t size);
