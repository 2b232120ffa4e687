// series-render: the plot that the window would show for the given settings, as a PNG.
#include <cstdio>
#include <string>

#include "app/state.h"
#include "render/options.h"
#include "render/plot_image.h"
#include "render/png_file.h"
#include "series/grid.h"

#ifndef SERIES_VERSION
#define SERIES_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "series-render: %s\nTry 'series-render --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }
  const RenderOptions& o = parsed.options;
  if (o.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("series-render %s\n", SERIES_VERSION);
    return 0;
  }
  ApplySettings(o.settings);
  CalcGrid();
  static uint8_t rgb[PLOT_RGB_SIZE];
  PlotToRgb(o.marker, rgb);
  const std::string reason = WritePng(o.output, rgb, GRID_SIZE, GRID_SIZE);
  if (!reason.empty()) {
    const std::string where = o.output == "-" ? "standard output" : "'" + o.output + "'";
    std::fprintf(stderr, "series-render: cannot write %s: %s\n", where.c_str(), reason.c_str());
    return 1;
  }
  if (o.output != "-") std::printf("Radius : %.03lf\n", POLYNOM_R);
  return 0;
}
