// The differential harness: any byte string as settings and a picture size, the fast
// recomputation against the straightforward one, values and image compared bit for bit (NaN values
// match whatever their payloads). Most inputs are small pictures made by MakePicture, so that a
// worker runs thousands a second; the rest are the window's, through its own stages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/state.h"

// The most terms an input asks for, to keep one input cheap (the straightforward grid of the
// window costs 160,000 complex steps a term, a small picture's at most 4,096).
constexpr int DIFFERENTIAL_TERM_CAP = 64;

// The sizes a small picture is chosen from: N = DIFFERENTIAL_SMALLEST .. DIFFERENTIAL_LARGEST.
constexpr int DIFFERENTIAL_SMALLEST = 16;
constexpr int DIFFERENTIAL_LARGEST = 64;

// Bytes an input is read as; a shorter input is read as if padded with zeros, a longer one's rest
// is ignored. Only the last byte can choose the window's size, whose picture costs a hundred small
// ones and more: a fuzzer held to DIFFERENTIAL_SMALL_INPUT_SIZE bytes (-max_len) makes small
// pictures alone, thousands a second.
constexpr size_t DIFFERENTIAL_SMALL_INPUT_SIZE = 46;
constexpr size_t DIFFERENTIAL_INPUT_SIZE = DIFFERENTIAL_SMALL_INPUT_SIZE + 1;

// What an input stands for: settings within the window's bounds but for x (any double, NaN and
// infinities included) and the square (up to the infinite one, for the window's size only), a
// radius forced to 0 (for the window's size only, as MakePicture computes its own) and the size.
struct DifferentialCase {
  Settings settings;
  bool zero_radius;
  int size;  // GRID_SIZE, or DIFFERENTIAL_SMALLEST..DIFFERENTIAL_LARGEST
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
//   bytes 10-17 the real part, bytes 18-25 the imaginary part;
//   byte 26     the size N = DIFFERENTIAL_SMALLEST + value % 49, unless byte 46 chooses the
//               window's (an input of the 26 bytes that came before pictures had a size is thus
//               a picture of 16 at the centre 0, of Re P);
//   byte 27     the part, value % 4 in the order of Part;
//   byte 28     how the centre is read, value % 2: 0 both parts as raw doubles from bytes 29-36 and
//               37-44, 1 both on the lattice 0.1 a, 0.1 b of bytes 29-30 and 37-38; a centre
//               that would make an edge of the square infinite is read as 0;
//   byte 45     unused;
//   byte 46     bit 0 the window's size, GRID_SIZE, whatever byte 26 says.
// A small picture's infinite square is read as the largest finite one, 2^1014.
DifferentialCase DecodeDifferentialCase(const uint8_t* bytes, size_t size);

// The inverse for the settings the layout can hold, x and the centre read raw (for the seed
// corpus).
void EncodeDifferentialCase(const DifferentialCase& c, uint8_t out[DIFFERENTIAL_INPUT_SIZE]);

// Recomputes the case both ways from its coefficients and aborts, naming the first difference,
// unless the value grids (a NaN matching any NaN) and the images are bitwise the same: at the
// window's size its grid and gradient against the window's straightforward forms, at a small size
// MakePicture's values and RGB rows against OracleEvaluate and OracleColour's.
int RunDifferential(const uint8_t* bytes, size_t size);
