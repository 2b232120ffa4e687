#include "colouring/border.h"

bool ColorGreater(const Color& x, const Color& y) {
  if (x.r != y.r) return x.r > y.r;
  if (x.g != y.g) return x.g > y.g;
  return x.b > y.b;
}

uint8_t DarkenByte(uint8_t v) { return static_cast<uint8_t>(static_cast<double>(v) / 1.1); }

void DarkenBorders(Color image[GRID_SIZE][GRID_SIZE]) {
  static bool border[GRID_SIZE][GRID_SIZE];
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) border[i][j] = false;
  }
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      for (int p = i - 1; p <= i + 1; ++p) {
        for (int q = j - 1; q <= j + 1; ++q) {
          if (p < 0 || q < 0 || p >= GRID_SIZE || q >= GRID_SIZE) continue;
          if (ColorGreater(image[p][q], image[i][j])) border[i][j] = true;
        }
      }
    }
  }
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      if (!border[i][j]) continue;
      Color& c = image[i][j];
      c.r = DarkenByte(c.r);
      c.g = DarkenByte(c.g);
      c.b = DarkenByte(c.b);
    }
  }
}
