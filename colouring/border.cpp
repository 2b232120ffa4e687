#include "colouring/border.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "base/check.h"
#include "colouring/vector_clones.h"

namespace {

// A colour as one integer in the colour order: r, then g, then b. Read as one word in big-endian
// byte order, r lands on top and `a` at the bottom, where the shift drops it.
inline uint32_t OrderKey(const Color& c) {
  uint32_t word;
  std::memcpy(&word, &c, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
  return word >> 8;
}

struct DarkenTable {
  uint8_t byte[256];
  constexpr DarkenTable() : byte() {
    for (int v = 0; v < 256; ++v) byte[v] = DarkenByte(static_cast<uint8_t>(v));
  }
};

constexpr DarkenTable kDarken;

[[gnu::always_inline]] inline void LoadKeys(const Color* column, int N, uint32_t* keys) {
  for (int j = 0; j < N; ++j) keys[j] = OrderKey(column[j]);
}

// The marks of one column from the maxima across columns (with a zero cell above and below) and
// the column's own keys; none of them overlap, which lets the loop vectorise.
[[gnu::always_inline]] inline void MarkColumn(const uint32_t* __restrict across,
                                              const uint32_t* __restrict centre, int N,
                                              bool* __restrict mark) {
  for (int j = 0; j < N; ++j) {
    mark[j] = std::max(across[j], std::max(across[j + 1], across[j + 2])) > centre[j];
  }
}

}  // namespace

bool ColorGreater(const Color& x, const Color& y) {
  return OrderKey(x) > OrderKey(y);
}

// A cell is marked when the greatest key of its 3 by 3 neighbourhood exceeds its own: the cell
// itself never does, and cells off the grid count as key 0, which exceeds nothing, so this is the
// same as comparing with each neighbour. The maximum is taken across columns, then along rows;
// the keys of three columns are kept at hand, each column's made once.
SERIES_VECTOR_CLONES void MarkBorders(const Color* image, GridSize size, int first, int last,
                                      bool* marks) {
  const int W = size.width;
  const int N = size.height;
  SERIES_CHECK(1 <= W && W <= MAX_GRID_SIZE && 1 <= N && N <= MAX_GRID_SIZE);
  SERIES_CHECK(0 <= first && first <= last && last <= W);
  if (first >= last) return;
  uint32_t keys[3][MAX_GRID_SIZE];
  uint32_t across[MAX_GRID_SIZE + 2];  // one zero cell above and below the column
  uint32_t* left = keys[0];
  uint32_t* centre = keys[1];
  uint32_t* right = keys[2];
  const auto column = [image, N](int i) { return image + static_cast<std::ptrdiff_t>(i) * N; };
  if (first > 0) LoadKeys(column(first - 1), N, left);
  LoadKeys(column(first), N, centre);
  across[0] = 0;
  across[N + 1] = 0;
  for (int i = first; i < last; ++i) {
    if (i + 1 < W) LoadKeys(column(i + 1), N, right);
    const uint32_t* l = i > 0 ? left : centre;
    const uint32_t* r = i + 1 < W ? right : centre;
    uint32_t* out = across + 1;
    for (int j = 0; j < N; ++j) out[j] = std::max(centre[j], std::max(l[j], r[j]));
    MarkColumn(across, centre, N, marks + static_cast<std::ptrdiff_t>(i) * N);
    uint32_t* const old_left = left;
    left = centre;
    centre = right;
    right = old_left;
  }
}

// Marks are few and lie along the band borders, so they are read eight at a time as one word,
// and only the cells of the set bytes are visited: a test per eight cells where nothing is marked,
// instead of a branch per cell that the borders make hard to predict.
void DarkenMarked(const bool* marks, GridSize size, int first, int last, Color* image) {
  const int N = size.height;
  SERIES_CHECK(0 <= first && first <= last && last <= size.width);
  const auto darken = [image](std::ptrdiff_t c) {
    Color& colour = image[c];
    colour.r = kDarken.byte[colour.r];
    colour.g = kDarken.byte[colour.g];
    colour.b = kDarken.byte[colour.b];
  };
  const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(last) * N;
  std::ptrdiff_t c = static_cast<std::ptrdiff_t>(first) * N;
  for (; c + 8 <= end; c += 8) {
    uint64_t word;
    std::memcpy(&word, marks + c, sizeof word);
    // A bool is one byte holding 0 or 1, so each set byte has a single bit, its lowest.
    while (word != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        darken(c + std::countr_zero(word) / 8);
        word &= word - 1;
      } else {
        const int bit = std::countl_zero(word);
        darken(c + bit / 8);
        word &= ~(uint64_t{1} << (63 - bit));
      }
    }
  }
  for (; c < end; ++c) {
    if (marks[c]) darken(c);
  }
}

void DarkenAllBorders(Color* image, GridSize size, bool* marks, const Spread& spread) {
  // The marks are read from the image as it was: they cannot share its bytes.
  SERIES_CHECK(static_cast<const void*>(marks) != static_cast<const void*>(image));
  // Every mark is made before any cell is darkened: marks read the neighbouring columns.
  auto mark = [image, size, marks](int first, int last) {
    MarkBorders(image, size, first, last, marks);
  };
  SpreadLoop(spread, "border", size.width, mark);
  auto darken = [image, size, marks](int first, int last) {
    DarkenMarked(marks, size, first, last, image);
  };
  SpreadLoop(spread, "border", size.width, darken);
}
