#include "fuzz/differential.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "colouring/gradient.h"
#include "oracle/oracle.h"
#include "picture/picture.h"
#include "picture/rgb_image.h"
#include "series/grid.h"
#include "series/polynomial.h"

namespace {

constexpr int kLargestExponent = 1014;
constexpr int kExponents = kLargestExponent + 1022 + 2;  // the last one: the infinite square
constexpr int kSmallSizes = DIFFERENTIAL_LARGEST - DIFFERENTIAL_SMALLEST + 1;
constexpr int kSmallCells = DIFFERENTIAL_LARGEST * DIFFERENTIAL_LARGEST;

uint64_t Little(const uint8_t* b, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | b[k];
  return v;
}

void PutLittle(uint64_t v, int bytes, uint8_t* b) {
  for (int k = 0; k < bytes; ++k) b[k] = static_cast<uint8_t>(v >> (8 * k));
}

// Both parts' bits, real part first, 8 bytes each: what Raw reads back.
void PutComplex(std::complex<double> z, uint8_t* b) {
  const double parts[2] = {z.real(), z.imag()};
  for (int k = 0; k < 2; ++k) {
    uint64_t bits;
    std::memcpy(&bits, &parts[k], sizeof bits);
    PutLittle(bits, 8, b + 8 * k);
  }
}

double Raw(const uint8_t* b) {
  const uint64_t bits = Little(b, 8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double Lattice(const uint8_t* b, double origin) {
  return origin + 0.1 * static_cast<double>(static_cast<int16_t>(Little(b, 2)));
}

double values_fast[GRID_SIZE][GRID_SIZE];
double values_slow[GRID_SIZE][GRID_SIZE];
Color image_fast[GRID_SIZE][GRID_SIZE];
Color image_slow[GRID_SIZE][GRID_SIZE];

// One picture's stores for each small size, claimed at its first input and kept, so that an input
// costs its stages and not the claim.
PictureStores small_stores[kSmallSizes];
double small_values[kSmallCells];
Color small_image[kSmallCells];
uint8_t small_rgb[3 * kSmallCells];

// Bitwise the same, except that any NaN matches any NaN. Which NaN an operation on two NaN operands
// passes on, and with which sign, is the hardware's choice of operand order, and compilers
// commute multiplications and additions freely: clang and GCC give the same cells different NaN
// payloads from one source. The picture cannot tell them apart, as a NaN cell is never ranked.
bool SameValue(double fast, double slow) {
  if (std::isnan(fast) && std::isnan(slow)) return true;
  return std::memcmp(&fast, &slow, sizeof fast) == 0;
}

[[noreturn]] void Differ(const char* what, int i, int j) {
  std::fprintf(stderr, "differential: %s differ first at cell (%d, %d)\n", what, i, j);
  std::abort();
}

// The timing lines of the small pictures' stages are not wanted: thousands a second would cost
// more than the pictures.
void NoStageTime(const char*, std::clock_t) {}

void RunWindow(const DifferentialCase& c) {
  ApplySettings(c.settings);
  CalcPolynomial(POLYNOM_K, POLYNOM_M);
  if (c.zero_radius) POLYNOM_R = 0.0;
  EvaluateGrid(values_fast);
  OracleEvaluateGrid(values_slow);
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j)
      if (!SameValue(values_fast[i][j], values_slow[i][j])) Differ("values", i, j);
  MakeGradient(values_fast, image_fast, BORDER_IS_ON);
  OracleMakeGradient(values_slow, image_slow, BORDER_IS_ON);
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j)
      if (std::memcmp(&image_fast[i][j], &image_slow[i][j], sizeof(Color)) != 0)
        Differ("images", i, j);
}

// The straightforward forms read the coefficients and the radius that MakePicture left.
void RunSmall(const DifferentialCase& c) {
  const int N = c.size;
  const GridSize size{N, N};
  PictureStores& stores = small_stores[N - DIFFERENTIAL_SMALLEST];
  if (stores.size != size && !ClaimPictureStores(size, 1, stores)) {
    std::fprintf(stderr, "differential: no memory for a picture of %d\n", N);
    std::abort();
  }
  const Settings& s = c.settings;
  MakePicture({s, size, false, Palette::kWindow}, stores, {ONE_THREAD, &NoStageTime});
  OracleEvaluate({SquareOf(s), size, p_values, s.M, s.reflect, POLYNOM_R, s.part}, small_values);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      if (!SameValue(stores.values[i * N + j], small_values[i * N + j])) Differ("values", i, j);
  OracleColour(small_values, size, {s.bands, s.levels, s.border, Palette::kWindow}, small_image);
  ImageRowsToRgb(small_image, size, 0, N, small_rgb);
  for (int row = 0; row < N; ++row)
    for (int column = 0; column < N; ++column)
      if (std::memcmp(stores.rgb + 3 * (row * N + column), small_rgb + 3 * (row * N + column), 3) !=
          0)
        Differ("RGB rows", column, row);
}

}  // namespace

