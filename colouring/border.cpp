#include "colouring/border.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
  DarkenTable() {
    for (int v = 0; v < 256; ++v) byte[v] = DarkenByte(static_cast<uint8_t>(v));
  }
};

}  // namespace

bool ColorGreater(const Color& x, const Color& y) {
  return OrderKey(x) > OrderKey(y);
}

uint8_t DarkenByte(uint8_t v) {
  return static_cast<uint8_t>(static_cast<double>(v) / 1.1);
}

// A cell is marked when the greatest key of its 3 by 3 neighbourhood exceeds its own: the cell
// itself never does, and cells off the grid count as key 0, which exceeds nothing, so this is the
// same as comparing with each neighbour. The maximum is taken across columns, then along rows.
SERIES_VECTOR_CLONES void DarkenBorders(Color image[GRID_SIZE][GRID_SIZE]) {
  static uint32_t key[GRID_SIZE][GRID_SIZE];
  static uint32_t across[GRID_SIZE][GRID_SIZE + 2];  // one zero cell above and below each column
  static bool marked[GRID_SIZE][GRID_SIZE];
  static const DarkenTable darken;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) key[i][j] = OrderKey(image[i][j]);
  }
  for (int i = 0; i < GRID_SIZE; ++i) {
    const uint32_t* left = i > 0 ? key[i - 1] : key[i];
    const uint32_t* right = i + 1 < GRID_SIZE ? key[i + 1] : key[i];
    uint32_t* out = across[i] + 1;
    for (int j = 0; j < GRID_SIZE; ++j) out[j] = std::max(key[i][j], std::max(left[j], right[j]));
    across[i][0] = 0;
    across[i][GRID_SIZE + 1] = 0;
  }
  // The marks in one pass that vectorises, then the darkening of the marked cells, which are few.
  for (int i = 0; i < GRID_SIZE; ++i) {
    const uint32_t* a = across[i];
    for (int j = 0; j < GRID_SIZE; ++j) {
      marked[i][j] = std::max(a[j], std::max(a[j + 1], a[j + 2])) > key[i][j];
    }
  }
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      if (!marked[i][j]) continue;
      Color& c = image[i][j];
      c.r = darken.byte[c.r];
      c.g = darken.byte[c.g];
      c.b = darken.byte[c.b];
    }
  }
}
