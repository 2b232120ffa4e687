// Test helper: the plot that the window should show after a sequence of keys from the start
// settings, as raw 400 by 400 RGB on standard output. Arguments are SDL key symbols in decimal.
#include <cstdio>
#include <cstdlib>

#include "app/keys.h"
#include "picture/rgb_image.h"
#include "series/grid.h"

int main(int argc, char** argv) {
  LoopFlags flags = {true, false};
  for (int k = 1; k < argc; ++k) HandleKey(std::atoi(argv[k]), flags);
  CalcGrid();
  static uint8_t rgb[PLOT_RGB_SIZE];
  PlotToRgb(true, rgb);
  return std::fwrite(rgb, 1, sizeof rgb, stdout) == sizeof rgb ? 0 : 1;
}