DifferentialCase DecodeDifferentialCase(const uint8_t* bytes, size_t size) {
  uint8_t b[DIFFERENTIAL_INPUT_SIZE] = {};
  std::memcpy(b, bytes, size < sizeof b ? size : sizeof b);
  DifferentialCase c{};
  Settings& s = c.settings;
  s.bands = (b[0] & 1) != 0;
  s.border = (b[0] & 2) != 0;
  s.reflect = (b[0] & 4) != 0;
  c.zero_radius = (b[0] & 8) != 0;
  s.M = 1 + static_cast<int>(Little(b + 1, 2) % DIFFERENTIAL_TERM_CAP);
  s.levels = 2 + static_cast<int>(Little(b + 3, 4) % (1u << 24));
  const int e = -1022 + static_cast<int>(Little(b + 7, 2) % kExponents);
  s.half_size = e > kLargestExponent ? std::numeric_limits<double>::infinity() : std::ldexp(1.0, e);
  switch (b[9] % 4) {
    case 0: s.x = {Raw(b + 10), Raw(b + 18)}; break;
    case 1: s.x = {Raw(b + 10), 0.0}; break;
    case 2: s.x = {Raw(b + 10), -0.0}; break;
    default: s.x = {Lattice(b + 10, -1.0), Lattice(b + 18, 0.0)}; break;
  }
  c.size = (b[DIFFERENTIAL_SMALL_INPUT_SIZE] & 1) != 0
               ? GRID_SIZE
               : DIFFERENTIAL_SMALLEST + b[26] % kSmallSizes;
  s.part = static_cast<Part>(b[27] % 4);
  if (c.size != GRID_SIZE) {
    c.zero_radius = false;
    if (std::isinf(s.half_size)) s.half_size = std::ldexp(1.0, kLargestExponent);
  }
  s.centre = b[28] % 2 == 0 ? std::complex<double>(Raw(b + 29), Raw(b + 37))
                            : std::complex<double>(Lattice(b + 29, 0.0), Lattice(b + 37, 0.0));
  if (!IsFiniteSquare(SquareOf(s))) s.centre = 0.0;
  return c;
}

void EncodeDifferentialCase(const DifferentialCase& c, uint8_t out[DIFFERENTIAL_INPUT_SIZE]) {
  const Settings& s = c.settings;
  std::memset(out, 0, DIFFERENTIAL_INPUT_SIZE);
  out[0] = static_cast<uint8_t>((s.bands ? 1 : 0) | (s.border ? 2 : 0) | (s.reflect ? 4 : 0) |
                                (c.zero_radius ? 8 : 0));
  PutLittle(static_cast<uint64_t>(s.M - 1), 2, out + 1);
  PutLittle(static_cast<uint64_t>(s.levels - 2), 4, out + 3);
  const int e = std::isinf(s.half_size) ? kLargestExponent + 1 : std::ilogb(s.half_size);
  PutLittle(static_cast<uint64_t>(e + 1022), 2, out + 7);
  PutComplex(s.x, out + 10);
  out[26] = static_cast<uint8_t>(c.size == GRID_SIZE ? 0 : c.size - DIFFERENTIAL_SMALLEST);
  out[DIFFERENTIAL_SMALL_INPUT_SIZE] = c.size == GRID_SIZE ? 1 : 0;
  out[27] = static_cast<uint8_t>(s.part);
  PutComplex(s.centre, out + 29);
}

int RunDifferential(const uint8_t* bytes, size_t size) {
  const DifferentialCase c = DecodeDifferentialCase(bytes, size);
  if (c.size == GRID_SIZE)
    RunWindow(c);
  else
    RunSmall(c);
  return 0;
}
